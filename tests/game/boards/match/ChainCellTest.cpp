// One chain cell: the landing bounce, the wobble of a chain's cells, the
// newborn cell's glide and fade, the sprite's frames, and which cel a plain
// and a mirrored cell show.
#include "ChainTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace
{

using namespace ChainTest;

class ChainCellTest : public ChainFixture
{
protected:
    // Builds a cell from data/cells/<kind>.xml through the manager; the caller owns it through the
    // unique_ptr.
    std::unique_ptr<CChainCell> Cell(const std::string& theKind = "A")
    {
        return std::unique_ptr<CChainCell>(mManager->MakeCell("data/cells/" + theKind + ".xml"));
    }
    void SetUp() override
    {
        ChainFixture::SetUp();
        // An empty grid is enough, because the manager is needed only to make cells.
        mManager = Grid({});
    }
    std::unique_ptr<CChainCellManager> mManager;
};

TEST_F(ChainCellTest, AMoveEndsInABounceThatRestartsOnEveryLanding)
{
    auto aCell = Cell();
    aCell->Place(2, 2);
    EXPECT_EQ(aCell->GetBounce(), 0) << "no landing yet";
    // A move of one row down from (2,2) to (2,3) ends in an odd row, so the cell also shifts
    // sideways by that row's offset.
    aCell->MoveTo(2, 3);
    EXPECT_FALSE(aCell->IsSettled());
    int aSteps = 0;
    while (!aCell->IsSettled() && aSteps < 1000)
    {
        aCell->Update();
        aSteps++;
    }
    EXPECT_EQ(aSteps, 28) << "59 down and 35 across (the odd row's offset) at 2.5 a step";
    // mLandingTime restarts at 0 when the cell settles, and the bounce runs from there.
    EXPECT_EQ(aCell->mY, 202);
    EXPECT_EQ(aCell->mLandingTime, 0);
    aCell->Update();
    EXPECT_GT(aCell->GetBounce(), 0) << "it dips downward first";
    // Thirty updates leave the first bounce unfinished, so the next move lands in the middle of
    // it.
    for (int i = 0; i < 30; i++)
        aCell->Update();
    aCell->MoveTo(2, 4);
    while (!aCell->IsSettled())
        aCell->Update();
    EXPECT_EQ(aCell->mLandingTime, 0) << "the second landing restarts the bounce";
    for (int i = 0; i < 67; i++)
        aCell->Update();
    EXPECT_EQ(aCell->GetBounce(), 0) << "settled after two thirds of a second";
}

TEST_F(ChainCellTest, ChainCellsWobbleByTheChainsLength)
{
    const struct
    {
        int mLength;
        float mTarget;
    } kCases[] = {{1, 0}, {2, 0}, {3, 3.0f / 7}, {7, 1}, {14, 2}, {21, 3}, {40, 3}};
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mLength);
        auto aCell = Cell();
        float aPhase = aCell->mPhaseX;
        for (int i = 0; i < 200; i++)
        {
            // The length is set again before each Update; the later part shows that once it stops
            // being renewed, the amplitude falls.
            aCell->SetChainLength(aCase.mLength);
            aCell->Update();
        }
        EXPECT_FLOAT_EQ(aCell->mWobbleTarget, aCase.mTarget);
        // The amplitude climbs 0.025 a step, so 200 steps could reach 5. Since every target is at
        // most 3, each case ends at its target.
        EXPECT_FLOAT_EQ(aCell->mWobble, std::min(aCase.mTarget, 200 * 0.025f));
        if (aCase.mTarget == 0)
        {
            EXPECT_EQ(aCell->mPhaseX, aPhase) << "no wobble: the phases stand still";
        }
    }
    // A cell that leaves the chain keeps its target: the amplitude falls by
    // 0.045 a step while the phases go on.
    auto aCell = Cell();
    // Forty steps at 0.025 bring a chain of seven exactly to its target of 1.
    for (int i = 0; i < 40; i++)
    {
        aCell->SetChainLength(7);
        aCell->Update();
    }
    float aWobble = aCell->mWobble, aPhase = aCell->mPhaseY;
    aCell->Update();
    EXPECT_NEAR(aCell->mWobble, aWobble - 0.045f, 1e-6);
    EXPECT_GT(aCell->mPhaseY, aPhase);
    // At 0.045 a step, an amplitude of 1 needs 23 steps to drop, so 41 steps end at 0, held there
    // and not below.
    for (int i = 0; i < 40; i++)
        aCell->Update();
    EXPECT_EQ(aCell->mWobble, 0);
}

TEST_F(ChainCellTest, ANewbornCellGlidesInFromAboveWhileFadingIn)
{
    auto aCell = Cell();
    // Column 3 of row 0 is entered from row −1, which sits one row (58 px) higher and 35 px
    // further right.
    aCell->StartBirth(3, 0);
    EXPECT_EQ(aCell->mX, 443) << "row -1 is offset like an odd row";
    EXPECT_EQ(aCell->mY, -32);
    EXPECT_EQ(aCell->mAlpha, 0);
    aCell->Update();
    // Alpha rises by 5 a step, so full opacity at 255 takes 51 steps.
    EXPECT_EQ(aCell->mAlpha, 5);
    EXPECT_LT(aCell->mX, 443) << "diagonally toward x 408";
    while (!aCell->IsSettled())
        aCell->Update();
    EXPECT_EQ(aCell->mX, 408);
    EXPECT_EQ(aCell->mY, 26);
    // By the time the glide has settled and 60 more steps have run, more than 51 steps have
    // passed, so the fade is complete.
    for (int i = 0; i < 60; i++)
        aCell->Update();
    EXPECT_EQ(aCell->mAlpha, 255);
    EXPECT_FALSE(aCell->mFadingIn);
}

TEST_F(ChainCellTest, TheSpriteRunsThirtySixCelsAtTheSheetsPace)
{
    // A 444-pixel sheet split into 6 × 6 cels gives 74-pixel cels and 36 frames.
    MemoryImage* aSheet = Picture("images/cells/A", 444, 444, 0xFF00FF00, 6, 6);
    aSheet->mFrameDelay = 0.05f;
    auto aCell = Cell();
    ASSERT_EQ(aCell->mImage, aSheet);
    EXPECT_GE(aCell->mFrame, 0);
    // A new cell starts at some frame from 0 to 15.
    EXPECT_LE(aCell->mFrame, 15);
    aCell->mFrame = 0;
    aCell->AdvanceFrame();
    EXPECT_FLOAT_EQ(aCell->mFrame, 0.2f);
    aCell->mFrame = 35.9f;
    // 35.9 + 0.2 goes past the last cel, and the frame goes back to exactly 0 rather than keeping
    // the 0.1 overshoot.
    aCell->AdvanceFrame();
    EXPECT_EQ(aCell->mFrame, 0) << "restarts after the last cel";
    aSheet->mFrameDelay = 0;
    aCell->AdvanceFrame();
    EXPECT_EQ(aCell->mFrame, 0) << "a sheet without a cel time stands still";
}

TEST_F(ChainCellTest, AMirroredCellShowsTheMirroredSheetsColumnsReversed)
{
    // Each cel is red on its left half and blue on its right half; the cel
    // of column 0 is brighter than the others.
    MemoryImage* aSheet = Picture("images/cells/M", 444, 444, 0);
    for (int y = 0; y < 444; y++)
        for (int x = 0; x < 444; x++)
        {
            // Each 74-pixel cel is split at 37 pixels: the left half is red and the right half
            // blue. The first cel (x < 74) is at full level 0xFF, and the rest at 0x60.
            bool isLeft = x % 74 < 37;
            uint32_t aLevel = x < 74 ? 0xFF : 0x60;
            aSheet->GetPixels()[y * 444 + x] = 0xFF000000 | (isLeft ? aLevel << 16 : aLevel);
        }
    aSheet->mNumCols = 6;
    aSheet->mNumRows = 6;
    aSheet->MarkPixelsChanged();
    // With can_mirrored set, a cell may come out mirrored. Up to fifty cells are made until one
    // plain and one mirrored cell have both turned up.
    mFolder.Write("data/cells/M.xml", "<cell name=\"M\" can_mirrored=\"1\"/>");
    std::unique_ptr<CChainCell> aPlain, aMirrored;
    for (int i = 0; i < 50 && (!aPlain || !aMirrored); i++)
    {
        auto aCell = Cell("M");
        (aCell->mMirrored ? aMirrored : aPlain) = std::move(aCell);
    }
    ASSERT_TRUE(aPlain && aMirrored);
    for (CChainCell* aCell : {aPlain.get(), aMirrored.get()})
    {
        SCOPED_TRACE(aCell->mMirrored ? "mirrored" : "plain");
        MemoryImage aScreen;
        aScreen.Create(300, 200);
        Graphics g(&aScreen);
        // Frame 0 and no wobble fix the bright first cel at a known position, so the sampled
        // pixels are predictable.
        aCell->mFrame = 0;
        aCell->mWobble = 0;
        aCell->mX = 100;
        aCell->mY = 50;
        aCell->Draw(&g, 0);
        // The two samples lie 20 pixels apart on one row, one in each half of the drawn cel.
        uint32_t aLeft = aScreen.GetPixels()[84 * 300 + 124], aRight = aScreen.GetPixels()[84 * 300 + 144];
        // The first cel, bright: red then blue, or blue then red when mirrored
        // (smoothing takes a few levels off).
        auto Red = [](uint32_t p) { return int(p >> 16 & 0xFF); };
        auto Blue = [](uint32_t p) { return int(p & 0xFF); };
        EXPECT_GT(aCell->mMirrored ? Blue(aLeft) : Red(aLeft), 0xF0);
        EXPECT_GT(aCell->mMirrored ? Red(aRight) : Blue(aRight), 0xF0);
        EXPECT_LT(aCell->mMirrored ? Red(aLeft) : Blue(aLeft), 0x10);
    }
}

} // namespace
