#pragma once
// The main menu: the player's own store behind the menu frame (every bought
// item in its variant, the keeper and the visitors), the title letters with
// a highlight wave running over them, the play, options and quit buttons,
// the current player's name (a click opens the player list) and the
// keeper's idle tips. It also leads a first run through the start comics to
// the new-player dialog, rebuilds the store view after a player change, and
// sends a player who has not seen the start comics to them.
#include <memory>
#include <string>
#include <vector>

#include "game/scene/BaseBoard.h"
#include "game/store/KeeperPoses.h"

namespace Vorn
{

class ButtonWidget;
class CTutorialGuide;
class Image;

namespace MainMenuButton
{
constexpr int Play = 1;
constexpr int Options = 2;
constexpr int Quit = 4;
} // namespace MainMenuButton

// Run-wide state of the opening: the first main menu's first update is to
// come; the start comics were shown while there was no player.
extern bool gFirstMainMenuUpdate;
extern bool gStartComicsWithoutPlayer;

class CMainMenu : public CBaseBoard
{
public:
    explicit CMainMenu(const std::string& theLevelPath);
    ~CMainMenu() override;

    void AddedToManager(WidgetManager* theManager) override;
    void RemovedFromManager(WidgetManager* theManager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void MouseDown(int x, int y, int theClickCode) override;
    void OnPlayerChanged() override;
    bool DrawObjectOverride(Graphics* g, CDrawableObject* theObject) override;
    void ButtonDepress(int theId) override;
    void ButtonMouseEnter(int theId) override;
    int GetBoardKind() const { return 1; }

    // Rebuilds the store behind the menu for the current player.
    void RebuildStoreView(bool theFadeIn);
    // The mouse lies strictly inside the player's name (340..760 x 690..743).
    bool IsMouseOverPlayerArea() const;

    // --- state, for the tests --------------------------------------------------------
    ButtonWidget* GetPlayButton() const { return mPlayButton; }
    ButtonWidget* GetOptionsButton() const { return mOptionsButton; }
    ButtonWidget* GetQuitButton() const { return mQuitButton; }
    CTutorialGuide* GetIdleGuide() const { return mIdleGuide.get(); }
    CBaseBoard* GetTutorialScene() const { return mTutorialScene.get(); }
    CBaseBoard* GetLettersScene() const { return mLettersScene.get(); }
    CDrawableObject* GetKeeper() const { return mKeeper; }
    const std::vector<CDrawableObject*>& GetLetters() const { return mLetters; }
    const CTableKeeper& GetTableKeeper() const { return mTableKeeper; }
    float GetMenuTime() const { return mMenuTime; }
    float GetIdleTimer() const { return mIdleTimer; }
    float GetWaveCountdown() const { return mWaveCountdown; }
    float GetWavePosition() const { return mWavePosition; }
    bool IsRebuildPending() const { return mRebuildPending; }
    bool IsPlayerChanged() const { return mPlayerChanged; }
    // The player line as drawn: game text 46 filled with the player's name.
    std::wstring GetPlayerLine() const;

private:
    bool AnyPlayerDialogOpen() const;
    void UpdateKeeper();
    void UpdateIdleGuide();
    void UpdateLettersWave();
    void EnsurePlayer();

    ButtonWidget* mPlayButton = nullptr;
    ButtonWidget* mOptionsButton = nullptr;
    ButtonWidget* mQuitButton = nullptr;
    std::unique_ptr<CTutorialGuide> mIdleGuide;
    bool mRebuildPending = false;
    bool mPlayerChanged = false;
    float mMenuTime = 0;
    float mIdleTimer = 0;
    bool mMouseOverPlayer = false;
    std::unique_ptr<CBaseBoard> mLettersScene;
    bool mMusicStarted = false;
    CTableKeeper mTableKeeper{0};
    std::unique_ptr<CBaseBoard> mTutorialScene;
    CDrawableObject* mKeeper = nullptr;
    float mKeeperTimer = 0;
    float mKeeperPeriod = 0;
    std::vector<CDrawableObject*> mLetters;
    float mWaveCountdown = 7.0f - 2.0f;
    float mWavePosition = 0;
    Image* mFrame = nullptr;
    bool mWidgetsAdded = false;
};

} // namespace Vorn
