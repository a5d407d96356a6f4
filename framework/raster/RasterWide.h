#pragma once
// Internals of the rasterizer: the same rules eight pixels at a time with
// SSE2, where the processor has it (VORN_RASTER_WIDE).
#include <cstdint>

#include "framework/raster/RasterPixels.h"

// VORN_RASTER_AVX2_BUILD (see RasterAvx2.h) marks the units built for AVX2,
// which take the 256-bit forms below.
#if defined(__SSE2__)
#include <immintrin.h>
#define VORN_RASTER_WIDE 1
#else
#define VORN_RASTER_WIDE 0
#endif

#if VORN_RASTER_WIDE
namespace Vorn
{
namespace RasterDetail
{
inline namespace VORN_RASTER_ISA
{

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

#if VORN_RASTER_AVX2_BUILD
// q + i g for i = 0..7 (modulo 2^32).
inline __m256i Interpolate256(uint32_t q, int32_t g)
{
    return _mm256_add_epi32(_mm256_set1_epi32(int32_t(q)),
                            _mm256_mullo_epi32(_mm256_set1_epi32(g), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}
#endif

// The nearest texels of eight pixels. When the group's first and last
// positions lie inside the texture, so does every position between them
// (they move in a straight line), and the texels are read without tests.
// The texture's whole rows and columns in 16.16, for NearestTexels8's test
// (worked out once per triangle: a division per group would cost more than
// the group's loads).
struct TextureBounds
{
    int64_t width = 0;
    int64_t height = 0;

    explicit TextureBounds(const RasterTexture& t)
        : width(int64_t(t.width) << 16),
          height(t.width > 0 ? (int64_t(t.pixelCount / uint32_t(t.width)) << 16) : 0)
    {
    }

    // Whether the positions (u0, v0) and (u1, v1), and so every position on
    // the straight line between them, lie inside the texture.
    bool Holds(int64_t u0, int64_t v0, int64_t u1, int64_t v1) const
    {
        return u0 >= 0 && u1 >= 0 && u0 < width && u1 < width && v0 >= 0 && v1 >= 0 && v0 < height && v1 < height;
    }
};

inline void NearestTexels8(const RasterTexture& t, const TextureBounds& bounds, uint32_t u, uint32_t v, int32_t du,
                           int32_t dv, __m128i* out)
{
    const int64_t u0 = int32_t(u), v0 = int32_t(v);
    const int64_t u7 = u0 + 7 * int64_t(du), v7 = v0 + 7 * int64_t(dv);
    const uint32_t w = uint32_t(t.width);
    const bool inside = bounds.Holds(u0, v0, u7, v7);
    if (inside && du == 0x10000 && dv == 0)
    {
        // One texel per pixel along a texture row (an image drawn unscaled
        // and upright): eight neighbouring texels.
        const uint32_t* row = t.bits + (w * (v >> 16) + (u >> 16));
        out[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        out[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4));
        return;
    }
    uint32_t x[8];
#if VORN_RASTER_AVX2_BUILD
    // The eight indices at once (FetchTexel's: width x row + column, modulo
    // 2^32); one at or past the end reads texel 0 and is then cleared, so
    // the groups along a turned texture's edges need no test per texel.
    if (t.pixelCount != 0)
    {
        const __m256i index =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(Interpolate256(v, dv), 16), _mm256_set1_epi32(int32_t(w))),
                             _mm256_srli_epi32(Interpolate256(u, du), 16));
        const __m256i bias = _mm256_set1_epi32(int32_t(0x80000000u));
        const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(t.pixelCount ^ 0x80000000u)),
                                                 _mm256_xor_si256(index, bias));
        alignas(32) uint32_t safe[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(safe), _mm256_and_si256(index, valid));
        for (int i = 0; i < 8; ++i)
            x[i] = t.bits[safe[i]];
        const __m128i lo = _mm_setr_epi32(int32_t(x[0]), int32_t(x[1]), int32_t(x[2]), int32_t(x[3]));
        const __m128i hi = _mm_setr_epi32(int32_t(x[4]), int32_t(x[5]), int32_t(x[6]), int32_t(x[7]));
        out[0] = _mm_and_si128(lo, _mm256_castsi256_si128(valid));
        out[1] = _mm_and_si128(hi, _mm256_extracti128_si256(valid, 1));
        return;
    }
#endif
    if (inside)
        for (int i = 0; i < 8; ++i, u += uint32_t(du), v += uint32_t(dv))
            x[i] = t.bits[w * (v >> 16) + (u >> 16)];
    else
        for (int i = 0; i < 8; ++i, u += uint32_t(du), v += uint32_t(dv))
            x[i] = NearestTexel(t, u, v);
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
    Lanes l;
#if VORN_RASTER_AVX2_BUILD
    const __m256i all = Interpolate256(q, g);
    l.lo = _mm256_castsi256_si128(all);
    l.hi = _mm256_extracti128_si256(all, 1);
#else
    const uint32_t s = uint32_t(g);
    l.lo = _mm_setr_epi32(int32_t(q), int32_t(q + s), int32_t(q + 2 * s), int32_t(q + 3 * s));
    l.hi = _mm_add_epi32(l.lo, Set32(4 * s));
#endif
    return l;
}

// (m x q_i) >> 24 for the eight values q_i = q + i g of an interpolant that
// stays within 0..0xFFFFFF, m 0..255: m x q_i fits 32 bits and is itself
// m q + i (m g) modulo 2^32.
inline __m128i ProductTop(uint32_t m, uint32_t q, int32_t g)
{
    const Lanes l = Interpolate(m * q, int32_t(m * uint32_t(g)));
    return Pack(_mm_srli_epi32(l.lo, 24), _mm_srli_epi32(l.hi, 24));
}

// The colour interpolants a, r, g, b of eight pixels, held to 0..0xFFFFFF
// when the span can leave that range.
template <bool kClamp>
inline void ColourLanes(const uint32_t* q, const int32_t* g, Lanes* x)
{
    for (int k = 0; k < 4; ++k)
    {
        x[k] = Interpolate(q[k], g[k]);
        if constexpr (kClamp)
        {
            x[k].lo = Clamp24(x[k].lo);
            x[k].hi = Clamp24(x[k].hi);
        }
    }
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
__attribute__((always_inline)) inline bool Write(void* theDest, const Source& s)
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

} // namespace VORN_RASTER_ISA
} // namespace RasterDetail
} // namespace Vorn
#endif
