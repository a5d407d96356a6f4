#pragma once
// One playing copy of a loaded sound: a mixer buffer duplicated from the
// sound's, so instances share the samples and play with their own volume,
// pan, pitch and position. A silent instance (no device) has no buffer.
#include <cstdint>
#include <memory>

#include "framework/sound/SoundInstance.h"

namespace Vorn
{

namespace Platform
{
class SoundBuffer;
}

class DSoundManager;

class DSoundInstance : public SoundInstance
{
public:
    // With a source buffer: null when the duplicate cannot be made.
    static DSoundInstance* Create(DSoundManager* theManager, Platform::SoundBuffer* theSource);
    ~DSoundInstance() override;

    void Release() override;
    void SetBaseVolume(double theBaseVolume) override;
    void SetBasePan(int theBasePan) override;
    void AdjustPitch(double theSemitones) override;
    void SetVolume(double theVolume) override;
    void SetPan(int thePan) override;
    bool Play(bool theLooping, bool theAutoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() override { return mVolume; }

    // Re-applied by the manager when its master volume changes.
    void ApplyVolume();
    void ApplyPan();
    Platform::SoundBuffer* GetBuffer() const { return mBuffer.get(); }
    bool IsAutoRelease() const { return mAutoRelease; }
    void SetAutoRelease(bool theAutoRelease) { mAutoRelease = theAutoRelease; }

private:
    DSoundInstance(DSoundManager* theManager, std::unique_ptr<Platform::SoundBuffer> theBuffer);

    DSoundManager* mManager;
    std::unique_ptr<Platform::SoundBuffer> mBuffer;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    int mBasePan = 0;
    double mBaseVolume = 1.0;
    int mPan = 0;
    double mVolume = 1.0;
    uint32_t mBaseFrequency = 44100;
};

} // namespace Vorn
