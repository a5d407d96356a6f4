// The variants that draw into 0x888 destinations.
#include "framework/raster/RasterSpan.h"

namespace Vorn::RasterDetail::inline VORN_RASTER_ISA
{

void FillBlock888(TriangleRasterizer* theBlock, RectangleRasterizer* theRectangles)
{
    FillBlock<0x888>(theBlock);
    FillRectangleBlock<0x888>(theRectangles);
}

} // namespace Vorn::RasterDetail::VORN_RASTER_ISA
