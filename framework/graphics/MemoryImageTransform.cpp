// The blits of MemoryImage that resample the source: the bilinear rotated
// blit (also the sub-pixel float blit) and the fast (nearest-sample) and
// smooth (area-averaging) stretches, with the geometry they share with the
// display's own blits.
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/MemoryImagePixels.h"
#include "framework/graphics/MemoryImageRows.h"

namespace Vorn
{

using namespace Pixels;

namespace
{

Rect ImageBounds(const Image* theImage)
{
    return Rect(0, 0, theImage->mWidth, theImage->mHeight);
}

// The overlap of two double rectangles. Rectangles that only touch give a zero width or height
// rather than the default RectD.
RectD IntersectD(const RectD& a, const RectD& b)
{
    double x0 = std::max(a.mX, b.mX);
    double y0 = std::max(a.mY, b.mY);
    double x1 = std::min(a.mX + a.mWidth, b.mX + b.mWidth);
    double y1 = std::min(a.mY + a.mHeight, b.mY + b.mHeight);
    if (x1 < x0 || y1 < y0)
        return RectD();
    return RectD(x0, y0, x1 - x0, y1 - y0);
}

// The clip rectangle cut to the image.
Rect ClipInside(const Rect& theClip, const Image* theImage)
{
    return theClip.Intersection(ImageBounds(theImage));
}

// Truncates toward zero like a plain cast, but NaN gives 0 and magnitudes past 9e18 saturate. The
// cast therefore never sees a double outside int64_t's range, where converting would be undefined
// behaviour.
inline int64_t Trunc64(double theValue)
{
    // False only for NaN.
    if (!(theValue == theValue))
        return 0;
    if (theValue >= 9.0e18)
        return INT64_C(9000000000000000000);
    if (theValue <= -9.0e18)
        return -INT64_C(9000000000000000000);
    return int64_t(theValue);
}

// Cuts a source rectangle to its image. A cut on the left or top moves the
// drawing position and the rotation centre with it, so the pixels that stay
// land where they would have.
bool CropSource(Rect& theSrcRect, const Image* theImage, float& theX, float& theY, float& theCenterX,
                float& theCenterY)
{
    Rect aCut = theSrcRect.Intersection(ImageBounds(theImage));
    if (aCut.mWidth <= 0 || aCut.mHeight <= 0)
        return false;
    // Example: a source x of -3 and width 10 on an image 5 wide gives a cut at x 0, width 5, and
    // dx 3. Drawing moves 3 to the right, while the centre, measured from the source's left edge,
    // moves 3 to the left. The centre therefore stays at the same destination point.
    float dx = float(aCut.mX - theSrcRect.mX);
    float dy = float(aCut.mY - theSrcRect.mY);
    theX += dx;
    theY += dy;
    theCenterX -= dx;
    theCenterY -= dy;
    theSrcRect = aCut;
    return true;
}

} // namespace

// Rotates the source rectangle's four corners about the centre and offsets them by (theX, theY).
// The result is the corners' axis-aligned box, cut to the clip; it returns false when nothing is
// left. With theRot 0 the box is (theX, theY, width, height).
bool ComputeRotatedBounds(float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect, double theRot,
                          float theRotCenterX, float theRotCenterY, RectD& theBounds)
{
    double aCos = std::cos(theRot);
    double aSin = std::sin(theRot);
    double w = theSrcRect.mWidth, h = theSrcRect.mHeight;
    const double aCorners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    double aMinX = 10000000, aMinY = 10000000, aMaxX = -10000000, aMaxY = -10000000;
    for (const auto& aCorner : aCorners)
    {
        double sx = aCorner[0] - theRotCenterX;
        double sy = aCorner[1] - theRotCenterY;
        double X = theX + theRotCenterX + sx * aCos + sy * aSin;
        double Y = theY + theRotCenterY - sx * aSin + sy * aCos;
        aMinX = std::min(aMinX, X);
        aMaxX = std::max(aMaxX, X);
        aMinY = std::min(aMinY, Y);
        aMaxY = std::max(aMaxY, Y);
    }
    RectD aBox(aMinX, aMinY, aMaxX - aMinX, aMaxY - aMinY);
    RectD aClip(theClipRect.mX, theClipRect.mY, theClipRect.mWidth, theClipRect.mHeight);
    theBounds = IntersectD(aBox, aClip);
    return theBounds.mWidth > 0 && theBounds.mHeight > 0;
}

// Sub-pixel placement goes through the rotated path with angle 0, so it samples bilinearly between
// source pixels.
void MemoryImage::BlitFloat(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                            const Color& theColor, int theDrawMode)
{
    BlitRotated(theImage, theX, theY, theSrcRect, theClipRect, theColor, theDrawMode, 0.0, 0.0f, 0.0f);
}

namespace
{

struct RotatedParams
{
    // The 16.16 source step per destination pixel along a row: cos and sin of the angle times
    // 65536.
    int64_t mDu;
    int64_t mDv;
    int mWidth;   // source rectangle
    int mHeight;
    bool mTinted; // normal mode, colour other than white
    bool mAdditive;
    uint32_t mColorAlpha;
    uint32_t mTint[3];   // colour channel + 1 (normal) or channel * alpha / 255 (additive)
};

// Draws pixels theStart..theEnd of one destination row. theFetch(x, y)
// returns the source pixel at (x, y) of the source rectangle.
template <typename Fetch>
void RotatedSpan(uint32_t* theDest, int64_t u, int64_t v, int theCount, const RotatedParams& theParams,
                 Fetch theFetch)
{
    const bool aWhiteAdd = theParams.mAdditive && !theParams.mTinted;
    for (int j = 0; j < theCount; j++, u += theParams.mDu, v += theParams.mDv)
    {
        // u and v are 16.16 source positions; their integer parts pick the top-left pixel of the 2
        // x 2 footprint.
        int sx = int(u >> 16);
        int sy = int(v >> 16);
        // Only the even fraction bits plus 1 are kept, so fx and fy run from 1 to 65535 and so do
        // their complements. A product such as ifx * ify therefore stays below 2^32. A fraction of
        // 0 would make it 65536 * 65536 and overflow.
        uint32_t fx = uint32_t(u & 0xFFFE) + 1;
        uint32_t fy = uint32_t(v & 0xFFFE) + 1;
        uint32_t p00 = theFetch(sx, sy);
        uint32_t p10 = theFetch(sx + 1, sy);
        uint32_t p01 = theFetch(sx, sy + 1);
        uint32_t p11 = theFetch(sx + 1, sy + 1);
        uint32_t ifx = 65536 - fx, ify = 65536 - fy;
        // Each weight is the footprint area (>> 16 to a 16-bit scale) times that pixel's alpha, >>
        // 16 again. The four weights sum to about the coverage on a 0..255 scale; four opaque
        // pixels give a little under 255 because of the rounding.
        uint32_t w00 = (((ifx * ify) >> 16) * (p00 >> 24)) >> 16;
        uint32_t w10 = (((fx * ify) >> 16) * (p10 >> 24)) >> 16;
        uint32_t w01 = (((ifx * fy) >> 16) * (p01 >> 24)) >> 16;
        uint32_t w11 = (((fx * fy) >> 16) * (p11 >> 24)) >> 16;
        if (theParams.mTinted && !theParams.mAdditive)
        {
            // Normal mode with a colour scales each weight by the colour's alpha, >> 8.
            w00 = (w00 * theParams.mColorAlpha) >> 8;
            w10 = (w10 * theParams.mColorAlpha) >> 8;
            w01 = (w01 * theParams.mColorAlpha) >> 8;
            w11 = (w11 * theParams.mColorAlpha) >> 8;
        }
        // A is the sample's combined coverage. When it is 0, all four samples are transparent, or
        // scaled out, and the destination pixel stays as it is.
        uint32_t A = w00 + w10 + w01 + w11;
        if (A == 0)
            continue;
        uint32_t S[3];
        for (int c = 0; c < 3; c++)
        {
            int aShift = 16 - 8 * c;
            // S holds red (c 0), green and blue as channel times weight over the four samples. At
            // full coverage S[c] >> 8 is about the channel.
            S[c] = ((p00 >> aShift) & 0xFF) * w00 + ((p10 >> aShift) & 0xFF) * w10 +
                   ((p01 >> aShift) & 0xFF) * w01 + ((p11 >> aShift) & 0xFF) * w11;
        }
        uint32_t d = theDest[j];
        if (theParams.mAdditive)
        {
            // Additive keeps the destination's alpha. Each channel adds S >> 8 for white, or S *
            // mTint >> 16 with mTint = channel * alpha / 255. The amount is held to 255, so the
            // table index is at most 510.
            uint32_t aResult = d & 0xFF000000u;
            for (int c = 0; c < 3; c++)
            {
                int aShift = 16 - 8 * c;
                uint32_t anAdd = aWhiteAdd ? S[c] >> 8 : uint32_t((uint64_t(S[c]) * theParams.mTint[c]) >> 16);
                aResult |= uint32_t(gAdd8BitMaxTable[((d >> aShift) & 0xFF) + std::min<uint32_t>(anAdd, 255)])
                           << aShift;
            }
            theDest[j] = aResult;
            continue;
        }
        if (theParams.mTinted)
            for (int c = 0; c < 3; c++)
                S[c] = (S[c] * theParams.mTint[c]) >> 8;
        // Coverage of 251 or more counts as opaque, because rounding keeps four opaque samples
        // slightly under 255. The pixel is written with alpha 255 and the destination is not read.
        if (A >= 251)
        {
            theDest[j] = 0xFF000000u | (std::min<uint32_t>(S[0] >> 8, 255) << 16) |
                         (std::min<uint32_t>(S[1] >> 8, 255) << 8) | std::min<uint32_t>(S[2] >> 8, 255);
            continue;
        }
        // k is the share of the destination that shows, t the part of it that stays transparent,
        // and 255 - t the output alpha. Each channel is the premultiplied destination times k,
        // plus S, over 256 - t. For an empty destination (da 0), t = k, the divisor is A, and the
        // channel is S / A, the source colour. The divisor is at least 1, since A >= 1 keeps t <=
        // 255.
        uint32_t k = 256 - A;
        uint32_t da = d >> 24;
        uint32_t t = ((256 - da) * k) >> 8;
        uint32_t aDivisor = 256 - t;
        uint32_t aResult = (255 - t) << 24;
        for (int c = 0; c < 3; c++)
        {
            int aShift = 16 - 8 * c;
            uint32_t dc = (d >> aShift) & 0xFF;
            uint32_t aValue = ((((dc * da) >> 8) * k) + S[c]) / aDivisor;
            aResult |= std::min<uint32_t>(aValue, 255) << aShift;
        }
        theDest[j] = aResult;
    }
}

} // namespace

void MemoryImage::BlitRotated(Image* theImage, float theX, float theY, const Rect& theSrcRect,
                              const Rect& theClipRect, const Color& theColor, int theDrawMode, double theRot,
                              float theRotCenterX, float theRotCenterY)
{
    // The image is flagged as a blit source even when it is not a MemoryImage and nothing gets
    // drawn.
    if (theImage != nullptr)
        theImage->mUsedAsBlitSource = 1;
    MemoryImage* aSource = dynamic_cast<MemoryImage*>(theImage);
    // Only the normal and additive modes draw; any other mode, or a source that is not a
    // MemoryImage, draws nothing.
    if (aSource == nullptr || (theDrawMode != DRAWMODE_NORMAL && theDrawMode != DRAWMODE_ADDITIVE))
        return;

    std::unique_ptr<MemoryImage> aCopy;
    // When drawing onto itself, the blit reads from a copy held in aCopy until it returns.
    // Otherwise samples could read pixels this blit has already written.
    if (aSource == this)
    {
        aCopy = DetachedCopy();
        aSource = aCopy.get();
    }
    Rect aSrcRect = theSrcRect;
    float x = theX, y = theY, cx = theRotCenterX, cy = theRotCenterY;
    if (!CropSource(aSrcRect, aSource, x, y, cx, cy))
        return;
    Rect aClip = ClipInside(theClipRect, this);
    RectD aBounds;
    if (!ComputeRotatedBounds(x, y, aSrcRect, aClip, theRot, cx, cy, aBounds))
        return;

    uint32_t* aDestBits;
    if (!GetDrawPixels(aDestBits, aSource))
        return;
    aSource->CommitPixels();

    const double aCos = std::cos(theRot);
    const double aSin = std::sin(theRot);
    // bx and by are the bounds' top-left, truncated; L is the last pixel offset a row can take
    // (bounds width - 1).
    const int64_t bx = Trunc64(aBounds.mX);
    const int64_t by = Trunc64(aBounds.mY);
    const int64_t L = Trunc64(aBounds.mWidth - 1);
    const int64_t W = aSrcRect.mWidth, H = aSrcRect.mHeight;

    RotatedParams aParams{};
    // One destination pixel to the right steps the source by (cos, sin). For angle 0 that gives du
    // 65536 and dv 0, one source pixel per pixel.
    aParams.mDu = Trunc64(aCos * 65536);
    aParams.mDv = Trunc64(aSin * 65536);
    aParams.mWidth = aSrcRect.mWidth;
    aParams.mHeight = aSrcRect.mHeight;
    aParams.mAdditive = theDrawMode == DRAWMODE_ADDITIVE;
    aParams.mTinted = theColor != gColorWhite;
    int ca = std::clamp(theColor.mAlpha, 0, 255);
    aParams.mColorAlpha = uint32_t(ca);
    const int aChannels[3] = {std::clamp(theColor.mRed, 0, 255), std::clamp(theColor.mGreen, 0, 255),
                              std::clamp(theColor.mBlue, 0, 255)};
    for (int c = 0; c < 3; c++)
        aParams.mTint[c] = aParams.mAdditive ? uint32_t(aChannels[c] * ca / 255) : uint32_t(aChannels[c] + 1);

    const int64_t du = aParams.mDu, dv = aParams.mDv;
    BilinearMode aMode;
    aMode.mTinted = aParams.mTinted;
    aMode.mAdditive = aParams.mAdditive;
    aMode.mColorAlpha = aParams.mColorAlpha;
    for (int c = 0; c < 3; c++)
        aMode.mTint[c] = aParams.mTint[c];
    const uint32_t* aSrcBits = aSource->mBits;
    const uint32_t* aPalette = aSource->mColorTable;
    const uint8_t* anIndices = aSource->mColorIndices;
    // Paletted images are sampled through the table and the indices. A source that has neither
    // 32-bit pixels nor a palette takes its pixels from GetPixels.
    if (aSrcBits == nullptr && (aPalette == nullptr || anIndices == nullptr))
        aSrcBits = aSource->GetPixels();
    const size_t aPitch = size_t(aSource->mWidth);
    // The offset of the source rectangle's top-left pixel; every fetch and the wide kernel's base
    // are relative to it.
    const size_t anOrigin = size_t(aSrcRect.mY) * aPitch + size_t(aSrcRect.mX);

    // Whether a sample's 2 x 2 footprint lies inside the source rectangle.
    auto Inside = [&](int64_t u, int64_t v)
    { return u >= 0 && v >= 0 && u < (W - 1) * 65536 && v < (H - 1) * 65536; };

    for (int64_t r = 0; double(r) < aBounds.mHeight; r++)
    {
        int64_t aDestY = by + r;
        if (aDestY < 0 || aDestY >= mHeight)
            continue;
        // The row's first destination pixel, taken relative to the centre, is turned back into
        // source space. This inverts the rotation of ComputeRotatedBounds and gives uStart and
        // vStart in 16.16.
        float A = float(bx) - cx - x;
        float B = float(by + r) - cy - y;
        int64_t uStart = Trunc64((double(A) * aCos - double(B) * aSin + cx) * 65536);
        int64_t vStart = Trunc64((double(A) * aSin + double(B) * aCos + cy) * 65536);

        // aStart..anEnd are the pixel offsets of the row whose footprint lies in the source. Each
        // axis narrows them by solving u + s * du, or v + s * dv, for the first and last step in
        // range. The divisions are estimates with margins, corrected below.
        int64_t aStart = 0, anEnd = L;
        if (du > 0)
        {
            // Moving right through the source, a row that already starts at or past the last
            // column never comes inside.
            if ((uStart >> 16) >= W - 1)
                continue;
            int64_t s = (65536 - uStart) / du;
            if (s > 0)
                aStart = s;
            // The end is where u still stays about 1.5 pixels (0x17FFF) short of the right edge.
            anEnd = std::min(anEnd, (W * 65536 - uStart - 0x17FFF) / du);
        }
        else if (du == 0)
        {
            // Without horizontal motion, the whole row is inside on this axis or none of it is.
            if (!(uStart >= 0 && uStart < (W - 1) * 65536))
                continue;
        }
        else
        {
            // Moving left, a row that starts left of the source never comes inside.
            if (uStart < 0)
                continue;
            int64_t s = (W * 65536 - uStart - 0x27FFF) / du;
            if (s >= 0)
                aStart = s;
            anEnd = std::min(anEnd, (0x7FFF - uStart) / du);
        }
        // The same narrowing for v, applied to the same range.
        if (dv > 0)
        {
            if ((vStart >> 16) >= H - 1)
                continue;
            aStart = std::max(aStart, (65536 - vStart) / dv);
            anEnd = std::min(anEnd, (H * 65536 - vStart - 0x17FFF) / dv);
        }
        else if (dv == 0)
        {
            if (!(vStart >= 0 && vStart < (H - 1) * 65536))
                continue;
        }
        else
        {
            if (vStart < 0)
                continue;
            aStart = std::max(aStart, (H * 65536 - vStart - 0x27FFF) / dv);
            anEnd = std::min(anEnd, -(vStart / dv));
        }

        // Keep every write inside the destination row and every read inside
        // the source rectangle, whatever the rounding above gave.
        aStart = std::max(aStart, -bx);
        anEnd = std::min(anEnd, int64_t(mWidth) - 1 - bx);
        // The divisions truncate toward zero, so both ends are stepped inward until Inside holds.
        // The positions lie on a straight line and the inside region is a rectangle, so every
        // pixel between two inside ends is inside too.
        while (aStart <= anEnd && !Inside(uStart + aStart * du, vStart + aStart * dv))
            aStart++;
        while (anEnd >= aStart && !Inside(uStart + anEnd * du, vStart + anEnd * dv))
            anEnd--;
        if (aStart > anEnd)
            continue;

        uint32_t* aDestRow = aDestBits + size_t(aDestY) * size_t(mWidth) + size_t(bx + aStart);
        int64_t u = uStart + aStart * du, v = vStart + aStart * dv;
        int aCount = int(anEnd - aStart + 1);
        if (aSrcBits != nullptr)
        {
            const uint32_t* aBase = aSrcBits + anOrigin;
            // The wide kernel draws whole groups from the start and returns how many pixels it
            // drew (0 when it is not available). u and v move past them, and the scalar span draws
            // the rest.
            int aDone = BilinearRow(aDestRow, aBase, aPitch, u, v, du, dv, aCount, aMode);
            aDestRow += aDone;
            u += aDone * du;
            v += aDone * dv;
            aCount -= aDone;
            RotatedSpan(aDestRow, u, v, aCount, aParams,
                        [aBase, aPitch](int sx, int sy) { return aBase[size_t(sy) * aPitch + size_t(sx)]; });
        }
        else
        {
            // Paletted sources go through the scalar span only, each fetch looking its index up in
            // the palette.
            const uint8_t* aBase = anIndices + anOrigin;
            RotatedSpan(aDestRow, u, v, aCount, aParams, [aBase, aPitch, aPalette](int sx, int sy)
                        { return aPalette[aBase[size_t(sy) * aPitch + size_t(sx)]]; });
        }
    }
    MarkPixelsChanged();
}

// Clips the destination rectangle and maps the clipped part back, in proportion, to a fractional
// source rectangle. Example: destination x 0, width 100, from source x 10, width 50, clipped to
// start at x 20 and end at 100. The source becomes x 10 + 20 * 0.5 = 20, width 50 + (80 - 100) *
// 0.5 = 40.
bool ComputeStretchSource(const Rect& theDestRect, const Rect& theSrcRect, const Rect& theClipRect,
                          Rect& theClippedDest, RectD& theSrcRectD)
{
    if (theDestRect.mWidth <= 0 || theDestRect.mHeight <= 0)
        return false;
    theClippedDest = theDestRect.Intersection(theClipRect);
    const Rect& D = theDestRect;
    const Rect& C = theClippedDest;
    double sw = theSrcRect.mWidth, sh = theSrcRect.mHeight;
    theSrcRectD.mX = theSrcRect.mX + double(C.mX - D.mX) * sw / D.mWidth;
    theSrcRectD.mY = theSrcRect.mY + double(C.mY - D.mY) * sh / D.mHeight;
    theSrcRectD.mWidth = sw + double(C.mWidth - D.mWidth) * sw / D.mWidth;
    theSrcRectD.mHeight = sh + double(C.mHeight - D.mHeight) * sh / D.mHeight;
    return theSrcRectD.mWidth > 0 && theSrcRectD.mHeight > 0;
}

bool ComputeMirroredStretchSource(const Rect& theDestRect, const Rect& theSrcRect, const Rect& theClipRect,
                                  Rect& theClippedDest, RectD& theSrcRectD)
{
    if (!ComputeStretchSource(theDestRect, theSrcRect, theClipRect, theClippedDest, theSrcRectD))
        return false;
    const Rect& D = theDestRect;
    const Rect& C = theClippedDest;
    // For a mirrored source, the x is counted from the right: the destination columns clipped off
    // the right are the source columns skipped at the start. With destination 0..100, clip 0..80
    // and the source above, 20 columns are cut on the right, so x is 10 + 20 * 0.5 = 15.
    theSrcRectD.mX =
        theSrcRect.mX + double(int64_t(D.mX) + D.mWidth - C.mX - C.mWidth) * theSrcRect.mWidth / D.mWidth;
    return true;
}

void MemoryImage::BlitStretched(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect,
                                const Rect& theClipRect, const Color& theColor, int, bool fastStretch)
{
    if (theImage != nullptr)
        theImage->mUsedAsBlitSource = 1;
    MemoryImage* aSource = dynamic_cast<MemoryImage*>(theImage);
    if (aSource == nullptr || theDestRect.mWidth <= 0 || theDestRect.mHeight <= 0 || theSrcRect.mWidth <= 0 ||
        theSrcRect.mHeight <= 0)
        return;

    // A source rectangle reaching outside its image is cut to it, and the
    // destination with it in proportion.
    Rect aSrc = theSrcRect;
    Rect aDest = theDestRect;
    Rect aCut = aSrc.Intersection(ImageBounds(aSource));
    if (aCut.mWidth <= 0 || aCut.mHeight <= 0)
        return;
    if (aCut != aSrc)
    {
        double sx = double(aDest.mWidth) / aSrc.mWidth, sy = double(aDest.mHeight) / aSrc.mHeight;
        // Example: a source x of -10, width 40, on an image 20 wide is cut to x 0, width 20. With
        // a destination x 0, width 80, the scale is 2. The destination runs from floor(10 * 2) =
        // 20 to floor(30 * 2) = 60, width 40.
        int x0 = int(std::floor(aDest.mX + (aCut.mX - aSrc.mX) * sx));
        int y0 = int(std::floor(aDest.mY + (aCut.mY - aSrc.mY) * sy));
        int x1 = int(std::floor(aDest.mX + (aCut.mX + aCut.mWidth - aSrc.mX) * sx));
        int y1 = int(std::floor(aDest.mY + (aCut.mY + aCut.mHeight - aSrc.mY) * sy));
        aDest = Rect(x0, y0, x1 - x0, y1 - y0);
        aSrc = aCut;
        if (aDest.mWidth <= 0 || aDest.mHeight <= 0)
            return;
    }

    std::unique_ptr<MemoryImage> aCopy;
    // The copy is made after the cut, so the cut was measured on the real image.
    if (aSource == this)
    {
        aCopy = DetachedCopy();
        aSource = aCopy.get();
    }
    Rect aClipped;
    RectD aSrcD;
    if (!ComputeStretchSource(aDest, aSrc, ClipInside(theClipRect, this), aClipped, aSrcD))
        return;
    if (aClipped.mWidth <= 0 || aClipped.mHeight <= 0)
        return;
    if (fastStretch)
        BlitStretchedFast(aSource, aDest, aClipped, aSrcD, theColor);
    else
        BlitStretchedSmooth(this, aSource, aClipped, aSrcD, theColor);
}

void MemoryImage::BlitStretchedMirrored(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect,
                                        const Rect& theClipRect, const Color& theColor, int theDrawMode,
                                        bool fastStretch)
{
    if (theImage != nullptr)
        theImage->mUsedAsBlitSource = 1;
    MemoryImage* aSource = dynamic_cast<MemoryImage*>(theImage);
    if (aSource == nullptr || theSrcRect.mWidth <= 0 || theSrcRect.mHeight <= 0)
        return;
    Rect aMirrored;
    // Stretches a copy whose pixels are mirrored, using aMirrored as the source rectangle in that
    // copy; nothing is drawn when no copy is made.
    std::unique_ptr<MemoryImage> aCopy = MirroredCopy(aSource, theSrcRect, aMirrored);
    if (aCopy != nullptr)
        BlitStretched(aCopy.get(), theDestRect, aMirrored, theClipRect, theColor, theDrawMode, fastStretch);
}

// A nearest-sample stretch. Each destination pixel takes the source pixel at the truncated
// position start + offset * step, clamped into the image. Samples are tinted in a row buffer when
// the colour is not white, so the source stays untouched. Each row is then blended with the
// combined alpha.
void MemoryImage::BlitStretchedFast(MemoryImage* theImage, const Rect&, const Rect& theClippedDest,
                                    const RectD& theSrcRect, const Color& theColor)
{
    const uint32_t* aSrcBits = theImage->GetPixels();
    uint32_t* aDestBits;
    if (aSrcBits == nullptr || !GetDrawPixels(aDestBits))
        return;
    Rect C = theClippedDest.Intersection(ImageBounds(this));
    if (C.mWidth > 0 && C.mHeight > 0 && theImage->mWidth > 0 && theImage->mHeight > 0)
    {
        // The source distance per destination pixel. For example, 50 source pixels over 100
        // destination pixels give 0.5, so destination columns 0 and 1 both read the first source
        // column.
        const double aStepX = theSrcRect.mWidth / theClippedDest.mWidth;
        const double aStepY = theSrcRect.mHeight / theClippedDest.mHeight;
        const int aMaxX = theImage->mWidth - 1, aMaxY = theImage->mHeight - 1;
        // The destination columns and rows lost when cutting to this image; samples start at that
        // offset into the clipped rectangle.
        const int aOffX = C.mX - theClippedDest.mX, aOffY = C.mY - theClippedDest.mY;
        // The source column of each destination column, computed once.
        std::vector<int> aColumns(size_t(C.mWidth));
        std::vector<uint32_t> aSamples(size_t(C.mWidth));
        const bool aTinted = theColor != gColorWhite;
        const uint32_t aTint[4] = {uint32_t(std::clamp(theColor.mRed, 0, 255)),
                                   uint32_t(std::clamp(theColor.mGreen, 0, 255)),
                                   uint32_t(std::clamp(theColor.mBlue, 0, 255)),
                                   uint32_t(std::clamp(theColor.mAlpha, 0, 255))};
        for (int j = 0; j < C.mWidth; j++)
            aColumns[size_t(j)] =
                int(std::clamp<int64_t>(Trunc64(theSrcRect.mX + (j + aOffX) * aStepX), 0, aMaxX));
        for (int i = 0; i < C.mHeight; i++)
        {
            int sy = int(std::clamp<int64_t>(Trunc64(theSrcRect.mY + (i + aOffY) * aStepY), 0, aMaxY));
            const uint32_t* aSrcRow = aSrcBits + size_t(sy) * size_t(theImage->mWidth);
            uint32_t* aDestRow = aDestBits + size_t(C.mY + i) * size_t(mWidth) + size_t(C.mX);
            for (int j = 0; j < C.mWidth; j++)
                aSamples[size_t(j)] = aSrcRow[aColumns[size_t(j)]];
            if (aTinted)
                for (uint32_t& aSample : aSamples)
                    aSample = TintPixel(aSample, aTint[0], aTint[1], aTint[2], aTint[3]);
            BlendRowCombined(aDestRow, aSamples.data(), C.mWidth);
        }
    }
    MarkPixelsChanged();
}

namespace
{

// One contribution of a resampling pass (see StretchTap).
using Tap = StretchTap;

// The taps of one pass with what they were made from, kept from blit to
// blit: a stretch drawn again with the same geometry (every frame, mostly)
// reuses them, and the groups of the 16-bit form made from them.
struct PassTaps
{
    // Start and length are compared as bit patterns, so only an identical double reuses the taps,
    // and a NaN matches itself.
    uint64_t mStart = 0, mLength = 0; // the doubles' bits
    int mAreaStart = 0, mSourceCount = 0, mOutCount = 0;
    uint32_t mTotal = 0;
    bool mMade = false;
    std::vector<Tap> mTaps;
    // -1 not tried yet, 0 the taps have not the pair layout, 1 made.
    int mGroupsMade = -1;
    std::vector<StretchPairGroup> mGroups;
};

thread_local PassTaps tColumnTaps, tRowTaps;

// The contributions of one pass, spreading theSourceCount source positions
// (the area starting at theAreaStart) over theOutCount outputs; output i goes
// to cell i + 1. Enlarging, each output interpolates between two source
// positions with weights summing to theTotal; reducing, each source position
// splits theTotal times its share over the one or two cells it covers. The
// taps come in ascending cell order. theTaps holds them on return.
const std::vector<Tap>& MakeTaps(PassTaps& theTaps, double theStart, double theLength, int theAreaStart,
                                 int theSourceCount, int theOutCount, uint32_t theTotal)
{
    // Same geometry and totals as last time on this thread: reuse the taps, and with them any
    // groups already made.
    const uint64_t aStart = std::bit_cast<uint64_t>(theStart), aLength = std::bit_cast<uint64_t>(theLength);
    if (theTaps.mMade && theTaps.mStart == aStart && theTaps.mLength == aLength &&
        theTaps.mAreaStart == theAreaStart && theTaps.mSourceCount == theSourceCount &&
        theTaps.mOutCount == theOutCount && theTaps.mTotal == theTotal)
        return theTaps.mTaps;
    theTaps.mStart = aStart, theTaps.mLength = aLength, theTaps.mAreaStart = theAreaStart;
    theTaps.mSourceCount = theSourceCount, theTaps.mOutCount = theOutCount, theTaps.mTotal = theTotal;
    theTaps.mMade = true;
    // New taps make any earlier groups stale.
    theTaps.mGroupsMade = -1;
    std::vector<Tap>& aTaps = theTaps.mTaps;
    aTaps.clear();
    // Enlarging: there are more outputs than source length.
    if (theOutCount > theLength)
    {
        // Outputs are spaced so the first and last sit on the first and last source positions. For
        // example, a length of 4 over 7 outputs gives a step of 0.5 and positions 0, 0.5, ..., 3.
        double aStep = theOutCount > 1 ? (theLength - 1) / (theOutCount - 1) : 0;
        aTaps.reserve(size_t(theOutCount) * 2);
        for (int j = 0; j < theOutCount; j++)
        {
            double aPos = theStart + j * aStep - theAreaStart;
            if (aPos < 0)
                aPos = 0;
            int64_t anIndex = Trunc64(aPos);
            double aFrac = aPos - double(anIndex);
            // The first tap gets (1 - fraction) of the total and the second the rest. With a total
            // of 257 and a fraction of 0.5, that is 128 and 129.
            uint32_t aFirst = uint32_t(Trunc64((1.0 - aFrac) * theTotal));
            // Near the end both indices are held to the last source pixel, so the two taps can
            // name the same pixel.
            int i0 = int(std::min<int64_t>(anIndex, theSourceCount - 1));
            int i1 = std::min(i0 + 1, theSourceCount - 1);
            aTaps.push_back({i0, j + 1, aFirst});
            aTaps.push_back({i1, j + 1, theTotal - aFirst});
        }
        return aTaps;
    }
    // Reducing: source pixel c covers [a, b) in output-cell units, the + 1 making output i cell i
    // + 1. Example: 10 pixels over 5 outputs starting at the area gives a scale of 0.5. Pixel 0
    // spans [1, 1.5) and gives 128 of 256 to cell 1. Pixel 1 spans [1.5, 2) and gives 128 to cell
    // 1 and 0 to cell 2.
    double aScale = theOutCount / theLength;
    // Cells run up to output count + 3, the four spare cells of a row in the caller.
    int aLastCell = theOutCount + 3;
    aTaps.reserve(size_t(theSourceCount) * 2);
    for (int c = 0; c < theSourceCount; c++)
    {
        double a = (theAreaStart - theStart) * aScale + 1 + c * aScale;
        double b = a + aScale;
        int64_t ia = Trunc64(a), ib = Trunc64(b);
        // Source pixels starting before cell 0 or past the last cell contribute nothing.
        if (ia < 0 || ia > aLastCell)
            continue;
        if (ia == ib)
            aTaps.push_back({c, int(ia), uint32_t(Trunc64(aScale * theTotal))});
        else
        {
            aTaps.push_back({c, int(ia), uint32_t(Trunc64((double(ib) - a) * theTotal))});
            if (ib <= aLastCell)
                aTaps.push_back({c, int(ib), uint32_t(Trunc64((b - double(ib)) * theTotal))});
        }
    }
    return aTaps;
}

// The horizontal pass's rows, made for a source row when the vertical pass
// first asks for it. The vertical taps ask for rows in ascending order, each
// row in one stretch, so two rows are all that is ever kept (in buffers that
// outlive the blit, so that a blit does not allocate them anew).
template <class Cell>
class KeptRows
{
public:
    explicit KeptRows(std::vector<Cell> (&theBuffers)[2]) : mBuffers(theBuffers) {}

    // Row theRow of theSize cells, made by theMake(cells) unless kept.
    template <class Make>
    const Cell* Get(int theRow, size_t theSize, Make theMake)
    {
        for (int k = 0; k < 2; k++)
            if (mRow[k] == theRow)
                return mBuffers[k].data();
        // Replaces the kept row with the lower index (a -1 slot first). With ascending requests,
        // that is the row not asked for again. Pointers into the replaced buffer no longer hold
        // that row.
        int k = mRow[0] < mRow[1] ? 0 : 1;
        mRow[k] = theRow;
        std::vector<Cell>& aCells = mBuffers[k];
        // The buffers only grow, so later blits reuse their memory.
        if (aCells.size() < theSize)
            aCells.resize(theSize);
        theMake(aCells.data());
        return aCells.data();
    }

private:
    std::vector<Cell> (&mBuffers)[2];
    int mRow[2] = {-1, -1};
};

// The smooth stretch through 16-bit cells (see StretchPairGroup), when both
// passes enlarge and the wide kernels are there; false, drawing nothing,
// otherwise. theDest is the pixel of the first visible column in the first
// visible row, thePitch the destination's row length; columns [theFirst,
// theLast) and rows [theTop, theBottom) of the output are visible.
bool BlitStretchedPairs(uint32_t* theDest, size_t thePitch, SourceRows& theRows, PassTaps& theColumns,
                        PassTaps& theRowPass, int theAreaX, int theAreaY, int theAreaW, int theFirst, int theLast,
                        int theTop, int theBottom, const uint32_t* theTint)
{
    if (!StretchPairCellsAvailable())
        return false;
    const std::vector<Tap>& aRowTaps = theRowPass.mTaps;
    // Vertically only the layout is checked, with the row total 256; horizontally the groups are
    // built for the column total 257.
    if (theRowPass.mGroupsMade < 0)
    {
        // Down, only whether the taps have the pair layout matters.
        theRowPass.mGroupsMade = IsStretchPairLayout(aRowTaps.data(), aRowTaps.size(), theRowPass.mOutCount,
                                                     theRowPass.mSourceCount, 256)
                                     ? 1
                                     : 0;
    }
    if (theColumns.mGroupsMade < 0)
        theColumns.mGroupsMade = MakeStretchPairGroups(theColumns.mGroups, theColumns.mTaps.data(),
                                                       theColumns.mTaps.size(), theColumns.mOutCount,
                                                       theColumns.mSourceCount, 257)
                                     ? 1
                                     : 0;
    // Any layout other than pairs, or visible rows past the taps, falls back to the general passes
    // before anything is drawn.
    if (theRowPass.mGroupsMade == 0 || theColumns.mGroupsMade == 0 || theBottom > theRowPass.mOutCount)
        return false;
    const std::vector<StretchPairGroup>& aGroups = theColumns.mGroups;

    // The rows of cells, only the groups of the visible columns.
    const size_t aFirstGroup = size_t(theFirst) / 8, anEndGroup = (size_t(theLast) + 7) / 8;
    thread_local std::vector<uint16_t> tCells[2];
    KeptRows<uint16_t> aKept(tCells);
    auto CellRow = [&](int theRow)
    {
        return aKept.Get(theRow, aGroups.size() * 32,
                         [&](uint16_t* theCells)
                         {
                             StretchPairRow(theCells, theRows.Row(theAreaY + theRow, theAreaX, theAreaW),
                                            aGroups.data(), aFirstGroup, anEndGroup);
                         });
    };
    for (int i = theTop; i < theBottom; i++)
    {
        // In the pair layout, taps 2i and 2i + 1 are output row i's two source rows.
        const Tap& aFirst = aRowTaps[2 * size_t(i)];
        const Tap& aSecond = aRowTaps[2 * size_t(i) + 1];
        const uint16_t* aRow0 = CellRow(aFirst.mSource);
        const uint16_t* aRow1 = CellRow(aSecond.mSource);
        StretchPairCompositeRow(theDest + size_t(i - theTop) * thePitch, aRow0, aRow1, aFirst.mWeight,
                                aSecond.mWeight, theFirst, theLast, theTint);
    }
    return true;
}

} // namespace

void MemoryImage::BlitStretchedSmooth(MemoryImage* theDest, MemoryImage* theImage, const Rect& theClippedDest,
                                      const RectD& theSrcRect, const Color& theColor)
{
    if (theDest == nullptr || theImage == nullptr)
        return;
    uint32_t* aDestBits;
    if (!theDest->GetDrawPixels(aDestBits, theImage))
        return;
    const Rect C = theClippedDest;
    if (C.mWidth <= 0 || C.mHeight <= 0 || !(theSrcRect.mWidth > 0) || !(theSrcRect.mHeight > 0))
    {
        theDest->MarkPixelsChanged();
        return;
    }

    // The integer source area covering the source rectangle, cut to the image.
    int64_t x0 = Trunc64(std::floor(theSrcRect.mX));
    int64_t y0 = Trunc64(std::floor(theSrcRect.mY));
    int64_t aw = Trunc64(std::ceil(theSrcRect.mX - double(x0) + theSrcRect.mWidth));
    int64_t ah = Trunc64(std::ceil(theSrcRect.mY - double(y0) + theSrcRect.mHeight));
    int64_t ax0 = std::max<int64_t>(x0, 0), ay0 = std::max<int64_t>(y0, 0);
    int64_t ax1 = std::min<int64_t>(x0 + aw, theImage->mWidth), ay1 = std::min<int64_t>(y0 + ah, theImage->mHeight);
    if (ax1 <= ax0 || ay1 <= ay0)
    {
        theDest->MarkPixelsChanged();
        return;
    }
    const int anAreaX = int(ax0), anAreaY = int(ay0);
    const int anAreaW = int(ax1 - ax0), anAreaH = int(ay1 - ay0);

    SourceRows aRows(theImage);
    const Rect aVisible = C.Intersection(ImageBounds(theDest));
    const bool aTinted = theColor != gColorWhite;
    // Blue, green, red, alpha of the tint.
    const uint32_t aTint[4] = {
        uint32_t(std::clamp(theColor.mBlue, 0, 255)), uint32_t(std::clamp(theColor.mGreen, 0, 255)),
        uint32_t(std::clamp(theColor.mRed, 0, 255)), uint32_t(std::clamp(theColor.mAlpha, 0, 255))};
    // The visible columns of the output.
    const int aFirstColumn = std::max(aVisible.mX - C.mX, 0);
    // Output columns [aFirstColumn, aLastColumn) land inside the destination image.
    const int aLastColumn = std::min(aVisible.mX + aVisible.mWidth - C.mX, C.mWidth);
    if (aFirstColumn >= aLastColumn || aVisible.mWidth <= 0 || aVisible.mHeight <= 0)
    {
        theDest->MarkPixelsChanged();
        return;
    }

    // Column taps sum to 257 and row taps to 256. A channel of 255 weighted by both comes to 255 *
    // 257 * 256 = 16,776,960, just under 2^24, which >> 16 gives 255.
    const std::vector<Tap>& aColumnTaps =
        MakeTaps(tColumnTaps, theSrcRect.mX, theSrcRect.mWidth, anAreaX, anAreaW, C.mWidth, 257);
    const std::vector<Tap>& aRowTaps =
        MakeTaps(tRowTaps, theSrcRect.mY, theSrcRect.mHeight, anAreaY, anAreaH, C.mHeight, 256);
    // The 16-bit pair form is tried first; when it draws, the blit is done.
    if (BlitStretchedPairs(aDestBits + size_t(theDest->mWidth) * size_t(aVisible.mY) + size_t(C.mX + aFirstColumn),
                           size_t(theDest->mWidth), aRows, tColumnTaps, tRowTaps, anAreaX, anAreaY, anAreaW,
                           aFirstColumn, aLastColumn, aVisible.mY - C.mY, aVisible.mY + aVisible.mHeight - C.mY,
                           aTinted ? aTint : nullptr))
    {
        theDest->MarkPixelsChanged();
        return;
    }

    // Cells of four accumulators (blue, green, red, alpha); output column j
    // is cell j + 1 of a row.
    const size_t aRowCells = size_t(C.mWidth) + 4;
    const size_t aRowWords = aRowCells * 4;

    // Horizontal pass.
    const std::vector<uint32_t> aPairWeights = StretchPairWeights(aColumnTaps.data(), aColumnTaps.size());
    thread_local std::vector<uint32_t> tKept[2];
    KeptRows<uint32_t> aKept(tKept);
    auto HorizontalRow = [&](int theRow)
    {
        return aKept.Get(theRow, aRowWords,
                         [&](uint32_t* theCells)
                         {
                             StretchTapRow(theCells, aRowCells, aRows.Row(anAreaY + theRow, anAreaX, anAreaW),
                                           aColumnTaps.data(), aColumnTaps.size(),
                                           aPairWeights.empty() ? nullptr : aPairWeights.data());
                         });
    };

    // Vertical pass, one output row at a time (the taps come in row order),
    // each row composited onto the destination as soon as it is complete:
    // the rows of cells (with their weights) that sum to each output row.
    std::vector<const uint32_t*> aTapRows;
    std::vector<uint32_t> aTapWeights;
    // Only two rows are kept: a cell row of more taps (reducing) sums the
    // earlier ones here before the next row may replace a kept one.
    thread_local std::vector<uint32_t> tSum;
    auto Fold = [&](const uint32_t* theRow, uint32_t theWeight)
    {
        uint32_t* __restrict aTo = tSum.data();
        for (size_t k = 0; k < aRowWords; k++)
            aTo[k] += theRow[k] * theWeight;
    };
    size_t aTapIndex = 0;
    // Cell rows run from 0 to the output height. Cell row 0 gathers taps before the first output
    // row and is not drawn.
    for (int aCellRow = 0; aCellRow <= C.mHeight; aCellRow++)
    {
        aTapRows.clear();
        aTapWeights.clear();
        for (; aTapIndex < aRowTaps.size() && aRowTaps[aTapIndex].mCell <= aCellRow; aTapIndex++)
        {
            const Tap& aTap = aRowTaps[aTapIndex];
            if (aTap.mCell != aCellRow)
                continue;
            // KeptRows keeps only two rows, so fetching a third could overwrite a row still in
            // use. Before that happens, the rows so far are folded into tSum with weight 1. For
            // example, taps from rows 3, 4 and 5 leave tSum (3 and 4 folded) and row 5.
            if (aTapRows.size() == 2)
            {
                // When tSum already holds the earlier rows, only the second row is added to it.
                if (aTapRows[0] != tSum.data())
                {
                    tSum.assign(aRowWords, 0);
                    Fold(aTapRows[0], aTapWeights[0]);
                }
                Fold(aTapRows[1], aTapWeights[1]);
                aTapRows.assign(1, tSum.data());
                aTapWeights.assign(1, 1);
            }
            aTapRows.push_back(HorizontalRow(aTap.mSource));
            aTapWeights.push_back(aTap.mWeight);
        }
        int i = aCellRow - 1; // output row of this cell row
        if (i < 0)
            continue;
        int aDestY = C.mY + i;
        if (aDestY < aVisible.mY || aDestY >= aVisible.mY + aVisible.mHeight)
            continue;
        // Moves each row to the first visible column's cell: column j is cell j + 1, four words a
        // cell.
        for (size_t k = 0; k < aTapRows.size(); k++)
            aTapRows[k] += size_t(aFirstColumn + 1) * 4;
        uint32_t* aDestRow = aDestBits + size_t(aDestY) * size_t(theDest->mWidth) + size_t(C.mX + aFirstColumn);
        StretchCompositeRow(aDestRow, aTapRows.data(), aTapWeights.data(), int(aTapRows.size()),
                            aLastColumn - aFirstColumn, aTinted ? aTint : nullptr);
    }
    theDest->MarkPixelsChanged();
}

} // namespace Vorn
