// The process-wide links of the scene objects to their neighbours.
#include "game/scene/SceneObjectLinks.h"

#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"

namespace Vorn
{

SceneObjectLinks& GetSceneObjectLinks()
{
    // Built on the first call from MakeDefaultSceneObjectLinks; tests change its fields through
    // the returned reference, and every later call sees those changes.
    static SceneObjectLinks sLinks = MakeDefaultSceneObjectLinks();
    return sLinks;
}

void PlaySceneSound(const std::string& theName)
{
    SceneObjectLinks& aLinks = GetSceneObjectLinks();
    // A set mPlaySound link wins; otherwise the game application plays the sound, and with no
    // application nothing is played.
    if (aLinks.mPlaySound)
        aLinks.mPlaySound(theName);
    else if (gAppBase != nullptr)
        gAppBase->PlaySound(theName);
}

void StartSceneEffect(float x, float y, const std::string& theEmitterName)
{
    SceneObjectLinks& aLinks = GetSceneObjectLinks();
    // With no mStartEffect link the effect is dropped without notice.
    if (aLinks.mStartEffect)
        aLinks.mStartEffect(x, y, theEmitterName);
}

SceneEmitters* GetSceneEmitters() { return GetSceneObjectLinks().mEmitters; }

} // namespace Vorn
