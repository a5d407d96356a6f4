// Fuzz target: the JPEG 2000 image reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "framework/graphics/ImageLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static const bool sReady = (Vorn::ImageLib::LoadJ2KModule(), true);
    (void)sReady;
    delete Vorn::ImageLib::DecodeMemory(Vorn::ImageLib::Format::J2K, theData, theSize);
    return 0;
}
