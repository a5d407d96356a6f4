#pragma once
// The model and rules of the chain board: the 9 x 12 offset-hex grid of
// chain cells, the choice of new cells' types with their limits, the fall
// and the birth of cells, the player's chain (press, drag, release), the
// counts of both sides, the oxygen credited for destroyed cells, the turns,
// and the computer opponent's choice and reveal of its chain.
//
// Files: ChainCellManager.cpp (grid, fall, birth, the player's chain, update
// and drawing), ChainOpponent.cpp (the opponent), ChainPanels.cpp (the two
// heads-up panels drawn under the cells).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/app/GameHelpers.h"
#include "game/boards/match/CellConfig.h"
#include "game/boards/match/ChainCell.h"
#include "game/boards/match/PathSearch.h"

namespace Vorn
{

class CChainBoard;
class CXmlNode;
class Graphics;
class Image;

// What the manager needs of its board: the oxygen credits and, for the
// panels, the two reserves, the portrait and the play time. Tests give it
// their own.
class CChainBoardLink
{
public:
    virtual ~CChainBoardLink() = default;
    virtual void AddOxygenInflow(float theAmount, bool theOpponent) = 0;
    virtual float GetPlayerOxygen() const { return 0; }
    virtual float GetPlayerMaxOxygen() const { return 100; }
    virtual float GetAiOxygen() const { return 0; }
    virtual float GetAiMaxOxygen() const { return 100; }
    virtual Image* GetAiImage() const { return nullptr; }
    virtual float GetPlayTime() const { return 0; }
};

class CChainCellManager
{
public:
    // Path searches the opponent may run in one turn (see docs/match-boards.md); the
    // search keeps the best chain it found within them.
    // Above every one of 100,000 drawn grids of the sample chain level (the
    // most searches any needed: 17,364; median 364, 99.9th percentile 5,030),
    // so it only cuts a degenerate grid short: on a grid of one kind it costs
    // about 20-35 ms, once per turn of the opponent.
    static constexpr int kDefaultAiSearchBudget = 20000;

    CChainCellManager(CXmlNode* theSettings, CChainBoardLink* theBoard);
    ~CChainCellManager();
    CChainCellManager(const CChainCellManager&) = delete;
    CChainCellManager& operator=(const CChainCellManager&) = delete;

    // --- grid ---------------------------------------------------------------------
    CChainCell* GetCell(int theCol, int theRow) const;
    void SetCell(int theCol, int theRow, CChainCell* theCell);
    static bool SlotExists(int theCol, int theRow);
    bool IsFreeSlot(int theCol, int theRow) const;
    bool IsOnGrid(const CChainCell* theCell) const;
    static bool AreAdjacent(const CChainCell* a, const CChainCell* b);
    // The same-kind neighbours of a cell, columns left to right, within a
    // column rows top to bottom.
    void GetNeighbours(const CChainCell* theCell, std::vector<CChainCell*>& theNeighbours) const;
    bool IsSettled() const;
    CChainCell* CellAtPoint(int x, int y) const;
    CChainCell* NearestCell(int x, int y) const;
    // Deletes every cell and leaves the grid empty (tests set cells then).
    void ClearGrid();
    // A new cell of the type file's path (through the type cache).
    CChainCell* MakeCell(const std::string& thePath);
    // True when some cell has two same-kind cells joined to it: a chain of
    // three can be built.
    bool HasChainMove() const;

    // --- rules --------------------------------------------------------------------
    bool HasPlayerWon() const { return mPlayerCount >= mNeedCollect; }
    bool HasAiWon() const { return mAiCount >= mNeedCollect; }
    bool IsAiTurn() const { return mAiTurn; }
    bool IsPlayerTurn() const { return !mAiTurn; }
    void MouseDown(int x, int y, int theClickCode);
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);
    void AnimateCells();
    void Update();
    void DestroyChain(const std::vector<CChainCell*>& theCells);
    void PruneChain();
    std::string PickCellType();
    int CountCellsOfType(const std::string& thePath);
    void FillCells(bool isInitial, bool* theBorn = nullptr);
    bool DropCells();
    // Every cell replaced by a new one of a freshly drawn type, fading in
    // where it stands; a grid without a chain of three gets this at the
    // start of either side's turn.
    void RetypeGrid();

    // --- opponent (ChainOpponent.cpp) ---------------------------------------------
    void AiStep();
    void SearchAiChain();
    std::vector<CChainCell*> LengthenPath(const std::vector<CChainCell*>& thePath);
    bool ExtendChain(std::vector<CChainCell*>& theChain);

    // --- drawing ------------------------------------------------------------------
    void Draw(Graphics* g, float theSlide);
    void DrawChain(Graphics* g);
    void DrawPlayerPanel(Graphics* g, float theSlide);
    void DrawAiPanel(Graphics* g, float theSlide);
    void DrawTimeWindow(Graphics* g, float theSlide);

    CChainCell* mGrid[gChainGridColumns * gChainGridRows] = {};
    CWeightedList mCellTypes;
    // The same entries, to see whether any type is still below its limit.
    std::vector<std::pair<std::string, float>> mCellTypeEntries;
    CWeightedList mAiLengths;
    CCellConfigCache mCellConfigs;
    std::map<std::string, int> mMaxEquals;
    CChainBoardLink* mBoard;
    std::vector<CChainCell*> mChain;
    std::unique_ptr<CPathSearch> mPathSearch;
    std::vector<CChainCell*> mAiChain;
    bool mAiPrepared = false;
    bool mAiTurn = false;
    int mPlayerCount = 0;
    int mAiCount = 0;
    int mNeedCollect = 200;
    // A side's turn has begun and its grid has not yet been checked for a
    // chain of three.
    bool mTurnCheckPending = true;
    int mAiSearchBudget = kDefaultAiSearchBudget;
    // How the manager plays a sound; the game application's by default.
    std::function<void(const std::string&)> mPlaySound;

private:
    void ReadSettings(CXmlNode* theSettings);
    void Play(const std::string& theName);
    bool IsInChain(const CChainCell* theCell) const;
    void BeginTurnCheck();
    // The picture of the path from the image cache, fetched on first use.
    Image* CachedImage(Image*& theSlot, const char* thePath);

    // The pictures of the chain and the panels, fetched on first use.
    Image* mSelectionImage = nullptr;
    Image* mArrowImage = nullptr;
    Image* mCellsBackImage = nullptr;
    Image* mHudBackImage = nullptr;
    Image* mHudBackRightImage = nullptr;
    Image* mOxygenImage = nullptr;
    Image* mTimeWindowImage = nullptr;
};

// Play time as the time window shows it: minutes, a colon, two-digit seconds.
std::wstring FormatChainPlayTime(float theSeconds);

// The opponent's reveal timer: one value for the program, as only one chain
// board exists at a time.
extern float gChainAiRevealTimer;
// The panels' blink timer of a low oxygen reserve, one value for the program.
extern float gChainOxygenBlinkTimer;

} // namespace Vorn
