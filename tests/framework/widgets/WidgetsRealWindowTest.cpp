// The widgets in the application's real window: mouse and key events pushed
// into SDL's queue travel through the window system, the application's
// message queue and the widget manager to a button, a slider and an edit
// field. CTest runs this under xvfb-run (VORN_REAL_WINDOW set); in the
// ordinary headless run it is skipped.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "WidgetTestSupport.h"
#include "framework/app/VornAppBase.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/core/Common.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "platform/os/SettingsStore.h"
#include "support/ScratchFolder.h"
#include "platform/window/Clipboard.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

using namespace Vorn;
using namespace VornTest;

// RealWindowX11.cpp: the X window of an SDL window, 0 when there is none.
unsigned long VornTestXWindowOf(SDL_Window* theWindow);

// Under the sanitizers: the X11 video driver's D-Bus connection keeps a
// buffer that the system library frees only at its own exit; that one module
// is left out of this program's leak check.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace
{

struct WindowApp : VornAppBase
{
    WindowApp()
    {
        mProdName = "VornWidgetsWindow" + std::to_string(getpid());
        mRegKey = mProdName;
        mWidth = 640;
        mHeight = 480;
        mColorDepth = 32;
        mLoadingThreadEnabled = false;
    }
};

// Runs loop steps until the queued input has been handed on.
void Settle(WindowApp& theApp)
{
    for (int i = 0; i < 50; i++)
    {
        theApp.PumpMessages();
        while (theApp.HandleQueuedMessage())
        {
        }
        theApp.LoopStep(nullptr);
        if (theApp.mMessageQueue.empty())
            break;
    }
}

} // namespace

TEST(WidgetsRealWindow, SdlInputPressesAButtonDragsASliderAndTypesCyrillic)
{
    if (std::getenv("VORN_REAL_WINDOW") == nullptr)
        GTEST_SKIP() << "runs in a real window under xvfb-run (CTest: test_framework_widgets_window)";
    WindowApp anApp;
    anApp.Init();
    ASSERT_TRUE(anApp.mInitialized);
    ASSERT_NE(anApp.mMainWindow, nullptr);
    ASSERT_NE(anApp.mMainWindow->GetSdlWindow(), nullptr);
    anApp.mMainWindow->Show();
    const WindowHandle aWindow = anApp.mMainWindow->GetHandle();
    SimulateWindowEvent(aWindow, SimulatedWindowEvent::FocusGained);
    Settle(anApp);
    ASSERT_TRUE(anApp.mWidgetManager->mHasFocus);

    RecordingListener aListener;
    ButtonWidget aButton(1, &aListener);
    aButton.mLabel = L"OK";
    aButton.Resize(20, 20, 100, 30);
    MemoryImage aTrack, aThumb;
    aTrack.Create(200, 20);
    aThumb.Create(20, 20);
    Slider aSlider(&aTrack, &aThumb, 2, &aListener);
    aSlider.Resize(20, 100, 200, 20);
    EditWidget anEdit(3, &aListener);
    anEdit.Resize(20, 200, 300, 24);
    for (Widget* w : {(Widget*)&aButton, (Widget*)&aSlider, (Widget*)&anEdit})
        anApp.mWidgetManager->AddWidget(w);

    // A click on the button.
    SimulateMouseMove(aWindow, 50, 30);
    SimulateMouseButton(aWindow, 0, true, 50, 30);
    SimulateMouseButton(aWindow, 0, false, 50, 30);
    Settle(anApp);
    EXPECT_EQ(aListener.mLog, (Log{"presscount 1 1", "press 1", "depress 1"}));

    // The slider's thumb dragged half way.
    aListener.mLog.clear();
    SimulateMouseMove(aWindow, 25, 110);
    SimulateMouseButton(aWindow, 0, true, 25, 110);
    SimulateMouseMove(aWindow, 60, 110);
    SimulateMouseMove(aWindow, 115, 110);
    SimulateMouseButton(aWindow, 0, false, 115, 110);
    Settle(anApp);
    EXPECT_DOUBLE_EQ(aSlider.mVal, 0.5);
    ASSERT_FALSE(aListener.mLog.empty());
    EXPECT_EQ(aListener.mLog.back(), "slider 2 0.500000");

    // Non-Latin text typed into the edit field, with a Backspace.
    SimulateMouseMove(aWindow, 40, 210);
    SimulateMouseButton(aWindow, 0, true, 40, 210);
    SimulateMouseButton(aWindow, 0, false, 40, 210);
    Settle(anApp);
    ASSERT_EQ(anApp.mWidgetManager->mFocusWidget, &anEdit);
    SimulateText(aWindow, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!"); // "Привет!"
    SimulateKey(aWindow, VKEY_BACK, true);
    SimulateKey(aWindow, VKEY_BACK, false);
    SimulateText(aWindow, "\xD1\x8F");
    Settle(anApp);
    EXPECT_EQ(anEdit.mString, L"\u041F\u0440\u0438\u0432\u0435\u044F");
    SimulateKey(aWindow, VKEY_RETURN, true);
    SimulateKey(aWindow, VKEY_RETURN, false);
    Settle(anApp);
    EXPECT_EQ(aListener.mLog.back(), "enter 3");

    // Ctrl+V from the keys: the window makes the control character, the
    // field pastes the clipboard's Unicode text whole.
    ASSERT_TRUE(SetClipboardText("\xD0\xB4\xD0\xB0")); // "да"
    SimulateKey(aWindow, VKEY_CONTROL, true, SIM_CTRL);
    SimulateKey(aWindow, 'V', true, SIM_CTRL);
    SimulateKey(aWindow, 'V', false, SIM_CTRL);
    SimulateKey(aWindow, VKEY_CONTROL, false);
    Settle(anApp);
    EXPECT_EQ(anEdit.mString, L"\u041F\u0440\u0438\u0432\u0435\u044F\u0434\u0430");

    // The frame is drawn into the window.
    anApp.mWidgetManager->MarkAllDirty();
    EXPECT_TRUE(anApp.DrawScreen());
    for (Widget* w : {(Widget*)&aButton, (Widget*)&aSlider, (Widget*)&anEdit})
        anApp.mWidgetManager->RemoveWidget(w);
    anApp.Shutdown();
}

// Another X client destroys the program's window (as "xdotool windowclose"
// does): the X errors that follow end the run like a close, so the demo
// being recorded and the settings are saved and the process lives on to
// end cleanly.
TEST(WidgetsRealWindow, AWindowDestroyedByAnotherClientEndsTheRunLikeAClose)
{
    if (std::getenv("VORN_REAL_WINDOW") == nullptr)
        GTEST_SKIP() << "runs in a real window under xvfb-run (CTest: test_framework_widgets_window)";
    struct CountingApp : WindowApp
    {
        void UpdateFrame() override
        {
            WindowApp::UpdateFrame();
            mSteps++;
        }
        std::atomic<int> mSteps{0};
    };
    ScratchFolder aFolder;
    const std::string aDemo = aFolder.Path("closed.dmo");
    std::string aKey;
    {
        CountingApp anApp;
        aKey = anApp.mRegKey;
        anApp.mRecordingDemo = true;
        anApp.mDemoFileName = StringToWString(aDemo);
        anApp.Init();
        ASSERT_TRUE(anApp.mInitialized);
        anApp.mMainWindow->Show();
        const unsigned long anXWindow = VornTestXWindowOf(anApp.mMainWindow->GetSdlWindow());
        ASSERT_NE(anXWindow, 0u);

        // The other client: its own connection, through the X library SDL loaded.
        std::atomic<bool> aDestroyed{false};
        std::thread aCloser([&] {
            for (int i = 0; i < 60000 && anApp.mSteps < 10; i++)
                SleepMs(1);
            void* aLibrary = dlopen("libX11.so.6", RTLD_NOW);
            using Open = void* (*)(const char*);
            using Destroy = int (*)(void*, unsigned long);
            using Sync = int (*)(void*, int);
            using Close = int (*)(void*);
            auto anOpen = aLibrary ? reinterpret_cast<Open>(dlsym(aLibrary, "XOpenDisplay")) : nullptr;
            auto aDestroy = aLibrary ? reinterpret_cast<Destroy>(dlsym(aLibrary, "XDestroyWindow")) : nullptr;
            auto aSync = aLibrary ? reinterpret_cast<Sync>(dlsym(aLibrary, "XSync")) : nullptr;
            auto aClose = aLibrary ? reinterpret_cast<Close>(dlsym(aLibrary, "XCloseDisplay")) : nullptr;
            if (anOpen && aDestroy && aSync && aClose)
                if (void* aDisplay = anOpen(nullptr))
                {
                    aDestroy(aDisplay, anXWindow);
                    aSync(aDisplay, 0);
                    aClose(aDisplay);
                    aDestroyed = true;
                }
            if (!aDestroyed) // the test fails below; the run still ends
                PostMessage(anApp.mMainWindow->GetHandle(), VM_CLOSE);
        });
        anApp.Start();
        aCloser.join();
        ASSERT_TRUE(aDestroyed);
        EXPECT_TRUE(anApp.mShutdown);
    }
    // The settings were saved at the end of the run, the demo as the
    // application went; the demo ends with the close.
    Platform::SettingsStore aStore(Platform::SettingsStore::DefaultFilePath("vorn"));
    aStore.Load();
    uint32_t anInProgress = 9;
    EXPECT_EQ(aStore.GetDword("SOFTWARE\\" + aKey, "InProgress", anInProgress), Platform::SettingsResult::Ok);
    EXPECT_EQ(anInProgress, 0u);
    EXPECT_TRUE(Platform::FileExists(aDemo));
}
