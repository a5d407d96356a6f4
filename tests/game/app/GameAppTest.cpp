// The game application without a window: the window size rule, the board
// factory and its type table, the fader's step counts, the animated cursors,
// the low frame-rate watch, the dialog openers' placement, music by scene,
// the scat loop, the emitter pool and the credits.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/EmitterPool.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/ImageCache.h"
#include "game/app/MouseWidget.h"
#include "game/app/ScreenFader.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "platform/os/Shell.h"

#include <csignal>
#include <sys/stat.h>
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;

// Each case starts from 1024x768 and expects the largest of 1024x768, 800x600 and 640x480 that
// fits the desktop, else 320x240. For example, 1024x700 is too short for 768 rows, so the result
// is 800x600. 600x400 is narrower than 640, so it drops to 320x240, which is also the result for a
// 100x100 desktop.
TEST(GameAppTest, WindowSizeFollowsTheDesktop)
{
    struct Case
    {
        int mDesktopWidth, mDesktopHeight, mWidth, mHeight;
    } aCases[] = {{1024, 768, 1024, 768}, {1920, 1080, 1024, 768}, {1000, 700, 800, 600}, {1024, 700, 800, 600},
                  {800, 600, 800, 600},   {700, 500, 640, 480},    {600, 400, 320, 240}, {100, 100, 320, 240}};
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << aCase.mDesktopWidth << "x" << aCase.mDesktopHeight);
        int w = 1024, h = 768;
        ChooseWindowSize(aCase.mDesktopWidth, aCase.mDesktopHeight, w, h);
        EXPECT_EQ(w, aCase.mWidth);
        EXPECT_EQ(h, aCase.mHeight);
    }
    // The scale that an 800-wide window gives against the 1024 design width, used by the dialog
    // placement test below.
    EXPECT_FLOAT_EQ(800 / 1024.0f, 0.78125f);
}

// Constructed in the ordinary order of globals, like the archive interface,
// the colours and the game's own globals: the crash handler must already be
// in place, so a crash inside any such constructor is reported.
struct CrashHandlerProbe
{
    // Reads the current SIGSEGV action without changing it, since the new action is null.
    // SA_SIGINFO in its flags is taken as the sign that the crash handler is installed.
    CrashHandlerProbe()
    {
        struct sigaction anAction{};
        mInstalled = sigaction(SIGSEGV, nullptr, &anAction) == 0 && (anAction.sa_flags & SA_SIGINFO) != 0;
    }
    bool mInstalled = false;
} gCrashHandlerProbe;

TEST(GameAppTest, CrashHandlerIsInstalledBeforeOtherGlobals) { EXPECT_TRUE(gCrashHandlerProbe.mInstalled); }

// gDialogLayoutValue is computed once, so a later change of gScale does not reach it.
TEST(GameAppTest, DialogLayoutValueStaysAtItsStart)
{
    float anOld = gScale;
    gScale = 0.5f;
    EXPECT_FLOAT_EQ(gDialogLayoutValue, 28.0f);
    gScale = anOld;
}

// Board built by the factory test; sAlive counts live instances, so the test can tell when the
// application really deletes an old board.
class TestBoard : public Widget
{
public:
    explicit TestBoard(const std::string& thePath) : mPath(thePath) { sAlive++; }
    ~TestBoard() override { sAlive--; }
    std::string mPath;
    static int sAlive;
};
int TestBoard::sAlive = 0;

class GameAppFixture : public testing::Test
{
protected:
    // Resets the globals that every test touches, since all tests in the process share them. It
    // also gives the application the 1024x768 design size that boards and dialogs are measured
    // against.
    void SetUp() override
    {
        gScale = 1.0f;
        gLowFpsDialogShown = false;
        ResetGameSettings();
        mApp = std::make_unique<CGameApp>();
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
    }
    void TearDown() override
    {
        mApp.reset();
        gScale = 1.0f;
        gLowFpsDialogShown = false;
    }

    // Registers a blank picture of the given size under a path, so lookups by that path find it
    // without any file.
    MemoryImage* RegisterPicture(const std::string& thePath, int w, int h)
    {
        auto* anImage = new MemoryImage();
        anImage->Create(w, h);
        mApp->RegisterImage(anImage, thePath);
        return anImage;
    }

    // Each test gets a fresh scratch folder for the files it writes.
    ScratchFolder mFolder;
    std::unique_ptr<CGameApp> mApp;
};

// Only the exact lowercase value of the level_type attribute picks a board kind. A value in the
// wrong case, an empty value, another attribute name, unclosed XML or no file all fall back to the
// main menu.
TEST_F(GameAppFixture, LevelTypeTable)
{
    struct Case
    {
        const char* mContent; // null: no file
        int mKind;
    } aCases[] = {
        {"<level level_type=\"load_screen\"/>", kBoardLoadScreen},
        {"<level level_type=\"main_menu\"/>", kBoardMainMenu},
        {"<level level_type=\"store\"/>", kBoardStore},
        {"<level level_type=\"swap_board\"/>", kBoardSwap},
        {"<level level_type=\"chain_board\"/>", kBoardChain},
        {"<level level_type=\"ho\"/>", kBoardHiddenObject},
        {"<level level_type=\"frame_comics\"/>", kBoardFrameComics},
        {"<level level_type=\"Store\"/>", kBoardMainMenu},
        {"<level level_type=\"\"/>", kBoardMainMenu},
        {"<level type=\"store\"/>", kBoardMainMenu},
        {"<level level_type=\"store\"", kBoardMainMenu},
        {nullptr, kBoardMainMenu},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mContent != nullptr ? aCase.mContent : "no file");
        std::string aPath = mFolder.Path("level.xml");
        // Deleting first keeps the previous case's file out of the no-file case.
        Platform::DeleteFile(aPath);
        if (aCase.mContent != nullptr)
            mFolder.Write("level.xml", aCase.mContent);
        EXPECT_EQ(CGameApp::GetLevelType(aPath), aCase.mKind);
    }
}

TEST_F(GameAppFixture, FactoryBuildsSwapsAndClosesDialogs)
{
    std::string anOld = Platform::GetCurrentFolder();
    // Level paths are relative, so the test works inside the scratch folder.
    ASSERT_TRUE(Platform::SetCurrentFolder(mFolder.Path("")));
    mFolder.Write("data/levels/store.xml", "<level level_type=\"store\"/>");
    mFolder.Write("data/levels/swap.xml", "<level level_type=\"swap_board\"/>");
    std::vector<std::string> aBuilt;
    // Each maker records its kind, the path it received and whether a board was already current,
    // then returns a counting board.
    for (int aKind : {kBoardStore, kBoardSwap, kBoardMainMenu})
        mApp->SetBoardMaker(aKind, [&aBuilt, aKind, this](const std::string& thePath) {
            // The constructor sees the old board as the current one.
            aBuilt.push_back(std::to_string(aKind) + " " + thePath +
                             (mApp->GetCurrentBoard() != nullptr ? " after" : " first"));
            return new TestBoard(thePath);
        });

    // The mixed-case path is lowered before the lookup and before it reaches the maker, as the
    // path check below shows.
    mApp->LoadLevel("Data/Levels/STORE.xml");
    Widget* aFirst = mApp->GetCurrentBoard();
    ASSERT_NE(aFirst, nullptr);
    EXPECT_EQ(static_cast<TestBoard*>(aFirst)->mPath, "data/levels/store.xml");
    // The new board takes the application's 1024 width and the focus. The cursor widget created
    // with it reports mMouseVisible false.
    EXPECT_EQ(aFirst->mWidth, 1024);
    EXPECT_EQ(mApp->mWidgetManager->mFocusWidget, aFirst);
    CMouseWidget* aMouse = mApp->GetMouseWidget();
    ASSERT_NE(aMouse, nullptr);
    EXPECT_FALSE(aMouse->mMouseVisible);

    // Two dialogs, one modal, are open when the level changes.
    mApp->AddDialog(100, new Dialog(nullptr, nullptr, 100, true, L"a", L"", L"", 0));
    mApp->AddDialog(101, new Dialog(nullptr, nullptr, 101, false, L"b", L"", L"", 0));
    EXPECT_EQ(mApp->CountDialogs(), 2);

    // Changing level closes every dialog, modal or not. It removes the old board from the widget
    // manager but does not delete it yet.
    mApp->LoadLevel("data/levels/swap.xml");
    EXPECT_EQ(mApp->CountDialogs(), 0);
    EXPECT_EQ(mApp->GetMouseWidget(), aMouse); // made once per run
    EXPECT_FALSE(mApp->mWidgetManager->HasWidget(aFirst));
    EXPECT_EQ(TestBoard::sAlive, 2); // the old board lives until the end of the loop step
    // The deferred delete runs here by hand, which brings the live count down to one.
    mApp->ProcessDeferredDeletes();
    EXPECT_EQ(TestBoard::sAlive, 1);
    EXPECT_EQ(mApp->mWidgetManager->mWidgets.back(), mApp->GetMouseWidget()); // the cursor stays on top

    // A dialog registered under another id than its own is closed as well.
    mApp->AddDialog(102, new Dialog(nullptr, nullptr, 7, false, L"c", L"", L"", 0));
    mApp->LoadLevel("data/levels/missing.xml"); // the main menu
    EXPECT_EQ(mApp->CountDialogs(), 0);
    EXPECT_TRUE(mApp->mDialogList.empty());
    // The log shows kinds 2, 3 and 1 for store, swap and the fallback main menu. Only the first
    // board was built with no current board.
    EXPECT_EQ(aBuilt, (std::vector<std::string>{"2 data/levels/store.xml first", "3 data/levels/swap.xml after",
                                                "1 data/levels/missing.xml after"}));
    // Destroying the application deletes the last board.
    mApp.reset();
    EXPECT_EQ(TestBoard::sAlive, 0);
    Platform::SetCurrentFolder(anOld);
}

// Fading in lowers alpha by 2 a step and fading out raises it by 8, each clamped and then idle.
// From 255 at 2 a step, 127 steps reach 1 and the 128th clamps to 0. From 0 at 8 a step, 32 steps
// reach 255.
TEST_F(GameAppFixture, FaderStepCounts)
{
    CScreenFader aFader;
    EXPECT_TRUE(aFader.IsIdle());
    EXPECT_EQ(aFader.GetAlpha(), 255);
    // Counts updates until the fader is idle, capped at 1000 so a fader that never settles fails
    // the count instead of hanging the test.
    auto aStepsToIdle = [&aFader] {
        int n = 0;
        while (!aFader.IsIdle() && n < 1000)
        {
            aFader.Update();
            n++;
        }
        return n;
    };
    aFader.FadeIn();
    EXPECT_EQ(aStepsToIdle(), 128); // 255 to 0 by 2, idle without any draw
    EXPECT_EQ(aFader.GetAlpha(), 0);
    aFader.FadeOut();
    EXPECT_EQ(aStepsToIdle(), 32); // 0 to 255 by 8
    aFader.FadeIn();
    // 78 steps of 2 leave 255 - 156 = 99.
    for (int i = 0; i < 78; i++)
        aFader.Update(); // alpha 99
    aFader.FadeOut();
    EXPECT_EQ(aFader.GetAlpha(), 99);
    // FadeOut continues from the current 99. The 156 still to go at 8 a step take 20 steps, and
    // the last one clamps at 255.
    EXPECT_EQ(aStepsToIdle(), 20);
    // Unlike FadeOut, FadeIn restarts from 255.
    aFader.FadeIn();
    EXPECT_EQ(aFader.GetAlpha(), 255);

    // Drawing the cover: opaque black over the design screen; nothing at alpha 0.
    MemoryImage aScreen;
    aScreen.Create(16, 16);
    // A scale of 16/1024 maps the 1024-wide design screen onto the 16-pixel image, so a full cover
    // fills it.
    gScale = 16 / 1024.0f;
    Graphics g(&aScreen);
    aFader.DrawWithAlpha(&g, 0);
    // Drawing with alpha 0 leaves the blank pixel as it was.
    EXPECT_EQ(aScreen.GetPixels()[5], 0u);
    aFader.Draw(&g);
    EXPECT_EQ(aScreen.GetPixels()[5], 0xFF000000u);
}

// The AI cursor, number 2, adds 0.25 a step to a counter and shows its integer part modulo 36. The
// magnifier, number 3, has 12 frames.
TEST_F(GameAppFixture, AnimatedCursorsStepTheirFrames)
{
    std::vector<Image*> anAiFrames;
    for (int i = 0; i < 36; i++)
        anAiFrames.push_back(RegisterPicture("image_ai_cursor_" + std::to_string(i), 2, 2));
    std::vector<Image*> aMagnifier;
    for (int i = 0; i < 12; i++)
        aMagnifier.push_back(RegisterPicture("images/cursors/magnifier/magnifier_00" + std::string(i < 10 ? "0" : "") +
                                                 std::to_string(i),
                                             2, 2));
    mApp->mCursorNum = 2;
    std::vector<int> aFrames;
    for (int i = 0; i < 150; i++)
    {
        mApp->UpdateFrame();
        auto it = std::find(anAiFrames.begin(), anAiFrames.end(), mApp->mCursorImages[2]);
        aFrames.push_back(static_cast<int>(it - anAiFrames.begin()));
    }
    EXPECT_EQ(aFrames[0], 0);  // 0.25 after one step
    EXPECT_EQ(aFrames[3], 1);  // a new frame every 4 steps (0.04 s)
    // Index 142 is the 143rd update: 143 * 0.25 = 35.75, so frame 35. One more update reaches 36,
    // which wraps to 0.
    EXPECT_EQ(aFrames[142], 35);
    EXPECT_EQ(aFrames[143], 0); // wrapped at 36
    for (int f : aFrames)
        EXPECT_LT(f, 36);

    mApp->mCursorNum = 3;
    for (int i = 0; i < 9; i++)
        mApp->UpdateFrame();
    // Nine updates of 0.01 s at 12 frames a second give 0.09 * 12 = 1.08, so frame 1.
    EXPECT_EQ(mApp->mCursorImages[3], aMagnifier[1]); // 12 frames a second
    // Once another cursor is shown, the AI cursor's counter is back at zero.
    EXPECT_EQ(mApp->mAiCursorCounter, 0);
    mApp->mCursorNum = 0;
    mApp->UpdateFrame();
    EXPECT_EQ(mApp->mMagnifierCursorCounter, 0); // starts again at frame 0
}

// A non-modal dialog with empty texts, returned by the dialog makers below.
Dialog* PlainDialog(int theId) { return new Dialog(nullptr, nullptr, theId, false, L"", L"", L"", 0); }

// The offer comes only after more than 5 s at a low rate, counted in update steps of 0.01 s. At 10
// frames a second, 490 steps are 4.9 s and 510 steps pass 5 s.
TEST_F(GameAppFixture, LowFrameRateWatchOffersTheDialogOnce)
{
    int anOpened = 0;
    mApp->SetDialogMaker(kDialogLowFps, [&anOpened](Image*, const std::wstring&) {
        anOpened++;
        return PlainDialog(kDialogLowFps);
    });
    mApp->mFPS = 10;
    for (int i = 0; i < 490; i++)
        mApp->UpdateFrame();
    mApp->CheckLowFps();
    EXPECT_EQ(anOpened, 0); // under 5 s
    for (int i = 0; i < 20; i++)
        mApp->UpdateFrame();
    mApp->CheckLowFps();
    EXPECT_EQ(anOpened, 1);
    EXPECT_NE(mApp->FindDialog(kDialogLowFps), nullptr);

    mApp->CloseDialog(kDialogLowFps);
    // A single update at 60 frames a second clears the count of low seconds.
    mApp->mFPS = 60;
    mApp->UpdateFrame();
    EXPECT_EQ(mApp->GetLowFpsSeconds(), 0);
    mApp->mFPS = 10;
    // Six more low seconds do not reopen the dialog, because the first offer is remembered for the
    // run.
    for (int i = 0; i < 600; i++)
        mApp->UpdateFrame();
    mApp->CheckLowFps();
    EXPECT_EQ(anOpened, 1); // once per run
}

// While the system cursor is in use, the watch counts nothing, even at 1 frame a second for 7 s.
TEST_F(GameAppFixture, LowFrameRateWatchNeedsCustomCursors)
{
    int anOpened = 0;
    mApp->SetDialogMaker(kDialogLowFps, [&anOpened](Image*, const std::wstring&) {
        anOpened++;
        return PlainDialog(kDialogLowFps);
    });
    mApp->mCustomCursorsEnabled = false;
    mApp->mFPS = 1;
    for (int i = 0; i < 700; i++)
        mApp->UpdateFrame();
    mApp->CheckLowFps();
    EXPECT_EQ(anOpened, 0);
    EXPECT_EQ(mApp->GetLowFpsSeconds(), 0);
}

// With an 800x600 window and scale 0.78125, each 512x384 background gives a 400x300 dialog. The
// first two are centred at ((800 - 400) / 2, (600 - 300) / 2) = (200, 150); the other three sit at
// y 228.
TEST_F(GameAppFixture, DialogOpenersSizeAndPlaceByScale)
{
    mApp->mWidth = 800;
    mApp->mHeight = 600;
    gScale = 0.78125f;
    for (const char* aPath :
         {"images/interface/user_manager_dialog/change_player", "images/interface/trophy_room_screen/trophyroom_background",
          "images/interface/dialog/dialog", "images/interface/create_user_dialog/new_player",
          "images/interface/delete_player_dialog/delete_player"})
        RegisterPicture(aPath, 512, 384);
    std::wstring aDeletedName;
    for (int anId : {kDialogUserManager, kDialogTrophyRoom, kDialogLowFps, kDialogCreateUser, kDialogDeleteUser})
        mApp->SetDialogMaker(anId, [anId, &aDeletedName](Image* theBackground, const std::wstring& theName) {
            EXPECT_NE(theBackground, nullptr);
            if (anId == kDialogDeleteUser)
                aDeletedName = theName;
            return PlainDialog(anId);
        });
    mApp->ShowUserManagerDialog();
    mApp->ShowTrophyRoomDialog();
    mApp->ShowLowFpsDialog();
    mApp->ShowCreateUserDialog();
    mApp->ShowDeleteUserDialog(L"Ann");
    struct Case
    {
        int mId;
        Rect mRect;
    } aCases[] = {{kDialogUserManager, Rect(200, 150, 400, 300)}, {kDialogTrophyRoom, Rect(200, 150, 400, 300)},
                  {kDialogLowFps, Rect(200, 228, 400, 300)},      {kDialogCreateUser, Rect(200, 228, 400, 300)},
                  {kDialogDeleteUser, Rect(200, 228, 400, 300)}};
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mId);
        Dialog* aDialog = mApp->FindDialog(aCase.mId);
        ASSERT_NE(aDialog, nullptr);
        EXPECT_EQ(aDialog->mX, aCase.mRect.mX);
        EXPECT_EQ(aDialog->mY, aCase.mRect.mY);
        EXPECT_EQ(aDialog->mWidth, aCase.mRect.mWidth);
        EXPECT_EQ(aDialog->mHeight, aCase.mRect.mHeight);
    }
    EXPECT_EQ(aDeletedName, L"Ann");
    // The last dialog opened takes the focus.
    EXPECT_EQ(mApp->mWidgetManager->mFocusWidget, mApp->FindDialog(kDialogDeleteUser));
}

// Records each music call as a line of text and tracks a single playing id, so the test can
// compare the whole sequence of loads and fades.
class FakeMusic : public MusicInterface
{
public:
    bool LoadMusic(int theId, const std::string& thePath) override
    {
        mLog.push_back("load " + std::to_string(theId) + " " + thePath);
        return true;
    }
    void FadeIn(int theId, int thePos, double theSpeed, bool noLoop) override
    {
        mLog.push_back("in " + std::to_string(theId) + " " + std::to_string(thePos) + " " + std::to_string(theSpeed) +
                       (noLoop ? " once" : " loop"));
        mPlaying = theId;
    }
    void FadeOut(int theId, bool theStop, double theSpeed) override
    {
        mLog.push_back("out " + std::to_string(theId) + (theStop ? " stop " : " ") + std::to_string(theSpeed));
    }
    bool IsPlaying(int theId) override { return theId == mPlaying; }
    std::vector<std::string> mLog;
    int mPlaying = -1;
};

// A scene change loads the new song, fades the old one out and stops it at 0.004, and fades the
// new one in, looping, at 0.002. A scene whose song is already playing keeps it. Paths are
// lowered, so switching to the store song in other letter case adds nothing, and an unknown scene
// leaves the music as it is.
TEST_F(GameAppFixture, MusicBySceneCrossFades)
{
    auto* aMusic = new FakeMusic();
    mApp->mMusicInterface = aMusic; // the application deletes it
    mApp->PlaySceneMusic("store");
    mApp->PlaySceneMusic("main_menu"); // the same song: goes on
    mApp->SwitchMusic("MUSIC\\Store_Music.ogg", true);
    mApp->PlaySceneMusic("ho_level");
    mApp->PlaySceneMusic("no_such_scene");
    EXPECT_EQ(aMusic->mLog, (std::vector<std::string>{"load 0 music\\store_music.ogg", "in 0 0 0.002000 loop",
                                                      "load 1 music\\ho_level_music.ogg", "out 0 stop 0.004000",
                                                      "in 1 0 0.002000 loop"}));
    EXPECT_EQ(mApp->GetCurrentSongId(), 1);
    // The lookup finds the song loaded with a backslash path when given forward slashes.
    EXPECT_EQ(mApp->GetSongId("music/store_music.ogg"), 0);

    // The swap scene plays its song once without looping, so its end can be noticed.
    mApp->PlaySceneMusic("swap_level");
    EXPECT_TRUE(mApp->IsRandomSwapMusic());
    EXPECT_NE(aMusic->mLog.back().find(" once"), std::string::npos);
    // When the song ends, the next one is drawn (again each step while the
    // draw gives the song that just ended).
    size_t aCount = aMusic->mLog.size();
    // With nothing marked as playing, the application sees the song as ended.
    aMusic->mPlaying = -1;
    for (int i = 0; i < 100 && aMusic->mLog.size() == aCount; i++)
        mApp->UpdateFrame();
    EXPECT_GT(aMusic->mLog.size(), aCount);
    EXPECT_TRUE(mApp->IsRandomSwapMusic());
    // Any other scene turns the random swap music off.
    mApp->PlaySceneMusic("no_such_scene");
    EXPECT_FALSE(mApp->IsRandomSwapMusic());
}

// Sound instance that records its play flags and volume; sReleases counts releases across all
// instances.
class FakeInstance : public SoundInstance
{
public:
    void Release() override
    {
        mReleased = true;
        sReleases++;
    }
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(double) override {}
    void SetVolume(double theVolume) override { mVolume = theVolume; }
    void SetPan(int) override {}
    bool Play(bool theLooping, bool theAutoRelease) override
    {
        mPlaying = true;
        mLooping = theLooping;
        mAutoRelease = theAutoRelease;
        mPlays++;
        return true;
    }
    void Stop() override { mPlaying = false; }
    bool IsPlaying() override { return mPlaying; }
    bool IsReleased() override { return mReleased; }
    double GetVolume() override { return mVolume; }
    bool mPlaying = false, mLooping = false, mAutoRelease = false, mReleased = false;
    int mPlays = 0;
    double mVolume = -1;
    static int sReleases; // outlives the instances, which the sound manager deletes
};
int FakeInstance::sReleases = 0;

// Sound manager that returns id 7 for any name, records the names it is asked for and owns every
// instance it creates.
class FakeSounds : public SoundManager
{
public:
    bool IsInitialized() override { return true; }
    int LoadSoundByName(const std::string& theName) override
    {
        mNames.push_back(theName);
        return 7;
    }
    bool LoadSound(int, const std::string&) override { return true; }
    void ReleaseSound(int) override {}
    void SetMasterVolume(double) override {}
    bool SetBaseVolume(int, double) override { return true; }
    bool SetBasePan(int, int) override { return true; }
    SoundInstance* CreateInstance(int) override
    {
        mInstances.push_back(std::make_unique<FakeInstance>());
        return mInstances.back().get();
    }
    void ReleaseAllSounds() override {}
    void ReleaseAllChannels() override {}
    double GetMixerVolume() override { return 1; }
    void SetMixerVolume(double) override {}
    void Flush() override {}
    void SetOwnerWindow(Window*, bool) override {}
    void StopAll() override {}
    int FindFreeId() override { return 0; }
    int CountLoadedSounds() override { return 0; }
    double GetMasterVolume() override { return 1; }
    std::vector<std::string> mNames;
    std::vector<std::unique_ptr<FakeInstance>> mInstances;
};

// An effect started again in the same update step would start on the same
// sample and only make the one sound louder: it plays once a step.
TEST_F(GameAppFixture, AnEffectStartsOnceAnUpdateStep)
{
    // Gives birth and move different sound ids, so the once-a-step rule can be seen to apply per
    // sound.
    class NamedSounds : public FakeSounds
    {
    public:
        int LoadSoundByName(const std::string& theName) override
        {
            FakeSounds::LoadSoundByName(theName);
            return theName == "sounds/birth" ? 3 : 4;
        }
    };
    auto* aSounds = new NamedSounds();
    mApp->mSoundManager = aSounds; // the application deletes it
    // Plays are keyed on the update count. Within step 40, five births, one move and a birth in
    // other letter case make only two instances, since the name is lowered before lookup.
    mApp->mUpdateCount = 40;
    for (int i = 0; i < 5; i++)
        mApp->PlaySound("sounds/birth");
    mApp->PlaySound("sounds/move");
    mApp->PlaySound("Sounds/Birth");
    EXPECT_EQ(aSounds->mInstances.size(), 2u) << "one birth and one move";
    // At step 41 the birth sound starts again, once.
    mApp->mUpdateCount = 41;
    mApp->PlaySound("sounds/birth");
    mApp->PlaySound("sounds/birth");
    EXPECT_EQ(aSounds->mInstances.size(), 3u) << "the next step starts it again, once";
    for (const auto& anInstance : aSounds->mInstances)
        EXPECT_EQ(anInstance->mPlays, 1);
}

TEST_F(GameAppFixture, SoundsByNameAndTheScatLoop)
{
    auto* aSounds = new FakeSounds();
    mApp->mSoundManager = aSounds; // the application deletes it
    // The name is lowered before loading, and a one-shot sound plays auto-released and not
    // looping.
    mApp->PlaySound("Sounds/Game_Sounds/Button_Click");
    ASSERT_EQ(aSounds->mInstances.size(), 1u);
    EXPECT_EQ(aSounds->mNames.back(), "sounds/game_sounds/button_click");
    EXPECT_TRUE(aSounds->mInstances[0]->mAutoRelease);
    EXPECT_FALSE(aSounds->mInstances[0]->mLooping);

    // The loop's instance is created here, before the loop is turned on, and is not auto-released.
    mApp->PrepareScatLoop();
    ASSERT_EQ(aSounds->mInstances.size(), 2u);
    EXPECT_EQ(aSounds->mNames.back(), "sounds/scat_selected");
    FakeInstance* aLoop = aSounds->mInstances[1].get();
    // Turning the loop on starts its one instance playing and raises the volume to 1 over 67
    // updates. Turning it off lowers the volume over the same count and then stops the instance.
    mApp->SetScatLoopActive(true);
    int aSteps = 0;
    while (mApp->GetScatLoopVolume() < 1 && aSteps < 1000)
    {
        mApp->UpdateFrame();
        aSteps++;
    }
    EXPECT_EQ(aSteps, 67);
    EXPECT_TRUE(aLoop->mPlaying);
    EXPECT_TRUE(aLoop->mLooping);
    EXPECT_FALSE(aLoop->mAutoRelease);
    EXPECT_EQ(aLoop->mPlays, 1);
    mApp->SetScatLoopActive(false);
    for (int i = 0; i < 67; i++)
        mApp->UpdateFrame();
    EXPECT_EQ(mApp->GetScatLoopVolume(), 0);
    EXPECT_FALSE(aLoop->mPlaying);
    int aReleases = FakeInstance::sReleases;
    mApp.reset();
    EXPECT_EQ(FakeInstance::sReleases, aReleases + 1); // the loop's instance is handed back
}

// Emitters stand for the particle library's: the pool only passes them around.
class FakeEmitters : public EmitterSource
{
public:
    std::string GetEmitterName(MP_Emitter* theEmitter) override { return mNames[theEmitter]; }
    MP_Emitter* FindEmitter(const std::string& theName) override
    {
        for (auto& [anEmitter, aName] : mOriginals)
            if (aName == theName)
                return anEmitter;
        return nullptr;
    }
    MP_Emitter* Duplicate(MP_Emitter* theEmitter) override
    {
        // Each copy gets a new handle and the original's name, so the pool can match copies to
        // names.
        MP_Emitter* aCopy = Handle(mNames.size() + 100);
        mNames[aCopy] = mOriginals[theEmitter];
        return aCopy;
    }
    void Rewind(MP_Emitter* theEmitter) override { mRewound.push_back(theEmitter); }
    // Handles are addresses inside a static buffer: distinct non-null pointers that are never
    // dereferenced. The originals use offsets 0 and 1; each copy uses 100 plus the number of
    // copies made so far.
    static MP_Emitter* Handle(size_t n) { return reinterpret_cast<MP_Emitter*>(sStorage + n); }
    std::map<MP_Emitter*, std::string> mOriginals = {{Handle(0), "bubbles"}, {Handle(1), "sparks"}};
    std::map<MP_Emitter*, std::string> mNames;
    std::vector<MP_Emitter*> mRewound;
    static char sStorage[1000];
};
char FakeEmitters::sStorage[1000];

// Acquire returns null until a source is set, and for unknown names. Otherwise it reuses a
// released emitter of that name in release order, or duplicates the original, and it rewinds every
// emitter it hands out.
TEST(EmitterPoolTest, ReusesReleasedEmitters)
{
    CEmitterPool aPool;
    EXPECT_EQ(aPool.Acquire("bubbles"), nullptr); // no particle manager yet
    FakeEmitters aSource;
    aPool.SetSource(&aSource);
    MP_Emitter* a = aPool.Acquire("bubbles");
    MP_Emitter* b = aPool.Acquire("bubbles");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b); // two copies
    EXPECT_EQ(aPool.Acquire("nothing"), nullptr);
    aPool.Release(a);
    aPool.Release(a); // once in the free list
    aPool.Release(b);
    EXPECT_EQ(aPool.GetFree().size(), 2u);
    EXPECT_TRUE(aPool.IsPooled(a));
    EXPECT_EQ(aPool.Acquire("bubbles"), a); // the first released
    EXPECT_EQ(aPool.Acquire("bubbles"), b);
    // Two new copies and two reused ones make four rewinds.
    EXPECT_EQ(aSource.mRewound.size(), 4u); // every acquired emitter starts again
    MP_Emitter* s = aPool.Acquire("sparks");
    EXPECT_NE(s, b);
    // a, b and s are active.
    EXPECT_EQ(aPool.GetActive().size(), 3u);
    aPool.Clear();
    EXPECT_FALSE(aPool.IsPooled(a));
}

// Credits are read from a UTF-16 little-endian file that starts with a byte-order mark. Lines
// split on CRLF, and a final line break leaves a trailing empty entry. With no file the list stays
// empty.
TEST_F(GameAppFixture, CreditsKeepAFinalEmptyLine)
{
    std::string anOld = Platform::GetCurrentFolder();
    ASSERT_TRUE(Platform::SetCurrentFolder(mFolder.Path("")));
    std::string aBytes = "\xFF\xFE";
    for (wchar_t c : std::wstring(L"ZELK\r\n\r\nThe team\r\n"))
        aBytes += std::string{char(c & 0xFF), char(c >> 8)};
    mFolder.Write("data/credits.txt", aBytes);
    gCredits.clear();
    mApp->LoadCredits();
    EXPECT_EQ(gCredits, (std::vector<std::wstring>{L"ZELK", L"", L"The team", L""}));
    gCredits.clear();
    Platform::DeleteFile(mFolder.Path("data/credits.txt"));
    mApp->LoadCredits();
    EXPECT_TRUE(gCredits.empty());
    Platform::SetCurrentFolder(anOld);
}

} // namespace

namespace
{

using namespace Vorn;

// The widget draws nothing while custom cursors are off or for cursor number 13. Otherwise it
// draws mCursorImages[mCursorNum] centred on the last mouse position, so a 4x2 picture at (10, 10)
// covers x 8 to 11 and y 9 to 10.
TEST_F(GameAppFixture, CursorWidgetDrawsTheCursorPictureCentredOnTheMouse)
{
    // Loading any level creates the cursor widget.
    mApp->LoadLevel("nothing.xml");
    CMouseWidget* aWidget = mApp->GetMouseWidget();
    ASSERT_NE(aWidget, nullptr);
    MemoryImage* aPicture = RegisterPicture("cursor", 4, 2);
    FillImage(aPicture, 255, 9, 9, 9);
    mApp->mCursorImages[0] = aPicture;
    mApp->mCursorNum = 0;
    mApp->mWidgetManager->mLastMouseX = 10;
    mApp->mWidgetManager->mLastMouseY = 10;
    MemoryImage aScreen;
    aScreen.Create(20, 20);
    Graphics g(&aScreen);

    mApp->mCustomCursorsEnabled = false;
    aWidget->DrawOverlay(&g);
    EXPECT_EQ(aWidget->mDrawnCount, 0);
    mApp->mCustomCursorsEnabled = true;
    mApp->mCursorNum = 13;
    aWidget->DrawOverlay(&g);
    EXPECT_EQ(aWidget->mDrawnCount, 0);
    mApp->mCursorNum = 0;
    aWidget->DrawOverlay(&g);
    EXPECT_EQ(aWidget->mDrawnCount, 1);
    auto aCovered = [&aScreen](int x, int y) { return (aScreen.GetPixels()[y * 20 + x] >> 24) == 0xFF; };
    EXPECT_TRUE(aCovered(8, 9)); // top-left corner at (10 - 4 / 2, 10 - 2 / 2)
    EXPECT_FALSE(aCovered(7, 9));
    EXPECT_FALSE(aCovered(8, 8));
    EXPECT_TRUE(aCovered(11, 10));
    EXPECT_FALSE(aCovered(12, 10));
    EXPECT_FALSE(aCovered(11, 11));
    mApp->mCursorImages[0] = nullptr;
}

// The application's destructor reads end_survey.url from the working folder and hands its address
// to the opener. A shell script is set as the opener and appends each argument it gets to
// opened.txt. A https address is passed on; a file address, a javascript address or a file without
// a URL line opens nothing.
TEST_F(GameAppFixture, EndLinkOpensOnlyAWebAddressFromItsUrlLine)
{
    std::string anOld = Platform::GetCurrentFolder();
    ASSERT_TRUE(Platform::SetCurrentFolder(mFolder.Path("")));
    mFolder.Write("opener.sh", "#!/bin/sh\necho \"$1\" >> '" + mFolder.Path("opened.txt") + "'\n");
    ASSERT_EQ(chmod(mFolder.Path("opener.sh").c_str(), 0755), 0);
    SetLinkOpener(mFolder.Path("opener.sh"));
    struct Case
    {
        const char* mFile;
        const char* mOpened;
    } aCases[] = {
        {"[InternetShortcut]\r\nURL=https://example.com/survey?a=1\r\n", "https://example.com/survey?a=1\n"},
        {"[InternetShortcut]\r\nURL=file:///etc/passwd\r\n", ""},
        {"URL=javascript:alert(1)", ""},
        {"no address here", ""},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mFile);
        Platform::DeleteFile(mFolder.Path("opened.txt"));
        mFolder.Write("end_survey.url", aCase.mFile);
        mApp.reset(); // the destructor looks for the link
        std::string anOpened;
        // The opener runs in another process, so the test polls for up to 60 s until the expected
        // text appears.
        for (int i = 0; i < 6000 && *aCase.mOpened != 0 && anOpened != aCase.mOpened; i++) // the opener is another process
        {
            SleepMs(10);
            anOpened = mFolder.Read("opened.txt");
        }
        // Cases that must open nothing have no text to wait for, so a short pause gives a wrongly
        // started opener time to write before the check.
        if (*aCase.mOpened == 0)
        {
            SleepMs(50);
            anOpened = mFolder.Read("opened.txt");
        }
        EXPECT_EQ(anOpened, aCase.mOpened);
        // A fresh application is made for the next case and for TearDown.
        mApp = std::make_unique<CGameApp>();
    }
    SetLinkOpener("");
    Platform::SetCurrentFolder(anOld);
}

} // namespace

namespace
{

using namespace Vorn;

// Writes a 2x2 opaque PNG and creates its folders first. mBits is reset to null before the local
// image goes out of scope, because the pixels belong to the stack array.
void WriteTinyPng(const std::string& thePath)
{
    std::filesystem::create_directories(std::filesystem::path(thePath).parent_path());
    uint32_t aPixels[4] = {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030};
    ImageLib::Image anImage;
    anImage.mWidth = 2;
    anImage.mHeight = 2;
    anImage.mBits = aPixels;
    EXPECT_TRUE(ImageLib::WritePng(thePath, anImage));
    anImage.mBits = nullptr;
}

// Fish names come from files in data/store_fishes whose extension is exactly .xml, with the
// extension dropped. With load_all_resources on, the loading thread caches each non-hidden picture
// under images with a backslash key and no extension, and hands each non-hidden .anm file to the
// animation loader.
TEST_F(GameAppFixture, LoadingThreadWorkAndFolderScans)
{
    std::string anOld = Platform::GetCurrentFolder();
    ASSERT_TRUE(Platform::SetCurrentFolder(mFolder.Path("")));
    WriteTinyPng(mFolder.Path("images/a.png"));
    WriteTinyPng(mFolder.Path("images/sub/b.png"));
    WriteTinyPng(mFolder.Path("images/.hidden/c.png"));
    WriteTinyPng(mFolder.Path("images/.d.png"));
    mFolder.Write("images/notes.txt", "x");
    mFolder.Write("data/store_fishes/zelkie.xml", "<fish/>");
    mFolder.Write("data/store_fishes/Brindle.xml", "<fish/>");
    mFolder.Write("data/store_fishes/upper.XML", "<fish/>");
    mFolder.Write("data/store_fishes/readme.txt", "x");

    gStoreFishNames.clear();
    mApp->LoadStoreFishNames();
    EXPECT_EQ(gStoreFishNames, (std::set<std::string>{"Brindle", "zelkie"}));

    // With "load_all_resources" off only the credits are read.
    gGameSettings.mLoadAllResources = false;
    // Run with the setting off, nothing is cached.
    mApp->LoadingThreadProc();
    EXPECT_EQ(mApp->GetCachedImageCount(), 0);
    gGameSettings.mLoadAllResources = true;
    std::vector<std::string> anAnimations;
    mApp->mAnimationLoader = [&anAnimations](const std::string& thePath) { anAnimations.push_back(thePath); };
    mFolder.Write("data/animations/fish/swim.anm", "x");
    mFolder.Write("data/animations/.old.anm", "x");
    mApp->LoadingThreadProc();
    std::vector<std::string> aKeys;
    mApp->GetImageCache()->ForEach([&aKeys](const std::string& theKey, Image*) { aKeys.push_back(theKey); });
    // The folder's pictures, hidden ones left out (an archive another test
    // added to the process may bring its own).
    auto aHas = [&aKeys](const char* theKey) { return std::find(aKeys.begin(), aKeys.end(), theKey) != aKeys.end(); };
    EXPECT_TRUE(aHas("images\\a"));
    EXPECT_TRUE(aHas("images\\sub\\b"));
    EXPECT_FALSE(aHas("images\\.d"));
    EXPECT_FALSE(aHas("images\\.hidden\\c"));
    EXPECT_FALSE(aHas("images\\notes"));
    EXPECT_EQ(anAnimations, (std::vector<std::string>{"data/animations/fish/swim.anm"}));
    gStoreFishNames.clear();
    gCredits.clear();
    Platform::SetCurrentFolder(anOld);
}

} // namespace

namespace
{

// Copies the game's generator and draws from the copy, so the next value can be read without
// advancing the real generator.
int NextGameDraw()
{
    Vorn::MersenneTwister aCopy = Vorn::gRandom;
    return aCopy.Next();
}

} // namespace

// A swap level's first song is chosen with the level (a draw of the game's
// generator, at a step a demo replays); the songs after it follow the end of
// the last, in the sound system's own time, and draw nothing of the game's.
TEST_F(GameAppFixture, TheNextSwapSongLeavesTheGamesGeneratorAlone)
{
    // Choosing the first swap song draws from the game's generator, so its next value changes.
    // Five more songs from PlayNextSwapSong leave it where it was.
    int aBefore = NextGameDraw();
    mApp->PlaySceneMusic("swap_level");
    int anAfterFirst = NextGameDraw();
    EXPECT_NE(anAfterFirst, aBefore);
    for (int i = 0; i < 5; i++)
        mApp->PlayNextSwapSong();
    EXPECT_EQ(NextGameDraw(), anAfterFirst);
}
