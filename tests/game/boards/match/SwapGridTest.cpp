// The swap grid's queries, line search and gravity, and the move searches
// with their scan order, on grids set cell by cell.
#include "SwapTestSupport.h"

namespace
{

using namespace Vorn;
using SwapTest::SwapFixture;

// Every grid test opens the default level first.
class SwapGridTest : public SwapFixture
{
protected:
    void SetUp() override
    {
        SwapFixture::SetUp();
        ASSERT_NE(Open(Level()), nullptr);
    }
    // Formats a cell as "column,row", or "none" for null.
    std::string Pos(const CSwapCell* theCell) const
    {
        return theCell == nullptr ? "none" : std::to_string(theCell->GetColumn()) + "," + std::to_string(theCell->GetRow());
    }
};

TEST_F(SwapGridTest, SlotsOutsideTheGridHoldNothing)
{
    GridB0();
    // Reads outside the grid return null and writes there are ignored, so (0,0) keeps its cell and
    // no slot empties.
    for (auto aSlot : std::vector<std::pair<int, int>>{{-1, 0}, {8, 0}, {0, -1}, {0, 8}})
    {
        EXPECT_EQ(mManager->GetCell(aSlot.first, aSlot.second), nullptr);
        mManager->SetCell(aSlot.first, aSlot.second, mManager->GetCell(0, 0));
    }
    EXPECT_NE(mManager->GetCell(0, 0), nullptr);
    EXPECT_EQ(mManager->CountEmptySlots(), 0);
}

TEST_F(SwapGridTest, GridB0HasNoLineAndNoMove)
{
    GridB0();
    CSwapCellPair aPair;
    EXPECT_FALSE(mManager->FindLines(nullptr));
    EXPECT_FALSE(mManager->FindThreeSwapHorizontal(-1, aPair));
    EXPECT_FALSE(mManager->FindThreeSwapVertical(-1, aPair));
    EXPECT_FALSE(mManager->FindFourSwapHorizontal(-1, aPair));
    EXPECT_FALSE(mManager->FindFourSwapVertical(-1, aPair));
    EXPECT_EQ(aPair.mFirst, nullptr);
    EXPECT_EQ(aPair.mSecond, nullptr);
    // The pairs stay null after failed searches, and no move is counted.
    EXPECT_EQ(mManager->CountAvailableMoves(2), 0);
}

TEST_F(SwapGridTest, LineSearchPutsEveryCellOfEveryRunInOnce)
{
    // The row-0 run of five a and the column-5 run of three b count; the two c in row 4 and the
    // three d in an L shape do not, giving eight cells.
    Grid({"aaaaac..", ".....b..", ".....b..", ".....b..", "cc.....d", "......dd"});
    CSwapCellSet aSet;
    EXPECT_TRUE(mManager->FindLines(&aSet));
    std::set<std::string> aFound;
    for (CSwapCell* aCell : aSet)
        aFound.insert(Pos(aCell));
    EXPECT_EQ(aSet.size(), aFound.size());
    EXPECT_EQ(aFound, (std::set<std::string>{"0,0", "1,0", "2,0", "3,0", "4,0", "5,1", "5,2", "5,3"}));
}

TEST_F(SwapGridTest, ACrossOfTwoRunsSharingTheMiddleIsFiveCells)
{
    // A row run and a column run of three share (1,1): 3 + 3 - 1 = 5.
    Grid({".a......", "aaa.....", ".a......"});
    CSwapCellSet aSet;
    EXPECT_TRUE(mManager->FindLines(&aSet));
    EXPECT_EQ(aSet.size(), 5u);
}

TEST_F(SwapGridTest, LocksChainsAndMirrorsDoNotChangeMatching)
{
    Grid({"aLH.....", "........", "ab......"});
    EXPECT_TRUE(mManager->FindLines(nullptr)) << "a plain, a locked and a chained cell of one name line up";
    // A single a beside a b makes no line.
    Grid({"ab......"});
    EXPECT_FALSE(mManager->FindLines(nullptr));
}

TEST_F(SwapGridTest, FindLinesWithoutASetStopsAtTheFirstTriple)
{
    Grid({"aaa.....", "........", "........", "........", "b.......", "b.......", "b......."});
    EXPECT_TRUE(mManager->FindLines(nullptr));
}

TEST_F(SwapGridTest, PointLookUpPrefersTheLeftAndUpperCellOnABorder)
{
    GridB0();
    // x 290 is the border of columns 0 and 1; y 161 of rows 0 and 1.
    EXPECT_EQ(Pos(mManager->CellAtPoint(290, 100)), "0,0");
    EXPECT_EQ(Pos(mManager->CellAtPoint(250, 161)), "0,0");
    EXPECT_EQ(Pos(mManager->CellAtPoint(291, 162)), "1,1");
    EXPECT_EQ(mManager->CellAtPoint(215, 100), nullptr);
    EXPECT_EQ(mManager->CellAtPoint(809, 100), nullptr);
}

TEST_F(SwapGridTest, NeighboursAreSideBySideOnly)
{
    GridB0();
    CSwapCell* a = mManager->GetCell(3, 3);
    // Only orthogonal neighbours one step apart count; a cell is not its own neighbour.
    EXPECT_TRUE(CSwapCellManager::AreNeighbours(a, mManager->GetCell(4, 3)));
    EXPECT_TRUE(CSwapCellManager::AreNeighbours(a, mManager->GetCell(3, 2)));
    EXPECT_FALSE(CSwapCellManager::AreNeighbours(a, mManager->GetCell(4, 4)));
    EXPECT_FALSE(CSwapCellManager::AreNeighbours(a, a));
    EXPECT_FALSE(CSwapCellManager::AreNeighbours(a, mManager->GetCell(5, 3)));
}

TEST_F(SwapGridTest, NameLookUpScansColumnsThenRowsAndLockFindsLockedCells)
{
    // Locks stand at (3,1), (2,3) and (7,7); column 2 is scanned before column 3, so (2,3) is
    // found even though (3,1) lies in an earlier row.
    Grid({"bbbbbbbb", "bbbLbbbb", "bbbbbbbb", "bbLbbbbb", "bbbbbbbb", "bbbbbbbb", "bbbbbbbb", "bbbbbbbL"});
    EXPECT_EQ(Pos(mManager->FindCellByName("lock")), "2,3");
    EXPECT_EQ(Pos(mManager->FindCellByName("a")), "2,3") << "locked cells are of their fish's kind";
    EXPECT_EQ(mManager->FindCellByName("nothing"), nullptr);
    GridB0();
    EXPECT_EQ(mManager->FindCellByName("lock"), nullptr);
    // In GridB0 the first c in scan order is at (0,1).
    EXPECT_EQ(Pos(mManager->FindCellByName("c")), "0,1");
}

TEST_F(SwapGridTest, CountsOfEmptySlotsAndOfTypes)
{
    Grid({"aaLa....", "........"});
    // Four of 64 slots hold cells, leaving 60; the locked cell counts under its own path, not as
    // a.
    EXPECT_EQ(mManager->CountEmptySlots(), 60);
    EXPECT_EQ(mManager->CountCellsOfType("data/cells/a.xml"), 3);
    EXPECT_EQ(mManager->CountCellsOfType("data/cells/a_locked.xml"), 1);
    EXPECT_EQ(mManager->CountCellsOfType("data/cells/b.xml"), 0);
}

TEST_F(SwapGridTest, GroupCentreIsTheMeanOfTheCentres)
{
    Grid({"aaa....."});
    CSwapCellSet aSet{mManager->GetCell(0, 0), mManager->GetCell(1, 0), mManager->GetCell(2, 0)};
    Vector2 aCentre = CSwapCellManager::GetGroupCentre(aSet);
    // The centres of columns 0 to 2 are at x 253, 327 and 401, mean 327; row 0's centre is at y
    // 124.
    EXPECT_NEAR(aCentre.x, 327, 1e-3);
    EXPECT_NEAR(aCentre.y, 124, 1e-3);
}

class SwapGravityTest : public SwapGridTest
{
protected:
    // Column 3 of a full b grid with the given letters from row 0 down and
    // the free cells of the level.
    void Column(const std::string& theLetters)
    {
        // Letters go in column 3 of an otherwise full b grid.
        std::vector<std::string> aRows(8, "bbbbbbbb");
        for (int r = 0; r < 8; r++)
            aRows[r][3] = theLetters[r];
        Grid(aRows);
    }
    std::string ColumnLetters() const
    {
        std::string s;
        for (int r = 0; r < 8; r++)
        {
            CSwapCell* aCell = mManager->GetCell(3, r);
            // The first letter of the config name; a chained cell reads as a.
            s += aCell == nullptr ? '.' : aCell->GetConfig().name[0];
        }
        return s;
    }
};

TEST_F(SwapGravityTest, StonesAndChainsHoldUpTheCellsAbove)
{
    struct Case
    {
        const char* mLabel;
        const char* mFreeCells;
        const char* mColumn;
        const char* mAfter;
        bool mMoved;
    } kCases[] = {
        {"plain gap", "", "acdabc.d", ".acdabcd", true},
        {"two gaps", "", "ac.ab.cd", "..acabcd", true},
        {"stone below the cells", "<f x=\"3\" y=\"5\" health=\"2\"/>", "acdab..d", "acdab..d", false},
        {"gap above the stone", "<f x=\"3\" y=\"5\" health=\"2\"/>", "acd.b..d", ".acdb..d", true},
        {"empty place blocks too", "<f x=\"3\" y=\"5\" health=\"-1\"/>", "acdab..d", "acdab..d", false},
        {"chained cell stays (shown by its name a)", "", "adHca..d", "ada..cad", true},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mLabel);
        ASSERT_NE(Open(Level("", std::string("<FreeCells>") + aCase.mFreeCells + "</FreeCells>")), nullptr);
        Column(aCase.mColumn);
        for (const CSwapFreeCell& aFree : mManager->GetFreeCells())
            EXPECT_EQ(mManager->GetCell(aFree.x, aFree.y), nullptr);
        // DropCells reports whether any cell moved.
        EXPECT_EQ(mManager->DropCells(), aCase.mMoved);
        EXPECT_EQ(ColumnLetters(), aCase.mAfter);
    }
}

TEST_F(SwapGravityTest, FallingCellsBounceAndSettleLater)
{
    Column("acdabc.d");
    ASSERT_TRUE(mManager->DropCells());
    CSwapCell* aCell = mManager->GetCell(3, 6);
    ASSERT_NE(aCell, nullptr);
    EXPECT_FALSE(aCell->IsIdle());
    int aSteps = 0;
    while (!aCell->IsIdle() && aSteps < 100)
    {
        aCell->Update(false);
        aSteps++;
    }
    // 74 pixels at 4 a step take 19 updates, the last one partial.
    EXPECT_EQ(aSteps, 19) << "74 pixels at 4 a step";
    EXPECT_FALSE(aCell->IsSettled()) << "the landing bounce starts";
    int aBounce = 0;
    while (!aCell->IsSettled() && aBounce < 200)
    {
        aCell->Update(false);
        aBounce++;
    }
    EXPECT_GE(aBounce, 60);
    EXPECT_LE(aBounce, 70);
}

TEST_F(SwapGridTest, FirstQueuedSwapWaitsForIdleCellsAndDropsRemovedOnes)
{
    GridB0();
    // Two clicks on neighbours queue exactly one swap.
    Click(3, 3);
    Click(4, 3);
    ASSERT_EQ(mManager->GetSwapQueue().size(), 1u);
    EXPECT_TRUE(mManager->IsFirstSwapReady());
    // Starting a move makes the second cell busy, which holds the swap back without dropping it.
    mManager->GetCell(4, 3)->MoveTo(4, 3, 1);
    mManager->GetCell(4, 3)->PlaceAt(4, 2);
    EXPECT_FALSE(mManager->IsFirstSwapReady()) << "a cell still moving";
    EXPECT_EQ(mManager->GetSwapQueue().size(), 1u);
    // The first cell is removed and a new cell takes its slot (maybe its address).
    Replace(3, 3, "a");
    EXPECT_FALSE(mManager->IsFirstSwapReady());
    EXPECT_TRUE(mManager->GetSwapQueue().empty());
}

// --- move searches -----------------------------------------------------------------

TEST_F(SwapGridTest, EarlierGroupsWinAndWithinAGroupTheLowerGapWins)
{
    // Two moves of vertical group 1 (line right of the gap, source below):
    // gaps at (0,2) and (0,6); the one in row 6 is found first.
    GridB0();
    // e at (1,2), (2,2) and (0,3) make a move at the gap (0,2); the same pattern repeats at row 6,
    // and the search returns the row-6 move, source first and gap second.
    Replace(1, 2, "e");
    Replace(2, 2, "e");
    Replace(0, 3, "e");
    Replace(1, 6, "e");
    Replace(2, 6, "e");
    Replace(0, 7, "e");
    CSwapCellPair aPair;
    ASSERT_TRUE(mManager->FindThreeSwapVertical(-1, aPair));
    EXPECT_EQ(Pos(aPair.mFirst), "0,7");
    EXPECT_EQ(Pos(aPair.mSecond), "0,6");
    // A kind given to the search that has no cells finds nothing.
    EXPECT_FALSE(mManager->FindThreeSwapVertical(mManager->GetConfigCache().GetTypeId("f"), aPair));
}

TEST_F(SwapGridTest, SourceBelowComesBeforeSourceAboveAndLeftBeforeRight)
{
    GridB0();
    // e . e in row 3 with e above and below the middle.
    Replace(2, 3, "e");
    Replace(4, 3, "e");
    Replace(3, 2, "e");
    Replace(3, 4, "e");
    CSwapCellPair aPair;
    ASSERT_TRUE(mManager->FindThreeSwapVertical(-1, aPair));
    EXPECT_EQ(Pos(aPair.mFirst), "3,4");
    EXPECT_EQ(Pos(aPair.mSecond), "3,3");
    // Transposed: e over . over e in column 3, with e left and right.
    GridB0();
    Replace(3, 2, "e");
    Replace(3, 4, "e");
    Replace(2, 3, "e");
    Replace(4, 3, "e");
    // With sources left and right of the gap, the left one, (2,3), is returned.
    ASSERT_TRUE(mManager->FindThreeSwapHorizontal(-1, aPair));
    EXPECT_EQ(Pos(aPair.mFirst), "2,3");
    EXPECT_EQ(Pos(aPair.mSecond), "3,3");
}

TEST_F(SwapGridTest, LockedOrChainedCellsStandInLinesButNeverMove)
{
    struct Case
    {
        const char* mLabel;
        std::vector<std::string> mRows;
        bool mFound;
    } kCases[] = {
        {"locked line cell", {"bcdbcdbc", "dLacdbcd", "acdbcdbc"}, true},
        {"locked source", {"bcdbcdbc", "daacdbcd", "Lcdbcdbc"}, false},
        {"chained gap", {"bcdbcdbc", "Haacdbcd", "acdbcdbc"}, false},
        {"free source", {"bcdbcdbc", "daacdbcd", "acdbcdbc"}, true},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mLabel);
        Grid(aCase.mRows);
        CSwapCellPair aPair;
        bool aFound = mManager->FindThreeSwapVertical(mManager->GetConfigCache().GetTypeId("a"), aPair);
        EXPECT_EQ(aFound, aCase.mFound);
        if (aFound)
        {
            // Any returned pair has neither cell locked nor chained.
            EXPECT_FALSE(aPair.mFirst->GetConfig().locked || aPair.mFirst->GetConfig().onChain);
            EXPECT_FALSE(aPair.mSecond->GetConfig().locked || aPair.mSecond->GetConfig().onChain);
        }
    }
}

TEST_F(SwapGridTest, AnLOfFiveCorneredAtTheGapIsFoundByTheFourSearch)
{
    // Two to the right and two below the gap (1,1); the fifth comes from above.
    Grid({".a......", ".caa....", ".a......", ".a......"});
    CSwapCellPair aPair;
    ASSERT_TRUE(mManager->FindFourSwapVertical(-1, aPair));
    EXPECT_EQ(Pos(aPair.mFirst), "1,0");
    EXPECT_EQ(Pos(aPair.mSecond), "1,1");
    // Swapping a at (0,2) with b at (1,2) makes column 1 a run of four.
    Grid({".a......", ".a......", "ab......", ".a......"});
    ASSERT_TRUE(mManager->FindFourSwapHorizontal(-1, aPair)) << "a line of four from the left";
    EXPECT_EQ(Pos(aPair.mFirst), "0,2");
    EXPECT_EQ(Pos(aPair.mSecond), "1,2");
}

TEST_F(SwapGridTest, AvailableMovesCountKindAndSearchPairs)
{
    // Three horizontal swaps that all make lines of a: one count.
    Grid({"aaba....", "....aaba", "aaba...."});
    EXPECT_EQ(mManager->CountAvailableMoves(10), 1) << "only a horizontal move of a";
    // One swap whose two cells both complete a line of their own kind: two.
    Grid({"aababb..", "........"});
    EXPECT_EQ(mManager->CountAvailableMoves(10), 2);
    EXPECT_EQ(mManager->CountAvailableMoves(1), 1);
}

TEST_F(SwapGridTest, StartHelpPrefersAnOxygenMove)
{
    // Moving the o at (4,2) up to (4,1) completes ooo in row 1; the source comes first, then the
    // gap.
    Grid({"aabcd...", "cdoocd..", "bcdbo..."});
    std::vector<CSwapCell*> aMove = mManager->GetStartHelpMove();
    ASSERT_EQ(aMove.size(), 2u);
    EXPECT_EQ(Pos(aMove[0]), "4,2");
    EXPECT_EQ(Pos(aMove[1]), "4,1");
    GridB0();
    // With no move both entries are null, and the vector still has two of them.
    aMove = mManager->GetStartHelpMove();
    EXPECT_EQ(aMove[0], nullptr);
    EXPECT_EQ(aMove[1], nullptr);
}

} // namespace
