// Volumes and the mute count. Muting is counted; automatic mutes (focus
// loss, minimising, demo fast-forward) are counted apart and not saved.
#include "framework/app/VornAppBase.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"

namespace Vorn
{

void VornAppBase::SetMusicVolume(double theVolume)
{
    mMusicVolume = theVolume;
    if (mMusicInterface != nullptr)
        mMusicInterface->SetVolume(mMuteCount > 0 ? 0.0 : theVolume);
}

void VornAppBase::SetSfxVolume(double theVolume)
{
    mSfxVolume = theVolume;
    if (mSoundManager != nullptr)
        mSoundManager->SetMasterVolume(mMuteCount > 0 ? 0.0 : theVolume);
}

void VornAppBase::Mute(bool autoMute)
{
    // Mutes are counted, so two Mute calls need two Unmute calls. SetSfxVolume applies 0 while the
    // count is above zero.
    mMuteCount++;
    if (autoMute)
        mAutoMuteCount++;
    SetSfxVolume(mSfxVolume);
    if (mMusicInterface != nullptr)
        mMusicInterface->SetVolume(0.0);
}

void VornAppBase::Unmute(bool autoMute)
{
    // The counts never go below zero, and the automatic count drops only along with the total. The
    // real volumes come back only when the count reaches zero.
    if (mMuteCount > 0)
    {
        mMuteCount--;
        if (autoMute && mAutoMuteCount > 0)
            mAutoMuteCount--;
    }
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

double VornAppBase::GetMixerVolume() { return mSoundManager != nullptr ? mSoundManager->GetMixerVolume() : 0.0; }

void VornAppBase::SetMixerVolume(double theVolume)
{
    // The mixer volume is also stored as mSfxVolume, so a later Unmute applies it as the master
    // volume.
    mSfxVolume = theVolume;
    if (mSoundManager != nullptr)
        mSoundManager->SetMixerVolume(theVolume);
}

void VornAppBase::PlaySoundId(int theSoundId)
{
    if (mSoundManager == nullptr)
        return;
    // A sound id with no instance plays nothing.
    if (SoundInstance* anInstance = mSoundManager->CreateInstance(theSoundId))
        anInstance->Play(false, true);
}

void VornAppBase::PlaySoundIdPanned(int theSoundId, int thePan)
{
    if (mSoundManager == nullptr)
        return;
    if (SoundInstance* anInstance = mSoundManager->CreateInstance(theSoundId))
    {
        anInstance->SetPan(thePan);
        anInstance->Play(false, true);
    }
}

} // namespace Vorn
