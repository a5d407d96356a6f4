// SDL's audio device running the mixer in its callback.
#include "platform/audio/AudioDevice.h"

#include <SDL.h>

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

} // namespace

std::shared_ptr<AudioDevice> AudioDevice::Acquire(std::string& theWhyNot)
{
    std::lock_guard<std::mutex> aGuard(gDeviceLock);
    if (auto anOpen = gDevice.lock())
        return anOpen;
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
