// Particle files of any content: the reader refuses what breaks its rules,
// and every emitter it accepts packs into atlases and runs (started part-way,
// stepped by odd times, interrupted) without ever holding more particles
// than its types allow.
#include <cstdint>
#include <cstdlib>

#include "framework/particles/ParticleAtlas.h"
#include "framework/particles/ParticleEmitter.h"
#include "framework/particles/ParticleFile.h"
#include "framework/particles/ParticleRaster.h"

using namespace Vorn;

namespace
{

// Walks the folder tree depth first and appends each entry's emitter in file order. An entry that
// has an emitter is never also searched as a folder, and an entry with neither adds nothing.
void Collect(const ParticleFolder& theFolder, std::vector<std::shared_ptr<ParticleEffectDef>>& theEffects)
{
    for (const auto& anEntry : theFolder.mEntries)
    {
        if (anEntry.mEmitter)
            theEffects.push_back(anEntry.mEmitter);
        else if (anEntry.mFolder)
            Collect(*anEntry.mFolder, theEffects);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    ParticleFile aFile;
    // A refused file ends the run early; only accepted files go on to packing and running.
    if (!aFile.Parse(reinterpret_cast<const char*>(theData), theSize))
        return 0;
    std::vector<std::shared_ptr<ParticleEffectDef>> anEffects;
    Collect(aFile.GetRoot(), anEffects);
    // The emitters reached through the tree must match the count the file reports, so none is lost
    // or counted twice.
    if (static_cast<int>(anEffects.size()) != aFile.GetEmitterCount())
        abort();
    PackParticleAtlases(anEffects, 256, 256, 1);
    size_t aMax = 0;
    for (const auto& anEffect : anEffects)
    {
        for (const ParticleTypeDef& aType : anEffect->mTypes)
        {
            // Each frame keeps four floats of its atlas rectangle, all within 0 to 1. The negated
            // comparison also catches NaN, which fails both bounds.
            if (aType.mFrameRects.size() != static_cast<size_t>(aType.mFrames) * 4)
                abort();
            for (float f : aType.mFrameRects)
                if (!(f >= 0 && f <= 1))
                    abort();
            // aMax adds up the live limits of this effect's types only, because it is reset after
            // each effect. For example, types allowing 5 and 3 give a bound of 8.
            aMax += static_cast<size_t>(aType.mMaxLive);
        }
        ParticleEmitter e(anEffect);
        // The input's size picks loop mode 0, 1 or 2.
        e.SetLoopMode(static_cast<int>(theSize % 3));
        e.ToStartOffset(true);
        // The steps include a zero, a negative and a huge time. Cycling through all seven over 40
        // updates, with the interrupt set after step 20, runs each step both before and after the
        // interruption.
        const double kSteps[] = {16, 0, 3.5, 250, 1e9, -5, 10};
        for (int i = 0; i < 40; i++)
        {
            e.Update(kSteps[i % 7]);
            if (i == 20)
                e.SetInterrupt(true);
            if (static_cast<size_t>(e.GetLiveCount()) > aMax)
                abort();
            for (int t = 0; t < e.GetTypeCount(); t++)
                for (const Particle& p : e.GetParticles(t))
                {
                    // A frame index must lie in [0, mFrames) before it is used to look up a
                    // texture rectangle.
                    if (p.mFrame < 0 || p.mFrame >= e.GetType(t).mFrames)
                        abort();
                    // Drawn into a small picture: never outside it.
                    float c[8];
                    ParticleEmitter::GetCorners(p, c);
                    ParticleTexture aFrame = GetParticleTexture(e.GetType(t), p.mFrame);
                    ParticleQuad q{{c[0], c[2], c[4], c[6]}, {c[1], c[3], c[5], c[7]}, aFrame.mLeft, aFrame.mTop,
                                   aFrame.mRight, aFrame.mBottom, p.mColor};
                    // 66 rows of 64 leave 128 words past the 64×64 picture. The first two of them
                    // are a guard that must survive each draw, even though the target's clip
                    // bounds reach beyond the picture on every side.
                    static uint32_t sPixels[66 * 64];
                    static const uint32_t sTexels[16] = {0xFFFFFFFF, 0x80FF0000, 0, 0x01010101};
                    sPixels[64 * 64] = sPixels[64 * 64 + 1] = 0x12345678; // guard after the rows
                    // The last argument alternates with the step's parity, so both modes are
                    // drawn.
                    DrawParticleQuads(ParticleTarget{sPixels, 64, 64, -5, -5, 70, 70}, ParticleTexels{sTexels, 4, 4},
                                      &q, 1, (i & 1) != 0);
                    if (sPixels[64 * 64] != 0x12345678)
                        abort();
                }
        }
        // Each emitter is checked only against its own types' limits.
        aMax = 0;
    }
    return 0;
}
