// The cursor widget.
#include "game/app/MouseWidget.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"

namespace Vorn
{

// Draws the custom cursor picture for the current cursor number, centred on the last mouse
// position the widget manager saw, from a deferred overlay rather than from the normal draw.
CMouseWidget::CMouseWidget() { mMouseVisible = false; }

CMouseWidget::~CMouseWidget() = default;

void CMouseWidget::Update()
{
    Widget::Update();
    // Marking the widget dirty on every update keeps the overlay redrawn as the mouse moves, even
    // when nothing else changed.
    MarkDirty();
}

void CMouseWidget::Draw(Graphics*) { DeferOverlay(8); }

void CMouseWidget::DrawOverlay(Graphics* g)
{
    CGameApp* anApp = gAppBase;
    if (anApp == nullptr || g == nullptr || mWidgetManager == nullptr || !anApp->mCustomCursorsEnabled)
        return;
    int aNumber = anApp->mCursorNum;
    if (aNumber < 0 || aNumber > 12)
        return;
    Image* anImage = anApp->mCursorImages[aNumber];
    if (anImage == nullptr || anApp->IsPictureCursorShown(anImage))
        return;
    // Half the picture's size is subtracted to centre it: a 32-pixel-wide picture with the mouse
    // at x 100 is drawn from x 84.
    g->DrawImage(anImage, mWidgetManager->mLastMouseX - anImage->mWidth / 2,
                 mWidgetManager->mLastMouseY - anImage->mHeight / 2);
    mDrawnCount++;
}

} // namespace Vorn
