// The store's events as the sample game's content plays them (the build's
// program folder: its settings, texts, phrase files, scenes and art): the
// keeper's word after the reef race, the trophy hint and the trinket game
// one after the other; one name for each cup in the letters and the trophy
// room; and the tutorial's clutter taken by a click anywhere on its outline,
// the gaps of a chair's back included.
#include <gtest/gtest.h>

#include <cwctype>
#include <fstream>
#include <map>
#include <set>

#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/Dialog.h"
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

class SampleStoreEventsTest : public VornTest::SampleStoreFixture
{
protected:
    void SetUp() override
    {
        VornTest::SampleStoreFixture::SetUp();
        if (HasFatalFailure())
            return;
        CBaseBoard::SetDialogMaker(17, [](Image*, const BoardDialogArgs&) -> Dialog* {
            return new Dialog(nullptr, nullptr, 17, false, L"", L"", L"", 0);
        });
        // The trophy room as a plain dialog of its id.
        mApp->SetDialogMaker(kDialogTrophyRoom, [](Image*, const std::wstring&) -> Dialog* {
            return new Dialog(nullptr, nullptr, kDialogTrophyRoom, true, L"", L"", L"", 0);
        });
    }
    void TearDown() override
    {
        CBaseBoard::SetDialogMaker(17, nullptr);
        VornTest::SampleStoreFixture::TearDown();
    }
    // The phrase on screen: its text once it shows in full, else empty.
    std::wstring ShownPhrase() const
    {
        CTutorialGuide* aGuide = mStore->GetGuide();
        if (aGuide == nullptr || aGuide->GetAlpha() < 1)
            return L"";
        const CTutorialPhrase* aPhrase = aGuide->GetCurrentPhrase();
        return aPhrase != nullptr && aPhrase->mAlpha >= 1 ? aPhrase->mText : L"";
    }
    std::wstring Text(int theId) const { return mApp->GetText(theId); }

};

// Back from a won reef race with the awards place bought: the keeper's words
// (the cup, the trophy shelf, the trinkets), each in full, then the trophy
// hint, which stays until the player clicks, and only once the hint is over
// the trinket game. Acting on the hint (a click on the awards place) opens
// the trophy room, and the trinket game waits until it is closed.
TEST_F(SampleStoreEventsTest, TheTrophyHintShowsInFullBeforeTheTrinketGame)
{
    const std::wstring aHint = Text(1246);
    ASSERT_FALSE(aHint.empty());
    for (bool isActing : {false, true})
    {
        SCOPED_TRACE(isActing ? "the player clicks the awards place" : "the player waits");
        mProfile->SetFlag("start_tutorial_step", "end_tutorial");
        mProfile->SetFlag("tropgy_help", "");
        mProfile->RemoveFlag("tropgy_help");
        mProfile->mLevel = 5;
        mProfile->SetPurchase("aquarium", 2, 200);
        mProfile->SetPurchase("central_table", 1, 120);
        mProfile->SetPurchase("awards_place", 1, 150);
        mProfile->AwardCup("cup_2", "gold");
        mProfile->AwardCup("cup_1", "gold");
        // What the won race leaves for the store (its level file names it).
        std::unique_ptr<CXmlNode> aRace = LoadXmlFile("data/levels/swap_boards/competition_1.xml");
        ASSERT_NE(aRace, nullptr);
        mProfile->SetPendingDialog(aRace->GetValue("chief_dialog_after_win"));
        std::vector<std::wstring> aWords;
        {
            CTutorialGuide aFile(aRace->GetValue("chief_dialog_after_win"));
            for (int i = 0; i < aFile.GetPhraseCount(); i++)
            {
                aFile.SetPhraseIndex(i);
                aWords.push_back(aFile.GetCurrentPhrase()->mText);
                ASSERT_FALSE(aWords.back().empty());
            }
        }
        ASSERT_FALSE(aWords.empty());
        mProfile->RemoveFlag("need_minigame"); // set by reading the file
        OpenStore();
        mApp->mWidgetManager->mLastMouseX = 560;
        mApp->mWidgetManager->mLastMouseY = 60;

        // Steps until theDone, recording the phrases shown in full in order
        // and how long each one showed.
        std::vector<std::wstring> aShown;
        std::map<std::wstring, int> aSteps;
        auto aRun = [&](int theSteps, auto theDone) {
            for (int i = 0; i < theSteps && !theDone(); i++)
            {
                mStore->Update();
                std::wstring aPhrase = ShownPhrase();
                if (aPhrase.empty())
                    continue;
                if (aShown.empty() || aShown.back() != aPhrase)
                    aShown.push_back(aPhrase);
                aSteps[aPhrase]++;
            }
        };
        auto aGameOpen = [&] { return mApp->FindDialog(17) != nullptr; };
        auto aHintShows = [&] { return ShownPhrase() == aHint; };
        aRun(3000, [&] { return aGameOpen() || aHintShows(); });
        ASSERT_TRUE(aHintShows()) << "the trophy hint comes before the trinket game";
        EXPECT_EQ(mProfile->GetFlag("need_minigame"), "trinkets") << "the keeper's word asks for the game";
        // However long the player reads, the hint stays and the game waits.
        aRun(2000, aGameOpen);
        EXPECT_TRUE(aHintShows()) << "the trophy hint was cut short";
        EXPECT_FALSE(aGameOpen());
        if (isActing)
        {
            // The click the hint asks for.
            mApp->mWidgetManager->mLastMouseX = 930;
            mApp->mWidgetManager->mLastMouseY = 620;
            ASSERT_TRUE(mStore->IsMouseOverAwardsPlace()) << "the hint's arrow points at a clickable place";
            mStore->MouseDown(930, 620, 1);
            ASSERT_NE(mApp->FindDialog(kDialogTrophyRoom), nullptr);
            aRun(500, aGameOpen);
            EXPECT_FALSE(aGameOpen()) << "the trinket game waits for the trophy room";
            mApp->CloseDialog(kDialogTrophyRoom);
            mApp->ProcessDeferredDeletes();
        }
        else
        {
            // A click elsewhere in the store: the hint goes.
            mApp->mWidgetManager->mLastMouseX = 560;
            mApp->mWidgetManager->mLastMouseY = 300;
            mStore->MouseDown(560, 300, 1);
        }
        aRun(3000, aGameOpen);
        ASSERT_TRUE(aGameOpen());
        EXPECT_EQ(mStore->GetGuide(), nullptr) << "no phrase is left under the game";
        std::vector<std::wstring> aWanted = aWords;
        aWanted.push_back(aHint);
        EXPECT_EQ(aShown, aWanted);
        mApp->CloseDialog(17);
        mApp->ProcessDeferredDeletes();
    }
}

// Whichever way a race ends (the chain race gives the first cup, the reef
// race the one the trophy hint waits for), the keeper's words back in the store
// tell where the cup went and how to get there, by the name the offers give
// the shelf: the trophy room, opened by a click on the Trophy shelf, which
// is sold in the offer row at the bottom of the screen. The trophy hint and
// the main menu's tip about cups use the same name; no text speaks of an
// "awards place".
TEST_F(SampleStoreEventsTest, AfterEachRaceTheKeeperTellsTheWayToTheTrophyRoom)
{
    const CPurchaseGroup* aGroup = FindPurchaseGroup("awards_place");
    ASSERT_NE(aGroup, nullptr);
    const std::wstring aShelf = aGroup->mHeaderText;
    ASSERT_FALSE(aShelf.empty());
    auto Has = [](const std::wstring& theText, const std::wstring& thePart) {
        return theText.find(thePart) != std::wstring::npos;
    };
    // The chain race gives the player's first cup, the reef race the one
    // the trophy-room hint waits for: both, won or lost, say where it went.
    for (const char* aRacePath : {"data/levels/chain_boards/chain_1.xml", "data/levels/swap_boards/competition_1.xml"})
    for (const char* anEnd : {"chief_dialog_after_win", "chief_dialog_after_lose"})
    {
        SCOPED_TRACE(std::string(aRacePath) + " " + anEnd);
        std::unique_ptr<CXmlNode> aRace = LoadXmlFile(aRacePath);
        ASSERT_NE(aRace, nullptr);
        CTutorialGuide aFile(aRace->GetValue(anEnd));
        ASSERT_GT(aFile.GetPhraseCount(), 0);
        std::wstring aWords;
        for (int i = 0; i < aFile.GetPhraseCount(); i++)
        {
            aFile.SetPhraseIndex(i);
            aWords += aFile.GetCurrentPhrase()->mText + L" ";
        }
        for (const std::wstring& aPart : {aShelf, std::wstring(L"trophy room"), std::wstring(L"click"),
                                          std::wstring(L"offers"), std::wstring(L"bottom of the screen")})
            EXPECT_TRUE(Has(aWords, aPart)) << "no \"" << WStringToString(aPart) << "\" in: " << WStringToString(aWords);
    }
    for (int anId : {1246, 1203})
    {
        EXPECT_TRUE(Has(Text(anId), aShelf)) << anId << ": " << WStringToString(Text(anId));
        EXPECT_TRUE(Has(Text(anId), L"trophy room")) << anId << ": " << WStringToString(Text(anId));
    }
    for (int anId = 0; anId < 10000; anId++)
    {
        std::wstring aText = Text(anId);
        for (wchar_t& c : aText)
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        EXPECT_FALSE(Has(aText, L"awards place")) << anId << ": " << WStringToString(Text(anId));
    }
}

// The cups of the trophy room and the letters: a letter that gives a cup
// names it as the trophy room does; a cup name never stands for two cups;
// and every cup a text names is one of the trophy room's.
TEST_F(SampleStoreEventsTest, EachCupHasOneNameInTheLettersAndTheTrophyRoom)
{
    std::unique_ptr<CXmlNode> anInfo = LoadXmlFile("data/levels/trophy_room/cups_info.xml");
    ASSERT_NE(anInfo, nullptr);
    CXmlNode* aTexts = anInfo->FindChild("Texts");
    ASSERT_NE(aTexts, nullptr);
    std::map<std::string, std::wstring> aNames; // cup object -> its name
    std::set<std::wstring> aKnown;
    for (int i = 0; i < aTexts->GetChildCount(); i++)
    {
        const CXmlNode& aCup = *aTexts->GetChildAt(i);
        std::wstring aText = Text(atoi(aCup.GetValue("text").c_str()));
        size_t aColon = aText.find(L':');
        ASSERT_NE(aColon, std::wstring::npos) << "a description starts with the cup's name: " << aCup.GetValue("image");
        std::wstring aName = aText.substr(0, aColon);
        EXPECT_TRUE(aKnown.insert(aName).second) << "two cups are called " << Utf16ToUtf8(aName);
        aNames[aCup.GetValue("image")] = aName;
    }
    ASSERT_EQ(aNames.size(), 8u);

    // The answer letters give cup_1 to cup_5; the store's cup letters name
    // the store's cups 6 to 8.
    std::vector<std::pair<int, std::string>> aLetters = {{450, "cup_1"}, {451, "cup_2"}, {452, "cup_3"},
                                                         {453, "cup_4"}, {454, "cup_5"}, {100, "cup_6"},
                                                         {101, "cup_7"}, {102, "cup_8"}};
    for (const auto& [anId, aCup] : aLetters)
        EXPECT_NE(Text(anId).find(aNames[aCup]), std::wstring::npos)
            << "text " << anId << " gives " << aCup << " but does not name it " << Utf16ToUtf8(aNames[aCup]);

    // The letter the wreck sends invites to the reef race: it names the cup
    // that race gives.
    std::unique_ptr<CXmlNode> aWreck = LoadXmlFile("data/levels/ho_boards/scene_1/scene_1_1.xml");
    std::unique_ptr<CXmlNode> aRace = LoadXmlFile("data/levels/swap_boards/competition_1.xml");
    ASSERT_NE(aWreck, nullptr);
    ASSERT_NE(aRace, nullptr);
    std::string aRaceCup = aRace->GetValue("cup_on_win").substr(0, aRace->GetValue("cup_on_win").find(' '));
    int aWreckLetter = atoi(aWreck->GetValue("letter_text_id_after_win").c_str());
    EXPECT_NE(Text(aWreckLetter).find(aNames[aRaceCup]), std::wstring::npos)
        << "the wreck's letter does not name the reef race's " << Utf16ToUtf8(aNames[aRaceCup]);

    // Any "... Cup" (or trident) a text names is a cup of the trophy room.
    std::ifstream aFile("data/gametexts.txt", std::ios::binary);
    std::string aBytes((std::istreambuf_iterator<char>(aFile)), std::istreambuf_iterator<char>());
    ASSERT_GE(aBytes.size(), 2u);
    std::wstring aAll;
    for (size_t i = 2; i + 1 < aBytes.size(); i += 2)
        aAll += static_cast<wchar_t>(static_cast<unsigned char>(aBytes[i]) | (static_cast<unsigned char>(aBytes[i + 1]) << 8));
    int aFound = 0;
    for (const std::wstring& aName : aKnown)
        for (size_t at = aAll.find(aName); at != std::wstring::npos; at = aAll.find(aName, at))
        {
            aAll.replace(at, aName.size(), L"#");
            aFound++;
        }
    for (size_t at = aAll.find(L" Cup"); at != std::wstring::npos; at = aAll.find(L" Cup", at + 1))
    {
        if (at + 4 < aAll.size() && iswalpha(aAll[at + 4]))
            continue; // "Cups", "Cupboard"
        size_t aStart = at;
        while (aStart > 0 && iswalpha(aAll[aStart - 1]))
            aStart--;
        if (aStart < at && iswupper(aAll[aStart]))
            ADD_FAILURE() << "a text names a cup the trophy room does not have: "
                          << Utf16ToUtf8(aAll.substr(aStart, at + 4 - aStart));
    }
    EXPECT_GE(aFound, 16) << "the cups named in the texts";
}

// In the tutorial's "carry out the chairs" step a click in a gap of a
// chair's back (a transparent pixel of its picture) takes the chair; the
// tables likewise between their legs.
TEST_F(SampleStoreEventsTest, AClickInTheGapsOfAChairsBackTakesTheChair)
{
    mProfile->SetFlag("start_tutorial_step", "collect_chairs");
    OpenStore();
    CBaseBoard* aScene = mStore->GetTutorialScene();
    ASSERT_NE(aScene, nullptr);
    // Points of each picture, relative to its top-left corner: the middle of
    // a chair's back between its posts, and the middle below a table's top.
    auto aGapOf = [](const std::string& theName) {
        return theName.find("chair") != std::string::npos ? std::pair{38, 45} : std::pair{75, 62};
    };
    auto aTake = [&](const char* theWord) {
        std::vector<CDrawableObject*> aPieces;
        for (CDrawableObject* anObject : aScene->GetObjects())
            if (anObject->GetName().find(theWord) != std::string::npos &&
                anObject->GetName().find("disable") == std::string::npos)
                aPieces.push_back(anObject);
        ASSERT_GE(aPieces.size(), 2u);
        for (CDrawableObject* aPiece : aPieces)
        {
            SCOPED_TRACE(aPiece->GetName());
            auto* aPicture = dynamic_cast<MemoryImage*>(aPiece->GetMainImage());
            ASSERT_NE(aPicture, nullptr);
            auto [gx, gy] = aGapOf(aPiece->GetName());
            ASSERT_LT(aPicture->GetPixels()[gy * aPicture->mWidth + gx] >> 24, 16u) << "a gap of the picture";
            Rect r = aPiece->GetFrameRect();
            int x = r.mX + gx, y = r.mY + gy;
            EXPECT_EQ(aScene->PickObjectByMask(x, y), aPiece);
            mApp->mWidgetManager->mLastMouseX = x;
            mApp->mWidgetManager->mLastMouseY = y;
            mStore->MouseDown(x, y, 1);
            EXPECT_TRUE(aPiece->IsFadingOut()) << "the click carries it out";
            // Beside the piece, outside its outline, nothing of it is taken.
            EXPECT_NE(aScene->PickObjectByMask(r.mX + 1, r.mY + 1), aPiece);
        }
        for (int i = 0; i < 600; i++)
            mStore->Update();
    };
    aTake("chair");
    EXPECT_EQ(mProfile->GetFlag("start_tutorial_step"), "collect_tables");
    aTake("table");
    EXPECT_EQ(mProfile->GetFlag("start_tutorial_step"), "use_brush");
}

} // namespace
