// The hidden-object result: its timeline of lines, its content and the way
// back to the store.
#include "game/dialogs/HoStatsDialog.h"

#include "framework/core/Common.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"

namespace Vorn
{

namespace
{

constexpr int kCels = 36;
constexpr int kSheetSide = 6;

} // namespace

CHoStatsDialog::CHoStatsDialog(Image* theBackground)
    : CGameDialog(theBackground, DialogId::HoStats, true)
{
    MakeButton(1, "images/interface/stats_screen/cont_button", false);
}

void CHoStatsDialog::SetStatsText(int theTextId, Image* thePicture)
{
    mStatsText = DialogText(theTextId);
    mPicture = thePicture;
}

void CHoStatsDialog::SetResult(int thePlaySeconds, int theMoney)
{
    mPlaySeconds = thePlaySeconds;
    mMoney = theMoney;
}

std::wstring CHoStatsDialog::FormatPlayTime(int theSeconds)
{
    return FormatWString(L"%i:%.2i", theSeconds / 60, theSeconds % 60);
}

void CHoStatsDialog::PlaceWidgets()
{
    PlaceButton(GetButton(1), mX + mWidth / 2, 0, 62);
}

void CHoStatsDialog::DrawContent(Graphics* g, float theFactor)
{
    // With no simple font, the wrapped stats text below is skipped.
    Font* aFont = gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr;
    g->SetFont(aFont);
    // Every alpha is scaled by theFactor, so Draw can fade the whole content in or out during the
    // plain zoom.
    auto White = [&](float theAlpha) { g->SetColor(Color(255, 255, 255, static_cast<int>(theAlpha * 255))); };
    // The right edge sits at design x 313. Each text is shifted left by its own width, so "1:05"
    // and "12:30" end at the same place.
    auto RightAligned = [&](const std::wstring& theText, int y) {
        g->DrawString(theText, Scaled(313) - TextWidth(aFont, theText), Scaled(static_cast<float>(y)));
    };
    White(theFactor);
    DrawCentredLine(g, DialogText(19), mWidth, Scaled(34));
    // The stats text and the picture share mTextFade, the last of the three fades to start.
    White(theFactor * mTextFade);
    if (aFont != nullptr)
        g->DrawWrappedText(mStatsText, Scaled(25), Scaled(155), mWidth - Scaled(50), -1, JUSTIFY_CENTER);
    White(theFactor);
    g->DrawString(DialogText(36), Scaled(25), Scaled(82));
    g->DrawString(DialogText(18), Scaled(25), Scaled(114));
    White(theFactor * mTimeFade);
    RightAligned(FormatPlayTime(mPlaySeconds), 82);
    White(theFactor * mMoneyFade);
    RightAligned(FormatWString(L"%i", mMoney), 114);

    // A sheet narrower or shorter than six pixels would give zero-sized cels, so the picture is
    // skipped.
    if (mPicture == nullptr || mPicture->mWidth < kSheetSide || mPicture->mHeight < kSheetSide)
        return;
    // mPictureTime counts cels as a float. Truncating it picks the current cel, and min keeps it
    // on the sheet. Cel 14, for example, lies in column 14 % 6 = 2 and row 14 / 6 = 2.
    int aCel = std::min(static_cast<int>(mPictureTime), kCels - 1);
    int aCelWidth = mPicture->mWidth / kSheetSide;
    int aCelHeight = mPicture->mHeight / kSheetSide;
    Rect aSource(aCel % kSheetSide * aCelWidth, aCel / kSheetSide * aCelHeight, aCelWidth, aCelHeight);
    float w = static_cast<float>(aCelWidth) * gScale;
    float h = static_cast<float>(aCelHeight) * gScale;
    g->SetColorizeImages(true);
    White(theFactor * mTextFade);
    // The cel is drawn at its sheet size times gScale, centred on the dialog's middle horizontally
    // and on design y 260 vertically.
    g->DrawImageSectionStretched(mPicture,
                                 Rect(static_cast<int>(static_cast<float>(mWidth / 2) - w / 2),
                                      static_cast<int>(260 * gScale - h / 2), static_cast<int>(w),
                                      static_cast<int>(h)),
                                 aSource);
    g->SetColorizeImages(false);
}

void CHoStatsDialog::StepBeforeZoom()
{
    if (mPicture == nullptr)
        return;
    // The cel rate comes from the image's own frame delay. Without one it is 0.1 s per cel, so the
    // 36 cels loop in 3.6 s.
    float aDelay = mPicture->mFrameDelay > 0 ? mPicture->mFrameDelay : 0.1f;
    mPictureTime += gFrameTime / aDelay;
    // The loop restarts at the first cel and drops any fraction past the last one.
    if (mPictureTime >= kCels)
        mPictureTime = 0;
}

void CHoStatsDialog::StepContent()
{
    // The time, money and text lines start at 1, 2 and 3 seconds of mShowTime. Each rises by 3 per
    // second, so it is fully shown a third of a second later.
    mShowTime += gFrameTime;
    float* aFades[] = {&mTimeFade, &mMoneyFade, &mTextFade};
    for (int k = 1; k <= 3; k++)
    {
        float& aFade = *aFades[k - 1];
        if (mShowTime > static_cast<float>(k))
        {
            // The sound plays once per line, on the frame where its fade is still exactly zero.
            if (aFade == 0)
                PlayDialogSound("sounds/show_in_stats");
            aFade += 3 * gFrameTime;
        }
        // The cap at 1 is what lets ButtonDepress's test mTextFade == 1 succeed once the text is
        // fully shown.
        aFade = MinF(aFade, 1);
    }
}

// All fades jump to full. Since none is zero any longer, StepContent plays no further line sounds.
void CHoStatsDialog::CompleteLines() { mTimeFade = mMoneyFade = mTextFade = 1; }

void CHoStatsDialog::ButtonDepress(int theId)
{
    if (theId != 1)
        return;
    // The first press completes the lines with a click sound; a press after the text is fully
    // shown closes the dialog.
    if (mTextFade == 1)
        StartClose();
    else
    {
        PlayDialogSound("sounds/game_sounds/button_click");
        CompleteLines();
    }
}

void CHoStatsDialog::MouseDown(int, int, int)
{
    // A click completes the lines only once mShowTime has passed mZoomTime.
    if (mZoomTime < mShowTime)
        CompleteLines();
}

void CHoStatsDialog::OnClosed()
{
    // Every close leads to the store level, when a board exists.
    if (CBaseBoard* aBoard = CurrentBoard())
        aBoard->ChangeLevel("data/levels/store/store.xml");
}

void CHoStatsDialog::RenderSnapshot()
{
    // With the plain fade selected, no snapshot is taken; Draw then fades the live content instead
    // of calling DrawZoom.
    if (gGameSettings.mDisableEffectInHoStats)
        return;
    CGameDialog::RenderSnapshot();
}

void CHoStatsDialog::Draw(Graphics* g)
{
    if (!IsZooming())
    {
        DrawBackground(g);
        DrawContent(g, 1);
    }
    else if (gGameSettings.mDisableEffectInHoStats)
    {
        // The alpha follows the zoom's progress: it rises from 0 to 1 while opening and falls
        // while closing. With a zoom length of 0.5 and mZoomTime 0.2 while closing, a = (0.5 -
        // 0.2) / 0.5 = 0.6.
        float a = Clamp((mClosing ? mStyle.mZoomLength - mZoomTime : mZoomTime) / mStyle.mZoomLength, 0, 1);
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, static_cast<int>(a * 255)));
        DrawBackground(g);
        DrawContent(g, a);
        g->SetColorizeImages(false);
    }
    else
        DrawZoom(g);
}

} // namespace Vorn
