/*
 * Exercises a file layer that gives Windows-style file access on Linux: case-insensitive path
 * resolution over a cache of folder listings, FindFirstFile-style searches with Windows wildcards,
 * mapped and read-only files, atomic replacement through temporaries that later writes clean up,
 * folder helpers, XDG user folders and FILETIME conversion. The FilesTest fixture gives each test
 * a fresh scratch folder and resolves names under it, and List drains a search handle into the
 * names it yields. Tests that change the current folder, the environment or permissions set them
 * back before they finish.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/Files.h"
#include "support/ScratchFolder.h"

using namespace Vorn::Platform;
namespace fs = std::filesystem;

namespace
{

class FilesTest : public testing::Test
{
protected:
    // Gives the owner full rights on "locked" again so the scratch folder can be removed after the
    // permissions test; the error code absorbs the case where that folder was never made.
    void TearDown() override
    {
        std::error_code anError;
        fs::permissions(mRoot / "locked", fs::perms::owner_all, anError);
    }

    std::string Path(const std::string& theRelative) const { return mScratch.Path(theRelative); }
    void Write(const std::string& theRelative, const std::string& theData) const { mScratch.Write(theRelative, theData); }
    std::string Read(const std::string& theRelative) const { return mScratch.Read(theRelative); }

    // Collects names in the order the search returns them, with a parallel list of attributes when
    // one is asked for. An invalid first handle means nothing matched, and any handle that was
    // opened is checked to close.
    std::vector<std::string> List(const std::string& thePattern, std::vector<uint32_t>* theAttributes = nullptr)
    {
        std::vector<std::string> aNames;
        FindData aData;
        FindHandle aSearch = FindFirstFile(thePattern, &aData);
        if (aSearch == kInvalidFindHandle)
            return aNames;
        do
        {
            aNames.push_back(aData.mFileName);
            if (theAttributes)
                theAttributes->push_back(aData.mFileAttributes);
        } while (FindNextFile(aSearch, &aData));
        EXPECT_TRUE(FindClose(aSearch));
        return aNames;
    }

    ScratchFolder mScratch;
    // Members are initialised in declaration order, so mScratch exists before mRoot is taken from
    // it.
    const fs::path mRoot = mScratch.Root();
};

} // namespace

// Each part of a path is matched against the real entries in any case, with '\' accepted as a
// separator and doubled separators collapsed. An entry whose name matches exactly wins over others
// that differ only in case. Parts that do not exist are kept as written, and "." and ".." are kept
// literally while the parts after them are still matched.
TEST_F(FilesTest, ResolverFindsNamesInAnyCaseWithEitherSeparator)
{
    Write("Data/Images/Fish.PNG", "fish");
    Write("Data/Images/fish.png", "exact");
    Write("Data/Sounds/Bubble.wav", "wav");

    const std::string aRoot = mRoot.string();
    struct Case { const char* asked; const char* found; } cases[] = {
        {"/data/images/FISH.png", "/Data/Images/Fish.PNG"},
        {"\\DATA\\images\\fish.png", "/Data/Images/fish.png"},   // an exact name wins
        {"/Data/Images/Fish.PNG", "/Data/Images/Fish.PNG"},
        {"/data//sounds/bubble.WAV", "/Data/Sounds/Bubble.wav"},
        {"/data\\sounds/new/file.txt", "/Data/Sounds/new/file.txt"}, // missing parts kept as asked
        {"/DATA/Sounds/./../images/fish.PNG", "/Data/Sounds/./../Images/Fish.PNG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(aRoot + c.asked), aRoot + c.found) << c.asked;

    // Relative paths resolve against the current folder.
    const fs::path anOld = fs::current_path();
    // Relative paths are tried from inside the scratch root; the old current folder is put back at
    // the end.
    fs::current_path(mRoot);
    EXPECT_EQ(ResolvePath("DATA\\SOUNDS\\BUBBLE.WAV"), "Data/Sounds/Bubble.wav");
    FILE* aFile = OpenFile("data/images/FISH.png", "rb");
    ASSERT_NE(aFile, nullptr);
    char aBuffer[8] = {};
    EXPECT_EQ(fread(aBuffer, 1, sizeof(aBuffer), aFile), 4u);
    EXPECT_STREQ(aBuffer, "fish");
    fclose(aFile);
    // FileExists is true for folders as well, while FolderExists is false for files; GetFileSize
    // returns -1 for a missing file.
    EXPECT_TRUE(FileExists("data/SOUNDS"));
    EXPECT_TRUE(FolderExists("data/SOUNDS"));
    EXPECT_FALSE(FolderExists("data/sounds/bubble.wav"));
    EXPECT_EQ(GetFileSize("DATA/sounds/BUBBLE.wav"), 3);
    EXPECT_EQ(GetFileSize("data/none"), -1);
    EXPECT_EQ(OpenFile("data/images", "rb"), nullptr) << "a folder does not open as a file";
    fs::current_path(anOld);
}

// A cached folder listing must still find entries created right after it was read, even within the
// same timestamp, and must find a name whose case has changed, both before and after
// FlushPathCache.
TEST_F(FilesTest, ResolverSeesFilesMadeAfterAFolderWasCached)
{
    Write("Cache/First.txt", "1");
    EXPECT_EQ(ResolvePath(Path("cache/first.TXT")), Path("Cache/First.txt"));
    // Made in the same instant as the cached listing: still found.
    for (int i = 0; i < 20; ++i)
    {
        std::string aName = "Cache/New" + std::to_string(i) + ".Txt";
        Write(aName, "n");
        EXPECT_EQ(ResolvePath(Path("CACHE/new" + std::to_string(i) + ".txt")), Path(aName));
    }
    // Renamed in case: the new name is found.
    fs::rename(mRoot / "Cache/First.txt", mRoot / "Cache/FIRST.TXT");
    EXPECT_EQ(ResolvePath(Path("cache/first.txt")), Path("Cache/FIRST.TXT"));
    FlushPathCache();
    EXPECT_EQ(ResolvePath(Path("cache/First.txt")), Path("Cache/FIRST.TXT"));
}

// Four threads resolve the same name 200 times each while thread 0 adds a file every tenth pass,
// twenty in all. Any wrong answer is counted, and afterwards every added file must resolve to its
// stored case.
TEST_F(FilesTest, ResolverIsSafeAcrossThreads)
{
    Write("Shared/Base.txt", "b");
    std::atomic<int> aWrong{0};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < 4; ++t)
        aThreads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
            {
                if (t == 0 && i % 10 == 0)
                    Write("Shared/Made" + std::to_string(i) + ".TXT", "m");
                if (ResolvePath(Path("SHARED/base.TXT")) != Path("Shared/Base.txt"))
                    ++aWrong;
            }
        });
    for (std::thread& aThread : aThreads)
        aThread.join();
    EXPECT_EQ(aWrong.load(), 0);
    for (int i = 0; i < 200; i += 10)
        EXPECT_EQ(ResolvePath(Path("shared/made" + std::to_string(i) + ".txt")),
                  Path("Shared/Made" + std::to_string(i) + ".TXT"));
}

// Matching ignores case and follows Windows meanings: "*.*" also matches names without a dot, a
// trailing ".*" may match nothing including the dot, "?" needs exactly one character, and an empty
// pattern matches only an empty name.
TEST(FilesWildcard, WindowsMeaningTable)
{
    struct Case { const char* pattern; const char* name; bool match; } cases[] = {
        {"*", "readme", true},
        {"*.*", "readme", true},          // no dot needed
        {"*.*", "a.b.c", true},
        {"*.png", "FISH.PNG", true},
        {"*.png", "fish.png.bak", false},
        {"*.png", "png", false},
        {"read.*", "read", true},         // ".*" may match nothing, dot included
        {"read.*", "read.me", true},
        {"read.*", "reader", false},
        {"f?sh.*", "fish.png", true},
        {"f?sh", "fsh", false},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b", "xxaxxbxxc", false},
        {"anim_*", "ANIM_01.png", true},
        {"", "", true},
        {"?", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST_F(FilesTest, FolderSearch)
{
    Write("Pics/b.PNG", "bb");
    Write("Pics/a.png", "a");
    Write("Pics/README", "r");
    Write("Pics/Sub/c.png", "c");

    // Entries come back in byte order of their stored names, upper case before lower, which the
    // expected vectors depend on.
    EXPECT_EQ(List(Path("pics/*.*")), (std::vector<std::string>{"README", "Sub", "a.png", "b.PNG"}));
    EXPECT_EQ(List(Path("PICS\\*.png")), (std::vector<std::string>{"a.png", "b.PNG"}));
    EXPECT_EQ(List(Path("pics/?.png")), (std::vector<std::string>{"a.png", "b.PNG"}));
    EXPECT_EQ(List(Path("pics/*.jpg")), std::vector<std::string>{});
    EXPECT_EQ(List(Path("nothere/*")), std::vector<std::string>{});
    // No wildcard: the one entry, file or folder, in its stored case.
    EXPECT_EQ(List(Path("pics/readme")), std::vector<std::string>{"README"});
    EXPECT_EQ(List(Path("pics/sub")), std::vector<std::string>{"Sub"});
    // "." names no entry, so the search finds nothing.
    EXPECT_EQ(List(Path("pics/.")), std::vector<std::string>{});

    std::vector<uint32_t> anAttributes;
    List(Path("pics/*"), &anAttributes);
    ASSERT_EQ(anAttributes.size(), 4u);
    // Index 1 is "Sub" and index 2 is "a.png" in the byte order above.
    EXPECT_EQ(anAttributes[1], kFileAttributeDirectory);
    EXPECT_EQ(anAttributes[2] & kFileAttributeDirectory, 0u);

    // A link to a folder shows as a folder and as a link.
    fs::create_directory_symlink(mRoot / "Pics/Sub", mRoot / "Pics/link");
    anAttributes.clear();
    EXPECT_EQ(List(Path("pics/l*"), &anAttributes), std::vector<std::string>{"link"});
    // A symbolic link to a folder is reported with both the directory and the reparse-point
    // attribute.
    EXPECT_EQ(anAttributes, std::vector<uint32_t>{kFileAttributeDirectory | kFileAttributeReparsePoint});

    FindData aData;
    FindHandle aSearch = FindFirstFile(Path("pics/b.png"), &aData);
    ASSERT_NE(aSearch, kInvalidFindHandle);
    // The size is split into a low and a high 32-bit half, as in Windows find data.
    EXPECT_EQ(aData.mFileSizeLow, 2u);
    EXPECT_EQ(aData.mFileSizeHigh, 0u);
    EXPECT_NE(aData.mLastWriteTime, 0u);
    EXPECT_EQ(aData.mLastWriteTime, GetFileWriteTime(Path("Pics/b.PNG")));
    EXPECT_FALSE(FindNextFile(aSearch, &aData));
    FindClose(aSearch);
    // Closing the invalid handle reports failure instead of acting on it.
    EXPECT_FALSE(FindClose(kInvalidFindHandle));
}

// MappedFile opens through case resolution. Opening again closes the current mapping first, and an
// empty file opens with size 0 and null data. A failed open leaves it closed, and a folder does
// not open.
TEST_F(FilesTest, MappedFiles)
{
    Write("Map/Data.bin", std::string("\x00\x01\x02\xFF", 4));
    Write("Map/empty", "");
    MappedFile aFile;
    ASSERT_TRUE(aFile.Open(Path("map/data.BIN")));
    ASSERT_EQ(aFile.GetSize(), 4u);
    EXPECT_EQ(aFile.GetData()[3], 0xFF);

    // Reopening another file closes the first.
    ASSERT_TRUE(aFile.Open(Path("map/empty")));
    EXPECT_TRUE(aFile.IsOpen());
    EXPECT_EQ(aFile.GetSize(), 0u);
    EXPECT_EQ(aFile.GetData(), nullptr);

    EXPECT_FALSE(aFile.Open(Path("map/missing")));
    EXPECT_FALSE(aFile.IsOpen());
    EXPECT_FALSE(aFile.Open(Path("map")));
}

TEST_F(FilesTest, AtomicWritesReplaceWholeOrNotAtAll)
{
    Write("Out/settings.txt", "old contents");
    // The target is found in its stored case, so "Out/settings.txt" is the file replaced.
    ASSERT_TRUE(WriteFileAtomically(Path("out/SETTINGS.txt"), "new", 3));
    EXPECT_EQ(Read("Out/settings.txt"), "new");
    // Nothing but the file is left in the folder.
    EXPECT_EQ(List(Path("out/*")), std::vector<std::string>{"settings.txt"});

    EXPECT_TRUE(WriteFileAtomically(Path("out/fresh.bin"), "", 0));
    EXPECT_EQ(GetFileSize(Path("out/fresh.bin")), 0);

    // A folder that does not exist, or a file used as a folder: reported.
    EXPECT_FALSE(WriteFileAtomically(Path("nofolder/x.txt"), "x", 1));
    EXPECT_FALSE(WriteFileAtomically(Path("out/settings.txt/x"), "x", 1));
    // A path ending in a separator names no file and is refused.
    EXPECT_FALSE(WriteFileAtomically(Path("out/"), "x", 1));

    // A folder we may not write to: reported, and the old file stays.
    if (geteuid() != 0)
    {
        Write("locked/keep.txt", "keep");
        fs::permissions(mRoot / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(WriteFileAtomically(Path("locked/keep.txt"), "lost", 4));
        EXPECT_EQ(Read("locked/keep.txt"), "keep");
    }
}

TEST_F(FilesTest, FolderHelpers)
{
    // CreateFolders reuses folders that already exist in another case instead of making a second
    // one, and CreateFolder on an existing folder succeeds. RemoveFolder fails here because a/b
    // still holds c.
    ASSERT_TRUE(CreateFolders(Path("a/b/c")));
    EXPECT_TRUE(FolderExists(Path("A/B/C")));
    EXPECT_TRUE(CreateFolders(Path("A/B/C/d")));
    EXPECT_TRUE(FolderExists(Path("a/b/c/d")));
    EXPECT_EQ(List(Path("a/b/*")), std::vector<std::string>{"c"}) << "no second folder in another case";
    EXPECT_TRUE(CreateFolder(Path("a/B")));
    EXPECT_FALSE(RemoveFolder(Path("a/b")));
    Write("a/b/f.txt", "f");
    EXPECT_TRUE(RenameFile(Path("A/b/F.TXT"), Path("a/b/g.txt")));
    EXPECT_TRUE(FileExists(Path("a/b/g.txt")));
    EXPECT_TRUE(DeleteFile(Path("A/B/G.txt")));
    EXPECT_FALSE(DeleteFile(Path("a/b/g.txt")));

    const fs::path anOld = fs::current_path();
    ASSERT_TRUE(SetCurrentFolder(Path("A/B")));
    // GetCurrentFolder returns the canonical path, in the stored case.
    EXPECT_EQ(GetCurrentFolder(), fs::canonical(mRoot / "a/b").string());
    fs::current_path(anOld);

    std::vector<uint8_t> aData;
    Write("whole.bin", "0123456789");
    EXPECT_TRUE(ReadWholeFile(Path("WHOLE.bin"), aData));
    EXPECT_EQ(aData.size(), 10u);
    // A 10-byte file over a limit of 9 is refused; the vector still holds the 10 bytes of the
    // earlier read.
    EXPECT_FALSE(ReadWholeFile(Path("whole.bin"), aData, 9)) << "larger than allowed";
    EXPECT_EQ(aData.size(), 10u);
    EXPECT_FALSE(ReadWholeFile(Path("none.bin"), aData));
}

// A trailing '/' is dropped from an XDG value. An unset or relative value falls back to
// $HOME/.local/share for data and to $HOME/.config for configuration.
TEST(FilesUserFolders, FollowXdgWithHomeFallback)
{
    const char* aData = getenv("XDG_DATA_HOME");
    const char* aConfig = getenv("XDG_CONFIG_HOME");
    const std::string aSavedData = aData ? aData : "";
    const std::string aSavedConfig = aConfig ? aConfig : "";
    const char* aHome = getenv("HOME");
    const std::string aSavedHome = aHome ? aHome : "";

    setenv("XDG_DATA_HOME", "/x/data/", 1);
    setenv("XDG_CONFIG_HOME", "/x/config", 1);
    EXPECT_EQ(GetUserDataFolder(), "/x/data");
    EXPECT_EQ(GetUserConfigFolder(), "/x/config");

    // Unset or relative values fall back to the home folder.
    setenv("HOME", "/home/diver", 1);
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(GetUserDataFolder(), "/home/diver/.local/share");
    EXPECT_EQ(GetUserConfigFolder(), "/home/diver/.config");

    setenv("XDG_DATA_HOME", aSavedData.c_str(), 1);
    setenv("XDG_CONFIG_HOME", aSavedConfig.c_str(), 1);
    setenv("HOME", aSavedHome.c_str(), 1);
}

// FILETIME counts 100 ns ticks from 1601, so the Unix epoch is 116444736000000000. The second
// argument is in nanoseconds: 500 ns adds 5 ticks. Times before the epoch convert back to 0.
TEST(FilesTime, FileTimeConversions)
{
    EXPECT_EQ(UnixTimeToFileTime(0), 116444736000000000ull);
    EXPECT_EQ(UnixTimeToFileTime(1, 500), 116444736010000005ull);
    EXPECT_EQ(FileTimeToUnixTime(UnixTimeToFileTime(1700000000)), 1700000000u);
    EXPECT_EQ(FileTimeToUnixTime(5), 0u);
}

// A FIFO, a folder and a link to /dev/zero must each be refused by every reader, without blocking
// on a FIFO that has no writer. The names are given in other cases than stored, so resolution
// still applies.
TEST_F(FilesTest, ReadersRefusePipesDevicesAndFoldersWithoutWaiting)
{
    Write("Dir/keep.txt", "k");
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    // Each opener runs aside: one that waits for a writer fails here
    // instead of hanging the suite.
    struct Case { const char* what; std::function<bool(const std::string&)> open; } cases[] = {
        {"ReadOnlyFile", [](const std::string& p) { ReadOnlyFile f; return f.Open(p); }},
        {"MappedFile", [](const std::string& p) { MappedFile f; return f.Open(p); }},
        {"ReadWholeFile", [](const std::string& p) { std::vector<uint8_t> d; return ReadWholeFile(p, d); }},
        {"OpenFile rb", [](const std::string& p) {
             FILE* f = OpenFile(p, "rb");
             if (f != nullptr)
                 fclose(f);
             return f != nullptr;
         }},
    };
    // A device that never ends, under a name of the data.
    ASSERT_EQ(symlink("/dev/zero", Path("zero").c_str()), 0);
    for (const Case& c : cases)
    {
        for (const char* aName : {"pipe", "dir", "zero"})
        {
            SCOPED_TRACE(std::string(c.what) + " " + aName);
            // The future's destructor waits for the open to finish, so a blocked open must be
            // released before moving on.
            auto anOpen = std::async(std::launch::async, c.open, Path(aName));
            if (anOpen.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            {
                // Opening the write end lets a reader blocked in open on the FIFO return, so the
                // following wait can end.
                int aWriter = open(Path("pipe").c_str(), O_WRONLY | O_NONBLOCK);
                anOpen.wait();
                close(aWriter);
                ADD_FAILURE() << "the open waited";
                continue;
            }
            EXPECT_FALSE(anOpen.get());
        }
    }
    std::string aReason;
    ReadOnlyFile aFile;
    EXPECT_FALSE(aFile.Open(Path("pipe"), &aReason));
    // The reason text tells a non-regular file apart from an open error, and the open error
    // includes the system message.
    EXPECT_EQ(aReason, "not a regular file");
    EXPECT_FALSE(aFile.Open(Path("missing"), &aReason));
    EXPECT_EQ(aReason, "cannot be opened (No such file or directory)");
    EXPECT_FALSE(aFile.IsOpen());
}

// ReadAt returns the bytes actually read, clipped at the file's current size. An offset at or past
// the end gives 0, including the largest 64-bit offset. After truncation reads follow the new
// size, and after Close every read gives 0.
TEST_F(FilesTest, ReadOnlyFileReadsAtOffsetsAndStopsAtTheCurrentEnd)
{
    Write("Data/File.bin", "0123456789");
    ReadOnlyFile aFile;
    ASSERT_TRUE(aFile.Open(Path("data/file.BIN")));
    EXPECT_EQ(aFile.GetSize(), 10u);
    char aBuffer[16] = {};
    EXPECT_EQ(aFile.ReadAt(3, aBuffer, 4), 4u);
    EXPECT_EQ(std::string(aBuffer, 4), "3456");
    EXPECT_EQ(aFile.ReadAt(8, aBuffer, 16), 2u);
    EXPECT_EQ(aFile.ReadAt(10, aBuffer, 1), 0u);
    EXPECT_EQ(aFile.ReadAt(~uint64_t(0), aBuffer, 1), 0u);

    // Cut shorter while open: reads end at the new end, nothing faults.
    ASSERT_EQ(truncate(Path("Data/File.bin").c_str(), 5), 0);
    EXPECT_EQ(aFile.ReadAt(3, aBuffer, 4), 2u);
    EXPECT_EQ(aFile.ReadAt(6, aBuffer, 4), 0u);
    aFile.Close();
    EXPECT_EQ(aFile.ReadAt(0, aBuffer, 1), 0u);
}

// A temporary is removed only when its name is exactly "." + file name + ".tmp-" + six characters,
// it is a regular file, and no one holds a lock on it. A link of that pattern is neither followed
// nor removed, and names off the pattern, folders and locked files stay.
TEST_F(FilesTest, AtomicWritesRemoveTemporariesLeftByKilledWriters)
{
    Write("Cfg/settings.reg", "old");
    // Left behind by writers that died (nobody holds them), one being
    // written right now (locked), and names that are not this file's.
    const std::vector<std::string> anAbandoned = {".settings.reg.tmp-a1B2c3", ".settings.reg.tmp-ZZZZZZ"};
    const std::vector<std::string> aKept = {".settings.reg.tmp-Locked", ".settings.reg.tmp-abc",
                                            ".settings.reg.tmp-abcdefg", ".other.reg.tmp-a1B2c3",
                                            "settings.reg.tmp-a1B2c3", ".settings.reg.tmp-Folder"};
    for (const std::string& aName : anAbandoned)
        Write("Cfg/" + aName, "partial");
    for (const std::string& aName : aKept)
        if (aName != ".settings.reg.tmp-Folder")
            Write("Cfg/" + aName, "keep");
    fs::create_directory(mRoot / "Cfg" / ".settings.reg.tmp-Folder");
    // A link of the pattern is not followed nor removed.
    Write("elsewhere.txt", "outside");
    fs::create_symlink(mRoot / "elsewhere.txt", mRoot / "Cfg" / ".settings.reg.tmp-LINK00");
    int aLocked = open(Path("Cfg/.settings.reg.tmp-Locked").c_str(), O_RDONLY);
    ASSERT_GE(aLocked, 0);
    // An exclusive flock on this temporary stands for a writer that is still alive.
    ASSERT_EQ(flock(aLocked, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileAtomically(Path("Cfg/settings.reg"), "new", 3));
    EXPECT_EQ(Read("Cfg/settings.reg"), "new");
    for (const std::string& aName : anAbandoned)
        EXPECT_FALSE(fs::exists(mRoot / "Cfg" / aName)) << aName;
    for (const std::string& aName : aKept)
        EXPECT_TRUE(fs::exists(mRoot / "Cfg" / aName)) << aName;
    EXPECT_TRUE(fs::is_symlink(mRoot / "Cfg" / ".settings.reg.tmp-LINK00"));
    EXPECT_EQ(Read("elsewhere.txt"), "outside");
    close(aLocked);
}

// Twenty child processes each rewrite 256 KiB in a loop until they are killed, leaving temporaries
// at different stages. One more successful write must then remove them all and leave only the
// whole new file.
TEST_F(FilesTest, KilledWritersLeaveNothingBehindForLong)
{
    // Writers killed at random points of their writes, then one more write:
    // only the file itself is left, whole.
    Write("Kill/data.bin", "start");
    const std::string aTarget = Path("kill/data.bin");
    const std::string aBig(256 * 1024, 'x');
    for (int i = 0; i < 20; ++i)
    {
        pid_t aChild = fork();
        ASSERT_GE(aChild, 0);
        if (aChild == 0)
        {
            // The child never leaves this loop; SIGKILL from the parent is its only way out.
            for (;;)
                WriteFileAtomically(aTarget, aBig.data(), aBig.size());
        }
        // Each pass waits 0.5 ms longer than the one before, starting at 2 ms, so the kills land
        // at different points in the write.
        usleep(useconds_t(2000 + i * 500));
        kill(aChild, SIGKILL);
        waitpid(aChild, nullptr, 0);
    }
    ASSERT_TRUE(WriteFileAtomically(aTarget, "end", 3));
    EXPECT_EQ(List(Path("kill/*")), std::vector<std::string>{"data.bin"});
    EXPECT_EQ(Read("Kill/data.bin"), "end");
}
