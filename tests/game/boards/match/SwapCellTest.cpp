// One swap cell: birth, fall and bounce, animation, lock fade, the pearls'
// birth effect, type changes, and its drawing (against a golden picture in
// software: plain, mirrored, locked and fading-in cells and a fading piece).
#include "SwapTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/GoldenImage.h"

namespace
{

using namespace Vorn;
using SwapTest::SwapFixture;

// Each test starts from an opened level whose grid has been emptied, so the only cells present are
// those the test makes or places.
class SwapCellTest : public SwapFixture
{
protected:
    void SetUp() override
    {
        SwapFixture::SetUp();
        Type("m", "name=\"m\" can_mirrored=\"1\"");
        // A fatal failure in SetUp skips the test body, since every test needs mManager.
        ASSERT_NE(Open(Level()), nullptr);
        mManager->ClearGrid();
    }
    CSwapCell* Make(const std::string& theType)
    {
        // The caller owns the new cell. Its config is looked up in the manager's cache by path;
        // for example, "a" gives data/cells/a.xml.
        return new CSwapCell(mManager->GetConfigCache().GetCellConfig("data/cells/" + theType + ".xml"), mManager);
    }
    // A 6 x 6 sheet whose frames differ in colour by column and row, each
    // with a bar on its left side (so a mirror shows) and a dot whose place
    // counts the frame.
    MemoryImage* Sheet(const std::string& thePath, uint32_t theBase)
    {
        // 444 pixels is six frames of 74 pixels each way, which makes 36 frames.
        MemoryImage* aSheet = Picture(thePath, 444, 444, 0, 6, 6);
        uint32_t* p = aSheet->GetPixels();
        for (int y = 0; y < 444; y++)
            for (int x = 0; x < 444; x++)
            {
                // For example, x = 160 gives column 2 and fx 12 within that frame.
                int c = x / 74, r = y / 74, fx = x % 74, fy = y % 74;
                uint32_t aPixel = 0;
                // The body spans 8 to 65 inside the frame. Column and row tint the green and blue
                // bytes: c = 2, r = 1 gives theBase | 80 << 8 | 40.
                if (fx >= 8 && fx < 66 && fy >= 8 && fy < 66)
                    aPixel = theBase | static_cast<uint32_t>(c * 40) << 8 | static_cast<uint32_t>(r * 40);
                // The ten-pixel white bar overwrites the body's left edge, so a mirrored draw puts
                // it on the right.
                if (fx >= 8 && fx < 18 && fy >= 8 && fy < 66)
                    aPixel = 0xFFFFFFFF;
                int aFrame = r * 6 + c;
                // For frame 7, 7 % 6 is 1, so the dot covers fx 27 to 32.
                if (fy >= 50 && fy < 58 && fx >= 20 + aFrame % 6 * 7 && fx < 26 + aFrame % 6 * 7)
                    aPixel = 0xFF000000;
                p[y * 444 + x] = aPixel;
            }
        // The pixels were written directly, so the image is told they changed.
        aSheet->MarkPixelsChanged();
        return aSheet;
    }
};

TEST_F(SwapCellTest, ABirthWaitsItsDelayThenSoundsFallsAndFadesIn)
{
    std::unique_ptr<CSwapCell> aNow(Make("a"));
    aNow->BirthAt(2, 3, 0);
    EXPECT_EQ(CountSound("sounds/birth"), 1);
    EXPECT_EQ(aNow->GetPosition().y, 13.0f) << "row -1";
    std::unique_ptr<CSwapCell> aLater(Make("a"));
    aLater->BirthAt(2, 2, 3);
    EXPECT_EQ(CountSound("sounds/birth"), 1);
    int aSteps = 0;
    // The loop stops when the second birth sound is counted; the bound of 100 ends it if that
    // sound never comes.
    while (CountSound("sounds/birth") == 1 && aSteps < 100)
    {
        aLater->Update(false);
        aSteps++;
    }
    EXPECT_GE(aSteps, 30);
    EXPECT_LE(aSteps, 31);
    // In the step the delay ends, the cell only sounds. It starts to fall and fade in the step
    // after, when its alpha is 5.
    EXPECT_EQ(aLater->GetPosition().y, 13.0f) << "no movement in the step the delay ends";
    EXPECT_EQ(aLater->GetAlpha(), 0.0f);
    aLater->Update(false);
    EXPECT_GT(aLater->GetPosition().y, 13.0f);
    EXPECT_EQ(aLater->GetAlpha(), 5.0f);
}

TEST_F(SwapCellTest, ASwappedCellHasNoBounceAndIsSettledOnArrival)
{
    std::unique_ptr<CSwapCell> aCell(Make("a"));
    aCell->PlaceAt(0, 0);
    aCell->MoveTo(1, 0, 2.5f);
    int aSteps = 0;
    while (!aCell->IsIdle() && aSteps < 100)
    {
        aCell->Update(false);
        aSteps++;
    }
    // A swap to the next slot at speed 2.5 takes exactly 30 updates, and the cell arrives settled
    // with no bounce.
    EXPECT_EQ(aSteps, 30);
    EXPECT_TRUE(aCell->IsSettled());
    EXPECT_EQ(aCell->GetBounceOffset(), 0.0f);
}

TEST_F(SwapCellTest, TheBounceDipsThenRises)
{
    std::unique_ptr<CSwapCell> aCell(Make("a"));
    aCell->SetLandingTime(0.145f);
    // The offset depends only on landing time. It is positive early (9.6 at 0.145), negative later
    // (-3.6 at 0.45), and zero by 0.7.
    EXPECT_NEAR(aCell->GetBounceOffset(), 9.6f, 0.2f);
    aCell->SetLandingTime(0.45f);
    EXPECT_NEAR(aCell->GetBounceOffset(), -3.6f, 0.2f);
    aCell->SetLandingTime(0.7f);
    EXPECT_EQ(aCell->GetBounceOffset(), 0.0f);
}

TEST_F(SwapCellTest, FramesWrapToZeroAndTheSelectedCellAnimatesFaster)
{
    Sheet("images/cells/a", 0xFF800000);
    std::unique_ptr<CSwapCell> aCell(Make("a"));
    // There are 36 frames, so 35.95 plus one advance wraps to 0 rather than reaching 36.
    aCell->SetFrame(35.95f);
    aCell->AdvanceAnimation();
    EXPECT_EQ(aCell->GetFrame(), 0.0f);
    for (int i = 0; i < 100; i++)
        aCell->Update(true);
    EXPECT_EQ(aCell->GetAnimationSpeed(), 1.5f);
    aCell->Update(false);
    EXPECT_LT(aCell->GetAnimationSpeed(), 1.5f);
}

TEST_F(SwapCellTest, ALockShowsAtOnceAndFadesOutOverAThirdOfASecondWhenBroken)
{
    std::unique_ptr<CSwapCell> aCell(Make("a_locked"));
    EXPECT_EQ(aCell->GetLockAlpha(), 1.0f);
    aCell->Hit();
    EXPECT_EQ(CountSound("sounds/break_lock"), 1);
    int aSteps = 0;
    while (aCell->GetLockAlpha() > 0 && aSteps < 100)
    {
        aCell->Update(false);
        aSteps++;
    }
    // 33 or 34 updates make up the third of a second the test name gives.
    EXPECT_GE(aSteps, 33);
    EXPECT_LE(aSteps, 34);
}

TEST_F(SwapCellTest, APearlsBirthEffectStartsOnceWhenItStopsMoving)
{
    std::unique_ptr<CSwapCell> aCell(Make("a"));
    aCell->BirthAt(1, 1, 0);
    aCell->ChangeType(mManager->GetConfigCache().GetCellConfig("data/cells/pearl.xml"));
    EXPECT_EQ(aCell->GetBirthEffect(), "birth_pearl");
    for (int i = 0; i < 200; i++)
        aCell->Update(false);
    EXPECT_EQ(CountEffect("birth_pearl"), 1);
    // 327 = 216 + 74 + 37 and 198 = 87 + 74 + 37, the centre of slot (1, 1).
    EXPECT_EQ(mEffects[0], "birth_pearl 327 198");
    aCell->ChangeType(mManager->GetConfigCache().GetCellConfig("data/cells/black_pearl.xml"));
    // After a type change, the new pearl's effect starts on the next update while the cell is
    // still.
    aCell->Update(false);
    EXPECT_EQ(CountEffect("birth_black_pearl"), 1);
    aCell->ChangeType(mManager->GetConfigCache().GetCellConfig("data/cells/a.xml"));
    EXPECT_EQ(aCell->GetBirthEffect(), "");
}

TEST_F(SwapCellTest, CellsDrawnInSoftware)
{
    Sheet("images/cells/a", 0xFF600000);
    Sheet("images/cells/m", 0xFF006000);
    // The lock: a dark frame round the cell, the same on every frame.
    MemoryImage* aLock = Picture("images/cells/lock", 444, 444, 0, 6, 6);
    // The lock leaves the inside of each frame 0 and darkens only a four-pixel border.
    for (int y = 0; y < 444; y++)
        for (int x = 0; x < 444; x++)
        {
            int fx = x % 74, fy = y % 74;
            if (fx < 4 || fx >= 70 || fy < 4 || fy >= 70)
                aLock->GetPixels()[y * 444 + x] = 0xFF202020;
        }
    aLock->MarkPixelsChanged();

    CSwapCell* aPlain = Put(0, 0, "a");
    CSwapCell* aMirrored = nullptr;
    // Mirroring is decided for each cell, so up to 20 are made until one is mirrored; the others
    // are freed by unique_ptr.
    for (int i = 0; i < 20 && aMirrored == nullptr; i++)
    {
        std::unique_ptr<CSwapCell> aTry(Make("m"));
        if (aTry->IsMirrored())
        {
            aTry->PlaceAt(1, 0);
            mManager->SetCell(1, 0, aTry.get());
            aMirrored = aTry.release();
        }
    }
    ASSERT_NE(aMirrored, nullptr);
    CSwapCell* aLocked = Put(2, 0, "a_locked");
    CSwapCell* aFading = Put(3, 0, "a");
    for (CSwapCell* aCell : {aPlain, aMirrored, aLocked, aFading})
        aCell->SetFrame(7);
    aFading->SetAlpha(128);

    // The centre is 549, 124, which is slot column 4 of row 0, the fifth slot on the screen.
    CSwapFadingPiece aPiece(Vector2(216 + 74 * 4 + 37, 87 + 37), aPlain->GetImage(), 7, 36);
    for (int i = 0; i < 50; i++)
        aPiece.Update();

    MemoryImage aScreen;
    aScreen.Create(74 * 5, 74);
    Graphics g(&aScreen);
    // The 370 by 74 screen covers five slots, and the translation puts the grid's corner at 216,
    // 87 on the screen's origin.
    g.Translate(-216, -87);
    for (CSwapCell* aCell : {aPlain, aMirrored, aLocked, aFading})
        aCell->Draw(&g, 0);
    aPiece.Draw(&g);
    EXPECT_TRUE(VornTest::MatchesGolden("match/swap_cells_software", aScreen));
}

} // namespace
