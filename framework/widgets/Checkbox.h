#pragma once
// A two-state control drawn from two images, from two sections of one image,
// or as a drawn box with a cross; it toggles on the press.
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetListeners.h"

namespace Vorn
{

class Image;

class Checkbox : public Widget
{
public:
    Checkbox(Image* theUncheckedImage, Image* theCheckedImage, int theId, CheckboxListener* theListener);

    virtual void SetChecked(bool isChecked, bool tellListener = true);
    virtual bool IsChecked();

    void Draw(Graphics* g) override;
    void MouseButtonDown(int x, int y, int theButton, int theClickCount) override;

    CheckboxListener* mListener;
    int mId;
    bool mChecked = false;
    Image* mUncheckedImage;
    Image* mCheckedImage;
    Rect mCheckedRect;
    Rect mUncheckedRect;
    Color mOutlineColor{255, 255, 255};
    Color mBkgColor{80, 80, 80, 255};
    Color mCheckColor{255, 255, 0, 255};
};

} // namespace Vorn
