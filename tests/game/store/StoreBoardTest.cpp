// The store board's own cycle: the keeper's poses and the keeper at the
// central table, coins paying on arrival, the start button's glint, the
// choice of the next level, Escape, and item scenes drawn over their anchors.
#include <cstring>

#include "StoreTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "game/scene/FlyingSprites.h"
#include "game/scene/SceneServices.h"
#include "game/scene/TutorialGuide.h"

namespace StoreTest
{
namespace
{

// Adds to the store fixture the keeper pictures, the three central-table variant scenes and a
// lookup of the keeper inside each scene; each test writes its files first, then opens the store
// and advances it with Steps, which run 100 to the second here.
class StoreBoardTest : public StoreFixture
{
protected:
    // Keeper pictures: the guided-mode figure's poses and the table poses.
    void KeeperPictures(int theAlone, int theCompany)
    {
        // The five guided-mode poses are written whatever the counts, so KeeperPictures(0, 0)
        // still gives the standing keeper every pose it uses.
        for (const char* aName : {"morvin_1", "morvin_2", "morvin_stay_1", "morvin_stay_2", "morvin_stay_3"})
            Picture(std::string("images/store/persons/morvin_tutorial/") + aName, 10, 10);
        // Numbered from 1 up to the count inclusive; a count of 0 writes no table pose of that
        // kind.
        for (int i = 1; i <= theAlone; i++)
            Picture("images/store/persons/morvin_central_table/morvin_alone_" + std::to_string(i), 10, 10);
        for (int i = 1; i <= theCompany; i++)
            Picture("images/store/persons/morvin_central_table/morvin_" + std::to_string(i), 10, 10);
    }
    // Writes one 100x50 table picture and scenes central_table_1_1 to central_table_3_1, each
    // holding the alone keeper at 0,0, so every variant has a keeper for TableKeeper to find.
    void CentralTableScenes()
    {
        Picture("images/store/central_table/central_table_1_1", 100, 50);
        for (int v = 1; v <= 3; v++)
            mFolder.Write("data/levels/store/central_table_" + std::to_string(v) + "_1.xml",
                          "<scene>" + Object("images/store/persons/morvin_central_table/morvin_alone_1", 0, 0) +
                              "</scene>");
        // Runs after the writes, so the three scene files exist when the boards are loaded into
        // gStoreItemBoards.
        LoadStoreItemBoards();
    }
    CDrawableObject* TableKeeper(int v)
    {
        // The keeper's name changes with each pose, so a substring match on "morvin" finds it
        // whatever pose it is in.
        return gStoreItemBoards["central_table_" + std::to_string(v) + "_1"]->FindObjectNameContaining("morvin");
    }
};

TEST_F(StoreBoardTest, TheKeeperGreetsFirstThenStands)
{
    // Only the guided poses: with no table pose and no bought table, the keeper stands on the
    // store floor.
    KeeperPictures(0, 0);
    Groups({"central_table", "g"}, {100});
    WriteStore("");
    MakeProfile(100);
    OpenStore();
    CDrawableObject* aKeeper = mStore->GetStoreKeeper();
    ASSERT_NE(aKeeper, nullptr) << "without a central table the keeper stands in the store";
    // 755,645 is the standing keeper's centre; the central-table guide test checks the same x.
    EXPECT_FLOAT_EQ(aKeeper->GetCentre().x, 755);
    EXPECT_FLOAT_EQ(aKeeper->GetCentre().y, 645);
    std::set<std::string> aGreetings, aStanding;
    // Starting from the first pose means only real changes are counted, not the opening picture.
    std::string aLast = aKeeper->GetName();
    int aChanges = 0;
    // The standing poses are drawn at random every 3 to 5 s: a minute shows
    // each of them whatever the generator's state; the changes are counted
    // over the first 20 s.
    for (int i = 0; i < 8000; i++)
    {
        // 8000 steps are 80 s, long enough for the random standing poses to show all three.
        Steps(1);
        if (aKeeper->GetName() == aLast)
            continue;
        // Only changes in the first 2000 steps, that is the first 20 s, count toward the bounds
        // checked below.
        aChanges += i < 2000 ? 1 : 0;
        // Changes made up to just past 10 s in the store are greetings; later ones are standing
        // poses.
        aLast = aKeeper->GetName();
        (mStore->GetTimeInStore() <= 10.01f ? aGreetings : aStanding).insert(aLast);
    }
    EXPECT_EQ(aGreetings, (std::set<std::string>{"morvin_1", "morvin_2"}));
    EXPECT_EQ(aStanding, (std::set<std::string>{"morvin_stay_1", "morvin_stay_2", "morvin_stay_3"}));
    // Every 0.5 to 1 s for 10 s, then every 3 to 5 s for 10 s: 12 to 24 changes.
    EXPECT_GE(aChanges, 12);
    // Worked bound: 10 s at 0.5 to 1 s gives 10 to 20 changes, 10 s at 3 to 5 s gives 2 to 3, so
    // 12 to 23; 24 leaves one change of slack.
    EXPECT_LE(aChanges, 24);
}

TEST_F(StoreBoardTest, TheTableKeeperFollowsTheCentralPlace)
{
    // Four alone poses and three company poses, so the alone and company prefixes can be told
    // apart.
    KeeperPictures(4, 3);
    Picture("images/p/central_table/ann", 10, 10);
    mFolder.Write("images/p/central_table/ann.png", "");
    const char* kPoints = "<p><c path=\"images/p/central_table\"/></p>";
    std::unique_ptr<CXmlNode> aPoints = ParseXmlText(kPoints, strlen(kPoints));
    // The point list names the central-table path with its visitor picture, read before the store
    // opens so gCentralTablePoint can show and reset a visitor below.
    ReadPersonPoints(aPoints.get());
    Groups({"central_table"}, {100});
    CentralTableScenes();
    WriteStore(Object("images/store/central_table/central_table_1_1", 300, 300));
    MakeProfile(100)->SetPurchase("central_table", 1, 100);
    OpenStore();
    // With the table bought, the store has no standing keeper: the keeper lives only in the table
    // scenes.
    EXPECT_EQ(mStore->GetStoreKeeper(), nullptr);
    // A pose comes after the first interval of 5 s, from the alone poses.
    Steps(501);
    // Steps(501) is the 5 s first interval plus one step. rfind with position 0 is a starts-with
    // test.
    std::string anAlone = TableKeeper(1)->GetName();
    EXPECT_EQ(anAlone.rfind("morvin_alone_", 0), 0u) << anAlone;
    EXPECT_EQ(TableKeeper(3)->GetName(), anAlone) << "all three tables change together";

    // A visitor arriving changes the pose at once, to a company pose.
    gCentralTablePoint->Show(0);
    // The pose changes on the very next step, without waiting for the interval to run out.
    Steps(1);
    std::string aCompany = TableKeeper(1)->GetName();
    // npos here together with the "morvin_" prefix below means a company pose, not an alone one.
    EXPECT_EQ(aCompany.rfind("morvin_alone_", 0), std::string::npos) << aCompany;
    EXPECT_EQ(aCompany.rfind("morvin_", 0), 0u);
    // Leaving, at once to an alone pose.
    gCentralTablePoint->Reset();
    // Variant 2 is checked here, showing the reset reaches the other scenes too.
    Steps(1);
    EXPECT_EQ(TableKeeper(2)->GetName().rfind("morvin_alone_", 0), 0u);
}

TEST_F(StoreBoardTest, TheTableKeepersFaceASpeakingGuideOnce)
{
    // One company pose and four alone poses; the guide pose expected below is alone_4, the last of
    // them.
    KeeperPictures(4, 1);
    Groups({"central_table"}, {100});
    CentralTableScenes();
    mFolder.Write("data/guide.xml", "<guide><phrases><phrase text=\"1\" show_time=\"100\"/></phrases></guide>");
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(100);
    aProfile->SetPurchase("central_table", 1, 100);
    // The pending dialog opens as the guide when the store opens and is then cleared from the
    // profile.
    aProfile->SetPendingDialog("data/guide.xml");
    OpenStore();
    ASSERT_NE(mStore->GetGuide(), nullptr);
    EXPECT_TRUE(aProfile->GetPendingDialog().empty()) << "shown once";
    Steps(1);
    EXPECT_EQ(TableKeeper(1)->GetName(), "morvin_alone_4");
    // Forcing another pose by hand: if the store kept reapplying the facing pose, alone_4 would
    // come back within 50 steps.
    TableKeeper(1)->ChangeImage("morvin_alone_2", false, false, true, 0, true);
    Steps(50);
    EXPECT_EQ(TableKeeper(1)->GetName(), "morvin_alone_2") << "only once while the guide speaks";
}

TEST_F(StoreBoardTest, CoinsPayOneEachOnArrival)
{
    Picture("images/store/coin", 20, 20);
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(10);
    OpenStore();
    // Each coin counts as a visitor at once, while payment waits for the coin to land.
    mStore->AddCoinFly();
    mStore->AddCoinFly();
    EXPECT_EQ(gVisitorCount, 2);
    EXPECT_EQ(aProfile->mMoney, 10) << "nothing when a coin starts";
    // The flight takes 158 steps: after 157 both coins are still in the air, and on the next step
    // each pays 1, taking 10 to 12.
    Steps(157);
    EXPECT_EQ(aProfile->mMoney, 10);
    EXPECT_EQ(mStore->GetCoinFlies().size(), 2u);
    Steps(1);
    EXPECT_EQ(aProfile->mMoney, 12);
    EXPECT_TRUE(mStore->GetCoinFlies().empty());
    // mDrawMoney, the shown counter, catches up with mMoney within 10 steps.
    Steps(10);
    EXPECT_EQ(aProfile->mDrawMoney, 12) << "the counter follows";

    // Coins still flying when the store goes are not paid.
    mStore->AddCoinFly();
    // This third coin is 5 steps into its flight when the store level is loaded again, so its coin
    // is never added.
    Steps(5);
    WriteStore("");
    mApp->LoadLevel("data/levels/store/store.xml");
    EXPECT_EQ(aProfile->mMoney, 12);
}

TEST_F(StoreBoardTest, TheStartButtonGlintsOneSecondInFifteen)
{
    // A green 60x20 button and a white 10x30 glint; the glint is taller than the button.
    Picture("images/store/start_btn", 60, 20, 0xFF208020);
    Picture("images/store/start_btn_blink", 10, 30, 0xFFFFFFFF);
    WriteStore("");
    MakeProfile(10);
    OpenStore();
    // 25 frames make one second of glint at 25 frames a second.
    ASSERT_EQ(CStoreBoard::GetStartButtonBlinkFrames().size(), 25u);
    // The glint sweeps across the button: its lit columns move right.
    auto LitMiddle = [](Image* theFrame) {
        // Mean x of the pixels whose colour bits are not zero, alpha ignored; -1 when the frame
        // has no lit pixel.
        auto* aFrame = static_cast<MemoryImage*>(theFrame);
        long aSum = 0, aCount = 0;
        for (int y = 0; y < aFrame->mHeight; y++)
            for (int x = 0; x < aFrame->mWidth; x++)
                if ((aFrame->GetPixels()[y * aFrame->mWidth + x] & 0xFFFFFF) != 0)
                {
                    aSum += x;
                    aCount++;
                }
        return aCount > 0 ? static_cast<int>(aSum / aCount) : -1;
    };
    const auto& aFrames = CStoreBoard::GetStartButtonBlinkFrames();
    // The frames take the button's width of 60, not the glint's 10.
    EXPECT_EQ(aFrames[0]->mWidth, 60);
    EXPECT_LT(LitMiddle(aFrames[6]), LitMiddle(aFrames[12]));
    EXPECT_LT(LitMiddle(aFrames[12]), LitMiddle(aFrames[18]));
    // The counter starts at 100, above the 25 glint frames, so nothing is drawn at first.
    EXPECT_EQ(mStore->GetGlintFrame(), 100);
    // 25 frames a second from 100 up to 375, then from 0: the first glint
    // comes after 11 s, then one second in every 15.
    int aShown = 0, aFirst = -1;
    // Worked: 100 to 375 at 25 frames a second is 275 frames, 11 s or 1100 steps; the wrap to 0
    // shows frames 0 to 24 for one second, and the full cycle of 375 frames is 15 s. Over 30 s the
    // glint shows at 11 to 12 s and 26 to 27 s, 200 steps in all.
    for (int i = 1; i <= 3000; i++)
    {
        Steps(1);
        if (mStore->GetGlintFrame() < 25)
        {
            aShown++;
            if (aFirst < 0)
                aFirst = i;
        }
    }
    EXPECT_NEAR(aFirst, 1100, 2);
    EXPECT_NEAR(aShown, 200, 4);
    // Drawn additively over the button while it runs.
    auto Brightness = [this]() {
        // Sums the low byte of each pixel over the 60x20 rectangle where the button sits on a
        // 200-wide, 800-high screen; the white glint raises that byte far above the button's
        // green.
        MemoryImage aScreen;
        DrawScreen(aScreen, 200, 800);
        long aSum = 0;
        for (int y = 669; y < 689; y++)
            for (int x = 12; x < 72; x++)
                aSum += aScreen.GetPixels()[y * 200 + x] & 0xFF;
        return aSum;
    };
    while (mStore->GetGlintFrame() < 12 || mStore->GetGlintFrame() > 13)
        Steps(1);
    // Taken while the counter is at frame 12 or 13, the middle of the sweep; 100 steps later it is
    // past frame 25 and no glint is drawn.
    long aLit = Brightness();
    Steps(100);
    EXPECT_GT(aLit, Brightness() + 1000);
    // Hiding the button puts the counter back to 100 on the next step, restarting the 11 s wait.
    mStore->GetStartButton()->mMouseVisible = false;
    Steps(1);
    EXPECT_EQ(mStore->GetGlintFrame(), 100);
}

TEST_F(StoreBoardTest, TheNextLevelComesFromTheListsOrTheMainMenu)
{
    WriteStore("");
    CPlayerProfile* aProfile = MakeProfile(10);
    OpenStore();
    // mLevel is the profile's level index, mEnd the end-survey level with -1 for none, and
    // mExpected the path ChooseNextLevel must return, empty when it returns no level.
    struct Case
    {
        const char* mName;
        std::vector<std::string> mLevels;
        std::vector<std::string> mAfter;
        int mLevel;
        int mEnd;
        std::string mExpected;
    } kCases[] = {
        {"in the list", {"a", "b"}, {"x"}, 1, -1, "b"},
        {"past the list", {"a", "b"}, {"x"}, 2, -1, "x"},
        {"past the list, no after-game levels", {"a", "b"}, {}, 2, -1, "b"},
        {"empty list", {}, {"x"}, 0, -1, "x"},
        {"nothing to play", {}, {}, 0, -1, "data/levels/main_menu/mainmenu.xml"},
        {"before the survey level", {"a", "b"}, {}, 1, 3, "b"},
        {"at the survey level", {"a", "b"}, {}, 3, 3, ""},
    };
    // All cases share one store and profile, so each case sets all four inputs and none can leak
    // into the next.
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        gLevels = c.mLevels;
        gAfterGameLevels = c.mAfter;
        aProfile->mLevel = c.mLevel;
        gGameSettings.mEndSurveyLevel = c.mEnd;
        EXPECT_EQ(mStore->ChooseNextLevel(), c.mExpected);
    }
    gLevels = {"data/levels/next.xml"};
    gGameSettings.mEndSurveyLevel = -1;
    aProfile->mLevel = 0;
    // Level 0 of a one-entry list: Start sets that level as pending and writes both profile flags.
    mStore->ButtonDepress(StoreButton::Start);
    EXPECT_EQ(mStore->GetPendingLevel(), "data/levels/next.xml");
    EXPECT_EQ(aProfile->GetFlag("start_tutorial_step"), "end_tutorial");
    EXPECT_EQ(aProfile->GetFlag("level_started_from"), "store");
}

TEST_F(StoreBoardTest, EscapeLeavesForTheMainMenuOnce)
{
    WriteStore("");
    MakeProfile(10);
    OpenStore();
    // A key other than Escape (27) does not start leaving.
    mStore->KeyDown('A');
    EXPECT_FALSE(mStore->IsLeaving());
    mStore->ChangeLevel("data/levels/other.xml");
    // Escape after a level change leaves the pending level as it was rather than replacing it with
    // the main menu.
    mStore->KeyDown(27);
    EXPECT_EQ(mStore->GetPendingLevel(), "data/levels/other.xml");

    // Once the factory has replaced it, the old store does nothing more.
    while (mApp->GetCurrentBoard() == mStore)
        Steps(1);
    // Once the app shows another board, further steps must not advance the old store's time.
    float aTime = mStore->GetTimeInStore();
    Steps(5);
    EXPECT_EQ(mStore->GetTimeInStore(), aTime);
}

// A scene object that records the opacity it is drawn with.
class AlphaLog : public CDrawableObject
{
public:
    // The name is set after construction because the object is built with an empty picture path.
    AlphaLog(CBaseBoard* theBoard, std::vector<std::string>* theLog, const std::string& theName)
        : CDrawableObject("", theBoard), mLog(theLog)
    {
        SetName(theName);
    }
    void Draw(Graphics*, int theQueue, float theFactor) override
    {
        // Logs only in its own render queue, so a board drawn in several queue passes logs it
        // once; the factor becomes a rounded percentage, 0.2 giving "20".
        if (theQueue == GetRenderQueue())
            mLog->push_back(GetName() + " " + std::to_string(static_cast<int>(theFactor * 100 + 0.5f)));
    }
    // Points to the test's log, which it does not own.
    std::vector<std::string>* mLog;
};

// Takes a scene out of the item-board table: the caller owns it from then on.
std::unique_ptr<CBaseBoard> TakeItemScene(const std::string& theName)
{
    // The raw pointer is wrapped before erasing, since erase only drops the table entry.
    std::unique_ptr<CBaseBoard> aScene(gStoreItemBoards[theName]);
    gStoreItemBoards.erase(theName);
    return aScene;
}

TEST_F(StoreBoardTest, ItemScenesReplaceTheirAnchorsAndCrossFade)
{
    Picture("images/store/g/g_1_1", 10, 10);
    Picture("images/store/g/g_2_1", 10, 10);
    std::vector<std::string> aLog;
    // Two scenes named g_1_1 and g_2_1 after the pictures' names, each holding one logger, scene1
    // and scene2.
    for (int v = 1; v <= 2; v++)
    {
        std::string aName = "g_" + std::to_string(v) + "_1";
        auto* aScene = new CBaseBoard(aName, false);
        aScene->AddObject(new AlphaLog(aScene, &aLog, "scene" + std::to_string(v)));
        gStoreItemBoards[aName] = aScene;
    }
    CBaseBoard aBoard("board", false);
    auto* anAnchor = new CDrawableObject("images/store/g/g_1_1", &aBoard);
    aBoard.AddObject(anAnchor);
    auto* aPlain = new CDrawableObject("images/store/g/g_2_1", &aBoard);
    aBoard.AddObject(aPlain);
    MemoryImage aScreen;
    aScreen.Create(10, 10);
    Graphics g(&aScreen);

    // The anchor's picture has a scene, so the scene is drawn in its place at full opacity and the
    // call returns true.
    EXPECT_TRUE(DrawStoreItemOverride(&g, anAnchor));
    EXPECT_EQ(aLog, std::vector<std::string>{"scene1 100"});
    // The second scene is taken out only to show the fallback, then put back for the cross-fade.
    std::unique_ptr<CBaseBoard> aScene2 = TakeItemScene("g_2_1");
    EXPECT_FALSE(DrawStoreItemOverride(&g, aPlain)) << "no scene: drawn as itself";
    gStoreItemBoards["g_2_1"] = aScene2.release();

    // A variant change with a cross-fade: the new scene over the old one.
    anAnchor->SetCrossFadeSpeed(6);
    // A cross-fade change to the picture that has scene2, while scene1 is still the previous
    // picture.
    ASSERT_TRUE(anAnchor->ChangeImage("g_2_1", true, false, true, 0, true));
    anAnchor->SetAlpha(255);
    aLog.clear();
    EXPECT_TRUE(DrawStoreItemOverride(&g, anAnchor));
    // Both scenes are logged during the fade, scene2 first and scene1 second.
    ASSERT_EQ(aLog.size(), 2u);
    EXPECT_EQ(aLog[0].rfind("scene2 ", 0), 0u);
    EXPECT_EQ(aLog[1].rfind("scene1 ", 0), 0u);

    // To a variant without a scene: the old scene fades out under the new picture.
    TakeItemScene("g_2_1");
    // Dropping the returned pointer destroys scene2, so the anchor's current picture now has no
    // scene.
    aLog.clear();
    EXPECT_FALSE(DrawStoreItemOverride(&g, anAnchor)) << "the anchor draws itself...";
    CBaseBoard* aScene1 = gStoreItemBoards["g_1_1"];
    // An alpha of 51 is 51/255 = 0.2, so the old scene is set to opacity 0.2 and its logger
    // records "scene1 20".
    EXPECT_TRUE(DrawStoreItemSceneNamed(&g, "g_1_1", 51)) << "...and its previous picture is the old scene";
    EXPECT_FLOAT_EQ(aScene1->GetOpacity(), 0.2f);
    EXPECT_EQ(aLog, std::vector<std::string>{"scene1 20"});
}

TEST_F(StoreBoardTest, TheGuideFindsTheFishOfABoughtItem)
{
    Picture("images/store/g/g_1_1", 10, 10);
    Picture("images/f/tetra", 10, 10);
    mFolder.Write("data/store_fishes/tetra.xml", "<fish name=\"tetra\" image=\"images/f/tetra\"><MovePoints/></fish>");
    gStoreFishNames = {"tetra"};
    Groups({"g"}, {100});
    // The item's scene places the tetra picture at 0,0; the item itself is placed at 200,100 in
    // the store.
    mFolder.Write("data/levels/store/g_1_1.xml", "<scene>" + Object("images/f/tetra", 0, 0) + "</scene>");
    LoadStoreItemBoards();
    WriteStore(Object("images/store/g/g_1_1", 200, 100));
    CPlayerProfile* aProfile = MakeProfile(100);
    OpenStore();
    EXPECT_FLOAT_EQ(mStore->FindStoreFishItemPos("tetra").x, -1) << "not bought: hidden";
    aProfile->SetPurchase("g", 1, 100);
    // Applying the purchase shows the item, making its fish findable.
    mStore->ApplyPurchases(false, false);
    Vector2 aPos = mStore->FindStoreFishItemPos("tetra");
    // 205,105 is the item's 200,100 plus the centre of the 10x10 tetra at 0,0 in its scene.
    EXPECT_FLOAT_EQ(aPos.x, 205);
    EXPECT_FLOAT_EQ(aPos.y, 105);
    EXPECT_FLOAT_EQ(mStore->FindStoreFishItemPos("other").x, -1);

    // The guide asks the board through the finder the scene library installs.
    InstallSceneServices(*mApp);
    // InstallSceneServices installs the fish finder the guide uses; it is cleared at the end so
    // this store is not asked about later.
    mFolder.Write("data/fish_guide.xml", "<guide show_to_fish=\"tetra\"><phrases><phrase text=\"1\"/></phrases></guide>");
    CTutorialGuide aGuide("data/fish_guide.xml");
    aGuide.PointAtFish(mStore);
    EXPECT_FLOAT_EQ(aGuide.GetArrowPos().x, 205);
    EXPECT_FLOAT_EQ(aGuide.GetArrowPos().y, 105);
    SetStoreFishItemPosFinder(nullptr);
}

} // namespace
} // namespace StoreTest
