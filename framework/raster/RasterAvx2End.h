// Included last by the translation units that include RasterAvx2.h: ends
// the AVX2 target where the compiler needs that said.
#if defined(__clang__) && VORN_RASTER_AVX2_BUILD
#pragma clang attribute pop
#endif
