#pragma once
// A fresh folder for one test, removed with everything in it when it goes.
// It is made inside the test program's own per-run folder (named by
// kScratchRootVariable), so that one made by a child the test kills, or
// that ends with _exit, still goes when the program's run ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace VornTest
{

// Set by the test entry point to the folder it made for the run; inherited
// by the test programs it starts as children.
inline constexpr const char* kScratchRootVariable = "VORN_TEST_ROOT";

// Where scratch folders are made: the run's folder while it exists, else /tmp.
inline std::string ScratchParent()
{
    const char* aRoot = getenv(kScratchRootVariable);
    struct stat anInfo;
    if (aRoot != nullptr && aRoot[0] == '/' && stat(aRoot, &anInfo) == 0 && S_ISDIR(anInfo.st_mode))
        return aRoot;
    return "/tmp";
}

} // namespace VornTest

class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string aTemplate = VornTest::ScratchParent() + "/vorn-scratch-XXXXXX";
        if (mkdtemp(aTemplate.data()))
            mRoot = aTemplate;
        EXPECT_FALSE(mRoot.empty());
    }
    ~ScratchFolder()
    {
        if (mRoot.empty())
            return;
        std::error_code anError;
        std::filesystem::remove_all(mRoot, anError);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Root() const { return mRoot; }
    std::string Path(const std::string& theRelative) const { return (mRoot / theRelative).string(); }

    // Writes a file, making its folders.
    void Write(const std::string& theRelative, const std::string& theData) const
    {
        std::filesystem::path aPath = mRoot / theRelative;
        std::filesystem::create_directories(aPath.parent_path());
        std::ofstream(aPath, std::ios::binary) << theData;
    }

    std::string Read(const std::string& theRelative) const
    {
        std::ifstream anIn(mRoot / theRelative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(anIn), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path mRoot;
};
