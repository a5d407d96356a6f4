#pragma once
// The single-line text entry: a cursor and a selection, horizontal
// scrolling, a blinking cursor, optional password masking, limits in
// characters and in pixels, clipboard copy / cut / paste (Unicode text), one
// level of undo (repeating it redoes), word selection by double click and
// word jumps with Ctrl. Which characters can be typed is decided by
// IsWordChar, which subclasses redefine.
//
// Keys arrive as KeyDown (virtual keys) and KeyChar (UTF-16 units; Ctrl+C 3,
// Backspace 8, Enter 13, Ctrl+V 22, Ctrl+X 24, Ctrl+Z 26 as the window makes
// them from key presses).
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetListeners.h"

namespace Vorn
{

class Font;

class EditWidget : public Widget
{
public:
    enum
    {
        COLOR_BKG = 0,
        COLOR_OUTLINE,
        COLOR_TEXT,
        COLOR_HILITE,
        COLOR_HILITE_TEXT,
        NUM_COLORS
    };

    struct WidthCheck
    {
        Font* mFont = nullptr;
        int mWidth = -1; // -1: the maximum pixels
    };

    EditWidget(int theId, EditListener* theListener);
    ~EditWidget() override;

    virtual void ProcessKey(int theKey, wchar_t theChar);
    virtual void SelectWord();
    // Keeps a copy of the font; a width font becomes the one width check.
    virtual void SetFont(Font* theFont, Font* theWidthCheckFont = nullptr);
    // Replaces the text and selects all of it.
    virtual void SetText(const std::wstring& theText, bool leftPosToZero = true);
    virtual bool IsWordChar(wchar_t theChar);
    virtual int GetCharAt(int x, int y);
    virtual void FocusCursor(bool bigJump);

    void MarkDirty() override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int theX, int theY, int theWidth, int theHeight) override;
    bool WantsFocus() override { return true; }
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(wchar_t theChar) override;
    void KeyDown(int theKey) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseButtonDown(int x, int y, int theButton, int theClickCount) override;
    void MouseButtonUp(int x, int y, int theButton, int theClickCount) override;
    void MouseDrag(int x, int y) override;

    // The text as drawn: the text, or the password character repeated.
    std::wstring& GetDisplayString();

    int mId;
    std::wstring mString;
    std::wstring mPasswordDisplayString;
    Font* mFont = nullptr;
    std::vector<WidthCheck> mWidthCheckList;
    EditListener* mEditListener;
    bool mShowingCursor = false;
    bool mDrawSelOverride = false;
    bool mHadDoubleClick = false;
    int mCursorPos = 0;
    int mHilitePos = -1;
    int mBlinkAcc = 0;
    int mBlinkDelay = 40;
    int mLeftPos = 0;
    int mMaxChars = -1;
    int mMaxPixels = -1;
    wchar_t mPasswordChar = 0;
    std::wstring mUndoString;
    int mUndoCursor = 0;
    int mUndoHilitePos = 0;
    int mLastModifyIdx = 0;

protected:
    void EnsureFont();
    int TextWidth(int theEnd);
    std::wstring ReadClipboard();
    void WriteClipboard(const std::wstring& theText);
};

} // namespace Vorn
