// The sample game's path as its content lays it out: the level list, the
// keeper's words after each level (each sends the player into a mini-game),
// and the texts that name the same thing or the same rule in two places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"

namespace
{

using namespace Vorn;

const std::string& Content()
{
    static const std::string kContent = std::string(VORN_SOURCE_DIR) + "/content/";
    return kContent;
}

std::unique_ptr<CXmlNode> Load(const std::string& theRelative)
{
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(Content() + theRelative);
    EXPECT_NE(aRoot, nullptr) << theRelative;
    return aRoot;
}

// The values of an element's attributes in file order, as the settings
// reader takes a level list.
std::vector<std::string> LevelList(const char* theElement)
{
    std::vector<std::string> aList;
    std::unique_ptr<CXmlNode> aSettings = Load("data/gamesettings.xml");
    if (aSettings == nullptr)
        return aList;
    if (CXmlNode* aNode = aSettings->FindChild(theElement))
        for (int i = 0; i < aNode->GetAttributeCount(); i++)
            aList.push_back(aNode->GetAttributeAt(i)->mValue);
    return aList;
}

// The mini-game a keeper's phrase file asks for, empty for none.
std::string GameOfGuide(const std::string& theGuide)
{
    if (theGuide.empty())
        return "";
    std::unique_ptr<CXmlNode> aGuide = Load(theGuide);
    return aGuide != nullptr ? aGuide->GetValue("need_mini_game") : "";
}

std::wstring Lower(std::wstring theText)
{
    std::transform(theText.begin(), theText.end(), theText.begin(), [](wchar_t c) { return std::towlower(c); });
    return theText;
}

const char* kChainRace = "data/levels/chain_boards/chain_1.xml";
const char* kWreck = "data/levels/ho_boards/scene_1/scene_1_1.xml";

TEST(SampleLevelsTest, TheWreckFollowsTheChainRaceWhetherItIsWonOrLost)
{
    std::vector<std::string> aLevels = LevelList("levels");
    auto aRace = std::find(aLevels.begin(), aLevels.end(), kChainRace);
    ASSERT_NE(aRace, aLevels.end()) << "the chain race is on the level list";
    // A lost race, like a won one without a level of its own to start,
    // raises the player's level by one; the store then starts the list's
    // next entry.
    ASSERT_NE(aRace + 1, aLevels.end());
    EXPECT_EQ(*(aRace + 1), kWreck);
    std::unique_ptr<CXmlNode> aChain = Load(kChainRace);
    ASSERT_NE(aChain, nullptr);
    EXPECT_EQ(aChain->FindAttribute("next_level_to_start"), nullptr)
        << "a won race goes the list's way too, or the wreck would come twice";
    EXPECT_EQ(std::count(aLevels.begin(), aLevels.end(), kWreck), 1);
    for (const std::string& aLevel : aLevels)
        EXPECT_NE(Load(aLevel), nullptr) << aLevel;
}

TEST(SampleLevelsTest, EveryMiniGameIsOfferedOnTheSamplePath)
{
    const std::set<std::string> kGames = {"move_fishes", "water", "oxygen_delivering", "contours", "trinkets"};
    // Each level of both lists, won and lost: the game its keeper's word asks for.
    std::map<std::string, std::string> aOfferedBy;
    std::vector<std::string> aLevels = LevelList("levels");
    std::vector<std::string> anAfter = LevelList("after_game_levels");
    aLevels.insert(aLevels.end(), anAfter.begin(), anAfter.end());
    for (const std::string& aLevel : aLevels)
    {
        std::unique_ptr<CXmlNode> aRoot = Load(aLevel);
        if (aRoot == nullptr)
            continue;
        for (const char* anOutcome : {"chief_dialog_after_win", "chief_dialog_after_lose"})
        {
            std::string aGame = GameOfGuide(aRoot->GetValue(anOutcome));
            if (aGame.empty())
                continue;
            EXPECT_EQ(kGames.count(aGame), 1u) << aLevel << " asks for an unknown game " << aGame;
            aOfferedBy.emplace(aGame, aLevel + " " + anOutcome);
        }
    }
    for (const std::string& aGame : kGames)
        EXPECT_EQ(aOfferedBy.count(aGame), 1u) << aGame << " is offered by no level of the sample path";
    // The games that every player meets, whatever the race's outcome.
    EXPECT_EQ(GameOfGuide(Load(kWreck)->GetValue("chief_dialog_after_win")), "move_fishes");
    std::unique_ptr<CXmlNode> aChain = Load(kChainRace);
    EXPECT_FALSE(GameOfGuide(aChain->GetValue("chief_dialog_after_win")).empty());
    EXPECT_FALSE(GameOfGuide(aChain->GetValue("chief_dialog_after_lose")).empty());
}

TEST(SampleLevelsTest, TextsNameEachThingOnceAndTellOneRule)
{
    CGameTexts aTexts;
    ASSERT_TRUE(aTexts.Load(Content() + "data/gametexts.txt"));
    // The move-fish net carries one fish at a time: the game's introduction
    // and the keeper's word that sends the player there say the same.
    std::unique_ptr<CXmlNode> aGuide = Load(Load(kWreck)->GetValue("chief_dialog_after_win"));
    ASSERT_NE(aGuide, nullptr);
    CXmlNode* aPhrases = aGuide->FindChild("phrases");
    ASSERT_NE(aPhrases, nullptr);
    std::wstring aKeeper;
    for (int i = 0; i < aPhrases->GetChildCount(); i++)
        aKeeper += Lower(aTexts.Get(std::atoi(aPhrases->GetChildAt(i)->GetValue("text").c_str()))) + L" ";
    std::wstring aGame = Lower(aTexts.Get(1503));
    for (const std::wstring& aText : {aKeeper, aGame})
    {
        SCOPED_TRACE(std::string(aText.begin(), aText.end()));
        EXPECT_NE(aText.find(L"one fish at a time"), std::wstring::npos);
        for (const wchar_t* aWrong : {L"two at a time", L"two fish at a time", L"both at once"})
            EXPECT_EQ(aText.find(aWrong), std::wstring::npos);
    }
    // The keeper asks for the central table; the offers sell it by that name.
    std::unique_ptr<CXmlNode> aSettings = Load("data/gamesettings.xml");
    CXmlNode* aPurchases = aSettings->FindChild("all_purchases");
    ASSERT_NE(aPurchases, nullptr);
    CXmlNode* aTable = aPurchases->FindChild("central_table");
    ASSERT_NE(aTable, nullptr);
    std::wstring aName = Lower(aTexts.Get(std::atoi(aTable->GetValue("header_text").c_str())));
    EXPECT_EQ(aName, L"central table");
    for (int anId : {1241, 1242, 1201, 1239})
        EXPECT_NE(Lower(aTexts.Get(anId)).find(aName), std::wstring::npos) << anId;
    // Only the central table is where the customers pay.
    for (int i = 0; i < aPurchases->GetChildCount(); i++)
        if (CXmlNode* aGroup = aPurchases->GetChildAt(i); aGroup->mName != "central_table")
            EXPECT_EQ(Lower(aTexts.Get(std::atoi(aGroup->GetValue("desc_text").c_str()))).find(L"customers pay"),
                      std::wstring::npos)
                << aGroup->mName;
    // A lost race moves the player on: its lose texts say so.
    for (int anId : {13, 14})
    {
        std::wstring aText = Lower(aTexts.Get(anId));
        EXPECT_EQ(aText.find(L"try again"), std::wstring::npos) << anId;
        EXPECT_NE(aText.find(L"next level"), std::wstring::npos) << anId;
    }
}

// In the contour, trinket and water games a click picks a thing up and a
// second click puts it down; a drag and release leaves it on the pointer.
// Their introductions say so.
TEST(SampleLevelsTest, TheGamesThatPickAndPutSayClickThenClick)
{
    CGameTexts aTexts;
    ASSERT_TRUE(aTexts.Load(Content() + "data/gametexts.txt"));
    for (int anId : {1510, 1530, 1540})
    {
        std::wstring aText = Lower(aTexts.Get(anId));
        SCOPED_TRACE(std::string(aText.begin(), aText.end()));
        size_t aPick = aText.find(L"click");
        ASSERT_NE(aPick, std::wstring::npos);
        EXPECT_NE(aText.find(L"then click", aPick + 1), std::wstring::npos);
        for (const wchar_t* aWrong : {L"drag", L"carry", L"hold the", L"release"})
            EXPECT_EQ(aText.find(aWrong), std::wstring::npos);
    }
}

// The water game's introduction tells what a click does over each target:
// over the big bottle a click fills the bottle in the hand (or empties a full
// one), it does not pour; and a click elsewhere puts the bottle back.
TEST(SampleLevelsTest, TheWaterGameSaysWhatEachClickDoes)
{
    CGameTexts aTexts;
    ASSERT_TRUE(aTexts.Load(Content() + "data/gametexts.txt"));
    std::wstring aText = Lower(aTexts.Get(1510));
    SCOPED_TRACE(std::string(aText.begin(), aText.end()));
    EXPECT_NE(aText.find(L"pick it up"), std::wstring::npos);
    size_t aBig = aText.find(L"big bottle");
    ASSERT_NE(aBig, std::wstring::npos);
    // What the text says of the big bottle: up to the next comma or stop.
    std::wstring aClause = aText.substr(aBig, aText.find_first_of(L",;.", aBig) - aBig);
    EXPECT_NE(aClause.find(L"fill"), std::wstring::npos) << "the big bottle fills the bottle in the hand";
    EXPECT_NE(aClause.find(L"empty"), std::wstring::npos) << "and empties a full one";
    EXPECT_EQ(aClause.find(L"pour"), std::wstring::npos) << "nothing is poured there";
    EXPECT_NE(aText.find(L"pour"), std::wstring::npos);
    EXPECT_TRUE(aText.find(L"put it back") != std::wstring::npos || aText.find(L"put it down") != std::wstring::npos);
}

} // namespace
