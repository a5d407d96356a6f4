// The level result: its show step by step, its rows and cup, and where the
// close leads.
#include "game/dialogs/StatsDialog.h"

#include "framework/core/Common.h"
#include "framework/core/Matrix.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/dialogs/HoStatsDialog.h"

namespace Vorn
{

namespace
{

// Level path that LeaveResultDialog loads when it gets an empty path, so an empty path opens the
// store.
const char* const kStorePath = "data/levels/store/store.xml";

} // namespace

// Saves the clip rectangle, widens it 200 pixels past each dialog edge so the enlarged cup is not
// cut, draws colorized with theAlpha, then restores the clip. With theScale 2.5 and gScale 1 the
// cup sits 150 pixels right of the middle; at scale 1 the offset is 0 and it is centred.
void DrawDroppingCup(Graphics* g, Image* theCup, float theAlpha, float theScale, int theDialogWidth,
                     int theDialogHeight, float theCentreY)
{
    if (theCup == nullptr || theAlpha <= 0)
        return;
    const Rect anOldClip = g->mClipRect;
    g->SetClipRect(Rect(-200, -200, theDialogWidth + 400, theDialogHeight + 400));
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, static_cast<int>(theAlpha * 255)));
    AffineTransform aTransform;
    aTransform.Scale(theScale * gScale, theScale * gScale);
    aTransform.Translate(static_cast<float>(theDialogWidth) / 2 + gScale * (theScale - 1) * 100, theCentreY);
    g->DrawImageTransform(theCup, aTransform, 0, 0);
    g->SetColorizeImages(false);
    g->mClipRect = anOldClip;
}

void DrawResultRow(Graphics* g, const std::wstring& theLabel, const std::wstring& theValue, float theAlpha,
                   float theLabelX, float theRightX, float y)
{
    g->SetColor(Color(255, 255, 255));
    g->DrawString(theLabel, Scaled(theLabelX), Scaled(y));
    g->SetColor(Color(255, 255, 255, static_cast<int>(theAlpha * 255)));
    // The value is right-aligned by subtracting its text width from the scaled right edge.
    g->DrawString(theValue, Scaled(theRightX) - TextWidth(g->GetFont(), theValue), Scaled(y));
}

void LeaveResultDialog(bool theFadeOnly, const std::string& theLevelPath)
{
    if (theFadeOnly)
    {
        CScreenFader::Instance()->FadeOut();
        return;
    }
    // With no current board nothing happens.
    if (CBaseBoard* aBoard = CurrentBoard())
        aBoard->ChangeLevel(theLevelPath.empty() ? kStorePath : theLevelPath);
}

// Button id 1 is Continue; PlaceWidgets and ButtonDepress look it up by that id.
CStatsDialog::CStatsDialog(Image* theBackground) : CGameDialog(theBackground, DialogId::LevelStats, true)
{
    MakeButton(1, "images/interface/stats_screen/cont_button", false);
}

void CStatsDialog::SetResult(int thePlaySeconds, int theMoney, int theMedalMoney, const std::string& theMedal)
{
    mPlaySeconds = thePlaySeconds;
    mMoney = theMoney;
    mMedalMoney = theMedalMoney;
    mMedal = theMedal;
    // Any medal other than "gold" or "silver", an empty one included, gets the complete cup.
    const char* aCup = theMedal == "gold" ? "gold_cup" : (theMedal == "silver" ? "silver_cup" : "complete_cup");
    mCup = DialogImage(std::string("images/interface/stats_screen/") + aCup);
}

int CStatsDialog::GetShownTotal() const
{
    // The total grows with the count factor and is truncated: money 100, medal money 50 and factor
    // 0.5 give 75.
    return static_cast<int>(static_cast<float>(mMoney + mMedalMoney) * mCountFactor);
}

void CStatsDialog::PlaceWidgets() { PlaceButton(GetButton(1), mX + mWidth / 2, 0, 68); }

void CStatsDialog::DrawContent(Graphics* g)
{
    g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
    g->SetColor(Color(255, 255, 255));
    DrawCentredLine(g, DialogText(19), mWidth, Scaled(39));
    // Each row holds its baseline in design pixels, its label text id and its value.
    struct
    {
        int mY;
        int mLabel;
        std::wstring mValue;
    } const kRows[] = {{90, 36, CHoStatsDialog::FormatPlayTime(mPlaySeconds)},
                       {122, 37, FormatWString(L"%i", mMoney)},
                       {153, 38, FormatWString(L"%i", mMedalMoney)},
                       {195, 39, FormatWString(L"%i", GetShownTotal())}};
    for (int i = 0; i < 4; i++)
        DrawResultRow(g, DialogText(kRows[i].mLabel), kRows[i].mValue, mRowAlpha[i], 50, 320,
                      static_cast<float>(kRows[i].mY));
    DrawDroppingCup(g, mCup, mCupAlpha, mCupScale, mWidth, mHeight, 290 * gScale);
}

void CStatsDialog::StepContent()
{
    // Timeline: rows start at 1.0, 1.5, 2.0 and 2.5 seconds and each fades in over about a third
    // of a second. The count runs from 3.0 seconds at 0.8 per second and reaches 1 near 4.25
    // seconds. The cup fades in from 4.5 seconds and shrinks from 4.8 seconds at 5 per second, so
    // 2.5 reaches 1 after 0.3 seconds.
    mShowTime += gFrameTime;
    const float t = mShowTime;
    // The first three rows appear with a sound each, the total silently.
    const float kRowStart[] = {1.0f, 1.5f, 2.0f, 2.5f};
    for (int i = 0; i < 4; i++)
        if (t > kRowStart[i])
        {
            // Alpha is still 0 only on a row's first frame, so each of these rows sounds once.
            if (i < 3 && mRowAlpha[i] == 0)
                PlayDialogSound("sounds/show_in_stats");
            mRowAlpha[i] += 3 * gFrameTime;
        }
    if (t > 3.0f)
    {
        mCountFactor += 0.8f * gFrameTime;
        // Checked after the increment, so no coin sound plays once the count has reached 1.
        if (mCountFactor < 1.0f)
        {
            mMoneySoundTimer += gFrameTime;
            if (mMoneySoundTimer > 0.1f)
            {
                mMoneySoundTimer = 0;
                PlayDialogSound("sounds/add_money");
            }
        }
    }
    if (t > 4.5f)
    {
        if (!mCompleteSoundPlayed)
        {
            mCompleteSoundPlayed = true;
            PlayDialogSound("sounds/level_complit");
        }
        mCupAlpha += 3 * gFrameTime;
    }
    if (t > 4.8f)
        mCupScale -= 5 * gFrameTime;
    // Clamping after every increment keeps alphas and the count at most 1 and the cup scale at
    // least 1, the exact value ButtonDepress tests.
    for (float& anAlpha : mRowAlpha)
        anAlpha = MinF(anAlpha, 1);
    mCountFactor = MinF(mCountFactor, 1);
    mCupAlpha = MinF(mCupAlpha, 1);
    mCupScale = MaxF(mCupScale, 1);
}

// Sets every value to its end. Because the rows are no longer 0, the count is 1 and the flag is
// set, later steps play none of the show's sounds.
void CStatsDialog::FastForward()
{
    for (float& anAlpha : mRowAlpha)
        anAlpha = 1;
    mCountFactor = mCupAlpha = mCupScale = 1;
    mCompleteSoundPlayed = true;
}

// Any mouse press on the dialog completes the show.
void CStatsDialog::MouseDown(int, int, int) { FastForward(); }

void CStatsDialog::ButtonDepress(int theId)
{
    if (theId != 1 || mClosing)
        return;
    // Exact comparison works because both the clamp and FastForward set the scale to exactly 1.0.
    if (mCupScale == 1.0f)
        StartClose();
    else
    {
        PlayDialogSound("sounds/game_sounds/button_click");
        FastForward();
    }
}

void CStatsDialog::OnClosed()
{
    std::string aLevel;
    // A level index outside the list falls back to the last level. Without the next-level request
    // aLevel stays empty, which means the store unless the close only fades.
    CPlayerProfile* aProfile = CurrentProfile();
    // With no list or no player there is no next level: the store opens.
    if (mStartNextLevel && aProfile != nullptr && !gLevels.empty())
        aLevel = aProfile->mLevel >= 0 && aProfile->mLevel < static_cast<int>(gLevels.size()) ? gLevels[aProfile->mLevel]
                                                                                            : gLevels.back();
    LeaveResultDialog(mFadeOnClose, aLevel);
}

} // namespace Vorn
