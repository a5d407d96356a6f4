// The HTTP reply parser and the transfer's worker thread.
#include "framework/core/HTTPTransfer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "framework/core/Common.h"
#include "platform/os/Sockets.h"

namespace Vorn
{

// The server URL that each SendRequestString parses when it is called, so a change here applies to
// the next request and not to one already running.
std::string gErrorReportServer;

namespace
{

// Source of transfer ids, shared by every transfer. A replayed transfer finds its recorded results
// by id, so a replay matches only when transfers are created, reset and sent in the same order as
// in the recording.
std::atomic<int> gNextTransferId{1};
// Not owned here. Set and read atomically so the worker thread and the caller both see one
// pointer.
std::atomic<HttpDemoSync*> gHttpDemoSync{nullptr};

// Matches only when the name, in any letter case, is followed directly by ':'. "content-length:
// 12" gives "12", but "Content-Length : 12" does not match. A line holding only the name is
// refused before the loop.
bool HeaderIs(const std::string& theLine, const char* theName, std::string& theValue)
{
    size_t aLen = std::strlen(theName);
    if (theLine.size() <= aLen || theLine[aLen] != ':')
        return false;
    for (size_t i = 0; i < aLen; i++)
        if (std::tolower(static_cast<unsigned char>(theLine[i])) != std::tolower(static_cast<unsigned char>(theName[i])))
            return false;
    theValue = TrimString(theLine.substr(aLen + 1));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Reply parser

HttpReplyParser::State HttpReplyParser::Fail(const char* theError)
{
    mError = theError;
    mState = State::Failed;
    return mState;
}

// Collects one line (ending at LF, a CR before it dropped) within the bound.
bool HttpReplyParser::TakeLine(const char*& theData, const char* theEnd, std::string& theLine, bool& theComplete)
{
    theComplete = false;
    // Only the given range is searched, so the data need not end with a zero byte.
    const char* aLf = static_cast<const char*>(std::memchr(theData, '\n', static_cast<size_t>(theEnd - theData)));
    const char* aStop = aLf ? aLf : theEnd;
    // The bound covers the part kept from earlier Feed calls plus this piece. With a limit of 8
    // and 5 bytes already held, a piece of 4 fails even when no LF has arrived yet.
    if (mLine.size() + static_cast<size_t>(aStop - theData) > mLimits.mMaxLine)
        return false;
    mLine.append(theData, aStop);
    // Without an LF the whole piece is used up, and the partial line waits in mLine for the next
    // call. Header lines and chunk lines share that buffer.
    theData = aLf ? aLf + 1 : theEnd;
    if (aLf)
    {
        // A bare LF also ends a line, so both "a\r\n" and "a\n" give "a".
        if (!mLine.empty() && mLine.back() == '\r')
            mLine.pop_back();
        theLine.swap(mLine);
        mLine.clear();
        theComplete = true;
    }
    return true;
}

void HttpReplyParser::HeaderLine(const std::string& theLine)
{
    std::string aValue;
    if (HeaderIs(theLine, "Transfer-Encoding", aValue))
    {
        // Chunked only when it is the last coding named.
        size_t aComma = aValue.rfind(',');
        // "gzip, chunked" gives chunked; "chunked, gzip" does not.
        std::string aLast = StringToLower(TrimString(aComma == std::string::npos ? aValue : aValue.substr(aComma + 1)));
        mChunked = aLast == "chunked";
    }
    else if (HeaderIs(theLine, "Content-Length", aValue))
    {
        // At most 18 digits keeps the value below 10^18, so strtoll cannot overflow int64. A sign,
        // a space or an empty value fails.
        bool aValid = !aValue.empty() && aValue.size() <= 18;
        for (char c : aValue)
            aValid = aValid && c >= '0' && c <= '9';
        if (!aValid)
        {
            Fail("bad Content-Length");
            return;
        }
        mContentLength = std::strtoll(aValue.c_str(), nullptr, 10);
        // The cast is safe because the value checked above is never negative. A declared length
        // over the limit fails before any body byte is read.
        if (static_cast<uint64_t>(mContentLength) > mLimits.mMaxBody)
            Fail("body too large");
    }
}

HttpReplyParser::State HttpReplyParser::Feed(const char* theData, size_t theSize)
{
    const char* anEnd = theData + theSize;
    // Done or Failed stops the loop, so bytes after a finished reply are ignored.
    while (theData < anEnd && (mState == State::Headers || mState == State::Body))
    {
        if (mState == State::Headers)
        {
            std::string aLine;
            bool aComplete;
            size_t aBefore = static_cast<size_t>(anEnd - theData);
            if (!TakeLine(theData, anEnd, aLine, aComplete))
                return Fail("header line too long");
            // The count holds the bytes used up, the LF included. It is never reset, so interim
            // replies also count toward the limit.
            mHeaderBytes += aBefore - static_cast<size_t>(anEnd - theData);
            if (mHeaderBytes > mLimits.mMaxHeaderBytes)
                return Fail("headers too long");
            if (!aComplete)
                break;
            if (!mSawStatus)
            {
                // "HTTP/1.x SSS reason"
                if (aLine.size() < 12 || aLine.compare(0, 7, "HTTP/1.") != 0 || aLine[8] != ' ' ||
                    !std::isdigit(static_cast<unsigned char>(aLine[9])) ||
                    !std::isdigit(static_cast<unsigned char>(aLine[10])) ||
                    !std::isdigit(static_cast<unsigned char>(aLine[11])) ||
                    (aLine.size() > 12 && aLine[12] != ' '))
                    return Fail("no status line");
                // The three digits are already known to be digits, so atoi reads exactly them:
                // "HTTP/1.1 404 Not Found" gives 404.
                mStatus = std::atoi(aLine.substr(9, 3).c_str());
                mSawStatus = true;
                // Any final status other than 200 ends the reply at its status line. Headers and
                // body are not read, so the content stays empty.
                if (mStatus >= 200 && mStatus != 200)
                {
                    mState = State::Done;
                    return mState;
                }
                continue;
            }
            if (aLine.empty())
            {
                if (mStatus < 200) // an interim reply: the real one follows
                {
                    // Forget everything an interim reply's headers set, so the next status line
                    // starts clean.
                    mSawStatus = false;
                    mChunked = false;
                    mContentLength = -1;
                    continue;
                }
                mState = State::Body;
                // A plain body with Content-Length 0 is complete right away. Without a length,
                // mRemaining stays -1 and the body runs until the peer closes.
                if (!mChunked && mContentLength == 0)
                    mState = State::Done;
                mRemaining = mContentLength;
                continue;
            }
            HeaderLine(aLine);
            if (mState == State::Failed)
                return mState;
            continue;
        }

        // Body
        if (mChunked)
        {
            if (mChunkPhase == ChunkPhase::Size || mChunkPhase == ChunkPhase::DataEnd)
            {
                std::string aLine;
                bool aComplete;
                if (!TakeLine(theData, anEnd, aLine, aComplete))
                    return Fail("chunk line too long");
                if (!aComplete)
                    break;
                if (mChunkPhase == ChunkPhase::DataEnd)
                {
                    if (!aLine.empty())
                        return Fail("chunk not followed by a line end");
                    mChunkPhase = ChunkPhase::Size;
                    continue;
                }
                // The size in hexadecimal; an extension after ';' is ignored.
                std::string aSize = TrimString(aLine.substr(0, aLine.find(';')));
                // Fifteen hex digits are at most 60 bits, so the sum below cannot overflow int64.
                if (aSize.empty() || aSize.size() > 15)
                    return Fail("bad chunk size");
                int64_t aValue = 0;
                for (char c : aSize)
                {
                    if (!std::isxdigit(static_cast<unsigned char>(c)))
                        return Fail("bad chunk size");
                    // For "1A" the value is 1*16 + 10 = 26.
                    aValue = aValue * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
                }
                if (aValue == 0)
                {
                    mState = State::Done; // trailers, if any, are not needed
                    return mState;
                }
                // The limit is checked against the content gathered so far, so many small chunks
                // cannot together exceed it.
                if (static_cast<uint64_t>(aValue) > mLimits.mMaxBody - mContent.size())
                    return Fail("body too large");
                mRemaining = aValue;
                mChunkPhase = ChunkPhase::Data;
                continue;
            }
            size_t aTake = static_cast<size_t>(anEnd - theData);
            // Only the rest of the current chunk is taken. The bytes after it are left for the
            // CRLF check in DataEnd.
            if (static_cast<int64_t>(aTake) > mRemaining)
                aTake = static_cast<size_t>(mRemaining);
            mContent.append(theData, aTake);
            theData += aTake;
            mRemaining -= static_cast<int64_t>(aTake);
            // The chunk is complete, so its CRLF must follow before the next size line.
            if (mRemaining == 0)
                mChunkPhase = ChunkPhase::DataEnd;
            continue;
        }
        size_t aTake = static_cast<size_t>(anEnd - theData);
        // Without a length the whole piece goes into the body, and only the size limit below
        // applies.
        if (mContentLength > 0 && static_cast<int64_t>(aTake) > mRemaining)
            aTake = static_cast<size_t>(mRemaining);
        if (mContent.size() + aTake > mLimits.mMaxBody)
            return Fail("body too large");
        mContent.append(theData, aTake);
        theData += aTake;
        if (mContentLength > 0)
        {
            mRemaining -= static_cast<int64_t>(aTake);
            if (mRemaining == 0)
                mState = State::Done;
        }
    }
    return mState;
}

HttpReplyParser::State HttpReplyParser::Finish()
{
    if (mState == State::Done || mState == State::Failed)
        return mState;
    // A reply without length or chunking ends when the peer closes, so closing is its normal end.
    if (mState == State::Body && !mChunked && mContentLength < 0)
    {
        mState = State::Done;
        return mState;
    }
    // Zero header bytes means the connection closed before a single byte arrived. Anything else is
    // a reply that was partly received.
    return Fail(mState == State::Headers && !mSawStatus && mHeaderBytes == 0 ? "closed without a reply"
                                                                             : "reply cut short");
}

// ---------------------------------------------------------------------------
// Transfer

HTTPTransfer::ServerAddress HTTPTransfer::ParseServerUrl(const std::string& theUrl)
{
    ServerAddress anAddress;
    size_t p = theUrl.find("//");
    if (p != std::string::npos)
    {
        anAddress.mScheme = p > 0 ? theUrl.substr(0, p - 1) : std::string();
        p += 2;
    }
    else
        p = 0;
    size_t q = theUrl.find('/', p);
    if (q == std::string::npos)
        anAddress.mHost = theUrl.substr(p);
    else
    {
        anAddress.mHost = theUrl.substr(p, q - p);
        anAddress.mPath = theUrl.substr(q);
    }
    size_t aColon = anAddress.mHost.find(':');
    if (aColon != std::string::npos)
    {
        std::string aPort = anAddress.mHost.substr(aColon + 1);
        bool aValid = !aPort.empty() && aPort.size() <= 5;
        for (char c : aPort)
            aValid = aValid && c >= '0' && c <= '9';
        // Accepts only 1 to 5 digits. "8a" and "99999" both end as 0, which the worker refuses as
        // an invalid address.
        anAddress.mPort = aValid ? std::atoi(aPort.c_str()) : 0;
        if (anAddress.mPort > 65535)
            anAddress.mPort = 0;
        anAddress.mHost.resize(aColon);
    }
    return anAddress;
}

std::string HTTPTransfer::HostHeader(const ServerAddress& theAddress)
{
    // Port 80 is left out: host "srv" with port 8080 gives "srv:8080", with port 80 just "srv".
    return theAddress.mPort == 80 ? theAddress.mHost : theAddress.mHost + ":" + std::to_string(theAddress.mPort);
}

void SetHttpDemoSync(HttpDemoSync* theSync) { gHttpDemoSync = theSync; }
HttpDemoSync* GetHttpDemoSync() { return gHttpDemoSync.load(); }

HTTPTransfer::HTTPTransfer() { mTransferId = gNextTransferId++; }

void HTTPTransfer::SyncDemo()
{
    HttpDemoSync* aSync = gHttpDemoSync.load();
    if (aSync == nullptr)
        return;
    if (aSync->IsRecording())
    {
        int aResult = mResult.load();
        // Records each change of result once, with the content only once the transfer is no longer
        // running.
        if (aResult != mLastRecordedResult)
        {
            aSync->RecordResult(mTransferId, aResult, aResult == RESULT_NOT_COMPLETED ? std::string() : GetContent());
            mLastRecordedResult = aResult;
        }
    }
    else if (mReplaying && aSync->IsPlaying())
    {
        int aResult;
        std::string aContent;
        // Takes the result recorded for this transfer id, if the demo has one due now. Otherwise
        // the transfer keeps its current state.
        if (aSync->ReplayResult(mTransferId, aResult, aContent))
        {
            {
                std::lock_guard<std::mutex> aLock(mContentLock);
                mContent = aContent;
            }
            mResult = aResult;
            mLastRecordedResult = aResult;
        }
    }
}

// Each poll also syncs with the demo, so when recording or replay runs, the order and number of
// polls drive what is recorded or replayed.
int HTTPTransfer::GetResultCode()
{
    SyncDemo();
    return mResult.load();
}

HTTPTransfer::~HTTPTransfer()
{
    // Abort sets the flag the worker's socket calls check, and the join then waits for the worker
    // to notice it.
    Abort();
    WaitFinished();
}

void HTTPTransfer::Abort()
{
    // With a worker running, only the flag is set. The worker itself turns the result into an
    // abort when it finishes.
    if (mThread.joinable())
        mAborted = true;
    else if (mReplaying && mResult.load() == RESULT_NOT_COMPLETED)
    {
        // While the demo plays, the result of the abort comes from it at the
        // step where the recorded worker gave it up; without a demo the
        // transfer ends now.
        mAborted = true;
        HttpDemoSync* aSync = gHttpDemoSync.load();
        if (aSync == nullptr || !aSync->IsPlaying())
            mResult = RESULT_ABORTED;
    }
    // Set in every case, including before a running worker has actually stopped.
    mDone = true;
}

void HTTPTransfer::WaitFinished()
{
    if (mThread.joinable())
        mThread.join();
    SyncDemo();
    // The recorded wait ended with a result taken at this same update step,
    // so a replayed one has it now or never: waiting on would hang.
    if (mReplaying && mResult.load() == RESULT_NOT_COMPLETED)
    {
        HttpDemoSync* aSync = gHttpDemoSync.load();
        if (aSync != nullptr && aSync->IsPlaying())
        {
            aSync->ReplayUnanswered(mTransferId);
            mResult = RESULT_ABORTED;
        }
    }
}

void HTTPTransfer::Reset()
{
    // A replayed transfer ends as the recorded one did: its last result is
    // taken from the demo, where the recording's wait put it.
    if (mThread.joinable() || mReplaying)
    {
        Abort();
        WaitFinished();
    }
    // Each reset takes a new id, so results recorded for earlier use of this object cannot be
    // replayed into it.
    mTransferId = gNextTransferId++;
    mResult = RESULT_NOT_STARTED;
    {
        std::lock_guard<std::mutex> aLock(mContentLock);
        mContent.clear();
    }
    mDone = false;
    mAborted = false;
    mReplaying = false;
    mLastRecordedResult = RESULT_NOT_STARTED;
}

std::string HTTPTransfer::GetContent() const
{
    std::lock_guard<std::mutex> aLock(mContentLock);
    return mContent;
}

void HTTPTransfer::SendRequestString(const std::string& theRequest)
{
    Reset();
    mTransferId = gNextTransferId++;
    mResult = RESULT_NOT_COMPLETED;
    ServerAddress anAddress = ParseServerUrl(gErrorReportServer);
    HttpDemoSync* aSync = gHttpDemoSync.load();
    if (aSync != nullptr && aSync->IsPlaying())
    {
        // Returns before the worker starts, so a replayed transfer moves only through SyncDemo,
        // Abort and WaitFinished.
        mReplaying = true; // the recorded result comes due later; no socket is opened
        return;
    }
    // The worker receives its own copies of the address and request. Reset above has already
    // joined any earlier worker, so the thread object is free.
    mThread = std::thread(&HTTPTransfer::Worker, this, anAddress, theRequest);
}

void HTTPTransfer::Finish(int theResult)
{
    // Only the worker finishes, once: an abort raised meanwhile has already
    // turned the result into 5.
    mResult = theResult;
    mDone = true;
}

void HTTPTransfer::Worker(ServerAddress theAddress, std::string theRequest)
{
    using Platform::NetResult;
    // Maps the socket failures shared by every step. Any other failure takes the result that fits
    // that step.
    auto aFailure = [this](NetResult theResult, int theOtherwise) {
        switch (theResult)
        {
        case NetResult::Aborted: return static_cast<int>(RESULT_ABORTED);
        case NetResult::TimedOut: return static_cast<int>(RESULT_TIMED_OUT);
        case NetResult::SocketError: return static_cast<int>(RESULT_SOCKET_ERROR);
        case NetResult::ResolveFailed: return static_cast<int>(RESULT_INVALID_ADDR);
        default: return theOtherwise;
        }
    };

    // Every wait is cut to what is left before the transfer's deadline; none
    // starts once it has passed.
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once when the worker starts. A negative timeout counts as zero, which
    // ends the transfer as timed out.
    const Clock::time_point aDeadline = Clock::now() + std::chrono::milliseconds(std::max(0, mTransferTimeoutMs));
    auto aWaitFor = [&aDeadline](int theStepMs) {
        long long aLeft = std::chrono::duration_cast<std::chrono::milliseconds>(aDeadline - Clock::now()).count();
        // With a 10000 ms transfer timeout, 9500 ms gone and a 3000 ms receive step, the wait is
        // 500. Once the deadline has passed it is 0.
        return static_cast<int>(std::clamp<long long>(aLeft, 0, std::max(0, theStepMs)));
    };

    Platform::TcpSocket aSocket;
    int aResult = RESULT_DONE;
    // A URL without a host, or with a refused port, never opens a socket.
    if (theAddress.mHost.empty() || theAddress.mPort <= 0)
        aResult = RESULT_INVALID_ADDR;
    else if (aWaitFor(mConnectTimeoutMs) == 0)
        aResult = RESULT_TIMED_OUT;
    else
    {
        NetResult aConnect = aSocket.Connect(theAddress.mHost, static_cast<uint16_t>(theAddress.mPort),
                                             aWaitFor(mConnectTimeoutMs), &mAborted);
        if (aConnect != NetResult::Ok)
            aResult = aFailure(aConnect, RESULT_CONNECT_FAIL);
    }
    if (aResult == RESULT_DONE && aWaitFor(mSendTimeoutMs) == 0)
        aResult = RESULT_TIMED_OUT;
    if (aResult == RESULT_DONE)
    {
        NetResult aSend = aSocket.SendAll(theRequest.data(), theRequest.size(), aWaitFor(mSendTimeoutMs), &mAborted);
        if (aSend != NetResult::Ok)
            aResult = aFailure(aSend, RESULT_DISCONNECTED);
    }
    if (aResult == RESULT_DONE)
    {
        HttpReplyParser aParser(mLimits);
        char aBuffer[4096];
        while (aParser.GetState() == HttpReplyParser::State::Headers ||
               aParser.GetState() == HttpReplyParser::State::Body)
        {
            size_t aGot = 0;
            int aWait = aWaitFor(mReceiveTimeoutMs);
            if (aWait == 0)
            {
                aResult = RESULT_TIMED_OUT;
                break;
            }
            NetResult aReceive = aSocket.Receive(aBuffer, sizeof(aBuffer), &aGot, aWait, &mAborted);
            // Finish moves the parser to Done or Failed, so the loop ends after this pass.
            if (aReceive == NetResult::Closed)
                aParser.Finish();
            else if (aReceive != NetResult::Ok)
            {
                aResult = aFailure(aReceive, RESULT_SOCKET_ERROR);
                break;
            }
            else
                aParser.Feed(aBuffer, aGot);
            // New bytes are copied into the shared content after every receive, so GetContent on
            // another thread can watch the body grow.
            std::lock_guard<std::mutex> aLock(mContentLock);
            if (aParser.GetContent().size() > mContent.size())
                mContent.append(aParser.GetContent(), mContent.size(), std::string::npos);
        }
        if (aResult == RESULT_DONE)
        {
            if (aParser.GetState() == HttpReplyParser::State::Failed)
            {
                aResult = RESULT_BAD_REPLY;
                DebugPrint(L"HTTP reply refused: %s\r\n", aParser.GetError().c_str());
            }
            else if (aParser.GetStatus() == 404)
                aResult = RESULT_NOT_FOUND;
            else if (aParser.GetStatus() != 200)
                aResult = RESULT_HTTP_ERROR;
        }
    }
    aSocket.Close();
    // An abort wins over any result the steps produced, even a complete reply.
    if (mAborted)
        aResult = RESULT_ABORTED;
    Finish(aResult);
}

HTTPTransfer& GetErrorReportTransfer()
{
    // Built on first use and destroyed at program exit, where its destructor aborts and joins any
    // worker still running.
    static HTTPTransfer aTransfer;
    return aTransfer;
}

} // namespace Vorn
