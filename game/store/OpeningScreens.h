#pragma once
// Registers the opening screens with the board factory: the load screen
// ("load_screen") and the comics pages ("frame_comics"), and the
// application's notice that loading has finished. A kind that already has a
// maker (the scene viewer's, with VORN_SCENE set) keeps it.
namespace Vorn
{

class CGameApp;

void InstallOpeningScreens(CGameApp& theApp);

} // namespace Vorn
