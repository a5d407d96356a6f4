// A whole run recorded and replayed: a scripted program (simulated input,
// random draws, a loading thread that checks files, a registry read) is
// recorded to a demo file, the world is changed, and the replay must see
// the same state at every update step and end in the same final state. The
// same demo with a byte changed must end with the error, never a crash.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <unistd.h>

#include "AppTestSupport.h"
#include "support/ScratchFolder.h"
#include "framework/app/VornAppBase.h"
#include "framework/display/DDInterface.h"
#include "framework/core/Buffer.h"
#include "framework/core/Common.h"
#include "framework/app/DemoFile.h"
#include "framework/core/Random.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/os/Files.h"
#include "platform/os/SettingsStore.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/Window.h"

using namespace Vorn;

namespace
{

// A widget that writes down every input it gets.
class LogWidget : public Widget
{
public:
    void KeyChar(wchar_t theChar) override { mLog += "c" + std::to_string(int(theChar)); }
    void KeyDown(int theKey) override { mLog += "d" + std::to_string(theKey); }
    void KeyUp(int theKey) override { mLog += "u" + std::to_string(theKey); }
    void MouseDown(int x, int y, int theClickCode) override
    {
        mLog += "m" + std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(theClickCode);
    }
    void MouseWheel(int theNotches) override { mLog += "w" + std::to_string(theNotches); }
    bool WantsFocus() override { return true; }
    std::string mLog;
};

// Whether the scripted program asks for the start-up 3-D test.
bool gScriptTest3D = false;
// A replaying program that no longer asks for the score at step 5.
bool gScriptSkipScore = false;
// Whether the recorded run ends with the session (a SIGTERM, a log-out)
// instead of a closed window.
bool gScriptEndsSession = false;
int gScriptReplayEndsSessionAt = 0; // a replay's session ends at this step
// Whether the scripted program reads a players' file of its per-user data
// folder at its first update, passing it through the demo stream as the game
// does (and saves it at step 60).
bool gScriptReadsPlayerFile = false;
// Whether the scripted program asks for full screen.
bool gScriptFullScreen = false;

class ScriptApp : public VornAppBase
{
public:
    ScriptApp(const std::string& theName, const std::string& theFolder) : mFolder(theFolder)
    {
        mTest3D = gScriptTest3D;
        SetLoopClock(&mClockSource);
        mProdName = theName;
        mRegKey = theName;
        mProductVersion = "script 1";
        mWidth = 320;
        mHeight = 240;
        mColorDepth = 32;
        if (gScriptFullScreen)
            RegistryWriteInteger("ScreenMode", 1);
    }
    ~ScriptApp() override
    {
        if (mWidget != nullptr)
            mWidgetManager->RemoveWidget(mWidget);
        delete mWidget;
    }

    void AfterInit() override
    {
        mStartWanted = mIsWindowed;
        mStartWindowed = mIsPhysWindowed;
        mWidget = new LogWidget();
        mWidget->Resize(0, 0, mWidth, mHeight);
        mWidgetManager->AddWidget(mWidget);
        mWidgetManager->SetFocus(mWidget);
    }

    void LoadingThreadProc() override
    {
        for (const char* aName : {"a.dat", "missing.dat", "b.dat"})
            mLoadingAnswers += FileExists(mFolder + "/" + aName) ? '1' : '0';
        SleepMs(30);
        for (const char* aName : {"b.dat", "a.dat"})
            mLoadingAnswers += FileExists(mFolder + "/" + aName) ? '1' : '0';
    }

    void UpdateFrame() override
    {
        VornAppBase::UpdateFrame();
        mStallWatch.Updated();
        int aDraw = RandomInt(1000);
        std::string aLine = "u" + std::to_string(mUpdateCount) + " r" + std::to_string(aDraw);
        if (mUpdateCount % 7 == 3)
            aLine += FileExists(mFolder + "/a.dat") ? " fa" : " -a";
        if (mUpdateCount == 5 && !gScriptSkipScore)
        {
            int aScore = -1;
            aLine += RegistryReadInteger("Score", &aScore) ? " s" + std::to_string(aScore) : " s?";
        }
        if (gScriptReadsPlayerFile && mUpdateCount == 1)
        {
            // The file's bytes, behind a first byte that says whether there
            // was one: recorded as read, replayed in place of the file.
            std::vector<uint8_t> aPlayer;
            bool aRead = Platform::ReadWholeFile(WStringToString(GetAppDataFolder()) + "player.txt", aPlayer);
            Buffer aBlock;
            aBlock.WriteBoolean(aRead);
            aBlock.WriteBytes(aPlayer.data(), aPlayer.size());
            DemoSyncBuffer(aBlock, this);
            aBlock.SeekFront();
            aRead = aBlock.GetDataLen() > 0 && aBlock.ReadBoolean();
            const char* aBytes = reinterpret_cast<const char*>(aBlock.GetData());
            aLine += aRead ? " p:" + std::string(aBytes + 1, aBytes + aBlock.GetDataLen()) : " p-";
            // A setting start-up read before the command line said "replay".
            aLine += " v" + std::to_string(int(mMusicVolume * 100 + 0.5));
        }
        if (gScriptReadsPlayerFile && mUpdateCount == 60)
        {
            std::string aSave = mScripted ? "saved by the recording" : "saved by the replay";
            Platform::WriteFileAtomically(WStringToString(GetAppDataFolder()) + "player.txt", aSave.data(),
                                          aSave.size());
        }
        aLine += " h" + std::to_string(mHandOverDone) + " " + mWidget->mLog;
        aLine += " x" + std::to_string(mWidgetManager->mLastMouseX) + "," + std::to_string(mWidgetManager->mLastMouseY);
        mWidget->mLog.clear();
        mStates.push_back(aLine);
        if (mUpdateCount == 50)
        {
            // A save of the program's own, in the per-user data folder.
            std::string aSave = mScripted ? "recorded" : "replayed";
            Platform::CreateFolders(WStringToString(GetAppDataFolder()));
            Platform::WriteFileAtomically(WStringToString(GetAppDataFolder()) + "save.txt", aSave.data(), aSave.size());
        }
        if (mScripted)
            Script();
        else if (mUpdateCount == gScriptReplayEndsSessionAt)
            PostMessage(mMainWindow->GetHandle(), VM_ENDSESSION, 1, 0);
    }

    // Recording only: the input a player would make, at fixed steps.
    void Script()
    {
        WindowHandle aWindow = mMainWindow->GetHandle();
        switch (mUpdateCount)
        {
        case 10: SimulateKey(aWindow, 'A', true); break;
        case 11: SimulateKey(aWindow, 'A', false); break;
        case 20: SimulateText(aWindow, "z"); break;
        case 30: SimulateMouseMove(aWindow, 100, 50); break;
        case 31: SimulateMouseMove(aWindow, 108, 47); break;
        case 35:
            SimulateMouseButton(aWindow, 0, true, 108, 47);
            SimulateMouseButton(aWindow, 0, false, 108, 47);
            break;
        case 40: SimulateMouseButton(aWindow, 1, true, 5, 200); break;
        case 41: SimulateMouseButton(aWindow, 1, false, 5, 200); break;
        case 45: SimulateWheel(aWindow, -2); break;
        default: break;
        }
        if (mUpdateCount >= 150 && mHandOverDone && !mClosePosted)
        {
            mClosePosted = true;
            if (gScriptEndsSession)
                PostMessage(aWindow, VM_ENDSESSION, 1, 0);
            else
                PostMessage(aWindow, VM_CLOSE);
        }
    }

    // A replay that stops advancing (a damaged demo) is ended by the test.
    bool TimingStep(bool allowSleep) override
    {
        bool aResult = VornAppBase::TimingStep(allowSleep);
        if (mStallWatch.Stalled(LoadingThreadRunning()) && !mShutdown)
        {
            mStalled = true;
            Shutdown();
        }
        return aResult;
    }

    ManualMainLoopClock mClockSource;
    std::string mFolder;
    void ShowErrorPopup(const std::wstring& theError) override { mShown += WStringToString(theError) + "\n"; }

    LogWidget* mWidget = nullptr;
    std::string mShown;
    bool mScripted = false;
    bool mClosePosted = false;
    bool mStalled = false;
    VornTest::DemoStallWatch mStallWatch;
    std::string mLoadingAnswers;
    std::vector<std::string> mStates;
    bool mStartWanted = true;   // the wanted mode once start-up is done
    bool mStartWindowed = true; // the window's mode then
};

struct RunResult
{
    std::vector<std::string> mStates;
    std::string mLoadingAnswers;
    int mUpdateCount = 0;
    int mNextDraw = 0;
    bool mFailed = false;
    bool mStalled = false;
    std::string mError;
    std::string mShown; // the error messages the player saw once the run started
    bool mStarted = false;
    std::string m3DFailure;
    bool m3DFailed = false;
    bool mStartWanted = true;
    bool mStartWindowed = true;
    uint32_t mSeed = 0;
};

RunResult RunScript(const std::string& theName, const std::string& theFolder, const std::string& theDemo, bool record,
                    bool jumpToTheEnd = false)
{
    RunResult aResult;
    {
        ScriptApp anApp(theName, theFolder);
        anApp.mScripted = record;
        if (!VornTest::StartDemoRun(anApp, theDemo, record, aResult.mError))
        {
            aResult.mFailed = true;
            return aResult;
        }
        if (jumpToTheEnd)
            anApp.DemoPlaybackChar('0');
        aResult.mStarted = true;
        anApp.Start();
        aResult.mStates = anApp.mStates;
        aResult.mLoadingAnswers = anApp.mLoadingAnswers;
        aResult.mUpdateCount = anApp.mUpdateCount;
        aResult.mNextDraw = RandomInt(1000000);
        aResult.mFailed = anApp.mDemoFailed;
        aResult.mStalled = anApp.mStalled;
        aResult.mError = anApp.mDemoError;
        aResult.mShown = anApp.mShown;
        aResult.mStartWanted = anApp.mStartWanted;
        aResult.mStartWindowed = anApp.mStartWindowed;
        aResult.mSeed = anApp.mRandSeed;
        if (anApp.mDDInterface != nullptr)
        {
            aResult.m3DFailure = anApp.mDDInterface->mTest3DFailureReason;
            aResult.m3DFailed = anApp.mDDInterface->mTest3DFailed;
        }
    }
    return aResult;
}

class DemoReplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mName = "VornDemo" + std::to_string(getpid());
        mScratch.Write("a.dat", "a");
        mScratch.Write("b.dat", "b");
        mDemo = mScratch.Path("run.dmo");
        WriteScore(41);
    }
    void WriteScore(int theScore)
    {
        ScriptApp aWriter(mName, mScratch.Root().string());
        aWriter.RegistryWriteInteger("Score", theScore);
    }

    ScratchFolder mScratch;
    std::string mName;
    std::string mDemo;
};

} // namespace

TEST_F(DemoReplay, ARecordedRunReplaysStepForStepAfterTheWorldChanged)
{
    RunResult aRecorded = RunScript(mName, mScratch.Root().string(), mDemo, true);
    ASSERT_GE(aRecorded.mUpdateCount, 150);
    ASSERT_TRUE(Platform::FileExists(mDemo));
    std::string aData = WStringToString(GetAppDataFolder());
    // The run saw what the script made.
    std::string anAll;
    for (const std::string& aLine : aRecorded.mStates)
        anAll += aLine + "\n";
    EXPECT_NE(anAll.find(" s41"), std::string::npos);
    EXPECT_NE(anAll.find("d65"), std::string::npos);  // 'A' down
    EXPECT_NE(anAll.find("c122"), std::string::npos); // 'z' typed
    EXPECT_NE(anAll.find("m108,47:1"), std::string::npos);
    EXPECT_NE(anAll.find("m5,200:-1"), std::string::npos);
    EXPECT_NE(anAll.find("w-2"), std::string::npos);
    EXPECT_NE(anAll.find(" h1"), std::string::npos);
    EXPECT_EQ(aRecorded.mLoadingAnswers, "10111");

    // Another machine: the files and the registry differ now.
    Platform::DeleteFile(mScratch.Path("a.dat"));
    mScratch.Write("missing.dat", "now here");
    WriteScore(7);
    const std::string aStorePath = Platform::SettingsStore::DefaultFilePath("vorn");
    std::vector<uint8_t> aPlayersStore;
    ASSERT_TRUE(Platform::ReadWholeFile(aStorePath, aPlayersStore));

    RunResult aReplayed = RunScript(mName, mScratch.Root().string(), mDemo, false);
    EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
    EXPECT_FALSE(aReplayed.mStalled);
    EXPECT_EQ(aReplayed.mLoadingAnswers, aRecorded.mLoadingAnswers);
    EXPECT_EQ(aReplayed.mUpdateCount, aRecorded.mUpdateCount);
    ASSERT_EQ(aReplayed.mStates.size(), aRecorded.mStates.size());
    for (size_t i = 0; i < aRecorded.mStates.size(); i++)
        ASSERT_EQ(aReplayed.mStates[i], aRecorded.mStates[i]) << "update " << i + 1;
    EXPECT_EQ(aReplayed.mNextDraw, aRecorded.mNextDraw);
    // Jumping to the end runs the same steps without waiting for the clock.
    RunResult aJumped = RunScript(mName, mScratch.Root().string(), mDemo, false, true);
    EXPECT_FALSE(aJumped.mFailed) << aJumped.mError;
    EXPECT_EQ(aJumped.mStates, aRecorded.mStates);

    // The replays wrote their save into the scratch copy, not the player's.
    EXPECT_EQ(WStringToString(GetAppDataFolder()), aData);
    std::vector<uint8_t> aSave;
    ASSERT_TRUE(Platform::ReadWholeFile(aData + "save.txt", aSave));
    EXPECT_EQ(std::string(aSave.begin(), aSave.end()), "recorded");
    ASSERT_TRUE(Platform::ReadWholeFile(aData + "_replay/save.txt", aSave));
    EXPECT_EQ(std::string(aSave.begin(), aSave.end()), "replayed");
    // The replays left the player's registry alone, to the byte (not even
    // the run's in-progress mark): their writes went to the copy.
    std::vector<uint8_t> aStoreAfter;
    ASSERT_TRUE(Platform::ReadWholeFile(aStorePath, aStoreAfter));
    EXPECT_EQ(std::string(aStoreAfter.begin(), aStoreAfter.end()), std::string(aPlayersStore.begin(), aPlayersStore.end()));
    Platform::SettingsStore aCopy(aStorePath + ".replay");
    ASSERT_EQ(aCopy.Load(), Platform::SettingsResult::Ok);
    uint32_t anInProgress = 9;
    EXPECT_EQ(aCopy.GetDword("SOFTWARE\\" + mName, "InProgress", anInProgress), Platform::SettingsResult::Ok);
    ScriptApp aReader(mName, mScratch.Root().string());
    int aScore = 0;
    EXPECT_TRUE(aReader.RegistryReadInteger("Score", &aScore));
    EXPECT_EQ(aScore, 7);
}

// The player goes on playing after a recording (or the demo comes from
// someone else): the replay starts from the players' file as the recording
// found it, passed through the stream, and from the settings the recording
// read at start-up; it leaves the player's own file and settings as they are.
TEST_F(DemoReplay, AReplayStartsFromThePlayersFileAsTheRecordingFoundIt)
{
    struct ReadsPlayerFile
    {
        ReadsPlayerFile() { gScriptReadsPlayerFile = true; }
        ~ReadsPlayerFile() { gScriptReadsPlayerFile = false; }
    } aScope;
    std::string aData = Platform::GetUserDataFolder();
    ASSERT_FALSE(aData.empty());
    if (aData.back() == '/')
        aData.pop_back();
    aData += "/" + mName + "/";
    const std::string aPlayerFile = aData + "player.txt";
    const std::string aPlayedOn = "level 9, the counter bought";

    for (const char* aStart : {"level 3, the aquarium bought", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(aStart != nullptr ? aStart : "no players' file");
        Platform::CreateFolders(aData);
        if (aStart != nullptr)
            ASSERT_TRUE(Platform::WriteFileAtomically(aPlayerFile, aStart, std::strlen(aStart)));
        else
            Platform::DeleteFile(aPlayerFile);
        ScriptApp(mName, mScratch.Root().string()).RegistryWriteInteger("MusicVolume", 30);
        RunResult aRecorded = RunScript(mName, mScratch.Root().string(), mDemo, true);
        ASSERT_GE(aRecorded.mStates.size(), 60u);
        EXPECT_NE(aRecorded.mStates[0].find((aStart != nullptr ? std::string(" p:") + aStart : " p-") + " v30"),
                  std::string::npos)
            << aRecorded.mStates[0];

        // The player plays on, and turns the music up.
        ASSERT_TRUE(Platform::WriteFileAtomically(aPlayerFile, aPlayedOn.data(), aPlayedOn.size()));
        ScriptApp(mName, mScratch.Root().string()).RegistryWriteInteger("MusicVolume", 90);
        const std::string aStorePath = Platform::SettingsStore::DefaultFilePath("vorn");
        std::vector<uint8_t> aStoreBefore;
        ASSERT_TRUE(Platform::ReadWholeFile(aStorePath, aStoreBefore));
        RunResult aReplayed = RunScript(mName, mScratch.Root().string(), mDemo, false);
        EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
        EXPECT_EQ(aReplayed.mShown, "");
        EXPECT_EQ(aReplayed.mStates, aRecorded.mStates);
        // The player's file is as they left it; the replay's save went to
        // the scratch copy.
        std::vector<uint8_t> aBytes;
        ASSERT_TRUE(Platform::ReadWholeFile(aPlayerFile, aBytes));
        EXPECT_EQ(std::string(aBytes.begin(), aBytes.end()), aPlayedOn);
        ASSERT_TRUE(Platform::ReadWholeFile(aData + "_replay/player.txt", aBytes));
        EXPECT_EQ(std::string(aBytes.begin(), aBytes.end()), "saved by the replay");
        ASSERT_TRUE(Platform::ReadWholeFile(aStorePath, aBytes));
        EXPECT_EQ(aBytes, aStoreBefore);
    }
}

// The file a recording writes has the documented layout, field by field:
// magic, version 2, the run's seed, the version text, a marker block with no
// markers, the update count, then the event stream, which starts with the
// display mode and the settings start-up read.
TEST_F(DemoReplay, ARecordedFileHasTheDocumentedLayout)
{
    RunResult aRecorded = RunScript(mName, mScratch.Root().string(), mDemo, true);
    ASSERT_GE(aRecorded.mUpdateCount, 150);
    std::vector<uint8_t> aBytes;
    ASSERT_TRUE(Platform::ReadWholeFile(mDemo, aBytes));
    size_t aPos = 0;
    auto aTake = [&](int theCount) {
        EXPECT_LE(aPos + theCount, aBytes.size());
        uint32_t aValue = 0;
        for (int i = 0; i < theCount && aPos < aBytes.size(); i++)
            aValue |= uint32_t(aBytes[aPos++]) << (8 * i);
        return aValue;
    };
    EXPECT_EQ(aTake(4), 0x42BEEF78u);
    EXPECT_EQ(aTake(4), 2u);
    EXPECT_EQ(aTake(4), aRecorded.mSeed);
    ASSERT_EQ(aTake(2), 8u);
    EXPECT_EQ(std::string(aBytes.begin() + aPos, aBytes.begin() + aPos + 8), "script 1");
    aPos += 8;
    EXPECT_EQ(aTake(4), 4u); // the marker block: its count alone
    EXPECT_EQ(aTake(4), 0u);
    EXPECT_EQ(aTake(4), uint32_t(aRecorded.mUpdateCount));

    // The rest is the stream, every bit of it events.
    std::vector<uint8_t> aStream(aBytes.begin() + aPos, aBytes.end());
    std::vector<DemoEvent> anEvents;
    std::vector<uint8_t> anAnswers;
    std::string aWhy;
    ASSERT_TRUE(DecodeDemoEvents(aStream.data(), aStream.size(), aRecorded.mUpdateCount, anEvents, anAnswers, aWhy))
        << aWhy;
    // It starts at step 0 with the display's start-up: the registry read of
    // the 3-D choice (delta 0, a command, code 11), the display mode (code
    // 23: the wanted-windowed byte and the refresh rate) and the settings
    // start-up read, as a data block (code 18): two volumes, the mute count,
    // the window place, cursors and vsync.
    Buffer aReader;
    aReader.WriteBytes(aStream.data(), aStream.size());
    aReader.SeekFront();
    EXPECT_EQ(aReader.ReadNumBits(4, false), 0);
    EXPECT_EQ(aReader.ReadNumBits(1, false), 0);
    EXPECT_EQ(aReader.ReadNumBits(5, false), kDemoRegistryRead);
    ASSERT_GE(anEvents.size(), 3u);
    EXPECT_EQ(anEvents[1].mStep, 0);
    EXPECT_EQ(anEvents[1].mCode, kDemoDisplayMode);
    EXPECT_EQ(anEvents[1].mA, 1);
    EXPECT_EQ(anEvents[2].mStep, 0);
    EXPECT_EQ(anEvents[2].mCode, kDemoSyncData);
    EXPECT_EQ(anEvents[2].mData.size(), 30u);
    // The stream is these events and nothing else, bit for bit: written
    // again from the decoded list (the loading thread's answers right behind
    // the hand-over), it gives the same bytes.
    Buffer aWritten;
    int32_t aLast = 0;
    for (const DemoEvent& anEvent : anEvents)
    {
        WriteDemoHeader(aWritten, aLast, anEvent.mStep);
        WriteDemoBody(aWritten, anEvent);
        if (!anEvent.mMouse && anEvent.mCode == kDemoLoadingCompleted)
        {
            DemoEvent aBlock;
            aBlock.mCode = kDemoSyncData;
            aBlock.mData = anAnswers;
            WriteDemoHeader(aWritten, aLast, anEvent.mStep);
            WriteDemoBody(aWritten, aBlock);
        }
    }
    EXPECT_EQ(std::vector<uint8_t>(aWritten.GetData(), aWritten.GetData() + aWritten.GetDataLen()), aStream);
}

// A demo of the first version (no marker block) replays as the same run.
TEST_F(DemoReplay, AVersion1FileOfTheSameRunReplaysTheSame)
{
    RunResult aRecorded = RunScript(mName, mScratch.Root().string(), mDemo, true);
    ASSERT_GE(aRecorded.mUpdateCount, 150);
    std::vector<uint8_t> aBytes;
    ASSERT_TRUE(Platform::ReadWholeFile(mDemo, aBytes));
    const size_t aMarkerBlock = 4 + 4 + 4 + 2 + std::string("script 1").size();
    ASSERT_GT(aBytes.size(), aMarkerBlock + 8);
    ASSERT_EQ(aBytes[aMarkerBlock], 4); // its length, then a count of 0
    aBytes.erase(aBytes.begin() + aMarkerBlock, aBytes.begin() + aMarkerBlock + 8);
    aBytes[4] = 1;
    std::string anOld = mScratch.Path("old.dmo");
    ASSERT_TRUE(Platform::WriteFileAtomically(anOld, aBytes.data(), aBytes.size()));
    RunResult aReplayed = RunScript(mName, mScratch.Root().string(), anOld, false);
    EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
    EXPECT_EQ(aReplayed.mStates, aRecorded.mStates);
}

// A run recorded full screen replays in a window, as every replay does; the
// wanted mode is the recorded one, whatever this player's setting says.
TEST_F(DemoReplay, ADemoRecordedFullScreenReplaysInAWindowWantingFullScreen)
{
    gScriptFullScreen = true;
    RunResult aRecorded = RunScript(mName, mScratch.Root().string(), mDemo, true);
    gScriptFullScreen = false;
    ASSERT_FALSE(aRecorded.mFailed) << aRecorded.mError;
    EXPECT_FALSE(aRecorded.mStartWanted);
    EXPECT_FALSE(aRecorded.mStartWindowed);

    ScriptApp(mName, mScratch.Root().string()).RegistryWriteInteger("ScreenMode", 0);
    RunResult aReplayed = RunScript(mName, mScratch.Root().string(), mDemo, false);
    EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
    EXPECT_TRUE(aReplayed.mStartWindowed);
    EXPECT_FALSE(aReplayed.mStartWanted);
    EXPECT_EQ(aReplayed.mStates, aRecorded.mStates);
}

TEST_F(DemoReplay, AChangedByteEndsTheReplayWithTheErrorNeverACrash)
{
    RunResult aRecorded = RunScript(mName, mScratch.Root().string(), mDemo, true);
    ASSERT_GE(aRecorded.mUpdateCount, 150);
    std::vector<uint8_t> aBytes;
    ASSERT_TRUE(Platform::ReadWholeFile(mDemo, aBytes));
    // The event stream follows the head (magic, version, seed, version
    // text, markers, length).
    DemoFileContents aContents;
    std::string anError;
    ASSERT_TRUE(ParseDemoFile(aBytes.data(), aBytes.size(), "script 1", aContents, anError)) << anError;
    size_t anEvents = aBytes.size() - aContents.mEvents.size();
    ASSERT_GT(aBytes.size(), anEvents + 20);

    std::string aChanged = mScratch.Path("changed.dmo");
    // The first event is the display's registry read at step 0: a changed
    // byte there leaves the question unanswered.
    std::vector<uint8_t> aCopy = aBytes;
    aCopy[anEvents] ^= 0xFF;
    ASSERT_TRUE(Platform::WriteFileAtomically(aChanged, aCopy.data(), aCopy.size()));
    RunResult aReplayed = RunScript(mName, mScratch.Root().string(), aChanged, false);
    EXPECT_TRUE(aReplayed.mFailed);
    EXPECT_EQ(aReplayed.mError, "Invalid demo file.");
    EXPECT_TRUE(aReplayed.mStates.empty());

    // Every other byte of the stream: the replay ends, with the error or
    // (a changed value the program cannot tell) in its own course.
    int aFailures = 0;
    int aRuns = 0;
    for (size_t i = anEvents + 1; i < aBytes.size(); i += 3)
    {
        aCopy = aBytes;
        aCopy[i] ^= 0x5A;
        ASSERT_TRUE(Platform::WriteFileAtomically(aChanged, aCopy.data(), aCopy.size()));
        RunResult aRun = RunScript(mName, mScratch.Root().string(), aChanged, false);
        aRuns++;
        aFailures += aRun.mFailed;
        // Every replay that stops part-way tells the player, once (a file
        // refused as it loads is told at start-up).
        if (aRun.mStarted)
        {
            EXPECT_EQ(aRun.mShown, aRun.mFailed ? "Invalid demo file.\n" : "") << "byte " << i;
        }
        if (!aRun.mFailed)
        {
            EXPECT_LE(aRun.mUpdateCount, aRecorded.mUpdateCount + 16) << "byte " << i;
        }
    }
    EXPECT_GT(aFailures, aRuns / 2);
}

// An answer in the stream that the program never asks for stops the replay
// part-way; the shutdown that stop asks for still shows the player why.
TEST_F(DemoReplay, AnAnswerTheProgramNeverAskedForStopsTheReplayWithTheMessage)
{
    RunResult aRecorded = RunScript(mName, mScratch.Root().string(), mDemo, true);
    ASSERT_GE(aRecorded.mUpdateCount, 150);
    gScriptSkipScore = true;
    RunResult aReplayed = RunScript(mName, mScratch.Root().string(), mDemo, false);
    gScriptSkipScore = false;
    ASSERT_TRUE(aReplayed.mStarted) << aReplayed.mError;
    EXPECT_TRUE(aReplayed.mFailed);
    EXPECT_EQ(aReplayed.mError, "Invalid demo file.");
    EXPECT_EQ(aReplayed.mShown, "Invalid demo file.\n");
    EXPECT_LT(aReplayed.mUpdateCount, aRecorded.mUpdateCount);
}

TEST_F(DemoReplay, TheReplayTakesTheRecorded3DVerdictInsteadOfTesting)
{
    // The recording machine had 3-D switched off, or ran the test itself
    // (reading and writing its cached verdict); the replaying one runs none.
    for (const char* aForced : {"0", ""})
    {
        SCOPED_TRACE(std::string("VORN_3D=") + aForced);
        gScriptTest3D = true;
        setenv("VORN_3D", aForced, 1);
        RunResult aRecorded = RunScript(mName, mScratch.Root().string(), mDemo, true);
        unsetenv("VORN_3D");
        if (*aForced != '\0')
        {
            EXPECT_TRUE(aRecorded.m3DFailed);
            EXPECT_EQ(aRecorded.m3DFailure, "3-D switched off (VORN_3D=0)");
        }

        RunResult aReplayed = RunScript(mName, mScratch.Root().string(), mDemo, false);
        gScriptTest3D = false;
        EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
        EXPECT_EQ(aReplayed.m3DFailure, aRecorded.m3DFailure);
        EXPECT_EQ(aReplayed.m3DFailed, aRecorded.m3DFailed);
        EXPECT_EQ(aReplayed.mStates, aRecorded.mStates);
    }
}

TEST_F(DemoReplay, TheSessionEndingDuringAReplayStopsItWithoutTheError)
{
    // The watcher ends a replay part-way (SIGTERM): the settings saved on the
    // way out are not asked of the stream, and no error is shown.
    RunResult aRecorded = RunScript(mName, mScratch.Root().string(), mDemo, true);
    ASSERT_GE(aRecorded.mUpdateCount, 150);
    gScriptReplayEndsSessionAt = 100;
    RunResult aReplayed = RunScript(mName, mScratch.Root().string(), mDemo, false);
    gScriptReplayEndsSessionAt = 0;
    EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
    EXPECT_EQ(aReplayed.mShown, "");
    EXPECT_LT(aReplayed.mUpdateCount, aRecorded.mUpdateCount);
    ASSERT_GE(aReplayed.mStates.size(), 100u);
    EXPECT_EQ(aReplayed.mStates[99], aRecorded.mStates[99]);
}

TEST_F(DemoReplay, ARunEndedWithTheSessionReplaysToItsEndWithoutError)
{
    // The session's end (SIGTERM) shuts the program down as a closed window
    // does, saving its settings: the replay must end there too, and answer
    // those saves from the demo instead of stopping with the error.
    gScriptEndsSession = true;
    RunResult aRecorded = RunScript(mName, mScratch.Root().string(), mDemo, true);
    gScriptEndsSession = false;
    ASSERT_GE(aRecorded.mUpdateCount, 150);
    ASSERT_FALSE(aRecorded.mFailed) << aRecorded.mError;

    RunResult aReplayed = RunScript(mName, mScratch.Root().string(), mDemo, false);
    EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
    EXPECT_FALSE(aReplayed.mStalled);
    EXPECT_EQ(aReplayed.mUpdateCount, aRecorded.mUpdateCount);
    EXPECT_EQ(aReplayed.mStates, aRecorded.mStates);
}
