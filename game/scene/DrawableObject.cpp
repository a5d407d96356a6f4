// Scene object state: construction and release, placement, the update step
// (delays, fades, blink, pulse, sequences, cel sheets, animation), opening,
// replacement and image changes.
#include "game/scene/DrawableObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/core/Common.h"
#include "framework/graphics/Image.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/scene/StoreFish.h"

namespace Vorn
{

// Columns times rows, each counted as at least 1; a null image counts as one cel.
int GetCelCount(const Image* theImage)
{
    if (theImage == nullptr)
        return 1;
    // A grid from a side file may be large: the count is held where a float
    // cel index still counts every cel exactly (and never overflows an int).
    const int64_t kMaxCels = int64_t{1} << 24;
    // The product is taken in 64 bits so large grids cannot overflow before the cap. The cap is
    // 2^24, the range in which every integer is exact as a float.
    int64_t aCount = int64_t{std::max(1, theImage->mNumCols)} * int64_t{std::max(1, theImage->mNumRows)};
    return static_cast<int>(std::min(aCount, kMaxCels));
}

// Source rectangle of the truncated cel, counted row by row. Example: a 256x128 sheet with 4
// columns and 2 rows, cel 5.7: k = 5, column 1, row 1, giving Rect(64, 64, 64, 64).
Rect GetCelRect(const Image* theImage, float theCel)
{
    if (theImage == nullptr)
        return Rect(0, 0, 0, 0);
    int aCols = std::max(1, theImage->mNumCols);
    int aRows = std::max(1, theImage->mNumRows);
    // A single-cel image uses its whole size, so no pixels are lost to integer division.
    if (aCols == 1 && aRows == 1)
        return Rect(0, 0, theImage->mWidth, theImage->mHeight);
    int aCelWidth = theImage->mWidth / aCols;
    int aCelHeight = theImage->mHeight / aRows;
    int k = static_cast<int>(theCel);
    return Rect(aCelWidth * (k % aCols), aCelHeight * (k / aCols), aCelWidth, aCelHeight);
}

CDrawableObject::CDrawableObject(const std::string& theImagePath, CBaseBoard* theOwner)
    : mImagePath(theImagePath), mOwner(theOwner)
{
    // An empty path leaves an object with no image, name, collision mask or store fish; its centre
    // keeps its defaults.
    if (theImagePath.empty())
        return;
    LoadMainImage(theImagePath);
    // Centring on half the frame puts the frame's top-left at the origin until the object is
    // placed.
    mCentreX = static_cast<float>(GetFrameWidth()) / 2;
    mCentreY = static_cast<float>(GetFrameHeight()) / 2;
    mCollisionMask = BuildCollisionMask(mMainImage);
    mName = MakeLowerCase(GetFileName(theImagePath, true));
    // An object whose name is a store fish's gets that fish, read from
    // data/store_fishes/<name>.xml. Update then takes its short store-fish path.
    if (gStoreFishNames.count(mName) != 0)
        mStoreFish = std::make_unique<CStoreFish>("data/store_fishes/" + mName + ".xml");
}

CDrawableObject::~CDrawableObject() { ReleaseEmitter(); }

void CDrawableObject::DropStoreFish() { mStoreFish.reset(); }

// Only a pooled emitter is stopped and returned to the pool. Any other emitter pointer is just
// cleared.
void CDrawableObject::ReleaseEmitter()
{
    if (mEmitter == nullptr)
        return;
    if (gAppBase != nullptr && gAppBase->IsPooledEmitter(mEmitter))
    {
        if (SceneEmitters* anEmitters = GetSceneEmitters())
            anEmitters->SetState(mEmitter, kEmitterStopped);
        gAppBase->ReleaseEmitter(mEmitter);
    }
    mEmitter = nullptr;
}

// --- placement ----------------------------------------------------------------

void CDrawableObject::SetPosition(float x, float y)
{
    // Takes (x, y) as the top-left of one frame of the main image and stores the centre. Example:
    // a 200x100 sheet in 2 columns placed at (10, 20) is 100x100 per frame, so the centre is (60,
    // 70).
    int aCols = mMainImage != nullptr ? std::max(1, mMainImage->mNumCols) : 1;
    int aRows = mMainImage != nullptr ? std::max(1, mMainImage->mNumRows) : 1;
    float aWidth = mMainImage != nullptr ? static_cast<float>(mMainImage->mWidth / aCols) : 0;
    float aHeight = mMainImage != nullptr ? static_cast<float>(mMainImage->mHeight / aRows) : 0;
    mCentreX = x + aWidth / 2;
    mCentreY = y + aHeight / 2;
}

void CDrawableObject::SetCentre(float x, float y)
{
    mCentreX = x;
    mCentreY = y;
}

void CDrawableObject::SetDrawOffset(float dx, float dy)
{
    mDrawOffsetX = dx;
    mDrawOffsetY = dy;
}

Vector2 CDrawableObject::AnimationOffset() const
{
    if (mAnimation == nullptr)
        return Vector2(0, 0);
    Vector2 aPos = mAnimation->GetPosition();
    // The animation's position is a fraction of the design size and is turned into pixels here.
    return Vector2(aPos.x * static_cast<float>(gDesignSize[0]), aPos.y * static_cast<float>(gDesignSize[1]));
}

Vector2 CDrawableObject::GetDrawPosition() const
{
    Vector2 anOffset = AnimationOffset();
    // This sum is also fed back to the animation as its offset on each update.
    return Vector2(mCentreX + mDrawOffsetX + anOffset.x, mCentreY + mDrawOffsetY + anOffset.y);
}

Vector2 CDrawableObject::GetTopLeft() const
{
    Vector2 aPos = GetDrawPosition();
    // The frame halves are integer halves, so an odd width puts the top-left half a pixel right of
    // exact. Example: width 51 with centre 25.5 gives x 0.5.
    aPos.x -= static_cast<float>(GetFrameWidth() / 2);
    aPos.y -= static_cast<float>(GetFrameHeight() / 2);
    return aPos;
}

int CDrawableObject::GetFrameWidth() const
{
    // Frame size follows the current image (sequence frame, opened image or main image).
    // SetPosition uses the main image instead.
    Image* anImage = GetCurrentImage();
    return anImage != nullptr ? anImage->mWidth / std::max(1, anImage->mNumCols) : 0;
}

int CDrawableObject::GetFrameHeight() const
{
    Image* anImage = GetCurrentImage();
    return anImage != nullptr ? anImage->mHeight / std::max(1, anImage->mNumRows) : 0;
}

Rect CDrawableObject::GetFrameRect() const
{
    Vector2 aTopLeft = GetTopLeft();
    return Rect(static_cast<int>(aTopLeft.x), static_cast<int>(aTopLeft.y), GetFrameWidth(), GetFrameHeight());
}

void CDrawableObject::SetScale(float theScale)
{
    mScaleX = theScale;
    mScaleY = theScale;
}

Vector2 CDrawableObject::GetEffectiveScale() const
{
    // The pulse is added on both axes before the animation's scale multiplies them.
    Vector2 aScale(mScaleX + mPulse, mScaleY + mPulse);
    if (mAnimation != nullptr)
    {
        Vector2 anAnimScale = mAnimation->GetScale();
        aScale.x *= anAnimScale.x;
        aScale.y *= anAnimScale.y;
    }
    return aScale;
}

float CDrawableObject::GetEffectiveAngle() const
{
    return mAnimation != nullptr ? mAngle + mAnimation->GetAngle() : mAngle;
}

void CDrawableObject::SetScrollOffset(float x, float y)
{
    mScrollOffsetX = x;
    mScrollOffsetY = y;
}

// --- state --------------------------------------------------------------------

void CDrawableObject::Disable(bool theStopEmitter)
{
    mDisabled = true;
    // The emitter is marked stopped or interrupted. Update's enabled path restarts only a stopped
    // emitter, so after Disable(false) it stays interrupted.
    if (mEmitter != nullptr)
        if (SceneEmitters* anEmitters = GetSceneEmitters())
            anEmitters->SetState(mEmitter, theStopEmitter ? kEmitterStopped : kEmitterInterrupted);
}

void CDrawableObject::SetColorAlpha(float theAlpha)
{
    // Held to the channel's range before the conversion (which overflows
    // for far values); NaN counts as transparent.
    mColor.mAlpha = theAlpha > 0.0f ? static_cast<int>(std::min(theAlpha, 255.0f)) : 0;
}

void CDrawableObject::SetAlpha(float theAlpha)
{
    mAlpha = std::clamp(theAlpha, 0.0f, 255.0f);
    SetColorAlpha(mAlpha);
}

void CDrawableObject::FadeIn(float theSpeed, float theDelay)
{
    mFadeInSpeed = theSpeed;
    mFadeInDelay = theDelay;
    mFadingIn = true;
    mFadingOut = false;
    if (mAnimation != nullptr)
        mAnimation->SetColor(Color(255, 255, 255, 0));
}

void CDrawableObject::FadeOut(float theSpeed)
{
    mFadeOutSpeed = theSpeed;
    mFadingOut = true;
    mFadingIn = false;
}

Image* CDrawableObject::GetCurrentImage() const
{
    if (!mFrameSequence.empty())
    {
        // The position is held inside the sequence: negatives give the first frame, past the end
        // gives the last. Update wraps it to 0 at the sequence's size.
        size_t anIndex = std::min(static_cast<size_t>(std::max(0.0f, mSequencePosition)), mFrameSequence.size() - 1);
        return mFrameSequence[anIndex];
    }
    // An object opened without an opened image keeps showing its own.
    if (mOpened && mOpenedImage != nullptr)
        return mOpenedImage;
    return mMainImage;
}

float CDrawableObject::GetCurrentImageAlpha() const
{
    float anAlpha = static_cast<float>(mColor.mAlpha);
    // While a previous image fades out, the new one shows in proportion. Example: previous alpha
    // 255 gives 0, and previous 127.5 gives half of mColor's alpha.
    if (mPreviousImage != nullptr)
        anAlpha *= (255 - mPreviousAlpha) / 255;
    return anAlpha;
}

void CDrawableObject::SetFrame(float theCel, bool isLooped)
{
    mCurrentCel = theCel;
    int aCount = GetCelCount(mMainImage);
    // The cel is held to the last one only for sheets; a single-cel image keeps any value.
    if (aCount > 1 && mCurrentCel > static_cast<float>(aCount - 1))
        mCurrentCel = static_cast<float>(aCount - 1);
    mAnimationLooped = isLooped;
    mCelsLooped = isLooped;
    // Clearing the finished flag lets a non-looped sheet play again from theCel.
    mCelsFinished = false;
}

void CDrawableObject::SetLooped(bool isLooped)
{
    mAnimationLooped = isLooped;
    mCelsLooped = isLooped;
    if (mAnimation != nullptr)
        mAnimation->SetLooped(isLooped);
}

bool CDrawableObject::IsAnimated() const
{
    return (mMainImage != nullptr && GetCelCount(mMainImage) > 1) || mAnimation != nullptr;
}

bool CDrawableObject::IsAnimationFinished() const
{
    // An animation decides first; otherwise a multi-cel sheet's finished flag does. A still image
    // never counts as finished.
    if (mAnimation != nullptr)
        return mAnimation->IsFinished();
    if (GetCelCount(mMainImage) > 1)
        return mCelsFinished;
    return false;
}

void CDrawableObject::LoadAnimation(const std::string& thePath, bool isLooped, bool isSmooth, bool theDiscard)
{
    // The old animation is released first, whatever happens next, and the smooth flag is set even
    // when nothing loads.
    mAnimation.reset();
    mSmoothDrawing = isSmooth;
    SceneObjectLinks& aLinks = GetSceneObjectLinks();
    if (!aLinks.mLoadAnimation)
        return;
    // An animation that cannot be read is not kept: the object stays as it
    // is rather than holding an animation that never moves nor ends.
    std::unique_ptr<SceneAnimation> anAnimation = aLinks.mLoadAnimation(thePath);
    if (anAnimation == nullptr)
        return;
    anAnimation->SetLooped(isLooped);
    // The animation starts at the centre; each update then moves it to the full draw position.
    anAnimation->SetOffset(mCentreX, mCentreY);
    // A discarded animation is dropped by the update once finished. PlayAnimation asks for that,
    // and SetAnimation keeps it.
    anAnimation->SetDiscardWhenFinished(theDiscard);
    mAnimation = std::move(anAnimation);
}

void CDrawableObject::PlayAnimation(const std::string& thePath, bool isLooped, bool isSmooth)
{
    LoadAnimation(thePath, isLooped, isSmooth, true);
}

void CDrawableObject::SetAnimation(const std::string& thePath, bool isLooped, bool isSmooth)
{
    LoadAnimation(thePath, isLooped, isSmooth, false);
}

void CDrawableObject::SkipAnimationToEnd()
{
    if (mAnimation != nullptr)
        mAnimation->SeekToEnd();
}

void CDrawableObject::StartBlink(Image* theImage, int theCount)
{
    // Each blink rises 3 per step to mBlinkPeak, holds 0.15 s, falls to 0 and pauses 0.25 s.
    // Because the count is decremented only after a blink ends, at least one blink runs even for a
    // count of 0.
    mBlinkHoldTimer = 0;
    mBlinkPauseTimer = 0;
    mBlinkAlpha = 0;
    mBlinkRising = true;
    mBlinkFalling = false;
    mBlinkCount = theCount;
    mBlinkImage = theImage;
}

bool CDrawableObject::IsOpened() const
{
    if (mOpenedAnimationPath.empty())
        return mOpened;
    // With an opened animation, opened means it has finished running forward. A reversed run, or
    // no animation at all, reads as closed.
    return mAnimation != nullptr && mAnimation->IsFinished() && mAnimation->GetDirection() > 0;
}

std::string CDrawableObject::GetMovingObjectName() const
{
    return mStoreFish != nullptr ? mStoreFish->GetName() : std::string();
}

void CDrawableObject::RefreshMovingObjectVisibility()
{
    if (mStoreFish != nullptr)
        mStoreFish->RefreshVisibility();
}

void CDrawableObject::SetReplacement(CDrawableObject* theObject)
{
    mReplacement = theObject;
    LoadSoundNames();
}

// --- update -------------------------------------------------------------------

void CDrawableObject::Update(bool isHovered)
{
    // The gates run in order: hidden delay, frozen delay, then disable timer. While either delay
    // runs nothing else moves. The fireworks sound plays on the step the hidden delay runs out.
    if (mHiddenDelay > 0)
    {
        mHiddenDelay -= gFrameTime;
        if (mHiddenDelay <= 0 && mName == "win_fireworks")
            PlaySceneSound("sounds/salute");
        return;
    }
    if (mFrozenDelay > 0)
    {
        mFrozenDelay -= gFrameTime;
        return;
    }
    // A negative timer is off. Running out sets the disabled flag directly, leaving the emitter's
    // state as it is, unlike Disable.
    if (mDisableTimer >= 0)
    {
        mDisableTimer -= gFrameTime;
        if (mDisableTimer < 0)
            mDisabled = true;
    }
    if (mDisabled)
    {
        // A disabled object with an emitter fades out 3 per step instead of vanishing at once.
        if (mEmitter != nullptr && mAlpha > 0)
        {
            mAlpha = std::max(mAlpha - 3, 0.0f);
            SetColorAlpha(mAlpha);
        }
        return;
    }
    // A timer running out calls with delay 0, so the open or close happens on that step.
    if (mOpenTimer > 0)
    {
        mOpenTimer -= gFrameTime;
        if (mOpenTimer <= 0)
            OpenAfter(0);
    }
    if (mCloseTimer > 0)
    {
        mCloseTimer -= gFrameTime;
        if (mCloseTimer <= 0)
            CloseAfter(0);
    }
    // A store-fish object gets only its fish update, its animation and a fade-out that runs while
    // an animation exists. Timers below, blink, pulse, hover and cels are skipped.
    if (mStoreFish != nullptr)
    {
        mStoreFish->Update();
        if (mAnimation != nullptr)
        {
            mAnimation->Update();
            Vector2 aPos = GetDrawPosition();
            mAnimation->SetOffset(aPos.x, aPos.y);
            if (mAnimation->IsFinished() && mAnimation->GetDiscardWhenFinished())
                mAnimation.reset();
            if (mFadingOut)
            {
                mAlpha = std::max(mAlpha - mFadeOutSpeed, 0.0f);
                if (mAlpha == 0)
                    Disable(true);
            }
        }
        return;
    }
    if (mPendingChange != nullptr)
    {
        mPendingChange->mDelay -= gFrameTime;
        if (mPendingChange->mDelay <= 0)
        {
            // The change is copied and released before ChangeImage, which resets mPendingChange
            // itself.
            CPendingImageChange aChange = *mPendingChange;
            mPendingChange.reset();
            ChangeImage(aChange.mImageName, aChange.mCrossFade, false, true, 0, aChange.mRelative);
        }
    }
    if (mPreviousImage != nullptr)
    {
        // The previous image loses mCrossFadeSpeed per step. Once it falls below zero it is
        // dropped.
        mPreviousAlpha -= mCrossFadeSpeed;
        if (mPreviousAlpha < 0)
        {
            mPreviousImage = nullptr;
            mPreviousImageName.clear();
        }
        mPreviousAlpha = std::clamp(mPreviousAlpha, 0.0f, 255.0f);
    }
    // A finished closing run of the opened animation is dropped, so the plain image shows again.
    if (!mOpenedAnimationPath.empty() && mAnimation != nullptr && mAnimation->IsFinished() &&
        mAnimation->GetDirection() < 0)
        mAnimation.reset();
    UpdateBlink();
    // An enabled object with an emitter fades back in, 3 per step.
    if (mEmitter != nullptr && mAlpha < 255)
    {
        mAlpha = std::min(mAlpha + 3, 255.0f);
        SetColorAlpha(mAlpha);
    }
    UpdatePulse();
    if (!mFrameSequence.empty() && mMainImage != nullptr && mMainImage->mFrameDelay > 0)
    {
        // Example: a frame delay of 0.1 and gFrameTime 0.02 advance 0.2 per step, which moves to a
        // new frame every 5 steps.
        mSequencePosition += gFrameTime / mMainImage->mFrameDelay;
        if (mSequencePosition >= static_cast<float>(mFrameSequence.size()))
            mSequencePosition = 0;
    }
    UpdateHover(isHovered);
    UpdateAnimation();
    if (mWaterEffect != nullptr)
        mWaterEffect->Update(gFrameTime);
    UpdateAlpha();
    // The opened alpha applies while opened. With an animation, its alpha times mAlpha replaces
    // both.
    float aColorAlpha = mOpened ? mOpenedAlpha : mAlpha;
    if (mAnimation != nullptr)
        aColorAlpha = mAnimation->GetAlpha() * mAlpha;
    SetColorAlpha(aColorAlpha);
    if (mEmitter != nullptr)
        if (SceneEmitters* anEmitters = GetSceneEmitters())
            if (anEmitters->GetState(mEmitter) == kEmitterStopped)
                anEmitters->SetState(mEmitter, kEmitterRunning);
    if (mScrollSpeedX != 0 || mScrollSpeedY != 0)
    {
        mScrollOffsetX += mScrollSpeedX;
        mScrollOffsetY += mScrollSpeedY;
        // Brought back into 0..1 in one step, so a huge speed cannot loop long.
        for (float* anOffset : {&mScrollOffsetX, &mScrollOffsetY})
        {
            if (*anOffset > 1)
                *anOffset = *anOffset - std::ceil(*anOffset) + 1;
            else if (*anOffset < 0)
                *anOffset -= std::floor(*anOffset);
            if (!std::isfinite(*anOffset))
                *anOffset = 0;
        }
    }
    UpdateCels();
}

void CDrawableObject::UpdateBlink()
{
    if (!mBlinkRising && !mBlinkFalling)
        return;
    if (mBlinkRising)
    {
        mBlinkAlpha += 3;
        // The hold timer only advances once the peak is reached.
        if (mBlinkAlpha >= mBlinkPeak)
        {
            mBlinkHoldTimer += gFrameTime;
            if (mBlinkHoldTimer > 0.15f)
            {
                mBlinkRising = false;
                mBlinkFalling = true;
            }
        }
    }
    else
        mBlinkAlpha -= 3;
    // The pause runs at zero. Then one blink is counted and, if any remain, the next rise starts
    // with fresh timers.
    if (mBlinkFalling && mBlinkAlpha <= 0)
    {
        mBlinkPauseTimer += gFrameTime;
        if (mBlinkPauseTimer >= 0.25f)
        {
            mBlinkCount--;
            mBlinkFalling = false;
            if (mBlinkCount > 0)
            {
                mBlinkPauseTimer = 0;
                mBlinkHoldTimer = 0;
                mBlinkRising = true;
            }
        }
    }
    mBlinkAlpha = std::clamp(mBlinkAlpha, 0.0f, mBlinkPeak);
}

void CDrawableObject::UpdatePulse()
{
    // A positive target raises the pulse 0.005 per step until reached. The target then becomes 0,
    // and the pulse eases back at the same rate. Example: target 0.05 takes 10 steps up and 10
    // back.
    const float kStep = 0.005f;
    if (mPulseTarget == 0)
        Approach(mPulse, 0, kStep);
    else if (mPulseTarget > 0)
    {
        mPulse += kStep;
        if (mPulse >= mPulseTarget)
            mPulseTarget = 0;
    }
    else
    {
        mPulse -= kStep;
        if (mPulse <= mPulseTarget)
            mPulseTarget = 0;
    }
}

void CDrawableObject::UpdateHover(bool isHovered)
{
    bool anOpened = IsOpened();
    if (mHoverImage != nullptr || mHoverHighlight)
    {
        // Forced hover lasts one step, because it is cleared on every call. At 10 per step the
        // hover reaches full in 26 steps.
        mHoverAlpha += ((mForceHover || isHovered) && !anOpened) ? 10 : -10;
        mForceHover = false;
    }
    else
        mHoverAlpha -= 10;
    mHoverAlpha = std::clamp(mHoverAlpha, 0.0f, 255.0f);
    mOpenedHoverAlpha += (isHovered && anOpened) ? 10 : -10;
    mOpenedHoverAlpha = std::clamp(mOpenedHoverAlpha, 0.0f, 255.0f);
}

void CDrawableObject::UpdateAnimation()
{
    if (mAnimation == nullptr)
        return;
    mAnimation->Update();
    Vector2 aPos = GetDrawPosition();
    mAnimation->SetOffset(aPos.x, aPos.y);
    if (!mAnimation->IsFinished())
        return;
    // When keeping the offset, the animation's final offset is added to the centre, so the object
    // stays where the animation left it.
    if (mDisableAfterAnimation)
        Disable(true);
    if (mAnimation->GetDiscardWhenFinished())
    {
        if (mKeepAnimationOffset)
        {
            Vector2 anOffset = AnimationOffset();
            mCentreX += anOffset.x;
            mCentreY += anOffset.y;
        }
        mAnimation.reset();
    }
}

void CDrawableObject::UpdateAlpha()
{
    // Fading out takes precedence over fading in, which takes precedence over the open and close
    // cross-fade. A fade-out reaching 0 disables the object and stops its emitter.
    if (mFadingOut)
    {
        mAlpha = std::max(mAlpha - mFadeOutSpeed, 0.0f);
        if (mAlpha == 0)
            Disable(true);
    }
    else if (mFadingIn)
    {
        if (mFadeInDelay > 0)
            mFadeInDelay -= gFrameTime;
        else
        {
            mAlpha = std::min(mAlpha + mFadeInSpeed, 255.0f);
            if (mAlpha == 255)
                mFadingIn = false;
        }
    }
    else if (mOpened)
    {
        // While opened, the main image fades out and the opened image fades in, 6 per step. The
        // closed cross-fade reverses this and ends when the opened alpha reaches 0.
        mAlpha = std::max(mAlpha - 6, 0.0f);
        mOpenedAlpha = std::min(mOpenedAlpha + 6, 255.0f);
    }
    else if (mCrossFading)
    {
        mAlpha = std::min(mAlpha + 6, 255.0f);
        mOpenedAlpha = std::max(mOpenedAlpha - 6, 0.0f);
        if (mOpenedAlpha == 0)
            mCrossFading = false;
    }
}

void CDrawableObject::UpdateCels()
{
    int aCount = GetCelCount(mMainImage);
    // A count above 1 implies an image, so the frame delay read here is always on a real image.
    if (aCount <= 1 || mMainImage->mFrameDelay <= 0)
        return;
    mCelTimer += gFrameTime;
    // A frame delay from a picture's side file may be far shorter than a
    // step, even below the timer's precision (subtracting it would change
    // nothing): one step passes at most this many cels and drops the rest.
    const int kMaxCelsPerStep = 1000;
    int aPassed = 0;
    // Example: a delay of 0.05 and a timer of 0.12 pass two cels, leaving 0.02.
    while (mCelTimer >= mMainImage->mFrameDelay)
    {
        if (++aPassed > kMaxCelsPerStep)
        {
            mCelTimer = 0;
            break;
        }
        mCelTimer -= mMainImage->mFrameDelay;
        mCurrentCel += 1;
        if (mCurrentCel < static_cast<float>(aCount))
            continue;
        if (mCelsLooped)
        {
            mCurrentCel -= static_cast<float>(aCount);
            continue;
        }
        mCelsFinished = true;
        mCurrentCel = static_cast<float>(aCount - 1);
        // A change queued for the end of the cels swaps in its image, relative to the current
        // folder. The new sheet then loops.
        if (mPendingChange != nullptr && mPendingChange->mWhenCelsEnd)
        {
            CPendingImageChange aChange = *mPendingChange;
            ChangeImage(aChange.mImageName, aChange.mCrossFade, false, true, 1.0f, true);
            mCelsLooped = true;
            return;
        }
    }
}

// --- opening, replacement, image changes ------------------------------------------

void CDrawableObject::OpenAfter(float theDelay)
{
    // A positive delay only arms the timer; Update calls back with 0 when it runs out.
    if (theDelay > 0)
    {
        mOpenTimer = theDelay;
        return;
    }
    mCrossFading = true;
    // Each call with zero delay flips the state. The cross-fade flag lets UpdateAlpha move both
    // alphas.
    mOpened = !mOpened;
    if (!mOpened)
    {
        SetColorAlpha(mAlpha);
        if (!mCloseSound.empty())
            PlaySceneSound(mCloseSound);
        return;
    }
    SetColorAlpha(mOpenedAlpha);
    if (mOpenSound.empty())
        return;
    PlaySceneSound(mOpenSound);
    static const struct
    {
        const char* mName;
        const char* mEffect;
        float mX, mY;
    } kBubbles[] = {
        {"door", "ho_bubbles_1", 360, 485},
        {"old_lantern_cup", "ho_bubbles_2", 582, 625},
        {"door_microwave", "ho_bubbles_2", 835, 378},
    };
    // Named objects start bubbles at fixed design positions when opened with an open sound.
    for (const auto& aBubble : kBubbles)
        if (mName == aBubble.mName)
            StartSceneEffect(aBubble.mX, aBubble.mY, aBubble.mEffect);
}

void CDrawableObject::CloseAfter(float theDelay)
{
    // A locked object ignores closes, including one from a running timer.
    if (mOpenLocked)
        return;
    if (theDelay > 0)
    {
        mCloseTimer = theDelay;
        return;
    }
    // Without a replacement nothing happens. With one, this object fades out at 3.5 per step
    // (about 73 steps from 255) while the replacement is enabled at alpha 0 and fades in.
    if (mReplacement == nullptr)
        return;
    PlaySceneSound(mOpenSound);
    FadeOut(3.5f);
    mReplacement->Enable();
    mReplacement->SetAlpha(0);
    mReplacement->FadeIn(3.5f, 0);
    if (mName == "suitcase")
        StartSceneEffect(510, 230, "ho_bubbles_1");
}

void CDrawableObject::ToggleOpened()
{
    // With an opened image the alphas jump straight to their end values. With only an opened
    // animation, it is toggled and sought to its end. With neither, nothing changes.
    if (mOpenedImage != nullptr)
    {
        mCrossFading = true;
        mOpened = !mOpened;
        if (mOpened)
        {
            mOpenedAlpha = 255;
            mAlpha = 0;
        }
        else
        {
            mAlpha = 255;
            mOpenedAlpha = 0;
        }
    }
    else if (!mOpenedAnimationPath.empty())
    {
        ToggleOpenedAnimation(false);
        SkipAnimationToEnd();
    }
}

void CDrawableObject::ToggleOpenedAnimation(bool thePlaySound)
{
    // The animation holds its path with every '/' read as '\', while the
    // opened path keeps the image folder's own separators: both are compared
    // with backslashes, or the opened animation would never be recognised
    // (and so never reversed to close).
    if (mAnimation == nullptr || WithBackslashes(mAnimation->GetPath()) != WithBackslashes(mOpenedAnimationPath))
    {
        // When another animation was running, the open sound plays only if asked.
        bool aHadOther = mAnimation != nullptr;
        SetAnimation(mOpenedAnimationPath, false, true);
        if ((!aHadOther || thePlaySound) && !mOpenSound.empty())
            PlaySceneSound(mOpenSound);
        return;
    }
    // A run in progress ignores the toggle. A finished forward run plays the close sound and
    // reverses; a finished backward run plays the open sound.
    if (!mAnimation->IsFinished())
        return;
    if (thePlaySound)
    {
        if (mAnimation->GetDirection() > 0)
        {
            if (!mCloseSound.empty())
                PlaySceneSound(mCloseSound);
        }
        else if (!mOpenSound.empty())
            PlaySceneSound(mOpenSound);
    }
    mAnimation->Reverse();
}

bool CDrawableObject::ChangeImage(const std::string& theName, bool theCrossFade, bool isDeferred,
                                  bool theReloadHover, float theDelay, bool isRelative)
{
    // The same name returns false and keeps any pending change.
    if (PathsEqual(theName, mName))
        return false;
    // Any earlier pending change is dropped, whether this change is deferred or not.
    mPendingChange.reset();
    if (isDeferred)
    {
        // A deferred change is stored and applied by Update once theDelay runs out; it does not
        // wait for the end of the cels.
        mPendingChange = std::make_unique<CPendingImageChange>(
            CPendingImageChange{theCrossFade, false, isRelative, theDelay, theName});
        return true;
    }
    if (gAppBase == nullptr)
        return false;
    // A relative name resolves in the folder of the current image path.
    std::string aPath = isRelative ? GetFileFolder(mImagePath, true) + theName : theName;
    Image* anImage = gAppBase->GetImage(aPath, false);
    // A missing image returns false with nothing changed beyond the dropped pending change.
    if (anImage == nullptr)
        return false;
    if (theCrossFade)
    {
        // The old image keeps its alpha and fades out in Update. Without a cross-fade the cel
        // restarts at 0 instead.
        mPreviousImage = mMainImage;
        mPreviousImageName = mName;
        mPreviousAlpha = mAlpha;
    }
    else
        mCurrentCel = 0;
    mImagePath = aPath;
    mMainImage = anImage;
    std::string aFolder = GetFileFolder(aPath, true);
    // Companion images are found by suffix beside the new image: <name>_opened, and <name>_over
    // when reloading hover.
    mOpenedImage = gAppBase->GetImage(aFolder + GetFileName(aPath, true) + "_opened", false);
    if (mOpenedImage != nullptr)
        LoadSoundNames();
    mCollisionMask = BuildCollisionMask(mMainImage);
    mOpenedCollisionMask = BuildCollisionMask(mOpenedImage);
    mName = MakeLowerCase(GetFileName(aPath, true));
    if (theReloadHover)
        mHoverImage = gAppBase->GetImage(aFolder + mName + "_over", false);
    return true;
}

void CDrawableObject::QueueImageChange(const std::string& theName, bool theCrossFade)
{
    // Queued as an end-of-cels change relative to the current folder. UpdateCels applies it when a
    // non-looped sheet reaches its last cel. Update's countdown of the 1000 delay applies it
    // otherwise.
    mPendingChange = std::make_unique<CPendingImageChange>(CPendingImageChange{theCrossFade, true, true, 1000, theName});
}

} // namespace Vorn
