// The first hidden-object scene played in the real game, headless, from the
// built program folder (the scene opened by VORN_LEVEL): a player's clicks
// are recorded into a demo (a cabinet opened, things found, a coin and an
// oxygen tank taken, wrong clicks, the three items used on their zones, the
// eel's attack, a hint, then every thing left on the list, to the win), then
// the demo is replayed; every update step must see the same scene state
// (found names, disabled zones, the held item, the hint) and the replay must
// end with the same money, level, inventory and flags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <cstring>
#include <unistd.h>

#include "../../app/GameRunSupport.h"
#include "framework/app/AppTestSupport.h"
#include "framework/core/Common.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/hidden_object/TransfertZone.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/SceneServices.h"
#include "platform/os/Files.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;

constexpr int kCloseAt = 1560;
// From this step on, the script clicks the next thing on the list every
// kFindEvery steps, until the scene is won.
constexpr int kFindFrom = 1100;
constexpr int kFindEvery = 12;

std::string FloatBits(float theValue)
{
    uint32_t aBits;
    std::memcpy(&aBits, &theValue, sizeof(aBits));
    return std::to_string(aBits);
}

// The scene as the test compares it: oxygen, money, flights, found names.
std::string SceneState(const CHoBoard& theBoard)
{
    std::string aLine = "o" + FloatBits(theBoard.GetOxygen()) + " m" + std::to_string(theBoard.GetCollectedMoney()) +
                        " f" + std::to_string(theBoard.GetFlights().size()) + " found:";
    for (const CHiddenObjectEntry& anEntry : theBoard.GetEntries())
        for (const std::string& aName : anEntry.mFoundNames)
            aLine += aName + (anEntry.mCompleted ? "+ " : " ");
    aLine += "off:";
    for (CSceneZone* aZone : theBoard.GetZones())
        if (aZone->IsDisabled())
            aLine += aZone->GetName() + " ";
    aLine += "held:" + theBoard.GetHeldItemName() + " hint:" + (theBoard.GetCurrentHint() != nullptr ? "1" : "0");
    return aLine;
}

class HoDemoApp : public VornTest::GameDemoApp
{
public:
    HoDemoApp(const std::string& theName, bool isScripted) : GameDemoApp(theName, 640, 480), mScripted(isScripted) {}

    void UpdateFrame() override
    {
        CGameApp::UpdateFrame();
        mStallWatch.Updated();
        std::string aLine = "u" + std::to_string(mUpdateCount);
        if (auto* aBoard = dynamic_cast<CHoBoard*>(GetCurrentBoard()))
        {
            aLine += " " + SceneState(*aBoard);
            mLastScene = SceneState(*aBoard);
        }
        mStates.push_back(aLine);
        if (mScripted)
            Script();
    }

    // A click at a design point of the scene.
    void ClickAt(int x, int y)
    {
        WindowHandle aWindow = mMainWindow->GetHandle();
        int wx = static_cast<int>(static_cast<float>(x) * gScale),
            wy = static_cast<int>(static_cast<float>(y) * gScale);
        SimulateMouseMove(aWindow, wx, wy);
        SimulateMouseButton(aWindow, 0, true, wx, wy);
        SimulateMouseButton(aWindow, 0, false, wx, wy);
    }

    void Script()
    {
        struct Click
        {
            int mStep, x, y;
        } kClicks[] = {
            {40, 340, 150},  // the cabinet opens
            {60, 250, 500},  // the anchor
            {70, 780, 470},  // a coin
            {80, 700, 420},  // an oxygen tank
            {120, 340, 224}, // the hammer, in the opened cabinet
            {130, 150, 100}, // the wall: a wrong click
            {140, 906, 300}, // the stuck door wants the crowbar
            {150, 790, 610}, // the compass
            {160, 300, 140}, // the clock
            {170, 385, 140}, // the bulb
            {180, 780, 470}, // the coin's place again: nothing there now
            {200, 94, 370},  // the crowbar from its slot
            {205, 906, 300}, // ... on the stuck door: it opens, the tang behind it
            {478, 640, 650}, // the eel's hole with nothing held: the eel attacks
            {480, 34, 370},  // the rubber fish
            {485, 640, 650}, // ... for the eel, during its attack
            {600, 34, 370},  // the plastic bag (the crowbar's and the fish's slots are gone)
            {605, 410, 650}, // ... on the wheel: it lifts and floats away from the keys
            {1010, 93, 730}, // the charged hint button
        };
        for (const Click& c : kClicks)
            if (mUpdateCount == c.mStep)
                ClickAt(c.x, c.y);
        auto* aBoard = dynamic_cast<CHoBoard*>(GetCurrentBoard());
        if (aBoard != nullptr && mUpdateCount >= kFindFrom && (mUpdateCount - kFindFrom) % kFindEvery == 0)
            ClickNextOnTheList(*aBoard);
        if (mUpdateCount >= 20 && mUpdateCount % 7 == 0)
            SimulateMouseMove(mMainWindow->GetHandle(), 20 + (mUpdateCount * 11) % 600, 30 + (mUpdateCount * 17) % 420);
        if (mUpdateCount == kCloseAt && !mClosePosted)
        {
            mClosePosted = true;
            PostMessage(mMainWindow->GetHandle(), VM_CLOSE);
        }
    }

    // A click where the next object still to find shows: the first point of
    // its picture, from the centre outward, that picks it.
    void ClickNextOnTheList(CHoBoard& theBoard)
    {
        for (const CHiddenObjectEntry& anEntry : theBoard.GetEntries())
            for (const std::string& aName : anEntry.mNamesToFind)
            {
                CDrawableObject* anObject = theBoard.FindObject(aName);
                if (anObject == nullptr || anObject->IsCollected())
                    continue;
                Vector2 c = anObject->GetCentre();
                for (int r = 0; r < 80; r += 3)
                    for (int k = 0; k < 8; k++)
                    {
                        int x = static_cast<int>(c.x) + (k % 3 - 1) * r, y = static_cast<int>(c.y) + (k / 3 - 1) * r;
                        if (theBoard.PickObjectByMask(x, y) == anObject)
                        {
                            ClickAt(x, y);
                            return;
                        }
                    }
            }
    }

    bool mScripted;
    bool mClosePosted = false;
    std::vector<std::string> mStates;
    std::string mLastScene;
};

struct DemoRun
{
    std::vector<std::string> mStates;
    std::string mLastScene;
    bool mFailed = true;
    bool mStalled = false;
    std::string mError;
    int mMoney = -1;
    int mLevel = -1;
    std::vector<std::string> mInventory;
    std::map<std::string, std::string> mFlags;
};

DemoRun RunScene(const std::string& theName, const std::string& theDemo, bool record)
{
    DemoRun aRun;
    ResetGameSettings();
    gCredits.clear();
    HoDemoApp anApp(theName, record);
    InstallSceneServices(anApp);
    InstallHiddenObjectBoard(anApp);
    if (!VornTest::StartDemoRun(anApp, theDemo, record, aRun.mError) || !anApp.mInitialized)
        return aRun;
    anApp.Start();
    aRun.mStates = anApp.mStates;
    aRun.mLastScene = anApp.mLastScene;
    aRun.mFailed = anApp.mDemoFailed;
    aRun.mStalled = anApp.mStalled;
    aRun.mError = anApp.mDemoError;
    if (CPlayerProfile* aProfile = anApp.GetCurrentProfile())
    {
        aRun.mMoney = aProfile->mMoney;
        aRun.mLevel = aProfile->mLevel;
        aRun.mInventory = aProfile->GetCollectedParts();
        aRun.mFlags = aProfile->GetFlags();
    }
    return aRun;
}

TEST(HoDemoTest, AScenePlayedWithClicksReplaysToTheSameEnd)
{
    ScratchFolder aFolder;
    std::string aContent = std::string(VORN_BINARY_DIR) + "/content";
    ASSERT_TRUE(Platform::FileExists(aContent + "/main.pak")) << "build the content first";
    setenv("XDG_CONFIG_HOME", aFolder.Path("config").c_str(), 1);
    setenv("XDG_DATA_HOME", aFolder.Path("data").c_str(), 1);
    setenv("VORN_LEVEL", "data/levels/ho_boards/scene_1/scene_1_1.xml", 1);
    unsetenv("VORN_SCENE");
    struct Restore
    {
        std::string mFolder = Platform::GetCurrentFolder();
        float mScale = gScale;
        ~Restore()
        {
            unsetenv("VORN_LEVEL");
            Platform::SetCurrentFolder(mFolder);
            gScale = mScale;
            ResetGameSettings();
            gCredits.clear();
        }
    } aRestore;
    ASSERT_TRUE(Platform::SetCurrentFolder(aContent));
    const std::string aName = "VornHoDemo" + std::to_string(getpid());
    const std::string aDemo = aFolder.Path("scene.dmo");

    DemoRun aRecorded = RunScene(aName, aDemo, true);
    ASSERT_FALSE(aRecorded.mFailed) << aRecorded.mError;
    ASSERT_GE(aRecorded.mStates.size(), static_cast<size_t>(kCloseAt));
    // The clicks did what a player sees: everything found (the hammer from
    // the opened cabinet, the tang behind the door the crowbar opened, the
    // keys under the wheel, the ball the eel guarded), a coin paid, the three
    // items used, a hint shown; the scene won and left.
    for (const char* aName : {"anchor+", "hammer+", "compass+", "clock+", "bulb+", "keys+", "yellow_tang_fish_ho+",
                              "ball+", "seahorse_1", "seahorse_2"})
        EXPECT_NE(aRecorded.mLastScene.find(aName), std::string::npos) << aName << " in " << aRecorded.mLastScene;
    EXPECT_NE(aRecorded.mLastScene.find(" m10 "), std::string::npos) << aRecorded.mLastScene;
    EXPECT_NE(aRecorded.mLastScene.find(" f0 "), std::string::npos) << "every flight has landed";
    EXPECT_NE(aRecorded.mLastScene.find("off:use_crowbar use_plastic_bag use_rubber_fish "), std::string::npos)
        << aRecorded.mLastScene;
    bool aHintFlew = false;
    for (const std::string& aState : aRecorded.mStates)
        aHintFlew = aHintFlew || aState.find("hint:1") != std::string::npos;
    EXPECT_TRUE(aHintFlew);
    EXPECT_TRUE(aRecorded.mInventory.empty());
    EXPECT_EQ(aRecorded.mFlags["use_wheel_step"], "complete");
    EXPECT_EQ(aRecorded.mLevel, 1) << "won: the next level";

    // The recording left the scene unfinished, saved in its profile: the
    // replay starts where the recording started, from fresh folders.
    setenv("XDG_CONFIG_HOME", aFolder.Path("config_replay").c_str(), 1);
    setenv("XDG_DATA_HOME", aFolder.Path("data_replay").c_str(), 1);
    DemoRun aReplayed = RunScene(aName, aDemo, false);
    EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
    EXPECT_FALSE(aReplayed.mStalled);
    ASSERT_EQ(aReplayed.mStates.size(), aRecorded.mStates.size());
    for (size_t i = 0; i < aRecorded.mStates.size(); i++)
        ASSERT_EQ(aReplayed.mStates[i], aRecorded.mStates[i]) << "update " << i + 1;
    EXPECT_EQ(aReplayed.mLastScene, aRecorded.mLastScene);
    EXPECT_EQ(aReplayed.mMoney, aRecorded.mMoney);
    EXPECT_EQ(aReplayed.mLevel, aRecorded.mLevel);
    EXPECT_EQ(aReplayed.mInventory, aRecorded.mInventory);
    EXPECT_EQ(aReplayed.mFlags, aRecorded.mFlags);
}

} // namespace
