#pragma once
// A best-first search (in the manner of A*) for a path of adjacent cells of
// one kind between two cells of the chain board. Costs and estimates are
// squared distances in grid indices; an open node is never given another
// parent and the search ends the first time it picks the goal, so the path
// it returns is a path, not always a shortest one. The player's drag (a gap
// of one) and the opponent's choice are tuned to exactly this behaviour.
#include <vector>

namespace Vorn
{

class CChainCell;
class CChainCellManager;

struct CPathNode
{
    CChainCell* mCell = nullptr;
    float mG = 0;
    float mF = 0;
    CChainCell* mParent = nullptr;
};

// (column difference)^2 + (row difference)^2 of the two cells' slots.
float GridDistanceSquared(const CChainCell* a, const CChainCell* b);

class CPathSearch
{
public:
    explicit CPathSearch(CChainCellManager* theOwner) : mOwner(theOwner) {}

    // True, with thePath running from theStart to theGoal inclusive, when a
    // path of same-kind neighbours (never through theExcluded, which the
    // start is not tested against) joins them. An absent cell or cells of
    // different kinds leave thePath as it was; any other failure leaves it
    // empty.
    bool FindPath(CChainCell* theStart, CChainCell* theGoal, std::vector<CChainCell*>& thePath,
                  const std::vector<CChainCell*>* theExcluded = nullptr);

    // Searches that got past the kind test, since the owner last reset it.
    int mSearchCount = 0;

private:
    static const CPathNode* FindNode(const std::vector<CPathNode>& theList, const CChainCell* theCell);

    std::vector<CPathNode> mOpen;
    std::vector<CPathNode> mClosed;
    std::vector<CChainCell*> mNeighbours;
    CChainCell* mStart = nullptr;
    CChainCell* mGoal = nullptr;
    CChainCellManager* mOwner;
};

} // namespace Vorn
