// The display back end of a real window: the primary surface is uploaded into
// a streaming texture of the window's renderer and shown.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/video/DisplayBackend.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace Vorn::Platform
{

namespace
{

// Video memory is not something SDL reports; the display uses the figure for
// statistics and the 3-D checks only.
constexpr uint64_t kSdlVideoMemory = 256u << 20;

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

class SdlBackend : public DisplayBackendImpl
{
public:
    SdlBackend()
    {
        SDL_DisplayMode aMode;
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDesktopDisplayMode(0, &aMode) == 0)
        {
            mDesktop.mWidth = aMode.w;
            mDesktop.mHeight = aMode.h;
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
            if (aValue == 15 || aValue == 16 || aValue == 32)
                mDesktopDepth = aValue;
        }
        mDesktop.mFormat = PixelFormatForDepth(mDesktopDepth, false);
    }

    // The renderer belongs to the window (SDL frees it with the window and a
    // later device reuses it); the texture is ours while the window lives and
    // goes with the primary surface, on the main thread.
    ~SdlBackend() override
    {
        if (mObserving)
            RemoveEventObserver(this);
    }

    void PrimaryGone() override
    {
        DropTexture();
        if (mObserving)
            RemoveEventObserver(this);
        mObserving = false;
    }

    DisplayModeInfo GetDesktop() const override { return mDesktop; }
    bool SupportsDepth(int32_t theDepth) const override
    {
        return theDepth == 15 || theDepth == 16 || theDepth == 32;
    }
    bool NeedsWindow() const override { return true; }
    bool SixteenBitIs555() const override { return false; }

    void SetWindow(Window* theWindow) override
    {
        if (theWindow == mWindow)
            return;
        DropTexture();
        mRenderer = nullptr;
        mWindow = theWindow;
        mHandle = theWindow ? theWindow->GetHandle() : 0;
    }

    DisplayResult EnterFullScreen(Window* theWindow, int32_t, int32_t) override
    {
        if (theWindow == nullptr || theWindow->GetSdlWindow() == nullptr)
            return kDisplayErrNoHwnd;
        if (!theWindow->IsFullScreen())
        {
            if (!theWindow->SetFullScreen(true))
                return kDisplayErrInvalidMode;
            mMadeFullScreen = true;
        }
        return kDisplayOk;
    }

    void LeaveFullScreen(Window* theWindow) override
    {
        if (mMadeFullScreen && theWindow != nullptr && Window::FromHandle(theWindow->GetHandle()) == theWindow)
            theWindow->SetFullScreen(false);
        mMadeFullScreen = false;
    }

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
        if (theWindow != nullptr && theWindow->GetSdlWindow() != nullptr)
            anIndex = std::max(0, SDL_GetWindowDisplayIndex(theWindow->GetSdlWindow()));
        SDL_DisplayMode aMode;
        if (SDL_GetCurrentDisplayMode(anIndex, &aMode) != 0)
            return kDisplayErrUnsupported;
        theHz = aMode.refresh_rate > 0 ? uint32_t(aMode.refresh_rate) : 0;
        return kDisplayOk;
    }

    uint64_t GetVideoMemory() const override { return kSdlVideoMemory; }

    void Present(Window* theWindow, const uint8_t* theBits, int32_t thePitch, int32_t theWidth, int32_t theHeight,
                 const PixelFormat& theFormat) override
    {
        if (theWindow == nullptr || theWindow->GetSdlWindow() == nullptr)
            return;
        uint32_t aTextureFormat = TextureFormatFor(theFormat);
        if (aTextureFormat == SDL_PIXELFORMAT_UNKNOWN || !EnsureRenderer(theWindow))
            return;
        if (mTexture == nullptr || mTextureWidth != theWidth || mTextureHeight != theHeight ||
            mTextureFormat != aTextureFormat)
        {
            if (mTexture != nullptr)
                SDL_DestroyTexture(mTexture);
            mTexture = SDL_CreateTexture(mRenderer, aTextureFormat, SDL_TEXTUREACCESS_STREAMING, theWidth, theHeight);
            if (mTexture == nullptr)
                return;
            mTextureWidth = theWidth;
            mTextureHeight = theHeight;
            mTextureFormat = aTextureFormat;
        }
        SDL_UpdateTexture(mTexture, nullptr, theBits, thePitch);

        // The client picture goes where the window shows it; a picture of
        // another size (a display mode other than the client size) is fitted
        // into the drawable area with its aspect kept.
        SDL_Rect aDest;
        if (theWidth == theWindow->GetClientWidth() && theHeight == theWindow->GetClientHeight())
        {
            PlatformRect anOut = theWindow->GetOutputRect();
            aDest = SDL_Rect{anOut.mX, anOut.mY, anOut.mWidth, anOut.mHeight};
        }
        else
        {
            int aDrawW = 0;
            int aDrawH = 0;
            theWindow->GetDrawableSize(aDrawW, aDrawH);
            int64_t aW = aDrawW;
            int64_t aH = int64_t(aDrawW) * theHeight / std::max(1, theWidth);
            if (aH > aDrawH)
            {
                aH = aDrawH;
                aW = int64_t(aDrawH) * theWidth / std::max(1, theHeight);
            }
            aDest = SDL_Rect{int((aDrawW - aW) / 2), int((aDrawH - aH) / 2), int(aW), int(aH)};
        }
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        SDL_RenderClear(mRenderer);
        SDL_RenderCopy(mRenderer, mTexture, nullptr, &aDest);
        SDL_RenderPresent(mRenderer);
    }

    void* GetNativeRenderer() const override
    {
        if (mWindow == nullptr)
            return nullptr;
        const_cast<SdlBackend*>(this)->EnsureRenderer(mWindow);
        return mRenderer;
    }

private:
    void DropTexture()
    {
        if (mTexture != nullptr && mHandle != 0 && Window::FromHandle(mHandle) != nullptr &&
            SDL_GetRenderer(mWindow->GetSdlWindow()) == mRenderer)
            SDL_DestroyTexture(mTexture);
        mTexture = nullptr;
    }

    bool EnsureRenderer(Window* theWindow)
    {
        SDL_Window* aWindow = theWindow->GetSdlWindow();
        if (aWindow == nullptr)
            return false;
        SDL_Renderer* aRenderer = SDL_GetRenderer(aWindow);
        if (aRenderer == nullptr)
            aRenderer = SDL_CreateRenderer(aWindow, -1, 0);
        if (aRenderer == nullptr)
            aRenderer = SDL_CreateRenderer(aWindow, -1, SDL_RENDERER_SOFTWARE);
        if (!mObserving)
        {
            // A reset renderer has lost its textures: the next present makes
            // a new one (the picture itself is in the primary surface).
            AddEventObserver(this, [this](const SDL_Event& theEvent) {
                if (theEvent.type == SDL_RENDER_TARGETS_RESET || theEvent.type == SDL_RENDER_DEVICE_RESET)
                    mTextureReset = true;
            });
            mObserving = true;
        }
        if (mTextureReset)
        {
            DropTexture();
            mTextureReset = false;
        }
        if (aRenderer != mRenderer)
        {
            // A texture of another renderer cannot be used (nor freed: it
            // went with its renderer).
            mTexture = nullptr;
            mRenderer = aRenderer;
        }
        return mRenderer != nullptr;
    }

    DisplayModeInfo mDesktop;
    int32_t mDesktopDepth = 32;
    Window* mWindow = nullptr;
    WindowHandle mHandle = 0;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    int32_t mTextureWidth = 0;
    int32_t mTextureHeight = 0;
    uint32_t mTextureFormat = 0;
    bool mMadeFullScreen = false;
    bool mObserving = false;
    bool mTextureReset = false;
};

} // namespace

DisplayBackendImpl* CreateSdlBackend()
{
    return new SdlBackend();
}

} // namespace Vorn::Platform
