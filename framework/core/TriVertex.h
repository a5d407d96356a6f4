#pragma once
#include <cstdint>

namespace Vorn
{

// One vertex of a textured triangle. u and v are fractions of the texture's
// width and height; color is packed 0xAARRGGBB, 0 meaning "no colour".
class TriVertex
{
public:
    float x;
    float y;
    float u;
    float v;
    uint32_t color = 0;

    TriVertex() = default;
    TriVertex(float theX, float theY, float theU, float theV, uint32_t theColor = 0)
        : x(theX), y(theY), u(theU), v(theV), color(theColor) {}
};

} // namespace Vorn
