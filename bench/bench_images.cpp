// Software image drawing beside SDL2's surface blitters and pixman, on
// 1024 x 768 32-bit destinations: the normal alpha blit of a 256 x 256 sprite
// with mixed alpha (onto opaque and onto translucent destinations), the
// additive blit, an opaque and a translucent colour fill, a rotated bilinear blit, and the fast and
// smooth stretches. Each case is a pair "<case>/ours" and "<case>/peer".
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "framework/graphics/MemoryImage.h"

using namespace Vorn;

namespace
{

constexpr int kDestWidth = 1024;
constexpr int kDestHeight = 768;
constexpr int kSprite = 256;
constexpr int kX = 300;
constexpr int kY = 200;

// A disc: opaque in the middle, a ring of partial alpha, transparent corners.
std::vector<uint32_t> MakeSprite()
{
    std::vector<uint32_t> aPixels(size_t(kSprite * kSprite));
    std::mt19937 aRandom(7);
    for (int y = 0; y < kSprite; y++)
        for (int x = 0; x < kSprite; x++)
        {
            double d = std::hypot(x - 127.5, y - 127.5);
            uint32_t a = d < 80 ? 255 : (d < 128 ? uint32_t(255 * (128 - d) / 48) : 0);
            aPixels[size_t(y * kSprite + x)] = (a << 24) | (aRandom() & 0xFFFFFF);
        }
    return aPixels;
}

std::vector<uint32_t> MakeDest(uint32_t theAlpha)
{
    std::vector<uint32_t> aPixels(size_t(kDestWidth) * kDestHeight);
    std::mt19937 aRandom(9);
    for (uint32_t& p : aPixels)
        p = (theAlpha << 24) | (aRandom() & 0xFFFFFF);
    return aPixels;
}

std::vector<uint32_t> Premultiply(const std::vector<uint32_t>& thePixels)
{
    std::vector<uint32_t> aResult(thePixels.size());
    for (size_t i = 0; i < thePixels.size(); i++)
    {
        uint32_t p = thePixels[i], a = p >> 24;
        uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
        aResult[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return aResult;
}

// Our images.
struct Ours
{
    MemoryImage mSprite;
    MemoryImage mDest;

    explicit Ours(uint32_t theDestAlpha)
    {
        std::vector<uint32_t> aSprite = MakeSprite();
        mSprite.SetPixels(aSprite.data(), kSprite, kSprite, true);
        std::vector<uint32_t> aDest = MakeDest(theDestAlpha);
        mDest.SetPixels(aDest.data(), kDestWidth, kDestHeight, true);
    }
};

// SDL surfaces over our own pixel arrays.
struct SdlPair
{
    std::vector<uint32_t> mSpritePixels = MakeSprite();
    std::vector<uint32_t> mDestPixels;
    SDL_Surface* mSprite;
    SDL_Surface* mDest;

    SdlPair(uint32_t theDestAlpha, SDL_BlendMode theMode) : mDestPixels(MakeDest(theDestAlpha))
    {
        mSprite = SDL_CreateRGBSurfaceWithFormatFrom(mSpritePixels.data(), kSprite, kSprite, 32, kSprite * 4,
                                                     SDL_PIXELFORMAT_ARGB8888);
        mDest = SDL_CreateRGBSurfaceWithFormatFrom(mDestPixels.data(), kDestWidth, kDestHeight, 32, kDestWidth * 4,
                                                   SDL_PIXELFORMAT_ARGB8888);
        SDL_SetSurfaceBlendMode(mSprite, theMode);
    }
    ~SdlPair()
    {
        SDL_FreeSurface(mSprite);
        SDL_FreeSurface(mDest);
    }
};

// pixman images over premultiplied copies.
struct PixmanPair
{
    std::vector<uint32_t> mSpritePixels = Premultiply(MakeSprite());
    std::vector<uint32_t> mDestPixels;
    pixman_image_t* mSprite;
    pixman_image_t* mDest;

    explicit PixmanPair(uint32_t theDestAlpha) : mDestPixels(Premultiply(MakeDest(theDestAlpha)))
    {
        mSprite = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, mSpritePixels.data(), kSprite * 4);
        mDest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kDestWidth, kDestHeight, mDestPixels.data(),
                                         kDestWidth * 4);
    }
    ~PixmanPair()
    {
        pixman_image_unref(mSprite);
        pixman_image_unref(mDest);
    }
};

void SetItems(benchmark::State& theState, int64_t thePixelsPerIteration)
{
    theState.SetItemsProcessed(int64_t(theState.iterations()) * thePixelsPerIteration);
}

// --- normal alpha blit ------------------------------------------------------

void AlphaBlitOurs(benchmark::State& theState, uint32_t theDestAlpha)
{
    Ours anOurs(theDestAlpha);
    for (auto _ : theState)
    {
        anOurs.mDest.Blit(&anOurs.mSprite, kX, kY, Rect(0, 0, kSprite, kSprite), gColorWhite, DRAWMODE_NORMAL);
        benchmark::DoNotOptimize(anOurs.mDest.mBits);
    }
    SetItems(theState, kSprite * kSprite);
}

void AlphaBlitSdl(benchmark::State& theState, uint32_t theDestAlpha, SDL_BlendMode theMode)
{
    SdlPair aPair(theDestAlpha, theMode);
    for (auto _ : theState)
    {
        SDL_Rect aDest{kX, kY, kSprite, kSprite};
        SDL_BlitSurface(aPair.mSprite, nullptr, aPair.mDest, &aDest);
        benchmark::DoNotOptimize(aPair.mDestPixels.data());
    }
    SetItems(theState, kSprite * kSprite);
}

void BlitPixman(benchmark::State& theState, uint32_t theDestAlpha, pixman_op_t theOp)
{
    PixmanPair aPair(theDestAlpha);
    for (auto _ : theState)
    {
        pixman_image_composite32(theOp, aPair.mSprite, nullptr, aPair.mDest, 0, 0, 0, 0, kX, kY, kSprite, kSprite);
        benchmark::DoNotOptimize(aPair.mDestPixels.data());
    }
    SetItems(theState, kSprite * kSprite);
}

void AdditiveBlitOurs(benchmark::State& theState)
{
    Ours anOurs(255);
    for (auto _ : theState)
    {
        anOurs.mDest.Blit(&anOurs.mSprite, kX, kY, Rect(0, 0, kSprite, kSprite), gColorWhite, DRAWMODE_ADDITIVE);
        benchmark::DoNotOptimize(anOurs.mDest.mBits);
    }
    SetItems(theState, kSprite * kSprite);
}

// --- colour fill ------------------------------------------------------------

void FillOurs(benchmark::State& theState)
{
    Ours anOurs(255);
    for (auto _ : theState)
    {
        anOurs.mDest.FillRect(Rect(0, 0, kDestWidth, kDestHeight), Color(20, 60, 120), DRAWMODE_NORMAL);
        benchmark::DoNotOptimize(anOurs.mDest.mBits);
    }
    SetItems(theState, kDestWidth * kDestHeight);
}

void FillSdl(benchmark::State& theState)
{
    SdlPair aPair(255, SDL_BLENDMODE_NONE);
    for (auto _ : theState)
    {
        SDL_FillRect(aPair.mDest, nullptr, 0xFF143C78);
        benchmark::DoNotOptimize(aPair.mDestPixels.data());
    }
    SetItems(theState, kDestWidth * kDestHeight);
}

void FillTranslucentOurs(benchmark::State& theState)
{
    Ours anOurs(255);
    for (auto _ : theState)
    {
        anOurs.mDest.FillRect(Rect(0, 0, kDestWidth, kDestHeight), Color(20, 60, 120, 100), DRAWMODE_NORMAL);
        benchmark::DoNotOptimize(anOurs.mDest.mBits);
    }
    SetItems(theState, kDestWidth * kDestHeight);
}

void FillTranslucentPixman(benchmark::State& theState)
{
    PixmanPair aPair(255);
    // 16-bit premultiplied channels of (20, 60, 120) at alpha 100.
    pixman_color_t aColor{uint16_t(20 * 100 / 255 * 257), uint16_t(60 * 100 / 255 * 257),
                          uint16_t(120 * 100 / 255 * 257), uint16_t(100 * 257)};
    pixman_rectangle16_t aRect{0, 0, kDestWidth, kDestHeight};
    for (auto _ : theState)
    {
        pixman_image_fill_rectangles(PIXMAN_OP_OVER, aPair.mDest, &aColor, 1, &aRect);
        benchmark::DoNotOptimize(aPair.mDestPixels.data());
    }
    SetItems(theState, kDestWidth * kDestHeight);
}

// --- rotated bilinear blit ---------------------------------------------------

constexpr double kAngle = 0.5;

int RotatedArea()
{
    RectD aBounds;
    ComputeRotatedBounds(float(kX), float(kY), Rect(0, 0, kSprite, kSprite), Rect(0, 0, kDestWidth, kDestHeight),
                         kAngle, 128.0f, 128.0f, aBounds);
    return int(aBounds.mWidth * aBounds.mHeight);
}

void RotatedOurs(benchmark::State& theState)
{
    Ours anOurs(255);
    for (auto _ : theState)
    {
        anOurs.mDest.BlitRotated(&anOurs.mSprite, float(kX), float(kY), Rect(0, 0, kSprite, kSprite),
                                 Rect(0, 0, kDestWidth, kDestHeight), gColorWhite, DRAWMODE_NORMAL, kAngle, 128.0f,
                                 128.0f);
        benchmark::DoNotOptimize(anOurs.mDest.mBits);
    }
    SetItems(theState, RotatedArea());
}

void RotatedPixman(benchmark::State& theState)
{
    PixmanPair aPair(255);
    RectD aBounds;
    ComputeRotatedBounds(float(kX), float(kY), Rect(0, 0, kSprite, kSprite), Rect(0, 0, kDestWidth, kDestHeight),
                         kAngle, 128.0f, 128.0f, aBounds);
    int bx = int(aBounds.mX), by = int(aBounds.mY), bw = int(aBounds.mWidth), bh = int(aBounds.mHeight);
    // Destination (X, Y) samples the sprite at the inverse rotation about the
    // centre; the transform maps destination-region coordinates to the sprite.
    double c = std::cos(kAngle), s = std::sin(kAngle);
    double ox = bx - kX - 128.0, oy = by - kY - 128.0;
    pixman_transform_t aTransform;
    pixman_transform_init_identity(&aTransform);
    aTransform.matrix[0][0] = pixman_double_to_fixed(c);
    aTransform.matrix[0][1] = pixman_double_to_fixed(-s);
    aTransform.matrix[0][2] = pixman_double_to_fixed(ox * c - oy * s + 128.0);
    aTransform.matrix[1][0] = pixman_double_to_fixed(s);
    aTransform.matrix[1][1] = pixman_double_to_fixed(c);
    aTransform.matrix[1][2] = pixman_double_to_fixed(ox * s + oy * c + 128.0);
    pixman_image_set_transform(aPair.mSprite, &aTransform);
    pixman_image_set_filter(aPair.mSprite, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(aPair.mSprite, PIXMAN_REPEAT_NONE);
    for (auto _ : theState)
    {
        pixman_image_composite32(PIXMAN_OP_OVER, aPair.mSprite, nullptr, aPair.mDest, 0, 0, 0, 0, bx, by, bw, bh);
        benchmark::DoNotOptimize(aPair.mDestPixels.data());
    }
    SetItems(theState, RotatedArea());
}

// --- stretches ----------------------------------------------------------------

constexpr int kStretchWidth = 400;
constexpr int kStretchHeight = 300;

void StretchOurs(benchmark::State& theState, bool theFast)
{
    Ours anOurs(255);
    for (auto _ : theState)
    {
        anOurs.mDest.BlitStretched(&anOurs.mSprite, Rect(kX, kY, kStretchWidth, kStretchHeight),
                                   Rect(0, 0, kSprite, kSprite), Rect(0, 0, kDestWidth, kDestHeight), gColorWhite,
                                   DRAWMODE_NORMAL, theFast);
        benchmark::DoNotOptimize(anOurs.mDest.mBits);
    }
    SetItems(theState, kStretchWidth * kStretchHeight);
}

void StretchSdl(benchmark::State& theState)
{
    SdlPair aPair(255, SDL_BLENDMODE_BLEND);
    for (auto _ : theState)
    {
        SDL_Rect aDest{kX, kY, kStretchWidth, kStretchHeight};
        SDL_BlitScaled(aPair.mSprite, nullptr, aPair.mDest, &aDest);
        benchmark::DoNotOptimize(aPair.mDestPixels.data());
    }
    SetItems(theState, kStretchWidth * kStretchHeight);
}

} // namespace

BENCHMARK_CAPTURE(AlphaBlitOurs, opaque, 255u)->Name("alpha_blit/ours");
BENCHMARK_CAPTURE(AlphaBlitSdl, opaque, 255u, SDL_BLENDMODE_BLEND)->Name("alpha_blit/peer");
BENCHMARK_CAPTURE(AlphaBlitOurs, opaque, 255u)->Name("alpha_blit_px/ours");
BENCHMARK_CAPTURE(BlitPixman, opaque, 255u, PIXMAN_OP_OVER)->Name("alpha_blit_px/peer");
BENCHMARK_CAPTURE(AlphaBlitOurs, translucent, 128u)->Name("alpha_blit_translucent/ours");
BENCHMARK_CAPTURE(AlphaBlitSdl, translucent, 128u, SDL_BLENDMODE_BLEND)->Name("alpha_blit_translucent/peer");
BENCHMARK_CAPTURE(AlphaBlitOurs, translucent, 128u)->Name("alpha_blit_translucent_px/ours");
BENCHMARK_CAPTURE(BlitPixman, translucent, 128u, PIXMAN_OP_OVER)->Name("alpha_blit_translucent_px/peer");
BENCHMARK(AdditiveBlitOurs)->Name("additive_blit/ours");
BENCHMARK_CAPTURE(AlphaBlitSdl, additive, 255u, SDL_BLENDMODE_ADD)->Name("additive_blit/peer");
BENCHMARK(AdditiveBlitOurs)->Name("additive_blit_px/ours");
BENCHMARK_CAPTURE(BlitPixman, additive, 255u, PIXMAN_OP_ADD)->Name("additive_blit_px/peer");
BENCHMARK(FillOurs)->Name("fill/ours");
BENCHMARK(FillSdl)->Name("fill/peer");
BENCHMARK(FillTranslucentOurs)->Name("fill_translucent_px/ours");
BENCHMARK(FillTranslucentPixman)->Name("fill_translucent_px/peer");
BENCHMARK(RotatedOurs)->Name("rotated_bilinear_px/ours");
BENCHMARK(RotatedPixman)->Name("rotated_bilinear_px/peer");
BENCHMARK_CAPTURE(StretchOurs, fast, true)->Name("stretch_fast/ours");
BENCHMARK(StretchSdl)->Name("stretch_fast/peer");
BENCHMARK_CAPTURE(StretchOurs, smooth, false)->Name("stretch_smooth/ours");
BENCHMARK(StretchSdl)->Name("stretch_smooth/peer");

BENCHMARK_MAIN();
