// The display back end of a real window: the primary surface is uploaded into
// a streaming texture of the window's renderer and shown.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/video/DisplayBackend.h"
#include "platform/video/RenderContext.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace Vorn::Platform
{

namespace
{

// Video memory is not something SDL reports; the display uses the figure for
// statistics and the 3-D checks only.
constexpr uint64_t kSdlVideoMemory = 256u << 20;

// Only these three formats map to an SDL texture format; any other surface format gives
// SDL_PIXELFORMAT_UNKNOWN, and Present then returns without drawing.
uint32_t TextureFormatFor(const PixelFormat& theFormat)
{
    if (theFormat == PixelFormat::Xrgb32())
        return SDL_PIXELFORMAT_RGB888;
    if (theFormat == PixelFormat::Rgb565())
        return SDL_PIXELFORMAT_RGB565;
    if (theFormat == PixelFormat::Rgb555())
        return SDL_PIXELFORMAT_RGB555;
    return SDL_PIXELFORMAT_UNKNOWN;
}

} // namespace

// Where a client picture of the given size lands in the window's drawable
// area: the window's output rectangle for the client size, else the largest
// rectangle of the picture's aspect, centred.
SDL_Rect OutputRectFor(Window* theWindow, int32_t theWidth, int32_t theHeight)
{
    // A picture of exactly the client size uses the window's own output rectangle, so the window
    // decides the scaling and placement in that case.
    if (theWidth == theWindow->GetClientWidth() && theHeight == theWindow->GetClientHeight())
    {
        PlatformRect anOut = theWindow->GetOutputRect();
        return SDL_Rect{anOut.mX, anOut.mY, anOut.mWidth, anOut.mHeight};
    }
    int aDrawW = 0;
    int aDrawH = 0;
    theWindow->GetDrawableSize(aDrawW, aDrawH);
    int64_t aW = aDrawW;
    // Fit to the drawable width first, then to its height if the picture would be too tall. For a
    // 1920x1080 drawable and a 640x480 picture: aH = 1920*480/640 = 1440 > 1080, so aH = 1080 and
    // aW = 1080*640/480 = 1440. The 64-bit products avoid overflow, and std::max(1, ...) keeps a
    // zero size from dividing by zero.
    int64_t aH = int64_t(aDrawW) * theHeight / std::max(1, theWidth);
    if (aH > aDrawH)
    {
        aH = aDrawH;
        aW = int64_t(aDrawH) * theWidth / std::max(1, theHeight);
    }
    // Centred: in the example, x = (1920-1440)/2 = 240 and y = 0, giving a 1440x1080 rectangle
    // with bars left and right.
    return SDL_Rect{int((aDrawW - aW) / 2), int((aDrawH - aH) / 2), int(aW), int(aH)};
}

namespace
{

// Presents by uploading the caller's pixels into one streaming texture each frame and copying it
// into the window. The texture and the render context are created lazily on the first present or
// renderer request, and they are dropped when the window changes.
class SdlBackend : public DisplayBackendImpl
{
public:
    SdlBackend()
    {
        SDL_DisplayMode aMode;
        // The real desktop mode is read only when SDL's video subsystem is already initialised;
        // otherwise the desktop is taken as 1024x768 and the depth stays at its default of 32.
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDesktopDisplayMode(0, &aMode) == 0)
        {
            mDesktop.mWidth = aMode.w;
            mDesktop.mHeight = aMode.h;
            // Depth is bytes per pixel times 8, except that a two-byte format with 15 significant
            // bits counts as 15.
            int aBits = SDL_BYTESPERPIXEL(aMode.format) * 8;
            if (aBits == 16 && SDL_BITSPERPIXEL(aMode.format) == 15)
                aBits = 15;
            mDesktopDepth = aBits;
        }
        else
        {
            mDesktop.mWidth = 1024;
            mDesktop.mHeight = 768;
        }
        // A developer can try the 16-bit paths on a 32-bit desktop.
        if (const char* aDepth = std::getenv("VORN_DISPLAY_DEPTH"))
        {
            int aValue = std::atoi(aDepth);
            // Only 15, 16 and 32 are taken; any other value, including text that atoi turns into
            // 0, leaves the detected depth.
            if (aValue == 15 || aValue == 16 || aValue == 32)
                mDesktopDepth = aValue;
        }
        mDesktop.mFormat = PixelFormatForDepth(mDesktopDepth, false);
    }

    // The window's render context (renderer and textures) is shared with the
    // 3-D device; the present texture is ours and goes with the primary
    // surface, on the main thread.
    ~SdlBackend() override = default;

    // The present texture goes with the primary surface, while the render context stays for the
    // 3-D device.
    void PrimaryGone() override { mTexture.reset(); }

    DisplayModeInfo GetDesktop() const override { return mDesktop; }
    bool SupportsDepth(int32_t theDepth) const override
    {
        return theDepth == 15 || theDepth == 16 || theDepth == 32;
    }
    bool NeedsWindow() const override { return true; }
    bool SixteenBitIs555() const override { return false; }

    // A new window needs a renderer of its own. The texture is reset before the context because a
    // RenderTexture's destructor goes through its context to destroy the SDL texture and
    // unregister itself.
    void SetWindow(Window* theWindow) override
    {
        if (theWindow == mWindow)
            return;
        mTexture.reset();
        mContext.reset();
        mWindow = theWindow;
    }

    DisplayResult EnterFullScreen(Window* theWindow, int32_t, int32_t) override
    {
        // Full screen needs a real SDL window; asking without one is reported as having no window
        // handle.
        if (theWindow == nullptr || theWindow->GetSdlWindow() == nullptr)
            return kDisplayErrNoHwnd;
        if (!theWindow->IsFullScreen())
        {
            if (!theWindow->SetFullScreen(true))
                return kDisplayErrInvalidMode;
            // Recorded so that LeaveFullScreen undoes only a switch this back end made, not one
            // the window was already in.
            mMadeFullScreen = true;
        }
        return kDisplayOk;
    }

    void LeaveFullScreen(Window* theWindow) override
    {
        // Windowed mode is restored only when this back end made the switch and the window's
        // handle still maps back to the same window. The flag is cleared in every case, so a
        // second call does nothing.
        if (mMadeFullScreen && theWindow != nullptr && Window::FromHandle(theWindow->GetHandle()) == theWindow)
            theWindow->SetFullScreen(false);
        mMadeFullScreen = false;
    }

    // With no SDL window to measure, the windowed primary falls back to the desktop size.
    void GetWindowedPrimarySize(Window* theWindow, int32_t& theWidth, int32_t& theHeight) const override
    {
        if (theWindow != nullptr && theWindow->GetSdlWindow() != nullptr)
        {
            theWidth = theWindow->GetClientWidth();
            theHeight = theWindow->GetClientHeight();
        }
        else
        {
            theWidth = mDesktop.mWidth;
            theHeight = mDesktop.mHeight;
        }
    }

    // The client area starts at the window's own origin, unlike the memory back end, which uses
    // configured offsets.
    void GetClientOrigin(Window*, int32_t& theX, int32_t& theY) const override
    {
        theX = 0;
        theY = 0;
    }

    bool GetClientRect(Window* theWindow, SurfaceRect& theRect) const override
    {
        if (theWindow == nullptr)
            return false;
        theRect = SurfaceRect{0, 0, theWindow->GetClientWidth(), theWindow->GetClientHeight()};
        return true;
    }

    DisplayResult GetMonitorFrequency(Window* theWindow, uint32_t& theHz) const override
    {
        int anIndex = 0;
        // The display the window is on; SDL's negative error result is clamped to display 0.
        if (theWindow != nullptr && theWindow->GetSdlWindow() != nullptr)
            anIndex = std::max(0, SDL_GetWindowDisplayIndex(theWindow->GetSdlWindow()));
        SDL_DisplayMode aMode;
        if (SDL_GetCurrentDisplayMode(anIndex, &aMode) != 0)
            return kDisplayErrUnsupported;
        // SDL reports 0 for an unknown rate, and any non-positive value is passed on as 0.
        theHz = aMode.refresh_rate > 0 ? uint32_t(aMode.refresh_rate) : 0;
        return kDisplayOk;
    }

    uint64_t GetVideoMemory() const override { return kSdlVideoMemory; }

    // The steps are: map the format, make sure a context exists, (re)create the texture if needed,
    // upload the whole picture, then clear, copy and present. Any failure before the copy leaves
    // the window as it was for this frame.
    void Present(Window* theWindow, const uint8_t* theBits, int32_t thePitch, int32_t theWidth, int32_t theHeight,
                 const PixelFormat& theFormat) override
    {
        if (theWindow == nullptr || theWindow->GetSdlWindow() == nullptr)
            return;
        uint32_t aTextureFormat = TextureFormatFor(theFormat);
        RenderContext* aContext = EnsureContext(theWindow);
        if (aTextureFormat == SDL_PIXELFORMAT_UNKNOWN || aContext == nullptr)
            return;
        SDL_Renderer* aRenderer = aContext->Get();
        // The texture is rebuilt when it is missing, was freed with its renderer, was lost in a
        // reset, or no longer matches the picture's size or format. Since every present uploads
        // the whole picture, a rebuilt texture needs no further repair.
        if (mTexture == nullptr || mTexture->Get() == nullptr || mTexture->mLost || mTexture->Width() != theWidth ||
            mTexture->Height() != theHeight || mTexture->Format() != aTextureFormat)
        {
            mTexture.reset();
            std::string anError;
            mTexture = aContext->CreateTexture(aTextureFormat, SDL_TEXTUREACCESS_STREAMING, theWidth, theHeight, &anError);
            if (mTexture == nullptr)
            {
                aContext->ReportFailure("present texture: " + anError);
                return;
            }
        }
        // The whole texture is updated from the caller's bits with the caller's pitch, so the
        // pitch must cover at least theWidth pixels of the texture format.
        if (SDL_UpdateTexture(mTexture->Get(), nullptr, theBits, thePitch) != 0)
        {
            aContext->ReportFailure(std::string("present upload: ") + SDL_GetError());
            return;
        }
        SDL_Rect aDest = OutputRectFor(theWindow, theWidth, theHeight);
        // The renderer is shared with the 3-D device, so drawing is pointed back at the window
        // rather than at any texture target it was left on.
        SDL_SetRenderTarget(aRenderer, nullptr);
        SDL_SetRenderDrawColor(aRenderer, 0, 0, 0, 255);
        // Clearing to black fills the bars around a centred picture that does not cover the whole
        // drawable.
        SDL_RenderClear(aRenderer);
        if (SDL_RenderCopy(aRenderer, mTexture->Get(), nullptr, &aDest) != 0)
            aContext->ReportFailure(std::string("present copy: ") + SDL_GetError());
        // The frame is presented even after a failed copy, so the failure shows as a black frame
        // and is counted by ReportFailure.
        SDL_RenderPresent(aRenderer);
    }

    // EnsureContext may create the context lazily, so the const accessor casts constness away to
    // call it.
    void* GetNativeRenderer() const override
    {
        if (mWindow == nullptr)
            return nullptr;
        RenderContext* aContext = const_cast<SdlBackend*>(this)->EnsureContext(mWindow);
        return aContext != nullptr ? aContext->Get() : nullptr;
    }

    // This is the context the 3-D device shares; it is created here if no present has made it yet,
    // and it is null when no window is set or no renderer can be made.
    std::shared_ptr<RenderContext> GetRenderContext() override
    {
        if (mWindow == nullptr)
            return nullptr;
        EnsureContext(mWindow);
        return mContext;
    }

private:
    // An existing context is reused only for the same window and while its renderer is alive; Get
    // also forgets a renderer that SDL freed with the window. Otherwise the present texture
    // belongs to the old renderer and is dropped first. A failure is logged only when its reason
    // differs from the previous one, so a failure repeated every frame is logged once.
    RenderContext* EnsureContext(Window* theWindow)
    {
        if (mContext != nullptr && mContext->GetWindow() == theWindow && mContext->Get() != nullptr)
            return mContext.get();
        mTexture.reset();
        std::string anError;
        mContext = RenderContext::ForWindow(theWindow, &anError);
        if (mContext == nullptr && anError != mContextError)
            SDL_Log("display: no renderer: %s", anError.c_str());
        mContextError = anError;
        return mContext.get();
    }

    DisplayModeInfo mDesktop;
    int32_t mDesktopDepth = 32;
    Window* mWindow = nullptr;
    std::shared_ptr<RenderContext> mContext;
    std::unique_ptr<RenderTexture> mTexture; // declared after the context: destroyed first
    std::string mContextError;
    bool mMadeFullScreen = false;
};

} // namespace

// Allocated with new and returned as a raw pointer; the caller takes ownership.
DisplayBackendImpl* CreateSdlBackend()
{
    return new SdlBackend();
}

} // namespace Vorn::Platform
