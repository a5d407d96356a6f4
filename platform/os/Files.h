#pragma once
// Files on the disk: the name resolver, read-only mappings, folder searches,
// the per-user folders and atomic rewrites.
//
// Paths are narrow UTF-8 text. Both "\" and "/" separate folders, and every
// name is found without regard to letter case, because the data names files
// in any case. A path that begins with a separator is absolute; any other path
// is relative to the current folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Vorn::Platform
{

// A file time: 100-nanosecond intervals since 1601-01-01 00:00 UTC, the form
// the archive format stores.
using FileTime = uint64_t;

FileTime UnixTimeToFileTime(int64_t theSeconds, int64_t theNanoseconds = 0);
// Whole seconds since 1970-01-01 00:00 UTC (times before 1970 give 0).
uint64_t FileTimeToUnixTime(FileTime theTime);

// ---------------------------------------------------------------------------
// Resolving names

// The path as it exists on the disk: separators turned into "/" and every
// component matched case-insensitively against the folder's entries (an
// exact match wins over one that differs in case). Components that do not
// exist are kept as given, so the result also names a file to be created.
// Folder listings are cached and re-read when a folder's modification time
// changes; safe to call from several threads.
std::string ResolvePath(const std::string& thePath);

// Forgets every cached folder listing.
void FlushPathCache();

// The components of a path split at "\" and "/"; empty ones are dropped.
std::vector<std::string> SplitPath(const std::string& thePath);
// ASCII letters lower-cased, every other byte kept: the case folding of name
// comparisons.
char FoldCase(char c);
std::string FoldCase(const std::string& theText);

// fopen of the resolved path; null when it fails. A read ("r", "rb", "rt")
// opens only a regular file, never a FIFO, a device or a folder.
FILE* OpenFile(const std::string& thePath, const char* theMode);

bool FileExists(const std::string& thePath);   // a file or a folder
bool FolderExists(const std::string& thePath);
// Size in bytes, or -1 when the file does not exist.
int64_t GetFileSize(const std::string& thePath);
// Last-write time, or 0 when the file does not exist.
FileTime GetFileWriteTime(const std::string& thePath);

// Whether a write of theRelative below theFolder would pass through a
// symbolic link: some existing folder of theRelative, or the file itself, is
// a link (names found as ResolvePath finds them). theFolder itself may be one.
bool PathPassesThroughLink(const std::string& theFolder, const std::string& theRelative);

// Creates one folder; true when it exists afterwards.
bool CreateFolder(const std::string& thePath);
// Creates the folder and every missing folder above it; true when it exists afterwards.
bool CreateFolders(const std::string& thePath);
bool DeleteFile(const std::string& thePath);
// Removes an empty folder.
bool RemoveFolder(const std::string& thePath);
bool RenameFile(const std::string& theFrom, const std::string& theTo);

// The current folder as an absolute path without a trailing separator.
std::string GetCurrentFolder();
bool SetCurrentFolder(const std::string& thePath);

// Reads a whole regular file; false when it cannot be opened or read (a pipe,
// device or folder is refused without blocking). Refuses files larger than
// theMaxSize bytes.
bool ReadWholeFile(const std::string& thePath, std::vector<uint8_t>& theData,
                   size_t theMaxSize = size_t(1) << 31);

// Writes the bytes to a temporary file in the same folder, flushes it to the
// disk and renames it over thePath, so the old file stays whole until the new
// one is complete. False when any step failed; the old file is then untouched.
// The temporary file is named "." + name + ".tmp-XXXXXX" and locked while it
// is written; such files left behind by a writer that was killed (unlocked)
// are removed by the next write of the same file.
bool WriteFileAtomically(const std::string& thePath, const void* theData, size_t theSize);

// ---------------------------------------------------------------------------
// A regular file read at any offset

// Reads with pread, so no read faults or blocks when the file is cut shorter
// or replaced while it is open: reads past the file's current end just
// return fewer bytes. Several threads may read one file at once.
class ReadOnlyFile
{
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Opens a regular file (resolved like every other name); a pipe, device
    // or folder is refused without blocking. False, with the reason in
    // theError ("not a regular file", "cannot be opened (Permission
    // denied)", ...), when it cannot be opened; any earlier file is closed
    // first.
    bool Open(const std::string& thePath, std::string* theError = nullptr);
    void Close();

    bool IsOpen() const { return mFd >= 0; }
    // The size when the file was opened.
    uint64_t GetSize() const { return mSize; }
    // Reads up to theCount bytes at theOffset; the bytes read, fewer (down to
    // 0) at the file's current end or on an error.
    size_t ReadAt(uint64_t theOffset, void* theBuffer, size_t theCount) const;

private:
    int mFd = -1;
    uint64_t mSize = 0;
};

// ---------------------------------------------------------------------------
// Read-only mapping of a whole file

class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the whole file read-only (resolved like every other name). An empty
    // file maps with a null pointer and size 0. False when it cannot be opened
    // or mapped, or is not a regular file (refused without blocking); any
    // earlier mapping is closed first. A mapped file cut shorter while mapped
    // faults when the lost part is read: keep mappings to files this program
    // owns, and read outside files with ReadOnlyFile.
    bool Open(const std::string& thePath);
    void Close();

    bool IsOpen() const { return mOpen; }
    const uint8_t* GetData() const { return mData; }
    uint64_t GetSize() const { return mSize; }

private:
    const uint8_t* mData = nullptr;
    uint64_t mSize = 0;
    bool mOpen = false;
};

// ---------------------------------------------------------------------------
// Folder searches with the Windows wildcard meaning

constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kFileAttributeReparsePoint = 0x400;   // a symbolic link (beside what it points at)

constexpr size_t kMaxFindName = 260;

// One found entry.
struct FindData
{
    uint32_t mFileAttributes = 0;
    FileTime mCreationTime = 0;
    FileTime mLastAccessTime = 0;
    FileTime mLastWriteTime = 0;
    uint32_t mFileSizeHigh = 0;
    uint32_t mFileSizeLow = 0;
    char mFileName[kMaxFindName] = {};      // the entry's name without its folder
    char mAlternateFileName[14] = {};
};

// A running search; kInvalidFindHandle when a search could not start.
using FindHandle = void*;
inline FindHandle const kInvalidFindHandle = reinterpret_cast<FindHandle>(~uintptr_t(0));

// Starts a search. The folder part of the pattern is resolved like any path;
// its last component may hold "*" (any run of characters) and "?" (any one
// character), compared without regard to case. "*.*" and "*" match every
// name, with or without a dot, and a pattern ending in ".*" also matches the
// name without that ending ("read.*" finds "read"). A pattern without
// wildcards finds that one file or folder. "." and ".." are never listed.
// Fills theData with the first match; kInvalidFindHandle when nothing matches.
FindHandle FindFirstFile(const std::string& thePattern, FindData* theData);
// The next match; false when there is none.
bool FindNextFile(FindHandle theHandle, FindData* theData);
// Ends a search started by FindFirstFile (kInvalidFindHandle is ignored).
bool FindClose(FindHandle theHandle);

// Whether a name matches a search pattern's last component (see FindFirstFile).
bool WildcardMatch(const std::string& thePattern, const std::string& theName);

// ---------------------------------------------------------------------------
// Per-user folders (XDG), absolute, without a trailing separator; not created.

// $XDG_DATA_HOME, else $HOME/.local/share.
std::string GetUserDataFolder();
// $XDG_CONFIG_HOME, else $HOME/.config.
std::string GetUserConfigFolder();

} // namespace Vorn::Platform
