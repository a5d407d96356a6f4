// paktool: builds, lists and extracts archives in the "main.pak" format.
//
//   paktool create <archive> <folder>    every file below the folder, named
//                                         by its path relative to the folder
//   paktool list <archive>               name, size and time of each entry
//   paktool extract <archive> <folder>   writes each entry below the folder;
//                                         never through a symbolic link found there
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "framework/core/PakInterface.h"
#include "framework/core/PakWriter.h"
#include "platform/os/Files.h"

using namespace Vorn;

namespace
{

// Prints the synopsis and returns 2. main passes this on as the exit status for every argument
// list it does not accept, while archive failures use 1.
int Usage()
{
    fprintf(stderr,
            "usage: paktool create <archive> <folder>\n"
            "       paktool list <archive>\n"
            "       paktool extract <archive> <folder>\n");
    return 2;
}

// Maps the archive and parses its directory into theDirectory. The caller must keep theFile alive
// while it uses the entries, because Extract copies entry bytes straight out of the mapping.
// Either failure prints a message and returns false.
bool OpenArchive(const std::string& thePath, Platform::MappedFile& theFile, PakDirectory& theDirectory)
{
    if (!theFile.Open(thePath))
    {
        fprintf(stderr, "paktool: cannot open \"%s\"\n", thePath.c_str());
        return false;
    }
    PakDirectoryResult aResult = ParsePakDirectory(theFile.GetData(), theFile.GetSize(), theDirectory);
    if (aResult != PakDirectoryResult::Ok)
    {
        fprintf(stderr, "paktool: \"%s\": %s\n", thePath.c_str(), DescribePakDirectoryResult(aResult, theDirectory).c_str());
        return false;
    }
    return true;
}

// The relative output path of a stored name, or "" when the name would leave
// the output folder (absolute, "..", or empty).
std::string SafeRelativePath(const std::string& theName)
{
    std::string aResult;
    std::string aPart;
    bool aFirst = true;
    // Runs one position past the end and treats that position as a separator, so the last part is
    // handled like the others. For "a//./b\c" the parts are a, b and c, while the empty and "."
    // parts are dropped, giving "a/b/c". A name whose parts are all dropped, such as "./", also
    // gives "".
    for (size_t i = 0; i <= theName.size(); ++i)
    {
        char c = i < theName.size() ? theName[i] : '\\';
        if (c == '\\' || c == '/')
        {
            if (aPart.empty())
            {
                // An empty part at the very start means the name begins with a slash or backslash.
                // Later empty parts come from doubled separators and are skipped.
                if (aFirst)
                    return "";      // absolute
                continue;
            }
            if (aPart == "..")
                return "";
            if (aPart != ".")
                aResult += (aResult.empty() ? "" : "/") + aPart;
            aPart.clear();
            aFirst = false;
            continue;
        }
        if (c == 0)
            return "";
        aPart += c;
    }
    return aResult;
}

int Create(const std::string& theArchive, const std::string& theFolder)
{
    PakWriter aWriter;
    // Write runs only after AddFolder succeeds. GetError reports whichever step failed.
    if (!aWriter.AddFolder(theFolder) || !aWriter.Write(theArchive))
    {
        fprintf(stderr, "paktool: %s\n", aWriter.GetError().c_str());
        return 1;
    }
    printf("%zu entries written to %s\n", aWriter.GetEntries().size(), theArchive.c_str());
    return 0;
}

int List(const std::string& theArchive)
{
    Platform::MappedFile aFile;
    PakDirectory aDirectory;
    if (!OpenArchive(theArchive, aFile, aDirectory))
        return 1;
    for (const PakDirectoryEntry& anEntry : aDirectory.mEntries)
    {
        // An entry with a zero time prints "-" instead of a date. Other times are shown in UTC
        // through gmtime_r.
        time_t aTime = time_t(Platform::FileTimeToUnixTime(anEntry.mFileTime));
        char aDate[32] = "-";
        if (anEntry.mFileTime != 0)
        {
            tm aTm;
            gmtime_r(&aTime, &aTm);
            strftime(aDate, sizeof(aDate), "%Y-%m-%d %H:%M:%S", &aTm);
        }
        printf("%10u  %s  %s\n", anEntry.mSize, aDate, anEntry.mName.c_str());
    }
    return 0;
}

int Extract(const std::string& theArchive, const std::string& theFolder)
{
    Platform::MappedFile aFile;
    PakDirectory aDirectory;
    if (!OpenArchive(theArchive, aFile, aDirectory))
        return 1;
    // Each bad entry is counted and skipped. The remaining entries are still extracted, but any
    // failure makes the exit status 1.
    int aFailures = 0;
    for (const PakDirectoryEntry& anEntry : aDirectory.mEntries)
    {
        std::string aRelative = SafeRelativePath(anEntry.mName);
        if (aRelative.empty())
        {
            fprintf(stderr, "paktool: skipping unsafe name \"%s\"\n", anEntry.mName.c_str());
            ++aFailures;
            continue;
        }
        // A link already in the folder would take the write elsewhere.
        if (Platform::PathPassesThroughLink(theFolder, aRelative))
        {
            fprintf(stderr, "paktool: refusing to write \"%s\" through a symbolic link\n", aRelative.c_str());
            ++aFailures;
            continue;
        }
        std::string aPath = theFolder + "/" + aRelative;
        // aPath always contains the slash added just above, so rfind finds it and the entry's
        // parent folders are created before the write.
        size_t aSlash = aPath.rfind('/');
        Platform::CreateFolders(aPath.substr(0, aSlash));
        // Copies the entry's bytes out of the mapping, then XORs each byte with kPakScrambleByte.
        // Applying the same XOR twice restores the original byte.
        std::vector<uint8_t> aData(aFile.GetData() + anEntry.mStart, aFile.GetData() + anEntry.mStart + anEntry.mSize);
        for (uint8_t& b : aData)
            b ^= kPakScrambleByte;
        if (!Platform::WriteFileAtomically(aPath, aData.data(), aData.size()))
        {
            fprintf(stderr, "paktool: cannot write \"%s\"\n", aPath.c_str());
            ++aFailures;
        }
    }
    return aFailures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Each command needs its exact argument count. A known command with too few or too many
    // arguments also ends in Usage.
    if (argc < 2)
        return Usage();
    std::string aCommand = argv[1];
    if (aCommand == "create" && argc == 4)
        return Create(argv[2], argv[3]);
    if (aCommand == "list" && argc == 3)
        return List(argv[2]);
    if (aCommand == "extract" && argc == 4)
        return Extract(argv[2], argv[3]);
    return Usage();
}
