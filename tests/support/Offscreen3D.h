#pragma once
// An offscreen window with a display on the 3-D path, for picture tests that
// draw through SDL's OpenGL renderer headless (Mesa's llvmpipe under SDL's
// offscreen video driver). Call UseOffscreenVideo before SDL's video starts
// (a suite's SetUpTestSuite), then Open; Close (or the destructor) drops the
// display before the window and puts the default display back end back.
//
// Header only: the suites that use it link the display library.
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/display/DDInterface.h"
#include "platform/video/DisplayDevice.h"
#include "platform/window/Window.h"

namespace VornTest
{

inline void UseOffscreenVideo()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("VORN_RENDERER");
}

class Offscreen3D
{
public:
    ~Offscreen3D() { Close(); }

    // The display's start-up result; theSkip is set (and the result is of no
    // use) when this machine has no offscreen window or no 3-D path.
    int Open(int theWidth, int theHeight, const wchar_t* theTitle, std::string& theSkip)
    {
        Vorn::WindowDesc aDesc;
        aDesc.mTitle = theTitle;
        aDesc.mClientWidth = theWidth;
        aDesc.mClientHeight = theHeight;
        std::string anError;
        mWindow = Vorn::Window::Create(aDesc, &anError);
        if (mWindow == nullptr || mWindow->GetSdlWindow() == nullptr)
        {
            theSkip = "no offscreen video driver: " + anError;
            return -1;
        }
        Vorn::Platform::SelectDisplayBackend(Vorn::Platform::DisplayBackend::Sdl);
        mDisplay = std::make_unique<Vorn::DDInterface>(nullptr);
        mDisplay->mWidth = theWidth;
        mDisplay->mHeight = theHeight;
        mDisplay->mIs3D = true;
        int aResult = mDisplay->Init(mWindow.get(), true);
        if (aResult == Vorn::kDDResultD3DFail)
            theSkip = mDisplay->mErrorString;
        return aResult;
    }

    void Close()
    {
        if (mDisplay == nullptr && mWindow == nullptr)
            return;
        mDisplay.reset();
        mWindow.reset();
        Vorn::Platform::SelectDisplayBackend(Vorn::Platform::DisplayBackend::Default);
    }

    Vorn::DDInterface* GetDisplay() const { return mDisplay.get(); }

private:
    std::unique_ptr<Vorn::Window> mWindow;
    std::unique_ptr<Vorn::DDInterface> mDisplay;
};

} // namespace VornTest
