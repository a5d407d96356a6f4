#pragma once
// The particles' clock: how far the running effects are stepped at each
// particle step of the boards and scenes.
//
// Outside demos, one step of the real milliseconds since the last particle
// step (ParticleStepMs). While a demo is recorded or replayed, one step of
// the update length for every update step that passed since the last
// particle step: the game's own time, which a replay repeats exactly, so the
// particles come out the same to the bit however the real time between the
// calls differed.
#include <cstdint>

namespace Vorn
{

struct ParticleSteps
{
    int mCount = 0;   // steps to take now
    double mMs = 0;   // the length of each
};

class ParticleClock
{
public:
    // At most this many update steps (a second of game time) are caught up
    // at once, as an emitter's own update catches up at most a second.
    static constexpr int kMaxCaughtUp = 100;

    // theTick: the real milliseconds now; theUpdateCount: the update steps
    // so far; theStepMs: the length of one. The first call of a demo only
    // takes its place: nothing passed before it.
    ParticleSteps Next(bool isDemo, uint32_t theTick, int theUpdateCount, int theStepMs);

private:
    uint32_t mLastTick = 0;
    int mLastUpdate = 0;
    bool mInDemo = false;
};

// The steps due now on the clock shared by every board and scene, read from
// the application (its demo state, update count and step length) and the
// tick count.
ParticleSteps NextParticleSteps();

// Now on the particles' clock in milliseconds: the game time of the update
// steps so far in a demo, else the tick count.
uint32_t ParticleClockNowMs();

} // namespace Vorn
