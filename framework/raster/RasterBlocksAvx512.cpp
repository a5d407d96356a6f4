// The variants of every destination format, built for processors with AVX2
// and AVX-512 (the table takes them where the processor has both).
#define VORN_RASTER_AVX512_UNIT 1
#include "framework/raster/RasterAvx2.h"

#if VORN_RASTER_AVX2_BUILD
namespace Vorn::RasterDetail::inline VORN_RASTER_ISA
{

void FillBlock8888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillFormat<0x8888>(theBlock, theRectangles);
}

void FillBlock888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillFormat<0x888>(theBlock, theRectangles);
}

void FillBlock565(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillFormat<0x565>(theBlock, theRectangles);
}

void FillBlock555(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillFormat<0x555>(theBlock, theRectangles);
}

} // namespace Vorn::RasterDetail::VORN_RASTER_ISA
#endif

#include "framework/raster/RasterAvx2End.h"
