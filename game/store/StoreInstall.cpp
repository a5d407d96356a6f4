// The store's installation into the game application.
#include "game/store/StoreInstall.h"

#include "game/app/GameApp.h"
#include "game/app/GameSettings.h"
#include "game/store/KeeperPoses.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreBoard.h"
#include "game/store/StoreItemScenes.h"

namespace Vorn
{

void InstallStore(CGameApp& theApp)
{
    // The keeper's poses and the visitors start afresh for every application
    // (a replay after a recording runs a second one in the same process).
    ResetKeeperPoses();
    gVisitorCount = 0;
    gCentralTableGuided = false;
    theApp.SetBoardMaker(kBoardStore, [](const std::string& thePath) -> Widget* { return new CStoreBoard(thePath); });
    SetPersonPointsReader(&ReadPersonPoints);
    theApp.mStoreItemsLoader = [] {
        gStoreItemsPlaced = false;
        LoadStoreItemBoards();
    };
    theApp.mResetPersonPoints = [] { ResetPersonPoints(); };
    // The item scenes are the store's: it deletes them when the application goes.
    theApp.mDeleteStoreItemBoards = [] { DeleteStoreItemBoards(); };
    theApp.mDeletePersonPoints = [] { DeletePersonPoints(); };
}

} // namespace Vorn
