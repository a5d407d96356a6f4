#pragma once
// A song streamed from an Ogg Vorbis file on the disk: a worker thread
// decodes it with Tremor into a ring of 44100 Hz stereo frames, and the
// mixer's audio thread only copies from the ring with the stream's volume.
// Looping, volume and position as a music player needs them.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/Resampler.h"

namespace Vorn::Platform
{

class MusicStream : private MixerStream
{
public:
    static constexpr int kRingFrames = 16384;

    // Opens the file (never from an archive) and attaches the stream to the
    // mixer, stopped at position 0. Null, with theError set, when the file
    // cannot be opened, is not Ogg Vorbis, has a length that is not known or
    // too large, or a format the mixer does not play.
    static std::unique_ptr<MusicStream> Open(Mixer& theMixer, const std::string& thePath, std::string& theError);
    ~MusicStream() override;
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Starts or continues playing; the ring is filled before this returns,
    // so the first blocks the mixer asks for are there.
    void Play();
    void Stop();
    bool IsPlaying() const { return mPlaying.load(); }
    void SetRepeat(bool theRepeat);
    bool GetRepeat() const { return mRepeat.load(); }
    // Linear volume 0..1, applied at once.
    void SetVolume(float theVolume);
    float GetVolume() const { return mVolume.load(); }
    // Position in frames of the song's own rate.
    void SetPosition(int theFrame);
    int GetPosition() const;
    int GetLength() const { return static_cast<int>(mLengthFrames); }
    uint32_t GetSampleRate() const { return mSampleRate; }

    // Decodes on the calling thread until the ring is full or the song has
    // ended; tests use it to mix without waiting for the worker.
    void FillRing();

private:
    struct Decoder;

    MusicStream(Mixer& theMixer, std::unique_ptr<Decoder> theDecoder);
    void MixInto(int32_t* theSum, int theCount) override; // audio thread
    void WorkerLoop();
    // Decodes one piece into the ring; false when nothing more can be put
    // in now (ring full, or the end of a song that does not repeat).
    bool DecodeSome();                                    // mDecodeLock held
    void Flush(uint64_t theBaseFrame);                    // mDecodeLock held

    Mixer& mMixer;
    std::unique_ptr<Decoder> mDecoder;
    uint32_t mSampleRate = 44100;
    int mChannels = 2;
    int64_t mLengthFrames = 0;
    StreamResampler mResampler;

    std::mutex mDecodeLock;                 // the decoder and the ring's write side
    std::vector<int16_t> mRing;             // kRingFrames stereo frames
    std::atomic<uint64_t> mWritten{0};      // frames ever written (worker)
    std::atomic<uint64_t> mRead{0};         // frames ever read (audio thread)
    std::atomic<bool> mEnded{false};        // the decoder reached the end and will not loop
    bool mAtStart = true;                   // the decoder is at frame 0 and has given nothing since
    uint64_t mBaseFrame = 0;                // song frame at mRead's value mReadBase
    uint64_t mReadBase = 0;
    std::vector<int16_t> mDecodeBuffer;
    std::vector<int16_t> mResampled;

    std::atomic<bool> mPlaying{false};
    std::atomic<bool> mRepeat{false};
    std::atomic<float> mVolume{1.0f};
    std::atomic<int32_t> mGain{65536};

    std::mutex mWakeLock;
    std::condition_variable mWake;
    std::atomic<bool> mQuit{false};
    std::thread mWorker;
};

} // namespace Vorn::Platform
