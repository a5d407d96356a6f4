#pragma once
// The software mixer: a fixed pool of voices (sound buffers) and a few
// streams (music), mixed into 44100 Hz 16-bit stereo on demand. The audio
// device's callback calls Render; tests call it directly, with no device.
//
// Threads: Render runs on the audio thread and takes the mixer's lock for
// one call; it allocates nothing, opens nothing and logs nothing. Every
// other operation runs on the main thread and holds the lock only to copy
// parameters in or out.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/MixVoice.h"

namespace Vorn::Platform
{

// A source the mixer pulls from on the audio thread, under its lock.
class MixerStream
{
public:
    virtual ~MixerStream() = default;
    // Adds up to theCount stereo frames into theSum (32-bit, interleaved).
    virtual void MixInto(int32_t* theSum, int theCount) = 0;
};

class Mixer
{
public:
    static constexpr int kDefaultVoices = 512;
    static constexpr int kMaxStreams = 64;
    static constexpr int kBlockFrames = 512;
    static constexpr uint16_t kFullLevel = 65535;

    explicit Mixer(int theMaxVoices = kDefaultVoices);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Fills theFrames stereo frames of interleaved signed 16-bit samples.
    void Render(int16_t* theOut, int theFrames);

    // --- voices (main thread) ---
    // A free voice, or -1 when the pool is used up.
    int AllocateVoice();
    // Stops the voice and returns it to the pool; its source is forgotten
    // before this returns, so the caller may free the samples afterwards.
    void FreeVoice(int theVoice);
    // theData holds theFrames frames of the format; 8-bit is unsigned.
    void SetVoiceSource(int theVoice, const void* theData, uint32_t theFrames, int theChannels, int theBits);
    void SetVoiceGains(int theVoice, int32_t theLeft, int32_t theRight);
    void SetVoiceStep(int theVoice, uint64_t theStep);
    void StartVoice(int theVoice, bool theLooping);
    void StopVoice(int theVoice);
    bool IsVoicePlaying(int theVoice);
    // Position in 32.32 source frames.
    uint64_t GetVoicePosition(int theVoice);
    void SetVoicePosition(int theVoice, uint64_t thePos);
    int CountFreeVoices();
    int CountPlayingVoices();

    // --- streams (main thread) ---
    // False when kMaxStreams are attached already.
    bool AddStream(MixerStream* theStream);
    // After this returns the mixer no longer touches the stream.
    void RemoveStream(MixerStream* theStream);

    // The output level of the whole mix, 0..65535 (the system mixer's
    // wave-out volume); 65535 leaves the mix unscaled.
    void SetOutputLevel(uint16_t theLevel);
    uint16_t GetOutputLevel();

    // Held by Render; streams take it to change what the audio thread reads.
    std::mutex& GetLock() { return mLock; }

private:
    struct Voice
    {
        VoiceParams mParams;
        int mChannels = 1;
        int mBits = 16;
        uint64_t mPos = 0;
        bool mUsed = false;
        bool mPlaying = false;
        int mActiveSlot = -1;       // index in mActive while playing
    };

    void Deactivate(Voice& theVoice);   // lock held
    bool MixOne(Voice& theVoice, int32_t* theSum, int theCount);

    std::mutex mLock;
    std::vector<Voice> mVoices;
    std::vector<int> mActive;           // playing voices; capacity fixed at construction
    std::vector<MixerStream*> mStreams; // capacity fixed at construction
    uint16_t mOutputLevel = kFullLevel;
    int32_t mSum[2 * kBlockFrames];
};

} // namespace Vorn::Platform
