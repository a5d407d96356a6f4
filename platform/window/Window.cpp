/*
 * Runs the program's windows on SDL's video subsystem: InitWindowSystem starts it once, each
 * window creation calls it, and ShutdownWindowSystem ends it. Each Window registers in one
 * process-wide WindowSystemState, by handle and by SDL window id, and shares there the pending
 * records, timers, mouse capture and double-click state. A separate queue of posted records has
 * its own mutex. Under the dummy or offscreen drivers no window manager reports focus or
 * minimising, so the showing methods push those SDL window events themselves. ComputeOutputRect
 * fits the client picture into the drawable area, and WindowToClient and ClientToWindow map points
 * through that same rectangle.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/os/Clock.h"
#include "platform/os/Utf16.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/XErrors.h"

namespace Vorn
{

namespace
{

// Title bar height assumed when the window manager reports no frame.
constexpr int kEstimatedTitleHeight = 30;

} // namespace

// Built on first use, so any caller, even before InitWindowSystem, sees one shared state.
WindowSystemState& GetWindowSystemState()
{
    static WindowSystemState state;
    return state;
}

// Guards GetPostedQueue only; any code that touches that queue takes this lock first, as
// Unregister does.
std::mutex& GetPostedLock()
{
    static std::mutex lock;
    return lock;
}

std::deque<Message>& GetPostedQueue()
{
    static std::deque<Message> queue;
    return queue;
}

namespace
{

// SIGINT and SIGTERM: noted here for work that runs long without pumping
// messages (a level's load), then passed to the handler SDL installed,
// which turns them into the quit event the message pump reads.
std::atomic<bool> gQuitSignalled{false};
// SDL's own SIGINT and SIGTERM actions as WatchQuitSignals found them, kept so NoteQuitSignal can
// call them and UnwatchQuitSignals can put them back.
struct sigaction gSdlInt;
struct sigaction gSdlTerm;

void NoteQuitSignal(int theSignal)
{
    gQuitSignalled.store(true);
    // Picks the saved action for this signal; any signal other than SIGINT is treated as SIGTERM,
    // since only those two are ever watched.
    const struct sigaction& aPassOn = theSignal == SIGINT ? gSdlInt : gSdlTerm;
    // Only a plain handler can be called here: SIG_DFL and SIG_IGN are markers, not functions, and
    // a three-argument SA_SIGINFO handler has no sa_handler to call.
    if ((aPassOn.sa_flags & SA_SIGINFO) == 0 && aPassOn.sa_handler != SIG_DFL && aPassOn.sa_handler != SIG_IGN)
    {
        aPassOn.sa_handler(theSignal);
        // SDL's handler puts itself back in place of whatever ran it: the
        // watch goes back in front of it, so a later signal is noted too
        // (sigaction is safe in a signal handler).
        struct sigaction aWatch = aPassOn;
        // The copy keeps SDL's mask and flags, so the watch is reinstalled with the same settings
        // SDL used.
        aWatch.sa_handler = NoteQuitSignal;
        sigaction(theSignal, &aWatch, nullptr);
    }
}

// Makes Watch and Unwatch idempotent, so repeated starts and stops of the video system never save
// our own handler as SDL's.
bool gWatchingQuitSignals = false;

// Must run after SDL_InitSubSystem has installed SDL's handlers; run earlier, it would find the
// default action and skip both signals.
void WatchQuitSignals()
{
    if (gWatchingQuitSignals)
        return;
    gWatchingQuitSignals = true;
    for (int aSignal : {SIGINT, SIGTERM})
    {
        struct sigaction& aPassOn = aSignal == SIGINT ? gSdlInt : gSdlTerm;
        // Saves the current action before replacing it, which is the one NoteQuitSignal later
        // passes the signal on to.
        sigaction(aSignal, nullptr, &aPassOn);
        // Only where SDL handles it: an ignored signal stays ignored, and
        // SDL's switch that leaves signals alone is respected.
        if ((aPassOn.sa_flags & SA_SIGINFO) != 0 || aPassOn.sa_handler == SIG_DFL || aPassOn.sa_handler == SIG_IGN)
            continue;
        struct sigaction aWatch = aPassOn;
        aWatch.sa_handler = NoteQuitSignal;
        sigaction(aSignal, &aWatch, nullptr);
    }
}

// Hands the signals back to SDL before it stops, so that its own clean-up
// restores what was there before it.
void UnwatchQuitSignals()
{
    if (!gWatchingQuitSignals)
        return;
    gWatchingQuitSignals = false;
    for (int aSignal : {SIGINT, SIGTERM})
    {
        struct sigaction aCurrent;
        // Restores SDL's action only if ours is still installed, so a handler that someone else
        // put in place after us is left alone.
        if (sigaction(aSignal, nullptr, &aCurrent) == 0 && (aCurrent.sa_flags & SA_SIGINFO) == 0 &&
            aCurrent.sa_handler == NoteQuitSignal)
            sigaction(aSignal, aSignal == SIGINT ? &gSdlInt : &gSdlTerm, nullptr);
    }
}

} // namespace

// An atomic load, so other threads can poll it while the main thread is busy.
bool QuitSignalled() { return gQuitSignalled.load(); }

void NoteQuitSignalForTest(bool theSignalled) { gQuitSignalled.store(theSignalled); }

// Returns at once after the first success; a failed start leaves mVideoStarted false, so the next
// call tries again.
bool InitWindowSystem(std::string* theError)
{
    WindowSystemState& state = GetWindowSystemState();
    if (state.mVideoStarted)
        return true;
    // The hints are set before the subsystem starts so that they are in force from the first
    // window on.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        if (theError != nullptr)
            *theError = std::string("Could not start the video system: ") + SDL_GetError();
        return false;
    }
    SDL_StartTextInput();
    // After SDL_InitSubSystem, because only then are SDL's signal handlers there to be wrapped.
    WatchQuitSignals();
    WatchXErrors();
    state.mVideoStarted = true;
    // SDL inhibits the screen saver by default; a program window does not.
    SDL_EnableScreenSaver();
    return true;
}

void ShutdownWindowSystem()
{
    WindowSystemState& state = GetWindowSystemState();
    if (!state.mVideoStarted)
        return;
    // Pending records and timers are dropped, but the posted queue and the window tables are not
    // touched here.
    state.mPending.clear();
    state.mTimers.clear();
    state.mCapture = 0;
    // Before SDL_QuitSubSystem, so SDL finds its own handlers in place when it restores the ones
    // from before it started.
    UnwatchQuitSignals();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state.mVideoStarted = false;
}

bool IsHeadlessVideo()
{
    // Before the video subsystem starts SDL reports no driver, so the environment variable that
    // would choose it is read instead.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr)
        return false;
    return std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

// Calling this starts the video system. It uses display 0's usable bounds, else its full bounds,
// else 1024 x 768.
PlatformRect GetWorkArea()
{
    WindowSystemState& state = GetWindowSystemState();
    if (state.mHaveWorkAreaOverride)
        return state.mWorkAreaOverride;
    PlatformRect area{0, 0, 1024, 768};
    if (!InitWindowSystem())
        return area;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0 || SDL_GetDisplayBounds(0, &r) == 0)
        area = PlatformRect{r.x, r.y, r.w, r.h};
    return area;
}

void SetWorkAreaOverride(const PlatformRect* theArea)
{
    WindowSystemState& state = GetWindowSystemState();
    state.mHaveWorkAreaOverride = theArea != nullptr;
    if (theArea != nullptr)
        state.mWorkAreaOverride = *theArea;
}

void GetFullScreenClientSize(int& theWidth, int& theHeight)
{
    const PlatformRect area = GetWorkArea();
    int left = 0, top = 0, right = 0, bottom = 0;
    bool known = false;
    // Takes the frame of the first windowed SDL window that reports a non-zero frame; full-screen
    // windows report none.
    for (const auto& [handle, window] : GetWindowSystemState().mWindows)
    {
        if (window->GetSdlWindow() != nullptr && !window->IsFullScreen())
        {
            window->GetFrameSize(left, top, right, bottom);
            known = left + top + right + bottom > 0;
            if (known)
                break;
        }
    }
    // Example: a work area of 1920 x 1040 with no frame reported and a visible driver gives a
    // client size of 1920 x 1010.
    if (!known && !IsHeadlessVideo())
        top = kEstimatedTitleHeight;
    theWidth = area.mWidth - left - right;
    theHeight = area.mHeight - top - bottom;
}

void GetDesktopMode(int& theWidth, int& theHeight, int& theBitsPerPixel, int& theRefreshRate)
{
    // These defaults remain whenever video cannot start or the desktop mode cannot be read.
    theWidth = 1024;
    theHeight = 768;
    theBitsPerPixel = 32;
    theRefreshRate = 0;
    if (!InitWindowSystem())
        return;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return;
    theWidth = mode.w;
    theHeight = mode.h;
    theRefreshRate = mode.refresh_rate;
    const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    // Rounds the format's bit count up to 16, 24 or 32, so 15 bits gives 16.
    theBitsPerPixel = bits <= 16 ? 16 : (bits <= 24 ? 24 : 32);
    // A format that stores 24 bits in 4 bytes, such as SDL_PIXELFORMAT_RGB888, is reported as 32.
    if (SDL_BYTESPERPIXEL(mode.format) == 4)
        theBitsPerPixel = 32;
}

PlatformPoint PlaceWindow(const PlatformRect& theWorkArea, int theOuterWidth, int theOuterHeight,
    int thePreferredX, int thePreferredY)
{
    const int left = theWorkArea.mX;
    const int top = theWorkArea.mY;
    const int right = theWorkArea.mX + theWorkArea.mWidth;
    const int bottom = theWorkArea.mY + theWorkArea.mHeight;
    PlatformPoint p;
    // Example in a 1024 x 768 area at 0,0 with an 800 x 620 window and preferred 1000,0: x = 1000,
    // and because 1800 >= 1020 x becomes 220; y is raised to 4, and 624 < 764 keeps it there. The
    // far-edge rule is applied last, so it wins for a window larger than the area.
    if (thePreferredX != -1)
    {
        p.mX = std::max(thePreferredX, left + 4);
        p.mY = std::max(thePreferredY, top + 4);
        if (p.mX + theOuterWidth >= right - 4)
            p.mX = right - 4 - theOuterWidth;
        if (p.mY + theOuterHeight >= bottom - 4)
            p.mY = bottom - 4 - theOuterHeight;
    }
    else
    {
        // Example: the same window with no preferred position gives x = 112 and y = (148 * 0.382)
        // = 56.
        p.mX = left + (theWorkArea.mWidth - theOuterWidth) / 2;
        p.mY = top + static_cast<int>((theWorkArea.mHeight - theOuterHeight) * 0.382);
    }
    return p;
}

PlatformRect ComputeOutputRect(int theDrawW, int theDrawH, int theClientW, int theClientH)
{
    // With any size zero or negative, the whole drawable area is returned, at least 1 x 1.
    if (theDrawW <= 0 || theDrawH <= 0 || theClientW <= 0 || theClientH <= 0)
        return PlatformRect{0, 0, std::max(theDrawW, 1), std::max(theDrawH, 1)};
    if (theDrawW == theClientW && theDrawH == theClientH)
        return PlatformRect{0, 0, theDrawW, theDrawH};
    // Fit by the tighter axis; the products stay exact in 64 bits.
    int w, h;
    // Compares the aspect ratios by cross-multiplying. Example: a 1920 x 1080 drawable and an 800
    // x 600 client give 1152000 > 864000, so the height limits, w = 1080 * 800 / 600 = 1440, and
    // the rectangle is {240, 0, 1440, 1080}.
    if (static_cast<int64_t>(theDrawW) * theClientH <= static_cast<int64_t>(theDrawH) * theClientW)
    {
        w = theDrawW;
        h = static_cast<int>(static_cast<int64_t>(theDrawW) * theClientH / theClientW);
    }
    else
    {
        h = theDrawH;
        w = static_cast<int>(static_cast<int64_t>(theDrawH) * theClientW / theClientH);
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    return PlatformRect{(theDrawW - w) / 2, (theDrawH - h) / 2, w, h};
}

// ---------------------------------------------------------------------------

void WindowSystem::Register(Window& theWindow)
{
    WindowSystemState& state = GetWindowSystemState();
    // Handles come from a counter and are not reused while the process runs.
    theWindow.mHandle = state.mNextHandle++;
    state.mWindows[theWindow.mHandle] = &theWindow;
    if (theWindow.mSdlWindow != nullptr)
        state.mBySdlId[SDL_GetWindowID(theWindow.mSdlWindow)] = &theWindow;
}

void WindowSystem::Unregister(Window& theWindow)
{
    WindowSystemState& state = GetWindowSystemState();
    const WindowHandle handle = theWindow.mHandle;
    state.mWindows.erase(handle);
    // Searches by pointer rather than by id, so the entry is removed even if the SDL window is
    // already gone.
    for (auto it = state.mBySdlId.begin(); it != state.mBySdlId.end();)
        it = it->second == &theWindow ? state.mBySdlId.erase(it) : std::next(it);
    // Drops every record and timer still aimed at this handle so that none is delivered after the
    // window is gone.
    std::erase_if(state.mPending, [handle](const Message& m) { return m.mWindow == handle; });
    std::erase_if(state.mTimers, [handle](const WindowTimer& t) { return t.mWindow == handle; });
    {
        std::lock_guard<std::mutex> lock(GetPostedLock());
        std::erase_if(GetPostedQueue(), [handle](const Message& m) { return m.mWindow == handle; });
    }
    if (state.mCapture == handle)
        ReleaseCapture();
    // Forgets the window's last press, so a press on a later window cannot pair with it into a
    // double click.
    if (state.mLastPressWindow == handle)
    {
        state.mLastPressWindow = 0;
        state.mDoubleClicks.Reset();
    }
}

Window* WindowSystem::FindSdl(uint32_t theSdlId)
{
    WindowSystemState& state = GetWindowSystemState();
    const auto it = state.mBySdlId.find(theSdlId);
    return it == state.mBySdlId.end() ? nullptr : it->second;
}

// Adds a synthetic window event to SDL's queue, so the event is handled the same way as one a
// window manager sends. The event is zeroed first so that fields not set here are 0.
void WindowSystem::PushWindowEvent(Window& theWindow, uint8_t theEvent, int32_t theData1, int32_t theData2)
{
    if (theWindow.mSdlWindow == nullptr)
        return;
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(theWindow.mSdlWindow);
    event.window.event = theEvent;
    event.window.data1 = theData1;
    event.window.data2 = theData2;
    SDL_PushEvent(&event);
}

PlatformPoint WindowSystem::MapToClient(const Window& theWindow, int theX, int theY)
{
    return theWindow.WindowToClient(theX, theY);
}

// ---------------------------------------------------------------------------

std::unique_ptr<Window> Window::Create(const WindowDesc& theDesc, std::string* theError)
{
    // The window is built before the SDL window exists, so every early return frees it through
    // unique_ptr.
    std::unique_ptr<Window> window(new Window());
    window->mProcedure = theDesc.mProcedure;
    window->mTitle = theDesc.mTitle;
    // Client sizes are kept at least 1 x 1; ComputeOutputRect divides by them.
    window->mClientWidth = std::max(theDesc.mClientWidth, 1);
    window->mClientHeight = std::max(theDesc.mClientHeight, 1);
    window->mDoubleClicks = theDesc.mDoubleClicks;
    if (!theDesc.mMessageOnly)
    {
        if (!InitWindowSystem(theError))
            return nullptr;
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (theDesc.mFullScreen)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (theDesc.mResizable)
            flags |= SDL_WINDOW_RESIZABLE;
        const std::string title = Utf16ToUtf8(theDesc.mTitle);
        // A full-screen window is made as large as the screen, at its corner:
        // without a window manager nobody resizes it later, and a window of
        // the client size would show only a corner of the screen-sized picture.
        int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
        int w = window->mClientWidth, h = window->mClientHeight;
        SDL_Rect screen;
        if (theDesc.mFullScreen && SDL_GetDisplayBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0)
        {
            x = screen.x;
            y = screen.y;
            w = screen.w;
            h = screen.h;
        }
        window->mSdlWindow = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
        if (window->mSdlWindow == nullptr)
        {
            if (theError != nullptr)
                *theError = std::string("Could not create the window: ") + SDL_GetError();
            return nullptr;
        }
        window->mFullScreen = theDesc.mFullScreen;
        // The initial focus is read from SDL, since a hidden window usually has none.
        window->mActive = (SDL_GetWindowFlags(window->mSdlWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }
    // Registered before placing and before the post, so the handle exists for PostMessage and for
    // FindSdl.
    WindowSystem::Register(*window);
    if (window->mSdlWindow != nullptr && !theDesc.mFullScreen)
    {
        int left, top, right, bottom;
        window->GetFrameSize(left, top, right, bottom);
        const PlatformPoint p = PlaceWindow(GetWorkArea(), window->mClientWidth + left + right,
            window->mClientHeight + top + bottom, theDesc.mPreferredX, theDesc.mPreferredY);
        // SDL positions the client area, so the frame's left and top are added to the outer corner
        // that PlaceWindow returns.
        SDL_SetWindowPosition(window->mSdlWindow, p.mX + left, p.mY + top);
    }
    // Posted, not delivered: the procedure sees VM_CREATE only when records are next dispatched,
    // after Create has returned.
    PostMessage(window->mHandle, VM_CREATE, 0, 0);
    return window;
}

Window* Window::FromHandle(WindowHandle theHandle)
{
    WindowSystemState& state = GetWindowSystemState();
    const auto it = state.mWindows.find(theHandle);
    return it == state.mWindows.end() ? nullptr : it->second;
}

Window::~Window()
{
    if (mProcedure)
    {
        // A copy: the procedure may clear or replace itself.
        const WindowProcedure procedure = mProcedure;
        // Delivered straight away and before Unregister, so during VM_DESTROY FromHandle still
        // finds this window.
        procedure(Message{mHandle, VM_DESTROY, 0, 0});
    }
    // Unregistered before the SDL window is destroyed, so no lookup by SDL id can return a window
    // that is being torn down.
    WindowSystem::Unregister(*this);
    if (mSdlWindow != nullptr)
        SDL_DestroyWindow(mSdlWindow);
}

void Window::SetProcedure(WindowProcedure theProcedure)
{
    mProcedure = std::move(theProcedure);
}

void Window::Show()
{
    if (mSdlWindow == nullptr)
        return;
    // Read before showing, so the focus event below is pushed only for a window that was actually
    // hidden.
    const bool wasVisible = IsVisible();
    SDL_ShowWindow(mSdlWindow);
    if (mMinimised)
        Restore();
    // Showing a new top-level window activates it; without a window manager
    // nobody else reports that.
    if (!wasVisible && IsHeadlessVideo() && !mActive)
        WindowSystem::PushWindowEvent(*this, SDL_WINDOWEVENT_FOCUS_GAINED);
}

void Window::ShowWithoutActivation()
{
    if (mSdlWindow == nullptr)
        return;
    // The hint is cleared again right away so that later Show calls activate as usual.
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
    SDL_ShowWindow(mSdlWindow);
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
    if (mMinimised)
        Restore();
}

void Window::Hide()
{
    if (mSdlWindow == nullptr)
        return;
    SDL_HideWindow(mSdlWindow);
    // Headless only: losing visibility also loses the focus that Show gave.
    if (IsHeadlessVideo() && mActive)
        WindowSystem::PushWindowEvent(*this, SDL_WINDOWEVENT_FOCUS_LOST);
}

void Window::Minimise()
{
    if (mSdlWindow == nullptr || IsMinimised())
        return;
    SDL_MinimizeWindow(mSdlWindow);
    if (IsHeadlessVideo())
    {
        // The flag is set by hand because IsMinimised also reads it; under a headless driver SDL's
        // own flag may not change.
        mMinimised = true;
        WindowSystem::PushWindowEvent(*this, SDL_WINDOWEVENT_MINIMIZED);
        if (mActive)
            WindowSystem::PushWindowEvent(*this, SDL_WINDOWEVENT_FOCUS_LOST);
    }
}

void Window::Restore()
{
    if (mSdlWindow == nullptr)
        return;
    // Read before SDL_RestoreWindow, which would clear the state being tested.
    const bool wasMinimised = IsMinimised();
    SDL_RestoreWindow(mSdlWindow);
    if (IsHeadlessVideo() && wasMinimised)
    {
        mMinimised = false;
        WindowSystem::PushWindowEvent(*this, SDL_WINDOWEVENT_RESTORED);
    }
}

void Window::Raise()
{
    if (mSdlWindow == nullptr)
        return;
    SDL_RaiseWindow(mSdlWindow);
    if (IsHeadlessVideo() && !mActive)
        WindowSystem::PushWindowEvent(*this, SDL_WINDOWEVENT_FOCUS_GAINED);
}

bool Window::IsVisible() const
{
    // Both flags are checked: SHOWN must be set and HIDDEN must be clear.
    return mSdlWindow != nullptr && (SDL_GetWindowFlags(mSdlWindow) & SDL_WINDOW_SHOWN) != 0
           && (SDL_GetWindowFlags(mSdlWindow) & SDL_WINDOW_HIDDEN) == 0;
}

bool Window::IsMinimised() const
{
    return mSdlWindow != nullptr && (mMinimised || (SDL_GetWindowFlags(mSdlWindow) & SDL_WINDOW_MINIMIZED) != 0);
}

void Window::SetEnabled(bool theEnabled)
{
    // Setting the same value posts nothing, so VM_ENABLE always marks a real change.
    if (mEnabled == theEnabled)
        return;
    mEnabled = theEnabled;
    PostMessage(mHandle, VM_ENABLE, theEnabled ? 1 : 0, 0);
}

void Window::SetTitle(const std::wstring& theTitle)
{
    // Kept even for a message-only window, so GetTitle still returns it.
    mTitle = theTitle;
    if (mSdlWindow != nullptr)
        SDL_SetWindowTitle(mSdlWindow, Utf16ToUtf8(theTitle).c_str());
}

bool Window::IsFullScreen() const
{
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this also holds for
    // desktop full screen.
    return mSdlWindow != nullptr && (SDL_GetWindowFlags(mSdlWindow) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::SetFullScreen(bool theFullScreen)
{
    if (mSdlWindow == nullptr)
        return false;
    if (IsFullScreen() == theFullScreen)
        return true;
    if (SDL_SetWindowFullscreen(mSdlWindow, theFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return false;
    mFullScreen = theFullScreen;
    // Going windowed resizes back to the client size and centres the window by PlaceWindow's rule;
    // any preferred position from creation is not used.
    if (!theFullScreen)
    {
        SDL_SetWindowSize(mSdlWindow, mClientWidth, mClientHeight);
        int left, top, right, bottom;
        GetFrameSize(left, top, right, bottom);
        const PlatformPoint p = PlaceWindow(GetWorkArea(), mClientWidth + left + right,
            mClientHeight + top + bottom, -1, -1);
        SDL_SetWindowPosition(mSdlWindow, p.mX + left, p.mY + top);
    }
    return true;
}

void Window::SetClientSize(int theWidth, int theHeight)
{
    mClientWidth = std::max(theWidth, 1);
    mClientHeight = std::max(theHeight, 1);
    // In full screen only the new size is stored; the picture is then scaled into GetOutputRect.
    if (mSdlWindow != nullptr && !IsFullScreen())
        SDL_SetWindowSize(mSdlWindow, mClientWidth, mClientHeight);
}

void Window::GetDrawableSize(int& theWidth, int& theHeight) const
{
    theWidth = mClientWidth;
    theHeight = mClientHeight;
    // Drawable pixels can differ from the window size on high-density displays; a message-only
    // window reports its client size.
    if (mSdlWindow != nullptr)
        SDL_GetWindowSizeInPixels(mSdlWindow, &theWidth, &theHeight);
}

PlatformRect Window::GetOutputRect() const
{
    int w, h;
    GetDrawableSize(w, h);
    return ComputeOutputRect(w, h, mClientWidth, mClientHeight);
}

PlatformPoint Window::GetClientPosition() const
{
    PlatformPoint p;
    if (mSdlWindow != nullptr)
        SDL_GetWindowPosition(mSdlWindow, &p.mX, &p.mY);
    return p;
}

PlatformPoint Window::GetPosition() const
{
    PlatformPoint p = GetClientPosition();
    int left, top, right, bottom;
    GetFrameSize(left, top, right, bottom);
    p.mX -= left;
    p.mY -= top;
    return p;
}

void Window::SetPosition(int theX, int theY)
{
    if (mSdlWindow == nullptr)
        return;
    int left, top, right, bottom;
    GetFrameSize(left, top, right, bottom);
    SDL_SetWindowPosition(mSdlWindow, theX + left, theY + top);
}

void Window::GetFrameSize(int& theLeft, int& theTop, int& theRight, int& theBottom) const
{
    theLeft = theTop = theRight = theBottom = 0;
    if (mSdlWindow == nullptr || IsFullScreen())
        return;
    // SDL's order is top, left, bottom, right, and the arguments are passed to match. A failure
    // gives zeros.
    if (SDL_GetWindowBordersSize(mSdlWindow, &theTop, &theLeft, &theBottom, &theRight) != 0)
        theLeft = theTop = theRight = theBottom = 0;
}

PlatformPoint Window::WindowToClient(int theX, int theY) const
{
    if (mSdlWindow == nullptr)
        return PlatformPoint{theX, theY};
    int w = mClientWidth, h = mClientHeight;
    // Uses the window size rather than drawable pixels, because mouse positions arrive in window
    // coordinates.
    SDL_GetWindowSize(mSdlWindow, &w, &h);
    const PlatformRect out = ComputeOutputRect(w, h, mClientWidth, mClientHeight);
    if (out.mX == 0 && out.mY == 0 && out.mWidth == mClientWidth && out.mHeight == mClientHeight)
        return PlatformPoint{theX, theY};
    const auto map = [](int v, int origin, int outSize, int clientSize) {
        // Example with the 1920 x 1080 window and 800 x 600 client: 960,540 maps to 400,300. floor
        // keeps points left of or above the picture negative, so x = 0 gives -134 rather than 0.
        return static_cast<int>(std::floor(static_cast<double>(v - origin) * clientSize / outSize));
    };
    return PlatformPoint{map(theX, out.mX, out.mWidth, mClientWidth), map(theY, out.mY, out.mHeight, mClientHeight)};
}

PlatformPoint Window::ClientToWindow(int theX, int theY) const
{
    if (mSdlWindow == nullptr)
        return PlatformPoint{theX, theY};
    int w = mClientWidth, h = mClientHeight;
    SDL_GetWindowSize(mSdlWindow, &w, &h);
    const PlatformRect out = ComputeOutputRect(w, h, mClientWidth, mClientHeight);
    const auto map = [](int v, int origin, int outSize, int clientSize) {
        // Adding 0.5 aims at the centre of the client pixel, so client 400 maps to 240 +
        // floor(400.5 * 1.8) = 960 and WindowToClient gives 400 back.
        return origin + static_cast<int>(std::floor((static_cast<double>(v) + 0.5) * outSize / clientSize));
    };
    if (out.mX == 0 && out.mY == 0 && out.mWidth == mClientWidth && out.mHeight == mClientHeight)
        return PlatformPoint{theX, theY};
    return PlatformPoint{map(theX, out.mX, out.mWidth, mClientWidth), map(theY, out.mY, out.mHeight, mClientHeight)};
}

PlatformPoint Window::GetMousePosition() const
{
    // Each coordinate is loaded separately with relaxed order, so the two values are not read
    // together as one snapshot.
    return PlatformPoint{mMouseX.load(std::memory_order_relaxed), mMouseY.load(std::memory_order_relaxed)};
}

bool Window::IsMouseInClient() const
{
    return mMouseInside.load(std::memory_order_relaxed);
}

void Window::SetTimer(uint32_t theId, uint32_t thePeriodMs)
{
    // Killing first also drops a tick already queued for this id, so the period restarts cleanly.
    KillTimer(theId);
    WindowTimer timer;
    timer.mWindow = mHandle;
    timer.mId = theId;
    // A period of 0 becomes 1 ms; the first tick is due one period from now.
    timer.mPeriodMs = std::max<uint32_t>(thePeriodMs, 1);
    timer.mDueMs = GetMonotonicMs() + timer.mPeriodMs;
    GetWindowSystemState().mTimers.push_back(timer);
}

void Window::KillTimer(uint32_t theId)
{
    const WindowHandle handle = mHandle;
    std::erase_if(GetWindowSystemState().mTimers,
        [handle, theId](const WindowTimer& t) { return t.mWindow == handle && t.mId == theId; });
    // Only mPending is searched for queued VM_TIMER records; the posted queue is not.
    std::erase_if(GetWindowSystemState().mPending, [handle, theId](const Message& m) {
        return m.mWindow == handle && m.mMessage == VM_TIMER && m.mWParam == theId;
    });
}

// ---------------------------------------------------------------------------

void SetCapture(WindowHandle theWindow)
{
    WindowSystemState& state = GetWindowSystemState();
    Window* window = Window::FromHandle(theWindow);
    // An unknown handle is ignored and the current capture is kept.
    if (window == nullptr)
        return;
    state.mCapture = theWindow;
    // Message-only windows hold the capture only in the state record, without asking SDL.
    if (window->GetSdlWindow() != nullptr && state.mVideoStarted)
        SDL_CaptureMouse(SDL_TRUE);   // unsupported on some drivers: the record stays ours
}

void ReleaseCapture()
{
    WindowSystemState& state = GetWindowSystemState();
    // 0 means no capture, so a second release does nothing.
    if (state.mCapture == 0)
        return;
    state.mCapture = 0;
    if (state.mVideoStarted)
        SDL_CaptureMouse(SDL_FALSE);
}

WindowHandle GetCapture()
{
    return GetWindowSystemState().mCapture;
}

WindowHandle GetActiveWindow()
{
    // Returns the first active window in the table's order, by the mActive flag each window keeps.
    for (const auto& [handle, window] : GetWindowSystemState().mWindows)
    {
        if (window->IsActive())
            return handle;
    }
    return 0;
}

void SetScreenSaverAllowed(bool theAllowed)
{
    // Starts video if needed; if it cannot start, nothing changes.
    if (!InitWindowSystem())
        return;
    if (theAllowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

bool IsScreenSaverAllowed()
{
    // False as well when video cannot start.
    return InitWindowSystem() && SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

} // namespace Vorn
