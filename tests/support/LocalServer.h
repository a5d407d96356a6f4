#pragma once
// A small server on 127.0.0.1 for tests of network clients: it accepts
// connections on a free port until destroyed, reads each request (headers
// and a Content-Length body) and lets a script answer it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/os/Sockets.h"

// Accepts connections until stopped; each one's request is read (headers
// and a Content-Length body), then the script answers it.
class ScriptedServer
{
public:
    using Script = std::function<void(Vorn::Platform::TcpSocket&)>;

    explicit ScriptedServer(Script theScript) : mScript(std::move(theScript))
    {
        EXPECT_TRUE(mListener.Listen(0));
        mThread = std::thread([this] { Run(); });
    }
    ~ScriptedServer()
    {
        mStop = true;
        mThread.join();
    }
    uint16_t Port() const { return mListener.GetPort(); }
    int Connections() const { return mConnections.load(); }
    std::string Request()
    {
        std::lock_guard<std::mutex> aLock(mLock);
        return mRequest;
    }
    std::atomic<bool> mStop{false};

private:
    void Run()
    {
        while (!mStop)
        {
            Vorn::Platform::TcpSocket aSocket = mListener.Accept(50);
            if (!aSocket.IsOpen())
                continue;
            mConnections++;
            std::string aRequest = ReadRequest(aSocket);
            {
                std::lock_guard<std::mutex> aLock(mLock);
                mRequest = aRequest;
            }
            mScript(aSocket);
        }
    }
    std::string ReadRequest(Vorn::Platform::TcpSocket& theSocket)
    {
        std::string aData;
        char aBuffer[4096];
        size_t aWanted = std::string::npos;
        while (aData.size() < aWanted)
        {
            size_t aGot = 0;
            if (theSocket.Receive(aBuffer, sizeof(aBuffer), &aGot, 2000, &mStop) != Vorn::Platform::NetResult::Ok)
                break;
            aData.append(aBuffer, aGot);
            size_t anEnd = aData.find("\r\n\r\n");
            if (anEnd != std::string::npos && aWanted == std::string::npos)
            {
                size_t aLength = 0;
                size_t aHeader = aData.find("Content-Length: ");
                if (aHeader != std::string::npos && aHeader < anEnd)
                    aLength = std::stoul(aData.substr(aHeader + 16));
                aWanted = anEnd + 4 + aLength;
            }
        }
        return aData;
    }

    Script mScript;
    Vorn::Platform::TcpListener mListener;
    std::thread mThread;
    std::atomic<int> mConnections{0};
    std::mutex mLock;
    std::string mRequest;
};

