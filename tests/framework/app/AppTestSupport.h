#pragma once
// An application object driven by a hand-set clock, with no window and no
// display: it records updates, draws and presents so the loop's rules can be
// checked step by step.
#include <chrono>
#include <string>
#include <vector>

#include "framework/app/MainLoopClock.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"

// Set in builds with the address or undefined-behaviour sanitizer: they catch
// a deliberate fault themselves, report it and exit with status 1.
#if defined(__SANITIZE_ADDRESS__)
#define VORN_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define VORN_TEST_SANITIZED 1
#endif
#endif

namespace VornTest
{

// Sets an application up to record theDemo or to replay it and runs its
// start-up. A replay's demo is loaded first (start-up would end the process
// for one that does not load): false, with the error, when it does not.
inline bool StartDemoRun(Vorn::VornAppBase& theApp, const std::string& theDemo, bool record, std::string& theError)
{
    theApp.mDemoFileName = Vorn::StringToWString(theDemo);
    theApp.mRecordingDemo = record;
    theApp.mPlayingDemo = !record;
    if (!record && !theApp.LoadDemo(theError))
        return false;
    theApp.Init();
    return true;
}

// Tells when a replay has stopped advancing (a damaged demo): after 2000
// loop passes without an update while the loading thread is not running (a
// replay may wait for it as long as it takes on a loaded machine; the
// thread ends). The loading thread's end is progress too: the replay hands
// over on its next pass, so the count of idle passes starts again.
class DemoStallWatch
{
public:
    // At every update step.
    void Updated() { mStepsSinceUpdate = 0; }
    // After every timing step, with whether the loading thread runs.
    bool Stalled(bool isLoading)
    {
        ++mStepsSinceUpdate;
        if (mWasLoading && !isLoading)
            mStepsSinceUpdate = 1;
        mWasLoading = isLoading;
        return mStepsSinceUpdate > 2000 && !isLoading;
    }

private:
    int mStepsSinceUpdate = 0;
    bool mWasLoading = false;
};

class LoopApp : public Vorn::VornAppBase
{
public:
    explicit LoopApp(uint32_t theStart = 100000) : mTestClock(theStart)
    {
        SetLoopClock(&mTestClock);
        mLastPresentTime = theStart;
        mNextPresentTime = theStart;
        mLoadingThreadEnabled = false;
    }

    void UpdateFrame() override
    {
        VornAppBase::UpdateFrame();
        mEvents += 'U';
        if (mShutdownAfterUpdates > 0 && mUpdateCount >= mShutdownAfterUpdates)
            Shutdown();
    }
    bool DrawScreen() override
    {
        mEvents += 'D';
        return mDrawSomething;
    }
    void PresentFrame(const Vorn::Rect*) override
    {
        mEvents += 'P';
        mPresentTimes.push_back(mTestClock.mNow);
    }
    void LoadingThreadCompleted() override { mHandOverCalls++; }
    bool QueryScreenSaver(ScreenSaverInfo& theInfo) override
    {
        if (!mSaverKnown)
            return false;
        theInfo = mSaver;
        return true;
    }

    // Runs loop steps until the clock passed theUntil; returns the number of
    // steps (bounded, so a loop that stops advancing fails instead of hanging).
    int RunUntil(uint32_t theUntil, int theMaxSteps = 200000)
    {
        int aSteps = 0;
        while (Vorn::TickBefore(mTestClock.mNow, theUntil) && aSteps < theMaxSteps)
        {
            LoopStep(nullptr);
            aSteps++;
        }
        return aSteps;
    }
    int Count(char theEvent) const
    {
        int n = 0;
        for (char c : mEvents)
            n += c == theEvent;
        return n;
    }

    Vorn::ManualMainLoopClock mTestClock;
    std::string mEvents;
    std::vector<uint32_t> mPresentTimes;
    bool mDrawSomething = false;
    int mHandOverCalls = 0;
    int mShutdownAfterUpdates = 0;
    bool mSaverKnown = false;
    ScreenSaverInfo mSaver;
};

} // namespace VornTest
