// One copy per user and product: the second copy is told apart and reaches
// the first, which hears it through the message pump.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/Clock.h"
#include "platform/window/Messages.h"
#include "platform/os/SingleInstance.h"
#include "platform/window/Window.h"

using namespace Vorn;

namespace
{

// A product name of this test process alone, so parallel runs do not meet.
std::string Product(const char* theSuffix)
{
    // The pid keeps parallel runs apart and the suffix keeps the tests of one process apart, since
    // a name still held by one test would make the next test's first copy AlreadyRunning.
    return "VornTest" + std::to_string(getpid()) + theSuffix;
}

TEST(SingleInstance, SecondCopyFindsTheFirstAndReachesIt)
{
    const std::string product = Product("A");
    SingleInstance first(product);
    ASSERT_EQ(first.GetResult(), SingleInstance::Result::First);
    // TakeNotifications hands over the count gathered since the last call and resets it, so a
    // fresh holder reports 0 and a second take right after reports 0 again.
    EXPECT_EQ(first.TakeNotifications(), 0);
    {
        // The second copy lives in an inner scope, so it is gone before the count is taken and the
        // two notifications must already have been counted by the first.
        SingleInstance second(product);
        EXPECT_EQ(second.GetResult(), SingleInstance::Result::AlreadyRunning);
        EXPECT_TRUE(SingleInstance::NotifyFirstInstance(product));
        EXPECT_TRUE(SingleInstance::NotifyFirstInstance(product));
    }
    EXPECT_EQ(first.TakeNotifications(), 2);
    EXPECT_EQ(first.TakeNotifications(), 0);
    // Another product is another name.
    SingleInstance other(Product("B"));
    EXPECT_EQ(other.GetResult(), SingleInstance::Result::First);
}

TEST(SingleInstance, TheNameIsFreeAgainOnceTheFirstCopyEnds)
{
    const std::string product = Product("C");
    // With no holder of the name, a notification has nowhere to go and returns false.
    EXPECT_FALSE(SingleInstance::NotifyFirstInstance(product));   // nobody listens
    {
        SingleInstance first(product);
        ASSERT_EQ(first.GetResult(), SingleInstance::Result::First);
    }
    // The first copy's destructor gave the name back, so a new claim is First again.
    SingleInstance again(product);
    EXPECT_EQ(again.GetResult(), SingleInstance::Result::First);
}

TEST(SingleInstance, ASecondProcessNotifiesAndTheFirstPostsTheRecord)
{
    // Window::Create and PumpMessages below need the window system set up first.
    ASSERT_TRUE(InitWindowSystem());
    const std::string product = Product("D");
    SingleInstance first(product);
    ASSERT_EQ(first.GetResult(), SingleInstance::Result::First);

    std::vector<Message> records;
    WindowDesc desc;
    desc.mClientWidth = 64;
    desc.mClientHeight = 64;
    // Every message the window receives is kept by reference in records, so the pump loop can look
    // for the notify message.
    desc.mProcedure = [&](const Message& m) {
        records.push_back(m);
        return intptr_t{0};
    };
    auto window = Window::Create(desc);
    ASSERT_NE(window, nullptr);
    // A message number registered under a product-specific name, so it cannot match any other
    // message the window gets.
    const uint32_t notify = RegisterMessage("Notify" + product);
    // From here the first copy posts the registered message to this window for each notification
    // its listener hears.
    first.SetNotifyTarget(window->GetHandle(), notify);

    // The second copy, as the program does it: claim, notify, exit with 0.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        SingleInstance second(product);
        if (second.GetResult() != SingleInstance::Result::AlreadyRunning)
            _exit(3);
        _exit(SingleInstance::NotifyFirstInstance(product) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The first copy's listener hears it on its own thread: wait for the
    // record as long as a busy machine needs.
    int notifications = 0;
    // Each round sleeps 1 ms, so 30000 rounds allow at least 30 seconds before giving up; the loop
    // stops as soon as one notify record is seen.
    for (int i = 0; i < 30000 && notifications == 0; ++i)
    {
        // Cleared each round so that only the messages of this pump are checked.
        records.clear();
        PumpMessages();
        for (const Message& m : records)
        {
            if (m.mMessage == notify)
            {
                EXPECT_EQ(m.mWindow, window->GetHandle());
                EXPECT_EQ(m.mWParam, 0u);
                EXPECT_EQ(m.mLParam, 0);
                ++notifications;
            }
        }
        SleepMs(1);
    }
    EXPECT_EQ(notifications, 1);
    // The window is declared after first and so is destroyed before it; clearing the target keeps
    // the listener from posting to it afterwards.
    first.SetNotifyTarget(0, 0);
}

TEST(SingleInstance, AnotherUsersConnectionIsNotHeard)
{
    // Changing to another user id with setuid needs root.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const std::string product = Product("E");
    SingleInstance first(product);
    ASSERT_EQ(first.GetResult(), SingleInstance::Result::First);
    // The exact name the first copy listens on, used by the child in place of its own user's name.
    const std::string name = SingleInstance::SocketName(product);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group is dropped before the user, since after setuid the process would no longer be
        // allowed to change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(5);
        // Another user's copy has another name; reach ours by its exact name.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zero-initialised address leaves sun_path[0] as 0, which puts the name in the Linux
        // abstract namespace.
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        // Abstract names are not NUL-terminated, so the length must cover exactly the leading zero
        // byte and the name.
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        // Exit code 0 means the connection itself went through, so the check below shows the
        // listener accepted it and still did not count it.
        _exit(connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 ? 0 : 6);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Gives the listener's thread time to handle the connection before the count is read.
    SleepMs(5);
    EXPECT_EQ(first.TakeNotifications(), 0);
}

TEST(SingleInstance, SocketNamesAreSafeAndBounded)
{
    // Space, slash, space and newline each become '_', so "Zelk / Deep\nSea" turns into
    // "Zelk___Deep_Sea" after the "vorn." prefix; the hundred extra x's must be cut.
    const std::string name = SingleInstance::SocketName("Zelk / Deep\nSea" + std::string(100, 'x'));
    EXPECT_EQ(name.rfind("vorn.Zelk___Deep_Sea", 0), 0u);
    // The bound adds up to 80 characters, well under the hundred-odd characters of the input.
    EXPECT_LE(name.size(), 5u + 64u + 1u + 10u);
    for (const char c : name)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') << name;
}

} // namespace
