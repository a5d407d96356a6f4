// Image side files of any content: the image keeps a usable cel grid and
// its pixels, whatever the file says.
#include <cstdint>
#include <cstdlib>

#include "framework/graphics/MemoryImage.h"
#include "game/app/ImageCache.h"
#include "game/app/XmlNode.h"

using namespace Vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    const std::string aText(reinterpret_cast<const char*>(theData), theSize);
    CImageCache aCache(
        [](const std::string& theKey) -> Image* {
            if (theKey.find("missing") != std::string::npos)
                return nullptr;
            auto* anImage = new MemoryImage();
            anImage->Create(theKey.size() % 2 == 0 ? 4 : 2, 4);
            return anImage;
        },
        [&aText](const std::string&) { return ParseXmlText(aText.data(), aText.size()); });
    Image* anImage = aCache.GetImage("images/picture.png", true);
    if (anImage == nullptr || anImage->mNumCols < 1 || anImage->mNumRows < 1 || anImage->mWidth != 4)
        abort();
    return 0;
}
