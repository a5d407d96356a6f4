#include "framework/core/PakInterface.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <limits>

#include "framework/core/Buffer.h"
#include "framework/core/Common.h"

namespace Vorn
{

namespace
{

// The published interface. A plain process global: nothing outside the
// process can reach it or plant one.
std::atomic<PakInterface*> gSharedPakInterface{nullptr};

bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t aLength = strlen(b);
    if (a.size() != aLength)
        return false;
    for (size_t i = 0; i < aLength; ++i)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsReadMode(const std::string& theMode)
{
    return EqualsNoCase(theMode, "r") || EqualsNoCase(theMode, "rb") || EqualsNoCase(theMode, "rt");
}

PakFileHandle* OpenDiskFile(const std::string& thePath, const char* theMode)
{
    FILE* aFile = Platform::OpenFile(thePath, theMode);
    if (!aFile)
        return nullptr;
    auto* aHandle = new PakFileHandle;
    aHandle->mFile = aFile;
    return aHandle;
}

// Reads descrambled values out of an archive image without passing its end.
class DirectoryReader
{
public:
    DirectoryReader(const uint8_t* theData, uint64_t theSize) : mData(theData), mSize(theSize) {}

    bool Read(void* theDest, uint64_t theLength)
    {
        if (theLength > mSize - mPos)
            return false;
        auto* aDest = static_cast<uint8_t*>(theDest);
        for (uint64_t i = 0; i < theLength; ++i)
            aDest[i] = mData[mPos + i] ^ kPakScrambleByte;
        mPos += theLength;
        return true;
    }

    bool ReadU32(uint32_t& theValue)
    {
        uint8_t b[4];
        if (!Read(b, 4))
            return false;
        theValue = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        return true;
    }

    uint64_t GetPos() const { return mPos; }
    bool AtEnd() const { return mPos >= mSize; }

private:
    const uint8_t* mData;
    uint64_t mSize;
    uint64_t mPos = 0;
};

} // namespace

PakInterface* gPakInterface = new PakInterface();

// ---------------------------------------------------------------------------

PakDirectoryResult ParsePakDirectory(const uint8_t* theData, uint64_t theSize, PakDirectory& theDirectory)
{
    theDirectory = PakDirectory();
    if (!theData)
        theSize = 0;
    DirectoryReader aReader(theData, theSize);
    uint32_t aMagic = 0;
    uint32_t aVersion = 0;
    if (!aReader.ReadU32(aMagic) || aMagic != kPakMagic)
        return PakDirectoryResult::BadMagic;
    if (!aReader.ReadU32(aVersion))
        return PakDirectoryResult::Truncated;
    if (aVersion != kPakVersion)
        return PakDirectoryResult::BadVersion;

    uint64_t anOffset = 0;
    for (;;)
    {
        uint8_t aFlags = 0;
        if (!aReader.Read(&aFlags, 1) || (aFlags & 0x80))
            break;
        uint8_t aNameLength = 0;
        char aName[256];
        uint32_t aSize = 0;
        uint32_t aTimeLow = 0;
        uint32_t aTimeHigh = 0;
        if (!aReader.Read(&aNameLength, 1) || !aReader.Read(aName, aNameLength) || !aReader.ReadU32(aSize) ||
            !aReader.ReadU32(aTimeLow) || !aReader.ReadU32(aTimeHigh))
            return PakDirectoryResult::Truncated;
        PakDirectoryEntry anEntry;
        anEntry.mName.assign(aName, aNameLength);
        anEntry.mSize = aSize;
        anEntry.mFileTime = (uint64_t(aTimeHigh) << 32) | aTimeLow;
        anEntry.mStart = anOffset;
        anOffset += aSize;
        // Every entry's data must lie inside the file; the running offset
        // stays far below overflow because each step adds at most 2^32.
        if (anOffset > theSize)
            return PakDirectoryResult::OutOfBounds;
        theDirectory.mEntries.push_back(std::move(anEntry));
    }
    theDirectory.mDirectoryLength = aReader.GetPos();
    for (PakDirectoryEntry& anEntry : theDirectory.mEntries)
    {
        anEntry.mStart += theDirectory.mDirectoryLength;
        if (anEntry.mStart > theSize || anEntry.mSize > theSize - anEntry.mStart)
            return PakDirectoryResult::OutOfBounds;
    }
    return PakDirectoryResult::Ok;
}

// ---------------------------------------------------------------------------

PakInterface::PakInterface()
{
    PakInterface* anEmpty = nullptr;
    gSharedPakInterface.compare_exchange_strong(anEmpty, this);
}

PakInterface::~PakInterface()
{
    // Unpublish, so the file functions go to the disk instead of a dead object.
    PakInterface* aSelf = this;
    gSharedPakInterface.compare_exchange_strong(aSelf, nullptr);
}

bool PakInterface::AddArchive(const std::string& thePath)
{
    auto anArchive = std::make_unique<PakArchive>();
    anArchive->mPath = thePath;
    if (!anArchive->mMapping.Open(thePath))
        return false;
    const uint64_t aFileSize = anArchive->mMapping.GetSize();
    // Record positions and sizes are 32-bit.
    if (aFileSize > uint64_t(std::numeric_limits<int32_t>::max()))
        return false;

    PakDirectory aDirectory;
    if (ParsePakDirectory(anArchive->GetData(), aFileSize, aDirectory) != PakDirectoryResult::Ok)
        return false;

    PakArchive* anArchivePtr = anArchive.get();
    mPakCollectionList.push_back(std::move(anArchive));

    // The archive itself, read descrambled under its own name.
    PakRecord& aSelf = mPakRecordMap[NormalizePath(thePath)];
    aSelf = PakRecord();
    aSelf.mArchive = anArchivePtr;
    aSelf.mFileName = thePath;
    aSelf.mFileTime = Platform::GetFileWriteTime(thePath);
    aSelf.mStartPos = 0;
    aSelf.mSize = int32_t(aFileSize);

    for (const PakDirectoryEntry& anEntry : aDirectory.mEntries)
    {
        PakRecord& aRecord = mPakRecordMap[StringToUpper(anEntry.mName)];
        aRecord.mArchive = anArchivePtr;
        aRecord.mFileName = anEntry.mName;
        aRecord.mFileTime = anEntry.mFileTime;
        aRecord.mStartPos = int32_t(anEntry.mStart);
        aRecord.mSize = int32_t(anEntry.mSize);
    }
    return true;
}

std::string PakInterface::NormalizePath(const std::string& thePath)
{
    size_t aStart = 0;
    if (!thePath.empty() && (thePath[0] == '/' || thePath[0] == '\\'))
    {
        // An absolute path inside the current folder becomes relative to it.
        std::string aFolder = Platform::GetCurrentFolder();
        if (!aFolder.empty() && aFolder != "/")
        {
            aFolder += '/';
            if (thePath.size() >= aFolder.size())
            {
                bool aSame = true;
                for (size_t i = 0; i < aFolder.size() && aSame; ++i)
                {
                    char a = thePath[i] == '\\' ? '/' : thePath[i];
                    aSame = tolower(static_cast<unsigned char>(a)) == tolower(static_cast<unsigned char>(aFolder[i]));
                }
                if (aSame)
                    aStart = aFolder.size();
            }
        }
    }

    std::string anOut;
    anOut.reserve(thePath.size() - aStart);
    bool anAfterSeparator = false;
    for (size_t i = aStart; i < thePath.size(); ++i)
    {
        const char c = thePath[i];
        if (c == 0)
            break;
        if (c == '/' || c == '\\')
        {
            if (!anAfterSeparator)
                anOut += '\\';
            anAfterSeparator = true;
        }
        else if (c == '.' && anAfterSeparator && i + 1 < thePath.size() && thePath[i + 1] == '.')
        {
            // "X\.." removes X: go back over the separator just written, then
            // to just after the previous separator (a leading one stays).
            if (!anOut.empty())
                anOut.pop_back();
            size_t aPrevious = anOut.rfind('\\');
            anOut.resize(aPrevious == std::string::npos ? 0 : aPrevious + 1);
            ++i;
        }
        else
        {
            anOut += char(toupper(static_cast<unsigned char>(c)));
            anAfterSeparator = false;
        }
    }
    return anOut;
}

const PakRecord* PakInterface::FindRecord(const std::string& thePath) const
{
    auto anIt = mPakRecordMap.find(NormalizePath(thePath));
    return anIt == mPakRecordMap.end() ? nullptr : &anIt->second;
}

PakFileHandle* PakInterface::OpenFileWide(const std::wstring& thePath, const std::wstring& theMode)
{
    return OpenDiskFile(WStringToString(thePath), WStringToString(theMode).c_str());
}

PakFileHandle* PakInterface::OpenFile(const std::string& thePath, const std::string& theMode)
{
    if (IsReadMode(theMode))
    {
        auto anIt = mPakRecordMap.find(NormalizePath(thePath));
        if (anIt != mPakRecordMap.end())
        {
            auto* aHandle = new PakFileHandle;
            aHandle->mRecord = &anIt->second;
            return aHandle;
        }
    }
    return OpenDiskFile(thePath, theMode.c_str());
}

int PakInterface::CloseFile(PakFileHandle* theFile)
{
    if (!theFile)
        return -1;
    int aResult = 0;
    if (theFile->mFile)
        aResult = fclose(theFile->mFile);
    delete theFile;
    return aResult;
}

int PakInterface::Seek(PakFileHandle* theFile, int32_t theOffset, int theOrigin)
{
    if (!theFile)
        return -1;
    if (!theFile->mRecord)
        return theFile->mFile ? fseek(theFile->mFile, theOffset, theOrigin) : -1;
    int64_t aPos = theFile->mPos;
    if (theOrigin == SEEK_SET)
        aPos = theOffset;
    else if (theOrigin == SEEK_CUR)
        aPos += theOffset;
    else if (theOrigin == SEEK_END)
        aPos = int64_t(theFile->mRecord->mSize) + theOffset;
    theFile->mPos = int32_t(std::clamp<int64_t>(aPos, 0, theFile->mRecord->mSize));
    return 0;
}

int PakInterface::Tell(PakFileHandle* theFile)
{
    if (!theFile)
        return -1;
    if (!theFile->mRecord)
        return theFile->mFile ? int(ftell(theFile->mFile)) : -1;
    return theFile->mPos;
}

size_t PakInterface::Read(void* theBuffer, size_t theElementSize, size_t theCount, PakFileHandle* theFile)
{
    if (!theFile || !theBuffer)
        return 0;
    if (!theFile->mRecord)
        return theFile->mFile ? fread(theBuffer, theElementSize, theCount, theFile->mFile) : 0;
    if (theElementSize == 0 || theCount == 0)
        return 0;
    const PakRecord& aRecord = *theFile->mRecord;
    const uint64_t aLeft = uint64_t(std::max(0, aRecord.mSize - theFile->mPos));
    uint64_t aWanted = std::numeric_limits<uint64_t>::max();
    if (theCount <= aWanted / theElementSize)
        aWanted = uint64_t(theElementSize) * theCount;
    const size_t aBytes = size_t(std::min(aWanted, aLeft));
    const uint8_t* aSource = aRecord.mArchive->GetData() + aRecord.mStartPos + theFile->mPos;
    auto* aDest = static_cast<uint8_t*>(theBuffer);
    for (size_t i = 0; i < aBytes; ++i)
        aDest[i] = aSource[i] ^ kPakScrambleByte;
    theFile->mPos += int32_t(aBytes);
    return aBytes / theElementSize;
}

int PakInterface::GetChar(PakFileHandle* theFile)
{
    if (!theFile)
        return -1;
    if (!theFile->mRecord)
        return theFile->mFile ? fgetc(theFile->mFile) : -1;
    const PakRecord& aRecord = *theFile->mRecord;
    const uint8_t* aData = aRecord.mArchive->GetData() + aRecord.mStartPos;
    while (theFile->mPos < aRecord.mSize)
    {
        const uint8_t c = aData[theFile->mPos++] ^ kPakScrambleByte;
        if (c != 13)
            return c;
    }
    return -1;
}

int PakInterface::UngetChar(int theChar, PakFileHandle* theFile)
{
    if (!theFile)
        return -1;
    if (!theFile->mRecord)
        return theFile->mFile ? ungetc(theChar, theFile->mFile) : -1;
    if (theFile->mPos > 0)
        --theFile->mPos;
    return theChar;
}

wchar_t* PakInterface::ReadLineWide(wchar_t* theBuffer, int, PakFileHandle*)
{
    return theBuffer;
}

char* PakInterface::ReadLine(char* theBuffer, int theSize, PakFileHandle* theFile)
{
    if (!theFile || !theBuffer || theSize <= 0)
        return nullptr;
    if (!theFile->mRecord)
        return theFile->mFile ? fgets(theBuffer, theSize, theFile->mFile) : nullptr;
    const PakRecord& aRecord = *theFile->mRecord;
    const uint8_t* aData = aRecord.mArchive->GetData() + aRecord.mStartPos;
    if (theFile->mPos >= aRecord.mSize)
        return nullptr;
    int aStored = 0;
    while (aStored < theSize - 1 && theFile->mPos < aRecord.mSize)
    {
        const char c = char(aData[theFile->mPos++] ^ kPakScrambleByte);
        if (c == 13)
            continue;
        theBuffer[aStored++] = c;
        if (c == 10)
            break;
    }
    theBuffer[aStored] = 0;
    return theBuffer;
}

int PakInterface::IsEof(PakFileHandle* theFile)
{
    if (!theFile)
        return 1;
    if (!theFile->mRecord)
        return theFile->mFile ? feof(theFile->mFile) : 1;
    return theFile->mPos >= theFile->mRecord->mSize ? 1 : 0;
}

bool PakInterface::FindNextRecord(PakSearch* theSearch, FindData* theData)
{
    const std::string& aPattern = theSearch->mPattern;
    const size_t aStar = aPattern.find('*');
    if (aStar == std::string::npos)
        return false;
    const std::string aPrefix = aPattern.substr(0, aStar);
    const std::string aSuffix = aPattern.substr(aStar + 1);

    // Keys with the prefix lie together in key order: start at the first
    // one (or just after the key returned last) and stop after the last.
    auto anIt = theSearch->mLastKey.empty() ? mPakRecordMap.lower_bound(aPrefix)
                                            : mPakRecordMap.upper_bound(theSearch->mLastKey);
    for (; anIt != mPakRecordMap.end(); ++anIt)
    {
        const std::string& aKey = anIt->first;
        if (aKey.compare(0, aPrefix.size(), aPrefix) != 0)
            break;
        bool aMatch = aSuffix.empty() || aSuffix == ".*" ||
                      (aKey.size() >= aSuffix.size() &&
                       aKey.compare(aKey.size() - aSuffix.size(), aSuffix.size(), aSuffix) == 0);
        if (!aMatch)
            continue;

        const PakRecord& aRecord = anIt->second;
        if (theData)
        {
            *theData = FindData();
            const size_t aTail = std::min(aSuffix.size(), aKey.size());
            if (aKey.find('\\', aKey.size() - aTail) != std::string::npos)
                theData->mFileAttributes = Platform::kFileAttributeDirectory;
            theData->mCreationTime = aRecord.mFileTime;
            theData->mLastAccessTime = aRecord.mFileTime;
            theData->mLastWriteTime = aRecord.mFileTime;
            theData->mFileSizeLow = uint32_t(aRecord.mSize);
            const size_t aSlash = aRecord.mFileName.rfind('\\');
            const std::string aName =
                aSlash == std::string::npos ? aRecord.mFileName : aRecord.mFileName.substr(aSlash + 1);
            const size_t aLength = std::min(aName.size(), Platform::kMaxFindName - 1);
            memcpy(theData->mFileName, aName.data(), aLength);
            theData->mFileName[aLength] = 0;
        }
        theSearch->mLastKey = aKey;
        return true;
    }
    return false;
}

FindHandle PakInterface::FindFirst(const std::string& thePattern, FindData* theData)
{
    auto* aSearch = new PakSearch;
    aSearch->mPattern = NormalizePath(thePattern);
    if (!FindNextRecord(aSearch, theData))
    {
        aSearch->mDiskSearch = Platform::FindFirstFile(aSearch->mPattern, theData);
        if (aSearch->mDiskSearch == kInvalidFindHandle)
        {
            delete aSearch;
            return kInvalidFindHandle;
        }
    }
    return aSearch;
}

bool PakInterface::FindNext(FindHandle theSearch, FindData* theData)
{
    if (!theSearch || theSearch == kInvalidFindHandle)
        return false;
    auto* aSearch = static_cast<PakSearch*>(theSearch);
    if (aSearch->mDiskSearch != kInvalidFindHandle)
        return Platform::FindNextFile(aSearch->mDiskSearch, theData);
    if (FindNextRecord(aSearch, theData))
        return true;
    aSearch->mDiskSearch = Platform::FindFirstFile(aSearch->mPattern, theData);
    if (aSearch->mDiskSearch == kInvalidFindHandle)
    {
        // The disk has nothing either: remember that, so the disk is not
        // searched again from the start on the next call.
        aSearch->mDiskSearch = nullptr;
        return false;
    }
    return true;
}

bool PakInterface::FindClose(FindHandle theSearch)
{
    if (!theSearch || theSearch == kInvalidFindHandle)
        return false;
    auto* aSearch = static_cast<PakSearch*>(theSearch);
    if (aSearch->mDiskSearch != kInvalidFindHandle && aSearch->mDiskSearch)
        Platform::FindClose(aSearch->mDiskSearch);
    delete aSearch;
    return true;
}

// ---------------------------------------------------------------------------

PakInterface* GetSharedPakInterface()
{
    return gSharedPakInterface.load(std::memory_order_acquire);
}

PakFileHandle* PakOpenFile(const std::string& thePath)
{
    if (PakInterface* aPak = GetSharedPakInterface())
        return aPak->OpenFile(thePath, "rb");
    return OpenDiskFile(thePath, "rb");
}

PakFileHandle* PakOpenFileWide(const std::wstring& thePath)
{
    if (PakInterface* aPak = GetSharedPakInterface())
        return aPak->OpenFileWide(thePath, L"rb");
    return OpenDiskFile(WStringToString(thePath), "rb");
}

int PakCloseFile(PakFileHandle* theFile)
{
    if (PakInterface* aPak = GetSharedPakInterface())
        return aPak->CloseFile(theFile);
    if (!theFile)
        return -1;
    int aResult = theFile->mFile ? fclose(theFile->mFile) : 0;
    delete theFile;
    return aResult;
}

int PakSeek(PakFileHandle* theFile, int32_t theOffset, int theOrigin)
{
    if (PakInterface* aPak = GetSharedPakInterface())
        return aPak->Seek(theFile, theOffset, theOrigin);
    return theFile && theFile->mFile ? fseek(theFile->mFile, theOffset, theOrigin) : -1;
}

int PakTell(PakFileHandle* theFile)
{
    if (PakInterface* aPak = GetSharedPakInterface())
        return aPak->Tell(theFile);
    return theFile && theFile->mFile ? int(ftell(theFile->mFile)) : -1;
}

size_t PakRead(void* theBuffer, size_t theElementSize, size_t theCount, PakFileHandle* theFile)
{
    if (PakInterface* aPak = GetSharedPakInterface())
        return aPak->Read(theBuffer, theElementSize, theCount, theFile);
    return theFile && theFile->mFile && theBuffer ? fread(theBuffer, theElementSize, theCount, theFile->mFile) : 0;
}

int PakEof(PakFileHandle* theFile)
{
    if (PakInterface* aPak = GetSharedPakInterface())
        return aPak->IsEof(theFile);
    return theFile && theFile->mFile ? feof(theFile->mFile) : 1;
}

FindHandle PakFindFirstFile(const std::string& thePattern, FindData* theData)
{
    if (PakInterface* aPak = GetSharedPakInterface())
        return aPak->FindFirst(thePattern, theData);
    return Platform::FindFirstFile(thePattern, theData);
}

bool PakFindNextFile(FindHandle theSearch, FindData* theData)
{
    if (PakInterface* aPak = GetSharedPakInterface())
        return aPak->FindNext(theSearch, theData);
    return Platform::FindNextFile(theSearch, theData);
}

bool PakFindCloseFile(FindHandle theSearch)
{
    if (PakInterface* aPak = GetSharedPakInterface())
        return aPak->FindClose(theSearch);
    return Platform::FindClose(theSearch);
}

bool ReadFileToBuffer(const std::string& thePath, Buffer& theBuffer)
{
    PakFileHandle* aFile = PakOpenFile(thePath);
    if (!aFile)
        return false;
    PakSeek(aFile, 0, SEEK_END);
    int aSize = PakTell(aFile);
    // A disk file too large for a 32-bit position is refused, not cut.
    if (aFile->mFile && ftell(aFile->mFile) > long(std::numeric_limits<int32_t>::max()))
        aSize = -1;
    PakSeek(aFile, 0, SEEK_SET);
    if (aSize < 0)
    {
        PakCloseFile(aFile);
        return false;
    }
    std::vector<uint8_t> aData(static_cast<size_t>(aSize));
    const size_t aRead = aSize > 0 ? PakRead(aData.data(), 1, aData.size(), aFile) : 0;
    PakCloseFile(aFile);
    aData.resize(aRead);
    theBuffer.Clear();
    theBuffer.SetData(aData);
    return true;
}

} // namespace Vorn
