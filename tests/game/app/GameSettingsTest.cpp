// The settings file: tuning values, lists that keep their defaults unless
// they have the right length, level lists and purchase groups.
#include <gtest/gtest.h>

#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"

namespace
{

using namespace Vorn;

class GameSettingsTest : public testing::Test
{
protected:
    // The settings and level lists are globals, so they are reset before and after each test.
    // Texts 100 to 102 are the ids that the purchase groups refer to.
    void SetUp() override
    {
        ResetGameSettings();
        mTexts.LoadText(L"100 Aquarium\n101 A glass tank\n102 Small\n");
    }
    void TearDown() override { ResetGameSettings(); }

    void Read(const std::string& theText)
    {
        // A failed ASSERT here ends only Read, so the calling test goes on with whatever the
        // globals hold.
        auto aRoot = ParseXmlText(theText.data(), theText.size());
        ASSERT_NE(aRoot, nullptr);
        ReadGameSettings(*aRoot, mTexts);
    }

    CGameTexts mTexts;
};

TEST_F(GameSettingsTest, DefaultsStayWithoutAttributes)
{
    // An element with no attributes or children leaves every tuning value at its default and the
    // level list empty.
    Read("<settings/>");
    const GameSettings& s = gGameSettings;
    EXPECT_EQ(s.mLowFpsLimit, 30);
    EXPECT_EQ(s.mNewPlayerMoney, 250);
    EXPECT_EQ(s.mEndSurveyLevel, -1);
    EXPECT_FLOAT_EQ(s.mRelaxMoneyCoeff, 0.8f);
    EXPECT_TRUE(s.mLoadAllResources);
    EXPECT_EQ(s.mNetFourSteps[3], 20);
    EXPECT_EQ(s.mCupMoneys[2], 9000);
    EXPECT_TRUE(gLevels.empty());
}

TEST_F(GameSettingsTest, TuningValuesAndLists)
{
    Read("<settings low_fps_limit=\"24\" new_payer_money=\"500\" relax_money_coeff=\"0.5\" "
         "mini_game_skip_time=\"90.7\" load_all_resources=\"0\" disable_effect_in_ho_stats=\"2\" "
         "net_four_steps=\"1 2 3 4 5\" froze_time_four_steps=\"5  6 7 8 \" cup_moneys=\"1 2 3 4\" "
         "mix_cells_value_steps=\"1 2 3\" mix_cells_four_steps=\"9 9 9 x\">"
         "<levels a=\"data/levels/one.xml\" zz=\"data/levels/two.xml\" b=\"data/levels/three.xml\"/>"
         "<after_game_levels x=\"data/levels/extra.xml\"/>"
         "<new_cells_help><cell name=\"stone\" text=\"77\"/><cell/></new_cells_help>"
         "</settings>");
    const GameSettings& s = gGameSettings;
    EXPECT_EQ(s.mLowFpsLimit, 24);
    EXPECT_EQ(s.mNewPlayerMoney, 500);
    EXPECT_FLOAT_EQ(s.mRelaxMoneyCoeff, 0.5f);
    EXPECT_FLOAT_EQ(s.mMiniGameSkipTime, 90.0f); // read as an integer
    EXPECT_FALSE(s.mLoadAllResources);
    EXPECT_TRUE(s.mDisableEffectInHoStats);
    // Five numbers is the wrong length, so the defaults 3, 6, 12, 20 stay.
    EXPECT_EQ(std::vector<int>(s.mNetFourSteps, s.mNetFourSteps + 4), (std::vector<int>{3, 6, 12, 20}));
    // Extra spaces do not matter: four numbers are read as four.
    EXPECT_EQ(std::vector<int>(s.mFrozeTimeFourSteps, s.mFrozeTimeFourSteps + 4), (std::vector<int>{5, 6, 7, 8}));
    // Four numbers is the wrong length for this list, so its defaults 3000, 6000, 9000 stay.
    EXPECT_EQ(std::vector<int>(s.mCupMoneys, s.mCupMoneys + 3), (std::vector<int>{3000, 6000, 9000}));
    // Three numbers are rejected, so the default 16 stays.
    EXPECT_EQ(s.mMixCellsValueSteps[0], 16);
    // The "x" is read as 0, yet the list still has the right length and is taken.
    EXPECT_EQ(std::vector<int>(s.mMixCellsFourSteps, s.mMixCellsFourSteps + 4), (std::vector<int>{9, 9, 9, 0}));
    // Levels come in attribute order, and the attribute names are ignored.
    EXPECT_EQ(gLevels, (std::vector<std::string>{"data/levels/one.xml", "data/levels/two.xml",
                                                 "data/levels/three.xml"}));
    EXPECT_EQ(gAfterGameLevels, (std::vector<std::string>{"data/levels/extra.xml"}));
    ASSERT_EQ(gNewCellsHelp.size(), 2u);
    EXPECT_EQ(gNewCellsHelp["stone"].mTextId, 77);
    // A cell without a name is stored under the empty key with text id 0, which makes two entries.
    EXPECT_EQ(gNewCellsHelp[""].mTextId, 0);
}

TEST_F(GameSettingsTest, PurchaseGroups)
{
    Read("<settings><all_purchases>"
         "<aquarium header_text=\"100\" desc_text=\"101\" buttons_pos=\"20 30\" vertical_orientation=\"1\">"
         "<v header_text=\"102\" cost=\"300\"/><v cost=\"150\"/><v/></aquarium>"
         "<lamp buttons_pos=\"1 2 3\"><a/><b/></lamp>"
         "<aquarium><only cost=\"5\"/></aquarium>"
         "</all_purchases></settings>");
    // Every group name is listed in file order, a repeated name included.
    EXPECT_EQ(gPurchaseGroupNames, (std::vector<std::string>{"aquarium", "lamp", "aquarium"}));
    const CPurchaseGroup* aLamp = FindPurchaseGroup("lamp");
    ASSERT_NE(aLamp, nullptr);
    // Items without "cost" cost 100 and count for the group's range, so a
    // variant switch (largest minus smallest) is never charged negative.
    EXPECT_EQ(aLamp->mSmallestCost, 100);
    EXPECT_EQ(aLamp->mLargestCost, 100);
    EXPECT_EQ(aLamp->mItems.size(), 2u);
    EXPECT_EQ(aLamp->mItems[0].mCost, 100);
    // Three numbers are not taken as a position, so the default 15 stays.
    EXPECT_FLOAT_EQ(aLamp->mButtonsPos[0], 15);
    // The second group of the same name replaced the first.
    const CPurchaseGroup* anAquarium = FindPurchaseGroup("aquarium");
    ASSERT_NE(anAquarium, nullptr);
    EXPECT_EQ(anAquarium->mItems.size(), 1u);
    // Lookup by name is case-sensitive.
    EXPECT_EQ(FindPurchaseGroup("Aquarium"), nullptr);
}

TEST_F(GameSettingsTest, PurchaseGroupFieldsAndTexts)
{
    Read("<settings><all_purchases>"
         "<aquarium header_text=\"100\" desc_text=\"101\" buttons_pos=\"20 30\" vertical_orientation=\"1\">"
         "<v header_text=\"102\" cost=\"300\"/><v cost=\"150\"/><v/></aquarium>"
         "</all_purchases></settings>");
    const CPurchaseGroup* aGroup = FindPurchaseGroup("aquarium");
    ASSERT_NE(aGroup, nullptr);
    // The header and description attributes are ids into the loaded texts: 100 gives "Aquarium"
    // and 101 gives "A glass tank".
    EXPECT_EQ(aGroup->mHeaderText, L"Aquarium");
    EXPECT_EQ(aGroup->mDescText, L"A glass tank");
    EXPECT_FLOAT_EQ(aGroup->mButtonsPos[1], 30);
    EXPECT_TRUE(aGroup->mVerticalOrientation);
    EXPECT_EQ(aGroup->mSmallestCost, 100) << "the item without a cost counts";
    EXPECT_EQ(aGroup->mLargestCost, 300);
    EXPECT_EQ(aGroup->mItems[0].mHeaderText, L"Small");
    // The bare third item gets the default cost of 100.
    EXPECT_EQ(aGroup->mItems[2].mCost, 100);
}

TEST_F(GameSettingsTest, MissingFileKeepsDefaults)
{
    // A missing file returns false and leaves every default in place.
    EXPECT_FALSE(LoadGameSettingsFile("/nonexistent/gamesettings.xml", mTexts));
    EXPECT_EQ(gGameSettings.mNewPlayerMoney, 250);
}

TEST_F(GameSettingsTest, ShippedFileReads)
{
    CGameTexts aTexts;
    // This test loads its own texts from the shipped content, apart from the fixture's three
    // lines.
    ASSERT_TRUE(aTexts.Load(std::string(VORN_SOURCE_DIR) + "/content/data/gametexts.txt"));
    ASSERT_TRUE(LoadGameSettingsFile(std::string(VORN_SOURCE_DIR) + "/content/data/gamesettings.xml", aTexts));
    EXPECT_FALSE(gLevels.empty());
    EXPECT_FALSE(gPurchaseGroupNames.empty());
    EXPECT_FALSE(aTexts.Get(-1).empty());
}

} // namespace
