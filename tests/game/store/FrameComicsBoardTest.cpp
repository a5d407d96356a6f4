// The comics page: reading the page file, frames shown by time and by
// clicks, captions fading, the end fade with the closing line, skip-all,
// the over image with its cut-outs, and the pages that name no next level.
#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameTexts.h"
#include "game/scene/SceneTestSupport.h"
#include "game/store/FrameComicsBoard.h"
#include "game/store/LoadScreen.h"
#include "game/store/OpeningScreens.h"
#include "NearColour.h"

namespace
{

using namespace Vorn;

using OpeningScreensTest::IsNear;

// The page file every test writes through WritePage and every board reads; the unreadable-page
// test leaves it unwritten.
constexpr const char* kPage = "data/start_comix/page_1.xml";

// Each test writes a page, builds the board with Make and drives it through Update, MouseDown and
// Draw, using the pictures and scenes made in SetUp.
class FrameComicsTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The background is red and the over image blue, both filling the 1024x768 design screen,
        // so one drawn pixel tells which of them shows there; the panel is green.
        Picture("images/comix/back", 1024, 768, 0xFFFF0000);
        Picture("images/comix/over", 1024, 768, 0xFF0000FF);
        Picture("images/comix/panel", 100, 100, 0xFF00FF00);
        Picture("images/comix/cels", 40, 10, 0xFF00FF00, 4, 1);
        // still.xml holds one object and no animation; moving.xml's object plays a non-looping
        // animation, which the animation test holds back through mLastAnimation.
        mFolder.Write("data/comix/still.xml", "<scene><Object image=\"images/comix/panel\" pos=\"10 10\"/></scene>");
        mFolder.Write("data/comix/moving.xml",
                      "<scene><Object image=\"images/comix/panel\" pos=\"10 10\" animation=\"a.anm\" "
                      "animation_looped=\"0\"/></scene>");
        mFolder.Write("data/comix/back.xml", "<scene><Object image=\"images/comix/back\" pos=\"0 0\"/></scene>");
    }
    void TearDown() override
    {
        // The board is destroyed before the fixture's own teardown runs.
        mBoard.reset();
        SceneFixture::TearDown();
    }
    void WritePage(const std::string& theAttributes, const std::string& theFrames)
    {
        // Wraps the frame elements in a page of level type frame_comics, with theAttributes set on
        // the page element itself.
        mFolder.Write(kPage, "<page level_type=\"frame_comics\" " + theAttributes + ">" + theFrames + "</page>");
    }
    // Three frames of still objects, the first two captioned.
    void WriteThreeStillFrames(const std::string& theAttributes = "next_level=\"data/next.xml\"")
    {
        // Captions are text ids; the third frame names none, so its caption stays empty.
        WritePage(theAttributes, "<frame xml=\"data/comix/still.xml\" text=\"541\"/>"
                                 "<frame xml=\"data/comix/still.xml\" text=\"542\"/>"
                                 "<frame xml=\"data/comix/still.xml\"/>");
    }
    CFrameComicsBoard& Make()
    {
        // A fresh board replaces any earlier one, and Resize gives it the whole design screen.
        mBoard = std::make_unique<CFrameComicsBoard>(kPage);
        mBoard->Resize(0, 0, 1024, 768);
        return *mBoard;
    }
    // The page drawn on a new screen of the window's size; its pixel at
    // (x, y) as 0xRRGGBB.
    struct Drawn
    {
        MemoryImage mScreen;
        // Reads the ARGB pixel row by row and masks off the alpha byte.
        uint32_t operator()(int x, int y) { return mScreen.GetPixels()[y * mScreen.mWidth + x] & 0xFFFFFF; }
    };
    std::unique_ptr<Drawn> Draw()
    {
        auto aDrawn = std::make_unique<Drawn>();
        // The screen follows gScale, so at 0.5 it is 512x384 and the page is drawn at half size.
        aDrawn->mScreen.Create(static_cast<int>(1024 * gScale), static_cast<int>(768 * gScale));
        Graphics g(&aDrawn->mScreen);
        mBoard->Draw(&g);
        return aDrawn;
    }
    void Steps(int theCount)
    {
        for (int i = 0; i < theCount; i++)
            mBoard->Update();
    }
    std::unique_ptr<CFrameComicsBoard> mBoard;
};

TEST_F(FrameComicsTest, ThreeStillFramesWithoutClicks)
{
    WriteThreeStillFrames();
    Make();
    ASSERT_EQ(mBoard->GetShownFrames().size(), 1u); // the first at once
    std::vector<int> aFramesAt;
    int aFadeFrom = -1, aNextLevelAt = -1;
    size_t aShown = 1;
    // The 2000-update cap ends the loop even if the level is never asked for.
    for (int n = 1; n <= 2000 && aNextLevelAt < 0; n++)
    {
        mBoard->Update();
        if (mBoard->GetShownFrames().size() != aShown)
        {
            aShown = mBoard->GetShownFrames().size();
            aFramesAt.push_back(n);
            // A new frame is updated in the step that shows it.
            EXPECT_FLOAT_EQ(mBoard->GetShownFrames().back()->GetShownTime(), 0.01f);
        }
        if (aFadeFrom < 0 && mBoard->GetEndFade() > 0)
            aFadeFrom = n;
        if (!mBoard->GetPendingLevel().empty())
            aNextLevelAt = n;
    }
    // Each frame follows the one before by 300 updates (3 s): the second at update 301 and the
    // third at 601. The end fade starts 300 updates after that, at 901, and the level change comes
    // at 1500, after 1 s to black and 5 s of the closing line.
    EXPECT_EQ(aFramesAt, (std::vector<int>{301, 601}));
    EXPECT_EQ(aFadeFrom, 901);
    EXPECT_EQ(aNextLevelAt, 1500);
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/next.xml");
}

// The first frame's scene animates; the second frame waits until that animation ends and then 3 s
// more.
TEST_F(FrameComicsTest, AFrameWaitsForItsAnimationsToEnd)
{
    WritePage("", "<frame xml=\"data/comix/moving.xml\"/><frame xml=\"data/comix/still.xml\"/>");
    Make();
    ASSERT_NE(mLastAnimation, nullptr);
    // Makes the animation report its end after 150 updates.
    mLastAnimation->mFinishAfter = 150;
    CComicFrame* aFrame = mBoard->GetShownFrames().front();
    Steps(149);
    EXPECT_FALSE(aFrame->AreAnimationsFinished());
    // The finished time stays at 0 while an animation is still running.
    EXPECT_EQ(aFrame->GetFinishedTime(), 0.0f);
    Steps(1);
    EXPECT_TRUE(aFrame->AreAnimationsFinished());
    int n = 150;
    while (mBoard->GetShownFrames().size() == 1 && n < 2000)
    {
        mBoard->Update();
        n++;
    }
    // The second frame appears 300 updates after update 150, when the animation ended.
    EXPECT_EQ(n, 150 + 300);
}

TEST_F(FrameComicsTest, ClicksShowTheNextFramesThenJumpToTheEnd)
{
    WriteThreeStillFrames();
    Make();
    Steps(10);
    // The click shows the second frame at once rather than after 3 s.
    mBoard->MouseDown(500, 300, 1);
    ASSERT_EQ(mBoard->GetShownFrames().size(), 2u);
    // The frame before the newest is finished.
    EXPECT_EQ(mBoard->GetShownFrames()[0]->GetFinishedTime(), 1000.0f);
    // The newest frame is not finished yet.
    EXPECT_EQ(mBoard->GetShownFrames()[1]->GetFinishedTime(), 0.0f);
    mBoard->MouseDown(500, 300, 1);
    EXPECT_EQ(mBoard->GetShownFrames().size(), 3u);
    // All three frames are on screen, but the board is not yet all-shown; that takes the third
    // click.
    EXPECT_FALSE(mBoard->IsAllShown());
    mBoard->MouseDown(500, 300, 1);
    EXPECT_TRUE(mBoard->IsAllShown());
    EXPECT_EQ(mBoard->GetShownFrames().size(), 3u);
    Steps(1);
    // With all shown, the end fade rises 0.01 per update, so black comes after 1 s.
    EXPECT_FLOAT_EQ(mBoard->GetEndFade(), 0.01f);
    // The fourth click: black with the whole closing line, and the level
    // change on the next step.
    mBoard->MouseDown(500, 300, 1);
    EXPECT_EQ(mBoard->GetEndFade(), 1.0f);
    EXPECT_EQ(mBoard->GetEndTime(), 10.0f);
    EXPECT_TRUE(mBoard->GetPendingLevel().empty());
    Steps(1);
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/next.xml");
    // Once the change is pending, clicks do nothing more.
    mBoard->MouseDown(500, 300, 1);
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/next.xml");
}

TEST_F(FrameComicsTest, AClickDuringTheClosingLineLeavesAtOnce)
{
    WriteThreeStillFrames();
    Make();
    for (int i = 0; i < 3; i++)
        mBoard->MouseDown(0, 0, 1);
    // Three clicks make every frame shown and all-shown.
    Steps(100 + 200); // black after 100 steps, then 2 s of the closing line
    EXPECT_EQ(mBoard->GetEndFade(), 1.0f);
    // About 2 s of the closing line have run; the range allows for float drift.
    EXPECT_GT(mBoard->GetEndTime(), 1.9f);
    EXPECT_LT(mBoard->GetEndTime(), 2.1f);
    mBoard->MouseDown(0, 0, 1);
    // The first click only jumps the closing line to its 10 s end; the second one leaves.
    EXPECT_EQ(mBoard->GetEndTime(), 10.0f);
    EXPECT_TRUE(mBoard->GetPendingLevel().empty());
    mBoard->MouseDown(0, 0, 1);
    EXPECT_EQ(mBoard->GetPendingLevel(), "data/next.xml");
}

TEST_F(FrameComicsTest, CaptionsFadeInAndOutOverTwoSeconds)
{
    WriteThreeStillFrames();
    Make();
    // One caption per frame, the third one empty.
    ASSERT_EQ(mBoard->GetCaptions().size(), 3u);
    EXPECT_EQ(mBoard->GetCurrentCaption(), 0);
    Steps(100);
    // The fade-in takes 200 updates (2 s): after 100 of them the alpha is 0.5.
    EXPECT_NEAR(mBoard->GetCaptionAlphas()[0], 0.5f, 1e-4f);
    Steps(150);
    EXPECT_EQ(mBoard->GetCaptionAlphas()[0], 1.0f);
    mBoard->MouseDown(0, 0, 1);
    // The click moves on to caption 1; the old caption then fades out at the same rate as the new
    // one fades in.
    EXPECT_EQ(mBoard->GetCurrentCaption(), 1);
    Steps(100);
    EXPECT_NEAR(mBoard->GetCaptionAlphas()[0], 0.5f, 1e-4f);
    EXPECT_NEAR(mBoard->GetCaptionAlphas()[1], 0.5f, 1e-4f);
    Steps(100);
    EXPECT_NEAR(mBoard->GetCaptionAlphas()[0], 0.0f, 1e-4f);
    EXPECT_NEAR(mBoard->GetCaptionAlphas()[1], 1.0f, 1e-4f);
    // A caption not yet reached stays at 0.
    EXPECT_EQ(mBoard->GetCaptionAlphas()[2], 0.0f);
}

TEST_F(FrameComicsTest, ReadingThePage)
{
    // Text 541 is loaded so the first frame's caption has words.
    mApp->GetTexts()->LoadText(L"541 The storm came at night.\n");
    // The page covers a frame under another element name, a clip_rect of three numbers, reversed
    // edges, a text that is not a number, a missing scene and edges out of range.
    WritePage("background=\"data/comix/back.xml\" over_image=\"images/comix/over\"",
              "<frame xml=\"data/comix/still.xml\" text=\"541\" clip_rect=\"10 20 110 220\"/>"
              "<any_name xml=\"data/comix/missing.xml\" clip_rect=\"1 2 3\"/>"
              "<frame clip_rect=\"500 400 100 300\" text=\"not a number\"/>"
              "<frame clip_rect=\"-999999999999 0 99999999999999 5\"/>");
    Make();
    // The shown frame's object belongs to the frame, not to the board.
    EXPECT_EQ(mBoard->GetObjects().size(), 1u); // the background's
    EXPECT_NE(mBoard->GetOverImage(), nullptr);
    // No "next_level": the main menu follows the page.
    EXPECT_EQ(mBoard->GetNextLevel(), kMainMenuLevelPath);
    ASSERT_EQ(mBoard->GetCaptions().size(), 4u);
    EXPECT_EQ(mBoard->GetCaptions()[0], L"The storm came at night.");
    // The second frame names no text and the third a text that is not a number, so both captions
    // are empty.
    EXPECT_EQ(mBoard->GetCaptions()[1], L"");
    EXPECT_EQ(mBoard->GetCaptions()[2], L"");
    const CComicFrame* aFirst = mBoard->GetShownFrames().front();
    // clip_rect is left, top, right, bottom: 10 20 110 220 gives width 100 and height 200.
    EXPECT_EQ(aFirst->GetRect(), Rect(10, 20, 100, 200));
    EXPECT_EQ(aFirst->GetObjects().size(), 1u);
    const std::vector<ComicFrameDesc>& aPending = mBoard->GetPendingFrames();
    ASSERT_EQ(aPending.size(), 3u);
    EXPECT_EQ(aPending[0].mRect, Rect(0, 0, 1024, 768)); // three numbers: the default
    EXPECT_EQ(aPending[1].mRect, Rect(500, 400, 0, 0));  // reversed edges: empty
    // Edges are clamped to ±100000: left -999999999999 becomes -100000 and right becomes 100000, a
    // width of 200000.
    EXPECT_EQ(aPending[2].mRect, Rect(-100000, 0, 200000, 5));
    // The frame without an xml attribute keeps an empty scene path.
    EXPECT_TRUE(aPending[1].mScenePath.empty());
    // A frame whose scene is missing has no objects and is finished at once.
    mBoard->MouseDown(0, 0, 1);
    EXPECT_TRUE(mBoard->GetShownFrames()[1]->GetObjects().empty());
    EXPECT_TRUE(mBoard->GetShownFrames()[1]->AreAnimationsFinished());
}

TEST_F(FrameComicsTest, AnUnreadablePageFadesToTheMainMenu)
{
    // No page was written, so the board starts with no frames and counts as all shown.
    Make();
    EXPECT_TRUE(mBoard->GetShownFrames().empty());
    EXPECT_TRUE(mBoard->IsAllShown());
    int n = 0;
    while (mBoard->GetPendingLevel().empty() && n < 2000)
    {
        mBoard->Update();
        n++;
    }
    EXPECT_EQ(mBoard->GetPendingLevel(), kMainMenuLevelPath);
    EXPECT_EQ(n, 600); // 1 s to black, 5 s of the closing line
}

TEST_F(FrameComicsTest, SkipAllLeavesForTheNextLevel)
{
    WriteThreeStillFrames();
    // InstallOpeningScreens registers the board makers, so LoadLevel builds the comics board
    // itself.
    InstallOpeningScreens(*mApp);
    mApp->LoadLevel(kPage);
    auto* aBoard = dynamic_cast<CFrameComicsBoard*>(mApp->GetCurrentBoard());
    ASSERT_NE(aBoard, nullptr);
    ButtonWidget* aButton = aBoard->GetSkipAllButton();
    ASSERT_NE(aButton, nullptr);
    // The button stands at (962, 726) in the same parent widget as the board.
    EXPECT_EQ(aButton->mX, 962);
    EXPECT_EQ(aButton->mY, 726);
    EXPECT_EQ(aButton->mParent, aBoard->mParent);
    // The listener calls play out a mouse entering, pressing and releasing the button.
    aButton->mButtonListener->ButtonMouseEnter(CFrameComicsBoard::kSkipAllButtonId);
    aButton->mButtonListener->ButtonPress(CFrameComicsBoard::kSkipAllButtonId);
    aButton->mButtonListener->ButtonDepress(CFrameComicsBoard::kSkipAllButtonId);
    EXPECT_EQ(aBoard->GetPendingLevel(), "data/next.xml");
    // The level change goes through the fader; the page then makes way
    // (no board exists for the next level here) and its button goes too.
    int n = 0;
    while (mApp->GetCurrentBoard() == aBoard && n < 200)
    {
        aBoard->Update();
        n++;
    }
    // The app replaces the board within 200 updates.
    EXPECT_LT(n, 200);
    EXPECT_EQ(aButton->mParent, nullptr);
    // Frees the board and button the app set aside for deletion.
    mApp->ProcessDeferredDeletes();
}

TEST_F(FrameComicsTest, NothingMovesWithoutFocus)
{
    WriteThreeStillFrames();
    Make();
    // Without focus, 1000 updates neither show the second frame nor start the first caption's
    // fade-in.
    mApp->mHasFocus = false;
    Steps(1000);
    EXPECT_EQ(mBoard->GetShownFrames().size(), 1u);
    EXPECT_EQ(mBoard->GetCaptionAlphas()[0], 0.0f);
}


TEST_F(FrameComicsTest, TheOverImageShowsOnlyOverFramesThatAppeared)
{
    // The first frame covers the left half and shows at once; the second covers the top-right
    // quarter and is still pending.
    WritePage("background=\"data/comix/back.xml\" over_image=\"images/comix/over\"",
              "<frame xml=\"data/comix/still.xml\" clip_rect=\"0 0 512 768\"/>"
              "<frame xml=\"data/comix/still.xml\" clip_rect=\"512 0 1024 384\"/>");
    Make();
    std::unique_ptr<Drawn> aPixel = Draw();
    EXPECT_PRED2(IsNear, (*aPixel)(100, 100), 0x0000FFu); // over the shown frame
    EXPECT_PRED2(IsNear, (*aPixel)(700, 100), 0xFF0000u); // the pending frame: the background again
    EXPECT_PRED2(IsNear, (*aPixel)(700, 600), 0x0000FFu); // outside every frame
}

TEST_F(FrameComicsTest, CutOutsTakeThePartOfThePictureUnderTheFrameAtAnyScale)
{
    // The background's left half red, its right half green.
    MemoryImage* aBack = Picture("images/comix/back", 1024, 768, 0xFFFF0000);
    for (int y = 0; y < 768; y++)
        for (int x = 512; x < 1024; x++)
            aBack->GetPixels()[y * 1024 + x] = 0xFF00FF00;
    aBack->MarkPixelsChanged();
    WritePage("background=\"data/comix/back.xml\" over_image=\"images/comix/over\"",
              "<frame xml=\"data/comix/still.xml\" clip_rect=\"0 0 512 768\"/>"
              "<frame xml=\"data/comix/still.xml\" clip_rect=\"512 0 1024 768\"/>");
    // At half scale, the pending frame's design x 512 to 1024 lands at screen x 256 to 512.
    gScale = 0.5f;
    Make();
    std::unique_ptr<Drawn> aPixel = Draw();
    EXPECT_PRED2(IsNear, (*aPixel)(100, 100), 0x0000FFu); // the over image
    // The pending frame's place, (256, 0) on the screen, shows the green
    // half, not the picture's pixels at the scaled place.
    EXPECT_PRED2(IsNear, (*aPixel)(300, 100), 0x00FF00u);
    // x 260 lies just inside the frame's left screen edge. The picture's own pixel at x 260 is
    // red, so green here shows the cut-out is taken at the design place.
    EXPECT_PRED2(IsNear, (*aPixel)(260, 100), 0x00FF00u);
}

TEST_F(FrameComicsTest, AnOverImageWithoutBackgroundCutsNothingOut)
{
    WritePage("over_image=\"images/comix/over\"",
              "<frame xml=\"data/comix/still.xml\" clip_rect=\"0 0 512 768\"/>"
              "<frame xml=\"data/comix/still.xml\" clip_rect=\"512 0 1024 384\"/>");
    Make();
    std::unique_ptr<Drawn> aPixel = Draw();
    // Without a background, the pending frame's place shows the over image's blue.
    EXPECT_PRED2(IsNear, (*aPixel)(700, 100), 0x0000FFu);
}

TEST_F(FrameComicsTest, TheClosingCoverIsDrawnOverTheWholeScreen)
{
    WriteThreeStillFrames();
    Make();
    // Four clicks put the end fade at 1.
    for (int i = 0; i < 4; i++)
        mBoard->MouseDown(0, 0, 1);
    MemoryImage aScreen;
    aScreen.Create(1024, 768);
    uint32_t* aBits = aScreen.GetPixels();
    for (int i = 0; i < 1024 * 768; i++)
        aBits[i] = 0xFFFFFFFF;
    Graphics g(&aScreen);
    g.SetClipRect(Rect(0, 0, 10, 10)); // left over by someone else
    mBoard->DrawOverlay(&g);
    // (1000, 700) lies far outside the 10x10 clip rect, so black there shows the cover is drawn
    // beyond that clip.
    EXPECT_PRED2(IsNear, aScreen.GetPixels()[700 * 1024 + 1000] & 0xFFFFFF, 0x000000u);
}

} // namespace
