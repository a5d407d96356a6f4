// The result, lose and no-moves dialogs: the level result's show step by
// step (values, the counted total with its coins, the cup), its fast-forward
// by a body click and by the button, the cup by medal and where its close
// leads; the competition won and lost; the lose dialog's replay of the level;
// and the no-moves dialog's quiet close and the shuffle after it.
#include "DialogTestSupport.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenFader.h"
#include "game/dialogs/CompetitionDialogs.h"
#include "game/dialogs/HoStatsDialog.h"
#include "game/dialogs/LoseDialog.h"
#include "game/dialogs/StatsDialog.h"

namespace DialogTest
{
namespace
{

// Registers every picture these dialogs load, each with its size, and keeps the cup pictures so
// tests can compare GetCup against them. The level list in gLevels is saved here and restored in
// TearDown because one test replaces it.
class ResultDialogsTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Picture("images/interface/stats_screen/statsscreen_background", 370, 440);
        Picture("images/interface/stats_screen/cont_button", 170, 50);
        mGold = Picture("images/interface/stats_screen/gold_cup", 100, 130);
        mSilver = Picture("images/interface/stats_screen/silver_cup", 100, 130);
        mComplete = Picture("images/interface/stats_screen/complete_cup", 100, 130);
        Picture("images/interface/comp_stats_screen/comp_stats_screen", 345, 345);
        Picture("images/interface/comp_lose_screen/comp_lose_screen", 380, 350);
        Picture("images/interface/help_dialog/helpdialog_back", 478, 320);
        Picture("images/interface/help_dialog/cont_button", 150, 46);
        mPresent = Picture("images/trophy_room/cup_3", 100, 130);
        mBronze = Picture("images/trophy_room/cup_3_bronze", 100, 130);
        // Saved because the close-destination test assigns gLevels per case; TearDown puts it back
        // so later tests see the original list.
        mOldLevels = gLevels;
        // Each test starts without a screen fader, since several tests read
        // CScreenFader::Instance()->IsIdle() to tell whether the close went to the fader.
        DestroyScreenFader();
    }
    void TearDown() override
    {
        gLevels = mOldLevels;
        DestroyScreenFader();
        DialogFixture::TearDown();
    }

    // Opens the level result and feeds it a play time, the values 120 and 30, and a medal. With
    // these values the show's total is expected to reach 150. The result is nullptr when the
    // opened dialog is not a CStatsDialog, so callers that dereference it rely on the open
    // succeeding.
    CStatsDialog* OpenStats(int theSeconds = 75, const std::string& theMedal = "gold",
                            const BoardDialogArgs& theArgs = BoardDialogArgs())
    {
        auto* aDialog = dynamic_cast<CStatsDialog*>(
            mBoard->Open(DialogId::LevelStats, "images/interface/stats_screen/statsscreen_background", theArgs));
        if (aDialog != nullptr)
            aDialog->SetResult(theSeconds, 120, 30, theMedal);
        return aDialog;
    }
    CCompetitionStatsDialog* OpenWon(const BoardDialogArgs& theArgs)
    {
        return dynamic_cast<CCompetitionStatsDialog*>(
            mBoard->Open(DialogId::CompetitionStats, "images/interface/comp_stats_screen/comp_stats_screen", theArgs));
    }
    // The 14 is passed through unchanged. Empty cup and kind strings leave the dialog without a
    // cup picture.
    CCompetitionLoseDialog* OpenLost(const std::string& theCup = "", const std::string& theKind = "")
    {
        return dynamic_cast<CCompetitionLoseDialog*>(mBoard->ShowCompetitionLoseDialog(14, theCup, theKind));
    }
    // Steps until the dialog has closed (at most theLimit).
    void CloseOut(CGameDialog* theDialog, int theLimit = 200)
    {
        // Stops early once the app has no dialogs left, so it assumes the given dialog is the only
        // one open.
        for (int i = 0; i < theLimit && mApp->CountDialogs() > 0; i++)
            theDialog->Update();
    }

    MemoryImage* mGold = nullptr;
    MemoryImage* mSilver = nullptr;
    MemoryImage* mComplete = nullptr;
    MemoryImage* mPresent = nullptr;
    MemoryImage* mBronze = nullptr;
    std::vector<std::string> mOldLevels;
};

// --- the level result ---------------------------------------------------------------------

TEST_F(ResultDialogsTest, TheLevelResultShowsItsValuesOneAfterTheOtherAndCountsTheTotal)
{
    CStatsDialog* aDialog = OpenStats();
    ASSERT_NE(aDialog, nullptr);
    std::vector<std::pair<int, std::string>> aSounds;
    int aTotal150 = -1;
    int aShrinkStart = -1;
    int aShrinkEnd = -1;
    // At 100 steps per second, step 101 is the first update after 1.0 s, step 450 is 4.5 s, and
    // the cup's shrink from step 480 to 510 lasts 0.3 s.
    for (int aStep = 1; aStep <= 600; aStep++)
    {
        // Sounds added during this Update are tagged with the current step, which is how the sound
        // times below are measured.
        size_t aBefore = mSounds.size();
        // The scale is read before the update so that the step leaving 2.5 and the step reaching
        // 1.0 are both caught.
        float aScale = aDialog->GetCupScale();
        aDialog->Update();
        for (size_t i = aBefore; i < mSounds.size(); i++)
            aSounds.push_back({aStep, mSounds[i]});
        if (aTotal150 < 0 && aDialog->GetShownTotal() == 150)
            aTotal150 = aStep;
        if (aScale == 2.5f && aDialog->GetCupScale() < 2.5f)
            aShrinkStart = aStep;
        if (aScale > 1.0f && aDialog->GetCupScale() == 1.0f)
            aShrinkEnd = aStep;
    }
    // The rows' sounds at 1.0, 1.5 and 2.0 s, the level's at 4.5 s.
    std::vector<int> aRowSteps, aCompleteSteps;
    int aCoins = 0;
    for (const auto& aSound : aSounds)
    {
        if (aSound.second == "sounds/show_in_stats")
            aRowSteps.push_back(aSound.first);
        else if (aSound.second == "sounds/level_complit")
            aCompleteSteps.push_back(aSound.first);
        else if (aSound.second == "sounds/add_money")
            aCoins++;
    }
    EXPECT_EQ(aRowSteps, (std::vector<int>{101, 151, 201}));
    EXPECT_EQ(aCompleteSteps, (std::vector<int>{450}));
    // One coin sound is expected for each of the 11 counting ticks, played while the total runs up
    // to 150 at step 425.
    EXPECT_EQ(aCoins, 11);
    EXPECT_EQ(aTotal150, 425);
    EXPECT_EQ(aShrinkStart, 480);
    EXPECT_EQ(aShrinkEnd, 510);
    // After the full show, all four rows and the cup are fully opaque and the gold medal has
    // picked the gold cup.
    for (int aRow = 0; aRow < 4; aRow++)
        EXPECT_EQ(aDialog->GetRowAlpha(aRow), 1.0f);
    EXPECT_EQ(aDialog->GetCupAlpha(), 1.0f);
    EXPECT_EQ(aDialog->GetCup(), mGold);
}

TEST_F(ResultDialogsTest, ThePlayTimeIsMinutesAndTwoDigitSecondsAndTheMedalChoosesTheCup)
{
    // Only exact "gold" and "silver" pick their own cups. Anything else, including an empty medal,
    // "bronze", and the differently cased "Gold", falls back to the complete cup.
    struct
    {
        const char* mMedal;
        MemoryImage* mCup;
    } const kCups[] = {{"gold", mGold}, {"silver", mSilver}, {"", mComplete}, {"bronze", mComplete}, {"Gold", mComplete}};
    for (const auto& aCase : kCups)
    {
        SCOPED_TRACE(aCase.mMedal);
        EXPECT_EQ(OpenStats(75, aCase.mMedal)->GetCup(), aCase.mCup);
    }
    // Minutes are not padded and seconds always have two digits, so 75 gives 1:15 and 5 gives
    // 0:05.
    EXPECT_EQ(CHoStatsDialog::FormatPlayTime(75), L"1:15");
    EXPECT_EQ(CHoStatsDialog::FormatPlayTime(5), L"0:05");
    EXPECT_EQ(CHoStatsDialog::FormatPlayTime(130), L"2:10");
}

TEST_F(ResultDialogsTest, ABodyClickDuringTheOpenZoomFinishesEverythingSilently)
{
    CStatsDialog* aDialog = OpenStats();
    // Thirty steps is still inside the 80-step open zoom, so the click lands before any row has
    // shown.
    Steps(aDialog, 30);
    aDialog->MouseDown(10, 10, 1);
    Steps(aDialog, 600);
    // The fast-forward plays nothing: no row, coin or level-complete sound, and no click.
    EXPECT_TRUE(mSounds.empty());
    EXPECT_EQ(aDialog->GetShownTotal(), 150);
    EXPECT_EQ(aDialog->GetCupScale(), 1.0f);
    EXPECT_EQ(aDialog->GetCupAlpha(), 1.0f);
}

// The first press skips the rest of the show, with the cup snapped to scale 1 and a click sound,
// but leaves the dialog open. The second press starts the close, which takes 80 steps before the
// store level is loaded on the 81st.
TEST_F(ResultDialogsTest, TheButtonFirstCompletesTheShowWithItsClickAndThenCloses)
{
    CStatsDialog* aDialog = OpenStats();
    Steps(aDialog, 300);
    Press(aDialog, 1);
    EXPECT_FALSE(aDialog->IsClosing());
    EXPECT_EQ(aDialog->GetCupScale(), 1.0f);
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_click"), 1);
    Steps(aDialog, 300);
    // Nothing the skipped show would have played turns up later.
    EXPECT_EQ(CountSounds("sounds/add_money"), 0);
    EXPECT_EQ(CountSounds("sounds/level_complit"), 0);
    Press(aDialog, 1);
    EXPECT_TRUE(aDialog->IsClosing());
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_click"), 2);
    Steps(aDialog, 80);
    EXPECT_TRUE(mLog.empty());
    Steps(aDialog, 1);
    EXPECT_EQ(mLog, (Log{"level data/levels/store/store.xml"}));
}

// Rules traced by the cases. A fade on close logs nothing and leaves the fader busy, even with a
// next level. Without a fade and with a next level requested, the player's level indexes the list:
// 1 gives b.xml, and 5, past the end, also gives the last entry b.xml. An empty list, no player,
// or no next-level request each lead to the store.
TEST_F(ResultDialogsTest, TheCloseLeadsToTheFaderTheNextLevelOfTheListOrTheStore)
{
    struct
    {
        const char* mName;
        bool mFade;
        bool mNextLevel;
        std::vector<std::string> mLevels;
        int mProfileLevel;
        bool mProfile;
        Log mLog;
    } const kCases[] = {
        {"fade only", true, false, {"a.xml", "b.xml"}, 0, true, {}},
        {"fade and next level", true, true, {"a.xml", "b.xml"}, 0, true, {}},
        {"next level", false, true, {"a.xml", "b.xml"}, 1, true, {"level b.xml"}},
        {"past the list's end", false, true, {"a.xml", "b.xml"}, 5, true, {"level b.xml"}},
        {"an empty list", false, true, {}, 0, true, {"level data/levels/store/store.xml"}},
        {"no player", false, true, {"a.xml"}, 0, false, {"level data/levels/store/store.xml"}},
        {"plain", false, false, {"a.xml"}, 0, true, {"level data/levels/store/store.xml"}},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        mLog.clear();
        DestroyScreenFader();
        gLevels = aCase.mLevels;
        // A profile with the given level stands in as the current player, while an empty profile
        // list leaves no player at all.
        if (aCase.mProfile)
            MakeProfile()->mLevel = aCase.mProfileLevel;
        else
            MakeProfiles({});
        BoardDialogArgs anArgs;
        anArgs.mFadeOnClose = aCase.mFade;
        CStatsDialog* aDialog = OpenStats(75, "gold", anArgs);
        if (aCase.mNextLevel)
            aDialog->SetStartNextLevel();
        // The body click finishes the show, and 81 steps pass the open zoom, so the single press
        // below closes the dialog at once.
        aDialog->MouseDown(1, 1, 1);
        Steps(aDialog, 81);
        Press(aDialog, 1);
        CloseOut(aDialog);
        EXPECT_EQ(mLog, aCase.mLog);
        EXPECT_EQ(CScreenFader::Instance()->IsIdle(), !aCase.mFade);
    }
}

TEST_F(ResultDialogsTest, TheShowStandsStillWhileTheWindowIsInactive)
{
    CStatsDialog* aDialog = OpenStats();
    // By step 150 the first row has started to appear (its sound plays at step 101) and the second
    // has not (step 151).
    Steps(aDialog, 150);
    mApp->mHasFocus = false;
    float aRow = aDialog->GetRowAlpha(0);
    Steps(aDialog, 500);
    // With focus gone, 500 steps change neither row, so the show's clock only runs while the
    // window is active.
    EXPECT_EQ(aDialog->GetRowAlpha(0), aRow);
    EXPECT_EQ(aDialog->GetRowAlpha(1), 0.0f);
    mApp->mHasFocus = true;
}

// --- the competition -----------------------------------------------------------------------

TEST_F(ResultDialogsTest, CompetitionWonShowsTheTimeAndDropsTheCupBetween18And21Seconds)
{
    BoardDialogArgs anArgs;
    // 130 seconds of play time, which FormatPlayTime would show as 2:10.
    anArgs.mPlayTime = 130;
    CCompetitionStatsDialog* aDialog = OpenWon(anArgs);
    ASSERT_NE(aDialog, nullptr);
    int aShrinkStart = -1, aShrinkEnd = -1;
    for (int aStep = 1; aStep <= 300; aStep++)
    {
        float aScale = aDialog->GetCupScale();
        aDialog->Update();
        if (aScale == 2.5f && aDialog->GetCupScale() < 2.5f)
            aShrinkStart = aStep;
        if (aScale > 1.0f && aDialog->GetCupScale() == 1.0f)
            aShrinkEnd = aStep;
    }
    // The cup leaves scale 2.5 on step 181 and reaches 1.0 on step 211, so it drops over 30 steps.
    // Only one row sound and the level-complete sound play.
    EXPECT_EQ(aShrinkStart, 181);
    EXPECT_EQ(aShrinkEnd, 211);
    EXPECT_EQ(mSounds, (std::vector<std::string>{"sounds/show_in_stats", "sounds/level_complit"}));
}

// Unlike the level result, the first press closes at once and snaps the cup to full size and
// opacity. An empty next level goes to the store, a named one is loaded, and a fade logs nothing
// and leaves the fader busy. Only the click sound is heard, because the show is cut short at step
// 81.
TEST_F(ResultDialogsTest, CompetitionWonClosesAtTheFirstPressWithTheFinishedPicture)
{
    struct
    {
        const char* mName;
        std::string mNextLevel;
        bool mFade;
        Log mLog;
    } const kCases[] = {{"store", "", false, {"level data/levels/store/store.xml"}},
                        {"next level", "data/levels/chain/2.xml", false, {"level data/levels/chain/2.xml"}},
                        {"fade", "data/levels/chain/2.xml", true, {}}};
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        mLog.clear();
        mSounds.clear();
        DestroyScreenFader();
        BoardDialogArgs anArgs;
        anArgs.mPlayTime = 10;
        anArgs.mNextLevel = aCase.mNextLevel;
        anArgs.mFadeOnClose = aCase.mFade;
        CCompetitionStatsDialog* aDialog = OpenWon(anArgs);
        Steps(aDialog, 81);
        Press(aDialog, 1);
        EXPECT_TRUE(aDialog->IsClosing());
        EXPECT_EQ(aDialog->GetCupScale(), 1.0f);
        EXPECT_EQ(aDialog->GetCupAlpha(), 1.0f);
        CloseOut(aDialog);
        EXPECT_EQ(mLog, aCase.mLog);
        EXPECT_EQ(CScreenFader::Instance()->IsIdle(), !aCase.mFade);
        EXPECT_EQ(mSounds, (std::vector<std::string>{"sounds/game_sounds/button_click"}));
    }
}

TEST_F(ResultDialogsTest, CompetitionLostTakesThePresentByItsNameAndOtherCupsByNameAndKind)
{
    // The "present" kind uses the cup name alone (cup_3), while another kind appends it
    // (cup_3_bronze). No cup name gives no picture.
    EXPECT_EQ(OpenLost("cup_3", "present")->GetCup(), mPresent);
    EXPECT_EQ(OpenLost("cup_3", "bronze")->GetCup(), mBronze);
    EXPECT_EQ(OpenLost()->GetCup(), nullptr);
}

TEST_F(ResultDialogsTest, CompetitionLostFadesTheCupInOneAndAHalfSecondsAfterTheOpenZoom)
{
    CCompetitionLoseDialog* aDialog = OpenLost("cup_3", "bronze");
    Steps(aDialog, 80);
    // After 80 steps the open zoom is still running, so the button is not yet visible.
    EXPECT_FALSE(aDialog->GetButton(1)->mVisible);
    int aStep = 0;
    // Counts steps until the cup first becomes visible, giving up after 400.
    while (aDialog->GetCupAlpha() == 0 && aStep < 400)
    {
        if (aStep == 100)
        {
            // An inactive window stops the cup's clock.
            mApp->mHasFocus = false;
            Steps(aDialog, 100);
            mApp->mHasFocus = true;
        }
        aDialog->Update();
        aStep++;
    }
    // The open zoom ends on the first of these steps, the cup's clock runs
    // from there and passes 1.5 s on its 151st step.
    EXPECT_EQ(aStep, 151);
    EXPECT_EQ(mSounds, (std::vector<std::string>{"sounds/show_in_stats"}));
    Steps(aDialog, 100);
    // The fade completes within 100 further steps, and its sound is not repeated.
    EXPECT_EQ(aDialog->GetCupAlpha(), 1.0f);
    EXPECT_EQ(CountSounds("sounds/show_in_stats"), 1);
}

TEST_F(ResultDialogsTest, CompetitionLostClosesWithTheCupShownAndLeadsToTheStore)
{
    CCompetitionLoseDialog* aDialog = OpenLost("cup_3", "bronze");
    Steps(aDialog, 81);
    // Pressing before the cup's fade shows the cup at once, starts the close, and skips its sound.
    Press(aDialog, 1);
    EXPECT_EQ(aDialog->GetCupAlpha(), 1.0f);
    EXPECT_TRUE(aDialog->IsClosing());
    CloseOut(aDialog);
    EXPECT_EQ(mLog, (Log{"level data/levels/store/store.xml"}));
    EXPECT_EQ(CountSounds("sounds/show_in_stats"), 0);
}

// --- lose and no moves ---------------------------------------------------------------------

TEST_F(ResultDialogsTest, TheLoseDialogPlaysTheSameLevelAgainAfterItsCloseZoom)
{
    // Text 10 comes from this loaded line, and the dialog shows it without the number and newline.
    mApp->GetTexts()->LoadText(L"10 Out of air.\n");
    auto* aDialog = dynamic_cast<CLoseDialog*>(mBoard->ShowLoseDialog(10));
    ASSERT_NE(aDialog, nullptr);
    EXPECT_EQ(aDialog->GetText(), L"Out of air.");
    DialogButton* aButton = aDialog->GetButton(1);
    // The button is centred using the 150-pixel width of the help dialog's button picture, then
    // moved 2 pixels right; the no-moves dialog uses 1 pixel instead.
    EXPECT_EQ(aButton->mX, aDialog->mX + aDialog->mWidth / 2 - 150 / 2 + 2);
    EXPECT_EQ(aButton->mY, aDialog->mY + aDialog->mHeight - 70);
    // The button stays hidden for the 80-step open zoom and appears on step 81.
    Steps(aDialog, 80);
    EXPECT_FALSE(aButton->mVisible);
    Steps(aDialog, 1);
    EXPECT_TRUE(aButton->mVisible);
    Press(aDialog, 1);
    CloseOut(aDialog);
    // The close reloads test_board.xml, and the only sound is the click.
    EXPECT_EQ(mLog, (Log{"level test_board.xml"}));
    EXPECT_EQ(mSounds, (std::vector<std::string>{"sounds/game_sounds/button_click"}));
}

TEST_F(ResultDialogsTest, TheNoMovesDialogIsSilentAndShufflesOnlyAfterItsCloseZoom)
{
    Dialog* anOpened = mBoard->Open(DialogId::NoTurn, "images/interface/help_dialog/helpdialog_back");
    auto* aDialog = dynamic_cast<CNoTurnDialog*>(anOpened);
    ASSERT_NE(aDialog, nullptr);
    EXPECT_EQ(aDialog->GetButton(1)->mX, aDialog->mX + aDialog->mWidth / 2 - 150 / 2 + 1);
    Steps(aDialog, 81);
    EXPECT_TRUE(mLog.empty());
    // Even with a hover and a press, the no-moves dialog plays no sound at all.
    aDialog->ButtonMouseEnter(1);
    Press(aDialog, 1);
    EXPECT_TRUE(aDialog->IsClosing());
    // The shuffle is logged only on the step after the 80-step close zoom.
    Steps(aDialog, 80);
    EXPECT_TRUE(mLog.empty());
    Steps(aDialog, 1);
    EXPECT_EQ(mLog, (Log{"shuffle"}));
    EXPECT_TRUE(mSounds.empty());
}

TEST_F(ResultDialogsTest, ALevelChangeKillsTheNoMovesDialogWithoutAShuffle)
{
    Dialog* aDialog = mBoard->Open(DialogId::NoTurn, "images/interface/help_dialog/helpdialog_back");
    Steps(aDialog, 81);
    // ButtonDepress starts the close directly. After 40 steps the close zoom is only halfway
    // through when the level change arrives.
    static_cast<CGameDialog*>(aDialog)->ButtonDepress(1);
    Steps(aDialog, 40);
    mApp->LoadLevel("no_such_level.xml");
    // Loading a level removes the dialog at once; after the pending deletes run, no shuffle has
    // been logged.
    EXPECT_EQ(mApp->CountDialogs(), 0);
    mApp->ProcessDeferredDeletes();
    EXPECT_TRUE(mLog.empty());
}

} // namespace
} // namespace DialogTest
