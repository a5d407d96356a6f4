// The widget manager: input dispatch, focus, modal layers, updates and the
// dirty-widget redraw with deferred overlays.
#include "framework/widgets/WidgetManager.h"

#include "framework/app/VornAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/graphics/Graphics.h"

namespace Vorn
{

// Key codes index mKeyDown, whose 255 entries cover keys 0 to 254; KeyDown and KeyUp ignore keys
// outside that range.
static constexpr int kKeyTab = 9;
static constexpr int kKeyControl = 17;
// Marks an empty overlay queue: no real priority compares below it, so
// FlushDeferredOverlays(kLargestInt) draws everything queued.
static constexpr int kLargestInt = 2147483647;

// The root container is its own manager, so code that walks up through mWidgetManager stops at the
// root with a valid pointer.
WidgetManager::WidgetManager(VornAppBase* theApp) : mApp(theApp) { mWidgetManager = this; }

WidgetManager::~WidgetManager()
{
    // RemoveWidget erases from mWidgets, so the loop takes the front each time instead of
    // iterating a list that shrinks under it.
    while (!mWidgets.empty())
        RemoveWidget(mWidgets.front());
    mFocusWidget = mLastDownWidget = mOverWidget = mBaseModalWidget = nullptr;
    mModalLayers.clear();
}

void WidgetManager::SetScreenMapping(const Rect& theWindowRect, const Rect& theAppRect)
{
    mWindowRect = theWindowRect;
    mAppRect = theAppRect;
    // The app rectangle's offset is counted on both sides, as a centred border; e.g. x 10 and
    // width 800 give mWidth 820.
    mWidth = theAppRect.mWidth + 2 * theAppRect.mX;
    mHeight = theAppRect.mHeight + 2 * theAppRect.mY;
}

// Scales a point from window to app coordinates with integer division, e.g. window x 0 width 400,
// app x 0 width 800: x 100 becomes 200.
void WidgetManager::MapWindowPoint(int& theX, int& theY) const
{
    // An empty window rectangle (no display yet) maps nothing.
    if (mWindowRect.mWidth != 0)
        theX = (theX - mWindowRect.mX) * mAppRect.mWidth / mWindowRect.mWidth + mAppRect.mX;
    if (mWindowRect.mHeight != 0)
        theY = (theY - mWindowRect.mY) * mAppRect.mHeight / mWindowRect.mHeight + mAppRect.mY;
}

void WidgetManager::InitFlagState(WidgetFlagState& theState)
{
    // With no base modal widget every widget counts as above it; otherwise the walk starts below
    // and switches on reaching the modal widget.
    theState.mPastModal = mBaseModalWidget == nullptr;
    theState.mAboveFlags = GetWidgetFlags();
    // Below-modal flags are the root flags passed through the modal masks, e.g. removing
    // AllowMouse makes lower widgets unhittable.
    theState.mBelowFlags = ApplyFlagMasks(theState.mAboveFlags, mBelowModalFlagsMod);
}

bool WidgetManager::UpdateFrame()
{
    WidgetFlagState aState;
    InitFlagState(aState);
    // Only the whole-step update advances the frame counter; UpdateFrameF runs the fractional walk
    // on the same counter value.
    mUpdateCnt++;
    mLastWMUpdateCount = mUpdateCnt;
    UpdateAll(aState);
    // Reports whether the walk left the root marked dirty, so the caller knows a redraw is due.
    return mDirty;
}

bool WidgetManager::UpdateFrameF(float theFraction)
{
    WidgetFlagState aState;
    InitFlagState(aState);
    UpdateAllF(aState, theFraction);
    return mDirty;
}

bool WidgetManager::DrawScreen()
{
    WidgetFlagState aState;
    InitFlagState(aState);
    // Only top-level dirty flags are counted; a child marks dirty through its parent, so a dirty
    // subtree also leaves its top-level widget dirty.
    int aDirtyCount = 0;
    for (Widget* aWidget : mWidgets)
        if (aWidget->mDirty)
            aDirtyCount++;
    // Overlays queued in an earlier frame are dropped; only those deferred by this frame's DrawAll
    // calls get drawn.
    mDeferredOverlays.clear();
    mMinDeferredOverlayPriority = kLargestInt;

    Graphics aScreenG(mImage);
    mCurG = &aScreenG;
    DDImage* aDDImage = dynamic_cast<DDImage*>(mImage);
    // The surface stays locked for the whole draw and is unlocked only when this call locked it.
    const bool aLocked = aDDImage != nullptr && aDDImage->LockSurface();

    bool aDrewSomething = false;
    if (aDirtyCount > 0)
    {
        Graphics aG(aScreenG);
        // Widgets draw in app coordinates; the translation moves their origin to the app
        // rectangle's corner on the screen image.
        aG.Translate(-mAppRect.mX, -mAppRect.mY);
        const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
        for (auto it = mWidgets.begin(); it != mWidgets.end(); ++it)
        {
            Widget* aWidget = *it;
            // mWidgets runs bottom first, so every widget after the base modal one draws with the
            // above-modal flags.
            if (aWidget == mBaseModalWidget)
                aState.mPastModal = true;
            // A dirty widget that is hidden keeps its dirty flag and is drawn once it becomes
            // visible.
            if (aWidget->mDirty && aWidget->mVisible)
            {
                Graphics aChildG(aG);
                aChildG.SetFastStretch(!is3D);
                aChildG.SetLinearBlend(is3D);
                aChildG.Translate(aWidget->mX, aWidget->mY);
                aWidget->DrawAll(aState, &aChildG);
                aDrewSomething = true;
                aWidget->mDirty = false;
            }
        }
    }
    // Draws every remaining deferred overlay over all widgets, lowest priority first, before the
    // surface is unlocked.
    FlushDeferredOverlays(kLargestInt);

    if (aLocked)
        aDDImage->UnlockSurface();
    // Cleared so a flush outside DrawScreen only empties the queue instead of drawing through a
    // dead Graphics.
    mCurG = nullptr;
    return aDrewSomething;
}

void WidgetManager::DeferOverlay(Widget* theWidget, int thePriority)
{
    // Keeps the queue's lowest priority current so the next flush pass knows which entries to draw
    // first.
    mDeferredOverlays.push_back(DeferredOverlay{theWidget, thePriority});
    if (thePriority < mMinDeferredOverlayPriority)
        mMinDeferredOverlayPriority = thePriority;
}

void WidgetManager::FlushDeferredOverlays(int theMaxPriority)
{
    if (mCurG == nullptr)
    {
        // Nothing is being drawn: the queue cannot be drawn, only emptied.
        mDeferredOverlays.clear();
        mMinDeferredOverlayPriority = kLargestInt;
        return;
    }
    // Each pass draws the entries at the current minimum priority and finds the next one. E.g.
    // priorities 1, 3, 3 with theMaxPriority 3: priority 1 is drawn, the next minimum 3 is not
    // below 3, and both 3s stay queued.
    for (;;)
    {
        int aNextMin = kLargestInt;
        // Overlays queued while one is drawn join this pass: index, not iterate.
        for (size_t i = 0; i < mDeferredOverlays.size(); i++)
        {
            DeferredOverlay anEntry = mDeferredOverlays[i];
            if (anEntry.mWidget == nullptr)
                continue;
            if (anEntry.mPriority == mMinDeferredOverlayPriority)
            {
                // The entry is emptied before drawing, so an overlay queued or dropped from inside
                // DrawOverlayAt cannot make it draw twice.
                mDeferredOverlays[i].mWidget = nullptr;
                Graphics aG(*mCurG);
                // Overlays get the same app-to-screen offset and widget position that DrawScreen
                // gives a top-level widget.
                aG.Translate(-mAppRect.mX, -mAppRect.mY);
                aG.Translate(anEntry.mWidget->mX, anEntry.mWidget->mY);
                const bool on3D = IsImageOn3DScreenHooked(aG.mDestImage);
                aG.SetFastStretch(!on3D);
                aG.SetLinearBlend(on3D);
                anEntry.mWidget->DrawOverlayAt(&aG, anEntry.mPriority);
            }
            else if (anEntry.mPriority < aNextMin)
                aNextMin = anEntry.mPriority;
        }
        // An empty queue is cleared outright; otherwise entries not below theMaxPriority wait for
        // a later flush.
        mMinDeferredOverlayPriority = aNextMin;
        if (aNextMin == kLargestInt)
        {
            mDeferredOverlays.clear();
            return;
        }
        if (aNextMin >= theMaxPriority)
            return;
    }
}

void WidgetManager::SetFocus(Widget* theWidget)
{
    if (theWidget == mFocusWidget)
        return;
    if (mFocusWidget != nullptr)
    {
        Widget* anOld = mFocusWidget;
        // Focus is cleared before LostFocus runs, so the old widget's handler already sees no
        // focused widget.
        mFocusWidget = nullptr;
        anOld->LostFocus();
    }
    // Only a widget of this manager can take focus; GotFocus waits until the window has focus,
    // when GotFocus() delivers it.
    if (theWidget != nullptr && theWidget->mWidgetManager == this)
    {
        mFocusWidget = theWidget;
        if (mHasFocus)
            mFocusWidget->GotFocus();
    }
    else
        mFocusWidget = nullptr;
}

// Clears each pointer before calling the widget's handler, so handlers that re-enter the manager
// see the reference already gone.
void WidgetManager::DropWidgetRefs(Widget* theWidget)
{
    if (theWidget == nullptr)
        return;
    if (mOverWidget == theWidget)
    {
        mOverWidget = nullptr;
        LeaveWidget(theWidget);
    }
    if (mLastDownWidget == theWidget)
    {
        const int aButtons = mDownButtons;
        mLastDownWidget = nullptr;
        mDownButtons = 0;
        // Held buttons are released with mouse-up calls so the widget does not stay in its pressed
        // state.
        SendMouseUps(theWidget, aButtons);
    }
    if (mFocusWidget == theWidget)
    {
        mFocusWidget = nullptr;
        theWidget->LostFocus();
    }
    if (mBaseModalWidget == theWidget)
        mBaseModalWidget = nullptr;
    // Queued overlays are emptied, not erased, so a running flush keeps its indices valid and
    // skips them.
    for (DeferredOverlay& anEntry : mDeferredOverlays)
        if (anEntry.mWidget == theWidget)
            anEntry.mWidget = nullptr;
}

void WidgetManager::GotFocus()
{
    if (mHasFocus)
        return;
    mHasFocus = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->GotFocus();
}

void WidgetManager::LostFocus()
{
    if (!mHasFocus)
        return;
    // Every key still held gets a KeyUp, so the focused widget does not keep a key stuck down
    // after the window loses focus.
    mActualDownButtons = 0;
    for (int aKey = 0; aKey < 255; aKey++)
        if (mKeyDown[aKey])
            KeyUp(aKey);
    mHasFocus = false;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
}

// Clears the key table without sending any KeyUp calls.
void WidgetManager::ClearKeyTable()
{
    for (bool& aKey : mKeyDown)
        aKey = false;
}

void WidgetManager::SendMouseUps(Widget* theWidget, int theButtons)
{
    // Maps bit i of the button mask back to the click code ButtonBit turned into it: bit 0 to 1,
    // bit 1 to -1, bit 2 to 3.
    static const int kCodes[3] = {1, -1, 3};
    // The release is given in the widget's own coordinates, as every other
    // mouse call is.
    int anAbsX = 0;
    int anAbsY = 0;
    theWidget->GetAbsPos(anAbsX, anAbsY);
    for (int i = 0; i < 3; i++)
    {
        if (theButtons & (1 << i))
        {
            theWidget->mIsDown = false;
            theWidget->MouseUp(mLastMouseX - anAbsX, mLastMouseY - anAbsY, kCodes[i]);
        }
    }
}

void WidgetManager::CancelMouseDown()
{
    // State is cleared before the mouse-ups go out, so a handler that re-enters sees no capture.
    if (mLastDownWidget != nullptr && mDownButtons != 0)
    {
        Widget* aWidget = mLastDownWidget;
        const int aButtons = mDownButtons;
        mDownButtons = 0;
        mLastDownWidget = nullptr;
        SendMouseUps(aWidget, aButtons);
    }
}

void WidgetManager::EnterWidget(Widget* theWidget)
{
    // The over flag is set before MouseEnter and cleared before MouseLeave, so handlers already
    // see the new state.
    theWidget->mIsOver = true;
    theWidget->MouseEnter();
    if (theWidget->mDoFinger)
        theWidget->ShowFinger(true);
}

void WidgetManager::LeaveWidget(Widget* theWidget)
{
    theWidget->mIsOver = false;
    theWidget->MouseLeave();
    if (theWidget->mDoFinger)
        theWidget->ShowFinger(false);
}

Widget* WidgetManager::FindWidgetAt(int theX, int theY, int* theLocalX, int* theLocalY)
{
    bool aFound = false;
    int aLocalX = 0;
    int aLocalY = 0;
    // The hit test starts from the root flags, so flag masks on the tree decide which widgets can
    // be hit.
    Widget* aWidget = FindWidgetAtHelper(theX, theY, GetWidgetFlags(), aFound, aLocalX, aLocalY);
    if (theLocalX != nullptr)
        *theLocalX = aLocalX;
    if (theLocalY != nullptr)
        *theLocalY = aLocalY;
    return aWidget;
}

Widget* WidgetManager::GetWidgetAt(int theX, int theY, int* theLocalX, int* theLocalY)
{
    Widget* aWidget = FindWidgetAt(theX, theY, theLocalX, theLocalY);
    // A disabled widget hides the hit: the result is nullptr, not the widget beneath it.
    return aWidget != nullptr && aWidget->mDisabled ? nullptr : aWidget;
}

void WidgetManager::TrackMouse(int theX, int theY)
{
    // Compared before the stored position is updated, so a move to the same point sends no
    // MouseMove.
    const bool aMoved = theX != mLastMouseX || theY != mLastMouseY;
    mLastMouseX = theX;
    mLastMouseY = theY;
    int aLocalX = 0;
    int aLocalY = 0;
    Widget* aWidget = GetWidgetAt(theX, theY, &aLocalX, &aLocalY);
    if (aWidget != mOverWidget)
    {
        Widget* anOld = mOverWidget;
        mOverWidget = nullptr;
        if (anOld != nullptr)
            LeaveWidget(anOld);
        // The leave handler may have changed the tree: look again.
        if (anOld != nullptr)
            aWidget = GetWidgetAt(theX, theY, &aLocalX, &aLocalY);
        mOverWidget = aWidget;
        if (aWidget != nullptr)
        {
            EnterWidget(aWidget);
            // MouseMove follows only if the enter handler left this widget as the hovered one.
            if (mOverWidget == aWidget)
                aWidget->MouseMove(aLocalX, aLocalY);
        }
    }
    else if (aWidget != nullptr && aMoved)
        aWidget->MouseMove(aLocalX, aLocalY);
}

void WidgetManager::RecheckMouse()
{
    if (mLastDownWidget != nullptr)
    {
        // During a capture, hover may only be lost: the hovered widget is left when the mouse is
        // no longer over the capturing widget.
        if (mOverWidget != nullptr && GetWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mLastDownWidget)
        {
            Widget* anOld = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(anOld);
        }
    }
    else if (mMouseIn)
        TrackMouse(mLastMouseX, mLastMouseY);
}

bool WidgetManager::MouseMove(int theX, int theY)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // With any button held, movement is a drag sent to the capturing widget.
    if (mDownButtons != 0)
        return MouseDrag(theX, theY);
    mMouseIn = true;
    TrackMouse(theX, theY);
    return true;
}

bool WidgetManager::MouseDrag(int theX, int theY)
{
    mLastInputUpdateCnt = mUpdateCnt;
    mMouseIn = true;
    mLastMouseX = theX;
    mLastMouseY = theY;
    // While dragging, only the capturing widget may be hovered; any other hovered widget is left
    // first.
    if (mOverWidget != nullptr && mOverWidget != mLastDownWidget)
    {
        Widget* anOld = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(anOld);
    }
    if (mLastDownWidget != nullptr)
    {
        int anAbsX = 0;
        int anAbsY = 0;
        mLastDownWidget->GetAbsPos(anAbsX, anAbsY);
        mLastDownWidget->MouseDrag(theX - anAbsX, theY - anAbsY);
        // Looked up after the drag handler, which may have moved or removed widgets; the capture
        // widget is entered or left as the mouse crosses it.
        Widget* aWidget = GetWidgetAt(theX, theY, nullptr, nullptr);
        if (mLastDownWidget == nullptr)
            return true; // the drag handler took the widget away
        if (aWidget == mLastDownWidget && mOverWidget == nullptr)
        {
            mOverWidget = aWidget;
            EnterWidget(aWidget);
        }
        else if (aWidget != mLastDownWidget && mOverWidget != nullptr)
        {
            Widget* anOld = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(anOld);
        }
    }
    return true;
}

// Turns a click code into a button bit: negative to 2, 3 to 4, any other code, 2 included, to 1.
static int ButtonBit(int theClickCode) { return theClickCode < 0 ? 2 : (theClickCode == 3 ? 4 : 1); }

bool WidgetManager::MouseDown(int theX, int theY, int theClickCode)
{
    mLastInputUpdateCnt = mUpdateCnt;
    const int aBit = ButtonBit(theClickCode);
    // mActualDownButtons follows the physical buttons, while mDownButtons holds only the presses
    // delivered to the capturing widget.
    mActualDownButtons |= aBit;
    // Hover is brought up to date before the press so enter and leave arrive ahead of MouseDown.
    TrackMouse(theX, theY);
    int aLocalX = 0;
    int aLocalY = 0;
    Widget* aWidget = GetWidgetAt(theX, theY, &aLocalX, &aLocalY);
    if (mLastDownWidget != nullptr)
    {
        // The capturing widget keeps the mouse; the press is given in its
        // own coordinates, not in those of whatever lies under the mouse.
        aWidget = mLastDownWidget;
        int anAbsX = 0;
        int anAbsY = 0;
        aWidget->GetAbsPos(anAbsX, anAbsY);
        aLocalX = theX - anAbsX;
        aLocalY = theY - anAbsY;
    }
    mDownButtons |= aBit;
    // A negative code gives -1, 3 gives 2, every other code 1.
    mLastDownButtonId = theClickCode < 0 ? -1 : (theClickCode == 3 ? 2 : 1);
    // A press on nothing still records nullptr here, so no widget captures the mouse.
    mLastDownWidget = aWidget;
    if (aWidget != nullptr)
    {
        // Focus moves before the press is delivered; focus handlers may drop the widget, which
        // clears mLastDownWidget.
        if (aWidget->WantsFocus())
            SetFocus(aWidget);
        if (mLastDownWidget != aWidget)
            return true; // the focus change took the widget away
        aWidget->mIsDown = true;
        aWidget->MouseDown(aLocalX, aLocalY, theClickCode);
    }
    return true;
}

bool WidgetManager::MouseUp(int theX, int theY, int theClickCode)
{
    mLastInputUpdateCnt = mUpdateCnt;
    const int aBit = ButtonBit(theClickCode);
    mActualDownButtons &= ~aBit;
    // Only a button the capturing widget received ends up at it; the capture ends when its last
    // button is released.
    if (mLastDownWidget != nullptr && (mDownButtons & aBit) != 0)
    {
        Widget* aWidget = mLastDownWidget;
        mDownButtons &= ~aBit;
        if (mDownButtons == 0)
            mLastDownWidget = nullptr;
        aWidget->mIsDown = false;
        // In the widget's own coordinates (also for a nested widget).
        int anAbsX = 0;
        int anAbsY = 0;
        aWidget->GetAbsPos(anAbsX, anAbsY);
        aWidget->MouseUp(theX - anAbsX, theY - anAbsY, theClickCode);
    }
    else
        mDownButtons &= ~aBit;
    // Hover is recomputed after the release, since an ended capture may leave the mouse over
    // another widget.
    TrackMouse(theX, theY);
    return true;
}

bool WidgetManager::MouseExit()
{
    mLastInputUpdateCnt = mUpdateCnt;
    mMouseIn = false;
    if (mOverWidget != nullptr)
    {
        Widget* anOld = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(anOld);
    }
    return true;
}

bool WidgetManager::MouseWheel(int theDelta)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // Wheel input goes to the focused widget, not to the widget under the mouse.
    if (mFocusWidget != nullptr)
        mFocusWidget->MouseWheel(theDelta);
    return true;
}

bool WidgetManager::KeyChar(wchar_t theChar)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // The Tab character is swallowed while Control is held, so Control+Tab never reaches the
    // focused widget as text.
    if (theChar == kKeyTab && mKeyDown[kKeyControl])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyChar(theChar);
    return true;
}

bool WidgetManager::KeyDown(int theKey)
{
    mLastInputUpdateCnt = mUpdateCnt;
    if (theKey >= 0 && theKey < 255)
        mKeyDown[theKey] = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyDown(theKey);
    return true;
}

bool WidgetManager::KeyUp(int theKey)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // The key table is updated before the Control+Tab check so the key is never left marked as
    // down.
    if (theKey >= 0 && theKey < 255)
        mKeyDown[theKey] = false;
    if (theKey == kKeyTab && mKeyDown[kKeyControl])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyUp(theKey);
    return true;
}

void WidgetManager::SetBaseModal(Widget* theWidget, const WidgetFlagMasks& theBelowFlagsMod)
{
    mBaseModalWidget = theWidget;
    mBelowModalFlagsMod = theBelowFlagsMod;
    // When lower widgets lose mouse access, hover and capture below the modal widget end at once,
    // the capture with mouse-ups.
    if (theBelowFlagsMod.mRemoveFlags & WidgetFlag::AllowMouse)
    {
        if (mOverWidget != nullptr && IsBelow(mOverWidget, mBaseModalWidget))
        {
            Widget* anOld = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(anOld);
        }
        if (mLastDownWidget != nullptr && IsBelow(mLastDownWidget, mBaseModalWidget))
        {
            Widget* aWidget = mLastDownWidget;
            const int aButtons = mDownButtons;
            mLastDownWidget = nullptr;
            mDownButtons = 0;
            SendMouseUps(aWidget, aButtons);
        }
    }
    // IsBelow means met earlier in the depth-first walk, so these are the widgets drawn beneath
    // the modal one.
    if ((theBelowFlagsMod.mRemoveFlags & WidgetFlag::AllowFocus) && mFocusWidget != nullptr &&
        IsBelow(mFocusWidget, mBaseModalWidget))
    {
        Widget* anOld = mFocusWidget;
        mFocusWidget = nullptr;
        anOld->LostFocus();
    }
}

void WidgetManager::PushBaseModal(Widget* theWidget, const WidgetFlagMasks& theBelowFlagsMod)
{
    // The layer saves the previous base modal widget, focus and masks, so RemoveBaseModal can
    // restore them after SetBaseModal changes focus.
    mModalLayers.push_back(ModalLayer{theWidget, mBaseModalWidget, mFocusWidget, mBelowModalFlagsMod});
    SetBaseModal(theWidget, theBelowFlagsMod);
}

void WidgetManager::AddBaseModal(Widget* theWidget) { PushBaseModal(theWidget, mDefaultBelowModalFlagsMod); }

void WidgetManager::RemoveBaseModal(Widget* theWidget)
{
    // Only the newest layer can be removed; a call for any other widget does nothing.
    if (mModalLayers.empty() || mModalLayers.back().mWidget != theWidget)
        return;
    // Pops the layer, and further layers while the restored base modal
    // widget is gone (its dialog was closed out of order).
    while (!mModalLayers.empty())
    {
        const bool aMoreThanOne = mModalLayers.size() > 1;
        ModalLayer aLayer = mModalLayers.back();
        SetBaseModal(aLayer.mPrevBaseModalWidget, aLayer.mPrevBelowModalFlagsMod);
        // The saved focus comes back only if no widget took focus while the layer was active.
        if (mFocusWidget == nullptr && aLayer.mPrevFocusWidget != nullptr)
        {
            mFocusWidget = aLayer.mPrevFocusWidget;
            mFocusWidget->GotFocus();
        }
        mModalLayers.pop_back();
        // E.g. two layers both saved with no base modal: removing the top restores nullptr with
        // two layers, so the older layer is popped too.
        if (mBaseModalWidget != nullptr || !aMoreThanOne)
            break;
    }
}

} // namespace Vorn
