#pragma once
// The root of the widget tree and the dispatcher of the application's
// input: mouse positions mapped from the window, the hit test, the button
// capture, the key table, the keyboard focus and the window focus, modal
// layers, once-per-step updates, and screen drawing with deferred overlays.
//
// The manager keeps pointers to widgets it does not own (focus, mouse-down,
// over, base modal, the modal layers' saved ones, queued overlays). Every one
// of them is cleared when its widget is disabled, leaves the tree, or is
// deleted (DropWidgetRefs).
#include <list>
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

struct ModalLayer
{
    Widget* mWidget = nullptr;
    Widget* mPrevBaseModalWidget = nullptr;
    Widget* mPrevFocusWidget = nullptr;
    WidgetFlagMasks mPrevBelowModalFlagsMod;
};

class WidgetManager : public WidgetContainer
{
public:
    explicit WidgetManager(VornAppBase* theApp);
    // Detaches the widgets still in the tree (they are not deleted).
    ~WidgetManager() override;

    // windowRect: the window's client area as the display presents it;
    // appRect: where the application's picture lies in manager coordinates.
    void SetScreenMapping(const Rect& theWindowRect, const Rect& theAppRect);
    // Window client coordinates to manager coordinates, in place.
    void MapWindowPoint(int& theX, int& theY) const;

    // The image DrawScreen draws on (the display's screen image; not owned).
    void SetImage(Image* theImage) { mImage = theImage; }
    Image* GetImage() const { return mImage; }

    int GetWidgetFlags() const { return mWidgetFlags; }
    void InitFlagState(WidgetFlagState& theState);

    // Once per update step; returns the manager's own dirty byte.
    bool UpdateFrame();
    bool UpdateFrameF(float theFraction);
    // Redraws the dirty top-level widgets and then the deferred overlays;
    // true when anything was drawn.
    bool DrawScreen();
    void DeferOverlay(Widget* theWidget, int thePriority);
    void FlushDeferredOverlays(int theMaxPriority);

    void SetFocus(Widget* theWidget) override;
    void DropWidgetRefs(Widget* theWidget) override;
    void GotFocus();
    void LostFocus();
    void CancelMouseDown();

    void TrackMouse(int theX, int theY);
    void RecheckMouse();
    bool MouseMove(int theX, int theY);
    bool MouseDrag(int theX, int theY);
    bool MouseDown(int theX, int theY, int theClickCode);
    bool MouseUp(int theX, int theY, int theClickCode);
    bool MouseExit();
    bool MouseWheel(int theDelta);
    bool KeyChar(wchar_t theChar);
    bool KeyDown(int theKey);
    bool KeyUp(int theKey);

    // Modal layers: below the base modal widget, widgets still update and
    // draw but get neither mouse nor focus (the default masks).
    void SetBaseModal(Widget* theWidget, const WidgetFlagMasks& theBelowFlagsMod);
    void PushBaseModal(Widget* theWidget, const WidgetFlagMasks& theBelowFlagsMod);
    void AddBaseModal(Widget* theWidget);
    void RemoveBaseModal(Widget* theWidget);

    // The widget hit at the point (manager coordinates) and the point in
    // its own coordinates. GetWidgetAt gives null for a disabled widget, so
    // that it swallows the event.
    Widget* FindWidgetAt(int theX, int theY, int* theLocalX, int* theLocalY);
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
    WidgetFlagMasks mBelowModalFlagsMod;
    WidgetFlagMasks mDefaultBelowModalFlagsMod{0, WidgetFlag::AllowMouse | WidgetFlag::AllowFocus};
    std::list<ModalLayer> mModalLayers;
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
    void EnterWidget(Widget* theWidget);
    void LeaveWidget(Widget* theWidget);
    void SendMouseUps(Widget* theWidget, int theButtons);
};

} // namespace Vorn
