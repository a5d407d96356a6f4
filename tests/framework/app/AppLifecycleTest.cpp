// The application object started and stopped for real, headless: window
// system on SDL's dummy driver, the memory display, the system clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "framework/app/VornAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/os/Clock.h"
#include "platform/window/MessageBox.h"
#include "platform/os/SettingsStore.h"
#include "platform/os/SingleInstance.h"
#include "platform/window/Window.h"
#include "support/TestSupport.h"

using namespace Vorn;

namespace
{

// Counts destructions in a static so the test can tell whether the deferred delete queued before
// Start has run by the end of the run.
struct Tracked
{
    static int sDeleted;
    virtual ~Tracked() { sDeleted++; }
};
int Tracked::sDeleted = 0;

// An application of 320 x 240 at 32 bits whose product name and settings key are the same unique
// name, so each test gets its own settings entry and single-instance name.
class HeadlessApp : public VornAppBase
{
public:
    explicit HeadlessApp(const std::string& theName)
    {
        mProdName = theName;
        mRegKey = theName;
        mWidth = 320;
        mHeight = 240;
        mColorDepth = 32;
    }

    // Posts one VM_CLOSE when the update count equals mCloseAfterUpdates. The equality makes it
    // post only once, and 0 turns it off. The base update runs first, so the count checked is the
    // one after this frame.
    void UpdateFrame() override
    {
        VornAppBase::UpdateFrame();
        if (mCloseAfterUpdates > 0 && mUpdateCount == mCloseAfterUpdates && mMainWindow != nullptr)
            PostMessage(mMainWindow->GetHandle(), VM_CLOSE);
    }
    // Records the thread it ran on and sleeps mLoadingMs, so a test can make loading outlast the
    // run. The counter is atomic because this runs off the main thread.
    void LoadingThreadProc() override
    {
        mLoadingThreadId = std::this_thread::get_id();
        SleepMs(mLoadingMs);
        mLoadingRan++;
    }
    // Records the thread and the update count at the hand-over. mUpdatesAtHandOver stays -1 if the
    // hand-over never comes.
    void LoadingThreadCompleted() override
    {
        mCompletedOnThread = std::this_thread::get_id();
        mCompletedCalls++;
        mUpdatesAtHandOver = mUpdateCount;
    }
    // Notes whether loading had finished at the moment of saving, which shows whether the save
    // waited for the loading thread. It then saves as the base does.
    void SaveSettings() override
    {
        mLoadingDoneAtSave = mLoadingFinished;
        mSaves++;
        VornAppBase::SaveSettings();
    }

    int mCloseAfterUpdates = 0;
    uint32_t mLoadingMs = 0;
    std::atomic<int> mLoadingRan{0};
    std::thread::id mLoadingThreadId;
    std::thread::id mCompletedOnThread;
    int mCompletedCalls = 0;
    int mUpdatesAtHandOver = -1;
    bool mLoadingDoneAtSave = false;
    int mSaves = 0;
};

// Alt+Enter as the window procedure receives it, handled at once.
void PressAltEnter(VornAppBase& theApp)
{
    // The message is handed straight to WindowProc rather than through SDL, with 13 as the key of
    // the Alt+Enter named above.
    Message anAltEnter;
    anAltEnter.mWindow = theApp.mMainWindow->GetHandle();
    anAltEnter.mMessage = VM_SYSKEYDOWN;
    anAltEnter.mWParam = 13;
    theApp.WindowProc(anAltEnter);
    // WindowProc only queues what it receives, so the queue is drained here to apply the mode
    // change before the caller checks it.
    while (theApp.HandleQueuedMessage())
    {
    }
}

// Makes a name unique to this run, so tests that run together do not share settings or the
// single-instance lock.
std::string UniqueName(const char* theTag) { return VornTest::UniqueRunName(std::string("VornTest") + theTag); }

// Reads the value back from a fresh store loaded from the default file, not from the application,
// so it sees only what was actually written to disk.
uint32_t StoredDword(const std::string& theKey, const std::string& theName)
{
    Platform::SettingsStore aStore(Platform::SettingsStore::DefaultFilePath("vorn"));
    aStore.Load();
    // Stays 0xDEAD when GetDword finds no value; the case table below reads that as "not stored".
    uint32_t aValue = 0xDEADu;
    aStore.GetDword("SOFTWARE\\" + theKey, theName, aValue);
    return aValue;
}

} // namespace

TEST(AppLifecycle, StartsRunsAndStopsOnAClose)
{
    std::string aName = UniqueName("Run");
    Tracked::sDeleted = 0;
    {
        HeadlessApp anApp(aName);
        // Thirty updates with 50 ms of loading lets the loading thread finish and the hand-over
        // happen before the close.
        anApp.mCloseAfterUpdates = 30;
        anApp.mLoadingMs = 50;
        anApp.Init();
        ASSERT_TRUE(anApp.mInitialized);
        ASSERT_NE(anApp.mMainWindow, nullptr);
        ASSERT_NE(anApp.mDDInterface, nullptr);
        EXPECT_NE(anApp.mWidgetManager->GetImage(), nullptr);
        EXPECT_NE(anApp.mSoundManager, nullptr);
        EXPECT_NE(anApp.mMusicInterface, nullptr);
        // While the application lives, InProgress is stored as 1; after destruction it must read
        // 0.
        EXPECT_EQ(StoredDword(aName, "InProgress"), 1u);
        // Queued outside any loop: lives until the run has ended.
        anApp.DeferDelete(new Tracked());

        // Start returns only once the close posted by UpdateFrame has ended the loop.
        anApp.Start();

        EXPECT_TRUE(anApp.mShutdown);
        EXPECT_TRUE(anApp.mClosedByUser);
        EXPECT_GE(anApp.mUpdateCount, 30);
        EXPECT_EQ(Tracked::sDeleted, 1);
        EXPECT_EQ(anApp.mLoadingRan.load(), 1);
        EXPECT_EQ(anApp.mCompletedCalls, 1);
        // The completion call runs on the main thread, while the loading work runs on another
        // thread.
        EXPECT_EQ(anApp.mCompletedOnThread, std::this_thread::get_id());
        EXPECT_NE(anApp.mLoadingThreadId, std::this_thread::get_id());
        EXPECT_FALSE(anApp.mCursorThreadRunning);
        EXPECT_GE(anApp.mSaves, 1);
        EXPECT_FALSE(anApp.mSettingsSaveFailed);
    }
    // Checked after the scope ends, so this is what destruction left in the store.
    EXPECT_EQ(StoredDword(aName, "InProgress"), 0u);
    EXPECT_EQ(StoredDword(aName, "MusicVolume"), 50u);
    // Destruction clears the global application pointer.
    EXPECT_EQ(gFrameworkApp, nullptr);
}

TEST(AppLifecycle, QuittingDuringLoadingWaitsForTheThreadBeforeSaving)
{
    HeadlessApp anApp(UniqueName("Quit"));
    // Three updates against 400 ms of loading: the close comes while the loading thread still
    // sleeps.
    anApp.mCloseAfterUpdates = 3;
    anApp.mLoadingMs = 400;
    anApp.Init();
    anApp.Start();
    // The save saw mLoadingFinished set, so it waited for the thread to end.
    EXPECT_TRUE(anApp.mLoadingDoneAtSave);
    EXPECT_EQ(anApp.mLoadingRan.load(), 1);
    // The run ended before the hand-over: it never happened.
    EXPECT_EQ(anApp.mCompletedCalls, 0);
    EXPECT_DOUBLE_EQ(anApp.GetLoadProgress(), 0.0);
}

// Shutdown is called twice from the loading thread and once more from the main thread after Start
// returns; BeforeShutdown must still run only once.
TEST(AppLifecycle, ShutdownFromTheLoadingThreadEndsTheRunOnce)
{
    struct QuittingApp : HeadlessApp
    {
        using HeadlessApp::HeadlessApp;
        int mBeforeShutdownCalls = 0;
        void LoadingThreadProc() override
        {
            SleepMs(50);
            Shutdown();
            Shutdown();
        }
        void BeforeShutdown() override { mBeforeShutdownCalls++; }
    } anApp(UniqueName("Thread"));
    anApp.Init();
    anApp.Start();
    EXPECT_TRUE(anApp.mShutdown);
    EXPECT_EQ(anApp.mBeforeShutdownCalls, 1);
    anApp.Shutdown();
    EXPECT_EQ(anApp.mBeforeShutdownCalls, 1);
}

// A second program notifies the first through its single-instance name, and the first must restore
// its minimised window while it pumps messages.
TEST(AppLifecycle, AnotherStartRestoresAndRaisesTheWindow)
{
    std::string aName = UniqueName("Notify");
    HeadlessApp anApp(aName);
    anApp.Init();
    ASSERT_NE(anApp.mSingleInstance, nullptr);
    ASSERT_EQ(anApp.mSingleInstance->GetResult(), SingleInstance::Result::First);
    anApp.mMainWindow->Show();
    anApp.mMainWindow->Minimise();
    anApp.PumpMessages();
    ASSERT_TRUE(anApp.mMainWindow->IsMinimised());

    // What a second copy of the program does before it exits with code 0.
    ASSERT_TRUE(SingleInstance::NotifyFirstInstance(aName + "Mutex"));
    // At most 6000 rounds of 10 ms, about 60 s, ending as soon as the window is no longer
    // minimised.
    for (int i = 0; i < 6000 && anApp.mMainWindow->IsMinimised(); i++) // as long as a busy machine needs
    {
        SleepMs(10);
        anApp.PumpMessages();
    }
    EXPECT_FALSE(anApp.mMainWindow->IsMinimised());
    anApp.Shutdown();
}

// A 300 x 200 work area cannot hold the 320 x 240 window, so Init switches to full screen.
// Alt+Enter cannot undo it, and the override is cleared after the application is gone.
TEST(AppLifecycle, AWindowThatDoesNotFitStartsFullScreenForGood)
{
    PlatformRect aSmall;
    aSmall.mWidth = 300;
    aSmall.mHeight = 200;
    SetWorkAreaOverride(&aSmall);
    {
        HeadlessApp anApp(UniqueName("Fit"));
        anApp.Init();
        EXPECT_TRUE(anApp.mFullScreenForced);
        EXPECT_FALSE(anApp.mIsWindowed);
        EXPECT_FALSE(anApp.mIsPhysWindowed);
        PressAltEnter(anApp); // does not leave it
        EXPECT_FALSE(anApp.mIsPhysWindowed);
        anApp.Shutdown();
    }
    SetWorkAreaOverride(nullptr);
}

// Each Alt+Enter rebuilds the window in the other mode, and the widget manager still has a screen
// image after the switch.
TEST(AppLifecycle, AltEnterRecreatesTheWindowInTheOtherMode)
{
    HeadlessApp anApp(UniqueName("Mode"));
    anApp.Init();
    ASSERT_TRUE(anApp.mIsPhysWindowed);
    PressAltEnter(anApp);
    EXPECT_FALSE(anApp.mIsPhysWindowed);
    EXPECT_FALSE(anApp.mIsWindowed);
    EXPECT_NE(anApp.mWidgetManager->GetImage(), nullptr);
    PressAltEnter(anApp);
    EXPECT_TRUE(anApp.mIsPhysWindowed);
    anApp.Shutdown();
}

TEST(AppLifecycleDeathTest, EndingTheProcessWhileTheThreadsRunIsClean)
{
    // The threadsafe style runs the statement in a freshly started copy of the test program. The
    // child is then the only one with these threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct SlowApp : HeadlessApp
            {
                using HeadlessApp::HeadlessApp;
                // Loading sleeps 3 s, so the loading thread is still working when ExitProcess(1)
                // comes 50 ms later; the child must still end with code 1.
                void LoadingThreadProc() override { SleepMs(3000); }
            } anApp(UniqueName("Exit"));
            anApp.Init();
            anApp.StartCursorThread();
            anApp.StartLoadingThread();
            SleepMs(50);
            anApp.ExitProcess(1);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(AppLifecycleDeathTest, ASecondCopyNotifiesTheFirstAndExitsWithCodeZero)
{
    // The fast style runs the statement in a forked child, which shares the name the parent
    // already holds as first instance.
    GTEST_FLAG_SET(death_test_style, "fast");
    std::string aName = UniqueName("Second");
    HeadlessApp aFirst(aName);
    aFirst.Init();
    ASSERT_EQ(aFirst.mSingleInstance->GetResult(), SingleInstance::Result::First);
    EXPECT_EXIT(
        {
            HeadlessApp aSecond(aName);
            aSecond.Init();
            std::_Exit(3); // not reached: Init ends the second copy
        },
        ::testing::ExitedWithCode(0), "");
    // Only the parent gets here: the child ended inside Init.
    aFirst.Shutdown();
}

// An application destroyed while its loading thread still works (the run
// never reached its own wait) keeps what the thread uses until it is done.
TEST(AppLifecycle, DestroyingTheApplicationWaitsForTheLoadingThreadFirst)
{
    // Static because a thread can reach them without the local class capturing anything. They are
    // reset before each run.
    static std::atomic<int> sSeen{-1};
    static std::atomic<bool> sStarted{false};
    struct LoadingApp : HeadlessApp
    {
        using HeadlessApp::HeadlessApp;
        void LoadingThreadProc() override
        {
            sStarted = true;
            SleepMs(150);
            // 1 only if, 150 ms after starting, the widget manager and display still exist and the
            // width is still 320; otherwise 0. A destroyed application would fail this.
            sSeen = mWidgetManager != nullptr && mDDInterface != nullptr && mWidgetManager->mWidth == 320 ? 1 : 0;
        }
    };
    sSeen = -1;
    sStarted = false;
    {
        LoadingApp anApp(UniqueName("Wait"));
        anApp.Init();
        anApp.StartLoadingThread();
        // The thread is at work before the run ends (on a busy machine it
        // may start late, and a shut-down before it starts skips its work).
        while (!sStarted)
            SleepMs(1);
        // Shutdown and destruction come while the thread is still sleeping, so they must wait for
        // it before tearing down what it reads.
        anApp.Shutdown();
    }
    EXPECT_EQ(sSeen.load(), 1);
}

TEST(AppLifecycleDeathTest, WithoutAVideoSystemTheProgramSaysSoAndExitsWithCodeZero)
{
    // The environment is changed in a freshly started child only, so the parent keeps its working
    // driver.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
            HeadlessApp anApp(UniqueName("NoVideo"));
            anApp.Init();
            std::_Exit(3); // not reached
        },
        ::testing::ExitedWithCode(0), "You need DirectX: This application requires DirectX to run\\.");
}

// With mIsScreenSaver set, a second copy under the same name starts alongside the first instead of
// ending the process. It also turns off the one-copy rule and hides the cursor.
TEST(AppLifecycle, ScreensaverModeAllowsASecondCopyAndHidesTheCursor)
{
    std::string aName = UniqueName("Saver");
    HeadlessApp aFirst(aName);
    aFirst.Init();
    HeadlessApp aSecond(aName);
    aSecond.mIsScreenSaver = true;
    aSecond.Init(); // does not end the process
    EXPECT_TRUE(aSecond.mInitialized);
    EXPECT_FALSE(aSecond.mOnlyAllowOneCopyToRun);
    EXPECT_EQ(aSecond.mCursorNum, static_cast<int>(kCursorNone));
    aSecond.Shutdown();
    aFirst.Shutdown();
}

// The questions about 3-D drawing asked when the application is destroyed:
// after the setting changed without a verdict to keep, and whenever 3-D
// drawing could not start a frame during the run.
TEST(AppLifecycle, ExitQuestionsAboutHardwareAcceleration)
{
    // One run of the exit questions. mAnswer is what the message box sink returns.
    // mExpectedQuestions holds one letter per box, in order. For example OnNo asks S, gets VID_NO
    // and leaves Is3D unstored (0xDEAD). Kept asks nothing and stores 0.
    struct Case
    {
        const char* mTag;
        bool mChanged;
        bool mStoredBefore; // "Is3D" already stored (as 1)
        bool mIs3D;
        bool mSceneFailed;
        bool mScreenSaver;
        int mAnswer;
        const char* mExpectedQuestions; // S switched on, N not working
        uint32_t mExpectedStored;       // 0xDEAD: not stored
    };
    const Case kCases[] = {
        {"OnYes", true, false, true, false, false, VID_YES, "S", 1},
        {"OnNo", true, false, true, false, false, VID_NO, "S", 0xDEADu},
        {"OnNoSceneFailed", true, false, true, true, false, VID_NO, "S", 0xDEADu},
        {"Kept", true, true, false, false, false, VID_NO, "", 0},
        {"SceneNo", false, false, true, true, false, VID_NO, "N", 0},
        {"SceneYes", false, false, true, true, false, VID_YES, "N", 0xDEADu},
        {"SceneSaver", false, false, true, true, true, VID_NO, "", 0xDEADu},
        {"Nothing", false, false, true, false, false, VID_NO, "", 0xDEADu},
    };
    // Each case uses its own unique name, so no stored Is3D carries over from an earlier case.
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mTag);
        std::string aName = UniqueName(aCase.mTag);
        std::string aQuestions;
        {
            HeadlessApp anApp(aName);
            anApp.mIsScreenSaver = aCase.mScreenSaver;
            anApp.Init();
            ASSERT_NE(anApp.mDDInterface, nullptr);
            if (aCase.mStoredBefore)
                anApp.RegistryWriteBoolean("Is3D", true);
            anApp.m3DChangedThisRun = aCase.mChanged;
            anApp.mDDInterface->mIs3D = aCase.mIs3D;
            // Shutdown comes before the scene flag and the sink are set. The questions counted are
            // the ones asked when the application is destroyed at the end of the scope.
            anApp.Shutdown();
            gD3DSceneFailed = aCase.mSceneFailed;
            // The sink answers every box without showing it. Each question is classed by a phrase
            // in its text, and an unknown text adds '?', which fails the comparison.
            SetMessageBoxSink([&](const MessageBoxRequest& theBox) {
                if (theBox.mText.find(L"switched on during") != std::wstring::npos)
                    aQuestions += 'S';
                else if (theBox.mText.find(L"may not have been working") != std::wstring::npos)
                    aQuestions += 'N';
                else
                    aQuestions += '?';
                EXPECT_EQ(theBox.mFlags, static_cast<uint32_t>(VMB_YESNO | VMB_ICONQUESTION));
                return aCase.mAnswer;
            });
        }
        // Reset only after the destruction, so the sink is in place for every question.
        SetMessageBoxSink(nullptr);
        gD3DSceneFailed = false;
        EXPECT_EQ(aQuestions, aCase.mExpectedQuestions);
        EXPECT_EQ(StoredDword(aName, "Is3D"), aCase.mExpectedStored);
    }
}
