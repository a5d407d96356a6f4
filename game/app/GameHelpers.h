#pragma once
// Small helpers the boards, dialogs, mini-games and the store share: number
// clamps and the dialog zoom curve, steps toward a value, point or angle,
// path comparison, list look-ups and weighted random choice.
#include <string>
#include <vector>

#include "framework/core/Matrix.h"

namespace Vorn
{

// Full turn in radians, as a float.
constexpr float kTwoPi = 6.2831855f;

// high when value > high, else low when value < low, else value (the upper
// bound is tested first).
float Clamp(float theValue, float theLow, float theHigh);
float MinF(float a, float b);
float MaxF(float a, float b);
// Zoom of a dialog opening (or closing, with theReverse) after theTime
// seconds: up to 1.1 over the first 80% of theDuration, back to 1.0 at its end.
float PopScale(float theTime, float theDuration, bool theReverse);
// Letters that carry a button: text ids 450 to 454.
bool IsButtonLetter(int theTextId);
// Moves theValue by theStep toward theTarget; true (and theValue = theTarget)
// once it is within a step.
bool Approach(float& theValue, float theTarget, float theStep);

// The same as theVector.Normalized().
Vector2 Normalized(const Vector2& theVector);

// Moves the point by theStep toward (x, y); true once it has arrived.
bool MoveToward(Vector2& thePoint, float x, float y, float theStep);
// The angle brought into 0..2pi by whole turns.
float WrapAngle(float theAngle);
// Distance from one angle to another going up, and going down.
float AngleDistance(float theFrom, float theTo);
float AngleDistanceBack(float theFrom, float theTo);
// The next angle of a turn from theFrom toward theTo at theSpeed radians per
// second (one update step), the shorter way round.
float RotateAngleToward(float theFrom, float theTo, float theSpeed);

// Equal after lower-casing and reading every '/' as '\'.
bool PathsEqual(const std::string& a, const std::string& b);
// Copy with every '/' turned into '\', case kept.
std::string WithBackslashes(const std::string& thePath);
// Lower-cased copy with every '/' turned into '\'.
std::string ToBackslashPath(const std::string& thePath);
// Index of the first equal entry, -1 when none.
int IndexOfString(const std::vector<std::string>& theList, const std::string& theName);

// Names with weights; Pick draws one with a chance proportional to its weight.
class CWeightedList
{
public:
    void Add(const std::string& theName, float theWeight);
    void Rebuild();
    // An empty name for an empty list. theDraw picks the point in 0..total;
    // the default draws it from the game's random generator.
    std::string Pick();
    std::string PickAt(float theDraw);
    float GetTotalWeight();
    int GetCount() const { return static_cast<int>(mEntries.size()); }

private:
    struct Entry
    {
        std::string mName;
        float mWeight = 0;
        float mRangeStart = 0;
        float mRangeEnd = 0;
    };
    std::vector<Entry> mEntries;
    bool mRangesValid = false;
    float mTotalWeight = 0;
};

} // namespace Vorn
