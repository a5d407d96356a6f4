// Checkpoint lists of any content: either refused with an error or a list of
// rising steps whose names are safe as file names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/app/DemoCheckpoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Vorn::DemoCheckpoint> aList;
    std::string anError;
    bool anOk = Vorn::ParseDemoCheckpoints(std::string(reinterpret_cast<const char*>(data), size), aList, anError);
    if (!anOk && anError.empty())
        abort();
    if (!anOk)
        return 0;
    if (aList.empty())
        abort();
    for (size_t i = 0; i < aList.size(); i++)
    {
        if (aList[i].mUpdate < 1 || (i > 0 && aList[i].mUpdate <= aList[i - 1].mUpdate))
            abort();
        const std::string& aName = aList[i].mName;
        if (aName.empty() || aName.size() > 64 || aName.find_first_of("/.\\ \t\r\n") != std::string::npos)
            abort();
    }
    return 0;
}
