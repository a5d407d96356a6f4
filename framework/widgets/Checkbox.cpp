// Checkbox: toggling with notification and the three looks.
#include "framework/widgets/Checkbox.h"

#include "framework/graphics/Graphics.h"

namespace Vorn
{

Checkbox::Checkbox(Image* theUncheckedImage, Image* theCheckedImage, int theId, CheckboxListener* theListener)
    : mListener(theListener), mId(theId), mUncheckedImage(theUncheckedImage), mCheckedImage(theCheckedImage)
{
    mDoFinger = true;
}

// Sets the state directly rather than toggling it. Passing false for tellListener changes the
// state without calling CheckboxChecked, which suits setting up a form from saved values.
void Checkbox::SetChecked(bool isChecked, bool tellListener)
{
    mChecked = isChecked;
    if (tellListener && mListener != nullptr)
        mListener->CheckboxChecked(mId, mChecked);
    MarkDirty();
}

bool Checkbox::IsChecked() { return mChecked; }

// Any press toggles the box, whatever the position or button. The listener is always told the new
// state, and the release is not handled.
void Checkbox::MouseButtonDown(int, int, int, int)
{
    mChecked = !mChecked;
    if (mListener != nullptr)
        mListener->CheckboxChecked(mId, mChecked);
    MarkDirty();
}

void Checkbox::Draw(Graphics* g)
{
    // With no section rects, the two whole images are stretched over the widget. With a checked
    // section width, both states come from sections of the unchecked image. A box is drawn only
    // when both images are null.
    if (mCheckedRect.mWidth == 0 && mCheckedImage != nullptr && mUncheckedImage != nullptr)
        g->DrawImageStretched(mChecked ? mCheckedImage : mUncheckedImage, 0, 0, mWidth, mHeight);
    else if (mCheckedRect.mWidth != 0 && mUncheckedImage != nullptr)
        g->DrawImageSection(mUncheckedImage, 0, 0, mChecked ? mCheckedRect : mUncheckedRect);
    else if (mUncheckedImage == nullptr && mCheckedImage == nullptr)
    {
        // Filling the whole area with the outline colour, then the inset area with the background
        // colour, leaves a 1-pixel border.
        g->SetColor(mOutlineColor);
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(mBkgColor);
        g->FillRect(1, 1, mWidth - 2, mHeight - 2);
        if (mChecked)
        {
            // The two diagonals form the cross shown when checked.
            g->SetColor(mCheckColor);
            g->DrawLine(1, 1, mWidth - 2, mHeight - 2);
            g->DrawLine(mWidth - 1, 1, 1, mHeight - 2);
        }
    }
}

} // namespace Vorn
