#pragma once
// One object of a scene: a picture (a cel sheet, a numbered image sequence or
// a rippling water picture) or a particle emitter, placed by its centre in
// design pixels, with colour, alpha, scale, angle and render queue, plus the
// behaviour scenes give it: hover images, an opened state, fades, a blink, a
// scale pulse, keyframe animations, queued image changes with cross-fades,
// replacement by another object, delayed appearance and disappearance, and a
// swimming path. The board owns its objects, updates them every step and
// draws them queue by queue.
//
// Split by topic: DrawableObject.cpp (state, update, opening and image
// changes), DrawableObjectXml.cpp (the "Object" element and the companion
// files), DrawableObjectDraw.cpp (drawing and hit tests).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Matrix.h"
#include "framework/core/Rect.h"
#include "game/scene/SceneObjectLinks.h"

namespace Vorn
{

class AffineTransform;
class CBaseBoard;
class CStoreFish;
class CXmlNode;
class Graphics;
class Image;
class MP_Emitter;

// Positions and sizes read from scene files are held within these, so that
// no picture is ever placed or scaled beyond what drawing can address.
constexpr float kMaxScenePosition = 100000;
constexpr float kMaxSceneScale = 1000;
// The number in theText as atof reads it, held to -theLimit..theLimit (not a
// number reads as 0).
float ReadBoundedNumber(const std::string& theText, float theLimit);
// Two numbers separated by spaces (read as atoi or atof reads them), each held
// to the position range; false, and nothing stored, unless there are exactly two.
bool ReadNumberPair(const std::string& theText, float& a, float& b, bool asIntegers);

// Render queues the board draws, lowest first; an object outside them is
// neither drawn nor picked.
constexpr int kFirstRenderQueue = -255;
constexpr int kLastRenderQueue = 254;

struct CPendingImageChange
{
    bool mCrossFade = false;
    bool mWhenCelsEnd = false;
    bool mRelative = false;
    float mDelay = 0;
    std::string mImageName;
};

class CDrawableObject
{
public:
    // An empty path loads nothing (the board's loader then reads an element).
    CDrawableObject(const std::string& theImagePath, CBaseBoard* theOwner);
    virtual ~CDrawableObject();
    CDrawableObject(const CDrawableObject&) = delete;
    CDrawableObject& operator=(const CDrawableObject&) = delete;

    virtual void Draw(Graphics* g, int theRenderQueue, float theAlphaFactor);
    virtual void DrawPlain(Graphics* g);
    virtual void DrawPreviousImage(Graphics* g);
    virtual void Update(bool isHovered);

    // --- the "Object" element ---------------------------------------------------
    void LoadFromXml(const CXmlNode& theElement);
    // The board's loader: nothing for a null element.
    void LoadFromXml(CXmlNode* theElement)
    {
        if (theElement != nullptr)
            LoadFromXml(*theElement);
    }
    void LoadSoundNames();
    bool LoadSequence();
    bool BuildCaustic(const std::string& theMaskPath);

    // --- identity and placement -----------------------------------------------
    std::string GetName() const { return mName; }
    // The name of an object made by code without an image.
    void SetName(const std::string& theName) { mName = theName; }
    std::string GetImagePath() const { return mImagePath; }
    void SetIndex(int theIndex) { mIndex = theIndex; }
    int GetIndex() const { return mIndex; }
    int GetRenderQueue() const { return mRenderQueue; }
    void SetRenderQueue(int theQueue) { mRenderQueue = theQueue; }
    CBaseBoard* GetOwner() const { return mOwner; }
    void SetPosition(float x, float y);
    void SetCentre(float x, float y);
    Vector2 GetCentre() const { return Vector2(mCentreX, mCentreY); }
    void SetDrawOffset(float dx, float dy);
    Vector2 GetDrawPosition() const;
    Vector2 GetTopLeft() const;
    void GetTopLeft(float& x, float& y) const
    {
        Vector2 aTopLeft = GetTopLeft();
        x = aTopLeft.x;
        y = aTopLeft.y;
    }
    int GetFrameWidth() const;
    int GetFrameHeight() const;
    Rect GetFrameRect() const;
    void SetScale(float theScale);
    Vector2 GetScale() const { return Vector2(mScaleX, mScaleY); }
    void SetAngle(float theDegrees) { mAngle = theDegrees; }
    void SetPulseTarget(float theTarget) { mPulseTarget = theTarget; }
    float GetPulse() const { return mPulse; }
    Vector2 GetEffectiveScale() const;
    float GetEffectiveAngle() const;

    // --- state ------------------------------------------------------------------
    void Enable() { mDisabled = false; }
    void Disable(bool theStopEmitter);
    bool IsEnabled() const { return !mDisabled; }
    void SetAlpha(float theAlpha);
    float GetAlpha() const { return mAlpha; }
    bool IsInvisible() const { return mAlpha == 0; }
    const Color& GetColor() const { return mColor; }
    void FadeIn(float theSpeed, float theDelay);
    void FadeOut(float theSpeed);
    bool IsFadingIn() const { return mFadingIn; }
    bool IsFadingOut() const { return mFadingOut; }
    void SetStartDelay(float theSeconds) { mFrozenDelay = theSeconds; }
    float GetHiddenDelay() const { return mHiddenDelay; }
    float GetDisableTimer() const { return mDisableTimer; }
    void SetCollected(bool isCollected) { mCollected = isCollected; }
    bool IsCollected() const { return mCollected; }
    void SetCollidable(bool isCollidable) { mCollidable = isCollidable; }
    bool IsCollidable() const { return mCollidable; }
    void SetHoverHighlight(bool theHighlight) { mHoverHighlight = theHighlight; }
    void ForceHoverOnce() { mForceHover = true; }
    float GetHoverAlpha() const { return mHoverAlpha; }
    float GetOpenedHoverAlpha() const { return mOpenedHoverAlpha; }
    Image* GetHoverImage() const { return mHoverImage; }
    void SetHoverImage(Image* theImage) { mHoverImage = theImage; }
    void SetEmitterTinted(bool isTinted) { mEmitterTinted = isTinted; }
    void SetLinearBlend(bool isSmooth) { mSmoothDrawing = isSmooth; }
    bool IsSmoothDrawing() const { return mSmoothDrawing; }
    void SetCrossFadeSpeed(float theSpeed) { mCrossFadeSpeed = theSpeed; }
    int GetBlendMode() const { return mBlendMode; }
    Vector2 GetScrollSpeed() const { return Vector2(mScrollSpeedX, mScrollSpeedY); }
    Vector2 GetScrollOffset() const { return Vector2(mScrollOffsetX, mScrollOffsetY); }
    void SetScrollOffset(float x, float y);

    // --- images -----------------------------------------------------------------
    Image* GetMainImage() const { return mMainImage; }
    Image* GetOpenedImage() const { return mOpenedImage; }
    Image* GetOpenedHoverImage() const { return mOpenedHoverImage; }
    Image* GetCurrentImage() const;
    Image* GetPreviousImage() const { return mPreviousImage; }
    std::string GetPreviousImageName() const { return mPreviousImageName; }
    float GetPreviousImageAlpha() const { return mPreviousAlpha; }
    float GetCurrentImageAlpha() const;
    const std::vector<Image*>& GetFrameSequence() const { return mFrameSequence; }
    float GetSequencePosition() const { return mSequencePosition; }
    float GetCurrentCel() const { return mCurrentCel; }
    void SetFrame(float theCel, bool isLooped);
    void SetFrameLoopOnly(bool isLooped) { mCelsLooped = isLooped; }
    void SetLooped(bool isLooped);
    bool AreCelsFinished() const { return mCelsFinished; }
    bool ChangeImage(const std::string& theName, bool theCrossFade, bool isDeferred, bool theReloadHover, float theDelay,
                     bool isRelative);
    void QueueImageChange(const std::string& theName, bool theCrossFade);
    void ClearPendingImageChange() { mPendingChange.reset(); }
    const CPendingImageChange* GetPendingImageChange() const { return mPendingChange.get(); }

    // --- animation ------------------------------------------------------------
    bool IsAnimated() const;
    bool IsAnimationFinished() const;
    bool HasAnimation() const { return mAnimation != nullptr; }
    SceneAnimation* GetAnimation() const { return mAnimation.get(); }
    void PlayAnimation(const std::string& thePath, bool isLooped, bool isSmooth);
    void SetAnimation(const std::string& thePath, bool isLooped, bool isSmooth);
    void SkipAnimationToEnd();
    void DisableAfterAnimation() { mDisableAfterAnimation = true; }
    void SetKeepAnimationOffset(bool theKeep) { mKeepAnimationOffset = theKeep; }
    void StartBlink(Image* theImage, int theCount);
    float GetBlinkAlpha() const { return mBlinkAlpha; }
    int GetBlinkCount() const { return mBlinkCount; }

    // --- opening and replacement ---------------------------------------------
    bool HasOpenedImage() const { return mOpenedImage != nullptr; }
    bool HasOpenedAnimation() const { return !mOpenedAnimationPath.empty(); }
    std::string GetOpenedAnimationPath() const { return mOpenedAnimationPath; }
    bool IsOpened() const;
    bool IsCrossFading() const { return mCrossFading; }
    float GetOpenedAlpha() const { return mOpenedAlpha; }
    void SetOpenLocked(bool isLocked) { mOpenLocked = isLocked; }
    bool IsOpenLocked() const { return mOpenLocked; }
    void OpenAfter(float theDelay);
    void CloseAfter(float theDelay);
    void ToggleOpened();
    void ToggleOpenedAnimation(bool thePlaySound);
    void SetReplacement(CDrawableObject* theObject);
    bool HasReplacement() const { return mReplacement != nullptr; }
    std::string GetOpenSound() const { return mOpenSound; }
    std::string GetCloseSound() const { return mCloseSound; }

    // --- emitter, water, moving object -----------------------------------------
    MP_Emitter* GetEmitter() const { return mEmitter; }
    SceneWaterEffect* GetWaterEffect() const { return mWaterEffect.get(); }
    CStoreFish* GetStoreFish() const { return mStoreFish.get(); }
    // Deletes the store-fish mover, so the object stays where it is put.
    void DropStoreFish();
    // The name of the moving object the object carries, empty without one.
    std::string GetMovingObjectName() const;
    // Hides a moving object that may be disabled unless the current player
    // has added its fish.
    void RefreshMovingObjectVisibility();

    // --- hit tests --------------------------------------------------------------
    virtual bool HitTestRect(int x, int y) const;
    virtual bool HitTestMask(int x, int y) const;
    bool Overlaps(const CDrawableObject& theOther, int theStep) const;
    // One byte per pixel: 1 where the alpha is 16 or more.
    struct CollisionMask
    {
        std::vector<uint8_t> mBytes;
        int mWidth = 0;
        int mHeight = 0;
        bool IsEmpty() const { return mBytes.empty(); }
    };
    static CollisionMask BuildCollisionMask(Image* theImage);
    const CollisionMask& GetCollisionMask() const { return mCollisionMask; }
    const CollisionMask& GetOpenedCollisionMask() const { return mOpenedCollisionMask; }

private:
    // The animation's sampled position in design pixels; (0, 0) without one.
    Vector2 AnimationOffset() const;
    void LoadMainImage(const std::string& thePath);
    void ApplyCommandWords(const std::vector<std::string>& theWords);
    void ApplySequenceCommand(const std::vector<std::string>& theWords);
    void BuildMasks(Image* theCollisionImage);
    void ReleaseEmitter();
    void SetColorAlpha(float theAlpha);
    void LoadAnimation(const std::string& thePath, bool isLooped, bool isSmooth, bool theDiscard);
    void UpdateBlink();
    void UpdatePulse();
    void UpdateAnimation();
    void UpdateAlpha();
    void UpdateCels();
    void UpdateHover(bool isHovered);
    bool HitTest(int x, int y, bool theUseMask) const;
    void MakeTransform(AffineTransform& theTransform) const;
    void DrawEmitter(Graphics* g, float theFactor);
    void DrawTexturedQuad(Graphics* g, Image* theImage, float sx, float sy, float sw, float sh, float dx, float dy,
                          float dw, float dh);
    bool DrawScrolling(Graphics* g, float theFactor);
    void DrawMesh(Graphics* g, float theFactor);
    void DrawOverlays(Graphics* g, float theFactor, const Rect& theCel, bool theFloat);

    std::unique_ptr<CStoreFish> mStoreFish;
    int mIndex = 0;
    bool mOpenLocked = false;
    bool mForceHover = false;
    std::string mImagePath;
    std::string mName;
    Image* mMainImage = nullptr;
    Image* mOpenedImage = nullptr;
    Image* mHoverImage = nullptr;
    bool mHoverHighlight = true;
    Image* mOpenedHoverImage = nullptr;
    bool mDisabled = false;
    float mHiddenDelay = 0;
    float mFrozenDelay = 0;
    float mDisableTimer = -1;
    bool mCollected = false;
    float mHoverAlpha = 0;
    float mOpenedHoverAlpha = 0;
    float mOpenTimer = 0;
    float mDrawOffsetX = 0;
    float mDrawOffsetY = 0;
    bool mCollidable = true;
    bool mKeepAnimationOffset = false;
    float mCloseTimer = 0;
    bool mDisableAfterAnimation = false;
    float mCentreX = 0;
    float mCentreY = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    float mAngle = 0;
    bool mFadingOut = false;
    float mFadeOutSpeed = 3;
    bool mFadingIn = false;
    float mFadeInDelay = 0;
    float mFadeInSpeed = 3;
    int mRenderQueue = 1;
    Color mColor = Color(255, 255, 255, 255);
    float mAlpha = 255;
    float mOpenedAlpha = 0;
    std::unique_ptr<SceneAnimation> mAnimation;
    CollisionMask mCollisionMask;
    CollisionMask mOpenedCollisionMask;
    bool mOpened = false;
    bool mCrossFading = false;
    float mScrollOffsetX = 0;
    float mScrollOffsetY = 0;
    float mScrollSpeedX = 0;
    float mScrollSpeedY = 0;
    MP_Emitter* mEmitter = nullptr;
    bool mEmitterTinted = true;
    float mCurrentCel = 0;
    float mCelTimer = 0;
    bool mAnimationLooped = true;
    bool mCelsLooped = true;
    bool mCelsFinished = false;
    std::unique_ptr<SceneWaterEffect> mWaterEffect;
    int mBlendMode = 0;
    bool mSmoothDrawing = true;
    bool mBlinkRising = false;
    bool mBlinkFalling = false;
    float mBlinkHoldTimer = 0;
    float mBlinkPauseTimer = 0;
    float mBlinkAlpha = 0;
    int mBlinkCount = 0;
    float mBlinkPeak = 100;
    Image* mBlinkImage = nullptr;
    std::string mOpenedAnimationPath;
    std::string mOpenSound;
    std::string mCloseSound;
    Image* mPreviousImage = nullptr;
    float mPreviousAlpha = 0;
    float mCrossFadeSpeed = 6;
    std::string mPreviousImageName;
    std::vector<Image*> mFrameSequence;
    float mSequencePosition = 0;
    std::vector<std::unique_ptr<Image>> mOwnedFrames;
    std::unique_ptr<CPendingImageChange> mPendingChange;
    CBaseBoard* mOwner = nullptr;
    CDrawableObject* mReplacement = nullptr;
    float mPulse = 0;
    float mPulseTarget = 0;
};

// A zone of a scene as the board base sees it: updated, drawn per queue,
// hit-tested, enabled and disabled, with the cursor it asks for and the
// objects it marks or highlights.
class CSceneZone
{
public:
    virtual ~CSceneZone() = default;
    virtual const std::string& GetName() const = 0;
    virtual void Update(bool theHovered) = 0;
    virtual void DrawParticles(Graphics* g, int theQueue) = 0;
    // Whether the zone takes the design point, given the object the board
    // hovers.
    virtual bool HitTest(int x, int y, CDrawableObject* theHoveredObject) = 0;
    virtual bool IsDisabled() const = 0;
    virtual void SetDisabled(bool isDisabled) = 0;
    virtual int GetCursorType() const = 0;
    virtual CDrawableObject* GetMarkedObject() const { return nullptr; }
    virtual CDrawableObject* GetHiliteObject() const { return nullptr; }
};

// The cel count of an image (columns x rows, at least 1) and the rectangle of
// cel theCel (truncated; the whole image for a 1 x 1 grid).
int GetCelCount(const Image* theImage);
Rect GetCelRect(const Image* theImage, float theCel);

} // namespace Vorn
