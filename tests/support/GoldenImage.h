#pragma once
// Golden-image checks for picture tests: a picture (width, height, 32-bit
// 0xAARRGGBB pixels, rows packed) is compared with a PNG in tests/golden/.
//
//   EXPECT_TRUE(VornTest::MatchesGolden("display/fill_565", w, h, pixels));
//   EXPECT_TRUE(VornTest::MatchesGolden("display/scene_gl", w, h, pixels, 3));
//
// The tolerance is the largest difference allowed in any one channel (alpha
// included) of any pixel; 0 asks for the same pixels. A share above 0 lets
// that share of the pixels (0.01: one in a hundred) differ by more. On a mismatch the
// actual picture and a difference picture (black where equal, the scaled
// absolute difference elsewhere, alpha 255) are written under the build
// folder, in test-output/golden/<name>.actual.png and <name>.diff.png, and the
// failure message names them. VORN_UPDATE_GOLDEN=1 in the environment writes
// the picture as the new golden instead and passes; a missing golden fails
// and says how to make it. VORN_GOLDEN_DIR and VORN_GOLDEN_OUTPUT_DIR in the
// environment move the two folders (the helper's own tests use them).
//
// The helper knows nothing of the framework's images: anything with
// GetWidth(), GetHeight() and GetPixels() returning 0xAARRGGBB words (a
// MemoryImage) goes through the template overload.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace VornTest
{

struct PngPicture
{
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mPixels;   // 0xAARRGGBB, rows packed
};

// Reads any PNG into 0xAARRGGBB pixels; false (and theError set) on failure.
bool ReadPng(const std::string& thePath, PngPicture& thePicture, std::string* theError = nullptr);
// Writes pixels as an RGBA PNG, making the folders on the way; false on failure.
bool WritePng(const std::string& thePath, int theWidth, int theHeight, const uint32_t* thePixels);

// Where a golden and the mismatch pictures of a name live.
std::string GoldenPath(const std::string& theName);
std::string GoldenOutputPath(const std::string& theName, const char* theSuffix);

::testing::AssertionResult MatchesGolden(const std::string& theName, int theWidth, int theHeight,
                                         const uint32_t* thePixels, int theTolerance = 0,
                                         double theShareAllowed = 0.0);

template<class Picture>
::testing::AssertionResult MatchesGolden(const std::string& theName, Picture& thePicture, int theTolerance = 0)
{
    const uint32_t* pixels = thePicture.GetPixels();
    if (!pixels)
        return ::testing::AssertionFailure() << "golden " << theName << ": the picture has no pixels";
    return MatchesGolden(theName, thePicture.GetWidth(), thePicture.GetHeight(), pixels, theTolerance);
}

// Compares two pictures of the same size; the message gives the number of
// pixels off, the largest channel difference and the first pixel off.
::testing::AssertionResult PicturesMatch(int theWidth, int theHeight, const uint32_t* theExpected,
                                         const uint32_t* theActual, int theTolerance = 0,
                                         double theShareAllowed = 0.0);

}
