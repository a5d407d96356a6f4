// Shelf packing of particle frames into atlases.
#include "framework/particles/ParticleAtlas.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace Vorn
{

// Frames are laid out left to right on shelves, and each shelf is as tall as its tallest frame. A
// type whose whole strip cannot fit in the space left opens the next atlas. The types are written
// through the shared pointers even though the vector is const. The result counts the atlases
// opened, so it is 0 when there are no types.
int PackParticleAtlases(const std::vector<std::shared_ptr<ParticleEffectDef>>& theEffects, int theWidth,
                        int theHeight, int theGap)
{
    theWidth = std::max(theWidth, 1);
    theHeight = std::max(theHeight, 1);
    theGap = std::clamp(theGap, 0, 64);
    // An atlas of -1 means none is open yet, so the first type always opens atlas 0.
    int anAtlas = -1, x = 0, y = 0, aShelf = 0;
    using Key = std::tuple<std::string, int, int, int>;
    std::map<Key, const ParticleTypeDef*> aPlaced;
    for (const auto& anEffect : theEffects)
        for (ParticleTypeDef& aType : anEffect->mTypes)
        {
            // The key is built before the frame size is shrunk, so a later type with the same
            // strip and original size still matches it.
            Key aKey(aType.mTexture, aType.mFrames, aType.mFrameWidth, aType.mFrameHeight);
            auto aSame = aPlaced.find(aKey);
            if (aSame != aPlaced.end())
            {
                aType.mAtlas = aSame->second->mAtlas;
                aType.mAtlasWidth = theWidth;
                aType.mAtlasHeight = theHeight;
                aType.mFrameRects = aSame->second->mFrameRects;
                continue;
            }
            // A frame too big for the atlas is cut down: a 300 by 100 frame in a 256 by 256 atlas
            // becomes 256 by 100.
            int w = std::min(aType.mFrameWidth, theWidth), h = std::min(aType.mFrameHeight, theHeight);
            aType.mFrameWidth = w;
            aType.mFrameHeight = h;
            // All frames of a type in one atlas: start a new one when the
            // strip would not fit in what is left of this one.
            auto aFits = [&](int theX, int theY, int theShelf) {
                for (int f = 0; f < aType.mFrames; f++)
                {
                    if (theX + w > theWidth)
                    {
                        theX = 0;
                        theY += theShelf + theGap;
                        theShelf = 0;
                    }
                    if (theY + h > theHeight)
                        return false;
                    theX += w + theGap;
                    theShelf = std::max(theShelf, h);
                }
                return true;
            };
            if (anAtlas < 0 || !aFits(x, y, aShelf))
            {
                anAtlas++;
                x = y = aShelf = 0;
            }
            aType.mAtlas = anAtlas;
            aType.mAtlasWidth = theWidth;
            aType.mAtlasHeight = theHeight;
            aType.mFrameRects.clear();
            for (int f = 0; f < aType.mFrames; f++)
            {
                // This wraps to a new shelf. With width 256, frame width 100 and gap 2, frames
                // land at x 0 and 102, and a third at 204 would end at 304, so it moves down by
                // the shelf height plus the gap.
                if (x + w > theWidth)
                {
                    x = 0;
                    y += aShelf + theGap;
                    aShelf = 0;
                }
                // Each frame adds four fractions of the atlas size: left, top, right, bottom.
                aType.mFrameRects.push_back(static_cast<float>(x) / theWidth);
                aType.mFrameRects.push_back(static_cast<float>(y) / theHeight);
                aType.mFrameRects.push_back(static_cast<float>(x + w) / theWidth);
                aType.mFrameRects.push_back(static_cast<float>(y + h) / theHeight);
                x += w + theGap;
                aShelf = std::max(aShelf, h);
            }
            aPlaced[aKey] = &aType;
        }
    return anAtlas + 1;
}

ParticleTexture GetParticleTexture(const ParticleTypeDef& theType, int theFrame)
{
    ParticleTexture aTexture;
    aTexture.mFile = theType.mTexture;
    aTexture.mFrame = theFrame;
    aTexture.mFrames = theType.mFrames;
    aTexture.mFrameWidth = theType.mFrameWidth;
    aTexture.mFrameHeight = theType.mFrameHeight;
    aTexture.mAtlasWidth = theType.mAtlasWidth;
    aTexture.mAtlasHeight = theType.mAtlasHeight;
    size_t i = static_cast<size_t>(theFrame) * 4;
    // A negative or out-of-range frame leaves the rectangle at zero.
    if (theFrame >= 0 && i + 3 < theType.mFrameRects.size())
    {
        aTexture.mLeft = theType.mFrameRects[i];
        aTexture.mTop = theType.mFrameRects[i + 1];
        aTexture.mRight = theType.mFrameRects[i + 2];
        aTexture.mBottom = theType.mFrameRects[i + 3];
    }
    return aTexture;
}

} // namespace Vorn
