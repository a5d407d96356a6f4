// The scratch folders tests make: gone when they go, and made inside the
// test program's run folder, so that a child that never cleans up (killed,
// or ended with _exit) leaves nothing behind the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ChildOutput.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace
{

bool Inside(const std::string& thePath, const std::string& theFolder)
{
    return !theFolder.empty() && thePath.rfind(theFolder + "/", 0) == 0;
}

std::string RunFolder()
{
    const char* aRoot = getenv(VornTest::kScratchRootVariable);
    return aRoot != nullptr ? aRoot : "";
}

} // namespace

TEST(ScratchFolder, GoesWithItsFilesAlsoWhenTheScopeIsLeftEarly)
{
    std::string aKept;
    auto aLeaveEarly = [&](bool theEarly)
    {
        ScratchFolder aFolder;
        aFolder.Write("a/b/c.txt", "x");
        aKept = aFolder.Root().string();
        if (theEarly)
            return;
        EXPECT_EQ(aFolder.Read("a/b/c.txt"), "x");
    };
    for (bool anEarly : {false, true})
    {
        aLeaveEarly(anEarly);
        ASSERT_FALSE(aKept.empty());
        EXPECT_FALSE(fs::exists(aKept)) << aKept;
    }
}

TEST(ScratchFolder, IsMadeInsideTheRunFolderWithThePerUserFolders)
{
    const std::string aRun = RunFolder();
    ASSERT_TRUE(fs::is_directory(aRun)) << aRun;
    EXPECT_EQ(fs::path(aRun).parent_path(), "/tmp");
    ScratchFolder aFolder;
    EXPECT_TRUE(Inside(aFolder.Root().string(), aRun)) << aFolder.Root();
    EXPECT_TRUE(Inside(getenv("XDG_DATA_HOME"), aRun));
    EXPECT_TRUE(Inside(getenv("XDG_CONFIG_HOME"), aRun));
}

// Run by the test below only: reports this program's per-user folder and a
// scratch folder, then ends without removing either.
TEST(ScratchFolderChild, LeavesItsFolders)
{
    if (getenv("VORN_TEST_SCRATCH_CHILD") == nullptr)
        GTEST_SKIP() << "started by ScratchFolder.AChildProgramsFoldersLieInsideItsParents only";
    ScratchFolder aFolder;
    const std::string aText =
        "\ndata=" + std::string(getenv("XDG_DATA_HOME")) + "\nscratch=" + aFolder.Root().string() + "\n";
    if (write(1, aText.data(), aText.size()) != ssize_t(aText.size()))
        _exit(2);
    _exit(0);
}

TEST(ScratchFolder, AChildProgramsFoldersLieInsideItsParents)
{
    int anOutput = -1;
    const pid_t aChild = VornTest::ForkWithOutput(1, anOutput);
    ASSERT_GE(aChild, 0);
    if (aChild == 0)
    {
        const int aNull = open("/dev/null", O_WRONLY);
        dup2(aNull, 2);
        setenv("VORN_TEST_SCRATCH_CHILD", "1", 1);
        execl("/proc/self/exe", "child", "--gtest_filter=ScratchFolderChild.LeavesItsFolders",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string aText = VornTest::ReadToEnd(anOutput);
    int aStatus = 0;
    ASSERT_EQ(waitpid(aChild, &aStatus, 0), aChild);
    ASSERT_TRUE(WIFEXITED(aStatus) && WEXITSTATUS(aStatus) == 0) << aText;

    auto Line = [&](const std::string& theName)
    {
        const size_t aStart = aText.find("\n" + theName + "=");
        if (aStart == std::string::npos)
            return std::string();
        const size_t aValue = aStart + theName.size() + 2;
        return aText.substr(aValue, aText.find('\n', aValue) - aValue);
    };
    const std::string aChildData = Line("data");
    const std::string aChildScratch = Line("scratch");
    // Both are left (the child ended with _exit), inside this run's folder,
    // so they go when this program's run ends.
    const std::string aRun = RunFolder();
    const fs::path aChildRun = fs::path(aChildData).parent_path();
    EXPECT_TRUE(Inside(aChildData, aRun)) << aChildData;
    EXPECT_TRUE(fs::is_directory(aChildRun)) << aChildRun;
    EXPECT_TRUE(Inside(aChildScratch, aChildRun.string())) << aChildScratch;
    EXPECT_TRUE(fs::is_directory(aChildScratch)) << aChildScratch;
    std::error_code anError;
    fs::remove_all(aChildRun, anError);
}
