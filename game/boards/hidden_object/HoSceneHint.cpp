// The hint spark's flight: legs from waypoint to waypoint along a bow that
// is widest half-way.
#include "game/boards/hidden_object/HoSceneHint.h"

#include <cmath>

#include "game/app/GameHelpers.h"
#include "game/boards/hidden_object/TransfertZone.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/StoreFish.h"

namespace Vorn
{

namespace
{

constexpr float kPi = 3.14159265f;
constexpr float kTakeSpeed = 3.5f;
constexpr float kUseSpeed = 2.5f;
constexpr const char* kHintAnimation = "data/animations/hint.anm";

float Length(const Vector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

} // namespace

// Setting all four points to the same spot makes the first leg's progress start at 0 and the first
// pair of samples coincide.
void CHoSceneHint::StartAt(float x, float y)
{
    mStartPoint = mPoint = mCurrentSample = mPreviousSample = Vector2(x, y);
}

// Progress is the fraction of the leg from mStartPoint to the front waypoint already closed: start
// (90,720), waypoint (90,320), point (90,520) gives (400-200)/400 = 0.5; a zero-length leg returns
// 1.
float CHoSceneHint::GetProgress() const
{
    if (mWaypoints.empty())
        return 1;
    const Vector2& w = mWaypoints.front();
    float aLeg = Length(Vector2(w.x - mStartPoint.x, w.y - mStartPoint.y));
    if (aLeg == 0)
        return 1;
    return (aLeg - Length(Vector2(mPoint.x - w.x, mPoint.y - w.y))) / aLeg;
}

// The bow is 0 at both ends of a leg and 100 half-way, since sin(pi*0.5) = 1.
float CHoSceneHint::BowSize() const { return 100 * std::sin(kPi * GetProgress()); }

Vector2 CHoSceneHint::ArcPoint(bool theUseSide) const
{
    if (mWaypoints.empty())
        return mPoint;
    const Vector2& w = mWaypoints.front();
    float m = BowSize();
    Vector2 d = Normalized(Vector2(w.x - mPoint.x, w.y - mPoint.y));
    // The use side takes absolute values, so its offset never has a negative x or y component; the
    // take side keeps d.y's sign in x and always subtracts in y.
    if (theUseSide)
        return Vector2(mPoint.x + std::fabs(m * d.y), mPoint.y + m * std::fabs(d.x));
    return Vector2(mPoint.x + m * d.y, mPoint.y - m * std::fabs(d.x));
}

Vector2 CHoSceneHint::GetArcPointA() const { return ArcPoint(false); }

Vector2 CHoSceneHint::GetArcPointB() const { return ArcPoint(true); }

CHoSceneHintToTake::CHoSceneHintToTake(CDrawableObject* theTarget) : mTarget(theTarget)
{
    StartAt(kStartX, kStartY);
    if (theTarget != nullptr)
        mWaypoints.push_back(theTarget->GetCentre());
}

bool CHoSceneHintToTake::Update()
{
    if (mTarget == nullptr || mWaypoints.empty())
        return true;
    // Sampling before and after moving gives the previous and current points that bracket this
    // step.
    mPreviousSample = GetArcPointA();
    Vector2& w = mWaypoints.front();
    if (MoveToward(mPoint, w.x, w.y, kTakeSpeed))
    {
        if (mBlinkOnArrival)
            mTarget->StartBlink(nullptr, 2);
        else
            mTarget->PlayAnimation(kHintAnimation, false, false);
        return true;
    }
    // A swimming object: the spark turns toward where it is now.
    if (CStoreFish* aFish = mTarget->GetStoreFish())
    {
        Vector2 c = mTarget->GetCentre();
        Vector2 anOffset = aFish->GetPosition();
        // A fish's waypoint is recomputed each step while mStartPoint stays put, so the leg length
        // changes and progress can fall outside 0 to 1.
        w = Vector2(anOffset.x + c.x, anOffset.y + c.y);
    }
    mCurrentSample = GetArcPointA();
    return false;
}

CHoSceneHintToUse::CHoSceneHintToUse(int theSlot, CTransfertZone* theZone) : mZone(theZone)
{
    StartAt(kStartX, kStartY);
    // Slot x is 32 + 60 per slot at height 370: slot 2 gives (152, 370), slot -1 gives (-28, 370).
    mWaypoints.push_back(Vector2(32 + 60 * static_cast<float>(theSlot), 370));
    if (theZone != nullptr)
        mWaypoints.push_back(theZone->GetHelpPos());
}

bool CHoSceneHintToUse::Update()
{
    if (mWaypoints.empty())
        return true;
    mPreviousSample = GetArcPointB();
    // A copy, because the erase below would leave a reference dangling.
    const Vector2 w = mWaypoints.front();
    if (MoveToward(mPoint, w.x, w.y, kUseSpeed))
    {
        // Restarting the leg from the reached waypoint sets the next leg's progress and bow back
        // to 0.
        mStartPoint = w;
        mWaypoints.erase(mWaypoints.begin());
        if (mWaypoints.empty() && mZone != nullptr)
            mZone->Flash();
    }
    mCurrentSample = GetArcPointB();
    // The hint reports completion only on the call after the last waypoint is erased, through the
    // empty check above.
    return false;
}

} // namespace Vorn
