// The surface renderers in every surface format against the memory image's
// drawing of the same operation (the same picture within the format's
// rounding), and the renderers' own exact values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "framework/core/Matrix.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "DisplayTestSupport.h"

using namespace Vorn;
using namespace Vorn::Platform;

namespace
{

// One surface format the whole suite is run under. The depth goes into the memory display's
// desktop depth. The flag picks 5-5-5 over 5-6-5, and the test names consult it only when the
// depth is not 32.
struct Format
{
    const char* mName;
    int32_t mDepth;
    bool m555;
    int mTolerance; // one step of the narrowest channel, and the truncations
};

// Each test runs once per entry. Each tolerance is compared with the largest per-channel gap that
// Difference returns, on the 0..255 scale.
const Format kFormats[] = {{"32-bit", 32, false, 3}, {"5-6-5", 16, false, 17}, {"5-5-5", 16, true, 17}};

// The destination pictures are 40 x 24, inside the 64 x 48 draw size that SetUp gives the display.
constexpr int kW = 40;
constexpr int kH = 24;

// Adds the suite's images to the base fixture's display, and takes the format from the test
// parameter.
class SurfaceRendererTest : public VornTest::MemoryDisplayTest, public testing::WithParamInterface<Format>
{
protected:
    // The base SetUp runs first, so that the memory back end is selected and the surface baseline
    // is taken before Make resets the display with this format's configuration.
    void SetUp() override
    {
        MemoryDisplayTest::SetUp();
        MemoryDisplayConfig aConfig;
        aConfig.mDesktopDepth = GetParam().mDepth;
        aConfig.mSixteenBitIs555 = GetParam().m555;
        // A fatal failure here stops the test before its body runs, so no test draws on a display
        // that failed to initialise.
        ASSERT_EQ(Make(aConfig, 64, 48)->Init(nullptr, true), kDDResultOk);
    }
    // The images are deleted before the base TearDown runs. That TearDown deletes the display and
    // expects the live surface count back at its baseline, so any image still holding a surface
    // would fail it.
    void TearDown() override
    {
        // mImages holds DDImage pointers as well, so this deletes every image the helpers made,
        // whatever its type.
        for (MemoryImage* anImage : mImages)
            delete anImage;
        MemoryDisplayTest::TearDown();
    }

    // An opaque surface image with a pattern whose colours every format
    // holds exactly, the picture only in its surface.
    DDImage* Destination()
    {
        // Each channel is masked with 0xF8, which keeps only its top five bits, so 5-bit and 6-bit
        // channels store it without rounding. For example, x = 11 gives 264 = 0x108, whose masked
        // red is 0x08. The multipliers spread the values across the picture.
        std::vector<uint32_t> aPixels(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                aPixels[size_t(y) * kW + x] = 0xFF000000u | (uint32_t((x * 24) & 0xF8) << 16) |
                                              (uint32_t((y * 40) & 0xF8) << 8) | uint32_t(((x + y) * 16) & 0xF8);
        DDImage* anImage = new DDImage(mDisplay);
        mImages.push_back(anImage);
        anImage->SetPixels(aPixels.data(), kW, kH, true);
        // This is EXPECT rather than ASSERT, so a missing surface fails the test but the helper
        // still returns the image.
        EXPECT_NE(anImage->GetSurface(), nullptr);
        // Reading or setting the pixels leaves memory copies behind. Dropping them forces the
        // following draws and reads through the surface.
        anImage->DiscardMemoryCopies();
        return anImage;
    }

    // Builds a memory-image reference with the destination's current picture. GetPixels on the
    // surface image makes a memory copy, so it is discarded again to keep the destination
    // surface-only.
    MemoryImage* Twin(DDImage* theImage)
    {
        MemoryImage* aTwin = new MemoryImage();
        mImages.push_back(aTwin);
        aTwin->SetPixels(theImage->GetPixels(), kW, kH, true);
        theImage->DiscardMemoryCopies();
        return aTwin;
    }

    // Builds a source picture from a per-pixel function, 12 x 10 by default. Its memory copies are
    // kept. An image with alpha gets no surface, as ImagesWithAlphaAreDrawnInMemoryNotSkipped
    // asserts.
    DDImage* Source(uint32_t (*thePixel)(int x, int y), int theWidth = 12, int theHeight = 10)
    {
        std::vector<uint32_t> aPixels(size_t(theWidth) * theHeight);
        for (int y = 0; y < theHeight; ++y)
            for (int x = 0; x < theWidth; ++x)
                aPixels[size_t(y) * theWidth + x] = thePixel(x, y);
        DDImage* anImage = new DDImage(mDisplay);
        mImages.push_back(anImage);
        anImage->SetPixels(aPixels.data(), theWidth, theHeight, true);
        return anImage;
    }

    // Owns every image the helpers create, surface images included. TearDown deletes them all.
    std::vector<MemoryImage*> mImages;
};

// Names each instantiation after its format, so the failures read Xrgb32, Rgb555 or Rgb565.
INSTANTIATE_TEST_SUITE_P(Formats, SurfaceRendererTest, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format>& theInfo) {
                             return std::string(theInfo.param.mDepth == 32 ? "Xrgb32" : theInfo.param.m555 ? "Rgb555" : "Rgb565");
                         });

// Returns the largest absolute difference over the low three bytes (blue, green, red) and ignores
// alpha. For example, 0xFF102030 against 0x00122A30 gives red 2, green 10 and blue 0, so the
// result is 10.
int Difference(uint32_t a, uint32_t b)
{
    int aMost = 0;
    for (int aShift = 0; aShift < 24; aShift += 8)
        aMost = std::max(aMost, std::abs(int((a >> aShift) & 0xFF) - int((b >> aShift) & 0xFF)));
    return aMost;
}

TEST_P(SurfaceRendererTest, EachRendererMatchesTheMemoryImage)
{
    // Red rises 20 per column and green 25 per row, so the largest source (12 x 10) stays within a
    // byte.
    DDImage* anOpaque = Source([](int x, int y) { return 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 25) << 8 | 0x60u; });
    // Columns 0 to 2 are transparent and columns 3 to 5 opaque. Later columns have alpha 40 + 20y,
    // which runs from 40 to 220 over rows 0 to 9.
    DDImage* anAlpha = Source([](int x, int y) {
        uint32_t a = x < 3 ? 0 : x < 6 ? 255 : uint32_t(40 + y * 20);
        return (a << 24) | 0x00C08040u;
    });
    // Every third diagonal is zero, so fully transparent; the rest is opaque.
    DDImage* aKeyed = Source([](int x, int y) { return (x + y) % 3 == 0 ? 0u : 0xFF20E0A0u; });

    // A rotation and an unequal scale, so the transformed blit samples between texels in both
    // directions.
    Matrix3x3 aTurn;
    aTurn.LoadIdentity();
    aTurn.Rotate(0.4f);
    aTurn.Scale(1.5f, 1.2f);
    // Two triangles share the edge from (30, 4) to (6, 20) and form a quadrilateral. One vertex
    // carries its own colour.
    TriVertex aTriangles[2][3] = {{TriVertex(3, 2, 0, 0), TriVertex(30, 4, 1, 0, 0xFF80FF80), TriVertex(6, 20, 0, 1)},
                                  {TriVertex(30, 4, 1, 0), TriVertex(33, 22, 1, 1), TriVertex(6, 20, 0, 1)}};
    // i x 7 wraps in uint8_t, so the coverage weights cycle through the byte range across the
    // picture.
    std::vector<uint8_t> aCoverage(kW * kH);
    for (size_t i = 0; i < aCoverage.size(); ++i)
        aCoverage[i] = uint8_t(i * 7);
    Span aSpans[3] = {{2, 3, 20}, {3, 1, 30}, {9, 10, 5}};
    using Op = std::function<void(Image*)>;
    struct Case
    {
        const char* mName;
        Op mDraw;
        // Bilinear samples: the renderer weighs with 16-bit fractions, the
        // memory image's rasterizer with its own, a few levels apart; the
        // rasterizer blends 16-bit surfaces at their own precision.
        int mResampling = 0;
    };
    // The trailing integer of each draw is the drawing mode; the cases named additive pass 1. The
    // cases that resample bilinearly add 6 or 8 levels of tolerance.
    const Case aCases[] = {
        {"opaque fill", [](Image* i) { i->FillRect(Rect(3, 2, 20, 9), Color(200, 100, 50), 0); }},
        {"blended fill", [](Image* i) { i->FillRect(Rect(3, 2, 20, 9), Color(200, 100, 50, 128), 0); }},
        {"opaque line", [](Image* i) { i->DrawLine(2, 3, 30, 17, Color(250, 250, 250), 0); }},
        {"steep blended line", [](Image* i) { i->DrawLine(20, 1, 11, 22, Color(255, 0, 128, 100), 0); }},
        {"additive line", [&](Image* i) { i->DrawLine(35, 2, 4, 12, Color(80, 80, 80), 1); }},
        {"horizontal line as fill", [](Image* i) { i->DrawLine(10.7, 5.9, 3.2, 5.9, Color(0, 255, 0), 0); }},
        {"opaque blit", [&](Image* i) { i->Blit(anOpaque, 4, 5, Rect(1, 1, 10, 8), gColorWhite, 0); }},
        {"alpha blit", [&](Image* i) { i->Blit(anAlpha, 4, 5, Rect(0, 0, 12, 10), gColorWhite, 0); }},
        {"keyed blit", [&](Image* i) { i->Blit(aKeyed, 20, 3, Rect(0, 0, 12, 10), gColorWhite, 0); }},
        {"grey colourised blit", [&](Image* i) { i->Blit(anAlpha, 4, 5, Rect(0, 0, 12, 10), Color(128, 128, 128, 200), 0); }},
        {"coloured blit", [&](Image* i) { i->Blit(anOpaque, 4, 5, Rect(0, 0, 12, 10), Color(255, 128, 0, 255), 0); }},
        {"additive blit", [&](Image* i) { i->Blit(anAlpha, 4, 5, Rect(0, 0, 12, 10), gColorWhite, 1); }},
        {"coloured additive blit", [&](Image* i) { i->Blit(anOpaque, 4, 5, Rect(0, 0, 12, 10), Color(100, 200, 50, 150), 1); }},
        {"mirrored blit", [&](Image* i) { i->BlitMirrored(anAlpha, 14, 5, Rect(0, 0, 12, 10), gColorWhite, 0); }},
        {"mirrored coloured blit", [&](Image* i) { i->BlitMirrored(anOpaque, 14, 5, Rect(0, 0, 12, 10), Color(60, 60, 60, 255), 0); }},
        {"mirrored additive blit", [&](Image* i) { i->BlitMirrored(anOpaque, 14, 5, Rect(0, 0, 12, 10), gColorWhite, 1); }},
        {"fast stretch of a surface picture", [&](Image* i) { i->BlitStretched(anOpaque, Rect(2, 1, 24, 20), Rect(0, 0, 12, 10), Rect(0, 0, kW, kH), gColorWhite, 0, true); }},
        {"fast stretch with alpha", [&](Image* i) { i->BlitStretched(anAlpha, Rect(2, 1, 24, 20), Rect(0, 0, 12, 10), Rect(0, 0, kW, kH), gColorWhite, 0, true); }},
        {"clipped coloured fast stretch", [&](Image* i) { i->BlitStretched(anAlpha, Rect(-4, 1, 24, 20), Rect(0, 0, 12, 10), Rect(0, 0, 30, 15), Color(200, 100, 255, 180), 0, true); }},
        {"smooth stretch", [&](Image* i) { i->BlitStretched(anOpaque, Rect(2, 1, 24, 20), Rect(0, 0, 12, 10), Rect(0, 0, kW, kH), gColorWhite, 0, false); }},
        {"rotated", [&](Image* i) { i->BlitRotated(anOpaque, 8, 4, Rect(0, 0, 12, 10), Rect(0, 0, kW, kH), gColorWhite, 0, 0.5, 6, 5); }, 6},
        {"rotated with alpha", [&](Image* i) { i->BlitRotated(anAlpha, 8, 4, Rect(0, 0, 12, 10), Rect(0, 0, kW, kH), gColorWhite, 0, -0.7, 6, 5); }, 6},
        {"rotated coloured", [&](Image* i) { i->BlitRotated(anOpaque, 8, 4, Rect(0, 0, 12, 10), Rect(0, 0, kW, kH), Color(255, 128, 64, 200), 0, 2.0, 6, 5); }, 6},
        {"float position", [&](Image* i) { i->BlitFloat(anOpaque, 8.25f, 4.5f, Rect(0, 0, 12, 10), Rect(0, 0, kW, kH), gColorWhite, 0); }, 6},
        {"transformed blit", [&](Image* i) { i->BlitTransformed(anAlpha, 20, 12, aTurn, Rect(0, 0, kW, kH), gColorWhite, 0, Rect(0, 0, 12, 10), true); }, 8},
        {"textured triangles", [&](Image* i) { i->DrawTexturedTriangles(anOpaque, aTriangles, 2, Rect(2, 2, 30, 18), Color(255, 255, 255, 200), 0, 1, 1, false); }, 8},
        {"coverage spans", [&](Image* i) { i->FillSpansWithCoverage(aSpans, 3, Color(250, 40, 90, 220), 0, aCoverage.data(), 0, 0, kW, kH); }},
        {"mirrored stretch", [&](Image* i) { i->BlitStretchedMirrored(anAlpha, Rect(2, 1, 24, 20), Rect(0, 0, 12, 10), Rect(0, 0, kW, kH), gColorWhite, 0, true); }},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        // A fresh destination and twin for each case, so no case draws over another's result.
        DDImage* aSurface = Destination();
        MemoryImage* aMemory = Twin(aSurface);
        // Both images receive the identical call through the Image interface. Any difference
        // therefore comes from the surface renderer against the memory image's rasterizer.
        aCase.mDraw(aSurface);
        aCase.mDraw(aMemory);
        // Drawn into the surface: the memory copies went.
        EXPECT_EQ(aSurface->mBits, nullptr);
        // With the memory copies gone, this reads the picture back from the surface.
        const uint32_t* aGot = aSurface->GetPixels();
        const uint32_t* aWant = aMemory->GetPixels();
        ASSERT_NE(aGot, nullptr);
        int aWorst = 0, aWhere = 0;
        for (int i = 0; i < kW * kH; ++i)
            if (Difference(aGot[i], aWant[i]) > aWorst)
            {
                aWorst = Difference(aGot[i], aWant[i]);
                aWhere = i;
            }
        // The report gives the worst pixel's position as x = i % kW, y = i / kW, together with
        // both raw values.
        EXPECT_LE(aWorst, GetParam().mTolerance + aCase.mResampling)
            << "at (" << aWhere % kW << ", " << aWhere / kW << "): got " << std::hex << aGot[aWhere] << ", want "
            << aWant[aWhere];
    }
}

uint32_t At(DDImage* theImage, int x, int y)
{
    return VornTest::SurfaceValueAt(theImage, x, y);
}

TEST_P(SurfaceRendererTest, FillsAndLinesStoreTheirExactValues)
{
    const bool a32 = GetParam().mDepth == 32, a555 = GetParam().m555;
    DDImage* anImage = Destination();
    anImage->FillRectNormal(Rect(0, 0, 4, 4), Color(255, 255, 255));
    // The opaque white fill stores one level below full on 32 bits (0xFE per channel), while both
    // 16-bit formats store all ones.
    EXPECT_EQ(At(anImage, 3, 3), a32 ? 0xFEFEFEu : a555 ? 0x7FFFu : 0xFFFFu);
    anImage->DrawLineNormal(0, 5, 3, 5, Color(255, 255, 255));
    // The line path stores one step below the maximum in every format. That is 30 of 31 in the
    // 5-bit channels and 62 of 63 for 5-6-5 green, unlike the fill above.
    EXPECT_EQ(At(anImage, 2, 5), a32 ? 0xFEFEFEu : a555 ? uint32_t((30 << 10) | (30 << 5) | 30) : uint32_t((30 << 11) | (62 << 5) | 30));

    // Alpha 0 changes nothing; additive white saturates.
    uint32_t aBefore = At(anImage, 10, 10);
    // Both the normal and the additive fill with alpha 0 must leave the pixel bit-for-bit
    // unchanged.
    anImage->FillRectNormal(Rect(10, 10, 2, 2), Color(255, 0, 0, 0));
    anImage->FillRectAdditive(Rect(10, 10, 2, 2), Color(255, 0, 0, 0));
    EXPECT_EQ(At(anImage, 10, 10), aBefore);
    // Adding full white on top of the pattern saturates every channel to all ones.
    anImage->FillRectAdditive(Rect(10, 10, 2, 2), Color(255, 255, 255));
    EXPECT_EQ(At(anImage, 11, 11), a32 ? 0xFFFFFFu : a555 ? 0x7FFFu : 0xFFFFu);
    // Additive: each channel plus (k x a / 255) in its own bits, saturated.
    anImage->FillRectNormal(Rect(12, 10, 1, 1), Color(0x48, 0xC8, 0x80));
    anImage->FillRectAdditive(Rect(12, 10, 1, 1), Color(90, 60, 200, 200));
    uint32_t aSum = At(anImage, 12, 10);
    {
        // Channel widths and positions per format: red, green, blue.
        const int aBits[3] = {a32 ? 8 : 5, a32 ? 8 : a555 ? 5 : 6, a32 ? 8 : 5};
        const int aShifts[3] = {a32 ? 16 : a555 ? 10 : 11, a32 ? 8 : 5, 0};
        // The colour scaled by its alpha, truncated: 70, 47 and 156.
        const int anAdds[3] = {90 * 200 / 255, 60 * 200 / 255, 200 * 200 / 255};
        // The pixel before the addition, as the opaque fill stored it.
        anImage->FillRectNormal(Rect(13, 10, 1, 1), Color(0x48, 0xC8, 0x80));
        uint32_t aBase = At(anImage, 13, 10), anExpected = 0;
        for (int c = 0; c < 3; ++c)
        {
            int aMax = (1 << aBits[c]) - 1;
            // The addition is shifted down to the channel's width before adding. For example,
            // 5-bit blue gains 156 >> 3 = 19, and a base of 16 then gives 35, which is saturated
            // to 31.
            int aChannel = int((aBase >> aShifts[c]) & uint32_t(aMax)) + (anAdds[c] >> (8 - aBits[c]));
            anExpected |= uint32_t(std::min(aChannel, aMax)) << aShifts[c];
        }
        EXPECT_EQ(aSum, anExpected);
    }

    // Which pixels a line takes: (pixel list) per case, drawn in opaque red
    // on black, from either end.
    struct LineCase
    {
        const char* mName;
        double x1, y1, x2, y2;
        std::vector<std::pair<int, int>> mPixels;
    };
    // Each case lists every pixel the line must set, and those must be the only ones set.
    const LineCase aLines[] = {
        {"shallow", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {"diagonal", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"one pixel", 2.2, 3.1, 2.7, 3.3, {{2, 3}}},
        // The start's fraction moves the first decision: row 1 from x = 5
        // (the end points are exact in binary, so the decision is -7).
        {"fractional start", 0, 0.5, 10, 1.5, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
        {"whole start", 0, 0, 10, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
    };
    for (const LineCase& aLine : aLines)
        for (bool aReverse : {false, true})
        {
            SCOPED_TRACE(std::string(aLine.mName) + (aReverse ? " reversed" : ""));
            // Both cases with "start" in their name are checked in one direction only, since a
            // fractional start point changes the decisions depending on which end is drawn first.
            if (aReverse && std::string(aLine.mName).find("start") != std::string::npos)
                continue;
            // Clears to black before each line, so the non-zero pixels counted below are exactly
            // the line's.
            anImage->FillRectNormal(Rect(0, 0, kW, kH), Color(0, 0, 0));
            if (aReverse)
                anImage->DrawLineNormal(aLine.x2, aLine.y2, aLine.x1, aLine.y1, Color(255, 0, 0));
            else
                anImage->DrawLineNormal(aLine.x1, aLine.y1, aLine.x2, aLine.y2, Color(255, 0, 0));
            int aCount = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    aCount += At(anImage, x, y) != 0;
            // Together with the check below, equal counts mean exactly the listed pixels were set
            // and no others.
            EXPECT_EQ(aCount, int(aLine.mPixels.size()));
            for (auto [x, y] : aLine.mPixels)
                EXPECT_NE(At(anImage, x, y), 0u) << x << ", " << y;
        }
}

TEST_P(SurfaceRendererTest, ColourisedBlitsOf565PixelsKeepTheirExactValues)
{
    // Skipped on 32 bits and 5-5-5, since the values below are 5-6-5 only.
    if (GetParam().mDepth != 16 || GetParam().m555)
        GTEST_SKIP() << "5-6-5 values";
    DDImage* aWhite = Source([](int, int) { return 0xFFFFFFFFu; }, 1, 1);
    DDImage* anImage = Destination();
    anImage->BlitNormal(aWhite, 0, 0, Rect(0, 0, 1, 1), Color(128, 128, 128, 255));
    // Grey 128 tints white to 15 in the 5-bit channels and 31 in the 6-bit green.
    EXPECT_EQ(At(anImage, 0, 0), uint32_t((15 << 11) | (31 << 5) | 15));
    anImage->BlitNormal(aWhite, 1, 0, Rect(0, 0, 1, 1), Color(255, 0, 0, 255));
    // A full red tint stores 30, not 31, following the same one-step-below-full rule as the line.
    EXPECT_EQ(At(anImage, 1, 0), uint32_t(30 << 11));
    // Additive white onto white stays white; black adds nothing.
    anImage->FillRectNormal(Rect(0, 1, 2, 1), Color(255, 255, 255));
    anImage->BlitAdditive(aWhite, 0, 1, Rect(0, 0, 1, 1), gColorWhite);
    EXPECT_EQ(At(anImage, 0, 1), 0xFFFFu);
}

TEST_P(SurfaceRendererTest, NearestStretchSamplesAndMirrors)
{
    // Column 0 is red, and column 1 is blue on row 0 and green on row 1, so the sampled column and
    // row can be told apart by colour.
    DDImage* aPair = Source([](int x, int y) { return x == 0 ? 0xFFF80000u : y == 0 ? 0xFF0000F8u : 0xFF00F800u; }, 2, 2);
    aPair->mWidth = 2;
    DDImage* anImage = Destination();
    anImage->FillRectNormal(Rect(0, 0, kW, kH), Color(0, 0, 0));
    // The 2 x 2 source is stretched to 32 x 16 without mirroring, so each source texel covers a 16
    // x 8 block.
    anImage->StretchNearest(aPair, Rect(0, 0, 32, 16), RectD(0, 0, 2, 2), gColorWhite, 0, false);
    const uint32_t aRed = At(anImage, 0, 0);
    EXPECT_NE(aRed, 0u);
    // Each source column covers 16 columns (step 65536 x 2 / 32), each row 8 rows.
    EXPECT_EQ(At(anImage, 15, 0), aRed);
    EXPECT_NE(At(anImage, 16, 0), aRed);
    // Column 16 comes from source column 1, where row 7 is still blue and row 8 is already green.
    EXPECT_NE(At(anImage, 16, 8), At(anImage, 16, 7));
    // Mirrored: the leftmost source column lands in the rightmost columns.
    anImage->StretchNearest(aPair, Rect(0, 0, 32, 16), RectD(0, 0, 2, 2), gColorWhite, 0, true);
    EXPECT_EQ(At(anImage, 31, 0), aRed);
    EXPECT_NE(At(anImage, 0, 0), aRed);
    // Additive: the saturated sum, black and transparent samples skipped.
    anImage->FillRectNormal(Rect(0, 0, 32, 16), Color(0, 0, 0));
    // Drawing twice onto black makes the sums saturate. On 32 bits red 0xF8 + 0xF8 exceeds 0xFF
    // and is clamped, so (0, 0) ends up full red in every format.
    anImage->StretchNearest(aPair, Rect(0, 0, 32, 16), RectD(0, 0, 2, 2), gColorWhite, 1, false);
    anImage->StretchNearest(aPair, Rect(0, 0, 32, 16), RectD(0, 0, 2, 2), gColorWhite, 1, false);
    const uint32_t aFullRed = GetParam().mDepth == 32 ? 0xFF0000u : GetParam().m555 ? 0x7C00u : 0xF800u;
    EXPECT_EQ(At(anImage, 0, 0), aFullRed);
}

// The nearest stretch onto 32 bits, to the bit: each pixel takes the native
// (premultiplied) texel e at its stepped source position; white blends keep
// d x (256 - alpha) / 256 of each destination channel and add e, tinted ones
// take (d x (256 - alpha') + e x channel') / 256 per channel. The same-size
// stretch (drawn through the picture's runs) and the scaled, mirrored and
// tinted ones all follow it.
TEST_P(SurfaceRendererTest, NearestStretchOnto32BitsBlendsToTheBit)
{
    if (GetParam().mDepth != 32)
        GTEST_SKIP() << "the 32-bit rule";
    // The same alpha layout as the earlier alpha source, with a colour gradient, so every texel's
    // colour and blend weight is distinct.
    DDImage* anAlpha = Source([](int x, int y) {
        uint32_t a = x < 3 ? 0 : x < 6 ? 255 : uint32_t(40 + y * 20);
        return (a << 24) | uint32_t(x * 20) << 16 | uint32_t(y * 25) << 8 | 0x40u;
    });
    // The native data is premultiplied and laid out 12 per row, and it is indexed that way below.
    const uint32_t* aNative = anAlpha->GetNativeAlphaData(mDisplay);
    ASSERT_NE(aNative, nullptr);
    struct Case
    {
        const char* mName;
        Rect mDest;
        RectD mSrc;
        Color mColor;
        bool mMirrored;
    };
    const Color aTint(200, 100, 255, 180);
    const Case aCases[] = {{"same size", Rect(5, 3, 12, 10), RectD(0, 0, 12, 10), gColorWhite, false},
                           {"same size, part of the picture", Rect(5, 3, 8, 6), RectD(2, 3, 8, 6), gColorWhite, false},
                           {"same size, mirrored", Rect(5, 3, 12, 10), RectD(0, 0, 12, 10), gColorWhite, true},
                           {"same size, tinted", Rect(5, 3, 12, 10), RectD(0, 0, 12, 10), aTint, false},
                           {"enlarged", Rect(2, 1, 30, 21), RectD(0, 0, 12, 10), gColorWhite, false},
                           {"shrunk, tinted, mirrored", Rect(2, 1, 7, 4), RectD(1, 1, 11, 9), aTint, true}};
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        DDImage* anImage = Destination();
        // The expected picture starts from the destination as it actually reads back, so only the
        // stretch's own writes are modelled.
        std::vector<uint32_t> aWant(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                aWant[size_t(y) * kW + x] = At(anImage, x, y);
        const Rect& d = aCase.mDest;
        // Source origin and steps in 16.16 fixed point. For "enlarged", du = 12 x 65536 / 30 =
        // 26214, and column 29 samples (29 x 26214) >> 16 = 11.
        const int64_t U0 = int64_t(aCase.mSrc.mX * 65536.0), V0 = int64_t(aCase.mSrc.mY * 65536.0);
        const int64_t du = int64_t(aCase.mSrc.mWidth * 65536.0 / d.mWidth);
        const int64_t dv = int64_t(aCase.mSrc.mHeight * 65536.0 / d.mHeight);
        const bool aWhite = aCase.mColor == gColorWhite;
        // The tint premultiplied by its alpha; for aTint that is 141, 70 and 180.
        const uint32_t aPrime[3] = {uint32_t(aCase.mColor.mRed * aCase.mColor.mAlpha / 255),
                                    uint32_t(aCase.mColor.mGreen * aCase.mColor.mAlpha / 255),
                                    uint32_t(aCase.mColor.mBlue * aCase.mColor.mAlpha / 255)};
        const uint32_t kMasks[3] = {0xFF0000u, 0xFF00u, 0xFFu};
        for (int j = 0; j < d.mHeight; ++j)
            for (int i = 0; i < d.mWidth; ++i)
            {
                // Clamped to the 12 x 10 source. For "shrunk", du = 11 x 65536 / 7 = 102985, and i
                // = 6 gives (65536 + 617910) >> 16 = 10.
                int sx = int(std::clamp<int64_t>((U0 + i * du) >> 16, 0, 11));
                int sy = int(std::clamp<int64_t>((V0 + j * dv) >> 16, 0, 9));
                uint32_t e = aNative[sy * 12 + sx], A = e >> 24;
                // Mirroring writes destination column i into the row from its right end.
                uint32_t& p = aWant[size_t(d.mY + j) * kW + size_t(aCase.mMirrored ? d.mX + d.mWidth - 1 - i : d.mX + i)];
                uint32_t v = 0;
                if (aWhite)
                {
                    // With white, a fully transparent texel leaves the destination as it was.
                    if (A == 0)
                        continue;
                    for (uint32_t m : kMasks)
                        v += ((p & m) * (256 - A)) >> 8 & m;
                    v += e;
                }
                else
                {
                    // The texel's alpha scaled by the tint's alpha: A = 255 with alpha 180 gives
                    // 180. A result of 0 skips the pixel.
                    uint32_t A2 = A * uint32_t(aCase.mColor.mAlpha) / 255;
                    if (A2 == 0)
                        continue;
                    for (int c = 0; c < 3; ++c)
                        v += ((((p & kMasks[c]) * (256 - A2)) + ((e & kMasks[c]) * aPrime[c])) >> 8) & kMasks[c];
                }
                p = v;
            }
        anImage->StretchNearest(anAlpha, d, aCase.mSrc, aCase.mColor, 0, aCase.mMirrored);
        // Every mismatch is counted, but only the first is reported with its position, which keeps
        // the output readable.
        int aWrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (At(anImage, x, y) != aWant[size_t(y) * kW + x] && aWrong++ == 0)
                    ADD_FAILURE() << "at (" << x << ", " << y << "): " << std::hex << At(anImage, x, y) << ", want "
                                  << aWant[size_t(y) * kW + x];
        EXPECT_EQ(aWrong, 0);
    }
}

// Drawing straight into the surface's pixels is offered where they are plain
// ARGB rows (32 bits, the image's width): what is written there is the
// picture afterwards, and the memory copies went. Elsewhere (16 bits, an
// image with alpha, which the surface cannot hold) the caller is sent to
// the memory pixels.
TEST_P(SurfaceRendererTest, ArgbSurfaceDrawIsOfferedOnlyForPlain32BitSurfaces)
{
    DDImage* anImage = Destination();
    // Creates a memory copy, so that the test can see the surface draw drop it.
    anImage->GetPixels(); // a memory copy, which the surface draw drops
    uint32_t* aRows = anImage->BeginArgbSurfaceDraw();
    if (GetParam().mDepth != 32)
    {
        // On 16 bits no rows are offered, and no lock may be left held.
        EXPECT_EQ(aRows, nullptr);
        EXPECT_EQ(anImage->mLockCount, 0);
        return;
    }
    ASSERT_NE(aRows, nullptr);
    // Written with alpha 0 on purpose. The read-back below must still report the pixel as opaque,
    // 0xFF123456.
    aRows[3 * kW + 7] = 0x00123456u;
    anImage->EndArgbSurfaceDraw();
    // Ending the draw releases the lock and leaves no memory copy behind.
    EXPECT_EQ(anImage->mLockCount, 0);
    EXPECT_EQ(anImage->mBits, nullptr);
    EXPECT_EQ(At(anImage, 7, 3) & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(anImage->GetPixels()[3 * kW + 7], 0xFF123456u);

    DDImage* anAlpha = Source([](int x, int) { return x < 6 ? 0x80FFFFFFu : 0xFFFFFFFFu; });
    // An image with alpha is refused, again without holding a lock.
    EXPECT_EQ(anAlpha->BeginArgbSurfaceDraw(), nullptr);
    EXPECT_EQ(anAlpha->mLockCount, 0);
}

TEST_P(SurfaceRendererTest, RotatedBlitEdgesAndNothingCases)
{
    DDImage* aSource = Source([](int, int) { return 0xFFFFFFFFu; }, 8, 8);
    DDImage* anImage = Destination();
    anImage->FillRectNormal(Rect(0, 0, kW, kH), Color(0, 0, 0));
    // Whole-pixel position: the inside is the picture, the border pixels
    // whose 2 x 2 texels would leave the source stay as they were.
    anImage->BlitRotated(aSource, 10, 5, Rect(0, 0, 8, 8), Rect(0, 0, kW, kH), gColorWhite, 0, 0.0, 0, 0);
    EXPECT_NE(At(anImage, 12, 7), 0u);
    // Column 17 and row 12 are the picture's last, where a 2 x 2 sample would reach past the
    // source, so they stay black.
    EXPECT_EQ(At(anImage, 17, 7), 0u);
    EXPECT_EQ(At(anImage, 12, 12), 0u);
    // Additive with a colour of alpha 0 adds nothing.
    uint32_t aBefore = At(anImage, 12, 7);
    // Additive with alpha 0 and a different angle must leave the earlier pixel untouched.
    anImage->BlitRotated(aSource, 10, 5, Rect(0, 0, 8, 8), Rect(0, 0, kW, kH), Color(255, 255, 255, 0), 1, 0.3, 4, 4);
    EXPECT_EQ(At(anImage, 12, 7), aBefore);
    // The video-only screen draws nothing.
    mDisplay->SetVideoOnlyDraw(true);
    DDImage* aScreen = mDisplay->GetScreenImage();
    ASSERT_TRUE(aScreen->mVideoOnly);
    aScreen->BlitRotated(aSource, 10, 5, Rect(0, 0, 8, 8), Rect(0, 0, 64, 48), gColorWhite, 0, 0.3, 4, 4);
    aScreen->FillRect(Rect(0, 0, 8, 8), Color(255, 255, 255), 0);
    mDisplay->SetVideoOnlyDraw(false);
}

TEST_P(SurfaceRendererTest, ImagesWithAlphaAreDrawnInMemoryNotSkipped)
{
    // Such an image has no surface to lock; every operation still draws.
    DDImage* aWhite = Source([](int, int) { return 0xFFFFFFFFu; }, 4, 4);
    // The identity transform and a triangle covering the target's upper left give each remaining
    // operation a plain, visible result.
    Matrix3x3 anIdentity;
    anIdentity.LoadIdentity();
    TriVertex aTriangle[1][3] = {{TriVertex(0, 0, 0, 0), TriVertex(8, 0, 1, 0), TriVertex(0, 8, 0, 1)}};
    uint8_t aCoverage[16 * 16];
    std::fill(aCoverage, aCoverage + 256, uint8_t(255));
    Span aSpan[1] = {{1, 0, 8}};
    using Op = std::function<void(Image*)>;
    const std::pair<const char*, Op> aCases[] = {
        {"mirrored", [&](Image* i) { i->BlitMirrored(aWhite, 0, 0, Rect(0, 0, 4, 4), gColorWhite, 0); }},
        {"transformed", [&](Image* i) { i->BlitTransformed(aWhite, 4, 4, anIdentity, Rect(0, 0, 16, 16), gColorWhite, 0, Rect(0, 0, 4, 4), false); }},
        {"triangles", [&](Image* i) { i->DrawTexturedTriangles(aWhite, aTriangle, 1, Rect(0, 0, 16, 16), gColorWhite, 0, 0, 0, false); }},
        {"coverage", [&](Image* i) { i->FillSpansWithCoverage(aSpan, 1, Color(255, 255, 255), 0, aCoverage, 0, 0, 16, 16); }},
    };
    for (const auto& [aName, aDraw] : aCases)
    {
        SCOPED_TRACE(aName);
        // Alpha 0x80 on black gives the target alpha and a zero colour, so any non-zero colour
        // afterwards was drawn.
        DDImage* aTarget = Source([](int, int) { return 0x80000000u; }, 16, 16);
        // An ASSERT, because the case tests the memory path only when the target really has no
        // surface.
        ASSERT_EQ(aTarget->GetSurface(), nullptr);
        aDraw(aTarget);
        const uint32_t* aPixels = aTarget->GetPixels();
        int aChanged = 0;
        // Only the colour bits are counted, since the target's alpha is non-zero from the start.
        for (int i = 0; i < 256; ++i)
            aChanged += (aPixels[i] & 0xFFFFFF) != 0;
        EXPECT_GT(aChanged, 0);
    }
}

TEST_P(SurfaceRendererTest, AntiAliasedLineWeightsAndBounds)
{
    DDImage* anImage = Destination();
    const bool a32 = GetParam().mDepth == 32;
    anImage->FillRectNormal(Rect(0, 0, kW, kH), Color(0, 0, 0));
    // A line of slope 1/2, so each step splits its weight between a pixel and the one below it.
    anImage->DrawLineSmoothNormal(0, 0, 8, 4, Color(255, 255, 255));
    if (a32)
    {
        // Start weight 255, then 127/255 alternating with partners 128/0.
        EXPECT_EQ(At(anImage, 0, 0) & 0xFF, 253u);
        EXPECT_EQ(At(anImage, 1, 0) & 0xFF, 126u);
        EXPECT_EQ(At(anImage, 1, 1) & 0xFF, 127u);
        EXPECT_EQ(At(anImage, 2, 1) & 0xFF, 253u);
        EXPECT_EQ(At(anImage, 2, 2) & 0xFF, 0u);
        EXPECT_EQ(At(anImage, 8, 4) & 0xFF, 126u);
    }
    // The end of the line is drawn in every format, not only on 32 bits.
    EXPECT_NE(At(anImage, 7, 3), 0u);

    // The additive anti-aliased line draws nothing; alpha 0 changes nothing.
    uint32_t aBefore = At(anImage, 20, 10);
    anImage->DrawLineSmoothAdditive(15, 5, 30, 15, Color(255, 255, 255));
    anImage->DrawLineSmoothNormal(15, 5, 30, 15, Color(255, 255, 255, 0));
    EXPECT_EQ(At(anImage, 20, 10), aBefore);

    // One pixel; and a steep line running left ends at column 0 without
    // touching the row above's last pixel (its partner would be column -1).
    anImage->FillRectNormal(Rect(0, 0, kW, kH), Color(0, 0, 0));
    // A line shorter than a pixel sets its own pixel and not its right neighbour.
    anImage->DrawLineSmoothNormal(5.2, 5.3, 5.6, 5.9, Color(255, 255, 255));
    EXPECT_NE(At(anImage, 5, 5), 0u);
    EXPECT_EQ(At(anImage, 6, 5), 0u);
    // In row-major memory, a partner at column -1 would be the previous row's pixel at column kW -
    // 1. The loop checks that those pixels stay black.
    anImage->DrawLineSmoothNormal(3, 0, 0, 20, Color(255, 255, 255));
    for (int y = 0; y < 21; ++y)
        EXPECT_EQ(At(anImage, kW - 1, y), 0u) << y;
    // A flat line on the last row has no partner below it.
    anImage->DrawLineSmoothNormal(0, kH - 1, 30, kH - 1 + 0.5, Color(255, 255, 255));
    // The flat line on the last row must still draw, with its lower partner omitted rather than
    // written past the picture.
    EXPECT_NE(At(anImage, 15, kH - 1), 0u);
}

} // namespace
