// Graphics: image drawing (plain, section, mirrored, stretched, float,
// rotated, matrix, transform-driven, nine-patch) and textured triangles.
#include <cmath>

#include "framework/graphics/Graphics.h"

namespace Vorn
{

namespace
{
// Unlike the shape drawing's version, this one clamps. A sum of 1e10 gives 1073741824, and the
// negated test sends NaN to the low bound.
inline int Trans(float theTrans, int theValue)
{
    // Held to +-2^30 before the conversion: a place that far out (or not a
    // number) draws nothing, and adding a picture's size to it cannot
    // overflow.
    constexpr float kFar = 1073741824.0f;
    float aSum = theTrans + float(theValue);
    if (!(aSum > -kFar))
        return -1073741824;
    if (aSum >= kFar)
        return 1073741824;
    return int(aSum);
}

// A section reaching past the image's right or bottom edge draws nothing.
inline bool SectionInside(Image* theImage, const Rect& theSrcRect)
{
    // Only the right and bottom edges are checked. A null image also fails.
    return theImage != nullptr && theSrcRect.mX + theSrcRect.mWidth <= theImage->mWidth &&
           theSrcRect.mY + theSrcRect.mHeight <= theImage->mHeight;
}
} // namespace

bool Graphics::ClipSection(int theDestX, int theDestY, const Rect& theSrcRect, Rect& theClipped) const
{
    // The destination rectangle takes the section's size at the translated position.
    theClipped = Rect(theDestX, theDestY, theSrcRect.mWidth, theSrcRect.mHeight).Intersection(mClipRect);
    return theClipped.mWidth > 0 && theClipped.mHeight > 0;
}

void Graphics::DrawImage(Image* theImage, int theX, int theY)
{
    // The whole image as the section: scaled or not, the same arguments
    // reach the destination (the section shrinks with the clipped
    // destination rectangle).
    if (theImage == nullptr)
        return;
    DrawImageSection(theImage, theX, theY, Rect(0, 0, theImage->mWidth, theImage->mHeight));
}

void Graphics::DrawImageSection(Image* theImage, int theX, int theY, const Rect& theSrcRect)
{
    if (!SectionInside(theImage, theSrcRect))
        return;
    const int aX = Trans(mTransX, theX), aY = Trans(mTransY, theY);
    // At an exact unit scale the section is clipped here and blitted unscaled. Any other scale
    // goes to a stretched blit that receives the clip rectangle.
    if (mScaleX == 1 && mScaleY == 1)
    {
        Rect aClipped;
        if (!ClipSection(aX, aY, theSrcRect, aClipped))
            return;
        // The source shifts by whatever the clip cut off the left and top. With aX at -5, the clip
        // at 0 and a 20-wide section at x 10, a 15-wide blit is taken from source x 15.
        mDestImage->Blit(theImage, aClipped.mX, aClipped.mY,
                         Rect(theSrcRect.mX + aClipped.mX - aX, theSrcRect.mY + aClipped.mY - aY, aClipped.mWidth,
                              aClipped.mHeight),
                         ImageColor(), mDrawMode);
        return;
    }
    // The translated position is scaled about the origin; each product is
    // rounded to float before floor or ceil.
    float aProdX = (float(aX) - mScaleOrigX) * mScaleX;
    float aProdY = (float(aY) - mScaleOrigY) * mScaleY;
    float aProdW = float(theSrcRect.mWidth) * mScaleX;
    float aProdH = float(theSrcRect.mHeight) * mScaleY;
    // The origin is added back after the floor. At scale 1.5 and origin 0, x 10 becomes 15 and
    // width 7 becomes ceil(10.5) = 11, so the size is rounded up, never down.
    Rect aDest(int(std::floor(aProdX) + mScaleOrigX), int(std::floor(aProdY) + mScaleOrigY), int(std::ceil(aProdW)),
               int(std::ceil(aProdH)));
    mDestImage->BlitStretched(theImage, aDest, theSrcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageMirrored(Image* theImage, int theX, int theY, const Rect& theSrcRect)
{
    if (!SectionInside(theImage, theSrcRect))
        return;
    const int aX = Trans(mTransX, theX), aY = Trans(mTransY, theY);
    Rect aClipped;
    if (!ClipSection(aX, aY, theSrcRect, aClipped))
        return;
    // A cut on the left of the destination removes columns on the right of
    // the source.
    Rect aSection(theSrcRect.mX + theSrcRect.mWidth - (aClipped.mX - aX) - aClipped.mWidth,
                  theSrcRect.mY + (aClipped.mY - aY), aClipped.mWidth, aClipped.mHeight);
    // Example: a 20-wide section at x 90 in a 100-wide clip keeps 10 columns, starting at source x
    // 10, and draws them reversed.
    mDestImage->BlitMirrored(theImage, aClipped.mX, aClipped.mY, aSection, ImageColor(), mDrawMode);
}

void Graphics::DrawImageStretched(Image* theImage, int theX, int theY, int theWidth, int theHeight)
{
    if (theImage == nullptr)
        return;
    // The whole image is stretched to the given size. Only the position is translated, and the
    // clip rectangle goes to the image with it.
    mDestImage->BlitStretched(theImage, Rect(Trans(mTransX, theX), Trans(mTransY, theY), theWidth, theHeight),
                              Rect(0, 0, theImage->mWidth, theImage->mHeight), mClipRect, ImageColor(), mDrawMode,
                              mFastStretch);
}

void Graphics::DrawImageSectionStretched(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect)
{
    if (theImage == nullptr)
        return;
    // The source section is passed as given, without the edge check that the unstretched section
    // draws make.
    mDestImage->BlitStretched(
        theImage,
        Rect(Trans(mTransX, theDestRect.mX), Trans(mTransY, theDestRect.mY), theDestRect.mWidth, theDestRect.mHeight),
        theSrcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageSectionStretchedMirrored(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect,
                                                 bool mirror)
{
    // Without mirroring, this is the plain stretched draw.
    if (!mirror)
    {
        DrawImageSectionStretched(theImage, theDestRect, theSrcRect);
        return;
    }
    if (theImage == nullptr)
        return;
    mDestImage->BlitStretchedMirrored(
        theImage,
        Rect(Trans(mTransX, theDestRect.mX), Trans(mTransY, theDestRect.mY), theDestRect.mWidth, theDestRect.mHeight),
        theSrcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageFloat(Image* theImage, float theX, float theY, const Rect& theSrcRect)
{
    if (theImage == nullptr)
        return;
    // The position stays in float: the translation is added with no clamping or truncation, so
    // sub-pixel placement reaches the image.
    mDestImage->BlitFloat(theImage, mTransX + theX, mTransY + theY, theSrcRect, mClipRect, ImageColor(), mDrawMode);
}

void Graphics::DrawImageRotated(Image* theImage, int theX, int theY, double theRot, int theRotCenterX,
                                int theRotCenterY, const Rect* theSrcRect)
{
    // The integer form converts every argument to float and shares the float path.
    DrawImageRotatedFloat(theImage, float(theX), float(theY), theRot, float(theRotCenterX), float(theRotCenterY),
                          theSrcRect);
}

void Graphics::DrawImageRotatedFloat(Image* theImage, float theX, float theY, double theRot, float theRotCenterX,
                                     float theRotCenterY, const Rect* theSrcRect)
{
    if (theImage == nullptr)
        return;
    // A null section pointer means the whole image.
    Rect aSrc = theSrcRect != nullptr ? *theSrcRect : Rect(0, 0, theImage->mWidth, theImage->mHeight);
    mDestImage->BlitRotated(theImage, mTransX + theX, mTransY + theY, aSrc, mClipRect, ImageColor(), mDrawMode, theRot,
                            theRotCenterX, theRotCenterY);
}

void Graphics::DrawImageMatrix(Image* theImage, const Matrix3x3& theMatrix, const Rect& theSrcRect, float theX,
                               float theY)
{
    if (theImage == nullptr)
        return;
    // The matrix is passed as given; only the translation is added to the position.
    mDestImage->BlitTransformed(theImage, mTransX + theX, mTransY + theY, theMatrix, mClipRect, ImageColor(),
                                mDrawMode, theSrcRect, mLinearBlend);
}

void Graphics::DrawImageTransform(Image* theImage, AffineTransform& theTransform, float theX, float theY)
{
    if (theImage == nullptr)
        return;
    DrawImageWithTransform(theImage, theTransform, Rect(0, 0, theImage->mWidth, theImage->mHeight), theX, theY,
                           false);
}

void Graphics::DrawImageTransformFloat(Image* theImage, AffineTransform& theTransform, float theX, float theY)
{
    if (theImage == nullptr)
        return;
    DrawImageWithTransform(theImage, theTransform, Rect(0, 0, theImage->mWidth, theImage->mHeight), theX, theY,
                           true);
}

void Graphics::DrawImageSectionTransform(Image* theImage, AffineTransform& theTransform, const Rect& theSrcRect,
                                         float theX, float theY)
{
    DrawImageWithTransform(theImage, theTransform, theSrcRect, theX, theY, false);
}

void Graphics::DrawImageSectionTransformFloat(Image* theImage, AffineTransform& theTransform, const Rect& theSrcRect,
                                              float theX, float theY)
{
    DrawImageWithTransform(theImage, theTransform, theSrcRect, theX, theY, true);
}

void Graphics::DrawImageWithTransform(Image* theImage, AffineTransform& theTransform, const Rect& theSrcRect,
                                      float theX, float theY, bool useFloat)
{
    if (theImage == nullptr)
        return;
    // Transforms marked complex, and float draws onto a 3-D screen, go through the transform's
    // matrix. Everything else becomes a rotation, a scale or a plain placement, checked in that
    // order.
    if (theTransform.mComplex || (useFloat && IsImageOn3DScreenHooked(mDestImage)))
    {
        DrawImageMatrix(theImage, theTransform.GetMatrix(), theSrcRect, theX, theY);
        return;
    }
    const float aHalfW = float(theSrcRect.mWidth) * 0.5f;
    const float aHalfH = float(theSrcRect.mHeight) * 0.5f;
    const float aBeforeX = theTransform.mTranslateBeforeX, aBeforeY = theTransform.mTranslateBeforeY;
    const float anAfterX = theTransform.mTranslateAfterX, anAfterY = theTransform.mTranslateAfterY;

    if (theTransform.mHasRotation)
    {
        // The rotation centre is the section's middle moved by the before-translation, and the
        // draw position puts that centre at theX plus the after-translation. Example: a 20 x 10
        // section at theX 100 with no translations turns about (10, 5) and is drawn from 90.5,
        // which the integer path truncates to 90.
        float aCenterX = aHalfW - aBeforeX;
        float aCenterY = aHalfH - aBeforeY;
        float aX = theX + anAfterX - aCenterX + 0.5f;
        float aY = theY + anAfterY - aCenterY + 0.5f;
        if (useFloat)
            DrawImageRotatedFloat(theImage, aX, aY, theTransform.mRotation, aCenterX, aCenterY, &theSrcRect);
        else
            DrawImageRotated(theImage, int(aX), int(aY), theTransform.mRotation, int(aCenterX), int(aCenterY),
                             &theSrcRect);
        return;
    }
    if (theTransform.mHasScale)
    {
        const float aScaleX = theTransform.mScaleX, aScaleY = theTransform.mScaleY;
        // A scale of exactly (-1, 1) is a plain horizontal mirror without stretching, placed as an
        // untransformed draw would be.
        if (aScaleX == -1 && aScaleY == 1)
        {
            float aX = theX + aBeforeX + anAfterX - aHalfW + 0.5f;
            float aY = theY + aBeforeY + anAfterY - aHalfH + 0.5f;
            DrawImageMirrored(theImage, int(aX), int(aY), theSrcRect);
            return;
        }
        // Any other scale stretches to a rectangle centred on the point plus the
        // after-translation. Only an x scale of exactly -1 mirrors. Example: scale 2 on a 20 x 10
        // section at (100, 50) gives (80, 40, 40, 20).
        bool mirror = aScaleX == -1;
        float aW2 = aScaleX * aHalfW;
        float aH2 = aScaleY * aHalfH;
        float aX = theX + anAfterX - aW2;
        float aY = theY + anAfterY - aH2;
        Rect aDest(int(aX), int(aY), int(2 * aW2), int(2 * aH2));
        DrawImageSectionStretchedMirrored(theImage, aDest, theSrcRect, mirror);
        return;
    }
    // With no rotation or scale, the section is centred on the point, and the 0.5 makes the
    // integer path's truncation round.
    float aX = theX + aBeforeX + anAfterX - aHalfW + 0.5f;
    float aY = theY + aBeforeY + anAfterY - aHalfH + 0.5f;
    if (useFloat)
        DrawImageFloat(theImage, aX, aY, theSrcRect);
    else
        DrawImageSection(theImage, int(aX), int(aY), theSrcRect);
}

void Graphics::DrawTriangleTextured(Image* theTexture, const TriVertex& v1, const TriVertex& v2, const TriVertex& v3)
{
    // The single triangle is wrapped as a one-row array so that both forms reach the same image
    // call.
    TriVertex aTriangle[1][3] = {{v1, v2, v3}};
    // The vertices stay untranslated; the translation is handed to the image alongside them.
    mDestImage->DrawTexturedTriangles(theTexture, aTriangle, 1, mClipRect, ImageColor(), mDrawMode, mTransX, mTransY,
                                      mLinearBlend);
}

void Graphics::DrawTrianglesTextured(Image* theTexture, const TriVertex theVertices[][3], int theNumTriangles)
{
    mDestImage->DrawTexturedTriangles(theTexture, theVertices, theNumTriangles, mClipRect, ImageColor(), mDrawMode,
                                      mTransX, mTransY, mLinearBlend);
}

void Graphics::DrawNinePatch(Image* theImage, const Rect& theDestRect)
{
    if (theImage == nullptr)
        return;
    DrawNinePatchSection(theImage, theDestRect, Rect(0, 0, theImage->mWidth, theImage->mHeight));
}

void Graphics::DrawNinePatchSection(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect)
{
    const Rect& D = theDestRect;
    const Rect& S = theSrcRect;
    if (theImage == nullptr || S.mWidth <= 0 || S.mHeight <= 0)
        return;
    // The section splits into thirds by integer division, with the middle taking the remainder:
    // width 32 gives corners of 10 and a middle of 12. Any section at least one pixel wide leaves
    // a middle of at least one, so the tile counts below never divide by zero.
    const int cw = S.mWidth / 3, ch = S.mHeight / 3;
    const int mw = S.mWidth - 2 * cw, mh = S.mHeight - 2 * ch;

    // The corners are drawn unstretched at the destination's four corners.
    DrawImageSection(theImage, D.mX, D.mY, Rect(S.mX, S.mY, cw, ch));
    DrawImageSection(theImage, D.mX + D.mWidth - cw, D.mY, Rect(S.mX + cw + mw, S.mY, cw, ch));
    DrawImageSection(theImage, D.mX, D.mY + D.mHeight - ch, Rect(S.mX, S.mY + ch + mh, cw, ch));
    DrawImageSection(theImage, D.mX + D.mWidth - cw, D.mY + D.mHeight - ch,
                     Rect(S.mX + cw + mw, S.mY + ch + mh, cw, ch));

    // Tile counts round up. A 50-wide destination with corners of 10 and a middle of 12 needs (30
    // + 11) / 12 = 3 tiles. A destination narrower than two corners gets none.
    const int aCols = (D.mWidth - 2 * cw + mw - 1) / mw;
    const int aRows = (D.mHeight - 2 * ch + mh - 1) / mh;
    {
        // Each band draws through a copy whose clip is narrowed to the band. This cuts the last
        // tile at the far corner and leaves this context's clip unchanged.
        Graphics aCopy(*this);
        aCopy.IntersectClipRect(D.mX + cw, D.mY, D.mWidth - 2 * cw, D.mHeight);
        for (int j = 0; j < aCols; j++)
        {
            aCopy.DrawImageSection(theImage, D.mX + cw + j * mw, D.mY, Rect(S.mX + cw, S.mY, mw, ch));
            aCopy.DrawImageSection(theImage, D.mX + cw + j * mw, D.mY + D.mHeight - ch,
                                   Rect(S.mX + cw, S.mY + ch + mh, mw, ch));
        }
    }
    {
        Graphics aCopy(*this);
        aCopy.IntersectClipRect(D.mX, D.mY + ch, D.mWidth, D.mHeight - 2 * ch);
        for (int k = 0; k < aRows; k++)
        {
            aCopy.DrawImageSection(theImage, D.mX, D.mY + ch + k * mh, Rect(S.mX, S.mY + ch, cw, mh));
            aCopy.DrawImageSection(theImage, D.mX + D.mWidth - cw, D.mY + ch + k * mh,
                                   Rect(S.mX + cw + mw, S.mY + ch, cw, mh));
        }
    }
    {
        Graphics aCopy(*this);
        // The centre tiles fill the grid of column and row counts and are cut to the inner
        // rectangle.
        aCopy.IntersectClipRect(D.mX + cw, D.mY + ch, D.mWidth - 2 * cw, D.mHeight - 2 * ch);
        for (int j = 0; j < aCols; j++)
            for (int k = 0; k < aRows; k++)
                aCopy.DrawImageSection(theImage, D.mX + cw + j * mw, D.mY + ch + k * mh,
                                       Rect(S.mX + cw, S.mY + ch, mw, mh));
    }
}

} // namespace Vorn
