// Removal and special cells: groups with their sounds, effects, pearls and
// bonus move; locks and chains; stones; electric cells; the net; the mix.
#include "SwapTestSupport.h"

namespace
{

using namespace Vorn;
using SwapTest::SwapFixture;

// Tests how the swap board's manager removes groups of cells and handles special cells: sounds,
// effects, the bonus move, pearls, locks and chains, stones, electric cells, the net and the mix.
// Each test builds a board with the fixture's helpers (Open, Grid, GridB0, Replace), drives the
// manager directly or through Click and Step, and then reads back the cells, fading pieces, free
// cells and the recorded mSounds and mEffects. The effect strings carry pixel centres in which
// column 0, row 0 sits at (253,124) and each cell adds 74.
class SwapSpecialTest : public SwapFixture
{
protected:
    // Every test starts from a default level, so tests that never call OpenWith still have a
    // manager to work on.
    void SetUp() override
    {
        SwapFixture::SetUp();
        ASSERT_NE(Open(Level()), nullptr);
    }
    // Reopens the level with extra level attributes and child XML, replacing whatever board the
    // previous call built.
    void OpenWith(const std::string& theAttributes, const std::string& theChildren = "")
    {
        ASSERT_NE(Open(Level(theAttributes, theChildren)), nullptr);
    }
    // Gathers every cell that belongs to a line on the current grid; the result is what Resolve is
    // fed in most tests.
    CSwapCellSet Lines()
    {
        CSwapCellSet aSet;
        mManager->FindLines(&aSet);
        return aSet;
    }
};

TEST_F(SwapSpecialTest, GroupSizesGiveTheirSoundsEffectsAndBonusMove)
{
    struct Case
    {
        const char* mLabel;
        std::vector<std::string> mRows;
        const char* mSound;
        const char* mEffect; // null: none
        bool mBonus;
    } kCases[] = {
        {"line of three", {"aaa....."}, "sounds/kill_any", nullptr, false},
        {"line of four", {"aaaa...."}, "sounds/kill_four", "four", true},
        {"L of five", {"aaa.....", "a.......", "a......."}, "sounds/kill_five", "five", true},
        {"line of six", {"aaaaaa.."}, "sounds/kill_six", "six", true},
        {"oxygen", {"ooo....."}, "sounds/kill_oxygen", nullptr, false},
        {"goal kind", {"fff....."}, "sounds/kill_need", nullptr, false},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mLabel);
        // Reopening per case keeps one case's bonus move, fading pieces and other state from
        // leaking into the next.
        OpenWith("");
        Grid(aCase.mRows);
        // Cleared after Grid so that only the sounds and effects from Resolve are counted.
        mSounds.clear();
        mEffects.clear();
        CSwapCellSet aLines = Lines();
        // The size is taken before Resolve, which is expected to turn exactly that many cells into
        // fading pieces.
        size_t aCount = aLines.size();
        mManager->Resolve(aLines, true, true);
        EXPECT_EQ(CountSound(aCase.mSound), 1);
        EXPECT_EQ(mSounds.size(), 1u);
        if (aCase.mEffect != nullptr)
            EXPECT_EQ(CountEffect(aCase.mEffect), 1);
        else
            EXPECT_TRUE(mEffects.empty());
        EXPECT_EQ(mManager->IsBonusMove(), aCase.mBonus);
        EXPECT_EQ(mManager->GetFadingPieces().size(), aCount);
        // Every listed cell was in the group, so after removal all 64 slots of the 8x8 board are
        // empty.
        EXPECT_EQ(mManager->CountEmptySlots(), 64);
    }
}

TEST_F(SwapSpecialTest, TheLOfFivesEffectSitsAtTheMeanOfItsCentres)
{
    Grid({"aaa.....", "a.......", "a......."});
    mManager->Resolve(Lines(), true, true);
    // Centres: (253,124) (327,124) (401,124) (253,198) (253,272).
    ASSERT_EQ(mEffects.size(), 1u);
    // Means are x = 1487/5 = 297.4 and y = 842/5 = 168.4, written without the fractions.
    EXPECT_EQ(mEffects[0], "five 297 168");
}

TEST_F(SwapSpecialTest, PearlsAreQueuedByBigGroups)
{
    struct Case
    {
        const char* mLabel;
        const char* mAttributes;
        std::vector<std::string> mRows;
        std::vector<std::string> mQueue;
        int mKillFive;
    } kCases[] = {
        {"four makes a pearl", "need_pearls=\"1\"", {"aaaa...."}, {"data/cells/pearl.xml"}, 0},
        {"four pearls make a black pearl", "need_pearls=\"1\" need_black_pearls=\"1\"", {"pppp...."},
         {"data/cells/black_pearl.xml"}, 0},
        {"three pearls make one black pearl", "need_black_pearls=\"1\"", {"ppp.....", "........", "ppp....."},
         {"data/cells/black_pearl.xml"}, 1},
        {"five with black pearls on", "need_black_pearls=\"1\"", {"aaaaa..."}, {"data/cells/black_pearl.xml"}, 1},
        {"no pearls in this level", "", {"aaaa...."}, {}, 0},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mLabel);
        // Pearls are enabled only through the need_pearls and need_black_pearls attributes; the
        // last case passes none and expects an empty queue.
        OpenWith(aCase.mAttributes);
        Grid(aCase.mRows);
        mSounds.clear();
        mManager->Resolve(Lines(), true, true);
        EXPECT_EQ(mManager->GetForcedCells(), aCase.mQueue);
        // Only the cases that also expect a black pearl expect kill_five, so a plain four gives
        // its pearl without that sound.
        EXPECT_EQ(CountSound("sounds/kill_five"), aCase.mKillFive);
    }
}

TEST_F(SwapSpecialTest, ForcedPearlsTakeTheFirstNewSlotsColumnByColumnFromTheBottom)
{
    GridB0();
    // GetForcedCells hands back the queue itself, so assigning to it sets the order in which
    // forced cells are placed.
    mManager->GetForcedCells() = {"data/cells/pearl.xml", "data/cells/black_pearl.xml"};
    for (auto aSlot : std::vector<std::pair<int, int>>{{2, 0}, {2, 1}, {5, 3}})
        Replace(aSlot.first, aSlot.second, "");
    // Dropping first moves each gap to the top of its column, so Refill fills (2,0), (2,1) and
    // (5,0).
    mManager->DropCells();
    ASSERT_TRUE(mManager->Refill(false));
    // The first queued entry goes to the lowest new slot of the first column, (2,1); the second
    // goes one row up to (2,0).
    EXPECT_EQ(mManager->GetCell(2, 1)->GetConfig().name, "pearl");
    EXPECT_EQ(mManager->GetCell(2, 0)->GetConfig().name, "black_pearl");
    // Both queued cells went into column 2, so column 5's new cell is an ordinary one.
    EXPECT_NE(mManager->GetCell(5, 0)->GetConfig().name, "pearl");
    EXPECT_TRUE(mManager->GetForcedCells().empty());
    // The new cells wait a tenth of a second more per row up.
    EXPECT_EQ(mManager->GetCell(2, 1)->GetBirthDelay(), 0.0f);
    EXPECT_FLOAT_EQ(mManager->GetCell(2, 0)->GetBirthDelay(), 0.1f);
}

TEST_F(SwapSpecialTest, LockedAndChainedCellsNeedAnExtraHit)
{
    Grid({"aLa.....", "BHa.....", "b.a....."});
    CSwapCellSet aLines = Lines();
    // Row 0 and column 2 form lines; the L at (1,0) is in row 0, so it loses its lock instead of
    // being removed.
    mManager->Resolve(aLines, true, true);
    CSwapCell* aLocked = mManager->GetCell(1, 0);
    ASSERT_NE(aLocked, nullptr) << "the lock breaks, the cell stays";
    EXPECT_FALSE(aLocked->GetConfig().locked);
    EXPECT_EQ(CountSound("sounds/break_lock"), 1);
    EXPECT_EQ(mManager->GetCell(0, 0), nullptr);
    ASSERT_NE(mManager->GetCell(1, 1), nullptr) << "the chained cell is in no line";
    EXPECT_TRUE(mManager->GetCell(1, 1)->GetConfig().onChain);
    CSwapCell* aBoth = mManager->GetCell(0, 1);
    // A cell that is both locked and chained takes three hits: the first removes the lock, the
    // second the chain, and only the third marks it.
    aBoth->Hit();
    EXPECT_FALSE(aBoth->GetConfig().locked);
    EXPECT_TRUE(aBoth->GetConfig().onChain);
    aBoth->Hit();
    EXPECT_FALSE(aBoth->GetConfig().onChain);
    EXPECT_FALSE(aBoth->GetConfig().marked);
    aBoth->Hit();
    EXPECT_TRUE(aBoth->GetConfig().marked);
}

TEST_F(SwapSpecialTest, StonesLoseOneHealthAStepAndBreakIntoAPiece)
{
    // Three free places: stones of health 3 and 1, and one of health -1 that none of the removed
    // cells touch.
    OpenWith("", "<FreeCells><f x=\"1\" y=\"1\" health=\"3\"/><f x=\"3\" y=\"1\" health=\"1\"/>"
                 "<f x=\"1\" y=\"3\" health=\"-1\"/></FreeCells>");
    // Cells around the stone at (1,1): (0,1) and (1,0) and (2,1) removed at once.
    Grid({"baab....", "a.a.....", "....c...", "........"});
    // Free places never hold a cell, whatever Grid put there.
    for (const CSwapFreeCell& aFree : mManager->GetFreeCells())
        ASSERT_EQ(mManager->GetCell(aFree.x, aFree.y), nullptr);
    // (2,0) is added so that the stone at (3,1) has a removed neighbour.
    CSwapCellSet aSet{mManager->GetCell(0, 1), mManager->GetCell(1, 0), mManager->GetCell(2, 1),
                      mManager->GetCell(2, 0)};
    mManager->Resolve(aSet, true, false);
    const auto& aFree = mManager->GetFreeCells();
    ASSERT_EQ(aFree.size(), 2u) << "the stone of health 1 next to (2,1) broke";
    EXPECT_EQ(aFree[0].health, 2) << "one hit per step, however many neighbours went";
    EXPECT_EQ(aFree[1].health, -1);
    EXPECT_EQ(CountSound("sounds/damage_stone"), 2);
    EXPECT_EQ(CountEffect("stone"), 2);
    // Four cell pieces and one stone piece (no frames: it shrinks without fading).
    ASSERT_EQ(mManager->GetFadingPieces().size(), 5u);
    int aStonePieces = 0;
    for (const auto& aPiece : mManager->GetFadingPieces())
        if (aPiece->mFrameCount == 0)
        {
            aStonePieces++;
            // The one frameless piece sits at column 3's x, where the health-1 stone broke.
            EXPECT_EQ(aPiece->mCentre.x, 253.0f + 74 * 3);
        }
    EXPECT_EQ(aStonePieces, 1);

    // The health pictures: level 3 fades out and level 2 in over a third of a second.
    mManager->UpdateFreeCells();
    EXPECT_FALSE(mManager->GetFreeCells()[0].damagedThisStep);
    // Forty-one updates in all, more than the third of a second the cross-fade needs if each
    // update is a hundredth of a second, as the 0.002 in the later test implies.
    for (int i = 0; i < 40; i++)
        mManager->UpdateFreeCells();
    const auto& anAlphas = mManager->GetFreeCells()[0].healthAlphas;
    EXPECT_EQ(anAlphas.at(3), 0.0f);
    EXPECT_EQ(anAlphas.at(2), 1.0f);
}

TEST_F(SwapSpecialTest, AnElectricCellDischargesOverItsBlockWhenItsPartnerMakesALine)
{
    // The stone at (2,5) sits inside the zap cell's 3x3 block; its health of 2 should drop by one.
    OpenWith("", "<FreeCells><f x=\"2\" y=\"5\" health=\"2\"/></FreeCells>");
    GridB0();
    // Clears the cell that GridB0 put where the stone is.
    Replace(2, 5, "");
    // e e at (4,6), (5,6); the electric cell at (3,6) swaps with the e at (3,5)... the e falls into the line.
    Replace(4, 6, "e");
    Replace(5, 6, "e");
    Replace(3, 5, "e");
    Replace(3, 6, "zap");
    Replace(2, 6, "part");
    CSwapCell* aZap = mManager->GetCell(3, 6);
    Click(3, 5);
    Click(3, 6);
    // Swap, then the swapping step.
    for (int i = 0; i < 40 && mManager->GetState() != kSwapResolving; i++)
        Step();
    ASSERT_EQ(mManager->GetState(), kSwapResolving);
    EXPECT_FALSE(mManager->IsOnGrid(aZap)) << "discharged with its block";
    EXPECT_EQ(CountSound("sounds/scat_killed"), 1);
    EXPECT_EQ(CountEffect("scat"), 5) << "nine slots less the stone, the collect part and the line's two cells";
    EXPECT_NE(mManager->GetCell(2, 6), nullptr) << "collect parts stay";
    EXPECT_EQ(mManager->GetFreeCells()[0].health, 1);
}

TEST_F(SwapSpecialTest, ANetCatchesBySizeAndNeverACollectPart)
{
    // Row 1 holds an x at column 2, which the loop checks is never in the net.
    Grid({"aaaaaaaa", "bbxbbbbb", "cccccccc"});
    struct Case
    {
        int mSize, mColumn, mRow;
        size_t mCount;
    } kCases[] = {{0, 3, 1, 0}, {1, 3, 1, 1}, {3, 0, 1, 2}, {3, 3, 1, 2}, {8, 4, 1, 7}, {9, 3, 1, 8}, {5, 3, 1, 0}};
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mSize);
        CSwapCellSet aSet = mManager->NetCells(aCase.mSize, mManager->GetCell(aCase.mColumn, aCase.mRow));
        EXPECT_EQ(aSet.size(), aCase.mCount);
        for (CSwapCell* aCell : aSet)
            EXPECT_FALSE(aCell->GetConfig().collectPart);
    }
    EXPECT_TRUE(mManager->NetCells(3, nullptr).empty()) << "no cell under the mouse";
}

TEST_F(SwapSpecialTest, ANetShotRemovesWithoutPiecesAndPassesTheTurn)
{
    GridB0();
    CSwapCellSet aSet = mManager->NetCells(3, mManager->GetCell(3, 3));
    // A shot removes cells without making fading pieces and moves the manager to resolving.
    mManager->Shoot(aSet);
    EXPECT_EQ(CountSound("sounds/shoot"), 1);
    EXPECT_TRUE(mManager->GetFadingPieces().empty());
    EXPECT_EQ(mManager->GetState(), kSwapResolving);
    EXPECT_TRUE(mManager->IsShotInProgress());
    // Settle runs until the board stops, after which the refill has left no empty slot.
    Settle();
    EXPECT_FALSE(mManager->IsShotInProgress());
    EXPECT_EQ(mManager->CountEmptySlots(), 0);
}

TEST_F(SwapSpecialTest, AMixSwapsPairsWithoutTheMoveSound)
{
    GridB0();
    // Up to 16 cells may be picked; only moving cells are counted below, so the bounds allow any
    // even split into pairs.
    mManager->MixCells(16, false);
    EXPECT_EQ(CountSound("sounds/move"), 0);
    EXPECT_EQ(mManager->GetState(), kSwapSwapping);
    int aMoving = 0;
    for (int c = 0; c < 8; c++)
        for (int r = 0; r < 8; r++)
            aMoving += mManager->GetCell(c, r)->IsIdle() ? 0 : 1;
    EXPECT_GE(aMoving, 2);
    EXPECT_LE(aMoving, 16);
    Settle();
    EXPECT_FALSE(mManager->IsMixInProgress()) << "the mix's move ended";
    EXPECT_EQ(CountSound("sounds/move"), 0) << "a mix is never swapped back";
}

TEST_F(SwapSpecialTest, AMixThatPicksFewerThanTwoCellsEndsItsMoveAtOnce)
{
    // Rows of p, k and x give the mix too few usable cells, so it never starts and the state stays
    // idle.
    Grid({"pkpkpkpk", "xxxxxxxx"});
    mManager->MixCells(16, false);
    EXPECT_FALSE(mManager->IsMixInProgress());
    EXPECT_EQ(mManager->GetState(), kSwapIdle);
}


TEST_F(SwapSpecialTest, AnEmptyPlaceTurnedIntoAStoneCrossFadesSlowly)
{
    OpenWith("", "<FreeCells><f x=\"2\" y=\"7\" health=\"-1\"/></FreeCells>"
                 "<FreeCellsAfterCollectPart><f x=\"2\" y=\"7\" health=\"4\"/></FreeCellsAfterCollectPart>");
    // The empty place at (2,7) takes the health of 4 given for it under FreeCellsAfterCollectPart;
    // the effect is placed at x = 253 + 2·74 and y = 124 + 7·74.
    mManager->TurnFreeCellsToStone();
    EXPECT_EQ(mManager->GetFreeCells()[0].health, 4);
    EXPECT_EQ(mEffects.back(), "change_to_stone 401 642");
    mManager->UpdateFreeCells();
    // 0.2 a second while the empty place still shows.
    EXPECT_NEAR(mManager->GetFreeCells()[0].healthAlphas.at(4), 0.002f, 1e-6f);
    // After 500 updates (five seconds) the new picture is fully in, but the empty place still
    // shows for a few more.
    for (int i = 0; i < 499; i++)
        mManager->UpdateFreeCells();
    EXPECT_GT(mManager->GetFreeCells()[0].healthAlphas.at(-1), 0.0f);
    for (int i = 0; i < 10; i++)
        mManager->UpdateFreeCells();
    EXPECT_EQ(mManager->GetFreeCells()[0].healthAlphas.at(-1), 0.0f);
    EXPECT_EQ(mManager->GetFreeCells()[0].healthAlphas.at(4), 1.0f);
}

} // namespace
