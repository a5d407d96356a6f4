// New cells: the first grid, the weighted choice with its limits, refills
// (chained columns, the collect part, the check of falling lines), the first
// level's oxygen move and the shuffle; and the help bubbles and the rising
// collect part.
#include "SwapTestSupport.h"

#include "framework/widgets/Dialog.h"
#include "game/app/PlayerProfile.h"

namespace
{

using namespace Vorn;
using SwapTest::SwapFixture;

// Fixture for generation tests on the shared swap fixture.
class SwapGenerateTest : public SwapFixture
{
protected:
    // Replacing with an empty name leaves the slot without a cell.
    void RemoveCell(int c, int r) { Replace(c, r, ""); }
};

TEST_F(SwapGenerateTest, TheFirstGridIsFullAndHasNoReadyLine)
{
    for (uint32_t aSeed : {1u, 2u, 3u, 4u, 5u})
    {
        SCOPED_TRACE(aSeed);
        SeedRandom(aSeed);
        // The free cell at (0,0) with health 2 keeps that slot empty on every seed.
        ASSERT_NE(Open(Level("", "<FreeCells><f x=\"0\" y=\"0\" health=\"2\"/></FreeCells>")), nullptr);
        EXPECT_EQ(mManager->GetCell(0, 0), nullptr);
        // Zero empty slots while (0,0) holds nothing: the free-cell slot is not counted as empty.
        EXPECT_EQ(mManager->CountEmptySlots(), 0);
        EXPECT_FALSE(mManager->FindLines(nullptr));
        for (int c = 0; c < 8; c++)
            for (int r = 0; r < 8; r++)
                if (CSwapCell* aCell = mManager->GetCell(c, r))
                {
                    EXPECT_EQ(aCell->GetAlpha(), 255.0f);
                    // Columns are 74 pixels wide from x 216; column 2, for example, sits at 216 +
                    // 148 = 364.
                    EXPECT_EQ(aCell->GetPosition().x, 216.0f + 74 * c);
                }
    }
}

TEST_F(SwapGenerateTest, ATypeAtItsLimitIsNotMadeUntilOneLeaves)
{
    ASSERT_NE(Open(Level("", "<MaxEquals a=\"4\"/>")), nullptr);
    EXPECT_EQ(mManager->GetTypeLimits().at("data/cells/a.xml"), 4);
    // Five a cells stand against a limit of four, so 200 draws give no a; after two are removed
    // three remain, under the limit, and a can be drawn again.
    Grid({"aaaa....", "a......."});
    for (int i = 0; i < 200; i++)
        ASSERT_NE(mManager->NextCellPath(), "data/cells/a.xml");
    RemoveCell(0, 0);
    RemoveCell(1, 0);
    int aDrawn = 0;
    for (int i = 0; i < 200; i++)
        aDrawn += mManager->NextCellPath() == "data/cells/a.xml" ? 1 : 0;
    EXPECT_GT(aDrawn, 0);
}

TEST_F(SwapGenerateTest, WhenEveryTypeIsAtItsLimitTheDrawnTypeIsTakenAnyway)
{
    ASSERT_NE(Open(Level("", "<MaxEquals a=\"1\" b=\"1\" c=\"1\" d=\"1\"/>")), nullptr);
    Grid({"abcd...."});
    std::string aPath = mManager->NextCellPath();
    // rfind with position 0 is a prefix test: the path still names a cell config.
    EXPECT_EQ(aPath.rfind("data/cells/", 0), 0u);
}

TEST_F(SwapGenerateTest, AChainedCellClosesItsColumnBelowToNewCells)
{
    ASSERT_NE(Open(Level()), nullptr);
    GridB0();
    // The chained cell at (3,2) divides the column: slots 0 and 1 above it fill, slots 5 and 6
    // below it stay empty and are not fillable.
    Replace(3, 2, "a_chained");
    for (int r : {0, 1, 5, 6})
        RemoveCell(3, r);
    ASSERT_TRUE(mManager->Refill(false));
    EXPECT_NE(mManager->GetCell(3, 0), nullptr);
    EXPECT_NE(mManager->GetCell(3, 1), nullptr);
    EXPECT_EQ(mManager->GetCell(3, 5), nullptr);
    EXPECT_EQ(mManager->GetCell(3, 6), nullptr);
    EXPECT_EQ(mManager->CountEmptySlots(), 2);
    EXPECT_EQ(mManager->CountFillableSlots(), 0);
}

TEST_F(SwapGenerateTest, TheCollectPartIsBornWithTheLastFillableSlot)
{
    // The free cell at (6,6) starts with health -1; once the part is born, the after-part list
    // sets it to 4, and the entry at (1,1) has no free cell to act on.
    ASSERT_NE(Open(Level("", "<FreeCells><f x=\"6\" y=\"6\" health=\"-1\"/></FreeCells>"
                             "<FreeCellsAfterCollectPart><f x=\"6\" y=\"6\" health=\"4\"/><f x=\"1\" y=\"1\" health=\"2\"/>"
                             "</FreeCellsAfterCollectPart><CollectParts p=\"part\"/>")),
              nullptr);
    ASSERT_EQ(mManager->GetCollectParts().size(), 1u);
    EXPECT_FALSE(mManager->PlayerGoalsReached());
    // The f count is raised before the refill; the checks after it still see the goals unreached,
    // with the part now needed once.
    mManager->GetPlayerCount()["f"] = 99;
    GridB0();
    RemoveCell(6, 6);
    // A slot under a chained cell can never fill: it does not hold the part back.
    Replace(2, 1, "a_chained");
    RemoveCell(2, 5);
    RemoveCell(4, 0);
    RemoveCell(4, 1);
    mEffects.clear();
    // Of the three empty slots only (4,0) and (4,1) can fill, since (2,5) is below the chain at
    // (2,1); the last of them to fill, (4,0), becomes the part.
    ASSERT_TRUE(mManager->Refill(false));
    // Column 4 fills from the bottom: (4,1) first, (4,0) last.
    EXPECT_EQ(mManager->GetCell(4, 0)->GetConfig().name, "part");
    EXPECT_NE(mManager->GetCell(4, 1)->GetConfig().name, "part");
    EXPECT_TRUE(mManager->GetCollectParts().empty());
    EXPECT_EQ(mManager->GetPlayerNeed().at("part"), 1);
    EXPECT_EQ(mManager->GetCollectPartNames().count("part"), 1u);
    // Index 0 is the free cell at (6,6), now health 4 from the after-part entry.
    EXPECT_EQ(mManager->GetFreeCells()[0].health, 4);
    EXPECT_EQ(CountEffect("change_to_stone"), 1) << "the entry without a free cell does nothing";
    EXPECT_FALSE(mManager->PlayerGoalsReached());
    // Until it is collected, the level is not won.
    EXPECT_FALSE(mManager->IsWinReady());
}

TEST_F(SwapGenerateTest, ABirthPositionTurnsTheCellThereIntoTheCollectPart)
{
    // The birth position reads as column 5, row 2; the cell already there is retyped in place and
    // fades in, while the refilled slot (0,7) gets an ordinary kind.
    ASSERT_NE(Open(Level("collect_part_birth_pos=\"5 2\"", "<CollectParts p=\"part\"/>")), nullptr);
    GridB0();
    mManager->GetPlayerCount()["f"] = 99;
    CSwapCell* aHost = mManager->GetCell(5, 2);
    RemoveCell(0, 7);
    ASSERT_TRUE(mManager->Refill(false));
    EXPECT_EQ(aHost->GetConfig().name, "part");
    EXPECT_TRUE(aHost->IsFadingIn());
    EXPECT_NE(mManager->GetCell(0, 7)->GetConfig().name, "part");
}

TEST_F(SwapGenerateTest, RefillCheckRegeneratesFallingLines)
{
    ASSERT_NE(Open(Level()), nullptr);
    // A column of new cells that all fall: with four kinds, lines among
    // them are common; the check leaves none among the first 14 tries.
    int aBadLeft = 0;
    // Twenty rounds, each emptying all eight slots of column 2 and refilling them before the
    // check.
    for (int aRound = 0; aRound < 20; aRound++)
    {
        GridB0();
        for (int r = 0; r < 8; r++)
            RemoveCell(2, r);
        ASSERT_TRUE(mManager->Refill(false));
        mManager->CheckRefill();
        if (mManager->HasFallingLine())
            aBadLeft++;
        // No round needs more than four rejected refills.
        EXPECT_LE(mManager->GetRefillRejections(), 4);
    }
    // At most four of the twenty rounds may still end with a falling line.
    EXPECT_LE(aBadLeft, 4);
}

TEST_F(SwapGenerateTest, TheShuffleKeepsPearlsAndCollectPartsAndRetypesTheRest)
{
    ASSERT_NE(Open(Level()), nullptr);
    GridB0();
    Replace(0, 0, "pearl");
    Replace(1, 0, "part");
    Replace(2, 0, "black_pearl");
    mManager->Shuffle();
    EXPECT_EQ(mManager->GetCell(0, 0)->GetConfig().name, "pearl");
    EXPECT_EQ(mManager->GetCell(1, 0)->GetConfig().name, "part");
    EXPECT_EQ(mManager->GetCell(2, 0)->GetConfig().name, "black_pearl");
    // Kept cells do not fade in; retyped cells such as (3,3) do.
    EXPECT_FALSE(mManager->GetCell(0, 0)->IsFadingIn());
    EXPECT_TRUE(mManager->GetCell(3, 3)->IsFadingIn());
    EXPECT_FALSE(mManager->FindLines(nullptr));
}

TEST_F(SwapGenerateTest, TheFirstLevelAlwaysStartsWithAnOxygenMove)
{
    std::string aLevel = "<level level_type=\"swap_board\"><CellManagerSettings><CellsConfigs>"
                         "<c config=\"data/cells/a.xml\" prob=\"3\"/><c config=\"data/cells/b.xml\" prob=\"3\"/>"
                         "<c config=\"data/cells/c.xml\" prob=\"3\"/><c config=\"data/cells/oxygen.xml\" prob=\"1\"/>"
                         "</CellsConfigs></CellManagerSettings><LevelGoals><g name=\"oxygen\" count=\"3\"/></LevelGoals></level>";
    for (uint32_t aSeed : {7u, 8u, 9u})
    {
        SCOPED_TRACE(aSeed);
        SeedRandom(aSeed);
        // The level path makes this the first level: the board starts tutorial-locked and, on each
        // seed, an oxygen move exists though oxygen weighs 1 in 10.
        ASSERT_NE(Open(aLevel, "data/levels/swap_boards/level_0.xml"), nullptr);
        EXPECT_TRUE(mBoard->IsTutorialLocked());
        int anOxygen = mManager->GetConfigCache().GetTypeId("oxygen");
        CSwapCellPair aPair;
        EXPECT_TRUE(mManager->FindThreeSwapHorizontal(anOxygen, aPair) ||
                    mManager->FindThreeSwapVertical(anOxygen, aPair));
        // The first level shows no hint pair; the start help move points the way instead.
        CSwapCellPair aHint = mManager->GetHintPair();
        EXPECT_EQ(aHint.mFirst, nullptr);
        std::vector<CSwapCell*> aStart = mManager->GetStartHelpMove();
        ASSERT_NE(aStart[0], nullptr);
    }
}

TEST_F(SwapGenerateTest, WithOneKindLinesStayAndEveryFifthRejectedRefillIsAccepted)
{
    std::string aLevel = "<level level_type=\"swap_board\"><CellManagerSettings><CellsConfigs>"
                         "<c config=\"data/cells/a.xml\" prob=\"1\"/></CellsConfigs></CellManagerSettings>"
                         "<LevelGoals><g name=\"f\" count=\"9\"/></LevelGoals></level>";
    // With one kind every grid has lines, yet the grid still fills completely.
    ASSERT_NE(Open(aLevel), nullptr);
    EXPECT_TRUE(mManager->FindLines(nullptr)) << "100 passes could not help: the grid keeps its lines";
    EXPECT_EQ(mManager->CountEmptySlots(), 0);
    std::vector<int> aRejections;
    for (int aRound = 0; aRound < 6; aRound++)
    {
        for (int r = 0; r < 8; r++)
            RemoveCell(2, r);
        ASSERT_TRUE(mManager->Refill(false));
        mManager->CheckRefill();
        aRejections.push_back(mManager->GetRefillRejections());
    }
    // Rejections count 1 to 4, the fifth refill is accepted and the count returns to 0, then rises
    // again.
    EXPECT_EQ(aRejections, (std::vector<int>{1, 2, 3, 4, 0, 1}));
}

// --- help bubbles and the rising collect part ----------------------------------------

class SwapHelpTest : public SwapFixture
{
protected:
    // Each test starts with a profile and help entries for three kinds, text ids 300 to 302, keyed
    // by kind name.
    void SetUp() override
    {
        SwapFixture::SetUp();
        MakeProfile();
        gNewCellsHelp["lock"] = CNewCellHelp{"lock", 302};
        gNewCellsHelp["pearl"] = CNewCellHelp{"pearl", 301};
        gNewCellsHelp["stone"] = CNewCellHelp{"stone", 300};
    }
    CPlayerProfile* Profile() { return mApp->GetCurrentProfile(); }
};

TEST_F(SwapHelpTest, NewKindsAreIntroducedOnceInNameOrderOnASettledGrid)
{
    // Stone is already marked complete, so only lock and pearl stay pending.
    Profile()->SetFlag("new_cell_help_stone", "complete");
    ASSERT_NE(Open(Level()), nullptr);
    EXPECT_EQ(mManager->GetPendingHelps().size(), 2u);
    GridB0();
    Replace(4, 4, "a_locked");
    Replace(1, 1, "pearl");
    // While resolving, no help opens.
    mManager->SetState(kSwapResolving);
    mManager->ShowNewCellHelp();
    EXPECT_TRUE(mDialogs.empty()) << "only while idle";
    mManager->SetState(kSwapIdle);
    mManager->ShowNewCellHelp();
    ASSERT_EQ(mDialogs.size(), 1u);
    // Lock comes before pearl by name, so its text 302 opens first and its flag is written
    // complete.
    EXPECT_EQ(mDialogs[0].mTextId, 302);
    EXPECT_EQ(Profile()->GetFlag("new_cell_help_lock"), "complete");
    EXPECT_EQ(Profile()->GetFlag("new_cell_help_pearl"), "");
    // Kinds met together come one per step: the next settled, idle step
    // opens the next one, with no wait of its own.
    mManager->ShowNewCellHelp();
    ASSERT_EQ(mDialogs.size(), 2u);
    EXPECT_EQ(mDialogs[1].mTextId, 301);
    EXPECT_TRUE(mManager->GetPendingHelps().empty());
    // With nothing pending, 700 more calls open no dialog.
    for (int i = 0; i < 700; i++)
        mManager->ShowNewCellHelp();
    EXPECT_EQ(mDialogs.size(), 2u);
}

// A help bubble that remembers how it was pointed.
class PointedHelp : public Dialog, public CHelpPointing
{
public:
    PointedHelp() : Dialog(nullptr, nullptr, DialogId::Help, true, L"", L"", L"", 0) {}
    // Each pointing call is recorded; mCell tells the cell form from the plain one.
    void PointAt(float x, float y) override { mCalls.push_back({false, x, y}); }
    void PointAtCell(float x, float y) override { mCalls.push_back({true, x, y}); }
    bool IsPointing() const override { return !mCalls.empty(); }
    struct Call
    {
        bool mCell;
        float x, y;
    };
    std::vector<Call> mCalls;
};

// A new kind's bubble stands beside the cell it introduces (the cell's own
// pointing form), not with its tip on the cell.
TEST_F(SwapHelpTest, ANewKindsBubblePointsAtItsCellAsACell)
{
    PointedHelp* aHelp = nullptr;
    // The lambda captures aHelp by reference, so the test can see the instance the board creates.
    CBaseBoard::SetDialogMaker(DialogId::Help, [&](Image*, const BoardDialogArgs&) -> Dialog* {
        aHelp = new PointedHelp();
        return aHelp;
    });
    ASSERT_NE(Open(Level()), nullptr);
    Grid({"L......."});
    mManager->ShowNewCellHelp();
    ASSERT_NE(aHelp, nullptr);
    ASSERT_EQ(aHelp->mCalls.size(), 1u);
    Vector2 aCentre = mManager->GetCell(0, 0)->GetCentre();
    EXPECT_TRUE(aHelp->mCalls[0].mCell);
    EXPECT_FLOAT_EQ(aHelp->mCalls[0].x, aCentre.x);
    EXPECT_FLOAT_EQ(aHelp->mCalls[0].y, aCentre.y);
    // Closing and running deferred deletes frees the dialog the maker allocated before the test
    // ends.
    mApp->CloseDialog(DialogId::Help);
    mApp->ProcessDeferredDeletes();
}

TEST_F(SwapHelpTest, WithoutAPlayerHelpsOpenAndNothingIsWritten)
{
    // With no user manager no flag is read, so all three kinds are pending and the help still
    // opens.
    mApp->SetUserManager(nullptr);
    ASSERT_NE(Open(Level()), nullptr);
    EXPECT_EQ(mManager->GetPendingHelps().size(), 3u);
    Grid({"L......."});
    mManager->ShowNewCellHelp();
    EXPECT_EQ(mDialogs.size(), 1u);
}

TEST_F(SwapHelpTest, TheCollectPartsHelpPrefersTheLevelsTextThen966Then30)
{
    struct Case
    {
        const char* mAttributes;
        int mText;
    } kCases[] = {{"", 30}, {"collect_cell_move_up_time=\"8\"", 966}, {"collect_cell_text=\"77\" collect_cell_move_up_time=\"8\"", 77}};
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mAttributes);
        mDialogs.clear();
        ASSERT_NE(Open(Level(aCase.mAttributes)), nullptr);
        GridB0();
        CSwapCell* aPart = Replace(2, 2, "part");
        aPart->StartFadeIn();
        // At 50 steps the part is still fading in; by 60 its help has opened, and 50 more steps
        // open no second one.
        Step(50);
        EXPECT_TRUE(mDialogs.empty()) << "not before it is fully faded in";
        Step(10);
        ASSERT_EQ(CountDialogs(DialogId::Help), 1);
        EXPECT_EQ(mDialogs[0].mTextId, aCase.mText);
        Step(50);
        EXPECT_EQ(CountDialogs(DialogId::Help), 1) << "once per cell";
    }
}

TEST_F(SwapHelpTest, TheCollectPartRisesEveryFewSecondsLaterEachTime)
{
    ASSERT_NE(Open(Level("collect_cell_move_up_time=\"10\"", "<CollectParts p=\"part\"/>")), nullptr);
    GridB0();
    // Two moves in the top row: no no-moves shuffle and no shark meanwhile.
    for (int c = 0; c < gSwapGridColumns; c++)
        if (c != 2 && c != 6)
            Replace(c, 0, c < 4 ? "e" : "f");
    // The reference follows the part across moves; Find resolves it to its current cell.
    CSwapCellRef aPart(Replace(3, 5, "part"));
    // Made a goal as it is born.
    const_cast<std::set<std::string>&>(mManager->GetCollectPartNames()).insert("part");
    // Steps until the part has left its row.
    auto StepsToRise = [&]() {
        int aRow = mManager->Find(aPart)->GetRow();
        int aSteps = 0;
        while (aSteps < 5000 && mManager->Find(aPart) != nullptr && mManager->Find(aPart)->GetRow() == aRow)
        {
            Step();
            aSteps++;
        }
        return aSteps;
    };
    int aFirst = StepsToRise();
    // A 10-second interval takes about 1000 steps, 100 steps a second, and lifts the part one row,
    // from 5 to 4.
    EXPECT_GE(aFirst, 999);
    EXPECT_LE(aFirst, 1002) << "after 10 s";
    EXPECT_EQ(mManager->Find(aPart)->GetRow(), 4);
    EXPECT_EQ(CountEffect("move_up"), 1);
    // Each rise lengthens the interval by 0.7 seconds: 10, then 10.7, then 11.4.
    EXPECT_FLOAT_EQ(mManager->GetMoveUpInterval(), 10.7f);
    int aSecond = StepsToRise();
    EXPECT_GE(aSecond, 1069);
    EXPECT_LE(aSecond, 1073) << "10.7 s later";
    EXPECT_EQ(mManager->Find(aPart)->GetRow(), 3);
    EXPECT_FLOAT_EQ(mManager->GetMoveUpInterval(), 11.4f);
}

TEST_F(SwapHelpTest, ACollectPartInTheBottomRowNeverRises)
{
    ASSERT_NE(Open(Level("collect_cell_move_up_time=\"1\"", "<CollectParts p=\"part\"/>")), nullptr);
    GridB0();
    CSwapCell* aPart = Replace(3, 7, "part");
    const_cast<std::set<std::string>&>(mManager->GetCollectPartNames()).insert("part");
    // RaiseCollectPart is called directly 500 times; the bottom-row part never moves and the state
    // stays idle.
    for (int i = 0; i < 500; i++)
        mManager->RaiseCollectPart();
    EXPECT_EQ(mManager->GetCell(3, 7), aPart);
    EXPECT_EQ(mManager->GetState(), kSwapIdle);
    EXPECT_GT(mManager->GetMoveUpInterval(), 1.0f) << "a skipped rise still lengthens the interval";
}

} // namespace
