// The sample scene of scene objects drawn in software through the board's
// queue-by-queue pass, against its golden picture; and what the board's
// picking finds in it.
#include "SampleSceneFrame.h"

#include <gtest/gtest.h>

#include "framework/display/D3DInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/SampleScene.h"
#include "support/GoldenImage.h"
#include "support/ScratchFolder.h"

namespace SceneTest
{
namespace
{

TEST(SampleSceneTest, SoftwareFrameMatchesItsGolden)
{
    ScratchFolder aFolder;
    SampleSceneFrame aFrame(aFolder.Path(""));
    ASSERT_EQ(aFrame.GetBoard().GetObjects().size(), 15u);
    Vorn::MemoryImage aScreen;
    aScreen.Create(kSampleWidth, kSampleHeight);
    {
        Vorn::Graphics g(&aScreen);
        aFrame.Draw(g);
    }
    uint32_t* aBits = aScreen.GetPixels();
    for (int i = 0; i < kSampleWidth * kSampleHeight; i++)
        aBits[i] |= 0xFF000000u;
    EXPECT_TRUE(VornTest::MatchesGolden("scene/sample_scene_software", aScreen));
}

TEST(SampleSceneTest, PickingFollowsQueuesAndMasks)
{
    ScratchFolder aFolder;
    SampleSceneFrame aFrame(aFolder.Path(""));
    Vorn::CBaseBoard& aBoard = aFrame.GetBoard();
    struct Case
    {
        int x, y;
        const char* mName; // null: nothing
    } aCases[] = {
        {500, 620, "chest"},  // the box
        {500, 575, nullptr},  // the lid is not in the collision picture; the background cannot be picked
        {10, 10, nullptr},    // the background alone, on queue -255
        {100, 280, "pool"},
        {830, 650, nullptr},  // the disabled shell
        {770, 670, nullptr},  // the pearl is still hidden
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Vorn::CDrawableObject* anObject = aBoard.PickObjectByMask(c.x, c.y);
        EXPECT_EQ(anObject != nullptr ? anObject->GetName() : std::string("none"),
                  c.mName != nullptr ? c.mName : "none");
    }
}

// The program's own sample scene (what `make run` shows) takes its pictures
// from the game's image cache, the one loading path, which keeps opaque
// pictures out of 16-bit textures on the 3-D path.
TEST(SampleSceneTest, TheSampleScenesPicturesComeThroughTheImageCache)
{
    ScratchFolder aFolder;
    SampleSceneFrame aFrame(aFolder.Path(""));
    Vorn::CGameApp* anApp = Vorn::gAppBase;
    ASSERT_NE(anApp, nullptr);
    const int aBefore = anApp->GetCachedImageCount();
    Vorn::MemoryImage aScreen;
    aScreen.Create(kSampleWidth, kSampleHeight);
    {
        Vorn::CSampleScene aScene(kSampleWidth, kSampleHeight);
        Vorn::Graphics g(&aScreen);
        aScene.Draw(anApp, g, L"", L"", L"");
    }
    // The scene's pictures are the cache's: asking the cache for them
    // loads nothing more.
    const int anAfter = anApp->GetCachedImageCount();
    EXPECT_GT(anAfter, aBefore);
    for (const char* aPath : {"images/background", "images/fish", "images/bubble", "images/pearl", "images/shell",
                              "images/starfish"})
    {
        SCOPED_TRACE(aPath);
        auto* anImage = dynamic_cast<Vorn::MemoryImage*>(anApp->GetImage(aPath, false));
        ASSERT_NE(anImage, nullptr);
        EXPECT_NE(anImage->mD3DFlags & Vorn::D3DIMAGEFLAG_NO_R5G6B5, 0u);
    }
    EXPECT_EQ(anApp->GetCachedImageCount(), anAfter);
}

} // namespace
} // namespace SceneTest
