#pragma once
// The store keeper's poses, shared by the store and the main menu: the
// greeting and standing poses of the keeper who stands in the store, and the
// keeper at the bought central table, who stands alone or talks with the
// visitor at the table and turns to the player while a guide speaks.
#include <string>
#include <vector>

namespace Vorn
{

class CBaseBoard;
class CDrawableObject;

// A name of the list other than theCurrent (the only one of a list of one;
// theCurrent for an empty list).
std::string DrawOtherName(const std::vector<std::string>& theNames, const std::string& theCurrent);

// The next pose of the keeper standing in the store: a greeting pose while
// theTime (seconds on the board) is below 10, a standing pose afterwards;
// never the one he has.
std::string DrawStandingKeeperPose(float theTime, const std::string& theCurrent);
// The wait before that keeper's next pose.
float DrawStandingKeeperInterval(float theTime);
// One step of that keeper (nothing for null): when theTimer reaches
// thePeriod, a new period is drawn, the timer restarts and the keeper
// cross-fades to his next pose.
void StepStandingKeeper(CDrawableObject* theKeeper, float& theTimer, float& thePeriod, float theTime);

// The keeper at the central table: the pose of the bought table's keeper and
// of the keepers of all three table scenes.
class CTableKeeper
{
public:
    explicit CTableKeeper(float thePeriod) : mPeriod(thePeriod) {}

    // One step: theGuideShows while a guide speaks on the board (the keepers
    // turn to the player once per guide). The bought table is the first of
    // the three table anchors theBoard has as an object.
    void Update(const CBaseBoard& theBoard, bool theGuideShows);

    const std::vector<std::string>& GetAloneNames() const { return mAloneNames; }
    const std::vector<std::string>& GetCompanyNames() const { return mCompanyNames; }
    float GetTimer() const { return mTimer; }
    float GetPeriod() const { return mPeriod; }

private:
    std::vector<std::string> mAloneNames;
    std::vector<std::string> mCompanyNames;
    float mTimer = 0;
    float mPeriod;
    bool mWasAlone = true;
};

// The guide's pose of the table keepers is taken (kept for the whole run:
// cleared when no guide speaks).
extern bool gKeeperTalkPose;

// Back to the start of a run: no pose interval drawn, no guide's pose taken
// (the tests' fresh start).
void ResetKeeperPoses();

// The table keeper's pose names: every "morvin_alone_%i" and "morvin_%i"
// picture that exists, from 1 on.
void FillTableKeeperNames(std::vector<std::string>& theAlone, std::vector<std::string>& theCompany);

} // namespace Vorn
