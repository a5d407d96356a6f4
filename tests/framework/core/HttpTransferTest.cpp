// The HTTP client: the reply parser fed from memory, and whole transfers
// against a small server the test runs on 127.0.0.1 that answers by script
// (normal, chunked, redirected, silent, closing, endless).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/HTTPTransfer.h"
#include "platform/os/Sockets.h"
#include "support/LocalServer.h"

using namespace Vorn;
using Platform::NetResult;
using Platform::TcpSocket;

namespace
{

// The bytes are captured by value so the script can run after the caller's string is gone.
ScriptedServer::Script Reply(const std::string& theBytes)
{
    return [theBytes](TcpSocket& s) { s.SendAll(theBytes.data(), theBytes.size(), 2000); };
}

// Sends the same bytes again and again until the client goes away.
ScriptedServer::Script Endless(const std::string& theHead, const std::string& theRepeat)
{
    // Stops at the first failed send, so it ends once the client closes; at most 100000 repeats
    // otherwise.
    return [theHead, theRepeat](TcpSocket& s) {
        if (s.SendAll(theHead.data(), theHead.size(), 2000) != NetResult::Ok)
            return;
        for (int i = 0; i < 100000; i++)
            if (s.SendAll(theRepeat.data(), theRepeat.size(), 2000) != NetResult::Ok)
                return;
    };
}

// Holds the connection without answering until the client closes it.
void Silent(TcpSocket& s)
{
    // Waits up to 5000 ms for one byte and ignores what it gets.
    char c;
    size_t aGot;
    s.Receive(&c, 1, &aGot, 5000);
}

int RunTransfer(HTTPTransfer& theTransfer, uint16_t thePort, const std::string& theRequest = "GET / HTTP/1.1\r\n\r\n")
{
    // The transfer reads its target from this global, so it must be set before SendRequestString.
    gErrorReportServer = "127.0.0.1:" + std::to_string(thePort);
    theTransfer.SendRequestString(theRequest);
    // Blocks until the transfer ends, so the result read next is final.
    theTransfer.WaitFinished();
    return theTransfer.GetResultCode();
}

} // namespace

TEST(HttpReplyParser, RepliesFedFromMemory)
{
    struct Case
    {
        const char* mName;
        std::string mReply;
        bool mClosed; // the server closes after the bytes
        HttpReplyParser::State mState;
        int mStatus;
        std::string mContent;
    };
    using S = HttpReplyParser::State;
    // A closed case calls Finish after the bytes. Bytes past Content-Length are ignored. A 404 or
    // a redirect ends at the status with empty content. "chunked" counts only as the last coding,
    // and chunk extensions after ';' are skipped.
    const std::vector<Case> kCases = {
        {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloIGNORED", false, S::Done, 200, "hello"},
        {"header names in any case", "HTTP/1.1 200 OK\r\ncontent-length:  3 \r\n\r\nabc", false, S::Done, 200, "abc"},
        {"zero length is an empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, S::Done, 200, ""},
        {"read to close", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nall of it", true, S::Done, 200, "all of it"},
        {"chunked with an extension", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\nA\r\n the world\r\n0\r\n\r\n",
         false, S::Done, 200, "hello the world"},
        {"chunked as the last coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
         false, S::Done, 200, "ok"},
        {"gzip alone is not chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n2\r\nok", true, S::Done, 200,
         "2\r\nok"},
        {"interim reply skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi", false,
         S::Done, 200, "hi"},
        {"not found stops at the status", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc", false, S::Done, 404, ""},
        {"redirect stops at the status", "HTTP/1.1 302 Found\r\nLocation: http://elsewhere/\r\n\r\n", false, S::Done, 302, ""},
        {"closed without a reply", "", true, S::Failed, 0, ""},
        {"closed after the status line", "HTTP/1.1 200 OK\r\n", true, S::Failed, 200, ""},
        {"length body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, S::Failed, 200, "abc"},
        {"chunked body cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", true, S::Failed, 200, "hel"},
        {"not HTTP", "SSH-2.0-server\r\n", false, S::Failed, 0, ""},
        {"bad status digits", "HTTP/1.1 2x0 OK\r\n", false, S::Failed, 0, ""},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, S::Failed, 200, ""},
        {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokXY0\r\n", false, S::Failed,
         200, "ok"},
        {"bad content length", "HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n", false, S::Failed, 200, ""},
        {"content length past the bound", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", false, S::Failed, 200, ""},
        {"header line past the bound", "HTTP/1.1 200 OK\r\nX: " + std::string(9000, 'a'), false, S::Failed, 200, ""},
    };
    for (const Case& aCase : kCases)
    {
        // Each reply is fed whole, one byte at a time, and in 7-byte pieces, so parsing cannot
        // depend on where reads split; size()+1 makes the first pass a single Feed.
        for (size_t aStep : {aCase.mReply.size() + 1, size_t(1), size_t(7)})
        {
            SCOPED_TRACE(std::string(aCase.mName) + " in pieces of " + std::to_string(aStep));
            HttpReplyParser aParser;
            for (size_t i = 0; i < aCase.mReply.size(); i += aStep)
                aParser.Feed(aCase.mReply.data() + i, std::min(aStep, aCase.mReply.size() - i));
            // Finish marks the connection closed: read-to-close bodies complete only then, and
            // short bodies fail.
            if (aCase.mClosed)
                aParser.Finish();
            // On a mismatch, the parser's own error text is printed.
            EXPECT_EQ(aParser.GetState(), aCase.mState) << aParser.GetError();
            EXPECT_EQ(aParser.GetStatus(), aCase.mStatus);
            EXPECT_EQ(aParser.GetContent(), aCase.mContent);
        }
    }
}

TEST(HttpReplyParser, HeadersAndBodyAreBounded)
{
    HttpReplyParser::Limits aLimits;
    // Each padding line is 19 bytes after a 17-byte status line, so headers pass 1000 bytes after
    // 52 lines, well within the 100 the loop allows.
    aLimits.mMaxHeaderBytes = 1000;
    aLimits.mMaxBody = 100;
    {
        HttpReplyParser aParser(aLimits);
        aParser.Feed("HTTP/1.1 200 OK\r\n", 17);
        std::string aLine = "X-Pad: aaaaaaaaaa\r\n";
        for (int i = 0; i < 100 && aParser.GetState() == HttpReplyParser::State::Headers; i++)
            aParser.Feed(aLine.data(), aLine.size());
        EXPECT_EQ(aParser.GetState(), HttpReplyParser::State::Failed);
        EXPECT_EQ(aParser.GetError(), "headers too long");
    }
    // The body bound is checked for a read-to-close body and a chunked one; each 16-byte piece
    // ("10" is hex 16) passes 100 bytes on the seventh.
    for (const char* aHead : {"HTTP/1.0 200 OK\r\n\r\n", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"})
    {
        SCOPED_TRACE(aHead);
        HttpReplyParser aParser(aLimits);
        aParser.Feed(aHead, std::strlen(aHead));
        std::string aPiece = std::strstr(aHead, "chunked") ? "10\r\n0123456789abcdef\r\n" : "0123456789abcdef";
        for (int i = 0; i < 100 && aParser.GetState() == HttpReplyParser::State::Body; i++)
            aParser.Feed(aPiece.data(), aPiece.size());
        EXPECT_EQ(aParser.GetState(), HttpReplyParser::State::Failed);
        // What was kept before failing must stay within the bound.
        EXPECT_LE(aParser.GetContent().size(), aLimits.mMaxBody);
    }
}

TEST(HttpTransfer, ServerTextSplitsIntoSchemeHostPortAndPath)
{
    struct Case
    {
        const char* mUrl;
        const char* mScheme;
        const char* mHost;
        int mPort;
        const char* mPath;
        const char* mHostHeader;
    };
    // With no port the default is 80, even for "https". A port that is not a number or exceeds
    // 65535 becomes 0. The Host header leaves out port 80 only.
    const Case kCases[] = {
        {"reports.example", "", "reports.example", 80, "/", "reports.example"},
        {"reports.example:8080", "", "reports.example", 8080, "/", "reports.example:8080"},
        {"http://reports.example:81/x/y.php", "http", "reports.example", 81, "/x/y.php", "reports.example:81"},
        {"https://h/", "https", "h", 80, "/", "h"},
        {"h:notaport", "", "h", 0, "/", "h:0"},
        {"h:70000", "", "h", 0, "/", "h:0"},
        {"", "", "", 80, "/", ""},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mUrl);
        HTTPTransfer::ServerAddress a = HTTPTransfer::ParseServerUrl(aCase.mUrl);
        EXPECT_EQ(a.mScheme, aCase.mScheme);
        EXPECT_EQ(a.mHost, aCase.mHost);
        EXPECT_EQ(a.mPort, aCase.mPort);
        EXPECT_EQ(a.mPath, aCase.mPath);
        EXPECT_EQ(HTTPTransfer::HostHeader(a), aCase.mHostHeader);
    }
}

TEST(HttpTransfer, RepliesOfALocalServer)
{
    struct Case
    {
        const char* mName;
        ScriptedServer::Script mScript;
        int mResult;
        std::string mContent; // "*": whatever came before the bound
    };
    const std::string kOk = "HTTP/1.1 200 OK\r\n";
    const std::vector<Case> kCases = {
        {"normal reply", Reply(kOk + "Content-Length: 5\r\nConnection: close\r\n\r\nhello"), HTTPTransfer::RESULT_DONE, "hello"},
        {"chunked reply", Reply(kOk + "Transfer-Encoding: chunked\r\n\r\n4\r\nfish\r\n5\r\n swim\r\n0\r\n\r\n"),
         HTTPTransfer::RESULT_DONE, "fish swim"},
        {"body until close", Reply("HTTP/1.0 200 OK\r\n\r\nbubbles"), HTTPTransfer::RESULT_DONE, "bubbles"},
        {"not found", Reply("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"), HTTPTransfer::RESULT_NOT_FOUND, ""},
        {"server error", Reply("HTTP/1.1 500 Oops\r\n\r\n"), HTTPTransfer::RESULT_HTTP_ERROR, ""},
        {"closes at once", [](TcpSocket&) {}, HTTPTransfer::RESULT_BAD_REPLY, ""},
        {"closes after the status line", Reply(kOk), HTTPTransfer::RESULT_BAD_REPLY, ""},
        {"body shorter than its length", Reply(kOk + "Content-Length: 50\r\n\r\nshort"), HTTPTransfer::RESULT_BAD_REPLY,
         "short"},
        {"endless header", Endless(kOk, "X-Pad: " + std::string(500, 'p') + "\r\n"), HTTPTransfer::RESULT_BAD_REPLY, ""},
        {"endless body", Endless("HTTP/1.0 200 OK\r\n\r\n", std::string(4096, 'b')), HTTPTransfer::RESULT_BAD_REPLY, "*"},
        {"endless chunks", Endless(kOk + "Transfer-Encoding: chunked\r\n\r\n", "1000\r\n" + std::string(4096, 'c') + "\r\n"),
         HTTPTransfer::RESULT_BAD_REPLY, "*"},
        {"never answers", Silent, HTTPTransfer::RESULT_TIMED_OUT, ""},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        ScriptedServer aServer(aCase.mScript);
        HTTPTransfer aTransfer;
        // Only a server that never answers meets the short limit; a busy
        // machine may take long to answer the others.
        aTransfer.mReceiveTimeoutMs = aCase.mResult == HTTPTransfer::RESULT_TIMED_OUT ? 300 : 60000;
        // Lets the endless bodies fail as bad replies once 65536 bytes arrive.
        aTransfer.mLimits.mMaxBody = 65536;
        const std::string aRequest = "POST /report HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc";
        EXPECT_EQ(RunTransfer(aTransfer, aServer.Port(), aRequest), aCase.mResult);
        // "*" rows only require the kept content to be within the bound.
        if (aCase.mContent == "*")
            EXPECT_LE(aTransfer.GetContent().size(), aTransfer.mLimits.mMaxBody);
        else
            EXPECT_EQ(aTransfer.GetContent(), aCase.mContent);
        // Every case also checks that the server got the request bytes unchanged.
        EXPECT_EQ(aServer.Request(), aRequest);
    }
}

TEST(HttpTransfer, ARedirectIsNotFollowed)
{
    ScriptedServer* aServerPtr = nullptr;
    // The pointer is set only after construction; the script reads it only when a connection
    // arrives, to point the redirect back at this same server.
    ScriptedServer aServer([&aServerPtr](TcpSocket& s) {
        std::string aReply = "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(aServerPtr->Port()) +
                             "/again\r\nContent-Length: 0\r\n\r\n";
        s.SendAll(aReply.data(), aReply.size(), 2000);
    });
    aServerPtr = &aServer;
    HTTPTransfer aTransfer;
    EXPECT_EQ(RunTransfer(aTransfer, aServer.Port()), HTTPTransfer::RESULT_HTTP_ERROR);
    // Leaves a followed redirect time to connect before the connection count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(aServer.Connections(), 1);
}

TEST(HttpTransfer, FailuresBeforeAnyReply)
{
    HTTPTransfer aTransfer;
    // A port nobody listens on: open one, note it, close it.
    uint16_t aFreePort;
    {
        // Port 0 lets the system pick a free port; closing the listener at the end of the scope
        // leaves nobody on it.
        Platform::TcpListener aListener;
        ASSERT_TRUE(aListener.Listen(0));
        aFreePort = aListener.GetPort();
    }
    EXPECT_EQ(RunTransfer(aTransfer, aFreePort), HTTPTransfer::RESULT_CONNECT_FAIL);

    // One transfer is reused: an empty address and a port past 65535 both end as invalid
    // addresses.
    gErrorReportServer = "";
    aTransfer.SendRequestString("GET / HTTP/1.1\r\n\r\n");
    aTransfer.WaitFinished();
    EXPECT_EQ(aTransfer.GetResultCode(), HTTPTransfer::RESULT_INVALID_ADDR);

    gErrorReportServer = "127.0.0.1:99999";
    aTransfer.SendRequestString("GET / HTTP/1.1\r\n\r\n");
    aTransfer.WaitFinished();
    EXPECT_EQ(aTransfer.GetResultCode(), HTTPTransfer::RESULT_INVALID_ADDR);
}

TEST(HttpTransfer, AbortEndsASilentTransferAndResetMakesItIdle)
{
    ScriptedServer aServer(Silent);
    HTTPTransfer aTransfer;
    gErrorReportServer = "127.0.0.1:" + std::to_string(aServer.Port());
    int anId = aTransfer.GetTransferId();
    aTransfer.SendRequestString("GET / HTTP/1.1\r\n\r\n");
    // Each request gets a new transfer id.
    EXPECT_NE(aTransfer.GetTransferId(), anId);
    // Right after sending, the transfer is still running.
    EXPECT_EQ(aTransfer.GetResultCode(), HTTPTransfer::RESULT_NOT_COMPLETED);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    aTransfer.Abort();
    aTransfer.WaitFinished();
    EXPECT_EQ(aTransfer.GetResultCode(), HTTPTransfer::RESULT_ABORTED);
    // Reset returns the transfer to not started and clears its content.
    aTransfer.Reset();
    EXPECT_EQ(aTransfer.GetResultCode(), HTTPTransfer::RESULT_NOT_STARTED);
    EXPECT_EQ(aTransfer.GetContent(), "");
}

namespace
{

// Answers with a reply that never completes, one byte every 50 ms, each far
// within the client's receive time-out; ends when the client goes away.
void Trickle(TcpSocket& s)
{
    // Announces 100000 bytes but sends one byte per 50 ms; the receive with a 50 ms limit is the
    // pacing. Any result but TimedOut means the client sent or closed, so the script stops. 1200
    // steps bound it to about 60 s.
    const std::string aHead = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
    if (s.SendAll(aHead.data(), aHead.size(), 2000) != NetResult::Ok)
        return;
    for (int i = 0; i < 1200; i++)
    {
        char c;
        size_t aGot = 0;
        if (s.Receive(&c, 1, &aGot, 50) != NetResult::TimedOut || s.SendAll("x", 1, 2000) != NetResult::Ok)
            return;
    }
}

} // namespace

// One deadline bounds the whole transfer: neither a peer that trickles its
// reply under the receive time-out nor one that never answers keeps it open.
TEST(HttpTransfer, DeadlineEndsATransferThatEachReceiveWouldKeepOpen)
{
    struct Case
    {
        const char* mName;
        ScriptedServer::Script mScript;
    } aCases[] = {
        {"trickling peer", Trickle},
        {"silent peer", Silent},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        ScriptedServer aServer(aCase.mScript);
        HTTPTransfer aTransfer;
        // The receive limit alone would let both peers run for a minute; the 300 ms transfer limit
        // must end them first.
        aTransfer.mReceiveTimeoutMs = 60000;
        aTransfer.mTransferTimeoutMs = 300;
        EXPECT_EQ(RunTransfer(aTransfer, aServer.Port()), HTTPTransfer::RESULT_TIMED_OUT);
        // Less than the announced length arrived before the deadline.
        EXPECT_LT(aTransfer.GetContent().size(), 100000u);
    }
    // A reply that comes whole within the deadline is read as before.
    ScriptedServer aServer(Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    HTTPTransfer aTransfer;
    aTransfer.mTransferTimeoutMs = 60000;
    EXPECT_EQ(RunTransfer(aTransfer, aServer.Port()), HTTPTransfer::RESULT_DONE);
    EXPECT_EQ(aTransfer.GetContent(), "ok");
}

namespace
{

// Records results as events, and replays due events by transfer id.
class FakeDemoSync : public HttpDemoSync
{
public:
    // One recorded or pending result, tagged with its transfer id.
    struct Event
    {
        int mId;
        int mResult;
        std::string mContent;
    };
    bool IsRecording() override { return mRecording; }
    bool IsPlaying() override { return mPlaying; }
    void RecordResult(int theId, int theResult, const std::string& theContent) override
    {
        mEvents.push_back({theId, theResult, theContent});
    }
    // Hands over the front event only when mDue is set and its id matches, removing it, so events
    // replay strictly in order.
    bool ReplayResult(int theId, int& theResult, std::string& theContent) override
    {
        if (mEvents.empty() || !mDue || mEvents.front().mId != theId)
            return false;
        theResult = mEvents.front().mResult;
        theContent = mEvents.front().mContent;
        mEvents.erase(mEvents.begin());
        return true;
    }
    bool mRecording = false;
    bool mPlaying = false;
    bool mDue = false;
    std::vector<Event> mEvents;
};

} // namespace

TEST(HttpTransfer, ResultsPassThroughTheDemoRecorder)
{
    // The server answers only once the test has seen the transfer running.
    std::atomic<bool> anAnswer{false};
    ScriptedServer aServer([&anAnswer](TcpSocket& s) {
        // 30000 waits of 2 ms give about one minute.
        for (int i = 0; i < 30000 && !anAnswer; i++) // a minute at most, should the test stop early
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string aReply = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nreef";
        s.SendAll(aReply.data(), aReply.size(), 2000);
    });
    gErrorReportServer = "127.0.0.1:" + std::to_string(aServer.Port());
    FakeDemoSync aSync;
    // The hook is global; the destructor of anUnhook clears it even when an ASSERT leaves the test
    // early.
    SetHttpDemoSync(&aSync);
    struct Unhook
    {
        ~Unhook() { SetHttpDemoSync(nullptr); }
    } anUnhook;

    // Recording: every change of the result becomes one event.
    aSync.mRecording = true;
    HTTPTransfer aTransfer;
    aTransfer.SendRequestString("GET / HTTP/1.1\r\n\r\n");
    // Two reads while the reply is held back yield one event, since only changes of the result are
    // recorded.
    aTransfer.GetResultCode();
    aTransfer.GetResultCode();
    anAnswer = true;
    aTransfer.WaitFinished();
    EXPECT_EQ(aTransfer.GetResultCode(), HTTPTransfer::RESULT_DONE);
    ASSERT_EQ(aSync.mEvents.size(), 2u);
    EXPECT_EQ(aSync.mEvents[0].mResult, HTTPTransfer::RESULT_NOT_COMPLETED);
    EXPECT_EQ(aSync.mEvents[0].mContent, "");
    EXPECT_EQ(aSync.mEvents[1].mResult, HTTPTransfer::RESULT_DONE);
    EXPECT_EQ(aSync.mEvents[1].mContent, "reef");
    // Events carry the id of the transfer that produced them.
    EXPECT_EQ(aSync.mEvents[0].mId, aTransfer.GetTransferId());
    EXPECT_EQ(aServer.Connections(), 1);

    // Playback: no connection; the result waits for its own event.
    aSync.mRecording = false;
    aSync.mPlaying = true;
    aSync.mEvents.clear();
    HTTPTransfer aReplayed;
    // While playing, sending makes no connection; the result comes only from a matching, due
    // event.
    aReplayed.SendRequestString("GET / HTTP/1.1\r\n\r\n");
    aSync.mEvents.push_back({aReplayed.GetTransferId() + 100, HTTPTransfer::RESULT_NOT_FOUND, ""});
    aSync.mDue = true;
    // The front event belongs to another id, so nothing is consumed.
    EXPECT_EQ(aReplayed.GetResultCode(), HTTPTransfer::RESULT_NOT_COMPLETED); // another transfer's event
    aSync.mEvents.front().mId = aReplayed.GetTransferId();
    aSync.mEvents.front().mContent = "recorded";
    EXPECT_EQ(aReplayed.GetResultCode(), HTTPTransfer::RESULT_NOT_FOUND);
    EXPECT_EQ(aReplayed.GetContent(), "recorded");
    aReplayed.WaitFinished();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Still the one connection from the recording part.
    EXPECT_EQ(aServer.Connections(), 1);

    // A replayed transfer whose event never comes ends with the demo.
    HTTPTransfer aPending;
    aPending.SendRequestString("GET / HTTP/1.1\r\n\r\n");
    // With playback off the pending transfer finishes with no event, keeping its not-completed
    // result.
    aSync.mPlaying = false;
    aPending.WaitFinished();
    EXPECT_EQ(aPending.GetResultCode(), HTTPTransfer::RESULT_NOT_COMPLETED);
}
