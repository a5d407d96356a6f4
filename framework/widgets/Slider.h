#pragma once
// A horizontal slider: a thumb image dragged along a track to a value in
// 0..1. The owner draws the track; the track image's width sets the thumb's
// travel when drawing.
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetListeners.h"

namespace Vorn
{

class Image;

class Slider : public Widget
{
public:
    Slider(Image* theTrackImage, Image* theThumbImage, int theId, SliderListener* theListener);

    // Stores the value limited to 0..1; the listener is not told.
    virtual void SetValue(double theValue);
    virtual bool HasTransparencies() { return true; }

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int theClickCode) override;
    void MouseUpAt(int x, int y) override;
    void MouseDrag(int x, int y) override;

    SliderListener* mListener;
    double mVal = 0;
    int mId;
    Image* mTrackImage;
    Image* mThumbImage;
    bool mDragging = false;
    int mRelX = 0;
    float mThumbScale = 1.0f;

private:
    int ThumbWidth() const;
};

} // namespace Vorn
