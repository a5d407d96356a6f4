/*
 * Collects entries in memory through AddFile, AddDiskFile and AddFolder, then Build lays out the
 * archive image in one pass: header, directory in entry order, end entry, then every entry's data
 * back to back in the same order. Every byte is scrambled as it is appended, so the image is ready
 * to store as it is. Write builds the image and saves it. mError keeps the message of the last
 * failure, and Clear empties it along with the entries.
 */
#include "framework/core/PakWriter.h"

#include <algorithm>
#include <limits>

#include "framework/core/PakInterface.h"

namespace Vorn
{

namespace
{

// Every byte of the image goes through here, so the header and the directory are scrambled just
// like the data.
void PutByte(std::vector<uint8_t>& theImage, uint8_t theByte) { theImage.push_back(theByte ^ kPakScrambleByte); }

void PutU32(std::vector<uint8_t>& theImage, uint32_t theValue)
{
    // Low byte first, as the format needs: 0x12345678 is stored as 78 56 34 12 before scrambling.
    for (int i = 0; i < 4; ++i)
        PutByte(theImage, uint8_t(theValue >> (8 * i)));
}

} // namespace

void PakWriter::Clear()
{
    mEntries.clear();
    mError.clear();
}

bool PakWriter::AddFile(const std::string& theName, const std::vector<uint8_t>& theData, Platform::FileTime theTime)
{
    // The name length takes one byte in a directory entry, so 255 is the longest name that can be
    // stored.
    if (theName.empty() || theName.size() > 255)
    {
        mError = "bad entry name: \"" + theName + "\"";
        return false;
    }
    // The reader keeps sizes and offsets in int32_t, so larger data could not be addressed.
    if (theData.size() > size_t(std::numeric_limits<int32_t>::max()))
    {
        mError = "entry too large: \"" + theName + "\"";
        return false;
    }
    Entry anEntry;
    anEntry.mName = theName;
    // Stored names separate folders with "\", and the reader builds its keys from that form.
    std::replace(anEntry.mName.begin(), anEntry.mName.end(), '/', '\\');
    anEntry.mData = theData;
    anEntry.mFileTime = theTime;
    mEntries.push_back(std::move(anEntry));
    return true;
}

bool PakWriter::AddFile(const std::string& theName, const std::string& theData, Platform::FileTime theTime)
{
    return AddFile(theName, std::vector<uint8_t>(theData.begin(), theData.end()), theTime);
}

bool PakWriter::AddDiskFile(const std::string& theDiskPath, const std::string& theName)
{
    std::vector<uint8_t> aData;
    // The size limit is the same int32_t maximum that AddFile enforces.
    if (!Platform::ReadWholeFile(theDiskPath, aData, size_t(std::numeric_limits<int32_t>::max())))
    {
        mError = "cannot read \"" + theDiskPath + "\"";
        return false;
    }
    return AddFile(theName, aData, Platform::GetFileWriteTime(theDiskPath));
}

bool PakWriter::AddFolder(const std::string& theFolder, const std::string& thePrefix)
{
    Platform::FindData aData;
    Platform::FindHandle aSearch = Platform::FindFirstFile(theFolder + "/*", &aData);
    if (aSearch == Platform::kInvalidFindHandle)
    {
        // A folder that exists but yields no search result has nothing to add, so this is not an
        // error.
        if (Platform::FolderExists(theFolder))
            return true;    // an empty folder
        mError = "cannot read folder \"" + theFolder + "\"";
        return false;
    }
    std::vector<std::pair<std::string, bool>> aNames;
    do
        aNames.emplace_back(aData.mFileName, (aData.mFileAttributes & Platform::kFileAttributeDirectory) != 0);
    while (Platform::FindNextFile(aSearch, &aData));
    // The names are gathered before the loop below recurses, so only one search handle is open at
    // a time.
    Platform::FindClose(aSearch);
    // Sorting by name, then by the folder flag, keeps the archive order independent of the order
    // the system lists entries in.
    std::sort(aNames.begin(), aNames.end());

    for (const auto& [aName, aFolder] : aNames)
    {
        const std::string aPath = theFolder + "/" + aName;
        // Top-level names get no prefix, so a stored name never starts with "\".
        const std::string aStored = thePrefix.empty() ? aName : thePrefix + "\\" + aName;
        if (aFolder ? !AddFolder(aPath, aStored) : !AddDiskFile(aPath, aStored))
            return false;
    }
    return true;
}

bool PakWriter::Build(std::vector<uint8_t>& theImage) const
{
    std::vector<uint8_t> anImage;
    PutU32(anImage, kPakMagic);
    PutU32(anImage, kPakVersion);
    uint64_t aTotal = 0;
    for (const Entry& anEntry : mEntries)
    {
        // Flags 0 mark an ordinary entry; only the end entry below carries 0x80.
        PutByte(anImage, 0);
        PutByte(anImage, uint8_t(anEntry.mName.size()));
        for (char c : anEntry.mName)
            PutByte(anImage, uint8_t(c));
        PutU32(anImage, uint32_t(anEntry.mData.size()));
        // The 64-bit file time is stored as its low 32 bits, then its high 32 bits.
        PutU32(anImage, uint32_t(anEntry.mFileTime));
        PutU32(anImage, uint32_t(anEntry.mFileTime >> 32));
        aTotal += anEntry.mData.size();
    }
    PutByte(anImage, 0x80);
    // The whole image, directory plus data, must stay within the reader's int32_t offsets. The
    // check comes before any data is copied, so an oversized archive fails without allocating.
    if (anImage.size() + aTotal > uint64_t(std::numeric_limits<int32_t>::max()))
        return false;
    anImage.reserve(size_t(anImage.size() + aTotal));
    for (const Entry& anEntry : mEntries)
        for (uint8_t b : anEntry.mData)
            PutByte(anImage, b);
    // theImage is replaced only on success; on failure it keeps its old contents.
    theImage = std::move(anImage);
    return true;
}

bool PakWriter::Write(const std::string& thePath)
{
    std::vector<uint8_t> anImage;
    if (!Build(anImage))
    {
        mError = "archive too large";
        return false;
    }
    if (!Platform::WriteFileAtomically(thePath, anImage.data(), anImage.size()))
    {
        mError = "cannot write \"" + thePath + "\"";
        return false;
    }
    return true;
}

} // namespace Vorn
