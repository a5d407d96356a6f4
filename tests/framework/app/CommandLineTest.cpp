// The command line: how the text splits into switches, what each switch
// does, numbered demo files, and the error for a switch that does not exist.
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include "framework/app/DemoFile.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Files.h"
#include "platform/window/Window.h"
#include "support/ScratchFolder.h"
#include "AppTestSupport.h"

using namespace Vorn;

namespace
{

// Records every switch that reaches HandleCommandLineOption as [name|value], in order, so the
// tests see how the text was split without any switch taking effect.
class SwitchApp : public VornAppBase
{
public:
    void HandleCommandLineOption(const std::string& theName, const std::string& theValue) override
    {
        mSwitches += "[" + theName + "|" + theValue + "]";
    }
    std::string mSwitches;
};

// Points the per-user data folder at a scratch folder for one test.
class DataFolder
{
public:
    // Stores the current folder and points the data folder at the scratch root with a trailing
    // slash, so a name joined to it reads as a file inside it; the destructor puts the old folder
    // back.
    DataFolder() : mOld(GetAppDataFolder()) { SetAppDataFolder(StringToWString(mScratch.Root().string() + "/")); }
    ~DataFolder() { SetAppDataFolder(mOld); }
    ScratchFolder mScratch;

private:
    std::wstring mOld;
};

void WriteDemo(const ScratchFolder& theFolder, const std::string& theName)
{
    // A demo whose event stream is a single zero byte, enough for the file to count as a demo
    // where the plain text files in these tests do not.
    DemoFileContents aContents;
    aContents.mEvents = {0};
    std::vector<uint8_t> aBytes = BuildDemoFile(aContents);
    theFolder.Write(theName, std::string(aBytes.begin(), aBytes.end()));
}

} // namespace

TEST(CommandLine, TheTextSplitsIntoNamesAndValues)
{
    // Cases worth noting: runs of blanks are skipped; quotes may wrap the value or the whole
    // switch and are removed; a quoted program path with a blank is passed over; an unclosed quote
    // yields no switches at all; in "-changedir=/a=b" only the first '=' splits and the later one
    // is dropped, giving "/ab"; a bare "=x" gives nothing.
    const struct
    {
        const char* mLine;
        const char* mSwitches;
    } kCases[] = {
        {"vorn", ""},
        {"vorn -play", "[-play|]"},
        {"vorn -recnum=3 -play", "[-recnum|3][-play|]"},
        {"vorn  -record   -demofile=a.dmo ", "[-record|][-demofile|a.dmo]"},
        {"vorn -demofile=\"my demo.dmo\"", "[-demofile|my demo.dmo]"},
        {"vorn \"-demofile=my demo.dmo\" -play", "[-demofile|my demo.dmo][-play|]"},
        {"\"/opt/my game/vorn\" -screensaver", "[-screensaver|]"},
        {"\"/opt/my game/vorn -play", ""},
        {"vorn -changedir=/a=b", "[-changedir|/ab]"},
        {"vorn =x", ""},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mLine);
        SwitchApp anApp;
        anApp.ParseCommandLine(aCase.mLine);
        EXPECT_EQ(anApp.mSwitches, aCase.mSwitches);
        // The parse is marked done even when the line holds no switch.
        EXPECT_TRUE(anApp.mCmdLineParsed);
    }
    // The program's arguments become such a text, quoted where they hold blanks.
    EXPECT_EQ(Platform::JoinCommandLine({"/opt/my game/vorn", "-demofile=a b.dmo", "-play"}),
              "\"/opt/my game/vorn\" \"-demofile=a b.dmo\" -play");
}

TEST(CommandLine, EachSwitchSetsItsMode)
{
    // Relative demo names are joined to the scratch data folder, so the expected paths below are
    // built from it.
    DataFolder aData;
    std::wstring aFolder = GetAppDataFolder();
    // -play or -record alone use the default name with no folder; with both, playing wins; a
    // relative -demofile gains the data folder, while an absolute one or one starting "C:" is kept
    // as given, and -demofile alone sets neither mode; -recnum and -playnum without a number, in
    // the empty folder, give vornapp1 and vornapp0.
    const struct
    {
        const char* mLine;
        bool mRecording;
        bool mPlaying;
        std::wstring mDemoFile;
    } kCases[] = {
        {"vorn -play", false, true, L"vornapp.dmo"},
        {"vorn -record", true, false, L"vornapp.dmo"},
        {"vorn -record -play", false, true, L"vornapp.dmo"},
        {"vorn -demofile=run.dmo -record", true, false, aFolder + L"run.dmo"},
        {"vorn -demofile=/tmp/run.dmo -play", false, true, L"/tmp/run.dmo"},
        {"vorn -demofile=C:run.dmo", false, false, L"C:run.dmo"},
        {"vorn -recnum", true, false, aFolder + L"vornapp1.dmo"},
        {"vorn -playnum", false, true, aFolder + L"vornapp0.dmo"},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mLine);
        VornAppBase anApp;
        anApp.ParseCommandLine(aCase.mLine);
        EXPECT_EQ(anApp.mRecordingDemo, aCase.mRecording);
        EXPECT_EQ(anApp.mPlayingDemo, aCase.mPlaying);
        EXPECT_EQ(anApp.mDemoFileName, aCase.mDemoFile);
    }
    VornAppBase anApp;
    // Both switches in one line: one sets the screensaver flag, the other stores its value as the
    // folder to change to.
    anApp.ParseCommandLine("vorn -screensaver -changedir=/some/folder");
    EXPECT_TRUE(anApp.mIsScreenSaver);
    EXPECT_EQ(anApp.mChangeDirTo, "/some/folder");
}

TEST(CommandLine, NumberedDemosAreCountedAndTheOldestDemoMakesRoom)
{
    DataFolder aData;
    const ScratchFolder& aFolder = aData.mScratch;
    for (const char* aName : {"vornapp1.dmo", "vornapp2.dmo", "vornapp3.dmo"})
        WriteDemo(aFolder, aName);
    // Names that only look numbered, and a file that is no demo.
    aFolder.Write("vornapp9abc.dmo", "not a demo");
    aFolder.Write("vornapp-4.dmo", "not a demo");
    aFolder.Write("other7.dmo", "not a demo");

    VornAppBase aRecorder;
    // With three numbered demos and -recnum=3, the new recording takes number 4 and vornapp1, the
    // lowest, is deleted; the look-alike names are neither counted nor deleted.
    aRecorder.ParseCommandLine("vorn -recnum=3");
    EXPECT_TRUE(aRecorder.mRecordingDemo);
    EXPECT_EQ(aRecorder.mDemoFileName, GetAppDataFolder() + L"vornapp4.dmo");
    EXPECT_FALSE(Platform::FileExists(aFolder.Path("vornapp1.dmo")));
    EXPECT_TRUE(Platform::FileExists(aFolder.Path("vornapp2.dmo")));
    EXPECT_TRUE(Platform::FileExists(aFolder.Path("vornapp9abc.dmo")));

    VornAppBase aPlayer;
    // -playnum=2 names vornapp2.dmo in the data folder.
    aPlayer.ParseCommandLine("vorn -playnum=2");
    EXPECT_TRUE(aPlayer.mPlayingDemo);
    EXPECT_EQ(aPlayer.mDemoFileName, GetAppDataFolder() + L"vornapp2.dmo");

    // The lowest number is deleted only when it holds a demo.
    aFolder.Write("vornapp0.dmo", "player notes");
    // vornapp0 holds plain text, so it survives, and with vornapp2 and vornapp3 as the demos the
    // call returns 3; a prefix that matches no file gives 0.
    EXPECT_EQ(FindDemoNumbers(GetAppDataFolder(), L"vornapp", 2, true), 3);
    EXPECT_TRUE(Platform::FileExists(aFolder.Path("vornapp0.dmo")));
    EXPECT_EQ(FindDemoNumbers(GetAppDataFolder(), L"nothing", 2, true), 0);
}

TEST(CommandLineDeathTest, AnUnknownSwitchEndsTheProgramWithItsName)
{
    // The threadsafe style re-runs the test binary for the child instead of forking the current
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The program prints the switch's name and exits with status 0, not with a failure code.
    EXPECT_EXIT(
        {
            VornAppBase anApp;
            anApp.ParseCommandLine("vorn -play -foo=1");
        },
        ::testing::ExitedWithCode(0), "Invalid command line parameter: -foo");
}

// Positions are packed as x in the low 16 bits and y in the high 16; the first case changes
// position three times and repeats one, the second changes it four times, and only the second
// closes; activation ends the program when lost, not when gained.
TEST(ScreenSaverMode, TheFirstRealInputEndsTheProgram)
{
    const struct
    {
        const char* mName;
        std::vector<Message> mMessages; // window filled in below
        bool mCloses;
    } kCases[] = {
        {"three small movements are ignored",
         {{0, VM_MOUSEMOVE, 0, 10 | 10 << 16}, {0, VM_MOUSEMOVE, 0, 11 | 10 << 16}, {0, VM_MOUSEMOVE, 0, 12 | 10 << 16},
          {0, VM_MOUSEMOVE, 0, 12 | 11 << 16}, {0, VM_MOUSEMOVE, 0, 12 | 11 << 16}},
         false},
        {"the fourth ends it",
         {{0, VM_MOUSEMOVE, 0, 10 | 10 << 16}, {0, VM_MOUSEMOVE, 0, 11 | 10 << 16}, {0, VM_MOUSEMOVE, 0, 12 | 10 << 16},
          {0, VM_MOUSEMOVE, 0, 13 | 10 << 16}, {0, VM_MOUSEMOVE, 0, 14 | 10 << 16}},
         true},
        {"a key", {{0, VM_KEYDOWN, 'A', 0}}, true},
        {"a button", {{0, VM_RBUTTONDOWN, 0, 0}}, true},
        {"losing the activation", {{0, VM_ACTIVATEAPP, 0, 0}}, true},
        {"gaining it", {{0, VM_ACTIVATEAPP, 1, 0}}, false},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        VornAppBase anApp;
        // The product name carries the process id, so it belongs to this process alone.
        anApp.mProdName = "VornSaver" + std::to_string(getpid());
        anApp.mWidth = 64;
        anApp.mHeight = 48;
        anApp.ParseCommandLine("vorn -screensaver");
        anApp.Init();
        // Screensaver mode turns off the one-copy rule.
        EXPECT_FALSE(anApp.mOnlyAllowOneCopyToRun);
        for (Message aMessage : aCase.mMessages)
        {
            // The window handle exists only after Init, so each message receives it here.
            aMessage.mWindow = anApp.mMainWindow->GetHandle();
            anApp.WindowProc(aMessage);
        }
        EXPECT_EQ(anApp.mScreenSaverClosing, aCase.mCloses);
        // Each case shuts its application down before the next one is built.
        anApp.Shutdown();
    }
}

TEST(CommandLineDeathTest, CrashFaultsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#ifdef VORN_TEST_SANITIZED
    // Under a sanitizer the process exits with 1 and a report naming SEGV; otherwise it dies of
    // SIGSEGV and no output is checked; either way the fault comes during parsing, with no Init
    // called.
    const auto aFault = ::testing::ExitedWithCode(1); // the sanitizer reports the fault and exits
    const char* aReport = "SEGV";
#else
    const auto aFault = ::testing::KilledBySignal(SIGSEGV);
    const char* aReport = "";
#endif
    EXPECT_EXIT(
        {
            VornAppBase anApp;
            anApp.ParseCommandLine("vorn -crash -play");
        },
        aFault, aReport);
}
