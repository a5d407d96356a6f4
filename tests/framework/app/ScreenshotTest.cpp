// Developer output: numbered screenshots of the screen and the image dump
// with its HTML list.
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include "framework/app/VornAppBase.h"
#include "framework/core/Color.h"
#include "framework/core/Common.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/os/Files.h"
#include "support/ScratchFolder.h"

using namespace Vorn;

namespace
{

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

TEST(Screenshot, NumberedAfterTheLargestPictureInTheFolder)
{
    ShotApp anApp;
    anApp.Init();
    ASSERT_NE(anApp.mDDInterface, nullptr);
    DDImage* aScreen = anApp.mDDInterface->GetScreenImage();
    ASSERT_NE(aScreen, nullptr);
    {
        Graphics g(aScreen);
        g.SetColor(Color(200, 30, 40));
        g.FillRect(0, 0, aScreen->mWidth, aScreen->mHeight);
    }
    std::string aFolder = WStringToString(GetAppDataFolder()) + "_screenshots/";
    Platform::CreateFolders(aFolder);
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
    ASSERT_TRUE(anApp.TakeScreenshot());
    EXPECT_TRUE(Platform::FileExists(aFolder + "image9.png"));
    anApp.Shutdown();
}

TEST(Screenshot, TheImageDumpListsEveryImageWithEscapedNames)
{
    ScratchFolder aScratch;
    std::wstring anOld = GetAppDataFolder();
    SetAppDataFolder(StringToWString(aScratch.Root().string() + "/"));
    {
        VornAppBase anApp;
        // A dump with no images: a total of 0 and no pictures.
        ASSERT_TRUE(anApp.DumpImages());
        std::string aPage = aScratch.Read("_dump/imagelist.html");
        EXPECT_NE(aPage.find("Total Image Allocation: 0 bytes"), std::string::npos);
        EXPECT_EQ(aPage.find("<TR><TD><A"), std::string::npos);
        EXPECT_FALSE(Platform::FileExists(aScratch.Path("_dump/img0000.png")));

        MemoryImage anImage(&anApp);
        anImage.Create(100, 50);
        anImage.GetPixels();
        anImage.mFilePath = "images/<b>&\"fish\".png";
        MemoryImage aSmall(&anApp);
        aSmall.Create(2, 2);
        aSmall.GetPixels();
        ASSERT_TRUE(anApp.DumpImages());
        aPage = aScratch.Read("_dump/imagelist.html");
        EXPECT_NE(aPage.find("images/&lt;b&gt;&amp;&quot;fish&quot;.png"), std::string::npos);
        EXPECT_EQ(aPage.find("<b>"), std::string::npos);
        EXPECT_NE(aPage.find("100 x 50<BR>20,000 bytes"), std::string::npos);
        EXPECT_NE(aPage.find("Total Image Allocation: 20,016 bytes"), std::string::npos);
        // Smallest first: the 2 x 2 image is number 0.
        EXPECT_LT(aPage.find("2 x 2<BR>"), aPage.find("100 x 50<BR>"));
        std::unique_ptr<ImageLib::Image> aThumb(ImageLib::GetImage(aScratch.Path("_dump/thumb0001.jpg"), false));
        ASSERT_NE(aThumb, nullptr);
        EXPECT_EQ(aThumb->mWidth, 64);
        EXPECT_TRUE(Platform::FileExists(aScratch.Path("_dump/img0001.png")));
    }
    SetAppDataFolder(anOld);
}
