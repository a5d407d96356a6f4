// The variants that draw into 0x555 destinations.
#include "framework/raster/RasterSpan.h"

namespace Vorn::RasterDetail::inline VORN_RASTER_ISA
{

void FillBlock555(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillBlock<0x555>(theBlock);
    FillRectangleBlock<0x555>(theRectangles);
}

} // namespace Vorn::RasterDetail::VORN_RASTER_ISA
