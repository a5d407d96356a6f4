#pragma once
// One running particle effect: its particles per type, its clock, its own
// seeded generator and its state (emitting, interrupted, finished). It
// computes particles only; drawing them is the caller's, from the corners,
// colours and frames it hands out.
//
// Starting part-way into an effect (the file's "start") is done by
// simulating the first seconds in memory, in fixed 10 ms steps; the state
// reached can be kept and restored on later rewinds, so a rewind costs a
// copy, not a simulation. Nothing is ever written to disk.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/particles/ParticleFile.h"

namespace Vorn
{

// A small generator of our own (xorshift32 with a mixed seed): each emitter
// has one, so the same calls give the same particles on every run.
class ParticleRandom
{
public:
    explicit ParticleRandom(uint32_t theSeed = 1) { Seed(theSeed); }
    void Seed(uint32_t theSeed);
    uint32_t Next();
    // [0, 1)
    float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    // [-1, 1)
    float Signed() { return Unit() * 2.0f - 1.0f; }
    uint32_t GetState() const { return mState; }

private:
    uint32_t mState = 1;
};

struct Particle
{
    float mX, mY;          // centre, design pixels
    float mVX, mVY;        // design pixels per second
    float mAge, mLife;     // seconds
    float mAngle, mSpin;   // degrees, degrees per second
    float mSizeFactor;
    float mSize;           // current side, design pixels
    uint32_t mColor;       // current 0xAARRGGBB
    int32_t mFrame;        // current frame of the type's strip
    int32_t mFirstFrame;
};

class ParticleEmitter
{
public:
    // Loop modes: play once, loop, or as the file says.
    enum
    {
        kLoopOnce = 0,
        kLoopForever = 1,
        kLoopFromFile = 2,
    };
    // The fixed step of non-interpolated updates and of start-up simulation.
    static constexpr double kFixedStepMs = 10.0;

    explicit ParticleEmitter(std::shared_ptr<ParticleEffectDef> theEffect, uint32_t theSalt = 0);
    // A new emitter of the same effect with its settings and its own fresh
    // generator (seeded from the effect's seed and theSalt).
    std::unique_ptr<ParticleEmitter> Duplicate(uint32_t theSalt) const;

    const std::string& GetName() const { return mEffect->mName; }
    const ParticleEffectDef& GetEffect() const { return *mEffect; }

    // The emitter's place. In position mode the living particles move along
    // with it; otherwise they stay where they are (trails).
    void SetPosition(float theX, float theY);
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    void SetPositionMode(bool on) { mPositionMode = on; }
    bool GetPositionMode() const { return mPositionMode; }
    // Kept for callers; particles are always emitted in the effect's own
    // direction.
    void SetDirectionMode(bool on) { mDirectionMode = on; }
    bool GetDirectionMode() const { return mDirectionMode; }
    void SetInterpolation(bool on) { mInterpolation = on; }
    bool IsInterpolation() const { return mInterpolation; }
    void SetLoopMode(int theMode) { mLoopMode = theMode; }
    int GetLoopMode() const { return mLoopMode; }

    // Interrupted: no new particles; the living ones finish.
    void SetInterrupt(bool on) { mInterrupted = on; }
    bool IsInterrupt() const { return mInterrupted; }
    // Ends the effect at once: no particles, finished.
    void Stop();
    // Back to the effect's very beginning.
    void Restart();
    // The effect starts part-way in (its "start" is above 0).
    bool HasStartOffset() const { return mStartOffset > 0; }
    // Back to the start offset. With theKeep the state reached is kept and
    // reused by later calls until ForgetStartState or Restart.
    void ToStartOffset(bool theKeep);
    void ForgetStartState() { mStartState.reset(); }
    bool HasStartState() const { return mStartState != nullptr; }
    // Sets the start offset in seconds and rewinds there.
    void SetStartOffset(float theSeconds);
    // False once the effect has finished (nothing to emit, nothing alive)
    // or was stopped.
    bool InInterval() const { return !mFinished; }

    // Advances by theMs milliseconds (the fixed step when interpolation is
    // off); false once the effect has finished.
    bool Update(double theMs);
    double GetUpdateTime() const { return kFixedStepMs; }
    float GetTime() const { return mState.mTime; }

    int GetTypeCount() const { return static_cast<int>(mEffect->mTypes.size()); }
    ParticleTypeDef& GetType(int theIndex) { return mEffect->mTypes[theIndex]; }
    const std::vector<Particle>& GetParticles(int theType) const { return mState.mTypes[theType].mParticles; }
    int GetLiveCount() const;
    uint32_t GetRandomState() const { return mState.mRandom.GetState(); }

    // The four corners (x, y pairs) of a particle in the order of its
    // texture's (left, top), (right, top), (right, bottom), (left, bottom).
    static void GetCorners(const Particle& theParticle, float theCorners[8]);

private:
    struct TypeState
    {
        std::vector<Particle> mParticles;
        float mCarry = 0;   // fraction of a particle owed by the rate
    };
    struct State
    {
        std::vector<TypeState> mTypes;
        ParticleRandom mRandom;
        float mTime = 0;
        bool mBurstDone = false;
        float mX = 0, mY = 0;
    };

    void Step(float theSeconds);
    void Emit(const ParticleTypeDef& theType, TypeState& theState, int theCount, float theSeconds);
    static void Age(const ParticleTypeDef& theType, Particle& theParticle);
    bool IsLooping() const;
    void SaveState(State& theState) const;
    void LoadState(const State& theState);

    std::shared_ptr<ParticleEffectDef> mEffect;
    uint32_t mSeed;
    State mState;
    std::unique_ptr<State> mStartState;
    float mStartOffset;
    float mX = 0, mY = 0;
    bool mPositionMode = false;
    bool mDirectionMode = false;
    bool mInterpolation = true;
    int mLoopMode = kLoopFromFile;
    bool mInterrupted = false;
    bool mFinished = false;
};

} // namespace Vorn
