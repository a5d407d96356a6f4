// The click procedure in its order: zones first (with the held item), then
// the held item dropped or an inventory slot taken, then the scene: doors
// open, replaced objects close, listed objects, oxygen and coins are
// collected, anything else is a wrong click; and what blocks clicks.
#include "HoTestSupport.h"

#include <cmath>

namespace HoTest
{
namespace
{

// The scene puts a door over a cup, a listed vase whose entry also needs vase_2, oxygen, a coin, a
// rock and two rectangle zones; the profile's inventory then holds key and rope.
class HoClickTest : public HoFixture
{
protected:
    void SetUp() override
    {
        HoFixture::SetUp();
        mApp->GetTexts()->LoadText(L"1120 The door is stuck.\n");
        Picture("images/door_opened", 40, 40, 0xFF804020);
        // The second entry lists vase and vase_2, so finding the vase alone leaves it unfinished.
        // Zone open_chest covers 700..800 by 100..200, wants the key and names help text 1120;
        // zone plain wants nothing.
        WriteScene("",
                   Thing("door", 100, 100, 3) + Thing("cup", 105, 105, 2) + Thing("vase", 300, 100) +
                       Thing("oxygen_tank", 400, 100) + Thing("money", 500, 100) + Thing("rock", 600, 100) +
                       Thing("vase_2", 300, 300),
                   R"(<e image_name="cup"/><e image_name="vase" image_name_1="vase_2"/>)",
                   R"(<rect_zone name="open_chest" rect="700 100 800 200" item_name_to_use="key" help_text="1120"/>
                      <rect_zone name="plain" rect="700 300 800 400"/>)");
        MakeProfile();
        Make();
        // A fresh start empties the inventory: the items come after.
        CPlayerProfile* aProfile = mApp->GetCurrentProfile();
        // Added in this order, key fills inventory slot 0 and rope slot 1, which the slot and
        // held-item tests rely on.
        aProfile->AddCollectedPart("key");
        aProfile->AddCollectedPart("rope");
        // Sounds made while building are dropped, so each test counts only the sounds its own
        // clicks cause.
        mSounds.clear();
    }
};

// The cases share one board and run in order, so the flight count only grows: each collection adds
// one flight, a wrong click none. The last case clicks the coin collected in the third case and
// gets the wrong sound.
TEST_F(HoClickTest, TheSceneAnswersEachKindOfObject)
{
    struct Case
    {
        const char* mWhat;
        int x, y;
        const char* mSound;
        const char* mCollected; // null: nothing
        int mFlights;
    } aCases[] = {
        {"a listed object", 310, 110, "sounds/ho_sounds/click_right", "vase", 1},
        {"oxygen", 410, 110, "sounds/ho_sounds/click_right", "oxygen_tank", 2},
        {"a coin", 510, 110, "sounds/ho_sounds/click_right", "money", 3},
        {"something else", 610, 110, "sounds/ho_sounds/click_wrong", nullptr, 3},
        {"nothing", 900, 700, "sounds/ho_sounds/click_wrong", nullptr, 3},
        {"the coin again, in flight", 510, 110, "sounds/ho_sounds/click_wrong", nullptr, 3},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.mWhat);
        mSounds.clear();
        Click(c.x, c.y);
        ASSERT_EQ(mSounds.size(), 1u);
        EXPECT_EQ(mSounds[0], c.mSound);
        if (c.mCollected != nullptr)
        {
            EXPECT_TRUE(Object(c.mCollected)->IsCollected());
        }
        EXPECT_EQ(mBoard->GetFlights().size(), static_cast<size_t>(c.mFlights));
    }
    // Flights keep the order of collection, so indexes 0, 1 and 2 are the vase, the oxygen and the
    // coin.
    const std::vector<CCollectFlight>& f = mBoard->GetFlights();
    EXPECT_FALSE(f[0].mIsOxygen || f[0].mIsMoney);
    EXPECT_TRUE(f[1].mIsOxygen);
    EXPECT_TRUE(f[2].mIsMoney);
    EXPECT_FALSE(mBoard->GetEntries()[1].mAllFound) << "vase_2 is still to find";
    EXPECT_EQ(mBoard->GetEntries()[1].mFoundNames, (std::set<std::string>{"vase"}));
}

// The door at 100,100 lies over the cup at 105,105, so a click at 110,110 hits both; the door
// takes it and the cup stays.
TEST_F(HoClickTest, ADoorOpensInsteadOfBeingCollectedAndThenShowsWhatLiesBehind)
{
    Click(110, 110);
    EXPECT_TRUE(Object("door")->IsOpened());
    EXPECT_FALSE(Object("cup")->IsCollected());
    EXPECT_TRUE(mSounds.empty() || mSounds[0] != "sounds/ho_sounds/click_wrong");
    // Locked against clicks, it stays as it is.
    Object("door")->SetOpenLocked(true);
    mSounds.clear();
    Click(110, 110);
    EXPECT_TRUE(Object("door")->IsOpened()) << "locked: no toggle";
}

TEST_F(HoClickTest, ZonesComeFirstAndTakeTheHeldItemOnly)
{
    // No item held: the wrong-use sound and the zone's help text.
    Click(750, 150);
    ASSERT_EQ(mSounds.size(), 1u);
    EXPECT_EQ(mSounds[0], "sounds/ho_sounds/wrong_use");
    ASSERT_NE(mBoard->GetHintTextBox(), nullptr);
    EXPECT_EQ(mBoard->GetHintTextBox()->mText, L"The door is stuck.");
    // A zone that wants nothing swallows the click.
    mSounds.clear();
    Click(750, 350);
    EXPECT_TRUE(mSounds.empty());
    // The item is taken from the slot under the mouse's current position.
    MouseAt(4 + 60 + 5, 350);
    mBoard->MouseDown(900, 700, 1);
    EXPECT_EQ(mBoard->GetHeldItemName(), "rope");
    ASSERT_EQ(mSounds.size(), 1u);
    EXPECT_EQ(mSounds[0], "sounds/ho_sounds/game_click");
    // The offset is the slot's corner minus (down point minus 30): 64 - 870 = -806 and 340 - 670 =
    // -330.
    EXPECT_EQ(mBoard->GetHeldItemOffset().x, 64 - (900 - 30));
    EXPECT_EQ(mBoard->GetHeldItemOffset().y, 340 - (700 - 30));
    // The wrong item on the zone: it stays held.
    mSounds.clear();
    Click(750, 150);
    EXPECT_EQ(mSounds[0], "sounds/ho_sounds/wrong_use");
    EXPECT_EQ(mBoard->GetHeldItemName(), "rope");
}

TEST_F(HoClickTest, AHeldItemIsDroppedAndTheClickGoesOnToTheScene)
{
    MouseAt(10, 350);
    mBoard->MouseDown(10, 350, 1);
    ASSERT_EQ(mBoard->GetHeldItemName(), "key");
    // The held key is dropped and the same click still collects the vase.
    Click(310, 110);
    EXPECT_EQ(mBoard->GetHeldItemName(), "");
    EXPECT_TRUE(Object("vase")->IsCollected());
    // The right item on its zone: the script runs, the state is saved, and
    // the item stays held while the inventory still holds it.
    MouseAt(10, 350);
    mBoard->MouseDown(10, 350, 1);
    Click(750, 150);
    EXPECT_EQ(mBoard->GetHeldItemName(), "key");
    ASSERT_NE(mApp->GetCurrentProfile()->FindHoBoardInfo(kScenePath), nullptr);
    EXPECT_EQ(mApp->GetCurrentProfile()->FindHoBoardInfo(kScenePath)->mCollectedNames,
              (std::vector<std::string>{"vase"}));
    // Once the key leaves the inventory, using it on the zone no longer keeps it held.
    mApp->GetCurrentProfile()->RemoveCollectedPart("key");
    Click(750, 150);
    EXPECT_EQ(mBoard->GetHeldItemName(), "") << "used up: no longer held";
}

TEST_F(HoClickTest, InventorySlotsAreFiftyEightPixelsSquareSixtyApart)
{
    struct Case
    {
        int x, y, mSlot;
    } aCases[] = {{4, 340, 0},  {61, 397, 0}, {62, 340, -1}, {64, 340, 1},  {121, 397, 1},
                  {4, 339, -1}, {4, 398, -1}, {3, 350, -1},  {124, 350, -1} /* no third item */};
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        MouseAt(c.x, c.y);
        EXPECT_EQ(mBoard->GetInventorySlotAt(), c.mSlot);
    }
    // The static position still answers for slot 2 though no item fills it.
    EXPECT_EQ(CHoBoard::GetInventorySlotPos(2).x, 124);
    EXPECT_EQ(CHoBoard::GetInventorySlotPos(2).y, 340);
}

TEST_F(HoClickTest, ClickCodesStateObjectsAndTheEndOfTheSceneBlockClicks)
{
    // Click code -1 is a single right click and is ignored; -2, a right double click, collects.
    Click(310, 110, -1);
    EXPECT_TRUE(mSounds.empty()) << "a single right click is ignored";
    Click(310, 110, -2);
    EXPECT_TRUE(Object("vase")->IsCollected()) << "a right double click counts";

    // A state object blocks clicks until its animation ends, or for a bounded time.
    mBoard->ShowStateObject("rock");
    ASSERT_EQ(mBoard->GetStateObject(), Object("rock"));
    mSounds.clear();
    Click(410, 110);
    EXPECT_TRUE(mSounds.empty());
    // The cap of 5000 updates keeps the loop finite if the state object never leaves.
    int aSteps = 0;
    while (mBoard->GetStateObject() != nullptr && aSteps < 5000)
    {
        mBoard->Update();
        aSteps++;
    }
    EXPECT_NEAR(aSteps, 1000, 1) << "a single picture never finishes: taken away after ten seconds";
    // Once taken away, the rock is disabled and the next click reaches the oxygen tank.
    EXPECT_FALSE(Object("rock")->IsEnabled());
    Click(410, 110);
    EXPECT_TRUE(Object("oxygen_tank")->IsCollected());
    mBoard->ShowStateObject("no such object");
    EXPECT_EQ(mBoard->GetStateObject(), nullptr);
}

TEST_F(HoClickTest, TheMenuButtonAndEscapeOpenTheOptionsAndDropTheItem)
{
    int anOpened = 0;
    // The maker replaces the Options dialog's creation, counting each opening and checking it
    // opens outside the menu without an exit to the main menu.
    CBaseBoard::SetDialogMaker(DialogId::Options,
                               [&anOpened](Image*, const BoardDialogArgs& theArgs)
                               {
                                   anOpened++;
                                   EXPECT_FALSE(theArgs.mInMenu);
                                   EXPECT_FALSE(theArgs.mExitToMainMenu);
                                   return new Dialog(nullptr, nullptr, DialogId::Options, true, L"", L"", L"", 0);
                               });
    MouseAt(10, 350);
    mBoard->MouseDown(10, 350, 1);
    mBoard->ButtonDepress(5);
    EXPECT_EQ(anOpened, 1);
    EXPECT_EQ(mBoard->GetHeldItemName(), "");
    EXPECT_EQ(mSounds.back(), "sounds/game_sounds/button_click");
    mApp->CloseDialog(DialogId::Options);
    // Escape (27) opens the options a second time; 'A' does not, so the count ends at 2.
    mBoard->KeyDown(27);
    mBoard->KeyDown('A');
    EXPECT_EQ(anOpened, 2);
}

TEST_F(HoClickTest, AFastMouseLeavesATrailAlongItsWay)
{
    // The board is rebuilt with particles on, so the cursor trail emitter exists.
    mBoard.reset();
    UseParticles();
    Make();
    MP_Emitter* aTrail = mBoard->GetCursorTrailEmitter();
    ASSERT_NE(aTrail, nullptr);
    EXPECT_EQ(aTrail->GetState(), MP_Emitter::kStopped);
    mBoard->MouseMove(100, 100);
    mBoard->MouseMove(130, 100);
    EXPECT_EQ(aTrail->GetState(), MP_Emitter::kStopped) << "30 pixels: no trail";
    // A 100-pixel move starts the trail; emission every 15 pixels from 130 stops at 220, short of
    // the cursor at 230.
    mBoard->MouseMove(230, 100);
    EXPECT_EQ(aTrail->GetState(), MP_Emitter::kInterrupted);
    // Emitted at 130, 145, ... 220: between the two places, not beyond the cursor.
    EXPECT_EQ(aTrail->GetHandle()->GetX(), 220);
    EXPECT_EQ(aTrail->GetHandle()->GetY(), 100);
}

TEST_F(HoClickTest, TheHeldItemFadesAndSlidesUnderTheCursor)
{
    MouseAt(10, 350);
    mBoard->MouseDown(10, 350, 1);
    Vector2 aStart = mBoard->GetHeldItemOffset();
    Ticks(1);
    // Each tick raises the fade by 0.03 and slides the offset 3 pixels toward its rest.
    EXPECT_FLOAT_EQ(mBoard->GetHeldItemFade(), 0.03f);
    Vector2 anAfter = mBoard->GetHeldItemOffset();
    EXPECT_NEAR(std::hypot(anAfter.x - aStart.x, anAfter.y - aStart.y), 3, 1e-4);
    Ticks(200);
    EXPECT_EQ(mBoard->GetHeldItemFade(), 1);
    EXPECT_EQ(mBoard->GetHeldItemOffset().x, 32);
    EXPECT_EQ(mBoard->GetHeldItemOffset().y, 56);
    // The click drops the item and the fade falls: 1 - 10 × 0.03 = 0.7 after ten ticks.
    Click(900, 700);
    Ticks(10);
    EXPECT_NEAR(mBoard->GetHeldItemFade(), 0.7f, 1e-4);
}

} // namespace
} // namespace HoTest
