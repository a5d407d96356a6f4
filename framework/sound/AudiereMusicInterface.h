#pragma once
// The music player: songs loaded from Ogg Vorbis files on the disk under
// integer ids, each streamed through the mixer, with a per-song volume and
// maximum, fades advanced once per update step, and one master volume.
#include <map>
#include <memory>
#include <string>

#include "framework/sound/MusicInterface.h"

namespace Vorn
{

namespace Platform
{
class AudioDevice;
class Mixer;
class MusicStream;
} // namespace Platform

struct MusicSong
{
    std::string mPath;
    double mVolume = 0.0;
    double mMaxVolume = 1.0;
    int mFadeState = 0;             // +1 fading in, -1 fading out, 0 none
    double mFadeSpeed = 0.0;        // volume change per Update
    bool mStopWhenSilent = true;
    std::shared_ptr<Platform::MusicStream> mStream;
    double mPausedPosition = 0.0;
    bool mPaused = false;
};

class AudiereMusicInterface : public MusicInterface
{
public:
    // Plays on the audio device; without one every LoadMusic fails.
    AudiereMusicInterface();
    // Plays into the given mixer (not owned); tests pull its output.
    explicit AudiereMusicInterface(Platform::Mixer& theMixer);
    ~AudiereMusicInterface() override;

    bool LoadMusic(int theSongId, const std::string& thePath) override;
    bool IsLoaded(int theSongId) override { return mSongs.count(theSongId) != 0; }
    void PlayMusic(int theSongId, int theStartPos = 0, bool noLoop = false) override;
    void StopMusic(int theSongId) override;
    void PauseMusic(int theSongId) override;
    void ResumeMusic(int theSongId) override;
    void StopAllMusic() override;
    void UnloadMusic(int theSongId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int theSongId, int theStartPos = -1, double theSpeed = 0.002, bool noLoop = false) override;
    void FadeOut(int theSongId, bool stopWhenSilent = true, double theSpeed = 0.004) override;
    void FadeOutAll(bool stopWhenSilent = true, double theSpeed = 0.004) override;
    void SetSongVolume(int theSongId, double theVolume) override;
    void SetSongMaxVolume(int theSongId, double theMaxVolume) override;
    bool IsPlaying(int theSongId) override;
    void SetVolume(double theVolume) override;
    double GetVolume() override { return mMaster; }
    void Update() override;

    // The song record, or null when the id is not loaded.
    const MusicSong* GetSong(int theSongId) const;
    Platform::Mixer* GetMixer() const { return mMixer; }

private:
    MusicSong* Find(int theSongId);
    void ApplyStreamVolume(MusicSong& theSong, double theVolume);

    std::shared_ptr<Platform::AudioDevice> mDevice;
    Platform::Mixer* mMixer = nullptr;
    std::map<int, MusicSong> mSongs;
    float mMaster = 0.5f;
};

} // namespace Vorn
