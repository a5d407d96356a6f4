// Building, placing and drawing the store's item scenes.
#include "game/store/StoreItemScenes.h"

#include <set>

#include "framework/core/Common.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

// Set by PlaceStoreItemScenes after its single offset pass and cleared by the loader. While it is
// true, later boards only hide their anchors, and the shared scenes keep the positions they were
// already moved to.
bool gStoreItemsPlaced = false;
const char* const kCentralTableScenes[3] = {"central_table_1_1", "central_table_2_1", "central_table_3_1"};

// The scene is found by its exact name, and only then is its content searched for theText. An
// absent entry and a null scene both give null.
CDrawableObject* FindInItemScene(const std::string& theScene, const std::string& theText)
{
    auto it = gStoreItemBoards.find(theScene);
    return it != gStoreItemBoards.end() && it->second != nullptr ? it->second->FindObjectNameContaining(theText)
                                                                  : nullptr;
}

// Only the character three places before the end is replaced. For example, "chair_1_2" with
// variant 3 becomes "chair_3_2". A name shorter than three characters, or a variant outside 0..9,
// comes back unchanged.
std::string WithVariant(const std::string& theName, int theVariant)
{
    std::string aName = theName;
    if (aName.size() >= 3 && theVariant >= 0 && theVariant <= 9)
        aName[aName.size() - 3] = static_cast<char>('0' + theVariant);
    return aName;
}

// Names run G_1_1, G_2_1, G_3_1, G_1_2, and so on. A name already in the map is skipped, so a
// second call neither rebuilds nor replaces a scene. Files missing from disk are skipped too,
// which leaves gaps in the map.
void LoadStoreItemBoards()
{
    for (const auto& [aGroup, aSettings] : gPurchaseGroups)
        for (int j = 1; j <= 4; j++)
            for (int v = 1; v <= 3; v++)
            {
                std::string aName = aGroup + FormatString("_%i_%i", v, j);
                std::string aPath = "data/levels/store/" + aName + ".xml";
                if (gStoreItemBoards.count(aName) != 0 || !FileExistsOnDisk(aPath))
                    continue;
                auto* aScene = new CBaseBoard(aPath, true);
                aScene->LoadObjects(aPath);
                aScene->SetOpacity(1.0f);
                gStoreItemBoards[aName] = aScene;
            }
}

void DeleteStoreItemBoards()
{
    // Each scene is deleted and the map is then emptied, so later lookups find nothing rather than
    // freed pointers.
    for (auto& anEntry : gStoreItemBoards)
        delete anEntry.second;
    gStoreItemBoards.clear();
}

void PlaceStoreItemScenes(CBaseBoard& theBoard)
{
    std::vector<CDrawableObject*> anAnchors;
    // FindObjectsNamed appends to the list, so a background that names one anchor twice yields it
    // twice here.
    for (const auto& anEntry : gPurchaseGroups)
        for (int j = 1; j <= 4; j++)
            theBoard.FindObjectsNamed(anEntry.first + FormatString("_1_%i", j), anAnchors);
    // Anchors are hidden on every call, even after the scenes were placed, because each new board
    // carries its own copies of the anchor objects.
    for (CDrawableObject* anAnchor : anAnchors)
    {
        anAnchor->Disable(true);
        anAnchor->SetAlpha(0);
    }
    if (gStoreItemsPlaced)
        return;
    // Each scene moves once, by the first anchor of its part, even when the
    // background names that anchor twice.
    std::set<std::string> aMoved;
    // Each anchor G_1_j moves the scenes G_1_j, G_2_j and G_3_j by its top-left corner. aMoved
    // rejects a name already moved, because OffsetObjects shifts a scene rather than setting its
    // position, and a second shift would double the offset.
    for (CDrawableObject* anAnchor : anAnchors)
        for (int v = 1; v <= 3; v++)
        {
            std::string aName = WithVariant(anAnchor->GetName(), v);
            auto it = gStoreItemBoards.find(aName);
            if (it == gStoreItemBoards.end() || it->second == nullptr || !aMoved.insert(aName).second)
                continue;
            Vector2 aTopLeft = anAnchor->GetTopLeft();
            it->second->OffsetObjects(aTopLeft.x, aTopLeft.y);
        }
    gStoreItemsPlaced = true;
}

bool DrawStoreItemSceneNamed(Graphics* g, const std::string& theName, float theAlpha)
{
    auto it = gStoreItemBoards.find(theName);
    if (it == gStoreItemBoards.end() || it->second == nullptr)
        return false;
    // The alpha range 0..255 maps to opacity 0..1, so 127.5 gives 0.5. The opacity stays on the
    // shared scene until the next draw sets it again.
    it->second->SetOpacity(theAlpha / 255.0f);
    it->second->DrawObjectsPlain(g);
    return true;
}

bool DrawStoreItemOverride(Graphics* g, CDrawableObject* theObject)
{
    // A false result lets the caller draw the object normally. With a scene, the current picture's
    // scene is drawn first, then the previous picture's scene at its own alpha, or else the
    // object's own previous image.
    if (!DrawStoreItemSceneNamed(g, theObject->GetName(), theObject->GetCurrentImageAlpha()))
        return false;
    if (theObject->GetPreviousImage() != nullptr)
    {
        if (!DrawStoreItemSceneNamed(g, theObject->GetPreviousImageName(), theObject->GetPreviousImageAlpha()))
            theObject->DrawPreviousImage(g);
    }
    return true;
}

void ResetStoreItemFishes()
{
    // Null entries are skipped, and every loaded scene is refreshed, not only those placed on the
    // current board.
    for (auto& anEntry : gStoreItemBoards)
        if (anEntry.second != nullptr)
            anEntry.second->RefreshFishVisibility();
}

} // namespace Vorn
