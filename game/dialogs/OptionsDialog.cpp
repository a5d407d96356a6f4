// The options dialog: its controls, their immediate effects, and the play
// mode and the way out of the level at the close.
#include "game/dialogs/OptionsDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/Slider.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

namespace
{

const std::string kFolder = "images/interface/in_game_options/";

} // namespace

// Windowed mode counts as available unless the app forces full screen, and also when there is no
// app.
bool COptionsDialog::IsWindowedModeAvailable() { return gAppBase == nullptr || !gAppBase->mFullScreenForced; }

COptionsDialog::COptionsDialog(Image* theBackground, bool theInMenu, bool theExitToMainMenu)
    : CGameDialog(theBackground, DialogId::Options, true, GameDialogStyle{.mScaledMargin = true}),
      mInMenu(theInMenu),
      mExitToMainMenu(theExitToMainMenu)
{
    // Labels are white, turning pale yellow when highlighted.
    auto LabelButton = [this](int theId, int theTextId) {
        DialogButton* aButton = MakeButton(theId, kFolder + "button", false);
        aButton->mLabel = DialogText(theTextId);
        if (gAppBase != nullptr && gAppBase->mSimpleFont != nullptr)
            aButton->SetFont(gAppBase->mSimpleFont);
        aButton->SetColor(ButtonWidget::COLOR_LABEL, Color(255, 255, 255));
        aButton->SetColor(ButtonWidget::COLOR_LABEL_HILITE, Color(255, 255, 160));
    };
    // The leave button exists only in game, not in the menu. It is labelled 3 when it leads to the
    // main menu and 21 when it leads to the store.
    if (!mInMenu)
        LabelButton(kLeaveButton, mExitToMainMenu ? 3 : 21);
    LabelButton(kContinueButton, 20);

    // Both sliders share one track image and one thumb image.
    Image* aTrack = DialogImage(kFolder + "slider");
    Image* aThumb = DialogImage(kFolder + "slider_tick");
    mSoundSlider = new Slider(aTrack, aThumb, kSoundSlider, this);
    mMusicSlider = new Slider(aTrack, aThumb, kMusicSlider, this);
    for (Slider* aSlider : {mSoundSlider, mMusicSlider})
    {
        // The thumb is scaled by gScale so it matches the scaled dialog.
        aSlider->mThumbScale = gScale;
        AddOwnWidget(aSlider);
    }
    // The sliders start at the current volumes, or at 0 without an app.
    mSoundSlider->SetValue(gAppBase != nullptr ? gAppBase->GetSfxVolume() : 0);
    mMusicSlider->SetValue(gAppBase != nullptr ? gAppBase->GetMusicVolume() : 0);

    Image* anOff = DialogImage(kFolder + "checkbox_off");
    Image* anOn = DialogImage(kFolder + "checkbox_on");
    const bool isAvailable = IsWindowedModeAvailable();
    // When windowed mode is unavailable, the checked image becomes the disabled one and the box
    // ignores the mouse.
    mWindowedBox = new Checkbox(anOff, isAvailable ? anOn : DialogImage(kFolder + "checkbox_disabled"), kWindowedBox,
                                this);
    mWindowedBox->mMouseVisible = isAvailable;
    mCursorBox = new Checkbox(anOff, anOn, kCursorBox, this);
    mRelaxBox = new Checkbox(anOff, anOn, kRelaxBox, this);
    for (Checkbox* aBox : {mWindowedBox, mCursorBox, mRelaxBox})
        AddOwnWidget(aBox);
    mWindowedBox->SetChecked(gAppBase != nullptr && gAppBase->mIsWindowed, false);
    mCursorBox->SetChecked(gAppBase != nullptr && gAppBase->mCustomCursorsEnabled, false);
    // Without a player the play mode is nobody's: the box stays unchecked
    // and cannot be clicked.
    CPlayerProfile* aProfile = CurrentProfile();
    mRelaxBox->SetChecked(aProfile != nullptr && !aProfile->mTimedMode, false);
    mRelaxBox->mMouseVisible = aProfile != nullptr;
}

Checkbox* COptionsDialog::GetBox(int theId) const
{
    // Any id other than the windowed or cursor box yields the relax box.
    return theId == kWindowedBox ? mWindowedBox : theId == kCursorBox ? mCursorBox : mRelaxBox;
}

void COptionsDialog::PlaceWidgets()
{
    auto Size = [](Image* theImage, float& w, float& h) {
        w = theImage != nullptr ? static_cast<float>(theImage->mWidth) * gScale : 0;
        h = theImage != nullptr ? static_cast<float>(theImage->mHeight) * gScale : 0;
    };
    auto Place = [](Widget* theWidget, float x, float y, float w, float h) {
        theWidget->Resize(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    };
    const float x = static_cast<float>(mX);
    const float y = static_cast<float>(mY);
    const float aBottom = static_cast<float>(mY + mHeight);
    float w = 0, h = 0;
    for (int anId : {kLeaveButton, kContinueButton})
        if (DialogButton* aButton = GetButton(anId); aButton != nullptr && aButton->mButtonImage != nullptr)
        {
            Size(aButton->mButtonImage, w, h);
            // The button is centred horizontally: the dialog's middle minus half the unscaled
            // image width times gScale.
            float aLeft = static_cast<float>(mX + mWidth / 2) -
                          static_cast<float>(aButton->mButtonImage->mWidth / 2) * gScale;
            // Leave sits 54 design pixels above the bottom. Continue sits 99 above it when leave
            // is below it, and 80 in the menu, where it is alone.
            float anUp = anId == kLeaveButton ? 54.0f : (mInMenu ? 80.0f : 99.0f);
            Place(aButton, aLeft, aBottom - anUp * gScale, w, h);
        }
    for (Slider* aSlider : {mMusicSlider, mSoundSlider})
    {
        float aTrackWidth = 0, aThumbHeight = 0, anUnused = 0;
        Size(aSlider->mTrackImage, aTrackWidth, anUnused);
        Size(aSlider->mThumbImage, anUnused, aThumbHeight);
        // Both sliders start at design x 127, music at y 73 and sound at y 103. Each is as wide as
        // its track and as tall as its thumb.
        Place(aSlider, x + 127 * gScale, y + (aSlider == mMusicSlider ? 73.0f : 103.0f) * gScale, aTrackWidth,
              aThumbHeight);
    }
    // The checkbox column sits at design x 245 plus the settings shift. Its rows at 122, 155 and
    // 189 hold the windowed, cursor and relax boxes in that order.
    const float aBoxX = x + static_cast<float>(245 + gGameSettings.mOptionsCheckersShiftX) * gScale;
    const float aBoxY[] = {122, 155, 189};
    int i = 0;
    for (Checkbox* aBox : {mWindowedBox, mCursorBox, mRelaxBox})
    {
        Size(aBox->mUncheckedImage, w, h);
        Place(aBox, aBoxX, y + aBoxY[i++] * gScale, w, h);
    }
}

void COptionsDialog::DrawContent(Graphics* g)
{
    g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
    const Color aWhite(255, 255, 255);
    g->SetColor(aWhite);
    DrawCentredLine(g, DialogText(29), mWidth, Scaled(38));
    if (g->GetFont() == nullptr)
        return;
    struct Label
    {
        int mTextId;
        float mBaseline;
    } const kLabels[] = {{32, 85}, {31, 119}, {33, 151}, {34, 184}, {35, 218}};
    for (const Label& aLabel : kLabels)
    {
        // Label 33 is greyed when windowed mode is unavailable, matching its disabled checkbox.
        g->SetColor(aLabel.mTextId == 33 && !IsWindowedModeAvailable() ? Color(127, 127, 127) : aWhite);
        g->DrawString(DialogText(aLabel.mTextId), Scaled(25), Scaled(aLabel.mBaseline));
    }
}

void COptionsDialog::DrawOpen(Graphics* g)
{
    CGameDialog::DrawOpen(g);
    // A slider draws only its thumb: the tracks lie under them, centred on
    // the thumbs' height.
    for (Slider* aSlider : {mMusicSlider, mSoundSlider})
    {
        Image* aTrack = aSlider->mTrackImage;
        if (aTrack == nullptr)
            continue;
        float h = static_cast<float>(aTrack->mHeight) * gScale;
        // The widget positions are converted into dialog-local coordinates. The track is centred
        // on the slider's height, which is the thumb's height.
        g->DrawImageStretched(aTrack, aSlider->mX - mX,
                              aSlider->mY - mY + static_cast<int>((static_cast<float>(aSlider->mHeight) - h) / 2),
                              Scaled(static_cast<float>(aTrack->mWidth)), static_cast<int>(h));
    }
}

void COptionsDialog::SliderValueChanged(int theId, double theValue)
{
    if (gAppBase == nullptr)
        return;
    // The slider value goes to the app's volume unchanged.
    if (theId == kSoundSlider)
        gAppBase->SetSfxVolume(theValue);
    else if (theId == kMusicSlider)
        gAppBase->SetMusicVolume(theValue);
}

void COptionsDialog::CheckboxChecked(int theId, bool isChecked)
{
    // The click sound plays even without an app.
    PlayDialogSound("sounds/game_sounds/button_click");
    if (gAppBase == nullptr)
        return;
    // The relax box has no immediate effect; OnClosed reads it.
    if (theId == kWindowedBox)
        gAppBase->SetWindowed(isChecked);
    else if (theId == kCursorBox)
        gAppBase->SetCustomCursors(isChecked);
}

void COptionsDialog::ButtonDepress(int theId)
{
    if (theId != kLeaveButton && theId != kContinueButton)
        return;
    StartClose();
    // The leave choice is only recorded here; OnClosed acts on it once the close has finished.
    if (theId == kLeaveButton)
        mLeave = true;
}

void COptionsDialog::SyncWindowedBox()
{
    // This keeps the box in step when the windowed state changes elsewhere. It writes only when
    // the two differ.
    if (gAppBase != nullptr && mWindowedBox->IsChecked() != gAppBase->mIsWindowed)
        mWindowedBox->SetChecked(gAppBase->mIsWindowed, false);
}

void COptionsDialog::StepContent() { SyncWindowedBox(); }

void COptionsDialog::OnClosed()
{
    // The play mode is stored only if the relax box was clickable, which means a player existed
    // when the dialog was built.
    if (CPlayerProfile* aProfile = CurrentProfile(); aProfile != nullptr && mRelaxBox->mMouseVisible)
        aProfile->SetRelaxMode(mRelaxBox->IsChecked());
    if (!mLeave)
        return;
    if (CBaseBoard* aBoard = CurrentBoard())
    {
        // The level change is requested first; then the board is told the level was abandoned.
        aBoard->ChangeLevel(mExitToMainMenu ? "data/levels/main_menu/mainmenu.xml" : "data/levels/store/store.xml");
        aBoard->OnLevelAbandoned();
    }
}

} // namespace Vorn
