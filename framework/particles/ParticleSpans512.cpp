// The AVX-512 particle spans: sixteen pixels at once, so the row of a
// particle up to sixteen pixels wide is one group. Each pixel's channels are
// split by masks and shifts rather than unpacked: blue and red in the words
// of one vector, green and alpha in the other, with the same truncating
// arithmetic per word as the scalar form and min where it saturates.
#if defined(__x86_64__) && defined(__GNUC__)
// GCC 12's AVX-512 header starts some results from a self-initialised value,
// which its own uninitialised-use check then reports at every use.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define VORN_SPANS_512 1
#endif

#include "framework/particles/ParticleSpans512.h"
#include "platform/os/SimdLevel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Vorn
{

#ifdef VORN_SPANS_512

namespace
{

struct Tint16
{
    __m512i mRB, mGA;         // the colour: (blue, red), (green, alpha) words
    __m512i mOneRB, mOneGA;   // 1 added to the colour channels of the texel
};

__attribute__((target("avx512f,avx512bw"))) inline Tint16 Tint16Of(const ParticleSpanQuad& s)
{
    return {_mm512_set1_epi32(static_cast<int32_t>(s.mRed << 16 | s.mBlue)),
            _mm512_set1_epi32(static_cast<int32_t>(s.mAlpha << 16 | s.mGreen)), _mm512_set1_epi32(0x00010001),
            _mm512_set1_epi32(0x00000001)};
}

// Sixteen texels tinted, over or onto sixteen destination pixels.
template <bool Additive>
__attribute__((target("avx512f,avx512bw"))) inline __m512i Shade16(__m512i theTexels, __m512i theDest,
                                                                   const Tint16& theTint)
{
    const __m512i aLowBytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i k255 = _mm512_set1_epi16(255), k256 = _mm512_set1_epi16(256);
    // Within each pixel, its alpha word (bytes 2, 3) into both words.
    const __m512i aHighWord = _mm512_set4_epi32(0x0F0E0F0E, 0x0B0A0B0A, 0x07060706, 0x03020302);
    __m512i tRB = _mm512_srli_epi16(
        _mm512_mullo_epi16(_mm512_add_epi16(_mm512_and_si512(theTexels, aLowBytes), theTint.mOneRB), theTint.mRB), 8);
    __m512i tGA = _mm512_srli_epi16(
        _mm512_mullo_epi16(_mm512_add_epi16(_mm512_srli_epi16(theTexels, 8), theTint.mOneGA), theTint.mGA), 8);
    __m512i sa = _mm512_shuffle_epi8(_mm512_add_epi16(tGA, _mm512_srli_epi16(tGA, 7)), aHighWord);
    __m512i inv = _mm512_sub_epi16(k256, sa);
    __m512i dRB = _mm512_and_si512(theDest, aLowBytes), dGA = _mm512_srli_epi16(theDest, 8);
    __m512i dInvGA = _mm512_mullo_epi16(dGA, inv);
    __m512i rb, ga;
    if constexpr (Additive)
    {
        rb = _mm512_min_epu16(_mm512_add_epi16(dRB, _mm512_srli_epi16(_mm512_mullo_epi16(tRB, sa), 8)), k255);
        ga = _mm512_add_epi16(dGA, _mm512_srli_epi16(_mm512_mullo_epi16(tGA, sa), 8));
    }
    else
    {
        rb = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(tRB, sa), _mm512_mullo_epi16(dRB, inv)), 8);
        ga = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(tGA, sa), dInvGA), 8);
    }
    // The alpha words: sa + (da (256 - sa)) / 256, at most 255.
    __m512i anAlpha = _mm512_add_epi16(sa, _mm512_srli_epi16(dInvGA, 8));
    ga = _mm512_min_epu16(_mm512_mask_blend_epi16(0xAAAAAAAAu, ga, anAlpha), k255);
    return _mm512_or_si512(rb, _mm512_slli_epi16(ga, 8));
}

// The rows of a quad that is not turned, sixteen pixels a group, the
// columns of each group worked out once for all rows as UprightAvx2 does.
// Columns within 32 texels of each other are read with two loads and one
// two-source permute. Row r starts at theDestOf(r) and reads texel row
// theTexelRows[r] (already held to the rectangle); every row has theCount
// pixels from texel position theU on. isInside: every group of every row
// lies inside the picture.
template <bool Additive, class DestOf>
__attribute__((target("avx512f,avx512bw"))) inline void UprightRows512(const ParticleSpanQuad& s, int32_t theU,
                                                                       int n, DestOf theDestOf,
                                                                       const int32_t* theTexelRows, int theCount,
                                                                       bool isInside)
{
    const __m512i aLanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i aLaneU = _mm512_mullo_epi32(_mm512_set1_epi32(s.mStepU), aLanes);
    const __m512i aFirstX = _mm512_set1_epi32(s.mFirstX), aLastX = _mm512_set1_epi32(s.mLastX);
    const __m512i anAlphaBits = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const Tint16 aTint = Tint16Of(s);
    const auto* aTexels = reinterpret_cast<const int32_t*>(s.mTexels);
    const int64_t aLastRowEnd = static_cast<int64_t>(s.mLastY) * s.mTexWidth;
    const int64_t aTexelCount = static_cast<int64_t>(s.mTexWidth) * s.mTexHeight;
    constexpr int kGroups = 4;
    struct Group
    {
        __m512i mColumn, mSelect;
        int mLow, mFirst;
        __mmask16 mMask;
        bool mNear;
    };
    Group aGroups[kGroups];
    for (int aStart = 0; aStart < n; aStart += 16 * kGroups)
    {
        int aGroupCount = std::min(kGroups, (n - aStart + 15) / 16);
        for (int g = 0; g < aGroupCount; g++)
        {
            Group& aGroup = aGroups[g];
            int i = aStart + 16 * g;
            uint32_t u = static_cast<uint32_t>(theU) + static_cast<uint32_t>(i) * static_cast<uint32_t>(s.mStepU);
            __m512i tx = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(u)), aLaneU);
            tx = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(tx, 16), aFirstX), aLastX);
            aGroup.mColumn = tx;
            // Where no lane's position wraps, the columns grow (or fall)
            // from lane 0 to lane 15: the ends are the first and last lane's.
            const int64_t aFirstU = static_cast<int32_t>(u), aLastU = aFirstU + 15 * static_cast<int64_t>(s.mStepU);
            int aLow, aHigh;
            if (aLastU >= INT32_MIN && aLastU <= INT32_MAX)
            {
                int a = std::clamp(static_cast<int>(aFirstU >> 16), s.mFirstX, s.mLastX);
                int b = std::clamp(static_cast<int>(aLastU >> 16), s.mFirstX, s.mLastX);
                aLow = std::min(a, b), aHigh = std::max(a, b);
            }
            else
                aLow = _mm512_reduce_min_epi32(tx), aHigh = _mm512_reduce_max_epi32(tx);
            aGroup.mLow = aLow;
            // Both loads stay inside the texture on every row.
            aGroup.mNear = aHigh - aLow < 32 && aLastRowEnd + aLow + 32 <= aTexelCount;
            aGroup.mSelect = _mm512_sub_epi32(tx, _mm512_set1_epi32(aLow));
            aGroup.mFirst = i;
            aGroup.mMask = n - i >= 16 ? static_cast<__mmask16>(0xFFFF) : static_cast<__mmask16>((1u << (n - i)) - 1);
        }
        if (aGroupCount == 1 && aGroups[0].mNear && isInside)
        {
            // One group of near columns inside the picture (most particles):
            // the loop below with what it would test on every row taken
            // out.
            const __m512i aSelect = aGroups[0].mSelect;
            const __mmask16 aMask = aGroups[0].mMask;
            const int32_t* const aColumns = aTexels + aGroups[0].mLow;
            const int aFirst = aGroups[0].mFirst;
            for (int r = 0; r < theCount; r++)
            {
                const int32_t* aRow = aColumns + static_cast<ptrdiff_t>(theTexelRows[r]) * s.mTexWidth;
                __m512i aSource =
                    _mm512_permutex2var_epi32(_mm512_loadu_si512(aRow), aSelect, _mm512_loadu_si512(aRow + 16));
                if (_mm512_mask_test_epi32_mask(aMask, aSource, anAlphaBits) == 0)
                    continue;
                uint32_t* aDest = theDestOf(r) + aFirst;
                __m512i aPixels = _mm512_loadu_si512(aDest);
                _mm512_storeu_si512(aDest,
                                    _mm512_mask_mov_epi32(aPixels, aMask, Shade16<Additive>(aSource, aPixels, aTint)));
            }
            continue;
        }
        for (int r = 0; r < theCount; r++)
        {
            const int32_t* aRow = aTexels + static_cast<ptrdiff_t>(theTexelRows[r]) * s.mTexWidth;
            uint32_t* const aRowDest = theDestOf(r);
            for (int g = 0; g < aGroupCount; g++)
            {
                const Group& aGroup = aGroups[g];
                __m512i aSource;
                if (aGroup.mNear)
                    aSource = _mm512_permutex2var_epi32(_mm512_loadu_si512(aRow + aGroup.mLow), aGroup.mSelect,
                                                        _mm512_loadu_si512(aRow + aGroup.mLow + 16));
                else
                    aSource = _mm512_i32gather_epi32(aGroup.mColumn, aRow, 4);
                // Texels of alpha 0 give the destination back exactly: a
                // group of them is left.
                if (_mm512_mask_test_epi32_mask(aGroup.mMask, aSource, anAlphaBits) == 0)
                    continue;
                uint32_t* aDest = aRowDest + aGroup.mFirst;
                if (isInside || (aDest >= s.mDestBegin && aDest + 16 <= s.mDestEnd))
                {
                    // The pixels outside the span are written back as they
                    // were (a masked store would hold up the loads of the
                    // next particle drawn over them).
                    __m512i aPixels = _mm512_loadu_si512(aDest);
                    _mm512_storeu_si512(aDest, _mm512_mask_mov_epi32(aPixels, aGroup.mMask,
                                                                     Shade16<Additive>(aSource, aPixels, aTint)));
                }
                else
                {
                    __m512i aPixels = _mm512_maskz_loadu_epi32(aGroup.mMask, aDest);
                    _mm512_mask_storeu_epi32(aDest, aGroup.mMask, Shade16<Additive>(aSource, aPixels, aTint));
                }
            }
        }
    }
}

// The kernel's rows (each with its own destination and texel position).
template <bool Additive>
__attribute__((target("avx512f,avx512bw"))) void UprightAvx512(const ParticleSpanQuad& s,
                                                               const ParticleSpanRow* theRows, int theCount)
{
    constexpr int kChunk = 64;
    int32_t aTexelRows[kChunk];
    for (int aFirst = 0; aFirst < theCount; aFirst += kChunk)
    {
        const ParticleSpanRow* aRows = theRows + aFirst;
        const int aCount = std::min(kChunk, theCount - aFirst), n = aRows[0].mCount;
        uint32_t* aTop = aRows[0].mDest;
        uint32_t* aBottom = aRows[0].mDest;
        for (int r = 0; r < aCount; r++)
        {
            aTop = std::min(aTop, aRows[r].mDest);
            aBottom = std::max(aBottom, aRows[r].mDest);
            aTexelRows[r] = std::clamp(aRows[r].mV >> 16, s.mFirstY, s.mLastY);
        }
        const bool isInside = aTop >= s.mDestBegin && aBottom + n + 16 <= s.mDestEnd;
        UprightRows512<Additive>(
            s, aRows[0].mU, n, [aRows](int r) { return aRows[r].mDest; }, aTexelRows, aCount, isInside);
    }
}

// A whole quad: its rows found sixteen at a time (ParticleUprightRows),
// then drawn.
template <bool Additive>
__attribute__((target("avx512f,avx512bw"))) void UprightQuadAvx512(const ParticleSpanQuad& s,
                                                                   const ParticleUprightRows& q)
{
    const __m512i aLanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512 aHalf = _mm512_set1_ps(0.5f), aZero = _mm512_setzero_ps(), anOne = _mm512_set1_ps(1.0f);
    const __m512 aT00 = _mm512_set1_ps(q.mT00), aTdy = _mm512_set1_ps(q.mTdy), aStep = _mm512_set1_ps(q.mRowStep);
    const __m512 aTop = _mm512_set1_ps(q.mTexTop), aHeight = _mm512_set1_ps(q.mTexH);
    const __m512 aScale = _mm512_set1_ps(65536.0f), aLow = _mm512_set1_ps(-1e9f), aHigh = _mm512_set1_ps(1e9f);
    const __m512i aFirstY = _mm512_set1_epi32(s.mFirstY), aLastY = _mm512_set1_epi32(s.mLastY);
    const int n = q.mCount;
    const size_t aPitch = q.mPitch;
    uint32_t* const aFirst = q.mFirst;
    // Whether every group of every row lies inside the picture.
    const bool isInside = aFirst >= s.mDestBegin && q.mY1 > q.mY0 &&
                          aFirst + static_cast<size_t>(q.mY1 - 1 - q.mY0) * aPitch + n + 16 <= s.mDestEnd;
    alignas(64) int32_t aRowOf[16], aTexelRows[16];
    for (int y = q.mY0; y < q.mY1; y += 16)
    {
        // t, its row test and texel row as the reference works them out
        // row by row: the same float operations lane for lane, max and min
        // placed so that they keep a NaN as std::clamp does.
        __m512i aY = _mm512_add_epi32(_mm512_set1_epi32(y), aLanes);
        __m512 yc = _mm512_add_ps(_mm512_cvtepi32_ps(aY), aHalf);
        __m512 tRow = _mm512_add_ps(aT00, _mm512_mul_ps(aTdy, yc));
        __mmask16 aValid = _mm512_cmp_ps_mask(tRow, aZero, _CMP_GE_OQ) & _mm512_cmp_ps_mask(tRow, anOne, _CMP_LT_OQ) &
                           _mm512_cmplt_epi32_mask(aY, _mm512_set1_epi32(q.mY1));
        if (aValid == 0)
            continue;
        __m512 v = _mm512_mul_ps(_mm512_add_ps(aTop, _mm512_mul_ps(_mm512_add_ps(tRow, aStep), aHeight)), aScale);
        __m512i aV = _mm512_cvttps_epi32(_mm512_min_ps(aHigh, _mm512_max_ps(aLow, v)));
        __m512i aTexelRow = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(aV, 16), aFirstY), aLastY);
        // The rows drawn, packed together.
        _mm512_store_si512(aRowOf, _mm512_maskz_compress_epi32(aValid, _mm512_sub_epi32(aY, _mm512_set1_epi32(q.mY0))));
        _mm512_store_si512(aTexelRows, _mm512_maskz_compress_epi32(aValid, aTexelRow));
        UprightRows512<Additive>(
            s, q.mU, n, [&](int r) { return aFirst + static_cast<size_t>(aRowOf[r]) * aPitch; }, aTexelRows,
            __builtin_popcount(aValid), isInside);
    }
}

} // namespace

bool HasParticleSpans512()
{
    return HasSimd(SimdLevel::Avx512);
}

void UprightSpans512(bool theAdditive, const ParticleSpanQuad& theQuad, const ParticleSpanRow* theRows, int theCount)
{
    if (theCount <= 0)
        return;
    if (theAdditive)
        UprightAvx512<true>(theQuad, theRows, theCount);
    else
        UprightAvx512<false>(theQuad, theRows, theCount);
}

void UprightQuad512(bool theAdditive, const ParticleSpanQuad& theQuad, const ParticleUprightRows& theRows)
{
    if (theRows.mCount <= 0)
        return;
    if (theAdditive)
        UprightQuadAvx512<true>(theQuad, theRows);
    else
        UprightQuadAvx512<false>(theQuad, theRows);
}

#else

bool HasParticleSpans512() { return false; }

void UprightSpans512(bool, const ParticleSpanQuad&, const ParticleSpanRow*, int) {}

void UprightQuad512(bool, const ParticleSpanQuad&, const ParticleUprightRows&) {}

#endif

} // namespace Vorn
