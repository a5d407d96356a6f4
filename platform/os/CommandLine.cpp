// The process's command line as one text.
#include "platform/os/CommandLine.h"

#include <mutex>
#include <unistd.h>

namespace Vorn::Platform
{

namespace
{
// Guards sCommandLine, which SetProcessArguments writes and GetProcessCommandLine copies out.
std::mutex sLock;
std::string sCommandLine;
} // namespace

std::string JoinCommandLine(const std::vector<std::string>& theArguments)
{
    std::string aLine;
    for (size_t i = 0; i < theArguments.size(); i++)
    {
        const std::string& anArgument = theArguments[i];
        if (i > 0)
            aLine += ' ';
        // Only a blank or a tab brings quotes; an argument holding a double quote is added as it
        // stands, and an empty argument adds nothing but its separating blank.
        if (anArgument.find_first_of(" \t") != std::string::npos)
            aLine += '"' + anArgument + '"';
        else
            aLine += anArgument;
    }
    return aLine;
}

void SetProcessArguments(int theCount, const char* const* theArguments)
{
    std::vector<std::string> anArguments;
    // Stops at theCount, at a null array or at the first null entry, whichever comes first.
    for (int i = 0; i < theCount && theArguments != nullptr && theArguments[i] != nullptr; i++)
        anArguments.emplace_back(theArguments[i]);
    std::lock_guard<std::mutex> aGuard(sLock);
    sCommandLine = JoinCommandLine(anArguments);
}

std::string GetProcessCommandLine()
{
    std::lock_guard<std::mutex> aGuard(sLock);
    return sCommandLine;
}

std::string GetProgramFile()
{
    char aPath[4096];
    // readlink does not terminate the text, so the returned length builds the string.
    ssize_t aLength = readlink("/proc/self/exe", aPath, sizeof(aPath) - 1);
    return aLength > 0 ? std::string(aPath, size_t(aLength)) : std::string();
}

} // namespace Vorn::Platform
