// The hidden-object board's place in the game: the board factory builds it
// for level files of the kind "ho", and the board base reads zones files
// with the scene zones' reader.
#include "game/app/GameApp.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/hidden_object/TransfertZone.h"

namespace Vorn
{

void InstallHiddenObjectBoard(CGameApp& theApp)
{
    theApp.SetBoardMaker(kBoardHiddenObject,
                         [](const std::string& theLevelPath) -> Widget* { return new CHoBoard(theLevelPath); });
    CBaseBoard::SetZoneLoader(ReadZonesFile);
}

} // namespace Vorn
