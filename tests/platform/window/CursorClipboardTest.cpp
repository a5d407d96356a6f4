// Cursors (system, bitmap, colour, hidden) and clipboard text.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/Clipboard.h"
#include "platform/window/Cursor.h"
#include "platform/window/Window.h"

using namespace Vorn;

TEST(Cursor, PatternsAreCheckedAndKeepTheirShape)
{
    const std::vector<std::string> arrow = {
        "X    ",
        "XX   ",
        "X.X  ",
        "X..X ",
        "X~~~X",
    };
    // Rows may use 'X', ' ', '.' and '~'. The width and height come from the row length and the
    // row count.
    auto cursor = Cursor::CreateFromPattern(arrow, 0, 0);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetKind(), Cursor::Kind::Bitmap);
    EXPECT_EQ(cursor->GetWidth(), 5);
    EXPECT_EQ(cursor->GetHeight(), 5);

    struct Bad { std::vector<std::string> mRows; int mHotX, mHotY; const char* mWhy; };
    // A hot spot must fall inside the picture: x = 2 is refused for a 2-wide row, as is y = -1. A
    // single row of 257 columns is refused.
    const Bad bad[] = {
        {{}, 0, 0, "no rows"},
        {{"XX", "X"}, 0, 0, "ragged"},
        {{"XQ"}, 0, 0, "unknown character"},
        {{"XX"}, 2, 0, "hot spot right of the picture"},
        {{"XX"}, 0, -1, "hot spot above"},
        {{std::string(257, 'X')}, 0, 0, "too wide"},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(Cursor::CreateFromPattern(b.mRows, b.mHotX, b.mHotY), nullptr) << b.mWhy;
}

TEST(Cursor, BuiltInHandsHaveTheirHotSpots)
{
    auto pointing = Cursor::CreateBuiltIn(BuiltInCursor::PointingHand);
    auto open = Cursor::CreateBuiltIn(BuiltInCursor::OpenHand);
    ASSERT_NE(pointing, nullptr);
    ASSERT_NE(open, nullptr);
    // Built-in hands are 32x32, and each has its own hot spot.
    EXPECT_EQ(pointing->GetWidth(), 32);
    EXPECT_EQ(pointing->GetHeight(), 32);
    EXPECT_EQ(pointing->GetHotX(), 11);
    EXPECT_EQ(pointing->GetHotY(), 4);
    EXPECT_EQ(open->GetHotX(), 15);
    EXPECT_EQ(open->GetHotY(), 10);
}

TEST(Cursor, ColourCursorsCheckTheirSize)
{
    std::vector<uint32_t> pixels(16 * 16, 0xFF00FF00u);
    auto cursor = Cursor::CreateColor(pixels.data(), 16, 16, 8, 8);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetKind(), Cursor::Kind::Color);
    // Refused: zero width, a hot spot at x = 16 on a 16-wide picture, and null pixels.
    EXPECT_EQ(Cursor::CreateColor(pixels.data(), 0, 16, 0, 0), nullptr);
    EXPECT_EQ(Cursor::CreateColor(pixels.data(), 16, 16, 16, 0), nullptr);
    EXPECT_EQ(Cursor::CreateColor(nullptr, 16, 16, 0, 0), nullptr);
}

TEST(Cursor, ShowingHidingAndDestroyingTheShownOne)
{
    ASSERT_TRUE(InitWindowSystem());
    auto ibeam = Cursor::CreateSystem(SystemCursor::IBeam);
    ASSERT_NE(ibeam, nullptr);
    EXPECT_EQ(ibeam->GetSystemShape(), SystemCursor::IBeam);
    ShowCursor(ibeam.get());
    EXPECT_EQ(GetShownCursor(), ibeam.get());
    EXPECT_FALSE(IsCursorHidden());
    // Showing nullptr hides the cursor, and then no cursor is reported as shown.
    ShowCursor(nullptr);
    EXPECT_TRUE(IsCursorHidden());
    EXPECT_EQ(GetShownCursor(), nullptr);
    ShowCursor(ibeam.get());
    ibeam.reset();   // the shown cursor goes: nothing dangles
    EXPECT_EQ(GetShownCursor(), nullptr);
    // Destroying the shown cursor also leaves the cursor not hidden.
    EXPECT_FALSE(IsCursorHidden());
}

TEST(Clipboard, TextRoundTripsInBothForms)
{
    ASSERT_TRUE(SetClipboardText("plain text"));
    EXPECT_TRUE(HasClipboardText());
    EXPECT_EQ(GetClipboardText(), "plain text");
    EXPECT_EQ(GetClipboardTextWide(), L"plain text");

    // U+00E9, U+20AC and a surrogate pair. The pair comes back from GetClipboardText as one
    // four-byte UTF-8 sequence rather than two encoded halves.
    const std::wstring wide = {L'P', 0xE9, 0x20AC, 0xD83D, 0xDE00};
    ASSERT_TRUE(SetClipboardTextWide(wide));
    EXPECT_EQ(GetClipboardTextWide(), wide);
    EXPECT_EQ(GetClipboardText(), "P\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");

    // Bytes that are not UTF-8 come back replaced, never as broken text.
    ASSERT_TRUE(SetClipboardText("a\xFF" "b"));
    // The single byte 0xFF becomes the three-byte UTF-8 replacement character U+FFFD, and the
    // bytes around it are kept.
    EXPECT_EQ(GetClipboardText(), "a\xEF\xBF\xBD" "b");

    // Setting empty text succeeds, and empty text reads back.
    ASSERT_TRUE(SetClipboardText(""));
    EXPECT_EQ(GetClipboardText(), "");
}
