#pragma once
// Sound buffers: 8- or 16-bit PCM, mono or stereo, 100..100000 Hz, played
// by the mixer with a volume, a pan and a frequency. A duplicate shares the
// samples and plays on its own voice with its own settings and position.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioFormat.h"

namespace Vorn::Platform
{

class Mixer;

class SoundBuffer
{
public:
    // A buffer over the samples (cut to whole frames). Null when the format
    // is not playable, there are no frames or more than kMaxPcmBytes, or the
    // mixer has no voice free.
    static std::unique_ptr<SoundBuffer> Create(Mixer& theMixer, const PcmFormat& theFormat,
                                               std::vector<uint8_t> theSamples);
    // Stops the voice and gives it back before the samples may go.
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // A new buffer sharing the samples, with this one's volume, pan and
    // frequency, stopped at position 0; null when no voice is free.
    std::unique_ptr<SoundBuffer> Duplicate() const;

    const PcmFormat& GetFormat() const { return mFormat; }
    const uint8_t* GetSamples() const { return mSamples->data(); }
    uint32_t GetByteLength() const { return static_cast<uint32_t>(mSamples->size()); }

    // Each setter refuses a value out of range and keeps the previous one.
    bool SetVolume(int32_t theVolume);          // kVolumeMin..kVolumeMax
    int32_t GetVolume() const { return mVolume; }
    bool SetPan(int32_t thePan);                // kPanLeft..kPanRight
    int32_t GetPan() const { return mPan; }
    // 100..100000 Hz, or 0 for the samples' own rate.
    bool SetFrequency(uint32_t theFrequency);
    uint32_t GetFrequency() const { return mFrequency; }

    // Plays from the current position (the start after Stop).
    bool Play(bool theLooping);
    // Stops and rewinds to position 0.
    void Stop();
    bool IsPlaying() const;
    // The play position in bytes.
    uint32_t GetPosition() const;
    void SetPosition(uint32_t theByte);

private:
    SoundBuffer(Mixer& theMixer, int theVoice, const PcmFormat& theFormat,
                std::shared_ptr<const std::vector<uint8_t>> theSamples);
    void ApplyGains();

    Mixer& mMixer;
    int mVoice;
    PcmFormat mFormat;
    std::shared_ptr<const std::vector<uint8_t>> mSamples;
    int32_t mVolume = kVolumeMax;
    int32_t mPan = kPanCenter;
    uint32_t mFrequency;
};

} // namespace Vorn::Platform
