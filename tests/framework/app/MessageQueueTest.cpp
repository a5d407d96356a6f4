// The window procedure's queueing and dropping rules and the handling of
// queued records, one per loop step.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "framework/widgets/WidgetManager.h"

using namespace Vorn;
using VornTest::LoopApp;

namespace
{

// Msg builds a record from a type and two parameters, both zero by default, so each call passes
// only what its case needs.
Message Msg(uint32_t theMessage, uintptr_t theWParam = 0, intptr_t theLParam = 0)
{
    Message aMessage;
    aMessage.mMessage = theMessage;
    aMessage.mWParam = theWParam;
    aMessage.mLParam = theLParam;
    return aMessage;
}

// Queued lists the queued records' types in order, so a test can compare the whole queue with one
// expected vector and ignore the parameters.
std::vector<uint32_t> Queued(const LoopApp& theApp)
{
    std::vector<uint32_t> aList;
    for (const Message& aMessage : theApp.mMessageQueue)
        aList.push_back(aMessage.mMessage);
    return aList;
}

// A focus widget that logs what reaches it.
struct LogWidget : Widget
{
    // Each handler adds one line of text here, and the tests compare the whole log, so the order
    // of calls is checked too.
    std::vector<std::string> mLog;
    // It reports that it wants focus, since the key tests give it focus through SetFocus and
    // expect the keys to reach it.
    bool WantsFocus() override { return true; }
    void KeyDown(int theKey) override { mLog.push_back("down " + std::to_string(theKey)); }
    void KeyUp(int theKey) override { mLog.push_back("up " + std::to_string(theKey)); }
    // The character is logged as its number, so 'a' shows up as "char 97".
    void KeyChar(wchar_t theChar) override { mLog.push_back("char " + std::to_string(int(theChar))); }
    // The delta is logged as it arrives, which shows how the raw wheel value was turned into
    // notches.
    void MouseWheel(int theDelta) override { mLog.push_back("wheel " + std::to_string(theDelta)); }
    void MouseDown(int theX, int theY, int theCode) override
    {
        mLog.push_back("mdown " + std::to_string(theX) + "," + std::to_string(theY) + " " + std::to_string(theCode));
    }
    void MouseUp(int, int, int theCode) override { mLog.push_back("mup " + std::to_string(theCode)); }
};

// QueueApp records each mode request and lets a test refuse closing or swallow one key.
struct QueueApp : LoopApp
{
    std::vector<bool> mWindowedCalls;
    bool mAllowClose = true;
    bool mSwallowKey = false;
    // It records the requested mode and also sets mIsWindowed, so the second Alt+Enter sees the
    // mode the first one chose and toggles back.
    void SetWindowed(bool isWindowed) override
    {
        mWindowedCalls.push_back(isWindowed);
        mIsWindowed = isWindowed;
    }
    bool CanClose() override { return mAllowClose; }
    // Only 'Q' is swallowed, and only while mSwallowKey is set; the test expects a swallowed key
    // never to be queued.
    bool PreviewKeyDown(int theKey, bool, bool) override { return mSwallowKey && theKey == 'Q'; }
};

} // namespace

TEST(MessageQueue, DropsAndMergesByTheRules)
{
    LoopApp anApp;
    // Two timer ticks in a row are one; a tick behind a mouse move is kept.
    anApp.WindowProc(Msg(VM_TIMER, 100));
    anApp.WindowProc(Msg(VM_TIMER, 100));
    anApp.WindowProc(Msg(VM_MOUSEMOVE, 0, MakeLParam(5, 5)));
    anApp.WindowProc(Msg(VM_TIMER, 100));
    // One pending colour or display change covers every later one.
    anApp.WindowProc(Msg(VM_DISPLAYCHANGE));
    anApp.WindowProc(Msg(VM_KEYDOWN, 'A'));
    anApp.WindowProc(Msg(VM_DISPLAYCHANGE));
    anApp.WindowProc(Msg(VM_SYSCOLORCHANGE));
    // Messages answered at once are not queued.
    anApp.WindowProc(Msg(VM_PAINT));
    anApp.WindowProc(Msg(VM_SETCURSOR));
    // The second tick is merged into the first, and the tick after the mouse move is kept. The
    // later display change and the colour change are covered by the first display change. Paint
    // and set-cursor never reach the queue.
    std::vector<uint32_t> anExpected = {VM_TIMER, VM_MOUSEMOVE, VM_TIMER, VM_DISPLAYCHANGE, VM_KEYDOWN};
    EXPECT_EQ(Queued(anApp), anExpected);

    // After a close nothing more is queued until the close was taken.
    anApp.WindowProc(Msg(VM_CLOSE));
    anApp.WindowProc(Msg(VM_KEYDOWN, 'B'));
    anApp.WindowProc(Msg(VM_TIMER, 100));
    // That makes six records: the five above plus the close. The key and the tick sent after the
    // close are dropped.
    EXPECT_EQ(anApp.mMessageQueue.size(), 6u);
    EXPECT_EQ(anApp.mMessageQueue.back().mMessage, static_cast<uint32_t>(VM_CLOSE));
}

TEST(MessageQueue, NothingIsQueuedDuringASystemDialog)
{
    LoopApp anApp;
    // While this flag is set, key and mouse messages are dropped in the window procedure.
    anApp.mInSystemDialog = true;
    anApp.WindowProc(Msg(VM_KEYDOWN, 'A'));
    anApp.WindowProc(Msg(VM_LBUTTONDOWN, 0, MakeLParam(1, 1)));
    EXPECT_TRUE(anApp.mMessageQueue.empty());
}

TEST(MessageQueue, OneRecordIsHandledPerLoopStep)
{
    LoopApp anApp;
    LogWidget aWidget;
    aWidget.mWidgetManager = anApp.mWidgetManager;
    anApp.mWidgetManager->SetFocus(&aWidget);
    anApp.WindowProc(Msg(VM_KEYDOWN, 'A'));
    anApp.WindowProc(Msg(VM_CHAR, 'a'));
    anApp.WindowProc(Msg(VM_KEYUP, 'A'));
    int anUpdates = anApp.mUpdateCount;
    // Each step takes one record, so after the first step only the key down has reached the
    // widget.
    anApp.LoopStep(nullptr);
    EXPECT_EQ(aWidget.mLog, std::vector<std::string>({"down 65"}));
    anApp.LoopStep(nullptr);
    anApp.LoopStep(nullptr);
    EXPECT_EQ(aWidget.mLog, std::vector<std::string>({"down 65", "char 97", "up 65"}));
    // No update decision while records were waiting.
    EXPECT_EQ(anApp.mUpdateCount, anUpdates);
    // Three steps went to the three records, so no update ran and the loop is expected to stay in
    // phase 1.
    EXPECT_EQ(anApp.mLoopPhase, 1);
}

TEST(MessageQueue, WheelNotchesAreWholeSteps)
{
    LoopApp anApp;
    LogWidget aWidget;
    aWidget.mWidgetManager = anApp.mWidgetManager;
    anApp.mWidgetManager->SetFocus(&aWidget);
    for (int aDelta : {120, -240, 60})
        anApp.WindowProc(Msg(VM_MOUSEWHEEL, MakeWParam(0, aDelta)));
    // This drains the queue: the loop keeps handling records until HandleQueuedMessage returns
    // false.
    while (anApp.HandleQueuedMessage())
    {
    }
    EXPECT_EQ(aWidget.mLog, std::vector<std::string>({"wheel 1", "wheel -2", "wheel 0"}));
}

TEST(MessageQueue, MouseButtonsBecomeClickCodes)
{
    LoopApp anApp;
    LogWidget aWidget;
    aWidget.mWidgetManager = anApp.mWidgetManager;
    // The widget is sized 100 by 100 so that the click point 10,20 lies inside it.
    aWidget.mWidth = 100;
    aWidget.mHeight = 100;
    // The manager gets a raw pointer to a stack object, so the list is cleared at the end, before
    // aWidget is destroyed.
    anApp.mWidgetManager->mWidgets.push_back(&aWidget);
    // Left clicks carry 1, left double clicks 2, right clicks -1 and -2, middle clicks 3. Each
    // button-up carries its button's single-click code.
    struct
    {
        uint32_t mMessage;
        const char* mLog;
    } aCases[] = {
        {VM_LBUTTONDOWN, "mdown 10,20 1"}, {VM_LBUTTONUP, "mup 1"},     {VM_LBUTTONDBLCLK, "mdown 10,20 2"},
        {VM_LBUTTONUP, "mup 1"},           {VM_RBUTTONDOWN, "mdown 10,20 -1"}, {VM_RBUTTONUP, "mup -1"},
        {VM_RBUTTONDBLCLK, "mdown 10,20 -2"}, {VM_RBUTTONUP, "mup -1"}, {VM_MBUTTONDOWN, "mdown 10,20 3"},
        {VM_MBUTTONUP, "mup 3"},
    };
    for (const auto& aCase : aCases)
    {
        aWidget.mLog.clear();
        anApp.WindowProc(Msg(aCase.mMessage, 0, MakeLParam(10, 20)));
        anApp.HandleQueuedMessage();
        ASSERT_EQ(aWidget.mLog.size(), 1u) << aCase.mLog;
        EXPECT_EQ(aWidget.mLog[0], aCase.mLog);
    }
    anApp.mWidgetManager->mWidgets.clear();
}

TEST(MessageQueue, AltEnterTogglesTheModeUnlessFullScreenIsForced)
{
    QueueApp anApp;
    // Key 13 sent as a system key is Alt+Enter. The first press asks for full screen (false), and
    // the second asks for windowed again.
    anApp.WindowProc(Msg(VM_SYSKEYDOWN, 13));
    anApp.HandleQueuedMessage();
    ASSERT_EQ(anApp.mWindowedCalls.size(), 1u);
    EXPECT_FALSE(anApp.mWindowedCalls[0]);
    anApp.WindowProc(Msg(VM_SYSKEYDOWN, 13));
    anApp.HandleQueuedMessage();
    ASSERT_EQ(anApp.mWindowedCalls.size(), 2u);
    EXPECT_TRUE(anApp.mWindowedCalls[1]);

    // Neither a forced full screen nor a fall-back to windowed after a failed full screen may
    // toggle, so the count of calls stays at two.
    anApp.mFullScreenForced = true;
    anApp.WindowProc(Msg(VM_SYSKEYDOWN, 13));
    anApp.HandleQueuedMessage();
    anApp.mFullScreenForced = false;
    anApp.mWindowedAfterFailedFullScreen = true;
    anApp.WindowProc(Msg(VM_SYSKEYDOWN, 13));
    anApp.HandleQueuedMessage();
    EXPECT_EQ(anApp.mWindowedCalls.size(), 2u);
    // Alt+Enter and Alt+R are swallowed as characters (no beep).
    EXPECT_TRUE(anApp.PreviewSysChar('\r'));
    EXPECT_TRUE(anApp.PreviewSysChar('R'));
    EXPECT_FALSE(anApp.PreviewSysChar('x'));
}

TEST(MessageQueue, KeyPreviewAndModifierTracking)
{
    QueueApp anApp;
    anApp.mSwallowKey = true;
    // Key 17 sets mCtrlDown inside WindowProc itself, before any record is handled.
    anApp.WindowProc(Msg(VM_KEYDOWN, 17));
    EXPECT_TRUE(anApp.mCtrlDown);
    anApp.WindowProc(Msg(VM_KEYDOWN, 'Q'));
    anApp.WindowProc(Msg(VM_KEYUP, 17));
    EXPECT_FALSE(anApp.mCtrlDown);
    // The Q press was swallowed by PreviewKeyDown, so only the Ctrl down and up were queued.
    std::vector<uint32_t> anExpected = {VM_KEYDOWN, VM_KEYUP};
    EXPECT_EQ(Queued(anApp), anExpected);
    anApp.WindowProc(Msg(VM_SYSKEYDOWN, 18));
    EXPECT_TRUE(anApp.mAltDown);
    // ClearKeyStates resets the modifier flags that WindowProc had set.
    anApp.ClearKeyStates();
    EXPECT_FALSE(anApp.mAltDown);
}

TEST(MessageQueue, MinimisingMutesAndRestoringUnmutesAndRedraws)
{
    LoopApp anApp;
    Message aSize = Msg(VM_SIZE, VSIZE_MINIMIZED);
    // The minimised size message sets mMinimizedBySize at once, before its record is handled.
    anApp.WindowProc(aSize);
    EXPECT_TRUE(anApp.mMinimizedBySize);
    anApp.HandleQueuedMessage(); // no main window: taken as not ours
    EXPECT_FALSE(anApp.mMinimized);

    // Through the focus state directly: minimised and inactive count apart.
    anApp.mMinimized = true;
    // Being minimised alone mutes the app and takes focus from the widget manager; clearing it
    // undoes both.
    anApp.UpdateFocusState();
    EXPECT_TRUE(anApp.IsMuted());
    EXPECT_FALSE(anApp.mWidgetManager->mHasFocus);
    anApp.mMinimized = false;
    anApp.UpdateFocusState();
    EXPECT_FALSE(anApp.IsMuted());
    EXPECT_TRUE(anApp.mWidgetManager->mHasFocus);

    // The player's own mute survives focus loss and return.
    anApp.Mute(false);
    anApp.mActive = false;
    anApp.UpdateFocusState();
    anApp.mActive = true;
    anApp.UpdateFocusState();
    EXPECT_TRUE(anApp.IsMuted());
    EXPECT_EQ(anApp.mAutoMuteCount, 0);
}

TEST(MessageQueue, CloseShutsDownUnlessRefused)
{
    QueueApp anApp;
    // With closing refused, the key sent after the close is still dropped, because the close has
    // not been taken yet.
    anApp.mAllowClose = false;
    anApp.WindowProc(Msg(VM_CLOSE));
    anApp.WindowProc(Msg(VM_KEYDOWN, 'A'));
    EXPECT_EQ(anApp.mMessageQueue.size(), 1u);
    // Taking the close asks CanClose, which refuses, so no shutdown follows.
    anApp.HandleQueuedMessage();
    EXPECT_FALSE(anApp.mShutdown);
    // Taken from the queue: queuing resumes.
    anApp.WindowProc(Msg(VM_KEYDOWN, 'A'));
    EXPECT_EQ(anApp.mMessageQueue.size(), 1u);
    anApp.mMessageQueue.clear();

    // With closing allowed, the close shuts the app down as closed by the user, and the next loop
    // step returns false.
    anApp.mAllowClose = true;
    anApp.WindowProc(Msg(VM_CLOSE));
    anApp.HandleQueuedMessage();
    EXPECT_TRUE(anApp.mShutdown);
    EXPECT_TRUE(anApp.mClosedByUser);
    EXPECT_FALSE(anApp.LoopStep(nullptr));
}
