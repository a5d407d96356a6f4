// The lose and no-moves bubbles: their texts, buttons and follow-ups.
#include "game/dialogs/LoseDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

namespace
{

const char* const kContinue = "images/interface/help_dialog/cont_button";

// The bubble's text block: white, simple font, wrapped in the bubble's
// width and each line centred.
void DrawBubbleText(Graphics* g, const std::wstring& theText, int theTop, int theLineSpacing)
{
    g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
    g->SetColor(Color(255, 255, 255));
    if (g->GetFont() != nullptr)
        g->DrawWrappedText(theText, Scaled(87), theTop, Scaled(304), theLineSpacing, JUSTIFY_CENTER);
}

} // namespace

CLoseDialog::CLoseDialog(Image* theBackground, int theTextId)
    : CGameDialog(theBackground, DialogId::Lose, true), mText(DialogText(theTextId))
{
    MakeButton(1, kContinue, true);
}

void CLoseDialog::PlaceWidgets() { PlaceButton(GetButton(1), mX + mWidth / 2, 2, 70); }

void CLoseDialog::DrawContent(Graphics* g) { DrawBubbleText(g, mText, Scaled(120), -1); }

void CLoseDialog::OnClosed()
{
    // The lost level starts again from its file.
    if (CBaseBoard* aBoard = CurrentBoard())
        aBoard->ChangeLevel(aBoard->GetLevelPath());
}

// ---------------------------------------------------------------------------

CNoTurnDialog::CNoTurnDialog(Image* theBackground)
    : CGameDialog(theBackground, DialogId::NoTurn, true), mTextY(Scaled(55)), mMessage(DialogText(58))
{
    MakeButton(1, kContinue, true);
}

void CNoTurnDialog::PlaceWidgets() { PlaceButton(GetButton(1), mX + mWidth / 2, 1, 70); }

void CNoTurnDialog::DrawContent(Graphics* g) { DrawBubbleText(g, mMessage, mTextY, Scaled(23)); }

void CNoTurnDialog::DrawSnapshot(Graphics* g)
{
    // The message is centred vertically in the bubble.
    g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
    const int aHeight =
        g->GetFont() != nullptr ? Graphics::GetWrappedTextHeight(g, Scaled(304), mMessage, Scaled(23)) : 0;
    mTextY = mHeight / 2 - aHeight / 2;
    CGameDialog::DrawSnapshot(g);
}

void CNoTurnDialog::ButtonDepress(int theId)
{
    if (theId == 1 && !mClosing)
        StartClose(false);
}

void CNoTurnDialog::OnClosed()
{
    if (CBaseBoard* aBoard = CurrentBoard())
        aBoard->ShuffleCells();
}

} // namespace Vorn
