// Move searches over a fixed catalogue of local patterns, the count of
// available moves, the per-step hint, the start help's move and the
// computer opponent's choice of move.
#include "framework/core/Random.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"

namespace Vorn
{

namespace
{

using Offsets = std::vector<std::pair<int, int>>;

// Each table row is {line offsets, source offsets}; the gap is always offset (0, 0), and every
// offset is (column, row) relative to the anchor slot.
std::vector<CSwapPattern> MakePatterns(const std::vector<std::pair<Offsets, Offsets>>& theTable)
{
    std::vector<CSwapPattern> aPatterns;
    for (const auto& aRow : theTable)
        aPatterns.push_back(CSwapPattern{aRow.first, {0, 0}, aRow.second});
    return aPatterns;
}

// Sources directly above or below the gap.
const std::vector<CSwapPattern>& ThreeVertical()
{
    // First row: two same-kind cells at columns +1 and +2 of the anchor's row; a same-kind cell
    // just below or above can swap into the anchor to complete a horizontal three.
    static const std::vector<CSwapPattern> kPatterns = MakePatterns({
        {{{1, 0}, {2, 0}}, {{0, 1}, {0, -1}}},
        {{{-1, 0}, {1, 0}}, {{0, 1}, {0, -1}}},
        {{{-2, 0}, {-1, 0}}, {{0, 1}, {0, -1}}},
        {{{0, 1}, {0, 2}}, {{0, -1}}},
        {{{0, -1}, {0, -2}}, {{0, 1}}},
    });
    return kPatterns;
}

// Sources directly left or right of the gap.
const std::vector<CSwapPattern>& ThreeHorizontal()
{
    static const std::vector<CSwapPattern> kPatterns = MakePatterns({
        {{{0, -2}, {0, -1}}, {{-1, 0}, {1, 0}}},
        {{{0, -1}, {0, 1}}, {{-1, 0}, {1, 0}}},
        {{{0, 1}, {0, 2}}, {{-1, 0}, {1, 0}}},
        {{{1, 0}, {2, 0}}, {{-1, 0}}},
        {{{-1, 0}, {-2, 0}}, {{1, 0}}},
    });
    return kPatterns;
}

// A line of four, or an L of five cornered at the gap, made from above or below.
const std::vector<CSwapPattern>& FourVertical()
{
    // The first two rows make a row of four with the gap inside; the rest are Ls, such as two to
    // the right plus two below, completed by a source above.
    static const std::vector<CSwapPattern> kPatterns = MakePatterns({
        {{{-2, 0}, {-1, 0}, {1, 0}}, {{0, 1}, {0, -1}}},
        {{{-1, 0}, {1, 0}, {2, 0}}, {{0, 1}, {0, -1}}},
        {{{1, 0}, {2, 0}, {0, 1}, {0, 2}}, {{0, -1}}},
        {{{-1, 0}, {-2, 0}, {0, 1}, {0, 2}}, {{0, -1}}},
        {{{-1, 0}, {-2, 0}, {0, -1}, {0, -2}}, {{0, 1}}},
        {{{1, 0}, {2, 0}, {0, -1}, {0, -2}}, {{0, 1}}},
    });
    return kPatterns;
}

// The same shapes transposed, made from the left or right.
const std::vector<CSwapPattern>& FourHorizontal()
{
    static const std::vector<CSwapPattern> kPatterns = MakePatterns({
        {{{0, -2}, {0, -1}, {0, 1}}, {{-1, 0}, {1, 0}}},
        {{{0, -1}, {0, 1}, {0, 2}}, {{-1, 0}, {1, 0}}},
        {{{1, 0}, {2, 0}, {0, 1}, {0, 2}}, {{-1, 0}}},
        {{{-1, 0}, {-2, 0}, {0, 1}, {0, 2}}, {{1, 0}}},
        {{{-1, 0}, {-2, 0}, {0, -1}, {0, -2}}, {{1, 0}}},
        {{{1, 0}, {2, 0}, {0, -1}, {0, -2}}, {{-1, 0}}},
    });
    return kPatterns;
}

// A cell can take part in a swap only if it exists and is neither locked nor chained.
bool Movable(const CSwapCell* theCell)
{
    return theCell != nullptr && !theCell->GetConfig().locked && !theCell->GetConfig().onChain;
}

} // namespace

bool CSwapCellManager::MatchesPattern(int theKind, const CSwapPattern& thePattern, int theGapColumn, int theGapRow,
                                      CSwapCellPair& theOut) const
{
    // theOut is cleared first so a failed match never leaves a stale pair behind.
    theOut = CSwapCellPair();
    int aLineKind = -1;
    bool aFirst = true;
    // Every line slot must hold a cell, and all must share the kind of the first.
    for (const auto& anOffset : thePattern.mLine)
    {
        const CSwapCell* aCell = GetCell(theGapColumn + anOffset.first, theGapRow + anOffset.second);
        if (aCell == nullptr)
            return false;
        if (aFirst)
            aLineKind = aCell->GetConfig().kind;
        else if (aCell->GetConfig().kind != aLineKind)
            return false;
        aFirst = false;
    }
    // theKind -1 accepts a line of any kind.
    if (theKind != -1 && aLineKind != theKind)
        return false;
    CSwapCell* aGap = GetCell(theGapColumn + thePattern.mGap.first, theGapRow + thePattern.mGap.second);
    // Only the gap cell's movability is checked, not its kind.
    if (!Movable(aGap))
        return false;
    // Sources are tried in table order and the first movable one of the line's kind wins; the
    // result is {source, gap}.
    for (const auto& anOffset : thePattern.mSources)
    {
        CSwapCell* aSource = GetCell(theGapColumn + anOffset.first, theGapRow + anOffset.second);
        if (Movable(aSource) && aSource->GetConfig().kind == aLineKind)
        {
            theOut = CSwapCellPair{aSource, aGap};
            return true;
        }
    }
    return false;
}

bool CSwapCellManager::IsKindSearch(int theKind, const std::vector<CSwapPattern>& thePatterns,
                                    CSwapCellPair& theOut) const
{
    // Pattern order is outermost, so an earlier pattern anywhere on the grid beats a later one;
    // within a pattern, anchors run from the bottom row up and left to right. Off-grid offsets
    // simply fail because GetCell returns null.
    for (const CSwapPattern& aPattern : thePatterns)
        for (int r = gSwapGridRows - 1; r >= 0; r--)
            for (int c = 0; c < gSwapGridColumns; c++)
                if (MatchesPattern(theKind, aPattern, c, r, theOut))
                    return true;
    theOut = CSwapCellPair();
    return false;
}

bool CSwapCellManager::FindThreeSwapHorizontal(int theKind, CSwapCellPair& theOut) const
{
    return IsKindSearch(theKind, ThreeHorizontal(), theOut);
}

bool CSwapCellManager::FindThreeSwapVertical(int theKind, CSwapCellPair& theOut) const
{
    return IsKindSearch(theKind, ThreeVertical(), theOut);
}

bool CSwapCellManager::FindFourSwapHorizontal(int theKind, CSwapCellPair& theOut) const
{
    return IsKindSearch(theKind, FourHorizontal(), theOut);
}

bool CSwapCellManager::FindFourSwapVertical(int theKind, CSwapCellPair& theOut) const
{
    return IsKindSearch(theKind, FourVertical(), theOut);
}

int CSwapCellManager::CountAvailableMoves(int theLimit)
{
    int aCount = 0;
    CSwapCellPair aPair;
    // A copy: the searches give no new ids, but the walk must not see any.
    const std::map<std::string, int> anIds = mConfigCache.GetTypeIds();
    // Each kind adds at most one for a horizontal three and one for a vertical three, so this
    // counts kinds with moves, up to twice each, not single moves; with theLimit 1 it returns 1 at
    // the first find.
    for (const auto& anEntry : anIds)
    {
        if (FindThreeSwapHorizontal(anEntry.second, aPair) && ++aCount >= theLimit)
            return aCount;
        if (FindThreeSwapVertical(anEntry.second, aPair) && ++aCount >= theLimit)
            return aCount;
    }
    return aCount;
}

void CSwapCellManager::UpdateHint()
{
    // Taken before this call's search, so a newly found hint starts fading in on the next call.
    bool aBothSet = Find(mHint.mFirst) != nullptr && Find(mHint.mSecond) != nullptr;
    // Alpha moves 2 per second toward 1 while the wait has passed and the hint resolves, and
    // toward 0 otherwise.
    if (mHelpTimer >= gGameSettings.mShowHelpWaitTime && aBothSet)
        mHintAlpha += 2 * gFrameTime;
    else
        mHintAlpha -= 2 * gFrameTime;
    mHintAlpha = Clamp(mHintAlpha, 0.0f, 1.0f);

    // During the opponent's turn the hint stays empty and the timer stays at zero.
    if (mAiTurn)
    {
        mHelpTimer = 0;
        mHint = CSwapCellRefPair();
    }
    else if (mHelpTimer >= 1 && !aBothSet && mState == kSwapIdle)
    {
        CSwapCellPair aPair;
        // Any-kind three search; finding none shows the no-moves dialog and resets the timer, so
        // this branch waits until the timer reaches 1 again.
        if (FindThreeSwapHorizontal(-1, aPair) || FindThreeSwapVertical(-1, aPair))
            mHint = {CSwapCellRef(aPair.mFirst), CSwapCellRef(aPair.mSecond)};
        else
        {
            ShowNoMovesDialog();
            mHelpTimer = 0;
        }
    }

    if (Find(mHint.mFirst) != nullptr && Find(mHint.mSecond) != nullptr)
    {
        // Steps 0.2 per call, not scaled by frame time, and reverses once past 5 or -5, so the
        // offset swings between about -5 and 5.
        mHintWobble += mWobbleDirection * 20 / 100.0f;
        if (mHintWobble > 5)
            mWobbleDirection = -1;
        else if (mHintWobble < -5)
            mWobbleDirection = 1;
    }
}

std::vector<CSwapCell*> CSwapCellManager::GetStartHelpMove()
{
    int anOxygen = mConfigCache.GetTypeId("oxygen");
    CSwapCellPair aPair;
    // Oxygen threes are preferred, horizontal before vertical, then any kind; with none found the
    // result holds two nulls.
    if (FindThreeSwapHorizontal(anOxygen, aPair) || FindThreeSwapVertical(anOxygen, aPair) ||
        FindThreeSwapHorizontal(-1, aPair) || FindThreeSwapVertical(-1, aPair))
        return {aPair.mFirst, aPair.mSecond};
    return {nullptr, nullptr};
}

void CSwapCellManager::ChooseAiMove()
{
    std::vector<int> aKinds;
    // When the draw against 100 is at most mSeeCoeff, kinds the opponent still needs (count below
    // need) are tried first, in the map's order; -1 for any kind always comes last.
    if (RandomFloat(100) <= mSeeCoeff)
        for (const auto& aNeed : mAiNeed)
            if (mAiCount[aNeed.first] < aNeed.second)
                aKinds.push_back(mConfigCache.GetTypeId(aNeed.first));
    aKinds.push_back(-1);

    CSwapCellPair aPair;
    bool aFound = false;
    // Four-shapes are tried only when a second draw is at most mSeeFourCoeff; otherwise, or when
    // none is found, the three-shapes run over the same kinds.
    if (RandomFloat(100) <= mSeeFourCoeff)
        for (int aKind : aKinds)
            if ((aFound = FindFourSwapHorizontal(aKind, aPair) || FindFourSwapVertical(aKind, aPair)))
                break;
    if (!aFound)
        for (int aKind : aKinds)
            if ((aFound = FindThreeSwapHorizontal(aKind, aPair) || FindThreeSwapVertical(aKind, aPair)))
                break;
    // Stored even when nothing was found, in which case the last search has left the pair empty.
    mAiChosen = {CSwapCellRef(aPair.mFirst), CSwapCellRef(aPair.mSecond)};
    if (!aFound)
        ShowNoMovesDialog();
}

} // namespace Vorn
