// Golden-image comparison and the PNG reading and writing it needs, on
// libpng's simplified interface (BGRA bytes are 0xAARRGGBB words here).
#include "GoldenImage.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <png.h>
#include <sstream>

// Compares a picture with a stored PNG and writes PNGs, all through libpng's simplified interface.
// MatchesGolden finds the golden's path, then either rewrites the golden when an update is asked
// for, or reads it with ReadPng, checks the size and hands the pixels to PicturesMatch. After the
// empty-picture check, each failure writes the actual picture under the output folder, and a pixel
// mismatch also writes a difference picture, so the message can name both files. The assertion
// keeps BGRA bytes readable as 0xAARRGGBB words.
static_assert(std::endian::native == std::endian::little, "BGRA bytes make 0xAARRGGBB words");

namespace VornTest
{

namespace
{

// Shift 0 picks blue, 8 green, 16 red and 24 alpha.
int ChannelDifference(uint32_t theA, uint32_t theB, int theShift)
{
    return std::abs(int((theA >> theShift) & 0xFF) - int((theB >> theShift) & 0xFF));
}

// Alpha counts like a colour; e.g. 0xFF102030 against 0xFF12201A differs by 22 in blue, 0 in
// green, 2 in red and 0 in alpha, so the result is 22.
int PixelDifference(uint32_t theA, uint32_t theB)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, ChannelDifference(theA, theB, shift));
    return most;
}

// Any non-empty value except "0" turns on the update; unset, empty or "0" leaves the comparison
// on.
bool UpdateRequested()
{
    const char* value = std::getenv("VORN_UPDATE_GOLDEN");
    return value && *value && std::strcmp(value, "0") != 0;
}

std::string Hex(uint32_t theValue)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", theValue);
    return text;
}

}

// Begin-read fills in width and height only; setting the format to BGRA before finish-read makes
// libpng convert any stored format into that layout, with rows packed at width * 4 bytes.
bool ReadPng(const std::string& thePath, PngPicture& thePicture, std::string* theError)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, thePath.c_str()))
    {
        if (theError)
            *theError = image.message;
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), int(image.width * 4), nullptr))
    {
        if (theError)
            *theError = image.message;
        png_image_free(&image);
        return false;
    }
    thePicture.mWidth = int(image.width);
    thePicture.mHeight = int(image.height);
    thePicture.mPixels = std::move(pixels);
    return true;
}

bool WritePng(const std::string& thePath, int theWidth, int theHeight, const uint32_t* thePixels)
{
    std::error_code ignored;
    // A failure to make the folders is ignored here; the write below then fails and returns false.
    std::filesystem::create_directories(std::filesystem::path(thePath).parent_path(), ignored);
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(theWidth);
    image.height = png_uint_32(theHeight);
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, thePath.c_str(), 0, thePixels, theWidth * 4, nullptr) != 0;
}

std::string GoldenPath(const std::string& theName)
{
    const char* folder = std::getenv("VORN_GOLDEN_DIR");
    // A non-empty environment value wins over the built-in folder; the name "display/fill_565"
    // becomes <folder>/display/fill_565.png.
    return std::string(folder && *folder ? folder : VORN_GOLDEN_DIR) + "/" + theName + ".png";
}

std::string GoldenOutputPath(const std::string& theName, const char* theSuffix)
{
    const char* folder = std::getenv("VORN_GOLDEN_OUTPUT_DIR");
    std::string root = folder && *folder ? folder : std::string(VORN_BINARY_DIR) + "/test-output/golden";
    return root + "/" + theName + theSuffix + ".png";
}

::testing::AssertionResult PicturesMatch(int theWidth, int theHeight, const uint32_t* theExpected,
                                         const uint32_t* theActual, int theTolerance, double theShareAllowed)
{
    size_t count = size_t(theWidth) * size_t(theHeight);
    size_t off = 0;
    int worst = 0;
    // count stands for "no pixel off"; it is read only on failure, when at least one pixel is off,
    // so the index is valid there.
    size_t first = count;
    for (size_t i = 0; i < count; ++i)
    {
        int difference = PixelDifference(theExpected[i], theActual[i]);
        worst = std::max(worst, difference);
        if (difference > theTolerance)
        {
            if (off++ == 0)
                first = i;
        }
    }
    // With 10000 pixels and a share of 0.01, up to 100 pixels may be off; with share 0, only zero
    // off pixels passes.
    if (off == 0 || double(off) <= theShareAllowed * double(count))
        return ::testing::AssertionSuccess();
    std::ostringstream message;
    message << off << " of " << count << " pixels differ by more than " << theTolerance;
    if (theShareAllowed > 0)
        message << " (at most " << size_t(theShareAllowed * double(count)) << " may)";
    message
            << " (largest channel difference " << worst << "); first at (" << first % size_t(theWidth)
            << ", " << first / size_t(theWidth) << "): expected " << Hex(theExpected[first]) << ", got "
            << Hex(theActual[first]);
    return ::testing::AssertionFailure() << message.str();
}

::testing::AssertionResult MatchesGolden(const std::string& theName, int theWidth, int theHeight,
                                         const uint32_t* thePixels, int theTolerance, double theShareAllowed)
{
    std::string goldenPath = GoldenPath(theName);
    // Checked before the update branch, so an empty picture never becomes a golden.
    if (theWidth <= 0 || theHeight <= 0 || !thePixels)
        return ::testing::AssertionFailure() << "golden " << theName << ": empty picture";
    if (UpdateRequested())
    {
        if (!WritePng(goldenPath, theWidth, theHeight, thePixels))
            return ::testing::AssertionFailure() << "golden " << theName << ": cannot write " << goldenPath;
        return ::testing::AssertionSuccess() << "golden " << theName << " rewritten";
    }

    std::string actualPath = GoldenOutputPath(theName, ".actual");
    PngPicture golden;
    std::string error;
    if (!ReadPng(goldenPath, golden, &error))
    {
        // The write's own result is ignored; the message names the path either way.
        WritePng(actualPath, theWidth, theHeight, thePixels);
        return ::testing::AssertionFailure()
               << "golden " << theName << ": cannot read " << goldenPath << " (" << error
               << "); the picture is in " << actualPath << "; run with VORN_UPDATE_GOLDEN=1 to make it";
    }
    if (golden.mWidth != theWidth || golden.mHeight != theHeight)
    {
        WritePng(actualPath, theWidth, theHeight, thePixels);
        return ::testing::AssertionFailure() << "golden " << theName << ": size " << theWidth << " x "
                                             << theHeight << ", golden " << golden.mWidth << " x "
                                             << golden.mHeight << "; the picture is in " << actualPath;
    }
    ::testing::AssertionResult match =
        PicturesMatch(theWidth, theHeight, golden.mPixels.data(), thePixels, theTolerance, theShareAllowed);
    if (match)
        return match;

    std::vector<uint32_t> difference(golden.mPixels.size());
    for (size_t i = 0; i < difference.size(); ++i)
    {
        // Each colour channel shows the larger of its own and the alpha difference, times 4 and
        // capped at 255: a red difference of 10 with an alpha difference of 3 gives 40, and any
        // difference of 64 or more shows as 255. Alpha is always 255 so the file is viewable.
        uint32_t value = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8)
        {
            int channel = std::max(ChannelDifference(golden.mPixels[i], thePixels[i], shift),
                                   ChannelDifference(golden.mPixels[i], thePixels[i], 24));
            value |= uint32_t(std::min(255, channel * 4)) << shift;
        }
        difference[i] = value;
    }
    std::string differencePath = GoldenOutputPath(theName, ".diff");
    // The actual picture is written only after the comparison failed, never on a pass.
    WritePng(actualPath, theWidth, theHeight, thePixels);
    WritePng(differencePath, theWidth, theHeight, difference.data());
    return ::testing::AssertionFailure() << "golden " << theName << ": " << match.message() << "; actual "
                                         << actualPath << ", difference " << differencePath;
}

}
