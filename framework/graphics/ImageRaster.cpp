#include "framework/graphics/ImageRaster.h"

#include "framework/graphics/MemoryImage.h"

namespace Vorn
{
void RasterizeTriangleStrip(const Rect&, const Color&, const TriVertex*, int, MemoryImage*, void*, int, RasterFormat,
                            bool, bool)
{
}
void RasterizeTransformedImage(const Rect&, Image*, float, float, const Matrix3x3&, const Rect&, const Color&, void*,
                               int, RasterFormat, bool)
{
}
void RasterizeTexturedTriangles(Image*, int, const TriVertex[][3], const Rect&, const Color&, void*, int,
                                RasterFormat, float, float, bool)
{
}
} // namespace Vorn
