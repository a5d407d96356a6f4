// A real message box on an X server of its own (Xvfb): SIGINT and SIGTERM
// still end the program while the box is up. The box runs in a helper: this
// test program started again with only the helper test, on that server.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/window/MessageBox.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

using namespace Vorn;

namespace
{

using Clock = std::chrono::steady_clock;

// A child process of theParent (the first /proc lists), or 0.
pid_t ChildProcess(pid_t theParent)
{
    DIR* aProc = opendir("/proc");
    if (!aProc)
        return 0;
    pid_t aFound = 0;
    while (dirent* anEntry = readdir(aProc))
    {
        const std::string aPath = std::string("/proc/") + anEntry->d_name + "/stat";
        FILE* aFile = std::fopen(aPath.c_str(), "r");
        if (!aFile)
            continue;
        char aLine[512] = {};
        std::fread(aLine, 1, sizeof(aLine) - 1, aFile);
        std::fclose(aFile);
        const char* aClose = std::strrchr(aLine, ')');
        char aState = 0;
        long aParent = 0;
        if (aClose && std::sscanf(aClose + 1, " %c %ld", &aState, &aParent) == 2 && aParent == theParent &&
            aFound == 0)
            aFound = pid_t(std::atol(anEntry->d_name));
    }
    closedir(aProc);
    return aFound;
}

// Reads what theFd gives until it closes or theDeadline passes.
std::string ReadUntilClosed(int theFd, Clock::time_point theDeadline)
{
    std::string aText;
    for (;;)
    {
        const auto aLeft = std::chrono::duration_cast<std::chrono::milliseconds>(theDeadline - Clock::now());
        pollfd aWait = {theFd, POLLIN, 0};
        if (aLeft.count() <= 0 || poll(&aWait, 1, int(aLeft.count())) <= 0)
            return aText;
        char aBuffer[256];
        const ssize_t aRead = read(theFd, aBuffer, sizeof(aBuffer));
        if (aRead <= 0)
            return aText;
        aText.append(aBuffer, size_t(aRead));
    }
}

// An Xvfb server on a display number it picks itself.
class VirtualServer
{
public:
    VirtualServer()
    {
        int aPipe[2];
        if (pipe(aPipe) != 0)
            return;
        mPid = fork();
        if (mPid == 0)
        {
            close(aPipe[0]);
            const int aNull = open("/dev/null", O_WRONLY);
            dup2(aNull, 1);
            dup2(aNull, 2);
            const std::string aFd = std::to_string(aPipe[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", aFd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(aPipe[1]);
        const std::string aNumber = ReadUntilLine(aPipe[0]);
        close(aPipe[0]);
        if (!aNumber.empty())
            mDisplay = ":" + aNumber;
    }

    ~VirtualServer()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }

    const std::string& GetDisplay() const { return mDisplay; }

private:
    static std::string ReadUntilLine(int theFd)
    {
        std::string aText;
        const auto aDeadline = Clock::now() + std::chrono::seconds(60);
        while (aText.find('\n') == std::string::npos && Clock::now() < aDeadline)
        {
            pollfd aWait = {theFd, POLLIN, 0};
            char c;
            if (poll(&aWait, 1, 500) > 0 && read(theFd, &c, 1) == 1)
                aText += c;
            else if (aWait.revents & POLLHUP)
                break;
        }
        if (aText.empty() || aText.back() != '\n')
            return "";
        aText.pop_back();
        return aText;
    }

    pid_t mPid = -1;
    std::string mDisplay;
};

} // namespace

// The helper: shows an OK/Cancel box and reports its answer and whether the
// program was then asked to end. Runs only when started by the test below.
TEST(MessageBoxSignalHelper, ShowBox)
{
    if (std::getenv("VORN_TEST_BOX_HELPER") == nullptr)
        GTEST_SKIP() << "started by MessageBoxSignals only";
    std::string anError;
    ASSERT_TRUE(InitWindowSystem(&anError)) << anError;
    WindowDesc aDesc;
    aDesc.mTitle = L"owner";
    std::unique_ptr<Window> aWindow = Window::Create(aDesc, &anError);
    ASSERT_NE(aWindow, nullptr) << anError;
    ASSERT_FALSE(IsMessageBoxHeadless());
    const int anAnswer = ShowMessageBox(aWindow->GetHandle(), L"Still there?", L"Box", VMB_OKCANCEL);
    bool anEnd = false;
    const auto aDeadline = Clock::now() + std::chrono::seconds(60);
    Message aMessage;
    while (!anEnd && Clock::now() < aDeadline)
    {
        if (PeekMessage(aMessage))
            anEnd = aMessage.mMessage == VM_ENDSESSION;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("answer=%d end=%d\n", anAnswer, anEnd ? 1 : 0);
    std::fflush(stdout);
    aWindow.reset();
    ShutdownWindowSystem();
}

TEST(MessageBoxSignals, SigintAndSigtermEndTheProgramWhileABoxIsUp)
{
    if (system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualServer aServer;
    ASSERT_FALSE(aServer.GetDisplay().empty()) << "Xvfb did not start";

    for (int aSignal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(strsignal(aSignal));
        int anOutput[2];
        ASSERT_EQ(pipe(anOutput), 0);
        const pid_t aHelper = fork();
        ASSERT_GE(aHelper, 0);
        if (aHelper == 0)
        {
            close(anOutput[0]);
            dup2(anOutput[1], 1);
            setenv("VORN_TEST_BOX_HELPER", "1", 1);
            setenv("DISPLAY", aServer.GetDisplay().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("VORN_HEADLESS", "0", 1);   // "0": the test main leaves a set value alone
            unsetenv("VORN_MESSAGEBOX_ANSWERS");
            // Under the sanitizers: the X11 video driver's D-Bus connection
            // keeps a buffer to the end, which is not this program's leak.
            const char* anAsan = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(anAsan ? anAsan : "") + ":detect_leaks=0").c_str(), 1);
            execl("/proc/self/exe", "helper", "--gtest_filter=MessageBoxSignalHelper.ShowBox", "--gtest_brief=1",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(anOutput[1]);

        // The box is up once its process (forked by the helper) exists. The
        // helper's start-up may start a short-lived child of its own first:
        // the box's is the one still there a moment after it was seen.
        const auto aShownBy = Clock::now() + std::chrono::seconds(60);
        pid_t aBox = 0;
        while (aBox == 0 && Clock::now() < aShownBy && waitpid(aHelper, nullptr, WNOHANG) == 0)
        {
            const pid_t aChild = ChildProcess(aHelper);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (aChild != 0 && aChild == ChildProcess(aHelper))
                aBox = aChild;
        }
        EXPECT_NE(aBox, 0) << "no box process appeared";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(aHelper, aSignal);

        const std::string anOut = ReadUntilClosed(anOutput[0], Clock::now() + std::chrono::seconds(60));
        close(anOutput[0]);
        int aStatus = 0;
        const auto anEndBy = Clock::now() + std::chrono::seconds(60);
        pid_t anEnded = 0;
        while ((anEnded = waitpid(aHelper, &aStatus, WNOHANG)) == 0 && Clock::now() < anEndBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (anEnded == 0)
        {
            kill(aHelper, SIGKILL);
            waitpid(aHelper, &aStatus, 0);
            ADD_FAILURE() << "the helper still ran after the signal";
        }
        EXPECT_NE(anOut.find("answer=2 end=1"), std::string::npos) << anOut;
        EXPECT_TRUE(WIFEXITED(aStatus) && WEXITSTATUS(aStatus) == 0) << anOut;
    }
}
