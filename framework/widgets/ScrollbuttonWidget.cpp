// ScrollbuttonWidget: a bevelled box with a filled arrow.
#include "framework/widgets/ScrollbuttonWidget.h"

#include "framework/graphics/Graphics.h"

namespace Vorn
{

// The arrow buttons draw themselves in Draw; the constructor only forwards the id and listener,
// and the id chooses the arrow's direction.
ScrollbuttonWidget::ScrollbuttonWidget(int theId, ButtonListener* theListener) : ButtonWidget(theId, theListener) {}

void ScrollbuttonWidget::Draw(Graphics* g)
{
    g->SetColor(Color(212, 212, 212));
    g->FillRect(0, 0, mWidth, mHeight);
    int p = 0;
    // The pressed look is used only while the button is held, the pointer is over it and it is
    // enabled; p = 1 then shifts the arrow one pixel right and down so it looks pushed in.
    if (mIsDown && mIsOver && !mDisabled)
    {
        g->SetColor(Color(132, 132, 132));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
        p = 1;
    }
    else
    {
        // Otherwise a raised bevel: white highlight on the top and left, a black outer edge and a
        // grey inner edge on the bottom and right.
        g->SetColor(Color(255, 255, 255));
        g->FillRect(1, 1, mWidth - 2, 1);
        g->FillRect(1, 1, 1, mHeight - 2);
        g->SetColor(Color(0, 0, 0));
        g->FillRect(0, mHeight - 1, mWidth, 1);
        g->FillRect(mWidth - 1, 0, 1, mHeight);
        g->SetColor(Color(132, 132, 132));
        g->FillRect(1, mHeight - 2, mWidth - 2, 1);
        g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
    }
    g->SetColor(mDisabled ? Color(132, 132, 132) : Color(0, 0, 0));
    // Four rows, 1, 3, 5 and 7 pixels wide. Id 0 puts the 1-pixel tip first (up or left), and any
    // other id puts it last. For a height of 16 the rows sit at y 6 to 9, centred on x = mWidth /
    // 2 - 1 + p.
    for (int i = 0; i < 4; i++)
    {
        if (!mHorizontal)
        {
            const int y = mId == 0 ? (mHeight - 4) / 2 + i + p : (mHeight - 4) / 2 - i + p + 3;
            g->FillRect(mWidth / 2 - i + p - 1, y, 2 * i + 1, 1);
        }
        else
        {
            const int x = mId == 0 ? (mWidth - 4) / 2 + i + p : (mWidth - 4) / 2 - i + p + 3;
            g->FillRect(x, mHeight / 2 - i + p - 1, 1, 2 * i + 1);
        }
    }
}

} // namespace Vorn
