#pragma once
// The frame the five mini-games share: a non-modal game dialog whose
// background is a picture frame drawn over a scene of its own (a board that
// the dialog owns and drives, never added to the widget tree). It adds the
// skip button, whose picture fills from the left while the skip time runs,
// the question button, the introduction and "done" help texts, the close
// after the done text once no help bubble is open, the profile's
// "need_minigame" flag removed on a win or a skip, the call back to the
// current board when the dialog goes away, and the pick, drag and drop of
// scene objects that the contour, trinket and water games use.
#include <memory>
#include <string>
#include <vector>

#include "game/dialogs/GameDialog.h"

namespace Vorn
{

class CBaseBoard;
class CDrawableObject;

// Dialog ids of the mini-games.
namespace MiniGameId
{
constexpr int MoveFish = 13;
constexpr int Water = 14;
constexpr int Oxygen = 15;
constexpr int Contours = 16;
constexpr int Trinkets = 17;
} // namespace MiniGameId

// What tells one mini-game from another in the frame.
struct MiniGameInfo
{
    int mId = 0;
    std::string mScenePath;
    // The name the current board hears when the dialog goes away.
    std::string mShortName;
    int mIntroText = 0;
    int mDoneText = 0;
    float mDoneDelay = 1.5f;
};

// The frame's drag limits (design pixels): a held object's frame stays inside.
constexpr float kDragLeft = 80;
constexpr float kDragRight = 935;
constexpr float kDragTop = 80;
constexpr float kDragBottom = 645;

class CMiniGameDialog : public CGameDialog
{
public:
    // theScene null: a plain board on the game's scene file. The scene's
    // objects are loaded from that file either way.
    CMiniGameDialog(Image* theBackground, const MiniGameInfo& theInfo, std::unique_ptr<CBaseBoard> theScene = nullptr,
                    const GameDialogStyle& theStyle = GameDialogStyle());
    ~CMiniGameDialog() override;

    void Draw(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override { MouseMove(x, y); }
    void MouseDown(int x, int y, int theClickCode) override;
    void ButtonDepress(int theId) override;

    const MiniGameInfo& GetInfo() const { return mInfo; }
    CBaseBoard* GetScene() const { return mScene.get(); }
    float GetPlayTime() const { return mPlayTime; }
    float GetWinTime() const { return mWinTime; }
    bool IsDoneShown() const { return mDoneShown; }
    CDrawableObject* GetHeld() const { return mHeld; }
    // The scene point (design pixels) of a point local to the dialog.
    void ToScene(int x, int y, int& theSceneX, int& theSceneY) const;
    // The skip time from the settings (seconds); 0 or less: skip at once.
    static float SkipTime();

protected:
    void PlaceWidgets() override;
    void DrawSnapshot(Graphics* g) override;
    void StepContent() override;

    // A click on the scene point (design pixels) while open or opening and
    // not closing.
    virtual void OnSceneClick(int, int) {}
    // The game's step after the zoom, in the order its rules give; the
    // helpers below are its pieces.
    virtual void StepGame() = 0;
    // Whether the game has been won.
    virtual bool IsWon() const = 0;
    // The scene drawn at the dialog's place (a translated Graphics).
    virtual void DrawScene(Graphics* g);

    // Play time and the introduction once past 1 s (only when no help is
    // open, when asked).
    void StepPlayTime(bool theWaitForHelp = false);
    // The scene's update and the skip button enabled past the skip time.
    void StepScene();
    void EnableSkipWhenDue();
    // Once won: the win time and the done text past the done delay.
    void StepWin();
    // The done text shown: closes as soon as no help dialog is open; true
    // while the done text is shown (nothing else of the game runs).
    bool StepDone();
    void ShowText(int theTextId) const;
    static bool IsHelpOpen();
    // The close of a win or a skip: zoom time 0, closing, buttons hidden,
    // "need_minigame" removed from the current player.
    void CloseGame(bool theHideButtons = true);
    // Makes a new scene from the game's scene file, at the dialog's place.
    void RebuildScene(std::unique_ptr<CBaseBoard> theScene = nullptr);

    // --- pick, drag and drop ---------------------------------------------------
    void PickUp(CDrawableObject* theObject, int theSceneX, int theSceneY);
    // The held object follows the mouse, its frame inside the drag limits.
    void FollowMouse();
    // Puts the held object back where it was picked up; nothing held after.
    void ReturnHome(const std::string& theSound);
    // Candidates that overlap the held object at theStep light up.
    void HighlightOverlapping(const std::vector<CDrawableObject*>& theCandidates, int theStep);

    MiniGameInfo mInfo;
    DialogButton* mSkipButton = nullptr;
    DialogButton* mQuestionButton = nullptr;
    std::unique_ptr<CBaseBoard> mScene;
    float mPlayTime = 0;
    bool mIntroShown = false;
    bool mDoneShown = false;
    float mWinTime = 0;
    // The held object's scene, its centre when picked up and the pick point
    // minus that centre.
    CDrawableObject* mHeld = nullptr;
    float mHomeX = 0;
    float mHomeY = 0;
    float mGrabX = 0;
    float mGrabY = 0;
    // Where the scene's objects were last moved to (design pixels).
    float mSceneOffsetX = 0;
    float mSceneOffsetY = 0;
    bool mForwardMouse = true;
};

} // namespace Vorn
