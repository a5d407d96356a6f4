// Settings files of any content: the store keeps what it can read, and what it
// writes back reads again whole and unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/SettingsStore.h"

using namespace Vorn::Platform;

namespace
{

void Check(bool theCondition)
{
    if (!theCondition)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    const std::string aText(reinterpret_cast<const char*>(theData), theSize);

    SettingsStore aStore("unused-settings-file");
    const SettingsResult aResult = aStore.Parse(aText);
    Check(aResult == SettingsResult::Ok || aResult == SettingsResult::Corrupt);

    // Whatever was kept is written in a form that reads back exactly.
    const std::string aWritten = aStore.Serialize();
    SettingsStore aCopy("unused-settings-file");
    Check(aCopy.Parse(aWritten) == SettingsResult::Ok);
    Check(aCopy.Serialize() == aWritten);

    // Every kept key and value can be looked up by the names it lists.
    std::vector<std::string> aKeys = {""};
    for (size_t i = 0; i < aKeys.size(); ++i)
    {
        for (const std::string& aSubkey : aStore.GetSubkeyNames(aKeys[i]))
            aKeys.push_back(aKeys[i].empty() ? aSubkey : aKeys[i] + "\\" + aSubkey);
        if (aKeys[i].empty())
            continue;
        Check(aStore.KeyExists(aKeys[i]));
        for (const std::string& aName : aStore.GetValueNames(aKeys[i]))
        {
            uint32_t aType = 0;
            std::vector<uint8_t> aBytes;
            Check(aStore.GetValue(aKeys[i], aName, aType, aBytes) == SettingsResult::Ok);
            Check(aBytes.size() <= SettingsStore::kMaxValueSize);
        }
    }
    return 0;
}
