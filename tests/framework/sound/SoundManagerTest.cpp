// The sound manager and its instances: ids, channels, the volume, pan and
// pitch conversions, silent running, and mixed output pulled from the mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SoundTestSupport.h"
#include "framework/sound/DSoundInstance.h"
#include "framework/sound/DSoundManager.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundBuffer.h"

using namespace Vorn;
using namespace SoundTest;

namespace
{

class SoundManagerTest : public testing::Test
{
protected:
    // Writes a one-channel 16-bit WAV named theName.wav into the scratch folder. The default four
    // samples at 22050 Hz give each test a short sound that ends quickly.
    void WriteWav(const std::string& theName, uint32_t theRate = 22050,
                  const std::vector<int16_t>& theSamples = {100, 200, 300, 400})
    {
        mFolder.Write(theName + ".wav", Wav16(1, theRate, theSamples));
    }
    // Renders theFrames frames from the mixer as interleaved stereo, two int16 values per frame.
    // Frame i sits at index 2i (left) and 2i+1 (right).
    std::vector<int16_t> Pull(int theFrames)
    {
        std::vector<int16_t> anOut(size_t(theFrames) * 2);
        mMixer.Render(anOut.data(), theFrames);
        return anOut;
    }
    // Casts down to reach DSoundInstance accessors such as GetBuffer, and gives null whenever
    // CreateInstance does.
    DSoundInstance* Instance(int theId) { return static_cast<DSoundInstance*>(mManager.CreateInstance(theId)); }

    ProgramFolder mFolder;
    Platform::Mixer mMixer;
    // Declared after mMixer, so the mixer is built before the manager that takes it and is
    // destroyed after it.
    DSoundManager mManager{mMixer, false};
};

} // namespace

// Pins VolumeToAttenuation at its edges. 1.0 gives 0, and 1.5 gives the positive 376. NaN and
// anything at or below 0 give -10000, while infinity gives 10000.
TEST(VolumeToAttenuation, Table)
{
    struct Row
    {
        double mVolume;
        int mResult;
    } const kRows[] = {{1.0, 0},       {0.5, -605},  {0.0433, -1999}, {0.04, -10000}, {0.0, -10000},
                       {-1.0, -10000}, {1.5, 376}, {std::numeric_limits<double>::quiet_NaN(), -10000},
                       {std::numeric_limits<double>::infinity(), 10000}, {0.0432, -2000}, {0.043, -10000}};
    // The rows from 0.0433 to 0.043 show the result passing -1999 and -2000 and then dropping
    // straight to -10000 instead of going lower.
    for (const Row& aRow : kRows)
        EXPECT_EQ(VolumeToAttenuation(aRow.mVolume), aRow.mResult) << aRow.mVolume;
}

// LoadSoundByName hands out ids from 255 downward. For a name already loaded it returns the
// existing id without reading the file again.
TEST_F(SoundManagerTest, IdsAreGivenFromTheTopAndReused)
{
    WriteWav("a");
    WriteWav("b");
    WriteWav("c");
    WriteWav("A");
    EXPECT_TRUE(mManager.IsInitialized());
    EXPECT_EQ(mManager.LoadSoundByName("a"), 255);
    EXPECT_EQ(mManager.LoadSoundByName("b"), 254);
    EXPECT_EQ(mManager.LoadSoundByName("A"), 253); // names are case-sensitive
    mFolder.Write("a.wav", "gone");
    EXPECT_EQ(mManager.LoadSoundByName("a"), 255); // not read again
    EXPECT_EQ(mManager.CountLoadedSounds(), 3);
    // FindFreeId answers the lowest free id: with 253 to 255 taken it gives 0.
    EXPECT_EQ(mManager.FindFreeId(), 0);
    // A released id loses its name and is the next id LoadSoundByName gives, here 254 again for
    // "c".
    mManager.ReleaseSound(254);
    EXPECT_EQ(mManager.GetSoundName(254), "");
    EXPECT_EQ(mManager.LoadSoundByName("c"), 254);
    mManager.ReleaseSound(256); // ignored
    mManager.ReleaseSound(-1);
    EXPECT_EQ(mManager.CountLoadedSounds(), 3);
}

// Fills every id by number through LoadSound. After that, a known name is still found, while a new
// name gets -1.
TEST_F(SoundManagerTest, AllIdsTaken)
{
    WriteWav("s");
    for (int i = 0; i < kMaxSoundIds; i++)
        ASSERT_TRUE(mManager.LoadSound(i, "s"));
    EXPECT_EQ(mManager.CountLoadedSounds(), kMaxSoundIds);
    EXPECT_EQ(mManager.FindFreeId(), -1);
    EXPECT_EQ(mManager.LoadSoundByName("t"), -1);
    EXPECT_EQ(mManager.LoadSoundByName("s"), 0); // the first id under that name
    // 256 lies outside the id range, so LoadSound refuses it even with a valid file.
    EXPECT_FALSE(mManager.LoadSound(256, "s"));
}

// A failed load still records its name on the id it tried. A second LoadSoundByName of that name
// therefore returns 255, although no sound stands behind it and CreateInstance(255) gives null.
TEST_F(SoundManagerTest, MissingSoundKeepsItsNameUntilTheIdIsTaken)
{
    WriteWav("there");
    EXPECT_EQ(mManager.LoadSoundByName("missing"), -1);
    EXPECT_EQ(mManager.GetSoundName(255), "missing");
    EXPECT_EQ(mManager.LoadSoundByName("missing"), 255); // the recorded name
    EXPECT_EQ(mManager.CreateInstance(255), nullptr);
    EXPECT_EQ(mManager.LoadSoundByName("there"), 255); // takes the free id over
    EXPECT_EQ(mManager.LoadSoundByName("missing"), -1); // tried again in the next free id
    EXPECT_EQ(mManager.GetSoundName(254), "missing");
    // An empty name matches id 0 while it was never loaded.
    EXPECT_EQ(mManager.LoadSoundByName(""), 0);
    EXPECT_EQ(mManager.CountLoadedSounds(), 1);
}

// Each instance holds a channel until it is released. Once kMaxSoundChannels are held,
// CreateInstance gives null, and ids outside 0 to 255 give null at any time.
TEST_F(SoundManagerTest, ThirtyTwoChannels)
{
    WriteWav("s");
    int anId = mManager.LoadSoundByName("s");
    ASSERT_EQ(anId, 255);
    EXPECT_EQ(mManager.CreateInstance(256), nullptr);
    EXPECT_EQ(mManager.CreateInstance(-1), nullptr);
    std::vector<SoundInstance*> aHeld;
    for (int i = 0; i < kMaxSoundChannels; i++)
    {
        aHeld.push_back(mManager.CreateInstance(anId));
        ASSERT_NE(aHeld.back(), nullptr) << i;
    }
    EXPECT_EQ(mManager.CreateInstance(anId), nullptr);
    // Releasing one held instance frees exactly one channel, which the next CreateInstance takes
    // again.
    aHeld[7]->Release();
    EXPECT_NE(mManager.CreateInstance(anId), nullptr); // the released channel, at once
    EXPECT_EQ(mManager.CreateInstance(anId), nullptr);
}

// Play(false, true) starts a non-looping, auto-released copy. Its channel returns to the pool once
// the mixer has played the copy to its end.
TEST_F(SoundManagerTest, FinishedOneShotsFreeTheirChannels)
{
    WriteWav("s");
    int anId = mManager.LoadSoundByName("s");
    for (int i = 0; i < kMaxSoundChannels; i++)
        ASSERT_TRUE(mManager.CreateInstance(anId)->Play(false, true));
    EXPECT_EQ(mManager.CreateInstance(anId), nullptr);
    Pull(16); // every copy plays its 4 frames to the end
    EXPECT_NE(mManager.CreateInstance(anId), nullptr);
}

// aSmall is built with 2 instead of the default, and after the load only one instance can be
// created.
TEST_F(SoundManagerTest, NoVoiceForTheDuplicateGivesNoInstance)
{
    Platform::Mixer aSmall(2);
    DSoundManager aManager(aSmall, false);
    WriteWav("s");
    int anId = aManager.LoadSoundByName("s"); // voice 1: the sound itself
    ASSERT_EQ(anId, 255);
    EXPECT_NE(aManager.CreateInstance(anId), nullptr);
    EXPECT_EQ(aManager.CreateInstance(anId), nullptr);
}

// Follows each instance setting down to its platform buffer. Volume ends as an attenuation that
// also reflects the master volume, pan adds the base pan, and pitch scales the sound's own rate.
TEST_F(SoundManagerTest, InstanceVolumePanAndPitch)
{
    WriteWav("s");
    int anId = mManager.LoadSoundByName("s");
    DSoundInstance* anInstance = Instance(anId);
    ASSERT_NE(anInstance, nullptr);
    Platform::SoundBuffer* aBuffer = anInstance->GetBuffer();
    anInstance->SetVolume(0.5);
    EXPECT_EQ(aBuffer->GetVolume(), -605);
    EXPECT_DOUBLE_EQ(anInstance->GetVolume(), 0.5);
    anInstance->SetVolume(0.04);
    EXPECT_EQ(aBuffer->GetVolume(), -10000);
    anInstance->SetVolume(1.0);
    // With the instance at 1.0, a master volume of 0.5 gives the same -605 that an instance volume
    // of 0.5 gave.
    mManager.SetMasterVolume(0.5); // re-applied to live channels
    EXPECT_EQ(aBuffer->GetVolume(), -605);
    mManager.SetMasterVolume(1.0);

    // Base pan and instance pan are summed: 8000 + 0 gives 8000, and 8000 - 3000 gives 5000.
    anInstance->SetBasePan(8000);
    EXPECT_EQ(aBuffer->GetPan(), 8000);
    anInstance->SetPan(5000); // 13000 is refused: the previous pan stays
    EXPECT_EQ(aBuffer->GetPan(), 8000);
    anInstance->SetPan(-3000);
    EXPECT_EQ(aBuffer->GetPan(), 5000);
    // Two pans whose 32-bit sum would wrap to -2 are refused like 13000.
    anInstance->SetBasePan(std::numeric_limits<int>::max());
    anInstance->SetPan(std::numeric_limits<int>::max());
    EXPECT_EQ(aBuffer->GetPan(), 5000);
    anInstance->SetBasePan(8000);

    struct Row
    {
        double mSemitones;
        uint32_t mFrequency;
    } const kRows[] = {{12, 44100}, {1, 23361}, {-100, 100}, {100, 100000}, {0, 22050},
                       {std::numeric_limits<double>::quiet_NaN(), 22050}};
    // Semitones scale the file's 22050 Hz rate. +12 doubles it to 44100 and +1 gives 23361, while
    // -100 and +100 are clamped to 100 and 100000. Both 0 and NaN leave the base rate.
    for (const Row& aRow : kRows)
    {
        anInstance->AdjustPitch(aRow.mSemitones);
        EXPECT_EQ(aBuffer->GetFrequency(), aRow.mFrequency) << aRow.mSemitones;
    }
}

// The id's base volume and pan are copied into each instance when it is created, and ids outside
// the table report false.
TEST_F(SoundManagerTest, BaseVolumeAndPanOfTheIdReachNewInstances)
{
    WriteWav("s");
    int anId = mManager.LoadSoundByName("s");
    EXPECT_TRUE(mManager.SetBaseVolume(anId, 0.5));
    EXPECT_TRUE(mManager.SetBasePan(anId, -2000));
    EXPECT_FALSE(mManager.SetBaseVolume(256, 0.5));
    EXPECT_FALSE(mManager.SetBasePan(256, 1));
    DSoundInstance* anInstance = Instance(anId);
    EXPECT_EQ(anInstance->GetBuffer()->GetVolume(), -605);
    EXPECT_EQ(anInstance->GetBuffer()->GetPan(), -2000);
}

TEST_F(SoundManagerTest, PlayStopAndRelease)
{
    // 1000 samples at 44100 Hz are long enough that the instance is still playing after 300
    // frames.
    WriteWav("s", 44100, std::vector<int16_t>(1000, 50));
    int anId = mManager.LoadSoundByName("s");
    DSoundInstance* anInstance = Instance(anId);
    EXPECT_FALSE(anInstance->IsPlaying()); // before the first Play
    ASSERT_TRUE(anInstance->Play(false, true));
    Pull(300);
    // After 300 frames the buffer position is 600, so the restart below shows as a return to 0.
    EXPECT_EQ(anInstance->GetBuffer()->GetPosition(), 600u);
    anInstance->Play(false, true); // restarts from 0
    EXPECT_EQ(anInstance->GetBuffer()->GetPosition(), 0u);
    EXPECT_TRUE(anInstance->IsPlaying());

    mManager.StopAll(); // keeps auto-release: a stopped one-shot is reaped
    EXPECT_FALSE(anInstance->IsPlaying());
    EXPECT_TRUE(anInstance->IsAutoRelease());
    EXPECT_TRUE(anInstance->IsReleased());

    DSoundInstance* aKept = Instance(anId);
    aKept->Play(false, true);
    aKept->Stop(); // turns auto-release off: the caller keeps it
    EXPECT_FALSE(aKept->IsReleased());
    aKept->Release();
    EXPECT_TRUE(aKept->IsReleased());
}

// A mono sound at full volume passes through unchanged and appears on both output channels.
TEST_F(SoundManagerTest, MixedOutputOfAnInstance)
{
    std::vector<int16_t> aSamples = {1000, -2000, 3000, -4000, 5000};
    WriteWav("s", 44100, aSamples);
    int anId = mManager.LoadSoundByName("s");
    SoundInstance* anInstance = mManager.CreateInstance(anId);
    anInstance->Play(false, true);
    std::vector<int16_t> anOut = Pull(6);
    for (size_t i = 0; i < aSamples.size(); i++)
    {
        EXPECT_EQ(anOut[2 * i], aSamples[i]);
        EXPECT_EQ(anOut[2 * i + 1], aSamples[i]);
    }
    // Index 10 is the left value of frame 5, which lies past the five samples, so it is silent.
    EXPECT_EQ(anOut[10], 0);

    mManager.SetMasterVolume(0.5);
    anInstance = mManager.CreateInstance(anId);
    // Pan 10000 silences the left channel. The right channel gets the sample scaled by the master
    // volume's gain, a factor with 16 fractional bits from LevelToGain(-605).
    anInstance->SetPan(10000);
    anInstance->Play(false, true);
    anOut = Pull(1);
    EXPECT_EQ(anOut[0], 0);
    EXPECT_EQ(anOut[1], (1000 * Platform::LevelToGain(-605)) >> 16);
}

TEST_F(SoundManagerTest, LoopingInstanceKeepsPlaying)
{
    WriteWav("loop", 44100, {7, 8});
    SoundInstance* anInstance = mManager.CreateInstance(mManager.LoadSoundByName("loop"));
    anInstance->Play(true, false);
    std::vector<int16_t> anOut = Pull(5);
    // Frame 4 of a looping two-sample sound wraps to sample 0, so the left value at index 8 is 7
    // again.
    EXPECT_EQ(anOut[8], 7);
    EXPECT_TRUE(anInstance->IsPlaying());
    EXPECT_FALSE(anInstance->IsReleased());
}

TEST_F(SoundManagerTest, ReleasingAPlayingSoundKeepsItsCopiesWhole)
{
    WriteWav("s", 44100, {9, 9, 9, 9});
    int anId = mManager.LoadSoundByName("s");
    SoundInstance* anInstance = mManager.CreateInstance(anId);
    anInstance->Play(false, false);
    // ReleaseAllSounds empties the id table, but a copy that is already playing keeps sounding.
    // Only ReleaseAllChannels silences it.
    mManager.ReleaseAllSounds();
    EXPECT_EQ(mManager.CountLoadedSounds(), 0);
    EXPECT_EQ(Pull(1)[0], 9);
    mManager.ReleaseAllChannels();
    EXPECT_EQ(Pull(1)[0], 0);
}

TEST_F(SoundManagerTest, MixerVolume)
{
    // 0.5 × 65535 = 32767.5 is stored as 32767, so GetMixerVolume reads back 32767 / 65535 rather
    // than exactly 0.5.
    mManager.SetMixerVolume(0.5);
    EXPECT_EQ(mMixer.GetOutputLevel(), 32767);
    EXPECT_DOUBLE_EQ(mManager.GetMixerVolume(), 32767 / 65535.0);
    mManager.SetMixerVolume(1.0);
    EXPECT_DOUBLE_EQ(mManager.GetMixerVolume(), 1.0);
}

// Built with no window, the manager stays uninitialized. LoadSound accepts any in-range id without
// loading, LoadSoundByName answers 255 for every name while counting nothing, and instances exist
// but never play.
TEST(SilentSoundManager, LoadsNothingAndPlaysSilently)
{
    DSoundManager aManager(static_cast<Window*>(nullptr), false);
    EXPECT_FALSE(aManager.IsInitialized());
    EXPECT_TRUE(aManager.LoadSound(3, "anything"));
    EXPECT_FALSE(aManager.LoadSound(256, "anything"));
    EXPECT_EQ(aManager.LoadSoundByName("one"), 255);
    EXPECT_EQ(aManager.LoadSoundByName("two"), 255);
    EXPECT_EQ(aManager.CountLoadedSounds(), 0);
    SoundInstance* anInstance = aManager.CreateInstance(17);
    ASSERT_NE(anInstance, nullptr);
    EXPECT_FALSE(anInstance->Play(false, true));
    EXPECT_FALSE(anInstance->IsPlaying());
    EXPECT_TRUE(anInstance->IsReleased()); // released at the first question after Play
    EXPECT_DOUBLE_EQ(aManager.GetMixerVolume(), 0.0);
}
