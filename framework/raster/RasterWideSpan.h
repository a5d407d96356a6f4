#pragma once
// Internals of the rasterizer: whole spans, eight pixels a step in 256-bit
// registers (the units built for AVX2 only), of the nearest-sampled textured
// families (on every format) and of the Gouraud fill (on 32-bit
// destinations).
//
// The groups of RasterWide.h hold each channel in a register of its own;
// here the channels stay interleaved as the pixels hold them. Unpacking the
// eight 32-bit pixels of a register to 16-bit words gives two registers,
// pixels 0, 1, 4, 5 in one and 2, 3, 6, 7 in the other, each pixel as the
// words b, g, r, a; packing the two back gives the pixels in their order.
// A pixel's colour factors are laid out the same way, so one 16-bit multiply
// scales all four channels of two pixels per 128-bit half, and the texel's
// alpha times the alpha factor (the source alpha) falls out in the alpha
// word. The interpolants (texel position, colours) are carried from group to
// group in registers, the texels are gathered eight at a time, and a span's
// last, partial group is read and written under a lane mask.
//
// Every rule is the per-pixel one of TexturedRule::Draw, to the bit:
// - factors: the vertex colour's whole part (q >> 16), or the modulated
//   vertex colour (M x q) >> 24, or the modulation colour itself;
// - c = (texel channel x factor) >> 8, source alpha = (factor alpha x sample
//   alpha) >> 8 with the sample alpha 255 for the families that do not blend;
// - a sample alpha of 8 or less (blending families) or a source alpha of 0
//   leaves the pixel; 240 or more writes c opaque; anything else is blended
//   with P = (c x alpha) >> 8: 0x8888 as P + (((d x 255) >> 8) x (256 -
//   alpha)) >> 8 over an opaque destination ((d x 255) >> 8 is d - 1 for
//   d > 0, a saturating byte subtract), 0x888 as P + (d x (255 - alpha)) >> 8,
//   0x565 and 0x555 as Dest16's fields of P plus the destination's fields
//   scaled by (255 - alpha) >> 3, >> 5.
// A 0x8888 group that would blend over a destination alpha other than 255
// is drawn pixel by pixel by the rule's own Draw.
#include <cstdint>
#include <type_traits>

#include "framework/raster/RasterWide.h"

// Whether the span kernels below are built (the rules' kWideSpan).
#if VORN_RASTER_WIDE && VORN_RASTER_AVX2_BUILD
#define VORN_RASTER_SPANS 1
#else
#define VORN_RASTER_SPANS 0
#endif

#if VORN_RASTER_SPANS
namespace Vorn
{
namespace RasterDetail
{
inline namespace VORN_RASTER_ISA
{
namespace Wide
{

// Where a span's texels come from: one texture row read straight (an
// upright span at one texel per pixel), positions known to stay inside the
// texture, or positions checked texel by texel (outside reads 0).
enum class TexelSource
{
    Row,
    Inside,
    Checked
};

// The colour interpolants of a span, interleaved: register j holds pixel
// j's b, g, r, a in its low half and pixel j + 4's in its high half, and
// theStep moves all four registers on by a group. With theScale (b, g, r, a)
// the products theScale x q are carried instead (within 0..0xFFFFFF a
// product is linear along the span and below 2^32).
inline void InterleavedColours(const uint32_t* q, const int32_t* g, const uint32_t* theScale, __m256i* theColour,
                               __m256i& theStep)
{
    uint32_t base[4], step[4];
    for (int c = 0; c < 4; ++c)
    {
        const int k = 3 - c; // q holds a, r, g, b
        base[c] = theScale ? theScale[c] * q[k] : q[k];
        step[c] = theScale ? theScale[c] * uint32_t(g[k]) : uint32_t(g[k]);
    }
    const __m128i b = _mm_setr_epi32(int32_t(base[0]), int32_t(base[1]), int32_t(base[2]), int32_t(base[3]));
    const __m128i s = _mm_setr_epi32(int32_t(step[0]), int32_t(step[1]), int32_t(step[2]), int32_t(step[3]));
    const __m256i pixelStep = _mm256_set_m128i(s, s);
    theColour[0] = _mm256_set_m128i(_mm_add_epi32(b, _mm_slli_epi32(s, 2)), b);
    for (int j = 1; j < 4; ++j)
        theColour[j] = _mm256_add_epi32(theColour[j - 1], pixelStep);
    theStep = _mm256_slli_epi32(pixelStep, 3);
}

// What every span of a triangle shares (its gradients g are the same for
// all), worked out once per triangle rather than once per span: the texel
// positions' offsets over a group's lanes and their steps per group, and the
// colour interpolants' offsets as InterleavedColours lays them out, with
// their step per group: [0] of g itself, [1] of the products theScale x g
// where a scale is given (spans without clamps carry those).
struct SpanSteps
{
    __m256i uLanes, vLanes;
    __m256i uStep, vStep;
    __m256i colourLanes[2][4];
    __m256i colourStep[2];
};

inline void PrepareSpanSteps(const int32_t* g, const uint32_t* theScale, SpanSteps& theSteps)
{
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    theSteps.uLanes = _mm256_mullo_epi32(_mm256_set1_epi32(g[4]), iota);
    theSteps.vLanes = _mm256_mullo_epi32(_mm256_set1_epi32(g[5]), iota);
    theSteps.uStep = _mm256_set1_epi32(int32_t(8 * uint32_t(g[4])));
    theSteps.vStep = _mm256_set1_epi32(int32_t(8 * uint32_t(g[5])));
    const uint32_t zero[4] = {0, 0, 0, 0};
    InterleavedColours(zero, g, nullptr, theSteps.colourLanes[0], theSteps.colourStep[0]);
    if (theScale)
        InterleavedColours(zero, g, theScale, theSteps.colourLanes[1], theSteps.colourStep[1]);
}

// The colour interpolants of a span (as InterleavedColours gives them) from
// the offsets of theSteps: q's a, r, g, b as b, g, r, a (times theScale,
// lane by lane, where a scale is given) plus each register's offsets.
inline void SpanColours(const uint32_t* q, const __m128i* theScale, const SpanSteps& theSteps, __m256i* theColour)
{
    __m128i base = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), 0x1B);
    if (theScale)
        base = _mm_mullo_epi32(base, *theScale);
    const __m256i both = _mm256_set_m128i(base, base);
    for (int j = 0; j < 4; ++j)
        theColour[j] = _mm256_add_epi32(both, theSteps.colourLanes[theScale ? 1 : 0][j]);
}

// Held to 0..0xFFFFFF (ClampChannel).
inline __m256i ClampColour(__m256i x)
{
    return _mm256_min_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), _mm256_set1_epi32(0xFFFFFF));
}

// Shuffle that spreads the alpha word of each pixel (below 256), << 8, to
// its four words.
inline __m256i AlphaSpread8()
{
    return _mm256_setr_epi8(-1, 6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1, 6, -1, 6, -1, 6, -1, 6, -1,
                            14, -1, 14, -1, 14, -1, 14);
}

// Group theGroup of a span (theLeft pixels of the span from its start on)
// drawn by the rule pixel by pixel: a 0x8888 blend over a translucent
// destination.
template <bool kClamp, class Rule, int kLanes = 8>
inline void DrawGroupPixelByPixel(const Rule& theRule, typename Rule::Pixel* d, const uint32_t* q, const int32_t* g,
                                  int64_t theGroup, int32_t theLeft)
{
    uint32_t p[6];
    for (int k = 0; k < 6; ++k)
        p[k] = q[k] + uint32_t(kLanes * theGroup) * uint32_t(g[k]);
    for (int32_t n = 0; n < kLanes && n < theLeft; ++n)
    {
        theRule.template Draw<kClamp>(d + n, p);
        for (int k = 0; k < 6; ++k)
            p[k] += uint32_t(g[k]);
    }
}

// Stores eight 32-bit pixels, or only the lanes set in theLanes when
// thePartial.
inline void StoreGroup(uint32_t* d, bool thePartial, __m256i theLanes, __m256i thePixels)
{
    if (thePartial)
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d), theLanes, thePixels);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), thePixels);
}

// Writes a group of eight 32-bit pixels (only the lanes set in theLanes when
// thePartial): theSkip lanes keep the destination, theOpaque lanes take c
// (pixels, alpha made 255), the others are blended with the premultiplied
// colour (pLo, pHi: words of pixels 0, 1, 4, 5 and 2, 3, 6, 7) by the
// source alpha (alpha8: alpha << 8 in every word of its pixel). The part of
// the destination kept, (d x 255) >> 8 (0x8888) or d (0x888), is scaled by
// 256 - alpha or 255 - alpha; held << 8 (as 2^16 - (alpha << 8) and 0xFF00 -
// (alpha << 8)), each product is the high word of a 16-bit multiply.
// Returns false, writing nothing, when a 0x8888 blend would meet a
// destination alpha other than 255.
template <int Format>
__attribute__((always_inline)) inline bool WriteGroup(uint32_t* d, bool thePartial, __m256i theLanes, __m256i c,
                                                      __m256i pLo, __m256i pHi, __m256i alpha8Lo, __m256i alpha8Hi,
                                                      __m256i theSkip, __m256i theOpaque)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i allOnes = _mm256_cmpeq_epi32(zero, zero);
    const __m256i dest = thePartial ? _mm256_maskload_epi32(reinterpret_cast<const int*>(d), theLanes)
                                    : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    __m256i scaled;
    __m256i keep;
    if constexpr (Format == 0x8888)
    {
        // All ones where the destination alpha is 255.
        const __m256i destOpaque = _mm256_srai_epi32(dest, 24);
        if (!_mm256_testc_si256(_mm256_or_si256(_mm256_or_si256(destOpaque, theSkip), theOpaque), allOnes))
            return false;
        scaled = _mm256_subs_epu8(dest, _mm256_set1_epi8(1));
        keep = zero;
    }
    else
    {
        scaled = dest;
        keep = _mm256_set1_epi16(int16_t(0xFF00));
    }
    auto blend = [&](__m256i p, __m256i theAlpha8, __m256i theDest) {
        return _mm256_add_epi16(p, _mm256_mulhi_epu16(theDest, _mm256_sub_epi16(keep, theAlpha8)));
    };
    const __m256i blended = _mm256_packus_epi16(blend(pLo, alpha8Lo, _mm256_unpacklo_epi8(scaled, zero)),
                                                blend(pHi, alpha8Hi, _mm256_unpackhi_epi8(scaled, zero)));
    const __m256i opaqueAlpha = _mm256_set1_epi32(int32_t(0xFF000000u));
    __m256i out = _mm256_blendv_epi8(blended, c, theOpaque);
    out = _mm256_blendv_epi8(_mm256_or_si256(out, opaqueAlpha), dest, theSkip);
    StoreGroup(d, thePartial, theLanes, out);
    return true;
}

// The 5-6-5 or 5-5-5 fields of eight 32-bit pixels (Pack565, Pack555), in
// 32-bit lanes.
template <int Format>
inline __m256i PackFields(__m256i thePixels)
{
    constexpr bool k565 = Format == 0x565;
    auto bits = [&](int theShift, int theMask) {
        return _mm256_and_si256(_mm256_srli_epi32(thePixels, theShift), _mm256_set1_epi32(theMask));
    };
    return _mm256_or_si256(_mm256_or_si256(k565 ? bits(8, 0xF800) : bits(9, 0x7C00),
                                           k565 ? bits(5, 0x07E0) : bits(6, 0x03E0)),
                           bits(3, 0x001F));
}

// Eight 16-bit pixels from 32-bit lanes, stored; only theLeft of them when
// thePartial (no 16-bit masked store: the words go through memory).
inline void StoreWords(uint16_t* d, bool thePartial, int32_t theLeft, __m256i theLanes32)
{
    const __m128i words =
        _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(theLanes32, theLanes32), 0x08));
    if (thePartial)
    {
        alignas(16) uint16_t out[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(out), words);
        for (int32_t n = 0; n < theLeft; ++n)
            d[n] = out[n];
    }
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), words);
}

// The blends of Dest16 for a group of eight 16-bit pixels: theSkip lanes
// keep the destination, theOpaque lanes take c's fields, the others the
// fields of the premultiplied colour (pLo, pHi as in WriteGroup) plus the
// destination's fields scaled by c5 = (255 - alpha) >> 3, >> 5; theAlpha:
// the source alpha in 32-bit lanes.
template <int Format>
inline void WriteGroup16(uint16_t* d, bool thePartial, int32_t theLeft, __m256i c, __m256i pLo, __m256i pHi,
                         __m256i theAlpha, __m256i theSkip, __m256i theOpaque)
{
    constexpr bool k565 = Format == 0x565;
    const __m256i redBlue = _mm256_set1_epi32(k565 ? 0xF81F : 0x7C1F);
    const __m256i green = _mm256_set1_epi32(k565 ? 0x07E0 : 0x03E0);
    const __m256i written = _mm256_set1_epi32(k565 ? 0xFFFF : 0x7FFF);
    __m128i words;
    if (thePartial)
    {
        alignas(16) uint16_t in[8] = {};
        for (int32_t n = 0; n < theLeft; ++n)
            in[n] = d[n];
        words = _mm_load_si128(reinterpret_cast<const __m128i*>(in));
    }
    else
        words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m256i dest = _mm256_cvtepu16_epi32(words);
    const __m256i c5 = _mm256_srli_epi32(_mm256_sub_epi32(_mm256_set1_epi32(255), theAlpha), 3);
    const __m256i rb =
        _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(dest, redBlue), c5), 5), redBlue);
    const __m256i g =
        _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(dest, green), c5), 5), green);
    const __m256i p = _mm256_packus_epi16(pLo, pHi);
    const __m256i blended =
        _mm256_and_si256(_mm256_add_epi32(_mm256_add_epi32(PackFields<Format>(p), rb), g), written);
    __m256i out = _mm256_blendv_epi8(blended, PackFields<Format>(c), theOpaque);
    out = _mm256_blendv_epi8(out, dest, theSkip);
    StoreWords(d, thePartial, theLeft, out);
}

#if defined(VORN_RASTER_AVX512_UNIT)
// GCC's 512-bit shifts and broadcasts start from an "undefined" register
// that it then reports as maybe uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// TexturedSpan256's gathering spans on 32-bit destinations in 512-bit
// registers: sixteen pixels a group, the lanes kept or written chosen by
// mask registers. Each 128-bit quarter holds four pixels laid out as a
// 256-bit half does there (unpacking gives pixels 4k, 4k + 1 and 4k + 2,
// 4k + 3 of quarter k), so every step is the 256-bit one, lane for lane.
// theInside: every pixel's texel position lies inside the texture.
template <int Format, bool kBlend, bool kVertex, bool kModulate, bool kClamp, class Rule>
__attribute__((always_inline)) inline void TexturedSpan512(const Rule& theRule, uint32_t* d, int32_t theCount,
                                                           const uint32_t* q, const int32_t* g,
                                                           const RasterTexture& t, bool theInside,
                                                           const uint32_t* theModulation)
{
    static_assert(Format == 0x8888 || Format == 0x888);
    constexpr bool kOpaque = !kBlend && !kVertex && !kModulate;
    constexpr bool kFactors = kVertex || kModulate;
    constexpr bool kProducts = kVertex && kModulate && !kClamp;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i opaqueAlpha = _mm512_set1_epi32(int32_t(0xFF000000u));
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);

    __m512i u = _mm512_add_epi32(_mm512_set1_epi32(int32_t(q[4])), _mm512_mullo_epi32(_mm512_set1_epi32(g[4]), iota));
    __m512i v = _mm512_add_epi32(_mm512_set1_epi32(int32_t(q[5])), _mm512_mullo_epi32(_mm512_set1_epi32(g[5]), iota));
    const __m512i uStep = _mm512_set1_epi32(int32_t(16 * uint32_t(g[4])));
    const __m512i vStep = _mm512_set1_epi32(int32_t(16 * uint32_t(g[5])));

    // The modulation colour and the colour interpolants, quarter k holding
    // pixel 4k + j in colour[j] (InterleavedColours, four pixels apart).
    __m512i modulation32 = zero;
    __m512i constantFactors = zero;
    if constexpr (kModulate)
    {
        modulation32 = _mm512_broadcast_i32x4(_mm_setr_epi32(int32_t(theModulation[0]), int32_t(theModulation[1]),
                                                             int32_t(theModulation[2]), int32_t(theModulation[3])));
        constantFactors = _mm512_packus_epi32(modulation32, modulation32);
    }
    __m512i colour[4] = {zero, zero, zero, zero};
    __m512i colourStep = zero;
    if constexpr (kVertex)
    {
        __m256i half[4], halfStep;
        InterleavedColours(q, g, kProducts ? theModulation : nullptr, half, halfStep);
        // half[j]: pixel j low, pixel j + 4 high; pixels 8 on add twice the
        // group step of eight.
        const __m256i pixelStep = _mm256_srli_epi32(halfStep, 3);
        const __m256i eight = _mm256_slli_epi32(pixelStep, 3);
        for (int j = 0; j < 4; ++j)
            colour[j] = _mm512_inserti64x4(_mm512_castsi256_si512(half[j]), _mm256_add_epi32(half[j], eight), 1);
        colourStep = _mm512_broadcast_i64x4(_mm256_slli_epi32(pixelStep, 4));
    }
    auto factor = [&](__m512i x) {
        if constexpr (kClamp)
        {
            x = _mm512_min_epi32(_mm512_max_epi32(x, zero), _mm512_set1_epi32(0xFFFFFF));
            if constexpr (kModulate)
                return _mm512_srli_epi32(_mm512_mullo_epi32(x, modulation32), 24);
            else
                return _mm512_srli_epi32(x, 16);
        }
        else
            return _mm512_srli_epi32(x, kProducts ? 24 : 16);
    };
    const __m512i alphaSpread = _mm512_broadcast_i32x4(_mm256_castsi256_si128(AlphaSpread8()));

    const __m512i width = _mm512_set1_epi32(t.width);
    const __m512i count = _mm512_set1_epi32(int32_t(t.pixelCount));
    const int* bits = reinterpret_cast<const int*>(t.bits);
    // The texels of the next group (theLeft pixels from its first to the
    // span's end), fetched while the group before is drawn; moves u, v on.
    // Lanes past the span's end, and outside the texture, are not read.
    auto fetch = [&](int32_t theLeft) {
        const __mmask16 lanes = theLeft >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << theLeft) - 1);
        const __m512i index =
            _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(v, 16), width), _mm512_srli_epi32(u, 16));
        const __mmask16 read = theInside ? lanes : __mmask16(lanes & _mm512_cmplt_epu32_mask(index, count));
        u = _mm512_add_epi32(u, uStep);
        v = _mm512_add_epi32(v, vStep);
        return _mm512_mask_i32gather_epi32(zero, read, index, bits, 4);
    };

    const int64_t groups = (int64_t(theCount) + 15) >> 4;
    __m512i nextTexels = fetch(theCount);
    int32_t left = theCount;
    for (int64_t i = 0; i < groups; ++i, left -= 16, d += 16)
    {
        const bool partial = left < 16;
        const __mmask16 lanes = partial ? __mmask16((1u << left) - 1) : __mmask16(0xFFFF);
        __m512i texels = nextTexels;
        if (i + 1 < groups)
            nextTexels = fetch(left - 16);
        if constexpr (kOpaque)
        {
            _mm512_mask_storeu_epi32(d, lanes, _mm512_or_si512(texels, opaqueAlpha));
            continue;
        }
        __m512i factorsLo = constantFactors, factorsHi = constantFactors;
        if constexpr (kVertex)
        {
            factorsLo = _mm512_packus_epi32(factor(colour[0]), factor(colour[1]));
            factorsHi = _mm512_packus_epi32(factor(colour[2]), factor(colour[3]));
            for (__m512i& c : colour)
                c = _mm512_add_epi32(c, colourStep);
        }
        // Pixels left as they are: faint samples, and the lanes past the end.
        __mmask16 skip = __mmask16(~lanes);
        if constexpr (kBlend)
        {
            skip = __mmask16(skip | _mm512_cmple_epu32_mask(texels, _mm512_set1_epi32(0x08FFFFFF)));
            if (skip == 0xFFFF)
                continue;
        }
        else
            texels = _mm512_or_si512(texels, opaqueAlpha);
        __m512i cLo, cHi;
        if constexpr (kFactors)
        {
            cLo = _mm512_mulhi_epu16(_mm512_unpacklo_epi8(zero, texels), factorsLo);
            cHi = _mm512_mulhi_epu16(_mm512_unpackhi_epi8(zero, texels), factorsHi);
        }
        else
        {
            cLo = _mm512_unpacklo_epi8(texels, zero);
            cHi = _mm512_unpackhi_epi8(texels, zero);
        }
        const __m512i c = _mm512_packus_epi16(cLo, cHi);
        // Source alpha 0 is left; 240 and more is written opaque.
        const __m512i alpha = _mm512_srli_epi32(c, 24);
        skip = __mmask16(skip | _mm512_cmpeq_epi32_mask(alpha, zero));
        if (skip == 0xFFFF)
            continue;
        const __mmask16 opaque = _mm512_cmpgt_epi32_mask(alpha, _mm512_set1_epi32(239));
        if (!partial && opaque == 0xFFFF)
        {
            _mm512_storeu_si512(d, _mm512_or_si512(c, opaqueAlpha));
            continue;
        }
        const __m512i dest = _mm512_maskz_loadu_epi32(lanes, d);
        __m512i scaled, keep;
        if constexpr (Format == 0x8888)
        {
            // A blend over a destination alpha other than 255 goes pixel by
            // pixel (WriteGroup).
            const __mmask16 destOpaque = _mm512_cmpge_epu32_mask(dest, opaqueAlpha);
            if (__mmask16(~(skip | opaque | destOpaque)) != 0)
            {
                DrawGroupPixelByPixel<kClamp, Rule, 16>(theRule, d, q, g, i, left);
                continue;
            }
            scaled = _mm512_subs_epu8(dest, _mm512_set1_epi8(1));
            keep = zero;
        }
        else
        {
            scaled = dest;
            keep = _mm512_set1_epi16(int16_t(0xFF00));
        }
        const __m512i alpha8Lo = _mm512_shuffle_epi8(cLo, alphaSpread);
        const __m512i alpha8Hi = _mm512_shuffle_epi8(cHi, alphaSpread);
        auto blend = [&](__m512i theC, __m512i theAlpha8, __m512i theDest) {
            return _mm512_add_epi16(_mm512_mulhi_epu16(theC, theAlpha8),
                                    _mm512_mulhi_epu16(theDest, _mm512_sub_epi16(keep, theAlpha8)));
        };
        const __m512i blended = _mm512_packus_epi16(blend(cLo, alpha8Lo, _mm512_unpacklo_epi8(scaled, zero)),
                                                    blend(cHi, alpha8Hi, _mm512_unpackhi_epi8(scaled, zero)));
        __m512i out = _mm512_or_si512(_mm512_mask_blend_epi32(opaque, blended, c), opaqueAlpha);
        out = _mm512_mask_blend_epi32(skip, out, dest);
        _mm512_mask_storeu_epi32(d, lanes, out);
    }
}
#pragma GCC diagnostic pop
#endif

// Built into the rule's DrawSpan, with the AVX-512 kernel where that is
// built, so a span costs one call.
template <int Format, bool kBlend, bool kVertex, bool kModulate, bool kClamp, class Rule>
__attribute__((always_inline)) inline void TexturedSpan256(const Rule& theRule, typename Rule::Pixel* d,
                                                           int32_t theCount, const uint32_t* q,
                            const int32_t* g, const RasterTexture& t, const TextureBounds& theBounds,
                            const uint32_t* theModulation, const SpanSteps& theSteps)
{
    // Every family on every format: 0x8888 and 0x888 by WriteGroup, 0x565
    // and 0x555 by WriteGroup16, the opaque family written as it is.
    constexpr bool kOpaque = !kBlend && !kVertex && !kModulate;
    constexpr bool kFactors = kVertex || kModulate;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i allOnes = _mm256_cmpeq_epi32(zero, zero);
    const __m256i opaqueAlpha = _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);

    // Texel positions of the group's pixels, and their step per group.
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(int32_t(q[4])), theSteps.uLanes);
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(int32_t(q[5])), theSteps.vLanes);
    const __m256i uStep = theSteps.uStep;
    const __m256i vStep = theSteps.vStep;

    // Colour interpolants (InterleavedColours); with the modulation and
    // without clamps the products M x q.
    constexpr bool kProducts = kVertex && kModulate && !kClamp;
    __m256i colour[4] = {zero, zero, zero, zero};
    __m256i colourStep = zero;
    // The modulation colour b, g, r, a in 32-bit lanes (clamped products)
    // and as the 16-bit factors of two pixels (modulation alone).
    __m256i modulation32 = zero;
    __m256i constantFactors = zero;
    __m128i m = _mm_setzero_si128();
    if constexpr (kModulate)
    {
        m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(theModulation));
        modulation32 = _mm256_set_m128i(m, m);
        constantFactors = _mm256_packus_epi32(modulation32, modulation32);
    }
    if constexpr (kVertex)
    {
        SpanColours(q, kProducts ? &m : nullptr, theSteps, colour);
        colourStep = theSteps.colourStep[kProducts ? 1 : 0];
    }
    auto factor = [&](__m256i x) {
        if constexpr (kClamp)
        {
            x = ClampColour(x);
            if constexpr (kModulate)
                return _mm256_srli_epi32(_mm256_mullo_epi32(x, modulation32), 24);
            else
                return _mm256_srli_epi32(x, 16);
        }
        else
            return _mm256_srli_epi32(x, kProducts ? 24 : 16);
    };

    const __m256i alphaSpread = AlphaSpread8();

    const int64_t groups = (int64_t(theCount) + 7) >> 3;
    auto run = [&](auto theSource) {
        constexpr TexelSource kSource = decltype(theSource)::value;
        // A gathering span (turned or scaled) passes from transparent texels
        // to visible ones every few pixels, so a test for a group with
        // nothing to draw mispredicts often, and the group's blend (which
        // writes its skipped lanes back as they were) costs less than the
        // miss; a row's texels come in long runs, where the test pays.
        constexpr bool kNoEarlyOut = kSource != TexelSource::Row;
        const uint32_t* rowTexels = nullptr;
        if constexpr (kSource == TexelSource::Row)
            rowTexels = t.bits + (uint32_t(t.width) * (q[5] >> 16) + (q[4] >> 16));
        const __m256i width = _mm256_set1_epi32(t.width);
        const __m256i countBias = _mm256_set1_epi32(int32_t(t.pixelCount ^ 0x80000000u));
        const __m256i bias = _mm256_set1_epi32(int32_t(0x80000000u));
        // The texels of the group theGroup, theLeft pixels from its first
        // to the span's end; moves u, v on to the next group.
        auto fetch = [&](int64_t theGroup, int32_t theLeft) {
            __m256i texels;
            if constexpr (kSource == TexelSource::Row)
                texels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rowTexels + 8 * theGroup));
            else
            {
                const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 16), width),
                                                       _mm256_srli_epi32(u, 16));
                const int* bits = reinterpret_cast<const int*>(t.bits);
                if constexpr (kSource == TexelSource::Inside)
                {
                    // A last group's lanes past the span's end may lie
                    // outside the texture: they are not read.
                    if (theLeft < 8)
                        texels = _mm256_mask_i32gather_epi32(
                            zero, bits, index, _mm256_cmpgt_epi32(_mm256_set1_epi32(theLeft), iota), 4);
                    else
                        texels = _mm256_i32gather_epi32(bits, index, 4);
                }
                else
                {
                    const __m256i valid = _mm256_cmpgt_epi32(countBias, _mm256_xor_si256(index, bias));
                    texels = _mm256_mask_i32gather_epi32(zero, bits, index, valid, 4);
                }
            }
            u = _mm256_add_epi32(u, uStep);
            v = _mm256_add_epi32(v, vStep);
            return texels;
        };
        // Gathered texels are fetched while the group before is drawn, so
        // the tests on them rarely wait for the loads; a row's texels and
        // the opaque family's, with nothing to wait for, as they are drawn.
        constexpr bool kAhead = !kOpaque && kSource != TexelSource::Row;
        __m256i nextTexels = zero;
        if constexpr (kAhead)
            nextTexels = fetch(0, theCount);
        int32_t left = theCount;
        for (int64_t i = 0; i < groups; ++i, left -= 8, d += 8)
        {
            // Lanes past the span's end (its last group only) are neither
            // read from the destination nor written.
            const bool partial = left < 8;
            const __m256i lanes = partial ? _mm256_cmpgt_epi32(_mm256_set1_epi32(left), iota) : allOnes;

            __m256i texels;
            if constexpr (kAhead)
            {
                texels = nextTexels;
                if (i + 1 < groups)
                    nextTexels = fetch(i + 1, left - 8);
            }
            else
                texels = fetch(i, left);
            if constexpr (kOpaque)
            {
                if constexpr (sizeof(*d) == 4)
                    StoreGroup(d, partial, lanes, _mm256_or_si256(texels, opaqueAlpha));
                else
                    StoreWords(d, partial, left, PackFields<Format>(texels));
                continue;
            }
            __m256i factorsLo = constantFactors, factorsHi = constantFactors;
            if constexpr (kVertex)
            {
                factorsLo = _mm256_packus_epi32(factor(colour[0]), factor(colour[1]));
                factorsHi = _mm256_packus_epi32(factor(colour[2]), factor(colour[3]));
                for (__m256i& c : colour)
                    c = _mm256_add_epi32(c, colourStep);
            }

            // Pixels left as they are: faint samples, and the lanes past the end.
            __m256i skip = partial ? _mm256_andnot_si256(lanes, allOnes) : zero;
            if constexpr (kBlend)
            {
                skip = _mm256_or_si256(
                    skip, _mm256_cmpeq_epi32(_mm256_min_epu32(texels, _mm256_set1_epi32(0x08FFFFFF)), texels));
                if (!kNoEarlyOut && _mm256_testc_si256(skip, allOnes))
                    continue;
            }
            else
                texels = _mm256_or_si256(texels, opaqueAlpha);

            // c and the source alpha, two pixels per 128-bit half; (t x f) >> 8
            // is the high word of (t << 8) x f.
            __m256i cLo, cHi;
            if constexpr (kFactors)
            {
                cLo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, texels), factorsLo);
                cHi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, texels), factorsHi);
            }
            else
            {
                cLo = _mm256_unpacklo_epi8(texels, zero);
                cHi = _mm256_unpackhi_epi8(texels, zero);
            }
            const __m256i c = _mm256_packus_epi16(cLo, cHi);
            // Source alpha 0 is left; 240 and more is written opaque.
            const __m256i alpha = _mm256_srli_epi32(c, 24);
            skip = _mm256_or_si256(skip, _mm256_cmpeq_epi32(alpha, zero));
            if (!kNoEarlyOut && _mm256_testc_si256(skip, allOnes))
                continue;
            const __m256i opaque = _mm256_cmpgt_epi32(alpha, _mm256_set1_epi32(239));
            if (!partial && _mm256_testc_si256(opaque, allOnes))
            {
                // Eight opaque pixels: c as it is, no blend and no
                // destination read.
                if constexpr (sizeof(*d) == 4)
                    StoreGroup(d, false, lanes, _mm256_or_si256(c, opaqueAlpha));
                else
                    StoreWords(d, false, 8, PackFields<Format>(c));
                continue;
            }

            const __m256i alpha8Lo = _mm256_shuffle_epi8(cLo, alphaSpread);
            const __m256i alpha8Hi = _mm256_shuffle_epi8(cHi, alphaSpread);
            if constexpr (sizeof(*d) == 4)
            {
                if (!WriteGroup<Format>(d, partial, lanes, c, _mm256_mulhi_epu16(cLo, alpha8Lo),
                                        _mm256_mulhi_epu16(cHi, alpha8Hi), alpha8Lo, alpha8Hi, skip, opaque))
                    DrawGroupPixelByPixel<kClamp>(theRule, d, q, g, i, left);
            }
            else
                WriteGroup16<Format>(d, partial, left, c, _mm256_mulhi_epu16(cLo, alpha8Lo),
                                     _mm256_mulhi_epu16(cHi, alpha8Hi), alpha, skip, opaque);
        }
    };

    // The positions of the first pixel and of the last lane of the last
    // group: inside the texture at both, inside at every lane between, and
    // a row's texels can be read eight at a time. Else, when the span's own
    // last pixel is inside, every pixel of the span is.
    const int64_t last = groups * 8 - 1;
    const int64_t u0 = int32_t(q[4]), v0 = int32_t(q[5]);
    const int64_t uLast = u0 + last * g[4], vLast = v0 + last * g[5];
    const bool inside = theBounds.Holds(u0, v0, uLast, vLast);
    const int64_t end = int64_t(theCount) - 1;
    if (inside && g[4] == 0x10000 && g[5] == 0)
        run(std::integral_constant<TexelSource, TexelSource::Row>());
    else
    {
        const bool allInside = inside || theBounds.Holds(u0, v0, u0 + end * g[4], v0 + end * g[5]);
#if defined(VORN_RASTER_AVX512_UNIT)
        // The opaque family, a load and a store a group, gains nothing.
        if constexpr (sizeof(*d) == 4 && !kOpaque)
        {
            TexturedSpan512<Format, kBlend, kVertex, kModulate, kClamp>(theRule, d, theCount, q, g, t, allInside,
                                                                        theModulation);
            return;
        }
#endif
        if (allInside)
            run(std::integral_constant<TexelSource, TexelSource::Inside>());
        else
            run(std::integral_constant<TexelSource, TexelSource::Checked>());
    }
}

// A span of the untextured, vertex-coloured fill (GouraudRule::Draw) on a
// 32-bit destination. Per pixel, with a the interpolated alpha (16.16): a of
// 0x80000 or less leaves the pixel, more than 0xF00000 writes the colour's
// whole parts opaque, anything else blends by sa = a >> 16 the premultiplied
// colour, on 0x8888 (r x sa) >> 24, ((g >> 8) x sa) >> 16 and ((b >> 16) x
// sa) >> 8 of the 16.16 channels, on 0x888 each whole part times sa, >> 8.
template <int Format, bool kClamp, class Rule>
inline void GouraudSpan256(const Rule& theRule, uint32_t* d, int32_t theCount, const uint32_t* q, const int32_t* g)
{
    static_assert(Format == 0x8888 || Format == 0x888);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i allOnes = _mm256_cmpeq_epi32(zero, zero);
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i alphaSpread = AlphaSpread8();
    // 1 in each alpha lane: the thresholds compare a - 1 with whole values.
    const __m256i alphaOne = _mm256_setr_epi32(0, 0, 0, 1, 0, 0, 0, 1);
    // Per lane b, g, r, a: the shifts before and after the 0x8888 product.
    const __m256i shiftIn = _mm256_setr_epi32(16, 8, 0, 16, 16, 8, 0, 16);
    const __m256i shiftOut = _mm256_setr_epi32(8, 16, 24, 8, 8, 16, 24, 8);
    __m256i colour[4], colourStep;
    InterleavedColours(q, g, nullptr, colour, colourStep);

    const int64_t groups = (int64_t(theCount) + 7) >> 3;
    int32_t left = theCount;
    for (int64_t i = 0; i < groups; ++i, left -= 8, d += 8)
    {
        const bool partial = left < 8;
        const __m256i lanes = partial ? _mm256_cmpgt_epi32(_mm256_set1_epi32(left), iota) : allOnes;
        __m256i x[4];
        for (int j = 0; j < 4; ++j)
        {
            x[j] = kClamp ? ClampColour(colour[j]) : colour[j];
            colour[j] = _mm256_add_epi32(colour[j], colourStep);
        }
        // The whole parts as words (pixels 0, 1, 4, 5 and 2, 3, 6, 7) and
        // as pixels.
        const __m256i wholeLo = _mm256_packus_epi32(_mm256_srli_epi32(x[0], 16), _mm256_srli_epi32(x[1], 16));
        const __m256i wholeHi = _mm256_packus_epi32(_mm256_srli_epi32(x[2], 16), _mm256_srli_epi32(x[3], 16));
        const __m256i c = _mm256_packus_epi16(wholeLo, wholeHi);
        // (a - 1) >> 16 (0 for a = 0) in each pixel's top byte: below 8
        // leaves the pixel, 240 and more is opaque.
        auto lessOne = [&](int j) { return _mm256_srai_epi32(_mm256_sub_epi32(x[j], alphaOne), 16); };
        const __m256i threshold =
            _mm256_srli_epi32(_mm256_packus_epi16(_mm256_packus_epi32(lessOne(0), lessOne(1)),
                                                  _mm256_packus_epi32(lessOne(2), lessOne(3))),
                              24);
        __m256i skip = _mm256_cmpgt_epi32(_mm256_set1_epi32(8), threshold);
        if (partial)
            skip = _mm256_or_si256(skip, _mm256_andnot_si256(lanes, allOnes));
        if (_mm256_testc_si256(skip, allOnes))
            continue;
        const __m256i opaque = _mm256_cmpgt_epi32(threshold, _mm256_set1_epi32(239));
        const __m256i alpha8Lo = _mm256_shuffle_epi8(wholeLo, alphaSpread);
        const __m256i alpha8Hi = _mm256_shuffle_epi8(wholeHi, alphaSpread);
        __m256i pLo, pHi;
        if constexpr (Format == 0x8888)
        {
            auto product = [&](int j) {
                const __m256i sa = _mm256_shuffle_epi32(_mm256_srli_epi32(x[j], 16), 0xFF);
                return _mm256_srlv_epi32(_mm256_mullo_epi32(_mm256_srlv_epi32(x[j], shiftIn), sa), shiftOut);
            };
            pLo = _mm256_packus_epi32(product(0), product(1));
            pHi = _mm256_packus_epi32(product(2), product(3));
        }
        else
        {
            pLo = _mm256_mulhi_epu16(wholeLo, alpha8Lo);
            pHi = _mm256_mulhi_epu16(wholeHi, alpha8Hi);
        }
        if (!WriteGroup<Format>(d, partial, lanes, c, pLo, pHi, alpha8Lo, alpha8Hi, skip, opaque))
            DrawGroupPixelByPixel<kClamp>(theRule, d, q, g, i, left);
    }
}

} // namespace Wide
} // namespace VORN_RASTER_ISA
} // namespace RasterDetail
} // namespace Vorn
#endif
