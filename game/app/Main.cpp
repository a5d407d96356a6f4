// Entry point of the game: one CGameApp, started and run until its main
// loop ends, then freed, and the archive interface last.
#include "framework/core/PakInterface.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/dialogs/GameDialogs.h"
#include "game/minigames/MiniGames.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/match/ChainBoard.h"
#include "game/boards/match/SwapBoard.h"
#include "game/scene/SceneServices.h"
#include "game/scene/SceneViewBoard.h"
#include "game/store/OpeningScreens.h"
#include "game/store/StoreInstall.h"
#include "platform/os/CommandLine.h"

// Builds the single CGameApp, publishes it through gAppBase and lets each game module install
// itself into it; Start then runs the game and returns only when its main loop ends. Afterwards
// the app is deleted and the global cleared, and the archive interface is deleted last of all.
int main(int argc, char** argv)
{
    Vorn::Platform::SetProcessArguments(argc, argv);
    Vorn::CGameApp* anApp = new Vorn::CGameApp();
    Vorn::gAppBase = anApp;
    Vorn::InstallSceneServices(*anApp);
    Vorn::InstallSceneViewer(*anApp);
    Vorn::InstallGameDialogs(*anApp);
    Vorn::InstallOpeningScreens(*anApp);
    Vorn::InstallHiddenObjectBoard(*anApp);
    Vorn::InstallSwapBoard(*anApp);
    Vorn::InstallStore(*anApp);
    Vorn::InstallChainBoard(*anApp);
    Vorn::InstallMiniGames(*anApp);
    // Init comes after every Install call, so all modules are in place when the app sets itself
    // up.
    anApp->Init();
    anApp->Start();
    delete anApp;
    Vorn::gAppBase = nullptr;
    delete Vorn::gPakInterface;
    Vorn::gPakInterface = nullptr;
    return 0;
}
