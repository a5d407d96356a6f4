// Profile files of any content: every "user" element reads without harm,
// and what a profile writes reads back into the same file text (unless the
// saver would refuse it as past the bounds, which the game's reader refuses
// as it reads).
#include <cstdint>
#include <cstdlib>

#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/app/XmlNode.h"

using namespace Vorn;

namespace
{

void Check(bool theCondition)
{
    if (!theCondition)
        abort();
}

// The file the profiles save as; empty when the saver would refuse it.
std::string Written(const std::vector<std::unique_ptr<CPlayerProfile>>& theProfiles)
{
    CXmlNode aRoot;
    aRoot.mName = "root";
    for (const auto& aProfile : theProfiles)
        aProfile->WriteXml(*aRoot.AddChild("user"));
    std::string aText;
    PrintXmlTreeInBounds(aRoot, aText, CUserManager::kFileBounds);
    return aText;
}

std::vector<std::unique_ptr<CPlayerProfile>> ReadAll(const CXmlNode& theRoot)
{
    std::vector<std::unique_ptr<CPlayerProfile>> aProfiles;
    for (int i = 0; i < theRoot.GetChildCount(); i++)
    {
        aProfiles.push_back(std::make_unique<CPlayerProfile>(nullptr));
        aProfiles.back()->ReadXml(*theRoot.GetChildAt(i));
    }
    return aProfiles;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    const CXmlBounds& aBounds = CUserManager::kFileBounds;
    std::unique_ptr<CXmlNode> aRoot = ParseXmlText(reinterpret_cast<const char*>(theData), theSize, nullptr, aBounds);
    if (!aRoot)
        return 0;
    // No count of players: the node bound alone holds how many the file names.
    Check(aRoot->GetChildCount() < aBounds.mNodes);
    std::string aFirst = Written(ReadAll(*aRoot));
    // A written file past the bounds (a name's symbols can grow when written
    // again, a terse entry is spelled out) is one the reader refuses.
    if (aFirst.empty())
        return 0;
    std::unique_ptr<CXmlNode> aBack = ParseXmlText(aFirst.data(), aFirst.size(), nullptr, aBounds);
    Check(aBack != nullptr);
    Check(aBack->GetChildCount() == aRoot->GetChildCount());
    Check(Written(ReadAll(*aBack)) == aFirst);
    return 0;
}
