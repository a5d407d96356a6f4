/*
 * Turns SDL events into Windows-style Message records, and serves them through PeekMessage,
 * DispatchMessage, WaitMessage and PostMessage. Records collect in the shared WindowSystemState's
 * mPending list. Refill moves records in from three sources, in order: the mutex-guarded posted
 * queue (any thread may fill it through PostMessage), SDL events passed through Translate, and
 * timers that have come due. Translate keeps per-window state (active, minimised, held buttons,
 * mouse position) and the last modifier word, which later key, text and mouse records read.
 * WaitMessage registers a custom SDL event type on first use, and PostMessage pushes that type to
 * wake a blocked wait.
 */
#include "platform/window/Messages.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/os/Clock.h"
#include "platform/os/Utf16.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/XErrors.h"

namespace Vorn
{

namespace
{

// When this many records are waiting, PostMessage refuses and returns false.
constexpr size_t kPostedLimit = 10000;

// The SDL event type that wakes a waiting pump; 0 until the video starts.
std::atomic<uint32_t> gWakeEvent{0};
// Events translated per refill, so a flood cannot hold the caller forever.
constexpr int kEventsPerRefill = 256;

void Emit(std::deque<Message>& theOut, WindowHandle theWindow, uint32_t theMessage, uintptr_t theWParam,
    intptr_t theLParam)
{
    theOut.push_back(Message{theWindow, theMessage, theWParam, theLParam});
}

bool IsInputMessage(uint32_t theMessage)
{
    // FlushInput uses this to choose which pending and posted records to drop.
    return IsMouseMessage(theMessage) || IsKeyboardMessage(theMessage);
}

// The window a keyboard event belongs to: its own, else the active one.
Window* KeyboardWindow(uint32_t theSdlId)
{
    if (Window* window = WindowSystem::FindSdl(theSdlId))
        return window;
    // Used by simulated text and keys that carry window id 0, and by events for windows the system
    // does not know.
    return Window::FromHandle(GetActiveWindow());
}

// The control character Windows types for a key pressed without Alt, or 0.
int ControlCharacter(int theVirtualKey, bool theCtrl)
{
    if (theCtrl)
    {
        // Ctrl+letter gives the letter's position in the alphabet, so Ctrl+C gives 3.
        if (theVirtualKey >= 'A' && theVirtualKey <= 'Z')
            return theVirtualKey - 'A' + 1;
        switch (theVirtualKey)
        {
        case VKEY_OEM_4: return 27;
        case VKEY_OEM_5: return 28;
        case VKEY_OEM_6: return 29;
        // With Ctrl, Return types 10. Without Ctrl it types 13.
        case VKEY_RETURN: return 10;
        case VKEY_BACK: return 127;
        default: return 0;
        }
    }
    switch (theVirtualKey)
    {
    case VKEY_BACK: return 8;
    case VKEY_TAB: return 9;
    case VKEY_RETURN: return 13;
    case VKEY_ESCAPE: return 27;
    default: return 0;
    }
}

void TranslateKey(const SDL_KeyboardEvent& theKey, std::deque<Message>& theOut)
{
    WindowSystemState& state = GetWindowSystemState();
    const uint16_t mod = theKey.keysym.mod;
    // The modifiers are stored before the window checks. This keeps TranslateText and MouseFlags
    // current even when a disabled window drops the key.
    state.mModifiers = mod;
    Window* window = KeyboardWindow(theKey.windowID);
    if (window == nullptr || !window->IsEnabled())
        return;
    const int vk = VirtualKeyFromSdl(theKey.keysym.sym, theKey.keysym.scancode, mod);
    if (vk == 0)
        return;
    const bool down = theKey.type == SDL_KEYDOWN;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    // The Alt key's own press counts as Alt, even if its modifier bit is not yet set.
    const bool alt = (mod & KMOD_ALT) != 0 || vk == VKEY_MENU;
    // Alt without Ctrl, or F10 alone, produces the SYS variants. Ctrl+Alt stays on plain
    // VM_KEYDOWN and VM_KEYUP.
    const bool sys = (alt && !ctrl) || vk == VKEY_F10;
    // The low word holds a repeat count of 1, and bits 16 to 23 hold the scancode's low byte.
    uint32_t lParam = 1u | ((static_cast<uint32_t>(theKey.keysym.scancode) & 0xFFu) << 16);
    if (IsExtendedScancode(theKey.keysym.scancode))
        lParam |= VKF_EXTENDED;
    if (alt)
        lParam |= VKF_ALTDOWN;
    // A release always has the previous-state and transition flags set. A press has the
    // previous-state flag only when SDL marks it as an auto-repeat.
    if (!down)
        lParam |= VKF_REPEAT | VKF_UP;
    else if (theKey.repeat != 0)
        lParam |= VKF_REPEAT;
    const uint32_t message = down ? (sys ? VM_SYSKEYDOWN : VM_KEYDOWN) : (sys ? VM_SYSKEYUP : VM_KEYUP);
    Emit(theOut, window->GetHandle(), message, static_cast<uintptr_t>(vk),
        static_cast<intptr_t>(static_cast<int32_t>(lParam)));
    if (!down)
        return;

    // The characters Windows types for keys that SDL gives no text for.
    const bool leftAlt = (mod & KMOD_LALT) != 0;
    // For Alt without Ctrl, SDL is not relied on for text, so VM_SYSCHAR is built here. Any Alt
    // with Return gives 13. Left Alt with a printable ASCII keycode gives that character, and
    // Shift raises a to z, so Left Alt+Shift+a gives 'A' (0x41).
    if (alt && !ctrl)
    {
        int c = 0;
        const SDL_Keycode sym = theKey.keysym.sym;
        if (vk == VKEY_RETURN)
            c = 13;
        else if (leftAlt && sym >= 0x20 && sym < 0x7F)
        {
            c = static_cast<int>(sym);
            if ((mod & KMOD_SHIFT) != 0 && c >= 'a' && c <= 'z')
                c -= 'a' - 'A';
        }
        if (c != 0)
            Emit(theOut, window->GetHandle(), VM_SYSCHAR, static_cast<uintptr_t>(c), lParam);
        return;
    }
    // Ctrl+Alt, as AltGr may report, types nothing here. Its text comes through TranslateText.
    if (alt)
        return;
    // Backspace, Tab, Return, Escape and Ctrl combinations get their VM_CHAR here, because the
    // text path skips control characters.
    if (const int c = ControlCharacter(vk, ctrl))
        Emit(theOut, window->GetHandle(), VM_CHAR, static_cast<uintptr_t>(c), lParam);
}

void TranslateText(const SDL_TextInputEvent& theText, std::deque<Message>& theOut)
{
    WindowSystemState& state = GetWindowSystemState();
    // Text events carry no modifiers, so the ones from the last key event are used.
    const uint16_t mod = state.mModifiers;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool altGr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
    // Left Alt typed a VM_SYSCHAR already; Ctrl types control characters only.
    if ((mod & KMOD_LALT) != 0 && !ctrl)
        return;
    // Ctrl with AltGr (right Alt or the mode key) still types, which keeps AltGr layouts working.
    if (ctrl && !altGr)
        return;
    Window* window = KeyboardWindow(theText.windowID);
    if (window == nullptr || !window->IsEnabled())
        return;
    // strnlen keeps the read inside SDL's fixed buffer.
    const size_t length = strnlen(theText.text, sizeof(theText.text));
    // One VM_CHAR record is emitted per UTF-16 unit, with lParam 1.
    const std::wstring units = Utf8ToUtf16(std::string_view(theText.text, length));
    for (const wchar_t unit : units)
    {
        // Control characters come with their key downs.
        if (unit < 0x20 || unit == 0x7F)
            continue;
        Emit(theOut, window->GetHandle(), VM_CHAR, static_cast<uintptr_t>(unit), 1);
    }
}

// The window a mouse event goes to and the position in its client area.
Window* MouseTarget(uint32_t theSdlId, int theX, int theY, PlatformPoint& thePoint)
{
    Window* window = WindowSystem::FindSdl(theSdlId);
    const WindowHandle capture = GetCapture();
    Window* captureWindow = capture != 0 ? Window::FromHandle(capture) : nullptr;
    // A capture window without an SDL window is ignored, and the event stays with its own window.
    if (captureWindow != nullptr && captureWindow != window && captureWindow->GetSdlWindow() != nullptr)
    {
        // Captured by another window: its own coordinates, through the screen.
        if (window != nullptr)
        {
            const PlatformPoint from = window->GetClientPosition();
            const PlatformPoint to = captureWindow->GetClientPosition();
            // Example: the source client area is at (100,100) and the capture window's is at
            // (300,50). The point (10,20) then becomes (-190,70). With no source window, the
            // position is used unchanged.
            theX += from.mX - to.mX;
            theY += from.mY - to.mY;
        }
        window = captureWindow;
    }
    if (window == nullptr)
        return nullptr;
    // Unknown window ids with no capture give nullptr, and the caller drops the event.
    thePoint = window->WindowToClient(theX, theY);
    return window;
}

uint32_t ButtonFlag(uint8_t theButton)
{
    switch (theButton)
    {
    case SDL_BUTTON_LEFT: return VMK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VMK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return VMK_MBUTTON;
    case SDL_BUTTON_X1: return VMK_XBUTTON1;
    case SDL_BUTTON_X2: return VMK_XBUTTON2;
    // Returning 0 makes the button handler drop other buttons entirely.
    default: return 0;
    }
}

} // namespace

bool IsMouseMessage(uint32_t theMessage)
{
    // This relies on the mouse messages forming one numeric range from VM_MOUSEMOVE to
    // VM_MOUSEHWHEEL. VM_MOUSELEAVE lies outside it and is tested separately.
    return (theMessage >= VM_MOUSEMOVE && theMessage <= VM_MOUSEHWHEEL) || theMessage == VM_MOUSELEAVE;
}

bool IsKeyboardMessage(uint32_t theMessage)
{
    // The keyboard messages from VM_KEYDOWN to VM_SYSCHAR are likewise treated as one contiguous
    // range.
    return theMessage >= VM_KEYDOWN && theMessage <= VM_SYSCHAR;
}

uintptr_t WindowSystem::MouseFlags(const Window& theWindow)
{
    const uint16_t mod = GetWindowSystemState().mModifiers;
    // The held buttons come from earlier button events. Shift and Ctrl come from the last key
    // event's modifiers.
    uint32_t flags = theWindow.mButtons;
    if ((mod & KMOD_SHIFT) != 0)
        flags |= VMK_SHIFT;
    if ((mod & KMOD_CTRL) != 0)
        flags |= VMK_CONTROL;
    return flags;
}

// Each SDL event adds zero or more records to theOut. Events of unhandled types are dropped.
void WindowSystem::Translate(const SDL_Event& theEvent, std::deque<Message>& theOut)
{
    WindowSystemState& state = GetWindowSystemState();
    switch (theEvent.type)
    {
    case SDL_QUIT:
        // A quit ends the session of every known window, each with wParam 1.
        for (const auto& [handle, window] : state.mWindows)
            Emit(theOut, handle, VM_ENDSESSION, 1, 0);
        break;
    case SDL_DISPLAYEVENT:
    {
        int w, h, bpp, hz;
        GetDesktopMode(w, h, bpp, hz);
        // Only windows with a live SDL window are told about the new desktop mode.
        for (const auto& [handle, window] : state.mWindows)
        {
            if (window->mSdlWindow != nullptr)
                Emit(theOut, handle, VM_DISPLAYCHANGE, static_cast<uintptr_t>(bpp), MakeLParam(w, h));
        }
        break;
    }
    case SDL_WINDOWEVENT:
    {
        Window* window = FindSdl(theEvent.window.windowID);
        if (window == nullptr)
            break;
        const WindowHandle handle = window->mHandle;
        // The size comes from the window's stored client size, not from the event's data fields.
        const intptr_t clientSize = MakeLParam(window->mClientWidth, window->mClientHeight);
        switch (theEvent.window.event)
        {
        case SDL_WINDOWEVENT_EXPOSED:
            Emit(theOut, handle, VM_PAINT, 0, 0);
            break;
        case SDL_WINDOWEVENT_MOVED:
            Emit(theOut, handle, VM_MOVE, 0, MakeLParam(theEvent.window.data1, theEvent.window.data2));
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // While minimised, size changes are held back, so VSIZE_MINIMIZED with size 0 is not
            // followed by a restored size.
            if (!window->mMinimised)
                Emit(theOut, handle, VM_SIZE, VSIZE_RESTORED, clientSize);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            window->mMinimised = true;
            Emit(theOut, handle, VM_SIZE, VSIZE_MINIMIZED, 0);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            window->mMinimised = false;
            Emit(theOut, handle, VM_SIZE, VSIZE_MAXIMIZED, clientSize);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            window->mMinimised = false;
            Emit(theOut, handle, VM_SIZE, VSIZE_RESTORED, clientSize);
            break;
        case SDL_WINDOWEVENT_ENTER:
            window->mMouseInside.store(true, std::memory_order_relaxed);
            Emit(theOut, handle, VM_SETCURSOR, handle, MakeLParam(1, VM_MOUSEMOVE));
            break;
        case SDL_WINDOWEVENT_LEAVE:
            window->mMouseInside.store(false, std::memory_order_relaxed);
            Emit(theOut, handle, VM_MOUSELEAVE, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The mActive guard makes repeated focus events yield one VM_ACTIVATEAPP and
            // VM_ACTIVATE pair per change.
            if (!window->mActive)
            {
                window->mActive = true;
                Emit(theOut, handle, VM_ACTIVATEAPP, 1, 0);
                Emit(theOut, handle, VM_ACTIVATE, VWA_ACTIVE, 0);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (window->mActive)
            {
                window->mActive = false;
                Emit(theOut, handle, VM_ACTIVATEAPP, 0, 0);
                Emit(theOut, handle, VM_ACTIVATE, VWA_INACTIVE, 0);
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Emit(theOut, handle, VM_CLOSE, 0, 0);
            break;
#if SDL_VERSION_ATLEAST(2, 0, 18)
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        {
            int w, h, bpp, hz;
            GetDesktopMode(w, h, bpp, hz);
            Emit(theOut, handle, VM_DISPLAYCHANGE, static_cast<uintptr_t>(bpp), MakeLParam(w, h));
            break;
        }
#endif
        default:
            break;
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(theEvent.key, theOut);
        break;
    case SDL_TEXTINPUT:
        TranslateText(theEvent.text, theOut);
        break;
    case SDL_MOUSEMOTION:
    {
        PlatformPoint p;
        Window* window = MouseTarget(theEvent.motion.windowID, theEvent.motion.x, theEvent.motion.y, p);
        if (window == nullptr)
            break;
        // Position and the inside flag are kept even for disabled windows. The wheel handler reads
        // this stored position.
        window->mMouseX.store(p.mX, std::memory_order_relaxed);
        window->mMouseY.store(p.mY, std::memory_order_relaxed);
        window->mMouseInside.store(
            p.mX >= 0 && p.mY >= 0 && p.mX < window->mClientWidth && p.mY < window->mClientHeight,
            std::memory_order_relaxed);
        if (window->mEnabled)
            Emit(theOut, window->mHandle, VM_MOUSEMOVE, MouseFlags(*window), MakeLParam(p.mX, p.mY));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const SDL_MouseButtonEvent& b = theEvent.button;
        PlatformPoint p;
        Window* window = MouseTarget(b.windowID, b.x, b.y, p);
        const uint32_t flag = ButtonFlag(b.button);
        if (window == nullptr || flag == 0)
            break;
        window->mMouseX.store(p.mX, std::memory_order_relaxed);
        window->mMouseY.store(p.mY, std::memory_order_relaxed);
        const bool down = b.type == SDL_MOUSEBUTTONDOWN;
        // Held buttons are updated before the enabled check, so MouseFlags stays right after a
        // window is re-enabled.
        if (down)
            window->mButtons |= flag;
        else
            window->mButtons &= ~flag;
        if (!window->mEnabled)
            break;
        bool doubleClick = false;
        if (down)
        {
            // A press in another window clears the detector, so presses in two windows never pair
            // into a double click.
            if (state.mLastPressWindow != window->mHandle)
                state.mDoubleClicks.Reset();
            state.mLastPressWindow = window->mHandle;
            // The detector records the press even when the window has double clicks off. Such a
            // window then just gets plain downs.
            doubleClick = state.mDoubleClicks.Press(b.button, b.timestamp, p.mX, p.mY) && window->mDoubleClicks;
        }
        uint32_t message;
        uintptr_t wParam = MouseFlags(*window);
        switch (b.button)
        {
        case SDL_BUTTON_LEFT: message = VM_LBUTTONDOWN; break;
        case SDL_BUTTON_RIGHT: message = VM_RBUTTONDOWN; break;
        case SDL_BUTTON_MIDDLE: message = VM_MBUTTONDOWN; break;
        default:
            message = VM_XBUTTONDOWN;
            // The side buttons share one message. The high word of wParam names them: 1 for X1, 2
            // for X2.
            wParam = MakeWParam(static_cast<int>(wParam), b.button == SDL_BUTTON_X1 ? 1 : 2);
            break;
        }
        // DOWN, UP and DBLCLK follow each other in every button's numbers.
        if (!down)
            message += 1;
        else if (doubleClick)
            message += 2;
        Emit(theOut, window->mHandle, message, wParam, MakeLParam(p.mX, p.mY));
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        Window* window = FindSdl(theEvent.wheel.windowID);
        const WindowHandle capture = GetCapture();
        // Wheel events go to a capturing window, and the position comes from the window's last
        // stored mouse point.
        if (capture != 0 && Window::FromHandle(capture) != nullptr)
            window = Window::FromHandle(capture);
        if (window == nullptr || !window->mEnabled)
            break;
        int dy = theEvent.wheel.y;
        int dx = theEvent.wheel.x;
        // Flipped scrolling is negated here, so every record uses one sign convention.
        if (theEvent.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        {
            dy = -dy;
            dx = -dx;
        }
        const intptr_t position = MakeLParam(window->mMouseX.load(), window->mMouseY.load());
        const int flags = static_cast<int>(MouseFlags(*window));
        // The delta word holds at most +-273 notches; larger jumps are split.
        for (int remaining = dy; remaining != 0;)
        {
            // Example: a jump of 600 notches becomes three records of 273, 273 and 54 notches.
            const int step = std::clamp(remaining, -273, 273);
            Emit(theOut, window->mHandle, VM_MOUSEWHEEL, MakeWParam(flags, step * VWHEEL_DELTA), position);
            remaining -= step;
        }
        for (int remaining = dx; remaining != 0;)
        {
            const int step = std::clamp(remaining, -273, 273);
            Emit(theOut, window->mHandle, VM_MOUSEHWHEEL, MakeWParam(flags, step * VWHEEL_DELTA), position);
            remaining -= step;
        }
        break;
    }
    default:
        break;
    }
}

void AddEventObserver(const void* theKey, std::function<void(const SDL_Event&)> theObserver)
{
    // The key identifies the observer. Adding with an existing key replaces that observer.
    // Observers see each raw SDL event during Refill, before it is translated.
    GetWindowSystemState().mEventObservers[theKey] = std::move(theObserver);
}

void RemoveEventObserver(const void* theKey)
{
    GetWindowSystemState().mEventObservers.erase(theKey);
}

// ---------------------------------------------------------------------------

namespace
{

// Moves what is waiting into the pending list: posted records, then SDL
// events, then due timers.
void Refill()
{
    WindowSystemState& state = GetWindowSystemState();
    // Poll hooks run at the start of every refill, before any queue is read.
    if (!state.mPollHooks.empty())
    {
        // A copy: a hook may remove itself.
        for (auto& [key, hook] : std::map<const void*, std::function<void()>>(state.mPollHooks))
            hook();
    }
    {
        std::lock_guard<std::mutex> lock(GetPostedLock());
        std::deque<Message>& posted = GetPostedQueue();
        // Posted records move over in the order they were posted, under the same lock PostMessage
        // takes.
        while (!posted.empty())
        {
            state.mPending.push_back(posted.front());
            posted.pop_front();
        }
    }
    // If anything is already pending, SDL events and timers wait for the next refill, so posted
    // records come out first.
    if (!state.mPending.empty())
        return;
    if (state.mVideoStarted)
    {
        SDL_Event event;
        if (TakeXErrorSeen())
        {
            // An X error on our connection (our window destroyed by another
            // client): the session ends as for a quit signal.
            SDL_zero(event);
            event.type = SDL_QUIT;
            WindowSystem::Translate(event, state.mPending);
            return;
        }
        // Observers run before translation for each of at most kEventsPerRefill events. Any
        // remaining events stay in SDL's queue.
        for (int i = 0; i < kEventsPerRefill && SDL_PollEvent(&event) != 0; ++i)
        {
            if (!state.mEventObservers.empty())
            {
                for (auto& [key, observer] : std::map<const void*, std::function<void(const SDL_Event&)>>(
                         state.mEventObservers))
                    observer(event);
            }
            WindowSystem::Translate(event, state.mPending);
        }
    }
    const uint64_t now = GetMonotonicMs();
    for (WindowTimer& timer : state.mTimers)
    {
        if (now < timer.mDueMs)
            continue;
        // A due timer whose VM_TIMER record is still pending is not added twice. Its due time
        // still advances.
        const bool alreadyPending = std::any_of(state.mPending.begin(), state.mPending.end(), [&](const Message& m) {
            return m.mWindow == timer.mWindow && m.mMessage == VM_TIMER && m.mWParam == timer.mId;
        });
        if (!alreadyPending)
            state.mPending.push_back(Message{timer.mWindow, VM_TIMER, timer.mId, 0});
        // A timer that fell behind fires once and starts over from now.
        timer.mDueMs += timer.mPeriodMs;
        // Example: period 100, due 1000, now 1350. The sum 1100 is still behind, so the next due
        // time becomes 1450.
        if (timer.mDueMs <= now)
            timer.mDueMs = now + timer.mPeriodMs;
    }
}

} // namespace

bool PeekMessage(Message& theMessage)
{
    WindowSystemState& state = GetWindowSystemState();
    // Refill runs only once the pending list is empty, and Peek never blocks. A false result means
    // nothing at all was waiting.
    if (state.mPending.empty())
        Refill();
    if (state.mPending.empty())
        return false;
    theMessage = state.mPending.front();
    state.mPending.pop_front();
    return true;
}

intptr_t DispatchMessage(const Message& theMessage)
{
    Window* window = Window::FromHandle(theMessage.mWindow);
    // Records for unknown windows, or for windows without a procedure, get the default handling.
    if (window == nullptr || !window->GetProcedure())
        return DefWindowProcedure(theMessage);
    // A copy: the procedure may replace itself or destroy its window.
    const WindowProcedure procedure = window->GetProcedure();
    return procedure(theMessage);
}

intptr_t DefWindowProcedure(const Message& theMessage)
{
    // Alt+F4 posts VM_CLOSE to the window. Every other record returns 0 with no effect.
    if (theMessage.mMessage == VM_SYSKEYDOWN && theMessage.mWParam == VKEY_F4)
        PostMessage(theMessage.mWindow, VM_CLOSE, 0, 0);
    return 0;
}

int PumpMessages()
{
    int count = 0;
    Message message;
    // Records posted during dispatch are picked up in the same loop. It ends only when a refill
    // finds nothing.
    while (PeekMessage(message))
    {
        DispatchMessage(message);
        ++count;
    }
    return count;
}

bool WaitMessage(int theTimeoutMs)
{
    WindowSystemState& state = GetWindowSystemState();
    // The wake type is registered on the first call after video start. Until then, PostMessage
    // cannot wake an SDL wait and pushes nothing.
    if (state.mVideoStarted && gWakeEvent.load(std::memory_order_relaxed) == 0)
    {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1))
            gWakeEvent.store(type, std::memory_order_release);
    }
    if (!state.mPending.empty())
        return true;
    {
        std::lock_guard<std::mutex> lock(GetPostedLock());
        if (!GetPostedQueue().empty())
            return true;
    }
    // A negative timeout counts as 0. The wait is then shortened to the nearest timer, and a due
    // timer returns at once.
    uint64_t wait = static_cast<uint64_t>(std::max(theTimeoutMs, 0));
    const uint64_t now = GetMonotonicMs();
    for (const WindowTimer& timer : state.mTimers)
    {
        if (timer.mDueMs <= now)
            return true;
        wait = std::min(wait, timer.mDueMs - now);
    }
    // SDL's own clock may end a wait a little early: wait out the deadline.
    const uint64_t deadline = now + wait;
    for (uint64_t current = now;;)
    {
        const uint32_t remaining = static_cast<uint32_t>(deadline > current ? deadline - current : 0);
        if (state.mVideoStarted)
        {
            // A null event pointer only waits and removes nothing. Wake events are then flushed,
            // and true comes only if other SDL events remain. A wake alone is confirmed by the
            // posted-queue check below.
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>(remaining)) != 0)
            {
                // Wake-ups only say that something was posted.
                if (const uint32_t wake = gWakeEvent.load(std::memory_order_relaxed))
                    SDL_FlushEvent(wake);
                if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE)
                    return true;
            }
        }
        else
            SleepMs(remaining);
        // Without video, the loop sleeps in slices until the posted queue, a timer or the deadline
        // ends it.
        current = GetMonotonicMs();
        {
            std::lock_guard<std::mutex> lock(GetPostedLock());
            if (!GetPostedQueue().empty())
                return true;
        }
        // A timer may have come due while nothing else happened.
        if (std::any_of(state.mTimers.begin(), state.mTimers.end(),
                [current](const WindowTimer& t) { return t.mDueMs <= current; }))
            return true;
        if (current >= deadline)
            return false;
    }
}

bool PostMessage(WindowHandle theWindow, uint32_t theMessage, uintptr_t theWParam, intptr_t theLParam)
{
    // Handle 0 is refused, so no record ever has a null target.
    if (theWindow == 0)
        return false;
    std::lock_guard<std::mutex> lock(GetPostedLock());
    std::deque<Message>& posted = GetPostedQueue();
    if (posted.size() >= kPostedLimit)
        return false;
    posted.push_back(Message{theWindow, theMessage, theWParam, theLParam});
    // Wake a WaitMessage on the main thread (the event itself is ignored).
    if (const uint32_t wake = gWakeEvent.load(std::memory_order_acquire))
    {
        SDL_Event event;
        std::memset(&event, 0, sizeof(event));
        event.type = wake;
        SDL_PushEvent(&event);
    }
    return true;
}

uint32_t RegisterMessage(const std::string& theName)
{
    static std::mutex lock;
    static std::map<std::string, uint32_t> names;
    if (theName.empty())
        return 0;
    std::lock_guard<std::mutex> guard(lock);
    const auto it = names.find(theName);
    if (it != names.end())
        return it->second;
    // Numbers are handed out in first-seen order, so the first name gets VM_REGISTERED_FIRST and
    // the second gets the next number. The same name always gets the same number.
    const uint32_t number = VM_REGISTERED_FIRST + static_cast<uint32_t>(names.size());
    // When the range is used up, new names get 0 and are not stored.
    if (number > VM_REGISTERED_LAST)
        return 0;
    names.emplace(theName, number);
    return number;
}

void FlushInput()
{
    WindowSystemState& state = GetWindowSystemState();
    if (state.mVideoStarted)
    {
        // Pumping first pulls input still held by the OS into SDL's queue, so it is dropped too.
        SDL_PumpEvents();
        // In SDL's event numbering, these two ranges cover the key, text-editing, text-input and
        // keymap events, and the mouse motion, button and wheel events.
        SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYMAPCHANGED);
        SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
    }
    // Input records already translated or posted are removed as well. Other records keep their
    // order.
    std::erase_if(state.mPending, [](const Message& m) { return IsInputMessage(m.mMessage); });
    std::lock_guard<std::mutex> lock(GetPostedLock());
    std::erase_if(GetPostedQueue(), [](const Message& m) { return IsInputMessage(m.mMessage); });
}

// ---------------------------------------------------------------------------

DoubleClickDetector::DoubleClickDetector(uint32_t theTimeMs, int theDistance)
    : mTimeMs(theTimeMs), mDistance(theDistance)
{
}

bool DoubleClickDetector::Press(int theButton, uint32_t theTimeMs, int theX, int theY)
{
    // The time difference is unsigned, so a tick counter that wraps still gives the small real
    // gap. Example: presses at 1000 and 1300 ms within mDistance pixels, with mTimeMs 500, give a
    // double.
    const bool isDouble = mLastButton == theButton && theTimeMs - mLastTime <= mTimeMs
                          && std::abs(theX - mLastX) <= mDistance && std::abs(theY - mLastY) <= mDistance;
    if (isDouble)
    {
        // The pair is complete: the next press starts a new one.
        mLastButton = -1;
        return true;
    }
    mLastButton = theButton;
    mLastTime = theTimeMs;
    mLastX = theX;
    mLastY = theY;
    return false;
}

void DoubleClickDetector::Reset()
{
    // Only the button is cleared. That alone keeps the next press from matching.
    mLastButton = -1;
}

} // namespace Vorn
