// Loading pictures by path: the extension search, the alpha-file convention,
// reading from the archive, and the PNG and JPEG writers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "framework/core/Common.h"
#include "framework/core/PakInterface.h"
#include "framework/core/PakWriter.h"
#include "framework/graphics/ImageLib.h"
#include "ImageLibTestUtil.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace Vorn;
using namespace ImageLibTest;

namespace
{

using ImagePtr = std::unique_ptr<ImageLib::Image>;

// Fills a new image by calling thePixel for every position and storing the word at y * width + x,
// the row-major order that Pixels and the index arithmetic in the tests also assume.
ImagePtr MakePicture(int theWidth, int theHeight, uint32_t (*thePixel)(int x, int y))
{
    ImagePtr image(ImageLib::CreateImage(theWidth, theHeight));
    for (int y = 0; y < theHeight; ++y)
        for (int x = 0; x < theWidth; ++x)
            image->GetBits()[size_t(y) * theWidth + x] = thePixel(x, y);
    return image;
}

uint32_t ColorPixel(int x, int y)
{
    // Alpha is always 0xFF, red is x * 30, green y * 40 and blue 0x55, so (2, 1) gives 0xFF3C2855.
    // The bytes stay in range for the pictures whose pixels are compared exactly, up to 6 by 5.
    return 0xFF000000 | uint32_t(x * 30) << 16 | uint32_t(y * 40) << 8 | 0x55;
}

// A grey mask whose blue byte differs from its red and green.
uint32_t MaskPixel(int x, int y)
{
    // Blue is x * 20 + y, the value the alpha tests expect as each pixel's alpha, for example 21
    // at (1, 1); alpha stays 0xFF.
    return 0xFF000000 | 0x777700 | uint32_t(x * 20 + y);
}

// Copies width * height words so that two whole pictures can be compared with a single EXPECT_EQ
// on vectors.
std::vector<uint32_t> Pixels(const ImageLib::Image& theImage)
{
    return std::vector<uint32_t>(theImage.GetBits(),
                                 theImage.GetBits() + size_t(theImage.GetWidth()) * theImage.GetHeight());
}

// A 32-bit top-down TGA of the picture (exact, unlike JPEG).
Bytes TgaOf(const ImageLib::Image& theImage)
{
    // Image type 2 is uncompressed true-colour and descriptor 0x28 declares eight alpha bits with
    // a top-left origin, so the stored words come back in the picture's own order with every byte
    // intact.
    return MakeTga({.mWidth = theImage.GetWidth(), .mHeight = theImage.GetHeight(), .mBitsPerPixel = 32,
                    .mDescriptor = 0x28, .mImageType = 2, .mId = {}, .mColorMapLength = 0},
                   Pixels(theImage));
}

// Counts the process's open descriptors through the Linux /proc listing. The iterator holds one of
// its own while counting, but it does so in every call, so two counts can still be compared.
size_t OpenFileCount()
{
    size_t count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Each test gets a new fixture, so mFolder is a fresh empty folder removed when the test ends, and
// the J2K module is loaded before any reader call.
class ImageLibLoad : public testing::Test
{
protected:
    void SetUp() override { ImageLib::LoadJ2KModule(); }

    // ASSERT_TRUE in a helper returns only from the helper, so a failed write records the failure
    // while the calling test keeps running.
    void WritePng(const std::string& theName, const ImagePtr& theImage)
    {
        ASSERT_TRUE(ImageLib::WritePng(mFolder / theName, *theImage));
    }

    TempFolder mFolder;
};

} // namespace

TEST_F(ImageLibLoad, TriesEveryExtensionInOrderWhenThePathHasNone)
{
    ImagePtr color = MakePicture(4, 3, ColorPixel);
    ImagePtr other = MakePicture(4, 3, MaskPixel);
    // The two files hold different pictures of the same size, so the pixels show which extension
    // the search picked.
    WritePng("rock.png", other);
    ASSERT_TRUE(WriteBytes(mFolder / "rock.tga", TgaOf(*color)));

    // ".tga" comes before ".png".
    ImagePtr image(ImageLib::GetImage(mFolder / "rock", false));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), Pixels(*color));

    // A broken file of an earlier extension falls through to the next.
    ASSERT_TRUE(WriteBytes(mFolder / "rock.tga", {1, 2, 3}));
    image.reset(ImageLib::GetImage(mFolder / "rock", false));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), Pixels(*other));

    // A dot in a folder name is no extension.
    std::filesystem::create_directories(mFolder.Path() / "data.v2");
    // Two palette entries and indices 0 and 1; 2 is the smallest LZW code size GIF allows. The
    // expected word is entry 1 with alpha 0xFF.
    ASSERT_TRUE(WriteBytes(mFolder / "data.v2/rock.gif",
                           MakeGif({.mWidth = 2, .mHeight = 1, .mGlobalTable = {0x102030, 0x405060},
                                    .mLocalTable = {}, .mTransparent = -1, .mInterlaced = false, .mMinCodeSize = 2,
                                    .mDeferClear = false, .mBeforeImage = {}},
                                   {0, 1})));
    // If the last dot of the whole path were taken as the extension, ".v2/rock" would be chosen
    // and no file found.
    image.reset(ImageLib::GetImage(mFolder / "data.v2/rock", false));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBits()[1], 0xFF405060u);
}

TEST_F(ImageLibLoad, AnExtensionChoosesItsReaderAlone)
{
    ImagePtr color = MakePicture(4, 3, ColorPixel);
    ASSERT_TRUE(WriteBytes(mFolder / "rock.tga", TgaOf(*color)));

    // Only the PNG reader is asked, with the table's spelling; there is no PNG.
    EXPECT_EQ(ImagePtr(ImageLib::GetImage(mFolder / "rock.PNG", false)), nullptr);
    // Once rock.png exists the uppercase request finds it, so the extension is matched regardless
    // of case. The valid rock.tga beside it was never tried.
    WritePng("rock.png", color);
    ImagePtr image(ImageLib::GetImage(mFolder / "rock.PNG", false));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), Pixels(*color));

    // Extensions outside the table try nothing.
    ASSERT_TRUE(WriteBytes(mFolder / "rock.bmp", TgaOf(*color)));
    EXPECT_EQ(ImagePtr(ImageLib::GetImage(mFolder / "rock.bmp", false)), nullptr);
    // With no picture and no mask, asking for alpha still gives null rather than an empty image.
    EXPECT_EQ(ImagePtr(ImageLib::GetImage(mFolder / "missing", true)), nullptr);
}

TEST_F(ImageLibLoad, AlphaFileGivesTheColourPictureItsBlueByteAsAlpha)
{
    ImagePtr color = MakePicture(5, 4, ColorPixel);
    ImagePtr mask = MakePicture(5, 4, MaskPixel);
    WritePng("rock.png", color);
    WritePng("_rock.png", mask);

    // Both the bare name and the name with its extension lead to the mask _rock.png, which is
    // formed by putting an underscore before the file name.
    for (const std::string& path : {mFolder / "rock", mFolder / "rock.png"})
    {
        SCOPED_TRACE(path);
        ImagePtr image(ImageLib::GetImage(path, true));
        ASSERT_NE(image, nullptr);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(image->GetBits()[y * 5 + x], (ColorPixel(x, y) & 0xFFFFFF) | uint32_t(x * 20 + y) << 24);
    }

    // Backslash separators: the mask is looked for beside the picture too.
    ImagePtr image(ImageLib::GetImage(mFolder.Path().string() + "\\rock", true));
    ASSERT_NE(image, nullptr);
    // Index 6 in a picture five wide is (1, 1), whose mask blue byte is 21.
    EXPECT_EQ(image->GetBits()[6] >> 24, uint32_t(1 * 20 + 1));

    // Without lookForAlpha the mask is not read.
    image.reset(ImageLib::GetImage(mFolder / "rock", false));
    // Alpha included, the pixels equal the colour picture's own opaque ones.
    EXPECT_EQ(Pixels(*image), Pixels(*color));
}

TEST_F(ImageLibLoad, MaskOfAnotherSizeIsIgnored)
{
    ImagePtr color = MakePicture(5, 4, ColorPixel);
    WritePng("rock.png", color);
    // The mask has 20 pixels like the picture but a different shape, so only a check of both
    // dimensions can refuse it. The picture then loads unchanged.
    WritePng("_rock.png", MakePicture(4, 5, MaskPixel));
    ImagePtr image(ImageLib::GetImage(mFolder / "rock", true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), Pixels(*color));
}

TEST_F(ImageLibLoad, AlphaFileAloneGivesAPictureOfTheAlphaColour)
{
    // The second place a mask is looked for: the path followed by "_".
    ImagePtr mask = MakePicture(3, 2, MaskPixel);
    // Only rock_.jpg exists, so the result takes its size from the mask. Its grey 0x80 becomes
    // alpha, within 2 to allow for JPEG's loss, and the colour is 0xFFFFFF, the value
    // gAlphaImageColor is restored to below.
    ASSERT_TRUE(ImageLib::WriteJpeg(mFolder / "rock_.jpg", *MakePicture(3, 2, [](int, int) { return 0xFF808080u; })));
    ImagePtr image(ImageLib::GetImage(mFolder / "rock", true));
    ASSERT_NE(image, nullptr);
    for (uint32_t pixel : Pixels(*image))
    {
        EXPECT_EQ(pixel & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_NEAR(int(pixel >> 24), 0x80, 2);
    }

    // A loader may set the colour for one load.
    ASSERT_TRUE(WriteBytes(mFolder / "_gem.tga", TgaOf(*mask)));
    // gAlphaImageColor is global. It is set back right after the load, before any assertion can
    // end the test, so later tests see 0xFFFFFF.
    gAlphaImageColor = 0x123456;
    image.reset(ImageLib::GetImage(mFolder / "gem", true));
    gAlphaImageColor = 0xFFFFFF;
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image->GetBits()[y * 3 + x], 0x123456u | uint32_t(x * 20 + y) << 24);
}

TEST_F(ImageLibLoad, ReadersLeaveNoFileOpen)
{
    ImagePtr color = MakePicture(8, 8, ColorPixel);
    WritePng("good.png", color);
    ASSERT_TRUE(ImageLib::WriteJpeg(mFolder / "good.jpg", *color));
    // Every broken file holds the same nine bytes, which borrow from the JPEG, PNG and GIF
    // signatures. Each reader therefore opens a file and then fails on its content.
    const char* broken[] = {"bad.tga", "bad.jpg", "bad.png", "bad.gif", "bad.j2k", "bad.jp2"};
    for (const char* name : broken)
        ASSERT_TRUE(WriteBytes(mFolder / name, {0xFF, 0xD8, 0x89, 'P', 'N', 'G', 'G', 'I', 'F'}));

    // The count is taken after the files are written, so only descriptors left behind by the
    // readers can change it.
    size_t before = OpenFileCount();
    // Each round makes two good loads and six failing ones. A reader that kept even one descriptor
    // per call would raise the count by twenty.
    for (int round = 0; round < 20; ++round)
    {
        EXPECT_NE(ImagePtr(ImageLib::LoadPng(mFolder / "good.png")), nullptr);
        EXPECT_NE(ImagePtr(ImageLib::LoadJpeg(mFolder / "good.jpg")), nullptr);
        EXPECT_EQ(ImagePtr(ImageLib::LoadTga(mFolder / "bad.tga")), nullptr);
        EXPECT_EQ(ImagePtr(ImageLib::LoadJpeg(mFolder / "bad.jpg")), nullptr);
        EXPECT_EQ(ImagePtr(ImageLib::LoadPng(mFolder / "bad.png")), nullptr);
        EXPECT_EQ(ImagePtr(ImageLib::LoadGif(mFolder / "bad.gif")), nullptr);
        EXPECT_EQ(ImagePtr(ImageLib::LoadJ2K(mFolder / "bad.j2k")), nullptr);
        EXPECT_EQ(ImagePtr(ImageLib::LoadJ2K(mFolder / "bad.jp2")), nullptr);
    }
    EXPECT_EQ(OpenFileCount(), before);
}

TEST_F(ImageLibLoad, EveryReaderFindsItsFileInTheArchive)
{
    ImagePtr color = MakePicture(6, 5, ColorPixel);
    ImagePtr mask = MakePicture(6, 5, MaskPixel);
    ASSERT_TRUE(ImageLib::WritePng(mFolder / "color.png", *color));
    ASSERT_TRUE(ImageLib::WritePng(mFolder / "mask.png", *mask));
    ASSERT_TRUE(ImageLib::WriteJpeg(mFolder / "color.jpg", *color));

    // Three disk files and four in-memory ones are stored under imagelib_pak/. The archive is then
    // written to the temp folder and added to the global archive interface, which the test
    // requires to exist.
    PakWriter writer;
    ASSERT_TRUE(writer.AddDiskFile(mFolder / "color.png", "imagelib_pak/rock.png"));
    ASSERT_TRUE(writer.AddDiskFile(mFolder / "mask.png", "imagelib_pak/_rock.png"));
    ASSERT_TRUE(writer.AddDiskFile(mFolder / "color.jpg", "imagelib_pak/photo.jpg"));
    ASSERT_TRUE(writer.AddFile("imagelib_pak/shell.tga", TgaOf(*color)));
    ASSERT_TRUE(writer.AddFile("imagelib_pak/fish.gif",
                               MakeGif({.mWidth = 2, .mHeight = 1, .mGlobalTable = {0x102030, 0x405060},
                                        .mLocalTable = {}, .mTransparent = 1, .mInterlaced = false,
                                        .mMinCodeSize = 2, .mDeferClear = false, .mBeforeImage = {}},
                                       {0, 1})));
    ASSERT_TRUE(writer.AddFile("imagelib_pak/wave.jp2",
                               MakeJ2k(6, 5, 3, true, [](int x, int y, int c) { return unsigned(x * 10 + y + c); })));
    // Only the eight-byte PNG signature and two zero bytes: the file ends before its first chunk
    // and must load as null.
    ASSERT_TRUE(writer.AddFile("imagelib_pak/short.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}));
    ASSERT_TRUE(writer.Write(mFolder / "images.pak"));
    ASSERT_NE(gPakInterface, nullptr);
    ASSERT_TRUE(gPakInterface->AddArchive(mFolder / "images.pak"));

    // None of these names exists on the disk.
    ImagePtr image(ImageLib::GetImage("imagelib_pak/rock", true));
    ASSERT_NE(image, nullptr);
    // The mask inside the archive is found by the same underscore rule as on disk, so alpha again
    // comes from its blue byte.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(image->GetBits()[y * 6 + x], (ColorPixel(x, y) & 0xFFFFFF) | uint32_t(x * 20 + y) << 24);

    // Uppercase letters and a backslash still find imagelib_pak/shell.tga, so archive names match
    // regardless of case and separator style.
    image.reset(ImageLib::GetImage("IMAGELIB_PAK\\Shell.TGA", false));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), Pixels(*color));

    image.reset(ImageLib::GetImage("imagelib_pak/photo", false));
    ASSERT_NE(image, nullptr);
    // JPEG is lossy, so only the width is checked.
    EXPECT_EQ(image->GetWidth(), 6);

    image.reset(ImageLib::GetImage("imagelib_pak/fish", false));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0xFF102030u);
    // Index 1 is the transparent entry, which reads as a word of zero, colour included.
    EXPECT_EQ(image->GetBits()[1], 0u);

    image.reset(ImageLib::GetImage("imagelib_pak/wave", false));
    ASSERT_NE(image, nullptr);
    // Index 7 in a picture six wide is (1, 1). Its samples x * 10 + y + c are 11, 12 and 13, and
    // with three components alpha is 0xFF.
    EXPECT_EQ(image->GetBits()[7], 0xFF000000 | 11u << 16 | 12u << 8 | 13u);

    EXPECT_EQ(ImagePtr(ImageLib::GetImage("imagelib_pak/short.png", false)), nullptr);
}

TEST_F(ImageLibLoad, PngWriterRoundTripsEveryByte)
{
    // Multiplying by 0x01030507 spreads each value over all four bytes, alpha included, so the PNG
    // writer must keep every channel exactly.
    ImagePtr picture = MakePicture(7, 3, [](int x, int y) { return uint32_t(x * 0x25 + y) * 0x01030507u; });
    ASSERT_TRUE(ImageLib::WritePng(mFolder / "out.png", *picture));
    ImagePtr back(ImageLib::LoadPng(mFolder / "out.png"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Pixels(*back), Pixels(*picture));

    // The wide form takes a UTF-16 path.
    std::wstring wide = StringToWString(mFolder / "") + L"\u00E9t\u00E9.png";
    ASSERT_TRUE(ImageLib::WritePngW(wide, *picture));
    // The file is read back through the narrow loader with the converted path, so both forms must
    // name the same file.
    back.reset(ImageLib::LoadPng(WStringToString(wide)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Pixels(*back), Pixels(*picture));
}

TEST_F(ImageLibLoad, JpegWriterDropsAlphaAndKeepsTheColours)
{
    // Alpha 0x20 is given to check that the JPEG writer drops it; the tolerance of 3 below absorbs
    // JPEG's rounding of the colour.
    ImagePtr picture = MakePicture(16, 16, [](int, int) { return 0x20C08040u; });
    ASSERT_TRUE(ImageLib::WriteJpeg(mFolder / "out.jpg", *picture));
    ImagePtr back(ImageLib::LoadJpeg(mFolder / "out.jpg"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetWidth(), 16);
    for (uint32_t pixel : Pixels(*back))
    {
        EXPECT_EQ(pixel >> 24, 0xFFu);
        EXPECT_NEAR(int((pixel >> 16) & 0xFF), 0xC0, 3);
        EXPECT_NEAR(int((pixel >> 8) & 0xFF), 0x80, 3);
        EXPECT_NEAR(int(pixel & 0xFF), 0x40, 3);
    }
}

TEST_F(ImageLibLoad, WritersReportFailure)
{
    ImagePtr picture = MakePicture(2, 2, ColorPixel);
    // Nothing creates these folders, so each writer must fail to open its file and return false.
    std::string missing = mFolder / "no/such/folder/out";
    EXPECT_FALSE(ImageLib::WritePng(missing + ".png", *picture));
    EXPECT_FALSE(ImageLib::WriteJpeg(missing + ".jpg", *picture));
    EXPECT_FALSE(ImageLib::WritePngW(StringToWString(missing) + L".png", *picture));

    ImageLib::Image empty;
    // Both writers refuse a default-constructed image, and the PNG writer must not leave a file
    // behind.
    EXPECT_FALSE(ImageLib::WritePng(mFolder / "empty.png", empty));
    EXPECT_FALSE(ImageLib::WriteJpeg(mFolder / "empty.jpg", empty));
    EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / "empty.png"));

    // A device that refuses writes: the failure shows and nothing is claimed.
    if (std::filesystem::exists("/dev/full"))
    {
        EXPECT_FALSE(ImageLib::WritePng("/dev/full", *MakePicture(64, 64, ColorPixel)));
        EXPECT_FALSE(ImageLib::WriteJpeg("/dev/full", *MakePicture(64, 64, ColorPixel)));
    }
}

TEST(ImageLibImage, CreateRefusesSizesPastTheLimits)
{
    // Zero and negative sides are refused, and so is one past kMaxImageSide. A square of
    // kMaxImageSide on each side is refused too, so the area is limited as well as each side.
    EXPECT_EQ(ImagePtr(ImageLib::CreateImage(0, 5)), nullptr);
    EXPECT_EQ(ImagePtr(ImageLib::CreateImage(5, -1)), nullptr);
    EXPECT_EQ(ImagePtr(ImageLib::CreateImage(ImageLib::kMaxImageSide + 1, 1)), nullptr);
    EXPECT_EQ(ImagePtr(ImageLib::CreateImage(ImageLib::kMaxImageSide, ImageLib::kMaxImageSide)), nullptr);
    ImagePtr image(ImageLib::CreateImage(3, 2));
    ASSERT_NE(image, nullptr);
    // A new image starts with every pixel zero.
    EXPECT_EQ(Pixels(*image), std::vector<uint32_t>(6, 0));
}
