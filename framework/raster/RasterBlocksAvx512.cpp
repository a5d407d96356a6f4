// The textured variants that draw into 32-bit destinations, built for
// processors with AVX2 and AVX-512 (the table takes them where the processor
// has both; its other entries stay AVX2's).
#define VORN_RASTER_AVX512_UNIT 1
#include "framework/raster/RasterAvx2.h"

#if VORN_RASTER_AVX2_BUILD
namespace Vorn::RasterDetail::inline VORN_RASTER_ISA
{

void FillTextured8888(TriangleRasterizer* theBlock)
{
    FillTexturedBlock<0x8888>(theBlock);
}

void FillTextured888(TriangleRasterizer* theBlock)
{
    FillTexturedBlock<0x888>(theBlock);
}

} // namespace Vorn::RasterDetail::VORN_RASTER_ISA
#endif

#include "framework/raster/RasterAvx2End.h"
