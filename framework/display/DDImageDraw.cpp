// Where a surface image's drawing goes: on the 3-D screen to the 3-D device,
// elsewhere to the memory image's drawing on the ARGB pixels (the surface is
// made again from them on demand).
#include <algorithm>
#include <climits>
#include <vector>

#include "framework/core/Matrix.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/ImageRaster.h"
#include "platform/video/Surface.h"

namespace Vorn
{

using namespace Platform;

namespace
{

// Flags an image as drawn from. A null source is allowed, so every draw can call this before its
// own checks.
void MarkSource(Image* theImage)
{
    if (theImage != nullptr)
        theImage->mUsedAsBlitSource = 1;
}

} // namespace

// Gives the 3-D interface only when this image is the 3-D screen and the interface has a device.
// On null, each drawing method below takes the surface path or the memory path instead.
D3DInterface* DDImage::ScreenDevice()
{
    if (!IsScreenIn3D())
        return nullptr;
    D3DInterface* anInterface = mDDInterface->mD3DInterface;
    return anInterface != nullptr && anInterface->GetDevice() != nullptr ? anInterface : nullptr;
}

// On the device the answer is always true, since FillPoly's outcome is not consulted. Otherwise
// the memory image's result is returned.
bool DDImage::FillPolygon(const PolygonVertex* theVertices, int theNumVertices, const Rect& theClipRect,
                          const Color& theColor, int theDrawMode, int theTx, int theTy)
{
    if (D3DInterface* aDevice = ScreenDevice())
    {
        aDevice->FillPoly(theVertices, theNumVertices, &theClipRect, theColor, theDrawMode, theTx, theTy);
        return true;
    }
    return MemoryImage::FillPolygon(theVertices, theNumVertices, theClipRect, theColor, theDrawMode, theTx, theTy);
}

// testSoftware false skips the UsesSoftwarePath test. The callers that pass false either decide
// beforehand (the rasterizer, coverage and rotation paths test it themselves) or mean to draw into
// the surface anyway (a cursor area's Blit, the stretch and mirror paths).
bool DDImage::BeginSurfaceDraw(bool testSoftware)
{
    if (testSoftware && UsesSoftwarePath())
        return false;
    // An image whose surface cannot be had (one with alpha, one off any
    // display) is drawn in memory rather than not at all.
    if (!LockSurface())
        return false;
    // Pixels drawn in memory since the surface was last written go first.
    FlushToSurface();
    // The lock is still held on return. It is matched by EndSurfaceDraw, or by a bare
    // UnlockSurface where a caller refuses the surface's format.
    return true;
}

// Locks nest, so an inner EndSurfaceDraw only lowers the count. For example, the smooth stretch
// locks once (count 1), its inner Blit locks again (2) and ends (1), then the outer end unlocks
// (0).
void DDImage::EndSurfaceDraw()
{
    UnlockSurface();
    // The surface now holds the newer picture. The memory copies go so that a later GetPixels
    // reads the drawing back instead of returning pixels from before it.
    DiscardMemoryCopies();
    // The picture changed: copies kept by its change count (textures of the
    // 3-D screen among them) are made again from the surface.
    ++mBitsChangedCount;
}

// Refuses a video-only surface, the 3-D screen and images on the software path. In each case the
// caller draws into GetPixels.
uint32_t* DDImage::BeginArgbSurfaceDraw()
{
    if (mVideoOnly || ScreenDevice() != nullptr || !BeginSurfaceDraw(true))
        return nullptr;
    const SurfaceLock& aLock = mLockedSurfaceDesc;
    const PixelFormat& aFormat = aLock.mFormat;
    // The caller indexes the rows as x + y * mWidth, so any padding is refused. A 640x480 image
    // needs a pitch of exactly 2560 bytes; a surface with 2816-byte rows returns null.
    if (aLock.mBits == nullptr || aFormat.mBitCount != 32 || aFormat.mRedMask != 0xFF0000u ||
        aFormat.mGreenMask != 0xFF00u || aFormat.mBlueMask != 0xFFu || aLock.mWidth != mWidth ||
        aLock.mHeight != mHeight || aLock.mPitch != mWidth * 4)
    {
        // Only the lock is given back. The memory copies stay, because nothing was drawn into the
        // surface.
        UnlockSurface();
        return nullptr;
    }
    // The pointer is valid only until EndArgbSurfaceDraw, which also frees the memory copies and
    // raises the change count.
    return static_cast<uint32_t*>(aLock.mBits);
}

void DDImage::EndArgbSurfaceDraw() { EndSurfaceDraw(); }

void DDImage::FillRect(const Rect& theRect, const Color& theColor, int theDrawMode)
{
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->FillRect(theRect, theColor, theDrawMode);
    else if (BeginSurfaceDraw(true))
    {
        // Draw modes other than normal and additive draw nothing into the surface, but the draw is
        // still ended.
        if (theDrawMode == DRAWMODE_NORMAL)
            FillRectNormal(theRect, theColor);
        else if (theDrawMode == DRAWMODE_ADDITIVE)
            FillRectAdditive(theRect, theColor);
        EndSurfaceDraw();
    }
    else
        MemoryImage::FillRect(theRect, theColor, theDrawMode);
}

// A null display never has cursor areas.
bool DDImage::IsCursorArea() const
{
    // The two cursor areas are blitted into their surfaces even while the
    // display draws in 3-D (they are opaque and never on the 3-D screen).
    return mDDInterface != nullptr &&
           (this == mDDInterface->mOldCursorAreaImage || this == mDDInterface->mNewCursorAreaImage);
}

bool DDImage::BeginRasterDraw(RasterFormat& theFormat)
{
    // The rasterizer writes the surface as opaque RGB: only opaque images
    // (transparent and alpha ones keep their picture in memory), only the
    // layouts it knows.
    if (UsesSoftwarePath() || !BeginSurfaceDraw(false))
        return false;
    const PixelFormat& aFormat = mLockedSurfaceDesc.mFormat;
    // Any 32-bit layout is taken as 888. A 16-bit layout must equal 565 or 555 exactly; any other
    // mask set is unlocked and the caller draws in memory.
    if (aFormat.mBitCount == 32)
        theFormat = RasterFormat888;
    else if (aFormat == PixelFormat::Rgb565())
        theFormat = RasterFormat565;
    else if (aFormat == PixelFormat::Rgb555())
        theFormat = RasterFormat555;
    else
    {
        // The bare unlock keeps the memory copies, since nothing was written.
        UnlockSurface();
        return false;
    }
    return true;
}

// Answers false for a slanted line, which the caller then draws itself. Coordinates are truncated
// to int. For example, (10.7, 5) to (3.2, 5) gives left 3, right 10 and the rect (3, 5, 8, 1). A
// point matches the first test and becomes a 1x1 fill.
bool DDImage::LineAsFill(double x1, double y1, double x2, double y2, const Color& theColor, int theDrawMode)
{
    if (y1 == y2)
    {
        int aLeft = int(std::min(x1, x2)), aRight = int(std::max(x1, x2));
        // y1 equals y2 here, so the height is always 1.
        FillRect(Rect(aLeft, int(y1), aRight - aLeft + 1, int(y2 - y1 + 1)), theColor, theDrawMode);
        return true;
    }
    if (x1 == x2)
    {
        int aTop = int(std::min(y1, y2)), aBottom = int(std::max(y1, y2));
        FillRect(Rect(int(x1), aTop, 1, aBottom - aTop + 1), theColor, theDrawMode);
        return true;
    }
    return false;
}

void DDImage::DrawLine(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor,
                       int theDrawMode)
{
    DispatchLine(theStartX, theStartY, theEndX, theEndY, theColor, theDrawMode, false);
}

void DDImage::DrawLineSmooth(double theStartX, double theStartY, double theEndX, double theEndY,
                             const Color& theColor, int theDrawMode)
{
    DispatchLine(theStartX, theStartY, theEndX, theEndY, theColor, theDrawMode, true);
}

// Order matters. The device comes first; then axis-aligned lines become fills, but only off the
// software path; then the surface renderers; then the memory image.
void DDImage::DispatchLine(double x1, double y1, double x2, double y2, const Color& theColor, int theDrawMode,
                           bool smooth)
{
    // On the 3-D screen both are the device's plain line.
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->DrawLine(x1, y1, x2, y2, theColor, theDrawMode);
    else if (!UsesSoftwarePath() && LineAsFill(x1, y1, x2, y2, theColor, theDrawMode))
        return;
    else if (BeginSurfaceDraw(true))
    {
        // Other draw modes draw nothing into the surface, though the draw is still ended.
        if (theDrawMode == DRAWMODE_NORMAL)
            smooth ? DrawLineSmoothNormal(x1, y1, x2, y2, theColor) : DrawLineNormal(x1, y1, x2, y2, theColor);
        else if (theDrawMode == DRAWMODE_ADDITIVE)
            smooth ? DrawLineSmoothAdditive(x1, y1, x2, y2, theColor) : DrawLineAdditive(x1, y1, x2, y2, theColor);
        EndSurfaceDraw();
    }
    else if (smooth)
        MemoryImage::DrawLineSmooth(x1, y1, x2, y2, theColor, theDrawMode);
    else
        MemoryImage::DrawLine(x1, y1, x2, y2, theColor, theDrawMode);
}

void DDImage::FillSpansWithCoverage(const Span* theSpans, int theSpanCount, const Color& theColor, int theDrawMode,
                                    const uint8_t* theCoverage, int theCoverX, int theCoverY, int theCoverPitch,
                                    int theCoverHeight)
{
    // An empty or null span list returns before any lock or device call.
    if (theSpanCount <= 0 || theSpans == nullptr)
        return;
    D3DInterface* aDevice = ScreenDevice();
    if (aDevice == nullptr)
    {
        // Without coverage, or on the software path, the memory image fills the spans.
        if (!UsesSoftwarePath() && theCoverage != nullptr && BeginSurfaceDraw(false))
        {
            CoverageSpans(theSpans, theSpanCount, theColor, theCoverage, theCoverX, theCoverY, theCoverPitch,
                          theCoverHeight);
            EndSurfaceDraw();
        }
        else
            MemoryImage::FillSpansWithCoverage(theSpans, theSpanCount, theColor, theDrawMode, theCoverage, theCoverX,
                                               theCoverY, theCoverPitch, theCoverHeight);
        return;
    }
    // The spans' box, in 64 bits so that no width overflows.
    int64_t aLeft = INT64_MAX, aRight = INT64_MIN, aTop = INT64_MAX, aBottom = INT64_MIN;
    // A span's right edge is mX + mWidth - 1. A zero-width span at x gives x - 1, which adds
    // nothing to the right edge.
    for (int i = 0; i < theSpanCount; ++i)
    {
        aLeft = std::min<int64_t>(aLeft, theSpans[i].mX);
        aRight = std::max<int64_t>(aRight, int64_t(theSpans[i].mX) + theSpans[i].mWidth - 1);
        aTop = std::min<int64_t>(aTop, theSpans[i].mY);
        aBottom = std::max<int64_t>(aBottom, theSpans[i].mY);
    }
    // The box is bounded by the screen and by the coverage's rows: spans
    // outside either have nothing to draw.
    aLeft = std::max<int64_t>(aLeft, 0);
    // The top is also held to the coverage's first row. For example, spans on rows 3 to 20 with
    // coverage starting at row 5 and 10 rows high give top max(3, 0, 5) = 5 and bottom min(20,
    // mHeight - 1, 14) = 14.
    aTop = std::max<int64_t>({aTop, 0, int64_t(theCoverY)});
    aRight = std::min<int64_t>(aRight, int64_t(mWidth) - 1);
    aBottom = std::min<int64_t>({aBottom, int64_t(mHeight) - 1, int64_t(theCoverY) + theCoverHeight - 1});
    if (aRight < aLeft || aBottom < aTop)
        return;
    // Both sizes lie inside the image, so the narrowing to int cannot lose anything.
    int aBoxWidth = int(aRight - aLeft + 1), aBoxHeight = int(aBottom - aTop + 1);
    // A copy of the spans, moved into the box and cut to it: the caller's
    // array is left as it was.
    std::vector<Span> aMoved;
    aMoved.reserve(size_t(theSpanCount));
    for (int i = 0; i < theSpanCount; ++i)
    {
        int64_t x0 = std::max<int64_t>(theSpans[i].mX, aLeft);
        int64_t x1 = std::min<int64_t>(int64_t(theSpans[i].mX) + theSpans[i].mWidth - 1, aRight);
        // Spans on rows outside the box, or left empty after the cut to its columns, are dropped.
        if (theSpans[i].mY < aTop || theSpans[i].mY > aBottom || x1 < x0)
            continue;
        Span aSpan;
        // Coordinates become relative to the box's top-left corner, which is where the temporary
        // image starts.
        aSpan.mY = int32_t(theSpans[i].mY - aTop);
        aSpan.mX = int32_t(x0 - aLeft);
        aSpan.mWidth = int32_t(x1 - x0 + 1);
        aMoved.push_back(aSpan);
    }
    // Every span fell outside the screen or the coverage, so nothing is drawn.
    if (aMoved.empty())
        return;
    // The spans are filled in software into a box-sized image, then put on the device as one blit.
    MemoryImage aTemp;
    aTemp.Create(aBoxWidth, aBoxHeight);
    // The coverage moves with the spans; it keeps all its rows.
    aTemp.FillSpansWithCoverage(aMoved.data(), int(aMoved.size()), theColor, theDrawMode, theCoverage,
                                theCoverX - int(aLeft), theCoverY - int(aTop), theCoverPitch, theCoverHeight);
    // The temporary image is placed at the box's corner with white, so theColor, already filled
    // into its pixels, is not applied a second time.
    aDevice->Blt(&aTemp, float(aLeft), float(aTop), Rect(0, 0, aBoxWidth, aBoxHeight), gColorWhite, theDrawMode,
                 false);
    // Called before aTemp leaves scope, so the device keeps nothing made for an image about to be
    // destroyed.
    aDevice->RemoveTextureData(&aTemp);
}

// Only MemoryImage sources can be read by the surface renderers. Others go to the memory image's
// blit.
void DDImage::Blit(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                   int theDrawMode)
{
    MarkSource(theImage);
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->Blt(theImage, float(theX), float(theY), theSrcRect, theColor, theDrawMode, false);
    else if (dynamic_cast<MemoryImage*>(theImage) != nullptr && BeginSurfaceDraw(!IsCursorArea()))
    {
        if (theDrawMode == DRAWMODE_NORMAL)
            BlitNormal(theImage, theX, theY, theSrcRect, theColor);
        else if (theDrawMode == DRAWMODE_ADDITIVE)
            BlitAdditive(theImage, theX, theY, theSrcRect, theColor);
        EndSurfaceDraw();
    }
    else
        MemoryImage::Blit(theImage, theX, theY, theSrcRect, theColor, theDrawMode);
}

// Without a device, a float position becomes a rotation by 0. It then takes the bilinear surface
// renderer or the memory path.
void DDImage::BlitFloat(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                        const Color& theColor, int theDrawMode)
{
    MarkSource(theImage);
    D3DInterface* aDevice = ScreenDevice();
    if (aDevice == nullptr)
    {
        BlitRotated(theImage, theX, theY, theSrcRect, theClipRect, theColor, theDrawMode, 0.0, 0.0f, 0.0f);
        return;
    }
    RectD aDest(theX, theY, theSrcRect.mWidth, theSrcRect.mHeight);
    RectD aClip(theClipRect.mX, theClipRect.mY, theClipRect.mWidth, theClipRect.mHeight);
    // For example, dest (10.5, 4, 32x16) against clip (0, 0, 40, 40) shows 29.5 of the 32 columns,
    // so the clipped blit is used. No overlap draws nothing.
    RectD aShown = aDest.Intersection(aClip);
    if (aShown.mWidth == aDest.mWidth && aShown.mHeight == aDest.mHeight)
        aDevice->Blt(theImage, theX, theY, theSrcRect, theColor, theDrawMode, true);
    else if (aShown.mWidth > 0 && aShown.mHeight > 0)
        aDevice->BltClipF(theImage, theX, theY, theSrcRect, theClipRect, theColor, theDrawMode);
}

void DDImage::BlitRotated(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                          const Color& theColor, int theDrawMode, double theRot, float theRotCenterX,
                          float theRotCenterY)
{
    MarkSource(theImage);
    // A video-only surface cannot be read back, so neither the surface path nor the memory path is
    // open here: nothing is drawn.
    if (mVideoOnly)
        return;
    if (D3DInterface* aDevice = ScreenDevice())
    {
        aDevice->BltRotated(theImage, theX, theY, &theClipRect, theColor, theDrawMode, theRot, theRotCenterX,
                            theRotCenterY, theSrcRect);
        return;
    }
    MemoryImage* aSource = dynamic_cast<MemoryImage*>(theImage);
    RectD aBounds;
    // Falls back to memory when the source is no MemoryImage, the image uses the software path, no
    // bounds remain after clipping, or the lock fails.
    if (aSource != nullptr && !UsesSoftwarePath() &&
        ComputeRotatedBounds(theX, theY, theSrcRect, theClipRect, theRot, theRotCenterX, theRotCenterY, aBounds) &&
        BeginSurfaceDraw(false))
    {
        RotateBilinear(aSource, theX, theY, theSrcRect, aBounds, theColor, theDrawMode, theRot, theRotCenterX,
                       theRotCenterY);
        EndSurfaceDraw();
        return;
    }
    MemoryImage::BlitRotated(theImage, theX, theY, theSrcRect, theClipRect, theColor, theDrawMode, theRot,
                             theRotCenterX, theRotCenterY);
}

// Modes other than normal and additive always go to the memory image.
void DDImage::BlitStretched(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect, const Rect& theClipRect,
                            const Color& theColor, int theDrawMode, bool fastStretch)
{
    MarkSource(theImage);
    if (D3DInterface* aDevice = ScreenDevice())
    {
        aDevice->StretchBlt(theImage, theDestRect, theSrcRect, &theClipRect, theColor, theDrawMode, fastStretch, false);
        return;
    }
    MemoryImage* aSource = dynamic_cast<MemoryImage*>(theImage);
    Rect aDest;
    RectD aSrc;
    if (aSource == nullptr || (theDrawMode != DRAWMODE_NORMAL && theDrawMode != DRAWMODE_ADDITIVE) ||
        !ComputeStretchSource(theDestRect, theSrcRect, theClipRect, aDest, aSrc))
    {
        MemoryImage::BlitStretched(theImage, theDestRect, theSrcRect, theClipRect, theColor, theDrawMode, fastStretch);
        return;
    }
    // The smooth stretch keeps its outer lock while the nested Blit locks again. That Blit's
    // EndSurfaceDraw leaves the surface locked for the outer one.
    if (!fastStretch)
    {
        if (UsesSoftwarePath() || !BeginSurfaceDraw(false))
        {
            MemoryImage::BlitStretched(theImage, theDestRect, theSrcRect, theClipRect, theColor, theDrawMode, false);
            return;
        }
        // Area-averaged once into a picture of the destination's size, then
        // blitted like any picture.
        MemoryImage aTemp;
        aTemp.Create(aDest.mWidth, aDest.mHeight);
        MemoryImage::BlitStretchedSmooth(&aTemp, aSource, Rect(0, 0, aDest.mWidth, aDest.mHeight), aSrc);
        aTemp.CommitPixels();
        // The averaged picture is blitted once, at the clipped destination, through the normal or
        // additive blit renderer.
        Blit(&aTemp, aDest.mX, aDest.mY, Rect(0, 0, aDest.mWidth, aDest.mHeight), theColor, theDrawMode);
        EndSurfaceDraw();
        return;
    }
    // The fast stretch does not test UsesSoftwarePath: any image whose surface locks is drawn into
    // it.
    if (!BeginSurfaceDraw(false))
    {
        MemoryImage::BlitStretched(theImage, theDestRect, theSrcRect, theClipRect, theColor, theDrawMode, true);
        return;
    }
    DDImage* aSurfaceSource = dynamic_cast<DDImage*>(theImage);
    aSource->CommitPixels();
    // The display's own stretch is used only for an opaque, unlocked, tinted-white, normal-mode
    // DDImage source with a surface, other than this image.
    if (aSurfaceSource != nullptr && aSurfaceSource != this && theColor == gColorWhite &&
        theDrawMode == DRAWMODE_NORMAL && !aSurfaceSource->mHasAlpha && aSurfaceSource->mLockCount == 0 &&
        aSurfaceSource->GetSurface() != nullptr)
    {
        // The display stretches surface to surface.
        mSurface->Unlock();
        // SurfaceRect holds left, top, right, bottom. The source edges are truncated. For example,
        // aDest (5, 6, 20, 10) gives {5, 6, 25, 16}, and aSrc (2.5, 0, 10, 8) gives {2, 0, 12, 8}.
        SurfaceRect aTo{aDest.mX, aDest.mY, aDest.mX + aDest.mWidth, aDest.mY + aDest.mHeight};
        SurfaceRect aFrom{int(aSrc.mX), int(aSrc.mY), int(aSrc.mX + aSrc.mWidth), int(aSrc.mY + aSrc.mHeight)};
        // A transparent source's colour key keeps its key-coloured pixels out of the destination.
        mSurface->Blt(&aTo, aSurfaceSource->mSurface, &aFrom,
                      kBltWait | (aSurfaceSource->mHasTrans ? kBltKeySrc : 0u));
        // mLockCount was never lowered, so the relock refills mLockedSurfaceDesc, whose fields may
        // change between locks, and EndSurfaceDraw's unlock stays matched.
        mSurface->Lock(mLockedSurfaceDesc, kLockWait);
    }
    else
        StretchNearest(aSource, aDest, aSrc, theColor, theDrawMode, false);
    EndSurfaceDraw();
}

void DDImage::BlitTransformed(Image* theImage, float theX, float theY, const Matrix3x3& theTransform,
                              const Rect& theClipRect, const Color& theColor, int theDrawMode, const Rect& theSrcRect,
                              bool linearBlend)
{
    MarkSource(theImage);
    RasterFormat aFormat = 0;
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->BltTransformed(theImage, &theClipRect, theColor, theDrawMode, theSrcRect, theTransform, linearBlend,
                                theX, theY, true);
    else if (BeginRasterDraw(aFormat))
    {
        // The rasterizer writes straight into the locked rows, using the pitch and the format code
        // from BeginRasterDraw.
        RasterizeTransformedImage(theSrcRect, theImage, theX, theY, theTransform, theClipRect, theColor,
                                  mLockedSurfaceDesc.mBits, mLockedSurfaceDesc.mPitch, aFormat, linearBlend);
        EndSurfaceDraw();
    }
    else
        MemoryImage::BlitTransformed(theImage, theX, theY, theTransform, theClipRect, theColor, theDrawMode,
                                     theSrcRect, linearBlend);
}

void DDImage::DrawTexturedTriangles(Image* theTexture, const TriVertex theVertices[][3], int theNumTriangles,
                                    const Rect& theClipRect, const Color& theColor, int theDrawMode, float tx, float ty,
                                    bool linearBlend)
{
    MarkSource(theTexture);
    // The clip rectangle holds on the 3-D screen as it does in software.
    RasterFormat aFormat = 0;
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->DrawTrianglesTex(theVertices, theNumTriangles, theColor, theDrawMode, theTexture, tx, ty, linearBlend,
                                  &theClipRect);
    else if (BeginRasterDraw(aFormat))
    {
        // As with the transformed blit, the triangles go straight into the locked bits in the
        // format BeginRasterDraw chose.
        RasterizeTexturedTriangles(theTexture, theNumTriangles, theVertices, theClipRect, theColor,
                                   mLockedSurfaceDesc.mBits, mLockedSurfaceDesc.mPitch, aFormat, tx, ty, linearBlend);
        EndSurfaceDraw();
    }
    else
        MemoryImage::DrawTexturedTriangles(theTexture, theVertices, theNumTriangles, theClipRect, theColor,
                                           theDrawMode, tx, ty, linearBlend);
}

// Only the device branch flags the source here. On a 3-D display, an image that is not the screen
// draws mirrored in memory rather than into its surface.
void DDImage::BlitMirrored(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                           int theDrawMode)
{
    if (D3DInterface* aDevice = ScreenDevice())
    {
        MarkSource(theImage);
        aDevice->BltMirror(theImage, float(theX), float(theY), theSrcRect, theColor, theDrawMode);
    }
    else if (dynamic_cast<MemoryImage*>(theImage) != nullptr && !(mDDInterface != nullptr && mDDInterface->mIs3D) &&
             BeginSurfaceDraw(false))
    {
        if (theDrawMode == DRAWMODE_NORMAL)
            BlitMirroredNormal(theImage, theX, theY, theSrcRect, theColor);
        else if (theDrawMode == DRAWMODE_ADDITIVE)
            BlitMirroredAdditive(theImage, theX, theY, theSrcRect, theColor);
        EndSurfaceDraw();
    }
    else
        MemoryImage::BlitMirrored(theImage, theX, theY, theSrcRect, theColor, theDrawMode);
}

// Here fastStretch reaches only the device and the memory image. The surface path always samples
// nearest, writing the columns right to left.
void DDImage::BlitStretchedMirrored(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect,
                                    const Rect& theClipRect, const Color& theColor, int theDrawMode, bool fastStretch)
{
    MarkSource(theImage);
    if (D3DInterface* aDevice = ScreenDevice())
    {
        aDevice->StretchBlt(theImage, theDestRect, theSrcRect, &theClipRect, theColor, theDrawMode, fastStretch, true);
        return;
    }
    MemoryImage* aSource = dynamic_cast<MemoryImage*>(theImage);
    Rect aDest;
    RectD aSrc;
    if (aSource != nullptr && (theDrawMode == DRAWMODE_NORMAL || theDrawMode == DRAWMODE_ADDITIVE) &&
        !(mDDInterface != nullptr && mDDInterface->mIs3D) &&
        ComputeMirroredStretchSource(theDestRect, theSrcRect, theClipRect, aDest, aSrc) && BeginSurfaceDraw(false))
    {
        StretchNearest(aSource, aDest, aSrc, theColor, theDrawMode, true);
        EndSurfaceDraw();
        return;
    }
    MemoryImage::BlitStretchedMirrored(theImage, theDestRect, theSrcRect, theClipRect, theColor, theDrawMode,
                                       fastStretch);
}

} // namespace Vorn
