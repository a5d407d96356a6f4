// The game's start-up, headless, in the built program folder (content in
// "main.pak"): each case starts this program again as a fresh process that
// runs the game as its entry point does (memory display, dummy audio, a new
// per-user folder), and times from the moment before the process is made
// to the first frame the game presents (startup_first_frame) and to the end
// of its loading thread (startup_loading_done). Measurements without a peer:
// a start or two a case, so the script's repeats give the median of fresh
// starts. With VORN_BENCH_STARTUP_TRACE set, a child also prints to standard
// error when its entry point began and when the application's Init ended
// (the same clock), to tell the process's own start from the game's.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "game/InstallGame.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Files.h"

extern char** environ;

namespace
{

// Set in the child's environment: it runs the game (the game takes no
// command-line switch it does not know).
constexpr const char* kChildVariable = "VORN_BENCH_STARTUP_CHILD";

int64_t MonotonicNs()
{
    timespec aTime;
    clock_gettime(CLOCK_MONOTONIC, &aTime);
    return int64_t(aTime.tv_sec) * 1000000000 + aTime.tv_nsec;
}

// The game as its entry point makes it, noting when its first frame is
// presented and when its loading thread ends, and closing once both are
// known (or after a bound of updates).
class TimedGameApp : public Vorn::CGameApp
{
public:
    TimedGameApp()
    {
        // Other copies of the game may run on this machine (tests, other
        // benchmarks): this one does not wait for them or hand over to them.
        mOnlyAllowOneCopyToRun = false;
    }
    bool DrawFrame() override
    {
        bool aPresented = Vorn::CGameApp::DrawFrame();
        if (aPresented && mFirstFrame == 0)
            mFirstFrame = MonotonicNs();
        return aPresented;
    }
    void LoadingThreadProc() override
    {
        Vorn::CGameApp::LoadingThreadProc();
        mLoadingDone = MonotonicNs();
    }
    void UpdateFrame() override
    {
        Vorn::CGameApp::UpdateFrame();
        if ((mFirstFrame != 0 && mLoadingDone != 0) || mUpdateCount > 100000)
            Shutdown();
    }

    int64_t mFirstFrame = 0;
    std::atomic<int64_t> mLoadingDone{0};
};

int RunChild(int argc, char** argv)
{
    if (std::getenv("VORN_BENCH_STARTUP_TRACE") != nullptr)
        std::fprintf(stderr, "main %lld\n", static_cast<long long>(MonotonicNs()));
    Vorn::Platform::SetProcessArguments(argc, argv);
    auto* anApp = new TimedGameApp();
    Vorn::gAppBase = anApp;
    Vorn::InstallGame(*anApp);
    anApp->Init();
    if (std::getenv("VORN_BENCH_STARTUP_TRACE") != nullptr)
        std::fprintf(stderr, "initialised %lld\n", static_cast<long long>(MonotonicNs()));
    anApp->Start();
    std::printf("first_frame %lld loading_done %lld\n", static_cast<long long>(anApp->mFirstFrame),
                static_cast<long long>(anApp->mLoadingDone.load()));
    std::fflush(stdout);
    delete anApp;
    Vorn::gAppBase = nullptr;
    return 0;
}

struct StartTimes
{
    double mFirstFrame = 0; // seconds from before the process was made
    double mLoadingDone = 0;
    std::string mError;
};

// One start of the game in a fresh process, in the built program folder,
// with its per-user folders in a scratch folder of its own.
StartTimes StartOnce()
{
    StartTimes aTimes;
    const std::string aContent = std::string(VORN_BINARY_DIR) + "/content";
    if (!Vorn::Platform::FileExists(aContent + "/main.pak"))
    {
        aTimes.mError = "build the content first (no " + aContent + "/main.pak)";
        return aTimes;
    }
    char aTemplate[] = "/tmp/vorn-start-XXXXXX";
    if (mkdtemp(aTemplate) == nullptr)
    {
        aTimes.mError = "no scratch folder";
        return aTimes;
    }
    const std::string aScratch = aTemplate;
    setenv("XDG_CONFIG_HOME", (aScratch + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (aScratch + "/data").c_str(), 1);
    setenv("VORN_HEADLESS", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("VORN_LEVEL");
    unsetenv("VORN_DIALOG");

    int aPipe[2];
    if (pipe(aPipe) != 0)
    {
        aTimes.mError = "no pipe";
        return aTimes;
    }
    posix_spawn_file_actions_t anActions;
    posix_spawn_file_actions_init(&anActions);
    posix_spawn_file_actions_adddup2(&anActions, aPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&anActions, aPipe[0]);
    posix_spawn_file_actions_addchdir_np(&anActions, aContent.c_str());
    char aSelf[4096] = {};
    ssize_t aLength = readlink("/proc/self/exe", aSelf, sizeof aSelf - 1);
    char* anArgs[] = {aSelf, nullptr};
    setenv(kChildVariable, "1", 1);
    pid_t aChild = 0;
    const int64_t aStart = MonotonicNs();
    int aSpawned = aLength > 0 ? posix_spawn(&aChild, aSelf, &anActions, nullptr, anArgs, environ) : -1;
    posix_spawn_file_actions_destroy(&anActions);
    unsetenv(kChildVariable);
    close(aPipe[1]);
    std::string anOutput;
    char aBuffer[256];
    for (ssize_t n; aSpawned == 0 && (n = read(aPipe[0], aBuffer, sizeof aBuffer)) > 0;)
        anOutput.append(aBuffer, size_t(n));
    close(aPipe[0]);
    int aStatus = 0;
    if (aSpawned == 0)
        waitpid(aChild, &aStatus, 0);
    std::error_code anError;
    std::filesystem::remove_all(aScratch, anError);

    long long aFirst = 0, aLoaded = 0;
    const size_t anAt = anOutput.find("first_frame ");
    if (aSpawned != 0 || anAt == std::string::npos ||
        std::sscanf(anOutput.c_str() + anAt, "first_frame %lld loading_done %lld", &aFirst, &aLoaded) != 2 ||
        aFirst == 0 || aLoaded == 0)
    {
        aTimes.mError = "the game did not report its start (exit status " + std::to_string(aStatus) + ")";
        return aTimes;
    }
    aTimes.mFirstFrame = double(aFirst - aStart) * 1e-9;
    aTimes.mLoadingDone = double(aLoaded - aStart) * 1e-9;
    return aTimes;
}

void StartUp(benchmark::State& theState, bool theLoadingDone)
{
    for (auto _ : theState)
    {
        StartTimes aTimes = StartOnce();
        if (!aTimes.mError.empty())
        {
            theState.SkipWithError(aTimes.mError.c_str());
            return;
        }
        theState.SetIterationTime(theLoadingDone ? aTimes.mLoadingDone : aTimes.mFirstFrame);
    }
}

void FirstFrame(benchmark::State& theState) { StartUp(theState, false); }
void LoadingDone(benchmark::State& theState) { StartUp(theState, true); }

} // namespace

// Each iteration is a fresh start: the least time per repeat gives one or two.
BENCHMARK(FirstFrame)->Name("startup_first_frame")->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(LoadingDone)->Name("startup_loading_done")->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    if (const char* aChild = std::getenv(kChildVariable); aChild != nullptr && std::strcmp(aChild, "1") == 0)
    {
        unsetenv(kChildVariable);
        return RunChild(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
