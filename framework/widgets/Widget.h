#pragma once
// A widget: a container that takes focus, keys and mouse input. The
// handlers do nothing here; controls override what they use.
#include "framework/widgets/WidgetContainer.h"

namespace Vorn
{

class Widget : public WidgetContainer
{
public:
    virtual bool WantsFocus() { return false; }
    virtual void GotFocus() { mHasFocus = true; }
    virtual void LostFocus() { mHasFocus = false; }
    virtual void KeyChar(wchar_t) {}
    virtual void KeyDown(int) {}
    virtual void KeyUp(int) {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void MouseMove(int, int) {}
    virtual void MouseDrag(int, int) {}
    virtual void MouseDown(int, int, int) {}
    virtual void MouseUp(int, int, int) {}
    virtual void MouseWheel(int) {}
    virtual void ShowFinger(bool) {}

    bool mVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mIsOver = false;
    bool mDoFinger = false;
};

} // namespace Vorn
