#pragma once
// The 3-D device: draws pre-transformed, textured, vertex-coloured triangles
// and lines into a render target of its own (the 3-D screen, or an off-screen
// picture), with the blend, filter and texture states the display sets, and
// reads the target's pixels back. Two back ends:
// - SDL_Renderer (Device3DSdl.cpp): the target is a target texture of the
//   window's renderer, textures are SDL textures, triangles go through
//   SDL_RenderGeometry. The display's coordinates put pixel centres on whole
//   numbers, SDL's on halves: the back end adds the half pixel, in one place,
//   so a vertex at x - 0.5 starts exactly at pixel x's left edge.
// - recording (Device3DRecorder.h): keeps every call with its states, for
//   exact tests of what the display sends.
//
// Textures are "managed": the device keeps the texels it was given in
// memory, so they survive a renderer reset and can be read back.
//
// Every operation returns a DisplayResult (Surface.h); a failure is
// reported with its reason in GetLastError, never skipped silently.
// Only the main thread may use a device.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/Surface.h"

namespace Vorn::Platform
{

class DisplayDevice;

// One vertex in the display's layout: screen position, z (0) and 1/w (1),
// packed ARGB diffuse, specular (0) and one texture coordinate pair.
struct Vertex3D
{
    float mX = 0;
    float mY = 0;
    float mZ = 0;
    float mRhw = 1;
    uint32_t mDiffuse = 0xFFFFFFFF;
    uint32_t mSpecular = 0;
    float mU = 0;
    float mV = 0;
};
static_assert(sizeof(Vertex3D) == 32, "the display's vertex layout is 32 bytes");

inline Vertex3D MakeVertex3D(float x, float y, float u, float v, uint32_t theDiffuse)
{
    Vertex3D aVertex;
    aVertex.mX = x;
    aVertex.mY = y;
    aVertex.mU = u;
    aVertex.mV = v;
    aVertex.mDiffuse = theDiffuse;
    return aVertex;
}

enum class Primitive3D
{
    TriangleList,
    TriangleStrip,
    TriangleFan,
    LineStrip,
};

enum class Blend3D
{
    Zero,
    One,
    SrcAlpha,
    InvSrcAlpha,
};

// Texture formats by their display codes (the codes are bits of a set).
enum TextureFormat3D : uint32_t
{
    kTextureA8R8G8B8 = 1,
    kTextureA4R4G4B4 = 2,
    kTextureR5G6B5 = 4,
    kTexturePalette8 = 8,
};

inline uint32_t TextureBytesPerTexel(uint32_t theFormat)
{
    return theFormat == kTextureA8R8G8B8 ? 4 : theFormat == kTexturePalette8 ? 1 : 2;
}

struct Device3DCaps
{
    int32_t mMinTextureWidth = 1;
    int32_t mMinTextureHeight = 1;
    int32_t mMaxTextureWidth = 0;   // 0: the device does not say
    int32_t mMaxTextureHeight = 0;
    int32_t mMaxTextureAspect = 0;  // 0: no limit
    uint32_t mTextureFormats = 0;   // TextureFormat3D bits
};

// What the device can tell about the machine. Figures nobody reports are
// marked unknown rather than guessed.
struct Adapter3DInfo
{
    std::string mDescription;  // e.g. the OpenGL renderer string, or "SDL software renderer"
    std::string mDriver;       // the SDL render driver name ("opengl", "software", ...)
    std::array<uint8_t, 16> mIdentifier{}; // stable for the same description and driver
    uint32_t mRendererFlags = 0;           // SDL_RendererFlags
    bool mVideoMemoryKnown = false;
    uint64_t mVideoMemory = 0;             // bytes, when known
    int32_t mDriverYear = 0;               // 0: unknown
};

class Texture3D
{
public:
    virtual ~Texture3D() = default;
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    uint32_t GetFormat() const { return mFormat; }
    // The texels last uploaded (width x height, rows packed, in the format).
    const std::vector<uint8_t>& GetTexels() const { return mTexels; }

protected:
    Texture3D(int32_t theWidth, int32_t theHeight, uint32_t theFormat)
        : mWidth(theWidth), mHeight(theHeight), mFormat(theFormat)
    {
    }
    int32_t mWidth;
    int32_t mHeight;
    uint32_t mFormat;
    std::vector<uint8_t> mTexels;
    friend class Device3D;
};

class Device3D
{
public:
    virtual ~Device3D() = default;

    virtual const Device3DCaps& GetCaps() const = 0;
    virtual Adapter3DInfo GetAdapterInfo() const = 0;
    int32_t GetTargetWidth() const { return mTargetWidth; }
    int32_t GetTargetHeight() const { return mTargetHeight; }
    virtual bool IsRecording() const { return false; }

    // A scene draws into the device's target; states are reset at its begin
    // (blend SrcAlpha/InvSrcAlpha, point filter, no texture, no clip).
    virtual DisplayResult BeginScene() = 0;
    virtual DisplayResult EndScene() = 0;
    virtual DisplayResult Clear(uint32_t theArgb) = 0;
    virtual DisplayResult SetBlend(Blend3D theSource, Blend3D theDest) = 0;
    virtual DisplayResult SetLinearFilter(bool isLinear) = 0;
    virtual DisplayResult SetTexture(Texture3D* theTexture) = 0;
    // Limits drawing to a rectangle of the target (null: the whole target).
    virtual DisplayResult SetClipRect(const SurfaceRect* theRect) = 0;
    virtual DisplayResult DrawPrimitive(Primitive3D thePrimitive, const Vertex3D* theVertices, int32_t theCount) = 0;

    // A texture of the size and format (a code of Caps().mTextureFormats).
    virtual DisplayResult CreateTexture(int32_t theWidth, int32_t theHeight, uint32_t theFormat,
                                        std::unique_ptr<Texture3D>& theTexture) = 0;
    // Replaces the texels (width x height in the texture's format, rows
    // thePitch bytes apart).
    DisplayResult UploadTexture(Texture3D* theTexture, const void* theTexels, int32_t thePitch);

    // Reads theRect of the target as 0xAARRGGBB words (rows packed). Ends a
    // begun scene's drawing first.
    virtual DisplayResult ReadPixels(const SurfaceRect& theRect, uint32_t* theArgb) = 0;
    // Shows the target in its window, fitted like the 2-D picture (SDL back
    // end with a window only).
    virtual DisplayResult Present() { return kDisplayErrUnsupported; }

    const std::string& GetLastError() const { return mLastError; }

protected:
    // Sends the new texels to the back end's texture (they are kept already).
    virtual DisplayResult UploadTexels(Texture3D* theTexture) = 0;
    DisplayResult Fail(DisplayResult theResult, const std::string& theWhy)
    {
        mLastError = theWhy;
        return theResult;
    }

    int32_t mTargetWidth = 0;
    int32_t mTargetHeight = 0;
    std::string mLastError;
};

// A device on the window of an SDL display device, drawing into a target of
// the given size; null with the reason when there is no renderer, or the
// renderer cannot draw triangles into a target.
std::unique_ptr<Device3D> CreateDevice3D(DisplayDevice* theDisplay, int32_t theWidth, int32_t theHeight,
                                         std::string* theError = nullptr);
// A device on SDL's software renderer, needing no window (tests, tools).
std::unique_ptr<Device3D> CreateSoftwareDevice3D(int32_t theWidth, int32_t theHeight,
                                                 std::string* theError = nullptr);

// The half pixel between the display's pixel centres (whole numbers) and
// SDL's (halves).
constexpr float kPixelCentreShift = 0.5f;

} // namespace Vorn::Platform
