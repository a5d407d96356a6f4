// Fuzz target: the GIF image reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "framework/graphics/ImageLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    delete Vorn::ImageLib::DecodeMemory(Vorn::ImageLib::Format::Gif, theData, theSize);
    return 0;
}
