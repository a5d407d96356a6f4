#pragma once
// The application object: one per process. It owns the main window, the
// display, the sound manager and music interface, the widget manager, the
// registry of memory images and shared images, the string table and the
// deferred-deletion list, and runs the fixed-step main loop (10 ms update
// steps, frames drawn when something changed, sleeping when idle).
//
// Split by topic: VornAppBase.cpp (object, start-up, shut-down),
// VornAppBaseLoop.cpp (main loop and timing), VornAppBaseMessages.cpp
// (window procedure and queued messages), VornAppBaseScreen.cpp (screen
// mode, cursors, cursor thread), VornAppBaseLoading.cpp (loading thread),
// VornAppBaseImages.cpp (image services, clipboard), VornAppBaseRegistry.cpp
// (settings), VornAppBaseSound.cpp (volumes and mute).
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/MainLoopClock.h"
#include "framework/app/DemoCheckpoints.h"
#include "framework/app/DemoFile.h"
#include "framework/core/Buffer.h"
#include "framework/core/Ratio.h"
#include "framework/core/Rect.h"
#include "framework/graphics/MemoryImageSet.h"
#include "framework/graphics/SharedImage.h"
#include "framework/widgets/WidgetListeners.h"
#include "platform/window/Cursor.h"
#include "platform/window/Messages.h"

namespace Vorn::Platform
{
class SettingsStore;
}

namespace Vorn
{

using Platform::SettingsStore;
class DDInterface;
class DDImage;
class SysFont;
class Image;
class MemoryImage;
class MusicInterface;
class SingleInstance;
class SoundManager;
class Dialog;
class Widget;
class WidgetManager;
class Window;
class Cursor;
class ResourceManager;
class HttpDemoSync;

// Registry value types, as the settings store keeps them.
enum RegistryType : uint32_t
{
    kRegSz = 1,
    kRegBinary = 3,
    kRegDword = 4,
};

// Cursor numbers of VornAppBase::SetCursor.
enum CursorNumber
{
    kCursorPointer = 0,
    kCursorHand = 1,
    kCursorDragging = 2,
    kCursorText = 3,
    kCursorCircleSlash = 4,
    kCursorSizeAll = 5,
    kCursorSizeNESW = 6,
    kCursorSizeNS = 7,
    kCursorSizeNWSE = 8,
    kCursorSizeWE = 9,
    kCursorWait = 10,
    kCursorNone = 11,
    kCursorCustom = 12,
    kNumCursors = 13,
};

class VornAppBase : public MemoryImageSet, public DialogListener, public ButtonListener
{
public:
    VornAppBase();
    ~VornAppBase() override;
    VornAppBase(const VornAppBase&) = delete;
    VornAppBase& operator=(const VornAppBase&) = delete;

    // --- main loop and timing ---------------------------------------------
    virtual bool TimingStep(bool allowSleep);
    virtual void UpdateFrame();
    virtual bool TryUpdateFrame();
    virtual void UpdateFrameF(float theFraction);

    // --- window, cursors, image storage ------------------------------------
    virtual void CreateMainWindow();
    virtual void ApplyCursor();

    // --- loading thread ----------------------------------------------------
    virtual void LoadingThreadCompleted() {}
    virtual void LoadingThreadProc() {}

    virtual MusicInterface* CreateMusicInterface(Window* theWindow);

    virtual void AfterInit() {}
    virtual void BeforeShutdown() {}
    virtual void AfterMainLoop() {}

    virtual void SaveSettings();
    virtual void LoadSettings();

    virtual void BeforeCreateWindow() {}

    // Fatal errors and message boxes (a plain box here; the dialog table
    // builds on it).
    virtual int ShowMessageBox(const std::wstring& theText, const std::wstring& theTitle, int theFlags);
    virtual void ShowErrorPopup(const std::wstring& theError);
    virtual void EnterSystemDialog();
    virtual void LeaveSystemDialog();

    // --- dialog table, message boxes and links (VornAppBaseDialogs.cpp) ------
    virtual Dialog* CreateDialog(int theDialogId, bool isModal, const std::wstring& theDialogHeader,
                                 const std::wstring& theDialogLines, const std::wstring& theDialogFooter,
                                 int theButtonMode);
    virtual Dialog* ShowDialog(int theDialogId, bool isModal, const std::wstring& theDialogHeader,
                               const std::wstring& theDialogLines, const std::wstring& theDialogFooter,
                               int theButtonMode);
    virtual Dialog* FindDialog(int theDialogId);
    virtual void AddDialogObject(Dialog* theDialog);
    virtual void AddDialog(int theDialogId, Dialog* theDialog);
    virtual bool CloseDialogObject(Dialog* theDialog);
    virtual bool CloseDialog(int theDialogId);
    virtual bool CloseDialogEx(int theDialogId, bool removeWidget, bool deleteWidget);
    virtual int CountDialogs();
    virtual int ShowMessageBoxNarrow(const std::string& theText, const std::string& theTitle, int theFlags);
    virtual void ShowErrorPopupNarrow(const std::string& theError);
    // Appends a line to "ScrError.txt" in the per-user data folder.
    virtual void LogScreenSaverError(const std::string& theError);
    virtual void OnUrlOpenFailed(const std::string& theUrl);
    virtual void OnUrlOpenSucceeded(const std::string& theUrl);
    // Opens an http or https link in the browser; anything else is refused.
    virtual bool OpenUrl(const std::string& theUrl, bool shutdownOnOpen = false);
    // Executables carry no version resource here: always "".
    virtual std::string ReadProductVersion(const std::string& thePath);
    void DialogButtonPress(int theDialogId, int theButtonId) override;
    void DialogButtonDepress(int theDialogId, int theButtonId) override;
    // Settles a pending link open by the time since the request (called
    // from the queued-message handling).
    void CheckPendingLink();
    // Closes and deletes every open dialog at once (the destructor's).
    void DeleteAllDialogs();
    std::map<int, Dialog*> mDialogMap;
    std::vector<Dialog*> mDialogList;
    bool mLinkPending = false;
    bool mShutdownAfterLink = false;
    std::string mPendingLink;
    uint32_t mLinkRequestTime = 0;
    bool mScreenSaverLogStarted = false;
    std::string mScreenSaverLogPath; // "" for the per-user data folder's "ScrError.txt"

    // Queues an object (any class with a virtual destructor) for deletion at
    // the end of the current loop step. Queuing the same object twice
    // deletes it once.
    template <class T>
    void DeferDelete(T* theObject)
    {
        if (theObject != nullptr)
            DeferDeleteObject(dynamic_cast<void*>(theObject), [](void* p) { delete static_cast<T*>(p); },
                              theObject);
    }
    virtual void DeferDeleteObject(void* theIdentity, void (*theDeleter)(void*), void* theObject);

    virtual void Shutdown();
    virtual void ReadCommandLine();

    virtual void OnInstanceNotify(uintptr_t theWParam, intptr_t theLParam);
    virtual void NotifyFirstInstance();

    virtual void Start();
    virtual void Init();

    virtual void BeforeDisplayInit() {}
    virtual void AfterDisplayInit() {}
    virtual bool SkipChangeDirectory(const std::string&) { return false; }

    // --- volumes -----------------------------------------------------------
    virtual void PlaySoundIdPanned(int theSoundId, int thePan);
    virtual void PlaySoundId(int theSoundId);
    virtual double GetMixerVolume();
    virtual double GetMusicVolume() { return mMusicVolume; }
    virtual double GetSfxVolume() { return mSfxVolume; }
    virtual bool IsMuted() { return mMuteCount > 0; }
    virtual void SetMixerVolume(double theVolume);
    virtual void SetMusicVolume(double theVolume);
    virtual void SetSfxVolume(double theVolume);
    virtual void Mute(bool autoMute = false);
    virtual void Unmute(bool autoMute = false);

    virtual double GetLoadProgress();

    virtual void SetCursor(int theCursorNum);

    // --- image services ----------------------------------------------------
    virtual DDImage* LoadImage(const std::string& theFileName, bool commitBits = true);
    virtual SharedImageRef AcquireSharedImage(const std::string& theFileName, const std::string& theVariant = "",
                                              bool* isNew = nullptr);

    // --- screen mode -------------------------------------------------------
    virtual void ChangeScreenMode(bool isWindowed, bool is3D, bool force = false);
    virtual void SetWindowed(bool isWindowed);
    virtual void RecreateWindow();
    virtual void SetVideoOnlyDraw(bool videoOnly);

    virtual void ModalDialogOpened() {}
    virtual void ModalDialogClosed() {}
    virtual void FocusGained() {}
    virtual void FocusLost() {}

    virtual bool PreviewSysChar(int theChar);
    virtual bool HandleDebugKey(int theKey);
    virtual bool PreviewKeyDown(int, bool, bool) { return false; }
    virtual bool CanClose() { return true; }
    virtual void D3DTestFinished() {}

    virtual bool DrawFrame();
    virtual void PresentFrame(const Rect* theDirty);
    virtual void BeforeInit() {}
    virtual void MainLoop();
    virtual bool LoopStep(bool* updated);
    virtual bool RunUntilUpdate();
    virtual bool CanRestore() { return !mWindowDisabled; }

    // Draws the widget tree on the screen image; true when something was
    // drawn. A program without widgets may draw its own picture here.
    virtual bool DrawScreen();

    // --- strings -----------------------------------------------------------
    std::wstring GetString(const std::string& theId, const std::wstring& theDefault);
    void SetString(const std::string& theId, const std::wstring& theText);
    bool IsScreenSaver() const { return mIsScreenSaver; }

    // --- loop internals ----------------------------------------------------
    void ProcessDeferredDeletes();
    void AccumulateElapsedTime();
    void ResetTimingBase();
    void CheckScreenSaver(uint32_t theNow);
    // What the system says about its screen saver: the timeout in seconds,
    // whether it is enabled and running, and the tick of the last user input
    // (when known). False when nothing is known (the saver is then ignored).
    struct ScreenSaverInfo
    {
        int mTimeoutSeconds = 0;
        bool mActive = false;
        bool mRunning = false;
        bool mHaveLastInput = false;
        uint32_t mLastInputTick = 0;
    };
    virtual bool QueryScreenSaver(ScreenSaverInfo& theInfo);
    void UpdateFrameRate();
    // Redraws the developer overlay picture (or another of its kind) with the text.
    void DrawOverlayText(const std::wstring& theText, std::unique_ptr<DDImage>* theImage = nullptr);
    // The loop's time source; the application owns a system clock until
    // another (not owned) is set.
    void SetLoopClock(MainLoopClock* theClock);
    MainLoopClock* GetLoopClock() const { return mClock; }
    uint32_t Now() { return mClock->Now(); }

    // --- window procedure and queued messages ------------------------------
    // Handles one window message as the window procedure does: answers it
    // at once, or queues it for the main loop. Returns the message result.
    intptr_t WindowProc(const Message& theMessage);
    // Queues a record unless the dropping rules say otherwise; true when queued.
    bool QueueMessage(const Message& theMessage);
    bool HandleQueuedMessage();
    void UpdateFocusState();
    // The window was minimised or restored: automatic mute, redraw, focus.
    void SetMinimizedState(bool isMinimized);
    void ClearKeyStates();
    // Takes and dispatches every pending window message.
    void PumpMessages();

    // --- screen mode and cursors -------------------------------------------
    int InitDisplay();
    void Set3DAcceleration(bool is3D, bool reinit = true);
    bool Is3DAccelerated() override;
    bool Is3DSupported();
    bool Is3DRecommended();
    void SetCursorImage(int theCursorNum, Image* theImage);
    void SetCustomCursors(bool enabled);
    void StartCursorThread();
    void CursorThreadProc();
    // Main thread: draws the software cursor when the cursor thread asked.
    void ServiceCursorRequest();

    // --- loading thread ----------------------------------------------------
    void StartLoadingThread();
    void WaitForLoadingThread();
    bool LoadingThreadRunning() const { return mLoadingStarted && !mLoadingFinished; }

    // --- image services ----------------------------------------------------
    void Remove3DData(MemoryImage* theImage) override;
    bool CopyTextureToPixels(MemoryImage* theImage) override;
    DDImage* CopyImage(Image* theImage);
    DDImage* CopyImageRect(const Rect& theRect, Image* theImage);
    void MirrorImage(Image* theImage);
    void PurgeSharedImages();
    void CopyToClipboard(const std::string& theText);
    std::string GetClipboardText();

    // --- registry ----------------------------------------------------------
    bool RegistryWrite(const std::string& theValueName, uint32_t theType, const uint8_t* theValue, uint32_t theLength);
    bool RegistryWriteString(const std::string& theValueName, const std::string& theString);
    bool RegistryWriteInteger(const std::string& theValueName, int theValue);
    bool RegistryWriteBoolean(const std::string& theValueName, bool theValue);
    bool RegistryRead(const std::string& theValueName, uint32_t* theType, uint8_t* theValue, uint32_t* theLength);
    bool RegistryReadString(const std::string& theValueName, std::string* theString);
    bool RegistryReadInteger(const std::string& theValueName, int* theValue);
    bool RegistryReadBoolean(const std::string& theValueName, bool* theValue);
    void RegistryEraseValue(const std::string& theValueName);
    // The store the registry operations use; the application opens the
    // per-user one on first use unless another (not owned) is set.
    void SetSettingsStore(SettingsStore* theStore);
    SettingsStore* GetSettingsStore();

    // Ends the process with the code: stops the cursor thread first, and
    // leaves without running static destructors when the loading thread is
    // still at work.
    [[noreturn]] void ExitProcess(int theCode);

    // ======================================================================
    // Identity and folders
    uint32_t mStartTick = 0;
    std::string mCompanyName;
    std::string mPublisherFolderName;
    std::string mProdName = "Product";
    std::wstring mTitle = L"VornApp";
    std::string mRegKey;
    std::string mChangeDirTo; // the working folder
    int mPreferredX = -1;
    int mPreferredY = -1;
    int mWidth = 640;
    int mHeight = 480;
    int mColorDepth = 16;
    double mMusicVolume = 0.5;
    double mSfxVolume = 0.5;
    double mDemoMusicVolume = 0;
    double mDemoSfxVolume = 0;
    bool mDemoVolumesSaved = false;
    bool mNoSoundNeeded = false;
    bool mWantMP3 = false;
    bool mCmdLineParsed = false;

    // Single instance
    bool mOnlyAllowOneCopyToRun = true;
    uint32_t mNotifyMessage = 0;
    std::unique_ptr<SingleInstance> mSingleInstance;

    // Owned objects and windows
    WidgetManager* mWidgetManager = nullptr;
    std::thread::id mMainThreadId;
    bool mMainThreadKnown = false;
    Window* mMainWindow = nullptr;
    Window* mInvisWindow = nullptr;
    DDInterface* mDDInterface = nullptr;
    MusicInterface* mMusicInterface = nullptr;
    SoundManager* mSoundManager = nullptr;
    std::map<std::string, std::wstring> mStringTable;
    std::string mProductVersion;
    uint8_t mAdd8BitMaxTable[512];
    SharedImageTable mSharedImages;

    // Run state
    std::atomic<bool> mHiddenForCrash{false};
    std::atomic<bool> mShutdown{false};
    std::atomic<bool> mShutdownRequested{false};
    bool mLeaveLoop = false;
    bool mIsWindowed = true;     // wanted
    bool mIsPhysWindowed = true; // the window that exists
    bool mFullScreenForced = false;
    bool mWindowedAfterFailedFullScreen = false;
    bool mInitialized = false;
    uint32_t mConstructTick = 0;
    bool mIsScreenSaver = false;
    bool mInSystemDialog = false;
    bool mAllowFullScreenFlip = true;
    bool mTabletPC = false;
    bool mVideoOnlyDraw = false;
    bool mSettingsLoaded = false;
    bool mSettingsSaveFailed = false; // the last SaveSettings could not write every value
    bool mRecordingDemo = false; // demo recording and replay hook in here
    bool mPlayingDemo = false;
    std::wstring mDemoPrefix = L"vornapp";
    std::wstring mDemoFileName = L"vornapp.dmo";
    bool m3DChangedThisRun = false;
    bool mTest3D = false;
    bool mAutoSelect3D = false;
    int mMinVidMemory3D = 6;
    int mRecommendedVidMemory3D = 14;
    Ratio mMinAspect{4, 3};
    bool mWidescreenAware = false;
    bool mEnableWindowAspect = false;

    // Timing and drawing
    int mFrameTime = 10; // step length in ms
    double mSpeed = 1.0;
    int mUpdateCount = 0;
    double mBacklog = 0;
    uint32_t mLastTimingTime = 0;
    bool mHaveTimingBase = false;
    int mLoopPhase = 0;
    int mLoopDepth = 0;
    int mConsecutiveUpdates = 0;
    bool mUpdateSinceLastDraw = true;
    bool mDrawing = false;
    bool mLastDrawSkipped = false;
    uint32_t mLastPresentTime = 0;
    std::atomic<uint32_t> mNextPresentTime{0}; // also read by the cursor thread
    int mStepMode = 0; // single stepping: 0 off, 1 one step asked, 2 waiting
    bool mPaused = false;
    bool mVSyncPacing = true;
    bool mWaitForVSync = false;
    int mRefreshRate = 100;
    std::atomic<int> mMsPerRefresh{10}; // also read by the cursor thread
    int mFPS = 60;
    int mSleepCount = 0;
    std::atomic<int> mDrawCount{0};
    int mDrawTime = 0;
    int mScreenBltTime = 0;
    int mFastForwardToUpdateNum = 0;
    bool mFastForwarding = false;
    bool mFastForwardDrawRequest = false;
    bool mMutedForFastForward = false;
    uint32_t mFastForwardDrawTick = 0;
    bool mFastForwardDrawTickSet = false;
    bool mShowFPS = false;  // developer overlay (frame rate, mode 1 mouse position)
    int mShowFPSMode = 0;
    std::unique_ptr<DDImage> mOverlayImage;
    std::unique_ptr<SysFont> mOverlayFont;
    bool mDisplayLost = false;
    bool mScreenSaverSuspended = false;
    int mScreenSaverTimeout = 60000;
    bool mScreenSaverActive = true;
    uint32_t mLastScreenSaverRead = 0;
    bool mScreenSaverReadOnce = false;
    bool mScreenSaverSettingsRead = false;
    uint32_t mLastScreenSaverCheck = 0;
    uint32_t mLastRecoverTime = 0;
    bool mRecoverTried = false;
    int mFPSFrames = 0;
    uint32_t mFPSStart = 0;
    bool mFPSTimerRunning = false;
    bool mFPSRebuild = false;
    struct DeferredDelete
    {
        int mDepth;
        void* mIdentity;
        void (*mDeleter)(void*);
        void* mObject;
    };
    std::vector<DeferredDelete> mDeferredDeletes;

    // Window messages and focus
    std::deque<Message> mMessageQueue;
    bool mActive = true;
    bool mMinimized = false;
    bool mHasFocus = true;
    bool mMinimizedBySize = false;
    bool mWindowDisabled = false;
    bool mMouseIn = false;
    bool mCtrlDown = false;
    bool mAltDown = false;
    bool mAllowMonitorPowersave = true;
    bool mMuteOnLostFocus = true;
    bool mDebugKeysInQueue = false;
    uint32_t mLastTimerTick = 0;
    uint32_t mTimerResumeTick = 0;
    uint32_t mLastInputTime = 0;
    bool mMainLoopRunning = false;
    bool mClosedByUser = false;

    // Screen mode and cursors
    Rect mScreenBounds;
    int mCursorNum = 0;
    Image* mCursorImages[kNumCursors] = {};
    bool mCustomCursorsEnabled = false;
    bool mCursorChanged = false;
    std::atomic<bool> mCursorThreadRunning{false};
    std::thread mCursorThread;
    std::atomic<bool> mCursorMoveRequest{false}; // the cursor thread asks the main thread to draw the cursor
    std::mutex mWindowLock;                      // held while the main window is replaced
    Cursor* mHandCursor = nullptr;
    Cursor* mDraggingCursor = nullptr;
    static constexpr int kNumSystemCursors = 12;
    std::unique_ptr<Cursor> mSystemCursors[kNumSystemCursors]; // made on first use
    std::unique_ptr<Cursor> mPictureCursor; // the colour cursor made of a cursor picture
    Image* mPictureCursorImage = nullptr;
    int mPictureCursorStamp = 0;

    // Loading thread
    bool mLoadingThreadEnabled = true;
    std::atomic<bool> mLoadingStarted{false};
    std::atomic<bool> mLoadingFinished{false};
    bool mHandOverDone = false;
    bool mYieldMainThread = false;
    std::atomic<int> mTasksDone{0}; // counted by the loading thread
    std::atomic<int> mTasksTotal{0};
    std::thread mLoadingThread;

    // Volumes
    int mMuteCount = 0;
    int mAutoMuteCount = 0;

    // Crash report, error-report upload and resources (VornAppBaseCrash.cpp)
    virtual void HideForCrashReport();
    virtual std::string BuildCrashInfoText();
    virtual std::string GetExtraCrashInfo() { return std::string(); }
    virtual void AddCrashReportFields(std::map<std::string, std::string>&) {}
    // Where the crash report goes and which thread is the main one; run by
    // Init once the per-user data folder is known.
    void PrepareCrashReport();
    long mCrashMainThreadId = 0;
    ResourceManager* mResourceManager = nullptr;
    // --- demo recording and replay, command line, developer keys ---------
    // (VornAppBaseDemo.cpp, VornAppBaseCommandLine.cpp, DemoPlayback.cpp,
    // VornAppBaseScreenshots.cpp)
    bool LoadDemo(std::string& theError);
    // The demo file's bytes, checked whole; the stream is ready to replay.
    bool LoadDemoBytes(const uint8_t* theData, size_t theSize, std::string& theError);
    // Writes the demo file while recording; false when it could not be written.
    bool SaveDemo();
    // After a crash while recording: a last no-op event, the file written,
    // recording off.
    bool SaveDemoAfterCrash();
    void WriteDemoEventHeader();
    bool PeekDemoEvent();
    void ReplayDemoEvents();
    // The replay stands at its recorded loading hand-over while this run's
    // loading thread still works.
    bool DemoWaitsForLoadingThread();
    // Whether a file exists (archive entries count); answered from the demo
    // while one plays. Safe on the loading thread.
    bool FileExists(const std::string& thePath);
    // Records the input events of a queued record (before it is handled).
    void RecordDemoInput(const Message& theMessage);
    void RecordDemoCommand(int theCode);
    void RecordDemoEvent(const DemoEvent& theEvent);
    // Records a mouse record's position (kept within the stream's range, so
    // the widgets get what a replay gives them) and its button.
    void RecordDemoMouse(uint32_t theMessage, int& theX, int& theY);
    // The next answer of the stream for a question of this code, asked now;
    // null after the user closed the replay, or when the stream does not
    // answer it (the replay then fails).
    const DemoEvent* TakeDemoAnswer(int theCode);
    // Start-up of a replay: the recorded display mode replaces this machine's.
    void ReadDemoDisplayMode();
    // A replay runs in an empty scratch folder beside the per-user data
    // folder: every file the replay writes lands there, never in the
    // player's own files, and what start-up reads of the per-user data comes
    // from the demo's stream instead of the player's files.
    void UseReplayScratchFolder();
    // A replay's settings store: a copy of the player's, in a file of its
    // own beside theirs, so that nothing the replay does reaches theirs.
    void UseReplaySettingsCopy();
    // The settings start-up read before the command line said "record" or
    // "play" (volumes, mute, window place, cursors, vsync) pass through the
    // stream as one data block right behind the display mode: a replay
    // takes the recorded run's values, not this player's.
    void SyncStartupSettings();
    void RecordDemoDisplayMode();
    // The hand-over of the loading thread as a replay performs it.
    void HandOverLoading();
    // Recording: the hand-over event and, right behind it, the loading
    // thread's file checks in the order it made them.
    void RecordLoadingHandOver();
    // A replay that went out of step: ends it with "Invalid demo file.".
    void FailDemo(const char* theWhy);
    // Shows the replay's failure once, when there is one.
    void ShowDemoFailure();
    bool DemoReplayStopped() const { return mClosedByUser || mDemoFailed; }
    // Recording or replaying once start-up reached the demo (the settings
    // read before it belong to neither).
    bool DemoRecording() const { return mRecordingDemo && mDemoActive; }
    bool DemoReplaying() const { return mPlayingDemo && mDemoActive; }
    void ParseCommandLine(const std::string& theCommandLine);
    virtual void SplitCommandLine(const std::string& theText);
    virtual void HandleCommandLineOption(const std::string& theName, const std::string& theValue);
    bool ScreenSaverFilter(const Message& theMessage, intptr_t& theResult);
    void ShowVideoStats();
    // The playback controls: a typed character while a demo plays.
    void DemoPlaybackChar(int theChar);
    // Runs a playback dialog until it gives a result; the watcher's input
    // reaches it, no update step runs.
    int RunDemoDialog(Dialog* theDialog);
    int ShowMarkerListDialog();
    int ShowJumpToTimeDialog();
    void ToggleDemoSound();
    void JumpToDemoTime(const std::string& theText);
    // Markers still ahead of the update count, as the marker list shows them.
    std::vector<std::wstring> DemoMarkerLines(std::vector<int>* theSteps = nullptr) const;
    // Redraws the demo time picture, or (when presenting) draws it on the screen.
    void DrawDemoTimeOverlay(bool isPresenting);
    bool TakeScreenshot();
    // The screen's pixels as a PNG file; false when there is no screen or
    // the file could not be written.
    bool WriteScreenPicture(const std::string& thePath);
    bool DumpImages();
    // Checkpoints of a replay in a real window (VornAppBaseCheckpoints.cpp,
    // DemoCheckpoints.h): VORN_DEMO_CHECKPOINTS names the list and
    // VORN_CHECKPOINT_DIR the folder of the hand-over files.
    void LoadDemoCheckpoints();
    // After every update step: at a listed step, the frame of that step is
    // drawn whole, shown, written, and the replay waits for the watcher.
    void DemoCheckpointAfterUpdate();
    std::vector<DemoCheckpoint> mDemoCheckpoints;
    size_t mDemoCheckpointIndex = 0;
    std::string mDemoCheckpointFolder;

    Buffer mDemoBuffer; // the event stream
    std::vector<DemoEvent> mDemoEvents; // the loaded stream, checked and decoded
    size_t mDemoEventIndex = 0; // the next event to replay or consume
    int32_t mLastDemoUpdateCnt = 0;
    bool mDemoHasLoadingAnswers = false;
    std::wstring mPlayerDataFolder; // the per-user data folder (demos, screenshots)
    int mDemoLength = 0;
    std::vector<DemoMarker> mDemoMarkerList;
    bool mDemoLoadingComplete = false;
    std::atomic<int> mDemoMouseX{0}; // also read by the cursor thread
    std::atomic<int> mDemoMouseY{0};
    uint32_t mRandSeed = 0;
    bool mDemoActive = false;
    bool mDemoFailed = false;
    bool mDemoFailShown = false;
    bool mShowingDemoFailure = false; // shown even after the shutdown
    std::string mDemoError;
    std::recursive_mutex mDemoLock; // the stream is shared with the loading thread
    std::vector<uint8_t> mDemoLoadingAnswers; // file checks of the loading thread, in its order
    size_t mDemoLoadingAnswerIndex = 0;
    std::unique_ptr<DDImage> mDemoTimeImage;
    uint32_t mDemoTimeDrawn = 0;
    bool mDemoTimeDrawnOnce = false;
    std::string mDemoJumpText; // what the jump dialog shows first
    int mScreenSaverMoves = 0;
    int mScreenSaverMouseX = -1;
    int mScreenSaverMouseY = -1;
    bool mScreenSaverClosing = false;
    bool mDemoDialogOpen = false;
    bool mShiftDown = false; // the live Shift key (the key table holds a replay's keys)
    // --- HTTP results in demos (VornAppBaseHttpDemo.cpp) ---
    void InstallHttpDemoSync();
    void RemoveHttpDemoSync();
    std::unique_ptr<HttpDemoSync> mHttpDemoSync;

protected:
    void FinishUpdate(double thePeriod);
    void HandleDisplayResult(int theResult);
    void FatalDisplayError(int theResult);
    void ApplyNewScreenImage();
    void CreateBuiltInCursors();
    // The Yes/No question about keeping 3-D drawing; true for Yes.
    bool AskKeepHardwareAcceleration(const std::string& theTextId, const std::wstring& theDefault);
    void ShowSystemCursor(SystemCursor theShape);
    // The colour cursor showing the picture (made again when the picture or
    // its pixels changed, which sets theChanged); null when it cannot be made.
    const Cursor* PictureCursor(Image* theImage, bool& theChanged);
    bool WindowFitsDesktop();
    // The system may start its screen saver or power the monitor down only
    // after the loading hand-over, in windowed mode, with monitor power-off
    // allowed (the window system grants or refuses both together).
    void UpdateScreenSaverPermission();

    MainLoopClock* mClock;
    std::unique_ptr<MainLoopClock> mOwnClock;
    SettingsStore* mSettingsStore = nullptr;
    std::unique_ptr<SettingsStore> mOwnSettingsStore;
};

// The application object of the process (null before it is constructed and
// after it is destroyed).
extern VornAppBase* gFrameworkApp;

// A demo path is absolute when its second character is ':' or its third is
// '\' (drive forms), or it starts with a separator.
bool IsAbsoluteDemoPath(const std::wstring& thePath);

// The highest number of the files base name + number + ".dmo" in the folder
// (0 for none); with theDeleteOldest and at least theKeep of them, the
// lowest-numbered one is deleted when it holds a demo.
int FindDemoNumbers(const std::wstring& theFolder, const std::wstring& theBase, int theKeep, bool theDeleteOldest);

// The name of a 3-D texture format code ("A8R8G8B8", ...; "" for none).
std::wstring TextureFormatName(uint32_t theFormat);

// Values from outside the program passed through the demo: recorded while
// recording, replaced by the recorded value while a demo plays, unchanged
// otherwise.
void DemoSyncBuffer(Buffer& theData, VornAppBase* theApp);
void DemoSyncString(std::string& theText, VornAppBase* theApp);
void DemoSyncBool(bool& theValue);

} // namespace Vorn
