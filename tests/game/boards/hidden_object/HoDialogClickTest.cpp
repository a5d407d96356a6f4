// Clicks on the wreck after a modal game dialog has gone: the real game,
// headless, in the built program folder, with the first hidden-object scene
// open (VORN_LEVEL). A dialog opens over the scene (the slow-game warning,
// by hand or by the frame-rate watch, or the options), one of its buttons is
// pressed and released as a player does it through the window's events (at
// once, slowly with a move between, with a second press while it zooms away,
// with the press held while it starts to close, over a press held on the
// scene), the closing zoom runs, and a click on a listed object must take
// it. Then random presses of all three buttons, releases and moves around
// the warning: once all is released and the dialogs have gone, a press on
// the scene must reach the board.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../app/GameRunSupport.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "game/InstallGame.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/dialogs/GameDialog.h"
#include "game/scene/DrawableObject.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

namespace
{

using namespace Vorn;

enum class Opened
{
    SlowGame, // the application's own warning, opened by hand
    Watch,    // the same warning, opened by the frame-rate watch
    Options,  // the board's options
};

enum class Release
{
    AtOnce,           // press and release in one pass
    SlowlyWithMove,   // the release some steps later, after a move on the button
    SecondPress,      // released, then pressed again while the dialog zooms away
    HeldWhileClosing, // the dialog starts closing while the press is held
    HeldPastTheClose  // ... and the release comes after it has gone
};

struct Case
{
    const char* mWhat;
    Opened mOpened;
    int mButton;
    Release mRelease;
    // The player holds a press on the scene while the dialog appears.
    bool mHeldOnScene = false;
};

// The game with the wreck open, scripted at each update step through the
// window's own events; the run ends when the script is done.
class SceneScriptApp : public VornTest::GameDemoApp
{
public:
    explicit SceneScriptApp(const std::string& theName) : GameDemoApp(theName, 640, 480) {}

    void UpdateFrame() override
    {
        CGameApp::UpdateFrame();
        mStallWatch.Updated();
        if (!mDone)
            if (auto* aBoard = dynamic_cast<CHoBoard*>(GetCurrentBoard()))
                Script(*aBoard);
        // A bound: a run that goes wrong still ends.
        if (mUpdateCount > 20000)
            mDone = true;
        if (mDone && !mClosePosted)
        {
            mClosePosted = true;
            PostMessage(mMainWindow->GetHandle(), VM_CLOSE);
        }
    }

    virtual void Script(CHoBoard& theBoard) = 0;

    // A move to the window point, then the button (0 left, 1 right, 2 middle)
    // goes down or up there.
    void Press(int x, int y, bool isDown, int theButton = 0)
    {
        SimulateMouseMove(mMainWindow->GetHandle(), x, y);
        SimulateMouseButton(mMainWindow->GetHandle(), theButton, isDown, x, y);
    }

    void ClickButton(CGameDialog* theDialog, int theId)
    {
        DialogButton* aButton = theDialog != nullptr ? theDialog->GetButton(theId) : nullptr;
        if (aButton == nullptr || !aButton->mVisible)
            return;
        Press(aButton->mX + aButton->mWidth / 2, aButton->mY + aButton->mHeight / 2, true);
        Press(aButton->mX + aButton->mWidth / 2, aButton->mY + aButton->mHeight / 2, false);
    }

    // A help bubble that is fully open is read and closed with its button.
    void CloseOpenHelp()
    {
        if (auto* aHelp = dynamic_cast<CGameDialog*>(FindDialog(DialogId::Help)); aHelp != nullptr && aHelp->IsOpen())
            ClickButton(aHelp, 1);
    }

    bool mDone = false;
    bool mClosePosted = false;
};

// Starts the game as the program does, on a machine that keeps up (0) or
// a loaded one (a cost in milliseconds for each read of the loop's clock, so
// that the loop falls behind and runs several update steps between two
// passes over the input), and plays the script to its end.
bool PlayScript(SceneScriptApp& theApp, uint32_t theCostPerRead)
{
    theApp.mClockSource.mAdvancePerRead = theCostPerRead;
    InstallGame(theApp);
    ResetGameSettings();
    gCredits.clear();
    theApp.Init();
    if (!theApp.mInitialized)
        return false;
    theApp.Start();
    return true;
}

class HoDialogClickTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mScope.Entered()) << "build the content first";
        setenv("VORN_LEVEL", "data/levels/ho_boards/scene_1/scene_1_1.xml", 1);
    }
    void TearDown() override { gLowFpsDialogShown = false; }

    std::string AppName() { return "VornHoDialogClick" + std::to_string(getpid()) + "_" + std::to_string(mRuns++); }

    ScratchFolder mFolder;
    VornTest::GameRunScope mScope{mFolder, {"VORN_LEVEL"}};
    int mRuns = 0;
};

// One run: the scene, the dialog and its button, then the click on the scene.
class DialogClickApp : public SceneScriptApp
{
public:
    DialogClickApp(const std::string& theName, const Case& theCase) : SceneScriptApp(theName), mCase(theCase) {}

    CGameDialog* OpenDialog()
    {
        int anId = mCase.mOpened == Opened::Options ? DialogId::Options : DialogId::LowFps;
        return dynamic_cast<CGameDialog*>(FindDialog(anId));
    }

    // A window point where the object is what a click picks; false if none.
    bool PointOf(CHoBoard& theBoard, const std::string& theName, int& x, int& y)
    {
        CDrawableObject* anObject = theBoard.FindObject(theName);
        if (anObject == nullptr)
            return false;
        Vector2 c = anObject->GetCentre();
        for (int r = 0; r < 80; r += 3)
            for (int k = 0; k < 9; k++)
            {
                int dx = static_cast<int>(c.x) + (k % 3 - 1) * r, dy = static_cast<int>(c.y) + (k / 3 - 1) * r;
                if (theBoard.PickObjectByMask(dx, dy) == anObject)
                {
                    x = static_cast<int>(static_cast<float>(dx) * gScale);
                    y = static_cast<int>(static_cast<float>(dy) * gScale);
                    return true;
                }
            }
        return false;
    }

    void Script(CHoBoard& theBoard) override
    {
        CHoBoard* aBoard = &theBoard;
        if (mBoardStep < 0)
        {
            mBoardStep = mUpdateCount;
            // Every machine is too slow for this limit: the watch counts.
            gGameSettings.mLowFpsLimit = 1000000;
            gLowFpsDialogShown = false;
        }
        const int t = mUpdateCount - mBoardStep;
        // The scene's opening help bubbles are read and closed first.
        if (mOpenStep < 0)
            CloseOpenHelp();
        // The held press lands on the wall just before the dialog opens.
        const bool aDueSoon =
            mCase.mOpened == Opened::Watch ? GetLowFpsSeconds() > 4.9f && CountDialogs() == 0 : t == 29;
        if (mCase.mHeldOnScene && !mHeldOnScene && mOpenStep < 0 && aDueSoon)
        {
            mHeldOnScene = true;
            Press(static_cast<int>(150 * gScale), static_cast<int>(100 * gScale), true);
        }
        if (mCase.mOpened == Opened::Watch)
        {
            if (mOpenStep < 0 && OpenDialog() != nullptr)
                mOpenStep = mUpdateCount;
            if (mOpenStep < 0 && t > 2000)
                mDone = true;
        }
        else if (t == 30)
        {
            if (mCase.mOpened == Opened::SlowGame)
                ShowLowFpsDialog();
            else
                aBoard->ShowOptionsDialog(false, false);
            if (OpenDialog() != nullptr)
                mOpenStep = mUpdateCount;
            else
                mDone = true;
        }
        if (mOpenStep < 0 || mUpdateCount == mOpenStep)
            return;
        mWasOpened = true;
        if (mCase.mHeldOnScene && mUpdateCount == mOpenStep + 10)
            Press(static_cast<int>(150 * gScale), static_cast<int>(100 * gScale), false);
        CGameDialog* aDialog = OpenDialog();
        if (mPressStep < 0)
        {
            if (aDialog == nullptr || !aDialog->IsOpen())
                return;
            DialogButton* aButton = aDialog->GetButton(mCase.mButton);
            if (aButton == nullptr || !aButton->mVisible)
            {
                mDone = true;
                return;
            }
            mButtonX = aButton->mX + aButton->mWidth / 2;
            mButtonY = aButton->mY + aButton->mHeight / 2;
            mPressStep = mUpdateCount;
            Press(mButtonX, mButtonY, true);
            if (mCase.mRelease == Release::AtOnce)
                Press(mButtonX, mButtonY, false);
            return;
        }
        const int s = mUpdateCount - mPressStep;
        switch (mCase.mRelease)
        {
        case Release::AtOnce:
            break;
        case Release::SlowlyWithMove:
            if (s == 2)
                SimulateMouseMove(mMainWindow->GetHandle(), mButtonX + 3, mButtonY + 2);
            if (s == 5)
                Press(mButtonX + 3, mButtonY + 2, false);
            break;
        case Release::SecondPress:
            if (s == 1)
                Press(mButtonX, mButtonY, false);
            if (s == 4)
                Press(mButtonX, mButtonY, true);
            if (s == 6)
                SimulateMouseMove(mMainWindow->GetHandle(), mButtonX + 5, mButtonY - 4);
            if (s == 20)
                Press(mButtonX + 5, mButtonY - 4, false);
            break;
        case Release::HeldWhileClosing:
        case Release::HeldPastTheClose:
            // The button is held; the dialog is told to go by other means
            // (as its own button would), and the release comes mid-zoom or
            // once the dialog has left.
            if (s == 2 && aDialog != nullptr)
                aDialog->ButtonDepress(mCase.mButton);
            if (mCase.mRelease == Release::HeldPastTheClose)
                break;
            if (s == 4)
                SimulateMouseMove(mMainWindow->GetHandle(), mButtonX + 6, mButtonY + 1);
            if (s == 30)
                Press(mButtonX + 6, mButtonY + 1, false);
            break;
        }
        if (aDialog != nullptr || s < 40)
            return;
        if (mGoneStep < 0)
            mGoneStep = mUpdateCount;
        const int g = mUpdateCount - mGoneStep;
        if (g == 5 && mCase.mRelease == Release::HeldPastTheClose)
            Press(mButtonX, mButtonY, false);
        if (g == 10)
        {
            mDownWidgetAfterClose = mWidgetManager->mLastDownWidget;
            mDownButtonsAfterClose = mWidgetManager->mDownButtons;
            mBoardFocused = mWidgetManager->mFocusWidget == aBoard;
            if (!PointOf(*aBoard, "anchor", mClickX, mClickY))
            {
                mDone = true;
                return;
            }
            SimulateMouseMove(mMainWindow->GetHandle(), mClickX, mClickY);
        }
        if (g == 20)
        {
            Press(mClickX, mClickY, true);
            Press(mClickX, mClickY, false);
        }
        if (g == 30)
        {
            CDrawableObject* anAnchor = aBoard->FindObject("anchor");
            mTaken = anAnchor != nullptr && anAnchor->IsCollected();
            mDone = true;
        }
    }

    Case mCase;
    bool mWasOpened = false;
    bool mTaken = false;
    bool mBoardFocused = false;
    Widget* mDownWidgetAfterClose = nullptr;
    int mDownButtonsAfterClose = -1;
    int mBoardStep = -1;
    int mOpenStep = -1;
    bool mHeldOnScene = false;
    int mPressStep = -1;
    int mGoneStep = -1;
    int mButtonX = 0, mButtonY = 0, mClickX = -1, mClickY = -1;
};

TEST_F(HoDialogClickTest, TheSceneTakesClicksAgainOnceADialogHasGone)
{
    const Case kCases[] = {
        {"slow-game warning, keep them, at once", Opened::SlowGame, 2, Release::AtOnce},
        {"slow-game warning, keep them, slowly", Opened::SlowGame, 2, Release::SlowlyWithMove},
        {"slow-game warning, keep them, pressed again", Opened::SlowGame, 2, Release::SecondPress},
        {"slow-game warning, keep them, held", Opened::SlowGame, 2, Release::HeldWhileClosing},
        {"slow-game warning, keep them, held past the close", Opened::SlowGame, 2, Release::HeldPastTheClose},
        {"slow-game warning, switch off, at once", Opened::SlowGame, 1, Release::AtOnce},
        {"slow-game warning, switch off, slowly", Opened::SlowGame, 1, Release::SlowlyWithMove},
        {"slow-game warning, switch off, pressed again", Opened::SlowGame, 1, Release::SecondPress},
        {"the watch's warning, keep them, at once", Opened::Watch, 2, Release::AtOnce},
        {"the watch's warning, keep them, slowly", Opened::Watch, 2, Release::SlowlyWithMove},
        {"the watch's warning, keep them, pressed again", Opened::Watch, 2, Release::SecondPress},
        {"the watch's warning over a held press", Opened::Watch, 2, Release::SlowlyWithMove, true},
        {"slow-game warning over a held press", Opened::SlowGame, 2, Release::AtOnce, true},
        {"options, continue, at once", Opened::Options, 2, Release::AtOnce},
        {"options, continue, slowly", Opened::Options, 2, Release::SlowlyWithMove},
        {"options, continue, pressed again", Opened::Options, 2, Release::SecondPress},
    };
    for (uint32_t aCost : {0u, 20u})
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(c.mWhat);
            SCOPED_TRACE(aCost != 0 ? "loaded" : "keeping up");
            DialogClickApp anApp(AppName(), c);
            ASSERT_TRUE(PlayScript(anApp, aCost));
            EXPECT_FALSE(anApp.mStalled);
            ASSERT_TRUE(anApp.mWasOpened);
            ASSERT_GE(anApp.mPressStep, 0) << "the button never showed";
            ASSERT_GE(anApp.mGoneStep, 0) << "the dialog never closed";
            ASSERT_GE(anApp.mClickX, 0) << "no point of the anchor";
            EXPECT_EQ(anApp.mDownWidgetAfterClose, nullptr);
            EXPECT_EQ(anApp.mDownButtonsAfterClose, 0);
            EXPECT_TRUE(anApp.mBoardFocused);
            EXPECT_TRUE(anApp.mTaken) << "the anchor was not taken";
        }
}

// Episodes of random input around the slow-game warning: presses and
// releases of the three buttons on its two buttons, on its face and on the
// scene, and moves; then everything is released, help bubbles and the
// warning are closed, and a press on the scene must reach the board.
class RandomInputApp : public SceneScriptApp
{
public:
    RandomInputApp(const std::string& theName, unsigned theSeed, int theEpisodes)
        : SceneScriptApp(theName), mRandom(theSeed), mEpisodes(theEpisodes)
    {
    }

    int Roll(int theCount) { return std::uniform_int_distribution<int>(0, theCount - 1)(mRandom); }

    void Toggle(int theButton, int x, int y)
    {
        const bool isDown = (mHeld & (1 << theButton)) == 0;
        Press(x, y, isDown, theButton);
        mHeld ^= 1 << theButton;
    }

    void Script(CHoBoard& theBoard) override
    {
        mStep++;
        auto* aWarning = dynamic_cast<CGameDialog*>(FindDialog(DialogId::LowFps));
        if (mPhase == Phase::Input)
        {
            if (mStep == 5)
                ShowLowFpsDialog();
            if (mStep < 200)
            {
                int x = Roll(640), y = Roll(480);
                const int aWhere = Roll(4);
                if (aWarning != nullptr && aWhere < 2)
                {
                    DialogButton* aButton = aWarning->GetButton(aWhere + 1);
                    x = aButton->mX + aButton->mWidth / 2;
                    y = aButton->mY + aButton->mHeight / 2;
                }
                else if (aWarning != nullptr && aWhere == 2)
                {
                    x = aWarning->mX + 20;
                    y = aWarning->mY + 20;
                }
                const int r = Roll(100);
                if (r < 12)
                    Toggle(r < 9 ? 0 : (r < 11 ? 1 : 2), x, y);
                else if (r < 20)
                    SimulateMouseMove(mMainWindow->GetHandle(), x, y);
                return;
            }
            for (int aButton = 0; aButton < 3; aButton++)
                if (mHeld & (1 << aButton))
                    Toggle(aButton, 320, 100);
            mPhase = Phase::Settle;
            mStep = 0;
            return;
        }
        if (mPhase == Phase::Settle)
        {
            if (mStep % 10 == 0)
            {
                CloseOpenHelp();
                if (aWarning != nullptr && aWarning->IsOpen())
                    ClickButton(aWarning, 2);
            }
            if (CountDialogs() == 0 && mStep > 20)
            {
                mPhase = Phase::Check;
                mStep = 0;
                SimulateMouseMove(mMainWindow->GetHandle(), 150, 250);
            }
            return;
        }
        if (mStep == 3)
            SimulateMouseButton(mMainWindow->GetHandle(), 0, true, 150, 250);
        if (mStep == 5)
        {
            if (CountDialogs() == 0 && mWidgetManager->mLastDownWidget != &theBoard)
                mDeafEpisodes.push_back(mEpisode);
            SimulateMouseButton(mMainWindow->GetHandle(), 0, false, 150, 250);
        }
        if (mStep == 10)
        {
            mPhase = Phase::Input;
            mStep = 0;
            mDone = ++mEpisode == mEpisodes;
        }
    }

    enum class Phase
    {
        Input,
        Settle,
        Check
    };
    std::mt19937 mRandom;
    int mEpisodes;
    int mEpisode = 0;
    Phase mPhase = Phase::Input;
    int mStep = 0;
    int mHeld = 0;
    std::vector<int> mDeafEpisodes;
};

TEST_F(HoDialogClickTest, RandomInputAroundTheWarningNeverLeavesTheSceneDeaf)
{
    for (uint32_t aCost : {0u, 20u})
    {
        SCOPED_TRACE(aCost != 0 ? "loaded" : "keeping up");
        RandomInputApp anApp(AppName(), 20261215, 16);
        ASSERT_TRUE(PlayScript(anApp, aCost));
        EXPECT_FALSE(anApp.mStalled);
        EXPECT_EQ(anApp.mEpisode, 16);
        EXPECT_TRUE(anApp.mDeafEpisodes.empty()) << "first deaf episode " << anApp.mDeafEpisodes.front();
    }
}

} // namespace
