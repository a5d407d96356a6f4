// What the next steps of the hidden-object board bring: the HUD (oxygen bar,
// list, play time, inventory, held item), the hint button with its hints,
// the use-item script and the per-scene scripts. Until then these draw and
// change nothing; the board already calls them where they belong.
#include "game/boards/hidden_object/HoBoard.h"

namespace Vorn
{

void CHoBoard::DrawHud(Graphics*) {}
void CHoBoard::DrawObjectList(Graphics*) {}
void CHoBoard::DrawPlayTime(Graphics*) {}
void CHoBoard::DrawInventory(Graphics*) {}
void CHoBoard::DrawHeldItem(Graphics*) {}
void CHoBoard::DrawHintCharge(Graphics*) {}
void CHoBoard::DrawHintFlight(Graphics*) {}
void CHoBoard::UpdateHintCharge() {}
void CHoBoard::UpdateHintFlight() {}
CDrawableObject* CHoBoard::PickHintObject() { return nullptr; }
void CHoBoard::ChooseHint(CDrawableObject*) {}
void CHoBoard::RunUseItemScript(CTransfertZone*) {}
void CHoBoard::SetUpSceneObjects() {}
void CHoBoard::RestoreOrStartScene() {}
void CHoBoard::UpdateSceneScripts() {}
void CHoBoard::UpdateHelpPrompts() {}
void CHoBoard::MureneAttack(CTransfertZone*) {}

} // namespace Vorn
