#pragma once
// Connects the store to the game application: the board maker of store
// level files, the reader of the settings' visitor points, the item scenes
// built at start-up and freed at exit, and the visitors forgotten before
// every new board.
namespace Vorn
{

class CGameApp;

void InstallStore(CGameApp& theApp);

} // namespace Vorn
