// Ogg Vorbis songs decoded by a worker into a ring the mixer copies from.
#include "platform/audio/MusicStream.h"

#include <tremor/ivorbiscodec.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/os/Files.h"

namespace Vorn::Platform
{

namespace
{
constexpr int kDecodeBytes = 4096;                  // one ov_read at most
constexpr int64_t kMaxSongFrames = int64_t(1) << 31;
} // namespace

struct MusicStream::Decoder
{
    OggVorbis_File mFile{};
    bool mOpen = false;
    ~Decoder()
    {
        if (mOpen)
            ov_clear(&mFile); // closes the FILE
    }
};

std::unique_ptr<MusicStream> MusicStream::Open(Mixer& theMixer, const std::string& thePath, std::string& theError)
{
    FILE* aFile = OpenFile(thePath, "rb");
    if (aFile == nullptr)
    {
        theError = "cannot open " + thePath;
        return nullptr;
    }
    auto aDecoder = std::make_unique<Decoder>();
    if (ov_open(aFile, &aDecoder->mFile, nullptr, 0) < 0)
    {
        std::fclose(aFile);
        theError = thePath + " is not Ogg Vorbis";
        return nullptr;
    }
    aDecoder->mOpen = true;
    vorbis_info* anInfo = ov_info(&aDecoder->mFile, -1);
    ogg_int64_t aTotal = ov_pcm_total(&aDecoder->mFile, -1);
    if (anInfo == nullptr || anInfo->channels < 1 || anInfo->channels > 2 || anInfo->rate < long(kMinFrequency) ||
        anInfo->rate > long(kMaxFrequency))
    {
        theError = thePath + " has a format that cannot be played";
        return nullptr;
    }
    if (aTotal < 0 || aTotal > kMaxSongFrames)
    {
        theError = thePath + " has no usable length";
        return nullptr;
    }
    int aChannels = anInfo->channels;
    uint32_t aRate = static_cast<uint32_t>(anInfo->rate);
    std::unique_ptr<MusicStream> aStream(new MusicStream(theMixer, std::move(aDecoder)));
    aStream->mChannels = aChannels;
    aStream->mSampleRate = aRate;
    aStream->mLengthFrames = aTotal;
    aStream->mResampler.SetRate(aRate);
    if (!theMixer.AddStream(aStream.get()))
    {
        theError = "the mixer takes no more streams";
        return nullptr;
    }
    aStream->mWorker = std::thread([s = aStream.get()] { s->WorkerLoop(); });
    return aStream;
}

MusicStream::MusicStream(Mixer& theMixer, std::unique_ptr<Decoder> theDecoder)
    : mMixer(theMixer), mDecoder(std::move(theDecoder)), mRing(size_t(2) * kRingFrames),
      mDecodeBuffer(kDecodeBytes), mResampled(size_t(2) * kDecodeBytes)
{
}

MusicStream::~MusicStream()
{
    mMixer.RemoveStream(this);
    mQuit = true;
    mWake.notify_all();
    if (mWorker.joinable())
        mWorker.join();
}

void MusicStream::WorkerLoop()
{
    while (!mQuit)
    {
        bool aMore = false;
        if (mPlaying)
        {
            std::lock_guard<std::mutex> aGuard(mDecodeLock);
            aMore = DecodeSome();
        }
        if (!aMore)
        {
            // A playing song is topped up every few milliseconds; a stopped
            // one is woken by Play, or looks again now and then.
            std::unique_lock<std::mutex> aWait(mWakeLock);
            mWake.wait_for(aWait, std::chrono::milliseconds(mPlaying ? 5 : 100), [this] { return mQuit.load(); });
        }
    }
}

bool MusicStream::DecodeSome()
{
    if (mEnded)
        return false;
    // Read no more than the ring and the resampling buffer can take once
    // resampled (a low rate gives many output frames per input frame).
    uint64_t aFree = kRingFrames - (mWritten - mRead);
    uint64_t aRoom = std::min<uint64_t>(aFree, mResampled.size() / 2);
    int aMaxInput = kDecodeBytes / (2 * mChannels);
    while (aMaxInput > 0 && uint64_t(mResampler.MaxOutput(aMaxInput)) > aRoom)
        aMaxInput /= 2;
    if (aMaxInput == 0)
        return false;
    int aBitstream = 0;
    long aBytes = ov_read(&mDecoder->mFile, reinterpret_cast<char*>(mDecodeBuffer.data()), aMaxInput * 2 * mChannels,
                          &aBitstream);
    if (aBytes == OV_HOLE)
        return true;
    // A song that gives nothing from its start ends even when repeating:
    // wrapping round it again would never put a frame into the ring.
    if (aBytes == 0 && mRepeat && !mAtStart)
    {
        if (ov_pcm_seek(&mDecoder->mFile, 0) == 0)
        {
            mAtStart = true;
            return true;
        }
    }
    if (aBytes <= 0)
    {
        mEnded = true;
        return false;
    }
    mAtStart = false;
    vorbis_info* anInfo = ov_info(&mDecoder->mFile, aBitstream);
    if (anInfo == nullptr || anInfo->channels != mChannels)
    {
        mEnded = true; // a chained link of another shape ends the song
        return false;
    }
    int aFrames = static_cast<int>(aBytes / (2 * mChannels));
    const int16_t* anInput = mDecodeBuffer.data();
    std::vector<int16_t>& aStereo = mResampled;
    if (mChannels == 1)
    {
        // Widened in place from the back, so the copy does not overrun.
        int16_t* aBuffer = mDecodeBuffer.data();
        for (int i = aFrames - 1; i >= 0; i--)
        {
            aStereo[2 * size_t(i)] = aBuffer[i];
            aStereo[2 * size_t(i) + 1] = aBuffer[i];
        }
        std::copy(aStereo.begin(), aStereo.begin() + 2 * aFrames, mDecodeBuffer.begin());
        anInput = mDecodeBuffer.data();
    }
    int anOut = mResampler.Process(anInput, aFrames, aStereo.data());
    uint64_t aWrite = mWritten;
    for (int i = 0; i < anOut; i++)
    {
        size_t aSlot = size_t((aWrite + uint64_t(i)) % kRingFrames);
        mRing[2 * aSlot] = aStereo[2 * size_t(i)];
        mRing[2 * aSlot + 1] = aStereo[2 * size_t(i) + 1];
    }
    mWritten = aWrite + uint64_t(anOut);
    return true;
}

void MusicStream::MixInto(int32_t* theSum, int theCount)
{
    if (!mPlaying.load(std::memory_order_relaxed))
        return;
    uint64_t aRead = mRead.load();
    uint64_t anAvailable = mWritten.load() - aRead;
    int aCount = static_cast<int>(std::min<uint64_t>(uint64_t(theCount), anAvailable));
    const int32_t aGain = mGain.load(std::memory_order_relaxed);
    for (int i = 0; i < aCount; i++)
    {
        size_t aSlot = size_t((aRead + uint64_t(i)) % kRingFrames);
        theSum[2 * i] += (int32_t(mRing[2 * aSlot]) * aGain) >> 16;
        theSum[2 * i + 1] += (int32_t(mRing[2 * aSlot + 1]) * aGain) >> 16;
    }
    mRead.store(aRead + uint64_t(aCount));
    // Played out only when nothing is left: the worker may have written the
    // last frames after mWritten was read above and ended just before now.
    if (aCount < theCount && mEnded.load() && mWritten.load() == aRead + uint64_t(aCount))
        mPlaying = false;
}

void MusicStream::Flush(uint64_t theBaseFrame)
{
    std::lock_guard<std::mutex> aGuard(mMixer.GetLock());
    ov_pcm_seek(&mDecoder->mFile, static_cast<ogg_int64_t>(theBaseFrame));
    mAtStart = theBaseFrame == 0;
    mWritten = mRead.load();
    mReadBase = mRead;
    mBaseFrame = theBaseFrame;
    mEnded = false;
    mResampler.Reset();
}

void MusicStream::FillRing()
{
    std::lock_guard<std::mutex> aGuard(mDecodeLock);
    while (DecodeSome())
    {
    }
}

void MusicStream::Play()
{
    {
        std::lock_guard<std::mutex> aGuard(mDecodeLock);
        if (mEnded && mWritten == mRead)
            Flush(0); // a song that played out starts again
        while (DecodeSome())
        {
        }
    }
    mPlaying = true;
    mWake.notify_all();
}

void MusicStream::Stop() { mPlaying = false; }

void MusicStream::SetRepeat(bool theRepeat)
{
    std::lock_guard<std::mutex> aGuard(mDecodeLock);
    mRepeat = theRepeat;
    if (theRepeat && mEnded)
    {
        // The end was reached before repeating was asked for: go on from the start.
        if (ov_pcm_seek(&mDecoder->mFile, 0) == 0)
        {
            mEnded = false;
            mAtStart = true;
        }
    }
}

void MusicStream::SetVolume(float theVolume)
{
    float aVolume = theVolume > 0.0f ? std::min(theVolume, 1.0f) : 0.0f; // not a number: silent
    mVolume = aVolume;
    mGain = static_cast<int32_t>(std::lround(aVolume * 65536.0f));
}

void MusicStream::SetPosition(int theFrame)
{
    std::lock_guard<std::mutex> aGuard(mDecodeLock);
    uint64_t aFrame = static_cast<uint64_t>(std::clamp<int64_t>(theFrame, 0, mLengthFrames));
    Flush(aFrame);
    if (mPlaying)
        while (DecodeSome())
        {
        }
}

int MusicStream::GetPosition() const
{
    uint64_t aPlayed = (mRead.load() - mReadBase) * mSampleRate / kMixerRate;
    uint64_t aFrame = mBaseFrame + aPlayed;
    if (mLengthFrames > 0)
        aFrame = mRepeat ? aFrame % uint64_t(mLengthFrames) : std::min<uint64_t>(aFrame, uint64_t(mLengthFrames));
    return static_cast<int>(aFrame);
}

} // namespace Vorn::Platform
