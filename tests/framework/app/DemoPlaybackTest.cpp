// The controls of a running playback: typed characters, the jump to a
// time, the marker list's lines, the sound key, the fast-forward of the
// main loop, and the developer keys.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "framework/app/TweakableConstants.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Buffer.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/VirtualKeys.h"

using namespace Vorn;

TEST(DemoPlayback, CharactersSetSpeedJumpsAndPause)
{
    const struct
    {
        const char* mKeys;
        double mSpeed;
        int mTarget;
        bool mPaused;
        bool mFastForward;
    } kCases[] = {
        {"7", 1.0, 57000, false, false},    {"0", 1.0, 60000, false, false}, {"4", 1.0, 48000, false, false},
        {"5", 1.0, 51000, false, false},    {"6", 1.0, 54000, false, false}, {"8", 1.0, 59000, false, false},
        {"9", 1.0, 59500, false, false},    {"+", 1.5, 0, false, false},     {"++-", 1.5, 0, false, false},
        {"++=", 1.0, 0, false, false},      {"p", 1.0, 0, true, false},      {"Pp", 1.0, 0, false, false},
        {"m", 1.0, 0, false, true},         {"n", 1.0, 101, false, false},   {"x?", 1.0, 0, false, false},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mKeys);
        VornTest::LoopApp anApp;
        anApp.mDemoLength = 60000;
        anApp.mUpdateCount = 100;
        for (const char* c = aCase.mKeys; *c != 0; c++)
            anApp.DemoPlaybackChar(*c);
        EXPECT_DOUBLE_EQ(anApp.mSpeed, aCase.mSpeed);
        EXPECT_EQ(anApp.mFastForwardToUpdateNum, aCase.mTarget);
        EXPECT_EQ(anApp.mPaused, aCase.mPaused);
        EXPECT_EQ(anApp.mFastForwarding, aCase.mFastForward);
        EXPECT_EQ(anApp.mFastForwardDrawRequest, std::string(aCase.mKeys) == "n");
    }
}

TEST(DemoPlayback, TypedTimesCountBackFromTheEnd)
{
    const struct
    {
        const char* mText;
        int mTarget;
    } kCases[] = {
        {"0:10", 58900}, {"1:30", 50900}, {"10", 58900}, {"2:00:00", -1}, {"", 59900}, {"abc", 59900}, {"0:0:5", 59400},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mText);
        VornAppBase anApp;
        anApp.mDemoLength = 60000;
        anApp.JumpToDemoTime(aCase.mText);
        EXPECT_EQ(anApp.mFastForwardToUpdateNum, aCase.mTarget);
    }
}

TEST(DemoPlayback, TheMarkerListShowsMarkersAheadWithTheirTimeBeforeTheEnd)
{
    VornAppBase anApp;
    anApp.mDemoLength = 90000;
    anApp.mDemoMarkerList = {{"early", 100}, {"middle", 30000}, {"late", 89900}};
    anApp.mUpdateCount = 100;
    std::vector<int> aSteps;
    std::vector<std::wstring> aLines = anApp.DemoMarkerLines(&aSteps);
    ASSERT_EQ(aLines.size(), 2u);
    EXPECT_EQ(aLines[0], L"middle (00:10:00)");
    EXPECT_EQ(aLines[1], L"late (00:00:01)");
    EXPECT_EQ(aSteps, (std::vector<int>{30000, 89900}));
}

TEST(DemoPlayback, TheSoundKeyTwiceGivesBothVolumesBack)
{
    VornAppBase anApp;
    anApp.SetMusicVolume(0.6);
    anApp.SetSfxVolume(0.3);
    anApp.ToggleDemoSound();
    EXPECT_EQ(anApp.GetMusicVolume(), 0.0);
    EXPECT_EQ(anApp.GetSfxVolume(), 0.0);
    anApp.DemoPlaybackChar('s');
    EXPECT_DOUBLE_EQ(anApp.GetMusicVolume(), 0.6);
    EXPECT_DOUBLE_EQ(anApp.GetSfxVolume(), 0.3);
}

TEST(DemoPlayback, AJumpRunsUpdatesWithoutWaitingAndStopsAtTheTarget)
{
    VornTest::LoopApp anApp;
    anApp.mPlayingDemo = true;
    anApp.mFastForwardToUpdateNum = 300;
    uint32_t aStart = anApp.mTestClock.mNow;
    for (int i = 0; i < 2000 && anApp.mUpdateCount < 300; i++)
        anApp.LoopStep(nullptr);
    EXPECT_EQ(anApp.mUpdateCount, 300);
    // 3 s of play in no time: the clock did not move.
    EXPECT_EQ(anApp.mTestClock.mNow, aStart);
    // Muted while jumping, and no longer once the target is reached.
    EXPECT_FALSE(anApp.mMutedForFastForward);
    EXPECT_FALSE(anApp.IsMuted());
    // Then the replay runs at its normal pace again.
    anApp.RunUntil(aStart + 1000);
    EXPECT_NEAR(anApp.mUpdateCount, 400, 2);
}

TEST(DemoPlayback, AJumpOrFullSpeedEndsWithTheReplaysLastEvent)
{
    // A demo of 20 steps whose last event, a key down, came at step 5 (a run
    // that ended without a close, such as one stopped by a signal).
    // Magic, version 2, seed, version text, an empty marker block, the length.
    std::vector<uint8_t> aFile = {0x78, 0xEF, 0xBE, 0x42, 2, 0, 0, 0, 9, 0, 0, 0, 3, 0, '1', '.', '0', 4, 0, 0, 0,
                                  0,    0,    0,    0,    20, 0, 0, 0};
    Buffer anEvents;
    int32_t aLast = 0;
    WriteDemoHeader(anEvents, aLast, 5);
    DemoEvent aKey;
    aKey.mCode = kDemoKeyDown;
    aKey.mA = 'A';
    WriteDemoBody(anEvents, aKey);
    aFile.insert(aFile.end(), anEvents.GetData(), anEvents.GetData() + anEvents.GetDataLen());
    for (char aControl : {'0', 'm'})
    {
        SCOPED_TRACE(aControl);
        VornTest::LoopApp anApp;
        anApp.mProductVersion = "1.0";
        std::string anError;
        ASSERT_TRUE(anApp.LoadDemoBytes(aFile.data(), aFile.size(), anError)) << anError;
        anApp.mPlayingDemo = true;
        anApp.mDemoActive = true;
        anApp.DemoPlaybackChar(aControl);
        uint32_t aStart = anApp.mTestClock.mNow;
        for (int i = 0; i < 200; i++)
            anApp.LoopStep(nullptr);
        EXPECT_EQ(anApp.mUpdateCount, 5);
        EXPECT_TRUE(anApp.mWidgetManager->mKeyDown['A']);
        // The jump is over: the sound is back and the loop waits (the clock
        // moves) instead of spinning at full speed.
        EXPECT_FALSE(anApp.mFastForwarding);
        EXPECT_FALSE(anApp.mMutedForFastForward);
        EXPECT_FALSE(anApp.IsMuted());
        EXPECT_LT(anApp.RunUntil(aStart + 1000), 10000);
        EXPECT_FALSE(anApp.mDemoFailed);
    }
}

TEST(DemoPlayback, DeveloperKeys)
{
    VornTest::LoopApp anApp;
    const struct
    {
        int mKey;
        bool mShift;
        bool mCtrl;
        bool mResult;
        int mStepMode;
        double mSpeed;
        bool mShowFPS;
        int mFPSMode;
    } kCases[] = {
        {VKEY_F10, false, false, true, 1, 1.0, false, 0},  {VKEY_F10, true, false, true, 0, 1.0, false, 0},
        {VKEY_F10, false, true, true, 0, 0.25, false, 0},  {VKEY_F10, false, true, true, 0, 1.0, false, 0},
        {VKEY_F3, false, false, false, 0, 1.0, true, 0},   {VKEY_F3, false, false, false, 0, 1.0, false, 0},
        {VKEY_F3, true, false, false, 0, 1.0, true, 1},    {VKEY_F3, true, false, false, 0, 1.0, true, 0},
        {'Q', false, false, false, 0, 1.0, true, 0},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mKey);
        anApp.mShiftDown = aCase.mShift;
        anApp.mCtrlDown = aCase.mCtrl;
        EXPECT_EQ(anApp.HandleDebugKey(aCase.mKey), aCase.mResult);
        EXPECT_EQ(anApp.mStepMode, aCase.mStepMode);
        EXPECT_DOUBLE_EQ(anApp.mSpeed, aCase.mSpeed);
        EXPECT_EQ(anApp.mShowFPS, aCase.mShowFPS);
        EXPECT_EQ(anApp.mShowFPSMode, aCase.mFPSMode);
    }
}

TEST(DemoPlayback, CtrlRRereadsTheTweakableConstants)
{
    ResetModValues();
    VornTest::LoopApp anApp;
    anApp.mWidgetManager->mKeyDown['X'] = true;
    anApp.mAltDown = true; // Alt+R never reaches the key handler; Ctrl+R does
    EXPECT_FALSE(anApp.HandleDebugKey('R'));
    EXPECT_EQ(GetModValMessage(), "");
    anApp.mAltDown = false;
    anApp.mCtrlDown = true;
    EXPECT_FALSE(anApp.HandleDebugKey('R'));
    EXPECT_NE(GetModValMessage().find("No file changes detected"), std::string::npos);
    // Nothing was reread: the key table is cleared.
    EXPECT_FALSE(anApp.mWidgetManager->mKeyDown['X']);
}
