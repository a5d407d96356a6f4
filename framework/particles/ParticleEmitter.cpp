// The particle simulation: birth, motion, ageing and the effect's clock.
#include "framework/particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

constexpr float kDegToRad = 3.14159265f / 180.0f;
// Longer elapsed times are simulated in steps of at most this many seconds,
// so a slow frame does not throw particles through their paths.
constexpr float kMaxStep = 0.05f;

uint32_t LerpColor(uint32_t theFrom, uint32_t theTo, float t, float theAlpha)
{
    auto aChannel = [&](int theShift) {
        float a = static_cast<float>((theFrom >> theShift) & 0xFF);
        float b = static_cast<float>((theTo >> theShift) & 0xFF);
        return static_cast<uint32_t>(a + (b - a) * t + 0.5f) & 0xFF;
    };
    uint32_t anAlpha = static_cast<uint32_t>(std::clamp(theAlpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    return anAlpha << 24 | aChannel(16) << 16 | aChannel(8) << 8 | aChannel(0);
}

} // namespace

void ParticleRandom::Seed(uint32_t theSeed)
{
    // A mixed seed, never 0 (xorshift stays at 0).
    uint32_t x = theSeed * 0x9E3779B9u + 0x7F4A7C15u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    mState = x != 0 ? x : 0x6D2B79F5u;
}

// This is a 13/17/5 xorshift step: a nonzero state never becomes zero, so Seed's nonzero guarantee
// keeps the sequence going.
uint32_t ParticleRandom::Next()
{
    uint32_t x = mState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    mState = x;
    return x;
}

// Salts spread emitters of one effect onto different random streams; a salt of 0 keeps the
// effect's own seed. Each particle list is reserved to mMaxLive because Emit never grows a list
// past that.
ParticleEmitter::ParticleEmitter(std::shared_ptr<ParticleEffectDef> theEffect, uint32_t theSalt)
    : mEffect(std::move(theEffect)), mSeed(mEffect->mSeed + theSalt * 7919u), mStartOffset(mEffect->mStart)
{
    mState.mTypes.resize(mEffect->mTypes.size());
    for (size_t i = 0; i < mEffect->mTypes.size(); i++)
        mState.mTypes[i].mParticles.reserve(static_cast<size_t>(mEffect->mTypes[i].mMaxLive));
    mState.mRandom.Seed(mSeed);
}

// The copy gets the settings, the position and the start offset, but no particles, clock or cached
// start state, and its random stream comes from the new salt.
std::unique_ptr<ParticleEmitter> ParticleEmitter::Duplicate(uint32_t theSalt) const
{
    auto aCopy = std::make_unique<ParticleEmitter>(mEffect, theSalt);
    aCopy->mX = aCopy->mState.mX = mX;
    aCopy->mY = aCopy->mState.mY = mY;
    aCopy->mPositionMode = mPositionMode;
    aCopy->mDirectionMode = mDirectionMode;
    aCopy->mInterpolation = mInterpolation;
    aCopy->mLoopMode = mLoopMode;
    aCopy->mInterrupted = mInterrupted;
    aCopy->mStartOffset = mStartOffset;
    return aCopy;
}

void ParticleEmitter::SetPosition(float theX, float theY)
{
    // In position mode the living particles move with the emitter; otherwise they stay where they
    // were born.
    if (mPositionMode)
    {
        float dx = theX - mX, dy = theY - mY;
        for (TypeState& aType : mState.mTypes)
            for (Particle& p : aType.mParticles)
            {
                p.mX += dx;
                p.mY += dy;
            }
    }
    mX = theX;
    mY = theY;
}

int ParticleEmitter::GetLiveCount() const
{
    int aCount = 0;
    for (const TypeState& aType : mState.mTypes)
        aCount += static_cast<int>(aType.mParticles.size());
    return aCount;
}

// Unlike Restart, this marks the emitter finished and keeps the clock and the burst flag.
void ParticleEmitter::Stop()
{
    for (TypeState& aType : mState.mTypes)
    {
        aType.mParticles.clear();
        aType.mCarry = 0;
    }
    mFinished = true;
}

void ParticleEmitter::Restart()
{
    for (TypeState& aType : mState.mTypes)
    {
        aType.mParticles.clear();
        aType.mCarry = 0;
    }
    // The clock and the burst flag are reset so the burst fires again on the first step.
    mState.mTime = 0;
    mState.mBurstDone = false;
    mFinished = false;
    mStartState.reset();
}

void ParticleEmitter::SaveState(State& theState) const
{
    // The random state is copied too, so loading the state replays the same future births.
    theState = mState;
    theState.mX = mX;
    theState.mY = mY;
}

void ParticleEmitter::LoadState(const State& theState)
{
    // Particles were kept where the emitter stood then; they follow it here.
    float dx = mX - theState.mX, dy = mY - theState.mY;
    // The type lists of theState are indexed by this emitter's type count, so theState must come
    // from an emitter of the same effect.
    for (size_t i = 0; i < mState.mTypes.size(); i++)
    {
        mState.mTypes[i].mCarry = theState.mTypes[i].mCarry;
        std::vector<Particle>& aTo = mState.mTypes[i].mParticles;
        aTo = theState.mTypes[i].mParticles;
        for (Particle& p : aTo)
        {
            p.mX += dx;
            p.mY += dy;
        }
    }
    mState.mRandom = theState.mRandom;
    mState.mTime = theState.mTime;
    mState.mBurstDone = theState.mBurstDone;
}

void ParticleEmitter::ToStartOffset(bool theKeep)
{
    // With a kept snapshot, rewinding is just a reload, with no simulation.
    if (theKeep && mStartState)
    {
        LoadState(*mStartState);
        mFinished = false;
        return;
    }
    // Restart clears mStartState, so a snapshot that should survive is moved aside first and put
    // back afterwards.
    std::unique_ptr<State> aKept = theKeep ? nullptr : std::move(mStartState);
    Restart();
    bool wasInterrupted = mInterrupted;
    // The interrupt is lifted while rewinding so the lead-in emits as a running effect would, then
    // it is restored.
    mInterrupted = false;
    // Whole fixed steps, then the rest, so every rewind lands on the same state.
    int aSteps = static_cast<int>(mStartOffset * 100.0f);
    for (int i = 0; i < aSteps && !mFinished; i++)
        Step(static_cast<float>(kFixedStepMs / 1000.0));
    mInterrupted = wasInterrupted;
    if (theKeep)
    {
        mStartState = std::make_unique<State>();
        SaveState(*mStartState);
    }
    else
        mStartState = std::move(aKept);
}

void ParticleEmitter::SetStartOffset(float theSeconds)
{
    mStartOffset = std::clamp(theSeconds, 0.0f, 10.0f);
    // The snapshot belongs to the old offset, so it is dropped before rewinding.
    mStartState.reset();
    ToStartOffset(false);
}

bool ParticleEmitter::IsLooping() const
{
    return mLoopMode == kLoopForever || (mLoopMode == kLoopFromFile && mEffect->mLoop);
}

bool ParticleEmitter::Update(double theMs)
{
    if (mFinished)
        return false;
    // Without interpolation every call advances one fixed step, whatever theMs is. A zero,
    // negative or NaN time does nothing and returns true.
    double aMs = mInterpolation ? theMs : kFixedStepMs;
    if (!(aMs > 0))
        return true;
    // One update simulates at most a second: longer gaps (a stalled frame)
    // are not caught up.
    float aSeconds = static_cast<float>(std::min(aMs, 1000.0) / 1000.0);
    while (aSeconds > 0 && !mFinished)
    {
        // For 120 ms the steps are 0.05, 0.05 and 0.02 seconds.
        float aStep = std::min(aSeconds, kMaxStep);
        Step(aStep);
        aSeconds -= aStep;
    }
    return !mFinished;
}

// Inline: it runs for every living particle on every step.
inline void ParticleEmitter::Age(const ParticleTypeDef& theType, Particle& p)
{
    float t = std::clamp(p.mAge / p.mLife, 0.0f, 1.0f);
    // Size is blended from start to end over the life and then scaled by the particle's own
    // factor.
    p.mSize = (theType.mSizeStart + (theType.mSizeEnd - theType.mSizeStart) * t) * p.mSizeFactor;
    // Both halves worked out and one taken: which half a particle is in
    // follows no pattern a branch could learn.
    float aFirstHalf = theType.mAlphaStart + (theType.mAlphaMid - theType.mAlphaStart) * (t * 2.0f);
    float aSecondHalf = theType.mAlphaMid + (theType.mAlphaEnd - theType.mAlphaMid) * (t * 2.0f - 1.0f);
    // Alpha runs from start to mid over the first half of life and from mid to end over the
    // second; at t 0.25 it is halfway from start to mid.
    float anAlpha = t < 0.5f ? aFirstHalf : aSecondHalf;
    p.mColor = LerpColor(theType.mColorStart, theType.mColorEnd, t, anAlpha);
    // Animated frames follow age: at rate 10 and age 0.35 the frame is 3, wrapping with the frame
    // count.
    if (theType.mFrameRate > 0)
        p.mFrame = static_cast<int32_t>(p.mAge * theType.mFrameRate) % theType.mFrames;
    else
        p.mFrame = p.mFirstFrame;
}

void ParticleEmitter::Step(float dt)
{
    // Emission runs while not interrupted and either inside the duration or looping.
    bool isEmitting = !mInterrupted && (mState.mTime < mEffect->mDuration || IsLooping());
    for (size_t i = 0; i < mState.mTypes.size(); i++)
    {
        const ParticleTypeDef& aDef = mEffect->mTypes[i];
        TypeState& aType = mState.mTypes[i];
        // Age and move the living ones; the dead are swapped out.
        std::vector<Particle>& aList = aType.mParticles;
        // The dead are removed by swapping in the last particle, so order is not kept; k stays put
        // so the swapped-in particle is handled in the same pass.
        for (size_t k = 0; k < aList.size();)
        {
            Particle& p = aList[k];
            p.mAge += dt;
            if (p.mAge >= p.mLife)
            {
                p = aList.back();
                aList.pop_back();
                continue;
            }
            // Velocity is updated before position, so gravity already moves the particle in this
            // step.
            p.mVX += aDef.mGravityX * dt;
            p.mVY += aDef.mGravityY * dt;
            p.mX += p.mVX * dt;
            p.mY += p.mVY * dt;
            p.mAngle += p.mSpin * dt;
            Age(aDef, p);
            k++;
        }
        if (!isEmitting)
            continue;
        int aCount = 0;
        // The burst is added on the first emitting step only; mBurstDone is set after all types
        // are done, so every type gets its burst.
        if (!mState.mBurstDone)
            aCount += aDef.mBurst;
        // Fractional births carry over: a rate of 30 per second over a 0.05 second step gives 1.5,
        // so 1 is born and 0.5 is kept.
        aType.mCarry += aDef.mRate * dt;
        int aWhole = static_cast<int>(aType.mCarry);
        aType.mCarry -= static_cast<float>(aWhole);
        aCount += aWhole;
        Emit(aDef, aType, aCount, dt);
    }
    mState.mBurstDone = true;
    if (isEmitting)
    {
        mState.mTime += dt;
        // A looping clock wraps inside the duration.
        if (IsLooping() && mEffect->mDuration > 0 && mState.mTime >= mEffect->mDuration)
            mState.mTime = std::fmod(mState.mTime, mEffect->mDuration);
    }
    else
    {
        mState.mTime += dt;
        // Once emission stops, the emitter finishes when the last particle dies.
        if (GetLiveCount() == 0)
            mFinished = true;
    }
}

void ParticleEmitter::Emit(const ParticleTypeDef& theType, TypeState& theState, int theCount, float dt)
{
    ParticleRandom& r = mState.mRandom;
    // Births are capped at the room left, and a full list makes the count zero or negative, so
    // none are born.
    int aRoom = theType.mMaxLive - static_cast<int>(theState.mParticles.size());
    theCount = std::min(theCount, aRoom);
    for (int i = 0; i < theCount; i++)
    {
        Particle p;
        // Direction is in degrees, and the spread is the full width, so half of it goes each way.
        float aDirection = (theType.mDirection + theType.mSpread * 0.5f * r.Signed()) * kDegToRad;
        float aSpeed = theType.mSpeed + theType.mSpeedVar * r.Signed();
        p.mVX = std::cos(aDirection) * aSpeed;
        // The sine is negated, so 90 degrees gives a negative vertical speed.
        p.mVY = -std::sin(aDirection) * aSpeed;
        // The birthplace is a random point within mRadius of the emitter.
        float aRadius = theType.mRadius * r.Unit();
        float aRadiusAngle = r.Unit() * 6.2831853f;
        p.mX = mX + std::cos(aRadiusAngle) * aRadius;
        p.mY = mY + std::sin(aRadiusAngle) * aRadius;
        p.mLife = theType.mLife + theType.mLifeVar * r.Signed();
        p.mAngle = theType.mAngleVar * r.Signed();
        p.mSpin = theType.mSpin + theType.mSpinVar * r.Signed();
        float aSize = std::max(theType.mSizeStart, 1.0f);
        // Size variation is taken relative to the start size, which is raised to at least 1 before
        // dividing, and the factor never drops below 0.
        p.mSizeFactor = std::max(0.0f, 1.0f + theType.mSizeVar * r.Signed() / aSize);
        // Animated types start at frame 0; otherwise each particle keeps one random frame.
        p.mFirstFrame = theType.mFrameRate > 0 ? 0 : static_cast<int32_t>(r.Next() % theType.mFrames);
        // Born somewhere inside the step, so a steady rate shows no bands.
        p.mAge = dt * r.Unit();
        // The particle is moved on by the age it was born with, to match.
        p.mX += p.mVX * p.mAge;
        p.mY += p.mVY * p.mAge;
        Age(theType, p);
        theState.mParticles.push_back(p);
    }
}

// The corners go top-left, top-right, bottom-right, bottom-left around the centre, turned by
// mAngle in degrees; an angle of 0 skips the trigonometry.
void ParticleEmitter::GetCorners(const Particle& p, float c[8])
{
    float h = p.mSize * 0.5f;
    if (p.mAngle == 0)
    {
        c[0] = p.mX - h, c[1] = p.mY - h;
        c[2] = p.mX + h, c[3] = p.mY - h;
        c[4] = p.mX + h, c[5] = p.mY + h;
        c[6] = p.mX - h, c[7] = p.mY + h;
        return;
    }
    float a = p.mAngle * kDegToRad;
    float cs = std::cos(a) * h, sn = std::sin(a) * h;
    // (-h, -h), (h, -h), (h, h), (-h, h) turned by the angle
    c[0] = p.mX - cs + sn, c[1] = p.mY - sn - cs;
    c[2] = p.mX + cs + sn, c[3] = p.mY + sn - cs;
    c[4] = p.mX + cs - sn, c[5] = p.mY + sn + cs;
    c[6] = p.mX - cs - sn, c[7] = p.mY - sn + cs;
}

} // namespace Vorn
