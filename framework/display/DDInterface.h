#pragma once
// The display: the one object that puts the application's picture on the
// screen. Init sets the display device up on the main window, windowed or
// full screen, and makes the draw surface the game paints into (wrapped in the
// screen image, a DDImage); Redraw copies the draw surface to the screen once
// per presented frame. The display publishes the screen's pixel format
// (NativeDisplay: masks, shifts, bit counts; plus three clamp tables) that the
// images' native-format data and the surface renderers read.
//
// Use, by the application (all on the main thread but SetCursorPos):
//
//     DDInterface* aDisplay = new DDInterface(theApp);
//     int aResult = aDisplay->Init(theMainWindow, isWindowed);   // 0..7
//     if (aResult != kDDResultOk) ... DDInterface::ResultToString(aResult)
//                                    + " " + aDisplay->mErrorString ...
//     Graphics g(aDisplay->GetScreenImage()); ...               // draw
//     if (!aDisplay->Redraw(nullptr)) ... Init again ...         // present
//     delete aDisplay;
//
// Init reads from the application: the requested width and height (the draw
// size), the full-screen colour depth, whether to run the 3-D test or choose
// 3-D automatically, full-screen page flipping allowed, and at each present
// whether a system dialog is showing. Without an application (tests, tools)
// Init keeps the draw size and colour depth already in mWidth, mHeight and
// mFullscreenBits, runs no 3-D test and flips pages.
//
// 3-D drawing: with the 3-D flag on, Init starts the 3-D device
// (D3DInterface) on the window's renderer, drawing into a target of the draw
// size; the screen image then hands its drawing to it, and Redraw presents
// the target. Init fails with kDDResultD3DFail when the device cannot start
// (the application falls back to 2-D). The start-up 3-D test (D3DTester)
// runs once per display, when the application asks for it or for automatic
// 3-D, and its verdict sets the 3-D flag. VORN_3D=0 in the environment keeps
// the display in 2-D whatever the test says; VORN_3D=1 skips the test and
// asks for 3-D.
//
// Presenting: windowed, the draw surface is copied to the primary surface at
// the window's client origin; full screen, it is copied into the back buffer
// (always whole: the back buffer holds an older frame) and flipped, or
// copied to the primary while a system dialog shows or page flipping is not
// allowed. Software drawing on the screen image since the last present is
// written into the draw surface first. The desktop-size full-screen mode
// (3-D only) letterboxes the draw size inside the desktop's mode itself;
// with the SDL back end the window letterboxes the client picture too, so
// the two must not both be used.
//
// Threads: the display lock (GetCritSect, the application's image-set lock
// when there is an application) is held by Init, Cleanup, Redraw,
// CreateSurface, SetVideoOnlyDraw, AddImage, RemoveImage, SetCursorImage and
// SetCursorPos; the cursor thread calls SetCursorPos and writes the pending
// cursor position (atomics) without it.
#include <atomic>
#include <functional>
#include <memory>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "framework/core/Ratio.h"
#include "framework/core/Rect.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/D3DTester.h"
#include "framework/graphics/NativeFormat.h"
#include "platform/video/DisplayDevice.h"
#include "platform/video/Surface.h"

namespace Vorn
{

class DDImage;
class Image;
class MemoryImage;
class MemoryImageSet;
class VornAppBase;
class Window;

// Results of DDInterface::Init.
enum DDResult
{
    kDDResultOk = 0,
    kDDResultFail = 1,              // "RESULT_FAIL": a clipper could not be made
    kDDResultDDCreateFail = 2,      // "RESULT_DD_CREATE_FAIL": no display device
    kDDResultSurfaceFail = 3,       // "RESULT_SURFACE_FAIL"
    kDDResultExclusiveFail = 4,     // "RESULT_EXCLUSIVE_FAIL": no exclusive full screen
    kDDResultDispChangeFail = 5,    // "RESULT_DISPCHANGE_FAIL": the display mode was refused
    kDDResultInvalidColorDepth = 6, // "RESULT_INVALID_COLORDEPTH": desktop not 16 or 32 bits
    kDDResultD3DFail = 7,           // the 3-D device could not be started
};

// True when the screen's masks order blue < green < red (set with every
// surface made through the display).
extern bool gDisplayRGBOrder;

class DDInterface : public NativeDisplay
{
public:
    explicit DDInterface(VornAppBase* theApp);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // Full set-up (always after a Cleanup); 0 on success, else 1 to 7 with
    // the failing step and its error name in mErrorString.
    int Init(Window* theWindow, bool isWindowed);
    // The name of an Init result: "RESULT_OK", "RESULT_FAIL", ...,
    // "RESULT_UNKNOWN" for any other code (7 included).
    static std::string ResultToString(int theResult);
    // Presents the drawn picture (only theDirty when given and the picture is
    // not scaled); false before a successful Init, when a surface was lost,
    // or when 3-D drawing failed (3-D is then off and the application
    // initialises the display again).
    bool Redraw(const Rect* theDirty);
    // Releases every surface and image of the display and the device.
    void Cleanup();

    // A surface made on the display device; for a primary of a depth other
    // than 16 or 32 bits the surface is dropped and
    // kDisplayErrInvalidPixelFormat returned.
    Platform::DisplayResult CreateSurface(const Platform::SurfaceDesc& theDesc, Platform::Surface*& theSurface);
    // Zero-fills the surface (null: nothing).
    Platform::DisplayResult ClearSurface(Platform::Surface* theSurface);
    // The start-up 3-D test, at most once per display; true when it ran.
    bool Run3DTest(Window* theWindow);

    // Draws from now on into a video-memory surface (the back buffer in full
    // screen) or into the system-memory draw surface; falls back to the draw
    // surface when no video-memory surface can be had. Remakes the screen
    // image.
    void SetVideoOnlyDraw(bool videoOnly);
    DDImage* GetScreenImage() { return mScreenImage; }

    // The live surface images (every DDImage registers itself).
    void AddImage(DDImage* theImage);
    void RemoveImage(DDImage* theImage);

    void Remove3DData(MemoryImage* theImage);
    bool CopyTextureToPixels(MemoryImage* theImage);

    // Keeps the cursor picture (not owned); false when it is the one kept.
    bool SetCursorImage(Image* theImage);
    // Pending position always; the drawn position too unless a present runs.
    void SetCursorPos(int theX, int theY);

    // A step's DirectX-style result: false for success; a failure formats
    // "step: error name" into mErrorString and gives true.
    bool CheckDXError(const char* theStep, Platform::DisplayResult theResult);

    // The device's display-mode and desktop services for the application.
    void RestoreDisplayMode();
    void FlipToGDISurface();
    // Bytes of video memory in total and free (0 without a device).
    void GetAvailableVidMem(uint32_t& theTotal, uint32_t& theFree);

    // The application's settings store under "Test3D" (and the runtime
    // error value there); no-ops without an application.
    void WriteRuntimeError(const std::string& theText);
    bool IsApplicationMinimized() const;
    // Makes the 3-D devices (the test's 100 x 100 one and the screen's);
    // tests set it to use the recording device. Default: the SDL device on
    // the display's window.
    std::function<std::unique_ptr<Platform::Device3D>(int32_t theWidth, int32_t theHeight, std::string* theError)>
        m3DDeviceMaker;
    // Where the card lists are read ("" = the working folder, the program
    // folder of a run).
    std::string mCardListFolder;
    D3DTester* mD3DTester = nullptr; // owned, made by the first Run3DTest

    // What the start-up 3-D test found.
    bool Is3DSupported() const { return mTest3DRan && !mTest3DFailed; }
    bool Is3DRecommended() const { return Is3DSupported() && !mTest3DWarning; }
    bool Test3DRanWithoutFailure() const { return mTest3DRan && !mTest3DFailed && !mTest3DWarning; }
    bool Test3DResetCachedVerdict() const { return mTest3DResetVerdict; }

    // The display lock: the application's image-set lock, or the display's
    // own without an application.
    std::recursive_mutex& GetCritSect() { return *mCritSect; }
    MemoryImageSet* GetImageSet() const;

    // ======================================================================
    VornAppBase* mApp;
    D3DInterface* mD3DInterface;
    bool mIs3D = false;
    std::atomic<bool> mInRedraw{false};

    // The display device (the old and new interfaces are one object here).
    Platform::DisplayDevice* mDD = nullptr;
    Platform::Surface* mPrimarySurface = nullptr;
    Platform::Surface* mSecondarySurface = nullptr; // full-screen back buffer, or the windowed video surface
    Platform::Surface* mDrawSurface = nullptr;

    int32_t mWidth = 640;        // draw size
    int32_t mHeight = 480;
    Ratio mAspect{4, 3};
    int32_t mDesktopWidth = 0;
    int32_t mDesktopHeight = 0;
    Ratio mDesktopAspect{4, 3};
    bool mIsWidescreen = false;  // the draw surface is scaled into the presentation rectangle
    int32_t mDisplayWidth = 0;
    int32_t mDisplayHeight = 0;
    Ratio mDisplayAspect{4, 3};
    Rect mScreenRect;            // presentation rectangle in the window's client area
    int32_t mFullscreenBits = 16;
    uint32_t mRefreshRate = 60;
    uint32_t mMillisecondsPerFrame = 16;
    bool mRefreshClamped = false; // the monitor reported a rate outside 60..100 Hz, or none

    // Clamp tables: entry i = min(i, 2^bits - 1) for i in 0 .. 2 x (2^bits - 1).
    std::vector<int32_t> mRedAddTable;
    std::vector<int32_t> mGreenAddTable;
    std::vector<int32_t> mBlueAddTable;

    bool mInitialized = false;
    Window* mHWnd = nullptr;
    bool mIsWindowed = true;
    DDImage* mScreenImage = nullptr;
    std::set<DDImage*> mDDImageSet;
    bool mVideoOnlyDraw = false;

    int32_t mCursorWidth = 256;
    int32_t mCursorHeight = 256;
    std::atomic<int> mNextCursorX{0};
    std::atomic<int> mNextCursorY{0};
    std::atomic<int> mCursorX{0};
    std::atomic<int> mCursorY{0};
    Image* mCursorImage = nullptr;
    Platform::Surface* mOldCursorArea = nullptr;
    Platform::Surface* mNewCursorArea = nullptr;
    DDImage* mOldCursorAreaImage = nullptr;
    DDImage* mNewCursorAreaImage = nullptr;

    std::string mErrorString;

    // The start-up 3-D test's outcome.
    bool mTest3DRan = false;
    bool mTest3DTestedNow = false;
    bool mTest3DFailed = false;
    bool mTest3DWarning = false;
    bool mTest3DResetVerdict = false;
    std::string mTest3DFailureReason;
    std::string mTest3DWarningText;

private:
    void ReadApplication();
    std::unique_ptr<Platform::Device3D> Make3DDevice(int32_t theWidth, int32_t theHeight, std::string* theError);
    bool ReadPixelFormat(const Platform::SurfaceInfo& theInfo);
    void BuildClampTables();

    std::recursive_mutex mOwnCritSect;
    std::recursive_mutex* mCritSect;
};

// The display DDImage() builds on: the first display made and not yet
// destroyed, or the one set here.
DDInterface* GetDefaultDisplay();
void SetDefaultDisplay(DDInterface* theDisplay);

} // namespace Vorn
