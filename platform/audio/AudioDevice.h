#pragma once
// The device feed: the process's one mixer played on SDL's audio device
// (44100 Hz, 16-bit stereo). Users share the device; it closes with the last.
#include <cstdint>
#include <memory>
#include <string>

namespace Vorn::Platform
{

class Mixer;

class AudioDevice
{
public:
    // The open device, or null with theWhyNot set when SDL's audio cannot be
    // started or the device will not open.
    static std::shared_ptr<AudioDevice> Acquire(std::string& theWhyNot);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    Mixer& GetMixer() { return *mMixer; }

private:
    AudioDevice() = default;

    std::unique_ptr<Mixer> mMixer;
    uint32_t mDeviceId = 0;
};

} // namespace Vorn::Platform
