// The SDL renderer of a window and its textures, with one owner (see
// RenderContext.h).
#include "platform/video/RenderContext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/window/WindowSystem.h"

namespace Vorn::Platform
{

namespace
{

// Only the exact value "software" forces the software renderer; any other value, or none, allows
// acceleration.
bool WantSoftware()
{
    const char* aChoice = std::getenv("VORN_RENDERER");
    return aChoice != nullptr && std::strcmp(aChoice, "software") == 0;
}

} // namespace

RenderTexture::RenderTexture(RenderContext* theContext, SDL_Texture* theTexture, int32_t theWidth, int32_t theHeight,
                             uint32_t theFormat)
    : mContext(theContext), mTexture(theTexture), mWidth(theWidth), mHeight(theHeight), mFormat(theFormat)
{
}

// After the context's destructor has run, mContext is null and this does nothing. Otherwise the
// texture is removed from the context's list, so the context never touches a freed RenderTexture.
RenderTexture::~RenderTexture()
{
    if (mContext != nullptr)
    {
        // Only while the renderer lives: a texture of a freed renderer went with it.
        if (mTexture != nullptr && mContext->Get() != nullptr)
            SDL_DestroyTexture(mTexture);
        mContext->Forget(this);
    }
}

// The order of tries is: a renderer already on the window, then an accelerated one with target
// textures (unless software is forced), then the software renderer. The window's handle is stored
// so that Get can later tell whether the window, and so the renderer, still exists.
std::shared_ptr<RenderContext> RenderContext::ForWindow(Window* theWindow, std::string* theError)
{
    if (theWindow == nullptr || theWindow->GetSdlWindow() == nullptr)
    {
        if (theError)
            *theError = "no window";
        return nullptr;
    }
    SDL_Window* aWindow = theWindow->GetSdlWindow();
    // A renderer some other code left on the window is taken over.
    SDL_Renderer* aRenderer = SDL_GetRenderer(aWindow);
    bool aSoftwareOnly = WantSoftware();
    if (aRenderer == nullptr && !aSoftwareOnly)
        aRenderer = SDL_CreateRenderer(aWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (aRenderer == nullptr)
        aRenderer = SDL_CreateRenderer(aWindow, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (aRenderer == nullptr)
    {
        if (theError)
            *theError = SDL_GetError();
        return nullptr;
    }
    std::shared_ptr<RenderContext> aContext(new RenderContext());
    aContext->mWindow = theWindow;
    aContext->mHandle = theWindow->GetHandle();
    aContext->Adopt(aRenderer);
    RenderContext* aRaw = aContext.get();
    // The observer is keyed by the raw pointer and flags every live texture after a target or
    // device reset, so that owners upload again. mObserving makes the destructor remove it, so the
    // callback never runs on a freed context.
    AddEventObserver(aRaw, [aRaw](const SDL_Event& theEvent) {
        if (theEvent.type == SDL_RENDER_TARGETS_RESET || theEvent.type == SDL_RENDER_DEVICE_RESET)
            for (RenderTexture* aTexture : aRaw->mTextures)
                aTexture->mLost = true;
    });
    aContext->mObserving = true;
    return aContext;
}

// A 32-bit ARGB8888 surface is the render target, with each side clamped to at least 1 pixel.
// There is no window, so Get never resets this context and no reset observer is registered.
std::shared_ptr<RenderContext> RenderContext::CreateSoftware(int32_t theWidth, int32_t theHeight,
                                                             std::string* theError)
{
    SDL_Surface* aSurface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, theWidth), std::max(1, theHeight), 32,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* aRenderer = aSurface != nullptr ? SDL_CreateSoftwareRenderer(aSurface) : nullptr;
    if (aRenderer == nullptr)
    {
        if (theError)
            *theError = SDL_GetError();
        // When the surface was made but the renderer was not, the surface is freed here because no
        // context will own it.
        if (aSurface != nullptr)
            SDL_FreeSurface(aSurface);
        return nullptr;
    }
    std::shared_ptr<RenderContext> aContext(new RenderContext());
    aContext->mMemory = aSurface;
    aContext->Adopt(aRenderer);
    return aContext;
}

// mSoftware comes from the flags the renderer reports, not from what was asked for, so a fallback
// renderer counts as software.
void RenderContext::Adopt(SDL_Renderer* theRenderer)
{
    mRenderer = theRenderer;
    SDL_GetRendererInfo(theRenderer, &mInfo);
    mSoftware = (mInfo.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The order matters: the observer goes first, then the SDL textures (only if the renderer is still
// alive), then each RenderTexture is detached so that its destructor skips the context, then the
// renderer, and last the memory surface the software renderer draws into.
RenderContext::~RenderContext()
{
    if (mObserving)
        RemoveEventObserver(this);
    // Get nulls mRenderer when the window took the renderer with it, so a renderer SDL already
    // freed is not destroyed a second time.
    SDL_Renderer* aRenderer = Get();
    // Textures first, then the renderer, while the window still has it.
    DropTextures();
    for (RenderTexture* aTexture : mTextures)
        aTexture->mContext = nullptr;
    mTextures.clear();
    if (aRenderer != nullptr)
        SDL_DestroyRenderer(aRenderer);
    mRenderer = nullptr;
    if (mMemory != nullptr)
        SDL_FreeSurface(mMemory);
}

// For a window context, a renderer counts as alive only if the handle still maps to the stored
// window, that window still has an SDL window, and that SDL window's renderer is ours. Any
// mismatch calls Reset. The result then stays null for good; SdlBackend::EnsureContext replaces
// such a context.
SDL_Renderer* RenderContext::Get()
{
    if (mRenderer == nullptr)
        return nullptr;
    if (mWindow != nullptr)
    {
        Window* aWindow = Window::FromHandle(mHandle);
        if (aWindow != mWindow || aWindow->GetSdlWindow() == nullptr ||
            SDL_GetRenderer(aWindow->GetSdlWindow()) != mRenderer)
            Reset();
    }
    return mRenderer;
}

// Nothing is destroyed here: SDL already freed the renderer and its textures with the window, so
// only the pointers are dropped and the textures marked lost.
void RenderContext::Reset()
{
    // The window freed the renderer and its textures: forget them.
    mRenderer = nullptr;
    for (RenderTexture* aTexture : mTextures)
    {
        aTexture->mTexture = nullptr;
        aTexture->mLost = true;
    }
}

// A dead renderer gives null with a reason instead of a texture.
std::unique_ptr<RenderTexture> RenderContext::CreateTexture(uint32_t theFormat, int theAccess, int32_t theWidth,
                                                            int32_t theHeight, std::string* theError)
{
    SDL_Renderer* aRenderer = Get();
    if (aRenderer == nullptr)
    {
        if (theError)
            *theError = "the renderer is gone";
        return nullptr;
    }
    SDL_Texture* aTexture = SDL_CreateTexture(aRenderer, theFormat, theAccess, theWidth, theHeight);
    if (aTexture == nullptr)
    {
        if (theError)
            *theError = SDL_GetError();
        return nullptr;
    }
    // The caller owns the returned texture, while the context keeps a raw pointer to it until the
    // texture's destructor calls Forget.
    std::unique_ptr<RenderTexture> aResult(new RenderTexture(this, aTexture, theWidth, theHeight, theFormat));
    mTextures.push_back(aResult.get());
    return aResult;
}

// SDL objects are destroyed only while the renderer is alive. The RenderTexture objects stay
// registered with a null texture and mLost set, so owners see null and rebuild.
void RenderContext::DropTextures()
{
    bool aLive = Get() != nullptr;
    for (RenderTexture* aTexture : mTextures)
    {
        if (aLive && aTexture->mTexture != nullptr)
            SDL_DestroyTexture(aTexture->mTexture);
        aTexture->mTexture = nullptr;
        aTexture->mLost = true;
    }
}

// The erase-remove idiom removes every entry equal to theTexture, so an unregistered pointer
// leaves the list unchanged.
void RenderContext::Forget(RenderTexture* theTexture)
{
    mTextures.erase(std::remove(mTextures.begin(), mTextures.end(), theTexture), mTextures.end());
}

// Every failure is counted, but one is logged only when its message differs from the last, so a
// failure repeating each frame logs once.
void RenderContext::ReportFailure(const std::string& theWhat)
{
    ++mFailures;
    if (mLastError != theWhat)
        SDL_Log("render: %s", theWhat.c_str());
    mLastError = theWhat;
}

} // namespace Vorn::Platform
