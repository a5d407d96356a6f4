// The strip entry of the rasterizer and its polygon clipper.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/raster/Rasterizer.h"

namespace Vorn
{
namespace
{

// Scratch vertices of the clipper: per thread, reset by every clip.
thread_local TriVertex tClipScratch[RasterMaxPolygon];
thread_local uint32_t tClipScratchCount = 0;

// Destination coordinates are held to this many pixels either side of 0, so
// that every 16.16 position, and the distance between any two, fits 32 bits.
constexpr int64_t kCoordinateLimit = 16383;

enum class ClipSide
{
    Left,
    Right,
    Top,
    Bottom
};

// A coordinate that compares unordered (not a number) counts as inside.
bool IsOutside(const TriVertex& theVertex, ClipSide theSide, float theBound)
{
    switch (theSide)
    {
    case ClipSide::Left: return theVertex.x < theBound;
    case ClipSide::Right: return theVertex.x > theBound;
    case ClipSide::Top: return theVertex.y < theBound;
    default: return theVertex.y > theBound;
    }
}

// The point where the edge from the outside vertex theOut to the inside
// vertex theIn crosses the side. t is rounded to a float; the products are
// taken in double, so huge coordinates neither overflow nor cancel.
const TriVertex* CutEdge(const TriVertex& theOut, const TriVertex& theIn, ClipSide theSide, float theBound)
{
    if (tClipScratchCount >= uint32_t(RasterMaxPolygon))
        return nullptr;
    const bool vertical = theSide == ClipSide::Left || theSide == ClipSide::Right;
    const double o = vertical ? theOut.x : theOut.y;
    const double i = vertical ? theIn.x : theIn.y;
    const double t = float((double(theBound) - o) / (i - o));

    TriVertex& cut = tClipScratch[tClipScratchCount++];
    cut.x = float(theOut.x + t * (double(theIn.x) - theOut.x));
    cut.y = float(theOut.y + t * (double(theIn.y) - theOut.y));
    cut.u = float(theOut.u + t * (double(theIn.u) - theOut.u));
    cut.v = float(theOut.v + t * (double(theIn.v) - theOut.v));
    uint32_t color = 0;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const int oc = int((theOut.color >> shift) & 0xFF);
        const int ic = int((theIn.color >> shift) & 0xFF);
        const int c = int(oc + t * (ic - oc)); // truncation toward zero
        color |= uint32_t(std::clamp(c, 0, 255)) << shift;
    }
    cut.color = color;
    return &cut;
}

// One Sutherland-Hodgman pass: reads the null-terminated theIn, writes
// theOut (null-terminated) and returns its length.
uint32_t ClipPass(const TriVertex* const* theIn, const TriVertex** theOut, ClipSide theSide, float theBound)
{
    uint32_t count = 0;
    while (theIn[count])
        ++count;
    uint32_t n = 0;
    for (uint32_t k = 0; k < count && n + 2 < uint32_t(RasterMaxPolygon); ++k)
    {
        const TriVertex* s = theIn[k];
        const TriVertex* p = theIn[k + 1 < count ? k + 1 : 0];
        const bool sOut = IsOutside(*s, theSide, theBound);
        const bool pOut = IsOutside(*p, theSide, theBound);
        if (!sOut)
        {
            theOut[n++] = s;
            if (pOut)
                if (const TriVertex* cut = CutEdge(*p, *s, theSide, theBound))
                    theOut[n++] = cut;
        }
        else if (!pOut)
        {
            if (const TriVertex* cut = CutEdge(*s, *p, theSide, theBound))
                theOut[n++] = cut;
        }
    }
    theOut[n] = nullptr;
    return n;
}

// Float to 16.16-style integer: truncation toward zero, held to the 32-bit
// range; not-a-number gives 0.
int32_t ToFixed(float theValue)
{
    if (!(theValue == theValue))
        return 0;
    if (theValue >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (theValue <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(theValue);
}

int32_t ClampChannel(int32_t theValue) { return std::clamp(theValue, 0, 255); }

// The texture offset of one axis, in 16.16 texels, when every vertex's
// texture position on it is its position moved by the same whole number of
// texels (the texture drawn one texel to a pixel along that axis, unturned).
// Texture positions arrive as fractions of the texture's size, so a whole
// texel position can come out a float rounding step off: offsets within
// that of one whole number count as it. False otherwise.
bool WholeTexelOffset(const TriVertex* const* theVertices, int theCount, bool theVertical, float theSize,
                      int64_t& theOffset)
{
    const double size = theSize;
    const double tolerance = size * 0x1p-21 + 0x1p-16;
    double whole = 0;
    for (int i = 0; i < theCount; ++i)
    {
        const TriVertex& p = *theVertices[i];
        const double offset = double(theVertical ? p.v : p.u) * size - double(theVertical ? p.y : p.x);
        if (!std::isfinite(offset))
            return false;
        if (i == 0)
            whole = std::round(offset);
        if (std::fabs(offset - whole) > tolerance || std::fabs(whole) > 16383.0)
            return false;
    }
    theOffset = int64_t(whole) * 65536;
    return true;
}

// The upright quad a strip of four may be (top-left, top-right, bottom-left,
// bottom-right), with the texture one texel to a pixel: drawn by the
// variant's upright form, which samples texel (u + i, v + j) at pixel
// (x + i, y + j) exactly as the walk of its two triangles does for such a
// quad. That needs every position whole and the texture offsets whole; the
// part inside the clip bounds is drawn, and its texels must lie inside the
// texture. Returns false, drawing nothing, otherwise.
bool DrawUprightQuad(const TriVertex* theVertices, const RasterTexture& theTexture, float theTextureWidth,
                     float theTextureHeight, int64_t theLeft, int64_t theTop, int64_t theRight, int64_t theBottom,
                     RectangleRasterizer theVariant, void* thePixels, int thePitch, const RasterColor& theColor)
{
    if (theVariant == nullptr)
        return false;
    int64_t x[4];
    int64_t y[4];
    for (int i = 0; i < 4; ++i)
    {
        const TriVertex& p = theVertices[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > float(kCoordinateLimit) ||
            std::fabs(p.y) > float(kCoordinateLimit) || p.x != std::floor(p.x) || p.y != std::floor(p.y))
            return false;
        x[i] = int64_t(p.x);
        y[i] = int64_t(p.y);
    }
    const bool upright = y[1] == y[0] && x[2] == x[0] && x[3] == x[1] && y[3] == y[2] && x[1] > x[0] && y[2] > y[0];
    const TriVertex* corners[4] = {&theVertices[0], &theVertices[1], &theVertices[2], &theVertices[3]};
    int64_t offsetU = 0;
    int64_t offsetV = 0;
    if (!upright || !WholeTexelOffset(corners, 4, false, theTextureWidth, offsetU) ||
        !WholeTexelOffset(corners, 4, true, theTextureHeight, offsetV))
        return false;
    const int64_t left = std::max(x[0], theLeft);
    const int64_t top = std::max(y[0], theTop);
    const int64_t right = std::min(x[1], theRight);
    const int64_t bottom = std::min(y[2], theBottom);
    if (right <= left || bottom <= top)
        return true;
    const int64_t column = left + (offsetU >> 16);
    const int64_t row = top + (offsetV >> 16);
    const int64_t w = right - left;
    const int64_t h = bottom - top;
    if (column < 0 || row < 0 || column + w > theTexture.width ||
        (row + h) * int64_t(theTexture.width) > int64_t(theTexture.pixelCount))
        return false;
    RasterVertex corner;
    corner.x = int32_t(left << 16);
    corner.y = int32_t(top << 16);
    corner.u = int32_t(column << 16);
    corner.v = int32_t(row << 16);
    corner.a = corner.r = corner.g = corner.b = 0;
    theVariant(corner, int32_t(w), int32_t(h), thePixels, thePitch, theTexture, theColor);
    return true;
}

} // namespace

uint32_t ClipPolygonToRect(const TriVertex* const theTriangle[3], const TriVertex** theOut, float theLeft,
                           float theRight, float theTop, float theBottom)
{
    tClipScratchCount = 0;
    const TriVertex* triangle[4] = {theTriangle[0], theTriangle[1], theTriangle[2], nullptr};
    const TriVertex* local[RasterMaxPolygon];
    theOut[0] = nullptr;
    if (ClipPass(triangle, local, ClipSide::Left, theLeft) < 3 ||
        ClipPass(local, theOut, ClipSide::Right, theRight) < 3 || ClipPass(theOut, local, ClipSide::Top, theTop) < 3)
    {
        theOut[0] = nullptr;
        return 0;
    }
    return ClipPass(local, theOut, ClipSide::Bottom, theBottom);
}

void RasterizeTriangleStrip(const Rect& theClip, const Color& theColor, const TriVertex* theVertices, int theCount,
                            const RasterSourceImage* theTexture, void* thePixels, int thePitch,
                            RasterFormat theFormat, bool theLinearBlend, bool theVertexColors)
{
    static const bool sTableReady = (InitRasterizerTable(), true);
    (void)sTableReady;

    // Clip bounds. The clipper keeps vertices on [left, right] x [top, bottom]
    // and the walk draws a pixel only strictly left of a right edge and above
    // a bottom edge, so right and bottom lie one past the clip rectangle's
    // last column and row: those are drawn, nothing beyond them is.
    const int64_t left = std::max<int64_t>(theClip.mX, -kCoordinateLimit);
    const int64_t top = std::max<int64_t>(theClip.mY, -kCoordinateLimit);
    const int64_t right = std::min<int64_t>(int64_t(theClip.mX) + theClip.mWidth, kCoordinateLimit);
    const int64_t bottom = std::min<int64_t>(int64_t(theClip.mY) + theClip.mHeight, kCoordinateLimit);

    // Modulation: channels held to 0-255; anything but opaque white modulates.
    const RasterColor color = {ClampChannel(theColor.mAlpha), ClampChannel(theColor.mRed),
                               ClampChannel(theColor.mGreen), ClampChannel(theColor.mBlue)};
    const bool modulated = theColor != gColorWhite;

    const bool textured = theTexture != nullptr;
    const bool blended = textured && (theTexture->hasAlpha || theTexture->hasTransparency || theLinearBlend);
    const bool bilinear = theLinearBlend;

    if (theCount < 3 || !theVertices || right <= left || bottom <= top || !thePixels || thePitch < 0)
        return;

    RasterTexture texture;
    float textureWidth = 0;
    float textureHeight = 0;
    if (textured)
    {
        const int32_t w = std::max(theTexture->width, 0);
        const int32_t h = std::max(theTexture->height, 0);
        texture.bits = theTexture->bits;
        texture.width = w;
        const uint64_t pixels = theTexture->bits ? uint64_t(w) * uint64_t(h) : 0;
        texture.pixelCount = uint32_t(std::min<uint64_t>(pixels, 0xFFFFFFFFu));
        textureWidth = float(theTexture->width);
        textureHeight = float(theTexture->height);
    }

    const float fLeft = float(left);
    const float fRight = float(right);
    const float fTop = float(top);
    const float fBottom = float(bottom);

    if (theCount == 4 && textured && !bilinear && !theVertexColors &&
        DrawUprightQuad(theVertices, texture, textureWidth, textureHeight, left, top, right, bottom,
                        gRectangleRasterizers[RasterTableIndex(theFormat, true, blended, false, modulated, false)],
                        thePixels, thePitch, color))
        return;

    const TriVertex* polygon[RasterMaxPolygon];
    RasterVertex raster[RasterMaxPolygon];
    for (int j = 0; j + 2 < theCount; ++j)
    {
        const TriVertex* triangle[3] = {&theVertices[j], &theVertices[j + ((j & 1) ? 2 : 1)],
                                        &theVertices[j + ((j & 1) ? 1 : 2)]};
        // A vertex that is not a finite position cannot be placed: its
        // triangles draw nothing.
        bool finite = true;
        for (const TriVertex* v : triangle)
            finite = finite && std::isfinite(v->x) && std::isfinite(v->y);
        if (!finite)
            continue;

        // A texture axis drawn one texel to a pixel keeps that exactly on
        // the vertices the clip cuts, and past the float rounding of the
        // given ones.
        int64_t offsetU = 0;
        int64_t offsetV = 0;
        const bool exactU = textured && WholeTexelOffset(triangle, 3, false, textureWidth, offsetU);
        const bool exactV = textured && WholeTexelOffset(triangle, 3, true, textureHeight, offsetV);

        const uint32_t n = ClipPolygonToRect(triangle, polygon, fLeft, fRight, fTop, fBottom);
        if (n < 3)
            continue;

        for (uint32_t i = 0; i < n; ++i)
        {
            const TriVertex& p = *polygon[i];
            RasterVertex& r = raster[i];
            // Cut vertices can fall a rounding step outside the bounds (or
            // far outside, cut from huge coordinates): hold them to the bounds.
            r.x = ToFixed(std::clamp(p.x, fLeft, fRight) * 65536.0f);
            r.y = ToFixed(std::clamp(p.y, fTop, fBottom) * 65536.0f);
            r.a = r.r = r.g = r.b = 0;
            r.u = r.v = 0;
            if (textured)
            {
                r.u = ToFixed(p.u * textureWidth * 65536.0f);
                r.v = ToFixed(p.v * textureHeight * 65536.0f);
                if (exactU)
                    r.u = int32_t(r.x + offsetU);
                if (exactV)
                    r.v = int32_t(r.y + offsetV);
            }
            if (theVertexColors)
            {
                const uint32_t c = p.color;
                r.a = int32_t(((c >> 24) & 0xFF) << 16);
                r.r = int32_t(((c >> 16) & 0xFF) << 16);
                r.g = int32_t(((c >> 8) & 0xFF) << 16);
                r.b = int32_t((c & 0xFF) << 16);
            }
        }

        DispatchTriangle(textured, blended, theVertexColors, modulated, bilinear, raster, thePixels, thePitch,
                         texture, color, theFormat);
        for (uint32_t k = 3; k < n; ++k)
        {
            raster[1] = raster[k - 1];
            raster[2] = raster[k];
            DispatchTriangle(textured, blended, theVertexColors, modulated, bilinear, raster, thePixels, thePitch,
                             texture, color, theFormat);
        }
    }
}

} // namespace Vorn
