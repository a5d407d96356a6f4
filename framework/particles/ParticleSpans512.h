#pragma once
// The sixteen-pixel kernel of the particle spans (ParticleSpans.h) for quads
// that are not turned, on processors with AVX-512 (F and BW). The pixels are
// the scalar form's to the bit.
#include <cstddef>
#include <cstdint>

#include "framework/particles/ParticleSpans.h"

namespace Vorn
{

// Whether the processor can run UprightSpans512; false where it was not built.
bool HasParticleSpans512();

// The rows of a quad with mUpright set; only where HasParticleSpans512().
void UprightSpans512(bool theAdditive, const ParticleSpanQuad& theQuad, const ParticleSpanRow* theRows, int theCount);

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

// Finds and draws the rows of such a quad (theQuad.mUpright is set); only
// where HasParticleSpans512().
void UprightQuad512(bool theAdditive, const ParticleSpanQuad& theQuad, const ParticleUprightRows& theRows);

} // namespace Vorn
