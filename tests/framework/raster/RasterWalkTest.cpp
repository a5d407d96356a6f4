// The scan-line walk: coverage by the top-left rule, degenerate triangles,
// exact interpolation on dyadic quads, destination addressing, and slopes
// that do not fit 16.16.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "framework/raster/RasterSpan.h"
#include "tests/framework/raster/RasterTestSupport.h"

using namespace Vorn;
using namespace RasterTest;

namespace
{

// Counts how often each pixel is visited.
struct CountRule
{
    using Pixel = uint32_t;
    static constexpr bool kColors = false;
    static constexpr bool kTexels = false;
    static constexpr bool kBilinear = false;
    static constexpr bool kWide = false;
    template <bool kClamp>
    void Draw(Pixel* d, const uint32_t*) const
    {
        ++*d;
    }
};

struct Grid
{
    int width;
    int height;
    int margin; // visits are recorded in a frame around the area too
    std::vector<uint32_t> counts;

    Grid(int w, int h, int m) : width(w), height(h), margin(m), counts(size_t(w + 2 * m) * (h + 2 * m)) {}
    int Stride() const { return width + 2 * margin; }
    uint32_t* Origin() { return &counts[size_t(margin) * Stride() + margin]; }
    uint32_t At(int x, int y) const { return counts[size_t(y + margin) * Stride() + (x + margin)]; }

    void Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
    {
        const RasterVertex v[3] = {a, b, c};
        RasterDetail::WalkTriangle(v, Origin(), Stride() * 4, CountRule{});
    }
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy)
    {
        Triangle(MakeVertex(ax, ay, 0, 0, 0), MakeVertex(bx, by, 0, 0, 0), MakeVertex(cx, cy, 0, 0, 0));
    }
    uint32_t Total() const
    {
        uint32_t n = 0;
        for (uint32_t c : counts)
            n += c;
        return n;
    }
};

TEST(RasterWalk, RowsAndColumnsFollowTheTopLeftRule)
{
    Grid grid(16, 24, 4);
    // The quad (5, 10)-(9, 20) as two triangles.
    grid.Triangle(5, 10, 9, 10, 5, 20);
    grid.Triangle(9, 10, 9, 20, 5, 20);
    for (int y = -4; y < 28; ++y)
        for (int x = -4; x < 20; ++x)
        {
            const bool inside = x >= 5 && x <= 8 && y >= 10 && y <= 19;
            ASSERT_EQ(grid.At(x, y), inside ? 1u : 0u) << x << "," << y;
        }
}

TEST(RasterWalk, DegenerateTrianglesDrawNothing)
{
    Grid grid(32, 32, 4);
    grid.Triangle(0, 10.2, 20, 10.5, 5, 10.9); // no row boundary crossed
    grid.Triangle(0, 0, 4, 4, 8, 8);           // middle vertex on the long edge, exactly
    grid.Triangle(0, 0, 5, 5, 10, 10);         // nearly so: walked, every span empty
    grid.Triangle(3, 3, 3, 3, 3, 3);
    EXPECT_EQ(grid.Total(), 0u);
}

TEST(RasterWalk, FlatTopAndFlatBottom)
{
    Grid grid(16, 16, 2);
    grid.Triangle(2, 2, 10, 2, 6, 10); // flat top
    grid.Triangle(6, 2, 2, 10, 10, 10); // flat bottom
    EXPECT_EQ(grid.At(6, 2), 1u); // the second's apex row has an empty span
    EXPECT_EQ(grid.At(2, 2), 1u);
    EXPECT_EQ(grid.At(10, 2), 0u);
    EXPECT_EQ(grid.At(2, 9), 0u);
    EXPECT_EQ(grid.At(5, 9), 1u);
    EXPECT_EQ(grid.At(6, 9), 2u);
    EXPECT_EQ(grid.At(6, 10), 0u);
}

TEST(RasterWalk, VertexOrderDoesNotChangeCoverage)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0.0, 40.0);
    for (int round = 0; round < 200; ++round)
    {
        RasterVertex v[3];
        for (RasterVertex& r : v)
            r = MakeVertex(pos(rng), pos(rng), 0, 0, 0);
        if (v[0].y == v[1].y || v[1].y == v[2].y || v[0].y == v[2].y)
            continue;
        Grid reference(40, 40, 2);
        reference.Triangle(v[0], v[1], v[2]);
        const int orders[5][3] = {{0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (const auto& o : orders)
        {
            Grid other(40, 40, 2);
            other.Triangle(v[o[0]], v[o[1]], v[o[2]]);
            ASSERT_EQ(other.counts, reference.counts) << "round " << round;
        }
    }
}

// Triangles around a shared centre (a fan over a random convex polygon, and
// random quads split on a diagonal) cover every pixel at most once, and the
// halves of an axis-aligned rectangle cover it exactly.
TEST(RasterWalk, SharedEdgesNeitherOverlapNorLeaveGaps)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 100; ++round)
    {
        Grid grid(64, 64, 2);
        const double cx = 20 + 24 * unit(rng), cy = 20 + 24 * unit(rng);
        const int n = 4 + int(unit(rng) * 9); // gaps below half a turn: the centre is inside
        std::vector<std::pair<double, double>> ring;
        for (int i = 0; i < n; ++i)
        {
            const double angle = 2 * M_PI * (i + unit(rng) * 0.5) / n;
            const double radius = 5 + 14 * unit(rng);
            ring.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
        }
        for (int i = 0; i < n; ++i)
        {
            const auto& p = ring[size_t(i)];
            const auto& q = ring[size_t((i + 1) % n)];
            grid.Triangle(cx, cy, p.first, p.second, q.first, q.second);
        }
        for (uint32_t c : grid.counts)
            ASSERT_LE(c, 1u) << "round " << round;
        // The centre's pixel neighbourhood has no hole.
        EXPECT_EQ(grid.At(int(std::ceil(cx)), int(std::ceil(cy))), 1u);
    }

    Grid rect(40, 40, 2);
    rect.Triangle(3.5, 4.25, 30.75, 4.25, 3.5, 33.5);
    rect.Triangle(30.75, 4.25, 30.75, 33.5, 3.5, 33.5);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(rect.At(x, y), (x >= 4 && x <= 30 && y >= 5 && y <= 33) ? 1u : 0u) << x << "," << y;
}

// On a quad with dyadic corners every pixel samples exactly u = u0 + column,
// v = v0 + row: a texture holding each texel's own index shows it.
TEST(RasterWalk, DyadicQuadInterpolatesExactly)
{
    InitRasterizerTable();
    std::vector<uint32_t> texels(32 * 32);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint32_t(i);
    RasterTexture texture{texels.data(), 32, uint32_t(texels.size())};
    Canvas canvas(RasterFormat8888, 24, 24, 0);
    DrawQuad(16, canvas, texture, {255, 255, 255, 255}, 0, 3.5, 5.5, 2, 4, 16);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
        {
            const bool inside = x >= 2 && x < 18 && y >= 4 && y < 20;
            const uint32_t want = inside ? (0xFF000000u | uint32_t((5 + (y - 4)) * 32 + (3 + (x - 2)))) : 0u;
            ASSERT_EQ(canvas.Get(x, y), want) << x << "," << y;
        }
}

TEST(RasterWalk, NegativeTexturePositionReadsOutsideTheTexture)
{
    InitRasterizerTable();
    Texture texture(16, 16, 0xFF123456);
    Canvas canvas(RasterFormat8888, 4, 4, 0);
    DrawQuad(16, canvas, texture.view, {255, 255, 255, 255}, 0, -0.75, 1.5, 0, 0, 4);
    EXPECT_EQ(canvas.Get(0, 0), 0xFF000000u); // u = -0.75 texel
    EXPECT_EQ(canvas.Get(1, 0), 0xFF123456u); // u = 0.25 texel
}

TEST(RasterWalk, PitchIsRoundedDownToWholePixels)
{
    InitRasterizerTable();
    Texture texture(16, 16, 0xFFABCDEF);
    for (RasterFormat f : {RasterFormat8888, RasterFormat565})
    {
        // 2 extra bytes per row for 32-bit, 1 for 16-bit: rows advance by
        // whole pixels, so the canvas is addressed as width + 0 pixels wide.
        const int extra = f == RasterFormat8888 ? 2 : 1;
        Canvas canvas(f, 8, 8, 0, 0);
        const int pitch = canvas.pitch + extra;
        const RasterVertex tl = MakeVertex(0, 0, 2.5, 2.5, 0), tr = MakeVertex(4, 0, 6.5, 2.5, 0),
                           bl = MakeVertex(0, 4, 2.5, 6.5, 0), br = MakeVertex(4, 4, 6.5, 6.5, 0);
        const RasterVertex a[3] = {tl, tr, bl}, b[3] = {tr, br, bl};
        const int index = FormatBase(f) + 16;
        gTriangleRasterizers[index](a, canvas.Pixels(), pitch, texture.view, {255, 255, 255, 255});
        gTriangleRasterizers[index](b, canvas.Pixels(), pitch, texture.view, {255, 255, 255, 255});
        const uint32_t want = f == RasterFormat8888 ? 0xFFABCDEF : RasterDetail::Pack565(0xFFABCDEF);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(canvas.Get(x, y), (x < 4 && y < 4) ? want : 0u) << x << "," << y;
    }
}

// Records, per pixel, how often it was visited and the six interpolants it
// was given.
struct Visit
{
    uint32_t count;
    uint32_t q[6];
};

struct RecordRule
{
    using Pixel = Visit;
    static constexpr bool kColors = true;
    static constexpr bool kTexels = true;
    static constexpr bool kBilinear = false;
    static constexpr bool kWide = false;
    template <bool kClamp>
    void Draw(Pixel* d, const uint32_t* q) const
    {
        ++d->count;
        std::copy(q, q + 6, d->q);
    }
};

// The walk written out step by step from its formulas, for triangles that
// need no safety hold: visits go to theVisits, a square of theStride.
void ReferenceWalk(const RasterVertex (&theVertices)[3], Visit* theVisits, int theStride)
{
    auto mulShift = [](int64_t a, int64_t b, int n) { return int32_t(int64_t(uint64_t(a) * uint64_t(b)) >> n); };
    auto ceil = [](int32_t v) { return int32_t((uint32_t(v) + 0xFFFFu) & 0xFFFF0000u); };
    // Additions and subtractions of 32-bit values wrap.
    auto add = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); };
    auto sub = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); };
    auto field = [](const RasterVertex& v, int k) {
        const int32_t f[6] = {v.a, v.r, v.g, v.b, v.u, v.v};
        return f[k];
    };
    const RasterVertex* t = &theVertices[0];
    const RasterVertex* m = &theVertices[1];
    const RasterVertex* b = &theVertices[2];
    if (t->y > m->y)
        std::swap(t, m);
    if (m->y > b->y)
        std::swap(m, b);
    if (t->y > m->y)
        std::swap(t, m);
    const int32_t yTop = ceil(t->y) >> 16, yMid = ceil(m->y) >> 16, yBot = ceil(b->y) >> 16;
    if (yTop == yBot)
        return;
    const int64_t r = (int64_t(1) << 48) / (b->y - t->y);
    const int32_t dX = mulShift(b->x - t->x, r, 32);
    int32_t dQ[6], gQ[6];
    for (int k = 0; k < 6; ++k)
        dQ[k] = mulShift(field(*b, k) - field(*t, k), r, 32);
    const int32_t dyM = m->y - t->y;
    const int32_t xM = add(t->x, mulShift(dX, dyM, 16));
    if (xM == m->x)
        return;
    const bool longIsLeft = xM < m->x;
    const int64_t rw = (int64_t(1) << 48) / sub(m->x, xM);
    for (int k = 0; k < 6; ++k)
        gQ[k] = mulShift(int64_t(field(*m, k)) - field(*t, k) - ((int64_t(dQ[k]) * dyM) >> 16), rw, 32);
    const int32_t preY = (yTop << 16) - t->y;
    int32_t xLong = add(t->x, mulShift(dX, preY, 16));
    int32_t qLong[6];
    for (int k = 0; k < 6; ++k)
        qLong[k] = add(field(*t, k), mulShift(dQ[k], preY, 16));
    auto span = [&](int32_t y, int32_t xShort) {
        const int32_t xLeft = longIsLeft ? xLong : xShort, xRight = longIsLeft ? xShort : xLong;
        const int32_t xs = ceil(xLeft);
        const int32_t n = sub(ceil(xRight), xs) >> 16;
        const int32_t preX = sub(xs, xLong);
        uint32_t q[6];
        for (int k = 0; k < 6; ++k)
            q[k] = uint32_t(add(qLong[k], mulShift(gQ[k], preX, 16)));
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t x = (xs >> 16) + i;
            if (x < 0 || x >= theStride || y < 0 || y >= theStride)
            {
                ADD_FAILURE() << "the formulas leave the grid at " << x << "," << y;
                return;
            }
            Visit& v = theVisits[y * theStride + x];
            ++v.count;
            for (int k = 0; k < 6; ++k)
                v.q[k] = q[k] + uint32_t(i) * uint32_t(gQ[k]);
        }
    };
    auto step = [&]() {
        xLong = add(xLong, dX);
        for (int k = 0; k < 6; ++k)
            qLong[k] = add(qLong[k], dQ[k]);
    };
    int32_t y = yTop;
    if (yMid > yTop)
    {
        const int32_t dS = mulShift(m->x - t->x, (int64_t(1) << 48) / (m->y - t->y), 32);
        int32_t xShort = add(t->x, mulShift(dS, preY, 16));
        for (; y < yMid; ++y, xShort = add(xShort, dS), step())
            span(y, xShort);
    }
    if (yBot > yMid)
    {
        const int32_t dS2 = mulShift(b->x - m->x, (int64_t(1) << 48) / (b->y - m->y), 32);
        int32_t xShort = add(m->x, mulShift(dS2, (yMid << 16) - m->y, 16));
        for (; y < yBot; ++y, xShort = add(xShort, dS2), step())
            span(y, xShort);
    }
}

// Ordinary triangles, steep and flat, with arbitrary fixed-point corners and
// interpolants: the walk visits exactly the pixels that the formulas give,
// each once, with the same interpolant values.
TEST(RasterWalk, MatchesTheFormulasOnRandomTriangles)
{
    std::mt19937 rng(77);
    std::uniform_int_distribution<int32_t> pos(0, 120 << 16);
    std::uniform_int_distribution<int32_t> value(-(64 << 16), 300 << 16);
    constexpr int kSize = 124;
    std::vector<Visit> want(kSize * kSize), got(kSize * kSize);
    for (int round = 0; round < 2000; ++round)
    {
        RasterVertex v[3];
        for (RasterVertex& r : v)
        {
            r = {pos(rng), pos(rng), value(rng), value(rng), value(rng), value(rng), value(rng), value(rng)};
            if (round % 4 == 1)
                r.y = (r.y & ~0x3FFFFF) | 0x8000; // many shared rows
            if (round % 4 == 2)
                r.x = v[0].x + (r.x >> 6); // steep
        }
        std::fill(want.begin(), want.end(), Visit{});
        std::fill(got.begin(), got.end(), Visit{});
        ReferenceWalk(v, want.data(), kSize);
        RasterDetail::WalkTriangle(v, got.data(), kSize * int(sizeof(Visit)), RecordRule{});
        for (int i = 0; i < kSize * kSize; ++i)
        {
            ASSERT_EQ(got[i].count, want[i].count) << "round " << round << " pixel " << i % kSize << "," << i / kSize;
            for (int k = 0; k < 6; ++k)
                ASSERT_EQ(got[i].q[k], want[i].q[k]) << "round " << round << " interpolant " << k;
        }
    }
}

// A long edge falling to the left over many rows: its truncated slope (-3
// units a row where the exact one is -2.55) carries it left of its lower
// vertex's x, across the whole pixel 17, from row 86 on. The walk follows the
// truncated edge there, as every other edge walk does.
TEST(RasterWalk, TruncatedSlopeIsFollowedPastTheVertexX)
{
    Grid grid(40, 104, 2);
    RasterVertex t = MakeVertex(0, 0, 0, 0, 0);
    RasterVertex b = MakeVertex(0, 100, 0, 0, 0);
    t.x = 0x110100;
    b.x = 0x110001;
    grid.Triangle(t, MakeVertex(32, 50, 0, 0, 0), b);
    // xLong on row k is 0x110100 - 3k: 0x110001 on row 85, 0x10FFFE on row 86.
    // Rows 0 to 3 are empty: the right edge has not reached column 18 yet.
    for (int y = 4; y < 100; ++y)
    {
        const int first = y < 86 ? 18 : 17;
        EXPECT_EQ(grid.At(first - 1, y), 0u) << y;
        EXPECT_EQ(grid.At(first, y), 1u) << y;
    }
    // The same edge as the right end of a triangle on its other side: the
    // two share it without a gap or an overlap.
    grid.Triangle(t, b, MakeVertex(2, 50, 0, 0, 0));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_LE(grid.At(x, y), 1u) << x << "," << y;
    for (int y = 40; y <= 60; ++y)
        for (int x = 8; x < 26; ++x)
            ASSERT_EQ(grid.At(x, y), 1u) << x << "," << y;
}

// Edges too flat for a 16.16 slope, and slivers whose horizontal gradient
// overflows: every visited pixel stays inside the triangle's bounding box,
// widened on the left to the whole pixel at or before the left-most x (the
// most that a truncated slope falls behind its exact edge).
TEST(RasterWalk, OverflowingSlopesStayInsideTheTriangle)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0.0, 200.0);
    std::uniform_real_distribution<double> tiny(0.0, 0.002);
    auto check = [](Grid& grid, const RasterVertex (&v)[3]) {
        int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
        for (const RasterVertex& r : v)
        {
            minX = std::min(minX, r.x);
            maxX = std::max(maxX, r.x);
            minY = std::min(minY, r.y);
            maxY = std::max(maxY, r.y);
        }
        const int x0 = minX >> 16, x1 = ((maxX + 0xFFFF) >> 16) - 1;
        const int y0 = (minY + 0xFFFF) >> 16, y1 = ((maxY + 0xFFFF) >> 16) - 1;
        for (int y = -grid.margin; y < grid.height + grid.margin; ++y)
            for (int x = -grid.margin; x < grid.width + grid.margin; ++x)
                if (grid.At(x, y) != 0)
                {
                    ASSERT_TRUE(x >= x0 && x <= x1 && y >= y0 && y <= y1)
                        << "pixel " << x << "," << y << " outside " << x0 << ".." << x1 << " x " << y0 << ".." << y1;
                }
    };
    for (int round = 0; round < 300; ++round)
    {
        Grid grid(200, 200, 8);
        RasterVertex v[3];
        if (round % 2 == 0)
        {
            // A short edge that rises a hair while running far, across a row.
            const double y = 20 + std::floor(pos(rng) / 2) - 0.0005;
            v[0] = MakeVertex(pos(rng), y, 0, 0, 0);
            v[1] = MakeVertex(pos(rng), y + tiny(rng), 0, 0, 0);
            v[2] = MakeVertex(pos(rng), pos(rng), 0, 0, 0);
        }
        else
        {
            // A sliver: the middle vertex a hair off the long edge.
            const double ax = pos(rng), ay = pos(rng), bx = pos(rng), by = pos(rng), t = 0.3 + 0.4 * tiny(rng) * 500;
            v[0] = MakeVertex(ax, ay, 0, 0, 0);
            v[1] = MakeVertex(bx, by, 0, 0, 0);
            v[2] = MakeVertex(ax + t * (bx - ax) + tiny(rng) / 100, ay + t * (by - ay), 0, 0, 0);
        }
        grid.Triangle(v[0], v[1], v[2]);
        check(grid, v);
    }
}

} // namespace
