#pragma once
// One player's saved state: name, play mode, money, level, store purchases,
// the hidden-object inventory and scene states, the tutorial state, flags
// and bonus steps. Every changing operation ends by asking the owning user
// manager to rewrite the profile file.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vorn
{

class CUserManager;
class CXmlNode;

struct CPurchaseRecord
{
    std::string mName;
    int32_t mGroup = 1;      // the chosen variant, from 1
    int32_t mMaximalCost = 0;
};

struct CHoBoardInfo
{
    std::string mXml;
    float mOxygen = 100;
    float mPlayTime = 0;
    float mTimeFromUseHint = 0;
    int32_t mCollectedMoney = 0;
    std::vector<std::string> mCollectedNames;
    std::vector<std::string> mEnabledZoneNames;
    std::vector<std::string> mDisabledZoneNames;
    std::vector<int32_t> mCollectedCoinIds;
    std::vector<std::string> mOpenedObjectNames;
};

struct CTutorialBoardInfo
{
    std::vector<std::string> mDisabledNames;
    int32_t mPhraseNumber = 0;
    float mArrowX = -1;
    float mArrowY = -1;
    std::string mArrowName;
};

class CPlayerProfile
{
public:
    // Money and draw money come from the setting "new_payer_money".
    explicit CPlayerProfile(CUserManager* theOwner);
    CPlayerProfile(const CPlayerProfile&) = delete;
    CPlayerProfile& operator=(const CPlayerProfile&) = delete;

    // --- reading ------------------------------------------------------------
    std::string GetFlag(const std::string& theKey) const;
    int GetLetterTextId() const;
    std::string GetCup(const std::string& theCompetition) const;
    bool HasPurchase(const std::string& theName) const;
    int GetPurchaseGroup(const std::string& theName) const;
    int GetPurchaseMaxCost(const std::string& theName) const;
    int GetPurchaseCount() const { return static_cast<int>(mPurchases.size()); }
    int GetTotalPurchaseCost() const;
    const std::vector<std::unique_ptr<CPurchaseRecord>>& GetPurchases() const { return mPurchases; }
    bool HasCollectedPart(const std::string& theName) const;
    bool HasAddedFish(const std::string& theName) const;
    CHoBoardInfo* FindHoBoardInfo(const std::string& theScenePath) const;
    CTutorialBoardInfo* GetTutorialInfo() const { return mTutorial.get(); }
    std::string GetPendingDialog() const { return mPendingDialog; }
    const std::vector<std::string>& GetCollectedParts() const { return mCollectedParts; }
    const std::set<std::string>& GetAddedFishes() const { return mAddedFishes; }
    const std::map<std::string, std::string>& GetFlags() const { return mFlags; }

    // --- changing (each rewrites the profile file) ---------------------------
    void SetRelaxMode(bool theRelax);
    void IncrementLevel();
    void AddMoney(int theAmount);
    void SpendMoney(int theAmount);
    void SetMaxNetStep(int theStep);
    void SetMaxFrozeTimeStep(int theStep);
    void SetMaxMixCellsStep(int theStep);
    void SetFlag(const std::string& theKey, const std::string& theValue);
    void RemoveFlag(const std::string& theKey);
    void SetLetterTextId(int theId);
    void ClearLetterTextId();
    void AwardCup(const std::string& theCompetition, const std::string& theCup);
    void SetPurchase(const std::string& theName, int theGroup, int theCost);
    void AddCollectedPart(const std::string& theName);
    void RemoveCollectedPart(const std::string& theName);
    void ClearCollectedParts();
    void AddAddedFish(const std::string& theName);
    void SetHoBoardInfo(const CHoBoardInfo& theInfo);
    void RemoveHoBoardInfo(const std::string& theScenePath);
    void SetTutorialInfo(const CTutorialBoardInfo& theInfo);

    // Not saved.
    void SetPendingDialog(const std::string& thePath) { mPendingDialog = thePath; }

    // One "user" element of the profile file.
    void ReadXml(const CXmlNode& theNode);
    void WriteXml(CXmlNode& theNode) const;

    std::string mPendingDialog;
    bool mTimedMode = true;
    std::wstring mName = L"grimbly";
    int32_t mMoney;
    int32_t mDrawMoney;
    int32_t mLevel = 0;
    int32_t mMaxNetStep = 0;
    int32_t mMaxFrozeTimeStep = 0;
    int32_t mMaxMixCellsStep = 0;

private:
    void Save();

    std::vector<std::unique_ptr<CPurchaseRecord>> mPurchases;
    std::vector<std::string> mCollectedParts;
    std::set<std::string> mAddedFishes;
    std::map<std::string, std::string> mFlags;
    std::map<std::string, std::unique_ptr<CHoBoardInfo>> mHoBoards;
    std::unique_ptr<CTutorialBoardInfo> mTutorial;
    CUserManager* mOwner;
};

// A wide name as the profile file stores it: each UTF-16 unit in decimal
// followed by one space; and back.
std::string NameToSymbols(const std::wstring& theName);
std::wstring SymbolsToName(const std::string& theSymbols);

} // namespace Vorn
