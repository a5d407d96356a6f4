// The chain board's computer opponent: the wanted length, ties, the walk
// through a group and the growth at both ends, its reveal and destruction,
// and the counted budget on a grid of one kind.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "ChainTestSupport.h"

namespace
{

using namespace ChainTest;
namespace fs = std::filesystem;

std::string Lengths(const std::string& theEntries) { return "><AiSettings>" + theEntries + "</AiSettings>"; }

// True when the cells form a chain a player could build: same kind, each
// next to the one before, none twice.
bool IsChain(const std::vector<CChainCell*>& theCells)
{
    for (size_t i = 0; i < theCells.size(); i++)
    {
        if (theCells[i]->GetKind() != theCells[0]->GetKind())
            return false;
        if (i > 0 && !CChainCellManager::AreAdjacent(theCells[i - 1], theCells[i]))
            return false;
        for (size_t k = 0; k < i; k++)
            if (theCells[k] == theCells[i])
                return false;
    }
    return true;
}

class ChainOpponentTest : public ChainFixture
{
};

TEST_F(ChainOpponentTest, TakesTheCandidateClosestToTheWantedLength)
{
    // Three W groups: a line of three in row 0, a line of five in row 4, a
    // line of four in row 8.
    std::vector<std::pair<int, int>> aW;
    for (int c = 0; c < 3; c++)
        aW.push_back({c, 0});
    for (int c = 0; c < 5; c++)
        aW.push_back({c + 2, 4});
    for (int c = 0; c < 4; c++)
        aW.push_back({c + 4, 8});
    struct Case
    {
        const char* mName;
        std::string mSettings;
        size_t mLength;
        int mRow;
    } kCases[] = {
        {"no list: the shortest, searched to the end", ">", 3, 0},
        {"exactly four", Lengths("<l lenght=\"4\" prob=\"1\"/>"), 4, 8},
        {"exactly five", Lengths("<l lenght=\"5\" prob=\"1\"/>"), 5, 4},
        {"nine: five is closest", Lengths("<l lenght=\"9\" prob=\"1\"/>"), 5, 4},
        {"two: three is closest", Lengths("<l lenght=\"2\" prob=\"1\"/>"), 3, 0},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        auto aManager = Grid(NoChainRows(aW), aCase.mSettings);
        aManager->SearchAiChain();
        ASSERT_EQ(aManager->mAiChain.size(), aCase.mLength);
        EXPECT_TRUE(IsChain(aManager->mAiChain));
        EXPECT_EQ(aManager->mAiChain[0]->GetRow(), aCase.mRow);
    }
    // A tie between four (row 8) and six (none): with lines of three and
    // five only, a wanted four finds three first and keeps it over five.
    auto aManager = Grid(NoChainRows({{0, 0}, {1, 0}, {2, 0}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}),
                         Lengths("<l lenght=\"4\" prob=\"1\"/>"));
    aManager->SearchAiChain();
    EXPECT_EQ(Slots(aManager->mAiChain).substr(0, 5), "(0,0)");
    EXPECT_EQ(aManager->mAiChain.size(), 3u);
}

TEST_F(ChainOpponentTest, TwoNeighboursAloneNeverMakeACandidate)
{
    auto aManager = Grid(NoChainRows({{4, 4}, {5, 4}}));
    aManager->SearchAiChain();
    EXPECT_TRUE(aManager->mAiChain.empty());
    // Three all next to each other give no pair either: the opponent's turn
    // re-types the grid (the one type here is D) and searches again.
    SetGrid(*aManager, NoChainRows({{4, 4}, {5, 4}, {4, 5}}));
    ASSERT_TRUE(aManager->HasChainMove());
    aManager->mAiTurn = true;
    aManager->AiStep();
    EXPECT_FALSE(aManager->mAiPrepared);
    EXPECT_EQ(Rows(*aManager)[4], "?????????") << "no types in the settings: every new cell is of the empty type";
}

TEST_F(ChainOpponentTest, LengthenPathWalksThroughTheGroupAndExtendChainGrowsBothEnds)
{
    // W at (0,0) to (3,0) and (0,1) to (2,1).
    auto aManager = Grid(NoChainRows({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}}));
    auto At = [&](int c, int r) { return aManager->GetCell(c, r); };
    std::vector<CChainCell*> aWalk = aManager->LengthenPath({At(0, 0), At(1, 0), At(2, 0), At(3, 0)});
    EXPECT_EQ(Slots(aWalk), "(0,0) (0,1) (1,0) (1,1) (2,0) (2,1) (3,0)");
    EXPECT_EQ(Slots(aManager->LengthenPath({At(0, 0), At(1, 0)})), "(0,0) (1,0)") << "two cells stay as they are";

    std::vector<CChainCell*> aChain = {At(1, 0), At(2, 0)};
    ASSERT_TRUE(aManager->ExtendChain(aChain));
    EXPECT_EQ(Slots(aChain), "(0,0) (1,0) (2,0)") << "the front first";
    ASSERT_TRUE(aManager->ExtendChain(aChain));
    EXPECT_EQ(Slots(aChain), "(0,1) (0,0) (1,0) (2,0)");
    ASSERT_TRUE(aManager->ExtendChain(aChain));
    EXPECT_EQ(Slots(aChain), "(1,1) (0,1) (0,0) (1,0) (2,0)");
    ASSERT_TRUE(aManager->ExtendChain(aChain));
    EXPECT_EQ(Slots(aChain), "(2,1) (1,1) (0,1) (0,0) (1,0) (2,0)");
    ASSERT_TRUE(aManager->ExtendChain(aChain));
    EXPECT_EQ(Slots(aChain), "(3,0) (2,1) (1,1) (0,1) (0,0) (1,0) (2,0)");
    EXPECT_FALSE(aManager->ExtendChain(aChain));
}

TEST_F(ChainOpponentTest, RevealsItsChainCellByCellThenDestroysItForItself)
{
    mFolder.Write("data/cells/W.xml", "<cell name=\"W\" oxygen=\"1\"/>");
    auto aManager = Grid(NoChainRows({{2, 6}, {3, 6}, {4, 6}, {5, 6}}), Lengths("<l lenght=\"4\" prob=\"1\"/>"));
    aManager->mAiTurn = true;
    aManager->mTurnCheckPending = false;
    aManager->Update();
    ASSERT_TRUE(aManager->mAiPrepared) << "the search takes one update";
    EXPECT_EQ(aManager->mAiChain.size(), 4u);
    EXPECT_TRUE(aManager->mChain.empty());
    std::vector<int> aRevealUpdates;
    int aDestroyUpdate = -1;
    for (int i = 1; i < 400 && aDestroyUpdate < 0; i++)
    {
        size_t aShown = aManager->mChain.size();
        aManager->Update();
        if (aManager->mChain.size() > aShown)
            aRevealUpdates.push_back(i);
        if (aManager->mAiCount > 0)
            aDestroyUpdate = i;
    }
    ASSERT_EQ(aRevealUpdates.size(), 4u);
    int aTick = aRevealUpdates[0];
    EXPECT_TRUE(aTick == 25 || aTick == 26) << aTick;
    for (size_t i = 1; i < aRevealUpdates.size(); i++)
        EXPECT_EQ(aRevealUpdates[i] - aRevealUpdates[i - 1], aTick);
    EXPECT_EQ(aDestroyUpdate - aRevealUpdates.back(), aTick) << "destroyed on the tick after the last cell";
    EXPECT_EQ(aManager->mAiCount, 4);
    EXPECT_EQ(aManager->mPlayerCount, 0);
    EXPECT_FLOAT_EQ(mLink.mAiInflow, 4);
    EXPECT_EQ(mLink.mPlayerInflow, 0);
    EXPECT_FALSE(aManager->IsAiTurn());
    EXPECT_FALSE(aManager->mAiPrepared);
    EXPECT_TRUE(aManager->mChain.empty());
    EXPECT_EQ(Count("sounds/chain_sounds/selection"), 4);
    EXPECT_EQ(Count("sounds/chain_sounds/kill"), 1);
}

TEST_F(ChainOpponentTest, OnAGridOfOneKindTheSearchStopsAtItsBudget)
{
    for (int aBudget : {1, 40, CChainCellManager::kDefaultAiSearchBudget})
    {
        SCOPED_TRACE(aBudget);
        auto aManager = Grid(Filled('A'), Lengths("<l lenght=\"200\" prob=\"1\"/>"));
        aManager->mAiSearchBudget = aBudget;
        aManager->SearchAiChain();
        // The search goes on until it holds a candidate (here the third
        // search finds the first pair three apart), and a walk being
        // stretched runs at most one search past the count.
        EXPECT_LE(aManager->mPathSearch->mSearchCount, std::max(aBudget, 3) + 1);
        EXPECT_GE(aManager->mAiChain.size(), 3u);
        EXPECT_TRUE(IsChain(aManager->mAiChain));
    }
    // The same grid with a budget that is never reached gives the whole
    // group as one walk.
    auto aManager = Grid(Filled('A'), Lengths("<l lenght=\"102\" prob=\"1\"/>"));
    aManager->mAiSearchBudget = 1 << 30;
    std::vector<std::string> aRows = NoChainRows();
    for (int r = 0; r < 3; r++)
        aRows[static_cast<size_t>(r)] = std::string(r % 2 == 0 ? 9 : 8, 'W');
    SetGrid(*aManager, aRows);
    aManager->SearchAiChain();
    EXPECT_EQ(aManager->mAiChain.size(), 26u) << "rows 0 to 2 of W";
    EXPECT_TRUE(IsChain(aManager->mAiChain));
}

// The sample chain levels' own grids: the opponent's search, left
// unbounded, over many drawn grids of each level. The budget is set above
// the worst of them, so it only ever cuts a degenerate grid short.
TEST_F(ChainOpponentTest, TheSampleGridsNeverReachTheBudget)
{
    const fs::path aContent = fs::path(VORN_SOURCE_DIR) / "content";
    for (const auto& anEntry : fs::directory_iterator(aContent / "data/cells"))
        fs::copy_file(anEntry.path(), fs::path(mFolder.Path("data/cells")) / anEntry.path().filename(),
                      fs::copy_options::overwrite_existing);
    int aLevels = 0;
    for (const auto& anEntry : fs::directory_iterator(aContent / "data/levels/chain_boards"))
    {
        std::unique_ptr<CXmlNode> aLevel = LoadXmlFile(anEntry.path().string());
        CXmlNode* aSettings = aLevel != nullptr ? aLevel->FindChild("CellManagerSettings") : nullptr;
        if (aSettings == nullptr)
            continue; // not a level of the board (its opening scene)
        SCOPED_TRACE(anEntry.path().filename().string());
        aLevels++;
        SeedRandom(20261215);
        CChainCellManager aManager(aSettings, &mLink);
        aManager.mAiSearchBudget = 1 << 30;
        std::vector<int> aCounts;
        for (int aGrid = 0; aGrid < 5000; aGrid++)
        {
            aManager.ClearGrid();
            aManager.FillCells(true);
            aManager.SearchAiChain();
            aCounts.push_back(aManager.mPathSearch->mSearchCount);
        }
        std::sort(aCounts.begin(), aCounts.end());
        const int aWorst = aCounts.back();
        std::printf("%s: searches per turn min %d, median %d, 99th %d, 99.9th %d, max %d\n",
                    anEntry.path().filename().string().c_str(), aCounts.front(), aCounts[aCounts.size() / 2],
                    aCounts[aCounts.size() * 99 / 100], aCounts[aCounts.size() * 999 / 1000], aWorst);
        EXPECT_LT(aWorst, CChainCellManager::kDefaultAiSearchBudget);
    }
    EXPECT_GE(aLevels, 1);
}

} // namespace
