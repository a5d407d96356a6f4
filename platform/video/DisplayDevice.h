#pragma once
// The display device: the object that owns the screen. It sets the
// cooperation with the window (windowed or exclusive full screen), sets and
// restores display modes, and makes surfaces (Surface.h) and clippers; what
// is copied or flipped onto its primary surface is shown.
//
// Two back ends:
// - memory: headless. The "desktop" is a configured size and depth (any of
//   8, 15/16, 24 or 32 bits), the primary surface is plain memory and each
//   present is counted. Failures of any operation can be injected, so that
//   every failure path of the callers can be tested.
// - SDL: a real window. The primary surface is the window's client area (in
//   full screen the display mode's size, scaled to the screen with bars);
//   presenting uploads the primary surface into a streaming texture and
//   shows it. Only the main thread may use this back end.
//
// Which back end DisplayDevice::Create makes is chosen by
// SelectDisplayBackend; by default the environment decides: VORN_DISPLAY
// "memory" or "sdl", else memory when VORN_HEADLESS is set, else SDL.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/video/Surface.h"

namespace Vorn
{
class Window;
}

namespace Vorn::Platform
{

using Vorn::Window;

enum class DisplayBackend
{
    Default, // from the environment, see above
    Memory,
    Sdl,
};

// Chooses the back end of later DisplayDevice::Create calls.
void SelectDisplayBackend(DisplayBackend theBackend);
// The back end DisplayDevice::Create would make now.
DisplayBackend GetSelectedDisplayBackend();

// Operations of the memory back end whose failure can be injected.
enum class DisplayOp
{
    Create,
    SetCooperativeLevel,
    SetDisplayMode,
    CreatePrimary,
    CreateSystemSurface,  // off-screen, system memory
    CreateVideoSurface,   // off-screen, video memory
    GetAttachedSurface,
    CreateClipper,
    ClipperSetWindow,
    SetClipper,
    GetMonitorFrequency,
    Lock,
    Blt,
    Flip,
    Count
};

// An injected failure: the first mSkip calls succeed, then mTimes calls
// (every later call when negative) fail with mResult.
struct DisplayFault
{
    DisplayResult mResult = kDisplayErrGeneric;
    int32_t mSkip = 0;
    int32_t mTimes = -1;
};

// The machine the memory back end pretends to be.
struct MemoryDisplayConfig
{
    int32_t mDesktopWidth = 1920;
    int32_t mDesktopHeight = 1080;
    int32_t mDesktopDepth = 32;        // 8, 15, 16, 24 or 32
    bool mSixteenBitIs555 = false;     // 16-bit modes and desktop use 5-5-5 instead of 5-6-5
    uint32_t mRefreshRate = 60;        // what the monitor-frequency query reports (0 allowed)
    int32_t mClientX = 0;              // where a window's client area lies on the desktop
    int32_t mClientY = 0;
    uint32_t mVideoMemory = 256u << 20; // bytes of video memory for surfaces
};

// Sets the memory back end's machine for devices made from now on and clears
// every injected failure and counter.
void ResetMemoryDisplay(const MemoryDisplayConfig& theConfig = MemoryDisplayConfig());
const MemoryDisplayConfig& GetMemoryDisplayConfig();
// Injects a failure of an operation (replacing an earlier one for it).
void InjectDisplayFault(DisplayOp theOp, const DisplayFault& theFault);
void ClearDisplayFaults();
// Calls of an operation so far (successful or not) since the last reset.
int32_t GetDisplayOpCount(DisplayOp theOp);
// Frames presented by memory devices since the last reset.
int32_t GetMemoryPresentCount();
// Surfaces of any device alive now (both back ends).
int32_t GetLiveSurfaceCount();

// The pixel format of a desktop or display mode of the given depth.
PixelFormat PixelFormatForDepth(int32_t theDepth, bool theSixteenBitIs555);

// A clip area tied to a window: blits onto a surface that holds the clipper
// are clipped to the surface and, when a window is set, to its client area.
class Clipper : public DisplayObject
{
public:
    DisplayResult SetWindow(Window* theWindow);
    Window* GetWindow() const { return mWindow; }

private:
    friend class DisplayDevice;
    explicit Clipper(DisplayDevice* theDevice);
    ~Clipper() override;

    DisplayDevice* mDevice;
    Window* mWindow = nullptr;
};

enum CooperativeLevel : uint32_t
{
    kCooperativeNormal = 0,
    kCooperativeExclusiveFullScreen = 1,
};

struct DisplayModeInfo
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    PixelFormat mFormat;
};

class DisplayBackendImpl;
class RenderContext;

class DisplayDevice : public DisplayObject
{
public:
    // Makes a device of the selected back end.
    static DisplayResult Create(DisplayDevice*& theDevice);
    // Makes a device of the given back end.
    static DisplayResult Create(DisplayBackend theBackend, DisplayDevice*& theDevice);

    DisplayBackend GetBackend() const { return mBackendKind; }

    // Normal (windowed) or exclusive full screen on the window. Exclusive
    // needs a window (a null one is refused for the SDL back end and taken as
    // a headless window by the memory back end). Returning to normal restores
    // the display mode.
    DisplayResult SetCooperativeLevel(Window* theWindow, uint32_t theLevel);
    uint32_t GetCooperativeLevel() const { return mLevel; }

    // Sets the full-screen display mode (exclusive level only). The primary
    // and video-memory surfaces that exist are lost.
    DisplayResult SetDisplayMode(int32_t theWidth, int32_t theHeight, int32_t theDepth);
    DisplayResult RestoreDisplayMode();
    // The mode now shown: the desktop, or the mode set in full screen.
    DisplayResult GetDisplayMode(DisplayModeInfo& theMode) const;
    // The desktop's size and depth, as at the start of the run.
    DisplayModeInfo GetDesktopMode() const;

    // A surface as described (see SurfaceDesc): the primary (one at a time;
    // needs a cooperative level, and exclusive level for a flipping chain with
    // back buffers) or an off-screen surface in system or video memory.
    DisplayResult CreateSurface(const SurfaceDesc& theDesc, Surface*& theSurface);
    DisplayResult CreateClipper(Clipper*& theClipper);

    // Refresh rate in Hz; 0 when the system does not know it.
    DisplayResult GetMonitorFrequency(uint32_t& theHz);
    // Bytes of video memory in total and still free.
    DisplayResult GetAvailableVideoMemory(uint32_t& theTotal, uint32_t& theFree);
    // Makes the desktop visible for a system dialog (nothing to do here).
    DisplayResult FlipToGDISurface();

    // Where the window's client area lies on the primary surface in windowed
    // mode (the SDL back end's windowed primary is the client area: 0, 0).
    void GetClientOrigin(Window* theWindow, int32_t& theX, int32_t& theY) const;
    // The window's client area on the windowed primary; false when unknown.
    bool ClientRectOf(Window* theWindow, SurfaceRect& theRect) const;

    // The SDL renderer of the window (SDL back end, after the first
    // surface was made on a window), for the platform's 3-D device; null
    // otherwise.
    void* GetNativeRenderer() const;
    // The window's render context (SDL back end, once a window is set),
    // shared with the 3-D device; null otherwise.
    std::shared_ptr<RenderContext> GetRenderContext();

    // Called by surfaces: the primary's picture changed.
    void PrimaryChanged(Surface* thePrimary);
    // Called by surfaces: counts a call and gives the injected failure, if any.
    DisplayResult CheckFault(DisplayOp theOp) const;

private:
    friend class Surface;
    friend void LoseDisplaySurfaces(DisplayDevice* theDevice);
    DisplayDevice(DisplayBackend theKind, DisplayBackendImpl* theImpl);
    ~DisplayDevice() override;

    void SurfaceCreated(Surface* theSurface);
    void SurfaceDestroyed(Surface* theSurface);
    void LoseSurfaces(bool theSystemToo);
    PixelFormat CurrentFormat() const;

    DisplayBackend mBackendKind;
    DisplayBackendImpl* mImpl;
    uint32_t mLevel = kCooperativeNormal;
    Window* mWindow = nullptr;
    bool mLevelSet = false;
    bool mModeSet = false;
    DisplayModeInfo mMode;
    // Surfaces may be made and dropped on any thread (images are loaded on a
    // loading thread), so the list and the video memory count have a lock.
    mutable std::mutex mSurfaceLock;
    Surface* mPrimary = nullptr; // not a reference
    std::vector<Surface*> mSurfaces; // live surfaces, not references
    uint64_t mVideoBytesUsed = 0;
};

// The memory back end's test hook: marks every primary and video-memory
// surface of the device lost, as when another program took the display.
void LoseDisplaySurfaces(DisplayDevice* theDevice);

} // namespace Vorn::Platform
