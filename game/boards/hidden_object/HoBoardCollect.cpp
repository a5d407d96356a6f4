// Collecting objects: the list bookkeeping at the click, the collect
// animation where the object lies, the flight along a bow to its line of the
// list, the oxygen bar or the coin counter, and what its arrival pays.
#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/ParticleManager.h"
#include "game/scene/SceneObjectLinks.h"
#include "game/scene/StoreFish.h"

namespace Vorn
{

namespace
{

constexpr const char* kCollectAnimation = "data/animations/collect.anm";
// A collect animation that does not end (or does not start) lets the flight
// go after this long.
constexpr float kMaxCollectAnimationSeconds = 5;
constexpr float kPi = 3.14159265f;

} // namespace

// List lines lie 22 design pixels apart, starting at y 436 with x fixed at 92; index 3, for
// example, gives (92, 502).
Vector2 CHoBoard::GetListEntryPos(int theIndex) { return Vector2(92, 436 + 22 * static_cast<float>(theIndex)); }

// True only while the object's name is still to find in an entry that is not all found; a null
// object or an already found name gives false.
bool CHoBoard::IsListedObject(CDrawableObject* theObject) const
{
    if (theObject == nullptr)
        return false;
    std::string aName = theObject->GetName();
    for (const CHiddenObjectEntry& anEntry : mHiddenObjects)
        if (!anEntry.mAllFound && anEntry.mNamesToFind.count(aName) != 0)
            return true;
    return false;
}

// Checks the found names of every entry, including entries that are all found and completed.
bool CHoBoard::IsNameFound(const std::string& theName) const
{
    for (const CHiddenObjectEntry& anEntry : mHiddenObjects)
        if (anEntry.mFoundNames.count(theName) != 0)
            return true;
    return false;
}

Vector2 CHoBoard::GetEntryPosForName(const std::string& theName) const
{
    for (size_t i = 0; i < mHiddenObjects.size(); i++)
        if (mHiddenObjects[i].mNamesToFind.count(theName) != 0 || mHiddenObjects[i].mFoundNames.count(theName) != 0)
            return GetListEntryPos(static_cast<int>(i));
    return GetListEntryPos(0);
}

void CHoBoard::StartCollectAnimation(CDrawableObject* theObject)
{
    theObject->SetAnimation(kCollectAnimation, false, true);
}

// The list bookkeeping happens here, at the click, so the name leaves the list before the flight
// lands; mAllFound is set now, and mCompleted only when OnFlightArrived runs.
void CHoBoard::CollectObject(CDrawableObject* theObject, bool isOxygen, bool isMoney, float theDelay, bool thePlaySound)
{
    if (theObject == nullptr)
        return;
    if (thePlaySound)
        PlaySceneSound("sounds/ho_sounds/click_right");
    CCollectFlight aFlight;
    aFlight.mObject = theObject;
    if (isOxygen)
    {
        aFlight.mTargetX = kOxygenBarX;
        aFlight.mTargetY = kOxygenBarY;
    }
    else if (isMoney)
    {
        aFlight.mTargetX = kCoinCounterX;
        aFlight.mTargetY = kCoinCounterY;
    }
    else
    {
        // Moves the name from to-find to found in the first entry that still lists it; with no
        // such entry, mEntryIndex stays -1 and the target is the line GetEntryPosForName gives.
        std::string aName = theObject->GetName();
        Vector2 aTarget = GetEntryPosForName(aName);
        for (size_t i = 0; i < mHiddenObjects.size(); i++)
        {
            CHiddenObjectEntry& anEntry = mHiddenObjects[i];
            if (anEntry.mNamesToFind.count(aName) == 0)
                continue;
            anEntry.mFoundNames.insert(aName);
            anEntry.mNamesToFind.erase(aName);
            if (anEntry.mNamesToFind.empty())
                anEntry.mAllFound = true;
            // The flight goes to the line of the entry it counts for, and
            // completes that entry, even when an earlier one shares the name.
            aFlight.mEntryIndex = static_cast<int>(i);
            aTarget = GetListEntryPos(aFlight.mEntryIndex);
            break;
        }
        aFlight.mTargetX = aTarget.x;
        aFlight.mTargetY = aTarget.y;
    }
    // DrawFlights draws a flight's object only while it is marked collected.
    theObject->SetCollected(true);
    Vector2 aCentre = theObject->GetCentre();
    aFlight.mStartX = aCentre.x;
    aFlight.mStartY = aCentre.y;
    aFlight.mIsOxygen = isOxygen;
    aFlight.mIsMoney = isMoney;
    aFlight.mDelay = theDelay;
    // A flight with a delay starts its animation in UpdateFlights once the delay runs out.
    if (theDelay <= 0)
        StartCollectAnimation(theObject);
    // Coins and oxygen use the "collect_oxygen" trail and list objects "ho_collect"; the trail
    // waits stopped at the object's centre until the flight starts.
    if (gAppBase != nullptr)
        aFlight.mEmitter = gAppBase->AcquireEmitter(isOxygen || isMoney ? "collect_oxygen" : "ho_collect");
    if (aFlight.mEmitter != nullptr)
    {
        aFlight.mEmitter->Move(aCentre.x, aCentre.y, 0, true);
        aFlight.mEmitter->SetState(MP_Emitter::kStopped);
    }
    mFlights.push_back(aFlight);
}

// Each call is one 0.01-second step. A flight counts down its delay, waits for the collect
// animation, lets its fish settle, flies, and is removed once it has arrived and faded out.
void CHoBoard::UpdateFlights()
{
    for (size_t i = 0; i < mFlights.size();)
    {
        CCollectFlight& aFlight = mFlights[i];
        CDrawableObject* anObject = aFlight.mObject;
        anObject->Update(false);
        if (aFlight.mDelay > 0)
        {
            // A delay of 0.3, for example, runs out after 30 steps. The break also leaves every
            // flight behind this one in the vector without an update this step.
            aFlight.mDelay -= 0.01f;
            if (aFlight.mDelay <= 0)
            {
                StartCollectAnimation(anObject);
                anObject->SetCollected(true);
            }
            // Delayed flights start one after another: the rest wait.
            break;
        }
        if (aFlight.mWaitingForAnimation)
        {
            // The animation gets at most 500 steps before the flight starts anyway.
            aFlight.mAnimationTime += 0.01f;
            if (!anObject->HasAnimation() || anObject->IsAnimationFinished() ||
                aFlight.mAnimationTime > kMaxCollectAnimationSeconds)
            {
                aFlight.mWaitingForAnimation = false;
                aFlight.mFlying = true;
                PlaySceneSound("sounds/ho_sounds/object_fly");
            }
        }
        // Once the animation is over, the wander factor falls from 1 to 0 over 100 steps, and a
        // store fish gets it as its position scale.
        if (!aFlight.mWaitingForAnimation && aFlight.mWanderFactor > 0)
            aFlight.mWanderFactor -= 0.01f;
        aFlight.mWanderFactor = std::clamp(aFlight.mWanderFactor, 0.0f, 1.0f);
        if (CStoreFish* aFish = anObject->GetStoreFish())
            aFish->SetPositionScale(aFlight.mWanderFactor);
        if (aFlight.mFlying)
        {
            if (aFlight.mEmitter != nullptr)
                aFlight.mEmitter->SetState(MP_Emitter::kRunning);
            Vector2 p = anObject->GetCentre();
            // Speed grows by 0.15 a step up to 15 for coins, or by 0.06 up to 9 otherwise; a list
            // object reaches full speed after 150 steps.
            aFlight.mSpeed =
                std::min(aFlight.mSpeed + 0.01f * (aFlight.mIsMoney ? 15 : 6), aFlight.mIsMoney ? 15.0f : 9.0f);
            if (MoveToward(p, aFlight.mTargetX, aFlight.mTargetY, aFlight.mSpeed))
            {
                if (aFlight.mEmitter != nullptr)
                    aFlight.mEmitter->SetState(MP_Emitter::kInterrupted);
                aFlight.mFlying = false;
                aFlight.mArrived = true;
                // The arrived flight stays in the list until this fade leaves the object
                // invisible.
                anObject->FadeOut(2.5f);
                if (aFlight.mIsMoney)
                    PlaySceneSound("sounds/ho_sounds/add_coin");
            }
            if (aFlight.mIsMoney)
            {
                // Coins shrink over their last 150 pixels: at 75 pixels from the counter their
                // scale is 0.5.
                float d = std::hypot(p.x - aFlight.mTargetX, p.y - aFlight.mTargetY);
                if (d < 150)
                    anObject->SetScale(d / 150);
            }
            // The stored centre stays on the straight line to the target; the bow is added only
            // for the trail and in DrawFlights.
            anObject->SetCentre(p.x, p.y);
            // The trail follows the object where it is seen, on its bow. It is
            // placed here, in the update step, and not by drawing: draws fall
            // on other steps in a replay, and must not change what is played.
            if (aFlight.mEmitter != nullptr)
            {
                Vector2 aBow = FlightBow(aFlight);
                aFlight.mEmitter->SetPosition(p.x + aBow.x, p.y + aBow.y, 0);
            }
        }
        if (aFlight.mArrived && anObject->IsInvisible())
        {
            // The flight is copied before the erase because the erase invalidates aFlight. The
            // loop continues without i++ because the next flight has moved into index i.
            CCollectFlight aDone = aFlight;
            mFlights.erase(mFlights.begin() + static_cast<long>(i));
            if (aDone.mEmitter != nullptr)
            {
                // The board's effects draw the trail's last particles and give
                // it back to the pool once it has stopped.
                aDone.mEmitter->SetState(MP_Emitter::kInterrupted);
                AddEmitter(aDone.mEmitter);
            }
            OnFlightArrived(aDone);
            continue;
        }
        i++;
    }
}

// Oxygen raises the inflow by 25, and a coin adds 10 to the money and records the object's index.
// A list object completes its entry only when no name of that entry is left to find, so any flight
// that arrives after the entry's last click completes it.
void CHoBoard::OnFlightArrived(const CCollectFlight& theFlight)
{
    if (theFlight.mIsOxygen)
    {
        mOxygenInflow += 25;
        PlaySceneSound("sounds/kill_oxygen");
        return;
    }
    if (theFlight.mIsMoney)
    {
        mCollectedMoney += 10;
        mCollectedCoinIds.push_back(theFlight.mObject->GetIndex());
        return;
    }
    PlaySceneSound("sounds/ho_sounds/end_fly");
    if (theFlight.mEntryIndex >= 0 && theFlight.mEntryIndex < static_cast<int>(mHiddenObjects.size()))
    {
        CHiddenObjectEntry& anEntry = mHiddenObjects[static_cast<size_t>(theFlight.mEntryIndex)];
        if (anEntry.mNamesToFind.empty())
            anEntry.mCompleted = true;
    }
}

// Example: start 200 pixels from the target and now 50 from it gives (200 - 50) / 200 = 0.75.
float CHoBoard::FlightProgress(const CCollectFlight& theFlight)
{
    Vector2 c = theFlight.mObject->GetCentre();
    float T = std::hypot(theFlight.mTargetX - theFlight.mStartX, theFlight.mTargetY - theFlight.mStartY);
    if (T == 0)
        return 1;
    float r = std::hypot(c.x - theFlight.mTargetX, c.y - theFlight.mTargetY);
    return (T - r) / T;
}

// The bow's size is 100·sin(π·progress). A flight straight along x gets (0, s), and one straight
// along y gets (s, 0).
Vector2 CHoBoard::FlightBow(const CCollectFlight& theFlight)
{
    Vector2 n = Normalized(Vector2(theFlight.mTargetX - theFlight.mStartX, theFlight.mTargetY - theFlight.mStartY));
    float s = 100 * std::sin(kPi * FlightProgress(theFlight));
    return Vector2(s * std::sqrt(std::max(0.0f, 1 - n.x * n.x)), s * n.x);
}

// The bow is added to the centre only while the object draws and is then taken off again, so
// drawing leaves the update state unchanged.
void CHoBoard::DrawFlights(Graphics* g)
{
    ParticleGraphicsScope aScope(g);
    for (CCollectFlight& aFlight : mFlights)
    {
        CDrawableObject* anObject = aFlight.mObject;
        Vector2 c = anObject->GetCentre();
        Vector2 anOffset = FlightBow(aFlight);
        anObject->SetCentre(c.x + anOffset.x, c.y + anOffset.y);
        if (anObject->IsCollected())
            anObject->DrawPlain(g);
        anObject->SetCentre(c.x, c.y);
        if (aFlight.mEmitter != nullptr)
            aFlight.mEmitter->Render(-1);
    }
}

} // namespace Vorn
