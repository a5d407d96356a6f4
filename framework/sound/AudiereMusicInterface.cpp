// Songs by id over the mixer's music streams, with fades.
#include "framework/sound/AudiereMusicInterface.h"

#include <algorithm>
#include <cstdio>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MusicStream.h"

namespace Vorn
{

AudiereMusicInterface::AudiereMusicInterface()
{
    // When no device can be acquired, mMixer stays null and the reason goes to stderr, so every
    // later LoadMusic returns false.
    std::string aWhyNot;
    mDevice = Platform::AudioDevice::Acquire(aWhyNot);
    if (mDevice)
        mMixer = &mDevice->GetMixer();
    else
        std::fprintf(stderr, "Music: running silent, %s\n", aWhyNot.c_str());
}

AudiereMusicInterface::AudiereMusicInterface(Platform::Mixer& theMixer) : mMixer(&theMixer) {}

AudiereMusicInterface::~AudiereMusicInterface()
{
    mSongs.clear(); // the streams leave the mixer before the device closes
    mDevice.reset();
}

MusicSong* AudiereMusicInterface::Find(int theSongId)
{
    auto anIt = mSongs.find(theSongId);
    // Only records that hold a stream count here. GetSong returns a record even without one, so
    // callers of Find can use mStream without checking it.
    return anIt == mSongs.end() || !anIt->second.mStream ? nullptr : &anIt->second;
}

const MusicSong* AudiereMusicInterface::GetSong(int theSongId) const
{
    auto anIt = mSongs.find(theSongId);
    return anIt == mSongs.end() ? nullptr : &anIt->second;
}

void AudiereMusicInterface::ApplyStreamVolume(MusicSong& theSong, double theVolume)
{
    // The stream always hears the song volume times the master: song 0.8 with master 0.5 gives
    // 0.4.
    theSong.mStream->SetVolume(static_cast<float>(theVolume) * mMaster);
}

bool AudiereMusicInterface::LoadMusic(int theSongId, const std::string& thePath)
{
    if (mMixer == nullptr)
        return false;
    std::string anError;
    std::shared_ptr<Platform::MusicStream> aStream = Platform::MusicStream::Open(*mMixer, thePath, anError);
    if (!aStream)
        return false;
    MusicSong aSong;
    aSong.mPath = thePath;
    aSong.mStream = std::move(aStream);
    // Loading an id that is already present replaces its whole record, so pause and fade state
    // start over. A fresh record has volume 0, so PlayMusic alone plays it silent until
    // SetSongVolume or a fade raises it.
    mSongs[theSongId] = std::move(aSong);
    return true;
}

void AudiereMusicInterface::PlayMusic(int theSongId, int theStartPos, bool noLoop)
{
    if (MusicSong* aSong = Find(theSongId))
    {
        aSong->mStream->SetPosition(theStartPos);
        aSong->mStream->SetRepeat(!noLoop);
        ApplyStreamVolume(*aSong, aSong->mVolume);
        aSong->mStream->Play();
    }
}

void AudiereMusicInterface::StopMusic(int theSongId)
{
    if (MusicSong* aSong = Find(theSongId))
        aSong->mStream->Stop();
}

void AudiereMusicInterface::PauseMusic(int theSongId)
{
    if (MusicSong* aSong = Find(theSongId))
    {
        // The position is saved before Stop, and mPaused lets ResumeMusic act only on songs paused
        // this way.
        aSong->mPausedPosition = aSong->mStream->GetPosition();
        aSong->mStream->Stop();
        aSong->mPaused = true;
    }
}

void AudiereMusicInterface::ResumeMusic(int theSongId)
{
    MusicSong* aSong = Find(theSongId);
    if (aSong == nullptr || !aSong->mPaused)
        return;
    aSong->mStream->SetPosition(static_cast<int>(aSong->mPausedPosition));
    aSong->mStream->Play();
    aSong->mPaused = false;
}

void AudiereMusicInterface::StopAllMusic()
{
    for (auto& [anId, aSong] : mSongs)
        if (aSong.mStream)
            aSong.mStream->Stop();
}

void AudiereMusicInterface::UnloadMusic(int theSongId)
{
    if (MusicSong* aSong = Find(theSongId))
        aSong->mStream->Stop();
    // The erase runs even when Find fails, so an unknown id or a record without a stream is
    // handled the same way.
    mSongs.erase(theSongId);
}

void AudiereMusicInterface::UnloadAllMusic()
{
    StopAllMusic();
    mSongs.clear();
}

void AudiereMusicInterface::PauseAllMusic()
{
    for (auto& [anId, aSong] : mSongs)
        PauseMusic(anId);
}

void AudiereMusicInterface::ResumeAllMusic()
{
    for (auto& [anId, aSong] : mSongs)
        ResumeMusic(anId);
}

void AudiereMusicInterface::FadeIn(int theSongId, int theStartPos, double theSpeed, bool noLoop)
{
    MusicSong* aSong = Find(theSongId);
    if (aSong == nullptr)
        return;
    // The stream starts at 0 while mVolume keeps its value, and Update then raises mVolume by
    // theSpeed per call. A start position of -1 keeps the stream where it is.
    aSong->mFadeState = 1;
    aSong->mFadeSpeed = theSpeed;
    if (theStartPos != -1)
        aSong->mStream->SetPosition(theStartPos);
    aSong->mStream->SetRepeat(!noLoop);
    aSong->mStream->SetVolume(0.0f);
    aSong->mStream->Play();
}

void AudiereMusicInterface::FadeOut(int theSongId, bool stopWhenSilent, double theSpeed)
{
    if (MusicSong* aSong = Find(theSongId))
    {
        aSong->mFadeState = -1;
        aSong->mFadeSpeed = theSpeed;
        aSong->mStopWhenSilent = stopWhenSilent;
    }
}

void AudiereMusicInterface::FadeOutAll(bool stopWhenSilent, double theSpeed)
{
    for (auto& [anId, aSong] : mSongs)
        FadeOut(anId, stopWhenSilent, theSpeed);
}

void AudiereMusicInterface::SetSongVolume(int theSongId, double theVolume)
{
    if (MusicSong* aSong = Find(theSongId))
    {
        // Only the upper bound is enforced: with a max of 0.6, a request of 0.9 stores 0.6.
        aSong->mVolume = std::min(theVolume, aSong->mMaxVolume);
        ApplyStreamVolume(*aSong, aSong->mVolume);
    }
}

void AudiereMusicInterface::SetSongMaxVolume(int theSongId, double theMaxVolume)
{
    // The current volume is not lowered here. The new cap applies at the next SetSongVolume or
    // fade-in step.
    if (MusicSong* aSong = Find(theSongId))
        aSong->mMaxVolume = theMaxVolume;
}

bool AudiereMusicInterface::IsPlaying(int theSongId)
{
    MusicSong* aSong = Find(theSongId);
    return aSong != nullptr && aSong->mStream->IsPlaying();
}

void AudiereMusicInterface::SetVolume(double theVolume)
{
    // Only playing streams get the new master now. The others pick it up when PlayMusic or a fade
    // step next applies their volume.
    mMaster = static_cast<float>(theVolume);
    for (auto& [anId, aSong] : mSongs)
        if (aSong.mStream && aSong.mStream->IsPlaying())
            ApplyStreamVolume(aSong, aSong.mVolume);
}

void AudiereMusicInterface::Update()
{
    for (auto& [anId, aSong] : mSongs)
    {
        if (!aSong.mStream)
            continue;
        if (aSong.mFadeState == 1)
        {
            // At the default speed of 0.002, a fade from 0 to a max of 1.0 takes about 500
            // updates. Passing the max clamps to it and ends the fade.
            aSong.mVolume += aSong.mFadeSpeed;
            if (aSong.mMaxVolume < aSong.mVolume)
            {
                aSong.mVolume = aSong.mMaxVolume;
                aSong.mFadeState = 0;
            }
            ApplyStreamVolume(aSong, aSong.mVolume);
        }
        else if (aSong.mFadeState == -1)
        {
            // A fade-out ends only once the volume drops below 0, which from 1.0 at the default
            // 0.004 takes about 250 updates. The stream then stops if mStopWhenSilent was set.
            aSong.mVolume -= aSong.mFadeSpeed;
            if (aSong.mVolume < 0)
            {
                aSong.mVolume = 0;
                aSong.mFadeState = 0;
                if (aSong.mStopWhenSilent)
                    aSong.mStream->Stop();
            }
            ApplyStreamVolume(aSong, aSong.mVolume);
        }
    }
}

} // namespace Vorn
