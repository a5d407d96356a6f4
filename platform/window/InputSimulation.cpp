/*
 * Turns test calls into SDL events that look like real keyboard, mouse, window and quit input, and
 * pushes them onto SDL's queue. Nothing is translated here: the events wait until the message pump
 * polls SDL and translates them like any other event. Each event is zeroed first, then given only
 * the fields its type uses, and it is tagged with the SDL id of the target window. When the handle
 * has no SDL window, the id is 0, which is the value SDL_GetWindowID uses for failure.
 */
#include "platform/window/InputSimulation.h"

#include <SDL.h>

#include <cstring>

#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

namespace Vorn
{

namespace
{

// Gives 0 when the handle is unknown or has no SDL window yet. The keyboard translator then falls
// back to the active window.
uint32_t SdlWindowId(WindowHandle theWindow)
{
    Window* window = Window::FromHandle(theWindow);
    if (window == nullptr || window->GetSdlWindow() == nullptr)
        return 0;
    return SDL_GetWindowID(window->GetSdlWindow());
}

SDL_Event Blank(uint32_t theType)
{
    // Zeroing matters because each simulator sets only a few union fields. It also leaves the text
    // buffer NUL-terminated after a shorter copy.
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = theType;
    return event;
}

// The length of the longest prefix of at most theMax bytes that ends on a
// character boundary.
size_t ChunkLength(const std::string& theText, size_t theStart, size_t theMax)
{
    size_t length = std::min(theMax, theText.size() - theStart);
    if (theStart + length < theText.size())
    {
        // UTF-8 continuation bytes have the form 10xxxxxx. Example: 30 ASCII bytes followed by "é"
        // (C3 A9), with theMax 31, gives length 31. Byte 31 is A9, so the length backs off to 30
        // and the é starts the next chunk.
        while (length > 0 && (static_cast<unsigned char>(theText[theStart + length]) & 0xC0) == 0x80)
            --length;
    }
    // If backing off reaches 0, the full theMax is taken instead, so the caller's loop always
    // advances.
    return length == 0 ? std::min(theMax, theText.size() - theStart) : length;
}

} // namespace

bool SimulateKey(WindowHandle theWindow, int theVirtualKey, bool theDown, uint32_t theModifiers, bool theRepeat)
{
    int32_t keycode, scancode;
    // Keys with no SDL keycode push nothing and return false.
    if (!SdlKeyForVirtualKey(theVirtualKey, keycode, scancode))
        return false;
    SDL_Event event = Blank(theDown ? SDL_KEYDOWN : SDL_KEYUP);
    event.key.windowID = SdlWindowId(theWindow);
    event.key.state = theDown ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = theRepeat ? 1 : 0;
    event.key.keysym.sym = keycode;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    // Num Lock is on unless the caller asks otherwise. This affects how the keypad keys are
    // translated.
    uint16_t mod = (theModifiers & SIM_NUMLOCK_OFF) != 0 ? 0 : KMOD_NUM;
    if ((theModifiers & SIM_SHIFT) != 0)
        mod |= KMOD_LSHIFT;
    if ((theModifiers & SIM_CTRL) != 0)
        mod |= KMOD_LCTRL;
    if ((theModifiers & SIM_ALT) != 0)
        mod |= KMOD_LALT;
    if ((theModifiers & SIM_ALTGR) != 0)
        mod |= KMOD_RALT;
    event.key.keysym.mod = mod;
    // SDL_PushEvent returns 1 on success. It can also return 0 when a filter drops the event, or a
    // negative value on error.
    return SDL_PushEvent(&event) == 1;
}

void SimulateText(WindowHandle theWindow, const std::string& theUtf8)
{
    // The copy is kept one byte short of SDL's fixed text buffer, so the zeroed last byte still
    // ends the string.
    const size_t capacity = sizeof(SDL_TextInputEvent::text) - 1;
    for (size_t start = 0; start < theUtf8.size();)
    {
        // Longer text becomes several text events, each ending on a character boundary.
        const size_t length = ChunkLength(theUtf8, start, capacity);
        SDL_Event event = Blank(SDL_TEXTINPUT);
        event.text.windowID = SdlWindowId(theWindow);
        std::memcpy(event.text.text, theUtf8.data() + start, length);
        SDL_PushEvent(&event);
        start += length;
    }
}

void SimulateMouseMove(WindowHandle theWindow, int theX, int theY)
{
    SDL_Event event = Blank(SDL_MOUSEMOTION);
    event.motion.windowID = SdlWindowId(theWindow);
    event.motion.x = theX;
    event.motion.y = theY;
    SDL_PushEvent(&event);
}

void SimulateMouseButton(WindowHandle theWindow, int theButton, bool theDown, int theX, int theY)
{
    // Index order follows the header: 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
    static const uint8_t kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1,
        SDL_BUTTON_X2};
    // Out-of-range buttons are ignored silently.
    if (theButton < 0 || theButton > 4)
        return;
    SDL_Event event = Blank(theDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    event.button.windowID = SdlWindowId(theWindow);
    event.button.button = kButtons[theButton];
    event.button.state = theDown ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = theX;
    event.button.y = theY;
    SDL_PushEvent(&event);
}

void SimulateWheel(WindowHandle theWindow, int theNotchesY, int theNotchesX)
{
    SDL_Event event = Blank(SDL_MOUSEWHEEL);
    event.wheel.windowID = SdlWindowId(theWindow);
    event.wheel.y = theNotchesY;
    event.wheel.x = theNotchesX;
    // NORMAL means the translator keeps the sign as given and does not negate it.
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

void SimulateWindowEvent(WindowHandle theWindow, SimulatedWindowEvent theEvent, int theData1, int theData2)
{
    SDL_Event event = Blank(SDL_WINDOWEVENT);
    event.window.windowID = SdlWindowId(theWindow);
    event.window.data1 = theData1;
    event.window.data2 = theData2;
    switch (theEvent)
    {
    case SimulatedWindowEvent::Close: event.window.event = SDL_WINDOWEVENT_CLOSE; break;
    case SimulatedWindowEvent::FocusGained: event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case SimulatedWindowEvent::FocusLost: event.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    case SimulatedWindowEvent::Minimized: event.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
    case SimulatedWindowEvent::Maximized: event.window.event = SDL_WINDOWEVENT_MAXIMIZED; break;
    case SimulatedWindowEvent::Restored: event.window.event = SDL_WINDOWEVENT_RESTORED; break;
    case SimulatedWindowEvent::Exposed: event.window.event = SDL_WINDOWEVENT_EXPOSED; break;
    case SimulatedWindowEvent::Enter: event.window.event = SDL_WINDOWEVENT_ENTER; break;
    case SimulatedWindowEvent::Leave: event.window.event = SDL_WINDOWEVENT_LEAVE; break;
    case SimulatedWindowEvent::Moved: event.window.event = SDL_WINDOWEVENT_MOVED; break;
    case SimulatedWindowEvent::SizeChanged: event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED; break;
    }
    SDL_PushEvent(&event);
}

void SimulateQuit()
{
    // The translator turns this into VM_ENDSESSION for every window. No window id is needed.
    SDL_Event event = Blank(SDL_QUIT);
    SDL_PushEvent(&event);
}

} // namespace Vorn
