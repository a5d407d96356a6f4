// Image services, the clipboard, cursors and window placement of an
// application initialised headless.
#include <gtest/gtest.h>

#include <unistd.h>

#include <openjpeg.h>

#include "framework/core/Common.h"
#include "framework/app/VornAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Cursor.h"
#include "platform/os/Clock.h"
#include "platform/video/DisplayDevice.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/Window.h"

using namespace Vorn;

namespace
{

// Like the lifecycle test's application, but with no loading thread. Its name adds the process id,
// so parallel runs of the test program do not meet.
class ServiceApp : public VornAppBase
{
public:
    explicit ServiceApp(const char* theTag)
    {
        mProdName = std::string("VornSvc") + theTag + std::to_string(getpid());
        mRegKey = mProdName;
        mWidth = 320;
        mHeight = 240;
        mColorDepth = 32;
        mLoadingThreadEnabled = false;
    }
};

// A 4 x 2 picture written as PNG with our own writer.
std::string WriteSamplePng(const std::string& theName)
{
    // The process id in the file name keeps concurrent runs from writing the same file.
    std::string aPath = std::string("/tmp/") + theName + std::to_string(getpid()) + ".png";
    ImageLib::Image* aPicture = ImageLib::CreateImage(4, 2);
    for (int i = 0; i < 8; i++)
        aPicture->mBits[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x102030);
    EXPECT_TRUE(ImageLib::WritePng(aPath, *aPicture));
    delete aPicture;
    return aPath;
}

} // namespace

TEST(AppImages, LoadImageMakesADisplayImageFromTheFile)
{
    ServiceApp anApp("Load");
    anApp.Init();
    std::string aPath = WriteSamplePng("vorn-load");
    DDImage* anImage = anApp.LoadImage(aPath, true);
    ASSERT_NE(anImage, nullptr);
    EXPECT_EQ(anImage->mWidth, 4);
    EXPECT_EQ(anImage->mHeight, 2);
    EXPECT_EQ(anImage->mFilePath, aPath);
    uint32_t* aPixels = anImage->GetPixels();
    ASSERT_NE(aPixels, nullptr);
    // Pixel 5 is x 1 of row 1 in the 4 x 2 picture, and its colour must survive the PNG round
    // trip.
    EXPECT_EQ(aPixels[5] & 0xFFFFFF, 5u * 0x102030u);
    EXPECT_TRUE(anApp.HasImage(anImage)); // registered with the image set
    delete anImage;
    // A file that does not exist gives a null image.
    EXPECT_EQ(anApp.LoadImage("/tmp/no-such-picture", true), nullptr);
    unlink(aPath.c_str());
    anApp.Shutdown();
}

TEST(AppImages, TheJpeg2000ReaderIsOnWhileTheApplicationRuns)
{
    // The module is freed first so the check below shows that constructing the application loads
    // it again.
    ImageLib::FreeJ2KModule();
    ServiceApp anApp("J2k");
    // Set before Init: constructing the application alone turns the reader on.
    EXPECT_NE(gJ2KModule.load(), nullptr);
    anApp.Init();

    // A JPEG 2000 picture written by the codec itself loads through the application.
    std::string aPath = std::string("/tmp/vorn-j2k") + std::to_string(getpid()) + ".j2k";
    {
        // Three 8-bit components of 4 x 2 with no subsampling, so the codec writes a plain RGB
        // picture.
        opj_image_cmptparm_t aParams[3] = {};
        for (opj_image_cmptparm_t& p : aParams)
        {
            p.dx = p.dy = 1;
            p.w = 4;
            p.h = 2;
            p.prec = 8;
        }
        // The image extent is set by hand so the encoder sees the whole 4 x 2 area.
        opj_image_t* aPicture = opj_image_create(3, aParams, OPJ_CLRSPC_SRGB);
        ASSERT_NE(aPicture, nullptr);
        aPicture->x1 = 4;
        aPicture->y1 = 2;
        for (int c = 0; c < 3; c++)
            for (int i = 0; i < 8; i++)
                aPicture->comps[c].data[i] = c == 0 ? 200 : 10 * i;
        opj_cparameters_t anEncode;
        opj_set_default_encoder_parameters(&anEncode);
        anEncode.tcp_numlayers = 1;
        anEncode.cp_disto_alloc = 1;
        anEncode.tcp_rates[0] = 0; // lossless
        anEncode.numresolution = 1;
        opj_codec_t* aCodec = opj_create_compress(OPJ_CODEC_J2K);
        ASSERT_TRUE(opj_setup_encoder(aCodec, &anEncode, aPicture));
        opj_stream_t* aStream = opj_stream_create_default_file_stream(aPath.c_str(), OPJ_FALSE);
        ASSERT_NE(aStream, nullptr);
        EXPECT_TRUE(opj_start_compress(aCodec, aPicture, aStream) && opj_encode(aCodec, aStream) &&
                    opj_end_compress(aCodec, aStream));
        opj_stream_destroy(aStream);
        opj_destroy_codec(aCodec);
        opj_image_destroy(aPicture);
    }
    DDImage* anImage = anApp.LoadImage(aPath, true);
    ASSERT_NE(anImage, nullptr);
    EXPECT_EQ(anImage->mWidth, 4);
    EXPECT_EQ(anImage->mHeight, 2);
    uint32_t* aPixels = anImage->GetPixels();
    ASSERT_NE(aPixels, nullptr);
    // The same pixel read back: opaque, with red 0xC8 (200) and green and blue 0x32 (50).
    EXPECT_EQ(aPixels[5], 0xFFC83232u);
    delete anImage;
    unlink(aPath.c_str());

    anApp.Shutdown();
    // Shutdown turns the reader off again.
    EXPECT_EQ(gJ2KModule.load(), nullptr);
}

// A path in upper case finds the image loaded under the lower-case path. An image no longer
// referenced stays in the map until an update step purges it.
TEST(AppImages, SharedImagesIgnoreLetterCaseAndLiveUntilThePurge)
{
    ServiceApp anApp("Shared");
    anApp.Init();
    std::string aPath = WriteSamplePng("vorn-shared");
    bool isNew = false;
    {
        SharedImageRef aFirst = anApp.AcquireSharedImage(aPath, "", &isNew);
        EXPECT_TRUE(isNew);
        ASSERT_NE(aFirst.GetImage(), nullptr);
        std::string anUpper = aPath;
        for (char& c : anUpper)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        SharedImageRef aSecond = anApp.AcquireSharedImage(anUpper, "", &isNew);
        EXPECT_FALSE(isNew);
        EXPECT_EQ(aSecond.GetImage(), aFirst.GetImage());
    }
    // No reference left: still there until the update step ends.
    EXPECT_EQ(anApp.mSharedImages.mSharedImageMap.size(), 1u);
    SharedImageRef anAgain = anApp.AcquireSharedImage(aPath, "", &isNew);
    EXPECT_FALSE(isNew);
    anAgain.Release();
    // One update step purges shared images that have no reference left.
    anApp.UpdateFrame();
    EXPECT_TRUE(anApp.mSharedImages.mSharedImageMap.empty());

    // A name beginning with "!" gives an empty image loaded from nowhere.
    SharedImageRef aBlank = anApp.AcquireSharedImage("!scratch", "v1", &isNew);
    // The "!" name is new to the image set, and the image it gives has width 0.
    EXPECT_TRUE(isNew);
    ASSERT_NE(aBlank.GetImage(), nullptr);
    EXPECT_EQ(aBlank.GetImage()->mWidth, 0);
    unlink(aPath.c_str());
    anApp.Shutdown();
}

TEST(AppImages, CopyKeepsCelsAndMirrorSwapsRows)
{
    ServiceApp anApp("Copy");
    anApp.Init();
    MemoryImage aSource;
    aSource.Create(4, 2);
    uint32_t* aBits = aSource.GetPixels();
    for (int i = 0; i < 8; i++)
        aBits[i] = 0xFF000000u | static_cast<uint32_t>(i);
    aSource.MarkPixelsChanged();
    // The grid of cels and the animation are set by hand, so the copy can be checked for them as
    // well as for pixels.
    aSource.mNumRows = 2;
    aSource.mNumCols = 4;
    aSource.mCelAnimation = new CelAnimation();
    aSource.mCelAnimation->mAnimType = CelAnimation::AnimType_Loop;

    DDImage* aCopy = anApp.CopyImage(&aSource);
    ASSERT_NE(aCopy, nullptr);
    EXPECT_EQ(aCopy->mWidth, 4);
    EXPECT_EQ(aCopy->mNumRows, 2);
    EXPECT_EQ(aCopy->mNumCols, 4);
    ASSERT_NE(aCopy->mCelAnimation, nullptr);
    EXPECT_EQ(aCopy->mCelAnimation->mAnimType, CelAnimation::AnimType_Loop);
    uint32_t* aCopied = aCopy->GetPixels();
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(aCopied[i] & 0xFFFFFF, static_cast<uint32_t>(i)) << i;

    // Rect(1, 1, 2, 1) is x 1, y 1, two pixels wide and one high. It starts at index 4 + 1 = 5, so
    // the part holds the values 5 and 6.
    DDImage* aPart = anApp.CopyImageRect(Rect(1, 1, 2, 1), &aSource);
    EXPECT_EQ(aPart->mWidth, 2);
    EXPECT_EQ(aPart->GetPixels()[0] & 0xFFFFFF, 5u);
    EXPECT_EQ(aPart->GetPixels()[1] & 0xFFFFFF, 6u);

    // The mirror reverses each row in place: row 0 goes from 0..3 to 3..0, and row 1 from 4..7 to
    // 7..4.
    anApp.MirrorImage(&aSource);
    aBits = aSource.GetPixels();
    EXPECT_EQ(aBits[0] & 0xFFFFFF, 3u);
    EXPECT_EQ(aBits[3] & 0xFFFFFF, 0u);
    EXPECT_EQ(aBits[4] & 0xFFFFFF, 7u);
    delete aCopy;
    delete aPart;
    anApp.Shutdown();
}

// mMouseIn is set by hand because the cursor chosen depends on the mouse being over the window.
TEST(AppCursor, SystemCursorsOrTheDisplaysPicture)
{
    ServiceApp anApp("Cursor");
    anApp.Init();
    anApp.mMouseIn = true;
    anApp.SetCustomCursors(false);
    anApp.SetCursor(kCursorHand);
    EXPECT_EQ(GetShownCursor(), anApp.mHandCursor);
    EXPECT_EQ(anApp.mDDInterface->mCursorImage, nullptr);

    MemoryImage aPicture;
    aPicture.Create(8, 8);
    anApp.SetCursorImage(kCursorHand, &aPicture);
    // A picture set while custom cursors are off changes nothing shown.
    EXPECT_EQ(GetShownCursor(), anApp.mHandCursor); // custom cursors are off
    anApp.mCursorChanged = false;
    // mCursorChanged is cleared first, so the check below shows that turning custom cursors on
    // marks a change.
    anApp.SetCustomCursors(true);
    // The picture is shown as a colour cursor (no second, software one).
    ASSERT_NE(GetShownCursor(), nullptr);
    EXPECT_EQ(GetShownCursor()->GetKind(), Cursor::Kind::Color);
    EXPECT_EQ(GetShownCursor()->GetWidth(), 8);
    EXPECT_EQ(anApp.mDDInterface->mCursorImage, nullptr);
    EXPECT_TRUE(anApp.mCursorChanged);
    const Cursor* aShown = GetShownCursor();
    // Applying again with nothing changed keeps the same cursor object rather than building a new
    // one from the picture.
    anApp.ApplyCursor();
    EXPECT_EQ(GetShownCursor(), aShown); // made once per picture

    // Number 12 with a picture is shown even with custom cursors off;
    // without one the cursor is hidden.
    anApp.SetCustomCursors(false);
    anApp.SetCursorImage(kCursorCustom, &aPicture);
    anApp.SetCursor(kCursorCustom);
    ASSERT_NE(GetShownCursor(), nullptr);
    EXPECT_EQ(GetShownCursor()->GetKind(), Cursor::Kind::Color);
    // Without a picture, the custom cursor number hides the cursor.
    anApp.SetCursorImage(kCursorCustom, nullptr);
    EXPECT_TRUE(IsCursorHidden());

    // A picture without pixels gives no cursor: the system one stays.
    MemoryImage anEmpty;
    anApp.SetCustomCursors(true);
    // A picture with no pixels is not turned into a cursor, so the hand stays the system one and
    // the cursor is not hidden.
    anApp.SetCursorImage(kCursorHand, &anEmpty);
    anApp.SetCursor(kCursorHand);
    EXPECT_EQ(GetShownCursor(), anApp.mHandCursor);
    EXPECT_FALSE(IsCursorHidden());
    anApp.SetCursor(kCursorText);
    // An empty picture for the text cursor also leaves the system I-beam shown.
    anApp.SetCursorImage(kCursorText, &anEmpty);
    ASSERT_NE(GetShownCursor(), nullptr);
    EXPECT_EQ(GetShownCursor()->GetSystemShape(), SystemCursor::IBeam);
    anApp.SetCursorImage(kCursorText, nullptr);

    // Outside the window: the arrow, no picture.
    anApp.SetCursorImage(kCursorHand, &aPicture);
    anApp.SetCustomCursors(true);
    anApp.SetCursor(kCursorHand);
    // Once the mouse has left, applying the cursor shows the system arrow. It also keeps the
    // display from drawing a picture of its own.
    anApp.mMouseIn = false;
    anApp.ApplyCursor();
    EXPECT_EQ(anApp.mDDInterface->mCursorImage, nullptr);
    ASSERT_NE(GetShownCursor(), nullptr);
    EXPECT_EQ(GetShownCursor()->GetSystemShape(), SystemCursor::Arrow);
    anApp.SetCursorImage(kCursorHand, nullptr);
    anApp.Shutdown();
}

// In a 1000 x 800 work area the outer window is centred across and placed 0.382 of the spare
// height down. With no frame, x = (1000 - 320) / 2 = 340 and y = (800 - 240) * 0.382, about 213.
TEST(AppWindow, WindowedPlacementInTheWorkArea)
{
    PlatformRect anArea;
    anArea.mX = 0;
    anArea.mY = 0;
    anArea.mWidth = 1000;
    anArea.mHeight = 800;
    SetWorkAreaOverride(&anArea);
    {
        ServiceApp anApp("Place");
        anApp.Init();
        ASSERT_TRUE(anApp.mIsPhysWindowed);
        int aLeft = 0, aTop = 0, aRight = 0, aBottom = 0;
        anApp.mMainWindow->GetFrameSize(aLeft, aTop, aRight, aBottom);
        int anOuterW = 320 + aLeft + aRight;
        int anOuterH = 240 + aTop + aBottom;
        PlatformPoint aPos = anApp.mMainWindow->GetPosition();
        EXPECT_EQ(aPos.mX, (1000 - anOuterW) / 2);
        EXPECT_EQ(aPos.mY, static_cast<int>((800 - anOuterH) * 0.382));
        anApp.Shutdown();
    }
    {
        ServiceApp anApp("Pull");
        // x 900 and y -50 put the window partly outside the area. It is pulled in to 4 pixels from
        // the right edge and 4 from the top.
        anApp.mPreferredX = 900; // partly off the right edge
        anApp.mPreferredY = -50;
        anApp.mSettingsLoaded = false;
        // With no settings key, Init has no stored position to load over the preferred one.
        anApp.mRegKey.clear(); // keep the preferred position from the settings
        anApp.Init();
        int aLeft = 0, aTop = 0, aRight = 0, aBottom = 0;
        anApp.mMainWindow->GetFrameSize(aLeft, aTop, aRight, aBottom);
        PlatformPoint aPos = anApp.mMainWindow->GetPosition();
        EXPECT_EQ(aPos.mX, 1000 - 4 - (320 + aLeft + aRight));
        EXPECT_EQ(aPos.mY, 4);
        anApp.Shutdown();
    }
    SetWorkAreaOverride(nullptr);
}

// No Init is needed for the clipboard.
TEST(AppClipboard, TextRoundTrip)
{
    ServiceApp anApp("Clip");
    anApp.CopyToClipboard("pearl 42");
    EXPECT_EQ(anApp.GetClipboardText(), "pearl 42");
    // While a demo plays, the clipboard reads as empty and writes are dropped. The earlier text is
    // still there once playing stops.
    anApp.mPlayingDemo = true; // a replay neither reads nor writes it
    anApp.CopyToClipboard("other");
    EXPECT_EQ(anApp.GetClipboardText(), "");
    anApp.mPlayingDemo = false;
    EXPECT_EQ(anApp.GetClipboardText(), "pearl 42");
}

TEST(AppDisplay, AFailedPresentIsRecoveredAndAMinimisedWindowWaits)
{
    // The memory display is reset so the operation counts and faults start fresh for this test.
    Platform::ResetMemoryDisplay();
    ServiceApp anApp("Lost");
    anApp.Init();
    ASSERT_NE(anApp.mDDInterface, nullptr);
    anApp.mMainLoopRunning = true;

    // Minimised: the failed present marks the display lost, nothing more;
    // a lost display is not a 3-D frame that failed.
    gD3DSceneFailed = true;
    anApp.mMinimized = true;
    Platform::DisplayFault aFault;
    aFault.mResult = Platform::kDisplayErrSurfaceLost;
    aFault.mTimes = 1;
    // The fault fires once, on the next Blt, and reports the surface as lost.
    Platform::InjectDisplayFault(Platform::DisplayOp::Blt, aFault);
    // A baseline count: recovery is detected by new SetCooperativeLevel calls beyond it.
    int aLevels = Platform::GetDisplayOpCount(Platform::DisplayOp::SetCooperativeLevel);
    anApp.PresentFrame(nullptr);
    EXPECT_TRUE(anApp.mDisplayLost);
    EXPECT_FALSE(gD3DSceneFailed);
    EXPECT_FALSE(anApp.mRecoverTried);
    EXPECT_EQ(Platform::GetDisplayOpCount(Platform::DisplayOp::SetCooperativeLevel), aLevels);

    // Restored and active: the next failed present sets the display up again.
    anApp.mMinimized = false;
    anApp.mActive = true;
    // Injected again with mTimes -1 and cleared right after this present. The retry that DrawFrame
    // makes below then meets no fault.
    aFault.mTimes = -1;
    Platform::InjectDisplayFault(Platform::DisplayOp::Blt, aFault);
    anApp.PresentFrame(nullptr);
    Platform::ClearDisplayFaults();
    EXPECT_TRUE(anApp.mRecoverTried);
    EXPECT_GT(Platform::GetDisplayOpCount(Platform::DisplayOp::SetCooperativeLevel), aLevels);
    // After the recovery, the widget manager draws into the rebuilt screen image.
    EXPECT_EQ(anApp.mWidgetManager->GetImage(), anApp.mDDInterface->GetScreenImage());
    EXPECT_TRUE(anApp.mDisplayLost);

    // While lost, a frame only retries the present; its success ends it.
    EXPECT_FALSE(anApp.DrawFrame());
    // The retry succeeded, so the display is no longer lost. The frame itself is skipped and
    // DrawFrame returns false.
    EXPECT_FALSE(anApp.mDisplayLost);
    EXPECT_TRUE(anApp.mLastDrawSkipped);
    Platform::ClearDisplayFaults();
    anApp.Shutdown();
}

TEST(AppWindow, CaptureLastsUntilTheLastButtonIsUp)
{
    ServiceApp anApp("Capture");
    anApp.Init();
    WindowHandle aWindow = anApp.mMainWindow->GetHandle();
    // Each message is queued by WindowProc and then drained, as with real input.
    auto aSend = [&](uint32_t theMessage) {
        Message aMessage;
        aMessage.mWindow = aWindow;
        aMessage.mMessage = theMessage;
        aMessage.mLParam = MakeLParam(10, 10);
        anApp.WindowProc(aMessage);
        while (anApp.HandleQueuedMessage())
        {
        }
    };
    aSend(VM_LBUTTONDOWN);
    EXPECT_EQ(GetCapture(), aWindow);
    aSend(VM_RBUTTONDOWN);
    aSend(VM_LBUTTONUP); // the right button is still held
    EXPECT_EQ(GetCapture(), aWindow);
    aSend(VM_RBUTTONUP);
    // Capture is released only when the right button comes up, the last one held.
    EXPECT_EQ(GetCapture(), 0u);
    anApp.Shutdown();
}

TEST(AppWindow, DemoFileNamesAreMadeAbsoluteInTheDataFolder)
{
    struct
    {
        const wchar_t* mName;
        bool mKeptAsIs;
    } aCases[] = {
        {L"C:demo.dmo", true},
        {L"ab\\demo.dmo", true},
        {L"/tmp/demo.dmo", true},
        {L"demo.dmo", false},
    };
    // A name with a drive, a folder or an absolute path is kept as given. A bare name is put in
    // the application data folder.
    for (const auto& aCase : aCases)
    {
        ServiceApp anApp("Demo");
        anApp.mDemoFileName = aCase.mName;
        anApp.Init();
        if (aCase.mKeptAsIs)
            EXPECT_EQ(anApp.mDemoFileName, aCase.mName);
        else
            EXPECT_EQ(anApp.mDemoFileName, GetAppDataFolder() + aCase.mName);
        anApp.Shutdown();
    }
    // The data folder is named after the product, here the tag and the process id.
    EXPECT_NE(GetAppDataFolder().find(L"VornSvcDemo"), std::wstring::npos);
}

TEST(AppDisplay, FrameRateOverlayIsDrawnNearTheBottomRightCorner)
{
    ServiceApp anApp("Overlay");
    anApp.Init();
    anApp.mMainLoopRunning = true;
    anApp.mShowFPS = true;
    DDImage* aScreen = anApp.mDDInterface->GetScreenImage();
    uint32_t* aPixels = aScreen->GetPixels();
    int aWidth = aScreen->mWidth;
    for (int i = 0; i < aWidth * aScreen->mHeight; i++)
        aPixels[i] = 0xFF808080u;
    aScreen->MarkPixelsChanged();
    // Both times are set 2 s in the past, so DrawFrame treats a present as due and draws the
    // overlay at once.
    anApp.mLastPresentTime = anApp.Now() - 2000; // a present is due
    anApp.mNextPresentTime = anApp.Now() - 2000;
    EXPECT_TRUE(anApp.DrawFrame());
    ASSERT_NE(anApp.mOverlayImage, nullptr);
    int anOverlayW = anApp.mOverlayImage->mWidth;
    int anOverlayH = anApp.mOverlayImage->mHeight;
    EXPECT_EQ(anOverlayW, 50);
    aPixels = aScreen->GetPixels();
    // The overlay's corner sits 10 pixels in from the right and bottom edges. With the 320-wide
    // screen and the 50-wide overlay, its left edge is 320 - 10 - 50 = 260.
    int aLeft = aWidth - 10 - anOverlayW;
    int aTop = aScreen->mHeight - 10 - anOverlayH;
    int aBlack = 0;
    int aBright = 0;
    for (int y = aTop; y < aTop + anOverlayH; y++)
        for (int x = aLeft; x < aLeft + anOverlayW; x++)
        {
            uint32_t aPixel = aPixels[y * aWidth + x] & 0xFFFFFF;
            aBlack += aPixel == 0;
            aBright += (aPixel & 0xFF) > 0xC0;
        }
    // More than half of the overlay's pixels are black. The rest of the screen is still the grey
    // 0x808080 filled in above.
    EXPECT_GT(aBlack, anOverlayW * anOverlayH / 2); // the background
    EXPECT_GT(aBright, 0);                           // the text "FPS: 0"
    // Around it the picture is untouched.
    EXPECT_EQ(aPixels[(aTop - 1) * aWidth + aLeft] & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(aPixels[(aTop + anOverlayH + 1) * aWidth + aLeft + anOverlayW + 1] & 0xFFFFFF, 0x808080u);
    anApp.Shutdown();
}

TEST(AppCursor, TheCursorThreadFollowsTheMouseForTheMainThreadToDraw)
{
    ServiceApp anApp("Follow");
    anApp.Init();
    anApp.mMainWindow->Show();
    // The thread only records where the mouse is and asks for a redraw. The main thread moves the
    // drawn cursor when it services the request.
    anApp.StartCursorThread();
    EXPECT_TRUE(anApp.mCursorThreadRunning);
    SimulateMouseMove(anApp.mMainWindow->GetHandle(), 40, 50);
    // The thread only records and asks; the main thread draws the cursor.
    for (int i = 0; i < 12000 && anApp.mDDInterface->mCursorX != 40; i++) // as long as a busy machine needs
    {
        anApp.PumpMessages();
        SleepMs(5);
        anApp.ServiceCursorRequest();
    }
    EXPECT_EQ(anApp.mDDInterface->mNextCursorX.load(), 40);
    EXPECT_EQ(anApp.mDDInterface->mCursorX.load(), 40);
    EXPECT_EQ(anApp.mDDInterface->mCursorY.load(), 50);
    anApp.Shutdown();
    EXPECT_FALSE(anApp.mCursorThreadRunning);
}

TEST(AppWindow, RealInputTravelsThroughTheQueueAndAltF4Closes)
{
    ServiceApp anApp("Input");
    anApp.Init();
    anApp.mMainWindow->Show();
    WindowHandle aWindow = anApp.mMainWindow->GetHandle();
    SimulateKey(aWindow, 'A', true);
    anApp.PumpMessages();
    // Queued by the window procedure, not yet handed on.
    EXPECT_FALSE(anApp.mWidgetManager->mKeyDown['A']);
    // Each LoopStep hands on queued messages, at most 10 steps, until the queue is empty.
    for (int i = 0; i < 10 && !anApp.mMessageQueue.empty(); i++)
        anApp.LoopStep(nullptr);
    EXPECT_TRUE(anApp.mWidgetManager->mKeyDown['A']);

    SimulateKey(aWindow, 18, true);        // Alt
    SimulateKey(aWindow, 115, true, SIM_ALT); // F4 with Alt held
    // Alt+F4 ends the loop as a close by the user within 20 steps.
    for (int i = 0; i < 20 && !anApp.mShutdown; i++)
        anApp.LoopStep(nullptr);
    EXPECT_TRUE(anApp.mShutdown);
    EXPECT_TRUE(anApp.mClosedByUser);
}

// The system may start its screen saver (or power the monitor down) only
// after the loading hand-over, in windowed mode, with power-off allowed.
TEST(AppWindow, ScreenSaverOnlyAfterTheHandOverInWindowedMode)
{
    ServiceApp anApp("Saver");
    anApp.Init();
    ASSERT_TRUE(anApp.mIsPhysWindowed);
    EXPECT_FALSE(IsScreenSaverAllowed()); // still loading

    // The loading state is set by hand, as no loading thread runs here. The next update step then
    // does the hand-over.
    anApp.mLoadingStarted = true;
    anApp.mLoadingFinished = true;
    anApp.mMainLoopRunning = true;
    ASSERT_TRUE(anApp.TryUpdateFrame());
    ASSERT_TRUE(anApp.mHandOverDone);
    EXPECT_TRUE(IsScreenSaverAllowed());

    anApp.SetWindowed(false);
    ASSERT_FALSE(anApp.mIsPhysWindowed);
    EXPECT_FALSE(IsScreenSaverAllowed()); // never in full screen
    // In windowed mode but with monitor power-off not allowed, the screen saver stays blocked.
    anApp.mAllowMonitorPowersave = false;
    anApp.SetWindowed(true);
    EXPECT_FALSE(IsScreenSaverAllowed());
    anApp.mAllowMonitorPowersave = true;
    // Recreating the window looks at the setting again, and now allows the screen saver.
    anApp.RecreateWindow();
    EXPECT_TRUE(IsScreenSaverAllowed());
    anApp.Shutdown();
}

// A display that cannot start 3-D drawing falls back to 2-D; the window it
// leaves still gets its step timer.
TEST(AppWindow, ThreeDFallbackAtStartKeepsTheStepTimer)
{
    struct ThreeDApp : ServiceApp
    {
        using ServiceApp::ServiceApp;
        int mInits = 0;
        // The first display start is made to ask for 3-D. That start fails and the display is
        // started again in 2-D, so the hook runs twice.
        void BeforeDisplayInit() override
        {
            if (mInits++ == 0)
                mDDInterface->mIs3D = true;
        }
    } anApp("ThreeD");
    anApp.Init();
    ASSERT_NE(anApp.mDDInterface, nullptr);
    EXPECT_EQ(anApp.mInits, 2);
    EXPECT_FALSE(anApp.Is3DAccelerated());
    // The fall-back counts as a change of the 3-D setting during this run.
    EXPECT_TRUE(anApp.m3DChangedThisRun);
    EXPECT_EQ(anApp.mWidgetManager->GetImage(), anApp.mDDInterface->GetScreenImage());

    bool aTimer = false;
    // At most 6000 rounds of 10 ms, about 60 s, until a VM_TIMER shows up in the application's
    // queue.
    for (int i = 0; i < 6000 && !aTimer; i++) // as long as a busy machine needs
    {
        SleepMs(10);
        anApp.PumpMessages();
        for (const Message& aQueued : anApp.mMessageQueue)
            aTimer |= aQueued.mMessage == VM_TIMER;
    }
    EXPECT_TRUE(aTimer);
    anApp.Shutdown();
}
