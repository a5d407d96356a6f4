// The main loop: fixed 10 ms update steps against a backlog of real time,
// frames drawn after updates and presented when something changed, sleeping
// when nothing is due, deferred deletion by loop nesting depth.
#include <algorithm>
#include <cmath>

#include "framework/core/Common.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Color.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"

namespace Vorn
{

// Caps the backlog of real time that AccumulateElapsedTime keeps. After a long stall, at most 200
// ms of updates are caught up: with a 10 ms period that is 20 updates back to back, and the rest
// of the stall is dropped.
static constexpr double kMaxBacklog = 200.0;

// A null clock selects the object's own system clock, made once and reused by later null calls. A
// clock that is passed in is not owned, so it must outlive its use here.
void VornAppBase::SetLoopClock(MainLoopClock* theClock)
{
    if (theClock != nullptr)
        mClock = theClock;
    else
    {
        if (!mOwnClock)
            mOwnClock = std::make_unique<SystemMainLoopClock>();
        mClock = mOwnClock.get();
    }
}

void VornAppBase::MainLoop()
{
    // Clearing mLeaveLoop on each pass means a request to leave ends only the current
    // RunUntilUpdate call; only mShutdown ends the main loop.
    while (!mShutdown)
    {
        mLeaveLoop = false;
        RunUntilUpdate();
    }
}

// Returns true after a step that ran an update, or false as soon as a step finds mLeaveLoop set.
bool VornAppBase::RunUntilUpdate()
{
    for (;;)
    {
        bool anUpdated = false;
        if (!LoopStep(&anUpdated))
            return false;
        if (anUpdated)
            return true;
    }
}

// mLoopPhase cycles 0 (pump messages), 1 (decide whether an update is due), 2 (finish the update)
// and 3 (step over). mStepMode 1 runs a single update and draw, then becomes 2, which only sleeps.
bool VornAppBase::LoopStep(bool* updated)
{
    if (updated != nullptr)
        *updated = false;
    if (mLeaveLoop)
        return false;
    // Phase 3 ends a step's work, so the next step pumps messages again.
    if (mLoopPhase == 3)
        mLoopPhase = 0;
    // The depth is raised for the whole step. Objects queued here record it, and
    // ProcessDeferredDeletes compares against it.
    mLoopDepth++;

    if (mLoopPhase == 0)
    {
        PumpMessages();
        ReplayDemoEvents();
        // While queued messages keep being handled the loop stays in phase 0; timing starts only
        // once none is handled.
        if (!HandleQueuedMessage())
            mLoopPhase = 1;
    }
    else if (mStepMode == 2)
    {
        // std::max keeps a frame time of 0 from turning this into a busy spin.
        mClock->Sleep(static_cast<uint32_t>(std::max(mFrameTime, 1)));
        mLoopPhase = 3;
    }
    else if (mStepMode == 1)
    {
        // The update's result is not checked: the frame is finished and drawn either way.
        mStepMode = 2;
        TryUpdateFrame();
        UpdateFrameF(1.0f);
        DrawFrame();
    }
    else
    {
        int aCount = mUpdateCount;
        TimingStep(true);
        // True only when TimingStep ran UpdateFrame, which raises mUpdateCount.
        if (updated != nullptr)
            *updated = aCount != mUpdateCount;
    }

    mLoopDepth--;
    return true;
}

// Runs on the step after TryUpdateFrame, in phase 2. It uses up one period of backlog: 25 ms with
// a 10 ms period leaves 15.
void VornAppBase::FinishUpdate(double thePeriod)
{
    mLoopPhase = 3;
    ProcessDeferredDeletes();
    UpdateFrameF(1.0f);
    ProcessDeferredDeletes();
    mBacklog -= thePeriod;
    DemoCheckpointAfterUpdate();
}

bool VornAppBase::TimingStep(bool allowSleep)
{
    // A shutdown that was requested is carried out at the start of a step.
    if (mShutdownRequested && !mShutdown)
        Shutdown();
    ServiceCursorRequest();

    double aPeriod = mSpeed > 0 ? mFrameTime / mSpeed : static_cast<double>(mFrameTime);

    if (mPlayingDemo)
    {
        // During fast-forward, updates run back to back without pacing until the target update is
        // reached or mFastForwarding is cleared. Sound is muted once for the whole run.
        while (mUpdateCount < mFastForwardToUpdateNum || mFastForwarding)
        {
            if (!mMutedForFastForward && !mFastForwardDrawRequest)
            {
                mMutedForFastForward = true;
                Mute(true);
                if (!mFastForwardDrawTickSet)
                {
                    mFastForwardDrawTickSet = true;
                    mFastForwardDrawTick = mClock->Now();
                }
            }
            // Resetting before each catch-up update keeps backlog from piling up, so normal pacing
            // resumes from zero afterwards.
            ResetTimingBase();
            if (TryUpdateFrame())
            {
                ProcessDeferredDeletes();
                UpdateFrameF(1.0f);
                ProcessDeferredDeletes();
                DemoCheckpointAfterUpdate();
            }
            else
            {
                // Back to pumping: the replay feeds the events due now. While
                // it waits for this run's loading thread there is nothing to
                // feed, and the thread rests a step instead of spinning.
                if (DemoWaitsForLoadingThread())
                    mClock->Sleep(static_cast<uint32_t>(std::max(mFrameTime, 1)));
                mLoopPhase = 3;
                return true;
            }
            uint32_t aTick = mClock->Now();
            // During fast-forward a frame is drawn at most once a second, or when requested. The
            // return lets messages be pumped in between.
            if (TickDiff(aTick, mFastForwardDrawTick) >= 1000 || mFastForwardDrawRequest)
            {
                mFastForwardDrawRequest = false;
                mFastForwardDrawTick = aTick;
                DrawFrame();
                mLoopPhase = 3;
                return true;
            }
        }
    }
    if (mMutedForFastForward)
    {
        mMutedForFastForward = false;
        // Sounds started during fast-forward are stopped before sound comes back.
        if (mSoundManager != nullptr)
            mSoundManager->StopAll();
        Unmute(true);
    }

    uint32_t aNow = mClock->Now();
    uint32_t aSlept = 0;
    // An update that is due but cannot run now (paused, the screen saver is
    // due, a replay waits for its recorded hand-over) must not leave the loop
    // spinning at full speed: the frame is still drawn when anything changed
    // (which also watches the screen saver), else the thread sleeps a step.
    bool aBlocked = false;
    // No update due (also in any phase but deciding and finishing): draw
    // what the updates changed, else sleep out the rest of the period.
    bool aNotDue = false;

    // An update already begun (phase 2) is still finished while paused.
    if ((mPaused || mSpeed <= 0) && mLoopPhase != 2)
        aBlocked = true;
    else
    {
        AccumulateElapsedTime();
        if (mLoopPhase == 1)
        {
            mConsecutiveUpdates++;
            // Caps the updates run without a draw at ceil(speed × 10): speed 1 gives 10 and speed
            // 2.5 gives 25. After that a draw is forced. There is no cap before the loading
            // hand-over.
            int aCap = static_cast<int>(std::ceil(mSpeed * 10.0));
            bool aDue = mBacklog >= aPeriod && (mConsecutiveUpdates < aCap || !mHandOverDone);
            if (!aDue)
                aNotDue = true;
            else if (TryUpdateFrame())
            {
                // The update's second half runs on a later step, so RunUntilUpdate returns to its
                // caller between UpdateFrame and FinishUpdate.
                mLoopPhase = 2;
                mUpdateSinceLastDraw = true;
            }
            else
                aBlocked = true;
        }
        else if (mLoopPhase == 2)
            FinishUpdate(aPeriod);
        else
            aNotDue = true;
    }

    if (aNotDue)
    {
        mLoopPhase = 3;
        mConsecutiveUpdates = 0;
        if (mUpdateSinceLastDraw)
            DrawFrame();
        else
        {
            // Sleeps out the part of the period that is not covered yet: period 10 with backlog
            // 3.6 gives 6 ms. A remainder under 1 ms does not sleep. When sleeping is not allowed,
            // the step returns false instead.
            int aMs = static_cast<int>(aPeriod - mBacklog);
            if (aMs >= 1)
            {
                if (!allowSleep)
                    return false;
                mSleepCount++;
                mClock->Sleep(static_cast<uint32_t>(aMs));
                aSlept = static_cast<uint32_t>(aMs);
            }
        }
    }

    if (aBlocked)
    {
        mLoopPhase = 3;
        mConsecutiveUpdates = 0;
        // A false result means nothing was presented, so the thread rests for one frame time.
        if (!DrawFrame())
        {
            if (!allowSleep)
                return false;
            uint32_t aMs = static_cast<uint32_t>(std::max(mFrameTime, 1));
            mSleepCount++;
            mClock->Sleep(aMs);
            aSlept = aMs;
        }
    }

    if (mYieldMainThread)
    {
        int anElapsed = TickDiff(mClock->Now(), aNow);
        // Gives the loading thread time: the thread sleeps twice its busy time minus what it
        // already slept, capped at 250 ms. Busy 8 ms with 0 slept gives 16 ms; elapsed 8 ms with 6
        // slept gives 2×2−6, which is negative, so there is no sleep.
        int aYield = std::min(2 * (anElapsed - static_cast<int>(aSlept)) - static_cast<int>(aSlept), 250);
        if (aYield >= 0)
        {
            if (!allowSleep)
                return false;
            mClock->Sleep(static_cast<uint32_t>(aYield));
        }
    }

    ProcessDeferredDeletes();
    return true;
}

void VornAppBase::AccumulateElapsedTime()
{
    uint32_t aTime = mClock->Now();
    if (mHaveTimingBase)
    {
        // A clock that appears to run backwards adds nothing. The first call only sets the base.
        int aDelta = std::max(TickDiff(aTime, mLastTimingTime), 0);
        mBacklog = std::min(mBacklog + aDelta, kMaxBacklog);
    }
    mLastTimingTime = aTime;
    mHaveTimingBase = true;
}

void VornAppBase::ResetTimingBase()
{
    // Drops any pending backlog, so no updates are run to catch up for the time before this call.
    mBacklog = 0;
    mLastTimingTime = mClock->Now();
    mHaveTimingBase = true;
}

// Returns false when no update ran, and callers then block or go back to pumping.
bool VornAppBase::TryUpdateFrame()
{
    if (mScreenSaverSuspended)
        return false;
    if (DemoReplaying())
    {
        // The replay hands over where its stream does (ReplayDemoEvents);
        // no update runs while events of the current step wait.
        if (mDemoFailed || PeekDemoEvent())
            return false;
        // Every event has been used up, so the replay runs no further updates.
        if (mDemoEventIndex >= mDemoEvents.size())
        {
            // The replay is over: no jump or full-speed run goes past its
            // last event, so the fast-forward ends here.
            mFastForwardToUpdateNum = std::min(mFastForwardToUpdateNum, mUpdateCount);
            mFastForwarding = false;
            return false;
        }
    }
    else if (mLoadingFinished && !mHandOverDone)
    {
        if (DemoRecording())
            RecordLoadingHandOver();
        // The hand-over runs on the main thread just before the first update after loading ends.
        // When recording, it is written first, so a replay can find it at the same step.
        HandOverLoading();
    }
    UpdateFrame();
    return true;
}

void VornAppBase::UpdateFrame()
{
    // The counter rises before the widgets update, so this update's code sees the new step number.
    // Widgets are skipped while minimized, but the count, music and purge still run.
    mUpdateCount++;
    if (!mMinimized && mWidgetManager != nullptr)
        mWidgetManager->UpdateFrame();
    if (mMusicInterface != nullptr)
        mMusicInterface->Update();
    PurgeSharedImages();
}

void VornAppBase::UpdateFrameF(float) {}

bool VornAppBase::DrawScreen() { return mWidgetManager != nullptr && mWidgetManager->DrawScreen(); }

void VornAppBase::UpdateFrameRate()
{
    uint32_t aNow = mClock->Now();
    if (!mFPSTimerRunning)
    {
        mFPSTimerRunning = true;
        mFPSStart = aNow;
        mFPSFrames = 0;
        mFPSRebuild = true;
    }
    mFPSFrames++;
    int anElapsed = TickDiff(aNow, mFPSStart);
    // The first reading, and any rebuild, shows 0. After that, 61 frames in 1016 ms give
    // lround(60.04) = 60.
    if (anElapsed >= 1000 || mFPSRebuild)
    {
        mFPSStart = aNow;
        int aRate = 0;
        if (mFPSRebuild)
            mFPSRebuild = false;
        else
            aRate = static_cast<int>(std::lround(mFPSFrames * 1000.0 / anElapsed));
        mFPS = aRate;
        mFPSFrames = 0;
        if (mShowFPS && mShowFPSMode == 0)
            DrawOverlayText(FormatWString(L"FPS: %d", aRate));
    }
}

// The developer overlay: a small black picture with white text, drawn onto
// the screen 10 pixels from its right and bottom edges at every present.
void VornAppBase::DrawOverlayText(const std::wstring& theText, std::unique_ptr<DDImage>* theImage)
{
    if (mDDInterface == nullptr)
        return;
    // A caller may pass its own image holder. Otherwise the shared overlay image that DrawFrame
    // presents is used. The image's size is fixed when it is first made, and later texts reuse it.
    std::unique_ptr<DDImage>& anImage = theImage != nullptr ? *theImage : mOverlayImage;
    if (!mOverlayFont)
        mOverlayFont = std::make_unique<SysFont>(this, "Tahoma", 8, ANSI_CHARSET);
    if (!anImage)
    {
        anImage = std::make_unique<DDImage>(mDDInterface);
        anImage->Create(50, mOverlayFont->GetHeight() + 4);
    }
    Graphics g(anImage.get());
    g.SetColor(gColorBlack);
    g.FillRect(0, 0, anImage->mWidth, anImage->mHeight);
    g.SetColor(gColorWhite);
    g.SetFont(mOverlayFont.get());
    g.DrawString(theText, 2, mOverlayFont->GetAscent());
}

// Returns true only when a frame was presented. Callers sleep on false.
bool VornAppBase::DrawFrame()
{
    if (mDisplayLost)
    {
        PresentFrame(nullptr);
        mUpdateSinceLastDraw = false;
        mLastDrawSkipped = true;
        return false;
    }

    UpdateFrameRate();
    if (mShowFPS && mShowFPSMode == 1)
        DrawOverlayText(FormatWString(L"%d,%d", mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY));
    if (mPlayingDemo)
        DrawDemoTimeOverlay(false);

    uint32_t aNow = mClock->Now();
    // The screen saver is checked at most once a second.
    if (!mScreenSaverReadOnce || TickDiff(aNow, mLastScreenSaverCheck) > 1000)
    {
        mScreenSaverReadOnce = true;
        mLastScreenSaverCheck = aNow;
        CheckScreenSaver(aNow);
    }
    if (mScreenSaverSuspended)
    {
        mUpdateSinceLastDraw = false;
        mLastDrawSkipped = true;
        return false;
    }

    mDrawing = true;
    bool aDrawn = DrawScreen();
    mDrawing = false;

    // A frame is presented when widgets drew, when the cursor changed, or when a second has passed
    // since the last present. It is never presented before mNextPresentTime.
    bool aWanted = aDrawn || TickDiff(aNow, mLastPresentTime) >= 1000 || mCursorChanged;
    if (!aWanted || TickBefore(aNow, mNextPresentTime))
    {
        mUpdateSinceLastDraw = false;
        mLastDrawSkipped = true;
        return false;
    }

    mDrawCount++;
    mLastDrawSkipped = false;
    mDrawTime += std::max(TickDiff(mClock->Now(), aNow), 0);
    if (mShowFPS && mOverlayImage && mDDInterface != nullptr && mDDInterface->GetScreenImage() != nullptr)
    {
        Image* aScreen = mDDInterface->GetScreenImage();
        Graphics g(aScreen);
        g.DrawImage(mOverlayImage.get(), aScreen->mWidth - mOverlayImage->mWidth - 10,
                    aScreen->mHeight - mOverlayImage->mHeight - 10);
        if (mPlayingDemo)
            DrawDemoTimeOverlay(true);
    }

    if (mWaitForVSync && mVSyncPacing && mIsPhysWindowed)
    {
        int aSince = TickDiff(mClock->Now(), mLastPresentTime);
        // With mMsPerRefresh 16 and 10 ms since the last present, the thread sleeps 6 ms.
        if (aSince >= 0 && aSince < mMsPerRefresh)
            mClock->Sleep(static_cast<uint32_t>(mMsPerRefresh - aSince));
    }
    mLastPresentTime = mClock->Now();
    PresentFrame(nullptr);
    // Time spent presenting enters the backlog, so updates catch up for it.
    AccumulateElapsedTime();
    uint32_t aDone = mClock->Now();
    mScreenBltTime = TickDiff(aDone, mLastPresentTime);

    if (LoadingThreadRunning())
    {
        // While loading runs, presents are spaced at least 50 ms apart: a 20 ms draw gives 55 ms
        // after the previous target. If that target is already past, the next frame may present at
        // once.
        uint32_t aSpaced = mNextPresentTime + static_cast<uint32_t>(std::max(TickDiff(aDone, aNow), 15) + 35);
        mNextPresentTime = TickBefore(aDone, aSpaced) ? aSpaced : aDone;
    }
    else
        mNextPresentTime = aDone;

    mUpdateSinceLastDraw = false;
    mCursorChanged = false;
    return true;
}

void VornAppBase::DeferDeleteObject(void* theIdentity, void (*theDeleter)(void*), void* theObject)
{
    // An identity queued once is not queued again, so it is never deleted twice.
    for (const DeferredDelete& anEntry : mDeferredDeletes)
        if (anEntry.mIdentity == theIdentity)
            return;
    mDeferredDeletes.push_back(DeferredDelete{mLoopDepth, theIdentity, theDeleter, theObject});
}

void VornAppBase::ProcessDeferredDeletes()
{
    // By index: a destructor may queue further objects, which this same
    // walk reaches.
    for (size_t i = 0; i < mDeferredDeletes.size();)
    {
        // Objects queued by an outer loop are left alone while a nested loop runs, since the outer
        // frames may still use them. They go once control is back at their depth.
        if (mDeferredDeletes[i].mDepth < mLoopDepth)
        {
            i++;
            continue;
        }
        // Copied before the erase, because the deleter may queue more objects and grow the vector.
        DeferredDelete anEntry = mDeferredDeletes[i];
        mDeferredDeletes.erase(mDeferredDeletes.begin() + static_cast<std::ptrdiff_t>(i));
        anEntry.mDeleter(anEntry.mObject);
    }
}

} // namespace Vorn
