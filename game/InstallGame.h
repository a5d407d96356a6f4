#pragma once
// Everything the game registers with its application before Init: the scene
// services, the scene viewer, the dialogs, the board makers and the
// mini-games. The program's entry point calls it, and so do the tests and
// benchmarks that run the game as the program does. Header-only: it stands
// above every game library.
#include "game/app/GameApp.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/match/ChainBoard.h"
#include "game/boards/match/SwapBoard.h"
#include "game/dialogs/GameDialogs.h"
#include "game/minigames/MiniGames.h"
#include "game/scene/SceneServices.h"
#include "game/scene/SceneViewBoard.h"
#include "game/store/OpeningScreens.h"
#include "game/store/StoreInstall.h"

namespace Vorn
{

inline void InstallGame(CGameApp& theApp)
{
    InstallSceneServices(theApp);
    InstallSceneViewer(theApp);
    InstallGameDialogs(theApp);
    InstallOpeningScreens(theApp);
    InstallHiddenObjectBoard(theApp);
    InstallSwapBoard(theApp);
    InstallStore(theApp);
    InstallChainBoard(theApp);
    InstallMiniGames(theApp);
}

} // namespace Vorn
