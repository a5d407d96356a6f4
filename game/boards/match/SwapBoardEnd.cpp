// The end of a swap level: the player's and the opponent's oxygen, the play
// clock with its gold and silver ribbons, the loss by oxygen or by the
// opponent's goals, the win with its medal and money, the result dialogs,
// the after-game scene and the next level. A level ends once.
#include <algorithm>

#include "framework/core/Common.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/Dialog.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"
#include "game/boards/match/SwapDrawing.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

constexpr const char* kStoreLevel = "data/levels/store/store.xml";

// Inflow drains at 10 units a second; the full 0.1 is added even when less
// was left.
void DrainInflow(float& theValue, float& theInflow)
{
    if (theInflow <= 0)
        return;
    theInflow -= 0.1f;
    theValue += 0.1f;
    // The clamp keeps the inflow from going below zero, so the next call returns early. For
    // example, an inflow of 0.25 lasts three calls and adds 0.3 in all.
    theInflow = std::max(theInflow, 0.0f);
}

bool StartedFromTrophyRoom(CPlayerProfile* theProfile)
{
    return theProfile != nullptr && theProfile->GetFlag("level_started_from") == "trophy_room";
}

} // namespace

// A time from the level file is held first to the range whose whole
// minutes convert to int.
std::wstring ClockText(float theSeconds)
{
    float aTime = HoldLevelQuantity(theSeconds, 0);
    // Whole minutes first, then the seconds left over. For example, 125.7 gives 2 and 5, and
    // "%.2i" pads the seconds to "2:05".
    int aMinutes = static_cast<int>(aTime / 60);
    int aSeconds = static_cast<int>(aTime - 60 * aMinutes);
    return SwapFormat("%i:%.2i", aMinutes, aSeconds);
}

// Oxygen is not added at once. The amount goes into the inflow, which CheckLose (player) or
// UpdateAiOxygen (opponent) move into oxygen 0.1 per call.
void CSwapBoard::AddOxygen(float theAmount, bool forOpponent) { (forOpponent ? mAiOxygenInflow : mOxygenInflow) += theAmount; }

// Runs on every play update, even after the loss. Oxygen keeps draining and clamping, and only the
// loss handling below is guarded to happen once.
void CSwapBoard::CheckLose()
{
    CPlayerProfile* aProfile = SwapProfile();
    // In timed mode the player's oxygen falls 0.01 per call, but only while the player can act.
    if (aProfile != nullptr && aProfile->mTimedMode && mCellManager && mCellManager->CanPlayerAct())
        mOxygen -= 0.01f;
    DrainInflow(mOxygen, mOxygenInflow);
    // The clamp comes after the drain, so an inflow that would push oxygen past mMaxOxygen is cut
    // off. It also makes the exact comparison with 0 below reachable.
    mOxygen = std::clamp(mOxygen, 0.0f, mMaxOxygen);
    if (mLossHandled || mResultShown || !mCellManager)
        return;
    bool aCompetition = mCellManager->IsCompetition();
    int aReason = 0;
    // Reason 10 is oxygen gone in a plain level, 14 is oxygen gone in a competition, and 13 is the
    // opponent reaching its goals. A plain level can only lose by oxygen.
    if (mOxygen == 0)
        aReason = aCompetition ? 14 : 10;
    else if (aCompetition && mCellManager->AiGoalsReached())
        aReason = 13;
    if (aReason == 0)
        return;
    // Set before the profile and dialog calls, so later updates stop at the guard above.
    mLossHandled = true;
    if (aProfile != nullptr)
    {
        if (!mChiefDialogAfterLose.empty())
            aProfile->SetPendingDialog(mChiefDialogAfterLose);
        if (!mCupOnLoseName.empty())
            aProfile->AwardCup(mCupOnLoseName, mCupOnLoseKind);
    }
    Dialog* aDialog = nullptr;
    if (aCompetition)
    {
        aDialog = ShowCompetitionLoseDialog(aReason, mCupOnLoseName, mCupOnLoseKind);
        // A lost competition still moves the profile's level on, unless it was started from the
        // trophy room.
        if (aProfile != nullptr && !StartedFromTrophyRoom(aProfile))
            aProfile->IncrementLevel();
    }
    else
        aDialog = ShowLoseDialog(10);
    // When no lose dialog opened, nothing would close and change the level, so the change happens
    // here.
    if (aDialog == nullptr)
        ChangeLevelAfterLoss();
}

// The IsLeaving check keeps a change already under way from being started twice.
void CSwapBoard::ChangeLevelAfterLoss()
{
    // What the lose dialogs do once closed: the same level again, or the
    // store after a competition.
    if (!IsLeaving())
        ChangeLevel(mCellManager && mCellManager->IsCompetition() ? std::string(kStoreLevel) : mLevelPath);
}

// The opponent's counterpart of CheckLose's oxygen part. It drains only during the opponent's
// turn, and no loss is checked here.
void CSwapBoard::UpdateAiOxygen()
{
    if (mCellManager && mCellManager->IsAiTurn())
        mAiOxygen -= 0.01f;
    DrainInflow(mAiOxygen, mAiOxygenInflow);
    mAiOxygen = std::clamp(mAiOxygen, 0.0f, mMaxOxygen);
}

// With gold at 60 and silver at 120: past 60 the gold ribbon fades by 0.01 a call while the silver
// one appears, so they swap fully over 100 calls. Past 120 the silver ribbon fades as well. At
// exactly 60, nothing changes.
void CSwapBoard::UpdateRibbons()
{
    if (mPlayTime > mGoldTime)
        mGoldRibbonAlpha -= 0.01f;
    if (mPlayTime > mGoldTime && mPlayTime < mSilverTime)
        mSilverRibbonAlpha += 0.01f;
    if (mPlayTime > mSilverTime)
        mSilverRibbonAlpha -= 0.01f;
    mGoldRibbonAlpha = std::clamp(mGoldRibbonAlpha, 0.0f, 1.0f);
    mSilverRibbonAlpha = std::clamp(mSilverRibbonAlpha, 0.0f, 1.0f);
}

// s is the HUD slide, and it shifts everything left. A competition shows only the plain window
// with the elapsed time, with no ribbons or freeze images.
void CSwapBoard::DrawTimer(Graphics* g, float s)
{
    Font* aFont = gAppBase != nullptr ? gAppBase->mHudFont : nullptr;
    Image* aWindow = SwapImage("images/hud/window_time");
    auto aWidth = [](Image* theImage) { return theImage != nullptr ? static_cast<float>(theImage->mWidth) : 0.0f; };
    if (mCellManager && mCellManager->IsCompetition())
    {
        DrawSwapImage(g, aWindow, 108 - aWidth(aWindow) / 2 - s, 241);
        DrawSwapTextCentred(g, aFont, ClockText(mPlayTime), 108 - s, 263);
        return;
    }
    g->SetColorizeImages(true);
    auto aFaded = [&](Image* theImage, float theAlpha, float x, float y, float theTextX, float theTextY,
                      float theSeconds) {
        int anAlpha = static_cast<int>(theAlpha * 255);
        g->SetColor(Color(255, 255, 255, anAlpha));
        DrawSwapImage(g, theImage, x - aWidth(theImage) / 2 - s, y);
        if (aFont != nullptr)
        {
            std::wstring aText = ClockText(theSeconds);
            g->SetFont(aFont);
            g->SetColor(Color(255, 255, 255, anAlpha));
            g->DrawString(aText, static_cast<int>((theTextX - s) * gScale) - aFont->GetStringWidth(aText) / 2,
                          static_cast<int>(theTextY * gScale));
        }
    };
    // Each ribbon counts down to its own deadline, held at 0 once passed.
    if (mGoldRibbonAlpha != 0)
        aFaded(SwapImage("images/hud/ribbon_gold"), mGoldRibbonAlpha, 107, 240, 107, 262,
               std::max(mGoldTime - mPlayTime, 0.0f));
    if (mSilverRibbonAlpha != 0)
        aFaded(SwapImage("images/hud/ribbon_silver"), mSilverRibbonAlpha, 107, 240, 107, 262,
               std::max(mSilverTime - mPlayTime, 0.0f));
    // After the silver time, the window with the elapsed time fades in as the silver ribbon fades
    // out.
    if (mPlayTime >= mSilverTime && 1 - mSilverRibbonAlpha > 0)
        aFaded(aWindow, 1 - mSilverRibbonAlpha, 108, 241, 108, 263, mPlayTime);
    // The freeze images are drawn over the timer, each at its own alpha.
    for (int i = 0; i < 3; i++)
        if (mFreezeAlphas[i] > 0)
        {
            g->SetColor(Color(255, 255, 255, static_cast<int>(mFreezeAlphas[i] * 255)));
            DrawSwapImage(g, mFreezeImages[i], 15 - s, 235);
        }
    g->SetColorizeImages(false);
}

// The bounds are strict. With gold at 60 and silver at 120, 59.9 earns gold, 60 earns silver, and
// 120 earns nothing with no money.
std::string CSwapBoard::DecideMedal(float thePlayTime, int& theMedalMoney) const
{
    if (thePlayTime < mGoldTime)
    {
        theMedalMoney = mGoldMoney;
        return "gold";
    }
    if (thePlayTime < mSilverTime)
    {
        theMedalMoney = mSilverMoney;
        return "silver";
    }
    theMedalMoney = 0;
    return "";
}

// Called each play update once the grid is won, it advances one stage per call. First it shows the
// result. Then it waits while the stats dialog is open. Then it starts the after-game scene once.
// Finally it changes level after that scene ends and Update stops returning early on mInterlude.
void CSwapBoard::CheckWin()
{
    if (!mCellManager || mLossHandled || !mCellManager->IsWinReady())
        return;
    if (IsDialogOpen(DialogId::LevelStats) || IsDialogOpen(DialogId::CompetitionStats))
        return;
    if (!mResultShown)
    {
        mResultShown = true;
        if (mCellManager->IsCompetition())
            ShowCompetitionWin();
        else
            ShowLevelWin();
        return;
    }
    if (!mAfterGameScene.empty())
    {
        // Waits for the fader to go idle before fading in the scene.
        if (!CScreenFader::Instance()->IsIdle())
            return;
        CScreenFader::Instance()->FadeIn();
        // The path is copied before clearing, so the next pass skips this branch and goes on to
        // the level change.
        std::string aPath = mAfterGameScene;
        mAfterGameScene.clear();
        mInterlude = std::make_unique<CBaseBoard>(aPath, true);
        mInterlude->LoadObjects(aPath);
        for (CDrawableObject* anObject : mInterlude->GetObjects())
            anObject->SetLinearBlend(false);
        // The buttons stay hidden during the scene. Update shows them again when the interlude
        // ends.
        HideAllButtons();
        return;
    }
    if (!IsLeaving())
        ChangeLevel(mNextLevel.empty() ? std::string(kStoreLevel) : mNextLevel);
}

void CSwapBoard::PayWin(CPlayerProfile& theProfile, int theMedalMoney)
{
    // -1 means the level grants no step of that bonus.
    if (mNetStep != -1)
        theProfile.SetMaxNetStep(mNetStep);
    if (mFrozeTimeStep != -1)
        theProfile.SetMaxFrozeTimeStep(mFrozeTimeStep);
    if (mMixCellsStep != -1)
        theProfile.SetMaxMixCellsStep(mMixCellsStep);
    // The level's money and the medal's are paid together. For example, 50 and a gold bonus of 30
    // add 80.
    theProfile.AddMoney(mMoney + theMedalMoney);
}

void CSwapBoard::ShowLevelWin()
{
    CPlayerProfile* aProfile = SwapProfile();
    int aMedalMoney = 0;
    std::string aMedal = DecideMedal(mPlayTime, aMedalMoney);
    if (aProfile != nullptr)
    {
        if (!mChiefDialogAfterWin.empty())
            aProfile->SetPendingDialog(mChiefDialogAfterWin);
        if (!mCupOnWinName.empty())
            aProfile->AwardCup(mCupOnWinName, mCupOnWinKind);
        if (mLetterTextAfterWin != -1)
            aProfile->SetLetterTextId(mLetterTextAfterWin);
        PayWin(*aProfile, aMedalMoney);
        // A plain level win always moves the profile's level on. A competition win does so only
        // without a next level and outside the trophy room.
        aProfile->IncrementLevel();
    }
    Dialog* aDialog =
        OpenBoardDialog(DialogId::LevelStats, "images/interface/stats_screen/statsscreen_background", BoardDialogArgs());
    if (auto* aResult = dynamic_cast<CStatsResult*>(aDialog))
    {
        // The play time is shown in whole seconds, truncated.
        aResult->SetResult(static_cast<int>(mPlayTime), mMoney, aMedalMoney, aMedal);
        if (mStartNextLevel)
            aResult->SetStartNextLevel();
        // The board's own change leads to the after-game scene or the level's
        // next level; the dialog only fades out.
        if (!mAfterGameScene.empty() || !mNextLevel.empty())
            aResult->SetFadeOnClose(true);
    }
}

void CSwapBoard::ShowCompetitionWin()
{
    CPlayerProfile* aProfile = SwapProfile();
    int aMedalMoney = 0;
    std::string aMedal = DecideMedal(mPlayTime, aMedalMoney);
    if (aProfile != nullptr)
    {
        if (!mChiefDialogAfterWin.empty())
            aProfile->SetPendingDialog(mChiefDialogAfterWin);
        if (mLetterTextAfterWin != -1)
            aProfile->SetLetterTextId(mLetterTextAfterWin);
        if (!mCupOnWinName.empty())
            aProfile->AwardCup(mCupOnWinName, mCupOnWinKind);
        if (mNextLevel.empty() && !StartedFromTrophyRoom(aProfile))
            aProfile->IncrementLevel();
        PayWin(*aProfile, aMedalMoney);
    }
    BoardDialogArgs anArgs;
    anArgs.mPlayTime = static_cast<int>(mPlayTime);
    anArgs.mNextLevel = mNextLevel;
    // Here only an after-game scene makes the dialog fade on close.
    anArgs.mFadeOnClose = !mAfterGameScene.empty();
    OpenBoardDialog(DialogId::CompetitionStats, "images/interface/comp_stats_screen/comp_stats_screen", anArgs);
}

} // namespace Vorn
