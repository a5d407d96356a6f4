#pragma once
// The delete player dialog (id 4): asks whether the named player shall be
// deleted; yes deletes the profile. Either answer leads back to the player
// list while any player is left. Its zoom runs on while the window is
// inactive.
#include <string>

#include "game/dialogs/GameDialog.h"

namespace Vorn
{

class CDeleteUserDialog : public CGameDialog
{
public:
    CDeleteUserDialog(Image* theBackground, const std::wstring& thePlayerName);

    void ButtonDepress(int theId) override;
    const std::wstring& GetPlayerName() const { return mPlayerName; }

protected:
    void PlaceWidgets() override;
    void DrawContent(Graphics* g) override;
    void OnClosed() override;

private:
    std::wstring mPlayerName;
};

} // namespace Vorn
