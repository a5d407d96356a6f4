#pragma once
// The player list (id 6): every player's name in alphabetical order with the
// current one selected, and three buttons: choose the selected player, make a
// new one, delete the selected one. The last two close the list first and
// open their dialog once its 0.5 s close zoom has ended.
#include <string>

#include "framework/widgets/WidgetListeners.h"
#include "game/dialogs/GameDialog.h"

namespace Vorn
{

class CScrollbarWidget;
class ListWidget;

// The zoom of the three player dialogs: 0.5 s, the clip widened by 100
// design pixels, the cursor left as it is.
GameDialogStyle PlayerDialogStyle(bool theFocusTest);

class CUserManagerDialog : public CGameDialog, public ListListener, public ScrollListener
{
public:
    explicit CUserManagerDialog(Image* theBackground);

    void AddedToManager(WidgetManager* theManager) override;
    void ButtonDepress(int theId) override;
    void ListClicked(int theId, int theIndex, int theClickCount) override;
    void ScrollPosition(int theId, double thePosition) override;

    // Fills the list from the players again: sorted, the current one
    // selected (else the first line) and scrolled to four lines above it.
    void RefreshList();

    ListWidget* GetList() const { return mList; }
    CScrollbarWidget* GetScrollbar() const { return mScrollbar; }
    const std::string& GetPendingAction() const { return mPendingAction; }

protected:
    void PlaceWidgets() override;
    void DrawContent(Graphics* g) override;
    void OnClosed() override;

private:
    ListWidget* mList;
    CScrollbarWidget* mScrollbar;
    std::string mPendingAction;
    std::wstring mNameToDelete;
};

} // namespace Vorn
