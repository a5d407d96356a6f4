#pragma once
// The hint spark of a hidden-object scene: it leaves the hint button at
// (90, 720) and flies along a bow, either to an object still to be found
// (a hint to take: the object then plays its hint animation or blinks) or
// first to an inventory slot and then on to the zone where that item is to
// be used (a hint to use: the zone then flashes). Design pixels throughout.
#include <vector>

#include "framework/core/Matrix.h"

namespace Vorn
{

class CDrawableObject;
class CTransfertZone;
class Graphics;

class CHoSceneHint
{
public:
    static constexpr float kStartX = 90, kStartY = 720;

    CHoSceneHint() = default;
    CHoSceneHint(const CHoSceneHint&) = delete;
    CHoSceneHint& operator=(const CHoSceneHint&) = delete;
    virtual ~CHoSceneHint() = default;
    virtual void Draw(Graphics* g) = 0;
    // One step of the flight; true once the hint has finished.
    virtual bool Update() = 0;
    virtual void SetBlinkOnArrival() {}

    // The part of the current leg already covered, 0 to 1 (1 without a waypoint).
    float GetProgress() const;
    // The two bows: hints to take bend one way, hints to use the other.
    Vector2 GetArcPointA() const;
    Vector2 GetArcPointB() const;
    Vector2 GetPreviousPoint() const { return mPreviousSample; }
    Vector2 GetCurrentPoint() const { return mCurrentSample; }
    const std::vector<Vector2>& GetWaypoints() const { return mWaypoints; }

protected:
    void StartAt(float x, float y);
    // The sideways offset of the bow at the current point, along the flight direction.
    float BowSize() const;
    // The point on the bow: to one side for a hint to take, to the other for a hint to use.
    Vector2 ArcPoint(bool theUseSide) const;

    Vector2 mStartPoint;
    Vector2 mPoint;
    Vector2 mCurrentSample;
    Vector2 mPreviousSample;
    std::vector<Vector2> mWaypoints;
};

class CHoSceneHintToTake : public CHoSceneHint
{
public:
    explicit CHoSceneHintToTake(CDrawableObject* theTarget);
    void Draw(Graphics*) override {}
    bool Update() override;
    void SetBlinkOnArrival() override { mBlinkOnArrival = true; }
    CDrawableObject* GetTarget() const { return mTarget; }
    bool BlinksOnArrival() const { return mBlinkOnArrival; }

private:
    CDrawableObject* mTarget;
    bool mBlinkOnArrival = false;
};

class CHoSceneHintToUse : public CHoSceneHint
{
public:
    // theSlot: the item's inventory slot, -1 when the inventory lacks it;
    // theZone may be null (the spark then stops at the slot).
    CHoSceneHintToUse(int theSlot, CTransfertZone* theZone);
    void Draw(Graphics*) override {}
    bool Update() override;
    CTransfertZone* GetZone() const { return mZone; }

private:
    CTransfertZone* mZone;
};

} // namespace Vorn
