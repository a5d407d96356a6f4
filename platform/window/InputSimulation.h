#pragma once
// Simulated input for tests and headless runs: each call puts an SDL event in
// SDL's queue, so it goes through the same translation as real input and comes
// out of PeekMessage as records (Messages.h). Positions are in window pixels
// (equal to client coordinates while windowed). Main thread only; the window
// system must be started (a Window exists).
#include <cstdint>
#include <string>

#include "platform/window/Messages.h"

namespace Vorn
{

// Modifier keys held during a simulated key, as flags.
enum SimulatedModifier : uint32_t
{
    SIM_SHIFT = 1,
    SIM_CTRL = 2,
    SIM_ALT = 4,        // left Alt
    SIM_ALTGR = 8,      // right Alt
    SIM_NUMLOCK_OFF = 16,
};

// A key press or release of a virtual key (VirtualKeys.h); false when the key
// has no SDL counterpart. theRepeat marks an auto-repeated press.
bool SimulateKey(WindowHandle theWindow, int theVirtualKey, bool theDown, uint32_t theModifiers = 0,
    bool theRepeat = false);
// Typed text (UTF-8), as the text-input events of a keyboard layout.
void SimulateText(WindowHandle theWindow, const std::string& theUtf8);
void SimulateMouseMove(WindowHandle theWindow, int theX, int theY);
// theButton: 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
void SimulateMouseButton(WindowHandle theWindow, int theButton, bool theDown, int theX, int theY);
// Whole wheel notches, up (away) and right positive.
void SimulateWheel(WindowHandle theWindow, int theNotchesY, int theNotchesX = 0);

enum class SimulatedWindowEvent
{
    Close,
    FocusGained,
    FocusLost,
    Minimized,
    Maximized,
    Restored,
    Exposed,
    Enter,
    Leave,
    Moved,       // to (theData1, theData2)
    SizeChanged, // to theData1 x theData2
};
void SimulateWindowEvent(WindowHandle theWindow, SimulatedWindowEvent theEvent, int theData1 = 0, int theData2 = 0);
// The process is asked to quit (what SIGTERM or a session end gives).
void SimulateQuit();

} // namespace Vorn
