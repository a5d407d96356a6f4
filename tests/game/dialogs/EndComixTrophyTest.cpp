// The end comic (the credits' scroll, the veil that follows them, the scene
// moved onto the dialog and the notice at deletion) and the trophy room
// ("cups_info.xml", the won cups, the description box, a cup's level started
// again).
#include "DialogTestSupport.h"
#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"
#include "game/dialogs/EndComixDialog.h"
#include "game/dialogs/TrophyRoomDialog.h"
#include "game/scene/DrawableObject.h"

namespace DialogTest
{
namespace
{

// The end comic's fixture: its pictures and scene file in the cache and the scratch folder, and
// three credit lines in the global gCredits, which TearDown restores.
class EndComixTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // At 800 by 768 the dialog fills the 768-pixel height, so it sits at y 0. It is centred at
        // x (1024 − 800) / 2 = 112.
        Picture("images/end_comix/background", 800, 768);
        Picture("images/end_comix/scene", 780, 580);
        Picture("images/end_comix/picture_black", 780, 580, 0xFF000000);
        Picture("images/interface/stats_screen/cont_button", 170, 50);
        // The scene file's path follows the background's name. It places both objects at 9 9, with
        // the black picture drawn over the scene picture by its render queue.
        WriteFile("data/end_comix/background.xml",
                  "<scene><Object image=\"images/end_comix/scene\" pos=\"9 9\"/>"
                  "<Object image=\"images/end_comix/picture_black\" pos=\"9 9\" render_queue=\"10\"/></scene>");
        mOldCredits = gCredits;
        // Three lines, the middle one empty. GetCreditsEnd below counts all three.
        gCredits = {L"ZELK", L"", L"Thank you for playing!"};
    }
    void TearDown() override
    {
        // The globals are put back before the base fixture destroys the application.
        gCredits = mOldCredits;
        DialogFixture::TearDown();
    }
    CEndComixDialog* Open()
    {
        return dynamic_cast<CEndComixDialog*>(mBoard->Open(DialogId::EndComix, "images/end_comix/background"));
    }
    std::vector<std::wstring> mOldCredits;
};

TEST_F(EndComixTest, TheCreditsRiseFromBelowTheFrameAndTheVeilFollowsThem)
{
    CEndComixDialog* aComix = Open();
    ASSERT_NE(aComix, nullptr);
    EXPECT_FALSE(aComix->IsModal());
    EXPECT_EQ(aComix->mY, 0);
    // The credits start 25 pixels below the 768-pixel frame.
    EXPECT_FLOAT_EQ(aComix->GetCreditsPosition(), 768 + 25);
    Steps(aComix, 81); // nothing scrolls during the zoom
    EXPECT_FLOAT_EQ(aComix->GetCreditsPosition(), 793);
    // The loop counts steps until the veil starts. The 5000 cap turns a veil that never comes into
    // a failed expectation instead of an endless loop. (793 − 600) / 12 ≈ 16.1 s, and 1610 steps
    // for it means each Update advances 10 ms.
    int aStep = 0;
    while (aComix->GetVeilAlpha() == 0 && aStep < 5000)
    {
        aComix->Update();
        aStep++;
    }
    // 12 design pixels a second: below 600 after about 16 s.
    EXPECT_NEAR(aStep, 1610, 5);
    EXPECT_LT(aComix->GetCreditsPosition(), 600);
    // 400 steps later the veil holds at 155, and that value is the alpha of the black scene
    // object.
    Steps(aComix, 400);
    EXPECT_FLOAT_EQ(aComix->GetVeilAlpha(), 155);
    EXPECT_EQ(aComix->GetScene()->FindObject("picture_black")->GetAlpha(), 155);
    // The credits stop once the last line has passed the top; the veil lifts.
    Steps(aComix, 10000);
    EXPECT_FLOAT_EQ(aComix->GetCreditsPosition(), aComix->GetCreditsEnd());
    // 28 pixels for each of the three lines, so the end is −84 − 384 = −468.
    EXPECT_FLOAT_EQ(aComix->GetCreditsEnd(), -(28 * 3) - 384);
    EXPECT_EQ(aComix->GetVeilAlpha(), 0);
}

TEST_F(EndComixTest, ASecondResizeMovesTheSceneOnlyByTheChange)
{
    CEndComixDialog* aComix = Open();
    CDrawableObject* aScene = aComix->GetScene()->FindObject("scene");
    ASSERT_NE(aScene, nullptr);
    // 112 is the dialog's centred x, and 9 is the object's position in the scene file.
    EXPECT_FLOAT_EQ(aScene->GetTopLeft().x, 112 + 9);
    aComix->Resize(150, 0, 800, 768);
    EXPECT_FLOAT_EQ(aScene->GetTopLeft().x, 150 + 9);
    // Resizing a second time to the same place leaves the scene where it is. The scene moves only
    // by the change in the dialog's position, not by the whole position again.
    aComix->Resize(150, 0, 800, 768);
    EXPECT_FLOAT_EQ(aScene->GetTopLeft().x, 150 + 9);
}

TEST_F(EndComixTest, TheStoreHearsOfTheEndOnlyWhenTheDialogIsDeleted)
{
    CEndComixDialog* aComix = Open();
    Steps(aComix, 81);
    // Button 1 starts the close, and the second 81 steps let it finish. The notice to the board
    // then waits for the deferred deletion.
    Press(aComix, 1);
    Steps(aComix, 81);
    EXPECT_EQ(mApp->FindDialog(DialogId::EndComix), nullptr);
    EXPECT_TRUE(mLog.empty());
    mApp->ProcessDeferredDeletes();
    EXPECT_EQ(mLog, (Log{"minigame end_comix"}));
    // Replaced by another: the old one's notice comes with its deletion too.
    Open();
    // The second Open replaces the first, so the replaced dialog is queued for deletion and adds
    // exactly one more notice.
    Open();
    mApp->ProcessDeferredDeletes();
    EXPECT_EQ(mLog, (Log{"minigame end_comix", "minigame end_comix"}));
}

// --- trophy room --------------------------------------------------------------------

TEST(CupsInfoTest, EntriesReadWithTheirDefaultsAndLaterOnesReplaceEarlierOnes)
{
    // The later "cup_1" entry replaces 72 for 70. A Cup without an image is keyed by "", and
    // "cup_2" without text gets −1. The second Texts block is not read, since "cup_9" is absent.
    // Level entries follow the same rules, with a missing xml read as "". sizeof − 1 leaves out
    // the terminating NUL.
    const char kText[] = "<cups><Texts><Cup image=\"cup_1\" text=\"70\"/><Cup text=\"71\"/>"
                         "<Cup image=\"cup_2\"/><Cup image=\"cup_1\" text=\"72\"/></Texts>"
                         "<Texts><Cup image=\"cup_9\" text=\"1\"/></Texts>"
                         "<Cup_levels><Cup name=\"cup_1\" xml=\"a.xml\"/><Cup xml=\"b.xml\"/>"
                         "<Cup name=\"cup_1\" xml=\"c.xml\"/><Cup name=\"cup_3\"/></Cup_levels></cups>";
    std::unique_ptr<Vorn::CXmlNode> aRoot = Vorn::ParseXmlText(kText, sizeof(kText) - 1);
    Vorn::CupsInfo anInfo = Vorn::ReadCupsInfo(aRoot.get());
    EXPECT_EQ(anInfo.mTextIds, (std::map<std::string, int>{{"cup_1", 72}, {"", 71}, {"cup_2", -1}}));
    EXPECT_EQ(anInfo.mLevels,
              (std::map<std::string, std::string>{{"cup_1", "c.xml"}, {"", "b.xml"}, {"cup_3", ""}}));
    EXPECT_TRUE(Vorn::ReadCupsInfo(nullptr).mTextIds.empty());
}

TEST(CupsInfoTest, AClickedObjectStandsForTheCupNamedBeforeItsLastUnderscore)
{
    // The cases fix the rule. "cup_" with one number stays whole, and a further underscore cuts
    // off the suffix. "xcup_2" is cut at its underscore, while "cup", "cup_" and "shelf" give the
    // empty string.
    struct Case
    {
        const char* mObject;
        const char* mCup;
    } const kCases[] = {{"cup_8_gold", "cup_8"}, {"cup_8", "cup_8"}, {"cup_", ""},   {"shelf", ""},
                        {"cup_1_silver", "cup_1"}, {"cup", ""},     {"xcup_2", "xcup"}};
    for (const Case& c : kCases)
        EXPECT_EQ(Vorn::CTrophyRoomDialog::CupNameOf(c.mObject), c.mCup) << c.mObject;
}

class TrophyRoomTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Picture("images/interface/trophy_room_screen/trophyroom_background", 900, 700);
        Picture("images/interface/stats_screen/cont_button", 170, 50);
        Picture("images/store/desc_back", 240, 210);
        // Every cup has its plain, hover, gold and silver pictures.
        for (int n = 1; n <= 8; n++)
        {
            std::string aBase = "images/trophy_room/cup_" + std::to_string(n);
            for (const char* aForm : {"", "_over", "_gold", "_silver"})
                Picture(aBase + aForm, 100, 130);
        }
        // Only cup 8 has a gold hover picture.
        Picture("images/trophy_room/cup_8_gold_over", 100, 130);
        std::string aScene = "<scene>";
        for (int n = 1; n <= 8; n++)
            aScene += "<Object image=\"images/trophy_room/cup_" + std::to_string(n) + "\" pos=\"" +
                      std::to_string(n == 8 ? 790 : 100 * n) + " 150\"/>";
        WriteFile("data/levels/trophy_room/trophy_room.xml", aScene + "</scene>");
        // "cup_2" has a text but no level, and "cup_missing" matches no object.
        WriteFile("data/levels/trophy_room/cups_info.xml",
                  "<cups><Texts><Cup image=\"cup_1\" text=\"70\"/><Cup image=\"cup_2\" text=\"71\"/>"
                  "<Cup image=\"cup_3\" text=\"72\"/><Cup image=\"cup_8\" text=\"73\"/>"
                  "<Cup image=\"cup_missing\" text=\"74\"/></Texts>"
                  "<Cup_levels><Cup name=\"cup_1\" xml=\"data/levels/one.xml\"/>"
                  "<Cup name=\"cup_3\" xml=\"data/levels/three.xml\"/>"
                  "<Cup name=\"cup_8\" xml=\"data/levels/eight.xml\"/></Cup_levels></cups>");
        // Only texts 70 and 71 are loaded, so "cup_3", "cup_8" and "cup_missing" have no loaded
        // text.
        mApp->GetTexts()->LoadText(L"70 The first cup.\n71 The second cup.\n");
    }
    CTrophyRoomDialog* Open()
    {
        mApp->ShowTrophyRoomDialog();
        return dynamic_cast<CTrophyRoomDialog*>(mApp->FindDialog(DialogId::TrophyRoom));
    }
    // Cups are found by name prefix, because a won cup's object is renamed with its metal suffix.
    CDrawableObject* Cup(CTrophyRoomDialog* theRoom, int n)
    {
        for (CDrawableObject* anObject : theRoom->GetScene()->GetObjects())
            if (anObject->GetName().rfind("cup_" + std::to_string(n), 0) == 0)
                return anObject;
        return nullptr;
    }
    // A click on a cup's middle, local to the dialog.
    void Click(CTrophyRoomDialog* theRoom, int n, int theCode)
    {
        // The point 50, 60 lies inside the cup's 100 by 130 picture. The dialog's position is
        // subtracted because MouseDown takes local coordinates. In these tests code 1 clicks and
        // −1 and 2 are ignored.
        Vector2 p = Cup(theRoom, n)->GetTopLeft();
        theRoom->MouseDown(int(p.x) + 50 - theRoom->mX, int(p.y) + 60 - theRoom->mY, theCode);
    }
};

TEST_F(TrophyRoomTest, WonCupsShowTheirMetalPresentsKeepTheirPictureAndEmptyOnesNoBox)
{
    CPlayerProfile* aProfile = MakeProfile();
    aProfile->AwardCup("cup_1", "gold");
    aProfile->AwardCup("cup_2", "present");
    // The store's cup is awarded as bronze but shown as gold below.
    aProfile->AwardCup("8", "bronze");
    CTrophyRoomDialog* aRoom = Open();
    ASSERT_NE(aRoom, nullptr);
    // (1024 − 900) / 2 = 62.
    EXPECT_EQ(aRoom->mX, 62); // centred on the 1024 design width
    EXPECT_EQ(Cup(aRoom, 1)->GetName(), "cup_1_gold");
    // A "present" award leaves the name, and so the picture, unchanged.
    EXPECT_EQ(Cup(aRoom, 2)->GetName(), "cup_2");
    EXPECT_EQ(Cup(aRoom, 3)->GetName(), "cup_3");
    // The store's cups show in gold whatever they hold, with the gold glow.
    EXPECT_EQ(Cup(aRoom, 8)->GetName(), "cup_8_gold");
    EXPECT_EQ(Cup(aRoom, 8)->GetHoverImage(), mApp->GetImage("images/trophy_room/cup_8_gold_over"));
    EXPECT_EQ(Cup(aRoom, 1)->GetHoverImage(), mApp->GetImage("images/trophy_room/cup_1_over"));
    EXPECT_EQ(aRoom->GetDescriptions().at("cup_1"), L"The first cup.");
    // The description entry exists even though text 74 was never loaded.
    EXPECT_EQ(aRoom->GetDescriptions().count("cup_missing"), 1u);
    // The scene lies on the dialog: the objects moved by its position.
    EXPECT_FLOAT_EQ(Cup(aRoom, 1)->GetTopLeft().x, 100 + 62);
}

TEST_F(TrophyRoomTest, ClickingAWonCupStartsItsLevelAfterTheCloseZoom)
{
    CPlayerProfile* aProfile = MakeProfile();
    aProfile->AwardCup("cup_1", "gold");
    aProfile->AwardCup("cup_3", "present");
    CTrophyRoomDialog* aRoom = Open();
    // After 20 steps the open zoom is still running.
    Steps(aRoom, 20);
    // Right and double clicks do nothing; neither does a cup not won.
    Click(aRoom, 1, -1);
    Click(aRoom, 1, 2);
    Click(aRoom, 2, 1);
    EXPECT_FALSE(aRoom->IsClosing());
    // A click during the open zoom starts the close at once, silently.
    Click(aRoom, 1, 1);
    EXPECT_TRUE(aRoom->IsClosing());
    EXPECT_EQ(aRoom->GetLevelToStart(), "data/levels/one.xml");
    EXPECT_TRUE(mSounds.empty());
    // A later click replaces the choice and starts the zoom again.
    Steps(aRoom, 40);
    Click(aRoom, 3, 1);
    EXPECT_EQ(aRoom->GetLevelToStart(), "data/levels/three.xml");
    EXPECT_EQ(aRoom->GetZoomTime(), 0.0f);
    Steps(aRoom, 81);
    EXPECT_EQ(aProfile->GetFlag("level_started_from"), "trophy_room");
    // There is no " relax" suffix because the default profile is in timed mode.
    EXPECT_EQ(mLog, (Log{"level data/levels/three.xml"}));
}

TEST_F(TrophyRoomTest, TheGoldPictureOfACupStandsForItsName)
{
    CPlayerProfile* aProfile = MakeProfile();
    aProfile->AwardCup("cup_8", "gold"); // the stored flag "cup_cup_8"
    // Both awards are needed here: "cup_8" alone stores a different flag, while "8" makes the
    // object "cup_8_gold", whose cup name still finds the "cup_8" level.
    aProfile->AwardCup("8", "gold");
    CTrophyRoomDialog* aRoom = Open();
    ASSERT_EQ(Cup(aRoom, 8)->GetName(), "cup_8_gold");
    Steps(aRoom, 81);
    Click(aRoom, 8, 1);
    EXPECT_EQ(aRoom->GetLevelToStart(), "data/levels/eight.xml");
}

TEST_F(TrophyRoomTest, ASecondResizeMovesTheShelvesOnlyByTheChange)
{
    CTrophyRoomDialog* aRoom = Open();
    aRoom->Resize(100, 40, 900, 700);
    aRoom->Resize(100, 40, 900, 700);
    EXPECT_FLOAT_EQ(Cup(aRoom, 1)->GetTopLeft().x, 100 + 100);
    EXPECT_FLOAT_EQ(Cup(aRoom, 1)->GetTopLeft().y, 40 + 150);
    // 450 is half the 900-pixel width and 85 is half the 170-pixel button.
    EXPECT_EQ(aRoom->GetButton(1)->mX, 100 + 450 - 85 + 2);
}

TEST_F(TrophyRoomTest, TheContinueButtonLeadsNowhere)
{
    MakeProfile();
    CTrophyRoomDialog* aRoom = Open();
    Steps(aRoom, 81);
    Press(aRoom, 1);
    Steps(aRoom, 81);
    EXPECT_EQ(mApp->FindDialog(DialogId::TrophyRoom), nullptr);
    // The room closes with no call on the board.
    EXPECT_TRUE(mLog.empty());
}

TEST_F(TrophyRoomTest, TheBoxOpensBesideTheCupAndOnItsLeftNearTheRightEdge)
{
    MakeProfile()->AwardCup("cup_1", "gold");
    CTrophyRoomDialog* aRoom = Open();
    Rect aBox;
    ASSERT_TRUE(aRoom->GetBoxRect(*Cup(aRoom, 1), aBox));
    // The box sits right of the cup at 100 + 100, centred on its height: 150 − 40 = 110.
    EXPECT_EQ(aBox, Rect(100 + 100, 150 - (210 - 130) / 2, 240, 210));
    ASSERT_TRUE(aRoom->GetBoxRect(*Cup(aRoom, 8), aBox));
    EXPECT_EQ(aBox.mX, 790 - 240); // 62 + 890 + 240 would pass 1024
}

TEST_F(TrophyRoomTest, WithoutCupsInfoNothingCanBeClickedAndWithoutFocusTheSceneStops)
{
    // A truncated file gives no descriptions and no levels.
    WriteFile("data/levels/trophy_room/cups_info.xml", "<cups><Texts");
    MakeProfile()->AwardCup("cup_1", "gold");
    CTrophyRoomDialog* aRoom = Open();
    EXPECT_TRUE(aRoom->GetDescriptions().empty());
    EXPECT_EQ(Cup(aRoom, 1)->GetName(), "cup_1"); // nothing named, nothing changed
    Steps(aRoom, 81);
    Click(aRoom, 1, 1);
    EXPECT_FALSE(aRoom->IsClosing());
    // Without focus the zoom stays at 0 after a press and 100 steps, although it had advanced
    // before.
    mApp->mHasFocus = false;
    float aTime = aRoom->GetZoomTime();
    Press(aRoom, 1);
    Steps(aRoom, 100);
    EXPECT_EQ(aRoom->GetZoomTime(), 0.0f);
    EXPECT_NE(aTime, 0.0f);
}

} // namespace
} // namespace DialogTest
