// New cells: the type of the next one, the refill from above with its check,
// regeneration, the first grid, the first level's oxygen move and the shuffle.
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"

#include <map>

namespace Vorn
{

namespace
{

// Passes of line removal after a grid is built or shuffled, and rounds of the
// first level's search for an oxygen move.
constexpr int kMaxLinePasses = 100;
constexpr int kMaxOxygenRounds = 100;
// Draws of a type at its "MaxEquals" limit before the drawn type is taken anyway.
constexpr int kMaxLimitedDraws = 10000;

} // namespace

bool CSwapCellManager::IsUnderChain(int theColumn, int theRow) const
{
    for (int r = 0; r < theRow; r++)
    {
        CSwapCell* aCell = GetCell(theColumn, r);
        if (aCell != nullptr && aCell->GetConfig().onChain)
            return true;
    }
    return false;
}

int CSwapCellManager::CountFillableSlots() const
{
    int aCount = 0;
    for (int c = 0; c < gSwapGridColumns; c++)
        for (int r = 0; r < gSwapGridRows; r++)
            if (GetCell(c, r) == nullptr && !IsFreeCell(c, r) && !IsUnderChain(c, r))
                aCount++;
    return aCount;
}

std::string CSwapCellManager::NextCellPath()
{
    // The collect part is born with the last slot a refill can fill.
    if (PlayerGoalsReached() && !mCollectParts.empty() && CountFillableSlots() == 1)
    {
        TurnFreeCellsToStone();
        std::string aPath = mCollectParts.front();
        mCollectParts.erase(mCollectParts.begin());
        CCellConfig aPart = mConfigCache.GetCellConfig(aPath);
        mPlayerNeed[aPart.name] = 1;
        mCollectPartNames.insert(aPart.name);
        CSwapCell* aHost = mCollectPartBirthX != -1 && mCollectPartBirthY != -1
                               ? GetCell(mCollectPartBirthX, mCollectPartBirthY)
                               : nullptr;
        if (aHost == nullptr)
            return aPath;
        aHost->ChangeType(aPart);
        aHost->StartFadeIn();
    }
    if (!mForcedCells.empty())
    {
        std::string aPath = mForcedCells.front();
        mForcedCells.erase(mForcedCells.begin());
        return aPath;
    }
    // The grid is counted once per choice, by type file, for all limits.
    std::map<int, int> aCounts;
    bool isCounted = false;
    return DrawCellType(mCellWeights, mCellWeightEntries, [&](const std::string& thePath) {
        auto aLimit = mTypeLimits.find(thePath);
        if (aLimit == mTypeLimits.end())
            return false;
        if (!isCounted)
        {
            for (CSwapCell* aCell : mGrid)
                if (aCell != nullptr)
                    aCounts[aCell->GetConfig().fileId]++;
            isCounted = true;
        }
        auto aCount = aCounts.find(mConfigCache.GetTypeId(thePath));
        return (aCount != aCounts.end() ? aCount->second : 0) >= aLimit->second;
    }, kMaxLimitedDraws);
}

bool CSwapCellManager::Refill(bool thePlaceAtOnce)
{
    bool aCreated = false;
    for (int c = 0; c < gSwapGridColumns; c++)
    {
        int aDelay = 0;
        for (int r = gSwapGridRows - 1; r >= 0; r--)
        {
            if (GetCell(c, r) != nullptr || IsFreeCell(c, r) || IsUnderChain(c, r))
                continue;
            // The first grid is part of the level's load: a new type's file
            // and picture are read here, so it gives way between cells.
            if (thePlaceAtOnce && LoadGivesWay())
                return aCreated;
            CCellConfig aType = mConfigCache.GetCellConfig(NextCellPath());
            CSwapCell* aCell = new CSwapCell(aType, this);
            SetCell(c, r, aCell);
            if (thePlaceAtOnce)
                aCell->PlaceAt(c, r);
            else
                aCell->BirthAt(c, r, aDelay);
            aDelay++;
            aCreated = true;
        }
    }
    return aCreated;
}

void CSwapCellManager::CheckRefill()
{
    CSwapCellPair aScratch;
    auto HasMove = [&] { return FindThreeSwapHorizontal(-1, aScratch) || FindThreeSwapVertical(-1, aScratch); };
    bool aBad = false;
    if (HasFallingLine())
    {
        mRefillRejections++;
        aBad = true;
    }
    else if (HasMove())
        mRefillRejections = 0;
    else
    {
        mRefillRejections++;
        aBad = true;
    }
    if (mRefillRejections > 4)
    {
        aBad = false;
        mRefillRejections = 0;
    }
    for (int i = 1; i <= 25 && aBad; i++)
    {
        RegenerateFalling();
        aBad = (i < 15 && HasFallingLine()) || !HasMove();
    }
}

void CSwapCellManager::Regenerate(const CSwapCellSet& theCells)
{
    for (CSwapCell* aCell : theCells)
        if (!IsPearlCellName(aCell->GetConfig().name))
            aCell->ChangeType(mConfigCache.GetCellConfig(NextCellPath()));
}

void CSwapCellManager::RegenerateFalling()
{
    for (int c = 0; c < gSwapGridColumns; c++)
        for (int r = 0; r < gSwapGridRows; r++)
        {
            CSwapCell* aCell = GetCell(c, r);
            if (aCell != nullptr && !aCell->IsIdle() && !aCell->GetConfig().collectPart &&
                !IsPearlCellName(aCell->GetConfig().name))
                aCell->ChangeType(mConfigCache.GetCellConfig(NextCellPath()));
        }
}

void CSwapCellManager::RemoveReadyLines()
{
    for (int aPass = 0; aPass < kMaxLinePasses && !LoadGivesWay(); aPass++)
    {
        CSwapCellSet aLines;
        if (!FindLines(&aLines))
            return;
        Regenerate(aLines);
    }
}

void CSwapCellManager::BuildBoard()
{
    if (mCompetition)
        mAiNeed = mPlayerNeed;
    mGrid.assign(static_cast<size_t>(gSwapGridColumns * gSwapGridRows), nullptr);
    Refill(true);
    RemoveReadyLines();
}

bool CSwapCellManager::HasOxygenMove()
{
    int anOxygen = mConfigCache.GetTypeId("oxygen");
    CSwapCellPair aPair;
    return FindThreeSwapHorizontal(anOxygen, aPair) || FindThreeSwapVertical(anOxygen, aPair);
}

void CSwapCellManager::ApplyFirstLevelRule()
{
    // Bounded: a level whose types can never give an oxygen move keeps its
    // last grid.
    for (int aRound = 0; aRound < kMaxOxygenRounds && !HasOxygenMove() && !LoadGivesWay(); aRound++)
    {
        CSwapCellSet anAll;
        for (CSwapCell* aCell : mGrid)
            if (aCell != nullptr)
                anAll.insert(aCell);
        Regenerate(anAll);
        RemoveReadyLines();
    }
    mHint = CSwapCellRefPair();
}

void CSwapCellManager::Shuffle()
{
    CSwapCellSet aCells;
    for (CSwapCell* aCell : mGrid)
        if (aCell != nullptr && !aCell->GetConfig().collectPart && !IsPearlCellName(aCell->GetConfig().name))
        {
            aCell->StartFadeIn();
            aCells.insert(aCell);
        }
    Regenerate(aCells);
    RemoveReadyLines();
}

} // namespace Vorn
