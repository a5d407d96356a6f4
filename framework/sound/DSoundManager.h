#pragma once
// The sound manager over the software mixer: 256 sound ids, each holding one
// decoded sound in a mixer buffer, and 32 channels of playing duplicates
// (DSoundInstance). Without an audio device it runs silent: loads report
// success without loading and instances play nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/sound/SoundManager.h"

namespace Vorn
{

namespace Platform
{
class AudioDevice;
class Mixer;
class SoundBuffer;
} // namespace Platform

class FMOD_INSTANCE;
struct DecodedSound;

// (log10(9 v + 1) - 1) x 2333 hundredths of a decibel, truncated; below
// -2000 (and for v <= 0 or not a number) -10000, silence.
int VolumeToAttenuation(double theVolume);

class DSoundManager : public SoundManager
{
public:
    // With a window the manager plays on the audio device; without one, or
    // when the device will not open (GetDeviceError says why), it is silent.
    DSoundManager(Window* theWindow, bool theUseMP3);
    // Plays into the given mixer (not owned), as with a device; tests and
    // benchmarks pull its output with Mixer::Render.
    DSoundManager(Platform::Mixer& theMixer, bool theUseMP3);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool IsInitialized() override { return mMixer != nullptr; }
    int LoadSoundByName(const std::string& theName) override;
    bool LoadSound(int theSfxId, const std::string& theFilename) override;
    void ReleaseSound(int theSfxId) override;
    void SetMasterVolume(double theVolume) override;
    bool SetBaseVolume(int theSfxId, double theBaseVolume) override;
    bool SetBasePan(int theSfxId, int theBasePan) override;
    SoundInstance* CreateInstance(int theSfxId) override;
    void ReleaseAllSounds() override;
    void ReleaseAllChannels() override;
    double GetMixerVolume() override;
    void SetMixerVolume(double theVolume) override;
    void Flush() override {}
    void SetOwnerWindow(Window*, bool) override {}
    void StopAll() override;
    int FindFreeId() override;
    int CountLoadedSounds() override;
    double GetMasterVolume() override { return mMasterVolume; }

    // The readers, each loading one file form into the id (true on success).
    bool LoadWav(int theSfxId, const std::string& thePath);
    bool LoadCachedWav(int theSfxId, const std::wstring& theCachePath);
    bool LoadOgg(int theSfxId, const std::string& thePath);
    bool LoadAu(int theSfxId, const std::string& thePath);
    bool LoadMp3(int theSfxId, const std::string& thePath);
    // Writes the id's sound to the cache file (a temporary file renamed over
    // it); false when nothing was written.
    bool WriteCachedWav(const std::wstring& theCachePath, int theSfxId, const std::string& theSourcePath);

    Platform::SoundBuffer* GetBuffer(int theSfxId);
    const std::string& GetSoundName(int theSfxId) const { return mNames[theSfxId & 0xFF]; }
    uint32_t GetSoundSize(int theSfxId) const { return mSizes[theSfxId & 0xFF]; }
    Platform::Mixer* GetMixer() const { return mMixer; }
    const std::string& GetDeviceError() const { return mDeviceError; }

private:
    friend class DSoundInstance;

    using SoundParser = bool (*)(const uint8_t*, size_t, DecodedSound&);

    void StartMp3();
    bool CreateBuffer(int theSfxId, DecodedSound& theSound);
    bool DecodeInto(int theSfxId, const std::vector<uint8_t>& theBytes, SoundParser theParser);
    // Reads through the archive (then the disk) and decodes into the id.
    bool LoadSoundFile(int theSfxId, const std::string& thePath, SoundParser theParser);
    int FindFreeChannel();
    void ReapChannels();

    std::unique_ptr<Platform::SoundBuffer> mBuffers[kMaxSoundIds];
    std::string mNames[kMaxSoundIds];
    uint32_t mSizes[kMaxSoundIds] = {};
    double mBaseVolumes[kMaxSoundIds];
    int mBasePans[kMaxSoundIds] = {};
    SoundInstance* mChannels[kMaxSoundChannels] = {};
    double mMasterVolume = 1.0;
    uint32_t mLastReapTime = 0;
    Platform::Mixer* mMixer = nullptr;          // null: no device, silent
    std::shared_ptr<Platform::AudioDevice> mDevice;
    bool mUseMP3 = false;
    std::string mDeviceError;
};

} // namespace Vorn
