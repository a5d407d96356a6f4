// MemoryImage pixel store: buffers and guard word, flags, palette, native
// alpha data, run tables, purging, copies and the image set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/MemoryImagePixels.h"

using namespace Vorn;

namespace
{

// Copies the image's GetPixelCount pixels and stops before the guard word that follows them. mBits
// is read without a check, so the caller must have made the pixels first.
std::vector<uint32_t> PixelsOf(const MemoryImage& theImage)
{
    return std::vector<uint32_t>(theImage.mBits, theImage.mBits + theImage.GetPixelCount());
}

// Width is the vector's size divided by theHeight: the default height of 1 gives a single row, and
// four pixels with height 2 give a 2 x 2 image. Passing true commits, so the flags are computed at
// once.
void SetRow(MemoryImage& theImage, const std::vector<uint32_t>& thePixels, int theHeight = 1)
{
    theImage.SetPixels(thePixels.data(), int(thePixels.size()) / theHeight, theHeight, true);
}

// An application stand-in that counts the display hooks.
class CountingSet : public MemoryImageSet
{
public:
    // Incremented on each Remove3DData call from the image set, so tests can count how often
    // texture data is dropped.
    int mRemoved3D = 0;
    // Returned by Is3DAccelerated; tests set it to take the accelerated branch of purging.
    bool m3D = false;
    void Remove3DData(MemoryImage*) override { mRemoved3D++; }
    bool Is3DAccelerated() override { return m3D; }
};

} // namespace

TEST(MemoryImage, ExactDivisionHelpers)
{
    // Each fixed-point helper is checked against exact integer division. Div255 is tried on every
    // 16-bit value. DivSmall is tried on every divisor from 1 to 255, with every numerator for odd
    // divisors and every seventh one for even divisors. The saturating table is checked over 0 to
    // 511, which covers the sum of two 8-bit channels (at most 510).
    for (uint32_t x = 0; x <= 65535; x++)
        ASSERT_EQ(Pixels::Div255(x), x / 255) << x;
    for (uint32_t d = 1; d < 256; d++)
        for (uint32_t n = 0; n <= 65535; n += (d & 1) ? 1 : 7)
            ASSERT_EQ(Pixels::DivSmall(n, d), n / d) << n << "/" << d;
    for (int i = 0; i < 512; i++)
        ASSERT_EQ(gAdd8BitMaxTable[size_t(i)], i < 255 ? i : 255);
}

TEST(MemoryImage, PixelsAreMadeOnDemandWithTheGuardWord)
{
    // Create only records the size: there is no buffer yet and both flags are set, as for an
    // uncommitted image. GetPixels then allocates 3 x 2 = 6 zeroed pixels plus the guard word at
    // index 6.
    MemoryImage anImage;
    anImage.Create(3, 2);
    EXPECT_EQ(anImage.mBits, nullptr);
    EXPECT_TRUE(anImage.mHasTrans);
    EXPECT_TRUE(anImage.mHasAlpha);
    uint32_t* aBits = anImage.GetPixels();
    ASSERT_NE(aBits, nullptr);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(aBits[i], 0u);
    EXPECT_EQ(aBits[6], MEMORYCHECK_ID);

    // Opaque, half-alpha, fully transparent and nearly transparent pixels. They are set with
    // commit false, so mBitsChanged stays set.
    std::vector<uint32_t> aData = {0xFF102030, 0x80FFFFFF, 0, 0xFF000000, 0xFFFFFFFF, 0x01020304};
    anImage.SetPixels(aData.data(), 3, 2, false);
    EXPECT_EQ(anImage.mBits[6], MEMORYCHECK_ID);
    EXPECT_EQ(PixelsOf(anImage), aData);

    // Setting the image's own buffer changes nothing, not even the counter.
    int aCount = anImage.mBitsChangedCount;
    anImage.SetPixels(anImage.mBits, 3, 2, true);
    EXPECT_EQ(anImage.mBitsChangedCount, aCount);
    // mBitsChanged is still true from the uncommitted SetPixels before, even though this call
    // asked to commit.
    EXPECT_TRUE(anImage.mBitsChanged);

    // Clear zeroes all six pixels and counts as a change, so the counter passes the value saved
    // before.
    anImage.Clear();
    EXPECT_EQ(PixelsOf(anImage), std::vector<uint32_t>(6, 0));
    EXPECT_GT(anImage.mBitsChangedCount, aCount);
}

TEST(MemoryImage, CommitComputesTheFlagsUnlessForced)
{
    struct Case
    {
        std::vector<uint32_t> mPixels;
        bool mTrans;
        bool mAlpha;
    };
    // The flags follow the alpha bytes. mHasTrans is set when some pixel has alpha 0, and
    // mHasAlpha when some alpha lies strictly between 0 and 255. The last case has alphas 0 and 1,
    // so it sets both.
    const Case aCases[] = {
        {{0xFF000000, 0xFFFFFFFF}, false, false},
        {{0x00FFFFFF, 0xFF000000}, true, false},
        {{0x80FFFFFF, 0xFF000000}, false, true},
        {{0x00000000, 0x01000000}, true, true},
    };
    for (const Case& aCase : aCases)
    {
        MemoryImage anImage;
        SetRow(anImage, aCase.mPixels);
        EXPECT_EQ(anImage.mHasTrans, aCase.mTrans);
        EXPECT_EQ(anImage.mHasAlpha, aCase.mAlpha);
        // Committing clears mBitsChanged.
        EXPECT_FALSE(anImage.mBitsChanged);
    }

    MemoryImage aForced;
    // SetImageMode fixes both flags, so the commit leaves them false even though the pixels have
    // alpha 0 and 0x80.
    aForced.SetImageMode(false, false);
    SetRow(aForced, {0x00000000, 0x80FFFFFF});
    EXPECT_FALSE(aForced.mHasTrans);
    EXPECT_FALSE(aForced.mHasAlpha);

    // An image with neither pixels nor palette counts as transparent.
    MemoryImage anEmpty;
    anEmpty.Create(2, 2);
    // The flag is cleared first, so the check sees CommitPixels set it rather than Create's
    // default.
    anEmpty.mHasTrans = false;
    anEmpty.CommitPixels();
    EXPECT_TRUE(anEmpty.mHasTrans);
    EXPECT_FALSE(anEmpty.mHasAlpha);
}

TEST(MemoryImage, PalettizeBuildsIndicesInOrderOfFirstAppearance)
{
    const uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    MemoryImage anImage;
    SetRow(anImage, {kRed, kBlue, kRed});
    // Palettize moves the picture into mColorTable and mColorIndices and frees mBits. Colours take
    // indices in order of first appearance, so red, blue, red become 0, 1, 0. A second call on a
    // palettized image also returns true.
    ASSERT_TRUE(anImage.Palettize());
    EXPECT_EQ(anImage.mBits, nullptr);
    EXPECT_TRUE(anImage.mWantPal);
    EXPECT_EQ(anImage.mColorTable[0], kRed);
    EXPECT_EQ(anImage.mColorTable[1], kBlue);
    EXPECT_EQ(anImage.mColorIndices[0], 0);
    EXPECT_EQ(anImage.mColorIndices[1], 1);
    EXPECT_EQ(anImage.mColorIndices[2], 0);
    EXPECT_TRUE(anImage.Palettize()); // already palettized

    // The flags recomputed from the palette alone are those of the picture:
    // the unused entries add no transparency to an opaque image.
    anImage.MarkPixelsChanged();
    anImage.CommitPixels();
    EXPECT_FALSE(anImage.mHasTrans);
    EXPECT_FALSE(anImage.mHasAlpha);

    // Back to pixels through the palette.
    MemoryImage aCopy(anImage);
    // The copy constructor carries the palette over.
    ASSERT_NE(aCopy.mColorTable, nullptr);
    // GetPixels expands the indices through the table into full pixels.
    aCopy.GetPixels();
    EXPECT_EQ(PixelsOf(aCopy), (std::vector<uint32_t>{kRed, kBlue, kRed}));
    // On the original, GetPixels also drops the palette. The new three-pixel buffer ends with the
    // guard word at index 3.
    anImage.GetPixels();
    EXPECT_EQ(PixelsOf(anImage), (std::vector<uint32_t>{kRed, kBlue, kRed}));
    EXPECT_EQ(anImage.mColorTable, nullptr);
    EXPECT_EQ(anImage.mBits[3], MEMORYCHECK_ID);
}

TEST(MemoryImage, PalettizeAcceptsAtMost256Colours)
{
    // Colours in a scrambled order so that the sorted table is exercised.
    std::vector<uint32_t> aColors;
    // Multiplying by an odd constant is invertible modulo 2^24, so the 257 indices give 257
    // distinct low-24-bit colours, all made opaque.
    for (uint32_t i = 0; i < 257; i++)
        aColors.push_back(0xFF000000u | ((i * 2654435761u) & 0xFFFFFF));
    std::vector<uint32_t> aPixels;
    // Three rows of 256. Because 7 is coprime with 256, (i * 7 + k) % 256 visits each of the first
    // 256 colours once per row, in a different order for each k.
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < 256; i++)
            aPixels.push_back(aColors[size_t((i * 7 + k) % 256)]);

    MemoryImage aFits;
    aFits.SetPixels(aPixels.data(), 256, 3, true);
    ASSERT_TRUE(aFits.Palettize());
    // Every one of the 768 pixels must come back through its index.
    for (size_t i = 0; i < aPixels.size(); i++)
        ASSERT_EQ(aFits.mColorTable[aFits.mColorIndices[i]], aPixels[i]);

    // Replacing the last pixel brings in a 257th colour. The failed Palettize must leave the image
    // as it was: no table or indices, mWantPal false and the original pixels still in mBits.
    aPixels.back() = aColors[256];
    MemoryImage aTooMany;
    aTooMany.SetPixels(aPixels.data(), 256, 3, true);
    EXPECT_FALSE(aTooMany.Palettize());
    EXPECT_FALSE(aTooMany.mWantPal);
    EXPECT_EQ(aTooMany.mColorTable, nullptr);
    EXPECT_EQ(aTooMany.mColorIndices, nullptr);
    ASSERT_NE(aTooMany.mBits, nullptr);
    EXPECT_EQ(PixelsOf(aTooMany), aPixels);
}

TEST(MemoryImage, CreateOnAPalettizedImageDropsTheOldPalette)
{
    MemoryImage anImage;
    SetRow(anImage, {0xFFFF0000, 0xFF00FF00});
    ASSERT_TRUE(anImage.Palettize());
    // Create on a palettized image frees the table and the indices. GetPixels then makes 40 x 30
    // zeroed pixels with the guard word at index 1200.
    anImage.Create(40, 30);
    EXPECT_EQ(anImage.mColorTable, nullptr);
    EXPECT_EQ(anImage.mColorIndices, nullptr);
    uint32_t* aBits = anImage.GetPixels();
    for (int i = 0; i < 40 * 30; i++)
        ASSERT_EQ(aBits[i], 0u);
    EXPECT_EQ(aBits[40 * 30], MEMORYCHECK_ID);
}

TEST(MemoryImage, OversizedOrNegativeSizesGiveAnEmptyImage)
{
    // Negative sides, sides over MAX_IMAGE_DIMENSION and products too large for 32 bits must each
    // give an empty image. For example, 65536 x 65536 is 2^32, which wraps to 0 in 32-bit
    // arithmetic, and 2147483647 x 2 overflows int.
    const int kSizes[][2] = {{-1, 10}, {10, -5}, {70000, 70000}, {65536, 65536}, {32768, 32768},
                             {MAX_IMAGE_DIMENSION + 1, 1}, {2147483647, 2}};
    for (const auto& aSize : kSizes)
    {
        MemoryImage anImage;
        anImage.Create(aSize[0], aSize[1]);
        EXPECT_EQ(anImage.GetPixelCount(), 0u) << aSize[0] << "x" << aSize[1];
        // Even with no pixels, GetPixels returns a buffer that holds only the guard word.
        uint32_t* aBits = anImage.GetPixels();
        ASSERT_NE(aBits, nullptr);
        EXPECT_EQ(aBits[0], MEMORYCHECK_ID);

        uint32_t aPixel = 0xFFFFFFFF;
        MemoryImage aSet;
        // SetPixels with the same sizes leaves the image 0 by 0 instead of taking them.
        aSet.SetPixels(&aPixel, aSize[0], aSize[1], true);
        EXPECT_EQ(aSet.mWidth, 0);
        EXPECT_EQ(aSet.mHeight, 0);
        // Drawing into it is harmless.
        aSet.FillRect(Rect(0, 0, 100, 100), gColorWhite, 0);
    }
    // At the limits, 16384 square is accepted and 32768 square is rejected.
    EXPECT_TRUE(IsValidImageSize(16384, 16384));
    EXPECT_FALSE(IsValidImageSize(32768, 32768));
}

TEST(MemoryImage, NativeAlphaDataIn32BitAnd565)
{
    NativeDisplay anARGB;
    // SetFormat derives each channel's shift and bit count from its mask: 0xF800 gives red a shift
    // of 11, and 0x07E0 gives green six bits.
    anARGB.SetFormat(32, 0xFF0000, 0xFF00, 0xFF);
    NativeDisplay a565;
    a565.SetFormat(16, 0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(a565.mRedShift, 11);
    EXPECT_EQ(a565.mGreenBits, 6);

    const std::vector<uint32_t> aPixels = {0xFFFFFFFF, 0x80FF8040, 0x00FFFFFF, 0xFF123456};
    MemoryImage anImage;
    SetRow(anImage, aPixels);
    const uint32_t* aData = anImage.GetNativeAlphaData(&anARGB);
    // Reference: ((c * (a + 1)) >> 8) >> (8 - n) << s, masked, alpha on top.
    auto Reference = [](uint32_t p, const NativeDisplay& d)
    {
        uint32_t a = p >> 24;
        uint32_t r = (((p >> 16) & 0xFF) * (a + 1)) >> 8;
        uint32_t g = (((p >> 8) & 0xFF) * (a + 1)) >> 8;
        uint32_t b = ((p & 0xFF) * (a + 1)) >> 8;
        return (a << 24) | (((r >> (8 - d.mRedBits)) << d.mRedShift) & d.mRedMask) |
               (((g >> (8 - d.mGreenBits)) << d.mGreenShift) & d.mGreenMask) |
               (((b >> (8 - d.mBlueBits)) << d.mBlueShift) & d.mBlueMask);
    };
    for (size_t i = 0; i < aPixels.size(); i++)
        EXPECT_EQ(aData[i], Reference(aPixels[i], anARGB)) << i;
    // White stays 0xFFFFFFFF because 255 * 256 >> 8 = 255, and alpha 0 premultiplies every channel
    // to zero.
    EXPECT_EQ(aData[0], 0xFFFFFFFFu);
    EXPECT_EQ(aData[2], 0u);
    // The data is not rebuilt for another format: the pointer made for the 32-bit display comes
    // back when the 565 display is asked for.
    EXPECT_EQ(anImage.GetNativeAlphaData(&a565), aData); // kept until the pixels change

    MemoryImage aSixteen;
    SetRow(aSixteen, aPixels);
    const uint32_t* aData565 = aSixteen.GetNativeAlphaData(&a565);
    for (size_t i = 0; i < aPixels.size(); i++)
        EXPECT_EQ(aData565[i], Reference(aPixels[i], a565)) << i;
    // On 565, white becomes 31 << 11 | 63 << 5 | 31 = 0xFFFF, with alpha 0xFF above it.
    EXPECT_EQ(aData565[0], 0xFF00FFFFu);
    EXPECT_EQ(aData565[3], 0xFF000000u | (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3));

    // MarkPixelsChanged frees the cached native data.
    aSixteen.MarkPixelsChanged();
    EXPECT_EQ(aSixteen.mNativeAlphaData, nullptr);
}

TEST(MemoryImage, PurgeKeepsThePictureAsNativeDataAndRebuildsIt)
{
    const std::vector<uint32_t> aPixels = {0xFF204060, 0x00FFFFFF, 0xFFFFFFFF, 0x80FF0000};
    MemoryImage anImage;
    SetRow(anImage, aPixels);
    // Purging frees mBits but keeps the native alpha data, here made on the default 32-bit
    // display. GetPixels rebuilds the picture from it by undoing the premultiplication.
    anImage.PurgePixels();
    EXPECT_TRUE(anImage.mPurgeBits);
    EXPECT_EQ(anImage.mBits, nullptr);
    ASSERT_NE(anImage.mNativeAlphaData, nullptr);

    uint32_t* aBits = anImage.GetPixels();
    EXPECT_EQ(aBits[0], 0xFF204060u);
    EXPECT_EQ(aBits[1], 0u); // alpha 0 comes back as 0
    EXPECT_EQ(aBits[2], 0xFFFFFFFFu);
    // Half-transparent pixels lose precision in the round trip:
    // red 255 * 129 >> 8 = 128, then 128 * 256 / 129 = 254.
    EXPECT_EQ(aBits[3], 0x80FE0000u);
    // The rebuilt buffer again ends with the guard word after its four pixels.
    EXPECT_EQ(aBits[4], MEMORYCHECK_ID);
    EXPECT_NE(anImage.mNativeAlphaData, nullptr); // the native data stays

    // On a 3-D display without texture data nothing is purged.
    CountingSet aSet;
    aSet.m3D = true;
    MemoryImage aTextureless(&aSet);
    SetRow(aTextureless, aPixels);
    // With the 3-D set, purging only sets mPurgeBits and keeps mBits.
    aTextureless.PurgePixels();
    EXPECT_NE(aTextureless.mBits, nullptr);
    EXPECT_TRUE(aTextureless.mPurgeBits);

    // ReapplyStorageMode palettizes, then purges again.
    MemoryImage aStored;
    SetRow(aStored, aPixels);
    aStored.mWantPal = true;
    // With mWantPal set, ReapplyStorageMode palettizes, which frees mBits. mPurgeBits stays false
    // because no purge was asked for.
    aStored.ReapplyStorageMode();
    EXPECT_NE(aStored.mColorTable, nullptr);
    EXPECT_EQ(aStored.mBits, nullptr);
    EXPECT_EQ(aStored.mPurgeBits, false);
}

TEST(MemoryImage, PurgeAndRebuildThroughAPublished565Display)
{
    NativeDisplay a565;
    a565.SetFormat(16, 0xF800, 0x07E0, 0x001F);
    // SetNativeDisplay makes the 565 format the one PurgePixels stores to.
    SetNativeDisplay(&a565);
    EXPECT_EQ(GetNativeDisplay(), &a565);

    MemoryImage anImage;
    SetRow(anImage, {0xFF123456, 0x00FFFFFF, 0xFFFFFFFF});
    anImage.PurgePixels();
    ASSERT_EQ(anImage.mBits, nullptr);
    // 0xFF123456 is stored as 565 with red 0x12 >> 3 = 2, green 0x34 >> 2 = 13 and blue 0x56 >> 3
    // = 10. Alpha 255 leaves the channels unscaled.
    EXPECT_EQ(anImage.mNativeAlphaData[0], 0xFF000000u | (2u << 11) | (13u << 5) | 10u);
    // Traced for the first pixel: red 2 << 11 = 4096 stays 4096 after * 256 / 256, then 4096 * 256
    // >> 16 = 16 = 0x10. Green 416 * 256 >> 11 = 52 = 0x34, and blue 10 * 256 >> 5 = 80 = 0x50.
    uint32_t* aBits = anImage.GetPixels();
    // Each channel: ((t & m) * 256 / (a + 1)) & m, then (c * 256) >> (s + n).
    EXPECT_EQ(aBits[0], 0xFF103450u);
    EXPECT_EQ(aBits[1], 0u);
    // White comes back short of 255: red 31 << 11 gives 248 (0xF8) and green 63 << 5 gives 252
    // (0xFC).
    EXPECT_EQ(aBits[2], 0xFFF8FCF8u);

    // Resetting to nullptr restores the default 32-bit ARGB display. Otherwise the local 565
    // display would stay published after it goes out of scope.
    SetNativeDisplay(nullptr);
    EXPECT_EQ(GetNativeDisplay(), GetDefaultNativeDisplay());
    EXPECT_EQ(GetNativeDisplay()->mRGBBits, 32);
    EXPECT_EQ(GetNativeDisplay()->mRedMask, 0xFF0000u);
}

TEST(MemoryImage, RunAlphaTable)
{
    MemoryImage aRow;
    SetRow(aRow, {0x00000000, 0x00FFFFFF, 0xFF000000, 0x80000000, 0x80FFFFFF, 0x01000000});
    // Each byte counts the pixels left in its pixel's run, down to 1 at the run's end. Runs group
    // alpha 0, alpha 255 and partial alpha, whatever the colour. So two transparent pixels of
    // different colours give 2, 1; one opaque pixel gives 1; and alphas 0x80, 0x80 and 0x01 give
    // 3, 2, 1.
    const uint8_t* aRuns = aRow.GetRunAlphaData();
    EXPECT_EQ(std::vector<uint8_t>(aRuns, aRuns + 6), (std::vector<uint8_t>{2, 1, 1, 3, 2, 1}));

    // 300 transparent pixels: 46 times 255, then 254 down to 1.
    MemoryImage aLong;
    SetRow(aLong, std::vector<uint32_t>(300, 0));
    aRuns = aLong.GetRunAlphaData();
    // Byte i holds min(300 - i, 255).
    for (int i = 0; i < 46; i++)
        ASSERT_EQ(aRuns[i], 255) << i;
    for (int i = 46; i < 300; i++)
        ASSERT_EQ(aRuns[i], 300 - i) << i;

    // One pixel wide: every byte is 1; runs never cross rows.
    MemoryImage aColumn;
    std::vector<uint32_t> aPixels(5, 0xFF000000);
    aColumn.SetPixels(aPixels.data(), 1, 5, true);
    aRuns = aColumn.GetRunAlphaData();
    EXPECT_EQ(std::vector<uint8_t>(aRuns, aRuns + 5), std::vector<uint8_t>(5, 1));
    MemoryImage aTwoRows;
    std::vector<uint32_t> aTwo(6, 0xFF000000);
    aTwoRows.SetPixels(aTwo.data(), 3, 2, true);
    aRuns = aTwoRows.GetRunAlphaData();
    // Each row of three restarts its count at 3.
    EXPECT_EQ(std::vector<uint8_t>(aRuns, aRuns + 6), (std::vector<uint8_t>{3, 2, 1, 3, 2, 1}));

    // Palettized images read the alpha through the palette.
    MemoryImage aPalettized;
    SetRow(aPalettized, {0xFF000000, 0xFF000000, 0x00000000, 0x40000000});
    ASSERT_TRUE(aPalettized.Palettize());
    aRuns = aPalettized.GetRunAlphaData();
    // Reading opaque, opaque, transparent, partial: the two opaque entries make one run, and the
    // other two are runs of their own.
    EXPECT_EQ(std::vector<uint8_t>(aRuns, aRuns + 4), (std::vector<uint8_t>{2, 1, 1, 1}));
}

TEST(MemoryImage, RunAdditiveTableFollowsThePremultipliedColour)
{
    NativeDisplay anARGB;
    anARGB.SetFormat(32, 0xFF0000, 0xFF00, 0xFF);
    MemoryImage anImage;
    // Black, a colour at alpha 0 (premultiplied to black), colour, colour.
    SetRow(anImage, {0xFF000000, 0x00FFFFFF, 0xFF010000, 0x80808080});
    const uint8_t* aRuns = anImage.GetRunAdditiveData(&anARGB);
    // Black and the alpha-0 colour both premultiply to black and form one run of 2. 0xFF010000 and
    // 0x80808080 premultiply to non-black colours and form the second run.
    EXPECT_EQ(std::vector<uint8_t>(aRuns, aRuns + 4), (std::vector<uint8_t>{2, 1, 2, 1}));
}

TEST(MemoryImage, CopiesAreDeepAndRegisterThemselves)
{
    CountingSet aSet;
    {
        // Constructing with a set registers the image in it.
        MemoryImage anImage(&aSet);
        EXPECT_TRUE(aSet.HasImage(&anImage));
        SetRow(anImage, {0xFF112233, 0x80445566});
        // Extra state that the copy must carry: flags, the run table and the native data.
        anImage.mD3DFlags = 5;
        anImage.GetRunAlphaData();
        anImage.GetNativeAlphaData(GetNativeDisplay());

        // The copy registers itself and gets its own buffers. The pixel buffer is new, with the
        // guard word at index 2. The run table is separate, and the native data is equal over 2
        // pixels x 4 bytes = 8 bytes. mD3DFlags is copied and texture data is not.
        MemoryImage aCopy(anImage);
        EXPECT_TRUE(aSet.HasImage(&aCopy));
        EXPECT_EQ(aSet.GetImageCount(), 2u);
        EXPECT_NE(aCopy.mBits, anImage.mBits);
        EXPECT_EQ(PixelsOf(aCopy), PixelsOf(anImage));
        EXPECT_EQ(aCopy.mBits[2], MEMORYCHECK_ID);
        EXPECT_EQ(aCopy.mD3DFlags, 5u);
        EXPECT_EQ(aCopy.mHasAlpha, true);
        ASSERT_NE(aCopy.mRLAlphaData, nullptr);
        EXPECT_NE(aCopy.mRLAlphaData, anImage.mRLAlphaData);
        EXPECT_EQ(std::memcmp(aCopy.mNativeAlphaData, anImage.mNativeAlphaData, 8), 0);
        EXPECT_EQ(aCopy.mD3DData, nullptr);

        // A purged source lends its pixels for the copy and drops them again.
        anImage.PurgePixels();
        ASSERT_EQ(anImage.mBits, nullptr);
        MemoryImage aFromPurged(anImage);
        EXPECT_EQ(anImage.mBits, nullptr);
        ASSERT_NE(aFromPurged.mBits, nullptr);
        EXPECT_EQ(aFromPurged.mBits[0], 0xFF112233u);
    }
    // Leaving the scope destroys three images; each unregisters and the set counts one
    // Remove3DData per image.
    EXPECT_EQ(aSet.GetImageCount(), 0u);
    EXPECT_EQ(aSet.mRemoved3D, 3); // every removal drops the texture data
}

TEST(MemoryImage, ImageSetWalksEveryImage)
{
    CountingSet aSet;
    // Two images in one set. Only a gets derived data, so each discard call can be checked on it.
    MemoryImage a(&aSet), b(&aSet);
    SetRow(a, {0xFF000000, 0x80FFFFFF});
    SetRow(b, {0xFFFFFFFF});
    a.GetNativeAlphaData(GetNativeDisplay());
    a.GetRunAlphaData();
    // DiscardImagesNativeAlpha frees only the native data. The run table lasts until
    // DiscardImagesDerived, which also drops texture data once per image, giving 2.
    aSet.DiscardImagesNativeAlpha();
    EXPECT_EQ(a.mNativeAlphaData, nullptr);
    EXPECT_NE(a.mRLAlphaData, nullptr);
    aSet.DiscardImagesDerived();
    EXPECT_EQ(a.mRLAlphaData, nullptr);
    EXPECT_EQ(aSet.mRemoved3D, 2);

    b.mWantPal = true;
    // ReapplyImageStorage applies each image's storage mode, so b, which now wants a palette, is
    // palettized.
    aSet.ReapplyImageStorage();
    EXPECT_NE(b.mColorTable, nullptr);

    // The lock is recursive: an image made under it registers itself.
    std::lock_guard<std::recursive_mutex> aLock(aSet.GetLock());
    // The guard lives until the end of the test. c is destroyed first and unregisters while this
    // thread still holds the lock; a and b are destroyed after it is released.
    MemoryImage c(&aSet);
    EXPECT_EQ(aSet.GetImageCount(), 3u);
}

TEST(MemoryImage, ImagesOutlivingTheirSetDetach)
{
    // Deleting the set before its image clears the image's mApp, so the later delete has no set to
    // unregister from.
    auto* aSet = new CountingSet();
    auto* anImage = new MemoryImage(aSet);
    delete aSet;
    EXPECT_EQ(anImage->mApp, nullptr);
    delete anImage;
}

// Taking a decoded picture's pixel array gives the image SetPixels gives
// from the same picture: pixels, guard word, flags, change counter; the
// picture is left empty when its array was taken, whole when it was lent.
TEST(MemoryImage, TakePictureMatchesSetPixels)
{
    const std::vector<uint32_t> aPixels = {0xFF102030, 0x80FFFFFF, 0, 0xFF000000, 0xFFFFFFFF, 0x01020304};
    struct Case
    {
        const char* mName;
        bool mCommit;
        bool mPalettizedBefore;
        bool mSpareWord; // made by CreateImage, or pixels lent by the caller
    };
    const Case aCases[] = {
        {"decoded, committed", true, false, true},
        {"decoded, not committed", false, false, true},
        {"decoded, over a palettized image", true, true, true},
        {"lent pixels are copied", true, false, false},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        std::vector<uint32_t> aLent = aPixels;
        std::unique_ptr<ImageLib::Image> aPicture;
        // A spare-word picture comes from CreateImage; otherwise the picture only borrows aLent's
        // buffer.
        if (aCase.mSpareWord)
            aPicture.reset(ImageLib::CreateImage(3, 2, false));
        else
        {
            aPicture = std::make_unique<ImageLib::Image>();
            aPicture->mWidth = 3;
            aPicture->mHeight = 2;
            aPicture->mBits = aLent.data();
        }
        ASSERT_NE(aPicture, nullptr);
        // Both kinds of picture get the same six pixels, so the expected image is the same.
        std::copy(aPixels.begin(), aPixels.end(), aPicture->mBits);

        MemoryImage aTaken, aCopied;
        for (MemoryImage* anImage : {&aTaken, &aCopied})
        {
            // Both images start as a different 2 x 2 picture, palettized in one case. TakePicture
            // must discard that earlier state as SetPixels does.
            SetRow(*anImage, {0xFF000000, 0xFF00FF00, 0xFF000000, 0xFF00FF00}, 2);
            if (aCase.mPalettizedBefore)
            {
                ASSERT_TRUE(anImage->Palettize());
            }
        }
        // Saved before TakePicture, which may empty the picture.
        const uint32_t* aDecoded = aPicture->mBits;
        // The reference image is made first, while the picture still holds its pixels.
        aCopied.SetPixels(aPicture->GetBits(), 3, 2, aCase.mCommit);
        aTaken.TakePicture(*aPicture, aCase.mCommit);

        EXPECT_EQ(PixelsOf(aTaken), PixelsOf(aCopied));
        // Index 6 follows the six pixels, so a taken buffer must already have room for the guard
        // word.
        EXPECT_EQ(aTaken.mBits[6], MEMORYCHECK_ID);
        EXPECT_EQ(aTaken.mWidth, 3);
        EXPECT_EQ(aTaken.mHeight, 2);
        EXPECT_EQ(aTaken.mHasTrans, aCopied.mHasTrans);
        EXPECT_EQ(aTaken.mHasAlpha, aCopied.mHasAlpha);
        EXPECT_EQ(aTaken.mBitsChanged, aCopied.mBitsChanged);
        EXPECT_EQ(aTaken.mBitsChangedCount, aCopied.mBitsChangedCount);
        EXPECT_EQ(aTaken.mColorTable, nullptr);
        EXPECT_EQ(aTaken.mColorIndices, nullptr);
        if (aCase.mSpareWord)
        {
            // The decoded buffer itself is adopted without a copy, and the picture is left empty.
            EXPECT_EQ(aTaken.mBits, aDecoded);
            EXPECT_EQ(aPicture->GetBits(), nullptr);
            EXPECT_EQ(aPicture->GetWidth(), 0);
        }
        else
        {
            // A lent buffer is copied; the picture keeps its pointer, and ReleaseBits yields
            // nothing.
            EXPECT_NE(aTaken.mBits, aLent.data());
            EXPECT_EQ(aPicture->GetBits(), aLent.data());
            EXPECT_EQ(aPicture->ReleaseBits(), nullptr);
            // Cleared before the picture is destroyed, because the buffer belongs to aLent.
            aPicture->mBits = nullptr; // lent, not owned
        }
    }
}
