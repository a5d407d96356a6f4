#pragma once
// The process's command line as one text, the way the program's switches
// are read: the program name, then the arguments separated by blanks, each
// argument that holds a blank in double quotes.
#include <string>
#include <vector>

namespace Vorn::Platform
{

// The program's entry point hands its arguments over here; a process that
// never did (a test program) has a command line without switches.
void SetProcessArguments(int theCount, const char* const* theArguments);
// The command line of this process; empty before SetProcessArguments.
std::string GetProcessCommandLine();
// The path of the running program's file; empty when unknown.
std::string GetProgramFile();
// The arguments joined as above.
std::string JoinCommandLine(const std::vector<std::string>& theArguments);

} // namespace Vorn::Platform
