// ListWidget: lines and colours, alphabetic insertion and sorting, the
// hilite under the mouse, scrolling, and drawing.
#include "framework/widgets/ListWidget.h"

#include "framework/app/VornAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"

namespace Vorn
{

// Ordinal comparison of UTF-16 code units; a prefix sorts first.
static int CompareOrdinal(const std::wstring& a, const std::wstring& b)
{
    // Wider wchar_t values are masked to 16 bits, so only the low code unit is compared. Case is
    // not folded: "Zoo" sorts before "apple" because 0x5A is below 0x61.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++)
    {
        const unsigned ca = static_cast<unsigned>(a[i]) & 0xFFFF;
        const unsigned cb = static_cast<unsigned>(b[i]) & 0xFFFF;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When all shared units are equal, the shorter string is a prefix of the other and comes
    // first, so "ab" against "abc" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

ListWidget::ListWidget(int theId, Font* theFont, ListListener* theListListener)
    : mId(theId), mFont(theFont), mListListener(theListListener)
{
    // With a font, the item height is fixed from that font at this point. -1 is kept only when no
    // font is given, and LineHeight then falls back to mFont.
    mItemHeight = theFont != nullptr ? theFont->GetHeight() : -1;
    // One RGB triple per colour slot, in enum order from COLOR_BKG to COLOR_SELECT_TEXT.
    static const int kColors[NUM_COLORS][3] = {
        {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 192, 0}, {0, 0, 128}, {255, 255, 255}};
    SetColorsRgb(kColors, NUM_COLORS);
}

ListWidget::~ListWidget()
{
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

int ListWidget::LineHeight()
{
    if (mItemHeight != -1)
        return mItemHeight;
    // Zero when neither height is known; Resize and MouseMove check for a positive height before
    // dividing by it.
    return mFont != nullptr ? mFont->GetHeight() : 0;
}

std::wstring ListWidget::GetSortKey(int theIndex)
{
    std::wstring aKey = GetStringAt(theIndex);
    // Short keys are left-padded with '0' to mMaxNumericPlaces characters, so digit strings of
    // different lengths compare as numbers. With 3 places, "9" becomes "009" and sorts before "10"
    // ("010"). Longer keys are left as they are, and 0 places means no padding.
    if (static_cast<int>(aKey.size()) < mMaxNumericPlaces)
        aKey.insert(0, mMaxNumericPlaces - aKey.size(), L'0');
    return aKey;
}

void ListWidget::Sort(bool ascending)
{
    const int aCount = GetLineCount();
    // Keys and original indices are sorted side by side, so the lines and their colours can be
    // rebuilt in the new order afterwards.
    std::vector<std::wstring> aKeys;
    std::vector<int> anOrder;
    for (int i = 0; i < aCount; i++)
    {
        aKeys.push_back(GetSortKey(i));
        anOrder.push_back(i);
    }
    // Bubble sort: each pass moves the largest remaining key (the smallest when descending) to the
    // end, so the inner range shrinks by one per pass. Swapping only on a strict difference keeps
    // equal keys in their previous order in both directions.
    for (int aPass = 0; aPass < aCount - 1; aPass++)
    {
        for (int i = 0; i < aCount - 1 - aPass; i++)
        {
            const int aCompare = CompareOrdinal(aKeys[i], aKeys[i + 1]);
            if (ascending ? aCompare > 0 : aCompare < 0)
            {
                std::swap(aKeys[i], aKeys[i + 1]);
                std::swap(anOrder[i], anOrder[i + 1]);
            }
        }
    }
    std::vector<std::wstring> aLines;
    std::vector<Color> aColors;
    // Each line takes its own colour with it, so a colour set by SetLineColor stays with its text.
    for (int anIndex : anOrder)
    {
        aLines.push_back(mLines[anIndex]);
        aColors.push_back(mLineColors[anIndex]);
    }
    mLines.swap(aLines);
    mLineColors.swap(aColors);
    MarkDirty();
}

std::wstring ListWidget::GetStringAt(int theIndex)
{
    // Out-of-range indices, including -1, give an empty string and never touch mLines.
    if (theIndex < 0 || theIndex >= GetLineCount())
        return std::wstring();
    return mLines[theIndex];
}

int ListWidget::AddLine(const std::wstring& theLine, bool alphabetical)
{
    int anIndex = GetLineCount();
    if (alphabetical)
    {
        // Inserts before the first line that compares greater, so a duplicate goes after the equal
        // lines already there: with "a", "b", "c", adding "b" returns 2. The position keeps the
        // order only if mLines is already in ordinal order.
        for (int i = 0; i < GetLineCount(); i++)
        {
            if (CompareOrdinal(mLines[i], theLine) > 0)
            {
                anIndex = i;
                break;
            }
        }
    }
    mLines.insert(mLines.begin() + anIndex, theLine);
    // New lines get the current COLOR_TEXT, which keeps mLineColors the same length as mLines.
    mLineColors.insert(mLineColors.begin() + anIndex, GetColor(COLOR_TEXT));
    MarkDirty();
    // The scrollbar's range is the line count; its page is the number of lines that fit (see
    // Resize).
    if (mScrollbar != nullptr)
        mScrollbar->SetMaxValue(GetLineCount());
    return anIndex;
}

void ListWidget::SetLine(int theIndex, const std::wstring& theString)
{
    if (theIndex < 0 || theIndex >= GetLineCount())
        return;
    mLines[theIndex] = theString;
    MarkDirty();
}

int ListWidget::GetLineCount() { return static_cast<int>(mLines.size()); }

int ListWidget::GetLineIndex(const std::wstring& theString)
{
    // The first exact ordinal match wins; -1 when there is none.
    for (int i = 0; i < GetLineCount(); i++)
        if (CompareOrdinal(mLines[i], theString) == 0)
            return i;
    return -1;
}

void ListWidget::SetColorOfText(const std::wstring& theString, const Color& theColor)
{
    // An unknown string gives -1, which SetLineColor ignores.
    SetLineColor(GetLineIndex(theString), theColor);
}

void ListWidget::SetLineColor(int theIndex, const Color& theColor)
{
    if (theIndex < 0 || theIndex >= GetLineCount())
        return;
    mLineColors[theIndex] = theColor;
    MarkDirty();
}

// An index after a line was removed: the same line, -1 when it was that line.
static int IndexAfterRemoval(int theIndex, int theRemoved)
{
    if (theIndex == theRemoved)
        return -1;
    // Lines below the removed one move up by one: removing 2 maps 5 to 4 and leaves 1 as 1. -1
    // (none) stays -1 because it is below any valid index.
    return theIndex > theRemoved ? theIndex - 1 : theIndex;
}

void ListWidget::RemoveLine(int theIndex)
{
    if (theIndex >= 0 && theIndex < GetLineCount())
    {
        mLines.erase(mLines.begin() + theIndex);
        mLineColors.erase(mLineColors.begin() + theIndex);
        // The hilite and the selection stay on their lines.
        const int anOldHilite = mHiliteIdx;
        mHiliteIdx = IndexAfterRemoval(mHiliteIdx, theIndex);
        mSelectIdx = IndexAfterRemoval(mSelectIdx, theIndex);
        // Only a change of the hilite is reported; a change of mSelectIdx is not.
        if (mHiliteIdx != anOldHilite && mListListener != nullptr)
            mListListener->ListHiliteChanged(mId, anOldHilite, mHiliteIdx);
        MarkDirty();
    }
    // Runs even for an out-of-range index, so the scrollbar range is refreshed either way.
    if (mScrollbar != nullptr)
        mScrollbar->SetMaxValue(GetLineCount());
}

void ListWidget::RemoveAll()
{
    mLines.clear();
    mLineColors.clear();
    // Cleared directly, without a ListHiliteChanged call.
    mHiliteIdx = -1;
    mSelectIdx = -1;
    MarkDirty();
    if (mScrollbar != nullptr)
        mScrollbar->SetMaxValue(0);
}

int ListWidget::GetOptimalWidth()
{
    int aWidest = 0;
    if (mFont != nullptr)
        for (const std::wstring& aLine : mLines)
            aWidest = std::max(aWidest, mFont->GetStringWidth(aLine));
    // Adds 16 pixels of margin to the widest line; with no font or no lines the result is 16.
    return aWidest + 16;
}

// The 8 pixels cover the 4-pixel margins above and below the lines that Draw and MouseMove use.
int ListWidget::GetOptimalHeight() { return LineHeight() * GetLineCount() + 8; }

void ListWidget::SetSelect(int theSelectIdx)
{
    // Taken as given: there is no range check and no listener call, and -1 shows no selection.
    mSelectIdx = theSelectIdx;
    MarkDirty();
}

void ListWidget::RemovedFromManager(WidgetManager* theManager)
{
    Widget::RemovedFromManager(theManager);
    if (mListListener != nullptr)
        mListListener->ListClosed(mId);
}

void ListWidget::ZOrderChanged()
{
    // Keeps the attached scrollbar drawn above the list whenever the list's z order changes.
    if (mScrollbar != nullptr && mWidgetManager != nullptr)
        mWidgetManager->PutInFront(mScrollbar, this);
}

void ListWidget::Resize(int theX, int theY, int theWidth, int theHeight)
{
    Widget::Resize(theX, theY, theWidth, theHeight);
    const int aLineHeight = LineHeight();
    // The page is the number of whole lines that fit inside the 4-pixel margins: height 100 with
    // 20-pixel lines gives (100 - 8) / 20 = 4. A list too short for one line, or with no line
    // height, still gets a page of 1.
    if (aLineHeight > 0 && aLineHeight + 8 < theHeight)
        mPageSize = (theHeight - 8) / aLineHeight;
    else
        mPageSize = 1;
    if (mScrollbar != nullptr)
        mScrollbar->SetPageSize(mPageSize);
}

void ListWidget::SetHilite(int theIndex)
{
    // Setting the same index again does nothing, so the listener hears only real changes.
    if (theIndex == mHiliteIdx)
        return;
    const int anOld = mHiliteIdx;
    mHiliteIdx = theIndex;
    if (mListListener != nullptr)
        mListListener->ListHiliteChanged(mId, anOld, theIndex);
    MarkDirty();
}

void ListWidget::MouseMove(int, int y)
{
    const int aLineHeight = LineHeight();
    int aLine = -1;
    if (aLineHeight > 0)
    {
        // Truncated toward zero first: the 4-pixel margin above the first
        // line still belongs to it.
        aLine = static_cast<int>(static_cast<double>(y - 4) / aLineHeight + mPosition);
        if (aLine < 0 || aLine >= GetLineCount())
            aLine = -1;
    }
    SetHilite(aLine);
}

void ListWidget::MouseLeave()
{
    // Clears the hilite so no line stays lit after the mouse leaves, and restores the pointer
    // cursor.
    SetHilite(-1);
    MarkDirty();
    SetAppCursor(kCursorPointer);
}

void ListWidget::MouseButtonDown(int, int, int, int theClickCount)
{
    // Clicks between or past the lines have no hilite and are not reported. The click count lets
    // the listener tell double clicks apart.
    if (mHiliteIdx != -1 && mListListener != nullptr)
        mListListener->ListClicked(mId, mHiliteIdx, theClickCount);
}

void ListWidget::MouseWheel(int theNotches)
{
    if (mScrollbar == nullptr || theNotches == 0)
        return;
    // Any positive notch count moves back 5 lines and any negative one forward 5, whatever the
    // size. SetValue clamps the value and calls back ScrollPosition.
    mScrollbar->SetValue(mScrollbar->mValue + (theNotches > 0 ? -5 : 5));
}

void ListWidget::ScrollPosition(int, double thePosition)
{
    // The scrollbar's value, in lines and possibly fractional; MouseMove and Draw both offset by
    // it.
    mPosition = thePosition;
    MarkDirty();
}

void ListWidget::Draw(Graphics* g)
{
    if (mFont != nullptr)
    {
        Graphics aTextG(*g);
        // Text is clipped 4 pixels inside every edge. The selection background below spans the
        // full width but keeps the same top and bottom margins.
        aTextG.IntersectClipRect(4, 4, mWidth - 8, mHeight - 8);
        aTextG.SetFont(mFont);
        Graphics aBackG(*g);
        aBackG.IntersectClipRect(0, 4, mWidth, mHeight - 8);

        const int aFirst = static_cast<int>(mPosition);
        // One line beyond the page covers a partly shown line at a fractional position, capped at
        // the last index. With no lines, aLast is -1 and nothing is drawn.
        const int aLast = std::min(aFirst + static_cast<int>(mPageSize) + 1, GetLineCount() - 1);
        const int h = LineHeight();
        // Centres the font inside a taller item: an item height of 24 and a font height of 18 give
        // 3 pixels.
        const int aCentring = mItemHeight != -1 ? (mItemHeight - mFont->GetHeight()) / 2 : 0;
        for (int i = std::max(aFirst, 0); i <= aLast; i++)
        {
            const int aTop = static_cast<int>((i - mPosition) * h);
            // The background marks the selected line, and also the hilited line when mHiliteBkg is
            // set.
            if (i == mSelectIdx || (i == mHiliteIdx && mHiliteBkg))
            {
                if (mSelectionImage != nullptr)
                    aTextG.DrawImageStretched(mSelectionImage, 0, aTop + 9,
                                              static_cast<int>(mSelectionImage->GetWidth() * mSelectionImageScale),
                                              static_cast<int>(mSelectionImage->GetHeight() * mSelectionImageScale));
                else
                {
                    aBackG.SetColor(GetColor(COLOR_SELECT));
                    aBackG.FillRect(0, aTop + 4, mWidth, h);
                }
            }
            // Text colour precedence is hilite, then selection (only when the full colour table is
            // present), then the line's own colour.
            if (i == mHiliteIdx)
                aTextG.SetColor(GetColor(COLOR_HILITE));
            else if (i == mSelectIdx && mColors.size() >= NUM_COLORS)
                aTextG.SetColor(GetColor(COLOR_SELECT_TEXT));
            else
                aTextG.SetColor(mLineColors[i]);
            const int aTextWidth = mFont->GetStringWidth(mLines[i]);
            int x = 4;
            if (mJustify == JUSTIFY_CENTER)
                x = (mWidth - aTextWidth) / 2;
            else if (mJustify != JUSTIFY_LEFT)
                x = mWidth - aTextWidth - 4;
            // DrawString takes a baseline, so the ascent is added to the line's top, plus the
            // centring and the top margin.
            aTextG.DrawString(mLines[i], x, aTop + mFont->GetAscent() + aCentring + 4);
        }
    }
    if (mDrawOutline)
    {
        // The outline uses the unclipped g, so it lies on the outer border over the margins.
        g->SetColor(GetColor(COLOR_OUTLINE));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

} // namespace Vorn
