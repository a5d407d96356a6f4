/*
 * Connects the real main loop clock to the platform's tick counter and sleep.
 */
#include "framework/app/MainLoopClock.h"

#include "platform/os/Clock.h"

namespace Vorn
{

uint32_t SystemMainLoopClock::Now() { return GetTickCountMs(); }

void SystemMainLoopClock::Sleep(uint32_t theMilliseconds) { SleepMs(theMilliseconds); }

} // namespace Vorn
