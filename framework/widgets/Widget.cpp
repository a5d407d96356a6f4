// Widget: state changes that repaint, the colour table, the default key and
// mouse reactions and the text helpers.
#include "framework/widgets/Widget.h"

#include "framework/app/VornAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"

namespace Vorn
{

// Tab code checked in KeyDown; the Shift code indexes the manager's mKeyDown table.
static constexpr int kKeyTab = 9;
static constexpr int kKeyShift = 16;

Widget::Widget() = default;

// Going through the parent's RemoveWidget both unlinks this widget from the child list and clears
// the manager's pointers to it. A root widget that was attached straight to a manager is still
// detached from that manager.
Widget::~Widget()
{
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
    else if (mWidgetManager != nullptr)
        RemoveWidgetFromManager(this);
}

void Widget::SetVisible(bool isVisible)
{
    // An unchanged state returns without a repaint or a mouse recheck.
    if (mVisible == isVisible)
        return;
    mVisible = isVisible;
    // Showing needs only this widget repainted. Hiding uses the full mark so the siblings beneath
    // the area it leaves are redrawn too.
    if (isVisible)
        MarkDirty();
    else
        MarkDirtyFull();
    // The widget under the pointer may have changed.
    if (mWidgetManager != nullptr)
        mWidgetManager->RecheckMouse();
}

void Widget::SetColorsRgba(const int theColors[][4], int theNumColors)
{
    // Clearing first leaves exactly theNumColors entries. The final MarkDirty still repaints when
    // the count is 0.
    mColors.clear();
    for (int i = 0; i < theNumColors; i++)
        SetColor(i, Color(theColors[i][0], theColors[i][1], theColors[i][2], theColors[i][3]));
    MarkDirty();
}

void Widget::SetColorsRgb(const int theColors[][3], int theNumColors)
{
    mColors.clear();
    for (int i = 0; i < theNumColors; i++)
        SetColor(i, Color(theColors[i][0], theColors[i][1], theColors[i][2]));
    MarkDirty();
}

void Widget::SetColor(int theIndex, const Color& theColor)
{
    // Negative indexes are ignored. An index past the end grows the table with opaque black
    // filler: with size 2, SetColor(5, c) gives size 6, with entries 2 to 4 black.
    if (theIndex < 0)
        return;
    if (static_cast<size_t>(theIndex) >= mColors.size())
        mColors.resize(theIndex + 1, Color(0, 0, 0, 255));
    mColors[theIndex] = theColor;
    MarkDirty();
}

// The result may refer to theFallback itself, so a temporary fallback must not be used after the
// call returns.
const Color& Widget::GetColorOr(int theIndex, const Color& theFallback)
{
    if (theIndex < 0 || static_cast<size_t>(theIndex) >= mColors.size())
        return theFallback;
    return mColors[theIndex];
}

const Color& Widget::GetColor(int theIndex)
{
    // Static, so the reference GetColor returns stays valid after the call.
    static const Color kBlack(0, 0, 0, 255);
    return GetColorOr(theIndex, kBlack);
}

void Widget::SetDisabled(bool isDisabled)
{
    if (mDisabled == isDisabled)
        return;
    mDisabled = isDisabled;
    // On disabling, the manager drops its references to this widget.
    if (isDisabled && mWidgetManager != nullptr)
        mWidgetManager->DropWidgetRefs(this);
    MarkDirty();
    // On enabling while the last known pointer position is inside the widget, TrackMouse runs at
    // once so the widget reacts without waiting for the pointer to move.
    if (!isDisabled && mWidgetManager != nullptr &&
        Contains(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY))
        mWidgetManager->TrackMouse(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
}

void Widget::SetAppCursor(int theCursorNum)
{
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        mWidgetManager->mApp->SetCursor(theCursorNum);
}

void Widget::ShowFinger(bool on) { SetAppCursor(on ? kCursorHand : kCursorPointer); }

void Widget::ResizeRect(const Rect& theRect) { Resize(theRect.mX, theRect.mY, theRect.mWidth, theRect.mHeight); }

void Widget::Resize(int theX, int theY, int theWidth, int theHeight)
{
    // Unchanged geometry returns early, with no repaint and no mouse recheck.
    if (mX == theX && mY == theY && mWidth == theWidth && mHeight == theHeight)
        return;
    // Marking fully before the move repaints the old area and whatever it uncovered. MarkDirty
    // after the move covers the new place.
    MarkDirtyFull();
    mX = theX;
    mY = theY;
    mWidth = theWidth;
    mHeight = theHeight;
    MarkDirty();
    if (mWidgetManager != nullptr)
        mWidgetManager->RecheckMouse();
}

void Widget::Move(int theNewX, int theNewY) { Resize(theNewX, theNewY, mWidth, mHeight); }

bool Widget::WantsFocus() { return mWantsFocus; }

void Widget::DrawOverlayAt(Graphics* g, int) { DrawOverlay(g); }

void Widget::DrawOverlay(Graphics*) {}

void Widget::GotFocus() { mHasFocus = true; }

void Widget::LostFocus() { mHasFocus = false; }

void Widget::KeyChar(wchar_t) {}

void Widget::KeyDown(int theKey)
{
    // Only Tab acts: Shift+Tab follows mTabPrev and Tab follows mTabNext. Every other key is
    // ignored.
    if (theKey != kKeyTab || mWidgetManager == nullptr)
        return;
    Widget* aTarget = mWidgetManager->mKeyDown[kKeyShift] ? mTabPrev : mTabNext;
    if (aTarget == nullptr)
        return;
    // The owner keeps the links; a target no longer in the tree (perhaps
    // deleted) is not touched, and the focus goes nowhere, as for any
    // widget outside this manager. IsBelow (w, null) finds w in the tree.
    mWidgetManager->SetFocus(mWidgetManager->IsBelow(aTarget, nullptr) ? aTarget : nullptr);
}

void Widget::KeyUp(int) {}
void Widget::MouseEnter() {}
void Widget::MouseLeave() {}
void Widget::MouseMove(int, int) {}
void Widget::MouseButtonDown(int, int, int, int) {}
void Widget::MouseButtonUp(int, int, int, int) {}
void Widget::MouseUpAt(int, int) {}
void Widget::MouseDrag(int, int) {}
void Widget::MouseWheel(int) {}

// Click code to (button, click count): 3 middle, negative right, else left.
static void SplitClickCode(int theClickCode, int& theButton, int& theCount)
{
    // Examples: 3 gives button 2 with one click, -2 gives button 1 with two clicks, and 2 gives
    // button 0 with two clicks.
    if (theClickCode == 3)
    {
        theButton = 2;
        theCount = 1;
    }
    else if (theClickCode < 0)
    {
        theButton = 1;
        theCount = -theClickCode;
    }
    else
    {
        theButton = 0;
        theCount = theClickCode;
    }
}

void Widget::MouseDown(int x, int y, int theClickCode)
{
    int aButton = 0;
    int aCount = 0;
    SplitClickCode(theClickCode, aButton, aCount);
    MouseButtonDown(x, y, aButton, aCount);
}

void Widget::MouseUp(int x, int y, int theClickCode)
{
    // MouseUpAt always runs before MouseButtonUp.
    MouseUpAt(x, y);
    int aButton = 0;
    int aCount = 0;
    SplitClickCode(theClickCode, aButton, aCount);
    MouseButtonUp(x, y, aButton, aCount);
}

bool Widget::IsPointVisible(int, int) { return true; }

Rect Widget::WriteCenteredLineShadowed(Graphics* g, int theY, const std::wstring& theLine, Color theColor,
                                       Color theShadowColor, WidgetPoint theShadowOffset)
{
    // With no font, nothing is drawn and an empty rect is returned.
    Font* aFont = g->GetFont();
    if (aFont == nullptr)
        return Rect();
    const int aWidth = aFont->GetStringWidth(theLine);
    const int x = (mWidth - aWidth) / 2;
    // The shadow is drawn first so the text lands on top of it.
    g->SetColor(theShadowColor);
    g->DrawString(theLine, x + theShadowOffset.mX, theY + theShadowOffset.mY);
    g->SetColor(theColor);
    g->DrawString(theLine, x, theY);
    // The returned rect covers both the text and its shadow, with theY as the baseline. For an
    // offset of (2, -1), x is unchanged, the top moves up by 1, the width grows by 2 and the
    // height by 1.
    return Rect(x + std::min(theShadowOffset.mX, 0), theY + std::min(theShadowOffset.mY, 0) - aFont->GetAscent(),
                aWidth + std::abs(theShadowOffset.mX), aFont->GetHeight() + std::abs(theShadowOffset.mY));
}

Rect Widget::WriteCenteredLine(Graphics* g, int theY, const std::wstring& theLine)
{
    Font* aFont = g->GetFont();
    if (aFont == nullptr)
        return Rect();
    const int aWidth = aFont->GetStringWidth(theLine);
    const int x = (mWidth - aWidth) / 2;
    g->DrawString(theLine, x, theY);
    return Rect(x, theY - aFont->GetAscent(), aWidth, aFont->GetHeight());
}

int Widget::WriteString(Graphics* g, const std::wstring& theString, int theX, int theY, int theWidth,
                        int theJustification, bool drawString, int theOffset, int theLength)
{
    // The caller's mWriteColoredString setting is saved and restored around the call, so it
    // survives.
    const bool aWasColored = g->mWriteColoredString;
    g->mWriteColoredString = true;
    const int aResult =
        g->DrawFormattedString(theString, theX, theY, theWidth, theJustification, drawString, theOffset, theLength, -1);
    g->mWriteColoredString = aWasColored;
    return aResult;
}

int Widget::WriteWordWrapped(Graphics* g, const Rect& theRect, const std::wstring& theLine, int theLineSpacing,
                             int theJustification)
{
    const bool aWasColored = g->mWriteColoredString;
    g->mWriteColoredString = true;
    const int aResult = g->DrawWrappedTextInRect(theLine, theRect, theLineSpacing, theJustification);
    g->mWriteColoredString = aWasColored;
    return aResult;
}

int Widget::GetWordWrappedHeight(Graphics* g, int theWidth, const std::wstring& theLine, int theLineSpacing)
{
    return Graphics::GetWrappedTextHeight(g, theWidth, theLine, theLineSpacing);
}

int Widget::GetNumDigits(int theNumber)
{
    int aDigits = 1;
    // Counts powers of ten up to the number. The power is a long long so multiplying it by 10
    // cannot overflow near INT_MAX. For 100 the powers 10 and 100 pass, giving 3. Zero and
    // negative numbers give 1.
    for (long long aPower = 10; aPower <= theNumber; aPower *= 10)
        aDigits++;
    return aDigits;
}

void Widget::WriteNumberFromStrip(Graphics* g, int theNumber, int theX, int theY, Image* theNumberStrip,
                                  int aSpacing)
{
    if (theNumberStrip == nullptr)
        return;
    // The strip holds ten equal digit cells side by side.
    const int aDigitWidth = theNumberStrip->GetWidth() / 10;
    const int aDigits = GetNumDigits(theNumber);
    int aDivisor = 1;
    for (int i = 1; i < aDigits; i++)
        aDivisor *= 10;
    // A negative number has one digit and is clamped to 0, so it draws as a single 0.
    const int aNumber = theNumber < 0 ? 0 : theNumber;
    int anOffset = 0;
    for (int i = 0; i < aDigits; i++)
    {
        // For 407 the divisor starts at 100 and yields 4, 0 and 7 in turn.
        const int aDigit = (aNumber / aDivisor) % 10;
        // The divisor is kept at 1 or more, so the division never hits zero.
        aDivisor = aDivisor > 1 ? aDivisor / 10 : 1;
        // A copy of g holds the clip, so g's own clip is untouched. The strip is shifted left by
        // digit × cell width, so only the cell for that digit shows through the clip window.
        Graphics aClip(*g);
        aClip.IntersectClipRect(theX + anOffset, theY, aDigitWidth, theNumberStrip->GetHeight());
        aClip.DrawImage(theNumberStrip, theX + anOffset - aDigitWidth * aDigit, theY);
        anOffset += aDigitWidth + aSpacing;
    }
}

bool Widget::Contains(int theX, int theY)
{
    return theX >= mX && theX < mX + mWidth && theY >= mY && theY < mY + mHeight;
}

Rect Widget::GetInsetRect()
{
    // The bounds shrunk by the mouse insets, in parent coordinates. Hit tests use this rect.
    return Rect(mX + mMouseInsets.mLeft, mY + mMouseInsets.mTop, mWidth - mMouseInsets.mLeft - mMouseInsets.mRight,
                mHeight - mMouseInsets.mTop - mMouseInsets.mBottom);
}

void Widget::DeferOverlay(int thePriority)
{
    // Has no effect while the widget is detached from a manager.
    if (mWidgetManager != nullptr)
        mWidgetManager->DeferOverlay(this, thePriority);
}

} // namespace Vorn
