#pragma once
// The decoded-sound cache: the PCM of a sound decoded from Ogg, AU or MP3,
// kept in the per-user data folder as a RIFF/WAVE file with a "dep " chunk
// (the source file and its write time) and an "xor " chunk (the byte that
// scrambles the data), read back by ParseWav while the source is unchanged.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioFormat.h"

namespace Vorn
{

// The byte this writer scrambles the data with; readers take the file's.
constexpr uint8_t kCacheScrambleByte = 0xA5;

// The cache file of a sound name: the data folder + "cached/" + the name +
// ".wav". Empty (no cache) for a name of 2 characters or fewer, an absolute
// name ("/...", "\...", "X:..."), a name with a ".." component, which would
// leave the cache folder, or when no data folder is set.
std::wstring GetSoundCachePath(const std::string& theName);

// The whole cache file: 71 + source length + data length bytes.
std::vector<uint8_t> BuildCachedWav(const Platform::PcmFormat& theFormat, const uint8_t* theSamples,
                                    uint32_t theLength, const std::string& theSourcePath, uint64_t theSourceTime,
                                    uint8_t theScramble = kCacheScrambleByte);

} // namespace Vorn
