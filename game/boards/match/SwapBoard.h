#pragma once
// The board of a swap level. It reads its level file (the cell manager's
// settings, the money and medal times or the competition's cups, oxygen,
// the background scene, the interlude scenes and the hint messages) and owns
// the cell manager; around the grid it keeps the HUD and its buttons, the
// slide, the play clock, oxygen, bonuses, the shark, the first level's
// tutorial, win and loss.
//
// Files: SwapBoard.cpp (construction, level file), SwapBoardPlay.cpp (update,
// drawing, input, buttons, tutorial, interludes), SwapBoardEnd.cpp (oxygen,
// clock, ribbons, loss and win), SwapBonuses.cpp (charges, bonus buttons,
// the shark), SwapInstall.cpp (the board factory's entry).
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/scene/BaseBoard.h"

namespace Vorn
{

// The tutorial's level, recognised by its path: its first move is shown,
// and its grid always offers a line of oxygen.
constexpr const char* kSwapFirstLevelPath = "data/levels/swap_boards/level_0.xml";

class ButtonWidget;
class CBonusFly;
class CSwapCell;
class CSwapCellManager;
class CGameApp;
class CPlayerProfile;
class Image;

// Button ids of the swap board.
namespace SwapButton
{
constexpr int Net = 1;
constexpr int Freeze = 2;
constexpr int Mix = 3;
constexpr int Eye = 4;
constexpr int Menu = 5;
} // namespace SwapButton

// Registers the swap board with the board factory ("swap_board").
void InstallSwapBoard(CGameApp& theApp);

class CSwapBoard : public CBaseBoard
{
public:
    explicit CSwapBoard(const std::string& theLevelPath);
    ~CSwapBoard() override;

    // Reads the level file; without "CellManagerSettings" no manager is made.
    void LoadLevelFile();

    CSwapCellManager* GetCellManager() const { return mCellManager.get(); }
    // The no-moves dialog's button: the grid is shuffled.
    void ShuffleCells();
    // Opens the no-moves dialog, sized by gScale and centred on the board.
    Dialog* ShowNoTurnDialog();
    void SetCollectPartName(const std::string& theName) { mCollectedPart = theName; }
    const std::string& GetCollectPartName() const { return mCollectedPart; }

    // --- widget ---------------------------------------------------------------------
    void AddedToManager(WidgetManager* theManager) override;
    void RemovedFromManager(WidgetManager* theManager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void KeyDown(int theKey) override;
    void MouseDown(int x, int y, int theClickCount) override;
    void MouseDrag(int x, int y) override;
    void OnHelpClosed(const std::string& theMarker) override;
    void OnHelpContinue(const std::string& theMarker) override;
    bool CanShowHintMessage() override;
    void OnLevelAbandoned() override;
    void ButtonDepress(int theId) override;

    // --- bonuses ------------------------------------------------------------------------
    bool IsNetMode() const { return mNetMode; }
    int GetNetSize() const;
    void EndNetMode();
    void ChargeBonuses(bool byOpponent, float x, float y);
    void AddBonusFly(float x, float y, const std::string& theName);
    void UpdateBonusFlights();
    void UpdateBonusCharges();
    void UpdateFreezeImages();
    void PlaceBonusButtons();
    void UpdateShark();
    bool IsSharkOnScreen() const;
    void DrawShark(Graphics* g);
    void DrawNetCharge(Graphics* g);
    void DrawFreezeCharge(Graphics* g);
    void DrawMixCharge(Graphics* g);
    void DrawAiBonuses(Graphics* g);
    // A bonus's label for its step and its charge bar over the button.
    void DrawBonusCharge(Graphics* g, ButtonWidget* theButton, float theShown, const int theSteps[4],
                         const char* theLabels[4], Image* theBar, float theX, float theLabelX);
    int GetNetChargeLimit() const;
    int GetFreezeChargeLimit() const;
    int GetMixChargeLimit() const;
    float GetAiNetCharge() const { return mAiShownNetCharge; }
    void ClearAiNetCharge() { mAiShownNetCharge = mAiNetCharge = 0; }
    float GetAiMixCharge() const { return mAiShownMixCharge; }
    void ClearAiMixCharge() { mAiShownMixCharge = mAiMixCharge = 0; }
    float GetNetCharge() const { return mNetCharge; }
    float GetShownNetCharge() const { return mShownNetCharge; }
    float GetFreezeCharge() const { return mFreezeCharge; }
    float GetShownFreezeCharge() const { return mShownFreezeCharge; }
    float GetMixCharge() const { return mMixCharge; }
    float GetShownMixCharge() const { return mShownMixCharge; }
    float GetAiEarnedNetCharge() const { return mAiNetCharge; }
    float GetAiEarnedMixCharge() const { return mAiMixCharge; }
    float GetFreezeTimeLeft() const { return mFreezeTimeLeft; }
    float GetFreezeLength() const { return mFreezeLength; }
    float GetFreezeAlpha(int theIndex) const { return mFreezeAlphas[theIndex]; }
    const std::vector<CBonusFly*>& GetBonusFlights() const { return mBonusFlights; }
    ButtonWidget* GetButton(int theId) const;
    // For tests and demos: the charges as if earned and shown.
    void SetCharges(float theNet, float theFreeze, float theMix)
    {
        mNetCharge = mShownNetCharge = theNet;
        mFreezeCharge = mShownFreezeCharge = theFreeze;
        mMixCharge = mShownMixCharge = theMix;
    }
    void SetAiCharges(float theNet, float theMix)
    {
        mAiNetCharge = mAiShownNetCharge = theNet;
        mAiMixCharge = mAiShownMixCharge = theMix;
    }
    float GetSharkX() const { return mSharkX; }
    int GetSharkDirection() const { return mSharkDirection; }
    float GetSharkTimer() const { return mSharkTimer; }
    bool IsSharkMixed() const { return mSharkMixed; }
    void SetSharkTimer(float theTime) { mSharkTimer = theTime; }

    // --- oxygen, clock and the level's end ------------------------------------------------
    void AddOxygen(float theAmount, bool forOpponent);
    float GetOxygen() const { return mOxygen; }
    float GetAiOxygen() const { return mAiOxygen; }
    float GetMaxOxygen() const { return mMaxOxygen; }
    float GetOxygenInflow() const { return mOxygenInflow; }
    float GetAiOxygenInflow() const { return mAiOxygenInflow; }
    void SetOxygen(float theOxygen) { mOxygen = theOxygen; }
    void SetAiOxygen(float theOxygen) { mAiOxygen = theOxygen; }
    Image* GetAiImage() const { return mAiImage; }
    void DrawTimer(Graphics* g, float theSlide);
    void CheckLose();
    void UpdateAiOxygen();
    void UpdateRibbons();
    void CheckWin();
    void ShowLevelWin();
    void ShowCompetitionWin();
    // "gold", "silver" or empty, and its money, for a play time.
    std::string DecideMedal(float thePlayTime, int& theMedalMoney) const;
    float GetPlayTime() const { return mPlayTime; }
    void SetPlayTime(float theTime) { mPlayTime = theTime; }
    float GetGoldRibbonAlpha() const { return mGoldRibbonAlpha; }
    float GetSilverRibbonAlpha() const { return mSilverRibbonAlpha; }
    bool IsLossHandled() const { return mLossHandled; }
    bool IsResultShown() const { return mResultShown; }
    float GetHudSlide() const { return mHudSlide; }
    void SetHudSlide(float theSlide) { mHudSlide = theSlide; }
    bool IsEyeView() const { return mEyeView; }
    float GetVeilAlpha() const { return mVeilAlpha; }
    bool UpdateInterlude();
    const std::vector<CSwapCell*>& GetTutorialPair() const { return mTutorialPair; }

    // --- the level's settings, as read -----------------------------------------------
    int GetMoney() const { return mMoney; }
    float GetGoldTime() const { return mGoldTime; }
    int GetGoldMoney() const { return mGoldMoney; }
    float GetSilverTime() const { return mSilverTime; }
    int GetSilverMoney() const { return mSilverMoney; }
    bool IsSharkEnabled() const { return mSharkEnabled; }
    const std::string& GetNextLevel() const { return mNextLevel; }
    const std::string& GetAfterGameScene() const { return mAfterGameScene; }
    const std::string& GetChiefDialogAfterWin() const { return mChiefDialogAfterWin; }
    const std::string& GetChiefDialogAfterLose() const { return mChiefDialogAfterLose; }
    int GetLetterTextAfterWin() const { return mLetterTextAfterWin; }
    bool GetStartNextLevel() const { return mStartNextLevel; }
    int GetNetStepToGrant() const { return mNetStep; }
    int GetFrozeTimeStepToGrant() const { return mFrozeTimeStep; }
    int GetMixCellsStepToGrant() const { return mMixCellsStep; }
    const std::string& GetCupOnLoseName() const { return mCupOnLoseName; }
    const std::string& GetCupOnLoseKind() const { return mCupOnLoseKind; }
    const std::string& GetCupOnWinName() const { return mCupOnWinName; }
    const std::string& GetCupOnWinKind() const { return mCupOnWinKind; }
    CBaseBoard* GetInterludeScene() const { return mInterlude.get(); }
    // The background scene chosen from "backgrounds", empty when none.
    const std::string& GetBackgroundName() const { return mBackgroundName; }
    bool IsTutorialLocked() const { return mTutorialLock; }

private:
    // Opens the help bubble; a bubble that does not open runs its markers at once.
    Dialog* ShowSwapHelp(int theTextId, const std::string& theMarker);
    // The tutorial pair's cells still on the grid, none for a removed one.
    CSwapCell* TutorialCell(size_t theIndex) const;
    void ShowPlayButtons();
    void HideAllButtons();
    void SetButtonVisible(ButtonWidget* theButton, bool theVisible);
    // Enables a bonus button once its shown charge reaches its first step,
    // with the one-time help; the help waits while help is held back
    // (CBaseBoard::IsHelpHeldBack).
    void CheckBonusReady(ButtonWidget* theButton, float theShown, int theFirstStep, const char* theFlag, int theTextId,
                         float theArrowX, float theArrowY);
    void ChangeLevelAfterLoss();
    // The bonus levels the level grants and its money with the medal's.
    void PayWin(CPlayerProfile& theProfile, int theMedalMoney);
    void ButtonDepressBonus(int theId);

    Image* mAiImage = nullptr;
    ButtonWidget* mNetButton = nullptr;
    ButtonWidget* mMenuButton = nullptr;
    ButtonWidget* mFreezeButton = nullptr;
    ButtonWidget* mMixButton = nullptr;
    ButtonWidget* mEyeButton = nullptr;
    float mShownNetCharge = 0;
    float mNetCharge = 0;
    bool mNetMode = false;
    float mShownFreezeCharge = 0;
    float mFreezeCharge = 0;
    float mFreezeTimeLeft = 0;
    float mFreezeLength = 0;
    float mShownMixCharge = 0;
    float mMixCharge = 0;
    // Profile flags of the one-time bonus helps whose button became usable
    // while help was held back.
    std::set<std::string> mBonusHelpsWaiting;
    float mAiShownNetCharge = 0;
    float mAiNetCharge = 0;
    float mAiShownFreezeCharge = 0;
    float mAiFreezeCharge = 0;
    float mAiShownMixCharge = 0;
    float mAiMixCharge = 0;
    std::unique_ptr<CSwapCellManager> mCellManager;
    float mAiOxygen = 100;
    float mAiOxygenInflow = 0;
    float mOxygen = 100;
    float mMaxOxygen = 100;
    float mOxygenInflow = 0;
    bool mLossHandled = false;
    int mMoney = 0;
    float mPlayTime = 0;
    float mGoldTime = 60;
    int mGoldMoney = 0;
    float mGoldRibbonAlpha = 1;
    float mSilverTime = 120;
    int mSilverMoney = 0;
    float mSilverRibbonAlpha = 0;
    float mVeilAlpha = 0;
    float mHudSlide = 768;
    bool mEyeView = false;
    int mNetStep = -1;
    int mFrozeTimeStep = -1;
    int mMixCellsStep = -1;
    std::string mNextLevel;
    std::vector<int> mTutorialSerials;
    std::vector<CSwapCell*> mTutorialPair;
    bool mTutorialLock = false;
    bool mStartNextLevel = false;
    std::string mCollectedPart;
    std::string mChiefDialogAfterWin;
    std::string mChiefDialogAfterLose;
    int mLetterTextAfterWin = -1;
    float mSharkX = -200;
    float mSharkY = 350;
    bool mSharkMixed = false;
    int mSharkDirection = -1;
    Image* mSharkImage = nullptr;
    float mSharkFrame = 0;
    float mSharkTimer = 100;
    bool mSharkEnabled = true;
    bool mResultShown = false;
    std::string mCupOnLoseName;
    std::string mCupOnLoseKind;
    std::string mCupOnWinName;
    std::string mCupOnWinKind;
    std::unique_ptr<CBaseBoard> mInterlude;
    float mInterludeTimer = 0;
    bool mInterludeClosing = false;
    std::string mAfterGameScene;
    Image* mFreezeImages[3] = {nullptr, nullptr, nullptr};
    float mFreezeAlphas[3] = {0, 0, 0};
    std::vector<CBonusFly*> mBonusFlights;
    bool mButtonsAdded = false;
    std::string mBackgroundName;
};

} // namespace Vorn
