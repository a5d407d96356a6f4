// The swap level file: the root's attributes for plain and competition
// levels, relaxed money, the manager's settings and lists, goals, the
// opponent's settings, backgrounds, and files that cannot be read.
#include "SwapTestSupport.h"

#include "game/app/PlayerProfile.h"

namespace
{

using namespace Vorn;
using SwapTest::SwapFixture;

// Each test opens its level through OpenRoot or Open; the fields mBoard and mManager that the
// checks read come from the fixture's latest open.
class SwapLevelFileTest : public SwapFixture
{
protected:
    // Builds the level with theSettingsAttributes on the settings, theRootAttributes on the root,
    // and theRootChildren followed by one goal, f with count 1, as the root's children. It returns
    // the manager that Open reports, so a null result means the file made no manager.
    CSwapCellManager* OpenRoot(const std::string& theRootAttributes, const std::string& theRootChildren = "",
                               const std::string& theSettingsAttributes = "")
    {
        return Open(Level(theSettingsAttributes, "", theRootChildren + "<LevelGoals><g name=\"f\" count=\"1\"/></LevelGoals>",
                          theRootAttributes));
    }
    // Replaces the user manager with one kept in the fixture's folder and creates the profile
    // named Relaxed. The assertion shows that this profile is not in timed mode. It must run
    // before the level is opened, because the money and rise times are cut while the file is read.
    void Relaxed()
    {
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder.Path("")) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Relaxed", true);
        ASSERT_FALSE(mApp->GetCurrentProfile()->mTimedMode);
    }
};

// On a level without AiSettings, the cup and portrait attributes are dropped, while money, medal
// times, dialogs and granted steps are read as given.
TEST_F(SwapLevelFileTest, APlainLevelReadsMoneyAndMedalsAndIgnoresCups)
{
    ASSERT_NE(OpenRoot("money=\"125\" gold_time=\"40.5\" gold_time_money=\"30\" silver_time=\"90\" silver_time_money=\"10\""
                       " cup_on_win=\"pearl gold\" cup_on_lose=\"pearl bronze\" ai_image=\"images/x\" max_oxygen=\"80\""
                       " next_level_to_start=\"data/levels/x.xml\" chief_dialog_after_win=\"w.xml\""
                       " letter_text_id_after_win=\"12\" chief_dialog_after_lose=\"l.xml\" start_next_level=\"1\""
                       " enable_net_step=\"2\" enable_froze_time_step=\"3\" enable_mix_cells_step=\"4\""
                       " disable_shark=\"1\" after_game_background=\"data/levels/after.xml\""),
              nullptr);
    EXPECT_FALSE(mManager->IsCompetition());
    EXPECT_EQ(mBoard->GetMoney(), 125);
    EXPECT_FLOAT_EQ(mBoard->GetGoldTime(), 40.5f);
    EXPECT_EQ(mBoard->GetGoldMoney(), 30);
    EXPECT_FLOAT_EQ(mBoard->GetSilverTime(), 90);
    EXPECT_EQ(mBoard->GetSilverMoney(), 10);
    EXPECT_EQ(mBoard->GetCupOnWinName(), "");
    // Null even though ai_image is given: a plain level loads no portrait.
    EXPECT_EQ(mBoard->GetAiImage(), nullptr);
    EXPECT_EQ(mBoard->GetMaxOxygen(), 80);
    // The player's air and the opponent's air both start at max_oxygen.
    EXPECT_EQ(mBoard->GetOxygen(), 80);
    EXPECT_EQ(mBoard->GetAiOxygen(), 80);
    EXPECT_EQ(mBoard->GetNextLevel(), "data/levels/x.xml");
    EXPECT_EQ(mBoard->GetChiefDialogAfterWin(), "w.xml");
    EXPECT_EQ(mBoard->GetLetterTextAfterWin(), 12);
    EXPECT_EQ(mBoard->GetChiefDialogAfterLose(), "l.xml");
    EXPECT_TRUE(mBoard->GetStartNextLevel());
    EXPECT_EQ(mBoard->GetNetStepToGrant(), 2);
    EXPECT_EQ(mBoard->GetFrozeTimeStepToGrant(), 3);
    EXPECT_EQ(mBoard->GetMixCellsStepToGrant(), 4);
    EXPECT_FALSE(mBoard->IsSharkEnabled());
    EXPECT_EQ(mBoard->GetAfterGameScene(), "data/levels/after.xml");
}

// With no attributes at all, times fall back to 60 and 120 and max oxygen to 100. Ids and steps
// read as -1, and the shark stays enabled.
TEST_F(SwapLevelFileTest, DefaultsOfAnEmptyRoot)
{
    ASSERT_NE(OpenRoot(""), nullptr);
    EXPECT_EQ(mBoard->GetMoney(), 0);
    EXPECT_FLOAT_EQ(mBoard->GetGoldTime(), 60);
    EXPECT_FLOAT_EQ(mBoard->GetSilverTime(), 120);
    EXPECT_EQ(mBoard->GetMaxOxygen(), 100);
    EXPECT_EQ(mBoard->GetLetterTextAfterWin(), -1);
    EXPECT_EQ(mBoard->GetNetStepToGrant(), -1);
    EXPECT_TRUE(mBoard->IsSharkEnabled());
    EXPECT_FALSE(mBoard->IsTutorialLocked());
    EXPECT_EQ(mBoard->GetInterludeScene(), nullptr);
    EXPECT_FALSE(mManager->HasMoveUpTime());
    EXPECT_FLOAT_EQ(mManager->GetMoveUpInterval(), 10);
    EXPECT_EQ(mManager->GetCollectCellText(), -1);
    // Both coordinates are set to -1 when collect_part_birth_pos is absent, whatever they held
    // before.
    int x = 0, y = 0;
    mManager->GetCollectPartBirthPos(x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

// Money and gold money are cut for a relaxed player. The four cases fit four fifths rounded down:
// 125 gives 100, 99 gives 79.2 and so 79, 1 gives 0.8 and so 0, and 0 stays 0.
TEST_F(SwapLevelFileTest, RelaxedPlayersEarnAPartOfTheMoney)
{
    Relaxed();
    struct Case
    {
        int mMoney, mRead;
    } kCases[] = {{125, 100}, {1, 0}, {99, 79}, {0, 0}};
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mMoney);
        ASSERT_NE(OpenRoot("money=\"" + std::to_string(aCase.mMoney) + "\" gold_time_money=\"" +
                           std::to_string(aCase.mMoney) + "\""),
                  nullptr);
        // The same cut applies to both values, since each case writes its number into both
        // attributes.
        EXPECT_EQ(mBoard->GetMoney(), aCase.mRead);
        EXPECT_EQ(mBoard->GetGoldMoney(), aCase.mRead);
    }
}

// A timed profile keeps collect_cell_move_up_time as read (4). A relaxed profile gets one and a
// half times it (6). Without the attribute the interval stays at its default of 10, even for a
// relaxed profile, and HasMoveUpTime stays false.
TEST_F(SwapLevelFileTest, TheRiseTimeIsLongerForRelaxedPlayers)
{
    MakeProfile();
    ASSERT_NE(OpenRoot("", "", "collect_cell_move_up_time=\"4\""), nullptr);
    EXPECT_FLOAT_EQ(mManager->GetMoveUpInterval(), 4);
    EXPECT_TRUE(mManager->HasMoveUpTime());
    Relaxed();
    ASSERT_NE(OpenRoot("", "", "collect_cell_move_up_time=\"4\""), nullptr);
    EXPECT_FLOAT_EQ(mManager->GetMoveUpInterval(), 6);
    ASSERT_NE(OpenRoot(""), nullptr);
    EXPECT_FLOAT_EQ(mManager->GetMoveUpInterval(), 10);
}

// An AiSettings child makes the level a competition. Its money and gold time are ignored (0 and
// 60), its cups split into name and kind, and the shark is off although disable_shark is absent.
TEST_F(SwapLevelFileTest, ACompetitionReadsCupsAndPortraitAndKeepsMedalDefaults)
{
    // Registers an 8 by 8 picture under the ai_image path, so the portrait can load and GetAiImage
    // is not null.
    Picture("images/rival", 8, 8);
    ASSERT_NE(OpenRoot("money=\"300\" gold_time=\"10\" cup_on_win=\"pearl gold\" cup_on_lose=\"pearl  bronze\""
                       " ai_image=\"images/rival\" chief_dialog_after_win=\"w.xml\"",
                       "<AiSettings first_turn_by_ai=\"1\" see_coeff=\"30\" use_net_coeff=\"20\" use_mix_coeff=\"10\""
                       " see_four_coeff=\"70\"/>"),
              nullptr);
    EXPECT_TRUE(mManager->IsCompetition());
    // first_turn_by_ai="1" gives the opponent the first move.
    EXPECT_TRUE(mManager->IsAiTurn());
    EXPECT_FLOAT_EQ(mManager->GetSeeCoeff(), 30);
    EXPECT_FLOAT_EQ(mManager->GetUseNetCoeff(), 20);
    EXPECT_FLOAT_EQ(mManager->GetUseMixCoeff(), 10);
    EXPECT_FLOAT_EQ(mManager->GetSeeFourCoeff(), 70);
    EXPECT_EQ(mBoard->GetMoney(), 0);
    EXPECT_FLOAT_EQ(mBoard->GetGoldTime(), 60);
    EXPECT_EQ(mBoard->GetCupOnWinName(), "pearl");
    EXPECT_EQ(mBoard->GetCupOnWinKind(), "gold");
    // "pearl  bronze" holds two spaces, yet it still yields exactly two parts.
    EXPECT_EQ(mBoard->GetCupOnLoseName(), "pearl") << "a run of spaces separates once";
    EXPECT_EQ(mBoard->GetCupOnLoseKind(), "bronze");
    EXPECT_NE(mBoard->GetAiImage(), nullptr);
    EXPECT_FALSE(mBoard->IsSharkEnabled());
    EXPECT_EQ(mBoard->GetChiefDialogAfterWin(), "w.xml");
    EXPECT_EQ(mManager->GetAiNeed(), mManager->GetPlayerNeed()) << "the opponent has the player's goals";
}

// When the profile flag level_started_from is trophy_room, a competition clears both chief dialogs
// and sets the letter id to -1, whatever the root gives.
TEST_F(SwapLevelFileTest, ACompetitionFromTheTrophyRoomSetsNoDialogOrLetter)
{
    MakeProfile();
    mApp->GetCurrentProfile()->SetFlag("level_started_from", "trophy_room");
    ASSERT_NE(OpenRoot("chief_dialog_after_win=\"w.xml\" chief_dialog_after_lose=\"l.xml\" letter_text_id_after_win=\"5\"",
                       "<AiSettings/>"),
              nullptr);
    EXPECT_EQ(mBoard->GetChiefDialogAfterWin(), "");
    EXPECT_EQ(mBoard->GetChiefDialogAfterLose(), "");
    EXPECT_EQ(mBoard->GetLetterTextAfterWin(), -1);
}

// Each value here has the wrong number of parts for a pair, so the pair is left unset. AiSettings
// is added so the cup is actually read, because a plain level drops cups anyway.
TEST_F(SwapLevelFileTest, PairsOfTheWrongLengthAreIgnored)
{
    for (const char* aValue : {"3", "1 2 3", ""})
    {
        SCOPED_TRACE(aValue);
        ASSERT_NE(OpenRoot("cup_on_win=\"" + std::string(aValue) + "\"", "<AiSettings/>",
                           "collect_part_birth_pos=\"" + std::string(aValue) + "\""),
                  nullptr);
        int x = 0, y = 0;
        mManager->GetCollectPartBirthPos(x, y);
        EXPECT_EQ(x, -1);
        EXPECT_EQ(y, -1);
        EXPECT_EQ(mBoard->GetCupOnWinName(), "");
    }
    // Two numbers are read as the column and then the row.
    ASSERT_NE(OpenRoot("", "", "collect_part_birth_pos=\"2 6\""), nullptr);
    int x = 0, y = 0;
    mManager->GetCollectPartBirthPos(x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 6);
}

// Type limits and collect parts name cells by file, data/cells/<name>.xml. A non-numeric limit
// ("x") reads as 0. The collect parts keep the order of their attributes.
TEST_F(SwapLevelFileTest, ListsOfTheSettings)
{
    ASSERT_NE(Open(Level("need_pearls=\"1\" need_black_pearls=\"2\" collect_cell_text=\"44\"",
                         "<FreeCells><s x=\"1\" y=\"2\" health=\"3\"/><s x=\"4\"/></FreeCells>"
                         "<FreeCellsAfterCollectPart><s x=\"1\" y=\"2\" health=\"4\"/></FreeCellsAfterCollectPart>"
                         "<MaxEquals a=\"3\" pearl=\"x\"/><CollectParts one=\"part\" two=\"crowbar\"/>",
                         "<LevelGoals><g name=\"a\" count=\"5\"/><g name=\"b\" count=\"6\"/><g name=\"c\"/>"
                         "<g count=\"2\"/><g name=\"a\" count=\"7\"/></LevelGoals>")),
              nullptr);
    EXPECT_TRUE(mManager->NeedPearls());
    EXPECT_TRUE(mManager->NeedBlackPearls());
    EXPECT_EQ(mManager->GetCollectCellText(), 44);
    ASSERT_EQ(mManager->GetFreeCells().size(), 2u);
    EXPECT_EQ(mManager->GetFreeCells()[0].health, 3);
    // The health alpha map holds an entry for the cell's health, here 3, at full alpha 1.0.
    EXPECT_EQ(mManager->GetFreeCells()[0].healthAlphas.at(3), 1.0f);
    EXPECT_EQ(mManager->GetFreeCells()[1].y, -1) << "missing values read as -1";
    ASSERT_EQ(mManager->GetFreeCellsAfterCollectPart().size(), 1u);
    EXPECT_EQ(mManager->GetTypeLimits().at("data/cells/a.xml"), 3);
    EXPECT_EQ(mManager->GetTypeLimits().at("data/cells/pearl.xml"), 0);
    EXPECT_EQ(mManager->GetCollectParts(),
              (std::vector<std::string>{"data/cells/part.xml", "data/cells/crowbar.xml"}));
    auto& aNeed = mManager->GetPlayerNeed();
    EXPECT_EQ(aNeed.at("a"), 7) << "the later count wins";
    EXPECT_EQ(aNeed.at("b"), 6);
    EXPECT_EQ(aNeed.count("c"), 0u) << "no count sets nothing";
    EXPECT_EQ(aNeed.at(""), 2) << "a goal without a name is of the empty name";
    // The order numbers trace as follows. a takes 0 and b takes 1. c is skipped because it has no
    // count. The nameless goal "" takes 2. The second a then takes 3, the count of names read by
    // then (a, b, "").
    auto& anOrder = mManager->GetGoalOrder();
    EXPECT_EQ(anOrder.at("b"), 1);
    EXPECT_EQ(anOrder.at(""), 2);
    EXPECT_EQ(anOrder.at("a"), 3) << "a repeated name takes the number of names read so far";
    EXPECT_EQ(mManager->GetCellWeights().GetCount(), 4);
}

// When a level lists backgrounds, one of them is picked at random, but across seeds 1 to 30 the
// third of three never comes up. A single name is always used, and an empty list gives an empty
// name.
TEST_F(SwapLevelFileTest, OfThreeBackgroundsTheLastIsNeverChosen)
{
    for (const char* aName : {"one.xml", "two.xml", "three.xml"})
        mFolder.Write(std::string("data/levels/backgrounds/") + aName, "<objects/>");
    std::set<std::string> aChosen;
    // Each seed reopens the level, so the random pick is made anew each time.
    for (uint32_t aSeed = 1; aSeed <= 30; aSeed++)
    {
        SeedRandom(aSeed);
        ASSERT_NE(OpenRoot("backgrounds=\"one.xml two.xml three.xml\""), nullptr);
        aChosen.insert(mBoard->GetBackgroundName());
    }
    EXPECT_EQ(aChosen, (std::set<std::string>{"one.xml", "two.xml"}));
    ASSERT_NE(OpenRoot("backgrounds=\"three.xml\""), nullptr);
    EXPECT_EQ(mBoard->GetBackgroundName(), "three.xml");
    ASSERT_NE(OpenRoot("backgrounds=\"\""), nullptr);
    EXPECT_EQ(mBoard->GetBackgroundName(), "");
}

// The first file has a root but no CellManagerSettings, and the second stops in the middle of a
// tag. Neither builds a manager, and the board keeps its default max oxygen of 100.
TEST_F(SwapLevelFileTest, FilesWithoutSettingsOrUnreadableMakeNoManager)
{
    struct Case
    {
        const char* mLabel;
        const char* mText;
    } kCases[] = {
        {"no settings", "<level level_type=\"swap_board\" money=\"50\"/>"},
        {"truncated", "<level level_type=\"swap_board\"><CellManagerSettings"},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mLabel);
        mFolder.Write("data/levels/bad.xml", aCase.mText);
        // The board is built straight from the path rather than through Open, because Open's
        // checks expect a manager.
        CSwapBoard aBoard("data/levels/bad.xml");
        EXPECT_EQ(aBoard.GetCellManager(), nullptr);
        EXPECT_EQ(aBoard.GetMaxOxygen(), 100);
        // The test expects ShuffleCells to be callable on a board that has no manager.
        aBoard.ShuffleCells();
    }
}

// before_game_background loads the named file into an interlude scene, which keeps that path.
TEST_F(SwapLevelFileTest, ABeforeGameSceneIsBuiltFromItsFile)
{
    mFolder.Write("data/levels/intro.xml", "<objects><Object image=\"images/intro\" pos=\"10 10\"/></objects>");
    // The scene's one object uses this image, so a 16 by 16 picture is registered for it first.
    Picture("images/intro", 16, 16);
    ASSERT_NE(OpenRoot("before_game_background=\"data/levels/intro.xml\""), nullptr);
    ASSERT_NE(mBoard->GetInterludeScene(), nullptr);
    EXPECT_EQ(mBoard->GetInterludeScene()->GetLevelPath(), "data/levels/intro.xml");
}

} // namespace
