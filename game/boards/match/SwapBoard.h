#pragma once
// The board of a swap level. It reads its level file (the cell manager's
// settings, the money and medal times or the competition's cups, oxygen,
// the background scene, the interlude scenes and the hint messages) and owns
// the cell manager. The play around the grid (HUD, buttons, slide, clock,
// oxygen, bonuses, the shark, win and loss) builds on these fields.
#include <memory>
#include <string>
#include <vector>

#include "game/scene/BaseBoard.h"

namespace Vorn
{

// The tutorial's level, recognised by its path: its first move is shown,
// and its grid always offers a line of oxygen.
constexpr const char* kSwapFirstLevelPath = "data/levels/swap_boards/level_0.xml";

class CSwapCell;
class CSwapCellManager;
class Image;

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

    // --- bonuses (the net, the freeze and the mix come with the HUD) ---------------
    bool IsNetMode() const { return mNetMode; }
    int GetNetSize() const { return 0; }
    void EndNetMode() { mNetMode = false; }
    void ChargeBonuses(bool, float, float) {}
    float GetAiNetCharge() const { return mAiNetCharge; }
    void ClearAiNetCharge() { mAiNetCharge = 0; }
    float GetAiMixCharge() const { return mAiMixCharge; }
    void ClearAiMixCharge() { mAiMixCharge = 0; }

    // --- oxygen ------------------------------------------------------------------
    void AddOxygen(bool, float) {}
    float GetOxygen() const { return mOxygen; }
    float GetAiOxygen() const { return mAiOxygen; }
    float GetMaxOxygen() const { return mMaxOxygen; }
    Image* GetAiImage() const { return mAiImage; }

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
    Image* mAiImage = nullptr;
    bool mNetMode = false;
    float mAiNetCharge = 0;
    float mAiMixCharge = 0;
    std::unique_ptr<CSwapCellManager> mCellManager;
    float mAiOxygen = 100;
    float mOxygen = 100;
    float mMaxOxygen = 100;
    int mMoney = 0;
    float mGoldTime = 60;
    int mGoldMoney = 0;
    float mSilverTime = 120;
    int mSilverMoney = 0;
    int mNetStep = -1;
    int mFrozeTimeStep = -1;
    int mMixCellsStep = -1;
    std::string mNextLevel;
    bool mTutorialLock = false;
    bool mStartNextLevel = false;
    std::string mCollectedPart;
    std::string mChiefDialogAfterWin;
    std::string mChiefDialogAfterLose;
    int mLetterTextAfterWin = -1;
    bool mSharkEnabled = true;
    std::string mCupOnLoseName;
    std::string mCupOnLoseKind;
    std::string mCupOnWinName;
    std::string mCupOnWinKind;
    std::unique_ptr<CBaseBoard> mInterlude;
    std::string mAfterGameScene;
    std::string mBackgroundName;
};

} // namespace Vorn
