#include "framework/sound/SoundFactory.h"

namespace Vorn
{

SoundManager* SoundFactory::CreateSoundManager(Window*, bool) { return new SilentSoundManager(); }

MusicInterface* SoundFactory::CreateMusicInterface(Window*, bool) { return new MusicInterface(); }

static SoundFactory gSilentSoundFactory;
static SoundFactory* gSoundFactory = &gSilentSoundFactory;

SoundFactory* GetSoundFactory() { return gSoundFactory; }

void SetSoundFactory(SoundFactory* theFactory) { gSoundFactory = theFactory ? theFactory : &gSilentSoundFactory; }

} // namespace Vorn
