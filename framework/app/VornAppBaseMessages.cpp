// The window procedure shared by both windows and the queue of window
// messages: input and window-state messages are never acted on inside the
// procedure but queued, and the main loop hands the oldest record to the
// widget manager once per loop step.
#include <cwctype>

#include "framework/core/Common.h"
#include "framework/app/VornAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

namespace Vorn
{

// Picks the messages the procedure queues instead of handling at once: the listed window-state,
// key, timer and wheel messages, plus every message number from VM_MOUSEMOVE through
// VM_MBUTTONDBLCLK inclusive.
static bool IsQueuedMessage(uint32_t theMessage)
{
    switch (theMessage)
    {
    case VM_ACTIVATEAPP:
    case VM_MOVE:
    case VM_SIZE:
    case VM_CLOSE:
    case VM_SYSCOLORCHANGE:
    case VM_DISPLAYCHANGE:
    case VM_KEYDOWN:
    case VM_KEYUP:
    case VM_CHAR:
    case VM_SYSKEYDOWN:
    case VM_SYSKEYUP:
    case VM_TIMER:
    case VM_MOUSEWHEEL:
        return true;
    default:
        return theMessage >= VM_MOUSEMOVE && theMessage <= VM_MBUTTONDBLCLK;
    }
}

// Colour and display changes count as one kind, so a pending one of either suppresses a later one
// of the other in QueueMessage.
static bool IsDisplayChange(uint32_t theMessage)
{
    return theMessage == VM_SYSCOLORCHANGE || theMessage == VM_DISPLAYCHANGE;
}

// Returns true when a record was appended and false when the rules below drop the message.
bool VornAppBase::QueueMessage(const Message& theMessage)
{
    // Once a close waits in the queue nothing more is queued; a timer tick
    // right behind another is one tick; one pending colour or display change
    // covers any further ones.
    if (!mMessageQueue.empty() && mMessageQueue.back().mMessage == VM_CLOSE)
        return false;
    // Only the last record is compared: with [VM_TIMER, VM_KEYDOWN] queued, a new tick is still
    // appended.
    if (theMessage.mMessage == VM_TIMER && !mMessageQueue.empty() && mMessageQueue.back().mMessage == VM_TIMER)
        return false;
    // Unlike the timer rule, this scans the whole queue, so a display change queued anywhere
    // earlier absorbs the new one.
    if (IsDisplayChange(theMessage.mMessage))
    {
        for (const Message& aQueued : mMessageQueue)
            if (IsDisplayChange(aQueued.mMessage))
                return false;
    }
    // Only the window, the message number and both parameters are carried into the queued record.
    Message aRecord;
    aRecord.mWindow = theMessage.mWindow;
    aRecord.mMessage = theMessage.mMessage;
    aRecord.mWParam = theMessage.mWParam;
    aRecord.mLParam = theMessage.mLParam;
    mMessageQueue.push_back(aRecord);
    return true;
}

// A message whose number equals a nonzero mNotifyMessage and that is addressed to the main window
// goes to OnInstanceNotify and returns 0. Everything else, including that number sent to another
// window, goes to DefWindowProcedure.
static intptr_t DefaultProcessing(VornAppBase* theApp, const Message& theMessage)
{
    if (theApp->mNotifyMessage != 0 && theMessage.mMessage == theApp->mNotifyMessage)
    {
        if (theApp->mMainWindow != nullptr && theMessage.mWindow == theApp->mMainWindow->GetHandle())
        {
            theApp->OnInstanceNotify(theMessage.mWParam, theMessage.mLParam);
            return 0;
        }
    }
    return DefWindowProcedure(theMessage);
}

// A message may first be consumed by the screen-saver filter. A few kinds are answered at once in
// the first switch, and kinds that are not queued go to default processing. Queued kinds update
// modifier and activation state, may be taken by a preview, and are then queued, with the return
// value chosen per kind by the second switch.
intptr_t VornAppBase::WindowProc(const Message& theMessage)
{
    intptr_t aFilterResult = 0;
    // ScreenSaverFilter returning true means it consumed the message, and its answer is in
    // aFilterResult.
    if (mIsScreenSaver && ScreenSaverFilter(theMessage, aFilterResult))
        return aFilterResult;
    bool isMain = mMainWindow != nullptr && theMessage.mWindow == mMainWindow->GetHandle();
    switch (theMessage.mMessage)
    {
    case VM_DESTROY:
        DebugPrint(L"DESTROYED HWND: %d\r\n", static_cast<int>(theMessage.mWindow));
        return DefaultProcessing(this, theMessage);
    case VM_ENABLE:
        mWindowDisabled = theMessage.mWParam == 0;
        return DefaultProcessing(this, theMessage);
    case VM_PAINT:
        // Before initialization, or while hidden for a crash, painting is left to default
        // processing. Otherwise a frame is presented only while the main loop runs, and 0 is
        // returned either way.
        if (!mInitialized || mHiddenForCrash)
            return DefaultProcessing(this, theMessage);
        if (mMainLoopRunning)
            PresentFrame(nullptr);
        return 0;
    case VM_QUERYOPEN:
        // Returning 0 refuses the restore when CanRestore says no.
        if (!CanRestore())
            return 0;
        return DefaultProcessing(this, theMessage);
    case VM_ENDSESSION:
        // Ends the run as a closed window does: a recording keeps where, so
        // that its replay ends there and answers the saves that follow.
        if (mRecordingDemo && !mShutdown)
            RecordDemoCommand(kDemoClose);
        // During a replay it is the watcher stopping it, as closing its
        // window does: the saves that follow are not asked of the stream.
        if (mPlayingDemo)
            mClosedByUser = true;
        Shutdown();
        return DefaultProcessing(this, theMessage);
    case VM_SETCURSOR:
        if (!mHiddenForCrash)
            ApplyCursor();
        // Returning 1 without default processing keeps the cursor set by ApplyCursor.
        return 1;
    case VM_SYSCHAR:
        // PreviewSysChar accepts '\r' and either case of 'r'; such a character returns 0 and never
        // reaches default processing.
        if (PreviewSysChar(static_cast<int>(theMessage.mWParam)))
            return 0;
        return DefaultProcessing(this, theMessage);
    default:
        break;
    }

    if (!IsQueuedMessage(theMessage.mMessage))
        return DefaultProcessing(this, theMessage);

    // mActive is set here, ahead of the queue, so UpdateFocusState sees it when the record is
    // handled. This also happens during a system dialog, but not during a replay.
    if (theMessage.mMessage == VM_ACTIVATEAPP && isMain && !mPlayingDemo)
        mActive = theMessage.mWParam != 0;
    // While a system dialog is open, queued kinds are neither previewed nor queued.
    if (mInSystemDialog)
        return DefaultProcessing(this, theMessage);

    uint32_t aMsg = theMessage.mMessage;
    if (aMsg == VM_KEYDOWN || aMsg == VM_KEYUP || aMsg == VM_SYSKEYDOWN || aMsg == VM_SYSKEYUP)
    {
        bool isDown = aMsg == VM_KEYDOWN || aMsg == VM_SYSKEYDOWN;
        int aKey = static_cast<int>(theMessage.mWParam);
        // Modifier flags change before the preview so PreviewKeyDown sees the current Ctrl and Alt
        // state, e.g. the Ctrl down itself already reports Ctrl held.
        if (aKey == VKEY_SHIFT)
            mShiftDown = isDown;
        else if (aKey == VKEY_CONTROL)
            mCtrlDown = isDown;
        else if (aKey == VKEY_MENU)
            mAltDown = isDown;
        // A key down taken by the preview returns 0 and is never queued.
        if (isDown && PreviewKeyDown(aKey, mCtrlDown, mAltDown))
            return 0;
    }
    // While a demo plays, typed characters and key downs go to the playback
    // controls and the debug keys at once.
    if (mPlayingDemo && !mDemoDialogOpen && aMsg == VM_KEYDOWN)
        HandleDebugKey(static_cast<int>(theMessage.mWParam));
    if (mPlayingDemo && !mDemoDialogOpen && aMsg == VM_CHAR)
        DemoPlaybackChar(static_cast<int>(theMessage.mWParam));

    // The result is ignored: a dropped message still gets the return value chosen below.
    QueueMessage(theMessage);

    switch (aMsg)
    {
    case VM_SIZE:
        // mMinimizedBySize follows the message at once, while the queued record later drives
        // SetMinimizedState.
        mMinimizedBySize = theMessage.mWParam == VSIZE_MINIMIZED;
        return DefaultProcessing(this, theMessage);
    case VM_SYSKEYDOWN:
        if (theMessage.mWParam == 115) // F4: Alt+F4 closes
            return DefaultProcessing(this, theMessage);
        // Other system key downs return 0, so default processing never sees them.
        return 0;
    case VM_CLOSE:
        // Returning 0 keeps the window alive; the queued record decides the close through
        // CanClose.
        return 0;
    default:
        return DefaultProcessing(this, theMessage);
    }
}

// Dispatched messages reach WindowProc and fill the queue. A shutdown stops the loop at once,
// leaving any further platform messages unread.
void VornAppBase::PumpMessages()
{
    // Without a window nothing can arrive (headless runs of the loop).
    if (mMainWindow == nullptr)
        return;
    Message aMessage;
    while (PeekMessage(aMessage))
    {
        if (mShutdown)
            break;
        DispatchMessage(aMessage);
    }
}

bool VornAppBase::PreviewSysChar(int theChar)
{
    return theChar == '\r' || std::towlower(static_cast<wint_t>(theChar)) == L'r';
}

// Clears the widget manager's key table and the Ctrl and Alt flags, e.g. after Alt+Enter so the
// held Alt does not stay down.
void VornAppBase::ClearKeyStates()
{
    if (mWidgetManager != nullptr)
        mWidgetManager->ClearKeyTable();
    mCtrlDown = false;
    mAltDown = false;
}

// Muting, unmuting and repainting happen only on a real change. UpdateFocusState runs every time
// because focus also depends on mActive.
void VornAppBase::SetMinimizedState(bool isMinimized)
{
    if (isMinimized != mMinimized)
    {
        mMinimized = isMinimized;
        if (isMinimized)
        {
            if (mMuteOnLostFocus)
                Mute(true);
        }
        else
        {
            if (mMuteOnLostFocus)
                Unmute(true);
            mWidgetManager->MarkAllDirty();
        }
    }
    UpdateFocusState();
}

void VornAppBase::UpdateFocusState()
{
    // Focus needs both: an active but minimized window has no focus.
    bool aFocus = mActive && !mMinimized;
    // An unchanged focus returns here, so the calls below run once per change.
    if (aFocus == mHasFocus)
        return;
    mHasFocus = aFocus;
    if (aFocus)
    {
        if (mMuteOnLostFocus)
            Unmute(true);
        mWidgetManager->GotFocus();
        FocusGained();
    }
    else
    {
        if (mMuteOnLostFocus)
            Mute(true);
        mWidgetManager->LostFocus();
        FocusLost();
        // Capture and any pending mouse-down are dropped so a button held when focus left does not
        // stay pressed.
        ReleaseCapture();
        mWidgetManager->CancelMouseDown();
    }
}

// Takes the oldest record off the queue and returns whether more remain; an empty queue returns
// false.
bool VornAppBase::HandleQueuedMessage()
{
    if (mMessageQueue.empty())
        return false;
    Message aMessage = mMessageQueue.front();
    mMessageQueue.pop_front();

    // While a demo plays only the close is acted on (the input is replayed).
    if (mRecordingDemo && !mShutdown)
        RecordDemoInput(aMessage);
    bool isMain = mMainWindow != nullptr && aMessage.mWindow == mMainWindow->GetHandle();
    bool isOurs = isMain || (mInvisWindow != nullptr && aMessage.mWindow == mInvisWindow->GetHandle());
    uint32_t aMsg = aMessage.mMessage;

    // With the demo dialog open, queued messages are acted on normally even during a replay.
    if (mPlayingDemo && aMsg != VM_CLOSE && !mDemoDialogOpen)
        return !mMessageQueue.empty();

    switch (aMsg)
    {
    case VM_MOVE:
        // The preferred position is stored only for a normal window that is neither minimized nor
        // full screen.
        if (isMain && mIsPhysWindowed && !mMainWindow->IsMinimised() && !mMainWindow->IsFullScreen())
        {
            PlatformPoint aPos = mMainWindow->GetPosition();
            mPreferredX = aPos.mX;
            mPreferredY = aPos.mY;
        }
        break;

    case VM_SIZE:
        if (isMain && !mShutdown)
        {
            SetMinimizedState(aMessage.mWParam == VSIZE_MINIMIZED);
            // Maximizing switches to full screen.
            if (aMessage.mWParam == VSIZE_MAXIMIZED)
                SetWindowed(false);
        }
        break;

    case VM_SYSCOLORCHANGE:
    case VM_DISPLAYCHANGE:
        mWidgetManager->SysColorChangedAll();
        mWidgetManager->MarkAllDirty();
        break;

    case VM_ACTIVATEAPP:
        if (isMain && !mHiddenForCrash && !mShutdown)
        {
            UpdateFocusState();
            // In full screen, regaining activation repaints everything.
            if (mActive && !mIsPhysWindowed)
                mWidgetManager->MarkAllDirty();
            // Losing activation to the browser confirms a pending link open.
            if (!mActive && mLinkPending)
                OnUrlOpenSucceeded(mPendingLink);
        }
        break;

    case VM_KEYDOWN:
    case VM_SYSKEYDOWN:
    {
        // The input time is the last timer tick, not a fresh clock read.
        mLastInputTime = mLastTimerTick;
        int aKey = static_cast<int>(aMessage.mWParam);
        // Alt+Enter toggles windowed mode unless full screen is forced or windowed mode followed a
        // failed full-screen switch, and that key never reaches the widgets.
        if (aMsg == VM_SYSKEYDOWN && aKey == VKEY_RETURN && !mFullScreenForced && !mWindowedAfterFailedFullScreen)
        {
            SetWindowed(!mIsWindowed);
            ClearKeyStates();
        }
        else if (!(mDebugKeysInQueue && HandleDebugKey(aKey)))
            mWidgetManager->KeyDown(aKey);
        break;
    }

    case VM_KEYUP:
    case VM_SYSKEYUP:
        mLastInputTime = mLastTimerTick;
        mWidgetManager->KeyUp(static_cast<int>(aMessage.mWParam));
        break;

    case VM_CHAR:
        mLastInputTime = mLastTimerTick;
        // Only the low 16 bits become the character.
        mWidgetManager->KeyChar(static_cast<wchar_t>(aMessage.mWParam & 0xFFFF));
        break;

    case VM_TIMER:
        if (!mHiddenForCrash && mMainLoopRunning)
        {
            uint32_t aNow = GetTickCountMs();
            // The unsigned difference survives clock wrap: last tick 0xFFFFFF00 and now 0x100 give
            // 512, which is over 500, so the resume tick is set.
            if (static_cast<uint32_t>(aNow - mLastTimerTick) > 500)
                mTimerResumeTick = aNow;
            mLastTimerTick = aNow;
            CheckPendingLink();
            if (mMainWindow != nullptr && mDDInterface != nullptr)
            {
                bool isIn = mMainWindow->IsMouseInClient();
                if (isIn)
                {
                    PlatformPoint aPos = mMainWindow->GetMousePosition();
                    // Inside the client area also requires 0 <= x < width + mX and 0 <= y < height
                    // + mY of mScreenBounds.
                    isIn = aPos.mX >= 0 && aPos.mY >= 0 && aPos.mX < mScreenBounds.mWidth + mScreenBounds.mX &&
                           aPos.mY < mScreenBounds.mHeight + mScreenBounds.mY;
                }
                // Enter and leave are recorded and acted on only when the state flips, and leaving
                // sends MouseExit.
                if (isIn != mMouseIn)
                {
                    if (mRecordingDemo && !mShutdown)
                        RecordDemoCommand(isIn ? kDemoMouseEnter : kDemoMouseLeave);
                    if (!isIn)
                        mWidgetManager->MouseExit();
                    mMouseIn = isIn;
                    ApplyCursor();
                }
            }
        }
        break;

    case VM_MOUSEWHEEL:
        mWidgetManager->MouseWheel(WheelDelta(aMessage.mWParam) / VWHEEL_DELTA);
        break;

    case VM_CLOSE:
        // A close for window 0 is accepted as well as one for either own window.
        if (isOurs || aMessage.mWindow == 0)
        {
            // CanClose may refuse, and the application then keeps running.
            if (CanClose())
            {
                if (mRecordingDemo && !mShutdown)
                    RecordDemoCommand(kDemoClose);
                mClosedByUser = true;
                Shutdown();
            }
        }
        break;

    default:
        // Mouse records are acted on only up to VM_MBUTTONUP.
        if (aMsg >= VM_MOUSEMOVE && aMsg <= VM_MBUTTONUP && !mHiddenForCrash)
        {
            // Signed words keep points left of or above the client area negative.
            int aX = LowWordSigned(aMessage.mLParam);
            int aY = HighWordSigned(aMessage.mLParam);
            // Points are mapped before recording, so recorded and delivered coordinates agree.
            mWidgetManager->MapWindowPoint(aX, aY);
            if (mRecordingDemo && !mShutdown)
                RecordDemoMouse(aMsg, aX, aY);
            mLastInputTime = mLastTimerTick;
            mWidgetManager->MouseMove(aX, aY);
            if (!mMouseIn)
            {
                mMouseIn = true;
                ApplyCursor();
            }
            // Button downs take the capture; an up releases it when no
            // other button is held on the widget that has the mouse.
            static const struct
            {
                // Click codes: 1 left, 2 left double, -1 right, -2 right double, 3 middle; mBit is
                // the button's mask in mDownButtons.
                uint32_t mMessage;
                int mClickCode;
                bool mDown;
                int mBit;
            } kButtons[] = {
                {VM_LBUTTONDOWN, 1, true, 1},    {VM_LBUTTONDBLCLK, 2, true, 1}, {VM_RBUTTONDOWN, -1, true, 2},
                {VM_RBUTTONDBLCLK, -2, true, 2}, {VM_MBUTTONDOWN, 3, true, 4},   {VM_LBUTTONUP, 1, false, 1},
                {VM_RBUTTONUP, -1, false, 2},    {VM_MBUTTONUP, 3, false, 4},
            };
            for (const auto& aButton : kButtons)
            {
                if (aButton.mMessage != aMsg)
                    continue;
                if (aButton.mDown)
                {
                    SetCapture(aMessage.mWindow);
                    mWidgetManager->MouseDown(aX, aY, aButton.mClickCode);
                }
                else
                {
                    // Releasing left (bit 1) with right also held: 3 & ~1 = 2, so capture stays;
                    // with only left held: 1 & ~1 = 0, so it is released.
                    if ((mWidgetManager->mDownButtons & ~aButton.mBit) == 0)
                        ReleaseCapture();
                    mWidgetManager->MouseUp(aX, aY, aButton.mClickCode);
                }
            }
        }
        break;
    }
    // Tells the caller whether another record is waiting.
    return !mMessageQueue.empty();
}

} // namespace Vorn
