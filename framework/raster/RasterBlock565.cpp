// The variants that draw into 0x565 destinations.
#include "framework/raster/RasterSpan.h"

namespace Vorn::RasterDetail::inline VORN_RASTER_ISA
{

void FillBlock565(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillBlock<0x565>(theBlock);
    FillRectangleBlock<0x565>(theRectangles);
}

} // namespace Vorn::RasterDetail::VORN_RASTER_ISA
