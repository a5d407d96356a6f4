#pragma once
// The sixteen-pixel kernel of the particle spans (ParticleSpans.h) for quads
// that are not turned, on processors with AVX-512 (F and BW). The pixels are
// the scalar form's to the bit.
#include <cstdint>

#include "framework/particles/ParticleSpans.h"

namespace Vorn
{

// Whether the processor can run UprightSpans512; false where it was not built.
bool HasParticleSpans512();

// The rows of a quad with mUpright set; only where HasParticleSpans512().
void UprightSpans512(bool theAdditive, const ParticleSpanQuad& theQuad, const ParticleSpanRow* theRows, int theCount);

// Finds and draws the rows of a quad that is not turned, whole (see
// ParticleUprightRows); only where HasParticleSpans512().
void UprightQuad512(bool theAdditive, const ParticleSpanQuad& theQuad, const ParticleUprightRows& theRows);

} // namespace Vorn
