// Entry point of the game: one CGameApp, started and run until its main
// loop ends, then freed, and the archive interface last.
#include "framework/core/PakInterface.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/InstallGame.h"
#include "platform/os/CommandLine.h"

int main(int argc, char** argv)
{
    Vorn::Platform::SetProcessArguments(argc, argv);
    Vorn::CGameApp* anApp = new Vorn::CGameApp();
    Vorn::gAppBase = anApp;
    Vorn::InstallGame(*anApp);
    anApp->Init();
    anApp->Start();
    delete anApp;
    Vorn::gAppBase = nullptr;
    delete Vorn::gPakInterface;
    Vorn::gPakInterface = nullptr;
    return 0;
}
