// The widget manager's entry points: screen mapping, keys and the key
// table, window focus, mouse capture and wheel dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/widgets/WidgetManager.h"

using namespace Vorn;

namespace
{

// Records each focus, key and mouse callback as "name event" in a shared log so a test can check
// which widget got which call and in what order. Focus is granted by overriding WantsFocus(), so
// every LogWidget accepts it.
struct LogWidget : Widget
{
    // The vector belongs to the test; the widget only appends to it, so the vector must outlive
    // every call that can reach the widget.
    std::vector<std::string>* mLog;
    std::string mName;
    LogWidget(std::vector<std::string>* theLog, std::string theName, int theX, int theY, int theW, int theH)
        : mLog(theLog), mName(std::move(theName))
    {
        mX = theX;
        mY = theY;
        mWidth = theW;
        mHeight = theH;
    }
    void Add(const std::string& theEvent) { mLog->push_back(mName + " " + theEvent); }
    bool WantsFocus() override { return true; }
    void GotFocus() override { Widget::GotFocus(); Add("gotfocus"); }
    void LostFocus() override { Widget::LostFocus(); Add("lostfocus"); }
    void KeyDown(int theKey) override { Add("down " + std::to_string(theKey)); }
    void KeyUp(int theKey) override { Add("up " + std::to_string(theKey)); }
    void KeyChar(wchar_t theChar) override { Add("char " + std::to_string(int(theChar))); }
    void MouseEnter() override { Add("enter"); }
    void MouseLeave() override { Add("leave"); }
    // The raw code is logged with its sign, so the tests can see which button (1, -1 or 3) reached
    // which widget.
    void MouseDown(int theX, int theY, int theCode) override
    {
        Add("mdown " + std::to_string(theX) + "," + std::to_string(theY) + " " + std::to_string(theCode));
    }
    void MouseUp(int theX, int theY, int theCode) override
    {
        Add("mup " + std::to_string(theX) + "," + std::to_string(theY) + " " + std::to_string(theCode));
    }
    void MouseDrag(int theX, int theY) override { Add("drag " + std::to_string(theX) + "," + std::to_string(theY)); }
    void MouseWheel(int theDelta) override { Add("wheel " + std::to_string(theDelta)); }
};

} // namespace

TEST(WidgetManager, ScreenMappingScalesWindowPointsIntoTheApplication)
{
    WidgetManager aManager(nullptr);
    aManager.SetScreenMapping(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
    EXPECT_EQ(aManager.mWidth, 1024);
    EXPECT_EQ(aManager.mHeight, 768);
    int x = 100;
    int y = 200;
    // The rects are equal, so the mapping is the identity and the point comes back unchanged.
    aManager.MapWindowPoint(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);

    // A picture of 800 x 600 centred in a 1024 x 768 area, shown in a window
    // of half the size: truncating integer scaling.
    aManager.SetScreenMapping(Rect(10, 20, 512, 384), Rect(112, 84, 800, 600));
    EXPECT_EQ(aManager.mWidth, 1024);
    EXPECT_EQ(aManager.mHeight, 768);
    x = 11;
    y = 21;
    aManager.MapWindowPoint(x, y);
    // Worked: (11 - 10) * 800 / 512 truncates to 1, plus 112 gives 113; for y, 1 * 600 / 384
    // truncates to 1, plus 84 gives 85.
    EXPECT_EQ(x, (11 - 10) * 800 / 512 + 112);
    EXPECT_EQ(y, (21 - 20) * 600 / 384 + 84);
}

// With no widgets, UpdateFrame still counts frames but returns false, and DrawScreen has nothing
// to draw. The mouse and key calls still return true and still update the manager's own state:
// mMouseIn, mDownButtons and mKeyDown.
TEST(WidgetManager, EmptyTreeUpdatesCountFramesAndDrawsNothing)
{
    WidgetManager aManager(nullptr);
    EXPECT_FALSE(aManager.UpdateFrame());
    EXPECT_FALSE(aManager.UpdateFrame());
    EXPECT_EQ(aManager.mUpdateCnt, 2);
    EXPECT_FALSE(aManager.DrawScreen());
    EXPECT_TRUE(aManager.MouseMove(5, 5));
    EXPECT_TRUE(aManager.mMouseIn);
    EXPECT_TRUE(aManager.MouseDown(5, 5, 1));
    EXPECT_TRUE(aManager.MouseUp(5, 5, 1));
    EXPECT_EQ(aManager.mDownButtons, 0);
    EXPECT_TRUE(aManager.MouseExit());
    EXPECT_FALSE(aManager.mMouseIn);
    EXPECT_TRUE(aManager.KeyDown(65));
    EXPECT_TRUE(aManager.mKeyDown[65]);
    EXPECT_TRUE(aManager.KeyUp(65));
    EXPECT_FALSE(aManager.mKeyDown[65]);
}

TEST(WidgetManager, LosingFocusReleasesHeldKeysInAscendingOrder)
{
    std::vector<std::string> aLog;
    WidgetManager aManager(nullptr);
    LogWidget aWidget(&aLog, "w", 0, 0, 10, 10);
    aWidget.mWidgetManager = &aManager;
    aManager.SetFocus(&aWidget);
    aManager.KeyDown(70);
    aManager.KeyDown(20);
    // The log is cleared so only what LostFocus sends is compared.
    aLog.clear();
    aManager.LostFocus();
    // Key 20 is released before key 70 even though 70 was pressed first, and both releases come
    // before the widget's lostfocus.
    EXPECT_EQ(aLog, std::vector<std::string>({"w up 20", "w up 70", "w lostfocus"}));
    aLog.clear();
    aManager.LostFocus(); // already without focus: nothing
    EXPECT_TRUE(aLog.empty());
    // Window focus returns to the widget that held it, with no key downs replayed.
    aManager.GotFocus();
    EXPECT_EQ(aLog, std::vector<std::string>({"w gotfocus"}));
}

TEST(WidgetManager, CtrlTabReachesTheFocusOnlyAsKeyDown)
{
    std::vector<std::string> aLog;
    WidgetManager aManager(nullptr);
    LogWidget aWidget(&aLog, "w", 0, 0, 10, 10);
    aWidget.mWidgetManager = &aManager;
    aManager.SetFocus(&aWidget);
    aLog.clear();
    aManager.KeyDown(17);
    aManager.KeyDown(9);
    aManager.KeyChar(9);
    aManager.KeyUp(9);
    aManager.KeyUp(17);
    // Key 9 pressed while 17 is held reaches the widget only as its down: its char and its release
    // are not passed on, while the release of 17 is.
    EXPECT_EQ(aLog, std::vector<std::string>({"w down 17", "w down 9", "w up 17"}));
}

TEST(WidgetManager, FocusOnlyForWidgetsOfThisManager)
{
    std::vector<std::string> aLog;
    WidgetManager aManager(nullptr);
    LogWidget aStranger(&aLog, "s", 0, 0, 10, 10);
    // aStranger's mWidgetManager was never set to this manager, so SetFocus ignores it.
    aManager.SetFocus(&aStranger);
    EXPECT_EQ(aManager.mFocusWidget, nullptr);
    LogWidget aWidget(&aLog, "w", 0, 0, 10, 10);
    aWidget.mWidgetManager = &aManager;
    // The window loses focus first, so the next SetFocus only records the widget and sends it
    // nothing.
    aManager.LostFocus();
    aManager.SetFocus(&aWidget);
    EXPECT_EQ(aManager.mFocusWidget, &aWidget);
    EXPECT_TRUE(aLog.empty()); // the window has no focus: GotFocus follows later
    aManager.GotFocus();
    EXPECT_EQ(aLog, std::vector<std::string>({"w gotfocus"}));
}

TEST(WidgetManager, TheWidgetPressedKeepsTheMouseUntilItsLastButtonIsUp)
{
    std::vector<std::string> aLog;
    WidgetManager aManager(nullptr);
    LogWidget anA(&aLog, "a", 0, 0, 50, 50);
    LogWidget aB(&aLog, "b", 100, 0, 50, 50);
    anA.mWidgetManager = &aManager;
    aB.mWidgetManager = &aManager;
    // The list is filled directly instead of through AddWidget, and it is cleared at the end so it
    // holds no pointers to these locals when they are destroyed.
    aManager.mWidgets = {&anA, &aB};

    aManager.MouseMove(10, 10);
    aManager.MouseDown(10, 10, 1);
    aManager.MouseMove(110, 10); // a drag: A keeps the mouse, leaves hover
    aManager.MouseDown(110, 10, -1); // the right button still goes to A, at A's own position
    aManager.MouseUp(110, 10, 1);
    EXPECT_EQ(aManager.mLastDownWidget, &anA);
    aManager.MouseUp(110, 10, -1);
    EXPECT_EQ(aManager.mLastDownWidget, nullptr);
    // Trace: A gets hover, then focus and the press; the move to 110,10 is a drag for A, and hover
    // passes from A to B. The right-button press and both releases still go to A, which stays
    // mLastDownWidget until its last button is up.
    std::vector<std::string> anExpected = {
        "a enter",         "a gotfocus",      "a mdown 10,10 1",  "a drag 110,10", "a leave",
        "b enter",         "a mdown 110,10 -1", "a mup 110,10 1",  "a mup 110,10 -1",
    };
    EXPECT_EQ(aLog, anExpected);
    aManager.mWidgets.clear();
}

TEST(WidgetManager, DisabledWidgetSwallowsClicksAndWheelGoesToFocus)
{
    std::vector<std::string> aLog;
    WidgetManager aManager(nullptr);
    LogWidget aBelow(&aLog, "below", 0, 0, 50, 50);
    LogWidget aTop(&aLog, "top", 0, 0, 50, 50);
    aBelow.mWidgetManager = &aManager;
    aTop.mWidgetManager = &aManager;
    aTop.mDisabled = true;
    aManager.mWidgets = {&aBelow, &aTop};
    // Both widgets cover the point; the disabled top one takes the click, so below gets nothing.
    aManager.MouseDown(5, 5, 1);
    aManager.MouseUp(5, 5, 1);
    EXPECT_TRUE(aLog.empty());

    aManager.SetFocus(&aBelow);
    aLog.clear();
    // The wheel goes to the focused widget even though the pointer was last over the disabled top.
    aManager.MouseWheel(-2);
    EXPECT_EQ(aLog, std::vector<std::string>({"below wheel -2"}));
    aManager.mWidgets.clear();
}

TEST(WidgetManager, CancelMouseDownSendsTheMissingUps)
{
    std::vector<std::string> aLog;
    WidgetManager aManager(nullptr);
    LogWidget aWidget(&aLog, "w", 10, 10, 50, 50);
    aWidget.mWidgetManager = &aManager;
    aManager.mWidgets = {&aWidget};
    // The widget sits at 10,10, so window point 20,20 is local 10,10.
    aManager.MouseDown(20, 20, 1);
    aManager.MouseDown(20, 20, 3);
    aLog.clear();
    aManager.CancelMouseDown();
    // One up is sent for each held button, 1 and then 3, at the last local position, and all press
    // state is cleared.
    EXPECT_EQ(aLog, std::vector<std::string>({"w mup 10,10 1", "w mup 10,10 3"}));
    EXPECT_EQ(aManager.mDownButtons, 0);
    EXPECT_EQ(aManager.mLastDownWidget, nullptr);
    EXPECT_FALSE(aWidget.mIsDown);
    aManager.mWidgets.clear();
}
