// The mixer against SDL_mixer on the same work (32 looping voices with volume
// and pan, 44.1 kHz stereo, 10 s of output), and loading an effect from the
// decoded-sound cache against decoding its Ogg Vorbis source with Tremor.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

void MixerOurs(benchmark::State& theState)
{
    std::vector<std::vector<int16_t>> anEffects = MakeEffects();
    Platform::Mixer aMixer;
    std::vector<std::unique_ptr<Platform::SoundBuffer>> aSources;
    std::vector<std::unique_ptr<Platform::SoundBuffer>> aVoices;
    Platform::PcmFormat aFormat;
    aFormat.mChannels = 2;
    aFormat.mBitsPerSample = 16;
    aFormat.mSampleRate = 44100;
    for (const auto& anEffect : anEffects)
    {
        std::vector<uint8_t> aBytes(anEffect.size() * 2);
        std::memcpy(aBytes.data(), anEffect.data(), aBytes.size());
        aSources.push_back(Platform::SoundBuffer::Create(aMixer, aFormat, std::move(aBytes)));
    }
    for (int i = 0; i < kVoices; i++)
    {
        aVoices.push_back(aSources[size_t(i) % aSources.size()]->Duplicate());
        aVoices.back()->SetVolume(VoiceVolume(i));
        aVoices.back()->SetPan(VoicePan(i));
        aVoices.back()->Play(true);
    }
    std::vector<int16_t> anOut(2 * kBlock);
    for (auto _ : theState)
    {
        for (int aDone = 0; aDone < kOutputFrames; aDone += kBlock)
        {
            aMixer.Render(anOut.data(), kBlock);
            benchmark::DoNotOptimize(anOut.data());
        }
    }
    theState.SetItemsProcessed(theState.iterations() * int64_t(kOutputFrames));
    theState.counters["x_real_time"] = benchmark::Counter(double(kOutputFrames) / 44100.0 * double(theState.iterations()),
                                                           benchmark::Counter::kIsRate);
}
BENCHMARK(MixerOurs)->Name("mixer_32_voices/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

std::atomic<int64_t> gPeerFrames{0};

void SDLCALL CountFrames(void*, Uint8*, int theBytes) { gPeerFrames += theBytes / 4; }

// SDL_mixer runs its mix in the audio device's callback. The disk driver
// with no delay calls it as fast as it can, writing to /dev/null, so the
// time to reach 10 s of output is the time SDL_mixer takes to mix it.
void MixerPeer(benchmark::State& theState)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kBlock) != 0)
    {
        theState.SkipWithError("SDL_mixer could not open the disk device");
        return;
    }
    std::vector<std::vector<int16_t>> anEffects = MakeEffects();
    std::vector<Mix_Chunk*> aChunks;
    for (auto& anEffect : anEffects)
        aChunks.push_back(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(anEffect.data()), Uint32(anEffect.size() * 2)));
    Mix_AllocateChannels(kVoices);
    for (int i = 0; i < kVoices; i++)
    {
        // The same volume and pan as ours: SDL_mixer's volume is linear 0..128,
        // its panning two linear 0..255 levels.
        double aGain = std::pow(10.0, VoiceVolume(i) / 2000.0);
        int aPan = VoicePan(i);
        double aLeft = aPan > 0 ? std::pow(10.0, -aPan / 2000.0) : 1.0;
        double aRight = aPan < 0 ? std::pow(10.0, aPan / 2000.0) : 1.0;
        Mix_Volume(i, static_cast<int>(aGain * MIX_MAX_VOLUME));
        Mix_SetPanning(i, Uint8(aLeft * 255), Uint8(aRight * 255));
        Mix_PlayChannel(i, aChunks[size_t(i) % aChunks.size()], -1);
    }
    Mix_SetPostMix(CountFrames, nullptr);
    for (auto _ : theState)
    {
        // The mix runs on SDL's audio thread: this case is timed by the wall clock.
        int64_t aTarget = gPeerFrames.load() + kOutputFrames;
        while (gPeerFrames.load() < aTarget)
            std::this_thread::yield();
    }
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (Mix_Chunk* aChunk : aChunks)
        Mix_FreeChunk(aChunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    theState.SetItemsProcessed(theState.iterations() * int64_t(kOutputFrames));
}
BENCHMARK(MixerPeer)->Name("mixer_32_voices/peer")->Unit(benchmark::kMillisecond)->UseRealTime();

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
BENCHMARK(CacheLoadOurs)->Name("sound_cache_load/ours");

void CacheLoadPeer(benchmark::State& theState)
{
    LoadRepeatedly(theState, [](DSoundManager& m, const CacheFixture& f) { return m.LoadOgg(0, f.mOgg); },
                   "the Ogg source did not decode");
}
BENCHMARK(CacheLoadPeer)->Name("sound_cache_load/peer");

} // namespace

BENCHMARK_MAIN();
