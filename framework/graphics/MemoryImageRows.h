#pragma once
// Row kernels of the software blits (see MemoryImageRows.cpp).
#include <cstddef>
#include <cstdint>

namespace Vorn
{
namespace Pixels
{

// Source pixels with their own alpha over an opaque destination (the run
// path's partly transparent pixels): red and blue (d * (256 - a)) >> 8 +
// (a * s) >> 8, green (a * s + d * (256 - a)) >> 8, alpha 255.
void BlendRowOntoOpaque(uint32_t* theDest, const uint32_t* theSource, int theCount);
// The combined-alpha blend of each source pixel with its own alpha; alpha 0
// leaves the destination pixel.
void BlendRowCombined(uint32_t* theDest, const uint32_t* theSource, int theCount);
// Additive: each colour channel min(d + s * sa / 256, 255), alpha kept.
void AddRowWithAlpha(uint32_t* theDest, const uint32_t* theSource, int theCount);
// Additive with a colour: theK holds colour alpha * channel / 255 for red,
// green and blue; each colour channel becomes min(d + s * k * sa / 65536,
// 255), or min(d + s * k / 256, 255) ignoring the source alpha; alpha kept.
void AddRowTinted(uint32_t* theDest, const uint32_t* theSource, int theCount, const uint32_t theK[3],
                  bool theHasAlpha);
// Additive ignoring the source alpha: min(d + s, 255), alpha kept.
void AddRowPlain(uint32_t* theDest, const uint32_t* theSource, int theCount);

// How the rotated blit's bilinear samples are drawn: mTinted for a colour
// other than white, mAdditive for the additive mode; mTint holds, for red,
// green and blue, colour channel + 1 (normal) or channel * alpha / 255
// (additive).
struct BilinearMode
{
    bool mTinted = false;
    bool mAdditive = false;
    uint32_t mColorAlpha = 255;
    uint32_t mTint[3] = {256, 256, 256};
};

// The rotated blit's bilinear samples, for as many whole groups of pixels as
// the wide kernel takes (every sample's 2 x 2 footprint inside the source,
// positions in 16.16 from theBase with rows thePitch pixels apart); returns
// how many pixels it drew (0 when the wide kernel is not available), leaving
// the rest to the caller.
int BilinearRow(uint32_t* theDest, const uint32_t* theBase, size_t thePitch, int64_t u, int64_t v, int64_t du,
                int64_t dv, int theCount, const BilinearMode& theMode);

// Sets theCount pixels to theValue; theStream writes around the cache (for
// fills far larger than it), after which EndStreamedFill must be called.
void FillRow(uint32_t* theDest, uint32_t theValue, int theCount, bool theStream);
void EndStreamedFill();
// Whether a fill of theBytes is larger than the processor's caches (so
// streaming it around the cache pays).
bool ShouldStreamFill(size_t theBytes);

// Tests turn the wide kernels off to compare them with the pixel-by-pixel
// forms.
void SetFastRowKernels(bool theFast);

} // namespace Pixels
} // namespace Vorn
