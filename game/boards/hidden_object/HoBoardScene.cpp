// The hidden-object scene file (background scene, objects to switch off,
// the object list and zones side files, oxygen, what a win leaves behind,
// timed hint messages) and the object list it names.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "framework/core/Common.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

// An integer attribute as atoi reads it, held within the int range.
int ReadInt(const CXmlAttribute& theAttribute)
{
    long aValue = strtol(theAttribute.mValue.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(aValue, INT_MIN, INT_MAX));
}

} // namespace

void CHoBoard::LoadSceneFile()
{
    DebugPrint(L"Loading level %s\r\n", mLevelPath.c_str());
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(mLevelPath);
    if (!aRoot)
        return;
    if (CXmlAttribute* a = aRoot->FindAttribute("chief_dialog_after_win"))
        mChiefDialogAfterWin = a->mValue;
    if (CXmlAttribute* a = aRoot->FindAttribute("letter_text_id_after_win"))
        mLetterTextIdAfterWin = ReadInt(*a);
    if (CXmlAttribute* a = aRoot->FindAttribute("max_oxygen"))
    {
        // A whole number, as atoi reads it; a reserve below 0 is none, and
        // one past what the HUD prints as a whole number is held to it.
        mMaxOxygen = HoldLevelQuantity(static_cast<float>(std::max(0, ReadInt(*a))), 100);
        mOxygen = mMaxOxygen;
    }
    if (CXmlAttribute* a = aRoot->FindAttribute("stats_dialog_text_id"))
        mStatsDialogTextId = ReadInt(*a);
    if (CXmlAttribute* a = aRoot->FindAttribute("stats_dialog_image"); a != nullptr && gAppBase != nullptr)
        mStatsDialogImage = gAppBase->GetImage(a->mValue, true);
    if (CXmlAttribute* a = aRoot->FindAttribute("background"))
        LoadObjects("data/levels/backgrounds/" + a->mValue);
    if (CXmlAttribute* a = aRoot->FindAttribute("objects_to_disable"))
    {
        std::vector<std::string> aNames;
        SplitOnSpaces(a->mValue, aNames);
        // Each name switches off the first object of that name, as FindObject
        // finds it: the scene is indexed once rather than searched per name.
        std::unordered_map<std::string, CDrawableObject*> aFirstByName;
        if (!aNames.empty())
            for (CDrawableObject* anObject : mObjects)
                aFirstByName.emplace(anObject->GetName(), anObject);
        for (const std::string& aName : aNames)
        {
            if (LoadGivesWay())
                return;
            auto aFound = aFirstByName.find(aName);
            if (aFound != aFirstByName.end())
                aFound->second->Disable(true);
        }
    }
    if (LoadGivesWay())
        return;
    std::string aFolder = GetFileFolder(mLevelPath, true);
    if (CXmlAttribute* a = aRoot->FindAttribute("hiden_objects"))
        LoadHiddenObjectList(aFolder + a->mValue);
    if (CXmlAttribute* a = aRoot->FindAttribute("transfert_zones"))
        LoadZones(aFolder + a->mValue);
    if (CXmlNode* aHelp = aRoot->FindChild("Help"))
        LoadHintMessages(aHelp);
}

void CHoBoard::LoadHiddenObjectList(const std::string& thePath)
{
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(thePath);
    if (!aRoot)
        return;
    for (int i = 0; i < aRoot->GetChildCount() && !LoadGivesWay(); i++)
    {
        if (static_cast<int>(mHiddenObjects.size()) >= kMaxHiddenObjectEntries)
            break;
        const CXmlNode& anElement = *aRoot->GetChildAt(i);
        CHiddenObjectEntry anEntry;
        if (CXmlAttribute* aDrawName = anElement.FindAttribute("draw_name");
            aDrawName != nullptr && gAppBase != nullptr)
            anEntry.mDisplayName = gAppBase->GetText(ReadInt(*aDrawName));
        if (CXmlAttribute* aName = anElement.FindAttribute("image_name"))
            anEntry.mNamesToFind.insert(aName->mValue);
        for (int k = 1; k <= kMaxNamesPerEntry; k++)
        {
            char anAttribute[32];
            snprintf(anAttribute, sizeof(anAttribute), "image_name_%i", k);
            CXmlAttribute* aName = anElement.FindAttribute(anAttribute);
            if (aName == nullptr)
                break;
            anEntry.mNamesToFind.insert(aName->mValue);
        }
        mHiddenObjects.push_back(std::move(anEntry));
    }
}

} // namespace Vorn
