// The golden-image helper of the test support library: PNG round trip,
// tolerance, the pictures written on a mismatch and the update switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/GoldenImage.h"
#include "support/ScratchFolder.h"

namespace
{

// Builds a theWidth by theHeight picture, row by row with no padding, in which each of the four
// bytes of a pixel is its own function of x and y: 255 - x in the top byte, x * 16, y * 16, then x
// ^ y. Neighbouring columns always differ in the top byte and neighbouring rows in the third, so a
// dropped, swapped or shifted channel or row shows up. The channels stay within 0 to 255 only
// while x and y stay small (x * 16 needs x <= 15).
std::vector<uint32_t> Gradient(int theWidth, int theHeight)
{
    // Casts to size_t before multiplying so the count is computed in size_t rather than in int.
    std::vector<uint32_t> pixels(size_t(theWidth) * theHeight);
    for (int y = 0; y < theHeight; ++y)
        for (int x = 0; x < theWidth; ++x)
            pixels[size_t(y) * theWidth + x] =
                (uint32_t(255 - x) << 24) | (uint32_t(x * 16) << 16) | (uint32_t(y * 16) << 8) | uint32_t(x ^ y);
    return pixels;
}

class GoldenImageTest : public testing::Test
{
protected:
    // Points the golden and output folders into the scratch folder, overwriting any outer value.
    // Clears the update switch so an environment that sets it cannot turn every failing comparison
    // into a write.
    void SetUp() override
    {
        setenv("VORN_GOLDEN_DIR", mFolder.Path("golden").c_str(), 1);
        setenv("VORN_GOLDEN_OUTPUT_DIR", mFolder.Path("out").c_str(), 1);
        unsetenv("VORN_UPDATE_GOLDEN");
    }
    // Unsets all three variables so later tests in the same process do not see this fixture's
    // scratch paths.
    void TearDown() override
    {
        unsetenv("VORN_GOLDEN_DIR");
        unsetenv("VORN_GOLDEN_OUTPUT_DIR");
        unsetenv("VORN_UPDATE_GOLDEN");
    }
    ScratchFolder mFolder;
};

TEST_F(GoldenImageTest, PngRoundTripKeepsEveryChannel)
{
    std::vector<uint32_t> pixels = Gradient(13, 7);
    std::string path = mFolder.Path("sub/pic.png");
    ASSERT_TRUE(VornTest::WritePng(path, 13, 7, pixels.data()));
    VornTest::PngPicture back;
    ASSERT_TRUE(VornTest::ReadPng(path, back));
    EXPECT_EQ(back.mWidth, 13);
    EXPECT_EQ(back.mHeight, 7);
    // The whole vector is compared, so all four bytes of every pixel, the top byte included, must
    // survive the write and read.
    EXPECT_EQ(back.mPixels, pixels);
    std::string error;
    // A failed read returns false and fills the optional error string.
    EXPECT_FALSE(VornTest::ReadPng(mFolder.Path("missing.png"), back, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(GoldenImageTest, ToleranceIsPerChannelIncludingAlpha)
{
    std::vector<uint32_t> expected = Gradient(8, 8);
    // mXor flips bits in one pixel of the copy. mMatch is the expected result at mTolerance.
    struct Case { const char* mName; uint32_t mXor; int mTolerance; bool mMatch; };
    const Case cases[] = {
        {"same", 0, 0, true},
        {"blue off by 1, exact", 0x00000001, 0, false},
        {"blue off by 1, tolerance 1", 0x00000001, 1, true},
        {"alpha off by 2, tolerance 1", 0x02000000, 1, false},
        {"red off by 4, tolerance 4", 0x00040000, 4, true},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.mName);
        std::vector<uint32_t> actual = expected;
        // Index 9 is (1, 1) in the 8-wide picture. Its top byte 0xFE becomes 0xFC under
        // 0x02000000, a change of 2. Its second byte 0x10 becomes 0x14, a change of 4, which
        // tolerance 4 still accepts, so the tolerance bound is inclusive.
        actual[9] ^= row.mXor;
        EXPECT_EQ(bool(VornTest::PicturesMatch(8, 8, expected.data(), actual.data(), row.mTolerance)), row.mMatch);
    }
}

TEST_F(GoldenImageTest, AShareOfThePixelsMayDifferByMore)
{
    // Four of the 64 pixels off by 24 to 40 in green: 1/16 of the picture.
    std::vector<uint32_t> expected = Gradient(8, 8);
    std::vector<uint32_t> actual = expected;
    for (int i : {3, 17, 40, 63})
        actual[size_t(i)] ^= 0x00002800;
    struct Case { const char* mName; int mTolerance; double mShare; bool mMatch; };
    // At tolerance 8 all four pixels are out. A share of 1/16 admits exactly 4 of 64, so the share
    // bound is inclusive, while 3/64 admits too few. Tolerance 40 covers the largest change, so no
    // share is needed.
    const Case cases[] = {
        {"no share", 8, 0.0, false},
        {"one in sixteen allowed", 8, 1.0 / 16, true},
        {"three of 64 allowed", 8, 3.0 / 64, false},
        {"within the tolerance anyway", 40, 0.0, true},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.mName);
        EXPECT_EQ(bool(VornTest::PicturesMatch(8, 8, expected.data(), actual.data(), row.mTolerance, row.mShare)),
                  row.mMatch);
    }
}

TEST_F(GoldenImageTest, MismatchWritesActualAndDifference)
{
    std::vector<uint32_t> pixels = Gradient(6, 5);
    // The golden is written directly through GoldenPath, so the next call has a picture to compare
    // against.
    ASSERT_TRUE(VornTest::WritePng(VornTest::GoldenPath("set/pic"), 6, 5, pixels.data()));
    EXPECT_TRUE(VornTest::MatchesGolden("set/pic", 6, 5, pixels.data()));
    // An exact match leaves no .actual file behind.
    EXPECT_FALSE(std::filesystem::exists(VornTest::GoldenOutputPath("set/pic", ".actual")));

    std::vector<uint32_t> changed = pixels;
    // Index 7 is (1, 1) in the 6-wide picture, which is why the message must name that position.
    changed[7] = 0xFF000000;
    testing::AssertionResult result = VornTest::MatchesGolden("set/pic", 6, 5, changed.data());
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("(1, 1)"), std::string::npos) << result.message();
    VornTest::PngPicture actual, difference;
    ASSERT_TRUE(VornTest::ReadPng(VornTest::GoldenOutputPath("set/pic", ".actual"), actual));
    ASSERT_TRUE(VornTest::ReadPng(VornTest::GoldenOutputPath("set/pic", ".diff"), difference));
    EXPECT_EQ(actual.mPixels, changed);
    // Unchanged pixel 0 reads 0xFF000000 in the difference picture; changed pixel 7 reads some
    // other value.
    EXPECT_EQ(difference.mPixels[0], 0xFF000000u);
    EXPECT_NE(difference.mPixels[7], 0xFF000000u);

    // A different size is a mismatch too, never a read past the golden.
    EXPECT_FALSE(VornTest::MatchesGolden("set/pic", 5, 6, pixels.data()));
}

TEST_F(GoldenImageTest, MissingGoldenFailsAndUpdateSwitchWritesIt)
{
    std::vector<uint32_t> pixels = Gradient(4, 4);
    // Without a golden the comparison fails, but the actual picture is still written to the output
    // folder.
    EXPECT_FALSE(VornTest::MatchesGolden("new/pic", 4, 4, pixels.data()));
    EXPECT_TRUE(std::filesystem::exists(VornTest::GoldenOutputPath("new/pic", ".actual")));

    setenv("VORN_UPDATE_GOLDEN", "1", 1);
    // With the switch set, the call succeeds. The unswitched call after it succeeds too, which
    // shows the golden was written.
    EXPECT_TRUE(VornTest::MatchesGolden("new/pic", 4, 4, pixels.data()));
    unsetenv("VORN_UPDATE_GOLDEN");
    EXPECT_TRUE(VornTest::MatchesGolden("new/pic", 4, 4, pixels.data()));
}

}
