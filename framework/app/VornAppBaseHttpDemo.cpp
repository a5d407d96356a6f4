// HTTP results in demos: while a demo is recorded every change of a
// transfer's result becomes an event of the stream, and while one plays the
// transfers open no socket and take their results from it.
//
// A result is recorded when the program polls it (GetResultCode or
// WaitFinished), so it carries the update step of the poll: polled during
// update N it comes before the input events stamped N, which arrive after
// that update. A replay hands it back to the same poll of update N, before
// the replay loop feeds that step's input. A result that nobody polls for
// ends the replay (the replay loop meets an unasked answer), as does a wait
// that finds none.
//
// Transfers are named in the stream by their order in the run (the first
// transfer that reports is 1, the next 2, ...), not by the process-wide
// transfer id: that counter also counts every transfer made before the demo
// began, which a replay need not repeat.
#include <algorithm>
#include <map>
#include <mutex>

#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/core/HTTPTransfer.h"

namespace Vorn
{

namespace
{

class AppHttpDemoSync : public HttpDemoSync
{
public:
    explicit AppHttpDemoSync(VornAppBase& theApp) : mApp(theApp) {}

    bool IsRecording() override { return mApp.DemoRecording(); }
    bool IsPlaying() override { return mApp.DemoReplaying(); }

    void RecordResult(int theTransferId, int theResult, const std::string& theContent) override
    {
        std::lock_guard<std::recursive_mutex> aGuard(mApp.mDemoLock);
        if (!mApp.DemoRecording())
            return;
        DemoEvent anEvent;
        anEvent.mCode = kDemoHttpResult;
        anEvent.mType = StreamNumber(theTransferId);
        anEvent.mA = theResult & 0xFF;
        // The stream keeps a string of at most kMaxStringLength bytes.
        size_t aLength = std::min(theContent.size(), Buffer::kMaxStringLength);
        anEvent.mData.assign(theContent.begin(), theContent.begin() + static_cast<std::ptrdiff_t>(aLength));
        mApp.RecordDemoEvent(anEvent);
    }

    bool ReplayResult(int theTransferId, int& theResult, std::string& theContent) override
    {
        std::lock_guard<std::recursive_mutex> aGuard(mApp.mDemoLock);
        if (!mApp.DemoReplaying() || mApp.DemoReplayStopped())
            return false;
        // Numbered on its first poll, as the recording numbered it.
        uint32_t aNumber = StreamNumber(theTransferId);
        if (mApp.mDemoEventIndex >= mApp.mDemoEvents.size())
            return false;
        const DemoEvent& anEvent = mApp.mDemoEvents[mApp.mDemoEventIndex];
        // Not due yet, or another transfer's: it stays pending.
        if (anEvent.mMouse || anEvent.mCode != kDemoHttpResult || anEvent.mStep != mApp.mUpdateCount ||
            anEvent.mType != aNumber)
            return false;
        if (anEvent.mA == HTTPTransfer::RESULT_NOT_STARTED || anEvent.mA > HTTPTransfer::RESULT_TIMED_OUT)
        {
            mApp.FailDemo("an HTTP result that no transfer gives");
            return false;
        }
        mApp.mDemoEventIndex++;
        mApp.mLastDemoUpdateCnt = anEvent.mStep;
        theResult = anEvent.mA;
        theContent.assign(anEvent.mData.begin(), anEvent.mData.end());
        return true;
    }

    void ReplayUnanswered(int theTransferId) override
    {
        std::lock_guard<std::recursive_mutex> aGuard(mApp.mDemoLock);
        if (!mApp.DemoReplaying() || mApp.DemoReplayStopped())
            return;
        DebugPrint(L"HTTP transfer %d (demo transfer %u) waited for a result the demo does not hold\r\n",
                   theTransferId, StreamNumber(theTransferId));
        mApp.FailDemo("the stream does not answer a wait for an HTTP transfer");
    }

private:
    uint32_t StreamNumber(int theTransferId)
    {
        auto it = mNumbers.find(theTransferId);
        if (it != mNumbers.end())
            return it->second;
        uint32_t aNumber = ++mLastNumber;
        mNumbers[theTransferId] = aNumber;
        return aNumber;
    }

    VornAppBase& mApp;
    std::map<int, uint32_t> mNumbers; // live transfer id -> number in the stream
    uint32_t mLastNumber = 0;
};

} // namespace

void VornAppBase::InstallHttpDemoSync()
{
    RemoveHttpDemoSync();
    mHttpDemoSync = std::make_unique<AppHttpDemoSync>(*this);
    SetHttpDemoSync(mHttpDemoSync.get());
}

void VornAppBase::RemoveHttpDemoSync()
{
    if (mHttpDemoSync == nullptr)
        return;
    // Another application object may have put its own in place since.
    if (GetHttpDemoSync() == mHttpDemoSync.get())
        SetHttpDemoSync(nullptr);
    mHttpDemoSync.reset();
}

} // namespace Vorn
