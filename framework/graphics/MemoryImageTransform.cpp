#include "framework/graphics/MemoryImage.h"

namespace Vorn
{
void MemoryImage::BlitFloat(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}
void MemoryImage::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float)
{
}
void MemoryImage::BlitStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}
void MemoryImage::BlitStretchedFast(MemoryImage*, const Rect&, const Rect&, const RectD&, const Color&) {}
void MemoryImage::BlitStretchedSmooth(MemoryImage*, MemoryImage*, const Rect&, const RectD&) {}
bool ComputeRotatedBounds(float, float, const Rect&, const Rect&, double, float, float, RectD&)
{
    return false;
}
bool ComputeStretchSource(const Rect&, const Rect&, const Rect&, Rect&, RectD&)
{
    return false;
}
bool ComputeMirroredStretchSource(const Rect&, const Rect&, const Rect&, Rect&, RectD&)
{
    return false;
}
} // namespace Vorn
