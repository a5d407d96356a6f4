// Textures drawn one texel to a pixel through the strip entry: every pixel
// must show the texel it covers, whatever the sides (not only powers of two),
// on whole pixels (where every sample falls on a texel's left or top edge)
// and half a pixel up and left (on texel centres, as the image layer places
// images), as a strip of four or as two separate triangles, clipped at any
// edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/framework/raster/RasterTestSupport.h"

using namespace Vorn;
using namespace RasterTest;

namespace
{

constexpr int kCanvas = 120;
constexpr uint32_t kBackground = 0xFF204060;
// Sides of no power of two, so the texture positions given as fractions of
// its size are not all exact floats.
constexpr int kTextureWidth = 100, kTextureHeight = 90;

struct TexelCase
{
    int x, y;   // top-left pixel of the quad
    int w, h;   // sides in pixels and in texels
    int u, v;   // first texel
    Rect clip;
};

// Every texel names its own column and row; the translucent texture has
// texels of alpha 0 in a checker of 3 x 2 cells, the rest opaque.
uint32_t TexelAt(int theColumn, int theRow, bool theTransparent)
{
    const bool hole = theTransparent && ((theColumn / 3 + theRow / 2) % 2 == 0);
    return (hole ? 0x00000000u : 0xFF000000u) | uint32_t(theColumn) << 8 | uint32_t(theRow);
}

std::string Describe(const TexelCase& c, bool theShifted, bool theStrip, bool theTransparent)
{
    std::ostringstream s;
    s << c.w << "x" << c.h << " at " << c.x << "," << c.y << " texel " << c.u << "," << c.v << " clip " << c.clip.mX
      << "," << c.clip.mY << " " << c.clip.mWidth << "x" << c.clip.mHeight << (theShifted ? " shifted" : " whole")
      << (theStrip ? " strip" : " triangles") << (theTransparent ? " alpha 0/255" : " opaque");
    return s.str();
}

TEST(RasterTexel, OneTexelToAPixelShowsEveryTexelOnce)
{
    InitRasterizerTable();
    for (bool transparent : {false, true})
    {
        std::vector<uint32_t> texels(size_t(kTextureWidth) * kTextureHeight);
        for (int r = 0; r < kTextureHeight; ++r)
            for (int c = 0; c < kTextureWidth; ++c)
                texels[size_t(r) * kTextureWidth + size_t(c)] = TexelAt(c, r, transparent);
        const RasterSourceImage image{texels.data(), kTextureWidth, kTextureHeight, false, transparent};

        const Rect whole(0, 0, kCanvas, kCanvas);
        const std::vector<TexelCase> cases = {
            {5, 7, 1, 1, 0, 0, whole},           {5, 7, 1, 1, 42, 17, whole},        {10, 10, 3, 5, 0, 0, whole},
            {10, 10, 7, 7, 13, 11, whole},       {2, 3, 100, 9, 0, 0, whole},        {4, 1, 9, 90, 91, 0, whole},
            {20, 20, 33, 64, 67, 26, whole},     {20, 20, 64, 33, 36, 57, whole},    {30, 30, 13, 1, 5, 89, whole},
            {30, 30, 1, 13, 99, 5, whole},       {0, 0, 99, 89, 1, 1, whole},        {40, 50, 32, 16, 7, 9, whole},
            {10, 10, 57, 41, 3, 4, Rect(25, 0, kCanvas, kCanvas)},  // cut on the left
            {10, 10, 57, 41, 3, 4, Rect(0, 0, 50, kCanvas)},        // on the right
            {10, 10, 57, 41, 3, 4, Rect(0, 23, kCanvas, kCanvas)},  // at the top
            {10, 10, 57, 41, 3, 4, Rect(0, 0, kCanvas, 37)},        // at the bottom
            {10, 10, 57, 41, 3, 4, Rect(17, 19, 31, 27)},           // on every side
            {-9, -5, 45, 31, 20, 30, whole},     {90, 95, 45, 31, 20, 30, whole},    // past the destination
        };
        for (const TexelCase& c : cases)
            for (bool shifted : {false, true})
                for (bool strip : {true, false})
                {
                    Canvas canvas(RasterFormat8888, kCanvas, kCanvas, kBackground);
                    const float shift = shifted ? -0.5f : 0.0f;
                    const float x0 = float(c.x) + shift, y0 = float(c.y) + shift;
                    const float x1 = float(c.x + c.w) + shift, y1 = float(c.y + c.h) + shift;
                    const float u0 = float(c.u) / kTextureWidth, v0 = float(c.v) / kTextureHeight;
                    const float u1 = float(c.u + c.w) / kTextureWidth, v1 = float(c.v + c.h) / kTextureHeight;
                    const TriVertex tl(x0, y0, u0, v0), tr(x1, y0, u1, v0), bl(x0, y1, u0, v1), br(x1, y1, u1, v1);
                    if (strip)
                    {
                        const TriVertex quad[4] = {tl, tr, bl, br};
                        RasterizeTriangleStrip(c.clip, gColorWhite, quad, 4, &image, canvas.Pixels(), canvas.pitch,
                                               RasterFormat8888, false, false);
                    }
                    else
                    {
                        // As a quad reaches the strip entry from textured
                        // triangle drawing: one triangle at a time.
                        const TriVertex first[3] = {tl, tr, bl};
                        const TriVertex second[3] = {tr, br, bl};
                        for (const TriVertex* triangle : {first, second})
                            RasterizeTriangleStrip(c.clip, gColorWhite, triangle, 3, &image, canvas.Pixels(),
                                                   canvas.pitch, RasterFormat8888, false, false);
                    }

                    const int left = std::max({c.x, c.clip.mX, 0});
                    const int top = std::max({c.y, c.clip.mY, 0});
                    const int right = std::min({c.x + c.w, c.clip.mX + c.clip.mWidth, kCanvas});
                    const int bottom = std::min({c.y + c.h, c.clip.mY + c.clip.mHeight, kCanvas});
                    int wrong = 0;
                    std::string first;
                    for (int y = 0; y < kCanvas; ++y)
                        for (int x = 0; x < kCanvas; ++x)
                        {
                            uint32_t expected = kBackground;
                            if (x >= left && x < right && y >= top && y < bottom)
                            {
                                const uint32_t texel = TexelAt(x - c.x + c.u, y - c.y + c.v, transparent);
                                if (texel >> 24 != 0)
                                    expected = texel;
                            }
                            if (canvas.Get(x, y) != expected && wrong++ == 0)
                            {
                                std::ostringstream s;
                                s << "pixel " << x << "," << y << " is " << std::hex << canvas.Get(x, y)
                                  << ", expected " << expected;
                                first = s.str();
                            }
                        }
                    EXPECT_EQ(wrong, 0) << Describe(c, shifted, strip, transparent) << ": " << first;
                }
    }
}

} // namespace
