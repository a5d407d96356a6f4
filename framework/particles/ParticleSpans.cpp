// The particle spans. The scalar walk is the reference; the AVX2 walk does
// eight pixels at once: the texels read from their clamped positions, then
// each pixel's four channels in 16-bit lanes, where every product of the
// scalar form fits, so each step maps lane for lane onto the same truncating
// arithmetic. Turned quads unpack the pixels to (b, g, r, a) words and
// saturate in the pack to bytes (PutSpan8); quads that are not turned (most
// particles) split them by masks and shifts into (b, r) and (g, a) words and
// saturate with min (Put8), and are found and drawn whole (UprightQuadAvx2).
// Pixels of a group outside the span are left as they were.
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
__attribute__((target("avx2"))) inline void PutSpan8(int* theDest, bool isFull, bool isWhole, bool isHalf,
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

// Eight pixels at once without unpacking: blue and red of each pixel in the
// words of one vector, green and alpha in the other, with the same
// truncating arithmetic per word as the scalar form and min where it
// saturates.
// The colour of a quad, and the constants of the shading beside it: held
// by the caller for all its groups (worked out inside the loops, the
// compiler would build them again for every group where registers are
// short).
struct Tint8
{
    __m256i mRB, mGA; // the colour: (blue, red), (green, alpha) words
    __m256i mAddGA;   // (green, 0): (t + 1) c is t c + c in the colour words
    __m256i mLowBytes, m255, m256, mAlphaBits, mGreenByte;
    __m256i mHighWord; // within each pixel, its alpha word (bytes 2, 3) into both words
};

// theValue, hidden from the compiler, which then keeps it (in a register,
// or on the stack where it is read as an operand) rather than build it again.
__attribute__((target("avx2"))) inline __m256i Kept(__m256i theValue)
{
    __asm__("" : "+x"(theValue));
    return theValue;
}

__attribute__((target("avx2"))) inline Tint8 Tint8Of(const ParticleSpanQuad& s)
{
    return {_mm256_set1_epi32(static_cast<int32_t>(s.mRed << 16 | s.mBlue)),
            _mm256_set1_epi32(static_cast<int32_t>(s.mAlpha << 16 | s.mGreen)),
            _mm256_set1_epi32(static_cast<int32_t>(s.mGreen)),
            Kept(_mm256_set1_epi32(0x00FF00FF)),
            Kept(_mm256_set1_epi16(255)),
            Kept(_mm256_set1_epi16(256)),
            Kept(_mm256_set1_epi32(static_cast<int32_t>(0xFF000000u))),
            Kept(_mm256_set1_epi32(0x0000FF00)),
            Kept(_mm256_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15, 2, 3, 2, 3, 6, 7, 6, 7, 10, 11,
                                  10, 11, 14, 15, 14, 15))};
}

// The texels' alpha, 0..256, in both words of each pixel, from their tinted
// (green, alpha) words.
__attribute__((target("avx2"))) inline __m256i AlphaOf(__m256i theGA, const Tint8& theTint)
{
    return _mm256_shuffle_epi8(_mm256_add_epi16(theGA, _mm256_srli_epi16(theGA, 7)), theTint.mHighWord);
}

// Eight texels tinted, over or onto eight destination pixels.
template <bool Additive>
__attribute__((target("avx2"))) inline __m256i Shade8(__m256i theTexels, __m256i theDest, const Tint8& theTint)
{
    const __m256i aLowBytes = theTint.mLowBytes, k255 = theTint.m255, k256 = theTint.m256;
    __m256i tRB = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(theTexels, aLowBytes), theTint.mRB), theTint.mRB), 8);
    __m256i tGA = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(theTexels, 8), theTint.mGA), theTint.mAddGA), 8);
    __m256i sa = AlphaOf(tGA, theTint);
    __m256i inv = _mm256_sub_epi16(k256, sa);
    __m256i dRB = _mm256_and_si256(theDest, aLowBytes), dGA = _mm256_srli_epi16(theDest, 8);
    __m256i dInvGA = _mm256_mullo_epi16(dGA, inv);
    __m256i rb, ga;
    if constexpr (Additive)
    {
        rb = _mm256_min_epu16(_mm256_add_epi16(dRB, _mm256_srli_epi16(_mm256_mullo_epi16(tRB, sa), 8)), k255);
        ga = _mm256_add_epi16(dGA, _mm256_srli_epi16(_mm256_mullo_epi16(tGA, sa), 8));
    }
    else
    {
        rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(tRB, sa), _mm256_mullo_epi16(dRB, inv)), 8);
        ga = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(tGA, sa), dInvGA), 8);
    }
    // The alpha words: sa + (da (256 - sa)) / 256, at most 255.
    __m256i anAlpha = _mm256_add_epi16(sa, _mm256_srli_epi16(dInvGA, 8));
    ga = _mm256_min_epu16(_mm256_blend_epi16(ga, anAlpha, 0xAA), k255);
    return _mm256_or_si256(rb, _mm256_slli_epi16(ga, 8));
}

// Shade8 where all eight destination pixels are opaque, which the screen
// always is: the alpha that comes out is then 255 (sa + da (256 - sa) / 256
// with da 255 is 255 + sa / 256, held to 255), so it is not worked out.
template <bool Additive>
__attribute__((target("avx2"))) inline __m256i Shade8Opaque(__m256i theTexels, __m256i theDest, const Tint8& theTint)
{
    const __m256i aLowBytes = theTint.mLowBytes;
    __m256i tRB = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(theTexels, aLowBytes), theTint.mRB), theTint.mRB), 8);
    __m256i tGA = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(theTexels, 8), theTint.mGA), theTint.mAddGA), 8);
    __m256i sa = AlphaOf(tGA, theTint);
    __m256i dRB = _mm256_and_si256(theDest, aLowBytes), dGA = _mm256_srli_epi16(theDest, 8);
    if constexpr (Additive)
    {
        // The alpha words hold 255 plus something, which the saturation
        // makes 255.
        const __m256i k255 = theTint.m255;
        __m256i rb = _mm256_min_epu16(_mm256_add_epi16(dRB, _mm256_srli_epi16(_mm256_mullo_epi16(tRB, sa), 8)), k255);
        __m256i ga = _mm256_min_epu16(_mm256_add_epi16(dGA, _mm256_srli_epi16(_mm256_mullo_epi16(tGA, sa), 8)), k255);
        return _mm256_or_si256(rb, _mm256_slli_epi16(ga, 8));
    }
    else
    {
        __m256i inv = _mm256_sub_epi16(theTint.m256, sa);
        __m256i rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(tRB, sa), _mm256_mullo_epi16(dRB, inv)), 8);
        // Green's sum has the result in its high byte already: that byte
        // is taken into red, blue and an alpha of 255.
        __m256i g = _mm256_add_epi16(_mm256_mullo_epi16(tGA, sa), _mm256_mullo_epi16(dGA, inv));
        return _mm256_blendv_epi8(_mm256_or_si256(rb, theTint.mAlphaBits), g, theTint.mGreenByte);
    }
}

// A group of eight pixels of the rows of a quad that is not turned: its
// texel columns, the same on every row.
struct Group8
{
    // Each lane's column less mLow: the permutes read its low three bits,
    // the top bit is set where it is 8 or more (read from the second load).
    __m256i mSelect;
    __m256i mMask;      // the lanes inside the span
    __m256i mAlphaMask; // their alpha bits
    alignas(32) int32_t mColumn[8];
    int mLow, mFirst;
    // mFull: all eight lanes are inside the span. mNear: the columns lie
    // within 16 texels (two loads and two permutes read them), mNarrow:
    // within 8 (one of each).
    bool mFull, mNear, mNarrow;
};

// The group's texels in texel row theRow.
__attribute__((target("avx2"))) inline __m256i Fetch8(const Group8& g, const int32_t* theRow)
{
    if (g.mNarrow)
        return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(theRow + g.mLow)),
                                           g.mSelect);
    if (g.mNear)
    {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(theRow + g.mLow));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(theRow + g.mLow + 8));
        return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(a, g.mSelect)),
                                                     _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(b, g.mSelect)),
                                                     _mm256_castsi256_ps(g.mSelect)));
    }
    const int32_t* c = g.mColumn;
    return _mm256_setr_epi32(theRow[c[0]], theRow[c[1]], theRow[c[2]], theRow[c[3]], theRow[c[4]], theRow[c[5]],
                             theRow[c[6]], theRow[c[7]]);
}

// The group's texels over or onto the destination from theDest on, the
// lanes outside the span left as they were. isWhole: all eight pixels lie
// inside the picture, so those outside the span are read and written back
// unchanged (a masked store would hold up the loads of the next particle
// drawn over them); else a masked load and store.
template <bool Additive>
__attribute__((target("avx2"))) inline void Put8(uint32_t* theDest, const Group8& g, bool isWhole, __m256i theSource,
                                                 const Tint8& theTint)
{
    auto* aDest = reinterpret_cast<__m256i*>(theDest);
    if (isWhole)
    {
        __m256i aPixels = _mm256_loadu_si256(aDest);
        __m256i aResult = _mm256_testc_si256(aPixels, theTint.mAlphaBits)
                              ? Shade8Opaque<Additive>(theSource, aPixels, theTint)
                              : Shade8<Additive>(theSource, aPixels, theTint);
        _mm256_storeu_si256(aDest, g.mFull ? aResult : _mm256_blendv_epi8(aPixels, aResult, g.mMask));
        return;
    }
    auto* aDestInts = reinterpret_cast<int*>(theDest);
    __m256i aPixels = _mm256_maskload_epi32(aDestInts, g.mMask);
    _mm256_maskstore_epi32(aDestInts, g.mMask, Shade8<Additive>(theSource, aPixels, theTint));
}

// Four pixels from theFirst on and four from theSecond on (both inside the
// picture) as the halves of one group: theSource's texels over or onto
// them, the lanes outside g.mMask left as they were.
template <bool Additive>
__attribute__((target("avx2"))) inline void PutPair(uint32_t* theFirst, uint32_t* theSecond, const Group8& g,
                                                    __m256i theSource, const Tint8& theTint)
{
    auto* aFirst = reinterpret_cast<__m128i*>(theFirst);
    auto* aSecond = reinterpret_cast<__m128i*>(theSecond);
    __m256i aPixels =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(aFirst)), _mm_loadu_si128(aSecond), 1);
    __m256i aResult = _mm256_testc_si256(aPixels, theTint.mAlphaBits)
                          ? Shade8Opaque<Additive>(theSource, aPixels, theTint)
                          : Shade8<Additive>(theSource, aPixels, theTint);
    if (!g.mFull)
        aResult = _mm256_blendv_epi8(aPixels, aResult, g.mMask);
    _mm_storeu_si128(aFirst, _mm256_castsi256_si128(aResult));
    _mm_storeu_si128(aSecond, _mm256_extracti128_si256(aResult, 1));
}

// The rows of a quad that is not turned read the same texel columns, so the
// columns of each group are worked out once for all rows. Where they lie
// within 16 texels of each other (a particle not shrunk to less than half
// its texture) each row reads them with two loads and two permutes instead
// of eight reads. Row r (each bit r of theRows) starts at theDestOf(r) and
// reads texel row theTexelRows[r] (already held to the rectangle); every
// row has n pixels from texel position theU on. isInside: every group of
// every row lies inside the picture.
template <bool Additive, class DestOf>
__attribute__((target("avx2"))) inline void UprightRowsAvx2(const ParticleSpanQuad& s, int32_t theU, int n,
                                                            DestOf theDestOf, const int32_t* theTexelRows,
                                                            uint64_t theRows, bool isInside)
{
    const __m256i aLanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i aLaneU = _mm256_mullo_epi32(_mm256_set1_epi32(s.mStepU), aLanes);
    const __m256i aFirstX = _mm256_set1_epi32(s.mFirstX), aLastX = _mm256_set1_epi32(s.mLastX);
    const __m256i aSeven = _mm256_set1_epi32(7);
    const __m256i anAlphaBits = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const Tint8 aTint = Tint8Of(s);
    const auto* aTexels = reinterpret_cast<const int32_t*>(s.mTexels);
    const ptrdiff_t aTexWidth = s.mTexWidth;
    // Small steps only: then no lane's position wraps, and the columns grow
    // (or fall) from lane 0 to lane 7.
    const bool isNearStep = s.mStepU > -(3 << 16) && s.mStepU < (3 << 16);
    const int64_t aLastRowEnd = static_cast<int64_t>(s.mLastY) * s.mTexWidth;
    const int64_t aTexelCount = static_cast<int64_t>(s.mTexWidth) * s.mTexHeight;
    // Up to eight groups (64 pixels) at a time: their columns first, then
    // row by row along them.
    constexpr int kGroups = 8;
    Group8 aGroups[kGroups];
    for (int aStart = 0; aStart < n; aStart += 8 * kGroups)
    {
        const int aGroupCount = std::min(kGroups, (n - aStart + 7) / 8);
        bool isAllNear = true;
        for (int g = 0; g < aGroupCount; g++)
        {
            Group8& aGroup = aGroups[g];
            int i = aStart + 8 * g;
            uint32_t u = static_cast<uint32_t>(theU) + static_cast<uint32_t>(i) * static_cast<uint32_t>(s.mStepU);
            __m256i tx = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(u)), aLaneU);
            tx = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(tx, 16), aFirstX), aLastX);
            _mm256_store_si256(reinterpret_cast<__m256i*>(aGroup.mColumn), tx);
            aGroup.mLow = std::min(aGroup.mColumn[0], aGroup.mColumn[7]);
            int aRange = std::max(aGroup.mColumn[0], aGroup.mColumn[7]) - aGroup.mLow;
            // Both loads stay inside the texture on every row.
            aGroup.mNear = isNearStep && aRange < 16 && aLastRowEnd + aGroup.mLow + 16 <= aTexelCount;
            aGroup.mNarrow = aGroup.mNear && aRange < 8;
            isAllNear = isAllNear && aGroup.mNear;
            const __m256i aSelect = _mm256_sub_epi32(tx, _mm256_set1_epi32(aGroup.mLow));
            aGroup.mSelect = _mm256_or_si256(aSelect, _mm256_slli_epi32(_mm256_cmpgt_epi32(aSelect, aSeven), 31));
            aGroup.mFirst = i;
            aGroup.mFull = n - i >= 8;
            aGroup.mMask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), aLanes);
            aGroup.mAlphaMask = _mm256_and_si256(aGroup.mMask, anAlphaBits);
        }
        if (isInside && isAllNear && aGroupCount <= 2)
        {
            // One or two groups of near columns inside the picture (most
            // particles): the loop below with what it would test on every
            // row taken out. A last group of four pixels or fewer is drawn
            // for two rows at once, one in each half.
            const Group8& g0 = aGroups[0];
            const Group8& aLast = aGroups[aGroupCount - 1];
            if (n - aLast.mFirst > 4)
            {
                for (uint64_t aLeft = theRows; aLeft != 0; aLeft &= aLeft - 1)
                {
                    const int r = __builtin_ctzll(aLeft);
                    const int32_t* aRow = aTexels + theTexelRows[r] * aTexWidth;
                    uint32_t* const aRowDest = theDestOf(r);
                    __m256i aSource = Fetch8(g0, aRow);
                    if (!_mm256_testz_si256(aSource, g0.mAlphaMask))
                        Put8<Additive>(aRowDest + g0.mFirst, g0, true, aSource, aTint);
                    if (aGroupCount == 2)
                    {
                        aSource = Fetch8(aLast, aRow);
                        if (!_mm256_testz_si256(aSource, aLast.mAlphaMask))
                            Put8<Additive>(aRowDest + aLast.mFirst, aLast, true, aSource, aTint);
                    }
                }
                continue;
            }
            // The last group's lanes for two rows: its first four in both
            // halves.
            Group8 aPair = aLast;
            aPair.mMask = _mm256_permute2x128_si256(aLast.mMask, aLast.mMask, 0x00);
            aPair.mAlphaMask = _mm256_permute2x128_si256(aLast.mAlphaMask, aLast.mAlphaMask, 0x00);
            aPair.mFull = n - aLast.mFirst == 4;
            const int32_t* aPendingRow = nullptr;
            uint32_t* aPendingDest = nullptr;
            for (uint64_t aLeft = theRows; aLeft != 0; aLeft &= aLeft - 1)
            {
                const int r = __builtin_ctzll(aLeft);
                const int32_t* aRow = aTexels + theTexelRows[r] * aTexWidth;
                uint32_t* const aRowDest = theDestOf(r);
                if (aGroupCount == 2)
                {
                    __m256i aSource = Fetch8(g0, aRow);
                    if (!_mm256_testz_si256(aSource, g0.mAlphaMask))
                        Put8<Additive>(aRowDest + g0.mFirst, g0, true, aSource, aTint);
                }
                if (aPendingRow == nullptr)
                {
                    aPendingRow = aRow;
                    aPendingDest = aRowDest + aLast.mFirst;
                    continue;
                }
                __m256i aSource = _mm256_inserti128_si256(Fetch8(aLast, aPendingRow),
                                                          _mm256_castsi256_si128(Fetch8(aLast, aRow)), 1);
                if (!_mm256_testz_si256(aSource, aPair.mAlphaMask))
                    PutPair<Additive>(aPendingDest, aRowDest + aLast.mFirst, aPair, aSource, aTint);
                aPendingRow = nullptr;
            }
            if (aPendingRow != nullptr)
            {
                __m256i aSource = Fetch8(aLast, aPendingRow);
                if (!_mm256_testz_si256(aSource, aLast.mAlphaMask))
                    Put8<Additive>(aPendingDest, aLast, true, aSource, aTint);
            }
            continue;
        }
        for (uint64_t aLeft = theRows; aLeft != 0; aLeft &= aLeft - 1)
        {
            const int r = __builtin_ctzll(aLeft);
            // Rows lie a page apart or more, which the processor does not
            // fetch ahead by itself.
            uint64_t anAhead = aLeft & (aLeft - 1);
            anAhead &= anAhead - 1;
            if (anAhead != 0)
            {
                uint32_t* aLater = theDestOf(__builtin_ctzll(anAhead));
                _mm_prefetch(reinterpret_cast<const char*>(aLater + aGroups[0].mFirst), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(aLater + aGroups[aGroupCount - 1].mFirst + 7), _MM_HINT_T0);
            }
            const int32_t* aRow = aTexels + theTexelRows[r] * aTexWidth;
            uint32_t* const aRowDest = theDestOf(r);
            for (int g = 0; g < aGroupCount; g++)
            {
                const Group8& aGroup = aGroups[g];
                __m256i aSource = Fetch8(aGroup, aRow);
                // Texels of alpha 0 give the destination back exactly: a
                // group of them is left.
                if (_mm256_testz_si256(aSource, aGroup.mAlphaMask))
                    continue;
                uint32_t* aDest = aRowDest + aGroup.mFirst;
                bool isWhole = isInside || aGroup.mFull || (aDest >= s.mDestBegin && aDest + 8 <= s.mDestEnd);
                Put8<Additive>(aDest, aGroup, isWhole, aSource, aTint);
            }
        }
    }
}

// The kernel's rows of a quad that is not turned (each with its own
// destination and texel position).
template <bool Additive>
__attribute__((target("avx2"))) void UprightAvx2(const ParticleSpanQuad& s, const ParticleSpanRow* theRows,
                                                 int theCount)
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
        const bool isInside = aTop >= s.mDestBegin && aBottom + n + 8 <= s.mDestEnd;
        const uint64_t aMask = aCount == 64 ? ~uint64_t{0} : (uint64_t{1} << aCount) - 1;
        UprightRowsAvx2<Additive>(
            s, aRows[0].mU, n, [aRows](int r) { return aRows[r].mDest; }, aTexelRows, aMask, isInside);
    }
}

// A whole quad that is not turned: its rows found eight at a time with the
// arithmetic of the set-up's row by row walk (the same float operations
// lane for lane, max and min placed so that they keep a NaN as std::clamp
// does), then drawn.
template <bool Additive>
__attribute__((target("avx2"))) void UprightQuadAvx2(const ParticleSpanQuad& s, const ParticleUprightRows& q)
{
    if (q.mCount <= 0 || q.mY1 <= q.mY0)
        return;
    const __m256i aLanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 aHalf = _mm256_set1_ps(0.5f), aZero = _mm256_setzero_ps(), anOne = _mm256_set1_ps(1.0f);
    const __m256 aT00 = _mm256_set1_ps(q.mT00), aTdy = _mm256_set1_ps(q.mTdy), aStep = _mm256_set1_ps(q.mRowStep);
    const __m256 aTop = _mm256_set1_ps(q.mTexTop), aHeight = _mm256_set1_ps(q.mTexH);
    const __m256 aScale = _mm256_set1_ps(65536.0f), aLow = _mm256_set1_ps(-1e9f), aHigh = _mm256_set1_ps(1e9f);
    const __m256i aFirstY = _mm256_set1_epi32(s.mFirstY), aLastY = _mm256_set1_epi32(s.mLastY);
    const int n = q.mCount;
    const size_t aPitch = q.mPitch;
    uint32_t* const aFirst = q.mFirst;
    // Whether every group of every row lies inside the picture.
    const bool isInside = aFirst >= s.mDestBegin &&
                          aFirst + static_cast<size_t>(q.mY1 - 1 - q.mY0) * aPitch + n + 8 <= s.mDestEnd;
    constexpr int kChunk = 64;
    alignas(32) int32_t aTexelRows[kChunk];
    for (int aBase = q.mY0; aBase < q.mY1; aBase += kChunk)
    {
        const int aRowCount = std::min(kChunk, q.mY1 - aBase);
        uint64_t aValid = 0;
        for (int k = 0; k < aRowCount; k += 8)
        {
            __m256i aY = _mm256_add_epi32(_mm256_set1_epi32(aBase + k), aLanes);
            __m256 yc = _mm256_add_ps(_mm256_cvtepi32_ps(aY), aHalf);
            __m256 tRow = _mm256_add_ps(aT00, _mm256_mul_ps(aTdy, yc));
            unsigned aRows = static_cast<unsigned>(_mm256_movemask_ps(
                _mm256_and_ps(_mm256_cmp_ps(tRow, aZero, _CMP_GE_OQ), _mm256_cmp_ps(tRow, anOne, _CMP_LT_OQ))));
            aRows &= (1u << std::min(8, aRowCount - k)) - 1;
            if (aRows == 0)
                continue;
            __m256 v = _mm256_mul_ps(_mm256_add_ps(aTop, _mm256_mul_ps(_mm256_add_ps(tRow, aStep), aHeight)), aScale);
            __m256i aV = _mm256_cvttps_epi32(_mm256_min_ps(aHigh, _mm256_max_ps(aLow, v)));
            _mm256_store_si256(reinterpret_cast<__m256i*>(aTexelRows + k),
                               _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(aV, 16), aFirstY), aLastY));
            aValid |= static_cast<uint64_t>(aRows) << k;
        }
        if (aValid == 0)
            continue;
        uint32_t* const aChunkFirst = aFirst + static_cast<size_t>(aBase - q.mY0) * aPitch;
        UprightRowsAvx2<Additive>(
            s, q.mU, n, [aChunkFirst, aPitch](int r) { return aChunkFirst + static_cast<size_t>(r) * aPitch; },
            aTexelRows, aValid, isInside);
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
            PutSpan8<Additive>(aDest, aLeft >= 8, aDest + 8 <= anEnd, aLeft <= 4, aMask, aSource, aTint, anOne);
        }
    }
}

void Upright512Additive(const ParticleSpanQuad& s, const ParticleUprightRows& q) { UprightQuad512(true, s, q); }
void Upright512Blended(const ParticleSpanQuad& s, const ParticleUprightRows& q) { UprightQuad512(false, s, q); }

#endif

} // namespace

ParticleUprightKernel ChooseParticleUprightKernel(bool theAdditive)
{
#ifdef VORN_SPANS_X86
    const int aWidth = gSpanWidth.load(std::memory_order_relaxed);
    if (aWidth >= kParticleSpans512 && HasParticleSpans512())
        return theAdditive ? Upright512Additive : Upright512Blended;
    if (aWidth >= kParticleSpans256 && HasAvx2())
        return theAdditive ? UprightQuadAvx2<true> : UprightQuadAvx2<false>;
#else
    (void)theAdditive;
#endif
    return nullptr;
}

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
