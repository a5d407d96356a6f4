#pragma once
// Row kernels of the software blits (see MemoryImageRows.cpp).
#include <cstddef>
#include <cstdint>
#include <vector>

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
// BlendRowCombined over theHeight rows of theCount pixels, rows theDestPitch
// and theSourcePitch pixels apart. theRuns, when given, are the source's
// alpha runs as the image's run table holds them (rows theSourcePitch
// apart, from the first source pixel): they let the wide kernel pass over
// transparent runs whole and take opaque ones without weighing them.
void BlendRowsCombined(uint32_t* theDest, size_t theDestPitch, const uint32_t* theSource, size_t theSourcePitch,
                       int theCount, int theHeight, const uint8_t* theRuns = nullptr);
// Additive: each colour channel min(d + s * sa / 256, 255), alpha kept.
void AddRowWithAlpha(uint32_t* theDest, const uint32_t* theSource, int theCount);
// Additive with a colour: theK holds colour alpha * channel / 255 for red,
// green and blue; each colour channel becomes min(d + s * k * sa / 65536,
// 255), or min(d + s * k / 256, 255) ignoring the source alpha; alpha kept.
void AddRowTinted(uint32_t* theDest, const uint32_t* theSource, int theCount, const uint32_t theK[3],
                  bool theHasAlpha);
// Additive ignoring the source alpha: min(d + s, 255), alpha kept.
void AddRowPlain(uint32_t* theDest, const uint32_t* theSource, int theCount);
// AddRowPlain over theHeight rows of theWidth pixels (rows theDestPitch and
// theSourcePitch pixels apart), each row only between two columns outside
// of which its source pixels are 0: theSpans holds them, two a row, counted
// from theSpanOrigin columns to the left of theSource.
void AddRowsPlain(uint32_t* theDest, size_t theDestPitch, const uint32_t* theSource, size_t theSourcePitch,
                  int theWidth, int theHeight, const uint32_t* theSpans, int theSpanOrigin);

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
void FillRow(uint32_t* theDest, uint32_t theValue, size_t theCount, bool theStream);
void EndStreamedFill();
// Whether a fill of theBytes is larger than the processor's caches (so
// streaming it around the cache pays).
bool ShouldStreamFill(size_t theBytes);

// One contribution of a smooth-stretch pass: source position mSource adds
// its value times mWeight to output cell mCell.
struct StretchTap
{
    int mSource;
    int mCell;
    uint32_t mWeight;
};

// The smooth stretch's horizontal pass over one source row: theCells
// (theCellCount cells of four words: blue, green, red, alpha) become, for
// every tap, the sum of each channel of theSource[mSource] times mWeight
// over the taps of the cell (modulo 2^32; 0 for a cell without taps).
// thePairWeights, given for the enlarging layout only (see
// StretchPairWeights), lets the wide kernel take the taps two by two.
void StretchTapRow(uint32_t* theCells, size_t theCellCount, const uint32_t* theSource, const StretchTap* theTaps,
                   size_t theCount, const uint32_t* thePairWeights);
// For the layout of an enlarging pass (taps 2j and 2j + 1 feed cell j + 1
// and no others do, weights below 0x8000): the weights of each cell's two
// taps as one word (first | second << 16), bit 31 of every fourth word set
// when the four cells from it read neighbouring pixels (second source =
// first + 1); empty for any other layout.
std::vector<uint32_t> StretchPairWeights(const StretchTap* theTaps, size_t theCount);

// The smooth stretch's vertical pass and composite of one output row of
// theCount pixels: pixel j sums, over the theTapCount rows of cells, the
// words of cell j of theRows[k] times theWeights[k] (modulo 2^32); each sum
// >> 16, held to 255, is a channel of the source, optionally tinted
// (theTint: blue, green, red, alpha; null for white), composited onto
// theDest[j] with the combined alpha; a source alpha of 0 leaves the pixel.
void StretchCompositeRow(uint32_t* theDest, const uint32_t* const* theRows, const uint32_t* theWeights,
                         int theTapCount, int theCount, const uint32_t* theTint);

// The enlarging smooth stretch in 16-bit cells, for the layout where every
// output column and row takes two taps (taps 2j and 2j + 1 feed cell j + 1)
// whose weights make at most 257 across and 256 down: a cell of the
// horizontal pass is then at most 255 x 257 and fits 16 bits, and the
// vertical sum, below 2^24, needs no clamp. Eight cells make a group, stored
// as two runs of four cells (0, 1, 4, 5 then 2, 3, 6, 7: the order in which
// the wide kernels unpack eight pixels).
struct alignas(32) StretchPairGroup
{
    // Each cell's two source pixels, relative to mBase.
    int32_t mFirst[8];
    int32_t mSecond[8];
    // The two taps' weights in each channel's lane, in the stored order.
    uint16_t mFirstWeights[2][16];
    uint16_t mSecondWeights[2][16];
    // Where the group's pixels are read from, and how: 0 eight pixels from
    // mBase, 1 sixteen, 2 one by one.
    int32_t mBase;
    int32_t mReach;
};

// Whether the 16-bit form is available (wide kernels on a processor with
// AVX2).
bool StretchPairCellsAvailable();
// Whether a pass's taps over theOutCount outputs from theSourceCount source
// pixels have the pair layout, each pair's weights summing to at most
// theTotal.
bool IsStretchPairLayout(const StretchTap* theTaps, size_t theCount, int theOutCount, int theSourceCount,
                         uint32_t theTotal);
// The groups of a pass's taps over theOutCount outputs from theSourceCount
// source pixels; false (theGroups left empty) unless the taps have the pair
// layout with each pair's weights summing to at most theTotal.
bool MakeStretchPairGroups(std::vector<StretchPairGroup>& theGroups, const StretchTap* theTaps, size_t theCount,
                           int theOutCount, int theSourceCount, uint32_t theTotal);
// The horizontal pass of groups [theFirstGroup, theEndGroup) of one source
// row: group g's 32 words go to theCells + 32 g.
void StretchPairRow(uint16_t* theCells, const uint32_t* theSource, const StretchPairGroup* theGroups,
                    size_t theFirstGroup, size_t theEndGroup);
// The vertical sum of two rows of cells (weights theWeight0 and theWeight1,
// together at most 256), >> 16, composited as StretchCompositeRow does onto
// output columns [theFirst, theLast); theDest is the pixel of column
// theFirst.
void StretchPairCompositeRow(uint32_t* theDest, const uint16_t* theRow0, const uint16_t* theRow1,
                             uint32_t theWeight0, uint32_t theWeight1, int theFirst, int theLast,
                             const uint32_t* theTint);

// A text's coverage over an opaque destination, as the normal blit draws the
// picture of colour theRgb (0x00RRGGBB) with theCover as alpha: 0 keeps the
// pixel, 255 writes the colour with alpha 255, anything else blends as
// BlendRowOntoOpaque does.
void BlendCoverageOntoOpaque(uint32_t* theDest, const uint8_t* theCover, int theCount, uint32_t theRgb);

// Tests turn the wide kernels off to compare them with the pixel-by-pixel
// forms.
void SetFastRowKernels(bool theFast);
// Where the processor has 512-bit instructions, some kernels take sixteen
// pixels at a time; tests turn that off to check the eight-pixel forms too.
void SetWidestRowKernels(bool theWidest);

} // namespace Pixels
} // namespace Vorn
