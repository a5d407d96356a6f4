// A competition played by simulated clicks on found moves, from a seed, to
// its end or a step limit: played twice, it comes to the same final state
// (grid, counts of both sides, oxygen, profile).
#include "SwapTestSupport.h"

#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"

namespace
{

using namespace SwapTest;

// Fixture whose Play runs one seeded competition by simulated clicks and returns a snapshot of how
// it ended; the test calls Play twice and compares the two snapshots.
class SwapDemoTest : public SwapFixture
{
protected:
    // Everything two runs must agree on; the defaulted equality compares member by member, floats
    // included exactly, so any drift in grid, counts, oxygen or play time fails.
    struct FinalState
    {
        std::vector<std::string> mRows;
        std::map<std::string, int> mPlayerShown, mAiShown, mPlayerCount, mAiCount;
        float mOxygen = 0, mAiOxygen = 0, mPlayTime = 0;
        // The profile's changes.
        int mMoney = 0, mLevel = 0, mPlayerMoves = 0;
        bool mLost = false, mWon = false;
        std::string mPendingLevel;
        bool operator==(const FinalState&) const = default;
    };

    // Seeds, builds the profile, opens a six-kind level, waits for the fader, then steps the board
    // up to 20000 times, clicking the first found move on the player's settled turns.
    FinalState Play()
    {
        // Reseeding comes before the profile and the level are made, so every random draw of the
        // run follows the same seed.
        SeedRandom(2024);
        MakeProfile();
        mApp->GetCurrentProfile()->mMaxNetStep = 2;
        mApp->GetCurrentProfile()->mMaxMixCellsStep = 2;
        std::string aKinds;
        for (const char* aKind : {"a", "b", "c", "d", "e", "f"})
            aKinds += std::string("<c config=\"data/cells/") + aKind + ".xml\" prob=\"1\"/>";
        std::string aLevel = "<level level_type=\"swap_board\" max_oxygen=\"100\"><CellManagerSettings><CellsConfigs>" +
                             aKinds +
                             "</CellsConfigs></CellManagerSettings>"
                             "<LevelGoals><g name=\"a\" count=\"12\"/><g name=\"b\" count=\"12\"/></LevelGoals>"
                             "<AiSettings see_coeff=\"60\" use_net_coeff=\"50\" use_mix_coeff=\"40\"/></level>";
        // EXPECT rather than ASSERT because this function returns a value; the null check below
        // returns an empty state instead.
        EXPECT_NE(Open(aLevel, "data/levels/demo.xml"), nullptr);
        FinalState aState;
        if (mBoard == nullptr)
            return aState;
        // Money and level are read before play so the snapshot keeps only this run's changes.
        int aMoneyBefore = mApp->GetCurrentProfile()->mMoney;
        int aLevelBefore = mApp->GetCurrentProfile()->mLevel;
        int aLastClick = 0;
        // The board is not stepped until the fader has finished its transition.
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
        for (int aStep = 0; aStep < 20000 && !mBoard->IsLeaving(); aStep++)
        {
            mBoard->Update();
            bool aPlayersTurn = !mManager->IsAiTurn() && mBoard->GetHudSlide() == 0;
            // At least 30 steps between attempts; aLastClick moves even when no move is found, so
            // a search is retried only every 30 steps.
            if (aPlayersTurn && aStep - aLastClick >= 30 && mManager->GetState() == kSwapIdle && mManager->AllSettled())
            {
                aLastClick = aStep;
                CSwapCellPair aPair;
                // The kind -1 searches unrestricted; a vertical move is tried only when no
                // horizontal one is found.
                if (mManager->FindThreeSwapHorizontal(-1, aPair) || mManager->FindThreeSwapVertical(-1, aPair))
                {
                    // Two presses at the cell centres, first cell then second, make the swap.
                    for (CSwapCell* aCell : {aPair.mFirst, aPair.mSecond})
                    {
                        Vector2 p = aCell->GetCentre();
                        mBoard->MouseDown(static_cast<int>(p.x), static_cast<int>(p.y), 1);
                    }
                    // Counts clicked pairs, whether or not the board took the swap.
                    aState.mPlayerMoves++;
                }
            }
        }
        aState.mRows = Rows();
        aState.mPlayerShown = mManager->GetPlayerShown();
        aState.mAiShown = mManager->GetAiShown();
        aState.mPlayerCount = mManager->GetPlayerCount();
        aState.mAiCount = mManager->GetAiCount();
        aState.mOxygen = mBoard->GetOxygen();
        aState.mAiOxygen = mBoard->GetAiOxygen();
        aState.mPlayTime = mBoard->GetPlayTime();
        aState.mMoney = mApp->GetCurrentProfile()->mMoney - aMoneyBefore;
        aState.mLevel = mApp->GetCurrentProfile()->mLevel - aLevelBefore;
        aState.mLost = mBoard->IsLossHandled();
        aState.mWon = mBoard->IsResultShown();
        aState.mPendingLevel = mBoard->GetPendingLevel();
        return aState;
    }
};

TEST_F(SwapDemoTest, ACompetitionReplaysToTheSameEnd)
{
    FinalState aFirst = Play();
    // Another level is loaded between the runs, so the second Play opens its board afresh.
    mApp->LoadLevel("data/levels/test_none.xml");
    FinalState aSecond = Play();
    EXPECT_TRUE(aFirst == aSecond) << aFirst.mPlayTime << " " << aSecond.mPlayTime << " " << aFirst.mPendingLevel << " "
                                   << aSecond.mPendingLevel << " " << aFirst.mOxygen << " " << aSecond.mOxygen << " "
                                   << aFirst.mPlayerMoves << " " << aSecond.mPlayerMoves;
    EXPECT_EQ(aFirst.mRows, aSecond.mRows);
    // More than three clicked moves shows the run really played; the message prints the counts for
    // diagnosis.
    EXPECT_GT(aFirst.mPlayerMoves, 3) << aFirst.mWon << aFirst.mLost << " ai a " << aFirst.mAiCount["a"] << " ai b "
                                      << aFirst.mAiCount["b"] << " p a " << aFirst.mPlayerCount["a"] << " "
                                      << aFirst.mPlayerCount["b"] << " shown " << aFirst.mAiShown["a"];
    int aPlayer = 0, anAi = 0;
    for (const auto& [aName, aCount] : aFirst.mPlayerCount)
        aPlayer += aCount;
    for (const auto& [aName, aCount] : aFirst.mAiCount)
        anAi += aCount;
    EXPECT_GT(aPlayer, 0) << "the player's moves count";
    EXPECT_GT(anAi, 0) << "the opponent played its turns";
    // Within 20000 steps the race must end in a win or a loss.
    EXPECT_TRUE(aFirst.mWon || aFirst.mLost) << "the race ends";
}

} // namespace
