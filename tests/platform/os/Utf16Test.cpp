// Conversion between the program's UTF-16 wide strings and SDL's UTF-8.
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "platform/os/Utf16.h"

using namespace Vorn;

TEST(Utf16, WellFormedTextRoundTrips)
{
    const std::wstring wide = {L'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xFFFF, 0};
    const std::string utf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBF\0", 14);
    EXPECT_EQ(Utf16ToUtf8(wide), utf8);
    EXPECT_EQ(Utf8ToUtf16(utf8), wide);
    EXPECT_EQ(Utf8ToUtf16(""), L"");
}

TEST(Utf16, MalformedUtf8GivesOneReplacementPerBadByte)
{
    struct Case { std::string mInput; std::wstring mExpected; };
    const Case cases[] = {
        {"\x80", {0xFFFD}},                               // stray continuation
        {"\xC3", {0xFFFD}},                               // cut off
        {"a\xE2\x82", {L'a', 0xFFFD, 0xFFFD}},             // cut-off three-byte form
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                   // overlong '/'
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},       // an encoded surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},   // past U+10FFFF
        {"\xFF" "b", {0xFFFD, L'b'}},
        {"\xC3(", {0xFFFD, L'('}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.mInput), c.mExpected) << testing::PrintToString(c.mInput);
}

// The converter reads runs of ASCII eight bytes at a time; around and between
// such runs, and for both rules for a bad byte, it gives what reading one
// character at a time gives.
TEST(Utf16, ConversionMatchesCharacterByCharacter)
{
    auto oneByOne = [](std::string_view theText, Utf8BadByte theBad) {
        std::wstring out;
        for (size_t i = 0; i < theText.size();)
        {
            size_t length;
            uint32_t code = DecodeUtf8Char(theText, i, length);
            if (code == kUtf8Invalid)
                code = theBad == Utf8BadByte::Latin1 ? static_cast<uint8_t>(theText[i]) : 0xFFFD;
            AppendUtf16Char(out, code);
            i += length;
        }
        return out;
    };
    const std::string pieces[] = {"a", "abcdefgh", "0123456789abcdefghi", "\xC3\xA9", "\xE6\x97\xA5",
                                  "\xF0\x9F\x90\x9F", "\x80", "\xFF", "\xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                  std::string("\0", 1), "\x7F"};
    std::mt19937 rng(8);
    for (int round = 0; round < 2000; ++round)
    {
        std::string text;
        const int count = int(rng() % 12);
        for (int k = 0; k < count; ++k)
            text += pieces[rng() % std::size(pieces)];
        // Sometimes cut, so a character is left unfinished at the end.
        if (!text.empty() && rng() % 4 == 0)
            text.resize(rng() % text.size());
        for (Utf8BadByte bad : {Utf8BadByte::Replacement, Utf8BadByte::Latin1})
            ASSERT_EQ(Utf8ToUtf16(text, bad), oneByOne(text, bad)) << testing::PrintToString(text);
    }
}

TEST(Utf16, UnpairedSurrogatesAndWideValuesBecomeReplacements)
{
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(Utf16ToUtf8(std::wstring{0xD800}), replacement);
    EXPECT_EQ(Utf16ToUtf8(std::wstring{0xDC00, L'x'}), replacement + "x");
    EXPECT_EQ(Utf16ToUtf8(std::wstring{0xD800, 0xD800, 0xDC00}), replacement + "\xF0\x90\x80\x80");
    EXPECT_EQ(Utf16ToUtf8(std::wstring{static_cast<wchar_t>(0x1F600)}), replacement);
}

TEST(Utf16, NarrowTextForDisplayKeepsUtf8AndWidensLatin1)
{
    EXPECT_EQ(NarrowToUtf8ForDisplay("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(NarrowToUtf8ForDisplay("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(NarrowToUtf8ForDisplay(""), "");
}
