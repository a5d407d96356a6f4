#pragma once
// One playing copy of a loaded sound effect, made by the sound manager for
// a loaded id. The manager owns it: a caller that keeps an instance calls
// Release when done with it and never deletes it.

namespace Vorn
{

class SoundInstance
{
public:
    virtual ~SoundInstance() = default;

    // Stops the sound and hands the instance back to the manager, which
    // deletes it at its next channel scan. Not to be used afterwards.
    virtual void Release() = 0;
    virtual void SetBaseVolume(double theBaseVolume) = 0;
    virtual void SetBasePan(int theBasePan) = 0;
    // Pitch in equal-tempered semitones from the sound's own rate.
    virtual void AdjustPitch(double theSemitones) = 0;
    virtual void SetVolume(double theVolume) = 0;
    virtual void SetPan(int thePan) = 0;
    // Starts the sound from its beginning; with theAutoRelease the instance
    // is released once it has finished.
    virtual bool Play(bool theLooping, bool theAutoRelease) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsReleased() = 0;
    virtual double GetVolume() = 0;
};

} // namespace Vorn
