// Profile files of any content: every "user" element reads without harm,
// and what a profile writes reads back into the same file text (unless the
// saver would refuse it as past the bounds).
#include <cstdint>
#include <cstdlib>

#include "game/app/PlayerProfile.h"
#include "game/app/XmlNode.h"

using namespace Vorn;

namespace
{

void Check(bool theCondition)
{
    if (!theCondition)
        abort();
}

std::string Written(const std::vector<std::unique_ptr<CPlayerProfile>>& theProfiles)
{
    CXmlNode aRoot;
    aRoot.mName = "root";
    for (const auto& aProfile : theProfiles)
        aProfile->WriteXml(*aRoot.AddChild("user"));
    return PrintXmlTree(aRoot);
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
    std::unique_ptr<CXmlNode> aRoot = ParseXmlText(reinterpret_cast<const char*>(theData), theSize);
    if (!aRoot)
        return 0;
    std::string aFirst = Written(ReadAll(*aRoot));
    // A written file past the bounds (a name's symbols can grow when written
    // again) is one the saver refuses: there is nothing to read back.
    if (!CheckXmlBounds(aFirst.data(), aFirst.size()).empty())
        return 0;
    std::unique_ptr<CXmlNode> aBack = ParseXmlText(aFirst.data(), aFirst.size());
    Check(aBack != nullptr);
    Check(aBack->GetChildCount() == aRoot->GetChildCount());
    Check(Written(ReadAll(*aBack)) == aFirst);
    return 0;
}
