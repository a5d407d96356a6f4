// The main loop's timing rules, driven by a hand-set clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "AppTestSupport.h"
#include "framework/widgets/WidgetManager.h"

using namespace Vorn;
using VornTest::LoopApp;

namespace
{

std::string WithoutPresents(const std::string& theEvents)
{
    std::string aResult;
    for (char c : theEvents)
        if (c != 'P')
            aResult += c;
    return aResult;
}

// Runs loop steps until the clock moves (the loop slept) and returns the
// events of those steps.
std::string RunUntilSleep(LoopApp& theApp)
{
    theApp.mEvents.clear();
    uint32_t aStart = theApp.mTestClock.mNow;
    for (int i = 0; i < 10000 && theApp.mTestClock.mNow == aStart; i++)
        theApp.LoopStep(nullptr);
    return WithoutPresents(theApp.mEvents);
}

} // namespace

TEST(MainLoop, IdleLoopSleepsOutEachStepAndPresentsOncePerSecond)
{
    LoopApp anApp;
    uint32_t aStart = anApp.mTestClock.mNow;
    int aSteps = anApp.RunUntil(aStart + 3500);
    int anUpdates = anApp.Count('U');
    EXPECT_GE(anUpdates, 348);
    EXPECT_LE(anUpdates, 351);
    // Every step's rest is slept: the clock only moves by sleeping here.
    EXPECT_GE(anApp.mSleepCount, 340);
    EXPECT_LE(aSteps, 7 * 351); // pump, update, finish, pump, draw, pump, sleep
    EXPECT_NEAR(anApp.Count('D'), anUpdates, 1); // one draw attempt per update
    // Nothing drawn: a present once a second only.
    ASSERT_EQ(anApp.mPresentTimes.size(), 3u);
    for (size_t i = 1; i < anApp.mPresentTimes.size(); i++)
        EXPECT_GE(TickDiff(anApp.mPresentTimes[i], anApp.mPresentTimes[i - 1]), 1000);
}

TEST(MainLoop, SomethingDrawnIsPresentedAfterEveryUpdate)
{
    LoopApp anApp;
    anApp.mDrawSomething = true;
    anApp.RunUntil(anApp.mTestClock.mNow + 1000);
    EXPECT_GE(anApp.Count('P'), anApp.Count('U') - 1);
    EXPECT_GE(anApp.Count('U'), 99);
}

TEST(MainLoop, AfterHandOverAStallRunsNineStepsThenDrawsThenTheRest)
{
    LoopApp anApp;
    anApp.mHandOverDone = true;
    anApp.RunUntil(anApp.mTestClock.mNow + 500);
    anApp.mTestClock.Advance(150);
    std::string anEvents = RunUntilSleep(anApp);
    ASSERT_GE(anEvents.size(), 10u);
    EXPECT_EQ(anEvents.substr(0, 10), "UUUUUUUUUD");
    int anUpdates = static_cast<int>(std::count(anEvents.begin(), anEvents.end(), 'U'));
    EXPECT_GE(anUpdates, 15);
    EXPECT_LE(anUpdates, 16);
}

TEST(MainLoop, BeforeHandOverAllDueStepsRunBackToBack)
{
    LoopApp anApp;
    anApp.RunUntil(anApp.mTestClock.mNow + 500);
    anApp.mTestClock.Advance(150);
    std::string anEvents = RunUntilSleep(anApp);
    size_t aFirstDraw = anEvents.find('D');
    ASSERT_NE(aFirstDraw, std::string::npos);
    EXPECT_GE(aFirstDraw, 15u);
    EXPECT_EQ(anEvents.substr(0, aFirstDraw), std::string(aFirstDraw, 'U'));
}

TEST(MainLoop, BacklogIsCappedAt200Milliseconds)
{
    for (bool aHandedOver : {false, true})
    {
        LoopApp anApp;
        anApp.mHandOverDone = aHandedOver;
        anApp.RunUntil(anApp.mTestClock.mNow + 300);
        anApp.mTestClock.Advance(1000);
        std::string anEvents = RunUntilSleep(anApp);
        EXPECT_EQ(std::count(anEvents.begin(), anEvents.end(), 'U'), 20) << "handed over " << aHandedOver;
    }
}

TEST(MainLoop, CapFollowsTheSpeedMultiplier)
{
    LoopApp anApp;
    anApp.mHandOverDone = true;
    anApp.mSpeed = 2.0; // 5 ms steps, 19 in a row
    anApp.RunUntil(anApp.mTestClock.mNow + 300);
    anApp.mTestClock.Advance(150);
    std::string anEvents = RunUntilSleep(anApp);
    EXPECT_EQ(anEvents.substr(0, 20), std::string(19, 'U') + "D");
}

TEST(MainLoop, TickCountWrapDoesNotStallTheLoop)
{
    LoopApp anApp(0xFFFFFF00u);
    anApp.mDrawSomething = true;
    int aSteps = anApp.RunUntil(0xFFFFFF00u + 3000);
    EXPECT_LT(aSteps, 200000);
    EXPECT_GE(anApp.Count('U'), 298);
    // Presents keep coming on both sides of the wrap.
    EXPECT_GE(anApp.Count('P'), 290);

    LoopApp anIdle(0xFFFFFF00u);
    anIdle.RunUntil(0xFFFFFF00u + 3500);
    EXPECT_EQ(anIdle.mPresentTimes.size(), 3u);
}

TEST(MainLoop, PresentsAreSpacedWhileTheLoadingThreadRuns)
{
    LoopApp anApp;
    anApp.mDrawSomething = true;
    anApp.mLoadingStarted = true; // a loading thread at work
    anApp.mYieldMainThread = true;
    int aSteps = anApp.RunUntil(anApp.mTestClock.mNow + 2000);
    EXPECT_LT(aSteps, 200000);
    ASSERT_GE(anApp.mPresentTimes.size(), 10u);
    for (size_t i = 1; i < anApp.mPresentTimes.size(); i++)
        EXPECT_GE(TickDiff(anApp.mPresentTimes[i], anApp.mPresentTimes[i - 1]), 50) << i;
    // Updates keep their pace meanwhile.
    EXPECT_GE(anApp.Count('U'), 195);

    // Once the thread finished, the hand-over happens once, at an update.
    anApp.mLoadingFinished = true;
    anApp.RunUntil(anApp.mTestClock.mNow + 100);
    EXPECT_EQ(anApp.mHandOverCalls, 1);
    EXPECT_TRUE(anApp.mHandOverDone);
    EXPECT_FALSE(anApp.mYieldMainThread);
    EXPECT_DOUBLE_EQ(anApp.GetLoadProgress(), 1.0);
    size_t aPresents = anApp.mPresentTimes.size();
    anApp.RunUntil(anApp.mTestClock.mNow + 200);
    EXPECT_GE(anApp.mPresentTimes.size() - aPresents, 18u);
}

TEST(MainLoop, PausedLoopSleepsAndStillHandlesMessages)
{
    LoopApp anApp;
    anApp.RunUntil(anApp.mTestClock.mNow + 100);
    int anUpdates = anApp.mUpdateCount;
    anApp.mPaused = true;
    Message aKey;
    aKey.mMessage = VM_KEYDOWN;
    aKey.mWParam = 65;
    anApp.QueueMessage(aKey);
    int aSteps = anApp.RunUntil(anApp.mTestClock.mNow + 1000, 5000);
    EXPECT_LT(aSteps, 5000) << "the paused loop must sleep, not spin";
    EXPECT_EQ(anApp.mUpdateCount, anUpdates);
    EXPECT_TRUE(anApp.mMessageQueue.empty());
    EXPECT_TRUE(anApp.mWidgetManager->mKeyDown[65]);
    // A paused loop still presents once a second.
    EXPECT_GE(anApp.mPresentTimes.size(), 1u);

    anApp.mPaused = false;
    anApp.RunUntil(anApp.mTestClock.mNow + 500);
    EXPECT_GT(anApp.mUpdateCount, anUpdates);
}

TEST(MainLoop, ScreenSaverSuspensionSleepsAndResumesOnInput)
{
    LoopApp anApp;
    anApp.mLoadingStarted = true; // also while loading
    anApp.mYieldMainThread = true;
    anApp.mHandOverDone = false;
    anApp.mSaverKnown = true;
    anApp.mSaver.mActive = true;
    anApp.mSaver.mTimeoutSeconds = 10;
    anApp.mSaver.mHaveLastInput = true;
    anApp.mSaver.mLastInputTick = anApp.mTestClock.mNow;
    anApp.mLastInputTime = anApp.mTestClock.mNow;

    int aSteps = anApp.RunUntil(anApp.mTestClock.mNow + 12000);
    EXPECT_TRUE(anApp.mScreenSaverSuspended);
    int anUpdates = anApp.mUpdateCount;
    EXPECT_LT(anUpdates, 1000); // stopped after about 8 s
    aSteps = anApp.RunUntil(anApp.mTestClock.mNow + 5000, 5000);
    EXPECT_LT(aSteps, 5000) << "a suspended loop must sleep, not spin";
    EXPECT_EQ(anApp.mUpdateCount, anUpdates);

    anApp.mSaver.mLastInputTick = anApp.mTestClock.mNow; // the user is back
    anApp.RunUntil(anApp.mTestClock.mNow + 2000);
    EXPECT_FALSE(anApp.mScreenSaverSuspended);
    EXPECT_GT(anApp.mUpdateCount, anUpdates + 50);
    anApp.mLoadingFinished = true; // no real thread to wait for
}

TEST(MainLoop, NoScreenSaverSuspensionInFullScreenOrScreensaverMode)
{
    for (int aCase = 0; aCase < 2; aCase++)
    {
        LoopApp anApp;
        anApp.mSaverKnown = true;
        anApp.mSaver.mActive = true;
        anApp.mSaver.mTimeoutSeconds = 3;
        anApp.mSaver.mHaveLastInput = true;
        anApp.mSaver.mLastInputTick = anApp.mTestClock.mNow;
        if (aCase == 0)
            anApp.mIsPhysWindowed = false;
        else
            anApp.mIsScreenSaver = true;
        anApp.RunUntil(anApp.mTestClock.mNow + 5000);
        EXPECT_FALSE(anApp.mScreenSaverSuspended);
        EXPECT_GE(anApp.mUpdateCount, 490);
    }
}

TEST(MainLoop, ShutdownFromAnotherThreadIsActedOnByTheMainThread)
{
    LoopApp anApp;
    anApp.mMainThreadId = std::this_thread::get_id();
    anApp.mMainThreadKnown = true;
    std::thread([&anApp]() { anApp.Shutdown(); }).join();
    EXPECT_FALSE(anApp.mShutdown);
    EXPECT_TRUE(anApp.mShutdownRequested);
    anApp.MainLoop(); // returns once the request was acted on
    EXPECT_TRUE(anApp.mShutdown);
}

TEST(MainLoop, RunUntilUpdateReturnsAfterOneUpdateAndFalseOnLeave)
{
    LoopApp anApp;
    int aBefore = anApp.mUpdateCount;
    EXPECT_TRUE(anApp.RunUntilUpdate());
    EXPECT_EQ(anApp.mUpdateCount, aBefore + 1);
    anApp.mShutdownAfterUpdates = anApp.mUpdateCount + 1;
    EXPECT_TRUE(anApp.RunUntilUpdate()); // the update that asked to quit ran
    EXPECT_TRUE(anApp.mShutdown);
    EXPECT_FALSE(anApp.RunUntilUpdate());
    bool anUpdated = true;
    EXPECT_FALSE(anApp.LoopStep(&anUpdated));
    EXPECT_FALSE(anUpdated);
}

namespace
{
struct Tracked
{
    static int sDeleted;
    std::function<void()> mOnDelete;
    virtual ~Tracked()
    {
        sDeleted++;
        if (mOnDelete)
            mOnDelete();
    }
};
int Tracked::sDeleted = 0;
struct TrackedChild : Tracked
{
    int mPad = 0;
};
} // namespace

TEST(DeferredDelete, DeletedAtTheEndOfTheStepOfItsDepth)
{
    LoopApp anApp;
    Tracked::sDeleted = 0;
    anApp.DeferDelete(new Tracked()); // outside any loop: depth 0
    anApp.RunUntil(anApp.mTestClock.mNow + 100);
    EXPECT_EQ(Tracked::sDeleted, 0);

    anApp.mLoopDepth = 1;
    anApp.DeferDelete(new Tracked()); // in the main loop's step
    anApp.mLoopDepth = 2;
    anApp.DeferDelete(new Tracked()); // in a modal loop's step
    anApp.ProcessDeferredDeletes();   // the modal step ends
    EXPECT_EQ(Tracked::sDeleted, 1);
    anApp.mLoopDepth = 1;
    anApp.ProcessDeferredDeletes();   // the main step ends
    EXPECT_EQ(Tracked::sDeleted, 2);
    anApp.mLoopDepth = 0;
    anApp.ProcessDeferredDeletes();   // the final pass of the run
    EXPECT_EQ(Tracked::sDeleted, 3);
    EXPECT_TRUE(anApp.mDeferredDeletes.empty());
}

TEST(DeferredDelete, ObjectQueuedTwiceIsDeletedOnce)
{
    LoopApp anApp;
    Tracked::sDeleted = 0;
    TrackedChild* anObject = new TrackedChild();
    anApp.DeferDelete(anObject);
    anApp.DeferDelete(static_cast<Tracked*>(anObject)); // same object through its base
    anApp.DeferDelete(anObject);
    EXPECT_EQ(anApp.mDeferredDeletes.size(), 1u);
    anApp.ProcessDeferredDeletes();
    EXPECT_EQ(Tracked::sDeleted, 1);
}

TEST(DeferredDelete, ObjectsQueuedByADestructorGoInTheSameWalk)
{
    LoopApp anApp;
    Tracked::sDeleted = 0;
    Tracked* aFirst = new Tracked();
    aFirst->mOnDelete = [&anApp]() { anApp.DeferDelete(new Tracked()); };
    anApp.DeferDelete(aFirst);
    anApp.ProcessDeferredDeletes();
    EXPECT_EQ(Tracked::sDeleted, 2);
    EXPECT_TRUE(anApp.mDeferredDeletes.empty());
}

TEST(DeferredDelete, QueuedDuringTheLoopIsGoneAfterTheStep)
{
    Tracked::sDeleted = 0;
    // Queued from an update (depth 1): deleted at the end of that loop step.
    struct QueueingApp : LoopApp
    {
        bool mQueued = false;
        void UpdateFrame() override
        {
            LoopApp::UpdateFrame();
            if (!mQueued)
            {
                mQueued = true;
                DeferDelete(new Tracked());
            }
        }
    } aQueueing;
    aQueueing.RunUntilUpdate();
    EXPECT_EQ(Tracked::sDeleted, 1);
    EXPECT_TRUE(aQueueing.mDeferredDeletes.empty());
}

// A timing step outside the deciding and finishing phases (as a modal wait
// may call it) is a step with no update due: with nothing to draw it sleeps
// out the rest of the period, or reports that it would have to sleep.
TEST(MainLoop, TimingStepInAnyOtherPhaseSleepsWhenNothingIsDue)
{
    for (int aPhase : {0, 3})
    {
        SCOPED_TRACE(aPhase);
        LoopApp anApp;
        anApp.ResetTimingBase();
        anApp.mTestClock.Advance(3);
        anApp.mUpdateSinceLastDraw = false;
        anApp.mLoopPhase = aPhase;
        EXPECT_FALSE(anApp.TimingStep(false));
        EXPECT_EQ(anApp.mLoopPhase, 3);
        EXPECT_EQ(anApp.mTestClock.mSleepCount, 0);

        anApp.mLoopPhase = aPhase;
        uint32_t aBefore = anApp.mTestClock.mNow;
        EXPECT_TRUE(anApp.TimingStep(true));
        EXPECT_EQ(anApp.mTestClock.mSleepCount, 1);
        EXPECT_EQ(anApp.mTestClock.mLastSleep, 7u);
        EXPECT_EQ(anApp.mTestClock.mNow - aBefore, 7u);
        EXPECT_EQ(anApp.mSleepCount, 1);
        EXPECT_EQ(anApp.Count('U'), 0);
    }
}
