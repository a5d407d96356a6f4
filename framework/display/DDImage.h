#pragma once
// An image that can keep its picture in a display surface as well as in the
// memory copies of MemoryImage (ARGB pixels, palette and indices, native
// alpha data). Every loaded image, the off-screen images of the game and the
// display's screen and cursor-area images are DDImages.
//
// The copies replace each other:
// - a surface is made from the ARGB pixels on demand (GetSurface, LockSurface,
//   CreateSurfaceKeyed); only images without partial alpha get one, and an
//   image with transparent pixels (alpha 0 or 255 only) gets a source colour
//   key standing for them;
// - after drawing into the surface, DiscardMemoryCopies frees the memory
//   copies: the surface is the picture;
// - GetPixels reads a surface back into opaque ARGB pixels (pixels in the key
//   colour of a keyed surface come back with alpha 0);
// - a change of the ARGB pixels (MarkPixelsChanged) drops an own surface,
//   which is made again on demand; a surface handed in with SetSurface (the
//   screen) stays, and the changed pixels are written back into it before it
//   is next locked, fetched or presented;
// - dropping a surface that is the only copy reads it back first.
//
// Locks nest by counting: the outermost LockSurface locks the surface and
// fills mLockedSurfaceDesc, the matching last UnlockSurface unlocks it. An
// unlock without a lock does nothing and returns false.
//
// Drawing operations are those of MemoryImage (software, on the ARGB
// pixels); the surface renderers and the 3-D paths build on LockSurface,
// mLockedSurfaceDesc and DiscardMemoryCopies.
#include <cstdint>

#include "framework/graphics/MemoryImage.h"
#include "platform/video/Surface.h"

namespace Vorn
{

class DDInterface;
class D3DInterface;

class DDImage : public MemoryImage
{
public:
    // An empty image on the default display (GetDefaultDisplay).
    DDImage();
    // An empty image on theDisplay, registered with it and with its
    // application's image set. A null display gives an image that never gets
    // a surface.
    explicit DDImage(DDInterface* theDisplay);
    // A copy of the picture (read back from the surface when that is its only
    // copy) on the same display, without a surface of its own.
    DDImage(const DDImage& theImage);
    ~DDImage() override;

    // Memory-image operations with the surface rules above.
    void PurgePixels() override;
    void DiscardDerivedAndTexture() override;
    void ReapplyStorageMode() override;
    void MarkPixelsChanged() override;
    void CommitPixels() override;
    void DiscardNativeAlpha() override;
    void Create(int theWidth, int theHeight) override;
    uint32_t* GetPixels() override;
    bool Palettize() override;

    // Drawing: on the 3-D screen every operation goes to the 3-D device;
    // elsewhere the memory image's drawing (see DDImageDraw.cpp).
    bool FillPolygon(const PolygonVertex* theVertices, int theNumVertices, const Rect& theClipRect,
                     const Color& theColor, int theDrawMode, int theTx, int theTy) override;
    void FillRect(const Rect& theRect, const Color& theColor, int theDrawMode) override;
    void DrawLine(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor,
                  int theDrawMode) override;
    void DrawLineSmooth(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor,
                        int theDrawMode) override;
    void FillSpansWithCoverage(const Span* theSpans, int theSpanCount, const Color& theColor, int theDrawMode,
                               const uint8_t* theCoverage, int theCoverX, int theCoverY, int theCoverPitch,
                               int theCoverHeight) override;
    void Blit(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
              int theDrawMode) override;
    void BlitFloat(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                   const Color& theColor, int theDrawMode) override;
    void BlitRotated(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                     const Color& theColor, int theDrawMode, double theRot, float theRotCenterX,
                     float theRotCenterY) override;
    void BlitStretched(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect, const Rect& theClipRect,
                       const Color& theColor, int theDrawMode, bool fastStretch) override;
    void BlitTransformed(Image* theImage, float theX, float theY, const Matrix3x3& theTransform,
                         const Rect& theClipRect, const Color& theColor, int theDrawMode, const Rect& theSrcRect,
                         bool linearBlend) override;
    void DrawTexturedTriangles(Image* theTexture, const TriVertex theVertices[][3], int theNumTriangles,
                               const Rect& theClipRect, const Color& theColor, int theDrawMode, float tx, float ty,
                               bool linearBlend) override;
    void BlitMirrored(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                      int theDrawMode) override;
    void BlitStretchedMirrored(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect,
                               const Rect& theClipRect, const Color& theColor, int theDrawMode,
                               bool fastStretch) override;

    // The surface renderers: each draws one primitive straight into the
    // locked surface (16 or 32 bits per pixel, integer arithmetic, no
    // dithering); arguments are clipped by the caller. Any other bit count,
    // the video-only flag (but for the anti-aliased line) or a failed lock
    // draws nothing. See DDImageRenderers.cpp.
    virtual void FillRectNormal(const Rect& theRect, const Color& theColor);
    virtual void FillRectAdditive(const Rect& theRect, const Color& theColor);
    virtual void BlitNormal(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor);
    virtual void BlitAdditive(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor);
    virtual void DrawLineNormal(double x1, double y1, double x2, double y2, const Color& theColor);
    virtual void DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& theColor);
    virtual void DrawLineSmoothNormal(double x1, double y1, double x2, double y2, const Color& theColor);
    virtual void DrawLineSmoothAdditive(double x1, double y1, double x2, double y2, const Color& theColor);
    virtual void BlitMirroredNormal(Image* theImage, int theX, int theY, const Rect& theSrcRect,
                                    const Color& theColor);
    virtual void BlitMirroredAdditive(Image* theImage, int theX, int theY, const Rect& theSrcRect,
                                      const Color& theColor);
    // The nearest-sample stretch into the surface (theSrc in the source's
    // own coordinates, theDest already clipped); mirrored writes the columns
    // right to left.
    void StretchNearest(MemoryImage* theSource, const Rect& theDest, const RectD& theSrc, const Color& theColor,
                        int theDrawMode, bool mirrored);
    // The bilinear rotated renderer into the surface, over theBounds from
    // ComputeRotatedBounds.
    void RotateBilinear(MemoryImage* theSource, float theX, float theY, const Rect& theSrcRect, const RectD& theBounds,
                        const Color& theColor, int theDrawMode, double theRot, float theCentreX, float theCentreY);
    // Coverage-weighted spans into the surface (the spans lie inside it and
    // inside the coverage's rows).
    void CoverageSpans(const Span* theSpans, int theSpanCount, const Color& theColor, const uint8_t* theCoverage,
                       int theCoverX, int theCoverY, int theCoverPitch, int theCoverHeight);
    // Drawing goes to the memory image instead of the surface: the image has
    // alpha or transparency, or the display draws in 3-D.
    bool UsesSoftwarePath();
    // For a caller that draws ARGB pixels itself: the locked surface's rows,
    // when the surface renderers draw this image and its surface is 32-bit
    // with 8-bit red, green and blue at bits 16, 8 and 0, as wide as the
    // image and without gaps between rows (what the caller writes in the
    // top byte is ignored, as the renderers ignore it); else null, and the
    // caller draws into GetPixels as usual. Drawing straight into the
    // surface saves reading the whole picture back and writing it again.
    // A non-null result must be ended with EndArgbSurfaceDraw.
    uint32_t* BeginArgbSurfaceDraw();
    void EndArgbSurfaceDraw();

    // Makes new surfaces in video memory instead of system memory; a change
    // reads the surface back and drops it.
    virtual void SetVideoMemory(bool wantVideoMemory);
    // Makes the surface (with its colour key when transparent); true when the
    // image has one afterwards.
    virtual bool CreateSurfaceKeyed();
    virtual bool LockSurface();
    virtual bool UnlockSurface();
    // Adopts a surface made elsewhere (a reference is added; the one held
    // before is released): width and height are taken from it.
    virtual void SetSurface(Platform::Surface* theSurface);

    // The surface, made when missing; null when none can be made.
    Platform::Surface* GetSurface();
    bool GenerateSurface();
    // Reads the surface back when it is the only copy, then drops it.
    void DeleteSurface();
    // Frees the ARGB pixels, native alpha, both run-length tables, palette
    // and indices (the surface holds the picture).
    void DiscardMemoryCopies();
    // Writes changed ARGB pixels into a surface handed in with SetSurface.
    void FlushToSurface();
    // The display draws with 3-D and this image's surface is its draw surface.
    bool IsScreenIn3D() const;

    // ======================================================================
    DDInterface* mDDInterface = nullptr;
    Platform::Surface* mSurface = nullptr;
    bool mSurfaceSet = false;     // handed in by SetSurface
    bool mVideoOnly = false;      // the surface cannot be read back
    bool mVideoMemory = false;    // new surfaces in video memory
    bool mWantDDSurface = false;  // keep the picture in a surface (purge and reapply remake it)
    int32_t mLockCount = 0;
    Platform::SurfaceLock mLockedSurfaceDesc; // valid while mLockCount > 0
    bool mSurfaceStale = false;   // the ARGB pixels are newer than a handed-in surface

private:
    D3DInterface* ScreenDevice();
    // Locks the surface for a renderer (false: draw in memory instead).
    bool BeginSurfaceDraw(bool testSoftware);
    bool IsCursorArea() const;
    // Locks for the rasterizer and gives its format code; false: draw in memory.
    bool BeginRasterDraw(int32_t& theFormat);
    void EndSurfaceDraw();
    void DispatchLine(double x1, double y1, double x2, double y2, const Color& theColor, int theDrawMode,
                      bool smooth);
    // Horizontal and vertical lines (and points) as one-pixel fills.
    bool LineAsFill(double x1, double y1, double x2, double y2, const Color& theColor, int theDrawMode);
    void BlitRuns(MemoryImage* theSource, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                  bool mirrored);
    void BlitAdditiveRuns(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                          bool mirrored);
    template <class Plot>
    void StepLine(double x1, double y1, double x2, double y2, Plot&& thePlot);
    void ResetFields(DDInterface* theDisplay);
    void ReleaseSurface();
    void FreeMemoryCopies();
    void WritePixels(const Platform::SurfaceLock& theLock, bool transparent);
};

// True when the image is a DDImage whose surface is the 3-D screen.
bool IsImageOn3DScreen(Image* theImage);

} // namespace Vorn
