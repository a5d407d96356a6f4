// ScrollbarWidget: value clamping and reporting, thumb geometry, paging and
// arrow auto-repeat, and drawing.
#include "framework/widgets/ScrollbarWidget.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ScrollbuttonWidget.h"

namespace Vorn
{

ScrollbarWidget::ScrollbarWidget(int theId, ScrollListener* theListener) : mId(theId), mScrollListener(theListener)
{
    // Starts disabled because there is nothing to scroll; ClampValue enables it once mMaxValue
    // exceeds mPageSize.
    SetDisabled(true);
    // The arrow ids match ButtonPress and ButtonDownTick: 0 steps the value down and 1 steps it
    // up.
    mUpButton = new ScrollbuttonWidget(0, this);
    mUpButton->SetDisabled(true);
    mDownButton = new ScrollbuttonWidget(1, this);
    mDownButton->SetDisabled(true);
    AddWidget(mUpButton);
    AddWidget(mDownButton);
}

ScrollbarWidget::~ScrollbarWidget()
{
    // Out of the tree first, while the arrows still exist.
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
    RemoveAllWidgets(true, false);
}

void ScrollbarWidget::SetHideWhenNoScroll(bool hideWhenNoScroll)
{
    // Hides the bar at once; from then on ClampValue shows the bar and arrows only while scrolling
    // is possible. Clearing the flag leaves the current visibility as it is.
    mInvisIfNoScroll = hideWhenNoScroll;
    if (hideWhenNoScroll)
    {
        SetVisible(false);
        mUpButton->SetVisible(false);
        mDownButton->SetVisible(false);
    }
}

void ScrollbarWidget::SetMaxValue(double theNewMaxValue)
{
    mMaxValue = theNewMaxValue;
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetPageSize(double theNewPageSize)
{
    mPageSize = theNewPageSize;
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetValue(double theNewValue)
{
    mValue = theNewValue;
    ClampValue();
    // The listener gets the clamped value on every call, even when the value did not change.
    if (mScrollListener != nullptr)
        mScrollListener->ScrollPosition(mId, mValue);
    MarkDirty();
}

void ScrollbarWidget::SetHorizontal(bool isHorizontal)
{
    mHorizontal = isHorizontal;
    mUpButton->mHorizontal = isHorizontal;
    mDownButton->mHorizontal = isHorizontal;
}

void ScrollbarWidget::ResizeScrollbar(int theX, int theY, int theWidth, int theHeight)
{
    Resize(theX, theY, theWidth, theHeight);
    if (mHorizontal)
    {
        // The arrows are squares as long as the bar is thick, one at each end: a vertical bar 16
        // wide and 200 high puts the down arrow at y = 184.
        mUpButton->Resize(0, 0, theHeight, theHeight);
        mDownButton->Resize(theWidth - theHeight, 0, theHeight, theHeight);
    }
    else
    {
        mUpButton->Resize(0, 0, theWidth, theWidth);
        mDownButton->Resize(0, theHeight - theWidth, theWidth, theWidth);
    }
}

// Being within one unit of the end counts as the bottom: a maximum of 100, a page of 10 and a
// value of 89.5 leave 0.5.
bool ScrollbarWidget::AtBottom() { return mMaxValue - mPageSize - mValue <= 1.0; }

void ScrollbarWidget::GoToBottom()
{
    mValue = mMaxValue - mPageSize;
    ClampValue();
    SetValue(mValue);
}

// The track is the length between the arrows; mUpButton's width equals the bar's thickness in
// either orientation.
int ScrollbarWidget::GetTrackSize() { return (mHorizontal ? mWidth : mHeight) - 2 * mUpButton->mWidth; }

int ScrollbarWidget::GetThumbSize()
{
    // Content smaller than a page gives no thumb, and Draw then skips drawing it.
    if (mMaxValue < mPageSize)
        return 0;
    if (mMaxValue <= 0)
        return 8; // nothing at all to show: the smallest thumb
    // The thumb takes the page's share of the track, with a minimum of 8 pixels: a track of 168, a
    // page of 10 and a maximum of 40 give 42.
    const int aSize = static_cast<int>(GetTrackSize() * mPageSize / mMaxValue + 0.5);
    return aSize < 8 ? 8 : aSize;
}

int ScrollbarWidget::GetThumbPosition()
{
    if (mMaxValue <= mPageSize)
        return mUpButton->mWidth;
    // Value 0 puts the thumb against the first arrow and the largest value puts it against the
    // second. With the numbers above, value 15 of a range of 30 gives 16 + 126 * 15 / 30 = 79.
    return mUpButton->mWidth +
           static_cast<int>((GetTrackSize() - GetThumbSize()) * mValue / (mMaxValue - mPageSize) + 0.5);
}

void ScrollbarWidget::ClampValue()
{
    const double anOld = mValue;
    // The upper bound is applied first, so a page larger than the content ends at 0. The negated
    // test also turns NaN into 0.
    if (mValue > mMaxValue - mPageSize)
        mValue = mMaxValue - mPageSize;
    if (!(mValue >= 0.0))
        mValue = 0.0;
    const bool canScroll = mMaxValue > mPageSize;
    SetDisabled(!canScroll);
    mUpButton->SetDisabled(!canScroll);
    mDownButton->SetDisabled(!canScroll);
    if (mInvisIfNoScroll)
    {
        SetVisible(canScroll);
        mUpButton->SetVisible(canScroll);
        mDownButton->SetVisible(canScroll);
    }
    // Reports only a change made by the clamping itself, such as a shrinking maximum pulling the
    // value back.
    if (mValue != anOld && mScrollListener != nullptr)
        mScrollListener->ScrollPosition(mId, mValue);
}

void ScrollbarWidget::SetThumbPosition(int thePosition)
{
    // A track no longer than the thumb leaves it no travel: the value holds
    // at its minimum rather than dividing by zero.
    const int aTravel = GetTrackSize() - GetThumbSize();
    if (aTravel <= 0)
    {
        SetValue(0.0);
        return;
    }
    // The inverse of GetThumbPosition: position 79 with a travel of 126 gives 30 * 63 / 126 = 15.
    SetValue((mMaxValue - mPageSize) * (thePosition - mUpButton->mWidth) / aTravel);
}

int ScrollbarWidget::ThumbCompare(int x, int y)
{
    const int aPos = mHorizontal ? x : y;
    const int aThumbPos = GetThumbPosition();
    if (aPos < aThumbPos)
        return -1;
    // The thumb covers its start up to, but not including, its start plus its size.
    if (aPos >= aThumbPos + GetThumbSize())
        return 1;
    return 0;
}

void ScrollbarWidget::MouseButtonDown(int x, int y, int, int)
{
    if (mDisabled)
        return;
    switch (ThumbCompare(x, y))
    {
    case -1:
        // A press before the thumb pages back and starts auto-repeat mode 1; a press after it
        // pages forward and starts mode 2.
        SetValue(mValue - mPageSize);
        mUpdateMode = 1;
        mUpdateAcc = 0;
        break;
    case 0:
        mPressedOnThumb = true;
        // Drags are measured from the press point, so grabbing the thumb off-centre does not make
        // it jump.
        mMouseDownThumbPos = GetThumbPosition();
        mMouseDownX = x;
        mMouseDownY = y;
        break;
    default:
        SetValue(mValue + mPageSize);
        mUpdateMode = 2;
        mUpdateAcc = 0;
        break;
    }
    // Update uses this last mouse position to stop paging once the thumb reaches it.
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::MouseButtonUp(int, int, int, int)
{
    mUpdateMode = 0;
    // Ends any paging repeat and any thumb drag; the redraw clears the pressed track colour.
    mPressedOnThumb = false;
    MarkDirty();
}

void ScrollbarWidget::MouseDrag(int x, int y)
{
    if (mPressedOnThumb)
        SetThumbPosition(mMouseDownThumbPos + (mHorizontal ? x - mMouseDownX : y - mMouseDownY));
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (mUpdateMode == 0)
        return;
    const int aWanted = mUpdateMode == 1 ? -1 : 1;
    if (ThumbCompare(mLastMouseX, mLastMouseY) != aWanted)
    {
        // The thumb has reached the mouse.
        mUpdateMode = 0;
        MarkDirty();
        return;
    }
    // The first repeat comes after 25 ticks; the counter then restarts at 20, so each later page
    // comes every 5 ticks.
    if (++mUpdateAcc >= 25)
    {
        SetValue(mValue + aWanted * mPageSize);
        mUpdateAcc = 20;
    }
}

void ScrollbarWidget::ButtonPress(int theId)
{
    mButtonAcc = 0;
    // Resets the counter so that holding the arrow waits the full delay before repeating.
    SetValue(theId == 0 ? mValue - 1 : mValue + 1);
}

void ScrollbarWidget::ButtonDownTick(int theId)
{
    if (++mButtonAcc >= 25)
    {
        // After the 25-tick delay the counter restarts at 24, so holding an arrow then steps once
        // per tick.
        SetValue(theId == 0 ? mValue - 1 : mValue + 1);
        mButtonAcc = 24;
    }
}

void ScrollbarWidget::DrawThumb(Graphics* g, int theX, int theY, int theWidth, int theHeight)
{
    // Draws a flat face with a light top and left edge, dark bottom and right edges, and a grey
    // inner shadow.
    g->SetColor(Color(212, 212, 212));
    g->FillRect(theX, theY, theWidth, theHeight);
    g->SetColor(Color(255, 255, 255));
    g->FillRect(theX + 1, theY + 1, theWidth - 2, 1);
    g->FillRect(theX + 1, theY + 1, 1, theHeight - 2);
    g->SetColor(Color(0, 0, 0));
    g->FillRect(theX, theY + theHeight - 1, theWidth, 1);
    g->FillRect(theX + theWidth - 1, theY, 1, theHeight);
    g->SetColor(Color(132, 132, 132));
    g->FillRect(theX + 1, theY + theHeight - 2, theWidth - 2, 1);
    g->FillRect(theX + theWidth - 2, theY + 1, 1, theHeight - 2);
}

void ScrollbarWidget::Draw(Graphics* g)
{
    const int aThumbSize = GetThumbSize();
    const int aThumbPos = GetThumbPosition();
    const Color aPressed(48, 48, 48);
    const Color aTrack(232, 232, 232);
    if (!mHorizontal)
    {
        // While mUpdateMode is 1 or 2, the part of the track being paged through is drawn in the
        // pressed colour.
        g->SetColor(mUpdateMode == 1 ? aPressed : aTrack);
        g->FillRect(0, 0, mWidth, aThumbPos);
        if (aThumbSize > 0)
            DrawThumb(g, 0, aThumbPos, mWidth, aThumbSize);
        g->SetColor(mUpdateMode == 2 ? aPressed : aTrack);
        g->FillRect(0, aThumbPos + aThumbSize, mWidth, mHeight - aThumbPos - aThumbSize);
    }
    else
    {
        g->SetColor(mUpdateMode == 1 ? aPressed : aTrack);
        g->FillRect(0, 0, aThumbPos, mHeight);
        if (aThumbSize > 0)
            DrawThumb(g, aThumbPos, 0, aThumbSize, mHeight);
        g->SetColor(mUpdateMode == 2 ? aPressed : aTrack);
        g->FillRect(aThumbPos + aThumbSize, 0, mWidth - aThumbPos - aThumbSize, mHeight);
    }
}

} // namespace Vorn
