// artgen: the pictures of the first hidden-object scene, the hold of a
// sunken ship ("data/levels/backgrounds/ho_scene_1_1.xml"): the painted
// hold, the things to find (each with its "_over" hover glow, the thin or
// gapped ones with a "_colide" mask that takes a click beside them), the doors
// with their "_opened" pictures, the wheel with its "_colide" mask and the
// states the items bring, the moray eel, oxygen and coins, and the zones'
// highlight glows. Shapes are signed distances (negative inside) turned into
// coverage, so every edge is smooth; colours come from small shading
// functions.
#include <cmath>
#include <cstdint>

#include "framework/core/Common.h"
#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen
{

namespace
{

constexpr float kPi = 3.14159265f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }

Pixel Rgb(float r, float g, float b) { return Pixel{r, g, b, 1}; }
// Only the colour channels are blended; the result is always opaque, whatever the alpha of the
// inputs.
Pixel MixRgb(const Pixel& a, const Pixel& b, float t)
{
    return Pixel{Mix(a.mRed, b.mRed, t), Mix(a.mGreen, b.mGreen, t), Mix(a.mBlue, b.mBlue, t), 1};
}
Pixel Shade(const Pixel& c, float k)
{
    // Each channel is scaled by k and clamped to 0..1, and alpha is set to 1, so a painter that
    // wants see-through colour sets mAlpha after the call, as the bottle's glass does.
    return Pixel{Clamp01(c.mRed * k), Clamp01(c.mGreen * k), Clamp01(c.mBlue * k), 1};
}

// Smooth value noise in 0..1 from integer hashing: the same on every run.
float Hash(int x, int y, int theSeed)
{
    // The three inputs are spread by large multipliers with unsigned wraparound, then xor-shifted
    // and multiplied again; the low 16 bits divided by 65535 give a value from 0 to 1 inclusive.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(theSeed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float Noise(float x, float y, int theSeed)
{
    // Flooring, rather than truncating, keeps the cell right for negative inputs: x of −0.3 falls
    // in cell −1 with a fraction of 0.7.
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    // The fractions are eased with 3f² − 2f³, so the value meets each lattice corner with zero
    // slope and cell borders show no creases.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Mixes the four corner hashes bilinearly: first along x on the two rows, then between the
    // rows along y.
    float a = Mix(Hash(ix, iy, theSeed), Hash(ix + 1, iy, theSeed), fx);
    float b = Mix(Hash(ix, iy + 1, theSeed), Hash(ix + 1, iy + 1, theSeed), fx);
    return Mix(a, b, fy);
}

float Fbm(float x, float y, int theSeed)
{
    // The three octave weights add up to 1, so the sum stays in 0..1; the frequencies 2.1 and 4.3
    // and the shifted seeds keep the octaves from lining up.
    return 0.5f * Noise(x, y, theSeed) + 0.3f * Noise(x * 2.1f, y * 2.1f, theSeed + 1) +
           0.2f * Noise(x * 4.3f, y * 4.3f, theSeed + 2);
}

// --- signed distances ---------------------------------------------------------

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float EllipseD(float x, float y, float cx, float cy, float rx, float ry)
{
    // The point is scaled into a unit circle and the result is rescaled by the smaller radius;
    // this is exact when rx equals ry (YellowTang's 30 by 30 body) and only approximate otherwise,
    // though the sign is always right.
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
}

float RoundBox(float x, float y, float x0, float y0, float x1, float y1, float r)
{
    // The half extents are shrunk by r and then r is subtracted at the end, which rounds the
    // corners. For example, the box 0..20 with r 4 at point (25, 10) gives hx 6, qx 9 and qy −6,
    // so 9 − 4 = 5, five pixels right of the edge.
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    float aOutside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return aOutside + std::min(std::max(qx, qy), 0.0f) - r;
}

// A segment with round ends of radius r.
float Capsule(float x, float y, float ax, float ay, float bx, float by, float r)
{
    float px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
    // t is the point's projection onto the segment, clamped to its ends; the 1e-6 floor stops a
    // zero-length segment from dividing by zero, and the distance is then measured to the point a.
    float t = Clamp01((px * vx + py * vy) / std::max(1e-6f, vx * vx + vy * vy));
    return std::hypot(px - vx * t, py - vy * t) - r;
}

float Ring(float x, float y, float cx, float cy, float r, float theWidth)
{
    // The band is centred on radius r: Ring with r 9 and width 5 covers distances from 6.5 to 11.5
    // from the centre.
    return std::fabs(std::hypot(x - cx, y - cy) - r) - theWidth / 2;
}

// A triangle (any winding).
float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy)
{
    const float p[3][2] = {{ax, ay}, {bx, by}, {cx, cy}};
    // d collects the unsigned distance to the nearest of the three edges, using capsules of radius
    // 0.
    float d = 1e9f;
    int aSign = 0;
    for (int i = 0; i < 3; i++)
    {
        const float* a = p[i];
        const float* b = p[(i + 1) % 3];
        d = std::min(d, Capsule(x, y, a[0], a[1], b[0], b[1], 0));
        // aSign adds +1 or −1 for the side of each edge the point is on; it reaches ±3 only when
        // the point is on the same side of all three, which works for either winding. A point on
        // an edge line counts as −1.
        float aCross = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
        aSign += aCross > 0 ? 1 : -1;
    }
    return (aSign == 3 || aSign == -3) ? -d : d;
}

// Fills the shape inside the box with a colour from theColor (x, y, depth
// inside the shape), at theOpacity.
template <class Dist, class Colour>
void Fill(Canvas& c, float x0, float y0, float x1, float y1, Dist theDist, Colour theColor, float theOpacity = 1)
{
    // The box is widened by 2 pixels before and 3 after and clipped to the canvas, so the smooth
    // rim just outside the box is still drawn; any part of the shape beyond that is cut off.
    int ix0 = std::max(0, static_cast<int>(x0) - 2), iy0 = std::max(0, static_cast<int>(y0) - 2);
    int ix1 = std::min(c.Width(), static_cast<int>(x1) + 3), iy1 = std::min(c.Height(), static_cast<int>(y1) + 3);
    for (int y = iy0; y < iy1; y++)
        for (int x = ix0; x < ix1; x++)
        {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float d = theDist(px, py);
            // Coverage ramps over one pixel: a pixel centre at d −0.5 is fully covered, at +0.5
            // not at all, and at 0.2 outside it gets 0.3.
            float aCover = Clamp01(0.5f - d);
            if (aCover <= 0)
                continue;
            // The colour functor gets −d, the depth inside the shape, and its alpha is multiplied
            // into the blend weight, so a see-through colour such as the bottle's glass shows
            // through.
            Pixel aColor = theColor(px, py, -d);
            c.Blend(x, y, aColor, aCover * theOpacity * aColor.mAlpha);
        }
}

template <class Dist>
void FillFlat(Canvas& c, float x0, float y0, float x1, float y1, Dist theDist, const Pixel& theColor,
              float theOpacity = 1)
{
    // Wraps the constant colour in a functor that ignores position and depth, so the colour's own
    // alpha still scales the blend.
    Fill(
        c, x0, y0, x1, y1, theDist, [&theColor](float, float, float) { return theColor; }, theOpacity);
}

// A ball shaded as lit from the upper left.
auto Lit(const Pixel& theColor, float cx, float cy, float r)
{
    return [theColor, cx, cy, r](float x, float y, float)
    {
        // Brightness falls with the distance from a point up and to the left of the centre, at
        // 0.35 r and 0.4 r: k is 1.25 there, about 0.96 at the centre and about 0.41 near the
        // lower right rim, and Shade clamps any channel above 1.
        float lx = (x - cx) / r + 0.35f, ly = (y - cy) / r + 0.4f;
        float k = 1.25f - 0.55f * std::sqrt(lx * lx + ly * ly);
        return Shade(theColor, k);
    };
}

void Highlight(Canvas& c, float cx, float cy, float rx, float ry, float theOpacity = 0.6f)
{
    Fill(
        c, cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) { return EllipseD(x, y, cx, cy, rx, ry); },
        [=](float x, float y, float)
        {
            // White whose alpha falls from 1 at the oval's centre to 0 at its rim, scaled again by
            // theOpacity in Fill.
            float d = Clamp01(1 - std::hypot((x - cx) / rx, (y - cy) / ry));
            return Pixel{1, 1, 1, d};
        },
        theOpacity);
}

// The hover picture: a warm glow over the object's shape and a little around it.
Canvas Glow(const Canvas& theShape)
{
    Canvas c(theShape.Width(), theShape.Height());
    for (int y = 0; y < c.Height(); y++)
        for (int x = 0; x < c.Width(); x++)
        {
            float aNear = 0;
            // For each pixel, aNear takes the highest alpha of the shape at offsets of −3, 0 and
            // +3 in both directions, clipped to the picture.
            for (int dy = -3; dy <= 3; dy += 3)
                for (int dx = -3; dx <= 3; dx += 3)
                {
                    int sx = x + dx, sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < c.Width() && sy < c.Height())
                        aNear = std::max(aNear, theShape.At(sx, sy).mAlpha);
                }
            float anOwn = theShape.At(x, y).mAlpha;
            // Inside a solid part, own and near are both 1, giving 0.45; just outside an edge, own
            // is 0 and near is 1, giving 0.8, so the rim around the shape glows brighter than the
            // shape itself. Pixels with nothing nearby are left untouched.
            float a = 0.45f * anOwn + 0.8f * (aNear - anOwn);
            if (a > 0)
                c.At(x, y) = Pixel{1, 0.95f, 0.6f, Clamp01(a)};
        }
    return c;
}

// A solid picture of the shape: where it counts for clicks.
Canvas Solid(const Canvas& theShape)
{
    Canvas c(theShape.Width(), theShape.Height());
    // Every pixel with alpha above 0.05 becomes opaque white; the other pixels are left as the new
    // canvas has them.
    for (int y = 0; y < c.Height(); y++)
        for (int x = 0; x < c.Width(); x++)
            if (theShape.At(x, y).mAlpha > 0.05f)
                c.At(x, y) = Rgb(1, 1, 1);
    return c;
}

// Base metal and wood colours, shared by the things to find and by the hold.
const Pixel kIron = Rgb(0.30f, 0.30f, 0.32f);
const Pixel kBrass = Rgb(0.85f, 0.66f, 0.28f);
const Pixel kWood = Rgb(0.46f, 0.29f, 0.15f);
const Pixel kDarkWood = Rgb(0.27f, 0.16f, 0.08f);
const Pixel kCopper = Rgb(0.78f, 0.45f, 0.25f);

// Wood with a grain along x (or along y with theVertical).
auto Grain(const Pixel& theColor, int theSeed, bool theVertical = false)
{
    return [theColor, theSeed, theVertical](float x, float y, float theDepth)
    {
        // u runs along the grain and v across it; scaling u by 0.02 and v by 0.25 stretches the
        // noise into long streaks.
        float u = theVertical ? y : x, v = theVertical ? x : y;
        float g = 0.75f + 0.35f * Fbm(u * 0.02f, v * 0.25f, theSeed);
        // Within 3 pixels of the shape's edge the wood darkens, down to 0.7 of its brightness
        // right at the edge.
        float anEdge = Clamp01(theDepth / 3);
        return Shade(theColor, g * (0.7f + 0.3f * anEdge));
    };
}

// --- the things to find ---------------------------------------------------------

Canvas Anchor()
{
    Canvas c(96, 120);
    auto aMetal = [](float x, float y, float theDepth)
    {
        // The iron brightens over its first 5 pixels of depth, adds mottling, and takes up to 35%
        // rust from a second, coarser noise.
        float k = 0.8f + 0.5f * Clamp01(theDepth / 5) + 0.25f * Fbm(x * 0.15f, y * 0.15f, 7);
        Pixel aRust = Rgb(0.50f, 0.28f, 0.16f);
        return MixRgb(Shade(kIron, k), aRust, 0.35f * Fbm(x * 0.08f, y * 0.08f, 9));
    };
    auto aShape = [](float x, float y)
    {
        // The shape is the union (min) of the ring at the top, the shank, the stock bar across it,
        // the lower arc and two flukes.
        float d = Ring(x, y, 48, 14, 9, 5);
        d = std::min(d, Capsule(x, y, 48, 22, 48, 100, 5));
        d = std::min(d, Capsule(x, y, 26, 34, 70, 34, 4));
        // The arc around (48, 62) is a full ring; taking max with 62 − y pushes every point above
        // y 62 outside, so only the lower half is left.
        float anArc = Ring(x, y, 48, 62, 38, 7);
        if (y < 62)
            anArc = std::max(anArc, 62 - y);
        d = std::min(d, anArc);
        d = std::min(d, Triangle(x, y, 4, 52, 20, 70, 4, 76));
        d = std::min(d, Triangle(x, y, 92, 52, 76, 70, 92, 76));
        return d;
    };
    Fill(c, 0, 0, 96, 120, aShape, aMetal);
    return c;
}

Canvas Bottle()
{
    Canvas c(44, 110);
    auto aGlass = [](float x, float, float theDepth)
    {
        // A sine across the body's width, from x 6 to 38, makes the glass brightest at x 22, its
        // middle.
        float k = 0.7f + 0.5f * std::sin((x - 6) / 32 * kPi);
        Pixel p = Shade(Rgb(0.20f, 0.55f, 0.30f), k);
        // The glass is more opaque near its edge (up to 1 within the first pixels) and settles at
        // 0.75 deeper inside.
        p.mAlpha = 0.75f + 0.25f * Clamp01(1 - theDepth / 4);
        return p;
    };
    // The body and the neck overlap, then the cork and the label are drawn over them in that
    // order.
    Fill(
        c, 0, 20, 44, 110, [](float x, float y) { return RoundBox(x, y, 6, 44, 38, 108, 9); }, aGlass);
    Fill(
        c, 0, 10, 44, 60, [](float x, float y) { return Capsule(x, y, 22, 18, 22, 48, 7); }, aGlass);
    FillFlat(
        c, 12, 0, 32, 20, [](float x, float y) { return RoundBox(x, y, 15, 2, 29, 16, 3); }, Rgb(0.72f, 0.52f, 0.32f));
    FillFlat(
        c, 10, 60, 34, 90, [](float x, float y) { return RoundBox(x, y, 10, 62, 34, 88, 2); }, Rgb(0.90f, 0.86f, 0.70f),
        0.85f);
    Highlight(c, 13, 75, 3, 22, 0.55f);
    return c;
}

Canvas Compass()
{
    Canvas c(76, 76);
    Fill(
        c, 0, 0, 76, 76, [](float x, float y) { return Circle(x, y, 38, 38, 35); }, Lit(kBrass, 38, 38, 35));
    FillFlat(
        c, 0, 0, 76, 76, [](float x, float y) { return Circle(x, y, 38, 38, 27); }, Rgb(0.95f, 0.92f, 0.82f));
    for (int i = 0; i < 8; i++)
    {
        // Eight tick marks, one every 45 degrees, each running from radius 21 to radius 25 around
        // the face's centre.
        float a = static_cast<float>(i) * kPi / 4;
        float x0 = 38 + 21 * std::cos(a), y0 = 38 + 21 * std::sin(a);
        float x1 = 38 + 25 * std::cos(a), y1 = 38 + 25 * std::sin(a);
        FillFlat(
            c, 8, 8, 68, 68, [=](float x, float y) { return Capsule(x, y, x0, y0, x1, y1, 1); },
            Rgb(0.2f, 0.2f, 0.25f));
    }
    // The red half of the needle points up to y 14 and the blue half down to y 62; both share the
    // base at y 38, which the brass pivot then covers.
    FillFlat(
        c, 20, 10, 56, 40, [](float x, float y) { return Triangle(x, y, 38, 14, 33, 38, 43, 38); },
        Rgb(0.85f, 0.12f, 0.10f));
    FillFlat(
        c, 20, 36, 56, 66, [](float x, float y) { return Triangle(x, y, 38, 62, 33, 38, 43, 38); },
        Rgb(0.15f, 0.25f, 0.55f));
    FillFlat(
        c, 30, 30, 46, 46, [](float x, float y) { return Circle(x, y, 38, 38, 3); }, kBrass);
    Highlight(c, 28, 26, 10, 6, 0.35f);
    return c;
}

Canvas Lantern()
{
    Canvas c(64, 110);
    FillFlat(
        c, 14, 0, 50, 30, [](float x, float y) { return Ring(x, y, 32, 18, 12, 4); }, Shade(kBrass, 0.8f));
    Fill(
        c, 10, 24, 54, 40, [](float x, float y) { return RoundBox(x, y, 12, 26, 52, 38, 4); }, Lit(kBrass, 32, 30, 20));
    Fill(
        c, 12, 36, 52, 92, [](float x, float y) { return RoundBox(x, y, 15, 38, 49, 90, 6); },
        [](float x, float y, float)
        {
            // The glass glows from pale yellow at (32, 64) to amber 26 pixels away and beyond.
            float g = Clamp01(1 - std::hypot(x - 32, y - 64) / 26);
            return MixRgb(Rgb(0.55f, 0.45f, 0.25f), Rgb(1.0f, 0.92f, 0.55f), g);
        });
    // Three bars at x 16, 32 and 48 are drawn over the glass, from y 38 to 90.
    for (float bx : {16.0f, 32.0f, 48.0f})
        FillFlat(
            c, bx - 3, 36, bx + 3, 92, [bx](float x, float y) { return Capsule(x, y, bx, 38, bx, 90, 1.5f); },
            Shade(kBrass, 0.7f));
    Fill(
        c, 8, 88, 56, 108, [](float x, float y) { return RoundBox(x, y, 10, 89, 54, 104, 4); },
        Lit(kBrass, 32, 94, 24));
    Highlight(c, 24, 56, 4, 14, 0.5f);
    return c;
}

Canvas Spyglass()
{
    Canvas c(140, 44);
    auto aTube = [](float, float y, float)
    {
        // The sine peaks at y 22, the tubes' shared centre line, so every section shades as a
        // cylinder from 0.75 to 1.3.
        float k = 0.75f + 0.55f * std::sin((y - 6) / 32 * kPi);
        return Shade(kBrass, k);
    };
    // Three sections, each narrower than the one before, overlap by 4 pixels at x 48 to 52 and 92
    // to 96.
    Fill(
        c, 0, 0, 140, 44, [](float x, float y) { return RoundBox(x, y, 4, 10, 52, 34, 3); }, aTube);
    Fill(
        c, 0, 0, 140, 44, [](float x, float y) { return RoundBox(x, y, 48, 13, 96, 31, 3); }, aTube);
    Fill(
        c, 0, 0, 140, 44, [](float x, float y) { return RoundBox(x, y, 92, 15, 136, 29, 3); }, aTube);
    // The wooden grip is drawn over the widest section, inside its ends.
    Fill(
        c, 0, 0, 140, 44, [](float x, float y) { return RoundBox(x, y, 10, 10, 40, 34, 2); }, Grain(kDarkWood, 5));
    // Lighter collars cover the two joints at x 50 and 94.
    for (float rx : {50.0f, 94.0f})
        FillFlat(
            c, rx - 3, 8, rx + 3, 36, [rx](float x, float y) { return RoundBox(x, y, rx - 2, 11, rx + 2, 33, 1); },
            Shade(kBrass, 1.2f));
    // The lens is a pale blue oval at the wide end.
    FillFlat(
        c, 0, 0, 10, 44, [](float x, float y) { return EllipseD(x, y, 5, 22, 3, 11); }, Rgb(0.45f, 0.75f, 0.9f));
    return c;
}

Canvas Helmet()
{
    Canvas c(110, 110);
    // The collar is drawn first so that the dome, centred at (55, 48), covers its top; the
    // faceplate and its glass come after.
    Fill(
        c, 0, 70, 110, 110, [](float x, float y) { return RoundBox(x, y, 12, 78, 98, 106, 8); },
        Lit(Shade(kBrass, 0.9f), 55, 90, 45));
    Fill(
        c, 0, 0, 110, 100, [](float x, float y) { return Circle(x, y, 55, 48, 42); }, Lit(kCopper, 55, 48, 42));
    Fill(
        c, 20, 20, 90, 80, [](float x, float y) { return Circle(x, y, 55, 50, 22); }, Lit(kBrass, 55, 50, 22));
    Fill(
        c, 20, 20, 90, 80, [](float x, float y) { return Circle(x, y, 55, 50, 17); },
        [](float x, float y, float)
        {
            // The glass darkens toward the lower right along the diagonal x + y.
            float g = Clamp01((x - 40 + y - 35) / 40);
            return MixRgb(Rgb(0.35f, 0.55f, 0.60f), Rgb(0.05f, 0.12f, 0.16f), g);
        });
    for (float gx : {49.0f, 61.0f})
        FillFlat(
            c, gx - 3, 30, gx + 3, 70, [gx](float x, float y) { return Capsule(x, y, gx, 34, gx, 66, 1.5f); },
            Shade(kBrass, 0.8f));
    for (int i = 0; i < 6; i++)
    {
        // Six bolts along the collar, at angles from 0.15 π to 0.85 π, spread from about x 20 to x
        // 90, with y varying by 2 pixels.
        float a = kPi * (0.15f + 0.14f * static_cast<float>(i));
        float bx = 55 - 34 * std::cos(a) * 1.15f, by = 92 - 2 * std::sin(a * 2);
        Fill(
            c, bx - 5, by - 5, bx + 5, by + 5, [=](float x, float y) { return Circle(x, y, bx, by, 3.5f); },
            Lit(Shade(kBrass, 1.1f), bx, by, 3.5f));
    }
    Highlight(c, 38, 26, 12, 7, 0.4f);
    return c;
}

// The scene's result picture: the helmet found, rocking on the sand while a
// glint sweeps its porthole and bubbles rise from its valve. A 6 x 6 sheet of
// 120 x 120 cels, one cel after the other in reading order, the loop closing
// on itself (the result dialog plays it cel by cel).
constexpr int kHelmetCel = 120;
constexpr int kHelmetCels = 36;

Canvas HelmetSheet()
{
    Canvas aSheet(kHelmetCel * 6, kHelmetCel * 6);
    // Each cel paints a fresh Helmet, so the glint of one cel never carries into the next.
    for (int f = 0; f < kHelmetCels; f++)
    {
        // aPhase makes one full turn over the 36 cels, so a 37th cel would match the first and the
        // loop has no jump.
        float aPhase = 2 * kPi * static_cast<float>(f) / kHelmetCels;
        Canvas aHelmet = Helmet();
        // The glint crosses the porthole in the first half of the loop.
        float aSweep = static_cast<float>(f) / (kHelmetCels / 2);
        // kHelmetCels / 2 is integer 18, so only cels 0 to 17 get a glint; its opacity, sin(aSweep
        // π), is 0 at cel 0 and peaks at cel 9.
        if (aSweep < 1)
            Highlight(aHelmet, 38 + 34 * aSweep, 38 + 20 * aSweep, 5, 9, 0.55f * std::sin(aSweep * kPi));
        // Cels fill the sheet row by row: cel 7 has its origin at (120, 120).
        int ox = f % 6 * kHelmetCel, oy = f / 6 * kHelmetCel;
        // Rock about the middle of the base, bob a little; each sheet pixel
        // samples the helmet picture bilinearly (premultiplied).
        float anAngle = 0.10f * std::sin(aPhase);
        // The rocking angle reaches ±0.10 radians once per loop, while the bob of up to 3 pixels
        // goes through two full waves.
        float aBob = 3 * std::sin(2 * aPhase);
        float ca = std::cos(anAngle), sa = std::sin(anAngle);
        const float px = 55, py = 100;
        for (int y = 0; y < kHelmetCel; y++)
            for (int x = 0; x < kHelmetCel; x++)
            {
                // Each sheet pixel is mapped back into the helmet picture: its offset from the
                // pivot (60, 108 + aBob) is rotated by anAngle about (55, 100), and the 0.5 shifts
                // convert pixel centres back to indices for the four corner samples.
                float dx = static_cast<float>(x) + 0.5f - 60, dy = static_cast<float>(y) + 0.5f - (108 + aBob);
                float sx = ca * dx + sa * dy + px - 0.5f, sy = -sa * dx + ca * dy + py - 0.5f;
                int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
                float fx = sx - static_cast<float>(ix), fy = sy - static_cast<float>(iy);
                Pixel aSum;
                for (int k = 0; k < 4; k++)
                {
                    int qx = ix + (k & 1), qy = iy + (k >> 1);
                    if (qx < 0 || qy < 0 || qx >= aHelmet.Width() || qy >= aHelmet.Height())
                        continue;
                    // Bilinear weights; corners outside the helmet picture are skipped, so the sum
                    // is less than 1 near its edges.
                    float w = ((k & 1) != 0 ? fx : 1 - fx) * ((k >> 1) != 0 ? fy : 1 - fy);
                    const Pixel& q = aHelmet.At(qx, qy);
                    aSum.mRed += q.mRed * q.mAlpha * w;
                    aSum.mGreen += q.mGreen * q.mAlpha * w;
                    aSum.mBlue += q.mBlue * q.mAlpha * w;
                    aSum.mAlpha += q.mAlpha * w;
                }
                // Pixels that no helmet sample reaches leave the sheet as it was.
                if (aSum.mAlpha <= 0)
                    continue;
                // Dividing by the summed alpha undoes the premultiplication, so transparent
                // neighbours do not darken the edge colour; the alpha then serves as the blend
                // weight.
                Pixel aColor{aSum.mRed / aSum.mAlpha, aSum.mGreen / aSum.mAlpha, aSum.mBlue / aSum.mAlpha, 1};
                aSheet.Blend(ox + x, oy + y, aColor, Clamp01(aSum.mAlpha));
            }
        // Three bubbles on their way up from the valve, each a third of the
        // loop behind the one before.
        for (int b = 0; b < 3; b++)
        {
            // Each bubble's place in its rise, offset by a third per bubble and wrapped into 0..1:
            // cel 30 gives bubble 1 the value 0.833 + 0.333, which wraps to 0.167.
            float t = std::fmod(static_cast<float>(f) / kHelmetCels + static_cast<float>(b) / 3, 1.0f);
            float bx = static_cast<float>(ox) + 84 + 4 * std::sin(t * 4 * kPi + static_cast<float>(b));
            // A bubble rises from 40 to 4 pixels below the cel's top and grows from a radius of
            // 3.5 to 6.5, wobbling by ±4 pixels through two waves on the way.
            float by = static_cast<float>(oy) + 40 - 36 * t;
            float r = 3.5f + 3 * t;
            // Opacity holds at 0.9 until t reaches 0.75 and then fades to 0 at the top; t 0.875
            // gives 0.45.
            float anOpacity = 0.9f * Clamp01((1 - t) * 4);
            // A faint filled disc at 0.3 of the opacity, a brighter rim ring 1.6 pixels wide, and
            // a small highlight toward the upper left make each bubble.
            Fill(
                aSheet, bx - r - 1, by - r - 1, bx + r + 1, by + r + 1,
                [=](float x, float y) { return Circle(x, y, bx, by, r); },
                [](float, float, float) { return Rgb(0.75f, 0.9f, 1.0f); }, anOpacity * 0.3f);
            Fill(
                aSheet, bx - r - 1, by - r - 1, bx + r + 1, by + r + 1,
                [=](float x, float y) { return Ring(x, y, bx, by, r, 1.6f); },
                [](float, float, float) { return Rgb(0.85f, 0.95f, 1.0f); }, anOpacity);
            Highlight(aSheet, bx - r * 0.35f, by - r * 0.35f, r * 0.3f, r * 0.3f, anOpacity * 0.8f);
        }
    }
    return aSheet;
}

// A seahorse of circles along its curve, head on the left (or the right with theMirror).
Canvas Seahorse(bool theMirror, const Pixel& theColor)
{
    Canvas c(56, 96);
    // X mirrors an x coordinate across the 56-pixel width when theMirror is set; every shape below
    // passes its x through it.
    auto X = [theMirror](float x) { return theMirror ? 56 - x : x; };
    Fill(
        c, 0, 0, 56, 96,
        [=](float x, float y)
        {
            float d = 1e9f;
            // 41 overlapping circles trace the curve; the union of their distances gives the body.
            for (int i = 0; i <= 40; i++)
            {
                float t = static_cast<float>(i) / 40;
                float px, py;
                // The first 60% of t runs down from y 20 to 75, bulging up to 10 pixels to the
                // right; the rest curls the tail through 1.6 π.
                if (t < 0.6f)
                {
                    px = 30 + 10 * std::sin(t / 0.6f * kPi);
                    py = 20 + 55 * t / 0.6f;
                }
                else
                {
                    float a = (t - 0.6f) / 0.4f * 1.6f * kPi;
                    px = 30 - 9 * std::sin(a);
                    py = 75 + 9 * (1 - std::cos(a)) * 0.6f;
                }
                // The radius grows from 9 to 12 over the first 30%, then tapers from 13.5 to 1.5
                // at the tail's tip.
                float r = t < 0.3f ? 9 + 3 * t / 0.3f : 12 * (1 - (t - 0.3f) / 0.7f) + 1.5f;
                d = std::min(d, Circle(x, y, X(px), py, r));
            }
            // Head circle, snout and crest are added to the body.
            d = std::min(d, Circle(x, y, X(26), 14, 9));
            d = std::min(d, Capsule(x, y, X(24), 16, X(8), 20, 3.5f));
            d = std::min(d, Triangle(x, y, X(30), 6, X(36), 2, X(34), 12));
            return d;
        },
        [=](float x, float y, float theDepth)
        {
            float aStripe = 0.85f + 0.15f * std::sin(y * 0.9f);
            return Shade(theColor,
                         aStripe * (0.75f + 0.35f * Clamp01(theDepth / 4)) + 0.1f * Noise(x * 0.3f, y * 0.3f, 3));
        });
    // A lighter fin on the back, drawn at 0.8 opacity.
    FillFlat(
        c, 0, 0, 56, 40, [=](float x, float y) { return Capsule(x, y, X(40), 40, X(48), 52, 4); },
        Shade(theColor, 1.15f), 0.8f);
    FillFlat(
        c, 0, 0, 56, 30, [=](float x, float y) { return Circle(x, y, X(24), 12, 2.2f); }, Rgb(0.05f, 0.05f, 0.05f));
    return c;
}

Canvas Hammer()
{
    Canvas c(110, 56);
    // The handle slants from (10, 40) up to (80, 22), with grain along x.
    Fill(
        c, 0, 0, 110, 56, [](float x, float y) { return Capsule(x, y, 10, 40, 80, 22, 5); }, Grain(kWood, 11));
    Fill(
        c, 60, 0, 110, 56,
        [](float x, float y)
        {
            // The head, turned across the handle.
            float cx = 84, cy = 20, a = -0.25f;
            // The point is rotated by −0.25 radians into the head's own frame, centred on (84,
            // 20).
            float u = (x - cx) * std::cos(a) + (y - cy) * std::sin(a);
            float v = -(x - cx) * std::sin(a) + (y - cy) * std::cos(a);
            // u and v are passed swapped, so the box's 36-pixel side lies across the handle and
            // its 16-pixel side along it.
            return RoundBox(v, u, -18, -8, 18, 8, 2);
        },
        [](float x, float y, float theDepth)
        { return Shade(kIron, 0.9f + 0.5f * Clamp01(theDepth / 5) + 0.2f * Noise(x * 0.2f, y * 0.2f, 4)); });
    return c;
}

Canvas Clock()
{
    Canvas c(76, 84);
    // The hanging ring is drawn first, so the case covers its lower part.
    FillFlat(
        c, 28, 0, 48, 16, [](float x, float y) { return Ring(x, y, 38, 7, 5, 3); }, kBrass);
    Fill(
        c, 0, 6, 76, 84, [](float x, float y) { return Circle(x, y, 38, 46, 34); }, Lit(kBrass, 38, 46, 34));
    FillFlat(
        c, 0, 6, 76, 84, [](float x, float y) { return Circle(x, y, 38, 46, 27); }, Rgb(0.97f, 0.95f, 0.88f));
    for (int i = 0; i < 12; i++)
    {
        float a = static_cast<float>(i) * kPi / 6;
        // Every third tick, at the 12, 3, 6 and 9 positions, starts at radius 19 instead of 22 and
        // so is twice as long.
        float r0 = i % 3 == 0 ? 19.0f : 22.0f;
        float x0 = 38 + r0 * std::cos(a), y0 = 46 + r0 * std::sin(a);
        float x1 = 38 + 25 * std::cos(a), y1 = 46 + 25 * std::sin(a);
        FillFlat(
            c, 8, 16, 68, 76, [=](float x, float y) { return Capsule(x, y, x0, y0, x1, y1, 1); },
            Rgb(0.15f, 0.12f, 0.1f));
    }
    // One hand runs 18 pixels straight up from the centre, the other down and to the right to (50,
    // 52); the brass cap covers where they meet.
    FillFlat(
        c, 20, 20, 56, 66, [](float x, float y) { return Capsule(x, y, 38, 46, 38, 28, 1.6f); }, Rgb(0.1f, 0.1f, 0.1f));
    FillFlat(
        c, 20, 20, 66, 66, [](float x, float y) { return Capsule(x, y, 38, 46, 50, 52, 1.6f); }, Rgb(0.1f, 0.1f, 0.1f));
    FillFlat(
        c, 30, 38, 46, 54, [](float x, float y) { return Circle(x, y, 38, 46, 2.5f); }, kBrass);
    Highlight(c, 28, 34, 10, 6, 0.35f);
    return c;
}

Canvas Bulb()
{
    Canvas c(44, 76);
    // The glass is the union of a round globe and a neck box, glowing from (22, 24) outward, at a
    // fixed alpha of 0.85.
    Fill(
        c, 0, 0, 44, 56,
        [](float x, float y) { return std::min(Circle(x, y, 22, 22, 19), RoundBox(x, y, 13, 28, 31, 50, 5)); },
        [](float x, float y, float)
        {
            float g = Clamp01(1 - std::hypot(x - 22, y - 24) / 20);
            Pixel p = MixRgb(Rgb(0.75f, 0.82f, 0.80f), Rgb(1.0f, 0.98f, 0.8f), g);
            p.mAlpha = 0.85f;
            return p;
        });
    // Two filaments lead from posts at x 17 and 27 up to the point (22, 20).
    FillFlat(
        c, 10, 10, 34, 40, [](float x, float y) { return Capsule(x, y, 17, 36, 22, 20, 1); }, Rgb(0.55f, 0.45f, 0.3f));
    FillFlat(
        c, 10, 10, 34, 40, [](float x, float y) { return Capsule(x, y, 27, 36, 22, 20, 1); }, Rgb(0.55f, 0.45f, 0.3f));
    // The sine in y, with a period of about 5.2 pixels, draws the screw thread as light and dark
    // bands.
    Fill(
        c, 10, 46, 34, 76, [](float x, float y) { return RoundBox(x, y, 13, 48, 31, 68, 3); },
        [](float, float y, float) { return Shade(Rgb(0.75f, 0.75f, 0.72f), 0.75f + 0.35f * std::sin(y * 1.2f)); });
    FillFlat(
        c, 14, 64, 30, 76, [](float x, float y) { return Circle(x, y, 22, 70, 4); }, Rgb(0.25f, 0.22f, 0.2f));
    Highlight(c, 14, 15, 4, 7, 0.6f);
    return c;
}

Canvas Keys()
{
    Canvas c(84, 56);
    // Each call fills the whole canvas c, captured by reference, with one key; a later key is
    // painted over an earlier one.
    auto aKey = [&c](float bx, float by, float theAngle, const Pixel& theColor)
    {
        float ca = std::cos(theAngle), sa = std::sin(theAngle);
        Fill(
            c, 0, 0, 84, 56,
            [=](float x, float y)
            {
                // The point is rotated into the key's frame, so the key lies along u, starting
                // from its bow at (bx, by).
                float u = (x - bx) * ca + (y - by) * sa, v = -(x - bx) * sa + (y - by) * ca;
                // The bow ring (radius 7, width 4), the shaft from u 8 to 40, and two bits hanging
                // below its end.
                float d = Ring(u, v, 0, 0, 7, 4);
                d = std::min(d, Capsule(u, v, 8, 0, 40, 0, 2.2f));
                d = std::min(d, RoundBox(u, v, 30, 0, 36, 9, 1));
                d = std::min(d, RoundBox(u, v, 37, 0, 41, 7, 1));
                return d;
            },
            [theColor](float x, float y, float theDepth)
            { return Shade(theColor, 0.8f + 0.4f * Clamp01(theDepth / 2) + 0.15f * Noise(x * 0.3f, y * 0.3f, 8)); });
    };
    // The key ring is drawn first, so both keys lie over it.
    FillFlat(
        c, 0, 0, 84, 56, [](float x, float y) { return Ring(x, y, 18, 20, 12, 3); }, Shade(kIron, 1.3f));
    aKey(22, 30, 0.35f, kBrass);
    aKey(28, 24, -0.25f, Shade(kIron, 1.5f));
    return c;
}

Canvas YellowTang()
{
    Canvas c(96, 76);
    auto aYellow = [](float x, float y, float theDepth)
    {
        Pixel p =
            Shade(Rgb(1.0f, 0.85f, 0.1f), 0.8f + 0.3f * Clamp01(theDepth / 6) + 0.08f * Noise(x * 0.2f, y * 0.2f, 2));
        return p;
    };
    Fill(
        c, 0, 0, 96, 76,
        [](float x, float y)
        {
            // The body is a circle (equal radii) with a fin triangle above, one below and a snout
            // capsule on the left.
            float d = EllipseD(x, y, 44, 38, 30, 30);
            d = std::min(d, Triangle(x, y, 16, 10, 66, 8, 40, 30));
            d = std::min(d, Triangle(x, y, 16, 66, 66, 68, 40, 46));
            d = std::min(d, Capsule(x, y, 10, 38, 22, 38, 6));
            return d;
        },
        aYellow);
    // The tail is a separate triangle on the right, from x 70 to 94, painted with the same yellow.
    Fill(
        c, 70, 10, 96, 66, [](float x, float y) { return Triangle(x, y, 70, 38, 94, 18, 94, 58); }, aYellow);
    // A small white oval at (73, 38), between the body and the tail.
    FillFlat(
        c, 66, 30, 80, 46, [](float x, float y) { return EllipseD(x, y, 73, 38, 3, 6); }, Rgb(1, 1, 1));
    // The eye, then a small white glint slightly up and to the left of its centre.
    FillFlat(
        c, 20, 24, 40, 44, [](float x, float y) { return Circle(x, y, 26, 32, 5); }, Rgb(0.1f, 0.1f, 0.1f));
    FillFlat(
        c, 20, 24, 40, 44, [](float x, float y) { return Circle(x, y, 25, 31, 1.5f); }, Rgb(1, 1, 1));
    return c;
}

Canvas Ball()
{
    Canvas c(64, 64);
    // Three colours, each followed by white, make six slices.
    const Pixel kColors[] = {Rgb(0.9f, 0.15f, 0.15f), Rgb(1, 1, 1), Rgb(0.15f, 0.35f, 0.85f), Rgb(1, 1, 1),
                             Rgb(1.0f, 0.85f, 0.1f),  Rgb(1, 1, 1)};
    Fill(
        c, 0, 0, 64, 64, [](float x, float y) { return Circle(x, y, 32, 32, 29); },
        [&kColors](float x, float y, float)
        {
            // The angle is measured around (32, 40), 8 pixels below the disc's centre, so the
            // slices meet below the middle; adding π makes the range 0 to 2 π.
            float a = std::atan2(y - 40, x - 32) + kPi;
            // The angle times 6 / (2 π) falls in 0..6; an angle of exactly 2 π would give 6, which
            // % 6 turns back into slice 0.
            int k = static_cast<int>(a / (2 * kPi) * 6) % 6;
            // Shading uses the same up-left light as Lit, with a weaker falloff of 0.45.
            float lx = (x - 32) / 29 + 0.35f, ly = (y - 32) / 29 + 0.4f;
            return Shade(kColors[k], 1.2f - 0.45f * std::sqrt(lx * lx + ly * ly));
        });
    Highlight(c, 22, 20, 8, 5, 0.6f);
    return c;
}

// The moray eel leaning out of its hole to the left: resting, lunging with
// its mouth wide, or busy with a rubber fish.
Canvas Murene(int theState)
{
    Canvas c(230, 120);
    // State 1 moves the head 22 pixels left and opens the mouth 14 pixels; state 2 opens it 8
    // pixels for the fish; any other state rests with the mouth at 3.
    float aLunge = theState == 1 ? 22.0f : 0.0f;
    float aMouth = theState == 1 ? 14.0f : (theState == 2 ? 8.0f : 3.0f);
    auto aBody = [=](float x, float y)
    {
        float d = 1e9f;
        for (int i = 0; i <= 30; i++)
        {
            float t = static_cast<float>(i) / 30;
            // 31 circles run from x 200 (the tail end, in the hole) to the head at 40 − aLunge,
            // arching up by 30 pixels and wiggling by 6, with radii from 14 to 18 and back.
            float px = Mix(200, 40 - aLunge, t);
            float py = 80 - 30 * std::sin(t * kPi * 0.9f) + 6 * std::sin(t * 9);
            float r = 14 + 4 * std::sin(t * kPi);
            d = std::min(d, Circle(x, y, px, py, r));
        }
        // The head oval grows taller as the mouth opens, by 0.3 of aMouth.
        d = std::min(d, EllipseD(x, y, 34 - aLunge, 60, 24, 14 + aMouth * 0.3f));
        // The open mouth is cut away.
        float aCut = Triangle(x, y, 6 - aLunge, 60 - aMouth, 6 - aLunge, 60 + aMouth, 34 - aLunge, 61);
        // max with the negated triangle removes its inside from the shape; the triangle's tip is
        // at (34 − aLunge, 61) and its open side at x 6 − aLunge spans 60 ± aMouth.
        return std::max(d, -aCut);
    };
    Fill(c, 0, 0, 230, 120, aBody,
         [](float x, float y, float theDepth)
         {
             Pixel aGreen = Rgb(0.33f, 0.45f, 0.16f);
             float aSpots = Fbm(x * 0.12f, y * 0.12f, 17);
             // Where the noise passes 0.6, the green jumps 70% of the way to pale yellow, giving
             // hard-edged spots.
             Pixel p = MixRgb(aGreen, Rgb(0.75f, 0.72f, 0.35f), aSpots > 0.6f ? 0.7f : 0.0f);
             return Shade(p, 0.65f + 0.5f * Clamp01(theDepth / 8));
         });
    // The fin along the back.
    FillFlat(
        c, 40, 20, 200, 90,
        [=](float x, float y)
        {
            // The fin follows the body's arch for x 60 to 200, 17 pixels above it; it does not use
            // aLunge, and outside that span it returns a far distance, so nothing is drawn there.
            float t = (x - 60) / 140;
            if (t < 0 || t > 1)
                return 1e9f;
            float aTop = 80 - 30 * std::sin((1 - t) * kPi * 0.9f) + 6 * std::sin((1 - t) * 9) - 17;
            // A band 7 pixels thick, below the curve aTop and above aTop − 7.
            return std::max(y - aTop, aTop - 7 - y);
        },
        Rgb(0.42f, 0.55f, 0.22f), 0.8f);
    // A yellow eye ring and a dark pupil above the mouth, moving with the lunge.
    FillFlat(
        c, 0, 40, 80, 80, [=](float x, float y) { return Circle(x, y, 38 - aLunge, 52, 4); }, Rgb(0.95f, 0.85f, 0.3f));
    FillFlat(
        c, 0, 40, 80, 80, [=](float x, float y) { return Circle(x, y, 38 - aLunge, 52, 2); }, Rgb(0.05f, 0.05f, 0.05f));
    for (int i = 0; i < 4; i++)
    {
        // Four small teeth 5 pixels apart hang from the upper jaw line at 61 − aMouth.
        float tx = 12 - aLunge + 5 * static_cast<float>(i);
        FillFlat(
            c, 0, 40, 80, 80,
            [=](float x, float y)
            { return Triangle(x, y, tx, 61 - aMouth, tx + 3, 61 - aMouth, tx + 1.5f, 64 - aMouth * 0.6f); },
            Rgb(1, 1, 0.95f));
    }
    // The rubber fish's body and tail extend past the canvas's left edge, where Fill clips them.
    if (theState == 2)
    {
        // A yellow rubber fish in its jaws.
        Fill(
            c, 0, 40, 60, 90,
            [](float x, float y)
            { return std::min(EllipseD(x, y, 20, 64, 15, 9), Triangle(x, y, 2, 64, -8, 54, -8, 74)); },
            Lit(Rgb(1.0f, 0.8f, 0.1f), 20, 64, 15));
        FillFlat(
            c, 20, 55, 36, 70, [](float x, float y) { return Circle(x, y, 28, 62, 2); }, Rgb(0.1f, 0.1f, 0.1f));
    }
    return c;
}

// A ship's wheel lying in the sand; a bag tied to it fills with air.
Canvas Wheel(int theState)
{
    Canvas c(160, 160);
    auto aWood = Grain(kWood, 21);
    for (int i = 0; i < 8; i++)
    {
        // Eight spokes, one every 45 degrees plus 0.2, run from radius 14 out to 72 around the
        // centre (80, 84).
        float a = static_cast<float>(i) * kPi / 4 + 0.2f;
        float x0 = 80 + 14 * std::cos(a), y0 = 84 + 14 * std::sin(a);
        float x1 = 80 + 72 * std::cos(a), y1 = 84 + 72 * std::sin(a);
        Fill(
            c, 0, 0, 160, 160,
            [=](float x, float y)
            {
                // Each spoke also gets a thicker handle from radius 58 out to its end.
                return std::min(Capsule(x, y, x0, y0, x1, y1, 3.5f),
                                Capsule(x, y, 80 + 58 * std::cos(a), 84 + 58 * std::sin(a), x1, y1, 5.5f));
            },
            aWood);
    }
    // The rim, at radius 48 and 11 pixels wide, is drawn over the spokes with vertical grain; the
    // brass hub goes on top.
    Fill(
        c, 0, 0, 160, 160, [](float x, float y) { return Ring(x, y, 80, 84, 48, 11); }, Grain(kWood, 22, true));
    Fill(
        c, 0, 0, 160, 160, [](float x, float y) { return Circle(x, y, 80, 84, 15); }, Lit(kBrass, 80, 84, 15));
    // State 1 gives a bag with a radius of 20 centred at y 36, state 2 a fuller one with a radius
    // of 30 at y 28; any state above 2 draws the state 2 bag.
    if (theState >= 1)
    {
        float r = theState == 1 ? 20.0f : 30.0f;
        float cy = theState == 1 ? 36.0f : 28.0f;
        // The string runs from just inside the bag's bottom (y 54 for state 1, 56 for state 2)
        // down to the hub at y 80, before the bag is drawn over its top.
        FillFlat(
            c, 60, 10, 100, 90, [=](float x, float y) { return Capsule(x, y, 80, cy + r - 2, 80, 80, 1.5f); },
            Rgb(0.8f, 0.75f, 0.6f));
        Fill(
            c, 30, 0, 130, 80, [=](float x, float y) { return EllipseD(x, y, 80, cy, r * 0.9f, r); },
            [=](float x, float y, float)
            {
                // A white sheen centred just left of the bag's middle and above it, at a fixed
                // alpha of 0.75.
                float g = Clamp01(1 - std::hypot(x - 72, y - cy + 6) / r);
                Pixel p = MixRgb(Rgb(0.70f, 0.82f, 0.85f), Rgb(1, 1, 1), g);
                p.mAlpha = 0.75f;
                return p;
            });
    }
    return c;
}

// The wheel's whole disc: a click between its spokes still hits the wheel.
Canvas WheelDisc()
{
    Canvas c(160, 160);
    // The disc's radius of 72 is the length of the spokes, so the disc covers the whole wheel
    // including its handles.
    FillFlat(
        c, 0, 0, 160, 160, [](float x, float y) { return Circle(x, y, 80, 84, 72); }, Rgb(1, 1, 1));
    return c;
}

// A cabin door with iron bands and a small round window; opened, only the
// panel swung toward its hinges is left.
Canvas Door(bool isOpened)
{
    Canvas c(170, 336);
    // The opened picture keeps only a strip from x 4 to 40; its top edge drops from y 4 to 22
    // across the strip and its bottom edge rises from 332 to 314, so it narrows like a door seen
    // edge-on.
    if (isOpened)
    {
        Fill(
            c, 0, 0, 44, 336,
            [](float x, float y)
            {
                float aTop = 4 + 18 * x / 40, aBottom = 332 - 18 * x / 40;
                return std::max(std::max(4 - x, x - 40), std::max(aTop - y, y - aBottom));
            },
            [](float x, float y, float theDepth) { return Shade(Grain(kWood, 31, true)(x, y, theDepth), 0.7f); });
        return c;
    }
    Fill(
        c, 0, 0, 170, 336, [](float x, float y) { return RoundBox(x, y, 4, 4, 166, 332, 6); },
        [](float x, float y, float theDepth)
        {
            // fmod gives 0..40.5; where it is below 1 or above 39, a dark seam is drawn, so the
            // 162-pixel face from x 4 to 166 splits into four planks of 40.5.
            float aSeam = std::fabs(std::fmod(x - 4, 40.5f) - 20) > 19 ? 0.6f : 1.0f;
            return Shade(Grain(kWood, 31, true)(x, y, theDepth), aSeam);
        });
    // Two iron bands, 16 pixels tall, centred at y 40 and 290.
    for (float by : {40.0f, 290.0f})
        Fill(
            c, 0, by - 12, 170, by + 12, [by](float x, float y) { return RoundBox(x, y, 4, by - 8, 166, by + 8, 2); },
            [](float x, float y, float) { return Shade(kIron, 0.9f + 0.3f * Fbm(x * 0.1f, y * 0.3f, 41)); });
    // The window's brass ring covers radii from 25.5 to 34.5 around (85, 115); the glass disc, 26
    // in radius, is drawn over its inner edge.
    Fill(
        c, 40, 70, 130, 160, [](float x, float y) { return Ring(x, y, 85, 115, 30, 9); }, Lit(kBrass, 85, 115, 34));
    Fill(
        c, 40, 70, 130, 160, [](float x, float y) { return Circle(x, y, 85, 115, 26); },
        [](float x, float y, float)
        { return MixRgb(Rgb(0.25f, 0.45f, 0.5f), Rgb(0.05f, 0.12f, 0.15f), Clamp01((x - 65 + y - 95) / 50)); });
    // The round brass handle at (145, 185).
    Fill(
        c, 130, 170, 160, 200, [](float x, float y) { return Circle(x, y, 145, 185, 8); }, Lit(kBrass, 145, 185, 8));
    return c;
}

// A cabinet door on the hull wall; opened, the door stands aside on its hinges.
Canvas DoorBort(bool isOpened)
{
    Canvas c(170, 232);
    if (isOpened)
    {
        // As with Door, only a tapering strip is left, here from x 2 to 34, narrowing by 14 pixels
        // at the top and the bottom.
        Fill(
            c, 0, 0, 40, 232,
            [](float x, float y)
            {
                float aTop = 4 + 14 * x / 34, aBottom = 228 - 14 * x / 34;
                return std::max(std::max(2 - x, x - 34), std::max(aTop - y, y - aBottom));
            },
            [](float x, float y, float theDepth) { return Shade(Grain(kWood, 51, true)(x, y, theDepth), 0.75f); });
        return c;
    }
    Fill(
        c, 0, 0, 170, 232, [](float x, float y) { return RoundBox(x, y, 4, 4, 166, 228, 5); }, Grain(kWood, 51, true));
    Fill(
        c, 0, 0, 170, 232,
        [](float x, float y)
        {
            // The outer box minus the inner one leaves a raised frame 8 pixels wide, in darker,
            // slightly brightened wood.
            float aOuter = RoundBox(x, y, 22, 22, 148, 210, 4);
            return std::max(aOuter, -RoundBox(x, y, 30, 30, 140, 202, 3));
        },
        [](float x, float y, float d) { return Shade(Grain(kDarkWood, 52, true)(x, y, d), 1.1f); });
    // The brass knob at (150, 116) on the right.
    Fill(
        c, 132, 100, 160, 132, [](float x, float y) { return Circle(x, y, 150, 116, 7); }, Lit(kBrass, 150, 116, 7));
    return c;
}

Canvas OxygenTank()
{
    Canvas c(48, 84);
    // The tank's body, rounded with a radius of 14 and shaded as a cylinder across x 8 to 40, then
    // a white band, the valve and a red handle bar on top.
    Fill(
        c, 0, 16, 48, 84, [](float x, float y) { return RoundBox(x, y, 8, 20, 40, 82, 14); },
        [](float x, float, float)
        { return Shade(Rgb(0.25f, 0.65f, 0.95f), 0.7f + 0.55f * std::sin((x - 8) / 32 * kPi)); });
    FillFlat(
        c, 8, 40, 40, 54, [](float x, float y) { return RoundBox(x, y, 8, 42, 40, 52, 1); }, Rgb(0.96f, 0.96f, 0.96f));
    Fill(
        c, 14, 4, 34, 24, [](float x, float y) { return RoundBox(x, y, 19, 8, 29, 22, 2); },
        Lit(Rgb(0.7f, 0.7f, 0.72f), 24, 14, 8));
    FillFlat(
        c, 4, 0, 44, 14, [](float x, float y) { return Capsule(x, y, 12, 8, 36, 8, 3); }, Rgb(0.85f, 0.15f, 0.12f));
    Highlight(c, 16, 60, 3, 14, 0.5f);
    return c;
}

Canvas Coin()
{
    Canvas c(40, 40);
    Fill(
        c, 0, 0, 40, 40, [](float x, float y) { return Circle(x, y, 20, 20, 18); },
        Lit(Rgb(1.0f, 0.78f, 0.2f), 20, 20, 18));
    FillFlat(
        c, 0, 0, 40, 40, [](float x, float y) { return Ring(x, y, 20, 20, 14, 1.6f); }, Rgb(0.75f, 0.52f, 0.1f));
    FillFlat(
        c, 0, 0, 40, 40,
        [](float x, float y)
        {
            float d = 1e9f;
            // Five points at radius 9, the first straight up; each triangle's base sits at radius
            // 3.5, 0.63 radians to either side.
            for (int i = 0; i < 5; i++)
            {
                float a = -kPi / 2 + static_cast<float>(i) * 2 * kPi / 5;
                d = std::min(d, Triangle(x, y, 20 + 9 * std::cos(a), 20 + 9 * std::sin(a),
                                         20 + 3.5f * std::cos(a + 0.63f), 20 + 3.5f * std::sin(a + 0.63f),
                                         20 + 3.5f * std::cos(a - 0.63f), 20 + 3.5f * std::sin(a - 0.63f)));
            }
            // The centre disc fills the pentagon that the five triangles leave open between them.
            return std::min(d, Circle(x, y, 20, 20, 3.6f));
        },
        Rgb(0.85f, 0.6f, 0.12f));
    Highlight(c, 14, 13, 5, 3, 0.6f);
    return c;
}

// A zone's highlight: a soft glowing oval over the place an item is used.
Canvas ZoneGlow(int w, int h)
{
    Canvas c(w, h);
    float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            // d is the distance from the centre in units of the half sizes, so it reaches 1 at the
            // edge of the oval that touches the picture's sides.
            float d = std::hypot((static_cast<float>(x) + 0.5f - cx) / cx, (static_cast<float>(y) + 0.5f - cy) / cy);
            // A ring peaks at d 0.85 with alpha 0.8 and fades within 0.15 on either side, over a
            // faint fill that reaches 0.153 at the centre. For example, d 0.75 gives about 0.27 +
            // 0.02 = 0.29, and from d 1 onward the alpha is 0, so the corners stay empty.
            float a = Clamp01(1 - std::fabs(d - 0.85f) / 0.15f) * 0.8f + Clamp01(0.85f - d) * 0.18f;
            if (a > 0)
                c.At(x, y) = Pixel{0.75f, 1.0f, 0.85f, a};
        }
    return c;
}

// --- the hold ---------------------------------------------------------------------

// Planked walls between curved ribs, a planked floor with sand drifts, a lit
// porthole, the doorway and the cabinet recess behind their doors, the hole
// of the eel, barrels and crates, light from above and a blue-green haze.
Canvas Hold()
{
    Canvas c(1024, 768);
    const Pixel kWall = Rgb(0.46f, 0.30f, 0.17f);
    // The first pass paints every pixel: the wall above y 560 and the floor below it; the later
    // Fill calls draw over it.
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++)
        {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            Pixel p;
            if (fy < 560)
            {
                // Wall planks, 28 pixels high, with seams and grain.
                float aRow = std::floor(fy / 28);
                // Each 28-pixel row starts with a 2-pixel dark seam.
                float aSeam = std::fmod(fy, 28.0f) < 2 ? 0.55f : 1.0f;
                // Vertical joints 2 pixels wide, every 260 pixels, shifted 137 pixels per row so
                // they stagger.
                float aJoint = std::fmod(fx + aRow * 137, 260.0f) < 2 ? 0.6f : 1.0f;
                float g = 0.75f + 0.4f * Fbm(fx * 0.01f, fy * 0.2f + aRow * 3, 61);
                // Each row gets its own brightness from Hash, from 0.85 to 1.0 of the grain's
                // value.
                p = Shade(kWall, g * aSeam * aJoint * (0.85f + 0.15f * Hash(static_cast<int>(aRow), 0, 62)));
            }
            else
            {
                // Floor planks running into the depth.
                float t = (fy - 560) / 208;
                // t goes from 0 at the back of the floor (y 560) to 1 at the bottom; dividing by
                // 0.6 + 0.4 t makes the planks 42 pixels wide at the back and 70 at the front,
                // converging toward x 512.
                float u = (fx - 512) / (0.6f + 0.4f * t);
                // Adding 4000 keeps fmod's argument positive: at the back, x 0 gives u of about
                // −853, and fmod of a negative value would be negative. The seams take 1.5 units
                // at each end of every 70.
                float aSeam = std::fabs(std::fmod(u + 4000, 70.0f) - 35) > 33.5f ? 0.55f : 1.0f;
                float g = 0.75f + 0.35f * Fbm(u * 0.2f, fy * 0.02f, 63);
                p = Shade(Rgb(0.52f, 0.35f, 0.20f), g * aSeam * (0.85f + 0.25f * t));
                // Sand covers the planks where the noise, raised toward the front by 0.25 t,
                // passes 0.6, fully from 1.0 upward, at up to 70%.
                float aSand = Fbm(fx * 0.008f, fy * 0.03f, 64) + 0.25f * t;
                p = MixRgb(p, Shade(Rgb(0.88f, 0.74f, 0.50f), 0.9f + 0.2f * Noise(fx * 0.3f, fy * 0.3f, 65)),
                           0.7f * Clamp01((aSand - 0.6f) * 2.5f));
            }
            c.At(x, y) = p;
        }
    // The ribs of the hull: dark beams bowing outward.
    for (float aRibX : {210.0f, 470.0f, 760.0f, 1010.0f})
        Fill(
            c, aRibX - 60, 0, aRibX + 40, 580,
            [aRibX](float x, float y)
            {
                // The rib's centre bows left by up to 34 pixels at y 290; the beam is 28 pixels
                // wide, and the fill box reaches 60 pixels left to hold it.
                float aBow = aRibX - 34 * std::sin(y / 580 * kPi);
                return std::fabs(x - aBow) - 14;
            },
            [](float x, float y, float theDepth) { return Shade(Grain(kDarkWood, 65, true)(x, y, theDepth), 0.9f); });
    // A beam along the ceiling and the floor's edge.
    Fill(
        c, 0, 0, 1024, 40, [](float, float y) { return std::fabs(y - 14) - 16; }, Grain(kDarkWood, 66));
    // The ceiling beam covers y −2 to 30, and this floor-edge beam y 553 to 571.
    Fill(
        c, 0, 548, 1024, 580, [](float, float y) { return std::fabs(y - 562) - 9; }, Grain(kDarkWood, 67));
    // The porthole with the sea beyond.
    Fill(
        c, 560, 130, 700, 270, [](float x, float y) { return Circle(x, y, 630, 200, 62); }, Lit(kBrass, 630, 200, 62));
    Fill(
        c, 560, 130, 700, 270, [](float x, float y) { return Circle(x, y, 630, 200, 48); },
        [](float x, float y, float)
        {
            // The sea grows from pale at the top of the glass (y 152) to deep blue at its bottom
            // (y 248), with a little noise.
            float g = Clamp01((y - 152) / 96);
            return MixRgb(Rgb(0.55f, 0.85f, 0.95f), Rgb(0.10f, 0.40f, 0.55f), g + 0.1f * Noise(x * 0.1f, y * 0.1f, 5));
        });
    // Eight bolts on the porthole's brass ring, at radius 55, one every 45 degrees.
    for (int i = 0; i < 8; i++)
    {
        float a = static_cast<float>(i) * kPi / 4;
        float bx = 630 + 55 * std::cos(a), by = 200 + 55 * std::sin(a);
        Fill(
            c, bx - 6, by - 6, bx + 6, by + 6, [=](float x, float y) { return Circle(x, y, bx, by, 3.5f); },
            Lit(Shade(kBrass, 0.8f), bx, by, 3.5f));
    }
    // The doorway behind the cabin door: a dark room with a little light.
    Fill(
        c, 810, 200, 1000, 570, [](float x, float y) { return RoundBox(x, y, 818, 214, 994, 562, 4); },
        [](float x, float y, float theDepth)
        {
            float g = Clamp01(1 - std::hypot(x - 905, y - 420) / 200);
            Pixel p = MixRgb(Rgb(0.02f, 0.04f, 0.06f), Rgb(0.06f, 0.17f, 0.20f), g);
            // The first 6 pixels inside the edge make a dark wooden frame; deeper in, the room is
            // near black with a faint glow around (905, 420).
            return theDepth < 6 ? Shade(kDarkWood, 0.8f) : p;
        });
    // The cabinet recess with its shelves.
    Fill(
        c, 250, 100, 430, 340, [](float x, float y) { return RoundBox(x, y, 253, 104, 427, 336, 3); },
        [](float x, float y, float theDepth)
        { return theDepth < 7 ? Shade(kDarkWood, 0.9f) : Shade(Grain(kDarkWood, 68)(x, y, theDepth), 0.6f); });
    // Three shelves across the recess, 8 pixels thick, at y 178, 254 and 326.
    for (float aShelf : {178.0f, 254.0f, 326.0f})
        Fill(
            c, 255, aShelf - 6, 425, aShelf + 6,
            [aShelf](float x, float y) { return RoundBox(x, y, 260, aShelf - 4, 420, aShelf + 4, 1); },
            Grain(kWood, 69));
    // The breach in the hull where the eel lives.
    Fill(
        c, 500, 560, 760, 720,
        [](float x, float y) { return EllipseD(x, y, 640, 640, 110, 62) + 6 * Noise(x * 0.08f, y * 0.08f, 70); },
        [](float x, float y, float theDepth)
        {
            // The noise added to the distance pulls the hole's edge inward unevenly by up to 6
            // pixels; the colour turns from the rim's wood to the dark depth over its first 12
            // pixels.
            Pixel aRim = Shade(kDarkWood, 0.7f);
            Pixel aDeep = MixRgb(Rgb(0.02f, 0.06f, 0.08f), Rgb(0.05f, 0.14f, 0.16f), Noise(x * 0.05f, y * 0.05f, 71));
            return MixRgb(aRim, aDeep, Clamp01(theDepth / 12));
        });
    // Barrels against the wall.
    for (float bx : {120.0f, 1000.0f})
        Fill(
            c, bx - 70, 380, bx + 70, 600,
            [bx](float x, float y) { return RoundBox(x, y, bx - 58, 400, bx + 58, 590, 30) + 0.0f * x; },
            [bx](float x, float y, float theDepth)
            {
                // The hoops are 14-pixel bands at half brightness around y 440 and 550; the sine
                // across the 116-pixel width shades each barrel as a cylinder, brightest at bx.
                float aHoop = (std::fabs(y - 440) < 7 || std::fabs(y - 550) < 7) ? 0.5f : 1.0f;
                float k = 0.65f + 0.5f * std::sin((x - bx + 58) / 116 * kPi);
                return Shade(Grain(kWood, 72, true)(x, y, theDepth), k * aHoop);
            });
    // A crate in the middle with a lid to put things on.
    Fill(
        c, 470, 440, 650, 580, [](float x, float y) { return RoundBox(x, y, 478, 452, 642, 572, 3); },
        [](float x, float y, float theDepth)
        {
            // A dark 3-pixel line starts every 30 pixels from the crate's top, marking the slats.
            float aSlat = std::fmod(y - 452, 30.0f) < 3 ? 0.6f : 1.0f;
            return Shade(Grain(kWood, 73)(x, y, theDepth), aSlat);
        });
    // Two dark braces run corner to corner across the crate's front in an X.
    Fill(
        c, 470, 440, 650, 580,
        [](float x, float y)
        { return std::min(Capsule(x, y, 484, 458, 636, 566, 5), Capsule(x, y, 636, 458, 484, 566, 5)); },
        Grain(kDarkWood, 74));
    // A coil of rope on the floor, its strands twisted.
    for (int i = 3; i >= 0; i--)
    {
        // Loops of radius 47, 38, 29 and 20 are drawn from the outside in, so each inner loop lies
        // over the one outside it.
        float r = 20 + 9 * static_cast<float>(i);
        // Scaling x by 0.9 and y by 2.2 flattens each loop into a wide oval; dividing by 1.6
        // brings the distance back to roughly pixels.
        Fill(
            c, 820, 640, 1010, 760,
            [r](float x, float y) { return Ring((x - 905) * 0.9f, (y - 702) * 2.2f, 0, 0, r, 11) / 1.6f; },
            [](float x, float y, float theDepth)
            {
                float a = std::atan2((y - 702) * 2.2f, (x - 905) * 0.9f);
                // 36 twists per turn, shifted with the depth, so the stripes slant across the
                // strand.
                float aTwist = 0.5f + 0.5f * std::sin(a * 36 + theDepth * 0.8f);
                return Shade(Rgb(0.78f, 0.64f, 0.42f), 0.65f + 0.4f * aTwist);
            });
    }
    // Weed hanging from the ceiling beam and growing along the floor's edge.
    const float kStrands[][4] = {{90, 28, 150, 1},  {128, 28, 95, 1},   {380, 28, 120, 1},  {545, 28, 80, 1},
                                 {880, 28, 140, 1}, {40, 560, -110, 0}, {690, 562, -70, 0}, {790, 562, -95, 0}};
    // Each row holds the root's x and y and the length; a negative length grows the weed upward
    // from the floor.
    for (const auto& aStrand : kStrands)
    {
        float bx = aStrand[0], by = aStrand[1], aLength = aStrand[2];
        Fill(
            c, bx - 30, std::min(by, by + aLength) - 4, bx + 30, std::max(by, by + aLength) + 4,
            [=](float x, float y)
            {
                // t runs from 0 at the root to 1 at the tip whichever way the strand grows;
                // outside that, the far distance draws nothing.
                float t = (y - by) / aLength;
                if (t < 0 || t > 1)
                    return 1e9f;
                // The sway is multiplied by t, so the root stays in place while the tip swings up
                // to 10 pixels.
                float cx = bx + 10 * std::sin(t * 5 + bx) * t;
                // The half width tapers from 5 at the root to 1.5 at the tip.
                return std::fabs(x - cx) - (5 - 3.5f * t);
            },
            [bx](float, float y, float theDepth) {
                return Shade(Rgb(0.20f, 0.48f, 0.22f),
                             0.7f + 0.3f * Clamp01(theDepth / 2) + 0.15f * std::sin(y * 0.3f + bx));
            });
    }
    // Light from the porthole and from above, and a blue-green haze over all.
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++)
        {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            Pixel& p = c.At(x, y);
            // The porthole's beam slants down and to the left, widening as it falls (70 + 0.15 y
            // in half width), fades in over the 40 pixels below the porthole's centre, and adds up
            // to 0.22, a little more in green and blue.
            float aBeam = Clamp01(1 - std::fabs((fx - 630) - (fy - 200) * -0.55f) / (70 + fy * 0.15f)) *
                          Clamp01((fy - 200) / 40) * 0.22f;
            // Soft rays add up to 0.10 at the top, fading to nothing by y 500, in diagonal
            // stripes.
            float aRays = 0.10f * Clamp01(1 - fy / 500) * (0.5f + 0.5f * std::sin(fx * 0.03f + fy * 0.01f));
            // The haze mixes in from 0.14 at (600, 360) up to 0.44 at 700 pixels away and beyond.
            float aHaze = 0.14f + 0.30f * Clamp01(std::hypot(fx - 600, fy - 360) / 700);
            Pixel aLit =
                Pixel{p.mRed + aBeam + aRays, p.mGreen + aBeam * 1.1f + aRays, p.mBlue + aBeam * 1.05f + aRays, 1};
            p = MixRgb(aLit, Rgb(0.02f, 0.22f, 0.30f), aHaze);
            // The added light can push channels past 1 even after the haze, so all three are
            // clamped.
            p.mRed = Clamp01(p.mRed);
            p.mGreen = Clamp01(p.mGreen);
            p.mBlue = Clamp01(p.mBlue);
        }
    return c;
}

// A picture to make: its path without an extension, its size and the painter that draws it.
struct Entry
{
    std::string mName;
    int mWidth;
    int mHeight;
    std::function<Canvas()> mPainter;
};

// Every picture of the scene, with the hover glow of each thing the player
// can click.
std::vector<Entry> Entries()
{
    const std::string kFolder = "images/ho_scenes/scene_1_1/";
    std::vector<Entry> aList;
    // With theOver set, a second entry named with "_over" is added; its painter calls the base
    // painter again and passes the result to Glow, so the base picture is painted once for each.
    auto anAdd = [&](const std::string& theName, int w, int h, std::function<Canvas()> thePainter, bool theOver)
    {
        aList.push_back({kFolder + theName, w, h, thePainter});
        if (theOver)
            aList.push_back({kFolder + theName + "_over", w, h, [thePainter] { return Glow(thePainter()); }});
    };
    anAdd("hold", 1024, 768, Hold, false);
    anAdd("anchor", 96, 120, Anchor, true);
    // The click masks come from the same painters as the visible pictures, so they match their
    // shapes.
    anAdd(
        "anchor_colide", 96, 120, [] { return ClickShape(Anchor(), true, 4, 0.05f); }, false);
    anAdd("bottle", 44, 110, Bottle, true);
    anAdd("compass", 76, 76, Compass, true);
    anAdd("lantern", 64, 110, Lantern, true);
    anAdd(
        "lantern_colide", 64, 110, [] { return ClickShape(Lantern(), true, 4, 0.05f); }, false);
    anAdd("spyglass", 140, 44, Spyglass, true);
    anAdd("helmet", 110, 110, Helmet, true);
    // The sheet is 720 x 720, six cels by six.
    anAdd("helmet_stats", kHelmetCel * 6, kHelmetCel * 6, HelmetSheet, false);
    anAdd(
        "seahorse_1", 56, 96, [] { return Seahorse(false, Rgb(1.0f, 0.55f, 0.2f)); }, true);
    anAdd(
        "seahorse_2", 56, 96, [] { return Seahorse(true, Rgb(0.95f, 0.75f, 0.25f)); }, true);
    anAdd("hammer", 110, 56, Hammer, true);
    anAdd(
        "hammer_colide", 110, 56, [] { return ClickShape(Hammer(), true, 4, 0.05f); }, false);
    anAdd("clock", 76, 84, Clock, true);
    anAdd("bulb", 44, 76, Bulb, true);
    anAdd("keys", 84, 56, Keys, true);
    anAdd(
        "keys_colide", 84, 56, [] { return ClickShape(Keys(), true, 4, 0.05f); }, false);
    anAdd("yellow_tang_fish_ho", 96, 76, YellowTang, true);
    anAdd("ball", 64, 64, Ball, true);
    anAdd(
        "murene", 230, 120, [] { return Murene(0); }, false);
    anAdd(
        "murene_attack", 230, 120, [] { return Murene(1); }, false);
    anAdd(
        "murene_rubber_fish", 230, 120, [] { return Murene(2); }, false);
    anAdd(
        "wheel_00", 160, 160, [] { return Wheel(0); }, false);
    // The wheel's mask uses its full disc, not its spokes.
    anAdd(
        "wheel_00_colide", 160, 160, [] { return Solid(WheelDisc()); }, false);
    anAdd(
        "wheel_01", 160, 160, [] { return Wheel(1); }, false);
    anAdd(
        "wheel_02", 160, 160, [] { return Wheel(2); }, false);
    anAdd(
        "door", 170, 336, [] { return Door(false); }, false);
    anAdd(
        "door_opened", 170, 336, [] { return Door(true); }, false);
    anAdd(
        "door_bort", 170, 232, [] { return DoorBort(false); }, true);
    anAdd(
        "door_bort_opened", 170, 232, [] { return DoorBort(true); }, true);
    anAdd("oxygen", 48, 84, OxygenTank, true);
    anAdd("money", 40, 40, Coin, true);
    anAdd(
        "use_crowbar", 200, 370, [] { return ZoneGlow(200, 370); }, false);
    anAdd(
        "use_plastic_bag", 180, 180, [] { return ZoneGlow(180, 180); }, false);
    anAdd(
        "use_rubber_fish", 260, 160, [] { return ZoneGlow(260, 160); }, false);
    return aList;
}

} // namespace

std::vector<GeneratedFile> HiddenObjectFiles()
{
    std::vector<GeneratedFile> aFiles;
    // Adds ".png" to each name; Entries() is rebuilt on each call in the same order, so file i
    // matches painter i in HiddenObjectPainters.
    for (const Entry& anEntry : Entries())
        aFiles.push_back({anEntry.mName + ".png", anEntry.mWidth, anEntry.mHeight, true});
    return aFiles;
}

std::vector<std::function<Canvas()>> HiddenObjectPainters()
{
    std::vector<std::function<Canvas()>> aPainters;
    // The painters are taken in the same order as the files that HiddenObjectFiles lists.
    for (const Entry& anEntry : Entries())
        aPainters.push_back(anEntry.mPainter);
    return aPainters;
}

} // namespace Vorn::ArtGen
