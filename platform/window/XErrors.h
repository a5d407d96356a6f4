#pragma once
// X errors on the program's own connection, handled like a close: another
// client destroying our window (as "xdotool windowclose" does) makes every
// later request on it fail, and Xlib's own handlers end the process at once,
// losing a demo being recorded and the settings.
#include <functional>

namespace Vorn
{

// Installs the handlers on the X connection SDL opened (the x11 video driver
// only; elsewhere it does nothing). Called by InitWindowSystem.
void WatchXErrors();
// True once since a protocol error came (the message pump then posts the
// end of the session to every window, as it does for SIGTERM).
bool TakeXErrorSeen();
// The connection itself is gone: nothing can be drawn or pumped any more.
// theSave runs (write the demo and the settings, no X calls) and the process
// ends with code 0. Empty: the process just ends with code 0.
void SetXConnectionLostHandler(std::function<void()> theSave);

} // namespace Vorn
