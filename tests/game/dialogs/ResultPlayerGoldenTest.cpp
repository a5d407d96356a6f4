// The result, lose, no-moves and player dialogs drawn in software with the
// sample game's pictures, fonts and texts at half scale, against their
// golden pictures: the level result as it opens and with its cup, the
// competition won and lost, the two bubbles and the three player dialogs.
#include "DialogGoldenSupport.h"
#include "game/dialogs/CompetitionDialogs.h"
#include "game/dialogs/CreateUserDialog.h"
#include "game/dialogs/DeleteUserDialog.h"
#include "game/dialogs/LoseDialog.h"
#include "game/dialogs/PlayerWidgets.h"
#include "game/dialogs/StatsDialog.h"
#include "game/dialogs/UserManagerDialog.h"

namespace DialogTest
{
namespace
{

using ResultPlayerGoldenTest = GoldenDialogFixture;

// After the 81-step open zoom the picture shows the opened dialog before any row. After 520 more
// steps (601 in total) the show is past the cup's shrink, which ends at step 510.
TEST_F(ResultPlayerGoldenTest, TheLevelResultOpenAndWithItsCup)
{
    auto* aStats = dynamic_cast<CStatsDialog*>(
        mBoard->Open(DialogId::LevelStats, "images/interface/stats_screen/statsscreen_background"));
    ASSERT_NE(aStats, nullptr);
    aStats->SetResult(75, 120, 30, "gold");
    Steps(aStats, 81);
    EXPECT_TRUE(Matches("stats_open", aStats));
    Steps(aStats, 520);
    EXPECT_TRUE(Matches("stats_cup", aStats, 20));
}

TEST_F(ResultPlayerGoldenTest, TheCompetitionWonAndLost)
{
    BoardDialogArgs anArgs;
    anArgs.mPlayTime = 130;
    Dialog* aWon = mBoard->Open(DialogId::CompetitionStats, "images/interface/comp_stats_screen/comp_stats_screen", anArgs);
    // After 300 steps the won dialog is past the cup drop, which ends at step 211, and the lost
    // dialog's cup has faded in, which completes well before step 300.
    Steps(aWon, 300);
    EXPECT_TRUE(Matches("competition_won", dynamic_cast<CGameDialog*>(aWon), 20));
    Dialog* aLost = mBoard->ShowCompetitionLoseDialog(14, "cup_3", "bronze");
    Steps(aLost, 300);
    EXPECT_TRUE(Matches("competition_lost", dynamic_cast<CGameDialog*>(aLost)));
}

TEST_F(ResultPlayerGoldenTest, TheLoseAndNoMovesBubbles)
{
    Dialog* aLose = mBoard->ShowLoseDialog(10);
    Steps(aLose, 81);
    EXPECT_TRUE(Matches("lose", dynamic_cast<CGameDialog*>(aLose)));
    Dialog* aNoMoves = mBoard->Open(DialogId::NoTurn, "images/interface/help_dialog/helpdialog_back");
    Steps(aNoMoves, 81);
    EXPECT_TRUE(Matches("no_moves", dynamic_cast<CGameDialog*>(aNoMoves)));
}

TEST_F(ResultPlayerGoldenTest, ThePlayerListNewPlayerAndDeletePlayer)
{
    // Three players are created and Ailsa is selected, so the list picture shows a chosen entry
    // among several.
    for (const wchar_t* aName : {L"Brenna", L"Ailsa", L"Tova"})
        mApp->GetUserManager()->CreateProfile(aName, false);
    mApp->GetUserManager()->SelectProfile(L"Ailsa");
    mApp->ShowUserManagerDialog();
    auto* aList = dynamic_cast<CGameDialog*>(mApp->FindDialog(kDialogUserManager));
    Steps(aList, 51);
    EXPECT_TRUE(Matches("player_list", aList));

    mApp->ShowCreateUserDialog();
    auto* aCreate = dynamic_cast<CCreateUserDialog*>(mApp->FindDialog(kDialogCreateUser));
    Steps(aCreate, 51);
    EXPECT_TRUE(Matches("new_player", aCreate));
    // Entering an existing player's name and pressing the kRelaxed button puts the dialog into the
    // state captured by the taken-name picture.
    aCreate->GetNameField()->SetText(L"Ailsa");
    aCreate->AllowText(1, L"Ailsa");
    aCreate->ButtonDepress(CCreateUserDialog::kRelaxed);
    EXPECT_TRUE(Matches("new_player_taken", aCreate));

    // The delete dialog is opened for one of the three players created above.
    mApp->ShowDeleteUserDialog(L"Tova");
    auto* aDelete = dynamic_cast<CGameDialog*>(mApp->FindDialog(kDialogDeleteUser));
    Steps(aDelete, 51);
    EXPECT_TRUE(Matches("delete_player", aDelete));
}

} // namespace
} // namespace DialogTest
