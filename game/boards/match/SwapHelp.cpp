// The help bubbles of new cell kinds and collect parts, the collect part
// that rises through the grid, and the stones that come with it.
#include "framework/widgets/Dialog.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"
#include "game/scene/SceneObjectLinks.h"

namespace Vorn
{

void ShowSwapCellHelp(int theTextId, CSwapCell* theCell)
{
    if (gAppBase == nullptr)
        return;
    auto* aBoard = dynamic_cast<CBaseBoard*>(gAppBase->GetCurrentBoard());
    if (aBoard == nullptr)
        return;
    Dialog* aDialog = aBoard->ShowHelpDialog(theTextId, "");
    // Beside the cell, half a cell off its centre, so the bubble leaves the
    // cell itself in view.
    if (auto* aPointing = dynamic_cast<CHelpPointing*>(aDialog); aPointing != nullptr && theCell != nullptr)
    {
        Vector2 aCentre = theCell->GetCentre();
        aPointing->PointAtCell(aCentre.x, aCentre.y);
    }
}

void CSwapCellManager::ShowNewCellHelp()
{
    if (mState != kSwapIdle || !AllSettled() || CBaseBoard::IsHelpHeldBack())
        return;
    for (auto it = mPendingHelps.begin(); it != mPendingHelps.end(); ++it)
    {
        CSwapCell* aCell = FindCellByName(it->first);
        if (aCell == nullptr)
            continue;
        if (CPlayerProfile* aProfile = gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr)
            aProfile->SetFlag("new_cell_help_" + it->first, "complete");
        ShowSwapCellHelp(it->second.mTextId, aCell);
        mPendingHelps.erase(it);
        return;
    }
}

void CSwapCellManager::RaiseCollectPart()
{
    if (mCollectPartNames.empty() || !mMoveUpTimeSet)
        return;
    mMoveUpTimer += gFrameTime;
    if (!(mMoveUpTimer > mMoveUpInterval))
        return;
    // It rises only on a grid at rest; until then its timer runs on.
    if (mState != kSwapIdle || !AllSettled())
        return;
    mMoveUpInterval += 0.7f;
    mMoveUpTimer = 0;
    CSwapCell* aPart = FindCellByName(*mCollectPartNames.begin());
    if (aPart == nullptr || aPart->GetRow() == 0 || aPart->GetRow() == gSwapGridRows - 1)
        return;
    CSwapCell* anAbove = GetCell(aPart->GetColumn(), aPart->GetRow() - 1);
    if (anAbove == nullptr)
        return;
    Vector2 aCentre = aPart->GetCentre();
    StartSceneEffect(aCentre.x, aCentre.y, "move_up");
    StartSwap(anAbove, aPart, false, gGameSettings.mMoveUpMoveSpeed);
}

void CSwapCellManager::TurnFreeCellsToStone()
{
    for (const CSwapFreeCell& anEntry : mFreeCellsAfterCollectPart)
        if (CSwapFreeCell* aCell = FindFreeCell(anEntry.x, anEntry.y))
        {
            aCell->health = anEntry.health;
            StartSceneEffect(216.0f + 74 * anEntry.x + 37, 87.0f + 74 * anEntry.y + 37, "change_to_stone");
        }
}

} // namespace Vorn
