/*
 * Serves files from scrambled archive images and falls back to the disk for anything they lack.
 * AddArchive parses an archive's directory and files its entries in mPakRecordMap under upper-case
 * keys. Each record points at its archive and at its byte range there. A PakFileHandle wraps
 * either a disk FILE or a record, a position and a lazily filled, descrambled buffer. The first
 * PakInterface constructed publishes itself in gSharedPakInterface. The Pak* free functions route
 * through the published interface and, while none is published, use the disk directly.
 */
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

// Compares byte by byte with tolower on unsigned values, so only single-byte case differences are
// ignored.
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
    // Only these three modes, in any case, look in the archives; "r+", "w" and every other mode go
    // to the disk.
    return EqualsNoCase(theMode, "r") || EqualsNoCase(theMode, "rb") || EqualsNoCase(theMode, "rt");
}

PakFileHandle* OpenDiskFile(const std::string& thePath, const char* theMode)
{
    FILE* aFile = Platform::OpenFile(thePath, theMode);
    if (!aFile)
        return nullptr;
    // A disk handle has mFile set and no record; CloseFile or PakCloseFile closes the file and
    // deletes the handle.
    auto* aHandle = new PakFileHandle;
    aHandle->mFile = aFile;
    return aHandle;
}

void Descramble(uint8_t* theData, size_t theCount)
{
    // XOR with one byte, so scrambling and descrambling are the same step.
    for (size_t i = 0; i < theCount; ++i)
        theData[i] ^= kPakScrambleByte;
}

// Raw (scrambled) bytes of an archive image at an offset; fewer at its end.
using FetchBytes = size_t (*)(const void* theSource, uint64_t theOffset, void* theDest, size_t theCount);

size_t FetchFromMemory(const void* theSource, uint64_t theOffset, void* theDest, size_t theCount)
{
    // No bounds check here: DirectoryReader never asks for bytes past the size it was given.
    memcpy(theDest, static_cast<const uint8_t*>(theSource) + theOffset, theCount);
    return theCount;
}

size_t FetchFromFile(const void* theSource, uint64_t theOffset, void* theDest, size_t theCount)
{
    // ReadAt may return fewer bytes than asked, or none when the file has shrunk.
    return static_cast<const Platform::ReadOnlyFile*>(theSource)->ReadAt(theOffset, theDest, theCount);
}

// Reads descrambled values, in order, out of an archive image without
// passing its end (nor the end of a file that shrank since it was sized).
class DirectoryReader
{
public:
    DirectoryReader(FetchBytes theFetch, const void* theSource, uint64_t theSize)
        : mFetch(theFetch), mSource(theSource), mSize(theSize)
    {
    }

    bool Read(void* theDest, uint64_t theLength)
    {
        // mPos never exceeds mSize, so the subtraction cannot wrap; a read that does not fit fails
        // before any byte is copied.
        if (theLength > mSize - mPos)
            return false;
        auto* aDest = static_cast<uint8_t*>(theDest);
        while (theLength > 0)
        {
            // The chunk is refilled from mPos on, e.g. a 10-byte read at 4090 takes 6 bytes from
            // the chunk starting at 0, then refills at 4096 and takes 4 more.
            if (mPos >= mChunkStart + mChunkLength)
            {
                const size_t aWanted = size_t(std::min<uint64_t>(sizeof(mChunk), mSize - mPos));
                mChunkStart = mPos;
                mChunkLength = mFetch(mSource, mPos, mChunk, aWanted);
                // No bytes where the size promised some: the file was cut shorter, and the read
                // fails part-way with mPos already advanced.
                if (mChunkLength == 0)
                    return false;
                Descramble(mChunk, mChunkLength);
            }
            const size_t aTake = size_t(std::min<uint64_t>(theLength, mChunkStart + mChunkLength - mPos));
            memcpy(aDest, mChunk + (mPos - mChunkStart), aTake);
            aDest += aTake;
            mPos += aTake;
            theLength -= aTake;
        }
        return true;
    }

    bool ReadU32(uint32_t& theValue)
    {
        uint8_t b[4];
        if (!Read(b, 4))
            return false;
        // Little-endian.
        theValue = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        return true;
    }

    uint64_t GetPos() const { return mPos; }

private:
    FetchBytes mFetch;
    const void* mSource;
    uint64_t mSize;
    uint64_t mPos = 0;
    uint8_t mChunk[4096];
    uint64_t mChunkStart = 0;
    size_t mChunkLength = 0;
};

PakDirectoryResult ParseDirectory(DirectoryReader& theReader, uint64_t theSize, PakDirectory& theDirectory)
{
    // Layout: a magic u32 and a version u32, then entries of a flags byte, a name-length byte, the
    // name, a size u32 and a file time as low and high u32. A flags byte with bit 0x80, or the end
    // of the image, ends the list.
    theDirectory = PakDirectory();
    uint32_t aMagic = 0;
    uint32_t aVersion = 0;
    if (!theReader.ReadU32(aMagic) || aMagic != kPakMagic)
        return PakDirectoryResult::BadMagic;
    if (!theReader.ReadU32(aVersion))
    {
        theDirectory.mBadEntry = PakDirectory::kHeader;
        return PakDirectoryResult::Truncated;
    }
    if (aVersion != kPakVersion)
        return PakDirectoryResult::BadVersion;

    uint64_t anOffset = 0;
    for (;;)
    {
        uint8_t aFlags = 0;
        if (!theReader.Read(&aFlags, 1) || (aFlags & 0x80))
            break;
        // Set before each entry is read, so a Truncated or OutOfBounds result can name the entry.
        theDirectory.mBadEntry = theDirectory.mEntries.size();
        uint8_t aNameLength = 0;
        // 256 bytes hold the longest name a length byte can give.
        char aName[256];
        uint32_t aSize = 0;
        uint32_t aTimeLow = 0;
        uint32_t aTimeHigh = 0;
        if (!theReader.Read(&aNameLength, 1) || !theReader.Read(aName, aNameLength) || !theReader.ReadU32(aSize) ||
            !theReader.ReadU32(aTimeLow) || !theReader.ReadU32(aTimeHigh))
            return PakDirectoryResult::Truncated;
        PakDirectoryEntry anEntry;
        anEntry.mName.assign(aName, aNameLength);
        anEntry.mSize = aSize;
        anEntry.mFileTime = (uint64_t(aTimeHigh) << 32) | aTimeLow;
        // Starts count from the end of the directory, whose length is not known yet; this first
        // check only bounds the running total.
        anEntry.mStart = anOffset;
        anOffset += aSize;
        // Every entry's data must lie inside the file; the running offset
        // stays far below overflow because each step adds at most 2^32.
        if (anOffset > theSize)
            return PakDirectoryResult::OutOfBounds;
        theDirectory.mEntries.push_back(std::move(anEntry));
    }
    // The position just past the end flag, or the image's end when the list ran into it.
    theDirectory.mDirectoryLength = theReader.GetPos();
    for (size_t i = 0; i < theDirectory.mEntries.size(); ++i)
    {
        PakDirectoryEntry& anEntry = theDirectory.mEntries[i];
        // Now that the directory length is known, each entry is checked again at its real
        // position.
        anEntry.mStart += theDirectory.mDirectoryLength;
        if (anEntry.mStart > theSize || anEntry.mSize > theSize - anEntry.mStart)
        {
            theDirectory.mBadEntry = i;
            return PakDirectoryResult::OutOfBounds;
        }
    }
    // On success mBadEntry carries no meaning and is reset.
    theDirectory.mBadEntry = 0;
    return PakDirectoryResult::Ok;
}

// The bytes the handle's buffer holds for a record: a whole small record, or
// kBufferSize of a large one.
int32_t BufferCapacity(const PakRecord& theRecord)
{
    // E.g. a 100-byte record gets a 100-byte buffer, one larger than kBufferSize gets kBufferSize,
    // and an empty one still gets 1.
    return std::clamp(theRecord.mSize, int32_t(1), PakFileHandle::kBufferSize);
}

// Fills the handle's buffer with the record's bytes from thePos on; false
// when the archive ends there now (it was cut shorter since it was opened).
bool FillBuffer(PakFileHandle* theFile, int32_t thePos)
{
    const PakRecord& aRecord = *theFile->mRecord;
    const int32_t aCapacity = BufferCapacity(aRecord);
    // Allocated once per handle; later fills reuse it.
    if (!theFile->mBuffer)
        theFile->mBuffer.reset(new uint8_t[size_t(aCapacity)]);
    // Never past the record's end; at that end nothing is asked and the fill reports false.
    const size_t aWanted = size_t(std::min(aCapacity, aRecord.mSize - thePos));
    const size_t aRead =
        aRecord.mArchive->mFile.ReadAt(uint64_t(aRecord.mStartPos) + uint64_t(thePos), theFile->mBuffer.get(), aWanted);
    Descramble(theFile->mBuffer.get(), aRead);
    theFile->mBufferStart = thePos;
    theFile->mBufferLength = int32_t(aRead);
    return aRead > 0;
}

bool IsBuffered(const PakFileHandle* theFile, int32_t thePos)
{
    // True only when thePos lies in [mBufferStart, mBufferStart + mBufferLength).
    return theFile->mBuffer && thePos >= theFile->mBufferStart &&
           thePos - theFile->mBufferStart < theFile->mBufferLength;
}

// The next decoded byte of an archive entry, or -1 at its end. An archive
// that ends early now ends the entry there too, so readers that loop until
// the end stop.
int NextByte(PakFileHandle* theFile)
{
    const int32_t aSize = theFile->mRecord->mSize;
    if (theFile->mPos >= aSize)
        return -1;
    if (!IsBuffered(theFile, theFile->mPos) && !FillBuffer(theFile, theFile->mPos))
    {
        // Moving to the end makes every later call return -1 at once.
        theFile->mPos = aSize;
        return -1;
    }
    return theFile->mBuffer[size_t(theFile->mPos++ - theFile->mBufferStart)];
}

} // namespace

// Constructed at static initialisation; its constructor publishes it unless another interface was
// published first.
PakInterface* gPakInterface = new PakInterface();

// ---------------------------------------------------------------------------

PakDirectoryResult ParsePakDirectory(const uint8_t* theData, uint64_t theSize, PakDirectory& theDirectory)
{
    // A null image is read as an empty one and yields BadMagic.
    if (!theData)
        theSize = 0;
    DirectoryReader aReader(FetchFromMemory, theData, theSize);
    return ParseDirectory(aReader, theSize, theDirectory);
}

PakDirectoryResult ParsePakDirectory(const Platform::ReadOnlyFile& theFile, PakDirectory& theDirectory)
{
    DirectoryReader aReader(FetchFromFile, &theFile, theFile.GetSize());
    return ParseDirectory(aReader, theFile.GetSize(), theDirectory);
}

std::string DescribePakDirectoryResult(PakDirectoryResult theResult, const PakDirectory& theDirectory)
{
    // Entries are numbered from 1 in the message.
    const std::string anEntry = "directory entry " + std::to_string(theDirectory.mBadEntry + 1);
    switch (theResult)
    {
    case PakDirectoryResult::Ok: return "ok";
    case PakDirectoryResult::BadMagic: return "not an archive (wrong magic number)";
    case PakDirectoryResult::BadVersion: return "unsupported archive version";
    case PakDirectoryResult::Truncated:
        return (theDirectory.mBadEntry == PakDirectory::kHeader ? std::string("the header") : anEntry) +
               " is cut off by the end of the file";
    case PakDirectoryResult::OutOfBounds: return anEntry + " points past the end of the file";
    }
    // Reached only by a value outside the enumeration.
    return "malformed directory";
}

// ---------------------------------------------------------------------------

PakInterface::PakInterface()
{
    PakInterface* anEmpty = nullptr;
    // Only the first interface constructed is published; later ones work only through direct
    // calls.
    gSharedPakInterface.compare_exchange_strong(anEmpty, this);
}

PakInterface::~PakInterface()
{
    // Unpublish, so the file functions go to the disk instead of a dead object.
    PakInterface* aSelf = this;
    // Clears the slot only if it holds this object.
    gSharedPakInterface.compare_exchange_strong(aSelf, nullptr);
}

bool PakInterface::AddArchive(const std::string& thePath, std::string* theReason)
{
    auto anArchive = std::make_unique<PakArchive>();
    anArchive->mPath = thePath;
    std::string aReason;
    PakDirectory aDirectory;
    // Opening, the size check and the parse each leave a reason when they fail; a reason from any
    // step rejects the archive before anything is added.
    if (anArchive->mFile.Open(thePath, &aReason))
    {
        // Record positions and sizes are 32-bit.
        if (anArchive->mFile.GetSize() > uint64_t(std::numeric_limits<int32_t>::max()))
            aReason = "larger than 2 GiB";
        else if (PakDirectoryResult aResult = ParsePakDirectory(anArchive->mFile, aDirectory);
                 aResult != PakDirectoryResult::Ok)
            aReason = DescribePakDirectoryResult(aResult, aDirectory);
    }
    if (!aReason.empty())
    {
        if (theReason)
            *theReason = aReason;
        return false;
    }
    const uint64_t aFileSize = anArchive->mFile.GetSize();

    PakArchive* anArchivePtr = anArchive.get();
    // The list owns the archive; records keep its raw pointer, which stays valid because the
    // unique_ptr never moves the archive itself.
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
        // Safe narrowing: the file was checked to be at most INT32_MAX bytes, and every entry lies
        // inside it.
        aRecord.mStartPos = int32_t(anEntry.mStart);
        aRecord.mSize = int32_t(anEntry.mSize);
    }
    return true;
}

bool PakInterface::RemoveArchive(const std::string& thePath)
{
    // Searches from the most recently added archive and removes one archive whose path matches
    // exactly.
    for (auto it = mPakCollectionList.rbegin(); it != mPakCollectionList.rend(); ++it)
    {
        if ((*it)->mPath != thePath)
            continue;
        const PakArchive* anArchive = it->get();
        // Every record pointing at the archive goes, including names it took over from an earlier
        // archive; those are not handed back to it.
        std::erase_if(mPakRecordMap, [anArchive](const auto& theEntry) { return theEntry.second.mArchive == anArchive; });
        // next(it).base() is the forward iterator to the same element the reverse iterator names.
        mPakCollectionList.erase(std::next(it).base());
        return true;
    }
    return false;
}

bool PakInterface::AddArchiveOrReport(const std::string& thePath)
{
    // A missing file is not reported; any other failure is written to stderr and the debug output.
    if (!Platform::FileExists(thePath))
        return false;
    std::string aReason;
    if (AddArchive(thePath, &aReason))
        return true;
    const std::string aLine = thePath + ": " + aReason + "; reading files from the disk\n";
    fputs(aLine.c_str(), stderr);
    fflush(stderr);
    DebugPrint(L"%ls", StringToWString(aLine).c_str());
    return false;
}

std::string PakInterface::NormalizePath(const std::string& thePath)
{
    size_t aStart = 0;
    // E.g. with current folder "/home/game", "/home/game/data/../Images/a.png" loses the folder
    // prefix, matched without case and with '\' read as '/', and comes out as "IMAGES\A.PNG".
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
        // Runs of separators collapse into one backslash.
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
            // Skips the second dot; the following separator is dropped because anAfterSeparator is
            // still set.
            ++i;
        }
        else
        {
            // Upper-casing here matches the upper-case keys AddArchive stores.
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
    // Wide names never look in the archives.
    return OpenDiskFile(WStringToString(thePath), WStringToString(theMode).c_str());
}

PakFileHandle* PakInterface::OpenFile(const std::string& thePath, const std::string& theMode)
{
    // A name longer than any path is neither an entry nor a file.
    if (thePath.size() > kMaxPakPathLength)
        return nullptr;
    // Write modes go to the disk even when an entry of that name exists.
    if (IsReadMode(theMode))
    {
        auto anIt = mPakRecordMap.find(NormalizePath(thePath));
        if (anIt != mPakRecordMap.end())
        {
            auto* aHandle = new PakFileHandle;
            // The handle points into the map, whose nodes stay put until their key is erased.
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
    // Archive handles have no FILE; their buffer goes with the handle.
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
    // E.g. a 100-byte entry: SEEK_END with -10 gives 90, then SEEK_CUR with +500 is clamped to
    // 100. An unknown origin leaves the position, and archive seeks never fail.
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
    // The product is formed only when it cannot overflow; otherwise the maximum stands and aLeft
    // bounds it.
    if (theCount <= aWanted / theElementSize)
        aWanted = uint64_t(theElementSize) * theCount;
    const size_t aBytes = size_t(std::min(aWanted, aLeft));
    const size_t aCapacity = size_t(BufferCapacity(aRecord));
    auto* aDest = static_cast<uint8_t*>(theBuffer);
    size_t aDone = 0;
    while (aDone < aBytes)
    {
        const int32_t aPos = theFile->mPos;
        const size_t aRest = aBytes - aDone;
        // Each pass takes bytes from the buffer, reads a large remainder straight into the
        // caller's memory, or refills the buffer for a small one.
        if (IsBuffered(theFile, aPos))
        {
            const size_t aTake = std::min(aRest, size_t(theFile->mBufferStart + theFile->mBufferLength - aPos));
            memcpy(aDest + aDone, theFile->mBuffer.get() + (aPos - theFile->mBufferStart), aTake);
            aDone += aTake;
            theFile->mPos += int32_t(aTake);
        }
        else if (aRest >= aCapacity)
        {
            // Large reads go straight into the caller's buffer.
            const size_t aRead =
                aRecord.mArchive->mFile.ReadAt(uint64_t(aRecord.mStartPos) + uint64_t(aPos), aDest + aDone, aRest);
            Descramble(aDest + aDone, aRead);
            aDone += aRead;
            theFile->mPos += int32_t(aRead);
            // A short direct read means the archive ended early.
            if (aRead < aRest)
                break;
        }
        else if (!FillBuffer(theFile, aPos))
            break;
    }
    // The archive ended early (cut shorter since it was opened): so does the entry.
    if (aDone < aBytes)
        theFile->mPos = aRecord.mSize;
    // Whole elements only, as fread counts; the bytes of a partial last element are still
    // consumed.
    return aDone / theElementSize;
}

int PakInterface::GetChar(PakFileHandle* theFile)
{
    if (!theFile)
        return -1;
    if (!theFile->mRecord)
        return theFile->mFile ? fgetc(theFile->mFile) : -1;
    for (;;)
    {
        const int c = NextByte(theFile);
        // Archive entries drop every carriage return (13); disk files return them unchanged.
        if (c != 13)
            return c;
    }
}

int PakInterface::UngetChar(int theChar, PakFileHandle* theFile)
{
    if (!theFile)
        return -1;
    if (!theFile->mRecord)
        return theFile->mFile ? ungetc(theChar, theFile->mFile) : -1;
    // Steps back one byte whatever theChar is; the stored byte is not replaced, and at position 0
    // nothing moves.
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
    // Null only when the entry is already at its end; a theSize of 1 returns an empty string
    // without moving.
    if (theFile->mPos >= theFile->mRecord->mSize)
        return nullptr;
    int aStored = 0;
    while (aStored < theSize - 1)
    {
        const int c = NextByte(theFile);
        if (c < 0)
            break;
        // Carriage returns are dropped; the line feed is kept and ends the line, as do the end of
        // the entry and a full buffer.
        if (c == 13)
            continue;
        theBuffer[aStored++] = char(c);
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
    // Reports the end as soon as the position reaches the size, without a read past it as feof
    // would need.
    return theFile->mPos >= theFile->mRecord->mSize ? 1 : 0;
}

bool PakInterface::FindNextRecord(PakSearch* theSearch, FindData* theData)
{
    const std::string& aPattern = theSearch->mPattern;
    const size_t aStar = aPattern.find('*');
    // Only patterns with a '*' can match records; FindFirst has already normalised them to upper
    // case and backslashes.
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
        // E.g. "IMAGES\*.PNG" walks keys from the first starting with "IMAGES\" and stops at the
        // first that does not; keys in subfolders such as "IMAGES\SUB\A.PNG" match too.
        if (aKey.compare(0, aPrefix.size(), aPrefix) != 0)
            break;
        // The suffix ".*" matches any key, and an empty suffix does as well.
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
            // A key with a backslash among its last suffix-length characters is reported as a
            // directory; an empty suffix never does this.
            if (aKey.find('\\', aKey.size() - aTail) != std::string::npos)
                theData->mFileAttributes = Platform::kFileAttributeDirectory;
            theData->mCreationTime = aRecord.mFileTime;
            theData->mLastAccessTime = aRecord.mFileTime;
            theData->mLastWriteTime = aRecord.mFileTime;
            theData->mFileSizeLow = uint32_t(aRecord.mSize);
            // Only the part of the stored name after its last backslash is reported, cut to fit
            // mFileName with its terminator.
            const size_t aSlash = aRecord.mFileName.rfind('\\');
            const std::string aName =
                aSlash == std::string::npos ? aRecord.mFileName : aRecord.mFileName.substr(aSlash + 1);
            const size_t aLength = std::min(aName.size(), Platform::kMaxFindName - 1);
            memcpy(theData->mFileName, aName.data(), aLength);
            theData->mFileName[aLength] = 0;
        }
        // The next call resumes just after this key.
        theSearch->mLastKey = aKey;
        return true;
    }
    return false;
}

FindHandle PakInterface::FindFirst(const std::string& thePattern, FindData* theData)
{
    auto* aSearch = new PakSearch;
    aSearch->mPattern = NormalizePath(thePattern);
    // Archive matches come first; when none match, the disk is searched with the normalised
    // pattern.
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
    // Once a disk search is running, every later result comes from it.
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
    // Null marks a disk search that found nothing and holds nothing to close.
    if (aSearch->mDiskSearch != kInvalidFindHandle && aSearch->mDiskSearch)
        Platform::FindClose(aSearch->mDiskSearch);
    delete aSearch;
    return true;
}

// ---------------------------------------------------------------------------

PakInterface* GetSharedPakInterface()
{
    // Null before any interface is published and after the published one is destroyed.
    return gSharedPakInterface.load(std::memory_order_acquire);
}

PakFileHandle* PakOpenFile(const std::string& thePath)
{
    if (PakInterface* aPak = GetSharedPakInterface())
        return aPak->OpenFile(thePath, "rb");
    // Without a published interface, files come straight from the disk.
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
    // Mirrors CloseFile for disk handles.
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
    // For an archive entry this moves to its size; for a disk file, to its end.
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
    // An empty file gives an empty buffer, not a failure; a short read keeps only the bytes read.
    const size_t aRead = aSize > 0 ? PakRead(aData.data(), 1, aData.size(), aFile) : 0;
    PakCloseFile(aFile);
    aData.resize(aRead);
    theBuffer.Clear();
    theBuffer.SetData(aData);
    return true;
}

} // namespace Vorn
