#pragma once
// The game's parts installed into an application object as the game's entry
// point (game/app/Main.cpp) installs them, for the benchmarks that run the
// whole game.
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

namespace VornBench
{

inline void InstallGameParts(Vorn::CGameApp& theApp)
{
    Vorn::InstallSceneServices(theApp);
    Vorn::InstallSceneViewer(theApp);
    Vorn::InstallGameDialogs(theApp);
    Vorn::InstallOpeningScreens(theApp);
    Vorn::InstallHiddenObjectBoard(theApp);
    Vorn::InstallSwapBoard(theApp);
    Vorn::InstallStore(theApp);
    Vorn::InstallChainBoard(theApp);
    Vorn::InstallMiniGames(theApp);
}

} // namespace VornBench
