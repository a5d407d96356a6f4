// The processor's wide instruction sets and the VORN_SIMD cap on them, read
// once for every wide path.
#include "platform/os/SimdLevel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Vorn
{

// -1 means not read yet: GetSimdLevel takes its relaxed load as the answer whenever it is 0 or
// more, and calls ReadLevel only while it is negative.
std::atomic<int> SimdDetail::gLevel{-1};

SimdLevel GetProcessorSimdLevel()
{
#if defined(__x86_64__) && defined(__GNUC__)
    // The probe runs once, on the first call; a function-local static is initialised once even
    // when threads race for it.
    static const SimdLevel sLevel = []
    {
        __builtin_cpu_init();
        // AVX2 without BMI2, or BMI2 without AVX2, counts as Baseline, even on a processor that
        // also has AVX-512.
        if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2"))
            return SimdLevel::Baseline;
        // All four AVX-512 subsets are required; lacking any one of them leaves the level at Avx2.
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq"))
            return SimdLevel::Avx512;
        return SimdLevel::Avx2;
    }();
    return sLevel;
#else
    return SimdLevel::Baseline;
#endif
}

bool ParseSimdLevel(const char* theValue, SimdLevel& theLevel)
{
    if (theValue == nullptr)
        return false;
    // Names compare exactly and case-sensitively against SimdLevelName, so "AVX2" is unknown.
    for (SimdLevel aLevel : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512})
    {
        if (std::strcmp(theValue, SimdLevelName(aLevel)) == 0)
        {
            theLevel = aLevel;
            return true;
        }
    }
    return false;
}

const char* SimdLevelName(SimdLevel theLevel)
{
    switch (theLevel)
    {
    case SimdLevel::Avx2:
        return "avx2";
    case SimdLevel::Avx512:
        return "avx512";
    default:
        return "baseline";
    }
}

namespace
{
// The narrower by enum order: Lower(Avx512, Avx2) is Avx2, so a cap can only narrow the level,
// never widen it.
SimdLevel Lower(SimdLevel theA, SimdLevel theB)
{
    return static_cast<int>(theA) < static_cast<int>(theB) ? theA : theB;
}
} // namespace

int SimdDetail::ReadLevel()
{
    static std::once_flag sOnce;
    // call_once makes concurrent first callers wait for a single reading of the variable, so the
    // warning prints at most once and gLevel is stored before any of them returns.
    std::call_once(sOnce,
                   []
                   {
                       SimdLevel aLevel = GetProcessorSimdLevel();
                       const char* aValue = std::getenv("VORN_SIMD");
                       // An empty value is the same as none.
                       if (aValue != nullptr && aValue[0] != '\0')
                       {
                           SimdLevel aCap;
                           // For example, a processor at Avx2 with VORN_SIMD=avx512 stays at Avx2;
                           // with VORN_SIMD=baseline it drops to Baseline.
                           if (ParseSimdLevel(aValue, aCap))
                               aLevel = Lower(aLevel, aCap);
                           else
                               std::fprintf(stderr,
                                            "[simd] VORN_SIMD=%s is not one of avx512, avx2, baseline; "
                                            "using %s\n",
                                            aValue, SimdLevelName(aLevel));
                       }
                       gLevel.store(static_cast<int>(aLevel));
                   });
    return gLevel.load(std::memory_order_relaxed);
}

SimdLevel SetSimdLevelForTests(SimdLevel theLevel)
{
    // Asking for the level first runs the one-time read now, so that read cannot later overwrite
    // the level set here.
    const SimdLevel aBefore = GetSimdLevel();
    SimdDetail::gLevel.store(static_cast<int>(Lower(theLevel, GetProcessorSimdLevel())));
    return aBefore;
}

} // namespace Vorn
