// ButtonWidget: listener calls for presses, releases, hovering and holding,
// and the image or bevelled-box look of each state.
#include "framework/widgets/ButtonWidget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/WidgetManager.h"

namespace Vorn
{

ButtonWidget::ButtonWidget(int theId, ButtonListener* theListener) : mId(theId), mButtonListener(theListener)
{
    mHasAlpha = true;
    // One RGB triple for each colour index, in index order.
    static const int kColors[NUM_COLORS][3] = {
        {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
    SetColorsRgb(kColors, NUM_COLORS);
}

// The font is owned: SetFont and EnsureFont put an owned font here.
ButtonWidget::~ButtonWidget() { delete mFont; }

void ButtonWidget::SetFont(Font* theFont)
{
    delete mFont;
    // The caller's font is duplicated, so the caller keeps ownership of its own.
    mFont = theFont != nullptr ? theFont->Duplicate() : nullptr;
}

void ButtonWidget::EnsureFont(int thePointSize, int theCharset)
{
    // A font is made only when a label needs one and none is set, with the widget manager's app
    // when the widget has a manager.
    if (mFont == nullptr && !mLabel.empty())
        mFont = new SysFont(mWidgetManager != nullptr ? mWidgetManager->mApp : nullptr, "Arial Unicode MS",
                            thePointSize, theCharset);
}

// A press dragged off the button draws as up, and a disabled button never draws as down.
bool ButtonWidget::IsButtonDown() { return mIsDown && mIsOver && !mDisabled; }

bool ButtonWidget::HaveButtonImage(Image* theImage, const Rect& theRect) const
{
    // A non-empty section rect counts as an image even with no image pointer.
    return theImage != nullptr || theRect.mWidth != 0;
}

void ButtonWidget::DrawButtonImage(Graphics* g, Image* theImage, const Rect& theRect, int x, int y)
{
    // Colorizing with white at the widget's alpha only fades the image without tinting it.
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, static_cast<int>(mAlpha * 255)));
    // A section rect takes priority and draws that part of mButtonImage whatever theImage is; only
    // without one is theImage stretched to the widget's size at x, y.
    if (theRect.mWidth != 0)
        g->DrawImageSectionStretched(mButtonImage, Rect(0, 0, theRect.mWidth, theRect.mHeight), theRect);
    else if (theImage != nullptr)
        g->DrawImageStretched(theImage, x, y, mWidth, mHeight);
    g->SetColorizeImages(false);
}

void ButtonWidget::SetDisabled(bool isDisabled)
{
    const bool aWas = mDisabled;
    Widget::SetDisabled(isDisabled);
    // Repaints only when the state really changed and a disabled look exists.
    if (aWas != mDisabled && HaveButtonImage(mDisabledImage, mDisabledRect))
        MarkDirty();
}

static Color WithAlpha(const Color& theColor, float theAlpha)
{
    // Scales the colour's own alpha, e.g. 200 at 0.5 gives 100.
    return Color(theColor.mRed, theColor.mGreen, theColor.mBlue, static_cast<int>(theColor.mAlpha * theAlpha));
}

void ButtonWidget::Draw(Graphics* g)
{
    if (mBtnNoDraw)
        return;
    const Rect anOldClip = g->mClipRect;
    // The widget's clip rect is given before the current translation, so the translation is taken
    // off; the old clip is put back at the end.
    if (mClipRect.mWidth != 0 && mClipRect.mHeight != 0)
        g->SetClipRect(Rect(mClipRect.mX - static_cast<int>(g->mTransX), mClipRect.mY - static_cast<int>(g->mTransY),
                            mClipRect.mWidth, mClipRect.mHeight));
    EnsureFont(10, ANSI_CHARSET);
    // mInverted swaps which state draws as pressed.
    const bool isPressed = IsButtonDown() != mInverted;

    int aFontX = 0;
    int aFontY = 0;
    if (mFont != nullptr)
    {
        const int aWidth = mFont->GetStringWidth(mLabel);
        if (mLabelJustify == BUTTON_LABEL_CENTER)
            aFontX = (mWidth - aWidth) / 2;
        else if (mLabelJustify == BUTTON_LABEL_RIGHT)
            aFontX = mWidth - aWidth;
        // Baseline for vertical centring: ascent 12 and height 30 give (12 + 30 - 2 - 1) / 2 = 19.
        aFontY = (mFont->GetAscent() + mHeight - mFont->GetAscent() / 6 - 1) / 2;
        g->SetFont(mFont);
    }

    if (mButtonImage != nullptr || mDownImage != nullptr)
    {
        if (isPressed)
        {
            if (HaveButtonImage(mDownImage, mDownRect))
                DrawButtonImage(g, mDownImage, mDownRect, 0, 0);
            else if (HaveButtonImage(mOverImage, mOverRect))
                DrawButtonImage(g, mOverImage, mOverRect, 1, 1);
            else
                DrawButtonImage(g, mButtonImage, mNormalRect, 1, 1);
            g->SetColor(WithAlpha(GetColor(COLOR_LABEL_HILITE), mAlpha));
            // The label moves one pixel down and right while pressed, in both drawing styles.
            aFontX++;
            aFontY++;
        }
        else
        {
            // Disabled comes first, then hover (or held), then the normal look; with none of them
            // only the label is drawn.
            if (mDisabled && HaveButtonImage(mDisabledImage, mDisabledRect))
                DrawButtonImage(g, mDisabledImage, mDisabledRect, 0, 0);
            else if ((mIsOver || mIsDown) && HaveButtonImage(mOverImage, mOverRect))
                DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
            else if (HaveButtonImage(mButtonImage, mNormalRect))
                DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
            g->SetColor(WithAlpha(GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL), mAlpha));
        }
    }
    else
    {
        // The bevel is light on the top and left and dark on the bottom and right when up, and the
        // reverse when pressed.
        if (!mFrameNoDraw)
        {
            g->SetColor(GetColor(COLOR_BKG));
            g->FillRect(0, 0, mWidth, mHeight);
        }
        if (isPressed)
        {
            if (!mFrameNoDraw)
            {
                g->SetColor(GetColor(COLOR_DARK_OUTLINE));
                g->FillRect(0, 0, mWidth - 1, 1);
                g->FillRect(0, 0, 1, mHeight - 1);
                g->SetColor(GetColor(COLOR_LIGHT_OUTLINE));
                g->FillRect(0, mHeight - 1, mWidth, 1);
                g->FillRect(mWidth - 1, 0, 1, mHeight);
                g->SetColor(GetColor(COLOR_MEDIUM_OUTLINE));
                g->FillRect(1, 1, mWidth - 3, 1);
                g->FillRect(1, 1, 1, mHeight - 3);
            }
            aFontX++;
            aFontY++;
        }
        else if (!mFrameNoDraw)
        {
            g->SetColor(GetColor(COLOR_LIGHT_OUTLINE));
            g->FillRect(0, 0, mWidth - 1, 1);
            g->FillRect(0, 0, 1, mHeight - 1);
            g->SetColor(GetColor(COLOR_DARK_OUTLINE));
            g->FillRect(0, mHeight - 1, mWidth, 1);
            g->FillRect(mWidth - 1, 0, 1, mHeight);
            g->SetColor(GetColor(COLOR_MEDIUM_OUTLINE));
            g->FillRect(1, mHeight - 2, mWidth - 2, 1);
            g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
        }
        g->SetColor(GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
    }
    if (mFont != nullptr)
        g->DrawString(mLabel, aFontX, aFontY);
    g->mClipRect = anOldClip;
}

void ButtonWidget::MouseEnter()
{
    // Repaints only when hovering changes the look: a held button, a hover image or a distinct
    // hilite label colour.
    if (mIsDown || HaveButtonImage(mOverImage, mOverRect) ||
        GetColor(COLOR_LABEL_HILITE) != GetColor(COLOR_LABEL))
        MarkDirty();
    if (mButtonListener != nullptr)
        mButtonListener->ButtonMouseEnter(mId);
}

void ButtonWidget::MouseLeave()
{
    if (mIsDown || HaveButtonImage(mOverImage, mOverRect) ||
        GetColor(COLOR_LABEL_HILITE) != GetColor(COLOR_LABEL))
        MarkDirty();
    if (mButtonListener != nullptr)
        mButtonListener->ButtonMouseLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    if (mButtonListener != nullptr)
        mButtonListener->ButtonMouseMove(mId, x, y);
}

void ButtonWidget::MouseButtonDown(int, int, int, int theClickCount)
{
    if (mButtonListener != nullptr)
        mButtonListener->ButtonPressCount(mId, theClickCount);
    // Repaints so the pressed look appears; the listener has already had the click count.
    MarkDirty();
}

void ButtonWidget::MouseButtonUp(int, int, int, int)
{
    // A release counts as a click only over the button while the widget manager has focus.
    if (mIsOver && mWidgetManager != nullptr && mWidgetManager->mHasFocus && mButtonListener != nullptr)
        mButtonListener->ButtonDepress(mId);
    MarkDirty();
}

void ButtonWidget::Update()
{
    Widget::Update();
    // Called on every update while the button is held over, for auto-repeat.
    if (mIsDown && mIsOver && mButtonListener != nullptr)
        mButtonListener->ButtonDownTick(mId);
}

} // namespace Vorn
