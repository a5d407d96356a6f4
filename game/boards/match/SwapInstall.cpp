// The swap board's entry in the game's board factory.
#include "game/app/GameApp.h"
#include "game/boards/match/SwapBoard.h"

namespace Vorn
{

void InstallSwapBoard(CGameApp& theApp)
{
    theApp.SetBoardMaker(kBoardSwap, [](const std::string& theLevelPath) -> Widget* { return new CSwapBoard(theLevelPath); });
}

} // namespace Vorn
