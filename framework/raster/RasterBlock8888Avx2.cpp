// The variants that draw into 0x8888 destinations, built for processors with
// AVX2 (the table takes them where the processor has it).
#include "framework/raster/RasterAvx2.h"

#if VORN_RASTER_AVX2_BUILD
namespace Vorn::RasterDetail::inline VORN_RASTER_ISA
{

void FillBlock8888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillBlock<0x8888>(theBlock);
    FillRectangleBlock<0x8888>(theRectangles);
}

} // namespace Vorn::RasterDetail::VORN_RASTER_ISA
#endif

#include "framework/raster/RasterAvx2End.h"
