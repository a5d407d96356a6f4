// TGA reader: 32-bit true-colour pictures with 8 alpha bits stored top row
// first (descriptor 0x28), uncompressed or run-length encoded.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "framework/graphics/ImageLibSource.h"

static_assert(std::endian::native == std::endian::little, "pixel words are read as they lie in the file");

namespace Vorn::ImageLib
{

namespace
{

constexpr int kTypeTrueColor = 2;
constexpr int kTypeTrueColorRle = 10;

// Expands run-length packets of 4-byte pixels into theCount words; false when
// the packets end before every pixel is filled.
bool ReadRunLengthPixels(ImageSource& theSource, uint32_t* theBits, size_t theCount)
{
    // The longest possible encoding: every packet a raw packet of 128 pixels.
    uint64_t longest = uint64_t(theCount) * 4 + theCount / 128 + 1;
    size_t length = size_t(std::min(theSource.Remaining(), longest));
    std::vector<uint8_t> data(length);
    if (!theSource.ReadExact(data.data(), length))
        return false;

    size_t in = 0, out = 0;
    while (out < theCount)
    {
        if (in >= length)
            return false;
        uint8_t packet = data[in++];
        size_t run = std::min<size_t>((packet & 0x7F) + 1, theCount - out);
        if (packet & 0x80)
        {
            if (length - in < 4)
                return false;
            uint32_t pixel = uint32_t(data[in]) | uint32_t(data[in + 1]) << 8 | uint32_t(data[in + 2]) << 16 |
                             uint32_t(data[in + 3]) << 24;
            in += 4;
            std::fill_n(theBits + out, run, pixel);
        }
        else
        {
            if ((length - in) / 4 < run)
                return false;
            std::memcpy(theBits + out, data.data() + in, run * 4);
            in += run * 4;
        }
        out += run;
    }
    return true;
}

} // namespace

Image* DecodeTga(ImageSource& theSource)
{
    uint8_t header[18];
    if (!theSource.ReadExact(header, sizeof(header)))
        return nullptr;
    int idLength = header[0];
    int colorMapType = header[1];
    int imageType = header[2];
    int colorMapLength = header[5] | header[6] << 8;
    int colorMapEntryBits = header[7];
    int width = header[12] | header[13] << 8;
    int height = header[14] | header[15] << 8;
    int bitsPerPixel = header[16];
    int descriptor = header[17];

    // Only 8-bit-alpha true colour with the top row first.
    if (bitsPerPixel != 32 || descriptor != 0x28)
        return nullptr;
    if (imageType != kTypeTrueColor && imageType != kTypeTrueColorRle)
        return nullptr;

    // The image ID and a colour map (unused by true-colour pixels) lie
    // between the header and the pixels.
    uint64_t skip = uint64_t(idLength);
    if (colorMapType != 0)
        skip += uint64_t(colorMapLength) * ((colorMapEntryBits + 7) / 8);
    if (skip > theSource.Remaining() || !theSource.Seek(theSource.Tell() + skip))
        return nullptr;

    size_t count = size_t(width) * size_t(height);
    // Data too short for the picture is refused before allocating: raw
    // pixels take 4 bytes each, a run packet of 5 bytes at most 128 pixels.
    uint64_t remaining = theSource.Remaining();
    if (imageType == kTypeTrueColor ? remaining / 4 < count : (remaining / 5 + 1) * 128 < count)
        return nullptr;
    Image* image = CreateImage(width, height, false);
    if (!image)
        return nullptr;

    bool ok = imageType == kTypeTrueColor ? theSource.ReadExact(image->mBits, count * 4)
                                          : ReadRunLengthPixels(theSource, image->mBits, count);
    if (!ok)
    {
        delete image;
        return nullptr;
    }
    return image;
}

} // namespace Vorn::ImageLib
