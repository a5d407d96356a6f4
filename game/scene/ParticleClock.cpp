// The particles' clock (see ParticleClock.h).
#include "game/scene/ParticleClock.h"

#include <algorithm>

#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/scene/BaseBoard.h"
#include "platform/os/Clock.h"

namespace Vorn
{

namespace
{

// One clock for every caller of NextParticleSteps, so all boards and scenes share its last tick
// and last update count.
ParticleClock gParticleClock;

bool InDemo() { return gAppBase != nullptr && (gAppBase->DemoRecording() || gAppBase->DemoReplaying()); }

} // namespace

ParticleSteps ParticleClock::Next(bool isDemo, uint32_t theTick, int theUpdateCount, int theStepMs)
{
    ParticleSteps aSteps;
    if (!isDemo)
    {
        mInDemo = false;
        aSteps.mCount = 1;
        aSteps.mMs = ParticleStepMs(theTick, mLastTick);
        return aSteps;
    }
    // On entering a demo, only the update count is recorded, and no steps are returned.
    if (!mInDemo)
    {
        mInDemo = true;
        mLastUpdate = theUpdateCount;
        return aSteps;
    }
    int aPassed = theUpdateCount - mLastUpdate;
    // A count that went back (the application started counting anew) only
    // takes its place, like a demo's first call.
    mLastUpdate = theUpdateCount;
    if (aPassed <= 0)
        return aSteps;
    // For example, 250 update steps passed gives 100 steps now; the rest are dropped.
    aSteps.mCount = std::min(aPassed, kMaxCaughtUp);
    // The step length is at least 1 ms, even when the frame time is 0 or negative.
    aSteps.mMs = static_cast<double>(std::max(theStepMs, 1));
    return aSteps;
}

ParticleSteps NextParticleSteps()
{
    bool isDemo = InDemo();
    return gParticleClock.Next(isDemo, GetTickCountMs(), isDemo ? gAppBase->mUpdateCount : 0,
                               isDemo ? gAppBase->mFrameTime : 0);
}

uint32_t ParticleClockNowMs()
{
    // For example, 300 updates of 10 ms give 3000. The product is taken in 64 bits and then cut to
    // 32.
    if (InDemo())
        return static_cast<uint32_t>(static_cast<int64_t>(gAppBase->mUpdateCount) * std::max(gAppBase->mFrameTime, 1));
    return GetTickCountMs();
}

} // namespace Vorn
