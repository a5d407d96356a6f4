// The edit field driven through the manager with key downs and typed
// characters: typing and the word filter, selection, undo, limits, the
// clipboard with Unicode text, the listener's refusals and the mouse.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/EditWidget.h"
#include "platform/window/Clipboard.h"

using namespace Vorn;
using namespace VornTest;

namespace
{

constexpr int kShift = 16;
constexpr int kCtrl = 17;

struct EditFixture : ::testing::Test
{
    TestManager mManager;
    RecordingListener mListener;
    EditWidget mEdit{6, &mListener};
    EditFixture()
    {
        mEdit.Resize(100, 100, 300, 24);
        mManager.AddWidget(&mEdit);
        mManager.SetFocus(&mEdit);
    }
    void Type(const std::wstring& theText)
    {
        for (wchar_t c : theText)
            mManager.KeyChar(c);
    }
    void Key(int theKey, int theModifier = 0)
    {
        if (theModifier != 0)
            mManager.KeyDown(theModifier);
        mManager.KeyDown(theKey);
        mManager.KeyUp(theKey);
        if (theModifier != 0)
            mManager.KeyUp(theModifier);
    }
    // A control character as the window makes it from Ctrl and a letter.
    void Ctrl(char theLetter)
    {
        mManager.KeyDown(kCtrl);
        mManager.KeyDown(theLetter);
        mManager.KeyChar(static_cast<wchar_t>(theLetter - 'A' + 1));
        mManager.KeyUp(theLetter);
        mManager.KeyUp(kCtrl);
    }
};

} // namespace

TEST_F(EditFixture, TypingKeepsOnlyWordCharactersAndBackspaceAndDeleteStopAtTheEnds)
{
    Type(L"ab1 c_\u0416\u044F\u00E9!");
    EXPECT_EQ(mEdit.mString, L"abc_\u0416\u044F");
    EXPECT_EQ(mEdit.mCursorPos, 6);
    Key(36); // Home
    Key(8);  // Backspace at 0: nothing
    EXPECT_EQ(mEdit.mString, L"abc_\u0416\u044F");
    Key(35); // End
    Key(46); // Delete at the end: nothing
    EXPECT_EQ(mEdit.mString, L"abc_\u0416\u044F");
    Key(8);
    Key(37);
    Key(46);
    EXPECT_EQ(mEdit.mString, L"abc_");
    Key(13);
    EXPECT_EQ(mListener.mLog, (Log{"enter 6"}));
}

TEST_F(EditFixture, UndoTakesBackARunOfTypingAndRedoesWhenRepeated)
{
    Type(L"abc");
    Ctrl('Z');
    EXPECT_EQ(mEdit.mString, L"");
    Ctrl('Z');
    EXPECT_EQ(mEdit.mString, L"abc");
    EXPECT_EQ(mEdit.mCursorPos, 3);
    Key(8);
    Key(8);
    Ctrl('Z');
    EXPECT_EQ(mEdit.mString, L"abc");
}

TEST_F(EditFixture, SelectionWithShiftAndTypingOverIt)
{
    mEdit.SetText(L"Anna", false); // the whole text selected
    Type(L"B");
    EXPECT_EQ(mEdit.mString, L"B");

    mEdit.SetText(L"hello", true);
    Key(35);
    Key(36, kShift); // Shift+Home from the end selects everything
    EXPECT_EQ(mEdit.mHilitePos, 5);
    EXPECT_EQ(mEdit.mCursorPos, 0);
    Key(37); // Left without Shift: cursor 0, no selection
    EXPECT_EQ(mEdit.mCursorPos, 0);
    EXPECT_EQ(mEdit.mHilitePos, -1);

    mEdit.SetText(L"foo bar baz", true);
    Key(36);
    Key(39, kCtrl); // over the word and the space, then the step every Right makes
    EXPECT_EQ(mEdit.mCursorPos, 5);
    Key(35);
    Key(37, kCtrl);
    EXPECT_EQ(mEdit.mCursorPos, 8);
}

TEST_F(EditFixture, TheListenerCanRefuseAnEdit)
{
    Type(L"ab");
    mListener.mRefusedText = L"abc";
    Type(L"c");
    EXPECT_EQ(mEdit.mString, L"ab");
    EXPECT_EQ(mEdit.mCursorPos, 2);
}

TEST_F(EditFixture, PasteKeepsUnicodeTextWholeAndObeysTheFilterAndTheLimit)
{
    struct Case
    {
        const char* mName;
        std::wstring mClipboard;
        std::wstring mBefore;
        int mCursor;
        int mMaxChars;
        std::wstring mAfter;
        int mCursorAfter;
    };
    const Case kCases[] = {
        {"cut at the maximum", L"abcdefgh", L"", 0, 5, L"abcde", 5},
        {"first line only", L"ab\ncd", L"", 0, -1, L"ab", 2},
        {"Cyrillic stays whole", L"\u0416\u0435\u043D\u044F", L"", 0, -1, L"\u0416\u0435\u043D\u044F", 4},
        {"word filter", L"a1 b-c\u00E9", L"", 0, -1, L"abc", 3},
        {"a full field pushes nothing out", L"xyz", L"abcd", 2, 5, L"abxcd", 3},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        ASSERT_TRUE(SetClipboardTextWide(c.mClipboard));
        mEdit.mMaxChars = c.mMaxChars;
        mEdit.SetText(c.mBefore, true);
        mEdit.mHilitePos = -1;
        mEdit.mCursorPos = c.mCursor;
        Ctrl('V');
        EXPECT_EQ(mEdit.mString, c.mAfter);
        EXPECT_EQ(mEdit.mCursorPos, c.mCursorAfter);
    }
    mEdit.mMaxChars = 3;
    mEdit.SetText(L"abc", true);
    mEdit.mHilitePos = -1;
    Key(36);
    Type(L"z"); // typing into a full field changes nothing
    EXPECT_EQ(mEdit.mString, L"abc");
}

TEST_F(EditFixture, CopyAndCutPutUnicodeTextOnTheClipboardAndPasswordsCopyTheMask)
{
    mEdit.SetText(L"\u041F\u0440\u0438\u0432\u0435\u0442", true); // all selected
    Ctrl('C');
    EXPECT_EQ(GetClipboardTextWide(), L"\u041F\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(mEdit.mHilitePos, 0); // the selection stays
    Ctrl('X');
    EXPECT_EQ(mEdit.mString, L"");
    Ctrl('V');
    EXPECT_EQ(mEdit.mString, L"\u041F\u0440\u0438\u0432\u0435\u0442");

    mEdit.mPasswordChar = L'*';
    mEdit.SetText(L"secret", true);
    Ctrl('C');
    EXPECT_EQ(GetClipboardTextWide(), L"******");
}

TEST_F(EditFixture, DoubleClickSelectsTheWordAndDrawingShowsTheSelection)
{
    MemoryImage aScreen;
    aScreen.Create(1024, 768);
    mManager.SetImage(&aScreen);
    mEdit.SetText(L"hello world", true);
    mManager.DrawScreen(); // makes the font
    ASSERT_NE(mEdit.mFont, nullptr);
    int x = 0;
    while (x < 300 && mEdit.GetCharAt(x, 10) < 7)
        x++;
    mManager.MouseMove(100 + x, 110);
    mManager.MouseDown(100 + x, 110, 1);
    mManager.MouseUp(100 + x, 110, 1);
    mManager.MouseDown(100 + x, 110, 2);
    mManager.MouseUp(100 + x, 110, 2);
    EXPECT_EQ(std::min(mEdit.mHilitePos, mEdit.mCursorPos), 6);
    EXPECT_EQ(std::max(mEdit.mHilitePos, mEdit.mCursorPos), 11);
    EXPECT_TRUE(mManager.DrawScreen());

    // A double click on the last word released past the end of the text
    // keeps that word selected.
    mManager.MouseDown(100 + x, 110, 1);
    mManager.MouseUp(100 + x, 110, 1);
    mManager.MouseDown(100 + x, 110, 2);
    mManager.MouseMove(100 + 290, 110);
    mManager.MouseUp(100 + 290, 110, 2);
    EXPECT_EQ(std::min(mEdit.mHilitePos, mEdit.mCursorPos), 6);
    EXPECT_EQ(std::max(mEdit.mHilitePos, mEdit.mCursorPos), 11);

    // The cursor blinks while focused: 41 steps a phase.
    const bool aShown = mEdit.mShowingCursor;
    for (int i = 0; i < 41; i++)
        mManager.UpdateFrame();
    EXPECT_NE(mEdit.mShowingCursor, aShown);
}
