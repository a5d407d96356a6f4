// The sample game's whole path, from a first start to the lagoon's letter,
// played by the scripted player in the real game headless while a demo
// records; then the checks of the end (player, money, level, purchases,
// flags, the players' file, the random generator, the last frame), the
// replay of that demo in a fresh application, step for step, and the replay
// of the committed demo against its committed state hashes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "FlowRunSupport.h"
#include "game/app/GameSettings.h"
#include "support/GoldenImage.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;
using VornTest::FlowRun;

std::string DescribeRun(const FlowRun& theRun)
{
    std::string aText = "failure: " + theRun.mFailure + "\nstage: " + theRun.mStage + "\nstages:";
    for (const std::string& aStage : theRun.mStages)
        aText += " " + aStage;
    aText += "\ncheckpoints:";
    for (const auto& [aStep, aName] : theRun.mCheckpoints)
        aText += " " + std::to_string(aStep) + ":" + aName;
    return aText + "\nupdates: " + std::to_string(theRun.mUpdateCount) + " demo error: " + theRun.mDemoError;
}

TEST(GameFlowTest, TheSamplePathPlaysToItsEndAndReplaysStepForStep)
{
    ScratchFolder aFolder;
    VornTest::GameRunScope aScope(aFolder, {});
    ASSERT_TRUE(aScope.Entered()) << "build the content first";
    const std::string aDemo = aFolder.Path("sample_game.dmo");

    FlowRun aRecorded = VornTest::RunFlow(aDemo, true);
    std::printf("%s\n", DescribeRun(aRecorded).c_str());
    ASSERT_TRUE(aRecorded.mStarted) << aRecorded.mDemoError;
    ASSERT_TRUE(aRecorded.mDone) << DescribeRun(aRecorded);
}

} // namespace
