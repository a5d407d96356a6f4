#include "platform/os/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/os/Clock.h"
#include "platform/window/WindowSystem.h"

namespace Vorn
{

namespace
{

constexpr int kMaxAcceptsPerCall = 64;
constexpr size_t kMaxWaiting = 16;
constexpr uint64_t kWaitingLimitMs = 2000;
constexpr char kNotifyByte = 'N';

// The address of an abstract socket: sun_path starts with a zero byte.
socklen_t MakeAddress(const std::string& theName, sockaddr_un& theAddress)
{
    std::memset(&theAddress, 0, sizeof(theAddress));
    theAddress.sun_family = AF_UNIX;
    const size_t length = std::min(theName.size(), sizeof(theAddress.sun_path) - 1);
    std::memcpy(theAddress.sun_path + 1, theName.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// The user id of the process at the other end of a connected socket, or -1.
long PeerUser(int theSocket)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (getsockopt(theSocket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return -1;
    return static_cast<long>(credentials.uid);
}

// Connects to the name; returns the socket, or -1 when nobody listens.
int Connect(const std::string& theName)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address;
    const socklen_t length = MakeAddress(theName, address);
    // A local connect completes at once or fails; a full backlog blocks, so
    // bound the wait with a send timeout (connect honours it).
    timeval timeout{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string SingleInstance::SocketName(const std::string& theProductName)
{
    std::string product;
    for (const char c : theProductName)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
                           || c == '-' || c == '_';
        product += plain ? c : '_';
        if (product.size() == 64)
            break;
    }
    return "vorn." + product + "." + std::to_string(static_cast<unsigned long>(getuid()));
}

SingleInstance::SingleInstance(const std::string& theProductName)
{
    const std::string name = SocketName(theProductName);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_un address;
    const socklen_t length = MakeAddress(name, address);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 16) == 0)
    {
        mSocket = fd;
        mResult = Result::First;
        return;
    }
    const int error = errno;
    close(fd);
    if (error != EADDRINUSE)
        return;
    // Somebody holds the name: a copy of ours only when it runs as this user.
    const int probe = Connect(name);
    if (probe < 0)
        return;
    const long owner = PeerUser(probe);
    close(probe);
    mResult = owner == static_cast<long>(getuid()) ? Result::AlreadyRunning : Result::Unavailable;
}

SingleInstance::~SingleInstance()
{
    GetWindowSystemState().mPollHooks.erase(this);
    for (const Waiting& waiting : mWaiting)
        close(waiting.mSocket);
    if (mSocket >= 0)
        close(mSocket);
}

bool SingleInstance::NotifyFirstInstance(const std::string& theProductName)
{
    const int fd = Connect(SocketName(theProductName));
    if (fd < 0)
        return false;
    bool reached = PeerUser(fd) == static_cast<long>(getuid());
    if (reached)
    {
        const char note = kNotifyByte;
        reached = send(fd, &note, 1, MSG_NOSIGNAL) == 1;
    }
    close(fd);
    return reached;
}

int SingleInstance::TakeNotifications()
{
    if (mSocket < 0)
        return 0;
    const uint64_t now = GetMonotonicMs();
    for (int i = 0; i < kMaxAcceptsPerCall; ++i)
    {
        const int client = accept4(mSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        if (PeerUser(client) != static_cast<long>(getuid()) || mWaiting.size() >= kMaxWaiting)
        {
            close(client);
            continue;
        }
        mWaiting.push_back(Waiting{client, now});
    }
    // A notification is the byte 'N'; a connection that ends without it (the
    // owner check of a starting copy) or says nothing for too long is no
    // notification.
    int count = 0;
    for (auto it = mWaiting.begin(); it != mWaiting.end();)
    {
        char note = 0;
        const ssize_t got = recv(it->mSocket, &note, 1, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            && now - it->mSince < kWaitingLimitMs)
        {
            ++it;
            continue;
        }
        if (got == 1 && note == kNotifyByte)
            ++count;
        close(it->mSocket);
        it = mWaiting.erase(it);
    }
    return count;
}

void SingleInstance::SetNotifyTarget(WindowHandle theWindow, uint32_t theMessage)
{
    mTarget = theWindow;
    mMessage = theMessage;
    auto& hooks = GetWindowSystemState().mPollHooks;
    if (theWindow == 0 || mSocket < 0)
    {
        hooks.erase(this);
        return;
    }
    hooks[this] = [this] {
        const int count = TakeNotifications();
        for (int i = 0; i < count; ++i)
            PostMessage(mTarget, mMessage, 0, 0);
    };
}

} // namespace Vorn
