#pragma once
// Colour checks of the opening screens' pictures: scene objects are drawn at
// alpha 254 of 255 and stretched pictures round their channels, so colours
// may come out a step darker.
#include <cstdint>
#include <cstdlib>

namespace OpeningScreensTest
{

// The two 0xRRGGBB colours differ by at most 2 in every channel.
inline bool IsNear(uint32_t theActual, uint32_t theExpected)
{
    for (int aShift : {0, 8, 16})
        if (std::abs(static_cast<int>((theActual >> aShift) & 0xFF) - static_cast<int>((theExpected >> aShift) & 0xFF)) >
            2)
            return false;
    return true;
}

} // namespace OpeningScreensTest
