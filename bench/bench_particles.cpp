// Particles stepped by one 16 ms frame and drawn in software into a 1024 x
// 768 picture through Graphics (ours), beside the same particles, stepped
// the same way, drawn with SDL_RenderGeometry on SDL's software renderer
// into a surface of the same size (peer). One batch per particle type on
// both sides, additive types added on both, onto an opaque screen. Before
// timing both draw the same particles once and the pixels either side
// changed are compared.
//
// particles_20x500_software: 20 emitters of 500 living particles each, 16
// pixels wide at birth and 8 at death (about 1.5 million pixels a frame).
// particles_game_effects: a busy frame of the game's own effects from
// content/particles/particles_pak.ptc (fireworks, a cup, trails, bubbles,
// sparkles, hints) at their own sizes, every texture a stand-in disc.
// The peer draws from the same atlases and frames as ours.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "BenchCheck.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/Rasterizer.h"
#include "game/app/GameGlobals.h"
#include "game/scene/ParticleManager.h"

namespace
{

using namespace Vorn;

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

struct Placed
{
    const char* mName;
    float mX, mY;
};

// A manager with its warm emitters, shared by both sides of a case.
struct Scene
{
    // theReplay > 0: the effects that do not loop are started again every
    // theReplay frames (and the others loop as their file says); 0: every
    // effect loops for ever.
    Scene(const std::string& theText, const std::vector<Placed>& theEmitters, int theWarmFrames, int theReplay)
        : mReplay(theReplay), mPlaces(theEmitters)
    {
        InitRasterizerTable();
        gScale = 1.0f;
        // The manager reads files only; the text goes through a file of
        // this run's own.
        std::string aPath = "/tmp/vorn_bench_particles_" + std::to_string(getpid()) + ".ptc";
        std::ofstream(aPath) << theText;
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
        mManager.CreateAtlases("", 256, 256, 0, 0.1f);
        mManager.StopAll();
        for (const Placed& aPlace : theEmitters)
        {
            MP_Emitter* e = mManager.GetEmitter(mManager.Duplicate(mManager.FindEmitter(aPlace.mName)));
            if (e == nullptr)
                continue;
            e->SetState(MP_Emitter::kRunning);
            e->SetLoopMode(theReplay > 0 ? ParticleEmitter::kLoopFromFile : ParticleEmitter::kLoopForever);
            e->SetPosition(aPlace.mX, aPlace.mY, 0);
            mEmitters.push_back(e);
        }
        for (int i = 0; i < theWarmFrames; i++)
            Frame();
    }
    // One 16 ms frame.
    void Frame()
    {
        if (mReplay > 0 && ++mFrame % mReplay == 0)
            for (size_t i = 0; i < mEmitters.size(); i++)
                if (!mEmitters[i]->GetHandle()->GetEffect().mLoop)
                {
                    mEmitters[i]->Move(mPlaces[i].mX, mPlaces[i].mY, 0, true);
                    mEmitters[i]->SetState(MP_Emitter::kRunning);
                }
        mManager.UpdateAll(16);
    }
    int Live() const
    {
        int n = 0;
        for (MP_Emitter* e : mEmitters)
            n += e->GetHandle()->GetLiveCount();
        return n;
    }
    double Pixels() const
    {
        double aPixels = 0;
        for (MP_Emitter* e : mEmitters)
            for (int j = 0; j < e->GetHandle()->GetTypeCount(); j++)
                for (const Particle& p : e->GetHandle()->GetParticles(j))
                    aPixels += p.mSize * p.mSize;
        return aPixels;
    }
    int mReplay;
    int mFrame = 0;
    std::vector<Placed> mPlaces;
    MP_Manager mManager;
    std::vector<MP_Emitter*> mEmitters;
};

Scene& TwentyEmitters()
{
    static Scene aScene = [] {
        std::vector<Placed> aPlaces;
        for (int i = 0; i < 20; i++)
            aPlaces.push_back({"bench", 80.0f + (i % 5) * 210, 100.0f + (i / 5) * 180});
        return Scene(kFile, aPlaces, 150, 0);
    }();
    return aScene;
}

Scene& GameEffects()
{
    static Scene aScene = [] {
        std::ifstream aFile(std::string(VORN_SOURCE_DIR) + "/content/particles/particles_pak.ptc");
        std::stringstream aText;
        aText << aFile.rdbuf();
        // Two fireworks and a cup over the board (started again every 90
        // frames), two trails, hints, bubbles and sparkles: more than the
        // game shows at once.
        std::vector<Placed> aPlaces = {{"win_fireworks", 700, 220}, {"win_fireworks", 300, 260},
                                       {"receive_cup", 512, 300},   {"item_trail", 400, 500},
                                       {"collect", 600, 450},       {"hint_on", 200, 600},
                                       {"help_particles", 850, 600}, {"bubbles", 120, 740},
                                       {"bubbles", 900, 750},       {"sparkles", 512, 330}};
        return Scene(aText.str(), aPlaces, 40, 90);
    }();
    return aScene;
}

// Both sides draw on an opaque screen of this colour, as a game's frame is.
constexpr uint32_t kScreen = 0xFF102040u;

// Our side: the emitters drawn through Graphics onto a memory image.
struct OursSide
{
    MemoryImage mScreen;

    OursSide()
    {
        std::vector<uint32_t> aPixels(size_t(kWidth) * kHeight, kScreen);
        mScreen.SetPixels(aPixels.data(), kWidth, kHeight, true);
    }
    int Draw(Scene& s)
    {
        Graphics g(&mScreen);
        gParticleGraphics = &g;
        int n = 0;
        for (MP_Emitter* e : s.mEmitters)
            n += e->Render(-1);
        gParticleGraphics = nullptr;
        return n;
    }
    std::vector<uint32_t> Pixels() { return {mScreen.GetPixels(), mScreen.GetPixels() + kWidth * kHeight}; }
};

// The peer: the same particles, one SDL_RenderGeometry batch per particle
// type, on SDL's software renderer, from the same atlases and frames.
struct PeerSide
{
    SDL_Surface* mSurface = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    std::vector<SDL_Texture*> mAtlases; // by atlas index
    std::vector<SDL_Vertex> mVertices;
    std::vector<int> mIndices;

    PeerSide()
    {
        mSurface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        mRenderer = mSurface != nullptr ? SDL_CreateSoftwareRenderer(mSurface) : nullptr;
        if (mRenderer == nullptr)
            return;
        SDL_FillRect(mSurface, nullptr, kScreen);
    }
    // The SDL texture of an atlas, made from its pixels on first use.
    SDL_Texture* Atlas(Scene& s, int theIndex)
    {
        if (theIndex < 0)
            return nullptr;
        if (size_t(theIndex) >= mAtlases.size())
            mAtlases.resize(size_t(theIndex) + 1, nullptr);
        SDL_Texture*& aTexture = mAtlases[size_t(theIndex)];
        MP_Atlas_WRAP* anAtlas = s.mManager.GetAtlas(theIndex);
        auto* anImage = anAtlas != nullptr ? dynamic_cast<MemoryImage*>(anAtlas->GetImage()) : nullptr;
        if (aTexture == nullptr && anImage != nullptr)
        {
            aTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         anImage->mWidth, anImage->mHeight);
            SDL_UpdateTexture(aTexture, nullptr, anImage->GetPixels(), anImage->mWidth * 4);
        }
        return aTexture;
    }
    ~PeerSide()
    {
        for (SDL_Texture* aTexture : mAtlases)
            if (aTexture != nullptr)
                SDL_DestroyTexture(aTexture);
        if (mRenderer != nullptr)
            SDL_DestroyRenderer(mRenderer);
        if (mSurface != nullptr)
            SDL_FreeSurface(mSurface);
    }
    void Draw(Scene& s)
    {
        for (MP_Emitter* e : s.mEmitters)
            for (int j = e->GetHandle()->GetTypeCount() - 1; j >= 0; j--)
            {
                const ParticleTypeDef& aType = e->GetHandle()->GetType(j);
                MP_FrameList* aList = s.mManager.GetFrameList(aType.mTextureId);
                if (aList == nullptr || aList->GetFrameCount() == 0)
                    continue;
                SDL_Texture* aTexture = Atlas(s, aList->mAtlasIndex);
                if (aTexture == nullptr)
                    continue;
                mVertices.clear();
                mIndices.clear();
                for (const Particle& p : e->GetHandle()->GetParticles(j))
                {
                    float c[8];
                    ParticleEmitter::GetCorners(p, c);
                    SDL_Color aColor{static_cast<Uint8>(p.mColor >> 16), static_cast<Uint8>(p.mColor >> 8),
                                     static_cast<Uint8>(p.mColor), static_cast<Uint8>(p.mColor >> 24)};
                    const MP_Frame_WRAP* aFrame = aList->GetFrame(p.mFrame);
                    const ParticleTexture& t = (aFrame != nullptr ? aFrame : aList->GetFrame(0))->GetTexture();
                    const float aUV[4][2] = {{t.mLeft, t.mTop}, {t.mRight, t.mTop}, {t.mRight, t.mBottom},
                                             {t.mLeft, t.mBottom}};
                    int aBase = static_cast<int>(mVertices.size());
                    for (int k = 0; k < 4; k++)
                        mVertices.push_back({{c[2 * k], c[2 * k + 1]}, aColor, {aUV[k][0], aUV[k][1]}});
                    for (int k : {0, 1, 3, 1, 2, 3})
                        mIndices.push_back(aBase + k);
                }
                SDL_SetTextureBlendMode(aTexture, aType.mIntensive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
                SDL_RenderGeometry(mRenderer, aTexture, mVertices.data(), static_cast<int>(mVertices.size()),
                                   mIndices.data(), static_cast<int>(mIndices.size()));
            }
        SDL_RenderFlush(mRenderer);
    }
    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> aPixels(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; y++)
            std::memcpy(&aPixels[size_t(y) * kWidth], static_cast<uint8_t*>(mSurface->pixels) + y * mSurface->pitch,
                        kWidth * 4);
        return aPixels;
    }
};

// Before timing: both sides draw the scene's particles as they stand, once,
// and the pixels either side changed are compared. The particles are small
// turned quads over a soft disc, which the two samplers place a pixel apart
// at their edges.
bool CheckScene(benchmark::State& state, const char* theCase, Scene& s)
{
    OursSide anOurs;
    PeerSide aPeer;
    if (aPeer.mRenderer == nullptr)
    {
        state.SkipWithError("no software renderer");
        return false;
    }
    anOurs.Draw(s);
    aPeer.Draw(s);
    const std::vector<uint32_t> a = anOurs.Pixels(), b = aPeer.Pixels();
    return BenchCheck::CheckOnColor(state, theCase, a.data(), b.data(), a.size(), 16, 0.95, kScreen,
                                    "the samplers place texels and edges differently and round their blends", false,
                                    kWidth);
}

// Times one side stepping and drawing the scene, after the check.
template <class Side>
void TimeSide(benchmark::State& state, const char* theCase, Scene& s)
{
    if (!CheckScene(state, theCase, s))
        return;
    Side aSide;
    for (auto _ : state)
    {
        s.Frame();
        aSide.Draw(s);
    }
    benchmark::DoNotOptimize(aSide.Pixels()[kWidth * 300 + 300]);
    state.counters["live"] = s.Live();
    state.counters["pixels"] = s.Pixels();
    state.SetItemsProcessed(state.iterations() * s.Live());
}

// The two halves of a frame of ours apart: stepping the emitters, and
// drawing the same particles again and again.
void TwentyStep(benchmark::State& state)
{
    Scene& s = TwentyEmitters();
    for (auto _ : state)
        s.Frame();
    state.SetItemsProcessed(state.iterations() * s.Live());
}

void TwentyDraw(benchmark::State& state)
{
    Scene& s = TwentyEmitters();
    OursSide aSide;
    for (auto _ : state)
        benchmark::DoNotOptimize(aSide.Draw(s));
    state.SetItemsProcessed(state.iterations() * s.Live());
}

void TwentyOurs(benchmark::State& state) { TimeSide<OursSide>(state, "particles_20x500_software", TwentyEmitters()); }
void TwentyPeer(benchmark::State& state) { TimeSide<PeerSide>(state, "particles_20x500_software", TwentyEmitters()); }
void GameOurs(benchmark::State& state) { TimeSide<OursSide>(state, "particles_game_effects", GameEffects()); }
void GamePeer(benchmark::State& state) { TimeSide<PeerSide>(state, "particles_game_effects", GameEffects()); }

} // namespace

BENCHMARK(TwentyOurs)->Name("particles_20x500_software/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TwentyPeer)->Name("particles_20x500_software/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(TwentyStep)->Name("particles_20x500_step")->Unit(benchmark::kMillisecond);
BENCHMARK(TwentyDraw)->Name("particles_20x500_draw")->Unit(benchmark::kMillisecond);
BENCHMARK(GameOurs)->Name("particles_game_effects/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(GamePeer)->Name("particles_game_effects/peer")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
