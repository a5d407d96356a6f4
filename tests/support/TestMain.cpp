// Entry point shared by every test program: headless SDL drivers, a private
// per-user folder so tests never touch the real settings or profiles. The
// folder goes with the run (only the process that made it removes it: a forked
// child that returns through main leaves it to its parent). A test program
// started by another one (a trial's child) makes its folder inside its
// parent's, so what a child killed or ended with _exit leaves goes with the
// parent's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "ScratchFolder.h"

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VORN_HEADLESS", "1", 0);
    std::string aTemplate = VornTest::ScratchParent() + "/vorn-test-XXXXXX";
    std::string base;
    const pid_t owner = getpid();
    if (const char* dir = mkdtemp(aTemplate.data()))
    {
        base = dir;
        setenv(VornTest::kScratchRootVariable, base.c_str(), 1);
        setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!base.empty() && getpid() == owner)
    {
        std::error_code anError;
        std::filesystem::remove_all(base, anError);
    }
    return result;
}
