// The X window behind an SDL window, for tests that act on it as another
// client would. Apart, because the X headers define names that clash.
#include <SDL.h>
#include <SDL_syswm.h>

unsigned long VornTestXWindowOf(SDL_Window* theWindow)
{
    SDL_SysWMinfo anInfo;
    SDL_VERSION(&anInfo.version);
    if (theWindow == nullptr || !SDL_GetWindowWMInfo(theWindow, &anInfo) || anInfo.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(anInfo.info.x11.window);
}
