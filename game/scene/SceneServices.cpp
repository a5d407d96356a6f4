// The scene library's hooks into the game application.
#include "game/scene/SceneServices.h"

#include "game/app/GameApp.h"
#include "game/scene/Animation.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/ParticleManager.h"

namespace Vorn
{

void InstallSceneServices(CGameApp& theApp)
{
    theApp.mParticleStartup = [] { CreateParticleManager(); };
    theApp.mAnimationLoader = [](const std::string& thePath) { CAnimation anAnimation(thePath); };
    theApp.mPlayerChangedHook = [&theApp] {
        if (auto* aBoard = dynamic_cast<CBaseBoard*>(theApp.GetCurrentBoard()))
            aBoard->OnPlayerChanged();
    };
    theApp.mSceneShutdown = [] {
        DestroyParticleManager();
        CAnimationCache::Shutdown();
    };
}

} // namespace Vorn
