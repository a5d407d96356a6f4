#pragma once
// A fresh folder under /tmp for one test, removed with everything in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class ScratchFolder
{
public:
    ScratchFolder()
    {
        char aTemplate[] = "/tmp/vorn-scratch-XXXXXX";
        if (mkdtemp(aTemplate))
            mRoot = aTemplate;
        EXPECT_FALSE(mRoot.empty());
    }
    ~ScratchFolder()
    {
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
