// The upright path of the strip entry: a quad on whole pixels with the
// texture one texel to a pixel is drawn row by row, and must give the same
// pixels, to the bit, as its two triangles drawn through the clipper and the
// variant table.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/framework/raster/RasterTestSupport.h"

using namespace Vorn;
using namespace RasterTest;

namespace
{

constexpr int kCanvas = 200;

// A strip vertex as the strip entry converts it.
RasterVertex Convert(const TriVertex& p, int theTextureWidth, int theTextureHeight)
{
    RasterVertex r{};
    r.x = int32_t(p.x * 65536.0f);
    r.y = int32_t(p.y * 65536.0f);
    r.u = int32_t(p.u * float(theTextureWidth) * 65536.0f);
    r.v = int32_t(p.v * float(theTextureHeight) * 65536.0f);
    return r;
}

struct Shape
{
    float x, y;     // top-left corner
    float w, h;     // sides in pixels
    float u, v;     // first texel
    float tw, th;   // texels across and down
};

// Texels of every kind the rules tell apart: transparent, faint (8 and
// less), translucent, nearly opaque (240 and more) and opaque, in runs and
// alone.
std::vector<uint32_t> MakeTexels(std::mt19937& theRandom, int theCount)
{
    std::vector<uint32_t> t(static_cast<size_t>(theCount));
    const uint32_t alphas[] = {0, 0, 5, 8, 9, 100, 200, 239, 240, 250, 255, 255, 255};
    uint32_t alpha = 255;
    for (uint32_t& texel : t)
    {
        if (theRandom() % 5 == 0)
            alpha = alphas[theRandom() % (sizeof alphas / sizeof alphas[0])];
        texel = alpha << 24 | (theRandom() & 0xFFFFFF);
    }
    return t;
}

TEST(RasterUpright, QuadsMatchTheirTwoTriangles)
{
    InitRasterizerTable();
    std::mt19937 random(34);
    constexpr int kTextureWidth = 128, kTextureHeight = 64;
    const std::vector<uint32_t> texels = MakeTexels(random, kTextureWidth * kTextureHeight);
    const RasterSourceImage image{texels.data(), kTextureWidth, kTextureHeight, true, true};
    const RasterSourceImage opaqueImage{texels.data(), kTextureWidth, kTextureHeight, false, false};
    const RasterTexture texture{texels.data(), kTextureWidth, uint32_t(texels.size())};

    // Upright, one texel a pixel, sides of any length (the upright path, cut
    // to the clip where it reaches past it); beside them the shapes it must
    // leave to the triangles: half pixels, scaled, past the texture, and
    // turned corners.
    const std::vector<Shape> shapes = {
        {10, 10, 64, 64, 0, 0, 64, 64},    {3, 7, 1, 1, 5, 5, 1, 1},          {0, 0, 128, 64, 0, 0, 128, 64},
        {17, 29, 8, 32, 40, 16, 8, 32},    {50, 60, 16, 2, 100, 60, 16, 2},   {kCanvas - 32, kCanvas - 16, 32, 16, 96, 48, 32, 16},
        {20, 30, 60, 40, 0, 0, 60, 40},    {20.5f, 30, 64, 32, 0, 0, 64, 32}, {20, 30.5f, 64, 32, 0, 0, 64, 32},
        {20, 30, 64, 32, 0.5f, 0, 64, 32}, {20, 30, 64, 32, 0, 0, 32, 32},    {20, 30, 64, 32, 96, 0, 64, 32},
        {kCanvas - 16, 10, 32, 32, 0, 0, 32, 32}, {-8, 10, 32, 32, 0, 0, 32, 32}, {20, 30, 64, 64, 0, 16, 64, 64},
        {7, 9, 37, 23, 91, 41, 37, 23},    {-5, kCanvas - 20, 45, 27, 3, 5, 45, 27}, {150, -7, 61, 19, 67, 45, 61, 19},
    };
    const Rect clips[] = {Rect(0, 0, kCanvas, kCanvas), Rect(13, 21, 150, 140)};
    const RasterFormat formats[] = {RasterFormat8888, RasterFormat888, RasterFormat565, RasterFormat555};
    const Color colors[] = {gColorWhite, Color(230, 200, 180, 210), Color(255, 255, 255, 128), Color(10, 20, 30, 0)};
    // Destinations: opaque, and (0x8888) with translucent pixels, which the
    // wide blends leave to the pixel rule.
    std::vector<Canvas> backgrounds;
    for (RasterFormat format : formats)
    {
        Canvas& canvas = backgrounds.emplace_back(format, kCanvas, kCanvas, 0);
        for (int y = 0; y < kCanvas; ++y)
            for (int x = 0; x < kCanvas; ++x)
            {
                uint32_t p = random();
                if (format == RasterFormat8888 && (x + y) % 7 != 0)
                    p |= 0xFF000000u;
                canvas.Set(x, y, PixelSize(format) == 2 ? p & 0xFFFF : p);
            }
    }
    for (const RasterFormat& format : formats)
        for (bool blended : {true, false})
            for (const Color& color : colors)
                for (size_t s = 0; s < shapes.size() * 2; ++s)
                {
                    const Rect& clip = clips[s % 2];
                    const Shape& q = shapes[s / 2];
                    Canvas fast = backgrounds[size_t(&format - formats)];
                    Canvas walked = fast;
                    Canvas split = fast;
                    const float u0 = q.u / kTextureWidth, v0 = q.v / kTextureHeight;
                    const float u1 = (q.u + q.tw) / kTextureWidth, v1 = (q.v + q.th) / kTextureHeight;
                    const TriVertex strip[4] = {TriVertex(q.x, q.y, u0, v0, 0xFFFFFFFF),
                                                TriVertex(q.x + q.w, q.y, u1, v0, 0xFFFFFFFF),
                                                TriVertex(q.x, q.y + q.h, u0, v1, 0xFFFFFFFF),
                                                TriVertex(q.x + q.w, q.y + q.h, u1, v1, 0xFFFFFFFF)};
                    const RasterSourceImage* source = blended ? &image : &opaqueImage;
                    RasterizeTriangleStrip(clip, color, strip, 4, source, fast.bytes.data(), fast.pitch, format, false,
                                           false);

                    // The same quad as two strips of one triangle each: cut
                    // by the clipper and walked.
                    const TriVertex first[3] = {strip[0], strip[1], strip[2]};
                    const TriVertex second[3] = {strip[1], strip[3], strip[2]};
                    for (const TriVertex* triangle : {first, second})
                        RasterizeTriangleStrip(clip, color, triangle, 3, source, split.bytes.data(), split.pitch,
                                               format, false, false);
                    ASSERT_EQ(fast.bytes, split.bytes)
                        << "format " << std::hex << format << std::dec << " blended " << blended << " shape " << s / 2
                        << " clip " << s % 2;

                    // And straight through the table (the shapes inside the
                    // clip only: the others are cut by the clipper first).
                    if (s % 2 != 0 || q.x < 0 || q.x + q.w > kCanvas || q.y < 0 || q.y + q.h > kCanvas)
                        continue;
                    RasterVertex v[4];
                    for (int k = 0; k < 4; ++k)
                        v[k] = Convert(strip[k], kTextureWidth, kTextureHeight);
                    const RasterColor rc{color.mAlpha, color.mRed, color.mGreen, color.mBlue};
                    const bool modulated = color != gColorWhite;
                    const RasterVertex upper[3] = {v[0], v[1], v[2]};
                    const RasterVertex lower[3] = {v[1], v[3], v[2]};
                    DispatchTriangle(true, blended, false, modulated, false, upper, walked.bytes.data(), walked.pitch,
                                     texture, rc, format);
                    DispatchTriangle(true, blended, false, modulated, false, lower, walked.bytes.data(),
                                     walked.pitch, texture, rc, format);
                    ASSERT_EQ(fast.bytes, walked.bytes)
                        << "format " << std::hex << format << std::dec << " blended " << blended << " colour "
                        << color.mRed << "," << color.mGreen << "," << color.mBlue << "," << color.mAlpha << " shape "
                        << s / 2;
                }
}

} // namespace
