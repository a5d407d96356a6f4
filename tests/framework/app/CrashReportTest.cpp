// The crash report: child processes crashed on purpose (null write, abort,
// division by zero) and their "crash.txt"; the exception table, the
// application lines and the map-file symbols; the crash window; and the
// error-report upload against a local server.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/app/CrashReport.h"
#include "framework/app/CrashWindows.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/core/HTTPTransfer.h"
#include "framework/core/Random.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/os/Clock.h"
#include "platform/os/CrashSignals.h"
#include "platform/os/Files.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "AppTestSupport.h"
#include "support/LocalServer.h"
#include "support/ScratchFolder.h"

using namespace Vorn;

// The functions the children crash in; exported so the stack can name them.
extern "C" {
// Volatile, so every read and write of it stays in the compiled code and the probes cannot be
// folded away.
volatile int gCrashProbeSink = 0;

// Kept out of line so the fault happens in a frame of its own, which the report must name.
__attribute__((noinline)) void VornCrashProbeNullWrite()
{
    // Writing through this null pointer raises SIGSEGV, so the line after the write is never
    // reached.
    volatile int* aNull = nullptr;
    *aNull = gCrashProbeSink;
    gCrashProbeSink = 1;
}

// Called through a pointer, so the call is not moved into a cold part that
// carries no exported name.
void (*volatile gCrashProbeAbortCall)() = std::abort;

__attribute__((noinline)) void VornCrashProbeAbort()
{
    gCrashProbeAbortCall();
    gCrashProbeSink = 2;
}

// Each level holds a 512-byte array, and the call's result is added to aPad[0] afterwards, so it
// stays a real call and every level keeps its frame until the stack runs out.
__attribute__((noinline)) int VornCrashProbeRecurse(int theDepth)
{
    volatile char aPad[512];
    aPad[0] = static_cast<char>(theDepth);
    if (gCrashProbeSink < 0)
        return 0;
    return VornCrashProbeRecurse(theDepth + 1) + aPad[0];
}

__attribute__((noinline)) void VornCrashProbeOverflow() { gCrashProbeSink = VornCrashProbeRecurse(0); }

// The divisor is volatile, so the division happens at run time and traps with SIGFPE.
__attribute__((noinline)) void VornCrashProbeDivide()
{
    volatile int aZero = 0;
    gCrashProbeSink = 7 / aZero;
    gCrashProbeSink = 3;
}
}

namespace
{

// The process id makes the product name this process's own; the version 3.1 and the extra crash
// line are what the report tests look for.
class ProbeApp : public VornAppBase
{
public:
    ProbeApp()
    {
        mProdName = "CrashProbe" + std::to_string(getpid());
        mProductVersion = "3.1";
        mLoadingThreadEnabled = false;
    }
    std::string BuildCrashInfoText() override { return VornAppBase::BuildCrashInfoText() + "Level: reef 3\r\n"; }
    // Added in reverse order; the upload sends them sorted by key, alpha before zeta, and both
    // before the base field prod.
    void AddCrashReportFields(std::map<std::string, std::string>& theFields) override
    {
        theFields["zeta"] = "last";
        theFields["alpha"] = "first";
    }
};

// Gives an empty string when the file cannot be read; the tests treat an empty result as no
// report.
std::string ReadFile(const std::string& thePath)
{
    std::ifstream aFile(thePath, std::ios::binary);
    std::stringstream aText;
    aText << aFile.rdbuf();
    return aText.str();
}

// Runs theBody in a child process with the crash handler installed and
// returns its wait status (-1 when it had to be killed).
int RunChild(const std::string& theFolder, const std::function<void()>& theBody)
{
    // The child installs the crash handler for itself only, so the test process keeps its own
    // signal handling.
    pid_t aChild = fork();
    if (aChild == 0)
    {
        SetCrashReportFolder(theFolder);
        InstallCrashHandler();
        theBody();
        // _exit skips the exit handlers and never returns into the test framework; reaching it
        // means the body did not crash.
        _exit(0);
    }
    // A minute: the report of a crash under the sanitizers on a busy
    // machine takes a while; only a hung child takes longer.
    int aStatus = 0;
    // Polls without blocking, 6000 times at 10 ms each.
    for (int i = 0; i < 6000; i++)
    {
        if (waitpid(aChild, &aStatus, WNOHANG) == aChild)
            return aStatus;
        SleepMs(10);
    }
    // A child still running is killed and reaped, so none is left behind, and -1 tells the caller
    // it hung.
    kill(aChild, SIGKILL);
    waitpid(aChild, &aStatus, 0);
    return -1;
}

int RunCrashingChild(void (*theCrash)(), const std::string& theFolder, bool withApp)
{
    return RunChild(theFolder, [theCrash, withApp] {
        // With an application, the start tick and main thread id feed the Time Loaded and Primary
        // ThreadId lines; without one the report carries no application lines at all.
        if (withApp)
        {
            auto* anApp = new ProbeApp(); // the crash ends the process
            anApp->mStartTick = GetTickCountMs();
            anApp->mCrashMainThreadId = Platform::CurrentThreadId();
        }
        theCrash();
    });
}

} // namespace

TEST(CrashReport, CrashedChildWritesItsReport)
{
#ifdef VORN_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers stop the deliberate faults with their own reports";
#endif
    struct Case
    {
        const char* mName;
        void (*mCrash)();
        int mSignal;
        const char* mExceptionLine;
        const char* mFunction;
        bool mWithApp;
    };
    // For each fault: the signal that must end the child, the text the report must start with, and
    // the function its stack must name; the overflow is reported from the alternate stack.
    const Case kCases[] = {
        {"null write", VornCrashProbeNullWrite, SIGSEGV, "Exception: Access Violation (code 0xc0000005) at address ",
         "VornCrashProbeNullWrite", true},
        {"abort", VornCrashProbeAbort, SIGABRT, "Unknown exception: (code 0x40000015) at address ",
         "VornCrashProbeAbort", true},
        {"stack overflow, reported from the alternate stack", VornCrashProbeOverflow, SIGSEGV,
         "Exception: Stack Overflow (code 0xc00000fd) at address ", "VornCrashProbeRecurse", false},
        {"division by zero", VornCrashProbeDivide, SIGFPE,
         "Exception: Integer Divide by Zero (code 0xc0000094) at address ", "VornCrashProbeDivide", false},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        ScratchFolder aFolder;
        int aStatus = RunCrashingChild(aCase.mCrash, aFolder.Root().string(), aCase.mWithApp);
        ASSERT_NE(aStatus, -1) << "the child hung";
        ASSERT_TRUE(WIFSIGNALED(aStatus)) << aStatus;
        EXPECT_EQ(WTERMSIG(aStatus), aCase.mSignal);

        std::string aReport = ReadFile(aFolder.Path("crash.txt"));
        ASSERT_FALSE(aReport.empty());
        // rfind at position 0 checks only whether the report begins with the expected line.
        EXPECT_EQ(aReport.rfind(aCase.mExceptionLine, 0), 0u) << aReport;
        EXPECT_NE(aReport.find(std::string("Signal: ") + Platform::SignalName(aCase.mSignal)), std::string::npos);
        EXPECT_NE(aReport.find("\r\nModule: "), std::string::npos);
        EXPECT_NE(aReport.find("\r\nLogical Address: 0001:"), std::string::npos);
        EXPECT_NE(aReport.find(aCase.mFunction), std::string::npos) << aReport;
        for (const char* aRegister : {"RAX:", "RIP:", "RSP:", "RBP:", "Flags:"})
            EXPECT_NE(aReport.find(aRegister), std::string::npos) << aRegister;
        EXPECT_NE(aReport.find("\r\nOS Ver: "), std::string::npos);
        // No line may end with a doubled CR.
        EXPECT_EQ(aReport.find("\r\r\n"), std::string::npos);
        // Every line ends with CR LF, and the report with one more.
        for (size_t i = 0; i < aReport.size(); i++)
        {
            if (aReport[i] == '\n')
            {
                ASSERT_TRUE(i > 0 && aReport[i - 1] == '\r') << "bare line feed at " << i;
            }
        }
        // The last line is followed by one empty line.
        EXPECT_EQ(aReport.substr(aReport.size() - 4), "\r\n\r\n");
        if (aCase.mWithApp)
        {
            EXPECT_NE(aReport.find("\r\n\r\nProduct: CrashProbe"), std::string::npos);
            // The crash comes right after the start tick is set, so the load time reads 00:00:0
            // followed by a single seconds digit.
            EXPECT_NE(aReport.find("\r\nVersion: 3.1\r\nTime Loaded: 00:00:0"), std::string::npos);
            EXPECT_NE(aReport.find("\r\nFullscreen: No\r\nPrimary ThreadId: "), std::string::npos);
            // The game's own lines follow the base ones.
            EXPECT_EQ(aReport.substr(aReport.size() - 17), "Level: reef 3\r\n\r\n");
        }
        else
            EXPECT_EQ(aReport.find("Product: "), std::string::npos);
        // No temporary file may be left next to the report.
        EXPECT_FALSE(std::filesystem::exists(aFolder.Path("crash.txt.tmp")));
    }
}

// Four threads fault together: one writes the report, the others wait for
// it to end the process.
void CrashFourThreads()
{
    // The threads spin on this flag, so all four reach the fault at about the same time.
    std::atomic<bool> aGo{false};
    std::vector<std::thread> aThreads;
    for (int i = 0; i < 4; i++)
        aThreads.emplace_back([&aGo] {
            while (!aGo)
            {
            }
            VornCrashProbeNullWrite();
        });
    // The joins never return: the report of the first fault ends the process.
    aGo = true;
    for (std::thread& aThread : aThreads)
        aThread.join();
}

TEST(CrashReport, ThreadsCrashingTogetherGiveOneReport)
{
#ifdef VORN_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers stop the deliberate faults with their own reports";
#endif
    ScratchFolder aFolder;
    int aStatus = RunCrashingChild(CrashFourThreads, aFolder.Root().string(), false);
    ASSERT_NE(aStatus, -1) << "the child hung";
    ASSERT_TRUE(WIFSIGNALED(aStatus));
    EXPECT_EQ(WTERMSIG(aStatus), SIGSEGV);
    std::string aReport = ReadFile(aFolder.Path("crash.txt"));
    EXPECT_EQ(aReport.rfind("Exception: Access Violation", 0), 0u);
    // Searching from offset 1 finds no second "Exception:" header, so only one report was written.
    EXPECT_EQ(aReport.find("Exception:", 1), std::string::npos);
    EXPECT_NE(aReport.find("VornCrashProbeNullWrite"), std::string::npos);
}

TEST(CrashReport, ExceptionNamesFileNamesAndHexDigits)
{
    // An unknown code gives nullptr, not a placeholder text.
    EXPECT_STREQ(GetExceptionName(0xC0000005), "Access Violation");
    EXPECT_STREQ(GetExceptionName(0), "Wait 0");
    EXPECT_STREQ(GetExceptionName(0xC000013A), "Ctrl+C Exit");
    EXPECT_EQ(GetExceptionName(0x12345678), nullptr);

    // Either kind of slash separates folders; a name with none comes back whole.
    EXPECT_EQ(GetFileNamePart("a/b\\c.exe"), "c.exe");
    EXPECT_EQ(GetFileNamePart("a\\b/c.so"), "c.so");
    EXPECT_EQ(GetFileNamePart("plain"), "plain");

    struct Case
    {
        const char* mText;
        bool mValid;
        uint32_t mValue;
    };
    // Upper and lower case digits are accepted, up to eight; an empty text, a non-hex digit, a
    // leading blank and nine digits are all rejected.
    const Case kCases[] = {{"1A2b", true, 0x1A2B}, {"00001A2B", true, 0x1A2B}, {"", false, 0},
                           {"12G4", false, 0},     {" 12", false, 0},         {"123456789", false, 0}};
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mText);
        // 99 is a sentinel; the value is checked only for the texts that parse.
        uint32_t aValue = 99;
        EXPECT_EQ(ParseHexDigits(aCase.mText, aValue), aCase.mValid);
        if (aCase.mValid)
        {
            EXPECT_EQ(aValue, aCase.mValue);
        }
    }
}

TEST(CrashReport, ApplicationLinesCountHoursPastADay)
{
    ProbeApp anApp;
    anApp.mProdName = "Reef";
    anApp.mStartTick = 1000;
    anApp.mIsWindowed = false;
    anApp.mCrashMainThreadId = 0x2A;
    char aBuffer[512];
    Platform::SafeText aText(aBuffer, sizeof(aBuffer));
    // Now is 1000 + 25 × 3600 × 1000 + 61 × 1000 ms, that is 25 h 1 min 1 s after the start; the
    // hours go past 24 instead of wrapping, Fullscreen reads Yes because mIsWindowed is false, and
    // the thread id 0x2A prints as hex 2A.
    FormatCrashAppLines(aText, anApp, 1000 + 25 * 3600 * 1000 + 61 * 1000);
    EXPECT_STREQ(aText.Get(),
                 "Product: Reef\r\nVersion: 3.1\r\nTime Loaded: 25:01:01\r\nFullscreen: Yes\r\nPrimary ThreadId: 2A\r\n");
}

TEST(CrashReport, TheApplicationIsReachableOnlyWhileItLives)
{
    // The pointer is set only while a ProbeApp exists and is null before and after it.
    EXPECT_EQ(gCrashReportApp.load(), nullptr);
    {
        ProbeApp anApp;
        EXPECT_EQ(gCrashReportApp.load(), &anApp);
    }
    EXPECT_EQ(gCrashReportApp.load(), nullptr);
}

TEST(CrashReport, MapFileSymbolsReplaceLogicalAddresses)
{
    // A public symbol line and a line-number block of four entries.
    std::string aMap = " 0001:00001A00       _ZN4Vorn4Fish4SwimEv     00401A00 f   fish.obj\r\n"
                       " 0002:00000010       gOther                   00405010     data.obj\r\n"
                       "Line numbers for .\\obj\\fish.obj(src\\fish.cpp) segment .text\r\n"
                       "    40 0001:00001A20    41 0001:00001A2B    42 0001:00001A40    43 0001:00001A50\r\n";
    // The row of four line entries is pinned to exactly 80 characters.
    ASSERT_EQ(std::string("    40 0001:00001A20    41 0001:00001A2B    42 0001:00001A40    43 0001:00001A50").size(),
              80u);
    struct Case
    {
        const char* mName;
        std::string mReport;
        std::string mExpected;
    };
    const Case kCases[] = {
        {"inside a symbol and a line", "at 0001:00001A2C here",
         "at Vorn::Fish::Swim()+0x2C\r\n    src\\fish.cpp line 41 +0x1 here"},
        {"exactly at the symbol, before any line", "0001:00001A00", "Vorn::Fish::Swim()"},
        {"exactly at a line entry", "0001:00001A20", "Vorn::Fish::Swim()+0x20\r\n    src\\fish.cpp line 40 +0x0"},
        {"before every symbol of the segment", "0001:00000010", "0001:00000010"},
        {"segment without the line's", "0002:00000014", "gOther+0x4"},
        {"not an address", "00Z1:00001A2B 0001:0000", "00Z1:00001A2B 0001:0000"},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        EXPECT_EQ(ApplyMapFileSymbols(aCase.mReport, aMap), aCase.mExpected);
    }
    // A name that itself reads like an address is not looked up again.
    std::string aLoop = " 0001:00000000       0001:00000000            00401000 f   x.obj\r\n";
    // The replacement is not scanned again, so the address-like name stays with +0x4 instead of
    // being resolved a second time.
    EXPECT_EQ(ApplyMapFileSymbols("0001:00000004", aLoop), "0001:00000000+0x4");
}

TEST(CrashReport, CrashWindowOffersCloseAndCopyWithoutAServer)
{
    ScratchFolder aFolder;
    SetCrashReportFolder(aFolder.Root().string());
    // With no server set, the window offers Copy Report and Close Now only.
    gErrorReportServer.clear();
    std::vector<MessageBoxRequest> aBoxes;
    SetMessageBoxSink([&aBoxes](const MessageBoxRequest& theBox) {
        aBoxes.push_back(theBox);
        return aBoxes.size() == 1 ? VID_OK : VID_CANCEL; // "Copy Report", then "Close Now"
    });
    Platform::CrashContext aContext;
    aContext.mSignal = SIGSEGV;
    aContext.mExceptionCode = 0xC0000005;
    // Only the signal and code are set, so the address is zero and the title reads 0000:00000000.
    BuildCrashReport(aContext);
    // Both globals are reset so later tests see no sink and no report folder.
    SetMessageBoxSink(nullptr);
    SetCrashReportFolder("");

    ASSERT_EQ(aBoxes.size(), 2u);
    EXPECT_EQ(aBoxes[0].mCaption, L"Fatal Error!");
    EXPECT_EQ(aBoxes[0].mText.rfind(L"An unexpected error has occured!\r\n\r\nException: Access Violation", 0), 0u);
    EXPECT_NE(aBoxes[0].mText.find(L"[Copy Report] [Close Now]"), std::wstring::npos);
    EXPECT_EQ(aBoxes[0].mText.find(L"Send Report"), std::wstring::npos);
    EXPECT_TRUE(gCrashWindowClose);
    EXPECT_EQ(gCrashTitle, "Exception at 0000:00000000");
    // crash.txt holds the report text followed by one more CR LF.
    EXPECT_EQ(ReadFile(aFolder.Path("crash.txt")), gCrashText + "\r\n");
}

TEST(CrashReport, UploadPostsTheMultipartReport)
{
    // Replies 200 with the body ok to every connection.
    ScriptedServer aServer([](Vorn::Platform::TcpSocket& s) {
        const std::string aReply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        s.SendAll(aReply.data(), aReply.size(), 2000);
    });
    ScratchFolder aFolder;
    // The demo holds NUL bytes, so the uploaded part must carry its bytes exactly as they are.
    aFolder.Write("probe.dmo", std::string("DEMO\0\x01\x02", 7));
    ProbeApp anApp;
    // The server address carries a path, yet the request line checked below uses a fixed script
    // path.
    gErrorReportServer = "http://127.0.0.1:" + std::to_string(aServer.Port()) + "/some/path";
    gCrashTitle = "Exception at 0001:00000010";
    gCrashText = "Exception: Access Violation\r\n";
    gCrashUserText = "";
    gCrashAttach = true;

    struct Case
    {
        const char* mName;
        std::string mAttachment;
        bool mAttach;
        std::string mDemoPart; // "" when there must be none
    };
    const std::string kDemoHead = "Content-Disposition: form-data; name=\"demofile\"; filename=\"zenlit.dmo\"\r\n"
                                  "Content-Type: application/octet-stream\r\n\r\n";
    // A missing attachment still sends the demo part, with an empty body; declining sends no demo
    // part at all; in every case the part's file name is fixed and not taken from the attachment.
    const Case kCases[] = {
        {"with the demo", aFolder.Path("probe.dmo"), true, kDemoHead + std::string("DEMO\0\x01\x02", 7) + "\r\n"},
        {"missing demo file", aFolder.Path("gone.dmo"), true, kDemoHead + "\r\n"},
        {"the player declined the demo", aFolder.Path("probe.dmo"), false, ""},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        gCrashAttachmentPath = ToWideString(aCase.mAttachment);
        EXPECT_EQ(UploadCrashReport(aCase.mAttach), HTTPTransfer::RESULT_DONE);
        std::string aRequest = aServer.Request();
        const std::string aHead = "POST /vantro_error.php HTTP/1.1\r\n"
                                  "Content-Type: multipart/form-data; boundary=---------------------------7d3e1f30eec\r\n"
                                  "User-Agent: Mozilla/4.0 (compatible; zenlit)\r\n"
                                  "Host: 127.0.0.1:" + std::to_string(aServer.Port()) + "\r\nContent-Length: ";
        ASSERT_EQ(aRequest.rfind(aHead, 0), 0u) << aRequest;
        size_t aBodyStart = aRequest.find("\r\n\r\n") + 4;
        // The Content-Length value must equal the number of bytes after the blank line that ends
        // the headers.
        EXPECT_EQ(std::to_string(aRequest.size() - aBodyStart),
                  aRequest.substr(aHead.size(), aRequest.find("\r\n", aHead.size()) - aHead.size()));
        size_t anAlpha = aRequest.find("name=\"alpha\"\r\n\r\nfirst\r\n");
        size_t aZeta = aRequest.find("name=\"zeta\"\r\n\r\nlast\r\n");
        size_t aProd = aRequest.find("name=\"prod\"\r\n\r\n" + anApp.mProdName + "\r\n");
        // The application's own fields come sorted, before the base field prod.
        EXPECT_LT(anAlpha, aZeta);
        EXPECT_LT(aZeta, aProd);
        EXPECT_NE(aRequest.find("name=\"version\"\r\n\r\n3.1\r\n"), std::string::npos);
        EXPECT_NE(aRequest.find("name=\"errortitle\"\r\n\r\nException at 0001:00000010\r\n"), std::string::npos);
        // When present, the demo part is the last one and is followed directly by the closing
        // boundary.
        if (aCase.mDemoPart.empty())
            EXPECT_EQ(aRequest.find("demofile"), std::string::npos);
        else
            EXPECT_NE(aRequest.find(aCase.mDemoPart + "-----------------------------7d3e1f30eec--\r\n"),
                      std::string::npos);
    }
    // Cleared so later tests find no server set.
    gErrorReportServer.clear();
}

TEST(CrashReport, AFailedUploadOffersARetry)
{
    ScriptedServer aServer([](Vorn::Platform::TcpSocket& s) {
        const std::string aReply = "HTTP/1.1 404 Not Found\r\n\r\n";
        s.SendAll(aReply.data(), aReply.size(), 2000);
    });
    ProbeApp anApp;
    // Here the address has no scheme, unlike the upload test's.
    gErrorReportServer = "127.0.0.1:" + std::to_string(aServer.Port());
    gCrashAttach = false;
    std::vector<MessageBoxRequest> aBoxes;
    SetMessageBoxSink([&aBoxes](const MessageBoxRequest& theBox) {
        aBoxes.push_back(theBox);
        // The replies walk the windows in order: send, continue past the details, retry after the
        // first failure, then cancel the second.
        switch (aBoxes.size())
        {
        case 1: return VID_YES;   // "Send Report"
        case 2: return VID_OK;    // "Continue"
        case 3: return VID_RETRY; // the server said 404: again
        default: return VID_CANCEL;
        }
    });
    // ShowCrashWindow runs the whole sequence of windows through the sink.
    ShowCrashWindow();
    SetMessageBoxSink(nullptr);
    gErrorReportServer.clear();

    ASSERT_EQ(aBoxes.size(), 4u);
    EXPECT_NE(aBoxes[0].mText.find(L"[Send Report] [Copy Report] [Close Now]"), std::wstring::npos);
    EXPECT_EQ(aBoxes[1].mCaption, L"Error Details");
    EXPECT_NE(aBoxes[1].mText.find(L"[Continue] [Abort]"), std::wstring::npos);
    // The 404 reply is shown as a connection failure, both times with Retry and Cancel buttons.
    for (size_t i : {2u, 3u})
    {
        EXPECT_EQ(aBoxes[i].mCaption, L"Connection Failed");
        EXPECT_EQ(aBoxes[i].mText, L"Failed to connect to server.");
        EXPECT_EQ(aBoxes[i].mFlags & VMB_TYPEMASK, uint32_t(VMB_RETRYCANCEL));
    }
    // Two connections: the first send and the retry; the cancel makes no third.
    EXPECT_EQ(aServer.Connections(), 2);
    EXPECT_TRUE(gCrashWindowClose);
}

namespace
{

// A program that records a demo and crashes in its update step theCrashStep:
// every step draws a random number, every fifth checks a file, the mouse
// moves at step 7; each step's state is written out as it ends, so the
// states outlive the crash. Replaying, it runs until the stream is used up.
class RecordingCrashApp : public VornAppBase
{
public:
    // The loop runs on the member's manual clock instead of real time, with no loading thread.
    RecordingCrashApp(const std::string& theName, const std::string& theFolder, int theCrashStep)
        : mFolder(theFolder), mCrashStep(theCrashStep)
    {
        SetLoopClock(&mClockSource);
        mProdName = theName;
        mRegKey = theName;
        mProductVersion = "3.1";
        mWidth = 320;
        mHeight = 240;
        mColorDepth = 32;
        mLoadingThreadEnabled = false;
    }

    void UpdateFrame() override
    {
        VornAppBase::UpdateFrame();
        // The stall count restarts at every update.
        mStepsSinceUpdate = 0;
        // Each update records its number, a random draw, on every fifth step whether here.dat
        // exists, and the last mouse position; a replay has to reproduce all of them.
        std::string aLine = "u" + std::to_string(mUpdateCount) + " r" + std::to_string(RandomInt(1000));
        if (mUpdateCount % 5 == 0)
            aLine += FileExists(mFolder + "/here.dat") ? " f1" : " f0";
        aLine += " x" + std::to_string(mWidgetManager->mLastMouseX) + "," + std::to_string(mWidgetManager->mLastMouseY);
        mStates += aLine + "\n";
        if (!mPlayingDemo)
        {
            // While recording, each line is appended to states.txt and the file is closed at once,
            // so the lines written before the crash survive it.
            std::ofstream(mFolder + "/states.txt", std::ios::app) << aLine << "\n";
            // Step 7 moves the mouse to 33,44, so the demo holds a mouse event; the crash step
            // faults, and only while recording.
            if (mUpdateCount == 7)
                SimulateMouseMove(mMainWindow->GetHandle(), 33, 44);
            if (mUpdateCount == mCrashStep)
                VornCrashProbeNullWrite();
        }
    }

    bool TimingStep(bool allowSleep) override
    {
        // The replay has no more steps: the player closes the window.
        bool aResult = VornAppBase::TimingStep(allowSleep);
        // After 2000 timing steps with no update, a close is posted once; after 100000 the
        // application shuts down directly.
        if (++mStepsSinceUpdate > 2000 && !mClosePosted)
        {
            mClosePosted = true;
            PostMessage(mMainWindow->GetHandle(), VM_CLOSE);
        }
        if (mStepsSinceUpdate > 100000 && !mShutdown)
            Shutdown();
        return aResult;
    }

    ManualMainLoopClock mClockSource;
    std::string mFolder;
    int mCrashStep;
    int mStepsSinceUpdate = 0;
    bool mClosePosted = false;
    std::string mStates;
};

// Returns the first file of that name anywhere below theFolder, or "" when none; the iterator
// throws when theFolder does not exist.
std::string FindFile(const std::filesystem::path& theFolder, const std::string& theName)
{
    for (const auto& anEntry : std::filesystem::recursive_directory_iterator(theFolder))
        if (anEntry.path().filename() == theName)
            return anEntry.path().string();
    return "";
}

} // namespace

TEST(CrashReport, ACrashWhileRecordingLeavesADemoThatReplaysUpToIt)
{
#ifdef VORN_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers stop the deliberate faults with their own reports";
#endif
    ScratchFolder aFolder;
    aFolder.Write("here.dat", "x");
    const std::string aName = "CrashDemo" + std::to_string(getpid());
    const std::string aDemo = aFolder.Path("crashed.dmo");
    const int kCrashStep = 23;
    int aStatus = RunChild(aFolder.Root().string(), [&] {
        // XDG_DATA_HOME points into the scratch folder, which is where the test searches for
        // crash.txt afterwards.
        setenv("XDG_DATA_HOME", aFolder.Path("data").c_str(), 1);
        auto* anApp = new RecordingCrashApp(aName, aFolder.Root().string(), kCrashStep); // the crash ends the process
        std::string anUnused;
        // With record set, StartDemoRun loads nothing and returns true, so its error is never
        // read.
        VornTest::StartDemoRun(*anApp, aDemo, true, anUnused);
        // Start runs the loop until the fault at step 23 ends the child.
        anApp->Start();
    });
    ASSERT_NE(aStatus, -1) << "the child hung";
    ASSERT_TRUE(WIFSIGNALED(aStatus)) << aStatus;
    EXPECT_EQ(WTERMSIG(aStatus), SIGSEGV);

    // The report is whole, in the application's data folder.
    std::string aReportPath = FindFile(aFolder.Path("data"), "crash.txt");
    ASSERT_FALSE(aReportPath.empty());
    std::string aReport = ReadFile(aReportPath);
    EXPECT_EQ(aReport.rfind("Exception: Access Violation", 0), 0u) << aReport;
    EXPECT_NE(aReport.find("VornCrashProbeNullWrite"), std::string::npos);
    EXPECT_NE(aReport.find("\r\nProduct: " + aName + "\r\n"), std::string::npos);
    EXPECT_EQ(aReport.substr(aReport.size() - 4), "\r\n\r\n");

    // The demo: its length is the crash's step, its stream ends with the
    // no-op written at the crash.
    ASSERT_TRUE(Platform::FileExists(aDemo));
    std::vector<uint8_t> aBytes;
    ASSERT_TRUE(Platform::ReadWholeFile(aDemo, aBytes));
    DemoFileContents aContents;
    std::string anError;
    ASSERT_TRUE(ParseDemoFile(aBytes.data(), aBytes.size(), "3.1", aContents, anError)) << anError;
    // The demo's length is 23, the step of the crash.
    EXPECT_EQ(aContents.mLength, kCrashStep);
    std::vector<DemoEvent> anEvents;
    std::vector<uint8_t> aLoadingAnswers;
    ASSERT_TRUE(DecodeDemoEvents(aContents.mEvents.data(), aContents.mEvents.size(), aContents.mLength, anEvents,
                                 aLoadingAnswers, anError))
        << anError;
    ASSERT_FALSE(anEvents.empty());
    // The last event is a no-op at step 23, not a mouse event.
    EXPECT_FALSE(anEvents.back().mMouse);
    EXPECT_EQ(anEvents.back().mCode, kDemoNoOp);
    EXPECT_EQ(anEvents.back().mStep, kCrashStep);

    // Replayed, with the checked file gone, it takes the recorded course up
    // to the step of the crash.
    std::string aRecorded = ReadFile(aFolder.Path("states.txt"));
    // states.txt must show the mouse move and a line for step 23, written before the fault.
    ASSERT_NE(aRecorded.find(" x33,44"), std::string::npos) << aRecorded;
    ASSERT_NE(aRecorded.find("u" + std::to_string(kCrashStep) + " "), std::string::npos) << aRecorded;
    // With here.dat gone, the replay's " f1" entries can only come from the demo, not from the
    // disk.
    Platform::DeleteFile(aFolder.Path("here.dat"));
    RecordingCrashApp aReplay(aName, aFolder.Root().string(), kCrashStep);
    ASSERT_TRUE(VornTest::StartDemoRun(aReplay, aDemo, false, anError)) << anError;
    aReplay.Start();
    EXPECT_FALSE(aReplay.mDemoFailed) << aReplay.mDemoError;
    // The replay stops after 23 updates and its states equal the recorded ones line for line.
    EXPECT_EQ(aReplay.mUpdateCount, kCrashStep);
    EXPECT_EQ(aReplay.mStates, aRecorded);
}

TEST(CrashReport, AStreamHeldByAnotherThreadDoesNotHoldUpTheReport)
{
#ifdef VORN_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers stop the deliberate faults with their own reports";
#endif
    struct Case
    {
        const char* mName;
        bool mHeld;
    };
    const Case kCases[] = {{"the stream is free: the demo is saved", false},
                           {"another thread holds the stream: the report goes on without the demo", true}};
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        ScratchFolder aFolder;
        const std::string aDemo = aFolder.Path("held.dmo");
        int aStatus = RunChild(aFolder.Root().string(), [&] {
            auto* anApp = new ProbeApp(); // the crash ends the process
            anApp->mDemoFileName = StringToWString(aDemo);
            anApp->mRecordingDemo = true;
            // Marks a recording as running, so the crash handler tries to save the demo.
            anApp->mDemoActive = true;
            std::atomic<bool> aHeld{false};
            if (aCase.mHeld)
                std::thread([anApp, &aHeld] {
                    anApp->mDemoLock.lock();
                    aHeld = true;
                    for (;;)
                        SleepMs(1000);
                }).detach();
            // The fault waits until the lock is really held, so the held case does not race the
            // thread.
            while (aCase.mHeld && !aHeld)
                SleepMs(1);
            VornCrashProbeNullWrite();
        });
        ASSERT_NE(aStatus, -1) << "the child hung";
        ASSERT_TRUE(WIFSIGNALED(aStatus)) << aStatus;
        EXPECT_EQ(WTERMSIG(aStatus), SIGSEGV);
        // The report is written in both cases; the demo exists only when the lock was free.
        EXPECT_NE(ReadFile(aFolder.Path("crash.txt")).find("VornCrashProbeNullWrite"), std::string::npos);
        EXPECT_EQ(Platform::FileExists(aDemo), !aCase.mHeld);
    }
}
