// MemoryImage software drawing: fills, lines, coverage spans and the normal
// and additive blits, checked against the pixel formulas written out plainly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "framework/core/Matrix.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/MemoryImagePixels.h"
#include "framework/graphics/MemoryImageRows.h"

using namespace Vorn;

namespace
{

uint32_t A(uint32_t p) { return p >> 24; }
uint32_t R(uint32_t p) { return (p >> 16) & 0xFF; }
uint32_t G(uint32_t p) { return (p >> 8) & 0xFF; }
uint32_t B(uint32_t p) { return p & 0xFF; }
uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// The combined-alpha blend, written as stated.
uint32_t Combined(uint32_t d, uint32_t sr, uint32_t sg, uint32_t sb, uint32_t a)
{
    uint32_t da = A(d);
    uint32_t na = da + (255 - da) * a / 255;
    uint32_t w = a * 255 / na;
    return Pack(na, (sr * w + R(d) * (256 - w)) >> 8, (sg * w + G(d) * (256 - w)) >> 8,
                (sb * w + B(d) * (256 - w)) >> 8);
}

std::vector<uint32_t> RandomPixels(size_t theCount, uint32_t theSeed, bool theOpaque = false)
{
    std::mt19937 aRandom(theSeed);
    std::vector<uint32_t> aPixels(theCount);
    for (uint32_t& p : aPixels)
    {
        p = aRandom();
        uint32_t aKind = aRandom() % 4;
        // Plenty of fully transparent and fully opaque pixels, in runs.
        if (theOpaque || aKind == 0)
            p |= 0xFF000000;
        else if (aKind == 1)
            p &= 0x00FFFFFF;
    }
    return aPixels;
}

void Fill(MemoryImage& theImage, int theWidth, int theHeight, const std::vector<uint32_t>& thePixels)
{
    theImage.SetPixels(thePixels.data(), theWidth, theHeight, true);
}

// A picture that is not a software image.
class PlainImage : public Image
{
};

} // namespace

TEST(MemoryImageDraw, FillRectOpaqueAndBlended)
{
    MemoryImage anImage;
    Fill(anImage, 2, 1, {0x00000000, 0xFF000000});
    anImage.FillRect(Rect(0, 0, 2, 1), Color(255, 0, 0, 128), 0);
    // Over a transparent pixel: alpha 128, red 254 (weight 255).
    EXPECT_EQ(anImage.mBits[0], 0x80FE0000u);
    // Over opaque black: alpha 255, red 127 (weight 128).
    EXPECT_EQ(anImage.mBits[1], 0xFF7F0000u);

    anImage.FillRect(Rect(1, 0, 5, 5), Color(1, 2, 3), 1); // mode ignored, cut to the image
    EXPECT_EQ(anImage.mBits[0], 0x80FE0000u);
    EXPECT_EQ(anImage.mBits[1], 0xFF010203u);
    EXPECT_EQ(anImage.mBits[2], MEMORYCHECK_ID);

    int aCount = anImage.mBitsChangedCount;
    anImage.ClearRect(Rect(-3, 0, 4, 1));
    EXPECT_EQ(anImage.mBits[0], 0u);
    EXPECT_EQ(anImage.mBits[1], 0xFF010203u);
    EXPECT_GT(anImage.mBitsChangedCount, aCount);

    // Every alpha over every destination alpha matches the formula.
    MemoryImage aGrid;
    std::vector<uint32_t> aDest;
    for (uint32_t da = 0; da < 256; da++)
        aDest.push_back(Pack(da, 10, 200, 90));
    for (uint32_t a = 1; a < 255; a += 3)
    {
        Fill(aGrid, 256, 1, aDest);
        aGrid.FillRect(Rect(0, 0, 256, 1), Color(40, 150, 250, int(a)), 0);
        for (uint32_t da = 0; da < 256; da++)
            ASSERT_EQ(aGrid.mBits[da], Combined(aDest[da], 40, 150, 250, a)) << a << " " << da;
    }
}

TEST(MemoryImageDraw, LinesPlainAdditiveAndSmooth)
{
    MemoryImage anImage;
    anImage.Create(8, 8);
    anImage.Clear();
    // An opaque white diagonal line is stored as 254 per channel.
    anImage.DrawLine(0, 0, 7, 7, gColorWhite, 0);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(anImage.mBits[i * 8 + i], 0xFFFEFEFEu) << i;
    EXPECT_EQ(anImage.mBits[1], 0u);

    // A horizontal white line goes through the fill: opaque white.
    anImage.DrawLine(6.0, 2.0, 1.0, 2.0, gColorWhite, 0);
    for (int x = 1; x <= 6; x++)
        EXPECT_EQ(anImage.mBits[2 * 8 + x], 0xFFFFFFFFu);
    EXPECT_NE(anImage.mBits[2 * 8 + 7], 0xFFFFFFFFu);

    // A translucent line: s premultiplied, destination scaled.
    MemoryImage aGrey;
    std::vector<uint32_t> aPixels(16, 0xFF646464);
    Fill(aGrey, 4, 4, aPixels);
    aGrey.DrawLine(0, 0, 3, 1, Color(200, 100, 0, 100), 0);
    uint32_t s[3] = {((((100u * 200) + 128) >> 8) * 255 + 127) >> 8, ((((100u * 100) + 128) >> 8) * 255 + 127) >> 8,
                     0};
    uint32_t d = ((100u * (256 - 100) + 127) >> 8);
    EXPECT_EQ(aGrey.mBits[0], Pack(255, d + s[0], d + s[1], d + s[2]));

    // Additive: saturating, alpha 255.
    MemoryImage anAdd;
    Fill(anAdd, 4, 4, aPixels);
    anAdd.DrawLine(0, 0, 3, 3, Color(255, 100, 0, 255), 1);
    EXPECT_EQ(anAdd.mBits[0], Pack(255, 255, 200, 100));
    EXPECT_EQ(anAdd.mBits[15], Pack(255, 255, 200, 100));

    // A smooth additive diagonal draws nothing but counts as a change.
    MemoryImage aSmooth;
    Fill(aSmooth, 4, 4, aPixels);
    int aCount = aSmooth.mBitsChangedCount;
    aSmooth.DrawLineSmooth(0, 0, 3, 2, gColorWhite, 1);
    EXPECT_EQ(std::vector<uint32_t>(aSmooth.mBits, aSmooth.mBits + 16), aPixels);
    EXPECT_GT(aSmooth.mBitsChangedCount, aCount);

    // A smooth normal diagonal from whole pixels: full coverage on the line.
    aSmooth.DrawLineSmooth(0, 0, 3, 3, gColorWhite, 0);
    EXPECT_EQ(aSmooth.mBits[0], Combined(0xFF646464, 255, 255, 255, 255));
    EXPECT_EQ(aSmooth.mBits[5], Combined(0xFF646464, 255, 255, 255, 255));

    // Lines reaching outside the image write only inside it.
    MemoryImage aSmall;
    aSmall.Create(3, 3);
    aSmall.DrawLine(-10, -4, 20, 9, gColorWhite, 0);
    aSmall.DrawLine(-10, -4, 20, 9, gColorWhite, 1);
    aSmall.DrawLineSmooth(-10.5, -4.25, 20.5, 9.75, gColorWhite, 0);
    EXPECT_EQ(aSmall.mBits[9], MEMORYCHECK_ID);
}

TEST(MemoryImageDraw, CoverageSpans)
{
    MemoryImage anImage;
    std::vector<uint32_t> aPixels(4, 0xFF000000);
    Fill(anImage, 4, 1, aPixels);
    const uint8_t aCoverage[6] = {9, 9, 255, 0, 127, 9};
    Span aSpan{0, 1, 3};
    anImage.FillSpansWithCoverage(&aSpan, 1, Color(255, 255, 255, 255), 0, aCoverage, -1, 0, 6, 1);
    EXPECT_EQ(anImage.mBits[0], 0xFF000000u);
    EXPECT_EQ(anImage.mBits[1], Combined(0xFF000000, 255, 255, 255, 255)); // coverage byte 255
    EXPECT_EQ(anImage.mBits[2], 0xFF000000u);                             // coverage 0: (255 * 1) >> 8 = 0
    EXPECT_EQ(anImage.mBits[3], Combined(0xFF000000, 255, 255, 255, 127)); // (255 * 128) >> 8

    // Spans outside the image or the coverage are skipped, not read.
    Span aBad[3] = {{5, 0, 4}, {0, -3, 10}, {0, 0, 4}};
    anImage.FillSpansWithCoverage(aBad, 3, gColorWhite, 0, aCoverage, 0, 1, 6, 1);
    anImage.FillSpansWithCoverage(aBad, 2, gColorWhite, 0, aCoverage, 0, 0, 2, 1);
    EXPECT_EQ(anImage.mBits[4], MEMORYCHECK_ID);
}

TEST(MemoryImageDraw, NormalBlitOntoOpaqueUsesTheRunPath)
{
    const int W = 37, H = 5;
    std::vector<uint32_t> aSource = RandomPixels(size_t(W * H), 1);
    std::vector<uint32_t> aDest = RandomPixels(size_t(W * H), 2, true);
    MemoryImage aSrc, aDst;
    Fill(aSrc, W, H, aSource);
    Fill(aDst, W, H, aDest);
    ASSERT_FALSE(aDst.mHasAlpha || aDst.mHasTrans);

    aDst.Blit(&aSrc, 0, 0, Rect(0, 0, W, H), gColorWhite, 0);
    for (int i = 0; i < W * H; i++)
    {
        uint32_t s = aSource[size_t(i)], d = aDest[size_t(i)], a = A(s), aWant;
        if (a == 255)
            aWant = s;
        else if (a == 0)
            aWant = d;
        else
            aWant = Pack(255, ((R(d) * (256 - a)) >> 8) + ((a * R(s)) >> 8), (a * G(s) + G(d) * (256 - a)) >> 8,
                         ((B(d) * (256 - a)) >> 8) + ((a * B(s)) >> 8));
        ASSERT_EQ(aDst.mBits[i], aWant) << i;
    }
    EXPECT_TRUE(aSrc.mUsedAsBlitSource);
}

TEST(MemoryImageDraw, NormalBlitOntoTranslucentAndTinted)
{
    const int W = 29, H = 4;
    std::vector<uint32_t> aSource = RandomPixels(size_t(W * H), 3);
    std::vector<uint32_t> aDest = RandomPixels(size_t(W * H), 4);
    aDest[0] = 0; // a fully transparent destination pixel
    MemoryImage aSrc, aDst;
    Fill(aSrc, W, H, aSource);
    Fill(aDst, W, H, aDest);
    ASSERT_TRUE(aDst.mHasAlpha);
    aDst.Blit(&aSrc, 0, 0, Rect(0, 0, W, H), gColorWhite, 0);
    for (int i = 0; i < W * H; i++)
    {
        uint32_t s = aSource[size_t(i)];
        uint32_t aWant = A(s) ? Combined(aDest[size_t(i)], R(s), G(s), B(s), A(s)) : aDest[size_t(i)];
        ASSERT_EQ(aDst.mBits[i], aWant) << i;
    }

    const Color aTint(200, 100, 50, 180);
    Fill(aDst, W, H, aDest);
    aDst.Blit(&aSrc, 0, 0, Rect(0, 0, W, H), aTint, 0);
    for (int i = 0; i < W * H; i++)
    {
        uint32_t s = aSource[size_t(i)], a = 180 * A(s) / 255;
        uint32_t aWant =
            a ? Combined(aDest[size_t(i)], R(s) * 200 / 256, G(s) * 100 / 256, B(s) * 50 / 256, a) : aDest[size_t(i)];
        ASSERT_EQ(aDst.mBits[i], aWant) << i;
    }

    // A palettized source reads through its palette.
    MemoryImage aPal;
    std::vector<uint32_t> aFew = {0x80FF0000, 0xFF00FF00, 0x00000000, 0x80FF0000};
    Fill(aPal, 2, 2, aFew);
    ASSERT_TRUE(aPal.Palettize());
    MemoryImage aTarget;
    Fill(aTarget, 2, 2, std::vector<uint32_t>(4, 0xFF000000));
    aTarget.Blit(&aPal, 0, 0, Rect(0, 0, 2, 2), gColorWhite, 0);
    EXPECT_NE(aPal.mColorTable, nullptr); // still palettized
    EXPECT_EQ(aTarget.mBits[1], 0xFF00FF00u);
    EXPECT_EQ(aTarget.mBits[2], 0xFF000000u);
    EXPECT_EQ(aTarget.mBits[0], Pack(255, (128 * 255) >> 8, 0, 0));
}

TEST(MemoryImageDraw, AdditiveBlit)
{
    MemoryImage aSrc, aDst;
    Fill(aSrc, 2, 1, {0xFFFFFFFF, 0x00102030});
    Fill(aDst, 2, 1, {0x80C8C8C8, 0x40010203});
    ASSERT_FALSE(aSrc.mHasAlpha);
    aDst.Blit(&aSrc, 0, 0, Rect(0, 0, 2, 1), gColorWhite, 1);
    EXPECT_EQ(aDst.mBits[0], 0x80FFFFFFu); // 200 + 255 saturates, alpha kept
    // Without the has-alpha flag a transparent pixel adds its colour.
    EXPECT_EQ(aDst.mBits[1], 0x40112233u);

    const int W = 31, H = 3;
    std::vector<uint32_t> aSource = RandomPixels(size_t(W * H), 5);
    std::vector<uint32_t> aDest = RandomPixels(size_t(W * H), 6);
    MemoryImage aS, aD;
    Fill(aS, W, H, aSource);
    ASSERT_TRUE(aS.mHasAlpha);
    for (const Color& aColor : {gColorWhite, Color(250, 128, 3, 77)})
    {
        Fill(aD, W, H, aDest);
        aD.Blit(&aS, 0, 0, Rect(0, 0, W, H), aColor, 1);
        bool aWhite = aColor == gColorWhite;
        uint32_t k[3] = {uint32_t(aColor.mAlpha * aColor.mRed / 255), uint32_t(aColor.mAlpha * aColor.mGreen / 255),
                         uint32_t(aColor.mAlpha * aColor.mBlue / 255)};
        for (int i = 0; i < W * H; i++)
        {
            uint32_t s = aSource[size_t(i)], d = aDest[size_t(i)];
            uint32_t sc[3] = {R(s), G(s), B(s)}, dc[3] = {R(d), G(d), B(d)}, out[3];
            for (int c = 0; c < 3; c++)
            {
                uint32_t anAdd = aWhite ? sc[c] * A(s) / 256 : sc[c] * k[c] * A(s) / 65536;
                out[c] = gAdd8BitMaxTable[dc[c] + anAdd];
            }
            ASSERT_EQ(aD.mBits[i], Pack(A(d), out[0], out[1], out[2])) << i;
        }
    }
}

namespace
{

// Checks theDest (theBefore before the white additive blit of theSection of
// theSource, theSourceWidth wide, drawn at (theX, theY)) against the rule:
// each colour channel min(d + s * sa / 256, 255), alpha kept, inside the
// drawn section; every other pixel as it was.
void ExpectAdditiveBlit(const MemoryImage& theDest, const std::vector<uint32_t>& theBefore,
                        const std::vector<uint32_t>& theSource, int theSourceWidth, const Rect& theSection, int theX,
                        int theY)
{
    for (int y = 0; y < theDest.mHeight; y++)
        for (int x = 0; x < theDest.mWidth; x++)
        {
            const int sx = x - theX + theSection.mX, sy = y - theY + theSection.mY;
            const uint32_t d = theBefore[size_t(y * theDest.mWidth + x)];
            uint32_t aWant = d;
            if (sx >= theSection.mX && sx < theSection.mX + theSection.mWidth && sy >= theSection.mY &&
                sy < theSection.mY + theSection.mHeight)
            {
                const uint32_t src = theSource[size_t(sy * theSourceWidth + sx)];
                const uint32_t sc[3] = {R(src), G(src), B(src)}, dc[3] = {R(d), G(d), B(d)};
                uint32_t out[3];
                for (int c = 0; c < 3; c++)
                    out[c] = gAdd8BitMaxTable[dc[c] + sc[c] * A(src) / 256];
                aWant = Pack(A(d), out[0], out[1], out[2]);
            }
            ASSERT_EQ(theDest.mBits[y * theDest.mWidth + x], aWant) << x << "," << y;
        }
}

} // namespace

// The additive blit of a plain memory image reads what each pixel adds from
// a table kept with the image: the same pixels as the rule, for a section
// of the source too, and again after the source's pixels change.
TEST(MemoryImageDraw, AdditiveBlitFromTheKeptTableFollowsTheRule)
{
    const int W = 37, H = 9;
    MemoryImage aS, aD;
    struct Case
    {
        uint32_t mSeed;
        Rect mSection;
        int mX, mY;
    };
    const Case kCases[] = {
        {11, Rect(0, 0, W, H), 0, 0},
        {11, Rect(3, 2, 29, 5), 5, 1}, // the same pixels again: the table is kept
        {12, Rect(1, 1, 33, 7), 2, 0}, // new pixels: the table is made again
        {13, Rect(0, 4, W, 1), 0, 8},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mSeed);
        const std::vector<uint32_t> aSource = RandomPixels(size_t(W * H), aCase.mSeed);
        if (aS.mBits == nullptr || !std::equal(aSource.begin(), aSource.end(), aS.mBits))
            Fill(aS, W, H, aSource);
        ASSERT_TRUE(aS.mHasAlpha);
        const std::vector<uint32_t> aDest = RandomPixels(size_t(W * H), aCase.mSeed + 100);
        Fill(aD, W, H, aDest);
        aD.Blit(&aS, aCase.mX, aCase.mY, aCase.mSection, gColorWhite, 1);
        ASSERT_NE(aS.mAdditiveColors, nullptr);
        ExpectAdditiveBlit(aD, aDest, aSource, W, aCase.mSection, aCase.mX, aCase.mY);
        if (HasFailure())
            return;
    }
}

// Each row of the kept table is drawn only between its first and last
// pixel that adds something, widened to whole groups of the destination:
// rows that add nothing, rows whose added pixels sit at either end, one
// pixel alone, holes inside a row, and pixels with alpha that still add
// nothing (dark, or nearly transparent), in sections and at places that cut
// those stretches on every side; in every kernel form, against the rule.
TEST(MemoryImageDraw, AdditiveBlitFromTheKeptTableSkipsOnlyWhatAddsNothing)
{
    const int W = 53, H = 11, DW = 101, DH = 15;
    // Per row, the columns [first, end) that add; "h" a hole in the middle,
    // "d" pixels that have alpha but add nothing.
    struct RowShape
    {
        int mFirst, mEnd;
        char mKind;
    };
    const RowShape kRows[H] = {{0, 0, ' '},  {0, W, ' '},   {0, 1, ' '},   {W - 1, W, ' '}, {20, 21, ' '}, {5, 48, 'h'},
                               {3, 40, 'd'}, {17, 33, ' '}, {31, W, ' '}, {0, 22, 'd'},     {9, 50, ' '}};
    std::mt19937 aRandom(5);
    std::vector<uint32_t> aSource(size_t(W * H));
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
        {
            const RowShape& r = kRows[y];
            uint32_t p = aRandom() & 0xFFFFFF;
            // Outside the stretch: transparent, or with alpha but adding
            // nothing (each channel times alpha below 256).
            uint32_t a = 0;
            if (x >= r.mFirst && x < r.mEnd)
                a = 1 + aRandom() % 255;
            if (x >= r.mFirst && x < r.mEnd && r.mKind == 'h' && x >= 15 && x < 38)
                a = 0;
            if (x > r.mFirst && x < r.mEnd - 1 && r.mKind == 'd' && x % 3 != 0)
                p = 0, a = 200;
            if ((x < r.mFirst || x >= r.mEnd) && x % 2 == 0)
                a = 1;
            // The stretch's own ends add something.
            if (r.mFirst < r.mEnd && (x == r.mFirst || x == r.mEnd - 1))
                p |= 0x808080, a = std::max<uint32_t>(a, 2);
            aSource[size_t(y * W + x)] = a << 24 | p;
        }
    const std::vector<uint32_t> aDest = RandomPixels(size_t(DW * DH), 77);
    const Rect kSections[] = {Rect(0, 0, W, H), Rect(1, 2, W - 2, H - 3), Rect(18, 0, 5, H), Rect(30, 1, 23, 9),
                              Rect(0, 5, 16, 2)};
    for (const Rect& aSection : kSections)
        for (int anX : {-3, 0, 1, 7, 8, 13, 16, DW - 40})
            for (int aForm = 0; aForm < 3; aForm++)
            {
                SCOPED_TRACE(testing::Message() << "section " << aSection.mX << "," << aSection.mY << " "
                                                << aSection.mWidth << "x" << aSection.mHeight << " at " << anX
                                                << ", form " << aForm);
                Pixels::SetFastRowKernels(aForm > 0);
                Pixels::SetWidestRowKernels(aForm == 2);
                MemoryImage aS, aD;
                Fill(aS, W, H, aSource);
                Fill(aD, DW, DH, aDest);
                const int aY = 2;
                aD.Blit(&aS, anX, aY, aSection, gColorWhite, 1);
                Pixels::SetFastRowKernels(true);
                Pixels::SetWidestRowKernels(true);
                ASSERT_NE(aS.mAdditiveColors, nullptr);
                ExpectAdditiveBlit(aD, aDest, aSource, W, aSection, anX, aY);
                if (HasFailure())
                    return;
            }
}

TEST(MemoryImageDraw, KeptAdditiveTableGivesEachRowsStretchThatAdds)
{
    // Rows of 6 pixels: "." transparent, "k" alpha but black (adds
    // nothing), "x" adds something.
    const struct
    {
        const char* mRow;
        uint32_t mFirst, mEnd;
    } kRows[] = {{"......", 0, 0}, {"kkkkkk", 0, 0}, {"xxxxxx", 0, 6}, {"..x...", 2, 3},
                 {"x....x", 0, 6}, {"k.xk.k", 2, 3}, {".....x", 5, 6}, {"xkk...", 0, 1}};
    const int W = 6, H = int(std::size(kRows));
    std::vector<uint32_t> aPixels;
    for (const auto& aRow : kRows)
        for (int x = 0; x < W; x++)
            aPixels.push_back(aRow.mRow[x] == '.' ? 0x00FFFFFFu : (aRow.mRow[x] == 'k' ? 0xC0000000u : 0x80102030u));
    MemoryImage anImage;
    Fill(anImage, W, H, aPixels);
    const uint32_t* aSpans = nullptr;
    ASSERT_NE(anImage.GetAdditiveColors(&aSpans), nullptr);
    ASSERT_NE(aSpans, nullptr);
    for (int y = 0; y < H; y++)
    {
        EXPECT_EQ(aSpans[2 * y], kRows[y].mFirst) << kRows[y].mRow;
        EXPECT_EQ(aSpans[2 * y + 1], kRows[y].mEnd) << kRows[y].mRow;
    }
}

TEST(MemoryImageDraw, BlitsStayInsideBothImages)
{
    MemoryImage aSrc, aDst;
    std::vector<uint32_t> aSource = RandomPixels(16, 7, true);
    Fill(aSrc, 4, 4, aSource);
    Fill(aDst, 4, 4, std::vector<uint32_t>(16, 0xFF000000));

    // A section with a negative origin reads nothing before the source: the
    // part outside the source is dropped and the rest lands where it would.
    aDst.Blit(&aSrc, 1, 1, Rect(-1, -1, 3, 3), gColorWhite, 0);
    EXPECT_EQ(aDst.mBits[0], 0xFF000000u);
    EXPECT_EQ(aDst.mBits[1 * 4 + 1], 0xFF000000u);
    EXPECT_EQ(aDst.mBits[2 * 4 + 2], aSource[0]);
    EXPECT_EQ(aDst.mBits[3 * 4 + 3], aSource[5]);

    // Sections past the source's edge and positions past the destination's.
    Fill(aDst, 4, 4, std::vector<uint32_t>(16, 0xFF000000));
    aDst.Blit(&aSrc, -1, 3, Rect(2, 2, 10, 10), gColorWhite, 0);
    EXPECT_EQ(aDst.mBits[12], aSource[2 * 4 + 3]);
    EXPECT_EQ(aDst.mBits[13], 0xFF000000u);
    EXPECT_EQ(aDst.mBits[16], MEMORYCHECK_ID);
    aDst.Blit(&aSrc, 100, 100, Rect(0, 0, 4, 4), gColorWhite, 1);
    aDst.Blit(&aSrc, -100, -100, Rect(-50, -50, 400, 400), Color(1, 2, 3, 4), 0);

    // A source that is not a software image changes nothing.
    PlainImage aPlain;
    aPlain.mWidth = 4;
    aPlain.mHeight = 4;
    int aCount = aDst.mBitsChangedCount;
    aDst.Blit(&aPlain, 0, 0, Rect(0, 0, 4, 4), gColorWhite, 0);
    EXPECT_EQ(aDst.mBitsChangedCount, aCount);
    // Neither does an unknown draw mode.
    aDst.Blit(&aSrc, 0, 0, Rect(0, 0, 4, 4), gColorWhite, 7);
    EXPECT_EQ(aDst.mBitsChangedCount, aCount);
}

TEST(MemoryImageDraw, WideRowKernelsMatchThePixelByPixelForms)
{
    // Every source alpha over every destination alpha, with varied colours,
    // in rows long enough for the wide kernels and with ragged tails.
    std::vector<uint32_t> aSource, aDest;
    std::mt19937 aRandom(99);
    for (uint32_t a = 0; a < 256; a++)
        for (uint32_t da = 0; da < 256; da++)
        {
            aSource.push_back((a << 24) | (aRandom() & 0xFFFFFF));
            aDest.push_back((da << 24) | (aRandom() & 0xFFFFFF));
        }
    const int W = 253; // not a multiple of 8
    const int H = int(aSource.size()) / W;
    aSource.resize(size_t(W * H));
    aDest.resize(size_t(W * H));

    for (int aMode = 0; aMode < 2; aMode++)
        for (bool anOpaqueDest : {false, true})
            for (const Color& aColor : {gColorWhite, Color(240, 17, 128, 201)})
            {
                std::vector<uint32_t> aDestPixels = aDest;
                if (anOpaqueDest)
                    for (uint32_t& p : aDestPixels)
                        p |= 0xFF000000;
                std::vector<uint32_t> aResults[2];
                for (int aFast = 0; aFast < 2; aFast++)
                {
                    Pixels::SetFastRowKernels(aFast == 1);
                    MemoryImage aSrc, aDst;
                    Fill(aSrc, W, H, aSource);
                    Fill(aDst, W, H, aDestPixels);
                    aDst.Blit(&aSrc, 0, 0, Rect(0, 0, W, H), aColor, aMode);
                    aResults[aFast].assign(aDst.mBits, aDst.mBits + W * H);
                }
                Pixels::SetFastRowKernels(true);
                for (size_t i = 0; i < aResults[0].size(); i++)
                    ASSERT_EQ(aResults[1][i], aResults[0][i]) << "mode " << aMode << " pixel " << i;
            }

    // The same against the plain formula, for the combined blend.
    MemoryImage aSrc, aDst;
    Fill(aSrc, W, H, aSource);
    Fill(aDst, W, H, aDest);
    aDst.Blit(&aSrc, 0, 0, Rect(0, 0, W, H), gColorWhite, 0);
    for (size_t i = 0; i < aSource.size(); i++)
    {
        uint32_t s = aSource[i];
        uint32_t aWant = A(s) ? Combined(aDest[i], R(s), G(s), B(s), A(s)) : aDest[i];
        ASSERT_EQ(aDst.mBits[i], aWant) << i;
    }
}

TEST(MemoryImageDraw, DrawingAnImageOntoItselfReadsTheOldPixels)
{
    std::vector<uint32_t> aPixels = RandomPixels(64, 31, true);
    MemoryImage anImage;
    Fill(anImage, 8, 8, aPixels);
    // Shift right by one: every pixel takes its left neighbour's old value.
    anImage.Blit(&anImage, 1, 0, Rect(0, 0, 7, 8), gColorWhite, 0);
    for (int y = 0; y < 8; y++)
        for (int x = 1; x < 8; x++)
            ASSERT_EQ(anImage.mBits[y * 8 + x], aPixels[size_t(y * 8 + x - 1)]);
    anImage.BlitRotated(&anImage, 0.5f, 0.5f, Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), gColorWhite, 1, 0.3, 4, 4);
    anImage.BlitStretched(&anImage, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), gColorWhite, 0, false);
    EXPECT_EQ(anImage.mBits[64], MEMORYCHECK_ID);
}

TEST(MemoryImageDraw, LinesWithWildEndsDrawNothing)
{
    MemoryImage anImage;
    Fill(anImage, 4, 4, std::vector<uint32_t>(16, 0xFF000000));
    const double kNaN = std::nan("");
    const double kHuge = 1e300;
    for (int aMode = 0; aMode < 2; aMode++)
    {
        anImage.DrawLine(kNaN, 0, 3, 3, gColorWhite, aMode);
        anImage.DrawLine(-kHuge, 1, kHuge, 1, gColorWhite, aMode);
        anImage.DrawLine(1, -kHuge, 1, kHuge, gColorWhite, aMode);
        anImage.DrawLineSmooth(0, 0, kHuge, 3, gColorWhite, aMode);
        anImage.DrawLineSmooth(0, kNaN, 2, 3, gColorWhite, aMode);
    }
    // A nearly vertical smooth line with a tiny run keeps its step in range.
    anImage.DrawLineSmooth(1.0, 0.0, 1.0 + 1e-12, 0.5, gColorWhite, 0);
    EXPECT_EQ(anImage.mBits[16], MEMORYCHECK_ID);
    EXPECT_EQ(anImage.mBits[5], 0xFF000000u);
}

TEST(MemoryImageDraw, LargeFillsWriteExactlyTheirRectangle)
{
    const int W = 1100, H = 700;
    // Odd offsets over more than half a million pixels; whole rows, which
    // are filled as one run (also cut at the bottom); rows of a few pixels.
    const Rect aRects[] = {Rect(3, 5, 1091, 690), Rect(0, 7, W, 301), Rect(-2, 650, W + 9, 80), Rect(5, 1, 3, 9)};
    for (const Rect& aRect : aRects)
    {
        MemoryImage anImage;
        Fill(anImage, W, H, std::vector<uint32_t>(size_t(W * H), 0x11223344));
        anImage.FillRect(aRect, Color(1, 2, 3), 0);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
            {
                bool inside = aRect.Contains(x, y);
                ASSERT_EQ(anImage.mBits[size_t(y) * W + size_t(x)], inside ? 0xFF010203u : 0x11223344u)
                    << x << "," << y << " in " << aRect.mX << "," << aRect.mY << " " << aRect.mWidth << "x"
                    << aRect.mHeight;
            }
        EXPECT_EQ(anImage.mBits[size_t(W * H)], MEMORYCHECK_ID);
    }
}

namespace
{

// A software image whose pixels cannot be had, as a surface image answers
// when its surface is video-only or lost with no other copy.
class NoPixelsImage : public MemoryImage
{
public:
    explicit NoPixelsImage(int theWidth, int theHeight) : MemoryImage(static_cast<MemoryImageSet*>(nullptr))
    {
        mWidth = theWidth;
        mHeight = theHeight;
    }
    uint32_t* GetPixels() override { return nullptr; }
};

struct NoPixelsCase
{
    const char* mName;
    bool mReadsSource;
    std::function<void(MemoryImage& theDest, MemoryImage* theSource)> mDraw;
};

std::vector<NoPixelsCase> NoPixelsCases()
{
    Matrix3x3 aTurn;
    aTurn.LoadIdentity();
    aTurn.Rotate(0.5f);
    const Rect aClip(0, 0, 8, 8);
    const Color aTint(200, 100, 50, 180);
    static const TriVertex kTriangles[2][3] = {
        {TriVertex(0, 0, 0, 0, 0xFF00FF00), TriVertex(8, 0, 1, 0), TriVertex(0, 8, 0, 1)},
        {TriVertex(8, 0, 1, 0), TriVertex(8, 8, 1, 1), TriVertex(0, 8, 0, 1)}};
    static const Span kSpans[2] = {{1, 0, 8}, {3, 2, 4}};
    static const uint8_t kCoverage[64] = {200, 10, 255, 0, 90, 90, 90, 90};
    return {
        {"FillRect opaque", false,
         [](MemoryImage& d, MemoryImage*) { d.FillRect(Rect(0, 0, 8, 8), Color(1, 2, 3), 0); }},
        {"FillRect blended", false,
         [](MemoryImage& d, MemoryImage*) { d.FillRect(Rect(1, 1, 5, 5), Color(1, 2, 3, 100), 0); }},
        {"ClearRect", false, [](MemoryImage& d, MemoryImage*) { d.ClearRect(Rect(0, 0, 8, 8)); }},
        {"Clear", false, [](MemoryImage& d, MemoryImage*) { d.Clear(); }},
        {"DrawRect", false, [](MemoryImage& d, MemoryImage*) { d.DrawRect(Rect(1, 1, 4, 4), gColorWhite, 0); }},
        {"FillSpans", false, [](MemoryImage& d, MemoryImage*) { d.FillSpans(kSpans, 2, Color(9, 9, 9, 99), 0); }},
        {"DrawLine horizontal", false,
         [](MemoryImage& d, MemoryImage*) { d.DrawLine(0, 2, 7, 2, gColorWhite, 0); }},
        {"DrawLine plain", false, [](MemoryImage& d, MemoryImage*) { d.DrawLine(0, 0, 7, 5, Color(9, 8, 7, 60), 0); }},
        {"DrawLine additive", false, [](MemoryImage& d, MemoryImage*) { d.DrawLine(0, 0, 5, 7, gColorWhite, 1); }},
        {"DrawLineSmooth", false,
         [](MemoryImage& d, MemoryImage*) { d.DrawLineSmooth(0.5, 0.5, 7, 6, Color(9, 8, 7, 200), 0); }},
        {"DrawLineSmooth additive", false,
         [](MemoryImage& d, MemoryImage*) { d.DrawLineSmooth(0.5, 0.5, 7, 6, gColorWhite, 1); }},
        {"FillSpansWithCoverage", false,
         [](MemoryImage& d, MemoryImage*)
         { d.FillSpansWithCoverage(kSpans, 2, gColorWhite, 0, kCoverage, 0, 0, 8, 8); }},
        {"Blit normal onto opaque", true,
         [](MemoryImage& d, MemoryImage* s) { d.Blit(s, 1, 1, Rect(0, 0, 6, 6), gColorWhite, 0); }},
        {"Blit normal tinted", true,
         [aTint](MemoryImage& d, MemoryImage* s) { d.Blit(s, -2, 0, Rect(0, 0, 8, 8), aTint, 0); }},
        {"Blit additive", true,
         [](MemoryImage& d, MemoryImage* s) { d.Blit(s, 0, 0, Rect(0, 0, 8, 8), gColorWhite, 1); }},
        {"Blit additive tinted", true,
         [aTint](MemoryImage& d, MemoryImage* s) { d.Blit(s, 0, 0, Rect(0, 0, 8, 8), aTint, 1); }},
        {"BlitFloat", true,
         [aClip](MemoryImage& d, MemoryImage* s)
         { d.BlitFloat(s, 0.25f, 0.5f, Rect(0, 0, 8, 8), aClip, gColorWhite, 0); }},
        {"BlitRotated", true,
         [aClip](MemoryImage& d, MemoryImage* s)
         { d.BlitRotated(s, 0, 0, Rect(0, 0, 8, 8), aClip, gColorWhite, 0, 0.3, 4, 4); }},
        {"BlitRotated additive tinted", true,
         [aClip, aTint](MemoryImage& d, MemoryImage* s)
         { d.BlitRotated(s, 0, 0, Rect(0, 0, 8, 8), aClip, aTint, 1, -0.3, 4, 4); }},
        {"BlitStretched fast", true,
         [aClip](MemoryImage& d, MemoryImage* s)
         { d.BlitStretched(s, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), aClip, gColorWhite, 0, true); }},
        {"BlitStretched smooth", true,
         [aClip](MemoryImage& d, MemoryImage* s)
         { d.BlitStretched(s, Rect(0, 0, 8, 8), Rect(0, 0, 5, 3), aClip, gColorWhite, 0, false); }},
        {"BlitStretchedSmooth as the display calls it", true,
         [](MemoryImage& d, MemoryImage* s)
         { MemoryImage::BlitStretchedSmooth(&d, s, Rect(0, 0, 8, 8), RectD(0, 0, 4, 4)); }},
        {"BlitMirrored", true,
         [aTint](MemoryImage& d, MemoryImage* s) { d.BlitMirrored(s, 1, 0, Rect(0, 0, 7, 8), aTint, 0); }},
        {"BlitStretchedMirrored", true,
         [aClip](MemoryImage& d, MemoryImage* s)
         { d.BlitStretchedMirrored(s, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), aClip, gColorWhite, 1, true); }},
        {"BlitTransformed", true,
         [aClip, aTurn](MemoryImage& d, MemoryImage* s)
         { d.BlitTransformed(s, 4, 4, aTurn, aClip, gColorWhite, 0, Rect(0, 0, 8, 8), true); }},
        {"DrawTexturedTriangles", true,
         [aClip](MemoryImage& d, MemoryImage* s)
         { d.DrawTexturedTriangles(s, kTriangles, 2, aClip, gColorWhite, 0, 0, 0, false); }},
    };
}

} // namespace

TEST(MemoryImageDraw, NothingIsDrawnWhenAnImageHasNoPixels)
{
    const std::vector<uint32_t> aPicture = RandomPixels(64, 77);
    for (const NoPixelsCase& aCase : NoPixelsCases())
    {
        SCOPED_TRACE(aCase.mName);
        // As the destination: nothing written, no change marked (a surface
        // image would otherwise drop its only copy of the picture).
        {
            NoPixelsImage aDest(8, 8);
            MemoryImage aSource(static_cast<MemoryImageSet*>(nullptr));
            Fill(aSource, 8, 8, aPicture);
            const int aCount = aDest.mBitsChangedCount;
            aCase.mDraw(aDest, &aSource);
            EXPECT_EQ(aDest.mBits, nullptr);
            EXPECT_EQ(aDest.mBitsChangedCount, aCount);
        }
        if (!aCase.mReadsSource)
            continue;
        // As the source: the destination keeps its pixels.
        {
            MemoryImage aDest(static_cast<MemoryImageSet*>(nullptr));
            Fill(aDest, 8, 8, aPicture);
            NoPixelsImage aSource(8, 8);
            aCase.mDraw(aDest, &aSource);
            EXPECT_EQ(std::vector<uint32_t>(aDest.mBits, aDest.mBits + 64), aPicture);
            EXPECT_EQ(aDest.mBits[64], MEMORYCHECK_ID);
        }
    }
}

TEST(MemoryImageDraw, DerivedFormsOfAnImageWithoutPixelsAreMissingToo)
{
    NoPixelsImage anImage(8, 8);
    EXPECT_EQ(anImage.GetNativeAlphaData(GetDefaultNativeDisplay()), nullptr);
    EXPECT_EQ(anImage.GetRunAlphaData(), nullptr);
    EXPECT_EQ(anImage.GetRunAdditiveData(GetDefaultNativeDisplay()), nullptr);
    EXPECT_FALSE(anImage.Palettize());

    // Readers of source rows see transparent black.
    Pixels::SourceRows aRows(&anImage);
    EXPECT_FALSE(aRows.IsReadable());
    const uint32_t* aRow = aRows.Row(3, 2, 6);
    EXPECT_EQ(std::vector<uint32_t>(aRow, aRow + 6), std::vector<uint32_t>(6, 0u));
    EXPECT_EQ(aRows.At(1, 1), 0u);
}

namespace
{
// theImage's pixels with each row turned end for end.
std::vector<uint32_t> MirrorRows(const std::vector<uint32_t>& thePixels, int theWidth)
{
    std::vector<uint32_t> aMirrored(thePixels);
    for (size_t aRow = 0; aRow < aMirrored.size(); aRow += size_t(theWidth))
        std::reverse(aMirrored.begin() + ptrdiff_t(aRow), aMirrored.begin() + ptrdiff_t(aRow) + theWidth);
    return aMirrored;
}
} // namespace

TEST(MemoryImageDraw, MirroredBlitsTurnTheSectionLeftToRight)
{
    const int W = 11, H = 6;
    const std::vector<uint32_t> aPicture = RandomPixels(size_t(W * H), 5);
    const std::vector<uint32_t> aBackground = RandomPixels(size_t(16 * 8), 6);
    MemoryImage aSrc, aTurned;
    Fill(aSrc, W, H, aPicture);
    Fill(aTurned, W, H, MirrorRows(aPicture, W));

    // Every mode and colour draws what the plain blit draws from the turned
    // picture; the section's right column lands on the left.
    struct Case
    {
        Rect mSection;     // of the source
        Rect mTurned;      // the same pixels in the turned picture
        int mX, mY;
        Color mColor;
        int mMode;
    };
    const Case aCases[] = {
        {Rect(0, 0, W, H), Rect(0, 0, W, H), 2, 1, gColorWhite, 0},
        {Rect(2, 1, 5, 4), Rect(W - 7, 1, 5, 4), 9, 5, gColorWhite, 0},
        {Rect(2, 1, 5, 4), Rect(W - 7, 1, 5, 4), -2, -1, Color(200, 90, 30, 160), 0},
        {Rect(0, 2, 6, 3), Rect(W - 6, 2, 6, 3), 3, 3, gColorWhite, 1},
        {Rect(3, 0, 8, 6), Rect(0, 0, 8, 6), 0, 0, Color(10, 250, 128, 200), 1},
        // A section reaching past the image reads only inside it.
        {Rect(-3, -2, 9, 5), Rect(W - 6, -2, 9, 5), 4, 2, gColorWhite, 0},
    };
    for (const Case& aCase : aCases)
    {
        MemoryImage aGot, aWant;
        Fill(aGot, 16, 8, aBackground);
        Fill(aWant, 16, 8, aBackground);
        aGot.BlitMirrored(&aSrc, aCase.mX, aCase.mY, aCase.mSection, aCase.mColor, aCase.mMode);
        aWant.Blit(&aTurned, aCase.mX, aCase.mY, aCase.mTurned, aCase.mColor, aCase.mMode);
        EXPECT_EQ(std::vector<uint32_t>(aGot.mBits, aGot.mBits + 128),
                  std::vector<uint32_t>(aWant.mBits, aWant.mBits + 128))
            << aCase.mSection.mX << "," << aCase.mSection.mY << " mode " << aCase.mMode;
        EXPECT_EQ(aGot.mBits[128], MEMORYCHECK_ID);
    }
    EXPECT_TRUE(aSrc.mUsedAsBlitSource);

    // Stretched: a fast stretch of [A, B] to four pixels gives B, B, A, A
    // (combined-alpha blended: 255 is stored as 254); a clip on the left
    // keeps the right half, A, A.
    MemoryImage aPair, aRow;
    Fill(aPair, 2, 1, {0xFF0000FF, 0xFFFF0000});
    Fill(aRow, 4, 1, std::vector<uint32_t>(4, 0xFF000000));
    aRow.BlitStretchedMirrored(&aPair, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), gColorWhite, 0, true);
    EXPECT_EQ(std::vector<uint32_t>(aRow.mBits, aRow.mBits + 4),
              (std::vector<uint32_t>{0xFFFE0000, 0xFFFE0000, 0xFF0000FE, 0xFF0000FE}));
    Fill(aRow, 4, 1, std::vector<uint32_t>(4, 0xFF000000));
    aRow.BlitStretchedMirrored(&aPair, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(2, 0, 2, 1), gColorWhite, 0, true);
    EXPECT_EQ(std::vector<uint32_t>(aRow.mBits, aRow.mBits + 4),
              (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFF0000FE, 0xFF0000FE}));

    // The smooth stretch of a section equals the smooth stretch of the same
    // pixels taken from the turned picture.
    for (bool aFast : {false, true})
    {
        MemoryImage aGot, aWant;
        Fill(aGot, 16, 8, aBackground);
        Fill(aWant, 16, 8, aBackground);
        aGot.BlitStretchedMirrored(&aSrc, Rect(1, 1, 14, 5), Rect(1, 1, 7, 4), Rect(3, 0, 16, 8), gColorWhite, 0,
                                   aFast);
        aWant.BlitStretched(&aTurned, Rect(1, 1, 14, 5), Rect(W - 8, 1, 7, 4), Rect(3, 0, 16, 8), gColorWhite, 0,
                            aFast);
        EXPECT_EQ(std::vector<uint32_t>(aGot.mBits, aGot.mBits + 128),
                  std::vector<uint32_t>(aWant.mBits, aWant.mBits + 128))
            << aFast;
    }

    // A source that is not a software image draws nothing.
    PlainImage aPlain;
    MemoryImage aDest;
    Fill(aDest, 16, 8, aBackground);
    aDest.BlitMirrored(&aPlain, 0, 0, Rect(0, 0, 4, 4), gColorWhite, 0);
    aDest.BlitStretchedMirrored(&aPlain, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 16, 8), gColorWhite, 0,
                                true);
    EXPECT_EQ(std::vector<uint32_t>(aDest.mBits, aDest.mBits + 128), aBackground);
}

TEST(MemoryImageDraw, WideCoverageKernelMatchesThePixelByPixelForm)
{
    std::mt19937 aRandom(91);
    for (int aCount : {1, 7, 8, 9, 31, 64, 203})
    {
        std::vector<uint8_t> aCover(static_cast<size_t>(aCount));
        for (uint8_t& c : aCover)
        {
            const uint32_t r = aRandom() % 4; // runs of empty, full and partial coverage
            c = r == 0 ? 0 : (r == 1 ? 255 : uint8_t(aRandom()));
        }
        std::vector<uint32_t> aDest(static_cast<size_t>(aCount));
        for (uint32_t& d : aDest)
            d = aRandom() | 0xFF000000u;
        std::vector<uint32_t> aResults[2];
        for (int aFast = 0; aFast < 2; aFast++)
        {
            Pixels::SetFastRowKernels(aFast == 1);
            aResults[aFast] = aDest;
            Pixels::BlendCoverageOntoOpaque(aResults[aFast].data(), aCover.data(), aCount, 0x00C86432u);
        }
        Pixels::SetFastRowKernels(true);
        EXPECT_EQ(aResults[0], aResults[1]) << aCount;
        for (int i = 0; i < aCount; i++)
        {
            const uint32_t c = aCover[size_t(i)];
            const uint32_t aWant = c == 0 ? aDest[size_t(i)]
                                          : (c == 255 ? 0xFFC86432u
                                                      : Pixels::BlendOntoOpaque(aDest[size_t(i)], (c << 24) | 0xC86432u));
            ASSERT_EQ(aResults[0][size_t(i)], aWant) << aCount << " at " << i;
        }
    }
}
