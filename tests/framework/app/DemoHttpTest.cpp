// HTTP transfers in a recorded run: a scripted program starts transfers
// against a server on 127.0.0.1 and polls them in its update steps while the
// run is recorded; the replay, with the server gone, must hand the same
// results and content to the program at the same steps, and a demo whose
// results are out of step must end with the error instead of hanging.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <atomic>
#include <thread>
#include <unistd.h>

#include "framework/app/DemoFile.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Buffer.h"
#include "framework/core/Common.h"
#include "framework/core/HTTPTransfer.h"
#include "framework/core/Random.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/os/Files.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/Window.h"
#include "AppTestSupport.h"
#include "support/LocalServer.h"
#include "support/ScratchFolder.h"

using namespace Vorn;

namespace
{

class KeyLogWidget : public Widget
{
public:
    void KeyDown(int theKey) override { mLog += "d" + std::to_string(theKey); }
    bool WantsFocus() override { return true; }
    std::string mLog;
};

// Starts "/pearl" and "/slow" at step 2 and polls both every step (the
// first at each step, then the second); when "/pearl" is done a key goes
// down in that same step, and "/gone" is started and waited for. Then
// "/held", which the server never answers, is aborted; once its abort is
// seen the window is closed.
// The scripted run's update step, for the server: it answers only once the
// run has polled its transfers in progress, however loaded the machine is.
std::atomic<int> gHttpScriptStep{0};

void WaitForScriptStep(int theStep)
{
    for (int i = 0; i < 60000 && gHttpScriptStep.load() < theStep; i++) // a minute: only a broken run takes it
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class HttpScriptApp : public VornAppBase
{
public:
    HttpScriptApp(const std::string& theName)
    {
        SetLoopClock(&mClockSource);
        mProdName = theName;
        mRegKey = theName;
        mProductVersion = "http script 1";
        mWidth = 320;
        mHeight = 240;
        mColorDepth = 32;
        mLoadingThreadEnabled = false;
    }
    ~HttpScriptApp() override
    {
        if (mWidget != nullptr)
            mWidgetManager->RemoveWidget(mWidget);
        delete mWidget;
    }

    void AfterInit() override
    {
        mWidget = new KeyLogWidget();
        mWidget->Resize(0, 0, mWidth, mHeight);
        mWidgetManager->AddWidget(mWidget);
        mWidgetManager->SetFocus(mWidget);
    }

    std::string Poll(HTTPTransfer& theTransfer, int& theSeen, const char* theName)
    {
        int aResult = theTransfer.GetResultCode();
        if (aResult == theSeen)
            return "";
        theSeen = aResult;
        return std::string(" ") + theName + std::to_string(aResult) + ":" + theTransfer.GetContent();
    }

    void UpdateFrame() override
    {
        VornAppBase::UpdateFrame();
        gHttpScriptStep = mUpdateCount;
        mStepsSinceUpdate = 0;
        mDrawSum = mDrawSum * 31 + static_cast<uint32_t>(RandomInt(1000));
        std::string aLine;
        if (mUpdateCount == 2)
        {
            mPearl.SendRequestString("GET /pearl HTTP/1.1\r\n\r\n");
            mSlow.SendRequestString("GET /slow HTTP/1.1\r\n\r\n");
            mIds.push_back(mPearl.GetTransferId());
        }
        if (mUpdateCount >= 2)
        {
            aLine += Poll(mPearl, mPearlSeen, "pearl");
            aLine += Poll(mSlow, mSlowSeen, "slow");
        }
        bool aPearlDone = mPearlSeen != HTTPTransfer::RESULT_NOT_COMPLETED && mPearlSeen != HTTPTransfer::RESULT_NOT_STARTED;
        if (aPearlDone && mGoneStep == 0)
        {
            // A key in the step of the result: its event follows the result's.
            if (mScripted)
                SimulateKey(mMainWindow->GetHandle(), 'K', true);
            mGone.SendRequestString("GET /gone HTTP/1.1\r\n\r\n");
            mGone.WaitFinished();
            aLine += " gone" + std::to_string(mGone.GetResultCode()) + ":" + mGone.GetContent();
            mGoneStep = mUpdateCount;
        }
        aLine += mWidget->mLog;
        mWidget->mLog.clear();
        if (!aLine.empty())
            mStates.push_back("u" + std::to_string(mUpdateCount) + aLine);
        bool aSlowDone = mSlowSeen != HTTPTransfer::RESULT_NOT_COMPLETED && mSlowSeen != HTTPTransfer::RESULT_NOT_STARTED;
        if (aSlowDone && mSlowDoneStep == 0)
            mSlowDoneStep = mUpdateCount;
        // Then one the server holds open, given up three steps later: the
        // worker sees the abort some steps on, and so must the replay.
        if (mGoneStep > 0 && mSlowDoneStep > 0 && mHeldStep == 0)
        {
            mHeldStep = mUpdateCount;
            mHeld.SendRequestString("GET /held HTTP/1.1\r\n\r\n");
        }
        if (mHeldStep > 0)
        {
            if (mUpdateCount == mHeldStep + 3)
            {
                mHeld.Abort();
                mStates.push_back("u" + std::to_string(mUpdateCount) + " abort");
            }
            std::string aHeld = Poll(mHeld, mHeldSeen, "held");
            if (!aHeld.empty())
                mStates.push_back("u" + std::to_string(mUpdateCount) + aHeld);
        }
        if (mScripted && mHeldSeen == HTTPTransfer::RESULT_ABORTED && !mClosePosted)
        {
            mClosePosted = true;
            PostMessage(mMainWindow->GetHandle(), VM_CLOSE);
        }
        if (mScripted && mUpdateCount > 2000000)
            Shutdown(); // the server never answered
    }

    // A replay that stops advancing is ended by the test.
    bool TimingStep(bool allowSleep) override
    {
        bool aResult = VornAppBase::TimingStep(allowSleep);
        if (++mStepsSinceUpdate > 20000 && !mShutdown)
        {
            mStalled = true;
            Shutdown();
        }
        return aResult;
    }

    ManualMainLoopClock mClockSource;
    KeyLogWidget* mWidget = nullptr;
    HTTPTransfer mPearl;
    HTTPTransfer mSlow;
    HTTPTransfer mGone;
    HTTPTransfer mHeld;
    int mHeldSeen = HTTPTransfer::RESULT_NOT_STARTED;
    int mHeldStep = 0;
    int mPearlSeen = HTTPTransfer::RESULT_NOT_STARTED;
    int mSlowSeen = HTTPTransfer::RESULT_NOT_STARTED;
    int mGoneStep = 0;
    int mSlowDoneStep = 0;
    bool mScripted = false;
    bool mClosePosted = false;
    bool mStalled = false;
    int mStepsSinceUpdate = 0;
    uint32_t mDrawSum = 0;
    std::vector<int> mIds;
    std::vector<std::string> mStates;
};

struct HttpRun
{
    std::vector<std::string> mStates;
    int mUpdateCount = 0;
    uint32_t mDrawSum = 0;
    int mFirstId = 0;
    bool mFailed = false;
    bool mStalled = false;
    std::string mError;
};

HttpRun RunHttpScript(const std::string& theName, const std::string& theDemo, bool record)
{
    HttpRun aRun;
    HttpScriptApp anApp(theName);
    anApp.mScripted = record;
    if (!VornTest::StartDemoRun(anApp, theDemo, record, aRun.mError))
    {
        aRun.mFailed = true;
        return aRun;
    }
    anApp.Start();
    aRun.mStates = anApp.mStates;
    aRun.mUpdateCount = anApp.mUpdateCount;
    aRun.mDrawSum = anApp.mDrawSum;
    aRun.mFirstId = anApp.mIds.empty() ? 0 : anApp.mIds[0];
    aRun.mFailed = anApp.mDemoFailed;
    aRun.mStalled = anApp.mStalled;
    aRun.mError = anApp.mDemoError;
    return aRun;
}

std::string Reply(const std::string& theRequest)
{
    if (theRequest.rfind("GET /pearl ", 0) == 0)
    {
        WaitForScriptStep(3);
        return "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\npearl";
    }
    if (theRequest.rfind("GET /held ", 0) == 0)
        return "";
    if (theRequest.rfind("GET /slow ", 0) == 0)
    {
        WaitForScriptStep(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nkelp\r\n0\r\n\r\n";
    }
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
}

struct DemoParts
{
    DemoFileContents mContents;
    std::vector<DemoEvent> mEvents;
};

DemoParts ReadDemo(const std::string& thePath, const std::string& theVersion)
{
    DemoParts aParts;
    std::vector<uint8_t> aBytes;
    EXPECT_TRUE(Platform::ReadWholeFile(thePath, aBytes));
    std::string anError;
    EXPECT_TRUE(ParseDemoFile(aBytes.data(), aBytes.size(), theVersion, aParts.mContents, anError)) << anError;
    std::vector<uint8_t> aLoadingAnswers;
    EXPECT_TRUE(DecodeDemoEvents(aParts.mContents.mEvents.data(), aParts.mContents.mEvents.size(),
                                 aParts.mContents.mLength, aParts.mEvents, aLoadingAnswers, anError))
        << anError;
    return aParts;
}

void WriteDemo(const std::string& thePath, DemoParts theParts)
{
    Buffer aStream;
    int32_t aLast = 0;
    for (const DemoEvent& anEvent : theParts.mEvents)
    {
        WriteDemoHeader(aStream, aLast, anEvent.mStep);
        WriteDemoBody(aStream, anEvent);
    }
    theParts.mContents.mEvents.assign(aStream.GetData(), aStream.GetData() + aStream.GetDataLen());
    std::vector<uint8_t> aBytes = BuildDemoFile(theParts.mContents);
    ASSERT_TRUE(Platform::WriteFileAtomically(thePath, aBytes.data(), aBytes.size()));
}

bool IsHttp(const DemoEvent& theEvent) { return !theEvent.mMouse && theEvent.mCode == kDemoHttpResult; }

class DemoHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mName = "VornDemoHttp" + std::to_string(getpid());
        mDemo = mScratch.Path("http.dmo");
    }
    void TearDown() override { gErrorReportServer.clear(); }

    // Records the scripted run against a fresh server, which is gone after.
    HttpRun Record()
    {
        ScriptedServer* aServerPointer = nullptr;
        auto aServer = std::make_unique<ScriptedServer>([&aServerPointer](Platform::TcpSocket& s) {
            std::string aReply = Reply(aServerPointer->Request());
            if (!aReply.empty())
                s.SendAll(aReply.data(), aReply.size(), 2000);
            else
            {
                // Held open until the client gives up.
                char c;
                size_t aGot;
                s.Receive(&c, 1, &aGot, 5000);
            }
        });
        aServerPointer = aServer.get();
        gHttpScriptStep = 0;
        gErrorReportServer = "127.0.0.1:" + std::to_string(aServer->Port());
        HttpRun aRun = RunHttpScript(mName, mDemo, true);
        EXPECT_EQ(aServer->Connections(), 4);
        return aRun;
    }

    ScratchFolder mScratch;
    std::string mName;
    std::string mDemo;
};

} // namespace

TEST_F(DemoHttp, RecordedResultsReplayAtTheirStepsWithTheServerGone)
{
    HttpRun aRecorded = Record();
    ASSERT_FALSE(aRecorded.mFailed);
    // The run saw the three replies, the key in the step of the first result.
    std::string anAll;
    for (const std::string& aLine : aRecorded.mStates)
        anAll += aLine + "\n";
    EXPECT_EQ(aRecorded.mStates.at(0), "u2 pearl2: slow2:");
    size_t aPearl = anAll.find(" pearl0:pearl");
    ASSERT_NE(aPearl, std::string::npos) << anAll;
    EXPECT_EQ(anAll.find(" gone3:\n", aPearl), anAll.find('\n', aPearl) - 7) << anAll;
    EXPECT_NE(anAll.find(" slow0:kelp"), std::string::npos) << anAll;
    EXPECT_NE(anAll.find("d75", aPearl), std::string::npos) << anAll;
    // The abort took effect some steps after it was asked for.
    size_t anAbort = anAll.find(" abort\n");
    size_t anAborted = anAll.find(" held5:\n");
    ASSERT_NE(anAborted, std::string::npos) << anAll;
    EXPECT_LT(anAbort, anAll.rfind('u', anAborted)) << anAll;

    // The stream: every change of every transfer, the transfers numbered in
    // the run's order, and at the step of the first result its event before
    // the key's.
    DemoParts aParts = ReadDemo(mDemo, "http script 1");
    std::vector<std::pair<uint32_t, int>> aResults;
    int aPearlDoneStep = -1;
    for (size_t i = 0; i < aParts.mEvents.size(); i++)
    {
        const DemoEvent& anEvent = aParts.mEvents[i];
        if (!IsHttp(anEvent))
            continue;
        aResults.push_back({anEvent.mType, anEvent.mA});
        if (anEvent.mType == 1 && anEvent.mA == HTTPTransfer::RESULT_DONE)
        {
            aPearlDoneStep = anEvent.mStep;
            EXPECT_EQ(std::string(anEvent.mData.begin(), anEvent.mData.end()), "pearl");
            bool aKeyFollows = false;
            for (size_t j = i + 1; j < aParts.mEvents.size() && aParts.mEvents[j].mStep == anEvent.mStep; j++)
                aKeyFollows |= !aParts.mEvents[j].mMouse && aParts.mEvents[j].mCode == kDemoKeyDown;
            EXPECT_TRUE(aKeyFollows);
        }
    }
    std::vector<std::pair<uint32_t, int>> aPerTransfer[5];
    for (const auto& aResult : aResults)
    {
        ASSERT_GE(aResult.first, 1u);
        ASSERT_LE(aResult.first, 4u);
        aPerTransfer[aResult.first].push_back(aResult);
    }
    EXPECT_EQ(aPerTransfer[1], (std::vector<std::pair<uint32_t, int>>{{1, 2}, {1, 0}}));
    EXPECT_EQ(aPerTransfer[2], (std::vector<std::pair<uint32_t, int>>{{2, 2}, {2, 0}}));
    EXPECT_EQ(aPerTransfer[3], (std::vector<std::pair<uint32_t, int>>{{3, 3}}));
    EXPECT_EQ(aPerTransfer[4], (std::vector<std::pair<uint32_t, int>>{{4, 2}, {4, 5}}));
    EXPECT_GT(aPearlDoneStep, 2);

    // Replayed with nothing listening: the same results at the same steps.
    HttpRun aReplayed = RunHttpScript(mName, mDemo, false);
    EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
    EXPECT_FALSE(aReplayed.mStalled);
    EXPECT_EQ(aReplayed.mStates, aRecorded.mStates);
    EXPECT_EQ(aReplayed.mUpdateCount, aRecorded.mUpdateCount);
    EXPECT_EQ(aReplayed.mDrawSum, aRecorded.mDrawSum);
    // The process's transfer ids moved on; the stream's numbers did not.
    EXPECT_NE(aReplayed.mFirstId, aRecorded.mFirstId);
}

TEST_F(DemoHttp, ResultsOutOfStepEndTheReplayWithTheError)
{
    HttpRun aRecorded = Record();
    ASSERT_FALSE(aRecorded.mFailed);
    const DemoParts aParts = ReadDemo(mDemo, "http script 1");
    auto FindResult = [&aParts](uint32_t theNumber, int theResult) {
        for (size_t i = 0; i < aParts.mEvents.size(); i++)
            if (IsHttp(aParts.mEvents[i]) && aParts.mEvents[i].mType == theNumber && aParts.mEvents[i].mA == theResult)
                return i;
        ADD_FAILURE() << "no result " << theResult << " of transfer " << theNumber;
        return size_t(0);
    };
    struct Case
    {
        const char* mName;
        std::function<void(std::vector<DemoEvent>&)> mChange;
    };
    const Case kCases[] = {
        {"a result of a transfer the run never made",
         [&](std::vector<DemoEvent>& e) { e[FindResult(1, HTTPTransfer::RESULT_DONE)].mType = 9; }},
        {"the result a wait took is missing",
         [&](std::vector<DemoEvent>& e) { e.erase(e.begin() + std::ptrdiff_t(FindResult(3, HTTPTransfer::RESULT_NOT_FOUND))); }},
        {"a result code no transfer gives",
         [&](std::vector<DemoEvent>& e) { e[FindResult(2, HTTPTransfer::RESULT_DONE)].mA = 200; }},
        {"a result before its transfer started",
         [&](std::vector<DemoEvent>& e) {
             DemoEvent anEarly = e[FindResult(1, HTTPTransfer::RESULT_NOT_COMPLETED)];
             anEarly.mStep = 1;
             size_t i = 0;
             while (i < e.size() && e[i].mStep <= 1)
                 i++;
             e.insert(e.begin() + std::ptrdiff_t(i), anEarly);
         }},
    };
    std::string aChanged = mScratch.Path("changed.dmo");
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        DemoParts aCopy = aParts;
        aCase.mChange(aCopy.mEvents);
        WriteDemo(aChanged, aCopy);
        HttpRun aRun = RunHttpScript(mName, aChanged, false);
        EXPECT_TRUE(aRun.mFailed);
        EXPECT_FALSE(aRun.mStalled);
        EXPECT_EQ(aRun.mError, "Invalid demo file.");
        EXPECT_LE(aRun.mUpdateCount, aRecorded.mUpdateCount);
    }
}
