#pragma once
// The model and the rules of one swap level: the 8 x 8 grid of cells, the
// clicks and drags that queue swaps, the state machine that swaps, swaps
// back, removes lines, drops and refills, the end of a move and the turns of
// a competition, the goal checks, the move searches and the hint, special
// cells (pearls, stones, locks, chains, electric cells, collect parts), the
// net shot and the mix, the creation of new cells and the shuffle.
//
// Files: SwapCellManager.cpp (construction, per-step machine, input, turns),
// SwapGrid.cpp (grid queries, line search, gravity), SwapMoves.cpp (move
// searches, hint, the opponent's choice), SwapResolve.cpp (removal, groups,
// stones, electric cells, net, mix, fading pieces), SwapGenerate.cpp (new
// cells, refill, shuffle), SwapHelp.cpp (new-cell help, the rising collect
// part), SwapSettings.cpp (the level's "CellManagerSettings").
//
// Every cell kept between steps (the selection, queued and swapped pairs,
// the hint, the opponent's pair, the electric cell) is held with its serial
// and looked up on the grid before use: a removed cell is never followed,
// and a new cell at a removed one's address is not taken for it.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/Matrix.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"
#include "game/boards/match/CellConfig.h"
#include "game/boards/match/SwapCell.h"

namespace Vorn
{

class CSwapBoard;
class CXmlNode;
class Graphics;
class Image;
class MP_Emitter;

constexpr int gSwapGridColumns = 8;
constexpr int gSwapGridRows = 8;
// Moves are counted up to this limit + 1; the shark uses the same limit.
constexpr int kSwapFewMovesLimit = 1;

// Cells ordered by their serial, so that every walk over a set runs in the
// same order on every run.
struct SwapCellSerialLess
{
    bool operator()(const CSwapCell* a, const CSwapCell* b) const { return a->GetSerial() < b->GetSerial(); }
};
using CSwapCellSet = std::set<CSwapCell*, SwapCellSerialLess>;

// A found move: swapping the two cells makes a line.
struct CSwapCellPair
{
    CSwapCell* mFirst = nullptr;
    CSwapCell* mSecond = nullptr;
};

// A cell kept between steps: its address and its serial.
struct CSwapCellRef
{
    CSwapCell* mCell = nullptr;
    int mSerial = -1;

    CSwapCellRef() = default;
    explicit CSwapCellRef(CSwapCell* theCell) : mCell(theCell), mSerial(theCell != nullptr ? theCell->GetSerial() : -1) {}
    bool IsSet() const { return mCell != nullptr; }
    bool operator==(const CSwapCellRef& o) const { return mCell == o.mCell && mSerial == o.mSerial; }
};

struct CSwapCellRefPair
{
    CSwapCellRef mFirst;
    CSwapCellRef mSecond;
};

// A stone or an empty place of the grid ("FreeCells"): health -1 is an empty
// place, 1 to 4 a stone with that many hits left.
struct CSwapFreeCell
{
    int x = -1;
    int y = -1;
    int health = -1;
    bool damagedThisStep = false;
    // Alpha (0..1) of the picture of each health level, ascending by level.
    std::map<int, float> healthAlphas;
};

// The shrinking picture of a removed cell or of a destroyed stone.
class CSwapFadingPiece
{
public:
    CSwapFadingPiece(const Vector2& theCentre, Image* theImage, float theFrame, int theFrameCount);
    CSwapFadingPiece(const Vector2& theCentre, Image* theImage);
    // True when finished.
    bool Update();
    void Draw(Graphics* g);

    Vector2 mCentre;
    float mScale = 1;
    float mAlpha = 1;
    Image* mImage = nullptr;
    float mFrame = 0;
    int mFrameCount = 0;
};

// One rotating ring drawn on a selected cell.
struct CSwapSelectionMark
{
    float x = 0;
    float y = 0;
    float alpha = 0;
    float angle = 0;
    int serial = -1;
};

// A move search's pattern: offsets from the gap.
struct CSwapPattern
{
    std::vector<std::pair<int, int>> mLine;
    std::pair<int, int> mGap;
    std::vector<std::pair<int, int>> mSources;
};

// Pearls and black pearls are never re-typed or mixed.
inline bool IsPearlCellName(const std::string& theName) { return theName == "pearl" || theName == "black_pearl"; }

// Opens the help bubble on the current board with theTextId and points it at
// the cell's centre.
void ShowSwapCellHelp(int theTextId, CSwapCell* theCell);

// An icon flying from a removed cell to its counter on a HUD, with its
// particle trail (kept in the board's emitter list).
struct CSwapFlight
{
    float x = 0;
    float y = 0;
    float scaleX = 1;
    float scaleY = 1;
    float speed = 300;
    float targetX = 0;
    float targetY = 0;
    Image* image = nullptr;
    float time = 0;
    float fade = 1;
    float angle = 0;
    std::string name;
    CCellConfig type;
    MP_Emitter* emitter = nullptr;
    // The side is fixed when the icon starts; a removed cell counts once
    // toward its goal and pays its oxygen once, however many icons it sends.
    bool forOpponent = false;
    bool countsGoal = true;
    bool paysOxygen = true;
};

enum SwapState
{
    kSwapIdle = 0,
    kSwapResolving = 1,
    kSwapSwapping = 2,
};

class CSwapCellManager
{
public:
    CSwapCellManager(const CXmlNode& theSettings, CSwapBoard* theBoard);
    ~CSwapCellManager();
    CSwapCellManager(const CSwapCellManager&) = delete;
    CSwapCellManager& operator=(const CSwapCellManager&) = delete;

    // --- per step and input ----------------------------------------------------
    void UpdateCells();
    void Update(bool isActive);
    void MouseDown(int x, int y, int theClickCode);
    void MouseDrag(int x, int y);
    bool PlayerGoalsReached() const;
    bool PlayerGoalsShown() const;
    bool AiGoalsReached() const;
    bool IsWinReady();

    void SelectCell(CSwapCell* theCell);
    void StartSwap(CSwapCell* a, CSwapCell* b, bool thePlaySound, float theSpeed);
    void EndTurn();
    void ShowNoMovesDialog();

    // --- grid queries ------------------------------------------------------------
    CSwapCell* GetCell(int theColumn, int theRow) const;
    void SetCell(int theColumn, int theRow, CSwapCell* theCell);
    bool IsOnGrid(const CSwapCell* theCell) const;
    // The kept cell when it is still on the grid (same address and serial).
    CSwapCell* Find(const CSwapCellRef& theRef) const;
    CSwapCell* CellAtPoint(int x, int y) const;
    static bool AreNeighbours(const CSwapCell* a, const CSwapCell* b);
    bool AllSettled() const;
    bool AllIdle() const;
    bool HasFallingLine() const;
    bool FindLines(CSwapCellSet* theSet) const;
    bool DropCells();
    int CountEmptySlots() const;
    // Empty slots a refill can fill: not free cells, not under a chained cell.
    int CountFillableSlots() const;
    bool IsUnderChain(int theColumn, int theRow) const;
    bool IsFreeCell(int x, int y) const;
    CSwapFreeCell* FindFreeCell(int x, int y);
    CSwapCell* FindCellByName(const std::string& theName);
    int CountCellsOfType(const std::string& thePath);
    static Vector2 GetGroupCentre(const CSwapCellSet& theCells);
    bool IsFirstSwapReady();

    CSwapBoard* GetBoard() const { return mBoard; }
    void SetState(int theState) { mState = theState; }
    int GetState() const { return mState; }
    void ClearSelection() { mSelected = CSwapCellRef(); }
    CSwapCell* GetSelectedCell() const { return Find(mSelected); }
    int GetAvailableMoves() const { return mAvailableMoves; }
    bool HasMoveUpTime() const { return mMoveUpTimeSet; }
    bool IsCompetition() const { return mCompetition; }
    bool IsAiTurn() const { return mAiTurn; }

    // --- move searches, hint, the opponent's choice ------------------------------
    bool MatchesPattern(int theKind, const CSwapPattern& thePattern, int theGapColumn, int theGapRow,
                        CSwapCellPair& theOut) const;
    bool FindThreeSwapHorizontal(int theKind, CSwapCellPair& theOut) const;
    bool FindThreeSwapVertical(int theKind, CSwapCellPair& theOut) const;
    bool FindFourSwapHorizontal(int theKind, CSwapCellPair& theOut) const;
    bool FindFourSwapVertical(int theKind, CSwapCellPair& theOut) const;
    int CountAvailableMoves(int theLimit);
    void UpdateHint();
    std::vector<CSwapCell*> GetStartHelpMove();
    void ChooseAiMove();

    // --- removal and special cells -------------------------------------------------
    void Resolve(const CSwapCellSet& theCells, bool theCountAndDamage, bool theGroups);
    void ProcessGroups(const CSwapCellSet& theCells);
    CSwapCellSet GroupOf(CSwapCell* theCell, const CSwapCellSet& theRest) const;
    void DamageFreeCellsAround(CSwapCell* theCell);
    void DamageFreeCellsInBlock(CSwapCell* theCell);
    void UpdateFreeCells();
    CSwapCellSet ElectricBlock(CSwapCell* theCell) const;
    void DischargeElectric(CSwapCell* theCell);
    CSwapCellSet NetCells(int theNetSize, CSwapCell* theTarget) const;
    void Shoot(const CSwapCellSet& theCells);
    void MixCells(int theCount, bool theKeepTurn);
    void UpdateFadingPieces();
    void DrawFadingPieces(Graphics* g);

    // --- new cells -----------------------------------------------------------------
    std::string NextCellPath();
    bool Refill(bool thePlaceAtOnce);
    void CheckRefill();
    void Regenerate(const CSwapCellSet& theCells);
    void RegenerateFalling();
    void BuildBoard();
    void RemoveReadyLines();
    void ApplyFirstLevelRule();
    void Shuffle();

    // --- help and the rising collect part -------------------------------------------
    void ShowNewCellHelp();
    void RaiseCollectPart();
    void TurnFreeCellsToStone();

    // --- settings --------------------------------------------------------------------
    void LoadSettings(const CXmlNode& theSettings);

    // --- goal counting and the icons that fly to the HUD ----------------------------
    void CountRemovedCell(CSwapCell* theCell);
    CSwapFlight* StartFlight(float theFromX, float theFromY, float theToX, float theToY, const CCellConfig& theType,
                             bool forOpponent = false);
    void UpdateFlights();
    void CountArrival(const CCellConfig& theType, float x, float y, bool forOpponent, bool theCountsGoal = true,
                      bool thePaysOxygen = true);
    void CollectBottomRow();
    const std::vector<std::unique_ptr<CSwapFlight>>& GetFlights() const { return mFlights; }

    // --- drawing and the HUDs ----------------------------------------------------------
    void DrawBoard(Graphics* g, float theSlide);
    void DrawGrid(Graphics* g, float theSlide);
    void DrawSelection(Graphics* g, float theSlide);
    void DrawHint(Graphics* g, float theSlide);
    void DrawFlights(Graphics* g);
    void DrawPlayerHud(Graphics* g, float theSlide);
    void DrawAiHud(Graphics* g, float theSlide);
    int GetPlayerNeed(const std::string& theName) const { return Lookup(mPlayerNeed, theName); }
    int GetPlayerCount(const std::string& theName) const { return Lookup(mPlayerCount, theName); }
    int GetPlayerShown(const std::string& theName) const { return Lookup(mPlayerShown, theName); }
    int GetAiNeed(const std::string& theName) const { return Lookup(mAiNeed, theName); }
    int GetAiCount(const std::string& theName) const { return Lookup(mAiCount, theName); }
    int GetAiShown(const std::string& theName) const { return Lookup(mAiShown, theName); }
    Vector2 GetGoalIconPos(const std::string& theName) const;
    static Vector2 GetCollectedPartSlot(int theIndex);
    // False on the opponent's turn and once every player goal shows as reached.
    bool CanPlayerAct() const { return !(mCompetition && mAiTurn) && !PlayerGoalsShown(); }

    // --- the opponent's turn ------------------------------------------------------------
    void AiTurnStep();
    bool AiTryMix();
    bool AiTryNet();
    void DoAiSwap();
    float GetAiTimer() const { return mAiTimer; }
    bool AiUsedNet() const { return mAiUsedNet; }
    bool AiUsedMix() const { return mAiUsedMix; }

    // --- read-outs for the board, the HUD and tests -------------------------------------
    CCellConfigCache& GetConfigCache() { return mConfigCache; }
    const std::vector<CSwapFreeCell>& GetFreeCells() const { return mFreeCells; }
    std::vector<CSwapFreeCell>& GetFreeCells() { return mFreeCells; }
    const std::vector<CSwapFreeCell>& GetFreeCellsAfterCollectPart() const { return mFreeCellsAfterCollectPart; }
    const std::vector<std::string>& GetForcedCells() const { return mForcedCells; }
    std::vector<std::string>& GetForcedCells() { return mForcedCells; }
    const std::map<std::string, int>& GetTypeLimits() const { return mTypeLimits; }
    CWeightedList& GetCellWeights() { return mCellWeights; }
    const CellTypeWeights& GetCellWeightEntries() const { return mCellWeightEntries; }
    const std::vector<std::string>& GetCollectParts() const { return mCollectParts; }
    const std::set<std::string>& GetCollectPartNames() const { return mCollectPartNames; }
    void GetCollectPartBirthPos(int& x, int& y) const
    {
        x = mCollectPartBirthX;
        y = mCollectPartBirthY;
    }
    std::map<std::string, int>& GetPlayerNeed() { return mPlayerNeed; }
    std::map<std::string, int>& GetGoalOrder() { return mGoalOrder; }
    std::map<std::string, int>& GetPlayerCount() { return mPlayerCount; }
    std::map<std::string, int>& GetPlayerShown() { return mPlayerShown; }
    std::map<std::string, int>& GetAiNeed() { return mAiNeed; }
    std::map<std::string, int>& GetAiCount() { return mAiCount; }
    std::map<std::string, int>& GetAiShown() { return mAiShown; }
    const std::vector<CSwapCellRefPair>& GetSwapQueue() const { return mSwapQueue; }
    const std::vector<CSwapCellRefPair>& GetSwappedPairs() const { return mSwappedPairs; }
    const std::vector<std::unique_ptr<CSwapFadingPiece>>& GetFadingPieces() const { return mFadingPieces; }
    const std::map<CSwapCell*, CSwapSelectionMark>& GetSelectionMarks() const { return mSelectionMarks; }
    const std::map<std::string, CNewCellHelp>& GetPendingHelps() const { return mPendingHelps; }
    CSwapCellPair GetHintPair() const { return {Find(mHint.mFirst), Find(mHint.mSecond)}; }
    CSwapCellPair GetAiChosenPair() const { return {Find(mAiChosen.mFirst), Find(mAiChosen.mSecond)}; }
    void SetAiChosenPair(CSwapCell* a, CSwapCell* b) { mAiChosen = {CSwapCellRef(a), CSwapCellRef(b)}; }
    void SetAiTurn(bool isAiTurn) { mAiTurn = isAiTurn; }
    float GetHintAlpha() const { return mHintAlpha; }
    float GetHintWobble() const { return mHintWobble; }
    float GetHelpTimer() const { return mHelpTimer; }
    void SetHelpTimer(float theTime) { mHelpTimer = theTime; }
    bool IsBonusMove() const { return mBonusMove; }
    bool IsMixInProgress() const { return mMixInProgress; }
    bool IsShotInProgress() const { return mShotInProgress; }
    bool IsKeepTurn() const { return mKeepTurn; }
    bool NeedPearls() const { return mNeedPearls; }
    bool NeedBlackPearls() const { return mNeedBlackPearls; }
    int GetCollectCellText() const { return mCollectCellText; }
    float GetMoveUpInterval() const { return mMoveUpInterval; }
    float GetMoveUpTimer() const { return mMoveUpTimer; }
    float GetSeeCoeff() const { return mSeeCoeff; }
    float GetSeeFourCoeff() const { return mSeeFourCoeff; }
    float GetUseMixCoeff() const { return mUseMixCoeff; }
    float GetUseNetCoeff() const { return mUseNetCoeff; }
    float GetWinDelay() const { return mWinDelay; }
    int GetRefillRejections() const { return mRefillRejections; }
    CSwapCell* GetElectricCell() const { return Find(mElectricCell); }
    Vector2 GetMouseDownPoint() const { return mMouseDown; }
    // Replaces the whole grid's contents: deletes every cell (tests build
    // grids cell by cell with SetCell afterwards).
    void ClearGrid();

private:
    static int Lookup(const std::map<std::string, int>& theMap, const std::string& theName)
    {
        auto anEntry = theMap.find(theName);
        return anEntry != theMap.end() ? anEntry->second : 0;
    }
    bool IsActionAllowed() const;
    void TakeQueuedSwap();
    void SwappingStep();
    void ResolvingStep();
    void UpdateSelectionMarks();
    bool CellOfAnyPair(const CSwapCell* theCell, const std::vector<CSwapCellRefPair>& thePairs) const;
    bool IsKindSearch(int theKind, const std::vector<CSwapPattern>& thePatterns, CSwapCellPair& theOut) const;
    // Removes a cell from the grid and deletes it.
    void DeleteCell(CSwapCell* theCell);
    // The first-level rule's searches for an oxygen move.
    bool HasOxygenMove();

    int mCollectCellText = -1;
    std::vector<CSwapCell*> mGrid;
    CWeightedList mCellWeights;
    // The same entries, for the "MaxEquals" check of a drawn type.
    CellTypeWeights mCellWeightEntries;
    CCellConfigCache mConfigCache;
    std::vector<std::string> mForcedCells;
    std::map<std::string, int> mTypeLimits;
    std::vector<std::unique_ptr<CSwapFadingPiece>> mFadingPieces;
    std::vector<CSwapFreeCell> mFreeCells;
    std::vector<CSwapFreeCell> mFreeCellsAfterCollectPart;
    CSwapCellRef mSelected;
    Vector2 mMouseDown;
    std::map<CSwapCell*, CSwapSelectionMark> mSelectionMarks;
    std::vector<CSwapCellRefPair> mSwapQueue;
    std::vector<CSwapCellRefPair> mSwappedPairs;
    int mState = kSwapIdle;
    float mWinDelay = 0;
    std::map<std::string, int> mPlayerNeed;
    std::map<std::string, int> mGoalOrder;
    std::map<std::string, int> mPlayerCount;
    std::map<std::string, int> mPlayerShown;
    bool mMixInProgress = false;
    bool mShotInProgress = false;
    bool mKeepTurn = false;
    float mHelpTimer = 0;
    CSwapCellRefPair mHint;
    float mHintAlpha = 0;
    float mHintWobble = 0;
    float mWobbleDirection = 1;
    bool mNeedPearls = false;
    bool mNeedBlackPearls = false;
    std::map<std::string, CNewCellHelp> mPendingHelps;
    bool mBonusMove = false;
    int mAvailableMoves = -1;
    bool mCompetition = false;
    bool mAiTurn = false;
    float mAiTimer = 0;
    CSwapCellRefPair mAiChosen;
    float mSeeCoeff = 50;
    float mSeeFourCoeff = 50;
    float mUseMixCoeff = 50;
    float mUseNetCoeff = 50;
    bool mAiUsedNet = false;
    bool mAiUsedMix = false;
    std::map<std::string, int> mAiNeed;
    std::map<std::string, int> mAiCount;
    std::map<std::string, int> mAiShown;
    CSwapBoard* mBoard;
    std::vector<std::string> mCollectParts;
    std::set<std::string> mCollectPartNames;
    int mCollectPartBirthX = -1;
    int mCollectPartBirthY = -1;
    CSwapCellRef mElectricCell;
    int mRefillRejections = 0;
    bool mMoveUpTimeSet = false;
    float mMoveUpInterval = 10;
    float mMoveUpTimer = 0;
    std::vector<std::unique_ptr<CSwapFlight>> mFlights;
    Vector2 mHintCentreA = Vector2(-1, -1);
    Vector2 mHintCentreB = Vector2(-1, -1);
};

} // namespace Vorn
