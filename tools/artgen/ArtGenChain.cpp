// artgen: the chain board's pictures: the grid's backdrop, the two side
// panels, the opponent's portrait, the chain's ring and arrow, and the
// heads-up pieces the board draws over them (the top bar, the oxygen bar,
// the time window, the eye button and the menu button with its states).
#include <algorithm>
#include <cmath>

#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen
{

namespace
{

constexpr float kPi = 3.14159265f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

Pixel Rgba(float r, float g, float b, float a = 1) { return Pixel{r, g, b, a}; }

Pixel Lerp(const Pixel& a, const Pixel& b, float t)
{
    return Pixel{a.mRed + (b.mRed - a.mRed) * t, a.mGreen + (b.mGreen - a.mGreen) * t,
                 a.mBlue + (b.mBlue - a.mBlue) * t, a.mAlpha + (b.mAlpha - a.mAlpha) * t};
}

// Signed distance from a pixel centre to a rounded rectangle (negative inside).
float RoundRectDistance(float px, float py, float x0, float y0, float x1, float y1, float r)
{
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    float hx = (x1 - x0) * 0.5f - r, hy = (y1 - y0) * 0.5f - r;
    float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A rounded panel: a vertical gradient from theTop to theBottom, a rim of
// theRimWidth pixels in theRim and a soft light along the upper edge.
void Panel(Canvas& c, float x0, float y0, float x1, float y1, float r, const Pixel& theTop, const Pixel& theBottom,
           const Pixel& theRim, float theRimWidth)
{
    int ya = std::max(0, int(y0) - 1), yb = std::min(c.Height(), int(y1) + 1);
    int xa = std::max(0, int(x0) - 1), xb = std::min(c.Width(), int(x1) + 1);
    for (int y = ya; y < yb; y++)
        for (int x = xa; x < xb; x++)
        {
            float d = RoundRectDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1, r);
            float aCover = Clamp01(0.5f - d);
            if (aCover <= 0)
                continue;
            float t = Clamp01((y + 0.5f - y0) / (y1 - y0));
            Pixel aFill = Lerp(theTop, theBottom, t);
            float aGloss = Clamp01(1 - (y + 0.5f - y0) / 18.0f) * 0.18f;
            aFill.mRed += aGloss;
            aFill.mGreen += aGloss;
            aFill.mBlue += aGloss;
            c.Blend(x, y, aFill, aCover);
            if (theRimWidth > 0)
                c.Blend(x, y, theRim, aCover * Clamp01(d + theRimWidth + 0.5f));
        }
}

// A filled disc with a soft edge, optionally only a ring of theRing pixels.
void Disc(Canvas& c, float cx, float cy, float r, const Pixel& theColor, float theRing = 0)
{
    int ya = std::max(0, int(cy - r) - 1), yb = std::min(c.Height(), int(cy + r) + 2);
    int xa = std::max(0, int(cx - r) - 1), xb = std::min(c.Width(), int(cx + r) + 2);
    for (int y = ya; y < yb; y++)
        for (int x = xa; x < xb; x++)
        {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r;
            float aCover = Clamp01(0.5f - d);
            if (theRing > 0)
                aCover *= Clamp01(d + theRing + 0.5f);
            if (aCover > 0)
                c.Blend(x, y, theColor, aCover);
        }
}

// A filled ellipse turned by theAngle radians.
void Oval(Canvas& c, float cx, float cy, float rx, float ry, float theAngle, const Pixel& theColor)
{
    float aReach = std::max(rx, ry);
    float cs = std::cos(theAngle), sn = std::sin(theAngle);
    for (int y = std::max(0, int(cy - aReach) - 1); y < std::min(c.Height(), int(cy + aReach) + 2); y++)
        for (int x = std::max(0, int(cx - aReach) - 1); x < std::min(c.Width(), int(cx + aReach) + 2); x++)
        {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float u = (dx * cs + dy * sn) / rx, v = (-dx * sn + dy * cs) / ry;
            float aCover = Clamp01((1 - std::sqrt(u * u + v * v)) * std::min(rx, ry));
            if (aCover > 0)
                c.Blend(x, y, theColor, aCover);
        }
}

const Pixel kGold = Rgba(0.93f, 0.78f, 0.38f);
const Pixel kDeepTop = Rgba(0.07f, 0.30f, 0.42f, 0.92f);
const Pixel kDeepBottom = Rgba(0.03f, 0.14f, 0.26f, 0.92f);

// The grid's backdrop: a translucent pane with a socket under every slot.
Canvas CellsBack()
{
    Canvas c(620, 752);
    Panel(c, 2, 2, 618, 750, 26, Rgba(0.05f, 0.20f, 0.34f, 0.62f), Rgba(0.02f, 0.09f, 0.20f, 0.70f),
          Rgba(0.55f, 0.85f, 0.95f, 0.75f), 3);
    for (int r = 0; r < 12; r++)
        for (int col = 0; col < (r % 2 == 0 ? 9 : 8); col++)
        {
            float x = std::trunc(col * 68.5f + 203.0f + (r % 2 != 0 ? 35.0f : 0.0f));
            float y = std::trunc(r * 58.7f + 26.0f);
            float cx = x - 201 + 34, cy = y - 9 + 34;
            Disc(c, cx, cy, 31, Rgba(0.0f, 0.05f, 0.12f, 0.35f));
            Disc(c, cx, cy, 31, Rgba(0.45f, 0.80f, 0.90f, 0.22f), 2);
        }
    return c;
}

// The player's emblem: a brass diving helmet with its porthole.
void Helmet(Canvas& c, float cx, float cy)
{
    Disc(c, cx, cy, 62, Rgba(0.02f, 0.10f, 0.18f, 0.8f));
    Disc(c, cx, cy, 60, kGold, 5);
    Disc(c, cx, cy + 4, 48, Rgba(0.72f, 0.50f, 0.22f));
    Disc(c, cx - 10, cy - 10, 30, Rgba(0.86f, 0.66f, 0.32f, 0.7f));
    Disc(c, cx, cy + 4, 27, Rgba(0.36f, 0.24f, 0.10f));
    Disc(c, cx, cy + 4, 23, Rgba(0.35f, 0.70f, 0.85f));
    Disc(c, cx - 7, cy - 3, 9, Rgba(0.85f, 0.97f, 1.0f, 0.7f));
    for (int i = 0; i < 6; i++)
    {
        float a = i * kPi / 3;
        Disc(c, cx + std::cos(a) * 37, cy + 4 + std::sin(a) * 37, 4, Rgba(0.95f, 0.85f, 0.55f));
    }
}

// The opponent's portrait: a purple octopus in a round frame.
Canvas Octopus()
{
    Canvas c(200, 180);
    float cx = 100, cy = 90;
    Disc(c, cx, cy, 84, Rgba(0.02f, 0.10f, 0.18f, 0.85f));
    Disc(c, cx, cy, 82, kGold, 5);
    for (int i = 0; i < 6; i++)
    {
        float a = kPi * (0.15f + 0.14f * i);
        for (int k = 0; k < 14; k++)
        {
            float t = k / 13.0f;
            float x = cx + std::cos(a) * (24 + 46 * t) + std::sin(t * 5 + i) * 6;
            float y = cy + 22 + std::sin(a) * (16 + 30 * t);
            Disc(c, x, y, 11 - 7 * t, Rgba(0.62f - 0.1f * t, 0.28f, 0.62f));
        }
    }
    Oval(c, cx, cy - 8, 44, 40, 0, Rgba(0.70f, 0.32f, 0.70f));
    Oval(c, cx - 12, cy - 26, 16, 10, -0.4f, Rgba(0.85f, 0.55f, 0.85f, 0.6f));
    for (float ex : {-16.0f, 16.0f})
    {
        Disc(c, cx + ex, cy - 2, 11, Rgba(1, 1, 0.95f));
        Disc(c, cx + ex + 2, cy, 6, Rgba(0.08f, 0.05f, 0.12f));
        Disc(c, cx + ex + 4, cy - 3, 2, Rgba(1, 1, 1));
    }
    Oval(c, cx, cy + 16, 10, 4, 0, Rgba(0.35f, 0.10f, 0.35f));
    return c;
}

// A side panel; the player's has the helmet emblem, the opponent's leaves
// its top for the portrait.
Canvas SidePanel(bool isPlayer, int theWidth)
{
    Canvas c(theWidth, 470);
    float w = float(theWidth);
    Panel(c, 3, 3, w - 3, 467, 22, kDeepTop, kDeepBottom, kGold, 4);
    if (isPlayer)
        Helmet(c, w * 0.5f, 95);
    // The time window's place, the oxygen trough and the count's plaque.
    float aBarX = isPlayer ? 18 : 16;
    Panel(c, aBarX - 4, 280, aBarX + 162, 310, 9, Rgba(0.01f, 0.05f, 0.10f, 0.9f), Rgba(0.02f, 0.08f, 0.14f, 0.9f),
          Rgba(0.55f, 0.85f, 0.95f, 0.6f), 2);
    Panel(c, 22, 360, w - 22, 418, 16, Rgba(0.10f, 0.40f, 0.52f), Rgba(0.05f, 0.22f, 0.34f), kGold, 3);
    // Bubbles rising along the bottom edge.
    for (int i = 0; i < 7; i++)
        Disc(c, 24 + i * (w - 48) / 6, 446 - (i % 3) * 8, 3.0f + (i % 2) * 2, Rgba(0.75f, 0.95f, 1.0f, 0.5f), 1.5f);
    return c;
}

Canvas OxygenBar()
{
    Canvas c(158, 20);
    Panel(c, 0, 0, 158, 20, 9, Rgba(0.40f, 0.92f, 1.0f), Rgba(0.05f, 0.45f, 0.80f), Rgba(0.85f, 1, 1, 0.8f), 1.5f);
    for (int i = 0; i < 9; i++)
        Disc(c, 10 + i * 17.5f, 10 + ((i * 7) % 5 - 2), 2.5f, Rgba(1, 1, 1, 0.55f), 1);
    return c;
}

Canvas TimeWindow()
{
    Canvas c(116, 34);
    Panel(c, 0, 0, 116, 34, 12, Rgba(0.04f, 0.16f, 0.26f, 0.95f), Rgba(0.02f, 0.07f, 0.14f, 0.95f), kGold, 2.5f);
    return c;
}

// The top bar: the money plaque on the left, the menu's on the right, a
// thin band between them.
Canvas TopBar()
{
    Canvas c(1024, 66);
    Panel(c, -30, -30, 1054, 14, 8, Rgba(0.05f, 0.22f, 0.33f, 0.92f), Rgba(0.03f, 0.12f, 0.22f, 0.92f), kGold, 2);
    Panel(c, -30, -30, 196, 62, 22, kDeepTop, kDeepBottom, kGold, 3);
    Panel(c, 860, -30, 1054, 60, 22, kDeepTop, kDeepBottom, kGold, 3);
    // A pearl beside the money.
    Disc(c, 28, 28, 13, Rgba(0.92f, 0.92f, 0.96f));
    Disc(c, 24, 24, 5, Rgba(1, 1, 1, 0.85f));
    Disc(c, 28, 28, 13, Rgba(0.70f, 0.72f, 0.82f, 0.7f), 1.5f);
    return c;
}

Canvas EyeButton(bool isOver)
{
    Canvas c(48, 40);
    Pixel aTop = isOver ? Rgba(0.20f, 0.62f, 0.74f) : Rgba(0.10f, 0.42f, 0.56f);
    Panel(c, 1, 1, 47, 39, 14, aTop, Rgba(0.04f, 0.20f, 0.30f), kGold, 2.5f);
    Oval(c, 24, 20, 15, 8, 0, Rgba(0.96f, 0.98f, 1.0f));
    Disc(c, 24, 20, 6, Rgba(0.10f, 0.45f, 0.60f));
    Disc(c, 24, 20, 3, Rgba(0.02f, 0.05f, 0.08f));
    Disc(c, 22, 18, 1.5f, Rgba(1, 1, 1));
    return c;
}

// The arrow between two cells of a chain; it points to the right.
Canvas Arrow()
{
    Canvas c(30, 22);
    for (int y = 0; y < 22; y++)
        for (int x = 0; x < 30; x++)
        {
            float px = x + 0.5f, py = y + 0.5f - 11;
            // A shaft and a head, with a dark outline one pixel wide.
            float aShaft = std::max(std::fabs(py) - 3.0f, std::max(3.0f - px, px - 18.0f));
            float aHead = std::max(px - 28.0f + std::fabs(py) * 1.1f, 14.0f - px);
            float d = std::min(aShaft, aHead);
            c.Blend(x, y, Rgba(0.05f, 0.15f, 0.20f, 0.9f), Clamp01(1.5f - d));
            c.Blend(x, y, Rgba(1.0f, 0.93f, 0.62f), Clamp01(0.5f - d));
        }
    return c;
}

// The ring around a cell of the chain on show.
Canvas SelectionRing()
{
    Canvas c(72, 72);
    for (int y = 0; y < 72; y++)
        for (int x = 0; x < 72; x++)
        {
            float d = std::hypot(x + 0.5f - 36, y + 0.5f - 36);
            float aGlow = std::exp(-(d - 31) * (d - 31) / 10.0f);
            if (aGlow > 0.01f)
                c.Blend(x, y, Rgba(0.55f, 1.0f, 0.95f), aGlow * 0.9f);
            float aCore = Clamp01(1.2f - std::fabs(d - 31));
            if (aCore > 0)
                c.Blend(x, y, Rgba(1, 1, 1), aCore);
        }
    return c;
}

} // namespace

std::vector<GeneratedFile> ChainFiles()
{
    return {
        {"images/hud/cells_back_new.png", 620, 752, true},
        {"images/hud/hud_back_chain.png", 196, 470, true},
        {"images/hud/hud_back_chain_right.png", 200, 470, true},
        {"images/hud/chain_opponent.png", 200, 180, true},
        {"images/hud/arrow.png", 30, 22, true},
        {"images/cells/selection_chain.png", 72, 72, true},
        {"images/hud/oxygen.png", 158, 20, true},
        {"images/hud/window_time.png", 116, 34, true},
        {"images/hud/hud.png", 1024, 66, true},
        {"images/hud/eye_btn.png", 48, 40, true},
        {"images/hud/eye_btn_over.png", 48, 40, true},
    };
}

std::vector<std::function<Canvas()>> ChainPainters()
{
    return {
        CellsBack,
        [] { return SidePanel(true, 196); },
        [] { return SidePanel(false, 200); },
        Octopus,
        Arrow,
        SelectionRing,
        OxygenBar,
        TimeWindow,
        TopBar,
        [] { return EyeButton(false); },
        [] { return EyeButton(true); },
    };
}

} // namespace Vorn::ArtGen
