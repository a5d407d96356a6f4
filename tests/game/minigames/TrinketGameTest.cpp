// The trinket game: the three stages filled by clicks up to the win, the
// outlines each piece fits and their order, hidden outlines, and what a win
// and a skip leave in the profile.
#include "MiniGameTestSupport.h"
#include "game/minigames/TrinketGame.h"

namespace MiniGameTest
{
namespace
{

class TrinketTest : public MiniGameFixture
{
protected:
    // Sets need_minigame to trinkets and writes a scene, then opens the game past its zoom and
    // introduction. The scene holds 14 outlines in rows of four, with their centres kept in
    // mOutline, and 14 pieces in two columns of seven at x 100 and 850, 41 apart. It also holds
    // three charms and the pearl_countur_over picture. Example: outline 5, "ring_2_countur", sits
    // at (400, 200) with centre (420, 220).
    void SetUp() override
    {
        MiniGameFixture::SetUp();
        std::vector<SceneObject> anObjects;
        const char* kOutlines[] = {"fish_1_countur",  "ring_1_countur",  "logo_1_countur",  "pearl_countur",
                                   "fish_2_countur",  "ring_2_countur",  "logo_2_countur",  "pearl_1_countur",
                                   "fish_3_countur",  "ring_3_countur",  "logo_3_countur",  "pearl_2_countur",
                                   "pearl_3_countur", "pearl_4_countur"};
        for (int i = 0; i < 14; i++)
        {
            float x = 300 + static_cast<float>(i % 4) * 100, y = 100 + static_cast<float>(i / 4) * 100;
            Picture(kFolder + kOutlines[i], 40, 40, 0xFF102030);
            anObjects.push_back({kFolder + kOutlines[i], x, y, 1});
            mOutline[kOutlines[i]] = Vector2(x + 20, y + 20);
        }
        // The pieces in the order they fill the outlines above.
        const char* kPieces[] = {"fish_1", "ring_1", "logo_1", "pearl",  "fish_2", "ring_2", "logo_2",
                                 "pearl",  "fish_3", "ring_3", "logo_2", "pearl",  "pearl",  "pearl"};
        // Pieces 7 to 13 go to the right column. For example, piece 9 sits at (850, 172) with
        // centre (870, 192). Piece 10 is a second "logo_2", which fills "logo_3_countur".
        for (int i = 0; i < 14; i++)
        {
            float x = 100, y = 90 + static_cast<float>(i) * 41;
            if (i >= 7)
                x = 850, y = 90 + static_cast<float>(i - 7) * 41;
            Picture(kFolder + kPieces[i], 40, 40, 0xFFE0C040);
            anObjects.push_back({kFolder + kPieces[i], x, y, 3});
            mPieces.push_back(Vector2(x + 20, y + 20));
        }
        for (const char* aCharm : {"charm_1", "charm_2", "charm_3"})
        {
            Picture(kFolder + aCharm, 30, 30);
            anObjects.push_back({kFolder + aCharm, 500, 600, 4});
        }
        Picture(kFolder + "pearl_countur_over", 40, 40, 0xFFFFFF00);
        WriteScene("data/levels/backgrounds/trinket_mini_game.xml", anObjects);
        Profile()->SetFlag("need_minigame", "trinkets");
        mGame = Open<CTrinketMiniGameDialog>(MiniGameId::Trinkets);
        PastZoom(mGame);
        Steps(mGame, 102);
        CloseHelp();
    }

    // The first click must leave the piece held. The mouse move and one Update bring it over the
    // target, and the second click drops it there.
    void Carry(Vector2 thePiece, Vector2 theTarget)
    {
        Click(mGame, thePiece.x, thePiece.y);
        ASSERT_NE(mGame->GetHeld(), nullptr);
        MoveMouse(static_cast<int>(theTarget.x), static_cast<int>(theTarget.y));
        mGame->Update();
        Click(mGame, theTarget.x, theTarget.y);
    }
    // Lets revealed outlines begin their fade-in.
    void Wait() { Steps(mGame, 110); }
    CDrawableObject* Find(const std::string& theName) { return mGame->GetScene()->FindObject(theName); }
    void Show(const std::string& theName)
    {
        Find(theName)->Enable();
        Find(theName)->SetAlpha(255);
    }

    const std::string kFolder = "images/minigames/minigame_5/";
    std::map<std::string, Vector2> mOutline;
    std::vector<Vector2> mPieces;
    CTrinketMiniGameDialog* mGame = nullptr;
};

TEST_F(TrinketTest, ThreeStagesOfTwoAndMoreFilledByClicksWin)
{
    const char* kOrder[] = {"fish_1_countur",  "ring_1_countur",  "logo_1_countur",  "pearl_countur",
                            "fish_2_countur",  "ring_2_countur",  "logo_2_countur",  "pearl_1_countur",
                            "fish_3_countur",  "ring_3_countur",  "logo_3_countur",  "pearl_2_countur",
                            "pearl_3_countur", "pearl_4_countur"};
    // At the start the fish_1 outline is shown, but the logo_1 outline and the charms are not.
    EXPECT_TRUE(Find("fish_1_countur")->IsEnabled());
    EXPECT_FALSE(Find("logo_1_countur")->IsEnabled());
    EXPECT_FALSE(Find("charm_1")->IsEnabled());
    for (int i = 0; i < 14; i++)
    {
        SCOPED_TRACE(kOrder[i]);
        CDrawableObject* anOutline = Find(kOrder[i]);
        ASSERT_NE(anOutline, nullptr);
        // Each outline is enabled by the time its piece comes, once the earlier fills and the Wait
        // have revealed it.
        EXPECT_TRUE(anOutline->IsEnabled());
        Carry(mPieces[i], mOutline[kOrder[i]]);
        EXPECT_EQ(mGame->GetHeld(), nullptr);
        EXPECT_FALSE(anOutline->IsCollidable());
        EXPECT_EQ(CountSounds("sounds/ho_sounds/click_right"), i + 1);
        // The 4th and 8th fills (i 3 and 7) move the stage to 1 and 2. They also reset the filled
        // count to 0 and start fading the outline just filled.
        if (i == 3 || i == 7)
        {
            EXPECT_EQ(mGame->GetStage(), i == 3 ? 1 : 2);
            EXPECT_EQ(mGame->GetFilledCount(), 0u);
            EXPECT_TRUE(anOutline->IsFadingOut());
        }
        Wait();
    }
    // The 14th fill wins, sets the trinkets flag to complete, plays congratulations once and
    // enables the charms.
    EXPECT_TRUE(mGame->IsWon());
    EXPECT_EQ(Profile()->GetFlag("trinkets"), "complete");
    EXPECT_EQ(CountSounds("sounds/minigames/congratulations"), 1);
    EXPECT_TRUE(Find("charm_1")->IsEnabled());
    EXPECT_TRUE(Find("charm_3")->IsEnabled());
    // The done text 3.5 s after the win (110 steps already passed).
    Steps(mGame, 240);
    // The text is still absent after 240 steps and appears on the very next Update.
    EXPECT_EQ(HelpText(), -1);
    mGame->Update();
    EXPECT_EQ(HelpText(), 1541);
    ExpectCloseAfterDoneText(mGame, "trinkets");
}

TEST_F(TrinketTest, OutlinesArePickedInNameOrderAndLogo2AlsoFitsLogo3)
{
    using Names = std::vector<std::string>;
    // The names come out in plain string order, so "pearl_1_countur" to "pearl_4_countur" come
    // before "pearl_countur", since a digit sorts before 'c'.
    EXPECT_EQ(CTrinketMiniGameDialog::OutlinesFor("pearl"),
              (Names{"pearl_1_countur", "pearl_2_countur", "pearl_3_countur", "pearl_4_countur", "pearl_countur"}));
    EXPECT_EQ(CTrinketMiniGameDialog::OutlinesFor("logo_2"), (Names{"logo_2_countur", "logo_3_countur"}));
    EXPECT_EQ(CTrinketMiniGameDialog::OutlinesFor("logo_1"), (Names{"logo_1_countur"}));
    // A pearl over both "pearl_1_countur" and "pearl_countur" fills the first.
    Show("pearl_countur");
    Show("pearl_1_countur");
    // pearl_1_countur is moved 10 pixels right so that it overlaps pearl_countur under the drop
    // point.
    Find("pearl_1_countur")->SetCentre(mOutline["pearl_countur"].x + 10, mOutline["pearl_countur"].y);
    Carry(mPieces[3], mOutline["pearl_countur"]);
    EXPECT_NE(Find("pearl_countur"), nullptr);
    EXPECT_EQ(Find("pearl_1_countur"), nullptr); // took the piece's name and picture
    // "logo_2" fits "logo_3_countur"; "logo_1" does not fit "logo_2_countur".
    Show("logo_3_countur");
    Show("logo_2_countur");
    // logo_1 dropped on logo_2_countur is refused: wrong_use plays once and the piece goes back to
    // its home height.
    Carry(mPieces[2], mOutline["logo_2_countur"]);
    EXPECT_EQ(CountSounds("sounds/ho_sounds/wrong_use"), 1);
    EXPECT_FLOAT_EQ(Find("logo_1")->GetCentre().y, mPieces[2].y);
    // mPieces[6] is the first "logo_2" piece; it fills logo_3_countur, which then no longer goes
    // by that name.
    Carry(mPieces[6], mOutline["logo_3_countur"]);
    EXPECT_EQ(Find("logo_3_countur"), nullptr);
}

TEST_F(TrinketTest, AHiddenOrFilledOutlineSendsThePieceHome)
{
    Carry(mPieces[4], mOutline["fish_2_countur"]); // still hidden
    EXPECT_EQ(mGame->GetHeld(), nullptr);
    EXPECT_EQ(CountSounds("sounds/ho_sounds/wrong_use"), 1);
    EXPECT_EQ(mGame->GetFilledCount(), 0u);
    Carry(mPieces[0], mOutline["fish_1_countur"]);
    EXPECT_EQ(mGame->GetFilledCount(), 1u);
    // A revealed outline cannot be filled before its fade-in begins.
    Carry(mPieces[1], mOutline["ring_1_countur"]);
    // Of these two carries one fills and one is refused, so each count rises by exactly one.
    Carry(mPieces[2], mOutline["logo_1_countur"]);
    EXPECT_EQ(CountSounds("sounds/ho_sounds/wrong_use"), 2);
    EXPECT_EQ(mGame->GetFilledCount(), 2u);
}

TEST_F(TrinketTest, SkippingDoesNotMarkTheTrinkets)
{
    // With no skip wait, pressing button 1 skips at once. need_minigame is cleared and the
    // trinkets flag stays empty.
    gGameSettings.mMiniGameSkipTime = 0;
    mGame->GetButton(1)->SetDisabled(false);
    mGame->ButtonDepress(1);
    EXPECT_EQ(Profile()->GetFlag("trinkets"), "");
    EXPECT_EQ(Profile()->GetFlag("need_minigame"), "");
}

} // namespace
} // namespace MiniGameTest
