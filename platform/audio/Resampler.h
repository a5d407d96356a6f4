#pragma once
// Source positions for resampling. A position is 32.32 fixed point in source
// frames: the high word is the frame, the low word the way to the next one.
// Positions advance by a step worked out once from integers, so a voice
// never drifts the way a float sum of steps would, and a voice at the
// mixer's own rate steps by exactly one frame.
#include <algorithm>
#include <cstdint>

#include "platform/audio/AudioFormat.h"

namespace Vorn::Platform
{

constexpr uint64_t kPosOne = uint64_t(1) << 32;

// The step per output frame of a source played at theFrequency.
inline uint64_t StepForFrequency(uint32_t theFrequency) { return (uint64_t(theFrequency) << 32) / kMixerRate; }

// A sample as a signed 16-bit value: 8-bit PCM is unsigned around 128.
inline int32_t SampleValue(int16_t theSample) { return theSample; }
inline int32_t SampleValue(uint8_t theSample) { return (int32_t(theSample) - 128) << 8; }

// Linear interpolation with the top 15 bits of the fraction; a whole
// position gives theFrom exactly.
inline int32_t Interpolate(int32_t theFrom, int32_t theTo, uint64_t thePos)
{
    int32_t aFraction = static_cast<int32_t>((thePos >> 17) & 0x7FFF);
    return theFrom + (((theTo - theFrom) * aFraction) >> 15);
}

// Turns a stream of 16-bit stereo frames at one rate into 44100 Hz, chunk
// by chunk, keeping the last frame of each chunk to interpolate across the
// seam. At 44100 Hz the frames pass unchanged.
class StreamResampler
{
public:
    void SetRate(uint32_t theRate)
    {
        mStep = StepForFrequency(theRate);
        Reset();
    }
    void Reset()
    {
        mPos = kPosOne; // the first chunk's first frame
        mPrev[0] = mPrev[1] = 0;
    }
    bool IsPassThrough() const { return mStep == kPosOne; }
    // The number of output frames theInputFrames more input can give at most.
    int MaxOutput(int theInputFrames) const { return static_cast<int>((uint64_t(theInputFrames + 1) << 32) / mStep) + 1; }
    // Converts theCount stereo frames; returns the frames written to theOut.
    int Process(const int16_t* theIn, int theCount, int16_t* theOut)
    {
        if (IsPassThrough())
        {
            std::copy(theIn, theIn + 2 * theCount, theOut);
            return theCount;
        }
        if (theCount <= 0)
            return 0;
        int aWritten = 0;
        // Frame k of the joined run is mPrev for k = 0, theIn[k - 1] after.
        while ((mPos >> 32) < uint64_t(theCount))
        {
            uint32_t k = static_cast<uint32_t>(mPos >> 32);
            for (int c = 0; c < 2; c++)
            {
                int32_t a = k == 0 ? mPrev[c] : theIn[2 * (k - 1) + c];
                int32_t b = theIn[2 * k + c];
                theOut[2 * aWritten + c] = static_cast<int16_t>(Interpolate(a, b, mPos));
            }
            aWritten++;
            mPos += mStep;
        }
        mPos -= uint64_t(theCount) << 32;
        mPrev[0] = theIn[2 * (theCount - 1)];
        mPrev[1] = theIn[2 * (theCount - 1) + 1];
        return aWritten;
    }

private:
    uint64_t mStep = kPosOne;
    uint64_t mPos = kPosOne;
    int32_t mPrev[2] = {0, 0};
};

} // namespace Vorn::Platform
