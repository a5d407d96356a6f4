// The mixer against SDL_mixer on the same work (32 looping voices with volume
// and pan, 44.1 kHz stereo, 10 s of output): both mixers' callbacks called
// directly on the benchmark's thread, timed in CPU time, after a check that
// their outputs agree. And a measurement without a peer: loading an effect
// from the decoded-sound cache beside decoding its Ogg Vorbis source with
// our own decoder (both ours, so no ratio).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchCheck.h"
#include "framework/core/Common.h"
#include "framework/sound/DSoundManager.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundBuffer.h"

using namespace Vorn;

namespace
{

constexpr int kVoices = 32;
constexpr int kOutputFrames = 44100 * 10;
constexpr int kBlock = 1024;

// Four short stereo effects at the mixer's rate, of different lengths so the
// loops do not line up.
std::vector<std::vector<int16_t>> MakeEffects()
{
    std::vector<std::vector<int16_t>> anEffects;
    for (int e = 0; e < 4; e++)
    {
        int aFrames = 11025 + e * 3001;
        std::vector<int16_t> aSamples(size_t(aFrames) * 2);
        for (int i = 0; i < aFrames; i++)
        {
            double v = std::sin(i * (0.02 + 0.013 * e)) * std::exp(-i / 8000.0) * 12000;
            aSamples[2 * size_t(i)] = static_cast<int16_t>(v);
            aSamples[2 * size_t(i) + 1] = static_cast<int16_t>(-v);
        }
        anEffects.push_back(std::move(aSamples));
    }
    return anEffects;
}

// Voice i: volume and pan spread over the range.
int VoiceVolume(int i) { return -(i * 37) % 1500; }   // hundredths of a decibel
int VoicePan(int i) { return (i * 613) % 20001 - 10000; }

// Our mixer with the voices playing from their starts.
struct OursMix
{
    Platform::Mixer mMixer;
    std::vector<std::unique_ptr<Platform::SoundBuffer>> mSources;
    std::vector<std::unique_ptr<Platform::SoundBuffer>> mVoices;

    explicit OursMix(const std::vector<std::vector<int16_t>>& theEffects)
    {
        Platform::PcmFormat aFormat;
        aFormat.mChannels = 2;
        aFormat.mBitsPerSample = 16;
        aFormat.mSampleRate = 44100;
        for (const auto& anEffect : theEffects)
        {
            std::vector<uint8_t> aBytes(anEffect.size() * 2);
            std::memcpy(aBytes.data(), anEffect.data(), aBytes.size());
            mSources.push_back(Platform::SoundBuffer::Create(mMixer, aFormat, std::move(aBytes)));
        }
        for (int i = 0; i < kVoices; i++)
        {
            mVoices.push_back(mSources[size_t(i) % mSources.size()]->Duplicate());
            mVoices.back()->SetVolume(VoiceVolume(i));
            mVoices.back()->SetPan(VoicePan(i));
            mVoices.back()->Play(true);
        }
    }
    void Mix(int16_t* theOut) { mMixer.Render(theOut, kBlock); }
};

// SDL_mixer mixes in the callback it hands SDL_OpenAudioDevice. The program
// defines SDL_OpenAudioDevice itself (the dynamic linker resolves
// SDL_mixer's call to it): it keeps SDL_mixer's callback and opens the real
// device with a callback that only writes silence, so nothing mixes on SDL's
// audio thread and the benchmark calls SDL_mixer's mix directly, on its own
// thread, as ours is called.
SDL_AudioCallback gPeerCallback = nullptr;
void* gPeerUserData = nullptr;

void SDLCALL Silence(void*, Uint8* theStream, int theBytes) { std::memset(theStream, 0, size_t(theBytes)); }

} // namespace

extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char* theDevice, int theCapture, const SDL_AudioSpec* theDesired,
                                                 SDL_AudioSpec* theObtained, int theAllowedChanges)
{
    using Open = SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    static const Open sReal = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
    if (sReal == nullptr)
        return 0;
    SDL_AudioSpec aDesired = *theDesired;
    gPeerCallback = aDesired.callback;
    gPeerUserData = aDesired.userdata;
    aDesired.callback = Silence;
    aDesired.userdata = nullptr;
    return sReal(theDevice, theCapture, &aDesired, theObtained, theAllowedChanges);
}

namespace
{

// SDL_mixer with the same voices playing from their starts, on SDL's dummy
// audio device.
struct PeerMix
{
    std::vector<std::vector<int16_t>> mEffects;
    std::vector<Mix_Chunk*> mChunks;
    bool mOpen = false;

    explicit PeerMix(const std::vector<std::vector<int16_t>>& theEffects) : mEffects(theEffects)
    {
        gPeerCallback = nullptr;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kBlock) != 0 || gPeerCallback == nullptr)
            return;
        int aRate = 0, aChannels = 0;
        Uint16 aFormat = 0;
        mOpen = Mix_QuerySpec(&aRate, &aFormat, &aChannels) != 0 && aRate == 44100 && aChannels == 2 &&
                aFormat == AUDIO_S16SYS;
        for (auto& anEffect : mEffects)
            mChunks.push_back(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(anEffect.data()), Uint32(anEffect.size() * 2)));
        Mix_AllocateChannels(kVoices);
        for (int i = 0; i < kVoices; i++)
        {
            // The same volume and pan as ours: SDL_mixer's volume is linear
            // 0..128, its panning two linear 0..255 levels.
            double aGain = std::pow(10.0, VoiceVolume(i) / 2000.0);
            int aPan = VoicePan(i);
            double aLeft = aPan > 0 ? std::pow(10.0, -aPan / 2000.0) : 1.0;
            double aRight = aPan < 0 ? std::pow(10.0, aPan / 2000.0) : 1.0;
            Mix_Volume(i, static_cast<int>(aGain * MIX_MAX_VOLUME));
            Mix_SetPanning(i, Uint8(aLeft * 255), Uint8(aRight * 255));
            Mix_PlayChannel(i, mChunks[size_t(i) % mChunks.size()], -1);
        }
    }
    ~PeerMix()
    {
        if (gPeerCallback != nullptr)
        {
            Mix_HaltChannel(-1);
            for (Mix_Chunk* aChunk : mChunks)
                Mix_FreeChunk(aChunk);
            Mix_CloseAudio();
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void Mix(int16_t* theOut) { gPeerCallback(gPeerUserData, reinterpret_cast<Uint8*>(theOut), kBlock * 4); }
};

// Before timing: one second of both mixes from the voices' starts. The mixes
// differ by the volume and pan steps (SDL_mixer's are 128 and 255 linear
// levels, ours exact decibels) and by rounding, so the difference's energy
// must stay under 1% of the signal's (-20 dB); a silent or wrong mix is
// far off.
bool CheckMixes(benchmark::State& theState)
{
    const std::vector<std::vector<int16_t>> anEffects = MakeEffects();
    OursMix anOurs(anEffects);
    PeerMix aPeer(anEffects);
    if (!aPeer.mOpen)
    {
        theState.SkipWithError("SDL_mixer could not open the dummy audio device");
        return false;
    }
    std::vector<int16_t> a(2 * kBlock), b(2 * kBlock);
    double aSignal = 0, aDifference = 0;
    for (int aDone = 0; aDone < 44100; aDone += kBlock)
    {
        anOurs.Mix(a.data());
        aPeer.Mix(b.data());
        for (size_t i = 0; i < a.size(); i++)
        {
            aSignal += double(b[i]) * b[i];
            aDifference += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
        }
    }
    const double aShare = aSignal > 0 ? aDifference / aSignal : 1;
    char aText[300];
    std::snprintf(aText, sizeof aText,
                  "check mixer_32_voices: difference energy %.4f%% of SDL_mixer's signal (under 1%% wanted); both "
                  "mixers' callbacks called directly, CPU time",
                  aShare * 100);
    return BenchCheck::Report(theState, "mixer_32_voices", aText, aSignal > 0 && aShare < 0.01);
}

template <typename Mix>
void TimeMix(benchmark::State& theState, Mix& theMix)
{
    std::vector<int16_t> anOut(2 * kBlock);
    for (auto _ : theState)
    {
        for (int aDone = 0; aDone < kOutputFrames; aDone += kBlock)
        {
            theMix.Mix(anOut.data());
            benchmark::DoNotOptimize(anOut.data());
        }
    }
    theState.SetItemsProcessed(theState.iterations() * int64_t(kOutputFrames));
    theState.counters["x_real_time"] = benchmark::Counter(double(kOutputFrames) / 44100.0 * double(theState.iterations()),
                                                           benchmark::Counter::kIsRate);
}

void MixerOurs(benchmark::State& theState)
{
    if (!CheckMixes(theState))
        return;
    OursMix aMix(MakeEffects());
    TimeMix(theState, aMix);
}
BENCHMARK(MixerOurs)->Name("mixer_32_voices/ours")->Unit(benchmark::kMillisecond);

void MixerPeer(benchmark::State& theState)
{
    if (!CheckMixes(theState))
        return;
    const std::vector<std::vector<int16_t>> anEffects = MakeEffects();
    PeerMix aMix(anEffects);
    TimeMix(theState, aMix);
}
BENCHMARK(MixerPeer)->Name("mixer_32_voices/peer")->Unit(benchmark::kMillisecond);

// An effect in a scratch folder: its Ogg source and its cache file.
struct CacheFixture
{
    std::string mOgg;
    std::wstring mCache;
    bool mReady = false;
};

const CacheFixture& GetCacheFixture()
{
    static CacheFixture sFixture = [] {
        CacheFixture aMade;
        char aPattern[] = "/tmp/vorn-bench-sound-XXXXXX";
        const char* aFolder = mkdtemp(aPattern);
        if (aFolder == nullptr)
            return aMade;
        aMade.mOgg = std::string(aFolder) + "/chime.ogg";
        aMade.mCache = StringToWString(std::string(aFolder) + "/chime.wav");
        std::error_code anError;
        std::filesystem::copy_file(std::string(VORN_SOURCE_DIR) + "/tests/fixtures/sounds/chime_stereo_44100.ogg",
                                   aMade.mOgg, anError);
        Platform::Mixer aMixer;
        DSoundManager aManager(aMixer, false);
        aMade.mReady = !anError && aManager.LoadOgg(0, aMade.mOgg) && aManager.WriteCachedWav(aMade.mCache, 0, aMade.mOgg);
        return aMade;
    }();
    return sFixture;
}

// Loads the fixture's effect again and again with theLoad.
template <typename Load>
void LoadRepeatedly(benchmark::State& theState, Load theLoad, const char* theFailure)
{
    const CacheFixture& aFixture = GetCacheFixture();
    Platform::Mixer aMixer;
    DSoundManager aManager(aMixer, false);
    for (auto _ : theState)
        if (!aFixture.mReady || !theLoad(aManager, aFixture))
        {
            theState.SkipWithError(theFailure);
            break;
        }
    theState.SetItemsProcessed(theState.iterations());
}

void CacheLoadOurs(benchmark::State& theState)
{
    LoadRepeatedly(theState, [](DSoundManager& m, const CacheFixture& f) { return m.LoadCachedWav(0, f.mCache); },
                   "the cache file did not load");
}
BENCHMARK(CacheLoadOurs)->Name("sound_cache_load/from_cache");

void CacheLoadPeer(benchmark::State& theState)
{
    LoadRepeatedly(theState, [](DSoundManager& m, const CacheFixture& f) { return m.LoadOgg(0, f.mOgg); },
                   "the Ogg source did not decode");
}
BENCHMARK(CacheLoadPeer)->Name("sound_cache_load/from_ogg");

} // namespace

BENCHMARK_MAIN();
