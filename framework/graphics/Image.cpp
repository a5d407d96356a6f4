/*
 * Holds the base picture's shared logic: finishing and copying cel animation records, owning an
 * image's animation, and the default drawing slots. Most slots do nothing, and FillPolygon answers
 * false. DrawRect and FillSpans are built only from FillRect calls, so a subclass that overrides
 * FillRect gets both. Each image owns its CelAnimation; copying and CopyAttributes make deep
 * copies, and the destructor deletes it.
 */
#include "framework/graphics/Image.h"

#include <algorithm>
#include <cstdint>

namespace Vorn
{

void CelAnimation::SetFrameDelay(int theDelay, int theIndex)
{
    if (theIndex < 0)
        return;
    // For example, index 3 on an empty list gives [0, 0, 0, theDelay]. SetUp later replaces the
    // zeros with the default delay.
    if (mPerFrameDelay.size() < size_t(theIndex) + 1)
        mPerFrameDelay.resize(size_t(theIndex) + 1, 0);
    mPerFrameDelay[size_t(theIndex)] = theDelay;
}

void CelAnimation::SetUp(int theFrameCount, int theBeginDelay, int theEndDelay)
{
    mNumCels = theFrameCount > 0 ? theFrameCount : 1;
    if (mFrameDelay <= 0)
        mFrameDelay = 1;

    // Ping-pong plays forward and then back without repeating the end cels: 4 cels give the map
    // 0,1,2,3,2,1, which is 6 steps.
    if (mAnimType == AnimType_PingPong && mNumCels > 1)
    {
        mFrameMap.clear();
        for (int i = 0; i < mNumCels; i++)
            mFrameMap.push_back(i);
        for (int i = mNumCels - 2; i >= 1; i--)
            mFrameMap.push_back(i);
    }
    // A non-empty frame map sets the step count, overriding theFrameCount.
    if (!mFrameMap.empty())
        mNumCels = int32_t(mFrameMap.size());

    if (theBeginDelay > 0)
        SetFrameDelay(theBeginDelay, 0);
    if (theEndDelay > 0)
        SetFrameDelay(theEndDelay, mNumCels - 1);

    // The total is summed wide and capped, so that delays read from a
    // resource file cannot overflow it.
    int64_t aTotal = 0;
    if (!mPerFrameDelay.empty())
    {
        // Per-frame delays are fitted to the step count, and entries below 1 take the default.
        // With 3 steps, a default of 5 and [10], the delays become [10, 5, 5] and the total is 20.
        mPerFrameDelay.resize(size_t(mNumCels), 0);
        for (int32_t& aDelay : mPerFrameDelay)
        {
            if (aDelay < 1)
                aDelay = mFrameDelay;
            aTotal += aDelay;
        }
    }
    else
        aTotal = int64_t(mFrameDelay) * mNumCels;
    mTotalAnimTime = int32_t(std::min<int64_t>(aTotal, INT32_MAX));

    if (!mFrameMap.empty())
        mFrameMap.resize(size_t(mNumCels), 0);
}

Image::Image() = default;

// The file path and the blit-source flag are not copied and start at their defaults. The cel
// animation is copied deeply, so the two images never share it.
Image::Image(const Image& theImage)
    : mWidth(theImage.mWidth), mHeight(theImage.mHeight), mNumRows(theImage.mNumRows), mNumCols(theImage.mNumCols),
      mFrameDelay(theImage.mFrameDelay)
{
    if (theImage.mCelAnimation != nullptr)
        mCelAnimation = new CelAnimation(*theImage.mCelAnimation);
}

Image::~Image()
{
    delete mCelAnimation;
}

void Image::CopyAttributes(const Image& theFrom)
{
    // Without this check, copying from itself would delete the animation before copying it.
    if (&theFrom == this)
        return;
    mNumRows = theFrom.mNumRows;
    mNumCols = theFrom.mNumCols;
    delete mCelAnimation;
    mCelAnimation = theFrom.mCelAnimation != nullptr ? new CelAnimation(*theFrom.mCelAnimation) : nullptr;
}

bool Image::FillPolygon(const PolygonVertex*, int, const Rect&, const Color&, int, int, int)
{
    return false;
}

void Image::FillRect(const Rect&, const Color&, int) {}

// The outline covers width + 1 by height + 1 pixels. For (10, 10, 4, 3), the rows at y 10 and 13
// span x 10 to 14, and the sides at x 10 and 14 fill y 11 to 12.
void Image::DrawRect(const Rect& theRect, const Color& theColor, int theDrawMode)
{
    FillRect(Rect(theRect.mX, theRect.mY, theRect.mWidth + 1, 1), theColor, theDrawMode);
    FillRect(Rect(theRect.mX, theRect.mY + theRect.mHeight, theRect.mWidth + 1, 1), theColor, theDrawMode);
    FillRect(Rect(theRect.mX, theRect.mY + 1, 1, theRect.mHeight - 1), theColor, theDrawMode);
    FillRect(Rect(theRect.mX + theRect.mWidth, theRect.mY + 1, 1, theRect.mHeight - 1), theColor, theDrawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineSmooth(double, double, double, double, const Color&, int) {}

void Image::FillSpans(const Span* theSpans, int theSpanCount, const Color& theColor, int theDrawMode)
{
    // Each span is filled as a rectangle one pixel high.
    for (int i = 0; i < theSpanCount; i++)
        FillRect(Rect(theSpans[i].mX, theSpans[i].mY, theSpans[i].mWidth, 1), theColor, theDrawMode);
}

void Image::FillSpansWithCoverage(const Span*, int, const Color&, int, const uint8_t*, int, int, int, int) {}

void Image::Blit(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BlitFloat(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void Image::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float) {}

void Image::BlitStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::BlitTransformed(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int, const Rect&, bool)
{
}

void Image::DrawTexturedTriangles(Image*, const TriVertex[][3], int, const Rect&, const Color&, int, float, float, bool)
{
}

void Image::BlitMirrored(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BlitStretchedMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

} // namespace Vorn
