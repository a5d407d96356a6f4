// The checkpoint list of a replay in a real window: what it accepts, and a
// clear error for every line it cannot use (names become file names).
#include <gtest/gtest.h>

#include "framework/app/DemoCheckpoints.h"
#include "support/ScratchFolder.h"

namespace
{

using Vorn::DemoCheckpoint;

TEST(DemoCheckpoints, AWellFormedListReadsInOrder)
{
    std::vector<DemoCheckpoint> aList;
    std::string anError;
    // The text mixes CRLF endings, a comment line, a blank line, leading spaces, a tab separator
    // and a trailing space; all of it must be accepted.
    ASSERT_TRUE(Vorn::ParseDemoCheckpoints("# stages\r\n120 load_screen\r\n\n  815\tmain-menu \n2000 Store2\n", aList,
                                           anError))
        << anError;
    // The comment and blank lines yield no entries, so three lines of text give three checkpoints.
    ASSERT_EQ(aList.size(), 3u);
    EXPECT_EQ(aList[0].mUpdate, 120);
    EXPECT_EQ(aList[0].mName, "load_screen");
    EXPECT_EQ(aList[1].mUpdate, 815);
    EXPECT_EQ(aList[1].mName, "main-menu");
    EXPECT_EQ(aList[2].mName, "Store2");
}

TEST(DemoCheckpoints, EveryBadLineIsRefusedWithItsNumber)
{
    struct Case
    {
        const char* mName;
        std::string mText;
        const char* mError;
    };
    const Case aCases[] = {
        {"empty", "\n# nothing\n", "no checkpoints"},
        {"name missing", "10 a\n20\n", "line 2: expected"},
        {"extra field", "10 a b\n", "line 1: expected"},
        {"not a number", "ten a\n", "line 1: expected"},
        {"zero step", "0 a\n", "line 1: the update step must be a positive number"},
        {"huge step", "99999999999 a\n", "line 1: the update step must be a positive number"},
        {"path in the name", "10 ../etc/x\n", "line 1: a name is"},
        {"slash in the name", "10 a/b\n", "line 1: a name is"},
        {"long name", "10 " + std::string(65, 'n') + "\n", "line 1: a name is"},
        {"steps going back", "20 a\n10 b\n", "line 2: the update steps must rise"},
        {"same step twice", "20 a\n20 b\n", "line 2: the update steps must rise"},
        {"name twice", "10 a\n20 a\n", "line 2: the name \"a\" is used twice"},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        std::vector<DemoCheckpoint> aList;
        std::string anError;
        EXPECT_FALSE(Vorn::ParseDemoCheckpoints(aCase.mText, aList, anError));
        // rfind with position 0 only matches at the start, so this checks that the message begins
        // with the expected prefix.
        EXPECT_EQ(anError.rfind(aCase.mError, 0), 0u) << anError;
    }
}

TEST(DemoCheckpoints, AFileThatCannotBeReadIsAnErrorNamingIt)
{
    ScratchFolder aFolder;
    std::vector<DemoCheckpoint> aList;
    std::string anError;
    // Even when the file is missing, the message must carry the file name.
    EXPECT_FALSE(Vorn::ReadDemoCheckpoints(aFolder.Path("missing.steps"), aList, anError));
    EXPECT_NE(anError.find("missing.steps"), std::string::npos);
    aFolder.Write("bad.steps", "10 a\nx\n");
    EXPECT_FALSE(Vorn::ReadDemoCheckpoints(aFolder.Path("bad.steps"), aList, anError));
    EXPECT_NE(anError.find("bad.steps, line 2"), std::string::npos) << anError;
    aFolder.Write("good.steps", "10 a\n");
    EXPECT_TRUE(Vorn::ReadDemoCheckpoints(aFolder.Path("good.steps"), aList, anError));
    // The folder, a slash, the checkpoint name and the suffix are joined into one path.
    EXPECT_EQ(Vorn::DemoCheckpointFile("/tmp/x", aList.at(0).mName, ".ready"), "/tmp/x/a.ready");
}

} // namespace
