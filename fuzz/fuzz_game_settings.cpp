// Settings files of any content: reading never fails unsafely, and every
// list keeps the length its users index by. The store's visitor points read
// their "person_points" element (and scan the folders it names) and are
// stepped and chosen from.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"
#include "game/store/PersonPoint.h"

using namespace Vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static CGameTexts* sTexts = [] {
        auto* aTexts = new CGameTexts();
        aTexts->LoadText(L"200 Aquarium\n201 Glass\n");
        return aTexts;
    }();
    SetPersonPointsReader(&ReadPersonPoints);
    ResetGameSettings();
    std::unique_ptr<CXmlNode> aRoot = ParseXmlText(reinterpret_cast<const char*>(theData), theSize);
    if (aRoot)
        ReadGameSettings(*aRoot, *sTexts);
    for (const std::string& aName : gPurchaseGroupNames)
        if (FindPurchaseGroup(aName) == nullptr)
            abort();
    for (const auto& [aName, aGroup] : gPurchaseGroups)
        for (const CPurchaseItem& anItem : aGroup.mItems)
            if (anItem.mHeaderText.size() > theSize)
                abort();
    if (gCentralTablePoint != nullptr &&
        std::none_of(gPersonPoints.begin(), gPersonPoints.end(),
                     [](const auto& thePoint) { return thePoint.get() == gCentralTablePoint; }))
        abort();
    for (auto& aPoint : gPersonPoints)
    {
        if (static_cast<int>(aPoint->GetVisitorImages().size()) > CPersonPoint::kMaxVisitorImages)
            abort();
        aPoint->Show(0);
        for (int i = 0; i < 3; i++)
            aPoint->Update();
    }
    CountWantedVisitors();
    PickPersonPoint(true);
    ResetPersonPoints();
    return 0;
}
