// EditWidget: key processing with undo, clipboard and limits, mouse
// selection, scrolling to the cursor, blinking and drawing.
#include "framework/widgets/EditWidget.h"

#include <algorithm>

#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Clipboard.h"

namespace Vorn
{

namespace
{

constexpr int kKeyBack = 8;
constexpr int kKeyReturn = 13;
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyDelete = 46;
constexpr wchar_t kCharCopy = 3;
constexpr wchar_t kCharPaste = 22;
constexpr wchar_t kCharCut = 24;
constexpr wchar_t kCharUndo = 26;

} // namespace

EditWidget::EditWidget(int theId, EditListener* theListener) : mId(theId), mEditListener(theListener)
{
    // Default colours are set per COLOR_ index from a table.
    static const int kColors[NUM_COLORS][3] = {
        {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    SetColorsRgb(kColors, NUM_COLORS);
}

EditWidget::~EditWidget()
{
    // The widget owns its font and every width-check font, all of them duplicates made in SetFont
    // or EnsureFont.
    delete mFont;
    for (WidthCheck& aCheck : mWidthCheckList)
        delete aCheck.mFont;
}

void EditWidget::EnsureFont()
{
    // A default font is created lazily, on first need by drawing, pasting or pixel limits.
    if (mFont == nullptr)
        mFont = new SysFont(mWidgetManager != nullptr ? mWidgetManager->mApp : nullptr, "Arial Unicode MS", 10,
                            ANSI_CHARSET);
}

std::wstring& EditWidget::GetDisplayString()
{
    // With a password char, the widget shows and measures a string of that char the same length as
    // the text. The mask is rebuilt only when the length changes.
    if (mPasswordChar == 0)
        return mString;
    if (mPasswordDisplayString.size() != mString.size())
        mPasswordDisplayString.assign(mString.size(), mPasswordChar);
    return mPasswordDisplayString;
}

int EditWidget::TextWidth(int theEnd)
{
    // Returns the pixel width of the first theEnd displayed chars. An end past the text is clamped
    // to its length.
    if (mFont == nullptr || theEnd <= 0)
        return 0;
    const std::wstring& aText = GetDisplayString();
    return mFont->GetStringWidth(aText.substr(0, std::min<size_t>(theEnd, aText.size())));
}

std::wstring EditWidget::ReadClipboard()
{
    // Unicode text both ways: UTF-8 on the clipboard, UTF-16 here.
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        return StringToWString(mWidgetManager->mApp->GetClipboardText());
    // Without an application the platform clipboard is used directly.
    return GetClipboardTextWide();
}

void EditWidget::WriteClipboard(const std::wstring& theText)
{
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        mWidgetManager->mApp->CopyToClipboard(WStringToString(theText));
    else
        SetClipboardTextWide(theText);
}

void EditWidget::SetFont(Font* theFont, Font* theWidthCheckFont)
{
    delete mFont;
    mFont = theFont != nullptr ? theFont->Duplicate() : nullptr;
    for (WidthCheck& aCheck : mWidthCheckList)
        delete aCheck.mFont;
    mWidthCheckList.clear();
    if (theWidthCheckFont != nullptr)
        mWidthCheckList.push_back(WidthCheck{theWidthCheckFont->Duplicate(), -1});
}

void EditWidget::SetText(const std::wstring& theText, bool leftPosToZero)
{
    mString = theText;
    // New text puts the cursor at its end and anchors a selection at 0. mLeftPos then either
    // resets or scrolls so the cursor is visible.
    mCursorPos = static_cast<int>(mString.size());
    mHilitePos = 0;
    if (leftPosToZero)
        mLeftPos = 0;
    else
        FocusCursor(true);
    MarkDirty();
}

bool EditWidget::IsWordChar(wchar_t theChar)
{
    return (theChar >= L'A' && theChar <= L'Z') || (theChar >= L'a' && theChar <= L'z') ||
           (theChar >= 0x0410 && theChar <= 0x044F) || theChar == L'_';
}

int EditWidget::GetCharAt(int x, int)
{
    if (mFont == nullptr)
        return 0;
    const int aLength = static_cast<int>(GetDisplayString().size());
    const int aLeftWidth = TextWidth(mLeftPos);
    int aPos = 0;
    // For each char from mLeftPos, the code finds the midpoint of its span relative to the left
    // edge. The cursor goes after the char if that midpoint plus 5 is at or left of x. Example:
    // 10-pixel chars and x = 12 give char 0 (midpoint 5, 10 <= 12) but not char 1 (midpoint 15).
    // The result is 1.
    for (int i = mLeftPos; i < aLength; i++)
    {
        const int aMid = (TextWidth(i) - aLeftWidth + TextWidth(i + 1) - aLeftWidth) / 2;
        if (aMid + 5 <= x)
            aPos = i + 1;
    }
    return aPos;
}

void EditWidget::FocusCursor(bool bigJump)
{
    const int aStep = bigJump ? 10 : 1;
    // Scrolls left in steps of aStep until the cursor is not before the first visible char.
    while (mCursorPos < mLeftPos)
    {
        mLeftPos = std::max(0, mLeftPos - aStep);
        MarkDirty();
    }
    if (mFont == nullptr || mWidth < 9)
        return;
    const int aLast = static_cast<int>(GetDisplayString().size()) - 1;
    // Scrolls right while the cursor's pixel offset from mLeftPos reaches the width minus the two
    // 4-pixel margins Draw uses. With bigJump, steps are 10 chars.
    while (mLeftPos < aLast && TextWidth(mCursorPos) - TextWidth(mLeftPos) >= mWidth - 8)
    {
        mLeftPos = std::min(mLeftPos + aStep, aLast);
        MarkDirty();
    }
}

void EditWidget::SelectWord()
{
    const std::wstring& aText = GetDisplayString();
    const int aLength = static_cast<int>(aText.size());
    // Needs a cursor on an existing char. The hilite moves back over word chars before it, and the
    // cursor moves to the last word char after it and then one past. Example: in "ab cd" with the
    // cursor at 3, the selection becomes 3 to 5, which is "cd".
    if (mCursorPos < 0 || mCursorPos >= aLength)
        return;
    mHilitePos = mCursorPos;
    while (mHilitePos > 0 && IsWordChar(aText[mHilitePos - 1]))
        mHilitePos--;
    while (mCursorPos < aLength - 1 && IsWordChar(aText[mCursorPos + 1]))
        mCursorPos++;
    if (mCursorPos < aLength)
        mCursorPos++;
}

void EditWidget::ProcessKey(int theKey, wchar_t theChar)
{
    const bool isShift = mWidgetManager != nullptr && mWidgetManager->mKeyDown[kKeyShift];
    const bool isCtrl = mWidgetManager != nullptr && mWidgetManager->mKeyDown[kKeyControl];
    if (theKey == kKeyShift || theKey == kKeyControl)
        return;

    int aLength = static_cast<int>(mString.size());
    // Positions may have been left out of range by outside changes to mString. A hilite of -1
    // means no selection.
    mCursorPos = std::clamp(mCursorPos, 0, aLength);
    if (mHilitePos > aLength || mHilitePos < -1)
        mHilitePos = -1;
    // With Shift and no selection, the current cursor becomes the anchor, so the movement below
    // extends a selection.
    if (isShift && mHilitePos == -1)
        mHilitePos = mCursorPos;

    // The old state is kept both to restore it when AllowText rejects the result and to store it
    // as the undo step.
    const std::wstring anOldString = mString;
    const int anOldCursor = mCursorPos;
    const int anOldHilite = mHilitePos;
    bool keepSelection = isShift;
    bool storeUndo = false;
    const bool hasSelection = mHilitePos != -1 && mHilitePos != mCursorPos;
    const int aSelStart = hasSelection ? std::min(mHilitePos, mCursorPos) : mCursorPos;
    const int aSelEnd = hasSelection ? std::max(mHilitePos, mCursorPos) : mCursorPos;
    auto DeleteSelection = [&]() {
        mString.erase(aSelStart, aSelEnd - aSelStart);
        mCursorPos = aSelStart;
        mHilitePos = -1;
        storeUndo = true;
    };
    // Room left for inserted text: a full field takes nothing more (the
    // text already there is never pushed out of it).
    auto Room = [&]() {
        // A negative mMaxChars means no character limit.
        return mMaxChars >= 0 ? std::max(0, mMaxChars - static_cast<int>(mString.size())) : 0x7FFFFFFF;
    };

    if ((theChar == kCharCopy || theChar == kCharCut) && hasSelection)
    {
        // Copy takes the displayed text, so in password mode it copies the mask chars.
        WriteClipboard(GetDisplayString().substr(aSelStart, aSelEnd - aSelStart));
        if (theChar == kCharCopy)
            keepSelection = true;
        else
            DeleteSelection();
    }
    else if (theChar == kCharPaste)
    {
        std::wstring aClip = ReadClipboard();
        if (!aClip.empty())
        {
            // Only the first line of the clipboard is kept, before filtering.
            const size_t aLineEnd = aClip.find_first_of(L"\r\n");
            if (aLineEnd != std::wstring::npos)
                aClip.resize(aLineEnd);
            EnsureFont();
            std::wstring aFiltered;
            for (wchar_t c : aClip)
            {
                // Pasted text obeys the same filter as typed text.
                if (IsWordChar(c) && mFont->GetCharWidth(c) != 0 &&
                    (mEditListener == nullptr || mEditListener->AllowChar(mId, c)))
                    aFiltered += c;
            }
            if (hasSelection)
                DeleteSelection();
            // Example: mMaxChars 10 with 8 chars left after any deletion means only the first 2
            // filtered chars are inserted.
            if (static_cast<int>(aFiltered.size()) > Room())
                aFiltered.resize(Room());
            mString.insert(mCursorPos, aFiltered);
            mCursorPos += static_cast<int>(aFiltered.size());
            storeUndo = true;
        }
    }
    else if (theChar == kCharUndo)
    {
        // Undo swaps rather than restores, so a second undo reapplies the change. Resetting
        // mLastModifyIdx makes the next edit start a fresh undo step.
        std::swap(mString, mUndoString);
        std::swap(mCursorPos, mUndoCursor);
        std::swap(mHilitePos, mUndoHilitePos);
        mLastModifyIdx = -1;
        keepSelection = true;
    }
    else
    {
        const std::wstring& aDisplay = GetDisplayString();
        switch (theKey)
        {
        case kKeyBack:
            if (!mString.empty())
            {
                if (hasSelection)
                    DeleteSelection();
                else
                {
                    if (mCursorPos > 0)
                        mString.erase(mCursorPos - 1, 1);
                    mCursorPos--;
                    mHilitePos = -1;
                    if (anOldCursor != mLastModifyIdx + 1)
                        storeUndo = true;
                    // Storing the old cursor minus 2 makes the next backspace's old cursor equal
                    // mLastModifyIdx + 1. A run of backspaces is then one undo step. Example:
                    // backspace at 5 stores 3, and the next one at 4 stores no undo.
                    mLastModifyIdx = anOldCursor - 2;
                }
            }
            break;
        case kKeyReturn:
            // Return only reports the text to the listener. The text and cursor are left as they
            // are.
            if (mEditListener != nullptr)
                mEditListener->EditWidgetText(mId, mString);
            break;
        case kKeyEnd:
            mCursorPos = static_cast<int>(mString.size());
            break;
        case kKeyHome:
            mCursorPos = 0;
            break;
        case kKeyLeft:
            // Ctrl jumps back over non-word chars, then over the word. A plain Left with a
            // selection and no Shift collapses to the selection's start.
            if (isCtrl)
            {
                while (mCursorPos > 0 && !IsWordChar(aDisplay[mCursorPos - 1]))
                    mCursorPos--;
                while (mCursorPos > 0 && IsWordChar(aDisplay[mCursorPos - 1]))
                    mCursorPos--;
            }
            else if (isShift || !hasSelection)
                mCursorPos--;
            else
                mCursorPos = aSelStart;
            break;
        case kKeyRight:
        {
            const int aLast = static_cast<int>(aDisplay.size()) - 1;
            if (isCtrl)
            {
                while (mCursorPos < aLast && IsWordChar(aDisplay[mCursorPos]))
                    mCursorPos++;
                while (mCursorPos < aLast && !IsWordChar(aDisplay[mCursorPos]))
                    mCursorPos++;
            }
            // This is not chained to the Ctrl branch by else, so a Ctrl jump also takes this extra
            // step. The clamp after the switch keeps the cursor within the text.
            if (isShift || !hasSelection)
                mCursorPos++;
            else
                mCursorPos = aSelEnd;
            break;
        }
        case kKeyDelete:
            if (!mString.empty())
            {
                if (hasSelection)
                    DeleteSelection();
                else
                {
                    if (mCursorPos < static_cast<int>(mString.size()))
                        mString.erase(mCursorPos, 1);
                    // Repeated forward deletes at one position form one undo step, because the
                    // cursor does not move.
                    if (mCursorPos != mLastModifyIdx)
                        storeUndo = true;
                    mLastModifyIdx = mCursorPos;
                }
            }
            break;
        default:
            // Only word chars are typed. A selection is replaced even when the field is full,
            // because deleting it makes room.
            if (IsWordChar(theChar) && (hasSelection || Room() > 0))
            {
                if (hasSelection)
                {
                    DeleteSelection();
                    mString.insert(mString.begin() + mCursorPos, theChar);
                }
                else
                {
                    mString.insert(mString.begin() + mCursorPos, theChar);
                    // Typing right after the last typed char continues the same undo step. Typing
                    // elsewhere starts a new one.
                    if (mCursorPos != mLastModifyIdx + 1)
                        storeUndo = true;
                    mLastModifyIdx = mCursorPos;
                }
                mCursorPos++;
                mHilitePos = -1;
                FocusCursor(false);
            }
            else
                keepSelection = true;
            break;
        }
    }

    // The limits.
    if (mMaxChars >= 0 && mMaxChars < static_cast<int>(mString.size()))
        mString.resize(mMaxChars);
    // Chars are removed from the end until the text fits each width-check font's limit, or
    // mMaxPixels for entries with no width of their own. Without checks, the limit applies to the
    // display font.
    if (!mWidthCheckList.empty())
    {
        for (const WidthCheck& aCheck : mWidthCheckList)
        {
            const int aLimit = aCheck.mWidth > 0 ? aCheck.mWidth : mMaxPixels;
            if (aLimit > 0 && aCheck.mFont != nullptr)
                while (!mString.empty() && aCheck.mFont->GetStringWidth(mString) > aLimit)
                    mString.pop_back();
        }
    }
    else if (mMaxPixels > 0)
    {
        EnsureFont();
        while (!mString.empty() && mFont->GetStringWidth(mString) > mMaxPixels)
            mString.pop_back();
    }

    aLength = static_cast<int>(mString.size());
    mCursorPos = std::clamp(mCursorPos, 0, aLength);
    if (mHilitePos > aLength || mHilitePos < -1)
        mHilitePos = -1;
    // Moving the cursor restarts the blink with the cursor visible.
    if (mCursorPos != anOldCursor)
    {
        mBlinkAcc = 0;
        mShowingCursor = true;
    }
    FocusCursor(true);
    // Movement without Shift drops the selection, and a selection of zero length is dropped too.
    if (!keepSelection || mHilitePos == mCursorPos)
        mHilitePos = -1;

    // A rejected result restores text, cursor and selection, and stores no undo.
    if (mEditListener != nullptr && !mEditListener->AllowText(mId, mString))
    {
        mString = anOldString;
        mCursorPos = anOldCursor;
        mHilitePos = anOldHilite;
    }
    else if (storeUndo)
    {
        mUndoString = anOldString;
        mUndoCursor = anOldCursor;
        mUndoHilitePos = anOldHilite;
    }
    MarkDirty();
}

void EditWidget::MarkDirty()
{
    // An opaque background needs only the widget's area redrawn. Any transparency uses
    // MarkDirtyFull instead.
    if (GetColor(COLOR_BKG).mAlpha == 255)
        Widget::MarkDirty();
    else
        Widget::MarkDirtyFull();
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    // The counter runs only while focused. The cursor toggles once every mBlinkDelay + 1 updates.
    if (++mBlinkAcc > mBlinkDelay)
    {
        MarkDirty();
        mBlinkAcc = 0;
        mShowingCursor = !mShowingCursor;
    }
}

void EditWidget::Resize(int theX, int theY, int theWidth, int theHeight)
{
    Widget::Resize(theX, theY, theWidth, theHeight);
    FocusCursor(false);
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    mShowingCursor = true;
    mBlinkAcc = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    mShowingCursor = false;
    MarkDirty();
}

void EditWidget::KeyChar(wchar_t theChar) { ProcessKey(0, theChar); }

void EditWidget::KeyDown(int theKey)
{
    // Key codes from 'A' up to but not including 'Z' are left to KeyChar. Other codes must pass
    // the listener's AllowKey before reaching ProcessKey.
    if ((theKey < 'A' || theKey >= 'Z') && (mEditListener == nullptr || mEditListener->AllowKey(mId, theKey)))
        ProcessKey(theKey, 0);
    Widget::KeyDown(theKey);
}

void EditWidget::MouseEnter() { SetAppCursor(kCursorText); }

void EditWidget::MouseLeave() { SetAppCursor(kCursorPointer); }

void EditWidget::MouseButtonDown(int x, int y, int, int theClickCount)
{
    // A press clears the selection and puts the cursor at the char under x. A double click selects
    // the word and flags the release to select again.
    mHilitePos = -1;
    mCursorPos = GetCharAt(x, y);
    if (theClickCount > 1)
    {
        mHadDoubleClick = true;
        SelectWord();
    }
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseDrag(int x, int y)
{
    // The first drag step anchors the selection at the press position.
    if (mHilitePos == -1)
        mHilitePos = mCursorPos;
    mCursorPos = GetCharAt(x, y);
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseButtonUp(int x, int y, int, int)
{
    // A click without movement leaves no empty selection.
    if (mHilitePos == mCursorPos)
        mHilitePos = -1;
    if (mHadDoubleClick)
    {
        // Released past the text, the word chosen by the press stays selected.
        mCursorPos = GetCharAt(x, y);
        mHadDoubleClick = false;
        SelectWord();
    }
    MarkDirty();
}

void EditWidget::Draw(Graphics* g)
{
    EnsureFont();
    const std::wstring& aDisplay = GetDisplayString();
    const std::wstring aVisible = mLeftPos < static_cast<int>(aDisplay.size()) ? aDisplay.substr(mLeftPos) : L"";
    const int aFontHeight = mFont->GetHeight();
    const int aTop = (mHeight - aFontHeight) / 2;
    const int aBaseline = aTop + mFont->GetAscent();

    // Two copies of g are used so each clip rect stays local. This first copy draws all visible
    // text inside the 4-pixel side margins.
    Graphics aText(*g);
    aText.SetFont(mFont);
    aText.IntersectClipRect(4, 0, mWidth - 8, mHeight);
    aText.SetColor(GetColor(COLOR_TEXT));
    aText.DrawString(aVisible, 4, aBaseline);

    Graphics aSel(*g);
    aSel.SetFont(mFont);
    const int aLeftWidth = TextWidth(mLeftPos);
    const int aCursorX = TextWidth(mCursorPos) - aLeftWidth;
    const bool hasSelection = mHilitePos != -1 && mHilitePos != mCursorPos;
    // Without a selection the clip is the 2-pixel span after the cursor x while the cursor shows,
    // and zero-wide while it is hidden. Example: cursor x 30 gives a clip at x 34, 2 pixels wide.
    int anOtherEnd = hasSelection ? TextWidth(mHilitePos) - aLeftWidth : aCursorX + 2;
    int aCursorEnd = mShowingCursor ? aCursorX : aCursorX + 2;
    const int aMax = std::max(0, mWidth - 8);
    anOtherEnd = std::clamp(anOtherEnd, 0, aMax);
    aCursorEnd = std::clamp(aCursorEnd, 0, aMax);
    // The text is redrawn inside the selection clip. When focused, or when mDrawSelOverride is
    // set, it has a highlight fill and highlight text colour. Otherwise it is drawn in the normal
    // text colour with no fill.
    aSel.IntersectClipRect(4 + std::min(anOtherEnd, aCursorEnd), aTop, std::abs(anOtherEnd - aCursorEnd), aFontHeight);
    if (mHasFocus || mDrawSelOverride)
    {
        aSel.SetColor(GetColor(COLOR_HILITE));
        aSel.FillRect(0, 0, mWidth, mHeight);
        aSel.SetColor(GetColor(COLOR_HILITE_TEXT));
    }
    else
        aSel.SetColor(GetColor(COLOR_TEXT));
    aSel.DrawString(aVisible, 4, aBaseline);
}

} // namespace Vorn
