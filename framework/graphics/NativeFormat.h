#pragma once
// The display's pixel format, as the software images read it to build their
// premultiplied native-format copies. The display object derives from
// NativeDisplay and fills it when it is set up, then publishes itself with
// SetNativeDisplay; until then (and in headless runs) the format is 32-bit
// ARGB 8-8-8.
#include <cstdint>

namespace Vorn
{

class NativeDisplay
{
public:
    int32_t mRGBBits = 0;      // bits per pixel (16 or 32)
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    int32_t mRedBits = 0;      // bits set in each mask
    int32_t mGreenBits = 0;
    int32_t mBlueBits = 0;
    int32_t mRedShift = 0;     // position of the lowest bit of each mask
    int32_t mGreenShift = 0;
    int32_t mBlueShift = 0;

    NativeDisplay() = default;
    virtual ~NativeDisplay() = default;

    // Fills every field from a bit depth and three channel masks (bit counts
    // and shifts computed from the masks).
    void SetFormat(int32_t theRGBBits, uint32_t theRedMask, uint32_t theGreenMask, uint32_t theBlueMask);
};

// The format the software images use when they make native-format data on
// their own (purging their pixels, rebuilding them from native data): the
// published display, or 32-bit ARGB when none is published.
NativeDisplay* GetNativeDisplay();

// Publishes the display's format; null returns to 32-bit ARGB. The display
// calls it after each successful set-up and before it is destroyed.
void SetNativeDisplay(NativeDisplay* theDisplay);

// A 32-bit ARGB format record (masks 0xFF0000, 0xFF00, 0xFF).
NativeDisplay* GetDefaultNativeDisplay();

} // namespace Vorn
