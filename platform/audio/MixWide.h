#pragma once
// SSE2 twin of MixRun (MixVoice.h) for the run at the mixer's own rate,
// eight output frames at a time, bit-identical to the scalar loop.
//
// (s * g) >> 16 for a 16.16 gain g in 0..65536: a gain below 32768 fits a
// signed 16-bit lane and pmulhw gives the product's high half, which is that
// value exactly. A larger gain is taken as g - 65536 (negative, it fits) and
// s is added back: (s * (g - 65536) + s * 65536) >> 16 = pmulhw + s, as the
// second term is a whole multiple of 65536.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VORN_MIX_WIDE 1
#endif

namespace Vorn::Platform
{

#if defined(VORN_MIX_WIDE)

namespace MixWide
{

// The gain as a pmulhw factor and the mask that adds s back.
inline void SplitGain(int32_t theGain, int16_t& theFactor, int16_t& theAddBack)
{
    theFactor = static_cast<int16_t>(theGain >= 32768 ? theGain - 65536 : theGain);
    theAddBack = static_cast<int16_t>(theGain >= 32768 ? -1 : 0);
}

// Scales eight stereo-interleaved 16-bit samples and adds them to the sum.
inline void AddScaled(__m128i theSamples, __m128i theFactors, __m128i theAddBack, int32_t* theSum)
{
    __m128i aScaled = _mm_add_epi16(_mm_mulhi_epi16(theSamples, theFactors), _mm_and_si128(theSamples, theAddBack));
    __m128i aLow = _mm_srai_epi32(_mm_unpacklo_epi16(aScaled, aScaled), 16);
    __m128i aHigh = _mm_srai_epi32(_mm_unpackhi_epi16(aScaled, aScaled), 16);
    __m128i* aSum = reinterpret_cast<__m128i*>(theSum);
    _mm_storeu_si128(aSum, _mm_add_epi32(_mm_loadu_si128(aSum), aLow));
    _mm_storeu_si128(aSum + 1, _mm_add_epi32(_mm_loadu_si128(aSum + 1), aHigh));
}

// Eight source frames as two vectors of four stereo frames.
template <typename Sample, int Channels>
inline void Load8(const Sample* theSrc, __m128i& theFirst, __m128i& theSecond);

template <>
inline void Load8<int16_t, 2>(const int16_t* theSrc, __m128i& theFirst, __m128i& theSecond)
{
    theFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(theSrc));
    theSecond = _mm_loadu_si128(reinterpret_cast<const __m128i*>(theSrc + 8));
}

template <>
inline void Load8<int16_t, 1>(const int16_t* theSrc, __m128i& theFirst, __m128i& theSecond)
{
    __m128i aMono = _mm_loadu_si128(reinterpret_cast<const __m128i*>(theSrc));
    theFirst = _mm_unpacklo_epi16(aMono, aMono);
    theSecond = _mm_unpackhi_epi16(aMono, aMono);
}

// 8-bit samples are unsigned around 128: (b - 128) << 8 is b ^ 0x80 in the high byte.
inline __m128i Widen8(__m128i theBytes)
{
    return _mm_unpacklo_epi8(_mm_setzero_si128(), _mm_xor_si128(theBytes, _mm_set1_epi8(char(0x80))));
}

template <>
inline void Load8<uint8_t, 2>(const uint8_t* theSrc, __m128i& theFirst, __m128i& theSecond)
{
    theFirst = Widen8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(theSrc)));
    theSecond = Widen8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(theSrc + 8)));
}

template <>
inline void Load8<uint8_t, 1>(const uint8_t* theSrc, __m128i& theFirst, __m128i& theSecond)
{
    __m128i aMono = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(theSrc));
    aMono = _mm_unpacklo_epi8(aMono, aMono); // each byte twice: left and right
    theFirst = Widen8(aMono);
    theSecond = Widen8(_mm_srli_si128(aMono, 8));
}

} // namespace MixWide

// Mixes the largest multiple of eight frames of the run; returns how many.
template <typename Sample, int Channels>
inline int MixRunWide(const Sample* theSrc, int32_t* theSum, int theCount, int32_t theLeft, int32_t theRight)
{
    int16_t aLeftFactor, aLeftBack, aRightFactor, aRightBack;
    MixWide::SplitGain(theLeft, aLeftFactor, aLeftBack);
    MixWide::SplitGain(theRight, aRightFactor, aRightBack);
    const __m128i aFactors = _mm_set_epi16(aRightFactor, aLeftFactor, aRightFactor, aLeftFactor, aRightFactor,
                                           aLeftFactor, aRightFactor, aLeftFactor);
    const __m128i aBack = _mm_set_epi16(aRightBack, aLeftBack, aRightBack, aLeftBack, aRightBack, aLeftBack,
                                        aRightBack, aLeftBack);
    int i = 0;
    for (; i + 8 <= theCount; i += 8)
    {
        __m128i aFirst, aSecond;
        MixWide::Load8<Sample, Channels>(theSrc + i * Channels, aFirst, aSecond);
        MixWide::AddScaled(aFirst, aFactors, aBack, theSum + 2 * i);
        MixWide::AddScaled(aSecond, aFactors, aBack, theSum + 2 * i + 8);
    }
    return i;
}

#else

template <typename Sample, int Channels>
inline int MixRunWide(const Sample*, int32_t*, int, int32_t, int32_t)
{
    return 0;
}

#endif

} // namespace Vorn::Platform
