// Particles: 20 emitters of 500 living particles each, stepped by one 16 ms
// frame and drawn in software into a 1024 x 768 picture through Graphics
// (ours), beside the same particles, stepped the same way, drawn with
// SDL_RenderGeometry on SDL's software renderer into a surface of the same
// size (peer). One batch per emitter on both sides.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/Rasterizer.h"
#include "game/app/GameGlobals.h"
#include "game/scene/ParticleManager.h"

namespace
{

using namespace Vorn;

constexpr int kEmitters = 20;
constexpr int kWidth = 1024, kHeight = 768;
constexpr int kTexture = 16;

// Rate x life = 500 living particles once warm.
const char* kFile = R"(<particles><emitter name="bench" duration="10" loop="1" seed="5">
  <type texture="disc.png" frame_width="16" frame_height="16" rate="500" max="500" life="1" speed="120"
        speed_var="60" spread="360" size_start="16" size_end="8" color_start="FFE0A0" color_end="FF6040"
        alpha_start="1" alpha_mid="0.8" alpha_end="0.2"/></emitter></particles>)";

uint32_t DiscTexel(int x, int y)
{
    float dx = x - 7.5f, dy = y - 7.5f;
    float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 8.0f);
    return static_cast<uint32_t>(a * 255) << 24 | 0xFFFFFF;
}

// The manager with its warm emitters, shared by both cases.
struct Scene
{
    Scene()
    {
        InitRasterizerTable();
        gScale = 1.0f;
        // The manager reads files only; the text goes through a file of
        // this run's own.
        std::string aPath = "/tmp/vorn_bench_particles_" + std::to_string(getpid()) + ".ptc";
        std::ofstream(aPath) << kFile;
        mManager.mImageLoader = [](const std::string&) -> Image* {
            auto* anImage = new MemoryImage();
            anImage->Create(kTexture, kTexture);
            for (int y = 0; y < kTexture; y++)
                for (int x = 0; x < kTexture; x++)
                    anImage->GetPixels()[y * kTexture + x] = DiscTexel(x, y);
            anImage->MarkPixelsChanged();
            return anImage;
        };
        mManager.mAtlasMaker = [] { return new MemoryImage(); };
        mManager.Configure(1, 0, false);
        mManager.OpenFile(aPath);
        std::remove(aPath.c_str());
        mManager.CreateAtlases("", 64, 64, 0, 0.1f);
        mManager.StopAll();
        for (int i = 0; i < kEmitters; i++)
        {
            MP_Emitter* e = mManager.GetEmitter(mManager.Duplicate(mManager.FindEmitter("bench")));
            e->SetState(MP_Emitter::kRunning);
            e->SetLoopMode(1);
            e->SetPosition(80.0f + (i % 5) * 210, 100.0f + (i / 5) * 180, 0);
            mEmitters.push_back(e);
        }
        for (int i = 0; i < 150; i++)
            mManager.UpdateAll(16);
    }
    int Live() const
    {
        int n = 0;
        for (MP_Emitter* e : mEmitters)
            n += e->GetHandle()->GetLiveCount();
        return n;
    }
    MP_Manager mManager;
    std::vector<MP_Emitter*> mEmitters;
};

Scene& TheScene()
{
    static Scene aScene;
    return aScene;
}

void ParticlesOurs(benchmark::State& state)
{
    Scene& s = TheScene();
    MemoryImage aScreen;
    aScreen.Create(kWidth, kHeight);
    for (auto _ : state)
    {
        s.mManager.UpdateAll(16);
        Graphics g(&aScreen);
        gParticleGraphics = &g;
        int n = 0;
        for (MP_Emitter* e : s.mEmitters)
            n += e->Render(-1);
        gParticleGraphics = nullptr;
        benchmark::DoNotOptimize(n);
    }
    benchmark::DoNotOptimize(aScreen.GetPixels()[kWidth * 300 + 300]);
    state.counters["live"] = s.Live();
    double aPixels = 0;
    for (MP_Emitter* e : s.mEmitters)
        for (const Particle& p : e->GetHandle()->GetParticles(0))
            aPixels += p.mSize * p.mSize;
    state.counters["pixels"] = aPixels;
    state.SetItemsProcessed(state.iterations() * s.Live());
}

void ParticlesPeer(benchmark::State& state)
{
    Scene& s = TheScene();
    SDL_Surface* aSurface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* aRenderer = aSurface != nullptr ? SDL_CreateSoftwareRenderer(aSurface) : nullptr;
    if (aRenderer == nullptr)
    {
        state.SkipWithError("no software renderer");
        return;
    }
    SDL_Texture* aTexture =
        SDL_CreateTexture(aRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTexture, kTexture);
    std::vector<uint32_t> aTexels(kTexture * kTexture);
    for (int y = 0; y < kTexture; y++)
        for (int x = 0; x < kTexture; x++)
            aTexels[static_cast<size_t>(y * kTexture + x)] = DiscTexel(x, y);
    SDL_UpdateTexture(aTexture, nullptr, aTexels.data(), kTexture * 4);
    SDL_SetTextureBlendMode(aTexture, SDL_BLENDMODE_BLEND);
    std::vector<SDL_Vertex> aVertices;
    std::vector<int> anIndices;
    for (auto _ : state)
    {
        s.mManager.UpdateAll(16);
        for (MP_Emitter* e : s.mEmitters)
        {
            aVertices.clear();
            anIndices.clear();
            for (const Particle& p : e->GetHandle()->GetParticles(0))
            {
                float c[8];
                ParticleEmitter::GetCorners(p, c);
                SDL_Color aColor{static_cast<Uint8>(p.mColor >> 16), static_cast<Uint8>(p.mColor >> 8),
                                 static_cast<Uint8>(p.mColor), static_cast<Uint8>(p.mColor >> 24)};
                int aBase = static_cast<int>(aVertices.size());
                const float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int k = 0; k < 4; k++)
                    aVertices.push_back({{c[2 * k], c[2 * k + 1]}, aColor, {kUV[k][0], kUV[k][1]}});
                for (int k : {0, 1, 3, 1, 2, 3})
                    anIndices.push_back(aBase + k);
            }
            SDL_RenderGeometry(aRenderer, aTexture, aVertices.data(), static_cast<int>(aVertices.size()),
                               anIndices.data(), static_cast<int>(anIndices.size()));
        }
        SDL_RenderFlush(aRenderer);
    }
    benchmark::DoNotOptimize(static_cast<uint32_t*>(aSurface->pixels)[kWidth * 300 + 300]);
    state.counters["live"] = s.Live();
    state.SetItemsProcessed(state.iterations() * s.Live());
    SDL_DestroyTexture(aTexture);
    SDL_DestroyRenderer(aRenderer);
    SDL_FreeSurface(aSurface);
}

} // namespace

BENCHMARK(ParticlesOurs)->Name("particles_20x500_software/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ParticlesPeer)->Name("particles_20x500_software/peer")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
