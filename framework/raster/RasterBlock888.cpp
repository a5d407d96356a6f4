// The variants that draw into 0x888 destinations.
#include "framework/raster/RasterSpan.h"

namespace Vorn::RasterDetail::inline VORN_RASTER_ISA
{

void FillBlock888(TriangleRasterizer* theBlock) { FillBlock<0x888>(theBlock); }

} // namespace Vorn::RasterDetail::VORN_RASTER_ISA
