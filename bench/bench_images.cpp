// Software image drawing beside SDL2's surface blitters and pixman, on
// 1024 x 768 32-bit destinations: the normal alpha blit of a 256 x 256 sprite
// with mixed alpha (onto opaque destinations beside both, onto translucent
// ones beside pixman only: SDL blends the colours as if the destination were
// opaque, another picture than ours and pixman's), the
// additive blit, an opaque and a translucent colour fill, a rotated bilinear blit, and the fast and
// smooth stretches. Each case is a pair "<case>/ours" and "<case>/peer".
//
// The peers are set up as their users would: the sprite surface is
// run-length encoded (SDL_SetSurfaceRLE), as SDL's users do with keyed or
// alpha-run sources; the smooth stretch is beside pixman's bilinear scale
// with OVER, sampling the positions ours does. Before timing, every pair draws
// once on fresh destinations and compares the pixels either side changed
// (BenchCheck.h); pixman's premultiplied results are brought back to
// straight alpha first.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <cstdint>
#include <random>
#include <vector>

#include "BenchCheck.h"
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
// Its colours change smoothly, as painted art does, so that two samplers
// that pick neighbouring pixels still agree closely, while a side that draws
// nothing (or elsewhere) leaves the destination's noise.
std::vector<uint32_t> MakeSprite()
{
    std::vector<uint32_t> aPixels(size_t(kSprite * kSprite));
    for (int y = 0; y < kSprite; y++)
        for (int x = 0; x < kSprite; x++)
        {
            double d = std::hypot(x - 127.5, y - 127.5);
            uint32_t a = d < 80 ? 255 : (d < 128 ? uint32_t(255 * (128 - d) / 48) : 0);
            uint32_t r = uint32_t(x), g = uint32_t(y), b = uint32_t(255 - (x + y) / 2);
            aPixels[size_t(y * kSprite + x)] = (a << 24) | (r << 16) | (g << 8) | b;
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
        SDL_SetSurfaceRLE(mSprite, 1);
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

// Premultiplied pixels back to straight alpha, for comparing with ours.
std::vector<uint32_t> Unpremultiply(const std::vector<uint32_t>& thePixels)
{
    std::vector<uint32_t> aResult(thePixels.size());
    for (size_t i = 0; i < thePixels.size(); i++)
    {
        uint32_t p = thePixels[i], a = p >> 24;
        if (a == 0)
        {
            aResult[i] = 0;
            continue;
        }
        auto c = [&](int theShift) { return std::min<uint32_t>(((p >> theShift) & 0xFF) * 255 / a, 255) << theShift; };
        aResult[i] = (a << 24) | c(16) | c(8) | c(0);
    }
    return aResult;
}

// --- the cases ----------------------------------------------------------------

constexpr double kAngle = 0.5;
constexpr int kStretchWidth = 400;
constexpr int kStretchHeight = 300;

RectD RotatedBounds()
{
    RectD aBounds;
    ComputeRotatedBounds(float(kX), float(kY), Rect(0, 0, kSprite, kSprite), Rect(0, 0, kDestWidth, kDestHeight),
                         kAngle, 128.0f, 128.0f, aBounds);
    return aBounds;
}

// Destination (X, Y) samples the sprite at the inverse rotation about the
// centre; the transform maps destination-region coordinates to the sprite.
void SetRotation(pixman_image_t* theSprite)
{
    RectD aBounds = RotatedBounds();
    int bx = int(aBounds.mX), by = int(aBounds.mY);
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
    pixman_image_set_transform(theSprite, &aTransform);
    pixman_image_set_filter(theSprite, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(theSprite, PIXMAN_REPEAT_NONE);
}

// The smooth stretch enlarges by sampling the source at
// start + j x (length - 1) / (count - 1) for output j, blending between the
// two nearest pixels. pixman's bilinear filter samples at T(j + 0.5) - 0.5,
// so the scale (length - 1) / (count - 1) with the offset
// 0.5 - 0.5 x scale samples the same positions.
void SetStretch(pixman_image_t* theSprite)
{
    const double sx = double(kSprite - 1) / (kStretchWidth - 1), sy = double(kSprite - 1) / (kStretchHeight - 1);
    pixman_transform_t aTransform;
    pixman_transform_init_identity(&aTransform);
    aTransform.matrix[0][0] = pixman_double_to_fixed(sx);
    aTransform.matrix[0][2] = pixman_double_to_fixed(0.5 - 0.5 * sx);
    aTransform.matrix[1][1] = pixman_double_to_fixed(sy);
    aTransform.matrix[1][2] = pixman_double_to_fixed(0.5 - 0.5 * sy);
    pixman_image_set_transform(theSprite, &aTransform);
    pixman_image_set_filter(theSprite, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(theSprite, PIXMAN_REPEAT_PAD);
}

enum class Peer
{
    Sdl,
    Pixman
};

// One pair: what ours draws, what the peer draws, on which destination, and
// how close the two pictures must come.
struct Case
{
    const char* mName;
    uint32_t mDestAlpha;
    std::function<void(Ours&)> mOurs;
    Peer mPeer;
    SDL_BlendMode mSdlMode;
    std::function<void(SdlPair&)> mSdl;
    std::function<void(PixmanPair&)> mPixman;
    std::function<void(PixmanPair&)> mPixmanSetUp;
    int64_t mItems;
    int mTolerance;
    double mShare;
    const char* mNote;
};

bool CheckCase(benchmark::State& theState, const Case& theCase)
{
    Ours anOurs(theCase.mDestAlpha);
    theCase.mOurs(anOurs);
    std::vector<uint32_t> aMine(anOurs.mDest.GetPixels(), anOurs.mDest.GetPixels() + kDestWidth * kDestHeight);
    std::vector<uint32_t> aTheirs;
    const std::vector<uint32_t> aBackground = MakeDest(theCase.mDestAlpha);
    std::vector<uint32_t> aPeerBackground = aBackground;
    if (theCase.mPeer == Peer::Sdl)
    {
        SdlPair aPair(theCase.mDestAlpha, theCase.mSdlMode);
        theCase.mSdl(aPair);
        aTheirs = aPair.mDestPixels;
    }
    else
    {
        PixmanPair aPair(theCase.mDestAlpha);
        if (theCase.mPixmanSetUp)
            theCase.mPixmanSetUp(aPair);
        theCase.mPixman(aPair);
        aTheirs = Unpremultiply(aPair.mDestPixels);
        aPeerBackground = Unpremultiply(Premultiply(aBackground));
    }
    return BenchCheck::Check(theState, theCase.mName, aMine.data(), aTheirs.data(), aMine.size(), theCase.mTolerance,
                             theCase.mShare, theCase.mNote, true, aBackground.data(), aPeerBackground.data());
}

void RunOurs(benchmark::State& theState, const Case& theCase)
{
    if (!CheckCase(theState, theCase))
        return;
    Ours anOurs(theCase.mDestAlpha);
    for (auto _ : theState)
    {
        theCase.mOurs(anOurs);
        benchmark::DoNotOptimize(anOurs.mDest.mBits);
    }
    SetItems(theState, theCase.mItems);
}

void RunPeer(benchmark::State& theState, const Case& theCase)
{
    if (!CheckCase(theState, theCase))
        return;
    if (theCase.mPeer == Peer::Sdl)
    {
        SdlPair aPair(theCase.mDestAlpha, theCase.mSdlMode);
        for (auto _ : theState)
        {
            theCase.mSdl(aPair);
            benchmark::DoNotOptimize(aPair.mDestPixels.data());
        }
    }
    else
    {
        PixmanPair aPair(theCase.mDestAlpha);
        if (theCase.mPixmanSetUp)
            theCase.mPixmanSetUp(aPair);
        for (auto _ : theState)
        {
            theCase.mPixman(aPair);
            benchmark::DoNotOptimize(aPair.mDestPixels.data());
        }
    }
    SetItems(theState, theCase.mItems);
}

void NormalBlit(Ours& o)
{
    o.mDest.Blit(&o.mSprite, kX, kY, Rect(0, 0, kSprite, kSprite), gColorWhite, DRAWMODE_NORMAL);
}

void AdditiveBlit(Ours& o)
{
    o.mDest.Blit(&o.mSprite, kX, kY, Rect(0, 0, kSprite, kSprite), gColorWhite, DRAWMODE_ADDITIVE);
}

void SdlBlit(SdlPair& p)
{
    SDL_Rect aDest{kX, kY, kSprite, kSprite};
    SDL_BlitSurface(p.mSprite, nullptr, p.mDest, &aDest);
}

std::function<void(PixmanPair&)> PixmanBlit(pixman_op_t theOp)
{
    return [theOp](PixmanPair& p)
    { pixman_image_composite32(theOp, p.mSprite, nullptr, p.mDest, 0, 0, 0, 0, kX, kY, kSprite, kSprite); };
}

std::function<void(Ours&)> Stretch(bool theFast)
{
    return [theFast](Ours& o)
    {
        o.mDest.BlitStretched(&o.mSprite, Rect(kX, kY, kStretchWidth, kStretchHeight), Rect(0, 0, kSprite, kSprite),
                              Rect(0, 0, kDestWidth, kDestHeight), gColorWhite, DRAWMODE_NORMAL, theFast);
    };
}

const std::vector<Case>& Cases()
{
    const int64_t aSprite = int64_t(kSprite) * kSprite;
    const int64_t aScreen = int64_t(kDestWidth) * kDestHeight;
    const RectD aRotated = RotatedBounds();
    const int64_t aRotatedArea = int64_t(aRotated.mWidth * aRotated.mHeight);
    const int64_t aStretched = int64_t(kStretchWidth) * kStretchHeight;
    const char* aRounding = "the blends round differently";
    const char* aPremultiplied = "pixman keeps 8-bit premultiplied colour, which loses precision where alpha is low";
    static const std::vector<Case> sCases = {
        {"alpha_blit", 255, NormalBlit, Peer::Sdl, SDL_BLENDMODE_BLEND, SdlBlit, {}, {}, aSprite, 2, 0.999, aRounding},
        {"alpha_blit_px", 255, NormalBlit, Peer::Pixman, SDL_BLENDMODE_NONE, {}, PixmanBlit(PIXMAN_OP_OVER), {},
         aSprite, 2, 0.999, aPremultiplied},
        {"alpha_blit_translucent_px", 128, NormalBlit, Peer::Pixman, SDL_BLENDMODE_NONE, {},
         PixmanBlit(PIXMAN_OP_OVER), {}, aSprite, 4, 0.99, aPremultiplied},
        {"additive_blit", 255, AdditiveBlit, Peer::Sdl, SDL_BLENDMODE_ADD, SdlBlit, {}, {}, aSprite, 2, 0.999,
         aRounding},
        {"additive_blit_px", 255, AdditiveBlit, Peer::Pixman, SDL_BLENDMODE_NONE, {}, PixmanBlit(PIXMAN_OP_ADD), {},
         aSprite, 2, 0.999, aPremultiplied},
        {"fill", 255,
         [](Ours& o) { o.mDest.FillRect(Rect(0, 0, kDestWidth, kDestHeight), Color(20, 60, 120), DRAWMODE_NORMAL); },
         Peer::Sdl, SDL_BLENDMODE_NONE, [](SdlPair& p) { SDL_FillRect(p.mDest, nullptr, 0xFF143C78); }, {}, {},
         aScreen, 0, 1.0, ""},
        {"fill_translucent_px", 255,
         [](Ours& o)
         { o.mDest.FillRect(Rect(0, 0, kDestWidth, kDestHeight), Color(20, 60, 120, 100), DRAWMODE_NORMAL); },
         Peer::Pixman, SDL_BLENDMODE_NONE, {},
         [](PixmanPair& p)
         {
             // 16-bit premultiplied channels of (20, 60, 120) at alpha 100.
             pixman_color_t aColor{uint16_t(20 * 100 / 255 * 257), uint16_t(60 * 100 / 255 * 257),
                                   uint16_t(120 * 100 / 255 * 257), uint16_t(100 * 257)};
             pixman_rectangle16_t aRect{0, 0, kDestWidth, kDestHeight};
             pixman_image_fill_rectangles(PIXMAN_OP_OVER, p.mDest, &aColor, 1, &aRect);
         },
         {}, aScreen, 2, 0.999, aPremultiplied},
        {"rotated_bilinear_px", 255,
         [](Ours& o)
         {
             o.mDest.BlitRotated(&o.mSprite, float(kX), float(kY), Rect(0, 0, kSprite, kSprite),
                                 Rect(0, 0, kDestWidth, kDestHeight), gColorWhite, DRAWMODE_NORMAL, kAngle, 128.0f,
                                 128.0f);
         },
         Peer::Pixman, SDL_BLENDMODE_NONE, {},
         [aRotated](PixmanPair& p)
         {
             pixman_image_composite32(PIXMAN_OP_OVER, p.mSprite, nullptr, p.mDest, 0, 0, 0, 0, int(aRotated.mX),
                                      int(aRotated.mY), int(aRotated.mWidth), int(aRotated.mHeight));
         },
         [](PixmanPair& p) { SetRotation(p.mSprite); }, aRotatedArea, 6, 0.99,
         "the two samplers' positions and weights differ slightly"},
        {"stretch_fast", 255,
         Stretch(true),
         Peer::Sdl, SDL_BLENDMODE_BLEND,
         [](SdlPair& p)
         {
             SDL_Rect aDest{kX, kY, kStretchWidth, kStretchHeight};
             SDL_BlitScaled(p.mSprite, nullptr, p.mDest, &aDest);
         },
         {}, {}, aStretched, 8, 0.99,
         "the two nearest samplers round source positions differently, so some pixels take a neighbour's colour"},
        {"stretch_smooth", 255,
         Stretch(false),
         Peer::Pixman, SDL_BLENDMODE_NONE, {},
         [](PixmanPair& p)
         {
             pixman_image_composite32(PIXMAN_OP_OVER, p.mSprite, nullptr, p.mDest, 0, 0, 0, 0, kX, kY, kStretchWidth,
                                      kStretchHeight);
         },
         [](PixmanPair& p) { SetStretch(p.mSprite); }, aStretched, 4, 0.99,
         "ours blends straight colours, pixman premultiplied ones, which differ where alpha changes"},
    };
    return sCases;
}

int RegisterAll()
{
    for (const Case& aCase : Cases())
    {
        benchmark::RegisterBenchmark((std::string(aCase.mName) + "/ours").c_str(),
                                     [&aCase](benchmark::State& s) { RunOurs(s, aCase); });
        benchmark::RegisterBenchmark((std::string(aCase.mName) + "/peer").c_str(),
                                     [&aCase](benchmark::State& s) { RunPeer(s, aCase); });
    }
    return 0;
}

const int kRegistered = RegisterAll();

} // namespace

BENCHMARK_MAIN();
