#pragma once
// The framework's small HTTP/1.x client: one prepared request is sent to the
// error-report server on a worker thread, and the reply's status line,
// headers and body (plain, Content-Length or chunked) are read back. The
// caller polls a small result code.
//
// The reply is read by HttpReplyParser, fed from memory, which bounds every
// line, the headers and the body. Connect, send and each receive wait at
// most their time-out, so a silent or vanished server ends the transfer, and
// one deadline bounds the whole transfer from connect to the last byte, so a
// server that trickles its reply cannot hold it open either.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Vorn
{

// The error-report server: a host, or a host, ':' and a port, optionally
// with a scheme and "//" in front and a path behind. Empty unless a game
// configures one; this game does not.
extern std::string gErrorReportServer;

class HttpReplyParser
{
public:
    enum class State
    {
        Headers,
        Body,
        Done,   // the reply is complete (or its status was not 200: nothing more is read)
        Failed, // malformed, truncated or past a bound; see GetError
    };
    struct Limits
    {
        size_t mMaxLine = 8192;          // status line, header line, chunk-size line
        size_t mMaxHeaderBytes = 65536;  // all header lines together
        size_t mMaxBody = 16u << 20;
    };

    HttpReplyParser() = default;
    explicit HttpReplyParser(const Limits& theLimits) : mLimits(theLimits) {}

    // Takes the next bytes of the reply.
    State Feed(const char* theData, size_t theSize);
    // The server closed the connection: a body read to the end is complete;
    // anything else unfinished is a truncated reply.
    State Finish();

    State GetState() const { return mState; }
    int GetStatus() const { return mStatus; }
    const std::string& GetContent() const { return mContent; }
    int64_t GetContentLength() const { return mContentLength; }
    bool IsChunked() const { return mChunked; }
    const std::string& GetError() const { return mError; }

private:
    State Fail(const char* theError);
    bool TakeLine(const char*& theData, const char* theEnd, std::string& theLine, bool& theComplete);
    void HeaderLine(const std::string& theLine);

    Limits mLimits;
    State mState = State::Headers;
    std::string mError;
    std::string mLine;
    size_t mHeaderBytes = 0;
    bool mSawStatus = false;
    int mStatus = 0;
    bool mChunked = false;
    int64_t mContentLength = -1; // -1: no header
    int64_t mRemaining = 0;      // of the Content-Length body or the open chunk
    enum class ChunkPhase
    {
        Size,
        Data,
        DataEnd
    } mChunkPhase = ChunkPhase::Size;
    std::string mContent;
};

// The demo recorder's side of the transfers: while a demo is recorded every
// change of a transfer's result is handed to it, and while one is played
// back no socket is opened and the results come from it instead, so a
// replay sees the recorded answers without the network.
class HttpDemoSync
{
public:
    virtual ~HttpDemoSync() = default;
    virtual bool IsRecording() = 0;
    virtual bool IsPlaying() = 0;
    // The content is empty while the result is 2 (in progress).
    virtual void RecordResult(int theTransferId, int theResult, const std::string& theContent) = 0;
    // The recorded result of this transfer when its event is due; false
    // when none is (the event of another transfer stays pending).
    virtual bool ReplayResult(int theTransferId, int& theResult, std::string& theContent) = 0;
    // A wait for a replayed transfer found no result of it in the demo,
    // although the recorded wait ended with one there: the demo is out of step.
    virtual void ReplayUnanswered(int) {}
};
// Not owned; null when no demo recorder is present.
void SetHttpDemoSync(HttpDemoSync* theSync);
HttpDemoSync* GetHttpDemoSync();

class HTTPTransfer
{
public:
    enum Result
    {
        RESULT_DONE = 0,           // status 200 and the whole body read
        RESULT_NOT_STARTED = 1,
        RESULT_NOT_COMPLETED = 2,  // in progress
        RESULT_NOT_FOUND = 3,      // status 404
        RESULT_HTTP_ERROR = 4,     // any other status, redirects included (they are not followed)
        RESULT_ABORTED = 5,
        RESULT_SOCKET_ERROR = 6,
        RESULT_INVALID_ADDR = 7,   // no server, no address, or a bad port
        RESULT_CONNECT_FAIL = 8,
        RESULT_DISCONNECTED = 9,   // sending failed
        RESULT_BAD_REPLY = 10,     // no reply, a malformed or truncated one, or one past its bounds
        RESULT_TIMED_OUT = 11,     // connect, send or receive waited past its time-out, or the transfer past its deadline
    };

    struct ServerAddress
    {
        std::string mScheme;
        std::string mHost;
        int mPort = 80;
        std::string mPath = "/";
    };
    // Splits a server text: the scheme before "//" (without its last
    // character), the host up to the first '/', the port after the host's
    // first ':' (80 without one), the path from that '/' ("/" without one).
    static ServerAddress ParseServerUrl(const std::string& theUrl);
    // The value of a Host header for the address: the host, and ":" and the
    // port when it is not 80.
    static std::string HostHeader(const ServerAddress& theAddress);

    HTTPTransfer();
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Starts a transfer of theRequest (complete request bytes) to
    // gErrorReportServer; a running transfer is aborted and awaited first.
    void SendRequestString(const std::string& theRequest);
    // Passes the result through the demo recorder first.
    int GetResultCode();
    // The reply body read so far.
    std::string GetContent() const;
    int GetTransferId() const { return mTransferId; }
    void Abort();
    // Back to idle (1) with a new transfer id; a running worker is aborted
    // and awaited first.
    void Reset();
    // Waits until the worker has ended; a replayed transfer takes its
    // recorded result (the update count does not move while it waits).
    void WaitFinished();

    // Time-outs in milliseconds and the reply's bounds. Each step waits at
    // most its own time-out and never past the transfer's deadline, which
    // ends the transfer (result 11) mTransferTimeoutMs after it started.
    int mConnectTimeoutMs = 10000;
    int mSendTimeoutMs = 10000;
    int mReceiveTimeoutMs = 30000;
    int mTransferTimeoutMs = 120000;
    HttpReplyParser::Limits mLimits;

private:
    void Worker(ServerAddress theAddress, std::string theRequest);
    void Finish(int theResult);
    void SyncDemo();

    int mTransferId = 0;
    std::atomic<int> mResult{RESULT_NOT_STARTED};
    int mLastRecordedResult = RESULT_NOT_STARTED;
    bool mReplaying = false; // this transfer's result comes from the demo
    std::atomic<bool> mDone{false};
    std::atomic<bool> mAborted{false};
    mutable std::mutex mContentLock;
    std::string mContent;
    std::thread mThread;
};

// The process's one transfer, used by the error-report upload.
HTTPTransfer& GetErrorReportTransfer();

} // namespace Vorn
