// The dialogs the application opens itself, and the low frame-rate watch.
#include "framework/graphics/Image.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"

namespace Vorn
{

// Setting a maker again for the same id replaces the earlier one; an id with no maker, or an empty
// one, makes OpenGameDialog return before anything is fetched or opened.
void CGameApp::SetDialogMaker(int theDialogId, DialogMaker theMaker) { mDialogMakers[theDialogId] = std::move(theMaker); }

void CGameApp::OpenGameDialog(int theDialogId, const std::string& theBackground, Placement thePlacement,
                              const std::wstring& theName)
{
    auto aMaker = mDialogMakers.find(theDialogId);
    if (aMaker == mDialogMakers.end() || !aMaker->second)
        return;
    // The maker receives the background even when it is null, and a null background then gives a
    // zero-sized dialog at the window's centre.
    Image* aBackground = GetImage(theBackground, true);
    Dialog* aDialog = aMaker->second(aBackground, theName);
    if (aDialog == nullptr)
        return;
    // The size is the background's pixels times gScale: a 400 x 300 background at gScale 1.25
    // gives a 500 x 375 dialog.
    float aWidth = aBackground != nullptr ? aBackground->mWidth * gScale : 0;
    float aHeight = aBackground != nullptr ? aBackground->mHeight * gScale : 0;
    float x = mWidth / 2 - aWidth / 2;
    float y = mHeight / 2 - aHeight / 2;
    // CentredLower keeps the centred x and moves down 100 design pixels (125 at gScale 1.25);
    // TrophyRoom keeps the centred y but centres x on the scaled design width, 1024 x gScale, not
    // on the window width.
    if (thePlacement == Placement::CentredLower)
        y += 100 * gScale;
    else if (thePlacement == Placement::TrophyRoom)
        x = gDesignSize[0] * gScale / 2 - aWidth / 2;
    aDialog->Resize(static_cast<int>(x), static_cast<int>(y), static_cast<int>(aWidth), static_cast<int>(aHeight));
    AddDialog(theDialogId, aDialog);
    mWidgetManager->SetFocus(aDialog);
}

void CGameApp::ShowUserManagerDialog()
{
    OpenGameDialog(kDialogUserManager, "images/interface/user_manager_dialog/change_player", Placement::Centred);
}

void CGameApp::ShowTrophyRoomDialog()
{
    OpenGameDialog(kDialogTrophyRoom, "images/interface/trophy_room_screen/trophyroom_background",
                   Placement::TrophyRoom);
}

void CGameApp::ShowLowFpsDialog()
{
    OpenGameDialog(kDialogLowFps, "images/interface/dialog/dialog", Placement::CentredLower);
}

void CGameApp::ShowCreateUserDialog()
{
    OpenGameDialog(kDialogCreateUser, "images/interface/create_user_dialog/new_player", Placement::CentredLower);
}

void CGameApp::ShowDeleteUserDialog(const std::wstring& theName)
{
    OpenGameDialog(kDialogDeleteUser, "images/interface/delete_player_dialog/delete_player", Placement::CentredLower,
                   theName);
}

void CGameApp::CheckLowFps()
{
    // The flag is set before the dialog opens, so it is offered at most once per run, even when no
    // maker exists and nothing appears; it also waits while any dialog is open or custom cursors
    // are off.
    if (mLowFpsSeconds > 5.0f && !gLowFpsDialogShown && mCustomCursorsEnabled && mDialogList.empty())
    {
        gLowFpsDialogShown = true;
        ShowLowFpsDialog();
    }
}

} // namespace Vorn
