// The swap cell manager's life, its per-step machine (swap, swap back,
// cascades, refill, end of the move), input, turns and goal checks.
#include "game/boards/match/SwapCellManager.h"

#include <cmath>

#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/app/XmlNode.h"
#include "game/boards/match/SwapBoard.h"
#include "game/scene/SceneObjectLinks.h"

namespace Vorn
{

// The serial counter is zeroed before BuildBoard makes any cell, so this board's serials start
// afresh. Settings are loaded before the board is built, and the first-level rule runs only once
// the grid exists.
CSwapCellManager::CSwapCellManager(const CXmlNode& theSettings, CSwapBoard* theBoard) : mBoard(theBoard)
{
    gSwapCellCounter = 0;
    LoadSettings(theSettings);
    // Each new-cell help is kept pending unless the current profile marks its flag as "complete".
    // With no app or no profile, every help stays pending.
    CPlayerProfile* aProfile = gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr;
    for (const auto& aHelp : gNewCellsHelp)
        if (aProfile == nullptr || aProfile->GetFlag("new_cell_help_" + aHelp.first) != "complete")
            mPendingHelps[aHelp.first] = aHelp.second;
    BuildBoard();
    if (mBoard != nullptr && PathsEqual(mBoard->GetLevelPath(), kSwapFirstLevelPath))
        ApplyFirstLevelRule();
}

// UpdateSelectionMarks may have switched the loop sound on for an electric cell, so it is switched
// off here before the cells are deleted.
CSwapCellManager::~CSwapCellManager()
{
    if (gAppBase != nullptr)
        gAppBase->SetScatLoopActive(false);
    for (CSwapCell* aCell : mGrid)
        delete aCell;
    mGrid.clear();
}

// Advances the animation of every cell on the grid, then moves the selection rings, the flying
// icons and the stones. Empty slots are skipped through GetCell returning null.
void CSwapCellManager::UpdateCells()
{
    for (int c = 0; c < gSwapGridColumns; c++)
        for (int r = 0; r < gSwapGridRows; r++)
            if (CSwapCell* aCell = GetCell(c, r))
                aCell->AdvanceAnimation();
    UpdateSelectionMarks();
    UpdateFlights();
    UpdateFreeCells();
}

void CSwapCellManager::Update(bool isActive)
{
    // Cells update and fading pieces shrink even when the board is inactive. The state machine
    // below runs only when it is active.
    CSwapCell* aSelected = Find(mSelected);
    for (int c = 0; c < gSwapGridColumns; c++)
        for (int r = 0; r < gSwapGridRows; r++)
            if (CSwapCell* aCell = GetCell(c, r))
                aCell->Update(aCell == aSelected);
    UpdateFadingPieces();
    if (!isActive)
        return;
    // Once every player goal shows as reached and no collect part is still rising, the machine
    // stops. This is the same condition IsWinReady waits on.
    if (PlayerGoalsShown() && mCollectParts.empty())
        return;
    if (!mCompetition && IsFirstSwapReady())
        TakeQueuedSwap();

    // -1 marks the move count as stale. It is recounted once when the grid turns idle, counting
    // only up to kSwapFewMovesLimit + 1; with a limit of 1 the result tells 0, 1 and "2 or more"
    // apart.
    if (mState != kSwapIdle)
        mAvailableMoves = -1;
    else
    {
        if (mAvailableMoves == -1)
            mAvailableMoves = CountAvailableMoves(kSwapFewMovesLimit + 1);
        // The pairs kept for the swap-back check are dropped only when the grid is idle and every
        // cell has finished its bounce.
        if (AllSettled() && !mSwappedPairs.empty())
            mSwappedPairs.clear();
    }

    if (mState == kSwapSwapping)
    {
        // No hint is kept while cells swap or lines resolve.
        mHint = CSwapCellRefPair();
        SwappingStep();
    }
    else if (mState == kSwapResolving)
    {
        mHint = CSwapCellRefPair();
        ResolvingStep();
    }
    else if (!mCompetition || !mAiTurn)
    {
        if (mBoard != nullptr && mBoard->IsNetMode())
            for (CSwapCell* aCell : NetCells(mBoard->GetNetSize(), nullptr))
                aCell->Shake();
        // In single play the queue keeps its remaining pairs. In a competition one queued swap is
        // taken per turn and the rest are discarded.
        if (!mCompetition)
        {
            if (!mSwapQueue.empty())
                TakeQueuedSwap();
            mHelpTimer += gFrameTime;
        }
        else
        {
            mHelpTimer += gFrameTime;
            if (!mSwapQueue.empty())
            {
                TakeQueuedSwap();
                mSwapQueue.clear();
            }
        }
    }
    else
        AiTurnStep();

    UpdateHint();
    ShowNewCellHelp();
    RaiseCollectPart();
}

// Always true outside a competition. In a competition the player may act only on their own turn
// and only while the grid is idle.
bool CSwapCellManager::IsActionAllowed() const { return !mCompetition || (mState == kSwapIdle && !mAiTurn); }

void CSwapCellManager::MouseDown(int x, int y, int theClickCode)
{
    // Click code -1 only clears the selection.
    if (theClickCode == -1)
    {
        mSelected = CSwapCellRef();
        return;
    }
    if (!IsActionAllowed() || PlayerGoalsReached())
        return;
    // In net mode a click fires the net at the cells NetCells returns and ends net mode; where the
    // click lands is not used.
    if (mBoard != nullptr && mBoard->IsNetMode())
    {
        CSwapCellSet aCells = NetCells(mBoard->GetNetSize(), nullptr);
        if (!aCells.empty())
        {
            Shoot(aCells);
            mBoard->EndNetMode();
            mHelpTimer = 0;
        }
        return;
    }
    CSwapCell* aCell = CellAtPoint(x, y);
    if (aCell == nullptr)
    {
        mSelected = CSwapCellRef();
        return;
    }
    // Locked or chained cells can be neither selected nor swapped.
    if (aCell->GetConfig().locked || aCell->GetConfig().onChain)
        return;
    // First click selects and anchors the drag. Clicking the selected cell again re-anchors the
    // drag. Clicking a neighbour queues the swap and clears the selection. Any other cell takes
    // the selection.
    CSwapCell* aSelected = Find(mSelected);
    if (aSelected == nullptr)
    {
        SelectCell(aCell);
        mMouseDown = Vector2(static_cast<float>(x), static_cast<float>(y));
    }
    else if (aCell == aSelected)
        mMouseDown = Vector2(static_cast<float>(x), static_cast<float>(y));
    else if (AreNeighbours(aSelected, aCell))
    {
        mSwapQueue.push_back({mSelected, CSwapCellRef(aCell)});
        mHelpTimer = 0;
        mSelected = CSwapCellRef();
    }
    else
    {
        SelectCell(aCell);
        mMouseDown = Vector2(static_cast<float>(x), static_cast<float>(y));
    }
}

void CSwapCellManager::MouseDrag(int x, int y)
{
    CSwapCell* aSelected = Find(mSelected);
    if (aSelected == nullptr || PlayerGoalsReached() || !IsActionAllowed())
        return;
    float dx = x - mMouseDown.x, dy = y - mMouseDown.y;
    int aColumn = aSelected->GetColumn(), aRow = aSelected->GetRow();
    // A drag needs more than 12 pixels, and a horizontal drag wins a tie. For example, dx 15 and
    // dy 15 picks the column neighbour, while dx 10 and dy 20 picks the row neighbour. A drag off
    // the grid's edge does nothing.
    if (std::fabs(dx) > 12 && std::fabs(dy) <= std::fabs(dx))
    {
        if (dx > 0 && aColumn + 1 < gSwapGridColumns)
            aColumn++;
        else if (dx < 0 && aColumn - 1 >= 0)
            aColumn--;
        else
            return;
    }
    else if (std::fabs(dy) > 12 && std::fabs(dx) < std::fabs(dy))
    {
        if (dy > 0 && aRow + 1 < gSwapGridRows)
            aRow++;
        else if (dy < 0 && aRow - 1 >= 0)
            aRow--;
        else
            return;
    }
    else
        return;
    CSwapCell* aTarget = GetCell(aColumn, aRow);
    if (aTarget == nullptr || aTarget->GetConfig().locked || aTarget->GetConfig().onChain)
        return;
    mSwapQueue.push_back({mSelected, CSwapCellRef(aTarget)});
    mHelpTimer = 0;
    // The selection is cleared, so further dragging queues nothing until a new cell is selected.
    mSelected = CSwapCellRef();
}

void CSwapCellManager::SelectCell(CSwapCell* theCell)
{
    if (theCell == nullptr)
        return;
    PlaySceneSound("sounds/selection");
    mSelected = CSwapCellRef(theCell);
    // A mark left by a removed cell at the same address is replaced.
    auto aMarkFound = mSelectionMarks.find(theCell);
    // Rings are keyed by address, so the serial check tells a new cell at a reused address from
    // the old one.
    if (aMarkFound == mSelectionMarks.end() || aMarkFound->second.serial != theCell->GetSerial())
    {
        Vector2 aCentre = theCell->GetCentre();
        CSwapSelectionMark aMark;
        aMark.x = aCentre.x;
        aMark.y = aCentre.y;
        aMark.serial = theCell->GetSerial();
        mSelectionMarks[theCell] = aMark;
    }
}

void CSwapCellManager::UpdateSelectionMarks()
{
    bool anElectric = false;
    for (auto it = mSelectionMarks.begin(); it != mSelectionMarks.end();)
    {
        CSwapSelectionMark& aMark = it->second;
        // Without a matching live cell, a ring stays where it was last placed and only fades.
        aMark.angle += 1;
        // The key is only compared with the grid: its cell may be gone.
        CSwapCell* aCell = IsOnGrid(it->first) ? it->first : nullptr;
        bool aSame = aCell != nullptr && aCell->GetSerial() == aMark.serial;
        if (aSame)
        {
            Vector2 aCentre = aCell->GetCentre();
            aMark.x = aCentre.x;
            aMark.y = aCentre.y;
            if (aCell->GetConfig().electric)
                anElectric = true;
        }
        bool anErase = false;
        if (aSame && Find(mSelected) == aCell)
            aMark.alpha += 20;
        else
        {
            // Only a ring on the live selected cell grows, by 20 a step. Others lose 8 a step and
            // are erased at 0; from 255 this takes 32 steps.
            aMark.alpha -= 8;
            anErase = aMark.alpha <= 0;
        }
        aMark.alpha = Clamp(aMark.alpha, 0.0f, 255.0f);
        it = anErase ? mSelectionMarks.erase(it) : std::next(it);
    }
    // The loop sound plays while any ring sits on a live electric cell.
    if (gAppBase != nullptr)
        gAppBase->SetScatLoopActive(anElectric);
}

bool CSwapCellManager::CellOfAnyPair(const CSwapCell* theCell, const std::vector<CSwapCellRefPair>& thePairs) const
{
    for (const CSwapCellRefPair& aPair : thePairs)
        if (Find(aPair.mFirst) == theCell || Find(aPair.mSecond) == theCell)
            return true;
    return false;
}

void CSwapCellManager::TakeQueuedSwap()
{
    for (size_t i = 0; i < mSwapQueue.size(); i++)
    {
        CSwapCell* a = Find(mSwapQueue[i].mFirst);
        CSwapCell* b = Find(mSwapQueue[i].mSecond);
        // Only the first stale or non-adjacent pair found is erased per call, and nothing is
        // started in that call.
        if (a == nullptr || b == nullptr || !AreNeighbours(a, b))
        {
            mSwapQueue.erase(mSwapQueue.begin() + static_cast<long>(i));
            return;
        }
        // A pair whose cell still awaits its swap-back check waits in the queue.
        if (CellOfAnyPair(a, mSwappedPairs) || CellOfAnyPair(b, mSwappedPairs))
            continue;
        if (a->IsIdle() && b->IsIdle())
        {
            StartSwap(a, b, true, gGameSettings.mSwapCellMoveSpeed);
            // Remembered so SwappingStep can swap it back if it makes no line.
            mSwappedPairs.push_back({CSwapCellRef(a), CSwapCellRef(b)});
            if (a->GetConfig().electric)
                mElectricCell = CSwapCellRef(a);
            else if (b->GetConfig().electric)
                mElectricCell = CSwapCellRef(b);
            mState = kSwapSwapping;
            mSwapQueue.erase(mSwapQueue.begin() + static_cast<long>(i));
            return;
        }
    }
}

void CSwapCellManager::StartSwap(CSwapCell* a, CSwapCell* b, bool thePlaySound, float theSpeed)
{
    if (a == nullptr || b == nullptr)
        return;
    if (thePlaySound)
        PlaySceneSound("sounds/move");
    int ac = a->GetColumn(), ar = a->GetRow(), bc = b->GetColumn(), br = b->GetRow();
    // The grid slots are exchanged at once, so queries see the swapped grid while both cells are
    // still moving there.
    SetCell(bc, br, a);
    SetCell(ac, ar, b);
    a->MoveTo(bc, br, theSpeed);
    b->MoveTo(ac, ar, theSpeed);
    mState = kSwapSwapping;
}

// Runs only once every cell has reached its target.
void CSwapCellManager::SwappingStep()
{
    if (!AllIdle())
        return;
    CSwapCellSet aLines;
    FindLines(&aLines);
    bool aSwapBack = false;
    // Only a player's own swap can be swapped back; AI moves, mixes and shots keep their result.
    // Pairs with a cell in a line are accepted and dropped; any pair left made no line.
    if (!mAiTurn && !mMixInProgress && !mShotInProgress)
    {
        for (auto it = mSwappedPairs.begin(); it != mSwappedPairs.end();)
        {
            CSwapCell* a = Find(it->mFirst);
            CSwapCell* b = Find(it->mSecond);
            if (a == nullptr || b == nullptr || aLines.count(a) != 0 || aLines.count(b) != 0)
                it = mSwappedPairs.erase(it);
            else
                ++it;
        }
        aSwapBack = !mSwappedPairs.empty();
    }

    // If any pair must go back, lines found in this step are not removed now. They are found again
    // after the swap back.
    if (!aLines.empty() && !aSwapBack)
    {
        Resolve(aLines, true, true);
        mSwappedPairs.clear();
        // The electric cell discharges after the lines are removed.
        if (CSwapCell* anElectric = Find(mElectricCell))
            DischargeElectric(anElectric);
        mElectricCell = CSwapCellRef();
        DropCells();
        mState = kSwapResolving;
    }
    else if (aSwapBack)
    {
        for (const CSwapCellRefPair& aPair : mSwappedPairs)
        {
            CSwapCell* a = Find(aPair.mFirst);
            CSwapCell* b = Find(aPair.mSecond);
            StartSwap(a, b, true, gGameSettings.mSwapCellMoveSpeed);
            if (aPair.mFirst == mElectricCell || aPair.mSecond == mElectricCell)
                mElectricCell = CSwapCellRef();
        }
        mSwappedPairs.clear();
        if (DropCells())
            mState = kSwapResolving;
        else if (Refill(false))
            mState = kSwapResolving;
    }
    else
    {
        if (DropCells())
            mState = kSwapResolving;
        else
        {
            // A mix or a shot that removed nothing ends its move here.
            if (mMixInProgress || mShotInProgress)
                EndTurn();
            mState = Refill(false) ? kSwapResolving : kSwapIdle;
        }
    }
}

// On each idle step the bottom row is collected first. A queued swap then interrupts the cascade,
// new lines are removed and cells drop, and otherwise the grid refills. The move ends only when
// there is nothing left to refill.
void CSwapCellManager::ResolvingStep()
{
    if (!AllIdle())
        return;
    CollectBottomRow();
    if (!mSwapQueue.empty())
    {
        TakeQueuedSwap();
        mState = kSwapSwapping;
        return;
    }
    CSwapCellSet aLines;
    if (FindLines(&aLines))
    {
        Resolve(aLines, true, true);
        DropCells();
        mState = kSwapResolving;
        return;
    }
    if (!Refill(false))
    {
        mState = kSwapIdle;
        EndTurn();
        return;
    }
    CheckRefill();
}

// Mixes and shots cancel the bonus move, so in a competition the turn passes after them unless
// mKeepTurn is set. Both flags are reset at every end of a move.
void CSwapCellManager::EndTurn()
{
    mAiUsedNet = false;
    mAiUsedMix = false;
    if (mMixInProgress)
    {
        mBonusMove = false;
        mMixInProgress = false;
    }
    if (mShotInProgress)
    {
        mBonusMove = false;
        mShotInProgress = false;
    }
    if (mCompetition)
    {
        mAiTimer = 0;
        if (!mKeepTurn && !mBonusMove)
            mAiTurn = !mAiTurn;
        mSwapQueue.clear();
    }
    mBonusMove = false;
    mKeepTurn = false;
    // The opponent plans its next move afresh.
    mAiChosen = CSwapCellRefPair();
}

// With no goals this is true. A goal with no count entry counts as 0.
bool CSwapCellManager::PlayerGoalsReached() const
{
    for (const auto& aNeed : mPlayerNeed)
    {
        auto aCount = mPlayerCount.find(aNeed.first);
        if ((aCount != mPlayerCount.end() ? aCount->second : 0) < aNeed.second)
            return false;
    }
    return true;
}

bool CSwapCellManager::PlayerGoalsShown() const
{
    for (const auto& aNeed : mPlayerNeed)
    {
        auto aShown = mPlayerShown.find(aNeed.first);
        if ((aShown != mPlayerShown.end() ? aShown->second : 0) < aNeed.second)
            return false;
    }
    return true;
}

// Walks the player's goal names and compares the opponent's shown counts against mAiNeed. A name
// missing from mAiNeed needs 0.
bool CSwapCellManager::AiGoalsReached() const
{
    for (const auto& aNeed : mPlayerNeed)
    {
        auto aShown = mAiShown.find(aNeed.first);
        auto anAiNeed = mAiNeed.find(aNeed.first);
        if ((aShown != mAiShown.end() ? aShown->second : 0) < (anAiNeed != mAiNeed.end() ? anAiNeed->second : 0))
            return false;
    }
    return true;
}

bool CSwapCellManager::IsWinReady()
{
    if (PlayerGoalsShown() && mCollectParts.empty())
    {
        // The delay is never reset here, so time already gathered still counts if the condition
        // lapses and returns. The win comes once it exceeds 1.5.
        mWinDelay += gFrameTime;
        return mWinDelay > 1.5f;
    }
    return false;
}

void CSwapCellManager::ShowNoMovesDialog()
{
    if (mBoard != nullptr)
        mBoard->ShowNoTurnDialog();
}

} // namespace Vorn
