// Sound buffers over mixer voices.
#include "platform/audio/SoundBuffer.h"

#include <algorithm>

#include "platform/audio/Mixer.h"

namespace Vorn::Platform
{

std::unique_ptr<SoundBuffer> SoundBuffer::Create(Mixer& theMixer, const PcmFormat& theFormat,
                                                 std::vector<uint8_t> theSamples)
{
    // Validation comes before AllocateVoice, so a rejected buffer never holds a voice.
    if (!theFormat.IsValid() || theSamples.size() > kMaxPcmBytes)
        return nullptr;
    size_t aBlock = size_t(theFormat.BlockAlign());
    // A trailing partial frame is dropped: with 16-bit stereo (block 4), 10 bytes become 8. Fewer
    // bytes than one frame leave nothing, and Create fails.
    theSamples.resize(theSamples.size() / aBlock * aBlock);
    if (theSamples.empty())
        return nullptr;
    int aVoice = theMixer.AllocateVoice();
    if (aVoice < 0)
        return nullptr;
    // The samples go into a shared const vector, so Duplicate can give a second voice the same
    // data without copying it.
    auto aShared = std::make_shared<const std::vector<uint8_t>>(std::move(theSamples));
    return std::unique_ptr<SoundBuffer>(new SoundBuffer(theMixer, aVoice, theFormat, std::move(aShared)));
}

SoundBuffer::SoundBuffer(Mixer& theMixer, int theVoice, const PcmFormat& theFormat,
                         std::shared_ptr<const std::vector<uint8_t>> theSamples)
    : mMixer(theMixer), mVoice(theVoice), mFormat(theFormat), mSamples(std::move(theSamples)),
      mFrequency(theFormat.mSampleRate)
{
    // Voice positions count frames, so the byte count is divided by the frame size.
    uint32_t aFrames = static_cast<uint32_t>(mSamples->size() / size_t(mFormat.BlockAlign()));
    mMixer.SetVoiceSource(mVoice, mSamples->data(), aFrames, mFormat.mChannels, mFormat.mBitsPerSample);
    // The step starts from the format's own rate, so the sound plays at its recorded speed. At the
    // mixer's rate the step is exactly kPosOne, and at half that rate it is half of kPosOne.
    mMixer.SetVoiceStep(mVoice, StepForFrequency(mFrequency));
    ApplyGains();
}

SoundBuffer::~SoundBuffer()
{
    // Detached first: the audio thread never reads samples that are gone.
    mMixer.FreeVoice(mVoice);
}

std::unique_ptr<SoundBuffer> SoundBuffer::Duplicate() const
{
    // The copy gets its own voice and shares the samples. Volume, pan and frequency are carried
    // over, while the playing state and position start fresh.
    int aVoice = mMixer.AllocateVoice();
    if (aVoice < 0)
        return nullptr;
    std::unique_ptr<SoundBuffer> aCopy(new SoundBuffer(mMixer, aVoice, mFormat, mSamples));
    aCopy->mVolume = mVolume;
    aCopy->mPan = mPan;
    aCopy->ApplyGains();
    aCopy->SetFrequency(mFrequency);
    return aCopy;
}

void SoundBuffer::ApplyGains()
{
    int32_t aLeft = 0;
    int32_t aRight = 0;
    VolumePanToGains(mVolume, mPan, aLeft, aRight);
    mMixer.SetVoiceGains(mVoice, aLeft, aRight);
}

bool SoundBuffer::SetVolume(int32_t theVolume)
{
    if (theVolume < kVolumeMin || theVolume > kVolumeMax)
        return false;
    mVolume = theVolume;
    ApplyGains();
    return true;
}

bool SoundBuffer::SetPan(int32_t thePan)
{
    if (thePan < kPanLeft || thePan > kPanRight)
        return false;
    mPan = thePan;
    ApplyGains();
    return true;
}

bool SoundBuffer::SetFrequency(uint32_t theFrequency)
{
    // A frequency of zero restores the format's own rate.
    if (theFrequency == 0)
        theFrequency = mFormat.mSampleRate;
    if (theFrequency < kMinFrequency || theFrequency > kMaxFrequency)
        return false;
    mFrequency = theFrequency;
    mMixer.SetVoiceStep(mVoice, StepForFrequency(theFrequency));
    return true;
}

bool SoundBuffer::Play(bool theLooping)
{
    mMixer.StartVoice(mVoice, theLooping);
    return true;
}

void SoundBuffer::Stop()
{
    // Stopping also rewinds, so the next Play starts from the beginning.
    mMixer.StopVoice(mVoice);
    mMixer.SetVoicePosition(mVoice, 0);
}

bool SoundBuffer::IsPlaying() const { return mMixer.IsVoicePlaying(mVoice); }

uint32_t SoundBuffer::GetPosition() const
{
    // The fraction of the 32.32 position is dropped: 10.5 frames of 16-bit stereo give byte 40.
    uint64_t aFrame = mMixer.GetVoicePosition(mVoice) >> 32;
    return static_cast<uint32_t>(aFrame * uint64_t(mFormat.BlockAlign()));
}

void SoundBuffer::SetPosition(uint32_t theByte)
{
    // A byte inside a frame rounds down to that frame, and a byte past the end is clamped to the
    // frame count.
    uint64_t aFrame = std::min<uint64_t>(theByte / uint32_t(mFormat.BlockAlign()), mSamples->size() / size_t(mFormat.BlockAlign()));
    mMixer.SetVoicePosition(mVoice, aFrame << 32);
}

} // namespace Vorn::Platform
