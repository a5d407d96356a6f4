// The hidden-object result: the three lines' timeline with its sounds, the
// continue button that first completes them, clicks on the body, the way
// back to the store and the plain fade of "disable_effect_in_ho_stats".
#include "DialogTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GameSettings.h"
#include "game/dialogs/HoStatsDialog.h"

namespace DialogTest
{
namespace
{

// Fixture that registers the background and continue button pictures the dialog looks up, and
// clears the shared effect setting after every test.
class HoStatsDialogTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Picture("images/interface/ho_scene_stats_dialog/hostatsscreen_background", 340, 410);
        Picture("images/interface/stats_screen/cont_button", 170, 50);
    }
    void TearDown() override
    {
        // gGameSettings is global, so a test that turns the plain fade on must not leave it on for
        // the next test's dialog.
        gGameSettings.mDisableEffectInHoStats = false;
        DialogFixture::TearDown();
    }
    // Opens the dialog centred on the 1024 by 768 screen, (1024 - 340) / 2 = 342 across and (768 -
    // 410) / 2 = 179 down, with no picture and a result of 125 and 300.
    CHoStatsDialog* Open()
    {
        BoardDialogArgs anArgs;
        auto* aDialog = new CHoStatsDialog(mApp->GetImage("images/interface/ho_scene_stats_dialog/hostatsscreen_background"));
        aDialog->Resize(342, 179, 340, 410);
        aDialog->SetStatsText(7, nullptr);
        aDialog->SetResult(125, 300);
        mApp->AddDialog(DialogId::HoStats, aDialog);
        return aDialog;
    }
};

TEST_F(HoStatsDialogTest, TheLinesFadeInAtUpdates101201And301EachWithItsSound)
{
    CHoStatsDialog* aDialog = Open();
    int aStep = 0;
    std::vector<int> aSoundSteps;
    while (aStep < 400)
    {
        // Only a sound added by this very update counts, so each recorded step is the update that
        // played it.
        size_t aBefore = mSounds.size();
        aDialog->Update();
        aStep++;
        if (mSounds.size() > aBefore && mSounds.back() == "sounds/show_in_stats")
            aSoundSteps.push_back(aStep);
    }
    // Three lines, one hundred updates apart, each announced once; after 400 updates all of them
    // are fully in.
    EXPECT_EQ(aSoundSteps, (std::vector<int>{101, 201, 301}));
    EXPECT_EQ(aDialog->GetTimeFade(), 1.0f);
    EXPECT_EQ(aDialog->GetTextFade(), 1.0f);
}

TEST_F(HoStatsDialogTest, ContinueAt15SecondsCompletesTheLinesAndASecondPressCloses)
{
    CHoStatsDialog* aDialog = Open();
    // After 150 updates the time line has begun at 101, and the money line is not due before 201.
    Steps(aDialog, 150);
    EXPECT_GT(aDialog->GetTimeFade(), 0.0f);
    EXPECT_EQ(aDialog->GetMoneyFade(), 0.0f);
    // The first press only completes the lines; the dialog stays open.
    Press(aDialog, 1);
    EXPECT_FALSE(aDialog->IsClosing());
    EXPECT_EQ(aDialog->GetMoneyFade(), 1.0f);
    EXPECT_EQ(aDialog->GetTextFade(), 1.0f);
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_click"), 1);
    Press(aDialog, 1);
    EXPECT_TRUE(aDialog->IsClosing());
    // The completed lines play no late sounds while the dialog closes, and the close asks for the
    // store level.
    Steps(aDialog, 200);
    EXPECT_EQ(CountSounds("sounds/show_in_stats"), 1); // only the first line's, before the press
    EXPECT_EQ(mLog, (Log{"level data/levels/store/store.xml"}));
}

TEST_F(HoStatsDialogTest, ABodyClickCompletesTheLinesOnlyAfterTheOpenZoomAndSilently)
{
    CHoStatsDialog* aDialog = Open();
    // After 40 updates the open zoom still runs and the click is ignored; after 90 it has ended
    // and the click completes the lines.
    Steps(aDialog, 40);
    aDialog->MouseDown(10, 10, 1);
    EXPECT_EQ(aDialog->GetTextFade(), 0.0f);
    Steps(aDialog, 50);
    aDialog->MouseDown(10, 10, 1);
    EXPECT_EQ(aDialog->GetTextFade(), 1.0f);
    EXPECT_TRUE(mSounds.empty());
    Steps(aDialog, 300);
    EXPECT_TRUE(mSounds.empty()); // the lines are in: no late sounds
}

TEST_F(HoStatsDialogTest, WithoutFocusTheLinesWait)
{
    CHoStatsDialog* aDialog = Open();
    // Focus is taken at 90, before the first line is due at 101; the 500 unfocused updates do not
    // count, so 11 more reach 101.
    Steps(aDialog, 90);
    mApp->mHasFocus = false;
    Steps(aDialog, 500);
    EXPECT_EQ(aDialog->GetTimeFade(), 0.0f);
    mApp->mHasFocus = true;
    Steps(aDialog, 11);
    EXPECT_GT(aDialog->GetTimeFade(), 0.0f);
}

TEST_F(HoStatsDialogTest, PlayTimesShowAsMinutesAndTwoDigitSeconds)
{
    // 125 seconds is 2 minutes and 5, the seconds padded to two digits; the minutes are neither
    // padded nor capped.
    EXPECT_EQ(CHoStatsDialog::FormatPlayTime(125), L"2:05");
    EXPECT_EQ(CHoStatsDialog::FormatPlayTime(59), L"0:59");
    EXPECT_EQ(CHoStatsDialog::FormatPlayTime(600), L"10:00");
}

TEST_F(HoStatsDialogTest, ThePictureRunsThroughItsThirtySixCelsByItsFrameDelay)
{
    auto* aSheet = Picture("images/sheet", 60, 60);
    aSheet->mFrameDelay = 0.05f;
    CHoStatsDialog* aDialog = Open();
    aDialog->SetStatsText(7, aSheet);
    // Ten updates of 0.01 s at 0.05 s a cel give 2 cels; 185 in all give 37, which wraps past 36
    // to about 1.
    Steps(aDialog, 10);
    EXPECT_NEAR(aDialog->GetPictureTime(), 2.0f, 0.01f);
    Steps(aDialog, 175);
    EXPECT_LT(aDialog->GetPictureTime(), 1.5f); // wrapped to the start at 36
    // No picture: its time stays 0.
    CHoStatsDialog* aPlain = Open();
    Steps(aPlain, 20);
    EXPECT_EQ(aPlain->GetPictureTime(), 0.0f);
}

TEST_F(HoStatsDialogTest, WithTheEffectOffTheDialogFadesAtFullSizeWithoutASnapshot)
{
    gGameSettings.mDisableEffectInHoStats = true;
    CHoStatsDialog* aDialog = Open();
    // With the effect off no snapshot is made at all.
    EXPECT_EQ(aDialog->GetSnapshot(), nullptr);
    Steps(aDialog, 40);
    MemoryImage aCanvas;
    aCanvas.Create(340, 410);
    Graphics g(&aCanvas);
    aDialog->Draw(&g);
    // The top byte of the first pixel is read as its alpha: about 127 of 255 after 40 updates.
    uint32_t aCorner = aCanvas.GetPixels()[0];
    EXPECT_NEAR(int(aCorner >> 24), 127, 3); // half the fade, full size
}

} // namespace
} // namespace DialogTest
