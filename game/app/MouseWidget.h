#pragma once
// The widget that draws the game's own cursor picture above everything:
// invisible to the mouse, marked dirty every update, drawing in a deferred
// overlay of priority 8. It draws only while the window system is not
// already showing the same picture as the mouse cursor, so the cursor is
// never shown twice.
#include "framework/widgets/Widget.h"

namespace Vorn
{

class CMouseWidget : public Widget
{
public:
    CMouseWidget();
    ~CMouseWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;

    // How many times the overlay drew the picture.
    int mDrawnCount = 0;
};

} // namespace Vorn
