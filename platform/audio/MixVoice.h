#pragma once
// One voice of the mixer: a run of PCM frames played with two gains and a
// step, added into the mixer's 32-bit stereo sum. One template serves every
// sample format and channel count; the gains are read once per block.
#include <algorithm>
#include <cstdint>

#include "platform/audio/MixWide.h"
#include "platform/audio/Resampler.h"

namespace Vorn::Platform
{

struct VoiceParams
{
    const void* mData = nullptr;    // mFrames frames of Sample x Channels
    uint32_t mFrames = 0;
    uint64_t mStep = kPosOne;       // source frames per output frame, 32.32
    int32_t mGainLeft = 65536;      // 16.16
    int32_t mGainRight = 65536;
    bool mLooping = false;
};

// The run where no resampling is needed: frame i of the source goes to
// output frame i. The reference for the wide version (MixWide.h).
template <typename Sample, int Channels>
inline void MixRunScalar(const Sample* theSrc, int32_t* theSum, int theCount, int32_t theLeft, int32_t theRight)
{
    for (int i = 0; i < theCount; i++)
    {
        int32_t l = SampleValue(theSrc[i * Channels]);
        int32_t r = Channels == 2 ? SampleValue(theSrc[i * Channels + 1]) : l;
        theSum[2 * i] += (l * theLeft) >> 16;
        theSum[2 * i + 1] += (r * theRight) >> 16;
    }
}

// The run: eight frames at a time where the processor allows, the rest
// one by one.
template <typename Sample, int Channels>
inline void MixRun(const Sample* theSrc, int32_t* theSum, int theCount, int32_t theLeft, int32_t theRight)
{
    int aDone = MixRunWide<Sample, Channels>(theSrc, theSum, theCount, theLeft, theRight);
    MixRunScalar<Sample, Channels>(theSrc + aDone * Channels, theSum + 2 * aDone, theCount - aDone, theLeft, theRight);
}

// Adds up to theCount output frames of the voice to theSum, advancing
// thePos. False when a one-shot voice has reached its end (the rest of the
// block is left alone); a looping voice wraps to frame 0.
template <typename Sample, int Channels>
bool Mix(const VoiceParams& theVoice, uint64_t& thePos, int32_t* theSum, int theCount)
{
    const Sample* aData = static_cast<const Sample*>(theVoice.mData);
    const uint32_t aFrames = theVoice.mFrames;
    const uint64_t anEnd = uint64_t(aFrames) << 32;
    const int32_t aLeft = theVoice.mGainLeft;
    const int32_t aRight = theVoice.mGainRight;
    uint64_t aPos = thePos;
    if (aFrames == 0)
        return false;
    if (aPos >= anEnd)
    {
        if (!theVoice.mLooping)
            return false;
        aPos %= anEnd;
    }
    int i = 0;
    if (theVoice.mStep == kPosOne && (aPos & 0xFFFFFFFFu) == 0)
    {
        while (i < theCount)
        {
            uint32_t anIndex = static_cast<uint32_t>(aPos >> 32);
            if (anIndex >= aFrames)
            {
                if (!theVoice.mLooping)
                    break;
                anIndex = 0;
                aPos = 0;
            }
            int aRun = static_cast<int>(std::min<uint64_t>(uint64_t(theCount - i), aFrames - anIndex));
            MixRun<Sample, Channels>(aData + size_t(anIndex) * Channels, theSum + 2 * i, aRun, aLeft, aRight);
            i += aRun;
            aPos += uint64_t(aRun) << 32;
        }
    }
    else
    {
        const uint64_t aStep = theVoice.mStep;
        for (; i < theCount; i++)
        {
            if (aPos >= anEnd)
            {
                if (!theVoice.mLooping)
                    break;
                aPos %= anEnd;
            }
            uint32_t anIndex = static_cast<uint32_t>(aPos >> 32);
            uint32_t aNext = anIndex + 1 < aFrames ? anIndex + 1 : (theVoice.mLooping ? 0 : anIndex);
            const Sample* a = aData + size_t(anIndex) * Channels;
            const Sample* b = aData + size_t(aNext) * Channels;
            int32_t l = Interpolate(SampleValue(a[0]), SampleValue(b[0]), aPos);
            int32_t r = Channels == 2 ? Interpolate(SampleValue(a[1]), SampleValue(b[1]), aPos) : l;
            theSum[2 * i] += (l * aLeft) >> 16;
            theSum[2 * i + 1] += (r * aRight) >> 16;
            aPos += aStep;
        }
    }
    if (theVoice.mLooping && aPos >= anEnd)
        aPos %= anEnd;
    thePos = aPos;
    return theVoice.mLooping || aPos < anEnd;
}

} // namespace Vorn::Platform
