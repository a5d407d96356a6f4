#pragma once
// Inside the platform layer only: what a display back end does for the
// device (DisplayDevice.h). The device keeps the surfaces, the modes and the
// rules; a back end knows the desktop and shows the primary surface.
#include <cstdint>
#include <memory>

#include "platform/video/DisplayDevice.h"

namespace Vorn::Platform
{

class RenderContext;

class DisplayBackendImpl
{
public:
    virtual ~DisplayBackendImpl() = default;

    virtual DisplayModeInfo GetDesktop() const = 0;
    // Whether a full-screen mode of this depth can be shown.
    virtual bool SupportsDepth(int32_t theDepth) const = 0;
    // Only the SDL back end needs a real window for exclusive mode.
    virtual bool NeedsWindow() const = 0;
    virtual bool SixteenBitIs555() const = 0;
    // The window the device cooperates with (null for none).
    virtual void SetWindow(Window*) {}
    virtual DisplayResult EnterFullScreen(Window* theWindow, int32_t theWidth, int32_t theHeight) = 0;
    virtual void LeaveFullScreen(Window* theWindow) = 0;
    // Size of the primary surface in windowed mode.
    virtual void GetWindowedPrimarySize(Window* theWindow, int32_t& theWidth, int32_t& theHeight) const = 0;
    virtual void GetClientOrigin(Window* theWindow, int32_t& theX, int32_t& theY) const = 0;
    // The client area of the window on the windowed primary; false when it
    // is not known (no window): only the surface bounds clip then.
    virtual bool GetClientRect(Window* theWindow, SurfaceRect& theRect) const = 0;
    virtual DisplayResult GetMonitorFrequency(Window* theWindow, uint32_t& theHz) const = 0;
    virtual uint64_t GetVideoMemory() const = 0;
    // Shows a picture of the primary surface.
    virtual void Present(Window* theWindow, const uint8_t* theBits, int32_t thePitch, int32_t theWidth,
                         int32_t theHeight, const PixelFormat& theFormat) = 0;
    virtual void* GetNativeRenderer() const = 0;
    // The window's render context, shared with the 3-D device (SDL only).
    virtual std::shared_ptr<RenderContext> GetRenderContext() { return nullptr; }
    // The primary surface is gone: let go of what showing it needed. Called
    // on the thread that drops the primary (the main thread), so that the
    // device itself may end on any thread.
    virtual void PrimaryGone() {}
};

DisplayBackendImpl* CreateMemoryBackend();
DisplayBackendImpl* CreateSdlBackend();

// Counts a call of the operation and gives its injected failure (memory
// back end only; kDisplayOk when none applies).
DisplayResult TakeDisplayFault(DisplayOp theOp);
void CountMemoryPresent();
void AdjustLiveSurfaceCount(int32_t theDelta);

} // namespace Vorn::Platform
