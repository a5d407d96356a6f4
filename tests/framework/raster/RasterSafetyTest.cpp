// What the strip entry guarantees whatever it is given: nothing outside the
// clip rectangle is written (wild, huge and non-finite coordinates, every
// format and feature set), the clip rectangle's last column and row are drawn,
// and interpolated colours that stray past 0 or 255 leave no specks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/framework/raster/RasterTestSupport.h"

using namespace Vorn;
using namespace RasterTest;

namespace
{

constexpr uint32_t kSentinel = 0x5AC3A55C;

bool InClip(const Rect& clip, int x, int y)
{
    return x >= clip.mX && x < clip.mX + clip.mWidth && y >= clip.mY && y < clip.mY + clip.mHeight;
}

TEST(RasterSafety, NothingOutsideTheClipRectangleIsWritten)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto coordinate = [&](float extent) -> float {
        switch (rng() % 12)
        {
        case 0: return nan;
        case 1: return (rng() & 1) ? inf : -inf;
        case 2: return (rng() & 1) ? 1e30f : -1e30f;
        case 3: return (rng() & 1) ? 3.0e38f : -3.0e38f;
        case 4: return (unit(rng) - 0.5f) * 1e6f;
        case 5: return (unit(rng) - 0.5f) * 70000.0f;
        default: return (unit(rng) * 3.0f - 1.0f) * extent;
        }
    };
    std::vector<uint32_t> texels(13 * 7);
    for (uint32_t& t : texels)
        t = rng();
    const RasterSourceImage textures[] = {{texels.data(), 13, 7, false, false}, {texels.data(), 13, 7, true, true}};
    const Rect clip(16, 12, 64, 40);
    for (RasterFormat f : {RasterFormat8888, RasterFormat888, RasterFormat565, RasterFormat555})
        for (int round = 0; round < 400; ++round)
        {
            Canvas canvas(f, 96, 64, kSentinel);
            std::vector<TriVertex> strip(3 + rng() % 5);
            for (TriVertex& v : strip)
            {
                v.x = coordinate(96);
                v.y = coordinate(64);
                v.u = coordinate(2);
                v.v = coordinate(2);
                v.color = rng();
            }
            const int kind = int(rng() % 3);
            const RasterSourceImage* texture = kind == 2 ? nullptr : &textures[kind];
            const Color color = (rng() & 1) ? gColorWhite : Color(int(rng() & 0xFF), int(rng() & 0xFF),
                                                                   int(rng() & 0xFF), int(rng() & 0xFF));
            RasterizeTriangleStrip(clip, color, strip.data(), int(strip.size()), texture, canvas.Pixels(),
                                   canvas.pitch, f, rng() & 1, rng() & 1);
            const uint32_t sentinel = PixelSize(f) == 2 ? (kSentinel & 0xFFFF) : kSentinel;
            for (int y = 0; y < canvas.height; ++y)
                for (int x = 0; x < canvas.width; ++x)
                    if (!InClip(clip, x, y))
                    {
                        ASSERT_EQ(canvas.Get(x, y), sentinel) << "format 0x" << std::hex << f << std::dec << " round "
                                                              << round << " pixel " << x << "," << y;
                    }
        }
}

// A triangle covering the whole clip rectangle fills it, its last column and
// row included, and nothing next to it.
TEST(RasterSafety, ClipRectangleIsFilledToItsLastColumnAndRow)
{
    const Rect clip(0, 0, 100, 50);
    const std::vector<TriVertex> strip = {{-10, -10, 0, 0, 0xFFFFFFFF}, {300, -10, 0, 0, 0xFFFFFFFF},
                                          {-10, 200, 0, 0, 0xFFFFFFFF}};
    Canvas canvas(RasterFormat8888, 110, 60, 0);
    RasterizeTriangleStrip(clip, gColorWhite, strip.data(), 3, nullptr, canvas.Pixels(), canvas.pitch,
                           RasterFormat8888, false, true);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 110; ++x)
            ASSERT_EQ(canvas.Get(x, y), InClip(clip, x, y) ? 0xFFFFFFFFu : 0u) << x << "," << y;

    // An image-sized quad drawn at a whole position, shifted by half a pixel
    // as the image layer does, fills the destination exactly.
    std::vector<uint32_t> texels(8 * 6);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | uint32_t(i);
    const RasterSourceImage image{texels.data(), 8, 6, false, false};
    const std::vector<TriVertex> quad = {{-0.5f, -0.5f, 0, 0}, {7.5f, -0.5f, 1, 0}, {-0.5f, 5.5f, 0, 1},
                                         {7.5f, 5.5f, 1, 1}};
    Canvas target(RasterFormat8888, 8, 6, 0);
    RasterizeTriangleStrip(Rect(0, 0, 8, 6), gColorWhite, quad.data(), 4, &image, target.Pixels(), target.pitch,
                           RasterFormat8888, false, false);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(target.Get(x, y), texels[size_t(y * 8 + x)]) << x << "," << y;
}

// Triangles whose vertex channels run between 0 and 255: where the walk's
// truncations carry a channel a little below 0 it must not read as 65535 (an
// opaque speck, or a full-red one), and a channel a hair above 255 must not
// wrap to 0.
TEST(RasterSafety, StrayChannelsLeaveNoSpecks)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> pos(0.0, 64.0);
    std::vector<uint32_t> white(16 * 16, 0xFFFFFFFF);
    RasterTexture texture{white.data(), 16, 256};
    // Alpha from 0 to 255 over white; red from 0 to 255 and from 255 to 0.
    const uint32_t sets[3][3] = {{0x00FFFFFF, 0x00FFFFFF, 0xFFFFFFFF},
                                 {0xFF000000, 0xFF000000, 0xFFFF0000},
                                 {0xFFFF0000, 0xFFFF0000, 0xFF000000}};
    int checked = 0;
    for (int index : {4, 6, 20, 22, 28, 30})
        for (int set = 0; set < 3; ++set)
            for (int round = 0; round < 300; ++round)
            {
                RasterVertex v[3];
                double px[3], py[3];
                uint32_t colors[3];
                for (int k = 0; k < 3; ++k)
                {
                    // Vertices a few 1/65536 below whole rows: the rows next to
                    // them are sampled where a channel is nearly its vertex
                    // value, and the truncations can carry it past the end.
                    px[k] = std::round(pos(rng));
                    py[k] = std::round(pos(rng)) + double(1 + rng() % 3) / 65536.0;
                    colors[k] = sets[set][(k + round) % 3];
                    v[k] = MakeVertex(px[k], py[k], 2.5, 2.5, colors[k]);
                }
                const double det = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
                if (std::fabs(det) < 1.0)
                    continue;
                Canvas canvas(RasterFormat8888, 66, 66, 0);
                gTriangleRasterizers[index](v, canvas.Pixels(), canvas.pitch, texture, {255, 255, 255, 255});
                for (int y = 0; y < 66; ++y)
                    for (int x = 0; x < 66; ++x)
                    {
                        const uint32_t p = canvas.Get(x, y);
                        if (p == 0)
                            continue;
                        // The exact channel values at the pixel.
                        double w[3];
                        w[1] = ((x - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (y - py[0])) / det;
                        w[2] = ((px[1] - px[0]) * (y - py[0]) - (x - px[0]) * (py[1] - py[0])) / det;
                        w[0] = 1 - w[1] - w[2];
                        double alpha = 0, red = 0;
                        for (int k = 0; k < 3; ++k)
                        {
                            alpha += w[k] * double(colors[k] >> 24);
                            red += w[k] * double((colors[k] >> 16) & 0xFF);
                        }
                        ++checked;
                        if (set == 0 && (p >> 24) == 0xFF)
                        {
                            ASSERT_GT(alpha, 200.0) << "index " << index << " speck at " << x << "," << y;
                        }
                        if (set > 0)
                        {
                            ASSERT_NEAR(double((p >> 16) & 0xFF), red, 8.0)
                                << "index " << index << " set " << set << " at " << x << "," << y;
                        }
                    }
            }
    EXPECT_GT(checked, 10000);
}

} // namespace
