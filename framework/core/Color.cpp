/*
 * Builds colours from packed 0xAARRGGBB integers and defines the shared white and black constants.
 */
#include "framework/core/Color.h"

namespace Vorn
{

const Color gColorWhite(255, 255, 255, 255);
const Color gColorBlack(0, 0, 0, 255);

// A top byte of 0 means opaque: 0x00FF0000 is opaque red, while 0x80FF0000 is red with alpha 0x80.
Color::Color(int theColor)
    : mRed((theColor >> 16) & 0xFF), mGreen((theColor >> 8) & 0xFF), mBlue(theColor & 0xFF),
      mAlpha(uint32_t(theColor) < 0x1000000u ? 255 : (uint32_t(theColor) >> 24) & 0xFF)
{
}

void Color::CopyOpaque(Color& theDest, const Color& theSource)
{
    theDest.mRed = theSource.mRed;
    theDest.mGreen = theSource.mGreen;
    theDest.mBlue = theSource.mBlue;
    theDest.mAlpha = 255;
}

} // namespace Vorn
