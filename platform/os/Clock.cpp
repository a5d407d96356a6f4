#include "platform/os/Clock.h"

#include <atomic>
#include <cerrno>
#include <thread>
#include <time.h>

namespace Vorn
{

namespace
{
// CLOCK_MONOTONIC in nanoseconds; the process's first read is the origin of
// the tick count, so ticks start small and wrap only after 49.7 days.
int64_t MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Taken on first use, so initialisers of globals in other files may call
// the clock before this file's globals exist.
int64_t ClockOrigin()
{
    static const int64_t sOrigin = MonotonicNs();
    return sOrigin;
}
}

uint64_t GetMonotonicMs()
{
    int64_t anOrigin = ClockOrigin();
    return uint64_t((MonotonicNs() - anOrigin) / 1000000);
}

namespace
{
std::atomic<uint32_t> gTickCountOffset{0};
}

void SetTickCountOffset(uint32_t theOffset)
{
    gTickCountOffset = theOffset;
}

uint32_t GetTickCountMs()
{
    return uint32_t(GetMonotonicMs()) + gTickCountOffset.load();
}

void SleepMs(uint32_t theMs)
{
    if (theMs == 0)
    {
        std::this_thread::yield();
        return;
    }
    timespec req;
    req.tv_sec = theMs / 1000;
    req.tv_nsec = long(theMs % 1000) * 1000000;
    // clock_nanosleep with an absolute deadline resumes correctly after signals.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec deadline;
    deadline.tv_sec = now.tv_sec + req.tv_sec;
    deadline.tv_nsec = now.tv_nsec + req.tv_nsec;
    if (deadline.tv_nsec >= 1000000000)
    {
        deadline.tv_nsec -= 1000000000;
        deadline.tv_sec += 1;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
    {
    }
}

int64_t GetPerformanceCounter()
{
    return MonotonicNs();
}

int64_t GetPerformanceFrequency()
{
    return 1000000000;
}

uint64_t ReadTimeStampCounter()
{
    // The processor's own cycle counter is not trustworthy everywhere (virtual
    // machines, cores with their own offsets), so the profiler's counter is
    // the monotonic clock in nanoseconds.
    return uint64_t(MonotonicNs());
}

int64_t GetTimeStampFrequency()
{
    return 1000000000;
}

} // namespace Vorn
