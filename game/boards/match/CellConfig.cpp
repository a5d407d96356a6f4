// Cell type files, the per-level type cache and the mirrored cell sheets.
#include "game/boards/match/CellConfig.h"

#include <cstdlib>

#include "framework/app/VornAppBase.h"
#include "framework/core/Random.h"
#include "framework/display/DDImage.h"
#include "framework/graphics/Image.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/XmlNode.h"

namespace Vorn
{

namespace
{

bool ReadFlag(const CXmlNode& theNode, const char* theName, bool theDefault)
{
    CXmlAttribute* anAttribute = theNode.FindAttribute(theName);
    return anAttribute != nullptr ? std::atoi(anAttribute->mValue.c_str()) != 0 : theDefault;
}

} // namespace

CCellConfig ReadCellConfig(const CXmlNode& theRoot)
{
    CCellConfig aConfig;
    if (CXmlAttribute* aName = theRoot.FindAttribute("name"))
        aConfig.name = aName->mValue;
    aConfig.electric = ReadFlag(theRoot, "electric", aConfig.electric);
    aConfig.canMirrored = ReadFlag(theRoot, "can_mirrored", aConfig.canMirrored);
    aConfig.locked = ReadFlag(theRoot, "locked", aConfig.locked);
    aConfig.onChain = ReadFlag(theRoot, "on_chain", aConfig.onChain);
    aConfig.collectPart = ReadFlag(theRoot, "collect_part", aConfig.collectPart);
    aConfig.oxygen = GetXmlFloat(theRoot, "oxygen", aConfig.oxygen);
    return aConfig;
}

CCellConfig LoadCellConfig(const std::string& thePath)
{
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(thePath);
    if (!aRoot)
        return CCellConfig();
    return ReadCellConfig(*aRoot);
}

CCellConfig CCellConfigCache::GetCellConfig(const std::string& thePath)
{
    auto aFound = mConfigs.find(thePath);
    if (aFound != mConfigs.end())
        return aFound->second;
    CCellConfig aConfig = LoadCellConfig(thePath);
    aConfig.file = thePath;
    aConfig.kind = GetTypeId(aConfig.name);
    aConfig.fileId = GetTypeId(thePath);
    mConfigs.emplace(thePath, aConfig);
    return aConfig;
}

int CCellConfigCache::GetTypeId(const std::string& theText)
{
    auto aFound = mIds.find(theText);
    if (aFound != mIds.end())
        return aFound->second;
    int anId = static_cast<int>(mIds.size());
    mIds.emplace(theText, anId);
    return anId;
}

bool DrawCellMirrored(const CCellConfig& theConfig)
{
    return theConfig.canMirrored && RandomFloat(100) > 50;
}

Image* GetCellImage(const std::string& theName, bool isMirrored)
{
    if (isMirrored)
        return GetMirroredCellImage(theName);
    return gAppBase != nullptr ? gAppBase->GetImage("images/cells/" + theName, true) : nullptr;
}

Image* GetMirroredCellImage(const std::string& theName)
{
    if (gAppBase == nullptr)
        return nullptr;
    const std::string aKey = theName + "_mirrored";
    if (Image* aMirrored = gAppBase->GetImage(aKey, false))
        return aMirrored;
    Image* aPlain = gAppBase->GetImage("images/cells/" + theName, true);
    if (aPlain == nullptr)
        return nullptr;
    Image* aCopy = gAppBase->CopyImage(aPlain);
    // A copy keeps the cel grid but not the frame delay: without it the
    // mirrored cells would step at the 0.1 s default, slower than the plain
    // cells of the same sheet.
    aCopy->mFrameDelay = aPlain->mFrameDelay;
    gAppBase->MirrorImage(aCopy);
    gAppBase->RegisterImage(aCopy, aKey);
    return aCopy;
}

} // namespace Vorn
