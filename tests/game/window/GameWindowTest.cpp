// The real program in a real window: the test starts its own X server
// (Xvfb), replays the committed demo of the sample game in the program's SDL
// window, once on the 3-D path (Mesa's llvmpipe through SDL's OpenGL
// renderer) and once in software, and at every checkpoint of the demo's
// ".steps" file grabs the window's client area from the X server. Each grab
// must equal the program's own frame of that update step and the golden
// picture tests/golden/window/<name>_software.png (exactly) or
// <name>_3d.png (within the 3-D tolerance below).
//
// VORN_UPDATE_GOLDEN=1 rewrites the goldens from the grabs (and removes the
// goldens of names the steps file no longer lists). Every grab is also kept
// in build/test-output/window/<path>/<name>.png for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sched.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "framework/app/DemoCheckpoints.h"
#include "support/GoldenImage.h"
#include "support/ScratchFolder.h"

#ifdef VORN_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

const std::string kDemo = std::string(VORN_FIXTURES_DIR) + "/demos/sample_game.dmo";
const std::string kSteps = std::string(VORN_FIXTURES_DIR) + "/demos/sample_game.steps";
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The 3-D path: llvmpipe's filtering and blending differ a little between
// processors (its code is generated for the one it runs on), so a channel may
// be off by up to 8, and one pixel in 200 by more.
constexpr int k3DTolerance = 8;
constexpr double k3DShare = 0.005;
// Bounds against a peer that hangs, far above what a loaded machine needs.
constexpr auto kServerStart = std::chrono::seconds(60);
constexpr auto kCheckpointWait = std::chrono::seconds(300);
constexpr auto kProgramEnd = std::chrono::seconds(60);
// How long a grab that differs from the program's frame is taken again: the
// X server may still be taking the frame in. Once one checkpoint of a run has
// truly differed the run fails anyway, and its later checkpoints wait only
// briefly, so that a broken run ends in reasonable time.
constexpr auto kGrabSettle = std::chrono::seconds(60);
constexpr auto kGrabSettleAfterAFailure = std::chrono::seconds(1);

std::string FindInPath(const std::string& theName)
{
    const char* aPath = std::getenv("PATH");
    std::string aList = aPath != nullptr ? aPath : "/usr/bin:/bin";
    size_t aStart = 0;
    while (aStart <= aList.size())
    {
        size_t anEnd = aList.find(':', aStart);
        if (anEnd == std::string::npos)
            anEnd = aList.size();
        std::string aCandidate = aList.substr(aStart, anEnd - aStart) + "/" + theName;
        if (anEnd > aStart && access(aCandidate.c_str(), X_OK) == 0)
            return aCandidate;
        aStart = anEnd + 1;
    }
    return "";
}

std::string Tail(const std::string& thePath, size_t theBytes = 4000)
{
    std::ifstream anIn(thePath, std::ios::binary);
    std::string aText((std::istreambuf_iterator<char>(anIn)), std::istreambuf_iterator<char>());
    return aText.size() > theBytes ? aText.substr(aText.size() - theBytes) : aText;
}

// Ends a child of this test: SIGTERM, a bounded wait, then SIGKILL. Returns
// its wait status, or -1 when it had to be killed.
int EndChild(pid_t thePid, int theSignal = SIGTERM)
{
    if (thePid <= 0)
        return 0;
    kill(thePid, theSignal);
    Clock::time_point aLimit = Clock::now() + kProgramEnd;
    int aStatus = 0;
    while (Clock::now() < aLimit)
    {
        pid_t aDone = waitpid(thePid, &aStatus, WNOHANG);
        if (aDone == thePid || (aDone < 0 && errno == ECHILD))
            return aStatus;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(thePid, SIGKILL);
    waitpid(thePid, &aStatus, 0);
    return -1;
}

// The environment of a child: this process's, with theChanges set (an empty
// value removes the variable).
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& theChanges)
{
    std::vector<std::string> anEnvironment;
    for (char** anEntry = environ; *anEntry != nullptr; ++anEntry)
    {
        std::string aText = *anEntry;
        std::string aName = aText.substr(0, aText.find('='));
        bool aChanged = std::any_of(theChanges.begin(), theChanges.end(),
                                    [&](const auto& theChange) { return theChange.first == aName; });
        if (!aChanged)
            anEnvironment.push_back(aText);
    }
    for (const auto& [aName, aValue] : theChanges)
        if (!aValue.empty())
            anEnvironment.push_back(aName + "=" + aValue);
    return anEnvironment;
}

std::vector<char*> Pointers(std::vector<std::string>& theTexts)
{
    std::vector<char*> aPointers;
    for (std::string& aText : theTexts)
        aPointers.push_back(aText.data());
    aPointers.push_back(nullptr);
    return aPointers;
}

// Runs theArguments in theFolder with theEnvironment, output to theLog; with
// ownNetwork, in a network namespace of its own where the system allows one,
// so the program's one-copy check (an abstract socket) meets no other copy
// running on the machine.
pid_t StartChild(std::vector<std::string> theArguments, std::vector<std::string> theEnvironment,
                 const std::string& theFolder, const std::string& theLog, bool ownNetwork, int theKeepFd = -1)
{
    std::vector<char*> anArguments = Pointers(theArguments);
    std::vector<char*> anEnvironment = Pointers(theEnvironment);
    pid_t aPid = fork();
    if (aPid != 0)
        return aPid;
    // Only async-signal-safe calls from here to exec.
    if (ownNetwork)
        (void)unshare(CLONE_NEWNET);
    int aLog = open(theLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (aLog >= 0)
    {
        dup2(aLog, 1);
        dup2(aLog, 2);
    }
    int aNull = open("/dev/null", O_RDONLY);
    if (aNull >= 0)
        dup2(aNull, 0);
    for (int aFd = 3; aFd < 1024; aFd++)
        if (aFd != theKeepFd)
            close(aFd);
    if (!theFolder.empty() && chdir(theFolder.c_str()) != 0)
        _exit(126);
    execve(anArguments[0], anArguments.data(), anEnvironment.data());
    _exit(127);
}

void Opaque(std::vector<uint32_t>& thePixels)
{
    for (uint32_t& aPixel : thePixels)
        aPixel |= 0xFF000000;
}

#ifdef VORN_HAVE_X11

// The X server of the suite: Xvfb on the first free display, with a screen
// larger than the window so that the window stands on it as a window.
class XServer
{
public:
    bool Start(const std::string& theXvfb, const std::string& theLog, std::string& theError)
    {
        int aPipe[2];
        if (pipe(aPipe) != 0)
        {
            theError = "pipe failed";
            return false;
        }
        std::vector<std::string> anArguments = {theXvfb,   "-displayfd", std::to_string(aPipe[1]),
                                                "-screen", "0",          "1280x1024x24",
                                                "-nolisten", "tcp",      "-noreset"};
        mPid = StartChild(anArguments, ChildEnvironment({}), "", theLog, false, aPipe[1]);
        close(aPipe[1]);
        std::string aNumber;
        Clock::time_point aLimit = Clock::now() + kServerStart;
        while (aNumber.find('\n') == std::string::npos && Clock::now() < aLimit)
        {
            pollfd aPoll = {aPipe[0], POLLIN, 0};
            if (poll(&aPoll, 1, 100) > 0)
            {
                char aBuffer[32];
                ssize_t aRead = read(aPipe[0], aBuffer, sizeof(aBuffer));
                if (aRead <= 0)
                    break;
                aNumber.append(aBuffer, size_t(aRead));
            }
        }
        close(aPipe[0]);
        if (aNumber.find('\n') == std::string::npos)
        {
            theError = "Xvfb did not start: " + Tail(theLog);
            return false;
        }
        mName = ":" + aNumber.substr(0, aNumber.find('\n'));
        mDisplay = XOpenDisplay(mName.c_str());
        if (mDisplay == nullptr)
        {
            theError = "cannot open the display " + mName;
            return false;
        }
        return true;
    }

    ~XServer()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
        EndChild(mPid);
    }

    // The viewable top-level window of the process thePid (SDL names its
    // process on the window), or 0.
    Window FindWindow(pid_t thePid)
    {
        Atom aPidAtom = XInternAtom(mDisplay, "_NET_WM_PID", True);
        if (aPidAtom == None)
            return 0;
        Window aRoot = 0, aParent = 0;
        Window* aChildren = nullptr;
        unsigned int aCount = 0;
        if (!XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &aRoot, &aParent, &aChildren, &aCount))
            return 0;
        Window aFound = 0;
        for (unsigned int i = 0; i < aCount && aFound == 0; i++)
        {
            Atom aType = None;
            int aFormat = 0;
            unsigned long anItems = 0, aLeft = 0;
            unsigned char* aData = nullptr;
            if (XGetWindowProperty(mDisplay, aChildren[i], aPidAtom, 0, 1, False, XA_CARDINAL, &aType, &aFormat,
                                   &anItems, &aLeft, &aData) == Success &&
                aData != nullptr && anItems == 1 && aFormat == 32 &&
                pid_t(*reinterpret_cast<unsigned long*>(aData)) == thePid)
            {
                XWindowAttributes anAttributes;
                if (XGetWindowAttributes(mDisplay, aChildren[i], &anAttributes) &&
                    anAttributes.map_state == IsViewable)
                    aFound = aChildren[i];
            }
            if (aData != nullptr)
                XFree(aData);
        }
        if (aChildren != nullptr)
            XFree(aChildren);
        return aFound;
    }

    // The window's client area as the X server holds it, 0xFFRRGGBB.
    bool Grab(Window theWindow, int& theWidth, int& theHeight, std::vector<uint32_t>& thePixels)
    {
        XWindowAttributes anAttributes;
        if (!XGetWindowAttributes(mDisplay, theWindow, &anAttributes))
            return false;
        theWidth = anAttributes.width;
        theHeight = anAttributes.height;
        XImage* anImage =
            XGetImage(mDisplay, theWindow, 0, 0, unsigned(theWidth), unsigned(theHeight), AllPlanes, ZPixmap);
        if (anImage == nullptr)
            return false;
        thePixels.resize(size_t(theWidth) * size_t(theHeight));
        for (int y = 0; y < theHeight; y++)
            for (int x = 0; x < theWidth; x++)
            {
                unsigned long aPixel = XGetPixel(anImage, x, y);
                auto aChannel = [&](unsigned long theMask) {
                    if (theMask == 0)
                        return 0u;
                    int aShift = __builtin_ctzl(theMask);
                    unsigned long aMax = theMask >> aShift;
                    return unsigned(((aPixel & theMask) >> aShift) * 255 / aMax);
                };
                thePixels[size_t(y) * size_t(theWidth) + size_t(x)] =
                    0xFF000000u | (aChannel(anImage->red_mask) << 16) | (aChannel(anImage->green_mask) << 8) |
                    aChannel(anImage->blue_mask);
            }
        XDestroyImage(anImage);
        return true;
    }

    const std::string& Name() const { return mName; }

private:
    pid_t mPid = 0;
    std::string mName;
    Display* mDisplay = nullptr;
};

#endif

class GameWindow : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
#ifdef VORN_HAVE_X11
        sXvfb = FindInPath("Xvfb");
        if (sXvfb.empty())
            return;
        sFolder = new ScratchFolder();
        sServer = new XServer();
        if (!sServer->Start(sXvfb, sFolder->Path("xvfb.log"), sServerError))
        {
            delete sServer;
            sServer = nullptr;
        }
#endif
    }
    static void TearDownTestSuite()
    {
#ifdef VORN_HAVE_X11
        delete sServer;
        sServer = nullptr;
#endif
        delete sFolder;
        sFolder = nullptr;
    }

    void SetUp() override
    {
#ifndef VORN_HAVE_X11
        GTEST_SKIP() << "built without libX11 (scripts/install-deps installs it): the real window is not tested";
#else
        if (sXvfb.empty())
            GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it): the real window is not tested";
        ASSERT_NE(sServer, nullptr) << sServerError;
#endif
    }

    // Replays the demo on one drawing path and checks every checkpoint.
    void ReplayAndCompare(const std::string& thePath);

    static inline std::string sXvfb;
    static inline std::string sServerError;
    static inline ScratchFolder* sFolder = nullptr;
#ifdef VORN_HAVE_X11
    static inline XServer* sServer = nullptr;
#endif
};

bool UpdatingGoldens()
{
    const char* aValue = std::getenv("VORN_UPDATE_GOLDEN");
    return aValue != nullptr && *aValue != '\0' && std::strcmp(aValue, "0") != 0;
}

// When the goldens are rewritten, those of names no longer in the list go.
void RemoveUnlistedGoldens(const std::vector<Vorn::DemoCheckpoint>& theCheckpoints, const std::string& thePath)
{
    std::set<std::string> aListed;
    for (const Vorn::DemoCheckpoint& aCheckpoint : theCheckpoints)
        aListed.insert(aCheckpoint.mName + "_" + thePath + ".png");
    std::string aSuffix = "_" + thePath + ".png";
    std::filesystem::path aFolder = std::filesystem::path(VornTest::GoldenPath("window/x")).parent_path();
    std::error_code anError;
    for (const auto& anEntry : std::filesystem::directory_iterator(aFolder, anError))
    {
        std::string aName = anEntry.path().filename().string();
        if (aName.size() > aSuffix.size() && aName.ends_with(aSuffix) && !aListed.count(aName))
            std::filesystem::remove(anEntry.path(), anError);
    }
}

void GameWindow::ReplayAndCompare(const std::string& thePath)
{
#ifdef VORN_HAVE_X11
    std::vector<Vorn::DemoCheckpoint> aCheckpoints;
    std::string anError;
    ASSERT_TRUE(Vorn::ReadDemoCheckpoints(kSteps, aCheckpoints, anError)) << anError;
    ASSERT_TRUE(std::filesystem::exists(kDemo)) << kDemo;
    std::string aProgram = VORN_PROGRAM_PATH;
    std::string aContent = std::string(VORN_BINARY_DIR) + "/content";
    ASSERT_EQ(access(aProgram.c_str(), X_OK), 0) << "the program is not built: " << aProgram;
    ASSERT_TRUE(std::filesystem::exists(aContent + "/main.pak")) << "the program folder is not built: " << aContent;

    bool is3D = thePath == "3d";
    int aTolerance = is3D ? k3DTolerance : 0;
    double aShare = is3D ? k3DShare : 0.0;
    ScratchFolder aRun;
    std::string aHandOver = aRun.Path("checkpoints");
    std::string aLog = aRun.Path("vorn.log");
    std::filesystem::create_directories(aHandOver);
    std::vector<std::string> anEnvironment = ChildEnvironment({
        {"DISPLAY", sServer->Name()},
        {"SDL_VIDEODRIVER", "x11"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"VORN_HEADLESS", ""},
        {"VORN_DISPLAY", ""},
        {"VORN_RENDERER", ""},
        {"VORN_3D", is3D ? "1" : "0"},
        {"VORN_DEBUG_OUTPUT", "1"},
        // A message box would wait for a click nobody makes: its text goes
        // to the log and the answer is given.
        {"VORN_MESSAGEBOX_ANSWERS", "ok"},
        {"VORN_DEMO_CHECKPOINTS", kSteps},
        {"VORN_CHECKPOINT_DIR", aHandOver},
        {"XDG_DATA_HOME", aRun.Path("data")},
        {"XDG_CONFIG_HOME", aRun.Path("config")},
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
    });
    rusage aBefore;
    getrusage(RUSAGE_CHILDREN, &aBefore);
    pid_t aPid = StartChild({aProgram, "-play", "-demofile=" + kDemo}, anEnvironment, aContent, aLog, true);
    ASSERT_GT(aPid, 0);

    Window aWindow = 0;
    bool aRunning = true;
    bool aGrabDiffered = false;
    for (const Vorn::DemoCheckpoint& aCheckpoint : aCheckpoints)
    {
        SCOPED_TRACE(thePath + " " + aCheckpoint.mName + " at update " + std::to_string(aCheckpoint.mUpdate));
        std::string aReady = Vorn::DemoCheckpointFile(aHandOver, aCheckpoint.mName, ".ready");
        Clock::time_point aLimit = Clock::now() + kCheckpointWait;
        bool aBeyondTheEnd = false;
        for (int aTurn = 1; aRunning && !aBeyondTheEnd && !std::filesystem::exists(aReady) && Clock::now() < aLimit;
             aTurn++)
        {
            int aStatus = 0;
            if (waitpid(aPid, &aStatus, WNOHANG) == aPid)
                aRunning = false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The program names a checkpoint its demo never reaches.
            if (aTurn % 100 == 0)
                aBeyondTheEnd = Tail(aLog, 1 << 20).find("Checkpoint " + aCheckpoint.mName + " at update") !=
                                std::string::npos;
        }
        ASSERT_TRUE(std::filesystem::exists(aReady))
            << (aRunning ? "the program did not reach the checkpoint in time" : "the program ended before it")
            << "; its output:\n"
            << Tail(aLog);
        if (aWindow == 0)
            aWindow = sServer->FindWindow(aPid);
        ASSERT_NE(aWindow, Window(0)) << "no window of the program on " << sServer->Name();

        VornTest::PngPicture aFrame;
        ASSERT_TRUE(VornTest::ReadPng(Vorn::DemoCheckpointFile(aHandOver, aCheckpoint.mName, ".frame.png"), aFrame,
                                      &anError))
            << anError;
        Opaque(aFrame.mPixels);
        // The program showed the frame before it said so, but the X server
        // may still be taking it in: a grab that differs is taken again
        // (kGrabSettle) before it counts.
        int aWidth = 0, aHeight = 0;
        std::vector<uint32_t> aGrab;
        testing::AssertionResult aSame = testing::AssertionFailure() << "no grab";
        const Clock::time_point aGrabLimit =
            Clock::now() + (aGrabDiffered ? kGrabSettleAfterAFailure : kGrabSettle);
        do
        {
            ASSERT_TRUE(sServer->Grab(aWindow, aWidth, aHeight, aGrab));
            ASSERT_EQ(aWidth, kWidth);
            ASSERT_EQ(aHeight, kHeight);
            ASSERT_EQ(aFrame.mWidth, kWidth);
            ASSERT_EQ(aFrame.mHeight, kHeight);
            aSame = VornTest::PicturesMatch(kWidth, kHeight, aFrame.mPixels.data(), aGrab.data(), aTolerance, aShare);
            if (aSame)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (Clock::now() < aGrabLimit);
        if (!aSame)
            aGrabDiffered = true;
        VornTest::WritePng(std::string(VORN_BINARY_DIR) + "/test-output/window/" + thePath + "/" + aCheckpoint.mName +
                               ".png",
                           kWidth, kHeight, aGrab.data());
        EXPECT_TRUE(aSame) << "the window against the program's own frame: " << aSame.message();
        EXPECT_TRUE(VornTest::MatchesGolden("window/" + aCheckpoint.mName + "_" + thePath, kWidth, kHeight,
                                            aGrab.data(), aTolerance, aShare));

        std::string aGrabbed = Vorn::DemoCheckpointFile(aHandOver, aCheckpoint.mName, ".grabbed");
        FILE* aFile = std::fopen(aGrabbed.c_str(), "wb");
        ASSERT_NE(aFile, nullptr);
        std::fclose(aFile);
    }

    // The replay may run on to the demo's end: it is ended here.
    EndChild(aPid);
    rusage anAfter;
    getrusage(RUSAGE_CHILDREN, &anAfter);
    double aSeconds = double(anAfter.ru_utime.tv_sec - aBefore.ru_utime.tv_sec + anAfter.ru_stime.tv_sec -
                             aBefore.ru_stime.tv_sec) +
                      double(anAfter.ru_utime.tv_usec - aBefore.ru_utime.tv_usec + anAfter.ru_stime.tv_usec -
                             aBefore.ru_stime.tv_usec) /
                          1e6;
    std::string anOutput = Tail(aLog, 1 << 20);
    EXPECT_EQ(anOutput.find("Invalid demo file."), std::string::npos) << anOutput;
    // The program names the renderer it draws on: the 3-D run must have drawn
    // through one, the software run through none.
    EXPECT_EQ(anOutput.find("3-D drawing on") != std::string::npos, is3D) << Tail(aLog);
    RecordProperty("program_cpu_seconds", std::to_string(aSeconds));
    std::printf("[ window   ] %s: %zu checkpoints, the program used %.1f CPU seconds\n", thePath.c_str(),
                aCheckpoints.size(), aSeconds);
    if (UpdatingGoldens())
        RemoveUnlistedGoldens(aCheckpoints, thePath);
#else
    (void)thePath;
#endif
}

TEST_F(GameWindow, TheSoftwareReplayShowsEachStageExactly) { ReplayAndCompare("software"); }

TEST_F(GameWindow, The3DReplayShowsEachStageWithinItsTolerance) { ReplayAndCompare("3d"); }

} // namespace
