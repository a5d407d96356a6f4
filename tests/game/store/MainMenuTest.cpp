// The main menu: its buttons and player line, the store view behind it
// (purchases, keeper, table keepers, trinket supports), the first run and
// the start comics, a player change, the title wave and the idle tips.
#include <set>

#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "framework/widgets/Dialog.h"
#include "game/app/GameTexts.h"
#include "game/scene/TutorialGuide.h"
#include "game/store/FrameComicsBoard.h"
#include "game/store/KeeperPoses.h"
#include "game/store/MainMenu.h"
#include "game/store/OpeningScreens.h"
#include "StoreTestSupport.h"

namespace
{

using namespace StoreTest;

// The menu level, written in SetUp with the store background scene.
constexpr const char* kMenu = "data/levels/main_menu/mainmenu.xml";
// The start comics page that the first-run tests expect as the pending level.
constexpr const char* kComics = "data/start_comix/page_1.xml";

// A dialog with the given id and no images or texts, returned by the makers the tests install so
// that FindDialog and CloseDialog have a dialog to work on.
Dialog* PlainDialog(int theId) { return new Dialog(nullptr, nullptr, theId, true, L"", L"", L"", 0); }

// Every test opens the menu through the app's LoadLevel, so the app owns the board and mMenu only
// points at it.
class MainMenuTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The keeper's poses and the visitors are drawn at random: the same
        // draws in any order of the tests.
        SeedRandom(2026);
        // These globals outlive a single board; they are set here so each test begins as a first
        // run with no comics pending and the keeper in his first pose.
        gFirstMainMenuUpdate = true;
        gStartComicsWithoutPlayer = false;
        gKeeperTalkPose = false;
        InstallOpeningScreens(*mApp);
        // The user manager keeps its profiles in the test folder; the trailing slash joins file
        // names onto that path.
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder.Path("")) + L"/"));
        // The keeper poses the menu switches between.
        for (const char* aName : {"morvin_1", "morvin_2", "morvin_stay_1", "morvin_stay_2", "morvin_stay_3"})
            Picture(std::string("images/store/persons/morvin_tutorial/") + aName, 10, 10);
        mFolder.Write(kMenu, "<level level_type=\"main_menu\" background=\"data/levels/store/back.xml\"/>");
        // An empty store scene, so the menu has no background objects unless a test writes some.
        mFolder.Write("data/levels/store/back.xml", "<scene/>");
    }
    void TearDown() override
    {
        // The app owns the menu, so only the pointer is cleared; the globals are set back so later
        // tests are not affected.
        mMenu = nullptr;
        gFirstMainMenuUpdate = true;
        gStartComicsWithoutPlayer = false;
        StoreFixture::TearDown();
    }
    // A player who has seen the start comics and finished the tutorial.
    CPlayerProfile* Player(const std::wstring& theName = L"Ann")
    {
        mApp->GetUserManager()->CreateProfile(theName, false);
        CPlayerProfile* aProfile = mApp->GetCurrentProfile();
        // With both flags set, the menu sends the player neither to the comics nor into the
        // tutorial.
        aProfile->SetFlag("start_comix", "started");
        aProfile->SetFlag("start_tutorial_step", "end_tutorial");
        return aProfile;
    }
    CMainMenu* Open()
    {
        mApp->LoadLevel(kMenu);
        mMenu = dynamic_cast<CMainMenu*>(mApp->GetCurrentBoard());
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_NE(mMenu, nullptr);
        IdleFader();
        return mMenu;
    }
    void Steps(int theCount)
    {
        // Stops once the app has replaced the menu, so Update is never called on a board it has
        // left.
        for (int i = 0; i < theCount && mApp->GetCurrentBoard() == mMenu; i++)
            mMenu->Update();
    }
    void Letters(int theCount)
    {
        std::string aScene = "<scene>";
        for (int i = 1; i <= theCount; i++)
        {
            // "%.2i" pads the number to two digits: 7 gives images/title/letter_07.
            std::string aName = FormatString("images/title/letter_%.2i", i);
            Picture(aName, 20, 20);
            // Letter i stands at x = 100 * i, y = 10, and is 20x20.
            aScene += Object(aName, 100 * i, 10);
        }
        mFolder.Write("data/levels/main_menu/mainmenu_letters.xml", aScene + "</scene>");
    }
    void CentralTableScenes()
    {
        for (int i = 1; i <= 4; i++)
            Picture("images/store/persons/morvin_central_table/morvin_alone_" + std::to_string(i), 10, 10);
        Picture("images/store/persons/morvin_central_table/morvin_1", 10, 10);
        // Three variants of the central table, each scene holding a keeper and a trinket support,
        // loaded into gStoreItemBoards under the names central_table_1_1 to central_table_3_1.
        for (int v = 1; v <= 3; v++)
            mFolder.Write("data/levels/store/central_table_" + std::to_string(v) + "_1.xml",
                          "<scene>" + Object("images/store/persons/morvin_central_table/morvin_alone_1", 0, 0) +
                              Object("images/t/support_for_trinkets", 0, 0) + "</scene>");
        Picture("images/t/support_for_trinkets", 10, 10);
        Groups({"central_table"}, {100});
        LoadStoreItemBoards();
    }
    CDrawableObject* InScene(int v, const std::string& theText)
    {
        // Finds an object whose name contains theText in the loaded board of variant v.
        return gStoreItemBoards["central_table_" + std::to_string(v) + "_1"]->FindObjectNameContaining(theText);
    }

    CMainMenu* mMenu = nullptr;
};

TEST_F(MainMenuTest, ButtonsStandWhereTheMenuPutsThem)
{
    // These pictures give the Play button its 180x84 size and the other two their 180x46 size.
    Picture("images/store/start_btn", 180, 84);
    Picture("images/interface/main_menu/button", 180, 46);
    Player();
    Open();
    struct Row
    {
        ButtonWidget* mButton;
        int mId, x, y, w, h;
    } kRows[] = {
        {mMenu->GetPlayButton(), MainMenuButton::Play, 12, 669, 180, 84},
        {mMenu->GetOptionsButton(), MainMenuButton::Options, 146, 698, 180, 46},
        {mMenu->GetQuitButton(), MainMenuButton::Quit, 840, 699, 180, 46},
    };
    for (const Row& r : kRows)
    {
        SCOPED_TRACE(r.mId);
        ASSERT_NE(r.mButton, nullptr);
        EXPECT_EQ(r.mButton->mId, r.mId);
        EXPECT_EQ(r.mButton->mX, r.x);
        EXPECT_EQ(r.mButton->mY, r.y);
        EXPECT_EQ(r.mButton->mWidth, r.w);
        EXPECT_EQ(r.mButton->mHeight, r.h);
    }
    // The labels come from text ids 1, 2 and 4.
    EXPECT_EQ(mMenu->GetPlayButton()->mLabel, mApp->GetText(1));
    EXPECT_EQ(mMenu->GetQuitButton()->mLabel, mApp->GetText(2));
    EXPECT_EQ(mMenu->GetOptionsButton()->mLabel, mApp->GetText(4));
}

TEST_F(MainMenuTest, ButtonsPlayOpenOptionsAndQuit)
{
    Player();
    Open();
    BoardDialogArgs aSeen;
    // The maker records the arguments the board passes. It is removed again after use, since it
    // captures aSeen by reference.
    CBaseBoard::SetDialogMaker(DialogId::Options, [&aSeen](Image*, const BoardDialogArgs& theArgs) {
        aSeen = theArgs;
        return PlainDialog(DialogId::Options);
    });
    mMenu->ButtonDepress(MainMenuButton::Options);
    EXPECT_NE(mApp->FindDialog(DialogId::Options), nullptr);
    // Options opened from the menu are marked as shown in the menu, with no exit to the main menu.
    EXPECT_TRUE(aSeen.mInMenu);
    EXPECT_FALSE(aSeen.mExitToMainMenu);
    CBaseBoard::SetDialogMaker(DialogId::Options, nullptr);
    mApp->CloseDialog(DialogId::Options);

    mMenu->ButtonMouseEnter(MainMenuButton::Play);
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_enter"), 1);
    mMenu->ButtonDepress(MainMenuButton::Play);
    EXPECT_EQ(mMenu->GetPendingLevel(), "data/levels/store/store.xml");
    EXPECT_FALSE(mApp->mShutdown);
    mMenu->ButtonDepress(MainMenuButton::Quit);
    EXPECT_TRUE(mApp->mShutdown);
    // One click sound for each of the three depresses: Options, Play and Quit.
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_click"), 3);
}

TEST_F(MainMenuTest, ThePlayerAreaIsStrictlyInside)
{
    Player();
    Open();
    struct
    {
        int x, y;
        bool mInside;
    } kRows[] = {{341, 691, true}, {759, 742, true}, {340, 700, false}, {760, 700, false},
                 {500, 690, false}, {500, 743, false}, {555, 714, true}};
    for (auto r : kRows)
    {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        MouseAt(r.x, r.y);
        EXPECT_EQ(mMenu->IsMouseOverPlayerArea(), r.mInside);
    }
    gScale = 0.5f;
    // At scale 0.5, (171, 346) is design (342, 692), which is inside; (169, 346) is (338, 692),
    // left of 340.
    MouseAt(171, 346);
    EXPECT_TRUE(mMenu->IsMouseOverPlayerArea()) << "design pixels times the scale";
    MouseAt(169, 346);
    EXPECT_FALSE(mMenu->IsMouseOverPlayerArea());
}

TEST_F(MainMenuTest, ThePlayerLineFillsTheNameAndAClickOpensThePlayerList)
{
    mApp->GetTexts()->LoadText(L"46 Player: %ls!\n");
    // The name contains format specifiers to show that it goes into the line as plain text.
    Player(L"Ann %s %i");
    Open();
    EXPECT_EQ(mMenu->GetPlayerLine(), FillText(mApp->GetText(46), {L"Ann %s %i"}));
    EXPECT_NE(mMenu->GetPlayerLine().find(L"Ann %s %i"), std::wstring::npos) << "the name is a value, not a format";

    int anOpened = 0;
    mApp->SetDialogMaker(kDialogUserManager, [&anOpened](Image*, const std::wstring&) {
        anOpened++;
        return PlainDialog(kDialogUserManager);
    });
    MouseAt(100, 100);
    // A click outside the area opens nothing.
    mMenu->MouseDown(100, 100, 1);
    EXPECT_EQ(anOpened, 0);
    MouseAt(555, 714);
    // Hovering plays the enter sound when the mouse enters the area, not on each update spent over
    // it.
    Steps(1);
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_enter"), 1) << "hovering the name";
    Steps(1);
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_enter"), 1) << "once per entry";
    mMenu->MouseDown(555, 714, 1);
    EXPECT_EQ(anOpened, 1);
    EXPECT_NE(mApp->FindDialog(kDialogUserManager), nullptr);
}

TEST_F(MainMenuTest, AFirstRunGoesToTheComicsThenMakesThePlayer)
{
    // A page without frames, so the comics board can stand for the start comics.
    mFolder.Write(kComics, "<page level_type=\"frame_comics\"/>");
    Open();
    // With no player and a first update, the first step loads the comics and marks the run as
    // comics without a player.
    Steps(1);
    EXPECT_NE(dynamic_cast<CFrameComicsBoard*>(mApp->GetCurrentBoard()), nullptr) << "straight to the comics";
    EXPECT_TRUE(gStartComicsWithoutPlayer);
    // Frees the menu the app set aside when it switched to the comics.
    mApp->ProcessDeferredDeletes();

    // Back from the comics: the new-player dialog opens.
    int anAsked = 0;
    mApp->SetDialogMaker(kDialogCreateUser, [&anAsked](Image*, const std::wstring&) {
        anAsked++;
        return PlainDialog(kDialogCreateUser);
    });
    // Opening the menu again with gStartComicsWithoutPlayer still set is the return from the
    // comics.
    Open();
    Steps(1);
    EXPECT_EQ(mApp->GetCurrentBoard(), mMenu) << "the comics are not shown twice";
    EXPECT_EQ(anAsked, 1);
    Steps(5);
    EXPECT_EQ(anAsked, 1) << "not again while it is open";

    // The dialog makes the player and tells the board.
    mApp->GetUserManager()->CreateProfile(L"Bob", false);
    mApp->CloseDialog(kDialogCreateUser);
    // After the dialog closes, the board is told of the new player, gives him the seen-comics flag
    // and clears the global.
    mMenu->OnPlayerChanged();
    EXPECT_EQ(mApp->GetCurrentProfile()->GetFlag("start_comix"), "started");
    EXPECT_FALSE(gStartComicsWithoutPlayer);
    Steps(1);
    EXPECT_FALSE(mMenu->IsRebuildPending()) << "no rebuild for the first player";
    EXPECT_TRUE(mMenu->GetPendingLevel().empty()) << "the comics were seen";
}

// A second application in one process (a replay after its recording) meets
// a first run as the first did: the start comics, the keeper's first pose,
// no visitors yet.
TEST(OpeningScreensInstallTest, ASecondApplicationStartsItsRunAfresh)
{
    // Each global is set away from its start value, and must be back at that value once an
    // application has installed the opening screens and the store and been destroyed.
    gFirstMainMenuUpdate = false;
    gStartComicsWithoutPlayer = true;
    gKeeperTalkPose = true;
    gVisitorCount = 4;
    gCentralTableGuided = true;
    {
        CGameApp anApp;
        InstallOpeningScreens(anApp);
        InstallStore(anApp);
    }
    EXPECT_TRUE(gFirstMainMenuUpdate);
    EXPECT_FALSE(gStartComicsWithoutPlayer);
    EXPECT_FALSE(gKeeperTalkPose);
    EXPECT_EQ(gVisitorCount, 0);
    EXPECT_FALSE(gCentralTableGuided);
}

TEST_F(MainMenuTest, WithoutANewPlayerDialogTheFirstPlayerIsMadeByTheMenu)
{
    // As on the return from the comics, but with no create-user maker installed, so the menu makes
    // the first player itself.
    gFirstMainMenuUpdate = false;
    gStartComicsWithoutPlayer = true;
    Open();
    Steps(1);
    ASSERT_NE(mApp->GetCurrentProfile(), nullptr);
    EXPECT_EQ(mApp->GetUserManager()->GetProfileCount(), 1);
    EXPECT_EQ(mApp->GetCurrentProfile()->GetFlag("start_comix"), "started");
    Steps(10);
    // Later updates make no second player.
    EXPECT_EQ(mApp->GetUserManager()->GetProfileCount(), 1);
}

TEST_F(MainMenuTest, APlayerWhoHasNotSeenTheComicsIsSentThereOnceNoPlayerDialogIsOpen)
{
    // The player has not seen the comics, and gFirstMainMenuUpdate set to false skips the
    // first-run path.
    Player()->SetFlag("start_comix", "no");
    gFirstMainMenuUpdate = false;
    mApp->SetDialogMaker(kDialogUserManager,
                         [](Image*, const std::wstring&) { return PlainDialog(kDialogUserManager); });
    Open();
    mApp->ShowUserManagerDialog();
    // While the player list is open, the menu holds the comics back.
    Steps(3);
    EXPECT_TRUE(mMenu->GetPendingLevel().empty());
    mApp->CloseDialog(kDialogUserManager);
    Steps(1);
    // Once the list closes, one update sends the player to the comics and marks them as started.
    EXPECT_EQ(mMenu->GetPendingLevel(), kComics);
    EXPECT_EQ(mApp->GetCurrentProfile()->GetFlag("start_comix"), "started");
}

TEST_F(MainMenuTest, APlayerChangeWaitsForTheDialogsThenFadesAndRebuilds)
{
    // The aquarium group has two variants, and the background holds the first variant's object as
    // the anchor.
    Groups({"aquarium"}, {10, 20});
    Picture("images/a/aquarium_1_1", 10, 10);
    Picture("images/a/aquarium_2_1", 10, 10);
    mFolder.Write("data/levels/store/back.xml", "<scene>" + Object("images/a/aquarium_1_1", 5, 5) + "</scene>");
    Player(L"Ann");
    Open();
    CDrawableObject* anAnchor = mMenu->FindObject("aquarium_1_1");
    ASSERT_NE(anAnchor, nullptr);
    EXPECT_FALSE(anAnchor->IsEnabled()) << "nothing bought";
    CDrawableObject* anOldKeeper = mMenu->GetKeeper();
    ASSERT_NE(anOldKeeper, nullptr);

    mApp->SetDialogMaker(kDialogUserManager,
                         [](Image*, const std::wstring&) { return PlainDialog(kDialogUserManager); });
    mApp->ShowUserManagerDialog();
    // Bob becomes the current player, with aquarium variant 2 bought for 20.
    Player(L"Bob")->SetPurchase("aquarium", 2, 20);
    mMenu->OnPlayerChanged();
    Steps(5);
    EXPECT_FALSE(mMenu->IsRebuildPending()) << "the list is still open";
    mApp->CloseDialog(kDialogUserManager);
    Steps(1);
    EXPECT_TRUE(mMenu->IsRebuildPending());
    // The rebuild begins with the screen fading out.
    EXPECT_EQ(CScreenFader::Instance()->GetState(), CScreenFader::kFadingOut);
    // 200 updates are enough for the fade and the rebuild to finish.
    Steps(200);
    EXPECT_FALSE(mMenu->IsRebuildPending());
    EXPECT_TRUE(anAnchor->IsEnabled()) << "Bob's aquarium";
    // The rebuild renames the anchor after the bought variant and shows it at full alpha.
    EXPECT_EQ(anAnchor->GetName(), "aquarium_2_1");
    EXPECT_EQ(anAnchor->GetAlpha(), 255);
    ASSERT_NE(mMenu->GetKeeper(), nullptr);
    EXPECT_EQ(std::count(mMenu->GetObjects().begin(), mMenu->GetObjects().end(), mMenu->GetKeeper()), 1)
        << "the old keeper is replaced, not added twice";
    // Only the anchor and the keeper are left.
    EXPECT_EQ(mMenu->GetObjects().size(), 2u);
}

TEST_F(MainMenuTest, TheKeeperStandsInTheTutorialSceneBesideTheTableOrAtIt)
{
    CentralTableScenes();
    // The tutorial scene holds its own keeper pose and a chair.
    mFolder.Write("data/levels/store/store_tutorial_background.xml",
                  "<scene>" + Object("images/store/persons/morvin_tutorial/morvin_1", 600, 500) +
                      Object("images/t/chair", 0, 0) + "</scene>");
    Picture("images/t/chair", 10, 10);

    // In the tutorial: the tutorial scene's keeper, its saved disabled names.
    CPlayerProfile* aProfile = Player();
    aProfile->SetFlag("start_tutorial_step", "start_dialog");
    CTutorialBoardInfo anInfo;
    // The saved tutorial info names the chair, and the menu disables it in the tutorial scene.
    anInfo.mDisabledNames = {"chair"};
    aProfile->SetTutorialInfo(anInfo);
    Open();
    ASSERT_NE(mMenu->GetTutorialScene(), nullptr);
    EXPECT_EQ(mMenu->GetKeeper(), mMenu->GetTutorialScene()->FindObject("morvin_1"));
    EXPECT_FALSE(mMenu->GetTutorialScene()->FindObject("chair")->IsEnabled());

    // After it, without a central table: a keeper of the board's own at (755, 645).
    aProfile->SetFlag("start_tutorial_step", "end_tutorial");
    mMenu->RebuildStoreView(false);
    EXPECT_EQ(mMenu->GetTutorialScene(), nullptr);
    ASSERT_NE(mMenu->GetKeeper(), nullptr);
    EXPECT_FLOAT_EQ(mMenu->GetKeeper()->GetCentre().x, 755);
    EXPECT_FLOAT_EQ(mMenu->GetKeeper()->GetCentre().y, 645);

    // With the table: the table keepers, no keeper of the board's.
    for (int v = 1; v <= 3; v++)
        InScene(v, "morvin")->Disable(true);
    gCentralTableGuided = true;
    // With the table bought and the guided flag set, the rebuild shows the table keepers, drops
    // the board's own keeper and clears the flag.
    aProfile->SetPurchase("central_table", 1, 100);
    mMenu->RebuildStoreView(false);
    EXPECT_EQ(mMenu->GetKeeper(), nullptr);
    EXPECT_TRUE(mMenu->GetObjects().empty());
    for (int v = 1; v <= 3; v++)
        EXPECT_TRUE(InScene(v, "morvin")->IsEnabled());
    EXPECT_FALSE(gCentralTableGuided);
}

TEST_F(MainMenuTest, TheTrinketSupportsShowOnceTheTrinketGameIsComplete)
{
    CentralTableScenes();
    CPlayerProfile* aProfile = Player();
    Open();
    // The supports stay hidden while the trinket game is not complete.
    for (int v = 1; v <= 3; v++)
        EXPECT_FALSE(InScene(v, "support_for_trinkets")->IsEnabled());
    aProfile->SetFlag("trinkets", "complete");
    mMenu->RebuildStoreView(false);
    for (int v = 1; v <= 3; v++)
        EXPECT_TRUE(InScene(v, "support_for_trinkets")->IsEnabled());
}

TEST_F(MainMenuTest, TheKeeperGreetsThenStands)
{
    Player();
    Open();
    CDrawableObject* aKeeper = mMenu->GetKeeper();
    ASSERT_NE(aKeeper, nullptr);
    std::set<std::string> aEarly, aLate;
    // Over 4000 updates, each pose change is sorted by the menu time at which it happened, before
    // or after 10 s.
    for (int i = 0; i < 4000; i++)
    {
        std::string aBefore = aKeeper->GetName();
        Steps(1);
        if (aKeeper->GetName() != aBefore)
            (mMenu->GetMenuTime() < 10.005f ? aEarly : aLate).insert(aKeeper->GetName());
    }
    EXPECT_EQ(aEarly, (std::set<std::string>{"morvin_1", "morvin_2"}));
    EXPECT_EQ(aLate, (std::set<std::string>{"morvin_stay_1", "morvin_stay_2", "morvin_stay_3"}));
}

TEST_F(MainMenuTest, TheTitleWaveRunsOverTheLettersEverySevenSeconds)
{
    // Seven letters, from letter_01 to letter_07.
    Letters(7);
    Player();
    Open();
    ASSERT_EQ(mMenu->GetLetters().size(), 7u);
    auto Blinking = [this] {
        int n = 0;
        for (CDrawableObject* aLetter : mMenu->GetLetters())
            n += aLetter->GetBlinkCount() > 0 || aLetter->GetBlinkAlpha() > 0 ? 1 : 0;
        return n;
    };
    // There is no wave after 495 updates; by 505 one has started, the first wave after 5 s.
    Steps(495);
    EXPECT_EQ(mMenu->GetWavePosition(), 0);
    EXPECT_EQ(Blinking(), 0);
    Steps(10);
    EXPECT_GT(mMenu->GetWavePosition(), 0) << "the first wave after 5 s";
    // Seven letters at seven a second: the wave passes them all in a second.
    int aFirstBlink = -1;
    // The loop allows up to 120 updates for the wave to pass all seven letters.
    for (int i = 0; i < 120 && mMenu->GetWavePosition() != 0; i++)
    {
        Steps(1);
        if (aFirstBlink < 0 && Blinking() > 0)
            aFirstBlink = i;
    }
    EXPECT_EQ(mMenu->GetWavePosition(), 0) << "the wave has ended";
    EXPECT_GE(aFirstBlink, 0);
    EXPECT_LE(aFirstBlink, 20);
    // When the wave ends, the countdown restarts at 7 s.
    EXPECT_FLOAT_EQ(mMenu->GetWaveCountdown(), 7.0f);
    // There is no wave 690 updates later; within 20 more the next one starts, about 7 s after the
    // last ended.
    Steps(690);
    EXPECT_EQ(mMenu->GetWavePosition(), 0);
    Steps(20);
    EXPECT_GT(mMenu->GetWavePosition(), 0) << "the next 7 s after the last ended";
}

TEST_F(MainMenuTest, WithoutLettersTheWaveEndsAtOnce)
{
    Player();
    Open();
    EXPECT_TRUE(mMenu->GetLetters().empty());
    // These updates run past the 5 s before the first wave, which has no letters to pass and so
    // ends at once.
    Steps(502);
    Steps(2);
    EXPECT_EQ(mMenu->GetWavePosition(), 0);
}

TEST_F(MainMenuTest, AnIdleTipComesAfterTenSecondsWithoutDialogs)
{
    // Five idle-tip guides, each holding one phrase of text 1 shown for 2 s.
    for (int i = 0; i < 5; i++)
        mFolder.Write("data/dialogs/player_no_action/in_main_menu_" + std::to_string(i) + ".xml",
                      "<guide><phrases><phrase text=\"1\" show_time=\"2\"/></phrases></guide>");
    Player();
    Open();
    mApp->SetDialogMaker(kDialogUserManager,
                         [](Image*, const std::wstring&) { return PlainDialog(kDialogUserManager); });
    mApp->ShowUserManagerDialog();
    Steps(300);
    EXPECT_EQ(mMenu->GetIdleTimer(), 0) << "not while the player list is open";
    mApp->CloseDialog(kDialogUserManager);
    // No tip 990 updates after the dialog closed; by 1010 one shows, so it comes after about 10 s
    // of idling.
    Steps(990);
    EXPECT_EQ(mMenu->GetIdleGuide(), nullptr);
    Steps(20);
    ASSERT_NE(mMenu->GetIdleGuide(), nullptr);
    EXPECT_FLOAT_EQ(mMenu->GetIdleGuide()->GetPosition().x, 580) << "beside the keeper";
    EXPECT_FLOAT_EQ(mMenu->GetIdleGuide()->GetPosition().y, 430);
    // Once the tip shows, the idle timer is set below -24.
    EXPECT_LT(mMenu->GetIdleTimer(), -24);
    // Finished, it goes; the next comes 35 s later.
    for (int i = 0; i < 2000 && mMenu->GetIdleGuide() != nullptr; i++)
        Steps(1);
    EXPECT_EQ(mMenu->GetIdleGuide(), nullptr);
    // No tip 3000 updates after the last one went; by 3600 the next one shows, 35 s later.
    Steps(3000);
    EXPECT_EQ(mMenu->GetIdleGuide(), nullptr);
    Steps(600);
    EXPECT_NE(mMenu->GetIdleGuide(), nullptr);
}

TEST_F(MainMenuTest, TheMenuIsDrawnWithTheFrameAndThePlayerLine)
{
    // The menu frame picture is green and is stretched over the screen.
    Picture("images/interface/main_menu/background_main_menu", 64, 48, 0xFF00FF00);
    Letters(2);
    Player();
    Open();
    MemoryImage aScreen;
    DrawScreen(aScreen);
    uint32_t p = aScreen.GetPixels()[400 * 1024 + 500];
    // At (500, 400) the red and blue bytes are zero and the green is nearly full, so the frame's
    // green covers the middle of the screen.
    EXPECT_EQ(p & 0xFF00FF, 0u);
    EXPECT_GT((p >> 8) & 0xFF, 0xF0u) << "the frame covers the screen";
    // letter_01 spans (100, 10) to (120, 30), so (110, 20) falls inside it.
    EXPECT_TRUE(IsRed(aScreen, 110, 20)) << "the title letters above the frame";
}

} // namespace
