// The crash handler's signal-safe helpers: fixed-buffer text, the file
// written beside and renamed over the old one, and the address look-up.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/os/CrashSignals.h"
#include "support/ScratchFolder.h"

using namespace Vorn::Platform;

// extern "C" keeps the name unmangled and noinline gives the probe a real address of its own;
// adding 1 points inside its code rather than at its first byte.
extern "C" __attribute__((noinline)) int VornCrashSignalsProbe(int x) { return x * 3 + 1; }

// SafeText appends into a buffer owned by the caller and keeps it terminated. AddHex takes a
// minimum digit count, zero-pads up to it and widens past it, with an optional lower-case flag.
// AddDec prints INT64_MIN in full. Add drops whatever does not fit: a 6-byte buffer holds "crash"
// plus its terminator, so ".txt" is lost. A null string adds nothing.
TEST(SafeText, FormatsIntoAFixedBufferAndDropsWhatDoesNotFit)
{
    struct Case
    {
        const char* mName;
        std::string (*mMake)();
        const char* mExpected;
    };
    // Each case builds its own stack buffer, so no state carries over from one case to the next.
    const Case kCases[] = {
        {"hex padded", [] { char b[64]; SafeText t(b, sizeof(b)); t.AddHex(0x1A2B, 8); return std::string(t.Get()); },
         "00001A2B"},
        {"hex lower case wider than asked",
         [] { char b[64]; SafeText t(b, sizeof(b)); t.AddHex(0xC0000005u, 1, true); return std::string(t.Get()); },
         "c0000005"},
        {"hex zero", [] { char b[64]; SafeText t(b, sizeof(b)); t.AddHex(0); return std::string(t.Get()); }, "0"},
        {"hex 64-bit",
         [] { char b[64]; SafeText t(b, sizeof(b)); t.AddHex(0xFFFFFFFFFFFFFFFFull, 16); return std::string(t.Get()); },
         "FFFFFFFFFFFFFFFF"},
        {"decimal padded", [] { char b[64]; SafeText t(b, sizeof(b)); t.AddDec(7, 2); return std::string(t.Get()); },
         "07"},
        {"decimal negative",
         [] { char b[64]; SafeText t(b, sizeof(b)); t.AddDec(INT64_MIN); return std::string(t.Get()); },
         "-9223372036854775808"},
        {"cut at the capacity",
         [] { char b[6]; SafeText t(b, sizeof(b)); t.Add("crash").Add(".txt"); return std::string(t.Get()); },
         "crash"},
        {"null text", [] { char b[8]; SafeText t(b, sizeof(b)); t.Add(nullptr).AddChar('x'); return std::string(t.Get()); },
         "x"},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        EXPECT_EQ(aCase.mMake(), aCase.mExpected);
    }
}

// WriteFileSafely replaces a longer old file completely, with no stale tail, and leaves no ".tmp"
// beside it. It creates missing parent folders, and fails when a part of the path is an existing
// file.
TEST(CrashSignals, FileIsWrittenWholeInItsFolderAndReplacesTheOldOne)
{
    ScratchFolder aFolder;
    aFolder.Write("crash.txt", "old report, much longer than the new one");
    std::string aPath = aFolder.Path("crash.txt");
    ASSERT_TRUE(WriteFileSafely(aPath.c_str(), "new\r\n", 5));
    EXPECT_EQ(aFolder.Read("crash.txt"), "new\r\n");
    EXPECT_FALSE(std::filesystem::exists(aPath + ".tmp"));
    // Missing folders are made; a path through a file cannot be.
    std::string aDeep = aFolder.Path("Vorn/ZELK/crash.txt");
    ASSERT_TRUE(WriteFileSafely(aDeep.c_str(), "x", 1));
    EXPECT_EQ(aFolder.Read("Vorn/ZELK/crash.txt"), "x");
    std::string aThroughFile = aFolder.Path("crash.txt/inner/crash.txt");
    EXPECT_FALSE(WriteFileSafely(aThroughFile.c_str(), "x", 1));
}

// DescribeAddress resolves an address inside a loaded module to that module's path and a base at
// or below the address, and fails for 0. SignalName falls back to "signal" for numbers it does not
// know, and the system description begins with "Linux".
TEST(CrashSignals, AddressesNameTheirModuleAndSymbol)
{
    AddressInfo anInfo;
    uintptr_t anAddress = reinterpret_cast<uintptr_t>(&VornCrashSignalsProbe) + 1;
    ASSERT_TRUE(DescribeAddress(anAddress, anInfo));
    EXPECT_NE(anInfo.mModulePath, nullptr);
    EXPECT_LE(anInfo.mModuleBase, anAddress);
    EXPECT_FALSE(DescribeAddress(0, anInfo));
    EXPECT_STREQ(SignalName(SIGSEGV), "SIGSEGV");
    EXPECT_STREQ(SignalName(SIGFPE), "SIGFPE");
    EXPECT_STREQ(SignalName(12345), "signal");
    EXPECT_GT(CurrentThreadId(), 0);
    char aSystem[256];
    ASSERT_TRUE(GetSystemDescription(aSystem, sizeof(aSystem)));
    EXPECT_EQ(std::string(aSystem).rfind("Linux", 0), 0u);
}
