// Entry point shared by every test program: headless SDL drivers, a private
// per-user folder so tests never touch the real settings or profiles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VORN_HEADLESS", "1", 0);
    char tmpl[] = "/tmp/vorn-test-XXXXXX";
    if (const char* dir = mkdtemp(tmpl))
    {
        std::string base = dir;
        setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
