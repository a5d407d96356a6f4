// A frame drawn through the 3-D path on SDL's OpenGL renderer (Mesa's
// llvmpipe under the offscreen video driver, which this program picks for
// itself) against the same frame drawn in software: they match within a
// small tolerance, and each matches its golden picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/video/DisplayDevice.h"
#include "platform/window/Window.h"
#include "support/GoldenImage.h"
#include "support/Offscreen3D.h"

using namespace Vorn;
using namespace Vorn::Platform;

// Mesa's OpenGL driver keeps allocations it never frees, in modules it
// unloads before the leak check can name them; the leak check of this one
// program is off (the same display code is leak-checked by the other suites,
// on the software renderer).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace
{

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Channel differences the GPU path may show against software: the blend
// arithmetic rounds where the software path truncates.
constexpr int kTolerance = 3;

std::vector<uint32_t> Pattern(int theWidth, int theHeight, uint32_t (*thePixel)(int x, int y))
{
    std::vector<uint32_t> aPixels(size_t(theWidth) * theHeight);
    for (int y = 0; y < theHeight; ++y)
        for (int x = 0; x < theWidth; ++x)
            aPixels[size_t(y) * theWidth + x] = thePixel(x, y);
    return aPixels;
}

// Every image operation the screen hands to the device, at whole pixels.
void DrawFrame(Graphics& g, Image* theOpaque, Image* theAlpha, Image* theKeyed)
{
    g.SetColor(Color(20, 60, 110));
    g.FillRect(0, 0, kWidth, kHeight);
    g.SetColor(Color(255, 255, 255, 96));
    g.FillRect(100, 5, 50, 30);
    g.DrawImage(theOpaque, 4, 4);
    g.DrawImage(theAlpha, 40, 4);
    g.DrawImage(theKeyed, 76, 4);
    g.DrawImageMirrored(theAlpha, 40, 44, Rect(0, 0, 32, 32));
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.DrawImage(theAlpha, 4, 44);
    g.SetDrawMode(DRAWMODE_NORMAL);
    g.SetColorizeImages(true);
    g.SetColor(Color(255, 160, 40, 200));
    g.DrawImage(theOpaque, 76, 44);
    g.SetColorizeImages(false);
    g.SetFastStretch(true);
    g.DrawImageStretched(theOpaque, 112, 44, 32, 64);
    g.SetColor(Color(250, 250, 0));
    g.FillRect(4, 84, 100, 2);
}

class Frame3DTest : public testing::Test
{
protected:
    // Before SDL's video starts: the GPU-like renderer headless.
    static void SetUpTestSuite() { VornTest::UseOffscreenVideo(); }
};

TEST_F(Frame3DTest, ThreeDFrameMatchesTheSoftwareFrame)
{
    VornTest::Offscreen3D a3D;
    std::string aSkip;
    int aResult = a3D.Open(kWidth, kHeight, L"3-D frame", aSkip);
    if (!aSkip.empty())
        GTEST_SKIP() << aSkip;
    DDInterface* aDisplay = a3D.GetDisplay();
    ASSERT_EQ(aResult, kDDResultOk) << aDisplay->mErrorString;
    DDImage* aScreen = aDisplay->GetScreenImage();
    ASSERT_TRUE(aScreen->IsScreenIn3D());

    std::vector<uint32_t> anOpaque = Pattern(32, 32, [](int x, int y) {
        return 0xFF000000u | (uint32_t(((x / 4 + y / 4) & 1) ? 0xE0C040 : 0x3070D0) + uint32_t(x * 2));
    });
    std::vector<uint32_t> anAlpha = Pattern(32, 32, [](int x, int y) {
        return (uint32_t(x * 8) << 24) | 0x00FF4020u | uint32_t(y << 8);
    });
    std::vector<uint32_t> aKeyed = Pattern(16, 16, [](int x, int y) {
        return ((x - 8) * (x - 8) + (y - 8) * (y - 8) < 40) ? 0xFFF0F0F0u : 0x00000000u;
    });

    // Two sets of the same pictures: each path keeps its own derived data.
    auto aMake = [&](const std::vector<uint32_t>& thePixels, int theWidth) {
        auto anImage = std::make_unique<DDImage>(aDisplay);
        anImage->SetPixels(thePixels.data(), theWidth, int(thePixels.size()) / theWidth, true);
        // 32-bit textures, as the game asks for its pictures.
        anImage->mD3DFlags = D3DIMAGEFLAG_NO_R5G6B5;
        return anImage;
    };
    auto aOpaque3D = aMake(anOpaque, 32), anAlpha3D = aMake(anAlpha, 32), aKeyed3D = aMake(aKeyed, 16);
    {
        Graphics g(aScreen);
        DrawFrame(g, aOpaque3D.get(), anAlpha3D.get(), aKeyed3D.get());
    }
    aDisplay->mD3DInterface->Flush();
    std::vector<uint32_t> aThreeD(aScreen->GetPixels(), aScreen->GetPixels() + kWidth * kHeight);
    EXPECT_TRUE(aDisplay->Redraw(nullptr)) << aDisplay->mErrorString;

    MemoryImage aSoftware;
    aSoftware.Create(kWidth, kHeight);
    auto aOpaqueSw = aMake(anOpaque, 32), anAlphaSw = aMake(anAlpha, 32), aKeyedSw = aMake(aKeyed, 16);
    {
        Graphics g(&aSoftware);
        DrawFrame(g, aOpaqueSw.get(), anAlphaSw.get(), aKeyedSw.get());
    }
    std::vector<uint32_t> aSoft(aSoftware.GetPixels(), aSoftware.GetPixels() + kWidth * kHeight);
    for (uint32_t& aPixel : aSoft)
        aPixel |= 0xFF000000u;

    EXPECT_TRUE(VornTest::PicturesMatch(kWidth, kHeight, aSoft.data(), aThreeD.data(), kTolerance));
    EXPECT_TRUE(VornTest::MatchesGolden("display/frame_software", kWidth, kHeight, aSoft.data()));
    EXPECT_TRUE(VornTest::MatchesGolden("display/frame_3d", kWidth, kHeight, aThreeD.data(), kTolerance));

    aOpaque3D.reset();
    anAlpha3D.reset();
    aKeyed3D.reset();
    aOpaqueSw.reset();
    anAlphaSw.reset();
    aKeyedSw.reset();
    a3D.Close();
}

} // namespace
