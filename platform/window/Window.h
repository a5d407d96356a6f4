#pragma once
// Windows of the program, on SDL2.
//
// A Window is created by the size of its client area (the part the program
// draws), windowed or full screen, hidden until shown. Its records (Messages.h)
// go to the procedure given at creation. A "message-only" window has no SDL
// window at all: it only receives posted records (the application's invisible
// second window is one).
//
// The client size is the size the program asked for. Whenever the SDL window's
// drawable area has another size (full screen on the desktop's own mode, or a
// window manager that resized it) the client picture is shown scaled into
// GetOutputRect: the largest rectangle of the client's aspect that fits,
// centred (ComputeOutputRect). Mouse positions in the records are mapped back
// to client coordinates by the same rule, so the rest of the program always
// sees a client area of the size it asked for. The display draws its picture
// into GetOutputRect (in drawable pixels) and must not set a renderer logical
// size of its own (that would map the mouse twice).
//
// Only the main thread creates, changes or destroys windows and calls SDL video
// functions. GetMousePosition and IsMouseInClient may be called from any thread.
//
// Headless runs (SDL_VIDEODRIVER=dummy or offscreen) create windows the same
// way; tests inject input with InputSimulation.h or SDL_PushEvent.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/Messages.h"

struct SDL_Window;

namespace Vorn
{

// A rectangle of the platform layer (the framework's Rect lives above it).
struct PlatformRect
{
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
};

struct PlatformPoint
{
    int mX = 0;
    int mY = 0;
};

// Starts SDL's video (and event) subsystem once for the process; every Window
// creation calls it. False with a reason in theError when SDL cannot start.
// Sets up: no automatic quit when the last window closes (SDL_QUIT only for
// signals and session end), text input on.
bool InitWindowSystem(std::string* theError = nullptr);
// Ends what InitWindowSystem started; windows must be gone by then.
void ShutdownWindowSystem();
// True when windows cannot be seen: the dummy or offscreen video driver.
bool IsHeadlessVideo();
// Whether SIGINT or SIGTERM came since the window system started (they also
// reach the message pump as the end of the session). Safe from any thread:
// long work that pumps no messages asks it to give way.
bool QuitSignalled();
// Tests: sets or clears what QuitSignalled reports.
void NoteQuitSignalForTest(bool theSignalled);

// The work area of the primary display (the desktop without panels), in screen
// coordinates; a test override replaces it (SetWorkAreaOverride).
PlatformRect GetWorkArea();
void SetWorkAreaOverride(const PlatformRect* theArea);   // null removes the override
// The largest client area a windowed (captioned) window can have on the
// primary display: the work area without the window frame (borders and title
// bar, as far as the window manager reports them; an estimate of 30 pixels of
// title otherwise). A client size of at least this in either direction does
// not fit and must run full screen.
void GetFullScreenClientSize(int& theWidth, int& theHeight);
// The desktop's mode: size, bits per pixel (16, 24 or 32) and refresh rate
// (Hz, 0 when unknown).
void GetDesktopMode(int& theWidth, int& theHeight, int& theBitsPerPixel, int& theRefreshRate);

// Where a windowed window of outer size (theOuterWidth x theOuterHeight, frame
// included) goes in theWorkArea. With a preferred x other than -1: the
// preferred position, moved at least 4 pixels inside the left and top edges,
// then moved left or up so that it ends at least 4 pixels before the right and
// bottom edges (x + width >= right - 4 gives x = right - 4 - width; likewise
// y). Without one: centred horizontally, y = top + (free height) * 0.382,
// truncated. Returns the outer top-left corner.
PlatformPoint PlaceWindow(const PlatformRect& theWorkArea, int theOuterWidth, int theOuterHeight,
    int thePreferredX, int thePreferredY);

// The part of a drawable area of theDrawW x theDrawH pixels that shows a
// picture of theClientW x theClientH: the whole area when the sizes agree,
// else the largest rectangle of the picture's aspect that fits, centred
// (offsets and sizes truncated to whole pixels, at least 1 x 1).
PlatformRect ComputeOutputRect(int theDrawW, int theDrawH, int theClientW, int theClientH);

struct WindowDesc
{
    std::wstring mTitle;                 // UTF-16 caption
    int mClientWidth = 640;
    int mClientHeight = 480;
    bool mFullScreen = false;
    int mPreferredX = -1;                // outer left; -1 places the window by PlaceWindow's rule
    int mPreferredY = -1;                // outer top (used when mPreferredX is not -1)
    bool mDoubleClicks = true;           // second presses become ..DBLCLK records
    bool mMessageOnly = false;           // no SDL window: posted records only
    bool mResizable = false;             // windows of this program keep their size
    WindowProcedure mProcedure;          // receives the window's records
};

class Window
{
public:
    // Creates a hidden window; null with a reason in theError when SDL cannot
    // make it. A windowed window is placed by PlaceWindow in the work area.
    // A VM_CREATE record is posted for it.
    static std::unique_ptr<Window> Create(const WindowDesc& theDesc, std::string* theError = nullptr);
    // The window of a handle while it exists, else null. Main thread only.
    static Window* FromHandle(WindowHandle theHandle);
    // Delivers VM_DESTROY to the procedure, drops the window's pending records
    // and timers, releases a mouse capture it holds, destroys the SDL window.
    ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowHandle GetHandle() const { return mHandle; }
    // The SDL window, for the display and the other platform files; null for a
    // message-only window.
    SDL_Window* GetSdlWindow() const { return mSdlWindow; }
    bool IsMessageOnly() const { return mSdlWindow == nullptr; }

    void SetProcedure(WindowProcedure theProcedure);
    const WindowProcedure& GetProcedure() const { return mProcedure; }

    // Any value the owner wants to find again from the window (the
    // application object); null by default.
    void SetUserData(void* theData) { mUserData = theData; }
    void* GetUserData() const { return mUserData; }

    // Showing. Show maps the window (restoring it when minimised); Raise
    // brings it to the front and asks for the keyboard focus.
    void Show();
    // Shows the window without taking the keyboard focus from whoever has it
    // (the program shows itself so while a browser opens a link).
    void ShowWithoutActivation();
    void Hide();
    void Minimise();
    void Restore();
    void Raise();
    bool IsVisible() const;
    bool IsMinimised() const;
    // Whether the window has the keyboard focus (the application is active),
    // as the last activation record told.
    bool IsActive() const { return mActive; }

    // Windows disabled get no keyboard or mouse records; a change posts
    // VM_ENABLE (wParam 1 enabled, 0 disabled).
    void SetEnabled(bool theEnabled);
    bool IsEnabled() const { return mEnabled; }

    void SetTitle(const std::wstring& theTitle);
    const std::wstring& GetTitle() const { return mTitle; }

    // Switches between windowed and full screen; false when SDL refused (the
    // mode is then unchanged). Going windowed places the window again.
    bool SetFullScreen(bool theFullScreen);
    // True while the SDL window is full screen, whoever switched it.
    bool IsFullScreen() const;

    // The client size asked for (also in full screen, see above).
    int GetClientWidth() const { return mClientWidth; }
    int GetClientHeight() const { return mClientHeight; }
    // Changes the client size (windowed: the window is resized).
    void SetClientSize(int theWidth, int theHeight);
    // The size of the SDL window's drawable area in pixels, and the part of it
    // that shows the client picture (the whole of it when windowed).
    void GetDrawableSize(int& theWidth, int& theHeight) const;
    PlatformRect GetOutputRect() const;

    // The client area's top-left corner on the screen, and the outer
    // (frame-included) position; SetPosition moves the outer top-left.
    PlatformPoint GetClientPosition() const;
    PlatformPoint GetPosition() const;
    void SetPosition(int theX, int theY);
    // The frame the window manager puts around the client area (0 when it
    // reports none).
    void GetFrameSize(int& theLeft, int& theTop, int& theRight, int& theBottom) const;

    // Client coordinates of a point in window pixels, and back.
    PlatformPoint WindowToClient(int theX, int theY) const;
    PlatformPoint ClientToWindow(int theX, int theY) const;

    // The last mouse position over this window in client coordinates, and
    // whether the mouse is over the client area; any thread. Updated by the
    // pump from the mouse records.
    PlatformPoint GetMousePosition() const;
    bool IsMouseInClient() const;

    // A VM_TIMER record with wParam theId about every thePeriodMs
    // milliseconds (at least 1); setting an id again restarts it.
    void SetTimer(uint32_t theId, uint32_t thePeriodMs);
    void KillTimer(uint32_t theId);

private:
    Window() = default;
    friend class WindowSystem;

    WindowHandle mHandle = 0;
    SDL_Window* mSdlWindow = nullptr;
    WindowProcedure mProcedure;
    void* mUserData = nullptr;
    std::wstring mTitle;
    int mClientWidth = 0;
    int mClientHeight = 0;
    bool mFullScreen = false;
    bool mDoubleClicks = true;
    bool mEnabled = true;
    bool mActive = false;
    bool mMinimised = false;
    uint32_t mButtons = 0;                 // VMK_* mouse buttons held
    std::atomic<int> mMouseX{0};
    std::atomic<int> mMouseY{0};
    std::atomic<bool> mMouseInside{false};
};

// Mouse capture: while a window holds it, mouse records keep coming to it
// when the pointer leaves the client area (positions then lie outside it).
void SetCapture(WindowHandle theWindow);
void ReleaseCapture();
WindowHandle GetCapture();

// The window that has the keyboard focus, or 0.
WindowHandle GetActiveWindow();

// Whether the system may start its screen saver or turn the monitor off
// while the program runs (allowed by default; SDL inhibits both at once).
void SetScreenSaverAllowed(bool theAllowed);
bool IsScreenSaverAllowed();

} // namespace Vorn
