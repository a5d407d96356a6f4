// Software drawing of MemoryImage that does not resample the source: fills,
// clears, plain, additive and anti-aliased lines, coverage spans, the normal
// and additive blits, and the hand-over of transformed blits and textured
// triangles to the triangle rasterizer.
//
// The callers have already clipped to their clip rectangle; every operation
// here still keeps its reads and writes inside both images.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "framework/core/Matrix.h"
#include "framework/graphics/ImageRaster.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/MemoryImagePixels.h"
#include "framework/graphics/MemoryImageRows.h"

namespace Vorn
{

namespace Pixels
{

namespace
{
// A compile-time table whose entry d is 2^32 / d rounded up, with entry 0 set to 0. For example, d
// = 3 gives (4294967296 + 2) / 3 = 1431655766.
struct ReciprocalTable
{
    uint64_t mValues[256];
    // The member initialiser zeroes the array before the loop, as a constexpr constructor must
    // leave no element uninitialised.
    constexpr ReciprocalTable() : mValues()
    {
        mValues[0] = 0;
        for (uint64_t d = 1; d < 256; d++)
            mValues[d] = ((uint64_t(1) << 32) + d - 1) / d;
    }
};
// The single compile-time instance. It has internal linkage and is only read to fill the exported
// array below.
constexpr ReciprocalTable kReciprocalTable;
} // namespace

// The macros expand to the 256 table entries in order. Each VORN_R64 lists 64 consecutive indices
// as eight VORN_R8 groups of eight. The four calls at 0, 64, 128 and 192 cover the whole range, so
// the exported array is filled from constants.
const uint64_t kReciprocal[256] = {
#define VORN_R(i) kReciprocalTable.mValues[i]
#define VORN_R8(i) VORN_R(i), VORN_R(i + 1), VORN_R(i + 2), VORN_R(i + 3), VORN_R(i + 4), VORN_R(i + 5), \
    VORN_R(i + 6), VORN_R(i + 7)
#define VORN_R64(i) VORN_R8(i), VORN_R8(i + 8), VORN_R8(i + 16), VORN_R8(i + 24), VORN_R8(i + 32), \
    VORN_R8(i + 40), VORN_R8(i + 48), VORN_R8(i + 56)
    VORN_R64(0), VORN_R64(64), VORN_R64(128), VORN_R64(192)
#undef VORN_R64
#undef VORN_R8
#undef VORN_R
};

// Plain pixels, or a palette together with its indices, count as readable without further work.
// Otherwise the answer rests on GetPixels, and a null result there means nothing can be drawn from
// the image.
bool HasReadablePixels(MemoryImage* theImage)
{
    if (theImage->mBits != nullptr || (theImage->mColorTable != nullptr && theImage->mColorIndices != nullptr))
        return true;
    return theImage->GetPixels() != nullptr;
}

// The palette and indices are used only when there are no plain pixels. In every other case the
// rows come from GetPixels, which may be null.
SourceRows::SourceRows(MemoryImage* theImage) : mWidth(theImage->mWidth)
{
    if (theImage->mBits == nullptr && theImage->mColorTable != nullptr && theImage->mColorIndices != nullptr)
    {
        mPalette = theImage->mColorTable;
        mIndices = theImage->mColorIndices;
    }
    else
        mBits = theImage->GetPixels();
}

// Returns theCount pixels starting at column theX of row theY. With plain pixels this is a pointer
// into the image at offset y * width + x; for example, width 10 with Row(2, 3, 4) starts at word
// 23. Otherwise the row is expanded into the scratch buffer, which the next call overwrites, so
// each result must be used before Row is called again.
const uint32_t* SourceRows::Row(int theY, int theX, int theCount)
{
    size_t aStart = size_t(theY) * size_t(mWidth) + size_t(theX);
    if (mBits != nullptr)
        return mBits + aStart;
    // The scratch buffer only grows, so a long first row leaves room for every later one.
    if (mScratch.size() < size_t(theCount))
        mScratch.resize(size_t(theCount));
    // With neither pixels nor a palette, the row reads as transparent black zeros.
    if (mPalette == nullptr)
    {
        std::fill(mScratch.begin(), mScratch.begin() + theCount, 0u);
        return mScratch.data();
    }
    for (int i = 0; i < theCount; i++)
        mScratch[size_t(i)] = mPalette[mIndices[aStart + size_t(i)]];
    return mScratch.data();
}

namespace
{
// Cuts one axis of a blit: thePos and theSrc move together and theLength
// shrinks so that theSrc .. theSrc + theLength lies in [0, theSrcLimit) and
// thePos .. thePos + theLength in [0, theDestLimit).
void ClipAxis(int64_t& thePos, int64_t& theSrc, int64_t& theLength, int64_t theSrcLimit, int64_t theDestLimit)
{
    // The cut is the largest amount by which either start lies below 0. Example: pos -3, src 2,
    // length 10, source limit 8 and destination limit 100 give a cut of 3, so pos 0, src 5, length
    // 7. The second step then takes min(7, 8 - 5, 100) = 3. The length may end at 0 or below, and
    // the caller tests for that.
    int64_t aCut = std::max<int64_t>({0, -theSrc, -thePos});
    thePos += aCut;
    theSrc += aCut;
    theLength -= aCut;
    theLength = std::min({theLength, theSrcLimit - theSrc, theDestLimit - thePos});
}
} // namespace

bool ClipBlit(int& theX, int& theY, Rect& theSrcRect, int theSrcWidth, int theSrcHeight, int theDestWidth,
              int theDestHeight)
{
    // The work is done in 64 bits so that start plus length cannot overflow for sections near the
    // int limits.
    int64_t sx = theSrcRect.mX, sy = theSrcRect.mY, w = theSrcRect.mWidth, h = theSrcRect.mHeight;
    int64_t x = theX, y = theY;
    ClipAxis(x, sx, w, theSrcWidth, theDestWidth);
    ClipAxis(y, sy, h, theSrcHeight, theDestHeight);
    // When nothing is left, the outputs are left untouched.
    if (w <= 0 || h <= 0)
        return false;
    // After a successful cut, each start lies inside its image and each length within its limit,
    // so the values fit in int again.
    theX = int(x);
    theY = int(y);
    theSrcRect = Rect(int(sx), int(sy), int(w), int(h));
    return true;
}

} // namespace Pixels

using namespace Pixels;

namespace
{

// The rectangle cut to the image; false when nothing is left.
bool ClipToImage(const Rect& theRect, int theWidth, int theHeight, Rect& theOut)
{
    // The edges are summed in 64 bits so that mX + mWidth cannot overflow. A negative width or
    // height leaves x1 <= x0 or y1 <= y0 and gives false.
    int64_t x0 = std::max<int64_t>(theRect.mX, 0);
    int64_t y0 = std::max<int64_t>(theRect.mY, 0);
    int64_t x1 = std::min<int64_t>(int64_t(theRect.mX) + theRect.mWidth, theWidth);
    int64_t y1 = std::min<int64_t>(int64_t(theRect.mY) + theRect.mHeight, theHeight);
    if (x1 <= x0 || y1 <= y0)
        return false;
    theOut = Rect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    return true;
}

// Packs the low byte of each colour channel with alpha 0. It masks rather than clamps, so a
// channel of 256 becomes 0.
inline uint32_t ColorRGB(const Color& theColor)
{
    return (uint32_t(theColor.mRed & 0xFF) << 16) | (uint32_t(theColor.mGreen & 0xFF) << 8) |
           uint32_t(theColor.mBlue & 0xFF);
}

// Used wherever a channel or alpha must lie in 0..255 before it enters the arithmetic.
inline int ClampChannel(int theValue)
{
    return theValue < 0 ? 0 : (theValue > 255 ? 255 : theValue);
}

// Truncation of a double to int that saturates instead of overflowing.
inline int TruncInt(double theValue)
{
    // The negated comparison catches both NaN and values at or below -2^31. Of these, only NaN
    // fails v == v and maps to 0. In range, the cast truncates toward zero, so -3.7 gives -3.
    if (!(theValue > -2147483648.0))
        return theValue != theValue ? 0 : INT32_MIN;
    if (theValue >= 2147483647.0)
        return INT32_MAX;
    return int(theValue);
}

// Line ends the walkers accept: finite and within 2^24 of the origin, so
// that every step count and position fits an int.
bool IsDrawableLine(double x1, double y1, double x2, double y2)
{
    // A NaN or infinite end fails the comparison, so it is rejected as well.
    const double kLimit = 16777216.0;
    for (double v : {x1, y1, x2, y2})
        if (!(v > -kLimit && v < kLimit))
            return false;
    return true;
}

} // namespace

// The destination is fetched first, so theBits is set even when the answer is false because the
// source has nothing to read.
bool MemoryImage::GetDrawPixels(uint32_t*& theBits, MemoryImage* theSource)
{
    theBits = GetPixels();
    return theBits != nullptr && (theSource == nullptr || HasReadablePixels(theSource));
}

// The copy belongs to no image set. Its flags are copied so that the blit paths that test
// mHasAlpha, mHasTrans and mForcedMode choose the same route as they would for this image.
std::unique_ptr<MemoryImage> MemoryImage::DetachedCopy()
{
    auto aCopy = std::make_unique<MemoryImage>(static_cast<MemoryImageSet*>(nullptr));
    aCopy->SetPixels(GetPixels(), mWidth, mHeight, false);
    aCopy->mHasAlpha = mHasAlpha;
    aCopy->mHasTrans = mHasTrans;
    aCopy->mForcedMode = mForcedMode;
    aCopy->mBitsChanged = mBitsChanged;
    return aCopy;
}

// The draw mode is ignored: every fill is an opaque write or a normal blend.
void MemoryImage::FillRect(const Rect& theRect, const Color& theColor, int)
{
    uint32_t* aBits;
    if (!GetDrawPixels(aBits))
        return;
    Rect aRect;
    if (ClipToImage(theRect, mWidth, mHeight, aRect))
    {
        // Alpha is clamped to 0..255 while the colour channels are masked by ColorRGB.
        uint32_t anAlpha = uint32_t(ClampChannel(theColor.mAlpha));
        uint32_t aColor = ColorRGB(theColor);
        // A translucent fill blends one row of the colour onto each row.
        std::vector<uint32_t> aSourceRow;
        // The source row is built only for a translucent fill; an opaque fill writes the colour
        // directly.
        if (anAlpha != 255)
            aSourceRow.assign(size_t(aRect.mWidth), (anAlpha << 24) | aColor);
        // Only fills larger than the cache bypass it: a frame that fits is
        // read again soon, and streaming it out costs more than it saves.
        const bool aStream =
            anAlpha == 255 && ShouldStreamFill(size_t(aRect.mWidth) * size_t(aRect.mHeight) * sizeof(uint32_t));
        // A full-width opaque rectangle covers rows that lie back to back in memory. For example,
        // rows 10..19 of a 100-wide image form one run of 1000 words starting at word 1000.
        if (anAlpha == 255 && aRect.mWidth == mWidth)
        {
            // Whole rows lie one after another: one run.
            FillRow(aBits + size_t(aRect.mY) * size_t(mWidth), 0xFF000000u | aColor,
                    size_t(aRect.mWidth) * size_t(aRect.mHeight), aStream);
        }
        else
            for (int y = 0; y < aRect.mHeight; y++)
            {
                // Each row's start is computed in size_t so that y * width cannot overflow int.
                uint32_t* aRow = aBits + size_t(aRect.mY + y) * size_t(mWidth) + size_t(aRect.mX);
                if (anAlpha == 255)
                    FillRow(aRow, 0xFF000000u | aColor, size_t(aRect.mWidth), aStream);
                else
                    BlendRowCombined(aRow, aSourceRow.data(), aRect.mWidth);
            }
        // A streamed fill is closed once, after all its rows are written.
        if (aStream)
            EndStreamedFill();
    }
    // The change is marked whenever the destination has pixels, even when the rectangle lay wholly
    // outside the image.
    MarkPixelsChanged();
}

// Each pixel in the cut rectangle becomes 0, which is transparent black. A row is cleared with one
// memset of width * 4 bytes.
void MemoryImage::ClearRect(const Rect& theRect)
{
    uint32_t* aBits;
    if (!GetDrawPixels(aBits))
        return;
    Rect aRect;
    if (ClipToImage(theRect, mWidth, mHeight, aRect))
    {
        for (int y = 0; y < aRect.mHeight; y++)
            std::memset(aBits + size_t(aRect.mY + y) * size_t(mWidth) + size_t(aRect.mX), 0,
                        size_t(aRect.mWidth) * sizeof(uint32_t));
    }
    // As with FillRect, the change is marked even when nothing was cleared.
    MarkPixelsChanged();
}

void MemoryImage::DrawLine(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor,
                           int theDrawMode)
{
    // Ends beyond any image (or not numbers at all) draw nothing.
    if (!IsDrawableLine(theStartX, theStartY, theEndX, theEndY))
        return;
    // A horizontal line becomes a one-row FillRect from the truncated smaller x to the truncated
    // larger x. For example, (2.7, 5) to (9.2, 5) gives Rect(2, 5, 8, 1). Because FillRect ignores
    // theDrawMode, these lines and vertical ones fill the same way in every mode.
    if (theStartY == theEndY)
    {
        int aMinX = TruncInt(std::min(theStartX, theEndX));
        int aMaxX = TruncInt(std::max(theStartX, theEndX));
        FillRect(Rect(aMinX, TruncInt(theStartY), aMaxX - aMinX + 1, TruncInt(theEndY - theStartY + 1)), theColor,
                 theDrawMode);
        return;
    }
    // A vertical line becomes the matching one-column rectangle, with width TruncInt(0 + 1) = 1.
    if (theStartX == theEndX)
    {
        int aMinY = TruncInt(std::min(theStartY, theEndY));
        int aMaxY = TruncInt(std::max(theStartY, theEndY));
        FillRect(Rect(TruncInt(theStartX), aMinY, TruncInt(theEndX - theStartX + 1), aMaxY - aMinY + 1), theColor,
                 theDrawMode);
        return;
    }
    // A slanted line in any mode other than normal or additive draws nothing and marks no change.
    if (theDrawMode == DRAWMODE_NORMAL)
        DrawLineNormal(theStartX, theStartY, theEndX, theEndY, theColor);
    else if (theDrawMode == DRAWMODE_ADDITIVE)
        DrawLineAdditive(theStartX, theStartY, theEndX, theEndY, theColor);
}

void MemoryImage::DrawLineSmooth(double theStartX, double theStartY, double theEndX, double theEndY,
                                 const Color& theColor, int theDrawMode)
{
    // Axis-aligned lines gain nothing from anti-aliasing and go through DrawLine, including its
    // mode handling.
    if (theStartY == theEndY || theStartX == theEndX)
    {
        DrawLine(theStartX, theStartY, theEndX, theEndY, theColor, theDrawMode);
        return;
    }
    // Only normal mode with drawable ends is anti-aliased. In any other case the change is marked
    // without drawing, as long as the destination has pixels.
    if (theDrawMode == DRAWMODE_NORMAL && IsDrawableLine(theStartX, theStartY, theEndX, theEndY))
        DrawLineAntiAliased(theStartX, theStartY, theEndX, theEndY, theColor);
    else
    {
        uint32_t* aBits;
        if (GetDrawPixels(aBits))
            MarkPixelsChanged();
    }
}

namespace
{

// Walks the pixels of a plain or additive line (Bresenham on doubles) and
// calls thePlot(x, y) for each. theAdditive selects the additive stepping.
template <typename PlotFn>
void WalkLine(double x1, double y1, double x2, double y2, bool theAdditive, PlotFn thePlot)
{
    // Ties between |dx| and |dy| walk along y. The ends are then swapped so that the major
    // coordinate increases, which makes M non-negative and gives the minor step its sign.
    double dx = x2 - x1;
    double dy = y2 - y1;
    bool xMajor = std::fabs(dx) > std::fabs(dy);
    // Major and minor coordinates of the two ends.
    double aMajor0 = xMajor ? x1 : y1, aMinor0 = xMajor ? y1 : x1;
    double aMajor1 = xMajor ? x2 : y2, aMinor1 = xMajor ? y2 : x2;
    if (aMajor1 < aMajor0)
    {
        std::swap(aMajor0, aMajor1);
        std::swap(aMinor0, aMinor1);
    }
    double aMinorDiff = aMinor1 - aMinor0;
    int aStep = aMinorDiff < 0 ? -1 : 1;
    double m = std::fabs(aMinorDiff);
    double M = aMajor1 - aMajor0;

    // The Bresenham terms 2m, 2m - M and 2(m - M) are truncated from doubles to integers. They fit
    // in int64, since the ends lie within 2^24 of the origin.
    int64_t aTwoM = int64_t(2 * m);
    int64_t aTwoMinusM = int64_t(2 * m - M);
    int64_t aTwoDiff = int64_t(2 * (m - M));
    int64_t e;
    if (theAdditive)
        e = aTwoMinusM;
    else
    {
        // Normal lines start their error term from the fractional part of the starting minor
        // coordinate; additive lines start at 2m - M.
        double aFrac = aMinor0 - std::trunc(aMinor0);
        e = int64_t(aFrac * double(aTwoM) + double(aTwoMinusM));
    }

    int aMajor = TruncInt(aMajor0);
    int aMinor = TruncInt(aMinor0);
    // The minor coordinate is kept between the truncated ends, and the walk stops before leaving
    // that range.
    int aMinorLow = std::min(TruncInt(aMinor0), TruncInt(aMinor1));
    int aMinorHigh = std::max(TruncInt(aMinor0), TruncInt(aMinor1));
    int aMajorHigh = TruncInt(aMajor1);

    auto Plot = [&](int theMajor, int theMinor)
    {
        if (xMajor)
            thePlot(theMajor, theMinor);
        else
            thePlot(theMinor, theMajor);
    };
    Plot(aMajor, aMinor);
    // Columns run from the one after the start up to the end, bounded both as a double and
    // truncated. Trace for (0.5, 0) to (4.2, 2) in normal mode: 2m = 4, 2m - M = 0, 2(m - M) = -3,
    // and e = 0. This plots (0,0), (1,0), (2,1), (3,2) and (4,2).
    for (int64_t p = int64_t(aMajor) + 1; double(p) <= aMajor1 && p <= aMajorHigh; p++)
    {
        // For an integer e, e <= 0 and e < 1 agree, so the two modes differ only in their starting
        // error.
        bool stay = theAdditive ? (e <= 0) : (e < 1);
        if (stay)
            e += aTwoM;
        else
        {
            aMinor += aStep;
            if (aMinor < aMinorLow || aMinor > aMinorHigh)
                break;
            e += aTwoDiff;
        }
        Plot(int(p), aMinor);
    }
}

} // namespace

void MemoryImage::DrawLineNormal(double theStartX, double theStartY, double theEndX, double theEndY,
                                 const Color& theColor)
{
    uint32_t* aBits;
    if (!GetDrawPixels(aBits))
        return;
    int aWidth = mWidth, aHeight = mHeight;
    // Alpha and each channel are clamped before use.
    uint32_t a = uint32_t(ClampChannel(theColor.mAlpha));
    uint32_t c[3] = {uint32_t(ClampChannel(theColor.mRed)), uint32_t(ClampChannel(theColor.mGreen)),
                     uint32_t(ClampChannel(theColor.mBlue))};
    uint32_t anOpaque = 0xFF000000u;
    uint32_t s[3];
    for (int i = 0; i < 3; i++)
    {
        // The opaque colour scales each channel by 255/256 with rounding; for example, c = 200
        // gives (51000 + 127) >> 8 = 199.
        anOpaque |= ((c[i] * 255 + 127) >> 8) << (16 - 8 * i);
        // s holds the source's share of a translucent blend, c times a over 256, then scaled by
        // 255/256. For example, a = 128 and c = 200 give 100.
        s[i] = ((((a * c[i]) + 128) >> 8) * 255 + 127) >> 8;
    }
    WalkLine(theStartX, theStartY, theEndX, theEndY, false,
             [&](int x, int y)
             {
                 // Points of the walk outside the image are skipped one by one, so a line may
                 // cross the edges.
                 if (x < 0 || y < 0 || x >= aWidth || y >= aHeight)
                     return;
                 uint32_t& aPixel = aBits[size_t(y) * size_t(aWidth) + size_t(x)];
                 if (a == 255)
                 {
                     aPixel = anOpaque;
                     return;
                 }
                 uint32_t aResult = 0xFF000000u;
                 for (int i = 0; i < 3; i++)
                 {
                     uint32_t d = (aPixel >> (16 - 8 * i)) & 0xFF;
                     // The destination keeps (256 - a)/256 of itself plus the source share, capped
                     // at 255, and the result alpha is 255. For example, d = 50, a = 128 and s =
                     // 100 give 25 + 100 = 125.
                     uint32_t v = ((d * (256 - a) + 127) >> 8) + s[i];
                     aResult |= (v > 255 ? 255 : v) << (16 - 8 * i);
                 }
                 aPixel = aResult;
             });
    MarkPixelsChanged();
}

void MemoryImage::DrawLineAdditive(double theStartX, double theStartY, double theEndX, double theEndY,
                                   const Color& theColor)
{
    uint32_t* aBits;
    if (!GetDrawPixels(aBits))
        return;
    int aWidth = mWidth, aHeight = mHeight;
    int ca = ClampChannel(theColor.mAlpha);
    // Each channel is weighted by alpha with integer division; for example, alpha 128 and red 200
    // give 100. Each channel is at most 255 and so is its sum with the destination byte at most
    // 510, within the 512-entry saturation table.
    uint32_t k[3] = {uint32_t(ca * ClampChannel(theColor.mRed) / 255), uint32_t(ca * ClampChannel(theColor.mGreen) / 255),
                     uint32_t(ca * ClampChannel(theColor.mBlue) / 255)};
    WalkLine(theStartX, theStartY, theEndX, theEndY, true,
             [&](int x, int y)
             {
                 if (x < 0 || y < 0 || x >= aWidth || y >= aHeight)
                     return;
                 uint32_t& aPixel = aBits[size_t(y) * size_t(aWidth) + size_t(x)];
                 uint32_t aResult = 0xFF000000u;
                 for (int i = 0; i < 3; i++)
                 {
                     uint32_t d = (aPixel >> (16 - 8 * i)) & 0xFF;
                     aResult |= uint32_t(gAdd8BitMaxTable[d + k[i]]) << (16 - 8 * i);
                 }
                 aPixel = aResult;
             });
    MarkPixelsChanged();
}

namespace
{
// A 16.16 step of the anti-aliased line, truncated (kept below 2^31).
uint32_t StepOf(double theRatio)
{
    // A ratio that is zero, negative or NaN gives a step of 0, and large ratios stop at 2^31 - 1.
    double aStep = theRatio * 65536.0;
    if (!(aStep > 0))
        return 0;
    return aStep < 2147483647.0 ? uint32_t(aStep) : 2147483647u;
}
} // namespace

void MemoryImage::DrawLineAntiAliased(double theStartX, double theStartY, double theEndX, double theEndY,
                                      const Color& theColor)
{
    uint32_t* aBits;
    if (!GetDrawPixels(aBits))
        return;
    int aWidth = mWidth, aHeight = mHeight;
    uint32_t aColor = ColorRGB(theColor);
    int anAlpha = ClampChannel(theColor.mAlpha);

    auto Plot = [&](int x, int y, int theCoverage)
    {
        if (x < 0 || y < 0 || x >= aWidth || y >= aHeight)
            return;
        // A translucent colour scales the coverage by (alpha + 1)/256; for example, alpha 127
        // turns coverage 255 into 127.
        if (anAlpha < 255)
            theCoverage = ((anAlpha + 1) * theCoverage) >> 8;
        uint32_t& aPixel = aBits[size_t(y) * size_t(aWidth) + size_t(x)];
        aPixel = BlendCombined(aPixel, aColor, uint32_t(theCoverage));
    };

    // Ends ordered so that y increases.
    if (theStartY > theEndY)
    {
        std::swap(theStartX, theEndX);
        std::swap(theStartY, theEndY);
    }
    // K counts the columns and n the rows between the truncated ends. The walk follows whichever
    // is larger, and B holds the 16.16 fraction across the minor axis.
    int x0 = TruncInt(theStartX), y0 = TruncInt(theStartY);
    int x1 = TruncInt(theEndX), y1 = TruncInt(theEndY);
    int64_t K = std::abs(int64_t(x1) - x0);
    int64_t n = int64_t(y1) - y0;
    int aDir = x1 >= x0 ? 1 : -1;

    double aFracY = std::fabs(theStartY - std::trunc(theStartY));
    double aFracX = std::fabs(theStartX - std::trunc(theStartX));
    // The first coverage comes from the product of the two start fractions. For example, 0.5 and
    // 0.5 give B = 16384, v = 64, and a first pixel at 191.
    uint32_t B = uint32_t(aFracY * aFracX * 65536.0);
    int v = int((B >> 8) & 255);
    Plot(x0, y0, 255 - v);

    int x = x0, y = y0;
    // A steep line steps one row at a time. Each time B passes 1.0 (65536) it moves one column and
    // keeps the fraction, then splits the coverage between the pixel and its neighbour in aDir.
    if (K < n)
    {
        uint32_t aStep = StepOf(std::fabs(theEndX - theStartX) / (theEndY - theStartY));
        // Only the n - 1 rows between the ends are walked here; the two end pixels are plotted
        // outside the loop.
        for (int64_t i = 0; i < n - 1; i++)
        {
            B += aStep;
            if (B >= 65536)
            {
                x += aDir;
                B &= 0xFFFF;
            }
            y++;
            v = int(B >> 8);
            Plot(x, y, 255 - v);
            Plot(x + aDir, y, v);
        }
    }
    else
    {
        // A shallow line steps one column at a time. Because the ends were ordered by y, it only
        // ever moves down, and the split pixel is the one below.
        uint32_t aStep = StepOf((theEndY - theStartY) / std::fabs(theEndX - theStartX));
        for (int64_t i = 0; i < K - 1; i++)
        {
            B += aStep;
            if (B >= 65536)
            {
                y++;
                B &= 0xFFFF;
            }
            x += aDir;
            v = int(B >> 8);
            Plot(x, y, 255 - v);
            Plot(x, y + 1, v);
        }
    }
    // The end pixel takes the v left by the last step, or the start's v when no step ran.
    Plot(x1, y1, 255 - v);
    MarkPixelsChanged();
}

// The draw mode is ignored. Coverage for pixel (x, y) is read at row y - theCoverY and column x -
// theCoverX, and theCoverPitch also serves as the coverage width.
void MemoryImage::FillSpansWithCoverage(const Span* theSpans, int theSpanCount, const Color& theColor, int,
                                        const uint8_t* theCoverage, int theCoverX, int theCoverY, int theCoverPitch,
                                        int theCoverHeight)
{
    uint32_t* aBits;
    if (!GetDrawPixels(aBits))
        return;
    if (theSpans != nullptr && theCoverage != nullptr)
    {
        uint32_t aColor = ColorRGB(theColor);
        uint32_t anAlpha = uint32_t(ClampChannel(theColor.mAlpha));
        for (int s = 0; s < theSpanCount; s++)
        {
            const Span& aSpan = theSpans[s];
            int64_t aCoverRow = int64_t(aSpan.mY) - theCoverY;
            // A span whose row lies outside the image or the coverage block is skipped whole.
            if (aSpan.mY < 0 || aSpan.mY >= mHeight || aCoverRow < 0 || aCoverRow >= theCoverHeight)
                continue;
            uint32_t* aRow = aBits + size_t(aSpan.mY) * size_t(mWidth);
            for (int i = 0; i < aSpan.mWidth; i++)
            {
                int64_t x = int64_t(aSpan.mX) + i;
                int64_t aCoverCol = x - theCoverX;
                // Pixels outside the image or the coverage columns are skipped one by one, so a
                // span may stick out on either side.
                if (x < 0 || x >= mWidth || aCoverCol < 0 || aCoverCol >= theCoverPitch)
                    continue;
                uint32_t aByte = theCoverage[aCoverRow * theCoverPitch + aCoverCol];
                // The weight is alpha times (byte + 1) over 256. For example, alpha 255 with byte
                // 0 gives 0 and the pixel is left unread, while alpha 128 with byte 255 gives 128.
                uint32_t a = (anAlpha * (aByte + 1)) >> 8;
                if (a > 0)
                    aRow[x] = BlendCombined(aRow[x], aColor, a);
            }
        }
    }
    // With null spans or coverage, nothing is drawn but the change is still marked.
    MarkPixelsChanged();
}

void MemoryImage::Blit(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                       int theDrawMode)
{
    // The source is flagged as used even when it is not a memory image and nothing is drawn.
    if (theImage != nullptr)
        theImage->mUsedAsBlitSource = 1;
    MemoryImage* aSource = dynamic_cast<MemoryImage*>(theImage);
    if (aSource == nullptr)
        return;
    // Drawing an image onto itself reads from a copy.
    std::unique_ptr<MemoryImage> aCopy;
    // Only the two modes that are drawn take the copy; any other mode draws nothing.
    if (aSource == this && (theDrawMode == DRAWMODE_NORMAL || theDrawMode == DRAWMODE_ADDITIVE))
    {
        aCopy = DetachedCopy();
        aSource = aCopy.get();
    }
    if (theDrawMode == DRAWMODE_NORMAL)
        NormalBlit(aSource, theX, theY, theSrcRect, theColor);
    else if (theDrawMode == DRAWMODE_ADDITIVE)
        AdditiveBlit(aSource, theX, theY, theSrcRect, theColor);
}

namespace
{

// Opaque destination, colour white: the source's run bytes decide whole runs
// of opaque (copied) and transparent (skipped) pixels; only partly
// transparent pixels are blended one by one.
void BlitRunsOntoOpaque(uint32_t* __restrict theDest, const uint32_t* __restrict theSource,
                        const uint8_t* theRuns, int theWidth)
{
    // Each run byte gives the length of a run that starts at x; 0 counts as 1, and the run is cut
    // at the row end. The run's first pixel decides for the whole run: alpha 255 copies it, alpha
    // 0 skips it, and anything else blends it.
    int x = 0;
    while (x < theWidth)
    {
        int n = std::max(1, std::min<int>(theRuns[x], theWidth - x));
        uint32_t a = theSource[x] >> 24;
        if (a == 255)
            std::memmove(theDest + x, theSource + x, size_t(n) * sizeof(uint32_t));
        else if (a != 0)
            BlendRowOntoOpaque(theDest + x, theSource + x, n);
        x += n;
    }
}

// Calls theDraw(start, count) for each stretch of a row between runs of
// transparent source pixels.
template <typename Draw>
void ForEachVisibleStretch(const uint32_t* theSource, const uint8_t* theRuns, int theWidth, Draw theDraw)
{
    // Transparent runs are jumped over. Consecutive runs that are not transparent are merged into
    // one stretch, so theDraw is called once per visible stretch.
    int x = 0;
    while (x < theWidth)
    {
        if ((theSource[x] >> 24) == 0)
        {
            x += std::max(1, std::min<int>(theRuns[x], theWidth - x));
            continue;
        }
        int anEnd = x;
        while (anEnd < theWidth && (theSource[anEnd] >> 24) != 0)
            anEnd += std::max(1, std::min<int>(theRuns[anEnd], theWidth - anEnd));
        theDraw(x, anEnd - x);
        x = anEnd;
    }
}

} // namespace

// With no pixels on either side, the answer is false and no change is marked. A blit that the cut
// leaves empty marks the change before returning false. On success, theX, theY and theSrcRect hold
// the cut blit.
bool MemoryImage::PrepareBlit(MemoryImage* theImage, int& theX, int& theY, Rect& theSrcRect, uint32_t*& theBits)
{
    if (!GetDrawPixels(theBits, theImage))
        return false;
    if (ClipBlit(theX, theY, theSrcRect, theImage->mWidth, theImage->mHeight, mWidth, mHeight))
        return true;
    MarkPixelsChanged();
    return false;
}

void MemoryImage::NormalBlit(MemoryImage* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor)
{
    uint32_t* aDestBits;
    Rect aSrc = theSrcRect;
    int x = theX, y = theY;
    if (!PrepareBlit(theImage, x, y, aSrc, aDestBits))
        return;

    const bool aWhite = theColor == gColorWhite;
    const uint8_t* aRuns = theImage->GetRunAlphaData(); // commits the source too
    SourceRows aRows(theImage);
    const size_t aSrcPitch = size_t(theImage->mWidth);

    // The run path needs a white colour, runs for the source, and a destination whose flags say it
    // has no alpha or transparent pixels.
    if (aWhite && !mHasAlpha && !mHasTrans && aRuns != nullptr)
    {
        for (int j = 0; j < aSrc.mHeight; j++)
        {
            const uint32_t* aSrcRow = aRows.Row(aSrc.mY + j, aSrc.mX, aSrc.mWidth);
            const uint8_t* aRunRow = aRuns + size_t(aSrc.mY + j) * aSrcPitch + size_t(aSrc.mX);
            uint32_t* aDestRow = aDestBits + size_t(y + j) * size_t(mWidth) + size_t(x);
            BlitRunsOntoOpaque(aDestRow, aSrcRow, aRunRow, aSrc.mWidth);
        }
    }
    else if (aWhite)
    {
        // Whole rows: the kernel passes over transparent sources without
        // reading the destination, which costs less than walking the runs
        // (a chain of dependent reads) to find them. Rows read in place are
        // drawn in one call.
        uint32_t* aDestStart = aDestBits + size_t(y) * size_t(mWidth) + size_t(x);
        // Bits() is non-null only when rows are read in place. Passing both pitches then lets one
        // call cover every row, with the runs offset to the same start.
        if (aRows.Bits() != nullptr)
        {
            const size_t aStart = size_t(aSrc.mY) * aSrcPitch + size_t(aSrc.mX);
            BlendRowsCombined(aDestStart, size_t(mWidth), aRows.Bits() + aStart, aSrcPitch, aSrc.mWidth,
                              aSrc.mHeight, aRuns != nullptr ? aRuns + aStart : nullptr);
        }
        else
        {
            // Palette rows are expanded one at a time, since each Row result is only valid until
            // the next call.
            for (int j = 0; j < aSrc.mHeight; j++)
                BlendRowCombined(aDestStart + size_t(j) * size_t(mWidth), aRows.Row(aSrc.mY + j, aSrc.mX, aSrc.mWidth),
                                 aSrc.mWidth);
        }
    }
    else
    {
        int cr = ClampChannel(theColor.mRed), cg = ClampChannel(theColor.mGreen), cb = ClampChannel(theColor.mBlue);
        uint32_t ca = uint32_t(ClampChannel(theColor.mAlpha));
        // Each row is tinted into scratch storage, s' = s * c / 256 with the
        // effective alpha ca * sa / 255 on top, and blended from there.
        std::vector<uint32_t> aTinted(size_t(aSrc.mWidth));
        for (int j = 0; j < aSrc.mHeight; j++)
        {
            const uint32_t* aSrcRow = aRows.Row(aSrc.mY + j, aSrc.mX, aSrc.mWidth);
            uint32_t* aDestRow = aDestBits + size_t(y + j) * size_t(mWidth) + size_t(x);
            for (int i = 0; i < aSrc.mWidth; i++)
                aTinted[size_t(i)] = TintPixel(aSrcRow[i], uint32_t(cr), uint32_t(cg), uint32_t(cb), ca);
            BlendRowCombined(aDestRow, aTinted.data(), aSrc.mWidth);
        }
    }
    MarkPixelsChanged();
}

void MemoryImage::AdditiveBlit(MemoryImage* theImage, int theX, int theY, const Rect& theSrcRect,
                               const Color& theColor)
{
    uint32_t* aDestBits;
    Rect aSrc = theSrcRect;
    int x = theX, y = theY;
    if (!PrepareBlit(theImage, x, y, aSrc, aDestBits))
        return;
    // The source is committed before its alpha flag is read and its run and additive data are
    // fetched.
    theImage->CommitPixels();
    const bool aHasAlpha = theImage->mHasAlpha;
    const uint8_t* aRuns = aHasAlpha && theColor == gColorWhite ? theImage->GetRunAlphaData() : nullptr;
    // A plain memory image keeps what its pixels add (another kind of image
    // may change its pixels behind the memory copy): then each row is one
    // saturating add, as the rule of AddRowWithAlpha gives it.
    const uint32_t* aSpans = nullptr;
    // The exact type test leaves out every derived image. A palettized source gets null here and
    // falls to the row-by-row white path.
    const uint32_t* anAdds = aHasAlpha && theColor == gColorWhite && typeid(*theImage) == typeid(MemoryImage)
                                 ? theImage->GetAdditiveColors(&aSpans)
                                 : nullptr;
    SourceRows aRows(theImage);

    if (anAdds != nullptr)
    {
        // The rows of adds alone, each only between its first and last
        // pixel that adds something: cheaper than reading the source's
        // alpha and runs to find them.
        const size_t aSrcPitch = size_t(theImage->mWidth);
        // The row spans are passed from the section's first row, together with its first column,
        // so that each row's span can be matched against the section.
        AddRowsPlain(aDestBits + size_t(y) * size_t(mWidth) + size_t(x), size_t(mWidth),
                     anAdds + size_t(aSrc.mY) * aSrcPitch + size_t(aSrc.mX), aSrcPitch, aSrc.mWidth, aSrc.mHeight,
                     aSpans + 2 * size_t(aSrc.mY), aSrc.mX);
    }
    else if (theColor == gColorWhite)
    {
        for (int j = 0; j < aSrc.mHeight; j++)
        {
            const uint32_t* __restrict s = aRows.Row(aSrc.mY + j, aSrc.mX, aSrc.mWidth);
            uint32_t* __restrict d = aDestBits + size_t(y + j) * size_t(mWidth) + size_t(x);
            const int n = aSrc.mWidth;
            // A source without alpha adds its colours as they stand; one with alpha but no run
            // data adds pixel by pixel.
            if (!aHasAlpha)
                AddRowPlain(d, s, n);
            else if (aRuns == nullptr)
                AddRowWithAlpha(d, s, n);
            else
            {
                // Transparent pixels add nothing: skip their runs.
                const uint8_t* aRunRow = aRuns + size_t(aSrc.mY + j) * size_t(theImage->mWidth) + size_t(aSrc.mX);
                ForEachVisibleStretch(s, aRunRow, n, [&](int theStart, int theCount)
                                      { AddRowWithAlpha(d + theStart, s + theStart, theCount); });
            }
        }
    }
    else
    {
        int ca = ClampChannel(theColor.mAlpha);
        // The tint works as in the additive line: each channel is weighted by alpha over 255, so
        // alpha 128 with red 200 adds at most 100.
        uint32_t k[3] = {uint32_t(ca * ClampChannel(theColor.mRed) / 255),
                         uint32_t(ca * ClampChannel(theColor.mGreen) / 255),
                         uint32_t(ca * ClampChannel(theColor.mBlue) / 255)};
        for (int j = 0; j < aSrc.mHeight; j++)
        {
            const uint32_t* s = aRows.Row(aSrc.mY + j, aSrc.mX, aSrc.mWidth);
            uint32_t* d = aDestBits + size_t(y + j) * size_t(mWidth) + size_t(x);
            AddRowTinted(d, s, aSrc.mWidth, k, aHasAlpha);
        }
    }
    MarkPixelsChanged();
}

std::unique_ptr<MemoryImage> MemoryImage::MirroredCopy(MemoryImage* theImage, const Rect& theSrcRect,
                                                      Rect& theMirroredRect)
{
    Rect aCut;
    // Returns null without committing when the section misses the image or the image has nothing
    // to read.
    if (!ClipToImage(theSrcRect, theImage->mWidth, theImage->mHeight, aCut) || !HasReadablePixels(theImage))
        return nullptr;
    theImage->CommitPixels();
    SourceRows aRows(theImage);
    std::vector<uint32_t> aPixels(size_t(aCut.mWidth) * size_t(aCut.mHeight));
    for (int j = 0; j < aCut.mHeight; j++)
    {
        const uint32_t* aRow = aRows.Row(aCut.mY + j, aCut.mX, aCut.mWidth);
        // Each cut row is written reversed into its row of the new block.
        std::reverse_copy(aRow, aRow + aCut.mWidth, aPixels.begin() + ptrdiff_t(size_t(j) * size_t(aCut.mWidth)));
    }
    auto aCopy = std::make_unique<MemoryImage>(static_cast<MemoryImageSet*>(nullptr));
    aCopy->SetPixels(aPixels.data(), aCut.mWidth, aCut.mHeight, false);
    // The blits read the flags of the whole image, as they would unmirrored.
    aCopy->SetImageMode(theImage->mHasTrans, theImage->mHasAlpha);
    // Source column c lands on copy column (cut right edge - 1 - c).
    const int64_t aRight = int64_t(aCut.mX) + aCut.mWidth;
    // Example: for a 10-wide image with section (-2, 0, 5, 3), the cut is (0, 0, 3, 3) and its
    // right edge is 3. The mirrored x is 3 + 2 - 5 = 0 with width 5. Source columns -2 and -1 map
    // to copy columns 4 and 3, beyond the copy's 3 columns, so the blit's clipping drops them. The
    // clamps keep the results in int range.
    theMirroredRect = Rect(int(std::clamp<int64_t>(aRight - theSrcRect.mX - int64_t(theSrcRect.mWidth), INT32_MIN,
                                                   INT32_MAX)),
                           int(std::clamp<int64_t>(int64_t(theSrcRect.mY) - aCut.mY, INT32_MIN, INT32_MAX)),
                           theSrcRect.mWidth, theSrcRect.mHeight);
    return aCopy;
}

void MemoryImage::BlitMirrored(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                               int theDrawMode)
{
    if (theImage != nullptr)
        theImage->mUsedAsBlitSource = 1;
    MemoryImage* aSource = dynamic_cast<MemoryImage*>(theImage);
    Rect aMirrored;
    // The copy is distinct from this image, so Blit never takes its self-copy path here. A section
    // with nothing readable draws nothing and marks no change.
    std::unique_ptr<MemoryImage> aCopy = aSource != nullptr ? MirroredCopy(aSource, theSrcRect, aMirrored) : nullptr;
    if (aCopy != nullptr)
        Blit(aCopy.get(), theX, theY, aMirrored, theColor, theDrawMode);
}

namespace
{

// 0x888 when the destination is forced opaque, else 0x8888.
RasterFormat DestFormat(const MemoryImage* theImage)
{
    // Only a forced mode with neither alpha flag set counts as opaque.
    return (theImage->mForcedMode && !theImage->mHasAlpha && !theImage->mHasTrans) ? RasterFormat888
                                                                                    : RasterFormat8888;
}

} // namespace

void MemoryImage::BlitTransformed(Image* theImage, float theX, float theY, const Matrix3x3& theTransform,
                                  const Rect& theClipRect, const Color& theColor, int, const Rect& theSrcRect,
                                  bool linearBlend)
{
    if (theImage != nullptr)
        theImage->mUsedAsBlitSource = 1;
    RasterFormat aFormat = DestFormat(this);
    uint32_t* aBits;
    // A source that is not a memory image is passed as null, so only the destination's pixels are
    // checked.
    if (!GetDrawPixels(aBits, dynamic_cast<MemoryImage*>(theImage)))
        return;
    Rect aClip;
    // The clip is cut to the image, and the row pitch is passed in bytes, four per pixel. The draw
    // mode is not passed on.
    if (ClipToImage(theClipRect, mWidth, mHeight, aClip))
        RasterizeTransformedImage(theSrcRect, theImage, theX, theY, theTransform, aClip, theColor, aBits,
                                  mWidth * 4, aFormat, linearBlend);
    MarkPixelsChanged();
}

void MemoryImage::DrawTexturedTriangles(Image* theTexture, const TriVertex theVertices[][3], int theNumTriangles,
                                        const Rect& theClipRect, const Color& theColor, int, float tx, float ty,
                                        bool linearBlend)
{
    if (theTexture != nullptr)
        theTexture->mUsedAsBlitSource = 1;
    RasterFormat aFormat = DestFormat(this);
    uint32_t* aBits;
    if (!GetDrawPixels(aBits, dynamic_cast<MemoryImage*>(theTexture)))
        return;
    Rect aClip;
    // Null vertices or a clip that misses the image draw nothing, but the change is still marked.
    if (theVertices != nullptr && ClipToImage(theClipRect, mWidth, mHeight, aClip))
        RasterizeTexturedTriangles(theTexture, theNumTriangles, theVertices, aClip, theColor, aBits, mWidth * 4,
                                   aFormat, tx, ty, linearBlend);
    MarkPixelsChanged();
}

} // namespace Vorn
