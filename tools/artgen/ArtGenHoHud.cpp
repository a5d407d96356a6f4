// artgen: the hidden-object HUD: the panel on the left of a scene (coin
// purse, clock window, oxygen plate and gauge, the inventory shelf with its three
// slots, the slate of the list), the pieces of the stroke that crosses out a
// found line, the hint spark, the panel of the board's hint text, the four
// states of the hint button (a glowing pearl in a brass shell), the circle
// under a held item, and the first scene's crowbar at work on the stuck door.
#include <algorithm>
#include <cmath>

#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen
{

namespace
{

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

Pixel Col(float r, float g, float b, float a = 1) { return Pixel{r, g, b, a}; }
Pixel Blend(const Pixel& a, const Pixel& b, float t)
{
    return Pixel{Lerp(a.mRed, b.mRed, t), Lerp(a.mGreen, b.mGreen, t), Lerp(a.mBlue, b.mBlue, t),
                 Lerp(a.mAlpha, b.mAlpha, t)};
}

// Signed distance to a rounded box (negative inside).
float BoxD(float x, float y, float x0, float y0, float x1, float y1, float r)
{
    float qx = std::fabs(x - (x0 + x1) / 2) - ((x1 - x0) / 2 - r);
    float qy = std::fabs(y - (y0 + y1) / 2) - ((y1 - y0) / 2 - r);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

float DiscD(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float LineD(float x, float y, float ax, float ay, float bx, float by, float r)
{
    float vx = bx - ax, vy = by - ay;
    float t = Clamp01(((x - ax) * vx + (y - ay) * vy) / std::max(1e-6f, vx * vx + vy * vy));
    return std::hypot(x - ax - vx * t, y - ay - vy * t) - r;
}

// Paints every pixel of the box (x0, y0)-(x1, y1) that lies inside theDist,
// with the colour theColor gives for (x, y, depth inside), edges smoothed.
template <class Dist, class Colour>
void Paint(Canvas& c, int x0, int y0, int x1, int y1, Dist theDist, Colour theColor)
{
    for (int y = std::max(0, y0); y < std::min(c.Height(), y1); y++)
        for (int x = std::max(0, x0); x < std::min(c.Width(), x1); x++)
        {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float d = theDist(px, py);
            float aCover = Clamp01(0.5f - d);
            if (aCover <= 0)
                continue;
            Pixel p = theColor(px, py, -d);
            c.Blend(x, y, p, aCover * p.mAlpha);
        }
}

template <class Dist>
void PaintAll(Canvas& c, Dist theDist, const Pixel& theColor)
{
    Paint(c, 0, 0, c.Width(), c.Height(), theDist, [&theColor](float, float, float) { return theColor; });
}

// A soft round glow of theColor, strongest in the middle.
void Glow(Canvas& c, float cx, float cy, float r, const Pixel& theColor)
{
    Paint(
        c, static_cast<int>(cx - r), static_cast<int>(cy - r), static_cast<int>(cx + r) + 1,
        static_cast<int>(cy + r) + 1, [&](float x, float y) { return DiscD(x, y, cx, cy, r); },
        [&](float x, float y, float) {
            float t = Clamp01(1 - std::hypot(x - cx, y - cy) / r);
            Pixel p = theColor;
            p.mAlpha *= t * t;
            return p;
        });
}

const Pixel kBrass = Col(0.78f, 0.60f, 0.28f);
const Pixel kBrassDark = Col(0.42f, 0.30f, 0.12f);
const Pixel kSea = Col(0.05f, 0.20f, 0.27f);
const Pixel kSeaDeep = Col(0.02f, 0.09f, 0.14f);

// A brass frame of width theWidth around a rounded box, lit from above.
void BrassFrame(Canvas& c, float x0, float y0, float x1, float y1, float r, float theWidth)
{
    Paint(
        c, static_cast<int>(x0) - 1, static_cast<int>(y0) - 1, static_cast<int>(x1) + 2, static_cast<int>(y1) + 2,
        [&](float x, float y) { return std::fabs(BoxD(x, y, x0, y0, x1, y1, r) + theWidth / 2) - theWidth / 2; },
        [&](float, float y, float) { return Blend(kBrass, kBrassDark, Clamp01((y - y0) / (y1 - y0 + 1))); });
    // A thin light edge on top.
    Paint(
        c, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1) + 1, static_cast<int>(y0 + r + 3),
        [&](float x, float y) { return std::fabs(BoxD(x, y, x0, y0, x1, y1, r) + 0.6f) - 0.6f; },
        [](float, float, float) { return Col(1, 0.92f, 0.65f, 0.8f); });
}

// A dark recessed well (a window, a slot) with its brass frame.
void Well(Canvas& c, float x0, float y0, float x1, float y1, float r)
{
    Paint(
        c, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1) + 1, static_cast<int>(y1) + 1,
        [&](float x, float y) { return BoxD(x, y, x0, y0, x1, y1, r); },
        [&](float, float y, float aDepth) {
            // Shadowed under the top edge.
            float aShade = Clamp01((y - y0) / 10) * 0.6f + 0.4f;
            Pixel p = Blend(kSeaDeep, Col(0.06f, 0.16f, 0.22f), aShade * Clamp01(aDepth / 4));
            return p;
        });
    BrassFrame(c, x0, y0, x1, y1, r, 3);
}

void Rivet(Canvas& c, float x, float y)
{
    Paint(
        c, static_cast<int>(x) - 5, static_cast<int>(y) - 5, static_cast<int>(x) + 6, static_cast<int>(y) + 6,
        [&](float px, float py) { return DiscD(px, py, x, y, 3.2f); },
        [&](float px, float py, float) {
            float t = Clamp01((px - x + py - y) / 6 + 0.5f);
            return Blend(Col(1, 0.9f, 0.6f), kBrassDark, t);
        });
}

// Gold coins, each {centre x, centre y, radius}.
template <size_t N>
void Coins(Canvas& c, const float (&theCoins)[N][3])
{
    for (const auto& k : theCoins)
    {
        float cx = k[0], cy = k[1], r = k[2];
        Paint(
            c, static_cast<int>(cx - r) - 1, static_cast<int>(cy - r) - 1, static_cast<int>(cx + r) + 2,
            static_cast<int>(cy + r) + 2, [=](float x, float y) { return DiscD(x, y, cx, cy, r); },
            [=](float x, float y, float aDepth) {
                float t = Clamp01((x - cx + y - cy) / (2 * r) + 0.5f);
                Pixel p = Blend(Col(1, 0.9f, 0.45f), Col(0.7f, 0.45f, 0.1f), t);
                return aDepth < 2.5f ? Blend(p, Col(0.55f, 0.35f, 0.08f), 0.6f) : p;
            });
    }
}

// Signed distance to an ellipse (close enough near its edge).
float EllipseD(float x, float y, float cx, float cy, float rx, float ry)
{
    return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1) * std::min(rx, ry);
}

// The coin purse the coins fly into, around (93, 90): a leather pouch tied
// with a brass cord, coins spilling at its foot. A picture, not a counter:
// the scene keeps no count of its coins on the panel.
void Purse(Canvas& c)
{
    Glow(c, 93, 92, 46, Col(0.9f, 0.75f, 0.3f, 0.16f));
    const Pixel kLeather = Col(0.76f, 0.50f, 0.25f), kLeatherDark = Col(0.38f, 0.21f, 0.09f);
    // The body, widest low down, and the gathered neck above it.
    Paint(
        c, 50, 50, 140, 134,
        [](float x, float y) {
            float aBody = EllipseD(x, y, 93, 101, 33, 27);
            float aNeck = BoxD(x, y, 82, 66, 104, 84, 5);
            return std::min(aBody, aNeck);
        },
        [&](float x, float y, float aDepth) {
            // Lit from the upper left, darker toward the edge.
            float t = Clamp01((x - 70 + (y - 80) * 0.8f) / 70);
            Pixel p = Blend(kLeather, kLeatherDark, t);
            return Blend(kLeatherDark, p, Clamp01(aDepth / 3));
        });
    // The frilled mouth above the cord.
    Paint(
        c, 68, 50, 120, 74, [](float x, float y) { return EllipseD(x, y, 93, 63, 19, 8); },
        [&](float x, float, float aDepth) {
            float aFold = 0.5f + 0.5f * std::sin(x * 0.9f);
            return Blend(kLeatherDark, Blend(kLeather, kLeatherDark, 0.3f * aFold), Clamp01(aDepth / 2));
        });
    // The brass cord round the neck, its end hanging.
    Paint(
        c, 74, 70, 114, 96,
        [](float x, float y) {
            return std::min(LineD(x, y, 80, 76, 106, 76, 2.2f), LineD(x, y, 104, 77, 110, 92, 1.8f));
        },
        [](float, float y, float) { return Blend(Col(1, 0.88f, 0.55f), kBrassDark, Clamp01((y - 72) / 20)); });
    // A stitched seam across the body.
    for (int i = 0; i < 7; i++)
    {
        float x = 70 + 8 * static_cast<float>(i);
        float y = 104 + 0.012f * (x - 93) * (x - 93);
        Paint(
            c, static_cast<int>(x) - 3, static_cast<int>(y) - 3, static_cast<int>(x) + 4, static_cast<int>(y) + 4,
            [=](float px, float py) { return LineD(px, py, x - 2, y, x + 2, y, 0.7f); },
            [](float, float, float) { return Col(0.85f, 0.7f, 0.45f, 0.8f); });
    }
    const float kSpilled[][3] = {{58, 124, 10}, {128, 122, 11}, {114, 130, 8}, {72, 131, 7}};
    Coins(c, kSpilled);
}

// The panel on the left of the scene: 190 x 768.
Canvas HudBack()
{
    constexpr int W = 190, H = 768;
    Canvas c(W, H);
    // The body: deep sea-green metal with a faint vertical grain, the right
    // edge rounded off toward the scene.
    Paint(
        c, 0, 0, W, H, [](float x, float y) { return BoxD(x, y, -20, -20, 186, H + 20, 16); },
        [](float x, float y, float) {
            float aGrain = 0.04f * std::sin(x * 0.9f + std::sin(y * 0.05f) * 3) + 0.03f * std::sin(y * 0.31f + x * 0.1f);
            float aLight = 0.85f + 0.25f * (1 - y / H) + aGrain;
            Pixel p = kSea;
            return Col(Clamp01(p.mRed * aLight), Clamp01(p.mGreen * aLight), Clamp01(p.mBlue * aLight));
        });
    BrassFrame(c, -20, -20, 186, H + 20, 16, 5);
    // Rivets along the brass edge.
    for (int y = 24; y < H; y += 62)
        Rivet(c, 176, static_cast<float>(y));

    // The coin purse at the top, where the coins fly (around (93, 90)).
    Purse(c);
    // Clock window (the play time, ink at y 189..208).
    Well(c, 40, 181, 154, 216, 10);
    // The oxygen plate: the label centred on x 48 and the figures on x 133,
    // ink at y 235..257. It reaches from the panel's left edge to its brass
    // rim, so that "100/100" (ink to x 179) keeps clear of its frame.
    Well(c, 3, 220, 186, 264, 8);
    // The gauge of the bar at (12, 271), 158 x 20.
    Well(c, 6, 266, 182, 296, 8);
    // The inventory shelf with its three slots (4 + 60 i, 340), 58 x 58.
    Paint(
        c, 0, 312, W, 412, [](float x, float y) { return BoxD(x, y, 2, 316, 184, 408, 10); },
        [](float, float y, float) { return Blend(Col(0.10f, 0.27f, 0.33f), Col(0.05f, 0.15f, 0.20f), (y - 316) / 92); });
    BrassFrame(c, 2, 316, 184, 408, 10, 3);
    for (int i = 0; i < 3; i++)
    {
        float x = 4 + 60 * static_cast<float>(i);
        Well(c, x, 340, x + 58, 398, 9);
        Glow(c, x + 29, 372, 26, Col(0.5f, 0.9f, 1.0f, 0.12f));
    }
    // The slate of the list, lines from y 436 on, 22 apart.
    Well(c, 6, 414, 180, 708, 12);
    for (int i = 0; i < 13; i++)
    {
        float y = 442 + 22 * static_cast<float>(i);
        Paint(
            c, 16, static_cast<int>(y) - 1, 172, static_cast<int>(y) + 2,
            [y](float x, float py) { return LineD(x, py, 18, y, 168, y, 0.5f); },
            [](float, float, float) { return Col(0.3f, 0.6f, 0.65f, 0.22f); });
    }
    // The hint button's seat at the bottom (button at (8, 702), its body
    // from 710 down).
    Well(c, 4, 712, 184, 766, 14);
    return c;
}

// The board's hint text panel, 700 x 65: dark glass hanging from the top
// edge with a brass rim below; it slides down to show one or two lines.
Canvas HintTextBack()
{
    constexpr int W = 700, H = 65;
    Canvas c(W, H);
    Paint(
        c, 0, 0, W, H, [](float x, float y) { return BoxD(x, y, 2, -30, W - 2, H - 2, 18); },
        [](float, float y, float) { return Blend(Col(0.04f, 0.16f, 0.22f, 0.92f), Col(0.07f, 0.28f, 0.36f, 0.92f), y / H); });
    BrassFrame(c, 2, -30, W - 2, H - 2, 18, 3);
    return c;
}

// The stroke through a found line: a warm brush stroke, 12 high.
Canvas LinePiece(int thePart)
{
    constexpr int kW[] = {8, 16, 8};
    int w = kW[thePart];
    Canvas c(w, 12);
    Paint(
        c, 0, 0, w, 12,
        [thePart, w](float x, float y) {
            float aWave = 0.6f * std::sin(x * 0.7f);
            float d = std::fabs(y - 6 - aWave) - 2.2f;
            if (thePart == 0)
                d = std::max(d, LineD(x, y, 7.5f, 6, 100, 6, 0) - std::max(0.0f, 8 - x) * 0.4f);
            if (thePart == 2)
                d = std::max(d, -(static_cast<float>(w) - x) + 0.5f + std::fabs(y - 6) * 0.5f);
            return d;
        },
        [](float, float, float aDepth) { return Blend(Col(0.85f, 0.25f, 0.15f), Col(1, 0.45f, 0.3f), Clamp01(aDepth)); });
    return c;
}

// The hint spark: a white-gold star in a glow, 48 x 48.
Canvas FlyHint()
{
    Canvas c(48, 48);
    Glow(c, 24, 24, 23, Col(0.6f, 0.9f, 1.0f, 0.7f));
    Paint(
        c, 0, 0, 48, 48,
        [](float x, float y) {
            float dx = x - 24, dy = y - 24;
            float a = std::atan2(dy, dx);
            float r = 6 + 10 * std::pow(std::fabs(std::cos(2 * a)), 8.0f);
            return std::hypot(dx, dy) - r;
        },
        [](float x, float y, float) {
            float t = Clamp01(std::hypot(x - 24, y - 24) / 16);
            return Blend(Col(1, 1, 1), Col(1, 0.85f, 0.4f, 0.8f), t);
        });
    return c;
}

// The hint button, 170 x 56: a brass shell holding a pearl that glows when
// ready. 0 ready, 1 hovered (brighter), 2 pressed (darker, sunk), 3 charging
// (dim and grey).
Canvas HintButton(int theState)
{
    constexpr int W = 170, H = 56;
    Canvas c(W, H);
    float aSink = theState == 2 ? 1.5f : 0;
    float aBright = theState == 1 ? 1.2f : (theState == 2 ? 0.8f : (theState == 3 ? 0.55f : 1.0f));
    auto aTone = [aBright, theState](const Pixel& p) {
        Pixel q = p;
        if (theState == 3)
        {
            float g = (q.mRed + q.mGreen + q.mBlue) / 3;
            q = Blend(q, Col(g, g, g, q.mAlpha), 0.7f);
        }
        return Col(Clamp01(q.mRed * aBright), Clamp01(q.mGreen * aBright), Clamp01(q.mBlue * aBright), q.mAlpha);
    };
    // The body: a rounded plate of teal glass.
    Paint(
        c, 0, 0, W, H, [aSink](float x, float y) { return BoxD(x, y, 2, 9 + aSink, W - 2, H - 2 + aSink, 20); },
        [&](float, float y, float) {
            return aTone(Blend(Col(0.25f, 0.62f, 0.70f), Col(0.05f, 0.25f, 0.35f), Clamp01((y - 9) / (H - 9))));
        });
    // A bright sheen on the upper half.
    Paint(
        c, 0, 0, W, H / 2 + 2,
        [aSink](float x, float y) { return BoxD(x, y, 12, 13 + aSink, W - 12, 28 + aSink, 8); },
        [&](float, float y, float) { return aTone(Col(1, 1, 1, 0.25f * (1 - y / 26))); });
    // The brass rim.
    Paint(
        c, 0, 0, W, H,
        [aSink](float x, float y) { return std::fabs(BoxD(x, y, 2, 9 + aSink, W - 2, H - 2 + aSink, 20) + 1.8f) - 1.8f; },
        [&](float, float y, float) { return aTone(Blend(kBrass, kBrassDark, y / H)); });
    // The pearl in its shell on the left, three sparkles to the right.
    float cx = 34, cy = 32 + aSink;
    Paint(
        c, 0, 0, 70, H,
        [cx, cy](float x, float y) {
            float a = std::atan2(y - cy, x - cx);
            return std::hypot(x - cx, y - cy) - (17 + 2.2f * std::fabs(std::sin(5 * a)));
        },
        [&](float x, float y, float) {
            return aTone(Blend(Col(1, 0.75f, 0.65f), Col(0.75f, 0.35f, 0.35f), Clamp01((y - cy + 18) / 36 + (x - cx) / 80)));
        });
    if (theState != 3)
        Glow(c, cx, cy, 16, aTone(Col(1, 1, 0.85f, 0.9f)));
    Paint(
        c, 0, 0, 70, H, [cx, cy](float x, float y) { return DiscD(x, y, cx, cy, 10); },
        [&](float x, float y, float) {
            float t = Clamp01(std::hypot(x - cx + 4, y - cy + 4) / 14);
            return aTone(Blend(Col(1, 1, 1), Col(0.78f, 0.82f, 0.9f), t));
        });
    for (int i = 0; i < 3; i++)
    {
        float sx = 80 + 28 * static_cast<float>(i), sy = cy + (i == 1 ? -6.0f : 4.0f);
        float r = i == 1 ? 10 : 7;
        Paint(
            c, static_cast<int>(sx - r) - 1, static_cast<int>(sy - r) - 1, static_cast<int>(sx + r) + 2,
            static_cast<int>(sy + r) + 2,
            [sx, sy, r](float x, float y) {
                float dx = std::fabs(x - sx), dy = std::fabs(y - sy);
                return std::min(std::max(dx - r, dy - 1.4f), std::max(dx - 1.4f, dy - r)) - 0.2f * std::min(dx, dy);
            },
            [&](float, float, float) { return aTone(Col(1, 0.95f, 0.7f, 0.9f)); });
    }
    return c;
}

// The circle under an item held on the cursor: a soft ring, 44 x 44.
Canvas HeldCircle()
{
    Canvas c(44, 44);
    Glow(c, 22, 22, 21, Col(0.5f, 0.9f, 1.0f, 0.35f));
    PaintAll(c, [](float x, float y) { return std::fabs(DiscD(x, y, 22, 22, 16)) - 1.6f; }, Col(0.85f, 1, 1, 0.9f));
    return c;
}

// The crowbar at work in the stuck door's gap: 200 x 370, over the door.
Canvas UseCrowbar()
{
    Canvas c(200, 370);
    // The bar: a steel shaft with a red grip, its claw in the gap.
    Paint(
        c, 0, 0, 200, 370, [](float x, float y) { return LineD(x, y, 30, 300, 120, 150, 6); },
        [](float x, float y, float) {
            float t = Clamp01((y - 150) / 150);
            return t > 0.55f ? Col(0.75f, 0.12f, 0.1f) : Blend(Col(0.85f, 0.88f, 0.92f), Col(0.45f, 0.5f, 0.55f), Clamp01((x - 60) / 80));
        });
    Paint(
        c, 0, 0, 200, 370,
        [](float x, float y) { return std::min(LineD(x, y, 120, 150, 138, 128, 5), LineD(x, y, 138, 128, 150, 134, 4)); },
        [](float, float, float) { return Col(0.6f, 0.64f, 0.7f); });
    // Dust and splinters where the claw bites.
    for (int i = 0; i < 7; i++)
    {
        float a = static_cast<float>(i) * 0.9f;
        float x = 148 + 22 * std::cos(a), y = 130 + 18 * std::sin(a);
        Glow(c, x, y, 6 + static_cast<float>(i % 3) * 2, Col(0.85f, 0.8f, 0.65f, 0.7f));
    }
    return c;
}

struct HudEntry
{
    const char* mName;
    int mWidth;
    int mHeight;
    std::function<Canvas()> mPaint;
};

std::vector<HudEntry> HudEntries()
{
    return {
        {"images/hud/hos_hud_back", 190, 768, HudBack},
        {"images/hud/line_left", 8, 12, [] { return LinePiece(0); }},
        {"images/hud/line_middle", 16, 12, [] { return LinePiece(1); }},
        {"images/hud/line_right", 8, 12, [] { return LinePiece(2); }},
        {"images/hud/fly_hint", 48, 48, FlyHint},
        {"images/hud/hint_text_back", 700, 65, HintTextBack},
        {"images/hud/hint_button_on", 170, 56, [] { return HintButton(0); }},
        {"images/hud/hint_button_over", 170, 56, [] { return HintButton(1); }},
        {"images/hud/hint_button_clicked", 170, 56, [] { return HintButton(2); }},
        {"images/hud/hint_button_off", 170, 56, [] { return HintButton(3); }},
        {"images/cursors/circle_hid_obj", 44, 44, HeldCircle},
        {"images/ho_scenes/scene_1_1/use_item_crowbar", 200, 370, UseCrowbar},
    };
}

} // namespace

std::vector<GeneratedFile> HoHudFiles()
{
    std::vector<GeneratedFile> aFiles;
    for (const HudEntry& anEntry : HudEntries())
        aFiles.push_back({std::string(anEntry.mName) + ".png", anEntry.mWidth, anEntry.mHeight, true});
    return aFiles;
}

std::vector<std::function<Canvas()>> HoHudPainters()
{
    std::vector<std::function<Canvas()>> aPainters;
    for (const HudEntry& anEntry : HudEntries())
        aPainters.push_back(anEntry.mPaint);
    return aPainters;
}

} // namespace Vorn::ArtGen
