/*
 * Hands out the application's sound manager and music interface through a replaceable factory
 * pointer that falls back to a static default factory.
 */
#include "framework/sound/SoundFactory.h"

#include "framework/sound/AudiereMusicInterface.h"
#include "framework/sound/DSoundManager.h"

namespace Vorn
{

SoundManager* SoundFactory::CreateSoundManager(Window* theWindow, bool theUseMP3)
{
    return new DSoundManager(theWindow, theUseMP3);
}

MusicInterface* SoundFactory::CreateMusicInterface(Window*, bool theSilent)
{
    if (theSilent)
        return new MusicInterface();
    return new AudiereMusicInterface();
}

static SoundFactory gDefaultSoundFactory;
static SoundFactory* gSoundFactory = &gDefaultSoundFactory;

SoundFactory* GetSoundFactory() { return gSoundFactory; }

// Null puts the static default back, so GetSoundFactory never returns null.
void SetSoundFactory(SoundFactory* theFactory) { gSoundFactory = theFactory ? theFactory : &gDefaultSoundFactory; }

} // namespace Vorn
