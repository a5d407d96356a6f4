// The store's events: the tutorial steps with their clicks and saved state,
// the idle phrases, letters, cups and the progress bar, and the mini-game
// launch and return.
#include "framework/core/Common.h"
#include "framework/widgets/Dialog.h"
#include "game/scene/TutorialGuide.h"
#include "StoreTestSupport.h"

namespace
{

using namespace StoreTest;

// A dialog with the given id and no images or text, returned by the test's dialog makers.
Dialog* PlainDialog(int theId) { return new Dialog(nullptr, nullptr, theId, false, L"", L"", L"", 0); }

class StoreEventsTest : public StoreFixture
{
protected:
    void TearDown() override
    {
        // The makers installed by the tests capture locals by reference, so they are removed
        // before the fixture tears down, where a later call would reach a dead frame.
        for (int anId : {12, 13, 14, 15, 16, 17, 18})
            CBaseBoard::SetDialogMaker(anId, nullptr);
        StoreFixture::TearDown();
    }
    // The tutorial scene: two chairs, a table, the brush, a serpantin, a
    // plakat and the keeper; guide phrases that wait to be skipped.
    void TutorialFiles()
    {
        // 20x20 pictures: the chairs at 100,100 and 200,100, the table at 100,200, the serpantin
        // at 400,100, the plakat at 100,400 and the brush at 600,600, so the clicks below land 5
        // to 10 pixels inside them.
        for (const char* aName : {"chair_1", "chair_2", "table_1", "serpantin_1", "plakat_1", "brush",
                                  "dust_disable_with_chairs"})
            Picture(std::string("images/t/") + aName, 20, 20);
        Picture("images/store/persons/morvin_tutorial/morvin_1", 10, 10);
        mFolder.Write("data/levels/store/store_tutorial_background.xml",
                      "<scene>" + Object("images/t/chair_1", 100, 100) + Object("images/t/chair_2", 200, 100) +
                          Object("images/t/dust_disable_with_chairs", 300, 300) +
                          Object("images/t/table_1", 100, 200) + Object("images/t/serpantin_1", 400, 100) +
                          Object("images/t/plakat_1", 100, 400) + Object("images/t/brush", 600, 600) +
                          Object("images/store/persons/morvin_tutorial/morvin_1", 700, 500) + "</scene>");
        std::string aPhrases;
        // Twelve phrases that hide neither by time nor by click, so only the tutorial steps or
        // SkipPhrase move the guide on.
        for (int i = 0; i < 12; i++)
            aPhrases += "<phrase text=\"1\" hide_by_time=\"0\" hide_by_click=\"0\"/>";
        mFolder.Write("data/dialogs/tutorial_dialogs/start_dialog.xml",
                      "<guide><phrases>" + aPhrases + "</phrases></guide>");
    }
    // An existing mProfile is kept, so a test can set tutorial info before opening; an empty step
    // means a first visit.
    CStoreBoard* OpenTutorial(const std::string& theStep = "")
    {
        TutorialFiles();
        Groups(Names(4), {10, 20});
        WriteStore("");
        if (mProfile == nullptr)
            mProfile = MakeProfile(100);
        mProfile->SetFlag("start_tutorial_step", theStep);
        return OpenStore();
    }
    std::string Step() const { return mProfile->GetFlag("start_tutorial_step"); }
    // The pointer is moved to the spot before the press, so the board sees the mouse there when
    // the button goes down.
    void Click(int x, int y)
    {
        MouseAt(x, y);
        mStore->MouseDown(x, y, 1);
    }
    CPlayerProfile* mProfile = nullptr;
};

TEST_F(StoreEventsTest, AFirstVisitStartsTheTutorialWithOnlyTheFirstOffer)
{
    OpenTutorial();
    // An empty step becomes "start_dialog" as the store opens.
    EXPECT_EQ(Step(), "start_dialog");
    ASSERT_NE(mStore->GetTutorialScene(), nullptr);
    EXPECT_EQ(mStore->GetStoreKeeper(), mStore->GetTutorialScene()->FindObject("morvin_1"));
    EXPECT_FALSE(mStore->GetStartButton()->mMouseVisible);
    EXPECT_FALSE(mStore->GetDesignButton()->mMouseVisible);
    // Only the first offer button is shown; the other three and both big buttons stay hidden.
    EXPECT_TRUE(mStore->GetOfferButtons()[0]->mMouseVisible);
    for (int i = 1; i < 4; i++)
        EXPECT_FALSE(mStore->GetOfferButtons()[static_cast<size_t>(i)]->mMouseVisible) << i;
    EXPECT_FALSE(mStore->IsOfferPanelEnabled());
    ASSERT_NE(mStore->GetGuide(), nullptr);
}

TEST_F(StoreEventsTest, TheCollectingStepsFollowTheClicksAndResumeWhereLeft)
{
    OpenTutorial("collect_chairs");
    // The dust picture's name contains "chair", yet it is not counted: two chairs.
    EXPECT_EQ(mStore->CountChairs(), 2) << "the dust goes with the chairs but is not one";
    Click(110, 210); // the table: wrong in this step
    EXPECT_EQ(CountSounds("sounds/tutorial_sounds/click_wrong"), 1);
    Click(110, 110);
    Click(210, 110);
    EXPECT_EQ(CountSounds("sounds/tutorial_sounds/click_right"), 2);
    // 200 steps, 2 s, let the step finish once both chairs are taken.
    Steps(200);
    EXPECT_EQ(Step(), "collect_tables");
    EXPECT_FALSE(mStore->GetTutorialScene()->FindObject("dust_disable_with_chairs")->IsEnabled());
    Click(110, 110); // a chair is gone: wrong
    EXPECT_EQ(CountSounds("sounds/tutorial_sounds/click_wrong"), 2);
    EXPECT_EQ(Step(), "collect_tables");

    // Left mid-step: the gone objects stay gone, the step and phrase stay.
    int aPhrase = mStore->GetGuide()->GetProgress();
    // Leaving saves the tutorial info; the deferred deletes run so the old store is gone before
    // the store is opened again.
    mApp->LoadLevel("data/levels/main_menu/mainmenu.xml");
    mApp->ProcessDeferredDeletes();
    ASSERT_NE(mProfile->GetTutorialInfo(), nullptr);
    EXPECT_EQ(mProfile->GetTutorialInfo()->mPhraseNumber, aPhrase);
    OpenStore();
    EXPECT_EQ(Step(), "collect_tables");
    // The reopened scene keeps the chairs removed, while the table still waits to be collected.
    EXPECT_EQ(mStore->CountChairs(), 0);
    EXPECT_EQ(mStore->CountTables(), 1);
    EXPECT_EQ(mStore->GetGuide()->GetCurrentPhraseIndex(), aPhrase);

    Click(110, 210);
    Steps(200);
    EXPECT_EQ(Step(), "use_brush");
    // 400,400 misses the brush at 600,600 and leaves it unselected.
    Click(400, 400); // not the brush
    EXPECT_FALSE(mStore->IsBrushSelected());
    Click(605, 605);
    EXPECT_TRUE(mStore->IsBrushSelected());
    EXPECT_EQ(mProfile->GetFlag("brush_selected"), "yes");
    // The brush follows the mouse onto the serpantin; a click sweeps it.
    MouseAt(405, 105);
    // One step lets the selected brush follow the pointer onto the serpantin before the sweeping
    // click.
    Steps(1);
    Click(405, 105);
    Steps(200);
    EXPECT_EQ(Step(), "collect_plakats");
    EXPECT_FALSE(mStore->IsBrushSelected());
    EXPECT_EQ(mProfile->GetFlag("brush_selected"), "no");
    Click(110, 410);
    Steps(200);
    EXPECT_EQ(Step(), "buy_aquarium");
    EXPECT_TRUE(mStore->IsOfferPanelEnabled());
}

TEST_F(StoreEventsTest, AMissingGuideCountsAsPastEveryPhrase)
{
    OpenTutorial("show_first_client");
    // The guide file is replaced with one without phrases, so any guide loaded from it from now on
    // is at once past every phrase.
    mFolder.Write("data/dialogs/tutorial_dialogs/start_dialog.xml", "<guide/>");
    Steps(5);
    // With the guide done and gone, the steps waiting on it move on.
    for (int i = 0; i < 300 && Step() != "show_to_start_button"; i++)
    {
        // At most 300 steps, skipping any phrase still shown, until the steps reach
        // "show_to_start_button".
        if (mStore->GetGuide() != nullptr)
            mStore->GetGuide()->SkipPhrase();
        Steps(1);
    }
    EXPECT_EQ(Step(), "show_to_start_button");
    EXPECT_TRUE(mStore->GetStartButton()->mMouseVisible);
}

TEST_F(StoreEventsTest, ThePlayerBackInTheVariantChoiceNeverBuysTwice)
{
    mProfile = MakeProfile(100);
    CTutorialBoardInfo anInfo;
    // Phrase 6 is where the variant choice of the first offer was open.
    anInfo.mPhraseNumber = 6;
    mProfile->SetTutorialInfo(anInfo);
    OpenTutorial("buy_selected_aquarium");
    EXPECT_TRUE(mStore->IsVariantChoiceOpen()) << "the first offer's variants again";

    mApp->LoadLevel("data/levels/main_menu/mainmenu.xml");
    mApp->ProcessDeferredDeletes();
    // g0 is the first offer's group here; once bought, the saved tutorial state must not reopen
    // its variants.
    mProfile->SetPurchase("g0", 1, 10);
    // Set again because leaving the store saved the info anew.
    mProfile->SetTutorialInfo(anInfo);
    OpenStore();
    EXPECT_FALSE(mStore->IsVariantChoiceOpen()) << "a bought offer is not opened again";
}

TEST_F(StoreEventsTest, CupsAreAwardedOneAnUpdateAndKeepAWaitingLetter)
{
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(100);
    // 3100 spent reaches the first cup threshold in one purchase.
    aProfile->SetPurchase("a", 1, 3100);
    OpenStore();
    Steps(1);
    EXPECT_EQ(aProfile->GetCup("6"), "gold");
    EXPECT_TRUE(mStore->IsCupJustWon());
    EXPECT_EQ(mStore->GetProgressFraction(), 1);
    ASSERT_NE(mStore->GetLetter(), nullptr);
    EXPECT_TRUE(mStore->GetLetter()->mCup);
    EXPECT_EQ(mStore->GetProgressCupImage(), "images/store/progress/progress_cup_6");

    // Two thresholds in one purchase: "6" first, "7" an update later, its
    // letter replacing the first; a waiting letter keeps its id.
    mApp->LoadLevel("data/levels/main_menu/mainmenu.xml");
    mApp->ProcessDeferredDeletes();
    // Cup "6" is kept in flag "cup_6"; removing it lets the new total of 6100 cross two thresholds
    // at once.
    aProfile->RemoveFlag("cup_6");
    aProfile->SetPurchase("b", 1, 3000);
    aProfile->SetLetterTextId(300);
    OpenStore();
    Steps(1);
    EXPECT_EQ(aProfile->GetCup("6"), "gold");
    EXPECT_TRUE(aProfile->GetCup("7").empty());
    // Only one cup is given per update, so "7" comes a step after "6".
    Steps(1);
    EXPECT_EQ(aProfile->GetCup("7"), "gold");
    EXPECT_EQ(aProfile->GetLetterTextId(), 300);
}

TEST_F(StoreEventsTest, AnEmptyCupRangeIsAFullBar)
{
    // Cups 7 and 8 share the threshold 200, so the last range is 200 to 200, zero wide.
    gGameSettings.mCupMoneys[0] = 100;
    gGameSettings.mCupMoneys[1] = 200;
    gGameSettings.mCupMoneys[2] = 200;
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(100);
    for (const char* aCup : {"6", "7", "8"})
        aProfile->AwardCup(aCup, "gold");
    aProfile->SetFlag("end_comix", "started");
    aProfile->SetPurchase("a", 1, 200);
    OpenStore();
    Steps(600);
    // With every cup won and 200 spent, the zero-wide range gives a full bar rather than a 0/0
    // fraction.
    EXPECT_EQ(mStore->GetProgressFraction(), 1);
}

TEST_F(StoreEventsTest, LettersFlyInOpenTheirDialogAndClearTheirId)
{
    Picture("images/interface/letter/letter_close", 40, 30);
    std::vector<int> anOpened;
    // Records the text id each letter dialog is opened with.
    CBaseBoard::SetDialogMaker(DialogId::Letter, [&anOpened](Image*, const BoardDialogArgs& theArgs) {
        anOpened.push_back(theArgs.mTextId);
        return PlainDialog(DialogId::Letter);
    });
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(100);
    aProfile->SetLetterTextId(300);
    OpenStore();
    ASSERT_NE(mStore->GetLetter(), nullptr);
    Steps(100);
    // After 100 steps the letter is still blinking and no dialog has opened.
    EXPECT_TRUE(anOpened.empty()) << "blinking first";
    MemoryImage aScreen;
    DrawScreen(aScreen);
    Steps(400);
    // By 500 steps the letter has flown in and opened dialog 300; the letter is gone and the id
    // reset to -1.
    EXPECT_EQ(anOpened, std::vector<int>{300});
    EXPECT_EQ(mStore->GetLetter(), nullptr);
    EXPECT_EQ(aProfile->GetLetterTextId(), -1);

    // A letter with a button keeps its id; without a dialog, any letter does.
    mApp->CloseDialog(DialogId::Letter);
    // The previous dialog is closed first so a new letter can open its own.
    aProfile->SetLetterTextId(451);
    Steps(500);
    EXPECT_EQ(anOpened.back(), 451);
    EXPECT_EQ(aProfile->GetLetterTextId(), 451);
    mApp->CloseDialog(DialogId::Letter);
    // With no maker the letter dialog cannot be made, and the id stays.
    CBaseBoard::SetDialogMaker(DialogId::Letter, nullptr);
    aProfile->SetLetterTextId(302);
    Steps(500);
    EXPECT_EQ(aProfile->GetLetterTextId(), 302);
}

TEST_F(StoreEventsTest, AGuideDoesNotLetAWaitingLetterLockTheButtons)
{
    Groups(Names(4), {10, 20});
    mFolder.Write("data/guide.xml", "<guide><phrases><phrase text=\"1\" hide_by_time=\"0\"/></phrases></guide>");
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(100);
    // Both a guide and a letter are pending as the store opens.
    aProfile->SetPendingDialog("data/guide.xml");
    aProfile->SetLetterTextId(300);
    OpenStore();
    ASSERT_NE(mStore->GetGuide(), nullptr);
    EXPECT_EQ(mStore->GetLetter(), nullptr) << "the letter waits for the guide";
    mStore->ButtonDepress(StoreButton::FirstOffer);
    // The waiting letter does not lock the offer buttons: the first offer still opens its
    // variants.
    EXPECT_TRUE(mStore->IsVariantChoiceOpen());
}

TEST_F(StoreEventsTest, MiniGamesOpenByNameAndUnknownOnesAreDropped)
{
    Picture("images/store/persons/morvin_central_table/morvin_alone_1", 10, 10);
    Picture("images/t/support_for_trinkets", 10, 10);
    // Every table variant's scene holds the trinkets support, so its state can be checked after
    // the mini-game.
    for (int v = 1; v <= 3; v++)
        mFolder.Write("data/levels/store/central_table_" + std::to_string(v) + "_1.xml",
                      "<scene>" + Object("images/t/support_for_trinkets", 0, 0) + "</scene>");
    Groups({"central_table"}, {100});
    LoadStoreItemBoards();
    int anOpened = -1;
    // Ids 13 to 17 each record their id when made.
    for (int anId = 13; anId <= 17; anId++)
        CBaseBoard::SetDialogMaker(anId, [&anOpened, anId](Image*, const BoardDialogArgs&) {
            anOpened = anId;
            return PlainDialog(anId);
        });
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(100);
    aProfile->SetFlag("need_minigame", "water");
    OpenStore();
    Steps(2); // the guide of a first level not yet won goes first
    // "water" opens dialog 14, and the start button and offer panel stay locked while it is open.
    EXPECT_EQ(anOpened, 14);
    EXPECT_FALSE(mStore->GetStartButton()->mMouseVisible);
    EXPECT_FALSE(mStore->IsOfferPanelEnabled());
    anOpened = -1;
    Steps(5);
    EXPECT_EQ(anOpened, -1) << "not again while it is open";
    mApp->CloseDialog(14);
    aProfile->RemoveFlag("need_minigame");
    // Closing the mini-game unlocks the store and enables the support object in the table scene.
    mStore->OnMiniGameClosed("trinkets");
    EXPECT_TRUE(mStore->GetStartButton()->mMouseVisible);
    EXPECT_TRUE(mStore->IsOfferPanelEnabled());
    EXPECT_TRUE(gStoreItemBoards["central_table_2_1"]->FindObject("support_for_trinkets")->IsEnabled());

    aProfile->SetFlag("need_minigame", "juggling");
    // An unknown mini-game name opens no dialog and its flag is cleared.
    Steps(1);
    EXPECT_EQ(anOpened, -1);
    EXPECT_TRUE(aProfile->GetFlag("need_minigame").empty()) << "dropped, so the store is not locked";
    EXPECT_TRUE(mStore->GetStartButton()->mMouseVisible);
}

// Won a level, left the store while the keeper spoke, came back: the
// mini-game the keeper asked for opens alone, and the waiting letter flies in
// only once it is done.
TEST_F(StoreEventsTest, AWaitingLetterWaitsForTheMiniGameAlsoWhenTheStoreOpens)
{
    // Dialog 13 is the mini-game and 12 the letter here, the order they open in being the point.
    Picture("images/interface/letter/letter_close", 40, 30);
    std::vector<int> anOpened;
    for (int anId : {12, 13})
        CBaseBoard::SetDialogMaker(anId, [&anOpened, anId](Image*, const BoardDialogArgs&) {
            anOpened.push_back(anId);
            return PlainDialog(anId);
        });
    Groups({"central_table"}, {100});
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(100);
    aProfile->SetPurchase("central_table", 1, 100);
    // Level 3 with the table bought and both a letter and the move_fishes mini-game waiting.
    aProfile->mLevel = 3;
    aProfile->SetLetterTextId(300);
    aProfile->SetFlag("need_minigame", "move_fishes");
    OpenStore();
    EXPECT_EQ(mStore->GetLetter(), nullptr) << "no letter while a mini-game is due";
    Steps(600);
    EXPECT_EQ(anOpened, std::vector<int>{13}) << "the mini-game alone";
    EXPECT_EQ(mStore->GetLetter(), nullptr);

    mApp->CloseDialog(13);
    aProfile->RemoveFlag("need_minigame");
    mStore->OnMiniGameClosed("move_fishes");
    Steps(600);
    EXPECT_EQ(anOpened, (std::vector<int>{13, 12})) << "then the letter";
}

TEST_F(StoreEventsTest, IdlePhrasesFollowWhatThePlayerCanDo)
{
    for (const char* aKind : {"can_buy", "not_can_buy", "not_have_last_cup", "after_buy"})
        for (int i = 0; i < 5; i++)
            mFolder.Write(FormatString("data/dialogs/player_no_action/%s_%i.xml", aKind, i),
                          "<guide><phrases><phrase text=\"1\" show_time=\"1\"/></phrases></guide>");
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(0);
    OpenStore();
    // 990 steps, 9.9 s without action, bring no phrase; 20 more pass the 10 s mark.
    Steps(990);
    EXPECT_EQ(mStore->GetGuide(), nullptr);
    Steps(20);
    EXPECT_NE(mStore->GetGuide(), nullptr) << "after 10 s without action";
    // Once a phrase starts the idle time is below -24.
    EXPECT_LT(mStore->GetIdleTime(), -24);

    // 18 purchases and the last cup: the keeper says nothing.
    for (int i = 0; i < 18; i++)
        aProfile->SetPurchase("p" + std::to_string(i), 1, 0);
    // With 18 purchases, the last cup "8" and the end comic started, the keeper has nothing left
    // to say.
    aProfile->AwardCup("8", "gold");
    aProfile->SetFlag("end_comix", "started");
    // Phrases already running are skipped while the idle time is between -24 and 0, so none is
    // left showing by the final check.
    for (int i = 0; i < 6000; i++)
    {
        Steps(1);
        if (mStore->GetGuide() != nullptr && mStore->GetIdleTime() < 0 && mStore->GetIdleTime() > -24)
            mStore->GetGuide()->SkipPhrase();
    }
    Steps(1500);
    EXPECT_EQ(mStore->GetGuide(), nullptr);
}

TEST_F(StoreEventsTest, TheCentralTableGuideUnlocksTheStoreOnceTheTableIsBought)
{
    Picture("images/store/persons/morvin_tutorial/morvin_1", 10, 10);
    // Four phrases; only the last can be hidden by a click.
    mFolder.Write("data/dialogs/tutorial_dialogs/buy_cebtral_table_dialog.xml",
                  "<guide><phrases><phrase text=\"1\" hide_by_time=\"0\" hide_by_click=\"0\"/>"
                  "<phrase text=\"1\" hide_by_time=\"0\" hide_by_click=\"0\"/>"
                  "<phrase text=\"1\" hide_by_time=\"0\" hide_by_click=\"0\"/>"
                  "<phrase text=\"1\" hide_by_time=\"0\"/></phrases></guide>");
    Groups({"central_table", "g1", "g2", "g3"}, {10, 20});
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(100);
    // Level 1 with no central table bought starts the central-table guide mode.
    aProfile->mLevel = 1;
    OpenStore();
    EXPECT_TRUE(mStore->IsCentralTableGuideMode());
    EXPECT_TRUE(gCentralTableGuided);
    ASSERT_NE(mStore->GetStoreKeeper(), nullptr);
    EXPECT_FLOAT_EQ(mStore->GetStoreKeeper()->GetCentre().x, 755);
    EXPECT_FALSE(mStore->GetStartButton()->mMouseVisible);
    EXPECT_FALSE(mStore->GetOfferButtons()[2]->mMouseVisible);
    EXPECT_FALSE(mStore->IsOfferPanelEnabled());
    mStore->GetGuide()->SkipPhrase();
    Steps(100);
    // Skipping the first phrase moves the guide to phrase 1 and enables the offer panel.
    EXPECT_EQ(mStore->GetGuide()->GetProgress(), 1);
    EXPECT_TRUE(mStore->IsOfferPanelEnabled());
    mStore->ButtonDepress(StoreButton::FirstOffer);
    ASSERT_TRUE(mStore->IsVariantChoiceOpen());
    Steps(100);
    EXPECT_EQ(mStore->GetGuide()->GetProgress(), 2);
    EXPECT_FALSE(mStore->GetStartButton()->mMouseVisible) << "not while the variants are open";
    // At most 300 steps, pressing the first variant only when no buttons are moving and the choice
    // is open, until buying the table shows the start button.
    for (int i = 0; i < 300 && !mStore->GetStartButton()->mMouseVisible; i++)
    {
        if (mStore->GetButtonMoves().empty() && mStore->IsVariantChoiceOpen())
            mStore->ButtonDepress(StoreButton::FirstVariant);
        Steps(1);
    }
    EXPECT_TRUE(aProfile->HasPurchase("central_table"));
    EXPECT_TRUE(mStore->GetStartButton()->mMouseVisible);
    EXPECT_TRUE(mStore->GetDesignButton()->mMouseVisible);
    EXPECT_TRUE(mStore->GetOfferButtons()[3]->mMouseVisible);
}

TEST_F(StoreEventsTest, TheTrophyHintFollowsTheCupTheCompetitionAwards)
{
    mFolder.Write("data/dialogs/competitions/show_to_trophy_room.xml",
                  "<guide><phrases><phrase text=\"1\" show_time=\"1\"/></phrases></guide>");
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(0);
    // Leaves for the main menu, runs the deferred deletes, reopens the store and gives it two
    // steps.
    auto aReopen = [this] {
        mApp->LoadLevel("data/levels/main_menu/mainmenu.xml");
        mApp->ProcessDeferredDeletes();
        OpenStore();
        Steps(2);
    };
    // The swap competition's cup, as its level awards it, but no awards
    // place to show it on yet: nothing.
    aProfile->AwardCup("cup_1", "present");
    // A present of the competition cup, but no awards place bought.
    OpenStore();
    Steps(2);
    EXPECT_EQ(mStore->GetGuide(), nullptr);

    // The store's own cups and another competition's bring no hint.
    aProfile->RemoveFlag("cup_cup_1");
    // "cup_1" is stored as flag "cup_cup_1"; removing it lets the gold award below count as new.
    aProfile->SetPurchase("awards_place", 1, 250);
    aProfile->AwardCup("6", "gold");
    aProfile->AwardCup("cup_2", "present");
    aReopen();
    EXPECT_EQ(mStore->GetGuide(), nullptr);
    EXPECT_TRUE(aProfile->GetFlag("tropgy_help").empty());

    // The competition's cup with the awards place: the keeper shows the way, once.
    aProfile->AwardCup("cup_1", "gold");
    // With the awards place and the competition's gold cup, the hint starts and flag "tropgy_help"
    // is set.
    aReopen();
    ASSERT_NE(mStore->GetGuide(), nullptr);
    EXPECT_EQ(aProfile->GetFlag("tropgy_help"), "started");
    // Waits up to 1000 steps for the guide to finish; after the reopen no hint comes again.
    for (int i = 0; i < 1000 && mStore->GetGuide() != nullptr; i++)
        Steps(1);
    aReopen();
    EXPECT_EQ(mStore->GetGuide(), nullptr);
}

TEST_F(StoreEventsTest, TheTutorialSceneLightsUpByMaskOnItsHalfSecondPick)
{
    TutorialFiles();
    // A chair with a gap in its back: a transparent strip down its middle.
    MemoryImage* aChair = Picture("images/t/chair_1", 20, 20);
    for (int y = 0; y < 20; y++)
        for (int x = 8; x < 12; x++)
            aChair->GetPixels()[y * 20 + x] = 0;
    Picture("images/t/chair_1_over", 20, 20);
    Groups(Names(4), {10, 20});
    WriteStore("");
    mProfile = MakeProfile(100);
    mProfile->SetFlag("start_tutorial_step", "collect_chairs");
    OpenStore();
    // The store needs focus so the widget manager's mouse moves reach it.
    mApp->mWidgetManager->SetFocus(mStore);
    CDrawableObject* aChairObject = mStore->GetTutorialScene()->FindObject("chair_1");
    ASSERT_NE(aChairObject, nullptr);
    WidgetManager& m = *mApp->mWidgetManager;
    // x 103 is column 3, opaque wood; 120 steps span more than one half-second pick.
    m.MouseMove(103, 105); // the seat's left part
    Steps(120);
    EXPECT_EQ(aChairObject->GetHoverAlpha(), 255);
    // Onto the gap: the scene keeps its pick until its next half-second
    // pick, which goes by the mask and finds nothing there.
    m.MouseMove(110, 105);
    // x 110 is column 10, inside the gap, yet the earlier pick holds for these 5 steps.
    Steps(5);
    EXPECT_EQ(aChairObject->GetHoverAlpha(), 255) << "a pointer move alone does not pick again";
    Steps(120);
    EXPECT_EQ(aChairObject->GetHoverAlpha(), 0);
    // The click on the gap counts as wrong and takes no chair.
    Click(110, 105);
    EXPECT_EQ(CountSounds("sounds/tutorial_sounds/click_wrong"), 1);
    EXPECT_EQ(mStore->CountChairs(), 2);
    // Back on the wood: it lights up again, and a click there takes it.
    m.MouseMove(116, 105);
    // x 116 is column 16, opaque again.
    Steps(120);
    EXPECT_EQ(aChairObject->GetHoverAlpha(), 255);
    Click(116, 105);
    EXPECT_EQ(CountSounds("sounds/tutorial_sounds/click_right"), 1);
}

} // namespace
