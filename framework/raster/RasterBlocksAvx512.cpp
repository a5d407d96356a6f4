// The variants of every destination format, built for processors with AVX2
// and AVX-512 (the table takes them where the processor has both).
#define VORN_RASTER_AVX512_UNIT 1
#include "framework/raster/RasterAvx2.h"

#if VORN_RASTER_AVX2_BUILD
namespace Vorn::RasterDetail::inline VORN_RASTER_ISA
{

void FillBlock8888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillBlock<0x8888>(theBlock);
    FillRectangleBlock<0x8888>(theRectangles);
}

void FillBlock888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillBlock<0x888>(theBlock);
    FillRectangleBlock<0x888>(theRectangles);
}

void FillBlock565(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillBlock<0x565>(theBlock);
    FillRectangleBlock<0x565>(theRectangles);
}

void FillBlock555(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillBlock<0x555>(theBlock);
    FillRectangleBlock<0x555>(theRectangles);
}

} // namespace Vorn::RasterDetail::VORN_RASTER_ISA
#endif

#include "framework/raster/RasterAvx2End.h"
