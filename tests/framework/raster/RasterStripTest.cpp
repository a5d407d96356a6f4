// The variant table, its dispatch, the polygon clipper and the strip entry.
// The strip tests put recording functions into the table to see exactly
// which triangles reach which entry with which fixed-point vertices.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "tests/framework/raster/RasterTestSupport.h"

using namespace Vorn;
using namespace RasterTest;

namespace
{

// ---------------------------------------------------------------------------
// Table and dispatch.

TEST(RasterTable, IndicesFollowFormatBaseAndFeatureBits)
{
    // Each index is the format's base (8888 at 0, 888 at 32, 565 at 64, 555 at 96) plus 16, 8, 4,
    // 2 and 1 for the five flags in argument order; here 32 + 16 + 8 + 2 + 1 = 59.
    EXPECT_EQ(RasterTableIndex(RasterFormat888, true, true, false, true, true), 59);
    EXPECT_EQ(RasterTableIndex(RasterFormat565, false, false, true, false, false), 68);
    EXPECT_EQ(RasterTableIndex(RasterFormat565, false, false, true, false, true), 69);
    EXPECT_EQ(RasterTableIndex(RasterFormat8888, true, true, true, true, true), 31);
    EXPECT_EQ(RasterTableIndex(RasterFormat555, true, false, false, false, false), 112);
    // Format values outside the four known ones fall back to the 8888 base of 0, so only the flags
    // count: 16 + 4 + 1 = 21.
    for (RasterFormat other : {0, 1, 0x1555, -1, 0x8889})
        EXPECT_EQ(RasterTableIndex(other, true, false, true, false, true), 21) << other;
}

TEST(RasterTable, SharedAndDistinctVariants)
{
    // Filling the table first matters because other tests overwrite the global entries.
    InitRasterizerTable();
    std::set<TriangleRasterizer> distinct;
    for (TriangleRasterizer r : gTriangleRasterizers)
    {
        ASSERT_NE(r, nullptr);
        distinct.insert(r);
    }
    // Many of the table's slots point at a shared function, so only 71 distinct pointers remain.
    EXPECT_EQ(distinct.size(), 71u);

    // Textured 8888 and textured 888 share their entries, while the two 16-bit formats (80 and
    // 112) and textured slots with a non-white colour (18 and 50) get their own.
    EXPECT_EQ(gTriangleRasterizers[16], gTriangleRasterizers[48]);
    EXPECT_EQ(gTriangleRasterizers[17], gTriangleRasterizers[49]);
    EXPECT_NE(gTriangleRasterizers[80], gTriangleRasterizers[112]);
    EXPECT_NE(gTriangleRasterizers[18], gTriangleRasterizers[50]);
    for (int base : {0, 32, 64, 96})
    {
        // In every format, a slot with neither the texture bit (16) nor the vertex-colour bit (4)
        // holds NullRasterizer, whatever bits 8, 2 and 1 say.
        for (int i : {0, 1, 2, 3, 8, 9, 10, 11})
            EXPECT_EQ(gTriangleRasterizers[base + i], &NullRasterizer);
        // Untextured with vertex colours, the linear bit and bit 8 do not select another function,
        // so 5, 12 and 13 share slot 4's entry; only bit 2 separates 4 from 6.
        for (int i : {5, 12, 13})
            EXPECT_EQ(gTriangleRasterizers[base + i], gTriangleRasterizers[base + 4]);
        for (int i : {7, 14, 15})
            EXPECT_EQ(gTriangleRasterizers[base + i], gTriangleRasterizers[base + 6]);
        EXPECT_NE(gTriangleRasterizers[base + 4], gTriangleRasterizers[base + 6]);
    }

    // Filling again writes the same entries.
    std::array<TriangleRasterizer, RasterTableSize> before;
    // A snapshot lets the second fill be compared slot by slot, so filling twice must be
    // idempotent.
    std::copy(std::begin(gTriangleRasterizers), std::end(gTriangleRasterizers), before.begin());
    InitRasterizerTable();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(gTriangleRasterizers)));
}

// Saves the table and restores it when the test ends.
class TableGuard
{
public:
    // The table is filled before it is saved, so the destructor restores a complete table rather
    // than whatever an earlier test left in it.
    TableGuard()
    {
        InitRasterizerTable();
        std::copy(std::begin(gTriangleRasterizers), std::end(gTriangleRasterizers), mSaved.begin());
    }
    // Restoring on destruction keeps null or recording entries from leaking into later tests that
    // share the global table.
    ~TableGuard() { std::copy(mSaved.begin(), mSaved.end(), std::begin(gTriangleRasterizers)); }

private:
    std::array<TriangleRasterizer, RasterTableSize> mSaved;
};

TEST(RasterTable, EmptyEntryDrawsNothing)
{
    TableGuard guard;
    // Every slot is null, so the dispatch itself must skip an empty entry instead of calling
    // through it.
    std::fill(std::begin(gTriangleRasterizers), std::end(gTriangleRasterizers), nullptr);
    Canvas canvas(RasterFormat8888, 8, 8, 0x12345678);
    Texture texture(4, 4, 0xFFFFFFFF);
    const RasterVertex v[3] = {MakeVertex(0, 0, 0, 0, 0xFFFFFFFF), MakeVertex(8, 0, 4, 0, 0xFFFFFFFF),
                               MakeVertex(0, 8, 0, 4, 0xFFFFFFFF)};
    DispatchTriangle(true, false, false, false, false, v, canvas.Pixels(), canvas.pitch, texture.view,
                     {255, 255, 255, 255}, RasterFormat8888);
    // The canvas still holds its fill value, so nothing was written.
    EXPECT_EQ(canvas.Get(1, 1), 0x12345678u);
}

TEST(RasterTable, UntexturedWithoutVertexColoursChangesNothing)
{
    InitRasterizerTable();
    for (RasterFormat f : {RasterFormat8888, RasterFormat888, RasterFormat565, RasterFormat555})
        for (int i : {0, 1, 2, 3, 8, 9, 10, 11})
        {
            // The fill fits in 16 bits, so the same expected value of 0x5A5A serves all four
            // formats.
            Canvas canvas(f, 8, 8, 0x5A5A);
            Texture texture(4, 4, 0xFFFFFFFF);
            const RasterVertex v[3] = {MakeVertex(0, 0, 0, 0, 0xFFFFFFFF), MakeVertex(8, 0, 4, 0, 0xFFFFFFFF),
                                       MakeVertex(0, 8, 0, 4, 0xFFFFFFFF)};
            // The texture and vertex-colour flags stay false while bits 8, 2 and 1 follow i, which
            // covers exactly the slots that hold NullRasterizer; the colour is deliberately not
            // white.
            DispatchTriangle(false, i & 8, false, i & 2, i & 1, v, canvas.Pixels(), canvas.pitch, texture.view,
                             {1, 2, 3, 4}, f);
            EXPECT_EQ(canvas.Get(1, 1), 0x5A5Au);
        }
}

// ---------------------------------------------------------------------------
// Recording entries.

struct Call
{
    int index;
    // A copy of the three fixed-point vertices, so the test can inspect them after the strip
    // entry's own buffers are gone.
    RasterVertex v[3];
    const void* pixels;
    int32_t pitch;
    RasterTexture texture;
    RasterColor color;
};

// Shared by every recorder; the fixture clears it in SetUp and the tests clear it between draws.
std::vector<Call> gCalls;

template <int I>
void Record(const RasterVertex* v, void* pixels, int32_t pitch, const RasterTexture& texture, const RasterColor& color)
{
    Call c;
    c.index = I;
    std::memcpy(c.v, v, sizeof(c.v));
    c.pixels = pixels;
    c.pitch = pitch;
    c.texture = texture;
    c.color = color;
    gCalls.push_back(c);
}

template <size_t... I>
void InstallRecorders(std::index_sequence<I...>)
{
    ((gTriangleRasterizers[I] = &Record<int(I)>), ...);
}

class RasterStripTest : public ::testing::Test
{
protected:
    // mGuard was already constructed with the real table saved, so the recorders installed here
    // are undone when the fixture is destroyed.
    void SetUp() override
    {
        InstallRecorders(std::make_index_sequence<RasterTableSize>());
        gCalls.clear();
    }

    // The recorders never write pixels, so the four-word mPixels buffer and the pitch of 400 only
    // need to arrive unchanged; the default clip of -100 to 900 leaves the test vertices uncut.
    void Draw(const std::vector<TriVertex>& v, const RasterSourceImage* texture = nullptr,
              Color color = gColorWhite, bool linear = false, bool vertexColors = false,
              Rect clip = Rect(-100, -100, 1000, 1000), RasterFormat format = RasterFormat8888)
    {
        RasterizeTriangleStrip(clip, color, v.data(), int(v.size()), texture, mPixels, 400, format, linear,
                               vertexColors);
    }

    // Which input vertex a recorded vertex came from, by its position.
    static int Which(const RasterVertex& r, const std::vector<TriVertex>& v)
    {
        // A match uses the same truncating 16.16 conversion as the strip entry, which is checked
        // in FixedPointConversionTruncates; if no input vertex matches, the result is -1.
        for (size_t i = 0; i < v.size(); ++i)
        {
            // Vertices that have no 16.16 form (not numbers, or too far out)
            // are never recorded.
            if (!(std::fabs(v[i].x) < 32768.0f) || !(std::fabs(v[i].y) < 32768.0f))
                continue;
            if (r.x == int32_t(v[i].x * 65536.0f) && r.y == int32_t(v[i].y * 65536.0f))
                return int(i);
        }
        return -1;
    }

    TableGuard mGuard;
    uint32_t mPixels[4];
};

TEST_F(RasterStripTest, StripWindingAlternates)
{
    const std::vector<TriVertex> v = {{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0},
                                      {10, 10, 0, 0}, {0, 20, 0, 0}};
    // Four vertices make two triangles; the second comes out as (1, 3, 2) rather than (1, 2, 3),
    // so odd triangles swap their last two vertices and keep the winding of the first.
    Draw({v[0], v[1], v[2], v[3]});
    ASSERT_EQ(gCalls.size(), 2u);
    const int want4[2][3] = {{0, 1, 2}, {1, 3, 2}};
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Which(gCalls[t].v[k], v), want4[t][k]);

    gCalls.clear();
    Draw(v);
    ASSERT_EQ(gCalls.size(), 3u);
    // The third triangle, being even, is back in natural order.
    const int want5[3][3] = {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Which(gCalls[t].v[k], v), want5[t][k]);
}

TEST_F(RasterStripTest, FewerThanThreeVerticesDrawNothing)
{
    const std::vector<TriVertex> v = {{0, 0, 0, 0}, {10, 0, 0, 0}};
    // Passing the empty vector must also be harmless, even though its data() pointer may be null.
    Draw(v);
    Draw({});
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(RasterStripTest, FixedPointConversionTruncates)
{
    // Values are multiplied by 65536 and truncated toward zero: 10.75 gives 704512 = 0xAC000, -0.3
    // gives -19660.8, so -19660 (floor would give -19661), and 10.99998 gives about 720894.7, so
    // 0xAFFFE.
    Draw({{10.75f, -0.3f, 0, 0}, {10.99998f, 5, 0, 0}, {1, 8, 0, 0}});
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].v[0].x, 0xAC000);
    EXPECT_EQ(gCalls[0].v[0].y, -19660);
    EXPECT_EQ(gCalls[0].v[1].x, 0xAFFFE);
}

TEST_F(RasterStripTest, FeatureBitsAndConversions)
{
    std::vector<uint32_t> texels(64 * 32, 0xFFFFFFFF);
    RasterSourceImage opaque{texels.data(), 64, 32, false, false};
    RasterSourceImage withAlpha{texels.data(), 64, 32, true, false};
    RasterSourceImage withHoles{texels.data(), 64, 32, false, true};
    // Only vertex 0 has a non-default texture position and colour, so the conversion checks below
    // read vertex 0.
    const std::vector<TriVertex> v = {{0, 0, 0.5f, 0.25f, 0x80FF4020}, {10, 0, 1, 0}, {0, 10, 0, 1}};

    struct Case
    {
        const RasterSourceImage* texture;
        Color color;
        bool linear;
        bool vertexColors;
        RasterFormat format;
        int index;
    };
    // Texture sets 16, alpha or holes in the texture set 8, vertex colours set 4, a colour other
    // than opaque white sets 2 (even alpha 254), and linear sets 1. For example, holes + Color(1,
    // 2, 3) + vertex colours in 555 gives 96 + 16 + 8 + 4 + 2; the unknown format 0x1234 lands on
    // base 0.
    const Case cases[] = {
        {nullptr, gColorWhite, false, false, RasterFormat8888, 0},
        {nullptr, Color(255, 255, 255, 254), false, false, RasterFormat8888, 2},
        {nullptr, gColorWhite, true, false, RasterFormat8888, 1},
        {nullptr, gColorWhite, true, true, RasterFormat565, 64 + 4 + 1},
        {&opaque, gColorWhite, false, false, RasterFormat8888, 16},
        {&opaque, gColorWhite, true, false, RasterFormat888, 32 + 16 + 8 + 1},
        {&withAlpha, gColorWhite, false, false, RasterFormat8888, 24},
        {&withHoles, Color(1, 2, 3), false, true, RasterFormat555, 96 + 16 + 8 + 4 + 2},
        {&opaque, gColorWhite, false, false, 0x1234, 16},
    };
    for (const Case& c : cases)
    {
        gCalls.clear();
        Draw(v, c.texture, c.color, c.linear, c.vertexColors, Rect(-100, -100, 1000, 1000), c.format);
        ASSERT_EQ(gCalls.size(), 1u);
        EXPECT_EQ(gCalls[0].index, c.index);
    }

    // Texture position in texels, vertex colours as channel << 16, the
    // modulation colour alpha first.
    gCalls.clear();
    // Texture positions become texels in 16.16: 0.5 × 64 = 32 and 0.25 × 32 = 8. Each vertex
    // colour channel is shifted left by 16, so alpha 0x80 gives 0x800000.
    Draw(v, &opaque, Color(10, 20, 30, 40), false, true);
    ASSERT_EQ(gCalls.size(), 1u);
    const Call& call = gCalls[0];
    EXPECT_EQ(call.v[0].u, 32 << 16);
    EXPECT_EQ(call.v[0].v, 8 << 16);
    EXPECT_EQ(call.v[0].a, 0x800000);
    EXPECT_EQ(call.v[0].r, 0xFF0000);
    EXPECT_EQ(call.v[0].g, 0x400000);
    EXPECT_EQ(call.v[0].b, 0x200000);
    EXPECT_EQ(call.texture.bits, texels.data());
    EXPECT_EQ(call.texture.width, 64);
    EXPECT_EQ(call.texture.pixelCount, 64u * 32u);
    // Color takes alpha as its fourth argument, so 40 arrives as the modulation alpha.
    EXPECT_EQ(call.color.a, 40);
    EXPECT_EQ(call.color.r, 10);
    EXPECT_EQ(call.color.g, 20);
    EXPECT_EQ(call.color.b, 30);
    EXPECT_EQ(call.pixels, mPixels);
    EXPECT_EQ(call.pitch, 400);
}

TEST_F(RasterStripTest, ClippedTriangleIsDrawnAsFanSharingVertexZero)
{
    // A triangle that pokes out of all four sides of the clip rectangle.
    const std::vector<TriVertex> v = {{50, -40, 0, 0, 0xFF0000FF}, {140, 60, 0, 0, 0xFF00FF00},
                                      {-40, 60, 0, 0, 0xFFFF0000}};
    // The clipped polygon is drawn as a fan, so 5 to 7 polygon vertices give 3 to 5 triangles.
    Draw(v, nullptr, gColorWhite, false, true, Rect(0, 0, 100, 50));
    ASSERT_GE(gCalls.size(), 3u);
    ASSERT_LE(gCalls.size(), 5u);
    for (size_t t = 0; t < gCalls.size(); ++t)
    {
        // Every fan triangle starts at the polygon's first vertex, and each one's second vertex is
        // the previous one's third.
        EXPECT_EQ(std::memcmp(&gCalls[t].v[0], &gCalls[0].v[0], sizeof(RasterVertex)), 0);
        if (t > 0) // consecutive fan triangles share an edge
        {
            EXPECT_EQ(std::memcmp(&gCalls[t].v[1], &gCalls[t - 1].v[2], sizeof(RasterVertex)), 0);
        }
        for (const RasterVertex& r : gCalls[t].v)
        {
            // Cut vertices stay between 0 and the clip size in 16.16 form.
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.x, 100 << 16);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.y, 50 << 16);
        }
    }
}

TEST_F(RasterStripTest, NonFiniteVerticesDropOnlyTheirTriangles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Triangles (0, 1, 2) and (1, 3, 2) hold the bad vertex 2; (2, 3, 4) too;
    // a sixth vertex gives (3, 5, 4), which is clean.
    for (float bad : {nan, inf, -inf})
    {
        gCalls.clear();
        const std::vector<TriVertex> v = {{0, 0, 0, 0}, {10, 0, 0, 0}, {bad, 10, 0, 0},
                                          {10, 10, 0, 0}, {0, 20, 0, 0}, {10, 20, 0, 0}};
        // The bad vertex sits in triangles 0, 1 and 2, so only triangle 3, emitted as (3, 5, 4)
        // because it is odd, may reach the table.
        Draw(v);
        ASSERT_EQ(gCalls.size(), 1u);
        EXPECT_EQ(Which(gCalls[0].v[0], v), 3);
    }
}

TEST_F(RasterStripTest, HugeCoordinatesAreCutIntoTheClipRectangle)
{
    const std::vector<TriVertex> v = {{1e30f, 5, 0, 0}, {10, -3e38f, 0, 0}, {-1e20f, 1e25f, 0, 0}};
    Draw(v, nullptr, gColorWhite, false, false, Rect(0, 0, 64, 48));
    // Whatever is drawn must be cut into the rectangle; the loop places no demand on how many
    // triangles that is.
    for (const Call& c : gCalls)
        for (const RasterVertex& r : c.v)
        {
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.x, 64 << 16);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.y, 48 << 16);
        }
}

TEST_F(RasterStripTest, EmptyClipRectangleDrawsNothing)
{
    const std::vector<TriVertex> v = {{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}};
    // Zero width, negative height, and an x at the largest int32, where x + width does not fit in
    // int32, must each draw nothing.
    Draw(v, nullptr, gColorWhite, false, false, Rect(0, 0, 0, 10));
    Draw(v, nullptr, gColorWhite, false, false, Rect(0, 0, 10, -5));
    Draw(v, nullptr, gColorWhite, false, false, Rect(std::numeric_limits<int32_t>::max(), 0, 10, 10));
    EXPECT_TRUE(gCalls.empty());
}

// ---------------------------------------------------------------------------
// The clipper.

TEST(RasterClip, InsideTriangleComesOutUnchanged)
{
    const TriVertex a(1, 1, 0, 0), b(9, 2, 0, 0), c(5, 9, 0, 0);
    const TriVertex* tri[3] = {&a, &b, &c};
    const TriVertex* out[RasterMaxPolygon];
    // The bounds are given as low x, high x, low y, high y. Uncut vertices come back as the input
    // pointers, and the list ends with a null pointer after the last one.
    ASSERT_EQ(ClipPolygonToRect(tri, out, 0, 10, 0, 10), 3u);
    EXPECT_EQ(out[0], &a);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2], &c);
    EXPECT_EQ(out[3], nullptr);

    // On the bound is inside.
    const TriVertex d(0, 0, 0, 0), e(10, 0, 0, 0), f(0, 10, 0, 0);
    const TriVertex* onBounds[3] = {&d, &e, &f};
    // A vertex lying exactly on a bound counts as inside, so the comparisons are inclusive.
    ASSERT_EQ(ClipPolygonToRect(onBounds, out, 0, 10, 0, 10), 3u);
    EXPECT_EQ(out[0], &d);
}

TEST(RasterClip, OneVertexOutsideGivesFourInWindingOrder)
{
    // Vertex a lies left of x = 0. Each cut is halfway along its edge: toward b, y = 5 + 0.5 × (0
    // - 5) = 2.5; toward c, y = 7.5.
    const TriVertex a(-10, 5, 0, 0, 0xFF0000FF), b(10, 0, 0, 0, 0x00FF0000), c(10, 10, 0, 0, 0x00FF0000);
    const TriVertex* tri[3] = {&a, &b, &c};
    const TriVertex* out[RasterMaxPolygon];
    ASSERT_EQ(ClipPolygonToRect(tri, out, 0, 20, 0, 20), 4u);
    // The cut of a toward b, then b, c, then the cut of a toward c.
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2], &c);
    EXPECT_FLOAT_EQ(out[0]->x, 0);
    EXPECT_FLOAT_EQ(out[0]->y, 2.5f);
    EXPECT_FLOAT_EQ(out[3]->x, 0);
    EXPECT_FLOAT_EQ(out[3]->y, 7.5f);
    // Halfway between 0xFF0000FF and 0x00FF0000: each channel truncated.
    EXPECT_EQ(out[0]->color, 0x7F7F007Fu);
    EXPECT_EQ(out[3]->color, 0x7F7F007Fu);
}

TEST(RasterClip, CutIsTheSameWhicheverWayTheEdgeRuns)
{
    const TriVertex a(-10, 5, 0.25f, 0.5f, 0x00FF0000), b(10, 1, 0.75f, 0.125f, 0xFF0000FF), c(10, 9, 0, 0);
    const TriVertex* forward[3] = {&a, &b, &c};
    const TriVertex* backward[3] = {&b, &a, &c};
    const TriVertex* out[RasterMaxPolygon];
    // The same edge is crossed from a to b and then from b to a; the resulting cut must be
    // bit-for-bit identical, so interpolation cannot depend on direction.
    ASSERT_EQ(ClipPolygonToRect(forward, out, 0, 20, 0, 20), 4u);
    const TriVertex cutForward = *out[0];
    ASSERT_EQ(ClipPolygonToRect(backward, out, 0, 20, 0, 20), 4u);
    const TriVertex* cutBackward = nullptr;
    // The cut is found by its position because it may land in a different slot of out.
    for (int i = 0; i < 4; ++i)
        if (out[i]->y == cutForward.y && out[i]->x == cutForward.x)
            cutBackward = out[i];
    ASSERT_NE(cutBackward, nullptr);
    EXPECT_EQ(std::memcmp(&cutForward, cutBackward, sizeof(TriVertex)), 0);
    EXPECT_EQ(cutForward.color, 0x7F7F007Fu);
}

TEST(RasterClip, TriangleCutOnAllSidesGivesUpToSeven)
{
    const TriVertex a(50, -40, 0, 0), b(140, 60, 0, 0), c(-40, 60, 0, 0);
    const TriVertex* tri[3] = {&a, &b, &c};
    const TriVertex* out[RasterMaxPolygon];
    // All four sides cut, so the polygon can reach seven vertices; out must also have room for the
    // null pointer at out[n].
    const uint32_t n = ClipPolygonToRect(tri, out, 0, 99, 0, 49);
    EXPECT_GE(n, 5u);
    EXPECT_LE(n, 7u);
    EXPECT_EQ(out[n], nullptr);
    for (uint32_t i = 0; i < n; ++i)
    {
        EXPECT_GE(out[i]->x, 0);
        EXPECT_LE(out[i]->x, 99);
        EXPECT_GE(out[i]->y, 0);
        EXPECT_LE(out[i]->y, 49);
    }
}

TEST(RasterClip, OutsideOrEmptyRectangleGivesNothing)
{
    const TriVertex a(1, 1, 0, 0), b(9, 2, 0, 0), c(5, 9, 0, 0);
    const TriVertex* tri[3] = {&a, &b, &c};
    const TriVertex* out[RasterMaxPolygon];
    // The triangle lies wholly left of the x range 20 to 30.
    EXPECT_EQ(ClipPolygonToRect(tri, out, 20, 30, 0, 10), 0u);
    // A low bound above the high bound, on either axis, is treated as an empty rectangle.
    EXPECT_EQ(ClipPolygonToRect(tri, out, 10, 0, 0, 10), 0u);
    EXPECT_EQ(ClipPolygonToRect(tri, out, 0, 10, 10, 0), 0u);
}

TEST(RasterClip, NotANumberCountsAsInside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TriVertex a(nan, 1, 0, 0), b(9, 2, 0, 0), c(5, 9, 0, 0);
    const TriVertex* tri[3] = {&a, &b, &c};
    const TriVertex* out[RasterMaxPolygon];
    // A NaN fails every outside comparison, so the clipper keeps such a vertex; the strip test
    // above shows that triangles holding one never reach the table.
    ASSERT_EQ(ClipPolygonToRect(tri, out, 0, 10, 0, 10), 3u);
    EXPECT_EQ(out[0], &a);
}

TEST(RasterClip, ScratchIsReusedPerCallAndPerThread)
{
    const TriVertex a(-10, 5, 0, 0), b(10, 0, 0, 0), c(10, 10, 0, 0);
    const TriVertex* tri[3] = {&a, &b, &c};
    const TriVertex* out[RasterMaxPolygon];
    ASSERT_EQ(ClipPolygonToRect(tri, out, 0, 20, 0, 20), 4u);
    // Cut vertices live in a scratch pool, so a pointer returned here refers to storage that the
    // next call on this thread overwrites.
    const TriVertex* firstCut = out[0];
    const TriVertex d(-10, 15, 0, 0);
    const TriVertex* other[3] = {&d, &b, &c};
    ASSERT_EQ(ClipPolygonToRect(other, out, 0, 20, 0, 20), 4u);
    // The second call's first cut reuses the same slot, so anything read through firstCut now
    // shows d's cut; callers must use out before clipping again.
    EXPECT_EQ(out[0], firstCut); // the second call starts the pool again

    const TriVertex* threadCut = nullptr;
    std::thread worker([&]() {
        const TriVertex* o[RasterMaxPolygon];
        if (ClipPolygonToRect(tri, o, 0, 20, 0, 20) == 4)
            threadCut = o[0];
    });
    worker.join();
    ASSERT_NE(threadCut, nullptr);
    // Another thread gets its own pool, so clipping on two threads at once does not share cut
    // storage.
    EXPECT_NE(threadCut, firstCut);
}

} // namespace
