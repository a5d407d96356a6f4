// The bar painters.
#include "game/app/GameBars.h"

#include <string>

#include "framework/graphics/Graphics.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"

namespace Vorn
{

namespace
{

// Each value is scaled and truncated on its own, so pieces can land a pixel apart; a null piece
// draws nothing and leaves its space empty.
void DrawPiece(Graphics* g, Image* theImage, float x, float y, float theWidth, float theHeight)
{
    if (theImage == nullptr)
        return;
    g->DrawImageStretched(theImage, static_cast<int>(x * gScale), static_cast<int>(y * gScale),
                          static_cast<int>(theWidth * gScale), static_cast<int>(theHeight * gScale));
}

// A missing piece counts as zero wide and high, so the pieces after it move up to fill its place.
float WidthOf(Image* theImage) { return theImage != nullptr ? static_cast<float>(theImage->mWidth) : 0; }
float HeightOf(Image* theImage) { return theImage != nullptr ? static_cast<float>(theImage->mHeight) : 0; }

// The pieces of one bar from the running application's image cache, looked
// up at every draw: pieces kept across applications would outlive the images
// of one deleted before the next (tests make one after another, often at the
// same address).
BarImages BarOf(const char* theLeft, const char* theMiddle, const char* theRight)
{
    // With no application there is no cache to ask; the empty BarImages makes every piece skip its
    // draw.
    if (gAppBase == nullptr)
        return BarImages();
    return BarImages{gAppBase->GetImage(theLeft, true), gAppBase->GetImage(theMiddle, true),
                     gAppBase->GetImage(theRight, true)};
}

} // namespace

void DrawStretchedBar(Graphics* g, const BarImages& theImages, int theWidth, float x, float y)
{
    // Width 0 draws nothing at all, not even the ends.
    if (g == nullptr || theWidth == 0)
        return;
    float aLeft = WidthOf(theImages.mLeft);
    float aRight = WidthOf(theImages.mRight);
    DrawPiece(g, theImages.mLeft, x, y, aLeft, HeightOf(theImages.mLeft));
    float aRightX = x + aLeft;
    // The middle is drawn only when the ends leave room: with ends 10 and 12 wide and theWidth
    // 100, it stretches to 78 and the right end starts at x + 88; at theWidth 20 there is no
    // middle, the right end starts at x + 10 and the bar is 22 wide.
    if (aLeft + aRight < theWidth)
    {
        float aMiddle = theWidth - aLeft - aRight;
        DrawPiece(g, theImages.mMiddle, x + aLeft, y, aMiddle, HeightOf(theImages.mMiddle));
        aRightX += aMiddle;
    }
    DrawPiece(g, theImages.mRight, aRightX, y, aRight, HeightOf(theImages.mRight));
}

void DrawTiledBar(Graphics* g, const BarImages& theImages, float x, float y, float theWidth)
{
    if (g == nullptr)
        return;
    float aLeft = WidthOf(theImages.mLeft);
    float aRight = WidthOf(theImages.mRight);
    float aMiddle = WidthOf(theImages.mMiddle);
    DrawPiece(g, theImages.mLeft, x, y, aLeft, HeightOf(theImages.mLeft));
    // Only whole tiles are counted: ends 10 and 12, tile 20, width 100 give 78 / 20 = 3 tiles and
    // the right end at x + 70, an 82-wide bar; a zero-wide tile gives no tiles.
    int aTiles = aMiddle > 0 ? static_cast<int>((theWidth - aLeft - aRight) / aMiddle) : 0;
    float aX = x + aLeft;
    for (int i = 0; i < aTiles; i++, aX += aMiddle)
        DrawPiece(g, theImages.mMiddle, aX, y, aMiddle, HeightOf(theImages.mMiddle));
    DrawPiece(g, theImages.mRight, aX, y, aRight, HeightOf(theImages.mRight));
}

void DrawStoreProgressBar(Graphics* g, int theWidth, float x, float y)
{
    DrawStretchedBar(g,
                     BarOf("images/store/progress/progress_line_left", "images/store/progress/progress_line_middle",
                           "images/store/progress/progress_line_right"),
                     theWidth, x, y);
}

void DrawLoadingProgressBar(Graphics* g, int theWidth, float x, float y)
{
    DrawStretchedBar(g,
                     BarOf("images/interface/load_screen/progress_left", "images/interface/load_screen/progress_middle",
                           "images/interface/load_screen/progress_right"),
                     theWidth, x, y);
}

void DrawHudLineBar(Graphics* g, float x, float y, float theWidth)
{
    // This bar tiles its middle and takes a float width, while the two progress bars stretch
    // theirs and take an int.
    DrawTiledBar(g, BarOf("images/hud/line_left", "images/hud/line_middle", "images/hud/line_right"), x, y, theWidth);
}

} // namespace Vorn
