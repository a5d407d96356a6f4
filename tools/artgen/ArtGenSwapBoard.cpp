// artgen: the swap board's pictures: the grid frame, the HUD panels, the
// goal tick, the hint arrow, the medal ribbons, the frost of the freeze, the
// three bonus buttons in their four states with their charge bars, the eye
// button pressed, the shark's swimming sheet and the opponent's portrait.
//
// Shapes are painted from signed distances (negative inside), so edges come
// out anti-aliased; every picture is small, so painting stays cheap.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen
{

namespace
{

constexpr float kPi = 3.14159265f;

// Keeps coverage and gradient positions in 0..1, so a pixel far outside a shape gets 0 and one far
// inside gets 1.
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
Pixel Rgba(float r, float g, float b, float a = 1) { return Pixel{r, g, b, a}; }
Pixel Lerp(const Pixel& a, const Pixel& b, float t)
{
    return Pixel{a.mRed + (b.mRed - a.mRed) * t, a.mGreen + (b.mGreen - a.mGreen) * t,
                 a.mBlue + (b.mBlue - a.mBlue) * t, a.mAlpha + (b.mAlpha - a.mAlpha) * t};
}

// Paints every pixel of the box (x0, y0)-(x1, y1) whose distance is below
// half a pixel, with the colour the shader gives.
template <class Distance, class Shader>
void Fill(Canvas& c, float x0, float y0, float x1, float y1, Distance theDistance, Shader theShader)
{
    // The box is widened by one pixel on each side so the half-pixel anti-aliased fringe is kept.
    // It is then clipped to the canvas, so a shape may lie partly off it.
    int ax = std::max(0, static_cast<int>(x0) - 1), ay = std::max(0, static_cast<int>(y0) - 1);
    int bx = std::min(c.Width() - 1, static_cast<int>(x1) + 1), by = std::min(c.Height() - 1, static_cast<int>(y1) + 1);
    for (int y = ay; y <= by; y++)
        for (int x = ax; x <= bx; x++)
        {
            float px = x + 0.5f, py = y + 0.5f;
            // Coverage falls linearly from 1 at a distance of -0.5 to 0 at +0.5. For example, a
            // centre 0.2 px outside an edge gets 0.3, so every edge is about one pixel soft.
            float aCover = Clamp01(0.5f - theDistance(px, py));
            if (aCover > 0)
            {
                // The canvas blends by coverage alone: the colour's alpha joins it.
                Pixel p = theShader(px, py);
                c.Blend(x, y, p, aCover * p.mAlpha);
            }
        }
}

// q is how far the point lies beyond the core rectangle, which is shrunk by r on each side.
// Outside the core the length of q's positive part counts; inside it the larger negative axis
// does. Subtracting r rounds the corners. E.g. the 600-px board at its centre gives -284 - 16 =
// -300, its distance to any side.
auto RoundBox(float x0, float y0, float x1, float y1, float r)
{
    return [=](float x, float y) {
        float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        float qx = std::fabs(x - cx) - ((x1 - x0) / 2 - r);
        float qy = std::fabs(y - cy) - ((y1 - y0) / 2 - r);
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

// A band 2 * theHalfWidth wide, centred on the circle of radius r: the absolute distance to that
// circle, thinned by the half width.
auto Ring(float cx, float cy, float r, float theHalfWidth)
{
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - theHalfWidth; };
}

auto Circle(float cx, float cy, float r)
{
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// A capsule: t projects the point onto the segment and is clamped so the ends become round caps.
// The result is the distance to that nearest point minus the half width. The two ends must differ,
// since the squared length divides.
auto Bar(float ax, float ay, float bx, float by, float theHalfWidth)
{
    return [=](float x, float y) {
        float dx = bx - ax, dy = by - ay;
        float t = Clamp01(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy));
        return std::hypot(x - ax - t * dx, y - ay - t * dy) - theHalfWidth;
    };
}

// A triangle's signed distance (negative inside), for fins.
auto Triangle(float ax, float ay, float bx, float by, float cx, float cy)
{
    // The unsigned distance is the smallest of the three edge distances. The three edge cross
    // products share one sign only inside, so either winding order works.
    return [=](float x, float y) {
        // Captures the sample point by reference. Returns the squared distance to one edge and
        // leaves that edge's cross product in theSign.
        auto anEdge = [&](float px, float py, float qx, float qy, float& theSign) {
            float ex = qx - px, ey = qy - py, wx = x - px, wy = y - py;
            float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
            float dx = wx - ex * t, dy = wy - ey * t;
            float aCross = ex * wy - ey * wx;
            theSign = aCross;
            return dx * dx + dy * dy;
        };
        float s1, s2, s3;
        float d = std::min({anEdge(ax, ay, bx, by, s1), anEdge(bx, by, cx, cy, s2), anEdge(cx, cy, ax, ay, s3)});
        bool anInside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
        return anInside ? -std::sqrt(d) : std::sqrt(d);
    };
}

auto Flat(const Pixel& p)
{
    return [=](float, float) { return p; };
}

// Shades by y alone: y0 gives theTop and y1 theBottom, and points beyond either end keep the end
// colour. y0 must differ from y1.
auto Vertical(const Pixel& theTop, const Pixel& theBottom, float y0, float y1)
{
    return [=](float, float y) { return Lerp(theTop, theBottom, Clamp01((y - y0) / (y1 - y0))); };
}

// A rounded panel: a vertical gradient, a light rim and a dark outline.
void Panel(Canvas& c, float x0, float y0, float x1, float y1, float r, const Pixel& theTop, const Pixel& theBottom,
           const Pixel& theRim)
{
    // Layers blend in order over each other: a near-opaque dark box as the outline, the gradient
    // inset 2 px, the rim inset 4 px, then the shine inset 6 px. r shrinks with each inset so the
    // corners stay concentric.
    Fill(c, x0, y0, x1, y1, RoundBox(x0, y0, x1, y1, r), Flat(Rgba(0.02f, 0.06f, 0.12f, 0.9f)));
    Fill(c, x0, y0, x1, y1, RoundBox(x0 + 2, y0 + 2, x1 - 2, y1 - 2, r - 2), Vertical(theTop, theBottom, y0, y1));
    auto aBox = RoundBox(x0 + 4, y0 + 4, x1 - 4, y1 - 4, r - 4);
    // |d| - 1 turns the inset box into a line about 2 px wide along its edge.
    Fill(c, x0, y0, x1, y1, [=](float x, float y) { return std::fabs(aBox(x, y)) - 1.0f; }, Flat(theRim));
    // A soft shine over the top third.
    Fill(c, x0, y0, x1, y0 + (y1 - y0) / 3, RoundBox(x0 + 6, y0 + 6, x1 - 6, y0 + (y1 - y0) / 3, r - 6),
         Vertical(Rgba(1, 1, 1, 0.16f), Rgba(1, 1, 1, 0), y0, y0 + (y1 - y0) / 3));
}

// A sunken well on a panel (for counters and bars).
void Well(Canvas& c, float x0, float y0, float x1, float y1, float r)
{
    // The rim's band |d + 0.5| - 0.6 runs from 1.1 px inside the well's edge to 0.1 px outside it.
    Fill(c, x0, y0, x1, y1, RoundBox(x0, y0, x1, y1, r), Vertical(Rgba(0, 0.03f, 0.08f, 0.75f), Rgba(0.05f, 0.15f, 0.25f, 0.6f), y0, y1));
    auto aBox = RoundBox(x0, y0, x1, y1, r);
    Fill(c, x0, y0, x1, y1, [=](float x, float y) { return std::fabs(aBox(x, y) + 0.5f) - 0.6f; },
         Flat(Rgba(0.55f, 0.85f, 0.95f, 0.45f)));
}

Canvas PaintCellsBack()
{
    Canvas c(600, 600);
    Fill(c, 0, 0, 600, 600, RoundBox(0, 0, 600, 600, 16), Flat(Rgba(0.01f, 0.05f, 0.12f, 0.55f)));
    // The 8 by 8 grid of 74-px slots starts 4 px in, so the last slot ends at 4 + 8 * 74 = 596,
    // leaving the same 4-px margin on each side.
    for (int r = 0; r < 8; r++)
        for (int k = 0; k < 8; k++)
        {
            float x = 4.0f + 74 * k, y = 4.0f + 74 * r;
            // A checkerboard: (r + k) even gives alpha 0.10, odd gives 0.04.
            float a = (r + k) % 2 == 0 ? 0.10f : 0.04f;
            // Each tile is inset 2 px inside its slot, leaving a 4-px gap between neighbours.
            Fill(c, x, y, x + 74, y + 74, RoundBox(x + 2, y + 2, x + 72, y + 72, 8), Flat(Rgba(0.6f, 0.85f, 1, a)));
        }
    auto aOuter = RoundBox(1, 1, 599, 599, 15);
    // The band |d + 1.5| - 1.5 covers from 3 px inside the outer edge up to the edge itself.
    Fill(c, 0, 0, 600, 600, [=](float x, float y) { return std::fabs(aOuter(x, y) + 1.5f) - 1.5f; },
         Flat(Rgba(0.55f, 0.85f, 0.95f, 0.85f)));
    return c;
}

// The player's panel (theCompetition: shorter, no row of owned parts) or the
// opponent's (theRight).
Canvas PaintHudBack(bool theCompetition, bool theRight)
{
    // The 470-tall panels stop where the row of three wells at y 470 to 530 begins; only the
    // 540-tall panel draws that row.
    int aHeight = theCompetition ? 470 : 540;
    Canvas c(200, aHeight);
    Pixel aTop = theRight ? Rgba(0.35f, 0.12f, 0.18f) : Rgba(0.06f, 0.36f, 0.5f);
    Pixel aBottom = theRight ? Rgba(0.12f, 0.04f, 0.1f) : Rgba(0.02f, 0.12f, 0.26f);
    Panel(c, 0, 0, 200, static_cast<float>(aHeight), 18, aTop, aBottom, Rgba(0.95f, 0.8f, 0.4f, 0.9f));
    if (theRight)
        Well(c, 14, 8, 186, 176, 12);   // the portrait
    else
        Well(c, 30, 176, 170, 220, 12); // the clock and ribbons
    // Six goal slots.
    for (int i = 0; i < 6; i++)
    {
        // Three columns 58 px apart and two rows 55 px apart: slot i sits at column i % 3, row i /
        // 3. E.g. slot 4 is at (72, 291).
        float x = 14.0f + 58 * (i % 3), y = 236.0f + 55 * (i / 3);
        Well(c, x, y, x + 56, y + 52, 10);
    }
    // The oxygen label and figures: wide and tall enough that "100/100" in
    // the HUD font keeps clear of the rim at every window scale.
    Well(c, 8, 358, 193, 395, 10);
    Well(c, 14, 398, 186, 426, 10); // the oxygen bar
    if (!theCompetition)
        for (int i = 0; i < 3; i++)
            Well(c, 8.0f + 60 * i, 470, 8.0f + 60 * i + 58, 530, 12);
    return c;
}

Canvas PaintComplete()
{
    Canvas c(36, 36);
    Fill(c, 0, 0, 36, 36, Circle(18, 18, 16), Vertical(Rgba(0.45f, 0.95f, 0.45f), Rgba(0.1f, 0.55f, 0.2f), 2, 34));
    Fill(c, 0, 0, 36, 36, Ring(18, 18, 15.5f, 1), Flat(Rgba(1, 1, 1, 0.8f)));
    // The tick is two capsules sharing the end (16, 25): a short stroke down-right and a long one
    // up-right. The shared round end makes the joint.
    Fill(c, 0, 0, 36, 36, Bar(10, 19, 16, 25, 2.4f), Flat(Rgba(1, 1, 1)));
    Fill(c, 0, 0, 36, 36, Bar(16, 25, 27, 11, 2.4f), Flat(Rgba(1, 1, 1)));
    return c;
}

// An arrow pointing right.
Canvas PaintHelper()
{
    Canvas c(32, 32);
    // The largest of three half-plane distances. (12, 16) has length 20, so dividing by 20 makes
    // d1 and d2 true distances to the two slanted edges, and 14 - x is the back edge. The tip (30,
    // 16) gives 0.
    auto aHead = [](float x, float y) {
        // The triangle (30, 16), (14, 4), (14, 28).
        float d1 = (x - 30) * 12 + (y - 16) * 16;
        float d2 = (x - 30) * 12 - (y - 16) * 16;
        return std::max({d1 / 20, d2 / 20, 14 - x});
    };
    // The shaft reaches x = 16, past the head's back at 14, so they join without a gap. The head
    // is painted second, over the shaft.
    Fill(c, 0, 0, 32, 32, Bar(3, 16, 16, 16, 4), Flat(Rgba(1, 0.85f, 0.2f)));
    Fill(c, 0, 0, 32, 32, aHead, Vertical(Rgba(1, 0.95f, 0.5f), Rgba(1, 0.65f, 0.1f), 4, 28));
    return c;
}

Canvas PaintRibbon(bool theGold)
{
    Canvas c(150, 46);
    Pixel aLight = theGold ? Rgba(1, 0.88f, 0.35f) : Rgba(0.92f, 0.94f, 0.98f);
    Pixel aDark = theGold ? Rgba(0.75f, 0.48f, 0.05f) : Rgba(0.5f, 0.55f, 0.62f);
    // Two tails, then the band.
    for (int aSide = 0; aSide < 2; aSide++)
    {
        // Left tail at x 0 to 30, right tail at 120 to 150. Both sit behind the band, which is
        // painted after them.
        float x0 = aSide == 0 ? 0.0f : 120.0f;
        auto aTail = [=](float x, float y) {
            // aNotch trims each tail's outer end. On the row y = 26 the tail reaches within 2 px
            // of its outer edge, and each row above or below pulls the end in 0.6 px more, e.g.
            // 10.4 px at y = 12.
            float aNotch = aSide == 0 ? std::fabs(y - 26) * 0.6f - (x - x0) : (x - x0 - 30) + std::fabs(y - 26) * 0.6f;
            return std::max(RoundBox(x0, 12, x0 + 30, 40, 3)(x, y), aNotch + 2);
        };
        Fill(c, x0, 12, x0 + 30, 40, aTail, Flat(aDark));
    }
    Fill(c, 10, 4, 140, 36, RoundBox(12, 4, 138, 36, 6), Vertical(aLight, aDark, 4, 36));
    auto aBand = RoundBox(15, 7, 135, 33, 4);
    Fill(c, 10, 4, 140, 36, [=](float x, float y) { return std::fabs(aBand(x, y)) - 0.7f; }, Flat(Rgba(1, 1, 1, 0.6f)));
    return c;
}

// Frost over the clock: theStage 0 is thick, 2 nearly melted.
Canvas PaintFrost(int theStage)
{
    Canvas c(190, 60);
    // The painters pass stages 0, 1 and 2. These give strength 1, 0.7 and 0.4, and 9, 6 and 3
    // flakes.
    float aStrength = 1.0f - 0.3f * theStage;
    Fill(c, 0, 0, 190, 60, RoundBox(2, 2, 188, 58, 14), Flat(Rgba(0.75f, 0.92f, 1, 0.35f * aStrength)));
    int aFlakes = 9 - 3 * theStage;
    for (int i = 0; i < aFlakes; i++)
    {
        // Positions step 53 and 29 px modulo the free width and height, so they scatter the same
        // way on every run. Each thinner stage keeps the first flakes of the thicker one, so
        // melting only removes flakes. Radii cycle 6, 8.5, 11.
        float cx = 14.0f + (i * 53) % 166, cy = 12.0f + (i * 29) % 38, r = 6.0f + (i % 3) * 2.5f;
        for (int k = 0; k < 3; k++)
        {
            // Three bars 60 degrees apart through the centre make six spokes. Adding i radians
            // turns each flake differently.
            float a = k * kPi / 3 + i;
            Fill(c, cx - r, cy - r, cx + r, cy + r,
                 Bar(cx - std::cos(a) * r, cy - std::sin(a) * r, cx + std::cos(a) * r, cy + std::sin(a) * r, 0.9f),
                 Flat(Rgba(1, 1, 1, 0.9f * aStrength)));
        }
    }
    auto aBox = RoundBox(2, 2, 188, 58, 14);
    Fill(c, 0, 0, 190, 60, [=](float x, float y) { return std::fabs(aBox(x, y)) - 1.5f; },
         Flat(Rgba(0.85f, 0.97f, 1, 0.8f * aStrength)));
    return c;
}

// The enumerators index kTops, kBottoms, kGlow and kBonusNames, so their order must stay in step
// with those arrays.
enum BonusKind
{
    kNet,
    kFreeze,
    kMix
};
// Indexes kStateNames, so the order must match it.
enum ButtonState
{
    kActive,
    kOver,
    kDown,
    kInactive
};

void BonusIcon(Canvas& c, BonusKind theKind, float cx, float cy, const Pixel& theInk)
{
    if (theKind == kNet)
    {
        // A ring of radius 15 crossed by five vertical and five horizontal chords 6 px apart. Each
        // chord's half length h is cut to the circle, e.g. offset 12 gives sqrt(225 - 144) = 9.
        Fill(c, cx - 17, cy - 17, cx + 17, cy + 17, Ring(cx, cy, 15, 1.6f), Flat(theInk));
        for (int i = -2; i <= 2; i++)
        {
            float o = i * 6.0f;
            float h = std::sqrt(std::max(0.0f, 15 * 15 - o * o));
            Fill(c, cx - 17, cy - 17, cx + 17, cy + 17, Bar(cx + o, cy - h, cx + o, cy + h, 0.8f), Flat(theInk));
            Fill(c, cx - 17, cy - 17, cx + 17, cy + 17, Bar(cx - h, cy + o, cx + h, cy + o, 0.8f), Flat(theInk));
        }
    }
    else if (theKind == kFreeze)
    {
        for (int k = 0; k < 3; k++)
        {
            // Three diameters 60 degrees apart, each 30 px long, make the six arms.
            float a = k * kPi / 3;
            float dx = std::cos(a) * 15, dy = std::sin(a) * 15;
            Fill(c, cx - 17, cy - 17, cx + 17, cy + 17, Bar(cx - dx, cy - dy, cx + dx, cy + dy, 1.7f), Flat(theInk));
            for (int aEnd = -1; aEnd <= 1; aEnd += 2)
            {
                float ex = cx + aEnd * dx * 0.6f, ey = cy + aEnd * dy * 0.6f;
                for (int b = -1; b <= 1; b += 2)
                {
                    // At 0.6 of each arm, two 5-px branches splay 0.7 rad either side. Adding pi
                    // at the negative end keeps those branches pointing outward too.
                    float ba = a + aEnd * b * 0.7f + (aEnd < 0 ? kPi : 0);
                    Fill(c, cx - 17, cy - 17, cx + 17, cy + 17,
                         Bar(ex, ey, ex + std::cos(ba) * 5, ey + std::sin(ba) * 5, 1.1f), Flat(theInk));
                }
            }
        }
    }
    else
    {
        // Two bent arrows chasing each other.
        for (int k = 0; k < 2; k++)
        {
            float aStart = k * kPi;
            // Each arrow is an arc of radius 12 built from ten 0.25-rad capsules, 2.5 rad in all.
            // The second arrow starts half a turn after the first.
            for (int s = 0; s < 10; s++)
            {
                float a0 = aStart + s * 0.25f, a1 = a0 + 0.25f;
                Fill(c, cx - 17, cy - 17, cx + 17, cy + 17,
                     Bar(cx + std::cos(a0) * 12, cy + std::sin(a0) * 12, cx + std::cos(a1) * 12, cy + std::sin(a1) * 12, 1.8f),
                     Flat(theInk));
            }
            float aTip = aStart + 2.5f;
            float tx = cx + std::cos(aTip) * 12, ty = cy + std::sin(aTip) * 12;
            // (nx, ny) is the arc's direction of travel at the tip. Both head strokes run 6 px
            // back along it and 5 px out or in along the radius, so the head points toward
            // increasing angle.
            float nx = -std::sin(aTip), ny = std::cos(aTip);
            Fill(c, cx - 17, cy - 17, cx + 17, cy + 17, Bar(tx, ty, tx - nx * 6 + std::cos(aTip) * 5, ty - ny * 6 + std::sin(aTip) * 5, 1.6f),
                 Flat(theInk));
            Fill(c, cx - 17, cy - 17, cx + 17, cy + 17, Bar(tx, ty, tx - nx * 6 - std::cos(aTip) * 5, ty - ny * 6 - std::sin(aTip) * 5, 1.6f),
                 Flat(theInk));
        }
    }
}

Canvas PaintBonusButton(BonusKind theKind, ButtonState theState)
{
    Canvas c(90, 48);
    static const Pixel kTops[3] = {Rgba(0.35f, 0.75f, 0.45f), Rgba(0.45f, 0.8f, 1), Rgba(0.85f, 0.5f, 0.9f)};
    static const Pixel kBottoms[3] = {Rgba(0.08f, 0.35f, 0.15f), Rgba(0.08f, 0.3f, 0.6f), Rgba(0.4f, 0.12f, 0.45f)};
    Pixel aTop = kTops[theKind], aBottom = kBottoms[theKind];
    if (theState == kInactive)
        aTop = Rgba(0.45f, 0.48f, 0.52f), aBottom = Rgba(0.18f, 0.2f, 0.24f);
    // Over moves only the top colour 25% of the way to white, e.g. a channel of 0.35 becomes
    // 0.5125.
    if (theState == kOver)
        aTop = Lerp(aTop, Rgba(1, 1, 1), 0.25f);
    if (theState == kDown)
        std::swap(aTop, aBottom);
    // Down swaps the gradient and moves the panel's top edge and the icon 1 px lower. The bottom
    // edge stays at 47, so the button looks pressed in.
    float aShift = theState == kDown ? 1.0f : 0.0f;
    Panel(c, 1, 1 + aShift, 89, 47, 14, aTop, aBottom, Rgba(1, 0.9f, 0.55f, theState == kInactive ? 0.35f : 0.9f));
    BonusIcon(c, theKind, 45, 24 + aShift, theState == kInactive ? Rgba(0.75f, 0.78f, 0.8f, 0.7f) : Rgba(1, 1, 1, 0.95f));
    return c;
}

// The charge filling a button from the left: a glowing translucent band.
Canvas PaintChargeBar(BonusKind theKind)
{
    Canvas c(90, 48);
    static const Pixel kGlow[3] = {Rgba(0.6f, 1, 0.5f, 0.45f), Rgba(0.6f, 0.9f, 1, 0.45f), Rgba(1, 0.65f, 1, 0.45f)};
    // The band fills the button inset 3 px. Its colour fades toward a mix halfway to a faint
    // white, e.g. alpha 0.45 at the top to 0.30 at the bottom.
    Fill(c, 0, 0, 90, 48, RoundBox(3, 3, 87, 45, 12), Vertical(kGlow[theKind], Lerp(kGlow[theKind], Rgba(1, 1, 1, 0.15f), 0.5f), 3, 45));
    return c;
}

Canvas PaintEyePressed()
{
    Canvas c(48, 40);
    Panel(c, 1, 2, 47, 39, 10, Rgba(0.02f, 0.15f, 0.3f), Rgba(0.1f, 0.4f, 0.55f), Rgba(0.9f, 0.8f, 0.45f, 0.8f));
    // The lens is the overlap of two radius-18 circles 24 px apart. It spans y 15 to 27, and at y
    // = 21 reaches sqrt(18² - 12²) ≈ 13.4 px either side of x = 24.
    auto anEye = [](float x, float y) {
        return std::max(std::hypot(x - 24, y - 33) - 18, std::hypot(x - 24, y - 9) - 18);
    };
    Fill(c, 4, 10, 44, 32, anEye, Flat(Rgba(0.95f, 0.97f, 1)));
    Fill(c, 14, 11, 34, 31, Circle(24, 21, 6.5f), Flat(Rgba(0.1f, 0.45f, 0.7f)));
    Fill(c, 14, 11, 34, 31, Circle(24, 21, 3), Flat(Rgba(0.02f, 0.05f, 0.1f)));
    return c;
}

// One cel of the shark swimming left; thePhase bends its tail.
void PaintSharkCel(Canvas& c, float ox, float oy, float thePhase)
{
    const float w = 240, h = 120;
    float aWag = std::sin(thePhase) * 10;
    auto aBody = [=](float x, float y) {
        float u = (x - ox) / w; // 0 at the nose
        // Behind u = 0.55 the midline bends by aWag * 2.2 per unit of u. At the body's end (u =
        // 0.86) it is off by about 0.68 * aWag, close to the 0.7 * aWag that places the tail fin.
        float aMid = oy + h * 0.5f + (u > 0.55f ? aWag * (u - 0.55f) * 2.2f : 0);
        // A square-root rise over the first 12% rounds the nose. After that the half height
        // shrinks linearly, to about 6.1 px at u = 0.86.
        float aHalf = u < 0.12f ? 28 * std::sqrt(std::max(0.0f, u / 0.12f)) : 28 * (1 - (u - 0.12f) / 0.8f) + 4;
        // Beyond the body's length a large distance keeps coverage at zero.
        if (u < 0 || u > 0.86f)
            return 50.0f;
        return std::fabs(y - aMid) - aHalf;
    };
    auto aShade = [=](float, float y) {
        // Grey-blue on the back to near-white on the belly over the 60 px below oy + 30. Squaring
        // t keeps the pale tone low on the body.
        float t = Clamp01((y - (oy + 30)) / 60);
        return Lerp(Rgba(0.38f, 0.47f, 0.58f), Rgba(0.9f, 0.93f, 0.95f), t * t);
    };
    // Tail fin: two lobes, the upper one longer.
    float tx = ox + w * 0.84f, ty = oy + h * 0.5f + aWag * 0.7f;
    Pixel aFin = Rgba(0.36f, 0.45f, 0.56f);
    // The tail fins go first so the body covers their roots. The cel box given to every Fill keeps
    // each cel's paint within a pixel of its own 240 by 120 frame.
    Fill(c, ox, oy, ox + w, oy + h, Triangle(tx - 6, ty - 4, tx + 34, ty - 44 + aWag, tx + 14, ty + 2), Flat(aFin));
    Fill(c, ox, oy, ox + w, oy + h, Triangle(tx - 6, ty + 4, tx + 26, ty + 34 + aWag, tx + 12, ty - 2), Flat(aFin));
    Fill(c, ox, oy, ox + w, oy + h, aBody, aShade);
    // Dorsal and pectoral fins.
    Fill(c, ox, oy, ox + w, oy + h, Triangle(ox + 84, oy + 36, ox + 128, oy + 40, ox + 112, oy + 6), Flat(Rgba(0.34f, 0.43f, 0.54f)));
    Fill(c, ox, oy, ox + w, oy + h, Triangle(ox + 70, oy + 74, ox + 98, oy + 76, ox + 104, oy + 104), Flat(Rgba(0.45f, 0.53f, 0.64f)));
    Fill(c, ox, oy, ox + w, oy + h, Triangle(ox + 150, oy + 70, ox + 166, oy + 70, ox + 168, oy + 82), Flat(Rgba(0.45f, 0.53f, 0.64f)));
    // Eye and gills.
    Fill(c, ox, oy, ox + w, oy + h, Circle(ox + 30, oy + 52, 3.5f), Flat(Rgba(0.05f, 0.05f, 0.08f)));
    for (int i = 0; i < 3; i++)
        Fill(c, ox, oy, ox + w, oy + h, Bar(ox + 58 + i * 6, oy + 48, ox + 55 + i * 6, oy + 68, 0.9f),
             Flat(Rgba(0.25f, 0.3f, 0.38f, 0.8f)));
    // The mouth.
    Fill(c, ox, oy, ox + w, oy + h, Bar(ox + 14, oy + 68, ox + 34, oy + 70, 1.2f), Flat(Rgba(0.2f, 0.22f, 0.28f)));
}

Canvas PaintShark()
{
    Canvas c(960, 240);
    // Eight cels in a 4 by 2 grid, left to right then down, with phases i * pi / 4. That is one
    // full period of the wag, so the last cel leads back into the first.
    for (int i = 0; i < 8; i++)
        PaintSharkCel(c, 240.0f * (i % 4), 120.0f * (i / 4), i * 2 * kPi / 8);
    return c;
}

// The reef's champion: a proud grouper in a round frame.
Canvas PaintPortrait()
{
    Canvas c(172, 168);
    Fill(c, 0, 0, 172, 168, Circle(86, 84, 80), Vertical(Rgba(0.1f, 0.45f, 0.65f), Rgba(0.02f, 0.15f, 0.3f), 4, 164));
    // An ellipse with half axes 62 and 44 about (90, 92). Scaling by 44 makes the value a pixel
    // distance along the vertical axis.
    auto aBody = [](float x, float y) { return std::hypot((x - 90) / 62, (y - 92) / 44) * 44 - 44; };
    Fill(c, 20, 40, 160, 140, aBody, Vertical(Rgba(0.95f, 0.55f, 0.25f), Rgba(0.7f, 0.25f, 0.15f), 48, 136));
    // Nine spots scattered by stepping 37 and 23, modulo 80 and 44, across the body.
    for (int i = 0; i < 9; i++)
        Fill(c, 20, 40, 160, 140, Circle(60.0f + (i * 37) % 80, 70.0f + (i * 23) % 44, 4), Flat(Rgba(0.55f, 0.15f, 0.1f, 0.7f)));
    // The tail fin is a V of two wide capsules from (134, 92), one up and one down to x = 154.
    Fill(c, 0, 0, 172, 168, Bar(134, 92, 154, 74, 8), Flat(Rgba(0.8f, 0.35f, 0.18f)));
    Fill(c, 0, 0, 172, 168, Bar(134, 92, 154, 110, 8), Flat(Rgba(0.8f, 0.35f, 0.18f)));
    Fill(c, 40, 60, 80, 100, Circle(58, 80, 11), Flat(Rgba(1, 1, 0.95f)));
    Fill(c, 40, 60, 80, 100, Circle(55, 80, 5.5f), Flat(Rgba(0.05f, 0.05f, 0.1f)));
    // A frowning brow and a wide mouth: the champion means business.
    Fill(c, 30, 55, 80, 75, Bar(44, 64, 70, 68, 2.2f), Flat(Rgba(0.45f, 0.12f, 0.08f)));
    Fill(c, 24, 100, 70, 120, Bar(30, 108, 56, 112, 3), Flat(Rgba(0.35f, 0.08f, 0.06f)));
    // The ring goes last, so it covers the edge of every layer at radius 80.
    Fill(c, 0, 0, 172, 168, Ring(86, 84, 80, 3), Flat(Rgba(0.95f, 0.8f, 0.4f)));
    return c;
}

// Joined with a state name into file names. Both SwapBoardFiles and SwapBoardPainters walk kind
// then state, so these arrays must keep the enum order.
const char* const kBonusNames[3] = {"net_button", "freeze_time_button", "mix_cells_button"};
const char* const kStateNames[4] = {"active", "over", "down", "unactive"};
const char* const kChargeNames[3] = {"net_buttun_charge", "freeze_time_buttun_charge", "mix_cells_button_charge"};

} // namespace

// The 29 entries follow SwapBoardPainters index for index. Each width and height equals the canvas
// made by the painter at the same index.
std::vector<GeneratedFile> SwapBoardFiles()
{
    std::vector<GeneratedFile> aFiles = {
        {"images/hud/cells_back.png", 600, 600, true},
        {"images/hud/hud_back.png", 200, 540, true},
        {"images/hud/hud_back_comp_left.png", 200, 470, true},
        {"images/hud/hud_back_comp_right.png", 200, 470, true},
        {"images/hud/complete.png", 36, 36, true},
        {"images/hud/helper.png", 32, 32, true},
        {"images/hud/ribbon_gold.png", 150, 46, true},
        {"images/hud/ribbon_silver.png", 150, 46, true},
    };
    // Files 01 to 03 pair with frost stages 0 to 2.
    for (int i = 1; i <= 3; i++)
        aFiles.push_back({"images/hud/freeze_time_0" + std::to_string(i) + ".png", 190, 60, true});
    for (const char* aBonus : kBonusNames)
        for (const char* aState : kStateNames)
            aFiles.push_back({std::string("images/hud/") + aBonus + "_" + aState + ".png", 90, 48, true});
    for (const char* aCharge : kChargeNames)
        aFiles.push_back({std::string("images/hud/") + aCharge + ".png", 90, 48, true});
    aFiles.push_back({"images/hud/eye_btn_down.png", 48, 40, true});
    aFiles.push_back({"images/cells/shark.png", 960, 240, true});
    aFiles.push_back({"images/hud/ai_portrait.png", 172, 168, true});
    return aFiles;
}

std::vector<std::function<Canvas()>> SwapBoardPainters()
{
    // Each lambda fixes one painter's arguments. E.g. entry 1 is the 540-tall player panel, and
    // entries 2 and 3 are the 470-tall competition panels, left then right.
    std::vector<std::function<Canvas()>> aPainters = {
        PaintCellsBack,
        [] { return PaintHudBack(false, false); },
        [] { return PaintHudBack(true, false); },
        [] { return PaintHudBack(true, true); },
        PaintComplete,
        PaintHelper,
        [] { return PaintRibbon(true); },
        [] { return PaintRibbon(false); },
    };
    for (int i = 0; i < 3; i++)
        aPainters.push_back([i] { return PaintFrost(i); });
    // Kind outer and state inner, the same order as the file loop, so the casts stay within both
    // enums.
    for (int b = 0; b < 3; b++)
        for (int s = 0; s < 4; s++)
            aPainters.push_back([b, s] { return PaintBonusButton(static_cast<BonusKind>(b), static_cast<ButtonState>(s)); });
    for (int b = 0; b < 3; b++)
        aPainters.push_back([b] { return PaintChargeBar(static_cast<BonusKind>(b)); });
    aPainters.push_back(PaintEyePressed);
    aPainters.push_back(PaintShark);
    aPainters.push_back(PaintPortrait);
    return aPainters;
}

} // namespace Vorn::ArtGen
