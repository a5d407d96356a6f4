// The game application's players, set from outside the start-up.
#include "game/app/GameApp.h"
#include "game/app/UserManager.h"

namespace Vorn
{

void CGameApp::SetUserManager(std::unique_ptr<CUserManager> theManager) { mUserManager = std::move(theManager); }

} // namespace Vorn
