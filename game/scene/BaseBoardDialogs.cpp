// The board's openers of the common dialogs: background image, size by
// gScale, centred on the board, registered under its id and focused. The
// dialog classes register their constructors with CBaseBoard::SetDialogMaker.
#include <map>

#include "framework/graphics/Image.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

namespace
{

// Makers registered by dialog id. A function-local static is built on first use, so SetDialogMaker
// may run during another file's static initialisation without depending on file order.
std::map<int, CBaseBoard::DialogMaker>& GetMakers()
{
    static std::map<int, CBaseBoard::DialogMaker> aMakers;
    return aMakers;
}

} // namespace

// Registering again under the same id replaces the earlier maker. An empty function makes
// OpenBoardDialog return null for that id.
void CBaseBoard::SetDialogMaker(int theDialogId, DialogMaker theMaker) { GetMakers()[theDialogId] = std::move(theMaker); }

Dialog* CBaseBoard::OpenBoardDialog(int theDialogId, const std::string& theBackground, const BoardDialogArgs& theArgs)
{
    // Nothing is built when there is no application, no maker for the id, or an empty maker; the
    // opener then gets null.
    auto aMaker = GetMakers().find(theDialogId);
    if (gAppBase == nullptr || aMaker == GetMakers().end() || !aMaker->second)
        return nullptr;
    // A missing background still lets the dialog be made; it is then sized 0 x 0 at the board's
    // centre.
    Image* aBackground = gAppBase->GetImage(theBackground, true);
    Dialog* aDialog = aMaker->second(aBackground, theArgs);
    if (aDialog == nullptr)
        return nullptr;
    // The halves of the dialog's size are taken before truncating, the
    // board's are whole pixels.
    float aWidth = aBackground != nullptr ? aBackground->mWidth * gScale : 0;
    float aHeight = aBackground != nullptr ? aBackground->mHeight * gScale : 0;
    // Example: a board 1025 wide halves to 512. A background 300 wide at gScale 1.5 is 450 wide,
    // so x = 512 - 225 = 287.
    float x = static_cast<float>(mWidth / 2) - aWidth / 2;
    float y = static_cast<float>(mHeight / 2) - aHeight / 2;
    aDialog->Resize(static_cast<int>(x), static_cast<int>(y), static_cast<int>(aWidth), static_cast<int>(aHeight));
    // Registration under the id is what FindDialog looks up, for example IsHelpHeldBack's test for
    // an open help bubble.
    gAppBase->AddDialog(theDialogId, aDialog);
    if (gAppBase->mWidgetManager != nullptr)
        gAppBase->mWidgetManager->SetFocus(aDialog);
    return aDialog;
}

Dialog* CBaseBoard::ShowCompetitionLoseDialog(int theReasonTextId, const std::string& theCupName,
                                              const std::string& theCupKind)
{
    BoardDialogArgs anArgs;
    anArgs.mTextId = theReasonTextId;
    anArgs.mCupName = theCupName;
    anArgs.mCupKind = theCupKind;
    return OpenBoardDialog(DialogId::CompetitionLose, "images/interface/comp_lose_screen/comp_lose_screen", anArgs);
}

Dialog* CBaseBoard::ShowLoseDialog(int theTextId)
{
    BoardDialogArgs anArgs;
    anArgs.mTextId = theTextId;
    return OpenBoardDialog(DialogId::Lose, "images/interface/help_dialog/helpdialog_back", anArgs);
}

Dialog* CBaseBoard::ShowOptionsDialog(bool theInMenu, bool theExitToMainMenu)
{
    BoardDialogArgs anArgs;
    anArgs.mInMenu = theInMenu;
    anArgs.mExitToMainMenu = theExitToMainMenu;
    // The in-menu flag chooses the background and is also handed to the dialog itself.
    return OpenBoardDialog(DialogId::Options,
                           theInMenu ? "images/interface/in_game_options/in_menu_options"
                                     : "images/interface/in_game_options/in_game_options_back",
                           anArgs);
}

Dialog* CBaseBoard::ShowHelpDialog(int theTextId, const std::string& theMarker)
{
    BoardDialogArgs anArgs;
    anArgs.mTextId = theTextId;
    anArgs.mMarker = theMarker;
    return OpenBoardDialog(DialogId::Help, "images/interface/help_dialog/helpdialog_back", anArgs);
}

} // namespace Vorn
