// The swap cell manager's input and per-step machine: clicks and drags,
// queued swaps, swapping back, removal with cascades and refill, the end of
// a move and the turns of a competition, the hint and the no-moves dialog,
// the selection rings with the scat loop, and the win delay.
#include "SwapTestSupport.h"

namespace
{

using namespace Vorn;
using SwapTest::SwapFixture;

// Every test starts from the fixture's default level, which SetUp opens, and then sets its own
// grid.
class SwapMachineTest : public SwapFixture
{
protected:
    void SetUp() override
    {
        SwapFixture::SetUp();
        ASSERT_NE(Open(Level()), nullptr);
    }
    // The check passes only when exactly one pair is queued and it matches both cells in the given
    // order. Cells are compared by pointer against the grid as it stands now, so it must run
    // before a step moves them.
    bool Queued(int c1, int r1, int c2, int r2) const
    {
        const auto& aQueue = mManager->GetSwapQueue();
        if (aQueue.size() != 1)
            return false;
        return aQueue[0].mFirst.mCell == mManager->GetCell(c1, r1) && aQueue[0].mSecond.mCell == mManager->GetCell(c2, r2);
    }
    // Grid B0 with one move: e e at (1,6), (2,6) and an e above (0,6) at (0,5).
    void GridB0WithMove()
    {
        GridB0();
        Replace(1, 6, "e");
        Replace(2, 6, "e");
        Replace(0, 5, "e");
    }
    // No empty slot, no ready line, machine idle.
    void ExpectCalmFullGrid()
    {
        EXPECT_EQ(mManager->GetState(), kSwapIdle);
        EXPECT_EQ(mManager->CountEmptySlots(), 0);
        EXPECT_FALSE(mManager->FindLines(nullptr));
    }
};

// The press at (475, 346) lands on cell (3,3). A drag to 358 moves 12 pixels and queues nothing,
// while 359 moves 13 and queues a swap with the cell below. Queuing also clears the selection.
TEST_F(SwapMachineTest, DragOfTwelvePixelsDoesNothingAndThirteenQueues)
{
    GridB0();
    mManager->MouseDown(475, 346, 1);
    ASSERT_EQ(mManager->GetSelectedCell(), mManager->GetCell(3, 3));
    mManager->MouseDrag(475, 358);
    EXPECT_TRUE(mManager->GetSwapQueue().empty());
    EXPECT_EQ(mManager->GetSelectedCell(), mManager->GetCell(3, 3));
    mManager->MouseDrag(475, 359);
    EXPECT_TRUE(Queued(3, 3, 3, 4));
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr);
}

// The longer axis of the drag picks the neighbour, and a tie such as 14 by 14 counts as
// horizontal. A drag past the grid's edge queues nothing.
TEST_F(SwapMachineTest, DragDirections)
{
    struct Case
    {
        const char* mLabel;
        int mColumn, mRow, dx, dy;
        int mTargetColumn, mTargetRow; // -1: nothing queued
    } kCases[] = {
        {"right", 3, 3, 13, 5, 4, 3},
        {"left", 3, 3, -13, 0, 2, 3},
        {"up", 3, 3, 2, -20, 3, 2},
        {"diagonal counts as horizontal", 3, 3, 14, 14, 4, 3},
        {"toward the left edge", 0, 2, -30, 0, -1, -1},
        {"toward the bottom edge", 4, 7, 0, 30, -1, -1},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mLabel);
        GridB0();
        Vector2 p = Centre(aCase.mColumn, aCase.mRow);
        mManager->MouseDown(static_cast<int>(p.x), static_cast<int>(p.y), 1);
        mManager->MouseDrag(static_cast<int>(p.x) + aCase.dx, static_cast<int>(p.y) + aCase.dy);
        // A target column of -1 marks the cases that expect an empty queue.
        if (aCase.mTargetColumn < 0)
            EXPECT_TRUE(mManager->GetSwapQueue().empty());
        else
            EXPECT_TRUE(Queued(aCase.mColumn, aCase.mRow, aCase.mTargetColumn, aCase.mTargetRow));
    }
}

// A locked cell ignores clicks, and clicking the selected cell again keeps it. A cell that is not
// a neighbour becomes the new selection and plays the selection sound a second time. A press
// beside the grid or with button -1 clears the selection, and a neighbour queues the swap and
// resets the help timer to 0.
TEST_F(SwapMachineTest, ClicksSelectSwapAndKeepOrClearTheSelection)
{
    GridB0();
    Replace(5, 5, "a_locked");
    Click(2, 2);
    EXPECT_EQ(mManager->GetSelectedCell(), mManager->GetCell(2, 2));
    EXPECT_EQ(CountSound("sounds/selection"), 1);
    Click(5, 5);
    EXPECT_EQ(mManager->GetSelectedCell(), mManager->GetCell(2, 2)) << "a locked cell ignores the click";
    Click(2, 2);
    EXPECT_EQ(mManager->GetSelectedCell(), mManager->GetCell(2, 2));
    Click(4, 4);
    EXPECT_EQ(mManager->GetSelectedCell(), mManager->GetCell(4, 4)) << "not a neighbour: selects it instead";
    EXPECT_EQ(CountSound("sounds/selection"), 2);
    mManager->MouseDown(10, 10, 1);
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr) << "a click beside the grid";
    Click(4, 4);
    mManager->MouseDown(0, 0, -1);
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr) << "a right click";
    Click(4, 4);
    Click(4, 5);
    EXPECT_TRUE(Queued(4, 4, 4, 5));
    EXPECT_EQ(mManager->GetHelpTimer(), 0.0f);
}

// One step starts the swap, so cell a already stands at (4,3). Settling brings it back with a
// second move sound, leaves no fading pieces, and returns to idle.
TEST_F(SwapMachineTest, ASwapWithoutALineGoesThereAndBackAndKeepsTheMove)
{
    GridB0();
    CSwapCell* a = mManager->GetCell(3, 3);
    CSwapCell* b = mManager->GetCell(4, 3);
    Click(3, 3);
    Click(4, 3);
    Step();
    EXPECT_EQ(mManager->GetState(), kSwapSwapping);
    EXPECT_EQ(mManager->GetCell(4, 3), a);
    Settle();
    EXPECT_EQ(CountSound("sounds/move"), 2);
    EXPECT_EQ(mManager->GetCell(3, 3), a);
    EXPECT_EQ(mManager->GetCell(4, 3), b);
    EXPECT_TRUE(mManager->GetFadingPieces().empty());
    EXPECT_EQ(mManager->GetState(), kSwapIdle);
}

// After two steps the swap is still under way. Settle returns the number of steps it took, and the
// check bounds that number. A single move sound shows there was no swap back, and at least three
// births refill the three removed cells.
TEST_F(SwapMachineTest, AGoodSwapRemovesItsLineRefillsAndEndsCalm)
{
    GridB0WithMove();
    CSwapCellRef aMover(mManager->GetCell(0, 5));
    Click(0, 5);
    Click(0, 6);
    Step(2);
    EXPECT_EQ(mManager->GetState(), kSwapSwapping);
    int aSteps = Settle();
    EXPECT_LT(aSteps, 5000);
    EXPECT_EQ(mManager->Find(aMover), nullptr) << "removed (a new cell may have its address)";
    EXPECT_EQ(CountSound("sounds/move"), 1);
    EXPECT_GE(CountSound("sounds/kill_any"), 1);
    EXPECT_GE(CountSound("sounds/birth"), 3);
    ExpectCalmFullGrid();
    EXPECT_TRUE(mManager->GetSwappedPairs().empty());
}

// Resolving the three cells in a line directly leaves one fading piece per cell. The pieces
// outlast 99 updates and are gone after 101.
TEST_F(SwapMachineTest, FadingPiecesLiveOneSecond)
{
    Grid({"aaa....."});
    CSwapCellSet aSet{mManager->GetCell(0, 0), mManager->GetCell(1, 0), mManager->GetCell(2, 0)};
    mManager->Resolve(aSet, true, true);
    ASSERT_EQ(mManager->GetFadingPieces().size(), 3u);
    EXPECT_EQ(mManager->GetFadingPieces()[0]->mFrameCount, 36);
    for (int i = 0; i < 99; i++)
        mManager->UpdateFadingPieces();
    EXPECT_EQ(mManager->GetFadingPieces().size(), 3u);
    // 100 steps of 0.01 in single precision leave a trace of alpha at most.
    mManager->UpdateFadingPieces();
    mManager->UpdateFadingPieces();
    EXPECT_TRUE(mManager->GetFadingPieces().empty());
}

// On B0, which has no move, the 101st idle step opens the no-moves dialog and resets the help
// timer. It is not opened again in the next 50 steps.
TEST_F(SwapMachineTest, HintAfterOneIdleSecondOpensTheNoMovesDialogOnAGridWithoutMoves)
{
    GridB0();
    Step(100);
    EXPECT_EQ(CountDialogs(DialogId::NoTurn), 0);
    Step();
    EXPECT_EQ(CountDialogs(DialogId::NoTurn), 1);
    EXPECT_EQ(mManager->GetHelpTimer(), 0.0f);
    Step(50);
    EXPECT_EQ(CountDialogs(DialogId::NoTurn), 1) << "not opened again at once";
    EXPECT_EQ(mManager->GetAvailableMoves(), 0);
}

// After 101 steps the hint is the one move of the grid. Its alpha stays 0 until later: it rises
// within the next 400 steps and reaches 1 within 60 more, while the wobble runs.
TEST_F(SwapMachineTest, HintFindsAMoveAndFadesInAfterTheWaitTime)
{
    GridB0WithMove();
    Step(101);
    CSwapCellPair aHint = mManager->GetHintPair();
    EXPECT_EQ(aHint.mFirst, mManager->GetCell(0, 5));
    EXPECT_EQ(aHint.mSecond, mManager->GetCell(0, 6));
    EXPECT_EQ(mManager->GetHintAlpha(), 0.0f);
    Step(400);
    EXPECT_GT(mManager->GetHintAlpha(), 0.0f);
    Step(60);
    EXPECT_EQ(mManager->GetHintAlpha(), 1.0f);
    EXPECT_NE(mManager->GetHintWobble(), 0.0f);
    EXPECT_GE(mManager->GetAvailableMoves(), 1);
}

// The queued pair holds the old cell at (3,3). Since the grid no longer contains that cell, the
// step drops the pair without moving anything or playing a sound.
TEST_F(SwapMachineTest, QueuedPairWithARemovedCellIsDroppedWithoutEffect)
{
    GridB0();
    Click(3, 3);
    Click(4, 3);
    // The first cell leaves the grid and a new cell takes its slot.
    Replace(3, 3, "e");
    Step();
    EXPECT_TRUE(mManager->GetSwapQueue().empty());
    EXPECT_EQ(mManager->GetState(), kSwapIdle);
    EXPECT_EQ(CountSound("sounds/move"), 0);
}

// Selecting the zap cell makes one selection mark. After a right click, the mark fades over a few
// steps.
TEST_F(SwapMachineTest, SelectingAnElectricCellSwellsTheScatLoopUntilItsRingFades)
{
    GridB0();
    Replace(2, 2, "zap");
    Click(2, 2);
    Step();
    EXPECT_EQ(mManager->GetSelectionMarks().size(), 1u);
    mManager->MouseDown(0, 0, -1);
    int aSteps = 0;
    while (!mManager->GetSelectionMarks().empty() && aSteps < 100)
    {
        Step();
        aSteps++;
    }
    EXPECT_GE(aSteps, 2);
    EXPECT_LE(aSteps, 4) << "alpha 40 falls by 8 a step";
    Click(2, 2);
    for (int i = 0; i < 20; i++)
        Step();
    // After 20 steps of a new selection, the ring has reached full alpha, 255.
    EXPECT_EQ(mManager->GetSelectionMarks().begin()->second.alpha, 255.0f);
}

// A level with no goals counts as reached at once. Each call to IsWinReady counts one step of the
// delay: the first 150 calls return false and the 151st returns true.
TEST_F(SwapMachineTest, WinDelayOfALevelWithoutGoalsEndsOnThe151stCall)
{
    ASSERT_NE(Open(Level("", "", "")), nullptr);
    EXPECT_TRUE(mManager->PlayerGoalsReached());
    for (int i = 1; i <= 150; i++)
        ASSERT_FALSE(mManager->IsWinReady()) << i;
    EXPECT_TRUE(mManager->IsWinReady());
}

// Since a level without goals is reached at once, the click selects nothing.
TEST_F(SwapMachineTest, ClicksAreIgnoredOnceTheGoalsAreReached)
{
    ASSERT_NE(Open(Level("", "", "")), nullptr);
    GridB0();
    Click(3, 3);
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr);
}

// Calls SwapFixture::SetUp directly and skips SwapMachineTest::SetUp, so only the competition
// level is opened. The goal f with count 99 keeps the player's goals out of reach.
class SwapCompetitionTest : public SwapMachineTest
{
protected:
    void SetUp() override
    {
        SwapFixture::SetUp();
        ASSERT_NE(Open(Level("", "", "<LevelGoals><g name=\"f\" count=\"99\"/></LevelGoals><AiSettings see_coeff=\"10\"/>")),
                  nullptr);
        ASSERT_TRUE(mManager->IsCompetition());
    }
};

// Seed 99 makes the refill the same in both cases. Each case starts on the player's turn. Three in
// a line hands the turn to the opponent, four keeps it, and neither grants a bonus move.
TEST_F(SwapCompetitionTest, ALineOfThreePassesTheTurnAndALineOfFourKeepsIt)
{
    struct Case
    {
        const char* mLabel;
        bool mFour;
        bool mAiTurnAfter;
    } kCases[] = {{"three", false, true}, {"four", true, false}};
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mLabel);
        SeedRandom(99);
        mManager->SetAiTurn(false);
        GridB0();
        Replace(1, 6, "e");
        Replace(2, 6, "e");
        if (aCase.mFour)
            Replace(3, 6, "e");
        Replace(0, 5, "e");
        Click(0, 5);
        Click(0, 6);
        Settle();
        EXPECT_EQ(mManager->IsAiTurn(), aCase.mAiTurnAfter);
        EXPECT_FALSE(mManager->IsBonusMove());
    }
}

// Clicks select nothing on the opponent's turn or when the state is not idle. A right click clears
// the selection on either turn.
TEST_F(SwapCompetitionTest, ClicksOnTheOpponentsTurnOrWhileBusyDoNothing)
{
    GridB0();
    mManager->SetAiTurn(true);
    Click(3, 3);
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr);
    mManager->SetAiTurn(false);
    mManager->SetState(kSwapResolving);
    Click(3, 3);
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr);
    mManager->SetState(kSwapIdle);
    Click(3, 3);
    mManager->SetAiTurn(true);
    mManager->MouseDown(0, 0, -1);
    EXPECT_EQ(mManager->GetSelectedCell(), nullptr) << "a right click clears the selection on any turn";
}

// Clears the opponent's chosen pair and passes the turn from the player to the opponent.
TEST_F(SwapCompetitionTest, EndTurnClearsTheOpponentsChosenPair)
{
    GridB0();
    mManager->SetAiChosenPair(mManager->GetCell(0, 0), mManager->GetCell(1, 0));
    mManager->EndTurn();
    CSwapCellPair aPair = mManager->GetAiChosenPair();
    EXPECT_EQ(aPair.mFirst, nullptr);
    EXPECT_EQ(aPair.mSecond, nullptr);
    EXPECT_TRUE(mManager->IsAiTurn());
}


// Prepare reopens the level each time with the given see and see_four coefficients and the same
// grid. When only see_four is set, the opponent takes the four that the finders report. When only
// see is set, it takes its goal c. On a grid without moves it chooses nothing and opens the
// no-moves dialog.
TEST_F(SwapCompetitionTest, TheOpponentPrefersFoursAndItsGoalsAsItsDiceSay)
{
    // A move of three for c (its goal), and a line of four for a.
    auto Prepare = [&](float theSee, float theSeeFour) {
        ASSERT_NE(Open(Level("", "",
                             "<LevelGoals><g name=\"c\" count=\"9\"/></LevelGoals><AiSettings see_coeff=\"" +
                                 std::to_string(theSee) + "\" see_four_coeff=\"" + std::to_string(theSeeFour) + "\"/>")),
                  nullptr);
        Grid({"bdbdbdbd", "dbdbdbdb", "bdbdbdbd", "dbdbdbdb", "bdcdcbdb", "dbdcdbdb", "aabaabdb", "dbabdbdb"});
    };
    auto Chosen = [&]() {
        CSwapCellPair aPair = mManager->GetAiChosenPair();
        return aPair.mFirst != nullptr ? aPair.mFirst->GetConfig().name : std::string("none");
    };
    Prepare(0, 100);
    mManager->ChooseAiMove();
    CSwapCellPair aFour;
    ASSERT_TRUE(mManager->FindFourSwapHorizontal(-1, aFour) || mManager->FindFourSwapVertical(-1, aFour));
    EXPECT_EQ(mManager->GetAiChosenPair().mFirst, aFour.mFirst) << "a four of any kind";
    EXPECT_EQ(mManager->GetAiChosenPair().mSecond, aFour.mSecond);
    Prepare(100, 0);
    mManager->ChooseAiMove();
    EXPECT_EQ(Chosen(), "c") << "its goal first";
    EXPECT_EQ(CountDialogs(DialogId::NoTurn), 0);
    Prepare(100, 100);
    // The B0 grid replaces the prepared grid, so no move is left.
    GridB0();
    mManager->ChooseAiMove();
    EXPECT_EQ(Chosen(), "none");
    EXPECT_EQ(CountDialogs(DialogId::NoTurn), 1) << "no move at all";
}


// A swap clicked while cells are still falling is queued, because this is not a competition. It is
// carried out once the cascade settles.
TEST_F(SwapMachineTest, ASwapClickedDuringACascadeStartsOnceItsCellsStandStill)
{
    GridB0WithMove();
    Click(0, 5);
    Click(0, 6);
    // Into the cascade: the line is removed and cells fall.
    for (int i = 0; i < 200 && mManager->GetState() != kSwapResolving; i++)
        Step();
    ASSERT_EQ(mManager->GetState(), kSwapResolving);
    // Clears the recorded sounds so the move sound counted next can only come from the queued
    // swap.
    mSounds.clear();
    Click(6, 2);
    Click(7, 2);
    EXPECT_EQ(mManager->GetSwapQueue().size(), 1u) << "queued outside a competition";
    Settle();
    EXPECT_GE(CountSound("sounds/move"), 1) << "the queued swap was made";
    EXPECT_TRUE(mManager->GetSwapQueue().empty());
}

// After 150 idle steps the hint is shown. A single step on the opponent's turn clears it and sets
// the help timer to 0.
TEST_F(SwapCompetitionTest, OnTheOpponentsTurnTheHintIsClearedAndItsTimerStays)
{
    GridB0WithMove();
    Step(150);
    EXPECT_NE(mManager->GetHintPair().mFirst, nullptr);
    mManager->SetAiTurn(true);
    Step();
    EXPECT_EQ(mManager->GetHintPair().mFirst, nullptr);
    EXPECT_EQ(mManager->GetHelpTimer(), 0.0f);
}

} // namespace
