#pragma once
// The arrow button at each end of a scrollbar: id 0 points up (left when
// horizontal), 1 down (right).
#include "framework/widgets/ButtonWidget.h"

namespace Vorn
{

class ScrollbuttonWidget : public ButtonWidget
{
public:
    ScrollbuttonWidget(int theId, ButtonListener* theListener);

    void Draw(Graphics* g) override;

    bool mHorizontal = false;
};

} // namespace Vorn
