// The wide mixing run against its scalar twin on seeded random samples and
// gains, including the gains where the wide path changes its method.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/audio/MixVoice.h"

using namespace Vorn::Platform;

namespace
{

// Fills one source with random samples and two copies of one random output, runs the wide and the
// scalar mix on them, and requires identical outputs; the output holds two values per frame
// whatever Channels is.
template <typename Sample, int Channels>
void Compare(std::mt19937& theRandom, int32_t theLeft, int32_t theRight)
{
    const int kFrames = 37; // a tail after the wide part
    std::vector<Sample> aSource(size_t(kFrames) * Channels);
    for (Sample& s : aSource)
        s = static_cast<Sample>(theRandom());
    std::vector<int32_t> aWide(2 * kFrames), aScalar(2 * kFrames);
    // Both outputs start equal, in -100000..99999 (a value modulo 200000, less 100000), so any
    // difference comes from the mix alone.
    for (size_t i = 0; i < aWide.size(); i++)
        aWide[i] = aScalar[i] = static_cast<int32_t>(theRandom() % 200000) - 100000;
    MixRun<Sample, Channels>(aSource.data(), aWide.data(), kFrames, theLeft, theRight);
    MixRunScalar<Sample, Channels>(aSource.data(), aScalar.data(), kFrames, theLeft, theRight);
    ASSERT_EQ(aWide, aScalar) << "gains " << theLeft << ", " << theRight;
}

} // namespace

TEST(MixWide, MatchesTheScalarRun)
{
    // A fixed seed makes every run see the same samples and gains, so a failure repeats.
    std::mt19937 aRandom(20261214);
    // Every ordered pair of these eight gains, 64 pairs, is tried on all four sample layouts.
    const int32_t kGains[] = {0, 1, 6554, 32767, 32768, 32769, 65535, 65536};
    for (int32_t aLeft : kGains)
        for (int32_t aRight : kGains)
        {
            Compare<int16_t, 2>(aRandom, aLeft, aRight);
            Compare<int16_t, 1>(aRandom, aLeft, aRight);
            Compare<uint8_t, 2>(aRandom, aLeft, aRight);
            Compare<uint8_t, 1>(aRandom, aLeft, aRight);
        }
    for (int aRound = 0; aRound < 500; aRound++)
    {
        // Modulo 65537 gives gains from 0 to 65536 inclusive.
        int32_t aLeft = static_cast<int32_t>(aRandom() % 65537);
        int32_t aRight = static_cast<int32_t>(aRandom() % 65537);
        Compare<int16_t, 2>(aRandom, aLeft, aRight);
        Compare<int16_t, 1>(aRandom, aLeft, aRight);
        Compare<uint8_t, 2>(aRandom, aLeft, aRight);
        Compare<uint8_t, 1>(aRandom, aLeft, aRight);
    }
}
