#pragma once
// The store's item scenes, shared by the store board and the main menu: one
// small scene per existing file "data/levels/store/" + G_v_j + ".xml" (group
// G, variant v, part j), built once at start-up into gStoreItemBoards,
// placed once per run onto the anchors of whichever board shows the store
// first, and drawn in place of those anchors.
#include <string>

namespace Vorn
{

class CBaseBoard;
class CDrawableObject;
class Graphics;

// The item scenes were moved onto their anchors in this run.
extern bool gStoreItemsPlaced;

// Builds the item scenes of every purchase group (run once by the
// application's start-up, after the settings).
void LoadStoreItemBoards();
// Deletes them (the application's exit).
void DeleteStoreItemBoards();
// Disables and hides the anchors G_1_j of every group on the board and, the
// first time in the run, moves each item scene G_v_j by the top-left corner
// of the anchor of its own part.
void PlaceStoreItemScenes(CBaseBoard& theBoard);
// The override the store and the main menu give their boards: an object
// with an item scene is drawn as that scene (cross-fading from the scene of
// its previous picture); false for any other object.
bool DrawStoreItemOverride(Graphics* g, CDrawableObject* theObject);
// Draws the item scene of that name at alpha 0..255; false when none.
bool DrawStoreItemSceneNamed(Graphics* g, const std::string& theName, float theAlpha);
// Shows in every item scene the store fishes the current player has added.
void ResetStoreItemFishes();
// The item scenes of the three central-table variants, in order.
extern const char* const kCentralTableScenes[3];
// The first object of the named item scene whose name contains theText;
// null when there is no such scene or object.
CDrawableObject* FindInItemScene(const std::string& theScene, const std::string& theText);
// The name with its variant digit (three places before the end) set to v.
std::string WithVariant(const std::string& theName, int theVariant);

} // namespace Vorn
