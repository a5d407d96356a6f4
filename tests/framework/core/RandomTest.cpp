#include <gtest/gtest.h>

#include <random>
#include <string>

#include "framework/core/Random.h"
#include "framework/core/Timer.h"
#include "platform/os/Clock.h"

using namespace Vorn;

TEST(MersenneTwister, MatchesTheStandardGeneratorWithTheTopBitCleared)
{
    // std::mt19937 seeds exactly as ours does; 2000 draws cross three
    // regenerations of the state.
    for (uint32_t aSeed : {4357u, 1u, 0xFFFFFFFFu, 123456789u})
    {
        MersenneTwister aRandom;
        aRandom.Seed(aSeed);
        std::mt19937 aReference(aSeed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(uint32_t(aRandom.Next()), aReference() & 0x7FFFFFFFu) << "seed " << aSeed << " draw " << i;
    }
    // The published check value: the 10000th output for seed 5489 is 4123659995.
    MersenneTwister aRandom;
    aRandom.Seed(5489);
    int aValue = 0;
    for (int i = 0; i < 10000; ++i)
        aValue = aRandom.Next();
    EXPECT_EQ(uint32_t(aValue), 4123659995u & 0x7FFFFFFFu);
}

TEST(MersenneTwister, SeedZeroAndTheUnseededGlobalMean4357)
{
    // The first outputs for seed 4357, worked out with the reference
    // algorithm apart from this code.
    const uint32_t aExpected[] = {2146374468u, 699692587u, 1213834231u};
    uint32_t aFirst = aExpected[0];
    MersenneTwister aSeeded;
    aSeeded.Seed(4357);
    for (uint32_t v : aExpected)
        EXPECT_EQ(uint32_t(aSeeded.Next()), v);

    MersenneTwister aFresh;
    EXPECT_EQ(uint32_t(aFresh.Next()), aFirst);
    SeedRandom(0);
    EXPECT_EQ(uint32_t(gRandom.Next()), aFirst);
    SeedRandom(4357);
    EXPECT_EQ(uint32_t(gRandom.Next()), aFirst);

    // Two seedings with one value replay the same draws.
    SeedRandom(777);
    int a[5];
    for (int& v : a)
        v = RandomInt(1000);
    SeedRandom(777);
    for (int v : a)
        EXPECT_EQ(RandomInt(1000), v);
}

TEST(MersenneTwister, RangesAndTheirEnds)
{
    SeedRandom(99);
    std::mt19937 aReference(99);
    for (int i = 0; i < 1000; ++i)
    {
        uint32_t aRaw = aReference() & 0x7FFFFFFFu;
        if (i % 3 == 0)
            ASSERT_EQ(RandomInt(1), 0);
        else if (i % 3 == 1)
            ASSERT_EQ(uint32_t(RandomInt(7)), aRaw % 7);
        else
            ASSERT_EQ(RandomFloat(10.0f), float(10.0 * (double(aRaw) / 2147483647.0)));
    }

    // A range of 0 gives 0 instead of dividing by zero, and still takes its
    // draw so the sequence does not shift.
    SeedRandom(5);
    std::mt19937 aCheck(5);
    EXPECT_EQ(RandomInt(0), 0);
    aCheck();
    EXPECT_EQ(uint32_t(RandomInt(0x7FFFFFFFu)), (aCheck() & 0x7FFFFFFFu) % 0x7FFFFFFFu);
}

TEST(PerfTimer, DurationRunsWhileRunningAndFreezesAfterStop)
{
    PerfTimer aTimer;
    EXPECT_FALSE(aTimer.IsRunning());
    EXPECT_EQ(aTimer.GetDuration(), 0.0);
    aTimer.Start();
    EXPECT_TRUE(aTimer.IsRunning());
    SleepMs(15);
    double aRunning = aTimer.GetDuration();
    EXPECT_GE(aRunning, 15.0);
    aTimer.Stop();
    EXPECT_FALSE(aTimer.IsRunning());
    double aFrozen = aTimer.GetDuration();
    EXPECT_GE(aFrozen, aRunning);
    SleepMs(5);
    EXPECT_EQ(aTimer.GetDuration(), aFrozen);
    aTimer.Stop(); // not running: changes nothing
    EXPECT_EQ(aTimer.GetDuration(), aFrozen);
}

TEST(Profiler, ReportWithoutSectionsIsTheTotalLine)
{
    PerfStartProfiling();
    EXPECT_TRUE(PerfIsProfiling());
    PerfStopProfiling();
    EXPECT_FALSE(PerfIsProfiling());
    std::string aReport = PerfGetResults();
    EXPECT_EQ(aReport.rfind("Total Time: ", 0), 0u);
    EXPECT_EQ(aReport.find('\n'), aReport.size() - 1);
    EXPECT_GT(PerfGetTicksPerSecond(), 0);
}

TEST(Profiler, SectionsCountOutermostActivationsInNameOrder)
{
    PerfBeginSection("ignored"); // not profiling: not recorded
    PerfEndSection("ignored");
    PerfStartProfiling();
    for (int i = 0; i < 3; ++i)
    {
        AutoPerf anOuter("beta");
        AutoPerf aNested("beta"); // nested start: a call, no extra time
        SleepMs(2);
    }
    {
        AutoPerf aSection("Alpha");
        SleepMs(4);
    }
    PerfEndSection("never started"); // an unknown end is ignored
    PerfStopProfiling();
    std::string aReport = PerfGetResults();
    size_t anAlpha = aReport.find("\nAlpha (1 calls, %");
    size_t aBeta = aReport.find("\nbeta (6 calls, %");
    ASSERT_NE(anAlpha, std::string::npos) << aReport;
    ASSERT_NE(aBeta, std::string::npos) << aReport;
    EXPECT_LT(anAlpha, aBeta) << "names sort without regard to case";
    EXPECT_EQ(aReport.find("ignored"), std::string::npos);
    EXPECT_EQ(aReport.find("never started"), std::string::npos);

    // Shares and times are plausible: beta ran about 6 ms of a total >= 10 ms.
    double aTotal = 0, aShare = 0, aMs = 0, anAvg = 0, aLongest = 0;
    ASSERT_EQ(sscanf(aReport.c_str(), "Total Time: %lf", &aTotal), 1);
    ASSERT_EQ(sscanf(aReport.c_str() + aBeta + 1, "beta (6 calls, %%%lf time): %lf (%lf avg, %lf longest)", &aShare,
                     &aMs, &anAvg, &aLongest),
              4)
        << aReport;
    EXPECT_GE(aTotal, 10.0);
    EXPECT_GE(aMs, 5.0);
    EXPECT_LE(aMs, aTotal);
    EXPECT_NEAR(anAvg, aMs / 6, 1e-2);
    EXPECT_GE(aLongest, 1.5);
    EXPECT_NEAR(aShare, aMs / aTotal * 100, 0.5);
}

TEST(Profiler, LongRunsKeepBoundedPendingEvents)
{
    PerfStartProfiling();
    for (int i = 0; i < 50000; ++i)
    {
        PerfBeginSection("loop");
        PerfEndSection("loop");
    }
    PerfStopProfiling();
    EXPECT_NE(PerfGetResults().find("loop (50000 calls"), std::string::npos);
}

TEST(Profiler, TotalIsNeverShorterThanASectionInsideTheRun)
{
    // The accounting at stop happens after the run ended and must not be
    // taken out of the run's total.
    PerfStartProfiling();
    PerfBeginSection("outer");
    SleepMs(3);
    for (int i = 0; i < 4000; ++i)
    {
        PerfBeginSection("inner");
        PerfEndSection("inner");
    }
    PerfEndSection("outer");
    PerfStopProfiling();
    std::string aReport = PerfGetResults();
    double aTotal = 0, anOuter = 0;
    ASSERT_EQ(sscanf(aReport.c_str(), "Total Time: %lf", &aTotal), 1);
    size_t aLine = aReport.find("\nouter (");
    ASSERT_NE(aLine, std::string::npos) << aReport;
    ASSERT_EQ(sscanf(aReport.c_str() + aLine + 1, "outer (1 calls, %%%*f time): %lf", &anOuter), 1) << aReport;
    EXPECT_GE(aTotal, anOuter) << aReport;
}
