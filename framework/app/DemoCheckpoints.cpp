// The checkpoint list of a replay in a real window: reading and checking it.
#include "framework/app/DemoCheckpoints.h"

#include <cctype>
#include <climits>
#include <set>
#include <sstream>

#include "platform/os/Files.h"

namespace Vorn
{

namespace
{

// Longest checkpoint name; the error text below spells out the same 64.
constexpr size_t kMaxName = 64;
// The size limit handed to ReadWholeFile for a checkpoint list (1 MiB).
constexpr size_t kMaxListBytes = size_t(1) << 20;

// The cast to unsigned char keeps std::isalnum defined for bytes above 127, which a plain char
// could pass as negative.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-'; }

} // namespace

// On failure theCheckpoints may still hold the lines accepted before the failing one.
bool ParseDemoCheckpoints(const std::string& theText, std::vector<DemoCheckpoint>& theCheckpoints,
                          std::string& theError)
{
    theCheckpoints.clear();
    std::set<std::string> aNames;
    std::istringstream aLines(theText);
    std::string aLine;
    int aNumber = 0;
    while (std::getline(aLines, aLine))
    {
        aNumber++;
        // Drops the carriage return of a line ending in CRLF so the last field does not carry it.
        if (!aLine.empty() && aLine.back() == '\r')
            aLine.pop_back();
        // Blank lines, whitespace-only lines and comments are skipped, but aNumber still counts
        // them, so errors name the line as it stands in the file.
        size_t aFirst = aLine.find_first_not_of(" \t");
        if (aFirst == std::string::npos || aLine[aFirst] == '#')
            continue;
        std::istringstream aFields(aLine);
        long long anUpdate = 0;
        std::string aName;
        std::string aRest;
        std::string aWhere = "line " + std::to_string(aNumber) + ": ";
        // The extra extraction into aRest catches a third field: "812 menu extra" is refused.
        if (!(aFields >> anUpdate >> aName) || (aFields >> aRest))
        {
            theError = aWhere + "expected \"<update> <name>\"";
            return false;
        }
        // The step is read as long long so a value above INT_MAX is refused here before the
        // narrowing to int when the checkpoint is stored.
        if (anUpdate < 1 || anUpdate > INT_MAX)
        {
            theError = aWhere + "the update step must be a positive number";
            return false;
        }
        bool aNameOk = !aName.empty() && aName.size() <= kMaxName;
        for (char c : aName)
            aNameOk &= IsNameChar(c);
        if (!aNameOk)
        {
            theError = aWhere + "a name is 1 to 64 letters, digits, '_' or '-'";
            return false;
        }
        // Strictly rising: "812 a" followed by "812 b" is refused as well as a lower step.
        if (!theCheckpoints.empty() && anUpdate <= theCheckpoints.back().mUpdate)
        {
            theError = aWhere + "the update steps must rise from line to line";
            return false;
        }
        if (!aNames.insert(aName).second)
        {
            theError = aWhere + "the name \"" + aName + "\" is used twice";
            return false;
        }
        theCheckpoints.push_back(DemoCheckpoint{int(anUpdate), aName});
    }
    // A list of only comments and blank lines parses line by line yet is still refused.
    if (theCheckpoints.empty())
    {
        theError = "no checkpoints";
        return false;
    }
    return true;
}

bool ReadDemoCheckpoints(const std::string& thePath, std::vector<DemoCheckpoint>& theCheckpoints,
                         std::string& theError)
{
    std::vector<uint8_t> aBytes;
    if (!Platform::ReadWholeFile(thePath, aBytes, kMaxListBytes))
    {
        theError = "cannot read " + thePath;
        return false;
    }
    if (!ParseDemoCheckpoints(std::string(aBytes.begin(), aBytes.end()), theCheckpoints, theError))
    {
        theError = thePath + ", " + theError;
        return false;
    }
    return true;
}

std::string DemoCheckpointFile(const std::string& theFolder, const std::string& theName, const char* theSuffix)
{
    // For folder "out", name "menu" and suffix ".ready" this gives "out/menu.ready".
    return theFolder + "/" + theName + theSuffix;
}

} // namespace Vorn
