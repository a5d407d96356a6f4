#pragma once
// The per-pixel walk of the software particle quads (see ParticleRaster.h):
// the row spans of one quad, nearest texel, tinted, blended or added. The
// scalar form is the reference; where the processor has AVX2 eight pixels
// are done at once with the same integer arithmetic, so the pixels are the
// same to the bit.
#include <cstddef>
#include <cstdint>

namespace Vorn
{

// What every row of a quad shares.
struct ParticleSpanQuad
{
    const uint32_t* mTexels; // mTexHeight rows of mTexWidth texels
    int mTexWidth, mTexHeight;
    // The texel position's step per pixel in 16.16; positions are held to
    // [mFirstX, mLastX] x [mFirstY, mLastY].
    int32_t mStepU, mStepV;
    int mFirstX, mLastX, mFirstY, mLastY;
    // The colour: red, green, blue 0..255, alpha 0..256.
    uint32_t mRed, mGreen, mBlue, mAlpha;
    // Every row has the same first pixel column, count and mU, and mStepV
    // is 0 (a quad that is not turned): the rows read the same texel
    // columns.
    bool mUpright;
    // The destination's first pixel and one past its last: the kernel may
    // read pixels outside a span between them and write them back
    // unchanged.
    const uint32_t* mDestBegin;
    const uint32_t* mDestEnd;
};

// One row: mCount pixels from mDest on, the first at texel position (mU,
// mV) in 16.16.
struct ParticleSpanRow
{
    uint32_t* mDest;
    int mCount;
    int32_t mU, mV;
};

using ParticleSpanKernel = void (*)(const ParticleSpanQuad& theQuad, const ParticleSpanRow* theRows, int theCount);

// The kernel for additive or blended spans: the widest one the processor has
// (up to the width SetParticleSpanWidth allows), else pixel by pixel. Chosen
// once per batch of quads.
ParticleSpanKernel ChooseParticleSpanKernel(bool theAdditive);

// A quad that is not turned, whole: rows mY0 to mY1 - 1 of mCount pixels,
// the first at mFirst, the next mPitch pixels on, all from texel position
// mU. Row y is drawn where t = mT00 + mTdy (y + 0.5) lies in [0, 1), from
// texel position v = mTexTop + (t + mRowStep) mTexH (in 16.16, held to
// +-1e9), as the set-up of the quads works them out row by row.
struct ParticleUprightRows
{
    uint32_t* mFirst;
    size_t mPitch;
    int mY0, mY1, mCount;
    int32_t mU;
    float mT00, mTdy, mRowStep, mTexTop, mTexH;
};

// Finds the rows of such a quad (theQuad.mUpright is set) several at a time
// and draws them, with the kernel's own arithmetic: the same pixels as the
// rows found one by one and handed to the span kernel.
using ParticleUprightKernel = void (*)(const ParticleSpanQuad& theQuad, const ParticleUprightRows& theRows);

// The widest such kernel allowed (as ChooseParticleSpanKernel), or nullptr
// where only the pixel-by-pixel walk is: the rows are then found one by one.
ParticleUprightKernel ChooseParticleUprightKernel(bool theAdditive);

// The widest path allowed: pixel by pixel (and every quad set up alone, its
// rows found one by one: the reference), eight pixels (AVX2; quads set up
// eight at a time), or also sixteen (AVX-512) for quads that are not turned.
// Tests narrow it to compare each width with the reference.
enum
{
    kParticleSpansScalar = 0,
    kParticleSpans256 = 1,
    kParticleSpans512 = 2,
};
void SetParticleSpanWidth(int theWidth);
int GetParticleSpanWidth();

} // namespace Vorn
