// Row kernels of the software blits. Each computes exactly the integer
// arithmetic of its scalar form in MemoryImagePixels.h; on processors with
// AVX2 eight pixels are done at once (every intermediate value fits the
// 16-bit lanes, and the one division is done in floats, which is exact for
// these small integers), the rest pixel by pixel or, in the blend and
// additive kernels, as one masked group of eight; with the 512-bit
// instructions the combined blend and the plain additive take sixteen.
#include "framework/graphics/MemoryImageRows.h"

#include "framework/graphics/MemoryImagePixels.h"
#include "platform/os/SimdLevel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
// GCC 12 takes the undefined pass-through operand inside some 512-bit
// intrinsics for an uninitialised value; the warning points into the header.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define VORN_ROWS_X86 1
#endif

namespace Vorn
{
namespace Pixels
{

namespace
{

void BlendOntoOpaqueScalar(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    for (int i = 0; i < n; i++)
        d[i] = BlendOntoOpaque(d[i], s[i]);
}

void BlendCombinedScalar(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    for (int i = 0; i < n; i++)
        d[i] = BlendCombined(d[i], s[i], s[i] >> 24);
}

void AddAlphaScalar(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    for (int i = 0; i < n; i++)
    {
        uint32_t p = s[i], sa = p >> 24;
        uint32_t anAdd = ((((p & 0xFF00FF) * sa) >> 8) & 0xFF00FF) | ((((p & 0xFF00) * sa) >> 8) & 0xFF00);
        d[i] = AddSaturate(d[i], anAdd);
    }
}

void AddPlainScalar(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    for (int i = 0; i < n; i++)
        d[i] = AddSaturate(d[i], s[i]);
}

// The stretch of a row that AddRowsPlain draws, [theStart, theStop): the
// columns of theSpans (two for the row, counted from theSpanOrigin) cut to
// the row and widened to whole groups on the destination's grid of theGroup
// pixels within it, so that the wide kernels read and write whole aligned
// vectors with no remainder (the pixels around the stretch add 0). False
// when the row adds nothing. With theNext, asks for the first lines of the
// next row, which starts on other pages, where the processor's own prefetch
// begins afresh.
template <int theGroup>
inline bool AddStretch(const uint32_t* d, size_t theDestPitch, const uint32_t* s, size_t theSourcePitch, int theWidth,
                       const uint32_t* theSpans, int theSpanOrigin, bool theNext, int& theStart, int& theStop)
{
    const int aFirst = std::clamp(int(theSpans[0]) - theSpanOrigin, 0, theWidth);
    const int anEnd = std::clamp(int(theSpans[1]) - theSpanOrigin, 0, theWidth);
    if (theNext)
    {
        const int aNext = std::clamp(int(theSpans[2]) - theSpanOrigin, 0, theWidth);
        for (int k = 0; k < 2; k++)
        {
            const int aColumn = std::min(aNext + 16 * k, theWidth - 1);
            __builtin_prefetch(d + theDestPitch + aColumn, 1);
            __builtin_prefetch(s + theSourcePitch + aColumn, 0);
        }
    }
    if (aFirst >= anEnd)
        return false;
    const int anOffset = int((reinterpret_cast<uintptr_t>(d) / sizeof(uint32_t)) & (theGroup - 1));
    theStart = std::max(0, ((aFirst + anOffset) & ~(theGroup - 1)) - anOffset);
    theStop = std::min(theWidth, ((anEnd + anOffset + theGroup - 1) & ~(theGroup - 1)) - anOffset);
    return true;
}

void AddRowsPlainScalar(uint32_t* d, size_t theDestPitch, const uint32_t* s, size_t theSourcePitch, int theWidth,
                        int theHeight, const uint32_t* theSpans, int theSpanOrigin)
{
    for (int j = 0, a, b; j < theHeight; j++, d += theDestPitch, s += theSourcePitch, theSpans += 2)
        if (AddStretch<8>(d, theDestPitch, s, theSourcePitch, theWidth, theSpans, theSpanOrigin, j + 1 < theHeight,
                          a, b))
            AddPlainScalar(d + a, s + a, b - a);
}

void AddTintedScalar(uint32_t* __restrict d, const uint32_t* __restrict s, int n, const uint32_t theK[3],
                     bool theHasAlpha)
{
    for (int i = 0; i < n; i++)
    {
        uint32_t aPixel = s[i];
        uint32_t sa = aPixel >> 24;
        uint32_t anAdd = 0;
        for (int c = 0; c < 3; c++)
        {
            uint32_t sc = (aPixel >> (16 - 8 * c)) & 0xFF;
            uint32_t v = theHasAlpha ? (sc * theK[c] * sa) >> 16 : (sc * theK[c]) >> 8;
            anAdd |= v << (16 - 8 * c);
        }
        d[i] = AddSaturate(d[i], anAdd);
    }
}


void StretchTapRowScalar(uint32_t* theCells, const uint32_t* theSource, const StretchTap* theTaps, size_t theCount)
{
    for (size_t i = 0; i < theCount; i++)
    {
        const StretchTap& aTap = theTaps[i];
        uint32_t aPixel = theSource[aTap.mSource];
        uint32_t* aCell = theCells + size_t(aTap.mCell) * 4;
        aCell[0] += (aPixel & 0xFF) * aTap.mWeight;
        aCell[1] += ((aPixel >> 8) & 0xFF) * aTap.mWeight;
        aCell[2] += ((aPixel >> 16) & 0xFF) * aTap.mWeight;
        aCell[3] += (aPixel >> 24) * aTap.mWeight;
    }
}

// One pixel of StretchCompositeRow.
inline void StretchCompositePixel(uint32_t* theDest, const uint32_t* theSum, const uint32_t* theTint)
{
    uint32_t a = std::min<uint32_t>(theSum[3] >> 16, 255);
    if (theTint != nullptr)
        a = Div255(a * theTint[3]);
    if (a == 0)
        return;
    uint32_t d = *theDest;
    uint32_t da = d >> 24;
    uint32_t aResult = (da + Div255((255 - da) * a)) << 24;
    for (int c = 0; c < 3; c++)
    {
        uint32_t aChannel = std::min<uint32_t>(theSum[c] >> 16, 255);
        if (theTint != nullptr)
            aChannel = (aChannel * theTint[c]) >> 8;
        uint32_t dc = (d >> (8 * c)) & 0xFF;
        uint32_t v = ((aChannel * a) >> 8) + ((dc * (256 - a)) >> 8);
        aResult |= std::min<uint32_t>(v, 255) << (8 * c);
    }
    *theDest = aResult;
}

void StretchCompositeRowScalar(uint32_t* theDest, const uint32_t* const* theRows, const uint32_t* theWeights,
                               int theTapCount, int theCount, const uint32_t* theTint)
{
    for (int j = 0; j < theCount; j++)
    {
        uint32_t aSum[4] = {0, 0, 0, 0};
        for (int k = 0; k < theTapCount; k++)
            for (int c = 0; c < 4; c++)
                aSum[c] += theRows[k][size_t(j) * 4 + size_t(c)] * theWeights[k];
        StretchCompositePixel(theDest + j, aSum, theTint);
    }
}


void CoverageOntoOpaqueScalar(uint32_t* __restrict d, const uint8_t* __restrict theCover, int n, uint32_t theRgb)
{
    for (int i = 0; i < n; i++)
    {
        const uint32_t c = theCover[i];
        if (c == 255)
            d[i] = 0xFF000000u | theRgb;
        else if (c != 0)
            d[i] = BlendOntoOpaque(d[i], (c << 24) | theRgb);
    }
}

#ifdef VORN_ROWS_X86

bool HasAvx2()
{
    return HasSimd(SimdLevel::Avx2);
}

// Each pixel's alpha in all four of its 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i SpreadAlpha(__m256i thePixels16)
{
    __m256i aLow = _mm256_shufflelo_epi16(thePixels16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_shufflehi_epi16(aLow, _MM_SHUFFLE(3, 3, 3, 3));
}

// Red and blue ((d * ia) >> 8) + ((s * a) >> 8), green (s * a + d * ia) >> 8,
// on four pixels in 16-bit lanes (b, g, r, a order).
__attribute__((target("avx2"))) inline __m256i OntoOpaque4(__m256i s, __m256i d)
{
    const __m256i k256 = _mm256_set1_epi16(256);
    const __m256i aGreenLanes = _mm256_set1_epi64x(0x00000000FFFF0000LL);
    __m256i a = SpreadAlpha(s);
    __m256i ia = _mm256_sub_epi16(k256, a);
    __m256i sa = _mm256_mullo_epi16(s, a);
    __m256i dia = _mm256_mullo_epi16(d, ia);
    __m256i aSplit = _mm256_add_epi16(_mm256_srli_epi16(sa, 8), _mm256_srli_epi16(dia, 8));
    __m256i aJoint = _mm256_srli_epi16(_mm256_add_epi16(sa, dia), 8);
    return _mm256_blendv_epi8(aSplit, aJoint, aGreenLanes);
}

__attribute__((target("avx2"))) void BlendOntoOpaqueAvx2(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    const __m256i aZero = _mm256_setzero_si256();
    const __m256i anOpaque = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i aLow = OntoOpaque4(_mm256_unpacklo_epi8(sp, aZero), _mm256_unpacklo_epi8(dp, aZero));
        __m256i aHigh = OntoOpaque4(_mm256_unpackhi_epi8(sp, aZero), _mm256_unpackhi_epi8(dp, aZero));
        __m256i aResult = _mm256_or_si256(_mm256_packus_epi16(aLow, aHigh), anOpaque);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), aResult);
    }
    BlendOntoOpaqueScalar(d + i, s + i, n - i);
}

// Runs theEight over a row eight pixels at a time, the last few through
// masked loads and stores (lanes past the end read as 0 and are not
// written). theEight leaves a pixel whose source alpha is 0 as it is, so
// eight such sources leave the destination unread.
template <__m256i (*theEight)(__m256i, __m256i)>
__attribute__((target("avx2"))) inline void EachEight(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    const __m256i anAlpha = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_testz_si256(sp, anAlpha))
            continue;
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), theEight(sp, dp));
    }
    if (i < n)
    {
        const __m256i aMask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i sp = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), aMask);
        const __m256i dp = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), aMask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), aMask, theEight(sp, dp));
    }
}

// A byte shuffle giving each byte k of every pixel the byte thePicks[k] of
// the same pixel (-1 for 0): the picks in every word, plus the word's own
// offset within its 16-byte half (a pick of -1 is 0x80, whose top bit the
// offset keeps).
__attribute__((target("avx2"))) inline __m256i PixelShuffle(int b0, int b1, int b2, int b3)
{
    auto aPick = [](int b) { return unsigned(b < 0 ? 0x80 : b); };
    const int aPicks = int(aPick(b0) | aPick(b1) << 8 | aPick(b2) << 16 | aPick(b3) << 24);
    const __m256i anOffsets = _mm256_setr_epi32(0, 0x04040404, 0x08080808, 0x0C0C0C0C, 0, 0x04040404, 0x08080808,
                                                0x0C0C0C0C);
    return _mm256_add_epi8(_mm256_set1_epi32(aPicks), anOffsets);
}

// The colours of eight pixels as (s * w + d * (256 - w)) >> 8 with the
// weight w (0..255) in both 16-bit halves of each pixel's word, and the new
// alpha theAlpha (in the alpha byte, the rest 0). Each colour is computed as
// (s - d) * w + d * 256, whose 16-bit wrap-around gives the exact sum (it
// lies in 0..255 x 256): red and blue in the halves as they lie, green moved
// down into the low half (the alpha above it is mixed too and dropped). The
// green sum already has its result in the green byte, so one byte blend
// takes it from there instead of masking it and joining it to the rest.
__attribute__((target("avx2"))) inline __m256i MixWeighted8(__m256i sp, __m256i dp, __m256i w2, __m256i theAlpha)
{
    const __m256i aRedBlue = _mm256_set1_epi32(0x00FF00FF);
    const __m256i aGreen = _mm256_set1_epi32(0x0000FF00);
    const __m256i rbDiff = _mm256_sub_epi16(_mm256_and_si256(sp, aRedBlue), _mm256_and_si256(dp, aRedBlue));
    const __m256i rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(rbDiff, w2), _mm256_slli_epi16(dp, 8)), 8);
    const __m256i gDiff = _mm256_sub_epi16(_mm256_srli_epi16(sp, 8), _mm256_srli_epi16(dp, 8));
    const __m256i g = _mm256_add_epi16(_mm256_mullo_epi16(gDiff, w2), _mm256_and_si256(dp, aGreen));
    return _mm256_or_si256(_mm256_blendv_epi8(rb, g, aGreen), theAlpha);
}

// A value the compiler must keep as it is: constants passed through it stay
// in a register (or are read from the stack) instead of being built again
// inside a loop that has run out of registers.
__attribute__((target("avx2"), always_inline)) inline __m256i Kept(__m256i theValue)
{
    __asm__("" : "+x"(theValue));
    return theValue;
}

// The weight w (in both 16-bit halves of each pixel's word) and the new
// alpha na (in the alpha byte) of the combined blend of eight pixels:
// na = da + (255 - da) * a / 255 (the product fits the low 16-bit half, the
// division by 255 is the multiply of Div255) and w = a * 255 / na in floats,
// exact for these small integers. An alpha of 0 must give w = 0, which keeps
// the pixel: 0 / na is 0, and 0 / 0 is not a number, which the conversion
// turns into 0x80000000, whose low byte (the only one the weight is taken
// from) is 0 as well. The alphas are moved down and up with shifts, which
// leave the shuffle units to the weights. kMask holds 255 in every word,
// kDiv 0x8081, kSpread PixelShuffle(0, -1, 0, -1). The division stays: an
// estimate of 1 / na refined by a Newton step (exact here with a small
// upward bias) measured slower in the blend loops, which are bound by the
// number of instructions rather than by the divider.
__attribute__((target("avx2"), always_inline)) inline void CombinedWeights(__m256i sp, __m256i dp, __m256i kMask,
                                                                            __m256i kDiv, __m256i kSpread,
                                                                            __m256i& theWeight, __m256i& theAlpha)
{
    const __m256i a = _mm256_srli_epi32(sp, 24);
    const __m256i da = _mm256_srli_epi32(dp, 24);
    const __m256i x = _mm256_mullo_epi16(_mm256_xor_si256(da, kMask), a);
    const __m256i na = _mm256_add_epi32(da, _mm256_srli_epi32(_mm256_mulhi_epu16(x, kDiv), 7));
    const __m256 aNumerator = _mm256_cvtepi32_ps(_mm256_mullo_epi16(a, kMask));
    const __m256i w = _mm256_cvttps_epi32(_mm256_div_ps(aNumerator, _mm256_cvtepi32_ps(na)));
    theWeight = _mm256_shuffle_epi8(w, kSpread);
    theAlpha = _mm256_slli_epi32(na, 24);
}

// The combined blend of eight pixels. Where every destination is opaque, na
// is 255 and w is a (destinations are mostly alike along a row, so the test
// predicts well; a test for opaque sources, which change along a sprite's
// rows, cost more in mispredictions than it saved), else as CombinedWeights
// gives them.
__attribute__((target("avx2"), always_inline)) inline __m256i Combined8(__m256i sp, __m256i dp)
{
    const __m256i anAlpha = _mm256_set1_epi32(int(0xFF000000u));
    if (_mm256_testc_si256(dp, anAlpha))
        return MixWeighted8(sp, dp, _mm256_shuffle_epi8(sp, PixelShuffle(3, -1, 3, -1)), anAlpha);
    __m256i w, na;
    CombinedWeights(sp, dp, _mm256_set1_epi32(255), _mm256_set1_epi32(0x8081), PixelShuffle(0, -1, 0, -1), w, na);
    return MixWeighted8(sp, dp, w, na);
}

// The combined blend of sixteen pixels (sources s0, s1, destinations d0,
// d1) stored at d: sixteen opaque destinations take the shortcut of
// Combined8, the others the weights of CombinedWeights (constants as there,
// kSpreadAlpha PixelShuffle(3, -1, 3, -1)).
__attribute__((target("avx2"), always_inline)) inline void CombinedSixteen(uint32_t* d, __m256i s0, __m256i s1,
                                                                            __m256i d0, __m256i d1, __m256i kAlpha,
                                                                            __m256i kMask, __m256i kDiv,
                                                                            __m256i kSpread, __m256i kSpreadAlpha)
{
    __m256i w0, w1, a0, a1;
    if (_mm256_testc_si256(_mm256_and_si256(d0, d1), kAlpha))
    {
        w0 = _mm256_shuffle_epi8(s0, kSpreadAlpha);
        w1 = _mm256_shuffle_epi8(s1, kSpreadAlpha);
        a0 = a1 = kAlpha;
    }
    else
    {
        CombinedWeights(s0, d0, kMask, kDiv, kSpread, w0, a0);
        CombinedWeights(s1, d1, kMask, kDiv, kSpread, w1, a1);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), MixWeighted8(s0, d0, w0, a0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 8), MixWeighted8(s1, d1, w1, a1));
}

// The combined blend over theHeight rows of theWidth pixels (rows
// theDestPitch and theSourcePitch pixels apart), sixteen pixels at a time
// (two groups of eight side by side, so that one group's division overlaps
// the other's arithmetic), then the rest of each row as EachEight does. The
// rows are one call, so the constants stay in registers from row to row and
// nothing stands between a row's last group and the next row's first loads.
// Sixteen sources of alpha 0 leave the destination unread; sixteen opaque
// destinations take the shortcut of Combined8.
__attribute__((target("avx2"))) void BlendCombinedRowsAvx2(uint32_t* d, size_t theDestPitch, const uint32_t* s,
                                                           size_t theSourcePitch, int n, int theHeight)
{
    const __m256i kAlpha = Kept(_mm256_set1_epi32(int(0xFF000000u)));
    const __m256i kMask = Kept(_mm256_set1_epi32(255));
    const __m256i kDiv = Kept(_mm256_set1_epi32(0x8081));
    const __m256i kSpread = Kept(PixelShuffle(0, -1, 0, -1));
    const __m256i kSpreadAlpha = Kept(PixelShuffle(3, -1, 3, -1));
    for (int y = 0; y < theHeight; y++, d += theDestPitch, s += theSourcePitch)
    {
        int i = 0;
        for (; i + 16 <= n; i += 16)
        {
            const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
            if (_mm256_testz_si256(_mm256_or_si256(s0, s1), kAlpha))
                continue;
            const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
            const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i + 8));
            CombinedSixteen(d + i, s0, s1, d0, d1, kAlpha, kMask, kDiv, kSpread, kSpreadAlpha);
        }
        if (i < n)
            EachEight<Combined8>(d + i, s + i, n - i);
    }
}

// Opaque sources over any destination: na is 255 and w is 255, so each
// colour is (255 s + d) >> 8, which is s - 1 where d < s and s elsewhere:
// the larger of s - 1 and min(s, d). kOne holds 1 in every byte.
__attribute__((target("avx2"), always_inline)) inline __m256i OpaqueOver8(__m256i sp, __m256i dp, __m256i kOne,
                                                                           __m256i kAlpha)
{
    return _mm256_or_si256(_mm256_max_epu8(_mm256_subs_epu8(sp, kOne), _mm256_min_epu8(sp, dp)), kAlpha);
}

// BlendCombinedRowsAvx2 guided by the source's alpha runs (theRuns, one
// byte a pixel, rows theSourcePitch apart: how many pixels from there on, up
// to 255, share the class of that pixel's alpha: 0, 255 or between). Runs of
// alpha 0 are passed over whole, without testing them group by group; in
// runs of alpha 255 the weights are known without looking at the
// destination (na is 255 and w is 255); every other group takes the general
// weights, or the shortcut of sixteen opaque destinations. The general form
// is right for every pixel, so a group may run past the end of its run (by
// fewer than eight pixels: a run's last eight or fewer take a group of
// eight); what is left of an opaque run, fewer than eight, goes the general
// way. Pixels must not be drawn twice, so groups never overlap.
__attribute__((target("avx2"))) void BlendCombinedRunsAvx2(uint32_t* d, size_t theDestPitch, const uint32_t* s,
                                                           size_t theSourcePitch, const uint8_t* theRuns, int n,
                                                           int theHeight)
{
    const __m256i kAlpha = Kept(_mm256_set1_epi32(int(0xFF000000u)));
    const __m256i kMask = Kept(_mm256_set1_epi32(255));
    const __m256i kDiv = Kept(_mm256_set1_epi32(0x8081));
    const __m256i kSpread = Kept(PixelShuffle(0, -1, 0, -1));
    const __m256i kSpreadAlpha = Kept(PixelShuffle(3, -1, 3, -1));
    const __m256i kOne = Kept(_mm256_set1_epi8(1));
    for (int y = 0; y < theHeight; y++, d += theDestPitch, s += theSourcePitch, theRuns += theSourcePitch)
    {
        int i = 0;
        while (i + 16 <= n)
        {
            // A run byte of 0 (never written by the run table) would stall.
            const int aRun = std::max(1, std::min<int>(theRuns[i], n - i));
            const uint32_t a = s[i] >> 24;
            if (a == 0)
            {
                i += aRun;
                continue;
            }
            if (a == 255 && aRun >= 8)
            {
                const int anEnd = i + (aRun & ~15);
                for (; i < anEnd; i += 16)
                {
                    const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
                    const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
                    const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
                    const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i + 8));
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), OpaqueOver8(s0, d0, kOne, kAlpha));
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), OpaqueOver8(s1, d1, kOne, kAlpha));
                }
                if (aRun & 8)
                {
                    const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
                    const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), OpaqueOver8(s0, d0, kOne, kAlpha));
                    i += 8;
                }
                continue;
            }
            // Groups of sixteen while more than eight pixels of the run are
            // left, then one of eight, so that less of the next run is
            // weighed.
            const int anEnd = i + aRun;
            for (; anEnd - i > 8 && i + 16 <= n; i += 16)
            {
                const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
                const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
                const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
                const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i + 8));
                CombinedSixteen(d + i, s0, s1, d0, d1, kAlpha, kMask, kDiv, kSpread, kSpreadAlpha);
            }
            if (i < anEnd && i + 8 <= n)
            {
                const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
                const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Combined8(s0, d0));
                i += 8;
            }
        }
        if (i < n)
            EachEight<Combined8>(d + i, s + i, n - i);
    }
}

__attribute__((target("avx2"))) void BlendCombinedAvx2(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    BlendCombinedRowsAvx2(d, 0, s, 0, n, 1);
}

// Sixteen pixels at a time where the processor has the 512-bit
// instructions: the combined blend (the steps of Combined8 in lanes twice as
// wide) and the plain additive, the last few pixels of a row through masked
// loads and stores.
#define VORN_ROWS_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))

bool HasAvx512()
{
    return HasSimd(SimdLevel::Avx512);
}

VORN_ROWS_AVX512 inline __m512i PixelShuffle16(int b0, int b1, int b2, int b3)
{
    return _mm512_broadcast_i32x4(_mm256_castsi256_si128(PixelShuffle(b0, b1, b2, b3)));
}

VORN_ROWS_AVX512 inline __m512i MixWeighted16(__m512i sp, __m512i dp, __m512i w2, __m512i theAlpha)
{
    const __m512i aRedBlue = _mm512_set1_epi32(0x00FF00FF);
    const __m512i aGreen = _mm512_set1_epi32(0x0000FF00);
    const __m512i rbDiff = _mm512_sub_epi16(_mm512_and_si512(sp, aRedBlue), _mm512_and_si512(dp, aRedBlue));
    const __m512i rb = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(rbDiff, w2), _mm512_slli_epi16(dp, 8)), 8);
    const __m512i gDiff = _mm512_sub_epi16(_mm512_srli_epi16(sp, 8), _mm512_srli_epi16(dp, 8));
    const __m512i g =
        _mm512_and_si512(_mm512_add_epi16(_mm512_mullo_epi16(gDiff, w2), _mm512_and_si512(dp, aGreen)), aGreen);
    return _mm512_or_si512(_mm512_or_si512(rb, g), theAlpha);
}

VORN_ROWS_AVX512 inline __m512i Combined16(__m512i sp, __m512i dp)
{
    const __m512i anAlpha = _mm512_set1_epi32(int(0xFF000000u));
    const __m512i k255 = _mm512_set1_epi32(255);
    if (_mm512_cmplt_epu32_mask(dp, anAlpha) == 0)
        return MixWeighted16(sp, dp, _mm512_shuffle_epi8(sp, PixelShuffle16(3, -1, 3, -1)), anAlpha);
    const __m512i aDown = PixelShuffle16(3, -1, -1, -1);
    const __m512i a = _mm512_shuffle_epi8(sp, aDown);
    const __m512i da = _mm512_shuffle_epi8(dp, aDown);
    const __m512i x = _mm512_mullo_epi16(_mm512_sub_epi32(k255, da), a);
    const __m512i na = _mm512_add_epi32(da, _mm512_srli_epi32(_mm512_mulhi_epu16(x, _mm512_set1_epi32(0x8081)), 7));
    const __m512 aNumerator = _mm512_cvtepi32_ps(_mm512_mullo_epi16(a, k255));
    const __m512 aDivisor = _mm512_cvtepi32_ps(_mm512_max_epi32(na, _mm512_set1_epi32(1)));
    const __m512i w = _mm512_cvttps_epi32(_mm512_div_ps(aNumerator, aDivisor));
    return MixWeighted16(sp, dp, _mm512_shuffle_epi8(w, PixelShuffle16(0, -1, 0, -1)),
                         _mm512_shuffle_epi8(na, PixelShuffle16(-1, -1, -1, 0)));
}

// theSixteen on the pixels of theMask (the others read as 0 and are not
// written).
template <__m512i (*theSixteen)(__m512i, __m512i)>
VORN_ROWS_AVX512 inline void MaskedSixteen(uint32_t* __restrict d, const uint32_t* __restrict s, __mmask16 theMask)
{
    const __m512i sp = _mm512_maskz_loadu_epi32(theMask, s);
    const __m512i dp = _mm512_maskz_loadu_epi32(theMask, d);
    _mm512_mask_storeu_epi32(d, theMask, theSixteen(sp, dp));
}

// Runs theSixteen over a row sixteen pixels at a time, the last few
// masked. With theSkip, sixteen sources of alpha 0 leave the destination
// unread (theSixteen must leave such pixels as they are).
template <__m512i (*theSixteen)(__m512i, __m512i), bool theSkip>
VORN_ROWS_AVX512 inline void EachSixteen(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    const __m512i anAlpha = _mm512_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        const __m512i sp = _mm512_loadu_si512(s + i);
        if (theSkip && _mm512_test_epi32_mask(sp, anAlpha) == 0)
            continue;
        const __m512i dp = _mm512_loadu_si512(d + i);
        _mm512_storeu_si512(d + i, theSixteen(sp, dp));
    }
    if (i < n)
        MaskedSixteen<theSixteen>(d + i, s + i, __mmask16((1u << (n - i)) - 1));
}

VORN_ROWS_AVX512 void BlendCombinedAvx512(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    EachSixteen<Combined16, true>(d, s, n);
}

VORN_ROWS_AVX512 void BlendCombinedRowsAvx512(uint32_t* d, size_t theDestPitch, const uint32_t* s,
                                              size_t theSourcePitch, int n, int theHeight)
{
    for (int y = 0; y < theHeight; y++, d += theDestPitch, s += theSourcePitch)
        EachSixteen<Combined16, true>(d, s, n);
}

VORN_ROWS_AVX512 inline __m512i AddPlain16(__m512i sp, __m512i dp)
{
    return _mm512_adds_epu8(dp, _mm512_and_si512(sp, _mm512_set1_epi32(0x00FFFFFF)));
}

VORN_ROWS_AVX512 void AddRowsPlainAvx512(uint32_t* d, size_t theDestPitch, const uint32_t* s, size_t theSourcePitch,
                                         int theWidth, int theHeight, const uint32_t* theSpans, int theSpanOrigin)
{
    for (int j = 0, a, b; j < theHeight; j++, d += theDestPitch, s += theSourcePitch, theSpans += 2)
        if (AddStretch<16>(d, theDestPitch, s, theSourcePitch, theWidth, theSpans, theSpanOrigin, j + 1 < theHeight,
                           a, b))
            EachSixteen<AddPlain16, false>(d + a, s + a, b - a);
}

// Additive with the source alpha: (c * a) >> 8 for red and blue as the high
// half of (c << 8) x a, for green as the high byte of the low half of c x a
// (c moved down beside the alpha), then a saturating add of the bytes. Eight
// opaque sources add (c * 255) >> 8, which is c - 1 held at 0.
__attribute__((target("avx2"))) inline __m256i AddAlpha8(__m256i sp, __m256i dp)
{
    if (_mm256_testc_si256(sp, _mm256_set1_epi32(int(0xFF000000u))))
        return _mm256_adds_epu8(dp, _mm256_and_si256(_mm256_subs_epu8(sp, _mm256_set1_epi32(0x00010101)),
                                                     _mm256_set1_epi32(0x00FFFFFF)));
    // Each pixel's alpha in both 16-bit halves of its word.
    const __m256i a2 = _mm256_shuffle_epi8(sp, PixelShuffle(3, -1, 3, -1));
    const __m256i rb = _mm256_mulhi_epu16(_mm256_slli_epi16(sp, 8), a2);
    const __m256i g = _mm256_and_si256(_mm256_mullo_epi16(_mm256_srli_epi16(sp, 8), a2), _mm256_set1_epi32(0x0000FF00));
    return _mm256_adds_epu8(dp, _mm256_or_si256(rb, g));
}

__attribute__((target("avx2"))) void AddAlphaAvx2(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    EachEight<AddAlpha8>(d, s, n);
}

__attribute__((target("avx2"))) void AddPlainAvx2(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    const __m256i aColorMask = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        __m256i sp = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), aColorMask);
        __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_adds_epu8(dp, sp));
    }
    if (i + 4 <= n)
    {
        __m128i sp = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)),
                                   _mm256_castsi256_si128(aColorMask));
        __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_adds_epu8(dp, sp));
        i += 4;
    }
    AddPlainScalar(d + i, s + i, n - i);
}

__attribute__((target("avx2"))) void AddRowsPlainAvx2(uint32_t* d, size_t theDestPitch, const uint32_t* s,
                                                       size_t theSourcePitch, int theWidth, int theHeight,
                                                       const uint32_t* theSpans, int theSpanOrigin)
{
    for (int j = 0, a, b; j < theHeight; j++, d += theDestPitch, s += theSourcePitch, theSpans += 2)
        if (AddStretch<8>(d, theDestPitch, s, theSourcePitch, theWidth, theSpans, theSpanOrigin, j + 1 < theHeight,
                          a, b))
            AddPlainAvx2(d + a, s + a, b - a);
}

// ((((a * b) >> 16) * alpha of p) >> 16), products unsigned 32-bit.
__attribute__((target("avx2"))) inline __m256i TapWeight(__m256i a, __m256i b, __m256i p)
{
    __m256i ab = _mm256_srli_epi32(_mm256_mullo_epi32(a, b), 16);
    return _mm256_srli_epi32(_mm256_mullo_epi32(ab, _mm256_srli_epi32(p, 24)), 16);
}

__attribute__((target("avx2"))) inline __m256i TapChannel(__m256i p, int theShift)
{
    return _mm256_and_si256(_mm256_srli_epi32(p, theShift), _mm256_set1_epi32(0xFF));
}

// The bilinear samples of the rotated blit: taps weighted by their alpha
// (and the colour alpha when tinted). Normal mode: opaque when the coverage
// reaches 251, else composited over the destination's own alpha. Additive:
// the (tinted) sum added with saturation, the destination alpha kept.
__attribute__((target("avx2"))) int BilinearRowAvx2(uint32_t* theDest, const uint32_t* theBase, size_t thePitch,
                                                    int64_t u, int64_t v, int64_t du, int64_t dv, int theCount,
                                                    const BilinearMode& theMode)
{
    const __m256i aSteps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i aDu = _mm256_set1_epi32(int(du)), aDv = _mm256_set1_epi32(int(dv));
    const __m256i aFracMask = _mm256_set1_epi32(0xFFFE), aOne = _mm256_set1_epi32(1);
    const __m256i k65536 = _mm256_set1_epi32(65536), k256 = _mm256_set1_epi32(256), k255 = _mm256_set1_epi32(255);
    const __m256i aPitch = _mm256_set1_epi32(int(thePitch));
    const __m256i k250 = _mm256_set1_epi32(250), aZero = _mm256_setzero_si256();
    const __m256i aColorAlpha = _mm256_set1_epi32(int(theMode.mColorAlpha));
    // Tints by shift 0 (blue), 8 (green), 16 (red).
    const __m256i aTints[3] = {_mm256_set1_epi32(int(theMode.mTint[2])), _mm256_set1_epi32(int(theMode.mTint[1])),
                               _mm256_set1_epi32(int(theMode.mTint[0]))};
    const bool aNormalTint = theMode.mTinted && !theMode.mAdditive;
    const int* aBase = reinterpret_cast<const int*>(theBase);
    int j = 0;
    for (; j + 8 <= theCount; j += 8)
    {
        __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(int(u + j * du)), _mm256_mullo_epi32(aSteps, aDu));
        __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(int(v + j * dv)), _mm256_mullo_epi32(aSteps, aDv));
        __m256i anIndex = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vv, 16), aPitch),
                                           _mm256_srli_epi32(uu, 16));
        __m256i p00 = _mm256_i32gather_epi32(aBase, anIndex, 4);
        __m256i p10 = _mm256_i32gather_epi32(aBase + 1, anIndex, 4);
        __m256i p01 = _mm256_i32gather_epi32(aBase + thePitch, anIndex, 4);
        __m256i p11 = _mm256_i32gather_epi32(aBase + thePitch + 1, anIndex, 4);
        __m256i fx = _mm256_add_epi32(_mm256_and_si256(uu, aFracMask), aOne);
        __m256i fy = _mm256_add_epi32(_mm256_and_si256(vv, aFracMask), aOne);
        __m256i ifx = _mm256_sub_epi32(k65536, fx), ify = _mm256_sub_epi32(k65536, fy);
        __m256i w00 = TapWeight(ifx, ify, p00), w10 = TapWeight(fx, ify, p10);
        __m256i w01 = TapWeight(ifx, fy, p01), w11 = TapWeight(fx, fy, p11);
        if (aNormalTint)
        {
            w00 = _mm256_srli_epi32(_mm256_mullo_epi32(w00, aColorAlpha), 8);
            w10 = _mm256_srli_epi32(_mm256_mullo_epi32(w10, aColorAlpha), 8);
            w01 = _mm256_srli_epi32(_mm256_mullo_epi32(w01, aColorAlpha), 8);
            w11 = _mm256_srli_epi32(_mm256_mullo_epi32(w11, aColorAlpha), 8);
        }
        __m256i A = _mm256_add_epi32(_mm256_add_epi32(w00, w10), _mm256_add_epi32(w01, w11));

        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(theDest + j));
        __m256i da = _mm256_srli_epi32(d, 24);
        __m256i k = _mm256_sub_epi32(k256, A);
        __m256i t = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(k256, da), k), 8);
        __m256 aDivisor = _mm256_cvtepi32_ps(_mm256_sub_epi32(k256, t));
        __m256i anOpaque = _mm256_cmpgt_epi32(A, k250);
        __m256i aResult;
        if (theMode.mAdditive)
            aResult = _mm256_and_si256(d, _mm256_set1_epi32(int(0xFF000000u)));
        else
            aResult = _mm256_blendv_epi8(_mm256_slli_epi32(_mm256_sub_epi32(k255, t), 24),
                                         _mm256_set1_epi32(int(0xFF000000u)), anOpaque);
        for (int c = 0; c < 3; c++)
        {
            const int aShift = 8 * c;
            __m256i S = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(TapChannel(p00, aShift), w00),
                                                          _mm256_mullo_epi32(TapChannel(p10, aShift), w10)),
                                         _mm256_add_epi32(_mm256_mullo_epi32(TapChannel(p01, aShift), w01),
                                                          _mm256_mullo_epi32(TapChannel(p11, aShift), w11)));
            __m256i aValue;
            if (theMode.mAdditive)
            {
                __m256i anAdd = theMode.mTinted ? _mm256_srli_epi32(_mm256_mullo_epi32(S, aTints[c]), 16)
                                                : _mm256_srli_epi32(S, 8);
                aValue = _mm256_add_epi32(TapChannel(d, aShift), _mm256_min_epu32(anAdd, k255));
            }
            else
            {
                if (aNormalTint)
                    S = _mm256_srli_epi32(_mm256_mullo_epi32(S, aTints[c]), 8);
                __m256i aSolid = _mm256_srli_epi32(S, 8);
                __m256i aNumerator = _mm256_add_epi32(
                    _mm256_mullo_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(TapChannel(d, aShift), da), 8), k), S);
                __m256i aMixed = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(aNumerator), aDivisor));
                aValue = _mm256_blendv_epi8(aMixed, aSolid, anOpaque);
            }
            aResult = _mm256_or_si256(aResult, _mm256_slli_epi32(_mm256_min_epu32(aValue, k255), aShift));
        }
        aResult = _mm256_blendv_epi8(aResult, d, _mm256_cmpeq_epi32(A, aZero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(theDest + j), aResult);
    }
    return j;
}

__attribute__((target("avx2"))) void AddTintedAvx2(uint32_t* __restrict d, const uint32_t* __restrict s, int n,
                                                  const uint32_t theK[3], bool theHasAlpha)
{
    const __m256i aZero = _mm256_setzero_si256();
    // k per 16-bit lane in b, g, r, a order; 0 for alpha, so nothing is added there.
    const __m256i aK = _mm256_set_epi16(0, short(theK[0]), short(theK[1]), short(theK[2]), 0, short(theK[0]),
                                        short(theK[1]), short(theK[2]), 0, short(theK[0]), short(theK[1]),
                                        short(theK[2]), 0, short(theK[0]), short(theK[1]), short(theK[2]));
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i sLow = _mm256_unpacklo_epi8(sp, aZero);
        __m256i sHigh = _mm256_unpackhi_epi8(sp, aZero);
        __m256i kLow = _mm256_mullo_epi16(sLow, aK);   // s * k, at most 65025
        __m256i kHigh = _mm256_mullo_epi16(sHigh, aK);
        __m256i aLow, aHigh;
        if (theHasAlpha)
        {
            aLow = _mm256_mulhi_epu16(kLow, SpreadAlpha(sLow)); // (s * k * sa) >> 16
            aHigh = _mm256_mulhi_epu16(kHigh, SpreadAlpha(sHigh));
        }
        else
        {
            aLow = _mm256_srli_epi16(kLow, 8);
            aHigh = _mm256_srli_epi16(kHigh, 8);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_adds_epu8(dp, _mm256_packus_epi16(aLow, aHigh)));
    }
    AddTintedScalar(d + i, s + i, n - i, theK, theHasAlpha);
}


// Taps two at a time where they feed the same cell (an enlarging pass gives
// every cell two): the channels of both pixels interleaved, one multiply-add
// of 16-bit pairs (channels and weights fit 16 signed bits) gives the cell.
__attribute__((target("avx2"))) void StretchTapRowAvx2(uint32_t* theCells, const uint32_t* theSource,
                                                        const StretchTap* theTaps, size_t theCount)
{
    size_t i = 0;
    for (; i + 1 < theCount; i++)
    {
        const StretchTap& aFirst = theTaps[i];
        const StretchTap& aSecond = theTaps[i + 1];
        uint32_t* aCell = theCells + size_t(aFirst.mCell) * 4;
        __m128i aSum;
        if (aSecond.mCell == aFirst.mCell && (aFirst.mWeight | aSecond.mWeight) < 0x8000)
        {
            __m128i aPair = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(theSource[aFirst.mSource])),
                                              _mm_cvtsi32_si128(int(theSource[aSecond.mSource])));
            __m128i aWeights = _mm_set1_epi32(int(aFirst.mWeight | (aSecond.mWeight << 16)));
            aSum = _mm_madd_epi16(_mm_cvtepu8_epi16(aPair), aWeights);
            i++;
        }
        else
            aSum = _mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(theSource[aFirst.mSource]))),
                                   _mm_set1_epi32(int(aFirst.mWeight)));
        __m128i* aTo = reinterpret_cast<__m128i*>(aCell);
        _mm_storeu_si128(aTo, _mm_add_epi32(_mm_loadu_si128(aTo), aSum));
    }
    StretchTapRowScalar(theCells, theSource, theTaps + i, theCount - i);
}


// A tap's pixel and its right-hand neighbour.
__attribute__((target("avx2"))) inline __m128i LoadPair(const uint32_t* theSource, const StretchTap& theTap)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(theSource + theTap.mSource));
}

// c0 w0 + c1 (256 - w0) as (c1 << 8) + (c0 - c1) w0, equal modulo 2^32.
__attribute__((target("avx2"))) inline __m256i SumOf256(__m256i c0, __m256i c1, __m256i w0)
{
    return _mm256_add_epi32(_mm256_slli_epi32(c1, 8), _mm256_mullo_epi32(_mm256_sub_epi32(c0, c1), w0));
}

// The enlarging layout, four cells a step: the first and the second tap's
// pixels of four cells side by side, their channels interleaved per cell,
// one multiply-add of 16-bit pairs per two cells. Writes cells 1 .. n.
__attribute__((target("avx2"))) void StretchPairRowAvx2(uint32_t* theCells, const uint32_t* theSource,
                                                         const StretchTap* theTaps, size_t theCount,
                                                         const uint32_t* thePairWeights)
{
    const size_t aCells = theCount / 2;
    const __m256i aSpreadLow = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i aSpreadHigh = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    size_t j = 0;
    for (; j + 4 <= aCells; j += 4)
    {
        const StretchTap* t = theTaps + 2 * j;
        const __m256i aWeights = _mm256_castsi128_si256(_mm_and_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(thePairWeights + j)), _mm_set1_epi32(0x7FFFFFFF)));
        __m128i aCells01, aCells23;
        if ((thePairWeights[j] & 0x80000000u) != 0)
        {
            // Each cell's two pixels are neighbours: one 64-bit load a cell,
            // their channels interleaved by one shuffle.
            const __m128i anInterleave = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
            aCells01 = _mm_shuffle_epi8(_mm_unpacklo_epi64(LoadPair(theSource, t[0]), LoadPair(theSource, t[2])),
                                        anInterleave);
            aCells23 = _mm_shuffle_epi8(_mm_unpacklo_epi64(LoadPair(theSource, t[4]), LoadPair(theSource, t[6])),
                                        anInterleave);
        }
        else
        {
            const __m128i aFirst = _mm_setr_epi32(int(theSource[t[0].mSource]), int(theSource[t[2].mSource]),
                                                  int(theSource[t[4].mSource]), int(theSource[t[6].mSource]));
            const __m128i aSecond = _mm_setr_epi32(int(theSource[t[1].mSource]), int(theSource[t[3].mSource]),
                                                   int(theSource[t[5].mSource]), int(theSource[t[7].mSource]));
            aCells01 = _mm_unpacklo_epi8(aFirst, aSecond);
            aCells23 = _mm_unpackhi_epi8(aFirst, aSecond);
        }
        const __m256i aLow =
            _mm256_madd_epi16(_mm256_cvtepu8_epi16(aCells01), _mm256_permutevar8x32_epi32(aWeights, aSpreadLow));
        const __m256i aHigh =
            _mm256_madd_epi16(_mm256_cvtepu8_epi16(aCells23), _mm256_permutevar8x32_epi32(aWeights, aSpreadHigh));
        __m256i* aTo = reinterpret_cast<__m256i*>(theCells + (j + 1) * 4);
        _mm256_storeu_si256(aTo, aLow);
        _mm256_storeu_si256(aTo + 1, aHigh);
    }
    std::fill(theCells + (j + 1) * 4, theCells + (theCount / 2 + 1) * 4, 0u);
    StretchTapRowScalar(theCells, theSource, theTaps + 2 * j, theCount - 2 * j);
}

// Untinted, four pixels a step. The channel sums come in 32-bit lanes (two
// registers of two pixels); every later product of two 8-bit quantities
// fits a 16-bit lane, so the composite runs on four pixels in 16-bit lanes,
// ordered as the packing leaves them (pixels 0, 2 | 1, 3).
__attribute__((target("avx2"))) inline __m256i StretchComposite4(__m256i theSumA, __m256i theSumB, __m128i thePixels)
{
    const __m256i k255 = _mm256_set1_epi16(255);
    const __m256i ch = _mm256_min_epu16(
        _mm256_packus_epi32(_mm256_srli_epi32(theSumA, 16), _mm256_srli_epi32(theSumB, 16)), k255);
    const __m256i d = _mm256_cvtepu8_epi16(_mm_shuffle_epi32(thePixels, _MM_SHUFFLE(3, 1, 2, 0)));
    const __m256i aBackInOrder = _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0);
    // The alpha lanes' bytes; a group wholly transparent or wholly opaque
    // (a sprite's outside and inside) needs no blend.
    const unsigned kAlphaBytes = 0xC0C0C0C0u;
    if ((unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi16(ch, _mm256_setzero_si256()))) & kAlphaBytes) == kAlphaBytes)
        return _mm256_castsi128_si256(thePixels);
    if ((unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi16(ch, k255))) & kAlphaBytes) == kAlphaBytes)
    {
        // At alpha 255 each channel is (c x 255) >> 8 (the destination's
        // share, (d x 1) >> 8, is 0) and the alpha is 255.
        const __m256i anOpaque = _mm256_blend_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(ch, k255), 8), k255, 0x88);
        return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(anOpaque, anOpaque), aBackInOrder);
    }
    const __m256i a = SpreadAlpha(ch);
    const __m256i da = SpreadAlpha(d);
    const __m256i aColor = _mm256_min_epu16(
        _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(ch, a), 8),
                         _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(256), a)), 8)),
        k255);
    // da + Div255((255 - da) * a), the division as (x * 0x8081) >> 23.
    const __m256i aCover = _mm256_mullo_epi16(_mm256_sub_epi16(k255, da), a);
    const __m256i anAlpha =
        _mm256_add_epi16(da, _mm256_srli_epi16(_mm256_mulhi_epu16(aCover, _mm256_set1_epi16(int16_t(0x8081))), 7));
    const __m256i aResult = _mm256_blend_epi16(aColor, anAlpha, 0x88);
    const __m256i aKept = _mm256_blendv_epi8(aResult, d, _mm256_cmpeq_epi16(a, _mm256_setzero_si256()));
    const __m256i aBytes = _mm256_packus_epi16(aKept, aKept); // [0 2 0 2 | 1 3 1 3]
    return _mm256_permutevar8x32_epi32(aBytes, aBackInOrder);
}

__attribute__((target("avx2"))) void StretchCompositeRowAvx2(uint32_t* theDest, const uint32_t* const* theRows,
                                                              const uint32_t* theWeights, int theTapCount,
                                                              int theCount)
{
    int j = 0;
    if (theTapCount == 2 && theWeights[0] + theWeights[1] == 256)
    {
        // Enlarging: two rows of cells whose weights make 256, so
        // c0 w0 + c1 w1 = (c1 << 8) + (c0 - c1) w0, modulo 2^32 alike.
        const __m256i w0 = _mm256_set1_epi32(int(theWeights[0]));
        const __m256i* r0 = reinterpret_cast<const __m256i*>(theRows[0]);
        const __m256i* r1 = reinterpret_cast<const __m256i*>(theRows[1]);
        for (; j + 4 <= theCount; j += 4, r0 += 2, r1 += 2)
        {
            const __m256i aSumA = SumOf256(_mm256_loadu_si256(r0), _mm256_loadu_si256(r1), w0);
            const __m256i aSumB = SumOf256(_mm256_loadu_si256(r0 + 1), _mm256_loadu_si256(r1 + 1), w0);
            const __m128i aPixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(theDest + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(theDest + j),
                             _mm256_castsi256_si128(StretchComposite4(aSumA, aSumB, aPixels)));
        }
    }
    for (; j + 4 <= theCount; j += 4)
    {
        __m256i aSumA = _mm256_setzero_si256(), aSumB = aSumA;
        for (int k = 0; k < theTapCount; k++)
        {
            const __m256i w = _mm256_set1_epi32(int(theWeights[k]));
            const __m256i* aFrom = reinterpret_cast<const __m256i*>(theRows[k] + size_t(j) * 4);
            aSumA = _mm256_add_epi32(aSumA, _mm256_mullo_epi32(_mm256_loadu_si256(aFrom), w));
            aSumB = _mm256_add_epi32(aSumB, _mm256_mullo_epi32(_mm256_loadu_si256(aFrom + 1), w));
        }
        const __m128i aPixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(theDest + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(theDest + j),
                         _mm256_castsi256_si128(StretchComposite4(aSumA, aSumB, aPixels)));
    }
    if (j < theCount)
    {
        const uint32_t* aRows[16];
        const int aTaps = std::min(theTapCount, 16);
        for (int k = 0; k < aTaps; k++)
            aRows[k] = theRows[k] + size_t(j) * 4;
        StretchCompositeRowScalar(theDest + j, aRows, theWeights, aTaps, theCount - j, nullptr);
    }
}


// The 16-bit cells of the enlarging stretch (see StretchPairGroup). A
// group's eight pixels of each tap are picked out of one or two loads of
// eight neighbouring source pixels; each cell is c0 w0 + c1 w1, at most
// 65535, so the products and their sum are exact in 16-bit lanes.
__attribute__((target("avx2"))) void StretchPairRowAvx2(uint16_t* theCells, const uint32_t* theSource,
                                                         const StretchPairGroup* theGroups, size_t theFirstGroup,
                                                         size_t theEndGroup)
{
    const __m256i aZero = _mm256_setzero_si256();
    const __m256i aSeven = _mm256_set1_epi32(7);
    for (size_t g = theFirstGroup; g < theEndGroup; g++)
    {
        const StretchPairGroup& G = theGroups[g];
        const uint32_t* aFrom = theSource + G.mBase;
        const __m256i aFirstAt = _mm256_load_si256(reinterpret_cast<const __m256i*>(G.mFirst));
        const __m256i aSecondAt = _mm256_load_si256(reinterpret_cast<const __m256i*>(G.mSecond));
        __m256i p0, p1;
        if (G.mReach == 0)
        {
            const __m256i aPixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(aFrom));
            p0 = _mm256_permutevar8x32_epi32(aPixels, aFirstAt);
            p1 = _mm256_permutevar8x32_epi32(aPixels, aSecondAt);
        }
        else if (G.mReach == 1)
        {
            // The permutes read the low three bits of each index; those above
            // 7 take the second load.
            const __m256i aLow = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(aFrom));
            const __m256i aHigh = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(aFrom + 8));
            p0 = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(aLow, aFirstAt),
                                    _mm256_permutevar8x32_epi32(aHigh, aFirstAt), _mm256_cmpgt_epi32(aFirstAt, aSeven));
            p1 = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(aLow, aSecondAt),
                                    _mm256_permutevar8x32_epi32(aHigh, aSecondAt),
                                    _mm256_cmpgt_epi32(aSecondAt, aSeven));
        }
        else
        {
            const int32_t* f = G.mFirst;
            const int32_t* t = G.mSecond;
            p0 = _mm256_setr_epi32(int(aFrom[f[0]]), int(aFrom[f[1]]), int(aFrom[f[2]]), int(aFrom[f[3]]),
                                   int(aFrom[f[4]]), int(aFrom[f[5]]), int(aFrom[f[6]]), int(aFrom[f[7]]));
            p1 = _mm256_setr_epi32(int(aFrom[t[0]]), int(aFrom[t[1]]), int(aFrom[t[2]]), int(aFrom[t[3]]),
                                   int(aFrom[t[4]]), int(aFrom[t[5]]), int(aFrom[t[6]]), int(aFrom[t[7]]));
        }
        const __m256i* w0 = reinterpret_cast<const __m256i*>(G.mFirstWeights);
        const __m256i* w1 = reinterpret_cast<const __m256i*>(G.mSecondWeights);
        const __m256i aRunA =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p0, aZero), _mm256_load_si256(w0)),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(p1, aZero), _mm256_load_si256(w1)));
        const __m256i aRunB =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p0, aZero), _mm256_load_si256(w0 + 1)),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(p1, aZero), _mm256_load_si256(w1 + 1)));
        __m256i* aTo = reinterpret_cast<__m256i*>(theCells + g * 32);
        _mm256_storeu_si256(aTo, aRunA);
        _mm256_storeu_si256(aTo + 1, aRunB);
    }
}

// The constants of the 16-bit composite, made once a row so that they stay
// in registers.
struct PairConstants
{
    __m256i mWeight0, mWeight1, mTint;
    __m256i mZero, mFlip, mFlipLow, k255, k256, kDiv, mSpread, mOpaqueStep, mAlphaLanes;
};

// (h0 w0 + h1 w1) >> 16 in 16-bit lanes, for sums below 2^24: the high
// halves of the two products plus the carry out of their low halves.
__attribute__((target("avx2"), always_inline)) inline __m256i PairSum(__m256i h0, __m256i h1, const PairConstants& K)
{
    const __m256i lo0 = _mm256_mullo_epi16(h0, K.mWeight0);
    const __m256i lo1 = _mm256_mullo_epi16(h1, K.mWeight1);
    const __m256i aHigh = _mm256_add_epi16(_mm256_mulhi_epu16(h0, K.mWeight0), _mm256_mulhi_epu16(h1, K.mWeight1));
    // A carry exactly when lo1 > 65535 - lo0, compared as signed numbers
    // with the top bits flipped.
    const __m256i aCarry = _mm256_cmpgt_epi16(_mm256_xor_si256(lo1, K.mFlip), _mm256_xor_si256(lo0, K.mFlipLow));
    return _mm256_sub_epi16(aHigh, aCarry);
}

// The composite of four pixels' channels c (each at most 255, tinted
// already) onto the destination's d, in 16-bit lanes: colour
// ((c a) >> 8) + ((d (256 - a)) >> 8), which never passes 255, alpha
// da + Div255((255 - da) a) (worked out in every lane, kept in the alpha
// lane). Alpha 0 gives d back.
__attribute__((target("avx2"), always_inline)) inline __m256i PairBlend4(__m256i c, __m256i d, const PairConstants& K)
{
    const __m256i a = _mm256_shuffle_epi8(c, K.mSpread);
    const __m256i aColor = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(c, a), 8),
                                            _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(K.k256, a)), 8));
    const __m256i aCover = _mm256_mullo_epi16(_mm256_sub_epi16(K.k255, d), a);
    const __m256i anAlpha = _mm256_add_epi16(d, _mm256_srli_epi16(_mm256_mulhi_epu16(aCover, K.kDiv), 7));
    return _mm256_blend_epi16(aColor, anAlpha, 0x88);
}

// Colour channels (c t) >> 8, alpha Div255(a ta), tint t per lane.
__attribute__((target("avx2"), always_inline)) inline __m256i PairTint4(__m256i c, const PairConstants& K)
{
    const __m256i x = _mm256_mullo_epi16(c, K.mTint);
    return _mm256_blend_epi16(_mm256_srli_epi16(x, 8), _mm256_srli_epi16(_mm256_mulhi_epu16(x, K.kDiv), 7), 0x88);
}

// One group of eight output pixels at theDest.
template <bool Tinted>
__attribute__((target("avx2"), always_inline)) inline void StretchPairComposite8(uint32_t* theDest,
                                                                                 const uint16_t* theRow0,
                                                                                 const uint16_t* theRow1,
                                                                                 const PairConstants& K)
{
    const __m256i* r0 = reinterpret_cast<const __m256i*>(theRow0);
    const __m256i* r1 = reinterpret_cast<const __m256i*>(theRow1);
    __m256i aRunA = PairSum(_mm256_loadu_si256(r0), _mm256_loadu_si256(r1), K);
    __m256i aRunB = PairSum(_mm256_loadu_si256(r0 + 1), _mm256_loadu_si256(r1 + 1), K);
    if (Tinted)
    {
        aRunA = PairTint4(aRunA, K);
        aRunB = PairTint4(aRunB, K);
    }
    // A group wholly transparent or wholly opaque (a sprite's outside and
    // inside) needs no blend: the alpha lanes (at most 255) all 0, or all
    // with every bit of 255 set.
    if (_mm256_testz_si256(_mm256_or_si256(aRunA, aRunB), K.mAlphaLanes))
        return;
    __m256i aResult;
    if (_mm256_testc_si256(_mm256_and_si256(aRunA, aRunB), K.mAlphaLanes))
    {
        // At alpha 255 each channel is (c x 255) >> 8, which is c - 1 held
        // at 0 (the destination's share, (d x 1) >> 8, is 0), and the
        // alpha is 255.
        aResult = _mm256_subs_epu8(_mm256_packus_epi16(aRunA, aRunB), K.mOpaqueStep);
    }
    else
    {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(theDest));
        aResult = _mm256_packus_epi16(PairBlend4(aRunA, _mm256_unpacklo_epi8(d, K.mZero), K),
                                      PairBlend4(aRunB, _mm256_unpackhi_epi8(d, K.mZero), K));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(theDest), aResult);
}

// A group cut by the visible columns [theFirst, theLast): its visible
// pixels go through a copy.
template <bool Tinted>
__attribute__((target("avx2"))) void StretchPairCompositeCut(uint32_t* theDest, const uint16_t* theRow0,
                                                              const uint16_t* theRow1, int theGroup, int theFirst,
                                                              int theLast, const PairConstants& K)
{
    const int aStart = theGroup * 8;
    const int aFrom = std::max(aStart, theFirst), aTo = std::min(aStart + 8, theLast);
    uint32_t aPixels[8] = {};
    std::memcpy(aPixels + (aFrom - aStart), theDest + (aFrom - theFirst), size_t(aTo - aFrom) * 4);
    StretchPairComposite8<Tinted>(aPixels, theRow0 + size_t(theGroup) * 32, theRow1 + size_t(theGroup) * 32, K);
    std::memcpy(theDest + (aFrom - theFirst), aPixels + (aFrom - aStart), size_t(aTo - aFrom) * 4);
}

template <bool Tinted>
__attribute__((target("avx2"))) void StretchPairCompositeRowAvx2(uint32_t* theDest, const uint16_t* theRow0,
                                                                  const uint16_t* theRow1, uint32_t theWeight0,
                                                                  uint32_t theWeight1, int theFirst, int theLast,
                                                                  const uint32_t* theTint)
{
    PairConstants K;
    K.mWeight0 = _mm256_set1_epi16(int16_t(theWeight0));
    K.mWeight1 = _mm256_set1_epi16(int16_t(theWeight1));
    K.mTint = Tinted ? _mm256_set1_epi64x(int64_t(uint64_t(theTint[0]) | uint64_t(theTint[1]) << 16 |
                                                  uint64_t(theTint[2]) << 32 | uint64_t(theTint[3]) << 48))
                     : _mm256_setzero_si256();
    K.mZero = _mm256_setzero_si256();
    K.mFlip = _mm256_set1_epi16(int16_t(0x8000));
    K.mFlipLow = _mm256_set1_epi16(0x7FFF);
    K.k255 = _mm256_set1_epi16(255);
    K.k256 = _mm256_set1_epi16(256);
    K.kDiv = _mm256_set1_epi16(int16_t(0x8081));
    K.mSpread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6, 7, 14,
                                 15, 14, 15, 14, 15, 14, 15);
    K.mOpaqueStep = _mm256_set1_epi32(0x00010101);
    K.mAlphaLanes = _mm256_set1_epi64x(int64_t(0x00FF000000000000LL));
    int g = theFirst / 8;
    if (g * 8 < theFirst || g * 8 + 8 > theLast)
        StretchPairCompositeCut<Tinted>(theDest, theRow0, theRow1, g++, theFirst, theLast, K);
    uint32_t* aDest = theDest + (g * 8 - theFirst);
    const uint16_t* r0 = theRow0 + size_t(g) * 32;
    const uint16_t* r1 = theRow1 + size_t(g) * 32;
    for (; g * 8 + 8 <= theLast; g++, aDest += 8, r0 += 32, r1 += 32)
        StretchPairComposite8<Tinted>(aDest, r0, r1, K);
    if (g * 8 < theLast)
        StretchPairCompositeCut<Tinted>(theDest, theRow0, theRow1, g, theFirst, theLast, K);
}


__attribute__((target("avx2"))) void CoverageOntoOpaqueAvx2(uint32_t* __restrict d, const uint8_t* __restrict theCover,
                                                             int n, uint32_t theRgb)
{
    const __m256i aZero = _mm256_setzero_si256();
    const __m256i anOpaque = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i aRgb = _mm256_set1_epi32(int(theRgb));
    const __m256i k255 = _mm256_set1_epi32(255);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        uint64_t anEight;
        std::memcpy(&anEight, theCover + i, 8);
        if (anEight == 0)
            continue;
        const __m256i c = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(anEight)));
        const __m256i aNone = _mm256_cmpeq_epi32(c, aZero);
        const __m256i sp = _mm256_or_si256(_mm256_slli_epi32(c, 24), _mm256_andnot_si256(aNone, aRgb));
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i aLow = OntoOpaque4(_mm256_unpacklo_epi8(sp, aZero), _mm256_unpacklo_epi8(dp, aZero));
        const __m256i aHigh = OntoOpaque4(_mm256_unpackhi_epi8(sp, aZero), _mm256_unpackhi_epi8(dp, aZero));
        __m256i aResult = _mm256_or_si256(_mm256_packus_epi16(aLow, aHigh), anOpaque);
        aResult = _mm256_blendv_epi8(aResult, _mm256_or_si256(aRgb, anOpaque), _mm256_cmpeq_epi32(c, k255));
        aResult = _mm256_blendv_epi8(aResult, dp, aNone);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), aResult);
    }
    CoverageOntoOpaqueScalar(d + i, theCover + i, n - i, theRgb);
}

#endif

std::atomic<bool> gRowKernelsFast{true};
std::atomic<bool> gRowKernelsWidest{true};

#ifdef VORN_ROWS_X86
inline bool UseWide(int theCount)
{
    return gRowKernelsFast && theCount >= 8 && HasAvx2();
}
inline bool UseWidest(int theCount)
{
    return gRowKernelsFast && gRowKernelsWidest && theCount >= 16 && HasAvx512();
}
// The wide kernel when it applies to theCount pixels, else the narrow one.
#define VORN_WIDE_OR(theWide, theNarrow) (UseWide(theCount) ? (theWide) : (theNarrow))
#else
#define VORN_WIDE_OR(theWide, theNarrow) (theNarrow)
#endif

} // namespace

void SetFastRowKernels(bool theFast)
{
    gRowKernelsFast = theFast;
}

void SetWidestRowKernels(bool theWidest)
{
    gRowKernelsWidest = theWidest;
}

void FillRow(uint32_t* theDest, uint32_t theValue, size_t theCount, bool theStream)
{
#ifdef VORN_ROWS_X86
    if (theStream)
    {
        // Non-temporal stores: a large fill does not read the old pixels
        // into the cache only to overwrite them.
        size_t i = 0;
        while (i < theCount && (reinterpret_cast<uintptr_t>(theDest + i) & 15) != 0)
            theDest[i++] = theValue;
        const __m128i aValue = _mm_set1_epi32(int(theValue));
        for (; i + 4 <= theCount; i += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(theDest + i), aValue);
        for (; i < theCount; i++)
            theDest[i] = theValue;
        return;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (theCount >= 256)
    {
        // A long run as one string store: the processor writes whole cache
        // lines without reading them first, which vector stores of the
        // same lines cannot do.
        asm volatile("rep stosl" : "+D"(theDest), "+c"(theCount) : "a"(theValue) : "memory");
        return;
    }
#endif
#endif
    (void)theStream;
    std::fill(theDest, theDest + theCount, theValue);
}

bool ShouldStreamFill(size_t theBytes)
{
    // Above the last-level cache of the processors we run on (a few to a few
    // tens of megabytes); a 1024 x 768 frame (3 MB) stays in the cache.
    return theBytes > (size_t(64) << 20);
}

void EndStreamedFill()
{
#ifdef VORN_ROWS_X86
    _mm_sfence();
#endif
}

int BilinearRow(uint32_t* theDest, const uint32_t* theBase, size_t thePitch, int64_t u, int64_t v, int64_t du,
                int64_t dv, int theCount, const BilinearMode& theMode)
{
#ifdef VORN_ROWS_X86
    if (UseWide(theCount))
        return BilinearRowAvx2(theDest, theBase, thePitch, u, v, du, dv, theCount, theMode);
#endif
    (void)theDest, (void)theBase, (void)thePitch, (void)u, (void)v, (void)du, (void)dv, (void)theMode;
    return 0;
}

void BlendRowOntoOpaque(uint32_t* theDest, const uint32_t* theSource, int theCount)
{
    VORN_WIDE_OR(BlendOntoOpaqueAvx2, BlendOntoOpaqueScalar)(theDest, theSource, theCount);
}

void BlendRowCombined(uint32_t* theDest, const uint32_t* theSource, int theCount)
{
#ifdef VORN_ROWS_X86
    if (UseWidest(theCount))
        return BlendCombinedAvx512(theDest, theSource, theCount);
#endif
    VORN_WIDE_OR(BlendCombinedAvx2, BlendCombinedScalar)(theDest, theSource, theCount);
}

void BlendRowsCombined(uint32_t* theDest, size_t theDestPitch, const uint32_t* theSource, size_t theSourcePitch,
                       int theCount, int theHeight, const uint8_t* theRuns)
{
#ifdef VORN_ROWS_X86
    if (UseWidest(theCount))
        return BlendCombinedRowsAvx512(theDest, theDestPitch, theSource, theSourcePitch, theCount, theHeight);
    if (UseWide(theCount) && theRuns != nullptr)
        return BlendCombinedRunsAvx2(theDest, theDestPitch, theSource, theSourcePitch, theRuns, theCount,
                                     theHeight);
    if (UseWide(theCount))
        return BlendCombinedRowsAvx2(theDest, theDestPitch, theSource, theSourcePitch, theCount, theHeight);
#endif
    for (int y = 0; y < theHeight; y++)
        BlendCombinedScalar(theDest + size_t(y) * theDestPitch, theSource + size_t(y) * theSourcePitch, theCount);
}

void AddRowWithAlpha(uint32_t* theDest, const uint32_t* theSource, int theCount)
{
    VORN_WIDE_OR(AddAlphaAvx2, AddAlphaScalar)(theDest, theSource, theCount);
}

void AddRowTinted(uint32_t* theDest, const uint32_t* theSource, int theCount, const uint32_t theK[3],
                  bool theHasAlpha)
{
    VORN_WIDE_OR(AddTintedAvx2, AddTintedScalar)(theDest, theSource, theCount, theK, theHasAlpha);
}

void BlendCoverageOntoOpaque(uint32_t* theDest, const uint8_t* theCover, int theCount, uint32_t theRgb)
{
    VORN_WIDE_OR(CoverageOntoOpaqueAvx2, CoverageOntoOpaqueScalar)(theDest, theCover, theCount, theRgb);
}

void AddRowPlain(uint32_t* theDest, const uint32_t* theSource, int theCount)
{
    VORN_WIDE_OR(AddPlainAvx2, AddPlainScalar)(theDest, theSource, theCount);
}

void AddRowsPlain(uint32_t* theDest, size_t theDestPitch, const uint32_t* theSource, size_t theSourcePitch,
                  int theWidth, int theHeight, const uint32_t* theSpans, int theSpanOrigin)
{
#ifdef VORN_ROWS_X86
    if (UseWidest(theWidth))
        return AddRowsPlainAvx512(theDest, theDestPitch, theSource, theSourcePitch, theWidth, theHeight, theSpans,
                                  theSpanOrigin);
    if (UseWide(theWidth))
        return AddRowsPlainAvx2(theDest, theDestPitch, theSource, theSourcePitch, theWidth, theHeight, theSpans,
                                theSpanOrigin);
#endif
    AddRowsPlainScalar(theDest, theDestPitch, theSource, theSourcePitch, theWidth, theHeight, theSpans,
                       theSpanOrigin);
}


std::vector<uint32_t> StretchPairWeights(const StretchTap* theTaps, size_t theCount)
{
    std::vector<uint32_t> aWeights;
    if (theCount % 2 != 0)
        return aWeights;
    for (size_t i = 0; i < theCount; i++)
        if (theTaps[i].mCell != int(i / 2) + 1 || theTaps[i].mWeight >= 0x8000)
            return aWeights;
    aWeights.resize(theCount / 2);
    for (size_t j = 0; j < aWeights.size(); j++)
        aWeights[j] = theTaps[2 * j].mWeight | (theTaps[2 * j + 1].mWeight << 16);
    for (size_t j = 0; j + 4 <= aWeights.size(); j += 4)
    {
        bool aNeighbours = true;
        for (size_t k = j; k < j + 4; k++)
            aNeighbours = aNeighbours && theTaps[2 * k + 1].mSource == theTaps[2 * k].mSource + 1;
        if (aNeighbours)
            aWeights[j] |= 0x80000000u;
    }
    return aWeights;
}

void StretchTapRow(uint32_t* theCells, size_t theCellCount, const uint32_t* theSource, const StretchTap* theTaps,
                   size_t theCount, const uint32_t* thePairWeights)
{
#ifdef VORN_ROWS_X86
    if (gRowKernelsFast && HasAvx2() && thePairWeights != nullptr && theCount / 2 + 1 <= theCellCount)
    {
        // Every cell from 1 on is written whole; only the others are cleared.
        std::fill(theCells, theCells + 4, 0u);
        std::fill(theCells + (theCount / 2 + 1) * 4, theCells + theCellCount * 4, 0u);
        return StretchPairRowAvx2(theCells, theSource, theTaps, theCount, thePairWeights);
    }
#endif
    (void)thePairWeights;
    std::fill(theCells, theCells + theCellCount * 4, 0u);
#ifdef VORN_ROWS_X86
    if (gRowKernelsFast && HasAvx2())
        return StretchTapRowAvx2(theCells, theSource, theTaps, theCount);
#endif
    StretchTapRowScalar(theCells, theSource, theTaps, theCount);
}

bool StretchPairCellsAvailable()
{
#ifdef VORN_ROWS_X86
    return gRowKernelsFast && HasAvx2();
#else
    return false;
#endif
}

bool IsStretchPairLayout(const StretchTap* theTaps, size_t theCount, int theOutCount, int theSourceCount,
                         uint32_t theTotal)
{
    if (theOutCount <= 0 || theSourceCount <= 0 || theCount != size_t(theOutCount) * 2)
        return false;
    for (size_t j = 0; j < size_t(theOutCount); j++)
    {
        const StretchTap& a = theTaps[2 * j];
        const StretchTap& b = theTaps[2 * j + 1];
        if (a.mCell != int(j) + 1 || b.mCell != int(j) + 1 || a.mWeight > theTotal ||
            b.mWeight > theTotal - a.mWeight || a.mSource < 0 || a.mSource >= theSourceCount || b.mSource < 0 ||
            b.mSource >= theSourceCount)
            return false;
    }
    return true;
}

bool MakeStretchPairGroups(std::vector<StretchPairGroup>& theGroups, const StretchTap* theTaps, size_t theCount,
                           int theOutCount, int theSourceCount, uint32_t theTotal)
{
    theGroups.clear();
    if (!IsStretchPairLayout(theTaps, theCount, theOutCount, theSourceCount, theTotal))
        return false;
    theGroups.resize((size_t(theOutCount) + 7) / 8);
    for (size_t g = 0; g < theGroups.size(); g++)
    {
        StretchPairGroup& G = theGroups[g];
        G = StretchPairGroup{};
        const size_t aCells = std::min<size_t>(8, size_t(theOutCount) - g * 8);
        const StretchTap* t = theTaps + g * 16;
        int aLow = t[0].mSource, aHigh = t[0].mSource;
        for (size_t k = 0; k < 2 * aCells; k++)
        {
            aLow = std::min(aLow, t[k].mSource);
            aHigh = std::max(aHigh, t[k].mSource);
        }
        // The widest reads that stay inside the row.
        if (theSourceCount >= 8 && aHigh - std::min(aLow, theSourceCount - 8) <= 7)
            G.mReach = 0, G.mBase = std::min(aLow, theSourceCount - 8);
        else if (theSourceCount >= 16 && aHigh - std::min(aLow, theSourceCount - 16) <= 15)
            G.mReach = 1, G.mBase = std::min(aLow, theSourceCount - 16);
        else
            G.mReach = 2, G.mBase = 0;
        for (size_t k = 0; k < 8; k++)
        {
            // Cells past the last output read the group's first pixel with
            // weight 0.
            const bool aUsed = k < aCells;
            G.mFirst[k] = (aUsed ? t[2 * k].mSource : aLow) - G.mBase;
            G.mSecond[k] = (aUsed ? t[2 * k + 1].mSource : aLow) - G.mBase;
            const size_t aRun = (k >> 1) & 1, aLane = (k & 1) * 4 + (k >> 2) * 8;
            for (size_t c = 0; c < 4; c++)
            {
                G.mFirstWeights[aRun][aLane + c] = uint16_t(aUsed ? t[2 * k].mWeight : 0);
                G.mSecondWeights[aRun][aLane + c] = uint16_t(aUsed ? t[2 * k + 1].mWeight : 0);
            }
        }
    }
    return true;
}

void StretchPairRow(uint16_t* theCells, const uint32_t* theSource, const StretchPairGroup* theGroups,
                    size_t theFirstGroup, size_t theEndGroup)
{
#ifdef VORN_ROWS_X86
    StretchPairRowAvx2(theCells, theSource, theGroups, theFirstGroup, theEndGroup);
#else
    (void)theCells, (void)theSource, (void)theGroups, (void)theFirstGroup, (void)theEndGroup;
#endif
}

void StretchPairCompositeRow(uint32_t* theDest, const uint16_t* theRow0, const uint16_t* theRow1,
                             uint32_t theWeight0, uint32_t theWeight1, int theFirst, int theLast,
                             const uint32_t* theTint)
{
#ifdef VORN_ROWS_X86
    if (theTint != nullptr)
        StretchPairCompositeRowAvx2<true>(theDest, theRow0, theRow1, theWeight0, theWeight1, theFirst, theLast,
                                          theTint);
    else
        StretchPairCompositeRowAvx2<false>(theDest, theRow0, theRow1, theWeight0, theWeight1, theFirst, theLast,
                                           nullptr);
#else
    (void)theDest, (void)theRow0, (void)theRow1, (void)theWeight0, (void)theWeight1, (void)theFirst, (void)theLast,
        (void)theTint;
#endif
}

void StretchCompositeRow(uint32_t* theDest, const uint32_t* const* theRows, const uint32_t* theWeights,
                         int theTapCount, int theCount, const uint32_t* theTint)
{
#ifdef VORN_ROWS_X86
    // The wide form takes the untinted rows of up to 16 taps.
    if (theTint == nullptr && theTapCount <= 16 && UseWide(theCount))
        return StretchCompositeRowAvx2(theDest, theRows, theWeights, theTapCount, theCount);
#endif
    StretchCompositeRowScalar(theDest, theRows, theWeights, theTapCount, theCount, theTint);
}

} // namespace Pixels
} // namespace Vorn
