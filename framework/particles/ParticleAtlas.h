#pragma once
// Packing the particle textures into atlases: every frame of every particle
// type gets a rectangle in one atlas of the given size, types that use the
// same strip at the same frame size share their rectangles, and all frames of
// one type lie in one atlas. Only places are decided here; the drawing side
// loads the pictures into them.
#include <memory>
#include <string>
#include <vector>

#include "framework/particles/ParticleFile.h"

namespace Vorn
{

// One frame as the drawing side loads and samples it.
struct ParticleTexture
{
    std::string mFile;           // the strip, relative to the texture folder
    int mFrame = 0, mFrames = 1; // this frame of the strip
    float mLeft = 0, mTop = 0, mRight = 0, mBottom = 0; // in the atlas, fractions
    int mFrameWidth = 0, mFrameHeight = 0;
    int mAtlasWidth = 0, mAtlasHeight = 0;
};

// Places every frame of every type of the effects; theGap pixels are left
// between frames. Returns the number of atlases used. A frame larger than an
// atlas is shrunk to fit.
int PackParticleAtlases(const std::vector<std::shared_ptr<ParticleEffectDef>>& theEffects, int theWidth,
                        int theHeight, int theGap);

ParticleTexture GetParticleTexture(const ParticleTypeDef& theType, int theFrame);

} // namespace Vorn
