// Pixel rules of every variant family, on every destination format: golden
// values worked out from the rules by hand, a per-channel reference model
// checked against the packed implementation on random inputs, and the
// bilinear sample.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>

#include "framework/raster/RasterSpan.h"
#include "tests/framework/raster/RasterTestSupport.h"

using namespace Vorn;
using namespace RasterTest;

namespace
{

// CheckGolden turns each value into the texture coordinates handed to DrawQuad: kCentre gives u =
// v = 2.5, kMidway gives u = v = 3.0, and kOutside keeps u at 2.5 but sets v to 100, past the 32
// rows of the test texture.
enum Sampling
{
    kCentre,  // every pixel samples a texel centre
    kMidway,  // every pixel samples midway between four texel centres
    kOutside, // every pixel samples outside the texture
};

// One row of a golden table: the variant's inputs, the uniform destination fill and the single
// value every covered pixel must equal afterwards.
struct Golden
{
    // Label printed through SCOPED_TRACE when the row fails.
    const char* what;
    // Sum of the T, B, V, M and L bits. CheckGolden adds it to FormatBase(format) to get the
    // rasterizer index that DrawQuad draws with.
    int features;
    RasterFormat format;
    // Uniform ARGB colour that fills the whole test texture. Alpha sits in the top byte, as
    // Channels and the reference rules read it.
    uint32_t texel;
    // Uniform ARGB vertex colour. Textured rows that lack the V bit pass 0.
    uint32_t vertex;
    // kWhite sets all four channels to 255. The modulated rules still multiply and shift by it, so
    // (255 x 255) >> 8 = 254 and a white texel comes out 0xFE, not 0xFF.
    RasterColor mod; // alpha, red, green, blue
    Sampling sampling;
    // Raw fill of the whole canvas, border included. For the 5-6-5 and 5-5-5 formats only the low
    // 16 bits form a pixel.
    uint32_t dest;
    // Exact value each pixel inside the quad must hold. Every pixel outside the quad must still
    // equal dest.
    uint32_t expected;
};

// Full alpha and full colour. The modulated rules turn it into a factor of 255/256, not 1.
constexpr RasterColor kWhite = {255, 255, 255, 255};
// Feature bits, combined with | in the tables. The reference rules test each bit with &, so a
// row's features must hold only these bits.
constexpr int T = RasterTextured, B = RasterBlended, V = RasterVertexColors, M = RasterModulated,
              L = RasterBilinear;
// Short names for the four destination formats, which each table row and loop runs through.
constexpr RasterFormat F8888 = RasterFormat8888, F888 = RasterFormat888, F565 = RasterFormat565,
                       F555 = RasterFormat555;

// Draws a quad inside a canvas two pixels larger and checks every covered
// pixel against the expected value and every other pixel against the fill.
// Quads of 4 pixels draw pixel by pixel, quads of 16 also eight at a time.
void CheckGolden(const Golden& g)
{
    // Both traces stay active for the whole function, so a failing assertion names the row and its
    // index.
    SCOPED_TRACE(g.what);
    char name[64];
    // The printed index is the same FormatBase + features sum that DrawQuad receives. A failure
    // therefore points straight at one entry of the rasterizer table.
    std::snprintf(name, sizeof(name), "index %d", FormatBase(g.format) + g.features);
    SCOPED_TRACE(name);
    // Size 4 covers the one-pixel-at-a-time path. Size 16 covers the eight-at-a-time path as well,
    // and both must give identical pixels.
    for (int size : {4, 16})
    {
        // A 32 x 32 texture of one texel value, so the result does not depend on which texel a
        // pixel hits. Only inside versus outside matters, and for bilinear, how the weights split.
        Texture texture(32, 32, g.texel);
        // The two extra columns and rows stay outside the quad. They catch any write past the
        // span's right end or below its last row.
        Canvas canvas(g.format, size + 2, size + 2, g.dest);
        // For kOutside this still yields 2.5, and only v is moved out to 100.
        const double uv = g.sampling == kMidway ? 3.0 : 2.5;
        // The quad covers the size x size pixels at the top-left of the canvas. The check below
        // depends on that placement.
        DrawQuad(FormatBase(g.format) + g.features, canvas, texture.view, g.mod, g.vertex, uv,
                 g.sampling == kOutside ? 100.0 : uv, 0, 0, size);
        // Walks every canvas pixel, border included, so an overdraw fails as surely as a wrong
        // colour.
        for (int y = 0; y < size + 2; ++y)
            for (int x = 0; x < size + 2; ++x)
            {
                // Covered pixels must equal expected; each pixel in the border must still hold the
                // fill.
                const uint32_t want = (x < size && y < size) ? g.expected : g.dest;
                // ASSERT_EQ returns from CheckGolden only. After a mismatch the calling loop goes
                // on to the next row, and gtest still marks the test failed.
                ASSERT_EQ(canvas.Get(x, y), want) << "quad " << size << " pixel " << x << "," << y << std::hex
                                                  << " got 0x" << canvas.Get(x, y) << " want 0x" << want;
            }
    }
}

// Fixture shared by every TEST_F here. RasterDivide below is a plain TEST and does not use it.
class RasterPixelTest : public ::testing::Test
{
protected:
    // Runs InitRasterizerTable once, before the first test of the suite, so every DrawQuad index
    // below is looked up after it.
    static void SetUpTestSuite() { InitRasterizerTable(); }
};

// Plain textured spans copy the texel's colour with alpha forced to 0xFF and never read dest. For
// example 0xFF123456 on 5-6-5 packs as (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3) = 0x1000
// | 0x1A0 | 0xA = 0x11AA.
TEST_F(RasterPixelTest, OpaqueTexturedVariants)
{
    // The bilinear rows follow ReferenceBilinear. On a centre the weight is (0xFFFE x 255) >> 16 =
    // 254 and the colour is (255 x 254) >> 8 = 253, giving 0xFFFDFDFD. Texel alpha 0x80 gives
    // weight 127 and colour (255 x 127) >> 8 = 126, giving 0xFF7E7E7E.
    const Golden cases[] = {
        {"transparent texel written opaque", T, F8888, 0x00123456, 0, kWhite, kCentre, 0x11111111, 0xFF123456},
        {"same on 0x888", T, F888, 0x00123456, 0, kWhite, kCentre, 0x11111111, 0xFF123456},
        {"outside the texture is opaque black", T, F8888, 0x00123456, 0, kWhite, kOutside, 0x11111111, 0xFF000000},
        {"5-6-5 packing", T, F565, 0xFF123456, 0, kWhite, kCentre, 0x5555, 0x11AA},
        {"5-5-5 packing", T, F555, 0xFF123456, 0, kWhite, kCentre, 0x5555, 0x08CA},
        {"white 5-6-5", T, F565, 0xFFFFFFFF, 0, kWhite, kCentre, 0x0000, 0xFFFF},
        {"white 5-5-5", T, F555, 0xFFFFFFFF, 0, kWhite, kCentre, 0x0000, 0x7FFF},
        {"16-bit outside is black", T, F565, 0xFFFFFFFF, 0, kWhite, kOutside, 0x5555, 0x0000},
        {"bilinear on a texel centre", T | L, F8888, 0xFFFFFFFF, 0, kWhite, kCentre, 0, 0xFFFDFDFD},
        {"bilinear midway", T | L, F888, 0xFFFFFFFF, 0, kWhite, kMidway, 0, 0xFFFBFBFB},
        {"bilinear 5-6-5", T | L, F565, 0xFFFFFFFF, 0, kWhite, kCentre, 0, 0xFFFF},
        {"bilinear half alpha darkens", T | L, F8888, 0x80FFFFFF, 0, kWhite, kCentre, 0, 0xFF7E7E7E},
    };
    // Each row is drawn at both quad sizes.
    for (const Golden& g : cases)
        CheckGolden(g);
}

// Untextured spans with V fill from the vertex colour. Alpha 8 or less leaves dest alone, above
// 240 writes opaque, and values in between blend. Worked example, half red over opaque black: (255
// x 128) >> 8 = 127. dest alpha 255 gives fa = 256, so red is 127 x 256 / 256 = 127, giving
// 0xFF7F0000.
TEST_F(RasterPixelTest, GouraudFills)
{
    // Modulation that scales only red to 200. In 16.16 it gives (255 x 200 x 256) >> 16 = 199 =
    // 0xC7, and green/blue become 254.
    const RasterColor mod200 = {255, 200, 255, 255};
    const RasterColor half = {128, 255, 255, 255};
    // Over transparent black, fa = 256 − (256 x 128 >> 8) = 128. Red becomes 127 x 256 / 128 = 254
    // with alpha fa − 1 = 127, hence 0x7FFE0000. On 5-6-5 with c5 = 127 >> 3 = 15, blue 31 drops
    // to (31 x 15) >> 5 = 14, hence 0x780E.
    const Golden cases[] = {
        {"opaque colour", V, F8888, 0, 0xFF336699, kWhite, kCentre, 0, 0xFF336699},
        {"opaque colour 0x888", V, F888, 0, 0xFF336699, kWhite, kCentre, 0, 0xFF336699},
        {"opaque colour 5-6-5", V, F565, 0, 0xFF336699, kWhite, kCentre, 0, 0x3333},
        {"opaque colour 5-5-5", V, F555, 0, 0xFF336699, kWhite, kCentre, 0, 0x1993},
        {"blended and bilinear bits are ignored", V | B | L, F8888, 0, 0xFF336699, kWhite, kCentre, 0, 0xFF336699},
        {"half red over opaque black", V, F8888, 0, 0x80FF0000, kWhite, kCentre, 0xFF000000, 0xFF7F0000},
        {"half red over transparent", V, F8888, 0, 0x80FF0000, kWhite, kCentre, 0x00000000, 0x7FFE0000},
        {"half red 0x888", V, F888, 0, 0x80FF0000, kWhite, kCentre, 0x000000FF, 0xFF7F007E},
        {"half red 5-6-5", V, F565, 0, 0x80FF0000, kWhite, kCentre, 0x001F, 0x780E},
        {"half red 5-5-5 clears bit 15", V, F555, 0, 0x80FF0000, kWhite, kCentre, 0x801F, 0x3C0E},
        {"alpha 8 is skipped", V, F8888, 0, 0x08FFFFFF, kWhite, kCentre, 0x12345678, 0x12345678},
        {"alpha 9 blends", V, F8888, 0, 0x09FFFFFF, kWhite, kCentre, 0, 0x08E3E3E3},
        {"alpha 240 blends", V, F8888, 0, 0xF0FFFFFF, kWhite, kCentre, 0, 0xEFFEFEFE},
        {"alpha 241 is opaque", V, F8888, 0, 0xF1FFFFFF, kWhite, kCentre, 0, 0xFFFFFFFF},
        {"modulated", V | M, F8888, 0, 0xFFFFFFFF, mod200, kCentre, 0, 0xFFC7FEFE},
        {"modulated 0x888", V | M, F888, 0, 0xFFFFFFFF, mod200, kCentre, 0, 0xFFC7FEFE},
        {"modulated 5-6-5", V | M, F565, 0, 0xFFFFFFFF, mod200, kCentre, 0, 0xC7FF},
        {"modulated 5-5-5", V | M, F555, 0, 0xFFFFFFFF, mod200, kCentre, 0, 0x63FF},
        {"modulated half alpha", V | M, F8888, 0, 0xFFFFFFFF, half, kCentre, 0xFF000000, 0xFF7E7E7E},
        {"modulated to alpha 8 is skipped", V | M, F8888, 0, 0x10FFFFFF, half, kCentre, 0x5A5A5A5A, 0x5A5A5A5A},
        {"modulated to alpha 9 blends", V | M, F8888, 0, 0x12FFFFFF, half, kCentre, 0, 0x08E3E3E3},
    };
    // Modulation applies before the thresholds. Vertex alpha 0x10 with mod alpha 128 gives
    // 0x100000 x 128 >> 8 = 0x80000, which is skipped. Vertex alpha 0x12 gives 0x90000, which
    // blends.
    for (const Golden& g : cases)
        CheckGolden(g);
}

// For each of these raw feature values, on every format, the canvas and its 0x1234 fill must come
// out untouched, whatever the texel, vertex colour and modulation.
TEST_F(RasterPixelTest, UntexturedWithoutVertexColoursDrawsNothing)
{
    for (RasterFormat f : {F8888, F888, F565, F555})
        for (int features : {0, 1, 2, 3, 8, 9, 10, 11})
            CheckGolden({"null", features, f, 0, 0xFFFFFFFF, {7, 7, 7, 7}, kCentre, 0x1234, 0x1234});
}

// Texture times modulation, with texel alpha ignored. Half alpha over opaque black, texel 0x80:
// colour (128 x 255) >> 8 = 127, alpha (128 x 255) >> 8 = 127, premultiplied (127 x 127) >> 8 =
// 63, giving 0xFF3F3F3F.
TEST_F(RasterPixelTest, ModulatedTexturedSpans)
{
    // Alpha 128 with full colour. In the nearest rules it yields source alpha (128 x 255) >> 8 =
    // 127.
    const RasterColor half = {128, 255, 255, 255};
    const RasterColor mod200 = {255, 200, 255, 255};
    // The 240/241 rows sit on the opaque threshold: (241 x 255) >> 8 = 240 writes opaque, while
    // (240 x 255) >> 8 = 239 still blends.
    const Golden cases[] = {
        {"half alpha over opaque black", T | M, F8888, 0xFF808080, 0, half, kCentre, 0xFF000000, 0xFF3F3F3F},
        {"half alpha over transparent", T | M, F8888, 0xFF808080, 0, half, kCentre, 0x00000000, 0x7E7E7E7E},
        {"half alpha over white", T | M, F8888, 0xFF808080, 0, half, kCentre, 0xFFFFFFFF, 0xFFBEBEBE},
        {"half alpha 0x888", T | M, F888, 0xFF808080, 0, half, kCentre, 0x000000FF, 0xFF3F3FBE},
        {"texel alpha ignored", T | M, F8888, 0x00FFFFFF, 0, mod200, kCentre, 0x12345678, 0xFFC7FEFE},
        {"texel alpha ignored 0x888", T | M, F888, 0x00FFFFFF, 0, mod200, kCentre, 0x12345678, 0xFFC7FEFE},
        {"texel alpha ignored 5-6-5", T | M, F565, 0x00FFFFFF, 0, mod200, kCentre, 0x1234, 0xC7FF},
        {"texel alpha ignored 5-5-5", T | M, F555, 0x00FFFFFF, 0, mod200, kCentre, 0x1234, 0x63FF},
        {"alpha 240 blends", T | M, F8888, 0xFFFFFFFF, 0, {240, 255, 255, 255}, kCentre, 0, 0xEEFDFDFD},
        {"alpha 241 is opaque", T | M, F8888, 0xFFFFFFFF, 0, {241, 255, 255, 255}, kCentre, 0, 0xFFFEFEFE},
        {"half white 5-6-5", T | M, F565, 0xFFFFFFFF, 0, half, kCentre, 0x0000, 0x7BEF},
        {"half white 5-5-5", T | M, F555, 0xFFFFFFFF, 0, half, kCentre, 0x8000, 0x3DEF},
        {"outside, opaque", T | M, F8888, 0xFFFFFFFF, 0, {241, 255, 255, 255}, kOutside, 0x12345678, 0xFF000000},
        {"outside, half", T | M, F8888, 0xFFFFFFFF, 0, half, kOutside, 0xFFFFFFFF, 0xFF7F7F7F},
        {"outside, half 0x888", T | M, F888, 0xFFFFFFFF, 0, half, kOutside, 0xFFFFFFFF, 0xFF7F7F7F},
        {"outside, half 5-6-5", T | M, F565, 0xFFFFFFFF, 0, half, kOutside, 0xFFFF, 0x7BEF},
        {"bilinear centre", T | M | L, F8888, 0xFFFFFFFF, 0, mod200, kCentre, 0, 0xFFC4FBFB},
        {"bilinear midway", T | M | L, F8888, 0xFFFFFFFF, 0, mod200, kMidway, 0, 0xFFC3F9F9},
        {"bilinear half centre", T | M | L, F8888, 0xFFFFFFFF, 0, half, kCentre, 0xFF000000, 0xFF7E7E7E},
        {"bilinear half midway", T | M | L, F888, 0xFFFFFFFF, 0, half, kMidway, 0xFF000000, 0xFF7D7D7D},
        {"bilinear half 5-6-5", T | M | L, F565, 0xFFFFFFFF, 0, half, kMidway, 0x0000, 0x7BEF},
        {"bilinear half 5-5-5", T | M | L, F555, 0xFFFFFFFF, 0, half, kCentre, 0x0000, 0x3DEF},
        {"bilinear alpha 64 midway", T | M | L, F8888, 0xFFFFFFFF, 0, {64, 255, 255, 255}, kMidway, 0, 0x3EFBFBFB},
        // A quotient of 256 (faint, bright, over alpha 0) keeps 255.
        {"bilinear alpha 64 centre", T | M | L, F8888, 0xFFFFFFFF, 0, {64, 255, 255, 255}, kCentre, 0, 0x3EFFFFFF},
    };
    // Each row is drawn at both quad sizes.
    for (const Golden& g : cases)
        CheckGolden(g);
}

// Texture times vertex colour, again ignoring texel alpha. White on white gives (255 x 255) >> 8 =
// 254 for colour and alpha, so 0xFFFEFEFE is opaque. Vertex alpha 241 becomes 240 (opaque) and 240
// becomes 239 (blends).
TEST_F(RasterPixelTest, VertexColouredTexturedSpans)
{
    // Vertex alpha 2 gives source alpha (2 x 255) >> 8 = 1. Over 0x00FFFFFF, fa = 256 − 255 = 1,
    // the premultiplied colour is 0, and the whole pixel ends as 0x00000000.
    const Golden cases[] = {
        {"white on white", T | V, F8888, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0, 0xFFFEFEFE},
        {"white on white 0x888", T | V, F888, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0, 0xFFFEFEFE},
        {"white on white 5-6-5", T | V, F565, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0, 0xFFFF},
        {"white on white 5-5-5", T | V, F555, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0, 0x7FFF},
        {"texel alpha ignored", T | V, F8888, 0x00FF8040, 0xFFFFFFFF, kWhite, kCentre, 0x12345678, 0xFFFE7F3F},
        {"vertex alpha 241 opaque", T | V, F8888, 0xFFFFFFFF, 0xF1FFFFFF, kWhite, kCentre, 0, 0xFFFEFEFE},
        {"vertex alpha 240 blends", T | V, F8888, 0xFFFFFFFF, 0xF0FFFFFF, kWhite, kCentre, 0xFF000000, 0xFFEDEDED},
        {"magenta half", T | V, F8888, 0xFFFFFFFF, 0x80FF00FF, kWhite, kCentre, 0xFF0000FF, 0xFF7E00FD},
        {"magenta half 0x888", T | V, F888, 0xFFFFFFFF, 0x80FF00FF, kWhite, kCentre, 0x000000FF, 0xFF7E00FD},
        {"magenta half 5-6-5", T | V, F565, 0xFFFFFFFF, 0x80FF00FF, kWhite, kCentre, 0x001F, 0x781E},
        {"magenta half 5-5-5", T | V, F555, 0xFFFFFFFF, 0x80FF00FF, kWhite, kCentre, 0x801F, 0x3C1E},
        {"red texel half", T | V, F8888, 0xFFFF0000, 0x80FFFFFF, kWhite, kCentre, 0, 0x7EFD0000},
        {"vertex alpha 2", T | V, F8888, 0xFFFFFFFF, 0x02FFFFFF, kWhite, kCentre, 0x00FFFFFF, 0x00000000},
        {"outside, opaque", T | V, F8888, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kOutside, 0x12345678, 0xFF000000},
        {"outside, half", T | V, F8888, 0xFFFFFFFF, 0x80FFFFFF, kWhite, kOutside, 0xFFFFFFFF, 0xFF7F7F7F},
        {"outside, half 5-6-5", T | V, F565, 0xFFFFFFFF, 0x80FFFFFF, kWhite, kOutside, 0xFFFF, 0x7BEF},
        {"bilinear centre", T | V | L, F8888, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0, 0xFFFBFBFB},
        {"bilinear centre 5-6-5", T | V | L, F565, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0, 0xFFDF},
        {"bilinear alpha 241", T | V | L, F8888, 0xFFFFFFFF, 0xF1FFFFFF, kWhite, kCentre, 0, 0xFFEDEDED},
        {"bilinear alpha 128", T | V | L, F8888, 0xFFFFFFFF, 0x80FFFFFF, kWhite, kCentre, 0, 0x7EFDFDFD},
    };
    // Each row is drawn at both quad sizes.
    for (const Golden& g : cases)
        CheckGolden(g);
}

// Vertex colour and modulation multiply first: factor = (mod x (vertex << 16)) >> 24. Red 200 on
// white gives 199, then (255 x 199) >> 8 = 198 = 0xC6. Green gives 254, then 253 = 0xFD, which is
// why these rows differ from the vertex-only ones.
TEST_F(RasterPixelTest, VertexColouredModulatedTexturedSpans)
{
    const RasterColor mod200 = {255, 200, 255, 255};
    const RasterColor half = {128, 255, 255, 255};
    // Alpha 242 becomes factor 241 and then source alpha (241 x 255) >> 8 = 240, which is opaque.
    // Alpha 241 ends at 239 and blends, one step later than without vertex colours.
    const Golden cases[] = {
        {"red 200", T | V | M, F8888, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0xFFC6FDFD},
        {"red 200 0x888", T | V | M, F888, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0xFFC6FDFD},
        {"red 200 5-6-5", T | V | M, F565, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0xC7FF},
        {"red 200 5-5-5", T | V | M, F555, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0x63FF},
        {"alpha 242 opaque", T | V | M, F8888, 0xFFFFFFFF, 0xFFFFFFFF, {242, 255, 255, 255}, kCentre, 0x12345678,
         0xFFFDFDFD},
        {"alpha 241 blends", T | V | M, F8888, 0xFFFFFFFF, 0xFFFFFFFF, {241, 255, 255, 255}, kCentre, 0xFF000000,
         0xFFECECEC},
        {"texel alpha ignored", T | V | M, F8888, 0x00FF8040, 0xFFFFFFFF, {255, 255, 255, 200}, kCentre, 0x12345678,
         0xFFFD7F31},
        {"half over opaque black", T | V | M, F8888, 0xFFFFFFFF, 0xFFFFFFFF, half, kCentre, 0xFF000000, 0xFF7C7C7C},
        {"half over transparent", T | V | M, F8888, 0xFFFFFFFF, 0xFFFFFFFF, half, kCentre, 0, 0x7DFBFBFB},
        {"half 0x888", T | V | M, F888, 0xFFFFFFFF, 0xFFFFFFFF, half, kCentre, 0, 0xFF7C7C7C},
        {"half 5-6-5", T | V | M, F565, 0xFFFFFFFF, 0xFFFFFFFF, half, kCentre, 0, 0x7BEF},
        {"half 5-5-5", T | V | M, F555, 0xFFFFFFFF, 0xFFFFFFFF, half, kCentre, 0, 0x3DEF},
        {"vertex alpha 3", T | V | M, F8888, 0xFFFFFFFF, 0x03FFFFFF, kWhite, kCentre, 0x00FFFFFF, 0x00000000},
        {"outside, opaque", T | V | M, F8888, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kOutside, 0x12345678, 0xFF000000},
        {"outside, half", T | V | M, F8888, 0xFFFFFFFF, 0xFFFFFFFF, half, kOutside, 0xFFFFFFFF, 0xFF808080},
        {"outside, half 5-6-5", T | V | M, F565, 0xFFFFFFFF, 0xFFFFFFFF, half, kOutside, 0xFFFF, 0x7BEF},
        {"bilinear centre", T | V | M | L, F8888, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0xFFC2F9F9},
        {"bilinear centre 0x888", T | V | M | L, F888, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0xFFC2F9F9},
        {"bilinear centre 5-6-5", T | V | M | L, F565, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0xC7DF},
        {"bilinear centre 5-5-5", T | V | M | L, F555, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0x63FF},
        {"bilinear half-alpha texture", T | V | M | L, F8888, 0x80FFFFFF, 0xFFFFFFFF, {255, 255, 255, 200}, kCentre,
         0x12345678, 0xFF7C7C60},
        {"bilinear alpha-0 texture", T | V | M | L, F8888, 0x00FFFFFF, 0xFFFFFFFF, {255, 255, 255, 200}, kCentre,
         0x12345678, 0xFF000000},
    };
    // Each row is drawn at both quad sizes.
    for (const Golden& g : cases)
        CheckGolden(g);
}

// Blending by texel alpha alone: 8 or less leaves dest alone, 240 or more writes opaque, and
// values between blend. Half red over opaque blue: source (255 x 128) >> 8 = 127. Blue keeps ((255
// x 255) >> 8) x 128 / 256 = 127, giving 0xFF7F007F.
TEST_F(RasterPixelTest, BlendedTexturedSpans)
{
    // On 0x888 the blend never reads dest alpha: blue is 0 + (255 x 127) >> 8 = 126, so both 0x888
    // rows give 0xFF7F007E.
    const Golden cases[] = {
        {"alpha 8 skipped", T | B, F8888, 0x08FFFFFF, 0, kWhite, kCentre, 0x12345678, 0x12345678},
        {"alpha 0xF0 opaque", T | B, F8888, 0xF0123456, 0, kWhite, kCentre, 0x00ABCDEF, 0xFF123456},
        {"alpha 0xF0 opaque 0x888", T | B, F888, 0xF0123456, 0, kWhite, kCentre, 0x00ABCDEF, 0xFF123456},
        {"outside unchanged", T | B, F8888, 0xFFFFFFFF, 0, kWhite, kOutside, 0x12345678, 0x12345678},
        {"outside unchanged 5-6-5", T | B, F565, 0xFFFFFFFF, 0, kWhite, kOutside, 0x1234, 0x1234},
        {"half red over transparent", T | B, F8888, 0x80FF0000, 0, kWhite, kCentre, 0, 0x7FFE0000},
        {"half red over blue", T | B, F8888, 0x80FF0000, 0, kWhite, kCentre, 0xFF0000FF, 0xFF7F007F},
        {"alpha 9 over transparent", T | B, F8888, 0x09FFFFFF, 0, kWhite, kCentre, 0, 0x08E3E3E3},
        {"half red 0x888", T | B, F888, 0x80FF0000, 0, kWhite, kCentre, 0x000000FF, 0xFF7F007E},
        {"half red 0x888 ignores dest alpha", T | B, F888, 0x80FF0000, 0, kWhite, kCentre, 0x770000FF, 0xFF7F007E},
        {"half red 5-6-5", T | B, F565, 0x80FF0000, 0, kWhite, kCentre, 0x001F, 0x780E},
        {"opaque white 5-6-5", T | B, F565, 0xF0FFFFFF, 0, kWhite, kCentre, 0x1234, 0xFFFF},
        {"half red 5-5-5", T | B, F555, 0x80FF0000, 0, kWhite, kCentre, 0x801F, 0x3C0E},
        {"opaque white 5-5-5", T | B, F555, 0xF0FFFFFF, 0, kWhite, kCentre, 0x1234, 0x7FFF},
        {"bilinear centre", T | B | L, F8888, 0xFFFFFFFF, 0, kWhite, kCentre, 0, 0xFFFDFDFD},
        {"bilinear midway", T | B | L, F8888, 0xFFFFFFFF, 0, kWhite, kMidway, 0, 0xFFFBFBFB},
        // Sample 0x7F7E7E7E over opaque black: 126 + 0 per channel.
        {"bilinear half alpha", T | B | L, F8888, 0x80FFFFFF, 0, kWhite, kCentre, 0xFF000000, 0xFF7E7E7E},
    };
    // Each row is drawn at both quad sizes.
    for (const Golden& g : cases)
        CheckGolden(g);
}

// The skip test uses the raw texel alpha, but the blend uses texel alpha times modulation alpha.
// Texel alpha 9 passes the skip, then (255 x 9) >> 8 = 8. Colours 254/254/127 premultiply by 8 to
// 7/7/3, giving 0xFF070703.
TEST_F(RasterPixelTest, BlendedModulatedTexturedSpans)
{
    const RasterColor mod200 = {255, 200, 255, 255};
    const RasterColor half = {128, 255, 255, 255};
    // Halves only blue: (255 x 128) >> 8 = 127.
    const RasterColor blueHalf = {255, 255, 255, 128};
    // With bilinear, texel alpha 255 becomes 254 first. So modulation alpha 241 gives (241 x 254)
    // >> 8 = 239, which still blends, where the nearest member writes opaque.
    const Golden cases[] = {
        {"alpha 8 skipped", T | B | M, F8888, 0x08FFFFFF, 0, mod200, kCentre, 0x12345678, 0x12345678},
        {"outside skipped", T | B | M, F8888, 0xFFFFFFFF, 0, mod200, kOutside, 0x12345678, 0x12345678},
        {"alpha 9 blends with A 8", T | B | M, F8888, 0x09FFFFFF, 0, blueHalf, kCentre, 0xFF000000, 0xFF070703},
        {"alpha 9 blends 0x888", T | B | M, F888, 0x09FFFFFF, 0, blueHalf, kCentre, 0xFF000000, 0xFF070703},
        {"red 200 opaque", T | B | M, F8888, 0xFFFFFFFF, 0, mod200, kCentre, 0, 0xFFC7FEFE},
        {"red 200 opaque 5-6-5", T | B | M, F565, 0xFFFFFFFF, 0, mod200, kCentre, 0, 0xC7FF},
        {"red 200 opaque 5-5-5", T | B | M, F555, 0xFFFFFFFF, 0, mod200, kCentre, 0, 0x63FF},
        {"bilinear red 200", T | B | M | L, F8888, 0xFFFFFFFF, 0, mod200, kCentre, 0, 0xFFC4FBFB},
        {"bilinear red 200 0x888", T | B | M | L, F888, 0xFFFFFFFF, 0, mod200, kCentre, 0, 0xFFC4FBFB},
        {"bilinear red 200 5-6-5", T | B | M | L, F565, 0xFFFFFFFF, 0, mod200, kCentre, 0, 0xC7DF},
        {"bilinear red 200 5-5-5", T | B | M | L, F555, 0xFFFFFFFF, 0, mod200, kCentre, 0, 0x63FF},
        {"alpha 240 blends", T | B | M, F8888, 0xFFFFFFFF, 0, {240, 255, 255, 255}, kCentre, 0xFF000000, 0xFFEDEDED},
        {"alpha 240 blends 5-6-5", T | B | M, F565, 0xFFFFFFFF, 0, {240, 255, 255, 255}, kCentre, 0, 0xEF7D},
        {"alpha 240 blends 5-5-5", T | B | M, F555, 0xFFFFFFFF, 0, {240, 255, 255, 255}, kCentre, 0, 0x77BD},
        {"alpha 241 opaque", T | B | M, F8888, 0xFFFFFFFF, 0, {241, 255, 255, 255}, kCentre, 0, 0xFFFEFEFE},
        {"alpha 241 opaque 5-6-5", T | B | M, F565, 0xFFFFFFFF, 0, {241, 255, 255, 255}, kCentre, 0, 0xFFFF},
        {"alpha 241 opaque 5-5-5", T | B | M, F555, 0xFFFFFFFF, 0, {241, 255, 255, 255}, kCentre, 0, 0x7FFF},
        {"bilinear alpha 241 still blends", T | B | M | L, F8888, 0xFFFFFFFF, 0, {241, 255, 255, 255}, kCentre,
         0xFF000000, 0xFFEDEDED},
        {"alpha 50 over transparent", T | B | M, F8888, 0xFFFFFFFF, 0, {50, 255, 255, 255}, kCentre, 0, 0x30FAFAFA},
        {"half over black", T | B | M, F8888, 0xFFFFFFFF, 0, half, kCentre, 0xFF000000, 0xFF7E7E7E},
        {"half over black 0x888", T | B | M, F888, 0xFFFFFFFF, 0, half, kCentre, 0xFF000000, 0xFF7E7E7E},
        {"half over black 5-6-5", T | B | M, F565, 0xFFFFFFFF, 0, half, kCentre, 0, 0x7BEF},
        {"half over black 5-5-5", T | B | M, F555, 0xFFFFFFFF, 0, half, kCentre, 0, 0x3DEF},
        {"half over transparent", T | B | M, F8888, 0xFFFFFFFF, 0, half, kCentre, 0, 0x7EFDFDFD},
        {"bilinear half on centres", T | B | M | L, F8888, 0xFFFFFFFF, 0, half, kCentre, 0xFF000000, 0xFF7E7E7E},
        {"half red texel", T | B | M, F8888, 0x80FF0000, 0, blueHalf, kCentre, 0, 0x7EFD0000},
        {"half red texel 0x888", T | B | M, F888, 0x80FF0000, 0, blueHalf, kCentre, 0x000000FF, 0xFF7E007F},
        {"half red texel 5-6-5", T | B | M, F565, 0x80FF0000, 0, blueHalf, kCentre, 0x001F, 0x780F},
        {"half red texel 5-5-5", T | B | M, F555, 0x80FF0000, 0, blueHalf, kCentre, 0x801F, 0x3C0F},
    };
    // Each row is drawn at both quad sizes.
    for (const Golden& g : cases)
        CheckGolden(g);
}

// Same as the blended modulated family, with the vertex colour in place of the modulation: source
// alpha = (vertex alpha x texel alpha) >> 8, and the colour is texel x vertex >> 8.
TEST_F(RasterPixelTest, BlendedVertexColouredTexturedSpans)
{
    // Texel alpha 9 under vertex alpha 255 gives source alpha 8 and colour 254. Premultiplied,
    // (254 x 8) >> 8 = 7 over opaque black gives 0xFF070707.
    const Golden cases[] = {
        {"alpha 8 skipped", T | B | V, F8888, 0x08FFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0x12345678, 0x12345678},
        {"alpha 9 over opaque black", T | B | V, F8888, 0x09FFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0xFF000000,
         0xFF070707},
        {"alpha 9 over transparent", T | B | V, F8888, 0x09FFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0, 0x07E0E0E0},
        {"white opaque", T | B | V, F8888, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0, 0xFFFEFEFE},
        {"white opaque 0x888", T | B | V, F888, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0, 0xFFFEFEFE},
        {"white opaque 5-6-5", T | B | V, F565, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0, 0xFFFF},
        {"red vertex", T | B | V, F8888, 0xFFFFFFFF, 0xFFFF0000, kWhite, kCentre, 0, 0xFFFE0000},
        {"texel alpha 0xF1 opaque", T | B | V, F8888, 0xF1FFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0, 0xFFFEFEFE},
        {"texel alpha 0xF0 blends", T | B | V, F8888, 0xF0FFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0xFF000000,
         0xFFEDEDED},
        {"texel alpha 0xF0 blends 0x888", T | B | V, F888, 0xF0FFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0xFF000000,
         0xFFEDEDED},
        {"vertex half over black", T | B | V, F8888, 0xFFFFFFFF, 0x80FFFFFF, kWhite, kCentre, 0xFF000000,
         0xFF7E7E7E},
        {"vertex half over transparent", T | B | V, F8888, 0xFFFFFFFF, 0x80FFFFFF, kWhite, kCentre, 0, 0x7EFDFDFD},
        {"vertex half 0x888", T | B | V, F888, 0xFFFFFFFF, 0x80FFFFFF, kWhite, kCentre, 0, 0xFF7E7E7E},
        {"vertex half 5-6-5", T | B | V, F565, 0xFFFFFFFF, 0x80FFFFFF, kWhite, kCentre, 0, 0x7BEF},
        {"vertex half 5-5-5", T | B | V, F555, 0xFFFFFFFF, 0x80FFFFFF, kWhite, kCentre, 0x8000, 0x3DEF},
        {"vertex alpha 50", T | B | V, F8888, 0xFFFFFFFF, 0x32FFFFFF, kWhite, kCentre, 0x00336699, 0x30FAFAFA},
        {"bilinear centre", T | B | V | L, F8888, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kCentre, 0, 0xFFFBFBFB},
        {"bilinear midway", T | B | V | L, F8888, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, kMidway, 0, 0xFFF9F9F9},
        {"bilinear half", T | B | V | L, F8888, 0xFFFFFFFF, 0x80FFFFFF, kWhite, kCentre, 0xFF000000, 0xFF7E7E7E},
        {"bilinear half 0x888", T | B | V | L, F888, 0xFFFFFFFF, 0x80FFFFFF, kWhite, kCentre, 0, 0xFF7E7E7E},
        {"bilinear half 5-6-5", T | B | V | L, F565, 0xFFFFFFFF, 0x80FFFFFF, kWhite, kCentre, 0, 0x7BEF},
    };
    // Each row is drawn at both quad sizes.
    for (const Golden& g : cases)
        CheckGolden(g);
}

// All four colour sources at once: the factors come from vertex x modulation as in the unblended
// family, and source alpha is factor alpha times texel alpha.
TEST_F(RasterPixelTest, BlendedVertexColouredModulatedTexturedSpans)
{
    const RasterColor mod200 = {255, 200, 255, 255};
    const RasterColor half = {128, 255, 255, 255};
    // Texel alpha 9 under mod200 gives alpha (254 x 9) >> 8 = 8. Red 198 premultiplies to 6 while
    // green and blue give 7, hence 0xFF060707.
    const Golden cases[] = {
        {"alpha 8 skipped", T | B | V | M, F8888, 0x08FFFFFF, 0xFFFFFFFF, mod200, kCentre, 0x1234, 0x1234},
        {"outside skipped", T | B | V | M, F565, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kOutside, 0x1234, 0x1234},
        {"red 200", T | B | V | M, F8888, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0xFFC6FDFD},
        {"red 200 0x888", T | B | V | M, F888, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0xFFC6FDFD},
        {"red 200 5-6-5", T | B | V | M, F565, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0xC7FF},
        {"bilinear red 200", T | B | V | M | L, F8888, 0xFFFFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0xFFC2F9F9},
        {"half over black", T | B | V | M, F8888, 0xFFFFFFFF, 0xFFFFFFFF, half, kCentre, 0xFF000000, 0xFF7C7C7C},
        {"half over transparent", T | B | V | M, F8888, 0xFFFFFFFF, 0xFFFFFFFF, half, kCentre, 0, 0x7DFBFBFB},
        {"half 0x888", T | B | V | M, F888, 0xFFFFFFFF, 0xFFFFFFFF, half, kCentre, 0, 0xFF7C7C7C},
        {"half 5-6-5", T | B | V | M, F565, 0xFFFFFFFF, 0xFFFFFFFF, half, kCentre, 0, 0x7BEF},
        {"half 5-5-5", T | B | V | M, F555, 0xFFFFFFFF, 0xFFFFFFFF, half, kCentre, 0, 0x3DEF},
        {"alpha 9 over black", T | B | V | M, F8888, 0x09FFFFFF, 0xFFFFFFFF, mod200, kCentre, 0xFF000000,
         0xFF060707},
        {"alpha 9 over transparent", T | B | V | M, F8888, 0x09FFFFFF, 0xFFFFFFFF, mod200, kCentre, 0, 0x07C0E0E0},
    };
    // Each row is drawn at both quad sizes.
    for (const Golden& g : cases)
        CheckGolden(g);
}

// A source whose alpha comes out 0 (modulation or vertex alpha 0 or 1, or a
// faint texel under a small alpha) leaves the destination exactly as it was,
// on every format, instead of darkening it and lowering its alpha by one.
TEST_F(RasterPixelTest, ZeroSourceAlphaLeavesPixelsUnchanged)
{
    // Inputs of one zero-alpha case. The loop below supplies every format and fill.
    struct Case
    {
        int features;
        uint32_t texel;
        uint32_t vertex;
        RasterColor mod;
    };
    // Each case lands on a source alpha of exactly 0 by its own route. For example, T|B|M with
    // texel alpha 9 passes the skip test, then (28 x 9) >> 8 = 252 >> 8 = 0. With T|M and
    // modulation alpha 1, (1 x 255) >> 8 = 0.
    const Case cases[] = {
        {T | M, 0xFFFFFFFF, 0, {0, 255, 255, 255}},
        {T | M, 0xFFFFFFFF, 0, {1, 255, 255, 255}},
        {T | M | L, 0xFFFFFFFF, 0, {1, 255, 255, 255}},
        {T | V, 0xFFFFFFFF, 0x00FFFFFF, kWhite},
        {T | V, 0xFFFFFFFF, 0x01FFFFFF, kWhite},
        {T | V | L, 0xFFFFFFFF, 0x00FFFFFF, kWhite},
        {T | V | M, 0xFFFFFFFF, 0x00FFFFFF, {255, 255, 255, 200}},
        {T | V | M | L, 0xFFFFFFFF, 0xFFFFFFFF, {0, 255, 255, 200}},
        {T | B | M, 0xFFFFFFFF, 0, {1, 255, 255, 255}},
        {T | B | M, 0x09FFFFFF, 0, {28, 255, 255, 255}},
        {T | B | M | L, 0xFFFFFFFF, 0, {0, 255, 255, 255}},
        {T | B | V, 0xFFFFFFFF, 0x00FFFFFF, kWhite},
        {T | B | V | L, 0xFFFFFFFF, 0x01FFFFFF, kWhite},
        {T | B | V | M, 0xFFFFFFFF, 0x00FFFFFF, kWhite},
        {T | B | V | M | L, 0xFFFFFFFF, 0xFFFFFFFF, {1, 255, 255, 255}},
    };
    for (const Case& c : cases)
        for (RasterFormat f : {F8888, F888, F565, F555})
        {
            // Fills cover opaque white, near-transparent, transparent, a 15-bit maximum and a
            // colour with zero alpha.
            const uint32_t fills[] = {0xFFFFFFFF, 0x01FFFFFF, 0x00000000, 0x7FFF, 0x00336699};
            for (uint32_t fill : fills)
            {
                // Two-byte formats only keep the low 16 bits, so the fill is cut to them. The
                // expected value is the same cut fill.
                const uint32_t dest = PixelSize(f) == 2 ? (fill & 0xFFFF) : fill;
                CheckGolden({"alpha 0", c.features, f, c.texel, c.vertex, c.mod, kCentre, dest, dest});
            }
        }
}

// ---------------------------------------------------------------------------
// Reference model: each family's rule written out channel by channel with
// true divisions, for the nearest members, checked on random inputs.

struct Rgb
{
    // Channel values 0..255, kept wide so the products in the rules below cannot overflow.
    uint32_t r, g, b;
};

// Drops alpha. Callers read it separately from the top byte.
Rgb Channels(uint32_t c) { return {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}; }

// Packs by truncation: 5-6-5 keeps the top 5/6/5 bits of each channel, 5-5-5 keeps 5 of each and
// leaves bit 15 clear. The 32-bit formats get alpha forced to 0xFF.
uint32_t RefOpaque(RasterFormat f, Rgb c)
{
    if (f == F565)
        return (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3);
    if (f == F555)
        return (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
    return 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
}

// Blends an already premultiplied source p with alpha sa over the raw destination d. Only the
// 0x8888 branch reads and writes destination alpha.
uint32_t RefBlend(RasterFormat f, uint32_t d, uint32_t sa, Rgb p)
{
    // Alpha 0 returns d bit for bit, which the zero-alpha test requires on every format.
    if (sa == 0)
        return d;
    if (f == F8888)
    {
        const uint32_t da = d >> 24;
        const uint32_t inv = 256 - sa;
        // Final alpha of over-compositing, from 1 up to 256: (256 − da) x inv is at most 256 x
        // 255, so the shift leaves at most 255. For dest alpha 0 and sa 128, fa = 256 − 128 = 128.
        const uint32_t fa = 256 - (((256 - da) * inv) >> 8);
        // The destination channel is weighted by its own alpha, then divided by fa to undo
        // premultiplication. The numerator peaks at 254 x 255 + 255 x 256 = 130050, inside the
        // range the RasterDivide test sweeps. A quotient of 256 is capped to 255.
        auto ch = [&](uint32_t dc, uint32_t pc) { return std::min(((((dc * da) >> 8) * inv + pc * 256) / fa), 255u); };
        const Rgb dc = Channels(d);
        // Stored alpha is fa − 1, so 0..255: fa 256 over an opaque dest gives 0xFF, and fa 128
        // gives 0x7F.
        return (fa - 1) << 24 | ch(dc.r, p.r) << 16 | ch(dc.g, p.g) << 8 | ch(dc.b, p.b);
    }
    if (f == F888)
    {
        const Rgb dc = Channels(d);
        // No division on 0x888: destination scaled by 255 − sa and shifted by 8, plus the
        // premultiplied source. Destination alpha is neither read nor kept.
        auto ch = [&](uint32_t x, uint32_t pc) { return pc + ((x * (255 - sa)) >> 8); };
        return 0xFF000000u | ch(dc.r, p.r) << 16 | ch(dc.g, p.g) << 8 | ch(dc.b, p.b);
    }
    // Five-bit inverse alpha shared by both 16-bit formats. For sa 128 it is 127 >> 3 = 15, so a
    // full 31 field shrinks to (31 x 15) >> 5 = 14.
    const uint32_t c5 = (255 - sa) >> 3;
    if (f == F565)
    {
        // The masks read only the field bits of d, and the source channel is truncated to the
        // field width before adding.
        const uint32_t red = (p.r >> 3) + ((((d >> 11) & 31) * c5) >> 5);
        const uint32_t green = (p.g >> 2) + ((((d >> 5) & 63) * c5) >> 5);
        const uint32_t blue = (p.b >> 3) + (((d & 31) * c5) >> 5);
        return red << 11 | green << 5 | blue;
    }
    // 5-5-5 masks each field, so bit 15 of the destination is never copied into the result.
    const uint32_t red = (p.r >> 3) + ((((d >> 10) & 31) * c5) >> 5);
    const uint32_t green = (p.g >> 3) + ((((d >> 5) & 31) * c5) >> 5);
    const uint32_t blue = (p.b >> 3) + (((d & 31) * c5) >> 5);
    return red << 10 | green << 5 | blue;
}

// Premultiplies with a shift by 8, so even alpha 255 loses a step: (255 x 255) >> 8 = 254.
Rgb Premultiply(Rgb c, uint32_t a) { return {(c.r * a) >> 8, (c.g * a) >> 8, (c.b * a) >> 8}; }

// The expected pixel of a nearest member, or a Gouraud fill, for a uniform
// texel t, uniform vertex colour vc, modulation m and destination d.
uint32_t Reference(RasterFormat f, int features, uint32_t t, uint32_t vc, const RasterColor& m, uint32_t d)
{
    // Vertex alpha and colour, used by the Gouraud fill and the vertex-coloured families.
    const uint32_t va = vc >> 24;
    const Rgb v = Channels(vc);
    // No T bit: the result is the Gouraud fill, built from the vertex colour alone.
    if (!(features & T))
    {
        // Gouraud: channels as 16.16 values, modulated in the set-up.
        uint32_t a = va << 16, r = v.r << 16, g = v.g << 16, b = v.b << 16;
        if (features & M)
        {
            a = (a * m.a) >> 8;
            r = (r * m.r) >> 8;
            g = (g * m.g) >> 8;
            b = (b * m.b) >> 8;
        }
        // 0x80000 is alpha 8 in 16.16, so only values above 8.0 draw at all.
        if (a <= 0x80000)
            return d;
        const Rgb c = {r >> 16, g >> 16, b >> 16};
        // 0xF00000 is 240.0, so the fill is opaque only strictly above 240; alpha exactly 240
        // still blends.
        if (a > 0xF00000)
            return RefOpaque(f, c);
        // Integer part of the alpha, used for the blend and the premultiply.
        const uint32_t sa = a >> 16;
        // On 0x8888 the channels premultiply at different precisions: red keeps all 16 fraction
        // bits, green the top 8 of them and blue none. Once modulation leaves fractions, the three
        // channels can round differently.
        if (f == F8888)
            return RefBlend(f, d, sa, {(r * sa) >> 24, ((g >> 8) * sa) >> 16, ((b >> 16) * sa) >> 8});
        return RefBlend(f, d, sa, Premultiply(c, sa));
    }
    // Textured rules start from the uniform texel's colour and alpha.
    const Rgb tc = Channels(t);
    const uint32_t ta = t >> 24;
    const bool blend = features & B, vert = features & V, mod = features & M;
    // Plain textured members write the texel opaque and never look at d or the texel alpha.
    if (!blend && !vert && !mod)
        return RefOpaque(f, tc);
    // Blended only: thresholds on the texel alpha itself, with 8 or less skipped and 240 or more
    // opaque.
    if (blend && !vert && !mod)
    {
        if (ta <= 8)
            return d;
        if (ta >= 240)
            return RefOpaque(f, tc);
        return RefBlend(f, d, ta, Premultiply(tc, ta));
    }
    // Every blended colouring family skips on the raw texel alpha before any factor applies. This
    // is why texel alpha 9 can still blend with an alpha of 8.
    if (blend && ta <= 8)
        return d;
    Rgb c;
    uint32_t alpha;
    if (vert && mod)
    {
        // Each factor equals (mod x vertex) >> 8 and stays within 0..254. For mod 200 and vertex
        // 255: (200 x 255 x 65536) >> 24 = 199.
        const uint32_t ka = (m.a * (va << 16)) >> 24, kr = (m.r * (v.r << 16)) >> 24,
                       kg = (m.g * (v.g << 16)) >> 24, kb = (m.b * (v.b << 16)) >> 24;
        c = {(tc.r * kr) >> 8, (tc.g * kg) >> 8, (tc.b * kb) >> 8};
        // Unblended members use 255 in place of the texel alpha, so texel alpha cannot affect
        // them.
        alpha = blend ? (ka * ta) >> 8 : (ka * 255) >> 8;
    }
    else if (vert)
    {
        c = {(tc.r * v.r) >> 8, (tc.g * v.g) >> 8, (tc.b * v.b) >> 8};
        alpha = blend ? (va * ta) >> 8 : (va * 255) >> 8;
    }
    else
    {
        c = {(tc.r * m.r) >> 8, (tc.g * m.g) >> 8, (tc.b * m.b) >> 8};
        alpha = blend ? (m.a * ta) >> 8 : (m.a * 255) >> 8;
    }
    // Colouring families switch to opaque at 240, one step below the Gouraud fill's strict test.
    if (alpha >= 240)
        return RefOpaque(f, c);
    return RefBlend(f, d, alpha, Premultiply(c, alpha));
}

using ReferenceRule = uint32_t (*)(RasterFormat, int, uint32_t, uint32_t, const RasterColor&, uint32_t);

// Draws uniform quads of random texels, vertex colours, modulations and
// destinations through the entry of each family (plus theExtraBits) on every
// format, and compares the pixel that samples a texel centre with the
// reference.
void CompareOnRandomInputs(uint32_t theSeed, std::initializer_list<int> theFamilies, int theExtraBits,
                           ReferenceRule theReference)
{
    // A fixed seed keeps every run drawing the same inputs, so a failure can be reproduced.
    std::mt19937 rng(theSeed);
    // Returns a value in 0..255 as uint32_t, so the shifts in colour cannot overflow a signed int.
    auto byte = [&]() {
        // Favour the thresholds and the ends of the range.
        static const uint32_t special[] = {0, 1, 2, 7, 8, 9, 10, 64, 127, 128, 239, 240, 241, 242, 254, 255};
        // One draw in four comes from the table, so each threshold and each end value is hit many
        // times across the 300 rounds.
        return (rng() & 3) == 0 ? special[rng() % 16] : rng() & 0xFF;
    };
    auto colour = [&]() { return byte() << 24 | byte() << 16 | byte() << 8 | byte(); };
    for (RasterFormat f : {F8888, F888, F565, F555})
        for (int features : theFamilies)
            for (int i = 0; i < 300; ++i)
            {
                const uint32_t texel = colour();
                const uint32_t vertex = colour();
                // Random modulation in all four channels, converted to the signed fields of
                // RasterColor.
                const RasterColor m = {int32_t(byte()), int32_t(byte()), int32_t(byte()), int32_t(byte())};
                uint32_t dest = colour();
                // 16-bit fills are masked so they hold only field bits. A 5-5-5 fill always has
                // bit 15 clear.
                if (f == F565)
                    dest &= 0xFFFF;
                if (f == F555)
                    dest &= 0x7FFF;
                // The expected value comes first, from the same inputs the draw below receives.
                const uint32_t want = theReference(f, features, texel, vertex, m, dest);
                // A uniform texture, so the sampled texel is the same wherever the pixel lands.
                Texture texture(8, 8, texel);
                Canvas canvas(f, 2, 2, dest);
                // theExtraBits is added to the index but not passed to theReference, so each rule
                // sees only the family bits.
                DrawQuad(FormatBase(f) + features + theExtraBits, canvas, texture.view, m, vertex, 2.5, 2.5, 0, 0,
                         2);
                ASSERT_EQ(canvas.Get(1, 1), want)
                    << std::hex << "format 0x" << f << " features 0x" << (features + theExtraBits) << " texel 0x"
                    << texel << " vertex 0x" << vertex << " mod " << m.a << "," << m.r << "," << m.g << ","
                    << m.b << " dest 0x" << dest;
            }
}

// The families listed cover both Gouraud entries and every nearest textured family, all on every
// format.
TEST_F(RasterPixelTest, NearestMembersMatchReferenceOnRandomInputs)
{
    CompareOnRandomInputs(1234, {V, V | M, T, T | M, T | V, T | V | M, T | B, T | B | M, T | B | V, T | B | V | M},
                          0, &Reference);
}

// The expected pixel of a bilinear member sampling a uniform texel t on a
// texel centre: only the upper left texel weighs, W = (0xFFFE x alpha) >> 16,
// and the sample's colour comes premultiplied. Colouring families multiply it
// by their factors and once more by the alpha factor; their source alpha is
// the alpha factor times the sample's alpha (blended) or 255.
uint32_t ReferenceBilinear(RasterFormat f, int features, uint32_t t, uint32_t vc, const RasterColor& m, uint32_t d)
{
    // The top-left bilinear weight on a centre: opaque gives (0xFFFE x 255) >> 16 = 254 and alpha
    // 128 gives 127. It serves both as the sample's alpha and as its premultiplying factor.
    const uint32_t sa = (0xFFFEu * (t >> 24)) >> 16;
    const Rgb tc = Channels(t);
    const Rgb sc = {(tc.r * sa) >> 8, (tc.g * sa) >> 8, (tc.b * sa) >> 8};
    const bool blend = features & B, vert = features & V, mod = features & M;
    if (!vert && !mod)
    {
        if (!blend)
            return RefOpaque(f, sc);
        if (sa <= 8)
            return d;
        // Unlike the colouring families, bilinear blended-only members blend at sa 239 and go
        // opaque at 240.
        return sa >= 240 ? RefOpaque(f, sc) : RefBlend(f, d, sa, sc);
    }
    // For blended colouring families the skip tests the sample's alpha, not the texel's.
    if (blend && sa <= 8)
        return d;
    const uint32_t va = vc >> 24;
    const Rgb v = Channels(vc);
    uint32_t ka, kr, kg, kb;
    if (vert && mod)
    {
        ka = (m.a * (va << 16)) >> 24;
        kr = (m.r * (v.r << 16)) >> 24;
        kg = (m.g * (v.g << 16)) >> 24;
        kb = (m.b * (v.b << 16)) >> 24;
    }
    else if (vert)
        ka = va, kr = v.r, kg = v.g, kb = v.b;
    else
        ka = m.a, kr = m.r, kg = m.g, kb = m.b;
    // The alpha factor multiplies the colour a second time. For example, mod200 on white gives
    // sample 253, then (253 x 200) >> 8 = 197, then (197 x 255) >> 8 = 196 = 0xC4, which matches
    // the golden 0xFFC4FBFB.
    const Rgb c = {(((sc.r * kr) >> 8) * ka) >> 8, (((sc.g * kg) >> 8) * ka) >> 8, (((sc.b * kb) >> 8) * ka) >> 8};
    // Unblended members take 255 in place of the sample's alpha, as the nearest rule does.
    const uint32_t alpha = (ka * (blend ? sa : 255u)) >> 8;
    return alpha >= 240 ? RefOpaque(f, c) : RefBlend(f, d, alpha, c);
}

// Same comparison with L added to each index. The Gouraud families are left out of the list.
TEST_F(RasterPixelTest, BilinearMembersMatchReferenceOnRandomInputs)
{
    CompareOnRandomInputs(4321, {T, T | M, T | V, T | V | M, T | B, T | B | M, T | B | V, T | B | V | M}, L,
                          &ReferenceBilinear);
}

// The bilinear sample against the per-texel formulas on random textures and
// positions, including positions around and outside the texture's edges.
TEST_F(RasterPixelTest, BilinearSampleMatchesFormulas)
{
    // A fixed seed, so each failing position can be reproduced.
    std::mt19937 rng(99);
    // A width of 5 means the row stride is not a power of two, and the texel count is 20.
    const int w = 5, h = 4;
    std::vector<uint32_t> texels(w * h);
    // The view holds the texel buffer, the width and the total texel count.
    RasterTexture tex{texels.data(), w, uint32_t(w * h)};
    for (int round = 0; round < 2000; ++round)
    {
        for (uint32_t& t : texels)
            t = (rng() % 3 == 0) ? (rng() | 0xFF000000u) : rng();
        // u ranges from −2.0 up to just under 7.0 in 16.16, past both sides of the 5 columns. v
        // ranges from −2.0 up to just under 6.0 around the 4 rows.
        const int32_t u = int32_t(rng() % (9 << 16)) - (2 << 16);
        const int32_t v = int32_t(rng() % (8 << 16)) - (2 << 16);
        // The arithmetic shift floors negatives, so −0x4000 gives row −1 rather than 0.
        const int32_t col = u >> 16, row = v >> 16;
        // The lowest fraction bit is forced to 1, so fx and fy lie in 1..0xFFFF. On an exact
        // centre fx = 1 and the right-hand weight rounds to 0.
        const uint32_t fx = (uint32_t(u) & 0xFFFE) + 1, fy = (uint32_t(v) & 0xFFFE) + 1;
        // Row-major flat index, which may be negative or run past the last texel.
        const int64_t i = int64_t(w) * row + col;
        // Any texel outside the flat array reads as 0 (transparent black). Since indexing is flat,
        // the right neighbour of the last column is the first texel of the next row.
        auto texel = [&](int64_t k) { return (k >= 0 && k < w * h) ? texels[size_t(k)] : 0u; };
        const uint32_t ts[4] = {texel(i), texel(i + 1), texel(i + w), texel(i + w + 1)};
        // Weights of the four neighbours in 16.16. Their sum is at most 0x10000.
        const uint32_t ws[4] = {((0x10000 - fx) * (0x10000 - fy)) >> 16, (fx * (0x10000 - fy)) >> 16,
                                ((0x10000 - fx) * fy) >> 16, (fx * fy) >> 16};
        uint32_t a = 0, r = 0, g = 0, b = 0;
        for (int k = 0; k < 4; ++k)
        {
            // Each weight is scaled by its texel's alpha. The colour sums are therefore
            // premultiplied, and the summed alpha stays within 0..255.
            const uint32_t wk = (ws[k] * (ts[k] >> 24)) >> 16;
            a += wk;
            r += ((ts[k] >> 16) & 0xFF) * wk;
            g += ((ts[k] >> 8) & 0xFF) * wk;
            b += (ts[k] & 0xFF) * wk;
        }
        // Colour sums drop 8 bits. Alpha is already 0..255 and goes straight into the top byte.
        const uint32_t want = a << 24 | (r >> 8) << 16 | (g >> 8) << 8 | (b >> 8);
        // Negative coordinates are passed as their unsigned bit patterns.
        ASSERT_EQ(RasterDetail::BilinearSample(tex, uint32_t(u), uint32_t(v)), want) << u << "," << v;
    }
}

TEST_F(RasterPixelTest, BilinearSampleEdgeCases)
{
    std::vector<uint32_t> tex(16 * 16, 0xFFFFFFFF);
    RasterTexture view{tex.data(), 16, 256};
    // At (3, 3) only the top-left weight survives: (0xFFFF x 0xFFFF) >> 16 = 0xFFFE. Then (0xFFFE
    // x 255) >> 16 = 254 for alpha and (255 x 254) >> 8 = 253 for colour.
    EXPECT_EQ(RasterDetail::BilinearSample(view, 3 << 16, 3 << 16), 0xFEFDFDFDu);
    // Midway, fx = fy = 0x8001. The weights are 16383, 16383, 16383 and 16385, each scaling 255 to
    // 63, so alpha is 252 = 0xFC and colour is (255 x 252) >> 8 = 251 = 0xFB.
    EXPECT_EQ(RasterDetail::BilinearSample(view, (3 << 16) + 0x8000, (3 << 16) + 0x8000), 0xFCFBFBFBu);
    // 2 x 2: blue, green / red, transparent white, sampled at its centre.
    const uint32_t quad[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x00FFFFFF};
    RasterTexture small{quad, 2, 4};
    // The same midway weights give 63 for each opaque texel and 0 for the transparent one. So
    // alpha is 189 and each channel is (255 x 63) >> 8 = 62.
    const uint32_t s = RasterDetail::BilinearSample(small, 0x8000, 0x8000);
    EXPECT_EQ(s >> 24, 189u);
    EXPECT_EQ((s >> 16) & 0xFF, 62u);
    EXPECT_EQ((s >> 8) & 0xFF, 62u);
    EXPECT_EQ(s & 0xFF, 62u);
    // Above row 0 the upper texels read 0 and the alpha falls off.
    const uint32_t nearTop = RasterDetail::BilinearSample(view, 3 << 16, uint32_t(-0x4000));
    const uint32_t furtherUp = RasterDetail::BilinearSample(view, 3 << 16, uint32_t(-0xC000));
    EXPECT_LT(nearTop >> 24, 0xFEu);
    EXPECT_LT(furtherUp >> 24, nearTop >> 24);
    // Packing.
    EXPECT_EQ(RasterDetail::Pack565(0xFF123456), 0x11AA);
    EXPECT_EQ(RasterDetail::Pack555(0xFF123456), 0x08CA);
    EXPECT_EQ(RasterDetail::Pack565(0xFFFFFFFF), 0xFFFF);
    EXPECT_EQ(RasterDetail::Pack555(0xFFFFFFFF), 0x7FFF);
}

// The 0x8888 blend divides by a multiply; it must agree with true division
// over every numerator and divisor it can meet.
TEST(RasterDivide, MultiplyMatchesDivisionOverTheWholeRange)
{
    // Divisors 1..256 and numerators up to 130560 bound the 0x8888 blend's numerator of at most
    // 130050 and its fa. That is about 33 million assertions, so this test is slow.
    for (uint32_t f = 1; f <= 256; ++f)
        for (uint32_t n = 0; n <= 255u * 256u * 2u; ++n)
            ASSERT_EQ(RasterDetail::DivideSmall(n, f), n / f) << n << "/" << f;
}

} // namespace
