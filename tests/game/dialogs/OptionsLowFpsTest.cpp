// The options (the controls' immediate effects, the play mode saved at the
// close, the way out of the level, the windowed box that follows Alt+Enter,
// no player) and the low frame rate dialog's two answers.
#include "DialogTestSupport.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Slider.h"
#include "game/dialogs/LowFpsDialog.h"
#include "game/dialogs/OptionsDialog.h"

namespace DialogTest
{
namespace
{

// Fixture registering the in-game back (350 high), the main-menu back (320 high) and the control
// pictures, with the window in windowed mode.
class OptionsTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        const std::string kFolder = "images/interface/in_game_options/";
        Picture(kFolder + "in_game_options_back", 380, 350);
        Picture(kFolder + "in_menu_options", 380, 320);
        Picture(kFolder + "button", 170, 40);
        Picture(kFolder + "slider", 200, 16);
        Picture(kFolder + "slider_tick", 24, 30);
        for (const char* aBox : {"checkbox_off", "checkbox_on", "checkbox_disabled"})
            Picture(kFolder + aBox, 30, 30);
        mApp->mIsWindowed = true;
    }
    COptionsDialog* Open(bool theInMenu, bool theExitToMainMenu)
    {
        // Null when the board shows no options dialog or one of another type.
        return dynamic_cast<COptionsDialog*>(mBoard->ShowOptionsDialog(theInMenu, theExitToMainMenu));
    }
};

TEST_F(OptionsTest, FromTheMainMenuThereIsNoLeaveButtonAndThePlayModeIsSavedAtTheClose)
{
    CPlayerProfile* aProfile = MakeProfile();
    COptionsDialog* anOptions = Open(true, false);
    ASSERT_NE(anOptions, nullptr);
    // Opened from the main menu, the shorter 320-high back is used.
    EXPECT_EQ(anOptions->mHeight, 320);
    EXPECT_EQ(anOptions->GetButton(COptionsDialog::kLeaveButton), nullptr);
    DialogButton* aContinue = anOptions->GetButton(COptionsDialog::kContinueButton);
    // 320 - 80 = 240 down, and 190 - 85 = 105 across, centring the 170-wide button on the 380-wide
    // panel.
    EXPECT_EQ(aContinue->mY, anOptions->mY + 320 - 80);
    EXPECT_EQ(aContinue->mX, anOptions->mX + 190 - 85);
    // Six widgets of its own, all shown once 81 updates have passed.
    EXPECT_EQ(anOptions->GetOwnWidgets().size(), 6u);
    Steps(anOptions, 81);
    for (Widget* aWidget : anOptions->GetOwnWidgets())
        EXPECT_TRUE(aWidget->mVisible);
    Checkbox* aRelax = anOptions->GetBox(COptionsDialog::kRelaxBox);
    EXPECT_FALSE(aRelax->IsChecked());
    // Checking relax plays a click at once, while the profile's timed mode waits.
    aRelax->SetChecked(true, true);
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_click"), 1);
    EXPECT_TRUE(aProfile->mTimedMode); // not before the close
    Press(anOptions, COptionsDialog::kContinueButton);
    // The continue press hides every own widget at once, before the close ends.
    for (Widget* aWidget : anOptions->GetOwnWidgets())
        EXPECT_FALSE(aWidget->mVisible);
    Steps(anOptions, 81);
    // Only after the close is relax saved, as timed mode off, and no level is asked for.
    EXPECT_FALSE(aProfile->mTimedMode);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(OptionsTest, LeavingTheStoreLeadsToTheMainMenuAndLeavingALevelToTheStoreInRelaxMode)
{
    struct Case
    {
        bool mExitToMainMenu;
        const char* mLevel;
    } const kCases[] = {{true, "level data/levels/main_menu/mainmenu.xml relax"},
                        {false, "level data/levels/store/store.xml relax"}};
    // Texts 3 and 21 label the leave button for the two cases.
    mApp->GetTexts()->LoadText(L"3 Main menu\n21 Leave level\n");
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mLevel);
        // Each case starts with an empty log and a fresh profile.
        mLog.clear();
        MakeProfile();
        COptionsDialog* anOptions = Open(false, c.mExitToMainMenu);
        DialogButton* aLeave = anOptions->GetButton(COptionsDialog::kLeaveButton);
        ASSERT_NE(aLeave, nullptr);
        EXPECT_EQ(aLeave->mLabel, c.mExitToMainMenu ? L"Main menu" : L"Leave level");
        // 350 - 54 = 296 for leave and 350 - 99 = 251 for continue, both measured from the in-game
        // back's 350 height.
        EXPECT_EQ(aLeave->mY, anOptions->mY + 350 - 54);
        EXPECT_EQ(anOptions->GetButton(COptionsDialog::kContinueButton)->mY, anOptions->mY + 350 - 99);
        Steps(anOptions, 81);
        anOptions->GetBox(COptionsDialog::kRelaxBox)->SetChecked(true, true);
        Press(anOptions, COptionsDialog::kLeaveButton);
        // The leave press marks the dialog as leaving; the level change comes with the close.
        EXPECT_TRUE(anOptions->IsLeaving());
        Steps(anOptions, 81);
        // The play mode is saved before the level change is asked for.
        EXPECT_EQ(mLog, (Log{c.mLevel, "abandoned"}));
    }
}

TEST_F(OptionsTest, TheSlidersChangeTheVolumesWhileDraggingAndTheBoxesTheirSettings)
{
    mApp->SetSfxVolume(0.3);
    mApp->SetMusicVolume(0.6);
    COptionsDialog* anOptions = Open(false, false);
    Slider* aSound = anOptions->GetSlider(COptionsDialog::kSoundSlider);
    Slider* aMusic = anOptions->GetSlider(COptionsDialog::kMusicSlider);
    // Both sliders open at the app's current volumes.
    EXPECT_DOUBLE_EQ(aSound->mVal, 0.3);
    EXPECT_DOUBLE_EQ(aMusic->mVal, 0.6);
    // Music sits at 73 and sound 30 lower at 103, each 30 high like the tick picture.
    EXPECT_EQ(aMusic->mX, anOptions->mX + 127);
    EXPECT_EQ(aMusic->mY, anOptions->mY + 73);
    EXPECT_EQ(aSound->mY, anOptions->mY + 103);
    EXPECT_EQ(aSound->mHeight, 30);
    // Each slider change sets its volume at once, not at the close.
    anOptions->SliderValueChanged(COptionsDialog::kMusicSlider, 0.25);
    EXPECT_DOUBLE_EQ(mApp->GetMusicVolume(), 0.25);
    anOptions->SliderValueChanged(COptionsDialog::kSoundSlider, 0.75);
    EXPECT_DOUBLE_EQ(mApp->GetSfxVolume(), 0.75);
    mApp->mCustomCursorsEnabled = true;
    // Unchecking the cursor box turns custom cursors off at once.
    anOptions->CheckboxChecked(COptionsDialog::kCursorBox, false);
    EXPECT_FALSE(mApp->mCustomCursorsEnabled);
    Steps(anOptions, 81);
    Press(anOptions, COptionsDialog::kContinueButton);
    Steps(anOptions, 81);
    EXPECT_DOUBLE_EQ(mApp->GetMusicVolume(), 0.25); // closing does not restore it
}

TEST_F(OptionsTest, TheWindowedBoxFollowsTheWindowWithoutASound)
{
    COptionsDialog* anOptions = Open(false, false);
    Checkbox* aWindowed = anOptions->GetBox(COptionsDialog::kWindowedBox);
    // In windowed mode the box shows checked and takes the mouse.
    EXPECT_TRUE(aWindowed->IsChecked());
    EXPECT_TRUE(aWindowed->mMouseVisible);
    Steps(anOptions, 10);
    mApp->mIsWindowed = false; // Alt+Enter
    // One update is enough for the box to follow the window state, and it plays no click.
    Steps(anOptions, 1);
    EXPECT_FALSE(aWindowed->IsChecked());
    EXPECT_TRUE(mSounds.empty());
}

TEST_F(OptionsTest, WithoutWindowedModeTheBoxCannotBeClickedAndShowsItsDisabledPicture)
{
    mApp->mFullScreenForced = true;
    mApp->mIsWindowed = false;
    COptionsDialog* anOptions = Open(false, false);
    Checkbox* aWindowed = anOptions->GetBox(COptionsDialog::kWindowedBox);
    // With full screen forced the box takes no mouse and its checked picture is the disabled one,
    // while the unchecked picture stays off.
    EXPECT_FALSE(aWindowed->mMouseVisible);
    EXPECT_EQ(aWindowed->mCheckedImage, mApp->GetImage("images/interface/in_game_options/checkbox_disabled"));
    EXPECT_EQ(aWindowed->mUncheckedImage, mApp->GetImage("images/interface/in_game_options/checkbox_off"));
}

TEST_F(OptionsTest, WithoutAPlayerThePlayModeBoxIsOffCannotBeClickedAndNothingIsSaved)
{
    // No profile is current here.
    ASSERT_EQ(mApp->GetCurrentProfile(), nullptr);
    COptionsDialog* anOptions = Open(false, false);
    Checkbox* aRelax = anOptions->GetBox(COptionsDialog::kRelaxBox);
    EXPECT_FALSE(aRelax->IsChecked());
    EXPECT_FALSE(aRelax->mMouseVisible);
    Steps(anOptions, 81);
    Press(anOptions, COptionsDialog::kLeaveButton);
    Steps(anOptions, 81);
    // Without a profile the store is asked for with no relax word, and the level is abandoned as
    // usual.
    EXPECT_EQ(mLog, (Log{"level data/levels/store/store.xml", "abandoned"}));
}

// Fixture registering the dialog frame and its buttons for the low frame rate dialog.
class LowFpsTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Picture("images/interface/dialog/dialog", 456, 300);
        Picture("images/interface/dialog/button", 140, 44);
    }
};

TEST_F(LowFpsTest, TheFirstButtonSwitchesTheCursorsOffTheSecondKeepsThem)
{
    // Runs once for each answer, each time with custom cursors on.
    for (int anId : {1, 2})
    {
        SCOPED_TRACE(anId);
        mApp->mCustomCursorsEnabled = true;
        mApp->ShowLowFpsDialog();
        auto* aDialog = dynamic_cast<CLowFpsDialog*>(mApp->FindDialog(DialogId::LowFps));
        ASSERT_NE(aDialog, nullptr);
        // 768 / 2 - 150 + 100 = 334: centred on the 300-high frame, then 100 lower.
        EXPECT_EQ(aDialog->mY, 768 / 2 - 150 + 100);
        EXPECT_EQ(aDialog->GetButton(1)->mX, aDialog->mX + 100);
        // The second button sits 456 - 183 = 273 in and 300 - 80 = 220 down.
        EXPECT_EQ(aDialog->GetButton(2)->mX, aDialog->mX + 456 - 183);
        EXPECT_EQ(aDialog->GetButton(2)->mY, aDialog->mY + 300 - 80);
        Steps(aDialog, 81);
        Press(aDialog, anId);
        // Switched during the close zoom already.
        EXPECT_EQ(mApp->mCustomCursorsEnabled, anId == 2);
        Steps(aDialog, 81);
        // The dialog is gone after the close and asked for no level.
        EXPECT_EQ(mApp->FindDialog(DialogId::LowFps), nullptr);
        EXPECT_TRUE(mLog.empty());
    }
}

} // namespace
} // namespace DialogTest
