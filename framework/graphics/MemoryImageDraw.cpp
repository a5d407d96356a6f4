#include "framework/graphics/MemoryImage.h"

namespace Vorn
{
void MemoryImage::FillRect(const Rect&, const Color&, int) {}
void MemoryImage::ClearRect(const Rect&) {}
void MemoryImage::DrawLine(double, double, double, double, const Color&, int) {}
void MemoryImage::DrawLineSmooth(double, double, double, double, const Color&, int) {}
void MemoryImage::FillSpansWithCoverage(const Span*, int, const Color&, int, const uint8_t*, int, int, int, int) {}
void MemoryImage::Blit(Image*, int, int, const Rect&, const Color&, int) {}
void MemoryImage::BlitTransformed(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int, const Rect&,
                                  bool)
{
}
void MemoryImage::DrawTexturedTriangles(Image*, const TriVertex[][3], int, const Rect&, const Color&, int, float,
                                        float, bool)
{
}
void MemoryImage::NormalBlit(MemoryImage*, int, int, const Rect&, const Color&) {}
void MemoryImage::AdditiveBlit(MemoryImage*, int, int, const Rect&, const Color&) {}
void MemoryImage::DrawLineNormal(double, double, double, double, const Color&) {}
void MemoryImage::DrawLineAdditive(double, double, double, double, const Color&) {}
void MemoryImage::DrawLineAntiAliased(double, double, double, double, const Color&) {}
} // namespace Vorn
