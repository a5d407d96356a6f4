#pragma once
// The push button: an id, a label, up to four state images (or a drawn
// bevelled box) and a listener told about presses, releases, hovering and
// holding. The release over the button (ButtonDepress) is the click.
#include <string>

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetListeners.h"

namespace Vorn
{

class Font;
class Image;

class ButtonWidget : public Widget
{
public:
    enum
    {
        COLOR_LABEL = 0,
        COLOR_LABEL_HILITE,
        COLOR_DARK_OUTLINE,
        COLOR_LIGHT_OUTLINE,
        COLOR_MEDIUM_OUTLINE,
        COLOR_BKG,
        NUM_COLORS
    };
    enum
    {
        BUTTON_LABEL_CENTER = 0,
        BUTTON_LABEL_RIGHT = 1,
        BUTTON_LABEL_LEFT = -1
    };

    ButtonWidget(int theId, ButtonListener* theListener);
    ~ButtonWidget() override;

    virtual void DrawButtonImage(Graphics* g, Image* theImage, const Rect& theRect, int x, int y);
    // Keeps a copy of the font (the old one is deleted).
    virtual void SetFont(Font* theFont);
    virtual bool IsButtonDown();

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool isDisabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseButtonDown(int x, int y, int theButton, int theClickCount) override;
    void MouseButtonUp(int x, int y, int theButton, int theClickCount) override;

    // A state has a look when its image is set or its source rect has a width.
    bool HaveButtonImage(Image* theImage, const Rect& theRect) const;

    int mId;
    std::wstring mLabel;
    int mLabelJustify = BUTTON_LABEL_CENTER;
    Font* mFont = nullptr;
    Image* mButtonImage = nullptr;
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    Rect mNormalRect;
    Rect mOverRect;
    Rect mDownRect;
    Rect mDisabledRect;
    Rect mClipRect;
    float mAlpha = 1.0f;
    bool mInverted = false;
    bool mBtnNoDraw = false;
    bool mFrameNoDraw = false;
    ButtonListener* mButtonListener;

protected:
    // Makes the default system font when a label needs one.
    void EnsureFont(int thePointSize, int theCharset);
};

} // namespace Vorn
