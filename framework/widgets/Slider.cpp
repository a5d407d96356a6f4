// Slider: jumping to a click on the track, dragging the thumb, and the
// final value reported on every release.
#include "framework/widgets/Slider.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

namespace Vorn
{

Slider::Slider(Image* theTrackImage, Image* theThumbImage, int theId, SliderListener* theListener)
    : mListener(theListener), mId(theId), mTrackImage(theTrackImage), mThumbImage(theThumbImage)
{
}

int Slider::ThumbWidth() const { return mThumbImage != nullptr ? mThumbImage->GetWidth() : 0; }

void Slider::SetValue(double theValue)
{
    // NaN is not a value: it stays at the minimum.
    if (!(theValue >= 0.0))
        mVal = 0.0;
    else
        mVal = theValue > 1.0 ? 1.0 : theValue;
    MarkDirtyFull();
}

void Slider::MouseDown(int x, int, int)
{
    const int aThumbX = static_cast<int>((mWidth - ThumbWidth()) * mVal);
    if (x >= aThumbX && x < aThumbX + ThumbWidth())
    {
        mDragging = true;
        mRelX = x - aThumbX;
    }
    else
        SetValue(mWidth > 0 ? static_cast<double>(x) / mWidth : 0.0);
}

void Slider::MouseDrag(int x, int)
{
    if (!mDragging)
        return;
    const double anOld = mVal;
    // A track no longer than the thumb leaves no travel: the value holds
    // at its minimum rather than dividing by zero.
    const int aTravel = mWidth - ThumbWidth();
    double aValue = aTravel > 0 ? static_cast<double>(x - mRelX) / aTravel : 0.0;
    if (!(aValue >= 0.0))
        aValue = 0.0;
    if (aValue > 1.0)
        aValue = 1.0;
    mVal = aValue;
    if (mVal != anOld)
    {
        if (mListener != nullptr)
            mListener->SliderValueChanged(mId, mVal);
        MarkDirtyFull();
    }
}

void Slider::MouseUpAt(int, int)
{
    mDragging = false;
    if (mListener != nullptr)
        mListener->SliderValueChanged(mId, mVal);
}

void Slider::Draw(Graphics* g)
{
    if (mThumbImage == nullptr)
        return;
    const int aTrackWidth = mTrackImage != nullptr ? mTrackImage->GetWidth() : mWidth;
    const int aThumbW = static_cast<int>(mThumbImage->GetWidth() * mThumbScale);
    const int aThumbH = static_cast<int>(mThumbImage->GetHeight() * mThumbScale);
    const int x = static_cast<int>((aTrackWidth - mThumbImage->GetWidth()) * mThumbScale * mVal);
    const int y = static_cast<int>((mHeight - mThumbImage->GetHeight() * mThumbScale) * 0.5);
    g->DrawImageStretched(mThumbImage, x, y, aThumbW, aThumbH);
}

} // namespace Vorn
