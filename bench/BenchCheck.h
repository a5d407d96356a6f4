#pragma once
// The check every benchmark pair makes once before timing: our picture and
// the peer's, compared pixel by pixel, so that a pair only ever times the
// same work. Pictures are 0xAARRGGBB words; a pixel agrees when each of its
// colour channels (and alpha, when asked) is within the tolerance. Given the
// picture both started from, only the pixels either side changed count. The
// result is printed once per case to standard error, and a case whose
// agreement falls below what it states is skipped with the figures as its
// error, so no ratio is printed for it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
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
    double mShare = 1;      // of the pixels either side changed, those within the tolerance, 0..1
    int mMaxDifference = 0;
    size_t mChanged = 0;    // pixels either side changed
};

inline int Difference(uint32_t a, uint32_t b, bool theWithAlpha)
{
    int worst = 0;
    for (int shift = 0; shift < (theWithAlpha ? 32 : 24); shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

// Whether theValue is within theTolerance of a pixel of thePicture at most
// one pixel from index i (rows theWidth wide).
inline bool NearAny(uint32_t theValue, const uint32_t* thePicture, size_t i, size_t theCount, size_t theWidth,
                    int theTolerance, bool theWithAlpha)
{
    const size_t x = i % theWidth;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            if ((dx < 0 && x == 0) || (dx > 0 && x + 1 == theWidth))
                continue;
            const ptrdiff_t j = ptrdiff_t(i) + dy * ptrdiff_t(theWidth) + dx;
            if (j >= 0 && size_t(j) < theCount && Difference(theValue, thePicture[j], theWithAlpha) <= theTolerance)
                return true;
        }
    return false;
}

// theBackground: the picture both sides started from (theCount words), or
// null to compare every pixel; thePeerBackground, the peer's own when it
// holds the same picture another way (premultiplied and back). Only pixels
// that either side changed take part, so a side that draws nothing, or the
// wrong picture, fails however little of the frame the drawing covers.
// theWidth: when not 0, the pictures' row length, and a pixel also agrees
// when each side's pixel is within the tolerance of one at most a pixel
// away in the other picture (for samplers that place turned edges and texel
// borders a pixel apart).
inline Agreement Compare(const uint32_t* a, const uint32_t* b, size_t theCount, int theTolerance,
                         bool theWithAlpha = false, const uint32_t* theBackground = nullptr,
                         const uint32_t* thePeerBackground = nullptr, size_t theWidth = 0)
{
    if (thePeerBackground == nullptr)
        thePeerBackground = theBackground;
    Agreement r;
    const uint32_t aMask = theWithAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    size_t agree = 0;
    for (size_t i = 0; i < theCount; ++i)
    {
        if (theBackground != nullptr && ((a[i] ^ theBackground[i]) & aMask) == 0 &&
            ((b[i] ^ thePeerBackground[i]) & aMask) == 0)
            continue;
        ++r.mChanged;
        const int worst = Difference(a[i], b[i], theWithAlpha);
        r.mMaxDifference = std::max(r.mMaxDifference, worst);
        if (worst <= theTolerance)
            ++agree;
        else if (theWidth > 0 && NearAny(a[i], b, i, theCount, theWidth, theTolerance, theWithAlpha) &&
                 NearAny(b[i], a, i, theCount, theWidth, theTolerance, theWithAlpha))
            ++agree;
    }
    r.mShare = r.mChanged > 0 ? double(agree) / double(r.mChanged) : 0;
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
// theMinShare of the compared pixels agree (or, given theBackground, when
// neither side changed a pixel). theNote says why the pictures may differ.
inline bool Check(benchmark::State& theState, const std::string& theCase, const uint32_t* theOurs,
                  const uint32_t* thePeer, size_t theCount, int theTolerance, double theMinShare,
                  const char* theNote = "", bool theWithAlpha = false, const uint32_t* theBackground = nullptr,
                  const uint32_t* thePeerBackground = nullptr, size_t theWidth = 0)
{
    const Agreement r = Compare(theOurs, thePeer, theCount, theTolerance, theWithAlpha, theBackground,
                                thePeerBackground, theWidth);
    char text[600];
    std::snprintf(text, sizeof text,
                  "check %s: %.2f%% of %zu %s within %d per channel%s (%g%% wanted), largest difference %d%s%s",
                  theCase.c_str(), r.mShare * 100, r.mChanged,
                  theBackground != nullptr ? "pixels either side changed" : "pixels", theTolerance,
                  theWidth > 0 ? " at most a pixel away" : "",
                  theMinShare * 100, r.mMaxDifference, *theNote ? "; " : "", theNote);
    return Report(theState, theCase, text, r.mChanged > 0 && r.mShare + 1e-12 >= theMinShare);
}

// The same against a background of one colour.
inline bool CheckOnColor(benchmark::State& theState, const std::string& theCase, const uint32_t* theOurs,
                         const uint32_t* thePeer, size_t theCount, int theTolerance, double theMinShare,
                         uint32_t theBackground, const char* theNote = "", bool theWithAlpha = false,
                         size_t theWidth = 0)
{
    const std::vector<uint32_t> aBackground(theCount, theBackground);
    return Check(theState, theCase, theOurs, thePeer, theCount, theTolerance, theMinShare, theNote, theWithAlpha,
                 aBackground.data(), nullptr, theWidth);
}

} // namespace BenchCheck
