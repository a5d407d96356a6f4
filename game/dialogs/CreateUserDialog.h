#pragma once
// The new player dialog (id 5): a name of up to eight allowed characters,
// timed or relaxed play chosen with two big buttons, OK to make the player
// (refused for an empty or a taken name) and back. It keeps the name field
// focused, and its zoom runs on while the window is inactive.
#include <memory>

#include "framework/widgets/WidgetListeners.h"
#include "game/dialogs/GameDialog.h"

namespace Vorn
{

class CEditWidget;

class CCreateUserDialog : public CGameDialog, public EditListener, public CheckboxListener
{
public:
    enum
    {
        kOk = 1,
        kBack = 2,
        kTimed = 3,
        kRelaxed = 4,
    };

    explicit CCreateUserDialog(Image* theBackground);
    ~CCreateUserDialog() override;

    void AddedToManager(WidgetManager* theManager) override;
    void Draw(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void ButtonDepress(int theId) override;

    bool AllowKey(int theId, int theKey) override;
    bool AllowText(int theId, const std::wstring& theText) override;

    CEditWidget* GetNameField() const { return mNameField; }
    bool IsNameTaken() const { return mNameTaken; }
    bool IsTimedMode() const { return mTimedMode; }

protected:
    void PlaceWidgets() override;
    void DrawContent(Graphics* g) override;
    void DrawSnapshot(Graphics* g) override;
    void StepBeforeZoom() override;

private:
    void CentreNameField();
    void ShowMode();
    // The captions and descriptions of the two mode buttons.
    void DrawModeTexts(Graphics* g);

    CEditWidget* mNameField;
    bool mNameTaken = false;
    bool mTimedMode = true;
    std::unique_ptr<Font> mDescriptionFont;
};

} // namespace Vorn
