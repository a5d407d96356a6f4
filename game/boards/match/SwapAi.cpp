// The computer opponent's turn on a shared swap grid: it waits while hint
// messages show, chooses a move, selects its first cell after a pause and
// swaps after a longer one, unless it mixes the grid or casts its net with
// the charges the board collects for it.
#include "framework/core/Random.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"

namespace Vorn
{

namespace
{

// The step a charge has reached: 0 below the first of the four, else 1 to 4.
int ChargeStep(int theCharge, const int theSteps[4])
{
    int aStep = 0;
    while (aStep < 4 && theCharge >= theSteps[aStep])
        aStep++;
    return aStep;
}

} // namespace

void CSwapCellManager::AiTurnStep()
{
    if (mBoard != nullptr && mBoard->HasHintMessages())
    {
        mAiTimer = 0;
        return;
    }
    // A chosen pair that no longer stands on the grid side by side is
    // chosen afresh.
    CSwapCellPair aPair = GetAiChosenPair();
    if (aPair.mFirst == nullptr || aPair.mSecond == nullptr || !AreNeighbours(aPair.mFirst, aPair.mSecond))
    {
        mAiChosen = CSwapCellRefPair();
        ChooseAiMove();
        return;
    }
    mAiTimer += gFrameTime;
    bool aBonusUsed = mAiUsedNet || mAiUsedMix;
    if (mAiTimer >= gGameSettings.mAiTimeBeforeSelect && GetSelectedCell() == nullptr && !aBonusUsed)
    {
        if (AiTryMix())
        {
            mAiChosen = CSwapCellRefPair();
            mAiUsedMix = true;
        }
        else if (AiTryNet())
        {
            mAiChosen = CSwapCellRefPair();
            mAiUsedNet = true;
        }
        else
            SelectCell(aPair.mFirst);
    }
    if (mAiTimer >= gGameSettings.mAiTimeBeforeSwap && GetSelectedCell() != nullptr && !mAiUsedNet && !mAiUsedMix)
        DoAiSwap();
}

bool CSwapCellManager::AiTryMix()
{
    if (mBoard == nullptr)
        return false;
    int aCharge = static_cast<int>(mBoard->GetAiMixCharge());
    int aStep = ChargeStep(aCharge, gGameSettings.mMixCellsFourSteps);
    if (aStep == 0)
        return false;
    if (RandomFloat(100) > mUseMixCoeff)
        return false;
    int aCount = gGameSettings.mMixCellsValueSteps[aStep - 1];
    mAiChosen = CSwapCellRefPair();
    mAiTimer = 0;
    ClearSelection();
    MixCells(aCount, false);
    mBoard->ClearAiMixCharge();
    return true;
}

bool CSwapCellManager::AiTryNet()
{
    if (mBoard == nullptr)
        return false;
    int aCharge = static_cast<int>(mBoard->GetAiNetCharge());
    int aStep = ChargeStep(aCharge, gGameSettings.mNetFourSteps);
    if (aStep == 0)
        return false;
    if (RandomFloat(100) > mUseNetCoeff)
        return false;
    static const int kNetSizes[4] = {1, 3, 8, 9};
    int aSize = kNetSizes[aStep - 1];
    CSwapCell* aTarget = nullptr;
    for (const auto& [aName, aNeed] : mAiNeed)
        if (GetAiCount(aName) < aNeed)
            if ((aTarget = FindCellByName(aName)) != nullptr)
                break;
    if (aTarget == nullptr)
        return false;
    CSwapCellSet aCells = NetCells(aSize, aTarget);
    if (aCells.empty())
        return false;
    Shoot(aCells);
    mBoard->ClearAiNetCharge();
    mAiChosen = CSwapCellRefPair();
    mAiTimer = 0;
    ClearSelection();
    return true;
}

void CSwapCellManager::DoAiSwap()
{
    CSwapCellPair aPair = GetAiChosenPair();
    if (aPair.mFirst == nullptr || aPair.mSecond == nullptr || !AreNeighbours(aPair.mFirst, aPair.mSecond))
    {
        // The pair changed under the opponent: it chooses again next step.
        mAiChosen = CSwapCellRefPair();
        ClearSelection();
        return;
    }
    StartSwap(aPair.mFirst, aPair.mSecond, true, gGameSettings.mSwapCellMoveSpeed);
    mAiChosen = CSwapCellRefPair();
    mAiTimer = 0;
    ClearSelection();
    mState = kSwapSwapping;
}

} // namespace Vorn
