// The store keeper's poses, the keeper at the central table, the visitors a
// store places, and the coins the central-table visitor pays.
#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/FlyingSprites.h"
#include "game/store/KeeperPoses.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreBoard.h"
#include "game/store/StoreItemScenes.h"

namespace Vorn
{

namespace
{

// Kept for the whole run: the interval before the keeper's next pose.
float gNextKeeperPoseInterval = 0;

// The folder that FillNumberedNames probes for keeper pictures.
constexpr const char* kTableKeeperFolder = "images/store/persons/morvin_central_table/";
// A keeper picture list ends at its first missing number, and at this length.
constexpr int kMaxKeeperPoses = 32;

void FillNumberedNames(const char* theFormat, std::vector<std::string>& theNames)
{
    // Numbers are tried from 1 upward, and the list stops at the first picture not found, or when
    // there is no application. If _1 and _2 exist but _3 is missing, only two names are kept even
    // when _4 exists. Names are appended, so the caller clears the list first.
    for (int i = 1; i <= kMaxKeeperPoses; i++)
    {
        std::string aName = FormatString(theFormat, i);
        if (gAppBase == nullptr || gAppBase->GetImage(kTableKeeperFolder + aName, false) == nullptr)
            break;
        theNames.push_back(aName);
    }
}

// The keeper inside an item scene is its first object whose name contains "morvin". The result is
// null when that scene was never loaded.
CDrawableObject* TableKeeper(const char* theTable) { return FindInItemScene(theTable, "morvin"); }

void ChangeTableKeeper(CDrawableObject* theKeeper, const std::string& theName)
{
    if (theKeeper != nullptr)
        theKeeper->ChangeImage(theName, true, false, true, 1.0f, true);
}

const std::vector<std::string> kGreetingNames = {"morvin_1", "morvin_2"};
const std::vector<std::string> kStandingNames = {"morvin_stay_1", "morvin_stay_2", "morvin_stay_3"};

} // namespace

// Set once when the guide appears, so the talking pose is applied on that frame alone, not every
// frame. It is cleared whenever the guide is gone.
bool gKeeperTalkPose = false;

void ResetKeeperPoses()
{
    // An interval of 0 makes the first StepStandingKeeper of a new application change the pose at
    // once.
    gNextKeeperPoseInterval = 0;
    gKeeperTalkPose = false;
}

std::string DrawOtherName(const std::vector<std::string>& theNames, const std::string& theCurrent)
{
    // An empty list returns the current name. A one-name list returns that name even when it
    // equals the current one. Otherwise names are drawn until one differs, with at most 1000
    // tries.
    if (theNames.empty())
        return theCurrent;
    std::string aName = theCurrent;
    for (int i = 0; i < 1000 && aName == theCurrent; i++)
    {
        aName = theNames[static_cast<size_t>(RandomInt(static_cast<uint32_t>(theNames.size())))];
        if (theNames.size() == 1)
            break;
    }
    return aName;
}

std::string DrawStandingKeeperPose(float theTime, const std::string& theCurrent)
{
    // For the first 10 seconds in the store the greeting names are used, and after that the
    // standing names.
    return DrawOtherName(theTime < 10 ? kGreetingNames : kStandingNames, theCurrent);
}

float DrawStandingKeeperInterval(float theTime) { return theTime > 10 ? 3 + RandomFloat(2) : 0.5f + RandomFloat(0.5f); }

void FillTableKeeperNames(std::vector<std::string>& theAlone, std::vector<std::string>& theCompany)
{
    theAlone.clear();
    theCompany.clear();
    FillNumberedNames("morvin_alone_%i", theAlone);
    FillNumberedNames("morvin_%i", theCompany);
}

void CTableKeeper::Update(const CBaseBoard& theBoard, bool theGuideShows)
{
    // The lists are filled lazily. While either list is empty nothing happens, and the next call
    // probes again.
    if (mAloneNames.empty())
        FillTableKeeperNames(mAloneNames, mCompanyNames);
    if (mAloneNames.empty() || mCompanyNames.empty())
        return;
    if (!theGuideShows)
        gKeeperTalkPose = false;
    else if (!gKeeperTalkPose)
    {
        // When the guide first shows, the timer restarts and the keeper in all three central-table
        // scenes takes the fixed pose morvin_alone_4.
        mTimer = 0;
        gKeeperTalkPose = true;
        for (const char* aTable : kCentralTableScenes)
            ChangeTableKeeper(TableKeeper(aTable), "morvin_alone_4");
    }
    bool aFree = gCentralTablePoint == nullptr || gCentralTablePoint->IsFree();
    // When the central-table point changes between free and taken, the timer jumps to the period,
    // so the pose changes on this same frame.
    if (aFree != mWasAlone)
        mTimer = mPeriod;
    mTimer += gFrameTime;
    if (mTimer < mPeriod)
        return;
    mTimer = 0;
    // Each new pose lasts 5 + RandomFloat(8) before the next one is chosen.
    mPeriod = 5 + RandomFloat(8);
    const char* aBought = nullptr;
    // The bought table is the first central-table name found as an object on the board. With none
    // bought, the pose is not chosen and mWasAlone stays as it was.
    for (const char* aTable : kCentralTableScenes)
        if (theBoard.FindObject(aTable) != nullptr)
        {
            aBought = aTable;
            break;
        }
    if (aBought == nullptr)
        return;
    CDrawableObject* aKeeper = TableKeeper(aBought);
    std::string aCurrent = aKeeper != nullptr ? aKeeper->GetName() : std::string();
    mWasAlone = aFree;
    std::string aName = DrawOtherName(aFree ? mAloneNames : mCompanyNames, aCurrent);
    ChangeTableKeeper(aKeeper, aName);
    // The chosen pose is copied to every variant's keeper, so a variant switched in later shows
    // the same pose.
    for (const char* aTable : kCentralTableScenes)
        ChangeTableKeeper(TableKeeper(aTable), aName);
}

void CStoreBoard::ChangeKeeperPose()
{
    if (mStoreKeeper == nullptr)
        return;
    mStoreKeeper->ChangeImage(DrawStandingKeeperPose(mTimeInStore, mStoreKeeper->GetName()), true, false, true, 1.0f,
                              true);
}

void StepStandingKeeper(CDrawableObject* theKeeper, float& theTimer, float& thePeriod, float theTime)
{
    if (theKeeper == nullptr)
        return;
    // The timer counts frame time. When it reaches the period, a new period is drawn, the timer
    // restarts and the pose changes.
    theTimer += gFrameTime;
    if (theTimer < thePeriod)
        return;
    thePeriod = DrawStandingKeeperInterval(theTime);
    theTimer = 0;
    theKeeper->ChangeImage(DrawStandingKeeperPose(theTime, theKeeper->GetName()), true, false, true, 1.0f, true);
}

void CStoreBoard::UpdateKeeperPose()
{
    // The interval is the run-wide gNextKeeperPoseInterval, shared by every store board, while the
    // timer belongs to this board.
    StepStandingKeeper(mStoreKeeper, mKeeperPoseTimer, gNextKeeperPoseInterval, mTimeInStore);
}

void CStoreBoard::UpdateKeeperAtTable() { mTableKeeper.Update(*this, mGuide != nullptr); }

void CStoreBoard::FillPersonPoints(float theDelay)
{
    int aWanted = CountWantedVisitors();
    if (mVisitorsShown >= aWanted)
        return;
    // One pick is made for each missing visitor. For example, with 3 wanted and 1 shown, two picks
    // are made. A pick that finds no point is not counted, so a later call tries again.
    for (int aMissing = aWanted - mVisitorsShown; aMissing > 0; aMissing--)
        if (CPersonPoint* aPoint = PickPersonPoint(false))
        {
            mVisitorsShown++;
            aPoint->Show(theDelay);
        }
}

void CStoreBoard::AddCoinFly()
{
    // Each coin fly counts one visitor as soon as it starts.
    gVisitorCount++;
    mCoinFlies.push_back(std::make_unique<CCoinFly>());
}

void CStoreBoard::UpdateCoinFlies()
{
    for (size_t i = 0; i < mCoinFlies.size();)
    {
        // A coin whose Step returns false is still flying. One that returns true is erased and
        // pays 1 into the current profile. The index is not advanced after an erase, because the
        // next coin has moved into slot i.
        if (!mCoinFlies[i]->Step())
        {
            i++;
            continue;
        }
        mCoinFlies.erase(mCoinFlies.begin() + static_cast<long>(i));
        if (gAppBase != nullptr)
            if (CPlayerProfile* aProfile = gAppBase->GetCurrentProfile())
                aProfile->AddMoney(1);
    }
}

void CStoreBoard::DrawCoinFlies(Graphics* g)
{
    for (auto& aCoin : mCoinFlies)
        aCoin->Draw(g);
}

} // namespace Vorn
