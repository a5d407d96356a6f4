// Painting, encoding and packing of the sample pictures (see ArtGen.h).
#include "tools/artgen/ArtGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "framework/core/Common.h"
#include "framework/core/PakWriter.h"
#include "framework/graphics/ImageLib.h"
#include "platform/os/Files.h"

#include <openjpeg.h>

namespace Vorn::ArtGen
{

namespace
{

// Written out instead of taken from a library constant, so the value stays the same on every
// platform.
constexpr float kPi = 3.14159265358979f;

// NaN fails both comparisons and comes back unchanged, so the result lies in 0..1 only for
// ordinary numbers.
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float SmoothStep(float theEdge0, float theEdge1, float x)
{
    // The edges may be given in either order. With edges -0.2 and -0.8, as on the rocks, t rises
    // as x falls: x = -0.5 gives t = 0.5.
    float t = Clamp01((x - theEdge0) / (theEdge1 - theEdge0));
    // The Hermite curve 3t² - 2t³ has a flat start and end. For edges 0 and 0.55 and x = 0.275, t
    // = 0.5 and the result is 0.25 * 2 = 0.5.
    return t * t * (3 - 2 * t);
}

// Alpha defaults to 1, so a colour is opaque unless a fourth value is given.
Pixel Rgb(float r, float g, float b, float a = 1) { return Pixel{r, g, b, a}; }

Pixel Mix(const Pixel& a, const Pixel& b, float t)
{
    // Straight linear interpolation of all four channels. t = 0 gives a and t = 1 gives b. t is
    // not clamped here, so callers that need 0..1 clamp it first.
    return Pixel{a.mRed + (b.mRed - a.mRed) * t, a.mGreen + (b.mGreen - a.mGreen) * t,
                 a.mBlue + (b.mBlue - a.mBlue) * t, a.mAlpha + (b.mAlpha - a.mAlpha) * t};
}

// Only the colour is scaled and alpha is kept, so darkening never thins a pixel. Channels may go
// past 1 and are clamped only in ToArgb.
Pixel Scale(const Pixel& p, float f) { return Pixel{p.mRed * f, p.mGreen * f, p.mBlue * f, p.mAlpha}; }

void AddLight(Pixel& p, const Pixel& theLight, float theAmount)
{
    // Light is added to the colour only and alpha stays as it was. Sums above 1 stay as they are
    // until ToArgb clamps them.
    p.mRed += theLight.mRed * theAmount;
    p.mGreen += theLight.mGreen * theAmount;
    p.mBlue += theLight.mBlue * theAmount;
}

// Grain: a value 0..1 per pixel and seed, the same on every run.
float Noise(int x, int y, uint32_t theSeed)
{
    // Unsigned multiplies wrap modulo 2^32, so the hash depends only on x, y and the seed, never
    // on the machine or the run.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + theSeed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps the low 24 bits and divides by 2^24. The result lies in [0, 1) in steps a float's
    // mantissa holds exactly.
    return float(h & 0xFFFFFF) / float(0x1000000);
}

// A small fixed-seed generator for placing things.
class Random
{
public:
    // The xorshift step turns a zero state into zero forever, so the seed must be non-zero. The
    // one seed used here is 2024.
    explicit Random(uint32_t theSeed) : mState(theSeed) {}
    float Next()
    {
        // Three shift-and-xor steps with shifts 13, 17 and 5 advance the 32-bit state in place.
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        // Same scaling as Noise: 24 bits over 2^24, giving a value in [0, 1).
        return float(mState & 0xFFFFFF) / float(0x1000000);
    }
    // Maps Next into [theLow, theHigh). With Range(0.6, 1.8) and Next = 0.5, the result is 0.6 +
    // 1.2 * 0.5 = 1.2.
    float Range(float theLow, float theHigh) { return theLow + (theHigh - theLow) * Next(); }

private:
    // Each Next changes this state, so every call shifts the values of all later ones. Adding a
    // call changes everything placed after it.
    uint32_t mState;
};

// Signed distance in pixels (negative inside) to the edge of an ellipse
// turned by theAngle, from its implicit form (exact enough near the edge,
// which is all the coverage needs).
float EllipseDistance(float px, float py, float cx, float cy, float rx, float ry, float theAngle)
{
    // Rotating the point by -theAngle puts it in the ellipse's own frame, where the axes are u and
    // v.
    float c = std::cos(theAngle), s = std::sin(theAngle);
    float u = (px - cx) * c + (py - cy) * s;
    float v = -(px - cx) * s + (py - cy) * c;
    // The implicit form: 0 on the edge, negative inside, positive outside.
    float f = (u * u) / (rx * rx) + (v * v) / (ry * ry) - 1;
    float gx = 2 * u / (rx * rx), gy = 2 * v / (ry * ry);
    float g = std::sqrt(gx * gx + gy * gy);
    // f divided by the gradient length is a first-order distance. For a circle of radius 10, u =
    // 10.5 gives 0.1025 / 0.21 = 0.488 against a true 0.5. At the centre the gradient vanishes,
    // and the answer is "deep inside".
    return g > 1e-6f ? f / g : -std::min(rx, ry);
}

// A position in canvas pixels, with y growing downwards.
struct Point
{
    float x;
    float y;
};

// Signed distance to a convex polygon (either winding): the largest
// distance outside any of its edges.
float ConvexDistance(float px, float py, const std::vector<Point>& thePoints)
{
    // The shoelace sum gives twice the signed area, and its sign tells the winding. A zero area is
    // treated as negative.
    float anArea = 0;
    for (size_t i = 0; i < thePoints.size(); i++)
    {
        const Point& a = thePoints[i];
        const Point& b = thePoints[(i + 1) % thePoints.size()];
        anArea += a.x * b.y - b.x * a.y;
    }
    // Flipping by the sign makes the edge normals point outwards for either winding.
    float aSign = anArea > 0 ? 1.0f : -1.0f;
    // Starts far below any real distance, so the first usable edge replaces it.
    float aDistance = -1e9f;
    for (size_t i = 0; i < thePoints.size(); i++)
    {
        const Point& a = thePoints[i];
        const Point& b = thePoints[(i + 1) % thePoints.size()];
        float ex = b.x - a.x, ey = b.y - a.y;
        float aLength = std::sqrt(ex * ex + ey * ey);
        // A repeated point makes a zero-length edge with no direction, so that edge is skipped.
        if (aLength < 1e-6f)
            continue;
        // Outward normal of a counter-clockwise (positive area) edge is (ey, -ex).
        float d = aSign * ((px - a.x) * ey - (py - a.y) * ex) / aLength;
        // Inside, every edge gives a negative value and the largest is the nearest edge. For the
        // square (0,0), (10,0), (10,10), (0,10), whose area sum is 200, the point (5, -2) gives 2
        // from the first edge. Near a corner outside, this underestimates the true distance, which
        // only matters beyond the feather.
        aDistance = std::max(aDistance, d);
    }
    return aDistance;
}

// Paints a shape given by its signed distance over the box, coloured by
// theShade at each pixel centre; theFeather pixels of soft edge.
void PaintShape(Canvas& theCanvas, float x0, float y0, float x1, float y1,
                const std::function<float(float, float)>& theDistance,
                const std::function<Pixel(float, float)>& theShade, float theFeather = 1, float theOpacity = 1)
{
    // The box grows by the feather plus one pixel, so the soft rim outside the shape gets painted.
    // It is clamped to the canvas: x0 = 10 with feather 1 starts at column 8.
    int aLeft = std::max(0, int(std::floor(x0 - theFeather - 1)));
    int aTop = std::max(0, int(std::floor(y0 - theFeather - 1)));
    int aRight = std::min(theCanvas.Width() - 1, int(std::ceil(x1 + theFeather + 1)));
    int aBottom = std::min(theCanvas.Height() - 1, int(std::ceil(y1 + theFeather + 1)));
    for (int y = aTop; y <= aBottom; y++)
        for (int x = aLeft; x <= aRight; x++)
        {
            // Each pixel is sampled at its centre.
            float px = x + 0.5f, py = y + 0.5f;
            // Distance 0 on the edge gives coverage 0.5. With feather 1, coverage goes from 1 at d
            // = -0.5 to 0 at d = 0.5. With the rock shadow's feather of 10, it fades over 10
            // pixels, from d = -5 to d = 5.
            float aCoverage = Clamp01(0.5f - theDistance(px, py) / theFeather);
            // Skipping here means theShade is only called for pixels the shape touches.
            if (aCoverage <= 0)
                continue;
            Pixel aColor = theShade(px, py);
            // The final weight is coverage times opacity times the shade's own alpha.
            // Canvas::Blend then composites with that weight.
            theCanvas.Blend(x, y, aColor, aCoverage * theOpacity * aColor.mAlpha);
        }
}

void PaintEllipse(Canvas& theCanvas, float cx, float cy, float rx, float ry, float theAngle,
                  const std::function<Pixel(float, float)>& theShade, float theFeather = 1, float theOpacity = 1)
{
    // A square box using the larger radius holds the ellipse at any rotation.
    float r = std::max(rx, ry);
    PaintShape(
        theCanvas, cx - r, cy - r, cx + r, cy + r,
        [=](float px, float py) { return EllipseDistance(px, py, cx, cy, rx, ry, theAngle); }, theShade,
        theFeather, theOpacity);
}

void PaintPolygon(Canvas& theCanvas, const std::vector<Point>& thePoints,
                  const std::function<Pixel(float, float)>& theShade, float theFeather = 1, float theOpacity = 1)
{
    // The polygon's bounding box, found from its points.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Point& p : thePoints)
    {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // The lambda holds thePoints by reference. That is fine because PaintShape uses it only during
    // this call.
    PaintShape(
        theCanvas, x0, y0, x1, y1, [&](float px, float py) { return ConvexDistance(px, py, thePoints); }, theShade,
        theFeather, theOpacity);
}

// A shade that gives the same colour at every position.
std::function<Pixel(float, float)> Solid(const Pixel& theColor)
{
    return [theColor](float, float) { return theColor; };
}

// ---------------------------------------------------------------------------
// The background.

constexpr int kBackgroundWidth = 1024;
// The background's size in pixels, shared by the water gradient, the sand depth and the vignette.
constexpr int kBackgroundHeight = 768;

// One haze colour, mixed into the sand, rocks and weeds by differing amounts so they all sink into
// the same water.
const Pixel kWaterFog = Rgb(0.07f, 0.24f, 0.38f);

// The sand's top edge for a column, 640 ± 21 pixels (14 + 7), so roughly rows 619 to 661.
float SandLine(float x) { return 640 + 14 * std::sin(x * 0.006f + 1.0f) + 7 * std::sin(x * 0.019f + 0.3f); }

// The far ridge's top edge, 560 ± 49 pixels. It lies above the sand, which covers its lower part.
float RidgeLine(float x)
{
    return 560 + 30 * std::sin(x * 0.0045f + 0.5f) + 14 * std::sin(x * 0.015f + 2.0f) + 5 * std::sin(x * 0.041f);
}

Pixel WaterColor(int x, int y)
{
    // t runs from 0 on the top row to 1 on row 767.
    float t = float(y) / (kBackgroundHeight - 1);
    const Pixel aTop = Rgb(0.17f, 0.52f, 0.70f);
    const Pixel aMiddle = Rgb(0.05f, 0.25f, 0.47f);
    const Pixel aDeep = Rgb(0.02f, 0.11f, 0.27f);
    // Two smooth gradients meet at t = 0.55: surface to middle, then middle to deep. The bottom
    // row, t = 1, is exactly aDeep.
    Pixel c = t < 0.55f ? Mix(aTop, aMiddle, SmoothStep(0, 0.55f, t)) : Mix(aMiddle, aDeep, SmoothStep(0.55f, 1, t));

    // Shimmer of the surface above.
    float aNearSurface = std::max(0.0f, 1 - y / 90.0f);
    // A wavy brightness in 0..1 per column. It is weighted by the squared nearness to the surface,
    // which is 1 at y = 0, 0.25 at y = 45 and 0 from y = 90.
    float aShimmer = 0.5f + 0.5f * std::sin(x * 0.045f + 2.5f * std::sin(x * 0.013f + y * 0.05f));
    AddLight(c, Rgb(0.7f, 0.9f, 1.0f), 0.20f * aShimmer * aNearSurface * aNearSurface);

    // Light rays fanning down from a sun above the right half.
    struct Ray
    {
        // Angle and width in radians, and the peak strength of one ray.
        float mAngle, mWidth, mStrength;
    };
    // Fixed ray directions, measured from straight down. Negative angles lean left, towards
    // smaller x.
    static const Ray kRays[] = {{-0.55f, 0.030f, 0.35f}, {-0.40f, 0.050f, 0.45f}, {-0.22f, 0.025f, 0.50f},
                                {-0.08f, 0.060f, 0.40f}, {0.10f, 0.030f, 0.55f},  {0.24f, 0.045f, 0.35f},
                                {0.40f, 0.020f, 0.40f}};
    // The angle from straight down, seen from a point at (640, -260) above the canvas top, so
    // every ray fans out from one spot.
    float anAngle = std::atan2(x - 640.0f, y + 260.0f);
    float aLight = 0;
    for (const Ray& r : kRays)
    {
        float d = (anAngle - r.mAngle) / r.mWidth;
        // Each ray falls off as a Gaussian in angle. One width away gives exp(-1), about 0.37 of
        // its strength.
        aLight += r.mStrength * std::exp(-d * d);
    }
    // 1 at the top row, 0 from y = 700 down. At y = 350 it is 0.5^1.4, about 0.38.
    float aFade = std::pow(std::max(0.0f, 1 - y / 700.0f), 1.4f);
    AddLight(c, Rgb(0.32f, 0.48f, 0.46f), 0.42f * aLight * aFade);

    // A far ridge, hazy in the distance.
    float aRidge = RidgeLine(float(x));
    // Only pixels below the ridge line are hazed. Clamp01 gives a one-pixel soft edge and then at
    // most 0.55 of the dark blue.
    if (y > aRidge - 1)
        c = Mix(c, Rgb(0.03f, 0.15f, 0.27f), 0.55f * Clamp01(y - aRidge + 0.5f));
    return c;
}

Pixel SandColor(int x, int y, float theSandTop)
{
    // Example: with the sand top at 640, row 704 gives 64 / 128 = 0.5.
    float aDepth = Clamp01((y - theSandTop) / (kBackgroundHeight - theSandTop)); // 0 far, 1 near
    Pixel c = Rgb(0.80f, 0.68f, 0.47f);
    float aRipple = std::sin(x * 0.06f + 4 * std::sin(y * 0.05f) + y * 0.25f);
    // Ripples change brightness by ±7% and grain by ±5%. The grain is the same on every run
    // because Noise is.
    c = Scale(c, 1 + 0.07f * aRipple + (Noise(x, y, 7) - 0.5f) * 0.10f);
    // Caustics: the light broken by the waves, brightest near the front.
    float aCaustic = std::sin(x * 0.07f + 2 * std::sin(y * 0.13f)) * std::sin(y * 0.11f + 2 * std::sin(x * 0.05f));
    // Only the positive lobes are kept, and cubing them sharpens the light into thin lines. The
    // weight runs from 0.4 at the far edge to 1.0 at the bottom.
    AddLight(c, Rgb(0.9f, 1.0f, 0.9f), 0.16f * std::pow(std::max(0.0f, aCaustic), 3.0f) * (0.4f + 0.6f * aDepth));
    // Blue haze far away, less of it close by.
    c = Mix(c, kWaterFog, 0.62f - 0.42f * aDepth);
    // The haze amount was 0.62 at the sand top and 0.20 on the bottom row.
    return c;
}

// The shadow is painted first, so the rock's body covers its inner part.
void PaintRock(Canvas& theCanvas, float cx, float cy, float rx, float ry, uint32_t theSeed)
{
    // Contact shadow on the sand.
    PaintEllipse(theCanvas, cx + rx * 0.1f, cy + ry * 0.45f, rx * 1.1f, ry * 0.35f, 0, Solid(Rgb(0.02f, 0.06f, 0.1f)),
                 10, 0.55f);
    // Phases from the seed give each rock a different outline. Seed 1 gives 1.3 and 2.1.
    float aPhase1 = theSeed * 1.3f, aPhase2 = theSeed * 2.1f;
    auto aRadius = [=](float theta) {
        // The outline radius wobbles between 0.87 and 1.13 of the ellipse, so the box above grows
        // to 1.15 radii.
        return 1 + 0.08f * std::sin(3 * theta + aPhase1) + 0.05f * std::sin(5 * theta + aPhase2);
    };
    // The box stops at cy + 0.5 ry because the shape is cut off at cy + 0.45 ry anyway.
    PaintShape(
        theCanvas, cx - rx * 1.15f, cy - ry * 1.15f, cx + rx * 1.15f, cy + ry * 0.5f,
        [=](float px, float py) {
            float u = (px - cx) / rx, v = (py - cy) / ry;
            float d = std::sqrt(u * u + v * v) / aRadius(std::atan2(v, u));
            // The normalised distance is turned into pixels with the smaller radius.
            float anOutside = (d - 1) * std::min(rx, ry);
            float aBuried = py - (cy + ry * 0.45f); // the bottom lies in the sand
            // Taking the max intersects the wobbly ellipse with the half-plane above the cut line.
            return std::max(anOutside, aBuried);
        },
        [=](float px, float py) {
            float u = (px - cx) / rx, v = (py - cy) / ry;
            // The rock is shaded as a dome. nz is the height of the unit surface at (u, v), and 0
            // outside it.
            float nz = std::sqrt(std::max(0.0f, 1 - u * u - v * v));
            // The light comes from the upper left and towards the viewer, since negative u and v
            // point left and up.
            float aLambert = std::max(0.0f, -0.45f * u - 0.55f * v + 0.70f * nz);
            // 0.30 of ambient light plus up to 0.85 from the lit side.
            Pixel c = Scale(Rgb(0.30f, 0.31f, 0.34f), 0.30f + 0.85f * aLambert);
            // Grain from this rock's seed, ±10% of brightness.
            c = Scale(c, 0.9f + 0.2f * Noise(int(px), int(py), theSeed));
            // Moss on the lit top.
            float aMoss = SmoothStep(-0.2f, -0.8f, v) * Noise(int(px) / 3, int(py) / 3, 9);
            // The moss weight rises from v = -0.2 to v = -0.8, the upper part of the rock. It is
            // broken into 3-pixel blocks by the noise.
            c = Mix(c, Rgb(0.18f, 0.34f, 0.20f), 0.45f * aMoss);
            // Rocks take 30% of haze, between the near sand and the far water.
            return Mix(c, kWaterFog, 0.30f);
        },
        1.2f);
}

void PaintWeed(Canvas& theCanvas, float theBaseX, float theBaseY, float theHeight, float theWidth, float theSway,
               float thePhase)
{
    // s is 0 at the base and 1 at the tip. The sway grows with s, and a 4-pixel wiggle rides on
    // top.
    auto aCentre = [=](float y) {
        float s = (theBaseY - y) / theHeight; // 0 at the base, 1 at the tip
        return theBaseX + theSway * s * std::sin(s * 3.2f + thePhase) + 4 * std::sin(s * 11 + thePhase);
    };
    auto aHalfWidth = [=](float y) {
        float s = (theBaseY - y) / theHeight;
        // The blade tapers to 15% of its width at the tip, with a ±15% ripple along its length.
        return 0.5f * theWidth * (1 - 0.85f * s) * (0.85f + 0.15f * std::sin(s * 20 + thePhase));
    };
    float aTop = theBaseY - theHeight;
    // The box is widened by the sway and the width plus a margin, to hold the bent blade.
    PaintShape(
        theCanvas, theBaseX - std::fabs(theSway) - theWidth - 6, aTop, theBaseX + std::fabs(theSway) + theWidth + 6,
        theBaseY,
        [=](float px, float py) {
            // Above the tip, the distance grows with the height above it and the sideways offset,
            // which closes the blade off.
            if (py < aTop)
                return aTop - py + std::fabs(px - aCentre(aTop));
            // Clamping py to the base keeps the width and centre on the blade's range. The max
            // with py - theBaseY removes anything below the base.
            float anAcross = std::fabs(px - aCentre(std::min(py, theBaseY))) - aHalfWidth(std::min(py, theBaseY));
            return std::max(anAcross, py - theBaseY);
        },
        [=](float px, float py) {
            float s = Clamp01((theBaseY - py) / theHeight);
            // About -1 on the left edge and 1 on the right. Clamping to at least half a pixel
            // avoids dividing by a vanishing width near the tip.
            float anAcross = (px - aCentre(py)) / std::max(0.5f, aHalfWidth(py));
            Pixel c = Mix(Rgb(0.07f, 0.30f, 0.16f), Rgb(0.32f, 0.62f, 0.30f), s);
            // Brightness is 1.05 in the middle, 0.60 at the right edge and 0.75 at the left edge,
            // so the left side reads as lit.
            c = Scale(c, 1.05f - 0.45f * anAcross * anAcross + 0.15f * std::max(0.0f, -anAcross));
            return Mix(c, kWaterFog, 0.28f);
        },
        1.2f);
}

// ---------------------------------------------------------------------------
// Encoders.

void Put16(std::vector<uint8_t>& theOut, int theValue)
{
    // Little-endian, as the GIF and TGA headers need. 1024 is written as 0x00, 0x04.
    theOut.push_back(uint8_t(theValue & 0xFF));
    theOut.push_back(uint8_t((theValue >> 8) & 0xFF));
}

// GIF's variable-width LZW: codes least significant bit first, the width
// growing when the next free code reaches a power of two, a clear code
// when the table is full.
std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& theIndices, int theMinCodeSize)
{
    // For 8-bit indices the clear code is 256 and the end code is 257, so new strings start at
    // 258.
    const int aClear = 1 << theMinCodeSize;
    const int anEnd = aClear + 1;
    // A trie of the strings seen so far: row = code of a string, column = next byte, value = code
    // of the longer string. 0 means no entry, which is safe because every entry is at least 258.
    // 4096 rows cover all 12-bit codes.
    std::vector<std::array<uint16_t, 256>> aChildren(4096);
    std::vector<uint8_t> anOut;
    // Bits wait here. A new code goes above the pending bits, and whole bytes leave from the
    // bottom, so codes are packed least significant bit first. At most 7 + 12 bits are ever
    // pending.
    uint32_t anAccumulator = 0;
    int aBits = 0;
    auto aPut = [&](int theCode, int theWidth) {
        anAccumulator |= uint32_t(theCode) << aBits;
        aBits += theWidth;
        while (aBits >= 8)
        {
            anOut.push_back(uint8_t(anAccumulator & 0xFF));
            anAccumulator >>= 8;
            aBits -= 8;
        }
    };
    auto aReset = [&]() {
        // Used after a clear code, so the table starts empty again.
        for (auto& aRow : aChildren)
            aRow.fill(0);
    };

    // Codes start one bit wider than the indices: 9 bits for min code size 8.
    int aWidth = theMinCodeSize + 1;
    // The last code given out. The next string gets aLastCode + 1.
    int aLastCode = anEnd;
    // The stream opens with a clear code, so the reader starts from a fresh table.
    aPut(aClear, aWidth);
    // -1 means no string is pending yet.
    int aCurrent = -1;
    for (uint8_t aValue : theIndices)
    {
        if (aCurrent < 0)
        {
            // The first value is a one-byte string, and its code is the value itself.
            aCurrent = aValue;
            continue;
        }
        if (aChildren[aCurrent][aValue] != 0)
        {
            // The string plus this value is known, so the match grows and nothing is written yet.
            aCurrent = aChildren[aCurrent][aValue];
            continue;
        }
        // The longest known string is written, and the string plus this value becomes the next
        // code.
        aPut(aCurrent, aWidth);
        aChildren[aCurrent][aValue] = uint16_t(++aLastCode);
        // The width grows as soon as the code just given needs more bits. At width 9, code 512
        // makes it 10.
        if (aLastCode >= (1 << aWidth) && aWidth < 12)
            aWidth++;
        // Code 4095 fills the 12-bit table. A clear code is written at the current width of 12,
        // and everything restarts from 9 bits and code 258.
        if (aLastCode == 4095)
        {
            aPut(aClear, aWidth);
            aReset();
            aWidth = theMinCodeSize + 1;
            aLastCode = anEnd;
        }
        // The value that broke the match starts the next string.
        aCurrent = aValue;
    }
    if (aCurrent >= 0)
    {
        // The pending string is written last. Empty input writes only a clear code and an end
        // code.
        aPut(aCurrent, aWidth);
        // The reader adds a table entry for this code before it reads the
        // end code, and may widen its codes for it.
        if (aLastCode + 1 >= (1 << aWidth) && aWidth < 12)
            aWidth++;
    }
    // The end code tells the reader that the image data is over.
    aPut(anEnd, aWidth);
    if (aBits > 0)
        anOut.push_back(uint8_t(anAccumulator & 0xFF));
    return anOut;
}

} // namespace

// ---------------------------------------------------------------------------

Canvas::Canvas(int theWidth, int theHeight)
    : mWidth(theWidth), mHeight(theHeight), mPixels(size_t(theWidth) * size_t(theHeight))
{
}

// Composites theColor over the pixel with weight theCoverage, keeping colour not premultiplied.
// Only the coverage is used as the weight, not theColor's alpha.
void Canvas::Blend(int x, int y, const Pixel& theColor, float theCoverage)
{
    // Points off the canvas are ignored, so shapes may reach past its edges.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    float a = Clamp01(theCoverage);
    if (a <= 0)
        return;
    Pixel& d = At(x, y);
    // aBelow is how much of the old pixel still shows. The new alpha is a + old * (1 - a).
    float aBelow = d.mAlpha * (1 - a);
    float anAlpha = a + aBelow;
    // The weighted sum is divided by the new alpha. On an empty pixel (alpha 0) with a = 0.5, red
    // comes out as 0.5 / 0.5 = 1, a full colour at half alpha rather than a darkened one. anAlpha
    // is above 0 here because a is.
    d.mRed = (theColor.mRed * a + d.mRed * aBelow) / anAlpha;
    d.mGreen = (theColor.mGreen * a + d.mGreen * aBelow) / anAlpha;
    d.mBlue = (theColor.mBlue * a + d.mBlue * aBelow) / anAlpha;
    d.mAlpha = anAlpha;
}

std::vector<uint32_t> Canvas::ToArgb() const
{
    // Clamps to 0..1 and rounds. 0.5 becomes lround(127.5) = 128.
    auto aByte = [](float v) { return uint32_t(std::lround(Clamp01(v) * 255)); };
    std::vector<uint32_t> anOut(mPixels.size());
    for (size_t i = 0; i < mPixels.size(); i++)
    {
        const Pixel& p = mPixels[i];
        // Packed as alpha, red, green, blue from the high byte down.
        anOut[i] = aByte(p.mAlpha) << 24 | aByte(p.mRed) << 16 | aByte(p.mGreen) << 8 | aByte(p.mBlue);
    }
    return anOut;
}

Canvas PaintBackground()
{
    // Every pixel is written once here, so the later painting always lands on an opaque base.
    Canvas c(kBackgroundWidth, kBackgroundHeight);
    for (int y = 0; y < kBackgroundHeight; y++)
        for (int x = 0; x < kBackgroundWidth; x++)
        {
            float aSandTop = SandLine(float(x));
            Pixel p = WaterColor(x, y);
            // The sand is blended in over one pixel, from the pixel centre's depth below the sand
            // line. With the sand top at 640.2, row 640 takes 0.3 of sand.
            float aSand = Clamp01(y + 0.5f - aSandTop);
            if (aSand > 0)
                p = Mix(p, SandColor(x, y, aSandTop), aSand);
            // The background is fully opaque.
            p.mAlpha = 1;
            c.At(x, y) = p;
        }

    // Weeds behind the rocks, rocks, weeds in front.
    struct Weed
    {
        // Per weed: base x, height, width, sway and phase.
        float x, height, width, sway, phase;
    };
    // The back weeds stand 18 pixels below the sand line and are painted before the rocks, which
    // hide their bases.
    static const Weed kBackWeeds[] = {{70, 250, 26, 30, 0.3f},  {100, 320, 30, -26, 1.7f}, {128, 210, 22, 22, 2.9f},
                                      {790, 280, 27, -30, 0.9f}, {860, 340, 30, 24, 2.2f},  {930, 230, 24, -20, 4.0f},
                                      {400, 150, 18, 16, 5.1f}};
    for (const Weed& w : kBackWeeds)
        PaintWeed(c, w.x, SandLine(w.x) + 18, w.height, w.width, w.sway, w.phase);

    struct Rock
    {
        float x, y, rx, ry;
    };
    // Rock centres and radii in pixels. Each centre lies below the sand line of its column.
    static const Rock kRocks[] = {{150, 668, 95, 58}, {245, 700, 58, 36}, {815, 676, 118, 66}, {915, 712, 52, 30},
                                  {520, 690, 34, 18}};
    // Seeds 1 to 5 follow the table order, so reordering the rocks changes their shapes and grain.
    uint32_t aSeed = 1;
    for (const Rock& r : kRocks)
        PaintRock(c, r.x, r.y, r.rx, r.ry, aSeed++);

    // The front weeds stand 70 pixels below the sand line and are painted after the rocks, so they
    // cover them.
    static const Weed kFrontWeeds[] = {{30, 200, 28, 24, 1.1f}, {290, 150, 20, -18, 2.5f}, {700, 170, 22, 20, 0.5f},
                                       {985, 260, 30, -28, 3.3f}};
    for (const Weed& w : kFrontWeeds)
        PaintWeed(c, w.x, SandLine(w.x) + 70, w.height, w.width, w.sway, w.phase);

    // Drifting specks.
    Random aRandom(2024);
    // Each speck uses four Range calls: x, then y, then radius, then opacity. With the fixed seed,
    // the 140 specks fall in the same places on every run.
    for (int i = 0; i < 140; i++)
    {
        // y stays in rows 0 to 600, which lie above the sand line.
        float x = aRandom.Range(0, kBackgroundWidth), y = aRandom.Range(0, 600);
        float r = aRandom.Range(0.6f, 1.8f);
        PaintEllipse(c, x, y, r, r, 0, Solid(Rgb(0.75f, 0.88f, 0.92f)), 1, aRandom.Range(0.10f, 0.35f));
    }

    // Vignette.
    for (int y = 0; y < kBackgroundHeight; y++)
        for (int x = 0; x < kBackgroundWidth; x++)
        {
            // dx and dy run from -1 to 1 across the canvas.
            float dx = (x - kBackgroundWidth / 2.0f) / (kBackgroundWidth / 2.0f);
            float dy = (y - kBackgroundHeight / 2.0f) / (kBackgroundHeight / 2.0f);
            Pixel& p = c.At(x, y);
            // The centre is unchanged. A corner, where dx² + dy² = 2, is scaled by 1 - 0.28 =
            // 0.72.
            p = Scale(p, 1 - 0.28f * (dx * dx + dy * dy) / 2);
            // The background stays fully opaque.
            p.mAlpha = 1;
        }
    return c;
}

Canvas PaintFish()
{
    // The fish is drawn only with shape painting, which blends onto the canvas as it was created.
    Canvas c(180, 110);
    const float cx = 100, cy = 55, rx = 60, ry = 33;
    // One softness for every part, so the fins, body and eye have matching edges.
    const float kFeather = 1.6f;
    const Pixel anOrange = Rgb(1.0f, 0.50f, 0.08f);
    const Pixel aDark = Rgb(0.16f, 0.05f, 0.02f);

    // Fins: orange with darker rays and a black rim.
    auto aFinShade = [=](float theRayX, float theRayY) {
        // Rays radiate from (theRayX, theRayY), 18 light and dark cycles per full turn.
        return [=](float px, float py) {
            float aRay = 0.5f + 0.5f * std::sin(std::atan2(py - theRayY, px - theRayX) * 18);
            float aDistance = std::hypot(px - theRayX, py - theRayY);
            Pixel p = Scale(anOrange, 0.80f + 0.15f * aRay);
            // The fin darkens towards its rim, from 38.4 pixels (0.8 × 48) to 48 pixels from the
            // ray origin.
            return Mix(p, aDark, SmoothStep(0.80f, 1.0f, aDistance / 48));
        };
    };
    // The fins come before the body, so the body covers their roots.
    PaintEllipse(c, 95, 24, 27, 12, -0.20f, aFinShade(95, 40), kFeather, 0.95f);
    PaintEllipse(c, 86, 87, 16, 8, 0.40f, aFinShade(95, 60), kFeather, 0.95f);
    // The tail is two triangles that meet at the body. Each one is convex, as ConvexDistance
    // needs.
    PaintPolygon(c, {{50, 45}, {8, 10}, {26, 57}}, aFinShade(50, 55), kFeather, 0.95f);
    PaintPolygon(c, {{50, 65}, {26, 53}, {8, 100}}, aFinShade(50, 55), kFeather, 0.95f);

    // Body: a dark rim, then the shaded body with three white bands.
    PaintEllipse(c, cx, cy, rx + 2, ry + 2, 0, Solid(aDark), kFeather);
    // The body is two pixels smaller than the dark ellipse before it, which leaves the rim
    // showing.
    PaintEllipse(
        c, cx, cy, rx, ry, 0,
        [=](float px, float py) {
            float u = (px - cx) / rx, v = (py - cy) / ry;
            float nz = std::sqrt(std::max(0.0f, 1 - u * u - v * v));
            // Brightness is 1.0 at the centre, 0.8 on the top edge (v = -1, nz = 0) and 0.3 on the
            // bottom edge.
            float aLight = 0.55f + 0.45f * nz - 0.25f * v;
            Pixel p = Scale(anOrange, aLight);
            // Bands curve with the body; each has a black border.
            const float kBands[] = {135, 98, 60};
            // Each band's half width in pixels, by index matching kBands.
            const float kHalfWidths[] = {6, 8, 5};
            for (int i = 0; i < 3; i++)
            {
                // A band bends left by up to 10 pixels at the top and bottom edges (v = ±1).
                float aCurve = kBands[i] - 10 * v * v;
                // d is the distance outside the band's edge. Only pixels up to 2.5 pixels outside
                // are touched.
                float d = std::fabs(px - aCurve) - kHalfWidths[i];
                // 2.5 is where the border weight below reaches 0, so pixels beyond it could not
                // change.
                if (d < 2.5f)
                {
                    // 1 inside the band from d = -0.5, falling to 0 at d = 0.5.
                    float aWhite = Clamp01(0.5f - d);
                    // The border is full between d = 0.9 and 1.5 and reaches 0 at d = -0.1 and at
                    // d = 2.5. It is held back wherever white is already showing.
                    float aBorder = Clamp01(0.5f - std::fabs(d - 1.2f) + 0.8f) * (1 - aWhite);
                    // The white follows the body's shading, from 0.7 to 1.0 of full white.
                    p = Mix(p, Scale(Rgb(1, 1, 1), 0.7f + 0.3f * aLight), aWhite);
                    p = Mix(p, aDark, aBorder);
                }
            }
            // Sheen on the back.
            float aSheen = std::exp(-((u - 0.2f) * (u - 0.2f) * 6 + (v + 0.55f) * (v + 0.55f) * 25));
            // A Gaussian highlight centred at u = 0.2, v = -0.55, on the upper back.
            AddLight(p, Rgb(1, 0.9f, 0.7f), 0.35f * aSheen);
            return p;
        },
        kFeather);

    // Pectoral fin over the body, eye and mouth.
    PaintEllipse(c, 104, 66, 14, 7, 0.55f, aFinShade(96, 60), kFeather, 0.85f);
    // The eye: a white disc, a pupil shifted 2 pixels forwards, then a small highlight. The mouth
    // follows at the snout.
    PaintEllipse(c, 138, 46, 8, 8, 0, Solid(Rgb(0.98f, 0.98f, 0.96f)), 1.2f);
    PaintEllipse(c, 140, 46, 4.8f, 4.8f, 0, Solid(Rgb(0.03f, 0.03f, 0.05f)), 1.2f);
    PaintEllipse(c, 138.5f, 44, 1.7f, 1.7f, 0, Solid(Rgb(1, 1, 1)), 1);
    PaintEllipse(c, 157, 62, 4, 1.3f, 0.35f, Solid(aDark), 1);
    return c;
}

Canvas PaintBubble()
{
    // The bubble's main disc is written directly, not blended, so each pixel is exactly the value
    // computed below.
    Canvas c(64, 64);
    const float cx = 32, cy = 32, r = 28;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
        {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // A one-pixel soft edge at radius 28.
            float anInside = Clamp01(r + 0.5f - d);
            if (anInside <= 0)
                continue;
            // A Gaussian ring that peaks 2 pixels inside the edge.
            float aRim = std::exp(-std::pow((r - d - 2.0f) / 2.2f, 2.0f));
            // Alpha is 0.10 at the centre and rises outwards. At d = 26: 0.10 + 0.12 × 0.862 +
            // 0.70 ≈ 0.90, a clear middle with a bright rim.
            float anAlpha = (0.10f + 0.12f * (d / r) * (d / r) + 0.70f * aRim) * anInside;
            c.At(x, y) = Rgb(0.70f, 0.90f, 1.0f, Clamp01(anAlpha));
        }
    // Two white highlights are blended over the disc: a large soft one at the upper left and a
    // faint one at the lower right.
    PaintEllipse(c, 21, 19, 7.5f, 4.5f, -0.7f, Solid(Rgb(1, 1, 1)), 3, 0.95f);
    PaintEllipse(c, 43, 45, 3, 2, -0.7f, Solid(Rgb(1, 1, 1)), 2, 0.45f);
    return c;
}

Canvas PaintPearl()
{
    Canvas c(40, 40);
    const float cx = 20, cy = 20, r = 17;
    // The light direction from the upper left towards the viewer, close to unit length.
    const float lx = -0.48f, ly = -0.58f, lz = 0.66f;
    // The half vector between the light and the view direction (0, 0, 1), normalised, for a
    // Blinn-Phong highlight.
    float hx = lx, hy = ly, hz = lz + 1;
    float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    hx /= hl, hy /= hl, hz /= hl;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++)
        {
            // Coordinates in units of the radius, so nx² + ny² = 1 on the edge.
            float nx = (x + 0.5f - cx) / r, ny = (y + 0.5f - cy) / r;
            float aRadius2 = nx * nx + ny * ny;
            // A one-pixel soft edge at radius 17.
            float anInside = Clamp01(r + 0.5f - std::sqrt(aRadius2) * r);
            if (anInside <= 0)
                continue;
            float nz = std::sqrt(std::max(0.0f, 1 - aRadius2));
            float aDiffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
            // The exponent 40 keeps the highlight small and sharp.
            float aSpecular = std::pow(std::max(0.0f, nx * hx + ny * hy + nz * hz), 40.0f);
            // 0.42 of ambient light plus up to 0.62 from the lit side.
            Pixel p = Scale(Rgb(0.93f, 0.89f, 0.88f), 0.42f + 0.62f * aDiffuse);
            // Lustre: faint rose and blue by the angle of the surface.
            p.mRed += 0.05f * std::sin(6 * nx + 2);
            p.mGreen += 0.03f * std::sin(6 * ny);
            p.mBlue += 0.06f * std::sin(6 * (nx + ny) + 1);
            AddLight(p, Rgb(1, 1, 1), aSpecular);
            // Alpha is only the edge coverage. The pixel is written directly, not blended.
            p.mAlpha = anInside;
            c.At(x, y) = p;
        }
    return c;
}

Canvas PaintShell()
{
    Canvas c(72, 64);
    // The hinge sits near the bottom middle, and the shell fans upwards from it.
    const float hx = 36, hy = 58; // the hinge
    // θ is measured from straight up. The radius is 50 at θ = 0 and about 40.7 at the fan's side
    // edges, with 15 scallops of ±1.6 pixels.
    auto anOuterRadius = [](float theta) { return 50 - 7 * theta * theta + 1.6f * std::cos(theta * 15); };
    PaintShape(
        c, 0, 0, 72, 64,
        [=](float px, float py) {
            float dx = px - hx, dy = hy - py;
            float r = std::hypot(dx, dy);
            // atan2(dx, dy) with dy pointing up gives 0 straight up and positive angles to the
            // right.
            float theta = std::atan2(dx, dy);
            float aRadial = r - anOuterRadius(theta);
            // Beyond ±1.15 rad the angle overshoot is scaled by r into roughly pixels. Using at
            // least 1 keeps the hinge point from giving zero.
            float anAngular = (std::fabs(theta) - 1.15f) * std::max(r, 1.0f);
            // The max intersects the scalloped disc with the fan, giving the shell's outline.
            return std::max(aRadial, anAngular);
        },
        [=](float px, float py) {
            float dx = px - hx, dy = hy - py;
            float r = std::hypot(dx, dy);
            float theta = std::atan2(dx, dy);
            // The ribs share cos(15θ) with the scallops, so each rib runs out to an edge bump.
            float aRib = 0.5f + 0.5f * std::cos(theta * 15);
            Pixel p = Mix(Rgb(0.99f, 0.76f, 0.62f), Rgb(0.86f, 0.46f, 0.40f), 0.55f * aRib);
            // 0.72 at the hinge, rising to 1.04 from r = 48 outwards.
            p = Scale(p, 0.72f + 0.32f * Clamp01(r / 48));
            // Thin growth lines: rings where sin(0.55 r) exceeds 0.85 are darkened by 12%.
            if (std::sin(r * 0.55f) > 0.85f)
                p = Scale(p, 0.88f);
            return p;
        },
        1.3f);
    // The ears beside the hinge.
    PaintPolygon(c, {{22, 62}, {26, 50}, {36, 54}, {36, 63}}, Solid(Rgb(0.85f, 0.55f, 0.46f)), 1.2f);
    // The two quads share the edge x = 36 below the hinge, one on each side.
    PaintPolygon(c, {{50, 62}, {46, 50}, {36, 54}, {36, 63}}, Solid(Rgb(0.80f, 0.50f, 0.42f)), 1.2f);
    return c;
}

Canvas PaintStarfish()
{
    Canvas c(64, 64);
    const float cx = 32, cy = 33;
    // |cos(2.5θ)| peaks five times per turn, giving five arms. The radius runs from 0.42 × 29 ≈
    // 12.2 between arms to 29 at the tips.
    auto anArm = [](float theta) { return 0.42f + 0.58f * std::pow(std::fabs(std::cos(2.5f * theta)), 2.2f); };
    PaintShape(
        c, 0, 0, 64, 64,
        [=](float px, float py) {
            float dx = px - cx, dy = py - cy;
            // θ is measured from straight up, so one arm points straight up.
            float theta = std::atan2(dx, -dy);
            // The distance is taken along the ray only, which is enough for the edge coverage.
            return std::hypot(dx, dy) - 29 * anArm(theta);
        },
        [=](float px, float py) {
            float dx = px - cx, dy = py - cy;
            float r = std::hypot(dx, dy) / 29;
            // Orange at the centre shading to red at r = 29 and beyond.
            Pixel p = Mix(Rgb(0.96f, 0.42f, 0.22f), Rgb(0.78f, 0.20f, 0.16f), Clamp01(r));
            // Light from the upper left, raised along the arms' middle.
            float aRidge = anArm(std::atan2(dx, -dy));
            // Brighter along each arm's axis. The (dx + dy) term brightens the upper left and
            // darkens the lower right.
            p = Scale(p, 0.75f + 0.35f * aRidge - 0.15f * (dx + dy) / 29);
            // 2×2 blocks whose noise exceeds 0.82 become pale speckles. They are the same on every
            // run.
            if (Noise(int(px) / 2, int(py) / 2, 5) > 0.82f)
                p = Mix(p, Rgb(1.0f, 0.86f, 0.62f), 0.8f);
            return p;
        },
        1.2f);
    return c;
}

// ---------------------------------------------------------------------------
// The game's cursors and its stand-in for missing pictures. A cursor's hot
// spot is its top-left pixel, so every pointer has its tip there.

namespace
{

// The dark edge shared by every cursor.
const Pixel kCursorOutline = Rgb(0.04f, 0.10f, 0.20f);

// An arrow with its tip at (1, 1), outlined, filled with theFill.
void PaintArrow(Canvas& c, const Pixel& theFill, float theScale)
{
    // Points are scaled about (1, 1), so the tip stays at the hot spot. With scale 0.75, (13, 13)
    // moves to (10, 10).
    auto aScaled = [theScale](std::vector<Point> thePoints) {
        for (Point& p : thePoints)
            p = Point{1 + (p.x - 1) * theScale, 1 + (p.y - 1) * theScale};
        return thePoints;
    };
    // Two convex parts: the head and the tail.
    std::vector<Point> aHead = aScaled({{1, 1}, {1, 19}, {13, 13}});
    // The tail is a separate quad because the whole arrow is not convex.
    std::vector<Point> aTail = aScaled({{5, 12}, {9, 11}, {14, 21}, {11, 22}});
    auto aGrown = [](const std::vector<Point>& thePoints, float theBy) {
        // Subtracting theBy grows the polygon by that many pixels, and a negative theBy shrinks
        // it.
        return [thePoints, theBy](float px, float py) { return ConvexDistance(px, py, thePoints) - theBy; };
    };
    // Both outlines come before either fill, so the tail's outline never covers the head's fill
    // where the parts overlap.
    for (const auto& aPart : {aHead, aTail})
        PaintShape(c, 0, 0, float(c.Width()), float(c.Height()), aGrown(aPart, 1.3f), Solid(kCursorOutline), 1);
    // The fill gets up to 60% white near the tip, gone where px + py reaches 24.
    for (const auto& aPart : {aHead, aTail})
        PaintShape(
            c, 0, 0, float(c.Width()), float(c.Height()), aGrown(aPart, -0.2f),
            [&](float px, float py) { return Mix(theFill, Rgb(1, 1, 1), Clamp01(0.6f - (px + py) / 40)); }, 1);
}

// A ring of thickness theWidth.
void PaintRing(Canvas& c, float cx, float cy, float r, float theWidth, const Pixel& theColor, float theOpacity = 1)
{
    // |distance - r| minus half the width: a band theWidth wide, centred on radius r.
    PaintShape(
        c, cx - r - theWidth, cy - r - theWidth, cx + r + theWidth, cy + r + theWidth,
        [=](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - r) - theWidth / 2; },
        Solid(theColor), 1, theOpacity);
}

// A thick line from (x0, y0) to (x1, y1).
void PaintBar(Canvas& c, float x0, float y0, float x1, float y1, float theWidth, const Pixel& theColor)
{
    // The normal, scaled to half the width, is added on one side and subtracted on the other,
    // which makes a rectangle around the segment.
    float dx = x1 - x0, dy = y1 - y0;
    float aLength = std::hypot(dx, dy);
    float nx = -dy / aLength * theWidth / 2, ny = dx / aLength * theWidth / 2;
    PaintPolygon(c, {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}},
                 Solid(theColor));
}

} // namespace

Canvas PaintNoImage()
{
    Canvas c(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            c.At(x, y) = ((x / 8 + y / 8) % 2 == 0) ? Rgb(0.85f, 0.20f, 0.75f) : Rgb(0.25f, 0.05f, 0.22f);
    // A white cross from corner to corner, 6 pixels wide, 8 pixels in from each edge.
    PaintBar(c, 8, 8, 56, 56, 6, Rgb(1, 1, 1));
    PaintBar(c, 56, 8, 8, 56, 6, Rgb(1, 1, 1));
    return c;
}

Canvas PaintCursorPointer()
{
    Canvas c(32, 32);
    // Full size, so the tip sits at (1, 1).
    PaintArrow(c, Rgb(1.0f, 0.55f, 0.12f), 1.0f);
    return c;
}

Canvas PaintCursorNet()
{
    Canvas c(32, 32);
    // The handle ends at the hot spot; the net's hoop hangs below right.
    PaintBar(c, 1, 1, 14, 14, 3.2f, kCursorOutline);
    PaintBar(c, 1.5f, 1.5f, 13.5f, 13.5f, 1.6f, Rgb(0.72f, 0.48f, 0.25f));
    // A faint disc fills the hoop before the mesh is drawn over it.
    PaintEllipse(c, 21, 21, 9, 9, 0, Solid(Rgb(0.85f, 0.95f, 1.0f)), 1, 0.35f);
    for (int i = -2; i <= 2; i++)
    {
        // Two sets of diagonal strands, 3 pixels apart, cross over the hoop. They reach past it
        // and are trimmed below.
        PaintBar(c, 14 + 3.0f * i, 14 - 3.0f * i, 28 + 3.0f * i, 28 - 3.0f * i, 0.8f, Rgb(0.9f, 0.95f, 1.0f));
        PaintBar(c, 14 + 3.0f * i, 28 + 3.0f * i, 28 + 3.0f * i, 14 + 3.0f * i, 0.8f, Rgb(0.9f, 0.95f, 1.0f));
    }
    // The dark ring is 2.6 wide and the gold ring 1.4, which leaves 0.6 pixels of outline each
    // side.
    PaintRing(c, 21, 21, 9, 2.6f, kCursorOutline);
    PaintRing(c, 21, 21, 9, 1.4f, Rgb(0.95f, 0.75f, 0.30f));
    // Only the hoop keeps the mesh.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            if (std::hypot(x + 0.5f - 21, y + 0.5f - 21) > 10.8f && x + y > 26)
                c.At(x, y).mAlpha = 0;
    return c;
}

Canvas PaintCursorAiTurn()
{
    // 36 frames, 6 x 6 cels of 32 x 32: a small arrow with a bubble going
    // once round a ring, while the opponent thinks.
    Canvas c(192, 192);
    // Frame k goes in column k % 6 and row k / 6. Frame 7 lands at (32, 32).
    for (int aFrame = 0; aFrame < 36; aFrame++)
    {
        Canvas aCel(32, 32);
        // The arrow is scaled to 0.75 so the ring fits beside it in the cel.
        PaintArrow(aCel, Rgb(0.55f, 0.75f, 0.95f), 0.75f);
        // 10 degrees per frame. The dot goes once round in 36 frames and starts at the top, as x
        // uses sin and y uses -cos.
        float anAngle = aFrame * 6.2831853f / 36;
        PaintRing(aCel, 22, 22, 7, 1.2f, Rgb(0.85f, 0.95f, 1.0f), 0.7f);
        for (int aTrail = 0; aTrail < 4; aTrail++)
        {
            // Each trail dot lags 0.35 rad more, is 0.4 pixels smaller and 0.2 fainter than the
            // one before.
            float a = anAngle - aTrail * 0.35f;
            PaintEllipse(aCel, 22 + 7 * std::sin(a), 22 - 7 * std::cos(a), 2.6f - 0.4f * aTrail, 2.6f - 0.4f * aTrail,
                         0, Solid(Rgb(1, 1, 1)), 1, 1.0f - 0.2f * aTrail);
        }
        // Cels are copied, not blended, so each frame's pixels replace the grid's exactly.
        int ox = (aFrame % 6) * 32, oy = (aFrame / 6) * 32;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                c.At(ox + x, oy + y) = aCel.At(x, y);
    }
    return c;
}

Canvas PaintCursorMagnifier(int theFrame)
{
    // The lens's glint sweeps across in 12 frames.
    Canvas c(32, 32);
    // The handle ends at the hot spot corner, with a dark bar under the wood for its outline.
    PaintBar(c, 2, 2, 9, 9, 4.5f, kCursorOutline);
    PaintBar(c, 2.5f, 2.5f, 9, 9, 2.5f, Rgb(0.45f, 0.30f, 0.18f));
    PaintEllipse(c, 17, 17, 11, 11, 0, Solid(kCursorOutline), 1);
    // The lens is light blue at the upper left, deepening towards the lower right.
    PaintEllipse(c, 17, 17, 9, 9, 0, [](float px, float py) {
        return Mix(Rgb(0.70f, 0.90f, 1.0f), Rgb(0.35f, 0.60f, 0.85f), Clamp01((px + py - 20) / 24));
    }, 1, 0.85f);
    // t runs from 0 to 11/12 over the 12 frames, so the last frame does not repeat the first.
    float t = theFrame / 12.0f;
    // The glint moves along the diagonal from (9, 9) to about (23.7, 23.7).
    float gx = 9 + 16 * t, gy = 9 + 16 * t;
    // Opacity is 0.2 at the ends and 1.0 at frame 6, where sin(π/2) = 1.
    PaintEllipse(c, gx, gy - 2, 2.2f, 5.5f, 0.785f, Solid(Rgb(1, 1, 1)), 1.5f, 0.8f * std::sin(t * 3.14159f) + 0.2f);
    // The gold rim is drawn last, over the lens and the glint.
    PaintRing(c, 17, 17, 9.5f, 1.6f, Rgb(0.95f, 0.80f, 0.35f));
    return c;
}

Canvas PaintCursorUse(int theFrame)
{
    // A pointer with a ring that swells and fades in 16 frames.
    Canvas c(32, 32);
    // t runs from 0 to 15/16 over the 16 frames.
    float t = theFrame / 16.0f;
    // The ring grows from radius 4 to about 12.4 and fades to 1/16 opacity. It is painted before
    // the arrow, so the arrow stays on top.
    PaintRing(c, 18, 18, 4 + 9 * t, 2.0f, Rgb(0.55f, 1.0f, 0.65f), 1 - t);
    PaintArrow(c, Rgb(0.35f, 0.85f, 0.45f), 0.9f);
    return c;
}

Canvas PaintCursorUsePointer()
{
    Canvas c(32, 32);
    // The same arrow and colour as the "use" frames, with a fixed dot instead of the swelling
    // ring.
    PaintArrow(c, Rgb(0.35f, 0.85f, 0.45f), 0.9f);
    PaintEllipse(c, 22, 22, 5, 5, 0, Solid(kCursorOutline), 1);
    PaintEllipse(c, 22, 22, 3.6f, 3.6f, 0, Solid(Rgb(0.55f, 1.0f, 0.65f)), 1);
    return c;
}


// Gives every transparent pixel a colour taken from its painted neighbours, then makes the whole
// canvas opaque. The hidden area is spread out from the visible edge instead of left as it was.
Canvas BleedColor(const Canvas& theCanvas)
{
    Canvas c = theCanvas;
    const int w = c.Width(), h = c.Height();
    // A pixel counts as painted when its alpha exceeds 0.002, so nearly invisible pixels are
    // filled too.
    std::vector<uint8_t> aKnown(size_t(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            aKnown[size_t(y) * w + x] = c.At(x, y).mAlpha > 0.002f;
    // Grow the painted colours outwards one ring per pass.
    for (bool aChanged = true; aChanged;)
    {
        aChanged = false;
        // New pixels become known only after the pass. Each pass therefore grows exactly one ring
        // and averages only the previous rings.
        std::vector<uint8_t> aNext = aKnown;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
            {
                if (aKnown[size_t(y) * w + x])
                    continue;
                // The running sums of the painted neighbours' colours, added up below.
                Pixel aSum;
                int aCount = 0;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++)
                    {
                        int nx = x + dx, ny = y + dy;
                        // Only neighbours already known before this pass are counted, up to all 8
                        // around the pixel.
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !aKnown[size_t(ny) * w + nx])
                            continue;
                        const Pixel& n = c.At(nx, ny);
                        aSum.mRed += n.mRed;
                        aSum.mGreen += n.mGreen;
                        aSum.mBlue += n.mBlue;
                        aCount++;
                    }
                // A pixel with no known neighbour waits for a later pass. The loop ends when a
                // pass fills nothing, either because every pixel is known or because none ever
                // was.
                if (aCount > 0)
                {
                    // The mean of the known neighbours. Alpha 0 lasts only until the final loop
                    // makes everything opaque.
                    c.At(x, y) = Rgb(aSum.mRed / aCount, aSum.mGreen / aCount, aSum.mBlue / aCount, 0);
                    aNext[size_t(y) * w + x] = 1;
                    aChanged = true;
                }
            }
        aKnown.swap(aNext);
    }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            c.At(x, y).mAlpha = 1;
    return c;
}

Canvas AlphaMask(const Canvas& theCanvas)
{
    // A new canvas of the same size, set pixel by pixel below.
    Canvas c(theCanvas.Width(), theCanvas.Height());
    for (int y = 0; y < c.Height(); y++)
        for (int x = 0; x < c.Width(); x++)
        {
            float a = theCanvas.At(x, y).mAlpha;
            // Alpha becomes grey, and alpha is 1 by Rgb's default, so the mask is an opaque
            // greyscale picture.
            c.At(x, y) = Rgb(a, a, a);
        }
    return c;
}

// Builds a white click area: each row, and optionally each column, is filled between its outer
// painted pixels. The result is grown by theMargin pixels in a disc.
Canvas ClickShape(const Canvas& theShape, bool theColumnsToo, int theMargin, float theThreshold)
{
    const int w = theShape.Width(), h = theShape.Height();
    std::vector<char> aClosed(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // Painted means alpha strictly above theThreshold.
    auto aPainted = [&](int x, int y) { return theShape.At(x, y).mAlpha > theThreshold; };
    auto aMark = [&](int x, int y) { aClosed[static_cast<size_t>(y) * static_cast<size_t>(w) + x] = 1; };
    // Every line (a row, then a column) filled from its first painted pixel
    // to its last; theAt maps (line, place along it) to (x, y).
    auto aFill = [&](int theLines, int theLength, auto theAt) {
        // A line with no painted pixel keeps aFirst = -1, and the marking loop below does nothing
        // for it.
        for (int i = 0; i < theLines; i++)
        {
            int aFirst = -1, aLast = -1;
            for (int j = 0; j < theLength; j++)
            {
                auto [x, y] = theAt(i, j);
                if (aPainted(x, y))
                {
                    aFirst = aFirst < 0 ? j : aFirst;
                    aLast = j;
                }
            }
            // Holes inside a line are closed. With painted pixels at places 3 and 9, places 3 to 9
            // are all marked.
            for (int j = aFirst; j >= 0 && j <= aLast; j++)
            {
                auto [x, y] = theAt(i, j);
                aMark(x, y);
            }
        }
    };
    // Rows: line i is y and place j is x.
    aFill(h, w, [](int i, int j) { return std::pair{j, i}; });
    // Columns are marked in the same array, so the result is the union of both passes.
    if (theColumnsToo)
        aFill(w, h, [](int i, int j) { return std::pair{i, j}; });
    Canvas c(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            bool aNear = false;
            for (int dy = -theMargin; dy <= theMargin && !aNear; dy++)
                for (int dx = -theMargin; dx <= theMargin && !aNear; dx++)
                {
                    int sx = x + dx, sy = y + dy;
                    // A pixel counts as near if any closed pixel lies within theMargin in
                    // Euclidean distance. Margin 0 keeps exactly the closed pixels. The cost grows
                    // with theMargin².
                    aNear = dx * dx + dy * dy <= theMargin * theMargin && sx >= 0 && sy >= 0 && sx < w && sy < h &&
                            aClosed[static_cast<size_t>(sy) * static_cast<size_t>(w) + sx] != 0;
                }
            if (aNear)
                c.At(x, y) = Rgb(1, 1, 1);
        }
    return c;
}

std::vector<uint8_t> EncodeTga(const Canvas& theCanvas)
{
    // Twelve bytes: no ID, no colour map, image type 2 (uncompressed true colour), zero map fields
    // and origin. Size, depth and descriptor follow, making the 18-byte header.
    std::vector<uint8_t> anOut = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(anOut, theCanvas.Width());
    Put16(anOut, theCanvas.Height());
    // 32 bits per pixel.
    anOut.push_back(32);
    anOut.push_back(0x28); // 8 alpha bits, top-left origin
    for (uint32_t aPixel : theCanvas.ToArgb())
        for (int aShift = 0; aShift < 32; aShift += 8)
            anOut.push_back(uint8_t(aPixel >> aShift)); // blue, green, red, alpha
    return anOut;
}

std::vector<uint8_t> EncodeGif(const Canvas& theCanvas)
{
    // The whole image is one frame at full size.
    const int w = theCanvas.Width(), h = theCanvas.Height();
    const std::vector<uint32_t> aPixels = theCanvas.ToArgb();
    // Index 255 marks transparent pixels. The palette below holds at most 255 entries, indices 0
    // to 254, so no real colour ever uses it.
    const uint8_t kTransparent = 255;

    // Palette: the 255 most used colours at 4 bits per channel, each the
    // mean of the colours that fell into it.
    struct Bin
    {
        // Channel sums and pixel count, so the palette colour is the bin's mean.
        uint64_t mRed = 0, mGreen = 0, mBlue = 0, mCount = 0;
        // The bin's original number, set below so each bin knows which colour group it holds.
        int mIndex = 0;
    };
    std::vector<Bin> aBins(4096);
    for (size_t i = 0; i < aBins.size(); i++)
        aBins[i].mIndex = int(i);
    for (uint32_t p : aPixels)
    {
        // Pixels below half alpha are left out of the palette and become transparent.
        if ((p >> 24) < 128)
            continue;
        // The top four bits of red, green and blue form a 12-bit bin number. ARGB 0xFF80C040 goes
        // to bin 0x8C4.
        Bin& b = aBins[((p >> 12) & 0xF00) | ((p >> 8) & 0xF0) | ((p >> 4) & 0xF)];
        b.mRed += (p >> 16) & 0xFF;
        b.mGreen += (p >> 8) & 0xFF;
        b.mBlue += p & 0xFF;
        b.mCount++;
    }
    // Most used first. A stable sort keeps equal counts in bin order, so the palette is the same
    // on every run.
    std::stable_sort(aBins.begin(), aBins.end(), [](const Bin& a, const Bin& b) { return a.mCount > b.mCount; });
    std::vector<std::array<uint8_t, 3>> aPalette;
    for (const Bin& b : aBins)
        if (b.mCount > 0 && aPalette.size() < 255)
            aPalette.push_back({uint8_t(b.mRed / b.mCount), uint8_t(b.mGreen / b.mCount), uint8_t(b.mBlue / b.mCount)});

    // Every pixel starts transparent and only opaque ones are overwritten.
    std::vector<uint8_t> anIndices(aPixels.size(), kTransparent);
    for (size_t i = 0; i < aPixels.size(); i++)
    {
        uint32_t p = aPixels[i];
        if ((p >> 24) < 128)
            continue;
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // The closest palette colour by squared RGB distance. Ties go to the lower index.
        int aBest = 0, aBestDistance = 1 << 30;
        for (size_t k = 0; k < aPalette.size(); k++)
        {
            int dr = r - aPalette[k][0], dg = g - aPalette[k][1], db = b - aPalette[k][2];
            int d = dr * dr + dg * dg + db * db;
            if (d < aBestDistance)
                aBestDistance = d, aBest = int(k);
        }
        anIndices[i] = uint8_t(aBest);
    }

    // The 89a header, which the transparency extension needs.
    std::vector<uint8_t> anOut = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(anOut, w);
    Put16(anOut, h);
    anOut.push_back(0xF7); // global table of 256 entries, 8-bit colour resolution
    // The background colour index points at the transparent entry. The byte after it is the pixel
    // aspect ratio, 0 for none.
    anOut.push_back(kTransparent);
    anOut.push_back(0);
    // The table is padded with black to the 256 entries the header declares.
    for (int k = 0; k < 256; k++)
        for (int ch = 0; ch < 3; ch++)
            anOut.push_back(k < int(aPalette.size()) ? aPalette[k][ch] : 0);
    // Graphic control extension: the transparent entry.
    const uint8_t aControl[] = {0x21, 0xF9, 4, 0x01, 0, 0, kTransparent, 0};
    // This block appears before the image descriptor, so the transparency applies to that image.
    anOut.insert(anOut.end(), std::begin(aControl), std::end(aControl));
    // Image descriptor: origin (0, 0), full size, no local colour table, not interlaced.
    anOut.push_back(0x2C);
    Put16(anOut, 0);
    Put16(anOut, 0);
    Put16(anOut, w);
    Put16(anOut, h);
    anOut.push_back(0);
    // 8 bits, matching the LzwEncode call below, so clear is 256 and end is 257.
    anOut.push_back(8); // minimum code size
    std::vector<uint8_t> aCodes = LzwEncode(anIndices, 8);
    // The codes go out in sub-blocks of up to 255 bytes, each led by its length. 600 bytes become
    // blocks of 255, 255 and 90.
    for (size_t i = 0; i < aCodes.size(); i += 255)
    {
        size_t n = std::min<size_t>(255, aCodes.size() - i);
        anOut.push_back(uint8_t(n));
        anOut.insert(anOut.end(), aCodes.begin() + i, aCodes.begin() + i + n);
    }
    // A zero-length block ends the image data, and 0x3B ends the file.
    anOut.push_back(0);
    anOut.push_back(0x3B);
    return anOut;
}

namespace
{

// Signed distance to a rounded box (negative inside).
float RoundedBoxDistance(float px, float py, float x0, float y0, float x1, float y1, float theRadius)
{
    // How far the point lies past the box shrunk by theRadius, per axis, measured from the centre.
    const float qx = std::fabs(px - (x0 + x1) * 0.5f) - ((x1 - x0) * 0.5f - theRadius);
    const float qy = std::fabs(py - (y0 + y1) * 0.5f) - ((y1 - y0) * 0.5f - theRadius);
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    // Outside, the distance is the length of the positive parts. Inside, it is the larger negative
    // part, and subtracting the radius rounds the corners. For a box 0..96 with radius 16, the
    // point (48, 0.5) gives 15.5 - 16 = -0.5.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - theRadius;
}

// A rounded panel: a vertical gradient inside a border, anti-aliased.
Canvas PaintPanel(int theWidth, int theHeight, float theRadius, float theBorder, const Pixel& theTop,
                  const Pixel& theBottom, const Pixel& theBorderColor, float theInset)
{
    Canvas c(theWidth, theHeight);
    // theInset leaves a margin between the panel and the canvas edge.
    const float x0 = theInset, y0 = theInset, x1 = theWidth - theInset, y1 = theHeight - theInset;
    for (int y = 0; y < theHeight; y++)
        for (int x = 0; x < theWidth; x++)
        {
            const float px = x + 0.5f, py = y + 0.5f;
            const float d = RoundedBoxDistance(px, py, x0, y0, x1, y1, theRadius);
            // A one-pixel soft edge around the rounded box.
            const float aCover = Clamp01(0.5f - d);
            if (aCover <= 0)
                continue;
            // The gradient runs from theTop at y0 to theBottom at y1.
            const float t = Clamp01((py - y0) / (y1 - y0));
            Pixel aFill = Mix(theTop, theBottom, t);
            // Light from above on the upper inside edge.
            if (py - y0 < theBorder + 3)
                AddLight(aFill, Rgb(1, 1, 1), 0.10f);
            // 1 in the outer theBorder pixels, 0.5 at d = -theBorder, and 0 half a pixel further
            // in, so the border's inner line is soft too.
            const float aBorder = Clamp01(d + theBorder + 0.5f);
            // The canvas starts empty, so each pixel's alpha becomes its edge coverage.
            c.Blend(x, y, Mix(aFill, theBorderColor, aBorder), aCover);
        }
    return c;
}

} // namespace

// 96 pixels square, radius 16, a 3-pixel border and an inset of 1.
Canvas PaintDialogFrame()
{
    // One fill colour: the middle third is tiled, so a gradient would band.
    return PaintPanel(96, 96, 16, 3, Rgb(0.05f, 0.19f, 0.32f, 0.93f), Rgb(0.05f, 0.19f, 0.32f, 0.93f),
                      Rgb(0.55f, 0.86f, 0.95f), 1);
}

Canvas PaintDialogButton()
{
    // 48 × 40 pixels, teal at the top shading darker towards the bottom, with a pale 2-pixel
    // border.
    return PaintPanel(48, 40, 10, 2, Rgb(0.16f, 0.62f, 0.66f), Rgb(0.04f, 0.30f, 0.38f),
                      Rgb(0.85f, 0.97f, 1.0f), 0.5f);
}

std::vector<GeneratedFile> GeneratedFiles()
{
    // GenerateArt pairs this list with its writers by position, so the order here must match
    // theirs. shell.tga, the one entry marked false, is written loose in the folder instead of
    // packed.
    std::vector<GeneratedFile> aFiles = {{"images/background.jpg", kBackgroundWidth, kBackgroundHeight, true},
            {"images/fish.jpg", 180, 110, true},
            {"images/fish_.jpg", 180, 110, true},
            {"images/bubble.png", 64, 64, true},
            {"images/pearl.gif", 40, 40, true},
            {"images/starfish.jp2", 64, 64, true},
            {"images/starfish_.png", 64, 64, true},
            {"images/shell.tga", 72, 64, false},
            {"images/dialog.png", 96, 96, true},
            {"images/dialog_button.png", 48, 40, true}};
    // The cursors, then each art set's files in set order. GenerateArt adds painters in the same
    // order.
    for (const GeneratedFile& aFile : GameCursorFiles())
        aFiles.push_back(aFile);
    for (const ArtSet& aSet : PngArtSets())
        for (const GeneratedFile& aFile : aSet.mFiles())
            aFiles.push_back(aFile);
    return aFiles;
}

// The game's own pictures, after the sample scene's.
std::vector<GeneratedFile> GameCursorFiles()
{
    // Five fixed pictures, in the order of GameCursorPainters.
    std::vector<GeneratedFile> aFiles = {{"images/no_image.png", 64, 64, true},
                                         {"images/cursors/pointer.png", 32, 32, true},
                                         {"images/cursors/net.png", 32, 32, true},
                                         {"images/cursors/ai_turn.png", 192, 192, true},
                                         {"images/cursors/use_pointer.png", 32, 32, true}};
    // %.4i pads to four digits, so frame 7 becomes magnifier_0007.png.
    for (int i = 0; i < 12; i++)
        aFiles.push_back({FormatString("images/cursors/magnifier/magnifier_%.4i.png", i), 32, 32, true});
    for (int i = 0; i < 16; i++)
        aFiles.push_back({FormatString("images/cursors/use/use_%.4i.png", i), 32, 32, true});
    return aFiles;
}

// The painter of each of GameCursorFiles(), in the same order.
static std::vector<std::function<Canvas()>> GameCursorPainters()
{
    // Five fixed painters, then 12 magnifier frames, then 16 use frames. This must match
    // GameCursorFiles entry for entry.
    std::vector<std::function<Canvas()>> aPainters = {PaintNoImage, PaintCursorPointer, PaintCursorNet,
                                                      PaintCursorAiTurn, PaintCursorUsePointer};
    // i is captured by value, so each painter draws its own frame.
    for (int i = 0; i < 12; i++)
        aPainters.push_back([i] { return PaintCursorMagnifier(i); });
    for (int i = 0; i < 16; i++)
        aPainters.push_back([i] { return PaintCursorUse(i); });
    return aPainters;
}

namespace
{

// Lends a canvas's pixels to the image library's writers.
bool WriteWithImageLib(bool (*theWriter)(const std::string&, const ImageLib::Image&), const std::string& thePath,
                       const Canvas& theCanvas)
{
    // The pixels live in this local vector for the whole call.
    std::vector<uint32_t> aPixels = theCanvas.ToArgb();
    ImageLib::Image anImage;
    anImage.mWidth = theCanvas.Width();
    anImage.mHeight = theCanvas.Height();
    // The image only points at the vector's storage. Nothing is copied here.
    anImage.mBits = aPixels.data();
    bool anOk = theWriter(thePath, anImage);
    // Cleared before the image goes out of scope, so it no longer refers to the local vector.
    anImage.mBits = nullptr;
    return anOk;
}

bool WriteBytes(const std::string& thePath, const std::vector<uint8_t>& theBytes)
{
    // The bytes are handed on unchanged. The result is whatever the platform call reports.
    return Platform::WriteFileAtomically(thePath, theBytes.data(), theBytes.size());
}

// An opaque JPEG 2000 file (".jp2") through openjpeg, three 8-bit
// components, lossy at about 1:12.
bool WriteJp2(const std::string& thePath, const Canvas& theCanvas)
{
    // Three full-resolution components, one per colour channel, each unsigned 8-bit.
    const int w = theCanvas.Width(), h = theCanvas.Height();
    opj_image_cmptparm_t aComponents[3] = {};
    for (opj_image_cmptparm_t& aComponent : aComponents)
    {
        aComponent.dx = aComponent.dy = 1;
        aComponent.w = OPJ_UINT32(w);
        aComponent.h = OPJ_UINT32(h);
        aComponent.prec = 8;
        aComponent.sgnd = 0;
    }
    // No image means nothing was made yet, so there is nothing to clean up.
    opj_image_t* anImage = opj_image_create(3, aComponents, OPJ_CLRSPC_SRGB);
    if (anImage == nullptr)
        return false;
    // The image covers exactly w × h pixels from the origin.
    anImage->x0 = anImage->y0 = 0;
    anImage->x1 = OPJ_UINT32(w);
    anImage->y1 = OPJ_UINT32(h);
    std::vector<uint32_t> aPixels = theCanvas.ToArgb();
    for (size_t i = 0; i < aPixels.size(); i++)
        for (int ch = 0; ch < 3; ch++)
            anImage->comps[ch].data[i] = OPJ_INT32((aPixels[i] >> (16 - 8 * ch)) & 0xFF);

    opj_cparameters_t aParameters;
    opj_set_default_encoder_parameters(&aParameters);
    // One quality layer with rate 12. cp_disto_alloc makes the rate a compression ratio.
    aParameters.tcp_numlayers = 1;
    aParameters.tcp_rates[0] = 12;
    aParameters.cp_disto_alloc = 1;
    // Four resolution levels, so each halving still leaves an 8-pixel side for the 64-pixel
    // starfish.
    aParameters.numresolution = 4;
    opj_codec_t* aCodec = opj_create_compress(OPJ_CODEC_JP2);
    opj_stream_t* aStream = nullptr;
    // Each step runs only if every earlier one succeeded.
    bool anOk = aCodec != nullptr && opj_setup_encoder(aCodec, &aParameters, anImage);
    if (anOk)
        aStream = opj_stream_create_default_file_stream(thePath.c_str(), OPJ_FALSE);
    // The && chain stops at the first failing stage and leaves anOk false.
    anOk = anOk && aStream != nullptr && opj_start_compress(aCodec, anImage, aStream) &&
           opj_encode(aCodec, aStream) && opj_end_compress(aCodec, aStream);
    // Cleanup runs whether or not encoding worked. The stream goes first, then the codec, then the
    // image.
    if (aStream != nullptr)
        opj_stream_destroy(aStream);
    if (aCodec != nullptr)
        opj_destroy_codec(aCodec);
    opj_image_destroy(anImage);
    return anOk;
}

} // namespace

// Writes the archived pictures into a staging folder, packs them into main.pak, then removes the
// staging files. Pictures marked not for the archive go straight into theFolder.
bool GenerateArt(const std::string& theFolder, std::string* theError)
{
    // theError may be null, and then only the false result reports the failure.
    auto aFail = [&](const std::string& theText) {
        if (theError != nullptr)
            *theError = theText;
        return false;
    };
    // The staging folder sits inside theFolder.
    const std::string aStaging = theFolder + "/.artgen";
    // The images subfolder is created in both places, for loose files and for staged ones.
    if (!Platform::CreateFolders(theFolder + "/images") || !Platform::CreateFolders(aStaging + "/images"))
        return aFail("cannot create the folders in " + theFolder);

    // The fish and the starfish are painted once each, because both their colour file and their
    // mask file come from the same canvas.
    Canvas aFish = PaintFish();
    Canvas aStarfish = PaintStarfish();
    // Each picture in the order of GeneratedFiles().
    std::vector<std::function<bool(const std::string&)>> aWriters = {
        [](const std::string& p) { return WriteWithImageLib(ImageLib::WriteJpeg, p, PaintBackground()); },
        [&](const std::string& p) { return WriteWithImageLib(ImageLib::WriteJpeg, p, BleedColor(aFish)); },
        [&](const std::string& p) { return WriteWithImageLib(ImageLib::WriteJpeg, p, AlphaMask(aFish)); },
        [](const std::string& p) { return WriteWithImageLib(ImageLib::WritePng, p, PaintBubble()); },
        [](const std::string& p) { return WriteBytes(p, EncodeGif(PaintPearl())); },
        [&](const std::string& p) { return WriteJp2(p, BleedColor(aStarfish)); },
        [&](const std::string& p) { return WriteWithImageLib(ImageLib::WritePng, p, AlphaMask(aStarfish)); },
        [](const std::string& p) { return WriteBytes(p, EncodeTga(PaintShell())); },
        [](const std::string& p) { return WriteWithImageLib(ImageLib::WritePng, p, PaintDialogFrame()); },
        [](const std::string& p) { return WriteWithImageLib(ImageLib::WritePng, p, PaintDialogButton()); },
    };
    // Index i of this list must pair with writer i. The cursor and art set writers are appended in
    // GeneratedFiles' order.
    std::vector<GeneratedFile> aFiles = GeneratedFiles();
    // Each painter is copied into its writer, so the writer stays valid after this temporary
    // vector is gone.
    for (std::function<Canvas()>& aPainter : GameCursorPainters())
        aWriters.push_back([aPainter](const std::string& p) { return WriteWithImageLib(ImageLib::WritePng, p, aPainter()); });
    for (const ArtSet& aSet : PngArtSets())
        for (std::function<Canvas()>& aPainter : aSet.mPainters())
            aWriters.push_back([aPainter](const std::string& p) { return WriteWithImageLib(ImageLib::WritePng, p, aPainter()); });

    PakWriter aPak;
    std::vector<std::string> aStaged;
    bool anOk = true;
    std::string anError;
    // The loop stops at the first failure, keeping the first error message.
    for (size_t i = 0; i < aFiles.size() && anOk; i++)
    {
        const GeneratedFile& aFile = aFiles[i];
        if (!aFile.mInArchive)
        {
            // A file not for the archive is written to its final place, and nothing is staged for
            // it.
            if (!aWriters[i](theFolder + "/" + aFile.mName))
                anOk = false, anError = "cannot write " + theFolder + "/" + aFile.mName;
            continue;
        }
        std::string aPath = aStaging + "/" + aFile.mName;
        // The path is remembered before writing, so a partly written file is removed too.
        aStaged.push_back(aPath);
        // Nested names such as images/cursors/magnifier need their folders. A failure here shows
        // up as the write failing.
        Platform::CreateFolders(GetFileFolder(aPath));
        if (!aWriters[i](aPath))
            anOk = false, anError = "cannot write " + aPath;
        else if (!aPak.AddDiskFile(aPath, aFile.mName))
            anOk = false, anError = aPak.GetError();
    }
    // The archive is written only if every picture was added.
    if (anOk && !aPak.Write(theFolder + "/main.pak"))
        anOk = false, anError = "cannot write " + theFolder + "/main.pak: " + aPak.GetError();

    // Staged files are removed whether or not the run succeeded.
    for (const std::string& aPath : aStaged)
        Platform::DeleteFile(aPath);
    // The staged subfolders, deepest first (each is empty by now).
    std::set<std::string> aFolders;
    // Collects each staged folder below the staging root, up to but not including the root itself.
    for (const std::string& aPath : aStaged)
        for (std::string aFolder = GetFileFolder(aPath); aFolder.size() > aStaging.size();
             aFolder = GetFileFolder(aFolder))
            aFolders.insert(aFolder);
    // In reverse sorted order a folder comes before its parent, which is its prefix.
    // images/cursors/magnifier goes before images/cursors, and that before images.
    for (auto it = aFolders.rbegin(); it != aFolders.rend(); ++it)
        Platform::RemoveFolder(*it);
    // The root goes last, once its subfolders are gone.
    Platform::RemoveFolder(aStaging);
    if (!anOk)
        return aFail(anError);

    // Loose copies left by older runs would hide nothing (the archive comes
    // first), but they would make the disk look like the source.
    for (const GeneratedFile& aFile : aFiles)
        if (aFile.mInArchive && Platform::FileExists(theFolder + "/" + aFile.mName))
            Platform::DeleteFile(theFolder + "/" + aFile.mName);
    // Success with main.pak written and every staged file and folder removed.
    return true;
}

std::vector<GeneratedFile> EntryFiles(const std::vector<ArtEntry>& theEntries)
{
    std::vector<GeneratedFile> aFiles;
    for (const ArtEntry& anEntry : theEntries)
        aFiles.push_back({anEntry.mName, anEntry.mWidth, anEntry.mHeight, true});
    return aFiles;
}

// Taking the entries by value lets each painter be moved out without touching the caller's vector.
std::vector<std::function<Canvas()>> EntryPainters(std::vector<ArtEntry> theEntries)
{
    std::vector<std::function<Canvas()>> aPainters;
    // The painters come out in entry order, matching EntryFiles for the same entries.
    for (ArtEntry& anEntry : theEntries)
        aPainters.push_back(std::move(anEntry.mPaint));
    return aPainters;
}

} // namespace Vorn::ArtGen
