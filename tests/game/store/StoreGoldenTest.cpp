// The sample store (the build's program folder: its scene, item scenes,
// settings, texts, fonts and art) drawn in software at half scale through
// the widget manager, with a fixed random seed and a fixed number of
// updates: once with its offers and a description panel, once in design
// mode with a variant choice open; a new player's store in the tutorial, and
// the main menu with that store behind it. Compared with golden pictures.
#include <gtest/gtest.h>

#include "framework/core/PakInterface.h"
#include "support/ScopedArchive.h"
#include "framework/core/Random.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/app/UserManager.h"
#include "game/scene/SceneObjectLinks.h"
#include "game/store/MainMenu.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreBoard.h"
#include "game/store/StoreInstall.h"
#include "game/store/StoreItemScenes.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "support/GoldenImage.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;

// Used both as gScale and as each font's scale, so scene art and text are drawn at half size; the
// board is resized to 512 by 384 and the screen picture is made the same size.
constexpr float kScale = 0.5f;
constexpr int kWidth = 512;
constexpr int kHeight = 384;

// The constructor sets the process-wide state the store reads (current folder, archive, scale,
// seed, settings, scene links and item boards). The destructor puts the folder, scale, settings,
// links and item boards back, so tests can run one after another in the same process.
class SampleStore
{
public:
    // A player past the tutorial with four purchases; a new player (nothing
    // bought, the tutorial's first step) with theNewPlayer; the main menu in
    // place of the store with theMainMenu.
    explicit SampleStore(const std::string& theProfileFolder, bool theNewPlayer = false, bool theMainMenu = false)
    {
        // The old folder is kept for the destructor. Relative paths such as main.pak and
        // data/gametexts.txt are read from the content folder from here on.
        mOldFolder = Platform::GetCurrentFolder();
        Platform::SetCurrentFolder(std::string(VORN_BINARY_DIR) + "/content");
        mArchive = std::make_unique<VornTest::ScopedArchive>("main.pak");
        gScale = kScale;
        // A fixed seed, together with the fixed update counts the tests use, keeps each drawn
        // picture the same from run to run.
        SeedRandom(77);
        ResetKeeperPoses();
        GetSceneObjectLinks() = MakeDefaultSceneObjectLinks();
        // Sound requests are swallowed, so drawing plays nothing.
        GetSceneObjectLinks().mPlaySound = [](const std::string&) {};
        mApp = std::make_unique<CGameApp>();
        mApp->mWidth = kWidth;
        mApp->mHeight = kHeight;
        InstallStore(*mApp);
        ResetGameSettings();
        mApp->GetTexts()->Load("data/gametexts.txt");
        LoadGameSettingsFile("data/gamesettings.xml", *mApp->GetTexts());
        gStoreFishNames = {"clownfish", "angelfish"};
        gStoreItemsPlaced = false;
        // The item boards are deleted before they are loaded, so each test starts from freshly
        // loaded item scenes.
        DeleteStoreItemBoards();
        LoadStoreItemBoards();
        for (auto [aFont, aPath] : {std::pair{&mApp->mSimpleFont, "fonts/simpleFont.txt"},
                                    std::pair{&mApp->mNoMoneyFont, "fonts/noMoneyFont.txt"},
                                    std::pair{&mApp->mDialogsFont, "fonts/dialogsfont.txt"},
                                    std::pair{&mApp->mComixFont, "fonts/comixFont.txt"},
                                    std::pair{&mApp->mItemsDescHeaderFont, "fonts/itemsDescHeaderFont.txt"}})
        {
            *aFont = new ImageFont(mApp.get(), aPath);
            (*aFont)->SetScale(kScale);
        }
        // The profile folder is the caller's scratch folder, so the profile created here is
        // written there and not into the content folder.
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(theProfileFolder) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Sample", false);
        CPlayerProfile* aProfile = mApp->GetCurrentProfile();
        aProfile->mMoney = aProfile->mDrawMoney = 260;
        aProfile->mLevel = 2;
        aProfile->SetFlag("start_comix", "started");
        aProfile->SetFlag("start_tutorial_step", theNewPlayer ? "start_dialog" : "end_tutorial");
        // A new player goes back to level 0 with nothing bought. Otherwise four purchases are
        // recorded as (name, variant, cost); for example, the aquarium is variant 3 at 350.
        if (theNewPlayer)
            aProfile->mLevel = 0;
        else
            for (auto [aName, aVariant, aCost] : {std::tuple{"aquarium", 3, 350}, std::tuple{"central_table", 2, 250},
                                                  std::tuple{"banketka", 2, 160}, std::tuple{"coral_lamp", 1, 150}})
                aProfile->SetPurchase(aName, aVariant, aCost);
        gFirstMainMenuUpdate = false;
        // mBoard always points at the board built here. Only one of mMenu and mStore is set, and
        // the other stays null.
        if (theMainMenu)
            mBoard = mMenu = new CMainMenu("data/levels/main_menu/mainmenu.xml");
        else
            mBoard = mStore = new CStoreBoard("data/levels/store/store.xml");
        mBoard->Resize(0, 0, kWidth, kHeight);
        mApp->mWidgetManager->AddWidget(mBoard);
        // The fade is run to its end, so every test starts from a screen that is fully faded in.
        CScreenFader::Instance()->FadeIn();
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
    }
    ~SampleStore()
    {
        // The board leaves the widget manager before it is deleted, and both happen while the
        // application still exists.
        mApp->mWidgetManager->RemoveWidget(mBoard);
        delete mBoard;
        gFirstMainMenuUpdate = true;
        // Before the application goes: without the scene services installed
        // its destructor would only forget the scenes, not delete them.
        DeleteStoreItemBoards();
        mApp.reset();
        // These calls undo what the constructor installed: person points, settings, fish names,
        // scale 1 and default scene links.
        ReadPersonPoints(nullptr);
        ResetGameSettings();
        SetPersonPointsReader(nullptr);
        gStoreFishNames.clear();
        gStoreItemsPlaced = false;
        gScale = 1.0f;
        GetSceneObjectLinks() = MakeDefaultSceneObjectLinks();
        // The archive is closed while the current folder is still the content folder, and the old
        // folder is restored only after that.
        mArchive.reset();
        Platform::SetCurrentFolder(mOldFolder);
    }

    // Only the remembered pointer position changes and no mouse event is sent. The board sees the
    // new position on its next update.
    void MouseAt(int x, int y)
    {
        mApp->mWidgetManager->mLastMouseX = x;
        mApp->mWidgetManager->mLastMouseY = y;
    }
    // Each step updates only the board, once.
    void Steps(int theCount)
    {
        for (int i = 0; i < theCount; i++)
            mBoard->Update();
    }
    ::testing::AssertionResult Matches(const std::string& theGolden)
    {
        // Draws the whole screen into a new picture. Marking every widget dirty means nothing is
        // skipped. The manager's target is cleared afterwards, so it never keeps this local image.
        MemoryImage aScreen;
        aScreen.Create(kWidth, kHeight);
        mApp->mWidgetManager->SetImage(&aScreen);
        mApp->mWidgetManager->MarkAllDirty();
        mApp->mWidgetManager->DrawScreen();
        mApp->mWidgetManager->SetImage(nullptr);
        uint32_t* aBits = aScreen.GetPixels();
        // Every pixel's alpha is forced to full, so the picture compared is opaque whatever alpha
        // the drawing left.
        for (int i = 0; i < kWidth * kHeight; i++)
            aBits[i] |= 0xFF000000u;
        return VornTest::MatchesGolden(theGolden, aScreen);
    }

    // These members are public so tests can call the board's own checks. mStore is null for the
    // main menu, and mMenu is null for the store.
    CBaseBoard* mBoard = nullptr;
    CStoreBoard* mStore = nullptr;
    CMainMenu* mMenu = nullptr;

private:
    std::string mOldFolder;
    std::unique_ptr<VornTest::ScopedArchive> mArchive;
    std::unique_ptr<CGameApp> mApp;
};

TEST(StoreGoldenTest, TheSampleStoreWithItsOffers)
{
    ScratchFolder aFolder;
    SampleStore aStore(aFolder.Path(""));
    // The pointer stays low on the screen (y 375 of 384) for 300 updates before the second offer
    // is hovered. The checks below then expect panel offset 7 and one description panel.
    aStore.MouseAt(250, 375);
    aStore.Steps(300);
    aStore.mStore->ButtonMouseEnter(StoreButton::FirstOffer + 1);
    aStore.Steps(40);
    EXPECT_EQ(aStore.mStore->GetOfferPanelOffset(), 7);
    EXPECT_EQ(aStore.mStore->GetDescriptionPanels().size(), 1u);
    EXPECT_GT(aStore.mStore->GetVisitorsShown(), 0);
    EXPECT_TRUE(aStore.Matches("store/sample_store_software"));
}

TEST(StoreGoldenTest, TheSampleStoreInDesignMode)
{
    ScratchFolder aFolder;
    SampleStore aStore(aFolder.Path(""));
    aStore.MouseAt(250, 100);
    aStore.Steps(100);
    // Design mode must be on after 150 updates. The ASSERT stops the test otherwise, because the
    // group and variant steps depend on it.
    aStore.mStore->ButtonDepress(StoreButton::Design);
    aStore.Steps(150);
    ASSERT_TRUE(aStore.mStore->IsDesignMode());
    aStore.mStore->ButtonDepress(StoreButton::FirstGroup);
    aStore.Steps(200);
    EXPECT_TRUE(aStore.mStore->GetButtonMoves().empty());
    // The second variant is hovered only after the group's buttons have stopped moving, so the
    // variant choice that opens is the one drawn in the golden picture.
    aStore.mStore->ButtonMouseEnter(StoreButton::FirstVariant + 1);
    aStore.Steps(40);
    EXPECT_TRUE(aStore.mStore->IsVariantChoiceOpen());
    EXPECT_TRUE(aStore.Matches("store/sample_store_design_software"));
}

TEST(StoreGoldenTest, ANewPlayersStoreInTheTutorial)
{
    ScratchFolder aFolder;
    // Passing true gives a new player at the start_dialog step. The ASSERT ends the test if no
    // tutorial scene opened.
    SampleStore aStore(aFolder.Path(""), true);
    aStore.MouseAt(250, 100);
    aStore.Steps(120);
    ASSERT_NE(aStore.mStore->GetTutorialScene(), nullptr);
    EXPECT_NE(aStore.mStore->GetGuide(), nullptr);
    EXPECT_TRUE(aStore.Matches("store/sample_store_tutorial_software"));
}

TEST(StoreGoldenTest, TheMainMenuWithTheStoreBehind)
{
    ScratchFolder aFolder;
    // The third argument builds the main menu instead of the store. The profile keeps its four
    // purchases, and four letters are expected on the menu.
    SampleStore aStore(aFolder.Path(""), false, true);
    aStore.MouseAt(250, 100);
    aStore.Steps(120);
    EXPECT_EQ(aStore.mMenu->GetLetters().size(), 4u);
    EXPECT_TRUE(aStore.Matches("store/main_menu_software"));
}

} // namespace
