/*
 * Derives per-channel bit counts and shifts from a bit depth and three channel masks, and chooses
 * which format record callers get. A record published through SetNativeDisplay wins; otherwise a
 * single 32-bit record with masks 0xFF0000, 0x00FF00 and 0x0000FF is built on first use and
 * returned.
 */
#include "framework/graphics/NativeFormat.h"

#include <atomic>

namespace Vorn
{

namespace
{

int CountBits(uint32_t theMask)
{
    int aCount = 0;
    // Each pass clears the lowest set bit, so the loop runs once per set bit; 0xF800 takes five
    // passes and gives 5.
    for (; theMask != 0; theMask &= theMask - 1)
        aCount++;
    return aCount;
}

int LowestBit(uint32_t theMask)
{
    // An empty mask gives shift 0; without this check the loop below would never end.
    if (theMask == 0)
        return 0;
    int aShift = 0;
    // Shifts right until the lowest set bit reaches bit 0; 0xF800 needs eleven shifts and gives
    // 11.
    while ((theMask & 1) == 0)
    {
        theMask >>= 1;
        aShift++;
    }
    return aShift;
}

NativeDisplay& DefaultFormat()
{
    // Built once, on first call, and never deleted, so pointers handed out stay valid; static
    // local initialisation is thread-safe.
    static NativeDisplay* aFormat = []
    {
        auto* aDisplay = new NativeDisplay();
        aDisplay->SetFormat(32, 0xFF0000, 0x00FF00, 0x0000FF);
        return aDisplay;
    }();
    return *aFormat;
}

std::atomic<NativeDisplay*> gPublishedDisplay{nullptr};

} // namespace

void NativeDisplay::SetFormat(int32_t theRGBBits, uint32_t theRedMask, uint32_t theGreenMask, uint32_t theBlueMask)
{
    mRGBBits = theRGBBits;
    mRedMask = theRedMask;
    mGreenMask = theGreenMask;
    mBlueMask = theBlueMask;
    mRedBits = CountBits(theRedMask);
    mGreenBits = CountBits(theGreenMask);
    mBlueBits = CountBits(theBlueMask);
    mRedShift = LowestBit(theRedMask);
    mGreenShift = LowestBit(theGreenMask);
    mBlueShift = LowestBit(theBlueMask);
}

NativeDisplay* GetNativeDisplay()
{
    NativeDisplay* aDisplay = gPublishedDisplay.load();
    // Null means nothing is published, so the default record is returned.
    return aDisplay != nullptr ? aDisplay : &DefaultFormat();
}

void SetNativeDisplay(NativeDisplay* theDisplay)
{
    gPublishedDisplay.store(theDisplay);
}

NativeDisplay* GetDefaultNativeDisplay()
{
    return &DefaultFormat();
}

} // namespace Vorn
