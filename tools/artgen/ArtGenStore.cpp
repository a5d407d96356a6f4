// artgen: the pictures of the aquarium store ("data/levels/store/store.xml"):
// the shop's back wall and floor, the HUD and its panels, the buttons in
// their states, the glint of the start button, the coin, the furniture of
// every purchase group in three variants with their icons, the keeper's
// poses, the visitors with their idle frames, and the fish of the tanks.
// Shapes are painted with soft edges and simple shading; every painter only
// visits the pixels its shapes cover, so the set stays cheap to paint.
#include <algorithm>
#include <array>
#include <cmath>

#include "framework/core/Common.h"
#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen
{

namespace
{

// Clamps to 0 to 1; the shape painters use it to turn signed distances into coverage.
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Alpha defaults to 1, so three channels give an opaque colour.
Pixel Rgb(float r, float g, float b, float a = 1) { return Pixel{r, g, b, a}; }

// Linear blend of all four channels, alpha included; t is not clamped. Example: red 0.2 mixed with
// red 1 at t = 0.25 gives 0.4.
Pixel Mix(const Pixel& a, const Pixel& b, float t)
{
    return Pixel{a.mRed + (b.mRed - a.mRed) * t, a.mGreen + (b.mGreen - a.mGreen) * t,
                 a.mBlue + (b.mBlue - a.mBlue) * t, a.mAlpha + (b.mAlpha - a.mAlpha) * t};
}

// The white target carries p's own alpha, so lightening (and darkening below) changes only the
// colour, never the opacity.
Pixel Lighter(const Pixel& p, float t) { return Mix(p, Rgb(1, 1, 1, p.mAlpha), t); }

Pixel Darker(const Pixel& p, float t) { return Mix(p, Rgb(0, 0, 0, p.mAlpha), t); }

// The luminance weights add up to 1; the result is squeezed into 0.05 to 0.95 with a slightly
// higher blue, so white becomes (0.95, 0.95, 0.98) and black (0.05, 0.05, 0.08). Pill uses it for
// the disabled state.
Pixel Grey(const Pixel& p)
{
    float l = 0.3f * p.mRed + 0.55f * p.mGreen + 0.15f * p.mBlue;
    return Rgb(l * 0.9f + 0.05f, l * 0.9f + 0.05f, l * 0.9f + 0.08f, p.mAlpha);
}

// The colour's own alpha multiplies the coverage, so every shape treats a Pixel's alpha as its
// opacity: a 0.35-alpha shadow at full coverage is blended at 0.35.
void Put(Canvas& c, int x, int y, const Pixel& p, float theCover) { c.Blend(x, y, p, theCover * p.mAlpha); }

// A filled ellipse with a soft edge; with theShade the top lightens and the
// bottom darkens a little.
void Ellipse(Canvas& c, float cx, float cy, float rx, float ry, const Pixel& p, float theShade = 0)
{
    // A zero or negative radius paints nothing and keeps the divisions below from dividing by
    // zero.
    if (rx <= 0 || ry <= 0)
        return;
    // Only the ellipse's box, one pixel wider on each side and clipped to the canvas, is visited.
    int x0 = std::max(0, int(cx - rx - 1)), x1 = std::min(c.Width() - 1, int(cx + rx + 1));
    int y0 = std::max(0, int(cy - ry - 1)), y1 = std::min(c.Height() - 1, int(cy + ry + 1));
    // The soft band is about one pixel wide for radii of 1 and up; the 0.6 floor keeps tiny
    // ellipses visible: a radius of 0.5 still gives the centre pixel a coverage near 0.6.
    float aEdge = std::max(0.6f, std::min(rx, ry));
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
        {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            float d = std::sqrt(dx * dx + dy * dy);
            float aCover = Clamp01((1 - d) * aEdge);
            if (aCover <= 0)
                continue;
            Pixel q = p;
            // dy runs from -1 at the top to 1 at the bottom, so with theShade 0.5 the top edge
            // moves halfway toward white and the bottom edge 40 percent toward black.
            if (theShade > 0)
                q = dy < 0 ? Lighter(p, -dy * theShade) : Darker(p, dy * theShade * 0.8f);
            Put(c, x, y, q, aCover);
        }
}

// A rounded rectangle from (x0, y0) to (x1, y1), optionally shaded from top
// (lighter) to bottom (darker).
void RoundRect(Canvas& c, float x0, float y0, float x1, float y1, float r, const Pixel& p, float theShade = 0)
{
    // The corner radius is capped at half the shorter side, so corners never overlap: a
    // 20-pixel-high rectangle asked for radius 30 becomes a pill of radius 10.
    r = std::min(r, std::min(x1 - x0, y1 - y0) / 2);
    int ix0 = std::max(0, int(x0) - 1), ix1 = std::min(c.Width() - 1, int(x1) + 1);
    int iy0 = std::max(0, int(y0) - 1), iy1 = std::min(c.Height() - 1, int(y1) + 1);
    for (int y = iy0; y <= iy1; y++)
        for (int x = ix0; x <= ix1; x++)
        {
            float px = x + 0.5f, py = y + 0.5f;
            // qx and qy measure how far the pixel's centre lies past the box inset by r; their
            // length minus r is the signed distance to the rounded outline, negative inside.
            float qx = std::max(std::max(x0 + r - px, px - (x1 - r)), 0.0f);
            float qy = std::max(std::max(y0 + r - py, py - (y1 - r)), 0.0f);
            float d = std::sqrt(qx * qx + qy * qy) - r;
            float anInside = std::min(std::min(px - x0, x1 - px), std::min(py - y0, y1 - py));
            // Coverage is the smaller of the distance inside the rounded outline and inside the
            // straight edges, plus half a pixel: a pixel centred on an edge gets 0.5, one half a
            // pixel further in gets 1.
            float aCover = Clamp01(std::min(-d, anInside) + 0.5f);
            if (aCover <= 0)
                continue;
            Pixel q = p;
            if (theShade > 0)
            {
                // t runs from -1 at y0 to 1 at y1; the floor of 1 keeps a flat rectangle from
                // dividing by zero.
                float t = (py - y0) / std::max(1.0f, y1 - y0) * 2 - 1;
                q = t < 0 ? Lighter(p, -t * theShade) : Darker(p, t * theShade * 0.8f);
            }
            Put(c, x, y, q, aCover);
        }
}

// A thick line with round ends (a capsule) from (ax, ay) to (bx, by).
void Capsule(Canvas& c, float ax, float ay, float bx, float by, float r, const Pixel& p)
{
    // The box around both end points, widened by the radius and a pixel, clipped to the canvas.
    int x0 = std::max(0, int(std::min(ax, bx) - r - 1)), x1 = std::min(c.Width() - 1, int(std::max(ax, bx) + r + 1));
    int y0 = std::max(0, int(std::min(ay, by) - r - 1)), y1 = std::min(c.Height() - 1, int(std::max(ay, by) + r + 1));
    // The floor on the squared length avoids dividing by zero when both ends coincide; the capsule
    // then paints a disc.
    float vx = bx - ax, vy = by - ay, aLength2 = std::max(vx * vx + vy * vy, 1e-6f);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
        {
            float px = x + 0.5f - ax, py = y + 0.5f - ay;
            // The pixel is projected onto the segment and the parameter clamped to its ends, so
            // beyond them the distance is to the nearest end point, which gives the round caps.
            float t = Clamp01((px * vx + py * vy) / aLength2);
            float dx = px - t * vx, dy = py - t * vy;
            float aCover = Clamp01(r - std::sqrt(dx * dx + dy * dy) + 0.5f);
            if (aCover > 0)
                Put(c, x, y, p, aCover);
        }
}

void Ring(Canvas& c, float cx, float cy, float r, float w, const Pixel& p)
{
    // Paints a band w wide centred on the circle of radius r.
    int x0 = std::max(0, int(cx - r - w)), x1 = std::min(c.Width() - 1, int(cx + r + w));
    int y0 = std::max(0, int(cy - r - w)), y1 = std::min(c.Height() - 1, int(cy + r + w));
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
        {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Example with r = 20 and w = 3: a pixel centre 21 from the middle gets 1.5 - 1 + 0.5
            // = 1, one at 22 gets 0.
            float aCover = Clamp01(w / 2 - std::fabs(d - r) + 0.5f);
            if (aCover > 0)
                Put(c, x, y, p, aCover);
        }
}

// A vertical gradient over a rectangle.
void Gradient(Canvas& c, int x0, int y0, int x1, int y1, const Pixel& theTop, const Pixel& theBottom)
{
    // Rows y0 to y1 - 1 are filled; the top colour lands on y0 and the bottom colour exactly on y1
    // - 1.
    for (int y = std::max(0, y0); y < std::min(c.Height(), y1); y++)
    {
        // The floor of 1 keeps a one-row gradient from dividing by zero; that row takes the top
        // colour.
        Pixel p = Mix(theTop, theBottom, float(y - y0) / std::max(1, y1 - y0 - 1));
        for (int x = std::max(0, x0); x < std::min(c.Width(), x1); x++)
            Put(c, x, y, p, 1);
    }
}

// A soft light spot (additive-looking glow) of radius r.
void Glow(Canvas& c, float cx, float cy, float r, const Pixel& p)
{
    // The falloff is quadratic: at half the radius the coverage is 0.25, further multiplied by p's
    // alpha in Put.
    int x0 = std::max(0, int(cx - r)), x1 = std::min(c.Width() - 1, int(cx + r));
    int y0 = std::max(0, int(cy - r)), y1 = std::min(c.Height() - 1, int(cy + r));
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
        {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            if (d < 1)
                Put(c, x, y, p, (1 - d) * (1 - d));
        }
}

void Eye(Canvas& c, float x, float y, float r, bool isClosed = false)
{
    if (isClosed)
    {
        Capsule(c, x - r, y, x + r, y, 1.2f, Rgb(0.1f, 0.1f, 0.15f));
        return;
    }
    Ellipse(c, x, y, r, r * 1.15f, Rgb(1, 1, 1));
    Ellipse(c, x + r * 0.2f, y + r * 0.15f, r * 0.55f, r * 0.6f, Rgb(0.08f, 0.08f, 0.15f));
    Ellipse(c, x + r * 0.35f, y - r * 0.15f, r * 0.18f, r * 0.18f, Rgb(1, 1, 1));
}

// A smile (or an open mouth) below (x, y), r wide.
void Mouth(Canvas& c, float x, float y, float r, bool isOpen)
{
    // Open, the mouth is a dark oval with a pink tongue below its middle.
    if (isOpen)
    {
        Ellipse(c, x, y + r * 0.3f, r * 0.55f, r * 0.45f, Rgb(0.45f, 0.08f, 0.1f));
        Ellipse(c, x, y + r * 0.5f, r * 0.3f, r * 0.18f, Rgb(0.9f, 0.4f, 0.45f));
        return;
    }
    // Nine short capsules follow an arc from 0.35 to 2.78 radians, flattened to 0.6 high and
    // raised by 0.3r: the ends sit about 0.1r above (x, y) and the middle 0.3r below it, so it
    // curves down like a smile.
    for (int i = 0; i < 9; i++)
    {
        float a0 = 0.35f + i * 0.27f, a1 = a0 + 0.27f;
        Capsule(c, x + r * std::cos(a0), y + r * 0.6f * std::sin(a0) - r * 0.3f, x + r * std::cos(a1),
                y + r * 0.6f * std::sin(a1) - r * 0.3f, 1.3f, Rgb(0.2f, 0.06f, 0.06f));
    }
}

Pixel Wood() { return Rgb(0.55f, 0.34f, 0.17f); }
Pixel Gold() { return Rgb(0.95f, 0.78f, 0.3f); }

// ---------------------------------------------------------------------------
// The shop

Canvas StoreBack()
{
    // Everything is painted back to front: wall, planks, rivets, portholes, shelf, floor, rug,
    // light beams and weed, each later layer covering the earlier ones where they overlap.
    Canvas c(1024, 768);
    // Back wall: dark planks of sea-worn wood.
    Gradient(c, 0, 0, 1024, 440, Rgb(0.09f, 0.22f, 0.3f), Rgb(0.16f, 0.33f, 0.38f));
    for (int i = 0; i < 18; i++)
    {
        // Every third plank is nudged right by 0 to 8 pixels, so the seams are not evenly spaced:
        // plank 4 lands at x 244.
        int x = i * 60 + (i % 3) * 4;
        Gradient(c, x, 0, x + 3, 440, Rgb(0.05f, 0.14f, 0.2f, 0.8f), Rgb(0.08f, 0.2f, 0.25f, 0.8f));
    }
    // Rivets every 60 pixels in rows 92 apart; every other column drops 40 pixels to stagger them.
    for (int y = 30; y < 440; y += 92)
        for (int x = 0; x < 1024; x += 60)
            Ellipse(c, x + 10.0f, float(y + (x / 60) % 2 * 40), 2.2f, 2.2f, Rgb(0.55f, 0.5f, 0.35f, 0.8f));
    // Portholes with the sea behind them.
    for (const auto& aPort : {std::array<float, 3>{200, 150, 72}, std::array<float, 3>{560, 120, 58},
                              std::array<float, 3>{880, 150, 66}})
    {
        // Each porthole is given as centre x, centre y and radius. The outer rim is painted before
        // the glass so the glass covers its inside, and the brass ring and bolts come last so they
        // cover the glass's edge.
        float cx = aPort[0], cy = aPort[1], r = aPort[2];
        Ellipse(c, cx, cy, r + 14, r + 14, Rgb(0.7f, 0.5f, 0.2f), 0.5f);
        Ellipse(c, cx, cy, r, r, Rgb(0.12f, 0.5f, 0.68f));
        Glow(c, cx - r * 0.3f, cy - r * 0.4f, r * 1.1f, Rgb(0.6f, 0.9f, 1.0f, 0.55f));
        for (int b = 0; b < 5; b++)
            Ring(c, cx - r * 0.4f + b * r * 0.2f, cy + r * 0.5f - b * r * 0.25f, 3.0f + b % 3, 1.2f,
                 Rgb(0.85f, 0.95f, 1.0f, 0.8f));
        Capsule(c, cx - r * 0.7f, cy + r * 0.55f, cx - r * 0.45f, cy + r * 0.1f, 3, Rgb(0.2f, 0.55f, 0.3f, 0.9f));
        Capsule(c, cx + r * 0.5f, cy + r * 0.6f, cx + r * 0.62f, cy + r * 0.05f, 3, Rgb(0.25f, 0.6f, 0.3f, 0.9f));
        Ring(c, cx, cy, r + 6, 10, Rgb(0.85f, 0.66f, 0.28f));
        Ring(c, cx, cy, r + 1, 2.5f, Rgb(0.5f, 0.33f, 0.1f));
        // Eight bolts spaced 0.785 radians apart on the ring's centre line.
        for (int k = 0; k < 8; k++)
        {
            float a = k * 0.785f;
            Ellipse(c, cx + (r + 6) * std::cos(a), cy + (r + 6) * std::sin(a), 2.8f, 2.8f, Rgb(0.5f, 0.35f, 0.15f));
        }
    }
    // A shelf on the back wall with jars and shells.
    RoundRect(c, 330, 250, 760, 266, 4, Wood(), 0.5f);
    RoundRect(c, 340, 266, 352, 290, 2, Darker(Wood(), 0.3f));
    RoundRect(c, 738, 266, 750, 290, 2, Darker(Wood(), 0.3f));
    const Pixel kJars[] = {Rgb(0.4f, 0.8f, 0.7f, 0.8f), Rgb(0.9f, 0.6f, 0.4f, 0.85f), Rgb(0.6f, 0.5f, 0.9f, 0.8f),
                           Rgb(0.95f, 0.85f, 0.5f, 0.85f)};
    // Nine places 44 apart on the shelf; places 2, 5 and 8 hold a shell instead of a jar.
    for (int i = 0; i < 9; i++)
    {
        // Jar heights vary through (i x 7) mod 16: 28, 35, 30, 33 and so on for i = 0, 1, 2, 3.
        float x = 360.0f + i * 44, h = 28.0f + (i * 7) % 16;
        if (i % 3 == 2)
        {
            Ellipse(c, x, 238, 16, 12, Rgb(0.95f, 0.8f, 0.75f), 0.6f);
            for (int k = -2; k <= 2; k++)
                Capsule(c, x, 248, x + k * 6.0f, 230, 1, Rgb(0.75f, 0.55f, 0.5f));
            continue;
        }
        // Each jar stands on the shelf top at y 250 with a lid on top and a light streak down its
        // left side; the jar colours cycle every four places.
        RoundRect(c, x - 12, 250 - h, x + 12, 250, 5, kJars[i % 4], 0.5f);
        RoundRect(c, x - 9, 246 - h, x + 9, 252 - h, 2, Rgb(0.45f, 0.3f, 0.15f));
        Capsule(c, x - 6, 255 - h, x - 6, 244, 2, Rgb(1, 1, 1, 0.35f));
    }
    // The floor: planks in perspective, lit toward the middle.
    Gradient(c, 0, 430, 1024, 768, Rgb(0.62f, 0.45f, 0.28f), Rgb(0.45f, 0.3f, 0.17f));
    Gradient(c, 0, 430, 1024, 446, Rgb(0.3f, 0.2f, 0.1f), Rgb(0.45f, 0.32f, 0.2f));
    // Plank lines start 48 apart at the top and end 120 apart at the bottom, all spreading from
    // the centre, which gives the perspective; lines that fall outside the canvas are clipped
    // away.
    for (int i = -12; i <= 12; i++)
        Capsule(c, 512 + i * 48.0f, 446, 512 + i * 120.0f, 768, 1.2f, Rgb(0.3f, 0.19f, 0.1f, 0.7f));
    for (int y : {500, 570, 660})
        Capsule(c, 0, float(y), 1024, float(y), 1, Rgb(0.3f, 0.19f, 0.1f, 0.45f));
    // A round rug in the middle of the shop.
    Ellipse(c, 512, 560, 300, 92, Rgb(0.55f, 0.12f, 0.16f));
    Ellipse(c, 512, 560, 280, 80, Rgb(0.72f, 0.2f, 0.2f));
    Ellipse(c, 512, 560, 200, 56, Rgb(0.86f, 0.62f, 0.3f));
    Ellipse(c, 512, 560, 170, 44, Rgb(0.2f, 0.42f, 0.55f));
    Ellipse(c, 512, 560, 60, 16, Rgb(0.86f, 0.62f, 0.3f));
    // Light falling through the portholes.
    for (float x : {200.0f, 880.0f})
        for (int y = 230; y < 640; y++)
        {
            // Each beam widens by 0.35 pixels per row from a half width of 60 at y 230; its
            // strength, at most 0.07, fades linearly toward its sides and toward y 640.
            float w = 60 + (y - 230) * 0.35f;
            for (int k = int(x - w); k < int(x + w); k++)
                Put(c, k, y, Rgb(0.8f, 0.95f, 1.0f), 0.07f * (1 - std::fabs(k - x) / w) * (1 - (y - 230) / 410.0f));
        }
    // Weed in the corners.
    for (int k = 0; k < 6; k++)
    {
        // Six stalks in each corner, the left ones 9 apart from x 14, the right ones 10 apart from
        // x 1010, each leaning by a different sine.
        float x = 14.0f + k * 9, x2 = 1010.0f - k * 10;
        Capsule(c, x, 768, x + std::sin(k * 1.7f) * 18, 560.0f + k * 17, 5, Rgb(0.18f, 0.5f + k * 0.04f, 0.25f));
        Capsule(c, x2, 768, x2 + std::sin(k * 2.3f) * 16, 590.0f + k * 13, 5, Rgb(0.2f, 0.52f, 0.28f + k * 0.03f));
    }
    return c;
}

// The HUD: the money plaque with its pearl, over a transparent screen.
Canvas HudBack()
{
    // Only the top-left plaque is painted: an offset shadow, a gold frame, the dark inside, a
    // faint highlight and a pearl; the rest of the screen stays as the new canvas leaves it.
    Canvas c(1024, 768);
    RoundRect(c, 6, 6, 160, 60, 18, Rgb(0, 0, 0, 0.35f));
    RoundRect(c, 4, 2, 156, 56, 18, Gold(), 0.5f);
    RoundRect(c, 9, 7, 151, 51, 14, Rgb(0.36f, 0.2f, 0.1f), 0.4f);
    RoundRect(c, 12, 10, 148, 26, 10, Rgb(1, 1, 1, 0.12f));
    Ellipse(c, 22, 29, 13, 13, Rgb(0.95f, 0.93f, 0.98f), 0.6f);
    Ellipse(c, 18, 24, 4, 4, Rgb(1, 1, 1));
    return c;
}

// A glossy pill button; theState 0 normal, 1 over, 2 down, 3 disabled.
Canvas Pill(int w, int h, const Pixel& theColor, int theState)
{
    Canvas c(w, h);
    // State 1 lightens the colour, state 2 darkens it, state 3 replaces it with its grey; any
    // other value keeps the plain colour.
    Pixel p = theState == 1 ? Lighter(theColor, 0.2f) : theState == 2 ? Darker(theColor, 0.2f) : theColor;
    if (theState == 3)
        p = Grey(theColor);
    // A pressed button's face and gloss drop 1.5 pixels while its shadow stays put, so it looks
    // pushed in.
    float r = h / 2.0f, dy = theState == 2 ? 1.5f : 0;
    // Layers in order: shadow, a darker rim, the shaded face inset by 2, and a white gloss over
    // the top 45 percent, fainter when disabled.
    RoundRect(c, 1, 2, w - 1.0f, h - 0.5f, r, Rgb(0, 0, 0, 0.35f));
    RoundRect(c, 1, dy, w - 1.0f, h - 2.5f + dy, r, Darker(p, 0.45f));
    RoundRect(c, 3, 2 + dy, w - 3.0f, h - 4.5f + dy, r - 2, p, 0.45f);
    RoundRect(c, 8, 4 + dy, w - 8.0f, h * 0.45f + dy, r * 0.6f, Rgb(1, 1, 1, theState == 3 ? 0.15f : 0.3f));
    if (theState == 1)
        Glow(c, w / 2.0f, h / 2.0f, w * 0.5f, Rgb(1, 1, 0.8f, 0.25f));
    return c;
}

Canvas StartGlint()
{
    Canvas c(48, 120);
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 48; x++)
        {
            // d is 0 along a line leaning a quarter pixel per row, through (24, 60), and 1 at 14
            // pixels from it; the strength fades linearly from the middle row to the top and
            // bottom.
            float d = std::fabs(x - 24 + (y - 60) * 0.25f) / 14;
            if (d < 1)
                Put(c, x, y, Rgb(1, 1, 0.85f), 0.85f * (1 - d) * (1 - std::fabs(y - 60) / 60.0f));
        }
    return c;
}

// The square frame of the offer, variant and group buttons.
Canvas BuyButton(int theState)
{
    Canvas c(116, 116);
    // Disabled gets a grey frame and grey inside; the other states keep the gold frame and change
    // only the inside's blue.
    Pixel aFrame = theState == 3 ? Rgb(0.5f, 0.5f, 0.52f) : Gold();
    Pixel anInside = theState == 1 ? Rgb(0.25f, 0.62f, 0.75f) : theState == 2 ? Rgb(0.1f, 0.35f, 0.45f)
                                                                  : Rgb(0.16f, 0.48f, 0.62f);
    if (theState == 3)
        anInside = Rgb(0.32f, 0.36f, 0.4f);
    // The shadow is offset 2 down and 4 right and runs to the canvas edge, so the frame itself
    // ends at 112.
    RoundRect(c, 4, 6, 114, 116, 22, Rgb(0, 0, 0, 0.35f));
    RoundRect(c, 2, 2, 112, 112, 22, aFrame, 0.6f);
    RoundRect(c, 9, 9, 105, 105, 16, anInside, 0.5f);
    Glow(c, 50, 40, 50, Rgb(0.7f, 0.95f, 1.0f, theState == 3 ? 0.1f : 0.25f));
    RoundRect(c, 16, 12, 98, 32, 10, Rgb(1, 1, 1, 0.14f));
    if (theState == 1)
        Ring(c, 57, 57, 52, 3, Rgb(1, 1, 0.8f, 0.6f));
    return c;
}

Canvas BuyComplete()
{
    Canvas c(116, 116);
    // A green badge with a white ring and a tick in the bottom-right corner; the rest stays
    // transparent.
    Ellipse(c, 88, 88, 21, 21, Rgb(0.15f, 0.55f, 0.2f), 0.5f);
    Ring(c, 88, 88, 20, 3, Rgb(1, 1, 1, 0.9f));
    Capsule(c, 78, 88, 86, 97, 3.2f, Rgb(1, 1, 1));
    Capsule(c, 86, 97, 100, 79, 3.2f, Rgb(1, 1, 1));
    return c;
}

// The wooden tray the offers stand in.
Canvas BuyButtonsBack()
{
    // The shapes run down to 170 and 172 on a 140-high canvas, so their bottom corners fall
    // outside and only the top corners show rounded.
    Canvas c(640, 140);
    RoundRect(c, 2, 6, 638, 172, 30, Rgb(0, 0, 0, 0.35f));
    RoundRect(c, 0, 0, 636, 170, 30, Darker(Wood(), 0.2f), 0.4f);
    RoundRect(c, 8, 8, 628, 170, 24, Wood(), 0.35f);
    for (int i = 1; i < 6; i++)
        Capsule(c, 16, 8.0f + i * 22, 620, 8.0f + i * 22, 1, Rgb(0.35f, 0.2f, 0.08f, 0.5f));
    RoundRect(c, 4, 2, 632, 10, 4, Gold(), 0.5f);
    return c;
}

Canvas DesignPanel()
{
    // As in BuyButtonsBack, the panel's rectangles run past the 181-pixel bottom, so only its top
    // corners are rounded.
    Canvas c(808, 181);
    RoundRect(c, 2, 6, 806, 200, 30, Rgb(0, 0, 0, 0.35f));
    RoundRect(c, 0, 0, 804, 200, 30, Rgb(0.14f, 0.3f, 0.4f), 0.4f);
    RoundRect(c, 8, 8, 796, 200, 24, Rgb(0.2f, 0.42f, 0.52f), 0.35f);
    RoundRect(c, 4, 2, 800, 10, 4, Gold(), 0.5f);
    // The groove the slider's pearl rolls in.
    RoundRect(c, 98, 148, 698, 170, 11, Rgb(0.06f, 0.15f, 0.2f));
    RoundRect(c, 102, 152, 694, 160, 4, Rgb(1, 1, 1, 0.1f));
    return c;
}

Canvas SliderTrack()
{
    Canvas c(600, 22);
    RoundRect(c, 0, 0, 600, 22, 11, Rgb(0.06f, 0.15f, 0.2f, 0.6f));
    return c;
}

Canvas RollButton()
{
    Canvas c(34, 34);
    // Shadow disc 2 pixels below, the shaded pearl, then a highlight at its top left.
    Ellipse(c, 17, 18, 15, 15, Rgb(0, 0, 0, 0.35f));
    Ellipse(c, 17, 16, 15, 15, Rgb(0.95f, 0.93f, 0.98f), 0.7f);
    Ellipse(c, 12, 11, 5, 4, Rgb(1, 1, 1));
    return c;
}

Canvas CloseDesign(int theState)
{
    Canvas c(56, 56);
    // State 1 lightens and state 2 darkens the red; any other state paints as normal.
    Pixel p = theState == 1 ? Rgb(0.95f, 0.35f, 0.3f) : theState == 2 ? Rgb(0.6f, 0.12f, 0.1f) : Rgb(0.8f, 0.2f, 0.18f);
    Ellipse(c, 28, 30, 26, 26, Rgb(0, 0, 0, 0.35f));
    Ellipse(c, 28, 28, 26, 26, Gold(), 0.5f);
    Ellipse(c, 28, 28, 21, 21, p, 0.5f);
    // The two white capsules cross at the button's centre to form an X.
    Capsule(c, 19, 19, 37, 37, 4, Rgb(1, 1, 1));
    Capsule(c, 37, 19, 19, 37, 4, Rgb(1, 1, 1));
    return c;
}

Canvas ArrowButton(bool isNext, int theState)
{
    Canvas c(44, 100);
    Pixel p = theState == 1 ? Lighter(Gold(), 0.3f) : theState == 2 ? Darker(Gold(), 0.3f) : Gold();
    RoundRect(c, 2, 4, 42, 98, 14, Rgb(0, 0, 0, 0.3f));
    RoundRect(c, 2, 2, 42, 96, 14, Rgb(0.16f, 0.36f, 0.46f), 0.5f);
    // s mirrors the chevron: for next the two capsules meet at (30, 50) and it points right, for
    // previous they meet at (14, 50) and it points left.
    float s = isNext ? 1 : -1;
    Capsule(c, 22 - 8 * s, 30, 22 + 8 * s, 50, 5, p);
    Capsule(c, 22 + 8 * s, 50, 22 - 8 * s, 70, 5, p);
    return c;
}

// The description panel, shared by the store's offers (a header, the text
// from 85 down and the price) and the trophy room's cups (only the text from
// 85 down): one open field without rows, so neither shows an empty one.
Canvas DescBack()
{
    Canvas c(260, 200);
    // The shadow is offset 4 right and 6 down and reaches the canvas edge; the gold frame and the
    // dark, almost opaque field fill the rest.
    RoundRect(c, 4, 6, 260, 200, 22, Rgb(0, 0, 0, 0.4f));
    RoundRect(c, 0, 0, 256, 196, 22, Gold(), 0.5f);
    RoundRect(c, 6, 6, 250, 190, 17, Rgb(0.1f, 0.26f, 0.36f, 0.96f), 0.3f);
    return c;
}

Canvas Coin()
{
    Canvas c(36, 36);
    // A darker disc 2 pixels lower shows as the coin's edge below the gold face.
    Ellipse(c, 18, 19, 16, 16, Rgb(0.5f, 0.35f, 0.05f));
    Ellipse(c, 18, 17, 16, 16, Gold(), 0.6f);
    Ring(c, 18, 17, 11, 2, Rgb(0.75f, 0.55f, 0.1f));
    Ellipse(c, 18, 17, 5, 7, Rgb(1, 0.95f, 0.7f));
    Ellipse(c, 12, 10, 4, 3, Rgb(1, 1, 1, 0.8f));
    return c;
}

// ---------------------------------------------------------------------------
// The furniture, each painted into a box of its own size at (ox, oy) with
// scale s, so the same painter makes the scene picture and the icon.

struct Place
{
    // A reference to the canvas, so a Place must not outlive it. X and Y map a painter's own
    // coordinates to the canvas, L scales lengths, and the one-letter methods forward to Ellipse,
    // RoundRect, Capsule, Ring and Glow.
    Canvas& c;
    float ox, oy, s;
    float X(float x) const { return ox + x * s; }
    float Y(float y) const { return oy + y * s; }
    float L(float v) const { return v * s; }
    void E(float x, float y, float rx, float ry, const Pixel& p, float theShade = 0) const
    {
        Ellipse(c, X(x), Y(y), L(rx), L(ry), p, theShade);
    }
    void R(float x0, float y0, float x1, float y1, float r, const Pixel& p, float theShade = 0) const
    {
        RoundRect(c, X(x0), Y(y0), X(x1), Y(y1), L(r), p, theShade);
    }
    void K(float ax, float ay, float bx, float by, float r, const Pixel& p) const
    {
        // Capsule radii are floored at 0.6 and ring widths at 1 so thin lines survive small icon
        // scales: in the tank icon, scale 1/3, a radius of 1.5 becomes 0.5 and is raised to 0.6.
        Capsule(c, X(ax), Y(ay), X(bx), Y(by), std::max(0.6f, L(r)), p);
    }
    void O(float x, float y, float r, float w, const Pixel& p) const { Ring(c, X(x), Y(y), L(r), std::max(1.0f, L(w)), p); }
    void G(float x, float y, float r, const Pixel& p) const { Glow(c, X(x), Y(y), L(r), p); }
};

// Tank, 240 x 190: small round bowl, reef tank, grand tank.
void Tank(const Place& p, int v)
{
    // Variant 1 is a round bowl on a small stand; any other variant is a rectangular tank, 200
    // wide for variant 2 and 236 for the rest.
    if (v == 1)
    {
        p.R(60, 150, 180, 188, 8, Wood(), 0.5f);
        p.E(120, 92, 80, 70, Rgb(0.5f, 0.85f, 1.0f, 0.35f));
        p.E(120, 104, 74, 56, Rgb(0.12f, 0.52f, 0.72f, 0.75f));
        p.E(120, 150, 56, 12, Rgb(0.85f, 0.75f, 0.5f));
        p.O(120, 92, 78, 3, Rgb(0.8f, 0.95f, 1.0f, 0.7f));
        p.E(92, 66, 14, 26, Rgb(1, 1, 1, 0.3f));
        p.K(100, 150, 96, 110, 4, Rgb(0.2f, 0.6f, 0.3f));
        p.K(140, 150, 148, 118, 4, Rgb(0.25f, 0.65f, 0.3f));
        return;
    }
    // x0 centres the tank in the 240-wide box: 20 for variant 2 and 2 for variant 3.
    float w = v == 2 ? 200 : 236, x0 = (240 - w) / 2;
    p.R(x0, 150, x0 + w, 190, 6, v == 3 ? Gold() : Wood(), 0.5f);
    p.R(x0 + 4, 20, x0 + w - 4, 152, 6, Rgb(0.1f, 0.5f, 0.72f, 0.85f), 0.4f);
    p.R(x0 + 4, 120, x0 + w - 4, 152, 4, Rgb(0.85f, 0.75f, 0.5f));
    // Variant 2 gets 6 stalks and variant 3 gets 7; the spacing (w - 40) / (3 + v) puts the last
    // one 20 pixels from the tank's right end, alternating green and pink, with heights from 28 to
    // 57.
    for (int i = 0; i < 4 + v; i++)
    {
        float x = x0 + 20 + i * (w - 40) / (3 + v);
        p.K(x, 150, x + std::sin(i * 2.1f) * 10, 150 - 28 - (i * 13) % 30, 4,
            i % 2 ? Rgb(0.2f, 0.62f, 0.3f) : Rgb(0.9f, 0.45f, 0.5f));
    }
    if (v == 3)
        p.E(x0 + w * 0.7f, 132, 26, 18, Rgb(0.95f, 0.55f, 0.4f), 0.5f);
    // The glass streak and the rim on top are painted last so they lie over the water and plants.
    p.R(x0 + 10, 24, x0 + 30, 110, 6, Rgb(1, 1, 1, 0.18f));
    p.R(x0, 12, x0 + w, 24, 4, v == 3 ? Gold() : Rgb(0.3f, 0.3f, 0.35f), 0.5f);
}

// Counter table, 230 x 120.
void Table(const Place& p, int v)
{
    // Each variant picks a top and front colour; any value other than 1 or 2 takes the third's.
    Pixel aTop = v == 1 ? Wood() : v == 2 ? Rgb(0.85f, 0.82f, 0.9f) : Gold();
    Pixel aFront = v == 1 ? Darker(Wood(), 0.2f) : v == 2 ? Rgb(0.5f, 0.55f, 0.75f) : Rgb(0.55f, 0.2f, 0.25f);
    p.R(10, 40, 220, 118, 10, aFront, 0.4f);
    p.R(0, 26, 230, 48, 10, aTop, 0.6f);
    for (int i = 0; i < 3; i++)
        p.R(30.0f + i * 62, 58, 76.0f + i * 62, 104, 8, Lighter(aFront, 0.15f), 0.3f);
    // Variants 2 and 3 get six studs along the top's front edge.
    if (v >= 2)
        for (int i = 0; i < 6; i++)
            p.E(24.0f + i * 36, 37, 5, 5, v == 2 ? Rgb(1, 0.95f, 1) : Rgb(1, 0.9f, 0.5f), 0.6f);
    // A little cash box on top.
    p.R(160, 4, 214, 30, 5, Rgb(0.3f, 0.35f, 0.45f), 0.5f);
    p.R(168, 0, 206, 8, 3, Gold(), 0.5f);
}

// Bench, 200 x 80.
void Bench(const Place& p, int v)
{
    // Backrest first, seat over it, then two legs; variant 2 adds five cushions and variant 3 four
    // pink slats.
    Pixel aSeat = v == 1 ? Wood() : v == 2 ? Rgb(0.95f, 0.85f, 0.78f) : Rgb(0.9f, 0.4f, 0.45f);
    p.R(6, 6, 194, 34, 10, Darker(aSeat, 0.15f), 0.4f);
    p.R(0, 36, 200, 56, 8, aSeat, 0.6f);
    for (float x : {20.0f, 170.0f})
        p.R(x, 52, x + 12, 80, 4, Darker(aSeat, 0.35f));
    if (v == 2)
        for (int i = 0; i < 5; i++)
            p.E(30.0f + i * 35, 20, 14, 10, Rgb(0.98f, 0.9f, 0.85f), 0.6f);
    if (v == 3)
        for (int i = 0; i < 4; i++)
            p.K(30.0f + i * 45, 30, 40.0f + i * 45, 10, 4, Rgb(1, 0.55f, 0.6f));
}

// Trophy shelf, 180 x 150. It stands against the screen's right edge: the
// cups, handles and all, stand between 5 and 175 across, alike on both sides.
void AwardsShelf(const Place& p, int v)
{
    Pixel aWood = v == 3 ? Rgb(0.4f, 0.2f, 0.3f) : Wood();
    p.R(0, 0, 180, 150, 8, Darker(aWood, 0.35f), 0.3f);
    for (float y : {60.0f, 140.0f})
        p.R(0, y, 180, y + 10, 3, aWood, 0.5f);
    const Pixel kCups[] = {Gold(), Rgb(0.8f, 0.82f, 0.86f), Rgb(0.8f, 0.5f, 0.25f)};
    // Variants 1, 2 and 3 hold 2, 3 and 4 cups.
    int aCount = v + 1;
    for (int i = 0; i < aCount; i++)
    {
        // The cups spread evenly from x 30 to 150: two cups at 30 and 150, four at 30, 70, 110 and
        // 150. The added (aCount == 1) keeps a single cup from dividing by zero.
        float x = 30.0f + i * (120.0f / std::max(1, aCount - 1 + (aCount == 1)));
        // Gold, silver, bronze repeat, so a fourth cup is gold again.
        Pixel aCup = kCups[i % 3];
        p.E(x, 28, 16, 14, aCup, 0.6f);
        p.R(x - 3, 36, x + 3, 50, 2, aCup);
        p.R(x - 10, 50, x + 10, 58, 3, aCup, 0.4f);
        // The handles are rings 16 to either side, so a cup at 30 or 150 spans from 6.5 to 173.5
        // across.
        p.O(x - 16, 26, 6, 3, aCup);
        p.O(x + 16, 26, 6, 3, aCup);
    }
    for (int i = 0; i < 3; i++)
        p.E(35.0f + i * 55, 126, 14, 12, i == 1 ? Rgb(0.95f, 0.7f, 0.75f) : Rgb(0.95f, 0.9f, 0.8f), 0.6f);
}

// Hanging lamp, 90 x 170.
void Lamp(const Place& p, int v)
{
    // Each variant picks the light's colour; anything other than 1 or 2 takes the third's.
    Pixel aLight = v == 1 ? Rgb(1, 0.6f, 0.75f) : v == 2 ? Rgb(0.45f, 0.75f, 1) : Rgb(1, 0.85f, 0.4f);
    p.K(45, 0, 45, 80, 1.5f, Rgb(0.3f, 0.25f, 0.2f));
    // A soft halo of the light's colour at alpha 0.55, painted before the arms and shade so they
    // stand over it.
    p.G(45, 120, 45, Rgb(aLight.mRed, aLight.mGreen, aLight.mBlue, 0.55f));
    for (int i = 0; i < 5; i++)
    {
        // Five arms fan from -1.2 to 1.2 radians in steps of 0.6 around upright, each ending in a
        // lighter bulb.
        float a = -1.2f + i * 0.6f;
        p.K(45, 110, 45 + 34 * std::sin(a), 110 - 30 * std::cos(a), 5, aLight);
        p.E(45 + 34 * std::sin(a), 110 - 30 * std::cos(a), 7, 7, Lighter(aLight, 0.3f), 0.5f);
    }
    p.E(45, 120, 22, 26, aLight, 0.6f);
    p.E(40, 112, 8, 10, Rgb(1, 1, 1, 0.5f));
}

// Pearl counter, 200 x 120.
void PearlCounter(const Place& p, int v)
{
    // Each variant picks the body colour; anything other than 1 or 2 takes gold.
    Pixel aBody = v == 1 ? Rgb(0.85f, 0.75f, 0.65f) : v == 2 ? Rgb(0.75f, 0.8f, 0.95f) : Gold();
    p.R(8, 40, 192, 120, 12, Darker(aBody, 0.15f), 0.45f);
    p.R(0, 30, 200, 50, 10, aBody, 0.6f);
    for (int i = 0; i < 4; i++)
        p.E(40.0f + i * 40, 80, 14, 18, Lighter(aBody, 0.2f), 0.5f);
    // The scales and a dish of pearls.
    p.K(60, 30, 60, 6, 2, Rgb(0.4f, 0.4f, 0.45f));
    p.K(36, 6, 84, 6, 2, Rgb(0.4f, 0.4f, 0.45f));
    p.E(36, 16, 12, 5, Rgb(0.6f, 0.6f, 0.65f));
    p.E(84, 16, 12, 5, Rgb(0.6f, 0.6f, 0.65f));
    for (int i = 0; i < 5; i++)
        p.E(130.0f + i * 10, 24.0f - (i % 2) * 5, 5, 5, Rgb(0.98f, 0.96f, 1), 0.6f);
}

struct GroupArt
{
    // mName serves as both the folder and the file prefix; mWidth and mHeight are the scene
    // picture's size and the box the painter draws in; mPaint takes the variant, 1 to 3.
    const char* mName;
    int mWidth, mHeight;
    void (*mPaint)(const Place&, int);
};

// The painters' own coordinates assume these sizes, so a size changed here must be changed in the
// painter too.
const GroupArt kGroups[] = {{"aquarium", 240, 190, Tank},         {"central_table", 230, 120, Table},
                            {"banketka", 200, 80, Bench},         {"awards_place", 180, 150, AwardsShelf},
                            {"coral_lamp", 90, 170, Lamp},         {"pearl_counter", 200, 120, PearlCounter}};

Canvas GroupPicture(const GroupArt& theGroup, int v)
{
    Canvas c(theGroup.mWidth, theGroup.mHeight);
    // At scale 1 from the origin, the painter fills its own box exactly.
    theGroup.mPaint(Place{c, 0, 0, 1}, v);
    return c;
}

// The item drawn into a 116 x 116 icon (variant 0: the group's, which shows
// the second variant).
Canvas GroupIcon(const GroupArt& theGroup, int v)
{
    Canvas c(116, 116);
    // The scale fits the longer side to 80 pixels and the picture is centred on (58, 60). Example:
    // the lamp, 90 by 170, gets s = 0.47, about 42 by 80, placed from (36.8, 20).
    float s = std::min(80.0f / theGroup.mWidth, 80.0f / theGroup.mHeight);
    theGroup.mPaint(Place{c, 58 - theGroup.mWidth * s / 2, 60 - theGroup.mHeight * s / 2, s}, v == 0 ? 2 : v);
    // Variants 1 to 3 get a badge top right with one dot per variant, centred on x 96: variant 3
    // has dots at 90, 96 and 102.
    if (v > 0)
    {
        Ellipse(c, 96, 20, 12, 12, Rgb(0.1f, 0.2f, 0.3f, 0.85f));
        Ring(c, 96, 20, 11, 2, Gold());
        for (int k = 0; k < v; k++)
            Ellipse(c, 96 + (k - (v - 1) / 2.0f) * 6, 20, 2.2f, 2.2f, Rgb(1, 0.95f, 0.7f));
    }
    return c;
}

// ---------------------------------------------------------------------------
// People: the keeper and the visitors

struct Pose
{
    // In degrees, clockwise from straight up: 200 hangs the left arm down and a little outward,
    // 160 does the same for the right.
    float mLeftArm = 200;  // degrees from straight up, clockwise
    float mRightArm = 160;
    bool mMouthOpen = false;
    bool mEyesClosed = false;
    // Shifts the whole figure sideways, in pixels.
    float mLean = 0;
};

// The keeper: a kindly old walrus in an apron, 130 x 190.
Canvas Keeper(const Pose& thePose)
{
    Canvas c(130, 190);
    // The lean becomes the Place's x origin, so every shape, the eyes included, moves with it.
    Place p{c, thePose.mLean, 0, 1};
    Pixel aSkin = Rgb(0.58f, 0.44f, 0.36f);
    p.E(65, 182, 40, 7, Rgb(0, 0, 0, 0.3f));
    p.E(65, 125, 44, 58, aSkin, 0.5f);
    p.R(38, 96, 92, 178, 14, Rgb(0.95f, 0.95f, 0.9f), 0.3f);
    p.R(48, 120, 82, 142, 6, Rgb(0.85f, 0.85f, 0.8f));
    p.K(48, 98, 60, 70, 2, Rgb(0.9f, 0.9f, 0.85f));
    p.K(82, 98, 70, 70, 2, Rgb(0.9f, 0.9f, 0.85f));
    // The arm is a capsule 34 long from the shoulder with a hand at its end: a right arm at 20
    // degrees ends near (112, 68), raised to shoulder height and above.
    auto anArm = [&](float x, float y, float theDegrees) {
        float a = theDegrees * 3.1415927f / 180;
        float ex = x + 34 * std::sin(a), ey = y - 34 * std::cos(a);
        p.K(x, y, ex, ey, 9, Darker(aSkin, 0.1f));
        p.E(ex, ey, 10, 9, Darker(aSkin, 0.05f), 0.4f);
    };
    anArm(30, 100, thePose.mLeftArm);
    anArm(100, 100, thePose.mRightArm);
    // The head is painted after the body and arms, so where they overlap it covers them.
    p.E(65, 58, 38, 34, aSkin, 0.5f);
    // The captain's cap.
    p.R(36, 18, 94, 36, 8, Rgb(0.15f, 0.2f, 0.35f), 0.4f);
    p.R(30, 32, 100, 40, 4, Rgb(0.1f, 0.12f, 0.2f));
    p.E(65, 26, 6, 5, Gold(), 0.5f);
    // Eye draws straight on the canvas, so its position goes through p.X and p.Y to follow the
    // lean; its size is not scaled.
    Eye(c, p.X(52), p.Y(52), 6, thePose.mEyesClosed);
    Eye(c, p.X(78), p.Y(52), 6, thePose.mEyesClosed);
    p.E(52, 76, 15, 11, Lighter(aSkin, 0.35f), 0.3f);
    p.E(78, 76, 15, 11, Lighter(aSkin, 0.35f), 0.3f);
    p.E(65, 66, 7, 5, Rgb(0.25f, 0.15f, 0.15f), 0.5f);
    // Two pale capsules hang from either side of the muzzle, 8 and 10 pixels from its middle.
    for (int k = -1; k <= 1; k += 2)
        p.K(65 + k * 8.0f, 84, 65 + k * 10.0f, 104, 3, Rgb(1, 0.98f, 0.9f));
    if (thePose.mMouthOpen)
        p.E(65, 88, 6, 5, Rgb(0.45f, 0.1f, 0.1f));
    return c;
}

Pose KeeperPose(const std::string& theName)
{
    Pose aPose;
    // Poses set arms, open mouth, closed eyes and lean in that order; a name that matches none
    // keeps the default pose.
    if (theName == "morvin_1")
        aPose = {200, 20, true, false, 0};
    else if (theName == "morvin_2")
        aPose = {340, 20, true, false, 0};
    else if (theName == "morvin_stay_1")
        aPose = {200, 160, false, false, 0};
    else if (theName == "morvin_stay_2")
        aPose = {200, 60, false, true, -2};
    else if (theName == "morvin_stay_3")
        aPose = {250, 110, false, false, 2};
    else if (theName == "morvin_alone_1")
        aPose = {230, 130, false, false, 0};
    else if (theName == "morvin_alone_2")
        aPose = {220, 140, false, true, -2};
    else if (theName == "morvin_alone_3")
        aPose = {200, 40, false, false, 2};
    else if (theName == "morvin_alone_4")
        aPose = {230, 30, true, false, 0};
    else if (theName == "morvin_1c")
        aPose = {230, 70, true, false, 0};
    else if (theName == "morvin_2c")
        aPose = {300, 130, true, false, 2};
    else if (theName == "morvin_3c")
        aPose = {230, 100, false, false, -2};
    return aPose;
}

struct Visitor
{
    const char* mName;
    Pixel mColor;
    // Any value other than 0 to 2 falls to the default branch of VisitorPicture.
    int mKind; // 0 octopus, 1 crab, 2 turtle, 3 seahorse
};

const Visitor kVisitors[] = {{"octopus", Rgb(0.7f, 0.4f, 0.85f), 0},
                             {"crab", Rgb(0.92f, 0.35f, 0.25f), 1},
                             {"turtle", Rgb(0.35f, 0.7f, 0.4f), 2},
                             {"seahorse", Rgb(0.98f, 0.75f, 0.25f), 3}};

// A visitor, 100 x 150; theFrame 0 stands, 1 and 2 are idle frames (in the
// paying place frame 1 holds out a coin).
Canvas VisitorPicture(const Visitor& theVisitor, int theFrame, bool isPaying)
{
    Canvas c(100, 150);
    Pixel b = theVisitor.mColor;
    // Frame 2 lowers the head, and for the octopus its body, by 3 pixels; y grows downward.
    float aBob = theFrame == 2 ? 3 : 0;
    Ellipse(c, 50, 144, 30, 5, Rgb(0, 0, 0, 0.3f));
    switch (theVisitor.mKind)
    {
    case 0:
        for (int i = 0; i < 6; i++)
        {
            float x = 22.0f + i * 11;
            // Each tentacle swings with its own phase, and each frame moves the phase by 1.6, so
            // the feet shuffle from frame to frame while their tops follow the bob.
            float aSwing = std::sin(i * 1.3f + theFrame * 1.6f) * 8;
            Capsule(c, x, 100 + aBob, x + aSwing, 140, 5, Darker(b, 0.1f));
            Ellipse(c, x + aSwing, 140, 6, 4, Darker(b, 0.2f));
        }
        Ellipse(c, 50, 70 + aBob, 34, 40, b, 0.5f);
        for (int i = 0; i < 4; i++)
            Ellipse(c, 30.0f + i * 13, 50 + aBob + (i % 2) * 8, 3, 3, Lighter(b, 0.35f));
        // In every branch frame 2 closes the eyes and frame 1 opens the mouth.
        Eye(c, 40, 80 + aBob, 6, theFrame == 2);
        Eye(c, 60, 80 + aBob, 6, theFrame == 2);
        Mouth(c, 50, 94 + aBob, 8, theFrame == 1);
        break;
    case 1:
        Capsule(c, 32, 110, 20, 140, 3.5f, Darker(b, 0.2f));
        Capsule(c, 68, 110, 80, 140, 3.5f, Darker(b, 0.2f));
        Capsule(c, 40, 115, 36, 142, 3.5f, Darker(b, 0.2f));
        Capsule(c, 60, 115, 64, 142, 3.5f, Darker(b, 0.2f));
        Ellipse(c, 50, 100, 36, 26, b, 0.5f);
        for (int k = -1; k <= 1; k += 2)
        {
            // Frame 1 raises only the right claw (k = 1) by 18 pixels.
            float aUp = theFrame == 1 && k > 0 ? 18 : 0;
            float x = 50 + k * 32.0f;
            Capsule(c, 50 + k * 24.0f, 96, x + k * 6, 70 - aUp, 5, Darker(b, 0.1f));
            Ellipse(c, x + k * 8, 56 - aUp, 12, 14, b, 0.5f);
            Ellipse(c, x + k * 12, 46 - aUp, 5, 8, Rgb(0.3f, 0.1f, 0.1f, 0.6f));
        }
        Capsule(c, 40, 84, 38, 66, 2.5f, b);
        Capsule(c, 60, 84, 62, 66, 2.5f, b);
        Eye(c, 38, 64, 6, theFrame == 2);
        Eye(c, 62, 64, 6, theFrame == 2);
        Mouth(c, 50, 104, 9, theFrame == 1);
        break;
    case 2:
        Ellipse(c, 36, 136, 10, 8, Darker(b, 0.1f), 0.3f);
        Ellipse(c, 64, 136, 10, 8, Darker(b, 0.1f), 0.3f);
        Ellipse(c, 50, 100, 32, 38, Rgb(0.55f, 0.4f, 0.2f), 0.5f);
        for (int i = 0; i < 3; i++)
            for (int k = 0; k < 2; k++)
                Ellipse(c, 38.0f + k * 24, 82.0f + i * 18, 9, 7, Rgb(0.65f, 0.5f, 0.28f), 0.5f);
        Ellipse(c, 50, 104, 22, 30, Rgb(0.9f, 0.85f, 0.55f), 0.3f);
        // Frame 1 lifts the left flipper's end from (18, 112) up to (10, 70).
        Capsule(c, 24, 88, theFrame == 1 ? 10 : 18, theFrame == 1 ? 70 : 112, 7, b);
        Capsule(c, 76, 88, 84, 112, 7, b);
        Ellipse(c, 50, 48 + aBob, 24, 22, b, 0.5f);
        Eye(c, 41, 46 + aBob, 6, theFrame == 2);
        Eye(c, 59, 46 + aBob, 6, theFrame == 2);
        Mouth(c, 50, 58 + aBob, 7, theFrame == 1);
        break;
    default:
        for (int i = 0; i < 14; i++)
        {
            float a = i * 0.4f;
            // Fourteen discs curl down the tail, their radius shrinking from 10.8 by 0.6 per step
            // to a floor of 3, shaded every other one.
            float r = 18 - i * 1.0f;
            Ellipse(c, 52 + std::cos(a) * 12, 110 + i * 2.2f + std::sin(a) * 6, std::max(3.0f, r * 0.6f),
                    std::max(3.0f, r * 0.6f), Darker(b, 0.05f * (i % 2)), 0.3f);
        }
        Ellipse(c, 50, 82, 20, 30, b, 0.5f);
        for (int i = 0; i < 5; i++)
            Capsule(c, 32, 64.0f + i * 10, 38, 66.0f + i * 10, 2, Darker(b, 0.25f));
        Ellipse(c, 56, 44 + aBob, 18, 16, b, 0.5f);
        Capsule(c, 66, 48 + aBob, 88, 54 + aBob, 6, b);
        for (int i = 0; i < 4; i++)
            Capsule(c, 40.0f + i * 5, 30 + aBob, 36.0f + i * 6, 20 + aBob, 2.5f, Rgb(0.95f, 0.5f, 0.3f));
        Eye(c, 58, 42 + aBob, 6, theFrame == 2);
        // The seahorse has one eye; in frame 1 a dark dot at its snout's tip stands for the open
        // mouth.
        if (theFrame == 1)
            Ellipse(c, 89, 54 + aBob, 3, 3, Rgb(0.3f, 0.1f, 0.1f));
        break;
    }
    // The coin is painted last, on the right side at (86, 79), over whatever the visitor drew
    // there.
    if (isPaying && theFrame == 1)
    {
        Ellipse(c, 86, 80, 11, 11, Rgb(0.5f, 0.35f, 0.05f));
        Ellipse(c, 86, 79, 10, 10, Gold(), 0.6f);
        Ellipse(c, 86, 79, 3, 5, Rgb(1, 0.95f, 0.7f));
    }
    return c;
}

// A tank fish heading right, on a sheet of four cels (theTurn: the two cels
// of its turn, seen from the front).
Canvas StoreFishSheet(const Pixel& theColor, const Pixel& theStripe, bool isTurn)
{
    // Swimming sheets hold four cels 40 wide and turning sheets two, giving the 160 and 80 pixel
    // widths the entries declare.
    int aCels = isTurn ? 2 : 4;
    Canvas c(40 * aCels, 28);
    for (int f = 0; f < aCels; f++)
    {
        float cx = f * 40 + 18.0f;
        if (isTurn)
        {
            // The front view widens from 8 to 12 across the two cels, with one stripe down its
            // middle.
            Ellipse(c, cx + 2, 14, 8 + f * 4, 10, theColor, 0.5f);
            Capsule(c, cx + 2, 6, cx + 2, 22, 1.5f, theStripe);
            continue;
        }
        // For cels 0 to 3 the tail fins shift 0, 4, about 0 and -4 pixels.
        float aFlex = std::sin(f * 1.5708f) * 4;
        Capsule(c, cx - 12, 14, cx - 19, 7 + aFlex, 4, Darker(theColor, 0.1f));
        Capsule(c, cx - 12, 14, cx - 19, 21 + aFlex, 4, Darker(theColor, 0.1f));
        Ellipse(c, cx, 14, 14, 9, theColor, 0.5f);
        Capsule(c, cx - 4, 6, cx - 4, 22, 1.8f, theStripe);
        Capsule(c, cx + 5, 7, cx + 5, 21, 1.8f, theStripe);
        Ellipse(c, cx + 9, 12, 2.2f, 2.2f, Rgb(0.05f, 0.05f, 0.1f));
    }
    return c;
}

// A small stand for the trinkets of the central table (theSecond: the
// taller one).
Canvas TrinketStand(bool isSecond)
{
    Canvas c(44, 50);
    // The taller stand raises the post's top from 24 to 14 and its ornament from 20 to 12.
    RoundRect(c, 6, 40, 38, 48, 3, Wood(), 0.5f);
    Capsule(c, 22, 42, 22, isSecond ? 14.0f : 24.0f, 2.5f, Gold());
    Ellipse(c, 22, isSecond ? 12.0f : 20.0f, 10, 8, isSecond ? Rgb(0.5f, 0.85f, 0.9f) : Rgb(0.95f, 0.6f, 0.7f), 0.6f);
    return c;
}

// The icon of a variant that is not on sale yet: a padlock.
Canvas LockedIcon()
{
    Canvas c(116, 116);
    // The shackle ring is painted first and the body over it, so only its upper arc shows.
    Ring(c, 58, 48, 16, 6, Rgb(0.75f, 0.78f, 0.82f));
    RoundRect(c, 36, 50, 80, 86, 7, Rgb(0.8f, 0.65f, 0.25f), 0.5f);
    Ellipse(c, 58, 64, 5, 5, Rgb(0.2f, 0.15f, 0.1f));
    Capsule(c, 58, 66, 58, 76, 2, Rgb(0.2f, 0.15f, 0.1f));
    return c;
}

using Entry = ArtEntry;

// Each entry pairs a path under images/store/, a size and a painter; StoreFiles and StorePainters
// both split this one list, which keeps file and painter in step. Painters capture references into
// kGroups and kVisitors, which exist for the whole program.
std::vector<Entry> StoreEntries()
{
    std::vector<Entry> e;
    auto Add = [&e](const std::string& theName, int w, int h, std::function<Canvas()> thePaint) {
        e.push_back({"images/store/" + theName + ".png", w, h, std::move(thePaint)});
    };
    Add("store_back", 1024, 768, StoreBack);
    Add("store_hud_back", 1024, 768, HudBack);
    // The index of a suffix is the state number the painters take: 0 normal, 1 over, 2 down, 3
    // disabled.
    const char* kStates[] = {"", "_over", "_down", "_disabled"};
    // The start button gets three states; the loops below it give the plain and buy buttons all
    // four, the close and arrow buttons three.
    for (int s = 0; s < 3; s++)
        Add(std::string("start_btn") + kStates[s], 180, 84, [s] { return Pill(180, 84, Rgb(0.2f, 0.65f, 0.3f), s); });
    Add("start_btn_blink", 48, 120, StartGlint);
    for (int s = 0; s < 4; s++)
        Add(std::string("button") + kStates[s], 112, 34, [s] { return Pill(112, 34, Rgb(0.2f, 0.45f, 0.75f), s); });
    for (int s = 0; s < 4; s++)
        Add(std::string("buy_btn") + kStates[s], 116, 116, [s] { return BuyButton(s); });
    Add("buy_btn_complete", 116, 116, BuyComplete);
    Add("buy_buttons_back", 640, 140, BuyButtonsBack);
    for (int s = 0; s < 3; s++)
    {
        Add(std::string("close_design_mode_btn") + kStates[s], 56, 56, [s] { return CloseDesign(s); });
        Add(std::string("prev_item_in_design_mode_btn") + kStates[s], 44, 100, [s] { return ArrowButton(false, s); });
        Add(std::string("next_item_in_design_mode_btn") + kStates[s], 44, 100, [s] { return ArrowButton(true, s); });
    }
    Add("design_mode_panel", 808, 181, DesignPanel);
    Add("design_mode_slider", 600, 22, SliderTrack);
    Add("roll_btn", 34, 34, RollButton);
    Add("desc_back", 260, 200, DescBack);
    Add("coin", 36, 36, Coin);
    // Each group gets a folder holding the group icon (variant 0, painted as variant 2 without a
    // badge), a picture and an icon for each variant, and a padlock as the fourth icon: for
    // example aquarium/aquarium_2_1.png and aquarium/aquarium_4_icon.png.
    for (const GroupArt& g : kGroups)
    {
        std::string aFolder = std::string(g.mName) + "/";
        Add(aFolder + g.mName + "_icon", 116, 116, [&g] { return GroupIcon(g, 0); });
        for (int v = 1; v <= 3; v++)
        {
            Add(aFolder + FormatString("%s_%i_1", g.mName, v), g.mWidth, g.mHeight, [&g, v] { return GroupPicture(g, v); });
            Add(aFolder + FormatString("%s_%i_icon", g.mName, v), 116, 116, [&g, v] { return GroupIcon(g, v); });
        }
        Add(aFolder + FormatString("%s_4_icon", g.mName), 116, 116, LockedIcon);
    }
    Add("central_table/support_for_trinkets", 44, 50, [] { return TrinketStand(false); });
    Add("central_table/support_for_trinkets_2", 44, 50, [] { return TrinketStand(true); });
    for (const char* aName : {"morvin_1", "morvin_2", "morvin_stay_1", "morvin_stay_2", "morvin_stay_3"})
        Add(std::string("persons/morvin_tutorial/") + aName, 130, 190, [aName] { return Keeper(KeeperPose(aName)); });
    for (int i = 1; i <= 4; i++)
    {
        std::string aName = FormatString("morvin_alone_%i", i);
        Add("persons/morvin_central_table/" + aName, 130, 190, [aName] { return Keeper(KeeperPose(aName)); });
    }
    // Files morvin_1 to morvin_3 take the poses named morvin_1c to morvin_3c, so file and pose
    // names differ here.
    for (int i = 1; i <= 3; i++)
        Add(FormatString("persons/morvin_central_table/morvin_%i", i), 130, 190,
            [i] { return Keeper(KeeperPose(FormatString("morvin_%ic", i))); });
    // A visitor place's folder is named after the purchase that opens it;
    // the aquarium has a second place, on its other side, in a folder of the
    // same name.
    for (const char* aPlace : {"aquarium", "aquarium_side/aquarium", "banketka", "central_table", "coral_lamp",
                               "pearl_counter"})
    {
        // Only the central table is a paying place: its visitors hold out a coin in frame 1 and
        // get no second idle frame.
        bool isPaying = std::string(aPlace) == "central_table";
        for (const Visitor& v : kVisitors)
        {
            std::string aBase = std::string("persons/") + aPlace + "/" + v.mName;
            Add(aBase, 100, 150, [&v, isPaying] { return VisitorPicture(v, 0, isPaying); });
            Add(aBase + "_anim_1", 100, 150, [&v, isPaying] { return VisitorPicture(v, 1, isPaying); });
            if (!isPaying)
                Add(aBase + "_anim_2", 100, 150, [&v] { return VisitorPicture(v, 2, false); });
        }
    }
    // Clownfish and angelfish differ only in colours; each gets a four-cel swimming sheet and a
    // two-cel turn.
    Add("fishes/clownfish/clownfish", 160, 28, [] { return StoreFishSheet(Rgb(1, 0.5f, 0.1f), Rgb(1, 1, 1), false); });
    Add("fishes/clownfish/change_dir", 80, 28, [] { return StoreFishSheet(Rgb(1, 0.5f, 0.1f), Rgb(1, 1, 1), true); });
    Add("fishes/angelfish/angelfish", 160, 28,
        [] { return StoreFishSheet(Rgb(0.3f, 0.6f, 1), Rgb(1, 0.9f, 0.3f), false); });
    Add("fishes/angelfish/change_dir", 80, 28, [] { return StoreFishSheet(Rgb(0.3f, 0.6f, 1), Rgb(1, 0.9f, 0.3f), true); });
    return e;
}

} // namespace

// The store's shapes, for the pictures of the screens that show the store.
void StoreRoundRect(Canvas& c, float x0, float y0, float x1, float y1, float r, const Pixel& p, float theShade)
{
    // These wrappers open the file's private shape painters to other files; each forwards its
    // arguments unchanged.
    RoundRect(c, x0, y0, x1, y1, r, p, theShade);
}
void StoreEllipse(Canvas& c, float cx, float cy, float rx, float ry, const Pixel& p, float theShade)
{
    Ellipse(c, cx, cy, rx, ry, p, theShade);
}
void StoreCapsule(Canvas& c, float ax, float ay, float bx, float by, float r, const Pixel& p)
{
    Capsule(c, ax, ay, bx, by, r, p);
}
void StoreGlow(Canvas& c, float cx, float cy, float r, const Pixel& p) { Glow(c, cx, cy, r, p); }
void StoreGradient(Canvas& c, int x0, int y0, int x1, int y1, const Pixel& theTop, const Pixel& theBottom)
{
    Gradient(c, x0, y0, x1, y1, theTop, theBottom);
}
Canvas StorePill(int w, int h, const Pixel& theColor, int theState) { return Pill(w, h, theColor, theState); }

// StoreFiles and StorePainters each build the entry list anew; both read the same list in the same
// order.
std::vector<GeneratedFile> StoreFiles() { return EntryFiles(StoreEntries()); }

std::vector<std::function<Canvas()>> StorePainters() { return EntryPainters(StoreEntries()); }

} // namespace Vorn::ArtGen
