// The headless display back end: a desktop of configured size and depth,
// presents counted, nothing shown.
#include "platform/video/DisplayBackend.h"
#include "platform/window/Window.h"

namespace Vorn::Platform
{

namespace
{

// Every answer comes from the memory display configuration taken at construction. Full-screen
// changes succeed without doing anything, no renderer is offered, and a present only calls
// CountMemoryPresent, so code running without a screen still sees a fixed desktop.
class MemoryBackend : public DisplayBackendImpl
{
public:
    // mConfig is held by value, so configuration changes made after this backend is built do not
    // reach it.
    MemoryBackend() : mConfig(GetMemoryDisplayConfig()) {}

    DisplayModeInfo GetDesktop() const override
    {
        DisplayModeInfo aMode;
        aMode.mWidth = mConfig.mDesktopWidth;
        aMode.mHeight = mConfig.mDesktopHeight;
        aMode.mFormat = PixelFormatForDepth(mConfig.mDesktopDepth, mConfig.mSixteenBitIs555);
        return aMode;
    }

    bool SupportsDepth(int32_t theDepth) const override
    {
        // Wider than the SDL back end, which accepts only 15, 16 and 32; 8 and 24 bits can be
        // exercised here only.
        return theDepth == 8 || theDepth == 15 || theDepth == 16 || theDepth == 24 || theDepth == 32;
    }

    bool NeedsWindow() const override { return false; }
    bool SixteenBitIs555() const override { return mConfig.mSixteenBitIs555; }

    DisplayResult EnterFullScreen(Window*, int32_t, int32_t) override { return kDisplayOk; }
    void LeaveFullScreen(Window*) override {}

    void GetWindowedPrimarySize(Window*, int32_t& theWidth, int32_t& theHeight) const override
    {
        theWidth = mConfig.mDesktopWidth;
        theHeight = mConfig.mDesktopHeight;
    }

    void GetClientOrigin(Window*, int32_t& theX, int32_t& theY) const override
    {
        theX = mConfig.mClientX;
        theY = mConfig.mClientY;
    }

    // The rectangle is the configured client origin plus the window's own client size; with no
    // window there is nothing to measure, so it fails.
    bool GetClientRect(Window* theWindow, SurfaceRect& theRect) const override
    {
        if (theWindow == nullptr)
            return false;
        theRect.mLeft = mConfig.mClientX;
        theRect.mTop = mConfig.mClientY;
        theRect.mRight = mConfig.mClientX + theWindow->GetClientWidth();
        theRect.mBottom = mConfig.mClientY + theWindow->GetClientHeight();
        return true;
    }

    DisplayResult GetMonitorFrequency(Window*, uint32_t& theHz) const override
    {
        theHz = mConfig.mRefreshRate;
        return kDisplayOk;
    }

    uint64_t GetVideoMemory() const override { return mConfig.mVideoMemory; }

    // The pixels, pitch and format are ignored; nothing is read from the buffer.
    void Present(Window*, const uint8_t*, int32_t, int32_t, int32_t, const PixelFormat&) override
    {
        CountMemoryPresent();
    }

    void* GetNativeRenderer() const override { return nullptr; }

private:
    MemoryDisplayConfig mConfig;
};

} // namespace

// Allocated with new and returned as a raw pointer; the caller takes ownership.
DisplayBackendImpl* CreateMemoryBackend()
{
    return new MemoryBackend();
}

} // namespace Vorn::Platform
