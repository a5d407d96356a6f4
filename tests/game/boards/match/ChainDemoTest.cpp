// A recorded game of the first chain level replayed: the game application
// headless in the built program folder opens the level (VORN_LEVEL), clicks
// its scene away and plays chains of three with simulated presses, drags and
// releases while the opponent takes its turns; the replay of the demo must
// end with the same grid, counts, oxygen, random generator and profile.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "../../app/GameRunSupport.h"
#include "framework/app/AppTestSupport.h"
#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/boards/match/ChainBoard.h"
#include "game/scene/SceneServices.h"
#include "platform/os/Files.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;

constexpr int kCloseAfter = 1500; // update steps of the recording before its close

// The board's state: grid kinds, counts, turn, reserves and play time.
std::string BoardState(CChainBoard* theBoard)
{
    if (theBoard == nullptr || theBoard->GetCellManager() == nullptr)
        return "no board";
    CChainCellManager& aManager = *theBoard->GetCellManager();
    std::string aText;
    for (int r = 0; r < gChainGridRows; r++)
        for (int c = 0; c < gChainGridColumns; c++)
            if (CChainCell* aCell = aManager.GetCell(c, r))
                aText += aCell->mType.name.empty() ? '?' : aCell->mType.name[0];
    return aText + FormatString(" p%d a%d t%d o%.3f/%.3f s%.1f T%.2f", aManager.mPlayerCount, aManager.mAiCount,
                                aManager.IsAiTurn(), theBoard->mPlayerOxygen, theBoard->mAiOxygen, theBoard->mSlide,
                                theBoard->mPlayTime);
}

// The game's smallest window: every step draws a frame, and a sixteenth of
// the pixels keeps the test quick.
class ChainDemoApp : public VornTest::GameDemoApp
{
public:
    ChainDemoApp(const std::string& theName, bool isScripted) : GameDemoApp(theName, 320, 240), mScripted(isScripted) {}

    CChainBoard* Board() const { return dynamic_cast<CChainBoard*>(GetCurrentBoard()); }

    void UpdateFrame() override
    {
        CGameApp::UpdateFrame();
        mStallWatch.Updated();
        if (CChainBoard* aBoard = Board(); aBoard != nullptr && aBoard->GetCellManager() != nullptr)
            mChains = aBoard->GetCellManager()->mPlayerCount;
        if (mScripted)
            Script();
    }

    // A chain of three a player would see: a cell with two same-kind
    // neighbours, the first in column order, and those two.
    bool FindChain(CChainCellManager& theManager, CChainCell* theCells[3])
    {
        std::vector<CChainCell*> aNeighbours;
        for (int c = 0; c < gChainGridColumns; c++)
            for (int r = 0; r < gChainGridRows; r++)
                if (CChainCell* aCell = theManager.GetCell(c, r))
                {
                    theManager.GetNeighbours(aCell, aNeighbours);
                    if (aNeighbours.size() >= 2)
                    {
                        theCells[0] = aNeighbours[0];
                        theCells[1] = aCell;
                        theCells[2] = aNeighbours[1];
                        return true;
                    }
                }
        return false;
    }

    // Recording only: what a player does.
    void Script()
    {
        WindowHandle aWindow = mMainWindow->GetHandle();
        int n = mUpdateCount;
        CChainBoard* aBoard = Board();
        if (aBoard != nullptr && aBoard->GetSceneBoard() != nullptr && n % 50 == 20)
        {
            SimulateMouseButton(aWindow, 0, true, 160, 120);
            SimulateMouseButton(aWindow, 0, false, 160, 120);
        }
        if (aBoard != nullptr && aBoard->GetSceneBoard() == nullptr && aBoard->mSlide == 0 && n % 20 == 0 &&
            aBoard->GetCellManager() != nullptr)
        {
            CChainCellManager& aManager = *aBoard->GetCellManager();
            CChainCell* aCells[3];
            if (aManager.IsPlayerTurn() && aManager.IsSettled() && FindChain(aManager, aCells))
                for (int i = 0; i < 3; i++)
                {
                    float x, y;
                    aCells[i]->GetCentre(x, y);
                    int wx = static_cast<int>(x * gScale), wy = static_cast<int>(y * gScale);
                    if (i == 0)
                        SimulateMouseButton(aWindow, 0, true, wx, wy);
                    else
                        SimulateMouseMove(aWindow, wx, wy);
                    if (i == 2)
                        SimulateMouseButton(aWindow, 0, false, wx, wy);
                }
        }
        if (n >= kCloseAfter && !mClosePosted)
        {
            mClosePosted = true;
            mFinalState = BoardState(aBoard);
            PostMessage(aWindow, VM_CLOSE);
        }
    }

    void Shutdown() override
    {
        if (mFinalState.empty())
            mFinalState = BoardState(Board());
        CGameApp::Shutdown();
    }

    bool mScripted;
    bool mClosePosted = false;
    int mChains = 0;
    std::string mFinalState;
};

struct ChainRun
{
    bool mFailed = true;
    std::string mError;
    std::string mState;
    int mUpdateCount = 0;
    int mMoney = -1;
    int mNextDraw = 0;
};

ChainRun RunChainGame(const std::string& theName, const std::string& theDemo, bool record)
{
    ChainRun aRun;
    {
        ChainDemoApp anApp(theName, record);
        InstallSceneServices(anApp);
        InstallChainBoard(anApp);
        if (!VornTest::StartGameDemo(anApp, theDemo, record, aRun.mError))
            return aRun;
        anApp.Start();
        aRun.mFailed = anApp.mDemoFailed;
        aRun.mError = anApp.mDemoError;
        aRun.mState = anApp.mFinalState;
        aRun.mUpdateCount = anApp.mUpdateCount;
        if (CPlayerProfile* aProfile = anApp.GetCurrentProfile())
            aRun.mMoney = aProfile->mMoney;
    }
    aRun.mNextDraw = RandomInt(1000000);
    return aRun;
}

TEST(ChainDemoTest, ARecordedChainGameReplaysToTheSameEnd)
{
    ScratchFolder aFolder;
    VornTest::GameRunScope aScope(aFolder, {"VORN_LEVEL"});
    setenv("VORN_LEVEL", "data/levels/chain_boards/chain_1.xml", 1);
    ASSERT_TRUE(aScope.Entered()) << "build the content first";
    const std::string aName = "VornChainDemo" + std::to_string(getpid());
    const std::string aDemo = aFolder.Path("chain.dmo");

    ChainRun aRecorded = RunChainGame(aName, aDemo, true);
    ASSERT_FALSE(aRecorded.mFailed) << aRecorded.mError;
    ASSERT_GE(aRecorded.mUpdateCount, kCloseAfter);
    // The game was played: both sides destroyed cells.
    size_t aCounts = aRecorded.mState.find(" p");
    ASSERT_NE(aCounts, std::string::npos) << aRecorded.mState;
    std::printf("final state: %s\n", aRecorded.mState.substr(aCounts).c_str());
    EXPECT_EQ(aRecorded.mState.find(" p0 "), std::string::npos) << aRecorded.mState;
    EXPECT_EQ(aRecorded.mState.find(" a0 "), std::string::npos) << aRecorded.mState;

    ChainRun aReplayed = RunChainGame(aName, aDemo, false);
    EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
    EXPECT_EQ(aReplayed.mUpdateCount, aRecorded.mUpdateCount);
    EXPECT_EQ(aReplayed.mState, aRecorded.mState);
    EXPECT_EQ(aReplayed.mMoney, aRecorded.mMoney);
    EXPECT_EQ(aReplayed.mNextDraw, aRecorded.mNextDraw);
}

} // namespace
