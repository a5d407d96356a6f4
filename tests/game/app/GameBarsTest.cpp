// The bar painters: which columns each piece covers.
#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameBars.h"
#include "game/app/GameGlobals.h"
#include "game/app/ImageCache.h"

namespace
{

using namespace Vorn;

// Each piece gets its own red value, at least 60 apart, so Columns can tell the pieces apart
// within its tolerance of 2 even after stretching rounds a value.
constexpr int kLeftRed = 60;
constexpr int kMiddleRed = 120;
constexpr int kRightRed = 200;

class GameBarsTest : public testing::Test
{
protected:
    GameBarsTest()
    {
        // The pieces are 3, 2 and 4 pixels wide, and every expected string follows from these
        // widths: a stretched width of 20 gives 3 left, 20 - 3 - 4 = 13 middle and 4 right
        // columns.
        for (auto [anImage, aWidth, aColor] : {std::tuple{&mLeft, 3, kLeftRed}, {&mMiddle, 2, kMiddleRed}, {&mRight, 4, kRightRed}})
        {
            anImage->Create(aWidth, 2);
            FillImage(anImage, 255, aColor, 0, 0);
        }
        mImages = BarImages{&mLeft, &mMiddle, &mRight};
        // The screen is 32 by 2, which is the 64 pixels that Columns clears after each read.
        mScreen.Create(32, 2);
    }

    // One letter per column of the first row: the piece drawn there, '.' for none.
    std::string Columns()
    {
        std::string aColumns;
        for (int x = 0; x < mScreen.mWidth; x++)
        {
            // Only the first row is read, since index x never passes the row width.
            uint32_t p = mScreen.GetPixels()[x];
            // Each piece has its own red (stretching may round it by one).
            int aRed = static_cast<int>((p >> 16) & 0xFF);
            char aPiece = '?';
            for (auto [aLetter, aValue] : {std::pair{'L', kLeftRed}, {'M', kMiddleRed}, {'R', kRightRed}})
                if (std::abs(aRed - aValue) <= 2)
                    aPiece = aLetter;
            // A transparent pixel counts as empty, and a painted pixel whose red matches no piece
            // shows as '?'.
            aColumns += (p >> 24) == 0 ? '.' : aPiece;
        }
        // The pixels are written directly, so the image is marked changed; clearing all 64 pixels
        // lets the next case start from a blank screen.
        std::fill(mScreen.GetPixels(), mScreen.GetPixels() + 64, 0u);
        mScreen.MarkPixelsChanged();
        // Trailing empty columns are dropped. An all-empty row gives "", because npos + 1 wraps to
        // 0.
        return aColumns.substr(0, aColumns.find_last_not_of('.') + 1);
    }

    MemoryImage mLeft, mMiddle, mRight, mScreen;
    BarImages mImages;
};

TEST_F(GameBarsTest, StretchedBar)
{
    Graphics g(&mScreen);
    // Widths 7 and 5 leave no room for a middle (7 = 3 + 4), but both ends are still drawn in
    // full. Width 8 at x 2 leaves exactly one middle column.
    struct Case
    {
        int mWidth;
        float mX;
        const char* mColumns;
    } aCases[] = {{0, 0, ""}, {20, 0, "LLLMMMMMMMMMMMMMRRRR"}, {7, 0, "LLLRRRR"}, {5, 0, "LLLRRRR"},
                  {8, 2, "..LLLMRRRR"}};
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mWidth);
        DrawStretchedBar(&g, mImages, aCase.mWidth, aCase.mX, 0);
        EXPECT_EQ(Columns(), aCase.mColumns);
    }
}

TEST_F(GameBarsTest, TiledBar)
{
    Graphics g(&mScreen);
    // The middle repeats only in whole 2-pixel copies. At 13, the ends leave 6 columns, which hold
    // three copies. At 14, the 7 columns left still hold three copies, so 13 columns are drawn. At
    // 8.9, the 1.9 left holds none, and at 9 the 2 left hold one.
    struct Case
    {
        float mWidth;
        const char* mColumns;
    } aCases[] = {{13, "LLLMMMMMMRRRR"}, {14, "LLLMMMMMMRRRR"}, {5, "LLLRRRR"}, {8.9f, "LLLRRRR"}, {9, "LLLMMRRRR"}};
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mWidth);
        DrawTiledBar(&g, mImages, 0, 0, aCase.mWidth);
        EXPECT_EQ(Columns(), aCase.mColumns);
    }
}

TEST_F(GameBarsTest, ScaledByTheWindow)
{
    Graphics g(&mScreen);
    // The scale is a global, so it is put back before the check. At scale 2, both position and
    // pieces double: x 1 becomes 2, and the widths become 6, 6 and 8, which sum to the requested
    // 10 times 2.
    gScale = 2.0f;
    DrawStretchedBar(&g, mImages, 10, 1, 0);
    gScale = 1.0f;
    EXPECT_EQ(Columns(), "..LLLLLLMMMMMMRRRRRRRR");
}

} // namespace
