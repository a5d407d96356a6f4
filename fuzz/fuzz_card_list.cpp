// Card lists of any content ("vhw.dat", "vhwb.dat"): reading them ends, and a
// card is found only when a trimmed, non-empty line of the list occurs in its
// description.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "framework/core/Common.h"
#include "framework/display/D3DTester.h"
#include "ScratchFolder.h"

namespace
{

const std::string& Folder()
{
    static const VornFuzz::ScratchFolder sFolder("vorn-fuzz-cards");
    return sFolder.Path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    std::string aPath = Folder() + "/vhw.dat";
    FILE* aFile = std::fopen(aPath.c_str(), "wb");
    if (aFile == nullptr)
        return 0;
    std::fwrite(theData, 1, theSize, aFile);
    std::fclose(aFile);

    Vorn::D3DTester aTester;
    aTester.mCardListFolder = Folder();
    // The first line of the input as the description: found whenever that
    // line has something besides white space and is short enough to be one
    // line of the reader.
    std::string aText(reinterpret_cast<const char*>(theData), theSize);
    std::string aFirst = aText.substr(0, aText.find('\n'));
    bool aFound = aTester.FindCardInList("vhw.dat", aFirst);
    std::string aTrimmed = Vorn::TrimString(aFirst);
    if (!aTrimmed.empty() && aFirst.size() < 3000 && aFirst.find('\0') == std::string::npos &&
        aFirst.find('\r') == std::string::npos && !aFound)
        abort();
    aTester.IsVideoCardSupported("llvmpipe (LLVM 15.0.6, 256 bits)");
    return 0;
}
