// The chain board: the level file, the scenes before and after the game,
// input, the update step (slide, veil, oxygen, win and loss), the result
// dialogs with their profile changes, and the drawing.
#include "game/boards/match/ChainBoard.h"

#include <algorithm>
#include <cstdlib>

#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/app/XmlNode.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

// The fallback target when a level names no next level, has no cell manager, or gets no lose
// dialog.
constexpr const char* kStoreLevel = "data/levels/store/store.xml";
constexpr int kEscapeKey = 27;

// Screen pixels to design coordinates, as the cell manager takes them: with gScale 0.5, x 100
// becomes 200; the cast truncates.
int DesignCoord(int theValue) { return static_cast<int>(static_cast<float>(theValue) / gScale); }

// Oxygen flows in at 0.1 a step; a remainder below 0.1 still adds a full step.
void FlowIn(float& theReserve, float& theInflow, float theMax)
{
    // With an inflow of 0.25, three calls add 0.1, 0.1, then 0.1 for the 0.05 left, so the reserve
    // gains 0.3. The clamp runs on every call even without inflow, so a drained reserve stops at
    // exactly 0.
    if (theInflow > 0)
    {
        theInflow -= 0.1f;
        theReserve += 0.1f;
        theInflow = std::max(theInflow, 0.0f);
    }
    theReserve = std::clamp(theReserve, 0.0f, theMax);
}

void ReadCup(const CXmlNode& theRoot, const char* theName, std::string theCup[2])
{
    CXmlAttribute* anAttribute = theRoot.FindAttribute(theName);
    if (anAttribute == nullptr)
        return;
    std::vector<std::string> anItems;
    SplitOnSpaces(anAttribute->mValue, anItems);
    // Exactly two space-separated items are needed; any other count, or no attribute, leaves
    // theCup as it was.
    if (anItems.size() != 2)
        return;
    theCup[0] = anItems[0];
    theCup[1] = anItems[1];
}

} // namespace

CChainBoard::CChainBoard(const std::string& theLevelPath) : CBaseBoard(theLevelPath, true)
{
    // Loading can already set mSceneBoard through "before_game_background"; AddedToManager checks
    // it to hide the buttons.
    LoadLevelFile();
    if (gAppBase != nullptr)
        gAppBase->PlaySceneMusic("chain_competition_level");
    DebugPrint(L"Start level - %s\r\n", theLevelPath.c_str());
}

CChainBoard::~CChainBoard()
{
    // The buttons are detached before their owning pointers free them after this body, so no
    // parent keeps a freed widget.
    for (ButtonWidget* aButton : {mOptionsButton.get(), mEyeButton.get()})
        if (aButton != nullptr && aButton->mParent != nullptr)
            aButton->mParent->RemoveWidget(aButton);
}

CPlayerProfile* CChainBoard::Profile() const { return gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr; }

bool CChainBoard::IsStartedFromTrophyRoom() const
{
    CPlayerProfile* aProfile = Profile();
    return aProfile != nullptr && aProfile->GetFlag("level_started_from") == "trophy_room";
}

// ---------------------------------------------------------------------------
// Level file

void CChainBoard::LoadLevelFile()
{
    DebugPrint(L"Loading level %s\r\n", mLevelPath.c_str());
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(mLevelPath);
    if (!aRoot)
        return;
    // Asked once. A level started from the trophy room skips the after-win and after-lose chief
    // dialogs and the letter, so a replay does not queue them again.
    bool isFromTrophyRoom = IsStartedFromTrophyRoom();
    for (int i = 0; i < aRoot->GetAttributeCount() && !LoadGivesWay(); i++)
    {
        const CXmlAttribute* anAttribute = aRoot->GetAttributeAt(i);
        const std::string& aName = anAttribute->mName;
        const std::string& aValue = anAttribute->mValue;
        if (aName == "chief_dialog_after_win" && !isFromTrophyRoom)
            mChiefDialogAfterWin = aValue;
        else if (aName == "letter_text_id_after_win" && !isFromTrophyRoom)
            mLetterTextIdAfterWin = std::atoi(aValue.c_str());
        else if (aName == "chief_dialog_after_lose" && !isFromTrophyRoom)
            mChiefDialogAfterLose = aValue;
        else if (aName == "ai_image" && gAppBase != nullptr)
            mAiImage = gAppBase->GetImage(aValue, true);
        else if (aName == "before_game_background")
            ShowScene(aValue, false);
        else if (aName == "after_game_background")
            mAfterGameBackground = aValue;
        else if (aName == "next_level_to_start")
            mNextLevelToStart = aValue;
        else if (aName == "money")
        {
            // In relaxed (non-timed) mode the reward is scaled and truncated: 100 with a
            // coefficient of 0.5 gives 50.
            mMoney = std::atoi(aValue.c_str());
            CPlayerProfile* aProfile = Profile();
            if (aProfile != nullptr && !aProfile->mTimedMode)
                mMoney = static_cast<int>(static_cast<float>(mMoney) * gGameSettings.mRelaxMoneyCoeff);
        }
        else if (aName == "max_oxygen")
        {
            // The HUD prints the reserve as a whole number.
            float aMax = HoldLevelQuantity(static_cast<float>(std::atoi(aValue.c_str())), 100);
            // Player and opponent start with full reserves of the same held maximum.
            mPlayerMaxOxygen = mPlayerOxygen = mAiMaxOxygen = mAiOxygen = aMax;
        }
        else if (aName == "backgrounds")
        {
            std::vector<std::string> aNames;
            SplitOnSpaces(aValue, aNames);
            // One name is loaded directly; with two or more, RandomInt chooses the index.
            if (aNames.size() == 1)
                LoadObjects("data/levels/backgrounds/" + aNames[0]);
            else if (aNames.size() >= 2)
                LoadObjects("data/levels/backgrounds/" +
                            aNames[static_cast<size_t>(RandomInt(static_cast<uint32_t>(aNames.size() - 1)))]);
        }
    }
    // Cups are read after the attribute loop, so their place among the attributes does not matter.
    ReadCup(*aRoot, "cup_on_lose", mCupOnLose);
    ReadCup(*aRoot, "cup_on_win", mCupOnWin);
    for (int i = 0; i < aRoot->GetChildCount() && !LoadGivesWay(); i++)
    {
        CXmlNode* aChild = aRoot->GetChildAt(i);
        if (aChild->mName == "CellManagerSettings")
            mCellManager = std::make_unique<CChainCellManager>(aChild, this);
        else if (aChild->mName == "Help")
            LoadHintMessages(aChild);
    }
}

void CChainBoard::ShowScene(const std::string& thePath, bool theFadeIn)
{
    // The scene is its own board, loaded from the same path; its objects are drawn without linear
    // blending.
    mSceneBoard = std::make_unique<CBaseBoard>(thePath, theFadeIn);
    mSceneBoard->LoadObjects(thePath);
    for (CDrawableObject* anObject : mSceneBoard->GetObjects())
        anObject->SetLinearBlend(false);
}

// ---------------------------------------------------------------------------
// Widgets and input

void CChainBoard::AddedToManager(WidgetManager* theManager)
{
    CBaseBoard::AddedToManager(theManager);
    auto aMake = [](int theId, CChainBoard* theBoard, const char* theNormal, const char* theOver,
                    const char* theDown, float x, float y) {
        auto aButton = std::make_unique<ButtonWidget>(theId, theBoard);
        if (gAppBase != nullptr)
        {
            aButton->mButtonImage = gAppBase->GetImage(theNormal, true);
            aButton->mOverImage = gAppBase->GetImage(theOver, true);
            if (theDown != nullptr)
                aButton->mDownImage = gAppBase->GetImage(theDown, true);
        }
        Image* aNormal = aButton->mButtonImage;
        // Positions are design coordinates scaled by gScale, and the size is the normal image's,
        // scaled; without that image the button is 0 by 0.
        aButton->Resize(static_cast<int>(x * gScale), static_cast<int>(y * gScale),
                        aNormal != nullptr ? static_cast<int>(static_cast<float>(aNormal->mWidth) * gScale) : 0,
                        aNormal != nullptr ? static_cast<int>(static_cast<float>(aNormal->mHeight) * gScale) : 0);
        return aButton;
    };
    mOptionsButton = aMake(kOptionsButtonId, this, "images/interface/delete_player_dialog/button_yes",
                           "images/interface/delete_player_dialog/button_yes_over",
                           "images/interface/delete_player_dialog/button_yes_down", 873, 9);
    if (gAppBase != nullptr)
    {
        if (gAppBase->mSimpleFont != nullptr)
            mOptionsButton->SetFont(gAppBase->mSimpleFont);
        mOptionsButton->mLabel = gAppBase->GetText(22);
    }
    mOptionsButton->SetColor(ButtonWidget::COLOR_LABEL, Color(255, 255, 255));
    mOptionsButton->SetColor(ButtonWidget::COLOR_LABEL_HILITE, Color(255, 255, 255));
    theManager->AddWidget(mOptionsButton.get());
    mEyeButton = aMake(kEyeButtonId, this, "images/hud/eye_btn", "images/hud/eye_btn_over", nullptr, 130, 10);
    theManager->AddWidget(mEyeButton.get());
    // During a scene before the game, the buttons stay hidden until Update ends the scene and
    // shows them.
    if (mSceneBoard)
        SetButtonsVisible(false);
}

void CChainBoard::RemovedFromManager(WidgetManager* theManager)
{
    CBaseBoard::RemovedFromManager(theManager);
    for (ButtonWidget* aButton : {mOptionsButton.get(), mEyeButton.get()})
        if (aButton != nullptr && aButton->mParent != nullptr)
            aButton->mParent->RemoveWidget(aButton);
}

void CChainBoard::SetButtonsVisible(bool isVisible)
{
    for (ButtonWidget* aButton : {mOptionsButton.get(), mEyeButton.get()})
        if (aButton != nullptr)
            aButton->SetVisible(isVisible);
}

void CChainBoard::ButtonDepress(int theId)
{
    if (theId == kOptionsButtonId)
    {
        ShowOptionsDialog(false, false);
        if (gAppBase != nullptr)
            gAppBase->PlaySound("sounds/game_sounds/button_click");
    }
    else if (theId == kEyeButtonId)
    {
        // mLookAtScene drives mSlide in Update; any mouse down clears it again.
        mLookAtScene = !mLookAtScene;
        if (gAppBase != nullptr)
            gAppBase->PlaySound("sounds/game_sounds/button_click");
    }
}

void CChainBoard::ButtonMouseEnter(int)
{
    if (gAppBase != nullptr)
        gAppBase->PlaySound("sounds/game_sounds/button_enter");
}

void CChainBoard::KeyDown(int theKey)
{
    if (theKey == kEscapeKey)
        ShowOptionsDialog(false, false);
}

void CChainBoard::MouseDown(int x, int y, int theClickCode)
{
    mLookAtScene = false;
    if (mSceneBoard)
    {
        // A first click while animations run skips them to their end; a later click starts the
        // fade-out, and mSceneFading keeps further clicks from restarting it.
        if (mSceneBoard->AreAnimationsFinished())
        {
            if (!mSceneFading)
            {
                mSceneFading = true;
                mSceneStartRequested = true;
                CScreenFader::Instance()->FadeOut();
            }
        }
        else
            for (CDrawableObject* anObject : mSceneBoard->GetObjects())
                if (anObject->IsAnimated())
                    anObject->SkipAnimationToEnd();
        return;
    }
    // Cells take input only when the slide is fully back at 0 and nobody has won.
    if (mCellManager && mSlide == 0 && !mCellManager->HasPlayerWon() && !mCellManager->HasAiWon())
        mCellManager->MouseDown(DesignCoord(x), DesignCoord(y), theClickCode);
}

void CChainBoard::MouseUpAt(int x, int y)
{
    if (mCellManager && !mSceneBoard && mSlide == 0)
        mCellManager->MouseUp(DesignCoord(x), DesignCoord(y));
}

void CChainBoard::MouseDrag(int x, int y)
{
    CBaseBoard::MouseDrag(x, y);
    if (mCellManager && !mSceneBoard && mSlide == 0 && !mCellManager->HasPlayerWon() && !mCellManager->HasAiWon())
        mCellManager->MouseDrag(DesignCoord(x), DesignCoord(y));
}

// ---------------------------------------------------------------------------
// Update

bool CChainBoard::IsPaused() const
{
    // Any of these dialogs pauses play, and so does leaving the board.
    for (int anId : {DialogId::LevelStats, DialogId::Lose, DialogId::Options, DialogId::Help,
                     DialogId::CompetitionStats, DialogId::CompetitionLose, DialogId::LowFps})
        if (IsDialogOpen(anId))
            return true;
    return IsLeaving();
}

bool CChainBoard::StepScene()
{
    mSceneBoard->UpdateScene();
    // The scene keeps updating; this returns true only once the fade-out a click requested has
    // finished, after starting the fade-in that reveals the board.
    if (!mSceneStartRequested || !CScreenFader::Instance()->IsIdle())
        return false;
    CScreenFader::Instance()->FadeIn();
    mSceneStartRequested = false;
    mSceneFading = false;
    return true;
}

void CChainBoard::Update()
{
    CBaseBoard::Update();
    // The level change may have replaced this board: it only waits for its
    // deletion now.
    if (gAppBase == nullptr || (IsLeaving() && gAppBase->GetCurrentBoard() != this))
        return;
    MarkDirty();
    // Cells animate even without focus or while paused; everything below waits for focus.
    if (mCellManager)
        mCellManager->AnimateCells();
    if (!gAppBase->mHasFocus)
        return;
    gAppBase->SetCursor(0);
    if (mSceneBoard)
    {
        if (StepScene())
        {
            mSceneBoard.reset();
            SetButtonsVisible(true);
        }
        return;
    }
    // A level without cell manager settings has nothing to play.
    if (!mCellManager)
    {
        // After this change, IsLeaving makes later updates return at the guard above.
        ChangeLevel(kStoreLevel);
        return;
    }
    if (IsPaused())
        return;
    // mSlide moves 3.5 per update toward 768 while looking and toward 0 otherwise: 768/3.5 is
    // about 219.4, so a full slide takes 220 updates. The veil grows only at 0, shrinks only at
    // 768, and is held to 0..60.
    mSlide = std::clamp(mSlide + (mLookAtScene ? 3.5f : -3.5f), 0.0f, 768.0f);
    if (mSlide == 0)
        mVeilAlpha += 1;
    else if (mSlide == 768)
        mVeilAlpha -= 1;
    if (mCellManager->IsAiTurn() && !mCellManager->HasPlayerWon() && !mCellManager->HasAiWon())
        gAppBase->SetCursor(2);
    mVeilAlpha = std::clamp(mVeilAlpha, 0.0f, 60.0f);
    CheckWin();
    // Oxygen, hints, the cell manager and play time advance only with the slide at 0; mPlayTime
    // gains 0.01 per update.
    if (mSlide == 0)
    {
        UpdateOxygen();
        ShowDueHintMessages(mPlayTime);
        mCellManager->Update();
        mPlayTime += 0.01f;
    }
    // The low-fps check starts once play time passes 5, that is after about 500 play updates.
    if (mPlayTime > 5)
        gAppBase->CheckLowFps();
}

void CChainBoard::CheckWin()
{
    // Nothing happens unless the player has won and has not lost, and nothing happens while the
    // result dialog is open.
    if (!mCellManager->HasPlayerWon() || mLost || IsDialogOpen(DialogId::CompetitionStats))
        return;
    if (!mWon)
    {
        // The result comes in one update, the level change in a later one:
        // in the same update it would close the result dialog at once.
        if (mCellManager->IsSettled())
            mWinTimer += 0.01f;
        if (mWinTimer > 0.5f)
        {
            DebugPrint(L"Level win. Play time %i\r\n", static_cast<int>(mPlayTime));
            ShowWinResults();
            mWon = true;
        }
        return;
    }
    // The after-game scene starts once the fader is idle; clearing the path makes this run once.
    // Update then steps the scene, and CheckWin runs again only after the scene ends.
    if (!mAfterGameBackground.empty())
    {
        if (CScreenFader::Instance()->IsIdle())
        {
            CScreenFader::Instance()->FadeIn();
            ShowScene(mAfterGameBackground, true);
            mAfterGameBackground.clear();
            SetButtonsVisible(false);
        }
        return;
    }
    // IsLeaving keeps the level change from being requested twice.
    if (!IsLeaving())
        ChangeLevel(mNextLevelToStart.empty() ? kStoreLevel : mNextLevelToStart);
}

void CChainBoard::ShowWinResults()
{
    CPlayerProfile* aProfile = Profile();
    if (aProfile != nullptr)
    {
        if (!mChiefDialogAfterWin.empty())
            aProfile->SetPendingDialog(mChiefDialogAfterWin);
        if (mLetterTextIdAfterWin != -1)
            aProfile->SetLetterTextId(mLetterTextIdAfterWin);
        aProfile->AddMoney(mMoney);
        // The level counter advances only when the level names no next level and was not started
        // from the trophy room.
        if (mNextLevelToStart.empty() && !IsStartedFromTrophyRoom())
            aProfile->IncrementLevel();
    }
    BoardDialogArgs anArgs;
    anArgs.mPlayTime = static_cast<int>(mPlayTime);
    anArgs.mNextLevel = mNextLevelToStart;
    // A pending after-game scene makes the dialog fade on close, which the fader-idle test in
    // CheckWin waits for.
    anArgs.mFadeOnClose = !mAfterGameBackground.empty();
    OpenBoardDialog(DialogId::CompetitionStats, "images/interface/comp_stats_screen/comp_stats_screen", anArgs);
    if (aProfile != nullptr && !mCupOnWin[0].empty())
        aProfile->AwardCup(mCupOnWin[0], mCupOnWin[1]);
}

void CChainBoard::UpdateOxygen()
{
    CPlayerProfile* aProfile = Profile();
    // Without a profile the game counts as timed. The player's oxygen drains only in timed mode on
    // the player's turn; the opponent's drains on its every turn, 0.01 per update.
    bool isTimed = aProfile == nullptr || aProfile->mTimedMode;
    if (isTimed && mCellManager->IsPlayerTurn())
        mPlayerOxygen -= 0.01f;
    if (mCellManager->IsAiTurn())
        mAiOxygen -= 0.01f;
    FlowIn(mPlayerOxygen, mPlayerOxygenInflow, mPlayerMaxOxygen);
    // A game ends once: after a win nothing can lose it.
    bool isOver = mWon || mCellManager->HasPlayerWon();
    bool isSettled = mCellManager->IsSettled();
    // The exact test holds because FlowIn clamps the reserve to 0.
    bool isOutOfOxygen = mPlayerOxygen == 0;
    // Both losses share mLoseTimer, so a reason must persist for about 50 settled updates; the
    // timer resets only when neither reason holds, and mLost stops any second Lose.
    if (!isOver && isOutOfOxygen && !mLost && isSettled)
    {
        mLoseTimer += 0.01f;
        if (mLoseTimer > 0.5f)
            Lose(14);
    }
    if (!isOver && mCellManager->HasAiWon() && !mLost && isSettled)
    {
        mLoseTimer += 0.01f;
        if (mLoseTimer > 0.5f)
            Lose(13);
    }
    if (!isOutOfOxygen && !mCellManager->HasAiWon())
        mLoseTimer = 0;
    FlowIn(mAiOxygen, mAiOxygenInflow, mAiMaxOxygen);
}

void CChainBoard::Lose(int theReasonTextId)
{
    DebugPrint(L"Level lose. Play time %i\r\n", static_cast<int>(mPlayTime));
    CPlayerProfile* aProfile = Profile();
    // A loss also advances the level counter, unless the level was started from the trophy room.
    if (aProfile != nullptr && !IsStartedFromTrophyRoom())
        aProfile->IncrementLevel();
    if (aProfile != nullptr && !mChiefDialogAfterLose.empty())
        aProfile->SetPendingDialog(mChiefDialogAfterLose);
    Dialog* aDialog = ShowCompetitionLoseDialog(theReasonTextId, mCupOnLose[0], mCupOnLose[1]);
    // Set right after the dialog opens, so later updates no longer call Lose.
    mLost = true;
    if (aProfile != nullptr && !mCupOnLose[0].empty())
        aProfile->AwardCup(mCupOnLose[0], mCupOnLose[1]);
    // Without the dialog its follow-up comes at once: back to the store.
    if (aDialog == nullptr)
        ChangeLevel(kStoreLevel);
}

void CChainBoard::AddOxygenInflow(float theAmount, bool theOpponent)
{
    (theOpponent ? mAiOxygenInflow : mPlayerOxygenInflow) += theAmount;
}

// ---------------------------------------------------------------------------
// Drawing

void CChainBoard::Draw(Graphics* g)
{
    if (gAppBase == nullptr)
        return;
    if (mSceneBoard)
    {
        mSceneBoard->DrawObjectsWithHooks(g);
        if (ImageFont* aFont = gAppBase->mSimpleFont)
        {
            std::wstring aText = gAppBase->GetText(43);
            g->SetFont(aFont);
            g->SetColor(Color(255, 255, 255));
            // Text 43 is centred across the board width at y 30, over the scene.
            g->DrawString(aText, (mWidth - aFont->GetStringWidth(aText)) / 2, 30);
        }
        DeferOverlay(0);
        return;
    }
    CBaseBoard::Draw(g);
    if (mVeilAlpha != 0)
        CScreenFader::Instance()->DrawWithAlpha(g, mVeilAlpha);
    if (mCellManager)
        mCellManager->Draw(g, mSlide);
    if (Image* aHud = gAppBase->GetImage("images/hud/hud", true))
        g->DrawImageStretched(aHud, 0, 0, static_cast<int>(static_cast<float>(aHud->mWidth) * gScale),
                              static_cast<int>(static_cast<float>(aHud->mHeight) * gScale));
    CPlayerProfile* aProfile = Profile();
    if (ImageFont* aFont = gAppBase->mSimpleFont; aFont != nullptr && aProfile != nullptr)
    {
        std::wstring aMoney = FormatWString(L"%i", aProfile->mMoney);
        g->SetFont(aFont);
        g->SetColor(Color(255, 255, 255));
        // The money is centred on design x 75, at y 35.
        g->DrawString(aMoney, static_cast<int>(75 * gScale) - aFont->GetStringWidth(aMoney) / 2,
                      static_cast<int>(35 * gScale));
    }
}

void CChainBoard::DrawOverlay(Graphics* g)
{
    CBaseBoard::DrawOverlay(g);
    DrawDimmer(g);
}

// ---------------------------------------------------------------------------
// Registration

void InstallChainBoard(CGameApp& theApp)
{
    // Boards of kind kBoardChain are built from their level path by this maker.
    theApp.SetBoardMaker(kBoardChain, [](const std::string& thePath) -> Widget* { return new CChainBoard(thePath); });
}

} // namespace Vorn
