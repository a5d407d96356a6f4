// The chain cell manager: settings, the grid and its adjacency, types with
// their limits, the fall and the birth of cells, the player's chain, the
// update step and the drawing of cells and chain.
#include "game/boards/match/ChainCellManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/core/Matrix.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/XmlNode.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

// These timers are shared by the whole program; each new manager sets them back to 0.
float gChainAiRevealTimer = 0;
float gChainOxygenBlinkTimer = 0;

namespace
{

// A type drawn this many times over, every time at its limit, is placed
// anyway: a weight too small to come up must not hold the game.
constexpr int kMaxTypeDraws = 1000;
// A level's lists are bounded: more entries than this are not read.
constexpr int kMaxListEntries = 256;

// The grid is stored row by row, 9 entries to a row: (2, 3) maps to 2 + 3*9 = 29.
int Index(int theCol, int theRow) { return theCol + theRow * gChainGridColumns; }

} // namespace

CChainCellManager::CChainCellManager(CXmlNode* theSettings, CChainBoardLink* theBoard) : mBoard(theBoard)
{
    // The two timers are one value each for the program, but a level left
    // in the middle of a reveal must not hand its remainder to the next one
    // (nor a replayed game the one of its recording).
    gChainAiRevealTimer = 0;
    gChainOxygenBlinkTimer = 0;
    // The settings must be read before FillCells, because PickCellType draws from mCellTypes and
    // checks mMaxEquals. The path search is built before any cell exists.
    ReadSettings(theSettings);
    mPathSearch = std::make_unique<CPathSearch>(this);
    FillCells(true);
}

CChainCellManager::~CChainCellManager() { ClearGrid(); }

void CChainCellManager::ReadSettings(CXmlNode* theSettings)
{
    // Without a settings node every default stays as it is, and no cell types are added.
    if (theSettings == nullptr)
        return;
    if (CXmlAttribute* aNeed = theSettings->FindAttribute("need_collect"))
        mNeedCollect = std::atoi(aNeed->mValue.c_str());
    // Reading stops as soon as LoadGivesWay returns true, and the children after that point are
    // not read.
    for (int i = 0; i < theSettings->GetChildCount() && !LoadGivesWay(); i++)
    {
        CXmlNode* anItem = theSettings->GetChildAt(i);
        if (anItem->mName == "CellsConfigs")
            for (int k = 0; k < anItem->GetChildCount() && k < kMaxListEntries; k++)
            {
                CXmlNode* aType = anItem->GetChildAt(k);
                // A type entry with no "prob" gets a weight of 0.
                AddCellTypeWeight(mCellTypeEntries, aType->GetValue("config"), GetXmlFloat(*aType, "prob", 0));
            }
        else if (anItem->mName == "AiSettings")
        {
            if (CXmlAttribute* aFirst = anItem->FindAttribute("first_turn_by_ai"))
                mAiTurn = std::atoi(aFirst->mValue.c_str()) != 0;
            for (int k = 0; k < anItem->GetChildCount() && k < kMaxListEntries; k++)
            {
                CXmlNode* aLength = anItem->GetChildAt(k);
                // Only the number of the text is read: a long one is none.
                mAiLengths.Add(BoundedCellText(aLength->GetValue("lenght")),
                               HoldCellWeight(GetXmlFloat(*aLength, "prob", 0)));
            }
        }
        else if (anItem->mName == "MaxEquals")
            for (int k = 0; k < anItem->GetAttributeCount() && k < kMaxListEntries; k++)
            {
                CXmlAttribute* aLimit = anItem->GetAttributeAt(k);
                // An attribute maps to the path of the cell file. For example, an attribute
                // red="4" caps "data/cells/red.xml" at 4 cells on the grid. A later attribute with
                // the same name overwrites an earlier one.
                mMaxEquals["data/cells/" + aLimit->mName + ".xml"] = std::atoi(aLimit->mValue.c_str());
            }
    }
    // Each "CellsConfigs" element adds to the one list, read in file order.
    EvenOutZeroWeights(mCellTypeEntries);
    for (const auto& anEntry : mCellTypeEntries)
        mCellTypes.Add(anEntry.first, anEntry.second);
}

Image* CChainCellManager::CachedImage(Image*& theSlot, const char* thePath)
{
    // The slot is filled only on success. A null slot is requested again on the next call.
    if (theSlot == nullptr && gAppBase != nullptr)
        theSlot = gAppBase->GetImage(thePath, true);
    return theSlot;
}

void CChainCellManager::Play(const std::string& theName)
{
    // A set mPlaySound hook takes the place of the app's sound.
    if (mPlaySound)
        mPlaySound(theName);
    else if (gAppBase != nullptr)
        gAppBase->PlaySound(theName);
}

// ---------------------------------------------------------------------------
// Grid

bool CChainCellManager::SlotExists(int theCol, int theRow)
{
    // Even rows hold 9 slots and odd rows 8, because the last column of an odd row would stick out
    // past the grid. That makes 6*9 + 6*8 = 102 slots.
    return theCol >= 0 && theCol < gChainGridColumns && theRow >= 0 && theRow < gChainGridRows &&
           (theRow % 2 == 0 || theCol < gChainGridColumns - 1);
}

CChainCell* CChainCellManager::GetCell(int theCol, int theRow) const
{
    // Only the array bounds are checked here. The missing last slot of an odd row is read from the
    // array and stays null.
    if (theCol < 0 || theCol >= gChainGridColumns || theRow < 0 || theRow >= gChainGridRows)
        return nullptr;
    return mGrid[Index(theCol, theRow)];
}

void CChainCellManager::SetCell(int theCol, int theRow, CChainCell* theCell)
{
    if (theCol < 0 || theCol >= gChainGridColumns || theRow < 0 || theRow >= gChainGridRows)
        return;
    mGrid[Index(theCol, theRow)] = theCell;
}

bool CChainCellManager::IsFreeSlot(int theCol, int theRow) const
{
    return SlotExists(theCol, theRow) && GetCell(theCol, theRow) == nullptr;
}

bool CChainCellManager::IsOnGrid(const CChainCell* theCell) const
{
    // This is a linear search over the whole array. It tells whether a pointer still stands for a
    // live cell on the grid.
    return theCell != nullptr && std::find(std::begin(mGrid), std::end(mGrid), theCell) != std::end(mGrid);
}

bool CChainCellManager::AreAdjacent(const CChainCell* a, const CChainCell* b)
{
    int ca = a->GetCol(), ra = a->GetRow(), cb = b->GetCol(), rb = b->GetRow();
    int aRowDistance = std::abs(ra - rb);
    // Cells are adjacent when they sit side by side in one row, or in neighbouring rows in the
    // same column. They are also adjacent in neighbouring rows when the column is one more for an
    // odd row, or one less for an even row. For example, (3, 1) touches columns 3 and 4 in rows 0
    // and 2, while (3, 2) touches columns 3 and 2 in rows 1 and 3.
    return (ra == rb && std::abs(ca - cb) == 1) || (ca == cb && aRowDistance == 1) ||
           (aRowDistance == 1 && ra % 2 != 0 && cb == ca + 1) || (aRowDistance == 1 && ra % 2 == 0 && cb == ca - 1);
}

void CChainCellManager::GetNeighbours(const CChainCell* theCell, std::vector<CChainCell*>& theNeighbours) const
{
    theNeighbours.clear();
    int c = theCell->GetCol(), r = theCell->GetRow();
    // The 3 x 3 box is narrowed by AreAdjacent to the six hex neighbours, and only neighbours of
    // the same kind are kept.
    for (int aCol = c - 1; aCol <= c + 1; aCol++)
        for (int aRow = r - 1; aRow <= r + 1; aRow++)
        {
            CChainCell* aCell = GetCell(aCol, aRow);
            if (aCell != nullptr && aCell != theCell && aCell->GetKind() == theCell->GetKind() &&
                AreAdjacent(theCell, aCell))
                theNeighbours.push_back(aCell);
        }
}

bool CChainCellManager::IsSettled() const
{
    for (CChainCell* aCell : mGrid)
        if (aCell != nullptr && !aCell->IsSettled())
            return false;
    return true;
}

// Rows are 58.7 apart but cells are 68 tall, so hit squares overlap. Where they do, the first cell
// found in this column-by-column, top-down scan wins.
CChainCell* CChainCellManager::CellAtPoint(int x, int y) const
{
    for (int c = 0; c < gChainGridColumns; c++)
        for (int r = 0; r < gChainGridRows; r++)
        {
            CChainCell* aCell = GetCell(c, r);
            if (aCell != nullptr && aCell->ContainsPoint(x, y))
                return aCell;
        }
    return nullptr;
}

CChainCell* CChainCellManager::NearestCell(int x, int y) const
{
    // Only cells within 25 pixels of the point take part. Because the test is a strict <, a tie
    // keeps the first cell found.
    CChainCell* aBest = nullptr;
    float aBestDistance = 0;
    for (int c = 0; c < gChainGridColumns; c++)
        for (int r = 0; r < gChainGridRows; r++)
        {
            CChainCell* aCell = GetCell(c, r);
            if (aCell == nullptr || !aCell->IsNear(x, y))
                continue;
            float aDistance = aCell->DistanceTo(x, y);
            if (aBest == nullptr || aDistance < aBestDistance)
            {
                aBest = aCell;
                aBestDistance = aDistance;
            }
        }
    return aBest;
}

void CChainCellManager::ClearGrid()
{
    for (CChainCell*& aCell : mGrid)
    {
        // The grid owns its cells. The chains hold only borrowed pointers, so they are cleared to
        // leave none dangling.
        delete aCell;
        aCell = nullptr;
    }
    mChain.clear();
    mAiChain.clear();
}

bool CChainCellManager::HasChainMove() const
{
    std::vector<CChainCell*> aNeighbours;
    for (CChainCell* aCell : mGrid)
    {
        if (aCell == nullptr)
            continue;
        GetNeighbours(aCell, aNeighbours);
        // Every connected group of three or more has a cell with two
        // same-kind neighbours, and such a cell makes a chain of three.
        if (aNeighbours.size() >= 2)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Types, birth and fall

int CChainCellManager::CountCellsOfType(const std::string& thePath)
{
    // Cells are matched by the file id of their type, counted over the whole grid.
    int anId = mCellConfigs.GetTypeId(thePath);
    int aCount = 0;
    for (CChainCell* aCell : mGrid)
        if (aCell != nullptr && aCell->GetFileId() == anId)
            aCount++;
    return aCount;
}

std::string CChainCellManager::PickCellType()
{
    // Every type that can be drawn at its limit: the drawn one is placed
    // anyway, or the choice would never end.
    return DrawCellType(mCellTypes, mCellTypeEntries, [this](const std::string& thePath) {
        auto aLimit = mMaxEquals.find(thePath);
        // A type with no MaxEquals entry is never at its limit.
        return aLimit != mMaxEquals.end() && CountCellsOfType(thePath) >= aLimit->second;
    }, kMaxTypeDraws);
}

CChainCell* CChainCellManager::MakeCell(const std::string& thePath)
{
    // The new cell keeps its own copy of the config. The caller stores the raw pointer in the
    // grid, which then owns it.
    return new CChainCell(mCellConfigs.GetCellConfig(thePath));
}

void CChainCellManager::FillCells(bool isInitial, bool* theBorn)
{
    bool isBorn = false;
    if (isInitial)
    {
        // The first fill goes bottom-up in each column and places cells at once, with no
        // animation. If the load stops part way, the slots left free are filled later only by
        // births in row 0 and the fall.
        for (int c = 0; c < gChainGridColumns; c++)
            for (int r = gChainGridRows - 1; r >= 0; r--)
                if (IsFreeSlot(c, r))
                {
                    // The first grid is part of the level's load: a new
                    // type's file and picture are read here.
                    if (LoadGivesWay())
                    {
                        if (theBorn != nullptr)
                            *theBorn = false;
                        return;
                    }
                    CChainCell* aCell = MakeCell(PickCellType());
                    SetCell(c, r, aCell);
                    aCell->Place(c, r);
                }
    }
    else
        for (int c = 0; c < gChainGridColumns; c++)
            if (IsFreeSlot(c, 0))
            {
                CChainCell* aCell = MakeCell(PickCellType());
                SetCell(c, 0, aCell);
                aCell->StartBirth(c, 0);
                Play("sounds/chain_sounds/birth");
                isBorn = true;
            }
    if (theBorn != nullptr)
        *theBorn = isBorn;
}

bool CChainCellManager::DropCells()
{
    bool isMoved = false;
    // Rows are walked bottom-up from the second-to-last row. A cell that moves frees its slot for
    // the cell above it in the same pass, so a whole stack in a column drops one row per call.
    for (int c = 0; c < gChainGridColumns; c++)
        for (int r = gChainGridRows - 2; r >= 0; r--)
        {
            CChainCell* aCell = GetCell(c, r);
            if (aCell == nullptr)
                continue;
            int aCol = -1;
            if (IsFreeSlot(c, r + 1))
                aCol = c;
            else
            {
                // When the slot straight below is taken, the cell tries the diagonal one below:
                // c+1 from an odd row and c-1 from an even row, as AreAdjacent has it. For
                // example, (8, 0) cannot go to (8, 1), which does not exist, so it moves to (7,
                // 1).
                int anAlt = r % 2 != 0 ? c + 1 : c - 1;
                if (IsFreeSlot(anAlt, r + 1))
                    aCol = anAlt;
            }
            if (aCol < 0)
                continue;
            SetCell(c, r, nullptr);
            SetCell(aCol, r + 1, aCell);
            aCell->MoveTo(aCol, r + 1);
            // The fall sound plays once per call, however many cells move.
            if (!isMoved)
                Play("sounds/chain_sounds/drop_down");
            isMoved = true;
        }
    return isMoved;
}

void CChainCellManager::RetypeGrid()
{
    // The chains are cleared first because every cell is about to be deleted. Then every slot gets
    // a new cell that fades in where it stands.
    mChain.clear();
    mAiChain.clear();
    for (int c = 0; c < gChainGridColumns; c++)
        for (int r = gChainGridRows - 1; r >= 0; r--)
        {
            delete GetCell(c, r);
            SetCell(c, r, nullptr);
        }
    for (int c = 0; c < gChainGridColumns; c++)
        for (int r = gChainGridRows - 1; r >= 0; r--)
            if (SlotExists(c, r))
            {
                CChainCell* aCell = MakeCell(PickCellType());
                SetCell(c, r, aCell);
                aCell->StartFadeIn(c, r);
            }
    Play("sounds/chain_sounds/birth");
}

// ---------------------------------------------------------------------------
// Update

void CChainCellManager::AnimateCells()
{
    for (CChainCell* aCell : mGrid)
        if (aCell != nullptr)
            aCell->AdvanceFrame();
}

void CChainCellManager::BeginTurnCheck() { mTurnCheckPending = true; }

void CChainCellManager::Update()
{
    // The wobble of chain cells is refreshed on every update, which keeps mSelectedNow set for
    // them.
    for (CChainCell* aCell : mChain)
        aCell->SetChainLength(static_cast<int>(mChain.size()));
    for (int c = 0; c < gChainGridColumns; c++)
        for (int r = 0; r < gChainGridRows; r++)
            if (CChainCell* aCell = GetCell(c, r))
                aCell->Update();
    // Nothing else happens until every cell has stopped moving. After a fall or a birth the update
    // returns, so the next settled update checks the grid again.
    if (!IsSettled())
        return;
    bool isMoved = DropCells();
    bool isBorn = false;
    FillCells(false, &isBorn);
    if (isMoved || isBorn || HasPlayerWon() || HasAiWon())
        return;
    // The first settled update of a side's turn: a grid where no chain of
    // three can be built gets new cells, and the same side keeps the turn.
    if (mTurnCheckPending)
    {
        if (!HasChainMove())
        {
            RetypeGrid();
            return;
        }
        mTurnCheckPending = false;
    }
    // The opponent takes a step only on a settled grid where nothing fell or was born and no side
    // has won.
    if (mAiTurn)
        AiStep();
}

// ---------------------------------------------------------------------------
// The player's chain

bool CChainCellManager::IsInChain(const CChainCell* theCell) const
{
    return std::find(mChain.begin(), mChain.end(), theCell) != mChain.end();
}

void CChainCellManager::MouseDown(int x, int y, int)
{
    // A press starts a new chain of one cell. It is ignored on the opponent's turn or while cells
    // are moving.
    if (mAiTurn || !IsSettled())
        return;
    CChainCell* aCell = CellAtPoint(x, y);
    if (aCell == nullptr)
        return;
    mChain.assign(1, aCell);
    Play("sounds/chain_sounds/selection");
}

void CChainCellManager::MouseDrag(int x, int y)
{
    if (mChain.empty() || !IsSettled() || mAiTurn)
        return;
    CChainCell* aTarget = NearestCell(x, y);
    if (aTarget == nullptr)
        return;
    CChainCell* aLast = mChain.back();
    if (aTarget == aLast)
        return;
    if (!IsInChain(aTarget))
    {
        // A cell of another kind is never added to the chain.
        if (aTarget->GetKind() != aLast->GetKind())
            return;
        if (AreAdjacent(aLast, aTarget))
        {
            mChain.push_back(aTarget);
            Play("sounds/chain_sounds/selection");
        }
        else
        {
            std::vector<CChainCell*> aPath;
            // A cell that is not adjacent is joined only when the path found has exactly three
            // cells, leaving one cell between. That middle cell is added too, provided it is not
            // already in the chain.
            if (mPathSearch->FindPath(aLast, aTarget, aPath) && aPath.size() == 3 && !IsInChain(aPath[1]))
            {
                mChain.push_back(aPath[1]);
                mChain.push_back(aTarget);
                Play("sounds/chain_sounds/selection");
            }
        }
    }
    else
    {
        Play("sounds/chain_sounds/selection");
        // Dragging back onto a chain cell cuts the chain back to it: A, B, C, D dragged back to B
        // becomes A, B.
        while (!mChain.empty() && mChain.back() != aTarget)
            mChain.pop_back();
    }
    PruneChain();
}

void CChainCellManager::MouseUp(int, int)
{
    if (mAiTurn || !IsSettled())
        return;
    // A chain of three or more is destroyed and the turn passes to the opponent, with a fresh
    // check of the grid. A shorter chain is simply dropped.
    if (mChain.size() >= 3)
    {
        DestroyChain(mChain);
        mAiTurn = true;
        BeginTurnCheck();
    }
    else
        Play("sounds/chain_sounds/selection");
    mChain.clear();
}

void CChainCellManager::PruneChain()
{
    std::vector<CChainCell*> aKept;
    for (size_t i = 0; i < mChain.size(); i++)
    {
        CChainCell* aCell = mChain[i];
        // Cells no longer on the grid are dropped, and for repeated cells only the last occurrence
        // is kept.
        if (!IsOnGrid(aCell) || std::find(mChain.begin() + static_cast<long>(i) + 1, mChain.end(), aCell) != mChain.end())
            continue;
        aKept.push_back(aCell);
    }
    mChain.swap(aKept);
}

void CChainCellManager::DestroyChain(const std::vector<CChainCell*>& theCells)
{
    // The caller may pass the chain itself: work on a copy.
    std::vector<CChainCell*> aCells = theCells;
    Play("sounds/chain_sounds/kill");
    (mAiTurn ? mAiCount : mPlayerCount) += static_cast<int>(aCells.size());
    for (CChainCell* aCell : aCells)
    {
        if (!IsOnGrid(aCell))
            continue;
        if (aCell->GetOxygen() > 0 && mBoard != nullptr)
            mBoard->AddOxygenInflow(aCell->GetOxygen(), mAiTurn);
        SetCell(aCell->GetCol(), aCell->GetRow(), nullptr);
        // Deleted cells are first set to null in both chains, and the nulls are removed after the
        // loop.
        std::replace(mChain.begin(), mChain.end(), aCell, static_cast<CChainCell*>(nullptr));
        std::replace(mAiChain.begin(), mAiChain.end(), aCell, static_cast<CChainCell*>(nullptr));
        delete aCell;
    }
    mChain.erase(std::remove(mChain.begin(), mChain.end(), nullptr), mChain.end());
    mAiChain.erase(std::remove(mAiChain.begin(), mAiChain.end(), nullptr), mAiChain.end());
}

// ---------------------------------------------------------------------------
// Drawing

void CChainCellManager::Draw(Graphics* g, float theSlide)
{
    // The panels are drawn first and the cells next, so the chain marks are drawn on top of the
    // cells.
    DrawPlayerPanel(g, theSlide);
    DrawAiPanel(g, theSlide);
    for (int c = 0; c < gChainGridColumns; c++)
        for (int r = 0; r < gChainGridRows; r++)
            if (CChainCell* aCell = GetCell(c, r))
                aCell->Draw(g, theSlide);
    DrawChain(g);
}

void CChainCellManager::DrawChain(Graphics* g)
{
    if (gAppBase == nullptr)
        return;
    // The pictures are loaded on first use and kept in the manager's slots.
    Image* aSelection = CachedImage(mSelectionImage, "images/cells/selection_chain");
    Image* anArrow = CachedImage(mArrowImage, "images/hud/arrow");
    for (CChainCell* aCell : mChain)
    {
        float cx, cy;
        aCell->GetCentre(cx, cy);
        AffineTransform aTransform;
        aTransform.Scale(gScale, gScale);
        aTransform.Translate(cx * gScale, cy * gScale);
        if (aSelection != nullptr)
            g->DrawImageTransformFloat(aSelection, aTransform, 0, 0);
    }
    // Each arrow sits halfway between two consecutive chain cells. Its angle comes from acos of
    // the x direction, with the clamp keeping acos from going out of range on rounding. The angle
    // is negated when y points down: (1, 0) gives 0 and (0, 1) gives -π/2.
    for (size_t i = 0; i + 1 < mChain.size(); i++)
    {
        float px, py, qx, qy;
        mChain[i]->GetCentre(px, py);
        mChain[i + 1]->GetCentre(qx, qy);
        Vector2 d = Vector2(qx - px, qy - py).Normalized();
        float anAngle = std::acos(std::clamp(d.x, -1.0f, 1.0f));
        if (d.y > 0)
            anAngle = -anAngle;
        AffineTransform aTransform;
        aTransform.Scale(gScale, gScale);
        aTransform.RotateRad(anAngle);
        aTransform.Translate((px + qx) * 0.5f * gScale, (py + qy) * 0.5f * gScale);
        if (anArrow != nullptr)
            g->DrawImageTransformFloat(anArrow, aTransform, 0, 0);
    }
}

} // namespace Vorn
