// The device feed on a machine without a sound card: ALSA's library says
// nothing of its own; only the one reason comes back to the caller.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "support/ChildOutput.h"

using namespace Vorn::Platform;

TEST(AudioDevice, AlsaSaysNothingOfItsOwnWhenTheDeviceWillNotOpen)
{
    // In a child: the ALSA driver is tried for real, with stderr in a pipe.
    int anOutput = -1;
    const pid_t aChild = VornTest::ForkWithOutput(2, anOutput);
    ASSERT_GE(aChild, 0);
    if (aChild == 0)
    {
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        // No card: the default device names a card that is not there.
        setenv("ALSA_CONFIG_PATH", "/dev/null", 1);
        std::string aWhyNot;
        const bool anOpened = AudioDevice::Acquire(aWhyNot) != nullptr;
        std::fprintf(stderr, "opened=%d\n", anOpened ? 1 : 0);
        std::fflush(stderr);
        _exit(0);
    }
    const std::string aText = VornTest::ReadToEnd(anOutput);
    int aStatus = 0;
    ASSERT_EQ(waitpid(aChild, &aStatus, 0), aChild);
    ASSERT_TRUE(WIFEXITED(aStatus) && WEXITSTATUS(aStatus) == 0) << aText;
    EXPECT_NE(aText.find("opened="), std::string::npos) << aText;
    EXPECT_EQ(aText.find("ALSA lib"), std::string::npos) << aText;
}
