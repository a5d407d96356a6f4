// Game texts by id, the line reader's escapes, the space splitter and the
// placeholder filler.
#include <gtest/gtest.h>

#include "support/ScratchFolder.h"
#include "framework/core/Common.h"
#include "game/app/GameTexts.h"

namespace
{

using namespace Vorn;

// LoadText takes one text per line: the number, one space, then the text. Lines starting with
// "//", empty lines and id 0 are skipped, a repeated id keeps the later text, and an id never
// given reads as empty.
TEST(GameTextsTest, LinesGiveTextsById)
{
    CGameTexts aTexts;
    aTexts.LoadText(L"-1 Title\r\n"
                    L"// a comment line\n"
                    L"\n"
                    L"5\n"
                    L"6 after an empty text\n"
                    L"7  two  spaces\n"
                    L"8 a\\nb c/nd e\\\n"
                    L"9 tab\there\n"
                    L"0 zero is ignored\n"
                    L"6 replaced\n"
                    L"10 \x041f\x0440\x0438\x0432\x0435\x0442");
    EXPECT_EQ(aTexts.Get(-1), L"Title");
    EXPECT_EQ(aTexts.Get(5), L"");
    EXPECT_EQ(aTexts.Get(6), L"replaced");
    // Only the first space separates id from text, so the second space of "7  two" stays as the
    // text's first character.
    EXPECT_EQ(aTexts.Get(7), L" two  spaces");
    // Both "\n" and "/n" become newlines in the wide texts, while a lone backslash at the end of a
    // line is kept as it is.
    EXPECT_EQ(aTexts.Get(8), L"a\nb c\nd e\\");
    // A tab expands to four spaces.
    EXPECT_EQ(aTexts.Get(9), L"tab    here");
    EXPECT_EQ(aTexts.Get(10), L"\x041f\x0440\x0438\x0432\x0435\x0442");
    EXPECT_EQ(aTexts.Get(0), L"");
    EXPECT_EQ(aTexts.Get(12345), L"");
}

TEST(GameTextsTest, FileIsReadAsUtf16WithItsMark)
{
    ScratchFolder aFolder;
    std::string aBytes = "\xFF\xFE";
    // Writes each code unit low byte first, after the FF FE mark, which is UTF-16 little-endian;
    // this split holds only for units below 0x10000, as all of these are.
    for (wchar_t c : std::wstring(L"-1 ZELK\r\n3 \x00e9t\x00e9\r\n"))
        aBytes += std::string{char(c & 0xFF), char(c >> 8)};
    aFolder.Write("texts.txt", aBytes);
    CGameTexts aTexts;
    EXPECT_TRUE(aTexts.Load(aFolder.Path("texts.txt")));
    EXPECT_EQ(aTexts.Get(-1), L"ZELK");
    EXPECT_EQ(aTexts.Get(3), L"\x00e9t\x00e9");
    CGameTexts aMissing;
    // A missing file makes Load return false and leaves no texts behind.
    EXPECT_FALSE(aMissing.Load(aFolder.Path("missing.txt")));
    EXPECT_EQ(aMissing.GetCount(), 0u);
}

TEST(GameTextsTest, NarrowLineReaderOnlyTakesBackslashN)
{
    ScratchFolder aFolder;
    // The narrow reader skips the two empty lines, turns only "\n" into a newline, leaves "/n"
    // alone and expands the tab to four spaces.
    aFolder.Write("lines.txt", "\r\n\r\none\\ntwo/n\r\n\tx\n");
    FILE* aFile = std::fopen(aFolder.Path("lines.txt").c_str(), "rb");
    ASSERT_NE(aFile, nullptr);
    EXPECT_EQ(ReadTextLine(aFile), "one\ntwo/n");
    EXPECT_EQ(ReadTextLine(aFile), "    x");
    // Past the last line the reader gives an empty string.
    EXPECT_EQ(ReadTextLine(aFile), "");
    std::fclose(aFile);
}

// Runs of spaces give no empty items between words or at the end, but a leading space gives one
// empty first item; "   " therefore gives a single "".
TEST(GameTextsTest, SplitOnSpaces)
{
    struct Case
    {
        const char* mText;
        std::vector<std::string> mItems;
    } aCases[] = {
        {"1  2 ", {"1", "2"}},
        {" 1 2", {"", "1", "2"}},
        {"", {}},
        {"   ", {""}},
        {"a", {"a"}},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mText);
        std::vector<std::string> anItems;
        SplitOnSpaces(aCase.mText, anItems);
        EXPECT_EQ(anItems, aCase.mItems);
        std::vector<std::wstring> aWide;
        SplitOnSpacesW(StringToWString(aCase.mText), aWide);
        // The wide splitter is checked only for its item count.
        EXPECT_EQ(aWide.size(), aCase.mItems.size());
    }
    EXPECT_EQ(FirstWordW(L"12 text"), L"12");
    EXPECT_EQ(FirstWordW(L"word"), L"word");
}

// Each %-conversion, whatever its flags, takes the next value verbatim, so "%.2f" with "1.50"
// gives "1.50"; "%%" gives "%", conversions after the values run out stay literal, and a trailing
// lone "%" stays.
TEST(GameTextsTest, FillTextReplacesPlaceholdersWithoutFormatting)
{
    struct Case
    {
        const wchar_t* mText;
        std::vector<std::wstring> mValues;
        const wchar_t* mExpected;
    } aCases[] = {
        {L"You won %i coins, %s!", {L"120", L"Ann"}, L"You won 120 coins, Ann!"},
        {L"%ls has %.2f", {L"Bo", L"1.50"}, L"Bo has 1.50"},
        {L"100%% sure %d", {L"7"}, L"100% sure 7"},
        {L"%s %s %n %x", {L"a"}, L"a %s %n %x"},
        {L"trailing %", {L"x"}, L"trailing %"},
    };
    for (const Case& aCase : aCases)
    {
        // SCOPED_TRACE needs narrow text, hence the conversion.
        SCOPED_TRACE(testing::Message() << WStringToString(aCase.mText));
        EXPECT_EQ(FillText(aCase.mText, aCase.mValues), aCase.mExpected);
    }
}

} // namespace
