#pragma once
// The root of the widget tree and the dispatcher of the application's
// input: mouse positions mapped from the window, the button capture, the
// key table, the keyboard focus and the window focus, once-per-step updates
// and screen drawing.
#include <vector>

#include "framework/core/Rect.h"
#include "framework/widgets/Widget.h"

namespace Vorn
{

class VornAppBase;
class Image;
class Graphics;

struct DeferredOverlay
{
    Widget* mWidget = nullptr;
    int mPriority = 0;
};

class WidgetManager : public WidgetContainer
{
public:
    explicit WidgetManager(VornAppBase* theApp);
    ~WidgetManager() override;

    // windowRect: the window's client area as the display presents it;
    // appRect: where the application's picture lies in manager coordinates.
    void SetScreenMapping(const Rect& theWindowRect, const Rect& theAppRect);
    // Window client coordinates to manager coordinates, in place.
    void MapWindowPoint(int& theX, int& theY) const;

    // The image DrawScreen draws on (the display's screen image; not owned).
    void SetImage(Image* theImage) { mImage = theImage; }
    Image* GetImage() const { return mImage; }

    // Once per update step; returns the manager's own dirty byte.
    bool UpdateFrame();
    bool UpdateFrameF(float theFraction);
    // Redraws the dirty top-level widgets and the deferred overlays; true
    // when anything was drawn.
    bool DrawScreen();

    virtual void SetFocus(Widget* theWidget);
    void GotFocus();
    void LostFocus();
    void CancelMouseDown();

    bool MouseMove(int theX, int theY);
    bool MouseDrag(int theX, int theY);
    bool MouseDown(int theX, int theY, int theClickCount);
    bool MouseUp(int theX, int theY, int theClickCount);
    bool MouseExit();
    bool MouseWheel(int theDelta);
    bool KeyChar(wchar_t theChar);
    bool KeyDown(int theKey);
    bool KeyUp(int theKey);

    // The top-most visible widget at the point (null over no widget, or
    // when the widget found is disabled); theLocalX/Y receive the point in
    // its own coordinates.
    Widget* GetWidgetAt(int theX, int theY, int* theLocalX, int* theLocalY);
    void ClearKeyTable();

    VornAppBase* mApp;
    Graphics* mCurG = nullptr;
    Image* mImage = nullptr;
    std::vector<DeferredOverlay> mDeferredOverlays;
    int mMinDeferredOverlayPriority = 2147483647;
    bool mHasFocus = true;
    Widget* mFocusWidget = nullptr;
    Widget* mLastDownWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mBaseModalWidget = nullptr;
    Rect mAppRect;
    Rect mWindowRect;
    bool mMouseIn = false;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    int mDownButtons = 0;       // held on the mouse-down widget: 1 left, 2 right, 4 middle
    int mActualDownButtons = 0; // physically held
    int mLastInputUpdateCnt = 0;
    bool mKeyDown[255] = {};
    int mLastDownButtonId = 0;
    int mWidgetFlags = 0x3D;

private:
    void TrackMouse(int theX, int theY);
    void EnterWidget(Widget* theWidget);
    void LeaveWidget(Widget* theWidget);
    void SendMouseUps(Widget* theWidget, int theButtons);
};

} // namespace Vorn
