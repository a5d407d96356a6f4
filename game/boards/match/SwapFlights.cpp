// Goal counting: every cell that leaves the grid is counted for the side that
// moves, and its icon flies to that side's counter; the shown counts, which
// decide the win, grow as the icons arrive. Oxygen cells send a second icon
// to the mover's oxygen bar; collect parts fly to the row of owned parts and
// join the profile on arrival.
#include <algorithm>
#include <cmath>

#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/PlayerProfile.h"
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"
#include "game/boards/match/SwapDrawing.h"
#include "game/scene/ParticleManager.h"
#include "game/scene/SceneObjectLinks.h"

namespace Vorn
{

namespace
{

} // namespace

void CSwapCellManager::CountRemovedCell(CSwapCell* theCell)
{
    if (theCell == nullptr)
        return;
    const CCellConfig& aType = theCell->GetConfig();
    const std::string& aName = aType.name;
    Vector2 aCentre = theCell->GetCentre();
    bool anOpponent = mCompetition && mAiTurn;
    // A collect part taken at the bottom row is the player's whoever moves:
    // the opponent has no place for it.
    if (aType.collectPart)
        anOpponent = false;
    std::map<std::string, int>& aCount = anOpponent ? mAiCount : mPlayerCount;
    int aNeed = anOpponent ? GetAiNeed(aName) : GetPlayerNeed(aName);
    int& aValue = aCount[aName];
    aValue += 1;
    bool anIcon = aValue <= aNeed;
    if (!anIcon)
        aValue = aNeed;
    CPlayerProfile* aProfile = SwapProfile();
    // The oxygen icon pays the oxygen; without one (relaxed play) the goal icon does.
    bool anOxygenIcon = aType.oxygen > 0 && (anOpponent || aProfile == nullptr || aProfile->mTimedMode);
    if (anIcon)
    {
        Vector2 aTarget = GetGoalIconPos(aName);
        if (anOpponent)
            aTarget.x += 810;
        else if (aType.collectPart && aName == "coin")
            aTarget = Vector2(60, 15);
        else if (aType.collectPart)
            aTarget = GetCollectedPartSlot(aProfile != nullptr ? static_cast<int>(aProfile->GetCollectedParts().size()) : 0);
        StartFlight(aCentre.x, aCentre.y, aTarget.x + 20, aTarget.y + 20, aType, anOpponent)->paysOxygen = !anOxygenIcon;
    }
    if (anOxygenIcon)
        StartFlight(aCentre.x, aCentre.y, anOpponent ? 902.0f : 92.0f, 477, aType, anOpponent)->countsGoal = false;
}

CSwapFlight* CSwapCellManager::StartFlight(float theFromX, float theFromY, float theToX, float theToY,
                                           const CCellConfig& theType, bool forOpponent)
{
    auto aFlight = std::make_unique<CSwapFlight>();
    aFlight->forOpponent = forOpponent;
    aFlight->x = theFromX;
    aFlight->y = theFromY;
    aFlight->targetX = theToX;
    aFlight->targetY = theToY;
    aFlight->image = SwapImage("images/cells/" + theType.name);
    aFlight->name = theType.name;
    aFlight->type = theType;
    if (gAppBase != nullptr)
        aFlight->emitter = gAppBase->AcquireEmitter(theType.oxygen == 0 ? "collect" : "collect_oxygen");
    if (aFlight->emitter != nullptr)
    {
        aFlight->emitter->SetState(MP_Emitter::kRunning);
        aFlight->emitter->Move(theFromX, theFromY, 0, false);
        if (mBoard != nullptr)
            mBoard->AddEmitter(aFlight->emitter);
    }
    mFlights.push_back(std::move(aFlight));
    return mFlights.back().get();
}

void CSwapCellManager::UpdateFlights()
{
    for (size_t i = 0; i < mFlights.size();)
    {
        CSwapFlight& f = *mFlights[i];
        f.time += gFrameTime;
        f.fade = Clamp(f.fade - gFrameTime, 0, 1);
        Vector2 d(f.targetX - f.x, f.targetY - f.y);
        float aDistance = std::hypot(d.x, d.y);
        if (f.time > 0.3f)
            f.speed = Clamp(f.speed + gFrameTime * (f.type.collectPart ? 15.0f : 1500.0f), 0, 1500);
        Vector2 n = d.Normalized();
        Vector2 aDirection(n.x, n.y + f.fade);
        if (aDistance <= f.speed / 100)
        {
            CountArrival(f.type, f.targetX, f.targetY, f.forOpponent, f.countsGoal, f.paysOxygen);
            if (f.emitter != nullptr)
            {
                f.emitter->SetPosition(f.x, f.y, 0);
                f.emitter->SetState(MP_Emitter::kInterrupted);
            }
            mFlights.erase(mFlights.begin() + static_cast<long>(i));
            continue;
        }
        f.x += aDirection.x * f.speed * gFrameTime;
        f.y += aDirection.y * f.speed * gFrameTime;
        if (f.emitter != nullptr)
            f.emitter->SetPosition(f.x, f.y, 0);
        i++;
    }
}

void CSwapCellManager::CountArrival(const CCellConfig& theType, float x, float y, bool forOpponent, bool theCountsGoal,
                                    bool thePaysOxygen)
{
    const std::string& aName = theType.name;
    if (thePaysOxygen && theType.oxygen > 0 && mBoard != nullptr)
        mBoard->AddOxygen(theType.oxygen, forOpponent);
    if (!theCountsGoal)
        return;
    int aNeed = forOpponent ? GetAiNeed(aName) : GetPlayerNeed(aName);
    std::map<std::string, int>& aShown = forOpponent ? mAiShown : mPlayerShown;
    auto anEntry = aShown.find(aName);
    int aValue = anEntry == aShown.end() ? 1 : anEntry->second + 1;
    aShown[aName] = aValue;
    // A goal of need 1 is completed by its first icon too.
    if (aValue == aNeed)
    {
        PlaySceneSound("sounds/complete_collect");
        StartSceneEffect(x, y, "complete_collect");
    }
    if (aShown[aName] > aNeed)
        aShown[aName] = aNeed;
    if (!forOpponent && theType.collectPart && aName != "coin")
    {
        if (CPlayerProfile* aProfile = SwapProfile())
            aProfile->AddCollectedPart(aName);
        if (mBoard != nullptr)
            mBoard->SetCollectPartName(aName);
    }
}

void CSwapCellManager::CollectBottomRow()
{
    for (int c = 0; c < gSwapGridColumns; c++)
    {
        CSwapCell* aCell = GetCell(c, gSwapGridRows - 1);
        if (aCell == nullptr || !aCell->GetConfig().collectPart)
            continue;
        CountRemovedCell(aCell);
        SetCell(c, gSwapGridRows - 1, nullptr);
        delete aCell;
    }
}

} // namespace Vorn
