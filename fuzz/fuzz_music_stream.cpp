// Fuzz target: a song streamed from arbitrary bytes, repeating, played
// through the mixer for a few blocks.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/MusicStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    // Built once per process. The process id in the name keeps parallel fuzzing processes from
    // sharing one file.
    static const std::string kPath = "/tmp/vorn_fuzz_music_" + std::to_string(getpid()) + ".ogg";
    FILE* aFile = std::fopen(kPath.c_str(), "wb");
    if (aFile == nullptr)
        return 0;
    // The file is closed even after a short write, and it is used only if both the write and the
    // close succeeded.
    bool anOk = std::fwrite(theData, 1, theSize, aFile) == theSize;
    anOk = std::fclose(aFile) == 0 && anOk;
    if (anOk)
    {
        Vorn::Platform::Mixer aMixer;
        std::string anError;
        auto aStream = Vorn::Platform::MusicStream::Open(aMixer, kPath, anError);
        if (aStream)
        {
            aStream->SetRepeat(true);
            aStream->Play();
            // Holds 2 × 4096 values for each Render call of 4096.
            std::vector<int16_t> anOut(2 * 4096);
            for (int i = 0; i < 4; i++)
            {
                aStream->FillRing();
                aMixer.Render(anOut.data(), 4096);
            }
            // Seeks to half the length, then fills and renders once more, so a seek inside a
            // repeating stream is tried too.
            aStream->SetPosition(aStream->GetLength() / 2);
            aStream->FillRing();
            aMixer.Render(anOut.data(), 4096);
        }
    }
    // Removed whether or not the stream opened, so no input leaves its file behind.
    std::remove(kPath.c_str());
    return 0;
}
