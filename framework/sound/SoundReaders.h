#pragma once
// The sound file readers: RIFF/WAVE (also the decoded-sound cache), Sun AU
// and Ogg Vorbis (Tremor). Each works on the file's bytes, bounds every
// size by them, and accepts only 1 or 2 channels, 8 or 16 bits and
// 100..100000 Hz; a file that fails gives no sound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioFormat.h"

namespace Vorn
{

struct DecodedSound
{
    Platform::PcmFormat mFormat;
    std::vector<uint8_t> mSamples;   // 8-bit unsigned or 16-bit signed little-endian
};

// The largest sound file read whole (64 MiB).
constexpr size_t kMaxSoundFileBytes = size_t(1) << 26;

// RIFF/WAVE with PCM data. A "dep " chunk names a source file and its
// write time, which must equal GetSourceWriteTime of that name now; an
// "xor " chunk gives the byte the data are scrambled with. After a chunk
// of odd size a zero pad byte is skipped; any other byte starts the next
// chunk (the cache files carry no pad).
bool ParseWav(const uint8_t* theData, size_t theSize, DecodedSound& theSound);
// Sun AU: 8-bit mu-law (to 16-bit) or 8-bit linear (to unsigned 8-bit).
bool ParseAu(const uint8_t* theData, size_t theSize, DecodedSound& theSound);
// Ogg Vorbis, decoded whole to 16-bit.
bool DecodeOgg(const uint8_t* theData, size_t theSize, DecodedSound& theSound);

// One mu-law byte as the AU reader turns it into a 16-bit sample.
int16_t MuLawToLinear(uint8_t theByte);

// Reads a file through the archive (then the disk), at most
// kMaxSoundFileBytes; false when it cannot be opened or read.
bool ReadSoundFile(const std::string& thePath, std::vector<uint8_t>& theBytes);
// Reads a file from the disk only (the cache files).
bool ReadSoundFileFromDisk(const std::wstring& thePath, std::vector<uint8_t>& theBytes);

// The write time a source file is recorded with: the archive entry's time
// when an archive holds the name, else the disk file's, else 0.
uint64_t GetSourceWriteTime(const std::string& thePath);

} // namespace Vorn
