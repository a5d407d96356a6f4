// SDL's audio device running the mixer in its callback.
#include "platform/audio/AudioDevice.h"

#include <SDL.h>
#include <dlfcn.h>

#include <mutex>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Mixer.h"

namespace Vorn::Platform
{

namespace
{

std::mutex gDeviceLock;
std::weak_ptr<AudioDevice> gDevice;

void SDLCALL FeedDevice(void* theMixer, Uint8* theStream, int theLength)
{
    static_cast<Mixer*>(theMixer)->Render(reinterpret_cast<int16_t*>(theStream), theLength / 4);
}

// ALSA's library reports every step of a failed open on stderr itself (a
// machine without a sound card gets a page of it), before SDL hands us the
// reason, which we print in one line. Its own error handler is set to one
// that says nothing. SDL loads the same library by the same name, so the
// handler holds for it; the handle is kept for the handler's sake.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa()
{
    static std::once_flag sOnce;
    std::call_once(sOnce, [] {
        void* aLibrary = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (aLibrary == nullptr)
            return;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto aSet = reinterpret_cast<SetHandler>(dlsym(aLibrary, "snd_lib_error_set_handler")))
            aSet(SilentAlsaError);
    });
}

} // namespace

std::shared_ptr<AudioDevice> AudioDevice::Acquire(std::string& theWhyNot)
{
    std::lock_guard<std::mutex> aGuard(gDeviceLock);
    if (auto anOpen = gDevice.lock())
        return anOpen;
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        theWhyNot = std::string("SDL audio could not start: ") + SDL_GetError();
        return nullptr;
    }
    std::shared_ptr<AudioDevice> aDevice(new AudioDevice());
    aDevice->mMixer = std::make_unique<Mixer>();
    SDL_AudioSpec aWanted{};
    aWanted.freq = kMixerRate;
    aWanted.format = AUDIO_S16SYS;
    aWanted.channels = 2;
    aWanted.samples = 1024;
    aWanted.callback = FeedDevice;
    aWanted.userdata = aDevice->mMixer.get();
    SDL_AudioSpec aGot{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    aDevice->mDeviceId = SDL_OpenAudioDevice(nullptr, 0, &aWanted, &aGot, 0);
    if (aDevice->mDeviceId == 0)
    {
        theWhyNot = std::string("the audio device will not open: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(aDevice->mDeviceId, 0);
    gDevice = aDevice;
    return aDevice;
}

AudioDevice::~AudioDevice()
{
    if (mDeviceId != 0)
    {
        SDL_CloseAudioDevice(mDeviceId); // waits for the callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

} // namespace Vorn::Platform
