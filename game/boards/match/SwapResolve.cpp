// Removal of lines with their groups, sounds, effects, pearls and bonus
// move; stones next to removed cells; the electric discharge; the net; the
// mix; and the shrinking pictures left by removed cells and stones.
#include <cmath>
#include <cstdlib>

#include "framework/core/Random.h"
#include "framework/core/Rect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"
#include "game/scene/SceneObjectLinks.h"

namespace Vorn
{

namespace
{

// Centre of a slot in board units on a 74-unit pitch: slot (2, 1) gives (401, 198).
Vector2 SlotCentre(int x, int y) { return Vector2(253.0f + 74 * x, 124.0f + 74 * y); }

// Missing keys read as 0, and find does not insert them.
int MapValue(const std::map<std::string, int>& theMap, const std::string& theKey)
{
    auto it = theMap.find(theKey);
    return it != theMap.end() ? it->second : 0;
}

} // namespace

// --- fading pieces -------------------------------------------------------------------

CSwapFadingPiece::CSwapFadingPiece(const Vector2& theCentre, Image* theImage, float theFrame, int theFrameCount)
    : mCentre(theCentre), mImage(theImage), mFrame(theFrame), mFrameCount(theFrameCount)
{
}

// Frame and frame count keep their member defaults here.
CSwapFadingPiece::CSwapFadingPiece(const Vector2& theCentre, Image* theImage) : mCentre(theCentre), mImage(theImage) {}

bool CSwapFadingPiece::Update()
{
    // Runs the sheet at 25 frames per second and wraps to frame 0 at mFrameCount.
    mFrame += 25 * gFrameTime;
    if (mFrame >= mFrameCount)
        mFrame = 0;
    // Scale and alpha both fall by 1 per second; the piece reports itself finished only once both
    // are 0.
    mScale = Clamp(mScale - gFrameTime, 0.0f, 1.0f);
    mAlpha = Clamp(mAlpha - gFrameTime, 0.0f, 1.0f);
    return mAlpha == 0 && mScale == 0;
}

void CSwapFadingPiece::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    AffineTransform aTransform;
    aTransform.Scale(mScale * gScale, mScale * gScale);
    // With no frame count the image is drawn whole, without the alpha tint.
    if (mFrameCount == 0)
        g->DrawImageTransform(mImage, aTransform, mCentre.x * gScale, mCentre.y * gScale);
    else
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, static_cast<int>(mAlpha * 255)));
        // The sheet holds 6 frames of 74 by 74 per row: frame 13.4 gives row 2, column 1, source
        // (74, 148).
        int aRow = static_cast<int>(mFrame / 6);
        int aColumn = static_cast<int>(mFrame) - 6 * aRow;
        Rect aSource(74 * aColumn, 74 * aRow, 74, 74);
        // A stand-in picture smaller than the sheet is drawn whole.
        if (aSource.mX + aSource.mWidth > mImage->mWidth || aSource.mY + aSource.mHeight > mImage->mHeight)
            aSource = Rect(0, 0, mImage->mWidth, mImage->mHeight);
        g->DrawImageSectionTransform(mImage, aTransform, aSource, mCentre.x * gScale, mCentre.y * gScale);
    }
    // Reset on both paths so no tint carries into later drawing.
    g->SetColorizeImages(false);
}

void CSwapCellManager::UpdateFadingPieces()
{
    // A piece whose Update returns true is erased, which frees it; erase returns the next
    // iterator.
    for (auto it = mFadingPieces.begin(); it != mFadingPieces.end();)
        it = (*it)->Update() ? mFadingPieces.erase(it) : std::next(it);
}

void CSwapCellManager::DrawFadingPieces(Graphics* g)
{
    for (const auto& aPiece : mFadingPieces)
        aPiece->Draw(g);
}

// --- removal ---------------------------------------------------------------------------

void CSwapCellManager::Resolve(const CSwapCellSet& theCells, bool theCountAndDamage, bool theGroups)
{
    // Groups are scored before any cell is hit or deleted, so sizes and centres come from the full
    // set.
    if (theGroups)
        ProcessGroups(theCells);
    for (CSwapCell* aCell : theCells)
    {
        // Every cell is hit, but only those whose config is marked afterwards are counted and
        // removed; the rest stay on the grid.
        aCell->Hit();
        if (theCountAndDamage)
            DamageFreeCellsAround(aCell);
        if (aCell->GetConfig().marked)
        {
            if (theCountAndDamage)
                CountRemovedCell(aCell);
            // The picture and animation frame are copied into a fading piece before the cell is
            // deleted.
            mFadingPieces.push_back(std::make_unique<CSwapFadingPiece>(aCell->GetCentre(), aCell->GetImage(),
                                                                         aCell->GetFrame(), aCell->GetFrameCount()));
            DeleteCell(aCell);
        }
    }
}

CSwapCellSet CSwapCellManager::GroupOf(CSwapCell* theCell, const CSwapCellSet& theRest) const
{
    int aKind = theCell->GetConfig().kind;
    int c = theCell->GetColumn(), r = theCell->GetRow();
    // Walks one direction from the cell, stopping at an empty slot, another kind, or a cell not in
    // theRest.
    auto Walk = [&](int dc, int dr, std::vector<CSwapCell*>& theRun) {
        for (int x = c + dc, y = r + dr; x >= 0 && x < gSwapGridColumns && y >= 0 && y < gSwapGridRows;
             x += dc, y += dr)
        {
            CSwapCell* aCell = GetCell(x, y);
            if (aCell == nullptr || aCell->GetConfig().kind != aKind || theRest.count(aCell) == 0)
                break;
            theRun.push_back(aCell);
        }
    };
    std::vector<CSwapCell*> aHorizontal, aVertical;
    Walk(-1, 0, aHorizontal);
    Walk(1, 0, aHorizontal);
    Walk(0, -1, aVertical);
    Walk(0, 1, aVertical);
    CSwapCellSet aGroup{theCell};
    // A direction's run joins only with at least two other cells, a line of three through the
    // cell: two above plus one to the left give a group of 3, while two above plus two to the left
    // give 5.
    if (aVertical.size() >= 2)
        aGroup.insert(aVertical.begin(), aVertical.end());
    if (aHorizontal.size() >= 2)
        aGroup.insert(aHorizontal.begin(), aHorizontal.end());
    return aGroup;
}

void CSwapCellManager::ProcessGroups(const CSwapCellSet& theCells)
{
    CSwapCellSet aRest = theCells;
    bool aPearlCharge = false;
    // Greedy: each round takes the largest group among the remaining cells. A group always holds
    // its own cell, so aBest is never empty and each round shrinks aRest.
    while (!aRest.empty())
    {
        CSwapCellSet aBest;
        for (CSwapCell* aCell : aRest)
        {
            CSwapCellSet aGroup = GroupOf(aCell, aRest);
            if (aGroup.size() > aBest.size())
                aBest = aGroup;
            const std::string& aName = aCell->GetConfig().name;
            // Checked for each cell's group, so a group of three is seen up to three times; the
            // empty-list test and aPearlCharge keep the black pearl and the charge to one per
            // call.
            if (mNeedBlackPearls && aGroup.size() == 3 && aName == "pearl" && mForcedCells.empty())
            {
                PlaySceneSound("sounds/kill_five");
                mForcedCells.push_back("data/cells/black_pearl.xml");
            }
            if (aGroup.size() == 3 && !aPearlCharge && IsPearlCellName(aName))
            {
                // The charge flies from the pearls' own group.
                Vector2 aCentre = GetGroupCentre(aGroup);
                if (mBoard != nullptr)
                    mBoard->ChargeBonuses(mAiTurn, aCentre.x, aCentre.y);
                aPearlCharge = true;
            }
        }
        size_t n = aBest.size();
        const std::string aName = (*aBest.begin())->GetConfig().name;
        // Five or more while black pearls are needed forces a black pearl; otherwise four or more
        // while pearls are needed forces a pearl, black only when black pearls are needed and the
        // group's cell is named pearl.
        if (mNeedBlackPearls && n > 4)
            mForcedCells.push_back("data/cells/black_pearl.xml");
        else if (mNeedPearls && n > 3)
            mForcedCells.push_back(mNeedBlackPearls && aName == "pearl" ? "data/cells/black_pearl.xml"
                                                                         : "data/cells/pearl.xml");
        // Four or more earns a bonus move; the effect and sound follow the size, with six and over
        // sharing the six ones.
        if (n > 3)
        {
            mBonusMove = true;
            Vector2 aCentre = GetGroupCentre(aBest);
            const char* anEffect = n == 4 ? "four" : (n == 5 ? "five" : "six");
            const char* aSound = n == 4 ? "sounds/kill_four" : (n == 5 ? "sounds/kill_five" : "sounds/kill_six");
            StartSceneEffect(aCentre.x, aCentre.y, anEffect);
            PlaySceneSound(aSound);
            if (mBoard != nullptr)
                mBoard->ChargeBonuses(mAiTurn, aCentre.x, aCentre.y);
        }
        else if (n == 3)
        {
            if (aName == "oxygen")
                PlaySceneSound("sounds/kill_oxygen");
            else
            {
                // For other kinds, the side whose turn it is gets the need sound while its need
                // for the kind exceeds what is shown.
                int aNeed = MapValue(mAiTurn ? mAiNeed : mPlayerNeed, aName);
                int aShown = MapValue(mAiTurn ? mAiShown : mPlayerShown, aName);
                PlaySceneSound(aNeed > aShown ? "sounds/kill_need" : "sounds/kill_any");
            }
        }
        // Only the winning group leaves aRest; cells of overlapping groups that lost are scored
        // again next round.
        for (CSwapCell* aCell : aBest)
            aRest.erase(aCell);
    }
}

// --- stones ------------------------------------------------------------------------------

namespace
{

template <class Near>
void DamageFreeCells(std::vector<CSwapFreeCell>& theCells, std::vector<std::unique_ptr<CSwapFadingPiece>>& thePieces,
                     Near isNear)
{
    for (CSwapFreeCell& aCell : theCells)
        if (isNear(aCell) && !aCell.damagedThisStep && aCell.health != -1)
        {
            PlaySceneSound("sounds/damage_stone");
            aCell.damagedThisStep = true;
            aCell.health -= 1;
            Vector2 aCentre = SlotCentre(aCell.x, aCell.y);
            StartSceneEffect(aCentre.x, aCentre.y, "stone");
        }
    // Any free cell at health 0 is then removed and leaves a fading stone picture, so one at 1
    // that is hit here goes at once.
    for (auto it = theCells.begin(); it != theCells.end();)
    {
        if (it->health != 0)
        {
            ++it;
            continue;
        }
        // Without an app the picture is null, and Draw skips a null image.
        Image* aStone = gAppBase != nullptr ? gAppBase->GetImage("images/cells/stone_04", true) : nullptr;
        thePieces.push_back(std::make_unique<CSwapFadingPiece>(SlotCentre(it->x, it->y), aStone));
        it = theCells.erase(it);
    }
}

} // namespace

void CSwapCellManager::DamageFreeCellsAround(CSwapCell* theCell)
{
    int c = theCell->GetColumn(), r = theCell->GetRow();
    DamageFreeCells(mFreeCells, mFadingPieces, [c, r](const CSwapFreeCell& f) {
        // Orthogonal neighbours only.
        return (std::abs(f.x - c) == 1 && f.y == r) || (std::abs(f.y - r) == 1 && f.x == c);
    });
}

void CSwapCellManager::DamageFreeCellsInBlock(CSwapCell* theCell)
{
    int c = theCell->GetColumn(), r = theCell->GetRow();
    DamageFreeCells(mFreeCells, mFadingPieces,
                    [c, r](const CSwapFreeCell& f) { return std::abs(f.x - c) <= 1 && std::abs(f.y - r) <= 1; });
}

void CSwapCellManager::UpdateFreeCells()
{
    // Opens a new damage step for all free cells.
    for (CSwapFreeCell& aCell : mFreeCells)
        aCell.damagedThisStep = false;
    for (CSwapFreeCell& aCell : mFreeCells)
    {
        // The current health level gets an alpha entry starting at 0 so it can fade in.
        if (aCell.healthAlphas.count(aCell.health) == 0)
            aCell.healthAlphas[aCell.health] = 0;
        // An empty place turning into a stone cross-fades slowly.
        auto anEmpty = aCell.healthAlphas.find(-1);
        // Slow only while levels -1 and 4 both have entries and level -1 has not yet faded out.
        bool aSlow = anEmpty != aCell.healthAlphas.end() && aCell.healthAlphas.count(4) != 0 && anEmpty->second != 0;
        float aRate = aSlow ? 0.2f : 3.0f;
        for (auto& aLevel : aCell.healthAlphas)
        {
            // The current level rises and each other level falls at the same rate, clamped to
            // 0..1.
            aLevel.second += (aLevel.first == aCell.health ? aRate : -aRate) * gFrameTime;
            aLevel.second = Clamp(aLevel.second, 0.0f, 1.0f);
        }
    }
}

// --- electric cells, the net, the mix ---------------------------------------------------------

CSwapCellSet CSwapCellManager::ElectricBlock(CSwapCell* theCell) const
{
    CSwapCellSet aBlock;
    for (int dc = -1; dc <= 1; dc++)
        for (int dr = -1; dr <= 1; dr++)
        {
            // Off-grid slots return null and are skipped; collect parts are never in the block.
            CSwapCell* aCell = GetCell(theCell->GetColumn() + dc, theCell->GetRow() + dr);
            if (aCell != nullptr && !aCell->GetConfig().collectPart)
                aBlock.insert(aCell);
        }
    return aBlock;
}

void CSwapCellManager::DischargeElectric(CSwapCell* theCell)
{
    // Stones are damaged over the whole 3 by 3 block here, and Resolve then runs without counting,
    // per-cell stone damage or group scoring.
    DamageFreeCellsInBlock(theCell);
    CSwapCellSet aBlock = ElectricBlock(theCell);
    for (CSwapCell* aCell : aBlock)
    {
        Vector2 aCentre = aCell->GetCentre();
        StartSceneEffect(aCentre.x, aCentre.y, "scat");
    }
    Resolve(aBlock, false, false);
    PlaySceneSound("sounds/scat_killed");
}

CSwapCellSet CSwapCellManager::NetCells(int theNetSize, CSwapCell* theTarget) const
{
    CSwapCellSet aCells;
    if (theNetSize == 0)
        return aCells;
    // Without a target, the cell under the last mouse position is used, converted to board units
    // by dividing by gScale.
    if (theTarget == nullptr && gAppBase != nullptr && gAppBase->mWidgetManager != nullptr && gScale > 0)
        theTarget = CellAtPoint(static_cast<int>(gAppBase->mWidgetManager->mLastMouseX / gScale),
                                static_cast<int>(gAppBase->mWidgetManager->mLastMouseY / gScale));
    if (theTarget == nullptr)
        return aCells;
    int c = theTarget->GetColumn(), r = theTarget->GetRow();
    auto Add = [&](CSwapCell* theCell) {
        if (theCell != nullptr && !theCell->GetConfig().collectPart)
            aCells.insert(theCell);
    };
    // Sizes 1, 3, 8 and 9 take the target, the target with its left and right neighbours, its
    // whole row, or the 3 by 3 block; any other size yields nothing. Collect parts are excluded,
    // even as the target.
    switch (theNetSize)
    {
    case 1:
        Add(theTarget);
        break;
    case 3:
        Add(theTarget);
        Add(GetCell(c - 1, r));
        Add(GetCell(c + 1, r));
        break;
    case 8:
        Add(theTarget);
        for (int x = 0; x < gSwapGridColumns; x++)
            Add(GetCell(x, r));
        break;
    case 9:
        Add(theTarget);
        for (int dc = -1; dc <= 1; dc++)
            for (int dr = -1; dr <= 1; dr++)
                Add(GetCell(c + dc, r + dr));
        break;
    default:
        break;
    }
    return aCells;
}

void CSwapCellManager::Shoot(const CSwapCellSet& theCells)
{
    if (theCells.empty())
        return;
    PlaySceneSound("sounds/shoot");
    // Like Resolve with counting, but without group scoring, effects or fading pieces.
    for (CSwapCell* aCell : theCells)
    {
        DamageFreeCellsAround(aCell);
        aCell->Hit();
        if (aCell->GetConfig().marked)
        {
            CountRemovedCell(aCell);
            DeleteCell(aCell);
        }
    }
    mShotInProgress = true;
    // Gravity runs at once, then the board enters the resolving state.
    DropCells();
    mState = kSwapResolving;
}

void CSwapCellManager::MixCells(int theCount, bool theKeepTurn)
{
    mMixInProgress = true;
    mKeepTurn = theKeepTurn;
    mSwappedPairs.clear();
    mHelpTimer = 0;
    mHint = CSwapCellRefPair();
    std::vector<CSwapCell*> aPicked;
    // At most 3 * theCount random draws; collect parts and pearls are rejected, so a sparse grid
    // may yield fewer picks than asked.
    for (int aTries = 0; static_cast<int>(aPicked.size()) < theCount && aTries < 3 * theCount;)
    {
        aTries++;
        int aRow = RandomInt(gSwapGridRows);
        int aColumn = RandomInt(gSwapGridColumns);
        CSwapCell* aCell = GetCell(aColumn, aRow);
        if (aCell != nullptr && !aCell->GetConfig().collectPart && !IsPearlCellName(aCell->GetConfig().name))
            aPicked.push_back(aCell);
    }
    // Too few cells to swap: the move is over at once, so the turn passes
    // and the next swap of a player is judged again.
    if (aPicked.size() < 2)
    {
        EndTurn();
        return;
    }
    // Picks are swapped in consecutive pairs, and with an odd count the last pick stays put: 5
    // picks give swaps (0,1) and (2,3).
    for (size_t i = 0; 2 * i + 1 < aPicked.size(); i++)
        StartSwap(aPicked[2 * i], aPicked[2 * i + 1], false, gGameSettings.mSwapCellMoveSpeed);
}

} // namespace Vorn
