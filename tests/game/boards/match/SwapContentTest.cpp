// The game's own swap content: cell types, their pictures' side files, the
// swap levels, the particle effects, texts and new-cell help; and a seeded
// game of the second level, played by a script that swaps found moves,
// which gives the same grids on every run.
#include "SwapTestSupport.h"

#include <cwctype>
#include <filesystem>

#include "framework/particles/ParticleFile.h"
#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"
#include "platform/os/Files.h"

namespace
{

using namespace Vorn;
using SwapTest::SwapFixture;

class SwapContentTest : public SwapFixture
{
protected:
    void SetUp() override
    {
        SwapFixture::SetUp();
        ASSERT_TRUE(Platform::SetCurrentFolder(std::string(VORN_SOURCE_DIR) + "/content"));
    }

    // Plays theMoves found moves of the level and returns the grid after each.
    std::vector<std::vector<std::string>> Play(const std::string& theLevel, uint32_t theSeed, int theMoves)
    {
        SeedRandom(theSeed);
        mApp->LoadLevel(theLevel);
        mBoard = dynamic_cast<CSwapBoard*>(mApp->GetCurrentBoard());
        mManager = mBoard != nullptr ? mBoard->GetCellManager() : nullptr;
        std::vector<std::vector<std::string>> aGrids;
        if (mManager == nullptr)
            return aGrids;
        aGrids.push_back(Rows());
        for (int aMove = 0; aMove < theMoves; aMove++)
        {
            CSwapCellPair aPair;
            if (!mManager->FindThreeSwapHorizontal(-1, aPair) && !mManager->FindThreeSwapVertical(-1, aPair))
                mBoard->ShuffleCells();
            else
            {
                Vector2 a = aPair.mFirst->GetCentre(), b = aPair.mSecond->GetCentre();
                mManager->MouseDown(static_cast<int>(a.x), static_cast<int>(a.y), 1);
                mManager->MouseDown(static_cast<int>(b.x), static_cast<int>(b.y), 1);
            }
            EXPECT_LT(Settle(), 5000);
            EXPECT_FALSE(mManager->FindLines(nullptr));
            EXPECT_EQ(mManager->CountFillableSlots(), 0);
            aGrids.push_back(Rows());
        }
        return aGrids;
    }
};

TEST_F(SwapContentTest, CellTypesAndTheirPictures)
{
    std::set<std::string> aNames;
    for (const auto& anEntry : std::filesystem::directory_iterator("data/cells"))
    {
        SCOPED_TRACE(anEntry.path().string());
        CCellConfig aConfig = LoadCellConfig(anEntry.path().string());
        EXPECT_FALSE(aConfig.name.empty());
        aNames.insert(aConfig.name);
        auto aSide = LoadXmlFile("images/cells/" + aConfig.name + ".xml");
        ASSERT_NE(aSide, nullptr) << "the picture's side file";
        EXPECT_EQ(aSide->GetValue("cols"), "6");
        EXPECT_EQ(aSide->GetValue("rows"), "6");
    }
    for (const char* aName : {"red", "blue", "green", "yellow", "violet", "oxygen", "pearl", "black_pearl", "eel",
                              "crowbar", "plastic_bag", "rubber_fish", "coin"})
        EXPECT_EQ(aNames.count(aName), 1u) << aName;
    EXPECT_TRUE(LoadCellConfig("data/cells/red_locked.xml").locked);
    EXPECT_TRUE(LoadCellConfig("data/cells/green_chained.xml").onChain);
    EXPECT_TRUE(LoadCellConfig("data/cells/eel.xml").electric);
    EXPECT_TRUE(LoadCellConfig("data/cells/coin.xml").collectPart);
    EXPECT_GT(LoadCellConfig("data/cells/oxygen.xml").oxygen, 0.0f);
}

TEST_F(SwapContentTest, LevelsNameOnlyFilesThatExist)
{
    CGameTexts aTexts;
    ASSERT_TRUE(aTexts.Load("data/gametexts.txt"));
    for (const char* aLevel : {"data/levels/swap_boards/level_0.xml", "data/levels/swap_boards/level_1.xml",
                               "data/levels/swap_boards/competition_1.xml"})
    {
        SCOPED_TRACE(aLevel);
        auto aRoot = LoadXmlFile(aLevel);
        ASSERT_NE(aRoot, nullptr);
        EXPECT_EQ(aRoot->GetValue("level_type"), "swap_board");
        CXmlNode* aSettings = aRoot->FindChild("CellManagerSettings");
        ASSERT_NE(aSettings, nullptr);
        CXmlNode* aConfigs = aSettings->FindChild("CellsConfigs");
        ASSERT_NE(aConfigs, nullptr);
        for (int i = 0; i < aConfigs->GetChildCount(); i++)
            EXPECT_TRUE(std::filesystem::exists(aConfigs->GetChildAt(i)->GetValue("config")));
        for (const std::string& aPart : GetAttributeValues(aSettings->FindChild("CollectParts")))
            EXPECT_TRUE(std::filesystem::exists("data/cells/" + aPart + ".xml"));
        std::vector<std::string> aBackgrounds;
        SplitOnSpaces(aRoot->GetValue("backgrounds"), aBackgrounds);
        EXPECT_FALSE(aBackgrounds.empty());
        for (const std::string& aName : aBackgrounds)
            EXPECT_NE(LoadXmlFile("data/levels/backgrounds/" + aName), nullptr) << aName;
        if (CXmlNode* aHelp = aRoot->FindChild("Help"))
        {
            for (int i = 0; i < aHelp->GetChildCount(); i++)
                EXPECT_FALSE(aTexts.Get(std::atoi(aHelp->GetChildAt(i)->GetValue("text_id").c_str())).empty());
        }
    }
}

// A won level whose keeper has words for the store (and so a mini-game, as
// after level_1 the water game) leads back to the store: were it to start
// the next level at once, that level's own result would take the pending
// words' place and the mini-game would never come.
TEST_F(SwapContentTest, AWonLevelWithKeepersWordsLeadsBackToTheStore)
{
    for (const char* aLevel : {"data/levels/swap_boards/level_0.xml", "data/levels/swap_boards/level_1.xml",
                               "data/levels/swap_boards/competition_1.xml"})
    {
        SCOPED_TRACE(aLevel);
        auto aRoot = LoadXmlFile(aLevel);
        ASSERT_NE(aRoot, nullptr);
        if (aRoot->GetValue("chief_dialog_after_win").empty())
            continue;
        EXPECT_EQ(std::atoi(aRoot->GetValue("start_next_level").c_str()), 0);
    }
}

TEST_F(SwapContentTest, TheLevelsOpenAsTheirKindsSay)
{
    struct Case
    {
        const char* mPath;
        bool mCompetition;
        bool mTutorial;
    } kCases[] = {{"data/levels/swap_boards/level_0.xml", false, true},
                  {"data/levels/swap_boards/level_1.xml", false, false},
                  {"data/levels/swap_boards/competition_1.xml", true, false}};
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mPath);
        mApp->LoadLevel(aCase.mPath);
        auto* aBoard = dynamic_cast<CSwapBoard*>(mApp->GetCurrentBoard());
        ASSERT_NE(aBoard, nullptr);
        ASSERT_NE(aBoard->GetCellManager(), nullptr);
        EXPECT_EQ(aBoard->GetCellManager()->IsCompetition(), aCase.mCompetition);
        EXPECT_EQ(aBoard->IsTutorialLocked(), aCase.mTutorial);
        EXPECT_FALSE(aBoard->GetBackgroundName().empty());
        EXPECT_FALSE(aBoard->GetCellManager()->GetPlayerNeed().empty());
        EXPECT_EQ(aBoard->GetCellManager()->CountEmptySlots(), 0);
    }
    auto* aBoard = dynamic_cast<CSwapBoard*>(mApp->GetCurrentBoard());
    EXPECT_EQ(aBoard->GetCupOnWinName(), "cup_1");
}

TEST_F(SwapContentTest, TheSwapEffectsAreInTheParticleFile)
{
    ParticleFile aFile;
    std::string anError;
    ASSERT_TRUE(aFile.Load("particles/particles_pak.ptc", &anError)) << anError;
    std::set<std::string> aNames;
    std::function<void(const ParticleFolder&)> Walk = [&](const ParticleFolder& theFolder) {
        for (const auto& anEntry : theFolder.mEntries)
        {
            if (anEntry.mFolder)
                Walk(*anEntry.mFolder);
            else
                aNames.insert(anEntry.mName);
        }
    };
    Walk(aFile.GetRoot());
    for (const char* aName : {"birth_pearl", "birth_black_pearl", "four", "five", "six", "stone", "scat", "move_up",
                              "change_to_stone"})
        EXPECT_EQ(aNames.count(aName), 1u) << aName;
}

TEST_F(SwapContentTest, TextsAndNewCellHelpOfTheSwapGrid)
{
    CGameTexts aTexts;
    ASSERT_TRUE(aTexts.Load("data/gametexts.txt"));
    for (int anId : {30, 52, 53, 54, 55, 56, 300, 301, 302, 303, 304, 966})
        EXPECT_FALSE(aTexts.Get(anId).empty()) << anId;
    ASSERT_TRUE(LoadGameSettingsFile("data/gamesettings.xml", aTexts));
    ASSERT_FALSE(gNewCellsHelp.empty());
    for (const auto& aHelp : gNewCellsHelp)
    {
        SCOPED_TRACE(aHelp.first);
        EXPECT_FALSE(aTexts.Get(aHelp.second.mTextId).empty());
        if (aHelp.first != "stone" && aHelp.first != "lock")
        {
            EXPECT_TRUE(std::filesystem::exists("data/cells/" + aHelp.first + ".xml")) << "names a cell kind";
        }
    }
}

TEST_F(SwapContentTest, EveryTextCallsTheReserveByTheHudLabelsWord)
{
    // The HUDs label the reserve with text 45; the help, result, mode and
    // mini-game texts use the same word for it, never a second one.
    CGameTexts aTexts;
    ASSERT_TRUE(aTexts.Load("data/gametexts.txt"));
    auto Lower = [](std::wstring theText) {
        for (wchar_t& c : theText)
            c = static_cast<wchar_t>(std::towlower(c));
        return theText;
    };
    const std::wstring aWord = Lower(aTexts.Get(45));
    ASSERT_EQ(aWord, L"air");
    for (int anId = 0; anId < 10000; anId++)
        EXPECT_EQ(Lower(aTexts.Get(anId)).find(L"oxygen"), std::wstring::npos) << anId;
    // The tutorial's words and the second level's opening bubble name it.
    for (int anId : {52, 53, 55, 57})
        EXPECT_NE(Lower(aTexts.Get(anId)).find(aWord), std::wstring::npos) << anId;
}

TEST_F(SwapContentTest, TheSecondLevelShowsWhereTheLostCrowbarComesFromTheStart)
{
    // Its opening bubble is due at once and points at the slot where the
    // crowbar is born, on the bottom row, where a collect part is taken: its
    // tip stands on that slot's corner facing the bubble, so the slot lies
    // whole just past the tip (the picture covers the cell behind the tip).
    auto aRoot = LoadXmlFile("data/levels/swap_boards/level_1.xml");
    ASSERT_NE(aRoot, nullptr);
    CXmlNode* aSettings = aRoot->FindChild("CellManagerSettings");
    ASSERT_NE(aSettings, nullptr);
    EXPECT_EQ(GetAttributeValues(aSettings->FindChild("CollectParts")), std::vector<std::string>{"crowbar"});
    std::vector<std::string> aBirth;
    SplitOnSpaces(aSettings->GetValue("collect_part_birth_pos"), aBirth);
    ASSERT_EQ(aBirth.size(), 2u);
    const int c = std::atoi(aBirth[0].c_str()), r = std::atoi(aBirth[1].c_str());
    EXPECT_EQ(r, gSwapGridRows - 1);
    CXmlNode* aHelp = aRoot->FindChild("Help");
    ASSERT_NE(aHelp, nullptr);
    ASSERT_GE(aHelp->GetChildCount(), 1);
    CXmlNode* aFirst = aHelp->GetChildAt(0);
    EXPECT_EQ(std::atof(aFirst->GetValue("start_time").c_str()), 0.0);
    std::vector<std::string> aLink;
    SplitOnSpaces(aFirst->GetValue("link_to"), aLink);
    ASSERT_EQ(aLink.size(), 2u);
    const float px = static_cast<float>(std::atof(aLink[0].c_str()));
    const float py = static_cast<float>(std::atof(aLink[1].c_str()));
    const bool isLeft = px <= 512, isUp = py <= 384; // the bubble's quarter
    EXPECT_EQ(px, static_cast<float>(216 + 74 * (isLeft ? c + 1 : c)));
    EXPECT_EQ(py, static_cast<float>(87 + 74 * (isUp ? r + 1 : r)));
    // No slot of that place is free, so the crowbar stands there.
    for (CXmlNode* aList : {aSettings->FindChild("FreeCells"), aSettings->FindChild("FreeCellsAfterCollectPart")})
        for (int i = 0; aList != nullptr && i < aList->GetChildCount(); i++)
            EXPECT_FALSE(aList->GetChildAt(i)->GetValue("x") == aBirth[0] && aList->GetChildAt(i)->GetValue("y") == aBirth[1]);
}

TEST_F(SwapContentTest, ASeededScriptedGameOfTheSecondLevelGivesTheSameGrids)
{
    auto aFirst = Play("data/levels/swap_boards/level_1.xml", 2024, 25);
    ASSERT_EQ(aFirst.size(), 26u);
    int aMoves = CountSound("sounds/move");
    EXPECT_GE(aMoves, 20) << "the script swapped";
    for (size_t i = 1; i < aFirst.size(); i++)
        EXPECT_NE(aFirst[i], aFirst[i - 1]) << "move " << i << " changed the grid";
    auto aSecond = Play("data/levels/swap_boards/level_1.xml", 2024, 25);
    EXPECT_EQ(aFirst, aSecond);
    auto anOther = Play("data/levels/swap_boards/level_1.xml", 77, 3);
    ASSERT_FALSE(anOther.empty());
    EXPECT_NE(anOther[0], aFirst[0]) << "another seed, another grid";
    // The stones and empty places never hold cells.
    for (const CSwapFreeCell& aFree : mManager->GetFreeCells())
        EXPECT_EQ(mManager->GetCell(aFree.x, aFree.y), nullptr);
}

} // namespace
