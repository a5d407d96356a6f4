// The image cache: keys, the fallback and the remembered failures under two
// threads, side files, and the pixel operations.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "framework/graphics/MemoryImage.h"
#include "game/app/ImageCache.h"
#include "game/app/XmlNode.h"

namespace
{

using namespace Vorn;

// Splits the ARGB word into its alpha, red, green and blue bytes for FillImage. The caller owns
// the returned image: the cache for loaded ones, a unique_ptr in the pixel test.
MemoryImage* MakeImage(int w, int h, uint32_t theArgb)
{
    auto* anImage = new MemoryImage();
    anImage->Create(w, h);
    FillImage(anImage, theArgb >> 24, (theArgb >> 16) & 0xFF, (theArgb >> 8) & 0xFF, theArgb & 0xFF);
    return anImage;
}

// A cache over a table of known images and side files, counting the calls.
class ImageCacheTest : public testing::Test
{
protected:
    // The loader counts each call, records the key it was given, and returns null for keys not in
    // mSizes, which makes an image missing. The side-file reader parses the text stored under the
    // exact path, or returns null.
    ImageCacheTest()
        : mCache(
              [this](const std::string& theKey) -> Image* {
                  mLoads++;
                  mLoadedKeys.push_back(theKey);
                  auto it = mSizes.find(theKey);
                  if (it == mSizes.end())
                      return nullptr;
                  return MakeImage(it->second.first, it->second.second, mColors[theKey]);
              },
              [this](const std::string& thePath) -> std::unique_ptr<CXmlNode> {
                  mSideReads++;
                  auto it = mSideFiles.find(thePath);
                  return it == mSideFiles.end() ? nullptr : ParseXmlText(it->second.data(), it->second.size());
              })
    {
        // Keys use backslashes and no extension because the cache normalizes every path to that
        // form before calling the loader.
        mSizes["images\\no_image"] = {8, 8};
        mSizes["images\\hud\\line_left"] = {4, 2};
        mSizes["images\\sheet"] = {8, 4};
        mSizes["images\\mask"] = {8, 4};
        mSizes["images\\small_mask"] = {2, 2};
        mColors["images\\sheet"] = 0xC8102030;
        mColors["images\\mask"] = 0xFF3C5A78; // grey (60 + 90 + 120) / 3 = 90
        // The fallback is loaded through the cache itself, so every test starts with one load and
        // one entry, which the later counts include.
        mCache.SetFallback(mCache.GetImage("images/no_image", false));
    }

    std::atomic<int> mLoads{0};
    std::atomic<int> mSideReads{0};
    std::vector<std::string> mLoadedKeys;
    std::map<std::string, std::pair<int, int>> mSizes;
    std::map<std::string, uint32_t> mColors;
    std::map<std::string, std::string> mSideFiles;
    CImageCache mCache;
};

TEST_F(ImageCacheTest, OnePathSpelledManyWaysIsOneEntry)
{
    // Slashes of either kind and any extension normalize to one key, so all four spellings hit the
    // single entry loaded here.
    Image* a = mCache.GetImage("images/hud/line_left.png", false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(mCache.GetImage("images/hud/line_left", false), a);
    EXPECT_EQ(mCache.GetImage("images\\hud\\line_left", false), a);
    EXPECT_EQ(mCache.GetImage("images\\hud/line_left.jpg", false), a);
    EXPECT_EQ(mLoads, 2); // no_image and line_left
    EXPECT_EQ(mLoadedKeys.back(), "images\\hud\\line_left");
    EXPECT_EQ(mCache.GetCount(), 2);
    // Each image the cache loads comes back with bit 8 of mD3DFlags set.
    EXPECT_EQ(static_cast<MemoryImage*>(a)->mD3DFlags & 8, 8u);
    // Letter case matters: another entry (whose load fails here).
    EXPECT_EQ(mCache.GetImage("Images/HUD/line_left", false), nullptr);
    // A dot inside a folder name is not taken as an extension. The side-file path keeps its
    // forward slashes and only swaps the extension for ".xml".
    EXPECT_EQ(CImageCache::KeyOf("a.b/c"), "a.b\\c");
    EXPECT_EQ(CImageCache::SideFilePathOf("images/a.png"), "images/a.xml");
}

// Two threads ask for 20 missing names and one present name. A failed load is remembered, so it is
// not retried, and it gives the fallback when asked for one and null otherwise.
TEST_F(ImageCacheTest, MissingImageGivesTheFallbackAndIsTriedOnceAcrossThreads)
{
    Image* aFallback = mCache.GetFallback();
    ASSERT_NE(aFallback, nullptr);
    std::atomic<int> aWrong{0};
    auto aWorker = [&] {
        for (int i = 0; i < 2000; i++)
        {
            if (mCache.GetImage("images/missing_" + std::to_string(i % 20), true) != aFallback)
                aWrong++;
            if (mCache.GetImage("images/missing_" + std::to_string(i % 20), false) != nullptr)
                aWrong++;
            if (mCache.GetImage("images/hud/line_left", true) == aFallback)
                aWrong++;
        }
    };
    std::thread aLoadingThread(aWorker);
    aWorker();
    aLoadingThread.join();
    EXPECT_EQ(aWrong, 0);
    // no_image, line_left once or twice (both threads may race), each missing name once or twice.
    EXPECT_LE(mLoads, 1 + 2 + 2 * 20);
    EXPECT_GE(mLoads, 1 + 1 + 20);
    // Remembered failures do not count as entries, so only no_image and line_left are counted.
    EXPECT_EQ(mCache.GetCount(), 2);
}

TEST_F(ImageCacheTest, NoFallbackWhenNoImageIsMissing)
{
    // Without a fallback, even a request that asks for one gets null.
    mCache.SetFallback(nullptr);
    EXPECT_EQ(mCache.GetImage("images/missing", true), nullptr);
}

TEST_F(ImageCacheTest, SideFileSetsGridDelayAndAlphaOnce)
{
    mSideFiles["images/sheet.xml"] = "<image cols=\"4\" rows=\"2\" frame_delay=\"0.25\" alpha_from=\"images/mask\"/>";
    Image* aSheet = mCache.GetImage("images/sheet.png", false);
    ASSERT_NE(aSheet, nullptr);
    EXPECT_EQ(aSheet->mNumCols, 4);
    EXPECT_EQ(aSheet->mNumRows, 2);
    EXPECT_FLOAT_EQ(aSheet->mFrameDelay, 0.25f);
    uint32_t aPixel = 0;
    ASSERT_TRUE(GetImagePixel(aSheet, 7, 3, aPixel));
    // The mask's grey 90 scales the sheet's alpha 0xC8: 90 * 200 / 255 = 70, while the colour
    // 0x102030 stays.
    EXPECT_EQ(aPixel, (90u * 0xC8 / 255) << 24 | 0x102030u);
    int aReads = mSideReads;
    // The same entry spelled without its extension does not read the side file again.
    mCache.GetImage("images/sheet", false);
    EXPECT_EQ(mSideReads, aReads);
}

TEST_F(ImageCacheTest, SideFileEdgeCases)
{
    struct Case
    {
        const char* mName;
        const char* mSide;
        int mCols;
        int mRows;
        uint32_t mAlpha;
    } aCases[] = {
        {"mask of another size", "<i alpha_from=\"images/small_mask\"/>", 1, 1, 0xC8},
        {"missing mask: the fallback, another size", "<i alpha_from=\"images/nothing\"/>", 1, 1, 0xC8},
        {"mask is the image itself", "<i alpha_from=\"images/sheet\"/>", 1, 1, 0xC8 * ((0x10 + 0x20 + 0x30) / 3) / 255},
        {"zero and negative grid", "<i cols=\"0\" rows=\"-3\"/>", 1, 1, 0xC8},
        {"malformed side file", "<i cols=\"4\"", 1, 1, 0xC8},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        // Each case gets a fresh cache, because a side file is read only once per entry.
        CImageCache aCache(
            [this](const std::string& theKey) -> Image* {
                auto it = mSizes.find(theKey);
                return it == mSizes.end() ? nullptr : MakeImage(it->second.first, it->second.second, mColors[theKey]);
            },
            [&aCase](const std::string& thePath) -> std::unique_ptr<CXmlNode> {
                std::string aText = aCase.mSide;
                return thePath == "images/sheet.xml" ? ParseXmlText(aText.data(), aText.size()) : nullptr;
            });
        aCache.SetFallback(aCache.GetImage("images/no_image", false));
        Image* anImage = aCache.GetImage("images/sheet", false);
        ASSERT_NE(anImage, nullptr);
        EXPECT_EQ(anImage->mNumCols, aCase.mCols);
        EXPECT_EQ(anImage->mNumRows, aCase.mRows);
        uint32_t aPixel = 0;
        GetImagePixel(anImage, 0, 0, aPixel);
        EXPECT_EQ(aPixel >> 24, aCase.mAlpha);
    }
}

// Registering a second image under a taken name replaces the first, and the cache keeps ownership
// of both.
TEST_F(ImageCacheTest, RegisteredImagesReplaceAndStayOwned)
{
    MemoryImage* aFirst = MakeImage(2, 2, 0xFF000000);
    MemoryImage* aSecond = MakeImage(2, 2, 0xFF000000);
    mCache.RegisterImage(aFirst, "image_ai_cursor_0");
    EXPECT_EQ(mCache.GetImage("image_ai_cursor_0", false), aFirst);
    mCache.RegisterImage(aSecond, "image_ai_cursor_0");
    EXPECT_EQ(mCache.GetImage("image_ai_cursor_0", true), aSecond);
    // Both are deleted with the cache (checked by the sanitizer build).
}

TEST(ImagePixelTest, PixelOperations)
{
    std::unique_ptr<MemoryImage> anImage(MakeImage(3, 2, 0x80112233));
    uint32_t aPixel = 0;
    // Coordinates equal to the width or height, or below zero, are refused.
    EXPECT_FALSE(GetImagePixel(anImage.get(), 3, 0, aPixel));
    EXPECT_FALSE(GetImagePixel(anImage.get(), 0, 2, aPixel));
    EXPECT_FALSE(GetImagePixel(anImage.get(), -1, 0, aPixel));
    EXPECT_TRUE(GetImagePixel(anImage.get(), 2, 1, aPixel));
    EXPECT_EQ(aPixel, 0x80112233u);
    FillImage(anImage.get(), 0, 1, 2, 3);
    // A pixel with alpha 0 makes GetImagePixel return false, yet it still writes the pixel's value
    // out.
    EXPECT_FALSE(GetImagePixel(anImage.get(), 0, 0, aPixel));
    EXPECT_EQ(aPixel, 0x00010203u);

    std::unique_ptr<MemoryImage> aSource(MakeImage(3, 2, 0x40000000));
    aSource->GetPixels()[0] = 0xFF000000;
    aSource->MarkPixelsChanged();
    FillImage(anImage.get(), 0x90, 1, 2, 3);
    CopyAlphaChannel(anImage.get(), aSource.get());
    GetImagePixel(anImage.get(), 0, 0, aPixel);
    EXPECT_EQ(aPixel, 0x90010203u); // the source's 255 keeps the image's own alpha
    GetImagePixel(anImage.get(), 1, 0, aPixel);
    // At (1,0) the source's alpha 0x40 replaces the image's 0x90.
    EXPECT_EQ(aPixel, 0x40010203u);
    std::unique_ptr<MemoryImage> aSmall(MakeImage(1, 1, 0));
    // A source of another size leaves the image's alpha unchanged.
    CopyAlphaChannel(anImage.get(), aSmall.get());
    GetImagePixel(anImage.get(), 1, 0, aPixel);
    EXPECT_EQ(aPixel, 0x40010203u);
}

} // namespace
