// The contour game: all fifteen placed by clicks, a drop on another
// creature's outline, the exact overlap, clicks that do nothing, and the
// win's sound, text and close.
#include "MiniGameTestSupport.h"
#include "game/minigames/ContourGame.h"

namespace MiniGameTest
{
namespace
{

// Builds a contour game from generated 40 x 40 pictures and checks, by clicks, how creatures are
// placed on their outlines. The creatures sit in a grid three wide, and each outline lies 500
// pixels to its right. SetUp writes that scene, opens the game, steps it past its opening and
// closes the help. Carry picks a creature up at its home centre and drops it at a target. The
// tests then read the held object, the remaining set, the scene's objects and the sounds played.
class ContourTest : public MiniGameFixture
{
protected:
    void SetUp() override
    {
        MiniGameFixture::SetUp();
        std::vector<SceneObject> anObjects;
        int i = 0;
        for (const std::string& aName : CContourMiniGameDialog::CreatureNames())
        {
            // 40 x 40 pictures with a transparent rim of 5 pixels.
            Picture(kFolder + aName, 40, 40, 0xFF3080C0, 5);
            Picture(kFolder + aName + "_contour", 40, 40, 0xFF102030, 5);
            Picture(kFolder + aName + "_contour_over", 40, 40, 0xFFFFFF80, 5);
            Picture(kFolder + aName + "_contour_right", 40, 40, 0xFF3080C0, 5);
            Picture("images/minigames/minigame_4/" + aName + "_complete", 40, 40, 0xFFFFD040, 5);
            // Three to a row, 60 apart: the fifth creature (i = 4) has its corner at 160, 160, its
            // home centre at 180, 180 and its outline's centre at 680, 180.
            float x = 100 + static_cast<float>(i % 3) * 60, y = 100 + static_cast<float>(i / 3) * 60;
            mHome[aName] = Vector2(x + 20, y + 20);
            mOutline[aName] = Vector2(x + 500 + 20, y + 20);
            // Creatures go on render queue 2 and outlines on 1, so a creature carried over an
            // outline is drawn above it.
            anObjects.push_back({kFolder + aName, x, y, 2});
            anObjects.push_back({kFolder + aName + "_contour", x + 500, y, 1});
            i++;
        }
        WriteScene("data/levels/backgrounds/contours_mini_game.xml", anObjects);
        Profile()->SetFlag("need_minigame", "contours");
        mGame = Open<CContourMiniGameDialog>(MiniGameId::Contours);
        PastZoom(mGame);
        Steps(mGame, 102);
        CloseHelp();
    }

    // Picks a creature at its centre, carries it to a point and drops it.
    void Carry(const std::string& theName, Vector2 theTarget)
    {
        Vector2 aHome = mHome[theName];
        Click(mGame, aHome.x, aHome.y);
        ASSERT_NE(mGame->GetHeld(), nullptr) << theName;
        MoveMouse(static_cast<int>(theTarget.x), static_cast<int>(theTarget.y));
        // One update between the move and the drop lets the game see the pointer at the target
        // before the second click.
        mGame->Update();
        Click(mGame, theTarget.x, theTarget.y);
    }
    CDrawableObject* Find(const std::string& theName) { return mGame->GetScene()->FindObject(theName); }

    const std::string kFolder = "images/minigames/minigame_3/";
    std::map<std::string, Vector2> mHome;
    std::map<std::string, Vector2> mOutline;
    CContourMiniGameDialog* mGame = nullptr;
};

TEST_F(ContourTest, AllFifteenPlacedByClicksWinAndTheGameClosesAfterTheDoneText)
{
    for (const std::string& aName : CContourMiniGameDialog::CreatureNames())
    {
        Carry(aName, mOutline[aName]);
        EXPECT_EQ(mGame->GetHeld(), nullptr);
        EXPECT_EQ(mGame->GetRemaining().count(aName), 0u) << aName;
        // The outline shows its right picture, the creature its finished one at home.
        EXPECT_NE(Find(aName + "_contour_right"), nullptr);
        CDrawableObject* aDone = Find(aName + "_complete");
        ASSERT_NE(aDone, nullptr);
        EXPECT_FLOAT_EQ(aDone->GetCentre().x, mHome[aName].x);
        EXPECT_TRUE(aDone->IsFadingIn());
    }
    // Fifteen placements add fifteen of each of these two sounds.
    EXPECT_EQ(CountSounds("sounds/ho_sounds/click_right"), 15);
    EXPECT_EQ(CountSounds("sounds/minigames/click_wrong"), 15);
    // The congratulations sound plays on the first update after the last drop, and only once, as
    // the count after the further steps shows.
    mGame->Update();
    EXPECT_EQ(CountSounds("sounds/minigames/congratulations"), 1);
    Steps(mGame, 149);
    // The done text is still absent after 149 more steps and appears on the next update.
    EXPECT_EQ(HelpText(), -1);
    mGame->Update();
    EXPECT_EQ(HelpText(), 1531);
    EXPECT_EQ(CountSounds("sounds/minigames/congratulations"), 1);
    ExpectCloseAfterDoneText(mGame, "contours");
}

TEST_F(ContourTest, AnotherCreaturesOutlineLightsUpButSendsTheCreatureHome)
{
    Click(mGame, mHome["star"].x, mHome["star"].y);
    MoveMouse(static_cast<int>(mOutline["octopus"].x), static_cast<int>(mOutline["octopus"].y));
    Steps(mGame, 3);
    // Only the outline under the pointer lights up, even though it is not the held creature's own.
    EXPECT_GT(Find("octopus_contour")->GetHoverAlpha(), 0);
    EXPECT_EQ(Find("star_contour")->GetHoverAlpha(), 0);
    Click(mGame, mOutline["octopus"].x, mOutline["octopus"].y);
    EXPECT_EQ(mGame->GetHeld(), nullptr);
    EXPECT_FLOAT_EQ(Find("star")->GetCentre().x, mHome["star"].x);
    EXPECT_FLOAT_EQ(Find("star")->GetCentre().y, mHome["star"].y);
    EXPECT_TRUE(Find("star")->IsCollidable());
    EXPECT_EQ(CountSounds("sounds/ho_sounds/wrong_use"), 1);
    EXPECT_EQ(mGame->GetRemaining().size(), 15u);
    // It can be picked up again.
    Carry("star", mOutline["star"]);
    EXPECT_EQ(mGame->GetRemaining().count("star"), 0u);
}

TEST_F(ContourTest, OnlyAnOpaquePixelOverTheOutlineCounts)
{
    // Frames overlapping by their transparent rims only (9 pixels of 10).
    Vector2 aBeside(mOutline["octopus"].x + 31, mOutline["octopus"].y);
    // The creature's centre is 31 pixels right of the outline's, so its opaque columns start 16
    // right of that centre while the outline's stop at 14, and nothing opaque meets.
    Carry("octopus", aBeside);
    EXPECT_EQ(mGame->GetRemaining().count("octopus"), 1u);
    EXPECT_EQ(CountSounds("sounds/ho_sounds/wrong_use"), 1);
    // One opaque column over another.
    Vector2 aTouching(mOutline["octopus"].x + 29, mOutline["octopus"].y);
    // This Carry picks up at the home centre again, which also shows that the failed drop sent the
    // octopus back. At +29 its first opaque column lands on the outline's last one.
    Carry("octopus", aTouching);
    EXPECT_EQ(mGame->GetRemaining().count("octopus"), 0u);
}

TEST_F(ContourTest, ClicksOnOutlinesFinishedCreaturesAndTheBackgroundDoNothing)
{
    Carry("clown_fish", mOutline["clown_fish"]);
    // Drops the placement's sounds, so the check below sees only these clicks.
    mSounds.clear();
    // The last point lies outside every creature and outline frame laid out in SetUp.
    for (Vector2 aPoint : {mOutline["star"], mHome["clown_fish"], Vector2(470, 600)})
    {
        Click(mGame, aPoint.x, aPoint.y);
        EXPECT_EQ(mGame->GetHeld(), nullptr);
    }
    EXPECT_TRUE(mSounds.empty());
}

} // namespace
} // namespace MiniGameTest
