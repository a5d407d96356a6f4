// The flying sprites' path and the coin.
#include "game/scene/FlyingSprites.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/scene/ParticleManager.h"

namespace Vorn
{

namespace
{

float Distance(const Vector2& a, const Vector2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

} // namespace

// How much closer to the target the point is than the start was, as a share of the whole way. For
// start (0,0), target (100,0) and point (25,0) this is (100 - 75) / 100 = 0.25. A point farther
// from the target than the start gives a negative value.
float FlightProgress(const Vector2& theStart, const Vector2& theTarget, const Vector2& thePoint)
{
    float aWhole = Distance(theStart, theTarget);
    // A flight that starts at its target is already there.
    if (aWhole == 0)
        return 1;
    return (aWhole - Distance(thePoint, theTarget)) / aWhole;
}

Vector2 FlightBowOffset(const Vector2& thePoint, const Vector2& theTarget, float theProgress)
{
    // The bow's size runs 0 at progress 0, 100 at 0.5 and back to 0 at 1. At p = 0.25 it is about
    // 70.7.
    float s = 100 * std::sin(3.1415927f * theProgress);
    Vector2 d = Vector2(theTarget.x - thePoint.x, theTarget.y - thePoint.y).Normalized();
    // (0, s) turned by acos(d.y): (s sin a, s cos a) with cos a = d.y.
    float aCos = Clamp(d.y, -1, 1);
    // The x part is a square root, so with s >= 0 it is never negative. For the coin's default
    // flight from (479, 393) to (67, 26), d is about (-0.75, -0.67), so the half-way offset is
    // about (75, -67).
    return Vector2(s * std::sqrt(1 - aCos * aCos), s * aCos);
}

CCoinFly::CCoinFly()
{
    // Without an application the image stays null, and Draw then draws nothing.
    if (gAppBase != nullptr)
        image = gAppBase->GetImage("images/store/coin", true);
}

bool CCoinFly::Step()
{
    Vector2 aPoint(posX, posY);
    // MoveToward works on a Vector2 copy of the position, which is written back to posX and posY.
    bool anArrived = MoveToward(aPoint, targetX, targetY, 3.5f);
    posX = aPoint.x;
    posY = aPoint.y;
    return anArrived;
}

float CCoinFly::GetProgress() const
{
    return FlightProgress(Vector2(startX, startY), Vector2(targetX, targetY), Vector2(posX, posY));
}

void CCoinFly::Draw(Graphics* g)
{
    if (image == nullptr)
        return;
    float p = GetProgress();
    Vector2 anOffset = FlightBowOffset(Vector2(posX, posY), Vector2(targetX, targetY), p);
    // The coin grows from 0 to full size over the first 35% of the way and shrinks over the last
    // 35%. At p = 0.175 or p = 0.825, k is 0.5.
    float k = 1;
    if (p < 0.35f)
        k = p / 0.35f;
    else if (p > 0.65f)
        k = (1 - p) / 0.35f;
    // At progress 0 (the very start) and at 1 or beyond, k <= 0, so nothing is drawn.
    if (k <= 0)
        return;
    AffineTransform aTransform;
    aTransform.Scale(k * gScale, k * gScale);
    // The scale touches only the image; the bowed position is in design pixels and is turned into
    // screen pixels by gScale.
    g->DrawImageTransform(image, aTransform, (posX + anOffset.x) * gScale, (posY + anOffset.y) * gScale);
}

CBonusFly::CBonusFly(float x, float y, const std::string& theName) : name(theName), startX(x), startY(y), posX(x), posY(y)
{
    // Any other name keeps the target at (0, 0).
    if (name == "net")
        targetX = 104, targetY = 620;
    else if (name == "mix")
        targetX = 104, targetY = 675;
    else if (name == "froze")
        targetX = 104, targetY = 730;
    if (gAppBase != nullptr)
        emitter = gAppBase->AcquireEmitter(name);
    if (emitter != nullptr)
    {
        emitter->SetState(MP_Emitter::kRunning);
        // With theRestart false the effect is not restarted; it is only placed at the start point.
        emitter->Move(x, y, 0, false);
    }
}

bool CBonusFly::Update()
{
    Vector2 aPoint(posX, posY);
    bool anArrived = MoveToward(aPoint, targetX, targetY, 5);
    posX = aPoint.x;
    posY = aPoint.y;
    float p = GetProgress();
    // Counts the whole 1% steps of progress made since the last update, for example 0.10 to 0.135
    // gives 3. Each step is a 15 ms emitter update, with at least one per call, and every pass
    // uses the same current point.
    int n = static_cast<int>(std::fabs(p - lastProgress) / 0.01f);
    if (emitter != nullptr)
        for (int i = 0; i < std::max(n, 1); i++)
        {
            Vector2 anOffset = FlightBowOffset(aPoint, Vector2(targetX, targetY), p);
            emitter->SetPosition(posX + anOffset.x, posY + anOffset.y, 0);
            emitter->Update(15);
        }
    // lastProgress starts at 0, so the first update counts from the start.
    lastProgress = p;
    return anArrived;
}

float CBonusFly::GetProgress() const
{
    return FlightProgress(Vector2(startX, startY), Vector2(targetX, targetY), Vector2(posX, posY));
}

void CBonusFly::Destroy()
{
    // Interrupting does not give the emitter back; after Destroy the pointer is null, so a second
    // Destroy does nothing.
    if (emitter != nullptr)
        emitter->SetState(MP_Emitter::kInterrupted);
    emitter = nullptr;
    name.clear();
}

} // namespace Vorn
