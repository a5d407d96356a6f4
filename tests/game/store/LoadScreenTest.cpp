// The load screen: the logo sequence step by step (reveal, hold, cover),
// clicks that hurry it, the wait for the loading thread, the progress bar,
// the window without focus, and its registration with the board factory.
#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/ScreenFader.h"
#include "game/scene/Animation.h"
#include "game/scene/SceneTestSupport.h"
#include "game/store/LoadScreen.h"
#include "game/store/MainMenu.h"
#include "game/store/OpeningScreens.h"
#include "NearColour.h"

namespace
{

using namespace Vorn;

using OpeningScreensTest::IsNear;

constexpr const char* kLevel = "data/levels/load_screen/loadscreen.xml";

class LoadScreenTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        mFolder.Write(kLevel, "<level level_type=\"load_screen\" background=\"data/levels/load_screen/scene.xml\"/>");
        mFolder.Write("data/levels/load_screen/scene.xml",
                      "<scene><Object image=\"images/ls/back\" pos=\"0 0\" render_queue=\"-255\"/>"
                      "<Object image=\"images/ls/progress_back\" pos=\"100 600\"/></scene>");
        Pictures(0xFFFF0000);
    }
    // The scene's pictures and the bar's pieces, the left one in theLeft.
    void Pictures(uint32_t theLeft)
    {
        Picture("images/ls/back", 1024, 768, 0xFF102040);
        Picture("images/ls/progress_back", 653, 10, 0x00000000);
        Picture("images/interface/load_screen/progress_left", 4, 10, theLeft);
        Picture("images/interface/load_screen/progress_middle", 2, 10, 0xFF00FF00);
        Picture("images/interface/load_screen/progress_right", 4, 10, 0xFF0000FF);
    }
    void TearDown() override
    {
        mBoard.reset();
        SceneFixture::TearDown();
    }
    void AddLogos(int theCount)
    {
        for (int i = 1; i <= theCount; i++)
            Picture("logos/logo" + std::to_string(i), 64, 48, 0xFFFFFF00);
    }
    CLoadScreen& Make()
    {
        mBoard = std::make_unique<CLoadScreen>(kLevel);
        mBoard->Resize(0, 0, 1024, 768);
        return *mBoard;
    }
    // Steps until the main menu is asked for (at most theLimit updates);
    // the update numbers (from 1) of the first scene uncovered without a
    // logo and of the request.
    struct Timings
    {
        int mSceneUncovered = -1;
        int mMainMenu = -1;
        std::vector<int> mLogoGone;
    };
    Timings Run(int theLimit)
    {
        Timings aTimings;
        size_t aLogos = mBoard->GetLogoCount();
        for (int n = 1; n <= theLimit && aTimings.mMainMenu < 0; n++)
        {
            mBoard->Update();
            if (mBoard->GetLogoCount() != aLogos)
            {
                aLogos = mBoard->GetLogoCount();
                aTimings.mLogoGone.push_back(n);
            }
            if (aTimings.mSceneUncovered < 0 && mBoard->AreLogosDone())
                aTimings.mSceneUncovered = n;
            if (mBoard->GetPendingLevel() == kMainMenuLevelPath)
                aTimings.mMainMenu = n;
        }
        return aTimings;
    }
    // A load screen without logos, its scene uncovered, with a thousand
    // more pictures in the cache, so the bar shows well.
    void MakeUncoveredWithFullerCache()
    {
        for (int i = 0; i < 1000; i++)
            Picture("images/filler/" + std::to_string(i), 1, 1);
        Make();
        for (int n = 0; n < 84; n++)
            mBoard->Update();
    }
    uint32_t PixelAfterDraw(int x, int y)
    {
        if (!mScreen)
        {
            mScreen = std::make_unique<MemoryImage>();
            mScreen->Create(1024, 768);
        }
        Graphics g(mScreen.get());
        mBoard->Draw(&g);
        return mScreen->GetPixels()[y * 1024 + x] & 0xFFFFFF;
    }

    std::unique_ptr<CLoadScreen> mBoard;
    std::unique_ptr<MemoryImage> mScreen;
};

TEST_F(LoadScreenTest, WithoutLogosTheSceneIsUncoveredAndTheMainMenuFollows)
{
    Make().SetLoadingFinished();
    EXPECT_EQ(mBoard->GetCover(), 1.0f);
    Timings aTimings = Run(200);
    EXPECT_EQ(aTimings.mSceneUncovered, 84);
    EXPECT_EQ(aTimings.mMainMenu, 85);
    EXPECT_TRUE(aTimings.mLogoGone.empty());
}

TEST_F(LoadScreenTest, ThreeLogosRevealHoldAndCoverEachBeforeTheMainMenu)
{
    AddLogos(3);
    Make().SetLoadingFinished();
    ASSERT_EQ(mBoard->GetLogoCount(), 3u);
    Timings aTimings = Run(3000);
    // 167 updates of reveal, 251 of hold and 84 of cover per logo.
    EXPECT_EQ(aTimings.mLogoGone, (std::vector<int>{502, 1004, 1506}));
    EXPECT_EQ(aTimings.mSceneUncovered, 1590);
    EXPECT_EQ(aTimings.mMainMenu, 1591);
}

TEST_F(LoadScreenTest, ThePhasesOfOneLogoStepByStep)
{
    AddLogos(1);
    Make();
    struct Row
    {
        int mUpdates; // total so far
        int mPhase;
        bool mCovered;
    } aRows[] = {
        {166, -1, false}, // still lifting
        {167, 1, false},  // revealed, the hold starts
        {418, 1, false},  // the hold's last step
        {419, 1, false},  // covering
        {501, 1, false},
        {502, -1, true},  // covered: the logo is gone
    };
    int aDone = 0;
    for (const Row& r : aRows)
    {
        SCOPED_TRACE(r.mUpdates);
        for (; aDone < r.mUpdates; aDone++)
            mBoard->Update();
        EXPECT_EQ(mBoard->GetPhase(), r.mPhase);
        EXPECT_EQ(mBoard->GetLogoCount(), r.mCovered ? 0u : 1u);
    }
    EXPECT_EQ(mBoard->GetCover(), 1.0f);
}

TEST_F(LoadScreenTest, ClicksHurryTheLogos)
{
    struct Case
    {
        const char* mName;
        int mClickAfter;     // updates before the click
        int mLogoGoneAt;     // update of the cover's end
    } aCases[] = {
        // A click during the reveal lifts the cover at 4.2 per second (24
        // updates) and ends the hold in its first step; the click is spent
        // then, and the cover runs at the normal speed.
        {"during the reveal", 0, 24 + 1 + 84},
        // A click during the hold ends it at once; the cover then runs at
        // the normal speed.
        {"during the hold", 200, 200 + 1 + 84},
        // During the covering (0.384 covered after 32 steps): the rest
        // runs at 8.4 per second.
        {"during the cover", 450, 450 + 8},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.mName);
        AddLogos(2);
        Make();
        for (int n = 0; n < c.mClickAfter; n++)
            mBoard->Update();
        mBoard->MouseDown(10, 10, 1);
        EXPECT_TRUE(mBoard->IsClicked());
        int n = c.mClickAfter;
        while (mBoard->GetLogoCount() == 2 && n < 2000)
        {
            mBoard->Update();
            n++;
        }
        EXPECT_EQ(n, c.mLogoGoneAt);
    }
}

TEST_F(LoadScreenTest, TheClickEndingAHoldIsSpent)
{
    AddLogos(1);
    Make();
    for (int n = 0; n < 200; n++)
        mBoard->Update();
    mBoard->MouseDown(10, 10, 1);
    mBoard->Update();
    EXPECT_FALSE(mBoard->IsClicked());
    EXPECT_EQ(mBoard->GetHoldTime(), 10.0f);
}

TEST_F(LoadScreenTest, TheMainMenuWaitsForTheLoadingThread)
{
    Make();
    Timings aTimings = Run(2000);
    EXPECT_EQ(aTimings.mSceneUncovered, 84);
    EXPECT_EQ(aTimings.mMainMenu, -1);
    // The cover goes no lower than one step below 0.
    EXPECT_NEAR(mBoard->GetCover(), -0.012f, 1e-6f);
    mBoard->SetLoadingFinished();
    mBoard->Update();
    EXPECT_EQ(mBoard->GetPendingLevel(), kMainMenuLevelPath);
}

TEST_F(LoadScreenTest, NothingMovesWithoutFocus)
{
    AddLogos(1);
    Make().SetLoadingFinished();
    mApp->mHasFocus = false;
    for (int n = 0; n < 600; n++)
        mBoard->Update();
    EXPECT_EQ(mBoard->GetCover(), 1.0f);
    EXPECT_EQ(mBoard->GetLogoCount(), 1u);
    EXPECT_TRUE(mBoard->GetPendingLevel().empty());
}

TEST_F(LoadScreenTest, ProgressOfTheCaches)
{
    struct Case
    {
        int mImages, mAnimations, mWidth;
    } aCases[] = {
        {0, 0, 0}, {100, 10, 46}, {2179, 0, 637}, {1, 363, 637}, {5000, 900, 637},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.mImages << " " << c.mAnimations);
        EXPECT_EQ(CLoadScreen::BarWidthOf(CLoadScreen::ProgressOf(c.mImages, c.mAnimations)), c.mWidth);
    }
}

TEST_F(LoadScreenTest, TheBarGrowsFromItsFrame)
{
    MakeUncoveredWithFullerCache();
    int aWidth = CLoadScreen::BarWidthOf(
        CLoadScreen::ProgressOf(mApp->GetCachedImageCount(), CAnimationCache::GetCount()));
    ASSERT_GT(aWidth, 200);
    ASSERT_LE(aWidth, 637);
    EXPECT_PRED2(IsNear, PixelAfterDraw(108, 605), 0xFF0000u);               // left end, 8 right of the frame
    EXPECT_PRED2(IsNear, PixelAfterDraw(107, 605), 0x102040u);               // the frame itself is clear
    EXPECT_PRED2(IsNear, PixelAfterDraw(108 + aWidth / 2, 605), 0x00FF00u);  // the stretched middle
    EXPECT_PRED2(IsNear, PixelAfterDraw(108 + aWidth - 1, 605), 0x0000FFu);  // right end
    EXPECT_PRED2(IsNear, PixelAfterDraw(108 + aWidth, 605), 0x102040u);
}

TEST_F(LoadScreenTest, EachApplicationDrawsWithItsOwnBarPieces)
{
    MakeUncoveredWithFullerCache();
    EXPECT_PRED2(IsNear, PixelAfterDraw(108, 605), 0xFF0000u);
    // The next application (often at the same address) has pieces of its
    // own; the first one's are gone with it.
    mBoard.reset();
    mApp.reset();
    mApp = std::make_unique<CGameApp>();
    Pictures(0xFFFFFF00);
    MakeUncoveredWithFullerCache();
    EXPECT_PRED2(IsNear, PixelAfterDraw(108, 605), 0xFFFF00u);
}

TEST_F(LoadScreenTest, NoBarWithoutAFrameAndTheLogoHidesTheScene)
{
    mFolder.Write("data/levels/load_screen/scene.xml",
                  "<scene><Object image=\"images/ls/back\" pos=\"0 0\" render_queue=\"-255\"/></scene>");
    MakeUncoveredWithFullerCache();
    EXPECT_PRED2(IsNear, PixelAfterDraw(110, 605), 0x102040u);

    AddLogos(1);
    Make();
    for (int n = 0; n < 167; n++)
        mBoard->Update();
    EXPECT_PRED2(IsNear, PixelAfterDraw(512, 384), 0xFFFF00u); // stretched over the whole board
    EXPECT_PRED2(IsNear, PixelAfterDraw(1023, 767), 0xFFFF00u);
}

TEST_F(LoadScreenTest, ALevelFileWithoutBackgroundShowsAnEmptyBoard)
{
    mFolder.Write(kLevel, "<level level_type=\"load_screen\"/>");
    Make().SetLoadingFinished();
    EXPECT_TRUE(mBoard->GetObjects().empty());
    EXPECT_EQ(Run(200).mMainMenu, 85);
}

TEST_F(LoadScreenTest, TheApplicationTellsTheCurrentLoadScreenThatLoadingEnded)
{
    InstallOpeningScreens(*mApp);
    mApp->LoadLevel(kLevel);
    auto* aBoard = dynamic_cast<CLoadScreen*>(mApp->GetCurrentBoard());
    ASSERT_NE(aBoard, nullptr);
    mApp->mShutdownRequested = true;
    mApp->LoadingThreadCompleted();
    for (int n = 0; n < 100; n++)
        aBoard->Update();
    EXPECT_TRUE(aBoard->GetPendingLevel().empty());
    mApp->mShutdownRequested = false;
    mApp->LoadingThreadCompleted();
    for (int n = 0; n < 2; n++)
        aBoard->Update();
    EXPECT_EQ(aBoard->GetPendingLevel(), kMainMenuLevelPath);
}

TEST_F(LoadScreenTest, TheFactoryOpensTheMainMenuAfterTheCover)
{
    InstallOpeningScreens(*mApp);
    mApp->LoadLevel(kLevel);
    auto* aBoard = dynamic_cast<CLoadScreen*>(mApp->GetCurrentBoard());
    ASSERT_NE(aBoard, nullptr);
    mApp->LoadingThreadCompleted();
    int n = 0;
    while (mApp->GetCurrentBoard() == aBoard && n < 1000)
    {
        aBoard->Update();
        n++;
    }
    // The request at update 85, then the cover to black.
    EXPECT_GT(n, 85);
    EXPECT_LT(n, 85 + 33);
    EXPECT_NE(dynamic_cast<CMainMenu*>(mApp->GetCurrentBoard()), nullptr);
    mApp->ProcessDeferredDeletes();
}

TEST_F(LoadScreenTest, AnEarlierMakerOfTheSameKindIsKept)
{
    int aCalls = 0;
    mApp->SetBoardMaker(kBoardLoadScreen, [&aCalls](const std::string&) -> Widget* {
        aCalls++;
        return nullptr;
    });
    InstallOpeningScreens(*mApp);
    mApp->LoadLevel(kLevel);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(mApp->GetCurrentBoard(), nullptr);
    EXPECT_TRUE(mApp->HasBoardMaker(kBoardFrameComics));
}

} // namespace
