// The new player dialog: the name field and its checks, the two mode
// buttons with their captions, and making the player.
#include "game/dialogs/CreateUserDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/UserManager.h"
#include "game/dialogs/PlayerWidgets.h"
#include "game/dialogs/UserManagerDialog.h"

namespace Vorn
{

namespace
{

// Enter arrives as key code 13, carriage return.
constexpr int kEnter = 13;
const char* const kBig = "images/interface/create_user_dialog/button_big";

// Users() returns null when there is no app, so every caller checks the result before using it.
CUserManager* Users() { return gAppBase != nullptr ? gAppBase->GetUserManager() : nullptr; }

} // namespace

CCreateUserDialog::CCreateUserDialog(Image* theBackground)
    : CGameDialog(theBackground, kDialogCreateUser, true, PlayerDialogStyle(false))
{
    // One text scale serves the OK and back labels and the description font.
    const float aTextScale = gGameSettings.mModesDescTextScale;
    // OK and back share the same button image and differ only in their labels.
    SetButtonLabel(MakeButton(kOk, "images/interface/create_user_dialog/button_ok", true), DialogText(23), aTextScale);
    SetButtonLabel(MakeButton(kBack, "images/interface/create_user_dialog/button_ok", true), DialogText(24),
                   aTextScale);

    // The field has id 1 and reports to this dialog, which is why AllowText and AllowKey receive
    // its edits and keys.
    mNameField = new CEditWidget(1, this);
    if (gAppBase != nullptr && gAppBase->mSimpleFont != nullptr)
        mNameField->SetFont(gAppBase->mSimpleFont);
    mNameField->mMaxChars = 8;
    mNameField->SetColor(EditWidget::COLOR_TEXT, Color(255, 255, 255));
    AddOwnWidget(mNameField);
    // The relaxed button lies above the timed one; neither has a label.
    MakeButton(kRelaxed, kBig, false);
    MakeButton(kTimed, kBig, false);

    if (gAppBase != nullptr && gAppBase->mDialogsFont != nullptr)
    {
        mDescriptionFont.reset(gAppBase->mDialogsFont->Duplicate());
        // The description font is a copy owned by this dialog. It is rescaled only when it is an
        // ImageFont and the combined scale is not 1.
        if (auto* aFont = dynamic_cast<ImageFont*>(mDescriptionFont.get()); aFont != nullptr && gScale * aTextScale != 1)
            aFont->SetScale(gScale * aTextScale);
    }
    // The first player cannot leave without making a profile.
    if (Users() == nullptr || Users()->GetProfileCount() == 0)
        GetButton(kBack)->SetDisabled(true);

    // AllowText is run by hand on the default name so that OK's state and the field's position
    // match it from the start. ShowMode then lights the timed button, because mTimedMode starts
    // true.
    mNameField->SetText(DialogText(8));
    AllowText(mNameField->mId, mNameField->mString);
    ShowMode();
}

CCreateUserDialog::~CCreateUserDialog() = default;

void CCreateUserDialog::AddedToManager(WidgetManager* theManager)
{
    CGameDialog::AddedToManager(theManager);
    theManager->SetFocus(mNameField);
}

void CCreateUserDialog::CentreNameField()
{
    // The field's left edge is the dialog's centre minus half the text width, so the typed name
    // looks centred. It moves on every edit and key.
    const int aTextWidth = TextWidth(mNameField->mFont, mNameField->mString);
    mNameField->Resize(mX + mWidth / 2 - aTextWidth / 2, mY + Scaled(82), Scaled(220), Scaled(25));
}

bool CCreateUserDialog::AllowText(int, const std::wstring& theText)
{
    CentreNameField();
    DialogButton* anOk = GetButton(kOk);
    // The name is checked on every edit. A taken name also switches the heading to text 12 in
    // DrawContent.
    mNameTaken = Users() != nullptr && Users()->HasProfileNamed(theText);
    anOk->SetDisabled(mNameTaken || theText.empty());
    // Returning true accepts every edit. A bad name only disables OK and is never rejected.
    return true;
}

bool CCreateUserDialog::AllowKey(int, int theKey)
{
    CentreNameField();
    // Enter is OK only while the dialog is open: during the zooms it would
    // press OK a second time or before the player saw the dialog.
    if (theKey == kEnter && IsOpen() && !GetButton(kOk)->mDisabled)
        ButtonDepress(kOk);
    return true;
}

void CCreateUserDialog::ShowMode()
{
    // The chosen mode's button shows its "_over" image with mMouseVisible cleared, and the other
    // shows the plain image with it set.
    DialogButton* aLit = GetButton(mTimedMode ? kTimed : kRelaxed);
    DialogButton* anOther = GetButton(mTimedMode ? kRelaxed : kTimed);
    aLit->mButtonImage = DialogImage(std::string(kBig) + "_over");
    aLit->mMouseVisible = false;
    anOther->mButtonImage = DialogImage(kBig);
    anOther->mMouseVisible = true;
}

void CCreateUserDialog::ButtonDepress(int theId)
{
    switch (theId)
    {
    case kOk:
        // Besides closing and a missing user manager, the disabled check matters here because
        // ButtonDepress can also be called directly, not only from a click.
        if (mClosing || GetButton(kOk)->mDisabled || Users() == nullptr)
            return;
        // The profile is made with the opposite of the timed choice as its second argument.
        Users()->CreateProfile(mNameField->mString, !mTimedMode);
        if (gAppBase != nullptr)
            if (auto* aList = dynamic_cast<CUserManagerDialog*>(gAppBase->FindDialog(kDialogUserManager)))
                aList->RefreshList();
        StartClose();
        break;
    case kBack:
        if (!mClosing)
            StartClose();
        break;
    case kTimed:
    case kRelaxed:
        PlayDialogSound("sounds/game_sounds/button_click");
        mTimedMode = theId == kTimed;
        break;
    default:
        break;
    }
    // ShowMode runs after every handled button. The early return in the OK case skips it.
    ShowMode();
}

void CCreateUserDialog::StepBeforeZoom()
{
    // Typing always goes to the name field.
    if (!mNameField->mHasFocus && mNameField->mWidgetManager != nullptr)
        mNameField->mWidgetManager->SetFocus(mNameField);
}

void CCreateUserDialog::PlaceWidgets()
{
    const int aTextWidth = TextWidth(mNameField->mFont, mNameField->mString);
    // PlaceWidgets centres the field the same way as CentreNameField.
    mNameField->Resize(mX + mWidth / 2 - aTextWidth / 2, mY + Scaled(82), Scaled(120), Scaled(25));
    const float aBottom = static_cast<float>(mY + mHeight);
    DialogButton* anOk = GetButton(kOk);
    auto Size = [](DialogButton* theButton, float& w, float& h) {
        w = theButton->mButtonImage != nullptr ? static_cast<float>(theButton->mButtonImage->mWidth) * gScale : 0;
        h = theButton->mButtonImage != nullptr ? static_cast<float>(theButton->mButtonImage->mHeight) * gScale : 0;
    };
    float w = 0, h = 0;
    Size(anOk, w, h);
    // OK sits 25 design pixels from the left edge and 70 up from the bottom. Back sits at the same
    // height near the right edge.
    anOk->Resize(static_cast<int>(static_cast<float>(mX) + 25 * gScale), static_cast<int>(aBottom - 70 * gScale),
                 static_cast<int>(w), static_cast<int>(h));
    DialogButton* aBack = GetButton(kBack);
    float bw = 0, bh = 0;
    Size(aBack, bw, bh);
    aBack->Resize(static_cast<int>(static_cast<float>(mX + mWidth) - w - 23 * gScale),
                  static_cast<int>(aBottom - 70 * gScale), static_cast<int>(bw), static_cast<int>(bh));
    // The mode buttons are centred horizontally, with their tops 139 and 239 design pixels below
    // the dialog's top, so relaxed lies above timed.
    const int aTops[] = {139, 239};
    const int anIds[] = {kRelaxed, kTimed};
    for (int i = 0; i < 2; i++)
    {
        DialogButton* aMode = GetButton(anIds[i]);
        Size(aMode, w, h);
        aMode->Resize(static_cast<int>(static_cast<float>(mX + mWidth / 2) - w * 0.5f),
                      static_cast<int>(static_cast<float>(mY) + static_cast<float>(aTops[i]) * gScale),
                      static_cast<int>(w), static_cast<int>(h));
    }
}

void CCreateUserDialog::DrawContent(Graphics* g)
{
    g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
    g->SetColor(Color(255, 255, 255));
    DrawCentredLine(g, DialogText(mNameTaken ? 12 : 11), mWidth, Scaled(33));
}

void CCreateUserDialog::Draw(Graphics* g)
{
    DeferOverlay(0);
    CGameDialog::Draw(g);
}

void CCreateUserDialog::DrawModeTexts(Graphics* g)
{
    g->SetColor(Color(255, 255, 255));
    struct
    {
        int mButton;
        int mCaption;
        int mDescription;
    } const kModes[] = {{kRelaxed, 520, 521}, {kTimed, 525, 526}};
    for (const auto& aMode : kModes)
    {
        DialogButton* aButton = GetButton(aMode.mButton);
        if (aButton->mButtonImage == nullptr)
            continue;
        // The texts are placed relative to the dialog, offset 5 scaled pixels into their button.
        const int x = aButton->mX - mX + Scaled(5);
        const int y = aButton->mY - mY;
        const float anImageWidth = static_cast<float>(aButton->mButtonImage->mWidth);
        if (gAppBase != nullptr && gAppBase->mSimpleFont != nullptr)
        {
            g->SetFont(gAppBase->mSimpleFont);
            // The caption's width is the button's scaled width, so that it
            // stays centred on the button at any scale.
            g->DrawWrappedText(DialogText(aMode.mCaption), x, y + Scaled(20), Scaled(anImageWidth - 10), Scaled(15),
                               JUSTIFY_CENTER);
        }
        if (mDescriptionFont != nullptr)
        {
            g->SetFont(mDescriptionFont.get());
            // The description is narrower than the button image by mModesDescTextWidth, in design
            // pixels.
            g->DrawWrappedText(DialogText(aMode.mDescription), x, y + Scaled(38),
                               Scaled(anImageWidth - static_cast<float>(gGameSettings.mModesDescTextWidth)),
                               Scaled(17), JUSTIFY_CENTER);
        }
    }
}

void CCreateUserDialog::DrawOverlay(Graphics* g)
{
    // During the zoom the mode texts come from the snapshot, so the overlay skips them to avoid
    // drawing them twice.
    if (!IsZooming())
        DrawModeTexts(g);
}

void CCreateUserDialog::DrawSnapshot(Graphics* g)
{
    DrawOpen(g);
    // The field looks focused in the picture, as it will be once open.
    const bool hadFocus = mNameField->mHasFocus;
    // Focus is set just for this draw and then restored, so the real focus state is unchanged.
    mNameField->mHasFocus = true;
    DrawOwnWidgets(g);
    mNameField->mHasFocus = hadFocus;
    DrawModeTexts(g);
}

} // namespace Vorn
