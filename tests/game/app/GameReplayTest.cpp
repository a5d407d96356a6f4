// A whole run of the real game recorded and replayed: the game application
// with the scene services the program installs (particles over the sample
// scene), headless, in the built program folder, gets a few hundred update
// steps of simulated input (mouse moves and clicks, keys, typed text, the
// wheel) and a close while it records a demo; the replay of that demo must
// see the same state at every update step, draw the same frames, and end
// with the same update count, random generator, player and written files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

#include "GameRunSupport.h"
#include "framework/app/AppTestSupport.h"
#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/particles/ParticleEmitter.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/scene/ParticleManager.h"
#include "game/scene/SceneServices.h"
#include "platform/os/Files.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/Messages.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;

constexpr int kCloseAfter = 240; // update steps of the recording before its close

uint64_t Mix(uint64_t theHash, uint64_t theValue) { return (theHash ^ theValue) * 0x100000001B3ull; }

uint64_t MixFloat(uint64_t theHash, float theValue)
{
    uint32_t aBits;
    std::memcpy(&aBits, &theValue, sizeof(aBits));
    return Mix(theHash, aBits);
}

// Every emitter of the particle manager: its state, time, random state and
// living particles (count and places).
std::string ParticleDigest()
{
    if (gParticleManager == nullptr)
        return "no particles";
    uint64_t aHash = 0xCBF29CE484222325ull;
    int aLiving = 0;
    for (int i = 0; i < gParticleManager->GetEmitterCount(); i++)
    {
        MP_Emitter* anEmitter = gParticleManager->GetEmitter(i);
        ParticleEmitter* aHandle = anEmitter->GetHandle();
        aHash = Mix(aHash, anEmitter->GetState());
        if (aHandle == nullptr)
            continue;
        aHash = MixFloat(Mix(aHash, aHandle->GetRandomState()), aHandle->GetTime());
        for (int t = 0; t < aHandle->GetTypeCount(); t++)
            for (const Particle& aParticle : aHandle->GetParticles(t))
            {
                aHash = MixFloat(MixFloat(MixFloat(aHash, aParticle.mX), aParticle.mY), aParticle.mSize);
                aLiving++;
            }
    }
    return "p" + std::to_string(aLiving) + ":" + std::to_string(aHash);
}

// One of the game's own window sizes (for a small desktop): a quarter of the
// pixels to draw at every step keeps the test quick.
class ReplayGameApp : public VornTest::GameDemoApp
{
public:
    ReplayGameApp(const std::string& theName, bool isScripted) : GameDemoApp(theName, 640, 480), mScripted(isScripted) {}

    void UpdateFrame() override
    {
        // The recording machine is also slow: it measures 5 frames a second.
        if (mScripted)
            mFPS = 5;
        CGameApp::UpdateFrame();
        mStallWatch.Updated();
        mUpdatesSeen = mUpdateCount;
        std::string aLine = "u" + std::to_string(mUpdateCount) + " h" + std::to_string(mHandOverDone);
        aLine += " x" + std::to_string(mWidgetManager->mLastMouseX) + "," + std::to_string(mWidgetManager->mLastMouseY);
        aLine += " b" + std::to_string(mWidgetManager->mDownButtons) + " k" + std::to_string(mWidgetManager->mKeyDown['A']);
        aLine += " c" + std::to_string(mCursorNum) + " f" + std::to_string(GetLowFpsSeconds()) + " " + ParticleDigest();
        if (CPlayerProfile* aProfile = GetCurrentProfile())
            aLine += " $" + std::to_string(aProfile->mMoney);
        mStates.push_back(aLine);
        if (mScripted)
            Script();
    }

    // The recording machine is busy: its loading thread starts its work only
    // after update step 30, while the replaying one loads at once. The
    // replay must not show the difference. The wait is for the steps, not
    // for a time (a busy machine may take long to make 30); its bound only
    // keeps a broken run from hanging.
    void LoadingThreadProc() override
    {
        for (int i = 0; mScripted && i < 30000 && mUpdatesSeen < 30 && !mShutdownRequested; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        CGameApp::LoadingThreadProc();
    }

    // The frame just drawn, by the update step it shows.
    bool DrawScreen() override
    {
        bool aDrawn = CGameApp::DrawScreen();
        DDImage* aScreen = mDDInterface != nullptr ? mDDInterface->GetScreenImage() : nullptr;
        const uint32_t* aPixels = aScreen != nullptr ? aScreen->GetPixels() : nullptr;
        if (aPixels != nullptr)
        {
            uint64_t aHash = 0xCBF29CE484222325ull;
            for (int i = 0; i < aScreen->mWidth * aScreen->mHeight; i++)
                aHash = Mix(aHash, aPixels[i]);
            mFrames[mUpdateCount] = aHash;
        }
        return aDrawn;
    }

    // Recording only: what a player does, at fixed steps.
    void Script()
    {
        WindowHandle aWindow = mMainWindow->GetHandle();
        int n = mUpdateCount;
        if (n >= 10 && n < 250 && n % 3 == 0)
            SimulateMouseMove(aWindow, 20 + (n * 7) % 600, 20 + (n * 13) % 440); // far and near moves
        switch (n)
        {
        case 40:
            SimulateMouseButton(aWindow, 0, true, 400, 300);
            SimulateMouseButton(aWindow, 0, false, 400, 300);
            break;
        case 70: SimulateMouseButton(aWindow, 1, true, 320, 240); break;
        case 73: SimulateMouseButton(aWindow, 1, false, 320, 240); break;
        case 100: SimulateKey(aWindow, 'A', true); break;
        case 104: SimulateKey(aWindow, 'A', false); break;
        case 130: SimulateText(aWindow, "zelk \xc3\xa9"); break;
        case 160: SimulateKey(aWindow, VKEY_RETURN, true); break;
        case 161: SimulateKey(aWindow, VKEY_RETURN, false); break;
        case 190: SimulateWheel(aWindow, -2); break;
        case 220:
            SimulateMouseButton(aWindow, 0, true, 500, 200);
            SimulateMouseMove(aWindow, 520, 220);
            SimulateMouseButton(aWindow, 0, false, 520, 220);
            break;
        default: break;
        }
        // Frames are drawn at every step once loading is over: the run goes
        // on for a while after the hand-over, however late it came.
        if (mHandOverStep >= 0 && n >= std::max(kCloseAfter, mHandOverStep + 60) && !mClosePosted)
        {
            mClosePosted = true;
            PostMessage(aWindow, VM_CLOSE);
        }
    }

    void LoadingThreadCompleted() override
    {
        mHandOverStep = mUpdateCount;
        CGameApp::LoadingThreadCompleted();
    }

    bool mScripted;
    bool mClosePosted = false;
    int mHandOverStep = -1;
    std::atomic<int> mUpdatesSeen{0};
    std::vector<std::string> mStates;
    std::map<int, uint64_t> mFrames;
};

struct GameRun
{
    std::vector<std::string> mStates;
    std::map<int, uint64_t> mFrames;
    int mUpdateCount = 0;
    int mNextDraw = 0;
    bool mFailed = true;
    bool mStalled = false;
    bool mHandOver = false;
    std::string mError;
    std::wstring mPlayer;
    int mMoney = -1;
    int mLevel = -1;
    std::wstring mProfileFile;
};

GameRun RunGame(const std::string& theName, const std::string& theDemo, bool record)
{
    GameRun aRun;
    {
        ReplayGameApp anApp(theName, record);
        InstallSceneServices(anApp);
        if (!VornTest::StartGameDemo(anApp, theDemo, record, aRun.mError))
            return aRun;
        anApp.Start();
        aRun.mStates = anApp.mStates;
        aRun.mFrames = anApp.mFrames;
        aRun.mUpdateCount = anApp.mUpdateCount;
        aRun.mFailed = anApp.mDemoFailed;
        aRun.mStalled = anApp.mStalled;
        aRun.mHandOver = anApp.mHandOverDone;
        aRun.mError = anApp.mDemoError;
        if (CPlayerProfile* aProfile = anApp.GetCurrentProfile())
        {
            aRun.mPlayer = aProfile->mName;
            aRun.mMoney = aProfile->mMoney;
            aRun.mLevel = aProfile->mLevel;
        }
        aRun.mProfileFile = anApp.GetUserManager()->GetFilePath();
    }
    // Drawn after the run: the generator's place after every draw it made.
    aRun.mNextDraw = RandomInt(1000000);
    return aRun;
}

std::string ReadText(const std::wstring& thePath)
{
    std::vector<uint8_t> aBytes;
    if (!Platform::ReadWholeFile(WStringToString(thePath), aBytes))
        return "(unreadable)";
    return std::string(aBytes.begin(), aBytes.end());
}

TEST(GameReplayTest, ARecordedRunOfTheGameReplaysStepForStepToTheSameEnd)
{
    ScratchFolder aFolder;
    VornTest::GameRunScope aScope(aFolder, {});
    ASSERT_TRUE(aScope.Entered()) << "build the content first";
    const std::string aName = "VornGameReplay" + std::to_string(getpid());
    const std::string aDemo = aFolder.Path("game.dmo");

    // A player who has played before: the run starts from their profile.
    {
        CUserManager aPlayers(StringToWString(aFolder.Path("data/" + aName + "/")));
        ASSERT_TRUE(aPlayers.CreateProfile(L"Mir\x00e9n", false));
        aPlayers.GetCurrentProfile()->mMoney = 777;
        aPlayers.GetCurrentProfile()->mLevel = 2;
        ASSERT_TRUE(aPlayers.Save());
    }

    GameRun aRecorded = RunGame(aName, aDemo, true);
    ASSERT_FALSE(aRecorded.mFailed) << aRecorded.mError;
    ASSERT_TRUE(aRecorded.mHandOver);
    ASSERT_GE(aRecorded.mStates.size(), 30u);
    EXPECT_NE(aRecorded.mStates[28].find(" h0"), std::string::npos); // it loaded while the game ran
    ASSERT_GE(aRecorded.mUpdateCount, kCloseAfter);
    ASSERT_TRUE(Platform::FileExists(aDemo));
    EXPECT_EQ(aRecorded.mPlayer, L"Mir\x00e9n");
    EXPECT_EQ(aRecorded.mMoney, 777);
    EXPECT_EQ(aRecorded.mLevel, 2);
    // The run saw the script's input, and its particles moved.
    std::string anAll;
    for (const std::string& aLine : aRecorded.mStates)
        anAll += aLine + "\n";
    EXPECT_NE(anAll.find(" x400,300 b0"), std::string::npos);
    EXPECT_NE(anAll.find(" x320,240 b2"), std::string::npos);
    EXPECT_NE(anAll.find(" k1"), std::string::npos);
    EXPECT_EQ(anAll.find("no particles"), std::string::npos);
    EXPECT_EQ(aRecorded.mStates.back().find(" p0:"), std::string::npos); // bubbles and sparkles live
    EXPECT_GE(aRecorded.mFrames.size(), 50u);
    std::set<uint64_t> aPictures;
    for (const auto& aFrame : aRecorded.mFrames)
        aPictures.insert(aFrame.second);
    EXPECT_GT(aPictures.size(), aRecorded.mFrames.size() / 2); // the scene moves from frame to frame
    std::string aRecordedProfiles = ReadText(aRecorded.mProfileFile);

    GameRun aReplayed = RunGame(aName, aDemo, false);
    EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
    EXPECT_FALSE(aReplayed.mStalled);
    EXPECT_EQ(aReplayed.mUpdateCount, aRecorded.mUpdateCount);
    ASSERT_EQ(aReplayed.mStates.size(), aRecorded.mStates.size());
    for (size_t i = 0; i < aRecorded.mStates.size(); i++)
        ASSERT_EQ(aReplayed.mStates[i], aRecorded.mStates[i]) << "update " << i + 1;
    // Every frame both runs drew at an update step is the same picture, but
    // for the step of the loading thread's hand-over: the recording hands
    // over just before the next update, after that step's last frame, the
    // replay as it reads the hand-over, before it.
    int aHandOverStep = 0;
    while (aHandOverStep < int(aRecorded.mStates.size()) &&
           aRecorded.mStates[aHandOverStep].find(" h1") == std::string::npos)
        aHandOverStep++;
    int aShared = 0;
    for (const auto& [aStep, aHash] : aReplayed.mFrames)
    {
        auto it = aRecorded.mFrames.find(aStep);
        if (it == aRecorded.mFrames.end() || aStep == aHandOverStep)
            continue;
        aShared++;
        EXPECT_EQ(aHash, it->second) << "the frame of update " << aStep;
    }
    EXPECT_GE(aShared, 50);
    EXPECT_EQ(aReplayed.mNextDraw, aRecorded.mNextDraw);
    EXPECT_EQ(aReplayed.mPlayer, aRecorded.mPlayer);
    EXPECT_EQ(aReplayed.mMoney, aRecorded.mMoney);
    EXPECT_EQ(aReplayed.mLevel, aRecorded.mLevel);
    // The replay wrote its players' file into the scratch copy, the same
    // bytes as the recording wrote into the player's folder.
    EXPECT_NE(aReplayed.mProfileFile.find(L"_replay/"), std::wstring::npos);
    EXPECT_EQ(ReadText(aReplayed.mProfileFile), aRecordedProfiles);
    EXPECT_EQ(ReadText(aRecorded.mProfileFile), aRecordedProfiles);

}

} // namespace
