// artgen: the particle textures of "particles/particles_pak.ptc", white or
// lightly tinted shapes on transparent black that the particle colours tint:
// a soft glow, a four-frame twinkling spark strip, a bubble ring, a small
// star and a round trail dot.
#include <cmath>

#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen
{

namespace
{

float Saturate(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Fills every pixel of a square frame at (theLeft, 0) from theShape, which
// gets the offset from the frame's centre in units of its half side.
template <class Shape>
void PaintFrame(Canvas& c, int theLeft, int theSide, Shape theShape)
{
    float h = theSide * 0.5f;
    for (int y = 0; y < theSide; y++)
        for (int x = 0; x < theSide; x++)
        {
            float dx = (x + 0.5f - h) / h, dy = (y + 0.5f - h) / h;
            float a = Saturate(theShape(dx, dy));
            c.At(theLeft + x, y) = Pixel{1, 1, 1, a};
        }
}

} // namespace

Canvas PaintParticleGlow()
{
    Canvas c(32, 32);
    PaintFrame(c, 0, 32, [](float dx, float dy) {
        float d = std::sqrt(dx * dx + dy * dy);
        return std::exp(-d * d * 4.0f) * (d < 1 ? 1.0f : 0.0f);
    });
    return c;
}

Canvas PaintParticleSpark()
{
    Canvas c(128, 32);
    for (int f = 0; f < 4; f++)
    {
        float aTurn = f * 0.3927f; // the rays turn a sixteenth per frame
        float aLength = 0.55f + 0.15f * f;
        PaintFrame(c, f * 32, 32, [&](float dx, float dy) {
            float d = std::sqrt(dx * dx + dy * dy);
            float a = std::atan2(dy, dx) + aTurn;
            float aRays = std::pow(std::fabs(std::cos(a * 2.0f)), 24.0f) * Saturate(1 - d / aLength);
            float aCore = std::exp(-d * d * 18.0f);
            return aRays + aCore;
        });
    }
    return c;
}

Canvas PaintParticleBubble()
{
    Canvas c(32, 32);
    PaintFrame(c, 0, 32, [](float dx, float dy) {
        float d = std::sqrt(dx * dx + dy * dy);
        if (d > 1)
            return 0.0f;
        float aRim = std::exp(-std::pow((d - 0.82f) / 0.12f, 2.0f));
        float aShine = std::exp(-((dx + 0.35f) * (dx + 0.35f) + (dy + 0.4f) * (dy + 0.4f)) * 30.0f);
        return 0.12f + 0.8f * aRim + aShine;
    });
    return c;
}

Canvas PaintParticleStar()
{
    Canvas c(32, 32);
    PaintFrame(c, 0, 32, [](float dx, float dy) {
        float d = std::sqrt(dx * dx + dy * dy);
        float a = std::atan2(dy, dx);
        // A five-pointed star: the edge's radius swings with the angle.
        float anEdge = 0.5f + 0.42f * std::pow(std::fabs(std::cos(a * 2.5f)), 3.0f);
        return Saturate((anEdge - d) * 12.0f);
    });
    return c;
}

Canvas PaintParticleDot()
{
    Canvas c(16, 16);
    PaintFrame(c, 0, 16, [](float dx, float dy) {
        float d = std::sqrt(dx * dx + dy * dy);
        return Saturate((1 - d) * 3.0f);
    });
    return c;
}

std::vector<GeneratedFile> ParticleTextureFiles()
{
    return {{"images/particles/glow.png", 32, 32, true},
            {"images/particles/spark.png", 128, 32, true},
            {"images/particles/bubble.png", 32, 32, true},
            {"images/particles/star.png", 32, 32, true},
            {"images/particles/dot.png", 16, 16, true}};
}

std::vector<std::function<Canvas()>> ParticleTexturePainters()
{
    return {PaintParticleGlow, PaintParticleSpark, PaintParticleBubble, PaintParticleStar, PaintParticleDot};
}

} // namespace Vorn::ArtGen
