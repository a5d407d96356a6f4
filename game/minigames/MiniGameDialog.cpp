// The mini-game frame: buttons, scene, skip timer and its bar, help texts,
// closing, the call back to the board, and pick, drag and drop.
#include "game/minigames/MiniGameDialog.h"

#include <cmath>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

// Implements the frame that the mini-games share. The constructor builds the skip and question
// buttons and the owned scene, and PlaceWidgets keeps the scene's objects offset to the dialog's
// place in design pixels. Draw and DrawOverlay paint the scene, the frame and the filling skip
// bar, and StepContent hands each frame to the game's StepGame once no zoom is running. The step
// helpers share mPlayTime, mWinTime and the shown flags, and StepDone is what calls CloseGame
// after the done text. PickUp, FollowMouse, ReturnHome and HighlightOverlapping share mHeld and
// the home and grab points; a null mHeld means nothing is carried.
const std::string kFolder = "images/interface/mini_game_dialog/";
constexpr int kSkipButton = 1;
constexpr int kQuestionButton = 2;

} // namespace

// The value is read from the settings on every call, not cached.
float CMiniGameDialog::SkipTime() { return gGameSettings.mMiniGameSkipTime; }

CMiniGameDialog::CMiniGameDialog(Image* theBackground, const MiniGameInfo& theInfo,
                                 std::unique_ptr<CBaseBoard> theScene, const GameDialogStyle& theStyle)
    : CGameDialog(theBackground, theInfo.mId, false, theStyle), mInfo(theInfo)
{
    mSkipButton = MakeButton(kSkipButton, kFolder + "skip_button", true);
    mSkipButton->mLabel = DialogText(49);
    if (gAppBase != nullptr && gAppBase->mSimpleFont != nullptr)
        mSkipButton->SetFont(gAppBase->mSimpleFont);
    mSkipButton->SetColor(ButtonWidget::COLOR_LABEL, Color(255, 255, 255));
    mSkipButton->SetColor(ButtonWidget::COLOR_LABEL_HILITE, Color(255, 255, 255));
    // A skip time of 0 or less lets the player skip at once.
    mSkipButton->SetDisabled(SkipTime() > 0);
    mQuestionButton = MakeButton(kQuestionButton, kFolder + "question_button", false);
    // RebuildScene loads the objects and offsets them by mSceneOffsetX/Y, which are still 0 here;
    // PlaceWidgets moves them later by the dialog's place.
    RebuildScene(std::move(theScene));
}

CMiniGameDialog::~CMiniGameDialog()
{
    // The board is told mShortName (for example "contours") whenever the dialog is destroyed,
    // however it was closed.
    if (CBaseBoard* aBoard = CurrentBoard())
        aBoard->OnMiniGameClosed(mInfo.mShortName);
}

void CMiniGameDialog::RebuildScene(std::unique_ptr<CBaseBoard> theScene)
{
    // mHeld points into the old scene, so it is cleared before that scene is replaced.
    mHeld = nullptr;
    mScene = theScene != nullptr ? std::move(theScene) : std::make_unique<CBaseBoard>(mInfo.mScenePath, false);
    // The objects come from mScenePath even when a scene was passed in.
    mScene->LoadObjects(mInfo.mScenePath);
    // Fresh objects sit at the scene file's coordinates and are moved by the last offset, so a
    // rebuilt scene lines up with the dialog without another PlaceWidgets.
    mScene->OffsetObjects(mSceneOffsetX, mSceneOffsetY);
}

void CMiniGameDialog::ToScene(int x, int y, int& theSceneX, int& theSceneY) const
{
    // The dialog origin is divided without truncation, while the local offset is truncated first.
    // For example, with gScale 2, mX 101 and x 7: 50.5 + 3 = 53.5, which casts to 53.
    theSceneX = static_cast<int>(static_cast<float>(mX) / gScale + std::trunc(static_cast<float>(x) / gScale));
    theSceneY = static_cast<int>(static_cast<float>(mY) / gScale + std::trunc(static_cast<float>(y) / gScale));
}

// ---------------------------------------------------------------------------
// Placement and drawing

void CMiniGameDialog::PlaceWidgets()
{
    // Each button is sized to its picture scaled by gScale, or to 0 by 0 when it has no picture.
    auto Place = [](DialogButton* theButton, int x, int y) {
        Image* anImage = theButton->mButtonImage;
        int w = anImage != nullptr ? Scaled(static_cast<float>(anImage->mWidth)) : 0;
        int h = anImage != nullptr ? Scaled(static_cast<float>(anImage->mHeight)) : 0;
        theButton->Resize(x, y, w, h);
    };
    Place(mSkipButton, mX + Scaled(337), mY + mHeight - Scaled(57));
    Place(mQuestionButton, mX + Scaled(828), mY + Scaled(23));
    // The scene moves by the change of place only, so a second resize does
    // not move it twice.
    float aNewX = static_cast<float>(mX) / gScale;
    float aNewY = static_cast<float>(mY) / gScale;
    if (mScene != nullptr)
        mScene->OffsetObjects(aNewX - mSceneOffsetX, aNewY - mSceneOffsetY);
    mSceneOffsetX = aNewX;
    mSceneOffsetY = aNewY;
}

void CMiniGameDialog::DrawScene(Graphics* g)
{
    // Drawing goes through a copy of the Graphics, so the translation does not carry into the
    // caller's frame drawing.
    Graphics aG(*g);
    aG.Translate(-mX, -mY);
    mScene->DrawObjectsWithHooks(&aG);
    // The held object is drawn after all the others, so it appears on top. Collected is cleared
    // only around this draw and then set again, so the state PickUp set still holds outside it.
    if (mHeld != nullptr)
    {
        mHeld->SetCollected(false);
        mHeld->DrawPlain(&aG);
        mScene->AfterObjectDrawn(&aG, mHeld);
        mHeld->SetCollected(true);
    }
}

void CMiniGameDialog::DrawSnapshot(Graphics* g)
{
    // Layers are drawn back to front: the scene, then the frame picture stretched by gScale, then
    // the dialog's own widgets.
    DrawScene(g);
    if (mComponentImage != nullptr)
        g->DrawImageStretched(mComponentImage, 0, 0, Scaled(static_cast<float>(mComponentImage->mWidth)),
                              Scaled(static_cast<float>(mComponentImage->mHeight)));
    DrawOwnWidgets(g);
}

void CMiniGameDialog::Draw(Graphics* g)
{
    DeferOverlay(0);
    // During a zoom only the zoom is drawn; the scene and the frame are not.
    if (IsZooming())
    {
        DrawZoom(g);
        return;
    }
    DrawScene(g);
    g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
    g->SetColor(Color(255, 255, 255));
    DrawBackground(g);
}

void CMiniGameDialog::DrawOverlay(Graphics* g)
{
    // Nothing is drawn over a running zoom unless the style has no zoom.
    if (IsZooming() && mStyle.mZoom != GameDialogStyle::Zoom::None)
        return;
    const float aSkipTime = SkipTime();
    // The bar shows only while the skip time is positive and not yet reached and the button is
    // still disabled; once enabled, the button draws itself.
    if (aSkipTime <= 0 || mPlayTime > aSkipTime || mSkipButton == nullptr || !mSkipButton->mDisabled)
        return;
    Image* aNormal = mSkipButton->mButtonImage;
    Image* aDisabled = mSkipButton->mDisabledImage;
    const int x = mSkipButton->mX - mX;
    const int y = mSkipButton->mY - mY;
    if (aDisabled != nullptr)
        g->DrawImageStretched(aDisabled, x, y, mSkipButton->mWidth, mSkipButton->mHeight);
    if (aNormal != nullptr)
    {
        // This is the fraction of the skip time that has passed. For example, 3 s of a 10 s skip
        // time gives 0.3, so the left 30% of the normal picture is stretched over 30% of the
        // button's scaled width, on top of the disabled picture.
        float f = Clamp(mPlayTime / aSkipTime, 0, 1);
        int aSourceWidth = static_cast<int>(f * static_cast<float>(aNormal->mWidth));
        if (aSourceWidth > 0)
            g->DrawImageSectionStretched(
                aNormal,
                Rect(x, y, static_cast<int>(static_cast<float>(aNormal->mWidth) * f * gScale),
                     static_cast<int>(static_cast<float>(aNormal->mHeight) * gScale)),
                Rect(0, 0, aSourceWidth, aNormal->mHeight));
    }
    Font* aFont = mSkipButton->mFont;
    if (aFont == nullptr)
        return;
    g->SetFont(aFont);
    g->SetColor(Color(255, 255, 255));
    int anAscent = aFont->GetAscent();
    // The label is centred horizontally. Its baseline is (ascent + height − ascent/6 − 1) / 2
    // below the top; for example, ascent 18 and height 40 give y + 27.
    g->DrawString(mSkipButton->mLabel, x + (mSkipButton->mWidth - aFont->GetStringWidth(mSkipButton->mLabel)) / 2,
                  y + (anAscent + mSkipButton->mHeight - anAscent / 6 - 1) / 2);
}

// ---------------------------------------------------------------------------
// Steps

void CMiniGameDialog::StepContent()
{
    // Nothing of the game runs during either zoom.
    if (mStepWasZooming)
        return;
    StepGame();
}

// This returns false when there is no app; otherwise it checks whether any Help dialog is open.
bool CMiniGameDialog::IsHelpOpen() { return gAppBase != nullptr && gAppBase->FindDialog(DialogId::Help) != nullptr; }

void CMiniGameDialog::ShowText(int theTextId) const
{
    if (CBaseBoard* aBoard = CurrentBoard())
        aBoard->ShowHelpDialog(theTextId, "");
}

void CMiniGameDialog::StepPlayTime(bool theWaitForHelp)
{
    mPlayTime += gFrameTime;
    // The intro shows once, on the first step past 1 s of play; with theWaitForHelp set it also
    // waits until no help dialog is open.
    if (mPlayTime > 1.0f && !mIntroShown && !(theWaitForHelp && IsHelpOpen()))
    {
        ShowText(mInfo.mIntroText);
        mIntroShown = true;
    }
}

void CMiniGameDialog::StepScene()
{
    mScene->Update();
    EnableSkipWhenDue();
}

void CMiniGameDialog::EnableSkipWhenDue()
{
    // The change is one-way: nothing here disables the button again.
    if (mPlayTime > SkipTime() && mSkipButton->mDisabled)
        mSkipButton->SetDisabled(false);
}

void CMiniGameDialog::StepWin()
{
    // mWinTime counts only while the game is won.
    if (!IsWon())
        return;
    mWinTime += gFrameTime;
    // For example, with a done delay of 1.5 s the done text shows once, on the first step after
    // 1.5 s of being won.
    if (mWinTime > mInfo.mDoneDelay && !mDoneShown)
    {
        ShowText(mInfo.mDoneText);
        mDoneShown = true;
    }
}

bool CMiniGameDialog::StepDone()
{
    if (!mDoneShown)
        return false;
    // mClosing stops CloseGame from running again on each later step. While help is open the close
    // waits, but true is still returned, so the game stays frozen.
    if (!IsHelpOpen() && !mClosing)
        CloseGame(mStyle.mZoom != GameDialogStyle::Zoom::None);
    return true;
}

void CMiniGameDialog::CloseGame(bool theHideButtons)
{
    // The snapshot is taken first; then the zoom time restarts at 0 as the closing state begins.
    RenderSnapshot();
    mZoomTime = 0;
    mClosing = true;
    if (theHideButtons)
        SetOwnWidgetsVisible(false);
    // Both the win path (StepDone) and the skip button come here, so the flag is removed either
    // way.
    if (CPlayerProfile* aProfile = CurrentProfile())
        aProfile->RemoveFlag("need_minigame");
}

// ---------------------------------------------------------------------------
// Input

void CMiniGameDialog::ButtonDepress(int theId)
{
    if (theId == kSkipButton)
    {
        // A skip closes without the done text; the buttons are hidden only when the style has a
        // zoom.
        CloseGame(mStyle.mZoom != GameDialogStyle::Zoom::None);
        PlayDialogSound("sounds/game_sounds/button_click");
    }
    else if (theId == kQuestionButton)
    {
        ShowText(mInfo.mIntroText);
        PlayDialogSound("sounds/game_sounds/button_click");
    }
}

void CMiniGameDialog::MouseMove(int x, int y)
{
    // A game that sets mForwardMouse to false keeps mouse moves from reaching its scene.
    if (!mForwardMouse)
        return;
    // Unlike ToScene, nothing is truncated before the sum. With gScale 2, mX 101 and x 7 this
    // gives 54 where a click gives 53.
    mScene->MouseMove(static_cast<int>(static_cast<float>(mX) / gScale + static_cast<float>(x) / gScale),
                      static_cast<int>(static_cast<float>(mY) / gScale + static_cast<float>(y) / gScale));
}

void CMiniGameDialog::MouseDown(int x, int y, int)
{
    // Clicks are ignored once closing has begun.
    if (mClosing)
        return;
    int aSceneX = 0;
    int aSceneY = 0;
    ToScene(x, y, aSceneX, aSceneY);
    OnSceneClick(aSceneX, aSceneY);
}

void CMiniGameDialog::PickUp(CDrawableObject* theObject, int theSceneX, int theSceneY)
{
    mHeld = theObject;
    mHeld->SetCollected(true);
    mHeld->SetCollidable(false);
    Vector2 aCentre = mHeld->GetCentre();
    mHomeX = aCentre.x;
    mHomeY = aCentre.y;
    // The grab offset keeps the grabbed point under the cursor. For example, a pick at (310, 205)
    // on an object centred at (300, 200) gives (10, 5).
    mGrabX = static_cast<float>(theSceneX) - mHomeX;
    mGrabY = static_cast<float>(theSceneY) - mHomeY;
    PlayDialogSound("sounds/minigames/click_wrong");
}

void CMiniGameDialog::FollowMouse()
{
    if (mHeld == nullptr || gAppBase == nullptr || gAppBase->mWidgetManager == nullptr)
        return;
    // The new centre is the last mouse position in design pixels minus the grab offset.
    float x = static_cast<float>(gAppBase->mWidgetManager->mLastMouseX) / gScale - mGrabX;
    float y = static_cast<float>(gAppBase->mWidgetManager->mLastMouseY) / gScale - mGrabY;
    // Half the frame size is divided as an integer before the float cast, so a width of 75 gives
    // 37.
    const float w = static_cast<float>(mHeld->GetFrameWidth() / 2);
    const float h = static_cast<float>(mHeld->GetFrameHeight() / 2);
    // For example, a frame 100 wide dragged to x 900 would reach 950, past 935, so it is put back
    // at 885.
    if (x - w < kDragLeft)
        x = kDragLeft + w;
    else if (x + w > kDragRight)
        x = kDragRight - w;
    if (y - h < kDragTop)
        y = kDragTop + h;
    else if (y + h > kDragBottom)
        y = kDragBottom - h;
    mHeld->SetCentre(x, y);
}

void CMiniGameDialog::ReturnHome(const std::string& theSound)
{
    if (mHeld == nullptr)
        return;
    // The collected and collidable flags are restored to their values before PickUp changed them.
    mHeld->SetCentre(mHomeX, mHomeY);
    mHeld->SetCollected(false);
    mHeld->SetCollidable(true);
    mHeld = nullptr;
    if (!theSound.empty())
        PlayDialogSound(theSound);
}

void CMiniGameDialog::HighlightOverlapping(const std::vector<CDrawableObject*>& theCandidates, int theStep)
{
    if (mHeld == nullptr)
        return;
    // The held object is collidable only for the length of these overlap tests.
    mHeld->SetCollidable(true);
    for (CDrawableObject* aCandidate : theCandidates)
        if (aCandidate != nullptr && aCandidate != mHeld && aCandidate->Overlaps(*mHeld, theStep))
            aCandidate->ForceHoverOnce();
    mHeld->SetCollidable(false);
}

} // namespace Vorn
