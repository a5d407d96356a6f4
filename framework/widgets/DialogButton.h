#pragma once
// The image-framed button of dialogs: a nine-patch frame (whole image, or a
// section per state), white labels, and a press offset that moves the label
// (or, for a frame without sections, the whole button).
#include "framework/widgets/ButtonWidget.h"

namespace Vorn
{

class DialogButton : public ButtonWidget
{
public:
    DialogButton(Image* theComponentImage, int theId, ButtonListener* theListener);

    void Draw(Graphics* g) override;

    Image* mComponentImage;
    int mTranslateX = 1;
    int mTranslateY = 1;
    int mTextOffsetX = 0;
    int mTextOffsetY = 0;
};

} // namespace Vorn
