// The playback dialogs on the real window (headless): the watcher's input
// reaches them while the replay stands still.
#include <gtest/gtest.h>

#include <unistd.h>

#include "framework/app/VornAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/os/SettingsStore.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

using namespace Vorn;

namespace
{

class DialogApp : public VornAppBase
{
public:
    explicit DialogApp(const char* theTag)
    {
        mProdName = std::string("VornDlg") + theTag + std::to_string(getpid());
        mRegKey = mProdName;
        mWidth = 640;
        mHeight = 480;
        mColorDepth = 32;
    }
};

} // namespace

TEST(DemoDialogs, AClickOnAMarkerJumpsToIt)
{
    DialogApp anApp("Marker");
    anApp.Init();
    anApp.mMainWindow->Show();
    anApp.mPlayingDemo = true;
    anApp.mDemoLength = 90000;
    anApp.mUpdateCount = 50;
    anApp.mDemoMarkerList = {{"past", 10}, {"boss", 30000}, {"end", 80000}};
    // Two markers ahead: the list is 182 high, centred; the second row.
    WindowHandle aWindow = anApp.mMainWindow->GetHandle();
    SimulateMouseMove(aWindow, 200, 149 + 56 + 26 + 10);
    SimulateMouseButton(aWindow, 0, true, 200, 149 + 56 + 26 + 10);
    SimulateMouseButton(aWindow, 0, false, 200, 149 + 56 + 26 + 10);
    EXPECT_EQ(anApp.ShowMarkerListDialog(), 1);
    EXPECT_EQ(anApp.mFastForwardToUpdateNum, 80000);
    EXPECT_EQ(anApp.mUpdateCount, 50); // no update step ran
    EXPECT_FALSE(anApp.mDemoDialogOpen);
    anApp.Shutdown();
}

TEST(DemoDialogs, ATypedTimeJumpsAndIsRememberedForNextTime)
{
    DialogApp anApp("Jump");
    anApp.Init();
    anApp.mMainWindow->Show();
    anApp.mPlayingDemo = true;
    anApp.mDemoLength = 60000;
    WindowHandle aWindow = anApp.mMainWindow->GetHandle();
    // Typed characters as the window procedure queues them for the dialog.
    for (char c : std::string("0:1x0\r"))
    {
        Message aChar;
        aChar.mWindow = aWindow;
        aChar.mMessage = VM_CHAR;
        aChar.mWParam = uintptr_t(c);
        anApp.mMessageQueue.push_back(aChar);
    }
    EXPECT_EQ(anApp.ShowJumpToTimeDialog(), 1);
    EXPECT_EQ(anApp.mFastForwardToUpdateNum, 58900);

    // The dialog starts with the last time; Escape leaves without a jump.
    anApp.mFastForwardToUpdateNum = 0;
    Message anEscape;
    anEscape.mWindow = aWindow;
    anEscape.mMessage = VM_CHAR;
    anEscape.mWParam = 27;
    anApp.mMessageQueue.push_back(anEscape);
    EXPECT_EQ(anApp.ShowJumpToTimeDialog(), 0);
    EXPECT_EQ(anApp.mFastForwardToUpdateNum, 0);
    std::string aStored;
    EXPECT_TRUE(anApp.RegistryReadString("DemoJumpTime", &aStored));
    EXPECT_EQ(aStored, "0:10");
    anApp.Shutdown();
}
