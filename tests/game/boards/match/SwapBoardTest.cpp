// The swap board around its grid: the slide and input, the update order
// with dialogs, the first level's tutorial markers, oxygen, the clock and
// medals, win and loss with their profile changes, goal counting and the
// icons' flights, the opponent's turn, bonus charges and the shark.
#include "SwapTestSupport.h"

#include <algorithm>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/scene/FlyingSprites.h"

namespace
{

using namespace SwapTest;

// Shared fixture for the board tests: the four result dialogs are recorded so tests can count them
// and read their text ids, and their makers are cleared again on teardown.
class SwapBoardTest : public SwapFixture
{
protected:
    void SetUp() override
    {
        SwapFixture::SetUp();
        MakeProfile();
        RecordDialogs({DialogId::LevelStats, DialogId::Lose, DialogId::CompetitionStats, DialogId::CompetitionLose});
    }
    void TearDown() override
    {
        // Clears the same four makers RecordDialogs set, before the base teardown, so a later test
        // gets the board's own dialogs.
        for (int anId : {DialogId::LevelStats, DialogId::Lose, DialogId::CompetitionStats, DialogId::CompetitionLose})
            CBaseBoard::SetDialogMaker(anId, nullptr);
        SwapFixture::TearDown();
    }

    CPlayerProfile& Player() { return *mApp->GetCurrentProfile(); }

    // Opens the level and lets the fader and the slide finish.
    CSwapCellManager* OpenInPlay(const std::string& theLevel, const std::string& thePath = "data/levels/test.xml")
    {
        // Open can leave mBoard null, hence the check before skipping the slide; without
        // SetHudSlide(0) clicks would be ignored for the first 220 steps.
        CSwapCellManager* aManager = Open(theLevel, thePath);
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
        if (mBoard != nullptr)
            mBoard->SetHudSlide(0);
        return aManager;
    }

    // One tick is one full board update, the same step the tests count in seconds at 100 a second.
    void Ticks(int theCount)
    {
        for (int i = 0; i < theCount; i++)
            mBoard->Update();
    }

    // Lets every flying icon arrive.
    void Land()
    {
        // Capped at 2000 updates so a flight that never arrives ends the loop instead of hanging
        // the test.
        for (int i = 0; i < 2000 && !mManager->GetFlights().empty(); i++)
            mManager->UpdateFlights();
    }

    CSwapCell* Cell(int c, int r) { return mManager->GetCell(c, r); }
};

// ---------------------------------------------------------------------------
// Slide and input

TEST_F(SwapBoardTest, TheSlideTakes220StepsAndClicksBeforeItAreIgnored)
{
    ASSERT_NE(Open(Level()), nullptr);
    while (!CScreenFader::Instance()->IsIdle())
        CScreenFader::Instance()->Update();
    GridB0();
    // After 219 steps the HUD is still moving; the step that ends it is checked below.
    Ticks(219);
    EXPECT_GT(mBoard->GetHudSlide(), 0);
    Vector2 p = Centre(2, 2);
    mBoard->MouseDown(static_cast<int>(p.x), static_cast<int>(p.y), 1);
    // A press and a 60-pixel drag to the right, far enough to be a swap if the board took input.
    mBoard->MouseDrag(static_cast<int>(p.x) + 60, static_cast<int>(p.y));
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr) << "a click during the slide";
    EXPECT_TRUE(mManager->GetSwapQueue().empty()) << "a drag during the slide";
    Ticks(1);
    // 768 / 3.5 is 219.43, so the HUD reaches 0 on the 220th step.
    EXPECT_EQ(mBoard->GetHudSlide(), 0) << "768 / 3.5 rounds up to 220 steps";
    mBoard->MouseDown(static_cast<int>(p.x), static_cast<int>(p.y), 1);
    EXPECT_EQ(mManager->GetSelectedCell(), Cell(2, 2));
}

TEST_F(SwapBoardTest, ALevelWithoutAGridLeavesForTheStore)
{
    mFolder.Write("data/levels/empty.xml", "<level level_type=\"swap_board\"/>");
    mApp->LoadLevel("data/levels/empty.xml");
    // A level with no grid still makes a swap board, only without a cell manager.
    auto* aBoard = dynamic_cast<CSwapBoard*>(mApp->GetCurrentBoard());
    ASSERT_NE(aBoard, nullptr);
    EXPECT_EQ(aBoard->GetCellManager(), nullptr);
    aBoard->Update();
    EXPECT_EQ(aBoard->GetPendingLevel(), "data/levels/store/store.xml");
    MemoryImage aScreen;
    aScreen.Create(64, 64);
    Graphics g(&aScreen);
    // The draw, the overlay and the press below have no expectations: they check that a board
    // without a grid can take them.
    aBoard->Draw(&g);
    aBoard->DrawOverlay(&g);
    aBoard->MouseDown(300, 300, 1);
}

TEST_F(SwapBoardTest, EyeViewAndNetModeTakeTheirClicks)
{
    ASSERT_NE(OpenInPlay(Level()), nullptr);
    GridB0();
    Vector2 p = Centre(1, 1);
    mBoard->ButtonDepress(SwapButton::Eye);
    ASSERT_TRUE(mBoard->IsEyeView());
    Ticks(10);
    // Ten steps at 3.5 a step slide the HUD out by 35.
    EXPECT_NEAR(mBoard->GetHudSlide(), 35, 0.01) << "the eye view slides the HUD out";
    mBoard->MouseDown(static_cast<int>(p.x), static_cast<int>(p.y), 1);
    EXPECT_FALSE(mBoard->IsEyeView());
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr) << "the click only ends the eye view";
    mBoard->SetHudSlide(0);

    Player().mMaxNetStep = 1;
    mBoard->ButtonDepress(SwapButton::Net);
    ASSERT_TRUE(mBoard->IsNetMode());
    // The -1 button is the right click, which leaves net mode without selecting anything.
    mBoard->MouseDown(static_cast<int>(p.x), static_cast<int>(p.y), -1);
    EXPECT_FALSE(mBoard->IsNetMode()) << "a right click only ends net mode";
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr);
}

TEST_F(SwapBoardTest, AnOpenDialogStopsTheClockButNotTheFlights)
{
    ASSERT_NE(OpenInPlay(Level()), nullptr);
    GridB0();
    // A modal options dialog added through the app; the board must keep its clock still while it
    // is open.
    auto* anOptions = new Dialog(nullptr, nullptr, DialogId::Options, true, L"", L"", L"", 0);
    mApp->AddDialog(DialogId::Options, anOptions);
    Player().mMaxNetStep = 1;
    // With net step 1 one charge makes exactly one flight, as the assertion checks.
    mBoard->ChargeBonuses(false, 300, 300);
    ASSERT_EQ(mBoard->GetBonusFlights().size(), 1u);
    float anOxygen = mBoard->GetOxygen();
    Ticks(300);
    EXPECT_EQ(mBoard->GetPlayTime(), 0) << "no clock while the options are open";
    EXPECT_EQ(mBoard->GetOxygen(), anOxygen);
    EXPECT_TRUE(mBoard->GetBonusFlights().empty()) << "bonus flights still arrive";
    // The flight landed during the 300 ticks, so the net charge rose even while the clock stood.
    EXPECT_EQ(mBoard->GetNetCharge(), 1);
    mApp->CloseDialogObject(anOptions);
}

// ---------------------------------------------------------------------------
// The first level's tutorial

TEST_F(SwapBoardTest, TheTutorialRunsItsMarkersAndUnlocksTheGrid)
{
    // Only text 52 is declared in the level; the texts after it in the check below come from the
    // board itself as the markers run.
    std::string aLevel = Level("", "",
                               "<LevelGoals><g name=\"f\" count=\"99\"/></LevelGoals>"
                               "<Help><m text_id=\"52\" start_time=\"0\" special_marker=\"need_start_swap_help\"/></Help>");
    // kSwapFirstLevelPath is the path that starts the tutorial; the board is locked from the
    // start.
    ASSERT_NE(OpenInPlay(aLevel, kSwapFirstLevelPath), nullptr);
    ASSERT_TRUE(mBoard->IsTutorialLocked());
    Vector2 p = Centre(0, 0);
    mBoard->MouseDown(static_cast<int>(p.x), static_cast<int>(p.y), 1);
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr) << "clicks wait for the tutorial";
    // Up to 400 ticks, stopping as soon as the lock ends.
    for (int i = 0; i < 400 && mBoard->IsTutorialLocked(); i++)
        Ticks(1);
    EXPECT_FALSE(mBoard->IsTutorialLocked()) << "help bubbles that do not open run their markers";
    std::vector<int> aTexts;
    for (const DialogCall& d : mDialogs)
        if (d.mId == DialogId::Help)
            aTexts.push_back(d.mTextId);
    EXPECT_EQ(aTexts, (std::vector<int>{52, 53, 54, 55}));
}

// While a tutorial bubble points at a cell, a press beside that cell is
// nobody's: no sound, no selection, the bubble stays; the board draws
// nothing of its own over the cell.
TEST_F(SwapBoardTest, APressBesideTheTutorialsCellIsIgnoredWithoutASound)
{
    // Replaces the recorder with a maker that returns a real modal dialog, so an open bubble stays
    // on screen as in play.
    CBaseBoard::SetDialogMaker(DialogId::Help, [this](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
        mDialogs.push_back({DialogId::Help, theArgs.mTextId, theArgs.mMarker});
        return new Dialog(nullptr, nullptr, DialogId::Help, true, L"", L"", L"", 0);
    });
    std::string aLevel = Level("", "",
                               "<LevelGoals><g name=\"f\" count=\"99\"/></LevelGoals>"
                               "<Help><m text_id=\"52\" start_time=\"0\" special_marker=\"need_start_swap_help\"/></Help>");
    ASSERT_NE(OpenInPlay(aLevel, kSwapFirstLevelPath), nullptr);
    for (int i = 0; i < 400 && CountDialogs(DialogId::Help) == 0; i++)
        Ticks(1);
    ASSERT_EQ(CountDialogs(DialogId::Help), 1);
    mApp->CloseDialog(DialogId::Help);
    // Closing the first bubble and running its marker makes the board point at a pair of cells and
    // open the second bubble.
    mBoard->OnHelpClosed("need_start_swap_help");
    ASSERT_EQ(mBoard->GetTutorialPair().size(), 2u);
    ASSERT_EQ(mDialogs.size(), 2u);

    // The second cell of the pair is pressed, not the one the bubble points at.
    Vector2 aNeighbour = mBoard->GetTutorialPair()[1]->GetCentre();
    mSounds.clear();
    // The press goes through the widget manager, the path real input takes, held for one tick
    // before the release.
    mApp->mWidgetManager->MouseDown(static_cast<int>(aNeighbour.x), static_cast<int>(aNeighbour.y), 1);
    Ticks(1);
    mApp->mWidgetManager->MouseUp(static_cast<int>(aNeighbour.x), static_cast<int>(aNeighbour.y), 1);
    Ticks(60);
    EXPECT_TRUE(mSounds.empty());
    EXPECT_EQ(mBoard->GetCellManager()->GetSelectedCell(), nullptr);
    EXPECT_EQ(mDialogs.size(), 2u) << "the bubble waits for its own cell";
    EXPECT_EQ(mBoard->GetTutorialPair().size(), 2u);
    mApp->CloseDialog(DialogId::Help);
    CBaseBoard::SetDialogMaker(DialogId::Help, nullptr);
}

// ---------------------------------------------------------------------------
// Oxygen, clock, medals

TEST_F(SwapBoardTest, OxygenFallsWhileThePlayerMayActAndInflowArrivesAtTenASecond)
{
    ASSERT_NE(OpenInPlay(Level()), nullptr);
    GridB0();
    mBoard->SetOxygen(50);
    // One CheckLose drains 0.01: 50 becomes 49.99.
    mBoard->CheckLose();
    EXPECT_NEAR(mBoard->GetOxygen(), 49.99, 1e-4);
    mBoard->AddOxygen(25, false);
    // 250 steps are 2.5 s: the 25 of inflow arrives at 0.1 a step while 250 times 0.01 flows out,
    // so 49.99 + 25 - 2.5 = 72.49.
    for (int i = 0; i < 250; i++)
        mBoard->CheckLose();
    EXPECT_NEAR(mBoard->GetOxygenInflow(), 0, 1e-3);
    EXPECT_NEAR(mBoard->GetOxygen(), 49.99 + 25 - 2.5, 0.05) << "25 in 2.5 s while 2.5 flow out";
    // 3000 steps bring in only 300 of the 500, yet the oxygen is held at the maximum.
    mBoard->AddOxygen(500, false);
    for (int i = 0; i < 3000; i++)
        mBoard->CheckLose();
    EXPECT_EQ(mBoard->GetOxygen(), mBoard->GetMaxOxygen()) << "never above the maximum";

    Player().mTimedMode = false;
    mBoard->SetOxygen(40);
    // In relaxed play nothing drains, but 200 of the earlier inflow is still due, so one step adds
    // 0.1: 40 becomes 40.1.
    mBoard->CheckLose();
    EXPECT_NEAR(mBoard->GetOxygen(), 40.1, 1e-4) << "relaxed play loses none; the inflow still comes";
}

TEST_F(SwapBoardTest, MedalsAreJudgedStrictlyBelowTheirTimes)
{
    ASSERT_NE(OpenInPlay(Level("", "", "<LevelGoals><g name=\"f\" count=\"99\"/></LevelGoals>",
                               "gold_time_money=\"100\" silver_time_money=\"40\"")),
              nullptr);
    struct Case
    {
        float mTime;
        const char* mMedal;
        int mMoney;
    } kCases[] = {{59.99f, "gold", 100}, {60.0f, "silver", 40}, {119.99f, "silver", 40}, {120.0f, "", 0}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mTime);
        // Starts at -1 so each case shows that DecideMedal wrote the money, 0 included.
        int aMoney = -1;
        EXPECT_EQ(mBoard->DecideMedal(c.mTime, aMoney), c.mMedal);
        EXPECT_EQ(aMoney, c.mMoney);
    }
}

TEST_F(SwapBoardTest, RibbonsFadeAfterTheirTimes)
{
    ASSERT_NE(OpenInPlay(Level()), nullptr);
    // 61 s is past the gold time only: after 101 updates the gold ribbon is gone and the silver
    // one stays full.
    mBoard->SetPlayTime(61);
    for (int i = 0; i < 101; i++)
        mBoard->UpdateRibbons();
    EXPECT_EQ(mBoard->GetGoldRibbonAlpha(), 0);
    EXPECT_NEAR(mBoard->GetSilverRibbonAlpha(), 1, 1e-3);
    mBoard->SetPlayTime(121);
    for (int i = 0; i < 101; i++)
        mBoard->UpdateRibbons();
    EXPECT_EQ(mBoard->GetSilverRibbonAlpha(), 0);
}

// ---------------------------------------------------------------------------
// Win and loss

TEST_F(SwapBoardTest, AWinPaysTheProfileOnceAndLeavesForTheNextLevel)
{
    // Pays 250 for the level and 100 for gold, since the clock stays below 60 s; the net step
    // becomes 2.
    ASSERT_NE(OpenInPlay(Level("", "", "<LevelGoals><g name=\"a\" count=\"1\"/></LevelGoals>",
                               "money=\"250\" gold_time_money=\"100\" enable_net_step=\"2\" "
                               "next_level_to_start=\"data/levels/next.xml\"")),
              nullptr);
    GridB0();
    int aMoney = Player().mMoney;
    int aLevel = Player().mLevel;
    // Both the count and the shown count meet the goal, so no icon has to land before the win.
    mManager->GetPlayerCount()["a"] = 1;
    mManager->GetPlayerShown()["a"] = 1;
    Ticks(151);
    EXPECT_EQ(CountDialogs(DialogId::LevelStats), 1);
    EXPECT_EQ(Player().mMoney, aMoney + 350) << "money and gold";
    EXPECT_EQ(Player().mLevel, aLevel + 1);
    EXPECT_EQ(Player().mMaxNetStep, 2);
    // The recorded dialog is not open, so the board leaves for next_level_to_start on its own
    // within 5 steps.
    Ticks(5);
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/levels/next.xml") << "no dialog to wait for";
    EXPECT_EQ(Player().mMoney, aMoney + 350) << "paid once";
    EXPECT_FALSE(mBoard->IsLossHandled());
}

TEST_F(SwapBoardTest, EmptyOxygenLosesOnceAndTheLevelStartsAgain)
{
    ASSERT_NE(OpenInPlay(Level()), nullptr);
    GridB0();
    // 0.005 is below one step's drain of 0.01, so the first tick empties the oxygen.
    mBoard->SetOxygen(0.005f);
    Ticks(3);
    EXPECT_TRUE(mBoard->IsLossHandled());
    EXPECT_EQ(CountDialogs(DialogId::Lose), 1);
    EXPECT_EQ(mDialogs.back().mTextId, 10);
    // A lost level is started again from its own path.
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/levels/test.xml");
    // Goals met afterwards win nothing.
    mManager->GetPlayerShown()["f"] = 99;
    mManager->GetPlayerCount()["f"] = 99;
    // After a loss, 300 win checks with every goal met show no result.
    for (int i = 0; i < 300; i++)
        mBoard->CheckWin();
    EXPECT_FALSE(mBoard->IsResultShown());
}

TEST_F(SwapBoardTest, ACompetitionLossGivesOneDialogAndTheCup)
{
    std::string aLevel = Level("", "", "<LevelGoals><g name=\"a\" count=\"3\"/></LevelGoals><AiSettings/>",
                               "cup_on_lose=\"race present\"");
    ASSERT_NE(OpenInPlay(aLevel), nullptr);
    ASSERT_TRUE(mManager->IsCompetition());
    GridB0();
    int aLevelNumber = Player().mLevel;
    mManager->GetAiShown()["a"] = 3;
    // Both reasons to lose in one step: the opponent met its goal of 3 and the oxygen runs out.
    mBoard->SetOxygen(0.005f);
    mBoard->CheckLose();
    mBoard->CheckLose();
    ASSERT_EQ(CountDialogs(DialogId::CompetitionLose), 1);
    // Text 14 is the oxygen's reason; 13, the opponent's goals, is the text in the next test.
    EXPECT_EQ(mDialogs.back().mTextId, 14) << "oxygen and the opponent's goals in one step: the oxygen's reason";
    EXPECT_EQ(Player().GetFlag("cup_race"), "present");
    EXPECT_EQ(Player().mLevel, aLevelNumber + 1);
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/levels/store/store.xml");
}

TEST_F(SwapBoardTest, ACompetitionFromTheTrophyRoomKeepsTheLevel)
{
    // A level started from the trophy room does not advance the player's level when lost.
    Player().SetFlag("level_started_from", "trophy_room");
    ASSERT_NE(OpenInPlay(Level("", "", "<LevelGoals><g name=\"a\" count=\"3\"/></LevelGoals><AiSettings/>")), nullptr);
    GridB0();
    int aLevelNumber = Player().mLevel;
    mManager->GetAiShown()["a"] = 3;
    // Full oxygen, so the only reason to lose is the opponent's met goal.
    mBoard->CheckLose();
    EXPECT_EQ(CountDialogs(DialogId::CompetitionLose), 1);
    EXPECT_EQ(mDialogs.back().mTextId, 13);
    EXPECT_EQ(Player().mLevel, aLevelNumber);
}

// ---------------------------------------------------------------------------
// Goal counting and flights

TEST_F(SwapBoardTest, RemovedCellsCountUpToTheNeedAndIconsCountOnArrival)
{
    ASSERT_NE(OpenInPlay(Level("", "", "<LevelGoals><g name=\"a\" count=\"10\"/></LevelGoals>")), nullptr);
    GridB0();
    // Eleven removals of a kind needed ten times: the count stops at 10, and the 11th sends no
    // icon.
    for (int i = 0; i < 11; i++)
        mManager->CountRemovedCell(Cell(0, 0));
    EXPECT_EQ(mManager->GetPlayerCount("a"), 10);
    EXPECT_EQ(mManager->GetFlights().size(), 10u) << "the 11th removed cell sends no icon";
    EXPECT_EQ(mManager->GetFlights()[0]->targetX, 45);
    EXPECT_EQ(mManager->GetFlights()[0]->targetY, 310);
    // Shown counts only rise as icons land, and play stays open until then.
    EXPECT_EQ(mManager->GetPlayerShown("a"), 0);
    EXPECT_TRUE(mManager->CanPlayerAct());
    Land();
    EXPECT_EQ(mManager->GetPlayerShown("a"), 10);
    EXPECT_EQ(CountSound("sounds/complete_collect"), 1);
    EXPECT_EQ(CountEffect("complete_collect"), 1);
    // Once every goal is shown the player may no longer act.
    EXPECT_FALSE(mManager->CanPlayerAct());
    EXPECT_EQ(mManager->GetPlayerNeed("missing"), 0);
    // Asking for a kind the level does not need gives 0 and leaves the map unchanged.
    EXPECT_EQ(mManager->GetPlayerNeed().count("missing"), 0u) << "lookups never insert";
}

TEST_F(SwapBoardTest, AGoalOfNeedOneSignalsItsCompletion)
{
    ASSERT_NE(OpenInPlay(Level("", "", "<LevelGoals><g name=\"a\" count=\"1\"/></LevelGoals>")), nullptr);
    GridB0();
    mManager->CountRemovedCell(Cell(0, 0));
    Land();
    EXPECT_EQ(mManager->GetPlayerShown("a"), 1);
    // A goal needing one cell still plays the completion sound when its icon lands.
    EXPECT_EQ(CountSound("sounds/complete_collect"), 1);
}

TEST_F(SwapBoardTest, AnOxygenCellCountsOnceAndPaysOnce)
{
    ASSERT_NE(OpenInPlay(Level("", "", "<LevelGoals><g name=\"oxygen\" count=\"5\"/></LevelGoals>")), nullptr);
    GridB0();
    // The oxygen cell is itself a goal kind, so its removal sends both a goal icon and an oxygen
    // icon.
    CSwapCell* anOxygen = Replace(2, 2, "oxygen");
    mManager->CountRemovedCell(anOxygen);
    ASSERT_EQ(mManager->GetFlights().size(), 2u) << "goal icon and oxygen icon";
    EXPECT_EQ(mManager->GetFlights()[1]->targetX, 92);
    EXPECT_EQ(mManager->GetFlights()[1]->targetY, 477);
    Land();
    EXPECT_EQ(mManager->GetPlayerShown("oxygen"), 1);
    // The landed oxygen icon queues 5 of inflow.
    EXPECT_EQ(mBoard->GetOxygenInflow(), 5);

    Player().mTimedMode = false;
    // In relaxed play the same cell sends only the goal icon, which adds the 5 instead: 5 still
    // due plus 5 gives 10.
    mManager->CountRemovedCell(anOxygen);
    EXPECT_EQ(mManager->GetFlights().size(), 1u) << "relaxed play sends no oxygen icon";
    Land();
    EXPECT_EQ(mBoard->GetOxygenInflow(), 10) << "the goal icon pays instead";
}

TEST_F(SwapBoardTest, CollectPartsFlyToTheRowOfOwnedPartsAndJoinTheProfile)
{
    ASSERT_NE(OpenInPlay(Level()), nullptr);
    GridB0();
    // Defines a coin kind with collect_part set, beside the part kind.
    Type("coin", "name=\"coin\" collect_part=\"1\"");
    // With one part already owned, the new part's icon goes one slot to the right in the row of
    // owned parts.
    Player().AddCollectedPart("earlier");
    CSwapCell* aPart = Replace(3, 7, "part");
    CSwapCell* aCoin = Replace(5, 7, "coin");
    mManager->GetPlayerNeed()["part"] = 1;
    mManager->GetPlayerNeed()["coin"] = 1;
    (void)aPart;
    (void)aCoin;
    // Taken on the opponent's turn, yet the bottom row's part flies for the player.
    mManager->SetAiTurn(true);
    mManager->CollectBottomRow();
    ASSERT_EQ(mManager->GetFlights().size(), 2u);
    EXPECT_EQ(mManager->GetFlights()[0]->targetX, 16 + 60 + 20);
    EXPECT_EQ(mManager->GetFlights()[0]->targetY, 543);
    EXPECT_FALSE(mManager->GetFlights()[0]->forOpponent) << "a part taken at the bottom is the player's";
    EXPECT_EQ(mManager->GetFlights()[1]->targetX, 80);
    EXPECT_EQ(mManager->GetFlights()[1]->targetY, 35);
    EXPECT_EQ(Cell(3, 7), nullptr);
    Land();
    EXPECT_TRUE(Player().HasCollectedPart("part"));
    EXPECT_FALSE(Player().HasCollectedPart("coin"));
    EXPECT_EQ(mBoard->GetCollectPartName(), "part");
    // Abandoning the level takes back a part collected in it.
    mBoard->OnLevelAbandoned();
    EXPECT_FALSE(Player().HasCollectedPart("part"));
}

TEST_F(SwapBoardTest, TheOpponentsIconsCountForTheOpponent)
{
    ASSERT_NE(OpenInPlay(Level("", "", "<LevelGoals><g name=\"a\" count=\"3\"/></LevelGoals><AiSettings/>")), nullptr);
    GridB0();
    mManager->SetAiTurn(true);
    mManager->CountRemovedCell(Cell(0, 0));
    ASSERT_EQ(mManager->GetFlights().size(), 1u);
    // The opponent's goal icons fly to its HUD, 830 pixels right of the player's.
    EXPECT_EQ(mManager->GetFlights()[0]->targetX, 25 + 830);
    Land();
    EXPECT_EQ(mManager->GetAiShown("a"), 1);
    EXPECT_EQ(mManager->GetPlayerShown("a"), 0);
}

// ---------------------------------------------------------------------------
// The opponent

TEST_F(SwapBoardTest, TheOpponentSelectsAfterOneSecondAndSwapsAfterTwoAndAHalf)
{
    ASSERT_NE(OpenInPlay(Level("", "", "<LevelGoals><g name=\"f\" count=\"9\"/></LevelGoals><AiSettings/>")), nullptr);
    Grid({"aabaaaaa", "cdcdcdcd", "dcdcdcdc", "cdcdcdcd", "dcdcdcdc", "cdcdcdcd", "dcdcdcdc", "cdcdcdcd"});
    // The top row becomes a a b d c d c d, so the opponent has a move.
    for (int c = 3; c < 8; c++)
        Replace(c, 0, c % 2 == 0 ? "c" : "d");
    mManager->SetAiTurn(true);
    mManager->AiTurnStep();
    ASSERT_NE(mManager->GetAiChosenPair().mFirst, nullptr);
    int aSteps = 0;
    while (mManager->GetSelectedCell() == nullptr && aSteps < 500)
    {
        mManager->AiTurnStep();
        aSteps++;
    }
    // 100 steps to select, one second at 100 steps a second; the swap starts at 250.
    EXPECT_NEAR(aSteps, 100, 1);
    while (mManager->GetState() == kSwapIdle && aSteps < 500)
    {
        mManager->AiTurnStep();
        aSteps++;
    }
    EXPECT_NEAR(aSteps, 250, 1);
    EXPECT_EQ(mManager->GetState(), kSwapSwapping);
}

TEST_F(SwapBoardTest, TheOpponentWaitsWhileHintMessagesShow)
{
    ASSERT_NE(OpenInPlay(Level("", "",
                               "<LevelGoals><g name=\"f\" count=\"9\"/></LevelGoals><AiSettings/>"
                               "<Help><m text_id=\"5\" start_time=\"999\"/></Help>")),
              nullptr);
    mManager->SetAiTurn(true);
    // 300 steps with a help message pending: the opponent's timer never starts.
    for (int i = 0; i < 300; i++)
        mManager->AiTurnStep();
    EXPECT_EQ(mManager->GetAiTimer(), 0);
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr);
}

TEST_F(SwapBoardTest, TheOpponentsNetCatchesByItsCharge)
{
    struct Case
    {
        float mCharge;
        size_t mCaught;
    } kCases[] = {{5, 1}, {6, 3}, {12, 8}, {20, 9}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mCharge);
        // Each case opens the level again, so the counts of empty slots do not add up from case to
        // case; use_net_coeff 100 makes the opponent use its net.
        ASSERT_NE(OpenInPlay(Level("", "", "<LevelGoals><g name=\"e\" count=\"9\"/></LevelGoals><AiSettings use_net_coeff=\"100\"/>")),
                  nullptr);
        GridB0();
        // Makes sure one cell of the goal kind lies at (3,3).
        Replace(3, 3, "e");
        mManager->SetAiTurn(true);
        mBoard->SetAiCharges(c.mCharge, 0);
        ASSERT_TRUE(mManager->AiTryNet());
        EXPECT_EQ(static_cast<size_t>(mManager->CountEmptySlots()), c.mCaught);
        EXPECT_EQ(mBoard->GetAiNetCharge(), 0);
    }
}

TEST_F(SwapBoardTest, TheOpponentsMixUsesItsChargeOnce)
{
    ASSERT_NE(OpenInPlay(Level("", "", "<LevelGoals><g name=\"a\" count=\"9\"/></LevelGoals><AiSettings use_mix_coeff=\"100\"/>")),
              nullptr);
    GridB0();
    mManager->SetAiTurn(true);
    mBoard->SetAiCharges(0, 1);
    // A charge of 1 is below the first step of the mix, so nothing is used.
    EXPECT_FALSE(mManager->AiTryMix()) << "below the first step";
    mBoard->SetAiCharges(0, 8);
    EXPECT_TRUE(mManager->AiTryMix());
    EXPECT_EQ(mBoard->GetAiMixCharge(), 0);
    EXPECT_TRUE(mManager->IsMixInProgress());
}

// ---------------------------------------------------------------------------
// Bonuses and the shark

TEST_F(SwapBoardTest, ChargesFlyToTheButtonsAndStopAtTheLimit)
{
    ASSERT_NE(OpenInPlay(Level()), nullptr);
    GridB0();
    Player().mMaxNetStep = 1;
    Player().mMaxMixCellsStep = 4;
    // Net step 1 and mix step 4; freeze step 0 gives no freeze flight, so three charges make six
    // flights.
    for (int i = 0; i < 3; i++)
        mBoard->ChargeBonuses(false, 300, 300);
    EXPECT_EQ(mBoard->GetBonusFlights().size(), 6u) << "three nets and three mixes, no freeze at level 0";
    for (int i = 0; i < 300; i++)
        mBoard->UpdateBonusFlights();
    // Net level 1 holds at most 3.
    EXPECT_EQ(mBoard->GetNetCharge(), 3) << "net level 1: limit 3";
    EXPECT_EQ(mBoard->GetMixCharge(), 3);
    // The net is full, so the single flight here is the mix's.
    mBoard->ChargeBonuses(false, 300, 300);
    EXPECT_EQ(mBoard->GetBonusFlights().size(), 1u) << "the net is full";

    mBoard->ChargeBonuses(true, 300, 300);
    // The opponent's charge is credited at once, with no flight to wait for.
    EXPECT_EQ(mBoard->GetAiEarnedNetCharge(), 1) << "the opponent's charge rises at once";
}

TEST_F(SwapBoardTest, TheNetSizeFollowsTheShownCharge)
{
    ASSERT_NE(OpenInPlay(Level()), nullptr);
    struct Case
    {
        float mCharge;
        int mSize;
    } kCases[] = {{0, 0}, {2.9f, 0}, {3, 1}, {5.9f, 1}, {6, 3}, {12, 8}, {20, 9}, {25, 9}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mCharge);
        mBoard->SetCharges(c.mCharge, 0, 0);
        EXPECT_EQ(mBoard->GetNetSize(), c.mSize);
    }
}

TEST_F(SwapBoardTest, TheFreezeStopsTheClockForItsLength)
{
    ASSERT_NE(OpenInPlay(Level()), nullptr);
    GridB0();
    Player().mMaxFrozeTimeStep = 4;
    mBoard->SetCharges(0, 4, 0);
    mBoard->ButtonDepress(SwapButton::Freeze);
    // Freeze step 4 with charge 4 gives 20 s of freeze, and the shown charge drops to 0.
    EXPECT_EQ(mBoard->GetFreezeLength(), 20);
    EXPECT_EQ(mBoard->GetShownFreezeCharge(), 0);
    // 100 ticks are one second, so 19 s of the freeze remain.
    Ticks(100);
    EXPECT_EQ(mBoard->GetPlayTime(), 0) << "the clock stands during a freeze";
    EXPECT_NEAR(mBoard->GetFreezeTimeLeft(), 19, 0.01);
    EXPECT_GT(mBoard->GetFreezeAlpha(0), 0.9f);
}

TEST_F(SwapBoardTest, ABonusButtonIsEnabledWithItsHelpOnce)
{
    ASSERT_NE(OpenInPlay(Level()), nullptr);
    GridB0();
    Player().mMaxMixCellsStep = 1;
    ButtonWidget* aMix = mBoard->GetButton(SwapButton::Mix);
    ASSERT_NE(aMix, nullptr);
    EXPECT_TRUE(aMix->mDisabled);
    // A charge of 2 makes the mix usable at step 1, which enables the button and opens help 911
    // once, marking the mix_help flag.
    mBoard->SetCharges(0, 0, 2);
    mBoard->UpdateBonusCharges();
    EXPECT_FALSE(aMix->mDisabled);
    EXPECT_EQ(Player().GetFlag("mix_help"), "complete");
    ASSERT_EQ(CountDialogs(DialogId::Help), 1);
    EXPECT_EQ(mDialogs.back().mTextId, 911);
    // Using the mix spends the charge and disables the button again.
    mBoard->ButtonDepress(SwapButton::Mix);
    EXPECT_TRUE(aMix->mDisabled);
    EXPECT_TRUE(mManager->IsMixInProgress());
    mBoard->SetCharges(0, 0, 2);
    mBoard->UpdateBonusCharges();
    EXPECT_EQ(CountDialogs(DialogId::Help), 1) << "once per profile";
}

// ---------------------------------------------------------------------------
// Help bubbles and a held mouse button

// The helps a swap board opens during play, and the states of the board in
// which a press can begin.
enum class SwapHelpKind
{
    // A cell kind with a one-time help, the pearl with text 301 from OpenPlayable.
    NewKind,
    // A collect part on the grid, whose help is text 30.
    CollectPart,
    // The mix becoming usable, whose help is text 911.
    Bonus,
    // The level's message 1234, due at its start time.
    Message
};
enum class SwapPressState
{
    Idle,     // a still grid, the help not yet due: it falls due during the hold
    HelpDue,  // a still grid, the help due at this very step
    MidSwap,  // two cells on their way
    Falling   // cells falling into a gap and new ones born
};

// Shares the fixture with SwapBoardTest, but help bubbles are real modal dialogs and each one
// notes whether a mouse button was down when it was made.
class SwapHeldButtonTest : public SwapBoardTest
{
protected:
    void SetUp() override
    {
        SwapBoardTest::SetUp();
        // Real modal bubbles, as in play: one opened while a button is held
        // would take the press away from the board.
        CBaseBoard::SetDialogMaker(DialogId::Help, [this](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
            mDialogs.push_back({DialogId::Help, theArgs.mTextId, theArgs.mMarker});
            // mDownButtons counts the held mouse buttons; once set, the flag stays set until the
            // test clears it.
            mOpenedWhileHeld = mOpenedWhileHeld || mApp->mWidgetManager->mDownButtons != 0;
            return new Dialog(nullptr, nullptr, DialogId::Help, true, L"", L"", L"", 0);
        });
    }
    void TearDown() override
    {
        // The bubble is closed and its deletion processed before the maker is cleared.
        mApp->CloseDialog(DialogId::Help);
        mApp->ProcessDeferredDeletes();
        CBaseBoard::SetDialogMaker(DialogId::Help, nullptr);
        SwapBoardTest::TearDown();
    }

    // Opens a level, with a message 1234 that falls due at theMessageTime
    // unless it is negative, on grid B0 with two moves in the bottom row (no
    // no-moves shuffle, no shark).
    void OpenPlayable(float theMessageTime)
    {
        // Leaves the pearl as the only kind with a new-kind help, so just one such help can fall
        // due.
        gNewCellsHelp.clear();
        gNewCellsHelp["pearl"] = CNewCellHelp{"pearl", 301};
        // The one-time helps are new for this player.
        Player().RemoveFlag("new_cell_help_pearl");
        Player().RemoveFlag("mix_help");
        // No message when theMessageTime is negative, so only the armed help can come.
        std::string aHelp = theMessageTime < 0 ? std::string()
                                               : "<Help><m text_id=\"1234\" start_time=\"" +
                                                     std::to_string(theMessageTime) + "\"/></Help>";
        ASSERT_NE(OpenInPlay(Level("", "", "<LevelGoals><g name=\"f\" count=\"99\"/></LevelGoals>" + aHelp)), nullptr);
        GridB0();
        // Every bottom cell but columns 2 and 6 becomes e (columns 0 to 3) or f (columns 4 to 7).
        for (int c = 0; c < gSwapGridColumns; c++)
            if (c != 2 && c != 6)
                Replace(c, 7, c < 4 ? "e" : "f");
        // Drops any bubbles from the opening, so counts start at zero.
        mDialogs.clear();
    }

    // Makes the help of theKind due as soon as the board allows it.
    void Arm(SwapHelpKind theKind)
    {
        switch (theKind)
        {
        // The pearl at (1,3) is new to the player and brings help 301.
        case SwapHelpKind::NewKind: Replace(1, 3, "pearl"); break;
        case SwapHelpKind::CollectPart: Replace(1, 3, "part"); break;
        case SwapHelpKind::Bonus:
            Player().mMaxMixCellsStep = 1;
            mBoard->SetCharges(0, 0, 2);
            break;
        case SwapHelpKind::Message: break; // by its start time
        }
    }

    void Press(int c, int r)
    {
        Vector2 p = Centre(c, r);
        mApp->mWidgetManager->MouseDown(static_cast<int>(p.x), static_cast<int>(p.y), 1);
    }
    void Release(int c, int r)
    {
        Vector2 p = Centre(c, r);
        mApp->mWidgetManager->MouseUp(static_cast<int>(p.x), static_cast<int>(p.y), 1);
    }
    // Still means idle with every cell settled; only then may a help fall due.
    bool IsStill() const { return mManager->GetState() == kSwapIdle && mManager->AllSettled(); }

    bool mOpenedWhileHeld = false;
};

TEST_F(SwapHeldButtonTest, EveryBubbleWaitsForTheReleaseWhateverTheBoardWasDoingWhenThePressBegan)
{
    struct Help
    {
        SwapHelpKind mKind;
        int mText;
        const char* mName;
    } kHelps[] = {{SwapHelpKind::NewKind, 301, "new kind"},
                  {SwapHelpKind::CollectPart, 30, "collect part"},
                  {SwapHelpKind::Bonus, 911, "bonus"},
                  {SwapHelpKind::Message, 1234, "hint message"}};
    struct State
    {
        SwapPressState mState;
        const char* mName;
    } kStates[] = {{SwapPressState::Idle, "idle"},
                   {SwapPressState::HelpDue, "help due"},
                   {SwapPressState::MidSwap, "mid-swap"},
                   {SwapPressState::Falling, "falling"}};
    for (const Help& aHelp : kHelps)
        for (const State& aState : kStates)
        {
            SCOPED_TRACE(std::string(aHelp.mName) + " / " + aState.mName);
            mOpenedWhileHeld = false;
            // For a message the start time is 0.5 when the press comes first, so it falls due
            // during the hold; otherwise 0, due at once.
            OpenPlayable(aHelp.mKind != SwapHelpKind::Message ? -1.0f
                                                              : (aState.mState == SwapPressState::Idle ? 0.5f : 0.0f));
            if (aState.mState != SwapPressState::Idle)
                Arm(aHelp.mKind);
            // Starts a swap of (4,2) and (5,2), so the press comes mid-swap.
            if (aState.mState == SwapPressState::MidSwap)
                mManager->StartSwap(Cell(4, 2), Cell(5, 2), false, gGameSettings.mSwapCellMoveSpeed);
            if (aState.mState == SwapPressState::Falling)
            {
                // Clearing (6,4) and refilling makes cells fall, so the press comes during the
                // fall.
                Replace(6, 4, "");
                ASSERT_TRUE(mManager->Refill(false));
            }
            ASSERT_EQ(IsStill(), aState.mState == SwapPressState::Idle || aState.mState == SwapPressState::HelpDue);
            // (6,6) lies above the cleared cell, so in the falling case the press begins on a
            // moving column.
            Press(6, 6);
            ASSERT_EQ(mApp->mWidgetManager->mDownButtons, 1);
            if (aState.mState == SwapPressState::Idle)
            {
                EXPECT_EQ(mManager->GetSelectedCell(), Cell(6, 6)) << "the press is the board's";
                // In the idle case the help is armed only after the press, so it falls due during
                // the hold.
                Arm(aHelp.mKind);
            }
            // Held through the swap or the fall, until the grid has long
            // been still and every help is due.
            int aSteps = 0;
            // Up to 1000 ticks until still, then 100 more so every armed help is due.
            for (; aSteps < 1000 && !IsStill(); aSteps++)
                Ticks(1);
            Ticks(100);
            EXPECT_TRUE(IsStill());
            EXPECT_EQ(CountDialogs(DialogId::Help), 0) << "no bubble while the button is held";
            EXPECT_EQ(mApp->mWidgetManager->mDownButtons, 1) << "the press is still the board's";
            Release(6, 6);
            Ticks(1);
            // One step after the release the help comes, with the text of the armed kind.
            ASSERT_EQ(CountDialogs(DialogId::Help), 1) << "the help comes at the first step after the release";
            EXPECT_EQ(mDialogs[0].mTextId, aHelp.mText);
            EXPECT_FALSE(mOpenedWhileHeld);
            mApp->CloseDialog(DialogId::Help);
            mApp->ProcessDeferredDeletes();
            Ticks(60);
            EXPECT_EQ(CountDialogs(DialogId::Help), 1) << "and only once";
            // The board found a move after all this, so no no-moves dialog opened.
            EXPECT_EQ(CountDialogs(DialogId::NoTurn), 0);
        }
}

// Helps that waited together come one after another, each once the bubble
// before it is closed: none replaces another unread.
TEST_F(SwapHeldButtonTest, HelpsThatWaitedTogetherComeOneBubbleAtATime)
{
    // Message due at 0.5 s, with the new kind, the bonus and a part all armed during the hold:
    // four helps wait together.
    OpenPlayable(0.5f);
    Press(6, 6);
    for (SwapHelpKind aKind : {SwapHelpKind::NewKind, SwapHelpKind::Bonus})
        Arm(aKind);
    Replace(4, 1, "part");
    Ticks(100);
    ASSERT_EQ(CountDialogs(DialogId::Help), 0);
    Release(6, 6);
    std::vector<int> aTexts;
    // At most six steps: the loop ends on a step that brings no new bubble.
    for (int aBubble = 0; aBubble < 6; aBubble++)
    {
        Ticks(1);
        if (CountDialogs(DialogId::Help) == static_cast<int>(aTexts.size()))
            break;
        ASSERT_EQ(CountDialogs(DialogId::Help), static_cast<int>(aTexts.size()) + 1) << "one per step at most";
        aTexts.push_back(mDialogs.back().mTextId);
        Ticks(30);
        EXPECT_EQ(CountDialogs(DialogId::Help), static_cast<int>(aTexts.size())) << "none over an open bubble";
        mApp->CloseDialog(DialogId::Help);
        mApp->ProcessDeferredDeletes();
    }
    // Sorted because only the set of texts is checked, not their order.
    std::sort(aTexts.begin(), aTexts.end());
    EXPECT_EQ(aTexts, (std::vector<int>{30, 301, 911, 1234}));
    EXPECT_EQ(Player().GetFlag("new_cell_help_pearl"), "complete");
    EXPECT_EQ(Player().GetFlag("mix_help"), "complete");
}

// A bonus that becomes usable under an open bubble still gets no help of
// its own until it is next usable; waiting for a button changes nothing there.
TEST_F(SwapHeldButtonTest, ABonusReadyUnderAnOpenBubbleStillSkipsItsHelp)
{
    OpenPlayable(-1.0f);
    // A bubble already open before the bonus becomes ready.
    mApp->AddDialog(DialogId::Help, new Dialog(nullptr, nullptr, DialogId::Help, true, L"", L"", L"", 0));
    Arm(SwapHelpKind::Bonus);
    mBoard->UpdateBonusCharges();
    // The mix is usable while the bubble is open, yet its help was not queued.
    EXPECT_FALSE(mBoard->GetButton(SwapButton::Mix)->mDisabled);
    mApp->CloseDialog(DialogId::Help);
    mApp->ProcessDeferredDeletes();
    Ticks(60);
    EXPECT_EQ(CountDialogs(DialogId::Help), 0);
    // The mix help stays unmarked, so it can come when the mix is next usable.
    EXPECT_EQ(Player().GetFlag("mix_help"), "");
}

TEST_F(SwapBoardTest, TheSharkCrossesWhenOneMoveIsLeftAndMixesOnce)
{
    ASSERT_NE(OpenInPlay(Level()), nullptr);
    // One move: swapping (2,0) and (3,0) lines up e e e.
    GridB0();
    // With e at 0, 1 and 3 of the top row, the single move is swapping (2,0) and (3,0).
    Replace(0, 0, "e");
    Replace(1, 0, "e");
    Replace(3, 0, "e");
    ASSERT_EQ(mManager->CountAvailableMoves(2), 1);
    Step();
    ASSERT_EQ(mManager->GetAvailableMoves(), 1);
    mBoard->UpdateShark();
    // The shark starts off screen at -200 heading right.
    EXPECT_EQ(mBoard->GetSharkDirection(), 1);
    EXPECT_EQ(mBoard->GetSharkX(), -200);
    int aSteps = 0;
    while (!mBoard->IsSharkMixed() && aSteps < 1000)
    {
        mBoard->UpdateShark();
        aSteps++;
    }
    // From -200 to 400 is 600 at 1.75 a step: 342.9, so the mix starts on step 343.
    EXPECT_NEAR(aSteps, 343, 1) << "from -200 to 400 at 1.75 a step";
    EXPECT_TRUE(mManager->IsMixInProgress());
}

TEST_F(SwapBoardTest, NoSharkInACompetition)
{
    ASSERT_NE(OpenInPlay(Level("", "", "<LevelGoals><g name=\"f\" count=\"9\"/></LevelGoals><AiSettings/>")), nullptr);
    // A competition has no shark, and 100 updates never bring one on screen.
    EXPECT_FALSE(mBoard->IsSharkEnabled());
    for (int i = 0; i < 100; i++)
        mBoard->UpdateShark();
    EXPECT_FALSE(mBoard->IsSharkOnScreen());
}

TEST_F(SwapBoardTest, AFrozeFlightArrivesOnItsHundredThirtyFirstUpdate)
{
    CBonusFly aFly(216, 87, "froze");
    // Counts the update that returns true: the froze flight arrives on its 131st.
    int aSteps = 1;
    while (!aFly.Update() && aSteps < 1000)
        aSteps++;
    EXPECT_EQ(aSteps, 131);
    EXPECT_FLOAT_EQ(aFly.GetProgress(), 1);
    aFly.Destroy();
    // A name the flight does not know gives target 0 and no emitter.
    CBonusFly anUnknown(10, 10, "other");
    EXPECT_EQ(anUnknown.targetX, 0);
    EXPECT_EQ(anUnknown.emitter, nullptr);
}

} // namespace

namespace
{

using namespace SwapTest;

// Levels with a scene before or after play; Finish drains the fader between steps.
class SwapInterludeTest : public SwapFixture
{
protected:
    void SetUp() override
    {
        SwapFixture::SetUp();
        MakeProfile();
        // An empty scene file the levels below point to.
        mFolder.Write("data/levels/backgrounds/intro.xml", "<scene></scene>");
    }
    void Finish()
    {
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
    }
};

TEST_F(SwapInterludeTest, TheBeforeGameSceneIsClickedAwayAndTheButtonsCome)
{
    mApp->GetCurrentProfile()->mMaxNetStep = 0;
    mApp->GetCurrentProfile()->mMaxMixCellsStep = 2;
    ASSERT_NE(Open(Level("", "", "<LevelGoals><g name=\"f\" count=\"99\"/></LevelGoals>",
                         "before_game_background=\"data/levels/backgrounds/intro.xml\"")),
              nullptr);
    Finish();
    ASSERT_NE(mBoard->GetInterludeScene(), nullptr);
    EXPECT_FALSE(mBoard->GetButton(SwapButton::Menu)->mVisible);
    for (int i = 0; i < 50; i++)
        mBoard->Update();
    // The HUD stays out at 768 while the before-game scene shows.
    EXPECT_EQ(mBoard->GetHudSlide(), 768) << "nothing slides while the scene shows";
    // A press anywhere dismisses the scene; the fader is drained so it can go.
    mBoard->MouseDown(500, 400, 1);
    Finish();
    for (int i = 0; i < 5 && mBoard->GetInterludeScene() != nullptr; i++)
        mBoard->Update();
    EXPECT_EQ(mBoard->GetInterludeScene(), nullptr);
    EXPECT_TRUE(mBoard->GetButton(SwapButton::Menu)->mVisible);
    EXPECT_TRUE(mBoard->GetButton(SwapButton::Mix)->mVisible);
    // Net step 0 hides the net button, while mix step 2 shows the mix.
    EXPECT_FALSE(mBoard->GetButton(SwapButton::Net)->mVisible) << "net level 0";
}

TEST_F(SwapInterludeTest, TheAfterGameSceneLeadsToTheNextLevel)
{
    ASSERT_NE(Open(Level("", "", "<LevelGoals><g name=\"a\" count=\"1\"/></LevelGoals>",
                         "after_game_background=\"data/levels/backgrounds/intro.xml\" "
                         "next_level_to_start=\"data/levels/next.xml\"")),
              nullptr);
    Finish();
    GridB0();
    mBoard->SetHudSlide(0);
    mManager->GetPlayerCount()["a"] = 1;
    mManager->GetPlayerShown()["a"] = 1;
    // 160 updates let the met goal win and bring up the after-game scene.
    for (int i = 0; i < 160; i++)
        mBoard->Update();
    ASSERT_NE(mBoard->GetInterludeScene(), nullptr);
    EXPECT_FALSE(mBoard->GetButton(SwapButton::Eye)->mVisible);
    // While the scene shows, the board does not leave; the press below does that.
    EXPECT_FALSE(mBoard->IsLeaving());
    Finish();
    mBoard->MouseDown(500, 400, 1);
    Finish();
    for (int i = 0; i < 5; i++)
        mBoard->Update();
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/levels/next.xml");
}

} // namespace

namespace
{

using namespace SwapTest;

// A level-won dialog that records what the board tells it.
class FakeStats : public Dialog, public CStatsResult
{
public:
    // A real Dialog of the level-stats id, so the board can open it and wait for it.
    FakeStats() : Dialog(nullptr, nullptr, DialogId::LevelStats, true, L"", L"", L"", 0) {}
    void SetResult(int theSeconds, int theMoney, int theMedalMoney, const std::string& theMedal) override
    {
        mSeconds = theSeconds;
        mMoney = theMoney;
        mMedalMoney = theMedalMoney;
        mMedal = theMedal;
    }
    void SetStartNextLevel() override { mStartNext = true; }
    void SetFadeOnClose(bool theFade) override { mFade = theFade; }
    // -1 and false until the board tells the dialog, so a call it never made shows.
    int mSeconds = -1, mMoney = -1, mMedalMoney = -1;
    std::string mMedal;
    bool mStartNext = false, mFade = false;
};

class SwapResultTest : public SwapFixture
{
protected:
    void SetUp() override
    {
        SwapFixture::SetUp();
        MakeProfile();
        // Keeps the last dialog made, so the test can read what the board told it.
        CBaseBoard::SetDialogMaker(DialogId::LevelStats, [this](Image*, const BoardDialogArgs&) -> Dialog* {
            mStats = new FakeStats();
            return mStats;
        });
    }
    void TearDown() override
    {
        CBaseBoard::SetDialogMaker(DialogId::LevelStats, nullptr);
        SwapFixture::TearDown();
    }
    FakeStats* mStats = nullptr;
};

TEST_F(SwapResultTest, TheLevelWonDialogIsToldTheResultAndWaitedFor)
{
    ASSERT_NE(Open(Level("", "", "<LevelGoals><g name=\"a\" count=\"1\"/></LevelGoals>",
                         "money=\"100\" silver_time_money=\"30\" start_next_level=\"1\"")),
              nullptr);
    while (!CScreenFader::Instance()->IsIdle())
        CScreenFader::Instance()->Update();
    GridB0();
    mBoard->SetHudSlide(0);
    // 75.5 s lies between 60 and 120, so silver; the seconds are cut to 75.
    mBoard->SetPlayTime(75.5f);
    mManager->GetPlayerCount()["a"] = 1;
    mManager->GetPlayerShown()["a"] = 1;
    for (int i = 0; i < 200; i++)
        mBoard->Update();
    ASSERT_NE(mStats, nullptr);
    EXPECT_EQ(mStats->mSeconds, 75);
    EXPECT_EQ(mStats->mMoney, 100);
    EXPECT_EQ(mStats->mMedalMoney, 30);
    EXPECT_EQ(mStats->mMedal, "silver");
    EXPECT_TRUE(mStats->mStartNext);
    EXPECT_FALSE(mStats->mFade);
    // With the dialog open the board waits instead of leaving.
    EXPECT_FALSE(mBoard->IsLeaving()) << "the open dialog decides where to go";
    mApp->CloseDialogObject(mStats);
}

TEST_F(SwapResultTest, TheOpponentChoosesAgainWhenItsPairIsGone)
{
    ASSERT_NE(Open(Level("", "", "<LevelGoals><g name=\"f\" count=\"9\"/></LevelGoals><AiSettings/>")), nullptr);
    GridB0();
    mManager->SetAiTurn(true);
    CSwapCell* aFirst = mManager->GetCell(0, 0);
    CSwapCell* aSecond = mManager->GetCell(1, 0);
    mManager->SetAiChosenPair(aFirst, aSecond);
    // A new cell takes (1,0)'s place, so the chosen second cell is gone from the grid.
    Replace(1, 0, "c");
    mManager->AiTurnStep();
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr);
    EXPECT_EQ(mManager->GetState(), kSwapIdle) << "no swap with a removed cell";
    // The stale pair is dropped and a new one chosen, with nothing selected.
    EXPECT_NE(mManager->GetAiChosenPair().mSecond, aSecond);
    CSwapCell* aFar = mManager->GetCell(2, 0);
    // (0,0) and (2,0) are not neighbours, so that pair is also chosen afresh.
    mManager->SetAiChosenPair(mManager->GetCell(0, 0), aFar);
    mManager->AiTurnStep();
    EXPECT_NE(mManager->GetAiChosenPair().mSecond, aFar) << "cells that are no neighbours are chosen afresh";
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr);
}

} // namespace
