// TCP sockets with poll and time-outs, on POSIX non-blocking sockets.
#include "platform/os/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Vorn::Platform
{

namespace
{

// The longest single poll: the abort flag is looked at again at least this often.
constexpr int kSliceMs = 100;

using Clock = std::chrono::steady_clock;

// Non-blocking so that connect returns EINPROGRESS and send and recv never block; every wait goes
// through poll instead. False when either fcntl fails.
bool SetNonBlocking(int theFd)
{
    int aFlags = fcntl(theFd, F_GETFL, 0);
    return aFlags >= 0 && fcntl(theFd, F_SETFL, aFlags | O_NONBLOCK) == 0;
}

// Waits for the events within the time-out, in slices that look at the
// abort flag. Ok when ready, or the reason it is not.
NetResult WaitFor(int theFd, short theEvents, int theTimeoutMs, const std::atomic<bool>* theAbort)
{
    // A negative time-out counts as 0, which returns TimedOut before any poll unless the abort
    // flag is already up.
    const Clock::time_point anEnd = Clock::now() + std::chrono::milliseconds(theTimeoutMs < 0 ? 0 : theTimeoutMs);
    for (;;)
    {
        if (theAbort != nullptr && theAbort->load())
            return NetResult::Aborted;
        auto aLeft = std::chrono::duration_cast<std::chrono::milliseconds>(anEnd - Clock::now()).count();
        if (aLeft <= 0)
            return NetResult::TimedOut;
        pollfd aPoll{theFd, theEvents, 0};
        // Each poll waits for the smaller of the time left and one slice: 250 ms left gives polls
        // of 100, 100, then 50.
        int aResult = poll(&aPoll, 1, static_cast<int>(aLeft < kSliceMs ? aLeft : kSliceMs));
        if (aResult < 0)
        {
            if (errno == EINTR)
                continue;
            return NetResult::SocketError;
        }
        if (aResult == 0)
            continue;
        // A hang-up still lets the reader see the end of the stream.
        if (aPoll.revents & (theEvents | POLLHUP))
            return NetResult::Ok;
        // Only reached when neither the asked-for events nor a hang-up are set. An error that
        // comes with POLLOUT returns Ok, and Connect then reads SO_ERROR.
        if (aPoll.revents & (POLLERR | POLLNVAL))
            return NetResult::SocketError;
    }
}

} // namespace

TcpSocket::~TcpSocket() { Close(); }

// The source is left at -1 so that only one object ever closes the descriptor.
TcpSocket::TcpSocket(TcpSocket&& theOther) noexcept : mFd(theOther.mFd) { theOther.mFd = -1; }

TcpSocket& TcpSocket::operator=(TcpSocket&& theOther) noexcept
{
    if (this != &theOther)
    {
        Close();
        mFd = theOther.mFd;
        theOther.mFd = -1;
    }
    return *this;
}

void TcpSocket::Close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

NetResult TcpSocket::Connect(const std::string& theHost, uint16_t thePort, int theTimeoutMs,
                             const std::atomic<bool>* theAbort)
{
    // Any earlier connection is dropped first, even when this one then fails.
    Close();
    if (theHost.empty() || thePort == 0)
        return NetResult::ResolveFailed;
    addrinfo aHints{};
    aHints.ai_family = AF_UNSPEC;
    aHints.ai_socktype = SOCK_STREAM;
    aHints.ai_protocol = IPPROTO_TCP;
    addrinfo* anInfo = nullptr;
    std::string aPort = std::to_string(thePort);
    // AF_UNSPEC asks for IPv4 and IPv6 addresses alike; they are tried in the order the resolver
    // lists them.
    if (getaddrinfo(theHost.c_str(), aPort.c_str(), &aHints, &anInfo) != 0 || anInfo == nullptr)
        return NetResult::ResolveFailed;

    // One deadline covers all addresses: with a 5000 ms time-out and a first address that fails
    // after 3000 ms, the next address gets the remaining 2000.
    const Clock::time_point anEnd = Clock::now() + std::chrono::milliseconds(theTimeoutMs < 0 ? 0 : theTimeoutMs);
    NetResult aResult = NetResult::ConnectFailed;
    for (addrinfo* a = anInfo; a != nullptr; a = a->ai_next)
    {
        int aFd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (aFd < 0 || !SetNonBlocking(aFd))
        {
            if (aFd >= 0)
                ::close(aFd);
            aResult = NetResult::SocketError;
            continue;
        }
        int aConnect = ::connect(aFd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect either succeeds at once or reports EINPROGRESS; any other error
        // moves on to the next address.
        if (aConnect != 0 && errno != EINPROGRESS)
        {
            ::close(aFd);
            aResult = NetResult::ConnectFailed;
            continue;
        }
        if (aConnect != 0)
        {
            int aLeft = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(anEnd - Clock::now()).count());
            NetResult aWait = WaitFor(aFd, POLLOUT, aLeft, theAbort);
            int anError = 0;
            socklen_t aLen = sizeof(anError);
            // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
            if (aWait == NetResult::Ok &&
                (getsockopt(aFd, SOL_SOCKET, SO_ERROR, &anError, &aLen) != 0 || anError != 0))
                aWait = NetResult::ConnectFailed;
            if (aWait != NetResult::Ok)
            {
                ::close(aFd);
                // A poll error counts as a refused address. A time-out or an abort ends the
                // search, since the shared deadline or the flag holds for every address left.
                aResult = aWait == NetResult::SocketError ? NetResult::ConnectFailed : aWait;
                if (aResult == NetResult::Aborted || aResult == NetResult::TimedOut)
                    break;
                continue;
            }
        }
        mFd = aFd;
        aResult = NetResult::Ok;
        break;
    }
    freeaddrinfo(anInfo);
    return aResult;
}

NetResult TcpSocket::SendAll(const void* theData, size_t theSize, int theTimeoutMs, const std::atomic<bool>* theAbort)
{
    if (mFd < 0)
        return NetResult::SocketError;
    // The time-out bounds the whole send: a peer that reads a little now
    // and then must not stretch it by the number of partial writes.
    const Clock::time_point anEnd = Clock::now() + std::chrono::milliseconds(theTimeoutMs < 0 ? 0 : theTimeoutMs);
    const char* aData = static_cast<const char*>(theData);
    while (theSize > 0)
    {
        const auto aLeft = std::chrono::duration_cast<std::chrono::milliseconds>(anEnd - Clock::now()).count();
        if (aLeft <= 0)
            return NetResult::TimedOut;
        // Each partial write first waits for room, with only the time left before the shared
        // deadline.
        NetResult aWait = WaitFor(mFd, POLLOUT, static_cast<int>(aLeft), theAbort);
        if (aWait != NetResult::Ok)
            return aWait;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. A partial
        // send moves the data pointer on, and the rest is sent next time round.
        ssize_t aSent = ::send(mFd, aData, theSize, MSG_NOSIGNAL);
        if (aSent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        // Zero bytes sent counts as failure, so the loop cannot spin without progress.
        if (aSent < 1)
            return NetResult::SendFailed;
        aData += aSent;
        theSize -= static_cast<size_t>(aSent);
    }
    return NetResult::Ok;
}

NetResult TcpSocket::Receive(void* theBuffer, size_t theMax, size_t* theReceived, int theTimeoutMs,
                             const std::atomic<bool>* theAbort)
{
    *theReceived = 0;
    if (mFd < 0)
        return NetResult::SocketError;
    for (;;)
    {
        // Each wait, including one after a spurious wake-up, gets the full time-out anew. The call
        // returns after the first chunk, which may be fewer than theMax bytes.
        NetResult aWait = WaitFor(mFd, POLLIN, theTimeoutMs, theAbort);
        if (aWait != NetResult::Ok)
            return aWait;
        ssize_t aGot = ::recv(mFd, theBuffer, theMax, 0);
        if (aGot < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (aGot < 0)
            return errno == ECONNRESET ? NetResult::Closed : NetResult::SocketError;
        if (aGot == 0)
            return NetResult::Closed;
        *theReceived = static_cast<size_t>(aGot);
        return NetResult::Ok;
    }
}

TcpListener::~TcpListener() { Close(); }

void TcpListener::Close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    mPort = 0;
}

bool TcpListener::Listen(uint16_t thePort)
{
    Close();
    int aFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (aFd < 0)
        return false;
    int aYes = 1;
    // SO_REUSEADDR lets a test bind a fixed port again while an earlier connection on it lingers
    // in TIME_WAIT.
    setsockopt(aFd, SOL_SOCKET, SO_REUSEADDR, &aYes, sizeof(aYes));
    sockaddr_in anAddr{};
    anAddr.sin_family = AF_INET;
    anAddr.sin_port = htons(thePort);
    anAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t aLen = sizeof(anAddr);
    // getsockname reads back the port the system chose when thePort was 0.
    if (::bind(aFd, reinterpret_cast<sockaddr*>(&anAddr), sizeof(anAddr)) != 0 || ::listen(aFd, 8) != 0 ||
        getsockname(aFd, reinterpret_cast<sockaddr*>(&anAddr), &aLen) != 0 || !SetNonBlocking(aFd))
    {
        ::close(aFd);
        return false;
    }
    mFd = aFd;
    mPort = ntohs(anAddr.sin_port);
    return true;
}

TcpSocket TcpListener::Accept(int theTimeoutMs)
{
    // Accept watches no abort flag; a time-out or an error gives a default, closed socket.
    if (mFd < 0 || WaitFor(mFd, POLLIN, theTimeoutMs, nullptr) != NetResult::Ok)
        return TcpSocket();
    int aFd = ::accept4(mFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return aFd >= 0 ? TcpSocket(aFd) : TcpSocket();
}

} // namespace Vorn::Platform
