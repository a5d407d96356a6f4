#pragma once
// Songs by id. The base class is the silent music interface: every
// operation does nothing and returns false. AudiereMusicInterface
// (AudiereMusicInterface.h) streams songs through the mixer.
#include <string>

namespace Vorn
{

class MusicInterface
{
public:
    virtual ~MusicInterface() = default;

    virtual bool LoadMusic(int, const std::string&) { return false; }
    virtual bool IsLoaded(int) { return false; }
    virtual void PlayMusic(int, int = 0, bool = false) {}
    virtual void StopMusic(int) {}
    virtual void PauseMusic(int) {}
    virtual void ResumeMusic(int) {}
    virtual void StopAllMusic() {}
    virtual void UnloadMusic(int) {}
    virtual void UnloadAllMusic() {}
    virtual void PauseAllMusic() {}
    virtual void ResumeAllMusic() {}
    // theStartPos -1 keeps the position.
    virtual void FadeIn(int, int = -1, double = 0.002, bool = false) {}
    virtual void FadeOut(int, bool = true, double = 0.004) {}
    virtual void FadeOutAll(bool = true, double = 0.004) {}
    virtual void SetSongVolume(int, double) {}
    virtual void SetSongMaxVolume(int, double) {}
    virtual bool IsPlaying(int) { return false; }
    // The master volume, applied to every playing song.
    virtual void SetVolume(double theVolume) { mMasterVolume = theVolume; }
    virtual double GetVolume() { return mMasterVolume; }
    // Once per update step: advances fades.
    virtual void Update() {}

protected:
    double mMasterVolume = 0.5;
};

} // namespace Vorn
