// The player profile: its operations and its "user" element of the profile file.
#include "game/app/PlayerProfile.h"

#include <cstdlib>

#include "framework/core/Common.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/UserManager.h"
#include "game/app/XmlNode.h"

namespace Vorn
{

namespace
{

// Keeps one player's state in memory and maps it to and from a "user" XML element. The reading
// methods look up purchases, parts, fishes, flags and hidden-object boards; each changing method
// updates its field and then calls Save, which hands off to the owning user manager when there is
// one. ReadXml lays attributes over the current values, which stay as defaults when an attribute
// is missing, and WriteXml writes everything back, with lists as numbered attributes. The letter
// text id and the cups live in the flag map rather than in fields of their own.
std::string IntText(int theValue) { return FormatString("%i", theValue); }
// %f writes six decimals, so a float is stored as text such as 100.000000.
std::string FloatText(float theValue) { return FormatString("%f", static_cast<double>(theValue)); }

// Orders the cup names for AwardCup: present 0, bronze 1, silver 2, gold 3; any other text, the
// empty string included, gives -1.
int CupRank(const std::string& theCup)
{
    if (theCup == "present")
        return 0;
    if (theCup == "bronze")
        return 1;
    if (theCup == "silver")
        return 2;
    if (theCup == "gold")
        return 3;
    return -1;
}

// Writes the values as attributes of a new child element, each named by theItemFormat with its
// index from 0: with "part_%i", three parts become part_0, part_1 and part_2.
void WriteList(CXmlNode& theParent, const char* theName, const char* theItemFormat,
               const std::vector<std::string>& theValues)
{
    CXmlNode* aNode = theParent.AddChild(theName);
    for (size_t i = 0; i < theValues.size(); i++)
        aNode->AddAttribute(FormatString(theItemFormat, static_cast<int>(i)), theValues[i]);
}

// ReadXml passes each field's current value as theDefault, so these readers keep it when the file
// has nothing better.
int ReadInt(const CXmlNode& theNode, const char* theName, int theDefault)
{
    return GetXmlInt(theNode, theName, theDefault);
}

float ReadFloat(const CXmlNode& theNode, const char* theName, float theDefault)
{
    return GetXmlFloat(theNode, theName, theDefault);
}

} // namespace

// Each character becomes its 16-bit unit in decimal plus a space: L"Ab" becomes "65 98 ". A wider
// character keeps only its low 16 bits.
std::string NameToSymbols(const std::wstring& theName)
{
    std::string aSymbols;
    for (wchar_t c : theName)
        aSymbols += FormatString("%i ", static_cast<int>(static_cast<uint16_t>(c)));
    return aSymbols;
}

// Reverses NameToSymbols: splits on spaces and turns each number back into one character; an item
// that does not parse is skipped rather than ending the name.
std::wstring SymbolsToName(const std::string& theSymbols)
{
    std::vector<std::string> anItems;
    SplitOnSpaces(theSymbols, anItems);
    std::wstring aName;
    for (const std::string& anItem : anItems)
    {
        int aUnit = 0;
        if (ParseXmlInt(anItem, aUnit))
            aName += static_cast<wchar_t>(static_cast<uint16_t>(aUnit));
    }
    return aName;
}

// A new profile starts with the configured new-player money both as money and as draw money, and
// with an empty tutorial state that mTutorial owns for the profile's life.
CPlayerProfile::CPlayerProfile(CUserManager* theOwner)
    : mMoney(gGameSettings.mNewPlayerMoney), mDrawMoney(gGameSettings.mNewPlayerMoney),
      mTutorial(std::make_unique<CTutorialBoardInfo>()), mOwner(theOwner)
{
}

// Without an owner the changes stay in memory only.
void CPlayerProfile::Save()
{
    if (mOwner != nullptr)
        mOwner->Save();
}

std::string CPlayerProfile::GetFlag(const std::string& theKey) const
{
    auto it = mFlags.find(theKey);
    return it != mFlags.end() ? it->second : std::string();
}

// An empty or unparsable flag gives -1, which is also what ClearLetterTextId leads to, since it
// stores the empty string.
int CPlayerProfile::GetLetterTextId() const
{
    std::string aValue = GetFlag("letter_text_id");
    int anId = -1;
    return !aValue.empty() && ParseXmlInt(aValue, anId) ? anId : -1;
}

std::string CPlayerProfile::GetCup(const std::string& theCompetition) const { return GetFlag("cup_" + theCompetition); }

bool CPlayerProfile::HasPurchase(const std::string& theName) const
{
    for (const auto& aRecord : mPurchases)
        if (aRecord->mName == theName)
            return true;
    return false;
}

// Scans linearly and reports the first record with this name; a name never bought gives -1, as in
// GetPurchaseMaxCost.
int CPlayerProfile::GetPurchaseGroup(const std::string& theName) const
{
    for (const auto& aRecord : mPurchases)
        if (aRecord->mName == theName)
            return aRecord->mGroup;
    return -1;
}

int CPlayerProfile::GetPurchaseMaxCost(const std::string& theName) const
{
    for (const auto& aRecord : mPurchases)
        if (aRecord->mName == theName)
            return aRecord->mMaximalCost;
    return -1;
}

// The sum of each record's highest recorded cost, not of every amount paid.
int CPlayerProfile::GetTotalPurchaseCost() const
{
    int aTotal = 0;
    for (const auto& aRecord : mPurchases)
        aTotal += aRecord->mMaximalCost;
    return aTotal;
}

bool CPlayerProfile::HasCollectedPart(const std::string& theName) const
{
    return IndexOfString(mCollectedParts, theName) >= 0;
}

// Names are compared in lower case, as AddAddedFish stores them, so "Cod" and "cod" are the same
// fish.
bool CPlayerProfile::HasAddedFish(const std::string& theName) const
{
    return mAddedFishes.count(StringToLower(theName)) != 0;
}

// Paths are matched with PathsEqual rather than by the map's key, so every board is scanned and
// the first match wins.
CHoBoardInfo* CPlayerProfile::FindHoBoardInfo(const std::string& theScenePath) const
{
    for (const auto& [aPath, anInfo] : mHoBoards)
        if (PathsEqual(aPath, theScenePath))
            return anInfo.get();
    return nullptr;
}

void CPlayerProfile::SetRelaxMode(bool theRelax)
{
    // Relax mode is stored inverted, as mTimedMode.
    mTimedMode = !theRelax;
    Save();
}

void CPlayerProfile::IncrementLevel()
{
    mLevel++;
    Save();
}

void CPlayerProfile::AddMoney(int theAmount)
{
    mMoney += theAmount;
    Save();
}

void CPlayerProfile::SpendMoney(int theAmount)
{
    // There is no floor at zero: spending more than the money leaves it negative.
    mMoney -= theAmount;
    Save();
}

void CPlayerProfile::SetMaxNetStep(int theStep)
{
    mMaxNetStep = theStep;
    Save();
}

void CPlayerProfile::SetMaxFrozeTimeStep(int theStep)
{
    mMaxFrozeTimeStep = theStep;
    Save();
}

void CPlayerProfile::SetMaxMixCellsStep(int theStep)
{
    mMaxMixCellsStep = theStep;
    Save();
}

void CPlayerProfile::SetFlag(const std::string& theKey, const std::string& theValue)
{
    mFlags[theKey] = theValue;
    Save();
}

void CPlayerProfile::RemoveFlag(const std::string& theKey)
{
    mFlags.erase(theKey);
    Save();
}

void CPlayerProfile::SetLetterTextId(int theId) { SetFlag("letter_text_id", IntText(theId)); }

void CPlayerProfile::ClearLetterTextId() { SetFlag("letter_text_id", ""); }

// Replaces the stored cup only with a better one: with nothing stored any cup is taken, otherwise
// the new rank must be higher. With silver stored, bronze changes nothing and gold replaces it; a
// stored name outside the four is never replaced. Both branches end in Save, SetFlag saving on its
// own.
void CPlayerProfile::AwardCup(const std::string& theCompetition, const std::string& theCup)
{
    std::string aPresent = GetCup(theCompetition);
    int aPresentRank = CupRank(aPresent);
    int aNewRank = CupRank(theCup);
    bool aBetter = aPresent.empty() || (aPresentRank >= 0 && aNewRank > aPresentRank);
    if (aBetter)
        SetFlag("cup_" + theCompetition, theCup);
    else
        Save();
}

// Updates the record with this name or appends a new one. The group is always overwritten but the
// cost only grows: with 50 recorded, a cost of 30 keeps 50 and a cost of 80 makes it 80. A new
// record takes theCost as it is.
void CPlayerProfile::SetPurchase(const std::string& theName, int theGroup, int theCost)
{
    bool aFound = false;
    for (const auto& aRecord : mPurchases)
        if (aRecord->mName == theName)
        {
            aRecord->mGroup = theGroup;
            if (theCost > aRecord->mMaximalCost)
                aRecord->mMaximalCost = theCost;
            aFound = true;
            break;
        }
    if (!aFound)
        mPurchases.push_back(std::make_unique<CPurchaseRecord>(CPurchaseRecord{theName, theGroup, theCost}));
    Save();
}

void CPlayerProfile::AddCollectedPart(const std::string& theName)
{
    // A repeated name is ignored, so each part appears once, in the order first collected.
    if (!HasCollectedPart(theName))
        mCollectedParts.push_back(theName);
    Save();
}

void CPlayerProfile::RemoveCollectedPart(const std::string& theName)
{
    // Removes only the first match, and saves even when nothing was found.
    int anIndex = IndexOfString(mCollectedParts, theName);
    if (anIndex >= 0)
        mCollectedParts.erase(mCollectedParts.begin() + anIndex);
    Save();
}

void CPlayerProfile::ClearCollectedParts()
{
    mCollectedParts.clear();
    Save();
}

void CPlayerProfile::AddAddedFish(const std::string& theName)
{
    mAddedFishes.insert(StringToLower(theName));
    Save();
}

void CPlayerProfile::SetHoBoardInfo(const CHoBoardInfo& theInfo)
{
    // Keyed by the info's own mXml; an entry with exactly that key is replaced by a fresh copy.
    mHoBoards[theInfo.mXml] = std::make_unique<CHoBoardInfo>(theInfo);
    Save();
}

void CPlayerProfile::RemoveHoBoardInfo(const std::string& theScenePath)
{
    for (auto it = mHoBoards.begin(); it != mHoBoards.end(); ++it)
        if (PathsEqual(it->first, theScenePath))
        {
            // Erasing invalidates the iterator, so the loop must stop right after the first
            // matching path.
            mHoBoards.erase(it);
            break;
        }
    Save();
}

void CPlayerProfile::SetTutorialInfo(const CTutorialBoardInfo& theInfo)
{
    *mTutorial = theInfo;
    Save();
}

void CPlayerProfile::ReadXml(const CXmlNode& theNode)
{
    // The name changes only when the attribute is present; otherwise the current name stays.
    if (CXmlAttribute* aSymbols = theNode.FindAttribute("name_symbols"))
        mName = SymbolsToName(aSymbols->mValue);
    mMoney = ReadInt(theNode, "money", mMoney);
    mDrawMoney = ReadInt(theNode, "draw_money", mDrawMoney);
    mLevel = ReadInt(theNode, "level", mLevel);
    mMaxNetStep = ReadInt(theNode, "max_net_step", mMaxNetStep);
    mMaxFrozeTimeStep = ReadInt(theNode, "max_froze_time_step", mMaxFrozeTimeStep);
    mMaxMixCellsStep = ReadInt(theNode, "max_mix_cells_step", mMaxMixCellsStep);
    mTimedMode = ReadInt(theNode, "timed_mode", mTimedMode ? 1 : 0) != 0;

    for (const std::string& aPart : GetAttributeValues(theNode.FindChild("collected_parts")))
        mCollectedParts.push_back(aPart);

    // Each flag child gives one name and value; a later child with the same name overwrites the
    // earlier one.
    if (const CXmlNode* aFlags = theNode.FindChild("flags"))
        for (int i = 0; i < aFlags->GetChildCount(); i++)
        {
            const CXmlNode& aFlag = *aFlags->GetChildAt(i);
            mFlags[aFlag.GetValue("name")] = aFlag.GetValue("value");
        }

    if (const CXmlNode* aPurchases = theNode.FindChild("purchases"))
        for (int i = 0; i < aPurchases->GetChildCount(); i++)
        {
            const CXmlNode& aNode = *aPurchases->GetChildAt(i);
            auto aRecord = std::make_unique<CPurchaseRecord>();
            aRecord->mName = aNode.GetValue("name");
            // A purchase without a group attribute counts as group 1.
            aRecord->mGroup = ReadInt(aNode, "group", 1);
            int aCost = 0;
            // A stored maximal cost is used as it is; without one, the cost comes from the store
            // group, group 2 taking the second item's cost. A group outside 1 to the item count,
            // an unknown purchase name or a cost that does not parse leaves the cost at 0.
            if (CXmlAttribute* aCostText = aNode.FindAttribute("maximal_cost"))
            {
                if (ParseXmlInt(aCostText->mValue, aCost))
                    aRecord->mMaximalCost = aCost;
            }
            else if (const CPurchaseGroup* aGroup = FindPurchaseGroup(aRecord->mName))
            {
                if (aRecord->mGroup >= 1 && static_cast<size_t>(aRecord->mGroup) <= aGroup->mItems.size())
                    aRecord->mMaximalCost = aGroup->mItems[static_cast<size_t>(aRecord->mGroup - 1)].mCost;
            }
            mPurchases.push_back(std::move(aRecord));
        }

    for (const std::string& aFish : GetAttributeValues(theNode.FindChild("added_fishes")))
        mAddedFishes.insert(aFish);

    if (const CXmlNode* aBoards = theNode.FindChild("ho_boards_info"))
        for (int i = 0; i < aBoards->GetChildCount(); i++)
        {
            const CXmlNode& aNode = *aBoards->GetChildAt(i);
            // Each board starts from a fresh CHoBoardInfo, so a missing attribute takes the
            // struct's default, such as oxygen 100.
            auto anInfo = std::make_unique<CHoBoardInfo>();
            anInfo->mOxygen = ReadFloat(aNode, "oxygen", anInfo->mOxygen);
            anInfo->mPlayTime = ReadFloat(aNode, "play_time", anInfo->mPlayTime);
            anInfo->mTimeFromUseHint = ReadFloat(aNode, "time_from_use_hint", anInfo->mTimeFromUseHint);
            anInfo->mCollectedMoney = ReadInt(aNode, "collected_money", anInfo->mCollectedMoney);
            anInfo->mXml = aNode.GetValue("xml");
            anInfo->mCollectedNames = GetAttributeValues(aNode.FindChild("collected_names"));
            anInfo->mEnabledZoneNames = GetAttributeValues(aNode.FindChild("enabled_tz_names"));
            anInfo->mDisabledZoneNames = GetAttributeValues(aNode.FindChild("disabled_tz_names"));
            anInfo->mOpenedObjectNames = GetAttributeValues(aNode.FindChild("opened_object_names"));
            // Coin ids are stored as text; ids that do not parse as integers are dropped.
            for (const std::string& anId : GetAttributeValues(aNode.FindChild("collected_coins_id")))
            {
                int aCoin = 0;
                if (ParseXmlInt(anId, aCoin))
                    anInfo->mCollectedCoinIds.push_back(aCoin);
            }
            std::string aKey = anInfo->mXml;
            // Boards are keyed by their xml attribute; a later board with the same text replaces
            // an earlier one.
            mHoBoards[aKey] = std::move(anInfo);
        }

    // The tutorial state is updated in place, so the pointer GetTutorialInfo hands out stays
    // valid.
    if (const CXmlNode* aTutorial = theNode.FindChild("tutorial_board_info"))
    {
        mTutorial->mPhraseNumber = ReadInt(*aTutorial, "phrase_number", mTutorial->mPhraseNumber);
        mTutorial->mArrowName = aTutorial->GetValue("arrow_name", mTutorial->mArrowName);
        // The arrow position must be exactly two numbers separated by spaces; any other count, or
        // a number that does not parse, leaves both coordinates unchanged.
        if (CXmlAttribute* aPos = aTutorial->FindAttribute("arrow_pos"))
        {
            std::vector<std::string> anItems;
            SplitOnSpaces(aPos->mValue, anItems);
            float anX = 0, aY = 0;
            if (anItems.size() == 2 && ParseXmlFloat(anItems[0], anX) && ParseXmlFloat(anItems[1], aY))
            {
                mTutorial->mArrowX = anX;
                mTutorial->mArrowY = aY;
            }
        }
        for (const std::string& aName : GetAttributeValues(aTutorial->FindChild("disabled_names")))
            mTutorial->mDisabledNames.push_back(aName);
    }
}

// Writes the fields as attributes and each collection as a child element under the names ReadXml
// looks for, so a name changed here must change there too or saved profiles lose that value.
void CPlayerProfile::WriteXml(CXmlNode& theNode) const
{
    theNode.AddAttribute("timed_mode", IntText(mTimedMode ? 1 : 0));
    theNode.AddAttribute("money", IntText(mMoney));
    theNode.AddAttribute("draw_money", IntText(mDrawMoney));
    theNode.AddAttribute("level", IntText(mLevel));
    theNode.AddAttribute("max_net_step", IntText(mMaxNetStep));
    theNode.AddAttribute("max_froze_time_step", IntText(mMaxFrozeTimeStep));
    theNode.AddAttribute("max_mix_cells_step", IntText(mMaxMixCellsStep));
    theNode.AddAttribute("name_symbols", NameToSymbols(mName));

    CXmlNode* aPurchases = theNode.AddChild("purchases");
    for (const auto& aRecord : mPurchases)
    {
        CXmlNode* aNode = aPurchases->AddChild("purchase");
        aNode->AddAttribute("name", aRecord->mName);
        aNode->AddAttribute("group", IntText(aRecord->mGroup));
        // maximal_cost is always written, so reading it back never needs the store-group look-up.
        aNode->AddAttribute("maximal_cost", IntText(aRecord->mMaximalCost));
    }
    WriteList(theNode, "collected_parts", "part_%i", mCollectedParts);
    CXmlNode* aFlags = theNode.AddChild("flags");
    for (const auto& [aKey, aValue] : mFlags)
    {
        CXmlNode* aFlag = aFlags->AddChild("flag");
        aFlag->AddAttribute("name", aKey);
        aFlag->AddAttribute("value", aValue);
    }
    // The set is copied into a vector to reuse WriteList; the fishes come out in sorted order.
    WriteList(theNode, "added_fishes", "added_fishes_%i",
              std::vector<std::string>(mAddedFishes.begin(), mAddedFishes.end()));

    CXmlNode* aBoards = theNode.AddChild("ho_boards_info");
    for (const auto& [aPath, anInfo] : mHoBoards)
    {
        CXmlNode* aNode = aBoards->AddChild("board_info");
        aNode->AddAttribute("oxygen", FloatText(anInfo->mOxygen));
        aNode->AddAttribute("collected_money", IntText(anInfo->mCollectedMoney));
        aNode->AddAttribute("play_time", FloatText(anInfo->mPlayTime));
        aNode->AddAttribute("time_from_use_hint", FloatText(anInfo->mTimeFromUseHint));
        aNode->AddAttribute("xml", anInfo->mXml);
        WriteList(*aNode, "collected_names", "collected_name_%i", anInfo->mCollectedNames);
        WriteList(*aNode, "enabled_tz_names", "zone_name_%i", anInfo->mEnabledZoneNames);
        WriteList(*aNode, "disabled_tz_names", "zone_name_%i", anInfo->mDisabledZoneNames);
        WriteList(*aNode, "opened_object_names", "zone_name_%i", anInfo->mOpenedObjectNames);
        std::vector<std::string> aCoins;
        // Coin ids are turned into text for WriteList and parsed back into integers by ReadXml.
        for (int32_t anId : anInfo->mCollectedCoinIds)
            aCoins.push_back(IntText(anId));
        WriteList(*aNode, "collected_coins_id", "coin_id_%i", aCoins);
    }

    CXmlNode* aTutorial = theNode.AddChild("tutorial_board_info");
    aTutorial->AddAttribute("phrase_number", IntText(mTutorial->mPhraseNumber));
    // Two %f numbers with one space between, the form ReadXml splits back into exactly two items.
    aTutorial->AddAttribute("arrow_pos", FormatString("%f %f", static_cast<double>(mTutorial->mArrowX),
                                                      static_cast<double>(mTutorial->mArrowY)));
    aTutorial->AddAttribute("arrow_name", mTutorial->mArrowName);
    WriteList(*aTutorial, "disabled_names", "name_%i", mTutorial->mDisabledNames);
}

} // namespace Vorn
