#pragma once
// The sample game's path as one run of the real game, headless at 1024 x 768
// in the built program folder: recorded with the scripted player, or replayed
// from a demo. Every update step leaves a line of the game's state (board,
// mouse, money, level, dialogs, the random generator's next draw, the board's
// own state) whose hash the replays compare step for step. Frames are drawn
// only from a chosen update on (the end's picture), so the run stays quick.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../app/GameRunSupport.h"
#include "ScriptedPlayer.h"
#include "framework/app/AppTestSupport.h"
#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "game/app/GameApp.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/InstallGame.h"
#include "game/app/XmlNode.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/match/ChainBoard.h"
#include "game/boards/match/SwapBoard.h"
#include "game/dialogs/GameDialogs.h"
#include "game/minigames/MiniGames.h"
#include "game/scene/SceneServices.h"
#include "game/scene/SceneViewBoard.h"
#include "game/store/OpeningScreens.h"
#include "game/store/StoreInstall.h"
#include "platform/os/Files.h"
#include "platform/window/Messages.h"

namespace VornTest
{

inline uint64_t FlowMix(uint64_t theHash, uint64_t theValue) { return (theHash ^ theValue) * 0x100000001B3ull; }

inline uint32_t FlowHash32(const std::string& theText)
{
    uint64_t aHash = 0xCBF29CE484222325ull;
    for (unsigned char c : theText)
        aHash = FlowMix(aHash, c);
    return static_cast<uint32_t>(aHash ^ (aHash >> 32));
}

inline std::string FlowFloat(float theValue)
{
    uint32_t aBits;
    std::memcpy(&aBits, &theValue, sizeof(aBits));
    return std::to_string(aBits);
}

// The board's own state: the grid's kinds and counts, the scene's finds.
inline std::string FlowBoardState(Vorn::Widget* theBoard)
{
    using namespace Vorn;
    std::string aLine;
    if (auto* aSwap = dynamic_cast<CSwapBoard*>(theBoard); aSwap != nullptr && aSwap->GetCellManager() != nullptr)
    {
        aLine = "swap ";
        for (int r = 0; r < gSwapGridRows; r++)
            for (int c = 0; c < gSwapGridColumns; c++)
            {
                CSwapCell* aCell = aSwap->GetCellManager()->GetCell(c, r);
                aLine += aCell == nullptr ? '.' : static_cast<char>('A' + aCell->GetConfig().kind % 26);
            }
        CSwapCell* aSelected = aSwap->GetCellManager()->GetSelectedCell();
        aLine += " o" + FlowFloat(aSwap->GetOxygen()) + " t" + FlowFloat(aSwap->GetPlayTime()) + " s" +
                 std::to_string(aSwap->GetCellManager()->GetState()) + " c" +
                 (aSelected != nullptr ? std::to_string(aSelected->GetColumn() * 8 + aSelected->GetRow()) : "-");
    }
    else if (auto* aChain = dynamic_cast<CChainBoard*>(theBoard);
             aChain != nullptr && aChain->GetCellManager() != nullptr)
    {
        CChainCellManager& aManager = *aChain->GetCellManager();
        aLine = "chain ";
        for (int r = 0; r < gChainGridRows; r++)
            for (int c = 0; c < gChainGridColumns; c++)
                if (CChainCell* aCell = aManager.GetCell(c, r))
                    aLine += aCell->mType.name.empty() ? '?' : aCell->mType.name[0];
        aLine += " p" + std::to_string(aManager.mPlayerCount) + " a" + std::to_string(aManager.mAiCount) + " o" +
                 FlowFloat(aChain->mPlayerOxygen);
    }
    else if (auto* aScene = dynamic_cast<CHoBoard*>(theBoard))
    {
        aLine = "ho ";
        for (const CHiddenObjectEntry& anEntry : aScene->GetEntries())
            aLine += anEntry.mCompleted ? '+' : '-';
        aLine += " held:" + aScene->GetHeldItemName() + " f" + std::to_string(aScene->GetFlights().size());
    }
    return aLine;
}

// The game at one update step, as the replays compare it.
inline std::string FlowStateLine(Vorn::CGameApp& theApp)
{
    using namespace Vorn;
    std::string aLine = "u" + std::to_string(theApp.mUpdateCount);
    Widget* aBoard = theApp.GetCurrentBoard();
    aLine += aBoard == nullptr ? " none" : std::string(" ") + typeid(*aBoard).name();
    aLine += " x" + std::to_string(theApp.mWidgetManager->mLastMouseX) + "," +
             std::to_string(theApp.mWidgetManager->mLastMouseY) + " b" +
             std::to_string(theApp.mWidgetManager->mDownButtons) + " d" + std::to_string(theApp.CountDialogs());
    // The generator's next draw, from a copy: the game's own draws stay as
    // they are.
    MersenneTwister aCopy = gRandom;
    aLine += " r" + std::to_string(aCopy.Next());
    if (CPlayerProfile* aProfile = theApp.GetCurrentProfile())
        aLine += " $" + std::to_string(aProfile->mMoney) + " l" + std::to_string(aProfile->mLevel) + " f" +
                 std::to_string(aProfile->GetFlags().size()) + " p" + std::to_string(aProfile->GetPurchaseCount());
    return aLine + " " + FlowBoardState(aBoard);
}

// One run of the path: recording with the scripted player when asked, else
// a replay. Frames are drawn from update mDrawFrom on.
class FlowApp : public GameDemoApp
{
public:
    static constexpr uint32_t kFlowSeed = 20261215;

    FlowApp(bool isScripted, int theDrawFrom)
        : GameDemoApp("VornFlow" + std::to_string(getpid()), 1024, 768), mDrawFrom(theDrawFrom), mPlayer(isScripted ? new ScriptedPlayer(*this) : nullptr)
    {
    }

    // Every recording draws from the same seed: with the hand-over at a
    // fixed step, the scripted path is the same run each time.
    void BeforeCreateWindow() override
    {
        if (mRecordingDemo)
        {
            mRandSeed = kFlowSeed;
            Vorn::SeedRandom(kFlowSeed);
        }
        CGameApp::BeforeCreateWindow();
    }

    void UpdateFrame() override
    {
        CGameApp::UpdateFrame();
        mStallWatch.Updated();
        std::string aLine = FlowStateLine(*this);
        mHashes.push_back(FlowHash32(aLine));
        if (const char* aTrace = std::getenv("VORN_FLOW_STATES"))
            std::fprintf(stderr, "%s %s\n", aTrace, aLine.c_str());
        if (mPlayer == nullptr)
            return;
        // The recording waits for the loading thread in its first step, so
        // the hand-over comes at the same step in every recording (the makers'
        // logos outlast the loading: the path does not change by it). The
        // wait is for the thread, however long a busy machine takes; its
        // bound only keeps a broken run from hanging.
        for (int i = 0; LoadingThreadRunning() && i < 60000; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        mPlayer->Step();
        if (mClosePosted)
            return;
        if (mPlayer->Failed())
        {
            mClosePosted = true;
            PostMessage(mMainWindow->GetHandle(), Vorn::VM_CLOSE);
        }
        else if (mPlayer->Done())
        {
            // One frame of the end is drawn, then the run closes.
            if (mDrawFrom < 0)
                mDrawFrom = mUpdateCount + 1;
            else if (mUpdateCount > mDrawFrom)
            {
                mClosePosted = true;
                PostMessage(mMainWindow->GetHandle(), Vorn::VM_CLOSE);
            }
        }
    }

    bool DrawScreen() override
    {
        if (mDrawFrom < 0 || mUpdateCount < mDrawFrom)
            return false;
        bool aDrawn = CGameApp::DrawScreen();
        Vorn::DDImage* aScreen = mDDInterface != nullptr ? mDDInterface->GetScreenImage() : nullptr;
        if (aScreen != nullptr && aScreen->GetPixels() != nullptr)
        {
            mFrameStep = mUpdateCount;
            mFrameWidth = aScreen->mWidth;
            mFrameHeight = aScreen->mHeight;
            mFrame.assign(aScreen->GetPixels(), aScreen->GetPixels() + mFrameWidth * mFrameHeight);
        }
        return aDrawn;
    }

    int mDrawFrom;
    std::unique_ptr<ScriptedPlayer> mPlayer;
    bool mClosePosted = false;
    std::vector<uint32_t> mHashes;
    std::vector<uint32_t> mFrame;
    int mFrameStep = -1;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
};

// What a run leaves for the checks.
struct FlowRun
{
    bool mStarted = false;
    bool mDemoFailed = true;
    std::string mDemoError;
    bool mStalled = false;
    bool mDone = false;
    std::string mFailure;
    std::string mStage;
    std::vector<std::string> mStages;
    std::vector<std::pair<int, std::string>> mCheckpoints;
    std::vector<uint32_t> mHashes;
    int mUpdateCount = 0;
    int mNextDraw = -1;
    std::string mBoardKind;
    int mDialogs = -1;
    std::vector<uint32_t> mFrame;
    int mFrameStep = -1;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    // The profile in memory at the end, as the profile file writes it, and
    // the profile file read back.
    bool mHasProfile = false;
    std::wstring mName;
    int mMoney = 0;
    int mLevel = -1;
    int mLetterTextId = 0;
    std::map<std::string, std::string> mFlags;
    std::vector<Vorn::CPurchaseRecord> mPurchases;
    std::string mProfileInMemory;
    std::string mProfileOnDisk;
    std::wstring mProfileFile;
};

inline std::string PrintProfile(const Vorn::CPlayerProfile& theProfile)
{
    Vorn::CXmlNode aNode;
    aNode.mName = "user";
    theProfile.WriteXml(aNode);
    return Vorn::PrintXmlTree(aNode);
}

inline FlowRun RunFlow(const std::string& theDemo, bool record, int theDrawFrom = -1)
{
    FlowRun aRun;
    {
        FlowApp anApp(record, theDrawFrom);
        Vorn::InstallGame(anApp);
        if (!StartGameDemo(anApp, theDemo, record, aRun.mDemoError))
            return aRun;
        aRun.mStarted = true;
        anApp.Start();
        aRun.mDemoFailed = anApp.mDemoFailed;
        if (!anApp.mDemoError.empty())
            aRun.mDemoError = anApp.mDemoError;
        aRun.mStalled = anApp.mStalled;
        if (anApp.mPlayer != nullptr)
        {
            aRun.mDone = anApp.mPlayer->Done();
            aRun.mFailure = anApp.mPlayer->Failure();
            aRun.mStage = anApp.mPlayer->Stage();
            aRun.mStages = anApp.mPlayer->Stages();
            aRun.mCheckpoints = anApp.mPlayer->Checkpoints();
        }
        aRun.mHashes = anApp.mHashes;
        aRun.mUpdateCount = anApp.mUpdateCount;
        Vorn::Widget* aBoard = anApp.GetCurrentBoard();
        aRun.mBoardKind = aBoard == nullptr ? "none" : typeid(*aBoard).name();
        aRun.mDialogs = anApp.CountDialogs();
        aRun.mFrame = anApp.mFrame;
        aRun.mFrameStep = anApp.mFrameStep;
        aRun.mFrameWidth = anApp.mFrameWidth;
        aRun.mFrameHeight = anApp.mFrameHeight;
        if (Vorn::CPlayerProfile* aProfile = anApp.GetCurrentProfile())
        {
            aRun.mHasProfile = true;
            aRun.mName = aProfile->mName;
            aRun.mMoney = aProfile->mMoney;
            aRun.mLevel = aProfile->mLevel;
            aRun.mLetterTextId = aProfile->GetLetterTextId();
            aRun.mFlags = aProfile->GetFlags();
            for (const auto& aPurchase : aProfile->GetPurchases())
                aRun.mPurchases.push_back(*aPurchase);
            aRun.mProfileInMemory = PrintProfile(*aProfile);
        }
        aRun.mProfileFile = anApp.GetUserManager()->GetFilePath();
    }
    // The players' file as a next start reads it.
    std::wstring aFolder = aRun.mProfileFile.substr(0, aRun.mProfileFile.size() - std::wstring(L"profiles.xml").size());
    Vorn::CUserManager aPlayers(aFolder);
    if (Vorn::CPlayerProfile* aProfile = aPlayers.GetCurrentProfile())
        aRun.mProfileOnDisk = PrintProfile(*aProfile);
    // Drawn after the run: the generator's place after every draw it made.
    aRun.mNextDraw = Vorn::RandomInt(1000000);
    return aRun;
}

} // namespace VornTest
