// Volume and pan units turned into the mixer's fixed-point gains.
#include "platform/audio/AudioFormat.h"

#include <cmath>

namespace Vorn::Platform
{

int32_t LevelToGain(int32_t theHundredthsOfDb)
{
    if (theHundredthsOfDb <= kVolumeMin)
        return 0;
    if (theHundredthsOfDb >= 0)
        return 65536;
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, theHundredthsOfDb / 2000.0)));
}

void VolumePanToGains(int32_t theVolume, int32_t thePan, int32_t& theLeft, int32_t& theRight)
{
    int32_t aLeftCut = thePan > 0 ? thePan : 0;
    int32_t aRightCut = thePan < 0 ? -thePan : 0;
    // A side panned fully away is silent whatever the volume.
    theLeft = aLeftCut >= -kVolumeMin ? 0 : LevelToGain(theVolume - aLeftCut);
    theRight = aRightCut >= -kVolumeMin ? 0 : LevelToGain(theVolume - aRightCut);
}

} // namespace Vorn::Platform
