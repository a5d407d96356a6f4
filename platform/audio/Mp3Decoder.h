#pragma once
// MP3 files decoded whole into PCM with mpg123. The library is started by
// the first Mp3Library object and stopped with the last.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioFormat.h"

namespace Vorn::Platform
{

class Mp3Library
{
public:
    Mp3Library();
    ~Mp3Library();
    Mp3Library(const Mp3Library&) = delete;
    Mp3Library& operator=(const Mp3Library&) = delete;

    // False when the library could not start; theWhyNot says why.
    bool IsReady() const { return mReady; }
    const std::string& GetError() const { return mError; }

    // Decodes the file on the disk (never from an archive) to 16-bit PCM
    // with its own channels and rate; false when it cannot be opened or
    // decoded, has no samples, or decodes to more than kMaxPcmBytes.
    bool DecodeFile(const std::string& thePath, PcmFormat& theFormat, std::vector<uint8_t>& theSamples);

private:
    bool mReady = false;
    std::string mError;
};

} // namespace Vorn::Platform
