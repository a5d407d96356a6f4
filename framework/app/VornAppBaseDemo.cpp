// Demo recording and replay: loading and saving the demo file, writing the
// input events of the queued records, replaying them at their update steps,
// and the operations whose answers come from outside (registry, file checks,
// clipboard, the 3-D test), which record their answer while recording and
// take the recorded one while replaying.
//
// A replay takes exactly the recorded course or stops: every answer must be
// the one the stream holds next, asked at the recorded step; anything else
// ends the replay with "Invalid demo file." rather than letting it run on
// out of step.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/core/PakInterface.h"
#include "framework/core/Random.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "platform/os/SettingsStore.h"
#include "platform/window/Window.h"

namespace Vorn
{

static const char kInvalidDemo[] = "Invalid demo file.";

bool VornAppBase::LoadDemo(std::string& theError)
{
    std::vector<uint8_t> aBytes;
    std::string aPath = WStringToString(mDemoFileName);
    // A file larger than any demo is refused by its size, before reading.
    const int64_t aSize = Platform::GetFileSize(aPath);
    if (aSize > int64_t(kDemoMaxFileSize))
    {
        theError = kInvalidDemo;
        return false;
    }
    if (!Platform::ReadWholeFile(aPath, aBytes, kDemoMaxFileSize))
    {
        theError = "Demo file not found: " + aPath;
        return false;
    }
    return LoadDemoBytes(aBytes.data(), aBytes.size(), theError);
}

bool VornAppBase::LoadDemoBytes(const uint8_t* theData, size_t theSize, std::string& theError)
{
    DemoFileContents aContents;
    if (!ParseDemoFile(theData, theSize, mProductVersion, aContents, theError))
        return false;
    std::string aWhy;
    std::vector<DemoEvent> anEvents;
    std::vector<uint8_t> anAnswers;
    if (!DecodeDemoEvents(aContents.mEvents.data(), aContents.mEvents.size(), aContents.mLength, anEvents, anAnswers,
                          aWhy))
    {
        DebugPrint(L"Demo refused: %ls\r\n", StringToWString(aWhy).c_str());
        theError = kInvalidDemo;
        return false;
    }
    std::lock_guard<std::recursive_mutex> aGuard(mDemoLock);
    mRandSeed = aContents.mSeed;
    SeedRandom(mRandSeed);
    mDemoMarkerList = std::move(aContents.mMarkers);
    mDemoLength = aContents.mLength;
    mDemoBuffer.Clear();
    mDemoBuffer.WriteBytes(aContents.mEvents.data(), aContents.mEvents.size());
    mDemoBuffer.SeekFront();
    mDemoEvents = std::move(anEvents);
    mDemoEventIndex = 0;
    mLastDemoUpdateCnt = 0;
    mDemoLoadingAnswers = std::move(anAnswers);
    mDemoLoadingAnswerIndex = 0;
    mDemoHasLoadingAnswers = false;
    for (const DemoEvent& anEvent : mDemoEvents)
        mDemoHasLoadingAnswers |= !anEvent.mMouse && anEvent.mCode == kDemoLoadingCompleted;
    return true;
}

bool VornAppBase::SaveDemo()
{
    // Only a recording that start-up began (with its seed) is written.
    if (!DemoRecording())
        return false;
    DemoFileContents aContents;
    {
        std::lock_guard<std::recursive_mutex> aGuard(mDemoLock);
        aContents.mSeed = mRandSeed;
        aContents.mVersionText = mProductVersion;
        aContents.mMarkers = mDemoMarkerList;
        aContents.mLength = mUpdateCount;
        if (mDemoBuffer.GetDataLen() == 0)
            mDemoBuffer.WriteNumBits(0, 8); // a stream holds at least one byte
        aContents.mEvents.assign(mDemoBuffer.GetData(), mDemoBuffer.GetData() + mDemoBuffer.GetDataLen());
    }
    std::vector<uint8_t> aBytes = BuildDemoFile(aContents);
    std::string aPath = WStringToString(mDemoFileName);
    std::string aFolder = GetFileFolder(aPath);
    if (!aFolder.empty())
        Platform::CreateFolders(aFolder);
    if (!Platform::WriteFileAtomically(aPath, aBytes.data(), aBytes.size()))
    {
        DebugPrint(L"The demo file could not be written: %ls\r\n", mDemoFileName.c_str());
        return false;
    }
    return true;
}

bool VornAppBase::SaveDemoAfterCrash()
{
    if (!DemoRecording())
        return false;
    // The report is on disk already. A thread stopped while it held the
    // stream would hang the crash window behind this save: after a moment
    // the demo is given up instead.
    std::unique_lock<std::recursive_mutex> aGuard(mDemoLock, std::defer_lock);
    for (int i = 0; i < 50 && !aGuard.try_lock(); i++)
        SleepMs(10);
    bool anOk = false;
    if (aGuard.owns_lock())
    {
        RecordDemoCommand(kDemoNoOp);
        anOk = SaveDemo();
    }
    mRecordingDemo = false;
    return anOk;
}

// ---------------------------------------------------------------------------
// Recording

void VornAppBase::WriteDemoEventHeader() { WriteDemoHeader(mDemoBuffer, mLastDemoUpdateCnt, mUpdateCount); }

void VornAppBase::RecordDemoEvent(const DemoEvent& theEvent)
{
    if (!DemoRecording())
        return;
    std::lock_guard<std::recursive_mutex> aGuard(mDemoLock);
    WriteDemoEventHeader();
    WriteDemoBody(mDemoBuffer, theEvent);
}

void VornAppBase::RecordDemoCommand(int theCode)
{
    DemoEvent anEvent;
    anEvent.mCode = theCode;
    RecordDemoEvent(anEvent);
}

void VornAppBase::RecordDemoDisplayMode()
{
    DemoEvent anEvent;
    anEvent.mCode = kDemoDisplayMode;
    anEvent.mA = mIsWindowed ? 1 : 0;
    anEvent.mB = std::clamp(mRefreshRate, 0, 255);
    RecordDemoEvent(anEvent);
}

void VornAppBase::RecordDemoInput(const Message& theMessage)
{
    bool isMain = mMainWindow != nullptr && theMessage.mWindow == mMainWindow->GetHandle();
    DemoEvent anEvent;
    switch (theMessage.mMessage)
    {
    case VM_ACTIVATEAPP:
        if (!isMain)
            return;
        anEvent.mCode = kDemoActivate;
        anEvent.mA = theMessage.mWParam != 0;
        break;
    case VM_SIZE:
        if (!isMain)
            return;
        anEvent.mCode = kDemoMinimize;
        anEvent.mA = theMessage.mWParam == VSIZE_MINIMIZED;
        break;
    case VM_KEYDOWN:
    case VM_SYSKEYDOWN:
    case VM_KEYUP:
    case VM_SYSKEYUP:
        anEvent.mCode =
            theMessage.mMessage == VM_KEYDOWN || theMessage.mMessage == VM_SYSKEYDOWN ? kDemoKeyDown : kDemoKeyUp;
        anEvent.mA = int(theMessage.mWParam & 0xFF);
        break;
    case VM_CHAR:
        anEvent.mCode = kDemoChar;
        anEvent.mA = int(theMessage.mWParam & 0xFFFF);
        break;
    case VM_MOUSEWHEEL:
        anEvent.mCode = kDemoWheel;
        anEvent.mA = WheelDelta(theMessage.mWParam) / VWHEEL_DELTA;
        break;
    default:
        return;
    }
    RecordDemoEvent(anEvent);
}

void VornAppBase::RecordDemoMouse(uint32_t theMessage, int& theX, int& theY)
{
    theX = std::clamp(theX, kDemoMinPosition, kDemoMaxPosition);
    theY = std::clamp(theY, kDemoMinPosition, kDemoMaxPosition);
    // Nothing for an unchanged position (a replayed button moves the
    // widgets' mouse to where it is, as its record did here).
    int aDx = theX - mDemoMouseX;
    int aDy = theY - mDemoMouseY;
    if (aDx != 0 || aDy != 0)
    {
        DemoEvent anEvent;
        if (aDx > -32 && aDx < 32 && aDy > -32 && aDy < 32)
        {
            anEvent.mMouse = true;
            anEvent.mCode = kDemoMouseRelative;
            anEvent.mA = aDx;
            anEvent.mB = aDy;
        }
        else
        {
            anEvent.mCode = kDemoMouseTo;
            anEvent.mA = theX;
            anEvent.mB = theY;
        }
        RecordDemoEvent(anEvent);
    }
    mDemoMouseX = theX;
    mDemoMouseY = theY;
    if (!mMouseIn)
        RecordDemoCommand(kDemoMouseEnter);

    static const struct
    {
        uint32_t mMessage;
        int mCode;
        bool mDown;
    } kButtons[] = {
        {VM_LBUTTONDOWN, 1, true},   {VM_LBUTTONDBLCLK, 2, true}, {VM_RBUTTONDOWN, -1, true},
        {VM_RBUTTONDBLCLK, -2, true}, {VM_MBUTTONDOWN, 3, true},  {VM_LBUTTONUP, 1, false},
        {VM_RBUTTONUP, -1, false},    {VM_MBUTTONUP, 3, false},
    };
    for (const auto& aButton : kButtons)
        if (aButton.mMessage == theMessage)
        {
            DemoEvent aButtonEvent;
            aButtonEvent.mMouse = true;
            aButtonEvent.mCode = kDemoMouseButton;
            aButtonEvent.mA = aButton.mDown ? 1 : 0;
            aButtonEvent.mB = aButton.mCode;
            RecordDemoEvent(aButtonEvent);
        }
}

// ---------------------------------------------------------------------------
// Replay

bool VornAppBase::PeekDemoEvent()
{
    std::lock_guard<std::recursive_mutex> aGuard(mDemoLock);
    if (mDemoEventIndex >= mDemoEvents.size())
        return false;
    mLastDemoUpdateCnt = mDemoEvents[mDemoEventIndex].mStep;
    return mLastDemoUpdateCnt == mUpdateCount;
}

bool VornAppBase::DemoWaitsForLoadingThread()
{
    std::lock_guard<std::recursive_mutex> aGuard(mDemoLock);
    if (!DemoReplaying() || mLoadingFinished || mDemoEventIndex >= mDemoEvents.size())
        return false;
    const DemoEvent& anEvent = mDemoEvents[mDemoEventIndex];
    return !anEvent.mMouse && anEvent.mCode == kDemoLoadingCompleted && anEvent.mStep == mUpdateCount;
}

void VornAppBase::FailDemo(const char* theWhy)
{
    std::lock_guard<std::recursive_mutex> aGuard(mDemoLock);
    if (mDemoFailed)
        return;
    mDemoFailed = true;
    mDemoError = kInvalidDemo;
    DebugPrint(L"Demo replay stopped at update %d: %ls\r\n", mUpdateCount, StringToWString(theWhy).c_str());
    // The main loop shows the error and ends the run (ReplayDemoEvents).
    mShutdownRequested = true;
}

void VornAppBase::ShowDemoFailure()
{
    if (!mDemoFailed || mDemoFailShown)
        return;
    mDemoFailShown = true;
    // Also when the stop came with the saves after the loop had ended.
    mShowingDemoFailure = true;
    ShowErrorPopup(StringToWString(mDemoError));
    mShowingDemoFailure = false;
}

const DemoEvent* VornAppBase::TakeDemoAnswer(int theCode)
{
    std::lock_guard<std::recursive_mutex> aGuard(mDemoLock);
    if (DemoReplayStopped())
        return nullptr;
    if (mDemoEventIndex >= mDemoEvents.size())
    {
        FailDemo("the program asks a question after the stream's end");
        return nullptr;
    }
    const DemoEvent& anEvent = mDemoEvents[mDemoEventIndex];
    if (anEvent.mMouse || anEvent.mCode != theCode || anEvent.mStep != mUpdateCount)
    {
        DebugPrint(L"Asked %d at step %d; the stream holds %ls %d at step %d\r\n", theCode, mUpdateCount,
                   anEvent.mMouse ? L"mouse event" : L"command", anEvent.mCode, anEvent.mStep);
        FailDemo("the stream does not answer the question the program asks");
        return nullptr;
    }
    mDemoEventIndex++;
    mLastDemoUpdateCnt = anEvent.mStep;
    return &anEvent;
}

void VornAppBase::ReadDemoDisplayMode()
{
    const DemoEvent* anEvent = TakeDemoAnswer(kDemoDisplayMode);
    if (anEvent == nullptr)
        return;
    mIsWindowed = anEvent->mA != 0;
    mRefreshRate = anEvent->mB;
}

void VornAppBase::RecordLoadingHandOver()
{
    std::lock_guard<std::recursive_mutex> aGuard(mDemoLock);
    RecordDemoCommand(kDemoLoadingCompleted);
    DemoEvent anAnswers;
    anAnswers.mCode = kDemoSyncData;
    anAnswers.mData = mDemoLoadingAnswers;
    RecordDemoEvent(anAnswers);
}

void VornAppBase::HandOverLoading()
{
    mHandOverDone = true;
    mYieldMainThread = false;
    UpdateScreenSaverPermission();
    LoadingThreadCompleted();
}

void VornAppBase::ReplayDemoEvents()
{
    if (!DemoReplaying() || mShutdown)
        return;
    if (mDemoFailed)
    {
        Shutdown(); // shows the failure first
        return;
    }
    std::unique_lock<std::recursive_mutex> aGuard(mDemoLock);
    while (!mShutdown && !DemoReplayStopped() && PeekDemoEvent())
    {
        const DemoEvent anEvent = mDemoEvents[mDemoEventIndex];
        if (IsDemoAnswer(anEvent))
        {
            FailDemo("an answer that the program never asked for");
            return;
        }
        if (!anEvent.mMouse && anEvent.mCode == kDemoLoadingCompleted)
        {
            // The recorded hand-over waits for this run's loading thread.
            if (!mLoadingStarted)
            {
                FailDemo("a loading hand-over without a loading thread");
                return;
            }
            if (!mLoadingFinished)
                return;
        }
        // A button's record moved the widgets' mouse first. When it came
        // with a new position, that position's event stands right before
        // it; an unchanged position was not written, so the move is made here.
        bool aMoveFirst = false;
        if (anEvent.mMouse && anEvent.mCode == kDemoMouseButton)
        {
            const DemoEvent* aBefore = mDemoEventIndex > 0 ? &mDemoEvents[mDemoEventIndex - 1] : nullptr;
            aMoveFirst = aBefore == nullptr || aBefore->mStep != anEvent.mStep ||
                         !(aBefore->mMouse ? aBefore->mCode == kDemoMouseRelative : aBefore->mCode == kDemoMouseTo);
        }
        mDemoEventIndex++;
        // The widgets may ask their own questions of the stream (or a
        // loading thread may): the lock is not held while acting.
        aGuard.unlock();
        if (aMoveFirst)
            mWidgetManager->MouseMove(mDemoMouseX, mDemoMouseY);
        if (anEvent.mMouse)
        {
            if (anEvent.mCode == kDemoMouseRelative)
            {
                mDemoMouseX += anEvent.mA;
                mDemoMouseY += anEvent.mB;
                mWidgetManager->MouseMove(mDemoMouseX, mDemoMouseY);
            }
            else if (anEvent.mA != 0)
                mWidgetManager->MouseDown(mDemoMouseX, mDemoMouseY, anEvent.mB);
            else
                mWidgetManager->MouseUp(mDemoMouseX, mDemoMouseY, anEvent.mB);
        }
        else
            switch (anEvent.mCode)
            {
            case kDemoMouseTo:
                mDemoMouseX = anEvent.mA;
                mDemoMouseY = anEvent.mB;
                mWidgetManager->MouseMove(mDemoMouseX, mDemoMouseY);
                break;
            case kDemoActivate:
                mActive = anEvent.mA != 0;
                UpdateFocusState();
                if (mActive && !mIsWindowed)
                    mWidgetManager->MarkAllDirty();
                if (!mActive && mLinkPending)
                    OnUrlOpenSucceeded(mPendingLink);
                break;
            case kDemoMinimize:
                if (!mShutdown)
                    SetMinimizedState(anEvent.mA != 0);
                break;
            case kDemoKeyDown:
                mWidgetManager->KeyDown(anEvent.mA);
                break;
            case kDemoKeyUp:
                mWidgetManager->KeyUp(anEvent.mA);
                break;
            case kDemoChar:
                mWidgetManager->KeyChar(static_cast<wchar_t>(anEvent.mA));
                break;
            case kDemoClose:
                Shutdown();
                break;
            case kDemoMouseEnter:
                mMouseIn = true;
                ApplyCursor();
                break;
            case kDemoMouseLeave:
                mWidgetManager->MouseExit();
                mMouseIn = false;
                ApplyCursor();
                break;
            case kDemoLoadingCompleted:
                mDemoLoadingComplete = true;
                HandOverLoading();
                break;
            case kDemoWheel:
                mWidgetManager->MouseWheel(anEvent.mA);
                break;
            case kDemoDisplayMode:
                mIsWindowed = anEvent.mA != 0;
                mRefreshRate = anEvent.mB;
                break;
            default:
                break;
            }
        aGuard.lock();
    }
}

// ---------------------------------------------------------------------------
// Answers from outside

bool VornAppBase::FileExists(const std::string& thePath)
{
    bool onLoadingThread = mMainThreadKnown && std::this_thread::get_id() != mMainThreadId;
    if (DemoReplaying())
    {
        std::lock_guard<std::recursive_mutex> aGuard(mDemoLock);
        if (DemoReplayStopped())
            return true;
        if (onLoadingThread)
        {
            // The loading thread's checks come in its own order, recorded
            // apart from the stream's steps.
            if (mDemoLoadingAnswerIndex < mDemoLoadingAnswers.size())
                return mDemoLoadingAnswers[mDemoLoadingAnswerIndex++] != 0;
            if (mDemoHasLoadingAnswers)
                FailDemo("the loading thread asks more than the recorded one");
            return false;
        }
        const DemoEvent* anAnswer = TakeDemoAnswer(kDemoFileExists);
        return anAnswer != nullptr && anAnswer->mA != 0;
    }

    PakFileHandle* aFile = PakOpenFile(thePath);
    bool anExists = aFile != nullptr;
    if (aFile != nullptr)
        PakCloseFile(aFile);
    if (DemoRecording())
    {
        std::lock_guard<std::recursive_mutex> aGuard(mDemoLock);
        if (onLoadingThread && !mHandOverDone)
            mDemoLoadingAnswers.push_back(anExists ? 1 : 0);
        else
        {
            DemoEvent anEvent;
            anEvent.mCode = kDemoFileExists;
            anEvent.mA = anExists;
            RecordDemoEvent(anEvent);
        }
    }
    return anExists;
}

void DemoSyncBuffer(Buffer& theData, VornAppBase* theApp)
{
    if (theApp == nullptr)
        return;
    if (theApp->DemoReplaying())
    {
        const DemoEvent* anAnswer = theApp->TakeDemoAnswer(kDemoSyncData);
        if (anAnswer == nullptr)
            return;
        theData.Clear();
        theData.WriteBytes(anAnswer->mData.data(), anAnswer->mData.size());
    }
    else if (theApp->DemoRecording())
    {
        DemoEvent anEvent;
        anEvent.mCode = kDemoSyncData;
        if (theData.GetDataLen() > 0)
            anEvent.mData.assign(theData.GetData(), theData.GetData() + theData.GetDataLen());
        theApp->RecordDemoEvent(anEvent);
    }
}

void DemoSyncString(std::string& theText, VornAppBase* theApp)
{
    Buffer aBuffer;
    aBuffer.WriteString(theText);
    DemoSyncBuffer(aBuffer, theApp);
    aBuffer.SeekFront();
    theText = aBuffer.ReadString();
}

void DemoSyncBool(bool& theValue)
{
    Buffer aBuffer;
    aBuffer.WriteBoolean(theValue);
    DemoSyncBuffer(aBuffer, gFrameworkApp);
    aBuffer.SeekFront();
    theValue = aBuffer.ReadBoolean();
}

void VornAppBase::UseReplaySettingsCopy()
{
    if (mRegKey.empty())
        return;
    // The player's settings as they are now (with what this run set so far,
    // still unwritten) move into a copy beside the store; the player's file
    // is left as it was.
    SettingsStore* aPlayers = GetSettingsStore();
    auto aCopy = std::make_unique<SettingsStore>(aPlayers->GetFilePath() + ".replay");
    aCopy->Parse(aPlayers->Serialize());
    mOwnSettingsStore = std::move(aCopy);
    mSettingsStore = mOwnSettingsStore.get();
}

// The block: music and sound-effect volumes (the 8 bytes of each double),
// the mute count, the preferred x and y (4 bytes each), custom cursors and
// vsync (1 byte each). The screen mode is not in it: the display-mode event
// carries the wanted mode.
static constexpr size_t kStartupSettingsBytes = 8 + 8 + 4 + 4 + 4 + 1 + 1;

static void PutDouble(Buffer& theBuffer, double theValue)
{
    uint64_t aBits = 0;
    std::memcpy(&aBits, &theValue, sizeof(aBits));
    theBuffer.WriteLong(int32_t(uint32_t(aBits)));
    theBuffer.WriteLong(int32_t(uint32_t(aBits >> 32)));
}

static double TakeDouble(Buffer& theBuffer)
{
    uint64_t aLow = uint32_t(theBuffer.ReadLong());
    uint64_t aHigh = uint32_t(theBuffer.ReadLong());
    uint64_t aBits = aLow | aHigh << 32;
    double aValue = 0;
    std::memcpy(&aValue, &aBits, sizeof(aValue));
    return aValue;
}

void VornAppBase::SyncStartupSettings()
{
    if (!DemoRecording() && !DemoReplaying())
        return;
    Buffer aBlock;
    PutDouble(aBlock, mMusicVolume);
    PutDouble(aBlock, mSfxVolume);
    aBlock.WriteLong(mMuteCount);
    aBlock.WriteLong(mPreferredX);
    aBlock.WriteLong(mPreferredY);
    aBlock.WriteBoolean(mCustomCursorsEnabled);
    aBlock.WriteBoolean(mWaitForVSync);
    DemoSyncBuffer(aBlock, this);
    if (!DemoReplaying() || DemoReplayStopped())
        return;
    aBlock.SeekFront();
    if (size_t(aBlock.GetDataLen()) != kStartupSettingsBytes)
    {
        FailDemo("the start-up settings block has the wrong size");
        return;
    }
    double aMusic = TakeDouble(aBlock);
    double aSfx = TakeDouble(aBlock);
    int32_t aMuteCount = aBlock.ReadLong();
    int32_t aPreferredX = aBlock.ReadLong();
    int32_t aPreferredY = aBlock.ReadLong();
    bool aCustomCursors = aBlock.ReadBoolean();
    bool aWaitForVSync = aBlock.ReadBoolean();
    // Volumes as LoadSettings gives them, and a mute count of the few
    // mutes start-up can have made.
    if (!(aMusic >= 0 && aMusic <= 1) || !(aSfx >= 0 && aSfx <= 1) || aMuteCount < 0 || aMuteCount > 255)
    {
        FailDemo("start-up settings no settings store can give");
        return;
    }
    mMusicVolume = aMusic;
    mSfxVolume = aSfx;
    mMuteCount = aMuteCount;
    mPreferredX = aPreferredX;
    mPreferredY = aPreferredY;
    SetCustomCursors(aCustomCursors);
    mWaitForVSync = aWaitForVSync;
}

void VornAppBase::UseReplayScratchFolder()
{
    mPlayerDataFolder = GetAppDataFolder();
    if (mPlayerDataFolder.empty())
        return;
    std::wstring aScratch = mPlayerDataFolder + L"_replay/";
    std::string aScratchPath = WStringToString(aScratch);
    DeleteDirectoryTree(aScratchPath);
    CreateDirectories(aScratch);
    // The folder starts empty: what start-up reads of the per-user data
    // comes from the demo's stream (the game's players' file is a data
    // block, the settings are registry answers), so the player's own files
    // are neither read nor written by a replay.
    SetAppDataFolder(aScratch);
}

} // namespace Vorn
