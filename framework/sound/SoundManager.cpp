/*
 * SilentSoundManager keeps a name, base volume and base pan for each id without any audio, so
 * naming a sound reserves an id while loading one only frees it and fails.
 */
#include "framework/sound/SoundManager.h"

namespace Vorn
{

SilentSoundManager::SilentSoundManager()
{
    for (int i = 0; i < kMaxSoundIds; i++)
    {
        // Full volume and centre pan are the defaults that ReleaseSound restores.
        mBaseVolumes[i] = 1.0;
        mBasePans[i] = 0;
    }
}

static bool ValidId(int theSfxId) { return theSfxId >= 0 && theSfxId < kMaxSoundIds; }

int SilentSoundManager::LoadSoundByName(const std::string& theName)
{
    // An empty name never matches, so it gets the first free id without keeping it.
    for (int i = 0; i < kMaxSoundIds; i++)
        if (!mNames[i].empty() && mNames[i] == theName)
            return i;
    int anId = FindFreeId();
    if (anId >= 0)
        mNames[anId] = theName;
    return anId;
}

bool SilentSoundManager::LoadSound(int theSfxId, const std::string&)
{
    // Any name on the id is cleared, which makes the id free for FindFreeId again.
    if (ValidId(theSfxId))
        ReleaseSound(theSfxId);
    return false;
}

int SilentSoundManager::FindFreeId()
{
    for (int i = 0; i < kMaxSoundIds; i++)
        if (mNames[i].empty())
            return i;
    return -1;
}

void SilentSoundManager::ReleaseSound(int theSfxId)
{
    if (!ValidId(theSfxId))
        return;
    mNames[theSfxId].clear();
    mBaseVolumes[theSfxId] = 1.0;
    mBasePans[theSfxId] = 0;
}

bool SilentSoundManager::SetBaseVolume(int theSfxId, double theBaseVolume)
{
    if (!ValidId(theSfxId))
        return false;
    mBaseVolumes[theSfxId] = theBaseVolume;
    return true;
}

bool SilentSoundManager::SetBasePan(int theSfxId, int theBasePan)
{
    if (!ValidId(theSfxId))
        return false;
    mBasePans[theSfxId] = theBasePan;
    return true;
}

} // namespace Vorn
