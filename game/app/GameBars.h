#pragma once
// The three bar painters of the store, the load screen and the
// hidden-object HUD, each made of a left piece, a middle piece and a right
// piece. Positions and sizes are design pixels, scaled by gScale and
// truncated when drawn.
namespace Vorn
{

class Graphics;
class Image;

struct BarImages
{
    Image* mLeft = nullptr;
    Image* mMiddle = nullptr;
    Image* mRight = nullptr;
};

// A bar theWidth wide: the middle piece stretched between the ends; when the
// ends do not fit, the right one follows the left one. Nothing for width 0.
void DrawStretchedBar(Graphics* g, const BarImages& theImages, int theWidth, float x, float y);
// A line of whole middle tiles between the ends.
void DrawTiledBar(Graphics* g, const BarImages& theImages, float x, float y, float theWidth);

// The game's bars, their pieces fetched once from the image cache.
void DrawStoreProgressBar(Graphics* g, int theWidth, float x, float y);
void DrawLoadingProgressBar(Graphics* g, int theWidth, float x, float y);
void DrawHudLineBar(Graphics* g, float x, float y, float theWidth);

} // namespace Vorn
