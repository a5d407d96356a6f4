// Developer output: numbered screenshots of the screen and the image dump
// with its HTML list.
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include "framework/app/VornAppBase.h"
#include "framework/core/Color.h"
#include "framework/core/Common.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/os/Files.h"
#include "platform/window/MessageBox.h"
#include "support/ScratchFolder.h"

using namespace Vorn;

namespace
{

// A small 64 x 48, 32-bit app whose product name carries the process id, so two test processes use
// different names.
class ShotApp : public VornAppBase
{
public:
    ShotApp()
    {
        mProdName = "VornShot" + std::to_string(getpid());
        mWidth = 64;
        mHeight = 48;
        mColorDepth = 32;
    }
};

} // namespace

// The screen is filled with one colour and the screenshot folder is seeded with names around the
// numbering. The first screenshot is expected as image8.png and the second as image9.png.
TEST(Screenshot, NumberedAfterTheLargestPictureInTheFolder)
{
    ShotApp anApp;
    anApp.Init();
    ASSERT_NE(anApp.mDDInterface, nullptr);
    DDImage* aScreen = anApp.mDDInterface->GetScreenImage();
    ASSERT_NE(aScreen, nullptr);
    {
        // The Graphics object lives only in this block, so it is gone before the screenshot reads
        // the screen.
        Graphics g(aScreen);
        g.SetColor(Color(200, 30, 40));
        g.FillRect(0, 0, aScreen->mWidth, aScreen->mHeight);
    }
    // The screenshot folder is the app data folder followed by "_screenshots/".
    std::string aFolder = WStringToString(GetAppDataFolder()) + "_screenshots/";
    Platform::CreateFolders(aFolder);
    // image7.png is the largest numbered picture. shot.png has no number and image9.txt is not a
    // .png, so neither counts and the next shot should be image8.png.
    for (const char* aName : {"image1.png", "image7.png", "shot.png", "image9.txt"})
    {
        FILE* aFile = Platform::OpenFile(aFolder + aName, "wb");
        ASSERT_NE(aFile, nullptr);
        std::fclose(aFile);
    }
    ASSERT_TRUE(anApp.TakeScreenshot());
    std::unique_ptr<ImageLib::Image> aShot(ImageLib::GetImage(aFolder + "image8.png", false));
    ASSERT_NE(aShot, nullptr);
    EXPECT_EQ(aShot->mWidth, aScreen->mWidth);
    // The surface's own fill rounds each channel down by at most one level.
    uint32_t aPixel = aShot->mBits[0];
    EXPECT_NEAR(int((aPixel >> 16) & 0xFF), 200, 1);
    EXPECT_NEAR(int((aPixel >> 8) & 0xFF), 30, 1);
    EXPECT_NEAR(int(aPixel & 0xFF), 40, 1);
    // image8.png is now the largest number, so the next shot is image9.png, even though image9.txt
    // already exists.
    ASSERT_TRUE(anApp.TakeScreenshot());
    EXPECT_TRUE(Platform::FileExists(aFolder + "image9.png"));
    anApp.Shutdown();
}

TEST(Screenshot, TheImageDumpListsEveryImageWithEscapedNames)
{
    ScratchFolder aScratch;
    std::wstring anOld = GetAppDataFolder();
    // The scratch root becomes the app data folder with a trailing "/", because dump paths such as
    // "_dump/imagelist.html" are appended to it directly.
    SetAppDataFolder(StringToWString(aScratch.Root().string() + "/"));
    {
        VornAppBase anApp;
        // A dump with no images: a total of 0 and no pictures.
        ASSERT_TRUE(anApp.DumpImages());
        std::string aPage = aScratch.Read("_dump/imagelist.html");
        EXPECT_NE(aPage.find("Total Image Allocation: 0 bytes"), std::string::npos);
        EXPECT_EQ(aPage.find("<TR><TD><A"), std::string::npos);
        EXPECT_FALSE(Platform::FileExists(aScratch.Path("_dump/img0000.png")));

        // GetPixels gives the image its bits: 100 x 50 x 4 = 20,000 bytes. The 2 x 2 image adds 16
        // bytes, for a total of 20,016.
        MemoryImage anImage(&anApp);
        anImage.Create(100, 50);
        anImage.GetPixels();
        // The path contains <, >, & and quotes, so the page must write each as its HTML entity.
        anImage.mFilePath = "images/<b>&\"fish\".png";
        MemoryImage aSmall(&anApp);
        aSmall.Create(2, 2);
        aSmall.GetPixels();
        ASSERT_TRUE(anApp.DumpImages());
        aPage = aScratch.Read("_dump/imagelist.html");
        EXPECT_NE(aPage.find("images/&lt;b&gt;&amp;&quot;fish&quot;.png"), std::string::npos);
        // No raw "<b>" on the page shows that the name was escaped and not passed through as
        // markup.
        EXPECT_EQ(aPage.find("<b>"), std::string::npos);
        EXPECT_NE(aPage.find("100 x 50<BR>20,000 bytes"), std::string::npos);
        EXPECT_NE(aPage.find("Total Image Allocation: 20,016 bytes"), std::string::npos);
        // Smallest first: the 2 x 2 image is number 0.
        EXPECT_LT(aPage.find("2 x 2<BR>"), aPage.find("100 x 50<BR>"));
        // Images are numbered from smallest to largest, so number 1 is the 100 x 50 image. Its
        // thumbnail is expected 64 pixels wide.
        std::unique_ptr<ImageLib::Image> aThumb(ImageLib::GetImage(aScratch.Path("_dump/thumb0001.jpg"), false));
        ASSERT_NE(aThumb, nullptr);
        EXPECT_EQ(aThumb->mWidth, 64);
        EXPECT_TRUE(Platform::FileExists(aScratch.Path("_dump/img0001.png")));
    }
    SetAppDataFolder(anOld);
}

namespace
{

// Records each message box as "title: text" and returns 0 instead of showing anything, so the test
// can read what ShowVideoStats produced.
class StatsApp : public VornAppBase
{
public:
    int ShowMessageBox(const std::wstring& theText, const std::wstring& theTitle, int) override
    {
        mBoxes.push_back(theTitle + L": " + theText);
        return 0;
    }
    std::vector<std::wstring> mBoxes;
};

} // namespace

TEST(Screenshot, TexturesCountInTheImageDumpAndTheVideoStatistics)
{
    ScratchFolder aScratch;
    std::wstring anOld = GetAppDataFolder();
    SetAppDataFolder(StringToWString(aScratch.Root().string() + "/"));
    {
        StatsApp anApp;
        // The 3-D display's textures of two images: 128 x 64 pieces in
        // 16-bit and 32-bit texels.
        ImageTexture anOpaque;
        // A 16-bit R5G6B5 texture of 128 x 64 takes 128 x 64 x 2 = 16,384 bytes.
        anOpaque.mFormat = Platform::kTextureR5G6B5;
        anOpaque.mTexMemSize = 128 * 64 * 2;
        // A default texture has no format name and 0 bytes, and its cell shows exactly that:
        // "Texture<BR><BR>0".
        ImageTexture aFailed; // textures that could not be made
        MemoryImage anImage(&anApp);
        anImage.Create(100, 50);
        anImage.GetPixels();
        anImage.mD3DData = &anOpaque;
        MemoryImage anOther(&anApp);
        // This image never calls GetPixels, so it adds no bits. The total is 20,000 mBits + 16,384
        // texture = 36,384.
        anOther.Create(2, 2);
        anOther.mD3DData = &aFailed;

        ASSERT_TRUE(anApp.DumpImages());
        std::string aPage = aScratch.Read("_dump/imagelist.html");
        // In the row, the image total is followed by the mBits bytes, two empty columns, and the
        // texture cell with format and size.
        EXPECT_NE(aPage.find("100 x 50<BR>36,384 bytes</TD><TD>mBits<BR>20,000</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
                             "<TD>Texture<BR>R5G6B5<BR>16,384</TD>"),
                  std::string::npos);
        // Texture data without bytes still shows its cell.
        EXPECT_NE(aPage.find("<TD>Texture<BR><BR>0</TD>"), std::string::npos);
        EXPECT_NE(aPage.find("Total Image Allocation: 36,384 bytes"), std::string::npos);
        // The totals row sums each column, and the two empty columns total 0.
        EXPECT_NE(aPage.find("<TD>Totals</TD><TD>36,384</TD><TD>20,000</TD><TD>0</TD><TD>0</TD><TD>16,384</TD>"),
                  std::string::npos);

        // The box goes through the overridden ShowMessageBox, so it lands in mBoxes with the
        // "Video Stats" title in front. 16,384 bytes show as 16 KB under R5G6B5.
        anApp.ShowVideoStats();
        ASSERT_EQ(anApp.mBoxes.size(), 1u);
        const std::wstring& aStats = anApp.mBoxes[0];
        EXPECT_EQ(aStats.find(L"Video Stats: "), 0u);
        for (const wchar_t* aLine : {L"Num Images: 2\r\n", L"Texture Memory: 16 KB\r\n", L"A8R8G8B8: 0 - 0 KB\r\n",
                                     L"R5G6B5: 1 - 16 KB\r\n", L"Palette8: 0 - 0 KB\r\n"})
            EXPECT_NE(aStats.find(aLine), std::wstring::npos) << WStringToString(aLine);

        // The pointers to these local textures are cleared before the images go out of scope.
        anImage.mD3DData = nullptr;
        anOther.mD3DData = nullptr;
    }
    SetAppDataFolder(anOld);
}

// The developer's video statistics box: the display's video memory and the
// images' textures counted by the format their pieces were made in.
TEST(VideoStats, TheBoxCountsVideoMemoryAndTexturesByFormat)
{
    ShotApp anApp;
    anApp.Init();
    ASSERT_NE(anApp.mDDInterface, nullptr);
    uint32_t aTotal = 0, aFree = 0;
    // Fills the total and the free video memory. The box is expected to show (total - free) / 1024
    // as used and total / 1024 as available, both in KB.
    anApp.mDDInterface->GetAvailableVidMem(aTotal, aFree);
    ASSERT_GT(aTotal, 0u);

    // Two images with textures, one without.
    MemoryImage aFirst(&anApp), aSecond(&anApp), aPlain(&anApp);
    aFirst.Create(64, 64);
    aSecond.Create(32, 32);
    aPlain.Create(8, 8);
    // 64 x 64 x 4 = 16,384 bytes (16 KB) in A8R8G8B8 and 32 x 32 x 2 = 2,048 bytes (2 KB) in
    // R5G6B5, so the texture memory is 18 KB. The 8 x 8 image has no texture.
    ImageTexture aBig, aSmall;
    aBig.mFormat = Platform::kTextureA8R8G8B8;
    aBig.mTexMemSize = 64 * 64 * 4;
    aSmall.mFormat = Platform::kTextureR5G6B5;
    aSmall.mTexMemSize = 32 * 32 * 2;
    aFirst.mD3DData = &aBig;
    aSecond.mD3DData = &aSmall;

    std::wstring aText, aCaption;
    // The sink captures the box's text and caption instead of showing it. It is removed right
    // after the call so later code shows boxes normally again.
    SetMessageBoxSink([&](const MessageBoxRequest& theBox) {
        aText = theBox.mText;
        aCaption = theBox.mCaption;
        return 1;
    });
    anApp.ShowVideoStats();
    SetMessageBoxSink(nullptr);
    aFirst.mD3DData = nullptr;
    aSecond.mD3DData = nullptr;

    EXPECT_EQ(aCaption, L"Video Stats");
    // The expected line is rebuilt from the same numbers with integer division. For example, a
    // total of 8,388,608 bytes shows as "8,192".
    std::wstring aVideo = L"Video Memory: " + FormatWithCommas(int((aTotal - aFree) / 1024)) + L"/" +
                          FormatWithCommas(int(aTotal / 1024)) + L" KB\r\n";
    EXPECT_NE(aText.find(aVideo), std::wstring::npos) << WStringToString(aText);
    EXPECT_NE(aText.find(L"Texture Memory: 18 KB\r\n"), std::wstring::npos) << WStringToString(aText);
    EXPECT_NE(aText.find(L"A8R8G8B8: 1 - 16 KB\r\n"), std::wstring::npos);
    // A format with no textures is still listed, as "0 - 0 KB".
    EXPECT_NE(aText.find(L"A4R4G4B4: 0 - 0 KB\r\n"), std::wstring::npos);
    EXPECT_NE(aText.find(L"R5G6B5: 1 - 2 KB\r\n"), std::wstring::npos);
    EXPECT_NE(aText.find(L"Palette8: 0 - 0 KB\r\n"), std::wstring::npos);
    anApp.Shutdown();
}
