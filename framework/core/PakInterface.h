#pragma once
// The archive file system: archives ("main.pak") mapped into memory whole and
// read through a record map, with the disk as the fallback for every name no
// archive holds, plus the C-style file functions every file reader uses.
//
// Archive format. Every stored byte, header and directory included, is the
// value below combined by exclusive-or with kPakScrambleByte. Numbers are
// little-endian.
//   offset 0: magic 0xBAC04AC0 (4 bytes); offset 4: version 0 (4 bytes);
//   then directory entries: flags (1 byte; bit 0x80 marks the end entry, which
//   is this byte alone), name length n (1 byte), n name bytes (folders
//   separated by "\"), data size (4 bytes), file time (8 bytes: low, high).
// The entries' data follow the directory back to back in directory order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Files.h"

namespace Vorn
{

class Buffer;

constexpr uint32_t kPakMagic = 0xBAC04AC0u;
constexpr uint32_t kPakVersion = 0;
// Combined by exclusive-or with every byte of an archive file.
constexpr uint8_t kPakScrambleByte = 0xF7;
// The longest name OpenFile looks up (the system's own path limit).
constexpr size_t kMaxPakPathLength = 4096;

// The find record of file searches and the search handle.
using FindData = Platform::FindData;
using FindHandle = Platform::FindHandle;
inline FindHandle const kInvalidFindHandle = Platform::kInvalidFindHandle;

// One archive, read at the offsets its records name. Reads go through pread
// rather than a mapping, so an archive cut shorter or rewritten while the
// program runs (an update) yields short reads, never a fault.
struct PakArchive
{
    std::string mPath;
    Platform::ReadOnlyFile mFile;
};

// One file held by an archive.
struct PakRecord
{
    PakArchive* mArchive = nullptr;
    std::string mFileName;              // the name as stored, in its stored case
    Platform::FileTime mFileTime = 0;
    int32_t mStartPos = 0;              // first data byte within the archive file
    int32_t mSize = 0;
};

// Key (the stored name upper-cased) -> record, in byte-wise key order.
using PakRecordMap = std::map<std::string, PakRecord>;

// An open file: an archive record with a read position, or a disk file.
struct PakFileHandle
{
    PakRecord* mRecord = nullptr;       // null for a disk file
    int32_t mPos = 0;                   // read position within the record's data
    FILE* mFile = nullptr;              // the disk file; null for an archive entry

    // Archive entries: descrambled bytes of the record from mBufferStart on,
    // so small reads and character reads cost no system call each.
    static constexpr int32_t kBufferSize = 64 * 1024;
    std::unique_ptr<uint8_t[]> mBuffer;
    int32_t mBufferStart = 0;
    int32_t mBufferLength = 0;
};

// A running search: the archive's matches first, then the disk's.
struct PakSearch
{
    FindHandle mDiskSearch = kInvalidFindHandle;   // set once the search reached the disk
    std::string mLastKey;                          // key returned last; empty before the first
    std::string mPattern;                          // the pattern after NormalizePath
};

// ---------------------------------------------------------------------------
// The directory of an archive image, as the archive reader, the archive tool
// and the fuzz target see it.

struct PakDirectoryEntry
{
    std::string mName;
    uint32_t mSize = 0;
    Platform::FileTime mFileTime = 0;
    uint64_t mStart = 0;                // absolute offset of the data in the file
};

enum class PakDirectoryResult
{
    Ok,
    BadMagic,           // too short for a header, or not the magic
    BadVersion,
    Truncated,          // the file ends inside a directory entry
    OutOfBounds,        // an entry's data reach past the end of the file
};

struct PakDirectory
{
    std::vector<PakDirectoryEntry> mEntries;    // in directory order, duplicates kept
    uint64_t mDirectoryLength = 0;              // bytes up to and including the end entry
    // Truncated, OutOfBounds: index of the entry at fault (kHeader: the
    // header is cut off).
    size_t mBadEntry = 0;
    static constexpr size_t kHeader = ~size_t(0);
};

// Reads the directory of a stored (scrambled) archive image of theSize bytes.
// Every entry's data must lie inside the image; the entries are only valid
// when the result is Ok.
PakDirectoryResult ParsePakDirectory(const uint8_t* theData, uint64_t theSize, PakDirectory& theDirectory);
// The same, reading the archive file itself.
PakDirectoryResult ParsePakDirectory(const Platform::ReadOnlyFile& theFile, PakDirectory& theDirectory);
// Why a directory was refused, for messages: "not an archive (wrong magic
// number)", "directory entry 3 points past the end of the file" (entries
// counted from 1), ...
std::string DescribePakDirectoryResult(PakDirectoryResult theResult, const PakDirectory& theDirectory);

// ---------------------------------------------------------------------------

class PakInterfaceBase
{
public:
    virtual ~PakInterfaceBase() = default;

    virtual PakFileHandle* OpenFileWide(const std::wstring& thePath, const std::wstring& theMode) = 0;
    virtual PakFileHandle* OpenFile(const std::string& thePath, const std::string& theMode) = 0;
    virtual int CloseFile(PakFileHandle* theFile) = 0;
    virtual int Seek(PakFileHandle* theFile, int32_t theOffset, int theOrigin) = 0;
    virtual int Tell(PakFileHandle* theFile) = 0;
    virtual size_t Read(void* theBuffer, size_t theElementSize, size_t theCount, PakFileHandle* theFile) = 0;
    virtual int GetChar(PakFileHandle* theFile) = 0;
    virtual int UngetChar(int theChar, PakFileHandle* theFile) = 0;
    virtual wchar_t* ReadLineWide(wchar_t* theBuffer, int theCount, PakFileHandle* theFile) = 0;
    virtual char* ReadLine(char* theBuffer, int theSize, PakFileHandle* theFile) = 0;
    virtual int IsEof(PakFileHandle* theFile) = 0;
    virtual FindHandle FindFirst(const std::string& thePattern, FindData* theData) = 0;
    virtual bool FindNext(FindHandle theSearch, FindData* theData) = 0;
    virtual bool FindClose(FindHandle theSearch) = 0;
};

class PakInterface : public PakInterfaceBase
{
public:
    // Publishes itself as the shared interface when none is published yet.
    PakInterface();
    // Withdraws itself when it is the shared interface, closes its archives.
    ~PakInterface() override;

    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Opens from the disk (UTF-16 path; never from an archive).
    PakFileHandle* OpenFileWide(const std::wstring& thePath, const std::wstring& theMode) override;
    // Modes "r", "rb" and "rt" (any case) look into the archives first; every
    // other mode, and every name no archive holds, opens the disk file.
    PakFileHandle* OpenFile(const std::string& thePath, const std::string& theMode) override;
    int CloseFile(PakFileHandle* theFile) override;
    // Archive entries: SEEK_SET, SEEK_CUR or SEEK_END, the position clamped
    // to 0..size; returns 0. Disk files: fseek.
    int Seek(PakFileHandle* theFile, int32_t theOffset, int theOrigin) override;
    int Tell(PakFileHandle* theFile) override;
    // Whole elements read; a partial element's bytes are still consumed.
    size_t Read(void* theBuffer, size_t theElementSize, size_t theCount, PakFileHandle* theFile) override;
    // Next character 0..255 (archive entries skip CR), or -1 at the end.
    int GetChar(PakFileHandle* theFile) override;
    // Steps back one byte (not below 0) and returns theChar, which is not stored.
    int UngetChar(int theChar, PakFileHandle* theFile) override;
    // Returns theBuffer untouched.
    wchar_t* ReadLineWide(wchar_t* theBuffer, int theCount, PakFileHandle* theFile) override;
    // Reads up to theSize - 1 characters through the first LF, dropping CR in
    // archive entries; null when nothing could be read.
    char* ReadLine(char* theBuffer, int theSize, PakFileHandle* theFile) override;
    int IsEof(PakFileHandle* theFile) override;
    // Patterns with "*" list the archive's matching keys in key order, then
    // the disk's matches (see FindNextRecord); kInvalidFindHandle when neither
    // has any.
    FindHandle FindFirst(const std::string& thePattern, FindData* theData) override;
    bool FindNext(FindHandle theSearch, FindData* theData) override;
    bool FindClose(FindHandle theSearch) override;

    // Opens an archive and adds its entries (a later entry replaces one with
    // the same key). False, with nothing added and the reason in theReason,
    // when the file cannot be opened, is not a regular file (refused without
    // blocking), or its header or directory is malformed.
    bool AddArchive(const std::string& thePath, std::string* theReason = nullptr);
    // AddArchive for the program's own archive at start-up: a missing archive
    // is passed over in silence, one that exists but cannot be used is
    // reported once on stderr and in the debug output, with the reason:
    //     main.pak: directory entry 3 points past the end of the file; reading files from the disk
    bool AddArchiveOrReport(const std::string& thePath);
    // Forgets the archive added last under thePath and every record it
    // gave (records it replaced are not brought back); false when no such
    // archive was added. No file of it may still be open.
    bool RemoveArchive(const std::string& thePath);

    // The lookup key of a path: "/" and "\" become one "\", "X\.." pairs are
    // removed, letters are upper-cased; an absolute path inside the current
    // folder is made relative to it.
    static std::string NormalizePath(const std::string& thePath);

    const PakRecordMap& GetRecords() const { return mPakRecordMap; }
    const PakRecord* FindRecord(const std::string& thePath) const;

private:
    bool FindNextRecord(PakSearch* theSearch, FindData* theData);

    std::vector<std::unique_ptr<PakArchive>> mPakCollectionList;
    PakRecordMap mPakRecordMap;
};

// The one archive interface of the process; created before main runs.
extern PakInterface* gPakInterface;

// ---------------------------------------------------------------------------
// File functions routed through the published interface. With an interface
// published, each goes to it (archive first, then the disk); without one,
// straight to the disk through the C library. The choice is made on each call.

// The published interface, or null.
PakInterface* GetSharedPakInterface();

// Opens for binary reading; null when neither an archive nor the disk has it.
PakFileHandle* PakOpenFile(const std::string& thePath);
// Opens a UTF-16 path from the disk for binary reading.
PakFileHandle* PakOpenFileWide(const std::wstring& thePath);
// Closes and frees the handle (a null handle gives -1).
int PakCloseFile(PakFileHandle* theFile);
int PakSeek(PakFileHandle* theFile, int32_t theOffset, int theOrigin);
int PakTell(PakFileHandle* theFile);
size_t PakRead(void* theBuffer, size_t theElementSize, size_t theCount, PakFileHandle* theFile);
int PakEof(PakFileHandle* theFile);
FindHandle PakFindFirstFile(const std::string& thePattern, FindData* theData);
bool PakFindNextFile(FindHandle theSearch, FindData* theData);
// Ends a search started by PakFindFirstFile.
bool PakFindCloseFile(FindHandle theSearch);

// Reads a whole file into theBuffer (cleared first); false, with theBuffer
// untouched, when the file cannot be opened or read.
bool ReadFileToBuffer(const std::string& thePath, Buffer& theBuffer);

} // namespace Vorn
