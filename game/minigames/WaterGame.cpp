// The measuring-jug puzzle: the water drawn in the bottles, the bottles'
// actions over their targets, and the game's steps.
#include "game/minigames/WaterGame.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

// The same scene file serves both the backdrop board and the dialog's MiniGameInfo.
const char* const kScene = "data/levels/backgrounds/water_mini_game.xml";

} // namespace

CWaterMiniGameBack::CWaterMiniGameBack() : CBaseBoard(kScene, false) {}

// Draws water over each of the two bottles unless that bottle is collected. The bottom slice of
// the water picture is drawn so the surface rises with the shown level.
void CWaterMiniGameBack::AfterObjectDrawn(Graphics* g, CDrawableObject* theObject)
{
    const std::string aName = theObject->GetName();
    const bool isFirst = aName == "bottle_1";
    if ((!isFirst && aName != "bottle_2") || theObject->IsCollected())
        return;
    Image* aWater = DialogImage(isFirst ? "images/minigames/minigame_2/water_1" : "images/minigames/minigame_2/water_2");
    if (aWater == nullptr)
        return;
    const float aCapacity = static_cast<float>(isFirst ? kBottle1Capacity : kBottle2Capacity);
    // The shown level is taken as a fraction of capacity, clamped to 0 to 1. For example, at half
    // capacity with a 100-pixel-high water picture, h is 50 and source rows 50 to 100 are drawn.
    const float f = Clamp((isFirst ? mShown1 : mShown2) / aCapacity, 0, 1);
    const float h = static_cast<float>(aWater->mHeight) * f;
    const Vector2 aTopLeft = theObject->GetTopLeft();
    // Lifts the water above the bottle frame's bottom edge by a different amount for each bottle,
    // in design pixels.
    const float aBottom = isFirst ? 11.0f : 7.0f;
    Rect aSource(0, static_cast<int>(static_cast<float>(aWater->mHeight) - h), aWater->mWidth, static_cast<int>(h));
    // The destination is scaled by gScale; the source rectangle stays in the picture's own pixels.
    Rect aDest(static_cast<int>(gScale * aTopLeft.x),
               static_cast<int>(gScale * (aTopLeft.y + static_cast<float>(theObject->GetFrameHeight()) - h - aBottom)),
               static_cast<int>(gScale * static_cast<float>(aWater->mWidth)), static_cast<int>(h * gScale));
    // Skips drawing when truncation leaves zero height, as with an empty bottle.
    if (aSource.mHeight > 0 && aDest.mHeight > 0)
        g->DrawImageSectionStretched(aWater, aDest, aSource);
}

CWaterMiniGamesDialog::CWaterMiniGamesDialog(Image* theBackground)
    : CMiniGameDialog(theBackground, MiniGameInfo{MiniGameId::Water, kScene, "water", 1510, 1513, 1.5f},
                      std::make_unique<CWaterMiniGameBack>())
{
    // mScene holds the CWaterMiniGameBack passed to the base constructor, so this cast matches the
    // object's real type.
    mWaterScene = static_cast<CWaterMiniGameBack*>(mScene.get());
    mBigBottle = mScene->FindObject("big_bottle");
    mAquarium1 = mScene->FindObject("aq_1");
    mAquarium2 = mScene->FindObject("aq_2");
    mBottle1 = mScene->FindObject("bottle_1");
    mBottle2 = mScene->FindObject("bottle_2");
    // The second aquarium waits for the first.
    if (mAquarium2 != nullptr)
        mAquarium2->SetCollidable(false);
    // Mark "1" stays hidden until the first aquarium is filled.
    if (CDrawableObject* aMark = mScene->FindObject("1"))
        aMark->Disable(true);
}

void CWaterMiniGamesDialog::OnSceneClick(int x, int y)
{
    if (mWon)
        return;
    // With nothing held, a click can only pick up one of the two bottles; with a bottle held and
    // no target under it, the bottle goes back.
    if (mHeld == nullptr)
    {
        CDrawableObject* anObject = mScene->PickObjectByRect(x, y);
        if (anObject != nullptr && (anObject == mBottle1 || anObject == mBottle2))
            PickUp(anObject, x, y);
        return;
    }
    if (mDropTarget == nullptr)
    {
        ReturnHome("sounds/minigames/click_wrong");
        return;
    }
    ActOnTarget();
}

void CWaterMiniGamesDialog::ActOnTarget()
{
    const bool holdingFirst = mHeld == mBottle1;
    // aLevel refers to the held bottle's level, so the writes below change that bottle.
    int& aLevel = holdingFirst ? mLevel1 : mLevel2;
    const int aCapacity = holdingFirst ? kBottle1Capacity : kBottle2Capacity;
    if (mDropTarget == mBigBottle)
    {
        // A full bottle is emptied; any other is filled to the top.
        aLevel = aLevel == aCapacity ? 0 : aCapacity;
        PlayDialogSound("sounds/minigames/water_in");
    }
    else if (mDropTarget == mBottle1 || mDropTarget == mBottle2)
    {
        // FindDropTarget never picks the held bottle, so the bottle being poured from is always
        // the held one. The amount is the smaller of the target's free space and the source's
        // contents; for example, 1 free unit and 3 held units move 1 unit.
        int m = 0;
        if (mDropTarget == mBottle1)
        {
            m = std::min(kBottle1Capacity - mLevel1, mLevel2);
            mLevel1 += m;
            mLevel2 -= m;
        }
        else
        {
            m = std::min(kBottle2Capacity - mLevel2, mLevel1);
            mLevel1 -= m;
            mLevel2 += m;
        }
        if (m > 0)
            PlayDialogSound("sounds/minigames/water_in");
    }
    else if (mDropTarget == mAquarium1)
    {
        // Only exactly 2 units are accepted; otherwise text is shown and the bottle stays in hand.
        if (aLevel != 2)
        {
            ShowText(1514);
            return;
        }
        // Filling the first aquarium unlocks the second and swaps mark "2" for mark "1".
        mAquarium1->SetCollidable(false);
        if (mAquarium2 != nullptr)
            mAquarium2->SetCollidable(true);
        ShowText(1511);
        mAquarium1->ChangeImage("aq_1_complete", true, false, true, 0, true);
        aLevel = 0;
        if (CDrawableObject* aTwo = mScene->FindObject("2"))
            aTwo->FadeOut(1.5f);
        if (CDrawableObject* anOne = mScene->FindObject("1"))
        {
            anOne->Enable();
            anOne->SetAlpha(0);
            anOne->FadeIn(1.5f, 0);
        }
        PlayDialogSound("sounds/minigames/water_out");
    }
    else if (mDropTarget == mAquarium2)
    {
        // Only exactly 1 unit is accepted.
        if (aLevel != 1)
        {
            ShowText(1512);
            return;
        }
        mAquarium2->ChangeImage("aq_2_complete", true, false, true, 0, true);
        aLevel = 0;
        mWon = true;
        ReturnHome("");
        if (CDrawableObject* anOne = mScene->FindObject("1"))
            anOne->FadeOut(1.5f);
        PlayDialogSound("sounds/minigames/water_out");
        PlayDialogSound("sounds/minigames/congratulations");
    }
}

void CWaterMiniGamesDialog::FindDropTarget()
{
    mDropTarget = nullptr;
    mHeld->SetCollidable(true);
    // Candidates are tried in this order, so the big bottle and the aquariums take priority over a
    // bottle when several overlap. The held object is collidable only during these tests.
    for (CDrawableObject* aCandidate : {mBigBottle, mAquarium1, mAquarium2, mBottle1, mBottle2})
        if (aCandidate != nullptr && aCandidate != mHeld && aCandidate->Overlaps(*mHeld, 15))
        {
            mDropTarget = aCandidate;
            aCandidate->ForceHoverOnce();
            break;
        }
    mHeld->SetCollidable(false);
}

void CWaterMiniGamesDialog::StepGame()
{
    StepWin();
    StepPlayTime();
    StepScene();
    if (StepDone())
        return;
    // The shown levels are moved toward the real levels each step, with a different rate for each
    // bottle, even while help is open.
    Approach(mWaterScene->mShown1, static_cast<float>(mLevel1), 0.05f);
    Approach(mWaterScene->mShown2, static_cast<float>(mLevel2), 0.03f);
    if (IsHelpOpen())
        return;
    if (mHeld == nullptr)
    {
        // Clearing the target keeps a stale target from being used by the next click.
        mDropTarget = nullptr;
        return;
    }
    FollowMouse();
    FindDropTarget();
}

} // namespace Vorn
