// The chain board's side panels: the oxygen bar's width by the reserve, the
// low reserve's blink by the drawing's pace, the portrait, and everything
// out of view once the board has slid away.
#include "ChainTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <cstdio>

namespace
{

using namespace ChainTest;

class PanelLink : public RecordingLink
{
public:
    float GetPlayerOxygen() const override { return mPlayer; }
    float GetAiOxygen() const override { return mAi; }
    Image* GetAiImage() const override { return mPortrait; }
    float mPlayer = 100;
    float mAi = 100;
    Image* mPortrait = nullptr;
};

class ChainPanelsTest : public ChainFixture
{
protected:
    void SetUp() override
    {
        ChainFixture::SetUp();
        Picture("images/hud/oxygen", 100, 10, 0xFFFF0000);
        // The panels' other pictures clear, whatever an archive added by an
        // earlier test holds.
        for (const char* aPath : {"images/hud/cells_back_new", "images/hud/hud_back_chain",
                                  "images/hud/hud_back_chain_right", "images/hud/window_time"})
            Picture(aPath, 1, 1, 0);
        mManager = Manager(">");
        mManager->mBoard = &mPanelLink;
        mScreen.Create(1024, 768);
    }
    void DrawPanels(float theSlide = 0)
    {
        std::fill(mScreen.GetPixels(), mScreen.GetPixels() + 1024 * 768, 0u);
        mScreen.MarkPixelsChanged();
        Graphics g(&mScreen);
        mManager->DrawPlayerPanel(&g, theSlide);
        mManager->DrawAiPanel(&g, theSlide);
    }
    uint32_t At(int x, int y) { return mScreen.GetPixels()[y * 1024 + x]; }
    // The bar's red (stretching may take a level off).
    bool IsRed(int x, int y) { return (At(x, y) >> 16 & 0xFF) > 0xF0 && (At(x, y) & 0xFFFF) == 0; }

    PanelLink mPanelLink;
    std::unique_ptr<CChainCellManager> mManager;
    MemoryImage mScreen;
};

TEST_F(ChainPanelsTest, TheOxygenBarShowsAsMuchOfItsPictureAsTheReserveHolds)
{
    mPanelLink.mPlayer = 100;
    mPanelLink.mAi = 50;
    DrawPanels();
    EXPECT_TRUE(IsRed(25, 340));
    EXPECT_TRUE(IsRed(124, 340)) << "the whole picture";
    EXPECT_EQ(At(125, 340), 0u);
    EXPECT_TRUE(IsRed(836, 340));
    EXPECT_TRUE(IsRed(885, 340)) << "the left half";
    EXPECT_EQ(At(886, 340), 0u);
    mPanelLink.mAi = 0;
    DrawPanels();
    EXPECT_EQ(At(836, 340), 0u) << "an empty reserve shows no bar";
}

TEST_F(ChainPanelsTest, ALowReserveBlinksByTheDrawsAndTheOpponentsNever)
{
    mPanelLink.mPlayer = 20;
    mPanelLink.mAi = 20;
    gChainOxygenBlinkTimer = 0;
    std::string aShown;
    for (int i = 0; i < 100; i++)
    {
        DrawPanels();
        aShown += At(30, 340) != 0 ? '#' : '.';
        EXPECT_NE(At(840, 340), 0u);
    }
    // Hidden while the timer is below 0.25 of its 0.5 round: about a
    // quarter second out of every half, counted in draws.
    EXPECT_EQ(aShown.substr(0, 24), std::string(24, '.'));
    EXPECT_NEAR(std::count(aShown.begin(), aShown.end(), '#'), 50, 2);
}

TEST_F(ChainPanelsTest, ThePortraitShowsWhenTheLevelGivesOneAndAllLeavesWithTheSlide)
{
    DrawPanels();
    EXPECT_EQ(At(900, 100), 0u) << "no portrait";
    mPanelLink.mPortrait = Picture("images/portrait", 200, 180, 0xFF00FF00);
    DrawPanels();
    EXPECT_GT(At(900, 100) >> 8 & 0xFF, 0xF0u);
    DrawPanels(768);
    for (int i = 0; i < 1024 * 768; i++)
        ASSERT_EQ(mScreen.GetPixels()[i], 0u) << "pixel " << i % 1024 << "," << i / 1024;
}

} // namespace
