// The software particle quads: per row, the span of pixel centres inside the
// quad, then a nearest-texel walk in 16.16 fixed point (ParticleSpans.h).
// Each quad is set up alone (the reference) or, where the processor has
// AVX2, eight at a time with the same float operations lane for lane.
#include "framework/particles/ParticleRaster.h"

#include "framework/particles/ParticleSpans.h"
#include "platform/os/SimdLevel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VORN_PARTICLE_SSE2 1
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORN_PARTICLE_X86 1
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

// What the rows of a quad that is not turned share: its rows [mY0, mY1) and
// pixels [mXa, mXb), its first texel column, its steps, and what gives each
// row's texel position (t = mT00 + mTdy yc).
struct UprightQuad
{
    int mY0, mY1, mXa, mXb;
    int32_t mU, mStepU, mStepV;
    float mT00, mTdy, mRowStep;
};

// The texel position in 16.16, held far from overflow.
inline int32_t Fixed(float v) { return static_cast<int32_t>(std::clamp(v * 65536.0f, -1e9f, 1e9f)); }

constexpr int kRows = 64; // rows handed to the kernel at once

// How the quads of a batch are drawn: the span kernel; mWide: the quads
// are set up eight at a time (with AVX2) and the rows of a quad that is not
// turned found four at a time (else each quad alone and its rows one by
// one, the reference); mUpright: where set, such a quad is found and drawn
// whole by it.
struct QuadPath
{
    ParticleSpanKernel mKernel;
    ParticleUprightKernel mUpright;
    bool mWide;
};

// The rows of a quad that is not turned: every row has the same count and
// first column, the destination moves on by one row of pixels, and each row
// whose t lies in [0, 1) (with tdx 0 a row is whole or empty) takes its
// texel row.
void DrawUprightRows(const ParticleTarget& d, const ParticleTexels& t, const ParticleQuad& q, const TexelRect& theRect,
                     const UprightQuad& theQuad, const QuadPath& thePath)
{
    const uint32_t ca = q.mColor >> 24;
    const ParticleSpanQuad aSpans{t.mPixels, t.mWidth, t.mHeight, theQuad.mStepU, theQuad.mStepV,
                                  theRect.mFirstX, theRect.mLastX, theRect.mFirstY, theRect.mLastY,
                                  (q.mColor >> 16) & 0xFF, (q.mColor >> 8) & 0xFF, q.mColor & 0xFF, ca + (ca >> 7),
                                  theQuad.mStepV == 0,
                                  d.mPixels, d.mPixels + static_cast<size_t>(d.mWidth) * static_cast<size_t>(d.mHeight)};
    ParticleSpanRow aRows[kRows];
    int aRowCount = 0;
    const int y0 = theQuad.mY0, y1 = theQuad.mY1, aCount = theQuad.mXb - theQuad.mXa;
    const int32_t u = theQuad.mU;
    const float t00 = theQuad.mT00, tdy = theQuad.mTdy, aRowStep = theQuad.mRowStep;
    const float aTexTop = theRect.mTexTop, aTexH = theRect.mTexH;
    uint32_t* const aPixels = d.mPixels;
    const size_t aPitch = static_cast<size_t>(d.mWidth);
    size_t anOffset = static_cast<size_t>(y0) * aPitch + static_cast<size_t>(theQuad.mXa);
    if (thePath.mUpright != nullptr && aSpans.mUpright)
    {
        thePath.mUpright(aSpans, ParticleUprightRows{aPixels + anOffset, aPitch, y0, y1, aCount, u, t00, tdy,
                                                     aRowStep, aTexTop, aTexH});
        return;
    }
    const ParticleSpanKernel theKernel = thePath.mKernel;
#ifdef VORN_PARTICLE_SSE2
    if (thePath.mWide)
    {
        // Four rows at a time, each with the arithmetic of the loop below,
        // lane for lane (SSE's float operations round as the scalar ones
        // do, and max, min are placed so that they keep a NaN as std::clamp
        // does).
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
            if (tRow >= 0 && tRow < 1)
            {
                aRows[aRowCount++] = {aPixels + anOffset, aCount, u, Fixed(aTexTop + (tRow + aRowStep) * aTexH)};
                if (aRowCount == kRows)
                {
                    theKernel(aSpans, aRows, aRowCount);
                    aRowCount = 0;
                }
            }
        }
    if (aRowCount > 0)
        theKernel(aSpans, aRows, aRowCount);
}

// One quad, its set-up worked out alone (the reference).
void DrawQuad(const ParticleTarget& d, const ParticleTexels& t, const ParticleQuad& q, const TexelRect& theRect,
              const QuadPath& thePath)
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
    int32_t aStepU = Fixed(sdx * aTexW), aStepV = Fixed(tdx * aTexH);
    float aInverseS = std::fabs(sdx) < 1e-12f ? 0.0f : 1.0f / sdx;
    // A quad that is not turned (most particles) has the same s on every
    // row (sdy * yc is 0 for every row centre), so the same pixels and the
    // same first texel column: worked out once, with the very same
    // arithmetic as per row.
    if (sdy == 0.0f && tdx == 0.0f)
    {
        UprightQuad anUpright{y0, y1, x0, x1, 0, aStepU, aStepV, t00, tdy, 0};
        float sRow = s00 + sdy * (static_cast<float>(y0) + 0.5f);
        CutSpan(sRow, sdx, aInverseS, anUpright.mXa, anUpright.mXb);
        if (anUpright.mXa >= anUpright.mXb)
            return;
        float xc = static_cast<float>(anUpright.mXa) + 0.5f;
        anUpright.mU = Fixed(aTexLeft + (sRow + sdx * xc) * aTexW);
        anUpright.mRowStep = tdx * xc; // 0, as on every row
        DrawUprightRows(d, t, q, theRect, anUpright, thePath);
        return;
    }
    const ParticleSpanKernel theKernel = thePath.mKernel;
    const ParticleSpanQuad aSpans{t.mPixels, t.mWidth, t.mHeight, aStepU, aStepV, aFirstX, aLastX, aFirstY, aLastY,
                                  (q.mColor >> 16) & 0xFF, (q.mColor >> 8) & 0xFF, q.mColor & 0xFF, ca + (ca >> 7),
                                  false,
                                  d.mPixels, d.mPixels + static_cast<size_t>(d.mWidth) * static_cast<size_t>(d.mHeight)};
    // The rows go to the kernel in groups, so its set-up is paid per quad.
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
        anAdd(y, xa, xb, Fixed(aTexLeft + (sRow + sdx * xc) * aTexW),
              Fixed(aTexTop + (tRow + tdx * xc) * aTexH));
    }
    if (aRowCount > 0)
        theKernel(aSpans, aRows, aRowCount);
}

#ifdef VORN_PARTICLE_X86

bool HasAvx2()
{
    return HasSimd(SimdLevel::Avx2);
}

// What SetUpEight found for a quad.
enum : uint8_t
{
    kNothing,  // nothing to draw
    kUpright,  // not turned: its rows are in the UprightQuad
    kTurned,   // for DrawQuad
};

// std::min(a, b) is b < a ? b : a, which _mm256_min_ps(b, a) is; the same
// for max. std::clamp(v, lo, hi) keeps v unless it is below lo or above hi
// (so it keeps a NaN).
#define VORN_AVX2 __attribute__((target("avx2"))) inline
VORN_AVX2 __m256 Min8(__m256 a, __m256 b) { return _mm256_min_ps(b, a); }
VORN_AVX2 __m256 Max8(__m256 a, __m256 b) { return _mm256_max_ps(b, a); }
VORN_AVX2 __m256 Clamp8(__m256 v, __m256 lo, __m256 hi) { return _mm256_min_ps(hi, _mm256_max_ps(lo, v)); }
VORN_AVX2 __m256 Abs8(__m256 v) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v); }
VORN_AVX2 __m256 Neg8(__m256 v) { return _mm256_xor_ps(_mm256_set1_ps(-0.0f), v); }
// Fixed, eight at a time.
VORN_AVX2 __m256i Fixed8(__m256 v)
{
    return _mm256_cvttps_epi32(Clamp8(_mm256_mul_ps(v, _mm256_set1_ps(65536.0f)), _mm256_set1_ps(-1e9f),
                                      _mm256_set1_ps(1e9f)));
}
// a where theMask is set, else b (whole 32-bit lanes).
VORN_AVX2 __m256i Pick8(__m256 theMask, __m256i a, __m256i b)
{
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(b), _mm256_castsi256_ps(a), theMask));
}
#undef VORN_AVX2

// The set-up of DrawQuad for eight quads at once, lane for lane the same
// float operations (no contraction, the same rounding; min, max and the
// clamps ordered so that a NaN goes where std::min, std::max and std::clamp
// send it), for the quads that are not turned; the others are only marked.
// theCount <= 8; theRects[i] is quad i's texel rectangle.
__attribute__((target("avx2"))) void SetUpEight(const ParticleTarget& d, const ParticleQuad* theQuads,
                                                const TexelRect* const* theRects, int theCount, uint8_t* theKinds,
                                                UprightQuad* theUpright)
{
    // The lanes are filled from the quads' fields directly (storing them to
    // arrays first would make the processor wait for eight stores to reach
    // the cache before each vector load).
    const ParticleQuad* q[8];
    const TexelRect* r[8];
    for (int i = 0; i < 8; i++)
    {
        q[i] = &theQuads[i < theCount ? i : 0];
        r[i] = theRects[i < theCount ? i : 0];
    }
#define VORN_LANES(theField) q[0]->theField, q[1]->theField, q[2]->theField, q[3]->theField, q[4]->theField, \
                             q[5]->theField, q[6]->theField, q[7]->theField
#define VORN_RECT_LANES(theField) r[0]->theField, r[1]->theField, r[2]->theField, r[3]->theField, r[4]->theField, \
                                  r[5]->theField, r[6]->theField, r[7]->theField
    const __m256 aHalf = _mm256_set1_ps(0.5f), anOne = _mm256_set1_ps(1.0f), aZero = _mm256_setzero_ps();

    const __m256 x0 = _mm256_setr_ps(VORN_LANES(mX[0])), x1 = _mm256_setr_ps(VORN_LANES(mX[1]));
    const __m256 x2 = _mm256_setr_ps(VORN_LANES(mX[2])), x3 = _mm256_setr_ps(VORN_LANES(mX[3]));
    const __m256 y0 = _mm256_setr_ps(VORN_LANES(mY[0])), y1 = _mm256_setr_ps(VORN_LANES(mY[1]));
    const __m256 y2 = _mm256_setr_ps(VORN_LANES(mY[2])), y3 = _mm256_setr_ps(VORN_LANES(mY[3]));
    __m256 e1x = _mm256_sub_ps(x1, x0), e1y = _mm256_sub_ps(y1, y0);
    __m256 e2x = _mm256_sub_ps(x3, x0), e2y = _mm256_sub_ps(y3, y0);
    __m256 aDet = _mm256_sub_ps(_mm256_mul_ps(e1x, e2y), _mm256_mul_ps(e1y, e2x));
    __m256 aDetSize = Abs8(aDet);
    __m256 isDrawn = _mm256_and_ps(_mm256_cmp_ps(aDetSize, _mm256_set1_ps(0.01f), _CMP_GT_OQ),
                                   _mm256_cmp_ps(aDetSize, _mm256_set1_ps(INFINITY), _CMP_LT_OQ));
    isDrawn = _mm256_andnot_ps(
        _mm256_castsi256_ps(_mm256_cmpeq_epi32(
            _mm256_srli_epi32(_mm256_setr_epi32(VORN_LANES(mColor)), 24), _mm256_setzero_si256())),
        isDrawn);
    __m256 sdx = _mm256_div_ps(e2y, aDet), sdy = _mm256_div_ps(Neg8(e2x), aDet);
    __m256 tdx = _mm256_div_ps(Neg8(e1y), aDet), tdy = _mm256_div_ps(e1x, aDet);
    __m256 s00 = Neg8(_mm256_add_ps(_mm256_mul_ps(x0, sdx), _mm256_mul_ps(y0, sdy)));
    __m256 t00 = Neg8(_mm256_add_ps(_mm256_mul_ps(x0, tdx), _mm256_mul_ps(y0, tdy)));

    __m256 aMinY = Min8(Min8(y0, y1), Min8(y2, y3)), aMaxY = Max8(Max8(y0, y1), Max8(y2, y3));
    __m256 aMinX = Min8(Min8(x0, x1), Min8(x2, x3)), aMaxX = Max8(Max8(x0, x1), Max8(x2, x3));
    const __m256 aTop = _mm256_set1_ps(static_cast<float>(d.mClipTop));
    const __m256 aBottom = _mm256_set1_ps(static_cast<float>(d.mClipBottom));
    const __m256 aLeft = _mm256_set1_ps(static_cast<float>(d.mClipLeft));
    const __m256 aRight = _mm256_set1_ps(static_cast<float>(d.mClipRight));
    isDrawn = _mm256_and_ps(isDrawn, _mm256_and_ps(_mm256_cmp_ps(aMaxY, aTop, _CMP_GE_OQ),
                                                   _mm256_cmp_ps(aMinY, aBottom, _CMP_LT_OQ)));
    isDrawn = _mm256_and_ps(isDrawn, _mm256_and_ps(_mm256_cmp_ps(aMaxX, aLeft, _CMP_GE_OQ),
                                                   _mm256_cmp_ps(aMinX, aRight, _CMP_LT_OQ)));
    const __m256i aOne = _mm256_set1_epi32(1);
    __m256i iy0 = _mm256_cvttps_epi32(_mm256_floor_ps(Clamp8(aMinY, aTop, aBottom)));
    __m256i iy1 = _mm256_min_epi32(_mm256_set1_epi32(d.mClipBottom),
                                   _mm256_add_epi32(_mm256_cvttps_epi32(_mm256_ceil_ps(Clamp8(aMaxY, aTop, aBottom))), aOne));
    __m256i ix0 = _mm256_cvttps_epi32(_mm256_floor_ps(Clamp8(aMinX, aLeft, aRight)));
    __m256i ix1 = _mm256_min_epi32(_mm256_set1_epi32(d.mClipRight),
                                   _mm256_add_epi32(_mm256_cvttps_epi32(_mm256_ceil_ps(Clamp8(aMaxX, aLeft, aRight))), aOne));

    const __m256 aTexW8 = _mm256_setr_ps(VORN_RECT_LANES(mTexW));
    __m256i aStepU = Fixed8(_mm256_mul_ps(sdx, aTexW8));
    __m256i aStepV = Fixed8(_mm256_mul_ps(tdx, _mm256_setr_ps(VORN_RECT_LANES(mTexH))));
    __m256 isSmallS = _mm256_cmp_ps(Abs8(sdx), _mm256_set1_ps(1e-12f), _CMP_LT_OQ);
    __m256 anInverseS = _mm256_andnot_ps(isSmallS, _mm256_div_ps(anOne, sdx));
    __m256 isUpright = _mm256_and_ps(_mm256_cmp_ps(sdy, aZero, _CMP_EQ_OQ), _mm256_cmp_ps(tdx, aZero, _CMP_EQ_OQ));

    // CutSpan(sRow, sdx, anInverseS, xa, xb) for the first row.
    __m256 sRow = _mm256_add_ps(s00, _mm256_mul_ps(sdy, _mm256_add_ps(_mm256_cvtepi32_ps(iy0), aHalf)));
    __m256 a = _mm256_sub_ps(_mm256_mul_ps(Neg8(sRow), anInverseS), aHalf);
    __m256 b = _mm256_sub_ps(_mm256_mul_ps(_mm256_sub_ps(anOne, sRow), anInverseS), aHalf);
    __m256 isBackward = _mm256_cmp_ps(sdx, aZero, _CMP_LT_OQ);
    __m256 aLowEnd = _mm256_ceil_ps(_mm256_blendv_ps(a, b, isBackward));
    __m256 aHighEnd = _mm256_ceil_ps(_mm256_blendv_ps(b, a, isBackward));
    __m256i xa = ix0, xb = ix1;
    xa = Pick8(_mm256_cmp_ps(aLowEnd, _mm256_cvtepi32_ps(xa), _CMP_GT_OQ),
               Pick8(_mm256_cmp_ps(aLowEnd, _mm256_cvtepi32_ps(xb), _CMP_GT_OQ), xb, _mm256_cvttps_epi32(aLowEnd)), xa);
    xb = Pick8(_mm256_cmp_ps(aHighEnd, _mm256_cvtepi32_ps(xb), _CMP_LT_OQ),
               Pick8(_mm256_cmp_ps(aHighEnd, _mm256_cvtepi32_ps(xa), _CMP_LT_OQ), xa, _mm256_cvttps_epi32(aHighEnd)), xb);
    // With ds about 0 the row is whole (s in [0, 1)) or empty.
    __m256 isInS = _mm256_and_ps(_mm256_cmp_ps(sRow, aZero, _CMP_GE_OQ), _mm256_cmp_ps(sRow, anOne, _CMP_LT_OQ));
    xb = Pick8(isSmallS, Pick8(isInS, ix1, ix0), xb);
    xa = Pick8(isSmallS, ix0, xa);

    __m256 xc = _mm256_add_ps(_mm256_cvtepi32_ps(xa), aHalf);
    __m256i u = Fixed8(_mm256_add_ps(_mm256_setr_ps(VORN_RECT_LANES(mTexLeft)),
                                     _mm256_mul_ps(_mm256_add_ps(sRow, _mm256_mul_ps(sdx, xc)), aTexW8)));
#undef VORN_LANES
#undef VORN_RECT_LANES
    __m256 aRowStep = _mm256_mul_ps(tdx, xc);

    alignas(32) int32_t aY0[8], aY1[8], aXa[8], aXb[8], aU[8], aStepUs[8], aStepVs[8];
    alignas(32) float aT00[8], aTdy[8], aRowSteps[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(aY0), iy0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(aY1), iy1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(aXa), xa);
    _mm256_store_si256(reinterpret_cast<__m256i*>(aXb), xb);
    _mm256_store_si256(reinterpret_cast<__m256i*>(aU), u);
    _mm256_store_si256(reinterpret_cast<__m256i*>(aStepUs), aStepU);
    _mm256_store_si256(reinterpret_cast<__m256i*>(aStepVs), aStepV);
    _mm256_store_ps(aT00, t00);
    _mm256_store_ps(aTdy, tdy);
    _mm256_store_ps(aRowSteps, aRowStep);
    const int aDrawn = _mm256_movemask_ps(isDrawn), anUpright = _mm256_movemask_ps(isUpright);
    for (int i = 0; i < theCount; i++)
    {
        if (!(aDrawn & (1 << i)))
            theKinds[i] = kNothing;
        else if (!(anUpright & (1 << i)))
            theKinds[i] = kTurned;
        else if (aXa[i] >= aXb[i])
            theKinds[i] = kNothing;
        else
        {
            theKinds[i] = kUpright;
            theUpright[i] = {aY0[i], aY1[i], aXa[i], aXb[i], aU[i], aStepUs[i], aStepVs[i], aT00[i], aTdy[i], aRowSteps[i]};
        }
    }
}

#endif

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
    const int aWidth = GetParticleSpanWidth();
    const QuadPath aPath{ChooseParticleSpanKernel(theAdditive),
                         aWidth > kParticleSpansScalar ? ChooseParticleUprightKernel(theAdditive) : nullptr,
                         aWidth > kParticleSpansScalar};
    if (theCount <= 0)
        return;
    TexelRect aRect = TexelRectOf(theTexture, theQuads[0]);
    auto aRectOf = [&](const ParticleQuad& q) -> const TexelRect& {
        if (!(q.mLeft == aRect.mLeft && q.mTop == aRect.mTop && q.mRight == aRect.mRight &&
              q.mBottom == aRect.mBottom))
            aRect = TexelRectOf(theTexture, q);
        return aRect;
    };
#ifdef VORN_PARTICLE_X86
    if (aPath.mWide && HasAvx2())
    {
        // Eight quads set up at once; the rectangles of a batch are kept
        // (most quads share one) so that each quad has its own.
        TexelRect aRects[8];
        const TexelRect* aRectOfQuad[8];
        uint8_t aKinds[8];
        UprightQuad anUpright[8];
        for (int aFirst = 0; aFirst < theCount; aFirst += 8)
        {
            const int n = std::min(8, theCount - aFirst);
            int aRectCount = 0;
            for (int i = 0; i < n; i++)
            {
                const TexelRect& r = aRectOf(theQuads[aFirst + i]);
                if (aRectCount == 0 || std::memcmp(&aRects[aRectCount - 1], &r, sizeof r) != 0)
                    aRects[aRectCount++] = r;
                aRectOfQuad[i] = &aRects[aRectCount - 1];
            }
            SetUpEight(d, theQuads + aFirst, aRectOfQuad, n, aKinds, anUpright);
            for (int i = 0; i < n; i++)
                if (aKinds[i] == kUpright)
                    DrawUprightRows(d, theTexture, theQuads[aFirst + i], *aRectOfQuad[i], anUpright[i], aPath);
                else if (aKinds[i] == kTurned)
                    DrawQuad(d, theTexture, theQuads[aFirst + i], *aRectOfQuad[i], aPath);
        }
        return;
    }
#endif
    for (int i = 0; i < theCount; i++)
        DrawQuad(d, theTexture, theQuads[i], aRectOf(theQuads[i]), aPath);
}

} // namespace Vorn
