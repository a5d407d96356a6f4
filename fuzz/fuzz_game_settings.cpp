// Settings files of any content: reading never fails unsafely, and every
// list keeps the length its users index by.
#include <cstdint>
#include <cstdlib>

#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"

using namespace Vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static CGameTexts* sTexts = [] {
        auto* aTexts = new CGameTexts();
        aTexts->LoadText(L"200 Aquarium\n201 Glass\n");
        return aTexts;
    }();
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
    return 0;
}
