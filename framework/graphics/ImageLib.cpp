// The decoded picture, the extension search with the alpha-file convention,
// and the memory entry of the decoders.
#include "framework/graphics/ImageLib.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/graphics/ImageLibSource.h"

namespace Vorn
{

// Only the low 24 bits are used; GetImage reads it with load() once for each alpha-only picture,
// so a loader can change it between loads.
std::atomic<uint32_t> gAlphaImageColor{0xFFFFFF};

namespace ImageLib
{

Image::~Image()
{
    delete[] mBits;
}

// Only arrays made by CreateImage carry the spare word a taker expects, so any other picture keeps
// its pixels and gets null. After a hand-over the picture reports 0 × 0, and its destructor
// deletes a null pointer.
uint32_t* Image::ReleaseBits()
{
    if (!mSpareWord)
        return nullptr;
    uint32_t* bits = mBits;
    mBits = nullptr;
    mSpareWord = false;
    mWidth = 0;
    mHeight = 0;
    return bits;
}

Image* CreateImage(int theWidth, int theHeight, bool theZeroed)
{
    // The side checks come first, so the product below multiplies two values of at most 16384. A
    // 16384 × 4096 picture is exactly kMaxImagePixels and passes; 16384 × 16384 fails the pixel
    // limit.
    if (theWidth <= 0 || theHeight <= 0 || theWidth > kMaxImageSide || theHeight > kMaxImageSide)
        return nullptr;
    size_t count = size_t(theWidth) * size_t(theHeight);
    if (count > kMaxImagePixels)
        return nullptr;
    // One word more than the pixels: a display image keeps a guard word there.
    uint32_t* bits = theZeroed ? new (std::nothrow) uint32_t[count + 1]() : new (std::nothrow) uint32_t[count + 1];
    // The nothrow forms return null instead of throwing, so running out of memory reaches the
    // caller as a null picture.
    if (!bits)
        return nullptr;
    Image* image = new (std::nothrow) Image;
    if (!image)
    {
        // The pixel array is freed here because no picture owns it yet.
        delete[] bits;
        return nullptr;
    }
    image->mWidth = theWidth;
    image->mHeight = theHeight;
    image->mBits = bits;
    image->mSpareWord = true;
    return image;
}

size_t MemorySource::Read(void* theBuffer, size_t theCount)
{
    // The read is clamped to what is left: with 10 bytes and the position at 8, a request for 5
    // copies 2. A position at or past the end copies nothing.
    size_t count = mPos < mSize ? std::min(theCount, mSize - mPos) : 0;
    if (count > 0)
        std::memcpy(theBuffer, mData + mPos, count);
    mPos += count;
    return count;
}

bool MemorySource::Seek(uint64_t theOffset)
{
    // Seeking to exactly mSize is allowed and leaves nothing to read; a farther offset fails and
    // keeps the old position.
    if (theOffset > mSize)
        return false;
    mPos = size_t(theOffset);
    return true;
}

Image* DecodeMemory(Format theFormat, const void* theData, size_t theSize)
{
    MemorySource source(theData, theSize);
    switch (theFormat)
    {
    case Format::Tga: return DecodeTga(source);
    case Format::Jpeg: return DecodeJpeg(source);
    case Format::Png: return DecodePng(source);
    case Format::Gif: return DecodeGif(source);
    case Format::J2K: return DecodeJ2K(source);
    }
    return nullptr;
}

namespace
{

struct ExtensionEntry
{
    const char* mExtension;
    Image* (*mReader)(const std::string&);
};

// The order in which extensions are tried when a path names none.
const ExtensionEntry kExtensions[] = {
    {".tga", LoadTga}, {".jpg", LoadJpeg}, {".png", LoadPng},
    {".gif", LoadGif}, {".j2k", LoadJ2K}, {".jp2", LoadJ2K},
};

bool EqualsIgnoringCase(const std::string& theText, const char* theOther)
{
    size_t length = std::strlen(theOther);
    if (theText.size() != length)
        return false;
    // Only ASCII letters are folded, and strings of different length differ at once, so ".jpeg"
    // never equals ".jpg".
    for (size_t i = 0; i < length; ++i)
    {
        unsigned char a = static_cast<unsigned char>(theText[i]);
        unsigned char b = static_cast<unsigned char>(theOther[i]);
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// Position of the path's last separator, or npos. Whichever of "/" and "\"
// comes last separates the file name from its folder.
size_t LastSeparator(const std::string& thePath)
{
    size_t slash = thePath.rfind('/');
    size_t backslash = thePath.rfind('\\');
    if (slash == std::string::npos)
        return backslash;
    if (backslash == std::string::npos)
        return slash;
    return std::max(slash, backslash);
}

Image* LoadByExtension(const std::string& thePath)
{
    size_t separator = LastSeparator(thePath);
    size_t dot = thePath.rfind('.');
    // A dot counts only after the last separator, so "art.v2/ship" has no extension and is tried
    // with every entry.
    bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    std::string base = hasExtension ? thePath.substr(0, dot) : thePath;
    std::string extension = hasExtension ? thePath.substr(dot) : std::string();

    for (const ExtensionEntry& entry : kExtensions)
    {
        // With an extension, only matching entries run, and each reader gets the base plus the
        // table's lower-case spelling, so "Ship.PNG" opens "Ship.png". An extension the table
        // lacks, such as ".bmp", gives null. Without an extension, the first reader that succeeds
        // wins.
        if (hasExtension && !EqualsIgnoringCase(extension, entry.mExtension))
            continue;
        if (Image* image = entry.mReader(base + entry.mExtension))
            return image;
    }
    return nullptr;
}

} // namespace

Image* GetImage(const std::string& thePath, bool theLookForAlpha)
{
    Image* image = LoadByExtension(thePath);
    if (!theLookForAlpha)
        return image;

    size_t separator = LastSeparator(thePath);
    // For "gfx/ship" the alpha is sought as "gfx/_ship", then as "gfx/ship_". For "gfx/ship.png"
    // the first try is "gfx/_ship.png", while "gfx/ship.png_" has an extension the table lacks and
    // finds nothing.
    size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    Image* alpha = LoadByExtension(thePath.substr(0, nameStart) + "_" + thePath.substr(nameStart));
    if (!alpha)
        alpha = LoadByExtension(thePath + "_");
    if (!alpha)
        return image;

    size_t count = size_t(alpha->mWidth) * size_t(alpha->mHeight);
    if (image)
    {
        // An alpha picture of another size is dropped, and the colour picture is returned without
        // it.
        if (image->mWidth == alpha->mWidth && image->mHeight == alpha->mHeight)
        {
            uint32_t* bits = image->mBits;
            const uint32_t* mask = alpha->mBits;
            // The mask's low byte becomes the alpha and the colour's RGB stays: mask 0xFF808080
            // over 0xFF102030 gives 0x80102030.
            for (size_t i = 0; i < count; ++i)
                bits[i] = (bits[i] & 0x00FFFFFF) | ((mask[i] & 0xFF) << 24);
        }
        delete alpha;
        return image;
    }

    // Only the alpha file exists: a picture of the alpha colour.
    uint32_t color = gAlphaImageColor.load() & 0x00FFFFFF;
    // The alpha picture is recoloured in place and returned, so no new array is needed.
    uint32_t* bits = alpha->mBits;
    for (size_t i = 0; i < count; ++i)
        bits[i] = color | ((bits[i] & 0xFF) << 24);
    return alpha;
}

} // namespace ImageLib
} // namespace Vorn
