#pragma once
// Sound effects by id (256 ids, 32 channels). SoundManager is the interface
// the application and the game use; DSoundManager (DSoundManager.h) plays
// through the mixer, or silently when there is no audio device.
#include <string>

#include "framework/sound/SoundInstance.h"

namespace Vorn
{

class Window;

constexpr int kMaxSoundIds = 256;
constexpr int kMaxSoundChannels = 32;

class SoundManager
{
public:
    virtual ~SoundManager() = default;

    virtual bool IsInitialized() = 0;
    // The same name always gives the same id; -1 when nothing could be loaded.
    virtual int LoadSoundByName(const std::string& theName) = 0;
    virtual bool LoadSound(int theSfxId, const std::string& theFilename) = 0;
    virtual void ReleaseSound(int theSfxId) = 0;
    virtual void SetMasterVolume(double theVolume) = 0;
    virtual bool SetBaseVolume(int theSfxId, double theBaseVolume) = 0;
    virtual bool SetBasePan(int theSfxId, int theBasePan) = 0;
    // Null when no channel is free or the id holds no sound.
    virtual SoundInstance* CreateInstance(int theSfxId) = 0;
    virtual void ReleaseAllSounds() = 0;
    virtual void ReleaseAllChannels() = 0;
    virtual double GetMixerVolume() = 0;
    virtual void SetMixerVolume(double theVolume) = 0;
    virtual void Flush() = 0;
    virtual void SetOwnerWindow(Window* theWindow, bool theIsWindowed) = 0;
    virtual void StopAll() = 0;
    virtual int FindFreeId() = 0;
    virtual int CountLoadedSounds() = 0;
    virtual double GetMasterVolume() = 0;
};

} // namespace Vorn
