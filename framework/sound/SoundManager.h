#pragma once
// Sound effects by id (256 ids). SoundManager is the interface the
// application and the game use; SilentSoundManager keeps the names and base
// values of the ids but loads and plays nothing, and is what the application
// runs with until the mixing back end exists.
#include <string>

#include "framework/sound/SoundInstance.h"

namespace Vorn
{

class Window;

constexpr int kMaxSoundIds = 256;

class SoundManager
{
public:
    virtual ~SoundManager() = default;

    virtual bool Initialized() = 0;
    // The same name always gives the same id; -1 when no id is free.
    virtual int LoadSoundByName(const std::string& theName) = 0;
    virtual bool LoadSound(int theSfxId, const std::string& theFilename) = 0;
    virtual int FindFreeId() = 0;
    virtual void ReleaseSound(int theSfxId) = 0;
    virtual bool SetBaseVolume(int theSfxId, double theBaseVolume) = 0;
    virtual bool SetBasePan(int theSfxId, int theBasePan) = 0;
    virtual void SetMasterVolume(double theVolume) = 0;
    virtual double GetMasterVolume() = 0;
    // Null when no channel is free or the id holds no sound.
    virtual SoundInstance* CreateInstance(int theSfxId) = 0;
    virtual void StopAll() = 0;
    virtual void SetOwnerWindow(Window* theWindow, bool theIsWindowed) = 0;
    virtual double GetMixerVolume() = 0;
    virtual void SetMixerVolume(double theVolume) = 0;
    virtual int CountLoadedSounds() = 0;
};

class SilentSoundManager : public SoundManager
{
public:
    SilentSoundManager();

    bool Initialized() override { return false; }
    int LoadSoundByName(const std::string& theName) override;
    bool LoadSound(int theSfxId, const std::string& theFilename) override;
    int FindFreeId() override;
    void ReleaseSound(int theSfxId) override;
    bool SetBaseVolume(int theSfxId, double theBaseVolume) override;
    bool SetBasePan(int theSfxId, int theBasePan) override;
    void SetMasterVolume(double theVolume) override { mMasterVolume = theVolume; }
    double GetMasterVolume() override { return mMasterVolume; }
    SoundInstance* CreateInstance(int) override { return nullptr; }
    void StopAll() override {}
    void SetOwnerWindow(Window*, bool) override {}
    double GetMixerVolume() override { return mMixerVolume; }
    void SetMixerVolume(double theVolume) override { mMixerVolume = theVolume; }
    int CountLoadedSounds() override { return 0; }

private:
    std::string mNames[kMaxSoundIds];
    double mBaseVolumes[kMaxSoundIds];
    int mBasePans[kMaxSoundIds];
    double mMasterVolume = 1.0;
    double mMixerVolume = 1.0;
};

} // namespace Vorn
