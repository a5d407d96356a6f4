// Windows and their records: input events become the records a Windows
// program expects, in order, with the documented parameter layouts.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/Messages.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include <SDL.h>

using namespace Vorn;

namespace
{

// Each test gets a fresh window system and one test window whose procedure appends every delivered
// record to mRecords. Tests simulate input, then drain, and inspect what the window was given.
class WindowMessagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(InitWindowSystem(&error)) << error;
        mWindow = MakeWindow(true);
        ASSERT_NE(mWindow, nullptr);
        // The records caused by creating the window are drained and discarded here, so each test's
        // first Drain returns only what the test itself caused.
        Drain();
    }

    void TearDown() override
    {
        // Capture is released first, since a test that fails between SetCapture and ReleaseCapture
        // would otherwise leave it set for the next test.
        ReleaseCapture();
        mWindow.reset();
        // Draining after the reset dispatches the records caused by destroying the window now,
        // rather than letting them appear in the next test.
        Drain();
    }

    // The procedure records each record and returns 0 without calling DefWindowProcedure, so no
    // default handling happens unless a test asks for it. A creation failure uses EXPECT because
    // gtest's ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<Window> MakeWindow(bool theDoubleClicks, bool theFullScreen = false, int theW = 320,
        int theH = 240)
    {
        WindowDesc desc;
        desc.mTitle = L"Test window";
        desc.mClientWidth = theW;
        desc.mClientHeight = theH;
        desc.mDoubleClicks = theDoubleClicks;
        desc.mFullScreen = theFullScreen;
        // The procedure captures this, so a window must not outlive the fixture; every window made
        // here is destroyed within its test or in TearDown.
        desc.mProcedure = [this](const Message& m) {
            mRecords.push_back(m);
            return intptr_t{0};
        };
        std::string error;
        auto window = Window::Create(desc, &error);
        EXPECT_NE(window, nullptr) << error;
        return window;
    }

    // Everything pending, through the windows' procedures.
    std::vector<Message> Drain()
    {
        // Clearing first makes the returned vector hold exactly the records dispatched by this one
        // pump, from every window whose procedure writes to mRecords.
        mRecords.clear();
        PumpMessages();
        return mRecords;
    }

    // Only the records of the given kinds.
    static std::vector<Message> Only(const std::vector<Message>& theRecords, std::initializer_list<uint32_t> theKinds)
    {
        std::vector<Message> out;
        // Records keep their delivery order because the outer loop runs over records. Each kind is
        // tested separately, so a kind listed twice would copy its records twice.
        for (const Message& m : theRecords)
        {
            for (uint32_t kind : theKinds)
            {
                if (m.mMessage == kind)
                    out.push_back(m);
            }
        }
        return out;
    }

    WindowHandle Handle() const { return mWindow->GetHandle(); }

    std::unique_ptr<Window> mWindow;
    std::vector<Message> mRecords;
};

TEST_F(WindowMessagesTest, KeyDownAndUpCarryVirtualKeyAndLParamBits)
{
    // The fifth argument marks the second press as a repeat, which must set the previous-state
    // bit. A key up sets that bit too, together with the up bit, because the key was down before
    // it.
    ASSERT_TRUE(SimulateKey(Handle(), 'A', true));
    ASSERT_TRUE(SimulateKey(Handle(), 'A', true, 0, true));
    ASSERT_TRUE(SimulateKey(Handle(), 'A', false));
    ASSERT_TRUE(SimulateKey(Handle(), VKEY_LEFT, true));
    const auto keys = Only(Drain(), {VM_KEYDOWN, VM_KEYUP, VM_SYSKEYDOWN, VM_SYSKEYUP});
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].mMessage, VM_KEYDOWN);
    EXPECT_EQ(keys[0].mWParam, uintptr_t{'A'});
    EXPECT_EQ(keys[0].mWindow, Handle());
    // The low 16 bits of lParam hold the repeat count, 1 for a single press. A plain letter sets
    // none of the repeat, up, Alt or extended flags.
    const uint32_t first = static_cast<uint32_t>(keys[0].mLParam);
    EXPECT_EQ(first & 0xFFFF, 1u);   // repeat count
    EXPECT_EQ(first & (VKF_REPEAT | VKF_UP | VKF_ALTDOWN | VKF_EXTENDED), 0u);
    EXPECT_EQ(static_cast<uint32_t>(keys[1].mLParam) & (VKF_REPEAT | VKF_UP), VKF_REPEAT);
    EXPECT_EQ(keys[2].mMessage, VM_KEYUP);
    EXPECT_EQ(static_cast<uint32_t>(keys[2].mLParam) & (VKF_REPEAT | VKF_UP), VKF_REPEAT | VKF_UP);
    EXPECT_EQ(keys[3].mWParam, uintptr_t{VKEY_LEFT});
    // Left arrow is a cursor-block key, so its lParam carries the extended flag.
    EXPECT_NE(static_cast<uint32_t>(keys[3].mLParam) & VKF_EXTENDED, 0u);
}

TEST_F(WindowMessagesTest, AltKeysBecomeSystemKeysAndAltF4Closes)
{
    // With Alt held, every key down and up becomes a system record, including the Alt key's own
    // release sent with no modifiers. Alt+Return and Alt+R each add a system character, 13 and
    // lower-case 'r'. F10 alone is also a system key, but without the Alt bit.
    SimulateKey(Handle(), VKEY_MENU, true, SIM_ALT);
    SimulateKey(Handle(), VKEY_RETURN, true, SIM_ALT);
    SimulateKey(Handle(), 'R', true, SIM_ALT);
    SimulateKey(Handle(), 'R', false, SIM_ALT);
    SimulateKey(Handle(), VKEY_MENU, false, 0);
    SimulateKey(Handle(), VKEY_F10, true);
    SimulateKey(Handle(), VKEY_F4, true, SIM_ALT);
    const auto all = Drain();
    const auto records = Only(all, {VM_KEYDOWN, VM_KEYUP, VM_SYSKEYDOWN, VM_SYSKEYUP, VM_CHAR, VM_SYSCHAR});
    struct Expect { uint32_t mMessage; uintptr_t mWParam; };
    const Expect expected[] = {
        {VM_SYSKEYDOWN, VKEY_MENU}, {VM_SYSKEYDOWN, VKEY_RETURN}, {VM_SYSCHAR, 13}, {VM_SYSKEYDOWN, 'R'},
        {VM_SYSCHAR, 'r'}, {VM_SYSKEYUP, 'R'}, {VM_SYSKEYUP, VKEY_MENU}, {VM_SYSKEYDOWN, VKEY_F10},
        {VM_SYSKEYDOWN, VKEY_F4},
    };
    // Asserting the count first keeps the indexed checks below, and records[7] (the F10 press),
    // from reading past the end.
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ(records[i].mMessage, expected[i].mMessage) << i;
        EXPECT_EQ(records[i].mWParam, expected[i].mWParam) << i;
    }
    EXPECT_NE(static_cast<uint32_t>(records[1].mLParam) & VKF_ALTDOWN, 0u);
    EXPECT_EQ(static_cast<uint32_t>(records[7].mLParam) & VKF_ALTDOWN, 0u);   // F10 alone

    // The procedure above recorded without default processing: nothing closes.
    EXPECT_TRUE(Only(Drain(), {VM_CLOSE}).empty());
    // Default processing turns Alt+F4 into a close; other system keys do nothing.
    for (const Message& m : records)
        DefWindowProcedure(m);
    // The close appears only in this later drain, not in mRecords during the replay. So default
    // processing queues it rather than calling the procedure directly, and exactly one must come
    // from the nine replayed records.
    const auto closes = Only(Drain(), {VM_CLOSE});
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].mWindow, Handle());
}

TEST_F(WindowMessagesTest, ControlCharactersFollowTheirKeyDowns)
{
    // Ctrl with a letter gives the letter's place in the alphabet, so C is 3, V is 22, X is 24 and
    // A is 1, with or without Shift. Ctrl+Return gives 10 and Ctrl with VKEY_OEM_4 gives 27.
    struct Case { int mKey; uint32_t mModifiers; int mChar; };
    const Case cases[] = {
        {VKEY_RETURN, 0, 13}, {VKEY_BACK, 0, 8}, {VKEY_TAB, 0, 9}, {VKEY_ESCAPE, 0, 27},
        {'C', SIM_CTRL, 3}, {'V', SIM_CTRL, 22}, {'X', SIM_CTRL, 24}, {'A', SIM_CTRL | SIM_SHIFT, 1},
        {VKEY_RETURN, SIM_CTRL, 10}, {VKEY_OEM_4, SIM_CTRL, 27},
    };
    for (const Case& c : cases)
    {
        SimulateKey(Handle(), c.mKey, true, c.mModifiers);
        // A layout would also report text for a letter with Ctrl held: dropped.
        if (c.mKey >= 'A' && c.mKey <= 'Z')
            SimulateText(Handle(), std::string(1, static_cast<char>(c.mKey + 32)));
        // Exactly two records, the key down and one VM_CHAR, prove that the text sent for the
        // Ctrl+letter was not typed as a second character.
        const auto records = Only(Drain(), {VM_KEYDOWN, VM_CHAR, VM_SYSCHAR});
        ASSERT_EQ(records.size(), 2u) << c.mKey;
        EXPECT_EQ(records[0].mMessage, VM_KEYDOWN);
        EXPECT_EQ(records[1].mMessage, VM_CHAR);
        EXPECT_EQ(records[1].mWParam, static_cast<uintptr_t>(c.mChar)) << c.mKey;
    }
    // Plain letters and function keys type nothing by themselves.
    SimulateKey(Handle(), 'Q', true);
    SimulateKey(Handle(), VKEY_F1, true);
    EXPECT_TRUE(Only(Drain(), {VM_CHAR, VM_SYSCHAR}).empty());
}

TEST_F(WindowMessagesTest, TypedTextBecomesUtf16Units)
{
    // Releasing a key with no modifiers first means no Ctrl or Alt is held when the text arrives,
    // so it is typed as plain characters.
    SimulateKey(Handle(), 'A', false);   // no modifiers held
    SimulateText(Handle(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");   // a, e-acute, euro, a face past the BMP
    const auto chars = Only(Drain(), {VM_CHAR});
    // Each character becomes one UTF-16 unit except the one past the BMP, which becomes the
    // surrogate pair 0xD83D, 0xDE00. So four characters give five records.
    const uintptr_t expected[] = {'a', 0xE9, 0x20AC, 0xD83D, 0xDE00};
    ASSERT_EQ(chars.size(), std::size(expected));
    for (size_t i = 0; i < chars.size(); ++i)
        EXPECT_EQ(chars[i].mWParam, expected[i]) << i;

    // Text longer than one event arrives whole and in order.
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "\xC3\xA9";
    SimulateText(Handle(), longText);
    const auto many = Only(Drain(), {VM_CHAR});
    ASSERT_EQ(many.size(), 40u);
    for (const Message& m : many)
        EXPECT_EQ(m.mWParam, uintptr_t{0xE9});
}

TEST_F(WindowMessagesTest, AltGrTextIsTypedButLeftAltTextIsNot)
{
    // With AltGr the text is an ordinary character: one VM_CHAR of '@' and no system character.
    // The key down itself types nothing.
    SimulateKey(Handle(), 'Q', true, SIM_ALTGR);
    SimulateText(Handle(), "@");
    auto records = Only(Drain(), {VM_CHAR, VM_SYSCHAR});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mMessage, VM_CHAR);
    EXPECT_EQ(records[0].mWParam, uintptr_t{'@'});

    // With left Alt, the same kind of text becomes a VM_SYSCHAR instead of a VM_CHAR.
    SimulateKey(Handle(), 'Q', true, SIM_ALT);
    SimulateText(Handle(), "q");
    records = Only(Drain(), {VM_CHAR, VM_SYSCHAR});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mMessage, VM_SYSCHAR);
    EXPECT_EQ(records[0].mWParam, uintptr_t{'q'});
}

TEST_F(WindowMessagesTest, MouseMovesAndButtonsCarryPositionAndFlags)
{
    // In each row wParam shows the buttons held after the event. After the left and right presses
    // both bits are set, and releasing left leaves only the right bit. The middle button's down
    // sets VMK_MBUTTON alone.
    SimulateMouseMove(Handle(), 10, 20);
    SimulateMouseButton(Handle(), 0, true, 10, 20);
    SimulateMouseButton(Handle(), 1, true, 11, 21);
    SimulateMouseButton(Handle(), 0, false, 12, 22);
    SimulateMouseButton(Handle(), 1, false, 12, 22);
    SimulateMouseButton(Handle(), 2, true, 5, 5);
    SimulateMouseButton(Handle(), 2, false, 5, 5);
    const auto records = Only(Drain(), {VM_MOUSEMOVE, VM_LBUTTONDOWN, VM_LBUTTONUP, VM_RBUTTONDOWN, VM_RBUTTONUP,
                                           VM_MBUTTONDOWN, VM_MBUTTONUP, VM_LBUTTONDBLCLK, VM_RBUTTONDBLCLK});
    struct Expect { uint32_t mMessage; uintptr_t mFlags; int mX; int mY; };
    const Expect expected[] = {
        {VM_MOUSEMOVE, 0, 10, 20},
        {VM_LBUTTONDOWN, VMK_LBUTTON, 10, 20},
        {VM_RBUTTONDOWN, VMK_LBUTTON | VMK_RBUTTON, 11, 21},
        {VM_LBUTTONUP, VMK_RBUTTON, 12, 22},
        {VM_RBUTTONUP, 0, 12, 22},
        {VM_MBUTTONDOWN, VMK_MBUTTON, 5, 5},
        {VM_MBUTTONUP, 0, 5, 5},
    };
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ(records[i].mMessage, expected[i].mMessage) << i;
        EXPECT_EQ(records[i].mWParam, expected[i].mFlags) << i;
        EXPECT_EQ(LowWordSigned(records[i].mLParam), expected[i].mX) << i;
        EXPECT_EQ(HighWordSigned(records[i].mLParam), expected[i].mY) << i;
    }
    // The window keeps the last reported position, the middle button's 5, 5.
    EXPECT_EQ(mWindow->GetMousePosition().mX, 5);
    EXPECT_EQ(mWindow->GetMousePosition().mY, 5);
}

TEST_F(WindowMessagesTest, PositionsOutsideTheClientAreaAreSignedWhileCaptured)
{
    // While captured, moves far outside the client still reach the window and keep their sign in
    // the 16-bit words, -7 and -300 here.
    SetCapture(Handle());
    EXPECT_EQ(GetCapture(), Handle());
    SimulateMouseMove(Handle(), -7, -300);
    SimulateMouseMove(Handle(), 100, 100);
    auto moves = Only(Drain(), {VM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(LowWordSigned(moves[0].mLParam), -7);
    EXPECT_EQ(HighWordSigned(moves[0].mLParam), -300);
    // The last move, to 100, 100, lies inside the 320 by 240 client, so the inside test holds
    // despite the earlier negative move.
    EXPECT_TRUE(mWindow->IsMouseInClient());
    SimulateMouseMove(Handle(), 320, 10);   // one past the right edge
    Drain();
    // x = 320 is outside because the client's columns run from 0 to 319.
    EXPECT_FALSE(mWindow->IsMouseInClient());
    ReleaseCapture();
    // After release no window holds capture, which is reported as handle 0.
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(WindowMessagesTest, SecondQuickPressIsADoubleClickAndTheThirdAPress)
{
    // Three quick press-release pairs at one spot: the second press pairs with the first as a
    // double click, and the third starts a new pair, so it is a plain press.
    for (int i = 0; i < 3; ++i)
    {
        SimulateMouseButton(Handle(), 0, true, 50, 50);
        SimulateMouseButton(Handle(), 0, false, 50, 50);
    }
    auto downs = Only(Drain(), {VM_LBUTTONDOWN, VM_LBUTTONDBLCLK});
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0].mMessage, VM_LBUTTONDOWN);
    EXPECT_EQ(downs[1].mMessage, VM_LBUTTONDBLCLK);
    EXPECT_EQ(downs[2].mMessage, VM_LBUTTONDOWN);

    // Far apart, or another button: no double click.
    SimulateMouseButton(Handle(), 1, true, 50, 50);
    SimulateMouseButton(Handle(), 1, false, 50, 50);
    SimulateMouseButton(Handle(), 1, true, 60, 50);
    SimulateMouseButton(Handle(), 1, false, 60, 50);
    SimulateMouseButton(Handle(), 0, true, 60, 50);
    // The two right presses are 10 pixels apart, too far for a double click. The final left press
    // follows right presses, so it also stays plain; downs[0] is the first right press.
    downs = Only(Drain(), {VM_RBUTTONDOWN, VM_RBUTTONDBLCLK, VM_LBUTTONDOWN, VM_LBUTTONDBLCLK});
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[1].mMessage, VM_RBUTTONDOWN);
    EXPECT_EQ(downs[2].mMessage, VM_LBUTTONDOWN);
}

TEST_F(WindowMessagesTest, WindowsWithoutDoubleClicksGetPlainPresses)
{
    // A window made with double clicks off reports the second quick press as an ordinary down,
    // even at the same spot.
    auto plain = MakeWindow(false);
    Drain();
    SimulateMouseButton(plain->GetHandle(), 0, true, 5, 5);
    SimulateMouseButton(plain->GetHandle(), 0, false, 5, 5);
    SimulateMouseButton(plain->GetHandle(), 0, true, 5, 5);
    const auto downs = Only(Drain(), {VM_LBUTTONDOWN, VM_LBUTTONDBLCLK});
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[1].mMessage, VM_LBUTTONDOWN);
}

TEST_F(WindowMessagesTest, WheelNotchesAre120UnitSteps)
{
    // The mouse is moved first because wheel records carry the pointer position, 30, 40, in
    // lParam.
    SimulateMouseMove(Handle(), 30, 40);
    SimulateWheel(Handle(), 1);
    SimulateWheel(Handle(), -2);
    SimulateWheel(Handle(), 0, 1);
    SimulateWheel(Handle(), 300);   // more than a 16-bit delta holds: split
    const auto wheels = Only(Drain(), {VM_MOUSEWHEEL, VM_MOUSEHWHEEL});
    ASSERT_EQ(wheels.size(), 5u);
    EXPECT_EQ(wheels[0].mMessage, VM_MOUSEWHEEL);
    EXPECT_EQ(WheelDelta(wheels[0].mWParam), 120);
    EXPECT_EQ(WheelDelta(wheels[1].mWParam), -240);
    EXPECT_EQ(wheels[2].mMessage, VM_MOUSEHWHEEL);
    EXPECT_EQ(WheelDelta(wheels[2].mWParam), 120);
    // 300 notches are 300 * 120 = 36000 units, more than the 32767 a signed 16-bit word holds. So
    // the delta is split over two records, and only their sum is checked.
    EXPECT_EQ(WheelDelta(wheels[3].mWParam) + WheelDelta(wheels[4].mWParam), 300 * 120);
    EXPECT_EQ(LowWordSigned(wheels[0].mLParam), 30);
    EXPECT_EQ(HighWordSigned(wheels[0].mLParam), 40);
}

TEST_F(WindowMessagesTest, WindowStateEventsBecomeStateRecords)
{
    // The first focus gain yields VM_ACTIVATEAPP then VM_ACTIVATE, and the focus loss yields the
    // inactive pair in the same order. The move keeps its negative y in lParam.
    SimulateWindowEvent(Handle(), SimulatedWindowEvent::FocusGained);
    SimulateWindowEvent(Handle(), SimulatedWindowEvent::FocusGained);   // no change, no record
    SimulateWindowEvent(Handle(), SimulatedWindowEvent::Minimized);
    SimulateWindowEvent(Handle(), SimulatedWindowEvent::Restored);
    SimulateWindowEvent(Handle(), SimulatedWindowEvent::Maximized);
    SimulateWindowEvent(Handle(), SimulatedWindowEvent::FocusLost);
    SimulateWindowEvent(Handle(), SimulatedWindowEvent::Moved, 100, -20);
    SimulateWindowEvent(Handle(), SimulatedWindowEvent::Exposed);
    SimulateWindowEvent(Handle(), SimulatedWindowEvent::Close);
    const auto records = Only(Drain(), {VM_ACTIVATEAPP, VM_ACTIVATE, VM_SIZE, VM_MOVE, VM_PAINT, VM_CLOSE});
    struct Expect { uint32_t mMessage; uintptr_t mWParam; };
    const Expect expected[] = {
        {VM_ACTIVATEAPP, 1}, {VM_ACTIVATE, VWA_ACTIVE}, {VM_SIZE, VSIZE_MINIMIZED}, {VM_SIZE, VSIZE_RESTORED},
        {VM_SIZE, VSIZE_MAXIMIZED}, {VM_ACTIVATEAPP, 0}, {VM_ACTIVATE, VWA_INACTIVE}, {VM_MOVE, 0}, {VM_PAINT, 0},
        {VM_CLOSE, 0},
    };
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ(records[i].mMessage, expected[i].mMessage) << i;
        EXPECT_EQ(records[i].mWParam, expected[i].mWParam) << i;
    }
    EXPECT_EQ(LowWordSigned(records[3].mLParam), 320);   // restored: the client size
    EXPECT_EQ(HighWordSigned(records[3].mLParam), 240);
    // records[7] is the move, whose lParam holds 100 and -20 exactly as sent.
    EXPECT_EQ(LowWordSigned(records[7].mLParam), 100);
    EXPECT_EQ(HighWordSigned(records[7].mLParam), -20);
    // After the focus loss the window reports itself inactive.
    EXPECT_FALSE(mWindow->IsActive());
}

TEST_F(WindowMessagesTest, QuitEndsTheSessionOfEveryWindow)
{
    WindowDesc desc;
    // A message-only window still receives session records, so together with the fixture window
    // the quit reaches two different handles.
    desc.mMessageOnly = true;
    desc.mProcedure = [this](const Message& m) {
        mRecords.push_back(m);
        return intptr_t{0};
    };
    auto invisible = Window::Create(desc);
    ASSERT_NE(invisible, nullptr);
    EXPECT_TRUE(invisible->IsMessageOnly());
    Drain();
    SimulateQuit();
    const auto ends = Only(Drain(), {VM_ENDSESSION});
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NE(ends[0].mWindow, ends[1].mWindow);
}

// SIGTERM (or SIGINT) is seen at once by work that pumps no messages, and
// still reaches the pump as the end of the session.
TEST_F(WindowMessagesTest, AQuitSignalIsSeenAtOnceAndEndsTheSession)
{
    struct sigaction aCurrent;
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &aCurrent), 0);
    // With the default or ignoring disposition, raising SIGTERM would end the process or do
    // nothing, so the test is skipped.
    if ((aCurrent.sa_flags & SA_SIGINFO) == 0 && (aCurrent.sa_handler == SIG_DFL || aCurrent.sa_handler == SIG_IGN))
        GTEST_SKIP() << "SDL handles no signals in this run";
    // NoteQuitSignalForTest(false) is called before each raise and again at the end. So each raise
    // is checked from the same starting state and nothing is left for later tests.
    NoteQuitSignalForTest(false);
    Drain();
    ASSERT_EQ(raise(SIGTERM), 0);
    // The flag is checked before any pump runs, which shows the signal is seen without pumping.
    EXPECT_TRUE(QuitSignalled());
    EXPECT_FALSE(Only(Drain(), {VM_ENDSESSION}).empty());
    // A second signal is noted as well (the first's handling must not have
    // dropped the watch).
    NoteQuitSignalForTest(false);
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(QuitSignalled());
    EXPECT_FALSE(Only(Drain(), {VM_ENDSESSION}).empty());
    NoteQuitSignalForTest(false);
}

TEST_F(WindowMessagesTest, TimerFiresAboutEveryPeriodAndCoalesces)
{
    // Timer 100 has a 10 ms period. After 45 ms, four periods have passed, yet only one VM_TIMER
    // may be waiting.
    mWindow->SetTimer(100, 10);
    SleepMs(45);
    auto timers = Only(Drain(), {VM_TIMER});
    ASSERT_EQ(timers.size(), 1u);   // four periods passed: one record
    EXPECT_EQ(timers[0].mWParam, 100u);
    EXPECT_EQ(timers[0].mWindow, Handle());

    // It keeps firing, never more than once a period: five records take at
    // least four periods, however slowly a busy machine drains them.
    int count = 0;
    const uint64_t start = GetMonotonicMs();
    // The 60 second cap makes a stalled timer fail the count instead of hanging. Five firings span
    // four gaps of 10 ms, hence at least 40 ms.
    while (count < 5 && GetMonotonicMs() - start < 60000)
    {
        count += static_cast<int>(Only(Drain(), {VM_TIMER}).size());
        SleepMs(1);
    }
    EXPECT_EQ(count, 5);
    EXPECT_GE(GetMonotonicMs() - start, 40u);

    mWindow->KillTimer(100);
    // 15 ms is more than one period, so a timer still running would have queued a record.
    SleepMs(15);
    EXPECT_TRUE(Only(Drain(), {VM_TIMER}).empty());
}

TEST_F(WindowMessagesTest, WaitingEndsForEventsPostsAndTimers)
{
    // With nothing pending, the wait times out and returns false after about its 30 ms; the check
    // accepts anything from 25 ms.
    uint64_t start = GetMonotonicMs();
    EXPECT_FALSE(WaitMessage(30));
    EXPECT_GE(GetMonotonicMs() - start, 25u);

    // The waits below are long: a true answer says the wait ended for the
    // record, not for its time (a busy machine may be slow to wake).
    PostMessage(Handle(), VM_USER);
    EXPECT_TRUE(WaitMessage(60000));
    Drain();

    // A 20 ms timer is the only thing pending, so the wait must last about one period, at least 15
    // ms by the check, and yield exactly one VM_TIMER.
    mWindow->SetTimer(5, 20);
    start = GetMonotonicMs();
    EXPECT_TRUE(WaitMessage(60000));
    EXPECT_GE(GetMonotonicMs() - start, 15u);
    EXPECT_EQ(Only(Drain(), {VM_TIMER}).size(), 1u);
    mWindow->KillTimer(5);

    // A simulated input event also counts as pending and ends the wait.
    SimulateKey(Handle(), 'A', true);
    EXPECT_TRUE(WaitMessage(60000));
    Drain();

    // A record posted by another thread wakes the wait.
    std::thread poster([handle = Handle()] {
        SleepMs(20);
        PostMessage(handle, VM_USER + 2);
    });
    EXPECT_TRUE(WaitMessage(60000));
    // The join comes after the wait, so the poster's 20 ms sleep most likely lets the record
    // arrive while the main thread is already waiting.
    poster.join();
    EXPECT_EQ(Only(Drain(), {VM_USER + 2}).size(), 1u);
}

TEST_F(WindowMessagesTest, PostedRecordsComeFirstAndFromAnyThread)
{
    // The key is simulated before any post, yet the drain delivers all 100 posts first, in posting
    // order with wParam and lParam intact, and the key down last.
    SimulateKey(Handle(), 'B', true);
    std::thread poster([handle = Handle()] {
        for (int i = 0; i < 100; ++i)
            PostMessage(handle, VM_USER + 1, static_cast<uintptr_t>(i), -i);
    });
    // Joining before the drain means all 100 posts are queued when the pump runs, so the count of
    // 101 does not depend on thread timing.
    poster.join();
    const auto records = Only(Drain(), {VM_USER + 1, VM_KEYDOWN});
    ASSERT_EQ(records.size(), 101u);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(records[i].mMessage, VM_USER + 1);
        EXPECT_EQ(records[i].mWParam, static_cast<uintptr_t>(i));
        EXPECT_EQ(records[i].mLParam, -i);
    }
    EXPECT_EQ(records[100].mMessage, VM_KEYDOWN);
    // Posting to handle 0 fails and returns false.
    EXPECT_FALSE(PostMessage(0, VM_USER));
}

TEST_F(WindowMessagesTest, DestroyedWindowsLoseTheirRecordsAndHandles)
{
    // The second window shares the fixture's procedure, so its VM_DESTROY lands in mRecords;
    // clearing just before the reset isolates that record.
    auto other = MakeWindow(true);
    const WindowHandle handle = other->GetHandle();
    EXPECT_EQ(Window::FromHandle(handle), other.get());
    PostMessage(handle, VM_USER);
    other->SetTimer(1, 1);
    mRecords.clear();
    // Destroying the window delivers VM_DESTROY during the reset and drops its pending post and
    // its 1 ms timer.
    other.reset();
    // The procedure heard of the destruction at once.
    ASSERT_EQ(mRecords.size(), 1u);
    EXPECT_EQ(mRecords[0].mMessage, VM_DESTROY);
    EXPECT_EQ(Window::FromHandle(handle), nullptr);
    // Waiting 3 ms gives the 1 ms timer time to fire, so a surviving timer would show up in the
    // drain.
    SleepMs(3);
    for (const Message& m : Drain())
        EXPECT_NE(m.mWindow, handle);
    // Records for a window that is gone are ignored by dispatch.
    EXPECT_EQ(DispatchMessage(Message{handle, VM_USER, 0, 0}), 0);
    auto next = MakeWindow(true);
    EXPECT_GT(next->GetHandle(), handle);   // handles are never reused
}

TEST_F(WindowMessagesTest, DisabledWindowsGetNoInput)
{
    // Disabling sends VM_ENABLE with wParam 0. While disabled, key, text, button and wheel input
    // for the window is dropped, not held for later.
    mWindow->SetEnabled(false);
    SimulateKey(Handle(), 'A', true);
    SimulateText(Handle(), "a");
    SimulateMouseButton(Handle(), 0, true, 1, 1);
    SimulateWheel(Handle(), 1);
    auto records = Drain();
    EXPECT_TRUE(Only(records, {VM_KEYDOWN, VM_CHAR, VM_LBUTTONDOWN, VM_MOUSEWHEEL}).empty());
    ASSERT_EQ(Only(records, {VM_ENABLE}).size(), 1u);
    EXPECT_EQ(Only(records, {VM_ENABLE})[0].mWParam, 0u);
    mWindow->SetEnabled(true);
    // After enabling again, the button up is delivered even though its down was dropped.
    SimulateMouseButton(Handle(), 0, false, 1, 1);
    records = Drain();
    EXPECT_EQ(Only(records, {VM_LBUTTONUP}).size(), 1u);
}

TEST_F(WindowMessagesTest, FlushInputDropsWaitingInputOnly)
{
    // FlushInput removes input kinds whether simulated or posted, so the posted VM_KEYDOWN goes
    // too. The posted VM_USER and the close survive.
    SimulateKey(Handle(), 'A', true);
    SimulateMouseButton(Handle(), 0, true, 1, 1);
    PostMessage(Handle(), VM_KEYDOWN, 'Z', 0);
    PostMessage(Handle(), VM_USER);
    SimulateWindowEvent(Handle(), SimulatedWindowEvent::Close);
    FlushInput();
    const auto records = Drain();
    EXPECT_TRUE(Only(records, {VM_KEYDOWN, VM_LBUTTONDOWN}).empty());
    EXPECT_EQ(Only(records, {VM_USER}).size(), 1u);
    EXPECT_EQ(Only(records, {VM_CLOSE}).size(), 1u);
}

TEST_F(WindowMessagesTest, RegisteredMessagesAreStablePerName)
{
    // Registered numbers fall in the VM_REGISTERED_FIRST to VM_REGISTERED_LAST range, differ per
    // name and repeat for the same name. The empty name gets 0.
    const uint32_t a = RegisterMessage("NotifyTEST");
    const uint32_t b = RegisterMessage("NotifyOTHER");
    EXPECT_GE(a, uint32_t{VM_REGISTERED_FIRST});
    EXPECT_LE(a, uint32_t{VM_REGISTERED_LAST});
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterMessage("NotifyTEST"), a);
    EXPECT_EQ(RegisterMessage(""), 0u);
}

TEST_F(WindowMessagesTest, ShowMinimiseRestoreAndRaiseReportTheirState)
{
    // Without a window manager (headless video) the window system itself
    // reports what one would: activation on show, the size on minimise.
    if (!IsHeadlessVideo())
        GTEST_SKIP() << "a real window manager answers in its own time";
    // Showing activates the window, giving one VM_ACTIVATEAPP and making it the active window.
    mWindow->Show();
    EXPECT_TRUE(mWindow->IsVisible());
    auto records = Drain();
    EXPECT_TRUE(mWindow->IsActive());
    EXPECT_EQ(Only(records, {VM_ACTIVATEAPP}).size(), 1u);
    EXPECT_EQ(GetActiveWindow(), Handle());

    // Minimising reports VM_SIZE with VSIZE_MINIMIZED and deactivates. Restore followed by Raise
    // then gives one VM_SIZE with VSIZE_RESTORED and active again.
    mWindow->Minimise();
    records = Drain();
    EXPECT_TRUE(mWindow->IsMinimised());
    auto sizes = Only(records, {VM_SIZE});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].mWParam, uintptr_t{VSIZE_MINIMIZED});
    EXPECT_FALSE(mWindow->IsActive());

    mWindow->Restore();
    mWindow->Raise();
    records = Drain();
    EXPECT_FALSE(mWindow->IsMinimised());
    sizes = Only(records, {VM_SIZE});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].mWParam, uintptr_t{VSIZE_RESTORED});
    EXPECT_TRUE(mWindow->IsActive());

    mWindow->Hide();
    EXPECT_FALSE(mWindow->IsVisible());
    // The title round-trips a non-ASCII wide character.
    mWindow->SetTitle(L"Renamed \u00E9");
    EXPECT_EQ(mWindow->GetTitle(), L"Renamed \u00E9");
}

TEST_F(WindowMessagesTest, FullScreenWindowIsMadeAsLargeAsTheScreen)
{
    // The window is made at the screen's size and corner before it is shown:
    // a window system without a window manager leaves it as it was made.
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
    // Using half the screen as the client size makes the window's size clearly different from the
    // client's, so the checks below can tell the two apart.
    const int clientW = screen.w / 2;
    const int clientH = screen.h / 2;
    auto full = MakeWindow(true, true, clientW, clientH);
    Drain();
    int w = 0, h = 0, x = -1, y = -1;
    SDL_GetWindowSize(full->GetSdlWindow(), &w, &h);
    SDL_GetWindowPosition(full->GetSdlWindow(), &x, &y);
    // The SDL window covers the display bounds, both size and corner, while the client size stays
    // at the half-screen values asked for.
    EXPECT_EQ(w, screen.w);
    EXPECT_EQ(h, screen.h);
    EXPECT_EQ(x, screen.x);
    EXPECT_EQ(y, screen.y);
    EXPECT_EQ(full->GetClientWidth(), clientW);
    EXPECT_EQ(full->GetClientHeight(), clientH);
    // The picture fills the screen-sized window, letterboxed and centred.
    const PlatformRect out = full->GetOutputRect();
    // The output rectangle must equal ComputeOutputRect for the screen size and the client size.
    const PlatformRect expected = ComputeOutputRect(screen.w, screen.h, clientW, clientH);
    EXPECT_EQ(out.mX, expected.mX);
    EXPECT_EQ(out.mY, expected.mY);
    EXPECT_EQ(out.mWidth, expected.mWidth);
    EXPECT_EQ(out.mHeight, expected.mHeight);
}

TEST_F(WindowMessagesTest, FullScreenMapsTheMouseIntoTheClientArea)
{
    // A 640 by 400 client is drawn into whatever size the full-screen drawable has.
    auto full = MakeWindow(true, true, 640, 400);
    Drain();
    ASSERT_TRUE(full->IsFullScreen());
    EXPECT_EQ(full->GetClientWidth(), 640);
    EXPECT_EQ(full->GetClientHeight(), 400);
    int w, h;
    full->GetDrawableSize(w, h);
    const PlatformRect out = full->GetOutputRect();
    const PlatformRect expected = ComputeOutputRect(w, h, 640, 400);
    EXPECT_EQ(out.mX, expected.mX);
    EXPECT_EQ(out.mWidth, expected.mWidth);
    // The centre of the output rectangle is the centre of the client area, its
    // corner the client's corner.
    SimulateMouseMove(full->GetHandle(), out.mX + out.mWidth / 2, out.mY + out.mHeight / 2);
    SimulateMouseMove(full->GetHandle(), out.mX, out.mY);
    // The output rectangle's centre maps to client 320, 200, half of 640 by 400, and its top-left
    // corner maps to 0, 0.
    const auto moves = Only(Drain(), {VM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(LowWordSigned(moves[0].mLParam), 320);
    EXPECT_EQ(HighWordSigned(moves[0].mLParam), 200);
    EXPECT_EQ(LowWordSigned(moves[1].mLParam), 0);
    EXPECT_EQ(HighWordSigned(moves[1].mLParam), 0);

    // Client points survive the trip out to window pixels and back.
    for (const PlatformPoint c : {PlatformPoint{0, 0}, PlatformPoint{639, 399}, PlatformPoint{17, 250}})
    {
        // The two corners and an inner point must come back unchanged after ClientToWindow then
        // WindowToClient.
        const PlatformPoint w2 = full->ClientToWindow(c.mX, c.mY);
        const PlatformPoint back = full->WindowToClient(w2.mX, w2.mY);
        EXPECT_EQ(back.mX, c.mX);
        EXPECT_EQ(back.mY, c.mY);
    }

    // Leaving full screen makes the drawable the client's size again, 640 by 400.
    ASSERT_TRUE(full->SetFullScreen(false));
    EXPECT_FALSE(full->IsFullScreen());
    full->GetDrawableSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
}

TEST_F(WindowMessagesTest, ObserversSeeRawEventsBeforeTranslation)
{
    std::vector<uint32_t> seen;
    int marker = 0;
    // The marker's address is the observer's key and is used again to remove it; the callback
    // collects raw SDL event types.
    AddEventObserver(&marker, [&](const SDL_Event& e) { seen.push_back(e.type); });
    SimulateKey(Handle(), 'A', true);
    SimulateWindowEvent(Handle(), SimulatedWindowEvent::Exposed);
    const auto records = Drain();
    RemoveEventObserver(&marker);
    SimulateKey(Handle(), 'A', false);
    Drain();
    // Only the key down and the expose are seen, in that order; the key up after removal is not.
    // The observed events are still translated into VM_KEYDOWN and VM_PAINT.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], uint32_t{SDL_KEYDOWN});
    EXPECT_EQ(seen[1], uint32_t{SDL_WINDOWEVENT});
    EXPECT_EQ(Only(records, {VM_KEYDOWN, VM_PAINT}).size(), 2u);
}

TEST_F(WindowMessagesTest, ShowingWithoutActivationAndTheScreenSaverSwitch)
{
    mWindow->ShowWithoutActivation();
    EXPECT_TRUE(mWindow->IsVisible());
    // The screen saver switch reports back the last value set, in both directions.
    SetScreenSaverAllowed(false);
    EXPECT_FALSE(IsScreenSaverAllowed());
    SetScreenSaverAllowed(true);
    EXPECT_TRUE(IsScreenSaverAllowed());
}

// ---------------------------------------------------------------------------

TEST(WindowPlacement, OutputRectangleKeepsTheAspectCentred)
{
    // 1920 by 1080 scales 1024 by 768 by 1080 / 768 to 1440 by 1080, centred at x = (1920 - 1440)
    // / 2 = 240. 1024 by 1024 keeps scale 1, with y = (1024 - 768) / 2 = 128. 800 by 600 shrinks
    // the client to fill it, and a 0 by 0 drawable still yields a 1 by 1 rectangle.
    struct Case { int mDrawW, mDrawH, mClientW, mClientH; PlatformRect mExpected; };
    const Case cases[] = {
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},
        {1920, 1080, 1024, 768, {240, 0, 1440, 1080}},
        {1024, 1024, 1024, 768, {0, 128, 1024, 768}},
        {800, 600, 1024, 768, {0, 0, 800, 600}},
        {0, 0, 1024, 768, {0, 0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        const PlatformRect r = ComputeOutputRect(c.mDrawW, c.mDrawH, c.mClientW, c.mClientH);
        EXPECT_EQ(r.mX, c.mExpected.mX) << c.mDrawW << "x" << c.mDrawH;
        EXPECT_EQ(r.mY, c.mExpected.mY) << c.mDrawW << "x" << c.mDrawH;
        EXPECT_EQ(r.mWidth, c.mExpected.mWidth) << c.mDrawW << "x" << c.mDrawH;
        EXPECT_EQ(r.mHeight, c.mExpected.mHeight) << c.mDrawW << "x" << c.mDrawH;
    }
}

TEST(WindowPlacement, CentredWith38PercentAboveOrPulledFourPixelsInside)
{
    const PlatformRect work{0, 0, 1920, 1040};
    struct Case { PlatformRect mWork; int mPrefX, mPrefY; int mX, mY; };
    // For a 1024 by 798 window, centred x is (1920 - 1024) / 2 = 448. y is 38.2 percent of the
    // spare height, truncated, so 30 + 80.98 gives 110. A preference that does not fit is moved 4
    // pixels inside the edge it crosses: 1920 - 1024 - 4 = 892 and 1040 - 798 - 4 = 238, or 64 + 4
    // and 30 + 4.
    const Case cases[] = {
        {work, -1, -1, 448, 92},           // (1040 - 798) * 0.382 = 92.4
        {work, -1, 500, 448, 92},          // y alone is no preference
        {work, 100, 200, 100, 200},        // fits: kept
        {work, -50, -50, 4, 4},            // off the top left
        {work, 1900, 900, 892, 238},       // off the bottom right
        {work, 4, 4, 4, 4},
        {{64, 30, 1856, 1010}, -1, -1, 480, 110},   // 64 + 416, 30 + 212 * 0.382 = 80.98
        {{64, 30, 1856, 1010}, 0, 0, 68, 34},
    };
    for (const Case& c : cases)
    {
        const PlatformPoint p = PlaceWindow(c.mWork, 1024, 798, c.mPrefX, c.mPrefY);
        EXPECT_EQ(p.mX, c.mX) << c.mPrefX << "," << c.mPrefY;
        EXPECT_EQ(p.mY, c.mY) << c.mPrefX << "," << c.mPrefY;
    }
    // Exactly touching the right margin counts as too far: same result.
    EXPECT_EQ(PlaceWindow(work, 1024, 798, 892, 100).mX, 892);
}

TEST(WindowPlacement, WorkAreaOverrideDecidesWhatFits)
{
    const PlatformRect small{0, 0, 800, 600};
    // The override replaces the work area, so the full-screen client size must fit in 800 by 600.
    // Clearing it with nullptr returns to the real, non-empty work area.
    SetWorkAreaOverride(&small);
    int w, h;
    GetFullScreenClientSize(w, h);
    EXPECT_LE(w, 800);
    EXPECT_LE(h, 600);
    EXPECT_EQ(GetWorkArea().mWidth, 800);
    SetWorkAreaOverride(nullptr);
    EXPECT_GT(GetWorkArea().mWidth, 0);
}

TEST(DoubleClickRule, TimeDistanceButtonAndPairs)
{
    struct Press { int mButton; uint32_t mTime; int mX, mY; bool mDouble; };
    // 500 ms still counts and 501 does not. A 2-pixel offset on both axes passes, and a 3-pixel
    // offset on one fails. Presses pair, so a third quick press is plain and a fourth doubles
    // again. Across the wrap, 0x10 - 0xFFFFFF00 in unsigned 32-bit arithmetic is 0x110, 272 ms,
    // inside the limit.
    const std::vector<std::vector<Press>> runs = {
        {{0, 1000, 10, 10, false}, {0, 1500, 12, 8, true}},             // at the limits
        {{0, 1000, 10, 10, false}, {0, 1501, 10, 10, false}},           // too late
        {{0, 1000, 10, 10, false}, {0, 1100, 13, 10, false}},           // too far
        {{0, 1000, 10, 10, false}, {1, 1100, 10, 10, false}},           // other button
        {{0, 1000, 10, 10, false}, {0, 1100, 10, 10, true}, {0, 1200, 10, 10, false}, {0, 1300, 10, 10, true}},
        {{0, 0xFFFFFF00u, 0, 0, false}, {0, 0x10u, 0, 0, true}},        // across the tick wrap
    };
    for (size_t r = 0; r < runs.size(); ++r)
    {
        // A fresh detector per run keeps the presses of one run from pairing with the last press
        // of the previous run.
        DoubleClickDetector detector;
        for (size_t i = 0; i < runs[r].size(); ++i)
        {
            const Press& p = runs[r][i];
            EXPECT_EQ(detector.Press(p.mButton, p.mTime, p.mX, p.mY), p.mDouble) << "run " << r << " press " << i;
        }
    }
}

TEST(MessageWords, PackAndUnpackSigned)
{
    // Words are 16 bits and sign-extended when read, so -1 comes back as -1 and -32768 survives in
    // the high word. WheelDelta reads the signed high word of a wParam whose low word keeps the
    // key flags.
    EXPECT_EQ(LowWordSigned(MakeLParam(-1, 5)), -1);
    EXPECT_EQ(HighWordSigned(MakeLParam(-1, 5)), 5);
    EXPECT_EQ(HighWordSigned(MakeLParam(3, -32768)), -32768);
    EXPECT_EQ(WheelDelta(MakeWParam(VMK_SHIFT, -120)), -120);
    EXPECT_EQ(LowWord(MakeWParam(VMK_SHIFT, -120)), unsigned{VMK_SHIFT});
    // Middle double clicks and the wheel count as mouse records, VM_SYSCHAR as a keyboard record,
    // and a timer as neither.
    EXPECT_TRUE(IsMouseMessage(VM_MBUTTONDBLCLK));
    EXPECT_TRUE(IsMouseMessage(VM_MOUSEWHEEL));
    EXPECT_FALSE(IsMouseMessage(VM_TIMER));
    EXPECT_TRUE(IsKeyboardMessage(VM_SYSCHAR));
    EXPECT_FALSE(IsKeyboardMessage(VM_TIMER));
}

} // namespace
