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

#include "framework/raster/Rasterizer.h"

namespace Vorn
{
namespace RasterDetail
{

// ---------------------------------------------------------------------------
// Fixed-point helpers (wrap-around is defined: unsigned arithmetic).

inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t WrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// The low 64 bits of a x b, shifted right arithmetically by n, low 32 bits.
inline int32_t MulShift(int64_t a, int64_t b, int n)
{
    return int32_t(int64_t(uint64_t(a) * uint64_t(b)) >> n);
}

// 2^48 / d, truncated toward zero (d != 0).
inline int64_t Reciprocal(int64_t d) { return (int64_t(1) << 48) / d; }

// Whole pixel at or after a 16.16 value, kept as 16.16.
inline int32_t CeilFixed(int32_t v) { return int32_t((uint32_t(v) + 0xFFFFu) & 0xFFFF0000u); }

// An interpolated colour channel (16.16), held to 0 .. 255.99: a channel that
// the walk's truncations carry a little below 0 or above 255 must not read as
// 65535 or wrap to 0.
inline uint32_t ClampChannel(uint32_t q)
{
    int32_t s = int32_t(q);
    return s < 0 ? 0u : (s > 0xFFFFFF ? 0xFFFFFFu : uint32_t(s));
}

template <bool kClamp>
inline uint32_t Channel(uint32_t q)
{
    if constexpr (kClamp)
        return ClampChannel(q);
    else
        return q;
}

// ---------------------------------------------------------------------------
// Texel access.

inline uint32_t FetchTexel(const RasterTexture& t, uint32_t i) { return i < t.pixelCount ? t.bits[i] : 0u; }

// Nearest texel: width x (v >> 16) + (u >> 16), logical shifts, modulo 2^32.
inline uint32_t NearestTexel(const RasterTexture& t, uint32_t u, uint32_t v)
{
    return FetchTexel(t, uint32_t(t.width) * (v >> 16) + (u >> 16));
}

// Alpha-weighted bilinear sample at (u, v), already moved back half a texel.
// Returns A << 24 | R << 16 | G << 8 | B with R, G, B premultiplied by the
// texels' alphas.
inline uint32_t BilinearSample(const RasterTexture& t, uint32_t u, uint32_t v)
{
    const uint32_t col = uint32_t(int32_t(u) >> 16);
    const uint32_t row = uint32_t(int32_t(v) >> 16);
    const uint32_t fx = (u & 0xFFFEu) + 1;
    const uint32_t fy = (v & 0xFFFEu) + 1;
    const uint32_t w = uint32_t(t.width);
    const uint32_t i = w * row + col;
    uint32_t t00, t10, t01, t11;
    if (uint64_t(i) + w + 1 < t.pixelCount)
    {
        // All four inside: no test per texel.
        t00 = t.bits[i];
        t10 = t.bits[i + 1];
        t01 = t.bits[i + w];
        t11 = t.bits[i + w + 1];
    }
    else
    {
        t00 = FetchTexel(t, i);
        t10 = FetchTexel(t, i + 1);
        t01 = FetchTexel(t, i + w);
        t11 = FetchTexel(t, i + w + 1);
    }
    const uint32_t gx = 0x10000u - fx;
    const uint32_t gy = 0x10000u - fy;
    const uint32_t w00 = (((gx * gy) >> 16) * (t00 >> 24)) >> 16;
    const uint32_t w10 = (((fx * gy) >> 16) * (t10 >> 24)) >> 16;
    const uint32_t w01 = (((gx * fy) >> 16) * (t01 >> 24)) >> 16;
    const uint32_t w11 = (((fx * fy) >> 16) * (t11 >> 24)) >> 16;
    const uint32_t a = w00 + w10 + w01 + w11;
    // Red in bits 16-31 and blue in bits 0-15 of one sum, green in 8-23 of
    // another: no channel sum reaches 0x10000.
    const uint32_t rb = (t00 & 0x00FF00FFu) * w00 + (t10 & 0x00FF00FFu) * w10 + (t01 & 0x00FF00FFu) * w01 +
                        (t11 & 0x00FF00FFu) * w11;
    const uint32_t g = (t00 & 0x0000FF00u) * w00 + (t10 & 0x0000FF00u) * w10 + (t01 & 0x0000FF00u) * w01 +
                       (t11 & 0x0000FF00u) * w11;
    return (a << 24) | ((rb >> 8) & 0x00FF00FFu) | ((g >> 8) & 0x0000FF00u);
}

// ---------------------------------------------------------------------------
// Colour helpers on packed 0x00RRGGBB values (channels 0-255).

// Each channel times s (0-255), >> 8.
inline uint32_t ScaleColor(uint32_t c, uint32_t s)
{
    return ((((c & 0x00FF00FFu) * s) >> 8) & 0x00FF00FFu) | ((((c & 0x0000FF00u) * s) >> 8) & 0x0000FF00u);
}

// Each channel times its own factor, >> 8.
inline uint32_t ScaleChannels(uint32_t c, uint32_t fr, uint32_t fg, uint32_t fb)
{
    return ((((c >> 16) & 0xFFu) * fr >> 8) << 16) | ((((c >> 8) & 0xFFu) * fg >> 8) << 8) | ((c & 0xFFu) * fb >> 8);
}

inline uint16_t Pack565(uint32_t c)
{
    return uint16_t(((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) | ((c >> 3) & 0x001Fu));
}

inline uint16_t Pack555(uint32_t c)
{
    return uint16_t(((c >> 9) & 0x7C00u) | ((c >> 6) & 0x03E0u) | ((c >> 3) & 0x001Fu));
}

// floor(n / f) for 1 <= f <= 256 and n < 2^24, as a multiply: with
// m = ceil(2^32 / f) the error n x (m - 2^32 / f) / 2^32 stays below 1 / f.
struct DivideTable
{
    uint64_t m[257];
    constexpr DivideTable() : m{}
    {
        for (uint64_t f = 1; f <= 256; ++f)
            m[f] = ((uint64_t(1) << 32) + f - 1) / f;
    }
};
inline constexpr DivideTable kDivide{};

inline uint32_t DivideSmall(uint32_t n, uint32_t f) { return uint32_t((uint64_t(n) * kDivide.m[f]) >> 32); }

// ---------------------------------------------------------------------------
// Destination formats: pixel size, opaque write and the blend of a source of
// alpha sa (0-255) and premultiplied colour P (packed 0x00RRGGBB).

template <int Format>
struct Dest;

template <>
struct Dest<0x8888>
{
    using Pixel = uint32_t;
    static void Opaque(Pixel* d, uint32_t c) { *d = 0xFF000000u | (c & 0x00FFFFFFu); }
    static void Blend(Pixel* d, uint32_t sa, uint32_t p)
    {
        const uint32_t dst = *d;
        const uint32_t da = dst >> 24;
        const uint32_t inv = 256 - sa;
        if (da == 255 && sa != 0)
        {
            // Opaque destination: f is 256, the division a shift, and the
            // channels do not interact.
            *d = 0xFF000000u | (p + ScaleColor(ScaleColor(dst, 255), inv));
            return;
        }
        const uint32_t f = 256 - (((256 - da) * inv) >> 8);
        if (f == 0 || f > 256) // no result (source and destination alpha 0): leave the pixel
            return;
        auto channel = [&](int shift) {
            const uint32_t dc = (dst >> shift) & 0xFFu;
            const uint32_t pc = (p >> shift) & 0xFFu;
            const uint32_t q = DivideSmall(((dc * da) >> 8) * inv + pc * 256, f);
            return std::min(q, 255u) << shift; // a quotient of 256 (bilinear, faint and bright) keeps 255
        };
        *d = ((f - 1) << 24) | channel(16) | channel(8) | channel(0);
    }
};

template <>
struct Dest<0x888>
{
    using Pixel = uint32_t;
    static void Opaque(Pixel* d, uint32_t c) { *d = 0xFF000000u | (c & 0x00FFFFFFu); }
    static void Blend(Pixel* d, uint32_t sa, uint32_t p) { *d = 0xFF000000u | (p + ScaleColor(*d, 255 - sa)); }
};

template <>
struct Dest<0x565>
{
    using Pixel = uint16_t;
    static void Opaque(Pixel* d, uint32_t c) { *d = Pack565(c); }
    static void Blend(Pixel* d, uint32_t sa, uint32_t p)
    {
        const uint32_t dst = *d;
        const uint32_t c5 = (255 - sa) >> 3;
        const uint32_t rb = (((dst & 0xF81Fu) * c5) >> 5) & 0xF81Fu;
        const uint32_t g = (((dst & 0x07E0u) * c5) >> 5) & 0x07E0u;
        *d = uint16_t(Pack565(p) + rb + g);
    }
};

template <>
struct Dest<0x555>
{
    using Pixel = uint16_t;
    static void Opaque(Pixel* d, uint32_t c) { *d = Pack555(c); }
    static void Blend(Pixel* d, uint32_t sa, uint32_t p)
    {
        const uint32_t dst = *d;
        const uint32_t c5 = (255 - sa) >> 3;
        const uint32_t rb = (((dst & 0x7C1Fu) * c5) >> 5) & 0x7C1Fu;
        const uint32_t g = (((dst & 0x03E0u) * c5) >> 5) & 0x03E0u;
        *d = uint16_t((Pack555(p) + rb + g) & 0x7FFFu);
    }
};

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
// vertices: for ordinary triangles this changes nothing, and where a slope or
// gradient does not fit 16.16 (nearly flat edges, slivers) no span can leave
// the triangle's bounding box, hence the clipped polygon.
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

    // 7. Destination rows.
    const ptrdiff_t rowStep = ptrdiff_t((uint32_t(thePitch) / sizeof(Pixel)) * sizeof(Pixel));
    uint8_t* row = static_cast<uint8_t*>(thePixels) + ptrdiff_t(yTop) * rowStep;

    const int32_t longMin = std::min(t->x, b->x);
    const int32_t longMax = std::max(t->x, b->x);

    auto span = [&](int32_t shortX, int32_t shortMin, int32_t shortMax) {
        const int32_t xl = std::clamp(int32_t(xLong), longMin, longMax);
        const int32_t xs2 = std::clamp(shortX, shortMin, shortMax);
        const int32_t xLeft = longIsLeft ? xl : xs2;
        const int32_t xRight = longIsLeft ? xs2 : xl;
        const int32_t xs = CeilFixed(xLeft);
        const int32_t n = WrapSub(CeilFixed(xRight), xs) >> 16;
        if (n <= 0)
            return;
        const int32_t preX = WrapSub(xs, xl);
        uint32_t q[6] = {};
        for (int k = kFirst; k < kLast; ++k)
            q[k] = qLong[k] + uint32_t(MulShift(gQ[k], preX, 16));
        if constexpr (Rule::kBilinear)
        {
            q[4] -= 0x8000u;
            q[5] -= 0x8000u;
        }
        Pixel* d = reinterpret_cast<Pixel*>(row) + (xs >> 16);
        // Colour channels are held to 0..255 per pixel; when the span's
        // first and last values already lie there, so does every value
        // between them, and the span runs without the clamps.
        bool inRange = true;
        if constexpr (Rule::kColors)
            for (int k = 0; k < 4; ++k)
            {
                const int64_t first = int32_t(q[k]);
                const int64_t last = first + int64_t(n - 1) * gQ[k];
                inRange = inRange && first >= 0 && first <= 0xFFFFFF && last >= 0 && last <= 0xFFFFFF;
            }
        auto run = [&](auto clamp) {
            for (int32_t i = 0; i < n; ++i, ++d)
            {
                theRule.template Draw<decltype(clamp)::value>(d, q);
                for (int k = kFirst; k < kLast; ++k)
                    q[k] += uint32_t(gQ[k]);
            }
        };
        if (inRange)
            run(std::false_type());
        else
            run(std::true_type());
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
        const int32_t sMin = std::min(t->x, m->x);
        const int32_t sMax = std::max(t->x, m->x);
        for (int32_t y = yTop; y < yMid; ++y)
        {
            span(int32_t(xShort), sMin, sMax);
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
        const int32_t sMin = std::min(m->x, b->x);
        const int32_t sMax = std::max(m->x, b->x);
        for (int32_t y = std::max(yMid, yTop); y < yBot; ++y)
        {
            span(int32_t(xShort), sMin, sMax);
            xShort += uint32_t(dS2);
            stepRow();
        }
    }
}

// ---------------------------------------------------------------------------
// Pixel rules.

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

    TexturedRule(const RasterTexture& theTexture, const RasterColor& theColor)
        : mTexture(theTexture), mMa(uint32_t(theColor.a)), mMr(uint32_t(theColor.r)), mMg(uint32_t(theColor.g)),
          mMb(uint32_t(theColor.b)), mConstantAlpha((mMa * 255) >> 8)
    {
    }

    // True when no pixel of the triangle can change.
    bool DrawsNothing() const { return kModulate && !kVertex && !kBlend && mConstantAlpha == 0; }

    uint32_t Sample(const uint32_t* q) const
    {
        return kBilinearSample ? BilinearSample(mTexture, q[4], q[5]) : NearestTexel(mTexture, q[4], q[5]);
    }

    template <bool kClamp>
    void Draw(Pixel* d, const uint32_t* q) const
    {
        const uint32_t s = Sample(q);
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

// Fills one format's block of 32 entries. 0x8888 and 0x888 share the opaque
// textured variants (entries 16 and 17), whose writes are the same for both.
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

// One translation unit per format fills its block.
void FillBlock8888(TriangleRasterizer* theBlock);
void FillBlock888(TriangleRasterizer* theBlock);
void FillBlock565(TriangleRasterizer* theBlock);
void FillBlock555(TriangleRasterizer* theBlock);

} // namespace RasterDetail
} // namespace Vorn
