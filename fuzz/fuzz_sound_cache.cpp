// Fuzz target: the decoded-sound cache file as the sound manager reads it
// back: written to the disk, loaded through LoadCachedWav into a mixer
// buffer, and a duplicate of it mixed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/core/Common.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundInstance.h"
#include "platform/audio/Mixer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static const std::string sPath = "/tmp/vorn-fuzz-sound-cache-" + std::to_string(getpid()) + ".wav";
    FILE* aFile = std::fopen(sPath.c_str(), "wb");
    if (aFile == nullptr)
        return 0;
    std::fwrite(theData, 1, theSize, aFile);
    std::fclose(aFile);
    static Vorn::Platform::Mixer sMixer;
    Vorn::DSoundManager aManager(sMixer, false);
    if (aManager.LoadCachedWav(0, Vorn::StringToWString(sPath)))
    {
        if (Vorn::SoundInstance* anInstance = aManager.CreateInstance(0))
        {
            anInstance->AdjustPitch(7);
            anInstance->Play(true, false);
            int16_t anOut[2 * 256];
            sMixer.Render(anOut, 256);
        }
    }
    std::remove(sPath.c_str());
    return 0;
}
