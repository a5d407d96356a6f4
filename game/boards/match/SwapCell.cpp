// One cell of the swap grid: type, picture, animation, movement, fade-in,
// lock, shake, the collect part's help, and drawing.
#include "game/boards/match/SwapCell.h"

#include <cmath>

#include "framework/core/Random.h"
#include "framework/core/Rect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"
#include "game/boards/match/SwapCellManager.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/SceneObjectLinks.h"

namespace Vorn
{

// Gives each cell a serial in order of creation.
int gSwapCellCounter = 0;

namespace
{

constexpr float kPiF = 3.14159265f;

} // namespace

CSwapCell::CSwapCell(const CCellConfig& theConfig, CSwapCellManager* theOwner) : mOwner(theOwner), mConfig(theConfig)
{
    // Random phases and start frame keep neighbouring cells from shaking and animating in step.
    mShakePhaseX = RandomFloat(10);
    mShakePhaseY = RandomFloat(10);
    mSerial = gSwapCellCounter++;
    if (gAppBase != nullptr)
        mLockImage = gAppBase->GetImage("images/cells/lock", true);
    ChooseImage();
    // A locked cell shows its lock at full alpha at once instead of fading it in.
    if (mConfig.locked)
        mLockAlpha = 1;
    mFrame = RandomFloat(15);
    SetPearlBirthEffect();
}

void CSwapCell::SetPearlBirthEffect()
{
    if (mConfig.name == "pearl")
        mBirthEffect = "birth_pearl";
    else if (mConfig.name == "black_pearl")
        mBirthEffect = "birth_black_pearl";
}

void CSwapCell::ChooseImage()
{
    mMirrored = DrawCellMirrored(mConfig);
    mImage = GetCellImage(mConfig.name, mMirrored);
}

void CSwapCell::ChangeType(const CCellConfig& theConfig)
{
    // A pending birth effect is cleared first so only a pearl type gets one after the change.
    mBirthEffect.clear();
    mConfig = theConfig;
    mFrame = 0;
    mMirrored = false;
    ChooseImage();
    if (mConfig.locked)
        mLockAlpha = 1;
    SetPearlBirthEffect();
}

Vector2 CSwapCell::GetTopLeft(int theColumn, int theRow)
{
    // Row -1 gives the spot just above the grid, used by BirthAt.
    return Vector2(216.0f + kSize * theColumn, 87.0f + kSize * theRow);
}

void CSwapCell::PlaceAt(int theColumn, int theRow)
{
    mColumn = theColumn;
    mRow = theRow;
    mPosition = GetTopLeft(theColumn, theRow);
}

void CSwapCell::MoveTo(int theColumn, int theRow, float theSpeed)
{
    mColumn = theColumn;
    mRow = theRow;
    mMoving = true;
    mMoveSpeed = theSpeed;
    mTarget = GetTopLeft(theColumn, theRow);
}

void CSwapCell::FallTo(int theColumn, int theRow)
{
    mColumn = theColumn;
    mRow = theRow;
    mMoving = true;
    // Unlike MoveTo, a fall bounces on arrival and uses the drop speed.
    mBounceOnArrival = true;
    mMoveSpeed = gGameSettings.mDropCellMoveSpeed;
    mTarget = GetTopLeft(theColumn, theRow);
}

void CSwapCell::BirthAt(int theColumn, int theRow, int theDelay)
{
    mColumn = theColumn;
    mRow = theRow;
    mPosition = GetTopLeft(theColumn, -1);
    FallTo(theColumn, theRow);
    mAlpha = 0;
    mFadingIn = true;
    // The delay is divided by 10 and then counted down by gFrameTime in Update: a delay of 3 waits
    // 0.3.
    mBirthDelay = theDelay / 10.0f;
    // With no delay the birth sound plays now; otherwise Update plays it when the delay runs out.
    if (mBirthDelay == 0)
        PlaySceneSound("sounds/birth");
}

void CSwapCell::StartFadeIn()
{
    mAlpha = 0;
    mFadingIn = true;
}

bool CSwapCell::HasArrived() { return MoveToward(mPosition, mTarget.x, mTarget.y, mMoveSpeed); }

void CSwapCell::Update(bool isSelected)
{
    // While the birth delay runs, the cell neither moves, fades nor animates.
    if (mBirthDelay > 0)
    {
        mBirthDelay -= gFrameTime;
        if (mBirthDelay <= 0)
            PlaySceneSound("sounds/birth");
        return;
    }
    // Selection speeds the animation up to 1.5 times; releasing it slows back to 1.
    mAnimationSpeed = Clamp(mAnimationSpeed + (isSelected ? gFrameTime : -gFrameTime), 1.0f, 1.5f);
    // Capped so the float stops growing once the bounce is long over.
    if (mLandingTime < 100)
        mLandingTime += gFrameTime;
    mLockAlpha = Clamp(mLockAlpha + (mConfig.locked ? 3 * gFrameTime : -3 * gFrameTime), 0.0f, 1.0f);
    mShakePhaseX += 0.25f;
    mShakePhaseY += 0.15f;
    // A shake trigger lasts one update, so a cell keeps shaking only while something sets it every
    // update; otherwise the amplitude decays to 0.
    if (mShakeTrigger)
    {
        mShakeTrigger = false;
        mShakeAmplitude += 6.5f * gFrameTime;
    }
    else
        mShakeAmplitude -= 4.5f * gFrameTime;
    mShakeAmplitude = Clamp(mShakeAmplitude, 0.0f, 2.5f);

    if (mMoving && HasArrived())
    {
        mMoving = false;
        if (mBounceOnArrival)
        {
            mBounceOnArrival = false;
            // Resetting the landing time starts the bounce drawn by GetBounceOffset.
            mLandingTime = 0;
        }
    }
    if (mFadingIn)
    {
        // Fading at 500 per time unit reaches full alpha in about 0.51.
        mAlpha += 500 * gFrameTime;
        if (mAlpha >= 255)
            mFadingIn = false;
    }
    mAlpha = Clamp(mAlpha, 0.0f, 255.0f);

    // Like every bubble during play it waits for a released button and for
    // the bubble before it to close.
    if (mConfig.collectPart && mAlpha == 255 && !mHelpShown && mOwner != nullptr && mOwner->AllSettled() &&
        !CBaseBoard::IsHelpHeldBack())
    {
        int aText = mOwner->GetCollectCellText();
        // With no text from the manager, the help falls back on 966 when there is move-up time,
        // else 30.
        if (aText == -1)
            aText = mOwner->HasMoveUpTime() ? 966 : 30;
        ShowSwapCellHelp(aText, this);
        mHelpShown = true;
    }
    // The birth effect waits until the cell has stopped, so it appears at its resting place.
    if (!mMoving && !mBirthEffect.empty())
    {
        Vector2 aCentre = GetCentre();
        StartSceneEffect(aCentre.x, aCentre.y, mBirthEffect);
        mBirthEffect.clear();
    }
}

void CSwapCell::AdvanceAnimation()
{
    float aDelay = mImage != nullptr && mImage->mFrameDelay > 0 ? mImage->mFrameDelay : 0.1f;
    mFrame += mAnimationSpeed * gFrameTime / aDelay;
    // The frame wraps at mFrameCount.
    if (mFrameCount <= mFrame)
        mFrame = 0;
    // The lock runs at 25 frames per time unit over a 36-frame sheet of 6 by 6.
    mLockFrame += 25 * gFrameTime;
    if (mLockFrame >= 36)
        mLockFrame = 0;
}

float CSwapCell::GetBounceOffset() const
{
    // The bounce lasts while 3π times the landing time is under 2π, about two thirds of a time
    // unit, and shrinks as it goes: at a landing time of 1/6, a is π/2 and the offset is 3π, about
    // 9.4.
    float a = 3 * kPiF * mLandingTime;
    if (a < 2 * kPiF)
        return 2 * (2 * kPiF - a) * std::sin(a);
    return 0;
}

bool CSwapCell::IsBounceOver() const { return !(3 * kPiF * mLandingTime < 2 * kPiF); }

bool CSwapCell::ContainsPoint(int x, int y) const
{
    // The edges are inclusive, so a point on a shared border falls in both neighbouring cells.
    return mPosition.x <= x && x <= mPosition.x + mSize && mPosition.y <= y && y <= mPosition.y + mSize;
}

Vector2 CSwapCell::GetCentre() const { return Vector2(mPosition.x + mSize / 2.0f, mPosition.y + mSize / 2.0f); }

void CSwapCell::Hit()
{
    // Each hit removes one layer: the lock first, then the chain, and only a bare cell is marked.
    if (mConfig.locked)
    {
        mConfig.locked = false;
        PlaySceneSound("sounds/break_lock");
    }
    else if (mConfig.onChain)
        mConfig.onChain = false;
    else
        mConfig.marked = true;
}

void CSwapCell::DrawFrame(Graphics* g, Image* theImage, float theFrame, bool isMirrored, bool isChecked,
                          float theAlpha, float theSlide)
{
    if (theImage == nullptr)
        return;
    // Sheets have six frames per row; frame 8 is row 1, column 2, and mirrored it becomes column
    // 3.
    int aRow = static_cast<int>(theFrame / 6);
    int aColumn = static_cast<int>(theFrame) - 6 * aRow;
    if (isMirrored)
        aColumn = 5 - aColumn;
    Rect aSource(aColumn * mSize, aRow * mSize, mSize, mSize);
    // When checked, a frame outside the picture falls back to the whole picture.
    if (isChecked && (aSource.mX < 0 || aSource.mY < 0 || aSource.mX + aSource.mWidth > theImage->mWidth ||
                      aSource.mY + aSource.mHeight > theImage->mHeight))
        aSource = Rect(0, 0, theImage->mWidth, theImage->mHeight);
    // Colorizing is switched on only for partial alpha and switched off again after the draw.
    bool aColorize = theAlpha != 255;
    if (aColorize)
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, static_cast<int>(theAlpha)));
    }
    float dx = std::sin(mShakePhaseX) * mShakeAmplitude;
    float dy = std::sin(mShakePhaseY) * mShakeAmplitude + GetBounceOffset();
    AffineTransform aTransform;
    aTransform.Scale(gScale, gScale);
    // The frame is placed at the cell's centre plus the shake and bounce offsets, lifted by
    // theSlide.
    g->DrawImageSectionTransform(theImage, aTransform, aSource, (mPosition.x + mSize / 2 + dx) * gScale,
                                 (mPosition.y + mSize / 2 + dy - theSlide) * gScale);
    if (aColorize)
        g->SetColorizeImages(false);
}

void CSwapCell::Draw(Graphics* g, float theSlide)
{
    DrawFrame(g, mImage, mFrame, mMirrored, true, mAlpha, theSlide);
    DrawLock(g, theSlide);
}

void CSwapCell::DrawLock(Graphics* g, float theSlide)
{
    if (mLockAlpha == 0 || mLockImage == nullptr)
        return;
    // The lock sheet's frame is not checked against the picture: a stand-in
    // picture smaller than a frame draws nothing of it.
    int aRow = static_cast<int>(mLockFrame / 6);
    int aColumn = static_cast<int>(mLockFrame) - 6 * aRow;
    if ((aColumn + 1) * mSize > mLockImage->mWidth || (aRow + 1) * mSize > mLockImage->mHeight)
        return;
    // The lock's alpha is the cell's alpha times mLockAlpha, so the lock fades in with the cell.
    DrawFrame(g, mLockImage, mLockFrame, false, false, mAlpha * mLockAlpha, theSlide);
}

} // namespace Vorn
