#pragma once
// The sound generator: synthesises the game's sound effects (Ogg Vorbis,
// WAV and AU) and songs (Ogg Vorbis) from small recipes, so the repository
// holds no recorded audio. Standalone: it links only the encoders.
#include <cstdint>
#include <string>
#include <vector>

namespace Vorn::SoundGen
{

// Interleaved 16-bit samples.
struct Pcm
{
    int mChannels = 1;
    int mRate = 22050;
    std::vector<int16_t> mSamples;
};

bool WriteWav(const std::string& thePath, const Pcm& thePcm);
// Sun AU, 8-bit mu-law.
bool WriteAu(const std::string& thePath, const Pcm& thePcm);
bool WriteOgg(const std::string& thePath, const Pcm& thePcm, float theQuality = 0.2f);
bool WriteMp3(const std::string& thePath, const Pcm& thePcm);

// Every effect and song the game names, under theFolder/sounds and theFolder/music.
bool GenerateContent(const std::string& theFolder, std::string& theError);
// The small files the tests read, into theFolder.
bool GenerateFixtures(const std::string& theFolder, std::string& theError);

} // namespace Vorn::SoundGen
