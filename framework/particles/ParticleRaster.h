#pragma once
// Particle quads drawn straight into 32-bit ARGB pixels: the software path
// of the particle drawing, where every particle is a square (turned or not)
// with one colour. Each pixel whose centre lies inside the quad takes the
// nearest texel of the quad's texture rectangle, modulated by the colour;
// normal quads blend over the destination, additive ones add to it. Rows
// are walked between the quad's edges, so no pixel outside is visited.
#include <cstdint>

namespace Vorn
{

struct ParticleQuad
{
    // Corners in destination pixels, in the order of the texture's (left,
    // top), (right, top), (right, bottom), (left, bottom).
    float mX[4], mY[4];
    // The texture rectangle as fractions of the texture.
    float mLeft, mTop, mRight, mBottom;
    uint32_t mColor; // 0xAARRGGBB
};

struct ParticleTarget
{
    uint32_t* mPixels;   // rows of mWidth pixels
    int mWidth, mHeight;
    // Pixels that may be written: [mClipLeft, mClipRight) x [mClipTop, mClipBottom).
    int mClipLeft, mClipTop, mClipRight, mClipBottom;
};

struct ParticleTexels
{
    const uint32_t* mPixels; // rows of mWidth texels
    int mWidth, mHeight;
};

void DrawParticleQuads(const ParticleTarget& theTarget, const ParticleTexels& theTexture, const ParticleQuad* theQuads,
                       int theCount, bool theAdditive);

} // namespace Vorn
