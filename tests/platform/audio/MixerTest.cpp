// The mixer, pulled directly: exact output at unity, gains and pan law,
// resampling on a fixed-point grid, loops, ends, clipping and the voice pool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundBuffer.h"

using namespace Vorn::Platform;

namespace
{

// Copies the samples byte for byte in host order, two bytes each, so {100, 200, 300} becomes six
// bytes that SoundBuffer::Create reads as 16-bit PCM.
std::vector<uint8_t> Bytes16(const std::vector<int16_t>& theSamples)
{
    std::vector<uint8_t> aBytes(theSamples.size() * 2);
    std::memcpy(aBytes.data(), theSamples.data(), aBytes.size());
    return aBytes;
}

// Sets only channels, bits and rate; every other PcmFormat field keeps its default.
PcmFormat Format(int theChannels, int theBits, uint32_t theRate)
{
    PcmFormat aFormat;
    aFormat.mChannels = theChannels;
    aFormat.mBitsPerSample = theBits;
    aFormat.mSampleRate = theRate;
    return aFormat;
}

std::vector<int16_t> Render(Mixer& theMixer, int theFrames)
{
    // The output is prefilled with 12345 rather than zero, so a frame the mixer leaves unwritten
    // cannot pass for silence in the checks that expect 0.
    std::vector<int16_t> anOut(size_t(theFrames) * 2, 12345);
    theMixer.Render(anOut.data(), theFrames);
    return anOut;
}

// Produces the same pseudo-random samples for the same seed, so a failing frame index repeats from
// run to run.
std::vector<int16_t> Noise(size_t theCount, uint32_t theSeed)
{
    std::vector<int16_t> aSamples(theCount);
    for (int16_t& s : aSamples)
    {
        // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
        theSeed = theSeed * 1664525u + 1013904223u;
        // Takes the high half of the state, because the low bits of a linear congruential
        // generator repeat with short periods.
        s = static_cast<int16_t>(theSeed >> 16);
    }
    return aSamples;
}

} // namespace

// At the mixer's own rate, with default volume and pan, every format must come out exactly as
// stored. Mono is copied to both output channels, and 8-bit unsigned bytes are centred and
// widened: byte 255 becomes (255 - 128) << 8 = 32512 and byte 0 becomes -32768.
TEST(Mixer, UnityVoiceComesOutBitIdentical)
{
    struct Row
    {
        const char* mName;
        int mChannels;
        int mBits;
    } const kRows[] = {{"16-bit stereo", 2, 16}, {"16-bit mono", 1, 16}, {"8-bit stereo", 2, 8}, {"8-bit mono", 1, 8}};
    for (const Row& aRow : kRows)
    {
        SCOPED_TRACE(aRow.mName);
        const int aFrames = 3000; // spans several mixing blocks
        // Generates enough samples for stereo; the mono rows use only the first 3000.
        std::vector<int16_t> aNoise = Noise(size_t(aFrames) * 2, 7);
        std::vector<uint8_t> aBytes;
        // The 8-bit rows keep the low byte of each noise sample as the unsigned PCM value.
        if (aRow.mBits == 16)
            aBytes = Bytes16(std::vector<int16_t>(aNoise.begin(), aNoise.begin() + aFrames * aRow.mChannels));
        else
            for (int i = 0; i < aFrames * aRow.mChannels; i++)
                aBytes.push_back(static_cast<uint8_t>(aNoise[size_t(i)]));
        Mixer aMixer;
        auto aBuffer = SoundBuffer::Create(aMixer, Format(aRow.mChannels, aRow.mBits, kMixerRate), aBytes);
        ASSERT_TRUE(aBuffer);
        aBuffer->Play(false);
        // Ten frames beyond the sound check that the voice falls silent and stops at its last
        // frame.
        std::vector<int16_t> anOut = Render(aMixer, aFrames + 10);
        for (int i = 0; i < aFrames; i++)
            for (int c = 0; c < 2; c++)
            {
                // A mono frame i feeds both channels; a stereo frame i has its channel c at index
                // 2i + c.
                int aSource = aRow.mChannels == 2 ? i * 2 + c : i;
                int32_t anExpected = aRow.mBits == 16 ? reinterpret_cast<const int16_t*>(aBytes.data())[aSource]
                                                      : (int32_t(aBytes[size_t(aSource)]) - 128) << 8;
                ASSERT_EQ(anOut[2 * size_t(i) + size_t(c)], anExpected) << "frame " << i << " channel " << c;
            }
        // These frames must be 0 and not the 12345 prefill, so the mixer writes silence after a
        // voice ends.
        for (int i = aFrames * 2; i < (aFrames + 10) * 2; i++)
            EXPECT_EQ(anOut[size_t(i)], 0);
        EXPECT_FALSE(aBuffer->IsPlaying());
    }
}

// Levels are in hundredths of a decibel of amplitude: gain = 65536 * 10^(level / 2000), so -2000
// gives 6553.6, rounded to 6554. kVolumeMin and anything below it give 0. A positive pan lowers
// only the left gain by LevelToGain(-pan), a negative pan lowers only the right, and volume and
// pan add as levels: volume -2000 with pan 2000 gives LevelToGain(-4000) on the left.
TEST(Mixer, LevelsAndPanLaw)
{
    EXPECT_EQ(LevelToGain(0), 65536);
    EXPECT_EQ(LevelToGain(kVolumeMin), 0);
    EXPECT_EQ(LevelToGain(-20000), 0);
    EXPECT_EQ(LevelToGain(-600), std::lround(65536 * std::pow(10.0, -0.3)));
    EXPECT_EQ(LevelToGain(-2000), 6554);

    struct Row
    {
        int32_t mVolume, mPan, mLeft, mRight;
    } const kRows[] = {
        {0, 0, 65536, 65536},      {0, -10000, 65536, 0},      {0, 10000, 0, 65536},
        {0, 2000, 6554, 65536},    {0, -2000, 65536, 6554},    {-2000, 2000, LevelToGain(-4000), 6554},
        {-10000, 0, 0, 0},         {-600, 0, LevelToGain(-600), LevelToGain(-600)},
    };
    for (const Row& aRow : kRows)
    {
        SCOPED_TRACE(testing::Message() << "volume " << aRow.mVolume << " pan " << aRow.mPan);
        // Both gains start at -1, so a case that leaves either one unwritten fails.
        int32_t aLeft = -1, aRight = -1;
        VolumePanToGains(aRow.mVolume, aRow.mPan, aLeft, aRight);
        EXPECT_EQ(aLeft, aRow.mLeft);
        EXPECT_EQ(aRight, aRow.mRight);
    }
}

// A 20000 sample at volume -600 and pan 2000 reaches the left channel at level -2600 and the right
// at -600. Channel 0 is left, and the right output is 20000 * 32846 >> 16 = 10023.
TEST(Mixer, VolumeAndPanReachTheOutput)
{
    Mixer aMixer;
    auto aBuffer = SoundBuffer::Create(aMixer, Format(1, 16, kMixerRate), Bytes16(std::vector<int16_t>(100, 20000)));
    ASSERT_TRUE(aBuffer);
    ASSERT_TRUE(aBuffer->SetVolume(-600));
    ASSERT_TRUE(aBuffer->SetPan(2000));
    aBuffer->Play(false);
    std::vector<int16_t> anOut = Render(aMixer, 4);
    // 20000 times a gain of at most 65536 stays below 2^31, so the int32 product cannot overflow.
    EXPECT_EQ(anOut[0], (20000 * LevelToGain(-2600)) >> 16);
    EXPECT_EQ(anOut[1], (20000 * LevelToGain(-600)) >> 16);
}

// Refused values return false and leave the stored value unchanged: pan stays 8000 after 13000 is
// refused, and volume stays 0. Frequency accepts 100 to 100000, or 0 to go back to the format's
// own rate.
TEST(Mixer, SettersRefuseValuesOutOfRange)
{
    Mixer aMixer;
    auto aBuffer = SoundBuffer::Create(aMixer, Format(1, 16, 22050), Bytes16(std::vector<int16_t>(10, 1)));
    ASSERT_TRUE(aBuffer);
    ASSERT_TRUE(aBuffer->SetPan(8000));
    EXPECT_FALSE(aBuffer->SetPan(13000));
    EXPECT_EQ(aBuffer->GetPan(), 8000);
    EXPECT_FALSE(aBuffer->SetVolume(1));
    EXPECT_FALSE(aBuffer->SetVolume(-10001));
    EXPECT_EQ(aBuffer->GetVolume(), 0);
    EXPECT_FALSE(aBuffer->SetFrequency(99));
    EXPECT_FALSE(aBuffer->SetFrequency(100001));
    EXPECT_TRUE(aBuffer->SetFrequency(100000));
    EXPECT_TRUE(aBuffer->SetFrequency(0)); // back to the samples' own rate
    EXPECT_EQ(aBuffer->GetFrequency(), 22050u);
}

// A 22050 Hz ramp of steps of 1000, played at the mixer rate, gives two output frames per source
// frame, interpolated linearly: output i sits at source position i / 2, so it reads i * 500 up to
// frame 14 (7000).
TEST(Mixer, HalfRateInterpolatesBetweenFrames)
{
    Mixer aMixer;
    std::vector<int16_t> aRamp;
    for (int i = 0; i < 8; i++)
        aRamp.push_back(static_cast<int16_t>(i * 1000));
    auto aBuffer = SoundBuffer::Create(aMixer, Format(1, 16, 22050), Bytes16(aRamp));
    ASSERT_TRUE(aBuffer);
    aBuffer->Play(false);
    std::vector<int16_t> anOut = Render(aMixer, 20);
    // Frame 7 is the last: the half step after it repeats it, then the voice ends.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(anOut[2 * size_t(i)], std::min(i, 14) * 500) << i;
    // Output frame 16 would sit at source position 8, past the last frame, so the voice has
    // already ended.
    EXPECT_EQ(anOut[2 * 16], 0);
    EXPECT_FALSE(aBuffer->IsPlaying());
}

// The source position advances by a fixed-point step of (rate << 32) / kMixerRate per output
// frame, truncated once. After N output frames it must equal (N * step) >> 32 however N is split
// across Render calls, for every rate from the lowest accepted to the highest.
TEST(Mixer, FixedPointPositionDoesNotDrift)
{
    const uint32_t kRates[] = {100, 8000, 11025, 22050, 32000, 44099, 48000, 96000, 100000};
    for (uint32_t aRate : kRates)
    {
        SCOPED_TRACE(aRate);
        Mixer aMixer;
        // Three million zero samples outlast the 12454 output frames at every listed rate, so the
        // voice never ends and the position keeps counting.
        auto aBuffer = SoundBuffer::Create(aMixer, Format(1, 16, aRate), Bytes16(std::vector<int16_t>(3000000, 0)));
        ASSERT_TRUE(aBuffer);
        aBuffer->Play(false);
        std::vector<int16_t> anOut(2 * 1000);
        uint64_t aRendered = 0;
        for (int aPass = 0; aPass < 13; aPass++)
        {
            // The calls render 1000, 993, 986 and so on down to 916 frames, 12454 in total, so the
            // fractional carry crosses uneven block boundaries.
            aMixer.Render(anOut.data(), 1000 - aPass * 7); // uneven calls
            aRendered += 1000 - aPass * 7;
        }
        uint64_t anExpected = (aRendered * ((uint64_t(aRate) << 32) / kMixerRate)) >> 32;
        // GetPosition counts bytes, two for each 16-bit mono frame.
        EXPECT_EQ(aBuffer->GetPosition(), anExpected * 2);
    }
}

// A looping voice of three frames over ten output frames gives 100, 200, 300, 100 and so on. After
// frame 9 it stands at frame 10 % 3 = 1, which is byte 2; Stop ends playback and rewinds to 0.
TEST(Mixer, LoopingWrapsAndOneShotEnds)
{
    Mixer aMixer;
    auto aLoop = SoundBuffer::Create(aMixer, Format(1, 16, kMixerRate), Bytes16({100, 200, 300}));
    ASSERT_TRUE(aLoop);
    aLoop->Play(true);
    std::vector<int16_t> anOut = Render(aMixer, 10);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(anOut[2 * size_t(i)], (i % 3 + 1) * 100);
    EXPECT_TRUE(aLoop->IsPlaying());
    EXPECT_EQ(aLoop->GetPosition(), 2u); // frame 1 of the next pass
    aLoop->Stop();
    EXPECT_FALSE(aLoop->IsPlaying());
    EXPECT_EQ(aLoop->GetPosition(), 0u);
}

// Voices are summed at full width and clamped to 16 bits once: 30000 + 30000 gives 32767, -60000
// gives -32768, and 20000 - 25000 gives -5000.
TEST(Mixer, SumIsClampedOnce)
{
    Mixer aMixer;
    auto a = SoundBuffer::Create(aMixer, Format(1, 16, kMixerRate), Bytes16({30000, -30000, 20000}));
    auto b = SoundBuffer::Create(aMixer, Format(1, 16, kMixerRate), Bytes16({30000, -30000, -25000}));
    ASSERT_TRUE(a && b);
    a->Play(false);
    b->Play(false);
    std::vector<int16_t> anOut = Render(aMixer, 3);
    EXPECT_EQ(anOut[0], 32767);
    EXPECT_EQ(anOut[2], -32768);
    EXPECT_EQ(anOut[4], -5000); // summed before clamping, not clamped per voice
}

// The output level runs on a scale where 65535 is full; 32767 turns 30000 into 30000 * 32767 /
// 65535 = 14999, truncated by integer division.
TEST(Mixer, OutputLevelScalesTheMix)
{
    Mixer aMixer;
    auto a = SoundBuffer::Create(aMixer, Format(1, 16, kMixerRate), Bytes16({30000}));
    ASSERT_TRUE(a);
    aMixer.SetOutputLevel(32767);
    a->Play(false);
    std::vector<int16_t> anOut = Render(aMixer, 1);
    EXPECT_EQ(anOut[0], int64_t(30000) * 32767 / 65535);
}

// A duplicate points at the same sample storage and starts with the source's volume. Its volume,
// position and playback are its own, and it keeps the shared samples alive after the source buffer
// is destroyed.
TEST(Mixer, DuplicatesShareSamplesAndPlayApart)
{
    Mixer aMixer;
    auto aSource = SoundBuffer::Create(aMixer, Format(1, 16, kMixerRate), Bytes16({1000, 2000, 3000, 4000}));
    ASSERT_TRUE(aSource);
    aSource->SetVolume(-600);
    auto aCopy = aSource->Duplicate();
    ASSERT_TRUE(aCopy);
    EXPECT_EQ(aCopy->GetSamples(), aSource->GetSamples());
    EXPECT_EQ(aCopy->GetVolume(), -600);
    aCopy->SetVolume(0);
    // Positions are in bytes; byte 4 of a 16-bit mono buffer is frame 2, so the copy plays 3000,
    // 4000 and then silence.
    aCopy->SetPosition(4); // frame 2
    aCopy->Play(false);
    aSource.reset(); // the copy keeps the samples alive
    std::vector<int16_t> anOut = Render(aMixer, 3);
    EXPECT_EQ(anOut[0], 3000);
    EXPECT_EQ(anOut[2], 4000);
    EXPECT_EQ(anOut[4], 0);
}

// A mixer built with 2 voices hands one voice to each buffer, created or duplicated, so a third
// request of either kind fails. Destroying a playing buffer stops it and returns its voice, and
// the pool can then serve a new duplicate.
TEST(Mixer, VoicePoolRunsOutAndRefills)
{
    Mixer aMixer(2);
    auto a = SoundBuffer::Create(aMixer, Format(1, 16, kMixerRate), Bytes16({1}));
    auto b = a ? a->Duplicate() : nullptr;
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->Duplicate());
    EXPECT_FALSE(SoundBuffer::Create(aMixer, Format(1, 16, kMixerRate), Bytes16({1})));
    b->Play(true);
    b.reset(); // a playing buffer that goes detaches its voice
    EXPECT_EQ(aMixer.CountPlayingVoices(), 0);
    EXPECT_TRUE(a->Duplicate());
}

TEST(Mixer, UnplayableFormatsGiveNoBuffer)
{
    Mixer aMixer;
    // Only 1 or 2 channels, 8 or 16 bits and rates from 100 to 100000 are accepted, and the data
    // must hold at least one whole frame: 3 bytes fall short of the 4 bytes of one 16-bit stereo
    // frame.
    EXPECT_FALSE(SoundBuffer::Create(aMixer, Format(3, 16, 22050), Bytes16({1, 2, 3})));
    EXPECT_FALSE(SoundBuffer::Create(aMixer, Format(1, 24, 22050), Bytes16({1, 2, 3})));
    EXPECT_FALSE(SoundBuffer::Create(aMixer, Format(1, 16, 99), Bytes16({1, 2, 3})));
    EXPECT_FALSE(SoundBuffer::Create(aMixer, Format(1, 16, 100001), Bytes16({1, 2, 3})));
    EXPECT_FALSE(SoundBuffer::Create(aMixer, Format(2, 16, 22050), {1, 2, 3})); // less than one frame
    // The smallest buffer accepted is a single 8-bit mono byte at the lowest rate.
    EXPECT_TRUE(SoundBuffer::Create(aMixer, Format(1, 8, 100), {1}));
}
