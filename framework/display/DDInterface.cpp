/*
 * Owns a display device and the surfaces built on it, and shows each frame either through a 3-D
 * device or by copying or flipping a software draw surface to the screen. Init first calls
 * Cleanup, creates the device, settles once whether to draw in 3-D (Run3DTest), then builds the
 * primary, back, draw and cursor surfaces for windowed or fullscreen mode and binds the long-lived
 * screen image through SetVideoOnlyDraw. Redraw then moves the draw surface, or the 3-D target, to
 * the screen. A recursive mutex guards this state: the application's image-set lock when there is
 * an application, otherwise the display's own. Every DDImage registered with AddImage is detached
 * from the display when it is destroyed.
 */
#include "framework/display/DDInterface.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "framework/core/Common.h"
#include "framework/app/VornAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "platform/video/Device3D.h"
#include "framework/graphics/Graphics.h"
#include "platform/window/Window.h"

namespace Vorn
{

using namespace Platform;

// Set by CreateSurface from the primary's masks: true only when blue sits below green and green
// below red, as in 0xFF0000 red, 0xFF00 green, 0xFF blue.
bool gDisplayRGBOrder = false;

namespace
{

// The first display constructed claims this slot; a destructor empties it only if the slot still
// holds that display.
std::atomic<DDInterface*> gDefaultDisplay{nullptr};

// Nulls the pointer after releasing, so Cleanup, which runs from Init and again from the
// destructor, never releases the same object twice.
template <typename T>
void ReleaseObject(T*& theObject)
{
    if (theObject != nullptr)
        theObject->Release();
    theObject = nullptr;
}

// Returns the shift of the lowest set bit, such as 11 for 0xF800. Zero returns 0 at once, because
// the loop would never end on it.
int LowestBit(uint32_t theMask)
{
    if (theMask == 0)
        return 0;
    int aShift = 0;
    while ((theMask & 1u) == 0)
    {
        theMask >>= 1;
        ++aShift;
    }
    return aShift;
}

// Returns the index of the highest set bit, or -1 for zero; 0xF800 gives 15, so its width is 15 -
// 11 + 1 = 5 bits.
int HighestBit(uint32_t theMask)
{
    int aBit = -1;
    for (; theMask != 0; theMask >>= 1)
        ++aBit;
    return aBit;
}

// Widens through uint32_t so that the value matches the %lu format; -1 prints as 4294967295, not
// as a sign-extended 64-bit number.
unsigned long AsLong(int32_t theValue)
{
    return static_cast<unsigned long>(static_cast<uint32_t>(theValue));
}

} // namespace

DDInterface* GetDefaultDisplay()
{
    return gDefaultDisplay.load();
}

void SetDefaultDisplay(DDInterface* theDisplay)
{
    gDefaultDisplay.store(theDisplay);
}

// Sharing the application's image-set lock means image bookkeeping and surface work never run at
// the same time on two threads. The default display is claimed only if none is set yet.
DDInterface::DDInterface(VornAppBase* theApp) : mApp(theApp), mD3DInterface(new D3DInterface())
{
    mCritSect = mApp != nullptr ? &static_cast<MemoryImageSet*>(mApp)->GetLock() : &mOwnCritSect;
    DDInterface* aNone = nullptr;
    gDefaultDisplay.compare_exchange_strong(aNone, this);
    // Drawing contexts ask the display whether an image is its 3-D screen.
    SetImageOn3DScreenTest(&IsImageOn3DScreen);
}

// Cleanup runs first, while the 3-D interface still exists, because it asks that interface to drop
// texture data.
DDInterface::~DDInterface()
{
    Cleanup();
    delete mScreenImage;
    mScreenImage = nullptr;
    delete mD3DInterface;
    mD3DInterface = nullptr;
    delete mD3DTester;
    mD3DTester = nullptr;
    {
        // Images that outlive the display keep their picture in memory and
        // forget the display, so that nothing reaches it once it is gone.
        std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
        // Swapping empties the member set before the walk, so any RemoveImage reached during the
        // loop erases from the empty set rather than from the one being walked.
        std::set<DDImage*> anImages;
        anImages.swap(mDDImageSet);
        for (DDImage* anImage : anImages)
        {
            anImage->DeleteSurface();
            anImage->mDDInterface = nullptr;
        }
    }
    // Cleared only when this display is the native one, so another display's registration
    // survives.
    if (GetNativeDisplay() == this)
        SetNativeDisplay(nullptr);
    DDInterface* aSelf = this;
    gDefaultDisplay.compare_exchange_strong(aSelf, nullptr);
}

MemoryImageSet* DDInterface::GetImageSet() const
{
    return mApp;
}

// Codes not listed here, kDDResultD3DFail among them, come back as RESULT_UNKNOWN.
std::string DDInterface::ResultToString(int theResult)
{
    switch (theResult)
    {
    case kDDResultOk:
        return "RESULT_OK";
    case kDDResultFail:
        return "RESULT_FAIL";
    case kDDResultDDCreateFail:
        return "RESULT_DD_CREATE_FAIL";
    case kDDResultSurfaceFail:
        return "RESULT_SURFACE_FAIL";
    case kDDResultExclusiveFail:
        return "RESULT_EXCLUSIVE_FAIL";
    case kDDResultDispChangeFail:
        return "RESULT_DISPCHANGE_FAIL";
    case kDDResultInvalidColorDepth:
        return "RESULT_INVALID_COLORDEPTH";
    default:
        return "RESULT_UNKNOWN";
    }
}

// Returns true on failure. Only negative results count, so positive success codes pass. The
// message reads like "SetDisplayMode FullScreen: <DirectX text>", and Init returns its own code
// after it.
bool DDInterface::CheckDXError(const char* theStep, DisplayResult theResult)
{
    if (theResult >= 0)
        return false;
    mErrorString = FormatString("%s: %s", theStep, GetDirectXErrorString(theResult).c_str());
    return true;
}

// Without an application the current size is kept, so Init fails unless a positive size was set
// beforehand.
void DDInterface::ReadApplication()
{
    if (mApp == nullptr)
        return;
    mWidth = mApp->mWidth;
    mHeight = mApp->mHeight;
    mFullscreenBits = mApp->mColorDepth;
}

// On any failure theSurface comes back null. When no primary exists yet, the new surface itself is
// checked, so the primary's own creation is what rejects an unusable screen. When a primary
// exists, its format is checked again and gDisplayRGBOrder is recomputed for every later surface.
DisplayResult DDInterface::CreateSurface(const SurfaceDesc& theDesc, Surface*& theSurface)
{
    std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
    theSurface = nullptr;
    if (mDD == nullptr)
        return kDisplayErrInvalidObject;
    DisplayResult aResult = mDD->CreateSurface(theDesc, theSurface);
    if (DisplayFailed(aResult))
    {
        theSurface = nullptr;
        return aResult;
    }
    // The primary (which may be the surface just made) decides whether the
    // display can be used at all.
    Surface* aPrimary = mPrimarySurface != nullptr ? mPrimarySurface : theSurface;
    if ((aPrimary->GetCaps() & kSurfacePrimary) != 0)
    {
        const PixelFormat& aFormat = aPrimary->GetFormat();
        gDisplayRGBOrder = aFormat.mBlueMask < aFormat.mGreenMask && aFormat.mGreenMask < aFormat.mRedMask;
        // Only 16- and 32-bit primaries are accepted; a 24-bit one is released here, and Init's
        // windowed path turns this result into kDDResultInvalidColorDepth.
        if (aFormat.mBitCount != 16 && aFormat.mBitCount != 32)
        {
            theSurface->Release();
            theSurface = nullptr;
            return kDisplayErrInvalidPixelFormat;
        }
    }
    return kDisplayOk;
}

// A null surface counts as success. Rows are zeroed one by one because the pitch may exceed the
// row's bytes; an 800-wide 32-bit surface clears 3200 bytes per row and skips any padding.
DisplayResult DDInterface::ClearSurface(Surface* theSurface)
{
    if (theSurface == nullptr)
        return kDisplayOk;
    SurfaceLock aLock;
    DisplayResult aResult = theSurface->Lock(aLock, kLockWait | kLockWriteOnly);
    if (DisplayFailed(aResult))
        return aResult;
    size_t aRowBytes = size_t(aLock.mWidth) * aLock.mFormat.BytesPerPixel();
    for (int32_t y = 0; y < aLock.mHeight; ++y)
        std::memset(static_cast<uint8_t*>(aLock.mBits) + size_t(y) * size_t(aLock.mPitch), 0, aRowBytes);
    return theSurface->Unlock();
}

namespace
{

// The verdict's values in the application's settings store, key "Test3D".
class SettingsTestCache : public D3DTestCache
{
public:
    // Every name is stored under "Test3D\\", so "Card" becomes "Test3D\\Card".
    explicit SettingsTestCache(VornAppBase* theApp) : mApp(theApp) {}
    bool ReadDword(const std::string& theName, uint32_t& theValue) override
    {
        int aValue = 0;
        if (!mApp->RegistryReadInteger("Test3D\\" + theName, &aValue))
            return false;
        theValue = uint32_t(aValue);
        return true;
    }
    // At most 64 bytes are read; aLength goes in as the buffer size and is taken afterwards as the
    // count of bytes to keep.
    bool ReadBinary(const std::string& theName, std::vector<uint8_t>& theValue) override
    {
        uint8_t aBuffer[64];
        uint32_t aType = 0, aLength = sizeof(aBuffer);
        if (!mApp->RegistryRead("Test3D\\" + theName, &aType, aBuffer, &aLength))
            return false;
        theValue.assign(aBuffer, aBuffer + aLength);
        return true;
    }
    bool ReadString(const std::string& theName, std::string& theValue) override
    {
        return mApp->RegistryReadString("Test3D\\" + theName, &theValue);
    }
    void WriteDword(const std::string& theName, uint32_t theValue) override
    {
        mApp->RegistryWriteInteger("Test3D\\" + theName, int(theValue));
    }
    void WriteBinary(const std::string& theName, const std::vector<uint8_t>& theValue) override
    {
        mApp->RegistryWrite("Test3D\\" + theName, kRegBinary, theValue.data(), uint32_t(theValue.size()));
    }
    void WriteString(const std::string& theName, const std::string& theValue) override
    {
        // With its terminating zero, as the store keeps strings.
        std::string aValue = theValue;
        aValue.push_back('\0');
        mApp->RegistryWrite("Test3D\\" + theName, kRegSz, reinterpret_cast<const uint8_t*>(aValue.data()),
                            uint32_t(aValue.size()));
    }

private:
    VornAppBase* mApp;
};

// Returns -1 when VORN_3D is unset or empty, 1 for a nonzero number such as "2", and 0 otherwise;
// text like "abc" gives atoi 0, so it forces 3-D off.
int Forced3D()
{
    const char* aValue = std::getenv("VORN_3D");
    if (aValue == nullptr || *aValue == '\0')
        return -1;
    return std::atoi(aValue) != 0 ? 1 : 0;
}

} // namespace

// Written next to the test's cached verdict, under the same "Test3D" group.
void DDInterface::WriteRuntimeError(const std::string& theText)
{
    if (mApp != nullptr)
        mApp->RegistryWriteString("Test3D\\RuntimeError", theText);
}

bool DDInterface::IsApplicationMinimized() const
{
    return mApp != nullptr && mApp->mMinimized;
}

// Runs at most once per display: a later Init, after Cleanup, keeps the first verdict in mIs3D.
// Returns false when skipped, so Init then does not call D3DTestFinished; returns true once a
// verdict is set.
bool DDInterface::Run3DTest(Window* theWindow)
{
    if (mD3DTester != nullptr || mTest3DRan)
        return false;
    if (mApp == nullptr || (!mApp->mTest3D && !mApp->mAutoSelect3D))
        return false;
    mTest3DRan = true;
    // A replay takes the recorded verdict whatever this machine forces.
    int aForced = mApp->DemoReplaying() ? -1 : Forced3D();
    if (aForced >= 0)
    {
        // A developer's choice, not a verdict: nothing is tested or cached.
        mTest3DTestedNow = false;
        mTest3DFailed = aForced == 0;
        mTest3DWarning = false;
        mTest3DFailureReason = aForced == 0 ? "3-D switched off (VORN_3D=0)" : "";
        // The forced verdict goes through the same demo sync calls as a tested one.
        DemoSyncString(mTest3DFailureReason, mApp);
        DemoSyncString(mTest3DWarningText, mApp);
        DemoSyncBool(mTest3DTestedNow);
        mIs3D = aForced == 1;
        return true;
    }
    // The tester lives until the destructor, and its presence alone blocks another run.
    mD3DTester = new D3DTester();
    mD3DTester->SetVideoMemory(uint32_t(std::max(0, mApp->mMinVidMemory3D)),
                               uint32_t(std::max(0, mApp->mRecommendedVidMemory3D)));
    if (mDD != nullptr && mDD->GetCooperativeLevel() == kCooperativeNormal)
        mDD->SetCooperativeLevel(theWindow, kCooperativeNormal);
    D3DTestMachine aMachine;
    // The tester is given the desktop size and depth when a device exists; otherwise these stay at
    // their defaults.
    if (mDD != nullptr)
    {
        DisplayModeInfo aDesktop = mDD->GetDesktopMode();
        aMachine.mDesktopWidth = aDesktop.mWidth;
        aMachine.mDesktopHeight = aDesktop.mHeight;
        aMachine.mDesktopBits = int32_t(aDesktop.mFormat.mBitCount);
    }
    aMachine.mCardListFolder = mCardListFolder;
    SettingsTestCache aCache(mApp);
    // While a demo plays, no test runs; the fields below start from the tester's untouched state
    // and the sync calls replace them with the recorded values.
    if (!mApp->mPlayingDemo)
    {
        // The test's cached verdict belongs to this machine and a replay runs
        // no test, so its reads and writes stay out of a recording.
        bool aRecording = std::exchange(mApp->mRecordingDemo, false);
        // The test builds a 100 x 100 device through Make3DDevice, so an injected device maker is
        // tested just as Init will later use it.
        mD3DTester->Run([this](std::string* theError) { return Make3DDevice(100, 100, theError); }, aMachine,
                        &aCache);
        mApp->mRecordingDemo = aRecording;
    }
    mTest3DTestedNow = mD3DTester->mResultsChanged;
    mTest3DFailureReason = mD3DTester->mFailureReason;
    mTest3DWarningText = mD3DTester->mWarning;
    // A recording keeps the verdict; a replay takes the recorded one, since it
    // ran no test of its own.
    DemoSyncString(mTest3DFailureReason, mApp);
    DemoSyncString(mTest3DWarningText, mApp);
    DemoSyncBool(mTest3DTestedNow);
    mTest3DFailed = !mTest3DFailureReason.empty();
    mTest3DWarning = !mTest3DWarningText.empty();
    if (!mTest3DFailureReason.empty() || !mTest3DWarningText.empty())
        DebugPrint(L"3-D test: failure \"%s\", warning \"%s\"\n", mTest3DFailureReason.c_str(),
                   mTest3DWarningText.c_str());
    // Clean verdicts switch 3-D on only under auto-select; a failure always switches it off.
    if (mApp->mAutoSelect3D && !mTest3DFailed && !mTest3DWarning)
        mIs3D = true;
    if (mTest3DFailed)
        mIs3D = false;
    // A warning switches 3-D off only when the results are fresh. With mTest3D set, no auto-select
    // and a cached warning, mIs3D keeps its current value.
    if (mTest3DTestedNow && (mTest3DFailed || mTest3DWarning))
        mIs3D = false;
    // A replay keeps the recorded verdict in its stream, but a developer's
    // choice of the drawing path still holds: drawing asks the demo nothing,
    // so the same run can be watched on either path.
    if (mApp->DemoReplaying() && Forced3D() >= 0)
        mIs3D = Forced3D() == 1;
    return true;
}

// An injected maker, when set, replaces the platform device entirely.
std::unique_ptr<Device3D> DDInterface::Make3DDevice(int32_t theWidth, int32_t theHeight, std::string* theError)
{
    if (m3DDeviceMaker)
        return m3DDeviceMaker(theWidth, theHeight, theError);
    return CreateDevice3D(mDD, theWidth, theHeight, theError);
}

// Rejects depths other than 16 and 32 without touching the stored format. For 565: red 0xF800
// gives shift 11 and 5 bits, green 0x07E0 gives shift 5 and 6 bits, blue 0x001F gives shift 0 and
// 5 bits.
bool DDInterface::ReadPixelFormat(const SurfaceInfo& theInfo)
{
    if (theInfo.mFormat.mBitCount != 16 && theInfo.mFormat.mBitCount != 32)
        return false;
    mRGBBits = int32_t(theInfo.mFormat.mBitCount);
    mRedMask = theInfo.mFormat.mRedMask;
    mGreenMask = theInfo.mFormat.mGreenMask;
    mBlueMask = theInfo.mFormat.mBlueMask;
    mRedShift = LowestBit(mRedMask);
    mGreenShift = LowestBit(mGreenMask);
    mBlueShift = LowestBit(mBlueMask);
    mRedBits = mRedMask != 0 ? HighestBit(mRedMask) - mRedShift + 1 : 0;
    mGreenBits = mGreenMask != 0 ? HighestBit(mGreenMask) - mGreenShift + 1 : 0;
    mBlueBits = mBlueMask != 0 ? HighestBit(mBlueMask) - mBlueShift + 1 : 0;
    BuildClampTables();
    return true;
}

// Each table is indexed by the sum of two channel values and holds that sum clamped to the
// channel's maximum. With 5 bits the maximum is 31, the table has 63 entries and entry 40 holds
// 31. A channel with 0 bits gets a single entry of 0.
void DDInterface::BuildClampTables()
{
    auto aBuild = [](std::vector<int32_t>& theTable, int32_t theBits) {
        int32_t aMax = (int32_t(1) << theBits) - 1;
        theTable.resize(size_t(2 * aMax + 1));
        for (int32_t i = 0; i <= 2 * aMax; ++i)
            theTable[size_t(i)] = std::min(i, aMax);
    };
    aBuild(mRedAddTable, mRedBits);
    aBuild(mGreenAddTable, mGreenBits);
    aBuild(mBlueAddTable, mBlueBits);
}

// Held for the whole build so no redraw or image work sees half-made surfaces; Cleanup releases
// whatever an earlier Init left behind.
int DDInterface::Init(Window* theWindow, bool isWindowed)
{
    std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
    mInitialized = false;
    Cleanup();

    DisplayResult aResult = DisplayDevice::Create(mDD);
    if (CheckDXError("DirectDrawCreateEx", aResult))
    {
        mDD = nullptr;
        return kDDResultDDCreateFail;
    }

    // The 3-D test runs after the device exists, because the tester's device maker needs mDD.
    if (Run3DTest(theWindow) && mTest3DTestedNow && mApp != nullptr)
        mApp->D3DTestFinished();

    mHWnd = theWindow;
    ReadApplication();
    if (mWidth <= 0 || mHeight <= 0)
    {
        mErrorString = "Invalid draw size";
        return kDDResultFail;
    }
    // The display fields start equal to the draw size; only the fullscreen widescreen case below
    // changes them.
    mAspect.Set(mWidth, mHeight);
    DisplayModeInfo aDesktop = mDD->GetDesktopMode();
    mDesktopWidth = aDesktop.mWidth;
    mDesktopHeight = aDesktop.mHeight;
    if (mDesktopWidth > 0 && mDesktopHeight > 0)
        mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    mIsWidescreen = false;
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    mScreenRect = Rect(0, 0, mWidth, mHeight);
    if (mApp != nullptr)
        mApp->mScreenBounds = mScreenRect;
    mIsWindowed = isWindowed;
    DebugPrint(L"Application requests %4lu x %4lu [%2d:%2d]\n", AsLong(mWidth), AsLong(mHeight),
               mAspect.mNumerator, mAspect.mDenominator);

    SurfaceDesc aDrawDesc;
    aDrawDesc.mCaps = kSurfaceOffscreenPlain |
                      (mIs3D ? (kSurfaceVideoMemory | kSurface3DDevice) : kSurfaceSystemMemory);
    aDrawDesc.mWidth = mWidth;
    aDrawDesc.mHeight = mHeight;

    Clipper* aClipper = nullptr;
    if (!isWindowed)
    {
        DebugPrint(L"Desktop is           %4lu x %4lu [%2d:%2d]\n", AsLong(mDesktopWidth), AsLong(mDesktopHeight),
                   mDesktopAspect.mNumerator, mDesktopAspect.mDenominator);
        // Widescreen applies only to fullscreen 3-D on a desktop wider than the draw aspect. For
        // 800 x 600 on 1920 x 1080, the present width is 800 * 1080 / 600 = 1440 and the rect is x
        // 240, width 1440, height 1080. The 64-bit product keeps large sizes from overflowing.
        if (mIs3D && mDesktopHeight > 0 && mDesktopAspect.IsWiderThan(mAspect))
        {
            mIsWidescreen = true;
            mDisplayWidth = mDesktopWidth;
            mDisplayHeight = mDesktopHeight;
            mDisplayAspect = mDesktopAspect;
            int32_t aPresentWidth = int32_t(int64_t(mWidth) * mDesktopHeight / mHeight);
            mScreenRect = Rect((mDesktopWidth - aPresentWidth) / 2, 0, aPresentWidth, mDesktopHeight);
        }
        DebugPrint(L"Display is           %4lu x %4lu [%2d:%2d]\n", AsLong(mDisplayWidth), AsLong(mDisplayHeight),
                   mDisplayAspect.mNumerator, mDisplayAspect.mDenominator);

        if (CheckDXError("SetCooperativeLevel FullScreen",
                         mDD->SetCooperativeLevel(theWindow, kCooperativeExclusiveFullScreen)))
            return kDDResultExclusiveFail;
        // In widescreen the mode set is the desktop size, not the draw size.
        if (CheckDXError("SetDisplayMode FullScreen",
                         mDD->SetDisplayMode(mDisplayWidth, mDisplayHeight, mFullscreenBits)))
            return kDDResultDispChangeFail;

        SurfaceDesc aPrimaryDesc;
        aPrimaryDesc.mCaps = kSurfacePrimary | kSurfaceFlip | kSurfaceComplex | (mIs3D ? kSurface3DDevice : 0u);
        aPrimaryDesc.mBackBufferCount = 1;
        if (CheckDXError("CreateSurface FullScreen Primary", CreateSurface(aPrimaryDesc, mPrimarySurface)))
            return kDDResultSurfaceFail;
        if (CheckDXError("GetAttachedSurface", mPrimarySurface->GetAttachedBackBuffer(mSecondarySurface)))
            return kDDResultSurfaceFail;
        // Only the screen rect is drawn later, so both buffers are cleared to leave black bars at
        // the sides.
        if (mIsWidescreen)
        {
            ClearSurface(mPrimarySurface);
            ClearSurface(mSecondarySurface);
        }
        if (CheckDXError("CreateSurface FullScreen DrawSurface", CreateSurface(aDrawDesc, mDrawSurface)))
            return kDDResultSurfaceFail;
        if (CheckDXError("CreateClipper FullScreen", mDD->CreateClipper(aClipper)))
            return kDDResultFail;
        // The clipper is attached only if it accepted the window; this code's reference is
        // released either way.
        if (!DisplayFailed(aClipper->SetWindow(theWindow)))
            mPrimarySurface->SetClipper(aClipper);
        ReleaseObject(aClipper);
        // When the application forbids flips, the GDI surface is brought to the front and Redraw
        // blits instead.
        if (mApp != nullptr && !mApp->mAllowFullScreenFlip)
            mDD->FlipToGDISurface();
    }
    else
    {
        // The minimum aspect is printed only; nothing below uses it.
        Ratio aHackAspect = mApp != nullptr ? mApp->mMinAspect : mAspect;
        DebugPrint(L"Hack aspect is                   [%2d:%2d]\n", aHackAspect.mNumerator, aHackAspect.mDenominator);
        DebugPrint(L"Window is            %4lu x %4lu [%2d:%2d]\n", AsLong(mDisplayWidth), AsLong(mDisplayHeight),
                   mDisplayAspect.mNumerator, mDisplayAspect.mDenominator);
        mDD->SetCooperativeLevel(theWindow, kCooperativeNormal);

        SurfaceDesc aPrimaryDesc;
        aPrimaryDesc.mCaps = kSurfacePrimary | (mIs3D ? kSurface3DDevice : 0u);
        aResult = CreateSurface(aPrimaryDesc, mPrimarySurface);
        // A rejected pixel format gets its own code, so the caller can tell an unusable desktop
        // depth from other surface failures.
        if (aResult == kDisplayErrInvalidPixelFormat)
        {
            CheckDXError("CreateSurface Windowed Primary", aResult);
            return kDDResultInvalidColorDepth;
        }
        if (CheckDXError("CreateSurface Windowed Primary", aResult))
            return kDDResultSurfaceFail;
        if (CheckDXError("CreateSurface Windowed DrawSurface", CreateSurface(aDrawDesc, mDrawSurface)))
            return kDDResultSurfaceFail;
        if (CheckDXError("CreateClipper Windowed", mDD->CreateClipper(aClipper)))
            return kDDResultFail;
        if (!DisplayFailed(aClipper->SetWindow(theWindow)))
            mPrimarySurface->SetClipper(aClipper);
        ReleaseObject(aClipper);
    }
    DebugPrint(L"Draw buffer is       %4lu x %4lu [%2d:%2d]\n", AsLong(mWidth), AsLong(mHeight), mAspect.mNumerator,
               mAspect.mDenominator);

    // An unknown or low rate becomes 60 and one above 100 becomes 100; mRefreshClamped records
    // either case. At 75 Hz a frame lasts 1000 / 75 = 13 ms; at 60 it lasts 16 ms.
    uint32_t aHz = 0;
    bool aKnown = !DisplayFailed(mDD->GetMonitorFrequency(aHz));
    mRefreshClamped = false;
    if (!aKnown || aHz < 60)
    {
        mRefreshRate = 60;
        mRefreshClamped = true;
    }
    else if (aHz > 100)
    {
        mRefreshRate = 100;
        mRefreshClamped = true;
    }
    else
        mRefreshRate = aHz;
    mMillisecondsPerFrame = 1000 / mRefreshRate;

    // Both cursor surfaces live in system memory at the cursor size and are wrapped in images so
    // they can be drawn like any other.
    SurfaceDesc aCursorDesc;
    aCursorDesc.mCaps = kSurfaceOffscreenPlain | kSurfaceSystemMemory;
    aCursorDesc.mWidth = mCursorWidth;
    aCursorDesc.mHeight = mCursorHeight;
    if (CheckDXError("CreateSurface OldCursorArea", CreateSurface(aCursorDesc, mOldCursorArea)))
        return kDDResultSurfaceFail;
    if (CheckDXError("CreateSurface NewCursorArea", CreateSurface(aCursorDesc, mNewCursorArea)))
        return kDDResultSurfaceFail;
    mOldCursorAreaImage = new DDImage(this);
    mOldCursorAreaImage->SetSurface(mOldCursorArea);
    mOldCursorAreaImage->SetImageMode(false, false);
    mNewCursorAreaImage = new DDImage(this);
    mNewCursorAreaImage->SetSurface(mNewCursorArea);
    mNewCursorAreaImage->SetImageMode(false, false);

    // A failure here returns with the surfaces made and mInitialized false; the next Init or the
    // destructor releases them through Cleanup.
    if (mPrimarySurface != nullptr)
    {
        SurfaceInfo anInfo;
        mPrimarySurface->GetInfo(anInfo);
        if (!ReadPixelFormat(anInfo))
            return kDDResultInvalidColorDepth;
        SetNativeDisplay(this);
    }

    // Called after the draw surface exists, so the screen image binds to a real surface.
    SetVideoOnlyDraw(mVideoOnlyDraw);

    if (mIs3D)
    {
        std::string anError;
        // The 3-D device is made at the full draw size; any failure leaves its reason in
        // gD3DErrorText for mErrorString.
        std::unique_ptr<Device3D> aDevice = Make3DDevice(mWidth, mHeight, &anError);
        if (aDevice == nullptr)
            gD3DErrorText = "CreateDevice IID_IDirect3DHALDevice: " + anError;
        if (aDevice == nullptr || !mD3DInterface->InitWithDevice(this, std::move(aDevice)))
        {
            mErrorString = "3D init error: " + gD3DErrorText;
            return kDDResultD3DFail;
        }
        Adapter3DInfo anAdapter = mD3DInterface->GetDevice()->GetAdapterInfo();
        DebugPrint(L"3-D drawing on %s (%s)\n", anAdapter.mDescription.c_str(), anAdapter.mDriver.c_str());
    }

    mInitialized = true;
    return kDDResultOk;
}

// Returns false when not initialized, when a present fails or when 3-D drawing is dropped; an
// empty dirty area counts as success.
bool DDInterface::Redraw(const Rect* theDirty)
{
    std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
    if (!mInitialized)
        return false;

    mInRedraw = true;
    if (mIs3D)
    {
        // Error text recorded earlier switches this display to software drawing for good, and this
        // frame is not shown.
        if (!gD3DErrorText.empty())
        {
            mIs3D = false;
            mInRedraw = false;
            return false;
        }
        mD3DInterface->Flush();
        // The picture is the device's target: it is shown as it is.
        mCursorX = mNextCursorX.load();
        mCursorY = mNextCursorY.load();
        bool aShown = mD3DInterface->Present();
        if (!aShown)
        {
            mErrorString = "3-D present: " + gD3DErrorText;
            mIs3D = false;
        }
        mInRedraw = false;
        return aShown;
    }
    // Software drawing on the screen image since the last present goes into
    // the surface now.
    if (mScreenImage != nullptr)
        mScreenImage->FlushToSurface();

    SurfaceRect aSrc;
    SurfaceRect aDest;
    uint32_t aFlags = kBltWait;
    // A dirty rect is used only without widescreen, which must stretch the whole frame. Dirty
    // (-10,-10,50,50) on 800 x 600 clips to (0,0,40,40), which becomes both source and
    // destination.
    if (theDirty != nullptr && !mIsWidescreen)
    {
        // Only the part of the dirty area that lies on the draw surface; an
        // area off the surface leaves nothing to present.
        Rect aDirty = theDirty->Intersection(Rect(0, 0, mWidth, mHeight));
        if (aDirty.mWidth <= 0 || aDirty.mHeight <= 0)
        {
            mInRedraw = false;
            return true;
        }
        aSrc = SurfaceRect{aDirty.mX, aDirty.mY, aDirty.mX + aDirty.mWidth, aDirty.mY + aDirty.mHeight};
        aDest = aSrc;
    }
    else
    {
        aSrc = SurfaceRect{0, 0, mWidth, mHeight};
        aDest = SurfaceRect{mScreenRect.mX, mScreenRect.mY, mScreenRect.mX + mScreenRect.mWidth,
                            mScreenRect.mY + mScreenRect.mHeight};
        if (mIsWidescreen)
            aFlags |= kBltArithStretch;
    }
    int32_t anOriginX = 0;
    int32_t anOriginY = 0;
    // In a window, the primary covers the whole screen, so the destination is moved to the
    // window's client origin.
    if (mIsWindowed)
        mDD->GetClientOrigin(mHWnd, anOriginX, anOriginY);
    aDest.mLeft += anOriginX;
    aDest.mRight += anOriginX;
    aDest.mTop += anOriginY;
    aDest.mBottom += anOriginY;

    // A screen image locked across the present (a frame-long lock) lets go of
    // its surface for the copy and takes it again afterwards.
    DDImage* aHeld = mScreenImage != nullptr && mScreenImage->mLockCount > 0 && mScreenImage->mSurface != nullptr
                         ? mScreenImage
                         : nullptr;
    if (aHeld != nullptr)
        aHeld->mSurface->Unlock();

    // Waits for drawing into the draw surface to finish.
    SurfaceLock aWait;
    // A read-only lock with kLockWait returns only once pending drawing into the surface is done;
    // it is released at once.
    if (!DisplayFailed(mDrawSurface->Lock(aWait, kLockWait | kLockReadOnly)))
        mDrawSurface->Unlock();

    bool aFailed;
    if (mIsWindowed)
    {
        mCursorX = mNextCursorX.load();
        mCursorY = mNextCursorY.load();
        // Under video-only drawing the screen image draws into the secondary surface, so that
        // surface is the source.
        Surface* aSource = mVideoOnlyDraw && mSecondarySurface != nullptr ? mSecondarySurface : mDrawSurface;
        aFailed = CheckDXError("Redraw Windowed", mPrimarySurface->Blt(&aDest, aSource, &aSrc, aFlags));
    }
    else if ((mApp == nullptr || (mApp->mAllowFullScreenFlip && !mApp->mInSystemDialog)))
    {
        // After a flip the back buffer holds an older picture, so it gets the
        // whole frame, not just the dirty area.
        if (!mVideoOnlyDraw)
        {
            SurfaceRect aWhole{0, 0, mWidth, mHeight};
            SurfaceRect aPresentation{mScreenRect.mX, mScreenRect.mY, mScreenRect.mX + mScreenRect.mWidth,
                                      mScreenRect.mY + mScreenRect.mHeight};
            mSecondarySurface->Blt(&aPresentation, mDrawSurface, &aWhole, aFlags);
        }
        mCursorX = mNextCursorX.load();
        mCursorY = mNextCursorY.load();
        // Flipping is also used when there is no application at all.
        aFailed = CheckDXError("Redraw FullScreen Flip", mPrimarySurface->Flip(kLockWait));
    }
    else
        aFailed = CheckDXError("Redraw FullScreen Blt", mPrimarySurface->Blt(&aDest, mDrawSurface, &aSrc, aFlags));

    if (aHeld != nullptr)
        aHeld->mSurface->Lock(aHeld->mLockedSurfaceDesc, kLockWait);

    mInRedraw = false;
    return !aFailed;
}

// Safe to repeat, since each pointer is nulled. Cursor images are deleted before their surfaces
// are released, and the device returns to normal cooperation before it is released.
void DDInterface::Cleanup()
{
    std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
    mInitialized = false;
    if (mD3DInterface != nullptr)
        mD3DInterface->Cleanup();
    delete mOldCursorAreaImage;
    mOldCursorAreaImage = nullptr;
    delete mNewCursorAreaImage;
    mNewCursorAreaImage = nullptr;
    ReleaseObject(mOldCursorArea);
    ReleaseObject(mNewCursorArea);
    // The screen image lives as long as the display: whoever holds it (the
    // widget manager, a drawing context) keeps a valid image; it only lets
    // go of its surface here and takes the new one in SetVideoOnlyDraw.
    if (mScreenImage != nullptr)
    {
        if (mScreenImage->mD3DData != nullptr)
            Remove3DData(mScreenImage);
        mScreenImage->SetSurface(nullptr);
    }
    ReleaseObject(mDrawSurface);
    ReleaseObject(mSecondarySurface);
    ReleaseObject(mPrimarySurface);
    if (mDD != nullptr)
    {
        mDD->SetCooperativeLevel(mHWnd, kCooperativeNormal);
        ReleaseObject(mDD);
    }
}

// Video-only drawing needs a secondary surface. Fullscreen already has the back buffer; a window
// gets a new offscreen video surface, and if that fails drawing falls back to the draw surface.
// The screen image is made once and only rebound here.
void DDInterface::SetVideoOnlyDraw(bool videoOnly)
{
    std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
    mVideoOnlyDraw = videoOnly;
    if (mVideoOnlyDraw && mSecondarySurface == nullptr)
    {
        SurfaceDesc aDesc;
        aDesc.mCaps = kSurfaceOffscreenPlain | kSurfaceVideoMemory;
        aDesc.mWidth = mWidth;
        aDesc.mHeight = mHeight;
        if (DisplayFailed(CreateSurface(aDesc, mSecondarySurface)))
        {
            mSecondarySurface = nullptr;
            mVideoOnlyDraw = false;
        }
    }
    if (mScreenImage == nullptr)
        mScreenImage = new DDImage(this);
    Surface* aSurface = mVideoOnlyDraw ? mSecondarySurface : mDrawSurface;
    mScreenImage->SetSurface(aSurface);
    mScreenImage->mVideoOnly = mVideoOnlyDraw;
    mScreenImage->mVideoMemory = mVideoOnlyDraw;
    mScreenImage->SetImageMode(false, false);
}

// Images registered here are stripped of their surfaces and cut loose from the display when it is
// destroyed.
void DDInterface::AddImage(DDImage* theImage)
{
    std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
    mDDImageSet.insert(theImage);
}

void DDInterface::RemoveImage(DDImage* theImage)
{
    std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
    mDDImageSet.erase(theImage);
}

// Does nothing when there is no 3-D interface.
void DDInterface::Remove3DData(MemoryImage* theImage)
{
    if (mD3DInterface != nullptr)
        mD3DInterface->RemoveTextureData(theImage);
}

// Returns false when there is no 3-D interface or the copy fails.
bool DDInterface::CopyTextureToPixels(MemoryImage* theImage)
{
    return mD3DInterface != nullptr && mD3DInterface->CopyTextureToPixels(theImage);
}

// Returns whether the cursor image changed; setting the same image again returns false.
bool DDInterface::SetCursorImage(Image* theImage)
{
    std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
    if (theImage == mCursorImage)
        return false;
    mCursorImage = theImage;
    return true;
}

// The next position is always stored. During a redraw the method returns without taking the lock,
// and Redraw picks the value up before presenting; otherwise it sets the shown position under the
// lock.
void DDInterface::SetCursorPos(int theX, int theY)
{
    mNextCursorX = theX;
    mNextCursorY = theY;
    if (mInRedraw)
        return;
    std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
    mCursorX = theX;
    mCursorY = theY;
}

void DDInterface::RestoreDisplayMode()
{
    std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
    if (mDD != nullptr)
        mDD->RestoreDisplayMode();
}

void DDInterface::FlipToGDISurface()
{
    std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
    if (mDD != nullptr)
        mDD->FlipToGDISurface();
}

// Both values come back as zero when there is no device.
void DDInterface::GetAvailableVidMem(uint32_t& theTotal, uint32_t& theFree)
{
    std::lock_guard<std::recursive_mutex> aLock(GetCritSect());
    theTotal = 0;
    theFree = 0;
    if (mDD != nullptr)
        mDD->GetAvailableVideoMemory(theTotal, theFree);
}

} // namespace Vorn
