// The opening screens drawn in software from the sample game's own files
// (the build's program folder with its generated art), at half scale,
// against their golden pictures: the load screen's scene with its progress
// bar once the logos are over, and the first comics page with its first
// frame and caption; the clip the captions are drawn under; and where the
// sample pages' captions fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/PakInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"
#include "game/scene/Animation.h"
#include "game/store/FrameComicsBoard.h"
#include "game/store/LoadScreen.h"
#include "platform/os/Files.h"
#include "support/GoldenImage.h"
#include "support/ScopedArchive.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;

constexpr float kScale = 0.5f;
constexpr int kWidth = 512;
constexpr int kHeight = 384;

class OpeningScreensGoldenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mOldFolder = Platform::GetCurrentFolder();
        ASSERT_TRUE(Platform::SetCurrentFolder(std::string(VORN_BINARY_DIR) + "/content"));
        mArchive = std::make_unique<VornTest::ScopedArchive>("main.pak");
        gScale = kScale;
        // The bar counts the animation cache, which earlier tests of this
        // program may have filled: it starts empty here.
        CAnimationCache::Shutdown();
        mApp = std::make_unique<CGameApp>();
        mApp->mWidth = kWidth;
        mApp->mHeight = kHeight;
        mApp->GetTexts()->Load("data/gametexts.txt");
    }
    void TearDown() override
    {
        mBoard.reset();
        mApp.reset();
        mArchive.reset();
        gScale = 1.0f;
        Platform::SetCurrentFolder(mOldFolder);
    }
    ImageFont* Font(const char* thePath)
    {
        auto* aFont = new ImageFont(mApp.get(), thePath);
        aFont->SetScale(kScale);
        return aFont;
    }
    ::testing::AssertionResult DrawsLikeGolden(const std::string& theName)
    {
        MemoryImage aScreen;
        aScreen.Create(kWidth, kHeight);
        {
            Graphics g(&aScreen);
            mBoard->Draw(&g);
        }
        uint32_t* aBits = aScreen.GetPixels();
        for (int i = 0; i < kWidth * kHeight; i++)
            aBits[i] |= 0xFF000000u;
        return VornTest::MatchesGolden(theName, aScreen);
    }

    std::string mOldFolder;
    std::unique_ptr<VornTest::ScopedArchive> mArchive;
    std::unique_ptr<CGameApp> mApp;
    std::unique_ptr<CBaseBoard> mBoard;
};

TEST_F(OpeningScreensGoldenTest, LoadScreenAfterTheLogos)
{
    auto aLoadScreen = std::make_unique<CLoadScreen>("data/levels/load_screen/loadscreen.xml");
    EXPECT_EQ(aLoadScreen->GetLogoCount(), 2u);
    ASSERT_NE(aLoadScreen->FindObject("progress_back"), nullptr);
    int n = 0;
    while (!aLoadScreen->AreLogosDone() && n < 3000)
    {
        aLoadScreen->Update();
        n++;
    }
    ASSERT_TRUE(aLoadScreen->AreLogosDone());
    mBoard = std::move(aLoadScreen);
    EXPECT_TRUE(DrawsLikeGolden("store/load_screen"));
}

TEST_F(OpeningScreensGoldenTest, ComicsPageWithItsFirstFrameAndCaption)
{
    mApp->mComixFont = Font("fonts/comixFont.txt");
    mApp->mTrophyRoomHeaderFont = Font("fonts/trophyRoomHeaderFont.txt");
    auto aPage = std::make_unique<CFrameComicsBoard>("data/start_comix/page_1.xml");
    ASSERT_EQ(aPage->GetPendingFrames().size(), 2u);
    for (int i = 0; i < 400; i++)
        aPage->Update();
    ASSERT_EQ(aPage->GetShownFrames().size(), 1u);
    ASSERT_EQ(aPage->GetCaptionAlphas()[0], 1.0f);
    EXPECT_FALSE(aPage->GetCaptions()[0].empty());
    mBoard = std::move(aPage);
    EXPECT_TRUE(DrawsLikeGolden("store/comics_page"));
}

// Pixels of the band of rows that are not black.
int LitPixels(MemoryImage& theScreen, int theTop, int theBottom)
{
    int aCount = 0;
    for (int y = theTop; y < theBottom; y++)
        for (int x = 0; x < kWidth; x++)
            if ((theScreen.GetPixels()[y * kWidth + x] & 0xFFFFFF) != 0)
                aCount++;
    return aCount;
}

// A page of the given root attributes and frames, drawn at half scale once
// its first caption has faded in, after the given clicks.
MemoryImage DrawnPage(ScratchFolder& theFolder, const std::string& theAttributes, const std::string& theFrames,
                      int theClicks)
{
    theFolder.Write("page.xml", "<page level_type=\"frame_comics\" " + theAttributes + ">" + theFrames + "</page>");
    CFrameComicsBoard aPage(theFolder.Path("page.xml"));
    for (int i = 0; i < 250; i++)
        aPage.Update();
    for (int i = 0; i < theClicks; i++)
        aPage.MouseDown(0, 0, 1);
    MemoryImage aScreen;
    aScreen.Create(kWidth, kHeight);
    Graphics g(&aScreen);
    aPage.Draw(&g);
    return aScreen;
}

// Pixels that differ between two screens, within columns [theLeft, theRight)
// of the captions' band.
int CaptionBandDifferences(MemoryImage& theA, MemoryImage& theB, int theLeft, int theRight)
{
    int aCount = 0;
    for (int y = 340; y < kHeight; y++)
        for (int x = theLeft; x < theRight; x++)
            if (theA.GetPixels()[y * kWidth + x] != theB.GetPixels()[y * kWidth + x])
                aCount++;
    return aCount;
}

// Without an over image a caption is cut to the clip the newest frame left
// behind, also the caption of the frame before it while it fades out; with
// an over image it shows across the whole screen. Each page is drawn with
// and without its caption: what differs in the band is the caption.
TEST_F(OpeningScreensGoldenTest, CaptionsAreCutToTheNewestFramesClipWithoutAnOverImage)
{
    mApp->mComixFont = Font("fonts/comixFont.txt");
    mApp->mTrophyRoomHeaderFont = Font("fonts/trophyRoomHeaderFont.txt");
    struct Case
    {
        const char* mName;
        const char* mAttributes;
        const char* mFrames; // %T where the first frame's caption goes
        int mClicks;
        int mCutFrom; // screen columns from here on never show it (512: none)
        bool mShows;
    };
    const Case kCases[] = {
        {"a frame clipped above the captions", "", "<frame %T clip_rect=\"0 0 100 100\"/>", 0, 512, false},
        {"a frame reaching over the captions", "", "<frame %T clip_rect=\"0 600 1024 768\"/>", 0, 512, true},
        {"the whole screen by default", "", "<frame %T/>", 0, 512, true},
        {"a frame over the captions' left part", "", "<frame %T clip_rect=\"0 0 300 768\"/>", 0, 150, true},
        {"a newer frame clipped above them", "",
         "<frame %T/><frame clip_rect=\"0 0 100 100\"/>", 1, 512, false},
        {"an over image: the whole screen", "over_image=\"images/start_comix/page1_over\"",
         "<frame %T clip_rect=\"0 0 100 100\"/>", 0, 512, true},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        auto Frames = [&aCase](const std::string& theCaption) {
            std::string aFrames = aCase.mFrames;
            return aFrames.replace(aFrames.find("%T"), 2, theCaption);
        };
        ScratchFolder aFolder;
        MemoryImage aWith = DrawnPage(aFolder, aCase.mAttributes, Frames("text=\"541\""), aCase.mClicks);
        MemoryImage aWithout = DrawnPage(aFolder, aCase.mAttributes, Frames(""), aCase.mClicks);
        int aShown = CaptionBandDifferences(aWith, aWithout, 0, kWidth);
        if (aCase.mShows)
        {
            EXPECT_GT(aShown, 100);
            EXPECT_EQ(CaptionBandDifferences(aWith, aWithout, aCase.mCutFrom, kWidth), 0);
        }
        else
        {
            EXPECT_EQ(aShown, 0);
        }
        // The whole screen shows the caption right across the line.
        if (aCase.mShows && aCase.mCutFrom == kWidth)
        {
            EXPECT_GT(CaptionBandDifferences(aWith, aWithout, 150, kWidth), 0);
        }
    }
}

TEST_F(OpeningScreensGoldenTest, TheClosingLineIgnoresTheFramesClip)
{
    mApp->mComixFont = Font("fonts/comixFont.txt");
    mApp->mTrophyRoomHeaderFont = Font("fonts/trophyRoomHeaderFont.txt");
    ScratchFolder aFolder;
    aFolder.Write("page.xml", "<page level_type=\"frame_comics\"><frame text=\"541\" clip_rect=\"0 0 100 100\"/></page>");
    auto aPage = std::make_unique<CFrameComicsBoard>(aFolder.Path("page.xml"));
    for (int i = 0; i < 250; i++)
        aPage->Update();
    aPage->MouseDown(0, 0, 1);
    aPage->MouseDown(0, 0, 1);
    MemoryImage aScreen;
    aScreen.Create(kWidth, kHeight);
    {
        Graphics g(&aScreen);
        g.SetClipRect(Rect(0, 0, 10, 10));
        aPage->DrawOverlay(&g);
    }
    // Black all over with the closing line across the middle.
    EXPECT_GT(LitPixels(aScreen, 170, 215), 100);
    EXPECT_EQ(LitPixels(aScreen, 0, 150), 0);
    mBoard = std::move(aPage);
}

// The pixels of a full-size screen that a caption covers with at least the
// given alpha, half by default (y x 1024 + x), drawn alone where the page draws its captions. The faint
// rim of a descender may touch the line below, as in any paragraph.
std::set<int> CaptionPixels(ImageFont* theFont, const std::wstring& theCaption, uint32_t theLeastAlpha = 128)
{
    MemoryImage aScreen;
    aScreen.Create(1024, 768);
    {
        Graphics g(&aScreen);
        g.SetFont(theFont);
        g.SetColor(Color(255, 255, 255, 255));
        g.DrawWrappedText(theCaption, 35, 710, 930, -1, JUSTIFY_LEFT);
    }
    std::set<int> aLit;
    for (int i = 0; i < 1024 * 768; i++)
        if ((aScreen.GetPixels()[i] >> 24) >= theLeastAlpha)
            aLit.insert(i);
    return aLit;
}

// Every caption of a page is drawn at the same place, and the caption going
// out fades while the next comes in. The sample pages give each frame's
// caption a line of its own, so two captions never lie over each other
// during the fade, however fast the player clicks.
TEST_F(OpeningScreensGoldenTest, TheCaptionsOfAPageCrossFadeOnLinesOfTheirOwn)
{
    gScale = 1.0f;
    std::unique_ptr<ImageFont> aFont(new ImageFont(mApp.get(), "fonts/comixFont.txt"));
    for (const char* aPath : {"data/start_comix/page_1.xml", "data/start_comix/page_2.xml"})
    {
        SCOPED_TRACE(aPath);
        CFrameComicsBoard aPage(aPath);
        const std::vector<std::wstring>& aCaptions = aPage.GetCaptions();
        ASSERT_EQ(aCaptions.size(), 3u);
        std::vector<std::set<int>> aLit;
        for (const std::wstring& aCaption : aCaptions)
        {
            aLit.push_back(CaptionPixels(aFont.get(), aCaption));
            EXPECT_FALSE(aLit.back().empty()) << "a caption that shows nothing";
        }
        for (size_t i = 0; i < aLit.size(); i++)
            for (size_t j = i + 1; j < aLit.size(); j++)
            {
                int aShared = 0;
                for (int aPixel : aLit[i])
                    aShared += static_cast<int>(aLit[j].count(aPixel));
                EXPECT_EQ(aShared, 0) << "pixels lit by both captions " << i << " and " << j;
            }
        // The lowest line still ends on the screen.
        for (const std::set<int>& aSet : aLit)
            if (!aSet.empty())
                EXPECT_LT(*aSet.rbegin() / 1024, 767);
    }
}

// The sample game's comics pages: every "frame_comics" file of the
// program folder's data.
std::vector<std::string> SampleComicsPages()
{
    std::vector<std::string> aPages;
    std::error_code anError;
    for (const auto& anEntry : std::filesystem::recursive_directory_iterator("data", anError))
    {
        if (!anEntry.is_regular_file() || anEntry.path().extension() != ".xml")
            continue;
        std::string aPath = anEntry.path().generic_string();
        std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(aPath);
        if (aRoot != nullptr && aRoot->GetValue("level_type") == "frame_comics")
            aPages.push_back(aPath);
    }
    std::sort(aPages.begin(), aPages.end());
    return aPages;
}

// A caption shows while its frame or a later one is the newest; then the
// clip it is drawn under is the whole screen on a page with an over image,
// otherwise the newest frame's rectangle. Every caption of every sample page
// lies whole, faint rims and all, inside each of those clips.
TEST_F(OpeningScreensGoldenTest, EverySampleCaptionLiesWholeInsideTheClipsItShowsUnder)
{
    gScale = 1.0f;
    std::unique_ptr<ImageFont> aFont(new ImageFont(mApp.get(), "fonts/comixFont.txt"));
    const std::vector<std::string> aPages = SampleComicsPages();
    EXPECT_GE(aPages.size(), 2u);
    for (const char* aStart : {"data/start_comix/page_1.xml", "data/start_comix/page_2.xml"})
        EXPECT_NE(std::find(aPages.begin(), aPages.end(), aStart), aPages.end()) << aStart;
    for (const std::string& aPath : aPages)
    {
        SCOPED_TRACE(aPath);
        CFrameComicsBoard aPage(aPath);
        // The frames in file order: the first is shown at once.
        std::vector<Rect> aFrames;
        for (const CComicFrame* aFrame : aPage.GetShownFrames())
            aFrames.push_back(aFrame->GetRect());
        for (const ComicFrameDesc& aDesc : aPage.GetPendingFrames())
            aFrames.push_back(aDesc.mRect);
        const std::vector<std::wstring>& aCaptions = aPage.GetCaptions();
        ASSERT_EQ(aCaptions.size(), aFrames.size());
        for (size_t i = 0; i < aCaptions.size(); i++)
        {
            if (aCaptions[i].empty())
                continue;
            std::set<int> aLit = CaptionPixels(aFont.get(), aCaptions[i], 1);
            ASSERT_FALSE(aLit.empty()) << "caption " << i << " shows nothing";
            for (size_t k = i; k < aFrames.size(); k++)
            {
                Rect aClip = aPage.GetOverImage() != nullptr ? Rect(0, 0, 1024, 768) : aFrames[k];
                int aCut = 0;
                for (int aPixel : aLit)
                    aCut += aClip.Contains(aPixel % 1024, aPixel / 1024) ? 0 : 1;
                EXPECT_EQ(aCut, 0) << "caption " << i << " loses " << aCut << " pixels under frame " << k
                                   << "'s clip";
            }
        }
    }
}

} // namespace
