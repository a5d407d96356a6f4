// The application object: construction, start-up, the run, shut-down and
// destruction, the single-instance rule and the string table.
#include "framework/app/VornAppBase.h"

#include <cstdlib>
#include <cstdio>

#include "framework/app/CrashReport.h"
#include "framework/app/ResourceManager.h"
#include "framework/core/Common.h"
#include "framework/core/HTTPTransfer.h"
#include "framework/core/PakInterface.h"
#include "framework/core/Random.h"
#include "framework/display/DDImage.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/SysFont.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundFactory.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Cursor.h"
#include "platform/os/Files.h"
#include "platform/window/MessageBox.h"
#include "platform/os/SettingsStore.h"
#include "platform/window/XErrors.h"
#include "platform/os/SingleInstance.h"
#include "platform/window/Window.h"

namespace Vorn
{

// Set by the constructor and cleared by the destructor only while it still points to that object.
VornAppBase* gFrameworkApp = nullptr;

VornAppBase::VornAppBase()
{
    gFrameworkApp = this;
    SetDefaultImageSet(this);
    SetLoopClock(nullptr);

    // The program folder is the folder the program was started in (the
    // content folder); "-changedir" replaces it.
    mChangeDirTo = Platform::GetCurrentFolder();

    // The JPEG 2000 reader stays off until the application switches it on.
    ImageLib::LoadJ2KModule();

    mConstructTick = GetTickCountMs();
    uint32_t aNow = mClock->Now();
    // Both present times start at construction, so the first frame is due at once.
    mLastPresentTime = aNow;
    mNextPresentTime = aNow;

    // Entry d + s of the saturation table is min(d + s, 255).
    for (int i = 0; i < 512; i++)
        mAdd8BitMaxTable[i] = static_cast<uint8_t>(i < 256 ? i : 255);

    // Defaults that GetString returns until SetString replaces them.
    mStringTable["DIALOG_BUTTON_OK"] = L"OK";
    mStringTable["DIALOG_BUTTON_CANCEL"] = L"CANCEL";

    mWidgetManager = new WidgetManager(this);

    mSharedImages.SetLock(&GetLock());
    // Both callbacks capture this and read mDDInterface only when called, so the destructor clears
    // mSharedImages before the display is deleted.
    mSharedImages.mLoadImage = [this](const std::string& theFileName) -> Image* { return LoadImage(theFileName, false); };
    mSharedImages.mMakeBlankImage = [this](const std::string&) -> Image* { return new DDImage(mDDInterface); };

    mResourceManager = new ResourceManager(this);
    // Set last, once every member the crash report may use has been built.
    gCrashReportApp = this;
}

VornAppBase::~VornAppBase()
{
    // A crash from here on must not reach an object being taken apart.
    VornAppBase* aSelf = this;
    // Cleared only if it still names this object; another application's registration is left
    // alone.
    gCrashReportApp.compare_exchange_strong(aSelf, nullptr);
    // Called on a thread other than the main thread, Shutdown only raises mShutdownRequested and
    // returns.
    Shutdown();

    bool askedQuestion = false;
    if (m3DChangedThisRun && mDDInterface != nullptr)
    {
        bool aStored = false;
        // The current mode is stored when Is3D was stored before or the display reports that 3-D
        // ran without failure. Otherwise a mode newly switched on is confirmed first.
        if (RegistryReadBoolean("Is3D", &aStored) || mDDInterface->Test3DRanWithoutFailure())
            RegistryWriteBoolean("Is3D", mDDInterface->mIs3D);
        else if (mDDInterface->mIs3D)
        {
            askedQuestion = true;
            bool aKeep = AskKeepHardwareAcceleration(
                "HARDWARE_ACCEL_SWITCHED_ON",
                L"Hardware Acceleration was switched on during this session.\r\n"
                L"If this resulted in slower performance, it should be switched off.\r\n"
                L"Would you like to keep Hardware Acceleration switched on?");
            // Answering no turns 3-D off in memory only; nothing is written, so no stored choice
            // is recorded.
            mDDInterface->mIs3D = aKeep;
            if (aKeep)
                RegistryWriteBoolean("Is3D", true);
        }
    }
    // The display sets the flag when 3-D drawing could not start a frame,
    // whether or not the setting changed this run.
    if (!askedQuestion && gD3DSceneFailed && !mIsScreenSaver &&
        !AskKeepHardwareAcceleration(
            "HARDWARE_ACCEL_NOT_WORKING",
            L"Hardware Acceleration may not have been working correctly during this session.\r\n"
            L"If you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\n"
            L"Would you like to keep Hardware Acceleration switched on?"))
        RegistryWriteBoolean("Is3D", false);

    // Nothing the loading thread may still reach is deleted under it.
    WaitForLoadingThread();

    DeleteAllDialogs();

    delete mInvisWindow;
    mInvisWindow = nullptr;
    delete mWidgetManager;
    mWidgetManager = nullptr;
    delete mResourceManager;
    mResourceManager = nullptr;
    mSharedImages.Clear();
    mOverlayImage.reset();
    mOverlayFont.reset();
    // The cursor images are only forgotten here; this loop deletes nothing.
    for (Image*& aCursorImage : mCursorImages)
        aCursorImage = nullptr;
    // The display is deleted only after the shared images, which may include DDImages made on it,
    // have been cleared.
    delete mDDInterface;
    mDDInterface = nullptr;
    delete mMusicInterface;
    mMusicInterface = nullptr;
    delete mSoundManager;
    mSoundManager = nullptr;

    if (mMainWindow != nullptr)
        SetScreenSaverAllowed(true); // the window system's default again
    delete mMainWindow;
    mMainWindow = nullptr;

    // Waited for again after the window has gone, and both threads are then joined before the
    // cursors they may touch are deleted.
    WaitForLoadingThread();
    if (mLoadingThread.joinable())
        mLoadingThread.join();
    if (mCursorThread.joinable())
        mCursorThread.join();
    // No cursor stays shown while the cursor objects below are deleted.
    ShowCursor(nullptr);
    delete mHandCursor;
    mHandCursor = nullptr;
    delete mDraggingCursor;
    mDraggingCursor = nullptr;
    for (auto& aCursor : mSystemCursors)
        aCursor.reset();
    mPictureCursor.reset();

    RemoveHttpDemoSync();
    SetXConnectionLostHandler(nullptr);
    // A demo still recording is written out at destruction.
    if (mRecordingDemo)
        SaveDemo();
    if (!mPlayerDataFolder.empty())
        SetAppDataFolder(mPlayerDataFolder); // back from a replay's scratch copy
    mSingleInstance.reset();
    // Like gFrameworkApp, the default image set is cleared only while it is still this object.
    if (GetDefaultImageSet() == this)
        SetDefaultImageSet(nullptr);
    if (gFrameworkApp == this)
        gFrameworkApp = nullptr;
}

bool VornAppBase::AskKeepHardwareAcceleration(const std::string& theTextId, const std::wstring& theDefault)
{
    // The caption is the company name followed by the translated confirmation title; only a Yes
    // answer returns true.
    std::wstring aCaption = StringToWString(mCompanyName) + L" " +
                            GetString("HARDWARE_ACCEL_CONFIRMATION", L"Hardware Acceleration Confirmation");
    return ShowMessageBox(GetString(theTextId, theDefault), aCaption, VMB_YESNO | VMB_ICONQUESTION) == VID_YES;
}

std::wstring VornAppBase::GetString(const std::string& theId, const std::wstring& theDefault)
{
    // A missing id yields theDefault; an entry that is present is returned even when it is empty.
    auto it = mStringTable.find(theId);
    return it != mStringTable.end() ? it->second : theDefault;
}

void VornAppBase::SetString(const std::string& theId, const std::wstring& theText) { mStringTable[theId] = theText; }

bool IsAbsoluteDemoPath(const std::wstring& thePath)
{
    // Examples: "/tmp/d.dmo" and "C:\d.dmo" count as absolute, while "demo.dmo" is relative and
    // gets the data folder prepended in Init.
    if (!thePath.empty() && (thePath[0] == L'/' || thePath[0] == L'\\'))
        return true;
    return (thePath.size() >= 2 && thePath[1] == L':') || (thePath.size() >= 3 && thePath[2] == L'\\');
}

void VornAppBase::ExitProcess(int theCode)
{
    mShutdown = true;
    // A thread cannot join itself, so when ExitProcess runs on the cursor thread it is not joined.
    if (mCursorThread.joinable() && std::this_thread::get_id() != mCursorThread.get_id())
        mCursorThread.join();
    std::fflush(nullptr);
    // Static destructors must not run under a loading thread that is still
    // at work in the game's caches.
    if (LoadingThreadRunning())
        std::_Exit(theCode);
    std::exit(theCode);
}

void VornAppBase::Init()
{
    // Recorded so that Shutdown can tell calls from other threads.
    mMainThreadId = std::this_thread::get_id();
    mMainThreadKnown = true;
    // A shutdown requested before Init leaves the whole start-up undone.
    if (mShutdown)
        return;

    // The window system takes the place of the display and sound libraries
    // whose presence was checked here.
    std::string aVideoError;
    if (!InitWindowSystem(&aVideoError))
    {
        ShowMessageBox(GetString("APP_REQUIRES_DIRECTX",
                                 L"This application requires DirectX to run.\r\n"
                                 L"Here that means a working video system: please check the "
                                 L"graphics driver and the display settings."),
                       GetString("YOU_NEED_DIRECTX", L"You need DirectX"), VMB_OK | VMB_ICONERROR);
        ExitProcess(0);
    }

    // The X connection lost for good: what a close saves is saved at once.
    SetXConnectionLostHandler([this] {
        if (mRecordingDemo && !mShutdown)
            RecordDemoCommand(kDemoClose);
        SaveSettings();
        if (mRecordingDemo)
            SaveDemo();
    });

    BeforeInit();
    // The settings' own writes (the run marked in progress) wait in memory
    // until the command line says whether this run replays a demo: a replay
    // never writes the player's store.
    GetSettingsStore()->SetAutoFlush(false);
    LoadSettings();

    // Per-user data folder: the XDG data folder + publisher + product.
    std::string aDataFolder = Platform::GetUserDataFolder();
    if (!aDataFolder.empty())
    {
        if (aDataFolder.back() == '/' || aDataFolder.back() == '\\')
            aDataFolder.pop_back();
        std::string aFolder = aDataFolder + "/";
        if (!mPublisherFolderName.empty())
            aFolder += mPublisherFolderName + "/";
        aFolder += mProdName + "/";
        SetAppDataFolder(StringToWString(aFolder));
        if (!IsAbsoluteDemoPath(mDemoFileName))
            mDemoFileName = GetAppDataFolder() + mDemoFileName;
    }

    PrepareCrashReport();

    if (!mCmdLineParsed)
        ReadCommandLine();
    if (mIsScreenSaver)
        mOnlyAllowOneCopyToRun = false;

    // Changing folder before main.pak is added means that relative name is resolved in the content
    // folder.
    if (!SkipChangeDirectory(mChangeDirTo) && !mChangeDirTo.empty())
        Platform::SetCurrentFolder(mChangeDirTo);

    if (gPakInterface != nullptr)
        gPakInterface->AddArchiveOrReport("main.pak");

    mNotifyMessage = RegisterMessage("Notify" + mProdName);
    mSingleInstance = std::make_unique<SingleInstance>(mProdName + "Mutex");
    // With several copies allowed, the second copy carries on starting up; otherwise
    // NotifyFirstInstance ends it.
    if (mSingleInstance->GetResult() == SingleInstance::Result::AlreadyRunning)
        NotifyFirstInstance();

    mStartTick = GetTickCountMs();
    mRandSeed = mStartTick;
    SeedRandom(mStartTick);
    if (mPlayingDemo)
    {
        std::string aDemoError;
        // A demo that cannot be loaded ends the run with code 0 after the error popup.
        if (!LoadDemo(aDemoError))
        {
            mPlayingDemo = false;
            ShowErrorPopup(StringToWString(aDemoError));
            ExitProcess(0);
        }
        UseReplayScratchFolder();
        UseReplaySettingsCopy();
        LoadDemoCheckpoints();
    }
    // The writes held back since LoadSettings are flushed only now, when a replay already writes
    // to its copy.
    if (GetSettingsStore()->IsDirty())
        GetSettingsStore()->Flush();
    GetSettingsStore()->SetAutoFlush(true);
    mDemoActive = mPlayingDemo || mRecordingDemo;
    if (mDemoActive)
        InstallHttpDemoSync();
    std::srand(GetTickCountMs());

    WindowDesc anInvisDesc;
    anInvisDesc.mTitle = mTitle;
    anInvisDesc.mMessageOnly = true;
    anInvisDesc.mProcedure = [this](const Message& theMessage) { return WindowProc(theMessage); };
    // The window leaves its unique_ptr here and is deleted in the destructor. Create may return
    // null, and the window then gets no user data.
    mInvisWindow = Window::Create(anInvisDesc).release();
    if (mInvisWindow != nullptr)
        mInvisWindow->SetUserData(this);

    CreateBuiltInCursors();

    BeforeCreateWindow();
    // One-to-one mapping: the logical screen and the window are both mWidth by mHeight.
    mWidgetManager->SetScreenMapping(Rect(0, 0, mWidth, mHeight), Rect(0, 0, mWidth, mHeight));

    if (!WindowFitsDesktop())
    {
        mIsWindowed = false;
        mFullScreenForced = true;
    }

    CreateMainWindow();
    if (DemoReplaying())
        ReadDemoDisplayMode();
    SyncStartupSettings();

    // A sound manager already set by the code before this point is kept. When sound is not needed,
    // no window is passed to the new one.
    if (mSoundManager == nullptr)
        mSoundManager = GetSoundFactory()->CreateSoundManager(mNoSoundNeeded ? nullptr : mMainWindow, mWantMP3);
    SetSfxVolume(mSfxVolume);
    mMusicInterface = CreateMusicInterface(mInvisWindow);
    SetMusicVolume(mMusicVolume);

    if (mIsScreenSaver)
        SetCursor(kCursorNone);

    AfterInit();
    // Set only after AfterInit has finished.
    mInitialized = true;
}

bool VornAppBase::WindowFitsDesktop()
{
    int aMaxWidth = 0;
    int aMaxHeight = 0;
    GetFullScreenClientSize(aMaxWidth, aMaxHeight);
    // A desktop size that cannot be read counts as fitting.
    if (aMaxWidth <= 0 || aMaxHeight <= 0)
        return true;
    // The test is strict: a 1920x1080 window on a 1920x1080 desktop does not fit, so Init forces
    // full screen.
    return mWidth < aMaxWidth && mHeight < aMaxHeight;
}

MusicInterface* VornAppBase::CreateMusicInterface(Window* theWindow)
{
    return GetSoundFactory()->CreateMusicInterface(theWindow, mNoSoundNeeded);
}

void VornAppBase::OnInstanceNotify(uintptr_t theWParam, intptr_t)
{
    // Only a notification with a zero first parameter raises the window.
    if (theWParam != 0 || mMainWindow == nullptr)
        return;
    DebugPrint(L"Another copy was started: bringing the window to the front\r\n");
    if (mMainWindow->IsMinimised())
        mMainWindow->Restore();
    mMainWindow->Raise();
}

void VornAppBase::NotifyFirstInstance()
{
    if (!mOnlyAllowOneCopyToRun)
        return;
    SingleInstance::NotifyFirstInstance(mProdName + "Mutex");
    ExitProcess(0);
}

void VornAppBase::Start()
{
    if (mShutdown)
        return;
    StartCursorThread();
    if (mLoadingThreadEnabled)
        StartLoadingThread();

    if (mMainWindow != nullptr)
    {
        mMainWindow->Show();
        mMainWindow->Raise();
    }

    uint32_t aStart = mClock->Now();
    mMainLoopRunning = true;
    mLastInputTime = aStart;
    mLastTimerTick = GetTickCountMs();

    MainLoop();

    // Deferred deletions run while mMainLoopRunning is still true.
    ProcessDeferredDeletes();
    mMainLoopRunning = false;

    WaitForLoadingThread();

    uint32_t anEnd = mClock->Now();
    DebugPrint(L"Seconds       = %g\r\n", TickDiff(anEnd, aStart) / 1000.0);
    DebugPrint(L"Sleep Count   = %d\r\n", mSleepCount);
    DebugPrint(L"Update Count  = %d\r\n", mUpdateCount);
    DebugPrint(L"Draw Count    = %d\r\n", mDrawCount.load());
    DebugPrint(L"Draw Time     = %d\r\n", mDrawTime);
    DebugPrint(L"Screen Blt    = %d\r\n", mScreenBltTime);
    // Example: 600 draws over 10000 ms of drawing and blitting print 60. The test keeps a run with
    // no draw time from dividing by zero.
    if (mDrawTime + mScreenBltTime > 0)
        DebugPrint(L"Avg FPS       = %d\r\n", mDrawCount.load() * 1000 / (mDrawTime + mScreenBltTime));

    AfterMainLoop();
    SaveSettings();
    // A replay can go out of step in the saves after the loop.
    ShowDemoFailure();
}

void VornAppBase::Shutdown()
{
    // From another thread, shutting down is only requested; the main thread carries it out later.
    if (mMainThreadKnown && std::this_thread::get_id() != mMainThreadId)
    {
        mShutdownRequested = true;
        return;
    }
    // Later calls, including the destructor's, return here once shutdown has begun.
    if (mShutdown)
        return;
    // A replay that went out of step asked for this shutdown: however the
    // request came here, the player is told before the run ends.
    ShowDemoFailure();
    mLeaveLoop = true;
    mShutdown = true;

    BeforeShutdown();

    // The volumes kept in mDemoMusicVolume and mDemoSfxVolume are put back before SaveSettings
    // below writes the settings.
    if (mPlayingDemo && mDemoVolumesSaved)
    {
        SetMusicVolume(mDemoMusicVolume);
        SetSfxVolume(mDemoSfxVolume);
    }

    // The cursor thread ends by itself once shutting down is set.
    if (mCursorThread.joinable())
        mCursorThread.join();

    if (mMusicInterface != nullptr)
        mMusicInterface->StopAllMusic();

    // The display mode is restored only when the window was really full screen.
    if (!mIsPhysWindowed && mDDInterface != nullptr)
        mDDInterface->RestoreDisplayMode();

    if (mMainWindow != nullptr)
        mMainWindow->Hide();

    // A run that never loaded its settings does not write them.
    if (mSettingsLoaded)
        SaveSettings();

    ImageLib::FreeJ2KModule();
}

} // namespace Vorn
