#pragma once
// The image layer's entries into the software triangle rasterizer: they
// commit a texture image, hand its pixels over as a plain texture view, and
// build the vertex strips of transformed blits and textured triangles.
// Main thread only.
#include "framework/core/Color.h"
#include "framework/core/Rect.h"
#include "framework/core/TriVertex.h"
#include "framework/raster/Rasterizer.h"

namespace Vorn
{

class Image;
class MemoryImage;
class Matrix3x3;

// The rasterizer's strip entry with a texture image (or none): commits the
// texture, reads its pixels and forwards.
void RasterizeTriangleStrip(const Rect& theClip, const Color& theColor, const TriVertex* theVertices, int theCount,
                            MemoryImage* theTexture, void* thePixels, int thePitch, RasterFormat theFormat,
                            bool theLinearBlend, bool theVertexColors);

// Draws theSrcRect of theImage through theTransform, centred on the matrix
// origin and placed at (theX, theY). Nothing when theImage is not a
// MemoryImage.
void RasterizeTransformedImage(const Rect& theSrcRect, Image* theImage, float theX, float theY,
                               const Matrix3x3& theTransform, const Rect& theClip, const Color& theColor,
                               void* thePixels, int thePitch, RasterFormat theFormat, bool theLinearBlend);

// Draws theCount triangles (three vertices each) offset by (theOffsetX,
// theOffsetY); a texture that is not a MemoryImage draws them untextured.
void RasterizeTexturedTriangles(Image* theTexture, int theCount, const TriVertex theTriangles[][3],
                                const Rect& theClip, const Color& theColor, void* thePixels, int thePitch,
                                RasterFormat theFormat, float theOffsetX, float theOffsetY, bool theLinearBlend);

} // namespace Vorn
