// The variant table and the dispatch of one triangle.
#include "framework/raster/RasterSpan.h"

namespace Vorn
{

TriangleRasterizer gTriangleRasterizers[RasterTableSize] = {};

void NullRasterizer(const RasterVertex*, void*, int32_t, const RasterTexture&, const RasterColor&) {}

void InitRasterizerTable()
{
    RasterDetail::FillBlock8888(&gTriangleRasterizers[0]);
    RasterDetail::FillBlock888(&gTriangleRasterizers[32]);
    RasterDetail::FillBlock565(&gTriangleRasterizers[64]);
    RasterDetail::FillBlock555(&gTriangleRasterizers[96]);
}

int RasterTableIndex(RasterFormat theFormat, bool theTextured, bool theBlended, bool theVertexColors,
                     bool theModulated, bool theBilinear)
{
    int base = 0;
    if (theFormat == RasterFormat888)
        base = 32;
    else if (theFormat == RasterFormat565)
        base = 64;
    else if (theFormat == RasterFormat555)
        base = 96;
    return base + (theTextured ? RasterTextured : 0) + (theBlended ? RasterBlended : 0) +
           (theVertexColors ? RasterVertexColors : 0) + (theModulated ? RasterModulated : 0) +
           (theBilinear ? RasterBilinear : 0);
}

void DispatchTriangle(bool theTextured, bool theBlended, bool theVertexColors, bool theModulated, bool theBilinear,
                      const RasterVertex* theVertices, void* thePixels, int32_t thePitch,
                      const RasterTexture& theTexture, const RasterColor& theColor, RasterFormat theFormat)
{
    TriangleRasterizer variant = gTriangleRasterizers[RasterTableIndex(theFormat, theTextured, theBlended,
                                                                       theVertexColors, theModulated, theBilinear)];
    if (variant)
        variant(theVertices, thePixels, thePitch, theTexture, theColor);
}

} // namespace Vorn
