// Dialog: construction of its buttons, layout, drawing, dragging and the
// reports of its buttons.
#include "framework/widgets/Dialog.h"

#include "framework/app/VornAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"

namespace Vorn
{

// Default RGB for each Dialog colour index, in COLOR_ enum order. Both the constructor and the
// fallback frame in Draw read it.
static const int kDialogColors[Dialog::NUM_COLORS][3] = {
    {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {80, 80, 80}, {255, 255, 255}};

// The listener starts as the global application object.
Dialog::Dialog(Image* theComponentImage, Image* theButtonComponentImage, int theId, bool isModal,
               const std::wstring& theHeader, const std::wstring& theLines, const std::wstring& theFooter,
               int theButtonMode)
    : mDialogListener(gFrameworkApp), mComponentImage(theComponentImage), mDialogHeader(theHeader),
      mDialogFooter(theFooter), mDialogLines(theLines), mButtonMode(theButtonMode), mId(theId), mIsModal(isModal)
{
    // The fallback frame in Draw leaves a 12-pixel margin and draws half-transparent shadow
    // strips, so the widget is not fully opaque.
    mHasTransparencies = true;
    mHasAlpha = true;
    mPriority = 1;
    // Without a button image the buttons are drawn boxes 24 pixels high.
    mButtonHeight = theButtonComponentImage != nullptr ? theButtonComponentImage->GetHeight() : 24;

    // Yes/no and OK/cancel share ids 1000 and 1001, so listeners tell them apart only by the
    // button mode they chose.
    if (theButtonMode == BUTTONS_YES_NO || theButtonMode == BUTTONS_OK_CANCEL)
    {
        mYesButton = new DialogButton(theButtonComponentImage, ID_YES, this);
        mNoButton = new DialogButton(theButtonComponentImage, ID_NO, this);
        const bool isYesNo = theButtonMode == BUTTONS_YES_NO;
        mYesButton->mLabel = isYesNo ? L"YES" : L"OK";
        mNoButton->mLabel = isYesNo ? L"NO" : L"CANCEL";
    }
    else if (theButtonMode == BUTTONS_FOOTER)
    {
        // The footer button has id 1000, the same value as ID_YES. Its release therefore sets a
        // yes result in ButtonDepress, and its text is not also drawn as a footer line.
        mYesButton = new DialogButton(theButtonComponentImage, ID_FOOTER, this);
        mYesButton->mLabel = mDialogFooter;
    }

    // The table is copied so this instance can change the button text colours without altering the
    // shared defaults used by Draw.
    int aColors[NUM_COLORS][3];
    for (int i = 0; i < NUM_COLORS; i++)
        for (int c = 0; c < 3; c++)
            aColors[i][c] = kDialogColors[i][c];
    if (theButtonComponentImage == nullptr)
    {
        // Labels on the drawn grey buttons are black.
        for (int c = 0; c < 3; c++)
            aColors[COLOR_BUTTON_TEXT][c] = aColors[COLOR_BUTTON_TEXT_HILITE][c] = 0;
    }
    SetColorsRgb(aColors, NUM_COLORS);
}

Dialog::~Dialog()
{
    // A WaitForResult still running on the stack reads the result and the deleted flag from the
    // shared outcome instead of from this object.
    if (mWaitOutcome != nullptr)
    {
        mWaitOutcome->mDeleted = true;
        mWaitOutcome->mResult = mResult;
    }
    // Leave the tree as a dialog, so that the buttons leave with it.
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
    else if (mWidgetManager != nullptr)
        RemoveWidgetFromManager(this);
    // The buttons are deleted only after leaving the tree, so the manager holds no pointer to
    // them. The dialog owns both fonts.
    delete mYesButton;
    delete mNoButton;
    delete mHeaderFont;
    delete mLinesFont;
}

// Each button keeps its own copy of the font, so the caller still owns theFont.
void Dialog::SetButtonFont(Font* theFont)
{
    if (mYesButton != nullptr)
        mYesButton->SetFont(theFont);
    if (mNoButton != nullptr)
        mNoButton->SetFont(theFont);
}

void Dialog::SetHeaderFont(Font* theFont)
{
    // The dialog stores a duplicate and deletes the old one. Passing null clears the font so
    // EnsureFonts makes the default on next use.
    delete mHeaderFont;
    mHeaderFont = theFont != nullptr ? theFont->Duplicate() : nullptr;
}

void Dialog::SetLinesFont(Font* theFont)
{
    delete mLinesFont;
    mLinesFont = theFont != nullptr ? theFont->Duplicate() : nullptr;
}

// Fonts are created lazily because the manager's application may not exist at construction. Both
// GetPreferredHeight and Draw call this first.
void Dialog::EnsureFonts()
{
    VornAppBase* anApp = mWidgetManager != nullptr ? mWidgetManager->mApp : gFrameworkApp;
    if (mHeaderFont == nullptr)
        mHeaderFont = new SysFont(anApp, "Arial Unicode MS", 14, ANSI_CHARSET);
    if (mLinesFont == nullptr)
        mLinesFont = new SysFont(anApp, "Arial Unicode MS", 12, ANSI_CHARSET);
}

void Dialog::SetColor(int theIndex, const Color& theColor)
{
    Widget::SetColor(theIndex, theColor);
    // Dialog colours 3 and 4 map onto the buttons' label (0) and label highlight (1) indices.
    // Other indices stay on the dialog.
    const int aButtonIndex = theIndex == COLOR_BUTTON_TEXT ? 0 : (theIndex == COLOR_BUTTON_TEXT_HILITE ? 1 : -1);
    if (aButtonIndex < 0)
        return;
    if (mYesButton != nullptr)
        mYesButton->SetColor(aButtonIndex, theColor);
    if (mNoButton != nullptr)
        mNoButton->SetColor(aButtonIndex, theColor);
}

int Dialog::GetPreferredHeight(int theWidth)
{
    EnsureFonts();
    // Insets are summed, then each present part is added with a gap only after another part.
    // Example: zero background insets, content insets 24, and a header of height 16 with no
    // padding give 48 + 16 = 64. Adding buttons 24 high gives 64 + 8 + 24 + 8 = 104.
    int aHeight = mBackgroundInsets.mTop + mBackgroundInsets.mBottom + mContentInsets.mTop + mContentInsets.mBottom;
    bool aCounted = false;
    if (!mDialogHeader.empty())
    {
        // Height minus ascent padding matches the header advance that Draw uses.
        aHeight += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        aCounted = true;
    }
    if (!mDialogLines.empty())
    {
        if (aCounted)
            aHeight += mSpaceAfterHeader;
        // A throwaway Graphics is used only to measure. Its wrap width subtracts 4 to match the
        // Rect that Draw passes to WriteWordWrapped.
        Graphics g;
        g.SetFont(mLinesFont);
        const int aLeft = mBackgroundInsets.mLeft + mContentInsets.mLeft;
        const int aRight = mBackgroundInsets.mRight + mContentInsets.mRight;
        aHeight += GetWordWrappedHeight(&g, theWidth - aLeft - aRight - 4, mDialogLines,
                                        mLinesFont->GetLineSpacing() + mLineSpacingOffset);
        aCounted = true;
    }
    // In footer-button mode the footer text is on the button, so it takes no line here or in Draw.
    if (!mDialogFooter.empty() && mButtonMode != BUTTONS_FOOTER)
    {
        if (aCounted)
            aHeight += 8;
        aHeight += mHeaderFont->GetLineSpacing();
        aCounted = true;
    }
    if (mYesButton != nullptr)
    {
        if (aCounted)
            aHeight += 8;
        aHeight += mButtonHeight + 8;
    }
    return aHeight;
}

bool Dialog::IsModal() { return mIsModal; }

int Dialog::WaitForResult(bool autoKill)
{
    VornAppBase* anApp = mWidgetManager != nullptr ? mWidgetManager->mApp : gFrameworkApp;
    // Without an application there is no loop to run, so the current result (normally kNoResult)
    // is returned at once.
    if (anApp == nullptr)
        return mResult;
    // A button handler may close the dialog, and the step's deferred
    // deletion then deletes it: after each step it is asked nothing until
    // the outcome says it still exists.
    const std::shared_ptr<WaitOutcome> anOutcome = std::make_shared<WaitOutcome>();
    mWaitOutcome = anOutcome;
    bool anUpdated = false;
    // The loop ends when any of these happens: the dialog leaves the manager, ButtonDepress sets a
    // result, LoopStep returns false, or the outcome reports deletion. The deletion check comes
    // after the step because the step is what can delete the dialog.
    while (mWidgetManager != nullptr && mResult == kNoResult && anApp->LoopStep(&anUpdated) &&
           !anOutcome->mDeleted)
    {
    }
    if (anOutcome->mDeleted)
        return anOutcome->mResult; // closed and gone: its id may belong to another dialog now
    // The dialog is still alive here, so the outcome is detached before its own destructor could
    // write into it.
    mWaitOutcome.reset();
    const int aResult = mResult;
    // The dialog is closed through the application by id, after the result has been read.
    if (autoKill)
        anApp->CloseDialog(mId);
    return aResult;
}

// The buttons are added as siblings at the manager's top level, not as children. This is why
// Resize places them in manager coordinates.
void Dialog::AddedToManager(WidgetManager* theManager)
{
    Widget::AddedToManager(theManager);
    if (mYesButton != nullptr)
        theManager->AddWidget(mYesButton);
    if (mNoButton != nullptr)
        theManager->AddWidget(mNoButton);
}

void Dialog::RemovedFromManager(WidgetManager* theManager)
{
    Widget::RemovedFromManager(theManager);
    if (mYesButton != nullptr)
        theManager->RemoveWidget(mYesButton);
    if (mNoButton != nullptr)
        theManager->RemoveWidget(mNoButton);
}

void Dialog::ZOrderChanged()
{
    // The buttons are top-level widgets, so after the dialog is moved in the z-order they must be
    // brought back in front of it, or the frame would cover them.
    if (mWidgetManager == nullptr)
        return;
    if (mYesButton != nullptr)
        mWidgetManager->PutInFront(mYesButton, this);
    if (mNoButton != nullptr)
        mWidgetManager->PutInFront(mNoButton, this);
}

void Dialog::Resize(int theX, int theY, int theWidth, int theHeight)
{
    Widget::Resize(theX, theY, theWidth, theHeight);
    const int aLeft = mBackgroundInsets.mLeft + mContentInsets.mLeft;
    const int aRight = mBackgroundInsets.mRight + mContentInsets.mRight;
    // Buttons sit on the bottom content inset, in manager coordinates (mX, mY). Example: width
    // 300, content insets 24, zero background insets, side padding 0 and spacing 8 give each
    // button (300 - 48 - 8) / 2 = 122. Yes is at mX + 24 and no at mX + 154.
    const int aBottomY =
        mY + mHeight - mContentInsets.mBottom - mBackgroundInsets.mBottom - mButtonHeight;
    if (mYesButton != nullptr && mNoButton != nullptr)
    {
        const int aButtonWidth = (mWidth - 2 * mButtonSidePadding - aLeft - aRight - mButtonHorzSpacing) / 2;
        mYesButton->Resize(mX + aLeft + mButtonSidePadding, aBottomY, aButtonWidth, mButtonHeight);
        mNoButton->Resize(mYesButton->mX + aButtonWidth + mButtonHorzSpacing, mYesButton->mY, aButtonWidth,
                          mButtonHeight);
    }
    else if (mYesButton != nullptr)
        mYesButton->Resize(mX + aLeft, aBottomY, mWidth - aLeft - aRight, mButtonHeight);
}

void Dialog::Draw(Graphics* g)
{
    EnsureFonts();
    const Rect aBackground(mBackgroundInsets.mLeft, mBackgroundInsets.mTop,
                           mWidth - mBackgroundInsets.mLeft - mBackgroundInsets.mRight,
                           mHeight - mBackgroundInsets.mTop - mBackgroundInsets.mBottom);
    // The frame image is stretched as a nine-patch over the area inside the background insets.
    if (mComponentImage != nullptr)
        g->DrawNinePatch(mComponentImage, aBackground);
    else
    {
        const Color anOutline(kDialogColors[COLOR_OUTLINE][0], kDialogColors[COLOR_OUTLINE][1],
                              kDialogColors[COLOR_OUTLINE][2]);
        const Color aFill(kDialogColors[COLOR_BKG][0], kDialogColors[COLOR_BKG][1], kDialogColors[COLOR_BKG][2]);
        // Without a frame image, the code draws an outlined box inset by 12 pixels. Right and
        // bottom strips in black at alpha 128 form a shadow. Unset colours fall back to the table.
        g->SetColor(GetColorOr(COLOR_OUTLINE, anOutline));
        g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
        g->SetColor(GetColorOr(COLOR_BKG, aFill));
        g->FillRect(13, 13, mWidth - 26, mHeight - 26);
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
        g->FillRect(24, mHeight - 12, mWidth - 24, 12);
    }

    // y advances through header, body and footer in the same order and with the same gaps as
    // GetPreferredHeight.
    int y = mContentInsets.mTop + mBackgroundInsets.mTop;
    if (!mDialogHeader.empty())
    {
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(COLOR_HEADER));
        WriteCenteredLine(g, y + mHeaderFont->GetAscent() - mHeaderFont->GetAscentPadding(), mDialogHeader);
        y += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding() + mSpaceAfterHeader;
    }
    const int aLeft = mBackgroundInsets.mLeft + mContentInsets.mLeft;
    const int aRight = mBackgroundInsets.mRight + mContentInsets.mRight;
    g->SetFont(mLinesFont);
    g->SetColor(GetColor(COLOR_LINES));
    // The zero-height Rect leaves the height open. The call returns the height the wrapped body
    // used, which places the footer.
    const int aLinesHeight =
        WriteWordWrapped(g, Rect(aLeft + 2, y, mWidth - aLeft - aRight - 4, 0), mDialogLines,
                         mLinesFont->GetLineSpacing() + mLineSpacingOffset, mTextAlign);
    if (!mDialogFooter.empty() && mButtonMode != BUTTONS_FOOTER)
    {
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(COLOR_FOOTER));
        WriteCenteredLine(g, y + aLinesHeight + mHeaderFont->GetLineSpacing() + 8, mDialogFooter);
    }
}

void Dialog::MouseButtonDown(int x, int y, int, int theClickCount)
{
    // Only a single click starts a drag. The grab point is kept in dialog-local coordinates.
    if (theClickCount != 1)
        return;
    mDragging = true;
    mDragMouseX = x;
    mDragMouseY = y;
    SetAppCursor(kCursorDragging);
}

void Dialog::MouseDrag(int x, int y)
{
    if (!mDragging || mWidgetManager == nullptr)
        return;
    // The mouse delta moves the dialog, which is clamped so it can overhang each edge of the
    // manager by at most 8 pixels.
    int aNewX = mX + x - mDragMouseX;
    int aNewY = mY + y - mDragMouseY;
    aNewX = std::min(std::max(aNewX, -8), mWidgetManager->mWidth - mWidth + 8);
    aNewY = std::min(std::max(aNewY, -8), mWidgetManager->mHeight - mHeight + 8);
    // The grab point is recomputed against the clamped position, so a blocked drag does not build
    // up an offset. Example: mX = 0, grab 50, mouse at local 10. The new x of -40 clamps to -8,
    // and the grab becomes 10 + 0 + 8 = 18, so the mouse, at local 18 of the dialog now at -8,
    // causes no further move until it travels.
    mDragMouseX = std::max(8, std::min(x + mX - aNewX, mWidth - 9));
    mDragMouseY = std::max(8, std::min(y + mY - aNewY, mHeight - 9));
    Move(aNewX, aNewY);
}

void Dialog::MouseButtonUp(int, int, int, int)
{
    if (!mDragging)
        return;
    SetAppCursor(kCursorPointer);
    mDragging = false;
}

void Dialog::ButtonPress(int theId)
{
    // Every button id is 1000 or 1001, so this forwards presses of all the dialog's buttons.
    if ((theId == ID_YES || theId == ID_NO) && mDialogListener != nullptr)
        mDialogListener->DialogButtonPress(mId, theId);
}

void Dialog::ButtonDepress(int theId)
{
    if (theId != ID_YES && theId != ID_NO)
        return;
    // Setting mResult is what ends a WaitForResult loop.
    mResult = theId;
    if (mDialogListener != nullptr)
        mDialogListener->DialogButtonDepress(mId, theId);
}

} // namespace Vorn
