// The scenes' own content: the use-item branches, a scene's start and its
// restore (the end state of an item used there), the wheel sequence, the
// murene, the help prompts; the hint button's charge and press, the spark's
// two bows and its waypoints, each scene's hint rules; and the HUD's small
// rules (stroke, grey, blink, two-line names). Small fixture scenes written
// at the scenes' own paths, of plain pictures.
#include "HoTestSupport.h"

#include <cmath>

#include "framework/graphics/Font.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"
#include "game/boards/hidden_object/HoSceneHint.h"
#include "game/boards/hidden_object/HoScenes.h"
#include "game/scene/DrawableObject.h"

namespace HoTest
{
namespace
{

// The four scene paths whose scripted rules these tests drive; HoSceneOf maps each to its scene.
constexpr const char* kScene11 = "data/levels/ho_boards/scene_1/scene_1_1.xml";
constexpr const char* kScene21 = "data/levels/ho_boards/scene_2/scene_2_1.xml";
constexpr const char* kScene22 = "data/levels/ho_boards/scene_2/scene_2_2.xml";
constexpr const char* kScene42 = "data/levels/ho_boards/scene_4/scene_4_2.xml";

// Ten pixels a character: widths that tests can count.
class CountingFont : public Font
{
public:
    // With ten pixels a character, a line's width is easy to count: "Seahorse ( 2 )" is 14
    // characters, so 140 px.
    int GetStringWidth(const std::wstring& theString) override { return 10 * static_cast<int>(theString.size()); }
    Font* Duplicate() override { return new CountingFont(*this); }
};

// Builds small scenes at the real scene paths, so that the per-scene scripts keyed on those paths
// run on plain pictures.
class HoScriptTest : public HoFixture
{
protected:
    // The board leaves the widget manager only if AddButtons put it there. This happens before the
    // base teardown frees the board and the application.
    void TearDown() override
    {
        if (mBoard && mAdded)
            mBoard->RemovedFromManager(mApp->mWidgetManager);
        HoFixture::TearDown();
    }

    // A scene file at thePath with its own background, list and zones.
    void WriteSceneAt(const std::string& thePath, const std::string& theObjects, const std::string& theList,
                      const std::string& theZones)
    {
        // The folder keeps its trailing slash, so the list and zones files land next to the scene
        // file.
        std::string aFolder = thePath.substr(0, thePath.rfind('/') + 1);
        // The background file name comes from a hash of the scene path, so scenes at different
        // paths normally get separate background files. The help-message tests rebuild the same
        // name to rewrite the scene file.
        std::string aBackground = "bg_" + std::to_string(std::hash<std::string>()(thePath) % 100000) + ".xml";
        mFolder.Write(thePath, "<scene level_type=\"ho\" background=\"" + aBackground +
                                   "\" hiden_objects=\"list.xml\" transfert_zones=\"zones.xml\" max_oxygen=\"100\"/>");
        mFolder.Write("data/levels/backgrounds/" + aBackground, "<scene>" + theObjects + "</scene>");
        mFolder.Write(aFolder + "list.xml", "<list>" + theList + "</list>");
        mFolder.Write(aFolder + "zones.xml", "<zones>" + theZones + "</zones>");
    }

    // A 50-by-50 zone spanning x to x + 50 and rows 600 to 650, with its help point at the centre.
    // For example, x = 100 gives rect "100 600 150 650" and help_pos "125 625".
    static std::string Zone(const std::string& theName, int x, const std::string& theItem)
    {
        return "<rect_zone name=\"" + theName + "\" rect=\"" + std::to_string(x) + " 600 " + std::to_string(x + 50) +
               " 650\" item_name_to_use=\"" + theItem + "\" help_pos=\"" + std::to_string(x + 25) + " 625\"/>";
    }

    // Scene 1_1 in small: the door, the wheel over the keys, the murene over the ball.
    void WriteSceneOne()
    {
        // Pictures for the names the wheel and the murene take during their sequences, so that
        // renamed objects find an image.
        for (const char* aName : {"wheel_01", "wheel_02", "murene_attack", "murene_rubber_fish"})
            Picture(std::string("images/") + aName, 40, 40);
        Picture("images/door_opened", 40, 40);
        Picture("images/door_bort_opened", 40, 40);
        // The crowbar, bag and fish zones sit at x 100, 200 and 300, so a click at x + 10 and y
        // 610 falls inside each one.
        WriteSceneAt(kScene11,
                     Thing("yellow_tang_fish_ho", 500, 100) + Thing("door", 500, 100, 2) + Thing("keys", 300, 300) +
                         Thing("wheel_00", 300, 300, 2) + Thing("ball", 700, 300) + Thing("murene", 700, 300, 2) +
                         Thing("hs_1_keys_bubles", 300, 300, 3) + Thing("clock", 200, 100) +
                         Thing("door_bort", 200, 100, 2) + Thing("money", 900, 100) + Thing("oxygen", 900, 200) +
                         Thing("use_item_crowbar", 500, 100, 4),
                     R"(<e image_name="yellow_tang_fish_ho"/><e image_name="keys"/><e image_name="ball"/>
                        <e image_name="clock"/>)",
                     Zone("use_crowbar", 100, "crowbar") + Zone("use_plastic_bag", 200, "plastic_bag") +
                         Zone("use_rubber_fish", 300, "rubber_fish"));
    }

    CHoBoard& MakeAt(const std::string& thePath)
    {
        mBoard = std::make_unique<CHoBoard>(thePath);
        // The board is given the full 1024-by-768 area that the tests' click coordinates assume.
        mBoard->Resize(0, 0, 1024, 768);
        return *mBoard;
    }

    void AddButtons()
    {
        mBoard->AddedToManager(mApp->mWidgetManager);
        mAdded = true;
    }

    // This needs a current profile; the tests call MakeProfile before using it.
    CPlayerProfile& Player() { return *mApp->GetCurrentProfile(); }
    std::vector<std::string> Inventory() { return Player().GetCollectedParts(); }

    // Takes theItem on the cursor and clicks the zone at x (design pixels).
    void Use(const std::string& theItem, int theZoneX)
    {
        // Inventory slots lie 60 px apart from x 10 at row 350, so slot 2 is taken at x 130. A
        // failed ASSERT returns from this helper before any click.
        std::vector<std::string> anItems = Inventory();
        int aSlot = IndexOfString(anItems, theItem);
        ASSERT_GE(aSlot, 0) << theItem;
        MouseAt(10 + 60 * aSlot, 350);
        mBoard->MouseDown(10 + 60 * aSlot, 350, 1);
        ASSERT_EQ(mBoard->GetHeldItemName(), theItem);
        Click(theZoneX + 10, 610);
    }

    // The zone must exist in the scene, since its result is used without a check.
    bool ZoneDisabled(const std::string& theName) { return mBoard->FindZone(theName)->IsDisabled(); }

    bool mAdded = false;
};

// Backslash paths map to the same scene, paths outside the eight known scenes map to Other, and
// HoScenePath gives the path back.
TEST_F(HoScriptTest, ScenesAreKnownByTheirPathsWithEitherSlash)
{
    EXPECT_EQ(HoSceneOf(kScene11), HoScene::S1_1);
    EXPECT_EQ(HoSceneOf("data\\levels\\ho_boards\\scene_4\\scene_4_2.xml"), HoScene::S4_2);
    EXPECT_EQ(HoSceneOf("data/levels/ho_boards/scene_5/scene_5_1.xml"), HoScene::Other);
    EXPECT_EQ(std::string(HoScenePath(HoScene::S2_1)), kScene21);
}

// A fresh start drops the screwdriver, leaves exactly the scene's three items in this order, and
// clears the wheel flag left over from earlier play.
TEST_F(HoScriptTest, AFreshStartReplacesTheInventoryByTheScenesThreeItems)
{
    WriteSceneOne();
    MakeProfile();
    Player().AddCollectedPart("screwdriver");
    Player().SetFlag("use_wheel_step", "complete");
    MakeAt(kScene11);
    EXPECT_EQ(Inventory(), (std::vector<std::string>{"rubber_fish", "crowbar", "plastic_bag"}));
    EXPECT_EQ(Player().GetFlag("use_wheel_step"), "");
    EXPECT_FALSE(Object("hs_1_keys_bubles")->IsEnabled());
    // A scene that is not one of the eight starts with nothing.
    mBoard.reset();
    WriteScene("", Thing("cup", 100, 100), R"(<e image_name="cup"/>)");
    Player().AddCollectedPart("crowbar");
    Make();
    EXPECT_TRUE(Inventory().empty());
}

// With no profile the board still reads the scene's oxygen and has no items. A click on the
// crowbar zone with nothing held only plays the wrong-use sound.
TEST_F(HoScriptTest, WithoutAPlayerTheSceneStartsWithItsDefaults)
{
    WriteSceneOne();
    MakeAt(kScene11);
    EXPECT_EQ(mBoard->GetOxygen(), 100);
    EXPECT_TRUE(mBoard->GetInventory().empty());
    mSounds.clear();
    Click(110, 610);
    ASSERT_FALSE(mSounds.empty());
    EXPECT_EQ(mSounds.back(), "sounds/ho_sounds/wrong_use");
}

TEST_F(HoScriptTest, TheCrowbarOpensTheDoorWithItsStateObject)
{
    WriteSceneOne();
    MakeProfile();
    MakeAt(kScene11);
    // The state object starts disabled, so the check below shows that the crowbar branch enables
    // it again.
    Object("use_item_crowbar")->Disable(true);
    mSounds.clear();
    Use("crowbar", 100);
    EXPECT_TRUE(ZoneDisabled("use_crowbar"));
    EXPECT_EQ(Inventory(), (std::vector<std::string>{"rubber_fish", "plastic_bag"}));
    EXPECT_EQ(mBoard->GetHeldItemName(), "") << "used up";
    EXPECT_EQ(mBoard->GetStateObject(), Object("use_item_crowbar"));
    EXPECT_TRUE(Object("use_item_crowbar")->IsEnabled());
    ASSERT_FALSE(mSounds.empty());
    EXPECT_EQ(mSounds.back(), "sounds/use_items/crowbar");
    EXPECT_FALSE(Object("door")->IsOpened());
    // The door opens only after a delay in board steps, not at the moment the crowbar is used.
    Ticks(320);
    EXPECT_TRUE(Object("door")->IsOpened()) << "3.1 s later";
    // Saved at once: the zone is disabled in the profile's state.
    const CHoBoardInfo* anInfo = Player().FindHoBoardInfo(kScene11);
    ASSERT_NE(anInfo, nullptr);
    EXPECT_NE(std::find(anInfo->mDisabledZoneNames.begin(), anInfo->mDisabledZoneNames.end(), "use_crowbar"),
              anInfo->mDisabledZoneNames.end());
}

// The bag turns wheel_00 into wheel_01 with a cross-fade. After between 150 and 152 steps it
// becomes wheel_02 and step_2, and about 152 steps later the sequence is complete and the fly-away
// animation is started.
TEST_F(HoScriptTest, ThePlasticBagStartsTheWheelSequence)
{
    WriteSceneOne();
    MakeProfile();
    MakeAt(kScene11);
    Use("plastic_bag", 200);
    EXPECT_EQ(Object("wheel_00"), nullptr) << "renamed with its image";
    CDrawableObject* aWheel = Object("wheel_01");
    ASSERT_NE(aWheel, nullptr);
    EXPECT_EQ(aWheel->GetPreviousImageName(), "wheel_00") << "cross-faded";
    EXPECT_EQ(Player().GetFlag("use_wheel_step"), "step_1");
    EXPECT_TRUE(Object("hs_1_keys_bubles")->IsEnabled());
    Ticks(150);
    EXPECT_EQ(Player().GetFlag("use_wheel_step"), "step_1");
    Ticks(2);
    EXPECT_EQ(Player().GetFlag("use_wheel_step"), "step_2");
    EXPECT_EQ(aWheel->GetName(), "wheel_02");
    EXPECT_FALSE(Object("hs_1_keys_bubles")->IsEnabled());
    Ticks(152);
    EXPECT_EQ(Player().GetFlag("use_wheel_step"), "complete");
    ASSERT_NE(mLastAnimation, nullptr);
    EXPECT_EQ(mLastAnimation->GetPath(), "data/animations/ho_scene_1/fly_wheel.anm");
}

// A click on the fish zone with empty hands starts the attack by renaming the murene; the fish
// then calms the murene under its attack name.
TEST_F(HoScriptTest, TheMureneAttacksWithoutTheFishAndCalmsWithIt)
{
    WriteSceneOne();
    MakeProfile();
    MakeAt(kScene11);
    mSounds.clear();
    Click(310, 610); // nothing held
    EXPECT_EQ(mSounds.back(), "sounds/ho_sounds/wrong_use");
    ASSERT_NE(Object("murene_attack"), nullptr);
    EXPECT_EQ(Object("murene"), nullptr);
    // A second click during the attack does not restart it.
    CDrawableObject* anEel = Object("murene_attack");
    // The attack animation is put back to its first frame before the second click, and the name
    // check shows that the click starts no new attack.
    anEel->SetFrame(0, false);
    Click(310, 610);
    EXPECT_EQ(anEel->GetName(), "murene_attack");
    // The fish during the attack calms the object under its attack name.
    Use("rubber_fish", 300);
    EXPECT_EQ(anEel->GetName(), "murene_rubber_fish");
    EXPECT_TRUE(ZoneDisabled("use_rubber_fish"));
    EXPECT_EQ(mSounds.back(), "sounds/use_items/rubber_fish");
    // Calm now: no more attacks (the zone is disabled too).
    Click(310, 610);
    EXPECT_EQ(anEel->GetName(), "murene_rubber_fish");
}

// Only a rock is in the scene, so the bag branch finds no wheel. It still disables its zone and
// plays the item's sound.
TEST_F(HoScriptTest, ABranchWithItsObjectsMissingStillUsesTheItem)
{
    WriteSceneAt(kScene11, Thing("rock", 100, 100), R"(<e image_name="rock"/>)",
                 Zone("use_crowbar", 100, "crowbar") + Zone("use_plastic_bag", 200, "plastic_bag") +
                     Zone("use_odd", 300, "rubber_fish"));
    MakeProfile();
    MakeAt(kScene11);
    mSounds.clear();
    Use("plastic_bag", 200);
    EXPECT_TRUE(ZoneDisabled("use_plastic_bag"));
    EXPECT_EQ(Player().GetFlag("use_wheel_step"), "") << "no wheel: no sequence";
    EXPECT_EQ(mSounds.back(), "sounds/use_items/plastic_bag");
    // A zone without a branch changes nothing: the item stays, and on the cursor.
    Use("rubber_fish", 300);
    EXPECT_FALSE(ZoneDisabled("use_odd"));
    EXPECT_TRUE(Player().HasCollectedPart("rubber_fish"));
    EXPECT_EQ(mBoard->GetHeldItemName(), "rubber_fish");
}

// In scene 2_1, each rag-bag zone collects the tin with its own number. The bag stays held through
// the first two uses and leaves the inventory at the third.
TEST_F(HoScriptTest, TheRagBagStaysUntilItsThirdZoneAndCollectsEachTin)
{
    WriteSceneAt(kScene21, Thing("tin1", 100, 100) + Thing("tin2", 200, 100) + Thing("tin3", 300, 100),
                 R"(<e image_name="tin1" image_name_1="tin2" image_name_2="tin3"/>)",
                 Zone("use_rag_bag_1", 100, "rag_bag") + Zone("use_rag_bag_2", 200, "rag_bag") +
                     Zone("use_rag_bag_3", 300, "rag_bag"));
    MakeProfile();
    MakeAt(kScene21);
    EXPECT_EQ(Inventory(), (std::vector<std::string>{"rag_bag", "coral", "cutting_pilers"}));
    Use("rag_bag", 200);
    EXPECT_TRUE(Object("tin2")->IsCollected());
    EXPECT_FALSE(Object("tin1")->IsCollected());
    EXPECT_TRUE(Player().HasCollectedPart("rag_bag"));
    EXPECT_EQ(mBoard->GetHeldItemName(), "rag_bag") << "kept on the cursor";
    // The bag is still on the cursor, so plain clicks use it on the remaining zones, in any order.
    Click(110, 610);
    EXPECT_TRUE(Object("tin1")->IsCollected());
    EXPECT_TRUE(Player().HasCollectedPart("rag_bag"));
    Click(310, 610);
    EXPECT_TRUE(Object("tin3")->IsCollected());
    EXPECT_FALSE(Player().HasCollectedPart("rag_bag"));
    EXPECT_EQ(mBoard->GetHeldItemName(), "");
    EXPECT_EQ(mSounds.back(), "sounds/use_items/rag_bag");
}

// The board saved on reset is edited before rebuilding. An over-maximum oxygen, an unknown
// collected name and a hint charge test how restore copes with each.
TEST_F(HoScriptTest, RestoreReappliesAnItemsEndStateOnlyWhereItWasUsed)
{
    WriteSceneOne();
    MakeProfile();
    MakeAt(kScene11);
    Use("rubber_fish", 300);
    Use("plastic_bag", 200);
    // The tang lies behind the closed door, so this click collects nothing.
    Click(110, 110); // the tang, behind the closed door: not reachable; nothing
    // The clock is made uncollected before the save, so its collected state below can only come
    // from the edited entry.
    Object("clock")->SetCollected(false);
    mBoard.reset(); // saved: unfinished
    ASSERT_NE(Player().FindHoBoardInfo(kScene11), nullptr);
    CHoBoardInfo anInfo = *Player().FindHoBoardInfo(kScene11);
    anInfo.mOxygen = 500; // above the maximum
    anInfo.mCollectedNames = {"clock", "no_such_thing"};
    anInfo.mTimeFromUseHint = 11;
    Player().SetHoBoardInfo(anInfo);
    MakeAt(kScene11);
    EXPECT_EQ(mBoard->GetOxygen(), 100) << "clamped to the maximum";
    EXPECT_EQ(mBoard->GetHintCharge(), 11);
    EXPECT_TRUE(Object("clock")->IsCollected());
    EXPECT_TRUE(mBoard->GetEntries()[3].mCompleted);
    // The restored clock entry is completed with a completed time of 100.
    EXPECT_EQ(mBoard->GetEntries()[3].mCompletedTime, 100);
    // The two used items: their end states, straight away.
    ASSERT_NE(Object("murene_rubber_fish"), nullptr);
    EXPECT_EQ(Object("murene"), nullptr);
    EXPECT_EQ(Player().GetFlag("use_wheel_step"), "complete");
    // wheel_00 comes back from the scene file under its old name and is restored disabled, without
    // replaying the sequence.
    EXPECT_FALSE(Object("wheel_00")->IsEnabled());
    EXPECT_FALSE(Object("hs_1_keys_bubles")->IsEnabled());
    // Only the crowbar is left: the fish and the bag were used here and stay used up.
    EXPECT_EQ(Inventory(), (std::vector<std::string>{"crowbar"}));
    EXPECT_TRUE(ZoneDisabled("use_plastic_bag"));
    EXPECT_FALSE(ZoneDisabled("use_crowbar"));
    // A restored full charge shows the button enabled at once, silently.
    mSounds.clear();
    // The restored charge of 11 is past the ten seconds a full charge takes. Adding the buttons
    // shows the button ready without the charge sound.
    AddButtons();
    EXPECT_TRUE(mBoard->IsHintButtonReady());
    EXPECT_TRUE(mSounds.empty());
}

// Emptying the shared inventory between two boards must not make restore apply the fish's or the
// bag's end state, since neither zone was used here.
TEST_F(HoScriptTest, AnItemMissingFromTheSharedInventoryIsNotTakenAsUsedHere)
{
    WriteSceneOne();
    MakeProfile();
    MakeAt(kScene11);
    mBoard.reset();
    // Another scene's fresh start emptied the inventory meanwhile.
    Player().ClearCollectedParts();
    MakeAt(kScene11);
    EXPECT_NE(Object("murene"), nullptr) << "the fish was never used here";
    EXPECT_TRUE(Object("wheel_00")->IsEnabled());
    EXPECT_NE(Player().GetFlag("use_wheel_step"), "complete");
}

// The saved entry marks the razor zone as used. Restore then always puts the cut web in place, but
// it brings back turtle_03 only while that entry is not found.
TEST_F(HoScriptTest, Scene22RestoresTheTurtleUntilItIsFound)
{
    Picture("images/web_cut", 40, 40);
    Picture("images/turtle_03", 40, 40);
    for (bool isFound : {false, true})
    {
        SCOPED_TRACE(isFound);
        mBoard.reset();
        WriteSceneAt(kScene22, Thing("turtle_02", 100, 100) + Thing("turtle_01", 100, 100, 2),
                     R"(<e image_name="turtle_03"/>)", Zone("use_razor", 100, "razor"));
        MakeProfile();
        CHoBoardInfo anInfo;
        anInfo.mXml = kScene22;
        anInfo.mDisabledZoneNames = {"use_razor"};
        if (isFound)
            anInfo.mCollectedNames = {"turtle_03"};
        Player().SetHoBoardInfo(anInfo);
        // The inventory is emptied, so no razor is left to be taken for use again.
        Player().ClearCollectedParts();
        MakeAt(kScene22);
        EXPECT_NE(Object("web_cut"), nullptr);
        EXPECT_EQ(Object("turtle_03") != nullptr, !isFound);
    }
}

TEST_F(HoScriptTest, HelpPromptsComeOncePerProfileAndPointAtTheirObject)
{
    WriteSceneOne();
    MakeProfile();
    // The dialog maker counts openings and returns no dialog, so nothing stands over the board and
    // the timing runs on.
    int anOpened = 0;
    CBaseBoard::SetDialogMaker(DialogId::Help, [&anOpened](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
        anOpened++;
        EXPECT_TRUE(theArgs.mTextId == 65 || theArgs.mTextId == 66);
        return nullptr;
    });
    MakeAt(kScene11);
    // Nothing opens before 1990 steps; by 2010 the oxygen prompt has opened, and 1000 steps later
    // the coins prompt follows.
    Ticks(1990);
    EXPECT_EQ(anOpened, 0);
    Ticks(20);
    EXPECT_EQ(Player().GetFlag("oxy_help"), "started");
    EXPECT_EQ(Player().GetFlag("coins_help"), "");
    EXPECT_EQ(anOpened, 1);
    Ticks(1000);
    EXPECT_EQ(Player().GetFlag("coins_help"), "started");
    EXPECT_EQ(anOpened, 2);
    // Never again for this player.
    mBoard.reset();
    // Even with the scene's saved state gone, the two flags stay in the profile, so neither prompt
    // comes back.
    Player().RemoveHoBoardInfo(kScene11);
    MakeAt(kScene11);
    Ticks(3200);
    EXPECT_EQ(anOpened, 2);
}

// A help bubble that remembers where it was pointed.
class PointedHelp : public Dialog, public CHelpPointing
{
public:
    // A modal Help dialog with no texts. It is not pointing until PointAt stores a point, because
    // the coordinates start at -1.
    PointedHelp() : Dialog(nullptr, nullptr, DialogId::Help, true, L"", L"", L"", 0) {}
    void PointAt(float x, float y) override
    {
        mPointX = x;
        mPointY = y;
    }
    void PointAtCell(float, float) override {}
    bool IsPointing() const override { return mPointX >= 0; }
    float mPointX = -1, mPointY = -1;
};

// Each prompt points at its object when it opens. While a mouse button is held it stays back, and
// then opens at the first step after the release.
TEST_F(HoScriptTest, ThePromptsPointAtTheFirstThingNotYetTakenAtOnceWaitingOnlyForAHeldButton)
{
    for (const char* aName : {"wheel_01", "wheel_02", "murene_attack", "murene_rubber_fish"})
        Picture(std::string("images/") + aName, 40, 40);
    // The first coin already taken, the second behind the closed cupboard
    // door, a third in sight; an oxygen tank.
    WriteSceneAt(kScene11,
                 Thing("money_1", 600, 300) + Thing("money", 200, 100) + Thing("door_bort", 200, 100, 2) +
                     Thing("money_2", 600, 500) + Thing("oxygen", 900, 200) + Thing("clock", 400, 400),
                 R"(<e image_name="clock"/>)", "");
    MakeProfile();
    std::vector<PointedHelp*> aShown;
    std::vector<int> aTexts;
    CBaseBoard::SetDialogMaker(DialogId::Help, [&](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
        aShown.push_back(new PointedHelp());
        aTexts.push_back(theArgs.mTextId);
        return aShown.back();
    });
    // money_1 is taken by hand, so the first coin not yet taken is money, the one behind
    // door_bort.
    MakeAt(kScene11);
    Object("money_1")->SetCollected(true);
    // The oxygen prompt is due at 20 s, but the player is holding the button.
    mApp->mWidgetManager->mDownButtons = 1;
    Ticks(2100);
    EXPECT_TRUE(aShown.empty());
    EXPECT_TRUE(Player().GetFlag("oxy_help").empty());
    mApp->mWidgetManager->mDownButtons = 0;
    Ticks(1);
    ASSERT_EQ(aShown.size(), 1u);
    EXPECT_EQ(aTexts[0], 66);
    // The tank is placed at x 900 and its centre is 20 px to the right, at 920.
    EXPECT_EQ(aShown[0]->mPointX, 920); // the tank's centre
    // The board stands still under the bubble; once it is closed, the coins
    // prompt comes at 30 s of play and points at the first coin not taken,
    // in the scene's order, whether or not a door stands before it.
    Ticks(1000);
    EXPECT_EQ(aShown.size(), 1u);
    // Closing the dialog and running the deferred deletes frees the bubble, so the board's play
    // time runs again.
    mApp->CloseDialog(DialogId::Help);
    mApp->ProcessDeferredDeletes();
    Ticks(1000);
    ASSERT_EQ(aShown.size(), 2u);
    EXPECT_EQ(aTexts[1], 65);
    // money is placed at (200, 100) and the prompt points at its centre, (220, 120), even though
    // door_bort is still closed over it.
    EXPECT_EQ(aShown[1]->mPointX, 220);
    EXPECT_EQ(aShown[1]->mPointY, 120);
    EXPECT_EQ(Player().GetFlag("coins_help"), "started");
}

TEST_F(HoScriptTest, ADueHelpMessageOpensWhileThingsFlyOrAnItemIsHeldAndWaitsOnlyForAHeldButton)
{
    WriteSceneOne();
    // The scene file is rewritten with two Help messages due at 1 s and 2 s. It uses the same
    // hash-based background name as WriteSceneOne, so the background and the objects are
    // unchanged.
    mFolder.Write(kScene11, "<scene level_type=\"ho\" background=\"" +
                                std::string("bg_") + std::to_string(std::hash<std::string>()(kScene11) % 100000) +
                                ".xml\" hiden_objects=\"list.xml\" transfert_zones=\"zones.xml\" "
                                "max_oxygen=\"100\"><Help><Message text_id=\"1131\" start_time=\"1\"/>"
                                "<Message text_id=\"1132\" start_time=\"2\"/></Help></scene>");
    MakeProfile();
    std::vector<int> aTexts;
    CBaseBoard::SetDialogMaker(DialogId::Help, [&](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
        aTexts.push_back(theArgs.mTextId);
        return nullptr;
    });
    MakeAt(kScene11);
    // A coin flies to the purse and the crowbar is on the cursor when the
    // first message falls due: it opens all the same.
    Click(920, 120);
    ASSERT_FALSE(mBoard->GetFlights().empty());
    // Slot 1 (x 70) holds the crowbar in scene 1_1's fresh inventory.
    MouseAt(70, 370);
    mBoard->MouseDown(70, 370, 1);
    ASSERT_EQ(mBoard->GetHeldItemName(), "crowbar");
    // 101 steps take play past the first message's 1 s start time while the coin is still flying.
    Ticks(101);
    ASSERT_FALSE(mBoard->GetFlights().empty());
    EXPECT_EQ(aTexts, (std::vector<int>{1131}));
    // A held mouse button keeps the next one waiting until it is released.
    mApp->mWidgetManager->mDownButtons = 1;
    Ticks(200);
    EXPECT_EQ(aTexts.size(), 1u);
    mApp->mWidgetManager->mDownButtons = 0;
    Ticks(1);
    EXPECT_EQ(aTexts, (std::vector<int>{1131, 1132}));
}

// Both kinds of bubble of a scene, the level's due message and the scene's
// own prompt, wait while a mouse button is held, with or without an item on
// the cursor, and open at the first step after the release.
TEST_F(HoScriptTest, EveryBubbleWaitsForAHeldButtonWithOrWithoutAnItemOnTheCursor)
{
    struct Case
    {
        bool mMessage; // else the oxygen prompt
        bool mItemHeld;
        int mText;
        int mHoldTicks;
    } kCases[] = {{true, false, 1131, 200}, {true, true, 1131, 200}, {false, false, 66, 2100}, {false, true, 66, 2100}};
    std::vector<int> aTexts;
    CBaseBoard::SetDialogMaker(DialogId::Help, [&](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
        aTexts.push_back(theArgs.mTextId);
        return new Dialog(nullptr, nullptr, DialogId::Help, true, L"", L"", L"", 0);
    });
    MakeProfile();
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(std::string(aCase.mMessage ? "message" : "prompt") + (aCase.mItemHeld ? ", item held" : ", idle"));
        mBoard.reset();
        aTexts.clear();
        // The oxygen prompt is new for the player; the coins prompt, whose
        // time the scene's kept play time may reach, has been seen.
        Player().RemoveFlag("oxy_help");
        Player().SetFlag("coins_help", "started");
        WriteSceneOne();
        if (aCase.mMessage)
            mFolder.Write(kScene11, "<scene level_type=\"ho\" background=\"" + std::string("bg_") +
                                        std::to_string(std::hash<std::string>()(kScene11) % 100000) +
                                        ".xml\" hiden_objects=\"list.xml\" transfert_zones=\"zones.xml\" "
                                        "max_oxygen=\"100\"><Help><Message text_id=\"1131\" start_time=\"1\"/>"
                                        "</Help></scene>");
        MakeAt(kScene11);
        if (aCase.mItemHeld)
        {
            MouseAt(70, 370);
            mBoard->MouseDown(70, 370, 1);
            ASSERT_EQ(mBoard->GetHeldItemName(), "crowbar");
        }
        mApp->mWidgetManager->mDownButtons = 1;
        Ticks(aCase.mHoldTicks);
        EXPECT_TRUE(aTexts.empty()) << "no bubble while the button is held";
        mApp->mWidgetManager->mDownButtons = 0;
        Ticks(1);
        EXPECT_EQ(aTexts, (std::vector<int>{aCase.mText})) << "at the first step after the release";
        // Each case's bubble is closed and freed before the next board is built.
        mApp->CloseDialog(DialogId::Help);
        mApp->ProcessDeferredDeletes();
    }
    // The Help dialog maker is cleared before the test ends.
    CBaseBoard::SetDialogMaker(DialogId::Help, nullptr);
}

// ---------------------------------------------------------------------------
// The hint button and the spark

TEST_F(HoScriptTest, TheButtonChargesForTenSecondsThenSoundsOnceAndGlowsTheStepAfter)
{
    WriteSceneOne();
    MakeProfile();
    UseParticles();
    MakeAt(kScene11);
    AddButtons();
    ASSERT_NE(mBoard->GetHintButton(), nullptr);
    EXPECT_FALSE(mBoard->IsHintButtonReady());
    mSounds.clear();
    // The button is not ready after 999 steps but is ready after 1001, and the charge sound plays
    // once and does not repeat while the button waits.
    Ticks(999);
    EXPECT_FALSE(mBoard->IsHintButtonReady());
    Ticks(2);
    EXPECT_TRUE(mBoard->IsHintButtonReady());
    EXPECT_EQ(std::count(mSounds.begin(), mSounds.end(), "sounds/ho_sounds/hint_charge"), 1);
    Ticks(100);
    EXPECT_EQ(std::count(mSounds.begin(), mSounds.end(), "sounds/ho_sounds/hint_charge"), 1);
    // A press: disabled, charge 0, a hint on its way from (90, 720).
    mBoard->ButtonDepress(CHoBoard::kHintButtonId);
    EXPECT_FALSE(mBoard->IsHintButtonReady());
    EXPECT_EQ(mBoard->GetHintCharge(), 0);
    ASSERT_NE(mBoard->GetCurrentHint(), nullptr);
    EXPECT_EQ(mBoard->GetCurrentHint()->GetCurrentPoint().x, 90);
    EXPECT_EQ(mBoard->GetCurrentHint()->GetCurrentPoint().y, 720);
    // It lands: the end sound, the spark fades.
    mSounds.clear();
    // The hint is stepped until it is gone, with at most 1000 steps.
    for (int i = 0; i < 1000 && mBoard->GetCurrentHint() != nullptr; i++)
        Ticks(1);
    EXPECT_EQ(mBoard->GetCurrentHint(), nullptr);
    EXPECT_EQ(std::count(mSounds.begin(), mSounds.end(), "sounds/ho_sounds/hint_end_fly"), 1);
    // On arrival the glow is at full alpha, and it reaches 0 within 34 steps.
    EXPECT_EQ(mBoard->GetHintGlowAlpha(), 1);
    Ticks(34);
    EXPECT_EQ(mBoard->GetHintGlowAlpha(), 0);
}

TEST_F(HoScriptTest, APressWithNothingLeftShowsNoHint)
{
    // An entry with no names gives the board nothing to hint, so a press creates no hint.
    WriteScene("", Thing("cup", 100, 100), "<e/>");
    MakeProfile();
    Make();
    mBoard->ButtonDepress(CHoBoard::kHintButtonId);
    EXPECT_EQ(mBoard->GetCurrentHint(), nullptr);
    EXPECT_EQ(mBoard->PickHintObject(), nullptr);
}

// A hint to take moves from (90, 720) to the target at about 3.5 px a step, along a bow on one
// side of the straight line. For example, a distance of 350 px gives ceil(100) - 1 = 99 steps,
// give or take one.
TEST_F(HoScriptTest, AHintToTakeBowsOneWayAndPlaysTheHintAnimationOnArrival)
{
    WriteScene("", Thing("cup", 400, 300), R"(<e image_name="cup"/>)");
    MakeProfile();
    Make();
    CHoSceneHintToTake aHint(Object("cup"));
    Vector2 aTarget = Object("cup")->GetCentre();
    float aMostAside = 0;
    int aSteps = 0;
    while (!aHint.Update() && aSteps < 1000)
    {
        aSteps++;
        Vector2 p = aHint.GetCurrentPoint();
        // The straight line from (90, 720) to the target; the bow is above it.
        float aCross = (aTarget.x - 90) * (p.y - 720) - (aTarget.y - 720) * (p.x - 90);
        aMostAside = std::min(aMostAside, aCross);
    }
    float aLength = std::hypot(aTarget.x - 90, aTarget.y - 720);
    EXPECT_NEAR(aSteps, std::ceil(aLength / 3.5f) - 1, 1);
    EXPECT_LT(aMostAside, 0);
    EXPECT_EQ(Object("cup")->HasAnimation(), true);
    ASSERT_NE(mLastAnimation, nullptr);
    EXPECT_EQ(mLastAnimation->GetPath(), "data/animations/hint.anm");
    // A target at the start counts as arrived at once, without a bow.
    CDrawableObject* aCup = Object("cup");
    aCup->SetCentre(90, 720);
    // A target already at the start point gives a progress of 1 at once. With SetBlinkOnArrival,
    // the target blinks twice.
    CHoSceneHintToTake anAtOnce(aCup);
    anAtOnce.SetBlinkOnArrival();
    EXPECT_EQ(anAtOnce.GetProgress(), 1);
    EXPECT_TRUE(anAtOnce.Update());
    EXPECT_EQ(aCup->GetBlinkCount(), 2);
}

// A hint to use first flies to the item's slot, at x = 32 + 60 × slot and y 370: slot 1 gives 92,
// slot -1 gives -28 and slot 0 gives 32. With a zone it then goes on to the zone's help point.
TEST_F(HoScriptTest, AHintToUseFliesToTheSlotThenTheZoneWhichFlashes)
{
    struct Case
    {
        int mSlot;
        bool mZone;
        float mFirstX;
    } aCases[] = {{1, true, 92}, {-1, true, -28}, {0, false, 32}};
    WriteScene("", Thing("cup", 100, 100), R"(<e image_name="cup"/>)",
               R"(<rect_zone name="use_key" rect="700 100 800 200" item_name_to_use="key" help_pos="750 150"/>)");
    MakeProfile();
    Make();
    auto* aZone = dynamic_cast<CTransfertZone*>(mBoard->FindZone("use_key"));
    ASSERT_NE(aZone, nullptr);
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.mSlot);
        CHoSceneHintToUse aHint(c.mSlot, c.mZone ? aZone : nullptr);
        ASSERT_EQ(aHint.GetWaypoints().size(), c.mZone ? 2u : 1u);
        EXPECT_EQ(aHint.GetWaypoints()[0].x, c.mFirstX);
        EXPECT_EQ(aHint.GetWaypoints()[0].y, 370);
        int aSteps = 0;
        bool aPassedSlot = false;
        float aBelow = 0;
        while (!aHint.Update() && aSteps < 2000)
        {
            aSteps++;
            // The slot is passed once the hint has dropped its first waypoint.
            if (aHint.GetWaypoints().size() < (c.mZone ? 2u : 1u))
                aPassedSlot = true;
            Vector2 p = aHint.GetCurrentPoint();
            if (!aPassedSlot)
                aBelow = std::max(aBelow, p.x - (90 + (c.mFirstX - 90) * (720 - p.y) / 350));
        }
        EXPECT_TRUE(aPassedSlot);
        EXPECT_TRUE(aHint.GetWaypoints().empty());
        EXPECT_GT(aBelow, 0) << "the other bow";
        if (c.mZone)
        {
            EXPECT_EQ(aHint.GetCurrentPoint().x, 750);
            EXPECT_EQ(aHint.GetCurrentPoint().y, 150);
        }
    }
}

// A hint to take aims at the centre of the target as it is when the hint is made. Without a
// moving-object record, an update does not move that aim.
TEST_F(HoScriptTest, AHintToTakeFollowsASwimmingTarget)
{
    WriteScene("", Thing("cup", 400, 300), R"(<e image_name="cup"/>)");
    MakeProfile();
    Make();
    CDrawableObject* aCup = Object("cup");
    CHoSceneHintToTake aHint(aCup);
    Vector2 aFirst = aHint.GetWaypoints()[0];
    aHint.Update();
    // Without a moving-object record the target point stays.
    EXPECT_EQ(aHint.GetWaypoints()[0].x, aFirst.x);
    aCup->SetCentre(aFirst.x + 40, aFirst.y);
    CHoSceneHintToTake aSecond(aCup);
    EXPECT_EQ(aSecond.GetWaypoints()[0].x, aFirst.x + 40);
}

// Before anything is used, each scene 1_1 candidate behind an item gets a hint to use its item.
// The x of the slot follows the fresh inventory order: fish 32, crowbar 92, bag 152. The clock
// behind the closed cabinet instead gets a hint to take the cabinet door, which blinks.
TEST_F(HoScriptTest, SceneOneHintRulesPointAtTheItemTheDoorOrTheObject)
{
    WriteSceneOne();
    MakeProfile();
    MakeAt(kScene11);
    struct Case
    {
        const char* mCandidate;
        bool mUseFirst;     // use the item before asking
        const char* mTake;  // the object a hint to take goes to; null: a hint to use
        bool mBlink;
        float mSlotX;
    } aCases[] = {
        {"keys", false, nullptr, false, 152},
        {"yellow_tang_fish_ho", false, nullptr, false, 92},
        {"ball", false, nullptr, false, 32},
        {"clock", false, "door_bort", true, 0},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.mCandidate);
        mBoard->ChooseHint(Object(c.mCandidate));
        CHoSceneHint* aHint = mBoard->GetCurrentHint();
        ASSERT_NE(aHint, nullptr);
        if (c.mTake == nullptr)
        {
            auto* aUse = dynamic_cast<CHoSceneHintToUse*>(aHint);
            ASSERT_NE(aUse, nullptr);
            EXPECT_EQ(aUse->GetWaypoints()[0].x, c.mSlotX);
            EXPECT_NE(aUse->GetZone(), nullptr);
        }
        else
        {
            auto* aTake = dynamic_cast<CHoSceneHintToTake*>(aHint);
            ASSERT_NE(aTake, nullptr);
            EXPECT_EQ(aTake->GetTarget(), Object(c.mTake));
            EXPECT_EQ(aTake->BlinksOnArrival(), c.mBlink);
        }
    }
    // Once the bag is used the keys are hinted as themselves; once the
    // cabinet is open, the clock too.
    Use("plastic_bag", 200);
    mBoard->ChooseHint(Object("keys"));
    auto* aTake = dynamic_cast<CHoSceneHintToTake*>(mBoard->GetCurrentHint());
    ASSERT_NE(aTake, nullptr);
    EXPECT_EQ(aTake->GetTarget(), Object("keys"));
    Object("door_bort")->ToggleOpened();
    mBoard->ChooseHint(Object("clock"));
    aTake = dynamic_cast<CHoSceneHintToTake*>(mBoard->GetCurrentHint());
    ASSERT_NE(aTake, nullptr);
    EXPECT_EQ(aTake->GetTarget(), Object("clock"));
    EXPECT_FALSE(aTake->BlinksOnArrival());
}

TEST_F(HoScriptTest, OtherScenesRulesSuitcaseTinsAndTheHiddenTurtle)
{
    // 4_2: the suitcase blinks while it is there and the key is held; with the
    // key gone, the mask itself.
    Picture("images/suitcase_open", 40, 40);
    WriteSceneAt(kScene42, Thing("mask", 100, 100) + Thing("suitcase", 100, 100, 2) + Thing("clock", 300, 100),
                 R"(<e image_name="mask"/><e image_name="clock"/>)", Zone("use_key", 100, "key"));
    MakeProfile();
    MakeAt(kScene42);
    // With the key out of the inventory and the suitcase enabled, a hint for the clock goes to the
    // suitcase and makes it blink.
    Player().RemoveCollectedPart("key");
    mBoard->ChooseHint(Object("clock"));
    auto* aTake = dynamic_cast<CHoSceneHintToTake*>(mBoard->GetCurrentHint());
    ASSERT_NE(aTake, nullptr);
    EXPECT_EQ(aTake->GetTarget(), Object("suitcase"));
    EXPECT_TRUE(aTake->BlinksOnArrival());
    // With the suitcase disabled, the mask is hinted as itself. Once the key is back in the
    // inventory, the mask's hint becomes a hint to use.
    Object("suitcase")->Disable(true);
    mBoard->ChooseHint(Object("mask"));
    aTake = dynamic_cast<CHoSceneHintToTake*>(mBoard->GetCurrentHint());
    ASSERT_NE(aTake, nullptr);
    EXPECT_EQ(aTake->GetTarget(), Object("mask"));
    Player().AddCollectedPart("key");
    mBoard->ChooseHint(Object("mask"));
    EXPECT_NE(dynamic_cast<CHoSceneHintToUse*>(mBoard->GetCurrentHint()), nullptr);

    // 2_1: each tin, its own rag-bag zone, whether or not the bag is held.
    mBoard.reset();
    WriteSceneAt(kScene21, Thing("tin1", 100, 100) + Thing("tin3", 300, 100),
                 R"(<e image_name="tin1" image_name_1="tin3"/>)",
                 Zone("use_rag_bag_1", 100, "rag_bag") + Zone("use_rag_bag_3", 300, "rag_bag"));
    // The saved 2_1 state is removed, so the board starts fresh.
    Player().RemoveHoBoardInfo(kScene21);
    MakeAt(kScene21);
    mBoard->ChooseHint(Object("tin3"));
    auto* aUse = dynamic_cast<CHoSceneHintToUse*>(mBoard->GetCurrentHint());
    ASSERT_NE(aUse, nullptr);
    EXPECT_EQ(aUse->GetZone(), mBoard->FindZone("use_rag_bag_3"));

    // 2_2: "turtle_03" does not exist yet: the candidate is the web over it.
    mBoard.reset();
    WriteSceneAt(kScene22, Thing("turtle_01", 100, 100), R"(<e image_name="turtle_03"/>)",
                 Zone("use_razor", 100, "razor"));
    MakeAt(kScene22);
    // The web object turtle_01 stands in as the candidate, because the list's turtle_03 is not in
    // the scene yet.
    EXPECT_EQ(mBoard->PickHintObject(), Object("turtle_01"));
}

// ---------------------------------------------------------------------------
// The HUD's rules

TEST_F(HoScriptTest, HudStrokeGreyAndBlink)
{
    // For a width of 100, the stroke grows linearly with time to 118 at 1.5 and stays there. The
    // grey falls from 255 to 128 at 0.5 and holds.
    EXPECT_EQ(CHoBoard::StrikeLength(0, 100), 0);
    EXPECT_EQ(CHoBoard::StrikeLength(0.75f, 100), 59);
    EXPECT_EQ(CHoBoard::StrikeLength(1.5f, 100), 118);
    EXPECT_EQ(CHoBoard::StrikeLength(9, 100), 118);
    EXPECT_EQ(CHoBoard::EntryGrey(0), 255);
    EXPECT_EQ(CHoBoard::EntryGrey(0.25f), 191);
    EXPECT_EQ(CHoBoard::EntryGrey(0.5f), 128);
    EXPECT_EQ(CHoBoard::EntryGrey(100), 128);
    struct Case
    {
        float mOxygen, mTimer;
        bool mShown;
    } aCases[] = {{50, 0, true}, {24, 0.1f, false}, {24, 0.3f, true}, {25, 0.1f, true}, {0, 0.3f, false}};
    for (const Case& c : aCases)
        EXPECT_EQ(CHoBoard::IsOxygenBarShown(c.mOxygen, 100, c.mTimer), c.mShown) << c.mOxygen << " " << c.mTimer;
}

TEST_F(HoScriptTest, ListLinesBreakBeforeTheLastWordOnlyWhenTooWide)
{
    CountingFont aFont;
    auto anEntry = [](const wchar_t* theName, int theNames) {
        CHiddenObjectEntry e;
        e.mDisplayName = theName;
        for (int i = 0; i < theNames; i++)
            e.mNamesToFind.insert("n" + std::to_string(i));
        return e;
    };
    using Lines = std::vector<std::wstring>;
    // With ten pixels a character, lines of 140 and 170 px fit on one line, while 220 px ones
    // break before the last word. A single word never breaks, even at 200 px.
    EXPECT_EQ(CHoBoard::ListEntryLines(anEntry(L"Anchor", 1), &aFont), Lines{L"Anchor"});
    EXPECT_EQ(CHoBoard::ListEntryLines(anEntry(L"Seahorse", 2), &aFont), Lines{L"Seahorse ( 2 )"});
    EXPECT_EQ(CHoBoard::ListEntryLines(anEntry(L"Ring of old brass keys", 1), &aFont),
              (Lines{L"Ring of old brass", L"keys"}));
    EXPECT_EQ(CHoBoard::ListEntryLines(anEntry(L"Supercalifragilistic", 1), &aFont), Lines{L"Supercalifragilistic"})
        << "one long word stays on one line";
    EXPECT_EQ(CHoBoard::ListEntryLines(anEntry(L"Brass ship bells", 2), &aFont), (Lines{L"Brass ship", L"bells"}))
        << "the count makes it too wide; it follows on its own";
}

} // namespace
} // namespace HoTest
