/*
 * Gives the program file services in the shape of a Windows interface on top of POSIX calls: paths
 * may use either separator and are matched to the disk without regard to ASCII case, file times
 * count 100-ns intervals from 1601, and searches hand out FindData records one at a time.
 * ResolvePath sits under the calls that open, test or change a path, and fills a cache of folder
 * listings keyed by device and inode, guarded by gPathCacheLock and emptied by FlushPathCache.
 * Reads go through OpenRegularFile, so only regular files are opened. WriteFileAtomically writes a
 * locked temporary beside the target and renames it over, first removing temporaries left by
 * writers that died. MappedFile and ReadOnlyFile wrap a read-only mapping and a descriptor read at
 * offsets.
 */
#include "platform/os/Files.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorn::Platform
{

namespace
{

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ull;

// Both '/' and '\\' end a path part.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// An empty folder gives the bare name, which the system then takes relative to the current folder;
// a folder ending in '/' (such as "/") gets no second slash.
std::string JoinPath(const std::string& theFolder, const std::string& theName)
{
    if (theFolder.empty())
        return theName;
    if (theFolder.back() == '/')
        return theFolder + theName;
    return theFolder + "/" + theName;
}

// Appends to theNames without clearing them, leaving out "." and ".." and keeping the system's
// order; an empty folder name reads the current folder.
bool ReadFolder(const std::string& theFolder, std::vector<std::string>& theNames)
{
    DIR* aDir = opendir(theFolder.empty() ? "." : theFolder.c_str());
    if (!aDir)
        return false;
    while (dirent* anEntry = readdir(aDir))
    {
        if (strcmp(anEntry->d_name, ".") == 0 || strcmp(anEntry->d_name, "..") == 0)
            continue;
        theNames.emplace_back(anEntry->d_name);
    }
    closedir(aDir);
    return true;
}

// A cached folder listing, keyed by the folder's device and inode so that
// relative paths stay right when the current folder changes.
struct FolderListing
{
    // mModified is the folder's modification time when listed; mReadAt is the wall-clock time of
    // the listing, compared with it in FindInFolder.
    timespec mModified{};
    timespec mReadAt{};
    // lower-cased name -> names as stored (several when they differ only in case)
    std::unordered_map<std::string, std::vector<std::string>> mNames;
};

// Orders by device, then by inode, the strict ordering std::map needs.
struct FolderKey
{
    dev_t mDevice;
    ino_t mInode;
    bool operator<(const FolderKey& o) const
    {
        return mDevice != o.mDevice ? mDevice < o.mDevice : mInode < o.mInode;
    }
};

std::mutex gPathCacheLock;
std::map<FolderKey, FolderListing> gPathCache;
// At this many folders the whole cache is emptied before the next listing is stored.
constexpr size_t kMaxCachedFolders = 4096;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The stored name in theFolder that matches theName without regard to case,
// or "" when there is none. Caller holds gPathCacheLock.
std::string FindInFolder(const std::string& theFolder, const std::string& theName)
{
    struct stat aStat;
    // A missing path or one that is not a folder matches nothing; stat follows links, so a linked
    // folder is keyed by its target.
    if (stat(theFolder.empty() ? "." : theFolder.c_str(), &aStat) != 0 || !S_ISDIR(aStat.st_mode))
        return "";
    FolderKey aKey{aStat.st_dev, aStat.st_ino};
    const std::string aLower = FoldCase(theName);

    // A listed name is checked on the disk, so a listing that went stale
    // without its folder's time moving on never yields a vanished name.
    auto aLookup = [&](const FolderListing& theListing) -> std::string {
        // Within one folded name the exact spelling wins while it still exists; otherwise the
        // first stored spelling that exists, in byte order, so "Data" is tried before "data".
        auto anIt = theListing.mNames.find(aLower);
        if (anIt == theListing.mNames.end())
            return "";
        struct stat anEntryStat;
        for (const std::string& aName : anIt->second)
            if (aName == theName && lstat(JoinPath(theFolder, aName).c_str(), &anEntryStat) == 0)
                return aName;
        for (const std::string& aName : anIt->second)
            if (lstat(JoinPath(theFolder, aName).c_str(), &anEntryStat) == 0)
                return aName;
        return "";
    };

    auto anIt = gPathCache.find(aKey);
    // A listing is used only while the folder's modification time still equals the one recorded
    // with it.
    if (anIt != gPathCache.end() && SameTime(anIt->second.mModified, aStat.st_mtim))
    {
        std::string aFound = aLookup(anIt->second);
        // A hit returns at once. A miss stands only when the listing was read more than a second
        // after the folder's last change: changed at second 100 and read at 102, the miss stands;
        // read at 101, the folder is listed again.
        if (!aFound.empty())
            return aFound;
        // A folder changed within a second of being read may have changed
        // again without its time moving on: trust a miss only for older ones.
        if (anIt->second.mReadAt.tv_sec > aStat.st_mtim.tv_sec + 1)
            return "";
    }

    FolderListing aListing;
    aListing.mModified = aStat.st_mtim;
    // CLOCK_REALTIME is the clock file times use, so mReadAt and st_mtim compare directly.
    clock_gettime(CLOCK_REALTIME, &aListing.mReadAt);
    std::vector<std::string> aNames;
    // An unreadable folder gives "" and leaves any older listing in the cache.
    if (!ReadFolder(theFolder, aNames))
        return "";
    // Sorted so the spellings under each folded name are stored, and tried, in byte order.
    std::sort(aNames.begin(), aNames.end());
    for (std::string& aName : aNames)
        aListing.mNames[FoldCase(aName)].push_back(std::move(aName));
    // Emptied whole rather than trimmed; listings are read again on their next lookup.
    if (gPathCache.size() >= kMaxCachedFolders)
        gPathCache.clear();
    // The lookup runs on the stored listing, because aListing has been moved from.
    FolderListing& aStored = gPathCache[aKey] = std::move(aListing);
    return aLookup(aStored);
}

// An entry stat cannot reach, such as a link to nothing, reads as a normal file of size 0 with
// zero times; a link that resolves reports its target's type and times plus the reparse flag.
void FillFindData(const std::string& theFullPath, const std::string& theName, FindData* theData)
{
    *theData = FindData();
    struct stat aStat;
    if (stat(theFullPath.c_str(), &aStat) == 0)
    {
        if (S_ISDIR(aStat.st_mode))
            theData->mFileAttributes |= kFileAttributeDirectory;
        // Read-only means this process may not write it, as access() answers, not the mode bits
        // alone.
        if (access(theFullPath.c_str(), W_OK) != 0)
            theData->mFileAttributes |= kFileAttributeReadOnly;
        struct stat aLinkStat;
        if (lstat(theFullPath.c_str(), &aLinkStat) == 0 && S_ISLNK(aLinkStat.st_mode))
            theData->mFileAttributes |= kFileAttributeReparsePoint;
        // Normal is set only when no other attribute was.
        if (theData->mFileAttributes == 0)
            theData->mFileAttributes = kFileAttributeNormal;
        theData->mLastWriteTime = UnixTimeToFileTime(aStat.st_mtim.tv_sec, aStat.st_mtim.tv_nsec);
        // The creation time is reported equal to the write time.
        theData->mCreationTime = theData->mLastWriteTime;
        theData->mLastAccessTime = UnixTimeToFileTime(aStat.st_atim.tv_sec, aStat.st_atim.tv_nsec);
        // A folder reports size 0; a file's 64-bit size is split into its high and low halves.
        if (!S_ISDIR(aStat.st_mode))
        {
            uint64_t aSize = uint64_t(aStat.st_size);
            theData->mFileSizeLow = uint32_t(aSize);
            theData->mFileSizeHigh = uint32_t(aSize >> 32);
        }
    }
    else
        theData->mFileAttributes = kFileAttributeNormal;
    // Names longer than kMaxFindName - 1 bytes are cut to that length and terminated.
    size_t aLength = std::min(theName.size(), kMaxFindName - 1);
    memcpy(theData->mFileName, theName.data(), aLength);
    theData->mFileName[aLength] = 0;
}

// One search: the resolved folder, the matched names in sorted order, and the index of the one
// FindNextFile returns next; the FindHandle is a pointer to it.
struct Search
{
    std::string mFolder;
    std::vector<std::string> mNames;
    size_t mNext = 0;
};

// '*' matches any run of characters and '?' any one; letters compare by FoldCase, so only 'A'..'Z'
// fold.
bool MatchFrom(const char* p, const char* n)
{
    // Iterative glob with one level of backtracking over the last '*'.
    const char* aStar = nullptr;
    const char* aResume = nullptr;
    while (*n)
    {
        if (*p == '*')
        {
            aStar = p++;
            aResume = n;
        }
        else if (*p && (*p == '?' || FoldCase(*p) == FoldCase(*n)))
        {
            ++p;
            ++n;
        }
        else if (aStar)
        {
            // On a mismatch after a '*', the star takes one more character and matching resumes:
            // "a*c" against "abxc" fails at 'b' and at 'x', then matches at the final 'c'.
            p = aStar + 1;
            n = ++aResume;
        }
        else
            return false;
    }
    // Trailing stars match an empty rest, so "ab*" matches "ab".
    while (*p == '*')
        ++p;
    return *p == 0;
}

std::string HomeFolder()
{
    // HOME counts only when absolute, then the password entry's folder, and /tmp when neither
    // gives one.
    if (const char* aHome = getenv("HOME"); aHome && aHome[0] == '/')
        return aHome;
    if (const passwd* aPw = getpwuid(getuid()); aPw && aPw->pw_dir)
        return aPw->pw_dir;
    return "/tmp";
}

std::string XdgFolder(const char* theVariable, const char* theFallback)
{
    // The variable counts only when absolute; trailing slashes are cut, but "/" alone stays.
    if (const char* aValue = getenv(theVariable); aValue && aValue[0] == '/')
    {
        std::string aFolder = aValue;
        while (aFolder.size() > 1 && aFolder.back() == '/')
            aFolder.pop_back();
        return aFolder;
    }
    return HomeFolder() + theFallback;
}

// Opens a regular file for reading. O_NONBLOCK keeps open() from waiting for
// a writer when the name is a pipe (or for a device); the type is checked on
// the opened descriptor, so the answer holds for what was opened. -1, with
// the reason in theError, when it cannot be opened or is not a regular file.
int OpenRegularFile(const std::string& thePath, std::string* theError)
{
    if (thePath.empty())
    {
        if (theError)
            *theError = "no file name";
        return -1;
    }
    // The name is resolved without regard to case before the open.
    int aFd = open(ResolvePath(thePath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (aFd < 0)
    {
        if (theError)
            *theError = std::string("cannot be opened (") + strerror(errno) + ")";
        return -1;
    }
    struct stat aStat;
    if (fstat(aFd, &aStat) != 0 || !S_ISREG(aStat.st_mode))
    {
        close(aFd);
        if (theError)
            *theError = "not a regular file";
        // Callers that read errno see EINVAL for a file of another kind, as fstat itself may have
        // succeeded.
        errno = EINVAL;
        return -1;
    }
    // Reads of a regular file never block; clear the flag all the same, so
    // the descriptor behaves as an ordinary one.
    fcntl(aFd, F_SETFL, fcntl(aFd, F_GETFL) & ~O_NONBLOCK);
    return aFd;
}

// "." + theName + ".tmp-" + six characters of mkstemp's alphabet.
bool IsTemporaryNameOf(const std::string& theCandidate, const std::string& theName)
{
    // For "save.dat", ".save.dat.tmp-a1B2c3" matches; ".save.dat.tmp-a1B2" is too short and does
    // not.
    const std::string aPrefix = "." + theName + ".tmp-";
    if (theCandidate.size() != aPrefix.size() + 6 || theCandidate.compare(0, aPrefix.size(), aPrefix) != 0)
        return false;
    for (size_t i = aPrefix.size(); i < theCandidate.size(); ++i)
        if (!isalnum(static_cast<unsigned char>(theCandidate[i])))
            return false;
    return true;
}

// Removes the temporary files of theName in theFolder that no writer holds:
// each writer keeps an exclusive lock on its file until the rename, and the
// lock goes with the process, so an unlocked one was left by a writer that
// died. Only regular files of this user are touched.
void RemoveAbandonedTemporaries(const std::string& theFolder, const std::string& theName)
{
    DIR* aDir = opendir(theFolder.empty() ? "." : theFolder.c_str());
    if (!aDir)
        return;
    std::vector<std::string> aCandidates;
    while (dirent* anEntry = readdir(aDir))
        if (IsTemporaryNameOf(anEntry->d_name, theName))
            aCandidates.emplace_back(anEntry->d_name);
    closedir(aDir);
    for (const std::string& aCandidate : aCandidates)
    {
        // theFolder is empty or ends in '/', the form WriteFileAtomically passes it in.
        const std::string aPath = theFolder + aCandidate;
        // O_NOFOLLOW refuses a link at that name, and the checks below run on the descriptor
        // actually opened.
        int aFd = open(aPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (aFd < 0)
            continue;
        struct stat anOpened;
        struct stat aNamed;
        // The lock is taken only when no writer holds one; lstat then confirms the name still
        // denotes the opened file, so a different file put there meanwhile is not unlinked.
        if (fstat(aFd, &anOpened) == 0 && S_ISREG(anOpened.st_mode) && anOpened.st_uid == geteuid() &&
            flock(aFd, LOCK_EX | LOCK_NB) == 0 && lstat(aPath.c_str(), &aNamed) == 0 &&
            aNamed.st_dev == anOpened.st_dev && aNamed.st_ino == anOpened.st_ino)
            unlink(aPath.c_str());
        // Closing releases the lock taken above.
        close(aFd);
    }
}

} // namespace

FileTime UnixTimeToFileTime(int64_t theSeconds, int64_t theNanoseconds)
{
    // 100-ns ticks from 1970; seconds 1 and nanoseconds 500 give 10000005 ticks past the epoch
    // constant, and anything before 1601 gives 0.
    int64_t aTicks = theSeconds * 10000000 + theNanoseconds / 100;
    if (aTicks < -int64_t(kFileTimeUnixEpoch))
        return 0;
    return FileTime(int64_t(kFileTimeUnixEpoch) + aTicks);
}

uint64_t FileTimeToUnixTime(FileTime theTime)
{
    // Whole seconds, rounded down; times before 1970 give 0.
    return theTime < kFileTimeUnixEpoch ? 0 : (theTime - kFileTimeUnixEpoch) / 10000000;
}

// Only ASCII capitals fold; every other byte, UTF-8 ones included, compares as it is.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string FoldCase(const std::string& theText)
{
    std::string aResult = theText;
    for (char& c : aResult)
        c = FoldCase(c);
    return aResult;
}

// Empty parts vanish: "a//b/" and "/a/b" both give {"a", "b"}, so whether a path was absolute must
// be read from its first character.
std::vector<std::string> SplitPath(const std::string& thePath)
{
    std::vector<std::string> aParts;
    std::string aPart;
    for (char c : thePath)
    {
        if (IsSeparator(c))
        {
            if (!aPart.empty())
                aParts.push_back(aPart);
            aPart.clear();
        }
        else
            aPart += c;
    }
    if (!aPart.empty())
        aParts.push_back(aPart);
    return aParts;
}

std::string ResolvePath(const std::string& thePath)
{
    std::string aPlain = thePath;
    // Backslashes become '/' first, so "Data\\Maps" and "Data/Maps" resolve alike.
    std::replace(aPlain.begin(), aPlain.end(), '\\', '/');
    // A name longer than any path (a hostile data file may hold megabytes)
    // names nothing: the system refuses it at once, without a search.
    if (aPlain.empty() || aPlain.size() >= PATH_MAX)
        return aPlain;
    struct stat aStat;
    // A path that exists as spelled is returned without the cache; lstat, so a link to nothing
    // counts as existing.
    if (lstat(aPlain.c_str(), &aStat) == 0)
        return aPlain;

    const bool anAbsolute = aPlain[0] == '/';
    std::vector<std::string> aParts = SplitPath(aPlain);
    std::string aResult = anAbsolute ? "/" : "";
    // Held for the whole walk, as FindInFolder requires.
    std::lock_guard<std::mutex> aLock(gPathCacheLock);
    bool aFound = true;
    for (const std::string& aPart : aParts)
    {
        std::string aName = aPart;
        // After the first part that is not found, later parts are appended as spelled, having no
        // folder to search; "." and ".." are never looked up. With "/home/u/Saves" on disk,
        // "/home/u/saves/slot1" gives "/home/u/Saves/slot1" even when slot1 is missing.
        if (aFound && aPart != "." && aPart != "..")
        {
            std::string aStored = FindInFolder(aResult, aPart);
            if (aStored.empty())
                aFound = false;
            else
                aName = aStored;
        }
        aResult = JoinPath(aResult, aName);
    }
    // A trailing '/' of the input survives, so a folder prefix still ends in one.
    if (!aPlain.empty() && aPlain.back() == '/' && !aResult.empty() && aResult.back() != '/')
        aResult += '/';
    return aResult;
}

void FlushPathCache()
{
    std::lock_guard<std::mutex> aLock(gPathCacheLock);
    // Every listing goes; the next lookups read their folders again.
    gPathCache.clear();
}

FILE* OpenFile(const std::string& thePath, const char* theMode)
{
    if (thePath.empty() || !theMode)
        return nullptr;
    // A read opens only a regular file: a FIFO would block the open for
    // good and a device such as /dev/zero never ends.
    const std::string aMode = theMode;
    // A 'w', 'a' or '+' anywhere in the mode means writing; "r" and "rb" take the regular-file
    // path.
    if (aMode.find_first_of("wa+") == std::string::npos)
    {
        int aFd = OpenRegularFile(thePath, nullptr);
        if (aFd < 0)
            return nullptr;
        // fdopen takes over the descriptor; it is closed here only when fdopen fails.
        FILE* aRead = fdopen(aFd, theMode);
        if (aRead == nullptr)
            close(aFd);
        return aRead;
    }
    // A write may create the file, so it goes to fopen on the resolved path; an existing file
    // whose name differs only in case is the one opened.
    FILE* aFile = fopen(ResolvePath(thePath).c_str(), theMode);
    struct stat aStat;
    if (aFile && fstat(fileno(aFile), &aStat) == 0 && S_ISDIR(aStat.st_mode))
    {
        // A folder is not a file to read or write.
        fclose(aFile);
        errno = EISDIR;
        return nullptr;
    }
    return aFile;
}

bool FileExists(const std::string& thePath)
{
    struct stat aStat;
    // stat follows links, so a link to nothing does not exist here though ResolvePath keeps its
    // name.
    return !thePath.empty() && stat(ResolvePath(thePath).c_str(), &aStat) == 0;
}

bool FolderExists(const std::string& thePath)
{
    struct stat aStat;
    return !thePath.empty() && stat(ResolvePath(thePath).c_str(), &aStat) == 0 && S_ISDIR(aStat.st_mode);
}

int64_t GetFileSize(const std::string& thePath)
{
    struct stat aStat;
    if (thePath.empty() || stat(ResolvePath(thePath).c_str(), &aStat) != 0)
        return -1;
    return int64_t(aStat.st_size);
}

FileTime GetFileWriteTime(const std::string& thePath)
{
    struct stat aStat;
    if (thePath.empty() || stat(ResolvePath(thePath).c_str(), &aStat) != 0)
        return 0;
    return UnixTimeToFileTime(aStat.st_mtim.tv_sec, aStat.st_mtim.tv_nsec);
}

bool PathPassesThroughLink(const std::string& theFolder, const std::string& theRelative)
{
    // Each step resolves the path built so far, so case differences are followed as an open would
    // follow them.
    std::string aPath = ResolvePath(theFolder.empty() ? "." : theFolder);
    const std::vector<std::string> aParts = SplitPath(theRelative);
    for (const std::string& aPart : aParts)
    {
        aPath = ResolvePath(JoinPath(aPath, aPart));
        struct stat aStat;
        if (lstat(aPath.c_str(), &aStat) != 0)
            return false;   // nothing further exists yet
        // lstat sees the link itself: true at the first link met, false once a part does not
        // exist.
        if (S_ISLNK(aStat.st_mode))
            return true;
    }
    return false;
}

bool CreateFolder(const std::string& thePath)
{
    if (thePath.empty())
        return false;
    std::string aPath = ResolvePath(thePath);
    if (mkdir(aPath.c_str(), 0755) == 0)
        return true;
    struct stat aStat;
    // A folder already there counts as success; a file of that name does not.
    return errno == EEXIST && stat(aPath.c_str(), &aStat) == 0 && S_ISDIR(aStat.st_mode);
}

bool CreateFolders(const std::string& thePath)
{
    if (thePath.empty())
        return false;
    std::string aPath = ResolvePath(thePath);
    // Every prefix ending before a '/' is made in turn with errors ignored, and only the final
    // stat decides: "a/b/c" makes "a", "a/b", then "a/b/c".
    for (size_t i = 1; i < aPath.size(); ++i)
        if (aPath[i] == '/')
            mkdir(aPath.substr(0, i).c_str(), 0755);
    mkdir(aPath.c_str(), 0755);
    struct stat aStat;
    return stat(aPath.c_str(), &aStat) == 0 && S_ISDIR(aStat.st_mode);
}

bool DeleteFile(const std::string& thePath)
{
    return !thePath.empty() && unlink(ResolvePath(thePath).c_str()) == 0;
}

bool RemoveFolder(const std::string& thePath)
{
    return !thePath.empty() && rmdir(ResolvePath(thePath).c_str()) == 0;
}

bool RenameFile(const std::string& theFrom, const std::string& theTo)
{
    if (theFrom.empty() || theTo.empty())
        return false;
    return rename(ResolvePath(theFrom).c_str(), ResolvePath(theTo).c_str()) == 0;
}

std::string GetCurrentFolder()
{
    std::vector<char> aBuffer(4096);
    // The buffer doubles from 4096 while getcwd reports ERANGE, up to 2 MiB; any other error gives
    // "".
    while (!getcwd(aBuffer.data(), aBuffer.size()))
    {
        if (errno != ERANGE || aBuffer.size() > (1u << 20))
            return "";
        aBuffer.resize(aBuffer.size() * 2);
    }
    std::string aFolder = aBuffer.data();
    while (aFolder.size() > 1 && aFolder.back() == '/')
        aFolder.pop_back();
    return aFolder;
}

bool SetCurrentFolder(const std::string& thePath)
{
    return !thePath.empty() && chdir(ResolvePath(thePath).c_str()) == 0;
}

// theData is replaced only on success; a file over theMaxSize or a read error leaves it as it was.
bool ReadWholeFile(const std::string& thePath, std::vector<uint8_t>& theData, size_t theMaxSize)
{
    int aFd = OpenRegularFile(thePath, nullptr);
    if (aFd < 0)
        return false;
    FILE* aFile = fdopen(aFd, "rb");
    if (!aFile)
    {
        close(aFd);
        return false;
    }
    std::vector<uint8_t> aData;
    uint8_t aChunk[65536];
    bool anOk = true;
    for (;;)
    {
        size_t aRead = fread(aChunk, 1, sizeof(aChunk), aFile);
        // Checked before each append, so no more than theMaxSize bytes are ever held; a file of
        // exactly theMaxSize bytes still passes.
        if (aData.size() + aRead > theMaxSize)
        {
            anOk = false;
            break;
        }
        aData.insert(aData.end(), aChunk, aChunk + aRead);
        // A short read means end of file or an error, and ferror tells which.
        if (aRead < sizeof(aChunk))
        {
            anOk = !ferror(aFile);
            break;
        }
    }
    fclose(aFile);
    if (anOk)
        theData = std::move(aData);
    return anOk;
}

bool WriteFileAtomically(const std::string& thePath, const void* theData, size_t theSize)
{
    if (thePath.empty())
        return false;
    std::string aPath = ResolvePath(thePath);
    // aFolder keeps its trailing '/', so the temporary lies in the target's folder and the rename
    // stays within one file system.
    size_t aSlash = aPath.rfind('/');
    std::string aFolder = aSlash == std::string::npos ? "" : aPath.substr(0, aSlash + 1);
    std::string aName = aSlash == std::string::npos ? aPath : aPath.substr(aSlash + 1);
    if (aName.empty())
        return false;
    RemoveAbandonedTemporaries(aFolder, aName);
    std::string aTemp = aFolder + "." + aName + ".tmp-XXXXXX";
    std::vector<char> aTemplate;
    int aFd = -1;
    // Lock the new file before writing; when another writer's clean-up took
    // it between its creation and the lock (it has no name any more), make
    // another.
    for (int anAttempt = 0; anAttempt < 8 && aFd < 0; ++anAttempt)
    {
        aTemplate.assign(aTemp.begin(), aTemp.end());
        aTemplate.push_back(0);
        // mkostemp replaces the six X's and creates the file exclusively; the template is refilled
        // each attempt, as the call writes into it.
        aFd = mkostemp(aTemplate.data(), O_CLOEXEC);
        if (aFd < 0)
            return false;
        struct stat aStat;
        // A link count of 0 means a clean-up unlinked the file between its creation and this lock;
        // it is closed and another made, for at most 8 attempts.
        if (flock(aFd, LOCK_EX) != 0 || fstat(aFd, &aStat) != 0 || aStat.st_nlink == 0)
        {
            close(aFd);
            aFd = -1;
        }
    }
    if (aFd < 0)
        return false;
    bool anOk = true;
    const uint8_t* aBytes = static_cast<const uint8_t*>(theData);
    size_t aLeft = theSize;
    while (aLeft > 0)
    {
        // Interrupted writes retry, and partial writes continue where they stopped.
        ssize_t aWritten = write(aFd, aBytes, aLeft);
        if (aWritten < 0)
        {
            if (errno == EINTR)
                continue;
            anOk = false;
            break;
        }
        aBytes += aWritten;
        aLeft -= size_t(aWritten);
    }
    // Synced before the rename, so the name never points to data still unwritten.
    if (anOk && fsync(aFd) != 0)
        anOk = false;
    if (anOk)
    {
        // Keep the permissions of the file being replaced.
        struct stat aStat;
        // The mode comes from the file being replaced (stat follows a link); a new file gets 0644
        // instead of mkostemp's own mode.
        if (stat(aPath.c_str(), &aStat) == 0)
            fchmod(aFd, aStat.st_mode & 07777);
        else
            fchmod(aFd, 0644);
        // Renamed while still locked, so no clean-up can take it before.
        anOk = rename(aTemplate.data(), aPath.c_str()) == 0;
    }
    if (!anOk)
        unlink(aTemplate.data());
    if (close(aFd) != 0)
        anOk = false;
    if (!anOk)
        return false;
    // Syncing the folder records the rename itself; a failure here is ignored, as the file is
    // already in place.
    int aDirFd = open(aFolder.empty() ? "." : aFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (aDirFd >= 0)
    {
        fsync(aDirFd);
        close(aDirFd);
    }
    return true;
}

// ---------------------------------------------------------------------------

MappedFile::~MappedFile() { Close(); }

bool MappedFile::Open(const std::string& thePath)
{
    // Any earlier mapping is released first. An empty file opens without a mapping: mData stays
    // null and mSize 0.
    Close();
    if (thePath.empty())
        return false;
    int aFd = OpenRegularFile(thePath, nullptr);
    if (aFd < 0)
        return false;
    struct stat aStat;
    if (fstat(aFd, &aStat) != 0)
    {
        close(aFd);
        return false;
    }
    mSize = uint64_t(aStat.st_size);
    if (mSize > 0)
    {
        void* aView = mmap(nullptr, size_t(mSize), PROT_READ, MAP_PRIVATE, aFd, 0);
        if (aView == MAP_FAILED)
        {
            close(aFd);
            mSize = 0;
            return false;
        }
        mData = static_cast<const uint8_t*>(aView);
    }
    // The mapping stays valid after its descriptor is closed.
    close(aFd);
    mOpen = true;
    return true;
}

void MappedFile::Close()
{
    // munmap needs the mapped length, which mSize still holds here.
    if (mData)
        munmap(const_cast<uint8_t*>(mData), size_t(mSize));
    mData = nullptr;
    mSize = 0;
    mOpen = false;
}

// ---------------------------------------------------------------------------

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::Open(const std::string& thePath, std::string* theError)
{
    Close();
    int aFd = OpenRegularFile(thePath, theError);
    if (aFd < 0)
        return false;
    struct stat aStat;
    if (fstat(aFd, &aStat) != 0)
    {
        if (theError)
            *theError = std::string("cannot be read (") + strerror(errno) + ")";
        close(aFd);
        return false;
    }
    mFd = aFd;
    // The descriptor stays open for ReadAt; mSize is the size at the time of opening.
    mSize = uint64_t(aStat.st_size);
    return true;
}

void ReadOnlyFile::Close()
{
    if (mFd >= 0)
        close(mFd);
    mFd = -1;
    mSize = 0;
}

size_t ReadOnlyFile::ReadAt(uint64_t theOffset, void* theBuffer, size_t theCount) const
{
    // An offset beyond off_t's range reads nothing; otherwise a short count means end of file or
    // an error.
    if (mFd < 0 || theCount == 0 || theOffset > uint64_t(std::numeric_limits<off_t>::max()))
        return 0;
    auto* aDest = static_cast<uint8_t*>(theBuffer);
    size_t aDone = 0;
    while (aDone < theCount)
    {
        // pread leaves the descriptor's offset alone, so reads at different offsets do not disturb
        // each other.
        ssize_t aRead = pread(mFd, aDest + aDone, theCount - aDone, off_t(theOffset + aDone));
        if (aRead < 0 && errno == EINTR)
            continue;
        if (aRead <= 0)
            break;
        aDone += size_t(aRead);
    }
    return aDone;
}

// ---------------------------------------------------------------------------

bool WildcardMatch(const std::string& thePattern, const std::string& theName)
{
    // "*" and "*.*" match every name, names without a dot included.
    if (thePattern == "*" || thePattern == "*.*")
        return true;
    if (MatchFrom(thePattern.c_str(), theName.c_str()))
        return true;
    // A pattern ending in ".*" also matches the name without an extension: "save.*" matches
    // "save".
    if (thePattern.size() >= 2 && thePattern.compare(thePattern.size() - 2, 2, ".*") == 0)
        return MatchFrom(thePattern.substr(0, thePattern.size() - 2).c_str(), theName.c_str());
    return false;
}

FindHandle FindFirstFile(const std::string& thePattern, FindData* theData)
{
    if (thePattern.empty() || !theData)
        return kInvalidFindHandle;
    size_t aSlash = thePattern.find_last_of("/\\");
    // The folder part keeps its trailing separator; a pattern ending in a separator has no name
    // part and is refused.
    std::string aFolderPart = aSlash == std::string::npos ? "" : thePattern.substr(0, aSlash + 1);
    std::string aNamePart = aSlash == std::string::npos ? thePattern : thePattern.substr(aSlash + 1);
    if (aNamePart.empty())
        return kInvalidFindHandle;

    auto* aSearch = new Search;
    aSearch->mFolder = aFolderPart.empty() ? "" : ResolvePath(aFolderPart);
    // Without '*' or '?' the pattern names one entry, found without regard to case; "." and ".."
    // are never returned.
    if (aNamePart.find_first_of("*?") == std::string::npos)
    {
        // One name: the entry the resolver finds, when it exists.
        std::string aFull = ResolvePath(thePattern);
        struct stat aStat;
        if (aNamePart != "." && aNamePart != ".." && stat(aFull.c_str(), &aStat) == 0)
        {
            size_t aLast = aFull.find_last_of('/');
            aSearch->mNames.push_back(aLast == std::string::npos ? aFull : aFull.substr(aLast + 1));
        }
    }
    else
    {
        std::vector<std::string> aNames;
        // An unreadable folder leaves the list empty, and the search fails below.
        ReadFolder(aSearch->mFolder, aNames);
        std::sort(aNames.begin(), aNames.end());
        for (std::string& aName : aNames)
            if (WildcardMatch(aNamePart, aName))
                aSearch->mNames.push_back(std::move(aName));
    }
    if (aSearch->mNames.empty())
    {
        delete aSearch;
        return kInvalidFindHandle;
    }
    // A handle that is returned has already filled theData with its first entry.
    FindNextFile(aSearch, theData);
    return aSearch;
}

bool FindNextFile(FindHandle theHandle, FindData* theData)
{
    if (!theHandle || theHandle == kInvalidFindHandle || !theData)
        return false;
    auto* aSearch = static_cast<Search*>(theHandle);
    // False once every name has been given; the handle stays open until FindClose.
    if (aSearch->mNext >= aSearch->mNames.size())
        return false;
    const std::string& aName = aSearch->mNames[aSearch->mNext++];
    FillFindData(JoinPath(aSearch->mFolder, aName), aName, theData);
    return true;
}

bool FindClose(FindHandle theHandle)
{
    if (!theHandle || theHandle == kInvalidFindHandle)
        return false;
    delete static_cast<Search*>(theHandle);
    return true;
}

std::string GetUserDataFolder() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }

std::string GetUserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

} // namespace Vorn::Platform
