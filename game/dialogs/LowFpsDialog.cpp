// The low frame rate dialog: its message and its two answers.
#include "game/dialogs/LowFpsDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

CLowFpsDialog::CLowFpsDialog(Image* theBackground) : CGameDialog(theBackground, DialogId::LowFps, true)
{
    // Button 1 is labelled with text 1552 and button 2 with text 1553, both on the same button
    // image.
    for (int anId : {1, 2})
    {
        SetButtonLabel(MakeButton(anId, "images/interface/dialog/button", false), DialogText(anId == 1 ? 1552 : 1553));
    }
}

void CLowFpsDialog::PlaceWidgets()
{
    for (int anId : {1, 2})
    {
        DialogButton* aButton = GetButton(anId);
        // A button without an image is left where it is, since its size comes from that image.
        if (aButton == nullptr || aButton->mButtonImage == nullptr)
            continue;
        // Button 1 sits 100 design pixels in from the left edge and button 2 183 in from the right
        // edge. Both sit 80 above the bottom.
        float x = anId == 1 ? static_cast<float>(mX) + 100 * gScale : static_cast<float>(mX + mWidth) - 183 * gScale;
        aButton->Resize(static_cast<int>(x), static_cast<int>(static_cast<float>(mY + mHeight) - 80 * gScale),
                        Scaled(static_cast<float>(aButton->mButtonImage->mWidth)),
                        Scaled(static_cast<float>(aButton->mButtonImage->mHeight)));
    }
}

void CLowFpsDialog::DrawContent(Graphics* g)
{
    g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
    g->SetColor(Color(255, 255, 255));
    // The title is centred at design y 38, and the wrapped message below is drawn only when a font
    // exists.
    DrawCentredLine(g, DialogText(1550), mWidth, Scaled(38));
    if (g->GetFont() != nullptr)
        g->DrawWrappedText(DialogText(1551), Scaled(28), Scaled(110), Scaled(400), Scaled(30), JUSTIFY_CENTER);
}

void CLowFpsDialog::ButtonDepress(int theId)
{
    if (theId != 1 && theId != 2)
        return;
    StartClose();
    // Both buttons close the dialog. Only the first changes a setting: it turns the custom cursors
    // off.
    if (theId == 1 && gAppBase != nullptr)
        gAppBase->SetCustomCursors(false);
}

} // namespace Vorn
