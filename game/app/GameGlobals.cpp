// The game's globals, defined in one file so they are constructed in this
// order before main runs (and destroyed in reverse). The framework's own
// globals (the archive interface, colours, the empty image, the font lock,
// the random generator) are constructed by their own files; nothing here
// depends on them while globals are being constructed.
#include "game/app/GameGlobals.h"

#include "game/app/GameSettings.h"

namespace Vorn
{

CGameApp* gAppBase = nullptr;
constinit float gScale = 1.0f;
const int gDesignSize[2] = {1024, 768};
const float gFrameTime = 0.01f;
MP_Manager* gParticleManager = nullptr;

// The game application's window title text, then the settings' lists.
std::wstring gStartFolder;
GameSettings gGameSettings;
std::map<std::string, CPurchaseGroup> gPurchaseGroups;
std::vector<std::string> gLevels;
std::vector<std::string> gAfterGameLevels;
std::vector<std::string> gPurchaseGroupNames;
std::set<std::string> gStoreFishNames;
std::map<std::string, CNewCellHelp> gNewCellsHelp;
std::map<std::string, CBaseBoard*> gStoreItemBoards;
std::vector<std::wstring> gCredits;
// Computed here, after gScale (constant-initialised to 1.0) and before the
// game can change it.
const float gDialogLayoutValue = gScale * 28.0f;
bool gLowFpsDialogShown = false;

} // namespace Vorn
