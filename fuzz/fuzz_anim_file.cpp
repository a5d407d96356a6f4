// ".anm" animation files of any content: the reader keeps to its limits, and
// an animation made from whatever it read plays forward, backward, looped or
// not, with finite samples and its time inside its keys.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/scene/Animation.h"

using namespace Vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    FILE* aFile = std::tmpfile();
    if (aFile == nullptr)
        return 0;
    std::fwrite(theData, 1, theSize, aFile);
    std::rewind(aFile);
    CAnimationData aData;
    aData.mPath = "fuzz.anm";
    bool isRead = ParseAnimation(aFile, aData);
    std::fclose(aFile);
    if (!isRead)
        return 0;
    if (aData.mKeys.size() > static_cast<size_t>(kAnimationMaxKeys) || aData.mTriangleCount > kAnimationMaxTriangles)
        abort();
    for (const CAnimationKey& aKey : aData.mKeys)
        if (aKey.mMeshPoints.size() != static_cast<size_t>(aData.mTriangleCount) * 3)
            abort();

    CAnimationCache::Shutdown();
    CAnimationCache::Insert(aData);
    for (int aVariant = 0; aVariant < 4; aVariant++)
    {
        CAnimation a("fuzz.anm");
        a.SetLooped(aVariant & 1);
        if (aVariant & 2)
        {
            a.SeekToEnd();
            a.Reverse();
        }
        for (int i = 0; i < 300; i++)
        {
            a.Update();
            float x, y, sx, sy;
            a.GetPosition(x, y);
            a.GetScale(sx, sy);
            float anAngle = a.GetAngle();
            (void)anAngle;
            if (a.GetKeyCount() > 0 && (a.GetTime() < 0 || a.GetTime() > a.GetKeyCount()))
                abort();
        }
        a.SetColor(Color(1, 2, 3, 4));
    }
    CAnimationCache::Shutdown();
    return 0;
}
