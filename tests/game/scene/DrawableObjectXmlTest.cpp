// The "Object" element: every attribute with its default, the companion
// files found beside the image, the collision image's size rule, numbered
// and caustic sequences, and objects made by code.
#include "SceneTestSupport.h"

#include "game/scene/StoreFish.h"

namespace SceneTest
{
namespace
{

// Each row parses one Object element with a single attribute string on the same picture. It then
// checks every property, so a row also shows that the attributes it leaves out kept their
// defaults.
TEST_F(SceneFixture, AttributesAndDefaults)
{
    // The pos row expects "100 50" to give a centre of 116, 66. That is the top-left plus half of
    // a 32 x 32 first cel (100 + 16, 50 + 16), so this 64 x 32 picture is taken as two cels side
    // by side.
    Picture("images/a", 64, 32, 0xFFFF0000, 2, 1);
    struct Case
    {
        const char* mName;
        const char* mAttributes;
        float mCentreX, mCentreY, mAlpha;
        Color mColor;
        int mQueue;
        // mHidden and mDisableTimer are seconds. A mDisableTimer of -1 is what an object reports
        // when no disable_after_n_second command was given.
        float mScaleX, mScaleY, mAngle, mHidden, mDisableTimer;
        // mDisabled is stored inverted and compared with !IsEnabled(), so the false default means
        // an enabled object.
        bool mDisabled, mCollidable;
        // 0 is the normal blend mode; 1 is what only the exact word "additive" gives.
        int mBlend;
    } aCases[] = {
        {"defaults", "", 0, 0, 255, Color(255, 255, 255, 255), 1, 1, 1, 0, 0, -1, false, true, 0},
        {"pos is the top-left of the first cel", "pos=\"100 50\"", 116, 66, 255, Color(255, 255, 255, 255), 1, 1, 1,
         0, 0, -1, false, true, 0},
        {"pos of one word is ignored", "pos=\"100\"", 0, 0, 255, Color(255, 255, 255, 255), 1, 1, 1, 0, 0, -1, false,
         true, 0},
        {"pos of three words is ignored", "pos=\"1 2 3\"", 0, 0, 255, Color(255, 255, 255, 255), 1, 1, 1, 0, 0, -1,
         false, true, 0},
        {"color tints and sets the alpha", "color=\"255 0 0 128\"", 0, 0, 128, Color(255, 0, 0, 128), 1, 1, 1, 0, 0,
         -1, false, true, 0},
        {"color of three numbers keeps the default", "color=\"10 20 30\"", 0, 0, 255, Color(255, 255, 255, 255), 1, 1,
         1, 0, 0, -1, false, true, 0},
        {"color values are held to 0..255", "color=\"300 -5 7 999\"", 0, 0, 255, Color(255, 0, 7, 255), 1, 1, 1, 0, 0,
         -1, false, true, 0},
        {"render queue", "render_queue=\"-7\"", 0, 0, 255, Color(255, 255, 255, 255), -7, 1, 1, 0, 0, -1, false, true,
         0},
        {"render queue past the last drawn one goes on top", "render_queue=\"300\"", 0, 0, 255,
         Color(255, 255, 255, 255), 254, 1, 1, 0, 0, -1, false, true, 0},
        {"scale of two words", "scale=\"2 0.5\"", 0, 0, 255, Color(255, 255, 255, 255), 1, 2, 0.5f, 0, 0, -1, false,
         true, 0},
        {"scale of one word is ignored", "scale=\"2\"", 0, 0, 255, Color(255, 255, 255, 255), 1, 1, 1, 0, 0, -1, false,
         true, 0},
        {"angle", "angle=\"30.5\"", 0, 0, 255, Color(255, 255, 255, 255), 1, 1, 1, 30.5f, 0, -1, false, true, 0},
        {"hidden delay", "command=\"disable_first_n_seconds 2.5\"", 0, 0, 255, Color(255, 255, 255, 255), 1, 1, 1, 0,
         2.5f, -1, false, true, 0},
        {"disable timer", "command_2=\"disable_after_n_second 5\"", 0, 0, 255, Color(255, 255, 255, 255), 1, 1, 1, 0,
         0, 5, false, true, 0},
        {"a final s is another word", "command=\"disable_after_n_seconds 5\"", 0, 0, 255, Color(255, 255, 255, 255),
         1, 1, 1, 0, 0, -1, false, true, 0},
        {"disable", "command=\"disable\"", 0, 0, 255, Color(255, 255, 255, 255), 1, 1, 1, 0, 0, -1, true, true, 0},
        {"two commands", "command=\"disable\" command_2=\"disable_first_n_seconds 1\"", 0, 0, 255,
         Color(255, 255, 255, 255), 1, 1, 1, 0, 1, -1, true, true, 0},
        {"not collidable", "colladable=\"0\"", 0, 0, 255, Color(255, 255, 255, 255), 1, 1, 1, 0, 0, -1, false, false,
         0},
        {"additive", "blend_mode=\"additive\"", 0, 0, 255, Color(255, 255, 255, 255), 1, 1, 1, 0, 0, -1, false, true,
         1},
        {"blend mode words are exact", "blend_mode=\"Additive\"", 0, 0, 255, Color(255, 255, 255, 255), 1, 1, 1, 0, 0,
         -1, false, true, 0},
    };
    for (const Case& c : aCases)
    {
        // The row name is attached to every failure below, so a failing expectation tells which
        // attribute string caused it.
        SCOPED_TRACE(c.mName);
        // The image attribute always comes first, and the row's text follows it; the "defaults"
        // row adds nothing.
        auto anObject = FromXml(std::string("<Object image=\"images/a\" ") + c.mAttributes + "/>");
        EXPECT_FLOAT_EQ(anObject->GetCentre().x, c.mCentreX);
        EXPECT_FLOAT_EQ(anObject->GetCentre().y, c.mCentreY);
        // Alpha is checked on its own as well as inside the colour: "255 0 0 128" must give 128 in
        // both places.
        EXPECT_FLOAT_EQ(anObject->GetAlpha(), c.mAlpha);
        EXPECT_EQ(anObject->GetColor(), c.mColor);
        // A queue of 300 is expected back as 254, while -7 stays as given, so only the upper end
        // is held here.
        EXPECT_EQ(anObject->GetRenderQueue(), c.mQueue);
        EXPECT_FLOAT_EQ(anObject->GetScale().x, c.mScaleX);
        EXPECT_FLOAT_EQ(anObject->GetScale().y, c.mScaleY);
        EXPECT_FLOAT_EQ(anObject->GetEffectiveAngle(), c.mAngle);
        EXPECT_FLOAT_EQ(anObject->GetHiddenDelay(), c.mHidden);
        EXPECT_FLOAT_EQ(anObject->GetDisableTimer(), c.mDisableTimer);
        EXPECT_EQ(anObject->IsEnabled(), !c.mDisabled);
        EXPECT_EQ(anObject->IsCollidable(), c.mCollidable);
        EXPECT_EQ(anObject->GetBlendMode(), c.mBlend);
        // The name is the last part of the image path in lower case, "a" for every row.
        EXPECT_EQ(anObject->GetName(), "a");
    }
}

TEST_F(SceneFixture, ScrollSpeedsAndAnimation)
{
    Picture("images/a", 10, 10);
    auto anObject = FromXml("<Object image=\"images/a\" scroll_x_speed=\"0.25\" scroll_y_speed=\"-0.5\"/>");
    EXPECT_FLOAT_EQ(anObject->GetScrollSpeed().x, 0.25f);
    EXPECT_FLOAT_EQ(anObject->GetScrollSpeed().y, -0.5f);

    struct Case
    {
        const char* mLooped; // null: no attribute
        bool mExpected;
    } aCases[] = {{nullptr, true}, {"0", false}, {"1", true}, {"false", true}, {"", true}};
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.mLooped != nullptr ? c.mLooped : "none");
        // The 10 x 10 picture at pos "10 20" has its centre at 15, 25, which is the offset the
        // animation is expected to get.
        std::string anElement = "<Object image=\"images/a\" animation=\"data/animations/x.anm\" color=\"255 255 255 200\" pos=\"10 20\" ";
        if (c.mLooped != nullptr)
            anElement += std::string("animation_looped=\"") + c.mLooped + "\"";
        anElement += "/>";
        // Cleared before each parse so the checks read the animation made by this row and not one
        // left from the row before.
        mLastAnimation = nullptr;
        auto anAnimated = FromXml(anElement);
        ASSERT_TRUE(anAnimated->HasAnimation());
        EXPECT_EQ(mLastAnimation->mLooped, c.mExpected);
        EXPECT_FLOAT_EQ(mLastAnimation->mOffset.x, 15);
        EXPECT_FLOAT_EQ(mLastAnimation->mOffset.y, 25);
        // Alpha 200 from the colour attribute survives the animation being attached.
        EXPECT_EQ(anAnimated->GetColor().mAlpha, 200);
    }
    // An empty animation path makes no animation at all.
    EXPECT_FALSE(FromXml("<Object image=\"images/a\" animation=\"\"/>")->HasAnimation());

    // A file that cannot be read leaves the object without an animation, where it is.
    mMissingAnimations = true;
    auto aStill = FromXml("<Object image=\"images/a\" animation=\"data/animations/none.anm\" pos=\"5 5\"/>");
    EXPECT_FALSE(aStill->HasAnimation());
    // Stepping an object whose animation file could not be read keeps its draw position at its
    // centre (pos 5 + half of 10 = 10) and its scale at 1.
    Steps(*aStill, 10);
    EXPECT_FLOAT_EQ(aStill->GetDrawPosition().x, 10);
    EXPECT_FLOAT_EQ(aStill->GetEffectiveScale().x, 1);
    // Asking again for the same unreadable file still gives no animation. It is also not reported
    // finished, since nothing ever played.
    aStill->PlayAnimation("data/animations/none.anm", false, true);
    EXPECT_FALSE(aStill->HasAnimation());
    EXPECT_FALSE(aStill->IsAnimationFinished());
}

TEST_F(SceneFixture, CompanionFilesByName)
{
    Picture("images/ho/room1/Door", 20, 20);
    Picture("images/ho/room1/Door_opened", 20, 20, 0xFF00FF00);
    Picture("images/ho/room1/Door_over", 20, 20);
    Picture("images/ho/room1/Door_opened_over", 20, 20);
    // Colour 0 makes the collision picture fully transparent; only the pixel at (5, 5), index 5 +
    // 5 * 20, is set opaque.
    MemoryImage* aColide = Picture("images/ho/room1/Door_colide", 20, 20, 0);
    aColide->GetPixels()[5 + 5 * 20] = 0xFF000000;
    // The animation sits under data/animations at the image's path without its leading "images".
    mFolder.Write("data/animations/ho/room1/Door_opened.anm", "0\n1\n0 0\n");
    mFolder.Write("sounds/open_close/door_open.ogg", "x");
    mFolder.Write("sounds/open_close/door_close.ogg", "x");

    auto aDoor = FromXml("<Object image=\"images/ho/room1/Door\"/>");
    // "Door" becomes "door"; the sound files below are found under that lower-case name.
    EXPECT_EQ(aDoor->GetName(), "door");
    EXPECT_NE(aDoor->GetOpenedImage(), nullptr);
    EXPECT_NE(aDoor->GetHoverImage(), nullptr);
    EXPECT_NE(aDoor->GetOpenedHoverImage(), nullptr);
    // The expected text joins "data" and the rest with a backslash, exactly as the object builds
    // it.
    EXPECT_EQ(aDoor->GetOpenedAnimationPath(), "data\\animations/ho/room1/Door_opened.anm");
    // Sound paths are kept without their ".ogg" extension.
    EXPECT_EQ(aDoor->GetOpenSound(), "sounds/open_close/door_open");
    EXPECT_EQ(aDoor->GetCloseSound(), "sounds/open_close/door_close");
    // The collision image gives the mask: one pixel of it is solid.
    aDoor->SetCentre(10, 10);
    // The mask answers only at the one solid pixel, while the rectangle test accepts any point
    // inside the picture.
    EXPECT_TRUE(aDoor->HitTestMask(5, 5));
    EXPECT_FALSE(aDoor->HitTestMask(6, 6));
    EXPECT_TRUE(aDoor->HitTestRect(6, 6));

    // Without companions every feature is left out.
    Picture("images/plain", 20, 20);
    auto aPlain = FromXml("<Object image=\"images/plain\"/>");
    EXPECT_EQ(aPlain->GetOpenedImage(), nullptr);
    EXPECT_EQ(aPlain->GetHoverImage(), nullptr);
    EXPECT_FALSE(aPlain->HasOpenedAnimation());
    EXPECT_EQ(aPlain->GetOpenSound(), "");
    // A short folder makes no out-of-range animation path.
    Picture("a/b", 4, 4);
    EXPECT_FALSE(FromXml("<Object image=\"a/b\"/>")->HasOpenedAnimation());
}

TEST_F(SceneFixture, CollisionImageOfAnotherSizeIsRefused)
{
    Picture("images/box", 20, 20);
    Picture("images/box_colide", 10, 40, 0);
    // pos "0 0" puts the top-left at the origin, so (15, 15) lies inside the picture.
    auto aBox = FromXml("<Object image=\"images/box\" pos=\"0 0\"/>");
    EXPECT_EQ(aBox->GetCollisionMask().mWidth, 20);
    EXPECT_EQ(aBox->GetCollisionMask().mHeight, 20);
    EXPECT_TRUE(aBox->HitTestMask(15, 15)); // the picture's own alpha
}

TEST_F(SceneFixture, NumberedSequences)
{
    // fish01 to fish03 are two-digit names; fish1 and fish2 have one digit and are not picked up
    // from fish01.
    for (const char* aName : {"images/fish01", "images/fish02", "images/fish03", "images/fish1", "images/fish2"})
        Picture(aName, 8, 8);
    auto aFish = FromXml("<Object image=\"images/fish01\" command=\"load_sequence\"/>");
    // The three frames are fish01 to fish03, and the first one is shown at once.
    ASSERT_EQ(aFish->GetFrameSequence().size(), 3u);
    EXPECT_EQ(aFish->GetCurrentImage(), aFish->GetFrameSequence()[0]);
    // Each sequence image shows for one frame delay (0.1 s) of the main image.
    Steps(*aFish, 10);
    EXPECT_EQ(aFish->GetCurrentImage(), aFish->GetFrameSequence()[1]);
    // Starting from a one-digit name gives no sequence even though fish2 exists.
    EXPECT_TRUE(FromXml("<Object image=\"images/fish1\" command=\"load_sequence\"/>")->GetFrameSequence().empty());
    // A word after load_sequence makes the command unknown, so nothing loads.
    EXPECT_TRUE(FromXml("<Object image=\"images/fish01\" command=\"load_sequence x\"/>")->GetFrameSequence().empty());
    // Both commands may load, one after the other.
    EXPECT_EQ(FromXml("<Object image=\"images/fish01\" command=\"load_sequence\" command_2=\"load_sequence\"/>")
                  ->GetFrameSequence()
                  .size(),
              6u);
}

TEST_F(SceneFixture, CausticFramesTileTheScreenUnderTheMask)
{
    Picture("images/caustic/c01", 256, 256, 0xFF8080FF);
    Picture("images/caustic/c02", 256, 256, 0xFF4040FF);
    MemoryImage* aMask = Picture("images/caustic/mask", 1024, 768, 0xFFFFFFFF);
    aMask->GetPixels()[0] = 0xFF000000;
    auto aCaustic = FromXml("<Object image=\"images/caustic/c01\" command=\"build_caustic images/caustic/mask\"/>");
    // The two frames are c01 and c02, each built at the mask's 1024 x 768 size.
    ASSERT_EQ(aCaustic->GetFrameSequence().size(), 2u);
    Image* aFrame = aCaustic->GetFrameSequence()[0];
    EXPECT_EQ(aFrame->GetWidth(), 1024);
    EXPECT_EQ(aFrame->GetHeight(), 768);
    uint32_t aPixel = 0;
    // (1000, 700) falls in a repeated copy of the 256 x 256 frame (1000 % 256 = 232, 700 % 256 =
    // 188) under white mask. It is opaque, with blue near 0xFF and red near 0x80 from 0xFF8080FF,
    // within 2 for rounding.
    ASSERT_TRUE(GetImagePixel(aFrame, 1000, 700, aPixel));
    EXPECT_EQ(aPixel >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>(aPixel & 0xFF), 0xFF, 2);
    EXPECT_NEAR(static_cast<int>((aPixel >> 16) & 0xFF), 0x80, 2);
    // The mask's pixel 0 is opaque but black, and the frame is clear there, so the frame's alpha
    // follows the mask's colour.
    GetImagePixel(aFrame, 0, 0, aPixel);
    EXPECT_EQ(aPixel >> 24, 0u);
    // Frame size for "pos" comes from the first frame.
    auto aPlaced = FromXml("<Object image=\"images/caustic/c01\" command=\"build_caustic images/caustic/mask\" pos=\"0 0\"/>");
    // The centre 512 is 0 + 1024 / 2, half the built frame and not half the 256-wide source
    // picture.
    EXPECT_FLOAT_EQ(aPlaced->GetCentre().x, 512);
}

TEST_F(SceneFixture, ObjectsWithoutAnImageOrWithAMissingOne)
{
    auto anEmpty = FromXml("<Object pos=\"10 10\"/>");
    EXPECT_EQ(anEmpty->GetName(), "");
    EXPECT_EQ(anEmpty->GetCurrentImage(), nullptr);
    EXPECT_FALSE(anEmpty->HitTestRect(10, 10));
    // These calls carry no expectations: the test only needs an object with no picture to step and
    // draw without failing.
    Steps(*anEmpty, 3);
    MemoryImage aScreen;
    aScreen.Create(16, 16);
    Graphics g(&aScreen);
    anEmpty->Draw(&g, 1, 1.0f);

    // A missing picture takes the fallback when the cache has one.
    auto aMissing = FromXml("<Object image=\"images/none\"/>");
    // "images/none" does not exist, so the main image is the cache's fallback picture.
    EXPECT_EQ(aMissing->GetMainImage(), mApp->GetImageCache()->GetFallback());
}

TEST_F(SceneFixture, ObjectMadeByCode)
{
    // 30 x 10 split three across gives 10 x 10 cels.
    Picture("images/Shell", 30, 10, 0xFF00FF00, 3, 1);
    CDrawableObject aShell("images/Shell", nullptr);
    EXPECT_EQ(aShell.GetName(), "shell");
    // The centre 5, 5 is half a 10 x 10 cel with the top-left at 0, 0.
    EXPECT_FLOAT_EQ(aShell.GetCentre().x, 5);
    EXPECT_FLOAT_EQ(aShell.GetCentre().y, 5);
    // The collision mask covers the whole 30-wide strip, not one cel.
    EXPECT_EQ(aShell.GetCollisionMask().mWidth, 30);
    // SetPosition places the top-left, as GetTopLeft reads back.
    aShell.SetPosition(100, 200);
    EXPECT_FLOAT_EQ(aShell.GetTopLeft().x, 100);
    EXPECT_FLOAT_EQ(aShell.GetTopLeft().y, 200);
    // An empty path gives an empty name.
    CDrawableObject anEmpty("", nullptr);
    EXPECT_EQ(anEmpty.GetName(), "");
}

TEST_F(SceneFixture, ParticleObjectsTakeAnEmitterFromThePool)
{
    Picture("images/ps", 16, 16);
    auto aBubbles = FromXml("<Object image=\"particles/Bubbles.emt\" pos=\"10 10\"/>");
    // The name comes from "Bubbles.emt" without its extension, in lower case.
    EXPECT_EQ(aBubbles->GetName(), "bubbles");
    // A particle object draws the picture "images/ps".
    EXPECT_EQ(aBubbles->GetMainImage(), mApp->GetImage("images/ps", false));
    // No particle file: no emitter, the object draws the stand-in picture.
    EXPECT_EQ(aBubbles->GetEmitter(), nullptr);
}

TEST_F(SceneFixture, RegisteredFishNamesGetAMovingObject)
{
    Picture("images/store/guppy", 20, 10);
    mFolder.Write("data/store_fishes/guppy.xml", "<fish name=\"guppy\" image=\"images/store/guppy\"/>");
    // The lower-case name in this set is matched against "Guppy" from the path below, whose case
    // differs.
    gStoreFishNames.insert("guppy");
    auto aGuppy = FromXml("<Object image=\"images/store/Guppy\"/>");
    ASSERT_NE(aGuppy->GetStoreFish(), nullptr);
    EXPECT_EQ(aGuppy->GetStoreFish()->GetName(), "guppy");
    // A name that is not in the set gets no store fish.
    EXPECT_EQ(FromXml("<Object image=\"images/store/other\"/>")->GetStoreFish(), nullptr);
}

} // namespace
} // namespace SceneTest

namespace SceneTest
{
namespace
{

TEST_F(SceneFixture, HugeNumbersAreHeldToTheDrawableRange)
{
    // A 10 x 10 picture, so each expected centre is the held pos plus 5.
    Picture("images/a", 10, 10);
    struct Case
    {
        const char* mAttributes;
        float mCentreX, mScaleX, mAngle;
    } aCases[] = {
        {"pos=\"1e30 0\"", kMaxScenePosition + 5, 1, 0},
        {"pos=\"-1e30 0\"", -kMaxScenePosition + 5, 1, 0},
        {"pos=\"nan 0\"", 5, 1, 0},
        {"pos=\"0 0\" scale=\"1e30 -1e30\"", 5, kMaxSceneScale, 0},
        {"pos=\"0 0\" angle=\"inf\"", 5, 1, 360000},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.mAttributes);
        auto anObject = FromXml(std::string("<Object image=\"images/a\" ") + c.mAttributes + "/>");
        EXPECT_FLOAT_EQ(anObject->GetCentre().x, c.mCentreX);
        EXPECT_FLOAT_EQ(anObject->GetScale().x, c.mScaleX);
        EXPECT_FLOAT_EQ(anObject->GetEffectiveAngle(), c.mAngle);
    }
    mFolder.Write("data/store_fishes/fast.xml",
                  "<fish scale=\"1e30\"><MovePoints><p pos=\"2147483647 0\" pos_delta=\"2147483647 0\" "
                  "speed_min=\"1e30\" speed_max=\"1e30\"/></MovePoints></fish>");
    CStoreFish aFast("data/store_fishes/fast.xml");
    EXPECT_FLOAT_EQ(aFast.GetScale(), kMaxSceneScale);
    // The point's x is only bounded, at 1.5 times the position limit, because both pos and
    // pos_delta feed it.
    EXPECT_LE(aFast.GetPoints()[0].mX, 1.5f * kMaxScenePosition);
    // A speed of 1e30 is held to kMaxScenePosition.
    EXPECT_FLOAT_EQ(aFast.GetPoints()[0].mSpeed, kMaxScenePosition);
}

} // namespace
} // namespace SceneTest
