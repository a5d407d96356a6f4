// The variant table and the dispatch of one triangle.
#include "framework/raster/RasterSpan.h"
#include "platform/os/SimdLevel.h"

namespace Vorn
{

TriangleRasterizer gTriangleRasterizers[RasterTableSize] = {};
RectangleRasterizer gRectangleRasterizers[RasterTableSize] = {};

void NullRasterizer(const RasterVertex*, void*, int32_t, const RasterTexture&, const RasterColor&) {}

namespace RasterDetail
{
// One format's block of the table and of the upright forms.
using BlockFill = void(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles);
#if defined(__x86_64__) && defined(__GNUC__)
namespace Avx2
{
BlockFill FillBlock8888, FillBlock888, FillBlock565, FillBlock555;
}
namespace Avx512
{
void FillTextured8888(TriangleRasterizer* theBlock);
void FillTextured888(TriangleRasterizer* theBlock);
}
#endif

namespace
{
// The four formats' blocks (0x8888, 0x888, 0x565, 0x555) of one build.
void FillBlocks(TriangleRasterizer* theTable, RectangleRasterizer* theRectangles, BlockFill* const (&theFills)[4])
{
    for (int i = 0; i < 4; ++i)
        theFills[i](&theTable[32 * i], &theRectangles[32 * i]);
}
} // namespace
} // namespace RasterDetail

bool RasterDetail::RasterHasAvx2()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return HasSimd(SimdLevel::Avx2);
#else
    return false;
#endif
}

bool RasterDetail::RasterHasAvx512()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return HasSimd(SimdLevel::Avx512);
#else
    return false;
#endif
}

void RasterDetail::FillRasterizerTable(TriangleRasterizer* theTable, RectangleRasterizer* theRectangles,
                                       RasterIsa theIsa)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (theIsa != RasterIsa::Baseline && RasterHasAvx2())
    {
        FillBlocks(theTable, theRectangles,
                   {Avx2::FillBlock8888, Avx2::FillBlock888, Avx2::FillBlock565, Avx2::FillBlock555});
        // The AVX-512 build gains on the textured spans into 32-bit
        // destinations only; the others keep the AVX2 variants.
        if (theIsa == RasterIsa::Avx512 && RasterHasAvx512())
        {
            Avx512::FillTextured8888(&theTable[0]);
            Avx512::FillTextured888(&theTable[32]);
        }
        return;
    }
#endif
    (void)theIsa;
    FillBlocks(theTable, theRectangles,
               {Base::FillBlock8888, Base::FillBlock888, Base::FillBlock565, Base::FillBlock555});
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
