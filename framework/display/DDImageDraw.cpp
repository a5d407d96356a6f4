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

namespace Vorn
{

namespace
{

void MarkSource(Image* theImage)
{
    if (theImage != nullptr)
        theImage->mUsedAsBlitSource = 1;
}

} // namespace

D3DInterface* DDImage::ScreenDevice()
{
    if (!IsScreenIn3D())
        return nullptr;
    D3DInterface* anInterface = mDDInterface->mD3DInterface;
    return anInterface != nullptr && anInterface->GetDevice() != nullptr ? anInterface : nullptr;
}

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

void DDImage::FillRect(const Rect& theRect, const Color& theColor, int theDrawMode)
{
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->FillRect(theRect, theColor, theDrawMode);
    else
        MemoryImage::FillRect(theRect, theColor, theDrawMode);
}

void DDImage::DrawLine(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor,
                       int theDrawMode)
{
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->DrawLine(theStartX, theStartY, theEndX, theEndY, theColor, theDrawMode);
    else
        MemoryImage::DrawLine(theStartX, theStartY, theEndX, theEndY, theColor, theDrawMode);
}

void DDImage::DrawLineSmooth(double theStartX, double theStartY, double theEndX, double theEndY,
                             const Color& theColor, int theDrawMode)
{
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->DrawLine(theStartX, theStartY, theEndX, theEndY, theColor, theDrawMode);
    else
        MemoryImage::DrawLineSmooth(theStartX, theStartY, theEndX, theEndY, theColor, theDrawMode);
}

void DDImage::FillSpansWithCoverage(const Span* theSpans, int theSpanCount, const Color& theColor, int theDrawMode,
                                    const uint8_t* theCoverage, int theCoverX, int theCoverY, int theCoverPitch,
                                    int theCoverHeight)
{
    D3DInterface* aDevice = ScreenDevice();
    if (aDevice == nullptr)
    {
        MemoryImage::FillSpansWithCoverage(theSpans, theSpanCount, theColor, theDrawMode, theCoverage, theCoverX,
                                           theCoverY, theCoverPitch, theCoverHeight);
        return;
    }
    if (theSpanCount <= 0 || theSpans == nullptr)
        return;
    // The spans' box, in 64 bits so that no width overflows.
    int64_t aLeft = INT64_MAX, aRight = INT64_MIN, aTop = INT64_MAX, aBottom = INT64_MIN;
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
    aTop = std::max<int64_t>({aTop, 0, int64_t(theCoverY)});
    aRight = std::min<int64_t>(aRight, int64_t(mWidth) - 1);
    aBottom = std::min<int64_t>({aBottom, int64_t(mHeight) - 1, int64_t(theCoverY) + theCoverHeight - 1});
    if (aRight < aLeft || aBottom < aTop)
        return;
    int aBoxWidth = int(aRight - aLeft + 1), aBoxHeight = int(aBottom - aTop + 1);
    // A copy of the spans, moved into the box and cut to it: the caller's
    // array is left as it was.
    std::vector<Span> aMoved;
    aMoved.reserve(size_t(theSpanCount));
    for (int i = 0; i < theSpanCount; ++i)
    {
        int64_t x0 = std::max<int64_t>(theSpans[i].mX, aLeft);
        int64_t x1 = std::min<int64_t>(int64_t(theSpans[i].mX) + theSpans[i].mWidth - 1, aRight);
        if (theSpans[i].mY < aTop || theSpans[i].mY > aBottom || x1 < x0)
            continue;
        Span aSpan;
        aSpan.mY = int32_t(theSpans[i].mY - aTop);
        aSpan.mX = int32_t(x0 - aLeft);
        aSpan.mWidth = int32_t(x1 - x0 + 1);
        aMoved.push_back(aSpan);
    }
    if (aMoved.empty())
        return;
    MemoryImage aTemp;
    aTemp.Create(aBoxWidth, aBoxHeight);
    aTemp.FillSpansWithCoverage(aMoved.data(), int(aMoved.size()), theColor, theDrawMode, theCoverage,
                                theCoverX - int(aLeft), theCoverY - int(aTop), theCoverPitch,
                                theCoverHeight - int(aTop - theCoverY));
    aDevice->Blt(&aTemp, float(aLeft), float(aTop), Rect(0, 0, aBoxWidth, aBoxHeight), gColorWhite, theDrawMode,
                 false);
    aDevice->RemoveTextureData(&aTemp);
}

void DDImage::Blit(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                   int theDrawMode)
{
    MarkSource(theImage);
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->Blt(theImage, float(theX), float(theY), theSrcRect, theColor, theDrawMode, false);
    else
        MemoryImage::Blit(theImage, theX, theY, theSrcRect, theColor, theDrawMode);
}

void DDImage::BlitFloat(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                        const Color& theColor, int theDrawMode)
{
    MarkSource(theImage);
    D3DInterface* aDevice = ScreenDevice();
    if (aDevice == nullptr)
    {
        MemoryImage::BlitFloat(theImage, theX, theY, theSrcRect, theClipRect, theColor, theDrawMode);
        return;
    }
    RectD aDest(theX, theY, theSrcRect.mWidth, theSrcRect.mHeight);
    RectD aClip(theClipRect.mX, theClipRect.mY, theClipRect.mWidth, theClipRect.mHeight);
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
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->BltRotated(theImage, theX, theY, &theClipRect, theColor, theDrawMode, theRot, theRotCenterX,
                            theRotCenterY, theSrcRect);
    else
        MemoryImage::BlitRotated(theImage, theX, theY, theSrcRect, theClipRect, theColor, theDrawMode, theRot,
                                 theRotCenterX, theRotCenterY);
}

void DDImage::BlitStretched(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect, const Rect& theClipRect,
                            const Color& theColor, int theDrawMode, bool fastStretch)
{
    MarkSource(theImage);
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->StretchBlt(theImage, theDestRect, theSrcRect, &theClipRect, theColor, theDrawMode, fastStretch, false);
    else
        MemoryImage::BlitStretched(theImage, theDestRect, theSrcRect, theClipRect, theColor, theDrawMode, fastStretch);
}

void DDImage::BlitTransformed(Image* theImage, float theX, float theY, const Matrix3x3& theTransform,
                              const Rect& theClipRect, const Color& theColor, int theDrawMode, const Rect& theSrcRect,
                              bool linearBlend)
{
    MarkSource(theImage);
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->BltTransformed(theImage, &theClipRect, theColor, theDrawMode, theSrcRect, theTransform, linearBlend,
                                theX, theY, true);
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
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->DrawTrianglesTex(theVertices, theNumTriangles, theColor, theDrawMode, theTexture, tx, ty, linearBlend,
                                  &theClipRect);
    else
        MemoryImage::DrawTexturedTriangles(theTexture, theVertices, theNumTriangles, theClipRect, theColor,
                                           theDrawMode, tx, ty, linearBlend);
}

void DDImage::BlitMirrored(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                           int theDrawMode)
{
    if (D3DInterface* aDevice = ScreenDevice())
    {
        MarkSource(theImage);
        aDevice->BltMirror(theImage, float(theX), float(theY), theSrcRect, theColor, theDrawMode);
    }
    else
        MemoryImage::BlitMirrored(theImage, theX, theY, theSrcRect, theColor, theDrawMode);
}

void DDImage::BlitStretchedMirrored(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect,
                                    const Rect& theClipRect, const Color& theColor, int theDrawMode, bool fastStretch)
{
    MarkSource(theImage);
    if (D3DInterface* aDevice = ScreenDevice())
        aDevice->StretchBlt(theImage, theDestRect, theSrcRect, &theClipRect, theColor, theDrawMode, fastStretch, true);
    else
        MemoryImage::BlitStretchedMirrored(theImage, theDestRect, theSrcRect, theClipRect, theColor, theDrawMode,
                                           fastStretch);
}

} // namespace Vorn
