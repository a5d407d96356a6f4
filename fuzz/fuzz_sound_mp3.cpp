// Fuzz target: MP3 decoding with mpg123, as the sound manager does it when
// its MP3 decoder is switched on (from a file on the disk).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/Mp3Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static const std::string sPath = "/tmp/vorn-fuzz-sound-mp3-" + std::to_string(getpid()) + ".mp3";
    static Vorn::Platform::Mp3Library sLibrary;
    FILE* aFile = std::fopen(sPath.c_str(), "wb");
    if (aFile == nullptr)
        return 0;
    std::fwrite(theData, 1, theSize, aFile);
    std::fclose(aFile);
    Vorn::Platform::PcmFormat aFormat;
    std::vector<uint8_t> aSamples;
    sLibrary.DecodeFile(sPath, aFormat, aSamples);
    std::remove(sPath.c_str());
    return 0;
}
