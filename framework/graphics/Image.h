#pragma once
// The root of every picture: its size, the cel grid that divides it into
// animation frames, the frame delay, an optional cel animation record and the
// path it was loaded from. Every drawing primitive is a virtual operation of
// the destination image; this base class draws nothing (its slots are empty,
// answer "not handled", or reduce one primitive to another).
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Rect.h"
#include "framework/core/TriVertex.h"

namespace Vorn
{

class Matrix3x3;

// One horizontal run of pixels.
struct Span
{
    int32_t mY = 0;
    int32_t mX = 0;
    int32_t mWidth = 0;
};

// One corner of a polygon handed to Image::FillPolygon.
struct PolygonVertex
{
    float mX = 0;
    float mY = 0;
};

// Draw modes handed to the image operations.
enum
{
    DRAWMODE_NORMAL = 0,
    DRAWMODE_ADDITIVE = 1
};

// The frame sequence of an animated cel sheet. Owned by one image and copied
// deeply with it.
class CelAnimation
{
public:
    enum AnimType
    {
        AnimType_None = 0,
        AnimType_Once = 1,
        AnimType_PingPong = 2,
        AnimType_Loop = 3
    };

    int32_t mAnimType = AnimType_None;
    int32_t mFrameDelay = 1;              // default delay of one frame
    int32_t mNumCels = 1;                 // number of frames (steps)
    std::vector<int32_t> mPerFrameDelay;  // empty, or one delay per step
    std::vector<int32_t> mFrameMap;       // empty, or the cel of each step
    int32_t mTotalAnimTime = 0;           // sum of the frame delays

    // Grows the per-frame delays to theIndex + 1 entries (new ones 0) when
    // shorter, then stores theDelay at theIndex. A negative index is ignored.
    void SetFrameDelay(int theDelay, int theIndex);

    // Finishes the record after its type, delays and frame map were filled:
    // fixes the frame count, builds the ping-pong frame map, applies the begin
    // and end delays and computes the total duration.
    void SetUp(int theFrameCount, int theBeginDelay, int theEndDelay);
};

class Image
{
public:
    std::string mFilePath;                // the file the picture came from
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mNumRows = 1;                 // rows of the cel grid
    int32_t mNumCols = 1;                 // columns of the cel grid
    float mFrameDelay = 0.1f;             // seconds per cel frame
    CelAnimation* mCelAnimation = nullptr; // owned
    // Set by every blit that reads this image as its source; the display
    // uses it to tell pictures that are drawn from apart.
    uint8_t mUsedAsBlitSource = 0;

    Image();
    Image(const Image& theImage);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }

    // Takes rows, columns and a deep copy of the cel animation of theFrom.
    void CopyAttributes(const Image& theFrom);

    // Drawing slots. The callers (Graphics) have translated and clipped the
    // arguments; theDrawMode is DRAWMODE_NORMAL or DRAWMODE_ADDITIVE.
    virtual bool FillPolygon(const PolygonVertex* theVertices, int theNumVertices, const Rect& theClipRect,
                             const Color& theColor, int theDrawMode, int theTx, int theTy);
    virtual void FillRect(const Rect& theRect, const Color& theColor, int theDrawMode);
    virtual void DrawRect(const Rect& theRect, const Color& theColor, int theDrawMode);
    virtual void ClearRect(const Rect& theRect);
    virtual void DrawLine(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor,
                          int theDrawMode);
    virtual void DrawLineSmooth(double theStartX, double theStartY, double theEndX, double theEndY,
                                const Color& theColor, int theDrawMode);
    virtual void FillSpans(const Span* theSpans, int theSpanCount, const Color& theColor, int theDrawMode);
    virtual void FillSpansWithCoverage(const Span* theSpans, int theSpanCount, const Color& theColor, int theDrawMode,
                                       const uint8_t* theCoverage, int theCoverX, int theCoverY, int theCoverPitch,
                                       int theCoverHeight);
    virtual void Blit(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                      int theDrawMode);
    virtual void BlitFloat(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                           const Color& theColor, int theDrawMode);
    virtual void BlitRotated(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                             const Color& theColor, int theDrawMode, double theRot, float theRotCenterX,
                             float theRotCenterY);
    virtual void BlitStretched(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect,
                               const Rect& theClipRect, const Color& theColor, int theDrawMode, bool fastStretch);
    virtual void BlitTransformed(Image* theImage, float theX, float theY, const Matrix3x3& theTransform,
                                 const Rect& theClipRect, const Color& theColor, int theDrawMode,
                                 const Rect& theSrcRect, bool linearBlend);
    virtual void DrawTexturedTriangles(Image* theTexture, const TriVertex theVertices[][3], int theNumTriangles,
                                       const Rect& theClipRect, const Color& theColor, int theDrawMode, float tx,
                                       float ty, bool linearBlend);
    virtual void BlitMirrored(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                              int theDrawMode);
    virtual void BlitStretchedMirrored(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect,
                                       const Rect& theClipRect, const Color& theColor, int theDrawMode,
                                       bool fastStretch);
};

} // namespace Vorn
