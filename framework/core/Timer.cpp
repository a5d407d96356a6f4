/*
 * Measures time in two ways. PerfTimer gives milliseconds between Start and Stop on the
 * high-resolution counter. The section profiler is one process-wide Profiler reached through
 * GetProfiler. While profiling, PerfRecord appends timestamped begin and end events, and
 * PerfFlushEvents folds them into per-name sections. PerfStopProfiling does a last flush and
 * converts ticks to milliseconds, and PerfGetResults formats the converted values, so it is meant
 * to be read after a stop.
 */
#include "framework/core/Timer.h"

#include <cstring>
#include <map>
#include <vector>

#include "framework/core/Common.h"
#include "platform/os/Clock.h"

namespace Vorn
{

PerfTimer gFPSTimer;

void PerfTimer::Start()
{
    mStart = GetPerformanceCounter();
    mRunning = true;
}

void PerfTimer::Measure()
{
    int64_t aNow = GetPerformanceCounter();
    int64_t aFrequency = GetPerformanceFrequency();
    // Scaling by 1000 before dividing gives milliseconds; for example, 5,000,000 ticks at
    // 10,000,000 per second give 500.0.
    mDuration = double((aNow - mStart) * 1000) / double(aFrequency);
}

void PerfTimer::Stop()
{
    if (!mRunning)
        return;
    // Leaves the measured value in mDuration, which GetDuration returns from then on without
    // reading the counter.
    Measure();
    mRunning = false;
}

double PerfTimer::GetDuration()
{
    if (mRunning)
        Measure();
    return mDuration;
}

namespace
{

struct PerfEvent
{
    const char* mName;
    uint64_t mTicks;
    bool mStart;
};

struct PerfSection
{
    const char* mName = nullptr;
    uint64_t mEnteredAt = 0;
    uint64_t mTotalTicks = 0;
    double mTotalMs = 0;
    double mLongest = 0;
    int mDepth = 0;
    int mCalls = 0;
};

// Because the map uses this comparison, names differing only in case share one section and are
// printed under the first spelling stored.
struct NoCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        return StringToLower(a) < StringToLower(b);
    }
};

// A full list of pending boundaries is accounted at once, so memory stays
// bounded however long profiling runs.
constexpr size_t kMaxPendingEvents = 8192;

struct Profiler
{
    bool mProfiling = false;
    uint64_t mStartTicks = 0;
    uint64_t mOverheadTicks = 0;
    std::vector<PerfEvent> mEvents;
    std::map<std::string, PerfSection, NoCaseLess> mSections;
    double mTotalMs = 0;
    int64_t mTicksPerSecond = 0;
};

Profiler& GetProfiler()
{
    static Profiler sProfiler;
    return sProfiler;
}

void PerfFlushEvents()
{
    Profiler& p = GetProfiler();
    uint64_t aFlushStart = ReadTimeStampCounter();
    for (const PerfEvent& anEvent : p.mEvents)
    {
        if (anEvent.mStart)
        {
            // The first start of a name creates its section. mDepth counts nested starts, and only
            // the outermost start sets mEnteredAt. For example, begin A, begin A, end A, end A
            // gives 2 calls and one length, from the first begin to the last end.
            PerfSection& aSection = p.mSections[anEvent.mName];
            aSection.mName = anEvent.mName;
            aSection.mCalls += 1;
            aSection.mDepth += 1;
            if (aSection.mDepth == 1)
                aSection.mEnteredAt = anEvent.mTicks;
        }
        else
        {
            auto anIt = p.mSections.find(anEvent.mName);
            // An end whose name never started is dropped.
            if (anIt == p.mSections.end())
                continue;
            PerfSection& aSection = anIt->second;
            aSection.mDepth -= 1;
            if (aSection.mDepth == 0)
            {
                // Kept in ticks, like mLongest; PerfStopProfiling converts both.
                uint64_t aLength = anEvent.mTicks - aSection.mEnteredAt;
                aSection.mTotalTicks += aLength;
                if (double(aLength) > aSection.mLongest)
                    aSection.mLongest = double(aLength);
            }
        }
    }
    p.mEvents.clear();
    // The flush's own cost is summed so that PerfStopProfiling can take it out of the total.
    p.mOverheadTicks += ReadTimeStampCounter() - aFlushStart;
}

void PerfRecord(const char* theName, bool isStart)
{
    Profiler& p = GetProfiler();
    if (!p.mProfiling || theName == nullptr)
        return;
    // A full list is folded into the sections first, so the vector stays within its reserved size.
    if (p.mEvents.size() >= kMaxPendingEvents)
        PerfFlushEvents();
    p.mEvents.push_back(PerfEvent{theName, ReadTimeStampCounter(), isStart});
}

} // namespace

void PerfBeginSection(const char* theName)
{
    PerfRecord(theName, true);
}

void PerfEndSection(const char* theName)
{
    PerfRecord(theName, false);
}

void PerfStartProfiling()
{
    Profiler& p = GetProfiler();
    // Each run starts from empty sections, so the previous run's results are lost.
    p.mSections.clear();
    p.mEvents.clear();
    p.mEvents.reserve(kMaxPendingEvents);
    p.mOverheadTicks = 0;
    p.mProfiling = true;
    p.mStartTicks = ReadTimeStampCounter();
}

void PerfStopProfiling()
{
    Profiler& p = GetProfiler();
    uint64_t anEnd = ReadTimeStampCounter();
    // Only accounting done before the end of the run is taken out of it;
    // the last flush below happens after it.
    uint64_t anOverhead = p.mOverheadTicks;
    PerfFlushEvents();
    p.mProfiling = false;
    double aFrequency = double(PerfGetTicksPerSecond());
    // For example, 3,000,000 ticks elapsed, less 1,000,000 of earlier flushing, at 1,000,000,000
    // ticks per second give 2.0 ms.
    p.mTotalMs = double(anEnd - anOverhead - p.mStartTicks) * 1000.0 / aFrequency;
    for (auto& anEntry : p.mSections)
    {
        PerfSection& aSection = anEntry.second;
        aSection.mTotalMs = double(aSection.mTotalTicks) * 1000.0 / aFrequency;
        aSection.mLongest = aSection.mLongest * 1000.0 / aFrequency;
    }
}

bool PerfIsProfiling()
{
    return GetProfiler().mProfiling;
}

std::string PerfGetResults()
{
    Profiler& p = GetProfiler();
    std::string aResult = FormatString("Total Time: %.2f\n", p.mTotalMs);
    for (const auto& anEntry : p.mSections)
    {
        const PerfSection& aSection = anEntry.second;
        // A run too short to measure has no share to give.
        double aShare = p.mTotalMs > 0 ? aSection.mTotalMs / p.mTotalMs * 100.0 : 0.0;
        // Example: 12 ms over 4 calls gives 3.00 average.
        double anAverage = aSection.mCalls > 0 ? aSection.mTotalMs / aSection.mCalls : 0.0;
        // "%%" prints a literal percent sign ahead of the share.
        aResult += FormatString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", anEntry.first.c_str(),
                                aSection.mCalls, aShare, aSection.mTotalMs, anAverage, aSection.mLongest);
    }
    return aResult;
}

int64_t PerfGetTicksPerSecond()
{
    // The platform's cycle counter runs at a known rate, so nothing needs
    // measuring against the high-resolution counter; 0 or less counts as 1.
    Profiler& p = GetProfiler();
    if (p.mTicksPerSecond <= 0)
    {
        int64_t aRate = GetTimeStampFrequency();
        p.mTicksPerSecond = aRate > 0 ? aRate : 1;
    }
    return p.mTicksPerSecond;
}

} // namespace Vorn
