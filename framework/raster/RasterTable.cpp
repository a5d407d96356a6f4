// The variant table and the dispatch of one triangle.
#include "framework/raster/RasterSpan.h"

namespace Vorn
{

TriangleRasterizer gTriangleRasterizers[RasterTableSize] = {};
RectangleRasterizer gRectangleRasterizers[RasterTableSize] = {};

void NullRasterizer(const RasterVertex*, void*, int32_t, const RasterTexture&, const RasterColor&) {}

#if defined(__x86_64__) && defined(__GNUC__)
namespace RasterDetail::Avx2
{
void FillBlock8888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
void FillBlock888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
void FillBlock565(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
void FillBlock555(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
} // namespace RasterDetail::Avx2
namespace RasterDetail::Avx512
{
void FillBlock8888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
void FillBlock888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
void FillBlock565(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
void FillBlock555(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
} // namespace RasterDetail::Avx512
#endif

bool RasterDetail::RasterHasAvx2()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool sHas = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    }();
    return sHas;
#else
    return false;
#endif
}

bool RasterDetail::RasterHasAvx512()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool sHas = []
    {
        __builtin_cpu_init();
        return RasterHasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    }();
    return sHas;
#else
    return false;
#endif
}

void RasterDetail::FillRasterizerTable(TriangleRasterizer* theTable, RectangleRasterizer* theRectangles,
                                       RasterIsa theIsa)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (theIsa == RasterIsa::Avx512 && RasterHasAvx512())
    {
        Avx512::FillBlock8888(&theTable[0], &theRectangles[0]);
        Avx512::FillBlock888(&theTable[32], &theRectangles[32]);
        Avx512::FillBlock565(&theTable[64], &theRectangles[64]);
        Avx512::FillBlock555(&theTable[96], &theRectangles[96]);
        return;
    }
    if (theIsa != RasterIsa::Baseline && RasterHasAvx2())
    {
        Avx2::FillBlock8888(&theTable[0], &theRectangles[0]);
        Avx2::FillBlock888(&theTable[32], &theRectangles[32]);
        Avx2::FillBlock565(&theTable[64], &theRectangles[64]);
        Avx2::FillBlock555(&theTable[96], &theRectangles[96]);
        return;
    }
#endif
    (void)theIsa;
    Base::FillBlock8888(&theTable[0], &theRectangles[0]);
    Base::FillBlock888(&theTable[32], &theRectangles[32]);
    Base::FillBlock565(&theTable[64], &theRectangles[64]);
    Base::FillBlock555(&theTable[96], &theRectangles[96]);
}

void InitRasterizerTable()
{
    // The widest build of the variants that the processor runs, as the
    // blits choose their row kernels.
    RasterDetail::FillRasterizerTable(gTriangleRasterizers, gRectangleRasterizers, RasterDetail::RasterIsa::Avx512);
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
