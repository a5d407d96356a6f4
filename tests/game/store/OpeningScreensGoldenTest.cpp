// The opening screens drawn in software from the sample game's own files
// (the build's program folder with its generated art), at half scale,
// against their golden pictures: the load screen's scene with its progress
// bar once the logos are over, and the first comics page with its first
// frame and caption; and where the sample pages' captions fall.
#include <gtest/gtest.h>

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

TEST_F(OpeningScreensGoldenTest, CaptionsAndTheClosingLineIgnoreTheFramesClip)
{
    mApp->mComixFont = Font("fonts/comixFont.txt");
    mApp->mTrophyRoomHeaderFont = Font("fonts/trophyRoomHeaderFont.txt");
    ScratchFolder aFolder;
    aFolder.Write("page.xml", "<page level_type=\"frame_comics\"><frame text=\"541\" clip_rect=\"0 0 100 100\"/></page>");
    auto aPage = std::make_unique<CFrameComicsBoard>(aFolder.Path("page.xml"));
    for (int i = 0; i < 250; i++)
        aPage->Update();
    MemoryImage aScreen;
    aScreen.Create(kWidth, kHeight);
    {
        // The frame leaves its clip (0, 0, 50, 50) behind; the caption at
        // y 710 shows all the same.
        Graphics g(&aScreen);
        aPage->Draw(&g);
    }
    EXPECT_GT(LitPixels(aScreen, 340, 384), 100);
    EXPECT_EQ(LitPixels(aScreen, 60, 340), 0);

    aPage->MouseDown(0, 0, 1);
    aPage->MouseDown(0, 0, 1);
    aScreen.Clear();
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

// The pixels of a full-size screen that a caption covers at least half
// (y x 1024 + x), drawn alone where the page draws its captions. The faint
// rim of a descender may touch the line below, as in any paragraph.
std::set<int> CaptionPixels(ImageFont* theFont, const std::wstring& theCaption)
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
        if ((aScreen.GetPixels()[i] >> 24) >= 128)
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

} // namespace
