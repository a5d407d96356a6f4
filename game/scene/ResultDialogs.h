#pragma once
// What the level-end dialogs offer the board that opens them: the result
// shown, where closing leads, and the cup a lost competition shows. A board
// reaches them through these interfaces, never through the dialog classes.
#include <string>

namespace Vorn
{

// The level-won dialog (id 0).
class CLevelStatsResult
{
public:
    virtual ~CLevelStatsResult() = default;
    // Medal "gold" or "silver" shows that cup, anything else the complete cup.
    virtual void SetResult(int thePlaySeconds, int theMoney, int theMedalMoney, const std::string& theMedal) = 0;
    // Closing goes on to the game's level list entry at the profile's level.
    virtual void SetStartNextLevel() = 0;
    // Closing only fades the screen out (the board shows its after-game scene).
    virtual void SetFadeOnClose(bool theFade) = 0;
};

// The competition-won dialog (id 10).
class CCompetitionStatsResult
{
public:
    virtual ~CCompetitionStatsResult() = default;
    virtual void SetPlayTime(int thePlaySeconds) = 0;
    virtual void SetNextLevel(const std::string& theLevelPath) = 0;
    virtual void SetFadeOnClose(bool theFade) = 0;
};

// The competition-lost dialog (id 11).
class CCompetitionLoseCup
{
public:
    virtual ~CCompetitionLoseCup() = default;
    virtual void SetCup(const std::string& theCupName, const std::string& theCupKind) = 0;
};

} // namespace Vorn
