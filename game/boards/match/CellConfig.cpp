// Cell type files, the per-level type cache and the mirrored cell sheets.
#include "game/boards/match/CellConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "framework/display/DDImage.h"
#include "framework/graphics/Image.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/XmlNode.h"

namespace Vorn
{

namespace
{

// Reads an attribute as a flag. A present attribute is true when its integer value is non-zero, so
// "1" gives true and "0" or non-numeric text gives false, because atoi returns 0 for those; an
// absent attribute keeps theDefault.
bool ReadFlag(const CXmlNode& theNode, const char* theName, bool theDefault)
{
    CXmlAttribute* anAttribute = theNode.FindAttribute(theName);
    return anAttribute != nullptr ? std::atoi(anAttribute->mValue.c_str()) != 0 : theDefault;
}

} // namespace

// Each attribute falls back to the struct's own default, so a root with no attributes gives the
// same config as a missing file.
CCellConfig ReadCellConfig(const CXmlNode& theRoot)
{
    CCellConfig aConfig;
    if (CXmlAttribute* aName = theRoot.FindAttribute("name"))
    {
        aConfig.name = BoundedCellText(aName->mValue);
        // An overlong name comes back empty; the size comparison is what notices the cut. An empty
        // name read from the file has equal sizes and prints nothing.
        if (aConfig.name.size() != aName->mValue.size())
            DebugPrint(L"A cell type name of %u bytes is longer than any picture path: read as none\r\n",
                       static_cast<unsigned>(aName->mValue.size()));
    }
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
    // A missing or unparsable file still gets its kind and fileId from the cache, both taken from
    // the empty name and the path.
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(thePath);
    if (!aRoot)
        return CCellConfig();
    return ReadCellConfig(*aRoot);
}

CCellConfig CCellConfigCache::GetCellConfig(const std::string& theAskedPath)
{
    // A path longer than any names no file: it is the empty path's type.
    static const std::string kNoPath;
    // Binding to the static empty string makes every overlong path share one cache entry and one
    // id.
    const std::string& thePath = theAskedPath.size() > kMaxCellTextLength ? kNoPath : theAskedPath;
    auto aFound = mConfigs.find(thePath);
    if (aFound != mConfigs.end())
        return aFound->second;
    CCellConfig aConfig = LoadCellConfig(thePath);
    aConfig.file = thePath;
    // On a miss the name is numbered before the path. For a first file "a.xml" named "fish",
    // "fish" gets 0 and "a.xml" gets 1; a name already seen keeps its old id.
    aConfig.kind = GetTypeId(aConfig.name);
    aConfig.fileId = GetTypeId(thePath);
    // The stored entry already holds its ids, so later calls return copies of it and never read
    // the file again.
    mConfigs.emplace(thePath, aConfig);
    return aConfig;
}

int CCellConfigCache::GetTypeId(const std::string& theText)
{
    auto aFound = mIds.find(theText);
    if (aFound != mIds.end())
        return aFound->second;
    // The id is the map size before insertion, so n distinct texts get the dense ids 0 to n-1.
    int anId = static_cast<int>(mIds.size());
    mIds.emplace(theText, anId);
    return anId;
}

std::string BoundedCellText(const std::string& theText)
{
    return theText.size() > kMaxCellTextLength ? std::string() : theText;
}

float HoldCellWeight(float theWeight)
{
    // NaN fails every comparison, so the isfinite test is what sends it to 0 along with infinities
    // and negatives.
    if (!std::isfinite(theWeight) || theWeight < 0)
        return 0;
    return std::min(theWeight, kMaxCellWeight);
}

void AddCellTypeWeight(CellTypeWeights& theWeights, const std::string& thePath, float theWeight)
{
    theWeights.emplace_back(BoundedCellText(thePath), HoldCellWeight(theWeight));
}

void EvenOutZeroWeights(CellTypeWeights& theWeights)
{
    // An empty list stays empty, and one positive weight leaves every entry unchanged.
    for (const auto& anEntry : theWeights)
        if (anEntry.second > 0)
            return;
    for (auto& anEntry : theWeights)
        anEntry.second = 1;
}

std::string DrawCellType(CWeightedList& theList, const CellTypeWeights& theWeights,
                         const std::function<bool(const std::string&)>& isFull, int theMaxDraws)
{
    // Which types are at their limits, asked once per path.
    std::map<std::string, bool> aFull;
    // aTotal sums every weight, zeros included; aFreeWeight sums only positive entries whose type
    // is not full. The aFull map asks isFull once per distinct path.
    double aTotal = 0;
    double aFreeWeight = 0;
    for (const auto& anEntry : theWeights)
    {
        aTotal += anEntry.second;
        if (!(anEntry.second > 0))
            continue;
        auto aKnown = aFull.find(anEntry.first);
        if (aKnown == aFull.end())
            aKnown = aFull.emplace(anEntry.first, isFull(anEntry.first)).first;
        if (!aKnown->second)
            aFreeWeight += anEntry.second;
    }
    // The first draw is always made, so theList is picked from once even when every weighted type
    // is full.
    std::string aPath = theList.Pick();
    if (aFreeWeight <= 0)
        return aPath;
    auto IsFull = [&](const std::string& thePath) {
        auto aKnown = aFull.find(thePath);
        if (aKnown == aFull.end())
            aKnown = aFull.emplace(thePath, isFull(thePath)).first;
        return aKnown->second;
    };
    // With a=1 (full) and b=3, the free weight is 3, at least half of 4, so up to theMaxDraws-1
    // redraws follow and a full type may still come out after the last one. With a=3 (full) and
    // b=1, one checked draw is made, then a draw among b alone.
    if (aFreeWeight >= 0.5 * aTotal)
    {
        // Each draw finds a free type with a chance of one half or more.
        for (int aDraw = 1; aDraw < theMaxDraws && IsFull(aPath); aDraw++)
            aPath = theList.Pick();
        return aPath;
    }
    if (!IsFull(aPath))
        return aPath;
    // Only positive, non-full entries go in; because aFreeWeight > 0, at least one does.
    CWeightedList aFreeTypes;
    for (const auto& anEntry : theWeights)
        if (anEntry.second > 0 && !IsFull(anEntry.first))
            aFreeTypes.Add(anEntry.first, anEntry.second);
    return aFreeTypes.Pick();
}

bool DrawCellMirrored(const CCellConfig& theConfig)
{
    return theConfig.canMirrored && RandomFloat(100) > 50;
}

Image* GetCellImage(const std::string& theName, bool isMirrored)
{
    if (isMirrored)
        return GetMirroredCellImage(theName);
    // Without an app object there is no image cache, and the result is null.
    return gAppBase != nullptr ? gAppBase->GetImage("images/cells/" + theName, true) : nullptr;
}

Image* GetMirroredCellImage(const std::string& theName)
{
    if (gAppBase == nullptr)
        return nullptr;
    // The key is not under "images/cells/", so it cannot collide with the plain sheet's name.
    const std::string aKey = theName + "_mirrored";
    // The registered copy is looked up first, so each name is copied and mirrored only once.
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
    // The copy is mirrored, not the plain sheet, so unmirrored cells of the same name keep their
    // picture.
    gAppBase->MirrorImage(aCopy);
    gAppBase->RegisterImage(aCopy, aKey);
    return aCopy;
}

} // namespace Vorn
