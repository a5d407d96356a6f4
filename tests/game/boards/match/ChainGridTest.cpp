// The chain grid's geometry and the path search: slot places, adjacency at
// the edges, the neighbour order, the cell under a point, and the search's
// paths, ties, excluded cells and failures.
#include "ChainTestSupport.h"

namespace
{

using namespace ChainTest;

class ChainGridTest : public ChainFixture
{
};

TEST_F(ChainGridTest, SlotsLieOnTheOffsetRows)
{
    const int kEvenX[] = {203, 271, 340, 408, 477, 545, 614, 682, 751};
    const int kOddX[] = {238, 306, 375, 443, 512, 580, 649, 717};
    const int kRowY[] = {26, 84, 143, 202, 260, 319, 378, 436, 495, 554, 613, 671};
    for (int r = 0; r < gChainGridRows; r++)
        for (int c = 0; c < (r % 2 == 0 ? 9 : 8); c++)
        {
            SCOPED_TRACE("slot " + std::to_string(c) + "," + std::to_string(r));
            float x, y;
            CChainCell::SlotPosition(c, r, x, y);
            EXPECT_EQ(x, r % 2 == 0 ? kEvenX[c] : kOddX[c]);
            EXPECT_EQ(y, kRowY[r]);
        }
    float x, y;
    CChainCell::SlotPosition(0, -1, x, y);
    EXPECT_EQ(y, -32);
    EXPECT_EQ(x, 238) << "row -1 counts as odd";
    // 102 slots: the right-most slot of an odd row does not exist.
    int aSlots = 0;
    for (int r = -1; r <= gChainGridRows; r++)
        for (int c = -1; c <= gChainGridColumns; c++)
            aSlots += CChainCellManager::SlotExists(c, r);
    EXPECT_EQ(aSlots, 102);
    EXPECT_FALSE(CChainCellManager::SlotExists(8, 1));
    EXPECT_TRUE(CChainCellManager::SlotExists(8, 2));
}

TEST_F(ChainGridTest, NeighboursFollowTheRowParityAndTheScanOrder)
{
    auto aManager = Grid(Filled('A'));
    ASSERT_NE(aManager->CellAtPoint(250, 90), nullptr);
    EXPECT_EQ(Slots({aManager->CellAtPoint(250, 90)}), "(0,0)");
    struct Case
    {
        int mCol, mRow;
        const char* mNeighbours;
    } kCases[] = {
        {4, 4, "(3,3) (3,4) (3,5) (4,3) (4,5) (5,4)"},
        {4, 3, "(3,3) (4,2) (4,4) (5,2) (5,3) (5,4)"},
        {0, 0, "(0,1) (1,0)"},
        {0, 1, "(0,0) (0,2) (1,0) (1,1) (1,2)"},
        {8, 0, "(7,0) (7,1)"},
        {8, 2, "(7,1) (7,2) (7,3)"},
        {7, 1, "(6,1) (7,0) (7,2) (8,0) (8,2)"},
        {0, 11, "(0,10) (1,10) (1,11)"},
        {7, 11, "(6,11) (7,10) (8,10)"},
    };
    std::vector<CChainCell*> aNeighbours;
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(std::to_string(aCase.mCol) + "," + std::to_string(aCase.mRow));
        aManager->GetNeighbours(aManager->GetCell(aCase.mCol, aCase.mRow), aNeighbours);
        EXPECT_EQ(Slots(aNeighbours), aCase.mNeighbours);
        for (CChainCell* aNeighbour : aNeighbours)
            EXPECT_TRUE(CChainCellManager::AreAdjacent(aNeighbour, aManager->GetCell(aCase.mCol, aCase.mRow)));
    }
    // Only cells of the same kind are neighbours.
    SetGrid(*aManager, {"ABA", "AB", "AAA"});
    aManager->GetNeighbours(aManager->GetCell(1, 0), aNeighbours);
    EXPECT_EQ(Slots(aNeighbours), "(1,1)");
}

TEST_F(ChainGridTest, APressInTheOverlapPicksTheUpperRowAndTheLowerColumn)
{
    auto aManager = Grid(Filled('A'));
    // Squares are 68 high, rows 58.7 apart: y 90 lies in rows 0 and 1.
    EXPECT_EQ(Slots({aManager->CellAtPoint(245, 90)}), "(0,0)");
    // x 260 lies in the squares of (0,0) and of (0,1), which starts at 238.
    EXPECT_EQ(Slots({aManager->CellAtPoint(260, 90)}), "(0,0)");
    // Edges count: the right and bottom edge of (0,0) are x 271, y 94.
    EXPECT_EQ(Slots({aManager->CellAtPoint(271, 26)}), "(0,0)");
    EXPECT_EQ(aManager->CellAtPoint(100, 100), nullptr);
    EXPECT_EQ(Slots({aManager->NearestCell(237 + 10, 60)}), "(0,0)");
    EXPECT_EQ(aManager->NearestCell(237 + 30, 90), nullptr) << "25 or more from every centre";
}

TEST_F(ChainGridTest, PathsJoinCellsOfOneKind)
{
    auto aManager = Grid(Filled('A'));
    CPathSearch& aSearch = *aManager->mPathSearch;
    std::vector<CChainCell*> aPath;
    auto At = [&](int c, int r) { return aManager->GetCell(c, r); };

    // Kind W at (4,4), (3,5), (4,5), (4,6) with no other W next to them.
    SetGrid(*aManager, {"AAAAAAAAA", "AAAAAAAA", "AAAAAAAAA", "AAAAAAAA", "AAAAWAAAA", "AAAWWAAA", "AAAAWAAAA"});
    ASSERT_TRUE(aSearch.FindPath(At(4, 4), At(4, 6), aPath));
    EXPECT_EQ(Slots(aPath), "(4,4) (4,5) (4,6)");

    ASSERT_TRUE(aSearch.FindPath(At(4, 4), At(4, 4), aPath));
    EXPECT_EQ(Slots(aPath), "(4,4)");
    ASSERT_TRUE(aSearch.FindPath(At(3, 5), At(4, 5), aPath));
    EXPECT_EQ(Slots(aPath), "(3,5) (4,5)") << "adjacent cells: exactly the two";

    // Different kinds, even adjacent ones, and absent cells leave the path.
    aPath = {At(0, 0)};
    EXPECT_FALSE(aSearch.FindPath(At(4, 4), At(4, 3), aPath));
    EXPECT_FALSE(aSearch.FindPath(nullptr, At(4, 3), aPath));
    EXPECT_FALSE(aSearch.FindPath(At(4, 4), nullptr, aPath));
    EXPECT_EQ(Slots(aPath), "(0,0)");
}

TEST_F(ChainGridTest, TiesGoToTheNodeOpenedFirstAndExcludedCellsAreAvoided)
{
    // W at (3,2), (5,2) with a B between them: two routes of equal cost,
    // above through (3,1), (4,1) and below through (3,3), (4,3).
    auto aManager = Grid({"AAAAAAAAA", "AAAWWAAA", "AAAWBWAAA", "AAAWWAAA", "AAAAAAAAA"});
    CPathSearch& aSearch = *aManager->mPathSearch;
    auto At = [&](int c, int r) { return aManager->GetCell(c, r); };
    std::vector<CChainCell*> aPath;
    ASSERT_TRUE(aSearch.FindPath(At(3, 2), At(5, 2), aPath));
    EXPECT_EQ(Slots(aPath), "(3,2) (3,1) (4,1) (5,2)") << "row 1 is scanned before row 3";

    std::vector<CChainCell*> anExcluded = {At(4, 1)};
    ASSERT_TRUE(aSearch.FindPath(At(3, 2), At(5, 2), aPath, &anExcluded));
    EXPECT_EQ(Slots(aPath), "(3,2) (3,3) (4,3) (5,2)");

    anExcluded = {At(4, 1), At(3, 3), At(3, 2)};
    EXPECT_FALSE(aSearch.FindPath(At(3, 2), At(5, 2), aPath, &anExcluded)) << "only through an excluded cell";
    EXPECT_TRUE(aPath.empty());
    anExcluded = {At(3, 2)};
    EXPECT_TRUE(aSearch.FindPath(At(3, 2), At(5, 2), aPath, &anExcluded)) << "the start is never tested";

    // A W in another group is out of reach.
    SetGrid(*aManager, {"WWAAAAAWW", "AAAAAAAA"});
    EXPECT_FALSE(aSearch.FindPath(At(0, 0), At(8, 0), aPath));
    EXPECT_TRUE(aPath.empty());
}

} // namespace
