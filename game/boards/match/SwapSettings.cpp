// The swap cell manager's settings: the level file's "CellManagerSettings"
// element and its siblings "LevelGoals" and "AiSettings".
#include <cstdlib>

#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/XmlNode.h"
#include "game/boards/match/MatchXml.h"
#include "game/boards/match/SwapCellManager.h"

namespace Vorn
{

namespace
{

// A level's lists are bounded: more entries than these are not read (a grid
// has 64 slots; no level needs more kinds, goals or parts than this).
constexpr int kMaxListEntries = 256;
constexpr size_t kMaxCollectParts = 64;

void ReadFreeCells(const CXmlNode* theList, std::vector<CSwapFreeCell>& theCells)
{
    if (theList == nullptr)
        return;
    // The loop stops at the child count or at kMaxListEntries, whichever comes first. Children
    // past the 256th are dropped without notice.
    for (int i = 0; i < theList->GetChildCount() && i < kMaxListEntries; i++)
    {
        const CXmlNode* anEntry = theList->GetChildAt(i);
        CSwapFreeCell aCell;
        aCell.x = ReadXmlInt(*anEntry, "x", -1);
        aCell.y = ReadXmlInt(*anEntry, "y", -1);
        aCell.health = ReadXmlInt(*anEntry, "health", -1);
        // Each entry reads its column, row and health from "x", "y" and "health", and any that is
        // absent is read as -1.
        aCell.healthAlphas[aCell.health] = 1.0f;
        theCells.push_back(aCell);
    }
}

} // namespace

void CSwapCellManager::LoadSettings(const CXmlNode& theSettings)
{
    // Any non-zero integer counts as true, and a missing attribute counts as false.
    mNeedPearls = ReadXmlInt(theSettings, "need_pearls", 0) != 0;
    mNeedBlackPearls = ReadXmlInt(theSettings, "need_black_pearls", 0) != 0;
    // The move-up interval and mMoveUpTimeSet are touched only when the attribute exists. Without
    // it, both keep whatever they held before this call.
    if (theSettings.FindAttribute("collect_cell_move_up_time") != nullptr)
    {
        mMoveUpTimeSet = true;
        mMoveUpInterval = ReadXmlFloat(theSettings, "collect_cell_move_up_time", mMoveUpInterval);
        CPlayerProfile* aProfile = gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr;
        // Without a current profile the read value stands. A profile not in timed mode gets the
        // interval stretched by half: a read value of 10 becomes 15.
        if (aProfile != nullptr && !aProfile->mTimedMode)
            mMoveUpInterval *= 1.5f;
    }
    mCollectCellText = ReadXmlInt(theSettings, "collect_cell_text", mCollectCellText);

    // Both free-cell lists are optional, because ReadFreeCells returns at once for a null list.
    ReadFreeCells(theSettings.FindChild("FreeCells"), mFreeCells);
    ReadFreeCells(theSettings.FindChild("FreeCellsAfterCollectPart"), mFreeCellsAfterCollectPart);
    if (const CXmlNode* aConfigs = theSettings.FindChild("CellsConfigs"))
    {
        for (int i = 0; i < aConfigs->GetChildCount() && i < kMaxListEntries; i++)
        {
            const CXmlNode* anEntry = aConfigs->GetChildAt(i);
            // An entry without "prob" goes in with weight 0. EvenOutZeroWeights then runs over all
            // collected entries before any of them reach mCellWeights, so mCellWeights only ever
            // sees the evened-out values.
            AddCellTypeWeight(mCellWeightEntries, anEntry->GetValue("config"), ReadXmlFloat(*anEntry, "prob", 0));
        }
        EvenOutZeroWeights(mCellWeightEntries);
        for (const auto& anEntry : mCellWeightEntries)
            mCellWeights.Add(anEntry.first, anEntry.second);
    }
    if (const CXmlNode* aLimits = theSettings.FindChild("MaxEquals"))
        for (int i = 0; i < aLimits->GetAttributeCount() && i < kMaxListEntries; i++)
        {
            const CXmlAttribute* aLimit = aLimits->GetAttributeAt(i);
            // The key is a full cell path built from the attribute's name, and the value comes
            // from atoi on its text. For example, an attribute shell="3" sets
            // "data/cells/shell.xml" to 3, and a non-numeric value gives 0.
            mTypeLimits["data/cells/" + aLimit->mName + ".xml"] = std::atoi(aLimit->mValue.c_str());
        }
    for (const std::string& aPart : GetAttributeValues(theSettings.FindChild("CollectParts")))
        if (mCollectParts.size() < kMaxCollectParts)
            mCollectParts.push_back(BoundedCellText("data/cells/" + aPart + ".xml"));
    std::string aColumn, aRow;
    // The birth position changes only when the pair is read. Otherwise both coordinates keep their
    // earlier values.
    if (ReadXmlPair(theSettings, "collect_part_birth_pos", aColumn, aRow))
    {
        mCollectPartBirthX = std::atoi(aColumn.c_str());
        mCollectPartBirthY = std::atoi(aRow.c_str());
    }

    // "LevelGoals" and "AiSettings" are siblings of the settings element, so they are found
    // through its parent. A parentless element loads only the settings above.
    const CXmlNode* aRoot = theSettings.mParent;
    if (aRoot == nullptr)
        return;
    if (const CXmlNode* aGoals = aRoot->FindChild("LevelGoals"))
        for (int i = 0; i < aGoals->GetChildCount() && i < kMaxListEntries; i++)
        {
            const CXmlNode* anEntry = aGoals->GetChildAt(i);
            // A goal without "count" is skipped completely, so it gets neither a need nor a place
            // in mGoalOrder.
            if (anEntry->FindAttribute("count") == nullptr)
                continue;
            std::string aName = anEntry->GetValue("name");
            mPlayerNeed[aName] = ReadXmlInt(*anEntry, "count", 0);
            // A new name takes the next place among the counters; a repeated
            // one the number of names read so far.
            int anOrder = static_cast<int>(mGoalOrder.size());
            mGoalOrder[aName] = anOrder;
        }
    if (const CXmlNode* anAi = aRoot->FindChild("AiSettings"))
    {
        // The presence of "AiSettings" alone turns competition on. Each coefficient missing from
        // it keeps its current value.
        mCompetition = true;
        mAiTurn = ReadXmlInt(*anAi, "first_turn_by_ai", 0) != 0;
        mSeeCoeff = ReadXmlFloat(*anAi, "see_coeff", mSeeCoeff);
        mUseNetCoeff = ReadXmlFloat(*anAi, "use_net_coeff", mUseNetCoeff);
        mUseMixCoeff = ReadXmlFloat(*anAi, "use_mix_coeff", mUseMixCoeff);
        mSeeFourCoeff = ReadXmlFloat(*anAi, "see_four_coeff", mSeeFourCoeff);
    }
}

} // namespace Vorn
