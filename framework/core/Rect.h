#pragma once
#include <algorithm>
#include <cstdint>

namespace Vorn
{

// Rectangle covering columns x .. x + width - 1 and rows y .. y + height - 1.
template <typename T>
class TRect
{
public:
    T mX = 0;
    T mY = 0;
    T mWidth = 0;
    T mHeight = 0;

    TRect() = default;
    TRect(T theX, T theY, T theWidth, T theHeight) : mX(theX), mY(theY), mWidth(theWidth), mHeight(theHeight) {}

    // The overlap of the two; touching rectangles give a zero-extent
    // rectangle at the shared edge, disjoint ones (0, 0, 0, 0).
    TRect Intersection(const TRect& theOther) const
    {
        T x = std::max(mX, theOther.mX);
        T w = std::min(mX + mWidth, theOther.mX + theOther.mWidth) - x;
        if (w < 0)
            return TRect();
        T y = std::max(mY, theOther.mY);
        T h = std::min(mY + mHeight, theOther.mY + theOther.mHeight) - y;
        if (h < 0)
            return TRect();
        return TRect(x, y, w, h);
    }

    bool Contains(T theX, T theY) const
    {
        return theX >= mX && theX < mX + mWidth && theY >= mY && theY < mY + mHeight;
    }

    friend bool operator==(const TRect& a, const TRect& b)
    {
        return a.mX == b.mX && a.mY == b.mY && a.mWidth == b.mWidth && a.mHeight == b.mHeight;
    }
    friend bool operator!=(const TRect& a, const TRect& b) { return !(a == b); }
};

using Rect = TRect<int32_t>;
using RectD = TRect<double>;

} // namespace Vorn
