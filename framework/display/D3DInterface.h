#pragma once
// The 3-D drawing back end of the display: a 3-D device (platform/video/
// Device3D.h) rendering into the 3-D screen, the texture pieces of every image
// drawn through it, and the drawing operations the screen image hands over
// while the display draws in 3-D.
//
// The display makes it with itself, starts it with Init when its 3-D flag is
// on, ends the frame's scene (Flush) and presents (Present) once per frame,
// and releases it in its Cleanup. Every failing device call records
// "step: error name" in gD3DErrorText, which makes the display's next present
// switch 3-D drawing off.
//
// Textures: an image drawn in 3-D gets an ImageTexture that cuts it into
// pieces of power-of-two-ish sizes within the device's limits (see
// GetTexturePieceSize), uploads them in one of the device's formats,
// refreshes them when the image's pixels change (its change count) and can
// read them back into the image's pixels.
//
// Coordinates are the display's: pixel centres on whole numbers, so the blits
// place quads at x - 0.5; the device turns that into its own convention.
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Rect.h"
#include "framework/core/TriVertex.h"
#include "framework/graphics/Image.h"
#include "platform/video/Device3D.h"

namespace Vorn
{

class DDInterface;
class Matrix3x3;
class MemoryImage;
class D3DInterface;

// Text of the last failing 3-D call ("step: error name"); a non-empty text
// makes the display's next present switch 3-D drawing off.
extern std::string gD3DErrorText;
// Set when the 3-D device could not start a frame; the application asks at
// exit whether to keep 3-D drawing when it is set.
extern std::atomic<bool> gD3DSceneStartFailed;
// The same flag under the name the application uses.
extern std::atomic<bool>& gD3DSceneFailed;

// Device limits and state, one set for the program.
extern int32_t gMinTextureWidth;
extern int32_t gMinTextureHeight;
extern int32_t gMaxTextureWidth;
extern int32_t gMaxTextureHeight;
extern int32_t gMaxTextureAspectRatio;
extern uint32_t gSupportedTextureFormats;
extern bool gLinearFilterOn;

// Texture flags of an image (MemoryImage::mD3DFlags).
enum
{
    D3DIMAGEFLAG_USE_POW2_PIECES = 1,  // power-of-two pieces (fewest pieces)
    D3DIMAGEFLAG_FIXED_64_PIECES = 2,  // fixed 64 x 64 pieces
    D3DIMAGEFLAG_PREFER_A4R4G4B4 = 4,  // 16-bit textures for images that would be 32-bit
    D3DIMAGEFLAG_NO_R5G6B5 = 8,        // opaque images stay 32-bit
};

// One vertex list with room for 100 vertices in place.
class VertexList
{
public:
    VertexList() = default;
    VertexList(const VertexList&) = delete;
    VertexList& operator=(const VertexList&) = delete;
    void Reserve(size_t theCount);
    void PushBack(const Platform::Vertex3D& theVertex);
    void Clear() { mSize = 0; }
    size_t Size() const { return mSize; }
    size_t Capacity() const { return mCapacity; }
    Platform::Vertex3D* Data() { return mHeap ? mHeap.get() : mInPlace; }
    Platform::Vertex3D& operator[](size_t i) { return Data()[i]; }

private:
    Platform::Vertex3D mInPlace[100];
    std::unique_ptr<Platform::Vertex3D[]> mHeap;
    size_t mSize = 0;
    size_t mCapacity = 100;
};

struct TexturePiece
{
    std::unique_ptr<Platform::Texture3D> mTexture;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

class ImageTexture
{
public:
    std::vector<TexturePiece> mPieces; // row-major, columns x rows
    int32_t mWidth = 0;                // the image size it was built for
    int32_t mHeight = 0;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    int32_t mPieceWidth = 64;
    int32_t mPieceHeight = 64;
    int32_t mBitsChangedCount = 0;
    uint64_t mTexMemSize = 0;
    float mUScale = 1;
    float mVScale = 1;
    uint32_t mFormat = 0;              // 0: no usable textures
    uint32_t mImageFlags = 0;

    void BuildPieceGrid(int32_t theWidth, int32_t theHeight, uint32_t theFlags);
    bool CheckCreateTextures(D3DInterface* theInterface, MemoryImage* theImage);
    bool CreateTextures(D3DInterface* theInterface, MemoryImage* theImage);
    // The piece holding image pixel (x, y); the part's size, cut at the
    // piece's edge and at the wanted size, and its texture coordinates.
    Platform::Texture3D* GetPieceTexture(int32_t x, int32_t y, int32_t theWantWidth, int32_t theWantHeight,
                                         int32_t& theWidth, int32_t& theHeight, float& u1, float& v1, float& u2,
                                         float& v2);
    // Calls thePart(texture, x, y, width, height, u1, v1, u2, v2) for each
    // piece part of theSrcRect, x and y relative to its top-left.
    template <class PartFn>
    void ForEachPart(const Rect& theSrcRect, PartFn&& thePart);
    void BltPieces(D3DInterface* theInterface, float x, float y, const Rect& theSrcRect, uint32_t theColor);
    void BltTransformed(D3DInterface* theInterface, const Matrix3x3& theMatrix, const Rect& theSrcRect,
                        const Rect* theClip, uint32_t theColor, float x, float y, bool centred);
    void DrawTriangles(D3DInterface* theInterface, const TriVertex theVertices[][3], int theCount, uint32_t theColor,
                       float theOffsetX, float theOffsetY);
};

class D3DInterface
{
public:
    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // Starts a device on the display's window, drawing into a target of the
    // display's draw size; false with the reason in gD3DErrorText.
    bool Init(DDInterface* theDisplay);
    // Starts on a device made elsewhere (tests: the recording device).
    bool InitWithDevice(DDInterface* theDisplay, std::unique_ptr<Platform::Device3D> theDevice);
    bool InitDevice();
    bool BeginDraw();
    // Ends a begun scene and empties gD3DErrorText.
    void Flush();
    // Shows the 3-D screen; false (reported) on failure.
    bool Present();
    void SetDrawMode(int theDrawMode);
    void SetLinearFilter(bool isLinear);
    bool CreateImageTexture(MemoryImage* theImage);
    bool CopyTextureToPixels(MemoryImage* theImage);
    void RemoveTextureData(MemoryImage* theImage);
    void Cleanup();
    // false for success; a failure records "step: error name" (and the
    // device's reason) in gD3DErrorText and the settings store.
    bool CheckD3DError(const char* theStep, Platform::DisplayResult theResult);
    static void GetTexturePieceSize(int32_t& theWidth, int32_t& theHeight, bool exact, uint32_t theFlags);
    // The piece size of an image dimension below 1024 (the table, built on first use).
    static int32_t TexturePieceSizeFor(int32_t theDimension);

    // Drawing on the 3-D screen.
    void Blt(Image* theImage, float x, float y, const Rect& theSrcRect, const Color& theColor, int theDrawMode,
             bool linear);
    void BltClipF(Image* theImage, float x, float y, const Rect& theSrcRect, const Rect& theClip,
                  const Color& theColor, int theDrawMode);
    void BltMirror(Image* theImage, float x, float y, const Rect& theSrcRect, const Color& theColor,
                   int theDrawMode);
    void StretchBlt(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect, const Rect* theClip,
                    const Color& theColor, int theDrawMode, bool fastStretch, bool mirror);
    void BltRotated(Image* theImage, float x, float y, const Rect* theClip, const Color& theColor, int theDrawMode,
                    double theRot, float theCentreX, float theCentreY, const Rect& theSrcRect);
    void BltTransformed(Image* theImage, const Rect* theClip, const Color& theColor, int theDrawMode,
                        const Rect& theSrcRect, const Matrix3x3& theTransform, bool linear, float x, float y,
                        bool centred);
    // Limited by theClip (null: the whole screen).
    void DrawTrianglesTex(const TriVertex theVertices[][3], int theCount, const Color& theColor, int theDrawMode,
                          Image* theTexture, float tx, float ty, bool linear, const Rect* theClip);
    void DrawLine(double x1, double y1, double x2, double y2, const Color& theColor, int theDrawMode);
    void FillRect(const Rect& theRect, const Color& theColor, int theDrawMode);
    void FillPoly(const PolygonVertex* thePoints, int theCount, const Rect* theClip, const Color& theColor,
                  int theDrawMode, int tx, int ty);

    // Used by ImageTexture.
    void SetTexture(Platform::Texture3D* theTexture, const char* theStep);
    void DrawPrimitive(Platform::Primitive3D thePrimitive, Platform::Vertex3D* theVertices, int32_t theCount,
                       const char* theStep);
    void DrawClippedPolygon(VertexList& thePolygon, const Rect& theClip, const char* theStep);

    Platform::Device3D* GetDevice() { return mDevice.get(); }

    // ======================================================================
    DDInterface* mDDInterface = nullptr;
    int32_t mWidth = 640;
    int32_t mHeight = 480;
    std::unique_ptr<Platform::Device3D> mDevice;
    bool mSceneBegun = false;
    std::set<MemoryImage*> mImageSet; // images holding texture data; changed under the display lock
};

// Packs a colour as ((alpha x 256 + red) x 256 + green) x 256 + blue.
uint32_t PackColor(const Color& theColor);
// Sutherland-Hodgman passes: clips theIn into theOut against one bound of
// component 0..3 (x, y, u, v); lower bounds keep >=, upper bounds keep <.
void ClipPolygonPass(VertexList& theIn, VertexList& theOut, int theComponent, float theBound, bool isLower);
Platform::Vertex3D InterpolateVertex(const Platform::Vertex3D& a, const Platform::Vertex3D& b, float t);

} // namespace Vorn
