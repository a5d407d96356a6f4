#pragma once
// The short names of tweakable constants, for the files that use them:
// M(value), and M1(value) to M9(value) for further constants on one line.
#include "framework/app/TweakableConstants.h"

#define M(value) VORN_MODVAL(value)
#define M1(value) VORN_MODVAL(value)
#define M2(value) VORN_MODVAL(value)
#define M3(value) VORN_MODVAL(value)
#define M4(value) VORN_MODVAL(value)
#define M5(value) VORN_MODVAL(value)
#define M6(value) VORN_MODVAL(value)
#define M7(value) VORN_MODVAL(value)
#define M8(value) VORN_MODVAL(value)
#define M9(value) VORN_MODVAL(value)
