// DialogButton: the framed look of dialog buttons.
#include "framework/widgets/DialogButton.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"

namespace Vorn
{

DialogButton::DialogButton(Image* theComponentImage, int theId, ButtonListener* theListener)
    : ButtonWidget(theId, theListener), mComponentImage(theComponentImage)
{
    // Label colours come from a default table indexed by the ButtonWidget COLOR_ enum.
    mDoFinger = true;
    static const int kColors[NUM_COLORS][3] = {
        {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
    SetColorsRgb(kColors, NUM_COLORS);
}

void DialogButton::Draw(Graphics* g)
{
    // With no frame image, the button falls back to the base class's drawn bevelled button.
    if (mBtnNoDraw)
        return;
    if (mComponentImage == nullptr)
    {
        ButtonWidget::Draw(g);
        return;
    }
    EnsureFont(12, DEFAULT_CHARSET);
    const bool isPressed = IsButtonDown();
    // Per-state sections are chosen in this order: disabled (only if its rect has area), then
    // pressed, then hover, then normal. The offset is applied after the frame, so only the label
    // moves.
    if (mNormalRect.mWidth != 0)
    {
        Rect aSource = mNormalRect;
        if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0)
            aSource = mDisabledRect;
        else if (isPressed)
            aSource = mDownRect;
        else if (mIsOver)
            aSource = mOverRect;
        g->DrawNinePatchSection(mComponentImage, Rect(0, 0, mWidth, mHeight), aSource);
        if (isPressed)
            g->Translate(mTranslateX, mTranslateY);
    }
    else
    {
        // Without sections the offset comes before the frame, so the whole button shifts when
        // pressed.
        if (isPressed)
            g->Translate(mTranslateX, mTranslateY);
        g->DrawNinePatch(mComponentImage, Rect(0, 0, mWidth, mHeight));
    }
    if (mFont != nullptr)
    {
        g->SetFont(mFont);
        g->SetColor(GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
        // The label is centred horizontally. Vertically, the baseline is about halfway between the
        // ascent and the height, less a sixth of the ascent and the padding.
        const int x = mTextOffsetX + (mWidth - mFont->GetStringWidth(mLabel)) / 2;
        const int y = mTextOffsetY +
                      (mFont->GetAscent() + mHeight - mFont->GetAscent() / 6 - mFont->GetAscentPadding() - 1) / 2;
        g->DrawString(mLabel, x, y);
    }
    // The press offset is undone so later drawing on g is not shifted.
    if (isPressed)
        g->Translate(-mTranslateX, -mTranslateY);
}

} // namespace Vorn
