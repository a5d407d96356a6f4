#pragma once
// The board of a hidden-object level: a painted scene in which the player
// finds the objects of a list, opens doors and cases, collects oxygen and
// coins, holds inventory items on the cursor and uses them on the scene's
// zones, against an oxygen reserve. A collected object plays a short
// animation where it lies and then flies along a bow to its line of the
// list, the oxygen bar or the coin counter.
//
// Files: HoBoard.cpp (construction, saved state, update, clicks, inventory,
// buttons), HoBoardScene.cpp (the scene file and the object list),
// HoBoardCollect.cpp (collecting and the flights), HoBoardOxygen.cpp
// (oxygen, win and loss), HoBoardHud.cpp (the HUD and the held item),
// HoBoardHints.cpp (the hint button, the spark's flight, the hint choice),
// HoBoardScripts.cpp (the use-item script, start and restore, the scenes'
// own steps), HoInstall.cpp (the board factory's maker).
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/Matrix.h"
#include "game/boards/hidden_object/HoSceneHint.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

class ButtonWidget;
class CDrawableObject;
class CGameApp;
class CPlayerProfile;
class CTransfertZone;
class Dialog;
class Font;
class Graphics;
class Image;
class MP_Emitter;

// Limits of the scene's readers: entries of an object list, numbered names
// of one entry ("image_name_1" ...).
constexpr int kMaxHiddenObjectEntries = 256;
constexpr int kMaxNamesPerEntry = 64;

// One line of the list of objects to find.
struct CHiddenObjectEntry
{
    std::wstring mDisplayName;
    std::set<std::string> mNamesToFind;
    std::set<std::string> mFoundNames;
    // The last name still to find was clicked.
    bool mAllFound = false;
    // The flight of that last object reached the list.
    bool mCompleted = false;
    float mCompletedTime = 0;
};

// A collected object on its way to the HUD.
struct CCollectFlight
{
    CDrawableObject* mObject = nullptr;
    float mTargetX = 0;
    float mTargetY = 0;
    float mStartX = 0;
    float mStartY = 0;
    bool mWaitingForAnimation = true;
    bool mFlying = false;
    bool mArrived = false;
    bool mIsOxygen = false;
    bool mIsMoney = false;
    float mSpeed = 0;
    float mWanderFactor = 1;
    float mDelay = 0;
    // The trail; the flight holds it until it is removed, then the board's
    // effect list lets it fade and gives it back to the pool.
    MP_Emitter* mEmitter = nullptr;
    // The list entry the flight completes on arrival; -1: none.
    int mEntryIndex = -1;
    // Seconds of the collect animation so far.
    float mAnimationTime = 0;
};

class CHoBoard : public CBaseBoard
{
public:
    // Where the HUD's targets lie, design pixels.
    static constexpr float kOxygenBarX = 93, kOxygenBarY = 290;
    static constexpr float kCoinCounterX = 93, kCoinCounterY = 90;
    // Centres of the oxygen label and of its figures, and their top.
    static constexpr float kOxygenLabelX = 48, kOxygenFiguresX = 133, kOxygenTextY = 252;
    // A state object whose animation never ends is taken away after this long.
    static constexpr float kMaxStateObjectSeconds = 10;
    // The level a won scene goes on to while no statistics dialog exists.
    static constexpr const char* kStorePath = "data/levels/store/store.xml";
    static constexpr int kHintButtonId = 4;
    static constexpr int kMenuButtonId = 5;
    // The menu button's label.
    static constexpr int kMenuButtonText = 22;

    explicit CHoBoard(const std::string& theLevelPath);
    ~CHoBoard() override;

    // --- widget ---------------------------------------------------------------
    void AddedToManager(WidgetManager* theManager) override;
    void RemovedFromManager(WidgetManager* theManager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void KeyDown(int theKey) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int theClickCode) override;
    void MouseDrag(int x, int y) override;
    void ShowStateObject(const std::string& theName) override;
    void ButtonDepress(int theId) override;
    void ButtonMouseEnter(int theId) override;

    // --- the scene file and the list --------------------------------------------
    void LoadSceneFile();
    void LoadHiddenObjectList(const std::string& thePath);

    // --- saved state --------------------------------------------------------------
    void SaveBoardState();
    void ForgetBoardState();

    // --- collecting and flights -------------------------------------------------------
    void CollectObject(CDrawableObject* theObject, bool isOxygen, bool isMoney, float theDelay, bool thePlaySound);
    bool IsListedObject(CDrawableObject* theObject) const;
    bool IsNameFound(const std::string& theName) const;
    Vector2 GetEntryPosForName(const std::string& theName) const;
    static Vector2 GetListEntryPos(int theIndex);
    void UpdateFlights();
    void OnFlightArrived(const CCollectFlight& theFlight);
    void DrawFlights(Graphics* g);
    // 0 at the start, 1 at the target; 1 for a flight that starts at its target.
    static float FlightProgress(const CCollectFlight& theFlight);
    // The bow added to a flight's point: 0 at both ends, 100 half-way.
    static Vector2 FlightBow(const CCollectFlight& theFlight);

    // --- oxygen, win and loss ------------------------------------------------------------
    void UpdateOxygen();
    void UpdateCompletedTimers();
    bool AllEntriesCompleted() const;
    Dialog* WinLevel();
    void LoseLevel();

    // --- inventory and held item -----------------------------------------------------------
    static Vector2 GetInventorySlotPos(int theIndex);
    int GetInventorySlotAt() const;
    void UseHeldItemOnZone(CTransfertZone* theZone);
    std::vector<std::string> GetInventory() const;

    // --- the HUD ------------------------------------------------------------------------------
    void DrawHud(Graphics* g);
    void DrawObjectList(Graphics* g);
    void DrawPlayTime(Graphics* g);
    void DrawInventory(Graphics* g);
    void DrawHeldItem(Graphics* g);
    // A completed entry's stroke: its length after theCompletedTime seconds
    // for a text theTextWidth design pixels wide, and the grey of its text.
    static float StrikeLength(float theCompletedTime, float theTextWidth);
    static int EntryGrey(float theCompletedTime);
    // Whether the oxygen bar shows at this point of its blink.
    static bool IsOxygenBarShown(float theOxygen, float theMaxOxygen, float theBlinkTimer);
    // The lines of a list entry: one, or the name broken before its last word
    // when it is too wide for the list.
    static std::vector<std::wstring> ListEntryLines(const CHiddenObjectEntry& theEntry, Font* theFont);

    // --- hints ---------------------------------------------------------------------------------
    void DrawHintCharge(Graphics* g);
    void DrawHintFlight(Graphics* g);
    void UpdateHintCharge();
    void UpdateHintFlight();
    CDrawableObject* PickHintObject();
    void ChooseHint(CDrawableObject* theCandidate);
    void PressHintButton();
    bool IsHintButtonReady() const;
    ButtonWidget* GetHintButton() const { return mHintButton; }
    ButtonWidget* GetMenuButton() const { return mMenuButton; }
    CHoSceneHint* GetCurrentHint() const { return mCurrentHint.get(); }
    float GetHintCharge() const { return mHintCharge; }
    float GetHintGlowAlpha() const { return mHintGlowAlpha; }
    Vector2 GetHintPos() const { return Vector2(mHintPosX, mHintPosY); }

    // --- the use-item script and the scenes' own steps --------------------------------------------
    void RunUseItemScript(CTransfertZone* theZone);
    void SetUpSceneObjects();
    void RestoreOrStartScene();
    void RestoreUseItemEffects();
    void UpdateSceneScripts();
    void UpdateHelpPrompts();
    void MureneAttack(CTransfertZone* theZone);

    // --- state ---------------------------------------------------------------------------
    const std::vector<CHiddenObjectEntry>& GetEntries() const { return mHiddenObjects; }
    const std::vector<CCollectFlight>& GetFlights() const { return mFlights; }
    float GetOxygen() const { return mOxygen; }
    float GetMaxOxygen() const { return mMaxOxygen; }
    float GetOxygenInflow() const { return mOxygenInflow; }
    void SetOxygen(float theOxygen) { mOxygen = theOxygen; }
    float GetPlayTime() const { return mPlayTime; }
    int GetCollectedMoney() const { return mCollectedMoney; }
    const std::vector<int>& GetCollectedCoinIds() const { return mCollectedCoinIds; }
    bool IsWon() const { return mWon; }
    bool IsLost() const { return mLost; }
    const std::string& GetHeldItemName() const { return mHeldItemName; }
    float GetHeldItemFade() const { return mHeldItemFade; }
    Vector2 GetHeldItemOffset() const { return mHeldItemOffset; }
    CDrawableObject* GetStateObject() const { return mStateObject; }
    int GetStatsDialogTextId() const { return mStatsDialogTextId; }
    Image* GetStatsDialogImage() const { return mStatsDialogImage; }
    const std::string& GetChiefDialogAfterWin() const { return mChiefDialogAfterWin; }
    int GetLetterTextIdAfterWin() const { return mLetterTextIdAfterWin; }
    MP_Emitter* GetCursorTrailEmitter() const { return mCursorTrailEmitter; }

private:
    CPlayerProfile* Profile() const;
    bool IsTimedPlay() const;
    void StartCollectAnimation(CDrawableObject* theObject);
    // The topmost scene object under the point by its collision mask that is
    // not on its way to the HUD already.
    CDrawableObject* PickSceneObject(int x, int y) const;
    void HandleSceneClick(int x, int y);
    void DrawStrike(Graphics* g, float x, float y, float theTextWidth, float theCompletedTime);

    ButtonWidget* mHintButton = nullptr;
    ButtonWidget* mMenuButton = nullptr;
    MP_Emitter* mHintFlightEmitter = nullptr;
    MP_Emitter* mHintOnEmitter = nullptr;
    MP_Emitter* mCursorTrailEmitter = nullptr;
    float mHintGlowAlpha = 0;
    float mHintPosX = 0;
    float mHintPosY = 0;
    CDrawableObject* mStateObject = nullptr;
    float mStateObjectTime = 0;
    std::vector<int> mCollectedCoinIds;
    int mCollectedMoney = 0;
    float mPlayTime = 0;
    float mOxygen = 100;
    float mMaxOxygen = 100;
    float mOxygenInflow = 0;
    float mHintCharge = 0;
    std::unique_ptr<CHoSceneHint> mCurrentHint;
    bool mLost = false;
    std::vector<CHiddenObjectEntry> mHiddenObjects;
    std::vector<CCollectFlight> mFlights;
    std::string mHeldItemName;
    float mHeldItemFade = 0;
    Vector2 mHeldItemOffset;
    bool mWon = false;
    int mStatsDialogTextId = 0;
    Image* mStatsDialogImage = nullptr;
    std::string mChiefDialogAfterWin;
    int mLetterTextIdAfterWin = -1;
    bool mCoinsHelpChecked = false;
    bool mOxygenHelpChecked = false;
    float mLastMouseX = -1;
    float mLastMouseY = -1;
};

// Registers the board for "ho" level files and the zones file reader.
void InstallHiddenObjectBoard(CGameApp& theApp);

} // namespace Vorn
