#pragma once
// The river crossing (id 13): a net carries one of three fish at a time from
// the right of the scene to the left. The roe may not leave the father with
// the mother, nor the mother the father with the roe; such a move shows its
// text and starts the puzzle afresh. Clicks start a crossing; everything
// moves by itself at 3 design pixels a step.
#include <string>

#include "framework/core/Matrix.h"
#include "game/minigames/MiniGameDialog.h"

namespace Vorn
{

class CMoveFishMiniGamesDialog : public CMiniGameDialog
{
public:
    explicit CMoveFishMiniGamesDialog(Image* theBackground);

    void ButtonDepress(int theId) override;

    const std::string& GetState() const { return mState; }
    CDrawableObject* GetSelected() const { return mSelected; }
    bool IsRestartPending() const { return mRestartPending; }
    bool IsWon() const override { return mWon; }
    // True when the fish's centre lies right of the dialog's middle.
    bool IsRight(const CDrawableObject* theFish) const;

protected:
    void OnSceneClick(int x, int y) override;
    void StepGame() override;
    void DrawScene(Graphics* g) override;

private:
    void StepState();
    // Moves both nets toward the side's x; true on arrival (and without a net).
    bool MoveNet(bool theToLeft);
    // Where a fish sits inside the net (design pixels).
    Vector2 InNetPoint() const;
    Vector2 RestingSpot(const CDrawableObject* theFish, bool theLeft) const;
    void CheckForbiddenPair();
    void CheckWin();
    void Restart();

    bool mSecondIntroShown = false;
    std::string mState = "stay_right";
    CDrawableObject* mSelected = nullptr;
    bool mRestartPending = false;
    bool mWon = false;
};

} // namespace Vorn
