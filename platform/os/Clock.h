#pragma once
// Time and locking services of the platform layer: a monotonic millisecond
// clock (with the wrapping 32-bit tick that callers compare by subtraction),
// sleeping, a high-resolution counter, the profiler's cycle counter and a
// recursive lock.
#include <cstdint>
#include <mutex>

namespace Vorn
{

// Milliseconds since an arbitrary start, never going backwards; wraps
// modulo 2^32 like a system tick count. Compare ticks only by unsigned
// subtraction: (now - then) is right across the wrap.
uint32_t GetTickCountMs();
// The same clock without the wrap.
uint64_t GetMonotonicMs();
// Adds theOffset to every later GetTickCountMs (not to GetMonotonicMs), so
// tests can run code across the 32-bit wrap.
void SetTickCountOffset(uint32_t theOffset);
// Sleeps the calling thread for at least theMs milliseconds; 0 yields.
void SleepMs(uint32_t theMs);

// A high-resolution monotonic counter and its ticks per second.
int64_t GetPerformanceCounter();
int64_t GetPerformanceFrequency();

// The profiler's cycle counter: a monotonic count of nanoseconds, the same
// on every core.
uint64_t ReadTimeStampCounter();
// Ticks per second of ReadTimeStampCounter.
int64_t GetTimeStampFrequency();

// A lock that the owning thread may take again while it holds it; it must be
// released as often as it was taken.
class RecursiveLock
{
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }
    bool TryLock() { return mMutex.try_lock(); }

    // Standard lockable interface, so std::lock_guard and friends work too.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::recursive_mutex mMutex;
};

// Holds a RecursiveLock for its own lifetime.
class ScopedLock
{
public:
    explicit ScopedLock(RecursiveLock& theLock) : mLock(theLock) { mLock.Lock(); }
    ~ScopedLock() { mLock.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    RecursiveLock& mLock;
};

} // namespace Vorn
