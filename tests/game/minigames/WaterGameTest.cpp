// The measuring-jug puzzle: the solution played by clicks, the big bottle's
// fill and empty, pours, wrong amounts, the order of the aquariums, the
// drawn water and the frame's drag clamp.
#include "MiniGameTestSupport.h"
#include "game/minigames/WaterGame.h"

namespace MiniGameTest
{
namespace
{

class WaterTest : public MiniGameFixture
{
protected:
    // Writes a scene with the big bottle, two bottles, two aquariums and the number pictures "2"
    // and "1" above them. It sets need_minigame to water and opens the game.
    void SetUp() override
    {
        MiniGameFixture::SetUp();
        const std::string aFolder = "images/minigames/minigame_2/";
        Picture(aFolder + "big_bottle", 100, 100);
        Picture(aFolder + "bottle_1", 40, 60);
        Picture(aFolder + "bottle_2", 40, 60);
        Picture(aFolder + "aq_1", 100, 80);
        Picture(aFolder + "aq_2", 100, 80);
        Picture(aFolder + "aq_1_complete", 100, 80, 0xFF00FF00);
        Picture(aFolder + "aq_2_complete", 100, 80, 0xFF00FF00);
        Picture(aFolder + "1", 20, 20);
        Picture(aFolder + "2", 20, 20);
        Picture(aFolder + "water_1", 40, 30, 0xFF0000FF);
        Picture(aFolder + "water_2", 40, 50, 0xFF0000FF);
        WriteScene("data/levels/backgrounds/water_mini_game.xml", {{aFolder + "big_bottle", 100, 300},
                                                                     {aFolder + "bottle_1", 400, 430, 2},
                                                                     {aFolder + "bottle_2", 500, 430, 2},
                                                                     {aFolder + "aq_1", 700, 200},
                                                                     {aFolder + "aq_2", 700, 430},
                                                                     {aFolder + "2", 740, 150, 3},
                                                                     {aFolder + "1", 740, 380, 3}});
        Profile()->SetFlag("need_minigame", "water");
        mGame = Open<CWaterMiniGamesDialog>(MiniGameId::Water);
        PastZoom(mGame);
        // Past the introduction, which is closed.
        Steps(mGame, 102);
        CloseHelp();
    }

    // Each point is the centre of its scene object. For example, bottle_1 placed at (400, 430)
    // with a 40 by 60 picture has its centre at (420, 460). kNowhere is on no object.
    const Vector2 kBig{150, 350};
    const Vector2 kBottle1{420, 460};
    const Vector2 kBottle2{520, 460};
    const Vector2 kAquarium1{750, 240};
    const Vector2 kAquarium2{750, 470};
    const Vector2 kNowhere{300, 150};

    // Carries the held bottle to a point (one step) and clicks there.
    void ActAt(Vector2 thePoint)
    {
        MoveMouse(static_cast<int>(thePoint.x), static_cast<int>(thePoint.y));
        mGame->Update();
        Click(mGame, thePoint.x, thePoint.y);
    }
    // Moves the pointer there first, then clicks; the bottle must be held afterwards.
    void Pick(Vector2 theBottle)
    {
        MoveMouse(static_cast<int>(theBottle.x), static_cast<int>(theBottle.y));
        Click(mGame, theBottle.x, theBottle.y);
        ASSERT_NE(mGame->GetHeld(), nullptr);
    }
    CDrawableObject* Find(const std::string& theName) { return mGame->GetScene()->FindObject(theName); }

    CWaterMiniGamesDialog* mGame = nullptr;
};

TEST_F(WaterTest, TheSolutionWinsAndTheGameClosesAfterTheDoneText)
{
    Pick(kBottle2);
    EXPECT_EQ(CountSounds("sounds/minigames/click_wrong"), 1);
    // Bottle 2 is filled to 5 and poured into bottle 1, which takes 3, leaving 2 in bottle 2.
    ActAt(kBig);
    ActAt(kBottle1);
    EXPECT_EQ(mGame->GetLevel1(), 3);
    EXPECT_EQ(mGame->GetLevel2(), 2);
    // The 2 units fill aquarium 1, the one under "2". Text 1511 shows, the aquarium takes its
    // complete picture, "1" is enabled and "2" fades out.
    ActAt(kAquarium1);
    EXPECT_EQ(HelpText(), 1511);
    EXPECT_EQ(mGame->GetLevel2(), 0);
    EXPECT_NE(Find("aq_1_complete"), nullptr); // the object takes its new picture's name
    EXPECT_TRUE(Find("1")->IsEnabled());
    EXPECT_TRUE(Find("2")->IsFadingOut());
    CloseHelp();
    ActAt(kNowhere); // puts bottle 2 back
    EXPECT_EQ(mGame->GetHeld(), nullptr);
    // Bottle 1 pours its 3 into bottle 2, is refilled to 3, then tops bottle 2 up to 5 and keeps
    // 1. That 1 fills aquarium 2.
    Pick(kBottle1);
    ActAt(kBottle2);
    ActAt(kBig);
    ActAt(kBottle2);
    EXPECT_EQ(mGame->GetLevel1(), 1);
    EXPECT_EQ(mGame->GetLevel2(), 5);
    ActAt(kAquarium2);
    EXPECT_TRUE(mGame->IsWon());
    EXPECT_EQ(mGame->GetHeld(), nullptr);
    EXPECT_FLOAT_EQ(Find("bottle_1")->GetCentre().x, kBottle1.x);
    // Five water_in sounds come from two fills at the big bottle and three pours between bottles.
    // The two water_out sounds match the two aquarium pours.
    EXPECT_EQ(CountSounds("sounds/minigames/water_out"), 2);
    EXPECT_EQ(CountSounds("sounds/minigames/congratulations"), 1);
    EXPECT_EQ(CountSounds("sounds/minigames/water_in"), 5);
    // The done text is still absent after 150 steps and shows as 1513 on the next Update.
    Steps(mGame, 150);
    EXPECT_EQ(HelpText(), -1);
    mGame->Update();
    EXPECT_EQ(HelpText(), 1513);
    ExpectCloseAfterDoneText(mGame, "water");
}

TEST_F(WaterTest, APartlyFilledBottleIsFilledAtTheBigBottleAndAFullOneEmptied)
{
    // Bottle 2 keeps 2 after the pour. The big bottle tops it up to 5, and a second click there
    // empties it to 0 while it is still held. That gives four water_in sounds: fill, pour, top-up
    // and empty.
    Pick(kBottle2);
    ActAt(kBig);
    ActAt(kBottle1);
    ASSERT_EQ(mGame->GetLevel2(), 2);
    ActAt(kBig);
    EXPECT_EQ(mGame->GetLevel2(), 5);
    ActAt(kBig);
    EXPECT_EQ(mGame->GetLevel2(), 0);
    EXPECT_EQ(CountSounds("sounds/minigames/water_in"), 4);
    EXPECT_NE(mGame->GetHeld(), nullptr);
}

TEST_F(WaterTest, APourOfNothingIsSilentAndWrongAmountsOnlyShowTheirTexts)
{
    Pick(kBottle1);
    ActAt(kBottle2); // bottle 1 is empty
    EXPECT_EQ(CountSounds("sounds/minigames/water_in"), 0);
    ActAt(kBig);
    // Aquarium 1 wants 2, so 3 units are refused. Text 1514 shows, the level stays and the bottle
    // stays held.
    ActAt(kAquarium1); // 3 units
    EXPECT_EQ(HelpText(), 1514);
    EXPECT_EQ(mGame->GetLevel1(), 3);
    EXPECT_NE(mGame->GetHeld(), nullptr);
    CloseHelp();
    // The second aquarium is no target before the first is filled.
    MoveMouse(static_cast<int>(kAquarium2.x), static_cast<int>(kAquarium2.y));
    mGame->Update();
    EXPECT_EQ(mGame->GetDropTarget(), nullptr);
    Click(mGame, kAquarium2.x, kAquarium2.y);
    EXPECT_EQ(mGame->GetHeld(), nullptr);
    EXPECT_EQ(mGame->GetLevel1(), 3);
}

TEST_F(WaterTest, TheDrawnWaterFollowsTheLevelsAtTheirOwnSpeeds)
{
    Pick(kBottle2);
    ActAt(kBig);
    ActAt(kBottle1);
    // Each Update moves the drawn levels by 0.05 and 0.03 toward 3 and 2. Even from 0 that takes
    // 60 and about 67 frames, well within 200.
    CWaterMiniGameBack* aScene = mGame->GetWaterScene();
    const float aShown1 = aScene->mShown1;
    const float aShown2 = aScene->mShown2;
    mGame->Update();
    EXPECT_NEAR(aScene->mShown1 - aShown1, 0.05f, 1e-5);
    EXPECT_NEAR(aScene->mShown2 - aShown2, 0.03f, 1e-5);
    Steps(mGame, 200);
    EXPECT_FLOAT_EQ(aScene->mShown1, 3);
    EXPECT_FLOAT_EQ(aScene->mShown2, 2);
}

TEST_F(WaterTest, ADraggedBottleStaysInsideTheFrame)
{
    Pick(kBottle1);
    const struct
    {
        int mX, mY;
        float mCentreX, mCentreY;
    } kCases[] = {{0, 0, 80 + 20, 80 + 30}, {2000, 2000, 935 - 20, 645 - 30}, {300, 300, 300, 300}};
    for (const auto& aCase : kCases)
    {
        MoveMouse(aCase.mX, aCase.mY);
        mGame->Update();
        EXPECT_FLOAT_EQ(mGame->GetHeld()->GetCentre().x, aCase.mCentreX) << aCase.mX;
        EXPECT_FLOAT_EQ(mGame->GetHeld()->GetCentre().y, aCase.mCentreY) << aCase.mY;
    }
}

} // namespace
} // namespace MiniGameTest
