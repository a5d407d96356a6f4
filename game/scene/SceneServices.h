#pragma once
// Connects the scene library to the game application: the particle manager
// made at start-up (and the emitter pool's source), the animation loader of
// the loading thread, the current board's player-changed notice, and the
// scene's share of the shut-down.
namespace Vorn
{

class CGameApp;

void InstallSceneServices(CGameApp& theApp);

} // namespace Vorn
