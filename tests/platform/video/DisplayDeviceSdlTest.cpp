// The SDL display back end on the dummy video driver: the windowed primary is
// the window's client area, presenting uploads it into the window's renderer,
// and full screen goes through the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "platform/video/DisplayDevice.h"
#include "platform/window/Messages.h"
#include "platform/video/Surface.h"
#include "platform/window/Window.h"

using namespace Vorn::Platform;

namespace
{

// Any error text is dropped; a null result, or a window without an SDL window, is what callers
// treat as having no video driver.
std::unique_ptr<Vorn::Window> MakeWindow(int theWidth, int theHeight)
{
    Vorn::WindowDesc aDesc;
    aDesc.mTitle = L"display test";
    aDesc.mClientWidth = theWidth;
    aDesc.mClientHeight = theHeight;
    std::string anError;
    std::unique_ptr<Vorn::Window> aWindow = Vorn::Window::Create(aDesc, &anError);
    return aWindow;
}

// An empty parameter keeps the real desktop depth; any other value sets VORN_DISPLAY_DEPTH, and
// TearDown removes it so later tests see the real depth again.
class DisplayDeviceSdlDepthTest : public testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        if (GetParam()[0] != '\0')
            setenv("VORN_DISPLAY_DEPTH", GetParam(), 1);
    }
    void TearDown() override { unsetenv("VORN_DISPLAY_DEPTH"); }
};

// The real desktop's depth, and 16-bit (5-6-5) and 15-bit (5-5-5) desktops.
INSTANTIATE_TEST_SUITE_P(Depths, DisplayDeviceSdlDepthTest, testing::Values("", "16", "15"));

TEST_P(DisplayDeviceSdlDepthTest, WindowedPrimaryIsTheClientAreaAndPresents)
{
    // The live surface count before the test, compared at the end to show every surface was
    // released.
    int aBaseline = GetLiveSurfaceCount();
    std::unique_ptr<Vorn::Window> aWindow = MakeWindow(160, 120);
    if (aWindow == nullptr || aWindow->GetSdlWindow() == nullptr)
        GTEST_SKIP() << "no SDL video driver";
    DisplayDevice* aDevice = nullptr;
    ASSERT_EQ(DisplayDevice::Create(DisplayBackend::Sdl, aDevice), kDisplayOk);
    EXPECT_EQ(aDevice->GetBackend(), DisplayBackend::Sdl);
    // Exclusive full screen needs a window and is refused without one, while the normal level is
    // accepted with the window.
    EXPECT_EQ(aDevice->SetCooperativeLevel(nullptr, kCooperativeExclusiveFullScreen), kDisplayErrNoHwnd);
    ASSERT_EQ(aDevice->SetCooperativeLevel(aWindow.get(), kCooperativeNormal), kDisplayOk);
    DisplayModeInfo aDesktop = aDevice->GetDesktopMode();
    EXPECT_GT(aDesktop.mWidth, 0);
    // Even for the "15" parameter the reported bit count must be 16 or 32.
    EXPECT_TRUE(aDesktop.mFormat.mBitCount == 16 || aDesktop.mFormat.mBitCount == 32);

    SurfaceDesc aDesc;
    aDesc.mCaps = kSurfacePrimary;
    Surface* aPrimary = nullptr;
    ASSERT_EQ(aDevice->CreateSurface(aDesc, aPrimary), kDisplayOk);
    // The windowed primary takes the window's 160 by 120 client size, not the desktop size.
    EXPECT_EQ(aPrimary->GetWidth(), 160);
    EXPECT_EQ(aPrimary->GetHeight(), 120);
    int32_t x = -1;
    int32_t y = -1;
    aDevice->GetClientOrigin(aWindow.get(), x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    aDesc.mCaps = kSurfaceOffscreenPlain | kSurfaceSystemMemory;
    aDesc.mWidth = 160;
    aDesc.mHeight = 120;
    Surface* aDraw = nullptr;
    ASSERT_EQ(aDevice->CreateSurface(aDesc, aDraw), kDisplayOk);
    const PixelFormat& aFormat = aDraw->GetFormat();
    // Filling with the green mask gives full green in whatever format the drawing surface took
    // from the display's depth.
    ASSERT_EQ(aDraw->Fill(nullptr, aFormat.mGreenMask), kDisplayOk);
    // Presenting: a blit onto the primary goes to the window's renderer.
    ASSERT_EQ(aPrimary->Blt(nullptr, aDraw, nullptr, kBltWait), kDisplayOk);
    SDL_Renderer* aRenderer = static_cast<SDL_Renderer*>(aDevice->GetNativeRenderer());
    ASSERT_NE(aRenderer, nullptr);
    // The picture reached the renderer (the software renderer keeps it).
    uint32_t aPixel = 0;
    // The centre pixel of the 160 by 120 client area.
    SDL_Rect aSpot{80, 60, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(aRenderer, &aSpot, SDL_PIXELFORMAT_ARGB8888, &aPixel, 4), 0) << SDL_GetError();
    // Full green in any format: the low bits of a narrow channel come back
    // as the renderer fills them.
    EXPECT_EQ(aPixel & 0xFF00FF, 0u);
    // 0xF8 is the lowest value a full 5-bit channel can widen to, 0x1F shifted left by 3.
    EXPECT_GE((aPixel >> 8) & 0xFF, 0xF8u);
    uint32_t aHz = 0;
    aDevice->GetMonitorFrequency(aHz);

    // After the renderer was reset the next present makes its texture anew.
    SDL_Event aReset{};
    // A pushed render-reset event, drained through PeekMessage below, so the device sees the reset
    // before the next present.
    aReset.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&aReset);
    Vorn::Message aMessage;
    while (Vorn::PeekMessage(aMessage))
    {
    }
    // Red this time, so the read-back shows the picture presented after the reset and not the
    // older green.
    ASSERT_EQ(aDraw->Fill(nullptr, aFormat.mRedMask), kDisplayOk);
    ASSERT_EQ(aPrimary->Blt(nullptr, aDraw, nullptr, kBltWait), kDisplayOk);
    ASSERT_EQ(SDL_RenderReadPixels(aRenderer, &aSpot, SDL_PIXELFORMAT_ARGB8888, &aPixel, 4), 0) << SDL_GetError();
    EXPECT_GE((aPixel >> 16) & 0xFF, 0xF8u);
    // The low 16 bits hold green and blue, both of which must be zero for pure red.
    EXPECT_EQ(aPixel & 0xFFFF, 0u);

    aDraw->Release();
    aPrimary->Release();
    aDevice->Release();
    EXPECT_EQ(GetLiveSurfaceCount(), aBaseline);
}

// Full screen on the SDL back end must switch the window itself and switch it back when the level
// returns to normal.
TEST(DisplayDeviceSdlTest, FullScreenGoesThroughTheWindowAndBack)
{
    std::unique_ptr<Vorn::Window> aWindow = MakeWindow(160, 120);
    if (aWindow == nullptr || aWindow->GetSdlWindow() == nullptr)
        GTEST_SKIP() << "no SDL video driver";
    DisplayDevice* aDevice = nullptr;
    ASSERT_EQ(DisplayDevice::Create(DisplayBackend::Sdl, aDevice), kDisplayOk);
    ASSERT_EQ(aDevice->SetCooperativeLevel(aWindow.get(), kCooperativeExclusiveFullScreen), kDisplayOk);
    // 24 bits is refused as an invalid mode before any switch is tried.
    EXPECT_EQ(aDevice->SetDisplayMode(160, 120, 24), kDisplayErrInvalidMode);
    DisplayResult aMode = aDevice->SetDisplayMode(160, 120, 16);
    if (aMode != kDisplayOk)
    {
        // The device is released before skipping so the skip leaks nothing.
        aDevice->Release();
        GTEST_SKIP() << "the driver refuses full screen";
    }
    EXPECT_TRUE(aWindow->IsFullScreen());
    SurfaceDesc aDesc;
    aDesc.mCaps = kSurfacePrimary | kSurfaceFlip | kSurfaceComplex;
    aDesc.mBackBufferCount = 1;
    Surface* aPrimary = nullptr;
    ASSERT_EQ(aDevice->CreateSurface(aDesc, aPrimary), kDisplayOk);
    // A 16-bit mode gives a 5-6-5 primary.
    EXPECT_EQ(aPrimary->GetFormat(), PixelFormat::Rgb565());
    EXPECT_EQ(aPrimary->Flip(), kDisplayOk);
    ASSERT_EQ(aDevice->SetCooperativeLevel(aWindow.get(), kCooperativeNormal), kDisplayOk);
    EXPECT_FALSE(aWindow->IsFullScreen());
    aPrimary->Release();
    aDevice->Release();
}

} // namespace
