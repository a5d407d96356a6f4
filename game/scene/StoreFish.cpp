// Moving objects: the point loop file, the swim and turn steps, drawing
// with mirror and tilt, and the hit test.
#include "game/scene/StoreFish.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/XmlNode.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

// A point loop longer than this is cut.
constexpr int kMaxMovePoints = 4096;
// The speed of a point whose file gives neither "speed_min" nor "speed_max".
constexpr float kDefaultPointSpeed = 50;

bool ReadPair(const CXmlNode& theNode, const char* theName, float& a, float& b)
{
    // A missing attribute returns false and leaves a and b as they were.
    CXmlAttribute* anAttribute = theNode.FindAttribute(theName);
    return anAttribute != nullptr && ReadNumberPair(anAttribute->mValue, a, b, true);
}

// Null while no application exists; callers then skip the profile check.
CPlayerProfile* CurrentProfile() { return gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr; }

} // namespace

void CMovePoint::Randomize()
{
    // The point's actual target lies in a box of size delta centred on pos, and its speed lies
    // between min and max. If RandomFloat(d) gives 0 to d, pos 100 with delta 40 yields an x from
    // 80 to 120.
    mX = mPosX - mDeltaX / 2 + RandomFloat(mDeltaX);
    mY = mPosY - mDeltaY / 2 + RandomFloat(mDeltaY);
    mSpeed = mSpeedMin + RandomFloat(mSpeedMax - mSpeedMin);
}

CStoreFish::CStoreFish(const std::string& theFilePath) : mFilePath(theFilePath)
{
    Load();
    bool aDisabled = HasDisabledPoint();
    // Random placement happens only with at least two points and none disabled; otherwise the fish
    // keeps its default position.
    if (mPoints.size() >= 2 && !aDisabled)
    {
        int aCount = static_cast<int>(mPoints.size());
        int b = RandomInt(static_cast<uint32_t>(aCount));
        mTarget = b;
        mPrevious = b;
        mX = mPoints[static_cast<size_t>(b)].mX;
        mY = mPoints[static_cast<size_t>(b)].mY;
        // The next point wraps to 0, e.g. 5 points with b 4 aim at point 0. The fish then starts
        // up to 70% of the way along that segment.
        mTarget = b + 1 < aCount ? b + 1 : 0;
        const CMovePoint& aTarget = mPoints[static_cast<size_t>(mTarget)];
        float dx = aTarget.mX - mX;
        float dy = aTarget.mY - mY;
        float aPart = RandomFloat(0.7f);
        mX += dx * aPart;
        mY += dy * aPart;
        mFacing = dx > 0 ? "right" : "left";
    }
    // Visibility comes from the profile only for fish marked can_be_disabled and only when a
    // profile exists; otherwise mHidden keeps its initial value.
    if (mCanBeDisabled && CurrentProfile() != nullptr)
        mHidden = !CurrentProfile()->HasAddedFish(mName);
}

void CStoreFish::Load()
{
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(mFilePath);
    // An unreadable file leaves no points, so the fish never moves, draws or is hit.
    if (aRoot == nullptr)
        return;
    mName = aRoot->GetValue("name");
    if (CXmlAttribute* aScale = aRoot->FindAttribute("scale"))
        mScale = ReadBoundedNumber(aScale->mValue, kMaxSceneScale);
    if (CXmlAttribute* aRotate = aRoot->FindAttribute("rotate_by_dir"))
        mRotateByDirection = atoi(aRotate->mValue.c_str()) != 0;
    if (CXmlAttribute* aCan = aRoot->FindAttribute("can_be_disabled"))
        mCanBeDisabled = atoi(aCan->mValue.c_str()) != 0;
    if (CXmlAttribute* anImage = aRoot->FindAttribute("image"); anImage != nullptr && gAppBase != nullptr)
    {
        mImage = gAppBase->GetImage(anImage->mValue, true);
        // Turn images are looked up in the image's folder: "change_dir", then change_dir_1 to
        // change_dir_49, stopping at the first missing number.
        std::string aFolder = GetFileFolder(anImage->mValue, true);
        mTurnImage = gAppBase->GetImage(aFolder + "change_dir", true);
        // mTurnImage is the first turn image and also the first list entry; UpdateTurning later
        // picks among the whole list.
        if (mTurnImage != nullptr)
            mTurnImages.push_back(mTurnImage);
        for (int i = 1; i <= 49; i++)
        {
            Image* aTurn = gAppBase->GetImage(aFolder + "change_dir_" + std::to_string(i), false);
            if (aTurn == nullptr)
                break;
            mTurnImages.push_back(aTurn);
        }
    }
    CXmlNode* aPoints = aRoot->FindChild("MovePoints");
    if (aPoints == nullptr)
        return;
    // At most kMaxMovePoints children are read, and each child counts as a point whatever its tag.
    for (int i = 0; i < aPoints->GetChildCount() && i < kMaxMovePoints; i++)
    {
        const CXmlNode& aNode = *aPoints->GetChildAt(i);
        CMovePoint aPoint;
        ReadPair(aNode, "pos", aPoint.mPosX, aPoint.mPosY);
        ReadPair(aNode, "pos_delta", aPoint.mDeltaX, aPoint.mDeltaY);
        CXmlAttribute* aMin = aNode.FindAttribute("speed_min");
        CXmlAttribute* aMax = aNode.FindAttribute("speed_max");
        // A point that gives one end of its speed range uses it for both; one
        // that gives neither swims at a default speed rather than standing still.
        if (aMin == nullptr && aMax == nullptr)
            aPoint.mSpeedMin = aPoint.mSpeedMax = kDefaultPointSpeed;
        else
        {
            // Only one end given, e.g. speed_max "80", gives a range of 80 to 80.
            aPoint.mSpeedMin = ReadBoundedNumber((aMin != nullptr ? aMin : aMax)->mValue, kMaxScenePosition);
            aPoint.mSpeedMax = ReadBoundedNumber((aMax != nullptr ? aMax : aMin)->mValue, kMaxScenePosition);
        }
        if (CXmlAttribute* anEnabled = aNode.FindAttribute("enabled"))
            aPoint.mEnabled = atoi(anEnabled->mValue.c_str()) != 0;
        // Each point gets its first randomized target and speed at load.
        aPoint.Randomize();
        mPoints.push_back(aPoint);
    }
}

void CStoreFish::SetPosition(float x, float y)
{
    mX = x;
    mY = y;
}

void CStoreFish::RefreshVisibility()
{
    CPlayerProfile* aProfile = CurrentProfile();
    if (mCanBeDisabled && aProfile != nullptr)
        mHidden = !aProfile->HasAddedFish(mName);
}

void CStoreFish::DisablePoint(int theIndex)
{
    // Out-of-range indices are ignored, as in EnablePoint.
    if (theIndex >= 0 && theIndex < static_cast<int>(mPoints.size()))
        mPoints[static_cast<size_t>(theIndex)].mEnabled = false;
}

void CStoreFish::EnablePoint(int theIndex)
{
    if (theIndex >= 0 && theIndex < static_cast<int>(mPoints.size()))
        mPoints[static_cast<size_t>(theIndex)].mEnabled = true;
}

void CStoreFish::JumpToPoint(int theIndex)
{
    if (theIndex < 0 || theIndex >= static_cast<int>(mPoints.size()))
        return;
    // The fish is placed at once on a freshly randomized target; mPrevious is left unchanged.
    mTarget = theIndex;
    CMovePoint& aPoint = mPoints[static_cast<size_t>(theIndex)];
    aPoint.Randomize();
    mX = aPoint.mX;
    mY = aPoint.mY;
}

bool CStoreFish::HasDisabledPoint() const
{
    for (const CMovePoint& aPoint : mPoints)
        if (!aPoint.mEnabled)
            return true;
    return false;
}

void CStoreFish::TurnToward(float dx, float dy)
{
    // The clamp keeps acos in its domain against rounding. Leftward headings have pi added, so
    // (1,0) and (-1,0) both give angle 0 and (0,1) gives -pi/2; the mirrored drawing supplies the
    // left-right flip.
    float a = std::acos(std::clamp(dx, -1.0f, 1.0f));
    float aGoal = dy >= 0 ? -a : a;
    if (dx < 0)
        aGoal += 3.1415927f;
    mAngle = RotateAngleToward(mAngle, aGoal, 1);
}

void CStoreFish::SetFacing(const std::string& theFacing)
{
    mFacing = theFacing;
    // UpdateTurning runs in place of swimming from frame 0 until the turn animation ends.
    mTurning = true;
    mTurnFrame = 0;
}

void CStoreFish::Update()
{
    // A hidden fish, or one with fewer than two points, neither animates nor moves.
    if (mHidden || mPoints.size() < 2)
        return;
    const float dt = gFrameTime;
    if (mImage != nullptr && mImage->mFrameDelay > 0)
    {
        // The frame advances by dt over the frame delay and wraps to 0 at the cel count.
        mFrame += dt / mImage->mFrameDelay;
        if (mFrame >= static_cast<float>(GetCelCount(mImage)))
            mFrame = 0;
    }
    if (mTurning)
        UpdateTurning(dt);
    else
        UpdateSwimming(dt);
}

void CStoreFish::UpdateTurning(float dt)
{
    // Without a usable turn animation the turn is over at once.
    if (mTurnImage == nullptr || mTurnImage->mFrameDelay <= 0)
    {
        mTurning = false;
        mFrame = 0;
        return;
    }
    float aCels = static_cast<float>(GetCelCount(mTurnImage));
    // p goes from 0 to 1 over the turn and blends the old direction and speed into the target's.
    // For example, with 8 cels at turn frame 2, p is 0.25, so the move is 75% old velocity and 25%
    // new.
    float p = mTurnFrame / aCels;
    const CMovePoint& aTarget = mPoints[static_cast<size_t>(mTarget)];
    Vector2 n = Normalized(Vector2(aTarget.mX - mX, aTarget.mY - mY));
    mX += n.x * aTarget.mSpeed * dt * p + mDirectionX * mSpeed * dt * (1 - p);
    mY += n.y * aTarget.mSpeed * dt * p + mDirectionY * mSpeed * dt * (1 - p);
    TurnToward(n.x, n.y);
    mTurnFrame += dt / mTurnImage->mFrameDelay;
    if (mTurnFrame < aCels)
        return;
    mFrame = 0;
    mTurning = false;
    int aCount = static_cast<int>(mTurnImages.size());
    if (aCount >= 2)
    {
        // If RandomInt(n) yields 0 to n-1, the value aCount is mapped to the last image, so the
        // last image is picked twice as often as each of the others.
        int k = RandomInt(static_cast<uint32_t>(aCount + 1));
        if (k == aCount)
            k = aCount - 1;
        mTurnImage = mTurnImages[static_cast<size_t>(k)];
    }
}

void CStoreFish::UpdateSwimming(float dt)
{
    size_t aCount = mPoints.size();
    CMovePoint& aTarget = mPoints[static_cast<size_t>(mTarget)];
    // The turn's length is cels times frame delay, and aTurnDistance is how far the target speed
    // carries the fish in that time. For example, 10 cels at 0.05 s is 0.5 s, and at speed 50 that
    // is 25 units; a fish closer than that moves on to the next point at once, and the turn
    // carries it round the corner.
    float aTurnSeconds = mTurnImage != nullptr ? static_cast<float>(GetCelCount(mTurnImage)) * mTurnImage->mFrameDelay : 0;
    float aTurnDistance = aTarget.mSpeed * aTurnSeconds;
    mSpeed = aTarget.mSpeed;
    Vector2 aDirection = Normalized(Vector2(aTarget.mX - mX, aTarget.mY - mY));
    mDirectionX = aDirection.x;
    mDirectionY = aDirection.y;
    float aDistance = std::hypot(aTarget.mX - mX, aTarget.mY - mY);
    bool aClose = aDistance < aTurnDistance;
    // Next to a disabled point the target's speed drops to 15 until Randomize re-rolls it; mSpeed
    // already holds the old speed for this step.
    if (!aTarget.mEnabled || !mPoints[static_cast<size_t>(mPrevious)].mEnabled)
        aTarget.mSpeed = 15;
    TurnToward(aDirection.x, aDirection.y);
    if (!aClose)
    {
        Vector2 aPos(mX, mY);
        // MoveToward steps by speed times dt and reports arrival; until then the target stays the
        // same.
        bool anArrived = MoveToward(aPos, aTarget.mX, aTarget.mY, aTarget.mSpeed * dt);
        mX = aPos.x;
        mY = aPos.y;
        if (!anArrived)
            return;
    }
    mPrevious = mTarget;
    auto aNext = [aCount](int i) { return static_cast<size_t>(i) + 1 < aCount ? i + 1 : 0; };
    mTarget = aNext(mTarget);
    // Disabled points are skipped for at most 100 steps; if every point is disabled, the target
    // ends on a disabled one.
    for (int i = 0; i < 100 && !mPoints[static_cast<size_t>(mTarget)].mEnabled; i++)
        mTarget = aNext(mTarget);
    CMovePoint& aNew = mPoints[static_cast<size_t>(mTarget)];
    aNew.Randomize();
    std::string aFacing = mX < aNew.mX ? "right" : "left";
    // A target on the other side starts a turn.
    if (aFacing != mFacing)
        SetFacing(aFacing);
}

void CStoreFish::Draw(Graphics* g, float x, float y, float theScaleX, float theScaleY, float theAlphaFactor)
{
    if (mHidden)
        return;
    g->SetDrawMode(DRAWMODE_NORMAL);
    g->SetColorizeImages(true);
    // Alpha comes from the factor, e.g. 0.5 gives 127.
    g->SetColor(Color(255, 255, 255, static_cast<int>(theAlphaFactor * 255)));
    Image* anImage = mImage;
    Rect aSource;
    if (mTurning && mTurnImage != nullptr)
    {
        anImage = mTurnImage;
        aSource = GetCelRect(mTurnImage, std::floor(mTurnFrame));
    }
    else if (mImage != nullptr && mImage->mNumRows == 1 && mImage->mNumCols <= 1)
        aSource = Rect(0, 0, mImage->mWidth, mImage->mHeight);
    else
        aSource = GetCelRect(mImage, std::floor(mFrame));
    if (mPoints.size() < 2 || anImage == nullptr)
    {
        // Colorizing is switched off on this return as well as at the end.
        g->SetColorizeImages(false);
        return;
    }
    // The mirror rule is reversed while turning, keyed to the new facing.
    bool aMirror = mTurning ? mFacing == "right" : mFacing == "left";
    AffineTransform aTransform;
    // Scale with mirror, then gScale, then rotation, then the move to the screen position;
    // mPositionScale scales the fish's own coordinates before the object offset is added.
    aTransform.Scale(mScale * theScaleX * (aMirror ? -1.0f : 1.0f), mScale * theScaleY);
    aTransform.Scale(gScale, gScale);
    if (mRotateByDirection)
        aTransform.RotateRad(mAngle);
    aTransform.Translate(gScale * (mX * mPositionScale + x), gScale * (mY * mPositionScale + y));
    g->DrawImageSectionTransformFloat(anImage, aTransform, aSource, 0, 0);
    g->SetColorizeImages(false);
}

bool CStoreFish::ContainsPoint(float thePointX, float thePointY, float theObjectX, float theObjectY, float theScaleX,
                               float theScaleY) const
{
    // A fish with fewer than two points is never drawn, so it is not hit
    // either.
    if (mHidden || mPoints.size() < 2 || mImage == nullptr || theScaleX == 0 || theScaleY == 0)
        return false;
    // The hit test works in the fish's local frame: the offset is divided by the object's scale,
    // rotated back by -mAngle, and then compared with half the cel size of mImage.
    Vector2 anOffset((thePointX - (mX + theObjectX)) / theScaleX, (thePointY - (mY + theObjectY)) / theScaleY);
    if (mRotateByDirection)
    {
        AffineTransform aRotation;
        aRotation.RotateRad(-mAngle);
        aRotation.GetMatrix().TransformPoint(anOffset, anOffset);
    }
    // std::max guards against zero rows or columns; for example, a 400 by 100 image with 4 columns
    // and 1 row gives half sizes of 50 and 50.
    int aHalfWidth = mImage->mWidth / std::max(1, mImage->mNumCols) / 2;
    int aHalfHeight = mImage->mHeight / std::max(1, mImage->mNumRows) / 2;
    return std::fabs(anOffset.x) < static_cast<float>(aHalfWidth) &&
           std::fabs(anOffset.y) < static_cast<float>(aHalfHeight);
}

} // namespace Vorn
