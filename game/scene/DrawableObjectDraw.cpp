// Scene object drawing (the picture with its cross-fades, blink and hover
// images, a scrolling texture, a mesh animation, an emitter, a moving
// object) and the hit tests by frame rectangle, collision mask and overlap.
#include <algorithm>
#include <cstdint>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GameGlobals.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/StoreFish.h"

namespace Vorn
{

namespace
{

// Keeps the colour's red, green and blue and puts theAlpha in as its alpha. The value is
// truncated, not rounded or clamped, so 127.9 gives 127.
Color WithAlpha(const Color& theColor, float theAlpha)
{
    return Color(theColor.mRed, theColor.mGreen, theColor.mBlue, static_cast<int>(theAlpha));
}

// The cel at theCel, or the image's last cel when theCel is past it.
Rect CappedCel(const Image* theImage, float theCel)
{
    // GetCelCount - 1 is the last cel index. For example, cel 5.0 on a three-cel sheet is capped
    // to 2.0.
    return GetCelRect(theImage, std::min(theCel, static_cast<float>(GetCelCount(theImage) - 1)));
}

} // namespace

// gScale multiplies both the scale and the position, so the whole scene grows evenly. For example,
// gScale 2 with position (100, 50) places the origin at (200, 100). The rotation step is left out
// when the angle is exactly 0.
void CDrawableObject::MakeTransform(AffineTransform& theTransform) const
{
    Vector2 aScale = GetEffectiveScale();
    theTransform.Scale(aScale.x * gScale, aScale.y * gScale);
    float anAngle = GetEffectiveAngle();
    if (anAngle != 0)
        theTransform.RotateDeg(anAngle);
    Vector2 aPos = GetDrawPosition();
    theTransform.Translate(aPos.x * gScale, aPos.y * gScale);
}

// Draw returns early for a collected object, so the flag is cleared for this one call and then
// restored. The object is drawn on its own queue at full alpha factor.
void CDrawableObject::DrawPlain(Graphics* g)
{
    bool aCollected = mCollected;
    mCollected = false;
    Draw(g, mRenderQueue, 1.0f);
    mCollected = aCollected;
}

// Draws the whole previous image, not one cel. Its alpha is mPreviousAlpha as it stands, not
// scaled by any draw factor. The caller's colorize setting is saved and put back.
void CDrawableObject::DrawPreviousImage(Graphics* g)
{
    if (mPreviousImage == nullptr)
        return;
    AffineTransform aTransform;
    MakeTransform(aTransform);
    bool aColorize = g->GetColorizeImages();
    g->SetColorizeImages(true);
    g->SetColor(WithAlpha(mColor, mPreviousAlpha));
    g->DrawImageTransform(mPreviousImage, aTransform, 0, 0);
    g->SetColorizeImages(aColorize);
}

// Rendering goes through the scene emitters, not through g. An animated object uses SetPosition
// and any other object uses Move. A colour of -1 means untinted. A tinted emitter gets mColor with
// its alpha scaled: alpha 200 at factor 0.5 gives 100.
void CDrawableObject::DrawEmitter(Graphics* g, float theFactor)
{
    (void)g;
    SceneEmitters* anEmitters = GetSceneEmitters();
    if (anEmitters == nullptr || mEmitter == nullptr)
        return;
    Vector2 aPos = GetDrawPosition();
    if (mAnimation != nullptr)
        anEmitters->SetPosition(mEmitter, aPos.x, aPos.y);
    else
        anEmitters->Move(mEmitter, aPos.x, aPos.y);
    int aColor = -1;
    if (mEmitterTinted)
        aColor = static_cast<int>(WithAlpha(mColor, static_cast<float>(mColor.mAlpha) * theFactor).ToInt());
    anEmitters->Render(mEmitter, aColor);
}

// Turns the pixel source rectangle into 0..1 texture coordinates by dividing by the image size.
// For example, sx 64 on a 256-wide image gives u 0.25. The quad is drawn as two triangles, a-b-c
// and b-d-c, which share the b-c diagonal. A zero-sized image returns before any division by zero.
void CDrawableObject::DrawTexturedQuad(Graphics* g, Image* theImage, float sx, float sy, float sw, float sh, float dx,
                                       float dy, float dw, float dh)
{
    float w = static_cast<float>(theImage->mWidth);
    float h = static_cast<float>(theImage->mHeight);
    if (w <= 0 || h <= 0)
        return;
    TriVertex a(dx, dy, sx / w, sy / h);
    TriVertex b(dx + dw, dy, (sx + sw) / w, sy / h);
    TriVertex c(dx, dy + dh, sx / w, (sy + sh) / h);
    TriVertex d(dx + dw, dy + dh, (sx + sw) / w, (sy + sh) / h);
    g->DrawTriangleTextured(theImage, a, b, c);
    g->DrawTriangleTextured(theImage, b, d, c);
}

// Wraps the texture by splitting the image into four pieces at the fractional offsets ox and oy.
// Returns true when it drew with no tint, which includes the case of no image at all.
bool CDrawableObject::DrawScrolling(Graphics* g, float theFactor)
{
    Image* anImage = GetCurrentImage();
    if (anImage == nullptr)
        return true;
    float w = static_cast<float>(anImage->mWidth);
    float h = static_cast<float>(anImage->mHeight);
    Vector2 aPos = GetDrawPosition();
    // Centres the image on the draw position. The width and height are halved in integers, so an
    // odd width of 101 shifts by 50.
    float x0 = aPos.x - static_cast<float>(anImage->mWidth / 2);
    float y0 = aPos.y - static_cast<float>(anImage->mHeight / 2);
    // Colorizing is turned on only when the tint is not opaque white or the factor is below 1.
    bool aPlain = mColor == Color(255, 255, 255, 255) && theFactor == 1.0f;
    if (!aPlain)
    {
        g->SetColorizeImages(true);
        g->SetColor(WithAlpha(mColor, theFactor * static_cast<float>(mColor.mAlpha)));
    }
    float ox = mScrollOffsetX;
    float oy = mScrollOffsetY;
    // The source from ox..1, oy..1 goes to the top-left. For example, with w 100 and ox 0.3,
    // source x 30..100 is drawn at x0..x0+70.
    DrawTexturedQuad(g, anImage, w * ox, h * oy, (1 - ox) * w, (1 - oy) * h, x0, y0, (1 - ox) * w, (1 - oy) * h);
    // The source from 0..ox, 0..oy fills the bottom-right corner, so the 0..30 strip lands at
    // x0+70.
    DrawTexturedQuad(g, anImage, 0, 0, w * ox, h * oy, x0 + w * (1 - ox), y0 + h * (1 - oy), w * ox, h * oy);
    // The source from ox..1, 0..oy goes to the bottom-left.
    DrawTexturedQuad(g, anImage, w * ox, 0, (1 - ox) * w, h * oy, x0, y0 + h * (1 - oy), (1 - ox) * w, h * oy);
    // The source from 0..ox, oy..1 goes to the top-right. Together the four pieces cover exactly w
    // by h.
    DrawTexturedQuad(g, anImage, 0, h * oy, w * ox, (1 - oy) * h, x0 + w * (1 - ox), y0, w * ox, (1 - oy) * h);
    return aPlain;
}

// The caller must have checked that mAnimation is set. The vertices come from the animation, so
// each pass sets the alpha on the animation before drawing. For example, factor 1, mAlpha 255 and
// animation alpha 0.5 give 127. The hover and opened-hover images reuse the same triangles.
void CDrawableObject::DrawMesh(Graphics* g, float theFactor)
{
    Image* anImage = GetCurrentImage();
    int aCount = mAnimation->GetTriangleCount();
    TriangleVertices aVertices = mAnimation->GetVertices();
    if (anImage == nullptr || aVertices == nullptr || aCount <= 0)
        return;
    mAnimation->SetColor(Color(255, 255, 255, static_cast<int>(theFactor * mAlpha * mAnimation->GetAlpha())));
    g->DrawTrianglesTextured(anImage, aVertices, aCount);
    if (mHoverImage != nullptr && mHoverAlpha > 0 && mHoverHighlight)
    {
        mAnimation->SetColor(Color(255, 255, 255, static_cast<int>(theFactor * mHoverAlpha)));
        g->DrawTrianglesTextured(mHoverImage, aVertices, aCount);
    }
    if (mOpenedHoverImage != nullptr && mOpenedHoverAlpha > 0)
    {
        mAnimation->SetColor(Color(255, 255, 255, static_cast<int>(theFactor * mOpenedHoverAlpha)));
        g->DrawTrianglesTextured(mOpenedHoverImage, aVertices, aCount);
    }
}

// Draws the hover and opened-hover cels with the object's transform and tint. Each is drawn only
// while its alpha is above 0 and mHoverHighlight is set. theFloat selects the float drawing calls
// used for smooth drawing. Colorizing is switched off after each cel.
void CDrawableObject::DrawOverlays(Graphics* g, float theFactor, const Rect& theCel, bool theFloat)
{
    (void)theCel;
    AffineTransform aTransform;
    MakeTransform(aTransform);
    auto aDrawCel = [&](Image* theImage, float theAlpha) {
        g->SetColorizeImages(true);
        g->SetColor(WithAlpha(mColor, theFactor * theAlpha));
        // Capped, so a hover sheet with fewer cels than the picture is never
        // read outside.
        Rect aCel = CappedCel(theImage, mCurrentCel);
        if (theFloat)
            g->DrawImageSectionTransformFloat(theImage, aTransform, aCel, 0, 0);
        else
            g->DrawImageSectionTransform(theImage, aTransform, aCel, 0, 0);
        g->SetColorizeImages(false);
    };
    if (mHoverImage != nullptr && mHoverAlpha > 0 && mHoverHighlight)
        aDrawCel(mHoverImage, mHoverAlpha);
    if (mOpenedHoverImage != nullptr && mOpenedHoverAlpha > 0 && mHoverHighlight)
        aDrawCel(mOpenedHoverImage, mOpenedHoverAlpha);
}

// Returns early for an object that is hidden, disabled or collected, or on another queue. After
// that it draws the first kind that applies, in this order: store fish, water effect, scrolling
// texture, mesh, emitter, and finally the image with its fades.
void CDrawableObject::Draw(Graphics* g, int theRenderQueue, float theAlphaFactor)
{
    const float f = theAlphaFactor;
    if (mHiddenDelay > 0)
        return;
    if (mDisabled)
    {
        // The living particles of a disabled emitter are drawn once a pass,
        // at the object's own queue, not once for every queue the board draws.
        SceneEmitters* anEmitters = GetSceneEmitters();
        if (theRenderQueue == mRenderQueue && mEmitter != nullptr && anEmitters != nullptr &&
            anEmitters->GetState(mEmitter) != kEmitterStopped)
            DrawEmitter(g, f);
        return;
    }
    if (theRenderQueue != mRenderQueue || mCollected)
        return;
    // The store fish is drawn at the object's position and scale. Its alpha is mapped from 0..255
    // to 0..1: mAlpha 255 at factor 0.5 gives 0.5.
    if (mStoreFish != nullptr)
    {
        Vector2 aPos = GetDrawPosition();
        Vector2 aScale = GetEffectiveScale();
        mStoreFish->Draw(g, aPos.x, aPos.y, aScale.x, aScale.y, f * mAlpha / 255);
        return;
    }
    // The blend mode is set here so the water effect, scrolling and mesh paths use it too.
    g->SetDrawMode(mBlendMode);
    if (mWaterEffect != nullptr)
    {
        mWaterEffect->Draw(g);
        // Colorizing is reset after each path so the next object starts untinted.
        g->SetColorizeImages(false);
        return;
    }
    if (mScrollOffsetX != 0 || mScrollOffsetY != 0)
    {
        DrawScrolling(g, f);
        g->SetColorizeImages(false);
        return;
    }
    AffineTransform aTransform;
    MakeTransform(aTransform);
    if (mAnimation != nullptr && mAnimation->HasMesh())
    {
        DrawMesh(g, f);
        g->SetColorizeImages(false);
        return;
    }
    Image* anImage = GetCurrentImage();
    // An emitter object draws only its particles; its placeholder main image is not drawn.
    if (mEmitter != nullptr)
    {
        DrawEmitter(g, f);
        return;
    }
    if (anImage == nullptr)
        return;
    Rect aCel = GetCelRect(anImage, mCurrentCel);
    // p fades the current image out while the previous one fades in on top. For example,
    // mPreviousAlpha 51 gives p 0.8.
    float p = mPreviousImage != nullptr ? std::clamp((255 - mPreviousAlpha) / 255, 0.0f, 1.0f) : 1.0f;
    float aColorAlpha = static_cast<float>(mColor.mAlpha);
    g->SetColorizeImages(true);
    g->SetColor(WithAlpha(mColor, f * aColorAlpha * p));

    // An animated object that is not a mesh draws only its cel, the blink and the overlays. The
    // cross-fade, previous and opened images are skipped.
    if (mAnimation != nullptr)
    {
        if (mSmoothDrawing)
            g->DrawImageSectionTransformFloat(anImage, aTransform, aCel, 0, 0);
        else
            g->DrawImageSectionTransform(anImage, aTransform, aCel, 0, 0);
        if (mBlinkAlpha != 0)
        {
            // Additive mode makes the blink brighten the image. Afterwards the mode returns to
            // normal, not to mBlendMode.
            g->SetDrawMode(DRAWMODE_ADDITIVE);
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, static_cast<int>(f * mBlinkAlpha)));
            if (mBlinkImage != nullptr)
            {
                if (mSmoothDrawing)
                    g->DrawImageTransformFloat(mBlinkImage, aTransform, 0, 0);
                else
                    g->DrawImageTransform(mBlinkImage, aTransform, 0, 0);
            }
            else if (mSmoothDrawing)
                g->DrawImageSectionTransformFloat(anImage, aTransform, aCel, 0, 0);
            else
                g->DrawImageSectionTransform(anImage, aTransform, aCel, 0, 0);
            g->SetDrawMode(DRAWMODE_NORMAL);
            g->SetColorizeImages(false);
        }
        DrawOverlays(g, f, aCel, mSmoothDrawing);
        g->SetColorizeImages(false);
        return;
    }

    // While cross-fading toward opened, the opened image is drawn underneath at mOpenedAlpha. The
    // colour is then reset to f times the colour alpha, which replaces the p set above.
    if (mCrossFading && !mOpened && mOpenedImage != nullptr)
    {
        g->SetColor(WithAlpha(mColor, f * mOpenedAlpha));
        g->DrawImageSectionTransform(mOpenedImage, aTransform, CappedCel(mOpenedImage, mCurrentCel), 0, 0);
        g->SetColor(WithAlpha(mColor, f * aColorAlpha));
    }
    g->DrawImageSectionTransform(anImage, aTransform, aCel, 0, 0);
    if (mPreviousImage != nullptr)
    {
        // The store item hook may draw the previous image itself. When it returns true, Draw stops
        // here, skipping the opened image, the blink and the overlays.
        if (GetSceneObjectLinks().mDrawStoreItemScene &&
            GetSceneObjectLinks().mDrawStoreItemScene(mOwner, g, mPreviousImageName, mPreviousAlpha))
            return;
        bool aColorize = g->GetColorizeImages();
        g->SetColorizeImages(true);
        g->SetColor(WithAlpha(mColor, mPreviousAlpha));
        g->DrawImageSectionTransform(mPreviousImage, aTransform, CappedCel(mPreviousImage, mCurrentCel), 0, 0);
        g->SetColorizeImages(aColorize);
    }
    // Once the object is opened, the main image is drawn over at f times mAlpha.
    if (mOpened && mAlpha != 0 && mMainImage != nullptr)
    {
        g->SetColor(WithAlpha(mColor, f * mAlpha));
        g->DrawImageSectionTransform(mMainImage, aTransform, CappedCel(mMainImage, mCurrentCel), 0, 0);
    }
    if (mBlinkAlpha != 0)
    {
        g->SetDrawMode(DRAWMODE_ADDITIVE);
        g->SetColorizeImages(true);
        // The blink is scaled by mAlpha/255. For example, blink 200 with alpha 127.5 at f 1 gives
        // 100.
        g->SetColor(Color(255, 255, 255, static_cast<int>(f * mBlinkAlpha * mAlpha / 255)));
        if (mBlinkImage != nullptr)
            g->DrawImageTransform(mBlinkImage, aTransform, 0, 0);
        else
            g->DrawImageSectionTransform(anImage, aTransform, aCel, 0, 0);
        g->SetDrawMode(DRAWMODE_NORMAL);
        g->SetColorizeImages(false);
    }
    DrawOverlays(g, f, aCel, false);
    g->SetColorizeImages(false);
}

// --- hit tests ------------------------------------------------------------------

bool CDrawableObject::HitTest(int x, int y, bool theUseMask) const
{
    // An object that is disabled, not collidable, fading out, or closed and fully transparent
    // cannot be hit.
    if (mDisabled || !mCollidable || mFadingOut || (!mOpened && mAlpha == 0))
        return false;
    // An object still waiting to appear, or on a queue the board never draws
    // (above the last), is not seen and so cannot be hit.
    if (mHiddenDelay > 0 || mRenderQueue > kLastRenderQueue)
        return false;
    Vector2 aPos = GetDrawPosition();
    Vector2 aScale = GetEffectiveScale();
    if (mStoreFish != nullptr)
        return mStoreFish->ContainsPoint(static_cast<float>(x), static_cast<float>(y), aPos.x, aPos.y, aScale.x,
                                         aScale.y);
    // A zero scale is refused before it can cause a division by zero below.
    if (aScale.x == 0 || aScale.y == 0)
        return false;
    // Maps the screen point into the object's own space by removing the position, undoing the
    // scale and turning by the negative angle. For example, at scale 2, a point 40 pixels right of
    // centre becomes 20.
    AffineTransform aTransform;
    aTransform.Scale(1 / aScale.x, 1 / aScale.y);
    aTransform.RotateDeg(-GetEffectiveAngle());
    Vector2 aPoint;
    aTransform.GetMatrix().TransformPoint(aPoint, Vector2(static_cast<float>(x) - aPos.x, static_cast<float>(y) - aPos.y));

    // The opened image and its mask are used only when the object is opened and that image exists.
    bool anOpened = mOpened && mOpenedImage != nullptr;
    Image* anImage = anOpened ? mOpenedImage : mMainImage;
    if (anImage == nullptr)
        return false;
    // Using max(1) keeps a sheet with zero rows or columns from dividing by zero.
    int aCols = std::max(1, anImage->mNumCols);
    int aRows = std::max(1, anImage->mNumRows);
    int cw = anImage->mWidth / aCols;
    int ch = anImage->mHeight / aRows;
    int u = 0;
    int v = 0;
    if (aCols != 1 || aRows != 1)
    {
        // u is the row and v the column of the current cel. For example, cel 6 on 4 columns gives
        // u 1 and v 2.
        u = static_cast<int>(mCurrentCel / static_cast<float>(aCols));
        v = static_cast<int>(mCurrentCel - static_cast<float>(aCols * u));
    }
    // Moves the centre-based point into sheet pixels inside the cel. For example, with cw 50, v 2
    // and x -10, lx is 25+100-10 = 115, which falls inside 100..150. The inequalities are strict,
    // so the cel's edges miss.
    float lx = aPoint.x + static_cast<float>(cw / 2 + cw * v);
    float ly = aPoint.y + static_cast<float>(ch / 2 + ch * u);
    if (!(static_cast<float>(cw * v) < lx && lx < static_cast<float>(cw * (v + 1)) &&
          static_cast<float>(ch * u) < ly && ly < static_cast<float>(ch * (u + 1))))
        return false;
    if (!theUseMask)
        return true;
    const CollisionMask& aMask = anOpened ? mOpenedCollisionMask : mCollisionMask;
    // The mask covers the whole sheet, one byte per pixel, indexed row-major with the mask width
    // as stride.
    int ix = static_cast<int>(lx);
    int iy = static_cast<int>(ly);
    // A cel past the mask's rows or columns (a sheet whose cel grid does not
    // fit its mask) is refused rather than read outside the mask.
    if (ix < 0 || iy < 0 || ix >= aMask.mWidth || iy >= aMask.mHeight)
        return false;
    return aMask.mBytes[static_cast<size_t>(ix) + static_cast<size_t>(iy) * static_cast<size_t>(aMask.mWidth)] != 0;
}

bool CDrawableObject::HitTestRect(int x, int y) const { return HitTest(x, y, false); }

bool CDrawableObject::HitTestMask(int x, int y) const { return HitTest(x, y, true); }

// Samples the intersection of both frame rectangles every theStep pixels on each axis. It returns
// true at the first point where both masks hit. A step below 1 counts as 1. For example, a 10 by
// 10 overlap at step 4 tests 3 by 3 points. Rectangles that only touch return false.
bool CDrawableObject::Overlaps(const CDrawableObject& theOther, int theStep) const
{
    Rect a = GetFrameRect();
    Rect b = theOther.GetFrameRect();
    int x0 = std::max(a.mX, b.mX);
    int y0 = std::max(a.mY, b.mY);
    int x1 = std::min(a.mX + a.mWidth, b.mX + b.mWidth);
    int y1 = std::min(a.mY + a.mHeight, b.mY + b.mHeight);
    if (x0 >= x1 || y0 >= y1)
        return false;
    // Counted in 64 bits, so that a step as large as an int cannot overflow.
    int64_t aStep = std::max(1, theStep);
    for (int64_t x = x0; x < x1; x += aStep)
        for (int64_t y = y0; y < y1; y += aStep)
            if (HitTestMask(static_cast<int>(x), static_cast<int>(y)) &&
                theOther.HitTestMask(static_cast<int>(x), static_cast<int>(y)))
                return true;
    return false;
}

} // namespace Vorn
