// The VORN_SIMD cap on the wide paths: its values, the level a program starts
// with under each, and the one report of an unknown value.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/os/SimdLevel.h"
#include "support/ChildOutput.h"

using namespace Vorn;

namespace
{

SimdLevel Lower(SimdLevel theA, SimdLevel theB)
{
    // Returns the level with the smaller underlying value. For "avx2" this expects Avx2 on a wider
    // processor and the processor's own level on a narrower one.
    return static_cast<int>(theA) < static_cast<int>(theB) ? theA : theB;
}

// Runs this program's SimdLevelChild test with VORN_SIMD set to theValue (or
// unset); its standard output and error, together.
std::string RunChild(const char* theValue)
{
    int anOutput = -1;
    const pid_t aChild = VornTest::ForkWithOutput(1, anOutput);
    if (aChild < 0)
        return "fork failed";
    if (aChild == 0)
    {
        // Standard error goes into the same pipe as standard output, so the report of an unknown
        // value can be counted.
        dup2(1, 2);
        setenv("VORN_TEST_SIMD_CHILD", "1", 1);
        if (theValue != nullptr)
            setenv("VORN_SIMD", theValue, 1);
        else
            unsetenv("VORN_SIMD");
        // The child re-runs this same program with only the child test selected, so the level is
        // worked out afresh under the new variable.
        execl("/proc/self/exe", "child", "--gtest_filter=SimdLevelChild.ReportsItsLevel",
              static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and buffers copied from the
        // parent, and 127 marks the run as failed.
        _exit(127);
    }
    std::string aText = VornTest::ReadToEnd(anOutput);
    int aStatus = 0;
    // A failed wait or a non-zero exit adds a marker, which the caller checks for.
    if (waitpid(aChild, &aStatus, 0) != aChild || !WIFEXITED(aStatus) || WEXITSTATUS(aStatus) != 0)
        aText += "\n(child failed)";
    return aText;
}

size_t Count(const std::string& theText, const std::string& thePart)
{
    size_t aCount = 0;
    // Each search starts one character past the last match, so overlapping matches are counted
    // too.
    for (size_t at = theText.find(thePart); at != std::string::npos; at = theText.find(thePart, at + 1))
        ++aCount;
    return aCount;
}

} // namespace

TEST(SimdLevel, ParsesTheThreeNamesAndNothingElse)
{
    struct Case
    {
        const char* value;
        bool known;
        SimdLevel level;
    };
    // Only the exact lowercase names are known. Other case, a trailing space, other names, an
    // empty string and null are all refused, and the level stays Avx512.
    const Case kCases[] = {
        {"baseline", true, SimdLevel::Baseline}, {"avx2", true, SimdLevel::Avx2},
        {"avx512", true, SimdLevel::Avx512},     {"AVX2", false, SimdLevel::Avx512},
        {"avx2 ", false, SimdLevel::Avx512},     {"sse2", false, SimdLevel::Avx512},
        {"", false, SimdLevel::Avx512},          {nullptr, false, SimdLevel::Avx512},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.value ? c.value : "(null)");
        SimdLevel aLevel = SimdLevel::Avx512; // left alone when unknown
        EXPECT_EQ(ParseSimdLevel(c.value, aLevel), c.known);
        EXPECT_EQ(aLevel, c.level);
        if (c.known)
        {
            // For a known name, SimdLevelName gives back the same text that was parsed.
            EXPECT_STREQ(SimdLevelName(aLevel), c.value);
        }
    }
}

TEST(SimdLevel, SetForTestsCapsButNeverRaisesAboveTheProcessor)
{
    const SimdLevel aProcessor = GetProcessorSimdLevel();
    // The call returns the level that held before, so the test can put it back at the end.
    const SimdLevel aBefore = SetSimdLevelForTests(SimdLevel::Baseline);
    EXPECT_EQ(GetSimdLevel(), SimdLevel::Baseline);
    EXPECT_TRUE(HasSimd(SimdLevel::Baseline));
    EXPECT_FALSE(HasSimd(SimdLevel::Avx2));
    // Asking for Avx512 gives the processor's own level: the setting can lower the level but never
    // raise it past the processor.
    EXPECT_EQ(SetSimdLevelForTests(SimdLevel::Avx512), SimdLevel::Baseline);
    EXPECT_EQ(GetSimdLevel(), aProcessor);
    EXPECT_EQ(HasSimd(SimdLevel::Avx2), aProcessor != SimdLevel::Baseline);
    SetSimdLevelForTests(aBefore);
}

// Run by the test below only.
TEST(SimdLevelChild, ReportsItsLevel)
{
    if (getenv("VORN_TEST_SIMD_CHILD") == nullptr)
        GTEST_SKIP() << "started by SimdLevel.TheVariableCapsTheLevelAProgramStartsWith only";
    // Asked twice: the variable is read and an unknown value reported once.
    const SimdLevel aFirst = GetSimdLevel();
    const SimdLevel aSecond = GetSimdLevel();
    // The leading newline lets the parent find "\nlevel=" even when test output comes before it on
    // the same line.
    std::printf("\nlevel=%s\nsame=%d\n", SimdLevelName(aFirst), aFirst == aSecond);
    std::fflush(stdout);
}

TEST(SimdLevel, TheVariableCapsTheLevelAProgramStartsWith)
{
    const SimdLevel aProcessor = GetProcessorSimdLevel();
    struct Case
    {
        const char* value;
        SimdLevel level;
        bool reported;
    };
    // An unset or empty variable means no cap. "avx512" is capped at the processor's level. The
    // unknown "avx3" leaves the processor's level and must be reported once.
    const Case kCases[] = {
        {nullptr, aProcessor, false},
        {"", aProcessor, false},
        {"baseline", SimdLevel::Baseline, false},
        {"avx2", Lower(aProcessor, SimdLevel::Avx2), false},
        {"avx512", aProcessor, false},
        {"avx3", aProcessor, true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        const std::string aText = RunChild(c.value);
        EXPECT_NE(aText.find(std::string("\nlevel=") + SimdLevelName(c.level) + "\n"), std::string::npos) << aText;
        EXPECT_NE(aText.find("\nsame=1\n"), std::string::npos) << aText;
        // The text VORN_SIMD= must appear exactly once for the unknown value, although the child
        // asks for the level twice, and never for the known ones.
        EXPECT_EQ(Count(aText, "VORN_SIMD="), c.reported ? 1u : 0u) << aText;
        EXPECT_EQ(aText.find("(child failed)"), std::string::npos) << aText;
    }
}
