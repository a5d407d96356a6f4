// Reading "data/gamesettings.xml" into the settings globals.
#include "game/app/GameSettings.h"

#include <cstdlib>

#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"

namespace Vorn
{

namespace
{

// A space-separated list used only when it has exactly theCount items.
template <size_t N>
void ReadIntList(const CXmlNode& theNode, const char* theName, int (&theValues)[N])
{
    // The item count must equal the array size N. "3 6 12 20" fills a four-value array, while "3 6
    // 12", or text with a leading space that adds an empty first item, leaves the whole array
    // unchanged. A non-numeric item reads as 0.
    CXmlAttribute* anAttribute = theNode.FindAttribute(theName);
    if (anAttribute == nullptr)
        return;
    std::vector<std::string> anItems;
    SplitOnSpaces(anAttribute->mValue, anItems);
    if (anItems.size() != N)
        return;
    for (size_t i = 0; i < N; i++)
        theValues[i] = std::atoi(anItems[i].c_str());
}

void ReadInt(const CXmlNode& theNode, const char* theName, int& theValue)
{
    // The current value is handed in as the default, so a missing attribute leaves the compiled-in
    // value. ReadFloat works the same way.
    theValue = GetXmlInt(theNode, theName, theValue);
}

void ReadFloat(const CXmlNode& theNode, const char* theName, float& theValue)
{
    theValue = GetXmlFloat(theNode, theName, theValue);
}

void ReadFlag(const CXmlNode& theNode, const char* theName, bool& theValue)
{
    // Any non-zero integer is true. Words such as "true" read as 0 and give false.
    if (CXmlAttribute* anAttribute = theNode.FindAttribute(theName))
        theValue = std::atoi(anAttribute->mValue.c_str()) != 0;
}

// The attribute holds a numeric text id. A missing attribute or an unknown id gives an empty text.
std::wstring TextOf(const CXmlNode& theNode, const char* theName, const CGameTexts& theTexts)
{
    CXmlAttribute* anAttribute = theNode.FindAttribute(theName);
    return anAttribute != nullptr ? theTexts.Get(std::atoi(anAttribute->mValue.c_str())) : std::wstring();
}

void ReadAttributeValues(const CXmlNode* theNode, std::vector<std::string>& theList)
{
    std::vector<std::string> aValues = GetAttributeValues(theNode);
    // Appends without clearing, so reading twice without ResetGameSettings repeats the levels.
    theList.insert(theList.end(), aValues.begin(), aValues.end());
}

CPurchaseGroup ReadPurchaseGroup(const CXmlNode& theNode, const CGameTexts& theTexts)
{
    CPurchaseGroup aGroup;
    aGroup.mName = theNode.mName;
    aGroup.mHeaderText = TextOf(theNode, "header_text", theTexts);
    aGroup.mDescText = TextOf(theNode, "desc_text", theTexts);
    if (CXmlAttribute* aPos = theNode.FindAttribute("buttons_pos"))
    {
        std::vector<std::string> anItems;
        SplitOnSpaces(aPos->mValue, anItems);
        // Both positions are used only when there are exactly two items; otherwise the {15, 15}
        // default stays.
        if (anItems.size() == 2)
            for (int i = 0; i < 2; i++)
                aGroup.mButtonsPos[i] = static_cast<float>(std::atof(anItems[i].c_str()));
    }
    ReadFlag(theNode, "vertical_orientation", aGroup.mVerticalOrientation);
    // Every child is taken as an item whatever its element name, in file order. The store refers
    // to items by that order, counted from 1.
    for (int i = 0; i < theNode.GetChildCount(); i++)
    {
        const CXmlNode& anItemNode = *theNode.GetChildAt(i);
        CPurchaseItem anItem;
        anItem.mHeaderText = TextOf(anItemNode, "header_text", theTexts);
        anItem.mDescText = TextOf(anItemNode, "desc_text", theTexts);
        if (CXmlAttribute* aCost = anItemNode.FindAttribute("cost"))
            anItem.mCost = std::atoi(aCost->mValue.c_str());
        // Every item counts, also one that keeps the default cost: the store
        // charges a variant switch as the largest minus the smallest cost,
        // which must never come out negative.
        aGroup.mSmallestCost = std::min(aGroup.mSmallestCost, anItem.mCost);
        // Costs 50 and a missing cost (default 100) give a smallest cost of 50 and a largest of
        // 100.
        aGroup.mLargestCost = std::max(aGroup.mLargestCost, anItem.mCost);
        aGroup.mItems.push_back(anItem);
    }
    return aGroup;
}

PersonPointsReader& GetPersonPointsReader()
{
    // The function-local static exists on first use, so a reader can be set before or after any
    // settings are read.
    static PersonPointsReader aReader;
    return aReader;
}

} // namespace

void SetPersonPointsReader(PersonPointsReader theReader) { GetPersonPointsReader() = std::move(theReader); }

void ReadGameSettings(const CXmlNode& theRoot, const CGameTexts& theTexts)
{
    GameSettings& s = gGameSettings;
    ReadInt(theRoot, "options_checkers_shift_x", s.mOptionsCheckersShiftX);
    ReadFlag(theRoot, "disable_effect_in_ho_stats", s.mDisableEffectInHoStats);
    ReadInt(theRoot, "modes_desc_text_width", s.mModesDescTextWidth);
    ReadFloat(theRoot, "modes_desc_text_scale", s.mModesDescTextScale);
    ReadFloat(theRoot, "delete_user_dialog_buttons_text_scale", s.mDeleteUserDialogButtonsTextScale);
    ReadFloat(theRoot, "relax_money_coeff", s.mRelaxMoneyCoeff);
    ReadInt(theRoot, "low_fps_limit", s.mLowFpsLimit);
    ReadInt(theRoot, "new_payer_money", s.mNewPlayerMoney);
    ReadInt(theRoot, "end_survey_level", s.mEndSurveyLevel);
    if (CXmlAttribute* aSkip = theRoot.FindAttribute("mini_game_skip_time"))
        s.mMiniGameSkipTime = static_cast<float>(std::atoi(aSkip->mValue.c_str()));
    ReadFloat(theRoot, "swap_cell_move_speed", s.mSwapCellMoveSpeed);
    ReadFloat(theRoot, "move_up_move_speed", s.mMoveUpMoveSpeed);
    ReadFloat(theRoot, "drop_cell_move_speed", s.mDropCellMoveSpeed);
    ReadFloat(theRoot, "show_help_wait_time", s.mShowHelpWaitTime);
    ReadFloat(theRoot, "hint_button_charge_time", s.mHintButtonChargeTime);
    ReadFloat(theRoot, "ai_time_before_select", s.mAiTimeBeforeSelect);
    ReadFloat(theRoot, "ai_time_before_swap", s.mAiTimeBeforeSwap);
    ReadFlag(theRoot, "load_all_resources", s.mLoadAllResources);
    ReadIntList(theRoot, "net_four_steps", s.mNetFourSteps);
    ReadIntList(theRoot, "froze_time_four_steps", s.mFrozeTimeFourSteps);
    ReadIntList(theRoot, "froze_time_value_steps", s.mFrozeTimeValueSteps);
    ReadIntList(theRoot, "mix_cells_four_steps", s.mMixCellsFourSteps);
    ReadIntList(theRoot, "mix_cells_value_steps", s.mMixCellsValueSteps);
    ReadIntList(theRoot, "cup_moneys", s.mCupMoneys);

    ReadAttributeValues(theRoot.FindChild("levels"), gLevels);
    ReadAttributeValues(theRoot.FindChild("after_game_levels"), gAfterGameLevels);
    if (const CXmlNode* aPurchases = theRoot.FindChild("all_purchases"))
        for (int i = 0; i < aPurchases->GetChildCount(); i++)
        {
            CPurchaseGroup aGroup = ReadPurchaseGroup(*aPurchases->GetChildAt(i), theTexts);
            // The names keep file order, which the map does not. A repeated group name is listed
            // twice while the map keeps only the later group.
            gPurchaseGroupNames.push_back(aGroup.mName);
            gPurchaseGroups[aGroup.mName] = std::move(aGroup);
        }
    // "person_points" are read by the store's visitor points.
    if (GetPersonPointsReader())
        GetPersonPointsReader()(theRoot.FindChild("person_points"));
    if (const CXmlNode* aHelp = theRoot.FindChild("new_cells_help"))
        for (int i = 0; i < aHelp->GetChildCount(); i++)
        {
            const CXmlNode& anEntry = *aHelp->GetChildAt(i);
            CNewCellHelp aCell;
            aCell.mName = anEntry.GetValue("name");
            // A missing "text" falls back to "0", giving text id 0.
            aCell.mTextId = std::atoi(anEntry.GetValue("text", "0").c_str());
            // A later entry with the same name replaces an earlier one.
            gNewCellsHelp[aCell.mName] = aCell;
        }
}

bool LoadGameSettingsFile(const std::string& thePath, const CGameTexts& theTexts)
{
    // When no tree comes back, nothing is changed: no global is touched and the reader is not
    // called.
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(thePath);
    if (!aRoot)
        return false;
    ReadGameSettings(*aRoot, theTexts);
    return true;
}

void ResetGameSettings()
{
    gGameSettings = GameSettings();
    gLevels.clear();
    gAfterGameLevels.clear();
    gPurchaseGroups.clear();
    gPurchaseGroupNames.clear();
    gNewCellsHelp.clear();
    // Null tells the visitor points to drop whatever they read from the last file.
    if (GetPersonPointsReader())
        GetPersonPointsReader()(nullptr);
}

const CPurchaseGroup* FindPurchaseGroup(const std::string& theName)
{
    auto it = gPurchaseGroups.find(theName);
    // The pointer refers into the map and stops being valid once ResetGameSettings clears it.
    return it != gPurchaseGroups.end() ? &it->second : nullptr;
}

} // namespace Vorn
