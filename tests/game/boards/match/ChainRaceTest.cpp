// The sample chain race against the octopus, played to the end many times
// by a plain first-time player: a few seconds of looking per turn, chains of
// three or four fish as a newcomer finds them. The race is tuned so that such
// a player wins it in a try or two; the figures are printed for the record.
//
// The race is the sample level's own cell kinds, limits and opponent, played
// by its cell manager; the oxygen rules are the chain board's (1 a second on
// one's own turn in timed play, bubbles flowing in at 10 a second).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChainTestSupport.h"
#include "framework/core/Random.h"

namespace
{

using namespace Vorn;
using namespace ChainTest;

const char* kRaceLevel = "data/levels/chain_boards/chain_1.xml";

std::string ReadSource(const std::string& theRelative)
{
    std::ifstream aFile(std::string(VORN_SOURCE_DIR) + "/content/" + theRelative, std::ios::binary);
    std::ostringstream aText;
    aText << aFile.rdbuf();
    return aText.str();
}

// The board's side of the race: the two reserves with their inflows.
class RaceLink : public CChainBoardLink
{
public:
    void AddOxygenInflow(float theAmount, bool theOpponent) override
    {
        (theOpponent ? mAiInflow : mPlayerInflow) += theAmount;
    }
    float GetPlayerOxygen() const override { return mPlayer; }
    float GetPlayerMaxOxygen() const override { return mMax; }
    float GetAiOxygen() const override { return mAi; }
    float GetAiMaxOxygen() const override { return mMax; }

    static void Flow(float& theReserve, float& theInflow, float theMax)
    {
        if (theInflow > 0)
        {
            theInflow -= 0.1f;
            theReserve += 0.1f;
            theInflow = std::max(theInflow, 0.0f);
        }
        theReserve = std::clamp(theReserve, 0.0f, theMax);
    }

    float mMax = 100, mPlayer = 100, mAi = 100, mPlayerInflow = 0, mAiInflow = 0;
};

struct RaceResult
{
    bool mWon = false;
    int mPlayerCount = 0;
    float mAiOxygen = 0;
};

class ChainRaceTest : public ChainFixture
{
protected:
    void SetUp() override
    {
        ChainFixture::SetUp();
        std::filesystem::path aCells = std::filesystem::path(VORN_SOURCE_DIR) / "content/data/cells";
        for (const auto& anEntry : std::filesystem::directory_iterator(aCells))
            if (anEntry.path().extension() == ".xml")
                mFolder.Write("data/cells/" + anEntry.path().filename().string(),
                              ReadSource("data/cells/" + anEntry.path().filename().string()));
        std::string aText = ReadSource(kRaceLevel);
        mLevel = ParseXmlText(aText.data(), aText.size());
        ASSERT_NE(mLevel, nullptr);
        ASSERT_NE(mLevel->FindChild("CellManagerSettings"), nullptr);
    }

    // One race from a seed: the player looks theThinkMin..theThinkMax
    // seconds each turn and then takes a chain of a newcomer's length.
    RaceResult Play(unsigned theSeed, float theThinkMin, float theThinkMax)
    {
        SeedRandom(theSeed);
        gChainAiRevealTimer = 0;
        RaceLink aLink;
        aLink.mMax = aLink.mPlayer = aLink.mAi = static_cast<float>(std::atof(mLevel->GetValue("max_oxygen").c_str()));
        CChainCellManager aManager(mLevel->FindChild("CellManagerSettings"), &aLink);
        aManager.mPlaySound = [](const std::string&) {};
        CWeightedList anAiLengths = aManager.mAiLengths;
        CWeightedList aNewcomer;
        aNewcomer.Add("3", 45);
        aNewcomer.Add("4", 35);
        aNewcomer.Add("5", 15);
        aNewcomer.Add("6", 5);
        float aThink = -1;
        for (int aStep = 0; aStep < 200000; aStep++)
        {
            aManager.AnimateCells();
            if (aManager.HasPlayerWon() || aManager.HasAiWon() || aLink.mPlayer <= 0)
                break;
            if (aManager.IsPlayerTurn())
                aLink.mPlayer -= 0.01f;
            else
                aLink.mAi -= 0.01f;
            RaceLink::Flow(aLink.mPlayer, aLink.mPlayerInflow, aLink.mMax);
            RaceLink::Flow(aLink.mAi, aLink.mAiInflow, aLink.mMax);
            aManager.Update();
            if (!aManager.IsPlayerTurn() || !aManager.IsSettled() || aManager.mTurnCheckPending)
            {
                aThink = -1;
                continue;
            }
            if (aThink < 0)
                aThink = theThinkMin + static_cast<float>(RandomInt(1000)) / 1000.0f * (theThinkMax - theThinkMin);
            aThink -= 0.01f;
            if (aThink > 0)
                continue;
            // The newcomer's chain, found the way the opponent finds its own.
            aManager.mAiLengths = aNewcomer;
            aManager.SearchAiChain();
            aManager.mAiLengths = anAiLengths;
            aManager.mChain = aManager.mAiChain;
            aManager.mAiChain.clear();
            aManager.MouseUp(0, 0);
            aThink = -1;
        }
        return {aManager.HasPlayerWon() && aLink.mPlayer > 0, aManager.mPlayerCount, aLink.mAi};
    }

    std::unique_ptr<CXmlNode> mLevel;
};

TEST_F(ChainRaceTest, APlainFirstTimePlayerWinsTheSampleRaceInATryOrTwo)
{
    // (look seconds per turn, least share of races won)
    const struct
    {
        float mMin, mMax;
        double mLeast;
    } kPlayers[] = {
        {3, 6, 0.7},   // a player who has got the hang of it
        {5, 10, 0.6},  // a first-time player, still reading the board
        {8, 15, 0.5},  // a first-time player who looks long at every turn
        {12, 20, 0.5}, // one who is still learning to drag a chain
    };
    constexpr int kRaces = 30;
    for (const auto& aPlayer : kPlayers)
    {
        int aWins = 0, aCountSum = 0;
        for (int i = 0; i < kRaces; i++)
        {
            RaceResult aResult = Play(1000u + static_cast<unsigned>(i), aPlayer.mMin, aPlayer.mMax);
            aWins += aResult.mWon ? 1 : 0;
            aCountSum += aResult.mPlayerCount;
        }
        double aShare = static_cast<double>(aWins) / kRaces;
        std::printf("chain race: %g-%g s a turn: %d of %d won (%.0f%%), %0.1f fish caught on average\n",
                    static_cast<double>(aPlayer.mMin), static_cast<double>(aPlayer.mMax), aWins, kRaces, aShare * 100,
                    static_cast<double>(aCountSum) / kRaces);
        EXPECT_GE(aShare, aPlayer.mLeast) << aPlayer.mMin << "-" << aPlayer.mMax << " s a turn";
    }
}

} // namespace
