#pragma once
// The options (id 2): music and sound volumes, windowed mode, the custom
// cursors and the player's play mode, and in play a button to leave the
// level. Volumes, window mode and cursors change at once; the play mode is
// written to the player's profile when the dialog has closed.
#include "framework/widgets/WidgetListeners.h"
#include "game/dialogs/GameDialog.h"

namespace Vorn
{

class Checkbox;
class Slider;

class COptionsDialog : public CGameDialog, public SliderListener, public CheckboxListener
{
public:
    enum
    {
        kLeaveButton = 1,
        kContinueButton = 2,
        kSoundSlider = 1,
        kMusicSlider = 2,
        kWindowedBox = 1,
        kCursorBox = 2,
        kRelaxBox = 3,
    };

    COptionsDialog(Image* theBackground, bool theInMenu, bool theExitToMainMenu);

    void ButtonDepress(int theId) override;
    void SliderValueChanged(int theId, double theValue) override;
    void CheckboxChecked(int theId, bool isChecked) override;

    Slider* GetSlider(int theId) const { return theId == kSoundSlider ? mSoundSlider : mMusicSlider; }
    Checkbox* GetBox(int theId) const;
    bool IsLeaving() const { return mLeave; }
    // Windowed mode can be chosen (the window did not have to go full screen).
    static bool IsWindowedModeAvailable();

protected:
    void PlaceWidgets() override;
    void DrawContent(Graphics* g) override;
    void DrawOpen(Graphics* g) override;
    void StepContent() override;
    void OnClosed() override;

private:
    void SyncWindowedBox();

    bool mInMenu;
    bool mLeave = false;
    bool mExitToMainMenu;
    Slider* mSoundSlider = nullptr;
    Slider* mMusicSlider = nullptr;
    Checkbox* mWindowedBox = nullptr;
    Checkbox* mCursorBox = nullptr;
    Checkbox* mRelaxBox = nullptr;
};

} // namespace Vorn
