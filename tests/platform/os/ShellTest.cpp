// Opening links: only http and https, handed over as one argument that no
// shell ever reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/Clock.h"
#include "platform/os/Shell.h"

using namespace Vorn;

namespace
{

TEST(Shell, OnlyWellFormedWebLinksQualify)
{
    struct Case { std::string mLink; bool mOk; };
    // Links must use http or https (the scheme in any case) and have a host, which may be a
    // bracketed address. Shell characters are accepted because the link is passed as one argument.
    // A leading dash, an empty host, spaces, control characters, bytes above ASCII and overly long
    // links are refused.
    const Case cases[] = {
        {"http://example.com", true},
        {"https://example.com/a/b?c=d#e", true},
        {"HTTPS://Example.com", true},
        {"http://user@example.com:8080/x", true},
        {"http://[::1]:80/", true},
        {"http://example.com/$(id);`id`|&", true},   // harmless as one argument
        {"", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-http://example.com", false},
        {"http://", false},
        {"http:///path", false},
        {"http://:80/", false},
        {"http://[]/", false},
        {"http://example.com/a b", false},
        {"http://example.com/\n", false},
        {"http://exa\xC3\xA9mple.com", false},
        {"http://example.com/" + std::string(2100, 'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOpenableLink(c.mLink), c.mOk) << testing::PrintToString(c.mLink);
}

class ShellOpenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the six X characters and creates the folder, so each run gets a folder
        // of its own.
        char folder[] = "/tmp/vorn-shell-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mFolder = folder;
        mScript = mFolder + "/opener";
        mOutput = mFolder + "/args";
        std::ofstream script(mScript);
        // The script writes its argument count and first argument to a .tmp file, then renames it.
        // The output file therefore appears only when complete, and WaitForOutput never reads half
        // of it.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << mOutput << ".tmp' && mv '" << mOutput
               << ".tmp' '" << mOutput << "'\n";
        script.close();
        chmod(mScript.c_str(), 0700);
    }

    void TearDown() override
    {
        // The opener is reset so later tests do not start this script, which is removed next.
        SetLinkOpener("");
        std::filesystem::remove_all(mFolder);
    }

    std::string WaitForOutput()
    {
        // The opener is another process: a busy machine may start it late.
        for (int i = 0; i < 6000; ++i)
        {
            std::ifstream in(mOutput);
            if (in)
            {
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }
            SleepMs(10);
        }
        // After 6000 tries of 10 ms (about 60 s) it gives up; "(nothing)" never equals an expected
        // output, so the test fails with a readable value.
        return "(nothing)";
    }

    std::string mFolder;
    std::string mScript;
    std::string mOutput;
};

TEST_F(ShellOpenTest, TheLinkIsOneArgumentThatNoShellExpands)
{
    SetLinkOpener(mScript);
    // The link holds command substitution, backticks, a semicolon, an ampersand and a pipe; any
    // shell reading it would act on them.
    const std::string link = "http://example.com/$(touch%20x)`id`;echo&a=b|c";
    ASSERT_TRUE(OpenLink(link));
    // "1|" plus the link unchanged means exactly one argument arrived, with nothing split or
    // expanded.
    EXPECT_EQ(WaitForOutput(), "1|" + link);
    // If a shell had expanded $(touch x), the file x would exist in the folder.
    EXPECT_FALSE(std::filesystem::exists(mFolder + "/x"));
}

TEST_F(ShellOpenTest, RefusedLinksStartNothing)
{
    SetLinkOpener(mScript);
    EXPECT_FALSE(OpenLink("file:///etc/passwd"));
    EXPECT_FALSE(OpenLink("http://example.com/a b"));
    // The pause gives a wrongly started opener time to write its output before the check.
    SleepMs(50);
    EXPECT_FALSE(std::filesystem::exists(mOutput));
}

TEST_F(ShellOpenTest, AMissingOpenerFailsAndHeadlessRunsOnlyReport)
{
    SetLinkOpener(mFolder + "/no-such-program");
    EXPECT_FALSE(OpenLink("http://example.com"));
    SetLinkOpener("");
    // The test main runs headless: the link is reported, not opened.
    testing::internal::CaptureStderr();
    // With no opener set, the link is reported on stderr and the call still counts as a success.
    EXPECT_TRUE(OpenLink("https://example.com/help"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[open link] https://example.com/help\n");
}

} // namespace
