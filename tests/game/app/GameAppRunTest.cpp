// The game application started for real, headless, in the built program
// folder: it loads its texts, settings, players, fonts and cursors, runs the
// loading thread, and writes the profile file when it ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "framework/core/Common.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/MouseWidget.h"
#include "game/app/UserManager.h"
#include "platform/os/Files.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;

// Runs the real application but closes its own window a few update steps after the loading thread
// hands over, so Start returns instead of looping; the product name and registry key are both the
// per-process name passed in.
class RunGameApp : public CGameApp
{
public:
    explicit RunGameApp(const std::string& theName)
    {
        mProdName = theName;
        mRegKey = theName;
        mIsWindowed = true;
    }
    // Posts the close message only on the step that mCloseAfterUpdates names. Until the hand-over
    // that is 1000, which bounds the run if loading never ends. The window check keeps a run
    // without a main window from using a null window.
    void UpdateFrame() override
    {
        CGameApp::UpdateFrame();
        if (mUpdateCount == mCloseAfterUpdates && mMainWindow != nullptr)
            PostMessage(mMainWindow->GetHandle(), VM_CLOSE);
    }
    // Counts hand-overs so the test can check there was exactly one, and moves the close point to
    // five steps after the current one: a hand-over at step 40 closes on step 45. It then lets the
    // base class finish the hand-over.
    void LoadingThreadCompleted() override
    {
        mHandOver++;
        mCloseAfterUpdates = mUpdateCount + 5;
        CGameApp::LoadingThreadCompleted();
    }
    int mCloseAfterUpdates = 1000; // a bound: the run ends soon after the hand-over
    int mHandOver = 0;
};

// The XDG folders point into the scratch folder before anything starts, so settings and the
// profile file are written there. The working folder becomes the content folder because the
// application loads its files by relative path.
TEST(GameAppRunTest, StartsWithTheGamesDataAndSavesThePlayers)
{
    ScratchFolder aFolder;
    std::string aContent = std::string(VORN_BINARY_DIR) + "/content";
    ASSERT_TRUE(Platform::FolderExists(aContent + "/fonts")) << "build the content first";
    setenv("XDG_CONFIG_HOME", aFolder.Path("config").c_str(), 1);
    setenv("XDG_DATA_HOME", aFolder.Path("data").c_str(), 1);
    std::string anOld = Platform::GetCurrentFolder();
    ASSERT_TRUE(Platform::SetCurrentFolder(aContent));
    // Clears settings and credits left by other tests in the process, so the values checked below
    // come from what Init loads.
    ResetGameSettings();
    gCredits.clear();
    // The process id gives each run its own product name and so its own settings key.
    const std::string aName = "VornGameRun" + std::to_string(getpid());
    std::string aProfilePath;
    {
        RunGameApp anApp(aName);
        anApp.Init();
        ASSERT_TRUE(anApp.mInitialized);
        EXPECT_EQ(anApp.mTitle, L"ZELK");
        EXPECT_EQ(gLevels.size(), 5u);
        EXPECT_EQ(gGameSettings.mNewPlayerMoney, 250);
        ASSERT_NE(anApp.GetUserManager(), nullptr);
        EXPECT_EQ(anApp.GetUserManager()->GetProfileCount(), 0);
        for (ImageFont* aFont : {anApp.mSimpleFont, anApp.mNoMoneyFont, anApp.mHudFont, anApp.mHudTaskFont,
                                 anApp.mHoFont, anApp.mDialogsFont, anApp.mItemsDescHeaderFont, anApp.mLettersFont,
                                 anApp.mComixFont, anApp.mTrophyRoomHeaderFont})
        {
            ASSERT_NE(aFont, nullptr);
            EXPECT_GT(aFont->GetHeight(), 0);
        }
        // Every cursor is its own picture, not the stand-in for a missing one.
        Image* aNoImage = anApp.GetImage("images/no_image", false);
        ASSERT_NE(aNoImage, nullptr);
        for (int i = 0; i < 6; i++)
        {
            SCOPED_TRACE(i);
            ASSERT_NE(anApp.mCursorImages[i], nullptr);
            EXPECT_NE(anApp.mCursorImages[i], aNoImage);
        }
        Image* aFrame = anApp.GetImage("image_ai_cursor_35", false);
        ASSERT_NE(aFrame, nullptr);
        EXPECT_EQ(aFrame->mWidth, 32);
        EXPECT_NE(anApp.GetMouseWidget(), nullptr);
        EXPECT_EQ(anApp.GetCurrentBoard(), nullptr); // no board classes yet: the sample scene shows
        EXPECT_GE(anApp.GetCurrentSongId(), 0);

        // A profile created before Start gives the saved file a known current name to check once
        // the application has ended.
        anApp.GetUserManager()->CreateProfile(L"\x0410\x043d\x044f", false);
        aProfilePath = WStringToString(anApp.GetUserManager()->GetFilePath());
        anApp.Start();
        EXPECT_EQ(anApp.mHandOver, 1);
        EXPECT_FALSE(gCredits.empty());
        EXPECT_EQ(gCredits.front(), L"ZELK");
        // The loading thread preloaded the pictures of the archive.
        EXPECT_GT(anApp.GetCachedImageCount(), 36 + 6 + 20);
    }
    // Returns to the earlier working folder, then opens a new user manager on the folder of the
    // saved file, which shows the profile was written when the application ended.
    Platform::SetCurrentFolder(anOld);
    CUserManager aManager(StringToWString(GetFileFolder(aProfilePath, true)));
    EXPECT_EQ(aManager.GetCurrentName(), L"\x0410\x043d\x044f");
    // Resets settings again so later tests in the process do not see this run's values.
    ResetGameSettings();
}

} // namespace
