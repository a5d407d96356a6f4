// The display device on the memory back end: back-end choice, primary
// surfaces in windowed and full-screen modes for every desktop depth, the
// rules of cooperative levels, flipping, lost surfaces, video memory and the
// injected failures that the display's callers are tested with.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/video/DisplayDevice.h"
#include "platform/video/Surface.h"

using namespace Vorn::Platform;

namespace
{

// SetUp notes the live surface count and TearDown checks that each test released all its surfaces,
// then resets the memory display so no config or injected fault carries over to the next test.
class DisplayDeviceTest : public testing::Test
{
protected:
    void SetUp() override { mBaseline = GetLiveSurfaceCount(); }
    void TearDown() override
    {
        EXPECT_EQ(GetLiveSurfaceCount(), mBaseline);
        ResetMemoryDisplay();
    }

    // Resets the memory display with the given config before creating the device, so the device
    // sees that config; a failed Create is recorded as a test failure.
    DisplayDevice* Make(const MemoryDisplayConfig& theConfig = MemoryDisplayConfig())
    {
        ResetMemoryDisplay(theConfig);
        DisplayDevice* aDevice = nullptr;
        EXPECT_EQ(DisplayDevice::Create(DisplayBackend::Memory, aDevice), kDisplayOk);
        return aDevice;
    }

    int32_t mBaseline = 0;
};

// An explicit selection wins; Default hands the choice to the environment, where VORN_DISPLAY
// picks a back end by name and VORN_HEADLESS picks the memory back end.
TEST_F(DisplayDeviceTest, BackendFollowsSelectionThenEnvironment)
{
    SelectDisplayBackend(DisplayBackend::Sdl);
    EXPECT_EQ(GetSelectedDisplayBackend(), DisplayBackend::Sdl);
    SelectDisplayBackend(DisplayBackend::Default);
    setenv("VORN_DISPLAY", "sdl", 1);
    EXPECT_EQ(GetSelectedDisplayBackend(), DisplayBackend::Sdl);
    unsetenv("VORN_DISPLAY");
    setenv("VORN_HEADLESS", "1", 1);
    EXPECT_EQ(GetSelectedDisplayBackend(), DisplayBackend::Memory);
}

// One desktop setting and the format a primary must get from it: mDepth is the desktop depth, m555
// says a 16-bit desktop is 5-5-5, and mFormat is the expected pixel format.
struct DepthCase
{
    int32_t mDepth;
    bool m555;
    PixelFormat mFormat;
};

TEST_F(DisplayDeviceTest, WindowedPrimaryHasTheDesktopSizeAndDepth)
{
    // 16 bits with m555 set gives 5-5-5, and 15 bits gives 5-5-5 without the flag.
    const DepthCase kCases[] = {
        {32, false, PixelFormat::Xrgb32()}, {16, false, PixelFormat::Rgb565()}, {16, true, PixelFormat::Rgb555()},
        {15, false, PixelFormat::Rgb555()}, {24, false, PixelFormat::Rgb24()}, {8, false, PixelFormat::Indexed8()},
    };
    for (const DepthCase& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mDepth);
        MemoryDisplayConfig aConfig;
        aConfig.mDesktopWidth = 800;
        aConfig.mDesktopHeight = 600;
        aConfig.mDesktopDepth = aCase.mDepth;
        aConfig.mSixteenBitIs555 = aCase.m555;
        DisplayDevice* aDevice = Make(aConfig);
        SurfaceDesc aDesc;
        aDesc.mCaps = kSurfacePrimary;
        Surface* aPrimary = nullptr;
        // A primary cannot be made before a cooperative level is set.
        EXPECT_EQ(aDevice->CreateSurface(aDesc, aPrimary), kDisplayErrNoCooperativeLevelSet);
        // The memory back end accepts the normal level without a window.
        ASSERT_EQ(aDevice->SetCooperativeLevel(nullptr, kCooperativeNormal), kDisplayOk);
        ASSERT_EQ(aDevice->CreateSurface(aDesc, aPrimary), kDisplayOk);
        EXPECT_EQ(aPrimary->GetWidth(), 800);
        EXPECT_EQ(aPrimary->GetHeight(), 600);
        EXPECT_EQ(aPrimary->GetFormat(), aCase.mFormat);
        Surface* aSecond = nullptr;
        // A device holds one primary at a time, so a second is refused while the first lives.
        EXPECT_EQ(aDevice->CreateSurface(aDesc, aSecond), kDisplayErrPrimaryExists);
        // Off-screen surfaces take the display's format unless told otherwise.
        SurfaceDesc anOff;
        anOff.mCaps = kSurfaceOffscreenPlain | kSurfaceSystemMemory;
        anOff.mWidth = 3;
        anOff.mHeight = 3;
        Surface* aPlain = nullptr;
        ASSERT_EQ(aDevice->CreateSurface(anOff, aPlain), kDisplayOk);
        EXPECT_EQ(aPlain->GetFormat(), aCase.mFormat);
        aPlain->Release();
        aPrimary->Release();
        aDevice->Release();
    }
}

TEST_F(DisplayDeviceTest, FullScreenChainFlipsAndPresents)
{
    DisplayDevice* aDevice = Make();
    // Changing the mode is refused until the exclusive level is set.
    EXPECT_EQ(aDevice->SetDisplayMode(1024, 768, 16), kDisplayErrNoExclusiveMode);
    ASSERT_EQ(aDevice->SetCooperativeLevel(nullptr, kCooperativeNormal), kDisplayOk);
    SurfaceDesc aDesc;
    aDesc.mCaps = kSurfacePrimary | kSurfaceFlip | kSurfaceComplex;
    aDesc.mBackBufferCount = 1;
    Surface* aPrimary = nullptr;
    // A flipping chain needs the exclusive level; the normal level alone is refused.
    EXPECT_EQ(aDevice->CreateSurface(aDesc, aPrimary), kDisplayErrNoExclusiveMode);

    ASSERT_EQ(aDevice->SetCooperativeLevel(nullptr, kCooperativeExclusiveFullScreen), kDisplayOk);
    // 12 bits is not a depth the device offers, so the mode is refused.
    EXPECT_EQ(aDevice->SetDisplayMode(1024, 768, 12), kDisplayErrInvalidMode);
    ASSERT_EQ(aDevice->SetDisplayMode(1024, 768, 16), kDisplayOk);
    DisplayModeInfo aMode;
    aDevice->GetDisplayMode(aMode);
    EXPECT_EQ(aMode.mWidth, 1024);
    EXPECT_EQ(aMode.mFormat, PixelFormat::Rgb565());
    ASSERT_EQ(aDevice->CreateSurface(aDesc, aPrimary), kDisplayOk);
    EXPECT_EQ(aPrimary->GetWidth(), 1024);
    Surface* aBack = nullptr;
    ASSERT_EQ(aPrimary->GetAttachedBackBuffer(aBack), kDisplayOk);
    EXPECT_NE(aBack->GetCaps() & kSurfaceBackBuffer, 0u);
    // A one-pixel rectangle at column 5, row 7, with right and bottom one past the pixel.
    SurfaceRect aPixel{5, 7, 6, 8};
    ASSERT_EQ(aBack->Fill(&aPixel, 0xF800), kDisplayOk);
    // Each flip presents once, so the count goes up by exactly one.
    int32_t aPresents = GetMemoryPresentCount();
    ASSERT_EQ(aPrimary->Flip(), kDisplayOk);
    EXPECT_EQ(GetMemoryPresentCount(), aPresents + 1);
    SurfaceLock aLock;
    ASSERT_EQ(aPrimary->Lock(aLock, kLockReadOnly), kDisplayOk);
    // The pitch is in bytes, so halving it gives 16-bit entries per row: row 7, column 5 holds the
    // value filled into the back buffer, now shown on the primary.
    EXPECT_EQ(static_cast<uint16_t*>(aLock.mBits)[7 * aLock.mPitch / 2 + 5], 0xF800);
    aPrimary->Unlock();
    // Only the front of the chain can flip.
    EXPECT_EQ(aBack->Flip(), kDisplayErrNotFlippable);

    // Leaving full screen restores the desktop and loses the chain.
    ASSERT_EQ(aDevice->SetCooperativeLevel(nullptr, kCooperativeNormal), kDisplayOk);
    // Leaving exclusive mode loses the chain: the primary reports itself lost and refuses flips
    // and locks.
    EXPECT_EQ(aPrimary->IsLost(), kDisplayErrSurfaceLost);
    EXPECT_EQ(aPrimary->Flip(), kDisplayErrSurfaceLost);
    EXPECT_EQ(aPrimary->Lock(aLock), kDisplayErrSurfaceLost);
    aDevice->GetDisplayMode(aMode);
    // The desktop width of the default config, back after leaving full screen.
    EXPECT_EQ(aMode.mWidth, 1920);
    aBack->Release();
    aPrimary->Release();
    aDevice->Release();
}

TEST_F(DisplayDeviceTest, LossHitsVideoAndPrimarySurfacesOnly)
{
    DisplayDevice* aDevice = Make();
    ASSERT_EQ(aDevice->SetCooperativeLevel(nullptr, kCooperativeNormal), kDisplayOk);
    SurfaceDesc aDesc;
    aDesc.mCaps = kSurfaceOffscreenPlain | kSurfaceVideoMemory;
    aDesc.mWidth = aDesc.mHeight = 8;
    Surface* aVideo = nullptr;
    ASSERT_EQ(aDevice->CreateSurface(aDesc, aVideo), kDisplayOk);
    aDesc.mCaps = kSurfaceOffscreenPlain | kSurfaceSystemMemory;
    Surface* aSystem = nullptr;
    ASSERT_EQ(aDevice->CreateSurface(aDesc, aSystem), kDisplayOk);
    // Only video-memory and primary surfaces are lost; the system-memory surface stays usable, but
    // a blit from the lost surface fails until it is restored.
    LoseDisplaySurfaces(aDevice);
    EXPECT_EQ(aVideo->IsLost(), kDisplayErrSurfaceLost);
    EXPECT_EQ(aSystem->IsLost(), kDisplayOk);
    EXPECT_EQ(aSystem->Blt(nullptr, aVideo, nullptr, kBltWait), kDisplayErrSurfaceLost);
    EXPECT_EQ(aVideo->Restore(), kDisplayOk);
    EXPECT_EQ(aSystem->Blt(nullptr, aVideo, nullptr, kBltWait), kDisplayOk);
    aVideo->Release();
    aSystem->Release();
    aDevice->Release();
}

TEST_F(DisplayDeviceTest, VideoMemoryRunsOutAndComesBack)
{
    MemoryDisplayConfig aConfig;
    // 100 by 100 pixels at 4 bytes each is 40000 bytes, exactly one 100 by 100 surface at the
    // default depth.
    aConfig.mVideoMemory = 100 * 100 * 4;
    DisplayDevice* aDevice = Make(aConfig);
    ASSERT_EQ(aDevice->SetCooperativeLevel(nullptr, kCooperativeNormal), kDisplayOk);
    SurfaceDesc aDesc;
    aDesc.mCaps = kSurfaceOffscreenPlain | kSurfaceVideoMemory;
    aDesc.mWidth = aDesc.mHeight = 100;
    Surface* aFirst = nullptr;
    ASSERT_EQ(aDevice->CreateSurface(aDesc, aFirst), kDisplayOk);
    uint32_t aTotal = 0;
    uint32_t aFree = 1;
    aDevice->GetAvailableVideoMemory(aTotal, aFree);
    EXPECT_EQ(aTotal, 40000u);
    // The first surface took all 40000 bytes, so nothing is left free.
    EXPECT_EQ(aFree, 0u);
    Surface* aSecond = nullptr;
    // The refused surface leaves the out pointer null.
    EXPECT_EQ(aDevice->CreateSurface(aDesc, aSecond), kDisplayErrOutOfVideoMemory);
    EXPECT_EQ(aSecond, nullptr);
    aFirst->Release();
    // Releasing the first surface gives its memory back, so the same request now succeeds.
    ASSERT_EQ(aDevice->CreateSurface(aDesc, aSecond), kDisplayOk);
    aSecond->Release();
    aDevice->Release();
}

TEST_F(DisplayDeviceTest, InjectedFaultsSkipThenFailForTheirCount)
{
    DisplayDevice* aDevice = Make();
    ASSERT_EQ(aDevice->SetCooperativeLevel(nullptr, kCooperativeNormal), kDisplayOk);
    // The fault lets 1 call through and then fails the next 2: the four calls give Ok,
    // OutOfMemory, OutOfMemory, Ok.
    InjectDisplayFault(DisplayOp::CreateSystemSurface, DisplayFault{kDisplayErrOutOfMemory, 1, 2});
    SurfaceDesc aDesc;
    aDesc.mCaps = kSurfaceOffscreenPlain | kSurfaceSystemMemory;
    aDesc.mWidth = aDesc.mHeight = 2;
    DisplayResult aResults[4];
    Surface* aSurfaces[4] = {};
    for (int i = 0; i < 4; ++i)
        aResults[i] = aDevice->CreateSurface(aDesc, aSurfaces[i]);
    EXPECT_EQ(aResults[0], kDisplayOk);
    EXPECT_EQ(aResults[1], kDisplayErrOutOfMemory);
    EXPECT_EQ(aResults[2], kDisplayErrOutOfMemory);
    EXPECT_EQ(aResults[3], kDisplayOk);
    EXPECT_EQ(aSurfaces[1], nullptr);
    // Every call is counted, the failed ones included.
    EXPECT_EQ(GetDisplayOpCount(DisplayOp::CreateSystemSurface), 4);
    for (Surface* aSurface : aSurfaces)
        if (aSurface != nullptr)
            aSurface->Release();

    // A default-built fault fails Create with a generic error and leaves the out pointer null,
    // until the faults are cleared.
    InjectDisplayFault(DisplayOp::Create, DisplayFault{});
    DisplayDevice* aNone = nullptr;
    EXPECT_EQ(DisplayDevice::Create(DisplayBackend::Memory, aNone), kDisplayErrGeneric);
    EXPECT_EQ(aNone, nullptr);
    ClearDisplayFaults();
    ASSERT_EQ(DisplayDevice::Create(DisplayBackend::Memory, aNone), kDisplayOk);
    aNone->Release();
    aDevice->Release();
}

TEST_F(DisplayDeviceTest, MonitorFrequencyAndClientOriginComeFromTheConfig)
{
    MemoryDisplayConfig aConfig;
    // A refresh rate of 0 is passed through as 0 Hz with success.
    aConfig.mRefreshRate = 0;
    aConfig.mClientX = 40;
    aConfig.mClientY = 30;
    DisplayDevice* aDevice = Make(aConfig);
    uint32_t aHz = 99;
    EXPECT_EQ(aDevice->GetMonitorFrequency(aHz), kDisplayOk);
    EXPECT_EQ(aHz, 0u);
    int32_t x = 0;
    int32_t y = 0;
    aDevice->GetClientOrigin(nullptr, x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    // A fault given only a result fails the next call with that result.
    InjectDisplayFault(DisplayOp::GetMonitorFrequency, DisplayFault{kDisplayErrUnsupported});
    EXPECT_EQ(aDevice->GetMonitorFrequency(aHz), kDisplayErrUnsupported);
    aDevice->Release();
}

TEST_F(DisplayDeviceTest, DeviceLivesAsLongAsItsSurfaces)
{
    DisplayDevice* aDevice = Make();
    ASSERT_EQ(aDevice->SetCooperativeLevel(nullptr, kCooperativeNormal), kDisplayOk);
    SurfaceDesc aDesc;
    aDesc.mCaps = kSurfaceOffscreenPlain;
    aDesc.mWidth = aDesc.mHeight = 4;
    Surface* aSurface = nullptr;
    ASSERT_EQ(aDevice->CreateSurface(aDesc, aSurface), kDisplayOk);
    // Releasing the device here drops only the caller's hold; the surface keeps its own hold, so
    // the device lives until the surface is released.
    aDevice->Release();
    // Still usable: the surface holds the device.
    EXPECT_EQ(aSurface->Fill(nullptr, 1), kDisplayOk);
    EXPECT_EQ(aSurface->GetDevice()->GetBackend(), DisplayBackend::Memory);
    aSurface->Release();
}

} // namespace
