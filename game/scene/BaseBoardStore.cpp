// What the board base offers the store and the main menu: the level file's
// background scene, the objects of a purchase group's variants, and where a
// store fish's item stands.
#include "framework/core/Common.h"
#include "game/app/GameGlobals.h"
#include "game/app/XmlNode.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

void CBaseBoard::LoadLevelBackground()
{
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(mLevelPath);
    if (!aRoot)
        return;
    if (CXmlAttribute* aBackground = aRoot->FindAttribute("background"))
        LoadObjects(aBackground->mValue);
}

std::vector<CDrawableObject*> CBaseBoard::CollectVariantObjects(const std::string& thePrefix) const
{
    std::vector<CDrawableObject*> aFound;
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 4; j++)
            FindObjectsNamed(thePrefix + FormatString("_%i_%i", i, j), aFound);
    return aFound;
}

Vector2 CBaseBoard::FindStoreFishItemPos(const std::string& theFishName) const
{
    for (const auto& [aName, aScene] : gStoreItemBoards)
    {
        CDrawableObject* anAnchor = FindObject(aName);
        if (anAnchor != nullptr && anAnchor->IsEnabled() && aScene != nullptr && aScene->HasStoreFishNamed(theFishName))
            return anAnchor->GetCentre();
    }
    return Vector2(-1, -1);
}

} // namespace Vorn
