// The sound manager: ids, loading with the decoded-sound cache, channels.
#include "framework/sound/DSoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/core/Common.h"
#include "framework/sound/DSoundInstance.h"
#include "framework/sound/Mp3Loader.h"
#include "framework/sound/SoundCache.h"
#include "framework/sound/SoundReaders.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"

namespace Vorn
{

int VolumeToAttenuation(double theVolume)
{
    // Volume 1 maps to 0, 0.1 to about -1682 and 0.05 to about -1956. At 0.04 the result falls
    // below -2001 and becomes kVolumeMin. NaN and non-positive volumes fail the first test and
    // also give kVolumeMin.
    if (!(theVolume > 0))
        return Platform::kVolumeMin;
    // Above 0 the buffer refuses the value anyway; the bound keeps the cast defined.
    double anAttenuation = std::min((std::log10(9.0 * theVolume + 1.0) - 1.0) * 2333.0, 10000.0);
    return anAttenuation <= -2001.0 ? Platform::kVolumeMin : static_cast<int>(anAttenuation);
}

// The unsigned cast turns negative ids such as -1 into huge values, so one comparison rejects both
// ends of the range.
static bool ValidId(int theSfxId) { return static_cast<unsigned>(theSfxId) < unsigned(kMaxSoundIds); }

DSoundManager::DSoundManager(Window* theWindow, bool theUseMP3) : mUseMP3(theUseMP3)
{
    for (double& aVolume : mBaseVolumes)
        aVolume = 1.0;
    // A null window leaves the manager without a device, a mixer or an MP3 decoder.
    if (theWindow == nullptr)
        return;
    mDevice = Platform::AudioDevice::Acquire(mDeviceError);
    if (!mDevice)
    {
        std::fprintf(stderr, "Sound: running silent, %s\n", mDeviceError.c_str());
        return;
    }
    mMixer = &mDevice->GetMixer();
    StartMp3();
}

DSoundManager::DSoundManager(Platform::Mixer& theMixer, bool theUseMP3) : mMixer(&theMixer), mUseMP3(theUseMP3)
{
    for (double& aVolume : mBaseVolumes)
        aVolume = 1.0;
    StartMp3();
}

void DSoundManager::StartMp3()
{
    if (mUseMP3)
        AcquireFmodInstance();
}

DSoundManager::~DSoundManager()
{
    // Channels are deleted first because their buffers are duplicates of the sounds' buffers. The
    // decoder is released only when StartMp3 can have acquired it, which in both constructors
    // needs a mixer.
    ReleaseAllChannels();
    ReleaseAllSounds();
    if (mMixer != nullptr && mUseMP3)
        ReleaseFmodInstance();
    mDevice.reset();
}

Platform::SoundBuffer* DSoundManager::GetBuffer(int theSfxId)
{
    return ValidId(theSfxId) ? mBuffers[theSfxId].get() : nullptr;
}

int DSoundManager::LoadSoundByName(const std::string& theName)
{
    // A name already recorded returns its id. Otherwise only the highest empty id is tried, and a
    // failed load there gives -1 without trying lower ids. Without a mixer, LoadSound succeeds
    // without recording the name or filling the slot, so the same top id comes back each time.
    for (int i = 0; i < kMaxSoundIds; i++)
        if (mNames[i] == theName)
            return i;
    for (int i = kMaxSoundIds - 1; i >= 0; i--)
        if (!mBuffers[i])
            return LoadSound(i, theName) ? i : -1;
    return -1;
}

bool DSoundManager::LoadSound(int theSfxId, const std::string& theFilename)
{
    if (!ValidId(theSfxId))
        return false;
    // The slot is emptied first, so a failed load leaves the id without a buffer.
    ReleaseSound(theSfxId);
    if (mMixer == nullptr)
        return true;
    mNames[theSfxId] = theFilename;

    std::wstring aCachePath = GetSoundCachePath(theFilename);
    // An empty cache path skips the cache. On a cache miss the cache folder is created, so a later
    // WriteCachedWav has somewhere to write.
    if (!aCachePath.empty())
    {
        if (LoadCachedWav(theSfxId, aCachePath))
            return true;
        CreateDirectories(GetFileFolderW(aCachePath));
    }
    // Sources are tried in the order .wav, .mp3 (only with MP3 enabled), .ogg, .au. Only the
    // decoded formats are written back to the cache as WAV.
    if (LoadWav(theSfxId, theFilename + ".wav"))
        return true;
    if (mUseMP3 && LoadMp3(theSfxId, theFilename + ".mp3"))
    {
        WriteCachedWav(aCachePath, theSfxId, theFilename + ".mp3");
        return true;
    }
    if (LoadOgg(theSfxId, theFilename + ".ogg"))
    {
        WriteCachedWav(aCachePath, theSfxId, theFilename + ".ogg");
        return true;
    }
    if (LoadAu(theSfxId, theFilename + ".au"))
    {
        WriteCachedWav(aCachePath, theSfxId, theFilename + ".au");
        return true;
    }
    return false;
}

bool DSoundManager::CreateBuffer(int theSfxId, DecodedSound& theSound)
{
    // The size is taken before the samples are moved into the buffer.
    uint32_t aLength = static_cast<uint32_t>(theSound.mSamples.size());
    mBuffers[theSfxId] = Platform::SoundBuffer::Create(*mMixer, theSound.mFormat, std::move(theSound.mSamples));
    if (!mBuffers[theSfxId])
        return false;
    mSizes[theSfxId] = aLength;
    return true;
}

bool DSoundManager::DecodeInto(int theSfxId, const std::vector<uint8_t>& theBytes, SoundParser theParser)
{
    DecodedSound aSound;
    return theParser(theBytes.data(), theBytes.size(), aSound) && CreateBuffer(theSfxId, aSound);
}

bool DSoundManager::LoadSoundFile(int theSfxId, const std::string& thePath, SoundParser theParser)
{
    std::vector<uint8_t> aBytes;
    return mMixer != nullptr && ValidId(theSfxId) && ReadSoundFile(thePath, aBytes) &&
           DecodeInto(theSfxId, aBytes, theParser);
}

bool DSoundManager::LoadWav(int theSfxId, const std::string& thePath) { return LoadSoundFile(theSfxId, thePath, ParseWav); }

bool DSoundManager::LoadOgg(int theSfxId, const std::string& thePath) { return LoadSoundFile(theSfxId, thePath, DecodeOgg); }

bool DSoundManager::LoadAu(int theSfxId, const std::string& thePath) { return LoadSoundFile(theSfxId, thePath, ParseAu); }

bool DSoundManager::LoadCachedWav(int theSfxId, const std::wstring& theCachePath)
{
    std::vector<uint8_t> aBytes;
    return mMixer != nullptr && ValidId(theSfxId) && ReadSoundFileFromDisk(theCachePath, aBytes) &&
           DecodeInto(theSfxId, aBytes, ParseWav);
}

bool DSoundManager::LoadMp3(int theSfxId, const std::string& thePath)
{
    if (!mUseMP3 || mMixer == nullptr || !ValidId(theSfxId) || gFmodInstance == nullptr)
        return false;
    DecodedSound aSound;
    // MP3 decoding goes through the shared instance acquired in StartMp3, so it fails whenever
    // that instance was never acquired.
    return gFmodInstance->mLibrary.DecodeFile(thePath, aSound.mFormat, aSound.mSamples) && CreateBuffer(theSfxId, aSound);
}

bool DSoundManager::WriteCachedWav(const std::wstring& theCachePath, int theSfxId, const std::string& theSourcePath)
{
    if (theCachePath.empty() || !ValidId(theSfxId) || !mBuffers[theSfxId])
        return false;
    const Platform::SoundBuffer& aBuffer = *mBuffers[theSfxId];
    // The cache file is rebuilt from the buffer's own format and samples, stamped with the source
    // path and its write time, and written atomically.
    std::vector<uint8_t> aFile = BuildCachedWav(aBuffer.GetFormat(), aBuffer.GetSamples(), aBuffer.GetByteLength(),
                                                theSourcePath, GetSourceWriteTime(theSourcePath));
    return Platform::WriteFileAtomically(WStringToString(theCachePath), aFile.data(), aFile.size());
}

void DSoundManager::ReleaseSound(int theSfxId)
{
    if (!ValidId(theSfxId) || !mBuffers[theSfxId])
        return;
    mBuffers[theSfxId].reset();
    mSizes[theSfxId] = 0;
    mNames[theSfxId].clear();
}

void DSoundManager::ReleaseAllSounds()
{
    for (auto& aBuffer : mBuffers)
        aBuffer.reset();
}

void DSoundManager::ReleaseAllChannels()
{
    for (SoundInstance*& anInstance : mChannels)
    {
        delete anInstance;
        anInstance = nullptr;
    }
}

void DSoundManager::SetMasterVolume(double theVolume)
{
    mMasterVolume = theVolume;
    // Instances read the master volume only in ApplyVolume, so each live channel is re-applied.
    // The cast holds because CreateInstance stores only DSoundInstance objects.
    for (SoundInstance* anInstance : mChannels)
        if (anInstance != nullptr)
            static_cast<DSoundInstance*>(anInstance)->ApplyVolume();
}

bool DSoundManager::SetBaseVolume(int theSfxId, double theBaseVolume)
{
    if (!ValidId(theSfxId))
        return false;
    // Base volumes and pans are copied into an instance only when CreateInstance makes it, so
    // changing them here leaves existing instances alone.
    mBaseVolumes[theSfxId] = theBaseVolume;
    return true;
}

bool DSoundManager::SetBasePan(int theSfxId, int theBasePan)
{
    if (!ValidId(theSfxId))
        return false;
    mBasePans[theSfxId] = theBasePan;
    return true;
}

SoundInstance* DSoundManager::CreateInstance(int theSfxId)
{
    if (!ValidId(theSfxId))
        return nullptr;
    int aChannel = FindFreeChannel();
    if (aChannel < 0)
        return nullptr;
    DSoundInstance* anInstance = nullptr;
    // With a mixer, a missing sound or a failed duplicate gives null. Without a mixer, the
    // instance has no buffer, so callers still get an object to call.
    if (mMixer != nullptr)
    {
        if (!mBuffers[theSfxId])
            return nullptr;
        anInstance = DSoundInstance::Create(this, mBuffers[theSfxId].get());
        if (anInstance == nullptr)
            return nullptr; // no voice left for the duplicate
    }
    else
        anInstance = DSoundInstance::Create(this, nullptr);
    mChannels[aChannel] = anInstance;
    anInstance->SetBasePan(mBasePans[theSfxId]);
    anInstance->SetBaseVolume(mBaseVolumes[theSfxId]);
    return anInstance;
}

int DSoundManager::FindFreeChannel()
{
    // Full reaps run at most once a second. Unsigned subtraction keeps the check right when the
    // tick count wraps: last 4294967000 and now 500 give 796, so no reap runs.
    uint32_t aNow = GetTickCountMs();
    if (aNow - mLastReapTime > 1000)
    {
        ReapChannels();
        mLastReapTime = aNow;
    }
    // The first empty or released slot wins, and a released one is deleted on the spot. A result
    // of -1 means every channel holds a live instance.
    for (int i = 0; i < kMaxSoundChannels; i++)
    {
        if (mChannels[i] == nullptr)
            return i;
        if (mChannels[i]->IsReleased())
        {
            delete mChannels[i];
            mChannels[i] = nullptr;
            return i;
        }
    }
    return -1;
}

void DSoundManager::ReapChannels()
{
    for (SoundInstance*& anInstance : mChannels)
        if (anInstance != nullptr && anInstance->IsReleased())
        {
            delete anInstance;
            anInstance = nullptr;
        }
}

void DSoundManager::StopAll()
{
    for (SoundInstance* anInstance : mChannels)
        if (anInstance != nullptr)
        {
            auto* aDSound = static_cast<DSoundInstance*>(anInstance);
            // Stop clears auto-release, so the flag is restored and stopped auto-release instances
            // are still reclaimed later.
            bool anAutoRelease = aDSound->IsAutoRelease();
            aDSound->Stop();
            aDSound->SetAutoRelease(anAutoRelease);
        }
}

int DSoundManager::FindFreeId()
{
    // FindFreeId takes the lowest empty id, while LoadSoundByName searches from the top.
    for (int i = 0; i < kMaxSoundIds; i++)
        if (!mBuffers[i])
            return i;
    return -1;
}

int DSoundManager::CountLoadedSounds()
{
    int aCount = 0;
    for (const auto& aBuffer : mBuffers)
        if (aBuffer)
            aCount++;
    return aCount;
}

double DSoundManager::GetMixerVolume()
{
    return mMixer != nullptr ? mMixer->GetOutputLevel() / 65535.0 : 0.0;
}

void DSoundManager::SetMixerVolume(double theVolume)
{
    if (mMixer == nullptr)
        return;
    // The clamped volume scales to the 16-bit level: 0.5 gives 32767.5, which is truncated to
    // 32767. GetMixerVolume divides by 65535 to map it back.
    double aLevel = std::clamp(theVolume, 0.0, 1.0) * 65535.0;
    mMixer->SetOutputLevel(static_cast<uint16_t>(aLevel));
}

} // namespace Vorn
