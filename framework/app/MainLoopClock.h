#pragma once
// The time source of the main loop. The loop reads a millisecond counter
// that wraps at 2^32 and sleeps through this interface only, so its timing
// rules can be driven step by step by a hand-set clock.
#include <cstdint>

namespace Vorn
{

class MainLoopClock
{
public:
    virtual ~MainLoopClock() = default;
    // Milliseconds of a monotonic counter; wraps from 0xFFFFFFFF to 0.
    virtual uint32_t Now() = 0;
    // Blocks the calling thread for about theMilliseconds.
    virtual void Sleep(uint32_t theMilliseconds) = 0;
};

// The real clock: the platform's tick counter and sleep.
class SystemMainLoopClock : public MainLoopClock
{
public:
    uint32_t Now() override;
    void Sleep(uint32_t theMilliseconds) override;
};

// A clock that only moves when told to. Sleeping advances it by the time
// slept, so a loop driven by it runs exactly as on an idle machine.
class ManualMainLoopClock : public MainLoopClock
{
public:
    explicit ManualMainLoopClock(uint32_t theStart = 1000) : mNow(theStart) {}

    uint32_t Now() override
    {
        uint32_t aNow = mNow;
        mNow += mAdvancePerRead;
        return aNow;
    }
    void Sleep(uint32_t theMilliseconds) override
    {
        mSleepCount++;
        mSleptTotal += theMilliseconds;
        mLastSleep = theMilliseconds;
        mNow += theMilliseconds;
    }
    void Advance(uint32_t theMilliseconds) { mNow += theMilliseconds; }

    uint32_t mNow;
    uint32_t mAdvancePerRead = 0; // simulated cost of the work between two reads
    int mSleepCount = 0;
    uint64_t mSleptTotal = 0;
    uint32_t mLastSleep = 0;
};

// Wrap-safe comparisons of two counter values taken less than 2^31 ms apart.
inline int32_t TickDiff(uint32_t theLater, uint32_t theEarlier) { return static_cast<int32_t>(theLater - theEarlier); }
inline bool TickBefore(uint32_t theTick, uint32_t theOther) { return TickDiff(theTick, theOther) < 0; }

} // namespace Vorn
