#pragma once
// TCP sockets for the few places that talk to a server: connect, send and
// receive each wait with poll for at most their time-out, in short slices,
// so that a caller's abort flag is seen within 100 ms. Peers are IPv4 and
// IPv6 addresses or host names. A listener on the loopback address serves
// tests that need a server of their own.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Vorn::Platform
{

enum class NetResult
{
    Ok,
    ResolveFailed, // the host name gave no address
    ConnectFailed, // refused or unreachable
    SendFailed,
    SocketError,   // no socket, or the socket reported an error
    TimedOut,
    Aborted,       // the abort flag was raised while waiting
    Closed,        // the peer closed the connection (receive only)
};

class TcpSocket
{
public:
    TcpSocket() = default;
    explicit TcpSocket(int theFd) : mFd(theFd) {}
    ~TcpSocket();
    TcpSocket(TcpSocket&& theOther) noexcept;
    TcpSocket& operator=(TcpSocket&& theOther) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Tries each address of the host in turn until one accepts, all within
    // theTimeoutMs.
    NetResult Connect(const std::string& theHost, uint16_t thePort, int theTimeoutMs,
                      const std::atomic<bool>* theAbort = nullptr);
    // Sends every byte; theTimeoutMs bounds each wait for the socket to take more.
    NetResult SendAll(const void* theData, size_t theSize, int theTimeoutMs, const std::atomic<bool>* theAbort = nullptr);
    // Waits up to theTimeoutMs for bytes and takes at most theMax of them.
    NetResult Receive(void* theBuffer, size_t theMax, size_t* theReceived, int theTimeoutMs,
                      const std::atomic<bool>* theAbort = nullptr);
    void Close();
    bool IsOpen() const { return mFd >= 0; }

private:
    int mFd = -1;
};

class TcpListener
{
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on 127.0.0.1; port 0 takes a free one (see GetPort).
    bool Listen(uint16_t thePort = 0);
    uint16_t GetPort() const { return mPort; }
    // The next connection, or a closed socket after theTimeoutMs.
    TcpSocket Accept(int theTimeoutMs);
    void Close();

private:
    int mFd = -1;
    uint16_t mPort = 0;
};

} // namespace Vorn::Platform
