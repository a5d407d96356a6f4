#pragma once
// PCM formats the mixer plays and the Windows-style units its buffers take:
// volume in hundredths of a decibel (0 loudest, -10000 silent), pan from
// -10000 (left only) to 10000 (right only), frequency in Hz.
#include <cstdint>

namespace Vorn::Platform
{

constexpr int kMixerRate = 44100;       // the mixer's output: 44100 Hz stereo 16-bit
constexpr uint32_t kMinFrequency = 100;
constexpr uint32_t kMaxFrequency = 100000;
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanCenter = 0;
constexpr int32_t kPanRight = 10000;
// One decoded sound may hold at most this many bytes (256 MiB).
constexpr uint64_t kMaxPcmBytes = uint64_t(1) << 28;

struct PcmFormat
{
    int mChannels = 1;              // 1 or 2
    int mBitsPerSample = 16;        // 8 (unsigned) or 16 (signed)
    uint32_t mSampleRate = 22050;

    int BlockAlign() const { return mChannels * mBitsPerSample / 8; }
    // Only 1 or 2 channels, 8 or 16 bits and 100..100000 Hz are played.
    bool IsValid() const
    {
        return (mChannels == 1 || mChannels == 2) && (mBitsPerSample == 8 || mBitsPerSample == 16) &&
               mSampleRate >= kMinFrequency && mSampleRate <= kMaxFrequency;
    }
};

// Linear gain in 16.16 fixed point (65536 is unity) of a level in
// hundredths of a decibel; kVolumeMin and below are silence.
int32_t LevelToGain(int32_t theHundredthsOfDb);

// The left and right gains of a volume and a pan, both in hundredths of a
// decibel, with the Windows pan law: the centre leaves both sides at the
// volume, a pan to one side lowers only the other side by the pan's amount.
void VolumePanToGains(int32_t theVolume, int32_t thePan, int32_t& theLeft, int32_t& theRight);

} // namespace Vorn::Platform
