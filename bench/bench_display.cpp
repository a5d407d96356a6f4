// The 3-D device's overhead: 1000 textured, blended 64 x 64 quads drawn
// through our device against the same quads sent straight to
// SDL_RenderGeometry on the same renderer (SDL's OpenGL renderer on the
// offscreen video driver when it is there, else the software renderer), by
// the wall clock after a warm-up frame and a picture check. Each frame ends
// with a one-pixel read-back so that the renderer's queued work is in the
// time.
//
// A measurement without a peer (both sides ours, so no ratio): the surface
// renderers' blits beside the memory image's blits of the same picture, on a
// 32-bit and a 5-6-5 display.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchCheck.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/video/Device3D.h"
#include "platform/video/DisplayDevice.h"
#include "platform/window/Window.h"

using namespace Vorn;
using namespace Vorn::Platform;

namespace
{

constexpr int kQuads = 1000;
constexpr int kSize = 64;
constexpr int kTarget = 512;

struct Stage
{
    std::unique_ptr<Window> mWindow;
    DisplayDevice* mDisplay = nullptr;

    bool Start()
    {
        if (mDisplay != nullptr)
            return true;
        WindowDesc aDesc;
        aDesc.mTitle = L"bench";
        aDesc.mClientWidth = kTarget;
        aDesc.mClientHeight = kTarget;
        mWindow = Window::Create(aDesc, nullptr);
        if (mWindow == nullptr || DisplayFailed(DisplayDevice::Create(DisplayBackend::Sdl, mDisplay)))
            return false;
        return !DisplayFailed(mDisplay->SetCooperativeLevel(mWindow.get(), kCooperativeNormal));
    }

    // Before the window system's statics go at exit.
    void Stop()
    {
        if (mDisplay != nullptr)
            mDisplay->Release();
        mDisplay = nullptr;
        mWindow.reset();
    }
};

Stage& TheStage()
{
    static Stage aStage;
    return aStage;
}

std::vector<uint32_t> Texels()
{
    std::vector<uint32_t> aTexels(kSize * kSize);
    for (int i = 0; i < kSize * kSize; ++i)
        aTexels[size_t(i)] = (uint32_t(i & 0xFF) << 24) | 0x00FF8040u;
    return aTexels;
}

float QuadX(int i) { return float((i * 37) % (kTarget - kSize)); }
float QuadY(int i) { return float((i * 53) % (kTarget - kSize)); }

constexpr uint32_t kBackground = 0xFF204060u;

// Our 3-D device drawing the frame: cleared, then the quads one strip each.
struct DeviceSide
{
    std::unique_ptr<Device3D> mDevice;
    std::unique_ptr<Texture3D> mTexture;
    std::string mError;

    DeviceSide()
    {
        mDevice = CreateDevice3D(TheStage().mDisplay, kTarget, kTarget, &mError);
        if (mDevice == nullptr)
            return;
        mDevice->CreateTexture(kSize, kSize, kTextureA8R8G8B8, mTexture);
        std::vector<uint32_t> aTexels = Texels();
        mDevice->UploadTexture(mTexture.get(), aTexels.data(), kSize * 4);
    }
    void Draw()
    {
        mDevice->BeginScene();
        mDevice->Clear(kBackground);
        mDevice->SetBlend(Blend3D::SrcAlpha, Blend3D::InvSrcAlpha);
        mDevice->SetTexture(mTexture.get());
        for (int i = 0; i < kQuads; ++i)
        {
            float x = QuadX(i) - 0.5f, y = QuadY(i) - 0.5f;
            Vertex3D aQuad[4];
            const float aCorners[4][4] = {{x, y, 0, 0}, {x, y + kSize, 0, 1}, {x + kSize, y, 1, 0}, {x + kSize, y + kSize, 1, 1}};
            for (int k = 0; k < 4; ++k)
            {
                aQuad[k].mX = aCorners[k][0];
                aQuad[k].mY = aCorners[k][1];
                aQuad[k].mU = aCorners[k][2];
                aQuad[k].mV = aCorners[k][3];
                aQuad[k].mDiffuse = 0xFFFFFFFF;
            }
            mDevice->DrawPrimitive(Primitive3D::TriangleStrip, aQuad, 4);
        }
        mDevice->EndScene();
    }
    void Read(const SurfaceRect& theRect, uint32_t* theArgb) { mDevice->ReadPixels(theRect, theArgb); }
};

// The same frame sent straight to SDL_RenderGeometry on the same renderer.
struct GeometrySide
{
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTarget = nullptr;
    SDL_Texture* mTexture = nullptr;

    GeometrySide()
    {
        mRenderer = static_cast<SDL_Renderer*>(TheStage().mDisplay->GetNativeRenderer());
        if (mRenderer == nullptr)
            return;
        mTarget = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kTarget, kTarget);
        mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSize, kSize);
        std::vector<uint32_t> aTexels = Texels();
        SDL_UpdateTexture(mTexture, nullptr, aTexels.data(), kSize * 4);
        SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_BLEND);
    }
    ~GeometrySide()
    {
        if (mTexture != nullptr)
            SDL_DestroyTexture(mTexture);
        if (mTarget != nullptr)
            SDL_DestroyTexture(mTarget);
        if (mRenderer != nullptr)
            SDL_SetRenderTarget(mRenderer, nullptr);
    }
    void Draw()
    {
        SDL_SetRenderTarget(mRenderer, mTarget);
        SDL_SetRenderDrawColor(mRenderer, Uint8(kBackground >> 16), Uint8(kBackground >> 8), Uint8(kBackground), 255);
        SDL_RenderClear(mRenderer);
        const int anIndices[6] = {0, 1, 2, 1, 2, 3};
        for (int i = 0; i < kQuads; ++i)
        {
            float x = QuadX(i), y = QuadY(i);
            SDL_Vertex aQuad[4] = {{{x, y}, {255, 255, 255, 255}, {0, 0}},
                                   {{x, y + kSize}, {255, 255, 255, 255}, {0, 1}},
                                   {{x + kSize, y}, {255, 255, 255, 255}, {1, 0}},
                                   {{x + kSize, y + kSize}, {255, 255, 255, 255}, {1, 1}}};
            SDL_RenderGeometry(mRenderer, mTexture, aQuad, 4, anIndices, 6);
        }
        SDL_RenderFlush(mRenderer);
    }
    void Read(const SurfaceRect& theRect, uint32_t* theArgb)
    {
        SDL_Rect aRect{theRect.mLeft, theRect.mTop, theRect.mRight - theRect.mLeft, theRect.mBottom - theRect.mTop};
        SDL_RenderReadPixels(mRenderer, &aRect, SDL_PIXELFORMAT_ARGB8888, theArgb, aRect.w * 4);
    }
};

// Before timing: one frame on both sides, the pixels either side changed
// compared. Both end on the same renderer, so they should agree but for the
// half-pixel shift our device makes to SDL's pixel centres.
template <class Side>
std::vector<uint32_t> Frame(Side& theSide)
{
    theSide.Draw();
    std::vector<uint32_t> aPixels(size_t(kTarget) * kTarget);
    theSide.Read(SurfaceRect{0, 0, kTarget, kTarget}, aPixels.data());
    return aPixels;
}

bool CheckDevicePair(benchmark::State& state, DeviceSide& theOurs, GeometrySide& thePeer)
{
    const std::vector<uint32_t> a = Frame(theOurs);
    const std::vector<uint32_t> b = Frame(thePeer);
    return BenchCheck::CheckOnColor(state, "device_textured_quads", a.data(), b.data(), a.size(), 2, 0.99,
                                    kBackground, "the same renderer draws both");
}

// Times whole frames by the wall clock (the renderer may draw on threads of
// its own), after a warm-up frame; each frame ends with a one-pixel read-back
// so that the renderer's queued work is in the time.
template <class Side>
void TimeFrames(benchmark::State& state, Side& theSide)
{
    uint32_t aPixel = 0;
    theSide.Draw();
    theSide.Read(SurfaceRect{0, 0, 1, 1}, &aPixel);
    for (auto _ : state)
    {
        theSide.Draw();
        theSide.Read(SurfaceRect{0, 0, 1, 1}, &aPixel);
    }
    benchmark::DoNotOptimize(aPixel);
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void DeviceQuadsPair(benchmark::State& state, bool theOurs)
{
    if (!TheStage().Start())
    {
        state.SkipWithError("no SDL window");
        return;
    }
    DeviceSide anOurs;
    if (anOurs.mDevice == nullptr)
    {
        state.SkipWithError(anOurs.mError.c_str());
        return;
    }
    GeometrySide aPeer;
    if (aPeer.mRenderer == nullptr)
    {
        state.SkipWithError("no renderer");
        return;
    }
    if (!CheckDevicePair(state, anOurs, aPeer))
        return;
    if (theOurs)
        TimeFrames(state, anOurs);
    else
        TimeFrames(state, aPeer);
}

void DeviceQuads(benchmark::State& state) { DeviceQuadsPair(state, true); }
void GeometryQuads(benchmark::State& state) { DeviceQuadsPair(state, false); }

// Surface renderers against the memory image's blits: a 256 x 256 picture
// with alpha (opaque, transparent and partial runs) blitted 16 times onto a
// 1024 x 768 opaque destination, per display format.
struct BlitStage
{
    DDInterface* mDisplay = nullptr;
    DDImage* mSurfaceTarget = nullptr;
    MemoryImage* mMemoryTarget = nullptr;
    DDImage* mSource = nullptr;

    bool Start(int32_t theDepth)
    {
        Stop();
        SelectDisplayBackend(DisplayBackend::Memory);
        MemoryDisplayConfig aConfig;
        aConfig.mDesktopDepth = theDepth;
        ResetMemoryDisplay(aConfig);
        mDisplay = new DDInterface(nullptr);
        mDisplay->mWidth = 64;
        mDisplay->mHeight = 64;
        if (mDisplay->Init(nullptr, true) != kDDResultOk)
            return false;
        std::vector<uint32_t> aPixels(1024 * 768, 0xFF204060u);
        mSurfaceTarget = new DDImage(mDisplay);
        mSurfaceTarget->SetPixels(aPixels.data(), 1024, 768, true);
        mMemoryTarget = new MemoryImage();
        mMemoryTarget->SetPixels(aPixels.data(), 1024, 768, true);
        std::vector<uint32_t> aSprite(256 * 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
            {
                int r2 = (x - 128) * (x - 128) + (y - 128) * (y - 128);
                uint32_t a = r2 < 90 * 90 ? 255u : r2 < 120 * 120 ? uint32_t(255 - (r2 - 8100) * 255 / 6300) : 0u;
                aSprite[size_t(y) * 256 + x] = (a << 24) | uint32_t(x << 16) | uint32_t(y << 8) | 0x80u;
            }
        mSource = new DDImage(mDisplay);
        mSource->SetPixels(aSprite.data(), 256, 256, true);
        return mSurfaceTarget->GetSurface() != nullptr;
    }

    void Stop()
    {
        delete mSource;
        delete mSurfaceTarget;
        delete mMemoryTarget;
        delete mDisplay;
        mSource = nullptr;
        mSurfaceTarget = nullptr;
        mMemoryTarget = nullptr;
        mDisplay = nullptr;
    }
};

void BlitsOnto(benchmark::State& state, bool theSurface, int32_t theDepth)
{
    BlitStage aStage;
    if (!aStage.Start(theDepth))
    {
        state.SkipWithError("no surface");
        return;
    }
    Image* aTarget = theSurface ? static_cast<Image*>(aStage.mSurfaceTarget) : aStage.mMemoryTarget;
    for (auto _ : state)
        for (int i = 0; i < 16; ++i)
            aTarget->Blit(aStage.mSource, (i * 61) % 760, (i * 37) % 500, Rect(0, 0, 256, 256), gColorWhite, 0);
    state.SetItemsProcessed(state.iterations() * 16 * 256 * 256);
    aStage.Stop();
    SelectDisplayBackend(DisplayBackend::Default);
}

void SurfaceBlit32(benchmark::State& state) { BlitsOnto(state, true, 32); }
void MemoryBlit32(benchmark::State& state) { BlitsOnto(state, false, 32); }
void SurfaceBlit565(benchmark::State& state) { BlitsOnto(state, true, 16); }
void MemoryBlit565(benchmark::State& state) { BlitsOnto(state, false, 16); }

} // namespace

BENCHMARK(SurfaceBlit32)->Name("surface_blit_32/surface");
BENCHMARK(MemoryBlit32)->Name("surface_blit_32/memory_image");
BENCHMARK(SurfaceBlit565)->Name("surface_blit_565/surface");
BENCHMARK(MemoryBlit565)->Name("surface_blit_565/memory_image");
BENCHMARK(DeviceQuads)->Name("device_textured_quads/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GeometryQuads)->Name("device_textured_quads/peer")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // The GPU-like renderer headless; the software one where it is missing.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_VIDEO);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheStage().Stop();
    return 0;
}
