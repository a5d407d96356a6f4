#pragma once
// The software triangle rasterizer.
//
// Fills triangles into a caller's pixel buffer: textured or plain, nearest or
// bilinear texel sampling, alpha blending, per-vertex (Gouraud) colours and a
// constant modulation colour, into 32-bit ARGB (0x8888), 32-bit opaque
// (0x888), 16-bit 5-6-5 (0x565) or 16-bit 5-5-5 (0x555) pixels.
//
// All positions and interpolated values are 16.16 fixed point; every result
// is fixed to the bit. The one entry for drawing is RasterizeTriangleStrip;
// it clips each strip triangle to the clip rectangle, converts the polygon
// to RasterVertex records and hands it, as a fan, to DispatchTriangle, which
// calls one of the 128 entries of gTriangleRasterizers.
//
// This library stands below framework/graphics: it knows no image class. The
// image layer passes a RasterSourceImage view of its texture (see below).
#include <cstdint>

#include "framework/core/Color.h"
#include "framework/core/Rect.h"
#include "framework/core/TriVertex.h"

namespace Vorn
{

// Destination pixel format code. Any value other than the four below is
// drawn as RasterFormat8888.
using RasterFormat = int32_t;
constexpr RasterFormat RasterFormat8888 = 0x8888; // 32-bit ARGB, destination alpha kept and combined
constexpr RasterFormat RasterFormat888 = 0x888;   // 32-bit, treated as opaque, written alpha 0xFF
constexpr RasterFormat RasterFormat565 = 0x565;   // 16-bit, red 11-15, green 5-10, blue 0-4
constexpr RasterFormat RasterFormat555 = 0x555;   // 16-bit, red 10-14, green 5-9, blue 0-4, bit 15 written 0

// Feature bits; a table index is the format's base (0, 32, 64, 96) plus these.
constexpr int RasterTextured = 16;
constexpr int RasterBlended = 8;
constexpr int RasterVertexColors = 4;
constexpr int RasterModulated = 2;
constexpr int RasterBilinear = 1;

constexpr int RasterTableSize = 128;

// One vertex as the variants see it. x, y: 16.16 pixels. a, r, g, b: channel
// (0-255) << 16. u, v: 16.16 texels. u, v are filled only for textured
// strips, a..b only with vertex colours.
struct RasterVertex
{
    int32_t x;
    int32_t y;
    int32_t a;
    int32_t r;
    int32_t g;
    int32_t b;
    int32_t u;
    int32_t v;
};

// The texture as the variants see it: 32-bit ARGB texels, row-major without
// gaps. A texel index at or beyond pixelCount (compared unsigned) reads as 0.
struct RasterTexture
{
    const uint32_t* bits = nullptr;
    int32_t width = 0;
    uint32_t pixelCount = 0;
};

// The modulation colour, alpha first, each 0-255.
struct RasterColor
{
    int32_t a;
    int32_t r;
    int32_t g;
    int32_t b;
};

// A variant: fills one triangle given as three consecutive RasterVertex
// records (only read). pixels is the first byte of destination row 0, pitch
// the bytes between rows (non-negative).
using TriangleRasterizer = void (*)(const RasterVertex* theVertices, void* thePixels, int32_t thePitch,
                                    const RasterTexture& theTexture, const RasterColor& theColor);

// The 128 variants by format base + feature bits; empty until
// InitRasterizerTable has run, never changed afterwards.
extern TriangleRasterizer gTriangleRasterizers[RasterTableSize];

// A textured, nearest-sampled variant's upright form: fills theWidth x
// theHeight pixels from the whole pixel (theCorner.x, theCorner.y) on (16.16,
// whole), pixel (x + i, y + j) with texel (u + i, v + j) (16.16 positions,
// whole, the rectangle inside the texture), by the variant's own pixel rule.
// It draws what the variant's two triangles of the quad (top-left, top-right,
// bottom-left and top-right, bottom-right, bottom-left) draw when the texture
// is mapped one texel to a pixel. Only theCorner's x, y, u, v are read.
using RectangleRasterizer = void (*)(const RasterVertex& theCorner, int32_t theWidth, int32_t theHeight,
                                     void* thePixels, int32_t thePitch, const RasterTexture& theTexture,
                                     const RasterColor& theColor);

// The upright forms by the same index; empty except for the textured,
// nearest-sampled entries without vertex colours.
extern RectangleRasterizer gRectangleRasterizers[RasterTableSize];

// Fills gTriangleRasterizers and gRectangleRasterizers. Call once at
// start-up, before drawing; calling it again writes the same values. RasterizeTriangleStrip also makes sure the
// table is filled before its first use.
void InitRasterizerTable();

// The variant that draws nothing (every untextured entry without vertex
// colours).
void NullRasterizer(const RasterVertex* theVertices, void* thePixels, int32_t thePitch,
                    const RasterTexture& theTexture, const RasterColor& theColor);

// Table index of a format and feature set: base (0x888 -> 32, 0x565 -> 64,
// 0x555 -> 96, anything else 0) + feature bits.
int RasterTableIndex(RasterFormat theFormat, bool theTextured, bool theBlended, bool theVertexColors,
                     bool theModulated, bool theBilinear);

// Calls the entry for the format and flags; does nothing while the entry is
// empty.
void DispatchTriangle(bool theTextured, bool theBlended, bool theVertexColors, bool theModulated, bool theBilinear,
                      const RasterVertex* theVertices, void* thePixels, int32_t thePitch,
                      const RasterTexture& theTexture, const RasterColor& theColor, RasterFormat theFormat);

// Room of every polygon list of the clipper (null-terminated).
constexpr int RasterMaxPolygon = 64;

// Cuts one triangle (three references, in winding order) to the inclusive
// bounds [left, right] x [top, bottom] (Sutherland-Hodgman, sides left, right,
// top, bottom). Writes the convex result, null-terminated, into theOut (room
// for RasterMaxPolygon references) and returns its vertex count: 0 or 3..7.
// The references point to the input vertices or into a per-thread scratch
// pool that the next call on the same thread reuses, so do not keep them.
// Cut vertices interpolate position, texture position and the packed colour
// channel by channel (truncated). A coordinate that is not a number counts
// as inside; RasterizeTriangleStrip never hands such a vertex over.
uint32_t ClipPolygonToRect(const TriVertex* const theTriangle[3], const TriVertex** theOut, float theLeft,
                           float theRight, float theTop, float theBottom);

// A texture as the image layer hands it over, after committing its pixels:
// bits are width x height 32-bit ARGB texels, row-major without gaps (may be
// null only when width or height is 0). hasAlpha: some texel alpha is neither
// 0 nor 255; hasTransparency: some texel alpha is 0 (or the forced mode says
// so).
struct RasterSourceImage
{
    const uint32_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool hasAlpha = false;
    bool hasTransparency = false;
};

// Draws a triangle strip. count vertices give count - 2 triangles, (j, j+1,
// j+2) for even j and (j, j+2, j+1) for odd j; fewer than 3 draw nothing.
//
// - theClip: the rectangle that may be written, in destination pixels. It
//   must lie within the destination buffer: nothing outside it is written
//   (its last column and row included, so a clip of the whole destination
//   draws every pixel a triangle covers).
// - theColor: modulation colour; anything but gColorWhite (alpha included)
//   selects the modulated variants.
// - theVertices: x, y in destination pixels; u, v as fractions of the
//   texture's width and height; color packed 0xAARRGGBB (read only when
//   theVertexColors).
// - theTexture: null for an untextured strip. The image layer commits its
//   image (so the alpha flags are current) before calling, also when count is
//   below 3, and passes its 32-bit pixels here.
// - thePixels, thePitch, theFormat: the destination's first row, the bytes
//   between rows, and its format code.
// - theLinearBlend: bilinear filtering (on a textured strip it also selects
//   the blended variants). theVertexColors: interpolate the vertex colours.
//
// Whatever the input, nothing outside theClip is written: vertices with a
// non-finite x or y make their triangles draw nothing, coordinates far
// outside the clip rectangle are cut to it, destination coordinates are held
// to -16383..16383, and an edge whose slope does not fit 16.16 cannot lead a
// span out of its triangle. A negative pitch draws nothing.
//
// A texture axis mapped one texel to a pixel (the texture position on it is
// the position on the same axis moved by a whole number of texels, up to the
// float rounding of a position given as a fraction of the texture's size) is
// sampled at its exact texel position at every pixel, cut vertices included,
// rather than through the slopes' truncated reciprocals, which fall a few
// units short of a texel's edge (where such a mapping puts every sample) for
// any side that is not a power of two.
//
// An upright quad (vertices top-left, top-right, bottom-left, bottom-right)
// on whole pixels with the texture mapped one texel to a pixel,
// nearest-sampled and without vertex colours, its part inside the clip
// rectangle inside the texture, is drawn row by row by its variant's upright
// form (gRectangleRasterizers): the same pixels as its two triangles.
//
// Results are those of the fixed-point rules to the bit, with three
// deliberate differences: the exact texel positions above, interpolated
// vertex colours held to 0..255 (a channel the truncations carry just below
// 0 would otherwise read as 255 and leave an opaque speck), and a source whose alpha comes out 0 (modulation or
// vertex alpha 0 or 1, or a faint texel under a small alpha) leaving the
// destination pixel unchanged instead of darkening it by one step.
//
// Not re-entrant per thread (per-thread clip scratch); safe to call from
// several threads on different destinations.
void RasterizeTriangleStrip(const Rect& theClip, const Color& theColor, const TriVertex* theVertices, int theCount,
                            const RasterSourceImage* theTexture, void* thePixels, int thePitch,
                            RasterFormat theFormat, bool theLinearBlend, bool theVertexColors);

} // namespace Vorn
