// The swap grid's storage and queries: cells by slot and by point,
// neighbours, settledness, the line search, gravity, counts and look-ups.
#include <cmath>

#include "game/boards/match/SwapCellManager.h"

namespace Vorn
{

// Stores the swap grid as a row-major vector of owned cell pointers, where slot (column, row) sits
// at index column + row * gSwapGridColumns, and answers the queries over it: slot access, address
// look-up, hit tests, adjacency, rest checks, line search, gravity and counts. GetCell and SetCell
// are the bounds-checked gate to that vector, so callers can probe off-grid slots and simply get
// null. Cells are reached either by slot or through a reference pairing a pointer with a serial,
// which Find honours only while the pointer is still in the grid. Free cells are kept in a
// separate list and block both falling and the refill count of their slots. ClearGrid sizes the
// vector; while it is empty, GetCell returns null and SetCell does nothing.
CSwapCell* CSwapCellManager::GetCell(int theColumn, int theRow) const
{
    if (theColumn < 0 || theColumn >= gSwapGridColumns || theRow < 0 || theRow >= gSwapGridRows || mGrid.empty())
        return nullptr;
    return mGrid[static_cast<size_t>(theColumn + theRow * gSwapGridColumns)];
}

void CSwapCellManager::SetCell(int theColumn, int theRow, CSwapCell* theCell)
{
    if (theColumn < 0 || theColumn >= gSwapGridColumns || theRow < 0 || theRow >= gSwapGridRows || mGrid.empty())
        return;
    mGrid[static_cast<size_t>(theColumn + theRow * gSwapGridColumns)] = theCell;
}

// Compares addresses only, without dereferencing theCell, in a linear scan over all slots.
bool CSwapCellManager::IsOnGrid(const CSwapCell* theCell) const
{
    if (theCell == nullptr)
        return false;
    for (CSwapCell* aCell : mGrid)
        if (aCell == theCell)
            return true;
    return false;
}

CSwapCell* CSwapCellManager::Find(const CSwapCellRef& theRef) const
{
    // The membership test comes first so the serial is read only from a cell the grid still holds;
    // a matching address whose serial differs from the reference's still yields null.
    if (!IsOnGrid(theRef.mCell))
        return nullptr;
    return theRef.mCell->GetSerial() == theRef.mSerial ? theRef.mCell : nullptr;
}

CSwapCell* CSwapCellManager::CellAtPoint(int x, int y) const
{
    // Scans column by column and returns the first cell whose ContainsPoint accepts the point;
    // empty slots are skipped.
    for (int c = 0; c < gSwapGridColumns; c++)
        for (int r = 0; r < gSwapGridRows; r++)
        {
            CSwapCell* aCell = GetCell(c, r);
            if (aCell != nullptr && aCell->ContainsPoint(x, y))
                return aCell;
        }
    return nullptr;
}

bool CSwapCellManager::AreNeighbours(const CSwapCell* a, const CSwapCell* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    int ac = a->GetColumn(), ar = a->GetRow(), bc = b->GetColumn(), br = b->GetRow();
    // Only orthogonal neighbours count: (2,3) and (2,4) are neighbours, (2,3) and (3,4) are not,
    // and a cell is never its own neighbour.
    return (ac == bc && std::abs(ar - br) == 1) || (ar == br && std::abs(ac - bc) == 1);
}

bool CSwapCellManager::AllSettled() const
{
    // Empty slots are ignored, so an empty grid counts as settled.
    for (CSwapCell* aCell : mGrid)
        if (aCell != nullptr && !aCell->IsSettled())
            return false;
    return true;
}

bool CSwapCellManager::AllIdle() const
{
    for (CSwapCell* aCell : mGrid)
        if (aCell != nullptr && !aCell->IsIdle())
            return false;
    return true;
}

namespace
{

// Calls theTriple(a, b, c) for every horizontal then every vertical run of
// three slots, in the line search's order; stops when it returns true.
template <class Triple>
bool ForEachTriple(const CSwapCellManager& theManager, Triple theTriple)
{
    // Horizontal triples are centred on columns 1 to gSwapGridColumns - 2 so both ends stay on the
    // grid; empty slots reach theTriple as null.
    for (int c = 1; c < gSwapGridColumns - 1; c++)
        for (int r = 0; r < gSwapGridRows; r++)
            if (theTriple(theManager.GetCell(c - 1, r), theManager.GetCell(c, r), theManager.GetCell(c + 1, r)))
                return true;
    for (int c = 0; c < gSwapGridColumns; c++)
        for (int r = 1; r < gSwapGridRows - 1; r++)
            if (theTriple(theManager.GetCell(c, r - 1), theManager.GetCell(c, r), theManager.GetCell(c, r + 1)))
                return true;
    return false;
}

bool SameKind(const CSwapCell* a, const CSwapCell* b, const CSwapCell* c)
{
    // False whenever any of the three slots is empty, so a triple with a hole never matches.
    return a != nullptr && b != nullptr && c != nullptr && b->GetConfig().kind == a->GetConfig().kind &&
           c->GetConfig().kind == a->GetConfig().kind;
}

} // namespace

bool CSwapCellManager::HasFallingLine() const
{
    return ForEachTriple(*this, [](CSwapCell* a, CSwapCell* b, CSwapCell* c) {
        // A same-kind triple counts here only while none of its three cells is idle.
        return SameKind(a, b, c) && !a->IsIdle() && !b->IsIdle() && !c->IsIdle();
    });
}

bool CSwapCellManager::FindLines(CSwapCellSet* theSet) const
{
    // With a set the lambda always returns false so the scan visits all triples; a line of four
    // gives two overlapping triples whose cells the set holds once, four in all.
    bool aFound = ForEachTriple(*this, [theSet](CSwapCell* a, CSwapCell* b, CSwapCell* c) {
        if (!SameKind(a, b, c))
            return false;
        if (theSet == nullptr)
            return true;
        theSet->insert(a);
        theSet->insert(b);
        theSet->insert(c);
        return false;
    });
    // Without a set the first match ends the search; with one, the result is whether the set holds
    // anything afterwards, including cells it already held on entry.
    return theSet == nullptr ? aFound : !theSet->empty();
}

bool CSwapCellManager::DropCells()
{
    bool aMoved = false;
    // Rows are walked bottom-up, so after a cell drops from slot above into r, slot above is empty
    // when the walk reaches it and is filled in turn; one pass compacts a column up to its first
    // obstacle.
    for (int c = 0; c < gSwapGridColumns; c++)
        for (int r = gSwapGridRows - 1; r >= 0; r--)
        {
            if (GetCell(c, r) != nullptr || IsFreeCell(c, r))
                continue;
            for (int above = r - 1; above >= 0; above--)
            {
                // A free cell above the gap ends the search: cells never fall through it.
                if (IsFreeCell(c, above))
                    break;
                CSwapCell* aCell = GetCell(c, above);
                if (aCell == nullptr)
                    continue;
                // A chained cell stays put and also holds up every cell above it.
                if (aCell->GetConfig().onChain)
                    break;
                SetCell(c, above, nullptr);
                SetCell(c, r, aCell);
                aCell->FallTo(c, r);
                aMoved = true;
                break;
            }
        }
    return aMoved;
}

int CSwapCellManager::CountEmptySlots() const
{
    int aCount = 0;
    for (int c = 0; c < gSwapGridColumns; c++)
        for (int r = 0; r < gSwapGridRows; r++)
            if (GetCell(c, r) == nullptr && !IsFreeCell(c, r))
                aCount++;
    return aCount;
}

bool CSwapCellManager::IsFreeCell(int x, int y) const
{
    for (const CSwapFreeCell& aCell : mFreeCells)
        if (aCell.x == x && aCell.y == y)
            return true;
    return false;
}

CSwapFreeCell* CSwapCellManager::FindFreeCell(int x, int y)
{
    // The returned pointer points into mFreeCells and holds only until that vector is erased from
    // or grown.
    for (CSwapFreeCell& aCell : mFreeCells)
        if (aCell.x == x && aCell.y == y)
            return &aCell;
    return nullptr;
}

CSwapCell* CSwapCellManager::FindCellByName(const std::string& theName)
{
    // The name lock is matched by the locked flag rather than by kind.
    bool aLock = theName == "lock";
    int aKind = mConfigCache.GetTypeId(theName);
    for (int c = 0; c < gSwapGridColumns; c++)
        for (int r = 0; r < gSwapGridRows; r++)
        {
            CSwapCell* aCell = GetCell(c, r);
            if (aCell != nullptr && (aLock ? aCell->GetConfig().locked : aCell->GetConfig().kind == aKind))
                return aCell;
        }
    return nullptr;
}

int CSwapCellManager::CountCellsOfType(const std::string& thePath)
{
    int anId = mConfigCache.GetTypeId(thePath);
    int aCount = 0;
    for (CSwapCell* aCell : mGrid)
        if (aCell != nullptr && aCell->GetConfig().fileId == anId)
            aCount++;
    return aCount;
}

Vector2 CSwapCellManager::GetGroupCentre(const CSwapCellSet& theCells)
{
    Vector2 aSum;
    if (theCells.empty())
        return aSum;
    // Each centre is divided by the count before adding: centres (100, 0) and (200, 0) give (150,
    // 0). An empty set returns a default-constructed vector.
    float aCount = static_cast<float>(theCells.size());
    for (CSwapCell* aCell : theCells)
    {
        Vector2 aCentre = aCell->GetCentre();
        aSum.x += aCentre.x / aCount;
        aSum.y += aCentre.y / aCount;
    }
    return aSum;
}

bool CSwapCellManager::IsFirstSwapReady()
{
    if (mSwapQueue.empty())
        return false;
    CSwapCell* a = Find(mSwapQueue.front().mFirst);
    CSwapCell* b = Find(mSwapQueue.front().mSecond);
    // Ready only when both cells still resolve and are idle; if either reference no longer
    // resolves, the front entry is dropped and false is returned, so the next call checks the next
    // queued swap.
    if (a != nullptr && b != nullptr)
        return a->IsIdle() && b->IsIdle();
    mSwapQueue.erase(mSwapQueue.begin());
    return false;
}

void CSwapCellManager::ClearGrid()
{
    for (CSwapCell*& aCell : mGrid)
    {
        delete aCell;
        aCell = nullptr;
    }
    // Allocates the full grid even when the vector was empty, which is what lets GetCell and
    // SetCell reach slots.
    mGrid.assign(static_cast<size_t>(gSwapGridColumns * gSwapGridRows), nullptr);
    mSelected = CSwapCellRef();
    mSwapQueue.clear();
    mSwappedPairs.clear();
    mHint = CSwapCellRefPair();
    mAiChosen = CSwapCellRefPair();
    mElectricCell = CSwapCellRef();
    mAvailableMoves = -1;
}

void CSwapCellManager::DeleteCell(CSwapCell* theCell)
{
    if (theCell == nullptr)
        return;
    // Every slot holding the cell is cleared before deletion, so Find on any reference to it
    // returns null afterwards.
    for (CSwapCell*& aSlot : mGrid)
        if (aSlot == theCell)
            aSlot = nullptr;
    delete theCell;
}

} // namespace Vorn
