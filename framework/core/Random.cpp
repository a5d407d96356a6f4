/*
 * Generates MT19937 numbers: Next takes one state word per call and tempers it, and once all 624
 * words are used it regenerates the whole state. NextInt and NextFloat each consume exactly one
 * Next, so the sequence depends only on the seed and the number of draws. The free functions
 * forward to gRandom.
 */
#include "framework/core/Random.h"

namespace Vorn
{

// constinit makes gRandom seeded at compile time, so constructors of other globals can draw from
// it before main.
constinit MersenneTwister gRandom;

void MersenneTwister::Regenerate()
{
    constexpr uint32_t kUpper = 0x80000000u;
    constexpr uint32_t kLower = 0x7FFFFFFFu;
    constexpr uint32_t kMatrixA = 0x9908B0DFu;
    constexpr int kShift = 397;
    for (int i = 0; i < kStateSize; ++i)
    {
        // Joins the top bit of word i with the low 31 bits of the next word, wrapping to word 0
        // after word 623.
        uint32_t y = (mState[i] & kUpper) | (mState[(i + 1) % kStateSize] & kLower);
        mState[i] = mState[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    mIndex = 0;
}

int MersenneTwister::Next()
{
    if (mIndex >= kStateSize)
        Regenerate();
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    // Clearing the top bit keeps the result a non-negative int.
    return int(y & 0x7FFFFFFFu);
}

int MersenneTwister::NextInt(uint32_t theRange)
{
    uint32_t aValue = uint32_t(Next());
    // A range of 0 would divide by zero; the draw is still taken so the
    // sequence stays the same for every caller.
    if (theRange == 0)
        return 0;
    return int(aValue % theRange);
}

float MersenneTwister::NextFloat(float theMax)
{
    // Dividing by 2^31 - 1 makes the largest Next() give exactly theMax.
    return float(double(theMax) * (double(Next()) / 2147483647.0));
}

void SeedRandom(uint32_t theSeed)
{
    gRandom.Seed(theSeed);
}

int RandomInt(uint32_t theRange)
{
    return gRandom.NextInt(theRange);
}

float RandomFloat(float theMax)
{
    return gRandom.NextFloat(theMax);
}

} // namespace Vorn
