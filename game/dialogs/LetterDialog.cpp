// The letter: the split of its text, the present its gold cups earn, its
// timeline from envelope to page to present, the answers of the button
// letters and the present's flight into the store.
#include "game/dialogs/LetterDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/PlayerProfile.h"

namespace Vorn
{

namespace
{

// kFirst only answers. kSecond also raises the player's level and may award a cup.
constexpr int kFirst = 1;
constexpr int kSecond = 2;

} // namespace

void SplitLetterText(const std::wstring& theText, std::wstring& theHeading, std::wstring& theBody)
{
    // Only the first line feed splits the text; later ones stay in the body. For example,
    // "Dear\r\nA\nB" gives the heading "Dear" and the body "A\nB".
    size_t aFeed = theText.find(L'\n');
    if (aFeed == std::wstring::npos)
    {
        theHeading.clear();
        theBody = theText;
        return;
    }
    theHeading = theText.substr(0, aFeed);
    // This drops the carriage return of a CR LF pair from the heading. The body starts after the
    // feed, so it needs no trim.
    if (!theHeading.empty() && theHeading.back() == L'\r')
        theHeading.pop_back();
    theBody = theText.substr(aFeed + 1);
}

CLetterDialog::CLetterDialog(Image* theBackground, int theTextId)
    : CGameDialog(theBackground, DialogId::Letter, true, GameDialogStyle{.mOpenZoom = false}),
      mHasButtons(IsButtonLetter(theTextId)),
      mTextId(theTextId),
      mClosedImage(DialogImage("images/interface/letter/letter_close")),
      mOpenImage(DialogImage("images/interface/letter/letter_open"))
{
    // Text id -1 means no text, and heading and body stay empty.
    if (theTextId != -1)
        SplitLetterText(DialogText(theTextId), mHeading, mBody);
    if (!mHasButtons)
        return;
    // The second button goes into the tree first.
    for (int anId : {kSecond, kFirst})
    {
        DialogButton* aButton = MakeButton(anId, "images/interface/letter/button", false);
        // The first button is labelled with text 1700, the second with 1701.
        aButton->mLabel = DialogText(anId == kFirst ? 1700 : 1701);
        if (gAppBase != nullptr && gAppBase->mLettersFont != nullptr)
            aButton->SetFont(gAppBase->mLettersFont);
    }
    // The buttons start invisible. Update then gives them the open page's opacity, so they appear
    // together with the page.
    SetButtonsAlpha(0);
}

void CLetterDialog::SetPresent(const std::string& theOpenImagePath)
{
    if (theOpenImagePath.empty())
        return;
    // If the image is found, it replaces the default open page; otherwise the default stays.
    if (Image* anOpen = DialogImage(theOpenImagePath, false))
        mOpenImage = anOpen;
    CPlayerProfile* aProfile = CurrentProfile();
    if (aProfile == nullptr)
        return;
    // The highest gold cup wins: gold 8 beats 7 and 6. It picks body text 100 + cup - 6, so cup 8
    // gives 102 and cup 6 gives 100. With no gold cup there is no present, and the letter keeps
    // its heading and body.
    for (int aCup : {8, 7, 6})
        if (aProfile->GetCup(std::to_string(aCup)) == "gold")
        {
            mBody = DialogText(100 + aCup - 6);
            mPresentImage = DialogImage("images/trophy_room/cup_" + std::to_string(aCup) + "_gold");
            return;
        }
}

void CLetterDialog::SetButtonsAlpha(float theAlpha)
{
    // The cast relies on mOwnWidgets holding only the answer buttons.
    for (Widget* aWidget : mOwnWidgets)
        static_cast<DialogButton*>(aWidget)->mAlpha = theAlpha;
}

void CLetterDialog::PlaceWidgets()
{
    // The first button sits at the left quarter and the second at the right quarter, with opposite
    // vertical offsets.
    PlaceButton(GetButton(kFirst), mX + mWidth / 4, 20, 110);
    PlaceButton(GetButton(kSecond), mX + 3 * mWidth / 4, -20, 110);
}

void CLetterDialog::Update()
{
    Dialog::Update();
    // The letter is redrawn every frame because its opacities change continually.
    MarkDirty();
    // Without focus the timeline pauses: no time accumulates and nothing fades.
    if (gAppBase == nullptr || !gAppBase->mHasFocus)
        return;
    SetButtonsAlpha(mOpenOpacity);
    if (IsZooming())
    {
        // Only the close zooms: nothing of the letter's own timeline runs.
        StepZoom();
        return;
    }
    SetOwnWidgetsVisible(true);
    mLetterTime += gFrameTime;
    // After 1 s the envelope crossfades into the page at 3 per second, taking a third of a second.
    if (mLetterTime > 1)
    {
        mClosedOpacity = Clamp(mClosedOpacity - 3 * gFrameTime, 0, 1);
        mOpenOpacity = Clamp(mOpenOpacity + 3 * gFrameTime, 0, 1);
    }
    // After 6 s the present fades in. From 6.2 s it shrinks from 2.5 to 1 at 5 per second, landing
    // after 0.3 s.
    if (mLetterTime > 6)
        mPresentOpacity += 3 * gFrameTime;
    if (mLetterTime > 6.2f)
        mPresentScale -= 5 * gFrameTime;
    mPresentScale = MaxF(mPresentScale, 1);
    mPresentOpacity = Clamp(mPresentOpacity, 0, 1);
    // Letters without buttons close themselves 20 s in; button letters wait for an answer.
    if (mLetterTime > 20 && !mClosing && !mHasButtons)
        StartClose(false, true);
    if (mClosing)
        SetOwnWidgetsVisible(false);
}

void CLetterDialog::OnClosed()
{
    if (mPresentImage == nullptr)
        return;
    // The flight starts at the present's resting centre, in design pixels: the dialog's middle
    // plus its x, and 290 below its top.
    if (CBaseBoard* aBoard = CurrentBoard())
        aBoard->StartItemFly(mPresentImage, static_cast<float>(mWidth / 2) / gScale + static_cast<float>(mX) / gScale,
                             static_cast<float>(mY) / gScale + 290);
}

void CLetterDialog::MouseDown(int, int, int)
{
    if (mClosing)
        return;
    // The scale stays above 1 until the present has landed, so early clicks skip ahead instead of
    // closing. The timeline jumps to 6 s with the page fully shown. The envelope becomes opaque
    // again but keeps fading, since the time is past 1 s.
    if (mPresentScale > 1)
    {
        mLetterTime = 6;
        mOpenOpacity = 1;
        mClosedOpacity = 1;
    }
    else if (!mHasButtons)
        StartClose(false, true);
}

// The inset covers the whole 1024x768 design screen, so a click anywhere reaches MouseDown.
Rect CLetterDialog::GetInsetRect() { return Rect(0, 0, Scaled(1024), Scaled(768)); }

void CLetterDialog::ButtonDepress(int theId)
{
    // The buttons answer only once they are drawn fully: a click meant to
    // hurry the envelope must not answer the letter.
    if (IsZooming() || mClosing || mOpenOpacity < 1 || (theId != kFirst && theId != kSecond))
        return;
    // The snapshot is taken first so the close zoom shows the letter as it is now. Resetting
    // mZoomTime restarts the zoom.
    RenderSnapshot();
    mZoomTime = 0;
    mClosing = true;
    PlayDialogSound("sounds/game_sounds/button_click");
    if (CPlayerProfile* aProfile = CurrentProfile())
    {
        if (theId == kSecond)
            aProfile->IncrementLevel();
        // Either answer clears the stored letter text id.
        aProfile->ClearLetterTextId();
        // Stored profiles hold these cups under "cup_" + "cup_N".
        if (theId == kSecond && mTextId >= 450 && mTextId <= 454)
            aProfile->AwardCup("cup_" + std::to_string(mTextId - 449), "present");
    }
    SetOwnWidgetsVisible(false);
}

void CLetterDialog::ButtonMouseEnter(int)
{
    // The hover sound plays only while the letter is not zooming.
    if (!IsZooming())
        PlayDialogSound("sounds/game_sounds/button_enter");
}

void CLetterDialog::DrawOpen(Graphics* g)
{
    // Each page is tinted white with its own alpha, so the envelope and the page can crossfade.
    auto DrawPage = [&](Image* theImage, float theOpacity) {
        if (theOpacity <= 0 || theImage == nullptr)
            return;
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, static_cast<int>(theOpacity * 255)));
        g->DrawImageStretched(theImage, 0, 0, Scaled(static_cast<float>(theImage->mWidth)),
                              Scaled(static_cast<float>(theImage->mHeight)));
        g->SetColorizeImages(false);
    };
    // The envelope is drawn under the page.
    DrawPage(mClosedImage, mClosedOpacity);
    if (mOpenOpacity <= 0)
        return;
    DrawPage(mOpenImage, mOpenOpacity);
    g->SetFont(gAppBase != nullptr ? gAppBase->mLettersFont : nullptr);
    g->SetColor(Color(255, 255, 255, static_cast<int>(mOpenOpacity * 255)));
    if (g->GetFont() == nullptr)
        return;
    // With a present, only the cup's body text is drawn, lower at design y 194, and the heading is
    // left out.
    if (mPresentImage != nullptr)
        g->DrawWrappedText(mBody, Scaled(55), Scaled(194), mWidth - Scaled(110), Scaled(28), JUSTIFY_CENTER);
    else
    {
        g->DrawWrappedText(mHeading, Scaled(70), Scaled(95), mWidth - Scaled(140), Scaled(23), JUSTIFY_CENTER);
        g->DrawWrappedText(mBody, Scaled(55), Scaled(147), mWidth - Scaled(110), Scaled(28), JUSTIFY_CENTER);
    }
}

void CLetterDialog::DrawSnapshot(Graphics* g)
{
    DrawOpen(g);
    // The buttons take the page's opacity before drawing, so the snapshot shows them as they
    // currently appear.
    SetButtonsAlpha(mOpenOpacity);
    DrawOwnWidgets(g);
}

void CLetterDialog::DrawPresent(Graphics* g)
{
    if (mPresentOpacity <= 0 || mPresentImage == nullptr)
        return;
    const Rect anOldClip = g->mClipRect;
    // The clip is widened by 200 on every side so the enlarged present can spill over the letter
    // while it drops.
    g->SetClipRect(Rect(-200, -200, mWidth + 400, mHeight + 400));
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, static_cast<int>(mPresentOpacity * 255)));
    float aScale = mPresentScale * gScale;
    float w = static_cast<float>(mPresentImage->mWidth) * aScale;
    float h = static_cast<float>(mPresentImage->mHeight) * aScale;
    // The centre is shifted right 100 design pixels per unit of extra scale: 150 at scale 2.5, and
    // none once the present lands at 1.
    float cx = static_cast<float>(mWidth / 2) + gScale * (mPresentScale - 1) * 100;
    float cy = 290 * gScale;
    g->DrawImageStretched(mPresentImage, static_cast<int>(cx - w / 2), static_cast<int>(cy - h / 2),
                          static_cast<int>(w), static_cast<int>(h));
    g->SetColorizeImages(false);
    g->mClipRect = anOldClip;
}

void CLetterDialog::Draw(Graphics* g)
{
    if (IsZooming())
        DrawZoom(g);
    else
        DrawOpen(g);
    // The present is drawn over both the zoom and the open letter.
    DrawPresent(g);
}

} // namespace Vorn
