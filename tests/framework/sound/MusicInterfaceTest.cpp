// The music player: loading, fades step by step with the game's rates,
// song and master volumes as the streams get them, pause and resume.
#include <gtest/gtest.h>

#include "framework/sound/AudiereMusicInterface.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MusicStream.h"
#include "support/TestSupport.h"

using namespace Vorn;

namespace
{

// Every test loads this one fixture, under whatever id the test picks.
const std::string kSong = VornTest::Fixture("sounds/chime_stereo_44100.ogg");

class MusicTest : public testing::Test
{
protected:
    // StreamVolume reads the float the stream was actually given, while SongVolume reads the song
    // record's own double; comparing the two shows how song volume and master combine. Both need a
    // song already loaded under the id.
    float StreamVolume(int theId) { return mMusic.GetSong(theId)->mStream->GetVolume(); }
    double SongVolume(int theId) { return mMusic.GetSong(theId)->mVolume; }

    // Declared before mMusic so it is constructed first, since mMusic is built from it.
    Platform::Mixer mMixer;
    AudiereMusicInterface mMusic{mMixer};
};

} // namespace

// The plain MusicInterface has no backend: loading fails, and nothing reports being loaded or
// playing.
TEST(SilentMusic, DoesNothing)
{
    MusicInterface aSilent;
    EXPECT_FALSE(aSilent.LoadMusic(0, kSong));
    EXPECT_FALSE(aSilent.IsLoaded(0));
    EXPECT_FALSE(aSilent.IsPlaying(0));
}

TEST_F(MusicTest, LoadingAndUnknownIds)
{
    // The master starts at 0.5, which later expectations such as the 0.5f stream volume rely on.
    EXPECT_DOUBLE_EQ(mMusic.GetVolume(), 0.5);
    ASSERT_TRUE(mMusic.LoadMusic(3, kSong));
    EXPECT_TRUE(mMusic.IsLoaded(3));
    mMusic.SetSongVolume(3, 0.3);
    EXPECT_FALSE(mMusic.LoadMusic(3, "no/such/song.ogg")); // the earlier song stays
    EXPECT_DOUBLE_EQ(SongVolume(3), 0.3);
    // A successful reload replaces the record, so the 0.3 set above resets to 0.0.
    ASSERT_TRUE(mMusic.LoadMusic(3, kSong)); // a fresh record
    EXPECT_DOUBLE_EQ(SongVolume(3), 0.0);
    // Unknown ids are ignored.
    mMusic.PlayMusic(9);
    mMusic.FadeIn(9);
    mMusic.Update();
    EXPECT_FALSE(mMusic.IsPlaying(9));
    mMusic.UnloadMusic(3);
    EXPECT_FALSE(mMusic.IsLoaded(3));
}

TEST_F(MusicTest, FadeInRisesByTheStepToTheMaximum)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, kSong));
    mMusic.SetVolume(1.0);
    // With a step of 0.002 per Update, rising from 0 to 1.0 takes 500 steps. One more is allowed
    // for the step that reaches the maximum and ends the fade.
    mMusic.FadeIn(1, 0, 0.002);
    mMusic.PlayMusic(1, 0); // as the game does: volume x master = 0 for a new song
    EXPECT_TRUE(mMusic.IsPlaying(1));
    EXPECT_EQ(StreamVolume(1), 0.0f);
    int aSteps = 0;
    // The 1000-step cap turns a fade that never ends into a failed count instead of a hang.
    while (mMusic.GetSong(1)->mFadeState == 1 && aSteps < 1000)
    {
        double aBefore = SongVolume(1);
        mMusic.Update();
        aSteps++;
        // The step size is checked only while still fading, because the last step stops at the
        // maximum and may be shorter.
        if (mMusic.GetSong(1)->mFadeState == 1)
        {
            ASSERT_NEAR(SongVolume(1) - aBefore, 0.002, 1e-12) << aSteps;
        }
        // With the master at 1.0, the stream volume must equal the song volume exactly.
        ASSERT_EQ(StreamVolume(1), float(SongVolume(1)));
    }
    EXPECT_GE(aSteps, 500);
    EXPECT_LE(aSteps, 501);
    EXPECT_EQ(SongVolume(1), 1.0);
    mMusic.Update(); // no fade: untouched
    EXPECT_EQ(SongVolume(1), 1.0);
}

TEST_F(MusicTest, FadeOutFallsAndStopsAtTheFirstStepBelowZero)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, kSong));
    mMusic.SetSongVolume(1, 1.0);
    mMusic.PlayMusic(1);
    // With a step of 0.004, falling from 1.0 takes 250 steps, plus at most one that goes below
    // zero. That step stops the song, leaves the volume at 0.0 and clears the fade state.
    mMusic.FadeOut(1, true, 0.004);
    int aSteps = 0;
    while (mMusic.IsPlaying(1) && aSteps < 1000)
    {
        mMusic.Update();
        aSteps++;
    }
    EXPECT_GE(aSteps, 250);
    EXPECT_LE(aSteps, 251);
    EXPECT_EQ(SongVolume(1), 0.0);
    EXPECT_EQ(mMusic.GetSong(1)->mFadeState, 0);

    // Without stopping: silent but still playing.
    mMusic.SetSongVolume(1, 0.01);
    mMusic.PlayMusic(1);
    // With stop false, 0.01 falls 0.006, then 0.002, then below zero on the third of the five
    // updates. The stream ends at volume 0 but keeps playing.
    mMusic.FadeOut(1, false, 0.004);
    for (int i = 0; i < 5; i++)
        mMusic.Update();
    EXPECT_TRUE(mMusic.IsPlaying(1));
    EXPECT_EQ(StreamVolume(1), 0.0f);
}

TEST_F(MusicTest, FadeInOfASongLeftAtFullIsSilentForOneStep)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, kSong));
    mMusic.SetSongVolume(1, 1.0);
    // FadeIn silences the stream at once. The song is already at its maximum, so the first Update
    // ends the fade.
    mMusic.FadeIn(1, 0, 0.002);
    EXPECT_EQ(StreamVolume(1), 0.0f);
    mMusic.Update();
    EXPECT_EQ(StreamVolume(1), 0.5f); // full song volume x master 0.5
    EXPECT_EQ(mMusic.GetSong(1)->mFadeState, 0);
}

TEST_F(MusicTest, SongVolumeMaximumAndMaster)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, kSong));
    ASSERT_TRUE(mMusic.LoadMusic(2, kSong));
    // Song volumes are clamped to that song's mMaxVolume, which defaults to 1.0: 2.0 becomes 1.0,
    // and with a maximum of 0.25, 0.9 becomes 0.25.
    mMusic.SetSongVolume(1, 2.0);
    EXPECT_EQ(SongVolume(1), 1.0);
    mMusic.SetSongVolume(1, 0.3);
    EXPECT_EQ(SongVolume(1), 0.3);
    mMusic.SetSongMaxVolume(2, 0.25);
    EXPECT_EQ(mMusic.GetSong(1)->mMaxVolume, 1.0);
    EXPECT_EQ(mMusic.GetSong(2)->mMaxVolume, 0.25);
    mMusic.SetSongVolume(2, 0.9);
    EXPECT_EQ(SongVolume(2), 0.25);

    mMusic.SetVolume(1.0);
    mMusic.SetSongVolume(1, 1.0);
    mMusic.SetSongMaxVolume(2, 1.0);
    mMusic.SetSongVolume(2, 1.0);
    mMusic.PlayMusic(1);
    mMusic.SetVolume(0.5); // only the playing stream follows
    EXPECT_EQ(StreamVolume(1), 0.5f);
    EXPECT_EQ(StreamVolume(2), 1.0f);
}

TEST_F(MusicTest, PauseAndResume)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, kSong));
    mMusic.ResumeMusic(1); // not paused: nothing happens
    EXPECT_FALSE(mMusic.IsPlaying(1));
    mMusic.PlayMusic(1);
    std::vector<int16_t> anOut(2 * 1000);
    // Rendering 1000 stereo frames advances the stream to position 1000. Pausing records that
    // position, and resuming puts the stream back there.
    mMixer.Render(anOut.data(), 1000);
    mMusic.PauseMusic(1);
    EXPECT_FALSE(mMusic.IsPlaying(1));
    EXPECT_EQ(mMusic.GetSong(1)->mPausedPosition, 1000.0);
    mMusic.ResumeMusic(1);
    EXPECT_TRUE(mMusic.IsPlaying(1));
    EXPECT_EQ(mMusic.GetSong(1)->mStream->GetPosition(), 1000);
    mMusic.StopAllMusic();
    EXPECT_FALSE(mMusic.IsPlaying(1));
}

TEST_F(MusicTest, MixedOutputFollowsTheVolumes)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, kSong));
    mMusic.SetVolume(1.0);
    mMusic.SetSongVolume(1, 1.0);
    mMusic.PlayMusic(1);
    std::vector<int16_t> aFull(2 * 600);
    mMixer.Render(aFull.data(), 600);
    mMusic.PlayMusic(1, 0);
    mMusic.SetVolume(0.5);
    std::vector<int16_t> aHalf(2 * 600);
    mMixer.Render(aHalf.data(), 600);
    for (size_t i = 0; i < aFull.size(); i++)
        ASSERT_EQ(aHalf[i], (int32_t(aFull[i]) * 32768) >> 16) << i;
}
