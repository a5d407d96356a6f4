// Graphics text: colour codes, justification and word wrap, checked with a
// font of fixed widths that records its draws.
#include <gtest/gtest.h>

#include "GraphicsTestRecorder.h"

using namespace Vorn;
using VornTest::FixedFont;
using VornTest::RecordingImage;

namespace
{
using Calls = std::vector<std::string>;

struct TextFixture : testing::Test
{
    RecordingImage mImage{400, 400};
    FixedFont mFont;
    Graphics mG{&mImage};

    void SetUp() override { mG.SetFont(&mFont); }
};
} // namespace

TEST_F(TextFixture, DrawStringPassesTheUntranslatedBaseline)
{
    mG.Translate(5, 5);
    mG.SetColor(Color(1, 2, 3));
    mG.DrawString(L"hi", 10, 20);
    EXPECT_EQ(mFont.mDraws, Calls{"10,20 hi #FF010203"});
    Graphics aNoFont(&mImage);
    aNoFont.DrawString(L"x", 0, 0); // no font: nothing
}

TEST_F(TextFixture, ColourCodesSwitchAndReturnToTheBaseColour)
{
    const std::wstring aText = L"a^FF0000^b^oldclr^c";
    mG.SetColor(Color(0, 0, 255, 200));
    int aWidth = mG.DrawFormattedString(aText, 0, 10, 0, JUSTIFY_LEFT);
    EXPECT_EQ(aWidth, 30);
    EXPECT_EQ(mFont.mDraws, (Calls{"0,10 a #C80000FF", "10,10 b #C8FF0000", "20,10 c #C80000FF"}));
    EXPECT_EQ(mG.GetColor(), Color(0, 0, 255, 200));

    mFont.mDraws.clear();
    mG.mWriteColoredString = false;
    EXPECT_EQ(mG.DrawFormattedString(aText, 0, 10, 0, JUSTIFY_LEFT), 190);
    EXPECT_EQ(mFont.mDraws, (Calls{"0,10 a^FF0000^b^oldclr^c #C80000FF"}));
}

TEST_F(TextFixture, ColourCodeEdgeForms)
{
    struct Case
    {
        const wchar_t* mText;
        Calls mDraws;
        int mWidth;
    };
    const Case aCases[] = {
        {L"50^^", {"0,0 50^ #FF000000"}, 30},
        {L"ab^FF00", {"0,0 ab #FF000000"}, 20},      // incomplete code: cut before the caret
        {L"^00ff7f^x", {"0,0  #FF000000", "0,0 x #FF00FF7F"}, 10},
        {L"^oops!!^x", {"0,0  #FF000000", "0,0 x #FF000000"}, 10}, // 'o' but not oldclr: black
        {L"^zz10zz^x", {"0,0  #FF000000", "0,0 x #FF001000"}, 10}, // non-hex digits count as 0
    };
    for (const Case& c : aCases)
    {
        mFont.mDraws.clear();
        mG.SetColor(Color(0, 0, 0));
        mG.SetColor(Color(0x20, 0x20, 0x20));
        mG.SetColor(gColorBlack);
        EXPECT_EQ(mG.DrawFormattedString(c.mText, 0, 0, 0, JUSTIFY_LEFT), c.mWidth) << WStringToString(c.mText);
        EXPECT_EQ(mFont.mDraws, c.mDraws) << WStringToString(c.mText);
    }
}

TEST_F(TextFixture, JustificationAndSubranges)
{
    mG.DrawFormattedString(L"ab", 5, 0, 100, JUSTIFY_RIGHT);
    mG.DrawFormattedString(L"abi", 5, 0, 100, JUSTIFY_CENTER); // 24 wide: (100 - 24) / 2 = 38
    mG.DrawFormattedString(L"xabcx", 0, 0, 0, JUSTIFY_LEFT, true, 1, 3);
    mG.DrawFormattedString(L"xabcx", 0, 0, 0, JUSTIFY_LEFT, true, 3, 50);
    EXPECT_EQ(mFont.mDraws, (Calls{"85,0 ab #FF000000", "43,0 abi #FF000000", "0,0 abc #FF000000", "0,0 cx #FF000000"}));
    mFont.mDraws.clear();
    EXPECT_EQ(mG.DrawFormattedString(L"abc", 0, 0, 0, JUSTIFY_LEFT, false), 30);
    EXPECT_TRUE(mFont.mDraws.empty());
    EXPECT_EQ(mG.DrawWrappedLine(L"abc", 0, 0, 0, JUSTIFY_LEFT, 3, 2, -1), -1);
}

TEST_F(TextFixture, WrapCutsLongWordsAndBreaksAtSpaces)
{
    int aHeight = mG.DrawWrappedTextInRect(L"abcdef", Rect(0, 0, 25, 0));
    EXPECT_EQ(mFont.mDraws, (Calls{"0,10 ab #FF000000", "0,28 cd #FF000000", "0,46 ef #FF000000"}));
    EXPECT_EQ(aHeight, 10 + 2 * 18 + 4);

    mFont.mDraws.clear();
    mG.DrawWrappedTextInRect(L"ab   cd\n  ef", Rect(0, 0, 45, 0));
    // Spaces before the break stay on the line; those after it are dropped,
    // those after a line feed kept.
    EXPECT_EQ(mFont.mDraws, (Calls{"0,10 ab   #FF000000", "0,28 cd #FF000000", "0,46   ef #FF000000"}));

    mFont.mDraws.clear();
    mG.DrawWrappedTextInRect(L"x", Rect(0, 0, 5, 0)); // one character at least
    EXPECT_EQ(mFont.mDraws, (Calls{"0,10 x #FF000000"}));
}

TEST_F(TextFixture, WrapHeightsAndColourCarry)
{
    EXPECT_EQ(Graphics::GetWrappedTextHeight(&mG, 100, L"ab\n"), 12 - 2 + 18 + 4);
    EXPECT_EQ(Graphics::GetWrappedTextHeight(&mG, 100, L"ab"), 12 - 2 + 4);
    EXPECT_EQ(Graphics::GetWrappedTextHeight(&mG, 100, L"ab\ncd", 30), 12 - 2 + 30 + 4);
    mFont.mDraws.clear(); // measured on a context without an image

    mG.SetColor(gColorWhite);
    int aWidest = 0;
    mG.DrawWrappedText(L"a^FF0000^b c^oldclr^d", 0, 12, 25, -1, JUSTIFY_LEFT, &aWidest);
    EXPECT_EQ(mFont.mDraws, (Calls{"0,12 a #FFFFFFFF", "10,12 b #FFFF0000", "0,30 c #FFFF0000", "10,30 d #FFFFFFFF"}));
    EXPECT_EQ(mG.GetColor(), gColorWhite);
    EXPECT_EQ(aWidest, 30);
}

TEST_F(TextFixture, WrapSkipsLinesOutsideTheClipBand)
{
    mG.SetClipRectXYWH(0, 30, 400, 10);
    mG.DrawWrappedTextInRect(L"aa bb cc dd ee", Rect(0, 0, 25, 0));
    // Baselines 10, 28, 46, 64, 82: the band is [30, 58).
    EXPECT_EQ(mFont.mDraws, (Calls{"0,46 cc #FF000000", "0,82 ee #FF000000"}));
}

TEST_F(TextFixture, WrapWithFarOutMetricsHoldsBaselinesAndHeightInTheIntRange)
{
    // Line spacings a damaged font descriptor can give: five lines step the
    // baseline past the int range. Lines are drawn while the clip band (which
    // reaches one line spacing below the clip) holds them, and the last line
    // always, at baselines held within the int range.
    struct Case
    {
        int mSpacing;
        int mHeight;
        Calls mDraws;
    };
    const Case aCases[] = {
        {INT32_MIN / 2 + 10, INT32_MIN, {"0,-2147483648 ee #FF000000"}},
        {INT32_MAX / 2, INT32_MAX, {"0,10 aa #FF000000", "0,1073741833 bb #FF000000", "0,2147483647 ee #FF000000"}},
        {INT32_MAX, INT32_MAX, {"0,10 aa #FF000000", "0,2147483647 bb #FF000000", "0,2147483647 ee #FF000000"}},
    };
    for (const Case& c : aCases)
    {
        mFont.mDraws.clear();
        EXPECT_EQ(mG.DrawWrappedTextInRect(L"aa bb cc dd ee", Rect(0, 0, 25, 0), c.mSpacing), c.mHeight)
            << c.mSpacing;
        EXPECT_EQ(mFont.mDraws, c.mDraws) << c.mSpacing;
    }
    // An ascent at the top of the range: the first baseline lies past it,
    // the height (two lines of 18, the descent 16 - ascent) does not.
    mFont.mAscent = INT32_MAX;
    mFont.mAscentPadding = -10;
    EXPECT_EQ(Graphics::GetWrappedTextHeight(&mG, 25, L"aa bb"), 10 + 18 + 16);
}
