// The store's purchases: the order of its construction, offers by page,
// buying and switching variants (and the faults a switch could have),
// description panels, the flying variant buttons, design mode with its
// group row and slider, the offer panel's slide and the money counter.
#include "StoreTestSupport.h"

#include <cstring>

#include "framework/widgets/Slider.h"
#include "game/app/GameTexts.h"

namespace StoreTest
{
namespace
{

class StorePurchaseTest : public StoreFixture
{
protected:
    // Buttons of their real sizes, so placements can be checked.
    void ButtonPictures()
    {
        // All four button states share one 116 by 116 size. The placement test below relies on
        // that width, and on the 127 spacing between buttons, to compute where landed buttons
        // stand.
        for (const char* aName : {"buy_btn", "buy_btn_over", "buy_btn_down", "buy_btn_disabled"})
            Picture(std::string("images/store/") + aName, 116, 116, 0xFF0000FF);
        Picture("images/store/start_btn", 180, 84);
        // The 260 by 200 panel back is the size the drawing tests use to work out which screen
        // pixels the red panel covers.
        Picture("images/store/desc_back", 260, 200);
    }
    // Linear search of the current profile's purchases by group name. It returns a non-owning
    // pointer into the profile's list, or nullptr when the group was never bought, so callers
    // check it before reading fields.
    CPurchaseRecord* Record(const std::string& theName)
    {
        for (const auto& aRecord : mApp->GetCurrentProfile()->GetPurchases())
            if (aRecord->mName == theName)
                return aRecord.get();
        return nullptr;
    }
    // Enters design mode and opens the variants of group button k.
    void OpenInDesignMode(int k)
    {
        // The press only requests design mode. The loop has no step limit and ends only once the
        // store reports that design mode has begun.
        mStore->ButtonDepress(StoreButton::Design);
        while (!mStore->IsDesignMode())
            Steps(1);
        // Group buttons are addressed by id offset from FirstGroup. Waiting until no button moves
        // remain means later assertions see the variant buttons at their landed positions.
        mStore->ButtonDepress(StoreButton::FirstGroup + k);
        while (!mStore->GetButtonMoves().empty())
            Steps(1);
    }
    // Opens the variants of the offer at that index and lets the buttons land.
    void OpenOffer(int theIndex)
    {
        // Offer buttons are addressed by id offset from FirstOffer.
        mStore->ButtonDepress(StoreButton::FirstOffer + theIndex);
        while (!mStore->GetButtonMoves().empty())
            Steps(1);
    }
};

TEST_F(StorePurchaseTest, ConstructionPlacesScenesAppliesPurchasesAndAttachesVisitors)
{
    Picture("images/store/g0/g0_1_1", 40, 30);
    Picture("images/store/g0/g0_2_1", 40, 30);
    Picture("images/store/g1/g1_1_1", 40, 30);
    Picture("images/store/persons/g0/fan", 20, 40);
    mFolder.Write("images/store/persons/g0/fan.png", "");
    // Two groups whose variants cost 100, 200 and 300 in order. Variant n of a group costs the nth
    // value, as the buying tests below show.
    Groups({"g0", "g1"}, {100, 200, 300});
    // Item scenes authored at the origin.
    mFolder.Write("data/levels/store/g0_2_1.xml", "<scene>" + Object("images/store/g0/g0_2_1", 5, 6) + "</scene>");
    mFolder.Write("data/levels/store/g1_1_1.xml", "<scene>" + Object("images/store/g1/g1_1_1", 0, 0) + "</scene>");
    LoadStoreItemBoards();
    ASSERT_EQ(gStoreItemBoards.size(), 2u);
    const char* kPoints = "<p><a path=\"images/store/persons/g0\"/></p>";
    std::unique_ptr<CXmlNode> aPoints = ParseXmlText(kPoints, strlen(kPoints));
    // Reads one person point whose path is the fan folder. Construction is then expected to bind
    // it to the store's "fan" object.
    ReadPersonPoints(aPoints.get());
    // The anchor of g1 stands twice: its scene still moves once, by the first.
    WriteStore(Object("images/store/g0/g0_1_1", 100, 200) + Object("images/store/g1/g1_1_1", 300, 400) +
               Object("images/store/g1/g1_1_1", 50, 50) + Object("images/store/persons/g0/fan", 10, 10));
    CPlayerProfile* aProfile = MakeProfile(500);
    // Variant 2 of g0 is recorded as bought for 200. That is why g0_2_1 is enabled and opaque,
    // g1_1_1 is disabled and transparent, and the total purchase cost is 200.
    aProfile->SetPurchase("g0", 2, 200);
    // A non-zero visitor count lets the test see that building the store resets it to 0.
    gVisitorCount = 3;

    OpenStore();
    CDrawableObject* aBought = mStore->FindObject("g0_2_1");
    ASSERT_NE(aBought, nullptr) << "the bought variant's picture";
    EXPECT_TRUE(aBought->IsEnabled());
    EXPECT_EQ(aBought->GetAlpha(), 255);
    CDrawableObject* aNotBought = mStore->FindObject("g1_1_1");
    ASSERT_NE(aNotBought, nullptr);
    EXPECT_FALSE(aNotBought->IsEnabled());
    EXPECT_EQ(aNotBought->GetAlpha(), 0);
    // Each scene moved by its own anchor's top-left corner, once.
    EXPECT_FLOAT_EQ(gStoreItemBoards["g0_2_1"]->GetObjects()[0]->GetTopLeft().x, 105);
    // g1's scene object sits at the origin, so it lands on the first g1 anchor (300, 400) and not
    // on the second one at (50, 50).
    EXPECT_FLOAT_EQ(gStoreItemBoards["g1_1_1"]->GetObjects()[0]->GetTopLeft().y, 400);
    EXPECT_FLOAT_EQ(gStoreItemBoards["g1_1_1"]->GetObjects()[0]->GetTopLeft().x, 300);
    EXPECT_TRUE(gStoreItemsPlaced);
    EXPECT_EQ(gVisitorCount, 0);
    // The visitor object went to its place, disabled until a visitor comes.
    ASSERT_EQ(gPersonPoints.size(), 1u);
    EXPECT_EQ(gPersonPoints[0]->GetObject(), mStore->FindObject("fan"));
    EXPECT_FALSE(mStore->FindObject("fan")->IsEnabled());
    ASSERT_EQ(mStore->GetOffers().size(), 2u);
    EXPECT_TRUE(mStore->GetOfferButtons()[0]->mDisabled) << "g0 is bought";
    EXPECT_FALSE(mStore->GetOfferButtons()[1]->mDisabled);
    // Only two groups exist, so the third offer button has nothing to show and stays disabled.
    EXPECT_TRUE(mStore->GetOfferButtons()[2]->mDisabled) << "no offer";
    EXPECT_EQ(mStore->GetTotalPurchaseCost(), 200);

    // A second store of the run moves no scene again.
    OpenStore();
    EXPECT_FLOAT_EQ(gStoreItemBoards["g0_2_1"]->GetObjects()[0]->GetTopLeft().x, 105);
}

TEST_F(StorePurchaseTest, WithoutAPlayerTheMainMenuOpens)
{
    // No profile is made. The store sets the main menu as its pending level, and an offer press
    // opens no variant choice.
    Groups(Names(2), {100});
    WriteStore("");
    OpenStore();
    EXPECT_EQ(mStore->GetPendingLevel(), "data/levels/main_menu/mainmenu.xml");
    Steps(3);
    mStore->ButtonDepress(StoreButton::FirstOffer);
    EXPECT_FALSE(mStore->IsVariantChoiceOpen());
}

TEST_F(StorePurchaseTest, OffersComeFromThePageOfTheFirstGroupNotBought)
{
    // Eight groups split into pages of four. With g0 to g3 bought, g4 is the first group not
    // bought, so the offers come from the page holding g4 to g7.
    Groups(Names(8), {100});
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(1000);
    for (int i : {0, 1, 2, 3, 5})
        aProfile->SetPurchase("g" + std::to_string(i), 1, 100);
    OpenStore();
    ASSERT_EQ(mStore->GetOffers().size(), 4u);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(mStore->GetOffers()[static_cast<size_t>(i)]->mName, "g" + std::to_string(4 + i));
    // The button at index 1 has id 3 and shows g5. Because g5 was bought, the button is disabled
    // while the rest of the page stays offered.
    EXPECT_TRUE(mStore->GetOfferButtons()[1]->mDisabled) << "offer button id 3 shows g5, bought";
    EXPECT_EQ(mStore->GetOfferButtons()[1]->mId, 3);
    EXPECT_FALSE(mStore->GetOfferButtons()[0]->mDisabled);
    EXPECT_TRUE(mStore->CanBuy());

    // Everything bought with a multiple of four groups: an empty row.
    for (int i : {4, 6, 7})
        aProfile->SetPurchase("g" + std::to_string(i), 1, 100);
    mStore->ChooseOffers();
    EXPECT_TRUE(mStore->GetOffers().empty());
    EXPECT_FALSE(mStore->CanBuy());
}

TEST_F(StorePurchaseTest, BuyingChecksTheMoneyAndRecordsTheVariant)
{
    Groups({"g"}, {100, 200, 300});
    WriteStore("");
    // The player has 250. The three variants cost 100, 200 and 300, so only the third is out of
    // reach.
    CPlayerProfile* aProfile = MakeProfile(250);
    OpenStore();
    OpenOffer(0);
    ASSERT_TRUE(mStore->IsVariantChoiceOpen());
    // While the variant choice is open, the design button is disabled. It is enabled again once a
    // purchase closes the choice.
    EXPECT_TRUE(mStore->GetDesignButton()->mDisabled);

    mStore->ButtonMouseEnter(StoreButton::FirstVariant + 2);
    ASSERT_EQ(mStore->GetDescriptionPanels().size(), 1u);
    // Pressing an unaffordable variant changes no money, records nothing and keeps the choice
    // open. On the next step the hovered panel starts flashing.
    mStore->ButtonDepress(StoreButton::FirstVariant + 2);
    EXPECT_EQ(aProfile->mMoney, 250) << "300 is too much";
    EXPECT_FALSE(aProfile->HasPurchase("g"));
    EXPECT_TRUE(mStore->IsVariantChoiceOpen());
    Steps(1);
    const CDescriptionPanel& aPanel = mStore->GetDescriptionPanels().begin()->second;
    EXPECT_GT(aPanel.mFlash, 0) << "text 98 flashes at once";

    mStore->ButtonMouseLeave(StoreButton::FirstVariant + 2);
    // Variant 2 costs 200, so the money falls from 250 to 50. The record keeps variant 2 with 200
    // as its maximal cost, and the offer button becomes disabled.
    mStore->ButtonDepress(StoreButton::FirstVariant + 1);
    EXPECT_EQ(aProfile->mMoney, 50);
    ASSERT_NE(Record("g"), nullptr);
    EXPECT_EQ(Record("g")->mGroup, 2);
    EXPECT_EQ(Record("g")->mMaximalCost, 200);
    EXPECT_FALSE(mStore->IsVariantChoiceOpen());
    EXPECT_FALSE(mStore->GetDesignButton()->mDisabled);
    EXPECT_EQ(mStore->GetTotalPurchaseCost(), 200);
    EXPECT_TRUE(mStore->GetOfferButtons()[0]->mDisabled);
}

TEST_F(StorePurchaseTest, AVariantPressWithoutAnItemDoesNothing)
{
    Groups({"g"}, {100, 200});
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(1000);
    OpenStore();
    OpenOffer(0);
    // With only two costs there is no fourth variant. Its press leaves the group unbought and the
    // choice open.
    mStore->ButtonDepress(StoreButton::FirstVariant + 3);
    EXPECT_FALSE(aProfile->HasPurchase("g"));
    EXPECT_TRUE(mStore->IsVariantChoiceOpen());

    // Nor in design mode, where a switch would be charged for a variant that
    // does not exist.
    aProfile->SetPurchase("g", 1, 100);
    mStore->ButtonDepress(StoreButton::FirstVariant);
    OpenInDesignMode(0);
    int aMoney = aProfile->mMoney;
    mSounds.clear();
    // The group has no third variant. In design mode this press charges nothing, keeps variant 1
    // and plays no sound.
    mStore->ButtonDepress(StoreButton::FirstVariant + 2);
    EXPECT_EQ(aProfile->mMoney, aMoney);
    EXPECT_EQ(Record("g")->mGroup, 1);
    EXPECT_TRUE(mSounds.empty());
}

TEST_F(StorePurchaseTest, SwitchingAVariantChargesTheSpreadOfTheGroup)
{
    Groups({"g"}, {100, 200, 300});
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(500);
    // Variant 1 is bought at 100 out of 500 before the store opens.
    aProfile->SetPurchase("g", 1, 100);
    OpenStore();
    mStore->ButtonDepress(StoreButton::Design);
    EXPECT_TRUE(mStore->IsDesignRequested());
    while (!mStore->IsDesignMode())
        Steps(1);
    // Entering design mode drops the offer panel fully down, to an offset of 140.
    EXPECT_EQ(mStore->GetOfferPanelOffset(), 140) << "design mode begins with the offers down";
    mStore->ButtonDepress(StoreButton::FirstGroup);
    ASSERT_TRUE(mStore->IsVariantChoiceOpen());
    while (!mStore->GetButtonMoves().empty())
        Steps(1);

    mSounds.clear();
    // Pressing the variant already owned only clicks; no money is taken.
    mStore->ButtonDepress(StoreButton::FirstVariant);
    EXPECT_EQ(aProfile->mMoney, 500) << "the current variant costs nothing";
    EXPECT_EQ(mSounds, std::vector<std::string>{"sounds/game_sounds/button_click"});

    // Switching to variant 3 takes 200, the spread from 100 to 300, leaving 300. The record
    // becomes variant 3 with a maximal cost of 300, and the choice closes.
    mStore->ButtonDepress(StoreButton::FirstVariant + 2);
    EXPECT_EQ(aProfile->mMoney, 300);
    EXPECT_EQ(Record("g")->mGroup, 3);
    EXPECT_EQ(Record("g")->mMaximalCost, 300);
    EXPECT_FALSE(mStore->IsVariantChoiceOpen());

    // The design button comes back when design mode ends.
    mStore->ButtonDepress(StoreButton::CloseDesign);
    EXPECT_FALSE(mStore->IsDesignMode());
    EXPECT_FALSE(mStore->GetDesignButton()->mDisabled);
}

TEST_F(StorePurchaseTest, ASwitchNeverPaysThePlayer)
{
    // An item without "cost" costs 100 and counts for the group's range.
    const char* kSettings = "<s><all_purchases><g><i cost=\"300\"/><i/><i cost=\"250\"/></g></all_purchases></s>";
    std::unique_ptr<CXmlNode> aRoot = ParseXmlText(kSettings, strlen(kSettings));
    ReadGameSettings(*aRoot, *mApp->GetTexts());
    const CPurchaseGroup* aGroup = FindPurchaseGroup("g");
    ASSERT_NE(aGroup, nullptr);
    EXPECT_EQ(aGroup->mSmallestCost, 100);
    EXPECT_EQ(aGroup->mLargestCost, 300);
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(1000);
    aProfile->SetPurchase("g", 1, 300);
    OpenStore();
    // The price passed is 300 - 100 = 200, so 1000 becomes 800.
    mStore->ChangeVariant(*aGroup, 2, aGroup->mLargestCost - aGroup->mSmallestCost);
    EXPECT_EQ(aProfile->mMoney, 800);
    // A price of -50 leaves the money at 800; the player is never credited.
    mStore->ChangeVariant(*aGroup, 1, -50);
    EXPECT_EQ(aProfile->mMoney, 800) << "a negative price is never paid out";
}

TEST_F(StorePurchaseTest, AHoveredButtonWithoutAPanelIsEnteredOnce)
{
    Groups({"g"}, {100, 200});
    WriteStore("");
    MakeProfile(1000);
    OpenStore();
    OpenOffer(0);
    mSounds.clear();
    // With two costs the fourth variant button has no item. Hovering it plays the enter sound once
    // over 20 steps and never opens a description panel.
    ButtonWidget* aFourth = mStore->GetVariantButtons()[3];
    aFourth->mIsOver = true;
    mStore->ButtonMouseEnter(aFourth->mId);
    Steps(20);
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_enter"), 1);
    EXPECT_TRUE(mStore->GetDescriptionPanels().empty());
    aFourth->mIsOver = false;

    // A hover that began during a move gets its panel once the move ends.
    ButtonWidget* aFirst = mStore->GetVariantButtons()[0];
    aFirst->mIsOver = true;
    Steps(1);
    EXPECT_EQ(mStore->GetDescriptionPanels().count(aFirst), 1u);
    aFirst->mIsOver = false;
}

TEST_F(StorePurchaseTest, HoverPreviewsAndPricesOfABoughtGroup)
{
    Picture("images/store/g/g_1_1", 40, 30);
    Picture("images/store/g/g_2_1", 40, 30);
    Picture("images/store/g/g_3_1", 40, 30);
    Groups({"g"}, {100, 200, 300});
    WriteStore(Object("images/store/g/g_1_1", 100, 100));
    CPlayerProfile* aProfile = MakeProfile(1000);
    // Variant 1 was paid 150, less than its listed 100 plus spread. The preview prices below are
    // measured against 150.
    aProfile->SetPurchase("g", 1, 150);
    OpenStore();
    OpenInDesignMode(0);
    mStore->ButtonMouseEnter(StoreButton::FirstVariant + 2);
    // Previewing variant 3 costs 300 - 150 = 150. Previewing variant 1 would give 100 - 150 = -50,
    // which is shown as 0.
    EXPECT_EQ(mStore->GetPreviewPrice(), 150) << "300 less the 150 paid";
    ASSERT_NE(mStore->FindObject("g_3_1"), nullptr) << "the scene previews variant 3";
    EXPECT_EQ(gBanketkaVariant, -1);
    mStore->ButtonMouseEnter(StoreButton::FirstVariant);
    EXPECT_EQ(mStore->GetPreviewPrice(), 0) << "never below 0";
    mStore->ButtonMouseEnter(StoreButton::FirstVariant + 2);

    // Leaving brings the bought variant back a second later.
    mStore->ButtonMouseLeave(StoreButton::FirstVariant + 2);
    EXPECT_EQ(mStore->GetPreviewPrice(), 0);
    CDrawableObject* anObject = mStore->GetObjects().front();
    ASSERT_NE(anObject->GetPendingImageChange(), nullptr);
    EXPECT_EQ(anObject->GetPendingImageChange()->mImageName, "g_1_1");
    EXPECT_FLOAT_EQ(anObject->GetPendingImageChange()->mDelay, 1.0f);
}

TEST_F(StorePurchaseTest, VariantButtonsFlyOutAndBackIntoTheirAnchor)
{
    ButtonPictures();
    // The trailing arguments place the group's variant row at x 100, y 300. Four variant buttons
    // appear even though the group has only three costs.
    Groups({"g"}, {100, 200, 300}, 100, 300);
    WriteStore("");
    MakeProfile(1000);
    OpenStore();
    ButtonWidget* anOffer = mStore->GetOfferButtons()[0];
    mStore->ButtonDepress(StoreButton::FirstOffer);
    const auto& aButtons = mStore->GetVariantButtons();
    for (ButtonWidget* aButton : aButtons)
        EXPECT_TRUE(aButton->mVisible);
    ASSERT_EQ(mStore->GetButtonMoves().size(), 4u);
    // Each button's move starts 0.07 s after the previous one, so the fourth, at index 3, waits
    // 0.21 s.
    EXPECT_FLOAT_EQ(mStore->GetButtonMoves()[3].mDelay, 0.07f * 3);
    while (!mStore->GetButtonMoves().empty())
        Steps(1);
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        // Landed buttons are spaced by 127, the 116 width plus an 11 gap: x is 100, 227, 354 and
        // 481.
        EXPECT_EQ(aButtons[static_cast<size_t>(i)]->mX, 100 + 127 * i);
        EXPECT_EQ(aButtons[static_cast<size_t>(i)]->mY, 300);
        EXPECT_EQ(aButtons[static_cast<size_t>(i)]->mWidth, 116);
    }

    // A click on the scene closes the choice: the buttons recoil, keeping
    // their size, and fly into the offer button, where they disappear.
    mStore->MouseDown(500, 200, 1);
    EXPECT_FALSE(mStore->IsVariantChoiceOpen());
    ASSERT_EQ(mStore->GetButtonMoves().size(), 4u);
    bool aMoved = false;
    // The loop is capped at 400 steps. On every step the first button keeps its 116 width, and at
    // some step it dips left of its landed x 100.
    for (int i = 0; i < 400 && !mStore->GetButtonMoves().empty(); i++)
    {
        Steps(1);
        EXPECT_EQ(aButtons[0]->mWidth, 116);
        aMoved = aMoved || aButtons[0]->mX < 100;
    }
    EXPECT_TRUE(aMoved) << "the recoil pushes the first button back first";
    EXPECT_TRUE(mStore->GetButtonMoves().empty());
    for (ButtonWidget* aButton : aButtons)
    {
        EXPECT_FALSE(aButton->mVisible);
        // Every button ends hidden at the offer button's x.
        EXPECT_EQ(aButton->mX, anOffer->mX);
    }
}

TEST_F(StorePurchaseTest, DescriptionPanelsFlipAtTheEdgesAndFlashWhenMoneyIsShort)
{
    ButtonPictures();
    // This group's row is vertical and its buttons stand at x 960 near the right edge. With 200 in
    // hand, the 500 variant is out of reach.
    Groups({"right"}, {100, 500}, 960, 20, true);
    WriteStore("");
    MakeProfile(200);
    OpenStore();
    OpenOffer(0);
    mStore->ButtonMouseEnter(StoreButton::FirstVariant + 1);
    ASSERT_EQ(mStore->GetDescriptionPanels().size(), 1u);
    // Fades in at 3 per second, flashes after 3 s with too little money.
    Steps(40);
    const CDescriptionPanel& aPanel = mStore->GetDescriptionPanels().begin()->second;
    EXPECT_FLOAT_EQ(aPanel.mAlpha, 1);
    EXPECT_EQ(aPanel.mFlash, 0);
    // After 310 steps, past 3 s, the flash has begun. By 350 steps it has reached 1 and turned
    // back, so its direction is -1.
    Steps(270);
    EXPECT_GT(aPanel.mFlash, 0);
    Steps(40);
    EXPECT_EQ(aPanel.mFlashDirection, -1) << "the flash turns back at 1";

    // Drawing: a vertical group's panel left of a button near the right edge.
    MemoryImage aScreen;
    DrawScreen(aScreen);
    ButtonWidget* aButton = mStore->GetVariantButtons()[1];
    ASSERT_EQ(aButton->mX, 960);
    // The panel (desc_back, red) spans x = 960 - 116 - 260 - 20 + 116 + 10 ... = 690 .. 950.
    EXPECT_TRUE(IsRed(aScreen, 700, 200));
    // The panel flips to the left of a button near the right edge, so nothing red lies to the
    // right of it.
    EXPECT_FALSE(IsRed(aScreen, 1000, 200)) << "nothing right of the button";

    // Leaving fades the panel out and removes it.
    mStore->ButtonMouseLeave(StoreButton::FirstVariant + 1);
    // Forty steps of fading out after the leave are enough for the panel to be removed.
    Steps(40);
    EXPECT_TRUE(mStore->GetDescriptionPanels().empty());
}

TEST_F(StorePurchaseTest, PanelsAboveTheTopEdgeGoBelowAndPricesFillTheirText)
{
    ButtonPictures();
    // Conversions a format would read arguments for: the price fills the
    // first placeholder, the others stay as they are.
    mApp->GetTexts()->LoadText(L"99 %s%n costs %i\n98 Short\n");
    // The button sits at y 20, which leaves no room above it for the panel.
    Groups({"top"}, {100, 200}, 300, 20);
    WriteStore("");
    MakeProfile(1000);
    OpenStore();
    OpenOffer(0);
    mStore->ButtonMouseEnter(StoreButton::FirstVariant);
    Steps(40);
    MemoryImage aScreen;
    DrawScreen(aScreen);
    EXPECT_EQ(FillText(mApp->GetText(99), {L"100"}), L"100%n costs %i");
    // Above the button (y 20) there is no room: the panel goes 20 below it,
    // from y = 20 - 210 + 116 + 200 + 20 = 146 to 346, x from 300 + 58 - 130.
    EXPECT_TRUE(IsRed(aScreen, 240, 150));
    EXPECT_TRUE(IsRed(aScreen, 480, 340));
    EXPECT_FALSE(IsRed(aScreen, 240, 140));
    EXPECT_FALSE(IsRed(aScreen, 240, 350));
}

TEST_F(StorePurchaseTest, DesignRowScrollsFiveGroupsAtATime)
{
    ButtonPictures();
    Groups(Names(8), {100, 200});
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(1000);
    // Only the even groups are bought. The odd group buttons are disabled in the design row.
    for (int i = 0; i < 8; i += 2)
        aProfile->SetPurchase("g" + std::to_string(i), 1, 100);
    OpenStore();
    const auto& aGroups = mStore->GetGroupButtons();
    ASSERT_EQ(aGroups.size(), 8u);
    EXPECT_FALSE(aGroups[0]->mDisabled);
    EXPECT_TRUE(aGroups[1]->mDisabled) << "not bought";
    mStore->ButtonDepress(StoreButton::Design);
    // Waits until the design panel has fully risen to an offset of 0 before checking where the
    // buttons stand.
    while (mStore->GetDesignPanelOffset() > 0)
        Steps(1);
    for (int k = 0; k < 8; k++)
    {
        SCOPED_TRACE(k);
        // Group k stands at 172 + 129k on row y 613. Only the first five accept the mouse.
        EXPECT_EQ(aGroups[static_cast<size_t>(k)]->mX, k * 129 + 172);
        EXPECT_EQ(aGroups[static_cast<size_t>(k)]->mY, 613);
        EXPECT_EQ(aGroups[static_cast<size_t>(k)]->mMouseVisible, k < 5);
    }
    EXPECT_EQ(mStore->GetNextButton()->mX, 833);
    EXPECT_EQ(mStore->GetCloseDesignButton()->mY, 594);
    EXPECT_EQ(mStore->GetDesignSlider()->mX, 206);

    // The slider sets the target; the row and the thumb follow.
    mStore->SliderValueChanged(StoreButton::DesignSlider, 1.0);
    EXPECT_FLOAT_EQ(mStore->GetGroupScrollTarget(), -3);
    Steps(400);
    EXPECT_FLOAT_EQ(mStore->GetGroupScrollPosition(), -3);
    EXPECT_FLOAT_EQ(static_cast<float>(mStore->GetDesignSlider()->mVal), 1.0f);
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(aGroups[static_cast<size_t>(k)]->mMouseVisible, k >= 3 && k < 8) << k;
    // At position -3, groups 3 to 7 are the visible ones, and group 3 moves into the first slot at
    // x 172.
    EXPECT_EQ(aGroups[3]->mX, 172);
}

TEST_F(StorePurchaseTest, WithFiveGroupsOrFewerNothingScrolls)
{
    ButtonPictures();
    Groups(Names(5), {100, 200});
    WriteStore("");
    MakeProfile(1000)->SetPurchase("g0", 1, 100);
    OpenStore();
    mStore->ButtonDepress(StoreButton::Design);
    while (!mStore->IsDesignMode())
        Steps(1);
    // With only five groups, neither the slider nor a held Next button moves the row. Target,
    // position and slider value all stay 0.
    mStore->SliderValueChanged(StoreButton::DesignSlider, 0.7);
    mStore->GetNextButton()->mIsDown = true;
    mStore->GetNextButton()->mIsOver = true;
    Steps(100);
    EXPECT_EQ(mStore->GetGroupScrollTarget(), 0);
    EXPECT_EQ(mStore->GetGroupScrollPosition(), 0);
    EXPECT_EQ(mStore->GetDesignSlider()->mVal, 0);
    // The Next button's pressed state is cleared so it does not stay held.
    mStore->GetNextButton()->mIsDown = false;
}

TEST_F(StorePurchaseTest, OfferPanelSlidesWithTheMouse)
{
    Groups(Names(2), {100});
    WriteStore("");
    MakeProfile(1000);
    OpenStore();
    MouseAt(10, 10);
    Steps(5);
    // With the mouse at the top of the screen, the offer panel stays fully down at an offset of
    // 140.
    EXPECT_EQ(mStore->GetOfferPanelOffset(), 140);
    MouseAt(500, 740);
    Steps(1);
    // Near the bottom edge the panel rises 4.5 per step: 140 becomes 135.5 after one step and
    // settles at 7. At that offset the second offer button stands at y 642.
    EXPECT_FLOAT_EQ(mStore->GetOfferPanelOffset(), 135.5f);
    Steps(40);
    EXPECT_EQ(mStore->GetOfferPanelOffset(), 7);
    EXPECT_EQ(mStore->GetOfferButtons()[1]->mY, 642);
    MouseAt(500, 100);
    Steps(100);
    // Once the mouse leaves, the panel holds for 100 steps and then sinks, 7 becoming 9.5 on the
    // next step.
    EXPECT_EQ(mStore->GetOfferPanelOffset(), 7) << "still shown during the first second outside";
    Steps(1);
    EXPECT_FLOAT_EQ(mStore->GetOfferPanelOffset(), 9.5f);

    // A disabled panel goes down whatever the mouse does.
    mStore->SetOfferPanelEnabled(false);
    MouseAt(500, 740);
    Steps(60);
    EXPECT_EQ(mStore->GetOfferPanelOffset(), 140);
}

TEST_F(StorePurchaseTest, MoneyCounterCountsUpInFivesThenOnes)
{
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(100);
    // The shown money starts at 0 while the real money is 100, so the counter has 100 to count.
    aProfile->mDrawMoney = 0;
    OpenStore();
    std::vector<int> aSoundSteps;
    for (int i = 1; i <= 30; i++)
    {
        mSounds.clear();
        Steps(1);
        if (CountSounds("sounds/add_money") > 0)
            aSoundSteps.push_back(i);
        if (i == 18)
        {
            // Counting by 5 per step, 18 steps reach 90.
            EXPECT_EQ(aProfile->mDrawMoney, 90);
        }
        if (i == 27)
        {
            // From 90 the counter moves by one per step, so nine more steps reach 99. The
            // add_money sound plays on steps 11 and 22 only.
            EXPECT_EQ(aProfile->mDrawMoney, 99);
        }
    }
    EXPECT_EQ(aProfile->mDrawMoney, 100);
    EXPECT_EQ(aSoundSteps, (std::vector<int>{11, 22}));
    // Counting down is silent.
    aProfile->mMoney = 80;
    mSounds.clear();
    Steps(12);
    EXPECT_EQ(aProfile->mDrawMoney, 80);
    EXPECT_EQ(CountSounds("sounds/add_money"), 0);
}

TEST_F(StorePurchaseTest, MoneyCounterWaitsForTheFader)
{
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(100);
    aProfile->mDrawMoney = 0;
    OpenStore();
    // While the fader is fading in, an update leaves the shown money at 0.
    CScreenFader::Instance()->FadeIn();
    mStore->Update();
    EXPECT_EQ(aProfile->mDrawMoney, 0);
    // The fader is reached through Instance(), so its state outlives this test. IdleFader is
    // called before the test ends.
    IdleFader();
}

} // namespace
} // namespace StoreTest
