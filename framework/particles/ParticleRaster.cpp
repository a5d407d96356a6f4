// The software particle quads: per row, the span of pixel centres inside the
// quad, then a nearest-texel walk in 16.16 fixed point (ParticleSpans.h).
#include "framework/particles/ParticleRaster.h"

#include "framework/particles/ParticleSpans.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VORN_PARTICLE_SSE2 1
#endif

namespace Vorn
{

namespace
{

// The pixels x (whole numbers) whose centre x + 0.5 gives 0 <= s0 + ds (x +
// 0.5) < 1, cut to [theLow, theHigh); theInverse is 1 / ds.
inline void CutSpan(float s0, float ds, float theInverse, int& theLow, int& theHigh)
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

// A quad's texture rectangle in texels: its corner and size, and the texels
// its positions are held to. Quads of one batch mostly share it, so it is
// worked out again only when the rectangle changes.
struct TexelRect
{
    float mLeft, mTop, mRight, mBottom; // the rectangle it was worked out for
    float mTexLeft, mTexTop, mTexW, mTexH;
    int mFirstX, mLastX, mFirstY, mLastY;
};

TexelRect TexelRectOf(const ParticleTexels& t, const ParticleQuad& q)
{
    TexelRect r;
    r.mLeft = q.mLeft, r.mTop = q.mTop, r.mRight = q.mRight, r.mBottom = q.mBottom;
    r.mTexLeft = q.mLeft * t.mWidth, r.mTexTop = q.mTop * t.mHeight;
    r.mTexW = (q.mRight - q.mLeft) * t.mWidth, r.mTexH = (q.mBottom - q.mTop) * t.mHeight;
    r.mFirstX = std::clamp(static_cast<int>(std::min(q.mLeft, q.mRight) * t.mWidth), 0, t.mWidth - 1);
    r.mLastX = std::clamp(static_cast<int>(std::ceil(std::max(q.mLeft, q.mRight) * t.mWidth)) - 1, r.mFirstX, t.mWidth - 1);
    r.mFirstY = std::clamp(static_cast<int>(std::min(q.mTop, q.mBottom) * t.mHeight), 0, t.mHeight - 1);
    r.mLastY = std::clamp(static_cast<int>(std::ceil(std::max(q.mTop, q.mBottom) * t.mHeight)) - 1, r.mFirstY, t.mHeight - 1);
    return r;
}

// isWide: the rows of a quad that is not turned are found four at a time
// (else one by one, the reference).
void DrawQuad(const ParticleTarget& d, const ParticleTexels& t, const ParticleQuad& q, const TexelRect& theRect,
              ParticleSpanKernel theKernel, bool isWide)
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
    const float aTexLeft = theRect.mTexLeft, aTexTop = theRect.mTexTop;
    const float aTexW = theRect.mTexW, aTexH = theRect.mTexH;
    const int aFirstX = theRect.mFirstX, aLastX = theRect.mLastX;
    const int aFirstY = theRect.mFirstY, aLastY = theRect.mLastY;
    auto aFixed = [](float v) { return static_cast<int32_t>(std::clamp(v * 65536.0f, -1e9f, 1e9f)); };
    int32_t aStepU = aFixed(sdx * aTexW), aStepV = aFixed(tdx * aTexH);
    float aInverseS = std::fabs(sdx) < 1e-12f ? 0.0f : 1.0f / sdx;
    // A quad that is not turned (most particles) has the same s on every
    // row (sdy * yc is 0 for every row centre), so the same pixels and the
    // same first texel column: worked out once, with the very same
    // arithmetic as per row.
    const bool isUpright = sdy == 0.0f && tdx == 0.0f;
    const ParticleSpanQuad aSpans{t.mPixels, t.mWidth, t.mHeight, aStepU, aStepV, aFirstX, aLastX, aFirstY, aLastY,
                                  (q.mColor >> 16) & 0xFF, (q.mColor >> 8) & 0xFF, q.mColor & 0xFF, ca + (ca >> 7),
                                  isUpright && aStepV == 0,
                                  d.mPixels, d.mPixels + static_cast<size_t>(d.mWidth) * static_cast<size_t>(d.mHeight)};
    // The rows go to the kernel in groups, so its set-up is paid per quad.
    constexpr int kRows = 64;
    ParticleSpanRow aRows[kRows];
    int aRowCount = 0;
    auto anAdd = [&](int y, int xa, int xb, int32_t u, int32_t v) {
        aRows[aRowCount++] = {d.mPixels + static_cast<size_t>(y) * static_cast<size_t>(d.mWidth) + xa, xb - xa, u, v};
        if (aRowCount == kRows)
        {
            theKernel(aSpans, aRows, aRowCount);
            aRowCount = 0;
        }
    };
    if (isUpright)
    {
        int xa = x0, xb = x1;
        float sRow = s00 + sdy * (static_cast<float>(y0) + 0.5f);
        CutSpan(sRow, sdx, aInverseS, xa, xb);
        if (xa >= xb)
            return;
        float xc = static_cast<float>(xa) + 0.5f;
        const int32_t u = aFixed(aTexLeft + (sRow + sdx * xc) * aTexW);
        const float aRowStep = tdx * xc; // 0, as on every row
        // Every row has the same count and first column: the destination
        // moves on by one row of pixels.
        const int aCount = xb - xa;
        uint32_t* const aPixels = d.mPixels;
        const size_t aPitch = static_cast<size_t>(d.mWidth);
        size_t anOffset = static_cast<size_t>(y0) * aPitch + static_cast<size_t>(xa);
#ifdef VORN_PARTICLE_SSE2
        if (isWide)
        {
            // Four rows at a time, each with the arithmetic of the loop
            // below, lane for lane (SSE's float operations round as the
            // scalar ones do, and max, min are placed so that they keep a
            // NaN as std::clamp does).
            const __m128 aHalf = _mm_set1_ps(0.5f), aZero = _mm_setzero_ps(), anOne = _mm_set1_ps(1.0f);
            const __m128 aT00 = _mm_set1_ps(t00), aTdy = _mm_set1_ps(tdy), aStep = _mm_set1_ps(aRowStep);
            const __m128 aTop = _mm_set1_ps(aTexTop), aHeight = _mm_set1_ps(aTexH), aScale = _mm_set1_ps(65536.0f);
            const __m128 aLow = _mm_set1_ps(-1e9f), aHigh = _mm_set1_ps(1e9f);
            const __m128i aFour = _mm_setr_epi32(0, 1, 2, 3);
            for (int y = y0; y < y1; y += 4, anOffset += 4 * aPitch)
            {
                __m128 yc = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(y), aFour)), aHalf);
                __m128 tRow = _mm_add_ps(aT00, _mm_mul_ps(aTdy, yc));
                int aValid = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(tRow, aZero), _mm_cmplt_ps(tRow, anOne)));
                aValid &= (1 << std::min(4, y1 - y)) - 1;
                if (aValid == 0)
                    continue;
                __m128 v = _mm_mul_ps(_mm_add_ps(aTop, _mm_mul_ps(_mm_add_ps(tRow, aStep), aHeight)), aScale);
                alignas(16) int32_t aV[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(aV), _mm_cvttps_epi32(_mm_min_ps(aHigh, _mm_max_ps(aLow, v))));
                if (aRowCount > kRows - 4)
                {
                    theKernel(aSpans, aRows, aRowCount);
                    aRowCount = 0;
                }
                for (int k = 0; k < 4; k++)
                    if (aValid & (1 << k))
                        aRows[aRowCount++] = {aPixels + anOffset + static_cast<size_t>(k) * aPitch, aCount, u, aV[k]};
            }
        }
        else
#endif
        for (int y = y0; y < y1; y++, anOffset += aPitch)
        {
            float tRow = t00 + tdy * (static_cast<float>(y) + 0.5f);
            // With tdx 0 the row is whole or empty.
            if (tRow >= 0 && tRow < 1)
            {
                aRows[aRowCount++] = {aPixels + anOffset, aCount, u, aFixed(aTexTop + (tRow + aRowStep) * aTexH)};
                if (aRowCount == kRows)
                {
                    theKernel(aSpans, aRows, aRowCount);
                    aRowCount = 0;
                }
            }
        }
    }
    else
    {
        const float aInverseT = std::fabs(tdx) < 1e-12f ? 0.0f : 1.0f / tdx;
        for (int y = y0; y < y1; y++)
        {
            float yc = static_cast<float>(y) + 0.5f;
            float tRow = t00 + tdy * yc;
            float sRow = s00 + sdy * yc;
            int xa = x0, xb = x1;
            CutSpan(sRow, sdx, aInverseS, xa, xb);
            CutSpan(tRow, tdx, aInverseT, xa, xb);
            if (xa >= xb)
                continue;
            float xc = static_cast<float>(xa) + 0.5f;
            anAdd(y, xa, xb, aFixed(aTexLeft + (sRow + sdx * xc) * aTexW),
                  aFixed(aTexTop + (tRow + tdx * xc) * aTexH));
        }
    }
    if (aRowCount > 0)
        theKernel(aSpans, aRows, aRowCount);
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
    ParticleSpanKernel aKernel = ChooseParticleSpanKernel(theAdditive);
    const bool isWide = GetParticleSpanWidth() > kParticleSpansScalar;
    if (theCount <= 0)
        return;
    TexelRect aRect = TexelRectOf(theTexture, theQuads[0]);
    for (int i = 0; i < theCount; i++)
    {
        const ParticleQuad& q = theQuads[i];
        if (!(q.mLeft == aRect.mLeft && q.mTop == aRect.mTop && q.mRight == aRect.mRight &&
              q.mBottom == aRect.mBottom))
            aRect = TexelRectOf(theTexture, q);
        DrawQuad(d, theTexture, q, aRect, aKernel, isWide);
    }
}

} // namespace Vorn
