// The particle spans. The scalar walk is the reference; the AVX2 walk does
// eight pixels at once: the texels read from their clamped positions, then
// each pixel's four channels in 16-bit lanes (b, g, r, a), where every
// product of the scalar form fits, so each step maps lane for lane onto the
// same truncating arithmetic. Saturation (additive colour, alpha) is the
// pack to bytes. Pixels of a group outside the span are left as they were
// (Put8).
#include "framework/particles/ParticleSpans.h"
#include "framework/particles/ParticleSpans512.h"
#include "platform/os/SimdLevel.h"

#include <algorithm>
#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORN_SPANS_X86 1
#endif

namespace Vorn
{

namespace
{

std::atomic<int> gSpanWidth{kParticleSpans512};

template <bool Additive>
void RowScalar(const ParticleSpanQuad& s, const ParticleSpanRow& theRow)
{
    const uint32_t cr = s.mRed, cg = s.mGreen, cb = s.mBlue, ca = s.mAlpha;
    uint32_t* p = theRow.mDest;
    uint32_t u = static_cast<uint32_t>(theRow.mU), v = static_cast<uint32_t>(theRow.mV);
    for (int x = 0; x < theRow.mCount; x++, u += static_cast<uint32_t>(s.mStepU), v += static_cast<uint32_t>(s.mStepV))
    {
        int tx = std::clamp(static_cast<int32_t>(u) >> 16, s.mFirstX, s.mLastX);
        int ty = std::clamp(static_cast<int32_t>(v) >> 16, s.mFirstY, s.mLastY);
        uint32_t t = s.mTexels[ty * s.mTexWidth + tx];
        // No branch for transparent texels: with sa 0 the blend below
        // gives the destination back exactly.
        uint32_t sa = ((t >> 24) * ca) >> 8; // 0..255
        sa += sa >> 7;                        // 0..256
        // The texel tinted by the colour ((t + 1) c / 256 keeps white exact),
        // red and blue side by side in one word, green in another.
        uint32_t sr = ((((t >> 16) & 0xFF) + 1) * cr) >> 8;
        uint32_t sg = ((((t >> 8) & 0xFF) + 1) * cg) >> 8;
        uint32_t sb = (((t & 0xFF) + 1) * cb) >> 8;
        uint32_t aSrcRB = sr << 16 | sb, aSrcG = sg << 8;
        uint32_t dpx = p[x];
        uint32_t aDstRB = dpx & 0xFF00FF, aDstG = dpx & 0xFF00;
        uint32_t inv = 256 - sa;
        uint32_t rb, g;
        if constexpr (Additive)
        {
            rb = aDstRB + (((aSrcRB * sa) >> 8) & 0xFF00FF);
            g = aDstG + (((aSrcG * sa) >> 8) & 0xFF00);
            // A carry out of a channel saturates it.
            uint32_t aCarry = rb & 0x1000100;
            rb = (rb | (aCarry - (aCarry >> 8))) & 0xFF00FF;
            g = g > 0xFF00 ? 0xFF00 : g;
        }
        else
        {
            rb = ((aSrcRB * sa + aDstRB * inv) >> 8) & 0xFF00FF;
            g = ((aSrcG * sa + aDstG * inv) >> 8) & 0xFF00;
        }
        uint32_t a = std::min(255u, sa + (((dpx >> 24) * inv) >> 8));
        p[x] = a << 24 | rb | g;
    }
}

template <bool Additive>
void SpansScalar(const ParticleSpanQuad& theQuad, const ParticleSpanRow* theRows, int theCount)
{
    for (int i = 0; i < theCount; i++)
        RowScalar<Additive>(theQuad, theRows[i]);
}

#ifdef VORN_SPANS_X86

bool HasAvx2()
{
    return HasSimd(SimdLevel::Avx2);
}

// Four pixels in 16-bit lanes (b, g, r, a): theTexels tinted by theTint
// (theOne adds 1 to the colour lanes first), over or onto theDest.
template <bool Additive>
__attribute__((target("avx2"))) inline __m256i Shade4(__m256i theTexels, __m256i theDest, __m256i theTint,
                                                      __m256i theOne)
{
    const __m256i k256 = _mm256_set1_epi16(256);
    // Colour lanes ((t + 1) c) >> 8, the alpha lane (ta ca) >> 8.
    __m256i t = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_add_epi16(theTexels, theOne), theTint), 8);
    // sa in every lane of its pixel, then 0..256.
    __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(t, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    sa = _mm256_add_epi16(sa, _mm256_srli_epi16(sa, 7));
    __m256i dInv = _mm256_mullo_epi16(theDest, _mm256_sub_epi16(k256, sa));
    __m256i aColor;
    if constexpr (Additive)
        aColor = _mm256_add_epi16(theDest, _mm256_srli_epi16(_mm256_mullo_epi16(t, sa), 8));
    else
        aColor = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t, sa), dInv), 8);
    __m256i anAlpha = _mm256_add_epi16(sa, _mm256_srli_epi16(dInv, 8));
    // Alpha lanes from anAlpha; the pack to bytes holds both at 255.
    return _mm256_blend_epi16(aColor, anAlpha, 0x88);
}

// Eight pixels of a span: theSource's texels over or onto the destination,
// the lanes under theMask. isFull: all eight; else isWhole: all eight pixels
// lie inside the picture, and those outside the mask are read and written
// back unchanged (masked stores stall the loads of the next particle drawn
// over them); else a masked load and store. isHalf: the mask holds the first
// four lanes at most, which one Shade4 does.
template <bool Additive>
__attribute__((target("avx2"))) inline void Put8(int* theDest, bool isFull, bool isWhole, bool isHalf,
                                                 __m256i theMask, __m256i theSource, __m256i theTint, __m256i theOne)
{
    const __m256i aZero = _mm256_setzero_si256();
    __m256i aPixels = isWhole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(theDest))
                              : _mm256_maskload_epi32(theDest, theMask);
    if (isHalf)
    {
        __m256i aShaded = Shade4<Additive>(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(theSource)),
                                           _mm256_cvtepu8_epi16(_mm256_castsi256_si128(aPixels)), theTint, theOne);
        // The pack leaves pixels 0, 1 in the first quadword and 2, 3 in the
        // third: brought together in the low half.
        __m256i aResult =
            _mm256_permute4x64_epi64(_mm256_packus_epi16(aShaded, aShaded), _MM_SHUFFLE(3, 1, 2, 0));
        if (isWhole)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(theDest), _mm256_blendv_epi8(aPixels, aResult, theMask));
        else
            _mm256_maskstore_epi32(theDest, theMask, aResult);
        return;
    }
    __m256i aLow = Shade4<Additive>(_mm256_unpacklo_epi8(theSource, aZero), _mm256_unpacklo_epi8(aPixels, aZero),
                                    theTint, theOne);
    __m256i aHigh = Shade4<Additive>(_mm256_unpackhi_epi8(theSource, aZero), _mm256_unpackhi_epi8(aPixels, aZero),
                                     theTint, theOne);
    __m256i aResult = _mm256_packus_epi16(aLow, aHigh);
    if (isFull)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(theDest), aResult);
    else if (isWhole)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(theDest), _mm256_blendv_epi8(aPixels, aResult, theMask));
    else
        _mm256_maskstore_epi32(theDest, theMask, aResult);
}

__attribute__((target("avx2"))) inline __m256i TintOf(const ParticleSpanQuad& s)
{
    return _mm256_set1_epi64x(static_cast<long long>(static_cast<uint64_t>(s.mAlpha) << 48 |
                                                     static_cast<uint64_t>(s.mRed) << 32 |
                                                     static_cast<uint64_t>(s.mGreen) << 16 | s.mBlue));
}

// The rows of a quad that is not turned read the same texel columns, so the
// columns of each group are worked out once for all rows. Where they lie
// within 16 texels of each other (a particle not shrunk to less than half
// its texture) each row reads them with two loads and two permutes instead
// of eight reads.
template <bool Additive>
__attribute__((target("avx2"))) void UprightAvx2(const ParticleSpanQuad& s, const ParticleSpanRow* theRows,
                                                 int theCount)
{
    const __m256i aLanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i aLaneU = _mm256_mullo_epi32(_mm256_set1_epi32(s.mStepU), aLanes);
    const __m256i aFirstX = _mm256_set1_epi32(s.mFirstX), aLastX = _mm256_set1_epi32(s.mLastX);
    const __m256i aSeven = _mm256_set1_epi32(7);
    const __m256i aTint = TintOf(s);
    const __m256i anOne = _mm256_set1_epi64x(0x0000000100010001LL);
    const auto* aTexels = reinterpret_cast<const int32_t*>(s.mTexels);
    const int n = theRows[0].mCount;
    // Small steps only: then no lane's position wraps, and the columns grow
    // (or fall) from lane 0 to lane 7.
    const bool isNearStep = s.mStepU > -(3 << 16) && s.mStepU < (3 << 16);
    const int64_t aLastRowEnd = static_cast<int64_t>(s.mLastY) * s.mTexWidth;
    const int64_t aTexelCount = static_cast<int64_t>(s.mTexWidth) * s.mTexHeight;
    uint32_t* aTop = theRows[0].mDest;
    uint32_t* aBottom = theRows[0].mDest;
    for (int r = 1; r < theCount; r++)
    {
        aTop = std::min(aTop, theRows[r].mDest);
        aBottom = std::max(aBottom, theRows[r].mDest);
    }
    // Up to eight groups (64 pixels) at a time: their columns first, then
    // row by row along them.
    constexpr int kGroups = 8;
    struct Group
    {
        __m256i mSelect, mHighHalf, mMask, mAlphaMask;
        alignas(32) int32_t mColumn[8];
        int mLow, mFirst;
        bool mFull, mHalf, mNear;
    };
    Group aGroups[kGroups];
    // Whether every group of every row lies inside the picture.
    const bool isInside = aTop >= s.mDestBegin && aBottom + n + 8 <= s.mDestEnd;
    for (int aStart = 0; aStart < n; aStart += 8 * kGroups)
    {
        int aGroupCount = std::min(kGroups, (n - aStart + 7) / 8);
        for (int g = 0; g < aGroupCount; g++)
        {
            Group& aGroup = aGroups[g];
            int i = aStart + 8 * g;
            uint32_t u =
                static_cast<uint32_t>(theRows[0].mU) + static_cast<uint32_t>(i) * static_cast<uint32_t>(s.mStepU);
            __m256i tx = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(u)), aLaneU);
            tx = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(tx, 16), aFirstX), aLastX);
            _mm256_store_si256(reinterpret_cast<__m256i*>(aGroup.mColumn), tx);
            aGroup.mLow = std::min(aGroup.mColumn[0], aGroup.mColumn[7]);
            int aRange = std::max(aGroup.mColumn[0], aGroup.mColumn[7]) - aGroup.mLow;
            // Both loads stay inside the texture on every row.
            aGroup.mNear = isNearStep && aRange < 16 && aLastRowEnd + aGroup.mLow + 16 <= aTexelCount;
            aGroup.mSelect = _mm256_sub_epi32(tx, _mm256_set1_epi32(aGroup.mLow));
            aGroup.mHighHalf = _mm256_cmpgt_epi32(aGroup.mSelect, aSeven);
            aGroup.mFirst = i;
            aGroup.mFull = n - i >= 8;
            aGroup.mHalf = n - i <= 4;
            aGroup.mMask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), aLanes);
            aGroup.mAlphaMask = _mm256_and_si256(aGroup.mMask, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)));
        }
        for (int r = 0; r < theCount; r++)
        {
            // Rows lie a page apart or more, which the processor does not
            // fetch ahead by itself.
            if (r + 2 < theCount)
            {
                _mm_prefetch(reinterpret_cast<const char*>(theRows[r + 2].mDest + aGroups[0].mFirst), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(theRows[r + 2].mDest + aGroups[aGroupCount - 1].mFirst + 7),
                             _MM_HINT_T0);
            }
            int ty = std::clamp(theRows[r].mV >> 16, s.mFirstY, s.mLastY);
            const int32_t* aRow = aTexels + static_cast<ptrdiff_t>(ty) * s.mTexWidth;
            for (int g = 0; g < aGroupCount; g++)
            {
                const Group& aGroup = aGroups[g];
                __m256i aSource;
                if (aGroup.mNear)
                {
                    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(aRow + aGroup.mLow));
                    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(aRow + aGroup.mLow + 8));
                    aSource = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(a, aGroup.mSelect),
                                                 _mm256_permutevar8x32_epi32(b, aGroup.mSelect), aGroup.mHighHalf);
                }
                else
                {
                    const int32_t* c = aGroup.mColumn;
                    aSource = _mm256_setr_epi32(aRow[c[0]], aRow[c[1]], aRow[c[2]], aRow[c[3]], aRow[c[4]], aRow[c[5]],
                                                aRow[c[6]], aRow[c[7]]);
                }
                // Texels of alpha 0 give the destination back exactly: a
                // group of them is left.
                if (_mm256_testz_si256(aSource, aGroup.mAlphaMask))
                    continue;
                uint32_t* aDest = theRows[r].mDest + aGroup.mFirst;
                bool isWhole = isInside || aGroup.mFull || (aDest >= s.mDestBegin && aDest + 8 <= s.mDestEnd);
                Put8<Additive>(reinterpret_cast<int*>(aDest), aGroup.mFull, isWhole, aGroup.mHalf, aGroup.mMask,
                               aSource, aTint, anOne);
            }
        }
    }
}

template <bool Additive>
__attribute__((target("avx2"))) void SpansAvx2(const ParticleSpanQuad& s, const ParticleSpanRow* theRows, int theCount)
{
    if (theCount <= 0)
        return;
    if (s.mUpright)
    {
        if (gSpanWidth.load(std::memory_order_relaxed) >= kParticleSpans512 && HasParticleSpans512())
            UprightSpans512(Additive, s, theRows, theCount);
        else
            UprightAvx2<Additive>(s, theRows, theCount);
        return;
    }
    const __m256i aLanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i aLaneU = _mm256_mullo_epi32(_mm256_set1_epi32(s.mStepU), aLanes);
    const __m256i aLaneV = _mm256_mullo_epi32(_mm256_set1_epi32(s.mStepV), aLanes);
    const __m256i aStepU = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(s.mStepU) * 8u));
    const __m256i aStepV = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(s.mStepV) * 8u));
    const __m256i aFirstX = _mm256_set1_epi32(s.mFirstX), aLastX = _mm256_set1_epi32(s.mLastX);
    const __m256i aFirstY = _mm256_set1_epi32(s.mFirstY), aLastY = _mm256_set1_epi32(s.mLastY);
    const __m256i aWidth = _mm256_set1_epi32(s.mTexWidth);
    const __m256i aTint = TintOf(s);
    const __m256i anOne = _mm256_set1_epi64x(0x0000000100010001LL);
    const auto* aTexels = reinterpret_cast<const int32_t*>(s.mTexels);
    const auto* anEnd = reinterpret_cast<const int*>(s.mDestEnd);
    const __m256i anAlphaBits = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    for (int r = 0; r < theCount; r++)
    {
        const ParticleSpanRow& aRow = theRows[r];
        __m256i u = _mm256_add_epi32(_mm256_set1_epi32(aRow.mU), aLaneU);
        __m256i v = _mm256_add_epi32(_mm256_set1_epi32(aRow.mV), aLaneV);
        const int n = aRow.mCount;
        for (int i = 0; i < n; i += 8)
        {
            __m256i tx = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(u, 16), aFirstX), aLastX);
            __m256i ty = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(v, 16), aFirstY), aLastY);
            // Every lane's position is held inside the texture, also past
            // the span's end, so all eight texels can be read; one by one,
            // which is cheaper than a gather on many processors.
            alignas(32) int32_t anIndex[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(anIndex),
                               _mm256_add_epi32(_mm256_mullo_epi32(ty, aWidth), tx));
            __m256i aSource =
                _mm256_setr_epi32(aTexels[anIndex[0]], aTexels[anIndex[1]], aTexels[anIndex[2]], aTexels[anIndex[3]],
                                  aTexels[anIndex[4]], aTexels[anIndex[5]], aTexels[anIndex[6]], aTexels[anIndex[7]]);
            int aLeft = n - i;
            int* aDest = reinterpret_cast<int*>(aRow.mDest + i);
            const __m256i aMask = _mm256_cmpgt_epi32(_mm256_set1_epi32(aLeft), aLanes);
            u = _mm256_add_epi32(u, aStepU);
            v = _mm256_add_epi32(v, aStepV);
            // Texels of alpha 0 give the destination back exactly.
            if (_mm256_testz_si256(aSource, _mm256_and_si256(aMask, anAlphaBits)))
                continue;
            Put8<Additive>(aDest, aLeft >= 8, aDest + 8 <= anEnd, aLeft <= 4, aMask, aSource, aTint, anOne);
        }
    }
}

#endif

} // namespace

ParticleSpanKernel ChooseParticleSpanKernel(bool theAdditive)
{
#ifdef VORN_SPANS_X86
    if (gSpanWidth.load(std::memory_order_relaxed) >= kParticleSpans256 && HasAvx2())
        return theAdditive ? SpansAvx2<true> : SpansAvx2<false>;
#endif
    return theAdditive ? SpansScalar<true> : SpansScalar<false>;
}

void SetParticleSpanWidth(int theWidth) { gSpanWidth = theWidth; }

int GetParticleSpanWidth() { return gSpanWidth.load(std::memory_order_relaxed); }

} // namespace Vorn
