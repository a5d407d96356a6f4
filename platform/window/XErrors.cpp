// X errors handled like a close: a protocol error is noted for the message
// pump; a lost connection saves what the program registered and ends it.
#include "platform/window/XErrors.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace Vorn
{

namespace
{

// Xlib's handler types, with its structures left opaque: the library is the
// one SDL loaded, looked up by name, so nothing here links against it.
struct XDisplay;
struct XErrorRecord;
using ErrorHandler = int (*)(XDisplay*, XErrorRecord*);
using IoErrorHandler = int (*)(XDisplay*);

std::atomic<bool> gErrorSeen{false};
std::function<void()> gConnectionLost;

int OnProtocolError(XDisplay*, XErrorRecord*)
{
    // Xlib's default would end the process here. Once our window is gone
    // every request on it fails: the run ends through the message pump.
    gErrorSeen.store(true);
    return 0;
}

int OnConnectionLost(XDisplay*)
{
    // Xlib ends the process when this returns: save first, then end.
    static std::atomic<bool> sOnce{false};
    if (!sOnce.exchange(true))
    {
        std::fputs("The connection to the X server is gone: saving and ending.\n", stderr);
        if (gConnectionLost)
            gConnectionLost();
    }
    std::fflush(nullptr);
    _exit(0);
}

} // namespace

void WatchXErrors()
{
    static bool sWatching = false;
    const char* aDriver = SDL_GetCurrentVideoDriver();
    if (sWatching || aDriver == nullptr || std::strcmp(aDriver, "x11") != 0)
        return;
    void* aLibrary = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (aLibrary == nullptr)
        return;
    sWatching = true;
    using SetError = ErrorHandler (*)(ErrorHandler);
    using SetIoError = IoErrorHandler (*)(IoErrorHandler);
    if (auto aSet = reinterpret_cast<SetError>(dlsym(aLibrary, "XSetErrorHandler")))
        aSet(OnProtocolError);
    if (auto aSet = reinterpret_cast<SetIoError>(dlsym(aLibrary, "XSetIOErrorHandler")))
        aSet(OnConnectionLost);
    // The handle stays open: the handlers live in this program.
}

bool TakeXErrorSeen() { return gErrorSeen.exchange(false); }

void SetXConnectionLostHandler(std::function<void()> theSave) { gConnectionLost = std::move(theSave); }

} // namespace Vorn
