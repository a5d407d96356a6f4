/*
 * Bridges image objects to the rasterizer. The MemoryImage strip entry commits the texture, wraps
 * its pixels and flags in a RasterSourceImage view, and calls the rasterizer's overload that takes
 * such a view. RasterizeTransformedImage turns a source rectangle into a four-vertex strip
 * transformed about its centre. RasterizeTexturedTriangles offsets each triangle and draws it as
 * its own three-vertex strip. Both end in the MemoryImage entry.
 */
#include "framework/graphics/ImageRaster.h"

#include "framework/core/Matrix.h"
#include "framework/graphics/MemoryImage.h"

namespace Vorn
{

void RasterizeTriangleStrip(const Rect& theClip, const Color& theColor, const TriVertex* theVertices, int theCount,
                            MemoryImage* theTexture, void* thePixels, int thePitch, RasterFormat theFormat,
                            bool theLinearBlend, bool theVertexColors)
{
    RasterSourceImage aView;
    const RasterSourceImage* aTexture = nullptr;
    if (theTexture != nullptr)
    {
        // Committing first brings mHasTrans and mHasAlpha up to date before they are copied into
        // the view. GetPixels then rebuilds the pixels if only another form holds them.
        theTexture->CommitPixels();
        aView.bits = theTexture->GetPixels();
        // A texture without pixels (an unreadable surface) draws nothing.
        if (aView.bits == nullptr)
            return;
        aView.width = theTexture->mWidth;
        aView.height = theTexture->mHeight;
        aView.hasAlpha = theTexture->mHasAlpha;
        aView.hasTransparency = theTexture->mHasTrans;
        aTexture = &aView;
    }
    if (theVertices == nullptr || theCount < 3 || thePixels == nullptr)
        return;
    // aTexture is a const RasterSourceImage pointer, null with no texture, so this call resolves
    // to the rasterizer's view overload rather than to this function.
    RasterizeTriangleStrip(theClip, theColor, theVertices, theCount, aTexture, thePixels, thePitch, theFormat,
                           theLinearBlend, theVertexColors);
}

void RasterizeTransformedImage(const Rect& theSrcRect, Image* theImage, float theX, float theY,
                               const Matrix3x3& theTransform, const Rect& theClip, const Color& theColor,
                               void* thePixels, int thePitch, RasterFormat theFormat, bool theLinearBlend)
{
    MemoryImage* aSource = dynamic_cast<MemoryImage*>(theImage);
    if (aSource == nullptr || aSource->mWidth <= 0 || aSource->mHeight <= 0)
        return;

    // The quad is centred on the origin, so the matrix rotates and scales about the rectangle's
    // middle. Example: a 40x30 rectangle at (10, 20) in a 100x100 image gives corners at ±20, ±15,
    // u from 0.1 to 0.5 and v from 0.2 to 0.5.
    float w2 = float(theSrcRect.mWidth) / 2.0f;
    float h2 = float(theSrcRect.mHeight) / 2.0f;
    float aWidth = float(aSource->mWidth), aHeight = float(aSource->mHeight);
    float uLeft = float(theSrcRect.mX) / aWidth;
    float uRight = float(theSrcRect.mX + theSrcRect.mWidth) / aWidth;
    float vTop = float(theSrcRect.mY) / aHeight;
    float vBottom = float(theSrcRect.mY + theSrcRect.mHeight) / aHeight;

    // The order is top-left, top-right, bottom-left, bottom-right. As a strip this makes the
    // triangles (0,1,2) and (1,2,3).
    TriVertex aVertices[4] = {
        TriVertex(-w2, -h2, uLeft, vTop, 0xFFFFFFFF),
        TriVertex(w2, -h2, uRight, vTop, 0xFFFFFFFF),
        TriVertex(-w2, h2, uLeft, vBottom, 0xFFFFFFFF),
        TriVertex(w2, h2, uRight, vBottom, 0xFFFFFFFF),
    };
    const auto& m = theTransform.m;
    for (TriVertex& aVertex : aVertices)
    {
        float cx = aVertex.x, cy = aVertex.y;
        // Only the top two matrix rows are used, as an affine map with m[0][2] and m[1][2] as the
        // translation.
        float x = m[0][0] * cx + m[0][1] * cy + m[0][2];
        float y = m[1][0] * cx + m[1][1] * cy + m[1][2];
        aVertex.x = x + theX - 0.5f;
        aVertex.y = y + theY - 0.5f;
    }
    RasterizeTriangleStrip(theClip, theColor, aVertices, 4, aSource, thePixels, thePitch, theFormat, theLinearBlend,
                           false);
}

void RasterizeTexturedTriangles(Image* theTexture, int theCount, const TriVertex theTriangles[][3],
                                const Rect& theClip, const Color& theColor, void* thePixels, int thePitch,
                                RasterFormat theFormat, float theOffsetX, float theOffsetY, bool theLinearBlend)
{
    if (theTriangles == nullptr)
        return;
    MemoryImage* aTexture = dynamic_cast<MemoryImage*>(theTexture);
    for (int i = 0; i < theCount; i++)
    {
        TriVertex aVertices[3];
        bool hasColors = false;
        for (int k = 0; k < 3; k++)
        {
            const TriVertex& aFrom = theTriangles[i][k];
            aVertices[k] = TriVertex(aFrom.x + theOffsetX, aFrom.y + theOffsetY, aFrom.u, aFrom.v, aFrom.color);
            // Vertex colouring is turned on per triangle, whenever any of its three colours is
            // non-zero.
            if (aFrom.color != 0)
                hasColors = true;
        }
        // A texture that is not a MemoryImage arrives here as null, so the triangle is drawn
        // untextured.
        RasterizeTriangleStrip(theClip, theColor, aVertices, 3, aTexture, thePixels, thePitch, theFormat,
                               theLinearBlend, hasColors);
    }
}

} // namespace Vorn
