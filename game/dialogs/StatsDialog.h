#pragma once
// The result of a level won alone (id 0): the play time, the money, the
// medal money and the counted-up total appear one after the other, then the
// level's cup drops in. Continue first completes the show, then closes; the
// close leads to the store, to the next level of the list, or only covers
// the screen when the board shows a scene after the game.
#include <string>

#include "game/dialogs/GameDialog.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

// A cup dropping into a result dialog: scaled by theScale times gScale,
// centred at theCentreY (window pixels) and (theScale - 1) x 100 design
// pixels right of the middle, faded by theAlpha (0..1), allowed 200 pixels
// beyond the dialog's edges.
void DrawDroppingCup(Graphics* g, Image* theCup, float theAlpha, float theScale, int theDialogWidth,
                     int theDialogHeight, float theCentreY);
// One row of a result: the label opaque at theLabelX, the value ending at
// theRightX with theAlpha (0..1), both on the baseline y (design pixels).
void DrawResultRow(Graphics* g, const std::wstring& theLabel, const std::wstring& theValue, float theAlpha,
                   float theLabelX, float theRightX, float y);
// Moves the level on after a result dialog: the screen fader alone, or the
// level path, or (empty) the store.
void LeaveResultDialog(bool theFadeOnly, const std::string& theLevelPath);

class CStatsDialog : public CGameDialog, public CStatsResult
{
public:
    explicit CStatsDialog(Image* theBackground);

    void SetResult(int thePlaySeconds, int theMoney, int theMedalMoney, const std::string& theMedal) override;
    void SetStartNextLevel() override { mStartNextLevel = true; }
    void SetFadeOnClose(bool theFade) override { mFadeOnClose = theFade; }

    void MouseDown(int x, int y, int theClickCode) override;
    void ButtonDepress(int theId) override;

    // The show's values: the four rows' alphas, the count factor, the cup's
    // alpha and scale.
    float GetRowAlpha(int theRow) const { return mRowAlpha[theRow]; }
    float GetCountFactor() const { return mCountFactor; }
    float GetCupAlpha() const { return mCupAlpha; }
    float GetCupScale() const { return mCupScale; }
    Image* GetCup() const { return mCup; }
    // The total as shown now.
    int GetShownTotal() const;

protected:
    void PlaceWidgets() override;
    void DrawContent(Graphics* g) override;
    void StepContent() override;
    void OnClosed() override;

private:
    void FastForward();

    Image* mCup = nullptr;
    int mPlaySeconds = 0;
    int mMoney = 0;
    int mMedalMoney = 0;
    std::string mMedal;
    float mRowAlpha[4] = {0, 0, 0, 0};
    float mCountFactor = 0;
    float mCupAlpha = 0;
    float mCupScale = 2.5f;
    float mShowTime = 0;
    bool mStartNextLevel = false;
    bool mFadeOnClose = false;
    float mMoneySoundTimer = 0;
    bool mCompleteSoundPlayed = false;
};

} // namespace Vorn
