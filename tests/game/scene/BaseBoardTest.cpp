// The board base: the order of its update, hover picking by render queue,
// the dim veil's timing, effects given back to the pool, the draw pass by
// queue, the level change, the dialog openers, hint messages and the hint
// text box.
#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/ScreenFader.h"
#include "game/app/XmlNode.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/ParticleManager.h"
#include "game/scene/SceneServices.h"
#include "platform/os/Files.h"
#include "support/ScratchFolder.h"
#include "platform/window/Window.h"
#include "RecordingImage.h"

namespace
{

using namespace Vorn;

using Log = std::vector<std::string>;

// A scene object with a rectangle, logging its updates and draws.
class LogObject : public CDrawableObject
{
public:
    // The name, queue and position go through the base class, so picking and drawing treat this
    // object like any scene object; the width and height exist only for the hit tests below.
    LogObject(CBaseBoard* theBoard, const std::string& theName, int theQueue, int x, int y, int w, int h, Log* theLog)
        : CDrawableObject("", theBoard), mW(w), mH(h), mLog(theLog)
    {
        SetName(theName);
        SetRenderQueue(theQueue);
        SetPosition(static_cast<float>(x), static_cast<float>(y));
    }
    // Each entry carries the hovered flag, so the update order and the holder of the hover can be
    // checked as one list.
    void Update(bool theHovered) override { mLog->push_back("update " + GetName() + (theHovered ? " hovered" : "")); }
    void Draw(Graphics*, int theQueue, float theAlpha) override
    {
        // "faded" marks any pass drawn with alpha below 1, which is how the opacity checks tell
        // the board's passes apart.
        mLog->push_back("draw " + GetName() + " " + std::to_string(theQueue) + (theAlpha < 1 ? " faded" : ""));
    }
    // Half-open rectangle from the top-left: a 50 × 50 object at 0, 0 is hit at 10, 10 and at 49,
    // 49 but not at 50, 50 or 60, 60.
    bool HitTestRect(int x, int y) const override
    {
        Vector2 p = GetTopLeft();
        return x >= p.x && y >= p.y && x < p.x + static_cast<float>(mW) && y < p.y + static_cast<float>(mH);
    }
    // The mask test reuses the rectangle, so both pick methods must agree on the same objects.
    bool HitTestMask(int x, int y) const override { return HitTestRect(x, y); }
    int mW, mH;
    Log* mLog;
};

// A zone covering x and y below 100 unless disabled, logging its updates and its particle pass.
class LogZone : public CSceneZone
{
public:
    LogZone(const std::string& theName, Log* theLog) : mName(theName), mLog(theLog) {}
    const std::string& GetName() const override { return mName; }
    void Update(bool theHovered) override { mLog->push_back("zone " + mName + (theHovered ? " hovered" : "")); }
    void DrawParticles(Graphics*, int theQueue) override
    {
        // Only queue 0 is logged, so the draw log shows where the zone particles fall between the
        // object queues.
        if (theQueue == 0)
            mLog->push_back("zone particles " + mName);
    }
    bool HitTest(int x, int y, CDrawableObject*) override { return !mDisabled && x < 100 && y < 100; }
    bool IsDisabled() const override { return mDisabled; }
    void SetDisabled(bool isDisabled) override { mDisabled = isDisabled; }
    // Cursor number 4 is what the hover test expects the app to take on.
    int GetCursorType() const override { return 4; }
    std::string mName;
    Log* mLog;
    bool mDisabled = false;
};

// A help dialog that also takes pointing requests and records the last point, so the veil and hint
// tests can tell a pointing bubble from a plain one.
class PointingHelp : public Dialog, public CHelpPointing
{
public:
    PointingHelp() : Dialog(nullptr, nullptr, DialogId::Help, true, L"", L"", L"", 0) {}
    void PointAt(float x, float y) override
    {
        mPointing = true;
        mPointX = x;
        mPointY = y;
    }
    void PointAtCell(float x, float y) override { PointAt(x, y); }
    bool IsPointing() const override { return mPointing; }
    bool mPointing = false;
    float mPointX = 0, mPointY = 0;
};

class BaseBoardTest : public testing::Test
{
protected:
    // The app is 1024 × 768, and the fader is run until idle so no fade is in progress when a test
    // starts.
    void SetUp() override
    {
        gScale = 1.0f;
        mApp = std::make_unique<CGameApp>();
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        mBoard = std::make_unique<CBaseBoard>("data/levels/test.xml", false);
        mBoard->Resize(0, 0, 1024, 768);
        CScreenFader::Instance()->FadeIn();
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
    }
    // The board goes before the app, and both dialog makers are reset because they are static
    // while the tests register lambdas that capture locals by reference and do not outlive the
    // test.
    void TearDown() override
    {
        mBoard.reset();
        mApp.reset();
        CBaseBoard::SetDialogMaker(DialogId::Help, nullptr);
        CBaseBoard::SetDialogMaker(DialogId::Options, nullptr);
        gScale = 1.0f;
    }
    // Objects are 50 × 50 unless sizes are given; the board receives each object through
    // AddObject.
    LogObject* Add(const std::string& theName, int theQueue, int x, int y, int w = 50, int h = 50)
    {
        auto* anObject = new LogObject(mBoard.get(), theName, theQueue, x, y, w, h, &mLog);
        mBoard->AddObject(anObject);
        return anObject;
    }
    // The board reads the mouse from the widget manager's last position, so MouseMove is later
    // called with 0, 0 and still picks at the point set here.
    void MouseAt(int x, int y)
    {
        mApp->mWidgetManager->mLastMouseX = x;
        mApp->mWidgetManager->mLastMouseY = y;
    }
    // A plain dialog registered under the id, enough for the board to see that dialog as open.
    Dialog* OpenDialog(int theId)
    {
        auto* aDialog = new Dialog(nullptr, nullptr, theId, false, L"", L"", L"", 0);
        mApp->AddDialog(theId, aDialog);
        return aDialog;
    }

    std::unique_ptr<CGameApp> mApp;
    std::unique_ptr<CBaseBoard> mBoard;
    Log mLog;
};

TEST_F(BaseBoardTest, PickingPrefersTheHighestQueueThenTheLaterObject)
{
    struct Case
    {
        const char* mName;
        std::vector<std::pair<const char*, int>> mObjects; // name, queue; all at (0, 0) 50 x 50
        const char* mPicked;
    } aCases[] = {
        {"same queue: the later", {{"a", 1}, {"b", 1}}, "b"},
        {"higher queue earlier", {{"a", 2}, {"b", 1}}, "a"},
        {"queue -255 never", {{"a", -255}}, nullptr},
        {"below -255 never", {{"a", -300}, {"b", -254}}, "b"},
        {"queue 255 can be picked", {{"a", 255}, {"b", 0}}, "a"},
    };
    // Each case builds a fresh board, so objects from the previous case take no part in the pick.
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        mBoard = std::make_unique<CBaseBoard>("x", false);
        for (const auto& anObject : aCase.mObjects)
            Add(anObject.first, anObject.second, 0, 0);
        // A higher queue wins first, and within a queue the later added object wins; queue −255
        // and anything below it are never picked, while −254 and 255 can be.
        CDrawableObject* aPicked = mBoard->PickObjectByMask(10, 10);
        EXPECT_EQ(aPicked != nullptr ? aPicked->GetName() : "none", aCase.mPicked ? aCase.mPicked : "none");
        // Rect and mask picks must return the same object, and nothing is picked at 60, 60,
        // outside every 50 × 50 object.
        EXPECT_EQ(mBoard->PickObjectByRect(10, 10), aPicked);
        EXPECT_EQ(mBoard->PickObjectByMask(60, 60), nullptr);
    }
}

TEST_F(BaseBoardTest, TheUpdateRunsItsStepsInOrder)
{
    Add("first", 0, 0, 0);
    Add("second", 0, 200, 200);
    auto* aZone = new LogZone("z", &mLog);
    mBoard->AddZone(aZone);
    MouseAt(210, 210);
    mBoard->MouseMove(0, 0);
    EXPECT_EQ(mBoard->GetHoveredObject()->GetName(), "second");
    mBoard->Update();
    // One update runs the objects in the order added, passing the hover flag, and then the zones.
    EXPECT_EQ(mLog, (Log{"update first", "update second hovered", "zone z"}));

    // A zone under the mouse takes the hover and sets its cursor.
    MouseAt(10, 10);
    mBoard->MouseMove(0, 0);
    EXPECT_EQ(mBoard->GetHoveredZone(), aZone);
    // With the mouse at 10, 10 both the zone and the object "first" under it are hovered, and the
    // app's cursor takes the zone's cursor type.
    EXPECT_EQ(mBoard->GetHoveredObject()->GetName(), "first");
    mLog.clear();
    mBoard->Update();
    EXPECT_EQ(mLog, (Log{"update first hovered", "update second", "zone z hovered"}));
    EXPECT_EQ(mApp->mCursorNum, 4);

    // A zone disabled while hovered: the pick and the zone lookup are redone.
    aZone->SetDisabled(true);
    // This update alone must clear the hovered zone, without a MouseMove.
    mBoard->Update();
    EXPECT_EQ(mBoard->GetHoveredZone(), nullptr);

    // Without the focus nothing but the widget update happens.
    mApp->mHasFocus = false;
    mLog.clear();
    mBoard->Update();
    // Neither objects nor zones update, so the log stays empty.
    EXPECT_TRUE(mLog.empty());
    mApp->mHasFocus = true;
}

TEST_F(BaseBoardTest, HoverRepicksEveryHalfSecondAndPausesWhileOptionsAreOpen)
{
    Add("a", 0, 0, 0);
    MouseAt(10, 10);
    int aSteps = 0;
    // The hover is set by the periodic re-pick, not by MouseMove; the loop stops at 100 updates so
    // a missing pick fails instead of hanging.
    while (mBoard->GetHoveredObject() == nullptr && aSteps < 100)
    {
        mBoard->Update();
        aSteps++;
    }
    EXPECT_EQ(aSteps, 51); // the timer must pass 0.5
    // While the options are open the hover is dropped and the pick timer stays frozen.
    Dialog* anOptions = OpenDialog(DialogId::Options);
    for (int i = 0; i < 20; i++)
        mBoard->Update();
    EXPECT_EQ(mBoard->GetHoveredObject(), nullptr);
    float aTimer = mBoard->GetPickTimer();
    mBoard->MouseMove(0, 0); // no pick while the options are open
    EXPECT_EQ(mBoard->GetHoveredObject(), nullptr);
    EXPECT_EQ(mBoard->GetPickTimer(), aTimer);
    (void)anOptions;
    // Only after the options dialog is closed and the deferred deletes have run does MouseMove
    // pick "a" at once.
    mApp->CloseDialog(DialogId::Options);
    mApp->ProcessDeferredDeletes();
    mBoard->MouseMove(0, 0);
    EXPECT_EQ(mBoard->GetHoveredObject()->GetName(), "a");
}

TEST_F(BaseBoardTest, TheDimVeilRisesIn87StepsAndFallsIn52)
{
    struct Case
    {
        const char* mName;
        int mDialog;
        bool mPointing;
        bool mRises;
    } aCases[] = {{"options", DialogId::Options, false, true},
                  {"level statistics", DialogId::LevelStats, false, true},
                  {"no moves", DialogId::NoTurn, false, false},
                  {"help bubble", DialogId::Help, false, true},
                  {"help pointing", DialogId::Help, true, false}};
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        // A Help dialog must be a PointingHelp so the board can ask whether it points; the other
        // ids use a plain dialog.
        if (aCase.mDialog == DialogId::Help)
        {
            auto* aHelp = new PointingHelp();
            aHelp->mPointing = aCase.mPointing;
            mApp->AddDialog(DialogId::Help, aHelp);
        }
        else
            OpenDialog(aCase.mDialog);
        int aSteps = 0;
        // Each loop stops at 200 steps, so a case where the veil never reaches 130 ends at exactly
        // 200.
        while (mBoard->GetDimAlpha() < 130 && aSteps < 200)
        {
            mBoard->UpdateDimmer();
            aSteps++;
        }
        // Options, level statistics and a plain help bubble raise the veil; the no-moves dialog
        // and a pointing help bubble do not.
        EXPECT_EQ(aSteps, aCase.mRises ? 87 : 200);
        // The falling loop runs until alpha is 0, so each case starts the next one with no veil.
        mApp->CloseDialog(aCase.mDialog);
        mApp->ProcessDeferredDeletes();
        aSteps = 0;
        while (mBoard->GetDimAlpha() > 0 && aSteps < 200)
        {
            mBoard->UpdateDimmer();
            aSteps++;
        }
        // Where the veil never rose it is already 0 and the falling loop takes no steps.
        EXPECT_EQ(aSteps, aCase.mRises ? 52 : 0);
    }
}

TEST_F(BaseBoardTest, AnEffectIsGivenBackAtTheFirstCheckAfterItStopped)
{
    ScratchFolder aFolder;
    // A particle file with one emitter named "fx" lasting 10; the image loader returns null, so no
    // texture file is needed.
    aFolder.Write("p.ptc", R"(<particles><emitter name="fx" duration="10"><type texture="a.png"/></emitter></particles>)");
    MP_Manager aManager;
    aManager.mImageLoader = [](const std::string&) -> Image* { return nullptr; };
    ASSERT_EQ(aManager.OpenFile(aFolder.Path("p.ptc")), -1);
    aManager.CreateAtlases("", 64, 64, 0, 0);
    aManager.StopAll();
    mApp->GetEmitterPool().SetSource(aManager.GetPoolSource());

    // An unknown name starts nothing, and "FX" finds the emitter named "fx", so the lookup ignores
    // case.
    mBoard->StartEffect(10, 20, "nothing");
    EXPECT_EQ(mBoard->GetEffectCount(), 0);
    mBoard->StartEffect(10, 20, "FX");
    ASSERT_EQ(mBoard->GetEffectCount(), 1);
    // The board's effect is the first active emitter in the app's pool, running once (loop mode 0)
    // at the given x.
    MP_Emitter* e = mApp->GetEmitterPool().GetActive()[0];
    EXPECT_EQ(e->GetState(), MP_Emitter::kRunning);
    EXPECT_EQ(e->GetHandle()->GetLoopMode(), 0);
    EXPECT_EQ(e->GetHandle()->GetX(), 10);

    int aReleasedAt = -1;
    // With a check every 101 steps the checks fall at 101, 202, 303 and 404; the emitter stops at
    // 350, so 303 still finds it running and 404 gives it back.
    for (int aStep = 1; aStep <= 600 && aReleasedAt < 0; aStep++)
    {
        if (aStep == 350)
            e->SetState(MP_Emitter::kStopped); // it stops 3.5 s after its start
        mBoard->ReapEffects();
        if (mBoard->GetEffectCount() == 0)
            aReleasedAt = aStep;
    }
    // Checks come each time the idle count passes 1.0 (every 101 steps).
    EXPECT_EQ(aReleasedAt, 404);
    EXPECT_EQ(mApp->GetEmitterPool().GetFree().size(), 1u);
    // The pool is cleared and its source unset because aManager is a local that is destroyed at
    // the end of the test.
    mApp->GetEmitterPool().Clear();
    mApp->GetEmitterPool().SetSource(nullptr);
}

TEST(ParticleStepTest, ElapsedTicksWithTheTwoFallbacks)
{
    struct Case
    {
        uint32_t mLast, mTick;
        double mMs;
        uint32_t mLastAfter;
    } aCases[] = {{0, 16, 16, 16},      {100, 100, 0.01, 100}, {100, 99, 0.01, 100},
                  {100, 601, 0.01, 601}, {100, 600, 500, 600}, {0xFFFFFFF0u, 5, 0.01, 0xFFFFFFF0u}};
    // ParticleStepMs returns the ticks since aLast and moves aLast to the tick, with two fallbacks
    // of 0.01 ms: a tick that did not advance (equal, smaller, or 5 after 0xFFFFFFF0) keeps aLast,
    // while a gap above 500 advances aLast without being used; a gap of exactly 500 is returned as
    // it is.
    for (const Case& c : aCases)
    {
        uint32_t aLast = c.mLast;
        EXPECT_EQ(ParticleStepMs(c.mTick, aLast), c.mMs) << c.mLast << " " << c.mTick;
        EXPECT_EQ(aLast, c.mLastAfter);
    }
}

TEST_F(BaseBoardTest, TheDrawPassGoesQueueByQueueAndLeavesNoGraphicsBehind)
{
    Add("top", 3, 0, 0);
    Add("bottom", -255, 0, 0);
    // An object in queue 255 is never drawn, though it can be picked.
    Add("never", 255, 0, 0);
    Add("middle", 0, 0, 0);
    mBoard->AddZone(new LogZone("z", &mLog));
    VornTest::RecordingImage aScreen(1024, 768);
    Graphics g(&aScreen);
    Graphics* aBefore = gParticleGraphics;
    // Queues are drawn from lowest to highest, −255 included, with the zone particles after queue
    // 0 and before queue 3.
    mBoard->Draw(&g);
    EXPECT_EQ(mLog, (Log{"draw bottom -255", "draw middle 0", "zone particles z", "draw top 3"}));
    // The draw must leave gParticleGraphics as it found it.
    EXPECT_EQ(gParticleGraphics, aBefore);

    // The opacity of a background scene applies to its own passes, not to
    // the board's full pass.
    mBoard->SetOpacity(0.5f);
    mLog.clear();
    mBoard->Draw(&g);
    // The full pass still draws unfaded at opacity 0.5.
    EXPECT_EQ(mLog[0], "draw bottom -255");
    mLog.clear();
    // The pass with hooks applies the opacity and includes the zone particles; the plain pass
    // applies it but skips the zones.
    mBoard->DrawObjectsWithHooks(&g);
    EXPECT_EQ(mLog, (Log{"draw bottom -255 faded", "draw middle 0 faded", "zone particles z", "draw top 3 faded"}));
    mLog.clear();
    mBoard->DrawObjectsPlain(&g);
    EXPECT_EQ(mLog, (Log{"draw bottom -255 faded", "draw middle 0 faded", "draw top 3 faded"}));
}

TEST_F(BaseBoardTest, QueriesByNameAndIndex)
{
    Add("shell_a", 0, 0, 0)->SetIndex(1);
    Add("crab", 0, 0, 0)->SetIndex(0);
    Add("shell_b", 0, 0, 0);
    // Exact names are matched case by case; the search by part of a name returns the first object
    // in add order, and the empty string matches that first object.
    EXPECT_EQ(mBoard->FindObject("crab")->GetName(), "crab");
    EXPECT_EQ(mBoard->FindObject("Crab"), nullptr);
    EXPECT_EQ(mBoard->FindObjectNameContaining("shell")->GetName(), "shell_a");
    EXPECT_EQ(mBoard->FindObjectNameContaining("")->GetName(), "shell_a");
    // The board allocates the list and the caller frees it, here through unique_ptr.
    std::unique_ptr<std::vector<CDrawableObject*>> aShells(mBoard->FindObjectsNameContaining("shell"));
    EXPECT_EQ(aShells->size(), 2u);
    std::vector<CDrawableObject*> aNamed;
    // Only exact names match, and no object is named "shell".
    EXPECT_FALSE(mBoard->FindObjectsNamed("shell", aNamed));
    // objects[0] carries index 1: the first object whose index is 0 wins.
    EXPECT_EQ(mBoard->FindObjectByIndex(0)->GetName(), "crab");
    EXPECT_EQ(mBoard->FindObjectByIndex(1)->GetName(), "shell_a");
    EXPECT_EQ(mBoard->FindObjectByIndex(7), nullptr);
    // Every object moves by the offset, so crab goes from 0, 0 to 5, −3.
    mBoard->OffsetObjects(5, -3);
    float x, y;
    mBoard->FindObject("crab")->GetTopLeft(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, -3);

    auto* aZone = new LogZone("gate", &mLog);
    mBoard->AddZone(aZone);
    // Only the board's own level path counts, and slashes and backslashes compare alike.
    mBoard->DisableZoneOnLevel("gate", "data/levels/other.xml");
    EXPECT_FALSE(aZone->IsDisabled());
    mBoard->DisableZoneOnLevel("gate", "data\\levels\\test.xml");
    EXPECT_TRUE(aZone->IsDisabled());
    mBoard->EnableZoneOnLevel("gate", "data/levels/test.xml");
    EXPECT_FALSE(aZone->IsDisabled());
}

TEST_F(BaseBoardTest, DisableZoneIfBoardReachesOnlyTheCurrentBoardOfThatLevel)
{
    ScratchFolder aFolder;
    const std::string anOld = Platform::GetCurrentFolder();
    // The level is loaded from the current folder, so the test works inside the scratch folder and
    // restores the old folder at the end.
    ASSERT_TRUE(Platform::SetCurrentFolder(aFolder.Path("")));
    aFolder.Write("data/levels/store.xml", "<level level_type=\"store\"/>");
    // No board yet: nothing to ask, nothing happens.
    DisableZoneIfBoard("gate", "data/levels/store.xml");
    // A level of type store is built by this maker, and the loaded board becomes the app's current
    // one.
    mApp->SetBoardMaker(kBoardStore, [](const std::string& thePath) { return new CBaseBoard(thePath, false); });
    mApp->LoadLevel("data/levels/store.xml");
    auto* aBoard = dynamic_cast<CBaseBoard*>(mApp->GetCurrentBoard());
    ASSERT_NE(aBoard, nullptr);
    auto* aZone = new LogZone("gate", &mLog);
    aBoard->AddZone(aZone);
    auto* anOther = new LogZone("door", &mLog);
    aBoard->AddZone(anOther);

    DisableZoneIfBoard("gate", "data/levels/other.xml"); // another level's zone
    EXPECT_FALSE(aZone->IsDisabled());
    // The level path matches in any case and with either separator, and only the zone with the
    // given name is disabled.
    DisableZoneIfBoard("gate", "DATA\\Levels\\Store.xml");
    EXPECT_TRUE(aZone->IsDisabled());
    EXPECT_FALSE(anOther->IsDisabled());
    DisableZoneIfBoard("missing", "data/levels/store.xml"); // no such zone: nothing
    // A board that is not the current one is never touched.
    auto* aMine = new LogZone("gate", &mLog);
    mBoard->AddZone(aMine);
    // mBoard is on test.xml but is not the app's current board, so its zone stays enabled.
    DisableZoneIfBoard("gate", "data/levels/test.xml");
    EXPECT_FALSE(aMine->IsDisabled());
    Platform::SetCurrentFolder(anOld);
}

TEST_F(BaseBoardTest, ObjectFilesAddEveryObjectElementWithItsIndex)
{
    ScratchFolder aFolder;
    aFolder.Write("scene.xml", R"(<scene><Object image="images/A_Rock.png" pos="10 20" render_queue="2"/>
        <Zone/><object image="images/skipped"/><Object image="images/weed" pos="1"/></scene>)");
    // Only elements named exactly "Object" become objects; "Zone" and the lower-case "object" are
    // skipped, and a missing file adds nothing.
    mBoard->LoadObjects(aFolder.Path("scene.xml"));
    mBoard->LoadObjects(aFolder.Path("missing.xml"));
    ASSERT_EQ(mBoard->GetObjects().size(), 2u);
    CDrawableObject* aRock = mBoard->GetObjects()[0];
    // The name is the image's file name without folder or extension, in lower case.
    EXPECT_EQ(aRock->GetName(), "a_rock");
    EXPECT_EQ(aRock->GetRenderQueue(), 2);
    // The index counts the objects added from the file, so the weed, the second one, has index 1.
    EXPECT_EQ(mBoard->GetObjects()[1]->GetIndex(), 1);
    float x, y;
    aRock->GetTopLeft(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

// A hostile scene: a name as long as a value may be (a longer one refuses
// the whole file) and very many objects. The name is refused at once (no path
// is that long), and a quit request stops the load.
TEST_F(BaseBoardTest, AHostileSceneLoadsBoundedAndGivesWayToAQuitRequest)
{
    ScratchFolder aFolder;
    // The first image name is kMaxXmlValueBytes long, the most a value may hold.
    std::string aScene = "<scene><Object image=\"" + std::string(kMaxXmlValueBytes, 'a') + "\" pos=\"1 1\"/>";
    for (int i = 0; i < 1000; i++)
        aScene += "<Object image=\"images/weed\" pos=\"1 1\"/>";
    aFolder.Write("scene.xml", aScene + "</scene>");
    mBoard->LoadObjects(aFolder.Path("scene.xml"));
    // All 1001 Object elements are added, the one with the over-long image name included.
    EXPECT_EQ(mBoard->GetObjects().size(), 1001u);

    // The guard clears the quit signal when the test ends, even after a failed assertion, so later
    // tests load normally.
    struct Clear
    {
        ~Clear() { NoteQuitSignalForTest(false); }
    } aClear;
    NoteQuitSignalForTest(true);
    // With the quit signal set the load stops before adding any object.
    mBoard->LoadObjects(aFolder.Path("scene.xml"));
    EXPECT_EQ(mBoard->GetObjects().size(), 1001u); // nothing more was loaded
}

TEST_F(BaseBoardTest, ALevelChangeWaitsForTheFaderAndTakesTheFirstPath)
{
    std::string anOld = Platform::GetCurrentFolder();
    ScratchFolder aFolder;
    aFolder.Write("data/levels/a.xml", "<level level_type=\"store\"/>");
    ASSERT_TRUE(Platform::SetCurrentFolder(aFolder.Path("")));
    std::vector<std::string> aBuilt;
    // Each maker records the path it was given, and the main-menu maker prefixes "menu", so the
    // log shows which maker built each board.
    mApp->SetBoardMaker(kBoardStore, [&aBuilt](const std::string& thePath) -> Widget* {
        aBuilt.push_back(thePath);
        return new CBaseBoard(thePath, true);
    });
    mApp->SetBoardMaker(kBoardMainMenu, [&aBuilt](const std::string& thePath) -> Widget* {
        aBuilt.push_back("menu " + thePath);
        return new CBaseBoard(thePath, true);
    });
    mApp->LoadLevel("data/levels/a.xml");
    auto* aBoard = dynamic_cast<CBaseBoard*>(mApp->GetCurrentBoard());
    ASSERT_NE(aBoard, nullptr);
    // The fader is run to idle so the change below starts from a still screen.
    while (!CScreenFader::Instance()->IsIdle())
        CScreenFader::Instance()->Update();
    // No default next level: going on to it changes nothing (an empty path
    // would leave the screen black with the board still playing).
    aBoard->GoToNextLevel();
    EXPECT_FALSE(aBoard->IsLeaving());
    EXPECT_TRUE(CScreenFader::Instance()->IsIdle());
    // The first change is kept as pending, and a second one made before the board leaves is
    // dropped.
    aBoard->ChangeLevel("data/levels/b.xml");
    aBoard->ChangeLevel("data/levels/a.xml"); // ignored: a change is under way
    EXPECT_EQ(aBoard->GetPendingLevel(), "data/levels/b.xml");
    // With a pending level GoToNextLevel starts leaving, and the board is replaced after 32
    // updates while the fader runs out.
    aBoard->GoToNextLevel();
    int aSteps = 0;
    while (mApp->GetCurrentBoard() == aBoard && aSteps < 100)
    {
        aBoard->Update();
        aSteps++;
    }
    EXPECT_EQ(aSteps, 32); // 255 / 8, rounded up
    // b.xml was never written, and the main-menu maker builds its board.
    EXPECT_EQ(aBuilt, (std::vector<std::string>{"data/levels/a.xml", "menu data/levels/b.xml"}));
    mApp->ProcessDeferredDeletes();
    Platform::SetCurrentFolder(anOld);
}

TEST_F(BaseBoardTest, OpenersSizeByScaleCentreOnTheBoardAndFocus)
{
    gScale = 0.5f;
    // At scale 0.5 the board is 512 × 384, so its centre is 256, 192.
    mBoard->Resize(0, 0, 512, 384);
    auto* aBack = new MemoryImage();
    // The 401 × 300 back image sets the dialog size: 401 × 0.5 = 200.5 truncated to 200, and 300 ×
    // 0.5 = 150.
    aBack->Create(401, 300);
    mApp->RegisterImage(aBack, "images/interface/in_game_options/in_game_options_back");
    BoardDialogArgs aSeen;
    CBaseBoard::SetDialogMaker(DialogId::Options, [&aSeen](Image*, const BoardDialogArgs& theArgs) {
        aSeen = theArgs;
        return new Dialog(nullptr, nullptr, DialogId::Options, true, L"", L"", L"", 0);
    });
    // The two flags reach the maker as BoardDialogArgs, and the dialog is registered with the app
    // and given the focus.
    Dialog* aDialog = mBoard->ShowOptionsDialog(false, true);
    ASSERT_NE(aDialog, nullptr);
    EXPECT_EQ(aDialog->mWidth, 200);
    EXPECT_EQ(aDialog->mHeight, 150);
    EXPECT_EQ(aDialog->mX, 155); // 256 - 401 x 0.5 / 2 = 155.75, truncated
    // 192 less half of the height of 150.
    EXPECT_EQ(aDialog->mY, 192 - 75);
    EXPECT_EQ(mApp->FindDialog(DialogId::Options), aDialog);
    EXPECT_EQ(mApp->mWidgetManager->mFocusWidget, aDialog);
    EXPECT_TRUE(aSeen.mExitToMainMenu);
    EXPECT_FALSE(aSeen.mInMenu);
    EXPECT_EQ(mBoard->ShowLoseDialog(3), nullptr); // no dialog class registered
}

TEST_F(BaseBoardTest, HintMessagesLoadWithCarriedValuesAndShowOnePerCall)
{
    ScratchFolder aFolder;
    // text_id and start_time are carried from the previous element when they are missing,
    // special_marker is not, and any child of Help counts, "other" included.
    aFolder.Write("level.xml", R"(<level><Help>
        <m text_id="10" start_time="5" link_to="100 200" special_marker="start"/>
        <m link_to="0 300"/>
        <other text_id="12" start_time="8" link_to="1 2 3"/>
    </Help></level>)");
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(aFolder.Path("level.xml"));
    ASSERT_TRUE(aRoot);
    mBoard->LoadHintMessages(aRoot->FindChild("Help"));
    const auto& m = mBoard->GetHintMessages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].mTextId, 10);
    EXPECT_EQ(m[0].mLinkX, 100);
    EXPECT_EQ(m[0].mSpecialMarker, "start");
    EXPECT_EQ(m[1].mTextId, 10); // carried over
    EXPECT_EQ(m[1].mStartTime, 5);
    EXPECT_EQ(m[1].mLinkX, 0);
    EXPECT_EQ(m[1].mSpecialMarker, "");
    // A link_to of three items gives −1, meaning no arrow.
    EXPECT_EQ(m[2].mLinkX, -1); // three items: no arrow

    std::vector<PointingHelp*> aShown;
    std::vector<BoardDialogArgs> anArgs;
    // Each shown bubble is a PointingHelp, so the test can see whether and where it was asked to
    // point.
    CBaseBoard::SetDialogMaker(DialogId::Help, [&](Image*, const BoardDialogArgs& theArgs) {
        aShown.push_back(new PointingHelp());
        anArgs.push_back(theArgs);
        return aShown.back();
    });
    // Nothing is due before its start time of 5.
    mBoard->ShowDueHintMessages(4.9f);
    EXPECT_TRUE(aShown.empty());
    mBoard->ShowDueHintMessages(5);
    ASSERT_EQ(aShown.size(), 1u);
    // A link x of 100 makes the bubble point there, and the marker reaches the maker.
    EXPECT_TRUE(aShown[0]->mPointing);
    EXPECT_EQ(aShown[0]->mPointX, 100);
    EXPECT_EQ(anArgs[0].mMarker, "start");
    // The next due message waits for the open bubble: it would replace it
    // unread.
    mBoard->ShowDueHintMessages(5);
    EXPECT_EQ(aShown.size(), 1u);
    mApp->CloseDialog(DialogId::Help);
    mApp->ProcessDeferredDeletes();
    // With the bubble closed and deleted, the next due message is shown; each shown message leaves
    // the list, so one remains.
    mBoard->ShowDueHintMessages(5);
    ASSERT_EQ(aShown.size(), 2u);
    EXPECT_FALSE(aShown[1]->mPointing); // x 0: no arrow
    EXPECT_EQ(mBoard->GetHintMessages().size(), 1u);
    mApp->CloseDialog(DialogId::Help);
    mApp->ProcessDeferredDeletes();

    // Once a level change is requested no message is shown, however late, and the last message
    // stays in the list.
    mBoard->ChangeLevel("data/levels/next.xml");
    mBoard->ShowDueHintMessages(100);
    EXPECT_EQ(aShown.size(), 2u);
    EXPECT_TRUE(mBoard->HasHintMessages());
}

// A board that logs the drag it is given and can be busy.
class DragBoard : public CBaseBoard
{
public:
    DragBoard() : CBaseBoard("data/levels/test.xml", false) {}
    // The drag goes on to the base board and is counted, so the test sees that none was lost.
    void MouseDrag(int x, int y) override
    {
        CBaseBoard::MouseDrag(x, y);
        mDrags++;
    }
    // Lets the test mark the board busy, which holds back due bubbles.
    bool CanShowHintMessage() override { return !mBusy; }
    int mDrags = 0;
    bool mBusy = false;
};

TEST_F(BaseBoardTest, ADueBubbleWaitsForTheButtonToBeReleasedAndTheBoardToBeStill)
{
    auto* aBoard = new DragBoard();
    aBoard->Resize(0, 0, 1024, 768);
    // The board is added to the widget manager so that mouse events sent there reach it.
    mApp->mWidgetManager->AddWidget(aBoard);
    ScratchFolder aFolder;
    aFolder.Write("level.xml", R"(<level><Help><m text_id="10" start_time="1"/><m text_id="11" start_time="1"/></Help></level>)");
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(aFolder.Path("level.xml"));
    aBoard->LoadHintMessages(aRoot->FindChild("Help"));
    int aShown = 0;
    CBaseBoard::SetDialogMaker(DialogId::Help, [&](Image*, const BoardDialogArgs&) {
        aShown++;
        return new PointingHelp();
    });

    // A drag begun before the bubble is due goes on to its end undisturbed.
    WidgetManager& m = *mApp->mWidgetManager;
    m.MouseMove(300, 300);
    // Button 1 goes down on the board, starting a drag before any bubble is shown.
    m.MouseDown(300, 300, 1);
    for (int i = 0; i < 50; i++)
    {
        // A bubble is due on every step (5 is past its start of 1), yet none opens while the
        // button is held, and all 50 drags reach the board.
        aBoard->ShowDueHintMessages(5);
        m.MouseDrag(300 + i, 300);
    }
    EXPECT_EQ(aShown, 0);
    EXPECT_EQ(aBoard->mDrags, 50);
    m.MouseUp(350, 300, 1);
    // Once the button is released the first due message is shown.
    aBoard->ShowDueHintMessages(5);
    EXPECT_EQ(aShown, 1) << "once the button is up";

    // A busy board holds the next one back.
    mApp->CloseDialog(DialogId::Help);
    mApp->ProcessDeferredDeletes();
    aBoard->mBusy = true;
    aBoard->ShowDueHintMessages(5);
    EXPECT_EQ(aShown, 1);
    aBoard->mBusy = false;
    aBoard->ShowDueHintMessages(5);
    EXPECT_EQ(aShown, 2);
    // The board is removed from the widget manager before it is deleted here.
    mApp->mWidgetManager->RemoveWidget(aBoard);
    delete aBoard;
}

TEST_F(BaseBoardTest, TheHintTextSlidesInStaysAndSlidesOut)
{
    // The box starts above the top edge at y −65.
    mBoard->ShowHintText(L"Find the shell");
    // Never drawn: never measured, never slides in, gone after 7 s.
    for (int i = 0; i < 699; i++)
        mBoard->UpdateHintText();
    // After 699 steps the box is still there and unmoved; two more steps pass the 7 s mark and
    // remove it.
    ASSERT_NE(mBoard->GetHintTextBox(), nullptr);
    EXPECT_EQ(mBoard->GetHintTextBox()->mY, -65);
    mBoard->UpdateHintText();
    mBoard->UpdateHintText();
    EXPECT_EQ(mBoard->GetHintTextBox(), nullptr);

    // Drawn (without a font it measures one line): slides to -25 in 34 steps.
    mBoard->ShowHintText(L"Find the shell");
    VornTest::RecordingImage aScreen(1024, 768);
    Graphics g(&aScreen);
    // Drawing measures the text, one line without a font, and only a measured box slides in.
    mBoard->DrawHintText(&g);
    EXPECT_EQ(mBoard->GetHintTextBox()->mLineCount, 1);
    int aSteps = 0;
    while (mBoard->GetHintTextBox()->mY < -25 && aSteps < 100)
    {
        mBoard->UpdateHintText();
        aSteps++;
    }
    // Sliding from −65 to −25 takes 34 updates.
    EXPECT_EQ(aSteps, 34);
    for (int i = 34; i < 650; i++)
        mBoard->UpdateHintText();
    // Up to step 650 the box stays at −25, and the next 10 updates start it sliding back up.
    EXPECT_EQ(mBoard->GetHintTextBox()->mY, -25);
    // A new text while sliding out restarts the time where the box is.
    for (int i = 0; i < 10; i++)
        mBoard->UpdateHintText();
    float aY = mBoard->GetHintTextBox()->mY;
    EXPECT_LT(aY, -25);
    mBoard->ShowHintText(L"Another");
    // A new text keeps the current y, restarts the timer and leaves the box unmeasured (line count
    // −1) until the next draw.
    EXPECT_EQ(mBoard->GetHintTextBox()->mY, aY);
    EXPECT_EQ(mBoard->GetHintTextBox()->mTimer, 0);
    EXPECT_EQ(mBoard->GetHintTextBox()->mLineCount, -1);
}

} // namespace

TEST(StoreItemBoards, TheirScenesAreDeletedWithTheApplication)
{
    struct CountedBoard : CBaseBoard
    {
        CountedBoard(int* theCount) : CBaseBoard("x", false), mCount(theCount) {}
        ~CountedBoard() override { ++*mCount; }
        int* mCount;
    };
    int aDeleted = 0;
    {
        // Installing the scene services ties the store item boards to this app: destroying it at
        // the end of the block deletes both boards and empties the map.
        CGameApp anApp;
        InstallSceneServices(anApp);
        // The boards are stored raw in the global map, and their destructor counts each deletion.
        gStoreItemBoards["fish_a"] = new CountedBoard(&aDeleted);
        gStoreItemBoards["fish_b"] = new CountedBoard(&aDeleted);
    }
    EXPECT_EQ(aDeleted, 2);
    EXPECT_TRUE(gStoreItemBoards.empty());
}
