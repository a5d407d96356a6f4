#pragma once
// The SDL renderer of one window and the textures made on it, under one
// owner. The SDL display back end (presenting the primary surface) and the
// SDL 3-D device (drawing on the 3-D screen) share a window's context through
// shared_ptr; the context is the only code that creates or destroys the
// renderer and its textures:
// - the renderer is made on first use: an accelerated one when the machine
//   has one (OpenGL on Mesa's llvmpipe headless, with SDL's offscreen video
//   driver), else SDL's software renderer; VORN_RENDERER=software asks for
//   the software one;
// - a texture is a RenderTexture held in a unique_ptr by whoever made it;
//   the context keeps a list of the live ones, so that every SDL texture is
//   destroyed before the renderer, and textures lost with a renderer reset
//   (SDL_RENDER_DEVICE_RESET) are marked so their owner can upload again;
// - when the window goes first (SDL frees the renderer with it), the
//   context notices through the window's handle and forgets renderer and
//   textures without touching them.
// Only the main thread may use a context (SDL rendering is single-threaded).
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/Window.h"

namespace Vorn::Platform
{

class RenderContext;

class RenderTexture
{
public:
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    // Null once the renderer is gone or was reset.
    SDL_Texture* Get() const { return mTexture; }
    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    uint32_t Format() const { return mFormat; }
    // The texture's picture was lost with a renderer reset (set once, cleared
    // by the owner after uploading again).
    bool mLost = false;

private:
    friend class RenderContext;
    RenderTexture(RenderContext* theContext, SDL_Texture* theTexture, int32_t theWidth, int32_t theHeight,
                  uint32_t theFormat);

    RenderContext* mContext;
    SDL_Texture* mTexture;
    int32_t mWidth;
    int32_t mHeight;
    uint32_t mFormat;
};

class RenderContext
{
public:
    // The context of an SDL window, made with its renderer; null (with the
    // reason) when no renderer can be made.
    static std::shared_ptr<RenderContext> ForWindow(Window* theWindow, std::string* theError = nullptr);
    // A context drawing into memory with SDL's software renderer, no window
    // needed (tests, tools).
    static std::shared_ptr<RenderContext> CreateSoftware(int32_t theWidth, int32_t theHeight,
                                                         std::string* theError = nullptr);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // The renderer, or null once its window is gone.
    SDL_Renderer* Get();
    Window* GetWindow() const { return mWindow; }
    bool IsSoftware() const { return mSoftware; }
    const SDL_RendererInfo& GetInfo() const { return mInfo; }

    // A texture of the renderer; null (with the reason) on failure.
    std::unique_ptr<RenderTexture> CreateTexture(uint32_t theFormat, int theAccess, int32_t theWidth,
                                                 int32_t theHeight, std::string* theError = nullptr);
    // Destroys every texture's SDL object now (their owners see null).
    void DropTextures();

    // Failures of uploads and presents, counted and the last one kept, so
    // that none passes silently.
    void ReportFailure(const std::string& theWhat);
    int32_t GetFailureCount() const { return mFailures; }
    const std::string& GetLastError() const { return mLastError; }

private:
    friend class RenderTexture;
    RenderContext() = default;
    void Adopt(SDL_Renderer* theRenderer);
    void Forget(RenderTexture* theTexture);
    void Reset();

    Window* mWindow = nullptr;
    WindowHandle mHandle = 0;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Surface* mMemory = nullptr; // the software context's picture
    SDL_RendererInfo mInfo{};
    bool mSoftware = false;
    bool mObserving = false;
    std::vector<RenderTexture*> mTextures; // live, not owned
    int32_t mFailures = 0;
    std::string mLastError;
};

// Where a client picture of the given size lands in the window's drawable
// area (the window's output rectangle for the client size, else the largest
// centred rectangle of the picture's aspect).
SDL_Rect OutputRectFor(Window* theWindow, int32_t theWidth, int32_t theHeight);

} // namespace Vorn::Platform
