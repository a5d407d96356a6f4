// Conversion between the program's UTF-16 wide strings and SDL's UTF-8.
#include <gtest/gtest.h>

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
