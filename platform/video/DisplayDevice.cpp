/*
 * Implements the display device and the process-wide state its tests use. One mutex-guarded global
 * block holds the back-end selection, the memory machine's config, one fault slot per DisplayOp,
 * and the present and live-surface counters; back ends and surfaces reach it through
 * TakeDisplayFault, CountMemoryPresent and AdjustLiveSurfaceCount. DisplayDevice enforces its own
 * rules (cooperative level, mode bounds, one primary at a time, the video-memory budget) and hands
 * desktop, full-screen and presenting work to a DisplayBackendImpl that it owns and deletes.
 * SurfaceCreated and SurfaceDestroyed keep the list of live surfaces and the video-byte tally
 * under mSurfaceLock, and mode changes mark surfaces lost through that list. SetCooperativeLevel
 * must succeed before a primary can be made, and the exclusive level is needed before
 * SetDisplayMode.
 */
#include "platform/video/DisplayDevice.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/os/Shell.h"
#include "platform/video/DisplayBackend.h"
#include "platform/window/Window.h"

namespace Vorn::Platform
{

namespace
{

// Upper bound for each side in SetDisplayMode and for off-screen surfaces; a primary takes its
// size from the mode or the back end and is not checked against it.
constexpr int32_t kMaxSurfaceDimension = 16384;

// mCalls counts every TakeDisplayFault call for the op, whether armed or not; mArmed and mFault
// decide which of those calls fail.
struct FaultSlot
{
    bool mArmed = false;
    DisplayFault mFault;
    int32_t mCalls = 0;
};

// Every field is read and written under mMutex, except that GetMemoryDisplayConfig returns mConfig
// by reference.
struct DisplayGlobals
{
    std::mutex mMutex;
    DisplayBackend mSelected = DisplayBackend::Default;
    MemoryDisplayConfig mConfig;
    std::array<FaultSlot, size_t(DisplayOp::Count)> mFaults;
    int32_t mPresents = 0;
    int32_t mLiveSurfaces = 0;
};

DisplayGlobals& Globals()
{
    // A function-local static is built on first use, so callers at any point of static
    // initialisation see a constructed block.
    static DisplayGlobals theGlobals;
    return theGlobals;
}

DisplayBackend BackendFromEnvironment()
{
    // Only an exact "memory" or "sdl" decides; any other value falls through to the headless check
    // and then to SDL.
    if (const char* aName = std::getenv("VORN_DISPLAY"))
    {
        if (std::strcmp(aName, "memory") == 0)
            return DisplayBackend::Memory;
        if (std::strcmp(aName, "sdl") == 0)
            return DisplayBackend::Sdl;
    }
    if (IsHeadlessRun())
        return DisplayBackend::Memory;
    return DisplayBackend::Sdl;
}

} // namespace

// ---------------------------------------------------------------------------
// Process-wide selection, configuration and test hooks

void SelectDisplayBackend(DisplayBackend theBackend)
{
    std::lock_guard<std::mutex> aLock(Globals().mMutex);
    Globals().mSelected = theBackend;
}

DisplayBackend GetSelectedDisplayBackend()
{
    DisplayBackend aSelected;
    {
        std::lock_guard<std::mutex> aLock(Globals().mMutex);
        aSelected = Globals().mSelected;
    }
    // The lock is dropped before the environment is read, and Default is resolved again on every
    // call, so changing the environment changes later results.
    return aSelected == DisplayBackend::Default ? BackendFromEnvironment() : aSelected;
}

void ResetMemoryDisplay(const MemoryDisplayConfig& theConfig)
{
    std::lock_guard<std::mutex> aLock(Globals().mMutex);
    Globals().mConfig = theConfig;
    // Unlike ClearDisplayFaults, this also zeroes each slot's call counter.
    Globals().mFaults = {};
    Globals().mPresents = 0;
}

const MemoryDisplayConfig& GetMemoryDisplayConfig()
{
    return Globals().mConfig;
}

void InjectDisplayFault(DisplayOp theOp, const DisplayFault& theFault)
{
    // Count and any larger value are ignored rather than indexing past the array.
    if (theOp >= DisplayOp::Count)
        return;
    std::lock_guard<std::mutex> aLock(Globals().mMutex);
    FaultSlot& aSlot = Globals().mFaults[size_t(theOp)];
    aSlot.mArmed = true;
    // The call counter is kept, so mSkip counts calls since the last reset, not since this
    // injection: with three calls made and mSkip 2, the next call already fails.
    aSlot.mFault = theFault;
}

void ClearDisplayFaults()
{
    std::lock_guard<std::mutex> aLock(Globals().mMutex);
    // Only disarms; the call counters keep running.
    for (FaultSlot& aSlot : Globals().mFaults)
        aSlot.mArmed = false;
}

int32_t GetDisplayOpCount(DisplayOp theOp)
{
    if (theOp >= DisplayOp::Count)
        return 0;
    std::lock_guard<std::mutex> aLock(Globals().mMutex);
    return Globals().mFaults[size_t(theOp)].mCalls;
}

int32_t GetMemoryPresentCount()
{
    std::lock_guard<std::mutex> aLock(Globals().mMutex);
    return Globals().mPresents;
}

int32_t GetLiveSurfaceCount()
{
    std::lock_guard<std::mutex> aLock(Globals().mMutex);
    return Globals().mLiveSurfaces;
}

DisplayResult TakeDisplayFault(DisplayOp theOp)
{
    std::lock_guard<std::mutex> aLock(Globals().mMutex);
    FaultSlot& aSlot = Globals().mFaults[size_t(theOp)];
    // The call is counted before the decision, so calls that fail are counted too.
    int32_t aCall = aSlot.mCalls++;
    if (!aSlot.mArmed || aCall < aSlot.mFault.mSkip)
        return kDisplayOk;
    // Example: mSkip 2 and mTimes 1 let calls 0 and 1 pass, fail call 2 and pass calls from 3 on;
    // with mTimes negative, every call from 2 on fails.
    if (aSlot.mFault.mTimes >= 0 && aCall >= aSlot.mFault.mSkip + aSlot.mFault.mTimes)
        return kDisplayOk;
    return aSlot.mFault.mResult;
}

void CountMemoryPresent()
{
    std::lock_guard<std::mutex> aLock(Globals().mMutex);
    ++Globals().mPresents;
}

void AdjustLiveSurfaceCount(int32_t theDelta)
{
    std::lock_guard<std::mutex> aLock(Globals().mMutex);
    Globals().mLiveSurfaces += theDelta;
}

PixelFormat PixelFormatForDepth(int32_t theDepth, bool theSixteenBitIs555)
{
    switch (theDepth)
    {
    case 8:
        return PixelFormat::Indexed8();
    // 15 always maps to 5-5-5; only 16 follows the flag. Any depth not listed, 32 included, gives
    // Xrgb32.
    case 15:
        return PixelFormat::Rgb555();
    case 16:
        return theSixteenBitIs555 ? PixelFormat::Rgb555() : PixelFormat::Rgb565();
    case 24:
        return PixelFormat::Rgb24();
    default:
        return PixelFormat::Xrgb32();
    }
}

// ---------------------------------------------------------------------------
// Clipper

Clipper::Clipper(DisplayDevice* theDevice) : mDevice(theDevice)
{
    // The clipper holds a reference on the device, so the device lives at least as long as the
    // clipper.
    mDevice->AddRef();
}

Clipper::~Clipper()
{
    mDevice->Release();
}

DisplayResult Clipper::SetWindow(Window* theWindow)
{
    DisplayResult aFault = mDevice->CheckFault(DisplayOp::ClipperSetWindow);
    if (DisplayFailed(aFault))
        return aFault;
    // Reached only after the fault check passes, so a failed call leaves the earlier window in
    // place.
    mWindow = theWindow;
    return kDisplayOk;
}

// ---------------------------------------------------------------------------
// Device

DisplayResult DisplayDevice::Create(DisplayDevice*& theDevice)
{
    return Create(GetSelectedDisplayBackend(), theDevice);
}

DisplayResult DisplayDevice::Create(DisplayBackend theBackend, DisplayDevice*& theDevice)
{
    // Cleared first so the out-parameter is null on every failure path.
    theDevice = nullptr;
    if (theBackend == DisplayBackend::Default)
        theBackend = GetSelectedDisplayBackend();
    DisplayBackendImpl* anImpl = nullptr;
    if (theBackend == DisplayBackend::Memory)
    {
        // Injected Create failures apply only to the memory back end and are checked before that
        // back end is made.
        DisplayResult aFault = TakeDisplayFault(DisplayOp::Create);
        if (DisplayFailed(aFault))
            return aFault;
        anImpl = CreateMemoryBackend();
    }
    else
        anImpl = CreateSdlBackend();
    if (anImpl == nullptr)
        return kDisplayErrGeneric;
    theDevice = new DisplayDevice(theBackend, anImpl);
    return kDisplayOk;
}

DisplayDevice::DisplayDevice(DisplayBackend theKind, DisplayBackendImpl* theImpl)
    : mBackendKind(theKind), mImpl(theImpl)
{
}

DisplayDevice::~DisplayDevice()
{
    // Full screen is left while the back end still exists, before it is deleted.
    if (mModeSet)
        mImpl->LeaveFullScreen(mWindow);
    delete mImpl;
}

DisplayResult DisplayDevice::CheckFault(DisplayOp theOp) const
{
    // SDL devices neither count nor fail ops, so the op counters never move for them.
    if (mBackendKind != DisplayBackend::Memory)
        return kDisplayOk;
    return TakeDisplayFault(theOp);
}

DisplayResult DisplayDevice::SetCooperativeLevel(Window* theWindow, uint32_t theLevel)
{
    // The fault check comes before validation, so even an invalid level counts as a call.
    DisplayResult aFault = CheckFault(DisplayOp::SetCooperativeLevel);
    if (DisplayFailed(aFault))
        return aFault;
    if (theLevel != kCooperativeNormal && theLevel != kCooperativeExclusiveFullScreen)
        return kDisplayErrInvalidParams;
    // A null window is refused for exclusive mode only when the back end needs a real window.
    if (theLevel == kCooperativeExclusiveFullScreen && theWindow == nullptr && mImpl->NeedsWindow())
        return kDisplayErrNoHwnd;
    // Runs before mWindow changes, so LeaveFullScreen is given the window the mode was entered on.
    if (theLevel == kCooperativeNormal && mModeSet)
        RestoreDisplayMode();
    mWindow = theWindow;
    mImpl->SetWindow(theWindow);
    mLevel = theLevel;
    mLevelSet = true;
    return kDisplayOk;
}

DisplayResult DisplayDevice::SetDisplayMode(int32_t theWidth, int32_t theHeight, int32_t theDepth)
{
    DisplayResult aFault = CheckFault(DisplayOp::SetDisplayMode);
    if (DisplayFailed(aFault))
        return aFault;
    // mLevel starts as normal, so this needs an earlier exclusive SetCooperativeLevel.
    if (mLevel != kCooperativeExclusiveFullScreen)
        return kDisplayErrNoExclusiveMode;
    if (theWidth <= 0 || theHeight <= 0 || theWidth > kMaxSurfaceDimension || theHeight > kMaxSurfaceDimension ||
        !mImpl->SupportsDepth(theDepth))
        return kDisplayErrInvalidMode;
    // If entering fails, mModeSet, mMode and the surfaces are left exactly as they were.
    DisplayResult aResult = mImpl->EnterFullScreen(mWindow, theWidth, theHeight);
    if (DisplayFailed(aResult))
        return aResult;
    mModeSet = true;
    mMode.mWidth = theWidth;
    mMode.mHeight = theHeight;
    // Example: depth 16 with SixteenBitIs555 false gives Rgb565, and depth 15 gives Rgb555 either
    // way.
    mMode.mFormat = PixelFormatForDepth(theDepth, mImpl->SixteenBitIs555());
    // Primary, back-buffer and video-memory surfaces are marked lost; system-memory surfaces keep
    // their contents.
    LoseSurfaces(false);
    return kDisplayOk;
}

DisplayResult DisplayDevice::RestoreDisplayMode()
{
    // With no mode set this succeeds without touching the back end or losing any surface.
    if (!mModeSet)
        return kDisplayOk;
    mImpl->LeaveFullScreen(mWindow);
    mModeSet = false;
    LoseSurfaces(false);
    return kDisplayOk;
}

DisplayResult DisplayDevice::GetDisplayMode(DisplayModeInfo& theMode) const
{
    theMode = mModeSet ? mMode : mImpl->GetDesktop();
    return kDisplayOk;
}

DisplayModeInfo DisplayDevice::GetDesktopMode() const
{
    return mImpl->GetDesktop();
}

PixelFormat DisplayDevice::CurrentFormat() const
{
    return mModeSet ? mMode.mFormat : mImpl->GetDesktop().mFormat;
}

DisplayResult DisplayDevice::CreateSurface(const SurfaceDesc& theDesc, Surface*& theSurface)
{
    theSurface = nullptr;
    try
    {
        if ((theDesc.mCaps & kSurfacePrimary) != 0)
        {
            // The fault check precedes every rule check, so an injected failure wins over
            // kDisplayErrNoCooperativeLevelSet.
            DisplayResult aFault = CheckFault(DisplayOp::CreatePrimary);
            if (DisplayFailed(aFault))
                return aFault;
            if (!mLevelSet)
                return kDisplayErrNoCooperativeLevelSet;
            {
                // The lock is held only to read mPrimary; the new primary is recorded after it has
                // been built.
                std::lock_guard<std::mutex> aLock(mSurfaceLock);
                if (mPrimary != nullptr)
                    return kDisplayErrPrimaryExists;
            }
            // A chain is asked for by a flip or complex cap, or by any back-buffer count above
            // zero, and exactly one back buffer is accepted.
            bool aChain = (theDesc.mCaps & (kSurfaceFlip | kSurfaceComplex)) != 0 || theDesc.mBackBufferCount > 0;
            if (aChain && mLevel != kCooperativeExclusiveFullScreen)
                return kDisplayErrNoExclusiveMode;
            if (aChain && theDesc.mBackBufferCount != 1)
                return kDisplayErrInvalidParams;
            int32_t aWidth = 0;
            int32_t aHeight = 0;
            if (mModeSet)
            {
                aWidth = mMode.mWidth;
                aHeight = mMode.mHeight;
            }
            else
                mImpl->GetWindowedPrimarySize(mWindow, aWidth, aHeight);
            // Zero or negative means the back end does not know a size, for example with no
            // window.
            if (aWidth <= 0 || aHeight <= 0)
                return kDisplayErrGeneric;
            // Of the requested caps, only the 3-D cap is kept; flip and complex are set again only
            // for a chain.
            uint32_t aCaps = kSurfacePrimary | kSurfaceVideoMemory | (theDesc.mCaps & kSurface3DDevice);
            if (aChain)
                aCaps |= kSurfaceFlip | kSurfaceComplex;
            Surface* aPrimary = new Surface(this, aWidth, aHeight, CurrentFormat(), aCaps);
            // The back buffer has the primary's size and format, loses the primary cap, gains the
            // back-buffer cap and hangs off mBackBuffer.
            if (aChain)
                aPrimary->mBackBuffer = new Surface(this, aWidth, aHeight, CurrentFormat(),
                                                    (aCaps & ~kSurfacePrimary) | kSurfaceBackBuffer);
            {
                std::lock_guard<std::mutex> aLock(mSurfaceLock);
                mPrimary = aPrimary;
            }
            theSurface = aPrimary;
            return kDisplayOk;
        }

        // Off-screen surfaces need no cooperative level; they default to system memory unless
        // video memory is asked for.
        bool aVideo = (theDesc.mCaps & kSurfaceVideoMemory) != 0;
        DisplayResult aFault = CheckFault(aVideo ? DisplayOp::CreateVideoSurface : DisplayOp::CreateSystemSurface);
        if (DisplayFailed(aFault))
            return aFault;
        if (aVideo && (theDesc.mCaps & kSurfaceSystemMemory) != 0)
            return kDisplayErrInvalidParams;
        if (theDesc.mWidth <= 0 || theDesc.mHeight <= 0 || theDesc.mWidth > kMaxSurfaceDimension ||
            theDesc.mHeight > kMaxSurfaceDimension)
            return kDisplayErrInvalidParams;
        // Whatever the format's origin, only bit counts of 8, 16, 24 and 32 pass.
        PixelFormat aFormat = theDesc.mHasFormat ? theDesc.mFormat : CurrentFormat();
        if (aFormat.mBitCount != 8 && aFormat.mBitCount != 16 && aFormat.mBitCount != 24 && aFormat.mBitCount != 32)
            return kDisplayErrInvalidPixelFormat;
        uint32_t aCaps = (theDesc.mCaps & (kSurfaceOffscreenPlain | kSurface3DDevice)) |
                         (aVideo ? kSurfaceVideoMemory : kSurfaceSystemMemory);
        if (aVideo)
        {
            std::lock_guard<std::mutex> aLock(mSurfaceLock);
            // Rows are rounded up to 8 bytes: 100 pixels at 3 bytes give 300, rounded to 304,
            // times the height. Only this check uses the estimate; SurfaceCreated raises the tally
            // by the surface's real buffer size.
            uint64_t aBytes = ((uint64_t(theDesc.mWidth) * aFormat.BytesPerPixel() + 7) & ~uint64_t(7)) * uint64_t(theDesc.mHeight);
            if (mVideoBytesUsed + aBytes > mImpl->GetVideoMemory())
                return kDisplayErrOutOfVideoMemory;
        }
        theSurface = new Surface(this, theDesc.mWidth, theDesc.mHeight, aFormat, aCaps);
        return kDisplayOk;
    }
    catch (const std::bad_alloc&)
    {
        // Any std::bad_alloc from the allocations above ends here, with theSurface still null.
        return kDisplayErrOutOfMemory;
    }
}

DisplayResult DisplayDevice::CreateClipper(Clipper*& theClipper)
{
    theClipper = nullptr;
    DisplayResult aFault = CheckFault(DisplayOp::CreateClipper);
    if (DisplayFailed(aFault))
        return aFault;
    theClipper = new Clipper(this);
    return kDisplayOk;
}

DisplayResult DisplayDevice::GetMonitorFrequency(uint32_t& theHz)
{
    // Zeroed first so callers see 0 on failure.
    theHz = 0;
    DisplayResult aFault = CheckFault(DisplayOp::GetMonitorFrequency);
    if (DisplayFailed(aFault))
        return aFault;
    return mImpl->GetMonitorFrequency(mWindow, theHz);
}

DisplayResult DisplayDevice::GetAvailableVideoMemory(uint32_t& theTotal, uint32_t& theFree)
{
    std::lock_guard<std::mutex> aLock(mSurfaceLock);
    uint64_t aTotal = mImpl->GetVideoMemory();
    // Free is clamped at 0 when the tally exceeds the total.
    uint64_t aFree = aTotal > mVideoBytesUsed ? aTotal - mVideoBytesUsed : 0;
    // Values beyond 32 bits saturate: 8 GiB of video memory reports 0xFFFFFFFF.
    theTotal = uint32_t(std::min<uint64_t>(aTotal, 0xFFFFFFFFu));
    theFree = uint32_t(std::min<uint64_t>(aFree, 0xFFFFFFFFu));
    return kDisplayOk;
}

DisplayResult DisplayDevice::FlipToGDISurface()
{
    // Always succeeds, with no fault check and no call counted.
    return kDisplayOk;
}

void DisplayDevice::GetClientOrigin(Window* theWindow, int32_t& theX, int32_t& theY) const
{
    theX = 0;
    theY = 0;
    // A full-screen window covers the screen from its corner.
    if (mLevel == kCooperativeExclusiveFullScreen)
        return;
    mImpl->GetClientOrigin(theWindow, theX, theY);
}

bool DisplayDevice::ClientRectOf(Window* theWindow, SurfaceRect& theRect) const
{
    // Forwarded as is; unlike GetClientOrigin, the full-screen level is not checked here.
    return mImpl->GetClientRect(theWindow, theRect);
}

void* DisplayDevice::GetNativeRenderer() const
{
    return mImpl->GetNativeRenderer();
}

std::shared_ptr<RenderContext> DisplayDevice::GetRenderContext()
{
    return mImpl->GetRenderContext();
}

void DisplayDevice::PrimaryChanged(Surface* thePrimary)
{
    {
        std::lock_guard<std::mutex> aLock(mSurfaceLock);
        // Only the device's current primary is shown; a surface that is no longer primary is
        // ignored.
        if (thePrimary != mPrimary)
            return;
    }
    // The surface lock has been released, so the back end presents without holding it.
    mImpl->Present(mWindow, thePrimary->mMemory.data(), thePrimary->mPitch, thePrimary->mWidth,
                   thePrimary->mHeight, thePrimary->mFormat);
}

void DisplayDevice::SurfaceCreated(Surface* theSurface)
{
    std::lock_guard<std::mutex> aLock(mSurfaceLock);
    mSurfaces.push_back(theSurface);
    // Only off-screen video surfaces count against the budget; the primary and back buffer are
    // left out, as CreateSurface never checks them.
    if ((theSurface->mCaps & kSurfaceVideoMemory) != 0 && (theSurface->mCaps & kSurfacePrimary) == 0 &&
        (theSurface->mCaps & kSurfaceBackBuffer) == 0)
        mVideoBytesUsed += theSurface->mMemory.size();
    AdjustLiveSurfaceCount(1);
}

void DisplayDevice::SurfaceDestroyed(Surface* theSurface)
{
    std::lock_guard<std::mutex> aLock(mSurfaceLock);
    auto anIt = std::find(mSurfaces.begin(), mSurfaces.end(), theSurface);
    // A surface missing from the list is ignored.
    if (anIt != mSurfaces.end())
        mSurfaces.erase(anIt);
    if ((theSurface->mCaps & kSurfaceVideoMemory) != 0 && (theSurface->mCaps & kSurfacePrimary) == 0 &&
        (theSurface->mCaps & kSurfaceBackBuffer) == 0)
        mVideoBytesUsed -= std::min<uint64_t>(mVideoBytesUsed, theSurface->mMemory.size());
    bool aPrimaryGone = mPrimary == theSurface;
    if (aPrimaryGone)
        mPrimary = nullptr;
    // The global mutex is taken while mSurfaceLock is held, so the lock order is device first,
    // then globals.
    AdjustLiveSurfaceCount(-1);
    if (aPrimaryGone)
        mImpl->PrimaryGone();
}

void DisplayDevice::LoseSurfaces(bool theSystemToo)
{
    std::lock_guard<std::mutex> aLock(mSurfaceLock);
    for (Surface* aSurface : mSurfaces)
        if (theSystemToo || (aSurface->mCaps & (kSurfacePrimary | kSurfaceVideoMemory | kSurfaceBackBuffer)) != 0)
            aSurface->mLost = true;
}

void LoseDisplaySurfaces(DisplayDevice* theDevice)
{
    // A null device is ignored; system-memory surfaces are never marked lost by this hook.
    if (theDevice != nullptr)
        theDevice->LoseSurfaces(false);
}

} // namespace Vorn::Platform
