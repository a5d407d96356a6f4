// The store's events between levels, as the update, drawing and mouse call
// them: the keeper figure of the first visits, the awards place, and the
// return from a mini-game. The tutorial steps, idle phrases, letters, cups
// and the mini-game launch are still to come; their calls are in place and
// do nothing yet.
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/scene/DrawableObject.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreBoard.h"
#include "game/store/StoreItemScenes.h"

namespace Vorn
{

namespace
{

void SetTableKeepersEnabled(bool isEnabled)
{
    for (const char* aTable : kCentralTableScenes)
        if (CDrawableObject* aKeeper = FindInItemScene(aTable, "morvin"))
        {
            if (isEnabled)
                aKeeper->Enable();
            else
                aKeeper->Disable(true);
        }
}

} // namespace

void CStoreBoard::SetUpTutorial()
{
    CPlayerProfile* aProfile = gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr;
    if (aProfile == nullptr)
        return;
    gCentralTableGuided = false;
    SetTableKeepersEnabled(true);
    if (aProfile->HasPurchase("central_table") || mStoreKeeper != nullptr)
        return;
    // Until the central table is bought the keeper stands in the store
    // himself, beside the place where the table will go.
    mStoreKeeper = new CDrawableObject("images/store/persons/morvin_tutorial/morvin_1", this);
    mStoreKeeper->SetCentre(755, 645);
    AddObject(mStoreKeeper);
}

void CStoreBoard::UpdateTutorial() { UpdateKeeperPose(); }

void CStoreBoard::UpdateIdlePhrases() {}

void CStoreBoard::UpdateLetter() {}

void CStoreBoard::UpdateCups() {}

void CStoreBoard::LaunchMiniGame() {}

void CStoreBoard::TutorialClick(int, int) {}

void CStoreBoard::SaveTutorialState() {}

void CStoreBoard::DrawLetter(Graphics*) {}

void CStoreBoard::DrawProgressPanel(Graphics*) {}

void CStoreBoard::CheckAwardsPlace()
{
    for (const char* aName : {"awards_place_1_1", "awards_place_2_1", "awards_place_3_1"})
        if (CDrawableObject* anObject = FindObject(aName))
        {
            mAwardsPlaceBought = anObject->IsEnabled();
            return;
        }
}

bool CStoreBoard::IsMouseOverAwardsPlace()
{
    if (mDesignMode || mVariantChoiceOpen || mLetter != nullptr)
        return false;
    CheckAwardsPlace();
    if (!mAwardsPlaceBought)
        return false;
    for (int anId : {18, 13, 16, 15, 14, 17, 2, 19, 8, 12})
        if (IsDialogOpen(anId))
            return false;
    return IsMouseIn(834, 550, 1024, 705);
}

void CStoreBoard::OnMiniGameClosed(const std::string& theName)
{
    for (ButtonWidget* aButton : {mStartButton, mDesignButton})
        if (aButton != nullptr)
            aButton->mMouseVisible = true;
    mOfferPanelEnabled = true;
    if (gAppBase != nullptr && gAppBase->mWidgetManager != nullptr)
        gAppBase->mWidgetManager->SetFocus(this);
    if (theName != "trinkets")
        return;
    for (const char* aTable : kCentralTableScenes)
        for (const char* aPart : {"support_for_trinkets", "support_for_trinkets_2"})
            if (CDrawableObject* anObject = FindInItemScene(aTable, aPart))
                anObject->Enable();
}

} // namespace Vorn
