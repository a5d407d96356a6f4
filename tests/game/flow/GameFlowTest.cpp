// The sample game's whole path, from a first start to the lagoon's letter,
// played by the scripted player in the real game headless while a demo
// records; then the checks of the end (player, money, level, purchases,
// flags, the players' file, the random generator, the last frame), the
// replay of that demo in a fresh application, step for step, and the replay
// of the committed demo against its committed state hashes.
//
// VORN_REMAKE_SAMPLE_DEMO=<folder> makes the recording test write the demo,
// its checkpoints and its state hashes into that folder as sample_game.dmo,
// sample_game.steps and sample_game.hashes (scripts/remake-sample-demo).
// To see where a replay parts: VORN_FLOW_STATES=<tag> prints every update's
// state line (the hashed text) to standard error, VORN_FLOW_TRACE=1 the
// scripted player's clicks.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FlowRunSupport.h"
#include "support/GoldenImage.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;
using VornTest::FlowRun;

// The checkpoints of the path, in the order a player meets them.
const char* const kCheckpoints[] = {"load_screen",        "main_menu",         "store_tutorial",
                                    "swap_level",         "swap_result",       "store_central_table",
                                    "chain_level",        "competition_result", "minigame_contours",
                                    "ho_scene",           "ho_result",         "minigame_move_fish",
                                    "letter",             "store_end"};

// The money at the path's end: "new_payer_money" 250, the aquarium's second
// variant -200, the swap tutorial's 100 and its gold medal's 50 in relaxed
// play (0.8 of them: 120), the central table's first variant -120, the chain
// level's 150 (relaxed: 120), and two pearls the visitors pay at the central
// table while the player is in the store (the contour game is played there).
constexpr int kEndMoney = 172;
// A level each: the swap tutorial won, the chain race won, the scene won, the
// letter's second button.
constexpr int kEndLevel = 4;

const std::string kCommittedDemo = std::string(VORN_FIXTURES_DIR) + "/demos/sample_game";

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

// What every run of the path must end with, recorded or replayed.
void ExpectPathEnd(const FlowRun& theRun)
{
    EXPECT_NE(theRun.mBoardKind.find("CStoreBoard"), std::string::npos) << theRun.mBoardKind;
    EXPECT_EQ(theRun.mDialogs, 0);
    ASSERT_TRUE(theRun.mHasProfile);
    EXPECT_EQ(theRun.mName, L"Jorun");
    EXPECT_EQ(theRun.mMoney, kEndMoney);
    EXPECT_EQ(theRun.mLevel, kEndLevel);
    ASSERT_EQ(theRun.mPurchases.size(), 2u);
    EXPECT_EQ(theRun.mPurchases[0].mName, "aquarium");
    EXPECT_EQ(theRun.mPurchases[0].mGroup, VornTest::ScriptedPlayer::kAquariumVariant);
    EXPECT_EQ(theRun.mPurchases[0].mMaximalCost, 200);
    EXPECT_EQ(theRun.mPurchases[1].mName, "central_table");
    EXPECT_EQ(theRun.mPurchases[1].mGroup, VornTest::ScriptedPlayer::kCentralTableVariant);
    EXPECT_EQ(theRun.mPurchases[1].mMaximalCost, 120);
    auto Flag = [&](const std::string& theKey) {
        auto it = theRun.mFlags.find(theKey);
        return it == theRun.mFlags.end() ? std::string("(none)") : it->second;
    };
    EXPECT_EQ(Flag("start_tutorial_step"), "end_tutorial");
    EXPECT_EQ(Flag("start_comix"), "started");
    EXPECT_EQ(Flag("cup_cup_2"), "gold");
    EXPECT_EQ(Flag("need_minigame"), "(none)");
    EXPECT_EQ(theRun.mLetterTextId, -1); // answered: no letter waits
    // The players' file holds the player as the game has it in memory.
    EXPECT_FALSE(theRun.mProfileInMemory.empty());
    EXPECT_EQ(theRun.mProfileOnDisk, theRun.mProfileInMemory);
}

std::vector<uint8_t> ReadBytes(const std::string& thePath)
{
    std::vector<uint8_t> aBytes;
    Platform::ReadWholeFile(thePath, aBytes);
    return aBytes;
}

// The per-user data folder of a flow run (FlowApp's product name) below
// theFolder's per-user data.
std::string FlowDataFolder(const ScratchFolder& theFolder)
{
    return theFolder.Path("data") + "/VornFlow" + std::to_string(getpid()) + "/";
}

// A player who has played for a while, in the players' file of theFolder:
// at level 3, the aquarium and the counter bought, the store tutorial done.
// Returns the file's bytes.
std::vector<uint8_t> WritePlayedProfile(const std::string& theFolder)
{
    std::filesystem::create_directories(theFolder);
    {
        CUserManager aPlayers(StringToWString(theFolder));
        aPlayers.CreateProfile(L"Perrin", false);
        CPlayerProfile* aProfile = aPlayers.GetCurrentProfile();
        if (aProfile == nullptr)
            return {};
        aProfile->mLevel = 3;
        aProfile->AddMoney(480);
        aProfile->SetPurchase("aquarium", VornTest::ScriptedPlayer::kAquariumVariant, 200);
        aProfile->SetPurchase("central_table", VornTest::ScriptedPlayer::kCentralTableVariant, 120);
        aProfile->SetFlag("start_tutorial_step", "end_tutorial");
        aProfile->AwardCup("cup_2", "gold");
        aPlayers.Save();
    }
    return ReadBytes(theFolder + "profiles.xml");
}

std::vector<uint32_t> ReadHashes(const std::string& thePath)
{
    std::vector<uint32_t> aHashes;
    std::ifstream aFile(thePath);
    std::string aLine;
    while (std::getline(aFile, aLine))
        if (!aLine.empty())
            aHashes.push_back(static_cast<uint32_t>(std::stoul(aLine, nullptr, 16)));
    return aHashes;
}

// Empty when both runs saw the same state at every update; else the first
// update where they part.
std::string FirstParting(const std::vector<uint32_t>& theExpected, const std::vector<uint32_t>& theActual)
{
    size_t n = std::min(theExpected.size(), theActual.size());
    for (size_t i = 0; i < n; i++)
        if (theExpected[i] != theActual[i])
            return "the replay parts from the recorded run at update " + std::to_string(i + 1);
    if (theExpected.size() != theActual.size())
        return "the replay ends after " + std::to_string(theActual.size()) + " updates, the recorded run after " +
               std::to_string(theExpected.size());
    return std::string();
}

// The demo, its checkpoints and its state hashes, for the committed copy.
void WriteRemake(const std::string& theFolder, const std::string& theDemo, const FlowRun& theRun)
{
    std::filesystem::create_directories(theFolder);
    std::filesystem::copy_file(theDemo, theFolder + "/sample_game.dmo",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream aSteps(theFolder + "/sample_game.steps", std::ios::trunc);
    for (const auto& [aStep, aName] : theRun.mCheckpoints)
        aSteps << aStep << " " << aName << "\n";
    std::ofstream aHashes(theFolder + "/sample_game.hashes", std::ios::trunc);
    for (uint32_t aHash : theRun.mHashes)
    {
        char aText[16];
        std::snprintf(aText, sizeof(aText), "%08" PRIx32 "\n", aHash);
        aHashes << aText;
    }
}

TEST(GameFlowTest, TheSamplePathPlaysToItsEndAndReplaysStepForStep)
{
    ScratchFolder aFolder;
    VornTest::GameRunScope aScope(aFolder, {});
    ASSERT_TRUE(aScope.Entered()) << "build the content first";
    const std::string aDemo = aFolder.Path("sample_game.dmo");

    FlowRun aRecorded = VornTest::RunFlow(aDemo, true);
    ASSERT_TRUE(aRecorded.mStarted) << aRecorded.mDemoError;
    ASSERT_TRUE(aRecorded.mDone) << DescribeRun(aRecorded);
    ASSERT_FALSE(aRecorded.mDemoFailed) << aRecorded.mDemoError;

    // Every stage was met, in order, each settled before the player acted.
    std::vector<std::string> aNames;
    int aLastStep = -1;
    for (const auto& [aStep, aName] : aRecorded.mCheckpoints)
    {
        aNames.push_back(aName);
        EXPECT_GT(aStep, aLastStep) << aName;
        aLastStep = aStep;
    }
    EXPECT_EQ(aNames, std::vector<std::string>(std::begin(kCheckpoints), std::end(kCheckpoints)));
    ExpectPathEnd(aRecorded);
    // Each level is won in under a minute of game time.
    auto StepOf = [&](const char* theName) {
        for (const auto& [aStep, aName] : aRecorded.mCheckpoints)
            if (aName == theName)
                return aStep;
        return -1;
    };
    EXPECT_LT(StepOf("swap_result") - StepOf("swap_level"), 6000);
    EXPECT_LT(StepOf("competition_result") - StepOf("chain_level"), 6000);
    EXPECT_LT(StepOf("ho_result") - StepOf("ho_scene"), 6000);
    // The store at the end, as the player sees it.
    ASSERT_EQ(aRecorded.mFrameWidth, 1024);
    ASSERT_EQ(aRecorded.mFrameHeight, 768);
    EXPECT_TRUE(VornTest::MatchesGolden("flow/sample_path_end", aRecorded.mFrameWidth, aRecorded.mFrameHeight,
                                        aRecorded.mFrame.data()));

    if (const char* aRemake = std::getenv("VORN_REMAKE_SAMPLE_DEMO"))
        WriteRemake(aRemake, aDemo, aRecorded);

    // The replay runs beside the players' file the recording left (a
    // player at the path's end): it starts from the empty folder the
    // recording started from, which the demo carries, and leaves the
    // player's file as it is.
    const std::string aPlayersFile = FlowDataFolder(aFolder) + "profiles.xml";
    const std::vector<uint8_t> aPlayersBytes = ReadBytes(aPlayersFile);
    ASSERT_FALSE(aPlayersBytes.empty());

    // A fresh application replays the demo: the same state at every update,
    // the same end, the same frame, players' file and random generator.
    FlowRun aReplayed = VornTest::RunFlow(aDemo, false, aRecorded.mFrameStep);
    EXPECT_FALSE(aReplayed.mDemoFailed) << aReplayed.mDemoError;
    EXPECT_FALSE(aReplayed.mStalled);
    EXPECT_EQ(aReplayed.mUpdateCount, aRecorded.mUpdateCount);
    EXPECT_EQ(FirstParting(aRecorded.mHashes, aReplayed.mHashes), "");
    ExpectPathEnd(aReplayed);
    EXPECT_EQ(aReplayed.mMoney, aRecorded.mMoney);
    EXPECT_EQ(aReplayed.mFlags, aRecorded.mFlags);
    EXPECT_EQ(aReplayed.mProfileInMemory, aRecorded.mProfileInMemory);
    EXPECT_NE(aReplayed.mProfileFile.find(L"_replay/"), std::wstring::npos);
    EXPECT_EQ(aReplayed.mNextDraw, aRecorded.mNextDraw);
    EXPECT_EQ(aReplayed.mFrameStep, aRecorded.mFrameStep);
    ASSERT_EQ(aReplayed.mFrame.size(), aRecorded.mFrame.size());
    EXPECT_TRUE(VornTest::PicturesMatch(1024, 768, aRecorded.mFrame.data(), aReplayed.mFrame.data()));
    EXPECT_EQ(ReadBytes(aPlayersFile), aPlayersBytes);
}

// The committed demo (re-made by scripts/remake-sample-demo when the content
// or the rules change on purpose) replays in today's game to the same state
// at every update: a change that shifts the run fails where it parts.
TEST(GameFlowTest, TheCommittedDemoReplaysStepForStep)
{
    ScratchFolder aFolder;
    VornTest::GameRunScope aScope(aFolder, {});
    ASSERT_TRUE(aScope.Entered()) << "build the content first";
    std::vector<uint32_t> aCommitted = ReadHashes(kCommittedDemo + ".hashes");
    ASSERT_FALSE(aCommitted.empty()) << "no " << kCommittedDemo << ".hashes: run scripts/remake-sample-demo";

    // The checkpoints the real-window replay grabs: one line each, in order.
    std::ifstream aSteps(kCommittedDemo + ".steps");
    std::vector<std::string> aNames;
    int aStep = 0, aLastStep = -1;
    std::string aName;
    while (aSteps >> aStep >> aName)
    {
        aNames.push_back(aName);
        EXPECT_GT(aStep, aLastStep) << aName;
        EXPECT_LE(aStep, static_cast<int>(aCommitted.size())) << aName;
        aLastStep = aStep;
    }
    EXPECT_EQ(aNames, std::vector<std::string>(std::begin(kCheckpoints), std::end(kCheckpoints)));

    // Whoever replays it has played themselves: the demo starts from the
    // players' file its recording found, not from theirs, and leaves theirs
    // byte for byte as it was.
    const std::string aData = FlowDataFolder(aFolder);
    const std::vector<uint8_t> aPlayersBytes = WritePlayedProfile(aData);
    ASSERT_FALSE(aPlayersBytes.empty());

    FlowRun aReplayed = VornTest::RunFlow(kCommittedDemo + ".dmo", false);
    ASSERT_TRUE(aReplayed.mStarted) << aReplayed.mDemoError;
    EXPECT_FALSE(aReplayed.mDemoFailed) << aReplayed.mDemoError;
    EXPECT_FALSE(aReplayed.mStalled);
    EXPECT_EQ(FirstParting(aCommitted, aReplayed.mHashes), "")
        << "a change of the content or the rules on purpose: run scripts/remake-sample-demo";
    ExpectPathEnd(aReplayed);
    EXPECT_EQ(ReadBytes(aData + "profiles.xml"), aPlayersBytes);
    EXPECT_FALSE(std::filesystem::exists(aData + "profiles.xml.bad"));
}

} // namespace
