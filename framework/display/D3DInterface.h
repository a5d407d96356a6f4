#pragma once
// The 3-D drawing back end of the display, as far as the display itself
// calls it: start-up on the display's draw surface, ending the frame's scene
// before a present, dropping images' texture data and release.
//
// This build has no 3-D device yet: Init always fails with the error text
// "no 3-D device", so the display reports result 7 whenever 3-D drawing is
// asked for and the application falls back to 2-D drawing; the other
// operations have nothing to do. The full device (textures, drawing, the
// start-up test) replaces this class behind the same operations.
#include <atomic>
#include <string>

namespace Vorn
{

class DDInterface;
class MemoryImage;

// Text of the last failing 3-D call ("step: error name"); a non-empty text
// makes the display's next present switch 3-D drawing off.
extern std::string gD3DErrorText;
// Set when the 3-D device could not start a frame; the application asks at
// exit whether to keep 3-D drawing when it is set.
extern std::atomic<bool> gD3DSceneStartFailed;
// The same flag under the name the application uses.
extern std::atomic<bool>& gD3DSceneFailed;

class D3DInterface
{
public:
    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // Starts the device on the display's draw surface; false with the reason
    // in gD3DErrorText.
    bool Init(DDInterface* theDisplay);
    // Ends a begun scene (none here).
    void Flush();
    // Drops every image's texture data and releases the device.
    void Cleanup();
    // Drops the image's texture data, if it has any.
    void RemoveTextureData(MemoryImage* theImage);
    // Fills the image's pixels from its texture data; false when there is none.
    bool CopyTextureToPixels(MemoryImage* theImage);
};

} // namespace Vorn
