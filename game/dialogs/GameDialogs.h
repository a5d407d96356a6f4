#pragma once
// Registration of the game dialogs with the application's and the boards'
// openers, and the dialog preview of the developer switch VORN_DIALOG.
namespace Vorn
{

class CGameApp;

// Registers the makers of the help, options, hidden-object result, letter,
// end comic, trophy room and low frame rate dialogs; with VORN_DIALOG set,
// the first board becomes the dialog preview.
void InstallGameDialogs(CGameApp& theApp);

} // namespace Vorn
