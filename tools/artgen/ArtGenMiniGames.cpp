// artgen: the pictures of the five mini-games: the picture frame the games
// are played in with its skip and question buttons, the fish family and the
// net of the river crossing, and the other games' pieces. Every shape is a
// signed distance painted with a soft edge over the pixels of its box only.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen
{

namespace
{

// Clamps v into 0..1, so a negative input gives 0 and anything above 1 gives 1; the painters use
// it for cover, gradient positions and blend amounts.
float Sat01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Builds a Pixel from its four channels, with alpha defaulting to 1 so opaque colours can be
// written with three numbers.
Pixel Tone(float r, float g, float b, float a = 1) { return Pixel{r, g, b, a}; }

// Mixes a toward b by t, with every channel including alpha moved linearly: t 0 gives a, t 1 gives
// b, t 0.5 the midpoint.
Pixel Blend2(const Pixel& a, const Pixel& b, float t)
{
    return Pixel{a.mRed + (b.mRed - a.mRed) * t, a.mGreen + (b.mGreen - a.mGreen) * t,
                 a.mBlue + (b.mBlue - a.mBlue) * t, a.mAlpha + (b.mAlpha - a.mAlpha) * t};
}

// Lit moves p toward white and Dim toward black by t, both keeping p's own alpha so a translucent
// colour stays just as translucent.
Pixel Lit(const Pixel& p, float t) { return Blend2(p, Tone(1, 1, 1, p.mAlpha), t); }
Pixel Dim(const Pixel& p, float t) { return Blend2(p, Tone(0, 0, 0, p.mAlpha), t); }

// Paints the shape whose signed distance (negative inside) theDistance gives,
// within the box x0..x1 x y0..y1, each pixel's colour from theColour(x, y, d).
template <class Distance, class Colour>
void Shape(Canvas& c, float x0, float y0, float x1, float y1, Distance theDistance, Colour theColour)
{
    // The box is widened by 2 pixels before and 3 after, so the half-pixel soft edge and the
    // truncation by int() still fall inside. It is then clamped to the picture; for example x0
    // 10.7 and x1 20.2 scan columns 8 to 22.
    int ax = std::max(0, int(x0) - 2), bx = std::min(c.Width(), int(x1) + 3);
    int ay = std::max(0, int(y0) - 2), by = std::min(c.Height(), int(y1) + 3);
    for (int y = ay; y < by; y++)
        for (int x = ax; x < bx; x++)
        {
            // Each pixel is sampled at its centre, so a shape edge on a whole coordinate gives the
            // pixels on either side half cover.
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float d = theDistance(px, py);
            // Cover runs from 1 at half a pixel inside the edge to 0 at half a pixel outside: d
            // -0.5 gives 1, d 0 gives 0.5, and d 0.5 or more is skipped without calling theColour.
            float aCover = Sat01(0.5f - d);
            if (aCover <= 0)
                continue;
            Pixel p = theColour(px, py, d);
            // The colour is blended as opaque with weight cover times its own alpha, so
            // translucent colours and soft edges combine multiplicatively.
            c.Blend(x, y, Tone(p.mRed, p.mGreen, p.mBlue, 1), aCover * p.mAlpha);
        }
}

// Normalises the offset by the radii and scales back by the smaller radius. This is exact for a
// circle (radius 10, a point 15 away gives (1.5 - 1) * 10 = 5) and only an estimate for a
// stretched ellipse, which is enough for a one-pixel soft edge.
float EllipseDistance(float px, float py, float cx, float cy, float rx, float ry)
{
    float dx = (px - cx) / rx, dy = (py - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
}

// An ellipse lit from the top left.
void Oval(Canvas& c, float cx, float cy, float rx, float ry, const Pixel& p, float theShade = 0.35f)
{
    // The painting box is the ellipse's bounding box; Shape adds its own margin for the soft edge.
    Shape(
        c, cx - rx, cy - ry, cx + rx, cy + ry, [&](float x, float y) { return EllipseDistance(x, y, cx, cy, rx, ry); },
        [&](float x, float y, float) {
            // t weighs the vertical offset fully and the horizontal at 0.4, halved, so it is
            // negative toward the top left and positive toward the bottom right. At the top point
            // t is -0.5, lighting by half of theShade, which is 0.175 with the default.
            float t = ((x - cx) / rx * 0.4f + (y - cy) / ry) * 0.5f;
            // Negative t lightens and positive t darkens, both scaled by theShade, so a shade of 0
            // leaves p unchanged everywhere.
            return t < 0 ? Lit(p, -t * theShade) : Dim(p, t * theShade);
        });
}

// An ellipse in one plain colour: Oval with shade 0, which makes both Lit and Dim return p itself.
void Flat(Canvas& c, float cx, float cy, float rx, float ry, const Pixel& p)
{
    Oval(c, cx, cy, rx, ry, p, 0);
}

// Distance from a point to the segment a-b: the projection onto the line is clamped to the
// segment's ends, so beyond an end the distance is to that end point.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    float ex = bx - ax, ey = by - ay;
    float aLength2 = ex * ex + ey * ey;
    // A zero-length segment would divide by zero, so it takes t 0 and measures the distance to a
    // alone.
    float t = aLength2 > 0 ? Sat01(((px - ax) * ex + (py - ay) * ey) / aLength2) : 0;
    return std::hypot(px - ax - t * ex, py - ay - t * ey);
}

// A stroke of full thickness theWidth with round ends: every point within half the width of the
// segment is inside.
void Line(Canvas& c, float ax, float ay, float bx, float by, float theWidth, const Pixel& p)
{
    // The box grows by the whole width on each side, which covers the half-width stroke and its
    // rounded caps.
    Shape(
        c, std::min(ax, bx) - theWidth, std::min(ay, by) - theWidth, std::max(ax, bx) + theWidth,
        std::max(ay, by) + theWidth,
        [&](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - theWidth / 2; },
        [&](float, float, float) { return p; });
}

// An elliptical band of thickness theWidth centred on the outline with radii rx and ry, so it
// reaches half the width inside and outside that outline.
void Ring(Canvas& c, float cx, float cy, float rx, float ry, float theWidth, const Pixel& p)
{
    Shape(
        c, cx - rx - theWidth, cy - ry - theWidth, cx + rx + theWidth, cy + ry + theWidth,
        [&](float x, float y) { return std::fabs(EllipseDistance(x, y, cx, cy, rx, ry)) - theWidth / 2; },
        [&](float, float, float) { return p; });
}

// A filled triangle whose corners may be given in either winding.
void Tri(Canvas& c, float ax, float ay, float bx, float by, float cx, float cy, const Pixel& p)
{
    // The sign of the cross product tells whether the corners run clockwise or counter-clockwise.
    // Multiplying by it makes every edge's distance negative on the triangle's side in both cases.
    float aSign = ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) < 0 ? -1.0f : 1.0f;
    // Signed distance from a point to the infinite line through one edge, divided by the edge
    // length so it is in pixels.
    auto Edge = [aSign](float px, float py, float x0, float y0, float x1, float y1) {
        float ex = x1 - x0, ey = y1 - y0;
        // Coinciding corners would give an edge of length 0; the floor of 1e-4 avoids a division
        // by zero.
        float aLength = std::max(1e-4f, std::sqrt(ex * ex + ey * ey));
        return aSign * ((px - x0) * ey - (py - y0) * ex) / aLength;
    };
    Shape(
        c, std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}), std::max({ay, by, cy}),
        [&](float x, float y) {
            // The largest of the three edge distances is negative only where the point lies inside
            // all three edges, that is inside the triangle.
            return std::max({Edge(x, y, ax, ay, bx, by), Edge(x, y, bx, by, cx, cy), Edge(x, y, cx, cy, ax, ay)});
        },
        [&](float, float, float) { return p; });
}

// Signed distance to a box from x0,y0 to x1,y1 with corners rounded by r, negative inside. For
// example, the box 0..10 with r 2 gives -5 at its centre: qx = qy = 0 - 3 = -3, so the result is
// -3 - 2 = -5.
float RoundBoxDistance(float px, float py, float x0, float y0, float x1, float y1, float r)
{
    // qx and qy measure how far the point lies beyond the inner box that is shrunk by r; the
    // radius is then taken back at the end.
    float qx = std::fabs(px - (x0 + x1) / 2) - ((x1 - x0) / 2 - r);
    float qy = std::fabs(py - (y0 + y1) / 2) - ((y1 - y0) / 2 - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // The first term is the distance outside the inner box's corner; the second is the inside
    // depth, which is negative only when both q are negative.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A rounded box with a vertical gradient from theTop to theBottom.
void Box(Canvas& c, float x0, float y0, float x1, float y1, float r, const Pixel& theTop, const Pixel& theBottom)
{
    // The box's colour depends on the row only, running from theTop at y0 to theBottom at y1.
    Shape(
        c, x0, y0, x1, y1, [&](float x, float y) { return RoundBoxDistance(x, y, x0, y0, x1, y1, r); },
        [&](float, float y, float) { return Blend2(theTop, theBottom, Sat01((y - y0) / std::max(1.0f, y1 - y0))); });
}

// A small deterministic hash in 0..1.
float Noise(int a, int b)
{
    // The unsigned multiplications wrap around as the language defines, mixing a and b into one
    // 32-bit value. The same pair always gives the same number, so every run paints the same
    // pictures.
    unsigned h = unsigned(a) * 2246822519u + unsigned(b) * 3266489917u;
    h = (h ^ (h >> 15)) * 668265263u;
    // The low 16 bits are divided by 65535, so the result lies in 0..1 with both ends included.
    return float((h ^ (h >> 13)) & 0xFFFF) / 65535.0f;
}

// ---------------------------------------------------------------------------
// The frame and its buttons

Canvas PaintFrame()
{
    // Full-screen picture: the frame is painted around a window that is left transparent for the
    // game.
    Canvas c(1024, 768);
    // The window is 864 by 580 pixels with corners rounded by 30; everything from its edge outward
    // is frame.
    const float x0 = 80, y0 = 76, x1 = 944, y1 = 656, r = 30;
    const Pixel aDeep = Tone(0.05f, 0.22f, 0.32f), aLight = Tone(0.10f, 0.42f, 0.52f);
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++)
        {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float d = RoundBoxDistance(px, py, x0, y0, x1, y1, r);
            // Pixels more than half a pixel inside the window are left untouched, which keeps the
            // game area clear.
            if (d < -0.5f)
                continue;
            // Two crossed sine waves make the water pattern, whose value runs 0 to 1. Below, with
            // noise taken on 3-pixel blocks, it sets how far each pixel goes from deep toward
            // light.
            float aWave = 0.5f + 0.5f * std::sin(px * 0.05f + py * 0.03f) * std::cos(py * 0.045f - px * 0.01f);
            Pixel p = Blend2(aDeep, aLight, aWave * 0.6f + 0.2f * Noise(x / 3, y / 3));
            // Light falls on the inner rim, the outer edge darkens.
            float aOuter = std::min({px, py, 1024 - px, 768 - py});
            if (aOuter < 14)
                p = Dim(p, (14 - aOuter) / 14 * 0.5f);
            // Cover runs from 0 at d -0.5 to 1 at d 0.5, so the frame fades in across the window's
            // edge.
            c.Blend(x, y, p, Sat01(d + 0.5f));
        }
    // A golden rope around the window, and shells at the corners.
    Shape(
        c, x0 - 12, y0 - 12, x1 + 12, y1 + 12,
        [&](float x, float y) { return std::fabs(RoundBoxDistance(x, y, x0, y0, x1, y1, r) - 5) - 5; },
        [&](float x, float y, float d) {
            // A diagonal sine with period about 18 pixels brightens the rope in stripes so it
            // reads as twisted.
            float aTwist = 0.5f + 0.5f * std::sin((x + y) * 0.35f);
            // Sat01(d + 5) reaches 1 once d exceeds -4, so all but the rope's innermost core is
            // dimmed by 8%, and the core stays brighter.
            return Dim(Lit(Tone(0.86f, 0.66f, 0.28f), aTwist * 0.35f), Sat01(d + 5) * 0.08f);
        });
    // The four corners of the window, where shells cover the joints of the rope.
    const float kCorners[][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (const auto& aCorner : kCorners)
    {
        Oval(c, aCorner[0], aCorner[1], 26, 22, Tone(0.96f, 0.76f, 0.66f));
        // Five ribs fan from a point 16 below the corner up to points 9 pixels apart, 16 above it.
        for (int i = -2; i <= 2; i++)
            Line(c, aCorner[0], aCorner[1] + 16, aCorner[0] + float(i) * 9, aCorner[1] - 16, 2,
                 Tone(0.78f, 0.5f, 0.42f));
    }
    // Bubbles rising in the side bars, a plate for the buttons at the bottom.
    for (int i = 0; i < 18; i++)
    {
        // Even bubbles go in the left bar (x 22 to 52) and odd ones in the right (x 972 to 1002),
        // away from the window at 80..944.
        float x = i % 2 == 0 ? 22 + Noise(i, 1) * 30 : 972 + Noise(i, 2) * 30;
        float y = 90 + Noise(i, 3) * 560;
        // The radius is 3 to 10; a small highlight sits up and to the left of each ring.
        float aRadius = 3 + Noise(i, 4) * 7;
        Ring(c, x, y, aRadius, aRadius, 1.6f, Tone(0.75f, 0.95f, 1.0f, 0.7f));
        Flat(c, x - aRadius * 0.35f, y - aRadius * 0.35f, aRadius * 0.25f, aRadius * 0.25f, Tone(1, 1, 1, 0.8f));
    }
    // A darker translucent plate under the window, from x 317 to 557 and y 702 to 762, behind
    // where the buttons go.
    Box(c, 317, 702, 557, 762, 18, Tone(0.04f, 0.16f, 0.24f, 0.85f), Tone(0.02f, 0.1f, 0.16f, 0.85f));
    return c;
}

// theState: 0 normal, 1 over, 2 down, 3 disabled.
Canvas PaintSkipButton(int theState)
{
    // theState above 3 or below 0 falls through to the normal colours.
    Canvas c(200, 46);
    Pixel aTop = Tone(0.98f, 0.66f, 0.22f), aBottom = Tone(0.86f, 0.36f, 0.10f);
    if (theState == 1)
        aTop = Lit(aTop, 0.25f), aBottom = Lit(aBottom, 0.2f);
    else if (theState == 2)
        aTop = Dim(aTop, 0.2f), aBottom = Dim(aBottom, 0.15f);
    else if (theState == 3)
        aTop = Tone(0.42f, 0.48f, 0.52f), aBottom = Tone(0.26f, 0.3f, 0.34f);
    // The shadow is the same pill drawn 2 pixels lower in translucent dark, so after the pill
    // covers it only a rim shows below.
    Box(c, 1, 2, 199, 45, 21, Tone(0.1f, 0.08f, 0.06f, 0.5f), Tone(0.1f, 0.08f, 0.06f, 0.5f));
    Box(c, 1, 0, 199, 43, 21, aTop, aBottom);
    // A gloss band in the top half fades from 30% to 5% white.
    Box(c, 10, 3, 190, 18, 8, Tone(1, 1, 1, 0.3f), Tone(1, 1, 1, 0.05f));
    return c;
}

// Only states 0 to 2 change the colour; the entry list asks for these three only.
Canvas PaintQuestionButton(int theState)
{
    Canvas c(56, 56);
    Pixel aBody = Tone(0.16f, 0.58f, 0.86f);
    if (theState == 1)
        aBody = Lit(aBody, 0.25f);
    else if (theState == 2)
        aBody = Dim(aBody, 0.2f);
    // A translucent disc 2 pixels below the button serves as its drop shadow.
    Flat(c, 28, 30, 26, 26, Tone(0, 0.05f, 0.1f, 0.45f));
    Oval(c, 28, 28, 26, 26, aBody, 0.5f);
    Ring(c, 28, 28, 24, 24, 2.5f, Tone(0.9f, 0.97f, 1.0f));
    // The question mark: a hook, its stem and the dot.
    const Pixel aWhite = Tone(1, 1, 1);
    // Eight points trace the hook and stem of the question mark; the loop joins each point to the
    // next, making seven strokes of width 5.
    const float kHook[][2] = {{19, 22}, {21, 16}, {28, 13}, {35, 16}, {37, 22}, {33, 27}, {28, 30}, {28, 35}};
    for (int i = 0; i + 1 < 8; i++)
        Line(c, kHook[i][0], kHook[i][1], kHook[i + 1][0], kHook[i + 1][1], 5, aWhite);
    Flat(c, 28, 43, 3.4f, 3.4f, aWhite);
    return c;
}

// ---------------------------------------------------------------------------
// Sea creatures

// A fish facing left in a w x h picture: body, tail, fins, stripes and eye.
Canvas PaintFishShape(int w, int h, const Pixel& theBody, const Pixel& theFin, int theStripes, float theTall = 1)
{
    // The fish faces left: the tail is at the right edge and the eye left of centre.
    Canvas c(w, h);
    const float fw = float(w), fh = float(h);
    // The body's vertical radius is theTall times 36% of the height but never more than 46%, so
    // even a tall fish keeps inside the picture. For 120 x 80, ry is min(28.8, 36.8), which is
    // 28.8.
    const float cx = fw * 0.44f, cy = fh * 0.5f, rx = fw * 0.36f, ry = std::min(fh * 0.36f * theTall, fh * 0.46f);
    // Fins and tail are painted first so the body oval drawn after covers their roots.
    Tri(c, fw * 0.72f, cy, fw * 0.98f, fh * 0.12f, fw * 0.98f, fh * 0.88f, theFin);
    Tri(c, cx - rx * 0.3f, cy - ry * 0.7f, cx + rx * 0.5f, cy - ry * 0.8f, cx + rx * 0.1f, fh * 0.04f, theFin);
    Tri(c, cx - rx * 0.1f, cy + ry * 0.7f, cx + rx * 0.5f, cy + ry * 0.7f, cx + rx * 0.3f, fh * 0.96f, theFin);
    Oval(c, cx, cy, rx, ry, theBody);
    for (int i = 0; i < theStripes; i++)
    {
        // Stripes start at 35% of the radius left of centre and step 45% of the radius rightward;
        // with 2 stripes they sit at -0.35 and +0.10 radius.
        float sx = cx - rx * 0.35f + float(i) * rx * 0.45f;
        Shape(
            c, sx - 4, cy - ry, sx + 4, cy + ry,
            [&](float x, float y) {
                // The larger of the two distances keeps only the part of a vertical band of
                // half-width 2.5% of the width that lies inside a slightly shrunk body.
                return std::max(std::fabs(x - sx) - fw * 0.025f, EllipseDistance(x, y, cx, cy, rx * 0.98f, ry * 0.98f));
            },
            [&](float, float, float) { return Tone(1, 1, 1, 0.85f); });
    }
    // White eye, dark pupil shifted left toward the snout, and a small glint, all sized from the
    // height.
    Flat(c, cx - rx * 0.6f, cy - ry * 0.2f, fh * 0.07f, fh * 0.07f, Tone(1, 1, 1));
    Flat(c, cx - rx * 0.62f, cy - ry * 0.2f, fh * 0.04f, fh * 0.04f, Tone(0.05f, 0.05f, 0.1f));
    Flat(c, cx - rx * 0.66f, cy - ry * 0.26f, fh * 0.015f, fh * 0.015f, Tone(1, 1, 1));
    return c;
}

Canvas PaintRoe()
{
    // Fourteen eggs at hashed spots: centres in x 14 to 62 and y 12 to 44, so eggs of radius 9
    // stay inside 76 x 56.
    Canvas c(76, 56);
    for (int i = 0; i < 14; i++)
    {
        float x = 14 + Noise(i, 7) * 48, y = 12 + Noise(i, 8) * 32;
        Oval(c, x, y, 9, 9, Tone(1.0f, 0.55f, 0.18f, 0.92f), 0.5f);
        // Each egg gets a light glint up-left and a dark speck down-right over its shaded body.
        Flat(c, x - 3, y - 3, 2.2f, 2.2f, Tone(1, 1, 0.9f, 0.9f));
        Flat(c, x + 1, y + 1, 2, 2, Tone(0.5f, 0.15f, 0.05f, 0.8f));
    }
    return c;
}

// The net's bag (drawn behind the fish) and its rim with the handle (in front).
// The picture is 190 wide and the game centres it at x 120 on the left bank,
// so everything drawn keeps right of x 75 of the picture: the net stays
// clear of the frame's rope. The bag's middle lies near the picture's centre
// + 35, where a carried fish swims.
Canvas PaintNet(bool theRim)
{
    // theRim false paints the bag, to be drawn behind the fish; true paints the rim and handle, to
    // be drawn in front.
    Canvas c(190, 150);
    const float cx = 128, cy = 70;
    if (!theRim)
    {
        // The bag is an ellipse centred at 128, 90 with radii 48 and 44, so it spans x 80 to 176
        // and y 46 to 134.
        Shape(
            c, 76, 40, 182, 140, [&](float x, float y) { return EllipseDistance(x, y, cx, cy + 20, 48, 44); },
            [&](float x, float y, float) {
                float u = std::fabs(std::fmod(x + y + 400, 14.0f) - 7), v = std::fabs(std::fmod(x - y + 400, 14.0f) - 7);
                // Pixels within 1.2 of a thread are nearly opaque; the mesh between them stays
                // faintly visible at 12%.
                float aThread = std::min(u, v) < 1.2f ? 0.9f : 0.12f;
                return Tone(0.9f, 0.86f, 0.7f, aThread);
            });
        return c;
    }
    // The handle runs from the rim's right end up to the picture's top right corner.
    Line(c, 170, 52, 186, 8, 7, Tone(0.55f, 0.36f, 0.18f));
    Ring(c, cx, cy - 10, 48, 20, 6, Tone(0.8f, 0.62f, 0.3f));
    // A thin light ring 2 pixels above the thick rim gives the rim a highlight.
    Ring(c, cx, cy - 12, 48, 20, 1.5f, Tone(1, 0.9f, 0.6f));
    return c;
}

// ---------------------------------------------------------------------------
// The water game

const Pixel kGlass = Tone(0.75f, 0.92f, 1.0f, 0.35f);
// Shared by the bottles, jug and aquariums: the glass's outline colour, more opaque than the
// glass.
const Pixel kGlassEdge = Tone(0.9f, 0.98f, 1.0f, 0.85f);
// The water colour, 80% opaque, used for both the bottles' water and the jug's.
const Pixel kWater = Tone(0.2f, 0.6f, 0.95f, 0.8f);

// A bottle in a w x h picture: neck, shoulders and a body whose bottom lies
// theBottom pixels above the picture's bottom, with a mark at each of its
// theUnits units of water (theUnit pixels apart, as high as the water stands
// when that many are in it); glowing for the hover picture.
Canvas PaintBottle(int w, int h, float theBottom, int theUnits, float theUnit, bool theGlow)
{
    // Layers from back to front: glow, neck, body glass, glass outline, cork, shine line, unit
    // marks.
    Canvas c(w, h);
    const float fw = float(w), fh = float(h);
    if (theGlow)
        Box(c, 0, 0, fw, fh, 16, Tone(1, 1, 0.6f, 0.35f), Tone(1, 1, 0.6f, 0.35f));
    // The neck spans the middle 28% of the width, from the top down to 30% of the height, where
    // the body overlaps it.
    Box(c, fw * 0.36f, 2, fw * 0.64f, fh * 0.3f, 4, kGlass, kGlass);
    // The body runs from 20% of the height down to 4 below the water's bottom line; for bottle_1
    // (140 high, bottom 11) that is y 28 to 133.
    Box(c, 4, fh * 0.2f, fw - 4, fh - theBottom + 4, 14, kGlass, Dim(kGlass, 0.1f));
    Shape(
        c, 2, fh * 0.2f - 2, fw - 2, fh - theBottom + 6,
        [&](float x, float y) { return std::fabs(RoundBoxDistance(x, y, 4, fh * 0.2f, fw - 4, fh - theBottom + 4, 14)) - 1.5f; },
        [&](float, float, float) { return kGlassEdge; });
    Box(c, fw * 0.33f, 0, fw * 0.67f, 8, 3, Tone(0.6f, 0.4f, 0.25f), Tone(0.45f, 0.3f, 0.2f));
    Line(c, 12, fh * 0.3f, 12, fh - theBottom - 12, 3, Tone(1, 1, 1, 0.5f));
    for (int i = 1; i <= theUnits; i++)
    {
        // Mark i stands i units above the water's bottom. For bottle_1 (140 high, bottom 11, unit
        // 32) the marks lie at y 97, 65 and 33, so 3 units fill 96 rows, the height of water_1.
        float y = fh - theBottom - theUnit * float(i);
        Line(c, fw - 24, y, fw - 11, y, 2.5f, Tone(1, 1, 1, 0.85f));
        // Mark i also gets i dots to its left, 5 pixels apart, counting the units.
        for (int j = 0; j < i; j++)
            Flat(c, fw - 28 - float(j) * 5, y, 1.6f, 1.6f, Tone(1, 1, 1, 0.85f));
    }
    return c;
}

// The water inside a bottle: its full column, the sides shaped to the glass.
Canvas PaintWater(int w, int h)
{
    // Called with the bottle's width and the full water column's height; the 6-pixel side insets
    // and rounded corners follow the glass.
    Canvas c(w, h);
    Box(c, 6, 0, float(w) - 6, float(h), 10, Lit(kWater, 0.2f), Dim(kWater, 0.2f));
    Line(c, 9, 3, float(w) - 9, 3, 2, Tone(0.8f, 0.95f, 1.0f, 0.8f));
    return c;
}

// The big water jug the bottles are filled from.
Canvas PaintBigBottle(bool theGlow)
{
    // The same layer order as the bottles, with the water fixed at y 70 and below.
    Canvas c(150, 220);
    if (theGlow)
        Box(c, 0, 0, 150, 220, 24, Tone(1, 1, 0.6f, 0.35f), Tone(1, 1, 0.6f, 0.35f));
    Box(c, 55, 4, 95, 60, 6, kGlass, kGlass);
    Box(c, 8, 44, 142, 214, 30, kGlass, kGlass);
    Box(c, 12, 70, 138, 210, 26, Lit(kWater, 0.1f), Dim(kWater, 0.25f));
    Shape(
        c, 6, 40, 144, 216, [&](float x, float y) { return std::fabs(RoundBoxDistance(x, y, 8, 44, 142, 214, 30)) - 1.5f; },
        [&](float, float, float) { return kGlassEdge; });
    Box(c, 50, 0, 100, 12, 4, Tone(0.3f, 0.5f, 0.85f), Tone(0.2f, 0.35f, 0.7f));
    // Six rising bubbles; one hashed radius of 3 to 7 serves both axes so each stays round.
    for (int i = 0; i < 6; i++)
        Ring(c, 30 + Noise(i, 11) * 90, 90 + Noise(i, 12) * 100, 3 + Noise(i, 13) * 4, 3 + Noise(i, 13) * 4, 1.2f,
             Tone(1, 1, 1, 0.6f));
    return c;
}

// A small aquarium, empty or filled with water and a fish; glowing for hover.
Canvas PaintAquarium(bool theFull, bool theGlow, float theHue)
{
    // theHue moves the fish's green channel, from orange at 0 toward yellow at 1, so the two
    // aquariums differ.
    Canvas c(170, 120);
    if (theGlow)
        Box(c, 0, 0, 170, 120, 14, Tone(1, 1, 0.6f, 0.4f), Tone(1, 1, 0.6f, 0.4f));
    Box(c, 8, 14, 162, 112, 8, kGlass, kGlass);
    if (theFull)
    {
        // The water stops 12 pixels below the glass's top, leaving air under the lid.
        Box(c, 11, 26, 159, 108, 6, Tone(0.25f, 0.65f, 0.9f, 0.85f), Tone(0.1f, 0.4f, 0.75f, 0.9f));
        Line(c, 14, 27, 156, 27, 2, Tone(0.85f, 0.97f, 1, 0.9f));
        Oval(c, 90, 66, 20, 11, Tone(1.0f, 0.5f + theHue * 0.3f, 0.2f));
        Tri(c, 106, 66, 122, 56, 122, 76, Tone(1.0f, 0.4f + theHue * 0.3f, 0.15f));
        Flat(c, 80, 63, 2.5f, 2.5f, Tone(0.05f, 0.05f, 0.1f));
        for (int i = 0; i < 3; i++)
            Ring(c, 60 - float(i) * 6, 58 - float(i) * 12, 3, 3, 1, Tone(1, 1, 1, 0.7f));
    }
    // Sand and the two weeds are painted in both the empty and the full tank, over the lower part
    // of the water.
    Box(c, 11, 96, 159, 108, 4, Tone(0.93f, 0.82f, 0.58f), Tone(0.8f, 0.68f, 0.45f));
    Line(c, 40, 96, 36, 70, 3, Tone(0.2f, 0.65f, 0.3f));
    Line(c, 130, 96, 136, 76, 3, Tone(0.2f, 0.65f, 0.3f));
    // The glass outline and then the lid come last, so they lie over the water's edges.
    Shape(
        c, 6, 12, 164, 114, [&](float x, float y) { return std::fabs(RoundBoxDistance(x, y, 8, 14, 162, 112, 8)) - 2; },
        [&](float, float, float) { return kGlassEdge; });
    Box(c, 4, 8, 166, 18, 4, Tone(0.35f, 0.4f, 0.45f), Tone(0.25f, 0.3f, 0.35f));
    return c;
}

// A round badge with the digit 1 or 2.
Canvas PaintMark(int theDigit)
{
    // theDigit 1 draws a one; any other value draws a two.
    Canvas c(56, 56);
    Oval(c, 28, 28, 25, 25, Tone(1.0f, 0.78f, 0.2f), 0.4f);
    Ring(c, 28, 28, 23, 23, 2, Tone(1, 1, 1));
    const Pixel aInk = Tone(0.35f, 0.15f, 0.05f);
    if (theDigit == 1)
    {
        // A one: a vertical stem with a short flag leaning down-left from its top.
        Line(c, 30, 14, 30, 42, 6, aInk);
        Line(c, 30, 14, 22, 20, 5, aInk);
    }
    else
    {
        // A two: six strokes through seven points curve from the upper left round to the bottom
        // left corner; a base line then closes it.
        const float kHook[][2] = {{19, 20}, {22, 14}, {28, 12}, {35, 15}, {37, 21}, {33, 28}, {20, 41}};
        for (int i = 0; i + 1 < 7; i++)
            Line(c, kHook[i][0], kHook[i][1], kHook[i + 1][0], kHook[i + 1][1], 5, aInk);
        Line(c, 20, 41, 37, 41, 5, aInk);
    }
    return c;
}

// ---------------------------------------------------------------------------
// The contour game's creatures, 100 x 80 each

constexpr int kCreatureW = 100;
// Every contour-game creature is painted at this size, and its outline pictures reuse it.
constexpr int kCreatureH = 80;

Canvas PaintOctopus()
{
    // Six arms, alternating in lean, are painted first; the head then covers their tops.
    Canvas c(kCreatureW, kCreatureH);
    const Pixel aSkin = Tone(0.85f, 0.35f, 0.55f);
    for (int i = 0; i < 6; i++)
    {
        // Arms start 11 pixels apart from x 22, and each ends 6 pixels left or right at y 74.
        float x = 22 + float(i) * 11;
        Line(c, x, 40, x + (i % 2 == 0 ? -6.0f : 6.0f), 74, 7, Dim(aSkin, 0.1f));
    }
    Oval(c, 50, 30, 28, 26, aSkin);
    Flat(c, 40, 30, 6, 7, Tone(1, 1, 1));
    Flat(c, 60, 30, 6, 7, Tone(1, 1, 1));
    Flat(c, 41, 32, 3, 4, Tone(0.05f, 0.05f, 0.1f));
    Flat(c, 61, 32, 3, 4, Tone(0.05f, 0.05f, 0.1f));
    return c;
}

Canvas PaintCrab()
{
    // Legs first, then claw arms and claws, body, eye stalks and eyes, so each later part overlaps
    // the ones before it.
    Canvas c(kCreatureW, kCreatureH);
    const Pixel aShell = Tone(0.9f, 0.2f, 0.15f);
    for (int i = 0; i < 3; i++)
    {
        // Three legs per side, mirrored about x 50 and fanning downward.
        Line(c, 34, 46 + float(i) * 6, 14, 60 + float(i) * 7, 4, Dim(aShell, 0.15f));
        Line(c, 66, 46 + float(i) * 6, 86, 60 + float(i) * 7, 4, Dim(aShell, 0.15f));
    }
    Line(c, 30, 38, 16, 20, 5, aShell);
    Line(c, 70, 38, 84, 20, 5, aShell);
    Oval(c, 14, 14, 11, 9, aShell);
    Oval(c, 86, 14, 11, 9, aShell);
    Oval(c, 50, 46, 26, 18, aShell);
    Line(c, 43, 30, 42, 20, 2.5f, aShell);
    Line(c, 57, 30, 58, 20, 2.5f, aShell);
    Flat(c, 42, 19, 3.5f, 3.5f, Tone(0.05f, 0.05f, 0.1f));
    Flat(c, 58, 19, 3.5f, 3.5f, Tone(0.05f, 0.05f, 0.1f));
    return c;
}

Canvas PaintStar()
{
    // Each arm is a triangle from its tip at radius 36 to two base points at radius 13, a tenth of
    // a turn (0.6283 rad) on either side.
    Canvas c(kCreatureW, kCreatureH);
    const Pixel aSkin = Tone(1.0f, 0.55f, 0.2f);
    for (int i = 0; i < 5; i++)
    {
        // Arms start pointing up (-pi/2) and step a fifth of a turn.
        float a = -1.5708f + float(i) * 1.2566f;
        Tri(c, 50 + std::cos(a) * 36, 41 + std::sin(a) * 36, 50 + std::cos(a + 1.2566f * 0.5f) * 13,
            41 + std::sin(a + 0.6283f) * 13, 50 + std::cos(a - 0.6283f) * 13, 41 + std::sin(a - 0.6283f) * 13, aSkin);
    }
    // The central disc covers the arms' bases.
    Oval(c, 50, 41, 15, 15, aSkin);
    for (int i = 0; i < 8; i++)
        Flat(c, 38 + Noise(i, 21) * 24, 30 + Noise(i, 22) * 22, 1.8f, 1.8f, Tone(1, 0.9f, 0.7f));
    return c;
}

Canvas PaintSeaHorse(const Pixel& theSkin, bool theLeafy)
{
    // theLeafy adds leaf fronds for the sea dragon; the sea horse and the sea dragon share the
    // body.
    Canvas c(kCreatureW, kCreatureH);
    // Seven points run from the head down the body to the curled tail, giving six strokes.
    const float kBody[][2] = {{44, 14}, {52, 24}, {54, 38}, {48, 52}, {52, 64}, {62, 70}, {66, 62}};
    for (int i = 0; i + 1 < 7; i++)
        Line(c, kBody[i][0], kBody[i][1], kBody[i + 1][0], kBody[i + 1][1], i < 3 ? 16 - float(i) * 2 : 8, theSkin);
    Line(c, 42, 12, 26, 16, 6, theSkin);
    Flat(c, 44, 10, 3, 3, Tone(0.05f, 0.05f, 0.1f));
    Tri(c, 58, 26, 70, 30, 58, 40, Dim(theSkin, 0.15f));
    if (theLeafy)
        for (int i = 0; i < 5; i++)
        {
            float y = 18 + float(i) * 11;
            // Five pairs of leaves go down the body, with hashed lengths; right leaves reach 76 to
            // 88, left ones 16 to 24.
            Tri(c, 52, y, 76 + Noise(i, 5) * 12, y - 6, 68, y + 6, Lit(theSkin, 0.2f));
            Tri(c, 46, y, 24 - Noise(i, 6) * 8, y + 2, 36, y + 8, Lit(theSkin, 0.2f));
        }
    return c;
}

Canvas PaintTurtle()
{
    // Head at the left, four flippers, then the shell over all of them with three lighter scute
    // rings.
    Canvas c(kCreatureW, kCreatureH);
    const Pixel aSkin = Tone(0.45f, 0.7f, 0.35f), aShell = Tone(0.45f, 0.32f, 0.15f);
    Oval(c, 18, 38, 12, 9, aSkin);
    Oval(c, 32, 16, 10, 14, aSkin);
    Oval(c, 32, 62, 10, 14, aSkin);
    Oval(c, 76, 22, 7, 10, aSkin);
    Oval(c, 76, 56, 7, 10, aSkin);
    Oval(c, 54, 39, 30, 24, aShell);
    for (int i = 0; i < 3; i++)
        Ring(c, 44 + float(i) * 12, 39, 6, 8, 1.5f, Lit(aShell, 0.35f));
    Flat(c, 14, 36, 2, 2, Tone(0.05f, 0.05f, 0.1f));
    return c;
}

// A spiky pufferfish facing left.
Canvas PaintPuffer()
{
    Canvas c(kCreatureW, kCreatureH);
    const Pixel aSkin = Tone(0.95f, 0.85f, 0.45f);
    for (int i = 0; i < 14; i++)
    {
        // 14 spikes step 0.4488 rad, about a fourteenth of a turn, from radius 24 out to 34 across
        // and 32 down.
        float a = float(i) * 0.4488f;
        Line(c, 46 + std::cos(a) * 24, 40 + std::sin(a) * 24, 46 + std::cos(a) * 34, 40 + std::sin(a) * 32, 2.5f,
             Dim(aSkin, 0.3f));
    }
    // The tail and the spikes are painted before the body, so the body covers their roots.
    Tri(c, 72, 40, 92, 28, 92, 52, Dim(aSkin, 0.1f));
    Oval(c, 46, 40, 28, 27, aSkin);
    for (int i = 0; i < 7; i++)
        Flat(c, 36 + Noise(i, 31) * 24, 44 + Noise(i, 32) * 14, 2.5f, 2.5f, Tone(0.55f, 0.4f, 0.2f));
    Flat(c, 32, 32, 5, 5, Tone(1, 1, 1));
    Flat(c, 31, 32, 3, 3, Tone(0.05f, 0.05f, 0.1f));
    return c;
}

// The contour game's fish: each with a body, fins and tail of its own, so
// that their outlines tell them apart without their colours.

using Point = std::pair<float, float>;

// A filled polygon (a simple outline, its corners in order).
void Poly(Canvas& c, const std::vector<Point>& theCorners, const Pixel& p)
{
    // The polygon's bounding box limits the pixels scanned.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Point& aCorner : theCorners)
    {
        x0 = std::min(x0, aCorner.first), x1 = std::max(x1, aCorner.first);
        y0 = std::min(y0, aCorner.second), y1 = std::max(y1, aCorner.second);
    }
    Shape(
        c, x0, y0, x1, y1,
        [&](float x, float y) {
            float aNearest = 1e9f;
            bool anInside = false;
            // Each pass pairs corner j with the next corner i, starting with the last and first,
            // so every edge including the closing one is visited.
            for (size_t i = 0, j = theCorners.size() - 1; i < theCorners.size(); j = i++)
            {
                auto [ax, ay] = theCorners[j];
                auto [bx, by] = theCorners[i];
                // The unsigned distance to the outline is the nearest distance over all edges.
                aNearest = std::min(aNearest, SegmentDistance(x, y, ax, ay, bx, by));
                // An even-odd crossing test: a ray to the left flips the flag at each edge it
                // crosses. The first condition already excludes ay == by, so the division is safe.
                if ((ay > y) != (by > y) && x < ax + (bx - ax) * (y - ay) / (by - ay))
                    anInside = !anInside;
            }
            // The inside flag gives the sign, so inside points get negative distances as Shape
            // expects.
            return anInside ? -aNearest : aNearest;
        },
        [&](float, float, float) { return p; });
}

// A band across a body: the part of the stripe |x - theX| < theHalf that lies
// inside the ellipse.
void BodyBand(Canvas& c, float theX, float theHalf, float cx, float cy, float rx, float ry, const Pixel& p)
{
    // Only the band's columns are scanned, from the top of the body to its bottom.
    Shape(
        c, theX - theHalf, cy - ry, theX + theHalf, cy + ry,
        [&](float x, float y) {
            // The ellipse is shrunk to 98% so the band's ends stop just inside the body's soft
            // edge.
            return std::max(std::fabs(x - theX) - theHalf, EllipseDistance(x, y, cx, cy, rx * 0.98f, ry * 0.98f));
        },
        [&](float, float, float) { return p; });
}

// Eye for left-facing fish: the pupil sits left of centre, toward the snout, and the glint is up
// and further left.
void FishEye(Canvas& c, float x, float y, float r)
{
    Flat(c, x, y, r, r, Tone(1, 1, 1));
    Flat(c, x - r * 0.15f, y, r * 0.6f, r * 0.6f, Tone(0.05f, 0.05f, 0.1f));
    Flat(c, x - r * 0.35f, y - r * 0.3f, r * 0.22f, r * 0.22f, Tone(1, 1, 1));
}

// The regal tang: a long oval with low fins along back and belly and a
// deeply forked yellow tail.
Canvas PaintBlueTang()
{
    // Each fish paints fins and tail before the body, so the body covers their roots; body
    // markings and the eye come after.
    Canvas c(kCreatureW, kCreatureH);
    const Pixel aBlue = Tone(0.12f, 0.3f, 0.88f), aYellow = Tone(1.0f, 0.85f, 0.1f), anInk = Tone(0.04f, 0.06f, 0.2f);
    // Back fin, belly fin and the forked tail, whose notch comes from the corner at 86, 40 lying
    // left of the tail's points.
    Poly(c, {{22, 30}, {34, 18}, {56, 15}, {72, 22}, {78, 34}}, Dim(aBlue, 0.2f));
    Poly(c, {{28, 52}, {44, 63}, {64, 61}, {78, 46}}, Dim(aBlue, 0.2f));
    Poly(c, {{70, 40}, {97, 14}, {86, 40}, {97, 66}}, aYellow);
    Oval(c, 46, 40, 32, 18, aBlue);
    Line(c, 30, 33, 50, 28, 5, anInk);
    Line(c, 50, 28, 68, 36, 5, anInk);
    Line(c, 40, 44, 64, 42, 4, anInk);
    FishEye(c, 24, 36, 4.5f);
    return c;
}

// The butterflyfish: a round body, a long thin snout, a square tail and a
// streamer trailing from its back fin.
Canvas PaintButterflyfish()
{
    Canvas c(kCreatureW, kCreatureH);
    const Pixel aYellow = Tone(1.0f, 0.88f, 0.25f), aWhite = Tone(0.98f, 0.97f, 0.9f), anInk = Tone(0.1f, 0.1f, 0.12f);
    // Back fin, with the streamer drawn as a thin line from it to the top right corner.
    Poly(c, {{40, 24}, {54, 14}, {70, 17}, {80, 30}, {70, 34}}, Dim(aYellow, 0.1f));
    Line(c, 74, 24, 97, 3, 3, Dim(aYellow, 0.1f));
    Poly(c, {{44, 58}, {58, 68}, {76, 56}, {70, 48}}, Dim(aYellow, 0.1f));
    Poly(c, {{72, 37}, {90, 31}, {90, 51}, {72, 45}}, aYellow);
    // The snout is a thin triangle from the body out to x 3 at the left.
    Tri(c, 38, 36, 38, 46, 3, 42, aWhite);
    Oval(c, 55, 41, 21, 22, aWhite);
    // A second pass over the white body shades it toward yellow from x 45 to 55 and stays fully
    // yellow further right.
    Shape(
        c, 44, 18, 77, 64, [&](float x, float y) { return EllipseDistance(x, y, 55, 41, 20.5f, 21.5f); },
        [&](float x, float, float) { return Blend2(aWhite, aYellow, Sat01((x - 45) / 10)); });
    // A dark band through the eye, and then a dark spot on the back fin.
    BodyBand(c, 41, 3.5f, 55, 41, 21, 22, anInk);
    Flat(c, 69, 31, 4, 4, anInk);
    FishEye(c, 41, 38, 3.2f);
    return c;
}

// The clownfish: small and plump, with rounded fins, a round tail and three
// white bands edged in black.
Canvas PaintClownFish()
{
    Canvas c(kCreatureW, kCreatureH);
    const Pixel anOrange = Tone(1.0f, 0.5f, 0.1f), anInk = Tone(0.1f, 0.06f, 0.05f), aWhite = Tone(1, 1, 1);
    // Four rounded fins, then the tail stalk and round tail, then the body over all of them.
    Oval(c, 37, 29, 9, 7, Dim(anOrange, 0.1f));
    Oval(c, 54, 30, 9, 6, Dim(anOrange, 0.1f));
    Oval(c, 40, 56, 6, 5, Dim(anOrange, 0.1f));
    Oval(c, 58, 55, 6, 5, Dim(anOrange, 0.1f));
    Poly(c, {{62, 37}, {76, 33}, {76, 51}, {62, 47}}, anOrange);
    Oval(c, 77, 42, 9, 12, anOrange);
    Oval(c, 44, 42, 24, 15, anOrange);
    // Each band is a 9-pixel black stripe with a 6-pixel white stripe on top, leaving black edges
    // 1.5 pixels wide.
    for (float x : {31.0f, 48.0f})
    {
        BodyBand(c, x, 4.5f, 44, 42, 24, 15, anInk);
        BodyBand(c, x, 3, 44, 42, 24, 15, aWhite);
    }
    // The third white band stands on the tail's stalk, outside the body, so it is a plain line.
    Line(c, 67, 36, 67, 48, 4, aWhite);
    Ring(c, 77, 42, 9, 12, 1.5f, anInk);
    FishEye(c, 27, 38, 3.5f);
    return c;
}

// The blue diamond discus: a diamond wider than tall, with a small tail and
// a lattice of darker lines.
Canvas PaintDiamondDiscus()
{
    Canvas c(kCreatureW, kCreatureH);
    const Pixel aBlue = Tone(0.35f, 0.72f, 0.98f);
    Tri(c, 78, 40, 97, 30, 97, 50, Dim(aBlue, 0.2f));
    // A diamond with half-widths 38 and 30 around 44, 40; scaling by 23 turns the normalised value
    // into roughly pixels for the soft edge.
    Shape(
        c, 6, 10, 82, 70, [](float x, float y) { return (std::fabs(x - 44) / 38 + std::fabs(y - 40) / 30 - 1) * 23; },
        [&](float x, float y, float) {
            float u = std::fabs(std::fmod(x + y + 400, 12.0f) - 6), v = std::fabs(std::fmod(x - y + 400, 12.0f) - 6);
            // The colour darkens down the picture; pixels within 1.1 of a lattice line are dimmed
            // further.
            Pixel p = Blend2(Lit(aBlue, 0.2f), Dim(aBlue, 0.15f), Sat01(y / 80));
            return std::min(u, v) < 1.1f ? Dim(p, 0.3f) : p;
        });
    FishEye(c, 20, 38, 4);
    return c;
}

// The discus: a disc taller than wide with a scalloped fin all round, a
// broad fan tail and wavy blue lines on red.
Canvas PaintDiscus()
{
    Canvas c(kCreatureW, kCreatureH);
    const Pixel aRed = Tone(0.85f, 0.35f, 0.2f), aBlue = Tone(0.3f, 0.65f, 0.95f);
    // The fan tail is painted first, behind the fin and body.
    Poly(c, {{62, 40}, {90, 20}, {96, 40}, {90, 60}}, Dim(aRed, 0.15f));
    Shape(
        c, 14, 1, 74, 79,
        [](float x, float y) {
            // The fin's radii swell and shrink by 2.5 pixels twelve times around the body, giving
            // twelve scallops.
            float a = std::atan2(y - 40, x - 44);
            float aWave = 2.5f * std::sin(a * 12);
            return EllipseDistance(x, y, 44, 40, 28 + aWave, 37 + aWave);
        },
        [&](float, float, float) { return Dim(aRed, 0.2f); });
    // The body is drawn over the fin, 5 to 6 pixels smaller, so the scalloped fin shows as a rim
    // all round.
    Shape(
        c, 20, 8, 68, 72, [](float x, float y) { return EllipseDistance(x, y, 44, 40, 23, 31); },
        [&](float x, float y, float) {
            float aWave = std::fabs(std::fmod(y + 3 * std::sin(x * 0.3f) + 400, 8.0f) - 4);
            return aWave < 1.2f ? aBlue : aRed;
        });
    FishEye(c, 27, 36, 4);
    return c;
}

// The white fish: long and slender, a small back fin and a forked tail.
Canvas PaintWhiteFish()
{
    Canvas c(kCreatureW, kCreatureH);
    const Pixel aSilver = Tone(0.9f, 0.92f, 0.96f), aFin = Tone(0.7f, 0.76f, 0.86f);
    // Small back and belly fins and a forked tail, then a long thin body 70 by 22.
    Tri(c, 38, 34, 58, 34, 50, 19, aFin);
    Tri(c, 52, 50, 66, 50, 62, 59, aFin);
    Poly(c, {{72, 42}, {98, 22}, {88, 42}, {98, 62}}, aFin);
    Oval(c, 44, 42, 35, 11, aSilver);
    // A lateral line runs along the body's middle from the eye to the tail.
    Line(c, 18, 42, 74, 42, 1.5f, Tone(0.6f, 0.66f, 0.78f));
    FishEye(c, 18, 40, 3.5f);
    return c;
}

// The yellow tang: a high sail of a fin above and below, both swept far
// back like an arrowhead's barbs, a pointed snout and a notched tail.
Canvas PaintYellowTang()
{
    Canvas c(kCreatureW, kCreatureH);
    const Pixel aYellow = Tone(1.0f, 0.88f, 0.1f);
    // Back and belly sails sweep back to points at x 84 near the top and bottom edges.
    Poly(c, {{32, 30}, {46, 16}, {84, 4}, {72, 32}}, Dim(aYellow, 0.08f));
    Poly(c, {{32, 50}, {46, 64}, {84, 76}, {72, 48}}, Dim(aYellow, 0.08f));
    Poly(c, {{68, 40}, {95, 29}, {90, 40}, {95, 51}}, aYellow);
    // The pointed snout juts left from the body to x 13.
    Tri(c, 30, 34, 30, 47, 13, 44, aYellow);
    Oval(c, 48, 40, 22, 19, aYellow);
    Line(c, 70, 38, 70, 42, 3, Tone(1, 1, 1));
    FishEye(c, 31, 36, 3.5f);
    return c;
}

// The lionfish: red and white bands, a crown of long spines and wide
// fanned fins.
Canvas PaintLionfish()
{
    Canvas c(kCreatureW, kCreatureH);
    const Pixel aRed = Tone(0.8f, 0.28f, 0.22f), aPale = Tone(0.98f, 0.88f, 0.8f);
    for (int i = 0; i < 8; i++)
    {
        // Eight spines rise from along the back; their tips spread from x 14 to 80.5 and rise
        // highest (y 3) at the fourth spine, where abs(i - 3) is 0.
        float x = 22 + float(i) * 6;
        // Spines alternate red and pale.
        Line(c, x, 34, 14 + float(i) * 9.5f, 3 + std::fabs(float(i) - 3) * 2, 2.2f, i % 2 == 0 ? aRed : aPale);
    }
    // A translucent fan behind the pectoral rays, painted before them.
    Poly(c, {{42, 46}, {66, 78}, {84, 72}, {88, 58}}, Tone(0.95f, 0.75f, 0.68f, 0.75f));
    for (int i = 0; i < 6; i++)
    {
        // Six rays fan from 0.35 to 1.45 rad, down and to the right, from the fin's root at 42,
        // 46.
        float a = 0.35f + float(i) * 0.22f;
        Line(c, 42, 46, 42 + std::cos(a) * 40, 46 + std::sin(a) * 34, 2.2f, i % 2 == 0 ? aRed : aPale);
    }
    Poly(c, {{62, 42}, {84, 28}, {90, 42}, {84, 56}}, aPale);
    Oval(c, 40, 42, 26, 13, aRed);
    // Four pale bands 10 pixels apart cross the red body.
    for (int i = 0; i < 4; i++)
        BodyBand(c, 30 + float(i) * 10, 2.2f, 40, 42, 26, 13, aPale);
    FishEye(c, 20, 39, 3.5f);
    return c;
}

// Maps a creature name to its painter; any name not matched, yellow_tang among them, gets the
// yellow tang.
Canvas PaintCreature(const std::string& theName)
{
    if (theName == "octopus")
        return PaintOctopus();
    if (theName == "red_crab")
        return PaintCrab();
    if (theName == "star")
        return PaintStar();
    if (theName == "sea_horse")
        return PaintSeaHorse(Tone(0.95f, 0.7f, 0.2f), false);
    if (theName == "sea_dragon")
        return PaintSeaHorse(Tone(0.55f, 0.75f, 0.3f), true);
    if (theName == "sea_turtle")
        return PaintTurtle();
    if (theName == "fugu_fish")
        return PaintPuffer();
    if (theName == "blue_tang_fish")
        return PaintBlueTang();
    if (theName == "butterflyfish")
        return PaintButterflyfish();
    if (theName == "clown_fish")
        return PaintClownFish();
    if (theName == "discus_blue_diamond")
        return PaintDiamondDiscus();
    if (theName == "discus_fish")
        return PaintDiscus();
    if (theName == "pterois_volitans")
        return PaintLionfish();
    if (theName == "white_fish")
        return PaintWhiteFish();
    return PaintYellowTang();
}

// A picture made from a creature: 0 its dark outline, 1 the outline glowing
// (hover), 2 the outline with the creature in it ("right").
Canvas OutlineVariant(const Canvas& aCreature, int theKind)
{
    // Kind 2 is the creature itself, unchanged.
    if (theKind == 2)
        return aCreature;
    Canvas c(aCreature.Width(), aCreature.Height());
    for (int y = 0; y < c.Height(); y++)
        for (int x = 0; x < c.Width(); x++)
        {
            // The outline is built from the creature's alpha alone, so colours do not matter.
            float a = aCreature.At(x, y).mAlpha;
            // The edge: opaque here, less so at some neighbour.
            float aNear = 1;
            // The four neighbours 2 pixels away, left, right, below and above; one beyond the
            // picture counts as fully transparent.
            for (int d = 0; d < 4; d++)
            {
                int nx = x + (d == 0 ? 2 : d == 1 ? -2 : 0), ny = y + (d == 2 ? 2 : d == 3 ? -2 : 0);
                aNear = std::min(aNear, nx < 0 || ny < 0 || nx >= c.Width() || ny >= c.Height() ? 0 : aCreature.At(nx, ny).mAlpha);
            }
            // The edge strength is how much more opaque this pixel is than its least opaque
            // neighbour. A pixel at alpha 1 next to one at 0 gives 1; a pixel deep inside gives 0.
            float anEdge = Sat01(a - aNear);
            Pixel aFill = theKind == 1 ? Tone(1, 0.95f, 0.5f) : Tone(0.02f, 0.12f, 0.22f);
            // The whole silhouette is filled in a flat colour at 45% (hover) or 50% of the
            // creature's alpha, then the edge is blended on top at 90% of its strength.
            c.At(x, y) = Tone(aFill.mRed, aFill.mGreen, aFill.mBlue, a * (theKind == 1 ? 0.45f : 0.5f));
            if (anEdge > 0)
                c.Blend(x, y, theKind == 1 ? Tone(1, 1, 0.7f) : Tone(0.75f, 0.9f, 1.0f), anEdge * 0.9f);
        }
    return c;
}

// The fifteen creatures of the contour game; each name is both a file name and a PaintCreature
// key. A name's position here is also its seed for the left-behind bubbles, so reordering changes
// those pictures.
const char* const kCreatures[] = {"blue_tang_fish", "butterflyfish", "clown_fish", "discus_blue_diamond",
                                  "discus_fish",    "fugu_fish",     "octopus",    "pterois_volitans",
                                  "red_crab",       "sea_dragon",    "sea_horse",  "sea_turtle",
                                  "star",           "white_fish",    "yellow_tang"};

// Paints the creature fresh and turns it into the outline kind asked for.
Canvas CreatureVariant(const std::string& theName, int theKind)
{
    return OutlineVariant(PaintCreature(theName), theKind);
}

// What a placed creature leaves at its starting place: the creature itself
// now shows on its outline, so here only a few bubbles rise where it was,
// with a glint of gold that tells the place is done.
Canvas PaintLeftBehind(int theSeed)
{
    // Seeded by the creature's index so each place gets its own bubble pattern.
    Canvas c(kCreatureW, kCreatureH);
    const float cx = float(kCreatureW) / 2, cy = float(kCreatureH) / 2;
    for (int i = 0; i < 5; i++)
    {
        // Five bubbles rise 10 pixels apart from 22 below the centre, each shifted up to 18 pixels
        // left or right by the hash.
        float x = cx - 18 + Noise(theSeed, i) * 36;
        float y = cy + 22 - float(i) * 10;
        // Radii are 2.5 to 6.5, using hash inputs 7 apart from the x ones so size and position
        // vary independently.
        float aRadius = 2.5f + Noise(theSeed, i + 7) * 4;
        Ring(c, x, y, aRadius, aRadius, 1.3f, Tone(0.8f, 0.96f, 1.0f, 0.55f));
        Flat(c, x - aRadius * 0.35f, y - aRadius * 0.35f, aRadius * 0.3f, aRadius * 0.3f, Tone(1, 1, 1, 0.6f));
    }
    // Two short crossing lines to the lower right of the centre make the gold glint.
    Line(c, cx + 14, cy + 4, cx + 14, cy + 16, 1.5f, Tone(1, 0.88f, 0.45f, 0.8f));
    Line(c, cx + 8, cy + 10, cx + 20, cy + 10, 1.5f, Tone(1, 0.88f, 0.45f, 0.8f));
    return c;
}

// ---------------------------------------------------------------------------
// The trinket game

const Pixel kGold = Tone(0.98f, 0.78f, 0.3f);

Canvas PaintPearl()
{
    // A shaded disc with a glint up-left and a faint lilac ring just inside its edge.
    Canvas c(44, 44);
    Oval(c, 22, 22, 19, 19, Tone(0.96f, 0.94f, 0.98f), 0.45f);
    Flat(c, 16, 15, 5, 4, Tone(1, 1, 1, 0.9f));
    Ring(c, 22, 22, 18, 18, 1.2f, Tone(0.85f, 0.8f, 0.95f, 0.8f));
    return c;
}

// theKind 1: one gem, 2: a big heart gem, 3: three gems.
Canvas PaintRing(int theKind)
{
    // The band is centred low (y 42) and reaches up to about y 14, so the gems sit on top of it
    // near y 16.
    Canvas c(72, 72);
    Ring(c, 36, 42, 24, 24, 7, kGold);
    Ring(c, 36, 42, 24, 24, 2, Lit(kGold, 0.5f));
    // Red for kind 1, blue for kind 2, and green for any other kind.
    const Pixel kGems[] = {Tone(0.9f, 0.1f, 0.2f), Tone(0.2f, 0.5f, 1.0f), Tone(0.2f, 0.85f, 0.4f)};
    if (theKind == 1)
        Oval(c, 36, 16, 10, 10, kGems[0], 0.6f);
    else if (theKind == 2)
    {
        // The heart gem is two discs over a downward triangle whose top edge joins them.
        Oval(c, 30, 12, 8, 8, kGems[1], 0.5f);
        Oval(c, 42, 12, 8, 8, kGems[1], 0.5f);
        Tri(c, 23, 14, 49, 14, 36, 30, kGems[1]);
    }
    else
        for (int i = 0; i < 3; i++)
            Oval(c, 24 + float(i) * 12, 18 - (i == 1 ? 4.0f : 0.0f), 6, 6, kGems[2], 0.6f);
    return c;
}

// theKind 1: a shell badge, 2: a star medallion.
Canvas PaintLogo(int theKind)
{
    Canvas c(80, 80);
    // Kind 1 is the shell badge; any other value gives the star medallion.
    if (theKind == 1)
    {
        // A triangle pointing down to the hinge, then the round top over it, then ribs fanning
        // from the hinge.
        Tri(c, 40, 76, 8, 30, 72, 30, kGold);
        Oval(c, 40, 30, 32, 24, kGold, 0.4f);
        for (int i = -3; i <= 3; i++)
            Line(c, 40, 70, 40 + float(i) * 10, 12, 2, Dim(kGold, 0.35f));
        return c;
    }
    Oval(c, 40, 40, 36, 36, Tone(0.8f, 0.85f, 0.92f), 0.4f);
    Ring(c, 40, 40, 32, 32, 3, kGold);
    for (int i = 0; i < 5; i++)
    {
        float a = -1.5708f + float(i) * 1.2566f;
        // Star arms are built as in the starfish: a tip at radius 24 and base points at radius 9,
        // a tenth of a turn each side.
        Tri(c, 40 + std::cos(a) * 24, 40 + std::sin(a) * 24, 40 + std::cos(a + 0.6283f) * 9,
            40 + std::sin(a + 0.6283f) * 9, 40 + std::cos(a - 0.6283f) * 9, 40 + std::sin(a - 0.6283f) * 9, kGold);
    }
    Oval(c, 40, 40, 10, 10, kGold);
    return c;
}

Canvas PaintTrinketFish(int theKind)
{
    // theKind 1 to 3 chooses the metal and the stripe count, 0 to 2; the fin is the same metal
    // dimmed.
    const Pixel kMetals[] = {kGold, Tone(0.85f, 0.88f, 0.95f), Tone(0.85f, 0.5f, 0.3f)};
    return PaintFishShape(90, 60, kMetals[theKind - 1], Dim(kMetals[theKind - 1], 0.2f), theKind - 1);
}

// A pendant on a chain: a pearl, a fish or a shell.
Canvas PaintCharm(int theKind)
{
    // The chain's twelve oval links follow half a sine wave from x 10 to 100, sagging to y 48 at
    // the middle, where a short line hangs the pendant.
    Canvas c(110, 140);
    for (int i = 0; i < 12; i++)
    {
        float t = float(i) / 11;
        Ring(c, 10 + t * 90, 8 + std::sin(t * 3.1416f) * 40, 3.5f, 2.5f, 1.5f, kGold);
    }
    Line(c, 55, 48, 55, 66, 2, kGold);
    // Kind 1 is a pearl, kind 2 a fish, and any other a shell.
    if (theKind == 1)
    {
        Oval(c, 55, 92, 26, 26, Tone(0.96f, 0.94f, 0.98f), 0.45f);
        Ring(c, 55, 92, 27, 27, 3, kGold);
    }
    else if (theKind == 2)
    {
        Oval(c, 52, 96, 30, 20, Tone(0.3f, 0.7f, 0.95f), 0.5f);
        Tri(c, 78, 96, 100, 80, 100, 112, Tone(0.2f, 0.55f, 0.85f));
        Flat(c, 36, 92, 3, 3, Tone(0.05f, 0.05f, 0.1f));
        Ring(c, 52, 96, 30, 20, 2.5f, kGold);
    }
    else
    {
        Tri(c, 55, 128, 26, 84, 84, 84, Tone(0.98f, 0.7f, 0.65f));
        Oval(c, 55, 84, 29, 18, Tone(0.98f, 0.7f, 0.65f), 0.4f);
        for (int i = -2; i <= 2; i++)
            Line(c, 55, 122, 55 + float(i) * 11, 72, 2, Tone(0.8f, 0.45f, 0.42f));
    }
    return c;
}

// A trinket's place on the velvet: the piece's shape as a dark hollow with a
// broad cream rim along every edge of it (outside and round the holes), so
// the place reads at a glance on the teal velvet; theOver lights it gold
// where a carried piece would fit. The picture covers only the piece's own
// pixels, so the place is hit and overlapped exactly where the piece is.
Canvas TrinketOutline(const Canvas& thePiece, bool theOver)
{
    // The rim reaches 3 pixels: a pixel lies on it when some pixel within that radius is less
    // opaque.
    constexpr int kRim = 3;
    Canvas c(thePiece.Width(), thePiece.Height());
    for (int y = 0; y < c.Height(); y++)
        for (int x = 0; x < c.Width(); x++)
        {
            float a = thePiece.At(x, y).mAlpha;
            // Pixels where the piece is transparent stay transparent, so the outline covers
            // exactly the piece's pixels.
            if (a <= 0)
                continue;
            // The least cover within the rim's reach: low near an edge.
            float aNear = 1;
            for (int dy = -kRim; dy <= kRim; dy++)
                for (int dx = -kRim; dx <= kRim; dx++)
                {
                    // Only offsets within a circle of radius 3 are tested (29 of the 49 in the
                    // square), making the rim round rather than square.
                    if (dx * dx + dy * dy > kRim * kRim)
                        continue;
                    int nx = x + dx, ny = y + dy;
                    bool anOutside = nx < 0 || ny < 0 || nx >= c.Width() || ny >= c.Height();
                    aNear = std::min(aNear, anOutside ? 0.0f : thePiece.At(nx, ny).mAlpha);
                }
            // The difference is doubled, so a drop of half the alpha already makes a full rim. For
            // example, a = 1 with a least neighbour of 0.6 gives 0.8.
            float anEdge = Sat01((a - aNear) * 2);
            Pixel aFill = theOver ? Tone(0.98f, 0.8f, 0.32f) : Tone(0.02f, 0.06f, 0.1f);
            // The hollow is dark at 70% of the piece's alpha, or gold at 55% when lit for hover.
            c.At(x, y) = Tone(aFill.mRed, aFill.mGreen, aFill.mBlue, a * (theOver ? 0.55f : 0.7f));
            if (anEdge > 0)
                c.Blend(x, y, theOver ? Tone(1, 1, 0.85f) : Tone(1, 0.93f, 0.7f), anEdge * a);
        }
    return c;
}

// The velvet board the outlines lie on.
Canvas PaintVelvet()
{
    Canvas c(560, 500);
    // A brown frame 14 pixels wide, with the teal velvet inside it.
    Box(c, 0, 0, 560, 500, 28, Tone(0.55f, 0.38f, 0.2f), Tone(0.4f, 0.26f, 0.12f));
    Box(c, 14, 14, 546, 486, 20, Tone(0.16f, 0.42f, 0.5f), Tone(0.1f, 0.3f, 0.38f));
    // Forty faint pink specks across the velvet's inner area.
    for (int i = 0; i < 40; i++)
        Flat(c, 30 + Noise(i, 41) * 500, 30 + Noise(i, 42) * 440, 1.2f, 1.2f, Tone(1, 0.8f, 0.9f, 0.25f));
    return c;
}

// ---------------------------------------------------------------------------
// The oxygen-delivering game

// Signed distance to a pointy-topped hexagon of the given apothem.
float HexDistance(float px, float py, float cx, float cy, float theApothem)
{
    // Folding to one quadrant makes the hexagon symmetric. The x term gives vertical flat sides
    // and the second term the slanted ones, so the corners point up and down.
    float dx = std::fabs(px - cx), dy = std::fabs(py - cy);
    // With apothem 31.5 the cell is 63 wide across its flats and about 72.7 high point to point,
    // which fits 66 x 76.
    return std::max(dx, dx * 0.5f + dy * 0.8660254f) - theApothem;
}

Canvas PaintCellBack()
{
    Canvas c(66, 76);
    Shape(
        c, 0, 0, 66, 76, [](float x, float y) { return HexDistance(x, y, 33, 38, 31.5f); },
        [](float, float y, float d) {
            // The cell darkens from top to bottom, and its outer 3 pixels are lightened into a
            // rim.
            Pixel p = Blend2(Tone(0.2f, 0.42f, 0.5f), Tone(0.1f, 0.26f, 0.34f), y / 76);
            return d > -3 ? Lit(p, 0.35f) : p;
        });
    return c;
}

// The directions' unit vectors on the screen: west, north-west, north-east,
// east, south-east, south-west.
const float kDirections[6][2] = {{-1, 0}, {-0.5f, -0.8660254f}, {0.5f, -0.8660254f},
                                 {1, 0},  {0.5f, 0.8660254f},   {-0.5f, 0.8660254f}};

// A pipe piece: a pipe from the middle to each opening, water inside when wet.
Canvas PaintPipe(std::vector<int> theOpenings, bool theWet)
{
    // Each opening is a number from 1 to 6 picking a direction in kDirections, so a value outside
    // that range indexes past the table.
    Canvas c(66, 76);
    const Pixel aMetal = Tone(0.72f, 0.74f, 0.78f);
    for (int anOpening : theOpenings)
    {
        const float* v = kDirections[anOpening - 1];
        // A pipe arm reaches 34 pixels from the centre, to the cell's edge. It is stroked three
        // times: dark casing 16 wide, metal 12, core 6.
        Line(c, 33, 38, 33 + v[0] * 34, 38 + v[1] * 34, 16, Dim(aMetal, 0.25f));
        Line(c, 33, 38, 33 + v[0] * 34, 38 + v[1] * 34, 12, aMetal);
        // The core shows water blue when wet and dull grey when dry; the hub below follows the
        // same choice.
        Line(c, 33, 38, 33 + v[0] * 34, 38 + v[1] * 34, 6,
             theWet ? Tone(0.3f, 0.75f, 1.0f) : Tone(0.35f, 0.37f, 0.4f));
    }
    // The hub is drawn after every arm so it covers their joins.
    Oval(c, 33, 38, 10, 10, aMetal);
    Flat(c, 33, 38, 5, 5, theWet ? Tone(0.3f, 0.75f, 1.0f) : Tone(0.35f, 0.37f, 0.4f));
    return c;
}

Canvas PaintPump()
{
    Canvas c(34, 34);
    // A gold disc with a white ring, a blue centre and a glint up-left.
    Oval(c, 17, 17, 15, 15, Tone(0.95f, 0.75f, 0.2f), 0.45f);
    Ring(c, 17, 17, 13, 13, 2, Tone(1, 1, 1, 0.8f));
    Flat(c, 17, 17, 6, 6, Tone(0.3f, 0.75f, 1.0f));
    Flat(c, 15, 15, 2, 2, Tone(1, 1, 1));
    return c;
}

// A round pipe mouth whose inside is blue when wet and dark when dry.
Canvas PaintPipeEnd(bool theWet)
{
    Canvas c(30, 30);
    Oval(c, 15, 15, 13, 13, Tone(0.72f, 0.74f, 0.78f), 0.5f);
    Ring(c, 15, 15, 11, 11, 2, Tone(0.5f, 0.52f, 0.56f));
    Flat(c, 15, 15, 6, 6, theWet ? Tone(0.3f, 0.75f, 1.0f) : Tone(0.2f, 0.22f, 0.25f));
    return c;
}

// An aquarium picture: the tank lies right of and below the picture's
// top-left corner (at 75, 60), so the corner can sit where the game looks
// for it while the tank stands clear of the board.
Canvas PaintOxygenAquarium(bool theFull)
{
    Canvas c(168, 132);
    // The tank spans 75..165 by 60..130; the lid below reaches 4 pixels higher, to y 56.
    const float x0 = 75, y0 = 60, x1 = 165, y1 = 130;
    Box(c, x0, y0, x1, y1, 8, kGlass, kGlass);
    if (theFull)
    {
        // Same water, fish and bubbles as the water game's aquarium, offset from the tank's
        // corner.
        Box(c, x0 + 3, y0 + 10, x1 - 3, y1 - 3, 6, Tone(0.25f, 0.65f, 0.9f, 0.85f), Tone(0.1f, 0.4f, 0.75f, 0.9f));
        Oval(c, x0 + 44, y0 + 36, 14, 8, Tone(1.0f, 0.55f, 0.2f));
        Tri(c, x0 + 56, y0 + 36, x0 + 68, y0 + 29, x0 + 68, y0 + 43, Tone(1.0f, 0.45f, 0.15f));
        for (int i = 0; i < 4; i++)
            Ring(c, x0 + 20 + float(i) * 3, y0 + 50 - float(i) * 10, 2.5f, 2.5f, 1, Tone(1, 1, 1, 0.8f));
    }
    Box(c, x0 + 3, y1 - 12, x1 - 3, y1 - 3, 3, Tone(0.93f, 0.82f, 0.58f), Tone(0.8f, 0.68f, 0.45f));
    Shape(
        c, x0 - 2, y0 - 2, x1 + 2, y1 + 2,
        [&](float x, float y) { return std::fabs(RoundBoxDistance(x, y, x0, y0, x1, y1, 8)) - 2; },
        [&](float, float, float) { return kGlassEdge; });
    // The lid is drawn last, 3 pixels wider than the tank on each side.
    Box(c, x0 - 3, y0 - 4, x1 + 3, y0 + 5, 3, Tone(0.35f, 0.4f, 0.45f), Tone(0.25f, 0.3f, 0.35f));
    return c;
}

Canvas PaintOxygenBoard()
{
    Canvas c(560, 500);
    // A gold frame 8 pixels wide with strongly rounded corners, then a dark translucent playing
    // field inside it.
    Box(c, 0, 0, 560, 500, 60, Tone(0.86f, 0.66f, 0.28f), Tone(0.7f, 0.5f, 0.2f));
    Box(c, 8, 8, 552, 492, 54, Tone(0.14f, 0.3f, 0.38f, 0.9f), Tone(0.07f, 0.17f, 0.24f, 0.9f));
    return c;
}

using Entry = ArtEntry;

std::vector<Entry> MiniGameEntries()
{
    // Each entry pairs a file name, its size and the function that paints it; painting happens
    // only when that function is called.
    std::vector<Entry> e;
    // Add appends ".png", so every name below is written without it.
    auto Add = [&e](const std::string& theName, int w, int h, std::function<Canvas()> thePaint) {
        e.push_back({theName + ".png", w, h, std::move(thePaint)});
    };
    const std::string aFrame = "images/interface/mini_game_dialog/";
    Add(aFrame + "mini_game_background", 1024, 768, PaintFrame);
    // Suffixes by state, normal first. The skip button uses all four; the question button loops
    // over the first three only.
    const char* kStates[] = {"", "_over", "_down", "_disabled"};
    for (int i = 0; i < 4; i++)
        Add(aFrame + "skip_button" + kStates[i], 200, 46, [i] { return PaintSkipButton(i); });
    for (int i = 0; i < 3; i++)
        Add(aFrame + "question_button" + kStates[i], 56, 56, [i] { return PaintQuestionButton(i); });

    const std::string aFish = "images/minigames/minigame_1/";
    // The mother has no stripes; the father is larger, blue with yellow fins and 2 stripes.
    Add(aFish + "fish_mama", 120, 80, [] { return PaintFishShape(120, 80, Tone(0.95f, 0.45f, 0.6f), Tone(0.85f, 0.3f, 0.5f), 0); });
    Add(aFish + "fish_papa", 130, 84, [] { return PaintFishShape(130, 84, Tone(0.2f, 0.45f, 0.9f), Tone(0.95f, 0.8f, 0.2f), 2); });
    Add(aFish + "ikra", 76, 56, PaintRoe);
    Add(aFish + "net", 190, 150, [] { return PaintNet(false); });
    Add(aFish + "net_2", 190, 150, [] { return PaintNet(true); });

    const std::string aWater = "images/minigames/minigame_2/";
    // The loop runs twice: pass 0 adds the plain pictures, pass 1 the glowing "_over" ones.
    for (int aGlow = 0; aGlow < 2; aGlow++)
    {
        const std::string aSuffix = aGlow != 0 ? "_over" : "";
        Add(aWater + "big_bottle" + aSuffix, 150, 220, [aGlow] { return PaintBigBottle(aGlow != 0); });
        // The water pictures (96 and 140 high) stand for 3 and 5 units.
        Add(aWater + "bottle_1" + aSuffix, 70, 140, [aGlow] { return PaintBottle(70, 140, 11, 3, 32, aGlow != 0); });
        // 5 units of 28 pixels give a water column of 140, matching water_2.
        Add(aWater + "bottle_2" + aSuffix, 80, 190, [aGlow] { return PaintBottle(80, 190, 7, 5, 28, aGlow != 0); });
        for (int i = 1; i <= 2; i++)
        {
            const std::string aName = aWater + "aq_" + std::to_string(i);
            // aq_1 gets hue 0 and aq_2 hue 1, so their fish differ; each has an empty and a
            // "_complete" picture.
            Add(aName + aSuffix, 170, 120, [aGlow, i] { return PaintAquarium(false, aGlow != 0, float(i - 1)); });
            Add(aName + "_complete" + aSuffix, 170, 120, [aGlow, i] { return PaintAquarium(true, aGlow != 0, float(i - 1)); });
        }
    }
    const std::string aContours = "images/minigames/minigame_3/";
    // Each creature gives five pictures: itself, three outline kinds and the minigame_4
    // left-behind picture.
    for (const char* const& aCreature : kCreatures)
    {
        const std::string aName = aCreature;
        // aName is captured by value, so each painter keeps its own name after the loop moves on.
        Add(aContours + aName, kCreatureW, kCreatureH, [aName] { return PaintCreature(aName); });
        Add(aContours + aName + "_contour", kCreatureW, kCreatureH, [aName] { return CreatureVariant(aName, 0); });
        Add(aContours + aName + "_contour_over", kCreatureW, kCreatureH, [aName] { return CreatureVariant(aName, 1); });
        Add(aContours + aName + "_contour_right", kCreatureW, kCreatureH, [aName] { return CreatureVariant(aName, 2); });
        // The creature's index in kCreatures, taken by pointer difference, seeds its left-behind
        // bubbles.
        const int aSeed = static_cast<int>(&aCreature - kCreatures);
        Add("images/minigames/minigame_4/" + aName + "_complete", kCreatureW, kCreatureH,
            [aSeed] { return PaintLeftBehind(aSeed); });
    }
    const std::string aTrinkets = "images/minigames/minigame_5/";
    // A local record for one trinket: its name, picture size and painter.
    struct Piece
    {
        std::string mName;
        int mW, mH;
        std::function<Canvas()> mPaint;
    };
    // Each size matches the canvas its painter creates, since the outline pictures take their size
    // from the painted piece.
    const Piece kPieces[] = {{"fish_1", 90, 60, [] { return PaintTrinketFish(1); }},
                             {"fish_2", 90, 60, [] { return PaintTrinketFish(2); }},
                             {"fish_3", 90, 60, [] { return PaintTrinketFish(3); }},
                             {"logo_1", 80, 80, [] { return PaintLogo(1); }},
                             {"logo_2", 80, 80, [] { return PaintLogo(2); }},
                             {"pearl", 44, 44, PaintPearl},
                             {"ring_1", 72, 72, [] { return PaintRing(1); }},
                             {"ring_2", 72, 72, [] { return PaintRing(2); }},
                             {"ring_3", 72, 72, [] { return PaintRing(3); }}};
    for (const Piece& aPiece : kPieces)
    {
        // The painter is copied out because the stored lambdas run after this function returns,
        // when kPieces no longer exists.
        auto aPaint = aPiece.mPaint;
        Add(aTrinkets + aPiece.mName, aPiece.mW, aPiece.mH, aPaint);
        // The outline pictures repaint the piece, which keeps each outline the piece's own shape.
        Add(aTrinkets + aPiece.mName + "_countur", aPiece.mW, aPiece.mH, [aPaint] { return TrinketOutline(aPaint(), false); });
        Add(aTrinkets + aPiece.mName + "_countur_over", aPiece.mW, aPiece.mH,
            [aPaint] { return TrinketOutline(aPaint(), true); });
        // A ring is picked up by a click in its hole too, and it fits its
        // place wherever its band and the place's overlap or one's band lies
        // over the other's hole: both are hit as filled discs.
        if (aPiece.mName.rfind("ring_", 0) == 0)
            for (const char* aSuffix : {"_colide", "_countur_colide"})
                Add(aTrinkets + aPiece.mName + aSuffix, aPiece.mW, aPiece.mH,
                    [aPaint] { return ClickShape(aPaint(), true, 0, 0.1f); });
    }
    // pearl_1 to pearl_4 are four places with the same outline of the pearl.
    for (int i = 1; i <= 4; i++)
        Add(aTrinkets + "pearl_" + std::to_string(i) + "_countur", 44, 44, [] { return TrinketOutline(PaintPearl(), false); });
    // logo_3's place reuses the star medallion's outline.
    Add(aTrinkets + "logo_3_countur", 80, 80, [] { return TrinketOutline(PaintLogo(2), false); });
    Add(aTrinkets + "logo_3_countur_over", 80, 80, [] { return TrinketOutline(PaintLogo(2), true); });
    for (int i = 1; i <= 3; i++)
        Add(aTrinkets + "charm_" + std::to_string(i), 110, 140, [i] { return PaintCharm(i); });
    Add(aTrinkets + "velvet", 560, 500, PaintVelvet);
    const std::string anOxygen = "images/minigames/minigame_6/";
    Add(anOxygen + "cellback", 66, 76, PaintCellBack);
    // Openings per cell as 1-based direction numbers; cell_1, for example, opens west, east and
    // south-east.
    const std::vector<int> kPipeOpenings[] = {{1, 4, 5}, {1, 6}, {4, 6}, {1, 4, 6}, {2, 4, 6}, {1, 4}};
    for (int i = 0; i < 6; i++)
    {
        const std::string aName = anOxygen + "cell_" + std::to_string(i + 1);
        // The openings are copied into the lambdas, since each painter runs after the loop ends.
        const std::vector<int> anOpenings = kPipeOpenings[i];
        Add(aName, 66, 76, [anOpenings] { return PaintPipe(anOpenings, false); });
        Add(aName + "_water", 66, 76, [anOpenings] { return PaintPipe(anOpenings, true); });
    }
    Add(anOxygen + "pump", 34, 34, PaintPump);
    // Six pipe ends, each with a dry and a wet picture; the names differ but the pictures are
    // identical.
    for (const char* anEnd : {"cell_middle_left", "cell_top_left", "cell_top_right", "cell_middle_right",
                              "cell_lower_right", "cell_lower_left"})
    {
        Add(anOxygen + anEnd, 30, 30, [] { return PaintPipeEnd(false); });
        Add(anOxygen + anEnd + "_water", 30, 30, [] { return PaintPipeEnd(true); });
    }
    // The filled tank is named plainly, and the empty one "_empty".
    Add(anOxygen + "aquarium", 168, 132, [] { return PaintOxygenAquarium(true); });
    Add(anOxygen + "aquarium_empty", 168, 132, [] { return PaintOxygenAquarium(false); });
    Add(anOxygen + "board", 560, 500, PaintOxygenBoard);
    // The water columns match the bottles' unit marks: 96 rows for 3 units of 32 and 140 rows for
    // 5 units of 28.
    Add(aWater + "water_1", 70, 96, [] { return PaintWater(70, 96); });
    Add(aWater + "water_2", 80, 140, [] { return PaintWater(80, 140); });
    // The two numbered badges of the water game.
    Add(aWater + "1", 56, 56, [] { return PaintMark(1); });
    Add(aWater + "2", 56, 56, [] { return PaintMark(2); });
    // The returned list holds only the entries; nothing is painted until a stored painter is
    // called.
    return e;
}

} // namespace

// MiniGameEntries builds a fresh entry list on every call; this one turns it into the file list.
std::vector<GeneratedFile> MiniGamesFiles() { return EntryFiles(MiniGameEntries()); }

// Also built from a fresh MiniGameEntries list, the same order as the file list above, so adding a
// picture needs one Add call only.
std::vector<std::function<Canvas()>> MiniGamesPainters() { return EntryPainters(MiniGameEntries()); }

} // namespace Vorn::ArtGen
