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
#include "support/TestSupport.h"

using namespace Vorn;

namespace
{

class DialogApp : public VornAppBase
{
public:
    explicit DialogApp(const char* theTag)
    {
        mProdName = VornTest::UniqueRunName(std::string("VornDlg") + theTag);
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

TEST(DemoDialogs, LongMarkerListsScrollAndTheFooterAlwaysCancels)
{
    struct Scroll
    {
        uint32_t mMessage;
        uintptr_t mWParam;
    };
    const struct
    {
        const char* mName;
        int mMarkers; // at steps 1000, 2000, ... or 10, 20, ...
        int mSpacing;
        std::vector<Scroll> mScrolls;
        int mClickX;
        int mClickY;
        int mResult;
        int mTarget;
    } kCases[] = {
        // 13 rows fit the 480-pixel screen. Two pages and a row down, a wheel
        // notch up and one down: the 13th row in view is the last marker.
        {"40 markers, scrolled to the end",
         40,
         1000,
         {{VM_KEYDOWN, VKEY_NEXT},
          {VM_KEYDOWN, VKEY_NEXT},
          {VM_KEYDOWN, VKEY_DOWN},
          {VM_MOUSEWHEEL, uintptr_t(120) << 16},
          {VM_MOUSEWHEEL, uintptr_t(uint16_t(-120)) << 16}},
         200,
         56 + 12 * 26 + 10,
         1,
         40000},
        // More markers than the dialog's own button ids leave room for: the
        // footer along the bottom of the dialog still cancels.
        {"1200 markers, the footer", 1200, 10, {}, 320, 444, 0, 0},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        DialogApp anApp("Long");
        anApp.Init();
        anApp.mMainWindow->Show();
        anApp.mPlayingDemo = true;
        anApp.mDemoLength = 90000;
        for (int i = 1; i <= aCase.mMarkers; i++)
            anApp.mDemoMarkerList.push_back({"m" + std::to_string(i), i * aCase.mSpacing});
        WindowHandle aWindow = anApp.mMainWindow->GetHandle();
        for (const Scroll& aScroll : aCase.mScrolls)
        {
            Message aMessage;
            aMessage.mWindow = aWindow;
            aMessage.mMessage = aScroll.mMessage;
            aMessage.mWParam = aScroll.mWParam;
            anApp.mMessageQueue.push_back(aMessage);
        }
        SimulateMouseMove(aWindow, aCase.mClickX, aCase.mClickY);
        SimulateMouseButton(aWindow, 0, true, aCase.mClickX, aCase.mClickY);
        SimulateMouseButton(aWindow, 0, false, aCase.mClickX, aCase.mClickY);
        EXPECT_EQ(anApp.ShowMarkerListDialog(), aCase.mResult);
        EXPECT_EQ(anApp.mFastForwardToUpdateNum, aCase.mTarget);
        anApp.Shutdown();
    }
}
