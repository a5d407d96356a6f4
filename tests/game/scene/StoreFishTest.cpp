// Moving objects: the point file, swimming back and forth with turns,
// disabled points, jumps, visibility by the player's fishes, drawing and
// the hit test.
#include "SceneTestSupport.h"

#include <cmath>

#include "framework/core/Random.h"
#include "game/app/PlayerProfile.h"
#include "game/scene/StoreFish.h"

namespace SceneTest
{
namespace
{

class FishFixture : public SceneFixture
{
protected:
    void SetUp() override
    {
        // Seeded after the base SetUp, which does not seed.
        SceneFixture::SetUp();
        // Where a fish starts and which turn it shows are drawn at random:
        // the same draws in any order of the tests.
        SeedRandom(1234);
        Picture("images/fish/guppy", 40, 10, 0xFFFF0000, 2, 1);  // cels of 20 x 10
        Picture("images/fish/change_dir", 80, 10, 0xFF00FF00, 4, 1); // a turn of 0.4 s
    }
    // theRoot is pasted into the root element as raw attributes; every fish uses the guppy
    // picture.
    void WriteFish(const std::string& theName, const std::string& theRoot, const std::string& thePoints)
    {
        mFolder.Write("data/store_fishes/" + theName + ".xml",
                      "<fish name=\"" + theName + "\" image=\"images/fish/guppy\" " + theRoot + "><MovePoints>" +
                          thePoints + "</MovePoints></fish>");
    }
};

TEST_F(FishFixture, FileAndDefaults)
{
    WriteFish("a", "scale=\"0.5\" rotate_by_dir=\"0\" can_be_disabled=\"0\"",
              "<p pos=\"10 20\" pos_delta=\"0 0\" speed_min=\"30\" speed_max=\"30\" enabled=\"0\"/>"
              "<q pos=\"1 2 3\" speed_min=\"5\"/><r/>");
    CStoreFish aFish("data/store_fishes/a.xml");
    EXPECT_EQ(aFish.GetName(), "a");
    EXPECT_FLOAT_EQ(aFish.GetScale(), 0.5f);
    EXPECT_FALSE(aFish.RotatesByDirection());
    EXPECT_FALSE(aFish.CanBeDisabled());
    ASSERT_EQ(aFish.GetPoints().size(), 3u);
    EXPECT_FLOAT_EQ(aFish.GetPoints()[0].mX, 10);
    EXPECT_FLOAT_EQ(aFish.GetPoints()[0].mY, 20);
    EXPECT_FLOAT_EQ(aFish.GetPoints()[0].mSpeed, 30);
    EXPECT_FALSE(aFish.GetPoints()[0].mEnabled);
    EXPECT_FLOAT_EQ(aFish.GetPoints()[1].mPosX, 0) << "a pair of three items is ignored";
    EXPECT_FLOAT_EQ(aFish.GetPoints()[1].mSpeed, 5) << "one end of the range stands for both";
    EXPECT_GT(aFish.GetPoints()[2].mSpeed, 0) << "no range: a default speed, not standing still";
    // The single turn image is the change_dir picture.
    EXPECT_EQ(aFish.GetTurnImages().size(), 1u);
    // A disabled point: the fish starts at (0, 0) facing right.
    EXPECT_FLOAT_EQ(aFish.GetPosition().x, 0);
    EXPECT_EQ(aFish.GetFacing(), "right");

    CStoreFish aMissing("data/store_fishes/none.xml");
    // A missing file gives no points, and Update leaves the fish at the origin.
    EXPECT_TRUE(aMissing.GetPoints().empty());
    aMissing.Update();
    EXPECT_FLOAT_EQ(aMissing.GetPosition().x, 0);
}

TEST_F(FishFixture, OnePointNeverMovesNorShows)
{
    WriteFish("one", "can_be_disabled=\"0\"", "<p pos=\"50 50\" speed_min=\"50\" speed_max=\"50\"/>");
    CStoreFish aFish("data/store_fishes/one.xml");
    for (int i = 0; i < 100; i++)
        aFish.Update();
    // With one point there is no segment to swim, so the fish stays at 0 instead of 50.
    EXPECT_FLOAT_EQ(aFish.GetPosition().x, 0);
    MemoryImage aScreen;
    aScreen.Create(64, 64);
    Graphics g(&aScreen);
    aFish.Draw(&g, 30, 30, 1, 1, 1);
    // Starts at 1 so that reading 0 proves the pixel was read and is empty.
    uint32_t aPixel = 1;
    GetImagePixel(&aScreen, 30, 30, aPixel);
    EXPECT_EQ(aPixel, 0u);
    EXPECT_FALSE(aFish.ContainsPoint(30, 30, 30, 30, 1, 1)) << "not drawn: not hit either";
}

TEST_F(FishFixture, SwimsBackAndForthTurningAtTheEnds)
{
    WriteFish("two", "can_be_disabled=\"0\"",
              "<p pos=\"0 0\" speed_min=\"50\" speed_max=\"50\"/><p pos=\"100 0\" speed_min=\"50\" speed_max=\"50\"/>");
    CStoreFish aFish("data/store_fishes/two.xml");
    Vector2 aStart = aFish.GetPosition();
    EXPECT_GE(aStart.x, 0);
    EXPECT_LE(aStart.x, 100);
    float aMin = 1000, aMax = -1000;
    int aFacingChanges = 0;
    int aTurningSteps = 0;
    std::string aFacing = aFish.GetFacing();
    int aTarget = aFish.GetTarget();
    // These 2000 updates are the 20 s in the comment below.
    for (int i = 0; i < 2000; i++)
    {
        Vector2 aBefore = aFish.GetPosition();
        aFish.Update();
        if (aFish.GetTarget() != aTarget)
        {
            // The next point is chosen one turn early: within 50 x 0.4 s of the old one.
            const CMovePoint& anOld = aFish.GetPoints()[static_cast<size_t>(aTarget)];
            // 50 per second × a 0.4 s turn = 20, plus 0.5 of slack.
            EXPECT_LT(std::hypot(anOld.mX - aBefore.x, anOld.mY - aBefore.y), 20.5f);
            aTarget = aFish.GetTarget();
        }
        if (aFish.GetFacing() != aFacing)
        {
            aFacingChanges++;
            aFacing = aFish.GetFacing();
        }
        aTurningSteps += aFish.IsTurning() ? 1 : 0;
        aMin = std::min(aMin, aFish.GetPosition().x);
        aMax = std::max(aMax, aFish.GetPosition().x);
        // Both points lie on y 0, so any vertical drift is a failure.
        EXPECT_NEAR(aFish.GetPosition().y, 0, 1e-3f);
    }
    // 20 s at 50 per second over a 100 long segment: about ten lengths.
    EXPECT_GE(aFacingChanges, 6);
    EXPECT_GT(aTurningSteps, 0);
    // The fish must come within 30 of both ends, and may overshoot by less than 30 while it turns.
    EXPECT_LT(aMin, 30);
    EXPECT_GT(aMax, 70);
    EXPECT_GT(aMin, -30);
    EXPECT_LT(aMax, 130);
}

TEST_F(FishFixture, DisabledPointsAreSkippedAndSlow)
{
    WriteFish("three", "can_be_disabled=\"0\"",
              "<p pos=\"0 0\" speed_min=\"50\" speed_max=\"50\"/><p pos=\"100 0\" speed_min=\"50\" speed_max=\"50\"/>"
              "<p pos=\"100 100\" speed_min=\"50\" speed_max=\"50\"/>");
    CStoreFish aFish("data/store_fishes/three.xml");
    EXPECT_FALSE(aFish.HasDisabledPoint());
    // A jump sets both the target and the position to point 2, at (100, 100).
    aFish.JumpToPoint(2);
    EXPECT_EQ(aFish.GetTarget(), 2);
    EXPECT_FLOAT_EQ(aFish.GetPosition().x, 100);
    EXPECT_FLOAT_EQ(aFish.GetPosition().y, 100);
    aFish.JumpToPoint(3);
    // Indices 3 and -1 lie outside the three points.
    aFish.JumpToPoint(-1);
    EXPECT_EQ(aFish.GetTarget(), 2) << "an index outside changes nothing";
    // Disable the point ahead: the fish slows to 15 on the segments that
    // touch it and afterwards never swims to it again.
    aFish.SetPosition(100, 50);
    aFish.DisablePoint(2);
    aFish.DisablePoint(7);
    EXPECT_TRUE(aFish.HasDisabledPoint());
    aFish.Update();
    // One update on a segment that touches point 2 drops its speed from 50 to 15.
    EXPECT_FLOAT_EQ(aFish.GetPoints()[2].mSpeed, 15);
    int aLeft = -1;
    for (int i = 0; i < 3000; i++)
    {
        aFish.Update();
        // The first update whose target is no longer 2. The next target must be 0, and point 0
        // still has speed 50 until the following update slows the segment that leaves point 2.
        if (aLeft < 0 && aFish.GetTarget() != 2)
        {
            aLeft = i;
            EXPECT_EQ(aFish.GetTarget(), 0);
            EXPECT_FLOAT_EQ(aFish.GetPoints()[0].mSpeed, 50);
            aFish.Update();
            EXPECT_FLOAT_EQ(aFish.GetPoints()[0].mSpeed, 15) << "leaving the disabled point";
        }
        else if (aLeft >= 0)
        {
            // After leaving, the fish never targets point 2 again.
            EXPECT_NE(aFish.GetTarget(), 2);
        }
    }
    EXPECT_GE(aLeft, 0);
    aFish.EnablePoint(2);
    EXPECT_FALSE(aFish.HasDisabledPoint());

    // With every point disabled the search gives up after 100 tries.
    for (int i = 0; i < 3; i++)
        aFish.DisablePoint(i);
    // There is no expectation here: the test passes if these 500 updates return.
    for (int i = 0; i < 500; i++)
        aFish.Update();
}

TEST_F(FishFixture, HiddenUntilThePlayerHasTheFish)
{
    WriteFish("owned", "",
              "<p pos=\"0 0\" speed_min=\"50\" speed_max=\"50\"/><p pos=\"100 0\" speed_min=\"50\" speed_max=\"50\"/>");
    // Without a profile nothing hides the fish.
    CStoreFish aNoProfile("data/store_fishes/owned.xml");
    EXPECT_FALSE(aNoProfile.IsHidden()) << "no player: nothing to hide by";
    MakeProfile();
    CStoreFish aFish("data/store_fishes/owned.xml");
    // With a profile that lacks "owned", the fish starts hidden.
    EXPECT_TRUE(aFish.IsHidden());
    Vector2 aPos = aFish.GetPosition();
    for (int i = 0; i < 50; i++)
        aFish.Update();
    EXPECT_FLOAT_EQ(aFish.GetPosition().x, aPos.x) << "hidden: not moved";
    EXPECT_FALSE(aFish.ContainsPoint(aPos.x, aPos.y, 0, 0, 1, 1));
    mApp->GetCurrentProfile()->AddAddedFish("owned");
    // The fish shows only after RefreshVisibility rechecks the profile.
    aFish.RefreshVisibility();
    EXPECT_FALSE(aFish.IsHidden());
    EXPECT_FLOAT_EQ(aFish.GetPosition().x, aPos.x) << "shown where it was";
}

TEST_F(FishFixture, HitTestAndDrawing)
{
    // Both points are at the origin with speed 0, so the fish stays where SetPosition puts it, and
    // it is not rotated.
    WriteFish("hit", "can_be_disabled=\"0\" rotate_by_dir=\"0\"",
              "<p pos=\"0 0\" speed_min=\"0\" speed_max=\"0\"/><p pos=\"0 0\" speed_min=\"0\" speed_max=\"0\"/>");
    CStoreFish aFish("data/store_fishes/hit.xml");
    aFish.SetPosition(10, 0);
    struct Case
    {
        float x, y, sx, sy;
        bool mInside;
    } aCases[] = {{110, 100, 1, 1, true},  {119, 104, 1, 1, true}, {120, 100, 1, 1, false},
                  {110, 105, 1, 1, false}, {125, 100, 2, 2, true}, {110, 100, 0, 1, false}};
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " scale " << c.sx);
        EXPECT_EQ(aFish.ContainsPoint(c.x, c.y, 100, 100, c.sx, c.sy), c.mInside);
    }

    MemoryImage aScreen;
    aScreen.Create(64, 64);
    Graphics g(&aScreen);
    aFish.SetPosition(0, 0);
    aFish.Draw(&g, 32, 32, 1, 1, 1);
    uint32_t aPixel = 0;
    GetImagePixel(&aScreen, 32, 32, aPixel);
    // Drawn opaque and red, the picture's colour, at the centre.
    EXPECT_EQ(aPixel >> 24, 0xFFu);
    EXPECT_GT((aPixel >> 16) & 0xFF, 0xF0u);
    GetImagePixel(&aScreen, 43, 32, aPixel);
    // A cel centred on 32 spans 22 to 41, so 43 is empty.
    EXPECT_EQ(aPixel, 0u) << "one cel of 20 wide";
}

TEST_F(FishFixture, SceneObjectCarriesTheFish)
{
    WriteFish("guppy", "can_be_disabled=\"0\"",
              "<p pos=\"0 0\" speed_min=\"50\" speed_max=\"50\"/><p pos=\"100 0\" speed_min=\"50\" speed_max=\"50\"/>");
    // With "guppy" listed, an object using the guppy picture is expected to carry a fish from
    // data/store_fishes/guppy.xml.
    gStoreFishNames.insert("guppy");
    auto anObject = FromXml("<Object image=\"images/fish/guppy\" pos=\"100 100\"/>");
    ASSERT_NE(anObject->GetStoreFish(), nullptr);
    Vector2 aBefore = anObject->GetStoreFish()->GetPosition();
    Steps(*anObject, 10);
    Vector2 anAfter = anObject->GetStoreFish()->GetPosition();
    EXPECT_NE(aBefore.x, anAfter.x);
    Vector2 aDraw = anObject->GetDrawPosition();
    // The fish's position is relative to the object's draw position, and the hit test follows the
    // moved fish.
    EXPECT_TRUE(anObject->HitTestRect(static_cast<int>(aDraw.x + anAfter.x), static_cast<int>(aDraw.y + anAfter.y)));
    // Without an animation a moving object does not fade out.
    anObject->FadeOut(3);
    // After 100 steps the object is still enabled.
    Steps(*anObject, 100);
    EXPECT_TRUE(anObject->IsEnabled());
}

} // namespace
} // namespace SceneTest
