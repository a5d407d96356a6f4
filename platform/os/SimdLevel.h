#pragma once
// The widest instruction set the wide (SIMD) paths may use: what the
// processor has, capped once at start-up by the VORN_SIMD environment
// variable ("avx512", "avx2" or "baseline") so that tests and benchmarks can
// run the narrower paths on a machine that has the wider ones.
#include <atomic>

namespace Vorn
{

// Ordered: each level includes the ones below it.
enum class SimdLevel : int
{
    Baseline = 0, // the x86-64 baseline (SSE2), or any other processor
    Avx2 = 1,     // AVX2 with BMI2
    Avx512 = 2    // and AVX-512 F, VL, BW and DQ
};

namespace SimdDetail
{
// The level in force, -1 until it is first asked for.
extern std::atomic<int> gLevel;
int ReadLevel();
} // namespace SimdDetail

// The level every wide path asks for before it runs: the processor's, capped
// by VORN_SIMD. The variable is read once, on the first call; an unknown
// value is reported once on standard error and ignored.
inline SimdLevel GetSimdLevel()
{
    int aLevel = SimdDetail::gLevel.load(std::memory_order_relaxed);
    if (aLevel < 0)
        aLevel = SimdDetail::ReadLevel();
    return static_cast<SimdLevel>(aLevel);
}

// Whether the paths of theLevel may run.
inline bool HasSimd(SimdLevel theLevel)
{
    return static_cast<int>(GetSimdLevel()) >= static_cast<int>(theLevel);
}

// What the processor has, without the cap.
SimdLevel GetProcessorSimdLevel();

// The level a VORN_SIMD value names; false for an unknown value (theLevel is
// then left alone).
bool ParseSimdLevel(const char* theValue, SimdLevel& theLevel);
// "baseline", "avx2", "avx512".
const char* SimdLevelName(SimdLevel theLevel);

// Tests only: the level from now on is theLevel, or the processor's where
// that is lower (in place of the variable's cap); returns the level in force
// before. Paths that chose their form once (the rasterizer's table, filled at
// start-up) keep it.
SimdLevel SetSimdLevelForTests(SimdLevel theLevel);

} // namespace Vorn
