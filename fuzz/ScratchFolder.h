#pragma once
// The scratch folder a fuzz target makes once, under /tmp, for the files its
// inputs become: removed with everything in it when the program ends (held by
// a function-local static, whose destructor runs at exit).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace VornFuzz
{

class ScratchFolder
{
public:
    // theName: the folder's name before its random end ("vorn-fuzz-swap").
    explicit ScratchFolder(const char* theName) : mOwner(getpid())
    {
        std::string aTemplate = std::string("/tmp/") + theName + "-XXXXXX";
        if (mkdtemp(aTemplate.data()) == nullptr)
            abort();
        mPath = aTemplate;
    }
    // Only the process that made it removes it (not a forked copy).
    ~ScratchFolder()
    {
        if (getpid() != mOwner)
            return;
        std::error_code anError;
        std::filesystem::remove_all(mPath, anError);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return mPath; }

private:
    pid_t mOwner;
    std::string mPath;
};

} // namespace VornFuzz
