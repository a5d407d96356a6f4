// Oxygen, win and loss of a scene, with what each leaves in the player's
// profile, and the scene's saved state: written when a scene is left
// unfinished, forgotten when it is won or lost, never written without a
// player.
#include "HoTestSupport.h"

#include "platform/os/Files.h"

namespace HoTest
{
namespace
{

// A fixture for scenes of five things (a cup, two coins, an oxygen tank and a lid) and a chosen
// list. Its dialog makers record each loss's text id and each stats dialog, so a test can count
// how often a scene ends and how.
class HoOxygenTest : public HoFixture
{
protected:
    // The zones are one pixel wide and stay out of the clicks; z_on starts enabled and z_off
    // disabled, so a saved state can show which zones are on.
    void Scene(const std::string& theAttributes, const std::string& theList)
    {
        WriteScene(theAttributes,
                   Thing("cup", 100, 100) + Thing("money", 200, 100) + Thing("money", 300, 100) +
                       Thing("oxygen", 400, 100) + Thing("lid", 500, 500),
                   theList,
                   R"(<rect_zone name="z_on" rect="0 0 1 1"/><rect_zone name="z_off" rect="0 0 1 1" enabled="0"/>)");
    }
    // Without these makers the board finds no dialog to open, and a test that skips this sees
    // where the board goes instead.
    void OpenDialogs()
    {
        CBaseBoard::SetDialogMaker(DialogId::Lose,
                                   [this](Image*, const BoardDialogArgs& theArgs)
                                   {
                                       mLoseTexts.push_back(theArgs.mTextId);
                                       return new Dialog(nullptr, nullptr, DialogId::Lose, true, L"", L"", L"", 0);
                                   });
        CBaseBoard::SetDialogMaker(DialogId::HoStats,
                                   [this](Image*, const BoardDialogArgs&)
                                   {
                                       mStats = new StatsDialog();
                                       mStatsOpened++;
                                       return mStats;
                                   });
    }
    // One text id per lose dialog asked for; a second entry would mean the scene was lost twice.
    std::vector<int> mLoseTexts;
    // The last stats dialog made, which the board owns once it is returned.
    StatsDialog* mStats = nullptr;
    int mStatsOpened = 0;
};

// At 0.01 a step, a reserve of 100 lasts 10 000 steps. The 20 000 limit stops the loop if the
// scene is never lost.
TEST_F(HoOxygenTest, AFullReserveLastsTenThousandStepsThenTheSceneIsLostOnce)
{
    MakeProfile();
    OpenDialogs();
    Scene("", "<e image_name=\"cup\"/>");
    CHoBoard& aBoard = Make();
    // Saved before the loss, so the check below shows that losing forgets the saved state.
    mBoard->SaveBoardState();
    int aStep = 0;
    while (!aBoard.IsLost() && aStep < 20000)
    {
        aBoard.Update();
        aStep++;
        // Not even the step that empties the reserve leaves it below zero.
        ASSERT_GE(aBoard.GetOxygen(), 0);
    }
    // 0.01 taken 10 000 times from 100 in floats: a step either way.
    EXPECT_NEAR(aStep, 10000, 1);
    EXPECT_EQ(aBoard.GetOxygen(), 0);
    EXPECT_EQ(mLoseTexts, (std::vector<int>{10}));
    EXPECT_NE(mApp->FindDialog(DialogId::Lose), nullptr);
    EXPECT_EQ(mApp->GetCurrentProfile()->FindHoBoardInfo(kScenePath), nullptr) << "a lost scene starts afresh";
    // Lost once: no second dialog, no clicks, no win.
    mApp->CloseDialog(DialogId::Lose);
    // After the loss, taking the last entry's thing and landing its flight must not bring a win or
    // a stats dialog.
    mBoard->CollectObject(Object("cup"), false, false, 0, false);
    LandAll();
    Ticks(100);
    EXPECT_EQ(mLoseTexts.size(), 1u);
    EXPECT_EQ(mStatsOpened, 0);
    EXPECT_FALSE(aBoard.IsWon());
    mSounds.clear();
    // A click on the oxygen tank plays no sound at all: a lost board ignores clicks.
    Click(410, 110);
    EXPECT_TRUE(mSounds.empty());
    // Destroying a lost board does not save it either.
    mBoard.reset();
    EXPECT_EQ(mApp->GetCurrentProfile()->FindHoBoardInfo(kScenePath), nullptr);
}

TEST_F(HoOxygenTest, CollectedOxygenFlowsInAtATenthAStep)
{
    MakeProfile();
    Scene("max_oxygen=\"100\"", "<e image_name=\"cup\"/>");
    CHoBoard& aBoard = Make();
    aBoard.SetOxygen(50);
    aBoard.CollectObject(Object("oxygen"), true, false, 0, false);
    LandAll();
    // The step of the arrival already took its first tenth in (less the 0.01 drained).
    ASSERT_NEAR(aBoard.GetOxygenInflow(), 24.9f, 1e-4);
    // The baseline taken for measuring the reserve's gain over the next 249 steps.
    float aBefore = aBoard.GetOxygen() - 0.09f;
    Ticks(249);
    // The gain is net of the 249 × 0.01 drained over the same steps, and the inflow is then nearly
    // spent.
    EXPECT_NEAR(aBoard.GetOxygen() - aBefore, 22.5f, 0.05f);
    EXPECT_NEAR(aBoard.GetOxygenInflow(), 0, 0.1f);
    Ticks(2);
    EXPECT_EQ(aBoard.GetOxygenInflow(), 0);
    // Never above the maximum.
    aBoard.SetOxygen(99);
    aBoard.CollectObject(Object("lid"), true, false, 0, false);
    LandAll();
    Ticks(260);
    EXPECT_LE(aBoard.GetOxygen(), 100);
    EXPECT_GT(aBoard.GetOxygen(), 97);
}

TEST_F(HoOxygenTest, RelaxedPlayKeepsTheReserveUnlessItIsNone)
{
    MakeProfile();
    mApp->GetCurrentProfile()->SetRelaxMode(true);
    Scene("max_oxygen=\"80\"", "<e image_name=\"cup\"/>");
    CHoBoard& aBoard = Make();
    aBoard.CollectObject(Object("oxygen"), true, false, 0, false);
    LandAll();
    Ticks(500);
    // In relaxed play the reserve stays at its maximum of 80 over 500 steps.
    EXPECT_EQ(aBoard.GetOxygen(), 80);
    EXPECT_GT(aBoard.GetOxygenInflow(), 0) << "the inflow only grows";
    EXPECT_FALSE(aBoard.IsLost());

    OpenDialogs();
    // A maximum of 0 defeats relaxed play: the reserve has nothing to keep.
    Scene("max_oxygen=\"0\"", "<e image_name=\"cup\"/>");
    CHoBoard& aNone = Make();
    Ticks(1);
    EXPECT_TRUE(aNone.IsLost()) << "no reserve: lost on the first step, relaxed too";
}

TEST_F(HoOxygenTest, TheWinComesOnTheFiftyFirstStepAndPaysTheProfileOnce)
{
    MakeProfile();
    OpenDialogs();
    CPlayerProfile* aProfile = mApp->GetCurrentProfile();
    int aMoney = aProfile->mMoney, aLevel = aProfile->mLevel;
    Picture("images/stats", 8, 8);
    Scene("chief_dialog_after_win=\"data/dialogs/chief_2.xml\" letter_text_id_after_win=\"452\" "
          "stats_dialog_text_id=\"61\" stats_dialog_image=\"images/stats\"",
          "<e image_name=\"cup\"/>");
    CHoBoard& aBoard = Make();
    // Both coins are collected with the third flag set, and together they pay 20, as the stats and
    // profile show below.
    aBoard.CollectObject(Object("money"), false, true, 0, false);
    std::vector<CDrawableObject*> aCoins;
    aBoard.FindObjectsNamed("money", aCoins);
    aBoard.CollectObject(aCoins[1], false, true, 0, false);
    aBoard.CollectObject(Object("cup"), false, false, 0, false);
    // Stepping until the entry completes lets the coins' flights land first, so only the win delay
    // is counted next.
    while (!aBoard.GetEntries()[0].mCompleted)
        aBoard.Update();
    ASSERT_TRUE(aBoard.GetFlights().empty()) << "the coins arrived first";
    aBoard.SaveBoardState();
    int aStep = 0;
    while (!aBoard.IsWon() && aStep < 100)
    {
        aBoard.Update();
        aStep++;
    }
    // The step that completed the entry counts as the first.
    EXPECT_EQ(aStep + 1, 51);
    ASSERT_EQ(mStatsOpened, 1);
    EXPECT_EQ(mApp->FindDialog(DialogId::HoStats), mStats);
    EXPECT_EQ(mStats->mTextId, 61);
    EXPECT_EQ(mStats->mPicture, mApp->GetImage("images/stats"));
    EXPECT_EQ(mStats->mSeconds, static_cast<int>(aBoard.GetPlayTime()));
    EXPECT_EQ(mStats->mMoney, 20);
    EXPECT_EQ(aProfile->mMoney, aMoney + 20);
    EXPECT_EQ(aProfile->mLevel, aLevel + 1);
    EXPECT_EQ(aProfile->GetPendingDialog(), "data/dialogs/chief_2.xml");
    EXPECT_EQ(aProfile->GetLetterTextId(), 452);
    EXPECT_EQ(aProfile->FindHoBoardInfo(kScenePath), nullptr) << "forgotten at the win";
    // Under the open dialog the board stands still; the win is not paid again.
    float aTime = aBoard.GetPlayTime();
    Ticks(100);
    EXPECT_EQ(aBoard.GetPlayTime(), aTime);
    mApp->CloseDialog(DialogId::HoStats);
    // 0.005 is below one step's drain of 0.01, so any step would empty the reserve if a loss were
    // still possible.
    aBoard.SetOxygen(0.005f);
    Ticks(100);
    EXPECT_EQ(mStatsOpened, 1);
    EXPECT_EQ(aProfile->mMoney, aMoney + 20);
    EXPECT_FALSE(aBoard.IsLost()) << "no loss after a win";
    EXPECT_TRUE(mLoseTexts.empty());
    mBoard.reset();
    EXPECT_EQ(aProfile->FindHoBoardInfo(kScenePath), nullptr) << "a won scene is not saved by the destructor";
}

TEST_F(HoOxygenTest, AWinAndALossInOneStepEndTheSceneOnceAsALoss)
{
    MakeProfile();
    OpenDialogs();
    Scene("", "");
    CHoBoard& aBoard = Make();
    // With an empty list the first step would win, as the next test shows. Here that same step
    // also drains the 0.005, and the loss takes precedence.
    aBoard.SetOxygen(0.005f);
    Ticks(3);
    EXPECT_TRUE(aBoard.IsLost());
    EXPECT_FALSE(aBoard.IsWon());
    EXPECT_EQ(mStatsOpened, 0);
    EXPECT_EQ(mLoseTexts.size(), 1u);
}

TEST_F(HoOxygenTest, AnEmptyListIsWonOnTheFirstStep)
{
    MakeProfile();
    OpenDialogs();
    Scene("", "");
    CHoBoard& aBoard = Make();
    Ticks(1);
    EXPECT_TRUE(aBoard.IsWon());
    EXPECT_EQ(mStatsOpened, 1);
}

TEST_F(HoOxygenTest, WithoutTheirDialogsAWinGoesToTheStoreAndALossBackToTheScene)
{
    MakeProfile();
    Scene("", "");
    CHoBoard& aWon = Make();
    Ticks(1);
    EXPECT_TRUE(aWon.IsWon());
    // With no stats dialog a win goes to the store, and a loss with no lose dialog reloads the
    // same scene.
    EXPECT_EQ(aWon.GetPendingLevel(), CHoBoard::kStorePath);
    Scene("max_oxygen=\"0\"", "<e image_name=\"cup\"/>");
    CHoBoard& aLost = Make();
    Ticks(1);
    EXPECT_TRUE(aLost.IsLost());
    EXPECT_EQ(aLost.GetPendingLevel(), kScenePath);
}

TEST_F(HoOxygenTest, ASceneLeftUnfinishedIsSavedWithEverythingItHolds)
{
    MakeProfile();
    Picture("images/lid_opened", 40, 40);
    // not_here names no thing in the scene, so the list can never complete and the board is left
    // unfinished.
    Scene("", "<e image_name=\"cup\"/><e image_name=\"not_here\"/>");
    CHoBoard& aBoard = Make();
    Click(410, 110); // oxygen
    Click(210, 110); // a coin
    Click(510, 510); // the lid opens
    aBoard.CollectObject(Object("cup"), false, false, 0, false);
    LandAll();
    Ticks(30);
    // Switching z_on off leaves both zones disabled, so the saved enabled list is empty.
    mBoard->DisableZoneOnLevel("z_on", kScenePath);
    float anOxygen = aBoard.GetOxygen(), aTime = aBoard.GetPlayTime();
    // The two coins share a name, so the one taken is saved by its index.
    int aCoin = Object("money")->GetIndex();
    mBoard.reset();
    CHoBoardInfo* anInfo = mApp->GetCurrentProfile()->FindHoBoardInfo(kScenePath);
    ASSERT_NE(anInfo, nullptr);
    EXPECT_EQ(anInfo->mXml, kScenePath);
    EXPECT_EQ(anInfo->mOxygen, anOxygen);
    EXPECT_EQ(anInfo->mPlayTime, aTime);
    // One coin of the two taken, worth 10, since both together paid 20.
    EXPECT_EQ(anInfo->mCollectedMoney, 10);
    EXPECT_EQ(anInfo->mCollectedNames, (std::vector<std::string>{"cup"})) << "coins count by index, not by name";
    EXPECT_EQ(anInfo->mCollectedCoinIds, (std::vector<int32_t>{aCoin}));
    EXPECT_TRUE(anInfo->mEnabledZoneNames.empty());
    EXPECT_EQ(anInfo->mDisabledZoneNames, (std::vector<std::string>{"z_on", "z_off"}));
    EXPECT_EQ(anInfo->mOpenedObjectNames, (std::vector<std::string>{"lid"}));
    // The saved state is in the profile file.
    std::string aFile = mFolder.Read("profiles.xml");
    EXPECT_NE(aFile.find("scene.xml"), std::string::npos);
}

TEST_F(HoOxygenTest, WithoutAPlayerTheSceneIsTimedAndWritesNothing)
{
    // No profile is made. A reserve of 1 at 0.01 a step is half gone after 50 steps, and 60 more
    // steps drain 0.6 and so empty it.
    Scene("max_oxygen=\"1\"", "<e image_name=\"cup\"/>");
    CHoBoard& aBoard = Make();
    EXPECT_TRUE(aBoard.GetInventory().empty());
    Ticks(50);
    EXPECT_NEAR(aBoard.GetOxygen(), 0.5f, 1e-3) << "timed";
    aBoard.SaveBoardState();
    Ticks(60);
    EXPECT_TRUE(aBoard.IsLost());
    mBoard.reset();
    // Neither SaveBoardState nor the destructor writes a profile file without a player.
    EXPECT_FALSE(Platform::FileExists(mFolder.Path("profiles.xml")));
}

} // namespace
} // namespace HoTest
