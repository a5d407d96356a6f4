// The mixer's voice pool and its block loop: every playing voice and stream
// is added into one 32-bit sum per block, which is clamped once.
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cstring>

namespace Vorn::Platform
{

// A negative voice count is clamped to zero, which gives an empty pool where AllocateVoice always
// returns -1.
Mixer::Mixer(int theMaxVoices) : mVoices(static_cast<size_t>(std::max(theMaxVoices, 0)))
{
    // Both reservations keep later push_back calls from reallocating. StartVoice adds a voice to
    // mActive only while it is not playing, so mActive never holds more entries than the pool has
    // voices. AddStream refuses any stream past kMaxStreams.
    mActive.reserve(mVoices.size());
    mStreams.reserve(kMaxStreams);
}

bool Mixer::MixOne(Voice& theVoice, int32_t* theSum, int theCount)
{
    // Any bit depth other than 8 is read as signed 16-bit, and any channel count other than 2 is
    // read as mono. A false return tells Render to take the voice out of the active list.
    if (theVoice.mBits == 8)
        return theVoice.mChannels == 2 ? Mix<uint8_t, 2>(theVoice.mParams, theVoice.mPos, theSum, theCount)
                                       : Mix<uint8_t, 1>(theVoice.mParams, theVoice.mPos, theSum, theCount);
    return theVoice.mChannels == 2 ? Mix<int16_t, 2>(theVoice.mParams, theVoice.mPos, theSum, theCount)
                                   : Mix<int16_t, 1>(theVoice.mParams, theVoice.mPos, theSum, theCount);
}

void Mixer::Render(int16_t* theOut, int theFrames)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    // Render works in blocks of at most kBlockFrames because mSum holds only that many stereo
    // frames; 1200 frames, for example, are rendered as 512, 512 and 176.
    while (theFrames > 0)
    {
        int aCount = std::min(theFrames, kBlockFrames);
        // Only the part of mSum this block uses is cleared, which is two 32-bit sums per frame.
        std::memset(mSum, 0, sizeof(int32_t) * 2 * size_t(aCount));
        // i is not advanced after Deactivate, because the voice moved into slot i has not been
        // mixed yet in this block.
        for (size_t i = 0; i < mActive.size();)
        {
            Voice& aVoice = mVoices[size_t(mActive[i])];
            if (MixOne(aVoice, mSum, aCount))
                i++;
            else
                Deactivate(aVoice); // moves the last active voice into slot i
        }
        // Streams are added after the voices and still under the lock, so RemoveStream cannot
        // return while a stream's MixInto is running.
        for (MixerStream* aStream : mStreams)
            aStream->MixInto(mSum, aCount);
        const int32_t aLevel = mOutputLevel;
        const int aSamples = 2 * aCount;
        // At full level, scaling would return each sum unchanged, so the multiply and divide are
        // skipped.
        if (aLevel == kFullLevel)
        {
            for (int i = 0; i < aSamples; i++)
                theOut[i] = static_cast<int16_t>(std::clamp<int32_t>(mSum[i], -32768, 32767));
        }
        else
        {
            for (int i = 0; i < aSamples; i++)
            {
                // The product is 64-bit because a 32-bit sum times a level up to 65535 can exceed
                // int32. The division truncates toward zero: a sum of 40000 at level 32768 gives
                // 20000.
                int64_t aScaled = (int64_t(mSum[i]) * aLevel) / kFullLevel;
                theOut[i] = static_cast<int16_t>(std::clamp<int64_t>(aScaled, -32768, 32767));
            }
        }
        theOut += aSamples;
        theFrames -= aCount;
    }
}

// Removes a voice in constant time by moving the last active index into the freed slot, so mActive
// keeps no order. With mActive as [3, 7, 9] and voice 3 in slot 0, it becomes [9, 7] and voice 9
// gets slot 0. A voice that is already inactive only has mPlaying cleared.
void Mixer::Deactivate(Voice& theVoice)
{
    theVoice.mPlaying = false;
    int aSlot = theVoice.mActiveSlot;
    if (aSlot < 0)
        return;
    int aLast = mActive.back();
    mActive[size_t(aSlot)] = aLast;
    mVoices[size_t(aLast)].mActiveSlot = aSlot;
    mActive.pop_back();
    theVoice.mActiveSlot = -1;
}

int Mixer::AllocateVoice()
{
    std::lock_guard<std::mutex> aGuard(mLock);
    // Takes the lowest-numbered unused voice and resets it, so no source, gains or position remain
    // from its last user.
    for (size_t i = 0; i < mVoices.size(); i++)
        if (!mVoices[i].mUsed)
        {
            mVoices[i] = Voice();
            mVoices[i].mUsed = true;
            return static_cast<int>(i);
        }
    return -1;
}

void Mixer::FreeVoice(int theVoice)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    // An index outside the pool is ignored here, while the other voice calls throw
    // std::out_of_range from at() for a bad index.
    if (theVoice < 0 || size_t(theVoice) >= mVoices.size())
        return;
    // Deactivate must come before the reset, because the reset sets mActiveSlot to -1 and would
    // leave the index behind in mActive.
    Deactivate(mVoices[size_t(theVoice)]);
    mVoices[size_t(theVoice)] = Voice();
}

void Mixer::SetVoiceSource(int theVoice, const void* theData, uint32_t theFrames, int theChannels, int theBits)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    Voice& aVoice = mVoices.at(size_t(theVoice));
    aVoice.mParams.mData = theData;
    aVoice.mParams.mFrames = theFrames;
    aVoice.mChannels = theChannels;
    aVoice.mBits = theBits;
    // A new source always starts from frame 0, and the playing state is left as it is.
    aVoice.mPos = 0;
}

void Mixer::SetVoiceGains(int theVoice, int32_t theLeft, int32_t theRight)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    Voice& aVoice = mVoices.at(size_t(theVoice));
    aVoice.mParams.mGainLeft = theLeft;
    aVoice.mParams.mGainRight = theRight;
}

void Mixer::SetVoiceStep(int theVoice, uint64_t theStep)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    mVoices.at(size_t(theVoice)).mParams.mStep = theStep;
}

void Mixer::StartVoice(int theVoice, bool theLooping)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    Voice& aVoice = mVoices.at(size_t(theVoice));
    aVoice.mParams.mLooping = theLooping;
    // Starting a voice that is already playing only changes looping; its position is kept.
    if (!aVoice.mPlaying)
    {
        aVoice.mPlaying = true;
        aVoice.mActiveSlot = static_cast<int>(mActive.size());
        mActive.push_back(theVoice); // within the reserved capacity: one slot per voice
    }
}

void Mixer::StopVoice(int theVoice)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    Deactivate(mVoices.at(size_t(theVoice)));
}

bool Mixer::IsVoicePlaying(int theVoice)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    return mVoices.at(size_t(theVoice)).mPlaying;
}

uint64_t Mixer::GetVoicePosition(int theVoice)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    return mVoices.at(size_t(theVoice)).mPos;
}

void Mixer::SetVoicePosition(int theVoice, uint64_t thePos)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    mVoices.at(size_t(theVoice)).mPos = thePos;
}

int Mixer::CountFreeVoices()
{
    std::lock_guard<std::mutex> aGuard(mLock);
    return static_cast<int>(std::count_if(mVoices.begin(), mVoices.end(), [](const Voice& v) { return !v.mUsed; }));
}

int Mixer::CountPlayingVoices()
{
    std::lock_guard<std::mutex> aGuard(mLock);
    return static_cast<int>(mActive.size());
}

bool Mixer::AddStream(MixerStream* theStream)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    // Adding a stream that is already attached reports success without adding a second entry.
    if (std::find(mStreams.begin(), mStreams.end(), theStream) != mStreams.end())
        return true;
    if (mStreams.size() >= size_t(kMaxStreams))
        return false;
    mStreams.push_back(theStream);
    return true;
}

void Mixer::RemoveStream(MixerStream* theStream)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    // Removing a stream that is not attached changes nothing.
    mStreams.erase(std::remove(mStreams.begin(), mStreams.end(), theStream), mStreams.end());
}

void Mixer::SetOutputLevel(uint16_t theLevel)
{
    std::lock_guard<std::mutex> aGuard(mLock);
    mOutputLevel = theLevel;
}

uint16_t Mixer::GetOutputLevel()
{
    std::lock_guard<std::mutex> aGuard(mLock);
    return mOutputLevel;
}

} // namespace Vorn::Platform
