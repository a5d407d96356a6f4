#pragma once
// A moving object: a scene object's sprite sheet swimming from point to point
// along a loop read from "data/store_fishes/<name>.xml". Each point is
// jittered and given a random speed when it becomes the target; the sprite
// faces its direction of travel (mirrored for "left", with a turn animation
// when it changes sides), tilts toward it, and can stay hidden until the
// current player owns the fish. Random draws use the game's generator, so a
// recorded demo replays the same paths.
#include <string>
#include <vector>

#include "framework/core/Matrix.h"

namespace Vorn
{

class Graphics;
class Image;

struct CMovePoint
{
    float mX = 0;
    float mY = 0;
    float mSpeed = 0;
    float mPosX = 0;
    float mPosY = 0;
    float mDeltaX = 0;
    float mDeltaY = 0;
    float mSpeedMin = 0;
    float mSpeedMax = 0;
    bool mEnabled = true;

    // A new jittered place and speed within the point's ranges.
    void Randomize();
};

class CStoreFish
{
public:
    explicit CStoreFish(const std::string& theFilePath);
    CStoreFish(const CStoreFish&) = delete;
    CStoreFish& operator=(const CStoreFish&) = delete;

    void Load();
    void Update();
    void Draw(Graphics* g, float x, float y, float theScaleX, float theScaleY, float theAlphaFactor);
    bool ContainsPoint(float thePointX, float thePointY, float theObjectX, float theObjectY, float theScaleX,
                       float theScaleY) const;
    void RefreshVisibility();
    void DisablePoint(int theIndex);
    void EnablePoint(int theIndex);
    void JumpToPoint(int theIndex);
    bool HasDisabledPoint() const;
    void SetPositionScale(float theScale) { mPositionScale = theScale; }
    void TurnToward(float dx, float dy);
    void SetFacing(const std::string& theFacing);

    const std::string& GetName() const { return mName; }
    const std::vector<CMovePoint>& GetPoints() const { return mPoints; }
    int GetTarget() const { return mTarget; }
    int GetPrevious() const { return mPrevious; }
    const std::string& GetFacing() const { return mFacing; }
    Vector2 GetPosition() const { return Vector2(mX, mY); }
    void SetPosition(float x, float y);
    float GetAngle() const { return mAngle; }
    float GetSpeed() const { return mSpeed; }
    bool IsHidden() const { return mHidden; }
    bool IsTurning() const { return mTurning; }
    bool CanBeDisabled() const { return mCanBeDisabled; }
    float GetScale() const { return mScale; }
    bool RotatesByDirection() const { return mRotateByDirection; }
    Image* GetImage() const { return mImage; }
    const std::vector<Image*>& GetTurnImages() const { return mTurnImages; }
    Image* GetTurnImage() const { return mTurnImage; }
    float GetFrame() const { return mFrame; }

private:
    void UpdateTurning(float dt);
    void UpdateSwimming(float dt);

    std::string mName;
    std::string mFilePath;
    std::vector<CMovePoint> mPoints;
    int mTarget = 0;
    int mPrevious = 0;
    std::string mFacing = "right";
    float mX = 0;
    float mY = 0;
    float mDirectionX = 0;
    float mDirectionY = 0;
    float mSpeed = 0;
    bool mHidden = false;
    bool mCanBeDisabled = true;
    float mScale = 1;
    float mPositionScale = 1;
    Image* mImage = nullptr;
    float mFrame = 0;
    bool mTurning = false;
    std::vector<Image*> mTurnImages;
    Image* mTurnImage = nullptr;
    float mTurnFrame = 0;
    bool mRotateByDirection = true;
    float mAngle = 0;
};

} // namespace Vorn
