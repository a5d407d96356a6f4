// The variants that draw into 0x8888 destinations.
#include "framework/raster/RasterSpan.h"

namespace Vorn::RasterDetail::inline VORN_RASTER_ISA
{

void FillBlock8888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillBlock<0x8888>(theBlock);
    FillRectangleBlock<0x8888>(theRectangles);
}

} // namespace Vorn::RasterDetail::VORN_RASTER_ISA
