// The surface renderers: fills, plain and anti-aliased lines and the four
// blits, drawn straight into a surface image's locked surface with the
// display's masks, shifts, bit counts and clamp tables. Every reduction to
// 16 bits truncates; 5-6-5 and 5-5-5 blends use the spread form (green in the
// upper half-word, red and blue in the lower, five free bits above each), so
// one multiplication scales all three channels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"

namespace Vorn
{

using namespace Platform;

namespace
{

// Spread layout for 5-6-5: green's mask 0x07E0 moved up 16 bits gives 0x07E00000, while red 0xF800
// and blue 0x001F stay in the low half-word. The empty bits between the fields take the overflow
// when a 5-bit weight multiplies all three channels at once.
constexpr uint32_t kSpread565 = 0x07E0F81F;
// Spread layout for 5-5-5: green 0x03E0 moves up to 0x03E00000, and red 0x7C00 and blue 0x001F
// stay low. The free bits above each field have the same role as in the 5-6-5 layout.
constexpr uint32_t kSpread555 = 0x03E07C1F;

// One display channel. It holds the channel's mask within a pixel, the shift that brings it down
// to bit 0, its bit count, and the display's add table. That table is indexed by a channel value
// plus an added amount and gives the value to store back.
struct Channel
{
    uint32_t mMask;
    int mShift;
    int mBits;
    const int32_t* mClamp;
};

// The locked surface and the display format, read once per call.
struct Target
{
    // First byte of the locked surface. mPitch is a byte count, which is why the row helpers
    // offset the byte pointer before casting.
    uint8_t* mBits = nullptr;
    int32_t mPitch = 0;
    uint32_t mBitCount = 0;
    // Red, green and blue, in that order. Index c in the loops below matches ColorChannel's c.
    Channel mChannels[3]{};
    uint32_t mSpreadMask = 0; // 0: not 5-6-5 or 5-5-5

    // The offset is computed in size_t bytes and then cast. Rows are located by pitch, not by
    // width times pixel size, so padding at the end of a row is skipped.
    uint16_t* Row16(int y) const { return reinterpret_cast<uint16_t*>(mBits + size_t(y) * size_t(mPitch)); }
    uint32_t* Row32(int y) const { return reinterpret_cast<uint32_t*>(mBits + size_t(y) * size_t(mPitch)); }
    // ReadTarget accepts only 16 or 32 bits, so every other count takes the 32-bit branch only in
    // theory.
    uint32_t Get(int x, int y) const { return mBitCount == 16 ? Row16(y)[x] : Row32(y)[x]; }
    void Put(int x, int y, uint32_t v) const
    {
        // On 16-bit surfaces only the low half of v is stored, so callers may pass words with
        // stray high bits.
        if (mBitCount == 16)
            Row16(y)[x] = uint16_t(v);
        else
            Row32(y)[x] = v;
    }
};

// Fills theTarget from the lock and the display, or returns false, which makes every caller draw
// nothing. It fails on missing bits, a missing display, a bit count other than 16 or 32, or an
// empty red add table. The spread mask is chosen from the green mask alone: 0x07E0 gives 5-6-5 and
// 0x03E0 gives 5-5-5. Any other 16-bit layout, and every 32-bit target, keeps 0, so callers use
// the per-channel loops.
bool ReadTarget(const SurfaceLock& theLock, const DDInterface* theDisplay, Target& theTarget)
{
    if (theLock.mBits == nullptr || theDisplay == nullptr ||
        (theLock.mFormat.mBitCount != 16 && theLock.mFormat.mBitCount != 32) || theDisplay->mRedAddTable.empty())
        return false;
    theTarget.mBits = static_cast<uint8_t*>(theLock.mBits);
    theTarget.mPitch = theLock.mPitch;
    theTarget.mBitCount = theLock.mFormat.mBitCount;
    theTarget.mChannels[0] = {theLock.mFormat.mRedMask, theDisplay->mRedShift, theDisplay->mRedBits,
                              theDisplay->mRedAddTable.data()};
    theTarget.mChannels[1] = {theLock.mFormat.mGreenMask, theDisplay->mGreenShift, theDisplay->mGreenBits,
                              theDisplay->mGreenAddTable.data()};
    theTarget.mChannels[2] = {theLock.mFormat.mBlueMask, theDisplay->mBlueShift, theDisplay->mBlueBits,
                              theDisplay->mBlueAddTable.data()};
    if (theTarget.mBitCount == 16)
        theTarget.mSpreadMask = theLock.mFormat.mGreenMask == 0x07E0   ? kSpread565
                                : theLock.mFormat.mGreenMask == 0x03E0 ? kSpread555
                                                                       : 0;
    return true;
}

// Spread copies the pixel into both halves and masks, so green sits high while red and blue stay
// low. Back16 folds the high half back down. Example for 5-6-5: Spread(0xFFFF) = 0x07E0F81F, and
// Back16 of that is (0x07E0 | 0xF81F) & 0xFFFF = 0xFFFF.
inline uint32_t Spread(uint32_t v, uint32_t theMask) { return ((v << 16) | v) & theMask; }
inline uint32_t Back16(uint32_t w) { return ((w >> 16) | w) & 0xFFFF; }

// 0 is red, 1 is green and any other index is blue.
int ColorChannel(const Color& theColor, int c) { return c == 0 ? theColor.mRed : c == 1 ? theColor.mGreen : theColor.mBlue; }

// The additive rule: each channel plus its amount, saturated by the table.
inline uint32_t AddSaturated(const Target& t, uint32_t d, const uint32_t theAdd[3])
{
    // The channel masks do not overlap, so OR-ing the clamped fields builds the pixel. Bits
    // outside the three masks, such as a 32-bit alpha byte, come out as zero.
    uint32_t v = 0;
    for (int c = 0; c < 3; ++c)
    {
        const Channel& ch = t.mChannels[c];
        v |= uint32_t(ch.mClamp[((d & ch.mMask) >> ch.mShift) + theAdd[c]]) << ch.mShift;
    }
    return v;
}

// The colour's channels weighted by its alpha (c x alpha / 255).
void WeightedChannels(const Color& theColor, uint32_t thePrime[3])
{
    // Truncating division. Example: red 200 at alpha 128 gives 200 * 128 / 255 = 100.
    for (int c = 0; c < 3; ++c)
        thePrime[c] = uint32_t(ColorChannel(theColor, c)) * uint32_t(theColor.mAlpha) / 255;
}

// Per channel, the amount the additive fills and lines add, in the
// channel's own bits.
void AdditiveAmounts(const Target& t, const Color& theColor, uint32_t theAdd[3])
{
    // The alpha-weighted 8-bit value is cut down to the channel's width by shifting away its low
    // bits. Example: value 255 at alpha 255 on a 5-bit channel gives 255 >> 3 = 31. An 8-bit
    // channel shifts by 0 and keeps all 255.
    for (int c = 0; c < 3; ++c)
        theAdd[c] = ((uint32_t(ColorChannel(theColor, c)) * uint32_t(theColor.mAlpha)) / 255) >> (8 - t.mChannels[c].mBits);
}

// A blit's source: marked as one, committed; null (nothing to draw) when it
// is not a memory image or the rectangle is empty.
MemoryImage* BlitSource(Image* theImage, const Rect& theSrcRect)
{
    // The flag is set on any non-null image, even when it turns out not to be a memory image or
    // the rectangle is empty. Pixels are committed only when a source is returned.
    if (theImage != nullptr)
        theImage->mUsedAsBlitSource = 1;
    MemoryImage* aSource = dynamic_cast<MemoryImage*>(theImage);
    if (aSource == nullptr || theSrcRect.mWidth <= 0 || theSrcRect.mHeight <= 0)
        return nullptr;
    aSource->CommitPixels();
    return aSource;
}

} // namespace

// Commits the pixels first, then reports true when the image has alpha or transparency, or when
// the display is flagged 3D.
bool DDImage::UsesSoftwarePath()
{
    CommitPixels();
    return mHasAlpha || mHasTrans || (mDDInterface != nullptr && mDDInterface->mIs3D);
}

// ---------------------------------------------------------------------------
// Fills

void DDImage::FillRectNormal(const Rect& theRect, const Color& theColor)
{
    // Video-only images and empty rectangles return before locking. Once the lock succeeds, the
    // unlock at the end runs even when ReadTarget fails. The rectangle is written as given, with
    // no clipping against the surface.
    if (mVideoOnly || theRect.mWidth <= 0 || theRect.mHeight <= 0 || !LockSurface())
        return;
    Target t;
    if (ReadTarget(mLockedSurfaceDesc, mDDInterface, t))
    {
        uint32_t a = uint32_t(theColor.mAlpha);
        uint32_t aStored = 0, aPremultiplied = 0;
        for (int c = 0; c < 3; ++c)
        {
            uint32_t m = t.mChannels[c].mMask, k = uint32_t(ColorChannel(theColor, c));
            if (t.mBitCount == 16)
            {
                // The 16-bit form multiplies by k + 1, so 255 scales by 256 and fills the mask
                // exactly. Example: red 255 under mask 0xF800 gives 256 * 0xF800 >> 8 = 0xF800,
                // and red 0 gives 0xF8 & 0xF800 = 0.
                aStored |= ((k + 1) * m) >> 8 & m;
                // k2 is the channel weighted by alpha, rounded. Example: k = 255 at a = 128 gives
                // (32640 + 128) >> 8 = 128. It is then placed into the mask with the same k + 1
                // scaling.
                uint32_t k2 = (k * a + 128) >> 8;
                // Adding the fields equals OR-ing them because each one was masked to its own
                // channel.
                aPremultiplied += ((k2 + 1) * m) >> 8 & m;
            }
            else
            {
                aStored |= (k * m) >> 8 & m;
                uint32_t k2 = (k * a + 127) >> 8;
                aPremultiplied += ((k2 + 1) * m) >> 8 & m;
            }
        }
        for (int y = theRect.mY; y < theRect.mY + theRect.mHeight; ++y)
            for (int x = theRect.mX; x < theRect.mX + theRect.mWidth; ++x)
            {
                // Alpha 255 stores the colour outright. Any other alpha keeps (256 - a)/256 of
                // each destination channel and adds the premultiplied colour. On 16 bits the mask
                // added before the shift raises each scaled channel by less than one step, so
                // alpha 0 leaves the pixel as it was. Bits outside the masks are written as zero
                // on both paths.
                if (a == 255)
                {
                    t.Put(x, y, aStored);
                    continue;
                }
                uint32_t d = t.Get(x, y), v = 0;
                for (const Channel& ch : t.mChannels)
                    v += (((d & ch.mMask) * (256 - a)) + (t.mBitCount == 16 ? ch.mMask : 0)) >> 8 & ch.mMask;
                t.Put(x, y, v + aPremultiplied);
            }
    }
    UnlockSurface();
}

// The three added amounts depend only on the colour, so they are computed once and each pixel then
// costs one table lookup per channel.
void DDImage::FillRectAdditive(const Rect& theRect, const Color& theColor)
{
    if (mVideoOnly || theRect.mWidth <= 0 || theRect.mHeight <= 0 || !LockSurface())
        return;
    Target t;
    if (ReadTarget(mLockedSurfaceDesc, mDDInterface, t))
    {
        uint32_t anAdd[3];
        AdditiveAmounts(t, theColor, anAdd);
        for (int y = theRect.mY; y < theRect.mY + theRect.mHeight; ++y)
            for (int x = theRect.mX; x < theRect.mX + theRect.mWidth; ++x)
                t.Put(x, y, AddSaturated(t, t.Get(x, y), anAdd));
    }
    UnlockSurface();
}

// ---------------------------------------------------------------------------
// Plain lines

template <class Plot>
void DDImage::StepLine(double x1, double y1, double x2, double y2, Plot&& thePlot)
{
    // One walk along the major axis (a) with the minor one (b) following;
    // x-major when |dx| > |dy|, else y-major.
    const bool xMajor = std::fabs(x2 - x1) > std::fabs(y2 - y1);
    // Coordinates are renamed to major (a) and minor (b), so a single loop serves both
    // orientations. aPlot swaps them back before calling thePlot.
    double a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1, a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
    auto aPlot = [&](int a, int b) { xMajor ? thePlot(a, b) : thePlot(b, a); };
    // The bounding box of the two ends. A minor step that leaves it ends the walk early.
    const double aMinA = std::min(a1, a2), aMaxA = std::max(a1, a2), aMinB = std::min(b1, b2), aMaxB = std::max(b1, b2);
    auto anOutside = [&](int a, int b) { return a < aMinA || b < aMinB || a > aMaxA || b > aMaxB; };
    // The walk always runs towards larger a. When the ends come in reverse, they are swapped and
    // both deltas are negated together, so the slope keeps its sign.
    double da = a2 - a1, db = b2 - b1, as = a1, bs = b1, ae = a2;
    if (da < 0)
    {
        as = a2, bs = b2, ae = a1;
        da = -da, db = -db;
    }
    // The minor direction is taken after the swap, so db is made non-negative and aStep carries
    // its sign.
    int aStep = 1;
    if (db < 0)
    {
        aStep = -1;
        db = -db;
    }
    // int() truncates towards zero, so a negative start such as -0.5 lands on 0, not -1.
    int ia = int(as), ib = int(bs);
    aPlot(ia, ib);
    // These are the usual midpoint increments: anE when the minor coordinate stays, aNE when it
    // steps.
    int anE = int(2 * db), aNE = int(2 * (db - da));
    // The start's fraction along the minor axis moves the first decision.
    int D = int(double(int(2 * db - da)) + (bs - ib) * anE);
    // The loop includes a == ae, so both ends are drawn. The start was plotted before the loop,
    // which is why the loop begins one past it.
    for (int a = xMajor ? ia + 1 : int(as + 1), b = ib; double(a) <= ae; ++a)
    {
        if (D > 0)
        {
            b += aStep;
            D += aNE;
            // Only a minor step can leave the box, because a never passes ae.
            if (anOutside(a, b))
                return;
        }
        else
            D += anE;
        aPlot(a, b);
    }
}

// The points StepLine yields are written with no check against the surface size.
void DDImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& theColor)
{
    if (mVideoOnly || !LockSurface())
        return;
    Target t;
    if (ReadTarget(mLockedSurfaceDesc, mDDInterface, t))
    {
        uint32_t a = uint32_t(theColor.mAlpha), aStored = 0, aPremultiplied = 0;
        for (int c = 0; c < 3; ++c)
        {
            uint32_t m = t.mChannels[c].mMask, k = uint32_t(ColorChannel(theColor, c));
            // Here the colour is rounded with half the mask, where FillRectNormal multiplies by k
            // + 1. Plain lines and fills can therefore store slightly different values for the
            // same colour.
            aStored |= ((k * m) + (m >> 1)) >> 8 & m;
            uint32_t k2 = (k * a + 128) >> 8;
            aPremultiplied += ((k2 * m) + (m >> 1)) >> 8 & m;
        }
        StepLine(x1, y1, x2, y2, [&](int x, int y) {
            // Same rule as the normal fill: alpha 255 overwrites, and any other alpha keeps (256 -
            // a)/256 of the destination. Here the rounding term is half the mask, not the whole
            // mask.
            if (a == 255)
            {
                t.Put(x, y, aStored);
                return;
            }
            uint32_t d = t.Get(x, y), v = 0;
            for (const Channel& ch : t.mChannels)
                v += ((((d & ch.mMask) * (256 - a)) + (ch.mMask >> 1)) >> 8) & ch.mMask;
            t.Put(x, y, v + aPremultiplied);
        });
    }
    UnlockSurface();
}

// Like the additive fill, but applied at each point StepLine yields, again without clipping.
void DDImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& theColor)
{
    if (mVideoOnly || !LockSurface())
        return;
    Target t;
    if (ReadTarget(mLockedSurfaceDesc, mDDInterface, t))
    {
        uint32_t anAdd[3];
        AdditiveAmounts(t, theColor, anAdd);
        StepLine(x1, y1, x2, y2, [&](int x, int y) { t.Put(x, y, AddSaturated(t, t.Get(x, y), anAdd)); });
    }
    UnlockSurface();
}

// ---------------------------------------------------------------------------
// The anti-aliased line

void DDImage::DrawLineSmoothNormal(double x1, double y1, double x2, double y2, const Color& theColor)
{
    // There is no video-only check here. Clipping is done per pixel inside aPlot.
    if (!LockSurface())
        return;
    Target t;
    if (!ReadTarget(mLockedSurfaceDesc, mDDInterface, t))
    {
        UnlockSurface();
        return;
    }
    // C is the colour packed into the target's layout, each channel truncated by the k * m >> 8
    // scaling.
    uint32_t C = 0;
    for (int c = 0; c < 3; ++c)
        C |= (uint32_t(ColorChannel(theColor, c)) * t.mChannels[c].mMask) >> 8 & t.mChannels[c].mMask;
    uint32_t a = uint32_t(theColor.mAlpha);
    // Only pixels of the surface are written, whatever the stepping does.
    const int aWidth = std::min(mWidth, mLockedSurfaceDesc.mWidth);
    const int aHeight = std::min(mHeight, mLockedSurfaceDesc.mHeight);

    // w is the pixel's coverage, from 0 to 255. For alpha below 255 it is scaled by (a + 1)/256.
    // For alpha 255 it is used as it is, which is the same as w * 256 >> 8.
    auto aPlot = [&](int x, int y, uint32_t w) {
        if (x < 0 || y < 0 || x >= aWidth || y >= aHeight)
            return;
        uint32_t d = t.Get(x, y);
        // Each of the three low byte lanes is mixed as (d * (256 - ww) + C * ww) >> 8. The top
        // byte of the result is left zero.
        if (t.mBitCount == 32)
        {
            uint32_t ww = a == 255 ? w : (w * (a + 1)) >> 8;
            uint32_t v = 0;
            for (int aShift = 0; aShift < 24; aShift += 8)
            {
                uint32_t dc = (d >> aShift) & 0xFF, cc = (C >> aShift) & 0xFF;
                v |= (((dc * (256 - ww) + cc * ww) >> 8) & 0xFF) << aShift;
            }
            t.Put(x, y, v);
        }
        else if (t.mSpreadMask != 0)
        {
            uint32_t M = t.mSpreadMask;
            uint32_t v;
            // w >> 3 turns the coverage into a 5-bit weight. The colour and destination terms are
            // scaled, masked and folded back separately, then added. Example: w = 255 gives
            // weights 31 and (1 >> 3) = 0, so almost only the colour remains.
            if (a == 255)
                v = Back16((((w >> 3) * Spread(C, M)) >> 5) & M) + Back16(((Spread(d, M) * ((256 - w) >> 3)) >> 5) & M);
            else
            {
                // W is at most 255 * 256, so W >> 11 equals (W >> 8) >> 3. That is the 5-bit
                // weight of coverage times alpha.
                uint32_t W = w * (a + 1);
                v = Back16((((W >> 11) * Spread(C, M)) >> 5) & M) +
                    Back16(((Spread(d, M) * ((256 - (W >> 8)) >> 3)) >> 5) & M);
            }
            t.Put(x, y, v & 0xFFFF);
        }
        else
        {
            // For 16-bit layouts other than 5-6-5 or 5-5-5: a per-mask blend with the same
            // combined weight ww.
            uint32_t ww = a == 255 ? w : (w * (a + 1)) >> 8;
            uint32_t v = 0;
            for (const Channel& ch : t.mChannels)
                v |= ((((d & ch.mMask) * (256 - ww)) + ((C & ch.mMask) * ww)) >> 8) & ch.mMask;
            t.Put(x, y, v);
        }
    };

    // The ends are truncated to pixels and then ordered by row, so y only ever increases. The x
    // direction is kept in aDirection.
    int ix1 = int(x1), ix2 = int(x2), iy1 = int(y1), iy2 = int(y2);
    double xs = x1, ys = y1, xe = x2, ye = y2;
    int ixs = ix1, iys = iy1, ixe = ix2, iye = iy2;
    if (iy1 > iy2)
    {
        std::swap(xs, xe);
        std::swap(ys, ye);
        std::swap(ixs, ixe);
        std::swap(iys, iye);
    }
    int dx = ixe - ixs, dy = iye - iys;
    double fdx = xe - xs, fdy = ye - ys;
    int aDirection = 1;
    if (dx < 0)
    {
        dx = -dx;
        fdx = -fdx;
        aDirection = -1;
    }
    // A 16.16 error started from the product of the start's fractional offsets. Weight() is 255
    // minus the error's high byte: an error of 0 gives 255, and 0x8000 gives 127.
    uint32_t err = uint32_t(std::fabs(xs - ixs) * std::fabs(ys - iys) * 65536.0);
    auto Weight = [&]() { return 255 - ((err >> 8) & 255); };

    // Both ends in one pixel: that pixel is drawn at full coverage, still scaled by the colour's
    // alpha.
    if (dx == 0 && dy == 0)
    {
        // Both ends in one pixel: that pixel, drawn once.
        aPlot(ixs, iys, 255);
        UnlockSurface();
        return;
    }
    int x = ixs, y = iys;
    if (dx >= dy)
    {
        // A minor coordinate that falls within the row would step the other
        // way through the unsigned error: such a line stays in its row.
        int32_t aStep = std::max(0, int32_t(65536.0 * fdy / fdx));
        // The start gets the starting weight and no partner. The loop then draws the dx - 1 pixels
        // in between, and the last line draws the end pixel. Example: ixs = 0 and ixe = 10 gives
        // loop pixels x = 1 to 9.
        aPlot(x, y, Weight());
        for (int i = 0; i < dx - 1; ++i)
        {
            // The slope, fdy / fdx in 16.16, is accumulated. When the error passes 65536 the line
            // moves down one row, capped at iye, and the error wraps. Example: with a step of
            // 19660 (slope 0.3), the fourth step reaches 78640, wraps to 13104 and moves to the
            // next row.
            err += uint32_t(aStep);
            if (err >= 65536)
            {
                err &= 65535;
                if (y < iye)
                    ++y;
            }
            x += aDirection;
            uint32_t w = Weight();
            aPlot(x, y, w);
            // The pixel below receives the remaining coverage, 255 - w. It is skipped on the last
            // row so it never writes past the clip height.
            if (y < aHeight - 1)
                aPlot(x, y + 1, 255 - w);
        }
    }
    else
    {
        // Steep case: the error accumulates fdx / fdy, and each carry moves one column in
        // aDirection.
        int32_t aStep = std::max(0, int32_t(65536.0 * fdx / fdy));
        aPlot(x, y, Weight());
        for (int i = 0; i < dy - 1; ++i)
        {
            err += uint32_t(aStep);
            if (err >= 65536)
            {
                err &= 65535;
                // A deliberate mend of the stepping rule: the error's carry
                // can take a steep line that runs towards smaller x one
                // column past its end column (and the last pixel back).
                // The line stops at its end column, so it never leaves the
                // columns between its ends.
                if (x != ixe)
                    x += aDirection;
            }
            ++y;
            uint32_t w = Weight();
            aPlot(x, y, w);
            // The partner pixel only inside the row (never column -1 or
            // the next row's first pixel).
            int aPartner = x + aDirection;
            if (aPartner >= 0 && aPartner < aWidth)
                aPlot(aPartner, y, 255 - w);
        }
    }
    // The end pixel is drawn last, weighted by whatever error the walk left.
    aPlot(ixe, iye, Weight());
    UnlockSurface();
}

// Takes no action: additive anti-aliased lines leave the surface unchanged.
void DDImage::DrawLineSmoothAdditive(double, double, double, double, const Color&) {}

// ---------------------------------------------------------------------------
// Blits

namespace
{

// theWidth pixels of a plain blit onto 32 bits from the source's native
// pixels and their run bytes: opaque runs copied whole, transparent runs
// skipped, partial pixels blended.
void BlitRunsRow32(uint32_t* anOut, const uint32_t* anIn, const uint8_t* aRun, int theWidth)
{
    // The run byte at j gives the length of the run that starts there, limited to the rest of the
    // row and to at least 1. The first pixel's alpha decides how the whole run is handled, so the
    // run bytes must group pixels that are all opaque, all transparent or all partial.
    for (int j = 0; j < theWidth;)
    {
        int L = std::max(1, std::min(int(aRun[j]), theWidth - j));
        uint32_t A = anIn[j] >> 24;
        if (A == 255)
            std::copy(anIn + j, anIn + j + L, anOut + j);
        else if (A != 0)
            for (int k = j; k < j + L; ++k)
            {
                // e is added unscaled, so native entries must already hold their colour weighted
                // by their own alpha. Red and blue are scaled together in one word: 0xFF * 256
                // still fits in the 16 bits between them, so no carry crosses.
                uint32_t e = anIn[k], d = anOut[k], W = 256 - (e >> 24);
                anOut[k] = (((d & 0x0000FF00) * W) >> 8 & 0x0000FF00) + (((d & 0x00FF00FF) * W) >> 8 & 0x00FF00FF) + e;
            }
        j += L;
    }
}

} // namespace

// theSource must be non-null; its callers take it from BlitSource. Destination coordinates are not
// clipped here.
void DDImage::BlitRuns(MemoryImage* theSource, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                       bool mirrored)
{
    if (mVideoOnly || !LockSurface())
        return;
    Target t;
    // Native and run data are requested only after the target is read, because the native form
    // depends on the display.
    const uint32_t* aNative = ReadTarget(mLockedSurfaceDesc, mDDInterface, t) ? theSource->GetNativeAlphaData(mDDInterface) : nullptr;
    const uint8_t* aRuns = aNative != nullptr ? theSource->GetRunAlphaData() : nullptr;
    if (aRuns == nullptr)
    {
        UnlockSurface();
        return;
    }
    // With a colour table, each pixel is an index into the native entries, not an entry itself.
    const uint8_t* anIndices = theSource->mColorTable != nullptr ? theSource->mColorIndices : nullptr;
    const bool aWhite = theColor == gColorWhite;
    const uint32_t Ca = uint32_t(theColor.mAlpha);
    uint32_t aPrime[3];
    WeightedChannels(theColor, aPrime);
    // Equal weighted channels let one multiplier scale all lanes at once in the spread and 32-bit
    // forms.
    const bool aGrey = aPrime[0] == aPrime[1] && aPrime[1] == aPrime[2];
    const uint32_t M = t.mSpreadMask;
    const int aSourceWidth = theSource->mWidth;

    auto anEntry = [&](size_t i) { return anIndices != nullptr ? aNative[anIndices[i]] : aNative[i]; };
    // Plain white blits of unindexed, unmirrored sources skip all tint arithmetic.
    if (aWhite && !mirrored && anIndices == nullptr)
    {
        // The common case, one loop per layout: opaque runs copied whole,
        // transparent runs skipped, partial pixels blended.
        for (int i = 0; i < theSrcRect.mHeight; ++i)
        {
            size_t aRow = size_t(theSrcRect.mY + i) * size_t(aSourceWidth) + size_t(theSrcRect.mX);
            const uint32_t* anIn = aNative + aRow;
            const uint8_t* aRun = aRuns + aRow;
            if (t.mBitCount == 32)
            {
                BlitRunsRow32(t.Row32(theY + i) + theX, anIn, aRun, theSrcRect.mWidth);
                continue;
            }
            uint16_t* anOut = t.Row16(theY + i) + theX;
            for (int j = 0; j < theSrcRect.mWidth;)
            {
                int L = std::max(1, std::min(int(aRun[j]), theSrcRect.mWidth - j));
                uint32_t A = anIn[j] >> 24;
                // On 16-bit targets the native entry carries the pixel in its low half-word, so
                // opaque runs store those 16 bits.
                if (A == 255)
                    for (int k = j; k < j + L; ++k)
                        anOut[k] = uint16_t(anIn[k]);
                else if (A != 0)
                    for (int k = j; k < j + L; ++k)
                    {
                        uint32_t e = anIn[k], d = anOut[k], W = 256 - (e >> 24), v;
                        if (M != 0)
                            v = Back16(((Spread(d, M) * (W >> 3)) >> 5) & M) + (e & 0xFFFF);
                        else
                        {
                            v = 0;
                            for (const Channel& ch : t.mChannels)
                                v += ((d & ch.mMask) * W) >> 8 & ch.mMask;
                            v += e & 0xFFFF;
                        }
                        anOut[k] = uint16_t(v);
                    }
                j += L;
            }
        }
        UnlockSurface();
        return;
    }
    // The general path covers tinted, mirrored or indexed sources, one pixel at a time, with runs
    // used only to skip or to mark an opaque run.
    for (int i = 0; i < theSrcRect.mHeight; ++i)
    {
        size_t aRow = size_t(theSrcRect.mY + i) * size_t(aSourceWidth) + size_t(theSrcRect.mX);
        int y = theY + i;
        for (int j = 0; j < theSrcRect.mWidth;)
        {
            int L = std::max(1, std::min(int(aRuns[aRow + size_t(j)]), theSrcRect.mWidth - j));
            uint32_t aFirst = anEntry(aRow + size_t(j)) >> 24;
            if (aFirst == 0)
            {
                j += L;
                continue;
            }
            // A run counts as opaque only when the tint leaves its alpha at 255, that is, when the
            // colour is white or its alpha is 255. Only then is the destination ignored.
            bool anOpaqueRun = aFirst == 255 && (aWhite || Ca == 255);
            for (int k = 0; k < L; ++k, ++j)
            {
                uint32_t e = anEntry(aRow + size_t(j));
                uint32_t A = e >> 24;
                // Mirroring reverses columns within the destination rectangle. Example: width 4
                // sends source column 0 to theX + 3.
                int x = mirrored ? theX + theSrcRect.mWidth - 1 - j : theX + j;
                uint32_t d = t.Get(x, y);
                uint32_t v;
                if (aWhite)
                {
                    if (anOpaqueRun)
                        v = t.mBitCount == 16 ? (e & 0xFFFF) : e;
                    else if (t.mBitCount == 32)
                        v = (((d & 0x0000FF00) * (256 - A)) >> 8 & 0x0000FF00) +
                            (((d & 0x00FF00FF) * (256 - A)) >> 8 & 0x00FF00FF) + e;
                    else if (M != 0)
                        v = Back16(((Spread(d, M) * ((256 - A) >> 3)) >> 5) & M) + (e & 0xFFFF);
                    else
                    {
                        v = 0;
                        for (const Channel& ch : t.mChannels)
                            v += ((d & ch.mMask) * (256 - A)) >> 8 & ch.mMask;
                        v += e & 0xFFFF;
                    }
                }
                else
                {
                    // The destination keeps 256 minus the texel alpha scaled by the colour's
                    // alpha. Example: A = 255 and Ca = 128 give W = 128.
                    uint32_t W = 256 - A * Ca / 255;
                    if (aGrey && M != 0)
                    {
                        // K is the grey weight cut to 5 bits, so one spread multiplication tints
                        // all three channels.
                        uint32_t K = aPrime[0] >> 3;
                        v = anOpaqueRun ? Back16(((Spread(e & 0xFFFF, M) * K) >> 5) & M)
                                        : Back16(((Spread(e & 0xFFFF, M) * K + Spread(d, M) * (W >> 3)) >> 5) & M);
                    }
                    else if (aGrey && t.mBitCount == 32)
                    {
                        uint32_t k2 = aPrime[0];
                        // 32-bit grey: red and blue are scaled together in the 0x00FF00FF word,
                        // and green on its own.
                        v = anOpaqueRun ? (((e & 0x00FF00FF) * k2) >> 8 & 0x00FF00FF) + (((e & 0x0000FF00) * k2) >> 8 & 0x0000FF00)
                                        : (((d & 0x00FF00FF) * W + (e & 0x00FF00FF) * k2) >> 8 & 0x00FF00FF) +
                                              (((d & 0x0000FF00) * W + (e & 0x0000FF00) * k2) >> 8 & 0x0000FF00);
                    }
                    else
                    {
                        v = 0;
                        for (int c = 0; c < 3; ++c)
                        {
                            uint32_t m = t.mChannels[c].mMask;
                            // Each channel uses its own weighted tint aPrime[c], so coloured tints
                            // take this slower loop.
                            v += anOpaqueRun ? ((e & m) * aPrime[c]) >> 8 & m
                                             : ((((d & m) * W) + ((e & m) * aPrime[c])) >> 8) & m;
                        }
                    }
                }
                t.Put(x, y, v);
            }
        }
    }
    UnlockSurface();
}

// Sources with alpha, or any tint other than white, go to BlitRuns. Only opaque white blits reach
// the two copy paths below.
void DDImage::BlitNormal(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor)
{
    MemoryImage* aSource = BlitSource(theImage, theSrcRect);
    if (aSource == nullptr)
        return;
    if (aSource->mHasAlpha || theColor != gColorWhite)
    {
        BlitRuns(aSource, theX, theY, theSrcRect, theColor, false);
        return;
    }
    // The surface copy: a surface image's surface, copied by the display.
    DDImage* aSurfaceSource = dynamic_cast<DDImage*>(theImage);
    // The display copy is used only for a different surface image that has a surface, and only
    // when this image is in video memory or the source is not.
    if (aSurfaceSource != nullptr && aSurfaceSource != this && aSurfaceSource->mSurface != nullptr &&
        (mVideoMemory || !aSurfaceSource->mVideoMemory))
    {
        Surface* aTarget = GetSurface();
        Surface* aFrom = aSurfaceSource->GetSurface();
        // A locked source gets nothing drawn at all.
        if (aTarget == nullptr || aFrom == nullptr || aSurfaceSource->mLockCount > 0)
            return;
        // A surface locked by this image is released around the display copy and locked again
        // afterwards into the same descriptor.
        if (mLockCount > 0)
            aTarget->Unlock();
        // The display's rectangles take right and bottom edges, computed here as origin plus size.
        SurfaceRect aDest{theX, theY, theX + theSrcRect.mWidth, theY + theSrcRect.mHeight};
        SurfaceRect aSrc{theSrcRect.mX, theSrcRect.mY, theSrcRect.mX + theSrcRect.mWidth,
                         theSrcRect.mY + theSrcRect.mHeight};
        aTarget->Blt(&aDest, aFrom, &aSrc, kBltWait | (aSurfaceSource->mHasTrans ? kBltKeySrc : 0u));
        if (mLockCount > 0)
            aTarget->Lock(mLockedSurfaceDesc, kLockWait);
        return;
    }
    // The straight copy of the native entries.
    if (mVideoOnly || !LockSurface())
        return;
    Target t;
    const uint32_t* aNative =
        ReadTarget(mLockedSurfaceDesc, mDDInterface, t) ? aSource->GetNativeAlphaData(mDDInterface) : nullptr;
    if (aNative != nullptr)
    {
        const uint8_t* anIndices = aSource->mColorTable != nullptr ? aSource->mColorIndices : nullptr;
        // Keyed sources skip every entry whose alpha is 0. All other entries are stored as they
        // are.
        bool aKeyed = aSource->mHasTrans;
        for (int i = 0; i < theSrcRect.mHeight; ++i)
        {
            size_t aRow = size_t(theSrcRect.mY + i) * size_t(aSource->mWidth) + size_t(theSrcRect.mX);
            for (int j = 0; j < theSrcRect.mWidth; ++j)
            {
                uint32_t e = anIndices != nullptr ? aNative[anIndices[aRow + size_t(j)]] : aNative[aRow + size_t(j)];
                if (aKeyed && (e >> 24) == 0)
                    continue;
                t.Put(theX + j, theY + i, t.mBitCount == 16 ? (e & 0xFFFF) : e);
            }
        }
    }
    UnlockSurface();
}

// Mirrored blits always go through BlitRuns, even for opaque white sources.
void DDImage::BlitMirroredNormal(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor)
{
    MemoryImage* aSource = BlitSource(theImage, theSrcRect);
    if (aSource == nullptr)
        return;
    BlitRuns(aSource, theX, theY, theSrcRect, theColor, true);
}

void DDImage::BlitAdditiveRuns(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                               bool mirrored)
{
    MemoryImage* aSource = BlitSource(theImage, theSrcRect);
    // BlitSource runs before the video-only check, so the source is marked as a blit source even
    // when nothing is drawn.
    if (mVideoOnly || aSource == nullptr || !LockSurface())
        return;
    Target t;
    bool aReady = ReadTarget(mLockedSurfaceDesc, mDDInterface, t);
    const uint32_t* aNative = aReady ? aSource->GetNativeAlphaData(mDDInterface) : nullptr;
    const uint8_t* aRuns = aNative != nullptr ? aSource->GetRunAdditiveData(mDDInterface) : nullptr;
    if (aRuns != nullptr)
    {
        const uint8_t* anIndices = aSource->mColorTable != nullptr ? aSource->mColorIndices : nullptr;
        auto anEntry = [&](size_t i) { return anIndices != nullptr ? aNative[anIndices[i]] : aNative[i]; };
        const bool aWhite = theColor == gColorWhite;
        uint32_t aPrime[3];
        WeightedChannels(theColor, aPrime);
        for (int i = 0; i < theSrcRect.mHeight; ++i)
        {
            size_t aRow = size_t(theSrcRect.mY + i) * size_t(aSource->mWidth) + size_t(theSrcRect.mX);
            int y = theY + i;
            for (int j = 0; j < theSrcRect.mWidth;)
            {
                int L = std::max(1, std::min(int(aRuns[aRow + size_t(j)]), theSrcRect.mWidth - j));
                // A run whose first entry has no colour bits is skipped, whatever its alpha.
                // Adding zero would change nothing.
                if ((anEntry(aRow + size_t(j)) & 0xFFFFFF) == 0)
                {
                    j += L;
                    continue;
                }
                for (int k = 0; k < L; ++k, ++j)
                {
                    uint32_t e = anEntry(aRow + size_t(j));
                    int x = mirrored ? theX + theSrcRect.mWidth - 1 - j : theX + j;
                    uint32_t d = t.Get(x, y), v = 0;
                    for (int c = 0; c < 3; ++c)
                    {
                        const Channel& ch = t.mChannels[c];
                        // The native entry is read with the target's masks, so it shares the
                        // target's channel layout.
                        uint32_t ec = (e & ch.mMask) >> ch.mShift, dc = (d & ch.mMask) >> ch.mShift;
                        // A tint scales the source channel by aPrime/256 before the add. Example:
                        // a 5-bit value of 31 with aPrime 128 adds 15. The clamp table then
                        // saturates the sum.
                        uint32_t aSum = aWhite ? dc + ec : dc + ((ec * aPrime[c]) >> 8);
                        v |= uint32_t(ch.mClamp[aSum]) << ch.mShift;
                    }
                    t.Put(x, y, v);
                }
            }
        }
    }
    UnlockSurface();
}

// The additive blits differ only in the mirror flag passed to the shared run loop.
void DDImage::BlitAdditive(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor)
{
    BlitAdditiveRuns(theImage, theX, theY, theSrcRect, theColor, false);
}

void DDImage::BlitMirroredAdditive(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor)
{
    BlitAdditiveRuns(theImage, theX, theY, theSrcRect, theColor, true);
}

} // namespace Vorn

namespace Vorn
{

// ---------------------------------------------------------------------------
// The nearest-sample stretch renderer

namespace
{

// A 32-bit target with 8-bit red, green and blue at bits 16, 8 and 0.
bool IsArgb32(const Target& t)
{
    // Exact masks are required because StretchNormalArgb32 uses fixed lane masks rather than the
    // channel table.
    return t.mBitCount == 32 && t.mChannels[0].mMask == 0xFF0000u && t.mChannels[1].mMask == 0xFF00u &&
           t.mChannels[2].mMask == 0xFFu;
}

// The normal nearest stretch onto an ARGB32 target: the general loop's
// arithmetic to the bit (red and blue scaled side by side in one word, which
// no carry crosses), with the source columns worked out once for all rows,
// rows addressed once, and opaque texels stored as they are (the blend of
// alpha 255 keeps nothing of the destination).
void StretchNormalArgb32(const Target& t, const uint32_t* theNative, const uint8_t* theIndices, int theWidth,
                         int theHeight, const Rect& theDest, int64_t U0, int64_t V0, int64_t du, int64_t dv,
                         bool isWhite, uint32_t Ca, const uint32_t thePrime[3], bool mirrored)
{
    // Each destination column's source column is found once. Mirroring stores it at the reversed
    // index. Example: du = 0x8000 (a 2x stretch) from U0 = 0 gives columns 0, 0, 1, 1.
    std::vector<int> aColumns(size_t(theDest.mWidth));
    for (int i = 0; i < theDest.mWidth; ++i)
    {
        int sx = int(std::clamp<int64_t>((U0 + i * du) >> 16, 0, theWidth - 1));
        aColumns[size_t(mirrored ? theDest.mWidth - 1 - i : i)] = sx;
    }
    for (int j = 0; j < theDest.mHeight; ++j)
    {
        // The source row is clamped into the image, just as the columns are.
        const size_t aSourceRow = size_t(std::clamp<int64_t>((V0 + j * dv) >> 16, 0, theHeight - 1)) * size_t(theWidth);
        uint32_t* aRow = t.Row32(theDest.mY + j) + theDest.mX;
        for (int i = 0; i < theDest.mWidth; ++i)
        {
            const size_t anAt = aSourceRow + size_t(aColumns[size_t(i)]);
            const uint32_t e = theIndices != nullptr ? theNative[theIndices[anAt]] : theNative[anAt];
            const uint32_t A = e >> 24;
            const uint32_t d = aRow[i];
            if (isWhite)
            {
                if (A == 0)
                    continue;
                if (A == 255)
                {
                    // Alpha 255 keeps nothing of the destination, so the entry is stored whole,
                    // alpha byte included.
                    aRow[i] = e;
                    continue;
                }
                const uint32_t X = 256 - A;
                aRow[i] = ((((d & 0xFF00FFu) * X) >> 8) & 0xFF00FFu) + ((((d & 0xFF00u) * X) >> 8) & 0xFF00u) + e;
                continue;
            }
            // A2 is the texel alpha scaled by the colour's alpha. When it is 0 the pixel is left
            // alone. Since X = 256 - A2, even A2 = 255 keeps 1/256 of the destination.
            const uint32_t A2 = A * Ca / 255;
            if (A2 == 0)
                continue;
            const uint32_t X = 256 - A2;
            aRow[i] = (((((d & 0xFF0000u) * X) + ((e & 0xFF0000u) * thePrime[0])) >> 8) & 0xFF0000u) +
                      (((((d & 0xFF00u) * X) + ((e & 0xFF00u) * thePrime[1])) >> 8) & 0xFF00u) +
                      (((((d & 0xFFu) * X) + ((e & 0xFFu) * thePrime[2])) >> 8) & 0xFFu);
        }
    }
}

} // namespace

void DDImage::StretchNearest(MemoryImage* theSource, const Rect& theDest, const RectD& theSrc,
                             const Color& theColor, int theDrawMode, bool mirrored)
{
    // Empty destinations and video-only images return before locking.
    if (theDest.mWidth <= 0 || theDest.mHeight <= 0 || mVideoOnly || !LockSurface())
        return;
    Target t;
    theSource->CommitPixels();
    const uint32_t* aNative =
        ReadTarget(mLockedSurfaceDesc, mDDInterface, t) ? theSource->GetNativeAlphaData(mDDInterface) : nullptr;
    if (aNative == nullptr || theSource->mWidth <= 0 || theSource->mHeight <= 0)
    {
        UnlockSurface();
        return;
    }
    const uint8_t* anIndices = theSource->mColorTable != nullptr ? theSource->mColorIndices : nullptr;
    const bool aWhite = theColor == gColorWhite;
    const uint32_t Ca = uint32_t(theColor.mAlpha);
    uint32_t aPrime[3];
    WeightedChannels(theColor, aPrime);
    // Source start and per-pixel step are in 16.16 fixed point. Example: a 32-wide source region
    // drawn 64 wide gives du = 32768, half a texel per pixel.
    const int64_t U0 = int64_t(theSrc.mX * 65536.0), V0 = int64_t(theSrc.mY * 65536.0);
    const int64_t du = int64_t(theSrc.mWidth * 65536.0 / theDest.mWidth);
    const int64_t dv = int64_t(theSrc.mHeight * 65536.0 / theDest.mHeight);
    // A stretch to the source's own size is a plain blit: the blit's runs
    // skip what is transparent and copy what is opaque (the same pixels as
    // the stretch's own blend).
    const int sx0 = int(U0 >> 16), sy0 = int(V0 >> 16);
    // Whole steps: unit steps from an integer start, with the whole destination reading inside the
    // source.
    const bool isWholeSteps = du == 65536 && dv == 65536 && (U0 & 0xFFFF) == 0 && (V0 & 0xFFFF) == 0 && sx0 >= 0 &&
                              sy0 >= 0 && sx0 + theDest.mWidth <= theSource->mWidth &&
                              sy0 + theDest.mHeight <= theSource->mHeight;
    // The run copy is used only for white, unmirrored, unindexed normal draws in whole steps onto
    // an ARGB32 target.
    const uint8_t* aRuns = theDrawMode == DRAWMODE_NORMAL && aWhite && !mirrored && anIndices == nullptr &&
                                   isWholeSteps && IsArgb32(t)
                               ? theSource->GetRunAlphaData()
                               : nullptr;
    if (aRuns != nullptr)
    {
        for (int j = 0; j < theDest.mHeight; ++j)
        {
            const size_t aRow = size_t(sy0 + j) * size_t(theSource->mWidth) + size_t(sx0);
            BlitRunsRow32(t.Row32(theDest.mY + j) + theDest.mX, aNative + aRow, aRuns + aRow, theDest.mWidth);
        }
        UnlockSurface();
        return;
    }
    if (theDrawMode == DRAWMODE_NORMAL && IsArgb32(t))
    {
        StretchNormalArgb32(t, aNative, anIndices, theSource->mWidth, theSource->mHeight, theDest, U0, V0, du, dv,
                            aWhite, Ca, aPrime, mirrored);
        UnlockSurface();
        return;
    }
    // The general loop, for 16-bit targets, other 32-bit layouts and additive mode.
    for (int j = 0; j < theDest.mHeight; ++j)
    {
        // Samples stay inside the source whatever the rounding did.
        int sy = int(std::clamp<int64_t>((V0 + j * dv) >> 16, 0, theSource->mHeight - 1));
        for (int i = 0; i < theDest.mWidth; ++i)
        {
            int sx = int(std::clamp<int64_t>((U0 + i * du) >> 16, 0, theSource->mWidth - 1));
            size_t anAt = size_t(sy) * size_t(theSource->mWidth) + size_t(sx);
            uint32_t e = anIndices != nullptr ? aNative[anIndices[anAt]] : aNative[anAt];
            uint32_t A = e >> 24;
            int x = mirrored ? theDest.mX + theDest.mWidth - 1 - i : theDest.mX + i;
            int y = theDest.mY + j;
            uint32_t d = t.Get(x, y), v = 0;
            if (theDrawMode == DRAWMODE_NORMAL)
            {
                if (aWhite)
                {
                    if (A == 0)
                        continue;
                    // White: the destination's channels are scaled by 256 - A and the entry is
                    // added, the whole entry on 32 bits and its low half on 16.
                    for (const Channel& ch : t.mChannels)
                        v += ((d & ch.mMask) * (256 - A)) >> 8 & ch.mMask;
                    v += t.mBitCount == 16 ? (e & 0xFFFF) : e;
                }
                else
                {
                    uint32_t A2 = A * Ca / 255;
                    if (A2 == 0)
                        continue;
                    uint32_t X = 256 - A2;
                    for (int c = 0; c < 3; ++c)
                    {
                        uint32_t m = t.mChannels[c].mMask;
                        v += ((((d & m) * X) + ((e & m) * aPrime[c])) >> 8) & m;
                    }
                }
            }
            else
            {
                // Additive mode skips only entries that are entirely zero, alpha included.
                if (e == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                {
                    const Channel& ch = t.mChannels[c];
                    // White sums the two channels in place before shifting down. A tint first
                    // scales the source channel by aPrime/256. The sum indexes the clamp table.
                    uint32_t aSum = aWhite ? ((d & ch.mMask) + (e & ch.mMask)) >> ch.mShift
                                           : ((d & ch.mMask) >> ch.mShift) + ((((e & ch.mMask) >> ch.mShift) * aPrime[c]) / 256);
                    v += uint32_t(ch.mClamp[aSum]) << ch.mShift;
                }
            }
            t.Put(x, y, v);
        }
    }
    UnlockSurface();
}

} // namespace Vorn

namespace Vorn
{

// ---------------------------------------------------------------------------
// The bilinear rotated renderer

void DDImage::RotateBilinear(MemoryImage* theSource, float theX, float theY, const Rect& theSrcRect,
                             const RectD& theBounds, const Color& theColor, int theDrawMode, double theRot,
                             float theCentreX, float theCentreY)
{
    // Source pixels are read with GetPixels, not native data. The layout used below takes alpha as
    // the top byte and red, green and blue as the bytes below it, with mColorTable as the palette
    // for indexed sources.
    if (!LockSurface())
        return;
    Target t;
    theSource->CommitPixels();
    const uint32_t* aPixels = ReadTarget(mLockedSurfaceDesc, mDDInterface, t) ? theSource->GetPixels() : nullptr;
    const int W = theSrcRect.mWidth, H = theSrcRect.mHeight;
    // Bilinear sampling reads a 2 x 2 block, so the source rectangle must be at least 2 x 2 and
    // lie inside the image.
    if (aPixels == nullptr || W < 2 || H < 2 || theSrcRect.mX < 0 || theSrcRect.mY < 0 ||
        theSrcRect.mX + W > theSource->mWidth || theSrcRect.mY + H > theSource->mHeight)
    {
        UnlockSurface();
        return;
    }
    const uint8_t* anIndices = theSource->mColorTable != nullptr ? theSource->mColorIndices : nullptr;
    const uint32_t* aPalette = theSource->mColorTable;
    auto aTexel = [&](int64_t i, int64_t j) {
        size_t anAt = size_t(theSrcRect.mY + j) * size_t(theSource->mWidth) + size_t(theSrcRect.mX + i);
        return anIndices != nullptr ? aPalette[anIndices[anAt]] : aPixels[anAt];
    };
    const bool aWhite = theColor == gColorWhite;
    const uint32_t Ca = uint32_t(theColor.mAlpha);
    const uint32_t aColor[3] = {uint32_t(theColor.mRed), uint32_t(theColor.mGreen), uint32_t(theColor.mBlue)};
    uint32_t aPrime[3];
    for (int c = 0; c < 3; ++c)
        aPrime[c] = aColor[c] * Ca / 255;
    // Red, green and blue are masked at 0xFF0000, 0xFF00 and 0xFF. After weights below 256 are
    // applied, each channel's 8-bit result ends just below bit P[c], that is 32, 24 and 16.
    const int P[3] = {32, 24, 16};
    const double aCos = std::cos(theRot), aSin = std::sin(theRot);
    // cos and sin in 16.16: the source step for each destination pixel along a row.
    const int64_t du = int64_t(aCos * 65536), dv = int64_t(aSin * 65536);
    const int X0 = int(theBounds.mX), Y0 = int(theBounds.mY);
    // The packed 32-bit and 16-bit paths are taken only when gDisplayRGBOrder is set.
    const bool aPacked32 = gDisplayRGBOrder && t.mBitCount == 32;
    const bool aPacked16 = gDisplayRGBOrder && t.mSpreadMask != 0;
    const uint32_t M = t.mSpreadMask;

    for (int r = 0; double(r) < theBounds.mHeight; ++r)
    {
        const int Y = Y0 + r;
        // The destination pixel is taken relative to the centre, offset by theX and theY. It is
        // rotated by theRot and moved back by the centre to give the row's first source position
        // in 16.16.
        float a = float(X0) - theCentreX - theX, b = float(Y) - theCentreY - theY;
        int64_t U0 = int64_t((double(a) * aCos - double(b) * aSin + theCentreX) * 65536.0);
        int64_t V0 = int64_t((double(a) * aSin + double(b) * aCos + theCentreY) * 65536.0);
        // aFirst and aLast are the row's column range, which the u and v bounds then narrow in
        // turn.
        int64_t aFirst = 0, aLast = int64_t(theBounds.mWidth - 1);
        // Each row is narrowed once to the pixels whose 2 x 2 texels lie in
        // the source rectangle.
        if (du <= -1)
        {
            // Each bound divides the fixed-point distance to a source edge by the step, so only
            // in-range columns are visited.
            if ((U0 >> 16) < 0)
                continue;
            int64_t f = (int64_t(W) * 65536 - U0 - 0x27FFF) / du;
            if (f >= 0)
                aFirst = f;
            aLast = std::min(aLast, (0x7FFF - U0) / du);
        }
        else if (du >= 1)
        {
            if ((U0 >> 16) >= W - 1)
                continue;
            int64_t f = (0x10000 - U0) / du;
            if (f > 0)
                aFirst = f;
            aLast = std::min(aLast, (int64_t(W) * 65536 - U0 - 0x17FFF) / du);
        }
        else if (!(U0 >= 0 && U0 < int64_t(W - 1) * 65536))
            continue;
        if (dv <= -1)
        {
            if ((V0 >> 16) < 0)
                continue;
            aFirst = std::max(aFirst, (int64_t(H) * 65536 - V0 - 0x27FFF) / dv);
            aLast = std::min(aLast, -(V0 / dv));
        }
        else if (dv >= 1)
        {
            if ((V0 >> 16) >= H - 1)
                continue;
            aFirst = std::max(aFirst, (0x10000 - V0) / dv);
            aLast = std::min(aLast, (int64_t(H) * 65536 - V0 - 0x17FFF) / dv);
        }
        else if (!(V0 >= 0 && V0 < int64_t(H - 1) * 65536))
            continue;
        // Rows outside the image are skipped only after the narrowing, which may already have
        // skipped them.
        if (Y < 0 || Y >= mHeight)
            continue;
        for (int64_t i = aFirst; i <= aLast; ++i)
        {
            int64_t u = U0 + i * du, v = V0 + i * dv;
            int64_t tu = u >> 16, tv = v >> 16;
            int x = X0 + int(i);
            // Bounds the narrowing should already keep; never read or write past them.
            if (tu < 0 || tv < 0 || tu >= W - 1 || tv >= H - 1 || x < 0 || x >= mWidth)
                continue;
            uint32_t p[4] = {aTexel(tu, tv), aTexel(tu + 1, tv), aTexel(tu, tv + 1), aTexel(tu + 1, tv + 1)};
            // Setting the low bit keeps each fraction odd, between 1 and 65535, so no weight term
            // is ever exactly 0 or 65536. Example: fx = fy = 0x8001 gives four areas of about
            // 16382 each.
            uint32_t fx = (uint32_t(u) & 0xFFFE) + 1, fy = (uint32_t(v) & 0xFFFE) + 1;
            uint32_t anArea[4] = {((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                                  ((65536 - fx) * fy) >> 16, (fx * fy) >> 16};
            uint32_t w[4], aSumW = 0;
            for (int k = 0; k < 4; ++k)
            {
                // Each texel's weight is its area times its alpha, scaled down to 0-255. A tint in
                // normal mode also scales it by the colour's alpha.
                w[k] = (anArea[k] * (p[k] >> 24)) >> 16;
                if (theDrawMode == DRAWMODE_NORMAL && !aWhite)
                    w[k] = (w[k] * Ca) >> 8;
                aSumW += w[k];
            }
            // The destination keeps what the four weights leave: X = 256 - sum.
            uint32_t X = 256 - aSumW;
            uint32_t S[3] = {0, 0, 0};
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 4; ++k)
                    S[c] += (p[k] & (0xFFu << (P[c] - 16))) * w[k];
            uint32_t d = t.Get(x, Y), aNew = 0;
            if (theDrawMode == DRAWMODE_NORMAL && !aWhite)
            {
                for (int c = 0; c < 3; ++c)
                {
                    const Channel& ch = t.mChannels[c];
                    // Tinted normal: (S >> 8) * (colour + 1) brings back the factor of 256.
                    // Shifting by P[c] minus the channel's bits then leaves the top bits. Example:
                    // 5-6-5 red shifts by 32 - 5 = 27.
                    aNew += ((((S[c] >> 8) * (aColor[c] + 1)) >> (P[c] - ch.mBits)) << ch.mShift) +
                            ((((d & ch.mMask) * X) >> 8) & ch.mMask);
                }
            }
            else if (theDrawMode == DRAWMODE_NORMAL && aPacked32)
            {
                // Per 8-bit lane: (sum of p x w + d x X) >> 8.
                for (int c = 0; c < 3; ++c)
                {
                    int aShift = 8 * (2 - c);
                    aNew |= (((S[c] >> aShift) + ((d >> aShift) & 0xFF) * X) >> 8 & 0xFF) << aShift;
                }
            }
            else if (theDrawMode == DRAWMODE_NORMAL && aPacked16)
            {
                // 8-bit sums, truncated to 5-6-5 or 5-5-5 according to the spread mask.
                uint32_t r8 = S[0] >> 24, g8 = S[1] >> 16, b8 = S[2] >> 8;
                uint32_t s16 = M == kSpread565 ? ((r8 >> 3) << 11) | ((g8 >> 2) << 5) | (b8 >> 3)
                                               : ((r8 >> 3) << 10) | ((g8 >> 3) << 5) | (b8 >> 3);
                // The weighted source is added as it is. Only the destination is scaled, by the
                // 5-bit share X >> 3.
                aNew = Back16(Spread(s16, M) + (((Spread(d, M) * (X >> 3)) >> 5) & M));
            }
            else if (theDrawMode == DRAWMODE_NORMAL)
            {
                for (int c = 0; c < 3; ++c)
                {
                    const Channel& ch = t.mChannels[c];
                    aNew += ((S[c] >> (P[c] - ch.mBits)) << ch.mShift) + ((((d & ch.mMask) * X) >> 8) & ch.mMask);
                }
            }
            else
            {
                const Channel* ch = t.mChannels;
                // Additive: each channel sum is cut to the channel's width and scaled by the
                // colour's weighted channel. The white check is not applied here.
                uint32_t V[3] = {((S[0] >> (32 - ch[0].mBits)) * aPrime[0]) >> 8,
                                 (S[1] * aPrime[1]) >> (32 - ch[1].mBits), (S[2] * aPrime[2]) >> (24 - ch[2].mBits)};
                for (int c = 0; c < 3; ++c)
                {
                    // The source amount is capped at the channel's maximum before it is added to
                    // the destination and clamped.
                    uint32_t aMax = (1u << ch[c].mBits) - 1;
                    uint32_t anIndex = std::min(V[c], aMax) + ((d & ch[c].mMask) >> ch[c].mShift);
                    aNew |= uint32_t(ch[c].mClamp[anIndex]) << ch[c].mShift;
                }
            }
            // On 32 bits the alpha byte is written as zero.
            t.Put(x, Y, t.mBitCount == 32 ? (aNew & 0x00FFFFFF) : aNew);
        }
    }
    UnlockSurface();
}

} // namespace Vorn

namespace Vorn
{

// ---------------------------------------------------------------------------
// Coverage-weighted spans

void DDImage::CoverageSpans(const Span* theSpans, int theSpanCount, const Color& theColor, const uint8_t* theCoverage,
                            int theCoverX, int theCoverY, int theCoverPitch, int theCoverHeight)
{
    if (!LockSurface())
        return;
    Target t;
    if (ReadTarget(mLockedSurfaceDesc, mDDInterface, t))
    {
        // F is the colour packed into the target's layout, truncated by the k * m >> 8 scaling.
        uint32_t F = 0;
        for (int c = 0; c < 3; ++c)
            F += (uint32_t(ColorChannel(theColor, c)) * t.mChannels[c].mMask) >> 8 & t.mChannels[c].mMask;
        const uint32_t Ca = uint32_t(theColor.mAlpha);
        const int aWidth = std::min(mWidth, mLockedSurfaceDesc.mWidth);
        const int aHeight = std::min(mHeight, mLockedSurfaceDesc.mHeight);
        for (int s = 0; s < theSpanCount; ++s)
        {
            const Span& aSpan = theSpans[s];
            // Only the part on the surface and over the coverage's rows and
            // columns is read and written.
            int y = aSpan.mY, aRow = y - theCoverY;
            // Rows off the surface or outside the coverage's theCoverHeight rows are skipped.
            if (y < 0 || y >= aHeight || aRow < 0 || aRow >= theCoverHeight)
                continue;
            // The span is cut to the surface and to the coverage columns, taking theCoverPitch as
            // the coverage width.
            int x0 = std::max({aSpan.mX, 0, theCoverX});
            int x1 = std::min({aSpan.mX + aSpan.mWidth, aWidth, theCoverX + theCoverPitch});
            for (int x = x0; x < x1; ++x)
            {
                uint32_t k = theCoverage[size_t(aRow) * size_t(theCoverPitch) + size_t(x - theCoverX)];
                // Coverage scaled by the colour's alpha. Example: with Ca = 255, coverage 255
                // gives 255, 127 gives 127 and 0 gives 0.
                uint32_t a = ((k + 1) * Ca) >> 8;
                uint32_t d = t.Get(x, y), v = 0;
                for (const Channel& ch : t.mChannels)
                    v += ((((d & ch.mMask) * (256 - a)) + ((F & ch.mMask) * a)) >> 8) & ch.mMask;
                t.Put(x, y, v);
            }
        }
    }
    UnlockSurface();
}

} // namespace Vorn
