#pragma once
#include <cstdint>

namespace Vorn
{

// An aspect ratio kept in lowest terms.
class Ratio
{
public:
    int32_t mNumerator = 1;
    int32_t mDenominator = 1;

    Ratio() = default;
    Ratio(int32_t theNumerator, int32_t theDenominator) { Set(theNumerator, theDenominator); }

    // Stores both divided by their greatest common divisor (Euclid with
    // truncating remainders). Set(0, 0) divides by zero: callers pass sizes.
    void Set(int32_t theNumerator, int32_t theDenominator);

    // True when this ratio is wider than theOther; false for equal ratios.
    bool IsWiderThan(const Ratio& theOther) const;

    friend bool operator==(const Ratio& a, const Ratio& b)
    {
        return a.mNumerator == b.mNumerator && a.mDenominator == b.mDenominator;
    }
    friend bool operator!=(const Ratio& a, const Ratio& b) { return !(a == b); }
};

} // namespace Vorn
