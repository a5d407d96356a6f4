#pragma once
// The MP3 decoder of the sound manager, switched on by the application's MP3
// setting: one shared instance counted by its users, decoding ".mp3" sound
// effects with mpg123.
#include <atomic>
#include <cstdint>

#include "platform/audio/Mp3Decoder.h"

namespace Vorn
{

class FMOD_INSTANCE
{
public:
    FMOD_INSTANCE() = default;
    virtual ~FMOD_INSTANCE() = default;

    Platform::Mp3Library mLibrary;
};

extern FMOD_INSTANCE* gFmodInstance;
extern std::atomic<int32_t> gFmodUserCount;

// Adds a user; the first makes the shared instance. A decoder that cannot
// start shows "Can't start the MP3 decoder." and ends the process.
void AcquireFmodInstance();
// Removes a user; the last deletes the instance.
void ReleaseFmodInstance();

} // namespace Vorn
