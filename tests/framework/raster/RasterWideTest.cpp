// Spans are drawn eight pixels at a time where the processor allows it; the
// result must be the pixel-by-pixel result to the bit. Random triangles with
// random textures, vertex colours, modulation and destinations are drawn
// both ways and compared.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "framework/raster/RasterSpan.h"
#include "platform/os/SimdLevel.h"
#include "tests/framework/raster/RasterTestSupport.h"

using namespace Vorn;
using namespace RasterTest;

namespace
{

template <class Rule>
struct PixelByPixel : Rule
{
    using Rule::Rule;
    static constexpr bool kWide = false;
};

// One random round: texels (one in theOpaqueEvery made opaque, one in five
// faint), a modulation colour and a triangle of random vertex colours.
struct Round
{
    RasterColor color;
    RasterVertex v[3];
};

Round RandomRound(std::mt19937& rng, std::vector<uint32_t>& texels, std::uniform_real_distribution<double>& pos,
                  std::uniform_real_distribution<double>& tex, uint32_t theOpaqueEvery)
{
    for (uint32_t& t : texels)
    {
        t = rng();
        if (rng() % theOpaqueEvery == 0)
            t |= 0xFF000000u;
        if (rng() % 5 == 0)
            t &= 0x07FFFFFFu;
    }
    auto channel = [&]() { return (rng() % 3 == 0) ? 255 : int32_t(rng() & 0xFF); };
    Round r;
    r.color = {channel(), channel(), channel(), channel()};
    for (RasterVertex& x : r.v)
    {
        uint32_t c = rng();
        if (rng() % 2)
            c |= 0xFF000000u;
        x = MakeVertex(pos(rng), pos(rng), tex(rng), tex(rng), c);
    }
    return r;
}

template <int Format, int Features>
void CompareFamily(std::mt19937& rng)
{
    using Rule = RasterDetail::TexturedRule<Format, Features>;
    using Pixel = typename Rule::Pixel;
    std::uniform_real_distribution<double> pos(-2.0, 42.0);
    std::uniform_real_distribution<double> tex(-4.0, 20.0);
    std::vector<uint32_t> texels(16 * 16);
    for (int round = 0; round < 60; ++round)
    {
        const Round r = RandomRound(rng, texels, pos, tex, 4);
        const RasterTexture texture{texels.data(), 16, uint32_t(texels.size())};
        const RasterColor& color = r.color;
        const RasterVertex* v = r.v;
        // Half the rounds on opaque destinations (the 0x8888 blend's wide
        // case), half on any.
        const bool opaqueDest = round % 2 == 0;
        std::vector<Pixel> wide(44 * 44), single;
        for (Pixel& p : wide)
        {
            uint32_t x = rng();
            if (opaqueDest && sizeof(Pixel) == 4)
                x |= 0xFF000000u;
            p = Pixel(x);
        }
        single = wide;
        const Rule rule(texture, color);
        const PixelByPixel<Rule> scalar(texture, color);
        if (rule.DrawsNothing())
            continue;
        RasterDetail::WalkTriangle(v, wide.data() + 44 * 2 + 2, 44 * int(sizeof(Pixel)), rule);
        RasterDetail::WalkTriangle(v, single.data() + 44 * 2 + 2, 44 * int(sizeof(Pixel)), scalar);
        for (size_t i = 0; i < wide.size(); ++i)
            ASSERT_EQ(wide[i], single[i]) << std::hex << "format 0x" << Format << " features 0x" << Features
                                          << std::dec << " round " << round << " pixel " << i % 44 << ","
                                          << i / 44;
    }
}

template <int Format>
void CompareGouraud(std::mt19937& rng)
{
    using Rule = RasterDetail::GouraudRule<Format>;
    using Pixel = typename Rule::Pixel;
    std::uniform_real_distribution<double> pos(-2.0, 42.0);
    for (int round = 0; round < 100; ++round)
    {
        RasterVertex v[3];
        for (RasterVertex& r : v)
        {
            uint32_t c = rng();
            if (rng() % 3 == 0)
                c |= 0xFF000000u;
            if (rng() % 3 == 0)
                c &= 0x0FFFFFFFu;
            r = MakeVertex(pos(rng), pos(rng), 0, 0, c);
        }
        std::vector<Pixel> wide(44 * 44), single;
        for (Pixel& p : wide)
        {
            uint32_t x = rng();
            if (round % 2 == 0 && sizeof(Pixel) == 4)
                x |= 0xFF000000u;
            p = Pixel(x);
        }
        single = wide;
        RasterDetail::WalkTriangle(v, wide.data() + 44 * 2 + 2, 44 * int(sizeof(Pixel)), Rule{});
        RasterDetail::WalkTriangle(v, single.data() + 44 * 2 + 2, 44 * int(sizeof(Pixel)), PixelByPixel<Rule>{});
        for (size_t i = 0; i < wide.size(); ++i)
            ASSERT_EQ(wide[i], single[i]) << std::hex << "format 0x" << Format << std::dec << " round " << round
                                          << " pixel " << i % 44 << "," << i / 44;
    }
}

template <int Format, int... Features>
void CompareFormat(std::mt19937& rng)
{
    (CompareFamily<Format, Features>(rng), ...);
    CompareGouraud<Format>(rng);
}

TEST(RasterWide, EightAtATimeMatchesPixelByPixel)
{
    std::mt19937 rng(4242);
    CompareFormat<0x8888, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31>(rng);
    CompareFormat<0x888, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31>(rng);
    CompareFormat<0x565, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31>(rng);
    CompareFormat<0x555, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31>(rng);
}

} // namespace

// The tables built for AVX2 and for AVX-512 beside the baseline table, each
// where the processor has it.
class RasterWideAvx2 : public testing::Test
{
protected:
    struct Build
    {
        const char* name;
        TriangleRasterizer table[RasterTableSize] = {};
        RectangleRasterizer rectangles[RasterTableSize] = {};
    };

    void SetUp() override
    {
        if (!RasterDetail::RasterHasAvx2())
            GTEST_SKIP() << "no AVX2";
        RasterDetail::FillRasterizerTable(base, baseRectangles, RasterDetail::RasterIsa::Baseline);
        builds.push_back(std::make_unique<Build>(Build{"AVX2"}));
        RasterDetail::FillRasterizerTable(builds.back()->table, builds.back()->rectangles,
                                          RasterDetail::RasterIsa::Avx2);
        if (RasterDetail::RasterHasAvx512())
        {
            builds.push_back(std::make_unique<Build>(Build{"AVX-512"}));
            RasterDetail::FillRasterizerTable(builds.back()->table, builds.back()->rectangles,
                                              RasterDetail::RasterIsa::Avx512);
        }
    }
    TriangleRasterizer base[RasterTableSize] = {};
    RectangleRasterizer baseRectangles[RasterTableSize] = {};
    std::vector<std::unique_ptr<Build>> builds;
};

// Each wide table against the baseline table, entry by entry, on random
// triangles, textures, colours and destinations of every format.
TEST_F(RasterWideAvx2, TableMatchesTheBaseline)
{
    for (const auto& build : builds)
    {
        SCOPED_TRACE(build->name);
        const TriangleRasterizer* wide = build->table;
        std::mt19937 rng(2024);
        std::uniform_real_distribution<double> pos(0.0, 71.0); // inside the canvas, as the clipper leaves them
        std::uniform_real_distribution<double> tex(-6.0, 40.0);
        std::vector<uint32_t> texels(32 * 32);
        for (int entry = 0; entry < RasterTableSize; ++entry)
        {
            const RasterFormat formats[4] = {RasterFormat8888, RasterFormat888, RasterFormat565, RasterFormat555};
            const RasterFormat format = formats[entry / 32];
            for (int round = 0; round < 12; ++round)
            {
                const Round r = RandomRound(rng, texels, pos, tex, 3);
                const RasterTexture texture{texels.data(), 32, uint32_t(texels.size())};
                const uint32_t fill = round % 2 == 0 ? (rng() | 0xFF000000u) : rng();
                Canvas a(format, 72, 72, fill), b(format, 72, 72, fill);
                base[entry](r.v, a.Pixels(), a.pitch, texture, r.color);
                wide[entry](r.v, b.Pixels(), b.pitch, texture, r.color);
                for (int y = 0; y < 72; ++y)
                    for (int x = 0; x < 72; ++x)
                        ASSERT_EQ(a.Get(x, y), b.Get(x, y))
                            << "entry " << entry << " round " << round << " at " << x << "," << y << " fill "
                            << std::hex << fill;
            }
        }
    }
}

// The AVX2 build draws the nearest families and the Gouraud fills on 32-bit
// destinations, and the opaque family on every format, a whole span at a
// time: texels read straight along a row (upright, one texel per
// pixel), gathered where the span stays inside the texture or checked one by
// one where it does not, the last group of a span under a lane mask, a group
// over translucent destination pixels drawn pixel by pixel, and colours held
// to 0..255 where they leave that range; sixteen pixels a group in the
// AVX-512 build. Each against the baseline, to the bit.
TEST_F(RasterWideAvx2, SpansMatchTheBaseline)
{
    for (const auto& build : builds)
    {
        SCOPED_TRACE(build->name);
        const TriangleRasterizer* wide = build->table;
        std::mt19937 rng(77);
        std::vector<uint32_t> texels(32 * 32);
        for (uint32_t& t : texels)
        {
            t = rng();
            if (rng() % 3 == 0)
                t |= 0xFF000000u;
            if (rng() % 4 == 0)
                t &= 0x08FFFFFFu;
        }
        // The texture square with sides of a power of two, or 24 x 40 over
        // the same texels (every other round).
        const RasterTexture squareTexture{texels.data(), 32, uint32_t(texels.size())};
        const RasterTexture narrowTexture{texels.data(), 24, 24 * 40};
        RasterTexture texture = squareTexture;

        // A quad (two triangles): corners placed by a turn about its centre,
        // texture positions from (u0, v0) across theTexels texels.
        struct Shape
        {
            const char* name;
            double x, y, width, height, angle;
            double u0, v0, texelsAcross, texelsDown;
        };
        const Shape shapes[] = {
            {"a texture row per span", 3, 2, 32, 32, 0, 0, 0, 32, 32},
            {"scaled inside the texture", 1, 1, 50, 40, 0, 1.5, 2.5, 28, 27},
            {"turned past the texture's edges", 8, 10, 40, 40, 30, -3, -2, 38, 36},
            {"narrow, turned inside", 20, 3, 5, 50, 12, 4, 1, 3, 30},
            // Every pixel inside the texture, the lanes past a span's end
            // outside it.
            {"turned, its edges on the texture's", 8, 10, 40, 40, 25, 0, 0, 32, 32},
        };
        constexpr int kShapes = int(std::size(shapes));
        const int widths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 23, 31, 33};
        auto draw = [&](TriangleRasterizer theEntry, Canvas& theCanvas, const Shape& s, const uint32_t* theColors,
                        const RasterColor& theModulation, bool theOutOfRange) {
            const double c = std::cos(s.angle * 3.14159265358979 / 180), n = std::sin(s.angle * 3.14159265358979 / 180);
            const double cx = s.x + s.width / 2, cy = s.y + s.height / 2;
            RasterVertex corner[4];
            for (int k = 0; k < 4; ++k)
            {
                const double lx = (k & 1 ? 0.5 : -0.5) * s.width, ly = (k & 2 ? 0.5 : -0.5) * s.height;
                corner[k] = MakeVertex(cx + lx * c - ly * n, cy + lx * n + ly * c, s.u0 + (k & 1) * s.texelsAcross,
                                       s.v0 + (k >> 1) * s.texelsDown, theColors[k]);
                if (theOutOfRange)
                {
                    // Channels pushed past 0..255, so the spans need their clamps.
                    corner[k].a += (k & 1) ? 0x200000 : -0x200000;
                    corner[k].g += (k & 2) ? 0x300000 : -0x100000;
                }
            }
            const RasterVertex first[3] = {corner[0], corner[1], corner[2]};
            const RasterVertex second[3] = {corner[1], corner[3], corner[2]};
            theEntry(first, theCanvas.Pixels(), theCanvas.pitch, texture, theModulation);
            theEntry(second, theCanvas.Pixels(), theCanvas.pitch, texture, theModulation);
        };
        const RasterFormat formats[4] = {RasterFormat8888, RasterFormat888, RasterFormat565, RasterFormat555};
        // The Gouraud fills (plain and modulated) and the nearest families.
        const int families[] = {RasterVertexColors, RasterVertexColors | RasterModulated, 16, 18, 20, 22, 24, 26, 28,
                                30};
        for (int block = 0; block < 4; ++block)
            for (int features : families)
            {
                const int entry = block * 32 + features;
                const RasterFormat format = formats[block];
                for (int round = 0; round < 30; ++round)
                {
                    Shape shape = shapes[round % kShapes];
                    if (round >= 10 && round < 20)
                        shape.width = widths[rng() % std::size(widths)];
                    uint32_t colors[4];
                    for (uint32_t& c : colors)
                        c = rng() | (rng() % 2 ? 0xFF000000u : 0);
                    // Some quads of one alpha at the fill's thresholds: 8 and
                    // below leave the pixels, above 240 is opaque.
                    if (round % 6 == 5)
                    {
                        const uint32_t alpha[] = {8, 9, 240, 241};
                        const uint32_t a = alpha[rng() % 4] << 24;
                        for (uint32_t& c : colors)
                            c = (c & 0x00FFFFFFu) | a;
                    }
                    const RasterColor modulation = {int32_t(rng() & 0xFF), int32_t(rng() & 0xFF),
                                                    int32_t(rng() & 0xFF), 255};
                    // Destinations: opaque; opaque with every 5th pixel
                    // translucent; anything.
                    const int kind = round % 3;
                    Canvas a(format, 64, 64, 0xFF204060u), b(format, 64, 64, 0xFF204060u);
                    for (int y = 0; y < 64; ++y)
                        for (int x = 0; x < 64; ++x)
                        {
                            uint32_t p = rng() | 0xFF000000u;
                            if (kind == 2 || (kind == 1 && (x + 3 * y) % 5 == 0))
                                p &= 0x7FFFFFFFu;
                            a.Set(x, y, p);
                            b.Set(x, y, p);
                        }
                    const bool outOfRange = round >= 20;
                texture = round % 2 ? narrowTexture : squareTexture;
                    draw(base[entry], a, shape, colors, modulation, outOfRange);
                    draw(wide[entry], b, shape, colors, modulation, outOfRange);
                    for (int y = 0; y < 64; ++y)
                        for (int x = 0; x < 64; ++x)
                            ASSERT_EQ(a.Get(x, y), b.Get(x, y))
                                << "entry " << entry << " round " << round << " (" << shape.name << ", width "
                                << shape.width << ") at " << x << "," << y;
                }
            }
    }
}

// Under a lower level the wider builds are not taken: asked for AVX-512, the
// table holds the variants of the level in force.
TEST(RasterSimdLevel, TheTableTakesNoBuildAboveTheLevelInForce)
{
    using RasterDetail::RasterIsa;
    struct Case
    {
        SimdLevel level;
        RasterIsa expected;
    };
    const Case kCases[] = {{SimdLevel::Baseline, RasterIsa::Baseline},
                           {SimdLevel::Avx2, RasterIsa::Avx2},
                           {SimdLevel::Avx512, RasterIsa::Avx512}};
    const SimdLevel aBefore = GetSimdLevel();
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(SimdLevelName(c.level));
        if (static_cast<int>(GetProcessorSimdLevel()) < static_cast<int>(c.level))
            continue;
        SetSimdLevelForTests(c.level);
        EXPECT_EQ(RasterDetail::RasterHasAvx2(), c.level != SimdLevel::Baseline);
        EXPECT_EQ(RasterDetail::RasterHasAvx512(), c.level == SimdLevel::Avx512);
        auto widest = std::make_unique<TriangleRasterizer[]>(RasterTableSize);
        auto widestRectangles = std::make_unique<RectangleRasterizer[]>(RasterTableSize);
        RasterDetail::FillRasterizerTable(widest.get(), widestRectangles.get(), RasterIsa::Avx512);
        // The expected build, filled with the processor's full level.
        SetSimdLevelForTests(SimdLevel::Avx512);
        auto expected = std::make_unique<TriangleRasterizer[]>(RasterTableSize);
        auto expectedRectangles = std::make_unique<RectangleRasterizer[]>(RasterTableSize);
        RasterDetail::FillRasterizerTable(expected.get(), expectedRectangles.get(), c.expected);
        for (int entry = 0; entry < RasterTableSize; ++entry)
        {
            EXPECT_EQ(widest[entry], expected[entry]) << "entry " << entry;
            EXPECT_EQ(widestRectangles[entry], expectedRectangles[entry]) << "entry " << entry;
        }
    }
    SetSimdLevelForTests(aBefore);
}
