#pragma once
// Included first by the translation units that build the variants for
// processors with AVX2: the same templates compiled for that instruction set
// (wider forms where RasterWide.h has them), in namespace RasterDetail::Avx2.
// A unit that defines VORN_RASTER_AVX512_UNIT first builds them for
// processors that also have AVX-512 (F, VL, BW, DQ), in namespace
// RasterDetail::Avx512: there the gathering spans on 32-bit destinations
// take sixteen pixels a group (RasterWideSpan.h), and the rest is the same
// 256-bit code kept in 32 registers.
#if defined(__x86_64__) && defined(__GNUC__)
#define VORN_RASTER_AVX2_BUILD 1
// Everything outside RasterDetail first, built as usual: an inline function
// takes the instruction set in force where it is defined, and the other
// units share these. Only RasterDetail's code (namespace Avx2 or Avx512)
// follows the target below.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "framework/raster/Rasterizer.h"
#if defined(VORN_RASTER_AVX512_UNIT)
#if defined(__clang__)
// Until the unit's end (RasterAvx2End.h).
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2,avx512f,avx512vl,avx512bw,avx512dq"))), \
                             apply_to = function)
#else
#pragma GCC target("avx2,bmi,bmi2,avx512f,avx512vl,avx512bw,avx512dq")
#endif
#define VORN_RASTER_ISA Avx512
#else
#if defined(__clang__)
// Until the unit's end (RasterAvx2End.h).
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC target("avx2,bmi,bmi2")
#endif
#define VORN_RASTER_ISA Avx2
#endif
#include "framework/raster/RasterSpan.h"
#else
#define VORN_RASTER_AVX2_BUILD 0
#endif
