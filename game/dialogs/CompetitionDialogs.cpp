// The competition's result dialogs: their shows, contents and follow-ups.
#include "game/dialogs/CompetitionDialogs.h"

#include "framework/core/Matrix.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/dialogs/HoStatsDialog.h"
#include "game/dialogs/StatsDialog.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

CCompetitionStatsDialog::CCompetitionStatsDialog(Image* theBackground)
    : CGameDialog(theBackground, DialogId::CompetitionStats, true)
{
    // Button 1 is the continue button and the only one this dialog handles.
    MakeButton(1, "images/interface/stats_screen/cont_button", false);
}

void CCompetitionStatsDialog::SetPlayTime(int theSeconds)
{
    mPlaySeconds = theSeconds;
    mCup = DialogImage("images/interface/stats_screen/gold_cup");
}

void CCompetitionStatsDialog::PlaceWidgets() { PlaceButton(GetButton(1), mX + mWidth / 2, 0, 61); }

void CCompetitionStatsDialog::DrawContent(Graphics* g)
{
    g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
    g->SetColor(Color(255, 255, 255));
    DrawCentredLine(g, DialogText(19), mWidth, Scaled(35));
    // The play time row is drawn at mTimeAlpha, so it stays hidden until StepContent starts fading
    // it in.
    DrawResultRow(g, DialogText(36), CHoStatsDialog::FormatPlayTime(mPlaySeconds), mTimeAlpha, 40, 305, 105);
    DrawDroppingCup(g, mCup, mCupAlpha, mCupScale, mWidth, mHeight, 203 * gScale);
}

void CCompetitionStatsDialog::StepContent()
{
    // The timeline runs as follows. After 1.0 s the time row fades in over a third of a second.
    // After 1.5 s the cup does the same. After 1.8 s the cup shrinks from 2.5 at 5 per second and
    // reaches 1 after 0.3 s.
    mShowTime += gFrameTime;
    if (mShowTime > 1.0f)
    {
        // Each sound plays only on the first step of its fade, while the alpha is still 0. Once
        // Complete has run, the alphas are already 1 and the sounds never play.
        if (mTimeAlpha == 0)
            PlayDialogSound("sounds/show_in_stats");
        mTimeAlpha += 3 * gFrameTime;
    }
    if (mShowTime > 1.5f)
    {
        if (mCupAlpha == 0)
            PlayDialogSound("sounds/level_complit");
        mCupAlpha += 3 * gFrameTime;
    }
    if (mShowTime > 1.8f)
        mCupScale -= 5 * gFrameTime;
    // The clamps hold the values at their end states however long the dialog stays open, and they
    // leave Complete's values unchanged.
    mTimeAlpha = MinF(mTimeAlpha, 1);
    mCupAlpha = MinF(mCupAlpha, 1);
    mCupScale = MaxF(mCupScale, 1);
}

// Complete jumps every animated value to its end without touching mShowTime, and the clamps in
// StepContent keep the values there.
void CCompetitionStatsDialog::Complete() { mTimeAlpha = mCupAlpha = mCupScale = 1; }

// A click anywhere on the dialog skips the animation.
void CCompetitionStatsDialog::MouseDown(int, int, int) { Complete(); }

void CCompetitionStatsDialog::ButtonDepress(int theId)
{
    // The mClosing check stops a second press from starting a second close.
    if (theId != 1 || mClosing)
        return;
    // One press always closes, with the finished picture in the zoom.
    Complete();
    StartClose();
}

// LeaveResultDialog receives the values given to SetFadeOnClose and SetNextLevel, which default to
// no fade and an empty path.
void CCompetitionStatsDialog::OnClosed() { LeaveResultDialog(mFadeOnClose, mNextLevel); }

// ---------------------------------------------------------------------------

CCompetitionLoseDialog::CCompetitionLoseDialog(Image* theBackground, int theReasonTextId)
    : CGameDialog(theBackground, DialogId::CompetitionLose, true), mReason(DialogText(theReasonTextId))
{
    MakeButton(1, "images/interface/help_dialog/cont_button", true);
}

void CCompetitionLoseDialog::SetCup(const std::string& theName, const std::string& theKind)
{
    // For example, SetCup("shell", "silver") loads "images/trophy_room/shell_silver", while kind
    // "present" loads "images/trophy_room/shell".
    mCup = DialogImage("images/trophy_room/" + theName + (theKind == "present" ? "" : "_" + theKind));
}

void CCompetitionLoseDialog::PlaceWidgets() { PlaceButton(GetButton(1), mX + mWidth / 2, 0, 62); }

void CCompetitionLoseDialog::DrawContent(Graphics* g)
{
    g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
    g->SetColor(Color(255, 255, 255));
    DrawCentredLine(g, DialogText(44), mWidth, Scaled(32));
    // SetFont may have set a null font when there is no app, so the reason is wrapped only when a
    // font exists.
    if (g->GetFont() != nullptr)
        g->DrawWrappedText(mReason, Scaled(20), Scaled(85), mWidth - Scaled(40), -1, JUSTIFY_CENTER);
    // The cup is drawn only after it has loaded and its fade has begun.
    if (mCup == nullptr || mCupAlpha <= 0)
        return;
    // Colorizing lets the colour's alpha fade the image. It is switched off again so that later
    // images are not tinted.
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, static_cast<int>(mCupAlpha * 255)));
    AffineTransform aTransform;
    // The cup is drawn at half its size times gScale, moved to the dialog's horizontal middle and
    // 240 design pixels down.
    aTransform.Scale(0.5f * gScale, 0.5f * gScale);
    aTransform.Translate(static_cast<float>(mWidth) / 2, 240 * gScale);
    g->DrawImageTransform(mCup, aTransform, 0, 0);
    g->SetColorizeImages(false);
}

void CCompetitionLoseDialog::StepContent()
{
    // The cup's clock runs only while the dialog is fully open.
    if (!IsOpen())
        return;
    mShowTime += gFrameTime;
    if (mShowTime > 1.5f)
    {
        if (mCupAlpha == 0)
            PlayDialogSound("sounds/show_in_stats");
        // The cup fades in at 3 per second, so it takes a third of a second, capped at 1.
        mCupAlpha = MinF(mCupAlpha + 3 * gFrameTime, 1);
    }
}

void CCompetitionLoseDialog::ButtonDepress(int theId)
{
    if (theId != 1 || mClosing)
        return;
    // The cup shows in the close zoom even when it had not appeared yet.
    mCupAlpha = 1;
    StartClose();
}

// A lost competition always leaves with no fade and no next level.
void CCompetitionLoseDialog::OnClosed() { LeaveResultDialog(false, ""); }

} // namespace Vorn
