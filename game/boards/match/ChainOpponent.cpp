// The chain board's computer opponent: the choice of its chain (a wanted
// length drawn from the level's list, every same-kind pair joined by a path
// of three or more stretched into a long walk and grown at both ends, the
// candidate closest to the wanted length kept) and its reveal, a cell every
// quarter second, before the chain is destroyed.
//
// On grids of one or two kinds the full search would run for seconds, so it
// is bounded by a count of path searches per turn (a count, not a time, so a
// demo replays): once the count is spent the best candidate so far is taken,
// and a walk being stretched follows its last path to the end.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/boards/match/ChainCellManager.h"

namespace Vorn
{

void CChainCellManager::AiStep()
{
    if (!mAiPrepared)
    {
        SearchAiChain();
        mAiPrepared = true;
        // Groups of three that are all neighbours of each other give the
        // search no pair: such a grid, too, gets new cells, and the opponent
        // keeps its turn.
        if (mAiChain.empty())
        {
            RetypeGrid();
            mAiPrepared = false;
        }
        return;
    }
    gChainAiRevealTimer += 0.01f;
    if (!(gChainAiRevealTimer > 0.25f))
        return;
    if (!mAiChain.empty())
    {
        Play("sounds/chain_sounds/selection");
        mChain.push_back(mAiChain.front());
        mAiChain.erase(mAiChain.begin());
        PruneChain();
    }
    else
    {
        if (mChain.size() >= 3)
        {
            DestroyChain(mChain);
            mAiTurn = false;
            BeginTurnCheck();
        }
        mAiPrepared = false;
        mChain.clear();
    }
    gChainAiRevealTimer = 0;
}

void CChainCellManager::SearchAiChain()
{
    int aWant = std::atoi(mAiLengths.Pick().c_str());
    mAiChain.clear();
    mPathSearch->mSearchCount = 0;
    auto aMiss = [aWant](const std::vector<CChainCell*>& theChain) {
        return std::abs(static_cast<int>(theChain.size()) - aWant);
    };
    std::vector<CChainCell*> aPath;
    for (int ca = 0; ca < gChainGridColumns; ca++)
        for (int ra = 0; ra < gChainGridRows; ra++)
        {
            CChainCell* a = GetCell(ca, ra);
            if (a == nullptr)
                continue;
            for (int cb = 0; cb < gChainGridColumns; cb++)
                for (int rb = 0; rb < gChainGridRows; rb++)
                {
                    CChainCell* b = GetCell(cb, rb);
                    if (b == nullptr)
                        continue;
                    // The budget ends the search only once a candidate is
                    // held; failing searches on small groups are cheap.
                    if (!mAiChain.empty() && mPathSearch->mSearchCount >= mAiSearchBudget)
                        return;
                    if (!mPathSearch->FindPath(a, b, aPath) || aPath.size() < 3)
                        continue;
                    std::vector<CChainCell*> aCandidate = LengthenPath(aPath);
                    while (ExtendChain(aCandidate))
                    {
                    }
                    if (mAiChain.empty() || aMiss(aCandidate) < aMiss(mAiChain))
                        mAiChain = aCandidate;
                    if (static_cast<int>(mAiChain.size()) == aWant)
                        return;
                }
        }
}

std::vector<CChainCell*> CChainCellManager::LengthenPath(const std::vector<CChainCell*>& thePath)
{
    if (thePath.size() <= 2)
        return thePath;
    CChainCell* aGoal = thePath.back();
    std::vector<CChainCell*> aResult(1, thePath.front());
    std::vector<CChainCell*> aCandidates, aBest, aPath;
    while (aResult.back() != aGoal)
    {
        GetNeighbours(aResult.back(), aCandidates);
        aBest.clear();
        bool isSpent = false;
        for (CChainCell* aCandidate : aCandidates)
        {
            if (std::find(aResult.begin(), aResult.end(), aCandidate) != aResult.end())
                continue;
            if (mPathSearch->mSearchCount >= mAiSearchBudget)
            {
                isSpent = true;
                if (!aBest.empty())
                    break;
            }
            aPath.clear();
            mPathSearch->FindPath(aCandidate, aGoal, aPath, &aResult);
            if (aPath.size() > aBest.size())
                aBest = aPath;
        }
        // Cannot happen on a grid that gave the path, but a walk that lost
        // its way falls back to the path it was given.
        if (aBest.empty())
            return thePath;
        if (isSpent)
        {
            aResult.insert(aResult.end(), aBest.begin(), aBest.end());
            break;
        }
        aResult.push_back(aBest.front());
    }
    return aResult;
}

bool CChainCellManager::ExtendChain(std::vector<CChainCell*>& theChain)
{
    if (theChain.empty())
        return false;
    std::vector<CChainCell*> aNeighbours;
    GetNeighbours(theChain.front(), aNeighbours);
    for (CChainCell* aCell : aNeighbours)
        if (std::find(theChain.begin(), theChain.end(), aCell) == theChain.end())
        {
            theChain.insert(theChain.begin(), aCell);
            return true;
        }
    GetNeighbours(theChain.back(), aNeighbours);
    for (CChainCell* aCell : aNeighbours)
        if (std::find(theChain.begin(), theChain.end(), aCell) == theChain.end())
        {
            theChain.push_back(aCell);
            return true;
        }
    return false;
}

} // namespace Vorn
