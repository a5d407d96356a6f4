// artgen: the pictures of the opening screens. The load screen: its reef
// background, the game's title, the progress frame and bar pieces, a
// swimming fish, and the two makers' logos shown before it. The start
// comics: the page background, each page's panel borders (the over image),
// the panels' scenes, the characters that move in them (Morvin, Grandpa
// Oskar, the letter, customers, bubbles, sparkles) and the skip-all button.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen
{

namespace
{

// Clamps to 0..1. The shape functions below turn a signed distance in pixels into a coverage with
// it, so a shape's edge falls off over about one pixel.
float Saturate(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Alpha defaults to fully opaque.
Pixel Colour(float r, float g, float b, float a = 1) { return Pixel{r, g, b, a}; }

// Linear blend of all four channels, alpha included, where t = 0 gives a and t = 1 gives b. A t
// outside 0..1 extrapolates, so callers that need a bounded result pass a saturated t.
Pixel Mix(const Pixel& a, const Pixel& b, float t)
{
    return Pixel{a.mRed + (b.mRed - a.mRed) * t, a.mGreen + (b.mGreen - a.mGreen) * t,
                 a.mBlue + (b.mBlue - a.mBlue) * t, a.mAlpha + (b.mAlpha - a.mAlpha) * t};
}

// The white or black target takes p's own alpha, so lightening or darkening changes only the
// colour channels and never the opacity.
Pixel Lighter(const Pixel& p, float t) { return Mix(p, Colour(1, 1, 1, p.mAlpha), t); }
Pixel Darker(const Pixel& p, float t) { return Mix(p, Colour(0, 0, 0, p.mAlpha), t); }

// A deterministic value in 0..1 for a lattice point.
float Hash(int x, int y, int theSeed)
{
    // Each coordinate and the seed are multiplied by their own constant in unsigned arithmetic,
    // where overflow wraps instead of being undefined. Negative lattice coordinates therefore
    // still hash, which Noise relies on left of and above the origin.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(theSeed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps the low 16 bits of the mixed value, so the result spans 0 to 1 with both ends
    // reachable. The same (x, y, seed) always gives the same number, which keeps every picture
    // identical from run to run.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Smooth value noise with cells of theCell pixels.
float Noise(float x, float y, float theCell, int theSeed)
{
    // u and v are the position in cell units. (i, j) is the lattice corner above and left of it,
    // found with floor so that negative positions round down rather than toward zero.
    float u = x / theCell, v = y / theCell;
    int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
    float fu = u - i, fv = v - j;
    // Smoothstep weighting flattens the blend near lattice points so cell borders show no crease.
    // For example, fu = 0.25 becomes 0.0625 * 2.5 = 0.156, and fu = 0.5 stays 0.5.
    fu = fu * fu * (3 - 2 * fu);
    fv = fv * fv * (3 - 2 * fv);
    float a = Hash(i, j, theSeed), b = Hash(i + 1, j, theSeed);
    float c = Hash(i, j + 1, theSeed), d = Hash(i + 1, j + 1, theSeed);
    // Bilinear interpolation of the four corner hashes: first across the top and bottom edges with
    // fu, then between those two results with fv.
    return (a + (b - a) * fu) + ((c + (d - c) * fu) - (a + (b - a) * fu)) * fv;
}

// Every pixel of the box gets theColour(x, y) at the coverage theCover(x, y)
// gives (nothing at 0); the box is cut to the canvas.
template<class Cover, class Shade>
void Paint(Canvas& c, float x0, float y0, float x1, float y1, Cover theCover, Shade theColour)
{
    // Floor on the low side and ceil + 1 on the high side widen the box to whole pixels so soft
    // edges are not cut off. The clamps keep the loop inside the canvas, and a box lying wholly
    // off the canvas gives an empty loop.
    int ax = std::max(0, static_cast<int>(std::floor(x0))), ay = std::max(0, static_cast<int>(std::floor(y0)));
    int bx = std::min(c.Width(), static_cast<int>(std::ceil(x1)) + 1);
    int by = std::min(c.Height(), static_cast<int>(std::ceil(y1)) + 1);
    for (int y = ay; y < by; y++)
        for (int x = ax; x < bx; x++)
        {
            // Coverage and colour are sampled at pixel centres, so a shape edge on an integer
            // coordinate gives half coverage to the pixels it splits.
            float px = x + 0.5f, py = y + 0.5f;
            float aCover = theCover(px, py);
            // Coverage of zero or less is skipped without blending, and values above 1 are capped
            // before Blend.
            if (aCover > 0)
                c.Blend(x, y, theColour(px, py), std::min(aCover, 1.0f));
        }
}

// An ellipse with a soft one-pixel edge, shaded from theLight at the top left
// to theColour at the bottom right when theShine is above 0.
void Oval(Canvas& c, float cx, float cy, float rx, float ry, const Pixel& theColour, float theShine = 0)
{
    Paint(
        c, cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1,
        [=](float x, float y) {
            // dx and dy are the position in radius units, so the ellipse's outline lies at a
            // normalized distance of 1.
            float dx = (x - cx) / rx, dy = (y - cy) / ry;
            // (1 - normalized distance) times the smaller radius approximates the pixel distance
            // inside the edge, so coverage is 0.5 on the outline and reaches 1 half a pixel
            // inside. Example: a circle of r = 10 sampled 9.5 pixels from the centre gives (1 -
            // 0.95) * 10 + 0.5 = 1.
            return Saturate((1 - std::sqrt(dx * dx + dy * dy)) * std::min(rx, ry) + 0.5f);
        },
        [=](float x, float y) {
            if (theShine <= 0)
                return theColour;
            // t runs from about 1 at the top left to about 0 at the bottom right. At the centre t
            // = 0.5, and at normalized (-0.7, -0.7) it is 0.5 + 0.49 = 0.99, nearly the lightened
            // colour.
            float t = Saturate(0.5f - 0.5f * ((x - cx) / rx + (y - cy) / ry) * 0.7f);
            return Mix(Darker(theColour, 0.25f), Lighter(theColour, theShine), t);
        });
}

float SegmentDistance(float x, float y, float ax, float ay, float bx, float by)
{
    // Projects the point onto segment A-B and clamps the projection to 0..1, so beyond either end
    // the distance is measured to that endpoint. This is what gives Stroke its round caps.
    float vx = bx - ax, vy = by - ay;
    float aLength = vx * vx + vy * vy;
    // A zero-length segment takes t = 0 and measures to A, so a stroke whose ends coincide draws a
    // round dot instead of dividing by zero.
    float t = aLength > 0 ? Saturate(((x - ax) * vx + (y - ay) * vy) / aLength) : 0;
    float dx = x - (ax + t * vx), dy = y - (ay + t * vy);
    return std::sqrt(dx * dx + dy * dy);
}

// A line of theWidth with round ends.
void Stroke(Canvas& c, float ax, float ay, float bx, float by, float theWidth, const Pixel& theColour)
{
    // The paint box is the segment's bounding box grown by the half width plus one pixel for the
    // soft edge. Coverage is 1 up to half a pixel inside the stroke's radius.
    float r = theWidth * 0.5f;
    Paint(
        c, std::min(ax, bx) - r - 1, std::min(ay, by) - r - 1, std::max(ax, bx) + r + 1, std::max(ay, by) + r + 1,
        [=](float x, float y) { return Saturate(r - SegmentDistance(x, y, ax, ay, bx, by) + 0.5f); },
        [=](float, float) { return theColour; });
}

// A rectangle with rounded corners of radius theRound.
void RoundBox(Canvas& c, float x0, float y0, float x1, float y1, float theRound, const Pixel& theColour)
{
    Paint(
        c, x0 - 1, y0 - 1, x1 + 1, y1 + 1,
        [=](float x, float y) {
            // qx and qy are how far the point lies outside the rectangle shrunk by theRound on
            // every side, and zero inside it. Their length is the distance to that inner
            // rectangle, so corners become quarter circles. Example: with theRound = 18, a point
            // 18 pixels out from the inner corner has coverage 0.5.
            float qx = std::max(std::max(x0 + theRound - x, x - (x1 - theRound)), 0.0f);
            float qy = std::max(std::max(y0 + theRound - y, y - (y1 - theRound)), 0.0f);
            return Saturate(theRound - std::sqrt(qx * qx + qy * qy) + 0.5f);
        },
        [=](float, float) { return theColour; });
}

void VerticalGradient(Canvas& c, const Pixel& theTop, const Pixel& theBottom)
{
    for (int y = 0; y < c.Height(); y++)
    {
        // Dividing by Height - 1 makes the top row exactly theTop and the bottom row exactly
        // theBottom. The max with 1 keeps a one-row canvas from dividing by zero. Pixels are
        // overwritten, not blended, so this call must come first.
        Pixel p = Mix(theTop, theBottom, static_cast<float>(y) / static_cast<float>(std::max(1, c.Height() - 1)));
        for (int x = 0; x < c.Width(); x++)
            c.At(x, y) = p;
    }
}

// Soft light falling from the surface: slanted bright bands fading downward.
void LightRays(Canvas& c, float theStrength, int theSeed)
{
    for (int y = 0; y < c.Height(); y++)
        for (int x = 0; x < c.Width(); x++)
        {
            // Measuring the bands along x + 0.35y slants them. The product of a fast and a slow
            // sine gives uneven brightness from band to band, and theSeed shifts both so that
            // different seeds place the rays differently.
            float u = x + y * 0.35f;
            float aBand = 0.5f + 0.5f * std::sin(u * 0.021f + theSeed) * std::sin(u * 0.0073f + 1.3f * theSeed);
            // Falls linearly from 1 on the top row toward 0 on the bottom row, so the rays fade
            // with depth.
            float aFade = 1 - static_cast<float>(y) / static_cast<float>(c.Height());
            // Squaring aBand narrows the bright part of each band.
            float a = theStrength * aBand * aBand * aFade;
            // Contributions under 0.004 are skipped.
            if (a > 0.004f)
                c.Blend(x, y, Colour(0.85f, 0.97f, 1.0f), a);
        }
}

// A rolling reef line: everything below the height theTop + waves is filled.
void ReefLine(Canvas& c, float theTop, float theAmplitude, const Pixel& theColour, int theSeed)
{
    for (int x = 0; x < c.Width(); x++)
    {
        // The three sine weights sum to 1, so the line stays within theTop ± theAmplitude. The
        // higher frequencies add smaller bumps on the long swell.
        float h = theTop + theAmplitude * (0.6f * std::sin(x * 0.011f + theSeed) + 0.3f * std::sin(x * 0.037f + 2.0f * theSeed) +
                                          0.1f * std::sin(x * 0.13f + theSeed));
        // The first row filled in each column gets only the part of the pixel below h. For
        // example, h = 120.3 gives row 120 a coverage of 0.7 and fills every row below it fully.
        for (int y = std::max(0, static_cast<int>(h)); y < c.Height(); y++)
            c.Blend(x, y, theColour, y == static_cast<int>(h) ? 1 - (h - std::floor(h)) : 1);
    }
}

// Sand with ripples and grains below theTop.
void Sand(Canvas& c, float theTop, int theSeed)
{
    for (int y = std::max(0, static_cast<int>(theTop)); y < c.Height(); y++)
        for (int x = 0; x < c.Width(); x++)
        {
            // The sand's wavy top edge swings ±8 pixels around theTop. The loop only starts at
            // theTop, so the part of a wave crest that would rise above theTop is not drawn.
            float aEdge = theTop + 8 * std::sin(x * 0.02f + theSeed);
            if (y < aEdge)
                continue;
            // r gives diagonal ripples whose phase is warped by coarse noise. The fine noise n
            // adds grain, and 0.6r + 0.4n stays within 0..1.
            float r = 0.5f + 0.5f * std::sin(x * 0.05f + y * 0.3f + 4 * Noise(x, y, 40, theSeed));
            float n = Noise(x, y, 3, theSeed + 1);
            Pixel p = Mix(Colour(0.76f, 0.66f, 0.45f), Colour(0.90f, 0.82f, 0.60f), 0.6f * r + 0.4f * n);
            // Opacity rises from 0 at the edge to full 18 rows below it, which blends the sand
            // softly into the reef behind.
            float aDepth = Saturate((y - aEdge) / 18.0f);
            c.Blend(x, y, p, aDepth);
        }
}

// A branching coral from its foot upward.
void Coral(Canvas& c, float x, float y, float theLength, float theAngle, float theWidth, const Pixel& theColour,
           int theDepth)
{
    // An angle of 0 grows straight up (y decreases), and positive angles lean right.
    float ex = x + theLength * std::sin(theAngle), ey = y - theLength * std::cos(theAngle);
    Stroke(c, x, y, ex, ey, theWidth, theColour);
    // A thinner, lighter stroke offset to the left of the branch gives it a lit side.
    Stroke(c, x - theWidth * 0.15f, y, ex - theWidth * 0.15f, ey, theWidth * 0.35f, Lighter(theColour, 0.3f));
    // Only the tips at depth 0 get the rounded knob.
    if (theDepth <= 0)
    {
        Oval(c, ex, ey, theWidth * 0.6f, theWidth * 0.6f, Lighter(theColour, 0.2f));
        return;
    }
    // Each level splits into a longer left branch and a shorter right one, each 25% thinner. Depth
    // 3 draws 1 + 2 + 4 + 8 = 15 segments and 8 tips.
    Coral(c, ex, ey, theLength * 0.72f, theAngle - 0.5f, theWidth * 0.75f, theColour, theDepth - 1);
    Coral(c, ex, ey, theLength * 0.66f, theAngle + 0.45f, theWidth * 0.75f, theColour, theDepth - 1);
}

void Seaweed(Canvas& c, float x, float y, float theHeight, const Pixel& theColour, float thePhase)
{
    float px = x, py = y;
    for (int i = 1; i <= 16; i++)
    {
        // The stalk is 16 segments. The sway is scaled by t, so the foot stays put while the top
        // swings up to 10 pixels, and the width tapers from 9 to 3.6 pixels as the colour
        // lightens.
        float t = i / 16.0f;
        float nx = x + 10 * std::sin(t * 5 + thePhase) * t, ny = y - theHeight * t;
        Stroke(c, px, py, nx, ny, 9 * (1 - 0.6f * t), Mix(theColour, Lighter(theColour, 0.3f), t));
        px = nx;
        py = ny;
    }
}

void Bubble(Canvas& c, float x, float y, float r)
{
    // A bubble is three layers: a faint translucent fill, then a bright rim, then a small
    // highlight toward the top left.
    Oval(c, x, y, r, r, Colour(0.8f, 0.95f, 1.0f, 0.25f));
    Paint(
        c, x - r - 1, y - r - 1, x + r + 1, y + r + 1,
        [=](float px, float py) {
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            // Coverage peaks 0.8 pixels inside the radius and is zero more than 1.2 pixels either
            // side of that peak, giving a rim about 2.4 pixels wide.
            return Saturate(1.2f - std::fabs(d - r + 0.8f));
        },
        [](float, float) { return Colour(0.9f, 1.0f, 1.0f, 0.8f); });
    Oval(c, x - r * 0.35f, y - r * 0.35f, r * 0.25f, r * 0.25f, Colour(1, 1, 1, 0.9f));
}

void Bubbles(Canvas& c, int theCount, float theMaxRadius, int theSeed)
{
    // Each bubble reads hashes at rows 1, 2 and 3 for x, y and radius, so its three values are
    // independent. Radii run from 2 to 2 + theMaxRadius.
    for (int i = 0; i < theCount; i++)
        Bubble(c, Hash(i, 1, theSeed) * c.Width(), Hash(i, 2, theSeed) * c.Height(),
               2 + Hash(i, 3, theSeed) * theMaxRadius);
}

// --- lettering -------------------------------------------------------------

// Capital letters as strokes on a grid 4 wide and 6 high (y downward); a
// stroke list ends each polyline with a negative x.
const std::vector<std::pair<char, std::vector<float>>>& LetterStrokes()
{
    // The table is a function-local static, so it is built once on first use and shared by every
    // later call.
    static const std::vector<std::pair<char, std::vector<float>>> kLetters = {
        {'A', {0, 6, 2, 0, 4, 6, -1, 0.7f, 4, 3.3f, 4, -1}},
        {'B', {0, 3, 0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 0, 3, 0, 6, 3, 6, 4, 5, 4, 4, 3, 3, -1}},
        {'C', {4, 1, 3, 0, 1, 0, 0, 1, 0, 5, 1, 6, 3, 6, 4, 5, -1}},
        {'D', {0, 0, 0, 6, 2.5f, 6, 4, 4.5f, 4, 1.5f, 2.5f, 0, 0, 0, -1}},
        {'E', {4, 0, 0, 0, 0, 6, 4, 6, -1, 0, 3, 3, 3, -1}},
        {'F', {4, 0, 0, 0, 0, 6, -1, 0, 3, 3, 3, -1}},
        {'G', {4, 1, 3, 0, 1, 0, 0, 1, 0, 5, 1, 6, 3, 6, 4, 5, 4, 3.5f, 2.3f, 3.5f, -1}},
        {'H', {0, 0, 0, 6, -1, 4, 0, 4, 6, -1, 0, 3, 4, 3, -1}},
        {'I', {2, 0, 2, 6, -1, 1, 0, 3, 0, -1, 1, 6, 3, 6, -1}},
        {'K', {0, 0, 0, 6, -1, 4, 0, 0, 3.7f, -1, 1.4f, 2.6f, 4, 6, -1}},
        {'L', {0, 0, 0, 6, 4, 6, -1}},
        {'M', {0, 6, 0, 0, 2, 3, 4, 0, 4, 6, -1}},
        {'N', {0, 6, 0, 0, 4, 6, 4, 0, -1}},
        {'O', {1, 0, 3, 0, 4, 1, 4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0, -1}},
        {'P', {0, 6, 0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 0, 3, -1}},
        {'Q', {1, 0, 3, 0, 4, 1, 4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0, -1, 2.5f, 4.5f, 4, 6.2f, -1}},
        {'R', {0, 6, 0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 0, 3, -1, 2, 3, 4, 6, -1}},
        {'S', {4, 1, 3, 0, 1, 0, 0, 1, 0, 2, 1, 3, 3, 3, 4, 4, 4, 5, 3, 6, 1, 6, 0, 5, -1}},
        {'T', {0, 0, 4, 0, -1, 2, 0, 2, 6, -1}},
        {'U', {0, 0, 0, 5, 1, 6, 3, 6, 4, 5, 4, 0, -1}},
        {'V', {0, 0, 2, 6, 4, 0, -1}},
        {'W', {0, 0, 1, 6, 2, 2.5f, 3, 6, 4, 0, -1}},
        {'Y', {0, 0, 2, 3, 4, 0, -1, 2, 3, 2, 6, -1}},
        {'Z', {0, 0, 4, 0, 0, 6, 4, 6, -1}},
    };
    return kLetters;
}

// Width of a line of capitals of cell height theSize.
float TextWidth(const std::string& theText, float theSize)
{
    // Each cell advances 5.6 grid units and a letter is 4 wide, so the last cell's 1.6-unit gap is
    // dropped. Example: "ZELK" at size 112 gives unit 18.67 and width (4 * 5.6 - 1.6) * 18.67 =
    // 388.3.
    float aUnit = theSize / 6;
    return theText.empty() ? 0 : (static_cast<float>(theText.size()) * 5.6f - 1.6f) * aUnit;
}

// Capitals (and spaces) with their top left at (x, y), cells theSize high.
void Lettering(Canvas& c, const std::string& theText, float x, float y, float theSize, float theWidth,
               const Pixel& theColour)
{
    float aUnit = theSize / 6;
    // Characters with no entry in the table, spaces included, draw nothing but still advance the
    // pen, so they come out as blanks.
    for (char ch : theText)
    {
        // Linear search through the table for each character. Duplicate entries for a letter would
        // be drawn on top of each other.
        for (const auto& aLetter : LetterStrokes())
        {
            if (aLetter.first != ch)
                continue;
            // Polylines of (x, y) points, each ended by one negative number.
            const std::vector<float>& s = aLetter.second;
            bool aHasPoint = false;
            float px = 0, py = 0;
            for (size_t i = 0; i < s.size();)
            {
                // A negative value ends the current polyline, so the next point starts a new one
                // rather than being joined to the last.
                if (s[i] < 0)
                {
                    aHasPoint = false;
                    i++;
                    continue;
                }
                // A single value left without its y coordinate at the end of a list stops the walk
                // instead of reading past the vector.
                if (i + 1 >= s.size())
                    break;
                float nx = x + s[i] * aUnit, ny = y + s[i + 1] * aUnit;
                if (aHasPoint)
                    Stroke(c, px, py, nx, ny, theWidth, theColour);
                px = nx;
                py = ny;
                aHasPoint = true;
                i += 2;
            }
        }
        // Advances the pen by a letter's 4 units plus a 1.6-unit gap, matching TextWidth so
        // centred text lines up.
        x += 5.6f * aUnit;
    }
}

} // namespace

// Capitals with a dark outline, a body colour and a light upper edge, centred
// on cx.
void TitleLettering(Canvas& c, const std::string& theText, float cx, float y, float theSize, float theWidth,
                    const Pixel& theBody, const Pixel& theOutline)
{
    // Later passes paint over earlier ones, so the order matters: a widened shadow offset down and
    // right, then the outline at 1.7 times the width, then the body, then a thin highlight nudged
    // up and left. Every pass shares the same start x, taken from TextWidth, so the text is
    // centred.
    float x = cx - TextWidth(theText, theSize) * 0.5f;
    Lettering(c, theText, x + theWidth * 0.15f, y + theWidth * 0.25f, theSize, theWidth * 1.9f, Colour(0, 0, 0, 0.35f));
    Lettering(c, theText, x, y, theSize, theWidth * 1.7f, theOutline);
    Lettering(c, theText, x, y, theSize, theWidth, theBody);
    Lettering(c, theText, x - theWidth * 0.12f, y - theWidth * 0.15f, theSize, theWidth * 0.35f,
              Lighter(theBody, 0.55f));
}

namespace
{

// --- characters -------------------------------------------------------------

// A round cartoon fish facing right: body, tail, fins, a big eye and a smile.
void CartoonFish(Canvas& c, float cx, float cy, float r, const Pixel& theBody, const Pixel& theFin, bool theHappy)
{
    // Tail.
    Paint(
        c, cx - r * 1.9f, cy - r * 0.9f, cx - r * 0.6f, cy + r * 0.9f,
        [=](float x, float y) {
            // t runs from 0 just behind the body (cx - 0.7r) to 1 at cx - 1.8r. The tail's half
            // height grows from 0.25r to 0.85r along t, giving a fan that widens away from the
            // body, and pixels outside that span get no coverage.
            float t = (cx - r * 0.7f - x) / (r * 1.1f);
            if (t < 0 || t > 1)
                return 0.0f;
            return Saturate((r * 0.25f + r * 0.6f * t - std::fabs(y - cy)) + 0.5f);
        },
        [=](float x, float) { return Mix(theFin, Darker(theFin, 0.3f), Saturate((cx - x) / (r * 2))); });
    // The body is drawn after the tail so it covers the tail's root.
    Oval(c, cx, cy, r, r * 0.82f, theBody, 0.45f);
    // Belly and stripes.
    Oval(c, cx + r * 0.1f, cy + r * 0.38f, r * 0.62f, r * 0.3f, Lighter(theBody, 0.45f));
    Stroke(c, cx - r * 0.35f, cy - r * 0.65f, cx - r * 0.45f, cy + r * 0.6f, r * 0.12f, Darker(theBody, 0.18f));
    // Top fin and side fin.
    Paint(
        c, cx - r * 0.6f, cy - r * 1.3f, cx + r * 0.5f, cy - r * 0.6f,
        [=](float x, float y) {
            // The fin's top follows a sine arch across its 1.1r width, scaled down toward the
            // right, and its bottom edge is the line cy - 0.5r. Coverage is the smaller distance
            // to either bound.
            float t = (x - (cx - r * 0.6f)) / (r * 1.1f);
            float aTop = cy - r * 0.7f - r * 0.55f * std::sin(t * 3.14159f) * (1 - 0.4f * t);
            return Saturate(std::min(y - aTop, cy - r * 0.5f - y) + 0.5f);
        },
        [=](float, float) { return theFin; });
    Oval(c, cx - r * 0.05f, cy + r * 0.15f, r * 0.28f, r * 0.16f, Darker(theFin, 0.1f));
    // Eye.
    Oval(c, cx + r * 0.42f, cy - r * 0.18f, r * 0.3f, r * 0.34f, Colour(1, 1, 1));
    Oval(c, cx + r * 0.5f, cy - r * 0.14f, r * 0.16f, r * 0.2f, Colour(0.08f, 0.1f, 0.2f));
    Oval(c, cx + r * 0.55f, cy - r * 0.24f, r * 0.06f, r * 0.06f, Colour(1, 1, 1));
    // Mouth.
    float aSmile = theHappy ? 0.12f : 0.05f;
    // The mouth is six short strokes along a half sine. With y pointing down, the middle sags and
    // the corners stay up, so the larger depth used when theHappy is set (0.12r against 0.05r)
    // reads as a wider smile.
    for (int i = 0; i < 6; i++)
    {
        float t0 = i / 6.0f, t1 = (i + 1) / 6.0f;
        auto At = [&](float t) {
            return std::make_pair(cx + r * (0.58f + 0.28f * t), cy + r * (0.3f + aSmile * std::sin(t * 3.14159f)));
        };
        auto a = At(t0), b = At(t1);
        Stroke(c, a.first, a.second, b.first, b.second, r * 0.07f, Darker(theBody, 0.6f));
    }
    // Cheek.
    Oval(c, cx + r * 0.3f, cy + r * 0.2f, r * 0.12f, r * 0.07f, Colour(1.0f, 0.45f, 0.45f, 0.5f));
}

Canvas Morvin(bool theHappy)
{
    // The fish sits at (80, 55) with radius 44 on a 150 by 110 canvas. The cap is drawn after it
    // so it rests on top of the head.
    Canvas c(150, 110);
    CartoonFish(c, 80, 55, 44, Colour(1.0f, 0.68f, 0.18f), Colour(0.98f, 0.45f, 0.20f), theHappy);
    // A little blue cap.
    Oval(c, 82, 18, 24, 10, Colour(0.20f, 0.45f, 0.85f), 0.4f);
    RoundBox(c, 84, 14, 118, 20, 3, Colour(0.15f, 0.35f, 0.70f));
    return c;
}

Canvas MorvinWithBroom()
{
    Canvas c(170, 150);
    // The handle and the nine bristles, which fan from (62, 118) to x values 30 to 78 on row 146,
    // are drawn before the fish so the body covers them where they overlap.
    Stroke(c, 150, 10, 60, 120, 7, Colour(0.55f, 0.35f, 0.15f));
    for (int i = 0; i < 9; i++)
        Stroke(c, 62, 118, 30 + i * 6.0f, 146, 4, Colour(0.90f, 0.75f, 0.30f));
    CartoonFish(c, 90, 62, 44, Colour(1.0f, 0.68f, 0.18f), Colour(0.98f, 0.45f, 0.20f), true);
    Oval(c, 92, 25, 24, 10, Colour(0.20f, 0.45f, 0.85f), 0.4f);
    RoundBox(c, 94, 21, 128, 27, 3, Colour(0.15f, 0.35f, 0.70f));
    // A fin-coloured oval drawn last, so it sits over the body.
    Oval(c, 120, 70, 10, 8, Colour(0.98f, 0.45f, 0.20f));
    return c;
}

Canvas Grandpa()
{
    Canvas c(190, 150);
    // The same fish drawing, larger and in blue. The brows, moustache and glasses are placed over
    // it.
    CartoonFish(c, 100, 78, 58, Colour(0.45f, 0.58f, 0.78f), Colour(0.35f, 0.45f, 0.65f), true);
    // Bushy white brows and moustache, round glasses.
    Oval(c, 122, 42, 20, 7, Colour(0.96f, 0.96f, 0.96f));
    Oval(c, 138, 100, 18, 7, Colour(0.96f, 0.96f, 0.96f));
    Oval(c, 158, 98, 14, 6, Colour(0.96f, 0.96f, 0.96f));
    // The glasses are a ring of radius 18 around (130, 68) whose coverage falls to 0 at 1.6 pixels
    // either side of the radius.
    Paint(
        c, 110, 50, 152, 92,
        [](float x, float y) {
            float d = std::sqrt((x - 130) * (x - 130) + (y - 68) * (y - 68));
            return Saturate(1.6f - std::fabs(d - 18));
        },
        [](float, float) { return Colour(0.3f, 0.22f, 0.1f); });
    // A shopkeeper's apron strap.
    Stroke(c, 70, 40, 62, 120, 8, Colour(0.55f, 0.25f, 0.25f));
    return c;
}

Canvas Letter()
{
    Canvas c(90, 64);
    // An envelope: the paper, two flap lines meeting at the middle, then the seal over the point
    // where they meet.
    RoundBox(c, 4, 6, 86, 60, 4, Colour(0.99f, 0.95f, 0.84f));
    Stroke(c, 6, 9, 45, 36, 3, Colour(0.80f, 0.72f, 0.55f));
    Stroke(c, 84, 9, 45, 36, 3, Colour(0.80f, 0.72f, 0.55f));
    Oval(c, 45, 36, 9, 9, Colour(0.80f, 0.12f, 0.12f), 0.4f);
    return c;
}

Canvas SmallFish(const Pixel& theBody, const Pixel& theFin)
{
    Canvas c(96, 64);
    CartoonFish(c, 54, 32, 24, theBody, theFin, true);
    return c;
}

Canvas BubbleSprite()
{
    Canvas c(64, 96);
    Bubble(c, 20, 70, 9);
    Bubble(c, 40, 44, 6);
    Bubble(c, 26, 20, 4);
    Bubble(c, 46, 12, 3);
    return c;
}

Canvas Sparkles()
{
    Canvas c(200, 120);
    for (int i = 0; i < 9; i++)
    {
        // Nine sparkles at hashed spots with seed 7. x lies in 15..185, y in 15..105, and arm
        // length r in 5..14, so each cross stays inside the 200 by 120 canvas.
        float x = 15 + Hash(i, 5, 7) * 170, y = 15 + Hash(i, 6, 7) * 90, r = 5 + Hash(i, 7, 7) * 9;
        Stroke(c, x - r, y, x + r, y, 2.5f, Colour(1, 0.97f, 0.7f, 0.95f));
        Stroke(c, x, y - r, x, y + r, 2.5f, Colour(1, 0.97f, 0.7f, 0.95f));
        Oval(c, x, y, r * 0.35f, r * 0.35f, Colour(1, 1, 0.9f, 0.9f));
    }
    return c;
}

// --- the load screen -----------------------------------------------------------

void ReefBackdrop(Canvas& c, int theSeed)
{
    // The gradient must come first because it overwrites pixels. Then come rays, two translucent
    // reef lines (the lower one darker and more opaque), and sand from 80% of the height down, all
    // scaled to the canvas height so any panel size works.
    VerticalGradient(c, Colour(0.12f, 0.52f, 0.72f), Colour(0.02f, 0.14f, 0.34f));
    LightRays(c, 0.22f, theSeed);
    float h = static_cast<float>(c.Height());
    ReefLine(c, h * 0.55f, h * 0.08f, Colour(0.06f, 0.28f, 0.45f, 0.75f), theSeed);
    ReefLine(c, h * 0.68f, h * 0.06f, Colour(0.05f, 0.22f, 0.36f, 0.85f), theSeed + 3);
    Sand(c, h * 0.8f, theSeed);
}

Canvas LoadScreenBackground()
{
    Canvas c(1024, 768);
    ReefBackdrop(c, 1);
    // Four corals stand on the sand, two at each side, leaving the middle open.
    Coral(c, 90, 700, 70, -0.2f, 16, Colour(0.95f, 0.42f, 0.45f), 3);
    Coral(c, 180, 720, 50, 0.3f, 12, Colour(0.98f, 0.62f, 0.25f), 3);
    Coral(c, 880, 705, 75, 0.15f, 17, Colour(0.75f, 0.40f, 0.85f), 3);
    Coral(c, 960, 730, 45, -0.35f, 11, Colour(0.98f, 0.55f, 0.60f), 2);
    // Seven stalks about 95 pixels apart starting at x = 250, each shifted by up to 30 pixels and
    // 90 to 150 tall. Using i as the phase makes neighbouring stalks sway differently.
    for (int i = 0; i < 7; i++)
        Seaweed(c, 250.0f + i * 95 + 30 * Hash(i, 9, 2), 760, 90 + 60 * Hash(i, 8, 2), Colour(0.12f, 0.50f, 0.28f),
                static_cast<float>(i));
    // A shell and a starfish on the sand.
    Oval(c, 700, 735, 30, 16, Colour(0.98f, 0.85f, 0.80f), 0.4f);
    for (int i = 0; i < 5; i++)
    {
        // The five arms are 2π/5 apart, starting straight up at -π/2.
        float a = i * 1.2566f - 1.5708f;
        Stroke(c, 560, 720, 560 + 24 * std::cos(a), 720 + 24 * std::sin(a), 11, Colour(0.98f, 0.55f, 0.20f));
    }
    Bubbles(c, 40, 7, 3);
    return c;
}

Canvas Title()
{
    Canvas c(560, 230);
    // A soft glow behind the letters.
    Paint(
        c, 0, 0, 560, 230,
        [](float x, float y) {
            // Coverage peaks at 0.22 at (280, 100) and falls to 0 on an ellipse with radii 270 and
            // 110.
            float dx = (x - 280) / 270, dy = (y - 100) / 110;
            return 0.22f * Saturate(1 - std::sqrt(dx * dx + dy * dy));
        },
        [](float, float) { return Colour(0.7f, 0.95f, 1.0f); });
    // The name's outline and drop shadow end near row 164, the subtitle's
    // letters start near row 174: a band of water keeps the two apart.
    TitleLettering(c, "ZELK", 280, 23, 112, 24, Colour(1.0f, 0.80f, 0.22f), Colour(0.30f, 0.12f, 0.05f));
    TitleLettering(c, "THE REEF SHOP", 280, 181, 38, 7, Colour(0.85f, 0.97f, 1.0f), Colour(0.05f, 0.20f, 0.40f));
    Bubble(c, 520, 40, 10);
    Bubble(c, 540, 70, 6);
    Bubble(c, 30, 140, 8);
    return c;
}

// The progress bar's frame: 8 pixels of rim around the bar's 637.
Canvas ProgressFrame()
{
    // Three nested rounded boxes: a dark rim, a light band 2 pixels in, and a dark, slightly
    // translucent well 6 pixels in.
    Canvas c(653, 40);
    RoundBox(c, 0, 0, 653, 40, 18, Colour(0.35f, 0.20f, 0.10f));
    RoundBox(c, 2, 2, 651, 38, 16, Colour(0.90f, 0.74f, 0.45f));
    RoundBox(c, 6, 6, 647, 34, 13, Colour(0.05f, 0.12f, 0.25f, 0.9f));
    return c;
}

// A piece of the bar inside the frame's rim: rows 8 to 31 are the bar.
Canvas BarPiece(int theWidth, int theEnd)
{
    Canvas c(theWidth, 40);
    // theEnd picks the piece: negative is the left cap, positive the right cap, zero the middle. A
    // cap's rounded box runs 20 pixels past the canvas on its open side, so only the rounded end
    // at x = 2 or theWidth - 2 shows. The middle's box overhangs both sides and has no rounding.
    float x0 = theEnd < 0 ? 0 : -20.0f, x1 = theEnd > 0 ? static_cast<float>(theWidth) : theWidth + 20.0f;
    if (theEnd < 0)
        x0 = 2;
    if (theEnd > 0)
        x1 = theWidth - 2.0f;
    RoundBox(c, x0, 8, x1, 32, theEnd == 0 ? 0 : 11, Colour(0.20f, 0.75f, 0.95f));
    // A highlight band across the bar, strongest 30% of the way down (t = 0.3, about row 15) and
    // fading to 0 a quarter of the bar's height above and below.
    for (int y = 8; y < 32; y++)
        for (int x = 0; x < theWidth; x++)
        {
            float t = (y - 8) / 24.0f;
            float aShine = Saturate(1 - std::fabs(t - 0.3f) * 4);
            // Shine is added only where the bar shape already has alpha, so the rounded corners
            // stay empty.
            if (c.At(x, y).mAlpha > 0)
                c.Blend(x, y, Colour(1, 1, 1), 0.45f * aShine);
        }
    return c;
}

// A maker's logo, stretched over the whole screen when shown.
Canvas Logo(bool theFirst)
{
    Canvas c(512, 384);
    for (int y = 0; y < 384; y++)
        for (int x = 0; x < 512; x++)
        {
            // A radial vignette centred at (256, 170): the lighter colour at the centre, reaching
            // the dark edge colour 300 pixels out.
            float d = std::sqrt((x - 256.0f) * (x - 256.0f) + (y - 170.0f) * (y - 170.0f)) / 300;
            c.At(x, y) = theFirst ? Mix(Colour(0.10f, 0.14f, 0.28f), Colour(0.01f, 0.02f, 0.06f), Saturate(d))
                                  : Mix(Colour(0.05f, 0.25f, 0.30f), Colour(0.0f, 0.05f, 0.07f), Saturate(d));
        }
    if (theFirst)
    {
        // A pearl in an open shell.
        for (int i = 0; i < 9; i++)
        {
            // Nine thick strokes fan from (256, 190) at angles -2.6 to 2.6 in steps of 0.65 to
            // make the shell's ribs. The ellipse radii 85 by 60 flatten the fan.
            float a = -2.6f + i * 0.65f;
            Stroke(c, 256, 190, 256 + 85 * std::cos(a), 190 + 60 * std::sin(a), 26, Colour(0.93f, 0.80f, 0.85f));
        }
        Oval(c, 256, 200, 90, 30, Colour(0.85f, 0.70f, 0.78f), 0.3f);
        Oval(c, 256, 168, 30, 30, Colour(0.97f, 0.97f, 1.0f), 0.8f);
        TitleLettering(c, "QUINTBARROWS", 256, 262, 36, 6, Colour(0.88f, 0.90f, 0.95f), Colour(0.15f, 0.15f, 0.25f));
        TitleLettering(c, "PRESENTS", 256, 318, 16, 3, Colour(0.65f, 0.70f, 0.80f), Colour(0.1f, 0.1f, 0.2f));
    }
    else
    {
        // A wave curling over a small fish.
        for (int i = 0; i < 40; i++)
        {
            // Forty ovals along a spiral whose radius shrinks from 90 to 27.6 while the angle
            // turns 5.85 radians. They shrink from 14 to 4.25 pixels and lighten toward the inner
            // end, which reads as a curling crest.
            float a = i * 0.15f;
            float r = 90 - i * 1.6f;
            float x = 256 + r * std::cos(a + 3.4f), y = 170 + r * std::sin(a + 3.4f);
            Oval(c, x, y, 14 - i * 0.25f, 14 - i * 0.25f, Mix(Colour(0.2f, 0.75f, 0.85f), Colour(0.8f, 1, 1), i / 40.0f));
        }
        CartoonFish(c, 256, 190, 26, Colour(1.0f, 0.55f, 0.25f), Colour(0.95f, 0.35f, 0.25f), true);
        TitleLettering(c, "DEEP REEF GAMES", 256, 290, 34, 6, Colour(0.60f, 0.95f, 0.95f), Colour(0.02f, 0.18f, 0.22f));
    }
    return c;
}

// --- the start comics -------------------------------------------------------

// The page under the panels: deep blue with faint bubbles and a vignette.
Canvas PageBackground()
{
    Canvas c(1024, 768);
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++)
        {
            // Noise with 24-pixel cells mixes two deep blues for a mottled page.
            float n = Noise(x, y, 24, 11);
            // d is the distance from the centre divided by 640, which is exactly the corner
            // distance sqrt(512² + 384²). Squaring d keeps the middle bright, and the corners
            // reach the full dark colour.
            float d = std::sqrt((x - 512.0f) * (x - 512.0f) + (y - 384.0f) * (y - 384.0f)) / 640;
            c.At(x, y) = Mix(Mix(Colour(0.07f, 0.16f, 0.32f), Colour(0.09f, 0.20f, 0.38f), n), Colour(0.01f, 0.03f, 0.08f),
                             Saturate(d * d));
        }
    Bubbles(c, 60, 6, 12);
    return c;
}

// A panel's rectangle in page pixels, from (x0, y0) to (x1, y1).
struct Panel
{
    float x0, y0, x1, y1;
};

// A page's panel borders over transparent panels: cream frames with a dark
// rim and small shells at the corners.
Canvas PanelBorders(const std::vector<Panel>& thePanels)
{
    Canvas c(1024, 768);
    for (const Panel& p : thePanels)
    {
        Paint(
            c, p.x0, p.y0, p.x1, p.y1,
            [=](float x, float y) {
                // d is the distance inside the panel to its nearest edge. Points outside get no
                // coverage, and coverage is full up to about 9 pixels in and gone at 9.5, so the
                // panel's inside is left unpainted.
                float d = std::min(std::min(x - p.x0, p.x1 - x), std::min(y - p.y0, p.y1 - y));
                return d < 0 ? 0.0f : Saturate(9.5f - d);
            },
            [=](float x, float y) {
                float d = std::min(std::min(x - p.x0, p.x1 - x), std::min(y - p.y0, p.y1 - y));
                // The outermost 2 pixels and the band beyond 7.5 pixels are the dark rim. Between
                // them the cream shades toward tan over 5.5 pixels.
                if (d < 2 || d > 7.5f)
                    return Colour(0.22f, 0.12f, 0.06f);
                return Mix(Colour(1.0f, 0.95f, 0.80f), Colour(0.90f, 0.78f, 0.55f), (d - 2) / 5.5f);
            });
        // Inside the panel, so that a panel still to come hides its own.
        for (float cx : {p.x0 + 10, p.x1 - 10})
            for (float cy : {p.y0 + 10, p.y1 - 10})
            {
                Oval(c, cx, cy, 9, 9, Colour(0.98f, 0.75f, 0.70f), 0.5f);
                Oval(c, cx, cy, 3, 3, Colour(0.7f, 0.35f, 0.35f));
            }
    }
    return c;
}

const std::vector<Panel>& PageOnePanels()
{
    // The two top panels are 476 by 348 and the bottom one is 976 by 294, matching the canvases of
    // the grandpa's shop, Morvin's room and open reef panels. Gutters are 24 pixels.
    static const std::vector<Panel> kPanels = {{24, 24, 500, 372}, {524, 24, 1000, 372}, {24, 396, 1000, 690}};
    return kPanels;
}

const std::vector<Panel>& PageTwoPanels()
{
    // The top panel is 976 by 348 and the bottom two are 476 by 294, matching the dusty shop,
    // sweeping and shining shop panels.
    static const std::vector<Panel> kPanels = {{24, 24, 1000, 372}, {24, 396, 500, 690}, {524, 396, 1000, 690}};
    return kPanels;
}

// A shell-roofed shop with a door, a window and a sign; theShine lights it up.
void Shop(Canvas& c, float x, float y, float s, bool theShine)
{
    // s scales every measurement. At s = 1 the walls are 180 by 120 with (x, y) at their top left.
    Pixel aWall = theShine ? Colour(0.98f, 0.88f, 0.70f) : Colour(0.62f, 0.58f, 0.52f);
    Pixel aRoof = theShine ? Colour(0.98f, 0.55f, 0.55f) : Colour(0.52f, 0.40f, 0.42f);
    RoundBox(c, x, y, x + 180 * s, y + 120 * s, 10 * s, aWall);
    for (int i = 0; i < 7; i++)
    {
        // Seven strokes fan over the half turn from π to about 2π from a point near the top
        // centre. Negative sines lift them above the wall into an arched roof, and alternate
        // strokes use a lighter shade.
        float a = 3.14159f + i * 0.5236f;
        Stroke(c, x + 90 * s, y + 10 * s, x + 90 * s + 110 * s * std::cos(a), y + 10 * s + 70 * s * std::sin(a),
               30 * s, i % 2 ? aRoof : Lighter(aRoof, 0.2f));
    }
    RoundBox(c, x + 70 * s, y + 50 * s, x + 110 * s, y + 120 * s, 16 * s,
             theShine ? Colour(0.55f, 0.30f, 0.15f) : Colour(0.30f, 0.22f, 0.18f));
    Oval(c, x + 35 * s, y + 60 * s, 18 * s, 18 * s, theShine ? Colour(1.0f, 0.92f, 0.55f) : Colour(0.20f, 0.25f, 0.30f));
    Oval(c, x + 145 * s, y + 60 * s, 18 * s, 18 * s, theShine ? Colour(1.0f, 0.92f, 0.55f) : Colour(0.20f, 0.25f, 0.30f));
    RoundBox(c, x + 40 * s, y + 14 * s, x + 140 * s, y + 40 * s, 5 * s,
             theShine ? Colour(0.20f, 0.45f, 0.85f) : Colour(0.35f, 0.35f, 0.38f));
    // "SHOP" is centred on the shop's middle, x + 90s, by subtracting half its TextWidth.
    Lettering(c, "SHOP", x + 90 * s - TextWidth("SHOP", 16 * s) * 0.5f, y + 19 * s, 16 * s, 3 * s,
              theShine ? Colour(1, 0.9f, 0.4f) : Colour(0.7f, 0.7f, 0.65f));
    // The dim shop also gets two crack lines.
    if (!theShine)
    {
        Stroke(c, x + 20 * s, y + 90 * s, x + 50 * s, y + 110 * s, 3 * s, Colour(0.35f, 0.3f, 0.28f));
        Stroke(c, x + 150 * s, y + 20 * s, x + 165 * s, y + 50 * s, 3 * s, Colour(0.35f, 0.3f, 0.28f));
    }
}

Canvas PanelGrandpasShop()
{
    Canvas c(476, 348);
    ReefBackdrop(c, 4);
    Shop(c, 150, 130, 1.3f, true);
    Coral(c, 60, 340, 60, -0.1f, 13, Colour(0.95f, 0.42f, 0.45f), 3);
    Seaweed(c, 440, 348, 120, Colour(0.12f, 0.50f, 0.28f), 1);
    return c;
}

Canvas PanelMorvinsRoom()
{
    Canvas c(476, 348);
    VerticalGradient(c, Colour(0.55f, 0.78f, 0.80f), Colour(0.35f, 0.58f, 0.65f));
    // A round window onto the sea, a shelf with shells and a bed of kelp.
    Oval(c, 360, 110, 70, 70, Colour(0.45f, 0.30f, 0.20f));
    Oval(c, 360, 110, 60, 60, Colour(0.10f, 0.45f, 0.70f));
    LightRays(c, 0.08f, 6);
    Oval(c, 340, 90, 16, 16, Colour(0.8f, 0.95f, 1, 0.5f));
    RoundBox(c, 40, 100, 200, 112, 4, Colour(0.55f, 0.35f, 0.20f));
    Oval(c, 80, 88, 16, 12, Colour(0.98f, 0.80f, 0.75f), 0.4f);
    Oval(c, 140, 90, 12, 10, Colour(0.90f, 0.60f, 0.95f), 0.4f);
    // A floor band across the panel's bottom, with diagonal board lines drawn over it every 40
    // pixels.
    RoundBox(c, 0, 290, 476, 348, 0, Colour(0.60f, 0.45f, 0.30f));
    for (int i = 0; i < 12; i++)
        Stroke(c, i * 40.0f, 290, i * 40.0f + 20, 348, 2, Colour(0.50f, 0.36f, 0.22f));
    RoundBox(c, 300, 240, 470, 300, 20, Colour(0.25f, 0.55f, 0.35f));
    return c;
}

Canvas PanelOpenReef()
{
    Canvas c(976, 294);
    ReefBackdrop(c, 7);
    Shop(c, 800, 150, 0.7f, true);
    // Six corals 130 pixels apart lean gradually from -0.3 to 0.3 radians. Each gets a hashed
    // height of 40 to 60 and a hashed colour between pink and violet.
    for (int i = 0; i < 6; i++)
        Coral(c, 60.0f + i * 130, 294, 40 + 20 * Hash(i, 1, 9), -0.3f + 0.12f * i, 10,
              Mix(Colour(0.95f, 0.42f, 0.45f), Colour(0.75f, 0.40f, 0.85f), Hash(i, 2, 9)), 2);
    Bubbles(c, 25, 5, 8);
    return c;
}

Canvas PanelDustyShop()
{
    Canvas c(976, 348);
    VerticalGradient(c, Colour(0.38f, 0.36f, 0.34f), Colour(0.22f, 0.20f, 0.20f));
    // Bare walls, broken shelves, a tipped counter and drifting dust.
    for (int i = 0; i < 9; i++)
        Stroke(c, i * 120.0f, 0, i * 120.0f, 260, 3, Colour(0.30f, 0.28f, 0.27f));
    Stroke(c, 60, 120, 300, 140, 10, Colour(0.45f, 0.32f, 0.20f));
    Stroke(c, 380, 90, 560, 90, 10, Colour(0.45f, 0.32f, 0.20f));
    Stroke(c, 600, 150, 700, 110, 10, Colour(0.45f, 0.32f, 0.20f));
    RoundBox(c, 0, 260, 976, 348, 0, Colour(0.45f, 0.38f, 0.30f));
    RoundBox(c, 640, 200, 900, 280, 6, Colour(0.40f, 0.28f, 0.18f));
    Stroke(c, 120, 20, 180, 80, 1.5f, Colour(0.8f, 0.8f, 0.8f, 0.5f));
    Stroke(c, 180, 20, 120, 80, 1.5f, Colour(0.8f, 0.8f, 0.8f, 0.5f));
    // 120 faint dust specks at hashed positions. Each uses one hash for both radii, so every speck
    // is round, 1.5 to 3.5 pixels across.
    for (int i = 0; i < 120; i++)
        Oval(c, Hash(i, 1, 21) * 976, Hash(i, 2, 21) * 348, 1.5f + 2 * Hash(i, 3, 21), 1.5f + 2 * Hash(i, 3, 21),
             Colour(0.85f, 0.8f, 0.7f, 0.35f));
    return c;
}

Canvas PanelSweeping()
{
    Canvas c(476, 294);
    VerticalGradient(c, Colour(0.55f, 0.50f, 0.45f), Colour(0.40f, 0.36f, 0.32f));
    RoundBox(c, 0, 220, 476, 294, 0, Colour(0.55f, 0.45f, 0.34f));
    // Forty flattened ovals with hashed sizes heap up in x 40..240 and y 200..260 to form the pile
    // of dust.
    for (int i = 0; i < 40; i++)
        Oval(c, 40 + Hash(i, 1, 31) * 200, 200 + Hash(i, 2, 31) * 60, 3 + 5 * Hash(i, 3, 31), 2 + 3 * Hash(i, 3, 31),
             Colour(0.80f, 0.75f, 0.65f, 0.45f));
    return c;
}

Canvas PanelShiningShop()
{
    Canvas c(476, 294);
    ReefBackdrop(c, 9);
    // These rays add to the ones ReefBackdrop already drew, so this panel is brighter than the
    // other reef scenes.
    LightRays(c, 0.25f, 3);
    Shop(c, 120, 70, 1.2f, true);
    Coral(c, 40, 294, 50, 0.1f, 12, Colour(0.98f, 0.62f, 0.25f), 3);
    Coral(c, 440, 294, 55, -0.15f, 12, Colour(0.95f, 0.42f, 0.45f), 3);
    return c;
}

// The skip-all button: a rounded pearl button with a double arrow.
Canvas SkipAllButton(int theState)
{
    Canvas c(56, 36);
    // State 0 is the normal face, 1 is lighter and any other value is darker. The file list below
    // pairs 0, 1 and 2 with the plain, over and clicked images.
    Pixel aFace = theState == 0 ? Colour(0.20f, 0.55f, 0.80f)
                                : (theState == 1 ? Colour(0.35f, 0.72f, 0.95f) : Colour(0.12f, 0.40f, 0.62f));
    RoundBox(c, 0, 0, 56, 36, 12, Colour(0.05f, 0.12f, 0.25f));
    RoundBox(c, 2, 2, 54, 34, 10, aFace);
    RoundBox(c, 5, 4, 51, 16, 7, Lighter(aFace, 0.3f));
    // The pressed state shifts the arrows down one pixel so the button appears to sink.
    float dy = theState == 2 ? 1.0f : 0.0f;
    // Two chevrons 13 pixels apart. Each is two strokes meeting at its point (x + 9, 18).
    for (float x : {18.0f, 31.0f})
    {
        Stroke(c, x, 10 + dy, x + 9, 18 + dy, 4, Colour(1, 1, 1));
        Stroke(c, x + 9, 18 + dy, x, 26 + dy, 4, Colour(1, 1, 1));
    }
    return c;
}

} // namespace

std::vector<GeneratedFile> LoadComicsFiles()
{
    // Each entry's position must match the painter at the same position in LoadComicsPainters, and
    // each listed size equals that painter's canvas size. For example, the 14 by 40 progress_left
    // entry pairs with BarPiece(14, -1). Reordering one list without the other would save pictures
    // under the wrong names.
    return {
        {"images/load_screen/background.png", 1024, 768, true},
        {"images/load_screen/title.png", 560, 230, true},
        {"images/load_screen/progress_back.png", 653, 40, true},
        {"images/interface/load_screen/progress_left.png", 14, 40, true},
        {"images/interface/load_screen/progress_middle.png", 4, 40, true},
        {"images/interface/load_screen/progress_right.png", 14, 40, true},
        {"images/load_screen/fish_orange.png", 96, 64, true},
        {"images/load_screen/fish_blue.png", 96, 64, true},
        {"logos/logo1.png", 512, 384, true},
        {"logos/logo2.png", 512, 384, true},
        {"images/start_comix/page_back.png", 1024, 768, true},
        {"images/start_comix/page1_over.png", 1024, 768, true},
        {"images/start_comix/page2_over.png", 1024, 768, true},
        {"images/start_comix/panel_grandpas_shop.png", 476, 348, true},
        {"images/start_comix/panel_morvins_room.png", 476, 348, true},
        {"images/start_comix/panel_open_reef.png", 976, 294, true},
        {"images/start_comix/panel_dusty_shop.png", 976, 348, true},
        {"images/start_comix/panel_sweeping.png", 476, 294, true},
        {"images/start_comix/panel_shining_shop.png", 476, 294, true},
        {"images/start_comix/morvin.png", 150, 110, true},
        {"images/start_comix/morvin_happy.png", 150, 110, true},
        {"images/start_comix/morvin_broom.png", 170, 150, true},
        {"images/start_comix/grandpa.png", 190, 150, true},
        {"images/start_comix/letter.png", 90, 64, true},
        {"images/start_comix/bubbles.png", 64, 96, true},
        {"images/start_comix/sparkles.png", 200, 120, true},
        {"images/start_comix/fish_pink.png", 96, 64, true},
        {"images/start_comix/button_skip_all.png", 56, 36, true},
        {"images/start_comix/button_skip_all_over.png", 56, 36, true},
        {"images/start_comix/button_skip_all_clicked.png", 56, 36, true},
    };
}

std::vector<std::function<Canvas()>> LoadComicsPainters()
{
    // The order matches LoadComicsFiles entry by entry. Lambdas fix the arguments for painters
    // that need some, such as the bar piece widths and ends or each fish's colours.
    return {
        LoadScreenBackground,
        Title,
        ProgressFrame,
        [] { return BarPiece(14, -1); },
        [] { return BarPiece(4, 0); },
        [] { return BarPiece(14, 1); },
        [] { return SmallFish(Colour(1.0f, 0.60f, 0.20f), Colour(0.95f, 0.40f, 0.20f)); },
        [] { return SmallFish(Colour(0.30f, 0.65f, 0.95f), Colour(0.20f, 0.45f, 0.85f)); },
        [] { return Logo(true); },
        [] { return Logo(false); },
        PageBackground,
        [] { return PanelBorders(PageOnePanels()); },
        [] { return PanelBorders(PageTwoPanels()); },
        PanelGrandpasShop,
        PanelMorvinsRoom,
        PanelOpenReef,
        PanelDustyShop,
        PanelSweeping,
        PanelShiningShop,
        [] { return Morvin(false); },
        [] { return Morvin(true); },
        MorvinWithBroom,
        Grandpa,
        Letter,
        BubbleSprite,
        Sparkles,
        [] { return SmallFish(Colour(0.98f, 0.55f, 0.75f), Colour(0.85f, 0.35f, 0.60f)); },
        [] { return SkipAllButton(0); },
        [] { return SkipAllButton(1); },
        [] { return SkipAllButton(2); },
    };
}

} // namespace Vorn::ArtGen
