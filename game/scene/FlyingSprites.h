#pragma once
// Sprites that fly from a point of the screen to a fixed place in a straight
// line at a constant speed per update, drawn along a bow: the offset grows
// from nothing at the start to 100 design pixels half-way and back to
// nothing at the target. CCoinFly is the coin a store visitor pays, flying
// from the middle of the store to the money counter; CBonusFly is a particle
// effect flying from a swap-board match to one of the bonus buttons.
#include <string>

#include "framework/core/Matrix.h"

namespace Vorn
{

class Graphics;
class Image;
class MP_Emitter;

// (|T - S| - |P - T|) / |T - S|: 0 at the start S, 1 at the target T (0 when
// they are the same point).
float FlightProgress(const Vector2& theStart, const Vector2& theTarget, const Vector2& thePoint);
// The bow's offset at the point for that progress: 100 x sin(pi x progress)
// across the direction of travel.
Vector2 FlightBowOffset(const Vector2& thePoint, const Vector2& theTarget, float theProgress);

class CCoinFly
{
public:
    CCoinFly();

    // One update: 3.5 design pixels toward the money counter; true on arrival.
    bool Step();
    float GetProgress() const;
    // The coin at the bowed point, growing over the first 35% of the way and
    // shrinking over the last 35%.
    void Draw(Graphics* g);

    Vector2 GetPosition() const { return Vector2(posX, posY); }

    Image* image = nullptr;
    float targetX = 67;
    float targetY = 26;
    float startX = 479;
    float startY = 393;
    float posX = 479;
    float posY = 393;
};

// The effect "net", "mix" or "froze" flying to its bonus button at 5 design
// pixels per update. The owner hands the emitter to its board's emitter
// list (which draws it and gives it back to the pool) and calls Destroy
// before deleting the record.
class CBonusFly
{
public:
    CBonusFly(float x, float y, const std::string& theName);

    // One update: moves, then lets the effect emit along the bow for the
    // progress made; true on the update the target is reached.
    bool Update();
    float GetProgress() const;
    // Interrupts the effect.
    void Destroy();

    MP_Emitter* emitter = nullptr;
    std::string name;
    float targetX = 0;
    float targetY = 0;
    float startX = 0;
    float startY = 0;
    float posX = 0;
    float posY = 0;
    float lastProgress = 0;
};

} // namespace Vorn
