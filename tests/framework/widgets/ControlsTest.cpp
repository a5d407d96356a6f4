// Check box, slider, scrollbar and list driven through the manager.
#include <gtest/gtest.h>

#include <cmath>

#include "WidgetTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/ScrollbuttonWidget.h"
#include "framework/widgets/Slider.h"

using namespace Vorn;
using namespace VornTest;

// The press, not the release, flips the box, so it is already checked before MouseUp. The log
// holds three entries: one from each click, none from SetChecked(true, false), and a final "check
// 4 0" from SetChecked(false, true). So the second argument alone decides whether the listener
// hears of the change, even when the state was already false.
TEST(Checkbox, TogglesOnThePressAndSetCheckedTellsOnlyWhenAsked)
{
    TestManager aManager;
    RecordingListener aListener;
    Checkbox aBox(nullptr, nullptr, 4, &aListener);
    aBox.Resize(10, 10, 20, 20);
    aManager.AddWidget(&aBox);
    // The mouse is moved over the box first, and every press in these tests follows such a move to
    // the same point.
    aManager.MouseMove(15, 15);
    aManager.MouseDown(15, 15, 1);
    EXPECT_TRUE(aBox.IsChecked());
    aManager.MouseUp(15, 15, 1);
    // A press with button -1 toggles too; the unchecked state after it shows this.
    aManager.MouseDown(15, 15, -1);
    aManager.MouseUp(15, 15, -1);
    EXPECT_FALSE(aBox.IsChecked());
    aBox.SetChecked(true, false);
    aBox.SetChecked(false, true);
    EXPECT_EQ(aListener.mLog, (Log{"check 4 1", "check 4 0", "check 4 0"}));

    // Drawn without images: white outline, grey inside.
    MemoryImage aScreen;
    aScreen.Create(64, 64);
    aManager.SetImage(&aScreen);
    aManager.DrawScreen();
    // Pixels are stored row by row, so 10 * 64 + 10 is the pixel at (10, 10), the box's top-left
    // corner; the mask drops the top byte before comparing colours.
    EXPECT_EQ(aScreen.GetPixels()[10 * 64 + 10] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(aScreen.GetPixels()[15 * 64 + 15] & 0xFFFFFF, 0x505050u);
}

namespace
{

// The track is 220 pixels wide and the thumb 20, so the thumb can travel 200 pixels. The slider
// sits at (100, 100), so screen x minus 100 gives the local x used in the tests below.
struct SliderFixture : ::testing::Test
{
    TestManager mManager;
    RecordingListener mListener;
    MemoryImage mTrack;
    MemoryImage mThumb;
    Slider mSlider{&mTrack, &mThumb, 2, &mListener};
    SliderFixture()
    {
        mTrack.Create(220, 20);
        mThumb.Create(20, 20);
        mSlider.Resize(100, 100, 220, 20);
        mManager.AddWidget(&mSlider);
    }
};

} // namespace

// SetValue keeps the value in [0, 1] and turns NaN into 0. Unlike the mouse paths, it sends
// nothing to the listener.
TEST_F(SliderFixture, SetValueClampsWithoutTellingTheListener)
{
    mSlider.SetValue(1.5);
    EXPECT_EQ(mSlider.mVal, 1.0);
    mSlider.SetValue(-0.2);
    EXPECT_EQ(mSlider.mVal, 0.0);
    mSlider.SetValue(std::nan(""));
    EXPECT_EQ(mSlider.mVal, 0.0);
    EXPECT_TRUE(mListener.mLog.empty());
}

// A press on the track jumps the value at once but reports it only on release. Screen x 210 is
// local 110, half of the 220-pixel width, hence 0.5.
TEST_F(SliderFixture, ClickOnTheTrackJumpsAndReportsOnceOnRelease)
{
    mManager.MouseMove(210, 110);
    mManager.MouseDown(210, 110, 1); // x 110 of 220: away from the thumb at 0
    EXPECT_DOUBLE_EQ(mSlider.mVal, 0.5);
    EXPECT_TRUE(mListener.mLog.empty());
    mManager.MouseUp(210, 110, 1);
    EXPECT_EQ(mListener.mLog, (Log{"slider 2 0.500000"}));
}

// The press is 5 pixels into the thumb, and that offset is kept during the drag: local 55 minus 5
// puts the thumb at 50 of 200, which is 0.25. Moves to -100 and 900 clamp to 0 and 1. The move to
// -200 leaves 0 unchanged and sends nothing. The release reports the value again even though it
// did not change.
TEST_F(SliderFixture, DraggingTheThumbStopsAtBothEndsAndReportsOnlyChanges)
{
    mManager.MouseMove(105, 110);
    mManager.MouseDown(105, 110, 1); // on the thumb, 5 pixels into it
    mManager.MouseMove(155, 110);    // thumb at 50 of 200
    mManager.MouseMove(-100, 110);
    mManager.MouseMove(-200, 110);   // still 0: no report
    mManager.MouseMove(900, 110);
    mManager.MouseUp(900, 110, 1);
    EXPECT_EQ(mListener.mLog, (Log{"slider 2 0.250000", "slider 2 0.000000", "slider 2 1.000000",
                                   "slider 2 1.000000"}));
}

// Widths 20, 10 and 0 leave the thumb no room to travel. Across the drag, press and release, the
// value must stay exactly 0, and never NaN.
TEST_F(SliderFixture, ATrackNoLongerThanTheThumbHoldsTheMinimum)
{
    for (int aWidth : {20, 10, 0})
    {
        SCOPED_TRACE(aWidth);
        mListener.mLog.clear();
        mSlider.SetValue(0.0);
        mSlider.Resize(100, 100, aWidth, 20);
        // Sets the drag state directly, as if the thumb had been grabbed at its left edge, so
        // MouseDrag runs its drag path without a press.
        mSlider.mDragging = true;
        mSlider.mRelX = 0;
        mSlider.MouseDrag(7, 5);
        mSlider.MouseDown(3, 5, 1);
        mSlider.MouseUpAt(3, 5);
        EXPECT_EQ(mSlider.mVal, 0.0);
        EXPECT_FALSE(std::isnan(mSlider.mVal));
    }
}

namespace
{

// ResizeScrollbar takes x 500, y 100, width 20 and height 220. With the 180-pixel track this
// leaves 20 pixels for each arrow, and the track starts at local 20. With max 100 and page 10, the
// value runs from 0 to 90.
struct ScrollFixture : ::testing::Test
{
    TestManager mManager;
    RecordingListener mListener;
    ScrollbarWidget mBar{9, &mListener};
    ScrollFixture()
    {
        mManager.AddWidget(&mBar);
        mBar.ResizeScrollbar(500, 100, 20, 220); // track 180 between the arrows
        mBar.SetMaxValue(100);
        mBar.SetPageSize(10);
        // The setup calls may report to the listener, so the log is emptied and each test starts
        // clean.
        mListener.mLog.clear();
    }
};

} // namespace

TEST_F(ScrollFixture, ValuesAreClampedAndReported)
{
    EXPECT_FALSE(mBar.mDisabled);
    mBar.GoToBottom();
    // The bottom is max minus page: 100 - 10 = 90. SetValue(95) clamps back to 90.
    EXPECT_EQ(mBar.mValue, 90);
    EXPECT_TRUE(mBar.AtBottom());
    mListener.mLog.clear();
    mBar.SetValue(95);
    EXPECT_EQ(mBar.mValue, 90);
    // Changed by the clamp: reported by the clamp and by SetValue.
    EXPECT_EQ(mListener.mLog, (Log{"scroll 9 90.000000", "scroll 9 90.000000"}));
    // Thumb size is track times page over max: 180 * 10 / 100 = 18. At the bottom the thumb sits
    // at 20 + (180 - 18) = 182.
    EXPECT_EQ(mBar.GetThumbSize(), 18);
    EXPECT_EQ(mBar.GetThumbPosition(), 20 + 162);

    mBar.SetMaxValue(10); // nothing to scroll: disabled, thumb over the whole track
    EXPECT_TRUE(mBar.mDisabled);
    EXPECT_TRUE(mBar.mUpButton->mDisabled);
    EXPECT_EQ(mBar.mValue, 0);
    EXPECT_EQ(mBar.GetThumbPosition(), 20);
    EXPECT_EQ(mBar.GetThumbSize(), 180);
    // Hiding takes effect on the next SetValue. It hides the arrow buttons along with the bar.
    mBar.SetHideWhenNoScroll(true);
    mBar.SetValue(0);
    EXPECT_FALSE(mBar.mVisible);
    EXPECT_FALSE(mBar.mDownButton->mVisible);
    mBar.SetMaxValue(1000);
    EXPECT_TRUE(mBar.mVisible);
    // 180 * 10 / 1000 gives under 2 pixels, so the 8-pixel floor applies. That floor still holds
    // when max and page are both 0.
    EXPECT_EQ(mBar.GetThumbSize(), 8); // at least 8 pixels
    mBar.SetMaxValue(0);
    mBar.SetPageSize(0);
    EXPECT_EQ(mBar.GetThumbSize(), 8);
}

// Local y 190 lies below the thumb (20..38 at value 0). The press pages once, by 10. The loop runs
// while mUpdateMode is non-zero and records each frame in which the value moved.
TEST_F(ScrollFixture, HoldingTheTrackPagesWithAutoRepeatUntilTheThumbReachesTheMouse)
{
    mManager.MouseMove(510, 290);
    mManager.MouseDown(510, 290, 1); // track below the thumb, near the bottom arrow
    EXPECT_EQ(mBar.mValue, 10);
    std::vector<int> aPageSteps;
    for (int aStep = 1; aStep <= 60 && mBar.mUpdateMode != 0; aStep++)
    {
        const double aBefore = mBar.mValue;
        mManager.UpdateFrame();
        if (mBar.mValue != aBefore)
            aPageSteps.push_back(aStep);
    }
    // After the press, the first repeat comes on frame 25 and then one every 5 frames. That is
    // eight pages, taking the value from 10 to 90.
    EXPECT_EQ(aPageSteps, (std::vector<int>{25, 30, 35, 40, 45, 50, 55, 60}));
    mManager.MouseUp(510, 290, 1);
    EXPECT_EQ(mBar.mUpdateMode, 0);

    // Close to the thumb: the paging stops once the thumb covers the mouse.
    mBar.SetValue(0);
    mManager.MouseMove(510, 142);
    mManager.MouseDown(510, 142, 1);
    for (int aStep = 0; aStep < 40; aStep++)
        mManager.UpdateFrame();
    EXPECT_EQ(mBar.mUpdateMode, 0);
    EXPECT_EQ(mBar.mValue, 10);
    mManager.MouseUp(510, 142, 1);
}

// Local y 210 lies in the bottom arrow (200..220). The press steps once. Frames 1 to 24 add
// nothing, frame 25 steps to 2, and each later frame steps again until the release.
TEST_F(ScrollFixture, HoldingAnArrowStepsOnThePressAfter25StepsThenEveryStep)
{
    mManager.MouseMove(510, 310);
    mManager.MouseDown(510, 310, 1); // the down arrow
    EXPECT_EQ(mBar.mValue, 1);
    for (int aStep = 1; aStep <= 24; aStep++)
        mManager.UpdateFrame();
    EXPECT_EQ(mBar.mValue, 1);
    mManager.UpdateFrame();
    EXPECT_EQ(mBar.mValue, 2);
    mManager.UpdateFrame();
    mManager.UpdateFrame();
    EXPECT_EQ(mBar.mValue, 4);
    mManager.MouseUp(510, 310, 1);
    mManager.UpdateFrame();
    EXPECT_EQ(mBar.mValue, 4);
}

TEST_F(ScrollFixture, DraggingTheThumbAndATrackWithoutRoomForIt)
{
    const int aThumb = mBar.GetThumbPosition();
    mManager.MouseMove(510, 100 + aThumb + 2);
    mManager.MouseDown(510, 100 + aThumb + 2, 1);
    // The thumb's 162 pixels of travel span the values 0..90, so dragging 81 pixels gives 45.
    mManager.MouseMove(510, 100 + aThumb + 2 + 81);
    EXPECT_EQ(mBar.mValue, 45);
    mManager.MouseUp(510, 100 + aThumb + 2 + 81, 1);

    // A bar whose track is shorter than the thumb.
    mBar.ResizeScrollbar(500, 100, 20, 44);
    mBar.SetThumbPosition(30);
    EXPECT_EQ(mBar.mValue, 0);
    mBar.ResizeScrollbar(500, 100, 20, 10);
    mBar.SetThumbPosition(3);
    EXPECT_EQ(mBar.mValue, 0);
    MemoryImage aScreen;
    aScreen.Create(1024, 768);
    mManager.SetImage(&aScreen);
    mManager.MarkAllDirty();
    mManager.DrawScreen();
}

namespace
{

// The scrollbar's listener is the list, so scrollbar moves reach the list and it follows them
// through mScrollbar. Lines are 20 pixels high in a list 108 pixels tall, placed at (100, 100);
// the bar sits against its right edge.
struct ListFixture : ::testing::Test
{
    TestManager mManager;
    RecordingListener mListener;
    SysFont mFont{"Arial", 10};
    ListWidget mList{3, &mFont, &mListener};
    ScrollbarWidget mBar{4, &mList};
    ListFixture()
    {
        mList.mItemHeight = 20;
        mList.mScrollbar = &mBar;
        mManager.AddWidget(&mList);
        mManager.AddWidget(&mBar);
        mList.Resize(100, 100, 200, 108);
        mBar.ResizeScrollbar(300, 100, 16, 108);
    }
};

} // namespace

// With true, AddLine inserts each line in order: "Anna" lands before "bob", and the Cyrillic line
// goes last. GetLineIndex needs an exact match, so "Carl" is not found.
TEST_F(ListFixture, AlphabeticInsertAndSortByPaddedKeys)
{
    mList.AddLine(L"bob", true);
    mList.AddLine(L"Anna", true);
    mList.AddLine(L"carl", true);
    mList.AddLine(L"\u0416enya", true); // past every Latin letter
    EXPECT_EQ(mList.mLines, (std::vector<std::wstring>{L"Anna", L"bob", L"carl", L"\u0416enya"}));
    EXPECT_EQ(mList.GetLineIndex(L"carl"), 2);
    EXPECT_EQ(mList.GetLineIndex(L"Carl"), -1);

    mList.RemoveAll();
    mList.AddLine(L"12", false);
    mList.AddLine(L"7", false);
    mList.AddLine(L"100", false);
    // With 3 numeric places, "7" sorts as "007", so the ascending order is 7, 12, 100. The colour
    // given to "7" moves with it to index 0.
    mList.mMaxNumericPlaces = 3;
    EXPECT_EQ(mList.GetSortKey(1), L"007");
    mList.SetLineColor(1, Color(1, 2, 3));
    mList.Sort(true);
    EXPECT_EQ(mList.mLines, (std::vector<std::wstring>{L"7", L"12", L"100"}));
    EXPECT_EQ(mList.mLineColors[0], Color(1, 2, 3));
    mList.Sort(false);
    EXPECT_EQ(mList.mLines, (std::vector<std::wstring>{L"100", L"12", L"7"}));
}

TEST_F(ListFixture, HiliteFollowsTheMouseAndClicksReportTheLine)
{
    for (int i = 0; i < 10; i++)
        mList.AddLine(L"line " + std::to_wstring(i), false);
    // The 108-pixel height holds 5 whole 20-pixel lines.
    EXPECT_EQ(mList.mPageSize, 5);
    mManager.MouseMove(150, 100 + 4 + 25); // line 1
    mManager.MouseDown(150, 129, 2);
    mManager.MouseUp(150, 129, 2);
    EXPECT_EQ(mList.mSelectIdx, -1); // clicks do not select
    mList.SetSelect(1);
    mListener.mLog.clear();

    // The wheel moves the scrollbar by 5 lines, and the list follows it.
    mManager.SetFocus(&mList);
    mManager.MouseWheel(-1);
    EXPECT_EQ(mBar.mValue, 5);
    EXPECT_EQ(mList.mPosition, 5);
    mManager.MouseWheel(0);
    mManager.MouseWheel(3);
    EXPECT_EQ(mList.mPosition, 0);

    // Below the last line: no line, reported once; a click then reports nothing.
    mListener.mLog.clear();
    mList.RemoveLine(9);
    mList.RemoveLine(8);
    mList.RemoveLine(7);
    mList.RemoveLine(6);
    mList.RemoveLine(5);
    mList.RemoveLine(4);
    mList.RemoveLine(3);
    mListener.mLog.clear();
    mManager.MouseMove(150, 195);
    mManager.MouseMove(150, 196);
    mManager.MouseDown(150, 196, 1);
    mManager.MouseUp(150, 196, 1);
    EXPECT_EQ(mListener.mLog, (Log{"hilite 3 1 -1"}));

    MemoryImage aScreen;
    aScreen.Create(1024, 768);
    mManager.SetImage(&aScreen);
    mManager.MarkAllDirty();
    EXPECT_TRUE(mManager.DrawScreen());
}

TEST_F(ListFixture, TheLineUnderTheMouseIsTruncatedTowardZero)
{
    for (int i = 0; i < 3; i++)
        mList.AddLine(L"line " + std::to_wstring(i), false);
    // Local y -> line, with line height 20 below a 4-pixel margin; the
    // margin above the first line belongs to it.
    const struct
    {
        int mY;
        int mLine;
    } kCases[] = {{0, 0}, {2, 0}, {4, 0}, {23, 0}, {24, 1}, {63, 2}, {64, -1}, {107, -1}};
    for (const auto& aCase : kCases)
    {
        mManager.MouseMove(150, 100 + aCase.mY);
        EXPECT_EQ(mList.mHiliteIdx, aCase.mLine) << "y " << aCase.mY;
    }
    // Scrolled by half a line, the margin shows the second half of line 0.
    mList.mPosition = 0.5;
    mManager.MouseMove(150, 101);
    EXPECT_EQ(mList.mHiliteIdx, 0);
}

TEST_F(ListFixture, RemovingALineKeepsHiliteAndSelectionOnTheirLines)
{
    for (const wchar_t* aName : {L"a", L"b", L"c", L"d"})
        mList.AddLine(aName, false);
    mList.SetSelect(2);   // "c"
    mList.mHiliteIdx = 3; // "d"
    mList.RemoveLine(0);
    EXPECT_EQ(mList.GetStringAt(mList.mSelectIdx), L"c");
    EXPECT_EQ(mList.GetStringAt(mList.mHiliteIdx), L"d");
    mList.RemoveLine(1); // the selected line goes
    EXPECT_EQ(mList.mSelectIdx, -1);
    EXPECT_EQ(mList.GetStringAt(mList.mHiliteIdx), L"d");
    mList.RemoveLine(-1); // nothing removed, the maximum still set
    EXPECT_EQ(mList.GetLineCount(), 2);
    EXPECT_EQ(mBar.mMaxValue, 2);
    mList.RemoveLine(1);
    EXPECT_EQ(mList.mHiliteIdx, -1);

    mListener.mLog.clear();
    // Leaving the manager reports "listclosed" with the list's id.
    mManager.RemoveWidget(&mList);
    EXPECT_EQ(mListener.mLog, (Log{"listclosed 3"}));
}

// A list removed along with its parent panel is reported closed once, and it no longer points at
// the manager.
TEST(ListWidget, AListInsideAnotherWidgetIsReportedClosedOnce)
{
    TestManager aManager;
    RecordingListener aListener;
    Widget aPanel;
    ListWidget aList(5, nullptr, &aListener);
    aPanel.AddWidget(&aList);
    aManager.AddWidget(&aPanel);
    aManager.RemoveWidget(&aPanel);
    EXPECT_EQ(aListener.mLog, (Log{"listclosed 5"}));
    EXPECT_EQ(aList.mWidgetManager, nullptr);
}

// This list has no font and no item height set. It gets a page size of 1, highlights no line at y
// 50 although one line exists, and still draws.
TEST(ListWidget, WithoutAFontNothingDividesByTheLineHeight)
{
    TestManager aManager;
    RecordingListener aListener;
    ListWidget aList(1, nullptr, &aListener);
    aList.AddLine(L"a", false);
    aManager.AddWidget(&aList);
    aList.Resize(0, 0, 100, 100);
    EXPECT_EQ(aList.mPageSize, 1);
    aManager.MouseMove(10, 50);
    EXPECT_EQ(aList.mHiliteIdx, -1);
    MemoryImage aScreen;
    aScreen.Create(128, 128);
    aManager.SetImage(&aScreen);
    EXPECT_TRUE(aManager.DrawScreen());
}
