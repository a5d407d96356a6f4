// The opening screens' registration with the game application.
#include "game/store/OpeningScreens.h"

#include "game/app/GameApp.h"
#include "game/store/FrameComicsBoard.h"
#include "game/store/LoadScreen.h"
#include "game/store/MainMenu.h"

namespace Vorn
{

void InstallOpeningScreens(CGameApp& theApp)
{
    // A run's first main menu may lead to the start comics: so too for a
    // second application in the same process (a replay after a recording).
    gFirstMainMenuUpdate = true;
    gStartComicsWithoutPlayer = false;
    if (!theApp.HasBoardMaker(kBoardLoadScreen))
        theApp.SetBoardMaker(kBoardLoadScreen,
                             [](const std::string& thePath) -> Widget* { return new CLoadScreen(thePath); });
    if (!theApp.HasBoardMaker(kBoardFrameComics))
        theApp.SetBoardMaker(kBoardFrameComics,
                             [](const std::string& thePath) -> Widget* { return new CFrameComicsBoard(thePath); });
    if (!theApp.HasBoardMaker(kBoardMainMenu))
        theApp.SetBoardMaker(kBoardMainMenu,
                             [](const std::string& thePath) -> Widget* { return new CMainMenu(thePath); });
    theApp.mLoadingFinishedHook = [&theApp] {
        if (auto* aLoadScreen = dynamic_cast<CLoadScreen*>(theApp.GetCurrentBoard()))
            aLoadScreen->SetLoadingFinished();
    };
}

} // namespace Vorn
