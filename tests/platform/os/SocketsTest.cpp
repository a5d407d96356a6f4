// TCP sockets with time-outs: a loopback round trip, a refused connection,
// a silent peer that runs into the receive time-out, a slow reader that runs
// into the send time-out of the whole send, and the abort flag.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/os/Sockets.h"

using namespace Vorn::Platform;

TEST(Sockets, RoundTripOverLoopback)
{
    TcpListener aListener;
    ASSERT_TRUE(aListener.Listen(0));
    ASSERT_NE(aListener.GetPort(), 0);
    TcpSocket aClient;
    ASSERT_EQ(aClient.Connect("127.0.0.1", aListener.GetPort(), 2000), NetResult::Ok);
    TcpSocket aServer = aListener.Accept(2000);
    ASSERT_TRUE(aServer.IsOpen());
    ASSERT_EQ(aClient.SendAll("ping", 4, 2000), NetResult::Ok);
    char aBuffer[16];
    size_t aGot = 0;
    ASSERT_EQ(aServer.Receive(aBuffer, sizeof(aBuffer), &aGot, 2000), NetResult::Ok);
    EXPECT_EQ(std::string(aBuffer, aGot), "ping");
    aServer.Close();
    EXPECT_EQ(aClient.Receive(aBuffer, sizeof(aBuffer), &aGot, 2000), NetResult::Closed);
}

TEST(Sockets, FailuresAndTimeOuts)
{
    uint16_t aFreePort;
    {
        TcpListener aListener;
        ASSERT_TRUE(aListener.Listen(0));
        aFreePort = aListener.GetPort();
    }
    TcpSocket aSocket;
    EXPECT_EQ(aSocket.Connect("127.0.0.1", aFreePort, 2000), NetResult::ConnectFailed);
    EXPECT_EQ(aSocket.Connect("", 80, 2000), NetResult::ResolveFailed);
    char c;
    size_t aGot;
    EXPECT_EQ(aSocket.Receive(&c, 1, &aGot, 10), NetResult::SocketError);

    TcpListener aListener;
    ASSERT_TRUE(aListener.Listen(0));
    ASSERT_EQ(aSocket.Connect("127.0.0.1", aListener.GetPort(), 2000), NetResult::Ok);
    auto aStart = std::chrono::steady_clock::now();
    EXPECT_EQ(aSocket.Receive(&c, 1, &aGot, 150), NetResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - aStart, std::chrono::milliseconds(140));

    std::atomic<bool> anAbort{false};
    std::thread aRaiser([&anAbort] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        anAbort = true;
    });
    EXPECT_EQ(aSocket.Receive(&c, 1, &aGot, 10000, &anAbort), NetResult::Aborted);
    aRaiser.join();
}

TEST(Sockets, TheSendTimeOutBoundsTheWholeSendToASlowReader)
{
    TcpListener aListener;
    ASSERT_TRUE(aListener.Listen(0));
    TcpSocket aClient;
    ASSERT_EQ(aClient.Connect("127.0.0.1", aListener.GetPort(), 2000), NetResult::Ok);
    TcpSocket aServer = aListener.Accept(2000);
    ASSERT_TRUE(aServer.IsOpen());
    // The peer takes a little now and then: each partial write finds room
    // within its own wait, but the whole request would take ten seconds or more.
    std::atomic<bool> aStop{false};
    std::thread aReader([&aServer, &aStop] {
        std::vector<char> aBuffer(64 * 1024);
        size_t aGot = 0;
        while (!aStop)
        {
            aServer.Receive(aBuffer.data(), aBuffer.size(), &aGot, 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const std::string aRequest(64u << 20, 'r');
    const auto aStart = std::chrono::steady_clock::now();
    EXPECT_EQ(aClient.SendAll(aRequest.data(), aRequest.size(), 400), NetResult::TimedOut);
    // Generous for a busy machine; sending to the slow reader would take
    // ten seconds or more.
    EXPECT_LT(std::chrono::steady_clock::now() - aStart, std::chrono::seconds(8));
    aStop = true;
    aReader.join();
}
