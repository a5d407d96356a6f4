// The delete player dialog: the question, the name, and the answers.
#include "game/dialogs/DeleteUserDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/UserManager.h"
#include "game/dialogs/UserManagerDialog.h"

namespace Vorn
{

namespace
{

// Yes and no are the only button ids this dialog acts on.
constexpr int kYes = 1;
constexpr int kNo = 2;

} // namespace

CDeleteUserDialog::CDeleteUserDialog(Image* theBackground, const std::wstring& thePlayerName)
    : CGameDialog(theBackground, kDialogDeleteUser, true, PlayerDialogStyle(false)), mPlayerName(thePlayerName)
{
    // Both buttons use the "button_yes" image. Yes is labelled with text 6 and no with text 7.
    for (int anId : {kYes, kNo})
        SetButtonLabel(MakeButton(anId, "images/interface/delete_player_dialog/button_yes", false),
                       DialogText(anId == kYes ? 6 : 7), gGameSettings.mDeleteUserDialogButtonsTextScale);
}

void CDeleteUserDialog::PlaceWidgets()
{
    for (int anId : {kYes, kNo})
    {
        DialogButton* aButton = GetButton(anId);
        if (aButton->mButtonImage == nullptr)
            continue;
        const float w = static_cast<float>(aButton->mButtonImage->mWidth) * gScale;
        const float h = static_cast<float>(aButton->mButtonImage->mHeight) * gScale;
        // Yes sits 41 design pixels from the left edge. No has its right edge 38 design pixels
        // from the right. Both sit 135 design pixels down.
        const float x = anId == kYes ? static_cast<float>(mX) + 41 * gScale
                                     : static_cast<float>(mX + mWidth) - w - 38 * gScale;
        aButton->Resize(static_cast<int>(x), static_cast<int>(static_cast<float>(mY) + 135 * gScale),
                        static_cast<int>(w), static_cast<int>(h));
    }
}

void CDeleteUserDialog::DrawContent(Graphics* g)
{
    g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
    g->SetColor(Color(255, 255, 255));
    DrawCentredLine(g, DialogText(5), mWidth, Scaled(42));
    // The player's name is drawn as a second centred line under the question.
    DrawCentredLine(g, mPlayerName, mWidth, Scaled(105));
}

void CDeleteUserDialog::ButtonDepress(int theId)
{
    // Other ids, and any press once closing has begun, are ignored.
    if ((theId != kYes && theId != kNo) || mClosing)
        return;
    // Only yes deletes. Without a user manager, yes just closes like no.
    if (theId == kYes && gAppBase != nullptr && gAppBase->GetUserManager() != nullptr)
    {
        gAppBase->GetUserManager()->DeleteProfile(mPlayerName);
        if (auto* aList = dynamic_cast<CUserManagerDialog*>(gAppBase->FindDialog(kDialogUserManager)))
            aList->RefreshList();
    }
    StartClose();
}

// The player list is shown again only while profiles remain. Deleting the last one leaves nothing
// shown from here.
void CDeleteUserDialog::OnClosed()
{
    if (gAppBase != nullptr && gAppBase->GetUserManager() != nullptr &&
        gAppBase->GetUserManager()->GetProfileCount() > 0)
        gAppBase->ShowUserManagerDialog();
}

} // namespace Vorn
