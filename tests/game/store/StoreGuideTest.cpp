// The keeper's guides of the sample game (the build's program folder: its
// store, settings, texts, fonts, art and guide files) as a player meets
// them: the first visit's tutorial played step by step, the central table
// after the first level, and every guide phrase that points somewhere. The
// keeper's balloon never covers what its phrase asks the player to look at
// or click, every step waits for what it asks, and every phrase shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "framework/core/PakInterface.h"
#include "framework/core/Random.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/app/UserManager.h"
#include "game/app/XmlNode.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/SceneObjectLinks.h"
#include "game/scene/TutorialGuide.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreBoard.h"
#include "game/store/StoreInstall.h"
#include "game/store/StoreItemScenes.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "support/ScopedArchive.h"
#include "support/ScratchFolder.h"
#include "SampleStoreFixture.h"

namespace
{

using namespace Vorn;

std::string RectText(const Rect& r)
{
    return "(" + std::to_string(r.mX) + "," + std::to_string(r.mY) + " " + std::to_string(r.mWidth) + "x" +
           std::to_string(r.mHeight) + ")";
}

bool Overlap(const Rect& a, const Rect& b)
{
    return a.mWidth > 0 && a.mHeight > 0 && b.mWidth > 0 && b.mHeight > 0 && a.mX < b.mX + b.mWidth &&
           b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight && b.mY < a.mY + a.mHeight;
}

Rect ObjectRect(const CDrawableObject* theObject) { return theObject->GetFrameRect(); }

Rect WidgetRect(const Widget* theWidget)
{
    return Rect(static_cast<int>(static_cast<float>(theWidget->mX) / gScale),
                static_cast<int>(static_cast<float>(theWidget->mY) / gScale),
                static_cast<int>(static_cast<float>(theWidget->mWidth) / gScale),
                static_cast<int>(static_cast<float>(theWidget->mHeight) / gScale));
}

// The keeper's balloon: the guide's picture where the guide puts it.
Rect BalloonRect(const CTutorialGuide& theGuide)
{
    Image* anImage = theGuide.GetImage();
    Vector2 aPos = theGuide.GetPosition();
    return Rect(static_cast<int>(aPos.x), static_cast<int>(aPos.y), anImage != nullptr ? anImage->mWidth : 0,
                anImage != nullptr ? anImage->mHeight : 0);
}

// The sample store at full scale, as the board factory opens it for a
// player of the given state.
class SampleStoreGuideTest : public VornTest::SampleStoreFixture
{
protected:
    std::string Step() const { return mProfile->GetFlag("start_tutorial_step"); }
    void MouseAt(int x, int y)
    {
        mApp->mWidgetManager->mLastMouseX = x;
        mApp->mWidgetManager->mLastMouseY = y;
    }
    void Click(int x, int y)
    {
        MouseAt(x, y);
        mStore->MouseDown(x, y, 1);
    }
    // A point of the object that a click picks (by its mask).
    bool PickPoint(CBaseBoard& theScene, CDrawableObject& theObject, int& x, int& y)
    {
        Rect r = theObject.GetFrameRect();
        for (int py = r.mY; py < r.mY + r.mHeight; py += 2)
            for (int px = r.mX; px < r.mX + r.mWidth; px += 2)
                if (theScene.PickObjectByMask(px, py) == &theObject)
                {
                    x = px;
                    y = py;
                    return true;
                }
        return false;
    }

    // The variant buttons that hold an item, and their description panels.
    void AddVariantTargets(std::vector<std::pair<std::string, Rect>>& theTargets)
    {
        const auto& aButtons = mStore->GetVariantButtons();
        const CPurchaseGroup& aGroup = mStore->GetSelectedGroup();
        const CPurchaseGroup* aSource = FindPurchaseGroup(aGroup.mName);
        ASSERT_NE(aSource, nullptr);
        for (size_t i = 0; i < aButtons.size() && i < aSource->mItems.size(); i++)
        {
            theTargets.emplace_back("variant " + std::to_string(i + 1), WidgetRect(aButtons[i]));
            CDescriptionPanel aPanel;
            aPanel.mItem = &aSource->mItems[i];
            aPanel.mButton = aButtons[i];
            theTargets.emplace_back("description of variant " + std::to_string(i + 1),
                                    mStore->GetDescriptionPanelRect(aPanel));
        }
    }

    // What the phrase of the tutorial step asks the player to look at.
    std::vector<std::pair<std::string, Rect>> TutorialTargets()
    {
        std::vector<std::pair<std::string, Rect>> aTargets;
        std::string aStep = Step();
        CBaseBoard* aScene = mStore->GetTutorialScene();
        auto anObjects = [&](const char* theWord) {
            for (CDrawableObject* anObject : aScene->GetObjects())
                if (anObject->IsEnabled() && !anObject->IsFadingOut() &&
                    anObject->GetName().find(theWord) != std::string::npos &&
                    anObject->GetName().find("disable") == std::string::npos)
                    aTargets.emplace_back(anObject->GetName(), ObjectRect(anObject));
        };
        if (aStep == "collect_chairs")
            anObjects("chair");
        else if (aStep == "collect_tables")
            anObjects("table");
        else if (aStep == "use_brush")
        {
            anObjects("brush");
            anObjects("serpantin");
        }
        else if (aStep == "collect_plakats")
            anObjects("plakat");
        else if (aStep == "buy_aquarium")
            for (size_t i = 0; i < mStore->GetOffers().size(); i++)
                aTargets.emplace_back("offer " + std::to_string(i + 1),
                                      Rect(218 + 146 * static_cast<int>(i), 642, 116, 116));
        else if (aStep == "buy_selected_aquarium" && mStore->IsVariantChoiceOpen() && mStore->GetButtonMoves().empty())
            AddVariantTargets(aTargets);
        else if (aStep == "show_first_client" || aStep == "show_where_money")
            for (auto& aPoint : gPersonPoints)
                if (!aPoint->IsFree() && aPoint->GetObject() != nullptr)
                    aTargets.emplace_back("visitor", ObjectRect(aPoint->GetObject()));
        if (aStep == "show_where_money")
            aTargets.emplace_back("money counter", mStore->GetMoneyCounterRect());
        if (aStep == "show_to_start_button")
            aTargets.emplace_back("start button", WidgetRect(mStore->GetStartButton()));
        return aTargets;
    }

    // The balloon, while it shows, against the targets.
    void ExpectBalloonClear(const std::vector<std::pair<std::string, Rect>>& theTargets, const std::string& theWhere)
    {
        CTutorialGuide* aGuide = mStore->GetGuide();
        if (aGuide == nullptr || aGuide->GetAlpha() == 0 || aGuide->GetCurrentPhrase() == nullptr)
            return;
        Rect aBalloon = BalloonRect(*aGuide);
        for (const auto& [aName, aRect] : theTargets)
        {
            std::string aKey = theWhere + "/" + aName;
            if (Overlap(aBalloon, aRect) && mReported.insert(aKey).second)
                ADD_FAILURE() << "in " << theWhere << " (phrase " << aGuide->GetProgress() << ") the balloon "
                              << RectText(aBalloon) << " covers " << aName << " " << RectText(aRect);
        }
    }

    // Update steps, each recording the phrases that showed in full and
    // checking the balloon; stops early once theDone holds.
    template <typename Done>
    void Run(int theSteps, Done theDone)
    {
        for (int i = 0; i < theSteps && !theDone(); i++)
        {
            mStore->Update();
            if (CTutorialGuide* aGuide = mStore->GetGuide())
                if (const CTutorialPhrase* aPhrase = aGuide->GetCurrentPhrase())
                    if (aPhrase->mAlpha >= 1 && aGuide->GetAlpha() >= 1)
                        mShown.insert(aGuide->GetCurrentPhraseIndex());
            if (mStore->GetTutorialScene() != nullptr)
                ExpectBalloonClear(TutorialTargets(), Step());
        }
    }
    void Run(int theSteps)
    {
        Run(theSteps, [] { return false; });
    }

    std::set<int> mShown;
    std::set<std::string> mReported;
};

TEST_F(SampleStoreGuideTest, TheFirstVisitWaitsForEachActionShowsEveryPhraseAndKeepsTheBalloonClear)
{
    mProfile->SetFlag("start_tutorial_step", "start_dialog");
    OpenStore();
    MouseAt(560, 60);
    ASSERT_NE(mStore->GetTutorialScene(), nullptr);
    CBaseBoard& aScene = *mStore->GetTutorialScene();

    // The welcome shows, then a click lets the keeper go on.
    Run(300, [&] { return mShown.count(0) != 0; });
    Click(560, 60);
    Run(100, [&] { return Step() != "start_dialog"; });
    ASSERT_EQ(Step(), "collect_chairs");

    // Chairs, tables and posters: each click on one carries it out.
    std::map<std::string, std::string> aNext = {
        {"collect_chairs", "collect_tables"}, {"collect_tables", "use_brush"}, {"collect_plakats", "buy_aquarium"}};
    for (int aRound = 0; aRound < 40 && Step() != "buy_aquarium"; aRound++)
    {
        Run(60);
        std::string aStep = Step();
        CDrawableObject* aTarget = mStore->GetTutorialTarget();
        if (aStep == "use_brush")
        {
            if (aTarget == nullptr)
                continue; // the last streamer fading
            Vector2 c = aTarget->GetCentre();
            if (!mStore->IsBrushSelected())
                Click(static_cast<int>(c.x), static_cast<int>(c.y));
            else
            {
                MouseAt(static_cast<int>(c.x), static_cast<int>(c.y));
                Run(2);
                Click(static_cast<int>(c.x), static_cast<int>(c.y));
            }
            continue;
        }
        if (aTarget == nullptr)
            continue;
        int x = 0, y = 0;
        ASSERT_TRUE(PickPoint(aScene, *aTarget, x, y)) << aTarget->GetName();
        Click(x, y);
    }
    Run(100);
    ASSERT_EQ(Step(), "buy_aquarium");

    // The offer row rises under the pointer; the first offer opens the
    // aquarium's variants.
    ButtonWidget* anOffer = mStore->GetOfferButtons().front();
    MouseAt(anOffer->mX + 50, 760);
    Run(300, [&] { return mStore->GetOfferPanelOffset() == 7 && mStore->GetButtonMoves().empty(); });
    mStore->ButtonDepress(anOffer->mId);
    Run(200, [&] { return mStore->GetButtonMoves().empty() && Step() == "buy_selected_aquarium"; });
    ASSERT_EQ(Step(), "buy_selected_aquarium");
    Run(100);
    EXPECT_EQ(mStore->GetGuide()->GetProgress(), 6) << "the aquarium's variants";
    EXPECT_LT(mStore->GetProgressPanelY(), -40.0f) << "the cups bar waits for its phrase";

    // Pointing at a variant ends the "variants" phrase; the next one asks
    // for the purchase and shows the cups bar. Pointing at the variants one
    // after the other buys nothing: the keeper keeps asking, and no visitor
    // comes.
    for (int i = 0; i < 3; i++)
    {
        ButtonWidget* aVariant = mStore->GetVariantButtons()[static_cast<size_t>(i)];
        MouseAt(aVariant->mX + 50, aVariant->mY + 50);
        mStore->ButtonMouseEnter(aVariant->mId);
        Run(150);
        mStore->ButtonMouseLeave(aVariant->mId);
    }
    Run(400);
    EXPECT_EQ(Step(), "buy_selected_aquarium");
    ASSERT_NE(mStore->GetGuide(), nullptr);
    EXPECT_EQ(mStore->GetGuide()->GetProgress(), 7) << "buy the one you like";
    EXPECT_EQ(mShown.count(7), 1u);
    EXPECT_EQ(mStore->GetProgressPanelY(), 0.0f) << "the cups bar shows while the keeper asks for the purchase";
    EXPECT_EQ(mProfile->GetPurchaseCount(), 0);
    EXPECT_EQ(mStore->GetVisitorsShown(), 0);

    // A click on the scene keeps the choice open while the tutorial runs.
    Click(560, 300);
    Run(100);
    EXPECT_TRUE(mStore->IsVariantChoiceOpen());
    EXPECT_EQ(mStore->GetGuide()->GetProgress(), 7);

    // The purchase: the store's own visitors come by the places bought.
    ButtonWidget* aVariant = mStore->GetVariantButtons()[1];
    MouseAt(aVariant->mX + 50, aVariant->mY + 50);
    mStore->ButtonMouseEnter(aVariant->mId);
    mStore->ButtonDepress(aVariant->mId);
    EXPECT_EQ(mProfile->GetPurchaseGroup("aquarium"), 2);
    EXPECT_EQ(CountWantedVisitors(), 1) << "one aquarium opens two visitor places";
    EXPECT_EQ(mStore->GetVisitorsShown(), 1) << "the first visitor, called by the purchase";
    MouseAt(560, 60);
    mStore->ButtonMouseLeave(aVariant->mId);
    Run(300, [&] { return mStore->GetGuide() != nullptr && mStore->GetGuide()->GetProgress() >= 8; });
    EXPECT_EQ(Step(), "show_first_client");
    Run(300);
    bool aVisitorThere = false;
    for (auto& aPoint : gPersonPoints)
        aVisitorThere = aVisitorThere || (!aPoint->IsFree() && aPoint->GetObject() != nullptr &&
                                          aPoint->GetObject()->IsEnabled() && aPoint->GetObject()->GetAlpha() > 200);
    EXPECT_TRUE(aVisitorThere) << "the visitor the keeper greets stands in the store";

    // The pearls, then the start button; the phrases run out by themselves.
    Run(3000, [&] { return Step() == "show_to_start_button" && mShown.count(10) != 0; });
    EXPECT_EQ(Step(), "show_to_start_button");
    EXPECT_TRUE(mStore->GetStartButton()->mMouseVisible);
    // Every phrase with a text showed in full.
    CTutorialGuide aFile("data/dialogs/tutorial_dialogs/start_dialog.xml");
    std::set<int> aWithText;
    for (int i = 0; i < aFile.GetPhraseCount(); i++)
    {
        aFile.SetPhraseIndex(i);
        if (!aFile.GetCurrentPhrase()->mText.empty())
            aWithText.insert(i);
    }
    EXPECT_EQ(aWithText.size(), 11u);
    for (int i : aWithText)
        EXPECT_EQ(mShown.count(i), 1u) << "phrase " << i << " never showed";
}

TEST_F(SampleStoreGuideTest, TheCentralTableGuideKeepsTheBalloonOffTheCountersAndTheirDescriptions)
{
    mProfile->SetFlag("start_tutorial_step", "end_tutorial");
    mProfile->mLevel = 1;
    mProfile->SetPurchase("aquarium", 2, 200);
    mProfile->mMoney = mProfile->mDrawMoney = 500;
    OpenStore();
    ASSERT_TRUE(mStore->IsCentralTableGuideMode());
    MouseAt(560, 60);
    std::vector<std::pair<std::string, Rect>> aTargets;
    auto aCheck = [&](int theSteps, auto theDone) {
        for (int i = 0; i < theSteps && !theDone(); i++)
        {
            mStore->Update();
            ExpectBalloonClear(aTargets, "central table");
        }
    };
    aCheck(2000, [&] { return mStore->GetGuide() != nullptr && mStore->GetGuide()->GetProgress() == 1; });
    ASSERT_EQ(mStore->GetGuide()->GetProgress(), 1);
    size_t anIndex = 0;
    while (anIndex < mStore->GetOffers().size() && mStore->GetOffers()[anIndex]->mName != "central_table")
        anIndex++;
    ASSERT_LT(anIndex, mStore->GetOffers().size());
    ButtonWidget* anOffer = mStore->GetOfferButtons()[anIndex];
    aTargets = {{"offer", Rect(218 + 146 * static_cast<int>(anIndex), 642, 116, 116)}};
    MouseAt(anOffer->mX + 50, 760);
    aCheck(300, [&] { return mStore->GetOfferPanelOffset() == 7 && mStore->GetButtonMoves().empty(); });
    mStore->ButtonDepress(anOffer->mId);
    aCheck(200, [&] { return mStore->GetButtonMoves().empty() && mStore->GetGuide()->GetProgress() >= 2; });
    ASSERT_TRUE(mStore->IsVariantChoiceOpen());
    aTargets.clear();
    AddVariantTargets(aTargets);
    aCheck(200, [] { return false; });
    EXPECT_GE(mStore->GetGuide()->GetProgress(), 2);
}

// The description of a variant never hides the furniture it previews: for
// every purchase group of the sample settings, every item's panel leaves the
// group's place in the store in view. Pointing at a variant brings the cups
// panel down with its price on the bar: no description lies over the panel.
TEST_F(SampleStoreGuideTest, VariantDescriptionsLeaveTheirPreviewInView)
{
    Image* aCupsBack = mApp->GetImage("images/store/progress/progress_background", false);
    ASSERT_NE(aCupsBack, nullptr);
    Rect aCupsPanel(345, 0, aCupsBack->mWidth, aCupsBack->mHeight);
    mProfile->SetFlag("start_tutorial_step", "end_tutorial");
    mProfile->mLevel = 1;
    mProfile->SetPurchase("central_table", 1, 120);
    mProfile->mMoney = mProfile->mDrawMoney = 5000;
    ASSERT_GE(gPurchaseGroupNames.size(), 6u);
    for (const std::string& aName : gPurchaseGroupNames)
    {
        SCOPED_TRACE(aName);
        OpenStore();
        const CPurchaseGroup* aGroup = FindPurchaseGroup(aName);
        ASSERT_NE(aGroup, nullptr);
        CDrawableObject* aPlace = mStore->FindObject(aName + "_1_1");
        ASSERT_NE(aPlace, nullptr);
        Rect aPlaceRect = ObjectRect(aPlace);
        mStore->OpenVariantChoice(*aGroup, mStore->GetOfferButtons().front());
        Run(300, [&] { return mStore->GetButtonMoves().empty(); });
        ASSERT_TRUE(mStore->GetButtonMoves().empty());
        std::vector<std::pair<std::string, Rect>> aPanels;
        AddVariantTargets(aPanels);
        for (const auto& [aWhat, aRect] : aPanels)
            if (aWhat.rfind("description", 0) == 0)
            {
                EXPECT_FALSE(Overlap(aRect, aPlaceRect))
                    << aWhat << " " << RectText(aRect) << " covers the place " << RectText(aPlaceRect);
                EXPECT_FALSE(Overlap(aRect, aCupsPanel))
                    << aWhat << " " << RectText(aRect) << " covers the cups panel " << RectText(aCupsPanel);
            }
    }
}

// The keeper's face on his picture at theFrame: the upper half of the
// picture from the first row below his cap, found down the middle column
// (the cap's dark brim, then the fur).
Rect FaceBelowTheCap(const Rect& theFrame, MemoryImage* thePicture)
{
    int aFace = 0;
    if (thePicture != nullptr && thePicture->mWidth == theFrame.mWidth)
    {
        const uint32_t* p = thePicture->GetPixels();
        auto aLight = [&](int y) {
            uint32_t c = p[y * thePicture->mWidth + thePicture->mWidth / 2];
            return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
        };
        int y = 0;
        while (y < thePicture->mHeight / 2 && (p[y * thePicture->mWidth + thePicture->mWidth / 2] >> 24) < 128)
            y++;
        while (y < thePicture->mHeight / 2 && aLight(y) >= 200)
            y++;
        while (y < thePicture->mHeight / 2 && aLight(y) < 350)
            y++;
        aFace = y;
    }
    return Rect(theFrame.mX, theFrame.mY + aFace, theFrame.mWidth, theFrame.mHeight / 2 - aFace);
}

// The guides of a furnished store (the keeper's words after a level, the
// trophy hint, the idle phrases) and the central-table guide: the balloon
// leaves the central table and the face of the keeper behind it in view (its
// tail ends on his cap, above his face).
TEST_F(SampleStoreGuideTest, BalloonsLeaveTheTableAndTheKeepersFaceInView)
{
    mProfile->SetFlag("start_tutorial_step", "end_tutorial");
    mProfile->mLevel = 2;
    mProfile->SetPurchase("aquarium", 1, 100);
    mProfile->SetPurchase("central_table", 1, 120);
    OpenStore();
    CDrawableObject* aTable = mStore->FindObject("central_table_1_1");
    ASSERT_NE(aTable, nullptr);
    ASSERT_EQ(gStoreItemBoards.count("central_table_1_1"), 1u);
    CDrawableObject* aKeeper = gStoreItemBoards["central_table_1_1"]->FindObjectNameContaining("morvin");
    ASSERT_NE(aKeeper, nullptr);
    Rect aKeeperRect = ObjectRect(aKeeper);
    Rect aFace = FaceBelowTheCap(aKeeperRect, dynamic_cast<MemoryImage*>(mApp->GetImage(aKeeper->GetImagePath(), false)));
    EXPECT_GE(aFace.mY, aKeeperRect.mY + 30) << "his cap";
    EXPECT_LE(aFace.mY, aKeeperRect.mY + 50) << "his cap";
    Rect aTableRect = ObjectRect(aTable);
    int aChecked = 0;
    for (const char* aFolder : {"data/dialogs/chief", "data/dialogs/competitions", "data/dialogs/player_no_action"})
        for (const auto& anEntry : std::filesystem::directory_iterator(aFolder))
        {
            if (anEntry.path().extension() != ".xml")
                continue;
            std::string aPath = std::filesystem::relative(anEntry.path(), ".").generic_string();
            CTutorialGuide aGuide(aPath);
            Rect aBalloon = VornTest::PaintedRect(BalloonRect(aGuide), aGuide.GetImage());
            EXPECT_FALSE(Overlap(aBalloon, aFace)) << aPath << ": the balloon " << RectText(aBalloon)
                                                   << " covers the keeper's face " << RectText(aFace);
            EXPECT_FALSE(Overlap(aBalloon, aTableRect))
                << aPath << ": the balloon " << RectText(aBalloon) << " covers the table " << RectText(aTableRect);
            aChecked++;
        }
    EXPECT_GE(aChecked, 20);
    // Asking for the central table, the keeper stands apart; the table he
    // sells stays in view once bought.
    CTutorialGuide aTableGuide("data/dialogs/tutorial_dialogs/buy_cebtral_table_dialog.xml");
    EXPECT_FALSE(Overlap(BalloonRect(aTableGuide), aTableRect)) << RectText(BalloonRect(aTableGuide));
    EXPECT_FALSE(Overlap(BalloonRect(aTableGuide), Rect(690, 550, 130, 95)))
        << "the keeper's face at his place apart";
}

// The progress panel, down at y 0, shows its cup whole: the cup picture is
// drawn centred on (664, 14), and what it paints stays below the top edge
// and on the panel.
TEST_F(SampleStoreGuideTest, TheCupsPanelShowsItsCupBelowTheTopEdge)
{
    auto* aBack = dynamic_cast<MemoryImage*>(mApp->GetImage("images/store/progress/progress_background", false));
    ASSERT_NE(aBack, nullptr);
    for (const char* aName : {"progress_cup_6", "progress_cup_7", "progress_cup_8", "progress_cup_8_complete"})
    {
        SCOPED_TRACE(aName);
        auto* aCup = dynamic_cast<MemoryImage*>(mApp->GetImage(std::string("images/store/progress/") + aName, false));
        ASSERT_NE(aCup, nullptr);
        const uint32_t* p = aCup->GetPixels();
        int aLeft = 664 - aCup->mWidth / 2, aTop = 14 - aCup->mHeight / 2;
        int aPainted = 0;
        for (int y = 0; y < aCup->mHeight; y++)
            for (int x = 0; x < aCup->mWidth; x++)
                if ((p[y * aCup->mWidth + x] >> 24) > 16)
                {
                    aPainted++;
                    ASSERT_GE(aTop + y, 0) << "cut by the top edge at row " << y;
                    ASSERT_LT(aLeft + x, 345 + aBack->mWidth) << "off the panel at column " << x;
                    ASSERT_GE(aLeft + x, 345 + 305) << "over the bar's trough at column " << x;
                }
        EXPECT_GT(aPainted, 100);
    }
}

// The sample path's player, back from the chain race with the aquarium and
// the central table bought and 172 pearls (the money the path ends with),
// finds the awards place on the offers' first page, can pay for it, and
// then points at it for the trophy room.
TEST_F(SampleStoreGuideTest, TheAwardsPlaceIsWithinReachAfterTheChainRace)
{
    mProfile->SetFlag("start_tutorial_step", "end_tutorial");
    mProfile->mLevel = 2;
    mProfile->SetPurchase("aquarium", 2, 200);
    mProfile->SetPurchase("central_table", 1, 120);
    mProfile->mMoney = mProfile->mDrawMoney = 172;
    OpenStore();
    size_t anIndex = 0;
    while (anIndex < mStore->GetOffers().size() && mStore->GetOffers()[anIndex]->mName != "awards_place")
        anIndex++;
    ASSERT_LT(anIndex, mStore->GetOffers().size()) << "the awards place is on the first page";
    ButtonWidget* anOffer = mStore->GetOfferButtons()[anIndex];
    MouseAt(anOffer->mX + 50, 760);
    Run(300, [&] { return mStore->GetOfferPanelOffset() == 7 && mStore->GetButtonMoves().empty(); });
    mStore->ButtonDepress(anOffer->mId);
    Run(300, [&] { return mStore->GetButtonMoves().empty(); });
    ASSERT_TRUE(mStore->IsVariantChoiceOpen());
    ButtonWidget* aVariant = mStore->GetVariantButtons().front();
    MouseAt(aVariant->mX + 50, aVariant->mY + 50);
    mStore->ButtonMouseEnter(aVariant->mId);
    mStore->ButtonDepress(aVariant->mId);
    mStore->ButtonMouseLeave(aVariant->mId);
    EXPECT_TRUE(mProfile->HasPurchase("awards_place"));
    EXPECT_GE(mProfile->mMoney, 0);
    Run(300);
    MouseAt(930, 620);
    EXPECT_TRUE(mStore->IsMouseOverAwardsPlace()) << "a click here opens the trophy room";
}

// Every guide phrase of the sample content that points with its arrow:
// the balloon leaves the point and the arrow free.
TEST_F(SampleStoreGuideTest, NoBalloonCoversThePointItsArrowShows)
{
    int aChecked = 0;
    for (const auto& anEntry : std::filesystem::recursive_directory_iterator("data/dialogs"))
    {
        if (anEntry.path().extension() != ".xml")
            continue;
        std::string aPath = std::filesystem::relative(anEntry.path(), ".").generic_string();
        CTutorialGuide aGuide(aPath);
        std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(aPath);
        ASSERT_NE(aRoot, nullptr) << aPath;
        CXmlNode* aPhrases = aRoot->FindChild("phrases");
        if (aPhrases == nullptr)
            continue;
        Rect aBalloon = BalloonRect(aGuide);
        std::string aDirection = "left_up";
        for (int i = 0; i < aPhrases->GetChildCount(); i++)
        {
            const CXmlNode& aPhrase = *aPhrases->GetChildAt(i);
            if (!aPhrase.GetValue("arrow_name").empty())
                aDirection = aPhrase.GetValue("arrow_name");
            float x = -1, y = -1;
            if (CXmlAttribute* aLink = aPhrase.FindAttribute("link_to_point"))
                sscanf(aLink->mValue.c_str(), "%f %f", &x, &y);
            if (x <= 0 || y <= 0)
                continue;
            aGuide.SetArrowDirection(aDirection);
            Image* anArrow = aGuide.GetArrowImage();
            ASSERT_NE(anArrow, nullptr);
            int w = anArrow->mWidth / std::max(1, anArrow->mNumCols), h = anArrow->mHeight / std::max(1, anArrow->mNumRows);
            int ax = static_cast<int>(x) - (aDirection.rfind("right", 0) == 0 ? w : 0);
            int ay = static_cast<int>(y) - (aDirection.find("down") != std::string::npos ? h : 0);
            EXPECT_FALSE(Overlap(aBalloon, Rect(static_cast<int>(x) - 2, static_cast<int>(y) - 2, 4, 4)))
                << aPath << " phrase " << i << ": the balloon " << RectText(aBalloon) << " covers its point";
            EXPECT_FALSE(Overlap(aBalloon, Rect(ax, ay, w, h)))
                << aPath << " phrase " << i << ": the balloon " << RectText(aBalloon) << " covers its arrow";
            aChecked++;
        }
    }
    EXPECT_GE(aChecked, 6);
}

} // namespace
