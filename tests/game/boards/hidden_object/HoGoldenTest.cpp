// The first scene of the game ("data/levels/ho_boards/scene_1/scene_1_1.xml"
// with its art from the build's program folder) played a few clicks and
// drawn in software at half scale with two flights under way, against its
// golden picture; what its clicks find (the keys too, once the wheel has
// floated off); the thin things taking a click beside their shafts and
// handles; the help prompts' first coin and tank in plain view; the HUD's
// texts clear of the panel's frames.
#include <algorithm>
#include <tuple>

#include "HoSceneOneSupport.h"
#include "support/GoldenImage.h"

namespace
{

using namespace Vorn;

using HoTest::HoSceneOne;

TEST_F(HoSceneOne, TheSceneReadsItsObjectsListAndZones)
{
    EXPECT_EQ(mBoard->GetEntries().size(), 13u);
    EXPECT_EQ(mBoard->GetEntries()[0].mDisplayName, L"Anchor");
    EXPECT_EQ(mBoard->GetEntries()[6].mNamesToFind.size(), 2u);
    EXPECT_EQ(mBoard->GetZones().size(), 3u);
    for (const char* aName :
         {"door", "door_bort", "murene", "wheel_00", "keys", "yellow_tang_fish_ho", "ball", "hammer", "clock", "bulb",
          "oxygen", "money", "use_crowbar", "use_plastic_bag", "use_rubber_fish"})
    {
        SCOPED_TRACE(aName);
        ASSERT_NE(mBoard->FindObject(aName), nullptr);
        EXPECT_NE(mBoard->FindObject(aName)->GetMainImage(), mApp->GetImage("images/no_image"));
    }
    EXPECT_TRUE(mBoard->FindObject("door_bort")->HasOpenedImage());
    EXPECT_FALSE(mBoard->FindObject("hs_1_keys_bubles")->IsEnabled());
    EXPECT_EQ(mBoard->FindObject("use_crowbar")->GetAlpha(), 0) << "a highlight shows only while its zone is hovered";
}

TEST_F(HoSceneOne, ClicksFindWhatThePlayerSees)
{
    struct Case
    {
        const char* mWhat;
        int x, y;
        const char* mSound;
    } aCases[] = {
        {"the stuck door", 906, 300, "sounds/ho_sounds/wrong_use"},
        {"the eel's hole", 640, 650, "sounds/ho_sounds/wrong_use"},
        {"the wheel, between its spokes", 380, 620, "sounds/ho_sounds/wrong_use"},
        {"the wall", 150, 100, "sounds/ho_sounds/click_wrong"},
        {"the anchor", 250, 500, "sounds/ho_sounds/click_right"},
        {"a coin", 780, 470, "sounds/ho_sounds/click_right"},
        {"an oxygen tank", 700, 420, "sounds/ho_sounds/click_right"},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.mWhat);
        mSounds.clear();
        Click(c.x, c.y);
        ASSERT_FALSE(mSounds.empty());
        EXPECT_EQ(mSounds.back(), c.mSound);
    }
    EXPECT_EQ(mBoard->GetFlights().size(), 3u);
    // The cabinet opens with a click (it hid the hammer), and the hammer can then be taken.
    mSounds.clear();
    Click(340, 224);
    EXPECT_TRUE(mSounds.empty() || mSounds.back() != "sounds/ho_sounds/click_right");
    EXPECT_FALSE(mBoard->FindObject("hammer")->IsCollected());
    EXPECT_TRUE(mBoard->FindObject("door_bort")->IsOpened());
    Ticks(50);
    mSounds.clear();
    Click(340, 224);
    EXPECT_EQ(mSounds.back(), "sounds/ho_sounds/click_right");
    EXPECT_TRUE(mBoard->FindObject("hammer")->IsCollected());
}

TEST_F(HoSceneOne, OnceTheLiftBagHasTakenTheWheelAwayTheKeysTakeAClickWhereTheyLie)
{
    // The points of the keys that a player sees, taken before the wheel lifts
    // (those the wheel lies over included: they show once it has gone).
    CDrawableObject* aKeys = mBoard->FindObject("keys");
    ASSERT_NE(aKeys, nullptr);
    Vector2 c = aKeys->GetCentre();
    // Even points: clicks at half scale land on them exactly.
    std::vector<std::pair<int, int>> aPoints;
    for (int dy = -30; dy <= 30; dy += 6)
        for (int dx = -40; dx <= 40; dx += 8)
        {
            int x = (static_cast<int>(c.x) + dx) / 2 * 2, y = (static_cast<int>(c.y) + dy) / 2 * 2;
            if (aKeys->HitTestMask(x, y))
                aPoints.emplace_back(x, y);
        }
    ASSERT_GE(aPoints.size(), 10u);
    Ticks(5);
    LiftTheWheel();
    ASSERT_FALSE(HasFatalFailure());
    CDrawableObject* aWheel = mBoard->FindObject("wheel_02");
    ASSERT_NE(aWheel, nullptr);
    ASSERT_TRUE(aWheel->IsAnimationFinished());
    EXPECT_LT(aWheel->GetDrawPosition().y + 80, 0) << "the wheel has left the scene";
    for (auto [x, y] : aPoints)
    {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(mBoard->PickObjectByMask(x, y), aKeys);
    }
    mSounds.clear();
    Click(aPoints[aPoints.size() / 2].first, aPoints[aPoints.size() / 2].second);
    EXPECT_TRUE(aKeys->IsCollected());
    EXPECT_EQ(mSounds.back(), "sounds/ho_sounds/click_right");
}

// The thin and gapped things of the hold (the keys on their ring, the
// hammer's handle, the anchor's ring and bowl, the lantern's handle) take a
// click where a player aims at them though their own picture is clear there;
// a click well away from them does not. The cabinet is opened and the wheel
// lifted off the keys first, so each lies in view.
class HoThinThings : public HoSceneOne
{
protected:
    void BringAllIntoView()
    {
        Click(340, 224); // the cabinet door, over the hammer
        ASSERT_TRUE(mBoard->FindObject("door_bort")->IsOpened());
        Ticks(5);
        LiftTheWheel();
    }
    // The object's own picture without its collision picture, placed and
    // scaled alike: where that picture alone would take a click.
    std::unique_ptr<CDrawableObject> PictureOnly(CDrawableObject& theObject)
    {
        auto aPlain = std::make_unique<CDrawableObject>(theObject.GetImagePath(), mBoard.get());
        Vector2 c = theObject.GetCentre();
        aPlain->SetCentre(c.x, c.y);
        aPlain->SetScale(theObject.GetEffectiveScale().x);
        return aPlain;
    }
};

TEST_F(HoThinThings, TakeAClickWhereAPlayerAimsAndNotWellAway)
{
    struct Case
    {
        const char* mName;
        const char* mWhere;
        int x, y;
    };
    // Even points: clicks at half scale land on them exactly.
    const Case anAimed[] = {
        {"keys", "between the shafts, by the ring", 410, 690},
        {"keys", "under the iron key's shaft", 420, 684},
        {"hammer", "just above the handle", 318, 224},
        {"hammer", "just below the handle", 318, 238},
        {"anchor", "in its ring", 250, 454},
        {"anchor", "in the bowl between shank and arm", 232, 510},
        {"lantern", "in its handle's ring", 724, 62},
    };
    const Case aWellAway[] = {
        {"keys", "right of the keys' bits", 452, 702},
        {"hammer", "above the handle's end", 308, 208},
        {"anchor", "above its left fluke", 210, 460},
        {"lantern", "beside its body", 696, 106},
    };
    BringAllIntoView();
    for (const Case& c : aWellAway)
    {
        SCOPED_TRACE(testing::Message() << c.mName << ", " << c.mWhere);
        CDrawableObject* anObject = mBoard->FindObject(c.mName);
        ASSERT_NE(anObject, nullptr);
        ASSERT_TRUE(anObject->GetFrameRect().Contains(c.x, c.y)) << "inside the picture's frame";
        EXPECT_FALSE(anObject->HitTestMask(c.x, c.y));
        EXPECT_NE(mBoard->PickObjectByMask(c.x, c.y), anObject);
        mSounds.clear();
        Click(c.x, c.y);
        EXPECT_FALSE(anObject->IsCollected());
        EXPECT_TRUE(mSounds.empty() || mSounds.back() != "sounds/ho_sounds/click_right");
    }
    for (const Case& c : anAimed)
    {
        SCOPED_TRACE(testing::Message() << c.mName << ", " << c.mWhere);
        CDrawableObject* anObject = mBoard->FindObject(c.mName);
        ASSERT_NE(anObject, nullptr);
        EXPECT_FALSE(PictureOnly(*anObject)->HitTestMask(c.x, c.y)) << "the picture itself is clear there";
        EXPECT_EQ(mBoard->PickObjectByMask(c.x, c.y), anObject);
    }
    for (const Case& c : anAimed)
    {
        SCOPED_TRACE(testing::Message() << c.mName << ", " << c.mWhere);
        CDrawableObject* anObject = mBoard->FindObject(c.mName);
        if (anObject->IsCollected())
            continue; // taken at an earlier point of the table
        mSounds.clear();
        Click(c.x, c.y);
        EXPECT_TRUE(anObject->IsCollected());
        ASSERT_FALSE(mSounds.empty());
        EXPECT_EQ(mSounds.back(), "sounds/ho_sounds/click_right");
    }
}

TEST_F(HoThinThings, TheirWiderReachTakesNoClickFromAnotherThing)
{
    // Wherever a thin thing takes a click its picture does not cover, any
    // other thing that would take the click without it still does: before
    // and after the cabinet opens and the wheel floats off.
    for (int aStage = 0; aStage < 2; aStage++)
    {
        SCOPED_TRACE(aStage == 0 ? "as the scene opens" : "all in view");
        if (aStage == 1)
            BringAllIntoView();
        int aWider = 0;
        for (const char* aName : {"keys", "hammer", "anchor", "lantern"})
        {
            SCOPED_TRACE(aName);
            CDrawableObject* anObject = mBoard->FindObject(aName);
            ASSERT_NE(anObject, nullptr);
            std::unique_ptr<CDrawableObject> aPicture = PictureOnly(*anObject);
            Rect r = anObject->GetFrameRect();
            for (int y = r.mY - 12; y < r.mY + r.mHeight + 12; y++)
                for (int x = r.mX - 12; x < r.mX + r.mWidth + 12; x++)
                {
                    if (!anObject->HitTestMask(x, y) || aPicture->HitTestMask(x, y))
                        continue;
                    aWider++;
                    anObject->Disable(false);
                    CDrawableObject* anOther = mBoard->PickObjectByMask(x, y);
                    anObject->Enable();
                    if (anOther != nullptr)
                    {
                        ASSERT_EQ(mBoard->PickObjectByMask(x, y), anOther)
                            << x << "," << y << " belongs to " << anOther->GetName();
                    }
                }
        }
        EXPECT_GT(aWider, 1000) << "the collision pictures reach beyond the pictures";
    }
}

TEST_F(HoSceneOne, ThePromptsFirstCoinAndFirstTankLieInPlainView)
{
    // The help prompts point at the centre of the first coin and the first
    // oxygen tank in the scene's order: a click there takes that very thing.
    for (const char* aWord : {"money", "oxygen"})
    {
        SCOPED_TRACE(aWord);
        CDrawableObject* aFirst = nullptr;
        for (CDrawableObject* o : mBoard->GetObjects())
            if (o->GetName().find(aWord) != std::string::npos && !o->IsCollected())
            {
                aFirst = o;
                break;
            }
        ASSERT_NE(aFirst, nullptr);
        Vector2 c = aFirst->GetCentre();
        EXPECT_EQ(mBoard->PickObjectByMask(static_cast<int>(c.x), static_cast<int>(c.y)), aFirst);
        Click(static_cast<int>(c.x) / 2 * 2, static_cast<int>(c.y) / 2 * 2);
        EXPECT_TRUE(aFirst->IsCollected());
    }
}

// The columns where a text drawn in theFont at (x, y) leaves ink, in the
// rows of theTop..theBottom of a canvas as wide as the HUD.
std::pair<int, int> InkColumns(Font* theFont, const std::wstring& theText, int x, int y, int& theTop, int& theBottom)
{
    MemoryImage aCanvas;
    aCanvas.Create(220, 320);
    {
        Graphics g(&aCanvas);
        g.SetFont(theFont);
        g.SetColor(Color(255, 255, 255));
        g.DrawString(theText, x, y);
    }
    int aLeft = 1000, aRight = -1;
    theTop = 1000;
    theBottom = -1;
    const uint32_t* aBits = aCanvas.GetPixels();
    for (int py = 0; py < 320; py++)
        for (int px = 0; px < 220; px++)
            if ((aBits[py * 220 + px] >> 24) > 40)
            {
                aLeft = std::min(aLeft, px);
                aRight = std::max(aRight, px);
                theTop = std::min(theTop, py);
                theBottom = std::max(theBottom, py);
            }
    return {aLeft, aRight};
}

TEST_F(HoSceneOne, TheHudTextsKeepClearOfTheirFramesAndOfEachOtherAtEveryValueTheSceneShows)
{
    // At full scale, with the HUD's own font and panel: where each text of
    // the panel leaves ink (its shadow included), no brass frame of the panel
    // lies within two pixels, and the oxygen label stays apart from its
    // figures, whatever the reserve (0 to the scene's full reserve) or the clock
    // shows.
    gScale = 1;
    ImageFont aFont(mApp.get(), "fonts/hudFont.txt");
    auto* aBack = dynamic_cast<MemoryImage*>(mApp->GetImage("images/hud/hos_hud_back"));
    ASSERT_NE(aBack, nullptr);
    const uint32_t* aBackBits = aBack->GetPixels();
    auto IsFrame = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= aBack->mWidth || y >= aBack->mHeight)
            return false;
        uint32_t p = aBackBits[y * aBack->mWidth + x];
        return (p >> 24) > 128 && ((p >> 16) & 255) > 90;
    };
    struct Ink
    {
        int mLeft, mRight, mTop, mBottom;
    };
    auto Drawn = [&](const std::wstring& theText, float theCentre, int theY) {
        Ink anInk;
        std::tie(anInk.mLeft, anInk.mRight) = InkColumns(&aFont, theText,
                                                         static_cast<int>(theCentre) - aFont.GetStringWidth(theText) / 2,
                                                         theY, anInk.mTop, anInk.mBottom);
        return anInk;
    };
    auto ExpectClear = [&](const Ink& theInk) {
        ASSERT_LE(theInk.mLeft, theInk.mRight) << "drawn";
        for (int y = theInk.mTop - 2; y <= theInk.mBottom + 2; y++)
            for (int x = theInk.mLeft - 2; x <= theInk.mRight + 2; x++)
                ASSERT_FALSE(IsFrame(x, y)) << "frame at " << x << "," << y;
    };
    Ink aLabel = Drawn(mApp->GetText(45), CHoBoard::kOxygenLabelX, static_cast<int>(CHoBoard::kOxygenTextY));
    {
        SCOPED_TRACE("the oxygen label");
        ExpectClear(aLabel);
    }
    const int aFull = static_cast<int>(mBoard->GetMaxOxygen());
    ASSERT_GE(aFull, 100);
    for (int anOxygen = 0; anOxygen <= aFull; anOxygen++)
    {
        SCOPED_TRACE(testing::Message() << "oxygen " << anOxygen);
        Ink aFigures = Drawn(std::to_wstring(anOxygen) + L"/" + std::to_wstring(aFull), CHoBoard::kOxygenFiguresX,
                             static_cast<int>(CHoBoard::kOxygenTextY));
        ExpectClear(aFigures);
        EXPECT_GE(aFigures.mLeft - aLabel.mRight, 6) << "label and figures apart";
    }
    for (const wchar_t* aTime : {L"0:00", L"1:11", L"9:59", L"59:59"})
    {
        SCOPED_TRACE(testing::Message() << "play time");
        ExpectClear(Drawn(aTime, 97, 206));
    }
}

TEST_F(HoSceneOne, TwoFlightsUnderWayInSoftwareMatchTheGolden)
{
    Ticks(5);
    Click(780, 470); // a coin: far from its counter, and fast
    Ticks(20);
    Click(250, 500); // the anchor, near its line
    Ticks(58);
    ASSERT_EQ(mBoard->GetFlights().size(), 2u);
    ASSERT_TRUE(mBoard->GetFlights()[0].mFlying);
    ASSERT_TRUE(mBoard->GetFlights()[1].mFlying);
    MemoryImage aScreen = DrawScreen();
    EXPECT_TRUE(VornTest::MatchesGolden("boards/ho_scene_1_1_flights_software", aScreen));
}

TEST_F(HoSceneOne, TheHudWithACompletedLineAHeldItemAndAHintInFlightMatchesTheGolden)
{
    mBoard->AddedToManager(mApp->mWidgetManager);
    Ticks(5);
    Click(250, 500); // the anchor: its line is crossed out once it lands
    Ticks(150);
    ASSERT_TRUE(mBoard->GetEntries()[0].mCompleted);
    Ticks(900);
    mBoard->SetOxygen(60);
    ASSERT_TRUE(mBoard->IsHintButtonReady());
    mBoard->ButtonDepress(CHoBoard::kHintButtonId);
    ASSERT_NE(mBoard->GetCurrentHint(), nullptr);
    Ticks(25);
    // The crowbar taken from its slot, the mouse over the scene.
    Click(94, 370);
    mApp->mWidgetManager->mLastMouseX = 300;
    mApp->mWidgetManager->mLastMouseY = 200;
    Ticks(30);
    ASSERT_EQ(mBoard->GetHeldItemName(), "crowbar");
    ASSERT_NE(mBoard->GetCurrentHint(), nullptr);
    MemoryImage aScreen = DrawScreen();
    mBoard->RemovedFromManager(mApp->mWidgetManager);
    EXPECT_TRUE(VornTest::MatchesGolden("boards/ho_scene_1_1_hud_software", aScreen));
}

} // namespace
