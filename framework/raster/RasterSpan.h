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

#if defined(__SSE2__)
#include <emmintrin.h>
#define VORN_RASTER_WIDE 1
#else
#define VORN_RASTER_WIDE 0
#endif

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

#if VORN_RASTER_WIDE
// ---------------------------------------------------------------------------
// Eight pixels at a time. Channels are held "planar" in 16-bit lanes (one
// register per channel, one lane per pixel); every product of two 8-bit
// quantities fits a 16-bit lane, so each rule above maps lane for lane onto
// the same truncating arithmetic and gives the same bits.
namespace Wide
{

inline __m128i Set16(uint32_t v) { return _mm_set1_epi16(int16_t(uint16_t(v))); }
inline __m128i Set32(uint32_t v) { return _mm_set1_epi32(int32_t(v)); }

// (a x b) >> 8 per lane, for a x b < 65536.
inline __m128i Mul8(__m128i a, __m128i b) { return _mm_srli_epi16(_mm_mullo_epi16(a, b), 8); }

inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Two registers of four 32-bit lanes holding 0..32767 -> eight 16-bit lanes.
inline __m128i Pack(__m128i lo, __m128i hi) { return _mm_packs_epi32(lo, hi); }

// The same for 0..65535.
inline __m128i PackUnsigned(__m128i lo, __m128i hi)
{
    const __m128i bias = Set32(0x8000);
    return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias)), Set16(0x8000));
}

// An interpolated 16.16 channel held to 0 .. 0xFFFFFF (ClampChannel).
inline __m128i Clamp24(__m128i x)
{
    x = _mm_andnot_si128(_mm_srai_epi32(x, 31), x);
    const __m128i top = Set32(0xFFFFFF);
    return Select(_mm_cmpgt_epi32(x, top), top, x);
}

// (m x x) >> 24 per pixel, m 0..255 in 16-bit lanes, x 0..0xFFFFFF in the
// 32-bit lanes of lo (pixels 0-3) and hi (pixels 4-7): with x = 256 h + l,
// the result is (m h + ((m l) >> 8)) >> 16.
inline __m128i MulShift24(__m128i m, __m128i lo, __m128i hi)
{
    const __m128i h = PackUnsigned(_mm_srli_epi32(lo, 8), _mm_srli_epi32(hi, 8));
    const __m128i l = Pack(_mm_and_si128(lo, Set32(0xFF)), _mm_and_si128(hi, Set32(0xFF)));
    const __m128i productHigh = _mm_mulhi_epu16(m, h);
    const __m128i productLow = _mm_mullo_epi16(m, h);
    const __m128i sum = _mm_add_epi16(productLow, Mul8(m, l));
    const __m128i sign = Set16(0x8000);
    const __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(productLow, sign), _mm_xor_si128(sum, sign));
    return _mm_sub_epi16(productHigh, carry);
}

// The bilinear sample of eight pixels (u, v already moved back half a
// texel), written as ARGB words: the weights and sums of BilinearSample with
// one pixel per 16-bit lane. Every weight fits 16 bits (the fractions are
// odd), so (a x b) >> 16 is one high multiply, and no channel sum reaches
// 0x10000.
inline void BilinearSample8(const RasterTexture& t, uint32_t u, uint32_t v, int32_t du, int32_t dv, __m128i* out)
{
    uint32_t texel[4][8];
    uint16_t fx[8], fy[8];
    const uint32_t w = uint32_t(t.width);
    for (int i = 0; i < 8; ++i, u += uint32_t(du), v += uint32_t(dv))
    {
        const uint32_t index = w * uint32_t(int32_t(v) >> 16) + uint32_t(int32_t(u) >> 16);
        fx[i] = uint16_t((u & 0xFFFEu) + 1);
        fy[i] = uint16_t((v & 0xFFFEu) + 1);
        if (uint64_t(index) + w + 1 < t.pixelCount)
        {
            texel[0][i] = t.bits[index];
            texel[1][i] = t.bits[index + 1];
            texel[2][i] = t.bits[index + w];
            texel[3][i] = t.bits[index + w + 1];
        }
        else
        {
            texel[0][i] = FetchTexel(t, index);
            texel[1][i] = FetchTexel(t, index + 1);
            texel[2][i] = FetchTexel(t, index + w);
            texel[3][i] = FetchTexel(t, index + w + 1);
        }
    }
    auto lanes16 = [](const uint16_t* f) {
        return _mm_setr_epi16(int16_t(f[0]), int16_t(f[1]), int16_t(f[2]), int16_t(f[3]), int16_t(f[4]),
                              int16_t(f[5]), int16_t(f[6]), int16_t(f[7]));
    };
    auto lanes32 = [](const uint32_t* f) {
        return _mm_setr_epi32(int32_t(f[0]), int32_t(f[1]), int32_t(f[2]), int32_t(f[3]));
    };
    const __m128i x = lanes16(fx);
    const __m128i y = lanes16(fy);
    const __m128i gx = _mm_sub_epi16(_mm_setzero_si128(), x); // 0x10000 - fx, modulo 2^16
    const __m128i gy = _mm_sub_epi16(_mm_setzero_si128(), y);
    const __m128i area[4] = {_mm_mulhi_epu16(gx, gy), _mm_mulhi_epu16(x, gy), _mm_mulhi_epu16(gx, y),
                             _mm_mulhi_epu16(x, y)};
    const __m128i m8 = Set32(0xFF);
    __m128i a = _mm_setzero_si128(), r = a, g = a, b = a;
    for (int k = 0; k < 4; ++k)
    {
        const __m128i t0 = lanes32(texel[k]);
        const __m128i t1 = lanes32(texel[k] + 4);
        const __m128i weight = _mm_mulhi_epu16(area[k], Pack(_mm_srli_epi32(t0, 24), _mm_srli_epi32(t1, 24)));
        a = _mm_add_epi16(a, weight);
        r = _mm_add_epi16(r, _mm_mullo_epi16(weight, Pack(_mm_and_si128(_mm_srli_epi32(t0, 16), m8),
                                                           _mm_and_si128(_mm_srli_epi32(t1, 16), m8))));
        g = _mm_add_epi16(g, _mm_mullo_epi16(weight, Pack(_mm_and_si128(_mm_srli_epi32(t0, 8), m8),
                                                           _mm_and_si128(_mm_srli_epi32(t1, 8), m8))));
        b = _mm_add_epi16(b, _mm_mullo_epi16(weight, Pack(_mm_and_si128(t0, m8), _mm_and_si128(t1, m8))));
    }
    r = _mm_srli_epi16(r, 8);
    g = _mm_srli_epi16(g, 8);
    b = _mm_srli_epi16(b, 8);
    const __m128i bg = _mm_or_si128(b, _mm_slli_epi16(g, 8));
    const __m128i ra = _mm_or_si128(r, _mm_slli_epi16(a, 8));
    out[0] = _mm_unpacklo_epi16(bg, ra);
    out[1] = _mm_unpackhi_epi16(bg, ra);
}

// The nearest texels of eight pixels. When the group's first and last
// positions lie inside the texture, so does every position between them
// (they move in a straight line), and the texels are read without tests.
inline void NearestTexels8(const RasterTexture& t, uint32_t u, uint32_t v, int32_t du, int32_t dv, __m128i* out)
{
    const int64_t u0 = int32_t(u), v0 = int32_t(v);
    const int64_t u7 = u0 + 7 * int64_t(du), v7 = v0 + 7 * int64_t(dv);
    const int64_t width = int64_t(t.width) << 16;
    const int64_t height = t.width > 0 ? (int64_t(t.pixelCount / uint32_t(t.width)) << 16) : 0;
    const uint32_t w = uint32_t(t.width);
    uint32_t x[8];
    if (u0 >= 0 && u7 >= 0 && u0 < width && u7 < width && v0 >= 0 && v7 >= 0 && v0 < height && v7 < height)
    {
        for (int i = 0; i < 8; ++i, u += uint32_t(du), v += uint32_t(dv))
            x[i] = t.bits[w * (v >> 16) + (u >> 16)];
    }
    else
    {
        for (int i = 0; i < 8; ++i, u += uint32_t(du), v += uint32_t(dv))
            x[i] = NearestTexel(t, u, v);
    }
    // Built from registers: a vector load of words just stored one by one
    // would stall on store forwarding.
    out[0] = _mm_setr_epi32(int32_t(x[0]), int32_t(x[1]), int32_t(x[2]), int32_t(x[3]));
    out[1] = _mm_setr_epi32(int32_t(x[4]), int32_t(x[5]), int32_t(x[6]), int32_t(x[7]));
}

// Eight values of an interpolant: pixels 0-3 and 4-7.
struct Lanes
{
    __m128i lo;
    __m128i hi;
};

inline Lanes Interpolate(uint32_t q, int32_t g)
{
    const uint32_t s = uint32_t(g);
    Lanes l;
    l.lo = _mm_setr_epi32(int32_t(q), int32_t(q + s), int32_t(q + 2 * s), int32_t(q + 3 * s));
    l.hi = _mm_add_epi32(l.lo, Set32(4 * s));
    return l;
}

// A planar source: colour C written when opaque, premultiplied P blended,
// the source alpha, and which pixels are skipped or written opaque (masks).
struct Source
{
    __m128i cr, cg, cb;
    __m128i pr, pg, pb;
    __m128i alpha;
    __m128i skip;
    __m128i opaque;
};

// Writes eight pixels. Returns false, writing nothing, when the 0x8888
// blend would meet a destination alpha other than 255 (the caller then draws
// the pixels one by one).
template <int Format>
inline bool Write(void* theDest, const Source& s)
{
    const __m128i allOnes = _mm_cmpeq_epi16(s.alpha, s.alpha);
    const __m128i blend = _mm_andnot_si128(_mm_or_si128(s.skip, s.opaque), allOnes);
    if constexpr (Format == 0x8888 || Format == 0x888)
    {
        uint32_t* d = static_cast<uint32_t*>(theDest);
        const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4));
        const __m128i m8 = Set32(0xFF);
        const __m128i db = Pack(_mm_and_si128(d0, m8), _mm_and_si128(d1, m8));
        const __m128i dg = Pack(_mm_and_si128(_mm_srli_epi32(d0, 8), m8), _mm_and_si128(_mm_srli_epi32(d1, 8), m8));
        const __m128i dr = Pack(_mm_and_si128(_mm_srli_epi32(d0, 16), m8), _mm_and_si128(_mm_srli_epi32(d1, 16), m8));
        const __m128i da = Pack(_mm_srli_epi32(d0, 24), _mm_srli_epi32(d1, 24));
        __m128i ob, og, orr;
        if constexpr (Format == 0x8888)
        {
            const __m128i opaqueDest = _mm_cmpeq_epi16(da, Set16(255));
            if (_mm_movemask_epi8(_mm_andnot_si128(opaqueDest, blend)) != 0)
                return false;
            const __m128i inv = _mm_sub_epi16(Set16(256), s.alpha);
            const __m128i k255 = Set16(255);
            ob = _mm_add_epi16(s.pb, Mul8(Mul8(db, k255), inv));
            og = _mm_add_epi16(s.pg, Mul8(Mul8(dg, k255), inv));
            orr = _mm_add_epi16(s.pr, Mul8(Mul8(dr, k255), inv));
        }
        else
        {
            const __m128i inv = _mm_sub_epi16(Set16(255), s.alpha);
            ob = _mm_add_epi16(s.pb, Mul8(db, inv));
            og = _mm_add_epi16(s.pg, Mul8(dg, inv));
            orr = _mm_add_epi16(s.pr, Mul8(dr, inv));
        }
        const __m128i rb = Select(s.skip, db, Select(s.opaque, s.cb, ob));
        const __m128i rg = Select(s.skip, dg, Select(s.opaque, s.cg, og));
        const __m128i rr = Select(s.skip, dr, Select(s.opaque, s.cr, orr));
        const __m128i ra = Select(s.skip, da, Set16(255));
        const __m128i bg = _mm_or_si128(rb, _mm_slli_epi16(rg, 8));
        const __m128i arr = _mm_or_si128(rr, _mm_slli_epi16(ra, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi16(bg, arr));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4), _mm_unpackhi_epi16(bg, arr));
        return true;
    }
    else
    {
        constexpr bool k565 = Format == 0x565;
        constexpr int kRedShift = k565 ? 11 : 10;
        constexpr int kGreenBits = k565 ? 6 : 5;
        uint16_t* d = static_cast<uint16_t*>(theDest);
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i r5 = _mm_and_si128(_mm_srli_epi16(dst, kRedShift), Set16(31));
        const __m128i g5 = _mm_and_si128(_mm_srli_epi16(dst, 5), Set16((1u << kGreenBits) - 1));
        const __m128i b5 = _mm_and_si128(dst, Set16(31));
        const __m128i c5 = _mm_srli_epi16(_mm_sub_epi16(Set16(255), s.alpha), 3);
        const __m128i red = _mm_add_epi16(_mm_srli_epi16(s.pr, 3), _mm_srli_epi16(_mm_mullo_epi16(r5, c5), 5));
        const __m128i green =
            _mm_add_epi16(_mm_srli_epi16(s.pg, 8 - kGreenBits), _mm_srli_epi16(_mm_mullo_epi16(g5, c5), 5));
        const __m128i blue = _mm_add_epi16(_mm_srli_epi16(s.pb, 3), _mm_srli_epi16(_mm_mullo_epi16(b5, c5), 5));
        const __m128i blended =
            _mm_or_si128(_mm_or_si128(_mm_slli_epi16(red, kRedShift), _mm_slli_epi16(green, 5)), blue);
        const __m128i opaque = _mm_or_si128(
            _mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(s.cr, 3), kRedShift),
                         _mm_slli_epi16(_mm_srli_epi16(s.cg, 8 - kGreenBits), 5)),
            _mm_srli_epi16(s.cb, 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Select(s.skip, dst, Select(s.opaque, opaque, blended)));
        return true;
    }
}

} // namespace Wide
#endif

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
        const int32_t count = WrapSub(CeilFixed(xRight), xs) >> 16;
        if (count <= 0)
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
                const int64_t last = first + int64_t(count - 1) * gQ[k];
                inRange = inRange && first >= 0 && first <= 0xFFFFFF && last >= 0 && last <= 0xFFFFFF;
            }
        auto run = [&](auto clamp) {
            constexpr bool kClamp = decltype(clamp)::value;
            int32_t n = count;
#if VORN_RASTER_WIDE
            if constexpr (Rule::kWide)
                for (; n >= 8; n -= 8, d += 8)
                {
                    theRule.template Draw8<kClamp>(d, q, gQ);
                    for (int k = kFirst; k < kLast; ++k)
                        q[k] += 8 * uint32_t(gQ[k]);
                }
#endif
            for (; n > 0; --n, ++d)
            {
                theRule.template Draw<kClamp>(d, q);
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
    static constexpr bool kWide = VORN_RASTER_WIDE != 0;

#if VORN_RASTER_WIDE
    template <bool kClamp>
    void Draw8(Pixel* d, const uint32_t* q, const int32_t* g) const
    {
        using namespace Wide;
        Lanes x[4];
        for (int k = 0; k < 4; ++k)
        {
            x[k] = Interpolate(q[k], g[k]);
            if constexpr (kClamp)
            {
                x[k].lo = Clamp24(x[k].lo);
                x[k].hi = Clamp24(x[k].hi);
            }
        }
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
        {
            uint32_t p[6] = {q[0], q[1], q[2], q[3], 0, 0};
            for (int i = 0; i < 8; ++i)
            {
                Draw<true>(d + i, p);
                for (int k = 0; k < 4; ++k)
                    p[k] += uint32_t(g[k]);
            }
        }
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

    TexturedRule(const RasterTexture& theTexture, const RasterColor& theColor)
        : mTexture(theTexture), mMa(uint32_t(theColor.a)), mMr(uint32_t(theColor.r)), mMg(uint32_t(theColor.g)),
          mMb(uint32_t(theColor.b)), mConstantAlpha((mMa * 255) >> 8)
    {
    }

    // True when no pixel of the triangle can change.
    bool DrawsNothing() const { return kModulate && !kVertex && !kBlend && mConstantAlpha == 0; }

    uint32_t Sample(uint32_t u, uint32_t v) const
    {
        return kBilinearSample ? BilinearSample(mTexture, u, v) : NearestTexel(mTexture, u, v);
    }

    static constexpr bool kWide = VORN_RASTER_WIDE != 0;

#if VORN_RASTER_WIDE
    template <bool kClamp>
    void Draw8(Pixel* d, const uint32_t* q, const int32_t* g) const
    {
        using namespace Wide;
        __m128i texels[2];
        if constexpr (kBilinearSample)
            BilinearSample8(mTexture, q[4], q[5], g[4], g[5], texels);
        else
            NearestTexels8(mTexture, q[4], q[5], g[4], g[5], texels);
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
                for (int k = 0; k < 4; ++k)
                {
                    x[k] = Interpolate(q[k], g[k]);
                    if constexpr (kClamp)
                    {
                        x[k].lo = Clamp24(x[k].lo);
                        x[k].hi = Clamp24(x[k].hi);
                    }
                }
                if constexpr (kModulate)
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
        {
            uint32_t p[6] = {q[0], q[1], q[2], q[3], q[4], q[5]};
            for (int i = 0; i < 8; ++i)
            {
                Draw<true>(d + i, p);
                for (int k = 0; k < 6; ++k)
                    p[k] += uint32_t(g[k]);
            }
        }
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
