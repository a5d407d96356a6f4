// artgen: the pictures of the game dialogs: the help bubble with its four
// arrow forms and continue button, the chain help's animated screen, the
// hidden-object result with its picture sheet, the letter's envelope, pages
// and buttons, the cups of the trophy room in every metal with their hover
// glows, the trophy room and its description box, the end comic's frame and
// scene, the low frame rate dialog and the options with their controls.
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/artgen/ArtGen.h"
#include "tools/artgen/ArtGenDialogArt.h"

namespace Vorn::ArtGen
{

namespace
{

using namespace DialogArt;

// --- the help bubble ---------------------------------------------------------------

constexpr int kHelpWidth = 478, kHelpHeight = 320;
// The left arrow forms are as wide as the plain bubble (the right ones, below,
// are narrower); their body leaves kTail pixels on the target's side, where
// only the pointer's plate stands. The dialog puts the tip of an upward form
// on its top corner and that of a downward form 7 pixels above its bottom,
// and places the text column (centred on the picture's height) and the button
// (70 above its bottom) from the picture's own rectangle: so the body spans
// the picture's height, less the part the pointer takes above it.
constexpr int kTail = 40, kArrowWidth = kHelpWidth, kArrowHeight = kHelpHeight + 7;
// The left-up form has its own height. Its tip is the one that lands on the
// swap HUD's goals, whose column goes on below them with the air figures
// (from 66 pixels below the tip that points at the goals' lower row, and
// from right under it) and the air bar (down to 131 pixels below it): the
// body starts kLeftUpDrop below the tip, clear of them, and a broad arm
// climbs from it to the pointer's plate, right of them. The body ends
// kLeftUpBottom below the tip, so that a bubble beside a cell of the grid's
// fourth row (37 below its centre) still ends on the screen; the picture
// goes on, clear, below it, which puts the text column, centred on the
// picture's height, low enough to keep four lines of text off the body's top
// rim, with the button still inside the body.
constexpr int kLeftUpHeight = 402, kLeftUpDrop = 133, kLeftUpBottom = 385;
// Where the left-up arm meets the body's top edge: its lower side keeps
// right of the air figures and the bar on its way down.
constexpr float kLeftUpRootNear = 205, kLeftUpRootFar = 315;
// The right forms stand left of their target, where a bubble beside a cell of
// the grid's middle columns would reach over the swap HUD's air figures and
// bar (which end 193 pixels from the screen's left). Their body is only as
// wide as the text column the dialog places 87 pixels from the picture's left
// (304 wide, with a few pixels round it) and ends on the picture's right edge,
// under the tip; the picture is no wider than that,
// so a bubble half a cell off the centre of the fifth column's cells
// (549 - 37 - kRightWidth from the left) starts its body right of the bar.
constexpr int kRightWidth = 396;
constexpr float kRightBodyLeft = 80;
// The right-up form is taller than the others: its body (as tall as the plain
// bubble's) starts kRightUpDrop below the tip, and the pointer's plate rises
// above it; the picture still ends on the screen beside a cell of the grid's
// fourth row.
constexpr int kRightUpDrop = 60, kRightUpHeight = kHelpHeight + kRightUpDrop;

// The pointer. A bubble beside a swap cell stands half a cell off the cell's
// centre on both axes, so its tip is the cell's corner and the cell lies
// diagonally beyond it, with one side neighbour beyond each edge that meets
// at the tip; the cell under the picture's corner would show its fish round
// anything thin laid on it, and a player takes the fish under an arrow for
// the one meant. So every arrow form covers the square of one cell (kCell)
// from its tip with a plate of its own body, sharp in the tip's corner, and
// the gold arrow lies on the plate, pointing out of the corner along the
// diagonal at the cell's middle. A corner of the plate that stands free is
// rounded to kPlateRadius, the plate reaching that much further so that the
// cell's square stays covered, and it meets the body in a fillet kFillet
// wide. The left-up plate ends kLeftUpPlateHeight below the tip, where the
// air figures start below the tip that points at the goals (every kind of
// fish in a cell ends above that), so its corner there is square; it is
// wider, so that its arm leaves it right of the figures.
constexpr float kCell = 74, kPlateRadius = 16, kFillet = 14;
constexpr float kLeftUpPlateWidth = 100, kLeftUpPlateHeight = 66;

// The signed distance (negative inside) to the box x0..x1 by y0..y1 whose
// corners are rounded to theRadii: left-up, right-up, left-down, right-down.
float BoxDistance(float x, float y, float x0, float y0, float x1, float y1, const float (&theRadii)[4])
{
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    return RoundRectDistance(x, y, x0, y0, x1, y1, theRadii[(x > cx ? 1 : 0) + (y > cy ? 2 : 0)]);
}

// The signed distance to a fillet of radius kFillet that rounds out the
// inner corner (qx, qy) where two straight edges meet square, the outside
// lying toward (sx, sy) (each 1 or -1) from it.
float Fillet(float x, float y, float qx, float qy, float sx, float sy)
{
    const float ax = std::min(qx, qx + sx * kFillet), ay = std::min(qy, qy + sy * kFillet);
    const float aBox = RoundRectDistance(x, y, ax, ay, ax + kFillet, ay + kFillet, 0);
    return std::max(aBox, kFillet - std::hypot(x - (qx + sx * kFillet), y - (qy + sy * kFillet)));
}

// The signed distance to the convex polygon of the given corners (negative
// inside; exact along its sides).
float ConvexDistance(float x, float y, std::initializer_list<std::pair<float, float>> theCorners)
{
    const std::pair<float, float>* p = theCorners.begin();
    const size_t n = theCorners.size();
    float anArea = 0;
    for (size_t i = 0; i < n; i++)
        anArea += p[i].first * p[(i + 1) % n].second - p[(i + 1) % n].first * p[i].second;
    float d = -1e9f;
    for (size_t i = 0; i < n; i++)
    {
        const float ex = p[(i + 1) % n].first - p[i].first, ey = p[(i + 1) % n].second - p[i].second;
        const float anOut = ((x - p[i].first) * ey - (y - p[i].second) * ex) / std::hypot(ex, ey);
        d = std::max(d, anArea > 0 ? anOut : -anOut);
    }
    return d;
}

// The panel's look on any outline: theDistance (x, y) is the signed
// distance to it (negative inside), the nearest of the shapes it joins. The
// light rim, the dark line inside it, the sea-blue fill darkening from theTop
// to theBottom, and the gloss along the top lie at the panel's depths from
// the outline. The nearest shape gives the depth near the outline, but where
// a side of one shape runs inside another it is no outline, and the points
// near it lie deeper than either shape says: there the depth comes from the
// nearest pixel outside them all.
template <class Distance>
void OutlinedPanel(Canvas& c, float theTop, float theBottom, Distance theDistance)
{
    // The distances on the picture and kReach pixels round it.
    constexpr int kReach = 11;
    const int w = c.Width(), h = c.Height(), aRow = w + 2 * kReach;
    std::vector<float> aDistance(size_t(aRow) * size_t(h + 2 * kReach));
    for (int y = -kReach; y < h + kReach; y++)
        for (int x = -kReach; x < w + kReach; x++)
            aDistance[size_t(y + kReach) * aRow + size_t(x + kReach)] = theDistance(x + 0.5f, y + 0.5f);
    auto At = [&](int x, int y) { return aDistance[size_t(y + kReach) * aRow + size_t(x + kReach)]; };
    std::vector<float> aDepth(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            float& d = aDepth[size_t(y) * w + x];
            d = At(x, y);
            if (d >= 0 || d <= -kReach)
                continue;
            // Outside, the nearest shape's distance is the outline's: the
            // outline lies no further from (x, y) than a pixel outside less
            // that pixel's distance, and the nearest such bound is close.
            float aNearest = kReach;
            for (int qy = y - kReach; qy <= y + kReach; qy++)
                for (int qx = x - kReach; qx <= x + kReach; qx++)
                    if (At(qx, qy) >= 0)
                        aNearest = std::min(aNearest, std::hypot(float(qx - x), float(qy - y)) - At(qx, qy));
            d = std::min(d, -aNearest);
        }
    const float aGloss = (theBottom - theTop) * 0.28f;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            const float px = x + 0.5f, py = y + 0.5f, d = aDepth[size_t(y) * w + x];
            if (d >= 0.5f)
                continue;
            Put(c, x, y, Col(0.55f, 0.85f, 0.95f), Sat(0.5f - d));
            Put(c, x, y, Col(0.05f, 0.25f, 0.42f), Sat(-2.5f - d));
            const float t = Sat((py - theTop - 6) / (theBottom - theTop - 12));
            const float aWave = 0.03f * std::sin(px * 0.05f + py * 0.02f);
            Put(c, x, y, Mix(Col(0.12f, 0.52f, 0.72f), Col(0.04f, 0.20f, 0.40f), t + aWave), Sat(-5.5f - d));
            Put(c, x, y, Col(1, 1, 1, 0.16f * (1 - Sat((py - theTop) / aGloss))), Sat(-9.5f - d));
        }
}

// The gold arrow: a head with a dark edge whose point stands on the
// picture's pointing corner (cx, cy) and which opens along (ux, uy), the unit
// diagonal from that corner into the picture, and a short shaft behind it,
// all on the plate. Its point reaches a little past the corner so that the
// corner pixel is full.
void Arrow(Canvas& c, float cx, float cy, float ux, float uy)
{
    constexpr float kLength = 46, kHalfWidth = 21, kPast = 3, kEdge = 2.5f, kShaft = 24, kShaftWidth = 12;
    const float vx = -uy, vy = ux; // across the head
    const float ax = cx - kPast * ux, ay = cy - kPast * uy;
    const float bx = cx + kLength * ux, by = cy + kLength * uy;
    const Pixel anEdge = Col(0.06f, 0.16f, 0.30f), aGold = Col(0.98f, 0.72f, 0.20f);
    // The shaft behind the head, then the head over it.
    const float sx = bx + kShaft * ux, sy = by + kShaft * uy;
    Stroke(c, bx - 4 * ux, by - 4 * uy, sx, sy, kShaftWidth + 2 * kEdge, anEdge);
    Stroke(c, bx - 4 * ux, by - 4 * uy, sx, sy, kShaftWidth, aGold);
    Triangle(c, ax, ay, bx + kHalfWidth * vx, by + kHalfWidth * vy, bx - kHalfWidth * vx, by - kHalfWidth * vy, anEdge);
    // The gold inside, kEdge in from every side: the apex moves out along the
    // axis by kEdge over the sine of the half angle.
    const float aSine = kHalfWidth / std::hypot(kLength + kPast, kHalfWidth);
    const float aIn = kEdge / aSine, aShrink = (kLength + kPast - aIn - kEdge) / (kLength + kPast);
    const float ix = ax + aIn * ux, iy = ay + aIn * uy, aHalf = kHalfWidth * aShrink;
    const float jx = ix + (kLength + kPast) * aShrink * ux, jy = iy + (kLength + kPast) * aShrink * uy;
    Triangle(c, ix, iy, jx + aHalf * vx, jy + aHalf * vy, jx - aHalf * vx, jy - aHalf * vy, aGold);
    // A light face on one side of the axis.
    Triangle(c, ix + 2 * ux, iy + 2 * uy, jx + (aHalf - 2) * vx - 2 * ux, jy + (aHalf - 2) * vy - 2 * uy, jx - 2 * ux,
             jy - 2 * uy, Col(1.0f, 0.90f, 0.50f));
}

// The bubble's small starfish, centred on (sx, sy).
void Starfish(Canvas& c, float sx, float sy)
{
    for (int i = 0; i < 5; i++)
    {
        float a = i * 1.2566f - 1.5708f;
        Stroke(c, sx, sy, sx + 18 * std::cos(a), sy + 18 * std::sin(a), 9, Col(0.98f, 0.60f, 0.30f));
    }
    Disc(c, sx, sy, 7, 7, Col(1.0f, 0.70f, 0.40f));
}

// An arrow form: the body, the plate at the tip (the left-up form's on an
// arm that climbs from the body's top edge) as one outline, the arrow on the
// plate, and the starfish in a corner away from the text, the button and the
// pointer.
Canvas ArrowBubble(bool theRight, bool theDown)
{
    const int w = theRight ? kRightWidth : kArrowWidth;
    const int h = theDown ? kArrowHeight : (theRight ? kRightUpHeight : kLeftUpHeight);
    const bool isLeftUp = !theRight && !theDown;
    Canvas c(w, h);
    // The body.
    const float bx0 = theRight ? kRightBodyLeft : float(kTail), bx1 = float(w);
    const float by0 = theDown ? 0 : float(theRight ? kRightUpDrop : kLeftUpDrop);
    const float by1 = theDown ? float(h - 7) : float(theRight ? h : kLeftUpBottom);
    // The plate, from the tip (tx, ty).
    const float tx = theRight ? float(w) : 0, ty = theDown ? float(h - 7) : 0;
    const float aPlateW = isLeftUp ? kLeftUpPlateWidth : kCell + kPlateRadius;
    const float aPlateH = isLeftUp ? kLeftUpPlateHeight : kCell + kPlateRadius;
    const float px0 = theRight ? tx - aPlateW : tx, py0 = theDown ? ty - aPlateH : ty;
    const float px1 = px0 + aPlateW, py1 = py0 + aPlateH;
    // Corners by index: left-up, right-up, left-down, right-down.
    const int aTip = (theRight ? 1 : 0) + (theDown ? 2 : 0);
    // The plate's corners are square (the tip's, those inside the body or
    // on its edge, and the left-up one's above the air figures) but for the
    // free ones: the far end of an up form's top edge and the left-down
    // form's top.
    float aPlateRadii[4] = {0, 0, 0, 0};
    aPlateRadii[aTip ^ 1] = theDown ? 0 : kPlateRadius;
    aPlateRadii[aTip ^ 2] = theRight || !theDown ? 0 : kPlateRadius;
    // The body's corner on the tip's side is square where the plate meets
    // it, so that the two run on along one edge.
    float aBodyRadii[4] = {40, 40, 40, 40};
    if (!isLeftUp)
        aBodyRadii[aTip] = 0;
    OutlinedPanel(c, std::min(by0, py0), by1, [&](float x, float y) {
        float d = std::min(BoxDistance(x, y, bx0, by0, bx1, by1, aBodyRadii),
                           BoxDistance(x, y, px0, py0, px1, py1, aPlateRadii));
        if (isLeftUp)
        {
            // The arm: its top runs on from the plate's, and its lower side
            // leaves the plate's far corner.
            const float aRootY = float(kLeftUpDrop) + 10, aSlope = (aRootY - py1) / (kLeftUpRootNear - px1);
            d = std::min(d, ConvexDistance(x, y,
                                           {{px1 - py1 / aSlope, 0},
                                            {px1 - kPlateRadius + 4, 0},
                                            {kLeftUpRootFar, aRootY},
                                            {kLeftUpRootNear, aRootY}}));
        }
        // The plate stands out from the body's side (left-down) or top
        // (right-up): a fillet in the inner corner.
        else if (!theDown && theRight)
            d = std::min(d, Fillet(x, y, px0, by0, -1, -1));
        else if (theDown && !theRight)
            d = std::min(d, Fillet(x, y, bx0, py0, -1, -1));
        return d;
    });
    Bubbles(c, (theRight ? 3 : 5) + (theDown ? 1 : 0), int((bx1 - bx0) * (by1 - by0) / 9000) + 4, bx0 + 16, by0 + 16,
            bx1 - 16, by1 - 16, 0.25f);
    Arrow(c, tx, ty, theRight ? -0.7071f : 0.7071f, theDown ? -0.7071f : 0.7071f);
    // The continue button stands centred on the picture, left of the right
    // forms' body's middle.
    if (theRight)
        theDown ? Starfish(c, kRightBodyLeft + 44, 42) : Starfish(c, float(w) - 44, by1 - 42);
    else
        theDown ? Starfish(c, bx1 - 40, by0 + 42) : Starfish(c, bx0 + 40, by1 - 42);
    return c;
}

// The plain bubble, or an arrow form.
Canvas HelpBubble(bool theArrow, bool theRight, bool theDown)
{
    if (theArrow)
        return ArrowBubble(theRight, theDown);
    Canvas c(kHelpWidth, kHelpHeight);
    Panel(c, 0, 0, kHelpWidth, kHelpHeight, 40, 1);
    // A small starfish in the corner, away from the text.
    Starfish(c, 40, kHelpHeight - 42);
    return c;
}

// The chain help's screen: a small board of pearls where a chain is drawn
// through four equal pearls, one more each cel, then flashes.
Canvas ScreenChain()
{
    const int kCelW = 150, kCelH = 64;
    Canvas c(kCelW * 4, kCelH * 2);
    const Pixel kPearls[] = {Col(0.95f, 0.35f, 0.40f), Col(0.35f, 0.80f, 0.45f), Col(0.40f, 0.60f, 0.98f),
                             Col(0.98f, 0.85f, 0.30f)};
    const int kChain[][2] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}};
    for (int f = 0; f < 8; f++)
    {
        float ox = float(f % 4 * kCelW), oy = float(f / 4 * kCelH);
        RoundRect(c, ox + 2, oy + 2, ox + kCelW - 2, oy + kCelH - 2, 10, Col(0.03f, 0.15f, 0.30f, 0.9f));
        int aLinks = std::min(f, 4);
        for (int row = 0; row < 3; row++)
            for (int col = 0; col < 6; col++)
            {
                bool isChain = false;
                for (const auto& aLink : kChain)
                    isChain = isChain || (aLink[0] == col && aLink[1] == row);
                int aKind = isChain ? 0 : int(Hash(col, row) * 3.99f);
                float x = ox + 22 + col * 21 + (row % 2) * 10, y = oy + 13 + row * 19;
                Disc(c, x, y, 8, 8, Shade(kPearls[aKind], 0.7f));
                Disc(c, x, y - 1, 6.5f, 6.5f, kPearls[aKind]);
                Disc(c, x - 3, y - 4, 2.2f, 2.2f, Col(1, 1, 1, 0.8f));
            }
        for (int i = 1; i < aLinks; i++)
        {
            const int* a = kChain[i - 1];
            const int* b = kChain[i];
            Stroke(c, ox + 22 + a[0] * 21 + (a[1] % 2) * 10, oy + 13 + a[1] * 19, ox + 22 + b[0] * 21 + (b[1] % 2) * 10,
                   oy + 13 + b[1] * 19, 4, Col(1, 1, 0.8f, 0.9f));
        }
        if (f >= 5)
            for (int i = 0; i < 4; i++)
                Ring(c, ox + 22 + kChain[i][0] * 21 + (kChain[i][1] % 2) * 10, oy + 13 + kChain[i][1] * 19,
                     10 + (f - 5) * 2, 2, Col(1, 1, 0.7f, 0.8f - 0.2f * (f - 5)));
        // A pointing hand following the chain.
        const int* aTip = kChain[std::min(aLinks, 3)];
        float hx = ox + 26 + aTip[0] * 21 + (aTip[1] % 2) * 10, hy = oy + 18 + aTip[1] * 19;
        Triangle(c, hx, hy, hx + 8, hy + 20, hx + 16, hy + 12, Col(1, 1, 1));
        Stroke(c, hx + 10, hy + 15, hx + 18, hy + 26, 5, Col(1, 1, 1));
    }
    return c;
}

// --- the hidden-object result ------------------------------------------------------------

Canvas HoStatsBackground()
{
    Canvas c(340, 410);
    Panel(c, 0, 0, 340, 410, 34, 11);
    Well(c, 18, 58, 322, 92);
    Well(c, 18, 90, 322, 124);
    Well(c, 18, 134, 322, 322);
    return c;
}

// A little octopus that waves one arm and blinks, 6 x 6 cels of 96 x 96.
Canvas StatsPicture()
{
    const int kCel = 96;
    Canvas c(kCel * 6, kCel * 6);
    for (int f = 0; f < 36; f++)
    {
        float ox = float(f % 6 * kCel), oy = float(f / 6 * kCel);
        float aPhase = f * 6.2831853f / 36;
        float aBob = 3 * std::sin(aPhase);
        Pixel aBody = Col(0.95f, 0.45f, 0.55f);
        for (int arm = 0; arm < 6; arm++)
        {
            float ax = ox + 26 + arm * 9, ay = oy + 58 + aBob;
            float aWave = arm == 5 ? std::sin(aPhase * 2) * 16 : std::sin(aPhase + arm) * 3;
            float ex = ax + (arm - 2.5f) * 5 + (arm == 5 ? 14 : 0), ey = ay + (arm == 5 ? -20 + aWave : 22 + aWave);
            Stroke(c, ax, ay, (ax + ex) / 2 + 3, (ay + ey) / 2, 8, Shade(aBody, 0.9f));
            Stroke(c, (ax + ex) / 2 + 3, (ay + ey) / 2, ex, ey, 6, Shade(aBody, 0.9f));
        }
        Disc(c, ox + 48, oy + 42 + aBob, 26, 24, aBody);
        Disc(c, ox + 40, oy + 32 + aBob, 8, 6, Col(1, 0.75f, 0.8f, 0.6f));
        bool isBlink = f % 12 == 11;
        for (int e = 0; e < 2; e++)
        {
            float ex = ox + 39 + e * 18, ey = oy + 42 + aBob;
            if (isBlink)
                Stroke(c, ex - 5, ey, ex + 5, ey, 2.5f, Col(0.2f, 0.05f, 0.1f));
            else
            {
                Disc(c, ex, ey, 6, 7, Col(1, 1, 1));
                Disc(c, ex + 1, ey + 1, 3.2f, 3.8f, Col(0.1f, 0.05f, 0.1f));
            }
        }
        Stroke(c, ox + 43, oy + 55 + aBob, ox + 53, oy + 55 + aBob, 2.5f, Col(0.6f, 0.15f, 0.25f));
        Bubbles(c, f / 6, 3, ox + 10, oy + 6, ox + 86, oy + 30, 0.6f);
    }
    return c;
}

// --- the letter ----------------------------------------------------------------------

constexpr int kLetterW = 560, kLetterH = 440;

Pixel PaperAt(float x, float y)
{
    float aGrain = 0.03f * (Hash(int(x) / 3, int(y) / 3) - 0.5f);
    float aEdge = Sat(std::min({x, y, kLetterW - x, kLetterH - y}) / 40);
    return Shade(Col(0.96f + aGrain, 0.91f + aGrain, 0.78f + aGrain), 0.88f + 0.12f * aEdge);
}

Canvas Envelope()
{
    Canvas c(kLetterW, kLetterH);
    RoundRect(c, 20, 40, kLetterW - 20, kLetterH - 20, 14, Col(0, 0, 0, 0.3f));
    RoundRect(c, 14, 30, kLetterW - 14, kLetterH - 28, 12, [](float x, float y) { return Shade(PaperAt(x, y), 0.97f); });
    Triangle(c, 16, kLetterH - 30, kLetterW / 2.0f, 230, kLetterW - 16, kLetterH - 30, Col(0.86f, 0.80f, 0.66f));
    Triangle(c, 16, 34, kLetterW / 2.0f, 250, kLetterW - 16, 34, Col(0.92f, 0.86f, 0.71f));
    Stroke(c, 16, 34, kLetterW / 2.0f, 250, 2, Col(0.7f, 0.62f, 0.48f));
    Stroke(c, kLetterW - 16, 34, kLetterW / 2.0f, 250, 2, Col(0.7f, 0.62f, 0.48f));
    // The wax seal, shaped like a scallop.
    Disc(c, kLetterW / 2.0f, 248, 36, 36, Col(0.70f, 0.10f, 0.15f));
    for (int i = 0; i < 7; i++)
    {
        float a = 3.6652f + i * 0.2618f;
        Stroke(c, kLetterW / 2.0f, 262, kLetterW / 2.0f + 26 * std::cos(a), 262 + 26 * std::sin(a), 3,
               Col(0.88f, 0.30f, 0.30f));
    }
    // A stamp with a fish.
    RoundRect(c, kLetterW - 110, 52, kLetterW - 40, 132, 4, Col(1, 1, 1));
    RoundRect(c, kLetterW - 104, 58, kLetterW - 46, 126, 2, Col(0.35f, 0.70f, 0.90f));
    Disc(c, kLetterW - 76, 92, 16, 10, Col(1.0f, 0.60f, 0.20f));
    Triangle(c, kLetterW - 92, 92, kLetterW - 100, 82, kLetterW - 100, 102, Col(1.0f, 0.55f, 0.15f));
    Disc(c, kLetterW - 68, 89, 2.5f, 2.5f, Col(0, 0, 0));
    return c;
}

// The written page: deep-sea paper with a seaweed border; the cup page has a
// golden wreath where the present settles.
Canvas LetterPage(bool theCupPage)
{
    Canvas c(kLetterW, kLetterH);
    RoundRect(c, 10, 10, kLetterW - 4, kLetterH - 4, 16, Col(0, 0, 0, 0.3f));
    RoundRect(c, 4, 4, kLetterW - 10, kLetterH - 10, 16, Col(0.10f, 0.30f, 0.40f));
    RoundRect(c, 10, 10, kLetterW - 16, kLetterH - 16, 12, [](float x, float y) {
        return Mix(Col(0.12f, 0.40f, 0.55f), Col(0.05f, 0.22f, 0.36f), Sat(y / kLetterH) + 0.02f * std::sin(x * 0.1f));
    });
    for (int i = 0; i < 40; i++)
    {
        float t = i / 40.0f;
        float x = 24 + t * (kLetterW - 58);
        Stroke(c, x, 20 + 4 * std::sin(t * 31), x + 12, 20 + 4 * std::sin(t * 31 + 1), 4, Col(0.30f, 0.65f, 0.40f, 0.8f));
        Stroke(c, x, kLetterH - 28 + 4 * std::sin(t * 29), x + 12, kLetterH - 28 + 4 * std::sin(t * 29 + 1), 4,
               Col(0.30f, 0.65f, 0.40f, 0.8f));
    }
    if (!theCupPage)
        Stroke(c, 70, 118, kLetterW - 80, 118, 2, Col(0.6f, 0.85f, 0.95f, 0.5f));
    else
    {
        float cx = (kLetterW - 6) / 2.0f, cy = 290;
        Disc(c, cx, cy, 64, 64, Col(1.0f, 0.9f, 0.5f, 0.18f));
        for (int i = 0; i < 16; i++)
        {
            float a = 1.9f + i * 0.36f;
            float lx = cx + 70 * std::cos(a), ly = cy + 62 * std::sin(a);
            Disc(c, lx, ly, 9, 5, Col(0.95f, 0.78f, 0.25f));
        }
    }
    Bubbles(c, theCupPage ? 31 : 30, 10, 30, 40, kLetterW - 40, kLetterH - 50, 0.2f);
    // A scallop shell and a starfish in the lower corners, clear of the
    // text and the buttons.
    float sx = 52, sy = kLetterH - 58;
    Disc(c, sx, sy, 22, 18, Col(0.98f, 0.80f, 0.70f));
    for (int i = 0; i < 7; i++)
    {
        float a = 3.6652f + i * 0.2618f;
        Stroke(c, sx, sy + 14, sx + 20 * std::cos(a), sy + 14 + 20 * std::sin(a), 2, Col(0.85f, 0.55f, 0.50f));
    }
    Triangle(c, sx - 8, sy + 18, sx + 8, sy + 18, sx, sy + 10, Col(0.90f, 0.65f, 0.58f));
    float tx = kLetterW - 62, ty = kLetterH - 58;
    for (int i = 0; i < 5; i++)
    {
        float a = i * 1.2566f - 1.5708f + 0.3f;
        Stroke(c, tx, ty, tx + 20 * std::cos(a), ty + 20 * std::sin(a), 9, Col(0.98f, 0.55f, 0.30f));
    }
    Disc(c, tx, ty, 7, 7, Col(1.0f, 0.68f, 0.40f));
    return c;
}

// A soft warm glow around a picture's shape: the hover picture.
Canvas CupGlow(const Canvas& theShape)
{
    Canvas c(theShape.Width(), theShape.Height());
    const int r = 5;
    for (int y = 0; y < c.Height(); y++)
        for (int x = 0; x < c.Width(); x++)
        {
            float aBest = 0;
            for (int dy = -r; dy <= r; dy += 1)
                for (int dx = -r; dx <= r; dx += 1)
                {
                    int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= c.Width() || sy >= c.Height())
                        continue;
                    float d = std::sqrt(float(dx * dx + dy * dy));
                    if (d <= r)
                        aBest = std::max(aBest, theShape.At(sx, sy).mAlpha * (1 - d / (r + 1)));
                }
            // Around the shape only: the cup itself stays as it is drawn.
            aBest *= 1 - theShape.At(x, y).mAlpha;
            if (aBest > 0)
                c.At(x, y) = Col(1, 0.95f, 0.6f, 0.9f * aBest);
        }
    return c;
}

// --- trophy room ------------------------------------------------------------------------------

constexpr int kRoomW = 900, kRoomH = 700;
// Tops of the two shelves, where the cups stand.
constexpr float kShelfTop[2] = {268, 478};

Canvas TrophyRoomBackground()
{
    Canvas c(kRoomW, kRoomH);
    Panel(c, 0, 0, kRoomW, kRoomH, 40, 21);
    // The wall: a dim alcove with light from above.
    RoundRect(c, 40, 70, kRoomW - 40, kRoomH - 110, 24, [](float x, float y) {
        float aRay = 0.5f + 0.5f * std::sin(x * 0.02f - y * 0.01f);
        return Mix(Col(0.08f, 0.30f, 0.45f), Col(0.03f, 0.14f, 0.26f), Sat((y - 70) / 520) - 0.08f * aRay);
    });
    for (int s = 0; s < 2; s++)
    {
        float y = kShelfTop[s];
        RoundRect(c, 56, y, kRoomW - 56, y + 22, 6, [&](float, float py) {
            return Mix(Col(0.62f, 0.40f, 0.22f), Col(0.38f, 0.22f, 0.10f), Sat((py - y) / 22));
        });
        RoundRect(c, 60, y + 22, kRoomW - 60, y + 34, 4, Col(0, 0, 0, 0.35f));
        for (int i = 0; i < 4; i++)
            Disc(c, 160 + i * 190, y - 3, 54, 5, Col(1, 0.95f, 0.7f, 0.08f));
    }
    // The title plaque.
    RoundRect(c, kRoomW / 2.0f - 170, 12, kRoomW / 2.0f + 170, 60, 20, Col(0.55f, 0.85f, 0.95f));
    RoundRect(c, kRoomW / 2.0f - 166, 16, kRoomW / 2.0f + 166, 56, 17, Col(0.06f, 0.28f, 0.46f));
    // Corals at the foot of the wall.
    for (int i = 0; i < 6; i++)
    {
        float x = 80 + i * 150 + 40 * Hash(i, 7);
        for (int b = 0; b < 4; b++)
            Stroke(c, x, kRoomH - 112, x + (b - 1.5f) * 14, kRoomH - 150 - 20 * Hash(i, b), 7,
                   Col(0.95f, 0.45f + 0.1f * b, 0.50f, 0.8f));
    }
    Bubbles(c, 22, 30, 50, 80, kRoomW - 50, kRoomH - 120, 0.18f);
    return c;
}

// --- end comic ----------------------------------------------------------------------------------

constexpr int kComixW = 800, kComixH = 660;
constexpr int kWindowX = 9, kWindowY = 9, kWindowR = kComixW - 7, kWindowB = 594;

Canvas EndComixFrame()
{
    Canvas c(kComixW, kComixH);
    Panel(c, 0, 0, kComixW, kComixH, 30, 51);
    // Cut the window the scene and the credits show through.
    for (int y = kWindowY; y < kWindowB; y++)
        for (int x = kWindowX; x < kWindowR; x++)
        {
            float d = RoundRectDistance(x + 0.5f, y + 0.5f, kWindowX, kWindowY, kWindowR, kWindowB, 18);
            float aKeep = Sat(d + 0.5f);
            c.At(x, y).mAlpha *= aKeep;
        }
    for (int y = 0; y < kComixH; y++)
        for (int x = 0; x < kComixW; x++)
        {
            float d = RoundRectDistance(x + 0.5f, y + 0.5f, kWindowX, kWindowY, kWindowR, kWindowB, 18);
            if (d > 0 && d < 5)
                c.Blend(x, y, Col(0.95f, 0.80f, 0.35f), Sat(1 - std::fabs(d - 2.5f) / 2.5f));
        }
    return c;
}

// The shop under the sea at dusk, seen through the frame's window.
Canvas EndComixScene()
{
    const int w = kWindowR - kWindowX, h = kWindowB - kWindowY;
    Canvas c(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            float t = float(y) / h;
            float aRay = std::pow(Sat(std::sin(x * 0.012f + y * 0.004f)), 8.0f) * (1 - t) * 0.25f;
            c.At(x, y) = Mix(Col(0.20f, 0.55f, 0.70f), Col(0.04f, 0.16f, 0.32f), t);
            c.Blend(x, y, Col(0.9f, 0.95f, 0.8f), aRay);
        }
    // Sand.
    for (int y = h - 110; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            float aTop = h - 100 + 14 * std::sin(x * 0.01f) + 6 * std::sin(x * 0.037f);
            float aCover = Sat(y + 0.5f - aTop);
            if (aCover > 0)
                c.Blend(x, y, Shade(Col(0.85f, 0.74f, 0.50f), 0.9f + 0.1f * Hash(x / 4, y / 4)), aCover);
        }
    // The shop: a shell-roofed house with lit windows.
    float sx = w / 2.0f - 130, sy = h - 300;
    RoundRect(c, sx, sy + 80, sx + 260, sy + 230, 10, Col(0.80f, 0.55f, 0.45f));
    Triangle(c, sx - 30, sy + 90, sx + 130, sy - 10, sx + 290, sy + 90, Col(0.95f, 0.60f, 0.55f));
    for (int i = 0; i < 6; i++)
        Stroke(c, sx + 130, sy - 5, sx - 10 + i * 54, sy + 86, 4, Col(0.80f, 0.45f, 0.45f));
    for (int i = 0; i < 2; i++)
    {
        RoundRect(c, sx + 30 + i * 150, sy + 115, sx + 80 + i * 150, sy + 165, 25, Col(1.0f, 0.85f, 0.45f));
        Disc(c, sx + 55 + i * 150, sy + 140, 40, 40, Col(1.0f, 0.9f, 0.5f, 0.15f));
    }
    RoundRect(c, sx + 108, sy + 150, sx + 152, sy + 230, 20, Col(0.45f, 0.25f, 0.18f));
    // Weed and coral beside it, fish above.
    for (int i = 0; i < 9; i++)
    {
        float x = 40 + i * 90 + 30 * Hash(i, 3);
        if (std::fabs(x - w / 2.0f) < 170)
            continue;
        for (int k = 0; k < 12; k++)
            Stroke(c, x + 6 * std::sin(k * 0.6f), h - 90 - k * 14, x + 6 * std::sin((k + 1) * 0.6f), h - 90 - (k + 1) * 14,
                   8 - k * 0.4f, Col(0.15f, 0.55f, 0.30f));
    }
    for (int i = 0; i < 7; i++)
    {
        float fx = 60 + 700 * Hash(i, 9), fy = 50 + 200 * Hash(i, 10);
        Pixel aFish = i % 2 ? Col(1.0f, 0.6f, 0.2f) : Col(0.95f, 0.85f, 0.3f);
        Disc(c, fx, fy, 16, 9, aFish);
        Triangle(c, fx - 14, fy, fx - 26, fy - 9, fx - 26, fy + 9, aFish);
        Disc(c, fx + 8, fy - 2, 2, 2, Col(0, 0, 0));
    }
    Bubbles(c, 61, 25, 20, 20, w - 20, h - 120, 0.35f);
    return c;
}

Canvas PictureBlack()
{
    Canvas c(kWindowR - kWindowX, kWindowB - kWindowY);
    for (int y = 0; y < c.Height(); y++)
        for (int x = 0; x < c.Width(); x++)
            c.At(x, y) = Col(0, 0.02f, 0.06f);
    return c;
}

// --- low frame rate and options ------------------------------------------------------------------

Canvas LowFpsBackground()
{
    Canvas c(456, 300);
    Panel(c, 0, 0, 456, 300, 30, 71);
    Well(c, 20, 70, 436, 200);
    return c;
}

Canvas OptionsBackground(bool theInMenu)
{
    int h = theInMenu ? 320 : 350;
    Canvas c(380, h);
    Panel(c, 0, 0, 380, float(h), 30, theInMenu ? 81 : 82);
    for (int i = 0; i < 5; i++)
        Well(c, 16, 62 + i * 33.5f, 364, 92 + i * 33.5f);
    return c;
}

Canvas SliderTrack()
{
    Canvas c(200, 16);
    RoundRect(c, 0, 2, 200, 14, 6, Col(0.02f, 0.08f, 0.18f));
    RoundRect(c, 2, 4, 198, 12, 4, [](float x, float) {
        return Mix(Col(0.20f, 0.75f, 0.90f), Col(0.95f, 0.85f, 0.35f), x / 200);
    });
    RoundRect(c, 4, 4, 196, 7, 2, Col(1, 1, 1, 0.3f));
    return c;
}

Canvas SliderTick()
{
    return Knob(24, 30, 8, Col(1.0f, 0.9f, 0.55f), Col(0.90f, 0.55f, 0.15f), 11, 9, 4, 3, 0.6f);
}

Canvas CheckBox(int theState)
{
    Canvas c(30, 30);
    RoundRect(c, 1, 2, 29, 30, 7, Col(0, 0, 0, 0.3f));
    RoundRect(c, 1, 1, 29, 28, 7, Col(0.55f, 0.85f, 0.95f));
    RoundRect(c, 4, 4, 26, 25, 5, Col(0.03f, 0.14f, 0.28f));
    if (theState > 0)
    {
        Pixel aTick = theState == 1 ? Col(0.45f, 0.95f, 0.45f) : Col(0.55f, 0.60f, 0.62f);
        Stroke(c, 8, 15, 13, 21, 4.5f, aTick);
        Stroke(c, 13, 21, 24, 6, 4.5f, aTick);
    }
    return c;
}

// --- the list -------------------------------------------------------------------------------

ArtList Entries()
{
    ArtList e;
    const std::string kHelp = "images/interface/help_dialog/";
    e.Add(kHelp + "helpdialog_back", kHelpWidth, kHelpHeight, [] { return HelpBubble(false, false, false); });
    e.Add(kHelp + "help_left_up", kArrowWidth, kLeftUpHeight, [] { return HelpBubble(true, false, false); });
    e.Add(kHelp + "help_left_down", kArrowWidth, kArrowHeight, [] { return HelpBubble(true, false, true); });
    e.Add(kHelp + "help_right_up", kRightWidth, kRightUpHeight, [] { return HelpBubble(true, true, false); });
    e.Add(kHelp + "help_right_down", kRightWidth, kArrowHeight, [] { return HelpBubble(true, true, true); });
    e.AddButton(kHelp + "cont_button", 150, 46, Col(0.25f, 0.75f, 0.35f), true, true);
    e.Add(kHelp + "screen_chain", 600, 128, ScreenChain);

    e.Add("images/interface/ho_scene_stats_dialog/hostatsscreen_background", 340, 410, HoStatsBackground);
    e.Add("images/interface/ho_scene_stats_dialog/stats_picture", 576, 576, StatsPicture);
    e.AddButton("images/interface/stats_screen/cont_button", 170, 50, Col(0.25f, 0.75f, 0.35f), true, false);

    const std::string kLetter = "images/interface/letter/";
    e.Add(kLetter + "letter_close", kLetterW, kLetterH, Envelope);
    e.Add(kLetter + "letter_open", kLetterW, kLetterH, [] { return LetterPage(false); });
    e.Add(kLetter + "letter_open_cup", kLetterW, kLetterH, [] { return LetterPage(true); });
    e.AddButton(kLetter + "button", 150, 44, Col(0.20f, 0.60f, 0.75f), false, false);

    const char* kMetals[] = {"_gold", "_silver", "_bronze"};
    for (int n = 1; n <= 8; n++)
    {
        std::string aBase = "images/trophy_room/cup_" + std::to_string(n);
        e.Add(aBase, kCupW, kCupH, [n] { return Cup(n, kNeutral); });
        e.Add(aBase + "_over", kCupW, kCupH, [n] { return CupGlow(Cup(n, kNeutral)); });
        for (int m = 0; m < 3; m++)
            e.Add(aBase + kMetals[m], kCupW, kCupH, [n, m] { return Cup(n, Metal(kGold + m)); });
        if (n >= 6)
            e.Add(aBase + "_gold_over", kCupW, kCupH, [n] { return CupGlow(Cup(n, kGold)); });
    }
    e.Add("images/interface/trophy_room_screen/trophyroom_background", kRoomW, kRoomH, TrophyRoomBackground);
    // The description box, "images/store/desc_back", is the store's panel.

    e.Add("images/end_comix/background", kComixW, kComixH, EndComixFrame);
    e.Add("images/end_comix/scene", kWindowR - kWindowX, kWindowB - kWindowY, EndComixScene);
    e.Add("images/end_comix/picture_black", kWindowR - kWindowX, kWindowB - kWindowY, PictureBlack);

    e.Add("images/interface/dialog/dialog", 456, 300, LowFpsBackground);
    e.AddButton("images/interface/dialog/button", 140, 44, Col(0.20f, 0.60f, 0.75f), false, false);

    const std::string kOptions = "images/interface/in_game_options/";
    e.Add(kOptions + "in_game_options_back", 380, 350, [] { return OptionsBackground(false); });
    e.Add(kOptions + "in_menu_options", 380, 320, [] { return OptionsBackground(true); });
    e.AddButton(kOptions + "button", 170, 40, Col(0.20f, 0.60f, 0.75f), false, false);
    e.Add(kOptions + "slider", 200, 16, SliderTrack);
    e.Add(kOptions + "slider_tick", 24, 30, SliderTick);
    e.Add(kOptions + "checkbox_off", 30, 30, [] { return CheckBox(0); });
    e.Add(kOptions + "checkbox_on", 30, 30, [] { return CheckBox(1); });
    e.Add(kOptions + "checkbox_disabled", 30, 30, [] { return CheckBox(2); });
    return e;
}

} // namespace

std::vector<GeneratedFile> DialogsFiles() { return Entries().Files(); }

std::vector<std::function<Canvas()>> DialogsPainters() { return Entries().Painters(); }

} // namespace Vorn::ArtGen
