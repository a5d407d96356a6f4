#pragma once
// Registration of the five mini-games with the boards' dialog openers, and
// the developer switch VORN_MINIGAME=<name> ("move_fishes", "water",
// "oxygen_delivering", "contours", "trinkets"): it sets "need_minigame" for
// the current player and opens the game over the first board after the load
// screen.
#include <string>

namespace Vorn
{

class CBaseBoard;
class CGameApp;
class Dialog;

void InstallMiniGames(CGameApp& theApp);

// The dialog id of a game by its "need_minigame" value; -1 for none.
int MiniGameIdByName(const std::string& theName);

// Opens a mini-game by id over a board (the store's way); null when no maker
// is registered for the id.
Dialog* OpenMiniGame(CBaseBoard& theBoard, int theDialogId);

} // namespace Vorn
