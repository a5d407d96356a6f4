#pragma once
// The check every benchmark pair makes once before timing: our picture and
// the peer's, compared pixel by pixel, so that a pair only ever times the
// same work. Pictures are 0xAARRGGBB words; a pixel agrees when each of its
// colour channels (and alpha, when asked) is within the tolerance. The
// result is printed once per case to standard error, and a case whose
// agreement falls below what it states is skipped with the figures as its
// error, so no ratio is printed for it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace BenchCheck
{

struct Agreement
{
    double mShare = 1;   // pixels within the tolerance, 0..1
    int mMaxDifference = 0;
};

inline Agreement Compare(const uint32_t* a, const uint32_t* b, size_t theCount, int theTolerance,
                         bool theWithAlpha = false)
{
    Agreement r;
    if (theCount == 0)
        return r;
    size_t agree = 0;
    for (size_t i = 0; i < theCount; ++i)
    {
        int worst = 0;
        for (int shift = 0; shift < (theWithAlpha ? 32 : 24); shift += 8)
            worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        r.mMaxDifference = std::max(r.mMaxDifference, worst);
        agree += worst <= theTolerance ? 1 : 0;
    }
    r.mShare = double(agree) / double(theCount);
    return r;
}

// Prints theText once per case; skips the case when it failed.
inline bool Report(benchmark::State& theState, const std::string& theCase, const std::string& theText, bool theOk)
{
    static std::mutex sLock;
    static std::set<std::string> sPrinted;
    {
        std::lock_guard<std::mutex> lock(sLock);
        if (sPrinted.insert(theCase).second)
            std::fprintf(stderr, "%s\n", theText.c_str());
    }
    if (!theOk)
        theState.SkipWithError(theText.c_str());
    return theOk;
}

// Compares, prints once per case, and skips the case when fewer than
// theMinShare of the pixels agree. theNote says why the pictures may differ.
inline bool Check(benchmark::State& theState, const std::string& theCase, const uint32_t* theOurs,
                  const uint32_t* thePeer, size_t theCount, int theTolerance, double theMinShare,
                  const char* theNote = "", bool theWithAlpha = false)
{
    const Agreement r = Compare(theOurs, thePeer, theCount, theTolerance, theWithAlpha);
    char text[400];
    std::snprintf(text, sizeof text, "check %s: %.2f%% of pixels within %d per channel (%.0f%% wanted), largest difference %d%s%s",
                  theCase.c_str(), r.mShare * 100, theTolerance, theMinShare * 100, r.mMaxDifference,
                  *theNote ? "; " : "", theNote);
    return Report(theState, theCase, text, r.mShare + 1e-12 >= theMinShare);
}

} // namespace BenchCheck
