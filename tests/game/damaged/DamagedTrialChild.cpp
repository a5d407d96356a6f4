// One trial's child process: the game started headless on the scratch copy
// of the program folder, the way the trial says (a first run from the load
// screen, a level, a mini-game over the store, a guide over the sample scene,
// a dialog preview), clicked now and then, until it has shown what it should
// or has run long enough; then closed. What it reached is written to the
// result file the parent named, after the application is gone, so a crash on
// the way out is a crash of the trial too.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "framework/core/Common.h"
#include "framework/widgets/WidgetManager.h"
#include "game/InstallGame.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/dialogs/GameDialogs.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/match/ChainBoard.h"
#include "game/boards/match/SwapBoard.h"
#include "game/minigames/MiniGames.h"
#include "game/scene/SceneServices.h"
#include "game/scene/SceneViewBoard.h"
#include "game/store/FrameComicsBoard.h"
#include "game/store/LoadScreen.h"
#include "game/store/MainMenu.h"
#include "game/store/OpeningScreens.h"
#include "game/store/StoreInstall.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

#include "DamagedTrial.h"

namespace
{

using namespace Vorn;

// Update steps a trial may take (game time, 10 ms each) before it counts as
// stuck: the logos, the load screen, both comics pages and the menu take
// about 30 seconds of it.
constexpr int kMaxSteps = 9000;
// Steps the main menu must stay the board for a start trial to pass.
constexpr int kMenuSteps = 60;
// Steps a level, mini-game, guide or dialog trial runs once its board is up.
constexpr int kBoardSteps = 400;

const char* BoardName(Widget* theBoard)
{
    if (theBoard == nullptr)
        return "none";
    if (dynamic_cast<CMainMenu*>(theBoard) != nullptr)
        return "main_menu";
    if (dynamic_cast<CLoadScreen*>(theBoard) != nullptr)
        return "load_screen";
    if (dynamic_cast<CFrameComicsBoard*>(theBoard) != nullptr)
        return "frame_comics";
    return "board";
}

class TrialApp : public CGameApp
{
public:
    TrialApp(const std::string& theName, VornTest::TrialMode theMode, bool thePreload)
        : mMode(theMode), mPreload(thePreload)
    {
        SetLoopClock(&mClock);
        mProdName = theName;
        mRegKey = theName;
        mIsWindowed = true;
        mWidth = 640;
        mHeight = 480;
    }

    // Pictures are loaded as boards ask for them, unless the archive's
    // preload is what is on trial.
    void LoadingThreadProc() override
    {
        if (mPreload)
            CGameApp::LoadingThreadProc();
        else
            LoadCredits();
    }

    // One frame in twenty is drawn: every board still draws its damaged data,
    // and the trial costs a fraction of the drawing.
    bool DrawScreen() override
    {
        if (mDrawCalls++ % 20 != 0)
            return false;
        return CGameApp::DrawScreen();
    }

    void UpdateFrame() override
    {
        CGameApp::UpdateFrame();
        if (mMainWindow == nullptr || mClosePosted)
            return;
        if (LoadingThreadRunning())
            return; // a busy machine's loading thread may take any time
        mSteps++;
        Widget* aBoard = GetCurrentBoard();
        if (aBoard != nullptr && mFirstBoardStep < 0)
            mFirstBoardStep = mSteps;
        mMenuSteps = dynamic_cast<CMainMenu*>(aBoard) != nullptr ? mMenuSteps + 1 : 0;
        if (dynamic_cast<CFrameComicsBoard*>(aBoard) != nullptr)
            mSawComics = true;

        bool aDone = false;
        const bool aStart = VornTest::IsStartMode(mMode);
        if (aStart)
            aDone = mMenuSteps >= kMenuSteps;
        else
            aDone = mFirstBoardStep >= 0 && mSteps - mFirstBoardStep >= kBoardSteps;
        if (aDone || mSteps >= kMaxSteps)
        {
            mOutcome = std::string(aDone ? "done" : "stuck") + " board=" + BoardName(aBoard) +
                       " comics=" + (mSawComics ? "1" : "0") + " steps=" + std::to_string(mSteps) +
                       " dialogs=" + std::to_string(mDialogList.size());
            mClosePosted = true;
            PostMessage(mMainWindow->GetHandle(), VM_CLOSE);
            return;
        }
        // A click now and then (away from the menu's buttons): it hurries the
        // logos, turns the comics' frames, ends a level's opening scene.
        if (mSteps % 40 == 20 && !aStart)
            Click(mWidth / 2 + (mSteps / 40 % 5) * 20, mHeight / 3);
        else if (mSteps % 20 == 10 && aStart && mMenuSteps == 0)
            Click(mWidth / 2, mHeight / 3);
    }

    void Click(int x, int y)
    {
        SimulateMouseMove(mMainWindow->GetHandle(), x, y);
        SimulateMouseButton(mMainWindow->GetHandle(), 0, true, x, y);
        SimulateMouseButton(mMainWindow->GetHandle(), 0, false, x, y);
    }

    VornTest::TrialMode mMode;
    bool mPreload;
    ManualMainLoopClock mClock;
    int mSteps = 0;
    int mDrawCalls = 0;
    int mFirstBoardStep = -1;
    int mMenuSteps = 0;
    bool mSawComics = false;
    bool mClosePosted = false;
    std::string mOutcome = "closed early";
};

void WriteResult(const std::string& thePath, const std::string& theText)
{
    if (FILE* aFile = std::fopen(thePath.c_str(), "w"))
    {
        std::fputs(theText.c_str(), aFile);
        std::fclose(aFile);
    }
}

} // namespace

TEST(DamagedTrialChild, Run)
{
    const char* aResult = getenv(VornTest::kTrialResultVariable);
    if (aResult == nullptr)
        GTEST_SKIP() << "runs only as the child of a damaged-file trial";
    const char* aModeName = getenv(VornTest::kTrialModeVariable);
    VornTest::TrialMode aMode = VornTest::TrialModeByName(aModeName != nullptr ? aModeName : "");
    const std::string aName = "VornDamaged" + std::to_string(getpid());

    // Every trial but the first run starts with a player who has seen the
    // comics (a guide shows only while a player is current).
    if (aMode != VornTest::TrialMode::FirstRun)
    {
        const char* aData = getenv("XDG_DATA_HOME");
        ASSERT_NE(aData, nullptr);
        CUserManager aPlayers(StringToWString(std::string(aData) + "/" + aName + "/"));
        ASSERT_TRUE(aPlayers.CreateProfile(L"Tester", false));
        aPlayers.GetCurrentProfile()->SetFlag("start_comix", "started");
        ASSERT_TRUE(aPlayers.Save());
    }

    std::string anOutcome;
    {
        const char* aPreload = getenv(VornTest::kTrialPreloadVariable);
        TrialApp* anApp = new TrialApp(aName, aMode, aPreload != nullptr && std::string(aPreload) == "1");
        gAppBase = anApp;
        InstallGame(*anApp);
        anApp->Init();
        const char* aSelfCheck = getenv(VornTest::kTrialSelfCheckVariable);
        if (aSelfCheck != nullptr && std::string(aSelfCheck) == "crash")
            raise(SIGSEGV);
        while (aSelfCheck != nullptr && std::string(aSelfCheck) == "hang")
            pause();
        if (!anApp->mInitialized)
            anOutcome = "not started";
        else
        {
            anApp->Start();
            anOutcome = anApp->mOutcome;
        }
        delete anApp;
        gAppBase = nullptr;
    }
    WriteResult(aResult, anOutcome);
}
