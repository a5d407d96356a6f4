#pragma once
// The two bubbles on the help dialog's background with one continue button:
// the lose dialog (id 1), shown when the oxygen of a level played alone ran
// out, whose close plays the same level again; and the no-moves dialog
// (id 9), the quietest dialog, whose close has the swap board shuffle its
// cells.
#include <string>

#include "game/dialogs/GameDialog.h"

namespace Vorn
{

class CLoseDialog : public CGameDialog
{
public:
    CLoseDialog(Image* theBackground, int theTextId);

    const std::wstring& GetText() const { return mText; }

protected:
    void PlaceWidgets() override;
    void DrawContent(Graphics* g) override;
    void OnClosed() override;

private:
    std::wstring mText;
};

class CNoTurnDialog : public CGameDialog
{
public:
    explicit CNoTurnDialog(Image* theBackground);

    // No sound on hovering or pressing.
    void ButtonDepress(int theId) override;
    void ButtonMouseEnter(int) override {}

    int GetTextY() const { return mTextY; }

protected:
    void PlaceWidgets() override;
    void DrawContent(Graphics* g) override;
    void DrawSnapshot(Graphics* g) override;
    void OnClosed() override;

private:
    int mTextY;
    std::wstring mMessage;
};

} // namespace Vorn
