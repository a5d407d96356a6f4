#pragma once
// Window messages: the record the window system hands to the application,
// the message constants, and the pump that turns SDL's events into records.
//
// A record is {window, message, wParam, lParam}, with the meanings a Windows
// program expects: the constants below carry the same numbers and the same
// parameter layout as their Windows namesakes (VM_KEYDOWN is WM_KEYDOWN, and so
// on), so demo files that store messages, keys and button codes stay valid.
//
// How the application uses it (all on the main thread):
//
//     Message m;
//     while (PeekMessage(m))          // takes one record, translating events
//     {
//         if (shuttingDown) break;     // drop the rest like PeekMessage loops do
//         DispatchMessage(m);          // calls the window's procedure
//     }
//
// A window's procedure (WindowDesc::mProcedure, see Window.h) receives every
// record for that window; it may queue it, act on it, or pass it to
// DefWindowProcedure for the default behaviour (Alt+F4 becomes VM_CLOSE).
//
// Where the records come from:
// - keyboard: VM_KEYDOWN / VM_KEYUP (wParam = virtual key of VirtualKeys.h,
//   lParam = repeat count 1 | scan code << 16 | extended << 24 | context
//   (Alt) << 29 | previous state << 30 | transition << 31); with Alt held
//   (and Ctrl not), and for F10, VM_SYSKEYDOWN / VM_SYSKEYUP instead. The Alt
//   key itself is VK_MENU (18), either Ctrl is VK_CONTROL (17), either Shift
//   VK_SHIFT (16); the extended bit tells the right-hand ones apart.
// - typed text: VM_CHAR, one record per UTF-16 unit (characters past the BMP
//   arrive as two records, high surrogate first). Control characters arrive as
//   VM_CHAR too, right after their key down: Backspace 8, Tab 9, Enter 13,
//   Escape 27, Ctrl+A..Ctrl+Z 1..26, Ctrl+[ 27, Ctrl+\ 28, Ctrl+] 29,
//   Ctrl+Enter 10, Ctrl+Backspace 127. While the left Alt key is held the
//   typed character arrives as VM_SYSCHAR (Alt+Enter gives VM_SYSCHAR 13). With
//   Ctrl held (and not AltGr) no printable characters are typed.
// - mouse: VM_MOUSEMOVE, VM_[LRM]BUTTONDOWN / UP / DBLCLK, VM_XBUTTON*;
//   lParam = MakeLParam(x, y) in client coordinates (negative outside the
//   client area while captured), wParam = VMK_* flags of the buttons and
//   Shift / Ctrl held. A second press of the same button within 500 ms and
//   2 pixels of the first gives ..DBLCLK instead of ..DOWN when the window was
//   created with double clicks on (a third press is a plain down again).
// - wheel: VM_MOUSEWHEEL, wParam = MakeWParam(VMK_* flags, delta) where delta
//   is a signed multiple of 120 per notch (up/away from the user positive);
//   lParam = MakeLParam(x, y) in client coordinates (Windows gives screen
//   coordinates here; nothing in this program reads them). VM_MOUSEHWHEEL
//   likewise for sideways wheels (right positive).
// - window state: VM_ACTIVATEAPP (wParam 1 gained, 0 lost) followed by
//   VM_ACTIVATE (VWA_ACTIVE / VWA_INACTIVE); VM_SIZE (wParam VSIZE_RESTORED,
//   VSIZE_MINIMIZED or VSIZE_MAXIMIZED, lParam = MakeLParam(client w, h));
//   VM_MOVE (lParam = MakeLParam(client x, y) on the screen); VM_CLOSE when
//   the user closes the window; VM_PAINT when it must be redrawn;
//   VM_SETCURSOR when the mouse enters it and VM_MOUSELEAVE when it leaves;
//   VM_DISPLAYCHANGE to every window when a display was added, removed or
//   turned; VM_ENDSESSION to every window when the process is asked to quit
//   (SIGINT, SIGTERM, session end); VM_CREATE once, first, for a new window;
//   VM_ENABLE from Window::SetEnabled; VM_DESTROY, delivered at once, when a
//   Window is destroyed.
// - VM_TIMER (wParam = timer id) from Window::SetTimer: at most one pending
//   per timer; a timer that fell behind fires once, not once per period.
// - posted records (PostMessage, from any thread), registered messages
//   (RegisterMessage) and the single-instance notification (SingleInstance.h).
//
// Never sent (the constants exist for code written against them): VM_QUERYOPEN
// (a minimised window cannot refuse to be restored here), VM_SYSCOLORCHANGE,
// VM_SYSCOMMAND, VM_DEADCHAR (dead keys compose inside the text input) and
// the ..DBLCLK records of windows created without double clicks.
//
// While a window is disabled (Window::SetEnabled(false)) its keyboard and
// mouse records are dropped, as Windows gives disabled windows no input.
#include <cstdint>
#include <functional>
#include <string>

namespace Vorn
{

// A window's handle: unique for the life of the process, never reused, 0 for
// none. Window::FromHandle gives the window while it exists.
using WindowHandle = uint32_t;

struct Message
{
    WindowHandle mWindow = 0;
    uint32_t mMessage = 0;
    uintptr_t mWParam = 0;
    intptr_t mLParam = 0;
};

// Message numbers, equal to the Windows ones of the same name.
enum PlatformMessage : uint32_t
{
    VM_NULL = 0x0000,
    VM_CREATE = 0x0001,
    VM_DESTROY = 0x0002,
    VM_MOVE = 0x0003,
    VM_SIZE = 0x0005,
    VM_ACTIVATE = 0x0006,
    VM_ENABLE = 0x000A,
    VM_PAINT = 0x000F,
    VM_CLOSE = 0x0010,
    VM_QUERYOPEN = 0x0013,
    VM_SYSCOLORCHANGE = 0x0015,
    VM_ENDSESSION = 0x0016,
    VM_ACTIVATEAPP = 0x001C,
    VM_SETCURSOR = 0x0020,
    VM_DISPLAYCHANGE = 0x007E,
    VM_KEYDOWN = 0x0100,
    VM_KEYUP = 0x0101,
    VM_CHAR = 0x0102,
    VM_DEADCHAR = 0x0103,
    VM_SYSKEYDOWN = 0x0104,
    VM_SYSKEYUP = 0x0105,
    VM_SYSCHAR = 0x0106,
    VM_SYSCOMMAND = 0x0112,
    VM_TIMER = 0x0113,
    VM_MOUSEMOVE = 0x0200,
    VM_LBUTTONDOWN = 0x0201,
    VM_LBUTTONUP = 0x0202,
    VM_LBUTTONDBLCLK = 0x0203,
    VM_RBUTTONDOWN = 0x0204,
    VM_RBUTTONUP = 0x0205,
    VM_RBUTTONDBLCLK = 0x0206,
    VM_MBUTTONDOWN = 0x0207,
    VM_MBUTTONUP = 0x0208,
    VM_MBUTTONDBLCLK = 0x0209,
    VM_MOUSEWHEEL = 0x020A,
    VM_XBUTTONDOWN = 0x020B,
    VM_XBUTTONUP = 0x020C,
    VM_XBUTTONDBLCLK = 0x020D,
    VM_MOUSEHWHEEL = 0x020E,
    VM_MOUSELEAVE = 0x02A3,
    VM_USER = 0x0400,   // first number free for the program's own messages
    VM_APP = 0x8000,
    VM_REGISTERED_FIRST = 0xC000,   // RegisterMessage hands out 0xC000..0xFFFF
    VM_REGISTERED_LAST = 0xFFFF,
};

// VM_SIZE wParam.
enum : uint32_t
{
    VSIZE_RESTORED = 0,
    VSIZE_MINIMIZED = 1,
    VSIZE_MAXIMIZED = 2,
};

// VM_ACTIVATE wParam.
enum : uint32_t
{
    VWA_INACTIVE = 0,
    VWA_ACTIVE = 1,
};

// Mouse message wParam flags (low word of VM_MOUSEWHEEL's wParam).
enum : uint32_t
{
    VMK_LBUTTON = 0x0001,
    VMK_RBUTTON = 0x0002,
    VMK_SHIFT = 0x0004,
    VMK_CONTROL = 0x0008,
    VMK_MBUTTON = 0x0010,
    VMK_XBUTTON1 = 0x0020,
    VMK_XBUTTON2 = 0x0040,
};

// One wheel notch.
constexpr int VWHEEL_DELTA = 120;

// Key message lParam bits.
enum : uint32_t
{
    VKF_EXTENDED = 1u << 24,
    VKF_ALTDOWN = 1u << 29,
    VKF_REPEAT = 1u << 30,   // the key was down before this message
    VKF_UP = 1u << 31,       // set on key up
};

// Packing and unpacking of the parameter words, as the Windows macros do.
constexpr intptr_t MakeLParam(int theLow, int theHigh)
{
    return static_cast<intptr_t>(static_cast<int32_t>(
        (static_cast<uint32_t>(theLow) & 0xFFFFu) | ((static_cast<uint32_t>(theHigh) & 0xFFFFu) << 16)));
}
constexpr uintptr_t MakeWParam(int theLow, int theHigh)
{
    return static_cast<uintptr_t>(
        (static_cast<uint32_t>(theLow) & 0xFFFFu) | ((static_cast<uint32_t>(theHigh) & 0xFFFFu) << 16));
}
// Signed low and high 16-bit words: mouse x and y of an lParam.
constexpr int LowWordSigned(intptr_t theValue) { return static_cast<int16_t>(static_cast<uint32_t>(theValue) & 0xFFFFu); }
constexpr int HighWordSigned(intptr_t theValue) { return static_cast<int16_t>((static_cast<uint32_t>(theValue) >> 16) & 0xFFFFu); }
constexpr unsigned LowWord(uintptr_t theValue) { return static_cast<uint32_t>(theValue) & 0xFFFFu; }
constexpr unsigned HighWord(uintptr_t theValue) { return (static_cast<uint32_t>(theValue) >> 16) & 0xFFFFu; }
// The signed wheel delta of a VM_MOUSEWHEEL wParam (a multiple of 120 for whole notches).
constexpr int WheelDelta(uintptr_t theWParam) { return static_cast<int16_t>((static_cast<uint32_t>(theWParam) >> 16) & 0xFFFFu); }

// True for VM_MOUSEMOVE .. VM_MOUSEHWHEEL and VM_MOUSELEAVE.
bool IsMouseMessage(uint32_t theMessage);
// True for VM_KEYDOWN .. VM_SYSCHAR.
bool IsKeyboardMessage(uint32_t theMessage);

// A window procedure: receives every record of its window; its result is the
// result of DispatchMessage (the procedures of this program return 0 except
// where they say otherwise).
using WindowProcedure = std::function<intptr_t(const Message&)>;

// Takes the oldest record into theMessage and returns true, or returns false
// when nothing is pending. Never blocks. Order: records posted with
// PostMessage first, then the records of SDL's pending events in arrival
// order, then due timers; a single-instance notification is posted as soon
// as it is noticed. Main thread only.
bool PeekMessage(Message& theMessage);

// Hands the record to its window's procedure and returns its result; a record
// for a window that no longer exists, or one without a procedure, goes to
// DefWindowProcedure.
intptr_t DispatchMessage(const Message& theMessage);

// Default behaviour: VM_SYSKEYDOWN of F4 posts VM_CLOSE to the window
// (Alt+F4 closes); everything else does nothing. Returns 0.
intptr_t DefWindowProcedure(const Message& theMessage);

// Takes and dispatches every pending record; returns how many.
int PumpMessages();

// Waits until an event is pending, a record is posted (from any thread), a
// timer comes due, or theTimeoutMs milliseconds passed; returns true when
// something is pending. Main thread only.
bool WaitMessage(int theTimeoutMs);

// Appends a record to the posted queue; any thread. False (nothing queued)
// for window 0 or when the queue already holds 10000 records.
bool PostMessage(WindowHandle theWindow, uint32_t theMessage, uintptr_t theWParam = 0, intptr_t theLParam = 0);

// Returns the message number for the name: the same name always gives the
// same number within the process, different names different numbers, all in
// VM_REGISTERED_FIRST..VM_REGISTERED_LAST; 0 when the range is used up or the
// name is empty.
uint32_t RegisterMessage(const std::string& theName);

// Drops every pending keyboard and mouse event and every posted keyboard or
// mouse record, so input made while a modal system box was open is not
// delivered afterwards. Main thread only.
void FlushInput();

// The double-click rule, apart so that it can be tested with exact times.
// Press(button, time, x, y) tells whether this press is the second of a
// double click: the same button as the previous press, within theTimeMs
// milliseconds (500) and at most theDistance pixels (2) away on each axis,
// and the previous press was not itself the second of a pair.
class DoubleClickDetector
{
public:
    explicit DoubleClickDetector(uint32_t theTimeMs = 500, int theDistance = 2);
    bool Press(int theButton, uint32_t theTimeMs, int theX, int theY);
    void Reset();

private:
    uint32_t mTimeMs;
    int mDistance;
    int mLastButton = -1;
    uint32_t mLastTime = 0;
    int mLastX = 0;
    int mLastY = 0;
};

} // namespace Vorn
