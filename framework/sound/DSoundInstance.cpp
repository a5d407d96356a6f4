// Playing copies of loaded sounds.
#include "framework/sound/DSoundInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/sound/DSoundManager.h"
#include "platform/audio/SoundBuffer.h"

namespace Vorn
{

// A null source gives a silent instance with no buffer, and a failed duplicate gives null. The
// manager keeps the result in a channel slot and deletes it.
DSoundInstance* DSoundInstance::Create(DSoundManager* theManager, Platform::SoundBuffer* theSource)
{
    std::unique_ptr<Platform::SoundBuffer> aDuplicate;
    if (theSource != nullptr)
    {
        aDuplicate = theSource->Duplicate();
        if (!aDuplicate)
            return nullptr;
    }
    return new DSoundInstance(theManager, std::move(aDuplicate));
}

DSoundInstance::DSoundInstance(DSoundManager* theManager, std::unique_ptr<Platform::SoundBuffer> theBuffer)
    : mManager(theManager), mBuffer(std::move(theBuffer))
{
    // Without a buffer, the base frequency stays 44100 and the manager is never read, because
    // ApplyVolume returns first.
    if (mBuffer)
        mBaseFrequency = mBuffer->GetFrequency();
    ApplyVolume();
}

DSoundInstance::~DSoundInstance() = default;

void DSoundInstance::ApplyVolume()
{
    if (mBuffer)
        mBuffer->SetVolume(VolumeToAttenuation(mVolume * mBaseVolume * mManager->GetMasterVolume()));
}

void DSoundInstance::ApplyPan()
{
    if (!mBuffer)
        return;
    // Summed wide, so two large pans cannot wrap round into the valid range;
    // out of range the buffer refuses the sum and keeps its previous pan.
    int64_t aPan = int64_t(mBasePan) + int64_t(mPan);
    mBuffer->SetPan(static_cast<int32_t>(std::clamp<int64_t>(aPan, INT32_MIN, INT32_MAX)));
}

void DSoundInstance::Release()
{
    Stop();
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(double theBaseVolume)
{
    mBaseVolume = theBaseVolume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int theBasePan)
{
    mBasePan = theBasePan;
    ApplyPan();
}

void DSoundInstance::AdjustPitch(double theSemitones)
{
    // NaN is rejected because std::clamp would pass it through unchanged and the cast to uint32_t
    // would be undefined.
    if (!mBuffer || std::isnan(theSemitones))
        return;
    // Each semitone multiplies by the twelfth root of two. From 44100, +12 gives 88200 and -12
    // gives 22050; +24 would give 176400, which the clamp cuts to 100000.
    double aFrequency = mBaseFrequency * std::pow(1.0594630943592953, theSemitones);
    aFrequency = std::clamp(aFrequency, 100.0, 100000.0);
    mBuffer->SetFrequency(static_cast<uint32_t>(aFrequency));
}

void DSoundInstance::SetVolume(double theVolume)
{
    mVolume = theVolume;
    ApplyVolume();
}

void DSoundInstance::SetPan(int thePan)
{
    mPan = thePan;
    ApplyPan();
}

bool DSoundInstance::Play(bool theLooping, bool theAutoRelease)
{
    // Stop clears auto-release, so auto-release is set only after it. mHasPlayed is set even
    // without a buffer, so a silent auto-release instance reads as released at its next IsReleased
    // check.
    Stop();
    mHasPlayed = true;
    mAutoRelease = theAutoRelease;
    if (!mBuffer)
        return false;
    return mBuffer->Play(theLooping);
}

void DSoundInstance::Stop()
{
    if (!mBuffer)
        return;
    mBuffer->Stop();
    mAutoRelease = false;
}

bool DSoundInstance::IsPlaying() { return mHasPlayed && mBuffer && mBuffer->IsPlaying(); }

bool DSoundInstance::IsReleased()
{
    // Finished auto-release instances become released lazily here, which is how the manager's
    // channel scans reclaim them.
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying())
        Release();
    return mReleased;
}

} // namespace Vorn
