// MemoryImage rotated, float and stretched blits, their geometry, and the
// transformed blits and triangles handed to the rasterizer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "framework/core/Matrix.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/MemoryImageRows.h"

using namespace Vorn;

namespace
{

// Builds an ARGB word with alpha in the top byte.
uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

void Fill(MemoryImage& theImage, int theWidth, int theHeight, const std::vector<uint32_t>& thePixels)
{
    theImage.SetPixels(thePixels.data(), theWidth, theHeight, true);
}

// A seeded mt19937 gives the same pixels on every run, so failures reproduce. theOpaque forces
// alpha 255 and keeps the colour random.
std::vector<uint32_t> RandomPixels(size_t theCount, uint32_t theSeed, bool theOpaque)
{
    std::mt19937 aRandom(theSeed);
    std::vector<uint32_t> aPixels(theCount);
    for (uint32_t& p : aPixels)
    {
        p = aRandom();
        if (theOpaque)
            p |= 0xFF000000;
    }
    return aPixels;
}

// Draws onto fresh images of the pixels, first with the pixel-by-pixel row
// kernels and then with the wide ones; the two destinations' pixels.
template <class Draw>
std::array<std::vector<uint32_t>, 2> WithBothKernels(const std::vector<uint32_t>& theSource, int theSrcWidth,
                                                     int theSrcHeight, const std::vector<uint32_t>& theDest,
                                                     int theDestWidth, int theDestHeight, Draw theDraw)
{
    // Runs theDraw twice on fresh images, with SetFastRowKernels(false) and then true, so the
    // second run never sees the first's output. Only the destination's visible pixels are kept,
    // not its guard word.
    std::array<std::vector<uint32_t>, 2> aResults;
    for (int aFast = 0; aFast < 2; aFast++)
    {
        Pixels::SetFastRowKernels(aFast == 1);
        MemoryImage aSrc, aDst;
        Fill(aSrc, theSrcWidth, theSrcHeight, theSource);
        Fill(aDst, theDestWidth, theDestHeight, theDest);
        theDraw(aDst, aSrc);
        aResults[size_t(aFast)].assign(aDst.mBits, aDst.mBits + theDestWidth * theDestHeight);
    }
    // The wide kernels are left switched on once both runs are done.
    Pixels::SetFastRowKernels(true);
    return aResults;
}

// One destination pixel of the bilinear blit, written out as stated.
uint32_t BilinearPixel(uint32_t d, const uint32_t p[4], int64_t u, int64_t v, const Color& theColor, bool theAdditive)
{
    // fx and fy are the low 16 bits with bit 0 forced to 1, so they range from 1 to 65535 and no
    // weight is exactly 0 or 65536. At a whole position fx = fy = 1, so the first tap gets 65535 *
    // 65535 >> 16 = 65534, then * 255 >> 16 = 254, and the others get 0. That is the float blit's
    // weight of 254.
    uint32_t fx = uint32_t(u & 0xFFFE) + 1, fy = uint32_t(v & 0xFFFE) + 1;
    // Each tap's weight is its area share times its own alpha, scaled back to the range 0 to 255.
    uint32_t w[4] = {((((65536 - fx) * (65536 - fy)) >> 16) * (p[0] >> 24)) >> 16,
                     (((fx * (65536 - fy)) >> 16) * (p[1] >> 24)) >> 16,
                     ((((65536 - fx) * fy) >> 16) * (p[2] >> 24)) >> 16, (((fx * fy) >> 16) * (p[3] >> 24)) >> 16};
    bool aWhite = theColor == gColorWhite;
    // A tint that is neither white nor additive scales each weight by the colour's alpha, x *
    // alpha >> 8.
    if (!aWhite && !theAdditive)
        for (uint32_t& x : w)
            x = (x * uint32_t(theColor.mAlpha)) >> 8;
    uint32_t A = w[0] + w[1] + w[2] + w[3];
    // A zero total weight leaves the destination pixel as it was.
    if (A == 0)
        return d;
    int aColor[3] = {theColor.mRed, theColor.mGreen, theColor.mBlue};
    uint32_t out = 0;
    uint32_t S[3];
    // S holds each channel's weighted sum. Shift 16 (red) comes first and shift 0 (blue) last, in
    // aColor's order.
    for (int c = 0; c < 3; c++)
    {
        int sh = 16 - 8 * c;
        S[c] = 0;
        for (int k = 0; k < 4; k++)
            S[c] += ((p[k] >> sh) & 0xFF) * w[k];
    }
    // Additive mode keeps the destination alpha and adds to each channel. It adds S / 256 for
    // white, or else S times (channel * alpha / 255) / 65536. The sum saturates at 255 through
    // gAdd8BitMaxTable.
    if (theAdditive)
    {
        out = d & 0xFF000000;
        for (int c = 0; c < 3; c++)
        {
            int sh = 16 - 8 * c;
            uint32_t add = aWhite ? S[c] / 256
                                  : uint32_t(uint64_t(S[c]) * uint32_t(aColor[c] * theColor.mAlpha / 255) / 65536);
            out |= uint32_t(gAdd8BitMaxTable[((d >> sh) & 0xFF) + add]) << sh;
        }
        return out;
    }
    // A non-additive tint multiplies each sum by (channel + 1) / 256, so a channel of 255 leaves
    // it unchanged.
    if (!aWhite)
        for (int c = 0; c < 3; c++)
            S[c] = S[c] * uint32_t(aColor[c] + 1) / 256;
    // A total of 251 or more counts as opaque: alpha 255, with each sum divided by 256.
    if (A >= 251)
        return Pack(255, S[0] / 256, S[1] / 256, S[2] / 256);
    // Otherwise k = 256 - A is the destination's share and t = (256 - da) * k >> 8 the
    // transparency left. Output alpha is 255 - t. Each channel is (destination premultiplied by
    // da) * k plus S, divided by 256 - t. For an opaque destination, da = 255 and t = k >> 8 = 0,
    // so the divisor is 256.
    uint32_t k = 256 - A, da = d >> 24, t = ((256 - da) * k) >> 8;
    out = (255 - t) << 24;
    for (int c = 0; c < 3; c++)
    {
        int sh = 16 - 8 * c;
        out |= ((((((d >> sh) & 0xFF) * da) >> 8) * k + S[c]) / (256 - t)) << sh;
    }
    return out;
}

} // namespace

TEST(MemoryImageTransform, FloatBlitAtAWholePositionGoesThroughTheBilinearPath)
{
    const int W = 6, H = 4;
    std::vector<uint32_t> aSource(size_t(W * H));
    // The source's red is 255, its green 10 times the pixel index and its blue 100; it is drawn at
    // (2, 3) onto transparent black.
    for (int i = 0; i < W * H; i++)
        aSource[size_t(i)] = Pack(255, 255, uint32_t(i * 10), 100);
    MemoryImage aSrc, aDst;
    Fill(aSrc, W, H, aSource);
    Fill(aDst, 10, 10, std::vector<uint32_t>(100, 0));
    aDst.BlitFloat(&aSrc, 2.0f, 3.0f, Rect(0, 0, W, H), Rect(0, 0, 10, 10), gColorWhite, 0);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++)
        {
            int sx = x - 2, sy = y - 3;
            uint32_t aGot = aDst.mBits[y * 10 + x];
            // Only source columns 1 to W - 2 and rows 0 to H - 2 are expected drawn; every other
            // destination pixel, column 0 included, must stay 0.
            if (sx >= 1 && sx <= W - 2 && sy >= 0 && sy <= H - 2)
            {
                uint32_t s = aSource[size_t(sy * W + sx)];
                // Weight 254: channels c * 254 >> 8, 255 becomes 253.
                EXPECT_EQ(aGot, Pack(255, 253, (((s >> 8) & 0xFF) * 254) >> 8, (100 * 254) >> 8)) << x << "," << y;
            }
            else
                EXPECT_EQ(aGot, 0u) << x << "," << y;
        }
}

TEST(MemoryImageTransform, RotatedBlitMatchesTheBilinearFormula)
{
    // A 23 x 17 translucent source is drawn onto a 48 x 48 random destination. The test covers
    // five angles, a white and a tinted colour, and both modes, and checks each pixel against
    // BilinearPixel.
    const int W = 23, H = 17, D = 48;
    std::vector<uint32_t> aSource = RandomPixels(size_t(W * H), 11, false);
    std::vector<uint32_t> aDest = RandomPixels(size_t(D * D), 12, false);
    const double anAngles[] = {0.3, -1.1, 2.5, 3.14159265, 0.0001};
    const Color aColors[] = {gColorWhite, Color(90, 200, 255, 140)};
    for (double anAngle : anAngles)
        for (const Color& aColor : aColors)
            for (int aMode = 0; aMode < 2; aMode++)
            {
                MemoryImage aSrc, aDst;
                Fill(aSrc, W, H, aSource);
                Fill(aDst, D, D, aDest);
                float x = 9.25f, y = 11.5f, cx = 8.0f, cy = 5.5f;
                Rect aClip(3, 2, 40, 41);
                aDst.BlitRotated(&aSrc, x, y, Rect(0, 0, W, H), aClip, aColor, aMode, anAngle, cx, cy);

                RectD aBounds;
                // ComputeRotatedBounds gives the destination area the blit covers; pixels outside
                // it must be untouched.
                ASSERT_TRUE(ComputeRotatedBounds(x, y, Rect(0, 0, W, H), aClip, anAngle, cx, cy, aBounds));
                // du and dv are the source step per destination pixel along a row, in 16.16 fixed
                // point.
                int64_t du = int64_t(std::cos(anAngle) * 65536), dv = int64_t(std::sin(anAngle) * 65536);
                int bx = int(aBounds.mX), by = int(aBounds.mY);
                int aDrawn = 0;
                for (int py = 0; py < D; py++)
                    for (int px = 0; px < D; px++)
                    {
                        uint32_t aWas = aDest[size_t(py * D + px)];
                        uint32_t aGot = aDst.mBits[py * D + px];
                        bool inBounds = px >= bx && py >= by && px - bx <= int(aBounds.mWidth - 1) &&
                                        double(py - by) < aBounds.mHeight;
                        if (!inBounds)
                        {
                            ASSERT_EQ(aGot, aWas);
                            continue;
                        }
                        // A row's first source position comes from rotating the offset of (bx, py)
                        // from the centre at (x + cx, y + cy), then adding (cx, cy). Stepping by
                        // du, dv gives the later columns.
                        float A = float(bx) - cx - x;
                        float B = float(py) - cy - y;
                        int64_t u0 = int64_t((double(A) * std::cos(anAngle) - double(B) * std::sin(anAngle) + cx) *
                                             65536);
                        int64_t v0 = int64_t((double(A) * std::sin(anAngle) + double(B) * std::cos(anAngle) + cy) *
                                             65536);
                        int64_t u = u0 + (px - bx) * du, v = v0 + (px - bx) * dv;
                        // A sample needs its right and lower neighbours, so u must stay below (W -
                        // 1) * 65536 and v below (H - 1) * 65536. Outside that range the
                        // destination must be untouched.
                        bool inside = u >= 0 && v >= 0 && u < int64_t(W - 1) * 65536 && v < int64_t(H - 1) * 65536;
                        if (!inside)
                        {
                            ASSERT_EQ(aGot, aWas) << px << "," << py;
                            continue;
                        }
                        // The four taps are the texel at (sx, sy) and its right, lower and
                        // diagonal neighbours, in the order BilinearPixel weights them.
                        int sx = int(u >> 16), sy = int(v >> 16);
                        uint32_t p[4] = {aSource[size_t(sy * W + sx)], aSource[size_t(sy * W + sx + 1)],
                                         aSource[size_t((sy + 1) * W + sx)], aSource[size_t((sy + 1) * W + sx + 1)]};
                        // The span rule may leave samples next to the source's
                        // edges undrawn; well inside, every sample is drawn.
                        bool wellInside = u >= 2 * 65536 && v >= 2 * 65536 && u < int64_t(W - 3) * 65536 &&
                                          v < int64_t(H - 3) * 65536;
                        // Near the source's edges, an untouched pixel is accepted; a drawn one
                        // must still match.
                        if (aGot == aWas && !wellInside)
                            continue;
                        ASSERT_EQ(aGot, BilinearPixel(aWas, p, u, v, aColor, aMode == 1))
                            << anAngle << " mode " << aMode << " at " << px << "," << py << " was " << aWas;
                        aDrawn++;
                    }
                // More than 100 pixels must have been checked as drawn, so drawing nothing cannot
                // pass.
                EXPECT_GT(aDrawn, 100);
            }
}

TEST(MemoryImageTransform, RotatedBlitEdgeCases)
{
    MemoryImage aSrc, aDst;
    // Each source pixel's red is its own index, so a result shows which texel was read.
    std::vector<uint32_t> aCels(8 * 8);
    for (int i = 0; i < 64; i++)
        aCels[size_t(i)] = Pack(255, uint32_t(i), 0, 0);
    Fill(aSrc, 8, 8, aCels);
    Fill(aDst, 16, 16, std::vector<uint32_t>(256, 0));

    // Bounds outside the clip: nothing drawn, no change mark.
    int aCount = aDst.mBitsChangedCount;
    // At (100, 100) the rotated bounds miss the 16 x 16 clip.
    aDst.BlitRotated(&aSrc, 100, 100, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16), gColorWhite, 0, 0.7, 4, 4);
    EXPECT_EQ(aDst.mBitsChangedCount, aCount);

    // A section from the second row of cels reads that section.
    aDst.BlitFloat(&aSrc, 0, 0, Rect(0, 4, 4, 4), Rect(0, 0, 16, 16), gColorWhite, 0);
    // Destination (1, 0) reads section texel (1, 0), which is source (1, 4), index 4 * 8 + 1 = 33.
    // At weight 254 that gives 33 * 254 >> 8 = 32.
    EXPECT_EQ(aDst.mBits[1], Pack(255, (uint32_t(4 * 8 + 1) * 254) >> 8, 0, 0));

    // A section reaching outside the source never reads outside it.
    Fill(aDst, 16, 16, std::vector<uint32_t>(256, 0));
    aDst.BlitRotated(&aSrc, 2, 2, Rect(-3, -3, 20, 20), Rect(0, 0, 16, 16), gColorWhite, 0, 0.0, 0, 0);
    // Destination (6, 5), minus the position (2, 2) and plus the section start (-3, -3), is source
    // (1, 0), whose red is 1.
    EXPECT_EQ(aDst.mBits[(2 + 3) * 16 + 2 + 3 + 1], Pack(255, 1, 0, 0) & 0xFF000000); // alpha only: c=1*254>>8=0
    // The guard word after the 256 pixels is unchanged.
    EXPECT_EQ(aDst.mBits[256], MEMORYCHECK_ID);

    // Huge positions and angles stay inside both images.
    aDst.BlitRotated(&aSrc, -1e9f, 1e9f, Rect(0, 0, 8, 8), Rect(-5, -5, 100, 100), gColorWhite, 1, 1e6, 1e8f, -1e8f);
    // This call puts the centre far outside the source at an ordinary position. The guard check
    // after it covers both calls.
    aDst.BlitRotated(&aSrc, 7.3f, 8.9f, Rect(0, 0, 8, 8), Rect(-5, -5, 100, 100), gColorWhite, 0, 0.77, 300.0f, 0);
    EXPECT_EQ(aDst.mBits[256], MEMORYCHECK_ID);
}

TEST(MemoryImageTransform, StretchGeometry)
{
    Rect aClipped;
    RectD aSrc;
    // A 100 x 50 destination for a 20 x 10 source is a scale of 5 both ways. A clip starting at x
    // = 30 cuts 20 destination pixels, which is 4 source pixels. So the source starts at 4 and is
    // 16 wide, and the clipped destination runs from 30 to 110.
    ASSERT_TRUE(ComputeStretchSource(Rect(10, 10, 100, 50), Rect(0, 0, 20, 10), Rect(30, 0, 1000, 1000), aClipped,
                                     aSrc));
    EXPECT_EQ(aClipped, Rect(30, 10, 80, 50));
    EXPECT_DOUBLE_EQ(aSrc.mX, 4.0);
    EXPECT_DOUBLE_EQ(aSrc.mWidth, 16.0);
    EXPECT_DOUBLE_EQ(aSrc.mHeight, 10.0);
    // Mirrored, the left cut falls on the source's right end, so the source still starts at 0.
    ASSERT_TRUE(ComputeMirroredStretchSource(Rect(10, 10, 100, 50), Rect(0, 0, 20, 10), Rect(30, 0, 1000, 1000),
                                             aClipped, aSrc));
    EXPECT_DOUBLE_EQ(aSrc.mX, 0.0);
    // A clip ending at 60 leaves destination 10 to 60, which is 10 source pixels. Mirrored, that
    // cut removes the source's left 10 pixels, so it starts at 10.
    ASSERT_TRUE(ComputeMirroredStretchSource(Rect(10, 10, 100, 50), Rect(0, 0, 20, 10), Rect(0, 0, 60, 1000),
                                             aClipped, aSrc));
    EXPECT_DOUBLE_EQ(aSrc.mX, 10.0);
    // A clip that misses the destination, or a negative width, returns false.
    EXPECT_FALSE(ComputeStretchSource(Rect(10, 10, 100, 50), Rect(0, 0, 20, 10), Rect(500, 0, 10, 10), aClipped,
                                      aSrc));
    EXPECT_FALSE(ComputeStretchSource(Rect(10, 10, -100, 50), Rect(0, 0, 20, 10), Rect(0, 0, 500, 500), aClipped,
                                      aSrc));
}

TEST(MemoryImageTransform, FastStretch)
{
    MemoryImage aSrc, aDst;
    Fill(aSrc, 2, 1, {0xFF0000FF, 0x80FF0000});
    Fill(aDst, 4, 1, std::vector<uint32_t>(4, 0xFF000000));
    aDst.BlitStretched(&aSrc, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), gColorWhite, 0, true);
    // Columns 0, 0, 1, 1, combined-alpha blended.
    uint32_t aBlue = Pack(255, 0, 0, (255 * 255 + 0) >> 8);
    uint32_t aRed = Pack(255, (255 * 128) >> 8, 0, 0);
    EXPECT_EQ(aDst.mBits[0], aBlue);
    EXPECT_EQ(aDst.mBits[1], aBlue);
    EXPECT_EQ(aDst.mBits[2], aRed);
    EXPECT_EQ(aDst.mBits[3], aRed);

    // A colour tints the samples as it tints the plain blit.
    Fill(aDst, 4, 1, std::vector<uint32_t>(4, 0xFF000000));
    // The tint's blue of 128 scales the source first, 255 * 128 >> 8 = 127. Blending at alpha 255
    // then gives 127 * 255 >> 8 = 126.
    aDst.BlitStretched(&aSrc, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color(255, 255, 128, 255), 0,
                       true);
    EXPECT_EQ(aDst.mBits[0], Pack(255, 0, 0, (((255u * 128) >> 8) * 255) >> 8));
    // Redrawn with white so the destination again holds the first result for the check after the
    // outside blits.
    Fill(aDst, 4, 1, std::vector<uint32_t>(4, 0xFF000000));
    aDst.BlitStretched(&aSrc, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), gColorWhite, 0, true);

    // A destination outside the clip draws nothing and marks nothing.
    int aCount = aDst.mBitsChangedCount;
    // One fast call and one smooth call with the destination right of the 4-wide clip. At most one
    // change is counted, and pixel 0 keeps its value.
    aDst.BlitStretched(&aSrc, Rect(10, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), gColorWhite, 0, true);
    aDst.BlitStretched(&aSrc, Rect(10, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), gColorWhite, 0, false);
    EXPECT_LE(aDst.mBitsChangedCount, aCount + 1);
    EXPECT_EQ(aDst.mBits[0], aBlue);

    // Sections outside the source are cut, never read.
    aDst.BlitStretched(&aSrc, Rect(-3, 0, 40, 3), Rect(-5, -5, 90, 90), Rect(0, 0, 4, 1), gColorWhite, 0, true);
    aDst.BlitStretched(&aSrc, Rect(-3, 0, 40, 3), Rect(-5, -5, 90, 90), Rect(0, 0, 4, 1), gColorWhite, 0, false);
    // The guard word after the four pixels is intact even though the sections exceed both images.
    EXPECT_EQ(aDst.mBits[4], MEMORYCHECK_ID);
}

TEST(MemoryImageTransform, SmoothStretchAveragesAndKeepsFlatColours)
{
    // A flat opaque colour stays that colour when enlarged or reduced.
    for (const Rect& aDest : {Rect(0, 0, 37, 23), Rect(0, 0, 5, 3), Rect(0, 0, 16, 8)})
    {
        // The destination is larger both ways, smaller both ways, or the same size as the 16 x 8
        // source.
        MemoryImage aSrc, aDst;
        Fill(aSrc, 16, 8, std::vector<uint32_t>(128, 0xFF804020));
        Fill(aDst, 40, 30, std::vector<uint32_t>(1200, 0xFF000000));
        // Onto opaque black, each channel must stay within 1.5 of c * 255 / 256.
        aDst.BlitStretched(&aSrc, aDest, Rect(0, 0, 16, 8), Rect(0, 0, 40, 30), gColorWhite, 0, false);
        for (int y = 0; y < aDest.mHeight; y++)
            for (int x = 0; x < aDest.mWidth; x++)
            {
                uint32_t p = aDst.mBits[y * 40 + x];
                // Alpha a of the cell is 254 or 255; composited onto black.
                uint32_t a = 255;
                EXPECT_EQ(p >> 24, 255u);
                EXPECT_NEAR(double((p >> 16) & 0xFF), 0x80 * a / 256.0, 1.5) << x << "," << y;
                EXPECT_NEAR(double((p >> 8) & 0xFF), 0x40 * a / 256.0, 1.5);
                EXPECT_NEAR(double(p & 0xFF), 0x20 * a / 256.0, 1.5);
            }
        // The row just below the drawn area stays black, so nothing spills past the destination
        // rectangle.
        EXPECT_EQ(aDst.mBits[aDest.mHeight * 40 + 1], 0xFF000000u);
    }

    // A colour tints the smooth stretch too: half alpha, red halved.
    {
        MemoryImage aSrc, aDst;
        Fill(aSrc, 8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
        Fill(aDst, 8, 8, std::vector<uint32_t>(64, 0xFF000000));
        // Color(128, 255, 255, 128) on white halves red through the tint and again through the
        // alpha, to about 64. Blue is halved by the alpha only, to about 128. The opaque
        // destination keeps alpha 255.
        aDst.BlitStretched(&aSrc, Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), Color(128, 255, 255, 128), 0,
                           false);
        uint32_t p = aDst.mBits[3 * 8 + 3];
        EXPECT_EQ(p >> 24, 255u);
        EXPECT_NEAR(double((p >> 16) & 0xFF), 255 * 0.5 * 0.5, 2.0);
        EXPECT_NEAR(double(p & 0xFF), 255 * 0.5, 2.0);
    }

    // Halving a checkerboard of black and white averages to mid grey.
    std::vector<uint32_t> aChecker(64);
    // A pixel is white when its column plus row is odd.
    for (int i = 0; i < 64; i++)
        aChecker[size_t(i)] = ((i % 8 + i / 8) % 2) ? 0xFFFFFFFF : 0xFF000000;
    MemoryImage aSrc, aDst;
    Fill(aSrc, 8, 8, aChecker);
    Fill(aDst, 4, 4, std::vector<uint32_t>(16, 0xFF000000));
    // Halving gives each output cell two white and two black source pixels, so red lands near 127.
    aDst.BlitStretched(&aSrc, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), gColorWhite, 0, false);
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(double((aDst.mBits[i] >> 16) & 0xFF), 127.0, 3.0) << i;
}

TEST(MemoryImageTransform, TransformedBlitAndTrianglesReachTheRasterizer)
{
    MemoryImage aSrc, aDst;
    std::vector<uint32_t> aSource = RandomPixels(64, 21, true);
    Fill(aSrc, 8, 8, aSource);
    Fill(aDst, 16, 16, std::vector<uint32_t>(256, 0xFF000000));
    Matrix3x3 anIdentity;
    // With the identity matrix at (8, 8), the 8 x 8 source covers destination 4 to 11 on both
    // axes, as the indexing below assumes.
    anIdentity.LoadIdentity();
    aDst.BlitTransformed(&aSrc, 8.0f, 8.0f, anIdentity, Rect(0, 0, 16, 16), gColorWhite, 0, Rect(0, 0, 8, 8), false);
    // Unrotated and unscaled at a whole position: the texels land on pixels.
    int aSame = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            aSame += aDst.mBits[(y + 4) * 16 + x + 4] == aSource[size_t(y * 8 + x)];
    // At least 49 of the 64 texels must land unchanged on their pixels.
    EXPECT_GE(aSame, 49);
    EXPECT_EQ(aDst.mBits[0], 0xFF000000u);
    EXPECT_EQ(aDst.mBits[256], MEMORYCHECK_ID);

    // Textured triangles covering the destination, offset by (2, 0).
    MemoryImage aTri;
    Fill(aTri, 16, 16, std::vector<uint32_t>(256, 0xFF000000));
    // The triangle spans 8 destination pixels per unit of texture coordinate on the 8-texel
    // source, so one pixel per texel. With the offset (2, 0), destination (3, 1) shows texel (1,
    // 1), and column 0 stays black.
    TriVertex aTriangles[1][3] = {{TriVertex(0, 0, 0, 0), TriVertex(8, 0, 1, 0), TriVertex(0, 8, 0, 1)}};
    aTri.DrawTexturedTriangles(&aSrc, aTriangles, 1, Rect(0, 0, 16, 16), gColorWhite, 0, 2.0f, 0.0f, false);
    EXPECT_EQ(aTri.mBits[0], 0xFF000000u);
    EXPECT_EQ(aTri.mBits[1 * 16 + 3], aSource[1 * 8 + 1]);
    EXPECT_EQ(aTri.mBits[256], MEMORYCHECK_ID);
}

TEST(MemoryImageTransform, FastStretchSamplesAndBlendsEveryPixel)
{
    const int SW = 13, SH = 7, DW = 41, DH = 23;
    std::vector<uint32_t> aSource = RandomPixels(size_t(SW * SH), 41, false);
    std::vector<uint32_t> aDest = RandomPixels(size_t(DW * DH), 42, false);
    MemoryImage aSrc, aDst;
    Fill(aSrc, SW, SH, aSource);
    Fill(aDst, DW, DH, aDest);
    aDst.BlitStretched(&aSrc, Rect(0, 0, DW, DH), Rect(0, 0, SW, SH), Rect(0, 0, DW, DH), gColorWhite, 0, true);
    for (int i = 0; i < DH; i++)
        for (int j = 0; j < DW; j++)
        {
            // The nearest-neighbour sample is floor(j * SW / DW), floor(i * SH / DH).
            int sx = int(j * (double(SW) / DW)), sy = int(i * (double(SH) / DH));
            uint32_t s = aSource[size_t(sy * SW + sx)], d = aDest[size_t(i * DW + j)], a = s >> 24;
            uint32_t aWant = d;
            if (a != 0)
            {
                // The new alpha is da + (255 - da) * a / 255, and the source weight is a * 255 /
                // na. For example, onto a transparent destination (da = 0), na = a and w = 255, so
                // the colour is almost the source's. A source alpha of 0 leaves the destination as
                // it was.
                uint32_t da = d >> 24, na = da + (255 - da) * a / 255, w = a * 255 / na;
                aWant = na << 24;
                for (int c = 0; c < 3; c++)
                    aWant |= ((((s >> (8 * c)) & 0xFF) * w + ((d >> (8 * c)) & 0xFF) * (256 - w)) >> 8) << (8 * c);
            }
            ASSERT_EQ(aDst.mBits[i * DW + j], aWant) << j << "," << i;
        }
}

TEST(MemoryImageTransform, WideBilinearKernelMatchesThePixelByPixelForm)
{
    // The wide and the pixel-by-pixel bilinear kernels are compared bit for bit. The test runs six
    // angles, both modes and two colours, on a random translucent source and destination.
    const int W = 57, H = 41, D = 96;
    std::vector<uint32_t> aSource = RandomPixels(size_t(W * H), 51, false);
    for (size_t i = 0; i < aSource.size(); i += 3)
        aSource[i] |= 0xFF000000; // plenty of opaque taps, so both result forms occur
    std::vector<uint32_t> aDest = RandomPixels(size_t(D * D), 52, false);
    for (double anAngle : {0.0, 0.21, 1.3, 2.9, -2.2, 4.4})
        for (int aMode = 0; aMode < 2; aMode++)
            for (const Color& aColor : {gColorWhite, Color(250, 99, 3, 170)})
            {
                const auto aResults = WithBothKernels(aSource, W, H, aDest, D, D, [&](MemoryImage& aDst, MemoryImage& aSrc)
                {
                    aDst.BlitRotated(&aSrc, 20.3f, 17.8f, Rect(0, 0, W, H), Rect(0, 0, D, D), aColor, aMode, anAngle,
                                     28.5f, 20.0f);
                });
                int aChanged = 0;
                for (size_t i = 0; i < aResults[0].size(); i++)
                {
                    ASSERT_EQ(aResults[1][i], aResults[0][i]) << anAngle << " mode " << aMode << " at " << i;
                    aChanged += aResults[0][i] != aDest[i];
                }
                // More than 1000 changed pixels shows that the blit drew.
                EXPECT_GT(aChanged, 1000);
            }
}

namespace
{

// The smooth stretch written out plainly: two full passes into zeroed
// buffers of four accumulators per cell, then the composite.
void ReferenceSmooth(std::vector<uint32_t>& theDest, int theDestWidth, const std::vector<uint32_t>& theSource,
                     int theSourceWidth, int theSourceHeight, const Rect& C, const RectD& S)
{
    // The area read starts at the floor of the fractional source start and ends at the ceiling of
    // its end, clamped to the source. For a start of 1.5 and width 3, x0 = 1 and aw = ceil(0.5 +
    // 3) = 4.
    int x0 = int(std::floor(S.mX)), y0 = int(std::floor(S.mY));
    int aw = int(std::ceil(S.mX - x0 + S.mWidth)), ah = int(std::ceil(S.mY - y0 + S.mHeight));
    int ax0 = std::max(x0, 0), ay0 = std::max(y0, 0);
    int ax1 = std::min(x0 + aw, theSourceWidth), ay1 = std::min(y0 + ah, theSourceHeight);
    int AW = ax1 - ax0, AH = ay1 - ay0;
    // Each row has C.mWidth + 4 cells, and output cell j is stored at j + 1. Weights spilling
    // before the first output or past the last land in spare cells that are never composited.
    size_t cells = size_t(C.mWidth) + 4;
    // Spread shares total among output cells. Enlarging, output j samples start + j * (length - 1)
    // / (out - 1) relative to areaStart, clamped at 0. It splits total by the fraction between
    // that texel and the next, both clamped to the last texel. Reducing, texel c covers [a, b) of
    // width out / length in output units, shifted by 1, and gives its share to one cell or splits
    // it at ib. For example, 19 into 9 gives texel 0 the span 1 to 1.47, all in cell 1.
    auto Spread = [](double start, double length, int areaStart, int count, int out, uint32_t total, auto add)
    {
        if (out > length)
        {
            for (int j = 0; j < out; j++)
            {
                double pos = std::max(0.0, start + j * (out > 1 ? (length - 1) / (out - 1) : 0) - areaStart);
                int i = int(pos);
                uint32_t first = uint32_t((1.0 - (pos - i)) * total);
                int i0 = std::min(i, count - 1), i1 = std::min(i0 + 1, count - 1);
                add(i0, j + 1, first);
                add(i1, j + 1, total - first);
            }
            return;
        }
        double scale = out / length;
        for (int c = 0; c < count; c++)
        {
            double a = (areaStart - start) * scale + 1 + c * scale, b = a + scale;
            int ia = int(a), ib = int(b);
            if (ia == ib)
                add(c, ia, uint32_t(scale * total));
            else
            {
                add(c, ia, uint32_t((ib - a) * total));
                add(c, ib, uint32_t((b - ib) * total));
            }
        }
    };
    // first holds, per source row and cell, four horizontal channel sums (byte 0 blue to byte 3
    // alpha); second holds the vertical sums of those per output row.
    std::vector<uint32_t> first(cells * 4 * size_t(AH), 0), second(cells * 4 * (size_t(C.mHeight) + 4), 0);
    for (int r = 0; r < AH; r++)
        Spread(S.mX, S.mWidth, ax0, AW, C.mWidth, 257, [&](int i, int cell, uint32_t w) {
            uint32_t p = theSource[size_t((ay0 + r) * theSourceWidth + ax0 + i)];
            for (int ch = 0; ch < 4; ch++)
                first[(size_t(r) * cells + size_t(cell)) * 4 + size_t(ch)] += ((p >> (8 * ch)) & 0xFF) * w;
        });
    Spread(S.mY, S.mHeight, ay0, AH, C.mHeight, 256, [&](int i, int cell, uint32_t w) {
        for (size_t k = 0; k < cells * 4; k++)
            second[size_t(cell) * cells * 4 + k] += first[size_t(i) * cells * 4 + k] * w;
    });
    for (int i = 0; i < C.mHeight; i++)
        for (int j = 0; j < C.mWidth; j++)
        {
            const uint32_t* cell = &second[((size_t(i) + 1) * cells + size_t(j) + 1) * 4];
            // The alpha sum >> 16 is the cell's alpha; zero leaves the destination.
            uint32_t a = cell[3] >> 16;
            if (a == 0)
                continue;
            uint32_t& d = theDest[size_t((C.mY + i) * theDestWidth + C.mX + j)];
            // The destination alpha grows as da + (255 - da) * a / 255. Each channel adds the
            // cell's colour times a to the destination's times 256 - a, each part >> 8.
            uint32_t da = d >> 24, out = (da + (255 - da) * a / 255) << 24;
            for (int ch = 0; ch < 3; ch++)
                out |= ((((cell[ch] >> 16) * a) >> 8) + ((((d >> (8 * ch)) & 0xFF) * (256 - a)) >> 8)) << (8 * ch);
            d = out;
        }
}

} // namespace

TEST(MemoryImageTransform, SmoothStretchFollowsTheTwoPassAccumulation)
{
    const int SW = 19, SH = 13, DW = 64, DH = 48;
    std::vector<uint32_t> aSource = RandomPixels(size_t(SW * SH), 61, false);
    // The destination is opaque random colour, so every drawn pixel differs visibly from the
    // reference if the weights differ.
    std::vector<uint32_t> aDest = RandomPixels(size_t(DW * DH), 62, true);
    struct Case
    {
        Rect mDest, mSrc, mClip;
    };
    const Case aCases[] = {
        {Rect(0, 0, 50, 40), Rect(0, 0, SW, SH), Rect(0, 0, DW, DH)},   // enlarge both ways
        {Rect(3, 2, 9, 6), Rect(0, 0, SW, SH), Rect(0, 0, DW, DH)},     // reduce both ways
        {Rect(1, 1, 40, 7), Rect(2, 1, 15, 11), Rect(0, 0, DW, DH)},    // wider, shorter
        {Rect(-7, -5, 60, 45), Rect(1, 2, 17, 9), Rect(4, 3, 30, 20)},  // clipped: fractional source
    };
    for (const Case& aCase : aCases)
    {
        MemoryImage aSrc, aDst;
        Fill(aSrc, SW, SH, aSource);
        Fill(aDst, DW, DH, aDest);
        aDst.BlitStretched(&aSrc, aCase.mDest, aCase.mSrc, aCase.mClip, gColorWhite, 0, false);

        Rect aClipped;
        RectD aSrcD;
        // The reference uses the same clipped rectangle and fractional source as the blit, so only
        // the accumulation is compared.
        ASSERT_TRUE(ComputeStretchSource(aCase.mDest, aCase.mSrc, aCase.mClip, aClipped, aSrcD));
        std::vector<uint32_t> aWant = aDest;
        // aWant starts as the destination's pixels, and every pixel is compared, so anything
        // outside the clipped area must be untouched.
        ReferenceSmooth(aWant, DW, aSource, SW, SH, aClipped, aSrcD);
        for (size_t i = 0; i < aWant.size(); i++)
            ASSERT_EQ(aDst.mBits[i], aWant[i]) << "case " << (&aCase - aCases) << " pixel " << i;
    }
}

TEST(MemoryImageTransform, WideSmoothStretchKernelsMatchThePixelByPixelForms)
{
    const int SW = 37, SH = 29, D = 120;
    std::vector<uint32_t> aMixed = RandomPixels(size_t(SW * SH), 71, false);
    for (size_t i = 0; i < aMixed.size(); i += 4)
        aMixed[i] &= 0x00FFFFFF; // transparent taps, so sums of alpha 0 occur
    // A wholly opaque picture too (a background), whose groups of cells are
    // all opaque.
    std::vector<uint32_t> anOpaque = RandomPixels(size_t(SW * SH), 73, true);
    std::vector<uint32_t> aDest = RandomPixels(size_t(D * D), 72, true);
    const Rect aDests[] = {Rect(3, 5, 101, 77), Rect(2, 2, 13, 11), Rect(-9, 4, 140, 20), Rect(7, 1, 30, 90)};
    for (const std::vector<uint32_t>& aSource : {aMixed, anOpaque})
    for (const Rect& aRect : aDests)
        for (const Color& aColor : {gColorWhite, Color(250, 99, 3, 170)})
        {
            // The source section is inset by (1, 2), and the clip leaves out the destination's
            // last three rows.
            const auto aResults = WithBothKernels(aSource, SW, SH, aDest, D, D, [&](MemoryImage& aDst, MemoryImage& aSrc)
            { aDst.BlitStretched(&aSrc, aRect, Rect(1, 2, SW - 3, SH - 2), Rect(0, 0, D, D - 3), aColor, 0, false); });
            int aChanged = 0;
            for (size_t i = 0; i < aResults[0].size(); i++)
            {
                ASSERT_EQ(aResults[1][i], aResults[0][i]) << aRect.mWidth << "x" << aRect.mHeight << " at " << i;
                aChanged += aResults[0][i] != aDest[i];
            }
            // More than 100 changed pixels shows that the blit drew.
            EXPECT_GT(aChanged, 100);
        }
}

namespace
{

// What the plain two passes draw for a white smooth stretch of theSource
// onto theDest (theDestWidth wide).
std::vector<uint32_t> TwoPassPicture(const std::vector<uint32_t>& theSource, int theSourceWidth, int theSourceHeight,
                                     std::vector<uint32_t> theDest, int theDestWidth, const Rect& theDestRect,
                                     const Rect& theSrcRect, const Rect& theClip)
{
    Rect aClipped;
    RectD aSrcD;
    // theDest is a copy, so a rejected blit returns it unchanged, which matches a blit that draws
    // nothing.
    if (ComputeStretchSource(theDestRect, theSrcRect, theClip, aClipped, aSrcD))
        ReferenceSmooth(theDest, theDestWidth, theSource, theSourceWidth, theSourceHeight, aClipped, aSrcD);
    return theDest;
}

} // namespace

TEST(MemoryImageTransform, SixteenBitEnlargingStretchMatchesThePixelByPixelForm)
{
    // A sprite with runs of alpha 0 and 255 wide enough to fill whole groups
    // of eight output pixels, a ramp of partial alpha between them.
    const int SW = 40, SH = 30;
    std::vector<uint32_t> aSprite = RandomPixels(size_t(SW * SH), 81, false);
    for (int y = 0; y < SH; y++)
        for (int x = 0; x < SW; x++)
        {
            uint32_t& p = aSprite[size_t(y * SW + x)];
            // The sprite is a diamond: alpha 255 within distance 10 of the centre (20, 15),
            // falling linearly to 0 at 18. For example, distance 14 gives 255 * 4 / 8 = 127.
            const int aDistance = std::abs(x - SW / 2) + std::abs(y - SH / 2);
            const uint32_t a = aDistance < 10 ? 255 : (aDistance < 18 ? uint32_t(255 * (18 - aDistance) / 8) : 0);
            p = (p & 0x00FFFFFF) | a << 24;
        }
    struct Source
    {
        int mWidth, mHeight;
        std::vector<uint32_t> mPixels;
    };
    const Source aSources[] = {
        {SW, SH, aSprite},
        {6, 5, RandomPixels(30, 82, false)},     // narrower than one load of eight pixels
        {12, 7, RandomPixels(84, 83, false)},    // one load too few for a scale near 1, two too many
        {120, 9, RandomPixels(1080, 84, false)}, // a scale near 1: some groups span two loads
    };
    // The 160 x 120 destinations, one translucent and one opaque, are each run through every case
    // and colour.
    const int D = 160, DH = 120;
    std::vector<uint32_t> aTranslucent = RandomPixels(size_t(D * DH), 85, false);
    std::vector<uint32_t> anOpaque = RandomPixels(size_t(D * DH), 86, true);
    struct Case
    {
        int mSource;
        Rect mDest, mSrc, mClip;
    };
    const Rect aAll(0, 0, D, DH);
    const Case aCases[] = {
        {0, Rect(3, 5, 101, 77), Rect(0, 0, SW, SH), aAll},             // width not a multiple of eight
        {0, Rect(-9, -4, 150, 60), Rect(0, 0, SW, SH), Rect(5, 3, 97, 50)}, // cut on both sides mid-group
        {0, Rect(130, 100, 45, 31), Rect(0, 0, SW, SH), aAll},         // past the right and bottom edges
        {0, Rect(-3, 7, 64, 90), Rect(1, 2, SW - 3, SH - 2), Rect(0, 0, D, DH - 3)}, // fractional source
        {0, Rect(10, 10, 16, 40), Rect(0, 0, SW, SH), Rect(12, 0, 3, DH)}, // three columns inside one group
        {1, Rect(2, 2, 7, 9), Rect(0, 0, 6, 5), aAll},                 // less than one group
        {1, Rect(20, 30, 77, 41), Rect(0, 0, 6, 5), aAll},
        {2, Rect(0, 0, 13, 8), Rect(0, 0, 12, 7), aAll},
        {2, Rect(4, 50, 100, 9), Rect(0, 0, 12, 7), aAll},
        {3, Rect(1, 1, 131, 20), Rect(0, 0, 120, 9), aAll},
        {3, Rect(7, 60, 125, 11), Rect(0, 0, 120, 9), Rect(9, 0, 110, DH)},
        {0, Rect(0, 0, 21, 14), Rect(0, 0, SW, SH), aAll},             // reducing both ways
        {0, Rect(0, 20, 100, 11), Rect(0, 0, SW, SH), aAll},           // wider and shorter
        {0, Rect(50, 0, 17, 100), Rect(0, 0, SW, SH), aAll},           // narrower and taller
    };
    for (const std::vector<uint32_t>* aDest : {&aTranslucent, &anOpaque})
        for (const Case& aCase : aCases)
            for (const Color& aColor : {gColorWhite, Color(250, 99, 3, 170), Color(40, 200, 255, 255),
                                        Color(255, 255, 255, 0)})
            {
                const Source& aSource = aSources[aCase.mSource];
                const auto aResults =
                    WithBothKernels(aSource.mPixels, aSource.mWidth, aSource.mHeight, *aDest, D, DH,
                                    [&](MemoryImage& aDst, MemoryImage& aSrc)
                                    { aDst.BlitStretched(&aSrc, aCase.mDest, aCase.mSrc, aCase.mClip, aColor, 0, false); });
                int aChanged = 0;
                for (size_t i = 0; i < aResults[0].size(); i++)
                {
                    ASSERT_EQ(aResults[1][i], aResults[0][i])
                        << "case " << (&aCase - aCases) << " colour alpha " << aColor.mAlpha << " at " << i % D << ","
                        << i / D;
                    aChanged += aResults[0][i] != (*aDest)[i];
                }
                // A colour of alpha 0 must leave every pixel as it was; any other colour must
                // change more than 20.
                if (aColor.mAlpha == 0)
                    EXPECT_EQ(aChanged, 0);
                else
                    EXPECT_GT(aChanged, 20) << "case " << (&aCase - aCases);
                // For white, the wide result must also equal the plain two-pass picture, which
                // ties both kernels to the reference.
                if (aColor == gColorWhite)
                {
                    EXPECT_EQ(aResults[1], TwoPassPicture(aSource.mPixels, aSource.mWidth, aSource.mHeight, *aDest, D,
                                                          aCase.mDest, aCase.mSrc, aCase.mClip))
                        << "case " << (&aCase - aCases);
                }
            }
}

TEST(MemoryImageTransform, SmoothStretchRemakesItsTapsWhenTheGeometryChanges)
{
    // Blits one after another whose passes differ in one thing each (where
    // the source starts, its length, the area read, the output's size), and
    // back to the first: each as the plain two passes give it.
    const int SW = 30, SH = 20, D = 96;
    std::vector<uint32_t> aSource = RandomPixels(size_t(SW * SH), 91, false);
    std::vector<uint32_t> aDest = RandomPixels(size_t(D * D), 92, true);
    struct Blit
    {
        Rect mDest, mSrc, mClip;
    };
    const Rect aAll(0, 0, D, D);
    const Blit aBlits[] = {
        {Rect(2, 3, 70, 50), Rect(0, 0, SW, SH), aAll},
        {Rect(9, 3, 70, 50), Rect(0, 0, SW, SH), aAll},          // moved only: the same taps
        {Rect(0, 3, 70, 50), Rect(1, 1, SW - 1, SH - 1), Rect(0, 0, 40, D)},
        {Rect(0, 3, 72, 50), Rect(1, 1, SW - 1, SH - 1), Rect(0, 0, 40, D)},  // another length across only
        {Rect(-6, 3, 70, 50), Rect(1, 1, SW - 1, SH - 1), Rect(0, 0, 40, D)}, // a fractional start
        {Rect(-7, 3, 70, 50), Rect(1, 1, SW - 1, SH - 1), Rect(0, 0, 40, D)}, // another start only
        {Rect(9, 3, 71, 51), Rect(1, 1, SW - 1, SH - 1), aAll},  // another output size
        {Rect(9, 3, 20, 12), Rect(1, 1, SW - 1, SH - 1), aAll},  // reducing
        {Rect(2, 3, 70, 50), Rect(0, 0, SW, SH), aAll},
    };
    // One source and one destination image for all of them, as a game
    // draws frame after frame.
    MemoryImage aSrc, aDst;
    Fill(aSrc, SW, SH, aSource);
    for (const Blit& aBlit : aBlits)
    {
        // The destination is refilled before each blit, so every blit starts from the same pixels
        // and is judged on its own. The source is filled once, so only the geometry changes
        // between blits.
        Fill(aDst, D, D, aDest);
        aDst.BlitStretched(&aSrc, aBlit.mDest, aBlit.mSrc, aBlit.mClip, gColorWhite, 0, false);
        // A result still shaped by an earlier blit's geometry would differ from the reference
        // here.
        EXPECT_EQ(std::vector<uint32_t>(aDst.mBits, aDst.mBits + D * D),
                  TwoPassPicture(aSource, SW, SH, aDest, D, aBlit.mDest, aBlit.mSrc, aBlit.mClip))
            << "blit " << (&aBlit - aBlits);
    }
}
