// Match levels with absurd data: weights that are not numbers, infinite,
// negative, zero or missing; a limited type that holds nearly all the weight;
// times and reserves far out of range; type names and paths of megabytes.
// Each board builds in bounded work, plays and draws its HUD; and a quit
// request raised while a level loads ends the load.
#include <cmath>
#include <set>

#include "ChainTestSupport.h"
#include "SwapTestSupport.h"

#include "framework/graphics/MemoryImage.h"
#include "game/boards/match/CellConfig.h"
#include "game/boards/match/ChainBoard.h"
#include "game/boards/match/SwapDrawing.h"
#include "platform/window/Window.h"

namespace
{

using namespace SwapTest;

// How many numbers the game's generator gave since theBefore (-1: more
// than theMost).
int DrawsSince(const MersenneTwister& theBefore, int theMost = 200)
{
    for (int k = 0; k <= theMost; k++)
    {
        MersenneTwister aThen = theBefore;
        for (int i = 0; i < k; i++)
            aThen.Next();
        MersenneTwister aNow = gRandom;
        bool isSame = true;
        for (int i = 0; i < 8 && isSame; i++)
            isSame = aThen.Next() == aNow.Next();
        if (isSame)
            return k;
    }
    return -1;
}

// The quit flag and the load hook are process-wide: each test leaves them clear.
struct QuitReset
{
    ~QuitReset()
    {
        SetLoadCheckHook(nullptr);
        NoteQuitSignalForTest(false);
    }
};

// Raises the quit flag at the theNth question a load asks; counts them all.
struct QuitAtCheck
{
    explicit QuitAtCheck(int theNth)
    {
        SetLoadCheckHook([this, theNth] {
            if (++mChecks == theNth)
                NoteQuitSignalForTest(true);
        });
    }
    int mChecks = 0;
    QuitReset mReset;
};

class HostileSwapLevelTest : public SwapFixture
{
protected:
    // A level of the kinds a..e whose "prob" attributes are theProbs (an
    // entry "-" leaves the attribute out), with more settings children.
    static std::string Weighted(const std::vector<std::string>& theProbs, const std::string& theChildren = "",
                                const std::string& theRootAttributes = "")
    {
        std::string aConfigs;
        for (size_t i = 0; i < theProbs.size(); i++)
        {
            aConfigs += "<c config=\"data/cells/" + std::string(1, static_cast<char>('a' + i)) + ".xml\"";
            if (theProbs[i] != "-")
                aConfigs += " prob=\"" + theProbs[i] + "\"";
            aConfigs += "/>";
        }
        return "<level level_type=\"swap_board\" " + theRootAttributes + "><CellManagerSettings><CellsConfigs>" +
               aConfigs + "</CellsConfigs>" + theChildren +
               "</CellManagerSettings><LevelGoals><g name=\"f\" count=\"99\"/></LevelGoals></level>";
    }

    // The cell names on the grid, with their counts.
    std::map<std::string, int> Kinds() const
    {
        std::map<std::string, int> aKinds;
        for (int c = 0; c < 8; c++)
            for (int r = 0; r < 8; r++)
                if (CSwapCell* aCell = mManager->GetCell(c, r))
                    aKinds[aCell->GetConfig().name]++;
        return aKinds;
    }

    // Some play steps, then the board and its HUD drawn in software.
    void PlayAndDraw(int theSteps = 300)
    {
        for (int i = 0; i < theSteps; i++)
            mBoard->Update();
        MemoryImage aScreen;
        aScreen.Create(256, 192);
        Graphics g(&aScreen);
        mBoard->Draw(&g);
        mBoard->DrawOverlay(&g);
    }
};

TEST_F(HostileSwapLevelTest, AbsurdWeightsOnEveryKindGiveAFullBoardOfAllKinds)
{
    // No weight that counts: every kind is drawn alike.
    for (const char* aProb : {"nan", "-nan", "inf", "-inf", "1e999", "-1", "0", "-"})
    {
        SCOPED_TRACE(aProb);
        SeedRandom(77);
        ASSERT_NE(Open(Weighted({aProb, aProb, aProb, aProb})), nullptr);
        EXPECT_EQ(mManager->CountEmptySlots(), 0);
        std::map<std::string, int> aKinds = Kinds();
        EXPECT_EQ(aKinds.size(), 4u);
        for (const auto& [aName, aCount] : aKinds)
            EXPECT_GE(aCount, 6) << aName << ": the kinds share the grid";
        EXPECT_EQ(mManager->GetCellWeights().GetTotalWeight(), 4.0f);
        PlayAndDraw();
    }
}

TEST_F(HostileSwapLevelTest, AKindWithoutANumberIsNeverDrawnAndTheLimitedLastKindStaysLimited)
{
    // The shape of the sample's first level: the last kind is limited to one.
    for (const char* aProb : {"nan", "inf", "-5", "0"})
    {
        SCOPED_TRACE(aProb);
        SeedRandom(5);
        ASSERT_NE(Open(Weighted({"10", "10", aProb, "10", "1"}, "<MaxEquals e=\"1\"/>")), nullptr);
        EXPECT_EQ(mManager->CountEmptySlots(), 0);
        std::map<std::string, int> aKinds = Kinds();
        EXPECT_EQ(aKinds.count("c"), 0u);
        EXPECT_LE(aKinds["e"], 1);
        EXPECT_EQ(mManager->GetCellWeights().GetTotalWeight(), 31.0f);
        PlayAndDraw();
    }
}

TEST_F(HostileSwapLevelTest, ALimitedKindHoldingNearlyAllTheWeightIsDrawnAroundInAFewDraws)
{
    SeedRandom(9);
    ASSERT_NE(Open(Weighted({"1e30", "1", "1", "1"}, "<MaxEquals a=\"1\"/>")), nullptr);
    EXPECT_EQ(mManager->CountEmptySlots(), 0);
    EXPECT_LE(Kinds()["a"], 1);
    Grid({"abcdbcdb"});
    ASSERT_EQ(mManager->CountCellsOfType("data/cells/a.xml"), 1);
    for (int i = 0; i < 50; i++)
    {
        MersenneTwister aBefore = gRandom;
        std::string aPath = mManager->NextCellPath();
        EXPECT_NE(aPath, "data/cells/a.xml");
        EXPECT_LE(DrawsSince(aBefore), 2) << "one draw, and one more among the free kinds";
    }
    // Every kind at its limit: the first draw is taken.
    ASSERT_NE(Open(Weighted({"1e30", "1"}, "<MaxEquals a=\"1\" b=\"1\"/>")), nullptr);
    Grid({"ab"});
    MersenneTwister aBefore = gRandom;
    EXPECT_EQ(mManager->NextCellPath(), "data/cells/a.xml");
    EXPECT_EQ(DrawsSince(aBefore), 1);
}

TEST_F(HostileSwapLevelTest, UsualWeightsDrawAsBefore)
{
    // A limited kind at its limit is drawn again until a free one comes, as
    // long as the free kinds hold most of the weight.
    ASSERT_NE(Open(Weighted({"1", "1", "1", "1"}, "<MaxEquals a=\"1\"/>")), nullptr);
    Grid({"abcd"});
    for (uint32_t aSeed = 1; aSeed <= 40; aSeed++)
    {
        SeedRandom(aSeed);
        MersenneTwister aReplay = gRandom;
        std::string aPath = mManager->NextCellPath();
        // The same choice made by hand from the same numbers.
        std::string anExpected;
        do
        {
            float aDraw = aReplay.NextFloat(4.0f);
            anExpected = std::string("data/cells/") + static_cast<char>('a' + std::min(3, static_cast<int>(aDraw))) + ".xml";
        } while (anExpected == "data/cells/a.xml");
        EXPECT_EQ(aPath, anExpected) << aSeed;
    }
}

TEST_F(HostileSwapLevelTest, TypeNamesAndPathsPastTheirBoundAreReadAsNone)
{
    // Longer than a name or path may be, yet short enough for the XML reader
    // to take the file (a value of megabytes has the whole file refused).
    Type("long", "name=\"" + std::string(60u << 10, 'n') + "\"");
    std::string aHuge(60u << 10, 'p');
    std::string aLevel = "<level level_type=\"swap_board\"><CellManagerSettings><CellsConfigs>"
                         "<c config=\"data/cells/long.xml\" prob=\"1\"/><c config=\"data/cells/" +
                         aHuge + ".xml\" prob=\"1\"/><c config=\"data/cells/a.xml\" prob=\"1\"/>"
                         "<c config=\"data/cells/b.xml\" prob=\"1\"/></CellsConfigs><CollectParts p=\"" +
                         aHuge + "\"/></CellManagerSettings><LevelGoals><g name=\"f\" count=\"9\"/></LevelGoals></level>";
    ASSERT_NE(Open(aLevel), nullptr);
    EXPECT_EQ(mManager->CountEmptySlots(), 0);
    for (const auto& [aPath, aWeight] : mManager->GetCellWeightEntries())
        EXPECT_LE(aPath.size(), kMaxCellTextLength);
    ASSERT_EQ(mManager->GetCollectParts().size(), 1u);
    EXPECT_TRUE(mManager->GetCollectParts()[0].empty());
    for (const auto& [aName, aCount] : Kinds())
        EXPECT_LE(aName.size(), kMaxCellTextLength);
    EXPECT_TRUE(mManager->GetConfigCache().GetCellConfig("data/cells/long.xml").name.empty());
    PlayAndDraw(50);
}

TEST_F(HostileSwapLevelTest, TimesAndReservesOutOfRangeAreHeldToWhatTheHudPrints)
{
    MakeProfile();
    struct Case
    {
        const char* mAttributes;
        float mGold, mSilver, mMaxOxygen;
    };
    const Case kCases[] = {
        {"gold_time=\"nan\" silver_time=\"nan\"", 60, 120, 100},
        // A number that is not finite counts as absent: the default stays.
        {"gold_time=\"1e30\" silver_time=\"inf\"", kMaxLevelQuantity, 120, 100},
        {"gold_time=\"-1\" silver_time=\"-inf\"", 0, 120, 100},
        {"gold_time=\"30\" max_oxygen=\"2147483647\"", 30, 120, kMaxLevelQuantity},
        {"max_oxygen=\"-5\"", 60, 120, 0},
        {"max_oxygen=\"1e30\"", 60, 120, 1},
        {"max_oxygen=\"99999999999999999999\"", 60, 120, -1},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mAttributes);
        for (bool isCompetition : {false, true})
        {
            ASSERT_NE(Open(Level("", "", std::string("<LevelGoals><g name=\"f\" count=\"99\"/></LevelGoals>") +
                                             (isCompetition ? "<AiSettings/>" : ""),
                                 aCase.mAttributes)),
                      nullptr);
            if (!isCompetition)
            {
                EXPECT_EQ(mBoard->GetGoldTime(), aCase.mGold);
                EXPECT_EQ(mBoard->GetSilverTime(), aCase.mSilver);
            }
            float aMax = mBoard->GetMaxOxygen();
            if (aCase.mMaxOxygen >= 0)
            {
                EXPECT_EQ(aMax, aCase.mMaxOxygen);
            }
            EXPECT_TRUE(aMax >= 0 && aMax <= kMaxLevelQuantity) << aMax;
            PlayAndDraw(600);
        }
    }
}

TEST_F(HostileSwapLevelTest, TheClockShowsAnyTimeItIsGiven)
{
    const std::pair<float, const wchar_t*> kCases[] = {
        {65.0f, L"1:05"},     {59.99f, L"0:59"},          {0.0f, L"0:00"},
        {NAN, L"0:00"},       {-1.0f, L"0:00"},           {-INFINITY, L"0:00"},
        {1e30f, L"16666:40"}, {INFINITY, L"16666:40"},    {2147483648.0f, L"16666:40"},
    };
    for (const auto& [aTime, aText] : kCases)
        EXPECT_EQ(ClockText(aTime), aText) << aTime;
}

TEST_F(HostileSwapLevelTest, AQuitRequestDuringTheLoadEndsIt)
{
    // The first question comes before the grid is made: no grid.
    {
        QuitAtCheck aQuit(1);
        Open(Level("", "", "<LevelGoals><g name=\"f\" count=\"99\"/></LevelGoals>"));
        EXPECT_EQ(aQuit.mChecks, 1);
        ASSERT_NE(mBoard, nullptr);
        EXPECT_EQ(mBoard->GetCellManager(), nullptr);
    }
    // Raised while the first grid is made: the grid stops short, and the
    // background scene after it does not load.
    std::string aScene = "<scene>";
    for (int i = 0; i < 500; i++)
        aScene += "<Object image=\"images/weed\" pos=\"1 1\"/>";
    mFolder.Write("data/levels/backgrounds/many.xml", aScene + "</scene>");
    {
        QuitAtCheck aQuit(3);
        Open(Level("", "", "<LevelGoals><g name=\"f\" count=\"99\"/></LevelGoals>", "backgrounds=\"many.xml\""));
        ASSERT_NE(mBoard, nullptr);
        ASSERT_NE(mBoard->GetCellManager(), nullptr);
        EXPECT_EQ(mBoard->GetCellManager()->CountEmptySlots(), 63) << "the request came after the first cell";
        EXPECT_TRUE(mBoard->GetObjects().empty());
        EXPECT_LT(aQuit.mChecks, 10);
    }
    // Without a request, the same level loads whole.
    QuitReset aReset;
    ASSERT_NE(Open(Level("", "", "<LevelGoals><g name=\"f\" count=\"99\"/></LevelGoals>", "backgrounds=\"many.xml\"")),
              nullptr);
    EXPECT_EQ(mBoard->GetObjects().size(), 500u);
}

class HostileChainLevelTest : public ChainTest::ChainFixture
{
};

TEST_F(HostileChainLevelTest, AbsurdWeightsStillGiveAFullGridOfAllKinds)
{
    for (const char* aProb : {"nan", "inf", "-1", "0"})
    {
        SCOPED_TRACE(aProb);
        std::string aProbs = std::string(" prob=\"") + aProb + "\"/>";
        auto aManager = Manager("><CellsConfigs><t config=\"data/cells/A.xml\"" + aProbs +
                                "<t config=\"data/cells/B.xml\"" + aProbs + "<t config=\"data/cells/C.xml\"" + aProbs +
                                "</CellsConfigs><AiSettings><l lenght=\"3\"" + aProbs + "</AiSettings>");
        std::set<std::string> aKinds;
        int aCells = 0;
        for (int c = 0; c < gChainGridColumns; c++)
            for (int r = 0; r < gChainGridRows; r++)
                if (CChainCell* aCell = aManager->GetCell(c, r))
                {
                    aKinds.insert(aCell->GetType().name);
                    aCells++;
                }
        EXPECT_GT(aCells, 90);
        EXPECT_EQ(aKinds, (std::set<std::string>{"A", "B", "C"}));
    }
    // One kind without a number, the other limited to one: bounded, and the
    // limit holds.
    auto aManager = Manager("><CellsConfigs><t config=\"data/cells/A.xml\" prob=\"nan\"/>"
                            "<t config=\"data/cells/B.xml\" prob=\"1\"/><t config=\"data/cells/W.xml\" prob=\"1e30\"/>"
                            "</CellsConfigs><MaxEquals W=\"1\"/>");
    EXPECT_EQ(aManager->CountCellsOfType("data/cells/W.xml"), 1);
    EXPECT_EQ(aManager->CountCellsOfType("data/cells/A.xml"), 0);
}

TEST_F(HostileChainLevelTest, AbsurdReservesAndAQuitRequestDuringTheLoad)
{
    mApp->SetBoardMaker(kBoardChain, [](const std::string& thePath) -> Widget* { return new CChainBoard(thePath); });
    const std::string kLevel = "<level level_type=\"chain_board\" max_oxygen=\"2147483647\"><CellManagerSettings>"
                               "<CellsConfigs><t config=\"data/cells/A.xml\" prob=\"1\"/>"
                               "<t config=\"data/cells/B.xml\" prob=\"1\"/></CellsConfigs></CellManagerSettings></level>";
    mFolder.Write("data/levels/chain.xml", kLevel);
    mApp->LoadLevel("data/levels/chain.xml");
    auto* aBoard = dynamic_cast<CChainBoard*>(mApp->GetCurrentBoard());
    ASSERT_NE(aBoard, nullptr);
    EXPECT_EQ(aBoard->GetPlayerMaxOxygen(), kMaxLevelQuantity);
    ASSERT_NE(aBoard->GetCellManager(), nullptr);
    MemoryImage aScreen;
    aScreen.Create(256, 192);
    Graphics g(&aScreen);
    aBoard->Draw(&g);

    QuitAtCheck aQuit(1);
    mApp->LoadLevel("data/levels/chain.xml");
    aBoard = dynamic_cast<CChainBoard*>(mApp->GetCurrentBoard());
    ASSERT_NE(aBoard, nullptr);
    EXPECT_EQ(aBoard->GetCellManager(), nullptr) << "the load ended before the grid";
    aBoard->Update();
    aBoard->Draw(&g);
}

} // namespace
