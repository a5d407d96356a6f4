// The chain board's path search, step by step as the drag and the
// opponent expect it.
#include "game/boards/match/PathSearch.h"

#include <algorithm>

#include "game/boards/match/ChainCell.h"
#include "game/boards/match/ChainCellManager.h"

namespace Vorn
{

// Uses indices, not screen positions: cells at (2,3) and (4,4) give 4 + 1 = 5.
float GridDistanceSquared(const CChainCell* a, const CChainCell* b)
{
    int dc = a->GetCol() - b->GetCol();
    int dr = a->GetRow() - b->GetRow();
    return static_cast<float>(dc * dc + dr * dr);
}

// A linear scan that returns the first match. The pointer points into the vector, so it is valid
// only until that vector changes.
const CPathNode* CPathSearch::FindNode(const std::vector<CPathNode>& theList, const CChainCell* theCell)
{
    for (const CPathNode& aNode : theList)
        if (aNode.mCell == theCell)
            return &aNode;
    return nullptr;
}

bool CPathSearch::FindPath(CChainCell* theStart, CChainCell* theGoal, std::vector<CChainCell*>& thePath,
                           const std::vector<CChainCell*>* theExcluded)
{
    // This early failure is not counted and leaves thePath untouched.
    if (theStart == nullptr || theGoal == nullptr || theStart->GetKind() != theGoal->GetKind())
        return false;
    // The count grows before the search runs, so failing searches also use up the opponent's
    // budget.
    mSearchCount++;
    mOpen.clear();
    mClosed.clear();
    thePath.clear();
    mStart = theStart;
    mGoal = theGoal;
    mOpen.push_back({theStart, 0, GridDistanceSquared(theStart, theGoal), nullptr});
    while (!mOpen.empty())
    {
        // Lowest estimate; among equals the node that entered first.
        size_t aBest = 0;
        // The largest float serves as the starting bound. A strict comparison keeps the earliest
        // of equal estimates.
        float aBestF = 3.4028235e38f;
        for (size_t i = 0; i < mOpen.size(); i++)
            if (mOpen[i].mF < aBestF)
            {
                aBestF = mOpen[i].mF;
                aBest = i;
            }
        // A copy, because the node is erased from mOpen below.
        CPathNode aCurrent = mOpen[aBest];
        // The goal is tested when it is picked, not when it is pushed. A start equal to the goal
        // returns the one-cell path at once.
        if (aCurrent.mCell == theGoal)
        {
            const CPathNode* aNode = &aCurrent;
            while (aNode->mCell != theStart)
            {
                thePath.push_back(aNode->mCell);
                // Parents are normally already closed. Neither list changes during this walk, so
                // the pointers stay valid.
                const CPathNode* aParent = FindNode(mClosed, aNode->mParent);
                if (aParent == nullptr)
                    aParent = FindNode(mOpen, aNode->mParent);
                if (aParent == nullptr)
                {
                    thePath.clear();
                    return false;
                }
                aNode = aParent;
            }
            thePath.push_back(theStart);
            std::reverse(thePath.begin(), thePath.end());
            return true;
        }
        mOwner->GetNeighbours(aCurrent.mCell, mNeighbours);
        for (CChainCell* aNeighbour : mNeighbours)
        {
            if (theExcluded != nullptr &&
                std::find(theExcluded->begin(), theExcluded->end(), aNeighbour) != theExcluded->end())
                continue;
            // A cell already seen, open or closed, is never reparented, so the first route found
            // to it stands.
            if (FindNode(mOpen, aNeighbour) != nullptr || FindNode(mClosed, aNeighbour) != nullptr)
                continue;
            // Step costs are squared index distances, and the estimate is the squared distance to
            // the goal: from (1,1) toward (3,1) it is 4.
            float aG = aCurrent.mG + GridDistanceSquared(aCurrent.mCell, aNeighbour);
            mOpen.push_back({aNeighbour, aG, aG + GridDistanceSquared(aNeighbour, theGoal), aCurrent.mCell});
        }
        // Selection picked the first node of the current cell: remove it.
        mOpen.erase(mOpen.begin() + static_cast<long>(aBest));
        mClosed.push_back(aCurrent);
    }
    // The open list is exhausted; thePath is still empty from the clear above.
    return false;
}

} // namespace Vorn
