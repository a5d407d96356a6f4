// The software particle quads: per row, the span of pixel centres inside the
// quad, then a nearest-texel walk in 16.16 fixed point.
#include "framework/particles/ParticleRaster.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

// The pixels x (whole numbers) whose centre x + 0.5 gives 0 <= s0 + ds (x +
// 0.5) < 1, cut to [theLow, theHigh); theInverse is 1 / ds.
void CutSpan(float s0, float ds, float theInverse, int& theLow, int& theHigh)
{
    if (std::fabs(ds) < 1e-12f)
    {
        if (!(s0 >= 0 && s0 < 1))
            theHigh = theLow;
        return;
    }
    float a = -s0 * theInverse - 0.5f, b = (1 - s0) * theInverse - 0.5f;
    if (ds < 0)
        std::swap(a, b);
    // x >= a and x < b (both ends kept inside by the texel clamp below).
    float aLow = std::ceil(a), aHigh = std::ceil(b);
    if (aLow > static_cast<float>(theLow))
        theLow = aLow > static_cast<float>(theHigh) ? theHigh : static_cast<int>(aLow);
    if (aHigh < static_cast<float>(theHigh))
        theHigh = aHigh < static_cast<float>(theLow) ? theLow : static_cast<int>(aHigh);
}

template <bool Additive>
void DrawQuad(const ParticleTarget& d, const ParticleTexels& t, const ParticleQuad& q)
{
    uint32_t ca = q.mColor >> 24;
    if (ca == 0)
        return;
    float e1x = q.mX[1] - q.mX[0], e1y = q.mY[1] - q.mY[0];
    float e2x = q.mX[3] - q.mX[0], e2y = q.mY[3] - q.mY[0];
    float aDet = e1x * e2y - e1y * e2x;
    // Quads thinner than a tenth of a pixel cover no pixel centre worth a
    // texel walk.
    if (!(std::fabs(aDet) > 0.01f) || !std::isfinite(aDet))
        return;
    // s along the top edge, t along the left edge, as functions of (x, y).
    float sdx = e2y / aDet, sdy = -e2x / aDet;
    float tdx = -e1y / aDet, tdy = e1x / aDet;
    float s00 = -(q.mX[0] * sdx + q.mY[0] * sdy), t00 = -(q.mX[0] * tdx + q.mY[0] * tdy);

    float aMinY = std::min(std::min(q.mY[0], q.mY[1]), std::min(q.mY[2], q.mY[3]));
    float aMaxY = std::max(std::max(q.mY[0], q.mY[1]), std::max(q.mY[2], q.mY[3]));
    float aMinX = std::min(std::min(q.mX[0], q.mX[1]), std::min(q.mX[2], q.mX[3]));
    float aMaxX = std::max(std::max(q.mX[0], q.mX[1]), std::max(q.mX[2], q.mX[3]));
    if (!(aMaxY >= static_cast<float>(d.mClipTop) && aMinY < static_cast<float>(d.mClipBottom) &&
          aMaxX >= static_cast<float>(d.mClipLeft) && aMinX < static_cast<float>(d.mClipRight)))
        return;
    // Held to the clip before they become whole numbers.
    auto aCut = [](float v, int lo, int hi) { return std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)); };
    int y0 = static_cast<int>(std::floor(aCut(aMinY, d.mClipTop, d.mClipBottom)));
    int y1 = std::min(d.mClipBottom, static_cast<int>(std::ceil(aCut(aMaxY, d.mClipTop, d.mClipBottom))) + 1);
    int x0 = static_cast<int>(std::floor(aCut(aMinX, d.mClipLeft, d.mClipRight)));
    int x1 = std::min(d.mClipRight, static_cast<int>(std::ceil(aCut(aMaxX, d.mClipLeft, d.mClipRight))) + 1);

    // Texels of the rectangle, and the texel position per unit of s and t.
    float aTexLeft = q.mLeft * t.mWidth, aTexTop = q.mTop * t.mHeight;
    float aTexW = (q.mRight - q.mLeft) * t.mWidth, aTexH = (q.mBottom - q.mTop) * t.mHeight;
    int aFirstX = std::clamp(static_cast<int>(std::min(q.mLeft, q.mRight) * t.mWidth), 0, t.mWidth - 1);
    int aLastX = std::clamp(static_cast<int>(std::ceil(std::max(q.mLeft, q.mRight) * t.mWidth)) - 1, aFirstX, t.mWidth - 1);
    int aFirstY = std::clamp(static_cast<int>(std::min(q.mTop, q.mBottom) * t.mHeight), 0, t.mHeight - 1);
    int aLastY = std::clamp(static_cast<int>(std::ceil(std::max(q.mTop, q.mBottom) * t.mHeight)) - 1, aFirstY, t.mHeight - 1);
    auto aFixed = [](float v) { return static_cast<int32_t>(std::clamp(v * 65536.0f, -1e9f, 1e9f)); };
    int32_t aStepU = aFixed(sdx * aTexW), aStepV = aFixed(tdx * aTexH);
    uint32_t cr = (q.mColor >> 16) & 0xFF, cg = (q.mColor >> 8) & 0xFF, cb = q.mColor & 0xFF;
    ca += ca >> 7; // 0..256

    float aInverseS = std::fabs(sdx) < 1e-12f ? 0.0f : 1.0f / sdx;
    float aInverseT = std::fabs(tdx) < 1e-12f ? 0.0f : 1.0f / tdx;
    for (int y = y0; y < y1; y++)
    {
        float yc = static_cast<float>(y) + 0.5f;
        float sRow = s00 + sdy * yc, tRow = t00 + tdy * yc;
        int xa = x0, xb = x1;
        CutSpan(sRow, sdx, aInverseS, xa, xb);
        CutSpan(tRow, tdx, aInverseT, xa, xb);
        if (xa >= xb)
            continue;
        float xc = static_cast<float>(xa) + 0.5f;
        int32_t u = aFixed(aTexLeft + (sRow + sdx * xc) * aTexW);
        int32_t v = aFixed(aTexTop + (tRow + tdx * xc) * aTexH);
        uint32_t* p = d.mPixels + static_cast<size_t>(y) * static_cast<size_t>(d.mWidth);
        for (int x = xa; x < xb; x++, u += aStepU, v += aStepV)
        {
            int tx = std::clamp(u >> 16, aFirstX, aLastX);
            int ty = std::clamp(v >> 16, aFirstY, aLastY);
            uint32_t s = t.mPixels[ty * t.mWidth + tx];
            // No branch for transparent texels: with sa 0 the blend below
            // gives the destination back exactly.
            uint32_t sa = ((s >> 24) * ca) >> 8; // 0..255
            sa += sa >> 7;                        // 0..256
            // The texel tinted by the colour ((t + 1) c / 256 keeps white exact),
            // red and blue side by side in one word, green in another.
            uint32_t sr = ((((s >> 16) & 0xFF) + 1) * cr) >> 8;
            uint32_t sg = ((((s >> 8) & 0xFF) + 1) * cg) >> 8;
            uint32_t sb = (((s & 0xFF) + 1) * cb) >> 8;
            uint32_t aSrcRB = sr << 16 | sb, aSrcG = sg << 8;
            uint32_t dpx = p[x];
            uint32_t aDstRB = dpx & 0xFF00FF, aDstG = dpx & 0xFF00;
            uint32_t inv = 256 - sa;
            uint32_t rb, g;
            if constexpr (Additive)
            {
                rb = aDstRB + (((aSrcRB * sa) >> 8) & 0xFF00FF);
                g = aDstG + (((aSrcG * sa) >> 8) & 0xFF00);
                // A carry out of a channel saturates it.
                uint32_t aCarry = rb & 0x1000100;
                rb = (rb | (aCarry - (aCarry >> 8))) & 0xFF00FF;
                g = g > 0xFF00 ? 0xFF00 : g;
            }
            else
            {
                rb = ((aSrcRB * sa + aDstRB * inv) >> 8) & 0xFF00FF;
                g = ((aSrcG * sa + aDstG * inv) >> 8) & 0xFF00;
            }
            uint32_t a = std::min(255u, sa + (((dpx >> 24) * inv) >> 8));
            p[x] = a << 24 | rb | g;
        }
    }
}

} // namespace

void DrawParticleQuads(const ParticleTarget& theTarget, const ParticleTexels& theTexture, const ParticleQuad* theQuads,
                       int theCount, bool theAdditive)
{
    if (theTarget.mPixels == nullptr || theTexture.mPixels == nullptr || theTexture.mWidth <= 0 ||
        theTexture.mHeight <= 0)
        return;
    ParticleTarget d = theTarget;
    d.mClipLeft = std::max(d.mClipLeft, 0);
    d.mClipTop = std::max(d.mClipTop, 0);
    d.mClipRight = std::min(d.mClipRight, d.mWidth);
    d.mClipBottom = std::min(d.mClipBottom, d.mHeight);
    if (d.mClipLeft >= d.mClipRight || d.mClipTop >= d.mClipBottom)
        return;
    for (int i = 0; i < theCount; i++)
    {
        if (theAdditive)
            DrawQuad<true>(d, theTexture, theQuads[i]);
        else
            DrawQuad<false>(d, theTexture, theQuads[i]);
    }
}

} // namespace Vorn
