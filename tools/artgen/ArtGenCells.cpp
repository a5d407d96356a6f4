// artgen: the pictures of the match boards' cells below "images/cells/":
// each kind's animated sheet (6 x 6 frames of 74 x 74, one turn of its
// animation) and its 56 x 56 icon, the lock overlay sheet, the two selection
// rings, the empty places and the stone in its four states of wear.
//
// Every shape is painted from its signed distance (negative inside), so the
// edges come out anti-aliased; each frame is painted into its own small
// canvas and copied into the sheet, which keeps painting cheap.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen
{

namespace
{

constexpr int kCellSide = 74;
constexpr int kSheetSide = 6;
constexpr int kFrames = kSheetSide * kSheetSide;
constexpr int kIconSide = 56;
constexpr float kPi = 3.14159265f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }

Pixel Rgb(float r, float g, float b, float a = 1) { return Pixel{r, g, b, a}; }
Pixel MixColor(const Pixel& a, const Pixel& b, float t)
{
    return Pixel{Mix(a.mRed, b.mRed, t), Mix(a.mGreen, b.mGreen, t), Mix(a.mBlue, b.mBlue, t), Mix(a.mAlpha, b.mAlpha, t)};
}
Pixel Scaled(const Pixel& p, float k) { return Pixel{Clamp01(p.mRed * k), Clamp01(p.mGreen * k), Clamp01(p.mBlue * k), p.mAlpha}; }

// Where a kind is painted: the frame's centre, its scale (1 for a 74-pixel
// frame) and the animation's phase, 0 .. 2 pi over the sheet.
struct Pose
{
    float mX;
    float mY;
    float mScale;
    float mPhase;
};

// Paints theShader's colour wherever theDistance (in pixels, negative
// inside) covers a pixel of the box around (cx, cy) of half side theReach.
template <class Distance, class Shader>
void Shape(Canvas& c, float cx, float cy, float theReach, Distance theDistance, Shader theShader)
{
    int x0 = std::max(0, static_cast<int>(cx - theReach) - 1), x1 = std::min(c.Width(), static_cast<int>(cx + theReach) + 2);
    int y0 = std::max(0, static_cast<int>(cy - theReach) - 1), y1 = std::min(c.Height(), static_cast<int>(cy + theReach) + 2);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
        {
            float px = x + 0.5f, py = y + 0.5f;
            float aCover = Clamp01(0.5f - theDistance(px, py));
            if (aCover > 0)
            {
                Pixel aColor = theShader(px, py);
                c.Blend(x, y, aColor, aCover * aColor.mAlpha);
            }
        }
}

// An ellipse turned by theAngle (radians); its distance is approximate but
// exact on the axes, which is all an anti-aliased edge needs.
auto EllipseDistance(float cx, float cy, float rx, float ry, float theAngle = 0)
{
    float cs = std::cos(theAngle), sn = std::sin(theAngle);
    return [=](float x, float y) {
        float dx = x - cx, dy = y - cy;
        float u = (dx * cs + dy * sn) / rx, v = (-dx * sn + dy * cs) / ry;
        return (std::sqrt(u * u + v * v) - 1) * std::min(rx, ry);
    };
}

// Distance to a segment, less half the width: a rounded bar.
auto BarDistance(float ax, float ay, float bx, float by, float theHalfWidth)
{
    return [=](float x, float y) {
        float vx = bx - ax, vy = by - ay;
        float t = Clamp01(((x - ax) * vx + (y - ay) * vy) / std::max(1e-6f, vx * vx + vy * vy));
        float dx = x - (ax + vx * t), dy = y - (ay + vy * t);
        return std::sqrt(dx * dx + dy * dy) - theHalfWidth;
    };
}

// A triangle (any winding): the largest distance outside its three edges.
auto TriangleDistance(float ax, float ay, float bx, float by, float cx, float cy)
{
    float aSign = ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) < 0 ? -1.0f : 1.0f;
    return [=](float x, float y) {
        auto Edge = [&](float px, float py, float qx, float qy) {
            float ex = qx - px, ey = qy - py;
            float aLength = std::sqrt(ex * ex + ey * ey);
            return -aSign * (ex * (y - py) - ey * (x - px)) / std::max(1e-6f, aLength);
        };
        return std::max({Edge(ax, ay, bx, by), Edge(bx, by, cx, cy), Edge(cx, cy, ax, ay)});
    };
}

auto Flat(const Pixel& theColor)
{
    return [=](float, float) { return theColor; };
}

// A ball lit from the upper left: darker toward its lower right rim.
auto Lit(const Pixel& theColor, float cx, float cy, float r, float theShine = 0.6f)
{
    return [=](float x, float y) {
        float dx = (x - cx) / r, dy = (y - cy) / r;
        float aLight = Clamp01(0.75f - 0.45f * (dx + dy) * 0.7f - 0.25f * (dx * dx + dy * dy));
        Pixel p = Scaled(theColor, 0.55f + 0.7f * aLight);
        float aSpot = std::exp(-((dx + 0.38f) * (dx + 0.38f) + (dy + 0.42f) * (dy + 0.42f)) * 14.0f) * theShine;
        return MixColor(p, Rgb(1, 1, 1, p.mAlpha), Clamp01(aSpot));
    };
}

void Disc(Canvas& c, float cx, float cy, float r, const Pixel& theColor)
{
    Shape(c, cx, cy, r + 1, EllipseDistance(cx, cy, r, r), Flat(theColor));
}

// A soft round glow added behind a picture.
void Glow(Canvas& c, float cx, float cy, float r, const Pixel& theColor)
{
    Shape(
        c, cx, cy, r, [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; },
        [=](float x, float y) {
            float d = std::hypot(x - cx, y - cy) / r;
            Pixel p = theColor;
            p.mAlpha *= Clamp01(1 - d) * Clamp01(1 - d);
            return p;
        });
}

// --- the kinds ---------------------------------------------------------------------

struct FishLook
{
    Pixel mBody;
    Pixel mBelly;
    Pixel mFin;
    Pixel mStripe;
    float mLength;  // half length of the body
    float mHeight;  // half height
    int mStripes;   // vertical bands across the body
};

// A fish swimming to the left: the body bobs, the tail wags, the fins beat.
void PaintFish(Canvas& c, const Pose& p, const FishLook& theLook)
{
    float s = p.mScale;
    float cx = p.mX + 1 * s, cy = p.mY + std::sin(p.mPhase) * 1.5f * s;
    float rx = theLook.mLength * s, ry = theLook.mHeight * s;
    float aWag = std::sin(p.mPhase * 3) * 0.35f;

    // Tail: a triangle whose tip follows the wag.
    float tx = cx + rx * 0.85f, ty = cy;
    float aTailLength = rx * 0.75f;
    float ex = tx + aTailLength * std::cos(aWag), ey = ty + aTailLength * std::sin(aWag);
    float nx = -std::sin(aWag), ny = std::cos(aWag);
    float aSpread = ry * 0.95f;
    Shape(c, tx, ty, aTailLength + aSpread + 2,
          TriangleDistance(tx - 2 * s, ty, ex + nx * aSpread, ey + ny * aSpread, ex - nx * aSpread, ey - ny * aSpread),
          [&](float x, float) {
              return MixColor(theLook.mFin, Scaled(theLook.mFin, 0.7f), Clamp01((x - tx) / aTailLength));
          });
    // Dorsal and belly fins.
    float aBeat = std::sin(p.mPhase * 2) * 1.5f * s;
    Shape(c, cx, cy - ry, ry + rx * 0.6f,
          TriangleDistance(cx - rx * 0.45f, cy - ry * 0.7f, cx + rx * 0.5f, cy - ry * 0.6f, cx + rx * 0.25f + aBeat,
                           cy - ry * 1.6f),
          Flat(theLook.mFin));
    Shape(c, cx, cy + ry, ry + rx * 0.5f,
          TriangleDistance(cx - rx * 0.1f, cy + ry * 0.7f, cx + rx * 0.45f, cy + ry * 0.6f, cx + rx * 0.3f - aBeat,
                           cy + ry * 1.35f),
          Flat(theLook.mFin));
    // Body: darker back, light belly, stripes, a dark outline.
    Shape(c, cx, cy, rx + 2, EllipseDistance(cx, cy, rx + 1.2f * s, ry + 1.2f * s), Flat(Scaled(theLook.mBody, 0.45f)));
    Shape(c, cx, cy, rx + 1, EllipseDistance(cx, cy, rx, ry), [&](float x, float y) {
        float v = (y - cy) / ry;
        Pixel aColor = MixColor(theLook.mBody, theLook.mBelly, Clamp01((v + 0.1f) * 1.4f));
        if (theLook.mStripes > 0)
        {
            float u = (x - (cx - rx)) / (2 * rx);
            float aBand = std::sin(u * kPi * (theLook.mStripes * 2 + 1));
            if (aBand > 0.55f && u > 0.2f && u < 0.92f)
                aColor = MixColor(aColor, theLook.mStripe, Clamp01((aBand - 0.55f) * 8));
        }
        float aShade = 1.1f - 0.35f * Clamp01(v + 0.3f) + 0.15f * Clamp01(-v - 0.4f);
        return Scaled(aColor, aShade);
    });
    // Gill line and a shine along the back.
    Shape(c, cx - rx * 0.45f, cy, ry, BarDistance(cx - rx * 0.4f, cy - ry * 0.55f, cx - rx * 0.5f, cy + ry * 0.45f, 0.6f * s),
          Flat(Scaled(theLook.mBody, 0.55f)));
    Shape(c, cx, cy - ry * 0.55f, rx, EllipseDistance(cx - rx * 0.05f, cy - ry * 0.55f, rx * 0.55f, ry * 0.16f),
          Flat(Rgb(1, 1, 1, 0.35f)));
    // Eye.
    float aEyeX = cx - rx * 0.62f, aEyeY = cy - ry * 0.2f;
    Disc(c, aEyeX, aEyeY, 4.6f * s, Rgb(1, 1, 1));
    Disc(c, aEyeX - 0.8f * s, aEyeY + 0.3f * s, 2.6f * s, Rgb(0.05f, 0.05f, 0.1f));
    Disc(c, aEyeX - 1.6f * s, aEyeY - 0.9f * s, 0.9f * s, Rgb(1, 1, 1));
    // Mouth.
    Shape(c, cx - rx, cy + ry * 0.25f, 4 * s,
          BarDistance(cx - rx * 0.98f, cy + ry * 0.22f, cx - rx * 0.82f, cy + ry * 0.3f, 0.7f * s),
          Flat(Scaled(theLook.mBody, 0.4f)));
}

const FishLook& LookOf(int theFish)
{
    static const FishLook kLooks[] = {
        // red: a round clownish fish with white bands
        {Rgb(0.92f, 0.22f, 0.12f), Rgb(1.0f, 0.62f, 0.35f), Rgb(0.85f, 0.15f, 0.1f), Rgb(1, 1, 1), 22, 15, 2},
        // blue: a long tang
        {Rgb(0.15f, 0.38f, 0.95f), Rgb(0.55f, 0.8f, 1.0f), Rgb(0.95f, 0.85f, 0.15f), Rgb(0.05f, 0.1f, 0.45f), 24, 13, 0},
        // green: a plump wrasse with dark bands
        {Rgb(0.22f, 0.78f, 0.3f), Rgb(0.75f, 1.0f, 0.55f), Rgb(0.1f, 0.55f, 0.35f), Rgb(0.08f, 0.4f, 0.2f), 21, 16, 3},
        // yellow: a tall butterflyfish
        {Rgb(1.0f, 0.85f, 0.12f), Rgb(1.0f, 0.97f, 0.6f), Rgb(1.0f, 0.6f, 0.1f), Rgb(0.2f, 0.15f, 0.1f), 19, 18, 1},
        // violet: an angelfish
        {Rgb(0.62f, 0.28f, 0.9f), Rgb(0.95f, 0.7f, 1.0f), Rgb(0.95f, 0.45f, 0.8f), Rgb(0.35f, 0.1f, 0.55f), 21, 15, 2},
    };
    return kLooks[theFish];
}

// A glassy air bubble full of oxygen, with small bubbles rising around it.
void PaintOxygen(Canvas& c, const Pose& p)
{
    float s = p.mScale;
    float aPulse = 1 + 0.04f * std::sin(p.mPhase * 2);
    float r = 24 * s * aPulse;
    float cx = p.mX, cy = p.mY + std::sin(p.mPhase) * 1.2f * s;
    Glow(c, cx, cy, r * 1.45f, Rgb(0.4f, 0.9f, 1.0f, 0.55f));
    Shape(c, cx, cy, r + 1, EllipseDistance(cx, cy, r, r), [=](float x, float y) {
        float d = std::hypot(x - cx, y - cy) / r;
        Pixel aColor = MixColor(Rgb(0.25f, 0.75f, 1.0f, 0.75f), Rgb(0.8f, 1.0f, 1.0f, 0.98f), d * d);
        return aColor;
    });
    Shape(c, cx, cy, r, EllipseDistance(cx - r * 0.35f, cy - r * 0.4f, r * 0.32f, r * 0.2f, -0.7f),
          Flat(Rgb(1, 1, 1, 0.95f)));
    // "O2" in the middle: a ring and a small two.
    Shape(c, cx, cy, r, [=](float x, float y) { return std::fabs(std::hypot(x - cx + 5 * s, y - cy + 1 * s) - 7 * s) - 2.0f * s; },
          Flat(Rgb(1, 1, 1)));
    float tx = cx + 9.5f * s, ty = cy + 5 * s;
    Shape(c, tx, ty, 7 * s, [=](float x, float y) {
        float aRing = std::fabs(std::hypot(x - tx, y - (ty - 2.5f * s)) - 2.6f * s) - 1.1f * s;
        return y > ty - 2.5f * s && x < tx + 1 * s ? aRing + 20 : aRing;
    }, Flat(Rgb(1, 1, 1)));
    Shape(c, tx, ty, 6 * s, BarDistance(tx + 2.4f * s, ty - 1.5f * s, tx - 2.5f * s, ty + 3 * s, 1.1f * s), Flat(Rgb(1, 1, 1)));
    Shape(c, tx, ty, 6 * s, BarDistance(tx - 2.5f * s, ty + 3 * s, tx + 3 * s, ty + 3 * s, 1.1f * s), Flat(Rgb(1, 1, 1)));
    // Little bubbles on their way up, looping with the sheet.
    for (int i = 0; i < 3; i++)
    {
        float t = std::fmod(p.mPhase / (2 * kPi) + i / 3.0f, 1.0f);
        float bx = p.mX + (i - 1) * 20 * s + std::sin(t * 9 + i) * 2 * s;
        float by = p.mY + (32 - 64 * t) * s;
        float br = (2 + i * 0.7f) * s * (1 - 0.3f * t);
        Shape(c, bx, by, br + 1, [=](float x, float y) { return std::fabs(std::hypot(x - bx, y - by) - br) - 0.7f * s; },
              Flat(Rgb(0.85f, 1, 1, 0.85f * (1 - t * t))));
    }
}

// A pearl resting in an open shell; a glint travels over it.
void PaintPearl(Canvas& c, const Pose& p, bool isBlack)
{
    float s = p.mScale;
    float cx = p.mX, cy = p.mY;
    // The lower half of the shell, ribbed.
    Shape(c, cx, cy + 12 * s, 34 * s, EllipseDistance(cx, cy + 12 * s, 30 * s, 16 * s), [=](float x, float y) {
        float a = std::atan2(y - (cy + 30 * s), x - cx);
        float aRib = 0.5f + 0.5f * std::cos(a * 18);
        Pixel aShell = isBlack ? Rgb(0.45f, 0.35f, 0.6f) : Rgb(1.0f, 0.72f, 0.7f);
        return Scaled(aShell, 0.8f + 0.3f * aRib - 0.3f * Clamp01((y - cy - 12 * s) / (16 * s)));
    });
    Shape(c, cx, cy + 6 * s, 30 * s, EllipseDistance(cx, cy + 6 * s, 25 * s, 6 * s),
          Flat(isBlack ? Rgb(0.25f, 0.18f, 0.35f) : Rgb(0.8f, 0.45f, 0.5f)));
    float r = 17 * s;
    float py = cy - 4 * s;
    Pixel aBase = isBlack ? Rgb(0.16f, 0.14f, 0.22f) : Rgb(0.96f, 0.94f, 0.9f);
    Glow(c, cx, py, r * 1.6f, isBlack ? Rgb(0.6f, 0.35f, 0.95f, 0.5f) : Rgb(1.0f, 0.95f, 0.8f, 0.55f));
    Shape(c, cx, py, r + 1, EllipseDistance(cx, py, r, r), [=](float x, float y) {
        Pixel aColor = Lit(aBase, cx, py, r, isBlack ? 0.9f : 0.7f)(x, y);
        // A rainbow sheen that turns with the phase.
        float a = std::atan2(y - py, x - cx) + p.mPhase;
        Pixel aSheen = isBlack ? Rgb(0.5f + 0.3f * std::sin(a), 0.3f, 0.7f + 0.3f * std::cos(a))
                               : Rgb(0.95f, 0.85f + 0.1f * std::sin(a), 0.9f + 0.1f * std::cos(a));
        return MixColor(aColor, aSheen, 0.25f);
    });
    // The glint runs round the pearl once per turn.
    float gx = cx + std::cos(p.mPhase) * r * 0.55f, gy = py - std::fabs(std::sin(p.mPhase)) * r * 0.45f;
    Glow(c, gx, gy, 6 * s, Rgb(1, 1, 1, 0.9f));
}

// An electric eel curling across the cell, with sparks around it.
void PaintEel(Canvas& c, const Pose& p)
{
    float s = p.mScale;
    auto BodyY = [&](float x) { return p.mY + std::sin((x - p.mX) * 0.16f / s + p.mPhase * 2) * 7 * s; };
    // The body as a row of overlapping discs, tail to head.
    for (int i = 0; i <= 28; i++)
    {
        float t = i / 28.0f;
        float x = p.mX + (28 - 56 * t) * s;
        float r = (3 + 6.5f * std::sin(Clamp01(t * 1.1f) * kPi * 0.5f)) * s;
        float y = BodyY(x);
        Shape(c, x, y, r + 1, EllipseDistance(x, y, r, r), [=](float, float py) {
            Pixel aColor = MixColor(Rgb(0.2f, 0.45f, 0.15f), Rgb(0.9f, 0.95f, 0.3f), Clamp01((py - y) / r * 0.5f + 0.5f));
            return aColor;
        });
    }
    // Yellow spots along the back and the head's eye.
    for (int i = 0; i < 5; i++)
    {
        float x = p.mX + (18 - i * 9) * s;
        Disc(c, x, BodyY(x) - 2.5f * s, 1.6f * s, Rgb(1, 0.95f, 0.4f));
    }
    float hx = p.mX - 24 * s, hy = BodyY(hx);
    Disc(c, hx, hy - 2.5f * s, 2.6f * s, Rgb(1, 1, 1));
    Disc(c, hx - 0.8f * s, hy - 2.3f * s, 1.5f * s, Rgb(0.05f, 0.05f, 0.1f));
    // Sparks that flicker: three zigzags at places that change every few frames.
    int aStep = static_cast<int>(p.mPhase / (2 * kPi) * 12);
    for (int k = 0; k < 3; k++)
    {
        int h = (aStep * 7 + k * 13) % 17;
        float a = h / 17.0f * 2 * kPi;
        float x0 = p.mX + std::cos(a) * 20 * s, y0 = p.mY + std::sin(a) * 16 * s;
        float x1 = x0 + std::cos(a) * 6 * s + 3 * s, y1 = y0 + std::sin(a) * 6 * s - 3 * s;
        float x2 = x1 + std::cos(a) * 6 * s - 3 * s, y2 = y1 + std::sin(a) * 6 * s + 3 * s;
        Glow(c, x1, y1, 7 * s, Rgb(0.6f, 0.9f, 1.0f, 0.5f));
        Shape(c, x1, y1, 12 * s, BarDistance(x0, y0, x1, y1, 0.9f * s), Flat(Rgb(0.9f, 1, 1)));
        Shape(c, x1, y1, 12 * s, BarDistance(x1, y1, x2, y2, 0.9f * s), Flat(Rgb(0.9f, 1, 1)));
    }
}

// A rusty crowbar lying across the cell, a glint sliding along it.
void PaintCrowbar(Canvas& c, const Pose& p)
{
    float s = p.mScale;
    float ax = p.mX - 22 * s, ay = p.mY + 22 * s, bx = p.mX + 18 * s, by = p.mY - 18 * s;
    Glow(c, p.mX, p.mY, 34 * s, Rgb(1, 0.9f, 0.6f, 0.35f));
    Shape(c, p.mX, p.mY, 40 * s, BarDistance(ax, ay, bx, by, 4.2f * s), [=](float x, float y) {
        float t = Clamp01(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)));
        Pixel aColor = MixColor(Rgb(0.75f, 0.2f, 0.15f), Rgb(0.55f, 0.55f, 0.6f), t > 0.7f ? 1.0f : 0.0f);
        float aSide = ((x - ax) * (by - ay) - (y - ay) * (bx - ax)) / std::hypot(bx - ax, by - ay) / (4.2f * s);
        return Scaled(aColor, 1.15f - 0.45f * Clamp01(aSide * 0.5f + 0.5f));
    });
    // The hooked claw at the top end.
    float hx = bx + 4 * s, hy = by + 2 * s;
    Shape(c, hx, hy, 14 * s, [=](float x, float y) {
        float d = std::hypot(x - hx, y - hy);
        float aRing = std::fabs(d - 8 * s) - 3.2f * s;
        return (y > hy + 1 * s) ? std::max(aRing, 0.0f) + (y - hy - 1 * s) : aRing;
    }, Lit(Rgb(0.6f, 0.6f, 0.66f), hx, hy, 11 * s, 0.5f));
    // The flat lip at the bottom end.
    Shape(c, ax, ay, 8 * s, BarDistance(ax, ay, ax - 6 * s, ay + 1 * s, 3 * s), Flat(Rgb(0.55f, 0.55f, 0.6f)));
    float t = std::fmod(p.mPhase / (2 * kPi) * 1.5f, 1.5f);
    if (t < 1)
        Glow(c, Mix(ax, bx, t), Mix(ay, by, t), 6 * s, Rgb(1, 1, 1, 0.8f));
}

// A drifting plastic bag with two handles, swaying in the water.
void PaintPlasticBag(Canvas& c, const Pose& p)
{
    float s = p.mScale;
    float aSway = std::sin(p.mPhase) * 0.12f;
    float cx = p.mX, cy = p.mY + 4 * s + std::sin(p.mPhase * 2) * 1.5f * s;
    auto Inside = [=](float x, float y) {
        float dx = x - cx, dy = y - cy;
        float u = dx * std::cos(aSway) + dy * std::sin(aSway), v = -dx * std::sin(aSway) + dy * std::cos(aSway);
        float aHalf = 17 * s + v * 0.25f; // wider at the bottom
        float aSides = std::fabs(u) - aHalf;
        float aTop = -v - 16 * s, aBottom = v - 20 * s;
        return std::max({aSides, aTop, aBottom}) + std::sin(u * 0.8f / s) * 0.8f * s * (v > 16 * s ? 1.0f : 0.0f);
    };
    Shape(c, cx, cy, 34 * s, Inside, [=](float x, float y) {
        float aFold = 0.5f + 0.5f * std::sin((x - cx) * 0.35f / s + p.mPhase);
        return Rgb(0.92f + 0.08f * aFold, 0.95f, 1.0f, 0.72f + 0.18f * aFold * Clamp01((y - cy) / (20 * s) + 0.5f));
    });
    for (int k = -1; k <= 1; k += 2)
    {
        float hx = cx + k * 9 * s + aSway * 20 * s, hy = cy - 20 * s;
        Shape(c, hx, hy, 10 * s, [=](float x, float y) {
            float d = std::fabs(std::hypot(x - hx, (y - hy) * 1.2f) - 6 * s) - 1.6f * s;
            return y > hy + 3 * s ? d + (y - hy - 3 * s) : d;
        }, Flat(Rgb(0.9f, 0.95f, 1.0f, 0.9f)));
    }
    // A faded red logo.
    Disc(c, cx + aSway * 10 * s, cy + 4 * s, 5 * s, Rgb(0.9f, 0.3f, 0.3f, 0.6f));
}

// A yellow rubber fish toy bobbing on the spot.
void PaintRubberFish(Canvas& c, const Pose& p)
{
    FishLook aLook{Rgb(1.0f, 0.82f, 0.1f), Rgb(1.0f, 0.95f, 0.55f), Rgb(1.0f, 0.5f, 0.1f), Rgb(1, 0.5f, 0.1f), 21, 16, 0};
    Pose aPose = p;
    aPose.mPhase = p.mPhase; // it does not swim; the squeak makes it bob
    Glow(c, p.mX, p.mY, 34 * p.mScale, Rgb(1, 1, 0.7f, 0.35f));
    PaintFish(c, aPose, aLook);
    // A red squeaker dot on its side.
    Disc(c, p.mX + 6 * p.mScale, p.mY + 4 * p.mScale + std::sin(p.mPhase) * 1.5f * p.mScale, 3 * p.mScale,
         Rgb(0.9f, 0.15f, 0.1f));
}

// A gold coin turning round its upright axis, once per sheet.
void PaintCoin(Canvas& c, const Pose& p)
{
    float s = p.mScale;
    float aTurn = std::cos(p.mPhase);
    float rx = std::max(2.5f * s, 22 * s * std::fabs(aTurn)), ry = 22 * s;
    Glow(c, p.mX, p.mY, 32 * s, Rgb(1, 0.9f, 0.4f, 0.45f));
    // The rim seen from the side.
    float aEdge = 3 * s * std::sqrt(std::max(0.0f, 1 - aTurn * aTurn));
    Shape(c, p.mX + aEdge, p.mY, rx + aEdge + 1, EllipseDistance(p.mX + aEdge, p.mY, rx, ry), Flat(Rgb(0.7f, 0.5f, 0.1f)));
    Shape(c, p.mX, p.mY, rx + 1, EllipseDistance(p.mX, p.mY, rx, ry), Lit(Rgb(1.0f, 0.8f, 0.2f), p.mX, p.mY, ry, 0.5f));
    if (rx > 8 * s)
    {
        // The raised ring and a shell stamped in the middle.
        Shape(c, p.mX, p.mY, rx, [=](float x, float y) {
            float u = (x - p.mX) / rx, v = (y - p.mY) / ry;
            return (std::fabs(std::sqrt(u * u + v * v) - 0.78f) - 0.06f) * ry;
        }, Flat(Rgb(0.85f, 0.6f, 0.1f)));
        Shape(c, p.mX, p.mY, rx, [=](float x, float y) {
            float u = (x - p.mX) / (rx * 0.42f), v = (y - p.mY - 2 * s) / (ry * 0.42f);
            return (std::sqrt(u * u + v * v) - 1) * ry * 0.42f + (v > 0.5f ? (v - 0.5f) * 20 : 0);
        }, [=](float x, float y) {
            float a = std::atan2(y - p.mY - 10 * s, (x - p.mX) / std::max(0.1f, std::fabs(aTurn)));
            return Scaled(Rgb(0.95f, 0.72f, 0.15f), 0.8f + 0.25f * std::cos(a * 10));
        });
    }
}

// A padlock hanging on an iron band over the cell; its shackle glints.
void PaintLock(Canvas& c, const Pose& p)
{
    float s = p.mScale;
    // Iron bands across the corners of the cell.
    for (int k = -1; k <= 1; k += 2)
        Shape(c, p.mX, p.mY, 40 * s, BarDistance(p.mX - 33 * s, p.mY + k * 33 * s * -1, p.mX + 33 * s, p.mY - k * 33 * s * -1, 2.6f * s),
              [=](float x, float) {
                  float aRivet = std::fmod(std::fabs(x - p.mX) + 200, 12 * s) < 3 * s ? 1.0f : 0.0f;
                  return Scaled(Rgb(0.45f, 0.47f, 0.52f, 0.95f), 0.9f + 0.3f * aRivet);
              });
    float lx = p.mX + 14 * s, ly = p.mY + 16 * s;
    // Shackle.
    Shape(c, lx, ly - 10 * s, 12 * s, [=](float x, float y) {
        float d = std::fabs(std::hypot(x - lx, y - (ly - 8 * s)) - 7 * s) - 2.2f * s;
        return y > ly - 8 * s ? d + (y - ly + 8 * s) * 0.0f + (y > ly ? 20.0f : 0.0f) : d;
    }, Lit(Rgb(0.75f, 0.75f, 0.8f), lx, ly - 10 * s, 10 * s, 0.4f));
    // Body.
    Shape(c, lx, ly, 14 * s, [=](float x, float y) {
        float dx = std::fabs(x - lx) - 10 * s, dy = std::fabs(y - ly - 3 * s) - 8 * s;
        return std::min(std::max(dx, dy), 0.0f) + std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) - 1.5f * s;
    }, Lit(Rgb(0.95f, 0.72f, 0.2f), lx, ly + 3 * s, 12 * s, 0.35f));
    // Keyhole.
    Disc(c, lx, ly + 1 * s, 2.4f * s, Rgb(0.25f, 0.15f, 0.05f));
    Shape(c, lx, ly + 4 * s, 5 * s, BarDistance(lx, ly + 1 * s, lx, ly + 6 * s, 1.1f * s), Flat(Rgb(0.25f, 0.15f, 0.05f)));
    float t = std::fmod(p.mPhase / (2 * kPi) * 2, 2.0f);
    if (t < 1)
        Glow(c, lx - 7 * s + 14 * s * t, ly - 14 * s + 6 * s * std::fabs(t - 0.5f), 5 * s, Rgb(1, 1, 1, 0.85f));
}

using KindPainter = void (*)(Canvas&, const Pose&);

struct Kind
{
    const char* mName;
    KindPainter mPainter;
};

void Red(Canvas& c, const Pose& p) { PaintFish(c, p, LookOf(0)); }
void Blue(Canvas& c, const Pose& p) { PaintFish(c, p, LookOf(1)); }
void Green(Canvas& c, const Pose& p) { PaintFish(c, p, LookOf(2)); }
void Yellow(Canvas& c, const Pose& p) { PaintFish(c, p, LookOf(3)); }
void Violet(Canvas& c, const Pose& p) { PaintFish(c, p, LookOf(4)); }
void Pearl(Canvas& c, const Pose& p) { PaintPearl(c, p, false); }
void BlackPearl(Canvas& c, const Pose& p) { PaintPearl(c, p, true); }

const Kind kKinds[] = {
    {"red", Red},         {"blue", Blue},          {"green", Green},
    {"yellow", Yellow},   {"violet", Violet},      {"oxygen", PaintOxygen},
    {"pearl", Pearl},     {"black_pearl", BlackPearl}, {"eel", PaintEel},
    {"crowbar", PaintCrowbar}, {"plastic_bag", PaintPlasticBag}, {"rubber_fish", PaintRubberFish},
    {"coin", PaintCoin},
};

// The 6 x 6 sheet of one turn of a kind's animation.
Canvas PaintSheet(KindPainter thePainter)
{
    Canvas aSheet(kCellSide * kSheetSide, kCellSide * kSheetSide);
    for (int f = 0; f < kFrames; f++)
    {
        Canvas aFrame(kCellSide, kCellSide);
        thePainter(aFrame, Pose{kCellSide * 0.5f, kCellSide * 0.5f, 1.0f, 2 * kPi * f / kFrames});
        int aLeft = (f % kSheetSide) * kCellSide, aTop = (f / kSheetSide) * kCellSide;
        for (int y = 0; y < kCellSide; y++)
            for (int x = 0; x < kCellSide; x++)
                aSheet.At(aLeft + x, aTop + y) = aFrame.At(x, y);
    }
    return aSheet;
}

// The first frame at icon size.
Canvas PaintIcon(KindPainter thePainter)
{
    Canvas anIcon(kIconSide, kIconSide);
    thePainter(anIcon, Pose{kIconSide * 0.5f, kIconSide * 0.5f, static_cast<float>(kIconSide) / kCellSide, 0.6f});
    return anIcon;
}

// A ring of light: selection (thin, bright) or selection_2 (dashed).
Canvas PaintSelection(bool isDashed)
{
    const int aSide = 90;
    Canvas c(aSide, aSide);
    float cx = aSide * 0.5f, cy = cx, r = isDashed ? 38.0f : 34.0f;
    Shape(c, cx, cy, cx, [=](float x, float y) {
        float d = std::fabs(std::hypot(x - cx, y - cy) - r) - (isDashed ? 1.8f : 2.6f);
        if (isDashed)
        {
            float a = std::atan2(y - cy, x - cx);
            float aGap = std::sin(a * 8);
            d = std::max(d, -aGap * 6);
        }
        return d;
    }, [=](float x, float y) {
        float a = std::atan2(y - cy, x - cx);
        return Rgb(0.75f + 0.25f * std::cos(a), 0.95f, 1.0f, 0.9f);
    });
    // A soft halo round the plain ring.
    if (!isDashed)
        Shape(c, cx, cy, cx, [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - 7; },
              [=](float x, float y) {
                  float d = std::fabs(std::hypot(x - cx, y - cy) - r) / 7;
                  return Rgb(0.5f, 0.9f, 1.0f, 0.35f * (1 - d));
              });
    return c;
}

// A rounded square of a cell's size.
auto CellSquare(float theInset, float theRadius)
{
    return [=](float x, float y) {
        float h = kCellSide * 0.5f - theInset;
        float dx = std::fabs(x - kCellSide * 0.5f) - (h - theRadius), dy = std::fabs(y - kCellSide * 0.5f) - (h - theRadius);
        return std::min(std::max(dx, dy), 0.0f) + std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) - theRadius;
    };
}

// An empty place in the grid: a dim hollow in the sand; with a stone to come,
// a ring of pebbles marks it.
Canvas PaintEmpty(bool isStoneToCome)
{
    Canvas c(kCellSide, kCellSide);
    float m = kCellSide * 0.5f;
    Shape(c, m, m, m, CellSquare(3, 10), [=](float x, float y) {
        float d = std::hypot(x - m, y - m) / m;
        return Rgb(0.02f, 0.08f, 0.18f, 0.35f + 0.25f * d);
    });
    Shape(c, m, m, m, [=](float x, float y) { return std::fabs(CellSquare(3, 10)(x, y) + 1.5f) - 1.0f; },
          Flat(Rgb(0.5f, 0.75f, 0.9f, 0.35f)));
    if (isStoneToCome)
        for (int i = 0; i < 8; i++)
        {
            float a = i * kPi / 4 + 0.3f;
            Shape(c, m + std::cos(a) * 24, m + std::sin(a) * 24, 6,
                  EllipseDistance(m + std::cos(a) * 24, m + std::sin(a) * 24, 4.5f, 3.2f, a),
                  Lit(Rgb(0.55f, 0.5f, 0.45f), m + std::cos(a) * 24, m + std::sin(a) * 24, 4.5f, 0.2f));
        }
    return c;
}

// A block of stone; theWear 0 is whole, 3 is nearly broken.
Canvas PaintStone(int theWear)
{
    Canvas c(kCellSide, kCellSide);
    float m = kCellSide * 0.5f;
    Shape(c, m, m, m, CellSquare(2, 12), [=](float x, float y) {
        float aGrain = 0.5f + 0.25f * std::sin(x * 0.9f + y * 0.4f) * std::sin(y * 0.7f - x * 0.3f);
        float aLight = Clamp01(1.0f - (x + y) / (2 * kCellSide));
        Pixel p = Rgb(0.5f + 0.1f * aGrain, 0.47f + 0.08f * aGrain, 0.43f + 0.06f * aGrain);
        return Scaled(p, 0.7f + 0.5f * aLight);
    });
    Shape(c, m, m, m, [=](float x, float y) { return std::fabs(CellSquare(2, 12)(x, y) + 2) - 1.5f; },
          Flat(Rgb(0.3f, 0.28f, 0.26f, 0.8f)));
    // Cracks: each state adds one more.
    static const float kCracks[3][6] = {
        {20, 8, 32, 30, 28, 46},
        {60, 18, 44, 36, 54, 60},
        {12, 52, 34, 44, 40, 68},
    };
    for (int k = 0; k < theWear && k < 3; k++)
    {
        const float* q = kCracks[k];
        Shape(c, m, m, m, BarDistance(q[0], q[1], q[2], q[3], 1.1f), Flat(Rgb(0.15f, 0.12f, 0.1f, 0.9f)));
        Shape(c, m, m, m, BarDistance(q[2], q[3], q[4], q[5], 0.9f), Flat(Rgb(0.15f, 0.12f, 0.1f, 0.9f)));
    }
    // Some weed on the whole stone.
    if (theWear == 0)
        for (int i = 0; i < 3; i++)
            Shape(c, 14 + i * 5, 62, 12, BarDistance(14 + i * 5, 70, 12 + i * 6, 56 - i * 2, 1.5f), Flat(Rgb(0.2f, 0.6f, 0.3f)));
    return c;
}

const char* const kStoneNames[] = {"stone_01", "stone_02", "stone_03", "stone_04"};

} // namespace

std::vector<GeneratedFile> CellFiles()
{
    std::vector<GeneratedFile> aFiles;
    const int aSheet = kCellSide * kSheetSide;
    for (const Kind& aKind : kKinds)
    {
        aFiles.push_back({std::string("images/cells/") + aKind.mName + ".png", aSheet, aSheet, true});
        aFiles.push_back({std::string("images/cells/") + aKind.mName + "_icon.png", kIconSide, kIconSide, true});
    }
    aFiles.push_back({"images/cells/lock.png", aSheet, aSheet, true});
    aFiles.push_back({"images/cells/selection.png", 90, 90, true});
    aFiles.push_back({"images/cells/selection_2.png", 90, 90, true});
    aFiles.push_back({"images/cells/empty.png", kCellSide, kCellSide, true});
    aFiles.push_back({"images/cells/empty_stone.png", kCellSide, kCellSide, true});
    for (const char* aName : kStoneNames)
        aFiles.push_back({std::string("images/cells/") + aName + ".png", kCellSide, kCellSide, true});
    return aFiles;
}

std::vector<std::function<Canvas()>> CellPainters()
{
    std::vector<std::function<Canvas()>> aPainters;
    for (const Kind& aKind : kKinds)
    {
        KindPainter aPainter = aKind.mPainter;
        aPainters.push_back([aPainter] { return PaintSheet(aPainter); });
        aPainters.push_back([aPainter] { return PaintIcon(aPainter); });
    }
    aPainters.push_back([] { return PaintSheet(PaintLock); });
    aPainters.push_back([] { return PaintSelection(false); });
    aPainters.push_back([] { return PaintSelection(true); });
    aPainters.push_back([] { return PaintEmpty(false); });
    aPainters.push_back([] { return PaintEmpty(true); });
    for (int i = 0; i < 4; i++)
        aPainters.push_back([i] { return PaintStone(i); });
    return aPainters;
}

} // namespace Vorn::ArtGen
