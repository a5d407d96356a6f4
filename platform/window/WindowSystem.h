#pragma once
// Inside the platform layer only: the state the window, message, cursor and
// single-instance files share. Everything here runs on the main thread except
// the posted queue and the registered names, which have their own locks.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/Messages.h"
#include "platform/window/Window.h"

union SDL_Event;

namespace Vorn
{

struct WindowTimer
{
    WindowHandle mWindow = 0;
    uint32_t mId = 0;
    uint32_t mPeriodMs = 1;
    uint64_t mDueMs = 0;
};

struct WindowSystemState
{
    bool mVideoStarted = false;
    WindowHandle mNextHandle = 1;
    std::map<WindowHandle, Window*> mWindows;
    std::map<uint32_t, Window*> mBySdlId;
    std::deque<Message> mPending;            // translated, not yet taken
    std::vector<WindowTimer> mTimers;
    WindowHandle mCapture = 0;
    uint16_t mModifiers = 0;                 // SDL_Keymod of the last key event
    DoubleClickDetector mDoubleClicks;
    WindowHandle mLastPressWindow = 0;
    bool mHaveWorkAreaOverride = false;
    PlatformRect mWorkAreaOverride;
    // Called at the start of every PeekMessage that finds nothing pending
    // (the single-instance listener posts its notifications from here).
    std::map<const void*, std::function<void()>> mPollHooks;
    // See every SDL event before it is translated (other platform files:
    // the display's render-target resets, the sound device's changes).
    std::map<const void*, std::function<void(const SDL_Event&)>> mEventObservers;
};

// Only the message pump takes events from SDL's queue; a platform file that
// needs to see raw events registers an observer under a key of its own
// (usually its object's address) and removes it before the key dies.
void AddEventObserver(const void* theKey, std::function<void(const SDL_Event&)> theObserver);
void RemoveEventObserver(const void* theKey);

WindowSystemState& GetWindowSystemState();

// Posted records; any thread.
std::mutex& GetPostedLock();
std::deque<Message>& GetPostedQueue();

class WindowSystem
{
public:
    static void Register(Window& theWindow);
    static void Unregister(Window& theWindow);
    static Window* FindSdl(uint32_t theSdlId);
    // Appends the records of one SDL event to theOut.
    static void Translate(const SDL_Event& theEvent, std::deque<Message>& theOut);
    // Headless video has no window manager: state changes that a real one
    // would report are reported as SDL window events instead.
    static void PushWindowEvent(Window& theWindow, uint8_t theEvent, int32_t theData1 = 0, int32_t theData2 = 0);
    // Mapping of a point in window units to client coordinates.
    static PlatformPoint MapToClient(const Window& theWindow, int theX, int theY);
    static uintptr_t MouseFlags(const Window& theWindow);
};

} // namespace Vorn
