#pragma once
// Pixel arithmetic shared by the software drawing of MemoryImage: the
// combined-alpha blend, exact divisions without dividing, and reading a
// source image row by row (through its palette when it has one).
#include <cstdint>
#include <vector>

#include "framework/core/Rect.h"
#include "framework/graphics/MemoryImage.h"

namespace Vorn
{
namespace Pixels
{

// x / 255 for 0 <= x <= 65535, exactly.
inline uint32_t Div255(uint32_t x)
{
    return (x * 0x8081u) >> 23;
}

// ceil(2^32 / d) for d = 1..255, so that (n * table[d]) >> 32 == n / d for
// every n <= 65535.
extern const uint64_t kReciprocal[256];

inline uint32_t DivSmall(uint32_t n, uint32_t d)
{
    return uint32_t((uint64_t(n) * kReciprocal[d]) >> 32);
}

// Source over a destination that may itself be transparent, with effective
// alpha a (1..255): new alpha na = da + (255 - da) * a / 255, weight
// w = a * 255 / na, channel = (s * w + d * (256 - w)) >> 8. theSource holds
// the source channels in its low 24 bits. An alpha of 0 leaves the pixel.
inline uint32_t BlendCombined(uint32_t theDest, uint32_t theSource, uint32_t a)
{
    if (a == 0)
        return theDest;
    uint32_t da = theDest >> 24;
    uint32_t na = da + Div255((255 - da) * a);
    uint32_t w = DivSmall(a * 255, na);
    uint32_t iw = 256 - w;
    uint32_t rb = (((theSource & 0xFF00FF) * w + (theDest & 0xFF00FF) * iw) >> 8) & 0xFF00FF;
    uint32_t g = (((theSource & 0xFF00) * w + (theDest & 0xFF00) * iw) >> 8) & 0xFF00;
    return (na << 24) | rb | g;
}

// A source pixel with its own alpha a (1..254) over an opaque destination:
// red and blue (d * (256 - a)) >> 8 + (a * s) >> 8, green
// (a * s + d * (256 - a)) >> 8, alpha 255.
inline uint32_t BlendOntoOpaque(uint32_t theDest, uint32_t theSource)
{
    uint32_t a = theSource >> 24;
    uint32_t ia = 256 - a;
    uint32_t rb = ((((theDest & 0xFF00FF) * ia) >> 8) & 0xFF00FF) + ((((theSource & 0xFF00FF) * a) >> 8) & 0xFF00FF);
    uint32_t g = (((theSource & 0xFF00) * a + (theDest & 0xFF00) * ia) >> 8) & 0xFF00;
    return 0xFF000000u | rb | g;
}

// Per-channel min(d + add, 255) on the three colour channels of two packed
// pixels, the destination alpha kept.
inline uint32_t AddSaturate(uint32_t theDest, uint32_t theAdd)
{
    uint32_t rb = (theDest & 0xFF00FF) + (theAdd & 0xFF00FF);
    rb = (rb | (((rb & 0x01000100) >> 8) * 0xFF)) & 0xFF00FF;
    uint32_t g = ((theDest >> 8) & 0xFF) + ((theAdd >> 8) & 0xFF);
    g = (g | (((g & 0x100) >> 8) * 0xFF)) & 0xFF;
    return (theDest & 0xFF000000u) | rb | (g << 8);
}

// A source pixel tinted by a colour (channels 0..255) the way the plain
// blit tints it: channels s * c / 256, alpha ca * sa / 255.
inline uint32_t TintPixel(uint32_t thePixel, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ca)
{
    return (Div255(ca * (thePixel >> 24)) << 24) | (((((thePixel >> 16) & 0xFF) * cr) >> 8) << 16) |
           (((((thePixel >> 8) & 0xFF) * cg) >> 8) << 8) | (((thePixel & 0xFF) * cb) >> 8);
}

// True when the image can be read as a source: it has pixels, or a palette
// with indices, or its GetPixels makes them (a surface image whose surface
// cannot be read has none).
bool HasReadablePixels(MemoryImage* theImage);

// Reads rows of a source image: its pixels when it has them, else through
// its palette (expanding into scratch storage), else its GetPixels. An image
// with none of them reads as transparent black.
class SourceRows
{
public:
    explicit SourceRows(MemoryImage* theImage);

    bool IsReadable() const { return mBits != nullptr || mPalette != nullptr; }
    // The first pixel of the image when its rows lie in memory mWidth pixels
    // apart (no palette), else null.
    const uint32_t* Bits() const { return mBits; }
    // theCount pixels of row theY starting at theX (all inside the image).
    const uint32_t* Row(int theY, int theX, int theCount);
    // The pixel at (theX, theY).
    uint32_t At(int theX, int theY) const
    {
        size_t i = size_t(theY) * size_t(mWidth) + size_t(theX);
        return mBits != nullptr ? mBits[i] : (mPalette != nullptr ? mPalette[mIndices[i]] : 0u);
    }

private:
    const uint32_t* mBits = nullptr;
    const uint32_t* mPalette = nullptr;
    const uint8_t* mIndices = nullptr;
    int mWidth = 0;
    std::vector<uint32_t> mScratch;
};

// Cuts a blit of theSrcRect drawn at (theX, theY) so that it reads only
// inside the source image and writes only inside the destination; false
// when nothing is left.
bool ClipBlit(int& theX, int& theY, Rect& theSrcRect, int theSrcWidth, int theSrcHeight, int theDestWidth,
              int theDestHeight);

} // namespace Pixels
} // namespace Vorn
