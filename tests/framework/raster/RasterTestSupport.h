#pragma once
// Helpers of the rasterizer tests: destination buffers of any format, uniform
// textures, and quads drawn straight through a table entry.
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/raster/Rasterizer.h"

namespace RasterTest
{
using namespace Vorn;

inline int PixelSize(RasterFormat theFormat)
{
    return theFormat == RasterFormat565 || theFormat == RasterFormat555 ? 2 : 4;
}

inline int FormatBase(RasterFormat theFormat)
{
    switch (theFormat)
    {
    case RasterFormat888: return 32;
    case RasterFormat565: return 64;
    case RasterFormat555: return 96;
    default: return 0;
    }
}

// A destination of width x height pixels of one format, every pixel filled
// with one value.
struct Canvas
{
    RasterFormat format;
    int width;
    int height;
    int pitch;
    std::vector<uint8_t> bytes;

    Canvas(RasterFormat theFormat, int theWidth, int theHeight, uint32_t theFill, int theExtraPitch = 0)
        : format(theFormat), width(theWidth), height(theHeight),
          pitch(theWidth * PixelSize(theFormat) + theExtraPitch), bytes(size_t(pitch) * theHeight)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, theFill);
    }

    uint32_t Get(int x, int y) const
    {
        const uint8_t* p = &bytes[size_t(y) * pitch + size_t(x) * PixelSize(format)];
        if (PixelSize(format) == 2)
        {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }

    void Set(int x, int y, uint32_t theValue)
    {
        uint8_t* p = &bytes[size_t(y) * pitch + size_t(x) * PixelSize(format)];
        if (PixelSize(format) == 2)
        {
            const uint16_t v = uint16_t(theValue);
            std::memcpy(p, &v, 2);
        }
        else
            std::memcpy(p, &theValue, 4);
    }

    void* Pixels() { return bytes.data(); }
};

// A texture of width x height texels, all one value.
struct Texture
{
    std::vector<uint32_t> texels;
    RasterTexture view;

    Texture(int theWidth, int theHeight, uint32_t theTexel) : texels(size_t(theWidth) * theHeight, theTexel)
    {
        view.bits = texels.data();
        view.width = theWidth;
        view.pixelCount = uint32_t(texels.size());
    }
};

inline int32_t Fixed(double theValue) { return int32_t(theValue * 65536.0); }

inline RasterVertex MakeVertex(double x, double y, double u, double v, uint32_t theColor)
{
    RasterVertex r;
    r.x = Fixed(x);
    r.y = Fixed(y);
    r.a = int32_t(((theColor >> 24) & 0xFF) << 16);
    r.r = int32_t(((theColor >> 16) & 0xFF) << 16);
    r.g = int32_t(((theColor >> 8) & 0xFF) << 16);
    r.b = int32_t((theColor & 0xFF) << 16);
    r.u = Fixed(u);
    r.v = Fixed(v);
    return r;
}

// Draws the axis-aligned quad (x0, y0)-(x0 + size, y0 + size) as the two
// triangles of a strip through one table entry. Texel coordinates run one
// texel per pixel from (u0, v0) at the quad's top-left corner, so column c of
// the quad samples u = u0 + c exactly.
inline void DrawQuad(int theIndex, Canvas& theCanvas, const RasterTexture& theTexture, const RasterColor& theColor,
                     uint32_t theVertexColor, double u0, double v0, double x0 = 0, double y0 = 0, double size = 4)
{
    const RasterVertex tl = MakeVertex(x0, y0, u0, v0, theVertexColor);
    const RasterVertex tr = MakeVertex(x0 + size, y0, u0 + size, v0, theVertexColor);
    const RasterVertex bl = MakeVertex(x0, y0 + size, u0, v0 + size, theVertexColor);
    const RasterVertex br = MakeVertex(x0 + size, y0 + size, u0 + size, v0 + size, theVertexColor);
    const RasterVertex first[3] = {tl, tr, bl};
    const RasterVertex second[3] = {tr, br, bl};
    gTriangleRasterizers[theIndex](first, theCanvas.Pixels(), theCanvas.pitch, theTexture, theColor);
    gTriangleRasterizers[theIndex](second, theCanvas.Pixels(), theCanvas.pitch, theTexture, theColor);
}

} // namespace RasterTest
