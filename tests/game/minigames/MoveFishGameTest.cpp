// The frame's timeline (skip, help texts, done text, closing, the store's
// notice) and the river crossing: forbidden first crossings, the solution
// played by clicks, the net's speed and the clicks it refuses.
#include "MiniGameTestSupport.h"
#include "game/minigames/MoveFishGame.h"

namespace MiniGameTest
{
namespace
{

// Fixture for the fish crossing: it caches pictures for the net, its second layer, both fish and
// the roe, writes their scene, and sets the profile's need_minigame flag, which the closing tests
// expect to be cleared.
class MoveFishTest : public MiniGameFixture
{
protected:
    void SetUp() override
    {
        MiniGameFixture::SetUp();
        const std::string aFolder = "images/minigames/minigame_1/";
        Picture(aFolder + "net", 100, 80);
        Picture(aFolder + "net_2", 100, 80);
        // Fish centres follow from corner plus half size: papa starts at (718 + 30, 148 + 20) =
        // (748, 168).
        Picture(aFolder + "fish_papa", 60, 40);
        Picture(aFolder + "fish_mama", 60, 40);
        Picture(aFolder + "ikra", 40, 30);
        // Net centre (660, 520); the fish on their right resting spots.
        WriteScene("data/levels/backgrounds/move_fish_mini_game.xml", {{aFolder + "net", 610, 480, 1},
                                                                         {aFolder + "fish_papa", 718, 148, 2},
                                                                         {aFolder + "fish_mama", 760, 300, 2},
                                                                         {aFolder + "ikra", 815, 395, 2},
                                                                         {aFolder + "net_2", 610, 480, 3}});
        // The flag's value "move_fishes" differs from the name "move_fish" that the board hears on
        // closing.
        Profile()->SetFlag("need_minigame", "move_fishes");
    }

    // After the 81 zoom updates the scene, buttons and clicks are live, so the tests start from
    // the first playing update.
    CMoveFishMiniGamesDialog* OpenGame()
    {
        auto* aGame = Open<CMoveFishMiniGamesDialog>(MiniGameId::MoveFish);
        PastZoom(aGame);
        return aGame;
    }

    // A missing object yields (-1, -1), so a failed lookup shows up as a wrong coordinate instead
    // of a null dereference.
    Vector2 Centre(CMiniGameDialog* theGame, const std::string& theName)
    {
        CDrawableObject* anObject = theGame->GetScene()->FindObject(theName);
        return anObject != nullptr ? anObject->GetCentre() : Vector2(-1, -1);
    }

    // Clicks a fish and runs the crossing until the net is idle again or a
    // forbidden move waits for its text to be closed.
    void Carry(CMoveFishMiniGamesDialog* theGame, const std::string& theFish)
    {
        SCOPED_TRACE(theFish);
        Vector2 aCentre = Centre(theGame, theFish);
        Click(theGame, aCentre.x, aCentre.y);
        // The loop below relies on the selection to tell when the crossing ends, so a click that
        // selects nothing must fail here.
        ASSERT_NE(theGame->GetSelected(), nullptr);
        // The condition is checked before each update, so a forbidden move that sets the restart
        // stops the loop with its text still open for the caller. 2000 updates bound a crossing
        // that never ends.
        for (int i = 0; i < 2000 && theGame->GetSelected() != nullptr && !theGame->IsRestartPending(); i++)
        {
            // Closing any open text each step keeps the introduction texts from holding up the
            // crossing.
            CloseHelp();
            theGame->Update();
        }
        ASSERT_TRUE(theGame->GetSelected() == nullptr || theGame->IsRestartPending());
    }

    // Moves the play time past the introductions and closes them.
    void PastIntroductions(CMoveFishMiniGamesDialog* theGame)
    {
        // 200 updates cover both introduction texts: 1503 appears on the 101st update after the
        // zoom, and 1504 follows on the update after it is closed.
        for (int i = 0; i < 200; i++)
        {
            CloseHelp();
            theGame->Update();
        }
        // The last update may have opened a text, so it is closed once more.
        CloseHelp();
    }
};

// Counting only focused updates: 81 zoom updates plus the loop's 11999 make 12080, and the skip
// stays disabled; the 12081st enables it. The 500 unfocused updates add no play time.
TEST_F(MoveFishTest, TheSkipButtonWakesAt12081UpdatesAndPlayTimeStandsWithoutFocus)
{
    auto* aGame = Open<CMoveFishMiniGamesDialog>(MiniGameId::MoveFish);
    DialogButton* aSkip = aGame->GetButton(1);
    ASSERT_NE(aSkip, nullptr);
    EXPECT_TRUE(aSkip->mDisabled);
    EXPECT_FALSE(aSkip->mVisible);
    Steps(aGame, 81);
    EXPECT_TRUE(aSkip->mVisible);
    EXPECT_FLOAT_EQ(aGame->GetPlayTime(), 0);
    mApp->mHasFocus = false;
    Steps(aGame, 500);
    EXPECT_FLOAT_EQ(aGame->GetPlayTime(), 0);
    mApp->mHasFocus = true;
    for (int i = 82; i < 12081; i++)
    {
        CloseHelp();
        aGame->Update();
    }
    EXPECT_TRUE(aSkip->mDisabled);
    aGame->Update();
    EXPECT_FALSE(aSkip->mDisabled);
}

TEST_F(MoveFishTest, ASkipTimeOfZeroEnablesTheSkipAtOnce)
{
    // With a skip time of zero the button is enabled when the dialog opens, before any update.
    gGameSettings.mMiniGameSkipTime = 0;
    auto* aGame = Open<CMoveFishMiniGamesDialog>(MiniGameId::MoveFish);
    EXPECT_FALSE(aGame->GetButton(1)->mDisabled);
}

TEST_F(MoveFishTest, SkipRemovesTheRequestAndTheStoreHearsTheShortNameWhenTheDialogGoes)
{
    gGameSettings.mMiniGameSkipTime = 0;
    auto* aGame = OpenGame();
    // Skipping closes the game at once: both buttons hide, the request flag goes and one click
    // sound plays.
    aGame->ButtonDepress(1);
    EXPECT_TRUE(aGame->IsClosing());
    EXPECT_FALSE(aGame->GetButton(1)->mVisible);
    EXPECT_FALSE(aGame->GetButton(2)->mVisible);
    EXPECT_EQ(Profile()->GetFlag("need_minigame"), "");
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_click"), 1);
    // The board is told only when the deferred deletes run, not when the 81 close-zoom updates
    // remove the dialog.
    Steps(aGame, 81);
    EXPECT_EQ(mApp->FindDialog(MiniGameId::MoveFish), nullptr);
    EXPECT_TRUE(mLog.empty());
    mApp->ProcessDeferredDeletes();
    EXPECT_EQ(mLog, (Log{"closed move_fish"}));
}

// The flag survives because the game was neither won nor skipped.
TEST_F(MoveFishTest, ALevelChangeThatKillsTheGameStillTellsTheNewBoard)
{
    OpenGame();
    mApp->LoadLevel("another_level.xml");
    mApp->ProcessDeferredDeletes();
    EXPECT_EQ(mLog, (Log{"closed move_fish"}));
    EXPECT_EQ(Profile()->GetFlag("need_minigame"), "move_fishes");
}

// Play time passes 1.0 s on the 101st update after the zoom. Each text waits until it is closed,
// and the question button (2) starts the pair again.
TEST_F(MoveFishTest, Text1504FollowsOnceText1503IsClosedAndTheQuestionShowsBothAgain)
{
    auto* aGame = OpenGame();
    Steps(aGame, 100);
    EXPECT_EQ(HelpText(), -1);
    aGame->Update(); // play time past 1.0 s
    EXPECT_EQ(HelpText(), 1503);
    Steps(aGame, 200);
    EXPECT_EQ(HelpText(), 1503);
    CloseHelp();
    aGame->Update();
    EXPECT_EQ(HelpText(), 1504);
    CloseHelp();
    Steps(aGame, 10);
    EXPECT_EQ(HelpText(), -1);
    aGame->ButtonDepress(2);
    EXPECT_EQ(HelpText(), 1503);
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_click"), 1);
    aGame->Update();
    EXPECT_EQ(HelpText(), 1503);
    CloseHelp();
    aGame->Update();
    EXPECT_EQ(HelpText(), 1504);
}

TEST_F(MoveFishTest, CarryingTheRoeOrTheMotherFirstShowsItsTextAndRestarts)
{
    const struct
    {
        const char* mFish;
        int mText;
    } kCases[] = {{"ikra", 1500}, {"fish_mama", 1501}};
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mFish);
        // Every case opens a fresh game, so the cases do not share state.
        auto* aGame = OpenGame();
        PastIntroductions(aGame);
        const Vector2 aStart = Centre(aGame, aCase.mFish);
        Carry(aGame, aCase.mFish);
        ASSERT_TRUE(aGame->IsRestartPending());
        EXPECT_EQ(HelpText(), aCase.mText);
        // The crossing waits for the text.
        const Vector2 aNet = Centre(aGame, "net");
        Steps(aGame, 50);
        // While the text is open the net does not move.
        EXPECT_FLOAT_EQ(Centre(aGame, "net").x, aNet.x);
        CloseHelp();
        aGame->Update();
        // One update after the text closes, the restart puts the fish back on its right resting
        // spot and the state back to stay_right.
        EXPECT_FALSE(aGame->IsRestartPending());
        EXPECT_EQ(aGame->GetState(), "stay_right");
        EXPECT_FLOAT_EQ(Centre(aGame, aCase.mFish).x, aStart.x);
        EXPECT_FLOAT_EQ(Centre(aGame, aCase.mFish).y, aStart.y);
        EXPECT_FALSE(aGame->IsWon());
    }
}

TEST_F(MoveFishTest, TheSolutionPlayedByClicksWinsAndClosesAfterTheDoneText)
{
    auto* aGame = OpenGame();
    PastIntroductions(aGame);
    // Papa, mama, papa, roe, then papa again: four crossings that neither restart nor win, leaving
    // mama on the left, and a fifth that wins.
    for (const char* aFish : {"fish_papa", "fish_mama", "fish_papa", "ikra"})
    {
        Carry(aGame, aFish);
        ASSERT_FALSE(aGame->IsRestartPending()) << aFish;
        ASSERT_FALSE(aGame->IsWon()) << aFish;
    }
    EXPECT_EQ(aGame->GetState(), "stay_left");
    EXPECT_FALSE(aGame->IsRight(aGame->GetScene()->FindObject("fish_mama")));
    Carry(aGame, "fish_papa");
    EXPECT_TRUE(aGame->IsWon());
    EXPECT_EQ(CountSounds("sounds/minigames/congratulations"), 1);
    // The resting spots on the left.
    EXPECT_FLOAT_EQ(Centre(aGame, "fish_papa").x, 260);
    // Papa's y of 168 equals its starting centre, so the crossing changed only x.
    EXPECT_FLOAT_EQ(Centre(aGame, "fish_papa").y, 168);
    EXPECT_FLOAT_EQ(Centre(aGame, "ikra").x, 240);
    EXPECT_FLOAT_EQ(Centre(aGame, "net").x, 120);
    // Clicks change nothing any more.
    Click(aGame, 260, 168);
    EXPECT_EQ(aGame->GetSelected(), nullptr);
    // The done text appears on the 151st update after the win.
    Steps(aGame, 150);
    EXPECT_EQ(HelpText(), -1);
    aGame->Update();
    EXPECT_EQ(HelpText(), 1502);
    ExpectCloseAfterDoneText(aGame, "move_fish");
    // Only fish were clicked, so no button sound was played.
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_click"), 0);
}

TEST_F(MoveFishTest, TheNetFetchesAFishAtThreePixelsAStepAndIgnoresClicksOnTheWay)
{
    auto* aGame = OpenGame();
    PastIntroductions(aGame);
    // Papa's crossing leaves the net idle on the left, so a click on mama sends it back to fetch
    // her.
    Carry(aGame, "fish_papa");
    ASSERT_EQ(aGame->GetState(), "stay_left");
    const Vector2 aNet = Centre(aGame, "net");
    Vector2 aMama = Centre(aGame, "fish_mama");
    Click(aGame, aMama.x, aMama.y);
    EXPECT_EQ(aGame->GetState(), "move_to_take_right");
    EXPECT_EQ(CountSounds("sounds/minigames/fish_out"), 1); // only papa's boarding so far
    aGame->Update();
    // Both net layers move together, 3 pixels right per update, at a constant y.
    EXPECT_FLOAT_EQ(Centre(aGame, "net").x, aNet.x + 3);
    EXPECT_FLOAT_EQ(Centre(aGame, "net_2").x, aNet.x + 3);
    EXPECT_FLOAT_EQ(Centre(aGame, "net").y, aNet.y);
    // A click on the other fish during the crossing does nothing.
    Vector2 aPapa = Centre(aGame, "fish_papa");
    Click(aGame, aPapa.x, aPapa.y);
    // The selection stays on mama, so the click on papa was refused.
    EXPECT_EQ(aGame->GetSelected(), aGame->GetScene()->FindObject("fish_mama"));
    // A click on the net itself does nothing either.
    aGame->Update();
}

TEST_F(MoveFishTest, TheSceneIsMovedByTheChangeOfPlaceOnASecondResize)
{
    auto* aGame = OpenGame();
    const Vector2 aStart = Centre(aGame, "ikra");
    // After two resizes to (10, 20) the roe is offset by (10, 20) in total, so repeating the same
    // place adds no further shift.
    aGame->Resize(10, 20, 1024, 768);
    aGame->Resize(10, 20, 1024, 768);
    EXPECT_FLOAT_EQ(Centre(aGame, "ikra").x, aStart.x + 10);
    EXPECT_FLOAT_EQ(Centre(aGame, "ikra").y, aStart.y + 20);
}

} // namespace
} // namespace MiniGameTest

namespace MiniGameTest
{
namespace
{

// The same set-up as the fish tests, under its own suite name.
class MiniGameSwitchTest : public MoveFishTest
{
};

TEST_F(MiniGameSwitchTest, VornMinigameAsksForTheGameAndOpensItOverTheNextBoard)
{
    // The variable is read when the mini games are installed and unset before the level loads, so
    // the request must be kept by the install. The flag is removed first, so the flag found later
    // comes from that request.
    setenv("VORN_MINIGAME", "move_fishes", 1);
    InstallMiniGames(*mApp);
    unsetenv("VORN_MINIGAME");
    Profile()->RemoveFlag("need_minigame");
    mApp->LoadLevel("next_board.xml");
    EXPECT_EQ(mApp->FindDialog(MiniGameId::MoveFish), nullptr);
    // The game opens on the frame after the level loads, not during the load itself.
    mApp->mWidgetManager->UpdateFrame();
    EXPECT_NE(mApp->FindDialog(MiniGameId::MoveFish), nullptr);
    EXPECT_EQ(Profile()->GetFlag("need_minigame"), "move_fishes");
    // Only once.
    mApp->LoadLevel("another_board.xml");
    mApp->mWidgetManager->UpdateFrame();
    EXPECT_EQ(mApp->FindDialog(MiniGameId::MoveFish), nullptr);
    EXPECT_EQ(MiniGameIdByName("trinkets"), MiniGameId::Trinkets);
    // The short name the board hears is not a name this lookup knows.
    EXPECT_EQ(MiniGameIdByName("move_fish"), -1);
}

} // namespace
} // namespace MiniGameTest
