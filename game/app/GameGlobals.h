#pragma once
// The game's globals that are not settings: the application object, the
// window scale, the design size, the update step, the start folder, the
// credits, the store fish names and the dialog layout value.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Vorn
{

class CGameApp;
class CBaseBoard;
class MP_Manager;

extern CGameApp* gAppBase;
// Window width / 1024; 1.0 until the game application's start-up sets it.
extern float gScale;
extern const int gDesignSize[2];
// Seconds per fixed update step.
extern const float gFrameTime;
extern MP_Manager* gParticleManager;
// The working folder when the game's start-up began.
extern std::wstring gStartFolder;
// Lines of "data/credits.txt".
extern std::vector<std::wstring> gCredits;
// File names (without ".xml") of "data/store_fishes".
extern std::set<std::string> gStoreFishNames;
// The store-item scenes by name, filled by the store.
extern std::map<std::string, CBaseBoard*> gStoreItemBoards;
// gScale x 28 at start, while gScale is still 1.0: 28 for the whole run.
extern const float gDialogLayoutValue;
// The low frame-rate dialog was offered in this run.
extern bool gLowFpsDialogShown;

} // namespace Vorn
