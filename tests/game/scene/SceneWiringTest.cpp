// Scene objects on the real pieces: ".anm" files through the keyframe
// animation (a missing one is not kept), the water effect, the board base's
// passes and margins, and the scene viewer board.
#include "SceneTestSupport.h"

#include "framework/display/DDInterface.h"
#include "game/scene/SceneViewBoard.h"
#include "game/scene/TutorialGuide.h"

namespace SceneTest
{
namespace
{

// Installs the default links, with the real animation loader, emitters and effects, but keeps the
// base fixture's sound recorder.
class WiringFixture : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SceneObjectLinks aLinks = MakeDefaultSceneObjectLinks();
        // The recorder has to be copied out before the assignment below overwrites the links.
        aLinks.mPlaySound = GetSceneObjectLinks().mPlaySound;
        GetSceneObjectLinks() = aLinks;
    }
};

TEST_F(WiringFixture, AnimationFilesAndWaterEffect)
{
    Picture("images/a", 10, 10);
    // Three keys a second apart: x moves to 0.5 of the design width.
    mFolder.Write("data/animations/a.anm", "2\n1\n0 0\n0.5 0\n0.5 0\n");
    auto anObject = FromXml("<Object image=\"images/a\" pos=\"0 0\" animation=\"data/animations/a.anm\" animation_looped=\"0\"/>");
    ASSERT_TRUE(anObject->HasAnimation());
    // The stored path uses backslashes even though the XML gave forward slashes.
    EXPECT_EQ(anObject->GetAnimation()->GetPath(), "data\\animations\\a.anm");
    Steps(*anObject, 250);
    EXPECT_TRUE(anObject->IsAnimationFinished());
    // The resting x of 5, taken from the still object below, plus 0.5 of the 1024 width: 512.
    EXPECT_FLOAT_EQ(anObject->GetDrawPosition().x, 5 + 512);

    auto aMissing = FromXml("<Object image=\"images/a\" pos=\"0 0\" animation=\"data/animations/none.anm\"/>");
    EXPECT_FALSE(aMissing->HasAnimation()) << "a missing file leaves the object still";
    Steps(*aMissing, 10);
    EXPECT_FLOAT_EQ(aMissing->GetDrawPosition().x, 5);
    EXPECT_FLOAT_EQ(aMissing->GetEffectiveScale().x, 1);

    auto aWater = FromXml("<Object image=\"images/a\" effect=\"water_1\" pos=\"3 4\"/>");
    EXPECT_NE(aWater->GetWaterEffect(), nullptr);
    // Only an effect name like water_1 creates a water effect.
    EXPECT_EQ(FromXml("<Object image=\"images/a\" effect=\"lava\"/>")->GetWaterEffect(), nullptr);
    EXPECT_EQ(FromXml("<Object effect=\"blind\"/>")->GetWaterEffect(), nullptr) << "only with an image";
}

TEST_F(WiringFixture, OpenedAnimationFileOpensAndClosesAgain)
{
    // The animation keeps its path with backslashes; the object's opened path
    // has the image folder's slashes: the toggle must still know it.
    Picture("images/ho/box", 10, 10);
    // No animation path is given in the XML; the opened animation is found from the image path
    // ho/box, and HasOpenedAnimation asserts it was found.
    mFolder.Write("data/animations/ho/box_opened.anm", "2\n1\n0 0\n0.5 0\n0.5 0\n");
    // Only the close sound file exists, so the recorded sounds below hold the close sound alone,
    // without the ".ogg".
    mFolder.Write("sounds/open_close/box_close.ogg", "x");
    auto aBox = FromXml("<Object image=\"images/ho/box\" pos=\"0 0\"/>");
    ASSERT_TRUE(aBox->HasOpenedAnimation());
    aBox->ToggleOpenedAnimation(true);
    ASSERT_TRUE(aBox->HasAnimation());
    Steps(*aBox, 150);
    float aMidway = aBox->GetDrawPosition().x;
    EXPECT_GT(aMidway, 5);
    // A toggle while the animation is still running is ignored.
    aBox->ToggleOpenedAnimation(true);
    EXPECT_FLOAT_EQ(aBox->GetDrawPosition().x, aMidway) << "still playing: nothing, not a restart";
    Steps(*aBox, 250);
    ASSERT_TRUE(aBox->IsOpened());
    // Once opened, a toggle reverses the same animation instead of loading another.
    aBox->ToggleOpenedAnimation(true);
    ASSERT_TRUE(aBox->HasAnimation());
    EXPECT_LT(aBox->GetAnimation()->GetDirection(), 0) << "the opened animation plays back to close";
    EXPECT_EQ(mSounds, std::vector<std::string>{"sounds/open_close/box_close"});
    // Long enough for the reversed run; the animation is then dropped and the box goes back to its
    // resting x of 5.
    Steps(*aBox, 300);
    EXPECT_FALSE(aBox->HasAnimation()) << "closed again";
    EXPECT_FALSE(aBox->IsOpened());
    EXPECT_FLOAT_EQ(aBox->GetDrawPosition().x, 5);
}

TEST_F(WiringFixture, MarginsBesideTheFourThreePictureAreBlack)
{
    // Full screen on a 1280 × 720 display. The 1344-wide screen translated by 160 holds a
    // 1024-wide picture from 160 to 1183, so columns 0–159 and 1184–1343 are the margins.
    mApp->mIsWindowed = false;
    mApp->mDDInterface = new DDInterface(mApp.get());
    mApp->mDDInterface->mDisplayWidth = 1280;
    mApp->mDDInterface->mDisplayHeight = 720;
    MemoryImage aScreen;
    aScreen.Create(1344, 768);
    for (int i = 0; i < 1344 * 768; i++)
        aScreen.GetPixels()[i] = 0xFFFFFFFF;
    CBaseBoard aBoard("", false);
    {
        Graphics g(&aScreen);
        g.Translate(160, 0);
        aBoard.FillScreenMargins(&g);
    }
    uint32_t aPixel = 0;
    for (int x : {0, 159, 1184, 1343})
    {
        GetImagePixel(&aScreen, x, 400, aPixel);
        EXPECT_EQ(aPixel, 0xFF000000u) << x;
    }
    GetImagePixel(&aScreen, 160, 400, aPixel);
    EXPECT_EQ(aPixel, 0xFFFFFFFFu);
    // Put back so that later code sees a windowed app.
    mApp->mIsWindowed = true;
}

TEST_F(WiringFixture, ViewerBoardOpensWhatIsClicked)
{
    // The 20 × 20 box at (100, 100) covers the click at (110, 110); a click at (5, 5) misses it.
    Picture("images/room/box", 20, 20);
    Picture("images/room/box_opened", 20, 20, 0xFF00FF00);
    mFolder.Write("scene.xml", "<scene><Object image=\"images/room/box\" pos=\"100 100\"/></scene>");
    // A guide with one phrase, which makes the board own a guide.
    mFolder.Write("guide.xml", "<guide><phrases><p hide_by_time=\"0\"/></phrases></guide>");
    MakeProfile();
    CSceneViewBoard aBoard("scene.xml", "guide.xml");
    ASSERT_EQ(aBoard.GetObjects().size(), 1u);
    CDrawableObject* aBox = aBoard.GetObjects()[0];
    ASSERT_NE(aBoard.GetGuide(), nullptr);
    aBoard.MouseDown(110, 110, 1);
    // While the guide is up, the click is used by the guide.
    EXPECT_FALSE(aBox->IsOpened()) << "the first click goes to the guide's phrase";
    for (int i = 0; i < 200; i++)
        aBoard.Update();
    // After 200 updates the board has dropped the guide, so clicks reach the scene.
    EXPECT_EQ(aBoard.GetGuide(), nullptr) << "the guide is done and gone";
    aBoard.MouseDown(110, 110, 1);
    EXPECT_TRUE(aBox->IsOpened());
    aBoard.MouseDown(5, 5, 1);
    // A click on empty space leaves the box open.
    EXPECT_TRUE(aBox->IsOpened());
}

} // namespace
} // namespace SceneTest
