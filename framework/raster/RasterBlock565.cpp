// The variants that draw into 0x565 destinations.
#include "framework/raster/RasterSpan.h"

namespace Vorn::RasterDetail::inline VORN_RASTER_ISA
{

void FillBlock565(TriangleRasterizer* theBlock) { FillBlock<0x565>(theBlock); }

} // namespace Vorn::RasterDetail::VORN_RASTER_ISA
