#pragma once
// artgen: the painting pieces the dialog pictures share: soft-edged shapes,
// the sea-blue panel every dialog stands on, glossy pill buttons in their
// four states, and the cups in their metals.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen::DialogArt
{

inline float Sat(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

inline Pixel Col(float r, float g, float b, float a = 1) { return Pixel{r, g, b, a}; }

inline Pixel Mix(const Pixel& a, const Pixel& b, float t)
{
    return Pixel{a.mRed + (b.mRed - a.mRed) * t, a.mGreen + (b.mGreen - a.mGreen) * t,
                 a.mBlue + (b.mBlue - a.mBlue) * t, a.mAlpha + (b.mAlpha - a.mAlpha) * t};
}

inline Pixel Shade(const Pixel& p, float f) { return Pixel{Sat(p.mRed * f), Sat(p.mGreen * f), Sat(p.mBlue * f), p.mAlpha}; }

// Paints a colour with its own alpha times the coverage.
inline void Put(Canvas& c, int x, int y, const Pixel& p, float theCoverage)
{
    c.Blend(x, y, Pixel{p.mRed, p.mGreen, p.mBlue, 1}, theCoverage * p.mAlpha);
}

// Signed distance to a rounded rectangle (negative inside).
inline float RoundRectDistance(float x, float y, float x0, float y0, float x1, float y1, float r)
{
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Fills a rounded rectangle, each pixel's colour from theColor(x, y).
template <class ColorAt>
inline void RoundRect(Canvas& c, float x0, float y0, float x1, float y1, float r, ColorAt theColor)
{
    for (int y = std::max(0, int(y0) - 1); y < std::min(c.Height(), int(y1) + 2); y++)
        for (int x = std::max(0, int(x0) - 1); x < std::min(c.Width(), int(x1) + 2); x++)
        {
            float d = RoundRectDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1, r);
            float aCover = Sat(0.5f - d);
            if (aCover > 0)
                Put(c, x, y, theColor(float(x), float(y)), aCover);
        }
}

inline void RoundRect(Canvas& c, float x0, float y0, float x1, float y1, float r, const Pixel& p)
{
    RoundRect(c, x0, y0, x1, y1, r, [&](float, float) { return p; });
}

inline void Disc(Canvas& c, float cx, float cy, float rx, float ry, const Pixel& p)
{
    for (int y = std::max(0, int(cy - ry) - 1); y < std::min(c.Height(), int(cy + ry) + 2); y++)
        for (int x = std::max(0, int(cx - rx) - 1); x < std::min(c.Width(), int(cx + rx) + 2); x++)
        {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            float d = std::sqrt(dx * dx + dy * dy);
            float aCover = Sat((1 - d) * std::min(rx, ry) + 0.5f);
            if (aCover > 0)
                Put(c, x, y, p, aCover);
        }
}

// A ring (outline of a circle) of the given thickness.
inline void Ring(Canvas& c, float cx, float cy, float r, float theWidth, const Pixel& p)
{
    for (int y = std::max(0, int(cy - r - theWidth) - 1); y < std::min(c.Height(), int(cy + r + theWidth) + 2); y++)
        for (int x = std::max(0, int(cx - r - theWidth) - 1); x < std::min(c.Width(), int(cx + r + theWidth) + 2); x++)
        {
            float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r);
            float aCover = Sat(theWidth / 2 - d + 0.5f);
            if (aCover > 0)
                Put(c, x, y, p, aCover);
        }
}

// A filled triangle with soft edges.
inline void Triangle(Canvas& c, float ax, float ay, float bx, float by, float cx, float cy, const Pixel& p)
{
    float aArea = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    float aSign = aArea < 0 ? -1.0f : 1.0f;
    auto Edge = [&](float px, float py, float x0, float y0, float x1, float y1) {
        float ex = x1 - x0, ey = y1 - y0;
        float aLength = std::sqrt(ex * ex + ey * ey);
        return aSign * ((px - x0) * ey - (py - y0) * ex) / (aLength > 0 ? aLength : 1) * -1;
    };
    int x0 = std::max(0, int(std::min({ax, bx, cx})) - 1), x1 = std::min(c.Width(), int(std::max({ax, bx, cx})) + 2);
    int y0 = std::max(0, int(std::min({ay, by, cy})) - 1), y1 = std::min(c.Height(), int(std::max({ay, by, cy})) + 2);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
        {
            float px = x + 0.5f, py = y + 0.5f;
            float d = std::min({Edge(px, py, ax, ay, bx, by), Edge(px, py, bx, by, cx, cy), Edge(px, py, cx, cy, ax, ay)});
            float aCover = Sat(d + 0.5f);
            if (aCover > 0)
                Put(c, x, y, p, aCover);
        }
}

// A thick line with round ends.
inline void Stroke(Canvas& c, float ax, float ay, float bx, float by, float theWidth, const Pixel& p)
{
    float ex = bx - ax, ey = by - ay;
    float aLength2 = ex * ex + ey * ey;
    int x0 = std::max(0, int(std::min(ax, bx) - theWidth) - 1), x1 = std::min(c.Width(), int(std::max(ax, bx) + theWidth) + 2);
    int y0 = std::max(0, int(std::min(ay, by) - theWidth) - 1), y1 = std::min(c.Height(), int(std::max(ay, by) + theWidth) + 2);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
        {
            float px = x + 0.5f - ax, py = y + 0.5f - ay;
            float t = aLength2 > 0 ? Sat((px * ex + py * ey) / aLength2) : 0;
            float d = std::hypot(px - t * ex, py - t * ey);
            float aCover = Sat(theWidth / 2 - d + 0.5f);
            if (aCover > 0)
                Put(c, x, y, p, aCover);
        }
}

// A small deterministic hash in 0..1.
inline float Hash(int a, int b)
{
    unsigned h = unsigned(a) * 374761393u + unsigned(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Rising bubbles scattered over a rectangle.
inline void Bubbles(Canvas& c, int theSeed, int theCount, float x0, float y0, float x1, float y1, float theAlpha)
{
    for (int i = 0; i < theCount; i++)
    {
        float x = x0 + (x1 - x0) * Hash(theSeed, i * 3);
        float y = y0 + (y1 - y0) * Hash(theSeed, i * 3 + 1);
        float r = 2 + 6 * Hash(theSeed, i * 3 + 2);
        Ring(c, x, y, r, 1.2f, Col(0.85f, 0.95f, 1, theAlpha));
        Disc(c, x - r * 0.35f, y - r * 0.35f, r * 0.25f, r * 0.25f, Col(1, 1, 1, theAlpha));
    }
}

// The panel every dialog shares: a light rim, a deep sea-blue body darker
// toward the bottom, a gloss over the top and a few bubbles.
inline void Panel(Canvas& c, float x0, float y0, float x1, float y1, float r, int theSeed)
{
    RoundRect(c, x0, y0, x1, y1, r, Col(0.55f, 0.85f, 0.95f));
    RoundRect(c, x0 + 3, y0 + 3, x1 - 3, y1 - 3, r - 2, Col(0.05f, 0.25f, 0.42f));
    float aTop = y0 + 6, aBottom = y1 - 6;
    RoundRect(c, x0 + 6, y0 + 6, x1 - 6, y1 - 6, r - 4, [&](float x, float y) {
        float t = Sat((y - aTop) / (aBottom - aTop));
        float aWave = 0.03f * std::sin(x * 0.05f + y * 0.02f);
        return Mix(Col(0.12f, 0.52f, 0.72f), Col(0.04f, 0.20f, 0.40f), t + aWave);
    });
    RoundRect(c, x0 + 10, y0 + 8, x1 - 10, y0 + (y1 - y0) * 0.28f, r - 6, [&](float, float y) {
        return Col(1, 1, 1, 0.16f * (1 - Sat((y - y0) / ((y1 - y0) * 0.28f))));
    });
    Bubbles(c, theSeed, int((x1 - x0) * (y1 - y0) / 9000) + 4, x0 + 16, y0 + 16, x1 - 16, y1 - 16, 0.25f);
}

// A recessed well in a panel, for values and sliders.
inline void Well(Canvas& c, float x0, float y0, float x1, float y1)
{
    RoundRect(c, x0, y0, x1, y1, std::min(8.0f, (y1 - y0) / 2), Col(0.02f, 0.10f, 0.22f, 0.55f));
}

enum ButtonState
{
    kNormal,
    kDown,
    kOver,
    kDisabled
};

// A glossy pill button in a colour; the pressed state is darker and sits a
// pixel lower, the hovered one brighter, the disabled one grey.
inline Canvas Button(int w, int h, Pixel theBase, ButtonState theState, bool theArrow)
{
    Canvas c(w, h);
    if (theState == kOver)
        theBase = Shade(theBase, 1.2f);
    else if (theState == kDown)
        theBase = Shade(theBase, 0.8f);
    else if (theState == kDisabled)
        theBase = Col(0.5f, 0.55f, 0.58f);
    float aShift = theState == kDown ? 1.0f : 0.0f;
    float r = h / 2.0f - 1;
    RoundRect(c, 1, 2 + aShift, w - 1, h - 1 + aShift, r, Col(0, 0, 0, 0.35f));
    RoundRect(c, 1, 1 + aShift, w - 1, h - 2 + aShift, r, Shade(theBase, 0.55f));
    RoundRect(c, 3, 3 + aShift, w - 3, h - 4 + aShift, r - 2, [&](float, float y) {
        return Mix(Shade(theBase, 1.25f), Shade(theBase, 0.85f), Sat((y - 3) / (h - 7)));
    });
    RoundRect(c, 7, 5 + aShift, w - 7, h * 0.48f + aShift, r - 5, Col(1, 1, 1, theState == kDisabled ? 0.15f : 0.35f));
    if (theArrow)
    {
        float cx = w / 2.0f, cy = h / 2.0f + aShift;
        float s = h * 0.26f;
        Pixel aGlyph = theState == kDisabled ? Col(0.8f, 0.8f, 0.8f) : Col(1, 1, 1);
        Triangle(c, cx - s * 0.7f + 1, cy - s + 1, cx - s * 0.7f + 1, cy + s + 1, cx + s + 1, cy + 1, Col(0, 0, 0, 0.3f));
        Triangle(c, cx - s * 0.7f, cy - s, cx - s * 0.7f, cy + s, cx + s, cy, aGlyph);
    }
    return c;
}


// A glossy knob (a slider's or a scrollbar's thumb): a shadow, a light rim,
// a body shaded from theTop to theBottom and a round gloss.
inline Canvas Knob(int w, int h, float r, Pixel theTop, Pixel theBottom, float theGlossX, float theGlossY,
                   float theGlossRx, float theGlossRy, float theGlossAlpha)
{
    Canvas c(w, h);
    RoundRect(c, 2, 2, w - 2.0f, h - 1.0f, r, Col(0, 0, 0, 0.3f));
    RoundRect(c, 1, 0, w - 3.0f, h - 3.0f, r, Col(0.95f, 0.95f, 1.0f));
    RoundRect(c, 3, 2, w - 5.0f, h - 5.0f, r - 2, [&](float, float y) { return Mix(theTop, theBottom, y / (h - 5.0f)); });
    Disc(c, theGlossX, theGlossY, theGlossRx, theGlossRy, Col(1, 1, 1, theGlossAlpha));
    return c;
}

// --- cups --------------------------------------------------------------------------------

constexpr int kCupW = 100, kCupH = 130;

enum Metal
{
    kNeutral,
    kGold,
    kSilver,
    kBronze,
    kPearl
};

inline Pixel MetalColor(Metal theMetal)
{
    switch (theMetal)
    {
    case kGold:
        return Col(1.0f, 0.78f, 0.22f);
    case kSilver:
        return Col(0.82f, 0.86f, 0.92f);
    case kBronze:
        return Col(0.80f, 0.48f, 0.24f);
    case kPearl:
        // Shell pink, the clam's colour: the cup for a level finished without
        // a medal must not pass for silver beside a medal bonus of 0.
        return Col(0.98f, 0.72f, 0.74f);
    default:
        return Col(0.55f, 0.72f, 0.82f, 0.55f);
    }
}

// A cup of one of eight shapes: bowl, handles, stem, base and a gem.
inline Canvas Cup(int theNumber, Metal theMetal)
{
    Canvas c(kCupW, kCupH);
    Pixel m = MetalColor(theMetal);
    auto Lit = [&](float x) {
        float aLight = 0.65f + 0.55f * std::exp(-std::pow((x - 40) / 14, 2.0f)) - 0.25f * Sat((x - 60) / 30);
        return Shade(m, aLight);
    };
    float aBowlW = 28 + (theNumber % 3) * 5, aBowlTop = 14 + (theNumber % 2) * 6;
    float cx = kCupW / 2.0f;
    // Handles first, so the bowl covers their inner ends.
    // The wide-handled shapes keep their rings inside the picture.
    float aHandle = std::min(theNumber % 4 == 3 ? 15.0f : 12.0f, kCupW - 3.5f - (cx + aBowlW + 2));
    Ring(c, cx - aBowlW - 2, aBowlTop + 22, aHandle, 5, Shade(m, 0.85f));
    Ring(c, cx + aBowlW + 2, aBowlTop + 22, aHandle, 5, Shade(m, 0.75f));
    // The bowl: a half ellipse under a rim.
    for (int y = int(aBowlTop); y < int(aBowlTop) + 52; y++)
        for (int x = 0; x < kCupW; x++)
        {
            float dy = (y + 0.5f - aBowlTop) / 52;
            float aHalf = aBowlW * std::sqrt(Sat(1 - dy * dy)) * (theNumber >= 5 ? 1.0f - 0.25f * dy : 1.0f);
            float aCover = Sat(aHalf - std::fabs(x + 0.5f - cx) + 0.5f);
            if (aCover > 0)
                Put(c, x, y, Lit(float(x)), aCover);
        }
    Disc(c, cx, aBowlTop, aBowlW, 6, Shade(m, 1.15f));
    Disc(c, cx, aBowlTop, aBowlW - 4, 3.5f, Shade(m, 0.55f));
    // Stem and base.
    RoundRect(c, cx - 5, aBowlTop + 48, cx + 5, 108, 2, [&](float x, float) { return Lit(x); });
    Disc(c, cx, aBowlTop + 56, 10, 4, Lit(cx));
    RoundRect(c, cx - 30, 106, cx + 30, 118, 4, [&](float x, float) { return Lit(x); });
    RoundRect(c, cx - 36, 116, cx + 36, 128, 4, [&](float x, float) { return Shade(Lit(x), 0.8f); });
    // A gem of the cup's colour, or a star for the store's cups.
    const Pixel kGems[] = {Col(0.9f, 0.2f, 0.3f), Col(0.2f, 0.7f, 0.4f), Col(0.3f, 0.5f, 1.0f), Col(0.7f, 0.3f, 0.9f),
                           Col(0.1f, 0.8f, 0.9f)};
    float gy = aBowlTop + 24;
    if (theNumber <= 5)
    {
        Pixel aGem = kGems[(theNumber - 1) % 5];
        aGem.mAlpha = theMetal == kNeutral ? 0.5f : 1.0f;
        Disc(c, cx, gy, 8, 9, aGem);
        Disc(c, cx - 2, gy - 3, 2.5f, 2.5f, Col(1, 1, 1, 0.8f));
    }
    else
        for (int i = 0; i < 5; i++)
        {
            float a = i * 1.2566f - 1.5708f;
            Triangle(c, cx, gy, cx + 12 * std::cos(a - 0.3f), gy + 12 * std::sin(a - 0.3f), cx + 12 * std::cos(a + 0.3f),
                     gy + 12 * std::sin(a + 0.3f), Shade(m, 1.3f));
        }
    // A glint.
    Stroke(c, cx - aBowlW * 0.55f, aBowlTop + 10, cx - aBowlW * 0.45f, aBowlTop + 30, 3, Col(1, 1, 1, 0.6f));
    return c;
}


// A list of pictures being assembled: each name (without ".png"), its size
// and its painter; the buttons in their states.
class ArtList
{
public:
    void Add(const std::string& theName, int w, int h, std::function<Canvas()> thePainter)
    {
        mEntries.push_back({theName + ".png", w, h, std::move(thePainter)});
    }
    void AddButton(const std::string& theBase, int w, int h, Pixel theColor, bool theArrow, bool theDisabled)
    {
        Add(theBase, w, h, [=] { return Button(w, h, theColor, kNormal, theArrow); });
        Add(theBase + "_down", w, h, [=] { return Button(w, h, theColor, kDown, theArrow); });
        Add(theBase + "_over", w, h, [=] { return Button(w, h, theColor, kOver, theArrow); });
        if (theDisabled)
            Add(theBase + "_disabled", w, h, [=] { return Button(w, h, theColor, kDisabled, theArrow); });
    }
    std::vector<GeneratedFile> Files() const
    {
        std::vector<GeneratedFile> aFiles;
        for (const Entry& anEntry : mEntries)
            aFiles.push_back({anEntry.mName, anEntry.mWidth, anEntry.mHeight, true});
        return aFiles;
    }
    std::vector<std::function<Canvas()>> Painters()
    {
        std::vector<std::function<Canvas()>> aPainters;
        for (Entry& anEntry : mEntries)
            aPainters.push_back(std::move(anEntry.mPainter));
        return aPainters;
    }

private:
    struct Entry
    {
        std::string mName;
        int mWidth;
        int mHeight;
        std::function<Canvas()> mPainter;
    };
    std::vector<Entry> mEntries;
};

} // namespace Vorn::ArtGen::DialogArt
