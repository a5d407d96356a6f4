#pragma once
// A vertical or horizontal scrollbar: two arrow buttons (owned children), a
// track and a thumb. Its value runs from 0 to max value - page size; the
// arrows step by 1, the track pages, the thumb drags, all with auto-repeat
// while held, and every value taken is reported to the ScrollListener.
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetListeners.h"

namespace Vorn
{

class ScrollbuttonWidget;

class ScrollbarWidget : public Widget, public ButtonListener
{
public:
    ScrollbarWidget(int theId, ScrollListener* theListener);
    ~ScrollbarWidget() override;

    virtual void SetHideWhenNoScroll(bool hideWhenNoScroll);
    virtual void SetMaxValue(double theNewMaxValue);
    virtual void SetPageSize(double theNewPageSize);
    virtual void SetValue(double theNewValue);
    virtual void SetHorizontal(bool isHorizontal);
    virtual void ResizeScrollbar(int theX, int theY, int theWidth, int theHeight);
    virtual bool AtBottom();
    virtual void GoToBottom();
    virtual void DrawThumb(Graphics* g, int theX, int theY, int theWidth, int theHeight);
    virtual int GetTrackSize();
    virtual int GetThumbSize();
    virtual int GetThumbPosition();
    virtual void ClampValue();
    virtual void SetThumbPosition(int thePosition);
    // -1 before the thumb, 1 after it, 0 on it (along the bar).
    virtual int ThumbCompare(int x, int y);

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseButtonDown(int x, int y, int theButton, int theClickCount) override;
    void MouseButtonUp(int x, int y, int theButton, int theClickCount) override;
    void MouseDrag(int x, int y) override;

    void ButtonPress(int theId) override;
    void ButtonDownTick(int theId) override;

    ScrollbuttonWidget* mUpButton;
    ScrollbuttonWidget* mDownButton;
    bool mInvisIfNoScroll = false;
    int mId;
    bool mPressedOnThumb = false;
    double mValue = 0;
    double mMaxValue = 0;
    double mPageSize = 0;
    bool mHorizontal = false;
    int mMouseDownThumbPos = 0;
    int mMouseDownX = 0;
    int mMouseDownY = 0;
    int mUpdateMode = 0; // 0 none, 1 paging toward the start, 2 toward the end
    int mUpdateAcc = 0;
    int mButtonAcc = 0;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    ScrollListener* mScrollListener;
};

} // namespace Vorn
