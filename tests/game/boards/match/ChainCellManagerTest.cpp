// The chain cell manager: its settings, the first fill with its limits, the
// fall and the birth of cells, the player's press, drag and release, counts
// and oxygen, and a grid without any chain of three.
#include "ChainTestSupport.h"

namespace
{

using namespace ChainTest;

class ChainManagerTest : public ChainFixture
{
};

TEST_F(ChainManagerTest, ReadsItsSettingsAndFillsTheGridOnce)
{
    // The settings ask for 42 cells to collect, weight B three times as heavily as A, limit B to
    // 10 cells, and give two AI length entries, the second without attributes.
    auto aManager = Manager(
        "need_collect=\"42\"><CellsConfigs><a config=\"data/cells/A.xml\" prob=\"1\"/><b config=\"data/cells/B.xml\" "
        "prob=\"3\"/></CellsConfigs><MaxEquals B=\"10\"/><AiSettings first_turn_by_ai=\"2\"><x lenght=\"5\" "
        "prob=\"1\"/><y/></AiSettings>");
    EXPECT_EQ(aManager->mNeedCollect, 42);
    EXPECT_TRUE(aManager->IsAiTurn());
    EXPECT_EQ(aManager->mCellTypes.GetCount(), 2);
    EXPECT_EQ(aManager->mAiLengths.GetCount(), 2) << "an entry without attributes adds an empty text";
    ASSERT_EQ(aManager->mMaxEquals.size(), 1u);
    EXPECT_EQ(aManager->mMaxEquals["data/cells/B.xml"], 10);
    EXPECT_EQ(aManager->CountCellsOfType("data/cells/B.xml"), 10) << "B is drawn most but held at its limit";
    // The grid has twelve rows of alternately nine and eight cells, 6 × 9 + 6 × 8 = 102, so once B
    // stops at 10 the other 92 cells are A.
    EXPECT_EQ(aManager->CountCellsOfType("data/cells/A.xml"), 92);
    EXPECT_TRUE(aManager->IsSettled());
    EXPECT_TRUE(mSounds.empty()) << "the first fill is silent";

    // Defaults, and every type at its limit: the drawn type is placed anyway.
    auto aDefault = Manager(">");
    EXPECT_EQ(aDefault->mNeedCollect, 200);
    EXPECT_FALSE(aDefault->IsAiTurn());
    EXPECT_EQ(Rows(*aDefault)[0], "?????????") << "no types: cells of the empty type";
    auto aFull = Manager("><CellsConfigs><a config=\"data/cells/A.xml\" prob=\"1\"/></CellsConfigs><MaxEquals A=\"3\"/>");
    // A is the only type, so it is drawn for all 102 cells even though its limit is 3.
    EXPECT_EQ(aFull->CountCellsOfType("data/cells/A.xml"), 102);
}

TEST_F(ChainManagerTest, CellsFallStraightOrSlideToTheOtherLowerNeighbour)
{
    // Each row is written as a string with '.' for a hole. Even rows hold nine cells and odd rows
    // eight, so a cell in an odd row at column c lies between columns c and c+1 of the even row
    // below it.
    struct Case
    {
        const char* mName;
        std::vector<std::string> mBefore;
        std::vector<std::string> mAfter;
    } kCases[] = {
        {"straight down", {"A........", "........"}, {".........", "A......."}},
        {"odd row slides down-right", {".........", "A.......", "B........"}, {".........", "........", "BA......."}},
        {"even row slides down-left", {"..A......", "..B....."}, {".........", ".AB....."}},
        {"column 0 of an even row only falls straight", {"A........", "B......."}, {"A........", "B......."}},
        {"column 8 slides into column 7", {"........A", "........"}, {".........", ".......A"}},
        {"a column above a hole moves one row", {"A........", "B.......", "C........", "........"},
         {".........", "A.......", "B........", "C......."}},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        // The cases are const, so they are copied before the padding rows are appended.
        std::vector<std::string> aBefore = aCase.mBefore, anAfter = aCase.mAfter;
        // Full rows below, so nothing falls past the drawn part.
        for (size_t r = aBefore.size(); r < 12; r++)
        {
            // The rows below the drawn part are padded to twelve with full rows of D, nine wide
            // for even rows and eight for odd ones.
            aBefore.push_back(std::string(r % 2 == 0 ? 9 : 8, 'D'));
            anAfter.push_back(aBefore.back());
        }
        auto aManager = Grid(aBefore);
        mSounds.clear();
        // A case should move exactly when its rows change, and one drop sound is expected per call
        // however many cells move: in the last case three cells fall but only one sound plays.
        bool isMoving = anAfter != aBefore;
        EXPECT_EQ(aManager->DropCells(), isMoving);
        EXPECT_EQ(Rows(*aManager), anAfter);
        EXPECT_EQ(Count("sounds/chain_sounds/drop_down"), isMoving ? 1 : 0);
        EXPECT_EQ(aManager->IsSettled(), !isMoving);
    }
    // A grid with no holes gives DropCells nothing to move.
    auto aManager = Grid(Filled('A'));
    EXPECT_FALSE(aManager->DropCells());
}

TEST_F(ChainManagerTest, NewCellsAreBornInTheTopRowWithASoundEach)
{
    auto aManager = Manager("><CellsConfigs><a config=\"data/cells/A.xml\" prob=\"1\"/></CellsConfigs>");
    std::vector<std::string> aRows = Filled('B');
    // The three holes are at columns 1, 3 and 8, and they should be filled with A, the only
    // configured type.
    aRows[0] = "B.B.BBBB.";
    SetGrid(*aManager, aRows);
    bool isBorn = false;
    aManager->FillCells(false, &isBorn);
    EXPECT_TRUE(isBorn);
    EXPECT_EQ(Rows(*aManager)[0], "BABABBBBA");
    EXPECT_EQ(Count("sounds/chain_sounds/birth"), 3);
    CChainCell* aNewborn = aManager->GetCell(1, 0);
    EXPECT_EQ(aNewborn->mAlpha, 0);
    // A newborn starts fully transparent at y −32, above the top row, and glides in from there.
    EXPECT_EQ(aNewborn->mY, -32);
    // No holes remain, so the second call reports that nothing was born.
    aManager->FillCells(false, &isBorn);
    EXPECT_FALSE(isBorn);
}

TEST_F(ChainManagerTest, DraggingBuildsTheChain)
{
    // Row 4: A A B A A C A B A over C's; below, B's with two A's that join
    // (1,4) to (3,4) by a path of four cells.
    auto aManager = Grid({"CCCCCCCCC", "CCCCCCCC", "CCCCCCCCC", "CCCCCCCC", "AABAACABA", "BAABBBBB"});
    int x, y;
    // Moves the pointer to the centre of cell (c, r) and returns the chain as text, so each step
    // shows what the drag added or cut.
    auto Drag = [&](int c, int r) {
        Centre(c, r, x, y);
        aManager->MouseDrag(x, y);
        return Slots(aManager->mChain);
    };
    Centre(0, 4, x, y);
    aManager->MouseDown(x, y, -1);
    EXPECT_EQ(Slots(aManager->mChain), "(0,4)") << "a right button starts a chain too";
    EXPECT_EQ(Count("sounds/chain_sounds/selection"), 1);
    EXPECT_EQ(Drag(0, 4), "(0,4)") << "onto the last cell: nothing";
    EXPECT_EQ(Drag(1, 4), "(0,4) (1,4)");
    EXPECT_EQ(Drag(2, 4), "(0,4) (1,4)") << "another kind";
    EXPECT_EQ(Drag(1, 3), "(0,4) (1,4)") << "another kind, adjacent";
    // The sounds are cleared so the next check proves that the refused join was silent.
    mSounds.clear();
    EXPECT_EQ(Drag(3, 4), "(0,4) (1,4)") << "the path to (3,4) holds four cells: nothing joins";
    EXPECT_TRUE(mSounds.empty());

    // A gap of one: the drag jumps from (1,4) over (2,4) to (3,4).
    SetGrid(*aManager, {"CCCCCCCCC", "CCCCCCCC", "CCCCCCCCC", "CCCCCCCC", "AAAAACABA", "BBBBBBBB"});
    Centre(0, 4, x, y);
    aManager->MouseDown(x, y, 1);
    Drag(1, 4);
    mSounds.clear();
    EXPECT_EQ(Drag(3, 4), "(0,4) (1,4) (2,4) (3,4)") << "the middle cell and the target join at once";
    // Two cells join but only one selection sound plays.
    EXPECT_EQ(Count("sounds/chain_sounds/selection"), 1);
    EXPECT_EQ(Drag(4, 4), "(0,4) (1,4) (2,4) (3,4) (4,4)");
    mSounds.clear();
    // Dragging onto an earlier cell of the chain cuts everything after it, and this also plays a
    // selection sound.
    EXPECT_EQ(Drag(1, 4), "(0,4) (1,4)") << "dragging back over the second cell";
    EXPECT_EQ(Count("sounds/chain_sounds/selection"), 1);
    // Away from every centre: nothing.
    aManager->MouseDrag(5, 5);
    EXPECT_EQ(Slots(aManager->mChain), "(0,4) (1,4)");
}

TEST_F(ChainManagerTest, AReleaseOfThreeOrMoreDestroysTheChainAndPassesTheTurn)
{
    // P cells are of kind A and carry 2.5 oxygen each.
    std::vector<std::string> aRows = Filled('B');
    aRows[0] = "PPAAAAAAA";
    // Refills should be of type C, so they can be told apart from the A cells that were already
    // there.
    auto aManager = Grid(aRows, "><CellsConfigs><a config=\"data/cells/C.xml\" prob=\"1\"/></CellsConfigs>");
    int x, y;
    Centre(0, 0, x, y);
    aManager->MouseDown(x, y, 1);
    Centre(1, 0, x, y);
    aManager->MouseDrag(x, y);
    mSounds.clear();
    // A two-cell chain is cleared on release with no kill sound, and the player keeps the turn.
    aManager->MouseUp(x, y);
    EXPECT_TRUE(aManager->mChain.empty());
    EXPECT_EQ(Rows(*aManager)[0], "AAAAAAAAA") << "two cells: nothing destroyed";
    EXPECT_EQ(mSounds, std::vector<std::string>{"sounds/chain_sounds/selection"});
    EXPECT_TRUE(aManager->IsPlayerTurn());

    // The first cell is pressed and the next four are dragged, giving a chain of P, P, A, A, A.
    for (int c = 0; c < 5; c++)
    {
        Centre(c, 0, x, y);
        c == 0 ? aManager->MouseDown(x, y, 1) : aManager->MouseDrag(x, y);
    }
    ASSERT_EQ(aManager->mChain.size(), 5u);
    mSounds.clear();
    aManager->MouseUp(x, y);
    EXPECT_EQ(aManager->mPlayerCount, 5);
    EXPECT_EQ(aManager->mAiCount, 0);
    // Only the two P cells carry oxygen: 2 × 2.5 = 5.
    EXPECT_FLOAT_EQ(mLink.mPlayerInflow, 5.0f) << "two oxygen cells of 2.5";
    EXPECT_EQ(mLink.mAiInflow, 0);
    // Right after the release the five destroyed cells are holes; nothing has been born yet.
    EXPECT_EQ(Rows(*aManager)[0], ".....AAAA");
    EXPECT_TRUE(aManager->IsAiTurn());
    EXPECT_EQ(mSounds, std::vector<std::string>{"sounds/chain_sounds/kill"});

    // The opponent waits for every fall and birth; input is ignored meanwhile.
    int aSearchUpdate = -1;
    // The loop updates up to 2000 times until the opponent has prepared its search, and checks
    // that the board is settled at that moment.
    for (int i = 0; i < 2000 && aSearchUpdate < 0; i++)
    {
        aManager->Update();
        if (aManager->mAiPrepared)
        {
            aSearchUpdate = i;
            EXPECT_TRUE(aManager->IsSettled());
        }
    }
    EXPECT_GT(aSearchUpdate, 20) << "after the newborn cells have landed";
    // The five holes are refilled with C, the configured type.
    EXPECT_EQ(Rows(*aManager)[0], "CCCCCAAAA");
    Centre(6, 0, x, y);
    aManager->MouseDown(x, y, 1);
    EXPECT_TRUE(aManager->mChain.empty()) << "the opponent's turn";
}

TEST_F(ChainManagerTest, PruningKeepsTheLastOfRepeatedCellsAndOnlyCellsOnTheGrid)
{
    auto aManager = Grid(Filled('A'));
    auto At = [&](int c, int r) { return aManager->GetCell(c, r); };
    CChainCell aStray(aManager->mCellConfigs.GetCellConfig("data/cells/A.xml"));
    // The chain holds (0,0) twice and a cell that belongs to no slot of the grid.
    aManager->mChain = {At(0, 0), At(1, 0), &aStray, At(0, 0), At(2, 0)};
    aManager->PruneChain();
    // The earlier (0,0) and the stray cell are dropped, while the remaining order is kept.
    EXPECT_EQ(Slots(aManager->mChain), "(1,0) (0,0) (2,0)");
}

TEST_F(ChainManagerTest, AGridWithoutAChainOfThreeIsRetypedAndTheSideKeepsItsTurn)
{
    for (bool isAiTurn : {false, true})
    {
        SCOPED_TRACE(isAiTurn ? "opponent's turn" : "player's turn");
        // D is the only type, so after retyping every cell must be D.
        auto aManager = Manager("><CellsConfigs><a config=\"data/cells/D.xml\" prob=\"1\"/></CellsConfigs>");
        SetGrid(*aManager, NoChainRows());
        ASSERT_FALSE(aManager->HasChainMove());
        aManager->mAiTurn = isAiTurn;
        mSounds.clear();
        // A single Update finds no chain of three and retypes the whole grid, with one birth sound
        // for all the cells.
        aManager->Update();
        EXPECT_EQ(Rows(*aManager), Filled('D'));
        EXPECT_EQ(aManager->GetCell(4, 4)->mAlpha, 0) << "new cells fade in where they stand";
        EXPECT_TRUE(aManager->IsSettled());
        EXPECT_EQ(aManager->IsAiTurn(), isAiTurn);
        EXPECT_EQ(Count("sounds/chain_sounds/birth"), 1);
        // The second Update lets the side whose turn it still is go on: the opponent prepares its
        // search only on its own turn.
        aManager->Update();
        EXPECT_EQ(aManager->mAiPrepared, isAiTurn) << "the side plays on";
    }
    // A chain of three somewhere: no retyping.
    std::vector<std::string> aRows = NoChainRows();
    // Three W cells in a row of the bottom row create a chain of three, so the grid must stay as
    // it is.
    aRows[11] = "WWW" + aRows[11].substr(3);
    auto aManager = Grid(aRows);
    EXPECT_TRUE(aManager->HasChainMove());
    aManager->Update();
    EXPECT_EQ(Rows(*aManager), aRows);
}

} // namespace
