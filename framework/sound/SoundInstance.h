#pragma once
// One playing sound effect, made by the sound manager for a loaded id.

namespace Vorn
{

class SoundInstance
{
public:
    virtual ~SoundInstance() = default;

    virtual void Release() { delete this; }
    virtual void SetVolume(double theVolume) = 0;
    virtual void SetPan(int thePan) = 0;
    // Starts the sound; with theAutoRelease the instance deletes itself when
    // it has finished.
    virtual bool Play(bool theLooping, bool theAutoRelease) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
};

} // namespace Vorn
