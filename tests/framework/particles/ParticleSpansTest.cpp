// The particle spans are drawn eight pixels at a time where the processor
// allows it; the result must be the pixel-by-pixel result to the bit. Seeded
// random spans (every length up to a few groups, texel positions inside and
// outside their rectangle, any colour) and random quads are drawn both ways
// over random destinations and compared.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "framework/particles/ParticleRaster.h"
#include "framework/particles/ParticleSpans.h"

using namespace Vorn;

namespace
{

// Leaves the wide kernel on when the test ends, whatever happens.
struct FastSpansBack
{
    ~FastSpansBack() { SetFastParticleSpans(true); }
};

std::vector<uint32_t> RandomPixels(std::mt19937& rng, size_t theCount)
{
    std::vector<uint32_t> aPixels(theCount);
    for (uint32_t& p : aPixels)
    {
        p = rng();
        switch (rng() % 5)
        {
        case 0: p |= 0xFF000000u; break; // opaque
        case 1: p &= 0x00FFFFFFu; break; // transparent
        case 2: p |= 0xFFFFFFFFu; break; // white
        default: break;
        }
    }
    return aPixels;
}

// Texels as particle art has them: besides the random ones, runs of
// transparent texels (the corners of a disc), so that whole groups of eight
// meet only alpha 0.
std::vector<uint32_t> ArtTexels(std::mt19937& rng, int theWidth, int theHeight)
{
    std::vector<uint32_t> aPixels = RandomPixels(rng, size_t(theWidth) * size_t(theHeight));
    for (int y = 0; y < theHeight; y++)
        for (int x = 0; x < theWidth; x++)
            if ((x % 16) < 10 && (y % 8) < 5)
                aPixels[size_t(y) * size_t(theWidth) + size_t(x)] &= 0x00FFFFFFu;
    return aPixels;
}

uint32_t RandomChannel(std::mt19937& rng)
{
    switch (rng() % 4)
    {
    case 0: return 255;
    case 1: return 0;
    default: return rng() & 0xFF;
    }
}

TEST(ParticleSpansTest, WideSpansMatchThePixelByPixelOnes)
{
    FastSpansBack aRestore;
    std::mt19937 rng(1234);
    const int kTexW = 37, kTexH = 23;
    std::vector<uint32_t> aTexels = ArtTexels(rng, kTexW, kTexH);
    for (int aRound = 0; aRound < 3000; aRound++)
    {
        bool isAdditive = aRound % 2 == 1;
        ParticleSpanQuad s{};
        s.mTexels = aTexels.data();
        s.mTexWidth = kTexW;
        s.mTexHeight = kTexH;
        s.mFirstX = static_cast<int>(rng() % kTexW);
        s.mLastX = s.mFirstX + static_cast<int>(rng() % (kTexW - s.mFirstX));
        s.mFirstY = static_cast<int>(rng() % kTexH);
        s.mLastY = s.mFirstY + static_cast<int>(rng() % (kTexH - s.mFirstY));
        // Steps either way (also none, also many texels a pixel).
        s.mStepU = static_cast<int32_t>(rng() % (6 << 16)) - (3 << 16);
        s.mStepV = rng() % 3 == 0 ? 0 : static_cast<int32_t>(rng() % (2 << 16)) - (1 << 16);
        s.mRed = RandomChannel(rng);
        s.mGreen = RandomChannel(rng);
        s.mBlue = RandomChannel(rng);
        uint32_t anAlpha = RandomChannel(rng);
        s.mAlpha = anAlpha + (anAlpha >> 7);
        // A quad that is not turned: every row the same columns.
        s.mUpright = aRound % 3 == 0;
        if (s.mUpright)
            s.mStepV = 0;
        // A few rows of 40 pixels, each span with room on both sides, which
        // must stay untouched.
        const int kRows = 1 + static_cast<int>(rng() % 4);
        int aCount = static_cast<int>(rng() % 30);
        int32_t u = static_cast<int32_t>(rng() % (60 << 16)) - (10 << 16);
        std::vector<uint32_t> aWide = RandomPixels(rng, static_cast<size_t>(40 * kRows));
        std::vector<uint32_t> aSingle = aWide;
        std::vector<ParticleSpanRow> aWideRows, aSingleRows;
        // Sometimes the picture begins right before the first row's span
        // and ends right after the last one's.
        s.mDestBegin = aWide.data() + (rng() % 2 == 0 ? 0 : 4);
        s.mDestEnd = aWide.data() + aWide.size() - (rng() % 2 == 0 ? 0 : 4);
        for (int r = 0; r < kRows; r++)
        {
            if (!s.mUpright)
            {
                aCount = static_cast<int>(rng() % 30);
                u = static_cast<int32_t>(rng() % (60 << 16)) - (10 << 16);
            }
            // From well before the rectangle to well past it.
            int32_t v = static_cast<int32_t>(rng() % (40 << 16)) - (10 << 16);
            aWideRows.push_back({aWide.data() + 40 * r + 4, aCount, u, v});
            aSingleRows.push_back({aSingle.data() + 40 * r + 4, aCount, u, v});
        }
        SetFastParticleSpans(true);
        ChooseParticleSpanKernel(isAdditive)(s, aWideRows.data(), kRows);
        SetFastParticleSpans(false);
        ChooseParticleSpanKernel(isAdditive)(s, aSingleRows.data(), kRows);
        for (size_t i = 0; i < aWide.size(); i++)
            ASSERT_EQ(aWide[i], aSingle[i]) << "round " << aRound << " pixel " << i % 40 << " of row " << i / 40
                                            << (isAdditive ? " additive" : " blended");
    }
}

TEST(ParticleSpansTest, WideQuadsMatchThePixelByPixelOnes)
{
    FastSpansBack aRestore;
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> aPlace(-12.0f, 76.0f);
    std::uniform_real_distribution<float> aSize(0.5f, 30.0f);
    std::uniform_real_distribution<float> aTurn(0.0f, 6.2831853f);
    const int kTexW = 64, kTexH = 32;
    std::vector<uint32_t> aTexels = ArtTexels(rng, kTexW, kTexH);
    const ParticleTexels aTexture{aTexels.data(), kTexW, kTexH};
    for (int aRound = 0; aRound < 60; aRound++)
    {
        std::vector<ParticleQuad> aQuads(40);
        for (ParticleQuad& q : aQuads)
        {
            float cx = aPlace(rng), cy = aPlace(rng), h = aSize(rng) * 0.5f, a = aTurn(rng);
            if (rng() % 3 == 0)
                a = 0;
            float cs = std::cos(a) * h, sn = std::sin(a) * h;
            const float kX[4] = {-cs + sn, cs + sn, cs - sn, -cs - sn};
            const float kY[4] = {-sn - cs, sn - cs, sn + cs, -sn + cs};
            for (int k = 0; k < 4; k++)
            {
                q.mX[k] = cx + kX[k];
                q.mY[k] = cy + kY[k];
            }
            // A frame of a strip, some drawn mirrored.
            int aFrame = static_cast<int>(rng() % 4);
            q.mLeft = aFrame * 0.25f;
            q.mRight = q.mLeft + 0.25f;
            q.mTop = 0;
            q.mBottom = rng() % 4 == 0 ? 0.5f : 1.0f;
            if (rng() % 5 == 0)
                std::swap(q.mLeft, q.mRight);
            q.mColor = rng();
        }
        const int kSide = 64;
        std::vector<uint32_t> aWide = RandomPixels(rng, kSide * kSide);
        std::vector<uint32_t> aSingle = aWide;
        ParticleTarget aWideTarget{aWide.data(), kSide, kSide, 3, 2, 61, 60};
        ParticleTarget aSingleTarget{aSingle.data(), kSide, kSide, 3, 2, 61, 60};
        bool isAdditive = aRound % 2 == 0;
        SetFastParticleSpans(true);
        DrawParticleQuads(aWideTarget, aTexture, aQuads.data(), static_cast<int>(aQuads.size()), isAdditive);
        SetFastParticleSpans(false);
        DrawParticleQuads(aSingleTarget, aTexture, aQuads.data(), static_cast<int>(aQuads.size()), isAdditive);
        for (size_t i = 0; i < aWide.size(); i++)
            ASSERT_EQ(aWide[i], aSingle[i]) << "round " << aRound << " pixel " << i % kSide << "," << i / kSide;
    }
}

} // namespace
