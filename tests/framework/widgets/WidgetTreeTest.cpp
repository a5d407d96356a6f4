// The widget tree driven through the manager: z-order, the update walk,
// dirty marking, the hit test, nested coordinates, modal layers, overlays
// and the pointers the manager keeps to widgets it does not own.
#include <gtest/gtest.h>

#include <memory>

#include "WidgetTestSupport.h"
#include "framework/graphics/Graphics.h"

using namespace Vorn;
using namespace VornTest;

namespace
{

// Copies the children in their current order into a vector, so a test can compare the order in one
// EXPECT_EQ.
std::vector<Widget*> Children(WidgetContainer& theContainer)
{
    return std::vector<Widget*>(theContainer.mWidgets.begin(), theContainer.mWidgets.end());
}

} // namespace

TEST(WidgetTree, ChildrenStaySortedByZOrderInInsertionOrder)
{
    Log aLog;
    TestManager aManager;
    LoggingWidget a(&aLog, "a", 0, 0, 10, 10), b(&aLog, "b", 0, 0, 10, 10), c(&aLog, "c", 0, 0, 10, 10),
        low(&aLog, "low", 0, 0, 10, 10), high(&aLog, "high", 0, 0, 10, 10);
    low.mZOrder = -1;
    high.mZOrder = 5;
    aManager.AddWidget(&a);
    aManager.AddWidget(&high);
    aManager.AddWidget(&b);
    aManager.AddWidget(&c);
    aManager.AddWidget(&low);
    aManager.AddWidget(&a); // already a child: nothing
    // Trace: low (z -1) comes first and high (z 5) last, with the z-0 widgets in insertion order
    // a, b, c; the second add of a leaves it where it was.
    EXPECT_EQ(Children(aManager), (std::vector<Widget*>{&low, &a, &b, &c, &high}));

    // BringToBack moves c only to the back of its own z-order group, so it lands after low, not
    // before it.
    aManager.BringToBack(&c);
    EXPECT_EQ(Children(aManager), (std::vector<Widget*>{&low, &c, &a, &b, &high}));
    aManager.BringToFront(&c);
    EXPECT_EQ(Children(aManager), (std::vector<Widget*>{&low, &a, &b, &c, &high}));
    aManager.PutBehind(&c, &a);
    EXPECT_EQ(Children(aManager), (std::vector<Widget*>{&low, &c, &a, &b, &high}));
    aManager.PutInFront(&c, &a);
    EXPECT_EQ(Children(aManager), (std::vector<Widget*>{&low, &a, &c, &b, &high}));
    // In front of the high child is as near as the order allows.
    aManager.PutInFront(&a, &high);
    // a cannot pass high's larger z-order, so it becomes the last z-0 child, just before high.
    EXPECT_EQ(Children(aManager), (std::vector<Widget*>{&low, &c, &b, &a, &high}));
}

namespace
{

// Removes a sibling (or itself) from the parent on its first update.
struct RemovingWidget : LoggingWidget
{
    // The sibling this widget removes on its next update; null means it removes nothing.
    Widget* mVictim = nullptr;
    RemovingWidget(Log* theLog, std::string theName) : LoggingWidget(theLog, std::move(theName), 0, 0, 5, 5) {}
    void Update() override
    {
        LoggingWidget::Update();
        Add("update");
        if (mVictim != nullptr && mParent != nullptr)
        {
            Widget* aVictim = mVictim;
            // Cleared before the removal so each widget removes its victim only once.
            mVictim = nullptr;
            mParent->RemoveWidget(aVictim);
        }
    }
};

} // namespace

TEST(WidgetTree, RemovingTheWidgetBeingUpdatedNeitherSkipsNorRepeats)
{
    Log aLog;
    TestManager aManager;
    RemovingWidget a(&aLog, "a"), b(&aLog, "b"), c(&aLog, "c"), d(&aLog, "d");
    for (Widget* w : {&a, &b, &c, &d})
        aManager.AddWidget(w);
    b.mVictim = &b; // removes itself
    c.mVictim = &d; // removes a later sibling
    aManager.UpdateFrame();
    // b removed itself after its own update ran once; d was removed by c before its turn came, so
    // it never updates.
    EXPECT_EQ(aLog, (Log{"a update", "b update", "c update"}));
    aLog.clear();
    aManager.UpdateFrame();
    // Only a and c remain in the tree for the second frame.
    EXPECT_EQ(aLog, (Log{"a update", "c update"}));

    // A detached tree updates nothing.
    LoggingWidget aLoose(&aLog, "loose", 0, 0, 1, 1);
    WidgetFlagState aState;
    aState.mAboveFlags = 0x3D;
    // aLoose was never added to a manager, so even with flags set it gets no Update.
    aLoose.UpdateAll(aState);
    EXPECT_EQ(aLoose.mUpdates, 0);
}

TEST(WidgetTree, RemovalRepaintsWhatWasBelowDownToAnOpaqueCoverAndWhatIsAbove)
{
    Log aLog;
    TestManager aManager;
    LoggingWidget aBottom(&aLog, "bottom", 0, 0, 100, 100), aCover(&aLog, "cover", 0, 0, 100, 100),
        aMiddle(&aLog, "middle", 10, 10, 20, 20), aGone(&aLog, "gone", 10, 10, 30, 30),
        anAbove(&aLog, "above", 20, 20, 50, 50), aFar(&aLog, "far", 500, 500, 5, 5);
    // bottom and cover both span 0..100; middle (10..30) and above (20..70) overlap gone (10..40);
    // far at 500 overlaps nothing.
    for (Widget* w : {(Widget*)&aBottom, (Widget*)&aCover, (Widget*)&aMiddle, (Widget*)&aGone, (Widget*)&anAbove,
                      (Widget*)&aFar})
        aManager.AddWidget(w);
    // DrawScreen clears every dirty mark, so each expectation below sees only what the removal
    // marked.
    aManager.DrawScreen();
    for (Widget* w : Children(aManager))
        ASSERT_FALSE(w->mDirty);

    aManager.RemoveWidget(&aGone);
    // middle lies below gone and overlaps it, so it is marked for repaint.
    EXPECT_TRUE(aMiddle.mDirty);
    EXPECT_TRUE(aCover.mDirty);   // opaque and covering: the walk stops there
    EXPECT_FALSE(aBottom.mDirty);
    EXPECT_TRUE(anAbove.mDirty);
    EXPECT_FALSE(aFar.mDirty);
    // Removal detaches the widget from both its manager and its parent.
    EXPECT_EQ(aGone.mWidgetManager, nullptr);
    EXPECT_EQ(aGone.mParent, nullptr);

    // Hiding repaints below; showing repaints only the widget and above.
    aManager.DrawScreen();
    anAbove.SetVisible(false);
    EXPECT_TRUE(aMiddle.mDirty);
    // Drawn in between so the marks from hiding do not leak into the check on showing.
    aManager.DrawScreen();
    anAbove.SetVisible(true);
    EXPECT_TRUE(anAbove.mDirty);
    EXPECT_FALSE(aMiddle.mDirty);
}

TEST(WidgetTree, IsBelowFollowsTheDepthFirstOrder)
{
    Log aLog;
    TestManager aManager;
    LoggingWidget a(&aLog, "a", 0, 0, 10, 10), aChild(&aLog, "ac", 0, 0, 5, 5), b(&aLog, "b", 0, 0, 10, 10),
        aStranger(&aLog, "s", 0, 0, 1, 1);
    aManager.AddWidget(&a);
    a.AddWidget(&aChild);
    aManager.AddWidget(&b);
    // Depth-first order is a, then its child ac, then b, so each widget is below everything met
    // after it.
    EXPECT_TRUE(aManager.IsBelow(&a, &b));
    EXPECT_TRUE(aManager.IsBelow(&aChild, &b));
    EXPECT_TRUE(aManager.IsBelow(&a, &aChild));
    EXPECT_FALSE(aManager.IsBelow(&b, &aChild));
    // A widget outside the tree is not below anything, itself included.
    EXPECT_FALSE(aManager.IsBelow(&aStranger, &aStranger));
    EXPECT_TRUE(aManager.IsBelow(&aChild, &aStranger)); // only a is met
}

TEST(WidgetTree, NestedWidgetsGetMouseEventsInTheirOwnCoordinates)
{
    Log aLog;
    TestManager aManager;
    LoggingWidget aParent(&aLog, "parent", 100, 100, 50, 50);
    LoggingWidget aChild(&aLog, "child", 40, 40, 30, 30); // reaches out of its parent
    aParent.mWantsFocus = aChild.mWantsFocus = false;
    aManager.AddWidget(&aParent);
    aParent.AddWidget(&aChild);

    int x = 0, y = 0;
    // The child sits at 100 + 40 = 140 in window points, so 165 is local 165 - 140 = 25; the hit
    // test finds it even outside its parent's rect.
    EXPECT_EQ(aManager.GetWidgetAt(165, 165, &x, &y), &aChild); // outside the parent's rect
    EXPECT_EQ(x, 25);
    EXPECT_EQ(y, 25);
    // 110,110 is inside the parent but short of the child's 140, so the parent is hit.
    EXPECT_EQ(aManager.GetWidgetAt(110, 110, &x, &y), &aParent);

    aManager.MouseMove(145, 146);
    aManager.MouseDown(145, 146, 1);
    aManager.MouseDrag(150, 150);
    aManager.MouseUp(150, 151, 1);
    aManager.MouseDown(150, 151, 3);
    aManager.CancelMouseDown();
    // Trace: 145,146 - 140 gives 5,6; button 1 arrives as b0 c1 and button 3 as b2 c1;
    // CancelMouseDown sends the missing up for button 3 at the last point, 10,11.
    EXPECT_EQ(aLog, (Log{"child enter", "child down 5,6 b0 c1", "child drag 10,10", "child up 10,11 b0 c1",
                         "child down 10,11 b2 c1", "child up 10,11 b2 c1"}));
}

TEST(WidgetTree, DisabledWidgetSwallowsClicksAndDisablingTheHeldOneReleasesIt)
{
    Log aLog;
    TestManager aManager;
    LoggingWidget aBelow(&aLog, "below", 0, 0, 50, 50), aTop(&aLog, "top", 0, 0, 50, 50);
    aManager.AddWidget(&aBelow);
    aManager.AddWidget(&aTop);
    aManager.MouseMove(5, 5);
    aManager.MouseDown(5, 5, 1);
    aManager.MouseDown(5, 5, -1);
    aLog.clear();
    aTop.SetDisabled(true);
    // Disabling the hovered, pressed and focused widget sends leave, then an up for each held
    // button in the order pressed (b0, then b1), then lostfocus.
    EXPECT_EQ(aLog, (Log{"top leave", "top up 5,5 b0 c1", "top up 5,5 b1 c1", "top lostfocus"}));
    EXPECT_EQ(aManager.mLastDownWidget, nullptr);
    EXPECT_EQ(aManager.mFocusWidget, nullptr);
    aLog.clear();
    // The real release of button 1 now reaches no one, and new clicks are swallowed by the
    // disabled top widget above below.
    aManager.MouseUp(5, 5, 1);
    aManager.MouseDown(5, 5, 1);
    aManager.MouseUp(5, 5, 1);
    EXPECT_TRUE(aLog.empty());
}

TEST(WidgetTree, DeletingAWidgetThatIsFocusedHoveredAndPressedClearsEveryPointer)
{
    Log aLog;
    TestManager aManager;
    LoggingWidget aBase(&aLog, "base", 0, 0, 200, 200);
    aManager.AddWidget(&aBase);
    auto aParent = std::make_unique<LoggingWidget>(&aLog, "parent", 10, 10, 100, 100);
    auto aChild = std::make_unique<LoggingWidget>(&aLog, "child", 10, 10, 20, 20);
    aManager.AddWidget(aParent.get());
    aParent->AddWidget(aChild.get());
    aManager.MouseMove(25, 25);
    aManager.MouseDown(25, 25, 1);
    ASSERT_EQ(aManager.mFocusWidget, aChild.get());
    ASSERT_EQ(aManager.mOverWidget, aChild.get());
    ASSERT_EQ(aManager.mLastDownWidget, aChild.get());
    // The child is now also referenced from the overlay queue and the parent from the modal state,
    // so its destruction must clear those references too.
    aManager.AddBaseModal(aParent.get());
    aManager.DeferOverlay(aChild.get(), 3);

    // Destroying the child clears the manager's focus, hover and press pointers and removes it
    // from its parent's list.
    aChild.reset();
    EXPECT_EQ(aManager.mFocusWidget, nullptr);
    EXPECT_EQ(aManager.mOverWidget, nullptr);
    EXPECT_EQ(aManager.mLastDownWidget, nullptr);
    EXPECT_TRUE(aParent->mWidgets.empty());
    // Destroying the base modal widget clears mBaseModalWidget and removes it from the manager's
    // children.
    aParent.reset(); // the base modal widget
    EXPECT_EQ(aManager.mBaseModalWidget, nullptr);
    EXPECT_EQ(Children(aManager), (std::vector<Widget*>{&aBase}));

    // Input, updates and drawing go on without touching the deleted ones.
    aManager.MouseMove(26, 26);
    aManager.MouseUp(26, 26, 1);
    aManager.KeyDown(65);
    aManager.UpdateFrame();
    aManager.DrawScreen();
    // Only aBase is left under 26,26, so hover moves to it.
    EXPECT_EQ(aManager.mOverWidget, &aBase);
}

TEST(WidgetTree, AWidgetAddedElsewhereLeavesItsOldParent)
{
    Log aLog;
    TestManager aManager;
    LoggingWidget aFirst(&aLog, "first", 0, 0, 100, 100), aSecond(&aLog, "second", 200, 0, 100, 100);
    aManager.AddWidget(&aFirst);
    aManager.AddWidget(&aSecond);
    auto aChild = std::make_unique<LoggingWidget>(&aLog, "child", 10, 10, 20, 20);
    aFirst.AddWidget(aChild.get());
    // Adding the child to a second parent moves it there; it keeps the same manager because both
    // parents belong to it.
    aSecond.AddWidget(aChild.get());
    EXPECT_TRUE(aFirst.mWidgets.empty());
    EXPECT_EQ(Children(aSecond), (std::vector<Widget*>{aChild.get()}));
    EXPECT_EQ(aChild->mParent, &aSecond);
    EXPECT_EQ(aChild->mWidgetManager, &aManager);

    // Destroying the child removes it from aSecond's list.
    aChild.reset(); // no list keeps it
    EXPECT_TRUE(aSecond.mWidgets.empty());
    aManager.MarkAllDirty();
    aManager.UpdateFrame();
    aManager.MouseMove(15, 15);
    // 15,15 lies in first (0..100) and not in second (from 200), so hover lands on first.
    EXPECT_EQ(aManager.mOverWidget, &aFirst);
}

TEST(WidgetTree, ATabLinkToAWidgetNoLongerInTheTreeIsNotFollowed)
{
    Log aLog;
    TestManager aManager;
    LoggingWidget a(&aLog, "a", 0, 0, 5, 5);
    aManager.AddWidget(&a);
    auto b = std::make_unique<LoggingWidget>(&aLog, "b", 10, 0, 5, 5);
    aManager.AddWidget(b.get());
    a.mTabNext = b.get();
    aManager.SetFocus(&a);
    // a.mTabNext still holds the address of the destroyed widget.
    b.reset(); // the owner forgot the link
    aManager.KeyDown(9);
    // The dangling link is not followed, and a loses the focus instead of keeping it.
    EXPECT_EQ(aManager.mFocusWidget, nullptr);
    EXPECT_FALSE(a.mHasFocus);
}

TEST(WidgetTree, ModalLayersBlockInputBelowAndRestoreTheFocus)
{
    Log aLog;
    TestManager aManager;
    LoggingWidget aBoard(&aLog, "board", 0, 0, 1024, 768), aFirst(&aLog, "first", 100, 100, 200, 200),
        aSecond(&aLog, "second", 400, 100, 200, 200);
    aManager.AddWidget(&aBoard);
    aManager.MouseMove(10, 10);
    aManager.MouseDown(10, 10, 1);
    aLog.clear();

    // A modal dialog while the button is held on the board.
    aManager.AddWidget(&aFirst);
    aManager.AddBaseModal(&aFirst);
    // Opening the modal while the board is held releases the board: leave, up for the held button,
    // then lostfocus.
    EXPECT_EQ(aLog, (Log{"board leave", "board up 10,10 b0 c1", "board lostfocus"}));
    aLog.clear();
    aManager.MouseUp(10, 10, 1);
    aManager.MouseDown(10, 10, 1); // below the modal widget: nobody
    aManager.MouseUp(10, 10, 1);
    EXPECT_TRUE(aLog.empty());
    // Below the modal widget things still update.
    const int anUpdates = aBoard.mUpdates;
    aManager.UpdateFrame();
    EXPECT_EQ(aBoard.mUpdates, anUpdates + 1);

    aManager.AddWidget(&aSecond);
    aManager.AddBaseModal(&aSecond);
    aManager.MouseMove(150, 150); // the first dialog lies below the second now
    // first (100..300) lies below the second modal layer, so hovering it finds nothing.
    EXPECT_EQ(aManager.mOverWidget, nullptr);

    // Closed in the order they were opened: the first changes nothing, the
    // second pops both layers.
    aManager.RemoveWidget(&aFirst);
    aManager.RemoveBaseModal(&aFirst);
    EXPECT_EQ(aManager.mBaseModalWidget, &aSecond);
    // Removing the first modal widget leaves both layers in place and keeps second as the base
    // modal widget.
    EXPECT_EQ(aManager.mModalLayers.size(), 2u);
    aLog.clear();
    aManager.RemoveWidget(&aSecond);
    aManager.RemoveBaseModal(&aSecond);
    EXPECT_EQ(aManager.mBaseModalWidget, nullptr);
    EXPECT_TRUE(aManager.mModalLayers.empty());
    // Popping the last layer gives the focus back to the board, which had it before the first
    // modal opened.
    EXPECT_EQ(aManager.mFocusWidget, &aBoard);
    aManager.MouseMove(10, 10);
    // gotfocus comes from the layer being popped; enter comes from the move.
    EXPECT_EQ(aLog, (Log{"board gotfocus", "board enter"}));
}

namespace
{

// Queues its overlays while drawn and logs the order they come out.
struct OverlayWidget : Widget
{
    Log* mLog;
    std::vector<int> mPriorities;
    std::string mName;
    OverlayWidget(Log* theLog, std::string theName, std::vector<int> thePriorities)
        : mLog(theLog), mPriorities(std::move(thePriorities)), mName(std::move(theName))
    {
        // Every OverlayWidget sits at the origin with size 10 x 10, so they all overlap.
        mWidth = mHeight = 10;
    }
    void Draw(Graphics*) override
    {
        mLog->push_back("draw " + mName);
        // Queued during Draw; DrawOverlayAt is called later with each priority.
        for (int aPriority : mPriorities)
            DeferOverlay(aPriority);
    }
    void DrawOverlayAt(Graphics*, int thePriority) override
    {
        mLog->push_back("overlay " + mName + " " + std::to_string(thePriority));
    }
};

} // namespace

TEST(WidgetTree, OverlaysComeOutByPriorityAndBeforeTheFirstWidgetAboveThem)
{
    Log aLog;
    TestManager aManager;
    OverlayWidget a(&aLog, "a", {5, 1}), b(&aLog, "b", {5, 3});
    aManager.AddWidget(&a);
    aManager.AddWidget(&b);
    EXPECT_TRUE(aManager.DrawScreen());
    // Both widgets draw first, then their overlays come out in ascending priority; at the shared
    // priority 5, a's overlay comes before b's.
    EXPECT_EQ(aLog, (Log{"draw a", "draw b", "overlay a 1", "overlay b 3", "overlay a 5", "overlay b 5"}));

    // A widget of priority 2 is drawn above the overlays of priority 1 only.
    aLog.clear();
    OverlayWidget aDialog(&aLog, "dialog", {});
    // With priority 2 the dialog is drawn after the priority-1 overlay and before the priority-3
    // one.
    aDialog.mPriority = 2;
    aManager.AddWidget(&aDialog);
    // Every widget is marked dirty so the whole frame, draws and overlays, is produced again.
    aManager.MarkAllDirty();
    aManager.DrawScreen();
    EXPECT_EQ(aLog, (Log{"draw a", "draw b", "overlay a 1", "draw dialog", "overlay b 3", "overlay a 5",
                         "overlay b 5"}));
    EXPECT_FALSE(aManager.DrawScreen()); // nothing dirty any more
}

TEST(Widget, ClickCodesColoursDigitsAndTab)
{
    struct Case
    {
        int mCode;
        const char* mExpected;
    };
    // The sign picks the button (positive b0, negative b1), the magnitude gives the click count,
    // and 3 maps to b2 with count 1.
    const Case kCases[] = {{1, "down 3,4 b0 c1"}, {2, "down 3,4 b0 c2"}, {-1, "down 3,4 b1 c1"},
                           {-2, "down 3,4 b1 c2"}, {3, "down 3,4 b2 c1"}};
    Log aLog;
    LoggingWidget aWidget(&aLog, "w", 0, 0, 10, 10);
    for (const Case& c : kCases)
    {
        aLog.clear();
        aWidget.MouseDown(3, 4, c.mCode);
        EXPECT_EQ(aLog, (Log{std::string("w ") + c.mExpected}));
    }

    for (int i = 0; i < 6; i++)
        aWidget.SetColor(i, Color(i, i, i));
    // An index that was never set reads as opaque black.
    EXPECT_EQ(aWidget.GetColor(99), Color(0, 0, 0, 255));
    EXPECT_EQ(aWidget.mColors.size(), 6u);
    aWidget.SetColor(8, Color(1, 2, 3));
    ASSERT_EQ(aWidget.mColors.size(), 9u);
    // Setting index 8 on a list of 6 grows it to 9 and fills the gap at 6 and 7 with opaque black.
    EXPECT_EQ(aWidget.mColors[6], Color(0, 0, 0, 255));
    // GetColorOr returns the given fallback for an index beyond the list.
    EXPECT_EQ(aWidget.GetColorOr(20, Color(9, 9, 9)), Color(9, 9, 9));

    EXPECT_EQ(aWidget.GetNumDigits(0), 1);
    EXPECT_EQ(aWidget.GetNumDigits(9), 1);
    EXPECT_EQ(aWidget.GetNumDigits(10), 2);
    // A negative value counts only its digits, without the sign: -5 gives 1.
    EXPECT_EQ(aWidget.GetNumDigits(-5), 1);
    EXPECT_EQ(aWidget.GetNumDigits(2147483647), 10);

    // Tab and Shift+Tab follow the links; with none the focus stays.
    TestManager aManager;
    LoggingWidget a(&aLog, "a", 0, 0, 5, 5), b(&aLog, "b", 10, 0, 5, 5);
    aManager.AddWidget(&a);
    aManager.AddWidget(&b);
    a.mTabNext = &b;
    b.mTabPrev = &a;
    aManager.SetFocus(&a);
    aManager.KeyDown(9);
    EXPECT_EQ(aManager.mFocusWidget, &b);
    aManager.KeyDown(9); // b has no next link
    EXPECT_EQ(aManager.mFocusWidget, &b);
    aManager.KeyDown(16);
    // With key 16 held down, key 9 follows b's mTabPrev link back to a.
    aManager.KeyDown(9);
    EXPECT_EQ(aManager.mFocusWidget, &a);
}
