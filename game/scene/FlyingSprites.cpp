// The flying sprites' path and the coin.
#include "game/scene/FlyingSprites.h"

#include <cmath>

#include "framework/graphics/Graphics.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"

namespace Vorn
{

namespace
{

float Distance(const Vector2& a, const Vector2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

} // namespace

float FlightProgress(const Vector2& theStart, const Vector2& theTarget, const Vector2& thePoint)
{
    float aWhole = Distance(theStart, theTarget);
    if (aWhole == 0)
        return 0;
    return (aWhole - Distance(thePoint, theTarget)) / aWhole;
}

Vector2 FlightBowOffset(const Vector2& thePoint, const Vector2& theTarget, float theProgress)
{
    float s = 100 * std::sin(3.1415927f * theProgress);
    Vector2 d = Vector2(theTarget.x - thePoint.x, theTarget.y - thePoint.y).Normalized();
    // (0, s) turned by acos(d.y): (s sin a, s cos a) with cos a = d.y.
    float aCos = Clamp(d.y, -1, 1);
    return Vector2(s * std::sqrt(1 - aCos * aCos), s * aCos);
}

CCoinFly::CCoinFly()
{
    if (gAppBase != nullptr)
        image = gAppBase->GetImage("images/store/coin", true);
}

bool CCoinFly::Step()
{
    Vector2 aPoint(posX, posY);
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
    float k = 1;
    if (p < 0.35f)
        k = p / 0.35f;
    else if (p > 0.65f)
        k = (1 - p) / 0.35f;
    if (k <= 0)
        return;
    AffineTransform aTransform;
    aTransform.Scale(k * gScale, k * gScale);
    g->DrawImageTransform(image, aTransform, (posX + anOffset.x) * gScale, (posY + anOffset.y) * gScale);
}

} // namespace Vorn
