// The particle spans are drawn eight or sixteen pixels at a time where the
// processor allows it; the result must be the pixel-by-pixel result to the
// bit. Seeded random spans (every length up to a few groups, texel positions
// inside and outside their rectangle, any colour) and random quads are drawn
// at every width over random destinations and compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "framework/particles/ParticleRaster.h"
#include "framework/particles/ParticleSpans.h"

using namespace Vorn;

namespace
{

// Leaves the widest kernel on when the test ends, whatever happens.
struct FastSpansBack
{
    ~FastSpansBack() { SetParticleSpanWidth(kParticleSpans512); }
};

// The wide kernels, each compared with the pixel-by-pixel one (where the
// processor lacks one, the next narrower one stands in).
const int kWideWidths[] = {kParticleSpans256, kParticleSpans512};

// Random pixels; isOpaque: all of alpha 255, as a screen is (the wide
// kernels take a shorter way over opaque pixels).
std::vector<uint32_t> RandomPixels(std::mt19937& rng, size_t theCount, bool isOpaque = false)
{
    std::vector<uint32_t> aPixels(theCount);
    for (uint32_t& p : aPixels)
    {
        p = rng();
        if (isOpaque)
        {
            p |= 0xFF000000u;
            continue;
        }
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
        // A few rows of kPitch pixels, each span with room on both sides,
        // which must stay untouched; spans of up to a few groups of sixteen
        // now and then.
        const int kPitch = 90, kRows = 1 + static_cast<int>(rng() % 4);
        const int aLongest = aRound % 4 == 0 ? 80 : 30;
        int aCount = static_cast<int>(rng() % aLongest);
        int32_t u = static_cast<int32_t>(rng() % (60 << 16)) - (10 << 16);
        const std::vector<uint32_t> aBefore = RandomPixels(rng, static_cast<size_t>(kPitch * kRows), aRound % 5 < 2);
        // Rows as offsets into the picture. Sometimes the picture begins
        // right before the first row's span and ends right after the last
        // one's (a span of the last row then ends it).
        std::vector<ParticleSpanRow> aRows;
        const size_t aBegin = rng() % 2 == 0 ? 0 : 4;
        const bool isEndAtSpan = rng() % 2 == 1;
        for (int r = 0; r < kRows; r++)
        {
            if (!s.mUpright)
            {
                aCount = static_cast<int>(rng() % aLongest);
                u = static_cast<int32_t>(rng() % (60 << 16)) - (10 << 16);
            }
            // From well before the rectangle to well past it.
            int32_t v = static_cast<int32_t>(rng() % (40 << 16)) - (10 << 16);
            aRows.push_back({nullptr, aCount, u, v});
        }
        const size_t anEnd = isEndAtSpan ? static_cast<size_t>(kPitch * (kRows - 1) + 4 + aRows.back().mCount)
                                         : aBefore.size();
        // The rows drawn into a copy of the picture at the given width.
        auto aDraw = [&](int theWidth) {
            std::vector<uint32_t> aPicture = aBefore;
            std::vector<ParticleSpanRow> aPlaced = aRows;
            for (int r = 0; r < kRows; r++)
                aPlaced[r].mDest = aPicture.data() + kPitch * r + 4;
            s.mDestBegin = aPicture.data() + aBegin;
            s.mDestEnd = aPicture.data() + anEnd;
            SetParticleSpanWidth(theWidth);
            ChooseParticleSpanKernel(isAdditive)(s, aPlaced.data(), kRows);
            return aPicture;
        };
        const std::vector<uint32_t> aSingle = aDraw(kParticleSpansScalar);
        for (int aWidth : kWideWidths)
        {
            const std::vector<uint32_t> aWide = aDraw(aWidth);
            for (size_t i = 0; i < aWide.size(); i++)
                ASSERT_EQ(aWide[i], aSingle[i]) << "round " << aRound << " width " << aWidth << " pixel "
                                                << i % kPitch << " of row " << i / kPitch
                                                << (isAdditive ? " additive" : " blended");
        }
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
        const std::vector<uint32_t> aBefore = RandomPixels(rng, kSide * kSide, aRound % 3 == 0);
        bool isAdditive = aRound % 2 == 0;
        auto aDraw = [&](int theWidth) {
            std::vector<uint32_t> aPicture = aBefore;
            SetParticleSpanWidth(theWidth);
            DrawParticleQuads(ParticleTarget{aPicture.data(), kSide, kSide, 3, 2, 61, 60}, aTexture, aQuads.data(),
                              static_cast<int>(aQuads.size()), isAdditive);
            return aPicture;
        };
        const std::vector<uint32_t> aSingle = aDraw(kParticleSpansScalar);
        for (int aWidth : kWideWidths)
        {
            const std::vector<uint32_t> aWide = aDraw(aWidth);
            for (size_t i = 0; i < aWide.size(); i++)
                ASSERT_EQ(aWide[i], aSingle[i]) << "round " << aRound << " width " << aWidth << " pixel " << i % kSide
                                                << "," << i / kSide;
        }
    }
}

} // namespace

// Quads that are not turned take the quick set-up (rows found several at a
// time) and the widest kernel: at the edges where either could part from
// the reference (pixel centres exactly on an edge, rows around a multiple of
// four or eight, quads taller than one batch of rows, clip and picture edges,
// mirrored and tiny textures, corners given the other way round, spans longer
// than a group of sixteen), over mixed and over opaque pixels, the pixels
// must be the reference's.
TEST(ParticleSpansTest, UprightQuadsAtTheirEdgesMatchThePixelByPixelOnes)
{
    FastSpansBack aRestore;
    std::mt19937 rng(7);
    const int kTexW = 64, kTexH = 32;
    std::vector<uint32_t> aTexels = ArtTexels(rng, kTexW, kTexH);
    const ParticleTexels aTexture{aTexels.data(), kTexW, kTexH};
    struct Case
    {
        const char* mName;
        float mLeft, mTop, mRight, mBottom; // destination corners
        float mTexLeft, mTexTop, mTexRight, mTexBottom;
    };
    const Case kCases[] = {
        {"centres on the edges", 10.5f, 20.5f, 22.5f, 32.5f, 0, 0, 0.25f, 0.5f},
        {"whole pixels", 10, 20, 22, 32, 0, 0, 0.25f, 0.5f},
        {"three rows", 4.2f, 7.6f, 19.9f, 10.4f, 0.25f, 0, 0.5f, 0.5f},
        {"four rows", 4.2f, 7.6f, 19.9f, 11.4f, 0.25f, 0, 0.5f, 0.5f},
        {"five rows", 4.2f, 7.6f, 19.9f, 12.4f, 0.25f, 0, 0.5f, 0.5f},
        {"taller than a batch of rows", 30.3f, -20.7f, 47.1f, 119.2f, 0, 0, 1, 1},
        {"wider than a group", -7.5f, 3.25f, 90.75f, 30.5f, 0, 0, 1, 1},
        {"a few texels stretched wide", 2.0f, 40.0f, 83.0f, 52.0f, 0.5f, 0.5f, 0.5625f, 0.5625f},
        {"shrunk to a third", 40.1f, 60.2f, 61.4f, 70.9f, 0, 0, 1, 1},
        {"mirrored", 12.3f, 14.8f, 27.1f, 29.6f, 0.5f, 1, 0.25f, 0.5f},
        {"corners right to left", 27.1f, 14.8f, 12.3f, 29.6f, 0, 0, 0.25f, 0.5f},
        {"corners bottom to top", 12.3f, 29.6f, 27.1f, 14.8f, 0, 0, 0.25f, 0.5f},
        {"corners turned half round", 27.1f, 29.6f, 12.3f, 14.8f, 0.25f, 0, 0.5f, 0.5f},
        {"under a pixel", 33.2f, 33.3f, 33.9f, 33.8f, 0, 0, 0.25f, 0.5f},
        {"past the clip's left and top", 1.4f, -3.6f, 14.2f, 9.1f, 0, 0, 0.25f, 0.5f},
        {"past the clip's right and bottom", 72.6f, 68.2f, 89.9f, 83.7f, 0, 0, 0.25f, 0.5f},
        {"on the picture's last row", 50.3f, 79.5f, 66.1f, 80.0f, 0, 0, 0.25f, 0.5f},
        {"in the picture's last corner", 70.2f, 74.6f, 80.0f, 80.0f, 0, 0, 0.25f, 0.5f},
        {"outside the clip", 90.5f, 10.5f, 99.5f, 20.5f, 0, 0, 0.25f, 0.5f},
    };
    const int kSide = 80;
    const std::vector<uint32_t> aMixed = RandomPixels(rng, kSide * kSide);
    const std::vector<uint32_t> anOpaque = RandomPixels(rng, kSide * kSide, true);
    for (const std::vector<uint32_t>* aBefore : {&aMixed, &anOpaque})
        for (const ParticleTarget& aClip :
             {ParticleTarget{nullptr, kSide, kSide, 0, 0, kSide, kSide},
              ParticleTarget{nullptr, kSide, kSide, 3, 2, 75, 77}})
            for (const Case& c : kCases)
                for (bool isAdditive : {false, true})
                {
                    SCOPED_TRACE(std::string(c.mName) + (isAdditive ? ", additive" : ", blended") + ", clip " +
                                 std::to_string(aClip.mClipLeft) + (aBefore == &anOpaque ? ", opaque" : ", mixed"));
                    ParticleQuad q{{c.mLeft, c.mRight, c.mRight, c.mLeft},
                                   {c.mTop, c.mTop, c.mBottom, c.mBottom},
                                   c.mTexLeft,
                                   c.mTexTop,
                                   c.mTexRight,
                                   c.mTexBottom,
                                   0xD0F08040u};
                    auto aDraw = [&](int theWidth) {
                        std::vector<uint32_t> aPicture = *aBefore;
                        ParticleTarget aTarget = aClip;
                        aTarget.mPixels = aPicture.data();
                        SetParticleSpanWidth(theWidth);
                        DrawParticleQuads(aTarget, aTexture, &q, 1, isAdditive);
                        return aPicture;
                    };
                    const std::vector<uint32_t> aSingle = aDraw(kParticleSpansScalar);
                    for (int aWidth : kWideWidths)
                    {
                        const std::vector<uint32_t> aWide = aDraw(aWidth);
                        for (size_t i = 0; i < aWide.size(); i++)
                            ASSERT_EQ(aWide[i], aSingle[i]) << "width " << aWidth << " pixel " << i % kSide << ","
                                                            << i / kSide;
                    }
                }
}
