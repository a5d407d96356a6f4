#pragma once
#include <cstdint>

namespace Vorn
{

// A colour of four channels 0-255. The packed form is 0xAARRGGBB; a packed
// value whose top byte is 0 means opaque, so packing cannot express alpha 0.
class Color
{
public:
    int32_t mRed = 0;
    int32_t mGreen = 0;
    int32_t mBlue = 0;
    int32_t mAlpha = 255;

    Color() = default;
    Color(int theColor);
    Color(int theRed, int theGreen, int theBlue) : mRed(theRed), mGreen(theGreen), mBlue(theBlue), mAlpha(255) {}
    Color(int theRed, int theGreen, int theBlue, int theAlpha)
        : mRed(theRed), mGreen(theGreen), mBlue(theBlue), mAlpha(theAlpha) {}

    int GetRed() const { return mRed; }
    int GetGreen() const { return mGreen; }
    int GetBlue() const { return mBlue; }
    int GetAlpha() const { return mAlpha; }

    // Shifts and ORs without masking: channels are expected to lie in 0-255.
    uint32_t ToInt() const
    {
        return (uint32_t(mAlpha) << 24) | (uint32_t(mRed) << 16) | (uint32_t(mGreen) << 8) | uint32_t(mBlue);
    }

    // Copies red, green and blue of theSource and makes theDest opaque.
    static void CopyOpaque(Color& theDest, const Color& theSource);

    friend bool operator==(const Color& a, const Color& b)
    {
        return a.mRed == b.mRed && a.mGreen == b.mGreen && a.mBlue == b.mBlue && a.mAlpha == b.mAlpha;
    }
    friend bool operator!=(const Color& a, const Color& b) { return !(a == b); }
};

extern const Color gColorWhite;
extern const Color gColorBlack;

} // namespace Vorn
