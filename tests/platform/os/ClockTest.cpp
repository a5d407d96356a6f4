#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/os/Clock.h"

using namespace Vorn;

TEST(Clock, TicksFollowTheMonotonicClockAndSleepWaitsAtLeastTheTime)
{
    uint64_t aWide = GetMonotonicMs();
    uint32_t aTick = GetTickCountMs();
    // The 32-bit tick is the low half of the wide clock (read a moment
    // later: a busy machine may run something else in between).
    EXPECT_LE(uint32_t(aTick - uint32_t(aWide)), 2000u);

    uint32_t aBefore = GetTickCountMs();
    int64_t aCounterBefore = GetPerformanceCounter();
    SleepMs(30);
    uint32_t anElapsed = GetTickCountMs() - aBefore;
    int64_t aCounterElapsed = GetPerformanceCounter() - aCounterBefore;
    EXPECT_GE(anElapsed, 30u);
    EXPECT_GE(aCounterElapsed * 1000 / GetPerformanceFrequency(), 30);

    // Never backwards, also across many reads.
    uint64_t aLast = GetMonotonicMs();
    for (int i = 0; i < 10000; ++i)
    {
        uint64_t aNow = GetMonotonicMs();
        ASSERT_GE(aNow, aLast);
        aLast = aNow;
    }
    SleepMs(0); // yields, returns at once
}

TEST(Clock, TickCountWrapsAndDifferencesStayRight)
{
    // Put the 32-bit tick 10 ms before its wrap.
    SetTickCountOffset(0u - uint32_t(GetMonotonicMs()) - 10u);
    uint32_t aBefore = GetTickCountMs();
    EXPECT_GE(aBefore, 0xFFFFFFF0u);
    SleepMs(25);
    uint32_t anAfter = GetTickCountMs();
    SetTickCountOffset(0);
    EXPECT_LT(anAfter, aBefore) << "wrapped";
    EXPECT_GE(anAfter - aBefore, 25u);
    EXPECT_LT(anAfter - aBefore, 60000u);
}

TEST(Clock, CycleCounterRunsAtItsStatedRate)
{
    uint64_t a = ReadTimeStampCounter();
    SleepMs(20);
    uint64_t b = ReadTimeStampCounter();
    ASSERT_GT(GetTimeStampFrequency(), 0);
    double aSeconds = double(b - a) / double(GetTimeStampFrequency());
    EXPECT_GE(aSeconds, 0.020);
    EXPECT_LT(aSeconds, 60.0);
}

TEST(RecursiveLock, OwnerReentersOthersWaitUntilEveryLevelIsLeft)
{
    RecursiveLock aLock;
    aLock.Lock();
    {
        ScopedLock anInner(aLock); // the owner may take it again
        EXPECT_TRUE(aLock.TryLock());
        aLock.Unlock();
    }

    std::atomic<int> aState{0};
    std::thread anOther([&] {
        aState = aLock.TryLock() ? 1 : 2;
        aLock.Lock(); // blocks until the main thread left every level
        aState = 3;
        aLock.Unlock();
    });
    while (aState.load() == 0)
        SleepMs(1);
    EXPECT_EQ(aState.load(), 2);
    SleepMs(20);
    EXPECT_EQ(aState.load(), 2) << "the lock was taken while still held once";
    aLock.Unlock();
    anOther.join();
    EXPECT_EQ(aState.load(), 3);
}
