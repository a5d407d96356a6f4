// Player profiles and the profile file: the operations' rules, the file's
// round trip (non-Latin names included), the lenient reader, damaged files
// kept aside, and saves that survive a kill at any moment.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ScratchFolder.h"
#include "framework/core/Common.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/app/XmlNode.h"
#include "platform/os/Files.h"
#include "platform/window/MessageBox.h"

namespace
{

using namespace Vorn;

class ProfileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetGameSettings();
        SetMessageBoxSink([this](const MessageBoxRequest& theBox) {
            mBoxes.push_back(theBox.mText);
            return static_cast<int>(VID_OK);
        });
    }
    void TearDown() override
    {
        SetMessageBoxSink(nullptr);
        ResetGameSettings();
    }

    std::wstring Folder() const { return StringToWString(mFolder.Path("")); }
    std::unique_ptr<CUserManager> Open() { return std::make_unique<CUserManager>(Folder()); }

    ScratchFolder mFolder;
    std::vector<std::wstring> mBoxes; // the texts of the message boxes shown
};

bool Contains(const std::wstring& theText, const std::wstring& thePart)
{
    return theText.find(thePart) != std::wstring::npos;
}

TEST_F(ProfileTest, OperationsFollowTheirRules)
{
    auto aManager = Open();
    ASSERT_TRUE(aManager->CreateProfile(L"Ann", false));
    CPlayerProfile* p = aManager->GetCurrentProfile();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mMoney, 250);

    EXPECT_EQ(p->GetLetterTextId(), -1);
    p->SetLetterTextId(451);
    EXPECT_EQ(p->GetLetterTextId(), 451);
    p->ClearLetterTextId();
    EXPECT_EQ(p->GetLetterTextId(), -1);

    struct CupCase
    {
        const char* mStored;
        const char* mNew;
        const char* mResult;
    } aCups[] = {{"", "present", "present"}, {"present", "gold", "gold"}, {"gold", "silver", "gold"},
                 {"bronze", "silver", "silver"}, {"silver", "silver", "silver"}, {"odd", "gold", "odd"}};
    for (const CupCase& aCase : aCups)
    {
        SCOPED_TRACE(std::string(aCase.mStored) + " then " + aCase.mNew);
        if (*aCase.mStored)
            p->SetFlag("cup_c", aCase.mStored);
        else
            p->RemoveFlag("cup_c");
        p->AwardCup("c", aCase.mNew);
        EXPECT_EQ(p->GetCup("c"), aCase.mResult);
    }

    p->SetPurchase("lamp", 2, 300);
    p->SetPurchase("lamp", 1, 100);
    EXPECT_EQ(p->GetPurchaseGroup("lamp"), 1);
    EXPECT_EQ(p->GetPurchaseMaxCost("lamp"), 300);
    EXPECT_EQ(p->GetPurchaseGroup("none"), -1);
    p->SetPurchase("tank", 1, 50);
    EXPECT_EQ(p->GetTotalPurchaseCost(), 350);
    // A record counts as bought whatever its variant number says.
    p->SetPurchase("odd", -1, 0);
    EXPECT_TRUE(p->HasPurchase("odd"));
    EXPECT_FALSE(p->HasPurchase("none"));

    p->AddAddedFish("ClownFish");
    EXPECT_TRUE(p->HasAddedFish("CLOWNFISH"));
    EXPECT_EQ(*p->GetAddedFishes().begin(), "clownfish");

    p->AddCollectedPart("key");
    p->AddCollectedPart("key");
    EXPECT_EQ(p->GetCollectedParts().size(), 1u);
    p->RemoveCollectedPart("absent");
    EXPECT_EQ(p->GetCollectedParts().size(), 1u);

    CHoBoardInfo anInfo;
    anInfo.mXml = "data\\levels\\ho\\wreck.xml";
    p->SetHoBoardInfo(anInfo);
    EXPECT_NE(p->FindHoBoardInfo("Data/Levels/HO/Wreck.xml"), nullptr);
    anInfo.mXml = "data/levels/ho/wreck.xml"; // another slash kind: a second entry
    p->SetHoBoardInfo(anInfo);
    p->RemoveHoBoardInfo("DATA/levels/ho/wreck.xml");
    EXPECT_NE(p->FindHoBoardInfo("data/levels/ho/wreck.xml"), nullptr);
    p->RemoveHoBoardInfo("DATA/levels/ho/wreck.xml");
    EXPECT_EQ(p->FindHoBoardInfo("data/levels/ho/wreck.xml"), nullptr);

    p->SpendMoney(1000);
    EXPECT_EQ(p->mMoney, -750);
}

TEST_F(ProfileTest, FileRoundTripKeepsEverything)
{
    const std::wstring aName = L"\x0410\x043d\x044f \x5c0f\x660e \xd83d\xdc1f"; // Cyrillic, CJK, a surrogate pair
    {
        auto aManager = Open();
        ASSERT_TRUE(aManager->CreateProfile(L"First", true));
        ASSERT_TRUE(aManager->CreateProfile(aName, false));
        CPlayerProfile* p = aManager->GetCurrentProfile();
        p->AddMoney(17);
        p->IncrementLevel();
        p->SetMaxNetStep(2);
        p->SetMaxFrozeTimeStep(3);
        p->SetMaxMixCellsStep(4);
        p->SetFlag("start_comix", "started");
        p->SetPurchase("lamp", 2, 300);
        p->AddCollectedPart("key");
        p->AddCollectedPart("rope");
        p->AddAddedFish("Zelkie");
        CHoBoardInfo anInfo;
        anInfo.mXml = "data/levels/ho/wreck.xml";
        anInfo.mOxygen = 42.5f;
        anInfo.mCollectedMoney = 9;
        anInfo.mCollectedNames = {"cup", "coin"};
        anInfo.mDisabledZoneNames = {"door"};
        anInfo.mCollectedCoinIds = {3, 7};
        p->SetHoBoardInfo(anInfo);
        CTutorialBoardInfo aTutorial;
        aTutorial.mPhraseNumber = 5;
        aTutorial.mArrowX = 10.5f;
        aTutorial.mArrowY = 20;
        aTutorial.mArrowName = "arrow";
        aTutorial.mDisabledNames = {"shop"};
        p->SetTutorialInfo(aTutorial);
        EXPECT_EQ(aManager->GetFailedSaveCount(), 0);
    }
    auto aManager = Open();
    ASSERT_EQ(aManager->GetProfileCount(), 2);
    EXPECT_EQ(aManager->GetCurrentName(), aName);
    EXPECT_FALSE(aManager->GetProfileAt(0)->mTimedMode);
    CPlayerProfile* p = aManager->GetCurrentProfile();
    EXPECT_EQ(p->mName, aName);
    EXPECT_TRUE(p->mTimedMode);
    EXPECT_EQ(p->mMoney, 267);
    EXPECT_EQ(p->mDrawMoney, 250);
    EXPECT_EQ(p->mLevel, 1);
    EXPECT_EQ(p->mMaxNetStep, 2);
    EXPECT_EQ(p->mMaxFrozeTimeStep, 3);
    EXPECT_EQ(p->mMaxMixCellsStep, 4);
    EXPECT_EQ(p->GetFlag("start_comix"), "started");
    EXPECT_EQ(p->GetPurchaseGroup("lamp"), 2);
    EXPECT_EQ(p->GetPurchaseMaxCost("lamp"), 300);
    EXPECT_EQ(p->GetCollectedParts(), (std::vector<std::string>{"key", "rope"}));
    EXPECT_TRUE(p->HasAddedFish("zelkie"));
    CHoBoardInfo* anInfo = p->FindHoBoardInfo("data/levels/ho/wreck.xml");
    ASSERT_NE(anInfo, nullptr);
    EXPECT_FLOAT_EQ(anInfo->mOxygen, 42.5f);
    EXPECT_EQ(anInfo->mCollectedMoney, 9);
    EXPECT_EQ(anInfo->mCollectedNames, (std::vector<std::string>{"cup", "coin"}));
    EXPECT_EQ(anInfo->mDisabledZoneNames, (std::vector<std::string>{"door"}));
    EXPECT_EQ(anInfo->mCollectedCoinIds, (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(p->GetTutorialInfo()->mPhraseNumber, 5);
    EXPECT_FLOAT_EQ(p->GetTutorialInfo()->mArrowX, 10.5f);
    EXPECT_EQ(p->GetTutorialInfo()->mArrowName, "arrow");
    EXPECT_EQ(p->GetTutorialInfo()->mDisabledNames, (std::vector<std::string>{"shop"}));
    // Stored as code-unit numbers, so the single-byte file holds only ASCII digits.
    EXPECT_NE(mFolder.Read("profiles.xml").find("1040 1085 1103 32 "), std::string::npos);
}

TEST_F(ProfileTest, ReaderIsLenient)
{
    gPurchaseGroups["lamp"].mItems = {CPurchaseItem{"", L"", L"", 120}, CPurchaseItem{"", L"", L"", 480}};
    struct Case
    {
        const char* mName;
        const char* mFile;
        int mCount;
        const char* mCurrent; // name symbols' text, or null for none
    } aCases[] = {
        {"no active user: the last", "<root><user name_symbols=\"65 \"/><player name_symbols=\"66 \"/></root>", 2,
         "B"},
        {"active user absent", "<root active_user=\"67 \"><user name_symbols=\"65 \"/></root>", 1, nullptr},
        {"active user found", "<root active_user=\"65 \"><user name_symbols=\"65 \"/><u name_symbols=\"66\"/></root>",
         2, "A"},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        mFolder.Write("profiles.xml", aCase.mFile);
        auto aManager = Open();
        EXPECT_EQ(aManager->GetProfileCount(), aCase.mCount);
        if (aCase.mCurrent == nullptr)
            EXPECT_EQ(aManager->GetCurrentProfile(), nullptr);
        else
            EXPECT_EQ(aManager->GetCurrentName(), StringToWString(aCase.mCurrent));
    }

    mFolder.Write("profiles.xml", "<root><user money=\"x12\" timed_mode=\"0\">"
                                  "<purchases><p name=\"lamp\" group=\"2\"/><q name=\"lamp2\" group=\"9\"/>"
                                  "<r name=\"lamp\" group=\"5\"/></purchases>"
                                  "<tutorial_board_info arrow_pos=\"4\"/></user></root>");
    auto aManager = Open();
    CPlayerProfile* p = aManager->GetCurrentProfile();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mName, L"grimbly");
    EXPECT_EQ(p->mMoney, 0);
    EXPECT_FALSE(p->mTimedMode);
    EXPECT_EQ(p->GetPurchaseMaxCost("lamp"), 480);  // the variant's price from the settings
    EXPECT_EQ(p->GetPurchaseMaxCost("lamp2"), 0);   // no such group
    EXPECT_EQ(p->GetPurchaseCount(), 3);
    EXPECT_FLOAT_EQ(p->GetTutorialInfo()->mArrowX, -1);
}

// Numbers the game cannot hold count as absent: the defaults stay.
TEST_F(ProfileTest, NumbersThatAreNotFiniteOrTooLargeKeepTheDefaults)
{
    mFolder.Write("profiles.xml",
                  "<root><user money=\"99999999999\" draw_money=\"nan\" level=\"-3000000000\" timed_mode=\"0\">"
                  "<ho_boards_info><board_info xml=\"s.xml\" oxygen=\"nan\" play_time=\"inf\" "
                  "time_from_use_hint=\"1e999\" collected_money=\"7\">"
                  "<collected_coins_id a=\"3\" b=\"99999999999\" c=\"4\"/></board_info></ho_boards_info>"
                  "<tutorial_board_info arrow_pos=\"nan 5\"/></user></root>");
    auto aManager = Open();
    CPlayerProfile* p = aManager->GetCurrentProfile();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mMoney, gGameSettings.mNewPlayerMoney);
    EXPECT_EQ(p->mDrawMoney, gGameSettings.mNewPlayerMoney);
    EXPECT_EQ(p->mLevel, 0);
    CHoBoardInfo* anInfo = p->FindHoBoardInfo("s.xml");
    ASSERT_NE(anInfo, nullptr);
    EXPECT_EQ(anInfo->mOxygen, 100.0f);
    EXPECT_EQ(anInfo->mPlayTime, 0.0f);
    EXPECT_EQ(anInfo->mTimeFromUseHint, 0.0f);
    EXPECT_EQ(anInfo->mCollectedMoney, 7);
    EXPECT_EQ(anInfo->mCollectedCoinIds, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(p->GetTutorialInfo()->mArrowX, -1.0f);
    EXPECT_EQ(p->GetTutorialInfo()->mArrowY, -1.0f);
}

TEST_F(ProfileTest, ListChanges)
{
    int aNotices = 0;
    auto aManager = Open();
    aManager->mPlayerChanged = [&aNotices] { aNotices++; };
    ASSERT_TRUE(aManager->CreateProfile(L"A", false));
    ASSERT_TRUE(aManager->CreateProfile(L"B", false));
    EXPECT_FALSE(aManager->CreateProfile(L"B", true)); // a taken name is refused
    EXPECT_EQ(aManager->GetProfileCount(), 2);
    EXPECT_EQ(aNotices, 2);
    EXPECT_TRUE(aManager->HasProfileNamed(L"A"));
    EXPECT_FALSE(aManager->HasProfileNamed(L"a"));

    aManager->SelectProfile(L"B"); // already current: no notice
    EXPECT_EQ(aNotices, 2);
    aManager->SelectProfile(L"nobody"); // notice, but nothing changes
    EXPECT_EQ(aNotices, 3);
    EXPECT_EQ(aManager->GetCurrentName(), L"B");
    aManager->SelectProfile(L"A");
    EXPECT_EQ(aManager->GetCurrentName(), L"A");

    aManager->DeleteProfile(L"A");
    EXPECT_EQ(aManager->GetCurrentName(), L"B");
    aManager->DeleteProfile(L"nobody");
    EXPECT_EQ(aManager->GetProfileCount(), 1);
    aManager->DeleteProfile(L"B");
    EXPECT_EQ(aManager->GetCurrentProfile(), nullptr);
    EXPECT_EQ(aManager->GetProfileCount(), 0);
    aManager.reset();
    EXPECT_EQ(Open()->GetProfileCount(), 0);
}

TEST_F(ProfileTest, DamagedFileIsKeptAsideAndNeverOverwritten)
{
    // A hostile file: one player with 200,000 extra attributes (about 4.4 MB)
    // would keep the parser busy for minutes; it is past the players' file's
    // size bound, and one of 5,000 past the bound of one element's attributes.
    std::string aHostile = "<root><user name_symbols=\"65 \"";
    for (int k = 1; k <= 200000; k++)
        aHostile += " image_name_" + std::to_string(k) + "=\"x\"";
    aHostile += "/></root>";
    // Bare players up to the node bound: each would save as eight
    // elements, so the file would not save again. So would 4,200 of them
    // (33,600 elements once spelled out), and four times the node bound is
    // past it as it is read.
    const CXmlBounds& aBounds = CUserManager::kFileBounds;
    auto aBarePlayers = [](int theCount) {
        std::string aText = "<root>\n";
        for (int k = 0; k < theCount; k++)
            aText += "<user/>";
        return aText + "\n</root>";
    };
    const std::string aPlayerFlood = aBarePlayers(aBounds.mNodes - 2);
    // Nodes the game never reads: a bare "<>" and a letter, within the bytes.
    std::string aNodeFlood = "<root>";
    for (int k = 0; k < aBounds.mNodes; k++)
        aNodeFlood += "<>x";
    aNodeFlood += "</root>";
    // One player whose saved scenes are spelled tersely: each entry saves as
    // six elements, so 6,000 of them (inside every bound read) would save as
    // 36,000, past the node bound.
    std::string aTerse = "<root><user><ho_boards_info>";
    for (int k = 0; k < 6000; k++)
        aTerse += "<b xml=\"" + std::to_string(k) + "\"/>";
    aTerse += "</ho_boards_info></user></root>";
    const std::string aNodes = "more than " + std::to_string(aBounds.mNodes) + " nodes";
    struct Case
    {
        std::string mBytes;
        std::string mReason;
    } aDamaged[] = {
        {"<root><user name_symbols=\"65 \">", "not well-formed XML"},
        {"", "empty"},
        {std::string("\0\0\0", 3), "empty"},
        {aHostile, "larger than " + std::to_string(aBounds.mFileBytes) + " bytes"},
        {aHostile.substr(0, aHostile.find(" image_name_5001=")) + "/></root>",
         "element <user> has more than 4096 attributes"},
        {aPlayerFlood, "profiles.xml: it would not save again: " + aNodes},
        {aBarePlayers(4200), "profiles.xml: it would not save again: " + aNodes},
        {aBarePlayers(4 * aBounds.mNodes), "profiles.xml: line 2: " + aNodes},
        {aNodeFlood, "profiles.xml: line 1: " + aNodes},
        {aTerse, "profiles.xml: it would not save again: " + aNodes},
    };
    int i = 0;
    for (const Case& aCase : aDamaged)
    {
        const std::string& aBytes = aCase.mBytes;
        SCOPED_TRACE(i);
        mFolder.Write("profiles.xml", aBytes);
        mBoxes.clear();
        {
            auto aManager = Open();
            EXPECT_EQ(aManager->GetProfileCount(), 0);
            EXPECT_FALSE(aManager->GetKeptAsidePath().empty());
            EXPECT_NE(aManager->GetLoadError().find(aCase.mReason), std::string::npos) << aManager->GetLoadError();
            // The player is told what happened and where the file went.
            ASSERT_EQ(mBoxes.size(), 1u);
            EXPECT_TRUE(Contains(mBoxes[0], L"could not be read")) << WStringToString(mBoxes[0]);
            EXPECT_TRUE(Contains(mBoxes[0], StringToWString(aCase.mReason))) << WStringToString(mBoxes[0]);
            EXPECT_TRUE(Contains(mBoxes[0], aManager->GetKeptAsidePath())) << WStringToString(mBoxes[0]);
            ASSERT_TRUE(aManager->CreateProfile(L"New", false));
        }
        EXPECT_EQ(mBoxes.size(), 1u);
        std::string anAside = i == 0 ? "profiles.xml.bad" : "profiles.xml.bad." + std::to_string(i + 1);
        EXPECT_EQ(mFolder.Read(anAside), aBytes) << anAside;
        EXPECT_EQ(Open()->GetCurrentName(), L"New");
        i++;
    }
}

// A player as the full game leaves one after long play: most of the store
// bought, many flags, two hidden-object scenes left half done, the tutorial
// with its list. theIndex makes the names differ.
void PlayLong(CPlayerProfile& theProfile, int theIndex)
{
    theProfile.mName = L"Player " + std::to_wstring(theIndex);
    theProfile.mLevel = 60;
    for (int i = 0; i < 30; i++)
        theProfile.SetPurchase(FormatString("store_item_variant_%02d", i), 1 + i % 4, 100 * i);
    for (int i = 0; i < 40; i++)
        theProfile.SetFlag(FormatString("level_%02d_tutorial_step", i), "end_tutorial");
    for (int i = 0; i < 10; i++)
    {
        theProfile.AddCollectedPart(FormatString("letter_part_%d", i));
        theProfile.AddAddedFish(FormatString("store_fish_%d", i));
    }
    for (int aScene = 0; aScene < 2; aScene++)
    {
        CHoBoardInfo anInfo;
        anInfo.mXml = FormatString("data/levels/ho_boards/scene_%d/scene_%d_1.xml", aScene, aScene);
        for (int i = 0; i < 40; i++)
            anInfo.mCollectedNames.push_back(FormatString("hidden_object_name_%02d", i));
        for (int i = 0; i < 8; i++)
        {
            anInfo.mEnabledZoneNames.push_back(FormatString("zone_%d", i));
            anInfo.mDisabledZoneNames.push_back(FormatString("zone_%d", i + 8));
            anInfo.mOpenedObjectNames.push_back(FormatString("cupboard_door_%d", i));
        }
        for (int i = 0; i < 10; i++)
            anInfo.mCollectedCoinIds.push_back(i);
        theProfile.SetHoBoardInfo(anInfo);
    }
    CTutorialBoardInfo aTutorial;
    for (int i = 0; i < 20; i++)
        aTutorial.mDisabledNames.push_back(FormatString("store_button_%d", i));
    theProfile.SetTutorialInfo(aTutorial);
}

// A player after a little play: a few levels, a few things bought, a flag
// or two, one scene begun. theIndex makes the names differ.
void PlayShort(CPlayerProfile& theProfile, int theIndex)
{
    theProfile.mName = L"Diver " + std::to_wstring(theIndex);
    theProfile.mLevel = 1 + theIndex % 9;
    theProfile.mTimedMode = theIndex % 3 != 0;
    theProfile.AddMoney(37 * theIndex);
    for (int i = 0; i < 3; i++)
        theProfile.SetPurchase(FormatString("store_item_variant_%02d", i), 1, 100 * i);
    theProfile.SetFlag("level_01_tutorial_step", "end_tutorial");
    theProfile.AddAddedFish("store_fish_1");
    CHoBoardInfo anInfo;
    anInfo.mXml = "data/levels/ho_boards/scene_1/scene_1_1.xml";
    anInfo.mCollectedNames = {"shell", "anchor"};
    anInfo.mCollectedCoinIds = {2};
    theProfile.SetHoBoardInfo(anInfo);
}

// The file as the manager writes it: theCount players played by thePlay,
// the first one current.
std::string PlayedFile(int theCount, void (*thePlay)(CPlayerProfile&, int))
{
    CXmlNode aTree;
    aTree.mName = "root";
    for (int i = 0; i < theCount; i++)
    {
        CPlayerProfile aPlayed(nullptr);
        thePlay(aPlayed, i);
        if (i == 0)
            aTree.AddAttribute("active_user", NameToSymbols(aPlayed.mName));
        aPlayed.WriteXml(*aTree.AddChild("user"));
    }
    return PrintXmlTree(aTree);
}

// The long-play size the manager keeps room for holds a long-played player,
// so a file with room for every player to grow to it saves whatever they do
// in long play.
TEST_F(ProfileTest, TheLongPlaySizeHoldsALongPlayedPlayer)
{
    CPlayerProfile aPlayed(nullptr);
    PlayLong(aPlayed, 12345);
    aPlayed.mName = L"\xffff\xffff\xffff\xffff\xffff\xffff\xffff\xffff"; // the longest name symbols
    CXmlNode aRoot;
    aRoot.mName = "root";
    aPlayed.WriteXml(*aRoot.AddChild("user"));
    const CXmlSize aSize = MeasureXmlNode(*aRoot.GetChildAt(0), 1);
    std::printf("a long-played player: %lld bytes, %lld elements, %lld attributes\n", aSize.mBytes, aSize.mNodes,
                aSize.mAttributes);
    EXPECT_LE(aSize.mBytes, CUserManager::kLongPlay.mBytes);
    EXPECT_LE(aSize.mNodes, CUserManager::kLongPlay.mNodes);
    EXPECT_LE(aSize.mAttributes, CUserManager::kLongPlay.mAttributes);
    // What MeasureXmlNode gives a player is what the player adds to a file,
    // between two others.
    const std::string aWithout = [&] {
        CXmlNode aTree;
        aTree.mName = "root";
        aTree.AddChild("user");
        aTree.AddChild("user");
        return PrintXmlTree(aTree);
    }();
    CXmlNode aTree;
    aTree.mName = "root";
    aTree.AddChild("user");
    aPlayed.WriteXml(*aTree.AddChild("user"));
    aTree.AddChild("user");
    EXPECT_EQ(PrintXmlTree(aTree).size() - aWithout.size(), size_t(aSize.mBytes));
}

// The players' file holds as many players as keep its bounds; no count is
// set. A hundred after long play and a hundred after a little play load
// without a word, save again byte for byte, take one more player without a
// word, and reload with it (the sizes are printed).
TEST_F(ProfileTest, ManyPlayersLoadSaveAgainAndTakeOneMore)
{
    struct Case
    {
        int mCount;
        void (*mPlay)(CPlayerProfile&, int);
        const wchar_t* mSome; // the name of one player in the file
    } const kCases[] = {{100, PlayLong, L"Player 77"}, {100, PlayShort, L"Diver 77"}};
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mCount);
        mBoxes.clear();
        // Written as the manager writes it, once (each change would rewrite it).
        const std::string aText = PlayedFile(aCase.mCount, aCase.mPlay);
        mFolder.Write("profiles.xml", aText);
        const std::unique_ptr<CXmlNode> aTree = ParseXmlText(aText.data(), aText.size());
        ASSERT_TRUE(aTree);
        const CXmlSize aSize = MeasureXmlNode(*aTree, 0);
        std::printf("%d players: %zu bytes, %lld elements, %lld attributes\n", aCase.mCount, aText.size(),
                    aSize.mNodes, aSize.mAttributes);

        CPlayerProfile aFirst(nullptr);
        aCase.mPlay(aFirst, 0);
        {
            auto aManager = Open();
            EXPECT_EQ(aManager->GetLoadError(), "");
            EXPECT_TRUE(aManager->GetKeptAsidePath().empty());
            ASSERT_EQ(aManager->GetProfileCount(), aCase.mCount);
            EXPECT_EQ(aManager->GetCurrentName(), aFirst.mName);
            EXPECT_TRUE(aManager->Save());
            EXPECT_EQ(mFolder.Read("profiles.xml"), aText);
            EXPECT_TRUE(aManager->CreateProfile(L"Newcomer", true));
            EXPECT_EQ(aManager->GetProfileCount(), aCase.mCount + 1);
        }
        EXPECT_TRUE(mBoxes.empty());
        auto aManager = Open();
        EXPECT_EQ(aManager->GetLoadError(), "");
        ASSERT_EQ(aManager->GetProfileCount(), aCase.mCount + 1);
        EXPECT_EQ(aManager->GetCurrentName(), L"Newcomer");
        EXPECT_FALSE(aManager->GetCurrentProfile()->mTimedMode);
        EXPECT_TRUE(aManager->HasProfileNamed(aCase.mSome));
        EXPECT_EQ(aManager->GetProfileAt(0)->mLevel, aFirst.mLevel);
        EXPECT_EQ(aManager->GetProfileAt(0)->GetFlags(), aFirst.GetFlags());
        EXPECT_TRUE(mBoxes.empty());
        aManager.reset();
        std::remove(mFolder.Path("profiles.xml").c_str());
    }
}

// New players made one after another, as the new player dialog makes them,
// meet no failed save: the one that would take the room the others need to
// play on is refused with one message, and the file stays byte for byte.
// Every player made, grown then by long play, still saves and loads. A file
// from before the room was kept may hold more players than it admits: the
// message then still tells what to do, as more than one must go.
TEST_F(ProfileTest, PlayersMadeUntilOneIsRefusedAllSaveAndCanAllPlayLong)
{
    std::vector<std::wstring> aNames;
    std::string aBefore;
    {
        auto aManager = Open();
        int aNotices = 0;
        aManager->mPlayerChanged = [&aNotices] { aNotices++; };
        for (int i = 0;; i++)
        {
            ASSERT_LT(i, 5000);
            const std::wstring aName = L"Pip" + std::to_wstring(i);
            aBefore = mFolder.Read("profiles.xml");
            if (!aManager->CreateProfile(aName, i % 3 == 0))
                break;
            aNames.push_back(aName);
            ASSERT_EQ(aManager->GetFailedSaveCount(), 0) << i;
            ASSERT_TRUE(mBoxes.empty()) << i;
        }
        std::printf("%zu new players made before one was refused\n", aNames.size());
        EXPECT_EQ(aNotices, int(aNames.size()));
        EXPECT_EQ(mFolder.Read("profiles.xml"), aBefore);
        EXPECT_EQ(aManager->GetProfileCount(), int(aNames.size()));
        EXPECT_EQ(aManager->GetCurrentName(), aNames.back());
        ASSERT_EQ(mBoxes.size(), 1u);
        EXPECT_TRUE(Contains(mBoxes[0], L"was not made")) << WStringToString(mBoxes[0]);
        EXPECT_TRUE(Contains(mBoxes[0], L"Delete the players you no longer play until there is room")) << WStringToString(mBoxes[0]);
        EXPECT_EQ(aManager->GetFailedSaveCount(), 0);
    }
    EXPECT_EQ(mFolder.Read("profiles.xml"), aBefore);
    EXPECT_EQ(mBoxes.size(), 1u);
    EXPECT_GT(aNames.size(), 100u);

    CXmlNode aTree;
    aTree.mName = "root";
    aTree.AddAttribute("active_user", NameToSymbols(aNames.back()));
    for (size_t i = 0; i < aNames.size(); i++)
    {
        CPlayerProfile aPlayed(nullptr);
        PlayLong(aPlayed, int(i));
        aPlayed.mName = aNames[i];
        aPlayed.WriteXml(*aTree.AddChild("user"));
    }
    std::string anError;
    ASSERT_TRUE(SaveXmlFile(Folder() + L"profiles.xml", aTree, &anError, CUserManager::kFileBounds)) << anError;
    const std::string aGrown = mFolder.Read("profiles.xml");
    auto aManager = Open();
    EXPECT_EQ(aManager->GetLoadError(), "");
    ASSERT_EQ(aManager->GetProfileCount(), int(aNames.size()));
    EXPECT_EQ(aManager->GetCurrentName(), aNames.back());
    aManager->GetCurrentProfile()->AddMoney(10);
    EXPECT_EQ(aManager->GetFailedSaveCount(), 0);
    aManager.reset();
    EXPECT_EQ(mBoxes.size(), 1u);
    EXPECT_EQ(Open()->GetCurrentProfile()->mMoney, CPlayerProfile(nullptr).mMoney + 10);
    EXPECT_NE(mFolder.Read("profiles.xml"), aGrown);

    // An older file, written before the room was kept, with three players
    // more than the room admits: each refusal says to delete players until
    // there is room, and it takes four deletions before a newcomer is made.
    CXmlNode anOlder;
    anOlder.mName = "root";
    anOlder.AddAttribute("active_user", NameToSymbols(aNames.back()));
    std::vector<std::wstring> anOlderNames = aNames;
    for (int i = 0; i < 3; i++)
        anOlderNames.push_back(L"Old" + std::to_wstring(i));
    for (const std::wstring& aName : anOlderNames)
    {
        CPlayerProfile aPlayer(nullptr);
        aPlayer.mName = aName;
        aPlayer.WriteXml(*anOlder.AddChild("user"));
    }
    ASSERT_TRUE(SaveXmlFile(Folder() + L"profiles.xml", anOlder, &anError, CUserManager::kFileBounds)) << anError;
    mBoxes.clear();
    auto anOlderManager = Open();
    EXPECT_EQ(anOlderManager->GetLoadError(), "");
    ASSERT_EQ(anOlderManager->GetProfileCount(), int(anOlderNames.size()));
    int aDeleted = 0;
    while (!anOlderManager->CreateProfile(L"Newcomer", false))
    {
        ASSERT_LT(aDeleted, 10);
        ASSERT_EQ(mBoxes.size(), size_t(aDeleted + 1));
        EXPECT_TRUE(Contains(mBoxes.back(), L"Delete the players you no longer play until there is room"))
            << WStringToString(mBoxes.back());
        anOlderManager->DeleteProfile(anOlderNames[size_t(aDeleted)]);
        aDeleted++;
    }
    EXPECT_EQ(aDeleted, 4);
    EXPECT_EQ(anOlderManager->GetProfileCount(), int(aNames.size()));
    EXPECT_EQ(anOlderManager->GetCurrentName(), L"Newcomer");
}

// At each of the file's bounds: one player filled so far that a newcomer,
// once grown by long play, would be the first to pass the bound. The fill
// one short of it takes the newcomer, and that file with the newcomer played
// long still saves; the fill at it refuses the newcomer with one message,
// keeping every player and the file on disk byte for byte.
TEST_F(ProfileTest, ANewPlayerWithoutRoomToPlayOnIsRefusedAtEachBound)
{
    const CXmlBounds& aBounds = CUserManager::kFileBounds;
    struct Case
    {
        const char* mWhat;
        void (*mFill)(CPlayerProfile&, int);
        int mLeast; // a fill that takes a newcomer
        int mMost;  // a fill that takes none, though the file loads
        std::string mReason;
    } const kCases[] = {
        {"nodes",
         // Saved scenes with nothing in their lists: six elements and five
         // attributes each, so the nodes run out first.
         [](CPlayerProfile& theProfile, int theFill) {
             for (int i = 0; i < theFill; i++)
             {
                 CHoBoardInfo anInfo;
                 anInfo.mXml = FormatString("s%d", i);
                 theProfile.SetHoBoardInfo(anInfo);
             }
         },
         5430, 5455, "more than " + std::to_string(aBounds.mNodes) + " nodes in the file"},
        {"bytes",
         [](CPlayerProfile& theProfile, int theFill) {
             for (int i = 0; i < 69; i++)
                 theProfile.SetFlag(FormatString("log%02d", i), std::string(60000, 'k'));
             theProfile.SetFlag("last", std::string(size_t(theFill), 'k'));
         },
         34000, 34600, "larger than " + std::to_string(aBounds.mFileBytes) + " bytes"},
        {"attributes",
         // Lists of 400 names: attributes alone, without nodes, and within
         // what one element may hold.
         [](CPlayerProfile& theProfile, int theFill) {
             for (int aScene = 0; aScene <= 32; aScene++)
             {
                 CHoBoardInfo anInfo;
                 anInfo.mXml = FormatString("s%d", aScene);
                 const int aCount = aScene < 32 ? 400 : theFill;
                 for (int i = 0; i < aCount; i++)
                 {
                     anInfo.mCollectedNames.push_back("n");
                     if (aScene == 32)
                         continue;
                     anInfo.mEnabledZoneNames.push_back("e");
                     anInfo.mDisabledZoneNames.push_back("d");
                     anInfo.mOpenedObjectNames.push_back("o");
                     anInfo.mCollectedCoinIds.push_back(i);
                 }
                 theProfile.SetHoBoardInfo(anInfo);
             }
         },
         940, 1000, "more than " + std::to_string(aBounds.mAttributes) + " attributes in the file"},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mWhat);
        auto aTree = [&aCase](int theFill, bool theNewcomer, CXmlNode& theRoot) {
            theRoot.mName = "root";
            CPlayerProfile aProfile(nullptr);
            aProfile.mName = L"Wren";
            aCase.mFill(aProfile, theFill);
            theRoot.AddAttribute("active_user", NameToSymbols(theNewcomer ? L"Newcomer" : L"Wren"));
            aProfile.WriteXml(*theRoot.AddChild("user"));
            if (theNewcomer)
            {
                CPlayerProfile aLong(nullptr);
                PlayLong(aLong, 0);
                aLong.mName = L"Newcomer";
                aLong.WriteXml(*theRoot.AddChild("user"));
            }
        };
        // Whether a manager on the file filled so far makes the newcomer.
        auto aTakes = [&](int theFill) {
            CXmlNode aRoot;
            aTree(theFill, false, aRoot);
            std::string aText;
            EXPECT_EQ(PrintXmlTreeInBounds(aRoot, aText, aBounds), "") << theFill;
            mFolder.Write("profiles.xml", aText);
            mBoxes.clear();
            auto aManager = Open();
            EXPECT_EQ(aManager->GetLoadError(), "") << theFill;
            return aManager->CreateProfile(L"Newcomer", false);
        };
        int aLow = aCase.mLeast, aHigh = aCase.mMost;
        ASSERT_TRUE(aTakes(aLow));
        ASSERT_FALSE(aTakes(aHigh));
        while (aHigh - aLow > 1)
        {
            const int aMiddle = (aLow + aHigh) / 2;
            (aTakes(aMiddle) ? aLow : aHigh) = aMiddle;
        }
        std::printf("%s: a newcomer is taken up to a fill of %d\n", aCase.mWhat, aLow);

        // One short of the bound: the newcomer is made, and played long the
        // file still keeps every bound.
        ASSERT_TRUE(aTakes(aLow));
        EXPECT_TRUE(mBoxes.empty());
        {
            CXmlNode aGrown;
            aTree(aLow, true, aGrown);
            std::string aText;
            EXPECT_EQ(PrintXmlTreeInBounds(aGrown, aText, aBounds), "");
        }

        // At the bound: refused, told once, and nothing changed.
        CXmlNode aRoot;
        aTree(aHigh, false, aRoot);
        const std::string aFull = PrintXmlTree(aRoot);
        mFolder.Write("profiles.xml", aFull);
        mBoxes.clear();
        {
            auto aManager = Open();
            ASSERT_EQ(aManager->GetLoadError(), "");
            ASSERT_EQ(aManager->GetProfileCount(), 1);
            int aNotices = 0;
            aManager->mPlayerChanged = [&aNotices] { aNotices++; };
            EXPECT_FALSE(aManager->CreateProfile(L"Newcomer", false));
            EXPECT_EQ(aNotices, 0);
            EXPECT_EQ(aManager->GetProfileCount(), 1);
            EXPECT_EQ(aManager->GetCurrentName(), L"Wren");
            EXPECT_FALSE(aManager->HasProfileNamed(L"Newcomer"));
            EXPECT_EQ(mFolder.Read("profiles.xml"), aFull);
            ASSERT_EQ(mBoxes.size(), 1u);
            EXPECT_TRUE(Contains(mBoxes[0], L"was not made")) << WStringToString(mBoxes[0]);
            EXPECT_TRUE(Contains(mBoxes[0], StringToWString(aCase.mReason))) << WStringToString(mBoxes[0]);
            EXPECT_TRUE(Contains(mBoxes[0], L"Every player is kept")) << WStringToString(mBoxes[0]);
            EXPECT_TRUE(Contains(mBoxes[0], L"Delete the players you no longer play until there is room")) << WStringToString(mBoxes[0]);
            // Nothing else was refused: the players save as they stand.
            EXPECT_TRUE(aManager->Save());
            EXPECT_EQ(aManager->GetFailedSaveCount(), 0);
            EXPECT_EQ(mFolder.Read("profiles.xml"), aFull);
        }
        EXPECT_EQ(mBoxes.size(), 1u);
        EXPECT_EQ(mFolder.Read("profiles.xml"), aFull);
    }
}

TEST_F(ProfileTest, UnmovableDamagedFileBlocksSaving)
{
    // A damaged file that cannot be moved aside (every spare name is taken)
    // is left as it is, and nothing is saved over it in this run.
    mFolder.Write("profiles.xml", "<root>");
    mFolder.Write("profiles.xml.bad", "older");
    for (int i = 2; i < 1000; i++)
        mFolder.Write("profiles.xml.bad." + std::to_string(i), "older");
    {
        auto aManager = Open();
        EXPECT_TRUE(aManager->IsSaveBlocked());
        EXPECT_TRUE(aManager->GetKeptAsidePath().empty());
        aManager->CreateProfile(L"X", false);
        EXPECT_FALSE(aManager->Save());
    }
    ASSERT_EQ(mBoxes.size(), 1u);
    EXPECT_TRUE(Contains(mBoxes[0], L"nothing is saved")) << WStringToString(mBoxes[0]);
    EXPECT_EQ(mFolder.Read("profiles.xml"), "<root>");
    EXPECT_EQ(mFolder.Read("profiles.xml.bad"), "older");
}

// The saver keeps to the loader's bounds: a file of exactly the size bound
// loads again and saves; a change that would pass it is refused, the file on
// disk stays the last one that fits, and the player is told once.
TEST_F(ProfileTest, WhatIsSavedAtTheBoundLoadsAgainAndAChangePastItIsRefused)
{
    const std::string aPath = mFolder.Path("profiles.xml");
    // The file is built as the manager writes it, from a profile that saves
    // nothing itself, with flags of at most kPiece bytes (values have their
    // own bound) filling it to the byte.
    const size_t kPiece = 60000;
    CPlayerProfile aProfile(nullptr);
    aProfile.mName = L"Wren";
    auto aText = [&aProfile] {
        CXmlNode aRoot;
        aRoot.mName = "root";
        aRoot.AddAttribute("active_user", NameToSymbols(aProfile.mName));
        aProfile.WriteXml(*aRoot.AddChild("user"));
        return PrintXmlTree(aRoot);
    };
    auto aFlag = [](int i) { return FormatString("log%04d", i); };
    aProfile.SetFlag(aFlag(0), std::string(kPiece, 'k'));
    const size_t aOneFlagSize = aText().size();
    aProfile.SetFlag(aFlag(1), std::string(kPiece, 'k'));
    const size_t aFlagSize = aText().size() - aOneFlagSize;
    const size_t anOverhead = aFlagSize - kPiece;
    const size_t kBound = CUserManager::kFileBounds.mFileBytes;
    int aCount = static_cast<int>((kBound - aOneFlagSize) / aFlagSize) + 1;
    for (int i = 2; i < aCount; i++)
        aProfile.SetFlag(aFlag(i), std::string(kPiece, 'k'));
    size_t aRest = kBound - aText().size();
    if (aRest <= anOverhead)
    {
        aProfile.SetFlag(aFlag(0), std::string(kPiece - anOverhead - 1, 'k'));
        aRest += anOverhead + 1;
    }
    aProfile.SetFlag(aFlag(aCount), std::string(aRest - anOverhead, 'k'));
    const std::string aFull = aText();
    ASSERT_EQ(aFull.size(), kBound);
    mFolder.Write("profiles.xml", aFull);
    {
        auto aManager = Open();
        ASSERT_TRUE(aManager->GetKeptAsidePath().empty()) << aManager->GetLoadError();
        ASSERT_EQ(aManager->GetProfileCount(), 1);
        EXPECT_TRUE(aManager->Save());
        EXPECT_EQ(mFolder.Read("profiles.xml"), aFull);
        // One byte more would not load: it is not written, and the player
        // hears of it once, however often the game tries again.
        aManager->GetCurrentProfile()->SetFlag("more", "x");
        EXPECT_EQ(aManager->GetFailedSaveCount(), 1);
        EXPECT_FALSE(aManager->Save());
        aManager->GetCurrentProfile()->AddMoney(5);
        EXPECT_EQ(aManager->GetFailedSaveCount(), 3);
        EXPECT_EQ(Platform::GetFileSize(aPath), int64_t(kBound));
        ASSERT_EQ(mBoxes.size(), 1u);
        EXPECT_TRUE(Contains(mBoxes[0], L"Your progress can't be saved")) << WStringToString(mBoxes[0]);
        EXPECT_TRUE(Contains(mBoxes[0], L"larger than " + std::to_wstring(kBound) + L" bytes"))
            << WStringToString(mBoxes[0]);
        EXPECT_TRUE(Contains(mBoxes[0], Folder())) << WStringToString(mBoxes[0]);
        // What helps: a player fewer, and the next change is saved.
        EXPECT_TRUE(Contains(mBoxes[0], L"Deleting players")) << WStringToString(mBoxes[0]);
        EXPECT_TRUE(Contains(mBoxes[0], L"saves again at every change")) << WStringToString(mBoxes[0]);
    }
    EXPECT_EQ(mBoxes.size(), 1u); // nor again when the game closes
    auto aManager = Open();
    EXPECT_TRUE(aManager->GetKeptAsidePath().empty());
    ASSERT_EQ(aManager->GetProfileCount(), 1);
    EXPECT_EQ(aManager->GetCurrentProfile()->GetFlag(aFlag(1)), std::string(kPiece, 'k'));
    EXPECT_EQ(aManager->GetCurrentProfile()->GetFlag("more"), "");
    EXPECT_FALSE(Platform::FileExists(aPath + ".bad"));
}

TEST_F(ProfileTest, FailedSaveIsReported)
{
    auto aManager = std::make_unique<CUserManager>(StringToWString(mFolder.Path("file-not-folder")));
    mFolder.Write("file-not-folder", "x"); // the data folder is a file: nothing can be written
    EXPECT_TRUE(aManager->CreateProfile(L"A", false)); // play goes on in memory
    EXPECT_EQ(aManager->GetFailedSaveCount(), 1);
    EXPECT_FALSE(aManager->Save());
    EXPECT_EQ(aManager->GetFailedSaveCount(), 2);
    ASSERT_EQ(mBoxes.size(), 1u);
    EXPECT_TRUE(Contains(mBoxes[0], L"Your progress can't be saved")) << WStringToString(mBoxes[0]);
    EXPECT_TRUE(Contains(mBoxes[0], L"could not be written")) << WStringToString(mBoxes[0]);
    // What helps: room on the disk and a folder the game may write to.
    EXPECT_TRUE(Contains(mBoxes[0], L"free space")) << WStringToString(mBoxes[0]);
    EXPECT_TRUE(Contains(mBoxes[0], StringToWString(mFolder.Path("file-not-folder"))))
        << WStringToString(mBoxes[0]);
    EXPECT_FALSE(Contains(mBoxes[0], L"Deleting players")) << WStringToString(mBoxes[0]);
}

// A writer process changes and saves the profile as fast as it can and is
// killed at random moments; every kill leaves a file that loads whole, with
// no money lost that an earlier load had seen.
TEST_F(ProfileTest, KillDuringSavesLosesNothing)
{
    const std::wstring aName = L"\x041a\x0438\x0442";
    {
        auto aManager = Open();
        ASSERT_TRUE(aManager->CreateProfile(aName, false));
    }
    unsigned aSeed = static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr));
    SCOPED_TRACE(testing::Message() << "seed " << aSeed);
    std::mt19937 aRandom(aSeed);
    int aLastMoney = 250;
    for (int aRound = 0; aRound < 25; aRound++)
    {
        // The writer says when its first change is saved: the kill comes
        // after that, at a random moment, however slow the machine is.
        int aProgress[2];
        ASSERT_EQ(pipe(aProgress), 0);
        pid_t aChild = fork();
        ASSERT_GE(aChild, 0);
        if (aChild == 0)
        {
            close(aProgress[0]);
            CUserManager aManager(Folder());
            CPlayerProfile* p = aManager.GetCurrentProfile();
            if (p == nullptr || aManager.GetCurrentName() != aName)
                _exit(3);
            for (int i = 0; i < 100000; i++)
            {
                p->AddMoney(1);
                p->SetFlag("round", std::to_string(i));
                if (i == 0 && write(aProgress[1], "s", 1) != 1)
                    _exit(4);
            }
            _exit(0);
        }
        close(aProgress[1]);
        char aSaved = 0;
        const bool aStarted = read(aProgress[0], &aSaved, 1) == 1;
        close(aProgress[0]);
        if (aStarted)
            usleep(1000 + aRandom() % 30000);
        kill(aChild, SIGKILL);
        int aStatus = 0;
        waitpid(aChild, &aStatus, 0);
        ASSERT_TRUE(WIFSIGNALED(aStatus)) << "writer ended by itself with " << WEXITSTATUS(aStatus);

        auto aManager = Open();
        ASSERT_TRUE(aManager->GetKeptAsidePath().empty()) << "round " << aRound;
        ASSERT_EQ(aManager->GetProfileCount(), 1);
        ASSERT_EQ(aManager->GetCurrentName(), aName);
        int aMoney = aManager->GetCurrentProfile()->mMoney;
        EXPECT_GE(aMoney, aLastMoney);
        aLastMoney = aMoney;
    }
    EXPECT_GT(aLastMoney, 250);
    // Temporary files of interrupted saves are gone after the next save.
    for (const auto& anEntry : std::filesystem::directory_iterator(mFolder.Root()))
        EXPECT_EQ(anEntry.path().filename().string().find(".profiles.xml.tmp-"), std::string::npos)
            << anEntry.path();
}

} // namespace
