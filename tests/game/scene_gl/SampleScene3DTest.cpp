// The sample scene of scene objects drawn through the 3-D path on SDL's
// OpenGL renderer (Mesa's llvmpipe under the offscreen video driver, which
// this program picks for itself), against the same frame drawn in software
// within a small tolerance, and against its own golden picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../scene/SampleSceneFrame.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/video/DisplayDevice.h"
#include "platform/window/Window.h"
#include "support/GoldenImage.h"
#include "support/Offscreen3D.h"
#include "support/ScratchFolder.h"

using namespace Vorn;
using namespace Vorn::Platform;

// Mesa's OpenGL driver keeps allocations it never frees, in modules it
// unloads before the leak check can name them: this program's leak check is
// off (the scene code is leak-checked by tests/game/scene).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace
{

// The GPU's blends round where the software path truncates, and its
// textured triangles sample a little differently at their edges.
constexpr int kTolerance = 24;
// At most this share of the pixels may differ by more than kTolerance.
constexpr double kOutlierShare = 0.01;

class SampleScene3DTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { VornTest::UseOffscreenVideo(); }
};

TEST_F(SampleScene3DTest, ThreeDFrameMatchesTheSoftwareFrame)
{
    VornTest::Offscreen3D a3D;
    std::string aSkip;
    int aResult = a3D.Open(SceneTest::kSampleWidth, SceneTest::kSampleHeight, L"scene objects", aSkip);
    if (!aSkip.empty())
        GTEST_SKIP() << aSkip;
    DDInterface* aDisplay = a3D.GetDisplay();
    ASSERT_EQ(aResult, kDDResultOk) << aDisplay->mErrorString;
    DDImage* aScreen = aDisplay->GetScreenImage();
    ASSERT_TRUE(aScreen->IsScreenIn3D());

    std::vector<uint32_t> aThreeD;
    std::vector<uint32_t> aSoft;
    // The scene's pictures (and the application that caches them) outlive
    // the display, which keeps the textures it made of them until it goes.
    ScratchFolder aFolder;
    auto aFrame = std::make_unique<SceneTest::SampleSceneFrame>(aFolder.Path(""));
    {
        {
            Graphics g(aScreen);
            g.SetColor(Color(0, 0, 0));
            g.FillRect(0, 0, SceneTest::kSampleWidth, SceneTest::kSampleHeight);
            aFrame->Draw(g);
        }
        aDisplay->mD3DInterface->Flush();
        aThreeD.assign(aScreen->GetPixels(),
                       aScreen->GetPixels() + SceneTest::kSampleWidth * SceneTest::kSampleHeight);

        MemoryImage aSoftware;
        aSoftware.Create(SceneTest::kSampleWidth, SceneTest::kSampleHeight);
        {
            Graphics g(&aSoftware);
            aFrame->Draw(g);
        }
        aSoft.assign(aSoftware.GetPixels(), aSoftware.GetPixels() + SceneTest::kSampleWidth * SceneTest::kSampleHeight);
    }
    for (uint32_t& aPixel : aSoft)
        aPixel |= 0xFF000000u;
    for (uint32_t& aPixel : aThreeD)
        aPixel |= 0xFF000000u;

    // Nearly every pixel within the tolerance of the software frame. The
    // software path's stretched blit draws additive pictures (the caustic
    // light, the glow) blended instead of added, so there the 3-D frame may
    // only be brighter.
    int aFar = 0;
    int aBrighter = 0;
    for (size_t i = 0; i < aSoft.size(); i++)
    {
        bool isFar = false, isDarker = false;
        for (int aShift = 0; aShift < 24; aShift += 8)
        {
            int d = static_cast<int>((aThreeD[i] >> aShift) & 0xFF) - static_cast<int>((aSoft[i] >> aShift) & 0xFF);
            isFar = isFar || std::abs(d) > kTolerance;
            isDarker = isDarker || d < -kTolerance;
        }
        aFar += isDarker ? 1 : 0;
        aBrighter += isFar && !isDarker ? 1 : 0;
    }
    EXPECT_LE(aFar, static_cast<int>(kOutlierShare * static_cast<double>(aSoft.size())))
        << aFar << " pixels are darker by more than " << kTolerance << " (" << aBrighter << " brighter)";
    EXPECT_TRUE(VornTest::MatchesGolden("scene/sample_scene_3d", SceneTest::kSampleWidth, SceneTest::kSampleHeight,
                                        aThreeD.data(), 3));

    a3D.Close();
    aFrame.reset();
}

} // namespace
