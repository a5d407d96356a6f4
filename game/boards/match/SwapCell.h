#pragma once
// One piece of the swap grid: its own copy of its cell type, its picture
// sheet (maybe mirrored), its animation, its way to a slot with the landing
// bounce, its fade-in at birth, its lock overlay, the shake of a highlight,
// the one-time help of a collect part, and its drawing. Positions are design
// pixels; every step is one update step of gFrameTime.
#include <string>

#include "framework/core/Matrix.h"
#include "game/boards/match/CellConfig.h"

namespace Vorn
{

class CSwapCellManager;
class Graphics;
class Image;

// Serial numbers of new cells; the manager's constructor sets it to 0.
extern int gSwapCellCounter;

class CSwapCell
{
public:
    static constexpr int kSize = 74;
    static constexpr int kFrameCount = 36;

    CSwapCell(const CCellConfig& theConfig, CSwapCellManager* theOwner);
    ~CSwapCell() = default;
    CSwapCell(const CSwapCell&) = delete;
    CSwapCell& operator=(const CSwapCell&) = delete;

    // Turns the cell into another type in place (slot, position, alpha and
    // movement are kept).
    void ChangeType(const CCellConfig& theConfig);

    // Top-left corner of a slot; row -1 is the slot just above the grid.
    static Vector2 GetTopLeft(int theColumn, int theRow);
    void PlaceAt(int theColumn, int theRow);
    void MoveTo(int theColumn, int theRow, float theSpeed);
    void FallTo(int theColumn, int theRow);
    // A new cell entering from above after theDelay tenths of a second.
    void BirthAt(int theColumn, int theRow, int theDelay);
    void StartFadeIn();

    void Update(bool isSelected);
    void AdvanceAnimation();
    void Draw(Graphics* g, float theSlide);
    void DrawLock(Graphics* g, float theSlide);

    // A line or a blast: unlocks, else unchains, else marks the cell.
    void Hit();
    void Shake() { mShakeTrigger = true; }

    bool ContainsPoint(int x, int y) const;
    Vector2 GetCentre() const;
    float GetBounceOffset() const;
    bool IsIdle() const { return !mMoving; }
    // At rest: not moving, not fading in, and the landing bounce over (its
    // offset is also 0 at the very moment of landing, which is no rest).
    bool IsSettled() const { return !mMoving && !mFadingIn && IsBounceOver(); }
    bool IsBounceOver() const;
    // One step toward the target; true on arrival.
    bool HasArrived();

    void GetGridPos(int& theColumn, int& theRow) const
    {
        theColumn = mColumn;
        theRow = mRow;
    }
    int GetColumn() const { return mColumn; }
    int GetRow() const { return mRow; }
    const CCellConfig& GetConfig() const { return mConfig; }
    CCellConfig& GetConfig() { return mConfig; }
    Image* GetImage() const { return mImage; }
    float GetFrame() const { return mFrame; }
    int GetFrameCount() const { return mFrameCount; }
    int GetSerial() const { return mSerial; }
    bool IsMirrored() const { return mMirrored; }
    Vector2 GetPosition() const { return mPosition; }
    float GetAlpha() const { return mAlpha; }
    bool IsFadingIn() const { return mFadingIn; }
    float GetBirthDelay() const { return mBirthDelay; }
    float GetLockAlpha() const { return mLockAlpha; }
    float GetAnimationSpeed() const { return mAnimationSpeed; }
    float GetShakeAmplitude() const { return mShakeAmplitude; }
    const std::string& GetBirthEffect() const { return mBirthEffect; }
    bool WasHelpShown() const { return mHelpShown; }

    // For tests and the golden pictures: a fixed frame, alpha and lock.
    void SetFrame(float theFrame) { mFrame = theFrame; }
    void SetAlpha(float theAlpha) { mAlpha = theAlpha; }
    void SetLandingTime(float theTime) { mLandingTime = theTime; }

private:
    void ChooseImage();
    void SetPearlBirthEffect();
    // The source rectangle of theFrame on a 6-column sheet.
    void DrawFrame(Graphics* g, Image* theImage, float theFrame, bool isMirrored, bool isChecked, float theAlpha,
                   float theSlide);

    CSwapCellManager* mOwner;
    CCellConfig mConfig;
    bool mMirrored = false;
    Image* mImage = nullptr;
    float mFrame = 0;
    int mFrameCount = kFrameCount;
    Vector2 mPosition;
    int mSize = kSize;
    int mColumn = 0;
    int mRow = 0;
    float mAnimationSpeed = 1;
    bool mMoving = false;
    Vector2 mTarget;
    float mMoveSpeed = 2.5f;
    float mAlpha = 255;
    bool mFadingIn = false;
    float mBirthDelay = 0;
    float mLandingTime = 100;
    bool mBounceOnArrival = false;
    Image* mLockImage = nullptr;
    float mLockAlpha = 0;
    float mLockFrame = 0;
    float mShakePhaseX = 0;
    float mShakePhaseY = 0;
    float mShakeAmplitude = 0;
    bool mShakeTrigger = false;
    bool mHelpShown = false;
    std::string mBirthEffect;
    int mSerial = 0;
};

} // namespace Vorn
