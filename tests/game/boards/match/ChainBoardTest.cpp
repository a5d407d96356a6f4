// The chain board: its level file, the slide, oxygen, the win and the loss
// with their timings, dialogs and profile changes, the trophy-room rules,
// the scenes before the game, and the play time's format.
#include "ChainTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/boards/match/ChainBoard.h"

namespace
{

using namespace ChainTest;

// Builds CChainBoard levels from XML written by Level, drives them with Update steps and mouse
// calls, and checks the board's fields, the profile and the dialogs the board asks for. SetUp
// hooks the makers for the competition stats and lose dialogs, so each request is recorded as an
// OpenedDialog; mOpenDialogs chooses whether a real dialog or null comes back, which lets the
// tests follow the board both when it waits on a dialog and when it goes on without one. Most
// tests lay the RowOfW grid, call SlideIn so play can start, play or force a result, then count
// updates until a dialog or a pending level shows up. TearDown destroys the board before it
// unhooks the makers and resets the settings.
struct OpenedDialog
{
    int mId = -1;
    BoardDialogArgs mArgs;
};

class ChainBoardTest : public ChainFixture
{
protected:
    void SetUp() override
    {
        ChainFixture::SetUp();
        MakeProfile();
        // Each maker captures its own anId, so the recorded id tells which dialog the board asked
        // for.
        for (int anId : {DialogId::CompetitionStats, DialogId::CompetitionLose})
            CBaseBoard::SetDialogMaker(anId, [this, anId](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
                mDialogs.push_back({anId, theArgs});
                // With mOpenDialogs false the maker returns null, as if no dialog could be opened.
                return mOpenDialogs ? new Dialog(nullptr, nullptr, anId, true, L"", L"", L"", 0) : nullptr;
            });
        // Fades in and runs the fader until it is idle, so every test starts with the screen
        // uncovered and no fade under way.
        CScreenFader::Instance()->FadeIn();
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
    }
    void TearDown() override
    {
        // The board is destroyed first, while the dialog makers are still set.
        mBoard.reset();
        CBaseBoard::SetDialogMaker(DialogId::CompetitionStats, nullptr);
        CBaseBoard::SetDialogMaker(DialogId::CompetitionLose, nullptr);
        ResetGameSettings();
        ChainFixture::TearDown();
    }

    // A level file with the given root attributes and settings; the grid is
    // replaced by theRows when given.
    CChainBoard& Level(const std::string& theAttributes, const std::string& theSettings = "need_collect=\"3\">",
                       const std::vector<std::string>& theRows = {})
    {
        // theSettings closes the CellManagerSettings opening tag itself, so a caller must keep the
        // trailing '>'. Every level uses one cell type, C, with probability 1.
        mFolder.Write("data/levels/chain_boards/test.xml",
                      "<level level_type=\"chain_board\" " + theAttributes +
                          "><CellManagerSettings " + theSettings +
                          "<CellsConfigs><c config=\"data/cells/C.xml\" prob=\"1\"/></CellsConfigs>"
                          "</CellManagerSettings></level>");
        mBoard = std::make_unique<CChainBoard>("data/levels/chain_boards/test.xml");
        mBoard->Resize(0, 0, 1024, 768);
        // Rows are laid only when the level made a cell manager, and its sound hook is replaced
        // with one that does nothing.
        if (!theRows.empty() && mBoard->GetCellManager() != nullptr)
        {
            SetGrid(*mBoard->GetCellManager(), theRows);
            mBoard->GetCellManager()->mPlaySound = [](const std::string&) {};
        }
        return *mBoard;
    }
    void Steps(int theCount)
    {
        for (int i = 0; i < theCount; i++)
            mBoard->Update();
    }
    void SlideIn()
    {
        // Gives the slide at most 300 updates; the assertion fails the test if it still has not
        // reached 0.
        for (int i = 0; i < 300 && mBoard->mSlide != 0; i++)
            mBoard->Update();
        ASSERT_EQ(mBoard->mSlide, 0);
    }
    // Press on the first cell, drag over the others, release.
    void PlayChain(const std::vector<std::pair<int, int>>& theSlots)
    {
        int x = 0, y = 0;
        for (size_t i = 0; i < theSlots.size(); i++)
        {
            // Centre turns a column and row into the pixel centre of that cell.
            Centre(theSlots[i].first, theSlots[i].second, x, y);
            i == 0 ? mBoard->MouseDown(x, y, 1) : mBoard->MouseDrag(x, y);
        }
        mBoard->MouseUpAt(x, y);
    }
    CPlayerProfile& Player() { return *mApp->GetCurrentProfile(); }

    std::unique_ptr<CChainBoard> mBoard;
    std::vector<OpenedDialog> mDialogs;
    bool mOpenDialogs = true;
};

std::vector<std::string> RowOfW()
{
    // A grid of C cells with three W at the start of row 11, enough for one chain of three to meet
    // need_collect 3.
    std::vector<std::string> aRows = Filled('C');
    aRows[11] = "WWWCCCCC";
    return aRows;
}

TEST_F(ChainBoardTest, ReadsItsLevelFile)
{
    mFolder.Write("data/levels/backgrounds/a.xml", "<scene><Object image=\"images/a\"/></scene>");
    mFolder.Write("data/levels/backgrounds/b.xml", "<scene><Object image=\"images/b\"/><Object image=\"images/b\"/></scene>");
    mFolder.Write("data/levels/backgrounds/c.xml", "<scene><Object image=\"images/c\"/><Object image=\"images/c\"/>"
                                                   "<Object image=\"images/c\"/></scene>");
    // cup_on_win has two words, a cup name and its kind; max_oxygen sets the current and maximum
    // reserve of both sides.
    Level("money=\"100\" max_oxygen=\"70\" cup_on_win=\"kelp gold\" cup_on_lose=\"kelp\" next_level_to_start="
          "\"data/levels/next.xml\" chief_dialog_after_win=\"data/dialogs/w.xml\" letter_text_id_after_win=\"7\" "
          "backgrounds=\"a.xml b.xml c.xml\"");
    EXPECT_EQ(mBoard->mMoney, 100);
    EXPECT_EQ(mBoard->mPlayerOxygen, 70);
    EXPECT_EQ(mBoard->mPlayerMaxOxygen, 70);
    EXPECT_EQ(mBoard->mAiOxygen, 70);
    EXPECT_EQ(mBoard->mAiMaxOxygen, 70);
    EXPECT_EQ(mBoard->mCupOnWin[1], "gold");
    EXPECT_EQ(mBoard->mCupOnLose[0], "") << "one word: ignored";
    EXPECT_EQ(mBoard->mNextLevelToStart, "data/levels/next.xml");
    EXPECT_EQ(mBoard->mChiefDialogAfterWin, "data/dialogs/w.xml");
    EXPECT_EQ(mBoard->mLetterTextIdAfterWin, 7);
    ASSERT_NE(mBoard->GetCellManager(), nullptr);
    EXPECT_EQ(mBoard->GetCellManager()->mNeedCollect, 3);
    // The slide starts at 768, the board's height.
    EXPECT_EQ(mBoard->mSlide, 768);

    // Three backgrounds: the first or the second, never the third.
    std::set<size_t> aCounts;
    for (int i = 0; i < 40; i++)
    {
        Level("backgrounds=\"a.xml b.xml c.xml\"");
        aCounts.insert(mBoard->GetObjects().size());
    }
    EXPECT_EQ(aCounts, (std::set<size_t>{1, 2}));

    // Relaxed mode pays 0.8 of the money; the trophy room ignores the
    // chief's dialogs and the letter.
    Player().mTimedMode = false;
    Player().SetFlag("level_started_from", "trophy_room");
    Level("money=\"100\" chief_dialog_after_win=\"w\" chief_dialog_after_lose=\"l\" letter_text_id_after_win=\"7\"");
    EXPECT_EQ(mBoard->mMoney, 80);
    EXPECT_EQ(mBoard->mChiefDialogAfterWin, "");
    EXPECT_EQ(mBoard->mChiefDialogAfterLose, "");
    EXPECT_EQ(mBoard->mLetterTextIdAfterWin, -1);
}

TEST_F(ChainBoardTest, ALevelWithoutCellSettingsLeavesForTheStore)
{
    // This level has no CellManagerSettings, so no cell manager is made.
    mFolder.Write("data/levels/chain_boards/bare.xml", "<level level_type=\"chain_board\" money=\"5\"/>");
    mBoard = std::make_unique<CChainBoard>("data/levels/chain_boards/bare.xml");
    EXPECT_EQ(mBoard->GetCellManager(), nullptr);
    mBoard->Update();
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/levels/store/store.xml");
    MemoryImage aScreen;
    aScreen.Create(1024, 768);
    Graphics g(&aScreen);
    // Draw and the mouse calls are all made while the cell manager is null.
    mBoard->Draw(&g);
    mBoard->MouseDown(300, 300, 1);
    mBoard->MouseDrag(310, 300);
    mBoard->MouseUpAt(310, 300);
}

TEST_F(ChainBoardTest, TheBoardSlidesInAndOnlyThenPlays)
{
    Level("", "need_collect=\"3\">", RowOfW());
    // Column 0 of row 11 is a W, so this press would start a chain if play had begun.
    int x, y;
    Centre(0, 11, x, y);
    mBoard->mLookAtScene = true;
    mBoard->MouseDown(x, y, 1);
    EXPECT_FALSE(mBoard->mLookAtScene) << "a click clears the look at the scene";
    EXPECT_TRUE(mBoard->GetCellManager()->mChain.empty()) << "ignored during the slide";
    mBoard->MouseUpAt(x, y);
    // The slide from 768 to 0 takes 220 updates; 1000 is only a guard.
    int aSteps = 0;
    while (mBoard->mSlide != 0 && aSteps < 1000)
    {
        mBoard->Update();
        aSteps++;
    }
    EXPECT_EQ(aSteps, 220);
    // Time and oxygen run from the update that ends the slide on.
    EXPECT_FLOAT_EQ(mBoard->mPlayTime, 0.01f);
    EXPECT_FLOAT_EQ(mBoard->mPlayerOxygen, 99.99f);
    // After 70 more steps the veil's alpha has reached 60.
    Steps(70);
    EXPECT_EQ(mBoard->mVeilAlpha, 60);
    // The eye button slides the grid away again.
    mBoard->ButtonDepress(CChainBoard::kEyeButtonId);
    Steps(2);
    EXPECT_EQ(mBoard->mSlide, 7);
}

TEST_F(ChainBoardTest, OxygenDrainsOnThePlayersTurnAndFlowsIn)
{
    Level("", "need_collect=\"50\">", RowOfW());
    SlideIn();
    Steps(100);
    // The update that ends the slide drains too: 101 steps of 0.01.
    EXPECT_NEAR(mBoard->mPlayerOxygen, 98.99f, 0.001);
    // The opponent's oxygen does not move while it is the player's turn.
    EXPECT_EQ(mBoard->mAiOxygen, 100);
    // An inflow of 0.55 arrives at 0.1 a step: five steps add 0.5 and the sixth adds a full 0.1
    // for the 0.05 left, while those six steps also drain 0.06.
    mBoard->AddOxygenInflow(0.55f, false);
    Steps(6);
    EXPECT_NEAR(mBoard->mPlayerOxygen, 98.99f - 0.06f + 0.6f, 0.001) << "a remainder below 0.1 still adds a full 0.1";
    EXPECT_EQ(mBoard->mPlayerOxygenInflow, 0);
    // An inflow of 50 over 400 steps would go past 100, but the reserve stops at its maximum.
    mBoard->AddOxygenInflow(50, false);
    Steps(400);
    EXPECT_EQ(mBoard->mPlayerOxygen, 100) << "never above the maximum";

    // Relaxed: the player's reserve never falls.
    Player().mTimedMode = false;
    Level("", "need_collect=\"50\">", RowOfW());
    SlideIn();
    Steps(300);
    EXPECT_EQ(mBoard->mPlayerOxygen, 100);
}

TEST_F(ChainBoardTest, AWinPaysShowsTheResultAndChangesLevelLater)
{
    // Starting the player's money at 10 makes the 100 paid show as 110.
    Player().mMoney = 10;
    int aLevel = Player().mLevel;
    Level("money=\"100\" cup_on_win=\"kelp gold\" chief_dialog_after_win=\"data/dialogs/chief.xml\" "
          "letter_text_id_after_win=\"451\"",
          "need_collect=\"3\">", RowOfW());
    SlideIn();
    Steps(2);
    // The three W in row 11 meet need_collect 3, so the player has won as soon as the chain is
    // released.
    PlayChain({{0, 11}, {1, 11}, {2, 11}});
    CChainCellManager& aManager = *mBoard->GetCellManager();
    ASSERT_TRUE(aManager.HasPlayerWon());
    int aSettled = 0;
    // Counts the updates on which the grid is settled, until the stats dialog is asked for; 3000
    // guards against a result that never comes.
    for (int i = 0; i < 3000 && mDialogs.empty(); i++)
    {
        aSettled += aManager.IsSettled();
        mBoard->Update();
    }
    EXPECT_EQ(aSettled, 51) << "the result comes on the 51st settled update";
    ASSERT_EQ(mDialogs.size(), 1u);
    EXPECT_EQ(mDialogs[0].mId, DialogId::CompetitionStats);
    // The dialog gets the play time cut to whole seconds.
    EXPECT_EQ(mDialogs[0].mArgs.mPlayTime, static_cast<int>(mBoard->mPlayTime));
    EXPECT_FALSE(mDialogs[0].mArgs.mFadeOnClose);
    EXPECT_EQ(Player().mMoney, 110);
    EXPECT_EQ(Player().mLevel, aLevel + 1);
    EXPECT_EQ(Player().GetCup("kelp"), "gold");
    EXPECT_EQ(Player().GetPendingDialog(), "data/dialogs/chief.xml");
    EXPECT_EQ(Player().GetLetterTextId(), 451);
    EXPECT_FALSE(mBoard->IsLeaving()) << "not in the update that opened the dialog";
    Steps(5);
    EXPECT_FALSE(mBoard->IsLeaving()) << "the dialog is open";
    // Once the dialog is closed, the next update sets the store as the pending level.
    mApp->CloseDialog(DialogId::CompetitionStats);
    mBoard->Update();
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/levels/store/store.xml");
    // Nothing more is paid, and the game cannot be lost any more.
    mBoard->mPlayerOxygen = 0;
    Steps(100);
    EXPECT_EQ(Player().mMoney, 110);
    EXPECT_EQ(mDialogs.size(), 1u);
}

TEST_F(ChainBoardTest, WithoutAResultDialogAWinChangesLevelItself)
{
    // The makers return null here, so the board has to change level by itself.
    mOpenDialogs = false;
    Level("next_level_to_start=\"data/levels/next.xml\" money=\"5\"", "need_collect=\"3\">", RowOfW());
    int aLevel = Player().mLevel;
    SlideIn();
    PlayChain({{0, 11}, {1, 11}, {2, 11}});
    // The board still asks for the dialog once, and then leaves on its own.
    for (int i = 0; i < 3000 && !mBoard->IsLeaving(); i++)
        mBoard->Update();
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/levels/next.xml");
    EXPECT_EQ(mDialogs.size(), 1u);
    EXPECT_EQ(mDialogs[0].mArgs.mNextLevel, "data/levels/next.xml");
    EXPECT_EQ(Player().mLevel, aLevel) << "a next level of its own: the profile's level stays";
}

TEST_F(ChainBoardTest, WithoutAPlayerTheGameRunsOnDefaultsAndWritesNothing)
{
    // A user manager over the empty folder "none" leaves no current profile.
    mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder.Path("none")) + L"/"));
    ASSERT_EQ(mApp->GetCurrentProfile(), nullptr);
    Level("money=\"100\" cup_on_win=\"kelp gold\"", "need_collect=\"3\">", RowOfW());
    EXPECT_EQ(mBoard->mMoney, 100) << "timed play by default";
    SlideIn();
    Steps(10);
    EXPECT_LT(mBoard->mPlayerOxygen, 100);
    PlayChain({{0, 11}, {1, 11}, {2, 11}});
    for (int i = 0; i < 3000 && mDialogs.empty(); i++)
        mBoard->Update();
    ASSERT_EQ(mDialogs.size(), 1u);
    mApp->CloseDialog(DialogId::CompetitionStats);
    mBoard->Update();
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/levels/store/store.xml");
    // Nothing is written to that folder's profile file.
    EXPECT_FALSE(Platform::FileExists(mFolder.Path("none/profiles.xml")));
}

TEST_F(ChainBoardTest, TheTrophyRoomPaysAndAwardsButNeverAdvancesTheLevel)
{
    // This flag marks the level as started from the trophy room.
    Player().SetFlag("level_started_from", "trophy_room");
    int aLevel = Player().mLevel;
    int aMoney = Player().mMoney;
    Level("money=\"40\" cup_on_win=\"kelp silver\" cup_on_lose=\"kelp present\"", "need_collect=\"3\">", RowOfW());
    SlideIn();
    PlayChain({{0, 11}, {1, 11}, {2, 11}});
    for (int i = 0; i < 3000 && mDialogs.empty(); i++)
        mBoard->Update();
    EXPECT_EQ(Player().mMoney, aMoney + 40);
    EXPECT_EQ(Player().mLevel, aLevel);
    EXPECT_EQ(Player().GetCup("kelp"), "silver");

    // A loss there does not advance it either.
    mApp->CloseDialog(DialogId::CompetitionStats);
    mDialogs.clear();
    Level("cup_on_lose=\"reef present\"", "need_collect=\"3\">", RowOfW());
    SlideIn();
    // A reserve of 0.005 is used up by the first drain step, which starts the loss.
    mBoard->mPlayerOxygen = 0.005f;
    for (int i = 0; i < 300 && mDialogs.empty(); i++)
        mBoard->Update();
    ASSERT_EQ(mDialogs.size(), 1u);
    EXPECT_EQ(Player().mLevel, aLevel);
    EXPECT_EQ(Player().GetCup("reef"), "present");
}

TEST_F(ChainBoardTest, ALossOpensTheCompetitionLoseDialogWithItsReason)
{
    // mUpdates counts the updates after the slide until the lose dialog is asked for.
    struct Case
    {
        const char* mName;
        bool mOutOfOxygen;
        bool mAiWon;
        int mReason;
        int mUpdates; // to the dialog
    } kCases[] = {
        {"out of oxygen", true, false, 14, 51},
        {"the opponent collected its cells", false, true, 13, 51},
        {"both at once: twice as fast, reason 14", true, true, 14, 26},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        mDialogs.clear();
        int aLevel = Player().mLevel;
        int aMoney = Player().mMoney;
        Level("money=\"50\" cup_on_lose=\"kelp present\" chief_dialog_after_lose=\"data/dialogs/lost.xml\"",
              "need_collect=\"3\">", RowOfW());
        SlideIn();
        CChainCellManager& aManager = *mBoard->GetCellManager();
        // An mAiCount of 3 meets need_collect 3 for the opponent.
        if (aCase.mAiWon)
            aManager.mAiCount = 3;
        if (aCase.mOutOfOxygen)
            mBoard->mPlayerOxygen = 0;
        int n = 0;
        while (mDialogs.empty() && n < 500)
        {
            mBoard->Update();
            n++;
        }
        EXPECT_EQ(n, aCase.mUpdates);
        ASSERT_EQ(mDialogs.size(), 1u);
        EXPECT_EQ(mDialogs[0].mId, DialogId::CompetitionLose);
        EXPECT_EQ(mDialogs[0].mArgs.mTextId, aCase.mReason);
        EXPECT_EQ(mDialogs[0].mArgs.mCupName, "kelp");
        EXPECT_EQ(mDialogs[0].mArgs.mCupKind, "present");
        EXPECT_TRUE(mBoard->mLost);
        EXPECT_EQ(Player().mLevel, aLevel + 1) << "a lost level advances the level";
        EXPECT_EQ(Player().mMoney, aMoney) << "no money";
        EXPECT_EQ(Player().GetCup("kelp"), "present");
        EXPECT_EQ(Player().GetPendingDialog(), "data/dialogs/lost.xml");
        mApp->CloseDialog(DialogId::CompetitionLose);
        // No win after a loss.
        aManager.mPlayerCount = 3;
        Steps(200);
        EXPECT_EQ(mDialogs.size(), 1u);
    }
    // Without the dialog the loss goes back to the store at once.
    mOpenDialogs = false;
    Level("", "need_collect=\"3\">", RowOfW());
    SlideIn();
    mBoard->mPlayerOxygen = 0;
    // 60 steps cover the 51 a loss needs.
    Steps(60);
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/levels/store/store.xml");
}

TEST_F(ChainBoardTest, TheLoseTimerRestartsWhenOxygenFlowsBackIn)
{
    Level("", "need_collect=\"30\">", RowOfW());
    SlideIn();
    mBoard->mPlayerOxygen = 0;
    // After 40 steps at zero the lose timer is past 0.35, still short of the 51 updates a loss
    // takes.
    Steps(40);
    EXPECT_GT(mBoard->mLoseTimer, 0.35f);
    // The inflow lifts the reserve above zero and the timer goes back to 0. With 5 flowing in at
    // 0.1 a step, 100 more steps reach no loss.
    mBoard->AddOxygenInflow(5, false);
    Steps(1);
    EXPECT_EQ(mBoard->mLoseTimer, 0);
    Steps(100);
    EXPECT_TRUE(mDialogs.empty());
}

TEST_F(ChainBoardTest, TheSceneBeforeTheGameEndsOnAClickOnceItsAnimationsHaveFinished)
{
    mFolder.Write("data/levels/intro.xml", "<scene><Object image=\"images/a\"/></scene>");
    Level("before_game_background=\"data/levels/intro.xml\"", "need_collect=\"3\">", RowOfW());
    ASSERT_NE(mBoard->GetSceneBoard(), nullptr);
    // While the intro scene is shown, updates leave the slide where it is.
    Steps(10);
    EXPECT_EQ(mBoard->mSlide, 768) << "nothing but the scene updates";
    int x, y;
    Centre(0, 11, x, y);
    // A click on a cell starts the scene's fade and no chain.
    mBoard->MouseDown(x, y, 1);
    EXPECT_TRUE(mBoard->mSceneFading);
    EXPECT_TRUE(mBoard->GetCellManager()->mChain.empty());
    // Updates until the scene board is gone, at most 100 times.
    for (int i = 0; i < 100 && mBoard->GetSceneBoard() != nullptr; i++)
        mBoard->Update();
    EXPECT_EQ(mBoard->GetSceneBoard(), nullptr);
    Steps(5);
    EXPECT_LT(mBoard->mSlide, 768) << "play begins";
}

TEST_F(ChainBoardTest, AfterAWinTheSceneAfterTheGameShowsBeforeTheLevelChanges)
{
    mFolder.Write("data/levels/outro.xml", "<scene><Object image=\"images/a\"/></scene>");
    Level("after_game_background=\"data/levels/outro.xml\"", "need_collect=\"3\">", RowOfW());
    SlideIn();
    PlayChain({{0, 11}, {1, 11}, {2, 11}});
    for (int i = 0; i < 3000 && mDialogs.empty(); i++)
        mBoard->Update();
    ASSERT_EQ(mDialogs.size(), 1u);
    EXPECT_TRUE(mDialogs[0].mArgs.mFadeOnClose) << "closing only covers the screen";
    // The dialog closes by covering the screen.
    mApp->CloseDialog(DialogId::CompetitionStats);
    // With the dialog closed and the fader covering the screen, updates run until the after-game
    // scene board appears.
    CScreenFader::Instance()->FadeOut();
    for (int i = 0; i < 100 && mBoard->GetSceneBoard() == nullptr; i++)
        mBoard->Update();
    ASSERT_NE(mBoard->GetSceneBoard(), nullptr);
    // The after-game background's path is emptied once its scene is up.
    EXPECT_TRUE(mBoard->mAfterGameBackground.empty());
    Steps(20);
    EXPECT_FALSE(mBoard->IsLeaving()) << "the scene waits for a click";
    // A click anywhere ends the after-game scene; then up to 200 updates run until the board
    // leaves for the store.
    mBoard->MouseDown(500, 400, 1);
    for (int i = 0; i < 200 && !mBoard->IsLeaving(); i++)
        mBoard->Update();
    EXPECT_EQ(mBoard->GetSceneBoard(), nullptr);
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/levels/store/store.xml");
}

// The chain board opens a due bubble whatever the grid is doing, on the
// opponent's turn too; only a held mouse button (a chain being drawn) holds
// it back until the release.
TEST_F(ChainBoardTest, ADueHelpBubbleOpensOnAnyTurnButNeverCutsADrag)
{
    // Records each bubble's text id in the order the bubbles open.
    std::vector<int> aShown;
    CBaseBoard::SetDialogMaker(DialogId::Help, [&](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
        aShown.push_back(theArgs.mTextId);
        return new Dialog(nullptr, nullptr, DialogId::Help, true, L"", L"", L"", 0);
    });
    // Two bubbles are due at 0.5 s, and need_collect 50 keeps a win from ending the level first.
    mFolder.Write("data/levels/chain_boards/help.xml",
                  "<level level_type=\"chain_board\"><CellManagerSettings need_collect=\"50\">"
                  "<CellsConfigs><c config=\"data/cells/C.xml\" prob=\"1\"/></CellsConfigs></CellManagerSettings>"
                  "<Help><m text_id=\"980\" start_time=\"0.5\"/><m text_id=\"981\" start_time=\"0.5\"/></Help>"
                  "</level>");
    mBoard = std::make_unique<CChainBoard>("data/levels/chain_boards/help.xml");
    mBoard->Resize(0, 0, 1024, 768);
    ASSERT_NE(mBoard->GetCellManager(), nullptr);
    SetGrid(*mBoard->GetCellManager(), RowOfW());
    mBoard->GetCellManager()->mPlaySound = [](const std::string&) {};
    SlideIn();
    mBoard->GetCellManager()->mAiTurn = true;
    WidgetManager& m = *mApp->mWidgetManager;
    // Setting mDownButtons marks a button as held without any mouse event; the bubble falls due
    // during these 100 steps but stays back.
    m.mDownButtons = 1;
    Steps(100);
    EXPECT_TRUE(aShown.empty()) << "held back while the button is down";
    m.mDownButtons = 0;
    Steps(1);
    EXPECT_EQ(aShown, (std::vector<int>{980})) << "on the opponent's turn";
    mApp->CloseDialog(DialogId::Help);
    // Runs the deferred deletion so the closed dialog is gone before the next step.
    mApp->ProcessDeferredDeletes();
    Steps(1);
    EXPECT_EQ(aShown, (std::vector<int>{980, 981})) << "the next one at the next step";
    mApp->CloseDialog(DialogId::Help);
    mApp->ProcessDeferredDeletes();
    CBaseBoard::SetDialogMaker(DialogId::Help, nullptr);
}

// A due bubble waits while a mouse button is held, whatever the board was
// doing when the press began, and opens at the first step after the release;
// the press goes on as the board's own. A press that begins on the
// opponent's turn, or while the grid still falls after the opponent's
// chain, starts no chain: dragging over five fish afterwards selects
// nothing, bubble or no bubble.
TEST_F(ChainBoardTest, ABubbleWaitsForTheReleaseWhateverTheBoardWasDoingWhenThePressBegan)
{
    enum class Start
    {
        PlayerIdle,
        MidDrag,
        SettlingAfterOpponent,
        OpponentsTurn
    };
    struct Case
    {
        Start mStart;
        const char* mName;
        // The cells the player's drag should collect: the five W of row 11, or none when the press
        // began off the player's turn or while the grid still fell.
        int mDestroyed; // by the player's drag
    } kCases[] = {{Start::PlayerIdle, "player's turn, grid at rest", 5},
                  {Start::MidDrag, "mid-drag", 5},
                  {Start::SettlingAfterOpponent, "settling after the opponent's chain", 0},
                  {Start::OpponentsTurn, "opponent's turn", 0}};
    std::vector<int> aShown;
    bool isOpenedWhileHeld = false;
    WidgetManager& m = *mApp->mWidgetManager;
    CBaseBoard::SetDialogMaker(DialogId::Help, [&](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
        aShown.push_back(theArgs.mTextId);
        // Becomes true if any bubble is made while the widget manager counts a button down.
        isOpenedWhileHeld = isOpenedWhileHeld || m.mDownButtons != 0;
        return new Dialog(nullptr, nullptr, DialogId::Help, true, L"", L"", L"", 0);
    });
    mFolder.Write("data/levels/chain_boards/held.xml",
                  "<level level_type=\"chain_board\"><CellManagerSettings need_collect=\"50\">"
                  "<CellsConfigs><c config=\"data/cells/C.xml\" prob=\"1\"/></CellsConfigs></CellManagerSettings>"
                  "<Help><m text_id=\"981\" start_time=\"0.5\"/></Help></level>");
    std::vector<std::string> aRows = Filled('C');
    // Five W at the start of row 11, for one chain of five.
    aRows[11] = "WWWWWCCC";
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        aShown.clear();
        isOpenedWhileHeld = false;
        mBoard = std::make_unique<CChainBoard>("data/levels/chain_boards/held.xml");
        ASSERT_NE(mBoard->GetCellManager(), nullptr);
        // Added to the widget manager, the board gets its mouse calls from it, and the manager
        // keeps the count of buttons held.
        m.AddWidget(mBoard.get());
        mBoard->Resize(0, 0, 1024, 768);
        CChainCellManager& aManager = *mBoard->GetCellManager();
        SetGrid(aManager, aRows);
        aManager.mPlaySound = [](const std::string&) {};
        SlideIn();
        auto At = [](int c, int r) {
            int x = 0, y = 0;
            Centre(c, r, x, y);
            return std::pair<int, int>(x, y);
        };
        // Drag moves the pointer to column c of row 11 through the widget manager while the button
        // stays down.
        auto Drag = [&](int c) { m.MouseMove(At(c, 11).first, At(c, 11).second); };
        if (aCase.mStart == Start::OpponentsTurn)
            aManager.mAiTurn = true;
        if (aCase.mStart == Start::SettlingAfterOpponent)
        {
            // The end of the opponent's turn: its chain destroyed, the turn
            // handed back, the grid falling.
            aManager.mAiTurn = true;
            // Destroys three cells on the opponent's turn, then hands the turn back; after two
            // steps the grid is still falling.
            aManager.DestroyChain({aManager.GetCell(4, 2), aManager.GetCell(4, 3), aManager.GetCell(5, 4)});
            aManager.mAiTurn = false;
            Steps(2);
            ASSERT_FALSE(aManager.IsSettled());
        }
        m.MouseDown(At(0, 11).first, At(0, 11).second, 1);
        ASSERT_EQ(m.mDownButtons, 1);
        // A press on the player's turn with the grid at rest starts a chain of one cell; in the
        // other cases it starts none.
        EXPECT_EQ(aManager.mChain.size(), aCase.mDestroyed > 0 ? 1u : 0u);
        if (aCase.mStart == Start::MidDrag)
        {
            Drag(1);
            Drag(2);
            ASSERT_EQ(aManager.mChain.size(), 3u);
        }
        // Held past the bubble's time, until the grid is at rest on the
        // player's turn.
        for (int i = 0; i < 3000 && (!aManager.IsSettled() || aManager.IsAiTurn()); i++)
            Steps(1);
        // 100 more steps take the play time past the bubble's 0.5 s while the button is still
        // held.
        Steps(100);
        ASSERT_GT(mBoard->mPlayTime, 0.5f);
        EXPECT_TRUE(aShown.empty()) << "no bubble while the button is held";
        // Dragging across columns 1 to 4 completes the five W if the chain began, and the release
        // collects them.
        for (int c = 1; c <= 4; c++)
            Drag(c);
        m.MouseUp(At(4, 11).first, At(4, 11).second, 1);
        EXPECT_EQ(aManager.mPlayerCount, aCase.mDestroyed);
        EXPECT_TRUE(aShown.empty()) << "not before the next step";
        Steps(1);
        EXPECT_EQ(aShown, (std::vector<int>{981})) << "at the first step after the release";
        EXPECT_FALSE(isOpenedWhileHeld);
        mApp->CloseDialog(DialogId::Help);
        mApp->ProcessDeferredDeletes();
        // The board is taken out of the widget manager before it is destroyed.
        m.RemoveWidget(mBoard.get());
        mBoard.reset();
    }
    CBaseBoard::SetDialogMaker(DialogId::Help, nullptr);
}

TEST_F(ChainBoardTest, ThePlayTimeReadsMinutesAndTwoDigitSeconds)
{
    // Seconds are cut, not rounded: 75.9 is 1 minute 15. Seconds take two digits, and minutes are
    // never split into hours, so 3600 reads 60:00.
    EXPECT_EQ(FormatChainPlayTime(75.9f), L"1:15");
    EXPECT_EQ(FormatChainPlayTime(5), L"0:05");
    EXPECT_EQ(FormatChainPlayTime(0), L"0:00");
    EXPECT_EQ(FormatChainPlayTime(3600), L"60:00");
}

} // namespace
