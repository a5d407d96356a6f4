// Copies and mirrored copies of pictures with transparent parts, made by the
// application while its display keeps images in surfaces, and then drawn on
// the 3-D screen: the copies keep their alpha and draw like the software
// drawing of the same picture.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/app/VornAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/GoldenImage.h"
#include "support/Offscreen3D.h"

using namespace Vorn;

namespace
{

constexpr int kSide = 32;

// An application that only lends its image services to the display.
class CopyApp : public VornAppBase
{
public:
    explicit CopyApp(DDInterface* theDisplay)
    {
        mLoadingThreadEnabled = false;
        mDDInterface = theDisplay;
    }
    ~CopyApp() override { mDDInterface = nullptr; } // the display is the test's
};

// A fish-like sprite: an opaque body, a soft half-transparent fin on the
// left, transparent around both.
uint32_t SpritePixel(int x, int y)
{
    int dx = x - 18, dy = y - 16;
    if (dx * dx * 2 + dy * dy * 5 < 160)
        return 0xFFE05020u + uint32_t(x);
    if (x >= 3 && x < 10 && y >= 10 && y < 22)
        return 0x80F0C000u;
    return 0;
}

class ImageCopyTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { VornTest::UseOffscreenVideo(); }
};

TEST_F(ImageCopyTest, CopiesMadeOnTheSurfacePathKeepTheirAlphaAndDrawLikeSoftware)
{
    VornTest::Offscreen3D a3D;
    std::string aSkip;
    int aResult = a3D.Open(3 * kSide, kSide, L"image copies", aSkip);
    if (!aSkip.empty())
        GTEST_SKIP() << aSkip;
    DDInterface* aDisplay = a3D.GetDisplay();
    ASSERT_EQ(aResult, kDDResultOk) << aDisplay->mErrorString;

    std::vector<uint32_t> aPixels(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide; x++)
            aPixels[size_t(y) * kSide + x] = SpritePixel(x, y);
    auto aSprite = std::make_unique<DDImage>(aDisplay);
    aSprite->SetPixels(aPixels.data(), kSide, kSide, true);
    aSprite->mD3DFlags = D3DIMAGEFLAG_NO_R5G6B5;

    CopyApp anApp(aDisplay);
    // The copies are made while the display draws into surfaces (its 2-D
    // path), where a blank image's first drawing goes to a surface.
    aDisplay->mIs3D = false;
    std::unique_ptr<DDImage> aCopy(anApp.CopyImage(aSprite.get()));
    std::unique_ptr<DDImage> aMirrored(anApp.CopyImage(aSprite.get()));
    anApp.MirrorImage(aMirrored.get());
    // A rectangle reaching past the sprite: the part outside is transparent.
    std::unique_ptr<DDImage> aPart(anApp.CopyImageRect(Rect(16, -4, kSide, kSide), aSprite.get()));
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide; x++)
        {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            ASSERT_EQ(aCopy->GetPixels()[y * kSide + x], SpritePixel(x, y));
            ASSERT_EQ(aMirrored->GetPixels()[y * kSide + x], SpritePixel(kSide - 1 - x, y));
            uint32_t aPartPixel = x + 16 < kSide && y - 4 >= 0 ? SpritePixel(x + 16, y - 4) : 0;
            ASSERT_EQ(aPart->GetPixels()[y * kSide + x], aPartPixel);
        }
    EXPECT_TRUE(aMirrored->mHasTrans);
    EXPECT_TRUE(aMirrored->mHasAlpha);

    // Drawn on the 3-D screen over a sea colour, against the software drawing.
    aDisplay->mIs3D = true;
    DDImage* aScreen = aDisplay->GetScreenImage();
    ASSERT_TRUE(aScreen->IsScreenIn3D());
    auto aDraw = [&](Graphics& g, Image* theCopy, Image* theMirrored, Image* thePart) {
        g.SetColor(Color(20, 60, 110));
        g.FillRect(0, 0, 3 * kSide, kSide);
        g.DrawImage(theCopy, 0, 0);
        g.DrawImage(theMirrored, kSide, 0);
        g.DrawImage(thePart, 2 * kSide, 0);
    };
    {
        Graphics g(aScreen);
        aDraw(g, aCopy.get(), aMirrored.get(), aPart.get());
    }
    aDisplay->mD3DInterface->Flush();
    std::vector<uint32_t> aThreeD(aScreen->GetPixels(), aScreen->GetPixels() + 3 * kSide * kSide);

    // The software pictures are the application's images too: they go
    // before the display the application still points at is closed.
    {
        MemoryImage aSoftware;
        aSoftware.Create(3 * kSide, kSide);
        MemoryImage aPlain, aFlipped, aCut;
        std::vector<uint32_t> aFlippedPixels(aPixels.size()), aCutPixels(aPixels.size(), 0);
        for (int y = 0; y < kSide; y++)
            for (int x = 0; x < kSide; x++)
            {
                aFlippedPixels[size_t(y) * kSide + x] = SpritePixel(kSide - 1 - x, y);
                if (x + 16 < kSide && y >= 4)
                    aCutPixels[size_t(y) * kSide + x] = SpritePixel(x + 16, y - 4);
            }
        aPlain.SetPixels(aPixels.data(), kSide, kSide, true);
        aFlipped.SetPixels(aFlippedPixels.data(), kSide, kSide, true);
        aCut.SetPixels(aCutPixels.data(), kSide, kSide, true);
        {
            Graphics g(&aSoftware);
            aDraw(g, &aPlain, &aFlipped, &aCut);
        }
        std::vector<uint32_t> aSoft(aSoftware.GetPixels(), aSoftware.GetPixels() + 3 * kSide * kSide);
        for (uint32_t& aPixel : aSoft)
            aPixel |= 0xFF000000u;
        EXPECT_TRUE(VornTest::PicturesMatch(3 * kSide, kSide, aSoft.data(), aThreeD.data(), 3));
    }

    aCopy.reset();
    aMirrored.reset();
    aPart.reset();
    aSprite.reset();
    a3D.Close();
}

} // namespace
