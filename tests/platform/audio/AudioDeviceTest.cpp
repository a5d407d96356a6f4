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

using namespace Vorn::Platform;

TEST(AudioDevice, AlsaSaysNothingOfItsOwnWhenTheDeviceWillNotOpen)
{
    // In a child: the ALSA driver is tried for real, with stderr in a pipe.
    int anOutput[2];
    ASSERT_EQ(pipe(anOutput), 0);
    const pid_t aChild = fork();
    ASSERT_GE(aChild, 0);
    if (aChild == 0)
    {
        close(anOutput[0]);
        dup2(anOutput[1], 2);
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        // No card: the default device names a card that is not there.
        setenv("ALSA_CONFIG_PATH", "/dev/null", 1);
        std::string aWhyNot;
        const bool anOpened = AudioDevice::Acquire(aWhyNot) != nullptr;
        std::fprintf(stderr, "opened=%d\n", anOpened ? 1 : 0);
        std::fflush(stderr);
        _exit(0);
    }
    close(anOutput[1]);
    std::string aText;
    char aBuffer[4096];
    ssize_t aGot;
    while ((aGot = read(anOutput[0], aBuffer, sizeof(aBuffer))) > 0)
        aText.append(aBuffer, size_t(aGot));
    close(anOutput[0]);
    int aStatus = 0;
    ASSERT_EQ(waitpid(aChild, &aStatus, 0), aChild);
    ASSERT_TRUE(WIFEXITED(aStatus) && WEXITSTATUS(aStatus) == 0) << aText;
    EXPECT_NE(aText.find("opened="), std::string::npos) << aText;
    EXPECT_EQ(aText.find("ALSA lib"), std::string::npos) << aText;
}
