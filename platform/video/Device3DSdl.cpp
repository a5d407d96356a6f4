// The 3-D device on SDL_Renderer: a target texture of the window's renderer
// (or of a software renderer without a window), SDL textures, triangles
// through SDL_RenderGeometry and lines through SDL's line drawing.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>

#include "platform/video/Device3D.h"
#include "platform/video/DisplayDevice.h"
#include "platform/video/RenderContext.h"

namespace Vorn::Platform
{

namespace
{

// Palette8 and any unknown code map to SDL_PIXELFORMAT_UNKNOWN, which CreateTexture refuses.
uint32_t SdlFormatFor(uint32_t theFormat)
{
    switch (theFormat)
    {
    case kTextureA8R8G8B8:
        return SDL_PIXELFORMAT_ARGB8888;
    case kTextureA4R4G4B4:
        return SDL_PIXELFORMAT_ARGB4444;
    case kTextureR5G6B5:
        return SDL_PIXELFORMAT_RGB565;
    default:
        return SDL_PIXELFORMAT_UNKNOWN;
    }
}

SDL_BlendFactor FactorFor(Blend3D theFactor)
{
    switch (theFactor)
    {
    case Blend3D::Zero:
        return SDL_BLENDFACTOR_ZERO;
    case Blend3D::One:
        return SDL_BLENDFACTOR_ONE;
    case Blend3D::SrcAlpha:
        return SDL_BLENDFACTOR_SRC_ALPHA;
    case Blend3D::InvSrcAlpha:
        return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    }
    // Reached only by a value outside the enumeration.
    return SDL_BLENDFACTOR_ONE;
}

// A stable 16-byte identity from the adapter's names (FNV-1a, twice).
std::array<uint8_t, 16> IdentifierOf(const std::string& theText)
{
    std::array<uint8_t, 16> anId{};
    // The two halves start from different seeds, and the second half XORs each byte plus one, so
    // the 16 bytes are not two copies of one hash.
    uint64_t aHash[2] = {1469598103934665603ull, 1099511628211ull * 7};
    for (int half = 0; half < 2; ++half)
        for (unsigned char c : theText)
            aHash[half] = (aHash[half] ^ (c + half)) * 1099511628211ull;
    // Copies the two 64-bit words in the machine's byte order.
    std::memcpy(anId.data(), aHash, 16);
    return anId;
}

class Texture3DSdl : public Texture3D
{
public:
    Texture3DSdl(int32_t theWidth, int32_t theHeight, uint32_t theFormat) : Texture3D(theWidth, theHeight, theFormat) {}
    std::vector<uint8_t>& Texels() { return mTexels; }
    std::unique_ptr<RenderTexture> mTexture;
    // False forces EnsureTexture to send the kept texels to the SDL texture again.
    bool mUploaded = false;
    // The SDL states last set on mTexture.
    SDL_Texture* mAppliedTexture = nullptr;
    // This cache is keyed by the SDL_Texture pointer, so when a lost texture is recreated the
    // states are applied again.
    SDL_BlendMode mAppliedMode = SDL_BLENDMODE_INVALID;
    bool mAppliedLinear = false;
};

class Device3DSdl : public Device3D
{
public:
    // The target size becomes the device's target size; caps and adapter are read once here from
    // the renderer.
    Device3DSdl(std::shared_ptr<RenderContext> theContext, std::unique_ptr<RenderTexture> theTarget)
        : mContext(std::move(theContext)), mTarget(std::move(theTarget))
    {
        mTargetWidth = mTarget->Width();
        mTargetHeight = mTarget->Height();
        const SDL_RendererInfo& anInfo = mContext->GetInfo();
        mCaps.mMinTextureWidth = 1;
        mCaps.mMinTextureHeight = 1;
        // The software renderer reports no limit; SDL surfaces are bounded
        // by memory only.
        mCaps.mMaxTextureWidth = anInfo.max_texture_width > 0 ? anInfo.max_texture_width : 16384;
        mCaps.mMaxTextureHeight = anInfo.max_texture_height > 0 ? anInfo.max_texture_height : 16384;
        mCaps.mMaxTextureAspect = 0;
        // SDL converts what its driver lacks; it has no palettized textures.
        mCaps.mTextureFormats = kTextureA8R8G8B8 | kTextureA4R4G4B4 | kTextureR5G6B5;
        mAdapter = ReadAdapter();
    }

    // The device owns only its target, which is released here while mContext still keeps the
    // renderer alive.
    ~Device3DSdl() override
    {
        // Textures of the device's users go with them; the target is ours.
        mTarget.reset();
    }

    const Device3DCaps& GetCaps() const override { return mCaps; }
    Adapter3DInfo GetAdapterInfo() const override { return mAdapter; }

    DisplayResult BeginScene() override
    {
        SDL_Renderer* aRenderer = Renderer();
        if (aRenderer == nullptr)
            return Fail(kDisplayErrSurfaceLost, "the renderer is gone");
        // mLost is checked as well as the handle, since a lost target keeps a pointer that can no
        // longer be drawn into.
        if (mTarget->Get() == nullptr || mTarget->mLost)
            return Fail(kDisplayErrSurfaceLost, "the render target was lost");
        if (SDL_SetRenderTarget(aRenderer, mTarget->Get()) != 0)
            return Fail(kDisplayErrGeneric, std::string("SetRenderTarget: ") + SDL_GetError());
        // Clears any clip left from a previous scene or from the 2-D side of the same renderer.
        SDL_RenderSetClipRect(aRenderer, nullptr);
        mSource = Blend3D::SrcAlpha;
        mDest = Blend3D::InvSrcAlpha;
        mLinear = false;
        mTexture = nullptr;
        mInScene = true;
        // Remembered so DrawPrimitive inside the scene can skip fetching the renderer and checking
        // the target on every call.
        mSceneRenderer = aRenderer;
        return kDisplayOk;
    }

    DisplayResult EndScene() override
    {
        // The scene ends even when the renderer is gone, so later draws go back to checking the
        // target.
        mInScene = false;
        mSceneRenderer = nullptr;
        SDL_Renderer* aRenderer = Renderer();
        if (aRenderer == nullptr)
            return Fail(kDisplayErrSurfaceLost, "the renderer is gone");
        // Pushes batched drawing to the target, so a read-back or copy that follows sees it.
        SDL_RenderFlush(aRenderer);
        return kDisplayOk;
    }

    DisplayResult Clear(uint32_t theArgb) override
    {
        SDL_Renderer* aRenderer = Renderer();
        if (aRenderer == nullptr || !TargetSet(aRenderer))
            return Fail(kDisplayErrSurfaceLost, "no render target");
        // Without blending, the colour's alpha is written as it stands instead of mixed. For
        // example, 0x80FF0000 gives r 255, g 0, b 0, a 128.
        SDL_SetRenderDrawBlendMode(aRenderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(aRenderer, uint8_t(theArgb >> 16), uint8_t(theArgb >> 8), uint8_t(theArgb),
                               uint8_t(theArgb >> 24));
        if (SDL_RenderClear(aRenderer) != 0)
            return Fail(kDisplayErrGeneric, std::string("RenderClear: ") + SDL_GetError());
        return kDisplayOk;
    }

    // Blend, filter and texture are only stored; DrawPrimitive applies them to SDL at draw time.
    DisplayResult SetBlend(Blend3D theSource, Blend3D theDest) override
    {
        mSource = theSource;
        mDest = theDest;
        return kDisplayOk;
    }

    DisplayResult SetLinearFilter(bool isLinear) override
    {
        mLinear = isLinear;
        return kDisplayOk;
    }

    DisplayResult SetTexture(Texture3D* theTexture) override
    {
        // Assumes the texture came from this back end's CreateTexture; null means untextured.
        mTexture = static_cast<Texture3DSdl*>(theTexture);
        return kDisplayOk;
    }

    DisplayResult SetClipRect(const SurfaceRect* theRect) override
    {
        SDL_Renderer* aRenderer = Renderer();
        if (aRenderer == nullptr)
            return Fail(kDisplayErrSurfaceLost, "the renderer is gone");
        if (theRect == nullptr)
            SDL_RenderSetClipRect(aRenderer, nullptr);
        else
        {
            // Converts to SDL's origin-and-size form; an inverted rectangle becomes an empty clip
            // instead of a negative size.
            SDL_Rect aClip{theRect->mLeft, theRect->mTop, std::max(0, theRect->Width()), std::max(0, theRect->Height())};
            SDL_RenderSetClipRect(aRenderer, &aClip);
        }
        return kDisplayOk;
    }

    DisplayResult DrawPrimitive(Primitive3D thePrimitive, const Vertex3D* theVertices, int32_t theCount) override
    {
        // Inside a scene the renderer and target were checked at its begin.
        SDL_Renderer* aRenderer = mInScene ? mSceneRenderer : Renderer();
        if (aRenderer == nullptr || (!mInScene && !TargetSet(aRenderer)))
            return Fail(kDisplayErrSurfaceLost, "no render target");
        SDL_BlendMode aMode;
        // Unsupported factor pairs fail the draw before anything is sent to SDL.
        if (!BlendMode(aMode))
            return Fail(kDisplayErrUnsupported, "blend mode not supported by the renderer");
        if (thePrimitive == Primitive3D::LineStrip)
        {
            // Fewer than two points draw nothing, and this is not an error.
            if (theCount < 2)
                return kDisplayOk;
            // SDL's lines take pixel indices, as the display's do: no shift.
            mPoints.resize(size_t(theCount));
            for (int32_t i = 0; i < theCount; ++i)
                mPoints[size_t(i)] = SDL_FPoint{theVertices[i].mX, theVertices[i].mY};
            // The whole strip takes the first vertex's colour; the other vertices' colours are
            // ignored.
            uint32_t c = theVertices[0].mDiffuse;
            SDL_SetRenderDrawBlendMode(aRenderer, aMode);
            SDL_SetRenderDrawColor(aRenderer, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24));
            if (SDL_RenderDrawLinesF(aRenderer, mPoints.data(), theCount) != 0)
                return Fail(kDisplayErrGeneric, std::string("RenderDrawLines: ") + SDL_GetError());
            return kDisplayOk;
        }

        // Converts each vertex to SDL's layout, adding the half-pixel shift and splitting packed
        // ARGB into the r, g, b, a bytes of SDL_Color.
        mVertices.resize(size_t(std::max(0, theCount)));
        for (int32_t i = 0; i < theCount; ++i)
        {
            const Vertex3D& v = theVertices[i];
            SDL_Vertex& s = mVertices[size_t(i)];
            s.position = SDL_FPoint{v.mX + kPixelCentreShift, v.mY + kPixelCentreShift};
            s.color = SDL_Color{uint8_t(v.mDiffuse >> 16), uint8_t(v.mDiffuse >> 8), uint8_t(v.mDiffuse),
                                uint8_t(v.mDiffuse >> 24)};
            s.tex_coord = SDL_FPoint{v.mU, v.mV};
        }
        mIndices.clear();
        // The four-vertex strip as two triangles sharing the edge between vertices 1 and 2, with a
        // fixed table so the common quad needs no index building.
        static const int kQuadIndices[6] = {0, 1, 2, 1, 2, 3};
        const int* anIndices = nullptr;
        int anIndexCount = 0;
        if (thePrimitive == Primitive3D::TriangleStrip && theCount == 4)
        {
            anIndices = kQuadIndices;
            anIndexCount = 6;
        }
        else if (thePrimitive == Primitive3D::TriangleStrip)
            for (int32_t i = 2; i < theCount; ++i)
                mIndices.insert(mIndices.end(), {i - 2, i - 1, i});
        else if (thePrimitive == Primitive3D::TriangleFan)
            for (int32_t i = 2; i < theCount; ++i)
                mIndices.insert(mIndices.end(), {0, i - 1, i});
        else
            theCount -= theCount % 3;

        SDL_Texture* aTexture = nullptr;
        if (mTexture != nullptr)
        {
            // Creates or re-uploads the SDL texture first, if it was lost or changed since the
            // last draw.
            DisplayResult aResult = EnsureTexture(mTexture);
            if (DisplayFailed(aResult))
                return aResult;
            aTexture = mTexture->mTexture->Get();
            // Texture states only on change: each SDL call costs a lookup.
            if (mTexture->mAppliedTexture != aTexture || mTexture->mAppliedMode != aMode)
                SDL_SetTextureBlendMode(aTexture, aMode);
            if (mTexture->mAppliedTexture != aTexture || mTexture->mAppliedLinear != mLinear)
                SDL_SetTextureScaleMode(aTexture, mLinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            mTexture->mAppliedTexture = aTexture;
            mTexture->mAppliedMode = aMode;
            mTexture->mAppliedLinear = mLinear;
            // SDL's software triangles leave out the last column and row of
            // a quad; its copies do not, so plain quads go as copies there.
            if (mContext->IsSoftware() && thePrimitive == Primitive3D::TriangleStrip && theCount == 4)
            {
                // -1 means the quad did not qualify for a copy, and it falls through to
                // SDL_RenderGeometry below.
                int aCopied = CopyQuad(aRenderer, aTexture, theVertices);
                if (aCopied == 0)
                    return kDisplayOk;
                if (aCopied > 0)
                    return Fail(kDisplayErrGeneric, std::string("RenderCopy: ") + SDL_GetError());
            }
        }
        else
        {
            // An untextured triangle uses the renderer's draw blend mode instead of a texture's.
            SDL_SetRenderDrawBlendMode(aRenderer, aMode);
            if (mContext->IsSoftware() && thePrimitive == Primitive3D::TriangleStrip && theCount == 4)
            {
                int aFilled = FillQuad(aRenderer, theVertices);
                if (aFilled == 0)
                    return kDisplayOk;
                if (aFilled > 0)
                    return Fail(kDisplayErrGeneric, std::string("RenderFillRect: ") + SDL_GetError());
            }
        }
        // Built indices take over from the quad table; a list leaves both empty and passes a null
        // index pointer.
        if (!mIndices.empty())
        {
            anIndices = mIndices.data();
            anIndexCount = int(mIndices.size());
        }
        int aResult = SDL_RenderGeometry(aRenderer, aTexture, mVertices.data(), theCount, anIndices, anIndexCount);
        if (aResult != 0)
            return Fail(kDisplayErrGeneric, std::string("RenderGeometry: ") + SDL_GetError());
        return kDisplayOk;
    }

    DisplayResult CreateTexture(int32_t theWidth, int32_t theHeight, uint32_t theFormat,
                                std::unique_ptr<Texture3D>& theTexture) override
    {
        // Any failure below leaves theTexture null.
        theTexture.reset();
        // A format code must both map to an SDL format and be in the caps; the format check comes
        // first, so a bad format reports kDisplayErrInvalidPixelFormat even at a bad size.
        if (SdlFormatFor(theFormat) == SDL_PIXELFORMAT_UNKNOWN || (mCaps.mTextureFormats & theFormat) == 0)
            return Fail(kDisplayErrInvalidPixelFormat, "texture format not supported");
        if (theWidth <= 0 || theHeight <= 0 || theWidth > mCaps.mMaxTextureWidth || theHeight > mCaps.mMaxTextureHeight)
            return Fail(kDisplayErrInvalidParams, "texture size out of range");
        auto aTexture = std::make_unique<Texture3DSdl>(theWidth, theHeight, theFormat);
        aTexture->Texels().assign(size_t(theWidth) * size_t(theHeight) * TextureBytesPerTexel(theFormat), 0);
        // The zeroed texels are uploaded at once, so a new texture reads as zero everywhere before
        // its first upload.
        DisplayResult aResult = EnsureTexture(aTexture.get());
        if (DisplayFailed(aResult))
            return aResult;
        theTexture = std::move(aTexture);
        return kDisplayOk;
    }

    DisplayResult ReadPixels(const SurfaceRect& theRect, uint32_t* theArgb) override
    {
        SDL_Renderer* aRenderer = Renderer();
        // TargetSet rebinds the target if something else, such as the window after Present, is
        // bound.
        if (aRenderer == nullptr || !TargetSet(aRenderer))
            return Fail(kDisplayErrSurfaceLost, "no render target");
        SDL_Rect aRect{theRect.mLeft, theRect.mTop, theRect.Width(), theRect.Height()};
        // A pitch of 4 bytes times the width gives the packed rows the interface promises.
        if (SDL_RenderReadPixels(aRenderer, &aRect, SDL_PIXELFORMAT_ARGB8888, theArgb, aRect.w * 4) != 0)
            return Fail(kDisplayErrGeneric, std::string("RenderReadPixels: ") + SDL_GetError());
        return kDisplayOk;
    }

    DisplayResult Present() override
    {
        SDL_Renderer* aRenderer = Renderer();
        Window* aWindow = mContext->GetWindow();
        if (aRenderer == nullptr || aWindow == nullptr)
            return Fail(kDisplayErrSurfaceLost, "no window to present in");
        // Binding no target draws to the window, which is cleared to black around the fitted
        // picture.
        SDL_SetRenderTarget(aRenderer, nullptr);
        SDL_RenderSetClipRect(aRenderer, nullptr);
        SDL_SetRenderDrawColor(aRenderer, 0, 0, 0, 255);
        SDL_RenderClear(aRenderer);
        SDL_Rect aDest = OutputRectFor(aWindow, mTargetWidth, mTargetHeight);
        // The target is copied without blending, so its alpha is not mixed with the black
        // background.
        SDL_SetTextureBlendMode(mTarget->Get(), SDL_BLENDMODE_NONE);
        if (SDL_RenderCopy(aRenderer, mTarget->Get(), nullptr, &aDest) != 0)
        {
            mContext->ReportFailure(std::string("3-D present: ") + SDL_GetError());
            return Fail(kDisplayErrGeneric, mContext->GetLastError());
        }
        SDL_RenderPresent(aRenderer);
        return kDisplayOk;
    }

protected:
    DisplayResult UploadTexels(Texture3D* theTexture) override
    {
        auto* aTexture = static_cast<Texture3DSdl*>(theTexture);
        // Marks the kept texels as new, so EnsureTexture sends them, recreating the SDL texture
        // first if it was lost.
        aTexture->mUploaded = false;
        return EnsureTexture(aTexture);
    }

private:
    SDL_Renderer* Renderer() { return mContext->Get(); }

    bool TargetSet(SDL_Renderer* theRenderer)
    {
        // A target with no handle cannot be bound; callers report this as a lost surface.
        if (mTarget->Get() == nullptr)
            return false;
        if (SDL_GetRenderTarget(theRenderer) != mTarget->Get())
            return SDL_SetRenderTarget(theRenderer, mTarget->Get()) == 0;
        return true;
    }

    // The SDL blend mode for the factors; SDL's own modes where they are
    // the same, composed ones elsewhere (refused by the software renderer).
    bool BlendMode(SDL_BlendMode& theMode)
    {
        if (mSource == Blend3D::SrcAlpha && mDest == Blend3D::InvSrcAlpha)
            theMode = SDL_BLENDMODE_BLEND;
        else if (mSource == Blend3D::SrcAlpha && mDest == Blend3D::One)
            theMode = SDL_BLENDMODE_ADD;
        else if (mSource == Blend3D::One && mDest == Blend3D::Zero)
            theMode = SDL_BLENDMODE_NONE;
        else
        {
            theMode = SDL_ComposeCustomBlendMode(FactorFor(mSource), FactorFor(mDest), SDL_BLENDOPERATION_ADD,
                                                 FactorFor(mSource), FactorFor(mDest), SDL_BLENDOPERATION_ADD);
            // Setting the composed mode on the target texture tests whether the renderer accepts
            // it; SDL refuses modes a renderer cannot do.
            if (SDL_SetTextureBlendMode(mTarget->Get(), theMode) != 0)
            {
                // Adding whole sources is adding alpha-weighted ones when
                // the source is opaque, which is all the software renderer
                // can do.
                if (mSource == Blend3D::One && mDest == Blend3D::One)
                {
                    theMode = SDL_BLENDMODE_ADD;
                    return true;
                }
                return false;
            }
        }
        return true;
    }

    DisplayResult EnsureTexture(Texture3DSdl* theTexture)
    {
        // A missing, null or lost SDL texture is made again from the kept size and format, then
        // refilled from the kept texels.
        if (theTexture->mTexture == nullptr || theTexture->mTexture->Get() == nullptr || theTexture->mTexture->mLost)
        {
            theTexture->mTexture.reset();
            std::string anError;
            theTexture->mTexture = mContext->CreateTexture(SdlFormatFor(theTexture->GetFormat()),
                                                           SDL_TEXTUREACCESS_STATIC, theTexture->GetWidth(),
                                                           theTexture->GetHeight(), &anError);
            if (theTexture->mTexture == nullptr)
                return Fail(kDisplayErrOutOfVideoMemory, "CreateTexture: " + anError);
            theTexture->mUploaded = false;
        }
        if (!theTexture->mUploaded)
        {
            // The kept texels have packed rows, so the pitch is width times texel size; for
            // example, 100 texels of A4R4G4B4 give 200 bytes.
            int aPitch = theTexture->GetWidth() * int(TextureBytesPerTexel(theTexture->GetFormat()));
            if (SDL_UpdateTexture(theTexture->mTexture->Get(), nullptr, theTexture->Texels().data(), aPitch) != 0)
            {
                mContext->ReportFailure(std::string("texture upload: ") + SDL_GetError());
                return Fail(kDisplayErrGeneric, mContext->GetLastError());
            }
            theTexture->mUploaded = true;
        }
        return kDisplayOk;
    }

    // Draws a four-vertex strip that is an axis-aligned rectangle over whole
    // texels with one colour as a copy: 0 when copied, 1 when the copy
    // failed, -1 when the strip is not such a rectangle.
    int CopyQuad(SDL_Renderer* theRenderer, SDL_Texture* theTexture, const Vertex3D* v)
    {
        // For a strip quad, vertices 0 and 1 share one x and vertices 2 and 3 the other, while
        // vertices 0 and 2 share one y and 1 and 3 the other. The texture coordinates must follow
        // the same pattern, or the quad is rotated or skewed.
        if (v[0].mX != v[1].mX || v[2].mX != v[3].mX || v[0].mY != v[2].mY || v[1].mY != v[3].mY ||
            v[0].mU != v[1].mU || v[2].mU != v[3].mU || v[0].mV != v[2].mV || v[1].mV != v[3].mV)
            return -1;
        for (int i = 1; i < 4; ++i)
            if (v[i].mDiffuse != v[0].mDiffuse)
                return -1;
        float aW = float(mTexture->GetWidth()), aH = float(mTexture->GetHeight());
        // Coordinates are scaled to texels and must be whole. For example, on a 64-wide texture, u
        // 0.25 to 0.75 gives texels 16 to 48, a 32-wide source.
        float u0 = v[0].mU * aW, u1 = v[2].mU * aW, t0 = v[0].mV * aH, t1 = v[1].mV * aH;
        if (u0 != std::floor(u0) || u1 != std::floor(u1) || t0 != std::floor(t0) || t1 != std::floor(t1) ||
            u1 <= u0 || t1 <= t0 || u0 < 0 || t0 < 0 || u1 > aW || t1 > aH)
            return -1;
        float x0 = v[0].mX + kPixelCentreShift, x1 = v[2].mX + kPixelCentreShift;
        float y0 = v[0].mY + kPixelCentreShift, y1 = v[1].mY + kPixelCentreShift;
        int aFlip = SDL_FLIP_NONE;
        // A mirrored quad is drawn as a flipped copy, since the destination rectangle must have a
        // positive size.
        if (x1 < x0)
        {
            std::swap(x0, x1);
            aFlip |= SDL_FLIP_HORIZONTAL;
        }
        if (y1 < y0)
        {
            std::swap(y0, y1);
            aFlip |= SDL_FLIP_VERTICAL;
        }
        uint32_t c = v[0].mDiffuse;
        // The single vertex colour becomes the texture's colour and alpha modulation for this
        // copy, then both are reset to 255 so later geometry is not tinted.
        SDL_SetTextureColorMod(theTexture, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
        SDL_SetTextureAlphaMod(theTexture, uint8_t(c >> 24));
        SDL_Rect aSource{int(u0), int(t0), int(u1 - u0), int(t1 - t0)};
        SDL_FRect aDest{x0, y0, x1 - x0, y1 - y0};
        int aResult = SDL_RenderCopyExF(theRenderer, theTexture, &aSource, &aDest, 0, nullptr, SDL_RendererFlip(aFlip));
        SDL_SetTextureColorMod(theTexture, 255, 255, 255);
        SDL_SetTextureAlphaMod(theTexture, 255);
        return aResult == 0 ? 0 : 1;
    }

    // The untextured twin of CopyQuad, as a rectangle fill.
    int FillQuad(SDL_Renderer* theRenderer, const Vertex3D* v)
    {
        if (v[0].mX != v[1].mX || v[2].mX != v[3].mX || v[0].mY != v[2].mY || v[1].mY != v[3].mY)
            return -1;
        for (int i = 1; i < 4; ++i)
            if (v[i].mDiffuse != v[0].mDiffuse)
                return -1;
        // Taking the min and max makes the vertex order irrelevant; a fill needs no flip.
        float x0 = std::min(v[0].mX, v[2].mX) + kPixelCentreShift, x1 = std::max(v[0].mX, v[2].mX) + kPixelCentreShift;
        float y0 = std::min(v[0].mY, v[1].mY) + kPixelCentreShift, y1 = std::max(v[0].mY, v[1].mY) + kPixelCentreShift;
        uint32_t c = v[0].mDiffuse;
        SDL_SetRenderDrawColor(theRenderer, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24));
        SDL_FRect aRect{x0, y0, x1 - x0, y1 - y0};
        return SDL_RenderFillRectF(theRenderer, &aRect) == 0 ? 0 : 1;
    }

    Adapter3DInfo ReadAdapter()
    {
        Adapter3DInfo anInfo;
        const SDL_RendererInfo& aRenderer = mContext->GetInfo();
        anInfo.mDriver = aRenderer.name != nullptr ? aRenderer.name : "";
        anInfo.mRendererFlags = aRenderer.flags;
        anInfo.mDescription = mContext->IsSoftware() ? "SDL software renderer" : anInfo.mDriver;
        // Only a hardware OpenGL renderer with a current context can answer glGetString; it is
        // looked up at run time, so no GL header or library is linked.
        if (!mContext->IsSoftware() && anInfo.mDriver.rfind("opengl", 0) == 0 && SDL_GL_GetCurrentContext() != nullptr)
        {
            using GetString = const unsigned char* (*)(unsigned);
            auto aGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const unsigned char* aName = aGetString != nullptr ? aGetString(0x1F01 /* GL_RENDERER */) : nullptr;
            if (aName != nullptr)
                anInfo.mDescription = reinterpret_cast<const char*>(aName);
        }
        // The separator keeps different splits of the same characters, for example "ab"+"c" and
        // "a"+"bc", from hashing alike.
        anInfo.mIdentifier = IdentifierOf(anInfo.mDriver + "|" + anInfo.mDescription);
        // A renderer that rasterises on the processor uses the system's
        // memory; a GPU's own memory is not something SDL reports.
        bool aSoftware = mContext->IsSoftware() || anInfo.mDescription.find("llvmpipe") != std::string::npos ||
                         anInfo.mDescription.find("softpipe") != std::string::npos;
        if (aSoftware)
        {
            // Physical memory is page count times page size; for example, 4194304 pages of 4096
            // bytes give 16 GiB. Either value unavailable leaves the memory unknown.
            long aPages = sysconf(_SC_PHYS_PAGES);
            long aPageSize = sysconf(_SC_PAGESIZE);
            if (aPages > 0 && aPageSize > 0)
            {
                anInfo.mVideoMemoryKnown = true;
                anInfo.mVideoMemory = uint64_t(aPages) * uint64_t(aPageSize);
            }
        }
        return anInfo;
    }

    std::shared_ptr<RenderContext> mContext;
    std::unique_ptr<RenderTexture> mTarget;
    Device3DCaps mCaps;
    Adapter3DInfo mAdapter;
    Blend3D mSource = Blend3D::SrcAlpha;
    Blend3D mDest = Blend3D::InvSrcAlpha;
    bool mLinear = false;
    bool mInScene = false;
    SDL_Renderer* mSceneRenderer = nullptr;
    Texture3DSdl* mTexture = nullptr;
    // Scratch buffers kept between draws so that each call reuses their storage.
    std::vector<SDL_Vertex> mVertices;
    std::vector<int> mIndices;
    std::vector<SDL_FPoint> mPoints;
};

std::unique_ptr<Device3D> MakeDevice(std::shared_ptr<RenderContext> theContext, int32_t theWidth, int32_t theHeight,
                                     std::string* theError)
{
    SDL_Renderer* aRenderer = theContext->Get();
    // A renderer that cannot draw into a texture cannot hold the device's off-screen target, so no
    // device is made.
    if (aRenderer == nullptr || !SDL_RenderTargetSupported(aRenderer))
    {
        if (theError)
            *theError = "the renderer cannot draw into a target";
        return nullptr;
    }
    std::string anError;
    std::unique_ptr<RenderTexture> aTarget =
        theContext->CreateTexture(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, theWidth, theHeight, &anError);
    if (aTarget == nullptr)
    {
        if (theError)
            *theError = "render target: " + anError;
        return nullptr;
    }
    return std::make_unique<Device3DSdl>(std::move(theContext), std::move(aTarget));
}

} // namespace

DisplayResult Device3D::UploadTexture(Texture3D* theTexture, const void* theTexels, int32_t thePitch)
{
    if (theTexture == nullptr || theTexels == nullptr)
        return Fail(kDisplayErrInvalidParams, "no texture");
    // Copies row by row to repack the caller's pitch into packed rows. For example, 10 texels of
    // ARGB8888 with a pitch of 48 copy 40 bytes per row and skip 8.
    size_t aRow = size_t(theTexture->mWidth) * TextureBytesPerTexel(theTexture->mFormat);
    theTexture->mTexels.resize(aRow * size_t(theTexture->mHeight));
    for (int32_t y = 0; y < theTexture->mHeight; ++y)
        std::memcpy(theTexture->mTexels.data() + aRow * size_t(y),
                    static_cast<const uint8_t*>(theTexels) + size_t(thePitch) * size_t(y), aRow);
    // The texels are kept before the back end sees them, so they stay current even when the upload
    // fails.
    return UploadTexels(theTexture);
}

std::unique_ptr<Device3D> CreateDevice3D(DisplayDevice* theDisplay, int32_t theWidth, int32_t theHeight,
                                         std::string* theError)
{
    // A display without a render context, or no display at all, gets no device.
    std::shared_ptr<RenderContext> aContext = theDisplay != nullptr ? theDisplay->GetRenderContext() : nullptr;
    if (aContext == nullptr)
    {
        if (theError)
            *theError = "the display has no renderer";
        return nullptr;
    }
    return MakeDevice(std::move(aContext), theWidth, theHeight, theError);
}

std::unique_ptr<Device3D> CreateSoftwareDevice3D(int32_t theWidth, int32_t theHeight, std::string* theError)
{
    // theError is passed on, so any reason comes from CreateSoftware.
    std::shared_ptr<RenderContext> aContext = RenderContext::CreateSoftware(theWidth, theHeight, theError);
    if (aContext == nullptr)
        return nullptr;
    return MakeDevice(std::move(aContext), theWidth, theHeight, theError);
}

} // namespace Vorn::Platform
