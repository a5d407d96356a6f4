// The display on the memory back end: Init's result codes for every failing
// step, both modes and every desktop depth, the pixel format and clamp
// tables it publishes, refresh-rate clamps, the desktop-size full-screen
// geometry, presenting (windowed at the client origin, full screen by
// flipping) and what Cleanup leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/Common.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/NativeFormat.h"
#include "platform/video/DisplayDevice.h"
#include "DisplayTestSupport.h"

using namespace Vorn;
using namespace Vorn::Platform;

namespace
{

// Each test builds its display with the base fixture's Make and calls Init itself, so a test can
// check what a failed Init leaves and then call Init again on the same object.
class DDInterfaceTest : public VornTest::MemoryDisplayTest
{
protected:
    // Reads one pixel of the primary surface, which holds what the last present put on screen. It
    // locks read-only, finds the row by the lock's pitch, reads one pixel and unlocks before
    // returning, so the lock does not outlast the call. Example: with a pitch of 256 bytes, y = 30
    // starts the row 7680 bytes in.
    static uint32_t PrimaryPixel(DDInterface* theDisplay, int32_t x, int32_t y)
    {
        SurfaceLock aLock;
        EXPECT_EQ(theDisplay->mPrimarySurface->Lock(aLock, kLockReadOnly), kDisplayOk);
        // Stepping by the pitch in bytes rather than by width times pixel size keeps the read
        // right when a surface row carries padding.
        const uint8_t* aRow = static_cast<const uint8_t*>(aLock.mBits) + y * aLock.mPitch;
        // Only a 16-bit format is read as uint16_t; any other bit count is read as a 32-bit word.
        uint32_t aValue = aLock.mFormat.mBitCount == 16 ? reinterpret_cast<const uint16_t*>(aRow)[x]
                                                        : reinterpret_cast<const uint32_t*>(aRow)[x];
        theDisplay->mPrimarySurface->Unlock();
        return aValue;
    }
};

// The table index is the result code. Codes 0 to 6 have names, while 7, 8 and -1 all give
// "RESULT_UNKNOWN". Code 7 is the 3-D failure result tested below, so it has a code but no name
// here.
TEST_F(DDInterfaceTest, ResultNames)
{
    const char* kNames[] = {"RESULT_OK", "RESULT_FAIL", "RESULT_DD_CREATE_FAIL", "RESULT_SURFACE_FAIL",
                            "RESULT_EXCLUSIVE_FAIL", "RESULT_DISPCHANGE_FAIL", "RESULT_INVALID_COLORDEPTH",
                            "RESULT_UNKNOWN", "RESULT_UNKNOWN"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(DDInterface::ResultToString(i), kNames[i]);
    EXPECT_EQ(DDInterface::ResultToString(-1), "RESULT_UNKNOWN");
}

// Redraw on a display never initialised returns false before it presents anything, so the present
// counter stays at zero and no device object is made.
TEST_F(DDInterfaceTest, RedrawBeforeInitFailsAndTouchesNothing)
{
    DDInterface* aDisplay = Make(MemoryDisplayConfig());
    EXPECT_FALSE(aDisplay->Redraw(nullptr));
    EXPECT_EQ(GetMemoryPresentCount(), 0);
    EXPECT_EQ(aDisplay->mDD, nullptr);
}

// mFullScreenDepth goes to Make as the mode depth and matters only when mWindowed is false. The
// mask, shift and bit arrays are left empty for cases that are expected to fail, because the loop
// skips those checks.
struct FormatCase
{
    int32_t mDesktopDepth;
    bool m555;
    bool mWindowed;
    int32_t mFullScreenDepth;
    int mResult;
    uint32_t mMasks[3];
    int32_t mShifts[3];
    int32_t mBits[3];
};

TEST_F(DDInterfaceTest, InitReadsThePixelFormatOfEveryDesktop)
{
    // Windowed, the desktop's depth decides: 16 and 32 work, and 24 or 8 give the
    // invalid-colour-depth result. Full screen, the requested depth decides: 24 or 8 fail at the
    // primary surface with the surface result.
    const FormatCase kCases[] = {
        {32, false, true, 32, kDDResultOk, {0xFF0000, 0xFF00, 0xFF}, {16, 8, 0}, {8, 8, 8}},
        {16, false, true, 32, kDDResultOk, {0xF800, 0x07E0, 0x001F}, {11, 5, 0}, {5, 6, 5}},
        {16, true, true, 32, kDDResultOk, {0x7C00, 0x03E0, 0x001F}, {10, 5, 0}, {5, 5, 5}},
        {24, false, true, 32, kDDResultInvalidColorDepth, {}, {}, {}},
        {8, false, true, 32, kDDResultInvalidColorDepth, {}, {}, {}},
        // Full screen sets its own depth, whatever the desktop's.
        {24, false, false, 16, kDDResultOk, {0xF800, 0x07E0, 0x001F}, {11, 5, 0}, {5, 6, 5}},
        {16, false, false, 32, kDDResultOk, {0xFF0000, 0xFF00, 0xFF}, {16, 8, 0}, {8, 8, 8}},
        {32, false, false, 24, kDDResultSurfaceFail, {}, {}, {}},
        {32, false, false, 8, kDDResultSurfaceFail, {}, {}, {}},
    };
    for (const FormatCase& aCase : kCases)
    {
        SCOPED_TRACE(testing::Message() << aCase.mDesktopDepth << (aCase.m555 ? "/555" : "") << " windowed "
                                        << aCase.mWindowed << " depth " << aCase.mFullScreenDepth);
        MemoryDisplayConfig aConfig;
        aConfig.mDesktopDepth = aCase.mDesktopDepth;
        aConfig.mSixteenBitIs555 = aCase.m555;
        DDInterface* aDisplay = Make(aConfig, 640, 480, aCase.mFullScreenDepth);
        int aResult = aDisplay->Init(nullptr, aCase.mWindowed);
        // ASSERT ends the whole loop on a wrong result, and the error text is printed to show
        // which step refused.
        ASSERT_EQ(aResult, aCase.mResult) << aDisplay->mErrorString;
        // Both kinds of failure leave the same text: the primary-surface step for the mode, then
        // the invalid-pixel-format name. This holds even when the result code is the colour-depth
        // one.
        if (aResult != kDDResultOk)
        {
            EXPECT_FALSE(aDisplay->mInitialized);
            EXPECT_EQ(aDisplay->mErrorString,
                      std::string(aCase.mWindowed ? "CreateSurface Windowed Primary" : "CreateSurface FullScreen Primary") +
                          ": DDERR_INVALIDPIXELFORMAT");
            continue;
        }
        EXPECT_TRUE(aDisplay->mInitialized);
        // The draw depth is 16 only for a 16-bit full-screen mode or for a windowed display on a
        // 16-bit desktop. Example: a 16-bit desktop with a full-screen depth of 32 gives 32.
        EXPECT_EQ(aDisplay->mRGBBits, aCase.mFullScreenDepth == 16 || (aCase.mWindowed && aCase.mDesktopDepth == 16) ? 16 : 32);
        EXPECT_EQ(aDisplay->mRedMask, aCase.mMasks[0]);
        EXPECT_EQ(aDisplay->mGreenMask, aCase.mMasks[1]);
        EXPECT_EQ(aDisplay->mBlueMask, aCase.mMasks[2]);
        EXPECT_EQ(aDisplay->mRedShift, aCase.mShifts[0]);
        EXPECT_EQ(aDisplay->mGreenShift, aCase.mShifts[1]);
        EXPECT_EQ(aDisplay->mBlueShift, aCase.mShifts[2]);
        EXPECT_EQ(aDisplay->mRedBits, aCase.mBits[0]);
        EXPECT_EQ(aDisplay->mGreenBits, aCase.mBits[1]);
        EXPECT_EQ(aDisplay->mBlueBits, aCase.mBits[2]);
        // Every accepted format, whether 8-8-8, 5-6-5 or 5-5-5, puts red highest, so the global
        // order flag is set in each case.
        EXPECT_TRUE(gDisplayRGBOrder);
        EXPECT_EQ(GetNativeDisplay(), aDisplay);
        ASSERT_NE(aDisplay->GetScreenImage(), nullptr);
        EXPECT_EQ(aDisplay->GetScreenImage()->mWidth, 640);
        EXPECT_EQ(aDisplay->GetScreenImage()->mSurface, aDisplay->mDrawSurface);
        // Windowed or full screen, the screen rectangle is the requested 640x480 at the origin.
        // The screen image wraps the draw surface.
        EXPECT_EQ(aDisplay->mScreenRect, Rect(0, 0, 640, 480));
    }
}

// Each add table has 2·max+1 entries, and entry i holds min(i, max), so a sum of two channel
// values can be looked up without a range check. For the 5-bit red channel, max is 31 and there
// are 63 entries, and for the 6-bit green channel, max is 63 and there are 127.
TEST_F(DDInterfaceTest, ClampTablesSaturateEachChannel)
{
    MemoryDisplayConfig aConfig;
    aConfig.mDesktopDepth = 16;
    DDInterface* aDisplay = Make(aConfig);
    ASSERT_EQ(aDisplay->Init(nullptr, true), kDDResultOk);
    ASSERT_EQ(aDisplay->mRedAddTable.size(), 63u);
    ASSERT_EQ(aDisplay->mGreenAddTable.size(), 127u);
    EXPECT_EQ(aDisplay->mRedAddTable[30], 30);
    for (size_t i = 31; i < 63; ++i)
        EXPECT_EQ(aDisplay->mRedAddTable[i], 31);
    EXPECT_EQ(aDisplay->mGreenAddTable[126], 63);

    // After the reset the back end reports 8-bit channels, so the same display rebuilt by Init
    // gets a blue table of 2·255+1 = 511 entries.
    ResetMemoryDisplay();
    ASSERT_EQ(aDisplay->Init(nullptr, true), kDDResultOk);
    ASSERT_EQ(aDisplay->mBlueAddTable.size(), 511u);
    EXPECT_EQ(aDisplay->mBlueAddTable[254], 254);
    EXPECT_EQ(aDisplay->mBlueAddTable[510], 255);
}

// mSkip is how many calls of mOp succeed before the fault fires. The cursor-area cases use this
// because they are the second and third system surfaces created, after the draw surface.
struct FaultCase
{
    const char* mName;
    bool mWindowed;
    DisplayOp mOp;
    int32_t mSkip;
    int mResult;
    const char* mStep;
};

TEST_F(DDInterfaceTest, EachFailingStepGivesItsResultAndStepText)
{
    const FaultCase kCases[] = {
        {"create", true, DisplayOp::Create, 0, kDDResultDDCreateFail, "DirectDrawCreateEx"},
        {"exclusive", false, DisplayOp::SetCooperativeLevel, 0, kDDResultExclusiveFail, "SetCooperativeLevel FullScreen"},
        {"mode", false, DisplayOp::SetDisplayMode, 0, kDDResultDispChangeFail, "SetDisplayMode FullScreen"},
        {"fs primary", false, DisplayOp::CreatePrimary, 0, kDDResultSurfaceFail, "CreateSurface FullScreen Primary"},
        {"back buffer", false, DisplayOp::GetAttachedSurface, 0, kDDResultSurfaceFail, "GetAttachedSurface"},
        {"fs draw", false, DisplayOp::CreateSystemSurface, 0, kDDResultSurfaceFail, "CreateSurface FullScreen DrawSurface"},
        {"fs clipper", false, DisplayOp::CreateClipper, 0, kDDResultFail, "CreateClipper FullScreen"},
        {"w primary", true, DisplayOp::CreatePrimary, 0, kDDResultSurfaceFail, "CreateSurface Windowed Primary"},
        {"w draw", true, DisplayOp::CreateSystemSurface, 0, kDDResultSurfaceFail, "CreateSurface Windowed DrawSurface"},
        {"w clipper", true, DisplayOp::CreateClipper, 0, kDDResultFail, "CreateClipper Windowed"},
        {"old cursor", true, DisplayOp::CreateSystemSurface, 1, kDDResultSurfaceFail, "CreateSurface OldCursorArea"},
        {"new cursor", true, DisplayOp::CreateSystemSurface, 2, kDDResultSurfaceFail, "CreateSurface NewCursorArea"},
    };
    for (const FaultCase& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        DDInterface* aDisplay = Make(MemoryDisplayConfig());
        // The fault's code is the one whose name the expected step text ends with, so each case
        // checks both the result number and the text.
        InjectDisplayFault(aCase.mOp, DisplayFault{int32_t(0x887601C2u), aCase.mSkip, -1});
        EXPECT_EQ(aDisplay->Init(nullptr, aCase.mWindowed), aCase.mResult);
        EXPECT_EQ(aDisplay->mErrorString, std::string(aCase.mStep) + ": DDERR_SURFACELOST");
        EXPECT_FALSE(aDisplay->mInitialized);
        // A failed Init leaves the display unusable for presenting until a later Init succeeds.
        EXPECT_FALSE(aDisplay->Redraw(nullptr));
        // The next Init starts from a clean state and succeeds.
        ClearDisplayFaults();
        EXPECT_EQ(aDisplay->Init(nullptr, aCase.mWindowed), kDDResultOk) << aDisplay->mErrorString;
        EXPECT_TRUE(aDisplay->Redraw(nullptr));
    }
}

// Init with the 3-D flag on returns the 3-D failure code. The error text is prefixed "3D init
// error:" and names the device-creation step.
TEST_F(DDInterfaceTest, ThreeDOnADisplayWithoutRendererGivesResultSeven)
{
    DDInterface* aDisplay = Make(MemoryDisplayConfig());
    aDisplay->mIs3D = true;
    EXPECT_EQ(aDisplay->Init(nullptr, true), kDDResultD3DFail);
    // The memory display has no renderer for the 3-D device.
    EXPECT_EQ(aDisplay->mErrorString, "3D init error: CreateDevice IID_IDirect3DHALDevice: the display has no renderer");
    EXPECT_FALSE(aDisplay->mInitialized);
    // The application's fallback: 3-D off, initialise again.
    aDisplay->mIs3D = false;
    // A 3-D failure leaves nothing that stops a plain Init. Afterwards the 3-D test is not run and
    // 3-D stays unsupported.
    EXPECT_EQ(aDisplay->Init(nullptr, true), kDDResultOk);
    EXPECT_FALSE(aDisplay->Run3DTest(nullptr)); // no application asks for the test
    EXPECT_FALSE(aDisplay->Is3DSupported());
}

// The hook is set to answer true before any display exists, and after Init both a plain picture
// and the screen image give false. Setting the hook back to null at the end keeps it from reaching
// later tests.
TEST_F(DDInterfaceTest, DrawingContextsAskTheDisplayAboutTheThreeDScreen)
{
    // A stale answer left by someone else is replaced once a display exists.
    SetImageOn3DScreenTest([](Image*) { return true; });
    DDInterface* aDisplay = Make(MemoryDisplayConfig());
    ASSERT_EQ(aDisplay->Init(nullptr, true), kDDResultOk);
    MemoryImage aPicture;
    aPicture.Create(4, 4);
    EXPECT_FALSE(IsImageOn3DScreenHooked(&aPicture));
    EXPECT_FALSE(IsImageOn3DScreenHooked(aDisplay->GetScreenImage()));
    SetImageOn3DScreenTest(nullptr);
}

struct RefreshCase
{
    uint32_t mMonitor;
    bool mFails;
    uint32_t mRate;
    uint32_t mMs;
    bool mClamped;
};

TEST_F(DDInterfaceTest, RefreshRateIsClampedTo60Through100)
{
    // Rates below 60 or above 100 are clamped, and a failed monitor query counts as clamped to 60.
    // The frame time is 1000 divided by the rate and truncated: 1000/60 gives 16, 1000/75 gives 13
    // and 1000/100 gives 10. A reported rate of 0 is treated as below the range.
    const RefreshCase kCases[] = {
        {0, false, 60, 16, true},   {50, false, 60, 16, true},  {60, false, 60, 16, false},
        {75, false, 75, 13, false}, {100, false, 100, 10, false}, {120, false, 100, 10, true},
        {85, true, 60, 16, true},
    };
    for (const RefreshCase& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mMonitor);
        MemoryDisplayConfig aConfig;
        aConfig.mRefreshRate = aCase.mMonitor;
        DDInterface* aDisplay = Make(aConfig);
        if (aCase.mFails)
            InjectDisplayFault(DisplayOp::GetMonitorFrequency, DisplayFault{});
        ASSERT_EQ(aDisplay->Init(nullptr, true), kDDResultOk);
        EXPECT_EQ(aDisplay->mRefreshRate, aCase.mRate);
        EXPECT_EQ(aDisplay->mMillisecondsPerFrame, aCase.mMs);
        EXPECT_EQ(aDisplay->mRefreshClamped, aCase.mClamped);
    }
}

struct GeometryCase
{
    int32_t mDesktopWidth;
    int32_t mDesktopHeight;
    bool m3D;
    int32_t mModeWidth;
    int32_t mModeHeight;
    Rect mPresentation;
};

TEST_F(DDInterfaceTest, DesktopSizeFullScreenLettersBoxesAWiderDesktop)
{
    // Only with 3-D does the mode take the desktop size, and only a desktop wider than 4:3 is
    // letterboxed. For 1680x1050 the presentation height is 1050 and the width is 1050·4/3 = 1400,
    // centred at x = (1680−1400)/2 = 140. A 4:3 desktop (1600x1200), a tall one (1024x1280) and
    // any desktop without 3-D keep 1024x768.
    const GeometryCase kCases[] = {
        {1680, 1050, true, 1680, 1050, Rect(140, 0, 1400, 1050)},
        {1680, 1050, false, 1024, 768, Rect(0, 0, 1024, 768)},
        {1600, 1200, true, 1024, 768, Rect(0, 0, 1024, 768)},
        {1024, 1280, true, 1024, 768, Rect(0, 0, 1024, 768)},
    };
    for (const GeometryCase& aCase : kCases)
    {
        SCOPED_TRACE(testing::Message() << aCase.mDesktopWidth << "x" << aCase.mDesktopHeight << " 3D " << aCase.m3D);
        MemoryDisplayConfig aConfig;
        aConfig.mDesktopWidth = aCase.mDesktopWidth;
        aConfig.mDesktopHeight = aCase.mDesktopHeight;
        DDInterface* aDisplay = Make(aConfig);
        aDisplay->mIs3D = aCase.m3D;
        // With 3-D the set-up ends in result 7 here, after the geometry.
        aDisplay->Init(nullptr, false);
        // The geometry is checked even though Init's result is ignored, because it is set before
        // the step that fails with 3-D.
        EXPECT_EQ(aDisplay->mDisplayWidth, aCase.mModeWidth);
        EXPECT_EQ(aDisplay->mDisplayHeight, aCase.mModeHeight);
        EXPECT_EQ(aDisplay->mScreenRect, aCase.mPresentation);
        EXPECT_EQ(aDisplay->mIsWidescreen, aCase.mModeWidth != 1024);
        // The primary surface takes the mode width, while the draw surface stays 1024 wide, so
        // presenting scales or places the 1024-wide picture inside the mode.
        ASSERT_NE(aDisplay->mPrimarySurface, nullptr);
        EXPECT_EQ(aDisplay->mPrimarySurface->GetWidth(), aCase.mModeWidth);
        EXPECT_EQ(aDisplay->mDrawSurface->GetWidth(), 1024);
    }
}

// Windowed presents copy the picture to the primary surface at the client origin (40, 30): picture
// pixel (x, y) lands at (40+x, 30+y). The pixel just left of the client area must stay 0.
TEST_F(DDInterfaceTest, WindowedPresentLandsAtTheClientOrigin)
{
    for (int32_t aDepth : {32, 16})
    {
        SCOPED_TRACE(aDepth);
        MemoryDisplayConfig aConfig;
        aConfig.mDesktopDepth = aDepth;
        aConfig.mClientX = 40;
        aConfig.mClientY = 30;
        DDInterface* aDisplay = Make(aConfig, 64, 48);
        ASSERT_EQ(aDisplay->Init(nullptr, true), kDDResultOk);
        DDImage* aScreen = aDisplay->GetScreenImage();
        aScreen->FillRect(Rect(0, 0, 64, 48), Color(0, 0, 255), 0);
        aScreen->FillRect(Rect(5, 6, 2, 2), Color(255, 0, 0), 0);
        EXPECT_TRUE(aDisplay->Redraw(nullptr));
        // The fill renderer: 254 of 255 on 8-bit channels, full on 16-bit ones.
        const uint32_t aRed = aDepth == 32 ? 0xFE0000u : 0xF800u;
        const uint32_t aBlue = aDepth == 32 ? 0x0000FEu : 0x001Fu;
        EXPECT_EQ(PrimaryPixel(aDisplay, 40 + 5, 30 + 6), aRed);
        EXPECT_EQ(PrimaryPixel(aDisplay, 40, 30), aBlue);
        EXPECT_EQ(PrimaryPixel(aDisplay, 39, 30), 0u);

        // A dirty rectangle presents only that part.
        aScreen->FillRect(Rect(0, 0, 64, 48), Color(255, 0, 0), 0);
        // Only the 4x4 dirty area is copied. Picture pixel (10, 10) is already red in the picture
        // but still shows the blue of the previous present.
        Rect aDirty(0, 0, 4, 4);
        EXPECT_TRUE(aDisplay->Redraw(&aDirty));
        EXPECT_EQ(PrimaryPixel(aDisplay, 40 + 3, 30 + 3), aRed);
        EXPECT_EQ(PrimaryPixel(aDisplay, 40 + 10, 30 + 10), aBlue);
        // A dirty area reaching past the picture presents the part on it.
        aScreen->FillRect(Rect(0, 0, 64, 48), Color(0, 255, 0), 0);
        // The area (60, 44, 10, 10) is clipped to the 64x48 picture, which leaves 4x4 at (60, 44).
        // (63, 47) is updated, (59, 43) keeps its old blue, and (64, 47), past the picture, stays
        // 0.
        Rect aPastTheEdge(60, 44, 10, 10);
        EXPECT_TRUE(aDisplay->Redraw(&aPastTheEdge));
        EXPECT_EQ(PrimaryPixel(aDisplay, 40 + 63, 30 + 47), aDepth == 32 ? 0x00FE00u : 0x07E0u);
        EXPECT_EQ(PrimaryPixel(aDisplay, 40 + 59, 30 + 43), aBlue);
        EXPECT_EQ(PrimaryPixel(aDisplay, 40 + 64, 30 + 47), 0u);
        // A dirty area wholly off the picture copies nothing, yet the present still reports
        // success.
        Rect anOff(100, 100, 5, 5);
        EXPECT_TRUE(aDisplay->Redraw(&anOff));
        // The screen image still wraps the draw surface.
        EXPECT_EQ(aScreen->mSurface, aDisplay->mDrawSurface);
    }
}

// The mode depth here is 16, so the expected values are 5-6-5 and full green is 0x07E0. Each
// full-screen present counts as exactly one present on the back end.
TEST_F(DDInterfaceTest, FullScreenPresentFlipsTheBackBuffer)
{
    DDInterface* aDisplay = Make(MemoryDisplayConfig(), 32, 32, 16);
    ASSERT_EQ(aDisplay->Init(nullptr, false), kDDResultOk);
    EXPECT_EQ(aDisplay->mPrimarySurface->GetWidth(), 32);
    aDisplay->GetScreenImage()->FillRect(Rect(0, 0, 32, 32), Color(0, 255, 0), 0);
    int32_t aPresents = GetMemoryPresentCount();
    aDisplay->SetCursorPos(7, 9);
    EXPECT_TRUE(aDisplay->Redraw(nullptr));
    EXPECT_EQ(GetMemoryPresentCount(), aPresents + 1);
    EXPECT_EQ(PrimaryPixel(aDisplay, 31, 31), 0x07E0u);
    // After the present, the cursor fields hold the position given before it.
    EXPECT_EQ(aDisplay->mCursorX, 7);
    EXPECT_EQ(aDisplay->mCursorY, 9);

    // A present with a dirty area still shows the whole picture: the back
    // buffer held the frame before last.
    aDisplay->GetScreenImage()->FillRect(Rect(0, 0, 32, 32), Color(255, 0, 0), 0);
    EXPECT_TRUE(aDisplay->Redraw(nullptr));
    aDisplay->GetScreenImage()->FillRect(Rect(0, 0, 2, 2), Color(0, 0, 255), 0);
    Rect aDirty(0, 0, 2, 2);
    EXPECT_TRUE(aDisplay->Redraw(&aDirty));
    EXPECT_EQ(PrimaryPixel(aDisplay, 1, 1), 0x001Fu);
    // (31, 31) is still red although the dirty area covered only (0, 0) to (1, 1), which shows the
    // present wrote beyond the dirty area.
    EXPECT_EQ(PrimaryPixel(aDisplay, 31, 31), 0xF800u);
}

// The screen image is locked across a present, in both modes. The present must show what was
// written through the lock, leave the lock count at 1 and the surface locked, and let the single
// unlock release it.
TEST_F(DDInterfaceTest, AFrameLongLockOfTheScreenSurvivesThePresent)
{
    for (bool aWindowed : {true, false})
    {
        SCOPED_TRACE(aWindowed);
        DDInterface* aDisplay = Make(MemoryDisplayConfig(), 16, 16);
        ASSERT_EQ(aDisplay->Init(nullptr, aWindowed), kDDResultOk);
        DDImage* aScreen = aDisplay->GetScreenImage();
        ASSERT_TRUE(aScreen->LockSurface());
        static_cast<uint32_t*>(aScreen->mLockedSurfaceDesc.mBits)[0] = 0x00ABCDEF;
        EXPECT_TRUE(aDisplay->Redraw(nullptr));
        EXPECT_EQ(PrimaryPixel(aDisplay, 0, 0), 0x00ABCDEFu);
        EXPECT_TRUE(aScreen->mSurface->IsLocked());
        EXPECT_EQ(aScreen->mLockCount, 1);
        EXPECT_TRUE(aScreen->UnlockSurface());
        EXPECT_FALSE(aScreen->mSurface->IsLocked());
    }
}

// Lost surfaces make the full-screen flip fail with the flip step in the error text. A new Init
// rebuilds the surfaces, and presenting works again.
TEST_F(DDInterfaceTest, LostSurfacesFailThePresentUntilInitAgain)
{
    DDInterface* aDisplay = Make(MemoryDisplayConfig(), 32, 32);
    ASSERT_EQ(aDisplay->Init(nullptr, false), kDDResultOk);
    LoseDisplaySurfaces(aDisplay->mDD);
    EXPECT_FALSE(aDisplay->Redraw(nullptr));
    EXPECT_EQ(aDisplay->mErrorString, "Redraw FullScreen Flip: DDERR_SURFACELOST");
    ASSERT_EQ(aDisplay->Init(nullptr, false), kDDResultOk);
    EXPECT_TRUE(aDisplay->Redraw(nullptr));
}

// In video-only drawing the screen image wraps a second surface. That surface is marked
// video-only, and GetPixels gives null for it rather than reading it back. Presenting still works
// with it.
TEST_F(DDInterfaceTest, VideoOnlyDrawUsesAVideoSurfaceOrFallsBack)
{
    DDInterface* aDisplay = Make(MemoryDisplayConfig(), 32, 32);
    ASSERT_EQ(aDisplay->Init(nullptr, true), kDDResultOk);
    aDisplay->SetVideoOnlyDraw(true);
    ASSERT_NE(aDisplay->mSecondarySurface, nullptr);
    DDImage* aScreen = aDisplay->GetScreenImage();
    EXPECT_EQ(aScreen->mSurface, aDisplay->mSecondarySurface);
    EXPECT_TRUE(aScreen->mVideoOnly);
    EXPECT_EQ(aScreen->GetPixels(), nullptr); // a video-only surface is not read back
    EXPECT_TRUE(aDisplay->Redraw(nullptr));

    // Init keeps the choice; without video memory it falls back.
    InjectDisplayFault(DisplayOp::CreateVideoSurface, DisplayFault{});
    // Once the video surface cannot be made, Init still returns success. It clears the video-only
    // choice and puts the screen image back over the draw surface.
    ASSERT_EQ(aDisplay->Init(nullptr, true), kDDResultOk);
    EXPECT_FALSE(aDisplay->mVideoOnlyDraw);
    EXPECT_EQ(aDisplay->GetScreenImage()->mSurface, aDisplay->mDrawSurface);
    EXPECT_FALSE(aDisplay->GetScreenImage()->mVideoOnly);
}

// This test needs no Init. SetCursorImage returns true only when the image changes, so setting the
// same image twice returns false the second time.
TEST_F(DDInterfaceTest, CursorImageAndPosition)
{
    DDInterface* aDisplay = Make(MemoryDisplayConfig(), 32, 32);
    DDImage anImage(aDisplay);
    EXPECT_TRUE(aDisplay->SetCursorImage(&anImage));
    EXPECT_FALSE(aDisplay->SetCursorImage(&anImage));
    EXPECT_TRUE(aDisplay->SetCursorImage(nullptr));
    // Outside a present, SetCursorPos updates both the next and the current position.
    aDisplay->SetCursorPos(3, 4);
    EXPECT_EQ(aDisplay->mNextCursorX, 3);
    EXPECT_EQ(aDisplay->mCursorY, 4);
    // The flag marks a present in progress, and during one only the next position changes. The
    // flag is cleared afterwards so the display is left as it was.
    aDisplay->mInRedraw = true;
    aDisplay->SetCursorPos(5, 6);
    EXPECT_EQ(aDisplay->mNextCursorX, 5);
    EXPECT_EQ(aDisplay->mCursorX, 3);
    aDisplay->mInRedraw = false;
}

// Each cursor area is an opaque 256-wide image over its own surface. Together with the screen
// image they are the three registered images.
TEST_F(DDInterfaceTest, CursorAreasAreOpaqueImagesOverTheirSurfaces)
{
    DDInterface* aDisplay = Make(MemoryDisplayConfig(), 32, 32);
    ASSERT_EQ(aDisplay->Init(nullptr, true), kDDResultOk);
    ASSERT_NE(aDisplay->mOldCursorAreaImage, nullptr);
    EXPECT_EQ(aDisplay->mOldCursorAreaImage->mSurface, aDisplay->mOldCursorArea);
    EXPECT_EQ(aDisplay->mNewCursorAreaImage->mWidth, 256);
    EXPECT_FALSE(aDisplay->mNewCursorAreaImage->mHasTrans);
    EXPECT_FALSE(aDisplay->mNewCursorAreaImage->mHasAlpha);
    // Screen, two cursor areas.
    EXPECT_EQ(aDisplay->mDDImageSet.size(), 3u);
    // Cleanup unregisters the cursor-area images and releases every surface, bringing the live
    // count back to the baseline. It keeps the screen image registered, without its surface.
    aDisplay->Cleanup();
    // The screen image stays (without a surface) for those who hold it.
    EXPECT_EQ(aDisplay->mDDImageSet.size(), 1u);
    EXPECT_EQ(aDisplay->GetScreenImage()->mSurface, nullptr);
    EXPECT_EQ(aDisplay->mDD, nullptr);
    EXPECT_EQ(GetLiveSurfaceCount(), mBaseline);
}

} // namespace

namespace
{

// The display device's failures carry the numbers whose names the error
// texts show.
TEST(DisplayResultNamesTest, DeviceCodesHaveTheirNames)
{
    // Each device failure constant is paired with the name GetDirectXErrorString gives it, which
    // is the name that follows a step in the display's error texts.
    const std::pair<DisplayResult, const char*> kNames[] = {
        {kDisplayErrUnsupported, "DDERR_UNSUPPORTED"},
        {kDisplayErrInvalidParams, "DDERR_INVALIDPARAMS"},
        {kDisplayErrOutOfMemory, "E_OUTOFMEMORY"},
        {kDisplayErrInvalidMode, "DDERR_INVALIDMODE"},
        {kDisplayErrInvalidObject, "DDERR_INVALIDOBJECT"},
        {kDisplayErrInvalidPixelFormat, "DDERR_INVALIDPIXELFORMAT"},
        {kDisplayErrInvalidRect, "DDERR_INVALIDRECT"},
        {kDisplayErrNoColorKey, "DDERR_NOCOLORKEY"},
        {kDisplayErrNoCooperativeLevelSet, "DDERR_NOCOOPERATIVELEVELSET"},
        {kDisplayErrNoExclusiveMode, "DDERR_NOEXCLUSIVEMODE"},
        {kDisplayErrNotFound, "DDERR_NOTFOUND"},
        {kDisplayErrOutOfVideoMemory, "DDERR_OUTOFVIDEOMEMORY"},
        {kDisplayErrSurfaceBusy, "DDERR_SURFACEBUSY"},
        {kDisplayErrSurfaceLost, "DDERR_SURFACELOST"},
        {kDisplayErrPrimaryExists, "DDERR_PRIMARYSURFACEALREADYEXISTS"},
        {kDisplayErrNoHwnd, "DDERR_NOHWND"},
        {kDisplayErrNotFlippable, "DDERR_NOTFLIPPABLE"},
        {kDisplayErrNotLocked, "DDERR_NOTLOCKED"},
    };
    for (const auto& aName : kNames)
        EXPECT_EQ(GetDirectXErrorString(aName.first), aName.second);
}

} // namespace
