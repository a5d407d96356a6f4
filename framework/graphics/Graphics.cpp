// Graphics: state, the saved-state stack, translation and clip, rectangles
// and lines.
#include "framework/graphics/Graphics.h"

#include <atomic>

namespace Vorn
{

// Every context made without an image draws into this one. Its 0 x 0 size gives such a context an
// empty clip rectangle.
Image gNullImage;

namespace
{
// Null until a test is registered. It is held atomically so that a test stored on one thread is
// read whole on another.
std::atomic<ImageOn3DScreenTest> gImageOn3DScreenTest{nullptr};

// Intersection whose empty result is (0, 0, 0, 0).
inline Rect Intersect(const Rect& a, const Rect& b)
{
    // Any result with no width or no height becomes the default Rect, so every empty intersection
    // compares equal. DrawRect relies on that exact comparison.
    Rect r = a.Intersection(b);
    return (r.mWidth <= 0 || r.mHeight <= 0) ? Rect() : r;
}

// trunc(translation + argument), the sum formed in float.
inline int Trans(float theTrans, int theValue)
{
    // The float sum is truncated toward zero: translation 10.5 and value -12 give -1.5, hence -1,
    // not -2.
    return int(theTrans + float(theValue));
}
} // namespace

void SetImageOn3DScreenTest(ImageOn3DScreenTest theTest)
{
    gImageOn3DScreenTest.store(theTest);
}

bool IsImageOn3DScreenHooked(Image* theImage)
{
    // While no test is registered, every image counts as off the 3-D screen.
    ImageOn3DScreenTest aTest = gImageOn3DScreenTest.load();
    return aTest != nullptr && aTest(theImage);
}

Graphics::Graphics(Image* theDestImage)
{
    // A null destination falls back to the empty image, so later draws never dereference null. The
    // clip then covers the whole destination.
    mDestImage = theDestImage != nullptr ? theDestImage : &gNullImage;
    mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

// Only the state is copied, so the copy starts with an empty saved-state stack. The same holds for
// Clone.
Graphics::Graphics(const Graphics& theGraphics) : GraphicsState(theGraphics) {}

Graphics::~Graphics() = default;

Graphics* Graphics::Clone()
{
    return new Graphics(*this);
}

void Graphics::PushState()
{
    // Only the state slice is saved, so the stack itself is never stored inside its own entries.
    mStateStack.push_back(static_cast<const GraphicsState&>(*this));
}

void Graphics::PopState()
{
    // Popping with nothing saved leaves the current state unchanged.
    if (mStateStack.empty())
        return;
    static_cast<GraphicsState&>(*this) = mStateStack.back();
    mStateStack.pop_back();
}

void Graphics::Translate(int theTransX, int theTransY)
{
    mTransX += float(theTransX);
    mTransY += float(theTransY);
}

void Graphics::ClearClipRect()
{
    // The clip is reset to the whole destination in image coordinates, with no translation
    // applied.
    mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

void Graphics::SetClipRectXYWH(int theX, int theY, int theWidth, int theHeight)
{
    // This replaces the clip rather than narrowing it. The rectangle is translated and then
    // bounded only by the destination, so it can reach past the previous clip.
    mClipRect = Intersect(Rect(Trans(mTransX, theX), Trans(mTransY, theY), theWidth, theHeight),
                          Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight));
}

void Graphics::SetClipRect(const Rect& theRect)
{
    SetClipRectXYWH(theRect.mX, theRect.mY, theRect.mWidth, theRect.mHeight);
}

void Graphics::IntersectClipRect(int theX, int theY, int theWidth, int theHeight)
{
    // This only narrows: the translated rectangle is cut by the current clip, not by the
    // destination.
    mClipRect = Intersect(mClipRect, Rect(Trans(mTransX, theX), Trans(mTransY, theY), theWidth, theHeight));
}

void Graphics::FillRect(int theX, int theY, int theWidth, int theHeight)
{
    // A fully transparent colour draws nothing, whatever the draw mode.
    if (mColor.mAlpha == 0)
        return;
    Rect aRect = Intersect(Rect(Trans(mTransX, theX), Trans(mTransY, theY), theWidth, theHeight), mClipRect);
    mDestImage->FillRect(aRect, mColor, mDrawMode);
}

void Graphics::DrawRect(int theX, int theY, int theWidth, int theHeight)
{
    if (mColor.mAlpha == 0)
        return;
    int aX = Trans(mTransX, theX);
    int aY = Trans(mTransY, theY);
    // The outline covers width + 1 by height + 1 pixels, with lines at x and x + width and at y
    // and y + height.
    Rect anOutline(aX, aY, theWidth + 1, theHeight + 1);
    // Only an outline wholly inside the clip goes to the image's own DrawRect, in one call.
    if (Intersect(anOutline, mClipRect) == anOutline)
    {
        mDestImage->DrawRect(Rect(aX, aY, theWidth, theHeight), mColor, mDrawMode);
        return;
    }
    // Otherwise four bands are drawn, each clipped by FillRect. FillRect translates again, so
    // untranslated coordinates are passed. For (0, 0, 10, 5), the top at y 0 and the bottom at y 5
    // span x 0..10, and the sides at x 0 and x 10 span y 1..4.
    FillRect(theX, theY, theWidth + 1, 1);
    FillRect(theX, theY + theHeight, theWidth + 1, 1);
    FillRect(theX, theY + 1, 1, theHeight - 1);
    FillRect(theX + theWidth, theY + 1, 1, theHeight - 1);
}

void Graphics::DrawLine(int theStartX, int theStartY, int theEndX, int theEndY)
{
    // The translation is added in double, so nothing is truncated before clipping.
    double aStartX = double(mTransX) + theStartX;
    double aStartY = double(mTransY) + theStartY;
    double anEndX = double(mTransX) + theEndX;
    double anEndY = double(mTransY) + theEndY;
    if (!ClipLine(aStartX, aStartY, anEndX, anEndY))
        return;
    mDestImage->DrawLine(aStartX, aStartY, anEndX, anEndY, mColor, mDrawMode);
}

bool Graphics::ClipLine(double& theStartX, double& theStartY, double& theEndX, double& theEndY)
{
    // Extended precision for the slopes; results are stored as doubles.
    using Ext = long double;
    // The ends are first ordered left to right and clipped in x, then ordered top to bottom and
    // clipped in y. The right and bottom limits are the last pixel inside, x + width - 1.
    double ax = theStartX, ay = theStartY, bx = theEndX, by = theEndY;
    const double cx = mClipRect.mX, cy = mClipRect.mY;
    const double cw = mClipRect.mWidth, ch = mClipRect.mHeight;

    if (ax > bx)
    {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (cx > ax)
    {
        // A vertical line outside the clip returns here, so the slope below never divides by zero.
        // The same holds for the right, top and bottom cases.
        if (cx > bx)
            return false;
        // Example: clip (0, 0, 100, 100), line (-10, 0) to (10, 20). The y at x 0 is 0 + 20 / 20 *
        // 10 = 10, giving the end (0, 10).
        ay = double(Ext(ay) + (Ext(by) - Ext(ay)) / (Ext(bx) - Ext(ax)) * (Ext(cx) - Ext(ax)));
        ax = cx;
    }
    if (cx + cw <= bx)
    {
        if (cx + cw <= ax)
            return false;
        by = double(Ext(by) + (Ext(by) - Ext(ay)) / (Ext(bx) - Ext(ax)) * (Ext(cx) + Ext(cw) - 1 - Ext(bx)));
        // Example: line (90, 0) to (110, 20) in a 100-wide clip ends at x 99, with y 20 + 1 * (99
        // - 110) = 9.
        bx = cx + cw - 1;
    }
    // The ends are reordered by y for the second pass, and this is what leaves the upper end
    // first.
    if (ay > by)
    {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (cy > ay)
    {
        if (cy > by)
            return false;
        ax = double(Ext(ax) + (Ext(bx) - Ext(ax)) / (Ext(by) - Ext(ay)) * (Ext(cy) - Ext(ay)));
        ay = cy;
    }
    if (cy + ch <= by)
    {
        if (cy + ch <= ay)
            return false;
        bx = double(Ext(bx) + (Ext(bx) - Ext(ax)) / (Ext(by) - Ext(ay)) * (Ext(cy) + Ext(ch) - 1 - Ext(by)));
        by = cy + ch - 1;
    }
    theStartX = ax;
    theStartY = ay;
    theEndX = bx;
    theEndY = by;
    return true;
}

} // namespace Vorn
