// The sample game's levels send the player into the mini-games: each won
// level's keeper guide names a game the store can open. The chain level
// leads on into the hidden-object scene, whose guide speaks for both.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/app/XmlNode.h"

namespace
{

using namespace Vorn;

TEST(SampleLevelsTest, EachWonLevelsGuideNamesAMiniGame)
{
    const std::string aContent = std::string(VORN_SOURCE_DIR) + "/content/";
    const std::set<std::string> kGames = {"move_fishes", "water", "oxygen_delivering", "contours", "trinkets"};
    const struct
    {
        const char* mLevel;
        const char* mGame;
    } kLevels[] = {
        {"data/levels/swap_boards/level_1.xml", "water"},
        {"data/levels/ho_boards/scene_1/scene_1_1.xml", "move_fishes"},
        {"data/levels/swap_boards/competition_1.xml", "trinkets"},
    };
    for (const auto& aLevel : kLevels)
    {
        SCOPED_TRACE(aLevel.mLevel);
        std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(aContent + aLevel.mLevel);
        ASSERT_NE(aRoot, nullptr);
        CXmlAttribute* aGuidePath = aRoot->FindAttribute("chief_dialog_after_win");
        ASSERT_NE(aGuidePath, nullptr);
        std::unique_ptr<CXmlNode> aGuide = LoadXmlFile(aContent + aGuidePath->mValue);
        ASSERT_NE(aGuide, nullptr) << aGuidePath->mValue;
        CXmlAttribute* aGame = aGuide->FindAttribute("need_mini_game");
        ASSERT_NE(aGame, nullptr);
        EXPECT_EQ(aGame->mValue, aLevel.mGame);
        EXPECT_EQ(kGames.count(aGame->mValue), 1u);
    }
    std::unique_ptr<CXmlNode> aChain = LoadXmlFile(aContent + "data/levels/chain_boards/chain_1.xml");
    ASSERT_NE(aChain, nullptr);
    EXPECT_EQ(aChain->GetValue("next_level_to_start"), "data/levels/ho_boards/scene_1/scene_1_1.xml");
    EXPECT_EQ(aChain->FindAttribute("chief_dialog_after_win"), nullptr);
}

} // namespace
