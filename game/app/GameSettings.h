#pragma once
// The game's tuning values, level order, store purchase groups and new-cell
// help texts, read once at start-up from "data/gamesettings.xml". Every value
// keeps its compiled-in default when the file, element or attribute is
// missing or malformed.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Vorn
{

class ButtonWidget;
class CGameTexts;
class CXmlNode;

struct GameSettings
{
    int mOptionsCheckersShiftX = 0;
    bool mDisableEffectInHoStats = false;
    int mModesDescTextWidth = 0;
    float mModesDescTextScale = 1.0f;
    float mDeleteUserDialogButtonsTextScale = 1.0f;
    float mRelaxMoneyCoeff = 0.8f;
    int mLowFpsLimit = 30;
    int mNewPlayerMoney = 250;
    int mEndSurveyLevel = -1;
    float mMiniGameSkipTime = 120;
    float mSwapCellMoveSpeed = 2.5f;
    float mMoveUpMoveSpeed = 1.0f;
    float mDropCellMoveSpeed = 4.0f;
    float mShowHelpWaitTime = 5.0f;
    float mHintButtonChargeTime = 10.0f;
    float mAiTimeBeforeSelect = 1.0f;
    float mAiTimeBeforeSwap = 2.5f;
    bool mLoadAllResources = true;
    int mNetFourSteps[4] = {3, 6, 12, 20};
    int mFrozeTimeFourSteps[4] = {2, 4, 6, 8};
    int mFrozeTimeValueSteps[4] = {10, 20, 30, 60};
    int mMixCellsFourSteps[4] = {2, 4, 6, 8};
    int mMixCellsValueSteps[4] = {16, 32, 48, 64};
    int mCupMoneys[3] = {3000, 6000, 9000};
};

// One variant of a purchase group, referred to by its position from 1.
struct CPurchaseItem
{
    std::string mName;
    std::wstring mHeaderText;
    std::wstring mDescText;
    int32_t mCost = 100;
};

struct CPurchaseGroup
{
    std::string mName;
    std::wstring mHeaderText;
    std::wstring mDescText;
    float mButtonsPos[2] = {15, 15};
    bool mVerticalOrientation = false;
    std::vector<CPurchaseItem> mItems;
    int32_t mSmallestCost = 10000000;
    int32_t mLargestCost = 0;
    // The button the store opened the group's variants from; set only in the
    // store's own copy.
    ButtonWidget* mAnchorButton = nullptr;

    void Assign(const CPurchaseGroup& theGroup) { *this = theGroup; }
};

struct CNewCellHelp
{
    std::string mName;
    int mTextId = 0;
};

extern GameSettings gGameSettings;
extern std::vector<std::string> gLevels;
extern std::vector<std::string> gAfterGameLevels;
extern std::map<std::string, CPurchaseGroup> gPurchaseGroups;
extern std::vector<std::string> gPurchaseGroupNames;
extern std::map<std::string, CNewCellHelp> gNewCellsHelp;

// Reads the settings from a parsed file into the globals above; purchase
// texts are looked up in theTexts at once.
void ReadGameSettings(const CXmlNode& theRoot, const CGameTexts& theTexts);
// Loads and reads the file; false (every default kept) when it gives no tree.
bool LoadGameSettingsFile(const std::string& thePath, const CGameTexts& theTexts);
// Back to the defaults and empty lists.
void ResetGameSettings();

// The reader of the "person_points" element, kept by the store's visitor
// points: called by ReadGameSettings with the element (null when the file has
// none) and by ResetGameSettings with null, so the points always follow the
// settings last read.
using PersonPointsReader = std::function<void(const CXmlNode* theElement)>;
void SetPersonPointsReader(PersonPointsReader theReader);

// The purchase group of that exact name, or null.
const CPurchaseGroup* FindPurchaseGroup(const std::string& theName);

} // namespace Vorn
