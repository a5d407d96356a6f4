#pragma once
// The interval timer on the high-resolution counter (gFPSTimer measures the
// frame rate) and the section profiler, which measures named sections with
// the processor's cycle counter and reports them as text.
#include <cstdint>
#include <string>

namespace Vorn
{

class PerfTimer
{
public:
    int64_t mStart = 0;
    double mDuration = 0;
    bool mRunning = false;

    void Start();
    // Measures and freezes the interval; nothing when not running.
    void Stop();
    // Milliseconds: measured now while running, else the frozen value.
    double GetDuration();
    bool IsRunning() const { return mRunning; }

private:
    void Measure();
};

extern PerfTimer gFPSTimer;

// Section profiler. Sections are recorded only while profiling; their
// boundaries are kept in a list and accounted when profiling stops (or when
// the list is full), and that accounting is left out of the total.
void PerfStartProfiling();
void PerfStopProfiling();
bool PerfIsProfiling();
// "Total Time: ...\n", then one line per section in case-insensitive name order.
std::string PerfGetResults();
// The cycle counter's ticks per second, cached on first use.
int64_t PerfGetTicksPerSecond();

// Marks the start or the end of a section; theName must outlive profiling
// (a string literal). Nested starts of one name count as calls; only the
// outermost activation counts toward the time.
void PerfBeginSection(const char* theName);
void PerfEndSection(const char* theName);

// Records one section for its own lifetime.
class AutoPerf
{
public:
    explicit AutoPerf(const char* theName) : mName(theName) { PerfBeginSection(mName); }
    ~AutoPerf() { PerfEndSection(mName); }
    AutoPerf(const AutoPerf&) = delete;
    AutoPerf& operator=(const AutoPerf&) = delete;

private:
    const char* mName;
};

} // namespace Vorn
