#pragma once
// Shown once per run when the game runs slowly (id 19): it offers to switch
// the software-drawn cursors off (first button) or keep them (second).
#include "game/dialogs/GameDialog.h"

namespace Vorn
{

class CLowFpsDialog : public CGameDialog
{
public:
    explicit CLowFpsDialog(Image* theBackground);

    void ButtonDepress(int theId) override;

protected:
    void PlaceWidgets() override;
    void DrawContent(Graphics* g) override;
};

} // namespace Vorn
