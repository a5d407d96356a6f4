#pragma once
// The process's random generator: a Mersenne Twister (MT19937) whose
// sequence depends only on its seed and the number of draws, so a demo that
// records the seed replays every draw.
#include <cstdint>

namespace Vorn
{

class MersenneTwister
{
public:
    static constexpr int kStateSize = 624;
    static constexpr uint32_t kDefaultSeed = 4357;

    // Seeded with kDefaultSeed, already while globals are initialised.
    constexpr MersenneTwister() { Seed(kDefaultSeed); }

    // A seed of 0 means kDefaultSeed.
    constexpr void Seed(uint32_t theSeed)
    {
        if (theSeed == 0)
            theSeed = kDefaultSeed;
        mState[0] = theSeed;
        for (int i = 1; i < kStateSize; ++i)
            mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + uint32_t(i);
        mIndex = kStateSize;
    }

    // The next output with its top bit cleared: 0 ... 2^31 - 1.
    int Next();
    // Next() modulo theRange; a range of 0 still draws and gives 0.
    int NextInt(uint32_t theRange);
    // theMax * Next() / (2^31 - 1): from 0 to theMax, both ends included.
    float NextFloat(float theMax);

private:
    void Regenerate();

    uint32_t mState[kStateSize] = {};
    int mIndex = kStateSize;
};

extern MersenneTwister gRandom;

void SeedRandom(uint32_t theSeed);
int RandomInt(uint32_t theRange);
float RandomFloat(float theMax);

} // namespace Vorn
