// The player list: its buttons, list and scrollbar, the refill from the
// players, and the dialog its close leads to.
#include "game/dialogs/UserManagerDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/ListWidget.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/dialogs/PlayerWidgets.h"

namespace Vorn
{

namespace
{

// Button ids; the constructor reads their labels as kLabels[id - 1], so the ids must stay 1 to 3.
constexpr int kChoose = 1;
constexpr int kNewPlayer = 2;
constexpr int kDeletePlayer = 3;

// Null when there is no app, and every caller checks for that.
CUserManager* Users() { return gAppBase != nullptr ? gAppBase->GetUserManager() : nullptr; }

} // namespace

GameDialogStyle PlayerDialogStyle(bool theFocusTest)
{
    GameDialogStyle aStyle;
    aStyle.mZoomLength = 0.5f;
    aStyle.mScaledMargin = true;
    aStyle.mFocusTest = theFocusTest;
    aStyle.mStandardCursor = false;
    return aStyle;
}

CUserManagerDialog::CUserManagerDialog(Image* theBackground)
    : CGameDialog(theBackground, kDialogUserManager, true, PlayerDialogStyle(true))
{
    mDoFinger = false;
    const int kLabels[] = {26, 27, 28};
    // All three buttons use the same new-player picture and differ only in their labels.
    for (int anId : {kChoose, kNewPlayer, kDeletePlayer})
        SetButtonLabel(MakeButton(anId, "images/interface/user_manager_dialog/button_new_player", false),
                       DialogText(kLabels[anId - 1]));

    // The list and the scrollbar both have id 1; ListClicked and ScrollPosition compare against
    // each widget's own mId.
    mList = new ListWidget(1, gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr, this);
    mList->mDrawOutline = false;
    mList->SetColor(ListWidget::COLOR_TEXT, Color(255, 255, 255));
    for (int aColor : {ListWidget::COLOR_HILITE, ListWidget::COLOR_SELECT, ListWidget::COLOR_SELECT_TEXT})
        mList->SetColor(aColor, Color(62, 208, 230));
    mList->mJustify = ListWidget::JUSTIFY_CENTER;
    mList->mSelectionImage = DialogImage("images/interface/user_manager_dialog/select_line");
    mList->mSelectionImageScale = gScale;
    mScrollbar = new CScrollbarWidget(1, this, DialogImage("images/interface/user_manager_dialog/slider"));
    // The list keeps the scrollbar so that its own scrolling moves the thumb.
    mList->mScrollbar = mScrollbar;
    AddOwnWidget(mList);
    AddOwnWidget(mScrollbar);
}

void CUserManagerDialog::AddedToManager(WidgetManager* theManager)
{
    CGameDialog::AddedToManager(theManager);
    // Filled when added to the manager, so the list shows the players as they are now.
    RefreshList();
}

void CUserManagerDialog::RefreshList()
{
    // Cleared first, so repeated refills from PlaceWidgets do not duplicate lines.
    mList->RemoveAll();
    CUserManager* aUsers = Users();
    if (aUsers == nullptr)
        return;
    for (int i = 0; i < aUsers->GetProfileCount(); i++)
        mList->AddLine(aUsers->GetProfileAt(i)->mName, true);
    int aCurrent = mList->GetLineIndex(aUsers->GetCurrentName());
    if (aCurrent != -1)
        mList->SetSelect(aCurrent);
    else if (mList->GetLineCount() > 0)
        mList->SetSelect(0);
    mScrollbar->SetValue(aCurrent - 4 < 0 ? 0 : aCurrent - 4);
}

void CUserManagerDialog::PlaceWidgets()
{
    const int cx = mX + mWidth / 2;
    const float aBottom = static_cast<float>(mY + mHeight);
    // Buttons are centred by theSizeImage's width but sized by their own picture, and are placed
    // theUp design pixels above the dialog bottom. Choose and Delete both centre by the delete
    // picture.
    auto Place = [&](int anId, float theUp, Image* theSizeImage) {
        DialogButton* aButton = GetButton(anId);
        if (aButton == nullptr || aButton->mButtonImage == nullptr || theSizeImage == nullptr)
            return;
        aButton->Resize(static_cast<int>(static_cast<float>(cx) - gScale * static_cast<float>(theSizeImage->mWidth / 2)),
                        static_cast<int>(aBottom - theUp * gScale), Scaled(static_cast<float>(aButton->mButtonImage->mWidth)),
                        Scaled(static_cast<float>(aButton->mButtonImage->mHeight)));
    };
    DialogButton* aDelete = GetButton(kDeletePlayer);
    Image* aDeleteImage = aDelete != nullptr ? aDelete->mButtonImage : nullptr;
    Place(kNewPlayer, 46, GetButton(kNewPlayer) != nullptr ? GetButton(kNewPlayer)->mButtonImage : nullptr);
    Place(kDeletePlayer, 88, aDeleteImage);
    Place(kChoose, 131, aDeleteImage);
    mList->Resize(mX + Scaled(23), mY + Scaled(65), Scaled(221), Scaled(164));
    const int aThumbWidth = mScrollbar->mThumb != nullptr ? mScrollbar->mThumb->mWidth : 0;
    mScrollbar->Resize(mX + mWidth - Scaled(52), mY + Scaled(74), Scaled(static_cast<float>(aThumbWidth)), Scaled(144));
    RefreshList();
}

void CUserManagerDialog::DrawContent(Graphics* g)
{
    g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
    g->SetColor(Color(255, 255, 255));
    DrawCentredLine(g, DialogText(9), mWidth, Scaled(35));
}

void CUserManagerDialog::ButtonDepress(int theId)
{
    const int aSelected = mList->mSelectIdx;
    // The selection index is checked against the line count before any name is read.
    const bool hasLine = aSelected >= 0 && aSelected < mList->GetLineCount();
    if (theId == kChoose)
    {
        // Choose with no line selected still closes the dialog.
        if (hasLine && Users() != nullptr)
            Users()->SelectProfile(mList->GetStringAt(aSelected));
    }
    else if (theId == kNewPlayer)
        mPendingAction = "create_user";
    else if (theId == kDeletePlayer)
    {
        // Without a line there is nobody to delete: the list only closes.
        if (hasLine)
        {
            mPendingAction = "delete_user";
            mNameToDelete = mList->GetStringAt(aSelected);
        }
    }
    else
        return;
    // Every known button closes the dialog; unknown ids returned earlier.
    StartClose();
}

void CUserManagerDialog::ListClicked(int theId, int theIndex, int theClickCount)
{
    // Only single clicks change the selection.
    if (theId == mList->mId && theClickCount == 1)
        mList->SetSelect(theIndex);
}

void CUserManagerDialog::ScrollPosition(int theId, double thePosition)
{
    if (theId == mScrollbar->mId)
        mList->ScrollPosition(theId, thePosition);
}

void CUserManagerDialog::OnClosed()
{
    // Choose leaves no pending action, so only create and delete open a follow-up dialog.
    if (gAppBase == nullptr)
        return;
    if (mPendingAction == "create_user")
        gAppBase->ShowCreateUserDialog();
    else if (mPendingAction == "delete_user")
        gAppBase->ShowDeleteUserDialog(mNameToDelete);
}

} // namespace Vorn
