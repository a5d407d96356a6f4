// Cell type files of any content: the root's attributes read into a type, and
// a cache asked for the same text as a path and as a name, without harm.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/app/XmlNode.h"
#include "game/boards/match/CellConfig.h"

using namespace Vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    std::unique_ptr<CXmlNode> aRoot = ParseXmlText(reinterpret_cast<const char*>(theData), theSize);
    if (!aRoot)
        return 0;
    CCellConfig aConfig = ReadCellConfig(*aRoot);
    CCellConfigCache aCache;
    int aKind = aCache.GetTypeId(aConfig.name);
    if (aCache.GetTypeId(aConfig.name) != aKind)
        __builtin_trap();
    // A name that looks like a path of a file that does not exist.
    CCellConfig aMissing = aCache.GetCellConfig("data/cells/" + aConfig.name + "/none.xml");
    if (aMissing.name != "" || aMissing.kind != aCache.GetTypeId(""))
        __builtin_trap();
    return 0;
}
