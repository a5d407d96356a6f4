#pragma once
// The closing picture of the game (id 18, not modal): a framed scene from
// "data/end_comix/background.xml" over which the credits scroll up, with a
// dark veil in the scene that deepens while they pass. The store hears
// "end_comix" when the dialog is deleted, however it went.
#include "game/dialogs/DialogScene.h"
#include "game/dialogs/GameDialog.h"

namespace Vorn
{

class CEndComixDialog : public CGameDialog
{
public:
    explicit CEndComixDialog(Image* theBackground);
    ~CEndComixDialog() override;

    void Resize(int theX, int theY, int theWidth, int theHeight) override;
    void DrawCredits(Graphics* g);

    CBaseBoard* GetScene() const { return &mScene.GetBoard(); }
    float GetCreditsPosition() const { return mCreditsPosition; }
    float GetVeilAlpha() const { return mVeilAlpha; }
    // Where the credits stop: the last line has passed the top.
    float GetCreditsEnd() const;

protected:
    void DrawOpen(Graphics* g) override;
    void DrawSnapshot(Graphics* g) override;
    void StepContent() override;

private:
    CDialogScene mScene;
    float mCreditsPosition = 768;
    float mVeilAlpha = 0;
};

} // namespace Vorn
