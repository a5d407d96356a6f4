// The coin flying to the money counter: its straight steps, its progress,
// the bow it is drawn along and its size over the way; and the board base's
// level background and variant objects that the store builds on.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneTestSupport.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/FlyingSprites.h"

namespace SceneTest
{
namespace
{

using FlyingSpritesTest = SceneFixture;

// The coin needs only the coin picture to exist. It is stepped until Step reports arrival, and it
// ends at 67, 26 with progress 1.
TEST_F(FlyingSpritesTest, ACoinReachesTheCounterIn158Steps)
{
    Picture("images/store/coin", 20, 20);
    CCoinFly aCoin;
    ASSERT_NE(aCoin.image, nullptr);
    EXPECT_FLOAT_EQ(aCoin.GetProgress(), 0);
    // Counting starts at 1 so the final call, the one that returns true, is part of the 158.
    int aSteps = 1;
    while (!aCoin.Step())
        aSteps++;
    EXPECT_EQ(aSteps, 158);
    EXPECT_FLOAT_EQ(aCoin.posX, 67);
    EXPECT_FLOAT_EQ(aCoin.posY, 26);
    EXPECT_FLOAT_EQ(aCoin.GetProgress(), 1);
}

// Over a straight 200-long flight the bow offset is 0 at both ends and 100 long at the midpoint,
// where progress is 0.5.
TEST_F(FlyingSpritesTest, TheBowIsZeroAtTheEndsAndAHundredHalfWay)
{
    Vector2 aStart(0, 0), aTarget(0, 200);
    EXPECT_NEAR(FlightBowOffset(aStart, aTarget, 0).y, 0, 1e-3);
    Vector2 aHalf(0, 100);
    EXPECT_FLOAT_EQ(FlightProgress(aStart, aTarget, aHalf), 0.5f);
    Vector2 anOffset = FlightBowOffset(aHalf, aTarget, 0.5f);
    // Only the length of the offset is checked, not its direction.
    EXPECT_NEAR(std::hypot(anOffset.x, anOffset.y), 100, 1e-3);
    EXPECT_NEAR(FlightBowOffset(aTarget, aTarget, 1).y, 0, 1e-3);
    // When start, target and position are one point, progress is 1.
    EXPECT_FLOAT_EQ(FlightProgress(aStart, aStart, aStart), 1) << "a flight that starts at its target is there";
}

TEST_F(FlyingSpritesTest, TheCoinGrowsInAndShrinksAway)
{
    Picture("images/store/coin", 40, 40, 0xFFFFD700);
    struct Case
    {
        float mProgress;
        int mWidth; // drawn width in pixels
    } kCases[] = {{0, 0}, {0.175f, 20}, {0.35f, 40}, {0.5f, 40}, {0.65f, 40}, {0.825f, 20}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mProgress);
        CCoinFly aCoin;
        // Progress is derived from the position, so placing the coin on the straight line sets it
        // directly.
        aCoin.posX = aCoin.startX + (aCoin.targetX - aCoin.startX) * c.mProgress;
        aCoin.posY = aCoin.startY + (aCoin.targetY - aCoin.startY) * c.mProgress;
        MemoryImage aScreen;
        aScreen.Create(600, 500);
        {
            Graphics g(&aScreen);
            aCoin.Draw(&g);
        }
        // Columns holding any pixel with nonzero alpha give the drawn width as right - left + 1,
        // or 0 when nothing was drawn.
        int aLeft = 600, aRight = -1;
        uint32_t* aBits = aScreen.GetPixels();
        for (int y = 0; y < 500; y++)
            for (int x = 0; x < 600; x++)
                if ((aBits[y * 600 + x] >> 24) != 0)
                {
                    aLeft = std::min(aLeft, x);
                    aRight = std::max(aRight, x);
                }
        EXPECT_NEAR(aRight < 0 ? 0 : aRight - aLeft + 1, c.mWidth, 2);
    }
}

TEST_F(FlyingSpritesTest, LevelBackgroundAndVariantObjects)
{
    Picture("images/a", 10, 10);
    for (const char* aName : {"g_1_1", "g_2_1", "g_1_4", "g_3_2", "g_4_1", "g_1_5", "gg_1_1"})
        Picture(std::string("images/") + aName, 10, 10);
    mFolder.Write("level.xml", "<level background=\"scene.xml\"/>");
    mFolder.Write("bare.xml", "<level/>");
    std::string aScene = "<scene>";
    for (const char* aName : {"g_3_2", "g_1_4", "g_4_1", "g_1_1", "gg_1_1", "g_1_5", "g_2_1", "g_1_1"})
        aScene += std::string("<Object image=\"images/") + aName + "\"/>";
    mFolder.Write("scene.xml", aScene + "</scene>");

    CBaseBoard aBoard("level.xml", false);
    aBoard.LoadLevelBackground();
    // The level file names scene.xml as its background, and all 8 objects in it load, the
    // duplicate included.
    ASSERT_EQ(aBoard.GetObjects().size(), 8u);
    std::vector<std::string> aNames;
    for (CDrawableObject* anObject : aBoard.CollectVariantObjects("g"))
        aNames.push_back(anObject->GetName());
    // The result is sorted and keeps both g_1_1 objects. gg_1_1 is left out, and so are g_4_1 and
    // g_1_5, while g_3_2 and g_1_4 stay.
    EXPECT_EQ(aNames, (std::vector<std::string>{"g_1_1", "g_1_1", "g_1_4", "g_2_1", "g_3_2"}));

    // A level with no background attribute and a file that does not exist both leave the board
    // without objects.
    for (const char* aPath : {"bare.xml", "missing.xml"})
    {
        CBaseBoard anEmpty(aPath, false);
        anEmpty.LoadLevelBackground();
        EXPECT_TRUE(anEmpty.GetObjects().empty()) << aPath;
    }
}

} // namespace
} // namespace SceneTest
