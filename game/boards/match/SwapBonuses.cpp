// The swap board's bonuses: charges earned by large matches (flying to their
// buttons), the net, the freeze and the mix with their buttons, labels and
// charge bars, the opponent's own charges, and the shark that mixes the grid
// when only one move is left.
#include <algorithm>

#include "framework/core/Common.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"
#include "game/boards/match/SwapDrawing.h"
#include "game/scene/FlyingSprites.h"

namespace Vorn
{

namespace
{

// Reads one step field from the swap profile through a member pointer and gives 0 when there is no
// profile, so every later level check then fails the 1-to-4 range.
int Level(int CPlayerProfile::*theField)
{
    CPlayerProfile* aProfile = SwapProfile();
    return aProfile != nullptr ? aProfile->*theField : 0;
}

// Maps a profile level of 1 to 4 onto that entry of the four thresholds; any other level,
// including 0 for a missing profile, gives a limit of 0.
int Limit(int theLevel, const int theSteps[4]) { return theLevel >= 1 && theLevel <= 4 ? theSteps[theLevel - 1] : 0; }

// 0 below the first step, else the highest step (1 to 4) the charge reached.
int StepOf(float theCharge, const int theSteps[4])
{
    // Counts how many thresholds the charge has reached, in order: with steps 3, 6, 9, 12 a charge
    // of 7 stops at 2 and a charge of 2 gives 0.
    int aStep = 0;
    while (aStep < 4 && theCharge >= static_cast<float>(theSteps[aStep]))
        aStep++;
    return aStep;
}

bool Visible(ButtonWidget* theButton) { return theButton != nullptr && theButton->mVisible; }

} // namespace

// Each charge limit is the threshold of the highest step the profile has unlocked, so a charge can
// never grow past what the player may use.
int CSwapBoard::GetNetChargeLimit() const { return Limit(Level(&CPlayerProfile::mMaxNetStep), gGameSettings.mNetFourSteps); }
int CSwapBoard::GetFreezeChargeLimit() const
{
    return Limit(Level(&CPlayerProfile::mMaxFrozeTimeStep), gGameSettings.mFrozeTimeFourSteps);
}
int CSwapBoard::GetMixChargeLimit() const
{
    return Limit(Level(&CPlayerProfile::mMaxMixCellsStep), gGameSettings.mMixCellsFourSteps);
}

int CSwapBoard::GetNetSize() const
{
    // Indexed by the step of the shown charge, so size 0 means the net is not yet charged; these
    // sizes match the net's labels 1, 3, 8, 9.
    static const int kSizes[5] = {0, 1, 3, 8, 9};
    return kSizes[StepOf(mShownNetCharge, gGameSettings.mNetFourSteps)];
}

void CSwapBoard::EndNetMode()
{
    mNetMode = false;
    // Both the real and the shown charge are reset together so the bar drops at once instead of
    // draining.
    mShownNetCharge = mNetCharge = 0;
    if (mNetButton != nullptr)
        mNetButton->SetDisabled(true);
}

// ---------------------------------------------------------------------------
// Charging

void CSwapBoard::ChargeBonuses(bool byOpponent, float x, float y)
{
    int aNetLevel = Level(&CPlayerProfile::mMaxNetStep);
    int aMixLevel = Level(&CPlayerProfile::mMaxMixCellsStep);
    // The opponent's charges are added at once with no flight; they are capped by the player's own
    // profile limits, and only when those levels are valid.
    if (byOpponent)
    {
        mAiNetCharge += 1;
        if (aNetLevel >= 1 && aNetLevel <= 4)
            mAiNetCharge = std::min(mAiNetCharge, static_cast<float>(GetNetChargeLimit()));
        mAiMixCharge += 1;
        if (aMixLevel >= 1 && aMixLevel <= 4)
            mAiMixCharge = std::min(mAiMixCharge, static_cast<float>(GetMixChargeLimit()));
        return;
    }
    // A flight is launched only if one more charge would still fit under the limit, so a full
    // bonus gets no flight.
    if (aNetLevel >= 1 && aNetLevel <= 4 && mNetCharge + 1 <= GetNetChargeLimit())
        AddBonusFly(x, y, "net");
    bool aCompetition = mCellManager && mCellManager->IsCompetition();
    int aFreezeLevel = Level(&CPlayerProfile::mMaxFrozeTimeStep);
    // The freeze is never charged in a competition.
    if (!aCompetition && aFreezeLevel >= 1 && aFreezeLevel <= 4 && mFreezeCharge + 1 <= GetFreezeChargeLimit())
        AddBonusFly(x, y, "froze");
    if (aMixLevel >= 1 && aMixLevel <= 4 && mMixCharge + 1 <= GetMixChargeLimit())
        AddBonusFly(x, y, "mix");
}

void CSwapBoard::AddBonusFly(float x, float y, const std::string& theName)
{
    // The flight is owned by mBonusFlights until it arrives; its emitter, if any, goes to the
    // board's effects.
    auto* aFly = new CBonusFly(x, y, theName);
    if (aFly->emitter != nullptr)
        AddEmitter(aFly->emitter);
    mBonusFlights.push_back(aFly);
}

void CSwapBoard::UpdateBonusFlights()
{
    // The index only advances when a flight is kept, because erasing shifts the next flight into
    // slot i.
    for (size_t i = 0; i < mBonusFlights.size();)
    {
        CBonusFly* aFly = mBonusFlights[i];
        // Update returning true marks arrival; only then is the charge added.
        if (!aFly->Update())
        {
            i++;
            continue;
        }
        if (aFly->name == "net")
            mNetCharge = std::min(mNetCharge + 1, static_cast<float>(GetNetChargeLimit()));
        else if (aFly->name == "froze")
            mFreezeCharge = std::min(mFreezeCharge + 1, static_cast<float>(GetFreezeChargeLimit()));
        else if (aFly->name == "mix")
            mMixCharge = std::min(mMixCharge + 1, static_cast<float>(GetMixChargeLimit()));
        // Destroy runs before delete, then the pointer is erased so the list never holds a freed
        // flight.
        aFly->Destroy();
        delete aFly;
        mBonusFlights.erase(mBonusFlights.begin() + static_cast<long>(i));
    }
}

void CSwapBoard::CheckBonusReady(ButtonWidget* theButton, float theShown, int theFirstStep, const char* theFlag,
                                 int theTextId, float theArrowX, float theArrowY)
{
    if (theButton == nullptr)
        return;
    // Enabling happens once, when the shown charge first reaches the first step while the button
    // is still disabled.
    if (theShown >= static_cast<float>(theFirstStep) && theButton->mDisabled)
    {
        theButton->SetDisabled(false);
        // Over an open bubble the help is skipped until the button next
        // becomes usable.
        if (IsDialogOpen(DialogId::Help))
            return;
        mBonusHelpsWaiting.insert(theFlag);
    }
    // The help itself waits while a button is held (it would cut off the
    // press under way) and comes at the first step after the release.
    if (mBonusHelpsWaiting.count(theFlag) == 0 || IsHelpHeldBack())
        return;
    mBonusHelpsWaiting.erase(theFlag);
    CPlayerProfile* aProfile = SwapProfile();
    // A non-empty profile flag means this help was already shown; setting it to "complete" makes
    // each help appear once per profile.
    if (aProfile == nullptr || !aProfile->GetFlag(theFlag).empty())
        return;
    aProfile->SetFlag(theFlag, "complete");
    // Only a pointing help gets the arrow aimed at the button.
    if (auto* aPointing = dynamic_cast<CHelpPointing*>(ShowHelpDialog(theTextId, "")))
        aPointing->PointAt(theArrowX, theArrowY);
}

void CSwapBoard::UpdateBonusCharges()
{
    // Readiness is judged from the shown charge, not the real one, so a button enables only once
    // its bar has visibly filled to the first step.
    Approach(mShownNetCharge, mNetCharge, 0.03f);
    CheckBonusReady(mNetButton, mShownNetCharge, gGameSettings.mNetFourSteps[0], "net_help", 910, 182, 603);
    Approach(mShownFreezeCharge, mFreezeCharge, 0.03f);
    CheckBonusReady(mFreezeButton, mShownFreezeCharge, gGameSettings.mFrozeTimeFourSteps[0], "frezee_help", 912, 182,
                    716);
    Approach(mShownMixCharge, mMixCharge, 0.03f);
    CheckBonusReady(mMixButton, mShownMixCharge, gGameSettings.mMixCellsFourSteps[0], "mix_help", 911, 182, 658);
    // The opponent's shown charges trail theirs the same way but enable no button.
    Approach(mAiShownNetCharge, mAiNetCharge, 0.03f);
    Approach(mAiShownFreezeCharge, mAiFreezeCharge, 0.03f);
    Approach(mAiShownMixCharge, mAiMixCharge, 0.03f);
}

void CSwapBoard::UpdateFreezeImages()
{
    // Three overlays cross-fade with the time left: over half the length the first shows, between
    // a third and a half the second, under a third the third, and under 0.5 all fade out; with
    // length 9 and 4 left the second shows.
    const float d = 0.03f;
    float aDeltas[3];
    if (mFreezeTimeLeft < 0.5f)
        aDeltas[0] = aDeltas[1] = aDeltas[2] = -d;
    else if (mFreezeTimeLeft < mFreezeLength / 3)
        aDeltas[0] = -d, aDeltas[1] = -d, aDeltas[2] = d;
    else if (mFreezeTimeLeft < mFreezeLength / 2)
        aDeltas[0] = -d, aDeltas[1] = d, aDeltas[2] = -d;
    else
        aDeltas[0] = d, aDeltas[1] = -d, aDeltas[2] = -d;
    // Each update moves an alpha by 0.03 and clamps it to 0..1, so a full fade takes about 34
    // updates.
    for (int i = 0; i < 3; i++)
        mFreezeAlphas[i] = std::clamp(mFreezeAlphas[i] + aDeltas[i], 0.0f, 1.0f);
}

void CSwapBoard::PlaceBonusButtons()
{
    auto aPlace = [this](ButtonWidget* theButton, float y) {
        if (theButton == nullptr || theButton->mButtonImage == nullptr)
            return;
        // Positions are design coordinates times gScale; the x follows mHudSlide so the buttons
        // slide with the HUD, and the size comes from the button's picture.
        theButton->Resize(static_cast<int>((18 - mHudSlide) * gScale), static_cast<int>(y * gScale),
                          static_cast<int>(theButton->mButtonImage->mWidth * gScale),
                          static_cast<int>(theButton->mButtonImage->mHeight * gScale));
    };
    aPlace(mNetButton, 592);
    aPlace(mMixButton, 647);
    aPlace(mFreezeButton, 702);
}

// ---------------------------------------------------------------------------
// Using a bonus

void CSwapBoard::ButtonDepressBonus(int theId)
{
    // Bonuses cannot be used while the opponent is moving in a competition.
    bool anAiTurn = mCellManager && mCellManager->IsCompetition() && mCellManager->IsAiTurn();
    if (theId == SwapButton::Net)
    {
        // The net's click sounds before the turn check, so it plays even when the press is
        // refused.
        if (gAppBase != nullptr)
            gAppBase->PlaySound("sounds/game_sounds/button_click");
        if (anAiTurn)
            return;
        // Pressing the net toggles its mode, and the current selection is dropped so a half-made
        // swap does not carry over.
        mNetMode = !mNetMode;
        if (mCellManager)
            mCellManager->ClearSelection();
    }
    else if (theId == SwapButton::Freeze)
    {
        if (anAiTurn)
            return;
        // The step is at least 1, so a press below the first threshold still uses the first value;
        // with steps 3, 6, 9, 12 and a shown charge of 10 the third value is used.
        int aStep = std::max(StepOf(mShownFreezeCharge, gGameSettings.mFrozeTimeFourSteps), 1);
        // mFreezeLength keeps the full length so UpdateFreezeImages can split the time left into
        // thirds and halves.
        mFreezeTimeLeft = mFreezeLength = static_cast<float>(gGameSettings.mFrozeTimeValueSteps[aStep - 1]);
        mShownFreezeCharge = mFreezeCharge = 0;
        if (mFreezeButton != nullptr)
            mFreezeButton->SetDisabled(true);
        if (gAppBase != nullptr)
            gAppBase->PlaySound("sounds/use_froze_time");
    }
    else if (theId == SwapButton::Mix)
    {
        if (anAiTurn || !mCellManager)
            return;
        mCellManager->ClearSelection();
        // The strength is read from the shown charge before it is reset just below.
        int aStep = std::max(StepOf(mShownMixCharge, gGameSettings.mMixCellsFourSteps), 1);
        mCellManager->MixCells(gGameSettings.mMixCellsValueSteps[aStep - 1], false);
        if (gAppBase != nullptr)
            gAppBase->PlaySound("sounds/use_mix_cells");
        mShownMixCharge = mMixCharge = 0;
        // Marking the grid as mixed keeps the shark from mixing it again until it has left the
        // screen.
        mSharkMixed = true;
        if (mMixButton != nullptr)
            mMixButton->SetDisabled(true);
    }
}

// ---------------------------------------------------------------------------
// Labels and bars

void CSwapBoard::DrawBonusCharge(Graphics* g, ButtonWidget* theButton, float theShown, const int theSteps[4],
                                 const char* theLabels[4], Image* theBar, float theX, float theLabelX)
{
    // theButton is used without a null check, so callers pass only a visible button.
    int aStep = StepOf(theShown, theSteps);
    float anY = static_cast<float>(theButton->mY);
    if (aStep > 0 && gAppBase != nullptr && gAppBase->mSimpleFont != nullptr)
    {
        g->SetFont(gAppBase->mSimpleFont);
        g->SetColor(Color(255, 255, 255));
        // The label of the highest step reached is drawn 35 design pixels below the button top.
        g->DrawString(StringToWString(theLabels[aStep - 1]), static_cast<int>(theLabelX),
                      static_cast<int>(anY + 35 * gScale));
    }
    // At the last step there is no next threshold, so no bar is drawn.
    if (aStep >= 4 || theBar == nullptr)
        return;
    float aFrom = aStep == 0 ? 0.0f : static_cast<float>(theSteps[aStep - 1]);
    float aTo = static_cast<float>(theSteps[aStep]);
    // The bar shows progress from the step reached to the next: with steps 3, 6, 9, 12 and a shown
    // charge of 7.5 it runs from 6 to 9, so f is 0.5 and half the bar is cut from the picture.
    float f = aTo > aFrom ? (theShown - aFrom) / (aTo - aFrom) : 0;
    int aWidth = static_cast<int>(theBar->mWidth * f);
    if (aWidth <= 0)
        return;
    g->DrawImageSectionStretched(theBar,
                                 Rect(static_cast<int>(theX), static_cast<int>(anY),
                                      static_cast<int>(theBar->mWidth * gScale * f),
                                      static_cast<int>(theBar->mHeight * gScale)),
                                 Rect(0, 0, aWidth, theBar->mHeight));
}

namespace
{

struct BonusLabels
{
    const char* mLabels[4];
};

BonusLabels ValueLabels(const int theValues[4])
{
    // The texts are static, so the returned pointers stay valid after return but are overwritten
    // by the next call.
    static std::string aTexts[4];
    BonusLabels aLabels;
    for (int i = 0; i < 4; i++)
    {
        aTexts[i] = FormatString("%i", theValues[i]);
        aLabels.mLabels[i] = aTexts[i].c_str();
    }
    return aLabels;
}

// These match the net sizes for steps 1 to 4.
const char* kNetLabels[4] = {"1", "3", "8", "9"};

} // namespace

void CSwapBoard::DrawNetCharge(Graphics* g)
{
    // The bar starts at the button's x and its label sits 110 scaled pixels to the right.
    if (Visible(mNetButton))
        DrawBonusCharge(g, mNetButton, mShownNetCharge, gGameSettings.mNetFourSteps, kNetLabels,
                        SwapImage("images/hud/net_buttun_charge"), static_cast<float>(mNetButton->mX),
                        mNetButton->mX + 110 * gScale);
}

namespace
{

// A bonus whose labels are its value steps (the freeze's seconds, the mix's cells).
void DrawValueCharge(CSwapBoard& theBoard, Graphics* g, ButtonWidget* theButton, float theShown, const int theSteps[4],
                     const int theValues[4], const char* theBar)
{
    if (!Visible(theButton))
        return;
    // Rebuilt on every draw because the static label texts are shared between the freeze and the
    // mix.
    BonusLabels aLabels = ValueLabels(theValues);
    theBoard.DrawBonusCharge(g, theButton, theShown, theSteps, aLabels.mLabels, SwapImage(theBar),
                             static_cast<float>(theButton->mX), theButton->mX + 110 * gScale);
}

} // namespace

void CSwapBoard::DrawFreezeCharge(Graphics* g)
{
    DrawValueCharge(*this, g, mFreezeButton, mShownFreezeCharge, gGameSettings.mFrozeTimeFourSteps,
                    gGameSettings.mFrozeTimeValueSteps, "images/hud/freeze_time_buttun_charge");
}

void CSwapBoard::DrawMixCharge(Graphics* g)
{
    DrawValueCharge(*this, g, mMixButton, mShownMixCharge, gGameSettings.mMixCellsFourSteps,
                    gGameSettings.mMixCellsValueSteps, "images/hud/mix_cells_button_charge");
}

void CSwapBoard::DrawAiBonuses(Graphics* g)
{
    // The opponent's column is drawn only in a competition.
    if (!mCellManager || !mCellManager->IsCompetition())
        return;
    // The opponent's bonuses reuse the player's buttons' pictures and heights, moved to a column
    // on the right that slides with the HUD.
    float x = (831 + mHudSlide) * gScale;
    auto aButton = [&](ButtonWidget* theButton, float theShown, const int theSteps[4]) {
        if (!Visible(theButton))
            return false;
        // The disabled picture stands for a charge below the first step.
        Image* anImage = theShown < static_cast<float>(theSteps[0]) ? theButton->mDisabledImage : theButton->mButtonImage;
        if (anImage != nullptr)
            g->DrawImageStretched(anImage, static_cast<int>(x), theButton->mY, static_cast<int>(anImage->mWidth * gScale),
                                  static_cast<int>(anImage->mHeight * gScale));
        return true;
    };
    float aLabelX = (931 + mHudSlide) * gScale;
    if (aButton(mNetButton, mAiShownNetCharge, gGameSettings.mNetFourSteps))
        DrawBonusCharge(g, mNetButton, mAiShownNetCharge, gGameSettings.mNetFourSteps, kNetLabels,
                        SwapImage("images/hud/net_buttun_charge"), x, aLabelX);
    if (aButton(mMixButton, mAiShownMixCharge, gGameSettings.mMixCellsFourSteps))
    {
        BonusLabels aLabels = ValueLabels(gGameSettings.mMixCellsValueSteps);
        DrawBonusCharge(g, mMixButton, mAiShownMixCharge, gGameSettings.mMixCellsFourSteps, aLabels.mLabels,
                        SwapImage("images/hud/mix_cells_button_charge"), x, aLabelX);
    }
    // The opponent's freeze button is drawn without a bar or label.
    aButton(mFreezeButton, mAiShownFreezeCharge, gGameSettings.mFrozeTimeFourSteps);
}

// ---------------------------------------------------------------------------
// The shark

bool CSwapBoard::IsSharkOnScreen() const
{
    // The shark counts as off screen only once past the edge it is heading for, so a shark waiting
    // at -200 while moving right is on screen.
    return !((mSharkDirection == -1 && mSharkX <= -200) || (mSharkDirection == 1 && mSharkX >= 1200));
}

void CSwapBoard::UpdateShark()
{
    // The timer grows by 0.01 per update, so the 35 below means 3500 updates.
    mSharkTimer += 0.01f;
    if (mSharkImage != nullptr)
    {
        float aDelay = mSharkImage->mFrameDelay > 0 ? mSharkImage->mFrameDelay : 0.1f;
        mSharkFrame += 0.01f / aDelay;
        // The frame wraps once it passes the sheet's column times row count.
        if (mSharkFrame >= static_cast<float>(mSharkImage->mNumCols * mSharkImage->mNumRows))
            mSharkFrame = 0;
    }
    bool anOnScreen = IsSharkOnScreen();
    // Off screen after the wait, the shark is sent back only when exactly one move is left and the
    // grid is not marked as mixed.
    if (mSharkEnabled && mSharkTimer > 35 && !anOnScreen)
    {
        if (!mSharkMixed && mCellManager && mCellManager->GetAvailableMoves() == 1)
        {
            mSharkDirection = -mSharkDirection;
            // Each pass starts at the far side of the last one: leftward from 1124, rightward from
            // -200.
            mSharkX = mSharkDirection == -1 ? 1124.0f : -200.0f;
            mSharkTimer = 0;
        }
        return;
    }
    // Once off screen after a mix, the mark is cleared and the wait starts again.
    if (!anOnScreen && mSharkMixed)
    {
        mSharkMixed = false;
        mSharkTimer = 0;
    }
    float anOld = mSharkX;
    // The shark moves 1.75 per update.
    mSharkX += static_cast<float>(mSharkDirection) * 175 * 0.01f;
    // The mix comes when the shark passes 700 going left or 400 going right, once per pass because
    // mSharkMixed is set at once.
    bool aCrossed = (anOld > 700 && mSharkX <= 700) || (anOld < 400 && mSharkX >= 400);
    if (aCrossed && !mSharkMixed && mCellManager)
    {
        mCellManager->MixCells(32, true);
        mSharkMixed = true;
    }
}

void CSwapBoard::DrawShark(Graphics* g)
{
    if (mSharkImage == nullptr || !IsSharkOnScreen())
        return;
    // At least 1 so a picture without sheet data still divides cleanly.
    int aColumns = std::max(1, static_cast<int>(mSharkImage->mNumCols));
    int aRows = std::max(1, static_cast<int>(mSharkImage->mNumRows));
    int aCel = static_cast<int>(mSharkFrame);
    int aWidth = mSharkImage->mWidth / aColumns;
    int aHeight = mSharkImage->mHeight / aRows;
    Rect aSource((aCel % aColumns) * aWidth, (aCel / aColumns) * aHeight, aWidth, aHeight);
    AffineTransform aTransform;
    // The picture is mirrored when the shark swims right, before it is scaled.
    if (mSharkDirection == 1)
        aTransform.Scale(-1, 1);
    aTransform.Scale(gScale, gScale);
    g->DrawImageSectionTransform(mSharkImage, aTransform, aSource, mSharkX * gScale, mSharkY * gScale);
}

} // namespace Vorn
