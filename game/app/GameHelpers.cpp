// The game's small shared helpers: clamps, curves, steps, angles, paths and
// weighted random choice.
#include "game/app/GameHelpers.h"

#include <cmath>

#include "framework/core/Common.h"
#include "framework/core/Random.h"

namespace Vorn
{

// The upper bound is tested first, so when theLow is above theHigh every value above theHigh comes
// back as theHigh rather than theLow.
float Clamp(float theValue, float theLow, float theHigh)
{
    if (theValue > theHigh)
        return theHigh;
    if (theValue < theLow)
        return theLow;
    return theValue;
}

float MinF(float a, float b) { return a < b ? a : b; }
float MaxF(float a, float b) { return a > b ? a : b; }

// u is the time counted from the start when opening and from the end when closing, so a reversed
// call at theTime 0 starts at 1.0. With theDuration 1: u 0.4 gives 0.4 * 1.1 / 0.8 = 0.55, and u
// 0.9 gives 1.1 - 0.1 * 0.1 / 0.2 = 1.05. The result is not clamped, so a u beyond theDuration
// keeps falling below 1.0.
float PopScale(float theTime, float theDuration, bool theReverse)
{
    float u = theReverse ? theDuration - theTime : theTime;
    float e = 0.8f * theDuration;
    if (u < e)
        return u * 1.1f / e;
    // Only a zero or negative theDuration reaches here, and the guard keeps the division below
    // away from zero.
    if (theDuration <= e)
        return 1.0f;
    return 1.1f - (u - e) * (1.1f - 1.0f) / (theDuration - e);
}

bool IsButtonLetter(int theTextId) { return theTextId >= 450 && theTextId <= 454; }

// A gap of exactly theStep also snaps. With value 0, target 1 and step 0.4, the calls give 0.4,
// then 0.8, then 1 and true.
bool Approach(float& theValue, float theTarget, float theStep)
{
    if (std::fabs(theTarget - theValue) > theStep)
    {
        theValue += theTarget > theValue ? theStep : -theStep;
        return false;
    }
    theValue = theTarget;
    return true;
}

Vector2 Normalized(const Vector2& theVector) { return theVector.Normalized(); }

// Arrives and returns true when the remaining distance is at most theStep. Otherwise the point
// moves a full theStep along the unit direction, so it never overshoots.
bool MoveToward(Vector2& thePoint, float x, float y, float theStep)
{
    Vector2 aDelta{x - thePoint.x, y - thePoint.y};
    float aDistance = std::sqrt(aDelta.x * aDelta.x + aDelta.y * aDelta.y);
    if (aDistance > theStep)
    {
        Vector2 aDirection = Normalized(aDelta);
        thePoint.x += aDirection.x * theStep;
        thePoint.y += aDirection.y * theStep;
        return false;
    }
    thePoint = Vector2{x, y};
    return true;
}

// The result lies in 0..2pi with 2pi itself possible. -1 gives turns -1 and -1 + 2pi, about 5.283.
// NaN and infinities give 0.
float WrapAngle(float theAngle)
{
    if (!std::isfinite(theAngle))
        return 0;
    float aTurns = std::floor(theAngle / kTwoPi);
    float anAngle = theAngle - aTurns * kTwoPi;
    // Rounding may leave it a hair outside the range.
    while (anAngle < 0)
        anAngle += kTwoPi;
    while (anAngle > kTwoPi)
        anAngle -= kTwoPi;
    return anAngle;
}

float AngleDistance(float theFrom, float theTo) { return WrapAngle(theTo - theFrom); }

// This is the downward distance. When the angles are equal the upward distance is 0, so this gives
// a full turn.
float AngleDistanceBack(float theFrom, float theTo) { return kTwoPi - AngleDistance(theFrom, theTo); }

// The step is a hundredth of theSpeed. The angle snaps to the wrapped target once the step covers
// either way round. Otherwise it moves up when that way is not longer. From 0.5 toward 6.0 at
// speed 10, the step is 0.1, up is 5.5 and down is about 0.783, so the result is 0.4. The result
// is not wrapped again, so it can leave 0..2pi by up to one step.
float RotateAngleToward(float theFrom, float theTo, float theSpeed)
{
    float f = WrapAngle(theFrom);
    float g = WrapAngle(theTo);
    float aStep = theSpeed / 100.0f;
    float anUp = AngleDistance(f, g);
    float aDown = AngleDistanceBack(f, g);
    if (aStep >= anUp || aStep >= aDown)
        return g;
    return aDown >= anUp ? f + aStep : f - aStep;
}

std::string WithBackslashes(const std::string& thePath)
{
    std::string aPath = thePath;
    for (char& c : aPath)
        if (c == '/')
            c = '\\';
    return aPath;
}

std::string ToBackslashPath(const std::string& thePath) { return WithBackslashes(StringToLower(thePath)); }

bool PathsEqual(const std::string& a, const std::string& b) { return ToBackslashPath(a) == ToBackslashPath(b); }

// The comparison is exact and case-sensitive; use PathsEqual for paths.
int IndexOfString(const std::vector<std::string>& theList, const std::string& theName)
{
    for (size_t i = 0; i < theList.size(); i++)
        if (theList[i] == theName)
            return static_cast<int>(i);
    return -1;
}

void CWeightedList::Add(const std::string& theName, float theWeight)
{
    mEntries.push_back(Entry{theName, theWeight, 0, 0});
    // Marks the cumulative ranges stale so the next pick or total rebuilds them.
    mRangesValid = false;
}

// Each entry gets the half-open range [start, start + weight) in list order. Weights 2 and 3 give
// [0,2) and [2,5), with a total of 5. A zero weight gives an empty range that a draw never hits.
void CWeightedList::Rebuild()
{
    mTotalWeight = 0;
    for (Entry& anEntry : mEntries)
    {
        anEntry.mRangeStart = mTotalWeight;
        anEntry.mRangeEnd = mTotalWeight + anEntry.mWeight;
        mTotalWeight += anEntry.mWeight;
    }
    mRangesValid = true;
}

float CWeightedList::GetTotalWeight()
{
    if (!mRangesValid)
        Rebuild();
    return mTotalWeight;
}

std::string CWeightedList::Pick()
{
    // Tested before GetTotalWeight, so an empty list never asks for a draw.
    if (mEntries.empty())
        return std::string();
    return PickAt(RandomFloat(GetTotalWeight()));
}

std::string CWeightedList::PickAt(float theDraw)
{
    if (mEntries.empty())
        return std::string();
    if (!mRangesValid)
        Rebuild();
    for (const Entry& anEntry : mEntries)
        if (anEntry.mRangeStart <= theDraw && theDraw < anEntry.mRangeEnd)
            return anEntry.mName;
    // A draw outside every range, such as one at or above the total or a negative one, gives the
    // last name.
    return mEntries.back().mName;
}

} // namespace Vorn
