// Fuzz target: the WAV reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "framework/sound/SoundReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    Vorn::DecodedSound aSound;
    Vorn::ParseWav(theData, theSize, aSound);
    return 0;
}
