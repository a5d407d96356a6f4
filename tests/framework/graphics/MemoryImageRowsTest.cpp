// The wide row kernels against their pixel-by-pixel forms on rows made of
// runs of one kind of pixel (alpha 0, 255, in between, or anything), so that
// whole groups of eight meet each shortcut the wide kernels take for uniform
// groups, and other groups straddle the changes between kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/MemoryImageRows.h"

using namespace Vorn;

namespace
{

// theCount pixels in runs of 1 to 20 pixels of one alpha kind each.
std::vector<uint32_t> RunsOfAlpha(std::mt19937& theRandom, size_t theCount)
{
    std::vector<uint32_t> aPixels;
    while (aPixels.size() < theCount)
    {
        const uint32_t aKind = theRandom() % 4;
        const size_t aRun = 1 + theRandom() % 20;
        for (size_t k = 0; k < aRun && aPixels.size() < theCount; k++)
        {
            uint32_t a = aKind == 0 ? 0 : (aKind == 1 ? 255 : (aKind == 2 ? 1 + theRandom() % 254 : theRandom() % 256));
            aPixels.push_back(a << 24 | (theRandom() & 0xFFFFFF));
        }
    }
    return aPixels;
}

const char* const kForms[] = {"pixel by pixel", "eight at a time", "widest"};

// Runs theDraw with the wide kernels off, with the eight-pixel ones, and
// with the widest the processor has, and returns the three results.
template <typename Draw>
void EveryForm(std::vector<uint32_t> theResults[3], Draw theDraw)
{
    for (int aForm = 0; aForm < 3; aForm++)
    {
        Pixels::SetFastRowKernels(aForm > 0);
        Pixels::SetWidestRowKernels(aForm == 2);
        theResults[aForm] = theDraw();
    }
    Pixels::SetFastRowKernels(true);
    Pixels::SetWidestRowKernels(true);
}

struct RowKernel
{
    const char* mName;
    std::function<void(uint32_t*, const uint32_t*, int)> mRow;
};

} // namespace

TEST(MemoryImageRows, WideKernelsMatchOnRunsOfAlpha)
{
    const uint32_t aK[3] = {200, 37, 255};
    const RowKernel aKernels[] = {
        {"combined", Pixels::BlendRowCombined},
        {"onto opaque", Pixels::BlendRowOntoOpaque},
        {"add with alpha", Pixels::AddRowWithAlpha},
        {"add plain", Pixels::AddRowPlain},
        {"add tinted", [&aK](uint32_t* d, const uint32_t* s, int n) { Pixels::AddRowTinted(d, s, n, aK, true); }},
    };
    std::mt19937 aRandom(17);
    for (int aTrial = 0; aTrial < 600; aTrial++)
    {
        // Every length to 48, some long rows; rows starting at every
        // position within a group of eight; pixels past the row end must
        // stay as they are.
        const int aCount = aTrial % 49 + (aTrial % 7 == 0 ? 250 : 0);
        const size_t anOffset = size_t(aTrial % 8);
        std::vector<uint32_t> aSource = RunsOfAlpha(aRandom, size_t(aCount) + anOffset + 16);
        std::vector<uint32_t> aDest = RunsOfAlpha(aRandom, size_t(aCount) + anOffset + 16);
        for (const RowKernel& aKernel : aKernels)
        {
            std::vector<uint32_t> aDestPixels = aDest;
            // The blend onto opaque destinations assumes them opaque.
            if (std::string(aKernel.mName) == "onto opaque")
                for (uint32_t& p : aDestPixels)
                    p |= 0xFF000000u;
            std::vector<uint32_t> aResults[3];
            EveryForm(aResults,
                      [&]
                      {
                          std::vector<uint32_t> aRow = aDestPixels;
                          aKernel.mRow(aRow.data() + anOffset, aSource.data() + anOffset, aCount);
                          return aRow;
                      });
            for (int aForm : {1, 2})
                ASSERT_EQ(aResults[aForm], aResults[0])
                    << kForms[aForm] << ": " << aKernel.mName << ", " << aCount << " pixels from " << anOffset;
        }
    }
}

TEST(MemoryImageRows, ClippedBlitsAndFillsMatchTheNarrowForms)
{
    // A sprite and a destination made of runs of alpha kinds, drawn at
    // places that cut the sprite on every side, in both modes, white and
    // tinted (translucent tints too); then translucent fills with cut edges.
    const int W = 45, H = 13, DW = 67, DH = 19;
    std::mt19937 aRandom(23);
    const std::vector<uint32_t> aSprite = RunsOfAlpha(aRandom, size_t(W * H));
    std::vector<uint32_t> aBackdrop = RunsOfAlpha(aRandom, size_t(DW * DH));
    std::vector<uint32_t> anOpaqueBackdrop = aBackdrop;
    for (uint32_t& p : anOpaqueBackdrop)
        p |= 0xFF000000u;
    const Color aColors[] = {gColorWhite, Color(240, 17, 128), Color(90, 255, 3, 140), Color(255, 255, 255, 1)};
    const int aPlaces[][2] = {{0, 0}, {-5, 3}, {30, -4}, {3, 9}, {-1, -1}, {DW - 9, 2}};
    for (const std::vector<uint32_t>* aDest : {&aBackdrop, &anOpaqueBackdrop})
        for (int aMode = 0; aMode < 2; aMode++)
            for (const Color& aColor : aColors)
                for (const auto& aPlace : aPlaces)
                {
                    std::vector<uint32_t> aResults[3];
                    EveryForm(aResults,
                              [&]
                              {
                                  MemoryImage aSrc, aDst;
                                  aSrc.SetPixels(aSprite.data(), W, H, true);
                                  aDst.SetPixels(aDest->data(), DW, DH, true);
                                  aDst.Blit(&aSrc, aPlace[0], aPlace[1], Rect(2, 1, W - 3, H - 1), aColor, aMode);
                                  return std::vector<uint32_t>(aDst.mBits, aDst.mBits + DW * DH);
                              });
                    for (int aForm : {1, 2})
                        ASSERT_EQ(aResults[aForm], aResults[0]) << kForms[aForm] << ": mode " << aMode << " at "
                                                                << aPlace[0] << "," << aPlace[1] << " colour alpha "
                                                                << aColor.mAlpha;
                }

    const Rect aRects[] = {Rect(0, 0, DW, DH), Rect(-3, 2, 20, 40), Rect(5, 5, 1, 1), Rect(DW - 11, -2, 50, 9)};
    for (const std::vector<uint32_t>* aDest : {&aBackdrop, &anOpaqueBackdrop})
        for (const Rect& aRect : aRects)
            for (int anAlpha : {1, 100, 254})
            {
                std::vector<uint32_t> aResults[3];
                EveryForm(aResults,
                          [&]
                          {
                              MemoryImage aDst;
                              aDst.SetPixels(aDest->data(), DW, DH, true);
                              aDst.FillRect(aRect, Color(20, 60, 120, anAlpha), 0);
                              return std::vector<uint32_t>(aDst.mBits, aDst.mBits + DW * DH);
                          });
                for (int aForm : {1, 2})
                    ASSERT_EQ(aResults[aForm], aResults[0])
                        << kForms[aForm] << ": fill " << aRect.mX << "," << aRect.mY << " alpha " << anAlpha;
            }
}

TEST(MemoryImageRows, WideKernelsMatchForEveryAlphaPairAndExtremeColours)
{
    // Every source alpha over every destination alpha (rows of one source
    // alpha, then rows of one destination alpha, so that groups of eight
    // take each shortcut where it applies), with
    // the colours at their extremes both ways and at random; and every
    // source alpha with every channel value for the additive blend.
    std::mt19937 aRandom(41);
    const uint32_t aColourPairs[][2] = {{0xFFFFFF, 0x000000}, {0x000000, 0xFFFFFF}, {0xFFFFFF, 0xFFFFFF},
                                        {0x000000, 0x000000}, {0x80FF01, 0x7F00FE}};
    for (int aPair = 0; aPair < 12; aPair++)
    {
        const int aColours = aPair % 6;
        std::vector<uint32_t> aSource(65536), aDest(65536);
        for (uint32_t i = 0; i < 65536; i++)
        {
            const uint32_t a = aPair < 6 ? i >> 8 : i & 0xFF, da = aPair < 6 ? i & 0xFF : i >> 8;
            const uint32_t s = aColours < 5 ? aColourPairs[aColours][0] : aRandom() & 0xFFFFFF;
            const uint32_t d = aColours < 5 ? aColourPairs[aColours][1] : aRandom() & 0xFFFFFF;
            aSource[i] = a << 24 | s;
            aDest[i] = da << 24 | d;
        }
        std::vector<uint32_t> aResults[3];
        EveryForm(aResults,
                  [&]
                  {
                      std::vector<uint32_t> aRows = aDest;
                      for (size_t y = 0; y < 256; y++)
                          Pixels::BlendRowCombined(aRows.data() + y * 256, aSource.data() + y * 256, 256);
                      return aRows;
                  });
        for (int aForm : {1, 2})
            ASSERT_EQ(aResults[aForm], aResults[0]) << kForms[aForm] << ": combined, case " << aPair;
    }

    std::vector<uint32_t> aSource(65536), aDest(65536);
    for (uint32_t i = 0; i < 65536; i++)
    {
        const uint32_t a = i >> 8, c = i & 0xFF;
        aSource[i] = a << 24 | c << 16 | (255 - c) << 8 | ((c * 7) & 0xFF);
        aDest[i] = aRandom();
    }
    std::vector<uint32_t> aResults[3];
    EveryForm(aResults,
              [&]
              {
                  std::vector<uint32_t> aRow = aDest;
                  Pixels::AddRowWithAlpha(aRow.data(), aSource.data(), 65536);
                  return aRow;
              });
    for (int aForm : {1, 2})
        ASSERT_EQ(aResults[aForm], aResults[0]) << kForms[aForm] << ": additive";
}

// The combined blend's weight and new alpha come from a division in the
// wide kernels: every pair of source and destination alpha, in groups that
// take each of their paths (all sources or all destinations opaque, mixed),
// against the pixel-by-pixel form.
TEST(MemoryImageRows, CombinedBlendMatchesForEveryPairOfAlphas)
{
    std::vector<uint32_t> aSource, aDest;
    std::mt19937 aRandom(31);
    for (uint32_t sa = 0; sa < 256; sa++)
        for (uint32_t da = 0; da < 256; da++)
        {
            aSource.push_back(sa << 24 | (aRandom() & 0xFFFFFF));
            aDest.push_back(da << 24 | (aRandom() & 0xFFFFFF));
        }
    // The same pairs the other way round, so that a source alpha of 0 (over
    // every destination alpha, 0 too) shares its group with drawn pixels
    // instead of making up a whole group that is skipped.
    for (uint32_t da = 0; da < 256; da++)
        for (uint32_t sa = 0; sa < 256; sa++)
        {
            aSource.push_back(sa << 24 | (aRandom() & 0xFFFFFF));
            aDest.push_back(da << 24 | (aRandom() & 0xFFFFFF));
        }
    // Whole groups of opaque sources, of opaque destinations, and of both
    // kinds mixed, beside the translucent ones.
    for (size_t i = 0; i < 64; i++)
    {
        aSource.push_back(0xFF000000u | (aRandom() & 0xFFFFFF));
        aDest.push_back(uint32_t(aRandom() % 255) << 24 | (aRandom() & 0xFFFFFF));
        aSource.push_back(uint32_t(aRandom() % 256) << 24 | (aRandom() & 0xFFFFFF));
        aDest.push_back(0xFF000000u | (aRandom() & 0xFFFFFF));
    }
    std::vector<uint32_t> aResults[3];
    EveryForm(aResults,
              [&]
              {
                  std::vector<uint32_t> aRow = aDest;
                  Pixels::BlendRowCombined(aRow.data(), aSource.data(), int(aRow.size()));
                  return aRow;
              });
    for (int aForm : {1, 2})
        for (size_t i = 0; i < aSource.size(); i++)
            ASSERT_EQ(aResults[aForm][i], aResults[0][i])
                << kForms[aForm] << ": source " << std::hex << aSource[i] << " onto " << aDest[i];
}

// The combined blend over many rows in one call: every form, and each the
// same as its rows drawn one by one, for widths around the group sizes
// (tails of every length, rows too short for a group), rows starting at
// every position within a group, and pitches wider than the rows, whose
// pixels between the rows must stay as they are.
TEST(MemoryImageRows, CombinedBlendOverRowsMatchesRowByRow)
{
    struct Shape
    {
        const char* mName;
        int mWidth;
        int mHeight;
        size_t mDestPitch;
        size_t mSourcePitch;
    };
    const Shape aShapes[] = {
        {"one pixel a row", 1, 5, 3, 1},
        {"shorter than a group", 7, 4, 9, 7},
        {"one group", 8, 3, 8, 8},
        {"a group and a tail", 13, 6, 20, 15},
        {"two groups", 16, 4, 17, 16},
        {"two groups and a tail", 31, 5, 40, 33},
        {"many groups, odd tail", 77, 9, 80, 91},
        {"a sprite's rows", 256, 7, 1024, 256},
        {"one row", 45, 1, 45, 45},
        {"no rows", 20, 0, 20, 20},
    };
    std::mt19937 aRandom(53);
    for (const Shape& aShape : aShapes)
        for (size_t anOffset : {size_t(0), size_t(3), size_t(7)})
        {
            SCOPED_TRACE(std::string(aShape.mName) + ", offset " + std::to_string(anOffset));
            const size_t aRows = size_t(std::max(aShape.mHeight, 1));
            const std::vector<uint32_t> aSource = RunsOfAlpha(aRandom, aRows * aShape.mSourcePitch + anOffset + 16);
            const std::vector<uint32_t> aDest = RunsOfAlpha(aRandom, aRows * aShape.mDestPitch + anOffset + 16);
            std::vector<uint32_t> aResults[3], aRowByRow[3];
            EveryForm(aResults,
                      [&]
                      {
                          std::vector<uint32_t> aPixels = aDest;
                          Pixels::BlendRowsCombined(aPixels.data() + anOffset, aShape.mDestPitch,
                                                    aSource.data() + anOffset, aShape.mSourcePitch, aShape.mWidth,
                                                    aShape.mHeight);
                          return aPixels;
                      });
            EveryForm(aRowByRow,
                      [&]
                      {
                          std::vector<uint32_t> aPixels = aDest;
                          for (int y = 0; y < aShape.mHeight; y++)
                              Pixels::BlendRowCombined(aPixels.data() + anOffset + size_t(y) * aShape.mDestPitch,
                                                       aSource.data() + anOffset + size_t(y) * aShape.mSourcePitch,
                                                       aShape.mWidth);
                          return aPixels;
                      });
            for (int aForm = 0; aForm < 3; aForm++)
            {
                ASSERT_EQ(aResults[aForm], aResults[0]) << kForms[aForm];
                ASSERT_EQ(aResults[aForm], aRowByRow[aForm]) << kForms[aForm] << " against its rows one by one";
            }
            // Only the rows' pixels change.
            for (size_t i = 0; i < aDest.size(); i++)
            {
                const bool anInRow = i >= anOffset && (i - anOffset) / aShape.mDestPitch < size_t(aShape.mHeight) &&
                                     (i - anOffset) % aShape.mDestPitch < size_t(aShape.mWidth);
                if (!anInRow)
                {
                    ASSERT_EQ(aResults[0][i], aDest[i]) << "pixel " << i << " outside the rows";
                }
            }
        }
}

// The combined blend over rows guided by the source image's own alpha runs
// draws what it draws without them: transparent runs passed over whole,
// opaque ones taken without weights, groups running past the end of their
// run. Sources are cut from a wider image (so the runs reach past the
// drawn columns) at several places; runs are long enough to hold whole
// groups of each kind, and some longer than a run byte holds.
TEST(MemoryImageRows, CombinedBlendGuidedByAlphaRunsMatches)
{
    constexpr int kImageWidth = 700;
    constexpr int kImageHeight = 12;
    std::mt19937 aRandom(71);
    std::vector<uint32_t> aPixels;
    for (int y = 0; y < kImageHeight; y++)
    {
        // Row y: runs up to 10 pixels long in the first rows, up to 300 in
        // the last ones.
        const int aLongest = 10 + y * 26;
        std::vector<uint32_t> aRow;
        while (aRow.size() < size_t(kImageWidth))
        {
            const uint32_t aKind = aRandom() % 3;
            const size_t aRun = 1 + aRandom() % size_t(aLongest);
            for (size_t k = 0; k < aRun && aRow.size() < size_t(kImageWidth); k++)
            {
                uint32_t a = aKind == 0 ? 0 : (aKind == 1 ? 255 : 1 + aRandom() % 254);
                aRow.push_back(a << 24 | (aRandom() & 0xFFFFFF));
            }
        }
        aPixels.insert(aPixels.end(), aRow.begin(), aRow.end());
    }
    MemoryImage anImage;
    anImage.SetPixels(aPixels.data(), kImageWidth, kImageHeight, true);
    const uint8_t* aRuns = anImage.GetRunAlphaData();
    ASSERT_NE(aRuns, nullptr);
    const uint32_t* aSource = anImage.GetPixels();

    struct Cut
    {
        int mX, mY, mWidth, mHeight;
    };
    const Cut aCuts[] = {{0, 0, kImageWidth, kImageHeight}, {3, 1, 500, 11}, {37, 0, 16, 12}, {101, 2, 47, 9},
                         {650, 0, 50, 12},                  {5, 4, 15, 3},   {0, 11, 699, 1}};
    const size_t aDestPitch = 720;
    for (const Cut& aCut : aCuts)
    {
        SCOPED_TRACE("cut at " + std::to_string(aCut.mX) + ", " + std::to_string(aCut.mY) + ", width " +
                     std::to_string(aCut.mWidth));
        const std::vector<uint32_t> aDest = RunsOfAlpha(aRandom, aDestPitch * size_t(aCut.mHeight) + 16);
        const size_t aStart = size_t(aCut.mY) * kImageWidth + size_t(aCut.mX);
        auto aDraw = [&](const uint8_t* theRuns)
        {
            std::vector<uint32_t> aResult = aDest;
            Pixels::BlendRowsCombined(aResult.data() + 1, aDestPitch, aSource + aStart, kImageWidth, aCut.mWidth,
                                      aCut.mHeight, theRuns);
            return aResult;
        };
        std::vector<uint32_t> aWithout[3], aWith[3];
        EveryForm(aWithout, [&] { return aDraw(nullptr); });
        EveryForm(aWith, [&] { return aDraw(aRuns + aStart); });
        for (int aForm = 0; aForm < 3; aForm++)
        {
            ASSERT_EQ(aWithout[aForm], aWithout[0]) << kForms[aForm];
            ASSERT_EQ(aWith[aForm], aWithout[0]) << kForms[aForm] << " guided by the runs";
        }
    }
}

// Opaque sources guided by their runs, for every pair of source and
// destination channel values and destination alphas from 0 to 255.
TEST(MemoryImageRows, OpaqueRunsMatchForEveryChannelPair)
{
    std::vector<uint32_t> aSource(256 * 256), aDest(256 * 256);
    for (uint32_t y = 0; y < 256; y++)
        for (uint32_t x = 0; x < 256; x++)
        {
            aSource[y * 256 + x] = 0xFF000000u | x << 16 | y << 8 | (x ^ y);
            aDest[y * 256 + x] = ((x * 7 + y) & 0xFF) << 24 | y << 16 | x << 8 | (255 - (x ^ y));
        }
    MemoryImage anImage;
    anImage.SetPixels(aSource.data(), 256, 256, true);
    const uint8_t* aRuns = anImage.GetRunAlphaData();
    ASSERT_NE(aRuns, nullptr);
    std::vector<uint32_t> aResults[3];
    EveryForm(aResults,
              [&]
              {
                  std::vector<uint32_t> aResult = aDest;
                  Pixels::BlendRowsCombined(aResult.data(), 256, anImage.GetPixels(), 256, 256, 256, aRuns);
                  return aResult;
              });
    for (int aForm : {1, 2})
        for (size_t i = 0; i < aDest.size(); i++)
            ASSERT_EQ(aResults[aForm][i], aResults[0][i])
                << kForms[aForm] << ": source " << std::hex << aSource[i] << " onto " << aDest[i];
}
