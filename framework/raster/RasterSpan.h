#pragma once
// Internals of the rasterizer: the one scan-line walk and the pixel rules it
// is instantiated with. Every variant of gTriangleRasterizers is
// Variant<format, features>; feature decisions are compile-time constants,
// so no variant tests a flag per pixel.
//
// Arithmetic: positions and interpolants are 16.16 values in 32 bits; slopes
// use 64-bit products of which the low 32 bits are kept after an arithmetic
// shift. Per pixel everything is unsigned 32-bit with logical shifts, and an
// 8-bit product is brought back to 8 bits by >> 8 (255 x 255 gives 254).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "framework/raster/RasterPixels.h"
#include "framework/raster/RasterWide.h"
#include "framework/raster/RasterWideSpan.h"
#include "framework/raster/Rasterizer.h"

namespace Vorn
{
namespace RasterDetail
{
inline namespace VORN_RASTER_ISA
{

// ---------------------------------------------------------------------------
// Interpolants: a, r, g, b, u, v in slots 0-5 (the RasterVertex order).

inline int32_t Interpolant(const RasterVertex& v, int k)
{
    switch (k)
    {
    case 0: return v.a;
    case 1: return v.r;
    case 2: return v.g;
    case 3: return v.b;
    case 4: return v.u;
    default: return v.v;
    }
}

// ---------------------------------------------------------------------------
// The scan-line walk. Rule supplies kColors / kTexels (which interpolants it
// carries), kBilinear (spans start half a texel back), the Pixel type and
// Draw(Pixel* d, const uint32_t* q) for one pixel.
//
// Every edge's x is held, for the span, to the x range of its own two
// vertices, widened by just under a pixel on the left: the truncated slopes
// only ever fall behind the exact edge, by less than one unit per row, so
// for ordinary triangles this changes nothing, and where a slope or gradient
// does not fit 16.16 (nearly flat edges, slivers) no span starts left of the
// whole pixel at the triangle's left-most x or ends past its right-most x,
// hence none leaves the clipped polygon's whole-pixel bounds.
// The lowest x an edge between two vertices is held to: just under a pixel
// left of the smaller x, the most that the truncated slope can fall behind.
inline int32_t EdgeLow(int32_t theX0, int32_t theX1)
{
    return int32_t(std::max<int64_t>(int64_t(std::min(theX0, theX1)) - 0xFFFF, INT32_MIN));
}

// Whether a rule draws whole spans itself (DrawSpan, which may decline).
template <class Rule>
constexpr bool HasWideSpan()
{
    if constexpr (requires { Rule::kWideSpan; })
        return Rule::kWideSpan;
    else
        return false;
}

// One span of theCount pixels from d on, its interpolants q at the first
// pixel and gQ per pixel: whole by the rule where it can, else in groups of
// eight and one pixel at a time. q is moved on.
template <bool kClamp, class Rule>
inline void RunSpan(const Rule& theRule, typename Rule::Pixel* d, int32_t theCount, uint32_t* q, const int32_t* gQ)
{
    constexpr int kFirst = Rule::kColors ? 0 : 4;
    constexpr int kLast = Rule::kTexels ? 6 : 4;
    int32_t n = theCount;
#if VORN_RASTER_WIDE
    if constexpr (Rule::kWide && HasWideSpan<Rule>())
    {
        if (theRule.template DrawSpan<kClamp>(d, n, q, gQ))
            return;
    }
    if constexpr (Rule::kWide)
    {
        for (; n >= 8; n -= 8, d += 8)
        {
            theRule.template Draw8<kClamp>(d, q, gQ);
            for (int k = kFirst; k < kLast; ++k)
                q[k] += 8 * uint32_t(gQ[k]);
        }
    }
#endif
    for (; n > 0; --n, ++d)
    {
        theRule.template Draw<kClamp>(d, q);
        for (int k = kFirst; k < kLast; ++k)
            q[k] += uint32_t(gQ[k]);
    }
}

// Whether theT, theM, theB (one texture position of t, m, b) are the x (or,
// with theVertical, the y) of the same vertices moved by one whole number of
// texels.
inline bool WholeShift(const RasterVertex& t, const RasterVertex& m, const RasterVertex& b, int32_t theT,
                       int32_t theM, int32_t theB, bool theVertical)
{
    const int64_t shift = int64_t(theT) - (theVertical ? t.y : t.x);
    return (shift & 0xFFFF) == 0 && int64_t(theM) - (theVertical ? m.y : m.x) == shift &&
           int64_t(theB) - (theVertical ? b.y : b.x) == shift;
}

template <class Rule>
inline void WalkTriangle(const RasterVertex* theVertices, void* thePixels, int32_t thePitch, const Rule& theRule)
{
    using Pixel = typename Rule::Pixel;
    constexpr int kFirst = Rule::kColors ? 0 : 4;
    constexpr int kLast = Rule::kTexels ? 6 : 4;

    // 1. Stable sort by y.
    const RasterVertex* t = &theVertices[0];
    const RasterVertex* m = &theVertices[1];
    const RasterVertex* b = &theVertices[2];
    if (m->y < t->y)
        std::swap(t, m);
    if (b->y < m->y)
        std::swap(m, b);
    if (m->y < t->y)
        std::swap(t, m);

    // 2. Rows.
    const int32_t yTop = CeilFixed(t->y) >> 16;
    const int32_t yMid = CeilFixed(m->y) >> 16;
    const int32_t yBot = CeilFixed(b->y) >> 16;
    if (yBot <= yTop)
        return;

    // 3. Long edge.
    const int64_t r = Reciprocal(int64_t(b->y) - t->y);
    const int32_t dX = MulShift(int64_t(b->x) - t->x, r, 32);
    int32_t dQ[6] = {};
    for (int k = kFirst; k < kLast; ++k)
        dQ[k] = MulShift(int64_t(Interpolant(*b, k)) - Interpolant(*t, k), r, 32);

    // 4. Split and side.
    const int32_t dyM = WrapSub(m->y, t->y);
    const int32_t xM = WrapAdd(t->x, MulShift(dX, dyM, 16));
    if (xM == m->x)
        return;
    const bool longIsLeft = xM < m->x;

    // 5. Horizontal gradients.
    const int64_t rw = Reciprocal(int64_t(m->x) - xM);
    int32_t gQ[6] = {};
    for (int k = kFirst; k < kLast; ++k)
    {
        const int64_t diff = int64_t(Interpolant(*m, k)) - Interpolant(*t, k) - ((int64_t(dQ[k]) * dyM) >> 16);
        gQ[k] = MulShift(diff, rw, 32);
    }

    // 6. Prestep to the first row.
    const int32_t preY = WrapSub(int32_t(uint32_t(yTop) << 16), t->y);
    uint32_t xLong = uint32_t(WrapAdd(t->x, MulShift(dX, preY, 16)));
    uint32_t qLong[6] = {};
    for (int k = kFirst; k < kLast; ++k)
        qLong[k] = uint32_t(WrapAdd(Interpolant(*t, k), MulShift(dQ[k], preY, 16)));

    // A texture axis whose texture position is the position on the same axis
    // moved by a whole number of texels (the texture drawn one texel to a
    // pixel along it, unturned) puts every sample point exactly on a texel's
    // left or top edge. The reciprocal slopes are exact only for sides of a
    // power of two and otherwise fall a few units short, into the texel
    // before; such an axis takes its exact position at every pixel instead.
    const bool exactU = Rule::kTexels && WholeShift(*t, *m, *b, t->u, m->u, b->u, false);
    const bool exactV = Rule::kTexels && WholeShift(*t, *m, *b, t->v, m->v, b->v, true);
    if (exactU)
        gQ[4] = 0x10000;
    if (exactV)
        gQ[5] = 0;
    if constexpr (requires { theRule.PrepareSpans(gQ); })
        theRule.PrepareSpans(gQ);

    // 7. Destination rows.
    const ptrdiff_t rowStep = ptrdiff_t((uint32_t(thePitch) / sizeof(Pixel)) * sizeof(Pixel));
    uint8_t* row = static_cast<uint8_t*>(thePixels) + ptrdiff_t(yTop) * rowStep;

    const int32_t longMin = EdgeLow(t->x, b->x);
    const int32_t longMax = std::max(t->x, b->x);

    // Built into both halves' row loops rather than called for each span:
    // spans are short, and a call with its saved registers costs a good
    // part of one.
    auto span = [&](int32_t theRow, int32_t shortX, int32_t shortMin,
                    int32_t shortMax) __attribute__((always_inline)) {
        const int32_t xl = std::clamp(int32_t(xLong), longMin, longMax);
        const int32_t xs2 = std::clamp(shortX, shortMin, shortMax);
        const int32_t xLeft = longIsLeft ? xl : xs2;
        const int32_t xRight = longIsLeft ? xs2 : xl;
        const int32_t xs = CeilFixed(xLeft);
        const int32_t count = WrapSub(CeilFixed(xRight), xs) >> 16;
        if (count <= 0)
            return;
        const int32_t preX = WrapSub(xs, xl);
        uint32_t q[6] = {};
        for (int k = kFirst; k < kLast; ++k)
            q[k] = qLong[k] + uint32_t(MulShift(gQ[k], preX, 16));
        if constexpr (Rule::kTexels)
        {
            if (exactU)
                q[4] = uint32_t(xs) + uint32_t(t->u) - uint32_t(t->x);
            if (exactV)
                q[5] = (uint32_t(theRow) << 16) + uint32_t(t->v) - uint32_t(t->y);
        }
        if constexpr (Rule::kBilinear)
        {
            q[4] -= 0x8000u;
            q[5] -= 0x8000u;
        }
        Pixel* d = reinterpret_cast<Pixel*>(row) + (xs >> 16);
        if constexpr (HasWideSpan<Rule>() && Rule::kTexels)
        {
            // The next row's span starts about here: asked for now, it
            // is in the cache when that span blends over it.
            const uint8_t* next = reinterpret_cast<const uint8_t*>(d) + rowStep;
            __builtin_prefetch(next, 1);
            __builtin_prefetch(next + 64, 1);
        }
        // Colour channels are held to 0..255 per pixel; when the span's
        // first and last values already lie there, so does every value
        // between them, and the span runs without the clamps.
        bool inRange = true;
        if constexpr (Rule::kColors)
            for (int k = 0; k < 4; ++k)
            {
                const int64_t first = int32_t(q[k]);
                const int64_t last = first + int64_t(count - 1) * gQ[k];
                inRange = inRange && first >= 0 && first <= 0xFFFFFF && last >= 0 && last <= 0xFFFFFF;
            }
        if (inRange)
            RunSpan<false>(theRule, d, count, q, gQ);
        else
            RunSpan<true>(theRule, d, count, q, gQ);
    };
    auto stepRow = [&]() {
        xLong += uint32_t(dX);
        for (int k = kFirst; k < kLast; ++k)
            qLong[k] += uint32_t(dQ[k]);
        row += rowStep;
    };

    // 8. Upper half.
    if (yMid > yTop)
    {
        const int32_t dS = MulShift(int64_t(m->x) - t->x, Reciprocal(int64_t(m->y) - t->y), 32);
        uint32_t xShort = uint32_t(WrapAdd(t->x, MulShift(dS, preY, 16)));
        const int32_t sMin = EdgeLow(t->x, m->x);
        const int32_t sMax = std::max(t->x, m->x);
        for (int32_t y = yTop; y < yMid; ++y)
        {
            span(y, int32_t(xShort), sMin, sMax);
            xShort += uint32_t(dS);
            stepRow();
        }
    }

    // 9. Lower half.
    if (yBot > yMid)
    {
        const int32_t dS2 = MulShift(int64_t(b->x) - m->x, Reciprocal(int64_t(b->y) - m->y), 32);
        const int32_t preM = WrapSub(int32_t(uint32_t(yMid) << 16), m->y);
        uint32_t xShort = uint32_t(WrapAdd(m->x, MulShift(dS2, preM, 16)));
        const int32_t sMin = EdgeLow(m->x, b->x);
        const int32_t sMax = std::max(m->x, b->x);
        for (int32_t y = std::max(yMid, yTop); y < yBot; ++y)
        {
            span(y, int32_t(xShort), sMin, sMax);
            xShort += uint32_t(dS2);
            stepRow();
        }
    }
}

// ---------------------------------------------------------------------------
// Pixel rules.

// Eight pixels one at a time: what a wide rule does when its group cannot be
// written wide (a 0x8888 blend over a destination alpha other than 255).
template <class Rule>
inline void DrawEachOfEight(const Rule& theRule, typename Rule::Pixel* d, const uint32_t* q, const int32_t* g)
{
    uint32_t p[6] = {q[0], q[1], q[2], q[3], q[4], q[5]};
    for (int i = 0; i < 8; ++i)
    {
        theRule.template Draw<true>(d + i, p);
        for (int k = 0; k < 6; ++k)
            p[k] += uint32_t(g[k]);
    }
}

// Untextured, vertex-coloured (Gouraud) fill; blends by the interpolated
// alpha whatever the blended bit says.
template <int Format>
struct GouraudRule
{
    using D = Dest<Format>;
    using Pixel = typename D::Pixel;
    static constexpr bool kColors = true;
    static constexpr bool kTexels = false;
    static constexpr bool kBilinear = false;
    static constexpr bool kWide = VORN_RASTER_WIDE != 0;

    // Whole spans in 256-bit registers on 32-bit destinations, where the
    // processor has AVX2 (RasterWideSpan.h).
    static constexpr bool kWideSpan = VORN_RASTER_SPANS && sizeof(Pixel) == 4;

    template <bool kClamp>
    bool DrawSpan([[maybe_unused]] Pixel* d, [[maybe_unused]] int32_t theCount,
                  [[maybe_unused]] const uint32_t* q, [[maybe_unused]] const int32_t* g) const
    {
#if VORN_RASTER_SPANS
        if constexpr (kWideSpan)
        {
            Wide::GouraudSpan256<Format == 0x888 ? 0x888 : 0x8888, kClamp>(*this, d, theCount, q, g);
            return true;
        }
#endif
        return false;
    }

#if VORN_RASTER_WIDE
    template <bool kClamp>
    void Draw8(Pixel* d, const uint32_t* q, const int32_t* g) const
    {
        using namespace Wide;
        Lanes x[4];
        ColourLanes<kClamp>(q, g, x);
        Source s;
        s.skip = Pack(_mm_cmpgt_epi32(Set32(0x80001), x[0].lo), _mm_cmpgt_epi32(Set32(0x80001), x[0].hi));
        if (_mm_movemask_epi8(s.skip) == 0xFFFF)
            return;
        s.opaque = Pack(_mm_cmpgt_epi32(x[0].lo, Set32(0xF00000)), _mm_cmpgt_epi32(x[0].hi, Set32(0xF00000)));
        auto whole = [](const Lanes& l) { return Pack(_mm_srli_epi32(l.lo, 16), _mm_srli_epi32(l.hi, 16)); };
        s.alpha = whole(x[0]);
        s.cr = whole(x[1]);
        s.cg = whole(x[2]);
        s.cb = whole(x[3]);
        if constexpr (Format == 0x8888)
        {
            s.pr = MulShift24(s.alpha, x[1].lo, x[1].hi);
            s.pg = _mm_mulhi_epu16(PackUnsigned(_mm_srli_epi32(x[2].lo, 8), _mm_srli_epi32(x[2].hi, 8)), s.alpha);
            s.pb = Mul8(s.cb, s.alpha);
        }
        else
        {
            s.pr = Mul8(s.cr, s.alpha);
            s.pg = Mul8(s.cg, s.alpha);
            s.pb = Mul8(s.cb, s.alpha);
        }
        if (!Write<Format>(d, s))
            DrawEachOfEight(*this, d, q, g);
    }
#endif

    template <bool kClamp>
    void Draw(Pixel* d, const uint32_t* q) const
    {
        const uint32_t a = Channel<kClamp>(q[0]);
        if (a <= 0x80000u)
            return;
        const uint32_t r = Channel<kClamp>(q[1]);
        const uint32_t g = Channel<kClamp>(q[2]);
        const uint32_t b = Channel<kClamp>(q[3]);
        const uint32_t c = (r & 0x00FF0000u) | ((g >> 8) & 0x0000FF00u) | (b >> 16);
        if (a > 0xF00000u)
        {
            D::Opaque(d, c);
            return;
        }
        const uint32_t sa = a >> 16;
        uint32_t p;
        if constexpr (Format == 0x8888)
            p = (((r * sa) >> 24) << 16) | ((((g >> 8) * sa) >> 16) << 8) | (((b >> 16) * sa) >> 8);
        else
            p = ScaleColor(c, sa);
        D::Blend(d, sa, p);
    }
};

// Every textured family. The source is a texel (nearest) or a premultiplied
// bilinear sample. Colouring families multiply it by per-channel factors F:
// the modulation colour, the vertex colour, or (both) their product
// (M x X) >> 24; the bilinear members premultiply once more by the alpha
// factor. The source alpha is (Fa x alpha) >> 8, alpha being the sample's own
// for the blended families and 255 for the others (whose texel alpha plays no
// part). The blended families skip a sample of alpha 8 or less; 240 or more
// writes opaque; anything else is composited by the destination blend. A
// source whose alpha comes out 0 leaves the pixel as it was.
//
// The texture and the modulation factors are copied into the rule, so that
// no destination write can alias them and they stay in registers.
template <int Format, int Features>
struct TexturedRule
{
    using D = Dest<Format>;
    using Pixel = typename D::Pixel;
    static constexpr bool kBilinearSample = (Features & RasterBilinear) != 0;
    static constexpr bool kBlend = (Features & RasterBlended) != 0;
    static constexpr bool kVertex = (Features & RasterVertexColors) != 0;
    static constexpr bool kModulate = (Features & RasterModulated) != 0;
    static constexpr bool kColors = kVertex;
    static constexpr bool kTexels = true;
    static constexpr bool kBilinear = kBilinearSample;

    RasterTexture mTexture;
    uint32_t mMa, mMr, mMg, mMb;
    // Modulation without vertex colours and without blending: the source
    // alpha is the same at every pixel.
    uint32_t mConstantAlpha;
#if VORN_RASTER_WIDE
    Wide::TextureBounds mBounds;
#endif
#if VORN_RASTER_SPANS
    // The spans' shared steps, set by PrepareSpans for each triangle (or
    // upright quad) before its first span.
    mutable Wide::SpanSteps mSteps;
#endif

    TexturedRule(const RasterTexture& theTexture, const RasterColor& theColor)
        : mTexture(theTexture), mMa(uint32_t(theColor.a)), mMr(uint32_t(theColor.r)), mMg(uint32_t(theColor.g)),
          mMb(uint32_t(theColor.b)), mConstantAlpha((mMa * 255) >> 8)
#if VORN_RASTER_WIDE
          ,
          mBounds(theTexture)
#endif
    {
    }

    // True when no pixel of the triangle can change.
    bool DrawsNothing() const { return kModulate && !kVertex && !kBlend && mConstantAlpha == 0; }

    uint32_t Sample(uint32_t u, uint32_t v) const
    {
        return kBilinearSample ? BilinearSample(mTexture, u, v) : NearestTexel(mTexture, u, v);
    }

    static constexpr bool kWide = VORN_RASTER_WIDE != 0;

    // Whole spans in 256-bit registers (RasterWideSpan.h): the nearest
    // families on every format, where the processor has AVX2. The texels are
    // gathered with 32-bit signed indices, so a texture of 2^31 texels or
    // more takes the groups below.
    static constexpr bool kWideSpan = VORN_RASTER_SPANS && !kBilinearSample;
    // Called with a triangle's final gradients before its first span.
    void PrepareSpans([[maybe_unused]] const int32_t* g) const
    {
#if VORN_RASTER_SPANS
        if constexpr (kWideSpan)
        {
            const uint32_t modulation[4] = {mMb, mMg, mMr, mMa};
            Wide::PrepareSpanSteps(g, kVertex && kModulate ? modulation : nullptr, mSteps);
        }
#endif
    }

    template <bool kClamp>
    bool DrawSpan([[maybe_unused]] Pixel* d, [[maybe_unused]] int32_t theCount,
                  [[maybe_unused]] const uint32_t* q, [[maybe_unused]] const int32_t* g) const
    {
#if VORN_RASTER_SPANS
        if constexpr (kWideSpan)
        {
            if (mTexture.pixelCount > 0x7FFFFFFFu)
                return false;
            const uint32_t modulation[4] = {mMb, mMg, mMr, mMa};
            Wide::TexturedSpan256<Format, kBlend, kVertex, kModulate, kClamp>(*this, d, theCount, q, g, mTexture,
                                                                             mBounds, modulation, mSteps);
            return true;
        }
#endif
        return false;
    }

#if VORN_RASTER_WIDE
    template <bool kClamp>
    void Draw8(Pixel* d, const uint32_t* q, const int32_t* g) const
    {
        using namespace Wide;
        __m128i texels[2];
        if constexpr (kBilinearSample)
            BilinearSample8(mTexture, q[4], q[5], g[4], g[5], texels);
        else
            NearestTexels8(mTexture, mBounds, q[4], q[5], g[4], g[5], texels);
        const __m128i t0 = texels[0];
        const __m128i t1 = texels[1];
        if constexpr (!kBlend && !kVertex && !kModulate)
        {
            // Opaque: the texels (or premultiplied samples) made opaque.
            if constexpr (sizeof(Pixel) == 4)
            {
                const __m128i alpha = Set32(0xFF000000u);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(t0, alpha));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4), _mm_or_si128(t1, alpha));
            }
            else
            {
                auto pack = [](__m128i c) {
                    if constexpr (Format == 0x565)
                        return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 8), Set32(0xF800)),
                                                         _mm_and_si128(_mm_srli_epi32(c, 5), Set32(0x07E0))),
                                            _mm_and_si128(_mm_srli_epi32(c, 3), Set32(0x001F)));
                    else
                        return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 9), Set32(0x7C00)),
                                                         _mm_and_si128(_mm_srli_epi32(c, 6), Set32(0x03E0))),
                                            _mm_and_si128(_mm_srli_epi32(c, 3), Set32(0x001F)));
                };
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), PackUnsigned(pack(t0), pack(t1)));
            }
            return;
        }
        const __m128i m8 = Set32(0xFF);
        const __m128i ta = Pack(_mm_srli_epi32(t0, 24), _mm_srli_epi32(t1, 24));
        Source s;
        const __m128i faint = kBlend ? _mm_cmpgt_epi16(Set16(9), ta) : _mm_setzero_si128();
        if (kBlend && _mm_movemask_epi8(faint) == 0xFFFF)
            return;
        const __m128i tb = Pack(_mm_and_si128(t0, m8), _mm_and_si128(t1, m8));
        const __m128i tg = Pack(_mm_and_si128(_mm_srli_epi32(t0, 8), m8), _mm_and_si128(_mm_srli_epi32(t1, 8), m8));
        const __m128i tr =
            Pack(_mm_and_si128(_mm_srli_epi32(t0, 16), m8), _mm_and_si128(_mm_srli_epi32(t1, 16), m8));
        const __m128i sampleAlpha = kBlend ? ta : Set16(255);
        if constexpr (!kVertex && !kModulate)
        {
            s.cr = tr;
            s.cg = tg;
            s.cb = tb;
            s.alpha = sampleAlpha;
        }
        else
        {
            __m128i fa, fr, fg, fb;
            if constexpr (kVertex)
            {
                Lanes x[4];
                if constexpr (!kModulate || kClamp)
                    ColourLanes<kClamp>(q, g, x);
                if constexpr (kModulate && !kClamp)
                {
                    // Within 0..0xFFFFFF the product M x q is itself linear
                    // along the span and below 2^32: interpolating it gives
                    // (M x q) >> 24 with one shift per lane.
                    fa = ProductTop(mMa, q[0], g[0]);
                    fr = ProductTop(mMr, q[1], g[1]);
                    fg = ProductTop(mMg, q[2], g[2]);
                    fb = ProductTop(mMb, q[3], g[3]);
                }
                else if constexpr (kModulate)
                {
                    fa = MulShift24(Set16(mMa), x[0].lo, x[0].hi);
                    fr = MulShift24(Set16(mMr), x[1].lo, x[1].hi);
                    fg = MulShift24(Set16(mMg), x[2].lo, x[2].hi);
                    fb = MulShift24(Set16(mMb), x[3].lo, x[3].hi);
                }
                else
                {
                    auto whole = [](const Lanes& l) {
                        return Pack(_mm_srli_epi32(l.lo, 16), _mm_srli_epi32(l.hi, 16));
                    };
                    fa = whole(x[0]);
                    fr = whole(x[1]);
                    fg = whole(x[2]);
                    fb = whole(x[3]);
                }
            }
            else
            {
                fa = Set16(mMa);
                fr = Set16(mMr);
                fg = Set16(mMg);
                fb = Set16(mMb);
            }
            s.cr = Mul8(tr, fr);
            s.cg = Mul8(tg, fg);
            s.cb = Mul8(tb, fb);
            if constexpr (kBilinearSample)
            {
                s.cr = Mul8(s.cr, fa);
                s.cg = Mul8(s.cg, fa);
                s.cb = Mul8(s.cb, fa);
            }
            s.alpha = Mul8(fa, sampleAlpha);
        }
        if constexpr (kBilinearSample)
        {
            s.pr = s.cr;
            s.pg = s.cg;
            s.pb = s.cb;
        }
        else
        {
            s.pr = Mul8(s.cr, s.alpha);
            s.pg = Mul8(s.cg, s.alpha);
            s.pb = Mul8(s.cb, s.alpha);
        }
        s.skip = _mm_or_si128(faint, _mm_cmpeq_epi16(s.alpha, _mm_setzero_si128()));
        if (_mm_movemask_epi8(s.skip) == 0xFFFF)
            return;
        s.opaque = _mm_cmpgt_epi16(s.alpha, Set16(239));
        if (!Write<Format>(d, s))
            DrawEachOfEight(*this, d, q, g);
    }
#endif

    template <bool kClamp>
    void Draw(Pixel* d, const uint32_t* q) const
    {
        const uint32_t s = Sample(q[4], q[5]);
        if constexpr (!kBlend && !kVertex && !kModulate)
        {
            // Opaque: the texel (or the premultiplied sample) made opaque.
            D::Opaque(d, s);
        }
        else if constexpr (!kVertex && !kModulate)
        {
            const uint32_t sa = s >> 24;
            if (sa <= 8)
                return;
            if (sa >= 240)
                D::Opaque(d, s);
            else
                D::Blend(d, sa, kBilinearSample ? (s & 0x00FFFFFFu) : ScaleColor(s, sa));
        }
        else
        {
            const uint32_t sampleAlpha = kBlend ? s >> 24 : 255u;
            if (kBlend && sampleAlpha <= 8)
                return;
            uint32_t fa, fr, fg, fb;
            if constexpr (kVertex && kModulate)
            {
                fa = (mMa * Channel<kClamp>(q[0])) >> 24;
                fr = (mMr * Channel<kClamp>(q[1])) >> 24;
                fg = (mMg * Channel<kClamp>(q[2])) >> 24;
                fb = (mMb * Channel<kClamp>(q[3])) >> 24;
            }
            else if constexpr (kVertex)
            {
                fa = Channel<kClamp>(q[0]) >> 16;
                fr = Channel<kClamp>(q[1]) >> 16;
                fg = Channel<kClamp>(q[2]) >> 16;
                fb = Channel<kClamp>(q[3]) >> 16;
            }
            else
            {
                fa = mMa;
                fr = mMr;
                fg = mMg;
                fb = mMb;
            }
            uint32_t c = ScaleChannels(s, fr, fg, fb);
            if constexpr (kBilinearSample)
                c = ScaleColor(c, fa);
            const uint32_t alpha = (kModulate && !kVertex && !kBlend) ? mConstantAlpha : (fa * sampleAlpha) >> 8;
            if (alpha >= 240)
            {
                D::Opaque(d, c);
                return;
            }
            if (alpha == 0)
                return;
            D::Blend(d, alpha, kBilinearSample ? c : ScaleColor(c, alpha));
        }
    }
};

// ---------------------------------------------------------------------------
// The variants.

template <int Format>
void GouraudVariant(const RasterVertex* theVertices, void* thePixels, int32_t thePitch, const RasterTexture&,
                    const RasterColor&)
{
    WalkTriangle(theVertices, thePixels, thePitch, GouraudRule<Format>{});
}

// The modulated fill works on copies of the vertices with each channel scaled
// by the modulation colour; the caller's records are never written.
template <int Format>
void GouraudModulatedVariant(const RasterVertex* theVertices, void* thePixels, int32_t thePitch,
                             const RasterTexture&, const RasterColor& theColor)
{
    RasterVertex v[3];
    for (int i = 0; i < 3; ++i)
    {
        v[i] = theVertices[i];
        v[i].a = int32_t((uint32_t(v[i].a) * uint32_t(theColor.a)) >> 8);
        v[i].r = int32_t((uint32_t(v[i].r) * uint32_t(theColor.r)) >> 8);
        v[i].g = int32_t((uint32_t(v[i].g) * uint32_t(theColor.g)) >> 8);
        v[i].b = int32_t((uint32_t(v[i].b) * uint32_t(theColor.b)) >> 8);
    }
    WalkTriangle(v, thePixels, thePitch, GouraudRule<Format>{});
}

template <int Format, int Features>
void TexturedVariant(const RasterVertex* theVertices, void* thePixels, int32_t thePitch,
                     const RasterTexture& theTexture, const RasterColor& theColor)
{
    const TexturedRule<Format, Features> rule(theTexture, theColor);
    if (!rule.DrawsNothing())
        WalkTriangle(theVertices, thePixels, thePitch, rule);
}

// The upright form of a textured variant without vertex colours
// (RectangleRasterizer): every row one span, texel positions whole and one
// texel a pixel, as the walk of the quad's two triangles has them when its
// gradients are exact; the pixel rule sees the same q either way.
template <int Format, int Features>
void TexturedRectangleVariant(const RasterVertex& theCorner, int32_t theWidth, int32_t theHeight, void* thePixels,
                              int32_t thePitch, const RasterTexture& theTexture, const RasterColor& theColor)
{
    using Rule = TexturedRule<Format, Features>;
    static_assert(!Rule::kColors && !Rule::kBilinear);
    const Rule rule(theTexture, theColor);
    if (rule.DrawsNothing())
        return;
    using Pixel = typename Rule::Pixel;
    const ptrdiff_t rowStep = ptrdiff_t((uint32_t(thePitch) / sizeof(Pixel)) * sizeof(Pixel));
    uint8_t* row = static_cast<uint8_t*>(thePixels) + ptrdiff_t(theCorner.y >> 16) * rowStep;
    const int32_t gQ[6] = {0, 0, 0, 0, 0x10000, 0};
    rule.PrepareSpans(gQ);
    for (int32_t j = 0; j < theHeight; ++j, row += rowStep)
    {
        uint32_t q[6] = {0, 0, 0, 0, uint32_t(theCorner.u), uint32_t(theCorner.v) + (uint32_t(j) << 16)};
        RunSpan<false>(rule, reinterpret_cast<Pixel*>(row) + (theCorner.x >> 16), theWidth, q, gQ);
    }
}

// Fills one format's upright forms: the textured, nearest-sampled entries
// without vertex colours (16, 18, 24, 26 of the block); the others stay empty.
template <int Format>
void FillRectangleBlock(RectangleRasterizer* theBlock)
{
    for (int i = 0; i < 32; ++i)
        theBlock[i] = nullptr;
    constexpr int kOpaqueFormat = Format == 0x888 ? 0x8888 : Format;
    theBlock[16] = &TexturedRectangleVariant<kOpaqueFormat, 16>;
    theBlock[18] = &TexturedRectangleVariant<Format, 18>;
    theBlock[24] = &TexturedRectangleVariant<Format, 24>;
    theBlock[26] = &TexturedRectangleVariant<Format, 26>;
}

// Fills the textured entries (16 to 31) of one format's block. 0x8888 and
// 0x888 share the opaque textured variants (entries 16 and 17), whose writes
// are the same for both.
template <int Format>
void FillTexturedBlock(TriangleRasterizer* theBlock)
{
    constexpr int kOpaqueFormat = Format == 0x888 ? 0x8888 : Format;
    theBlock[16] = &TexturedVariant<kOpaqueFormat, 16>;
    theBlock[17] = &TexturedVariant<kOpaqueFormat, 17>;
    theBlock[18] = &TexturedVariant<Format, 18>;
    theBlock[19] = &TexturedVariant<Format, 19>;
    theBlock[20] = &TexturedVariant<Format, 20>;
    theBlock[21] = &TexturedVariant<Format, 21>;
    theBlock[22] = &TexturedVariant<Format, 22>;
    theBlock[23] = &TexturedVariant<Format, 23>;
    theBlock[24] = &TexturedVariant<Format, 24>;
    theBlock[25] = &TexturedVariant<Format, 25>;
    theBlock[26] = &TexturedVariant<Format, 26>;
    theBlock[27] = &TexturedVariant<Format, 27>;
    theBlock[28] = &TexturedVariant<Format, 28>;
    theBlock[29] = &TexturedVariant<Format, 29>;
    theBlock[30] = &TexturedVariant<Format, 30>;
    theBlock[31] = &TexturedVariant<Format, 31>;
}

// Fills one format's block of 32 entries.
template <int Format>
void FillBlock(TriangleRasterizer* theBlock)
{
    for (int i = 0; i < 16; ++i)
    {
        const bool vertex = (i & RasterVertexColors) != 0;
        const bool modulated = (i & RasterModulated) != 0;
        if (!vertex)
            theBlock[i] = &NullRasterizer;
        else
            theBlock[i] = modulated ? &GouraudModulatedVariant<Format> : &GouraudVariant<Format>;
    }
    FillTexturedBlock<Format>(theBlock);
}

// One translation unit per format and instruction set fills its blocks (one
// unit the textured entries of the 32-bit formats for AVX-512).
void FillBlock8888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
void FillBlock888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
void FillBlock565(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
void FillBlock555(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
void FillTextured8888(TriangleRasterizer* theBlock);
void FillTextured888(TriangleRasterizer* theBlock);

} // namespace VORN_RASTER_ISA

// The builds of the variants, each drawing the same bits.
enum class RasterIsa
{
    Baseline,
    Avx2,
    Avx512 // Avx2's, but the textured entries of the 32-bit formats built with
           // AVX-512 (F, VL, BW, DQ): their gathering spans draw sixteen
           // pixels a group
};

// Whether the processor runs the AVX2 variants; the AVX-512 ones.
bool RasterHasAvx2();
bool RasterHasAvx512();
// Fills tables of RasterTableSize entries with the variants of theIsa and
// their upright forms; on a processor without it, with the next build down
// that it runs.
void FillRasterizerTable(TriangleRasterizer* theTable, RectangleRasterizer* theRectangles, RasterIsa theIsa);

} // namespace RasterDetail
} // namespace Vorn
