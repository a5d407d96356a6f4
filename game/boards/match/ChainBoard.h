#pragma once
// The board of a chain level: the player against the computer opponent on
// the chain grid, an oxygen reserve for each side, an optional scene before
// and after the game, the win and lose rules with their timings, the result
// dialogs, the money and cups written into the player's profile and the
// choice of the next level. InstallChainBoard makes the board factory build
// it for "chain_board" level files.
#include <memory>
#include <string>

#include "game/boards/match/ChainCellManager.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

class ButtonWidget;
class CGameApp;
class CPlayerProfile;

class CChainBoard : public CBaseBoard, public CChainBoardLink
{
public:
    enum
    {
        kEyeButtonId = 4,
        kOptionsButtonId = 5,
    };

    explicit CChainBoard(const std::string& theLevelPath);
    ~CChainBoard() override;

    void AddedToManager(WidgetManager* theManager) override;
    void RemovedFromManager(WidgetManager* theManager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void KeyDown(int theKey) override;
    void MouseDown(int x, int y, int theClickCode) override;
    void MouseUpAt(int x, int y) override;
    void MouseDrag(int x, int y) override;
    void ButtonDepress(int theId) override;
    void ButtonMouseEnter(int theId) override;

    // --- for the cell manager and the panels ---------------------------------------
    void AddOxygenInflow(float theAmount, bool theOpponent) override;
    float GetPlayerOxygen() const override { return mPlayerOxygen; }
    float GetPlayerMaxOxygen() const override { return mPlayerMaxOxygen; }
    float GetAiOxygen() const override { return mAiOxygen; }
    float GetAiMaxOxygen() const override { return mAiMaxOxygen; }
    Image* GetAiImage() const override { return mAiImage; }
    float GetPlayTime() const override { return mPlayTime; }

    void LoadLevelFile();
    void CheckWin();
    void ShowWinResults();
    void UpdateOxygen();
    void Lose(int theReasonTextId);
    // One update of the before- or after-game scene; true when it has ended.
    bool StepScene();

    CChainCellManager* GetCellManager() const { return mCellManager.get(); }
    CBaseBoard* GetSceneBoard() const { return mSceneBoard.get(); }
    ButtonWidget* GetOptionsButton() const { return mOptionsButton.get(); }
    ButtonWidget* GetEyeButton() const { return mEyeButton.get(); }

    std::unique_ptr<ButtonWidget> mOptionsButton;
    std::unique_ptr<ButtonWidget> mEyeButton;
    Image* mAiImage = nullptr;
    int mMoney = 0;
    std::unique_ptr<CChainCellManager> mCellManager;
    float mPlayerOxygen = 100;
    float mPlayerMaxOxygen = 100;
    float mPlayerOxygenInflow = 0;
    bool mLost = false;
    float mLoseTimer = 0;
    float mAiOxygen = 100;
    float mAiMaxOxygen = 100;
    float mAiOxygenInflow = 0;
    float mPlayTime = 0;
    float mVeilAlpha = 0;
    float mSlide = 768;
    bool mLookAtScene = false;
    float mWinTimer = 0;
    std::string mNextLevelToStart;
    std::string mCupOnLose[2];
    std::string mCupOnWin[2];
    std::string mChiefDialogAfterWin;
    std::string mChiefDialogAfterLose;
    int mLetterTextIdAfterWin = -1;
    bool mWon = false;
    std::unique_ptr<CBaseBoard> mSceneBoard;
    bool mSceneStartRequested = false;
    bool mSceneFading = false;
    std::string mAfterGameBackground;

private:
    CPlayerProfile* Profile() const;
    bool IsStartedFromTrophyRoom() const;
    void ShowScene(const std::string& thePath, bool theFadeIn);
    void SetButtonsVisible(bool isVisible);
    bool IsPaused() const;
};

// Registers the chain board with the board factory for "chain_board".
void InstallChainBoard(CGameApp& theApp);

} // namespace Vorn
