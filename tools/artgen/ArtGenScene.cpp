// artgen: the pictures of the sample scene of scene objects
// ("data/levels/samples/scene_objects.xml"): a chest with its opened, hover,
// opened-hover and collision pictures, a clam opened by an animation, a
// jellyfish cel sheet, a numbered glow sequence, caustic tiles with their
// mask, swaying weed, a light ray, a pool for the water effect, the stand-in
// of particle objects, the guppy's swimming and turning sheets, the tutorial
// guide's picture and its four arrow sheets.
#include <cmath>

#include "framework/core/Common.h"
#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen
{

namespace
{

// Clamps to the range 0 to 1, turning a signed distance into a coverage, so no pixel gets a
// negative or over-full alpha.
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Alpha defaults to 1, so a colour given as three channels is opaque.
Pixel Rgba(float r, float g, float b, float a = 1) { return Pixel{r, g, b, a}; }

// A filled ellipse with a one-pixel soft edge, centred at (cx, cy).
void Ellipse(Canvas& c, float cx, float cy, float rx, float ry, const Pixel& theColor)
{
    // Visits every pixel of the canvas, not only the ellipse's box, so the cost grows with the
    // canvas: on the 256 x 64 jelly sheet each bell tests 16384 pixels.
    for (int y = 0; y < c.Height(); y++)
        for (int x = 0; x < c.Width(); x++)
        {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            float d = std::sqrt(dx * dx + dy * dy);
            // The normalised distance d is 1 on the outline; multiplying 1 - d by the shorter
            // radius turns it roughly into pixels inside, so the edge ramps over about one pixel:
            // with rx = ry = 8, a pixel at d = 0.95 gets 0.4 and one at d = 0.8 is fully covered.
            float aCover = Clamp01((1 - d) * std::min(rx, ry));
            if (aCover > 0)
                c.Blend(x, y, theColor, aCover);
        }
}

// Fills the half-open rectangle [x0, x1) by [y0, y1), clipped to the canvas; a rectangle with x1
// <= x0 or y1 <= y0 paints nothing.
void Box(Canvas& c, int x0, int y0, int x1, int y1, const Pixel& theColor)
{
    for (int y = std::max(0, y0); y < std::min(c.Height(), y1); y++)
        for (int x = std::max(0, x0); x < std::min(c.Width(), x1); x++)
            c.Blend(x, y, theColor, 1);
}

// A wooden chest, closed (a lid over the box) or opened (the lid raised, gold inside).
Canvas Chest(bool isOpened)
{
    // Shapes are painted back to front: the body, four two-pixel dark bands at y 48, 58, 68 and
    // 78, then the golden lock plate, so the plate lies over the second band.
    Canvas c(120, 90);
    Box(c, 8, 40, 112, 88, Rgba(0.45f, 0.26f, 0.10f));
    for (int i = 0; i < 4; i++)
        Box(c, 8, 48 + i * 10, 112, 50 + i * 10, Rgba(0.30f, 0.16f, 0.06f));
    Box(c, 54, 50, 66, 64, Rgba(0.85f, 0.70f, 0.20f));
    // Opened, the lid is a separate strip at y 2 to 22 and three gold heaps are painted over the
    // body's top edge at y 40; closed, the lid is 4 pixels wider than the body on each side and
    // covers its top 4 rows.
    if (isOpened)
    {
        Box(c, 8, 2, 112, 22, Rgba(0.38f, 0.21f, 0.08f));
        Ellipse(c, 40, 40, 18, 8, Rgba(0.95f, 0.80f, 0.25f));
        Ellipse(c, 70, 38, 20, 9, Rgba(1.0f, 0.86f, 0.30f));
        Ellipse(c, 90, 42, 12, 6, Rgba(0.90f, 0.75f, 0.20f));
    }
    else
        Box(c, 4, 24, 116, 44, Rgba(0.52f, 0.30f, 0.12f));
    return c;
}

// A pale outline glow around a picture's shape: the hover image.
Canvas Glow(const Canvas& theShape)
{
    // Only the shape's alpha is read: each pixel the shape touches becomes pale yellow at 0.55
    // times that alpha, so an opaque chest pixel ends at 0.55 and the hover picture covers exactly
    // the shape's area; other pixels keep the new canvas's initial value.
    Canvas c(theShape.Width(), theShape.Height());
    for (int y = 0; y < c.Height(); y++)
        for (int x = 0; x < c.Width(); x++)
        {
            float a = theShape.At(x, y).mAlpha;
            if (a > 0)
                c.At(x, y) = Rgba(1, 1, 0.8f, 0.55f * a);
        }
    return c;
}

Canvas ChestColide()
{
    // The box only: the lid's edge does not count as the chest.
    Canvas c(120, 90);
    // The same rectangle as the body in Chest, painted opaque white.
    Box(c, 8, 40, 112, 88, Rgba(1, 1, 1));
    return c;
}

Canvas Clam()
{
    Canvas c(96, 64);
    // Shell first, then five two-pixel ridges 14 apart (x 16 to 74), then the pearl at the centre
    // on top of them.
    Ellipse(c, 48, 40, 44, 22, Rgba(0.80f, 0.62f, 0.70f));
    for (int i = 0; i < 5; i++)
        Box(c, 16 + i * 14, 22, 18 + i * 14, 60, Rgba(0.62f, 0.45f, 0.55f, 0.8f));
    Ellipse(c, 48, 40, 8, 8, Rgba(0.96f, 0.96f, 0.92f));
    return c;
}

Canvas Jelly()
{
    Canvas c(256, 64);
    for (int f = 0; f < 4; f++)
    {
        // For frames 0 to 3 the pulse is 1, 1.12, about 1 and 0.88; the bell's width is multiplied
        // and its height divided by it, so it widens as it flattens.
        float aPulse = 1.0f + 0.12f * std::sin(f * 1.5708f);
        float cx = f * 64 + 32.0f;
        Ellipse(c, cx, 24, 22 * aPulse, 16 / aPulse, Rgba(0.85f, 0.55f, 0.95f, 0.8f));
        // Four two-pixel tentacles 9 apart; each ends at 52 plus ((t + f) mod 3) times 4, so frame
        // 0 gives 52, 56, 60, 52 and the pattern shifts by one each frame.
        for (int t = 0; t < 4; t++)
            Box(c, int(cx) - 14 + t * 9, 34, int(cx) - 12 + t * 9, 52 + (t + f) % 3 * 4, Rgba(0.8f, 0.6f, 0.95f, 0.7f));
    }
    return c;
}

Canvas GlowFrame(int theFrame)
{
    Canvas c(48, 48);
    // Frames 0 to 3 give outer radii 10, 14, 18 and 22, all inside the 48-pixel canvas, each with
    // a brighter core of half the radius.
    float r = 10 + 4 * theFrame;
    Ellipse(c, 24, 24, r, r, Rgba(0.6f, 1.0f, 0.8f, 0.35f));
    Ellipse(c, 24, 24, r * 0.5f, r * 0.5f, Rgba(0.8f, 1.0f, 0.9f, 0.7f));
    return c;
}

Canvas CausticTile(int theFrame)
{
    Canvas c(256, 256);
    // Frames 0, 1 and 2 shift the phase by 0, 0.8 and 1.6.
    float aPhase = theFrame * 0.8f;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
        {
            // Periodic over the tile, so tiles join without seams.
            float u = x * 6.2831853f / 256, v = y * 6.2831853f / 256;
            // Each term has a whole number of waves across the tile, which keeps the sum periodic;
            // it lies between -3 and 3.
            float w = std::sin(2 * u + aPhase) + std::sin(3 * v - aPhase) + std::sin(u + 2 * v + 0.5f * aPhase);
            // Only peaks above 1.2 show: w = 2 gives alpha 0.4 x 0.48, about 0.19, and from about
            // w = 2.87 up the alpha holds at its 0.4 cap.
            float a = 0.4f * Clamp01((w - 1.2f) * 0.6f);
            c.At(x, y) = Rgba(0.75f, 0.95f, 1.0f, a);
        }
    return c;
}

Canvas CausticMask()
{
    // Bright above, fading out toward the sand.
    Canvas c(1024, 768);
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++)
        {
            // Opaque grey falling linearly with the row: white at y 0, 0.5 at y 300, black from y
            // 600 down to the last row.
            float g = Clamp01(1.0f - y / 600.0f);
            c.At(x, y) = Rgba(g, g, g);
        }
    return c;
}

Canvas Weed()
{
    Canvas c(40, 160);
    for (int y = 0; y < 160; y++)
    {
        // The stem's centre swings up to 6 pixels either side of x 20 as y grows, and its half
        // width grows from 4 at the top to almost 9 at the bottom; coverage is half width minus
        // horizontal distance, so the edge ramps over one pixel.
        float cx = 20 + 6 * std::sin(y * 0.06f);
        float w = 4 + 5 * (y / 160.0f);
        for (int x = 0; x < 40; x++)
        {
            float aCover = Clamp01(w - std::fabs(x + 0.5f - cx));
            if (aCover > 0)
                c.Blend(x, y, Rgba(0.15f, 0.55f + 0.2f * (y % 20) / 20.0f, 0.25f), aCover);
        }
    }
    return c;
}

Canvas Ray()
{
    Canvas c(128, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 128; x++)
        {
            // A period of 64 pixels puts two bright bands across the 128-pixel picture; alpha
            // peaks at 0.25 on the top row and fades linearly to 0 at the bottom.
            float aBand = 0.5f + 0.5f * std::sin(x * 6.2831853f / 64);
            c.At(x, y) = Rgba(0.9f, 0.95f, 0.7f, 0.25f * aBand * (1 - y / 256.0f));
        }
    return c;
}

Canvas Pool()
{
    Canvas c(200, 80);
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 200; x++)
        {
            // Opaque diagonal stripes: each pixel right moves the phase 0.25 and each row down
            // 0.1, lifting green and blue together.
            float aStripe = 0.5f + 0.5f * std::sin(x * 0.25f + y * 0.1f);
            c.At(x, y) = Rgba(0.1f, 0.3f + 0.2f * aStripe, 0.6f + 0.2f * aStripe);
        }
    return c;
}

Canvas ParticleStandIn()
{
    Canvas c(32, 32);
    // A half-transparent disc with an opaque core painted over it.
    Ellipse(c, 16, 16, 14, 14, Rgba(1, 1, 1, 0.5f));
    Ellipse(c, 16, 16, 6, 6, Rgba(1, 1, 1));
    return c;
}

// A small orange fish heading right; theFlex bends its tail per cel.
void Guppy(Canvas& c, int theLeft, float theFlex, float theSquash)
{
    // The body is centred 36 pixels right of theLeft in a 64-pixel cel; theSquash scales the
    // body's horizontal radius and the eye's offset, while theFlex moves the tail box up or down,
    // truncated to whole pixels.
    float cx = theLeft + 36.0f;
    Ellipse(c, cx, 16, 22 * theSquash, 10, Rgba(1.0f, 0.55f, 0.15f));
    Box(c, theLeft + 4, int(8 + theFlex), theLeft + 14, int(24 + theFlex), Rgba(0.95f, 0.45f, 0.10f));
    Ellipse(c, cx + 12 * theSquash, 13, 3, 3, Rgba(0.05f, 0.05f, 0.05f));
}

Canvas GuppySheet()
{
    Canvas c(128, 32);
    // Two cels, the tail 2 pixels up and then 2 pixels down.
    Guppy(c, 0, -2, 1);
    Guppy(c, 64, 2, 1);
    return c;
}

Canvas GuppyTurn()
{
    Canvas c(256, 32);
    for (int f = 0; f < 4; f++)
        Guppy(c, f * 64, 0, 1.0f - 0.45f * std::sin(f * 0.7854f + 0.4f));
    return c;
}

Canvas GuidePicture()
{
    Canvas c(300, 150);
    // A translucent panel with three-pixel light strips along its top and bottom edges, and a
    // round face with one eye near its right end.
    Box(c, 0, 0, 300, 150, Rgba(0.05f, 0.15f, 0.30f, 0.85f));
    Box(c, 0, 0, 300, 3, Rgba(0.7f, 0.85f, 1.0f));
    Box(c, 0, 147, 300, 150, Rgba(0.7f, 0.85f, 1.0f));
    Ellipse(c, 250, 75, 36, 40, Rgba(0.95f, 0.65f, 0.30f));
    Ellipse(c, 262, 62, 6, 6, Rgba(1, 1, 1));
    Ellipse(c, 264, 62, 3, 3, Rgba(0, 0, 0));
    return c;
}

// An arrow sheet of two cels of 48 x 48, its tip at the named corner.
Canvas ArrowSheet(bool theRight, bool theDown)
{
    Canvas c(96, 48);
    for (int f = 0; f < 2; f++)
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 48; x++)
            {
                // u and v are distances from the tip's corner, mirrored by theRight and theDown,
                // so one formula serves all four sheets.
                float u = theRight ? 47 - x : x;
                float v = theDown ? 47 - y : y;
                float aShift = f * 4.0f;
                // The head is the triangle u + v < 22 + shift, kept off the corner edges by
                // shift/2: frame 0 leaves out only the row and column at the corner, frame 1 needs
                // u and v above 2 and reaches u + v < 26, so the head pushes outward.
                bool aHead = u + v < 22 + aShift && u > aShift * 0.5f && v > aShift * 0.5f;
                // The shaft is a band under 5 pixels either side of the diagonal, ending where u +
                // v reaches 80.
                bool aShaft = std::fabs(u - v) < 5 && u + v < 80;
                if (aHead || aShaft)
                    c.At(f * 48 + x, y) = Rgba(1.0f, 0.85f, 0.2f);
            }
    return c;
}

} // namespace

// This order must match SceneObjectPainters entry for entry: the 19 fixed files, then glow01 to
// glow04, then caustic01 to caustic03.
std::vector<GeneratedFile> SceneObjectFiles()
{
    std::vector<GeneratedFile> aFiles = {
        {"images/scene/chest.png", 120, 90, true},
        {"images/scene/chest_opened.png", 120, 90, true},
        {"images/scene/chest_over.png", 120, 90, true},
        {"images/scene/chest_opened_over.png", 120, 90, true},
        {"images/scene/chest_colide.png", 120, 90, true},
        {"images/scene/clam.png", 96, 64, true},
        {"images/scene/jelly.png", 256, 64, true},
        {"images/scene/caustic_mask.png", 1024, 768, true},
        {"images/scene/weed.png", 40, 160, true},
        {"images/scene/ray.png", 128, 256, true},
        {"images/scene/pool.png", 200, 80, true},
        {"images/ps.png", 32, 32, true},
        {"images/scene/fish/guppy.png", 128, 32, true},
        {"images/scene/fish/change_dir.png", 256, 32, true},
        {"images/guide/keeper.png", 300, 150, true},
        {"images/store/arrow/left_up.png", 96, 48, true},
        {"images/store/arrow/left_down.png", 96, 48, true},
        {"images/store/arrow/right_up.png", 96, 48, true},
        {"images/store/arrow/right_down.png", 96, 48, true},
    };
    // %.2i pads the number to two digits, giving glow01 to glow04 and caustic01 to caustic03.
    for (int i = 1; i <= 4; i++)
        aFiles.push_back({FormatString("images/scene/glow%.2i.png", i), 48, 48, true});
    for (int i = 1; i <= 3; i++)
        aFiles.push_back({FormatString("images/scene/caustic%.2i.png", i), 256, 256, true});
    return aFiles;
}

std::vector<std::function<Canvas()>> SceneObjectPainters()
{
    // The hover pictures wrap Chest in Glow, so each glow follows the opened or closed shape it
    // belongs to.
    std::vector<std::function<Canvas()>> aPainters = {
        [] { return Chest(false); },
        [] { return Chest(true); },
        [] { return Glow(Chest(false)); },
        [] { return Glow(Chest(true)); },
        ChestColide,
        Clam,
        Jelly,
        CausticMask,
        Weed,
        Ray,
        Pool,
        ParticleStandIn,
        GuppySheet,
        GuppyTurn,
        GuidePicture,
        [] { return ArrowSheet(false, false); },
        [] { return ArrowSheet(false, true); },
        [] { return ArrowSheet(true, false); },
        [] { return ArrowSheet(true, true); },
    };
    // File i pairs with frame i - 1, so glow01 is GlowFrame(0), radius 10, and caustic01 is
    // CausticTile(0), phase 0.
    for (int i = 1; i <= 4; i++)
        aPainters.push_back([i] { return GlowFrame(i - 1); });
    for (int i = 1; i <= 3; i++)
        aPainters.push_back([i] { return CausticTile(i - 1); });
    return aPainters;
}

} // namespace Vorn::ArtGen
