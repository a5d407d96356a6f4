// The sample path's sound as a player hears it: the committed demo of the
// path replayed with the sound manager and the music player playing into a
// mixer the test pulls from (no device), one update step's worth of frames
// after every update, at the volumes a new player starts with. The loudest
// moments (the matches of the swap tutorial, the chain level's refills under
// its music) must keep their headroom: no sample reaches full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/sound/AudiereMusicInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundFactory.h"
#include "game/flow/FlowRunSupport.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MusicStream.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;

const std::string kCommittedDemo = std::string(VORN_FIXTURES_DIR) + "/demos/sample_game.dmo";

// 44100 frames a second, 100 update steps a second.
constexpr int kFramesPerStep = 441;

class MixerSoundFactory : public SoundFactory
{
public:
    explicit MixerSoundFactory(Platform::Mixer& theMixer) : mMixer(theMixer) {}
    SoundManager* CreateSoundManager(Window*, bool theUseMP3) override { return new DSoundManager(mMixer, theUseMP3); }
    MusicInterface* CreateMusicInterface(Window*, bool) override
    {
        mMusic = new AudiereMusicInterface(mMixer);
        return mMusic;
    }

    Platform::Mixer& mMixer;
    AudiereMusicInterface* mMusic = nullptr; // owned by the application
};

// The replay, mixing after every update step.
class MixedReplay : public VornTest::FlowApp
{
public:
    MixedReplay(Platform::Mixer& theMixer, MixerSoundFactory& theFactory)
        : FlowApp(false, -1), mMixer(theMixer), mFactory(theFactory)
    {
    }

    void UpdateFrame() override
    {
        FlowApp::UpdateFrame();
        // The songs decode on their worker in the game; here the ring is
        // filled before each pull, so no block comes out short.
        if (mFactory.mMusic != nullptr)
            for (int anId = 0; anId < 64; anId++)
                if (const MusicSong* aSong = mFactory.mMusic->GetSong(anId); aSong != nullptr && aSong->mStream)
                    aSong->mStream->FillRing();
        int16_t aBlock[2 * kFramesPerStep];
        mMixer.Render(aBlock, kFramesPerStep);
        for (int16_t aSample : aBlock)
        {
            int aLevel = std::abs(static_cast<int>(aSample));
            if (aLevel >= 32767)
                mFullScale++;
            if (aLevel > mPeak)
            {
                mPeak = aLevel;
                mPeakStep = mUpdateCount;
            }
            mSounding += aLevel > 64 ? 1 : 0;
        }
    }

    Platform::Mixer& mMixer;
    MixerSoundFactory& mFactory;
    int mPeak = 0;
    int mPeakStep = -1;
    long mFullScale = 0;
    long mSounding = 0;
};

TEST(SampleMixTest, TheSamplePathNeverReachesFullScale)
{
    ScratchFolder aFolder;
    VornTest::GameRunScope aScope(aFolder, {});
    ASSERT_TRUE(aScope.Entered()) << "build the content first";
    Platform::Mixer aMixer;
    MixerSoundFactory aFactory(aMixer);
    SetSoundFactory(&aFactory);
    struct Restore
    {
        ~Restore() { SetSoundFactory(nullptr); }
    } aRestore;

    int aPeak = 0, aPeakStep = -1, anUpdates = 0;
    long aFullScale = 0, aSounding = 0;
    {
        MixedReplay anApp(aMixer, aFactory);
        InstallGame(anApp);
        std::string anError;
        ASSERT_TRUE(VornTest::StartGameDemo(anApp, kCommittedDemo, false, anError)) << anError;
        ASSERT_NE(aFactory.mMusic, nullptr) << "the music plays into the test's mixer";
        anApp.Start();
        EXPECT_FALSE(anApp.mStalled);
        aPeak = anApp.mPeak;
        aPeakStep = anApp.mPeakStep;
        aFullScale = anApp.mFullScale;
        aSounding = anApp.mSounding;
        anUpdates = anApp.mUpdateCount;
    }
    std::printf("sample path mix: %d updates, peak %d (%.1f dBFS) at update %d\n", anUpdates, aPeak,
                20 * std::log10(std::max(aPeak, 1) / 32767.0), aPeakStep);
    ASSERT_GT(anUpdates, 10000) << "the whole path replayed";
    EXPECT_GT(aSounding, 44100L * 2 * 30) << "the path is heard: effects and music reached the mixer";
    EXPECT_EQ(aFullScale, 0) << "samples at full scale; the loudest at update " << aPeakStep;
    EXPECT_LT(aPeak, 32767);
}

} // namespace
