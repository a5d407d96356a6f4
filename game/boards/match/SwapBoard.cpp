// The swap board's construction and its level file.
#include "game/boards/match/SwapBoard.h"

#include <cstdlib>

#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/XmlNode.h"
#include "game/boards/match/MatchXml.h"
#include "game/boards/match/SwapCellManager.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/FlyingSprites.h"
#include "framework/widgets/ButtonWidget.h"

namespace Vorn
{

namespace
{

// A missing attribute leaves theValue as it was, so the member keeps its default.
void ReadString(const CXmlNode& theNode, const char* theName, std::string& theValue)
{
    if (CXmlAttribute* anAttribute = theNode.FindAttribute(theName))
        theValue = anAttribute->mValue;
}

// Null when no application exists.
CPlayerProfile* CurrentProfile() { return gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr; }

} // namespace

CSwapBoard::CSwapBoard(const std::string& theLevelPath) : CBaseBoard(theLevelPath, true)
{
    // The level file is read first, so competition is known. Competition then disables the shark
    // even when the file's disable_shark would enable it.
    LoadLevelFile();
    bool aCompetition = mCellManager && mCellManager->IsCompetition();
    if (aCompetition)
        mSharkEnabled = false;
    static const char* kFreezeImages[3] = {"images/hud/freeze_time_01", "images/hud/freeze_time_02",
                                           "images/hud/freeze_time_03"};
    // Without the application, the freeze pictures, the shark picture, the music and the cursor
    // are all left untouched.
    if (gAppBase != nullptr)
    {
        for (int i = 0; i < 3; i++)
            mFreezeImages[i] = gAppBase->GetImage(kFreezeImages[i], true);
        gAppBase->PlaySceneMusic(aCompetition ? "competition_level" : "swap_level");
        gAppBase->SetCursor(0);
        mSharkImage = gAppBase->GetImage("images/cells/shark", true);
    }
    // Only the first swap level locks for the tutorial, compared as paths.
    mTutorialLock = PathsEqual(theLevelPath, kSwapFirstLevelPath);
}

CSwapBoard::~CSwapBoard()
{
    // The cell manager is released first, before the buttons, the interlude and the flights.
    mCellManager.reset();
    for (ButtonWidget* aButton : {mNetButton, mEyeButton, mMixButton, mFreezeButton, mMenuButton})
        delete aButton;
    mInterlude.reset();
    for (CBonusFly* aFly : mBonusFlights)
    {
        // Each flight is told to destroy itself before it is deleted.
        aFly->Destroy();
        delete aFly;
    }
    mBonusFlights.clear();
}

void CSwapBoard::LoadLevelFile()
{
    DebugPrint(L"Loading level %s\r\n", GetLevelPath().c_str());
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(GetLevelPath());
    // A missing or unreadable file leaves the board as constructed, with no cell manager and every
    // default in place.
    if (!aRoot)
        return;
    if (CXmlNode* aSettings = aRoot->FindChild("CellManagerSettings"); aSettings != nullptr && !LoadGivesWay())
    {
        // The reset destroys any old manager before the new one is built. No manager is built when
        // LoadGivesWay is true.
        mCellManager.reset();
        mCellManager = std::make_unique<CSwapCellManager>(*aSettings, this);
    }
    if (CXmlAttribute* aBefore = aRoot->FindAttribute("before_game_background"))
    {
        // The interlude is a separate board loaded from the attribute's path; its objects are
        // drawn without linear blending.
        mInterlude = std::make_unique<CBaseBoard>(aBefore->mValue, false);
        mInterlude->LoadObjects(aBefore->mValue);
        for (CDrawableObject* anObject : mInterlude->GetObjects())
            anObject->SetLinearBlend(false);
    }
    ReadString(*aRoot, "after_game_background", mAfterGameScene);
    // Any nonzero value disables the shark, and a missing attribute keeps it enabled.
    mSharkEnabled = ReadXmlInt(*aRoot, "disable_shark", 0) == 0;
    ReadString(*aRoot, "next_level_to_start", mNextLevel);
    ReadString(*aRoot, "chief_dialog_after_win", mChiefDialogAfterWin);
    // A missing attribute keeps the current value, as do the three step reads below.
    mLetterTextAfterWin = ReadXmlInt(*aRoot, "letter_text_id_after_win", mLetterTextAfterWin);
    ReadString(*aRoot, "chief_dialog_after_lose", mChiefDialogAfterLose);
    mStartNextLevel = ReadXmlInt(*aRoot, "start_next_level", 0) != 0;
    mNetStep = ReadXmlInt(*aRoot, "enable_net_step", mNetStep);
    mFrozeTimeStep = ReadXmlInt(*aRoot, "enable_froze_time_step", mFrozeTimeStep);
    mMixCellsStep = ReadXmlInt(*aRoot, "enable_mix_cells_step", mMixCellsStep);

    CPlayerProfile* aProfile = CurrentProfile();
    // A board without a cell manager takes the competition branch below: cups, trophy-room
    // handling and portrait.
    if (mCellManager && !mCellManager->IsCompetition())
    {
        // Relaxed players earn a part of the money; the factor applies as the
        // values are read, truncated toward zero.
        bool aRelaxed = aProfile != nullptr && !aProfile->mTimedMode;
        auto Money = [&](const char* theName) {
            int aMoney = ReadXmlInt(*aRoot, theName, 0);
            // With a factor of 0.5, a value of 155 gives 77.
            return aRelaxed ? static_cast<int>(aMoney * gGameSettings.mRelaxMoneyCoeff) : aMoney;
        };
        mMoney = Money("money");
        // Times the clock prints: held to what its whole minutes and
        // seconds can show.
        mGoldTime = HoldLevelQuantity(ReadXmlFloat(*aRoot, "gold_time", mGoldTime), mGoldTime);
        mGoldMoney = Money("gold_time_money");
        mSilverTime = HoldLevelQuantity(ReadXmlFloat(*aRoot, "silver_time", mSilverTime), mSilverTime);
        mSilverMoney = Money("silver_time_money");
    }
    else
    {
        ReadXmlPair(*aRoot, "cup_on_lose", mCupOnLoseName, mCupOnLoseKind);
        ReadXmlPair(*aRoot, "cup_on_win", mCupOnWinName, mCupOnWinKind);
        // A level started from the trophy room shows no chief dialog or letter after it ends.
        if (aProfile != nullptr && aProfile->GetFlag("level_started_from") == "trophy_room")
        {
            mChiefDialogAfterWin.clear();
            mChiefDialogAfterLose.clear();
            mLetterTextAfterWin = -1;
        }
        if (CXmlAttribute* anImage = aRoot->FindAttribute("ai_image"))
            mAiImage = gAppBase != nullptr ? gAppBase->GetImage(anImage->mValue, true) : nullptr;
    }

    // The HUD prints the reserve as a whole number.
    mMaxOxygen = HoldLevelQuantity(static_cast<float>(ReadXmlInt(*aRoot, "max_oxygen", 100)), 100);
    // Both sides start full, with the same maximum.
    mOxygen = mMaxOxygen;
    mAiOxygen = mMaxOxygen;

    if (CXmlAttribute* aBackgrounds = aRoot->FindAttribute("backgrounds"))
    {
        std::vector<std::string> aNames;
        SplitOnSpaces(aBackgrounds->mValue, aNames);
        if (!aNames.empty())
        {
            // The last name of two or more is never chosen.
            size_t anIndex = aNames.size() >= 2 ? static_cast<size_t>(RandomInt(static_cast<uint32_t>(aNames.size() - 1))) : 0;
            mBackgroundName = aNames[anIndex];
            // Background names are resolved under the levels' backgrounds folder.
            LoadObjects("data/levels/backgrounds/" + mBackgroundName);
        }
    }
    LoadHintMessages(aRoot->FindChild("Help"));
}

void CSwapBoard::ShuffleCells()
{
    // Without a cell manager nothing is shuffled.
    if (mCellManager)
        mCellManager->Shuffle();
}

Dialog* CSwapBoard::ShowNoTurnDialog()
{
    // The returned dialog may be null; the caller receives it either way.
    Dialog* aDialog = OpenBoardDialog(DialogId::NoTurn, "images/interface/help_dialog/helpdialog_back", BoardDialogArgs());
    // No dialog to close: the grid is shuffled at once, as its button would.
    if (aDialog == nullptr)
        ShuffleCells();
    return aDialog;
}

} // namespace Vorn
