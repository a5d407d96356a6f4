// The kill trial: a child process plays the game (not a replay, so it writes
// the real players' file and settings store) and is killed with SIGKILL at a
// random moment, most often inside a rewrite of "profiles.xml" or the
// settings store. After each kill both files must be whole (as before or as
// after the interrupted rewrite: they load, and write back the same bytes),
// and the next start of the game, in another child, must load them without
// putting anything aside as ".bad" and leave no temporary file behind once it
// has saved each of them.
//
// The child learns nothing of the trial but the pipes: this program replaces
// mkostemp, fsync and rename with versions that, in a child only, report each
// step of a rewrite of the two files and wait for the go-ahead, so the trial
// can kill the child at that very step. VORN_KILL_TRIALS sets the number of
// kills (20 by default), VORN_KILL_SEED the random seed (logged at the start).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../app/GameRunSupport.h"
#include "KillTrialSupport.h"
#include "ScriptedPlayer.h"
#include "framework/core/Common.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/UserManager.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/match/ChainBoard.h"
#include "game/boards/match/SwapBoard.h"
#include "game/dialogs/GameDialogs.h"
#include "game/minigames/MiniGames.h"
#include "game/scene/SceneServices.h"
#include "game/store/OpeningScreens.h"
#include "game/store/StoreInstall.h"
#include "game/InstallGame.h"
#include "platform/os/Files.h"
#include "platform/os/SettingsStore.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "support/ScratchFolder.h"

// ---------------------------------------------------------------------------
// The child's side: the steps of a rewrite reported on the pipe

namespace
{

namespace Parts = VornTest::KillTrialParts;
using Parts::WritePhase;

// Set in a child only; everywhere else the replaced functions just forward.
std::atomic<bool> gReportWrites{false};
std::mutex gReportLock;

// The temporary files of the watched rewrites now open, by descriptor.
struct OpenRewrite
{
    int mFd = -1;
    std::string mTemporary;
    std::string mTarget;
};
std::vector<OpenRewrite> gOpenRewrites;

void SendToTrial(const std::string& theLine)
{
    std::string aLine = theLine + "\n";
    size_t aSent = 0;
    while (aSent < aLine.size())
    {
        ssize_t n = write(Parts::kTrialReportFd, aLine.data() + aSent, aLine.size() - aSent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(3); // the trial is gone
        aSent += size_t(n);
    }
}

// Reports a step of a rewrite and waits until the trial lets it go on.
void ReportStep(WritePhase thePhase, const OpenRewrite& theRewrite)
{
    std::lock_guard<std::mutex> aLock(gReportLock);
    SendToTrial(std::string(1, Parts::WritePhaseLetter(thePhase)) + " " + theRewrite.mTemporary + " " +
                theRewrite.mTarget);
    char aGo = 0;
    ssize_t n;
    while ((n = read(Parts::kTrialReplyFd, &aGo, 1)) < 0 && errno == EINTR)
    {
    }
    if (n != 1)
        _exit(3);
}

// The rewrites the trial watches: the temporary files of "profiles.xml" and
// of the settings store, "." + name + ".tmp-XXXXXX".
std::string WatchedTarget(const char* theTemporary)
{
    std::string aPath = theTemporary;
    std::string aName = Parts::NameOf(aPath);
    for (const char* aWatched : {"profiles.xml", "settings.reg"})
    {
        std::string aPrefix = std::string(".") + aWatched + ".tmp-";
        if (aName.compare(0, aPrefix.size(), aPrefix) == 0)
            return Parts::FolderOf(aPath) + aWatched;
    }
    return {};
}

OpenRewrite* FindRewrite(int theFd, const char* theTemporary)
{
    for (OpenRewrite& aRewrite : gOpenRewrites)
        if ((theFd >= 0 && aRewrite.mFd == theFd) || (theTemporary != nullptr && aRewrite.mTemporary == theTemporary))
            return &aRewrite;
    return nullptr;
}

template <typename F> F RealFunction(const char* theName)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, theName));
}

} // namespace

extern "C" int mkostemp(char* theTemplate, int theFlags)
{
    static auto aReal = RealFunction<int (*)(char*, int)>("mkostemp");
    int aFd = aReal(theTemplate, theFlags);
    if (aFd >= 0 && gReportWrites)
    {
        std::string aTarget = WatchedTarget(theTemplate);
        if (!aTarget.empty())
        {
            OpenRewrite aRewrite{aFd, theTemplate, aTarget};
            {
                std::lock_guard<std::mutex> aLock(gReportLock);
                gOpenRewrites.push_back(aRewrite);
            }
            ReportStep(WritePhase::Created, aRewrite);
        }
    }
    return aFd;
}

extern "C" int fsync(int theFd)
{
    static auto aReal = RealFunction<int (*)(int)>("fsync");
    if (gReportWrites)
    {
        OpenRewrite aRewrite;
        {
            std::lock_guard<std::mutex> aLock(gReportLock);
            if (OpenRewrite* aFound = FindRewrite(theFd, nullptr))
                aRewrite = *aFound;
        }
        if (aRewrite.mFd >= 0)
            ReportStep(WritePhase::Written, aRewrite);
    }
    return aReal(theFd);
}

extern "C" int rename(const char* theOld, const char* theNew) noexcept
{
    static auto aReal = RealFunction<int (*)(const char*, const char*)>("rename");
    OpenRewrite aRewrite;
    if (gReportWrites)
    {
        std::lock_guard<std::mutex> aLock(gReportLock);
        if (OpenRewrite* aFound = FindRewrite(-1, theOld))
        {
            aRewrite = *aFound;
            gOpenRewrites.erase(gOpenRewrites.begin() + (aFound - gOpenRewrites.data()));
        }
    }
    if (aRewrite.mFd >= 0)
        ReportStep(WritePhase::Renaming, aRewrite);
    int aResult = aReal(theOld, theNew);
    if (aRewrite.mFd >= 0)
        ReportStep(WritePhase::Renamed, aRewrite);
    return aResult;
}

namespace
{

using namespace Vorn;

constexpr const char* kChildTest = "KillTrial.DISABLED_Child";
constexpr int kMaxChildUpdates = 60000; // 10 minutes of game time: a bound, never reached by a sound run
// Update steps a playing child plays before it closes the game (as a player
// who quits), unless VORN_KILL_SPAN says otherwise (0: the whole path). It
// keeps the trial's cost in bounds however long the scripted path is; the
// quit's own rewrites come within it.
constexpr int kDefaultSpan = 3000;

// The game as the program runs it, on a clock that moves with the loop
// (so it runs as fast as the machine allows) and drawing nothing: the trial
// looks at files only. "play": the scripted player plays until it is done;
// "start": the game starts, loads, runs a moment and is closed.
class TrialGameApp : public VornTest::GameDemoApp
{
public:
    TrialGameApp(const std::string& theName, int theSpan) : GameDemoApp(theName, 1024, 768), mSpan(theSpan) {}

    void UpdateFrame() override
    {
        // The loop's clock runs as fast as the machine: the game time stands
        // still while the loading thread works, as if it were quick.
        while (LoadingThreadRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CGameApp::UpdateFrame();
        mStallWatch.Updated();
        SendToTrial("U " + std::to_string(mUpdateCount));
        if (mPlayer)
        {
            mPlayer->Step();
            std::string aStage = mPlayer->Stage();
            if (aStage != mStage)
            {
                mStage = aStage;
                SendToTrial("G " + aStage);
            }
            if (mPlayer->Done() || mPlayer->Failed())
                Close();
        }
        else if (mHandOverDone && ++mStepsAfterLoading >= 50)
            Close();
        if (mUpdateCount >= kMaxChildUpdates || (mPlayer && mSpan > 0 && mUpdateCount >= mSpan))
            Close();
    }
    bool DrawScreen() override { return false; }
    // Nothing is drawn, so no picture is loaded ahead: the pictures the
    // boards ask for load when asked.
    void LoadingThreadProc() override { LoadCredits(); }

    void Close()
    {
        if (!mClosePosted && mMainWindow != nullptr)
            PostMessage(mMainWindow->GetHandle(), VM_CLOSE);
        mClosePosted = true;
    }

    int mSpan;
    std::unique_ptr<VornTest::ScriptedPlayer> mPlayer;
    std::string mStage;
    int mStepsAfterLoading = 0;
    bool mClosePosted = false;
};

// Run by the trial only (it names this test and sets VORN_KILL_CHILD).
TEST(KillTrial, DISABLED_Child)
{
    const char* aMode = getenv("VORN_KILL_CHILD");
    const char* aProduct = getenv("VORN_KILL_PRODUCT");
    ASSERT_TRUE(aMode != nullptr && aProduct != nullptr) << "started by KillTrial.KilledGamesLeaveWholeFiles only";
    const char* aFolder = getenv("VORN_KILL_FOLDER");
    ASSERT_NE(aFolder, nullptr);
    // The per-user folders are the trial's; the empty one this program made
    // at its start goes.
    if (const char* anOwn = getenv("XDG_DATA_HOME"))
        rmdir(Parts::FolderOf(anOwn).c_str());
    setenv("XDG_DATA_HOME", (std::string(aFolder) + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(aFolder) + "/config").c_str(), 1);
    const bool isPlaying = std::string(aMode) == "play";
    ASSERT_TRUE(Platform::SetCurrentFolder(std::string(VORN_BINARY_DIR) + "/content"));
    ResetGameSettings();
    gCredits.clear();
    gReportWrites = true;
    {
        const char* aSpan = getenv("VORN_KILL_SPAN");
        TrialGameApp anApp(aProduct, aSpan != nullptr ? std::atoi(aSpan) : 0);
        InstallGame(anApp);
        anApp.Init();
        ASSERT_TRUE(anApp.mInitialized);
        CUserManager* aUsers = anApp.GetUserManager();
        ASSERT_NE(aUsers, nullptr);
        SendToTrial("L " + std::to_string(aUsers->GetProfileCount()) + " " +
                    std::to_string(!aUsers->GetKeptAsidePath().empty()) + " " +
                    std::to_string(aUsers->IsSaveBlocked()));
        // The window is the one in front, as a player's is.
        if (anApp.mMainWindow != nullptr)
            SimulateWindowEvent(anApp.mMainWindow->GetHandle(), SimulatedWindowEvent::FocusGained);
        if (isPlaying)
            anApp.mPlayer = std::make_unique<VornTest::ScriptedPlayer>(anApp);
        anApp.Start();
        std::string anEnd = "started";
        if (anApp.mPlayer)
            anEnd = anApp.mPlayer->Done()     ? "done"
                    : anApp.mPlayer->Failed() ? "failed at " + anApp.mPlayer->Stage()
                                              : "closed at " + anApp.mPlayer->Stage();
        SendToTrial("F " + anEnd);
    }
    SendToTrial("E");
}

// ---------------------------------------------------------------------------
// The trial's side

enum TargetId
{
    kProfiles = 0,
    kSettings = 1,
    kTargetCount = 2,
};

// What the trial knows of one watched file.
struct Target
{
    std::string mPath;
    std::optional<std::string> mBefore; // the file as it stands (or stood when the rewrite began)
    std::optional<std::string> mAfter;  // the rewrite's bytes, once written
    bool mInRewrite = false;
    WritePhase mLetGo = WritePhase::Created; // the last step the child was let past
    int mRewrites = 0;                       // rewrites begun in this child
};

struct KillPlan
{
    enum Kind
    {
        None,
        AtStep,    // the child stopped at a step of a rewrite
        AtUpdate,  // whatever the child does just after an update step
    } mKind = None;
    TargetId mTarget = kProfiles;
    int mRewrite = 0;
    WritePhase mPhase = WritePhase::Created;
    int mUpdate = 0;

    std::string Describe() const
    {
        if (mKind == AtStep)
            return std::string("at the ") + Parts::WritePhaseName(mPhase) + " step of rewrite " +
                   std::to_string(mRewrite + 1) + " of " + (mTarget == kProfiles ? "profiles.xml" : "settings.reg");
        if (mKind == AtUpdate)
            return "after update step " + std::to_string(mUpdate);
        return "not killed";
    }
};

struct ChildRun
{
    bool mKilled = false;
    bool mEnded = false;     // reported its end
    bool mHung = false;
    int mStatus = 0;
    int mUpdates = 0;
    int mRewrites[kTargetCount] = {0, 0};
    std::string mStage;
    std::string mFinish;
    std::string mLoaded;     // "count aside blocked"
    std::vector<std::string> mFaults;
};

class KillTrial
{
public:
    KillTrial(const ScratchFolder& theRoot, std::string theProduct, int theSpan)
        : mRoot(theRoot), mProduct(std::move(theProduct)), mSpan(theSpan)
    {
    }

    void FreshFolder(int theTrial)
    {
        mFolder = mRoot.Path("trial-" + std::to_string(theTrial));
        std::filesystem::create_directories(mFolder);
        mPlayersInFile = 0;
        mTargets[kProfiles] = Target();
        mTargets[kSettings] = Target();
        mTargets[kProfiles].mPath = mFolder + "/data/" + mProduct + "/profiles.xml";
        mTargets[kSettings].mPath = mFolder + "/config/vorn/settings.reg";
    }
    void DropFolder()
    {
        std::error_code anError;
        std::filesystem::remove_all(mFolder, anError);
    }

    // Runs one child to its end or to the kill the plan asks for. A "start"
    // child is the next start after a kill, checked as it goes.
    ChildRun Run(const std::string& theMode, const KillPlan& thePlan)
    {
        ChildRun aRun;
        Parts::TrialChild aChild;
        for (Target& aTarget : mTargets)
        {
            aTarget.mRewrites = 0;
            aTarget.mInRewrite = false;
            aTarget.mBefore = Parts::ReadBytes(aTarget.mPath);
        }
        const bool isNextStart = theMode == "start";
        std::string aLog = mFolder + "/" + theMode + ".log";
        if (!aChild.Start(kChildTest,
                          {"VORN_KILL_CHILD=" + theMode, "VORN_KILL_PRODUCT=" + mProduct,
                           "VORN_KILL_SPAN=" + std::to_string(mSpan),
                           "VORN_KILL_FOLDER=" + mFolder},
                          aLog))
        {
            aRun.mFaults.push_back("the child could not be started");
            return aRun;
        }
        std::string aLine;
        while (!aRun.mKilled && aChild.ReadLine(aLine))
        {
            const char aKind = aLine.empty() ? '?' : aLine[0];
            const std::string aRest = aLine.size() > 2 ? aLine.substr(2) : std::string();
            if (aKind == 'U')
            {
                aRun.mUpdates = std::atoi(aRest.c_str());
                if (thePlan.mKind == KillPlan::AtUpdate && aRun.mUpdates >= thePlan.mUpdate)
                {
                    aChild.Kill();
                    aRun.mKilled = true;
                }
            }
            else if (aKind == 'G')
                aRun.mStage = aRest;
            else if (aKind == 'F')
                aRun.mFinish = aRest;
            else if (aKind == 'E')
                aRun.mEnded = true;
            else if (aKind == 'L')
            {
                aRun.mLoaded = aRest;
                if (isNextStart)
                    CheckNoBadFiles(aRun, "once the game had loaded");
            }
            else if (std::string("CWRD").find(aKind) != std::string::npos)
                Step(aChild, aRun, thePlan, isNextStart, aKind, aRest);
            else
                aRun.mFaults.push_back("an unknown line from the child: " + aLine);
        }
        aRun.mHung = aChild.TimedOut();
        if (aRun.mHung)
            aChild.Kill();
        aRun.mStatus = aChild.Wait();
        if (aRun.mKilled && !(WIFSIGNALED(aRun.mStatus) && WTERMSIG(aRun.mStatus) == SIGKILL))
            aRun.mFaults.push_back("the child was not ended by the kill");
        if (!aRun.mKilled && !aRun.mHung && !(WIFEXITED(aRun.mStatus) && WEXITSTATUS(aRun.mStatus) == 0 && aRun.mEnded))
            aRun.mFaults.push_back("the child failed (status " + std::to_string(aRun.mStatus) + "), its log:\n" +
                                   Parts::ReadBytes(aLog).value_or("(none)"));
        if (aRun.mHung)
            aRun.mFaults.push_back("the child stopped reporting (hung) at update " + std::to_string(aRun.mUpdates));
        for (int i = 0; i < kTargetCount; i++)
            aRun.mRewrites[i] = mTargets[i].mRewrites;
        return aRun;
    }

    // After a kill: each file is as it was before the interrupted rewrite or
    // as the rewrite made it, loads whole and writes back the same bytes.
    void CheckFilesAfterKill(ChildRun& theRun)
    {
        mPlayersInFile = 0;
        for (int i = 0; i < kTargetCount; i++)
        {
            const Target& aTarget = mTargets[i];
            std::optional<std::string> aNow = Parts::ReadBytes(aTarget.mPath);
            bool anAfterAllowed = aTarget.mInRewrite && aTarget.mLetGo == WritePhase::Renaming && aTarget.mAfter;
            if (aNow != aTarget.mBefore && !(anAfterAllowed && aNow == aTarget.mAfter))
                theRun.mFaults.push_back(aTarget.mPath + " is neither as before (" + Parts::Describe(aTarget.mBefore) +
                                         ") nor as the interrupted rewrite made it: " + Parts::Describe(aNow));
            if (aNow)
                CheckLoadsWhole(theRun, TargetId(i), *aNow);
        }
    }

    // After the next start: no temporary file is left of either file.
    void CheckNoTemporaries(ChildRun& theRun, const std::string& theWhen)
    {
        for (const Target& aTarget : mTargets)
            for (const std::string& aName : Parts::TemporariesOf(aTarget.mPath))
                theRun.mFaults.push_back("a temporary file " + aName + " is left " + theWhen);
    }

    void CheckNoBadFiles(ChildRun& theRun, const std::string& theWhen)
    {
        for (const Target& aTarget : mTargets)
            for (const std::string& aName : Parts::BadFilesIn(Parts::FolderOf(aTarget.mPath)))
                theRun.mFaults.push_back("a file put aside, " + aName + ", " + theWhen);
    }

    // The count of players the last whole profiles file held.
    int mPlayersInFile = 0;
    std::string mFolder;
    Target mTargets[kTargetCount];

private:
    void Step(Parts::TrialChild& theChild, ChildRun& theRun, const KillPlan& thePlan, bool isNextStart,
              char theKind, const std::string& theRest)
    {
        std::istringstream aWords(theRest);
        std::string aTemporary;
        std::string aPath;
        aWords >> aTemporary >> aPath;
        int anId = -1;
        for (int i = 0; i < kTargetCount; i++)
            if (mTargets[i].mPath == aPath)
                anId = i;
        if (anId < 0)
        {
            theRun.mFaults.push_back("a rewrite of an unexpected file: " + aPath);
            theChild.Reply();
            return;
        }
        Target& aTarget = mTargets[anId];
        const WritePhase aPhase = WritePhase(std::string("CWRD").find(theKind));
        int aRewrite = aTarget.mRewrites - 1;
        switch (aPhase)
        {
        case WritePhase::Created:
            aRewrite = aTarget.mRewrites++;
            // The file stands as the last rewrite left it until this one renames.
            if (Parts::ReadBytes(aPath) != aTarget.mBefore)
                theRun.mFaults.push_back(aPath + " changed before its rewrite " + std::to_string(aRewrite + 1) +
                                         " renamed anything");
            aTarget.mAfter.reset();
            aTarget.mInRewrite = true;
            break;
        case WritePhase::Written: aTarget.mAfter = Parts::ReadBytes(aTemporary); break;
        case WritePhase::Renaming: break;
        case WritePhase::Renamed:
            aTarget.mInRewrite = false;
            aTarget.mBefore = Parts::ReadBytes(aPath);
            if (aTarget.mBefore != aTarget.mAfter)
                theRun.mFaults.push_back(aPath + " after its rewrite is not the bytes written");
            // The next start's first save of a file leaves no temporary
            // file of it, whatever an earlier kill left.
            if (isNextStart && aRewrite == 0)
                for (const std::string& aName : Parts::TemporariesOf(aPath))
                    theRun.mFaults.push_back("a temporary file " + aName + " is left after the first save");
            break;
        }
        if (thePlan.mKind == KillPlan::AtStep && thePlan.mTarget == anId && thePlan.mRewrite == aRewrite &&
            thePlan.mPhase == aPhase)
        {
            theChild.Kill();
            theRun.mKilled = true;
            return;
        }
        aTarget.mLetGo = aPhase;
        theChild.Reply();
    }

    // A file loads without a fault, and writing what was loaded gives the
    // same bytes again: nothing of it was lost.
    void CheckLoadsWhole(ChildRun& theRun, TargetId theId, const std::string& theBytes)
    {
        if (theId == kSettings)
        {
            Platform::SettingsStore aStore(mTargets[kSettings].mPath);
            Platform::SettingsResult aResult = aStore.Load();
            if (aResult != Platform::SettingsResult::Ok)
                theRun.mFaults.push_back(std::string("the settings store loads with ") +
                                         Platform::SettingsResultName(aResult));
            else if (aStore.Serialize() != theBytes)
                theRun.mFaults.push_back("the settings store does not load whole");
            return;
        }
        // On a copy: the user manager saves when it goes.
        const std::string aCopy = mFolder + "/copy/";
        std::error_code anError;
        std::filesystem::remove_all(aCopy, anError);
        std::filesystem::create_directories(aCopy);
        std::filesystem::copy_file(mTargets[kProfiles].mPath, aCopy + "profiles.xml");
        {
            CUserManager aUsers(StringToWString(aCopy));
            mPlayersInFile = aUsers.GetProfileCount();
            if (!aUsers.GetKeptAsidePath().empty() || aUsers.IsSaveBlocked())
                theRun.mFaults.push_back("profiles.xml could not be read");
            else if (!aUsers.Save() || Parts::ReadBytes(aCopy + "profiles.xml") != theBytes)
                theRun.mFaults.push_back("profiles.xml does not load whole");
        }
        std::filesystem::remove_all(aCopy, anError);
    }

    const ScratchFolder& mRoot;
    std::string mProduct;
    int mSpan;
};

int EnvironmentNumber(const char* theName, int theDefault)
{
    const char* aValue = getenv(theName);
    return aValue != nullptr && *aValue != 0 ? std::atoi(aValue) : theDefault;
}

std::string Report(const ChildRun& theRun)
{
    std::string aText;
    for (const std::string& aFault : theRun.mFaults)
        aText += "\n  " + aFault;
    return aText;
}

// A kill at a random step of a random rewrite of either file (of one that
// was rewritten at all).
KillPlan StepPlan(std::mt19937_64& theRandom, const int theRewrites[kTargetCount])
{
    KillPlan aPlan;
    aPlan.mKind = KillPlan::AtStep;
    aPlan.mTarget = TargetId(std::uniform_int_distribution<int>(0, 1)(theRandom));
    if (theRewrites[aPlan.mTarget] == 0)
        aPlan.mTarget = TargetId(1 - aPlan.mTarget);
    aPlan.mRewrite = std::uniform_int_distribution<int>(0, std::max(theRewrites[aPlan.mTarget], 1) - 1)(theRandom);
    aPlan.mPhase = WritePhase(std::uniform_int_distribution<int>(0, 3)(theRandom));
    return aPlan;
}

// A start that reported its load found the file's players, put nothing
// aside and may save.
void CheckLoaded(ChildRun& theRun, const std::string& thePlayers)
{
    if (!theRun.mLoaded.empty() && theRun.mLoaded != thePlayers + " 0 0")
        theRun.mFaults.push_back("the next start loaded \"" + theRun.mLoaded + "\" (players, put aside, " +
                                 "saving blocked), not the file's " + thePlayers + " players");
    if (theRun.mLoaded.empty() && !theRun.mKilled)
        theRun.mFaults.push_back("the next start did not report its load");
}

TEST(KillTrial, KilledGamesLeaveWholeFiles)
{
    ScratchFolder aRoot;
    const std::string aContent = std::string(VORN_BINARY_DIR) + "/content";
    ASSERT_TRUE(Platform::FolderExists(aContent + "/fonts")) << "build the content first";
    const int aKills = std::max(EnvironmentNumber("VORN_KILL_TRIALS", 20), 1);
    const uint64_t aSeed = getenv("VORN_KILL_SEED") != nullptr ? std::strtoull(getenv("VORN_KILL_SEED"), nullptr, 10)
                                                               : uint64_t(std::random_device()()) << 16 ^ getpid();
    std::cout << "kill trial: " << aKills << " kills, seed " << aSeed << " (VORN_KILL_SEED=" << aSeed
              << " repeats them)" << std::endl;
    std::mt19937_64 aRandom(aSeed);
    const int aSpan = std::max(EnvironmentNumber("VORN_KILL_SPAN", kDefaultSpan), 0);
    KillTrial aTrial(aRoot, "VornKill" + std::to_string(getpid()), aSpan);

    // A whole run first: how many rewrites of each file and update steps
    // the path takes, so the kills can be spread over it.
    aTrial.FreshFolder(0);
    ChildRun aWhole = aTrial.Run("play", KillPlan());
    ASSERT_TRUE(aWhole.mFaults.empty()) << "the whole run:" << Report(aWhole);
    const std::string aBound = aSpan > 0 ? "closed after " + std::to_string(aSpan) : std::string("no");
    std::cout << "kill trial: the whole run (" << aBound << " update steps at most) took " << aWhole.mUpdates << " update steps, "
              << aWhole.mRewrites[kProfiles] << " rewrites of profiles.xml and " << aWhole.mRewrites[kSettings]
              << " of settings.reg; its player: " << aWhole.mFinish << std::endl;
    ASSERT_GE(aWhole.mRewrites[kProfiles], 2);
    ASSERT_GE(aWhole.mRewrites[kSettings], 2);
    aTrial.DropFolder();

    int aDone = 0;
    int anInside[kTargetCount] = {0, 0};
    int aStartKills = 0;
    int aStartRewrites[kTargetCount] = {0, 0}; // of the last whole next start
    int anAttempts = 0;
    while (aDone < aKills && anAttempts < 2 * aKills + 10)
    {
        const int aNumber = ++anAttempts;
        KillPlan aPlan;
        // Three kills in four stop the child at a step of a rewrite, the rest
        // land wherever the child is just after a random update step.
        if (std::uniform_int_distribution<int>(0, 3)(aRandom) < 3)
        {
            aPlan = StepPlan(aRandom, aWhole.mRewrites);
        }
        else
        {
            aPlan.mKind = KillPlan::AtUpdate;
            aPlan.mUpdate = std::uniform_int_distribution<int>(1, aWhole.mUpdates)(aRandom);
        }
        aTrial.FreshFolder(aNumber);
        ChildRun aPlayed = aTrial.Run("play", aPlan);
        std::ostringstream aLine;
        aLine << "kill trial " << aNumber << ": " << aPlan.Describe();
        if (!aPlayed.mKilled)
        {
            // The run took another course (the loading thread's timing) and
            // ended before that moment: no kill, another plan.
            std::cout << aLine.str() << ": the run ended first" << std::endl;
            EXPECT_TRUE(aPlayed.mFaults.empty()) << aLine.str() << Report(aPlayed);
            aTrial.DropFolder();
            continue;
        }
        aDone++;
        for (int i = 0; i < kTargetCount; i++)
            anInside[i] += aTrial.mTargets[i].mInRewrite;
        aTrial.CheckFilesAfterKill(aPlayed);
        aLine << " (update " << aPlayed.mUpdates << ", " << aPlayed.mStage << "): profiles.xml "
              << Parts::Describe(Parts::ReadBytes(aTrial.mTargets[kProfiles].mPath)) << ", settings.reg "
              << Parts::Describe(Parts::ReadBytes(aTrial.mTargets[kSettings].mPath)) << ", "
              << Parts::TemporariesOf(aTrial.mTargets[kProfiles].mPath).size() +
                     Parts::TemporariesOf(aTrial.mTargets[kSettings].mPath).size()
              << " temporary files";
        std::cout << aLine.str() << std::endl;
        EXPECT_TRUE(aPlayed.mFaults.empty()) << aLine.str() << Report(aPlayed);

        // The next start loads both files as they are, puts nothing aside,
        // and its first save of each leaves no temporary file. One in four
        // is killed in turn at a step of its own rewrites, and the game
        // starts once more.
        if (aStartRewrites[kSettings] > 0 && std::uniform_int_distribution<int>(0, 3)(aRandom) == 0)
        {
            const KillPlan aStartPlan = StepPlan(aRandom, aStartRewrites);
            const std::string aPlayers = std::to_string(aTrial.mPlayersInFile);
            ChildRun aKilledStart = aTrial.Run("start", aStartPlan);
            CheckLoaded(aKilledStart, aPlayers);
            if (aKilledStart.mKilled)
            {
                aStartKills++;
                aTrial.CheckFilesAfterKill(aKilledStart);
            }
            std::cout << "  and the next start " << (aKilledStart.mKilled ? "killed " : "not reached ")
                      << aStartPlan.Describe() << std::endl;
            EXPECT_TRUE(aKilledStart.mFaults.empty())
                << aLine.str() << ", the next start, killed " << aStartPlan.Describe() << ":" << Report(aKilledStart);
        }
        const std::string aPlayers = std::to_string(aTrial.mPlayersInFile);
        ChildRun aNext = aTrial.Run("start", KillPlan());
        CheckLoaded(aNext, aPlayers);
        if (aNext.mRewrites[kProfiles] == 0 || aNext.mRewrites[kSettings] == 0)
            aNext.mFaults.push_back("the next start did not save both files");
        for (int i = 0; i < kTargetCount; i++)
            aStartRewrites[i] = aNext.mRewrites[i];
        aTrial.CheckNoTemporaries(aNext, "after the next start");
        aTrial.CheckNoBadFiles(aNext, "after the next start");
        EXPECT_TRUE(aNext.mFaults.empty()) << aLine.str() << ", the next start:" << Report(aNext);
        if (HasFailure())
        {
            // The failed trial's folder (files and the children's logs) is kept for a look.
            const std::string aKept = std::string(VORN_BINARY_DIR) + "/test-output/kill-trial";
            std::error_code anError;
            std::filesystem::remove_all(aKept, anError);
            std::filesystem::create_directories(aKept, anError);
            std::filesystem::copy(aTrial.mFolder, aKept, std::filesystem::copy_options::recursive, anError);
            std::cout << "kill trial: the failed trial's folder is kept in " << aKept << std::endl;
            break;
        }
        aTrial.DropFolder();
    }
    std::cout << "kill trial: " << aDone << " kills in " << anAttempts << " runs, " << anInside[kProfiles]
              << " inside a rewrite of profiles.xml, " << anInside[kSettings] << " inside one of settings.reg; "
              << aStartKills << " next starts killed in turn" << std::endl;
    EXPECT_EQ(aDone, aKills);
}

} // namespace
