#pragma once
// Internals of the rasterizer: fixed-point helpers, texel fetches, the
// bilinear sample, colour packing and the destination formats' opaque
// writes and blends, one pixel at a time.
#include <algorithm>
#include <cstdint>

#include "framework/raster/Rasterizer.h"

// The instruction set the variants of a translation unit are built for: the
// units built for AVX2 define VORN_RASTER_ISA as Avx2 before including these
// headers, so that their copies of the inline code stay apart from the
// baseline's.
#ifndef VORN_RASTER_ISA
#define VORN_RASTER_ISA Base
#endif

namespace Vorn
{
namespace RasterDetail
{
inline namespace VORN_RASTER_ISA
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
        if ((dst >> 24) == 255 && sa != 0)
        {
            // Opaque destination: f is 256, the division a shift, and the
            // channels do not interact.
            *d = 0xFF000000u | (p + ScaleColor(ScaleColor(dst, 255), 256 - sa));
            return;
        }
        BlendUnder(d, dst, sa, p);
    }
    // The rest, out of line: a destination alpha other than 255 is rare.
    [[gnu::noinline]] static void BlendUnder(Pixel* d, uint32_t dst, uint32_t sa, uint32_t p)
    {
        const uint32_t da = dst >> 24;
        const uint32_t inv = 256 - sa;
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

// 5-6-5 and 5-5-5: the destination's fields scaled by c5 = (255 - sa) >> 3,
// red and blue in one product, green in another; 5-5-5 keeps bit 15 clear.
template <int Format>
struct Dest16
{
    using Pixel = uint16_t;
    static constexpr bool k565 = Format == 0x565;
    static constexpr uint32_t kRedBlue = k565 ? 0xF81Fu : 0x7C1Fu;
    static constexpr uint32_t kGreen = k565 ? 0x07E0u : 0x03E0u;
    static constexpr uint32_t kWritten = k565 ? 0xFFFFu : 0x7FFFu;

    static uint16_t Pack(uint32_t c) { return k565 ? Pack565(c) : Pack555(c); }
    static void Opaque(Pixel* d, uint32_t c) { *d = Pack(c); }
    static void Blend(Pixel* d, uint32_t sa, uint32_t p)
    {
        const uint32_t dst = *d;
        const uint32_t c5 = (255 - sa) >> 3;
        const uint32_t rb = (((dst & kRedBlue) * c5) >> 5) & kRedBlue;
        const uint32_t g = (((dst & kGreen) * c5) >> 5) & kGreen;
        *d = uint16_t((Pack(p) + rb + g) & kWritten);
    }
};

template <>
struct Dest<0x565> : Dest16<0x565>
{
};

template <>
struct Dest<0x555> : Dest16<0x555>
{
};

} // namespace VORN_RASTER_ISA
} // namespace RasterDetail
} // namespace Vorn
