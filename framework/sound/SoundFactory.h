#pragma once
// The one place the application gets its sound manager and music interface
// from. The default factory hands out the mixer's (DSoundManager, silent
// without a window or a device, and AudiereMusicInterface, or the silent
// MusicInterface with the no-sound flag); tests may install their own with
// SetSoundFactory before the application is initialised.
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"

namespace Vorn
{

class Window;

class SoundFactory
{
public:
    virtual ~SoundFactory() = default;
    // theWindow is null when the application runs without sound.
    virtual SoundManager* CreateSoundManager(Window* theWindow, bool theUseMP3);
    // theSilent asks for the silent music interface (the no-sound flag).
    virtual MusicInterface* CreateMusicInterface(Window* theWindow, bool theSilent);
};

// The factory in use (never null). SetSoundFactory(nullptr) restores the
// silent default; the caller keeps ownership of what it installs.
SoundFactory* GetSoundFactory();
void SetSoundFactory(SoundFactory* theFactory);

} // namespace Vorn
