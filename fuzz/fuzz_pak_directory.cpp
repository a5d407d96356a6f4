// Archive images of any content: the directory reader must accept or refuse
// them without reading outside the file, and every record of an accepted
// archive must read back within its bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/core/PakInterface.h"
#include "platform/os/Files.h"

using namespace Vorn;

namespace
{

std::string gArchivePath;

void RemoveArchive()
{
    if (!gArchivePath.empty())
        unlink(gArchivePath.c_str());
}

const std::string& ArchivePath()
{
    if (gArchivePath.empty())
    {
        char aTemplate[] = "/tmp/vorn-fuzz-pak-XXXXXX";
        int aFd = mkstemp(aTemplate);
        if (aFd < 0)
            abort();
        close(aFd);
        gArchivePath = aTemplate;
        atexit(RemoveArchive);
    }
    return gArchivePath;
}

void Check(bool theCondition)
{
    if (!theCondition)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    PakDirectory aDirectory;
    const PakDirectoryResult aResult = ParsePakDirectory(theData, theSize, aDirectory);
    if (aResult == PakDirectoryResult::Ok)
    {
        Check(aDirectory.mDirectoryLength <= theSize);
        for (const PakDirectoryEntry& anEntry : aDirectory.mEntries)
        {
            Check(anEntry.mStart >= aDirectory.mDirectoryLength);
            Check(anEntry.mStart + anEntry.mSize <= theSize);
        }
    }

    // The same bytes as a file, through the archive reader.
    {
        FILE* aFile = fopen(ArchivePath().c_str(), "wb");
        if (!aFile)
            return 0;
        fwrite(theData, 1, theSize, aFile);
        fclose(aFile);
    }
    PakInterface aPak;
    const bool anAdded = aPak.AddArchive(ArchivePath());
    Check(anAdded == (aResult == PakDirectoryResult::Ok && theSize <= 0x7FFFFFFF));
    if (!anAdded)
        return 0;
    for (const auto& [aKey, aRecord] : aPak.GetRecords())
    {
        Check(aRecord.mStartPos >= 0 && aRecord.mSize >= 0 && uint64_t(aRecord.mStartPos) + aRecord.mSize <= theSize);
        PakFileHandle* aHandle = aPak.OpenFile(aKey, "rb");
        if (!aHandle)
            continue;   // keys that do not normalise to themselves open from the disk
        // The key may normalise to another record's key (a name "\0" looks
        // up as ""): check against the record actually opened.
        const PakRecord* anOpened = aHandle->mRecord;
        uint8_t aChunk[61];
        size_t aTotal = 0;
        while (size_t aRead = aPak.Read(aChunk, 3, sizeof(aChunk) / 3, aHandle))
            aTotal += aRead * 3;
        Check(!anOpened || aTotal <= size_t(anOpened->mSize));
        aPak.Seek(aHandle, -7, SEEK_END);
        char aLine[17];
        while (aPak.ReadLine(aLine, sizeof(aLine), aHandle))
        {
        }
        aPak.Seek(aHandle, 0, SEEK_SET);
        for (int i = 0; i < 64 && aPak.GetChar(aHandle) != -1; ++i)
            aPak.UngetChar('x', aHandle), aPak.GetChar(aHandle);
        Check(!anOpened || (aPak.Tell(aHandle) >= 0 && aPak.Tell(aHandle) <= anOpened->mSize));
        aPak.CloseFile(aHandle);
    }
    FindData aFind;
    FindHandle aSearch = aPak.FindFirst("*", &aFind);
    for (int i = 0; aSearch != kInvalidFindHandle && i < 10000 && aPak.FindNext(aSearch, &aFind); ++i)
    {
    }
    if (aSearch != kInvalidFindHandle)
        aPak.FindClose(aSearch);
    return 0;
}
