// Screen mode, the display, presenting and its recovery, the screen-saver
// watch, cursors and the cursor thread.
#include <algorithm>
#include <vector>

#include "framework/core/Common.h"
#include "framework/app/VornAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Cursor.h"
#include "platform/os/SingleInstance.h"
#include "platform/window/Window.h"

namespace Vorn
{

// The id of the step timer that CreateMainWindow starts on each new window.
static constexpr uint32_t kMainTimerId = 100;

// Gives the widget manager the display's current screen image, or none when there is no display.
// It then marks everything dirty so that the next frame redraws the whole new image. This is
// called after each display init and after a video-only change.
void VornAppBase::ApplyNewScreenImage()
{
    mWidgetManager->SetImage(mDDInterface != nullptr ? mDDInterface->GetScreenImage() : nullptr);
    mWidgetManager->MarkAllDirty();
}

// Builds the message from the localised prefix, the display's result text and, when a display
// exists, its own error string. It ends the process with code 1, so it never returns to its
// caller.
void VornAppBase::FatalDisplayError(int theResult)
{
    std::wstring aText = GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ");
    aText += StringToWString(DDInterface::ResultToString(theResult));
    if (mDDInterface != nullptr)
        aText += L" " + StringToWString(mDDInterface->mErrorString);
    ShowErrorPopup(aText);
    ExitProcess(1);
}

void VornAppBase::CreateMainWindow()
{
    // The old window is deleted under mWindowLock. CursorThreadProc holds the same lock while it
    // reads mMainWindow, so that thread never reads a window that is being deleted.
    if (mMainWindow != nullptr)
    {
        std::lock_guard<std::mutex> aGuard(mWindowLock);
        mMainWindow->SetUserData(nullptr);
        delete mMainWindow;
        mMainWindow = nullptr;
        mWidgetManager->SetImage(nullptr);
    }

    // A demo playback is always windowed, whatever mIsWindowed holds.
    bool isWindowed = mPlayingDemo || mIsWindowed;
    WindowDesc aDesc;
    aDesc.mTitle = mTitle;
    aDesc.mClientWidth = mWidth;
    aDesc.mClientHeight = mHeight;
    aDesc.mFullScreen = !isWindowed;
    // Full screen passes -1 for the position; only a windowed window uses the stored preferred
    // place.
    aDesc.mPreferredX = isWindowed ? mPreferredX : -1;
    aDesc.mPreferredY = isWindowed ? mPreferredY : -1;
    aDesc.mDoubleClicks = true;
    aDesc.mProcedure = [this](const Message& theMessage) { return WindowProc(theMessage); };
    std::string anError;
    {
        std::lock_guard<std::mutex> aGuard(mWindowLock);
        mMainWindow = Window::Create(aDesc, &anError).release();
    }
    if (mMainWindow == nullptr)
    {
        ShowErrorPopup(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") +
                       StringToWString(anError));
        ExitProcess(1);
    }
    mMainWindow->SetUserData(this);
    // mIsPhysWindowed records what the window really is. It can differ from mIsWindowed during a
    // demo playback, and UpdateScreenSaverPermission on the next line reads it.
    mIsPhysWindowed = isWindowed;
    UpdateScreenSaverPermission();
    if (mSingleInstance)
        mSingleInstance->SetNotifyTarget(mMainWindow->GetHandle(), mNotifyMessage);

    // The display object is made only for the first window and is reused by every later window.
    if (mDDInterface == nullptr)
    {
        mDDInterface = new DDInterface(this);
        // Read (and recorded by a demo) but not applied: the display's own
        // 3-D test decides.
        bool aStored3D = false;
        RegistryReadBoolean("Is3D", &aStored3D);
    }

    int aResult = InitDisplay();
    if (mDDInterface->Test3DResetCachedVerdict())
        RegistryEraseValue("Is3D");

    // A windowed display with an unusable desktop depth falls back to full screen. If this window
    // is itself the fallback from a failed full screen, both modes have failed and the process
    // exits. mFullScreenForced stops ChangeScreenMode from going back to windowed. SetWindowed
    // builds a new window in a nested call, so the rest of this method must not run for the old
    // one.
    if (isWindowed && aResult == kDDResultInvalidColorDepth)
    {
        if (mWindowedAfterFailedFullScreen)
        {
            ShowErrorPopup(GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
            ExitProcess(1);
        }
        mFullScreenForced = true;
        SetWindowed(false);
        return;
    }
    // A full-screen mode that cannot get exclusive use or change the display mode falls back to
    // windowed. The flag set here turns a later depth failure in windowed mode into an exit rather
    // than a loop between the two modes.
    if (!isWindowed && (aResult == kDDResultExclusiveFail || aResult == kDDResultDispChangeFail))
    {
        mWindowedAfterFailedFullScreen = true;
        SetWindowed(true);
    }
    else if (aResult == kDDResultD3DFail)
        Set3DAcceleration(false, true);
    else if (aResult != kDDResultOk)
    {
        // Any other failure is fatal in 2-D. In 3-D the display is retried in 2-D, and
        // Set3DAcceleration calls FatalDisplayError itself if that also fails.
        if (!Is3DAccelerated())
            FatalDisplayError(aResult);
        Set3DAcceleration(false, true);
    }
    // After a 3-D fallback the window still needs its activation state and
    // its step timer (the mouse-in-window watch runs on the timer).

    bool wasActive = mActive;
    mActive = GetActiveWindow() == mMainWindow->GetHandle();
    mMinimizedBySize = false;
    // A new window is never minimised, so the minimised state is cleared. When mMuteOnLostFocus is
    // set, one automatic mute count is released.
    if (mMinimized)
    {
        if (mMuteOnLostFocus)
            Unmute(true);
        mMinimized = false;
        UpdateFocusState();
    }
    else if (mActive != wasActive)
        UpdateFocusState();

    ReapplyImageStorage();
    ApplyNewScreenImage();
    // The timer period is mFrameTime in ms, but at least 1: a frame time of 10 gives 10 ms, and 0
    // or less gives 1 ms.
    mMainWindow->SetTimer(kMainTimerId, static_cast<uint32_t>(std::max(mFrameTime, 1)));
}

// The refresh values are copied and a recording demo logs the mode even when Init fails, so every
// attempt is recorded. The screen mapping is set only on success.
int VornAppBase::InitDisplay()
{
    BeforeDisplayInit();
    DiscardImagesNativeAlpha();
    int aResult = mDDInterface->Init(mMainWindow, mIsPhysWindowed);
    mRefreshRate = static_cast<int>(mDDInterface->mRefreshRate);
    mMsPerRefresh = static_cast<int>(mDDInterface->mMillisecondsPerFrame);
    if (mRecordingDemo)
        RecordDemoDisplayMode();
    if (aResult != kDDResultOk)
        return aResult;
    // The display's area is centred in the application's size. For an 800x600 application on a
    // 640x480 display the bounds are (80, 60, 640, 480).
    mScreenBounds = Rect((mWidth - mDDInterface->mWidth) / 2, (mHeight - mDDInterface->mHeight) / 2,
                         mDDInterface->mWidth, mDDInterface->mHeight);
    mWidgetManager->SetScreenMapping(mDDInterface->mScreenRect, mScreenBounds);
    AfterDisplayInit();
    return kDDResultOk;
}

void VornAppBase::Set3DAcceleration(bool is3D, bool reinit)
{
    // Nothing happens without a display or when the 3-D setting is unchanged. With reinit false
    // only the flag changes, and the caller must init the display itself.
    if (mDDInterface == nullptr || mDDInterface->mIs3D == is3D)
        return;
    m3DChangedThisRun = true;
    mDDInterface->mIs3D = is3D;
    if (!reinit)
        return;
    int aResult = InitDisplay();
    if (aResult != kDDResultOk)
    {
        // A failed 3-D init retries once in 2-D. The nested call has is3D false, so the recursion
        // stops there, and the return keeps the image from being applied twice.
        if (is3D)
        {
            Set3DAcceleration(false, reinit);
            return;
        }
        FatalDisplayError(aResult);
    }
    ReapplyImageStorage();
    ApplyNewScreenImage();
}

void VornAppBase::ChangeScreenMode(bool isWindowed, bool is3D, bool force)
{
    if (mFullScreenForced)
        isWindowed = false;
    // In the same mode without force, only the 3-D setting changes, with its own display reinit.
    if (isWindowed == mIsWindowed && !force)
    {
        Set3DAcceleration(is3D, true);
        return;
    }
    // There is no reinit here, because CreateMainWindow inits the display for the new window
    // anyway.
    Set3DAcceleration(is3D, false);
    mIsWindowed = isWindowed;
    CreateMainWindow();
    if (mMainWindow != nullptr)
    {
        // A pending link open keeps the window from taking the focus (dialog table).
        mMainWindow->Show();
        mMainWindow->Raise();
    }
    // The sound manager is moved to the new window and its real windowed state.
    if (mSoundManager != nullptr)
        mSoundManager->SetOwnerWindow(mMainWindow, mIsPhysWindowed);
    ResetTimingBase();
}

// SetWindowed keeps the current 3-D setting. RecreateWindow rebuilds the window in the same mode
// through force.
void VornAppBase::SetWindowed(bool isWindowed) { ChangeScreenMode(isWindowed, Is3DAccelerated(), false); }

void VornAppBase::RecreateWindow() { ChangeScreenMode(mIsWindowed, Is3DAccelerated(), true); }

void VornAppBase::SetVideoOnlyDraw(bool videoOnly)
{
    // An unchanged value does nothing. A change gives the widget manager the display's screen
    // image again.
    if (videoOnly == mVideoOnlyDraw)
        return;
    mVideoOnlyDraw = videoOnly;
    if (mDDInterface != nullptr)
    {
        mDDInterface->SetVideoOnlyDraw(videoOnly);
        ApplyNewScreenImage();
    }
}

void VornAppBase::PresentFrame(const Rect* theDirty)
{
    // Nothing is presented while drawing, after shutdown, or while the screen saver has suspended
    // the program. CheckScreenSaver redraws everything when that suspension ends.
    if (mDrawing || mShutdown || mScreenSaverSuspended || mDDInterface == nullptr)
        return;
    Rect aDirty;
    if (theDirty != nullptr)
        aDirty = *theDirty;
    // Redraw receives a local copy of the dirty rectangle, never the caller's. A success clears
    // any lost-display state so that the next loss starts afresh.
    if (mDDInterface->Redraw(theDirty != nullptr ? &aDirty : nullptr))
    {
        if (mDisplayLost)
        {
            mDisplayLost = false;
            mRecoverTried = false;
            mLastRecoverTime = 0;
        }
        return;
    }

    // A present that failed is a lost display, not a 3-D frame that failed.
    gD3DSceneFailed = false;
    mDisplayLost = true;
    uint32_t aNow = mClock->Now();
    // An active window retries on every failed present. An inactive one retries only when
    // windowed, and then on its first try or once 1000 ms have passed: after a try at 5000, a
    // present at 5600 waits, while one at 6000 retries. A minimised window never retries.
    bool aMayTry =
        mActive || (mIsPhysWindowed && (!mRecoverTried || TickDiff(aNow, mLastRecoverTime) >= 1000));
    bool isMinimised = mMinimized || (mMainWindow != nullptr && mMainWindow->IsMinimised());
    if (!aMayTry || isMinimised)
        return;

    mLastRecoverTime = aNow;
    mRecoverTried = true;
    // The widget manager drops the screen image before any recovery, because the image comes from
    // the display that is being rebuilt.
    mWidgetManager->SetImage(nullptr);
    // A windowed window that no longer fits the desktop is forced to full screen. If it is already
    // the fallback from full screen, the program shuts down instead.
    if (!WindowFitsDesktop() && mIsWindowed)
    {
        if (!mWindowedAfterFailedFullScreen)
        {
            mFullScreenForced = true;
            SetWindowed(false);
        }
        else
        {
            ShowErrorPopup(GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
            Shutdown();
        }
        return;
    }
    int aResult = InitDisplay();
    // A bad depth while windowed switches mode only when the window is active. Otherwise the
    // display stays lost and a later present retries.
    if (aResult == kDDResultInvalidColorDepth && mIsWindowed)
    {
        if (mActive)
        {
            SetWindowed(false);
            mFullScreenForced = true;
        }
    }
    else if (aResult == kDDResultD3DFail)
        Set3DAcceleration(false, true);
    else if (aResult == kDDResultOk)
    {
        ReapplyImageStorage();
        ApplyNewScreenImage();
    }
}

void VornAppBase::UpdateScreenSaverPermission()
{
    // The screen saver is allowed only after the hand-over, in a real window, with monitor
    // power-save allowed, and when the program is not itself the screen saver. Without a window
    // nothing is set.
    if (mMainWindow != nullptr)
        SetScreenSaverAllowed(mHandOverDone && mIsPhysWindowed && mAllowMonitorPowersave && !mIsScreenSaver);
}

bool VornAppBase::QueryScreenSaver(ScreenSaverInfo&)
{
    // The window system tells nothing about the screen saver's timeout or
    // the last input, so nothing is suspended: while the saver may start
    // (UpdateScreenSaverPermission) the program keeps running under it.
    return false;
}

void VornAppBase::CheckScreenSaver(uint32_t theNow)
{
    if (!mIsPhysWindowed || mIsScreenSaver)
        return;
    ScreenSaverInfo anInfo;
    if (!QueryScreenSaver(anInfo))
        return;
    // The settings are read again at most every 10 s. The timeout is two seconds short of the
    // reported one, but at least one second: 60 s gives 58000 ms, and 2 s gives 1000 ms.
    if (!mScreenSaverSettingsRead || TickDiff(theNow, mLastScreenSaverRead) > 10000)
    {
        mScreenSaverSettingsRead = true;
        mLastScreenSaverRead = theNow;
        mScreenSaverTimeout = std::max(anInfo.mTimeoutSeconds - 2, 1) * 1000;
        mScreenSaverActive = anInfo.mActive;
        if (!mScreenSaverActive)
            mScreenSaverSuspended = false;
    }
    if (anInfo.mHaveLastInput)
        mLastInputTime = TickBefore(anInfo.mLastInputTick, theNow) ? anInfo.mLastInputTick : theNow;
    if (!mScreenSaverActive)
        return;
    int anIdle = TickDiff(theNow, mLastInputTime);
    // The program is suspended once idle time passes the timeout. It resumes only when the saver
    // is not running and input is newer than the timeout. The redraw is then needed because
    // PresentFrame skipped every present while suspended.
    if (!mScreenSaverSuspended)
    {
        if (anIdle > mScreenSaverTimeout)
            mScreenSaverSuspended = true;
    }
    else if (!anInfo.mRunning && anIdle < mScreenSaverTimeout)
    {
        mScreenSaverSuspended = false;
        mWidgetManager->MarkAllDirty();
    }
}

// --- cursors ------------------------------------------------------------

void VornAppBase::CreateBuiltInCursors()
{
    // Each cursor is made only when it is missing, so repeated calls keep the first ones.
    if (mHandCursor == nullptr)
        mHandCursor = Cursor::CreateBuiltIn(BuiltInCursor::PointingHand).release();
    if (mDraggingCursor == nullptr)
        mDraggingCursor = Cursor::CreateBuiltIn(BuiltInCursor::OpenHand).release();
}

void VornAppBase::ShowSystemCursor(SystemCursor theShape)
{
    int anIndex = static_cast<int>(theShape);
    // Out-of-range shapes are ignored. Each shape is created on first use and kept in
    // mSystemCursors.
    if (anIndex < 0 || anIndex >= kNumSystemCursors)
        return;
    if (!mSystemCursors[anIndex])
        mSystemCursors[anIndex] = Cursor::CreateSystem(theShape);
    ShowCursor(mSystemCursors[anIndex].get());
}

// The system cursor of a cursor number (the numbers with cursors of their
// own, or none, are handled by ApplyCursor).
static SystemCursor SystemCursorFor(int theCursorNum)
{
    switch (theCursorNum)
    {
    case kCursorText: return SystemCursor::IBeam;
    case kCursorCircleSlash: return SystemCursor::No;
    case kCursorSizeAll: return SystemCursor::SizeAll;
    case kCursorSizeNESW: return SystemCursor::SizeNESW;
    case kCursorSizeNS: return SystemCursor::SizeNS;
    case kCursorSizeNWSE: return SystemCursor::SizeNWSE;
    case kCursorSizeWE: return SystemCursor::SizeWE;
    case kCursorWait: return SystemCursor::Wait;
    default: return SystemCursor::Arrow;
    }
}

const Cursor* VornAppBase::PictureCursor(Image* theImage, bool& theChanged)
{
    MemoryImage* anImage = dynamic_cast<MemoryImage*>(theImage);
    if (anImage == nullptr || anImage->mWidth <= 0 || anImage->mHeight <= 0)
        return nullptr;
    // The cursor is cached per image and per mBitsChangedCount. It is rebuilt only when the image
    // or its pixels change, and only a rebuild sets theChanged.
    if (mPictureCursor && mPictureCursorImage == theImage && mPictureCursorStamp == anImage->mBitsChangedCount)
        return mPictureCursor.get();
    uint32_t* aPixels = anImage->GetPixels();
    if (aPixels == nullptr)
        return nullptr;
    // The top-left 256x256 at most is kept. A 300x100 image gives 256x100, with rows copied from a
    // source stride of 300. The hot spot is (0, 0).
    int aWidth = std::min(anImage->mWidth, 256);
    int aHeight = std::min(anImage->mHeight, 256);
    std::vector<uint32_t> aPart(static_cast<size_t>(aWidth) * aHeight);
    for (int y = 0; y < aHeight; y++)
        std::copy(aPixels + static_cast<size_t>(y) * anImage->mWidth,
                  aPixels + static_cast<size_t>(y) * anImage->mWidth + aWidth, aPart.begin() + static_cast<size_t>(y) * aWidth);
    std::unique_ptr<Cursor> aCursor = Cursor::CreateColor(aPart.data(), aWidth, aHeight, 0, 0);
    if (!aCursor)
        return nullptr;
    // The old cursor may still be the one shown: replace it first.
    ShowCursor(aCursor.get());
    mPictureCursor = std::move(aCursor);
    mPictureCursorImage = theImage;
    mPictureCursorStamp = anImage->mBitsChangedCount;
    theChanged = true;
    return mPictureCursor.get();
}

void VornAppBase::SetCursor(int theCursorNum)
{
    mCursorNum = theCursorNum;
    ApplyCursor();
}

void VornAppBase::SetCursorImage(int theCursorNum, Image* theImage)
{
    // Out-of-range numbers are ignored. A null image clears the picture for that number.
    if (theCursorNum < 0 || theCursorNum >= kNumCursors)
        return;
    mCursorImages[theCursorNum] = theImage;
    ApplyCursor();
}

void VornAppBase::SetCustomCursors(bool enabled)
{
    mCustomCursorsEnabled = enabled;
    ApplyCursor();
}

void VornAppBase::ApplyCursor()
{
    if (mDDInterface == nullptr)
        return;
    bool aChanged = false;
    // With the cursor hidden for a crash or the mouse outside the window, the arrow is shown.
    if (mHiddenForCrash || !mMouseIn)
    {
        ShowSystemCursor(SystemCursor::Arrow);
        aChanged = mDDInterface->SetCursorImage(nullptr);
    }
    else
    {
        Image* aPicture = mCursorNum >= 0 && mCursorNum < kNumCursors ? mCursorImages[mCursorNum] : nullptr;
        // The picture becomes a colour cursor that the window system draws
        // at the mouse (top-left corner on the hot spot), so it follows the
        // mouse between frames without any drawing here. A picture that
        // gives no cursor (no pixels) leaves the system cursor, never none.
        const Cursor* aPictureCursor = nullptr;
        // A picture is used during a demo playback, when custom cursors are on, or for
        // kCursorCustom. kCursorCustom without a usable picture falls through and shows no cursor.
        if (aPicture != nullptr && (mPlayingDemo || mCustomCursorsEnabled || mCursorNum == kCursorCustom))
            aPictureCursor = PictureCursor(aPicture, aChanged);
        if (aPictureCursor != nullptr)
        {
            ShowCursor(aPictureCursor);
            mDDInterface->SetCursorImage(nullptr);
        }
        else
        {
            if (mCursorNum == kCursorHand)
                ShowCursor(mHandCursor);
            else if (mCursorNum == kCursorDragging)
                ShowCursor(mDraggingCursor);
            else if (mCursorNum == kCursorNone || mCursorNum == kCursorCustom)
                ShowCursor(nullptr);
            else
                ShowSystemCursor(SystemCursorFor(mCursorNum));
            aChanged = mDDInterface->SetCursorImage(nullptr);
        }
    }
    // mCursorChanged is only ever set here, never cleared.
    if (aChanged)
        mCursorChanged = true;
}

// The cursor thread follows the mouse every 10 ms. It never touches the
// window system: it asks the main thread to draw the software cursor at once
// when no present is near, else leaves the position to the next present.
void VornAppBase::StartCursorThread()
{
    // A thread that is still running, or one that was never joined, blocks a second start.
    if (mCursorThreadRunning || mCursorThread.joinable())
        return;
    mCursorThreadRunning = true;
    mCursorThread = std::thread([this]() { CursorThreadProc(); });
}

void VornAppBase::CursorThreadProc()
{
    int aLastX = -1;
    int aLastY = -1;
    while (!mShutdown)
    {
        bool aHavePos = false;
        PlatformPoint aPos;
        {
            std::lock_guard<std::mutex> aGuard(mWindowLock);
            if (mMainWindow != nullptr)
            {
                aPos = mMainWindow->GetMousePosition();
                aHavePos = true;
            }
            if (aHavePos && mPlayingDemo)
            {
                // A replay shows the recorded mouse.
                aPos.mX = mDemoMouseX;
                aPos.mY = mDemoMouseY;
            }
        }
        if (aHavePos && mDDInterface != nullptr)
        {
            // While drawing is under way, the last position is taken from where the display drew
            // the cursor, so a move is measured against what is on screen.
            if (mDrawCount > 0)
            {
                aLastX = mDDInterface->mCursorX;
                aLastY = mDDInterface->mCursorY;
            }
            if (aPos.mX != aLastX || aPos.mY != aLastY)
            {
                uint32_t aNextPresent = mNextPresentTime.load();
                // With mMsPerRefresh 16 and the next present due at 1000, a tick of 1025 is 25
                // past due. That is more than 21, so the main thread is asked to move the cursor;
                // at 1010 the next present moves it.
                int aSincePresentDue = TickDiff(GetTickCountMs(), aNextPresent);
                // The next position is always stored, so the next present uses the latest one.
                // aLastX and aLastY change only when a request is made.
                mDDInterface->mNextCursorX = aPos.mX;
                mDDInterface->mNextCursorY = aPos.mY;
                if (aSincePresentDue > mMsPerRefresh + 5)
                {
                    mCursorMoveRequest = true;
                    aLastX = aPos.mX;
                    aLastY = aPos.mY;
                }
            }
        }
        SleepMs(10);
    }
    mCursorThreadRunning = false;
}

void VornAppBase::ServiceCursorRequest()
{
    // exchange clears the flag, so each request is served once; the flag is cleared even when the
    // display is gone.
    if (!mCursorMoveRequest.exchange(false) || mDDInterface == nullptr || mShutdown)
        return;
    mDDInterface->SetCursorPos(mDDInterface->mNextCursorX, mDDInterface->mNextCursorY);
}

} // namespace Vorn
