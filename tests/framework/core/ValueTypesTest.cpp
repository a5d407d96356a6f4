/*
 * Checks three value types against fixed examples: Color's packed 32-bit form, Rect intersection,
 * and Ratio reduction and width comparison. Each test builds values directly and compares them
 * with operator==.
 */
#include <gtest/gtest.h>

#include "framework/core/Color.h"
#include "framework/core/Ratio.h"
#include "framework/core/Rect.h"

using namespace Vorn;

TEST(Color, PackedValuesAndTheOpaqueTopByteRule)
{
    // Alpha sits in the top byte, and a top byte of 0 reads as opaque 255. So 0x00FF0000 is opaque
    // red and 0x80FF0000 is half-transparent red.
    struct Case { uint32_t packed; int r, g, b, a; } cases[] = {
        {0x80FF0000u, 255, 0, 0, 128},
        {0x00FF0000u, 255, 0, 0, 255},
        {0u, 0, 0, 0, 255},
        {0xFF0A141Eu, 10, 20, 30, 255},
        {0x01000000u, 0, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        Color col(int(c.packed));
        EXPECT_EQ(col, Color(c.r, c.g, c.b, c.a)) << std::hex << c.packed;
    }
    EXPECT_EQ(Color(10, 20, 30).ToInt(), 0xFF0A141Eu);
    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    // Alpha 0 does not survive a round trip through the packed form.
    EXPECT_EQ(Color(int(Color(1, 2, 3, 0).ToInt())), Color(1, 2, 3, 255));
    EXPECT_NE(gColorWhite, Color(255, 255, 255, 254));
    Color dest(1, 1, 1, 1);
    // CopyOpaque takes the source's red, green and blue and forces alpha to 255. The source's
    // alpha 10 and the old alpha 1 are both dropped.
    Color::CopyOpaque(dest, Color(7, 8, 9, 10));
    EXPECT_EQ(dest, Color(7, 8, 9, 255));
}

TEST(Rect, IntersectionKeepsTouchingEdgesAndDropsDisjoint)
{
    EXPECT_EQ(Rect(0, 0, 10, 10).Intersection(Rect(10, 0, 5, 5)), Rect(10, 0, 0, 5));
    EXPECT_EQ(Rect(0, 0, 10, 10).Intersection(Rect(11, 0, 5, 5)), Rect(0, 0, 0, 0));
    EXPECT_EQ(Rect(0, 0, 10, 10).Intersection(Rect(0, 12, 5, 5)), Rect(0, 0, 0, 0));
    // x runs from max(2,5)=5 to min(12,9)=9, giving width 4. y runs from max(3,1)=3 to
    // min(13,21)=13, giving height 10.
    EXPECT_EQ(Rect(2, 3, 10, 10).Intersection(Rect(5, 1, 4, 20)), Rect(5, 3, 4, 10));
    EXPECT_EQ(RectD(0, 0, 1.5, 1.5).Intersection(RectD(1, 1, 2, 2)), RectD(1, 1, 0.5, 0.5));
}

TEST(Ratio, LowestTermsAndWidth)
{
    // 1024/768 shares the factor 256, so it reduces to 4/3.
    EXPECT_EQ(Ratio(1024, 768), Ratio(4, 3));
    Ratio r;
    r.Set(5, 0);
    EXPECT_EQ(r.mNumerator, 1);
    EXPECT_EQ(r.mDenominator, 0);
    r.Set(0, 7);
    EXPECT_EQ(r.mNumerator, 0);
    EXPECT_EQ(r.mDenominator, 1);
    // The test is strict: 4/3 is wider than 5/4, narrower than 16/9, and not wider than itself.
    EXPECT_TRUE(Ratio(4, 3).IsWiderThan(Ratio(5, 4)));
    EXPECT_FALSE(Ratio(4, 3).IsWiderThan(Ratio(16, 9)));
    EXPECT_FALSE(Ratio(4, 3).IsWiderThan(Ratio(4, 3)));
}
