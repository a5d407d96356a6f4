// The shared MP3 decoder instance.
#include "framework/sound/Mp3Loader.h"

#include <cstdlib>

#include "platform/window/MessageBox.h"

namespace Vorn
{

// The one decoder instance shared by every user; null until the first AcquireFmodInstance and
// again after the last ReleaseFmodInstance.
FMOD_INSTANCE* gFmodInstance = nullptr;
std::atomic<int32_t> gFmodUserCount{0};

void AcquireFmodInstance()
{
    // The count rises even when the instance already exists, so each Acquire needs its own
    // Release.
    gFmodUserCount++;
    if (gFmodInstance != nullptr)
        return;
    gFmodInstance = new FMOD_INSTANCE();
    if (!gFmodInstance->mLibrary.IsReady())
    {
        ShowMessageBoxNarrow(0, "Can't start the MP3 decoder.", "Error", VMB_OK | VMB_ICONERROR);
        std::exit(0);
    }
}

void ReleaseFmodInstance()
{
    if (gFmodInstance == nullptr)
        return;
    // Release with no instance leaves the count alone; the pointer is cleared so a later Acquire
    // builds a fresh instance.
    if (--gFmodUserCount <= 0)
    {
        delete gFmodInstance;
        gFmodInstance = nullptr;
    }
}

} // namespace Vorn
