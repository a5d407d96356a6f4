// Volumes, mute counts and sounds by id of the application, with the sound
// manager and music player playing into a mixer the test pulls from.
#include <gtest/gtest.h>

#include <fstream>

#include "AppTestSupport.h"
#include "framework/sound/AudiereMusicInterface.h"
#include "framework/sound/DSoundManager.h"
#include "platform/audio/Mixer.h"
#include "support/ScratchFolder.h"
#include "support/TestSupport.h"

using namespace Vorn;

namespace
{

// Each test starts with both players attached to the application, the effects volume at 0.8 and
// the music volume at 0.6; both players render into mMixer, so a test reads the sound back by
// rendering it.
class AppSoundTest : public testing::Test
{
protected:
    AppSoundTest()
    {
        mSound = new DSoundManager(mMixer, false);
        mMusic = new AudiereMusicInterface(mMixer);
        mApp.mSoundManager = mSound;
        mApp.mMusicInterface = mMusic;
        // The volumes are set only after the players are attached, so the players already report
        // 0.8 and 0.6 when a test begins.
        mApp.SetSfxVolume(0.8);
        mApp.SetMusicVolume(0.6);
    }

    Platform::Mixer mMixer; // outlives the application, which deletes both players
    VornTest::LoopApp mApp;
    DSoundManager* mSound;
    AudiereMusicInterface* mMusic;
};

} // namespace

TEST_F(AppSoundTest, PlayersMuteSurvivesFocusChanges)
{
    EXPECT_DOUBLE_EQ(mSound->GetMasterVolume(), 0.8);
    EXPECT_FLOAT_EQ(float(mMusic->GetVolume()), 0.6f);
    mApp.Mute(false);          // the player's
    mApp.Mute(true);           // focus lost
    mApp.Unmute(true);         // focus back
    // Two mutes and one unmute leave the count at one, so the player's own mute still holds after
    // focus returns.
    EXPECT_TRUE(mApp.IsMuted());
    EXPECT_EQ(mSound->GetMasterVolume(), 0.0);
    EXPECT_EQ(mMusic->GetVolume(), 0.0);
    EXPECT_DOUBLE_EQ(mApp.GetSfxVolume(), 0.8); // the options still show the choice
    EXPECT_DOUBLE_EQ(mApp.GetMusicVolume(), 0.6);
    mApp.Unmute(false);
    EXPECT_FALSE(mApp.IsMuted());
    EXPECT_DOUBLE_EQ(mSound->GetMasterVolume(), 0.8);
    EXPECT_FLOAT_EQ(float(mMusic->GetVolume()), 0.6f);
}

TEST_F(AppSoundTest, UnmuteAtZeroAndVolumesSetWhileMuted)
{
    // An unmute with nothing muted leaves the count at zero rather than below it, so the single
    // mute that follows still silences both players.
    mApp.Unmute(false);
    EXPECT_EQ(mApp.mMuteCount, 0);
    EXPECT_DOUBLE_EQ(mSound->GetMasterVolume(), 0.8);
    mApp.Mute(false);
    mApp.SetSfxVolume(0.3);
    mApp.SetMusicVolume(0.4);
    EXPECT_EQ(mSound->GetMasterVolume(), 0.0);
    EXPECT_EQ(mMusic->GetVolume(), 0.0);
    // The volumes chosen while muted were kept and reach the players only here.
    mApp.Unmute(false);
    EXPECT_DOUBLE_EQ(mSound->GetMasterVolume(), 0.3);
    EXPECT_FLOAT_EQ(float(mMusic->GetVolume()), 0.4f);
}

TEST_F(AppSoundTest, MixerVolumeIsStoredAsTheEffectsVolume)
{
    // The level is 0.5 × 65535 = 32767.5, cut to 32767, so reading the mixer volume back gives
    // 32767 / 65535, slightly under 0.5.
    mApp.SetMixerVolume(0.5);
    EXPECT_DOUBLE_EQ(mApp.GetSfxVolume(), 0.5);
    EXPECT_EQ(mMixer.GetOutputLevel(), 32767);
    EXPECT_DOUBLE_EQ(mApp.GetMixerVolume(), 32767 / 65535.0);
}

TEST_F(AppSoundTest, SoundsById)
{
    ScratchFolder aFolder;
    std::string aWav = "RIFF";
    // Appends v as four bytes, lowest first, since WAV header fields are little-endian.
    auto Put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++)
            aWav += char((v >> (8 * i)) & 0xFF);
    };
    // RIFF size: the 36 header bytes that follow this field, plus the 4 bytes of sample data.
    Put32(36 + 4);
    aWav += "WAVEfmt ";
    Put32(16);
    aWav += std::string("\x01\x00\x01\x00", 4);
    Put32(44100);
    Put32(88200);
    aWav += std::string("\x02\x00\x10\x00", 4);
    aWav += "data";
    Put32(4);
    aWav += std::string("\x10\x27\x10\x27", 4); // two samples of 10000
    aFolder.Write("beep.wav", aWav);
    // The path is given without its extension, and the load finds beep.wav.
    ASSERT_TRUE(mSound->LoadSound(5, aFolder.Path("beep")));
    mApp.SetSfxVolume(1.0);

    // Render writes 2 stereo frames, left and right interleaved, into the 4 samples; at pan 10000
    // the left sample is 0 and the right carries the full 10000.
    mApp.PlaySoundIdPanned(5, 10000);
    std::vector<int16_t> anOut(4);
    mMixer.Render(anOut.data(), 2);
    EXPECT_EQ(anOut[0], 0);
    EXPECT_EQ(anOut[1], 10000);
    // Unpanned, both channels carry 10000 in both frames; the first play's two samples were used
    // up by the previous render.
    mApp.PlaySoundId(5);
    mMixer.Render(anOut.data(), 2);
    EXPECT_EQ(anOut[0], 10000);
    EXPECT_EQ(anOut[3], 10000);
    mApp.PlaySoundId(6); // holds nothing: nothing plays
    // Neither id 6 nor id 300 adds any sound, so the third render is silent.
    mApp.PlaySoundId(300);
    mMixer.Render(anOut.data(), 2);
    EXPECT_EQ(anOut[0], 0);
}
