// The particles' clock: real milliseconds between particle steps outside
// demos, the game time of the update steps that passed while a demo is
// recorded or replayed, so a replay gives the recording's particles to the
// bit whatever the real time did.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/ParticleClock.h"
#include "game/scene/ParticleManager.h"
#include "platform/os/Clock.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;

TEST(ParticleClockTest, RealMillisecondsOutsideDemosUpdateStepsInThem)
{
    struct Call
    {
        bool mDemo;
        uint32_t mTick;
        int mUpdate;
        int mCount;
        double mMs;
    } aCalls[] = {
        {false, 400, 0, 1, 400},     // real: the ticks since the last call
        {false, 416, 3, 1, 16},
        {false, 416, 3, 1, 0.01},    // no real time passed
        {true, 1500, 7, 0, 0},       // a demo begins: nothing passed before it
        {true, 1503, 8, 1, 10},      // one update step, whatever the ticks
        {true, 9000, 8, 0, 0},       // no update step: no particle step
        {true, 9001, 11, 3, 10},     // three update steps: three steps of 10 ms
        {true, 9001, 11 + 250, ParticleClock::kMaxCaughtUp, 10}, // at most a second caught up
        {true, 9001, 5, 0, 0},       // the count began anew: it takes its place
        {true, 9001, 7, 2, 10},
        {false, 9017, 300, 1, 0.01}, // back to real time: a long gap since the last real step
        {false, 9033, 301, 1, 16},
    };
    ParticleClock aClock;
    for (const Call& c : aCalls)
    {
        ParticleSteps aSteps = aClock.Next(c.mDemo, c.mTick, c.mUpdate, 10);
        EXPECT_EQ(aSteps.mCount, c.mCount) << c.mTick << " " << c.mUpdate;
        if (c.mCount > 0)
        {
            EXPECT_EQ(aSteps.mMs, c.mMs) << c.mTick << " " << c.mUpdate;
        }
    }
}

const char* kEffects = R"(<particles>
  <emitter name="stream" duration="10" loop="1" seed="8">
    <type texture="glow.png" rate="300" max="400" life="0.7" life_var="0.3" speed="90" speed_var="40"
          spread="360" gravity_y="50" spin="40" spin_var="90" size_start="12" size_end="4" size_var="3"/>
  </emitter>
  <emitter name="burst" duration="0.4" seed="2">
    <type texture="glow.png" rate="0" burst="80" max="200" life="1.5" speed="200" speed_var="100" spread="360"/>
  </emitter>
</particles>)";

// A board's run: each update step runs the game (the effects start at fixed
// steps), then the board's particle step once or more (theCalls), while the
// real clock moves by theJumps between update steps. Returns every
// particle at the end.
std::vector<Particle> RunBoard(CGameApp& theApp, const std::string& theFile, std::mt19937& theJumps, bool theExtraCalls)
{
    MP_Manager aManager;
    aManager.Configure(1, 0, false);
    EXPECT_EQ(aManager.OpenFile(theFile), -1);
    aManager.StopAll();
    MP_Manager* aPrevious = gParticleManager;
    gParticleManager = &aManager;
    uint32_t anOffset = 0;
    CBaseBoard::StepParticles();
    std::vector<MP_Emitter*> aRunning;
    for (int aStep = 1; aStep <= 150; aStep++)
    {
        theApp.mUpdateCount++;
        anOffset += 1 + theJumps() % 45;
        SetTickCountOffset(anOffset);
        if (aStep == 3 || aStep == 60)
        {
            MP_Emitter* e = aManager.GetEmitter(aManager.Duplicate(aManager.FindEmitter(aStep == 3 ? "stream" : "burst")));
            e->SetPosition(300.0f + aStep, 200.0f, 0);
            e->SetState(MP_Emitter::kRunning);
            aRunning.push_back(e);
        }
        if (aStep == 100)
            aRunning[0]->SetState(MP_Emitter::kInterrupted);
        int aCalls = theExtraCalls ? 1 + static_cast<int>(theJumps() % 3) : 1;
        for (int i = 0; i < aCalls; i++)
            CBaseBoard::StepParticles();
    }
    SetTickCountOffset(0);
    std::vector<Particle> aParticles;
    for (MP_Emitter* e : aRunning)
        for (const Particle& p : e->GetHandle()->GetParticles(0))
            aParticles.push_back(p);
    gParticleManager = aPrevious;
    return aParticles;
}

bool SameBits(const std::vector<Particle>& a, const std::vector<Particle>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Particle)) == 0);
}

TEST(ParticleClockTest, AReplayStepsTheRecordedParticlesExactly)
{
    ScratchFolder aFolder;
    aFolder.Write("fx.ptc", kEffects);
    CGameApp anApp;
    ASSERT_EQ(anApp.mFrameTime, 10);

    // Recording: one particle step per update step, real time moving one way.
    anApp.mRecordingDemo = true;
    anApp.mDemoActive = true;
    std::mt19937 aRecordedTime(1);
    std::vector<Particle> aRecorded = RunBoard(anApp, aFolder.Path("fx.ptc"), aRecordedTime, false);
    ASSERT_GT(aRecorded.size(), 50u);

    // Replay: other real times, and more particle steps within an update
    // step (a draw between two updates).
    anApp.mRecordingDemo = false;
    anApp.mPlayingDemo = true;
    anApp.mUpdateCount = 0;
    std::mt19937 aReplayedTime(2);
    EXPECT_TRUE(SameBits(RunBoard(anApp, aFolder.Path("fx.ptc"), aReplayedTime, true), aRecorded));

    // Outside demos the real milliseconds count: the same runs differ.
    anApp.mPlayingDemo = false;
    anApp.mDemoActive = false;
    std::mt19937 aFirstTime(1), aSecondTime(2);
    std::vector<Particle> aFirst = RunBoard(anApp, aFolder.Path("fx.ptc"), aFirstTime, false);
    std::vector<Particle> aSecond = RunBoard(anApp, aFolder.Path("fx.ptc"), aSecondTime, false);
    EXPECT_FALSE(SameBits(aFirst, aSecond));
}

} // namespace
