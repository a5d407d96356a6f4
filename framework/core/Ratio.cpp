/*
 * Set reduces a fraction by its greatest common divisor, and IsWiderThan compares two ratios by
 * cross-scaling.
 */
#include "framework/core/Ratio.h"

namespace Vorn
{

void Ratio::Set(int32_t theNumerator, int32_t theDenominator)
{
    int32_t a = theNumerator;
    int32_t b = theDenominator;
    while (b != 0)
    {
        // Euclid's algorithm: Set(16, 12) steps 16,12 → 12,4 → 4,0, so a = 4, giving 4/3.
        int32_t r = a % b;
        a = b;
        b = r;
    }
    mNumerator = theNumerator / a;
    mDenominator = theDenominator / a;
}

bool Ratio::IsWiderThan(const Ratio& theOther) const
{
    if (theOther.mNumerator * mDenominator / theOther.mDenominator < mNumerator)
        return true;
    return theOther.mNumerator < mNumerator * theOther.mDenominator / mDenominator;
}

} // namespace Vorn
