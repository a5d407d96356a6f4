#include "framework/display/D3DInterface.h"

#include "framework/graphics/MemoryImage.h"

namespace Vorn
{

std::string gD3DErrorText;
std::atomic<bool> gD3DSceneStartFailed{false};
std::atomic<bool>& gD3DSceneFailed = gD3DSceneStartFailed;

D3DInterface::D3DInterface() = default;

D3DInterface::~D3DInterface()
{
    Cleanup();
}

bool D3DInterface::Init(DDInterface*)
{
    gD3DErrorText = "no 3-D device";
    return false;
}

void D3DInterface::Flush() {}

void D3DInterface::Cleanup() {}

void D3DInterface::RemoveTextureData(MemoryImage* theImage)
{
    // No texture data is ever made here; an image that claims some keeps
    // nothing the device would own.
    if (theImage != nullptr)
        theImage->mD3DData = nullptr;
}

bool D3DInterface::CopyTextureToPixels(MemoryImage*)
{
    return false;
}

} // namespace Vorn
