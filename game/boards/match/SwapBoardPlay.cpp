// The swap board's play: its five buttons, the update order, drawing, mouse
// and keys, the first level's tutorial and the interlude scenes shown before
// and after the game.
#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"
#include "game/boards/match/SwapDrawing.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/FlyingSprites.h"

namespace Vorn
{

namespace
{

// The escape key's code (ASCII ESC).
constexpr int kEscapeKey = 27;

// Reads a profile field through a member pointer. With no profile it gives 0, and 0 hides that
// bonus button.
int BonusLevel(int CPlayerProfile::*theField)
{
    CPlayerProfile* aProfile = SwapProfile();
    return aProfile != nullptr ? aProfile->*theField : 0;
}

// Buttons that can be disabled use the "_active" and "_unactive" image variants. The size comes
// from the normal image, so it is 0 when that image is missing. Position and size are multiplied
// by gScale only when theScaled is set.
ButtonWidget* MakeSwapButton(int theId, ButtonListener* theListener, const std::string& thePath, bool withDisabled,
                             float x, float y, bool theScaled)
{
    auto* aButton = new ButtonWidget(theId, theListener);
    aButton->mButtonImage = SwapImage(thePath + (withDisabled ? "_active" : ""));
    aButton->mOverImage = SwapImage(thePath + "_over");
    aButton->mDownImage = SwapImage(thePath + "_down");
    if (withDisabled)
        aButton->mDisabledImage = SwapImage(thePath + "_unactive");
    aButton->mDoFinger = false;
    float aScale = theScaled ? gScale : 1.0f;
    int aWidth = aButton->mButtonImage != nullptr ? aButton->mButtonImage->mWidth : 0;
    int aHeight = aButton->mButtonImage != nullptr ? aButton->mButtonImage->mHeight : 0;
    aButton->Resize(static_cast<int>(x * aScale), static_cast<int>(y * aScale), static_cast<int>(aWidth * aScale),
                    static_cast<int>(aHeight * aScale));
    return aButton;
}

} // namespace

// ---------------------------------------------------------------------------
// Widgets

void CSwapBoard::AddedToManager(WidgetManager* theManager)
{
    // The base class is added first, then the buttons.
    CBaseBoard::AddedToManager(theManager);
    // mButtonsAdded makes the five buttons get created and added only on the first addition.
    if (mButtonsAdded || theManager == nullptr)
        return;
    mButtonsAdded = true;
    mNetButton = MakeSwapButton(SwapButton::Net, this, "images/hud/net_button", true, 24, 555, false);
    mFreezeButton = MakeSwapButton(SwapButton::Freeze, this, "images/hud/freeze_time_button", true, 24, 605, false);
    mMixButton = MakeSwapButton(SwapButton::Mix, this, "images/hud/mix_cells_button", true, 24, 655, false);
    mEyeButton = MakeSwapButton(SwapButton::Eye, this, "images/hud/eye_btn", false, 130, 10, true);
    mMenuButton = MakeSwapButton(SwapButton::Menu, this, "images/interface/delete_player_dialog/button_yes", false, 873,
                                 9, true);
    if (gAppBase != nullptr)
    {
        mMenuButton->mLabel = gAppBase->GetText(22);
        if (gAppBase->mSimpleFont != nullptr)
            mMenuButton->SetFont(gAppBase->mSimpleFont);
    }
    mMenuButton->SetColor(0, Color(255, 255, 255));
    mMenuButton->SetColor(1, Color(255, 255, 255));
    // The bonus buttons start disabled. CheckBonusReady enables each one once its charge reaches
    // its first step.
    for (ButtonWidget* aBonus : {mNetButton, mFreezeButton, mMixButton})
        aBonus->SetDisabled(true);
    for (ButtonWidget* aButton : {mNetButton, mFreezeButton, mMixButton, mEyeButton, mMenuButton})
        theManager->AddWidget(aButton);
    // Visibility is first set from the profile. An interlude that is already running then hides
    // every button again.
    ShowPlayButtons();
    if (mInterlude)
        HideAllButtons();
    PlaceBonusButtons();
}

void CSwapBoard::RemovedFromManager(WidgetManager* theManager)
{
    CBaseBoard::RemovedFromManager(theManager);
    if (theManager == nullptr)
        return;
    for (ButtonWidget* aButton : {mNetButton, mEyeButton, mFreezeButton, mMixButton, mMenuButton})
        if (aButton != nullptr)
            theManager->RemoveWidget(aButton);
}

ButtonWidget* CSwapBoard::GetButton(int theId) const
{
    switch (theId)
    {
    case SwapButton::Net: return mNetButton;
    case SwapButton::Freeze: return mFreezeButton;
    case SwapButton::Mix: return mMixButton;
    case SwapButton::Eye: return mEyeButton;
    case SwapButton::Menu: return mMenuButton;
    default: return nullptr;
    }
}

void CSwapBoard::SetButtonVisible(ButtonWidget* theButton, bool theVisible)
{
    if (theButton != nullptr)
        theButton->SetVisible(theVisible);
}

void CSwapBoard::ShowPlayButtons()
{
    SetButtonVisible(mEyeButton, true);
    SetButtonVisible(mMenuButton, true);
    // A bonus button shows only once the profile holds a non-zero step of that bonus.
    SetButtonVisible(mFreezeButton, BonusLevel(&CPlayerProfile::mMaxFrozeTimeStep) != 0);
    SetButtonVisible(mNetButton, BonusLevel(&CPlayerProfile::mMaxNetStep) != 0);
    SetButtonVisible(mMixButton, BonusLevel(&CPlayerProfile::mMaxMixCellsStep) != 0);
}

void CSwapBoard::HideAllButtons()
{
    for (ButtonWidget* aButton : {mEyeButton, mMenuButton, mFreezeButton, mNetButton, mMixButton})
        SetButtonVisible(aButton, false);
}

// ---------------------------------------------------------------------------
// Update

void CSwapBoard::Update()
{
    // The base update runs even without focus. Everything below needs focus.
    CBaseBoard::Update();
    if (gAppBase == nullptr || !gAppBase->mHasFocus)
        return;
    // The board factory replaced this board: it is deleted at the end of the step.
    if (gAppBase->GetCurrentBoard() != nullptr && gAppBase->GetCurrentBoard() != this)
        return;
    if (!mCellManager)
    {
        // Nothing to play: back to the store.
        if (!IsLeaving())
            ChangeLevel("data/levels/store/store.xml");
        return;
    }
    // The cursor is reset on every update. The net mode and opponent's-turn settings further down
    // override it, and the opponent's turn wins because it comes last.
    gAppBase->SetCursor(0);
    // Cells and bonus flights keep animating while a dialog is open. Only the steps after the
    // dialog check pause.
    mCellManager->UpdateCells();
    UpdateBonusFlights();
    for (int anId : {DialogId::LevelStats, DialogId::Lose, DialogId::Options, DialogId::Help, DialogId::NoTurn,
                     DialogId::CompetitionStats, DialogId::CompetitionLose, DialogId::LowFps})
        if (IsDialogOpen(anId))
            return;
    // While an interlude runs, it replaces play. When UpdateInterlude reports it closed, the scene
    // is dropped and the play buttons come back.
    if (mInterlude)
    {
        if (UpdateInterlude())
        {
            mInterlude.reset();
            ShowPlayButtons();
        }
        return;
    }
    if (IsLeaving())
        return;
    // Passes whether the HUD is fully slid in (slide 0), which is the only time the grid is live.
    mCellManager->Update(mHudSlide == 0);
    UpdateBonusCharges();
    UpdateFreezeImages();
    // The eye view slides the HUD out to 768, which takes 220 updates at 3.5 each. Leaving it
    // slides the HUD back in.
    mHudSlide += mEyeView ? 3.5f : -3.5f;
    mHudSlide = std::clamp(mHudSlide, 0.0f, 768.0f);
    PlaceBonusButtons();
    UpdateShark();
    // The veil rises by 1 a call while the HUD is fully in and falls while it is fully out. It is
    // held between 0 and 90.
    if (mHudSlide == 0)
        mVeilAlpha += 1;
    else if (mHudSlide == 768)
        mVeilAlpha -= 1;
    mVeilAlpha = std::clamp(mVeilAlpha, 0.0f, 90.0f);
    if (mNetMode)
        gAppBase->SetCursor(1);
    if (mCellManager->IsCompetition() && mCellManager->IsAiTurn())
        gAppBase->SetCursor(2);
    // The clock, oxygen, hints and the end checks all run only with the HUD fully in.
    if (mHudSlide != 0)
        return;
    // A freeze uses up its own time instead of the play time. The play time stops once the
    // player's goals are reached.
    if (mFreezeTimeLeft > 0)
        mFreezeTimeLeft -= 0.01f;
    else if (!mCellManager->PlayerGoalsReached())
        mPlayTime += 0.01f;
    // The loss check comes before CheckWin, so a loss in the same update sets mLossHandled and the
    // win is not taken.
    CheckLose();
    UpdateAiOxygen();
    ShowDueHintMessages(mPlayTime);
    UpdateRibbons();
    CheckWin();
    // The frame rate check waits for 5 seconds of play.
    if (mPlayTime > 5)
        gAppBase->CheckLowFps();
}

// MouseDown starts the close with the timer at 100, so the 7-second threshold is already passed.
// The close then waits only for the fader to go idle before fading in and reporting true.
bool CSwapBoard::UpdateInterlude()
{
    mInterlude->Update();
    if (mInterludeClosing)
        mInterludeTimer += 0.01f;
    if (mInterludeClosing && mInterludeTimer > 7 && CScreenFader::Instance()->IsIdle())
    {
        CScreenFader::Instance()->FadeIn();
        mInterludeTimer = 0;
        mInterludeClosing = false;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Drawing

void CSwapBoard::Draw(Graphics* g)
{
    // An interlude draws only its own objects and text 43, centred near the top.
    if (mInterlude)
    {
        mInterlude->DrawObjectsWithHooks(g);
        if (gAppBase != nullptr && gAppBase->mSimpleFont != nullptr)
        {
            std::wstring aPrompt = gAppBase->GetText(43);
            g->SetFont(gAppBase->mSimpleFont);
            g->SetColor(Color(255, 255, 255));
            g->DrawString(aPrompt, mWidth / 2 - gAppBase->mSimpleFont->GetStringWidth(aPrompt) / 2,
                          static_cast<int>(30 * gScale));
        }
        DeferOverlay(0);
        return;
    }
    // The draw order is the base scene, the shark, the veil, the grid shifted by the slide, the
    // HUD image, and then the profile's money on top.
    CBaseBoard::Draw(g);
    DrawShark(g);
    if (mVeilAlpha > 0)
        CScreenFader::Instance()->DrawWithAlpha(g, mVeilAlpha);
    if (mCellManager)
        mCellManager->DrawBoard(g, mHudSlide);
    DrawSwapImage(g, SwapImage("images/hud/hud"), 0, 0);
    if (CPlayerProfile* aProfile = SwapProfile(); aProfile != nullptr && gAppBase != nullptr)
        DrawSwapTextCentred(g, gAppBase->mSimpleFont, SwapFormat("%i", aProfile->mMoney, 0), 75, 35);
}

void CSwapBoard::DrawOverlay(Graphics* g)
{
    // Bonus charges, the opponent's bonuses and the grid's flights are left out during an
    // interlude. The base overlay and the dimmer are always drawn.
    if (!mInterlude)
    {
        DrawNetCharge(g);
        DrawFreezeCharge(g);
        DrawMixCharge(g);
        DrawAiBonuses(g);
        if (mCellManager)
            mCellManager->DrawFlights(g);
    }
    CBaseBoard::DrawOverlay(g);
    DrawDimmer(g);
}

// ---------------------------------------------------------------------------
// Input

void CSwapBoard::MouseDown(int x, int y, int theClickCode)
{
    // Screen pixels are converted to board coordinates by dividing by gScale.
    int aX = static_cast<int>(x / gScale);
    int aY = static_cast<int>(y / gScale);
    // A click in the eye view only ends the eye view and goes no further.
    if (mEyeView)
    {
        mEyeView = false;
        return;
    }
    if (mInterlude)
    {
        // The first click finishes every animation of the scene. A click after that starts the
        // close with a fade out.
        if (!mInterlude->AreAnimationsFinished())
        {
            for (CDrawableObject* anObject : mInterlude->GetObjects())
                anObject->SkipAnimationToEnd();
        }
        else if (!mInterludeClosing)
        {
            mInterludeTimer = 100;
            mInterludeClosing = true;
            CScreenFader::Instance()->FadeOut();
        }
        return;
    }
    // A click code of -1 leaves net mode and is used up.
    if (theClickCode == -1 && mNetMode)
    {
        mNetMode = false;
        return;
    }
    // The grid gets clicks only with the HUD fully in and the tutorial not holding input.
    if (mHudSlide == 0 && !mTutorialLock && mCellManager)
        mCellManager->MouseDown(aX, aY, theClickCode);
}

void CSwapBoard::MouseDrag(int x, int y)
{
    CBaseBoard::MouseDrag(x, y);
    // Unlike MouseDown, this checks the interlude here, because drags have no interlude branch of
    // their own.
    if (mHudSlide == 0 && !mTutorialLock && mCellManager && !mInterlude)
        mCellManager->MouseDrag(static_cast<int>(x / gScale), static_cast<int>(y / gScale));
}

void CSwapBoard::KeyDown(int theKey)
{
    if (theKey == kEscapeKey)
        ShowOptionsDialog(false, false);
}

void CSwapBoard::ButtonDepress(int theId)
{
    switch (theId)
    {
    case SwapButton::Eye:
        if (gAppBase != nullptr)
            gAppBase->PlaySound("sounds/game_sounds/button_click");
        mEyeView = !mEyeView;
        break;
    case SwapButton::Menu:
        ShowOptionsDialog(false, false);
        if (gAppBase != nullptr)
            gAppBase->PlaySound("sounds/game_sounds/button_click");
        break;
    default: ButtonDepressBonus(theId); break;
    }
}

// Hints wait until every cell has settled.
bool CSwapBoard::CanShowHintMessage() { return mCellManager && mCellManager->AllSettled(); }

void CSwapBoard::OnLevelAbandoned()
{
    // Abandoning the level takes the part collected in it back off the profile.
    if (mCollectedPart.empty())
        return;
    if (CPlayerProfile* aProfile = SwapProfile())
        aProfile->RemoveCollectedPart(mCollectedPart);
}

// ---------------------------------------------------------------------------
// The first level's tutorial

Dialog* CSwapBoard::ShowSwapHelp(int theTextId, const std::string& theMarker)
{
    // With no bubble, both handlers run in order, so the tutorial chain goes on as if the bubble
    // had been read. For example, if bubble 53 fails, the first cell is selected and bubble 54
    // opens.
    Dialog* aDialog = ShowHelpDialog(theTextId, theMarker);
    if (aDialog == nullptr)
    {
        OnHelpContinue(theMarker);
        OnHelpClosed(theMarker);
    }
    return aDialog;
}

CSwapCell* CSwapBoard::TutorialCell(size_t theIndex) const
{
    if (!mCellManager || theIndex >= mTutorialPair.size())
        return nullptr;
    // The pointer and the serial were recorded together at the same index, and Find is given both.
    CSwapCellRef aRef;
    aRef.mCell = mTutorialPair[theIndex];
    aRef.mSerial = mTutorialSerials[theIndex];
    return mCellManager->Find(aRef);
}

void CSwapBoard::OnHelpClosed(const std::string& theMarker)
{
    auto aPoint = [](Dialog* theDialog, CSwapCell* theCell) {
        if (auto* aPointing = dynamic_cast<CHelpPointing*>(theDialog); aPointing != nullptr && theCell != nullptr)
        {
            Vector2 aCentre = theCell->GetCentre();
            aPointing->PointAtCell(aCentre.x, aCentre.y);
        }
    };
    // The chain runs like this: bubble 53 points at the first cell, bubble 54 at the second, then
    // hint 55 appears 0.8 s later with a marker that unlocks input when it closes.
    if (theMarker == "need_start_swap_help")
    {
        // Cleared first, so a repeated start does not keep an older pair.
        mTutorialPair.clear();
        mTutorialSerials.clear();
        if (mCellManager)
            for (CSwapCell* aCell : mCellManager->GetStartHelpMove())
                if (aCell != nullptr)
                {
                    mTutorialPair.push_back(aCell);
                    mTutorialSerials.push_back(aCell->GetSerial());
                }
        // The arrow is pointed only when the bubble supports pointing and the cell is still on the
        // grid.
        aPoint(ShowSwapHelp(53, "start_swap_help_1"), TutorialCell(0));
    }
    else if (theMarker == "start_swap_help_1")
    {
        aPoint(ShowSwapHelp(54, "start_swap_help_2"), TutorialCell(1));
    }
    else if (theMarker == "start_swap_help_2")
    {
        CHintMessage aMessage;
        aMessage.mTextId = 55;
        // The start time is measured on the play clock, which ShowDueHintMessages in Update
        // compares against.
        aMessage.mStartTime = mPlayTime + 0.8f;
        aMessage.mLinkX = 100;
        aMessage.mLinkY = 345;
        aMessage.mSpecialMarker = "end_start_tutorial";
        mHintMessages.push_back(aMessage);
    }
    else if (theMarker == "end_start_tutorial")
        mTutorialLock = false;
}

void CSwapBoard::OnHelpContinue(const std::string& theMarker)
{
    if (!mCellManager)
        return;
    if (theMarker == "start_swap_help_1")
    {
        // Continuing the first bubble selects the first cell.
        if (CSwapCell* aFirst = TutorialCell(0))
            mCellManager->SelectCell(aFirst);
    }
    else if (theMarker == "start_swap_help_2")
    {
        CSwapCell* aFirst = TutorialCell(0);
        CSwapCell* aSecond = TutorialCell(1);
        // The pair is used only while both cells still stand side by side.
        if (mTutorialPair.size() == 2 && aFirst != nullptr && aSecond != nullptr &&
            CSwapCellManager::AreNeighbours(aFirst, aSecond))
        {
            // The swap uses the settings' cell move speed, and the selection made by the first
            // bubble is then cleared.
            mCellManager->StartSwap(aFirst, aSecond, true, gGameSettings.mSwapCellMoveSpeed);
            mCellManager->ClearSelection();
        }
        // The pair is cleared whether or not the swap happened, so later TutorialCell calls find
        // nothing.
        mTutorialPair.clear();
        mTutorialSerials.clear();
    }
}

} // namespace Vorn
