// Each dialog drawn in software with the sample game's own pictures, fonts
// and texts (the build's program folder) at half scale, against its golden
// picture: open, one frame of the open zoom at 110 %, the letter with its
// present, and the trophy room with a description box.
#include "DialogGoldenSupport.h"
#include "game/dialogs/EndComixDialog.h"
#include "game/dialogs/HelpDialog.h"
#include "game/dialogs/HoStatsDialog.h"
#include "game/dialogs/LetterDialog.h"
#include "game/dialogs/TrophyRoomDialog.h"
#include "game/scene/DrawableObject.h"

namespace DialogTest
{
namespace
{

using DialogGoldenTest = GoldenDialogFixture;

TEST_F(DialogGoldenTest, HelpBubbleAndItsArrowForm)
{
    // The help bubble is settled with the same 81 update steps that carry the end comic past its
    // open zoom, and then compared with its golden picture.
    auto* aHelp = dynamic_cast<CHelpDialog*>(mBoard->ShowHelpDialog(1560, ""));
    Steps(aHelp, 81);
    EXPECT_TRUE(Matches("help", aHelp));
    // PointAt turns the same dialog into its arrow form with no further steps, so the second
    // picture differs from the first only in where the bubble points.
    aHelp->PointAt(700, 600);
    EXPECT_TRUE(Matches("help_right_down", aHelp));
}

TEST_F(DialogGoldenTest, OneFrameOfTheOpenZoomAt110Percent)
{
    auto* aHelp = dynamic_cast<CHelpDialog*>(mBoard->ShowHelpDialog(1560, ""));
    // 64 steps, fewer than the 81 used for the settled bubble, stop the dialog partway through its
    // open zoom. The 20-pixel margin grows the canvas by 40 in each direction, so the enlarged
    // dialog is not cut at its own size.
    Steps(aHelp, 64);
    EXPECT_TRUE(Matches("help_zoom_110", aHelp, 20));
}

TEST_F(DialogGoldenTest, HiddenObjectResultWithItsLinesAndPicture)
{
    BoardDialogArgs anArgs;
    auto* aStats = dynamic_cast<CHoStatsDialog*>(
        mBoard->Open(DialogId::HoStats, "images/interface/ho_scene_stats_dialog/hostatsscreen_background"));
    ASSERT_NE(aStats, nullptr);
    // The stats picture comes from the image cache, filled by the archive the golden fixture adds.
    aStats->SetStatsText(1561, mApp->GetImage("images/interface/ho_scene_stats_dialog/stats_picture"));
    aStats->SetResult(125, 350);
    Steps(aStats, 400);
    EXPECT_TRUE(Matches("ho_stats", aStats));
}

TEST_F(DialogGoldenTest, TheLetterWithItsPresentAndAButtonLetter)
{
    // The cup is awarded before the letter opens, so the letter is built with it already in the
    // player's profile.
    mApp->GetCurrentProfile()->AwardCup("8", "gold");
    BoardDialogArgs anArgs;
    anArgs.mTextId = 300;
    auto* aLetter = dynamic_cast<CLetterDialog*>(mBoard->Open(DialogId::Letter, "images/interface/letter/letter_close", anArgs));
    ASSERT_NE(aLetter, nullptr);
    aLetter->SetPresent("images/interface/letter/letter_open_cup");
    Steps(aLetter, 700);
    // The 10-pixel margin takes in whatever the letter draws just outside its own rectangle.
    EXPECT_TRUE(Matches("letter_present", aLetter, 10));
    // The same arguments with another text id open a second letter, which this golden picture
    // shows with its buttons.
    anArgs.mTextId = 451;
    auto* anAnswer = dynamic_cast<CLetterDialog*>(mBoard->Open(DialogId::Letter, "images/interface/letter/letter_close", anArgs));
    Steps(anAnswer, 700);
    EXPECT_TRUE(Matches("letter_buttons", anAnswer));
}

TEST_F(DialogGoldenTest, TheTrophyRoomWithADescriptionBox)
{
    mApp->GetCurrentProfile()->AwardCup("cup_1", "gold");
    mApp->GetCurrentProfile()->AwardCup("cup_2", "silver");
    // The silver award is what names the shelf object "cup_2_silver", which is looked up below.
    mApp->GetCurrentProfile()->AwardCup("7", "gold");
    mApp->ShowTrophyRoomDialog();
    auto* aRoom = dynamic_cast<CTrophyRoomDialog*>(mApp->FindDialog(DialogId::TrophyRoom));
    ASSERT_NE(aRoom, nullptr);
    CDrawableObject* aCup = aRoom->GetScene()->FindObject("cup_2_silver");
    ASSERT_NE(aCup, nullptr);
    // ForceHoverOnce is called again before each Update, so the hover is held for 120 steps and
    // its alpha rises enough for the description box to be in the picture.
    for (int i = 0; i < 120; i++)
    {
        aCup->ForceHoverOnce();
        aRoom->Update();
    }
    EXPECT_GT(aCup->GetHoverAlpha(), 0);
    EXPECT_TRUE(Matches("trophy_room", aRoom));
}

TEST_F(DialogGoldenTest, TheEndComicWithTheCreditsRising)
{
    auto* aComix = dynamic_cast<CEndComixDialog*>(mBoard->Open(DialogId::EndComix, "images/end_comix/background"));
    ASSERT_NE(aComix, nullptr);
    // The 81 opening steps plus 2500 more let the credits rise from below the frame into view.
    Steps(aComix, 81 + 2500);
    EXPECT_TRUE(Matches("end_comix", aComix));
}

TEST_F(DialogGoldenTest, TheLowFrameRateDialogAndTheOptions)
{
    mApp->ShowLowFpsDialog();
    auto* aLowFps = dynamic_cast<CGameDialog*>(mApp->FindDialog(DialogId::LowFps));
    Steps(aLowFps, 81);
    EXPECT_TRUE(Matches("low_fps", aLowFps));
    auto* anOptions = dynamic_cast<CGameDialog*>(mBoard->ShowOptionsDialog(false, true));
    Steps(anOptions, 81);
    EXPECT_TRUE(Matches("options", anOptions));
}

} // namespace
} // namespace DialogTest
