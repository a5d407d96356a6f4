// The game dialog's snapshot (the picture its zoom draws) made while the
// display keeps images in surfaces, then drawn on the 3-D screen: the
// frame's transparent corners stay transparent and its translucent texts
// keep their colour, as in the software drawing of the same frame.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/dialogs/GameDialog.h"
#include "support/GoldenImage.h"
#include "support/Offscreen3D.h"

using namespace Vorn;

namespace
{

constexpr int kWidth = 80;
constexpr int kHeight = 60;
constexpr int kCorner = 12;

// A frame with rounded, transparent corners.
uint32_t FramePixel(int x, int y)
{
    int cx = x < kCorner ? kCorner - x : x >= kWidth - kCorner ? x - (kWidth - kCorner - 1) : 0;
    int cy = y < kCorner ? kCorner - y : y >= kHeight - kCorner ? y - (kHeight - kCorner - 1) : 0;
    if (cx * cx + cy * cy > kCorner * kCorner)
        return 0;
    return 0xFF2070B0u;
}

// A dialog whose content is a half-transparent line over its frame, as the
// result dialogs draw their fading values.
class PlainDialog : public CGameDialog
{
public:
    explicit PlainDialog(Image* theFrame) : CGameDialog(theFrame, 1, true) {}
    void DrawContent(Graphics* g) override
    {
        g->SetColor(Color(255, 255, 255, 160));
        g->FillRect(10, 24, 60, 8);
    }
};

class DialogSnapshotTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { VornTest::UseOffscreenVideo(); }
};

TEST_F(DialogSnapshotTest, SnapshotMadeOnTheSurfacePathKeepsCornersAndTexts)
{
    VornTest::Offscreen3D a3D;
    std::string aSkip;
    int aResult = a3D.Open(kWidth, kHeight, L"dialog snapshot", aSkip);
    if (!aSkip.empty())
        GTEST_SKIP() << aSkip;
    DDInterface* aDisplay = a3D.GetDisplay();
    ASSERT_EQ(aResult, kDDResultOk) << aDisplay->mErrorString;
    ASSERT_EQ(GetDefaultDisplay(), aDisplay);

    std::vector<uint32_t> aPixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            aPixels[size_t(y) * kWidth + x] = FramePixel(x, y);
    auto aFrame = std::make_unique<DDImage>(aDisplay);
    aFrame->SetPixels(aPixels.data(), kWidth, kHeight, true);

    // The snapshot is made (on Resize) while the display draws into surfaces.
    aDisplay->mIs3D = false;
    auto aDialog = std::make_unique<PlainDialog>(aFrame.get());
    aDialog->Resize(0, 0, kWidth, kHeight);
    DDImage* aSnapshot = aDialog->GetSnapshot();
    ASSERT_NE(aSnapshot, nullptr);

    // The software drawing of the same frame, on a transparent canvas.
    MemoryImage aSoftware;
    aSoftware.Create(kWidth, kHeight);
    {
        Graphics g(&aSoftware);
        g.DrawImage(aFrame.get(), 0, 0);
        g.SetColor(Color(255, 255, 255, 160));
        g.FillRect(10, 24, 60, 8);
    }
    const uint32_t* aShot = aSnapshot->GetPixels();
    ASSERT_NE(aShot, nullptr);
    EXPECT_EQ(aShot[0] >> 24, 0u) << "a corner of the frame is transparent";
    EXPECT_EQ(aShot[kWidth * kHeight - 1] >> 24, 0u);
    EXPECT_TRUE(VornTest::PicturesMatch(kWidth, kHeight, aSoftware.GetPixels(), aShot, 3));

    // The zoom's picture on the 3-D screen, over a background colour.
    aDisplay->mIs3D = true;
    DDImage* aScreen = aDisplay->GetScreenImage();
    ASSERT_TRUE(aScreen->IsScreenIn3D());
    {
        Graphics g(aScreen);
        g.SetColor(Color(200, 180, 120));
        g.FillRect(0, 0, kWidth, kHeight);
        g.DrawImage(aSnapshot, 0, 0);
    }
    aDisplay->mD3DInterface->Flush();
    std::vector<uint32_t> aThreeD(aScreen->GetPixels(), aScreen->GetPixels() + kWidth * kHeight);
    MemoryImage aSoftScreen;
    aSoftScreen.Create(kWidth, kHeight);
    {
        Graphics g(&aSoftScreen);
        g.SetColor(Color(200, 180, 120));
        g.FillRect(0, 0, kWidth, kHeight);
        g.DrawImage(&aSoftware, 0, 0);
    }
    std::vector<uint32_t> aSoft(aSoftScreen.GetPixels(), aSoftScreen.GetPixels() + kWidth * kHeight);
    for (uint32_t& aPixel : aSoft)
        aPixel |= 0xFF000000u;
    EXPECT_TRUE(VornTest::PicturesMatch(kWidth, kHeight, aSoft.data(), aThreeD.data(), 3));

    aDialog.reset();
    aFrame.reset();
    a3D.Close();
}

} // namespace
