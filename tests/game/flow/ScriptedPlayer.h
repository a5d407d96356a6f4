#pragma once
// A player who plays the sample game's path from a first start: the load
// screen, the start comics, a name in the main menu, the store's first-visit
// tutorial, the swap tutorial level, the central table, the chain race (won),
// the contour game the keeper asks for after it, the hidden-object scene, the
// move-fish game and the lagoon's letter, answered with its second button. It looks only at the game's state and acts only
// through simulated input (mouse moves, clicks, drags, typed text), so a
// demo recorded meanwhile holds nothing but a player's input.
//
// Step() runs once per update step, after CGameApp::UpdateFrame. The player
// acts at most every few steps, and only on a settled screen (no fade, a
// dialog fully open), as a person would.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/hidden_object/TransfertZone.h"
#include "game/boards/match/ChainBoard.h"
#include "game/boards/match/ChainCellManager.h"
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"
#include "game/dialogs/GameDialog.h"
#include "game/dialogs/HelpDialog.h"
#include "game/dialogs/LetterDialog.h"
#include "game/minigames/ContourGame.h"
#include "game/minigames/MoveFishGame.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/TutorialGuide.h"
#include "game/store/FrameComicsBoard.h"
#include "game/store/LoadScreen.h"
#include "game/store/MainMenu.h"
#include "game/store/StoreBoard.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/Window.h"

namespace VornTest
{

class ScriptedPlayer
{
public:
    // The new player's name and what the path buys (variant numbers from 1).
    static constexpr const char* kPlayerName = "Jorun";
    static constexpr int kAquariumVariant = 2;
    static constexpr int kCentralTableVariant = 1;
    // Update steps the whole path may take before the player gives up.
    static constexpr int kStepLimit = 60000;

    explicit ScriptedPlayer(Vorn::CGameApp& theApp) : mApp(theApp) {}

    // Once per update step, after CGameApp::UpdateFrame: looks at the game's
    // state and posts simulated input only.
    void Step()
    {
        if (mDone || Failed())
            return;
        mStep = mApp.mUpdateCount;
        if (mStep > kStepLimit)
        {
            Fail("the path took more than " + std::to_string(kStepLimit) + " update steps");
            return;
        }
        if (mApp.mMainWindow == nullptr)
            return;
        Look();
        if (mDone || mStep < mNextAction)
            return;
        Act();
    }

    // The path's end reached: the store is the board, no dialog is open
    // and the store shows undimmed.
    bool Done() const { return mDone; }
    bool Failed() const { return !mFailure.empty(); }
    const std::string& Failure() const { return mFailure; }
    // Where the player is on the path ("load_screen", "main_menu", ...).
    std::string Stage() const { return mStage; }
    // The update step at which each stage's screen was settled, before the
    // player acted on it, in the order met.
    const std::vector<std::pair<int, std::string>>& Checkpoints() const { return mCheckpoints; }
    // The stages in the order they were entered.
    const std::vector<std::string>& Stages() const { return mStages; }

private:
    // --- input ----------------------------------------------------------------
    Vorn::WindowHandle Window() const { return mApp.mMainWindow->GetHandle(); }
    static int Px(float theDesign) { return static_cast<int>(std::lround(theDesign * Vorn::gScale)); }

    // A click at window pixels: a move there, the press and the release.
    void ClickWindow(int x, int y)
    {
        if (std::getenv("VORN_FLOW_TRACE") != nullptr)
            std::fprintf(stderr, "u%d %s click %d,%d\n", mStep, mStage.c_str(), x, y);
        Vorn::SimulateMouseMove(Window(), x, y);
        Vorn::SimulateMouseButton(Window(), 0, true, x, y);
        Vorn::SimulateMouseButton(Window(), 0, false, x, y);
    }
    void ClickDesign(float x, float y) { ClickWindow(Px(x), Px(y)); }
    void MoveDesign(float x, float y) { Vorn::SimulateMouseMove(Window(), Px(x), Px(y)); }

    // A click on the middle of a widget that shows and takes the mouse.
    bool ClickWidget(Vorn::Widget* theWidget)
    {
        if (theWidget == nullptr || !theWidget->mVisible || !theWidget->mMouseVisible || theWidget->mDisabled)
            return false;
        int x = 0, y = 0;
        theWidget->GetAbsPos(x, y);
        ClickWindow(x + theWidget->mWidth / 2, y + theWidget->mHeight / 2);
        return true;
    }

    void Wait(int theSteps) { mNextAction = mStep + theSteps; }

    // --- stages -----------------------------------------------------------------
    void Fail(const std::string& theWhy)
    {
        if (mFailure.empty())
            mFailure = "at update " + std::to_string(mStep) + " (" + mStage + "): " + theWhy;
    }

    void Enter(const std::string& theStage)
    {
        if (theStage == mStage)
            return;
        mStage = theStage;
        mStages.push_back(theStage);
    }

    void Checkpoint(const std::string& theName)
    {
        for (const auto& aCheckpoint : mCheckpoints)
            if (aCheckpoint.second == theName)
                return;
        mCheckpoints.emplace_back(mStep, theName);
    }

    Vorn::Dialog* OpenDialog(int theId) const { return mApp.FindDialog(theId); }

    // A game dialog that is fully open (its zoom over, not closing).
    Vorn::CGameDialog* SettledDialog(int theId) const
    {
        auto* aDialog = dynamic_cast<Vorn::CGameDialog*>(OpenDialog(theId));
        return aDialog != nullptr && aDialog->IsOpen() ? aDialog : nullptr;
    }

    static bool FaderIdle() { return Vorn::CScreenFader::Instance()->IsIdle(); }

    Vorn::CPlayerProfile* Profile() const { return mApp.GetCurrentProfile(); }

    // Names the stage from what shows, records the settled checkpoints and
    // sees the path's end.
    void Look()
    {
        Vorn::Widget* aBoard = mApp.GetCurrentBoard();
        if (auto* aLoad = dynamic_cast<Vorn::CLoadScreen*>(aBoard))
        {
            Enter("load_screen");
            if (aLoad->GetLogoCount() == 0 && aLoad->GetCover() <= 0 && FaderIdle())
                Checkpoint("load_screen");
        }
        else if (dynamic_cast<Vorn::CFrameComicsBoard*>(aBoard) != nullptr)
            Enter("start_comics");
        else if (dynamic_cast<Vorn::CMainMenu*>(aBoard) != nullptr)
        {
            Enter("main_menu");
            if (SettledDialog(Vorn::kDialogCreateUser) != nullptr && FaderIdle())
                Checkpoint("main_menu");
        }
        else if (auto* aStore = dynamic_cast<Vorn::CStoreBoard*>(aBoard))
            LookAtStore(*aStore);
        else if (auto* aSwap = dynamic_cast<Vorn::CSwapBoard*>(aBoard))
            LookAtLevel("swap_level", "swap_result", Vorn::DialogId::LevelStats,
                        aSwap->GetHudSlide() <= 0 && SettledDialog(Vorn::DialogId::Help) != nullptr);
        else if (auto* aChain = dynamic_cast<Vorn::CChainBoard*>(aBoard))
            LookAtLevel("chain_level", "competition_result", Vorn::DialogId::CompetitionStats,
                        aChain->GetSceneBoard() == nullptr && aChain->mSlide == 0);
        else if (dynamic_cast<Vorn::CHoBoard*>(aBoard) != nullptr)
            LookAtLevel("ho_scene", "ho_result", Vorn::DialogId::HoStats, true);
    }

    // A level and its result dialog: the level is settled once faded in and
    // ready for the player; the result once its dialog is fully open. The
    // result stays the stage until the board changes.
    void LookAtLevel(const char* theLevel, const char* theResult, int theResultDialog, bool isReady)
    {
        if (OpenDialog(theResultDialog) != nullptr)
        {
            Enter(theResult);
            if (SettledDialog(theResultDialog) != nullptr)
                Checkpoint(theResult);
            return;
        }
        if (mStage != theResult)
            Enter(theLevel);
        if (FaderIdle() && isReady)
            Checkpoint(theLevel);
    }

    void LookAtStore(Vorn::CStoreBoard& theStore)
    {
        Vorn::CPlayerProfile* aProfile = Profile();
        bool aGuideShown = theStore.GetGuide() != nullptr && theStore.GetGuide()->GetAlpha() >= 1;
        if (Vorn::CMiniGameDialog* aGame = OpenMiniGame())
        {
            // One stage and checkpoint for each game met ("minigame_contours").
            const std::string aStage = "minigame_" + aGame->GetInfo().mShortName;
            Enter(aStage);
            if (aGame->IsOpen())
                Checkpoint(aStage);
        }
        else if (OpenDialog(Vorn::DialogId::Letter) != nullptr || theStore.GetLetter() != nullptr)
        {
            Enter("letter");
            if (auto* aLetter = SettledDialog(Vorn::DialogId::Letter))
                if (LetterButton(*aLetter) != nullptr)
                    Checkpoint("letter");
        }
        else if (theStore.GetTutorialScene() != nullptr)
        {
            Enter("store_tutorial");
            if (FaderIdle() && aGuideShown)
                Checkpoint("store_tutorial");
        }
        else if (theStore.IsCentralTableGuideMode() && aProfile != nullptr && !aProfile->HasPurchase("central_table"))
        {
            Enter("store_central_table");
            if (FaderIdle() && aGuideShown)
                Checkpoint("store_central_table");
        }
        else if (LetterAnswered())
        {
            Enter("store_end");
            if (FaderIdle() && mApp.CountDialogs() == 0 && aProfile != nullptr && aProfile->GetLetterTextId() == -1 &&
                aProfile->GetFlag("need_minigame").empty() && theStore.GetLetter() == nullptr &&
                theStore.GetGuide() == nullptr && theStore.GetDimAlpha() == 0)
            {
                Checkpoint("store_end");
                mDone = true;
            }
        }
        else
            Enter("store");
    }

    // The lagoon's letter was answered: by this player, or, for a game
    // started again from the players' file, before (a letter came and went,
    // and the path's levels are behind).
    bool LetterAnswered() const
    {
        if (mLetterAnswered)
            return true;
        Vorn::CPlayerProfile* aProfile = Profile();
        // Four levels: the swap tutorial, the chain race, the scene and the
        // letter's second button.
        return aProfile != nullptr && aProfile->GetFlags().count("letter_text_id") != 0 &&
               aProfile->GetLetterTextId() == -1 && aProfile->mLevel >= 4;
    }

    // The mini-game dialog open over the store, if any.
    Vorn::CMiniGameDialog* OpenMiniGame() const
    {
        for (int anId : {Vorn::MiniGameId::MoveFish, Vorn::MiniGameId::Water, Vorn::MiniGameId::Oxygen,
                         Vorn::MiniGameId::Contours, Vorn::MiniGameId::Trinkets})
            if (auto* aGame = dynamic_cast<Vorn::CMiniGameDialog*>(OpenDialog(anId)))
                return aGame;
        return nullptr;
    }

    // --- acting ------------------------------------------------------------------
    void Act()
    {
        Vorn::Widget* aBoard = mApp.GetCurrentBoard();
        if (!FaderIdle())
            return;
        // A help bubble waits for its button (the swap tutorial's for a click
        // on the cell it points at).
        if (auto* aHelp = dynamic_cast<Vorn::CHelpDialog*>(SettledDialog(Vorn::DialogId::Help)))
        {
            ContinueHelp(*aHelp);
            Wait(40);
            return;
        }
        if (OpenDialog(Vorn::DialogId::Help) != nullptr)
            return;
        if (auto* aLoad = dynamic_cast<Vorn::CLoadScreen*>(aBoard))
        {
            // A click hurries the makers' logos.
            if (aLoad->GetLogoCount() > 0 && aLoad->GetCover() <= 0)
                ClickDesign(512, 384);
            Wait(30);
        }
        else if (auto* aComics = dynamic_cast<Vorn::CFrameComicsBoard*>(aBoard))
        {
            ClickWidget(aComics->GetSkipAllButton());
            Wait(60);
        }
        else if (auto* aMenu = dynamic_cast<Vorn::CMainMenu*>(aBoard))
            ActInMainMenu(*aMenu);
        else if (auto* aStore = dynamic_cast<Vorn::CStoreBoard*>(aBoard))
            ActInStore(*aStore);
        else if (auto* aSwap = dynamic_cast<Vorn::CSwapBoard*>(aBoard))
            ActOnSwapBoard(*aSwap);
        else if (auto* aChain = dynamic_cast<Vorn::CChainBoard*>(aBoard))
            ActOnChainBoard(*aChain);
        else if (auto* aScene = dynamic_cast<Vorn::CHoBoard*>(aBoard))
            ActInScene(*aScene);
    }

    void ContinueHelp(Vorn::CHelpDialog& theHelp)
    {
        const std::string& aMarker = theHelp.GetMarker();
        auto* aSwap = dynamic_cast<Vorn::CSwapBoard*>(mApp.GetCurrentBoard());
        if (aSwap != nullptr && (aMarker == "start_swap_help_1" || aMarker == "start_swap_help_2"))
        {
            const std::vector<Vorn::CSwapCell*>& aPair = aSwap->GetTutorialPair();
            size_t anIndex = aMarker == "start_swap_help_1" ? 0 : 1;
            if (anIndex < aPair.size() && aPair[anIndex] != nullptr)
            {
                Vorn::Vector2 aCentre = aPair[anIndex]->GetCentre();
                ClickDesign(aCentre.x, aCentre.y);
            }
            return;
        }
        ClickWidget(theHelp.GetButton(1));
    }

    // A result dialog's continue button, once it is fully open.
    bool ContinueResult(int theDialogId)
    {
        auto* aDialog = SettledDialog(theDialogId);
        if (aDialog == nullptr)
            return false;
        ClickWidget(aDialog->GetButton(1));
        Wait(60);
        return true;
    }

    void ActInMainMenu(Vorn::CMainMenu& theMenu)
    {
        if (auto* aNew = SettledDialog(Vorn::kDialogCreateUser))
        {
            // The name, relaxed play, then OK.
            if (!mNameTyped)
            {
                Vorn::SimulateText(Window(), kPlayerName);
                mNameTyped = true;
                Wait(20);
                return;
            }
            if (!mModeChosen)
            {
                ClickWidget(aNew->GetButton(4));
                mModeChosen = true;
                Wait(20);
                return;
            }
            ClickWidget(aNew->GetButton(1));
            Wait(60);
            return;
        }
        if (mApp.CountDialogs() > 0 || Profile() == nullptr)
            return;
        ClickWidget(theMenu.GetPlayButton());
        Wait(100);
    }

    // --- the store --------------------------------------------------------------------
    void ActInStore(Vorn::CStoreBoard& theStore)
    {
        if (Vorn::CMiniGameDialog* aGame = OpenMiniGame())
        {
            if (!aGame->IsOpen())
                return;
            if (auto* aMoveFish = dynamic_cast<Vorn::CMoveFishMiniGamesDialog*>(aGame))
                PlayMoveFish(*aMoveFish);
            else if (auto* aContours = dynamic_cast<Vorn::CContourMiniGameDialog*>(aGame))
                PlayContours(*aContours);
            else
                Fail("a mini-game the player does not play: " + aGame->GetInfo().mShortName);
            return;
        }
        if (auto* aLetter = SettledDialog(Vorn::DialogId::Letter))
        {
            if (Vorn::Widget* aButton = LetterButton(*aLetter); aButton != nullptr && ClickWidget(aButton))
            {
                mLetterAnswered = true;
                Wait(100);
            }
            else
            {
                ClickDesign(512, 700); // hurries the page
                Wait(30);
            }
            return;
        }
        if (mApp.CountDialogs() > 0 || theStore.GetLetter() != nullptr || theStore.IsLeaving())
            return;
        Vorn::CPlayerProfile* aProfile = Profile();
        if (aProfile == nullptr)
            return;
        if (theStore.GetTutorialScene() != nullptr)
        {
            ActInTutorial(theStore, aProfile->GetFlag("start_tutorial_step"));
            return;
        }
        if (theStore.IsVariantChoiceOpen())
        {
            ChooseVariant(theStore, theStore.GetSelectedGroup().mName == "central_table" ? kCentralTableVariant : 1);
            return;
        }
        if (!aProfile->HasPurchase("central_table") && aProfile->mLevel >= 1)
        {
            if (theStore.GetGuide() != nullptr && theStore.GetGuide()->GetProgress() == 0)
                HurryGuide();
            else
                OpenOffer(theStore, "central_table");
            return;
        }
        if (theStore.GetGuide() != nullptr)
        {
            HurryGuide();
            return;
        }
        if (LetterAnswered() || !aProfile->GetFlag("need_minigame").empty() || aProfile->GetLetterTextId() != -1)
            return;
        // Nothing else to do here: on to the next level.
        if (ClickWidget(theStore.GetStartButton()))
            Wait(100);
    }

    // A click on an empty spot of the store: a phrase that may be clicked
    // away goes.
    void HurryGuide()
    {
        ClickDesign(560, 60);
        Wait(60);
    }

    void ActInTutorial(Vorn::CStoreBoard& theStore, const std::string& theStep)
    {
        Vorn::CBaseBoard* aScene = theStore.GetTutorialScene();
        if (theStep == "start_dialog" || theStep == "show_first_client" || theStep == "show_where_money" ||
            theStep == "buy_selected_aquarium" || theStep.empty())
        {
            if (theStep == "buy_selected_aquarium" && theStore.IsVariantChoiceOpen())
                ChooseVariant(theStore, kAquariumVariant);
            else
                HurryGuide();
            return;
        }
        if (theStep == "collect_chairs" || theStep == "collect_tables" || theStep == "collect_plakats")
        {
            if (Vorn::CDrawableObject* aTarget = theStore.GetTutorialTarget())
                ClickObject(*aScene, *aTarget);
            Wait(25);
            return;
        }
        if (theStep == "use_brush")
        {
            Vorn::CDrawableObject* aTarget = theStore.GetTutorialTarget();
            if (aTarget == nullptr)
            {
                Wait(20);
                return;
            }
            Vorn::Vector2 aCentre = aTarget->GetCentre();
            if (!theStore.IsBrushSelected())
            {
                ClickDesign(aCentre.x, aCentre.y);
                Wait(20);
                return;
            }
            // The brush follows the mouse: once it lies over the streamer,
            // a click sweeps it.
            if (!mBrushOver)
            {
                MoveDesign(aCentre.x, aCentre.y);
                mBrushOver = true;
                Wait(10);
                return;
            }
            ClickDesign(aCentre.x, aCentre.y);
            mBrushOver = false;
            Wait(25);
            return;
        }
        if (theStep == "buy_aquarium")
        {
            if (theStore.IsVariantChoiceOpen())
                ChooseVariant(theStore, kAquariumVariant);
            else
                OpenOffer(theStore, "aquarium");
            return;
        }
        if (theStep == "show_to_start_button")
        {
            if (!ClickWidget(theStore.GetStartButton()))
                HurryGuide();
            Wait(100);
            return;
        }
        Wait(20);
    }

    // A click on a point of the object that picks it (its middle first, then
    // rings around it).
    void ClickObject(Vorn::CBaseBoard& theScene, Vorn::CDrawableObject& theObject)
    {
        Vorn::Vector2 c = theObject.GetCentre();
        for (int r = 0; r < 120; r += 4)
            for (int k = 0; k < 9; k++)
            {
                int x = static_cast<int>(c.x) + (k % 3 - 1) * r, y = static_cast<int>(c.y) + (k / 3 - 1) * r;
                if (theScene.PickObjectByMask(x, y) == &theObject)
                {
                    ClickDesign(static_cast<float>(x), static_cast<float>(y));
                    return;
                }
            }
        ClickDesign(c.x, c.y);
    }

    // The offer row rises under the mouse: the mouse goes to the bottom
    // edge below the offer, then the offer is pressed once the row is up.
    void OpenOffer(Vorn::CStoreBoard& theStore, const std::string& theGroup)
    {
        const auto& anOffers = theStore.GetOffers();
        const auto& aButtons = theStore.GetOfferButtons();
        for (size_t i = 0; i < anOffers.size() && i < aButtons.size(); i++)
        {
            if (anOffers[i]->mName != theGroup)
                continue;
            Vorn::ButtonWidget* aButton = aButtons[i];
            int x = 0, y = 0;
            aButton->GetAbsPos(x, y);
            if (theStore.GetOfferPanelOffset() > 7 || !theStore.GetButtonMoves().empty())
            {
                Vorn::SimulateMouseMove(Window(), x + aButton->mWidth / 2, mApp.mHeight - 4);
                Wait(10);
                return;
            }
            ClickWidget(aButton);
            Wait(30);
            return;
        }
        Wait(20);
    }

    void ChooseVariant(Vorn::CStoreBoard& theStore, int theVariant)
    {
        const auto& aButtons = theStore.GetVariantButtons();
        if (!theStore.GetButtonMoves().empty() || theVariant < 1 || theVariant > static_cast<int>(aButtons.size()))
        {
            Wait(10);
            return;
        }
        ClickWidget(aButtons[static_cast<size_t>(theVariant - 1)]);
        Wait(60);
    }

    static Vorn::Widget* LetterButton(Vorn::CGameDialog& theLetter)
    {
        Vorn::DialogButton* aButton = theLetter.GetButton(2);
        if (aButton == nullptr || !aButton->mVisible || !aButton->mMouseVisible || aButton->mDisabled)
            return nullptr;
        return aButton;
    }

    // The fish cross one at a time: the father, the roe, the father back,
    // the mother, the father. The next crossing follows from the sides the
    // fish are on; a click waits for the net to rest.
    void PlayMoveFish(Vorn::CMoveFishMiniGamesDialog& theGame)
    {
        Vorn::CBaseBoard* aScene = theGame.GetScene();
        if (aScene == nullptr || theGame.IsWon() || theGame.IsRestartPending() ||
            (theGame.GetState() != "stay_right" && theGame.GetState() != "stay_left"))
        {
            Wait(10);
            return;
        }
        Vorn::CDrawableObject* aPapa = aScene->FindObject("fish_papa");
        Vorn::CDrawableObject* aMama = aScene->FindObject("fish_mama");
        Vorn::CDrawableObject* aRoe = aScene->FindObject("ikra");
        if (aPapa == nullptr || aMama == nullptr || aRoe == nullptr)
            return;
        bool p = theGame.IsRight(aPapa), m = theGame.IsRight(aMama), r = theGame.IsRight(aRoe);
        Vorn::CDrawableObject* aNext = nullptr;
        if (p && m && r)
            aNext = aPapa;
        else if (!p && m && r)
            aNext = aRoe;
        else if (!p && m && !r)
            aNext = aPapa;
        else if (p && m && !r)
            aNext = aMama;
        else if (p && !m && !r)
            aNext = aPapa;
        if (aNext == nullptr)
        {
            Fail("the move-fish game stands where the crossings never lead");
            return;
        }
        Vorn::Vector2 c = aNext->GetCentre();
        ClickDesign(c.x, c.y);
        Wait(40);
    }

    // Each creature in turn is picked up, carried until it rests on its
    // outline, and dropped there with a second click.
    void PlayContours(Vorn::CContourMiniGameDialog& theGame)
    {
        Vorn::CBaseBoard* aScene = theGame.GetScene();
        if (aScene == nullptr || theGame.IsWon() || theGame.IsDoneShown() || theGame.GetRemaining().empty())
        {
            Wait(10);
            return;
        }
        if (Vorn::CDrawableObject* aHeld = theGame.GetHeld())
        {
            Vorn::CDrawableObject* anOutline = aScene->FindObject(aHeld->GetName() + "_contour");
            if (anOutline == nullptr)
            {
                Fail("the contour game has no outline for " + aHeld->GetName());
                return;
            }
            // The held creature's centre keeps the pick point's offset from
            // the mouse; once it rests on the outline's centre, drop it.
            Vorn::Vector2 aTarget = anOutline->GetCentre(), aNow = aHeld->GetCentre();
            Vorn::Vector2 aMouse{aTarget.x + mGrab.x, aTarget.y + mGrab.y};
            if (std::fabs(aNow.x - aTarget.x) <= 1 && std::fabs(aNow.y - aTarget.y) <= 1)
            {
                ClickDesign(aMouse.x, aMouse.y);
                Wait(30);
                return;
            }
            if (++mCarrySteps > 20)
            {
                Fail("the contour game's " + aHeld->GetName() + " does not follow the mouse to its outline");
                return;
            }
            MoveDesign(aMouse.x, aMouse.y);
            Wait(5);
            return;
        }
        Vorn::CDrawableObject* aCreature = aScene->FindObject(*theGame.GetRemaining().begin());
        if (aCreature == nullptr)
        {
            Fail("the contour game lacks " + *theGame.GetRemaining().begin());
            return;
        }
        // A point where the scene picks this creature, its middle first.
        Vorn::Vector2 c = aCreature->GetCentre();
        for (int r = 0; r < 60; r += 3)
            for (int k = 0; k < 9; k++)
            {
                int x = static_cast<int>(c.x) + (k % 3 - 1) * r, y = static_cast<int>(c.y) + (k / 3 - 1) * r;
                if (aScene->PickObjectByRect(x, y) == aCreature)
                {
                    ClickDesign(static_cast<float>(x), static_cast<float>(y));
                    mGrab = Vorn::Vector2{static_cast<float>(x) - c.x, static_cast<float>(y) - c.y};
                    mCarrySteps = 0;
                    Wait(15);
                    return;
                }
            }
        Fail("no point of the contour game's " + aCreature->GetName() + " picks it");
    }

    // --- the swap level ---------------------------------------------------------------------
    void ActOnSwapBoard(Vorn::CSwapBoard& theBoard)
    {
        if (ContinueResult(Vorn::DialogId::LevelStats) || mApp.CountDialogs() > 0)
            return;
        Vorn::CSwapCellManager* aManager = theBoard.GetCellManager();
        if (aManager == nullptr || theBoard.GetHudSlide() > 0 || !aManager->CanPlayerAct() ||
            aManager->GetState() != Vorn::kSwapIdle || !aManager->AllSettled())
        {
            Wait(5);
            return;
        }
        // A swap that makes a line, of a kind the goals still want first.
        Vorn::CSwapCellPair aPair;
        bool aFound = false;
        for (int r = 0; r < Vorn::gSwapGridRows && !aFound; r++)
            for (int c = 0; c < Vorn::gSwapGridColumns && !aFound; c++)
            {
                Vorn::CSwapCell* aCell = aManager->GetCell(c, r);
                if (aCell == nullptr)
                    continue;
                const std::string& aName = aCell->GetConfig().name;
                if (aManager->GetPlayerNeed(aName) <= aManager->GetPlayerCount(aName))
                    continue;
                int aKind = aCell->GetConfig().kind;
                aFound = aManager->FindFourSwapHorizontal(aKind, aPair) || aManager->FindFourSwapVertical(aKind, aPair) ||
                         aManager->FindThreeSwapHorizontal(aKind, aPair) ||
                         aManager->FindThreeSwapVertical(aKind, aPair);
            }
        if (!aFound)
            aFound = aManager->FindThreeSwapHorizontal(-1, aPair) || aManager->FindThreeSwapVertical(-1, aPair);
        if (!aFound || aPair.mFirst == nullptr || aPair.mSecond == nullptr)
        {
            Wait(20);
            return;
        }
        Vorn::Vector2 a = aPair.mFirst->GetCentre(), b = aPair.mSecond->GetCentre();
        ClickDesign(a.x, a.y);
        ClickDesign(b.x, b.y);
        Wait(30);
    }

    // --- the chain level ---------------------------------------------------------------------
    void ActOnChainBoard(Vorn::CChainBoard& theBoard)
    {
        if (ContinueResult(Vorn::DialogId::CompetitionStats) || mApp.CountDialogs() > 0)
            return;
        if (theBoard.GetSceneBoard() != nullptr)
        {
            // The octopus's scene before the game: a click ends it.
            ClickDesign(512, 384);
            Wait(60);
            return;
        }
        Vorn::CChainCellManager* aManager = theBoard.GetCellManager();
        if (aManager == nullptr || theBoard.mSlide != 0 || !aManager->IsPlayerTurn() || !aManager->IsSettled() ||
            aManager->HasPlayerWon())
        {
            Wait(5);
            return;
        }
        std::vector<Vorn::CChainCell*> aChain = LongestChain(*aManager);
        if (aChain.size() < 3)
        {
            Wait(20);
            return;
        }
        for (size_t i = 0; i < aChain.size(); i++)
        {
            float x = 0, y = 0;
            aChain[i]->GetCentre(x, y);
            int wx = Px(x), wy = Px(y);
            if (i == 0)
            {
                Vorn::SimulateMouseMove(Window(), wx, wy);
                Vorn::SimulateMouseButton(Window(), 0, true, wx, wy);
            }
            else
                Vorn::SimulateMouseMove(Window(), wx, wy);
        }
        float x = 0, y = 0;
        aChain.back()->GetCentre(x, y);
        Vorn::SimulateMouseButton(Window(), 0, false, Px(x), Px(y));
        Wait(30);
    }

    // The longest walk over touching cells of one kind (at most 12 long),
    // the first found in column order.
    static std::vector<Vorn::CChainCell*> LongestChain(Vorn::CChainCellManager& theManager)
    {
        std::vector<Vorn::CChainCell*> aBest, aPath, aNeighbours;
        std::function<void(Vorn::CChainCell*)> aWalk = [&](Vorn::CChainCell* theCell) {
            aPath.push_back(theCell);
            if (aPath.size() > aBest.size())
                aBest = aPath;
            if (aPath.size() < 12)
            {
                std::vector<Vorn::CChainCell*> aNext;
                theManager.GetNeighbours(theCell, aNext);
                for (Vorn::CChainCell* aCell : aNext)
                    if (std::find(aPath.begin(), aPath.end(), aCell) == aPath.end() && aBest.size() < 12)
                        aWalk(aCell);
            }
            aPath.pop_back();
        };
        for (int c = 0; c < Vorn::gChainGridColumns; c++)
            for (int r = 0; r < Vorn::gChainGridRows; r++)
                if (Vorn::CChainCell* aCell = theManager.GetCell(c, r))
                    aWalk(aCell);
        return aBest;
    }

    // --- the hidden-object scene ------------------------------------------------------------
    void ActInScene(Vorn::CHoBoard& theBoard)
    {
        if (ContinueResult(Vorn::DialogId::HoStats) || mApp.CountDialogs() > 0)
            return;
        if (theBoard.IsWon() || theBoard.GetStateObject() != nullptr)
        {
            Wait(10);
            return;
        }
        // A listed thing that shows: click it.
        for (const Vorn::CHiddenObjectEntry& anEntry : theBoard.GetEntries())
            for (const std::string& aName : anEntry.mNamesToFind)
            {
                Vorn::CDrawableObject* anObject = theBoard.FindObject(aName);
                if (anObject == nullptr || anObject->IsCollected() || !anObject->IsEnabled() ||
                    theBoard.IsNameFound(aName))
                    continue;
                if (ClickPicked(theBoard, *anObject))
                {
                    Wait(15);
                    return;
                }
            }
        // An item the scene wants on one of its places.
        std::vector<std::string> anInventory = theBoard.GetInventory();
        for (Vorn::CSceneZone* aZone : theBoard.GetZones())
        {
            auto* aPlace = dynamic_cast<Vorn::CTransfertZone*>(aZone);
            if (aPlace == nullptr || aPlace->IsDisabled())
                continue;
            const std::string anItem = aPlace->GetItemNameToUse();
            auto aSlot = std::find(anInventory.begin(), anInventory.end(), anItem);
            if (anItem.empty() || aSlot == anInventory.end())
                continue;
            if (theBoard.GetHeldItemName() != anItem)
            {
                Vorn::Vector2 p = Vorn::CHoBoard::GetInventorySlotPos(static_cast<int>(aSlot - anInventory.begin()));
                ClickDesign(p.x + 30, p.y + 30);
                Wait(15);
                return;
            }
            const Vorn::Rect& r = aPlace->GetRect();
            ClickDesign(static_cast<float>(r.mX + r.mWidth / 2), static_cast<float>(r.mY + r.mHeight / 2));
            Wait(40);
            return;
        }
        // Something that opens (a cabinet door) and hides a listed thing.
        for (Vorn::CDrawableObject* anObject : theBoard.GetObjects())
            if (anObject->IsEnabled() && anObject->HasOpenedImage() && !anObject->IsOpened() &&
                !anObject->IsOpenLocked() && mOpened.size() < 8 &&
                std::find(mOpened.begin(), mOpened.end(), anObject) == mOpened.end())
            {
                mOpened.push_back(anObject);
                ClickPicked(theBoard, *anObject);
                Wait(40);
                return;
            }
        Wait(20);
    }

    // A place that still wants its item takes every click inside it.
    static bool InActiveZone(Vorn::CHoBoard& theBoard, int x, int y)
    {
        for (Vorn::CSceneZone* aZone : theBoard.GetZones())
            if (auto* aPlace = dynamic_cast<Vorn::CTransfertZone*>(aZone); aPlace != nullptr && !aPlace->IsDisabled())
            {
                const Vorn::Rect& r = aPlace->GetRect();
                if (x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight)
                    return true;
            }
        return false;
    }

    // A click on a point where the scene picks the object; false when no
    // point near it does.
    bool ClickPicked(Vorn::CHoBoard& theBoard, Vorn::CDrawableObject& theObject)
    {
        Vorn::Vector2 c = theObject.GetCentre();
        for (int r = 0; r < 90; r += 3)
            for (int k = 0; k < 9; k++)
            {
                int x = static_cast<int>(c.x) + (k % 3 - 1) * r, y = static_cast<int>(c.y) + (k / 3 - 1) * r;
                if (theBoard.PickObjectByMask(x, y) == &theObject && !InActiveZone(theBoard, x, y))
                {
                    ClickDesign(static_cast<float>(x), static_cast<float>(y));
                    return true;
                }
            }
        return false;
    }

    Vorn::CGameApp& mApp;
    int mStep = 0;
    int mNextAction = 0;
    bool mDone = false;
    std::string mFailure;
    std::string mStage = "start";
    std::vector<std::string> mStages;
    std::vector<std::pair<int, std::string>> mCheckpoints;
    bool mNameTyped = false;
    bool mModeChosen = false;
    bool mBrushOver = false;
    bool mLetterAnswered = false;
    // The contour game: the pick point minus the held creature's centre, and
    // the moves made to carry it.
    Vorn::Vector2 mGrab{};
    int mCarrySteps = 0;
    std::vector<Vorn::CDrawableObject*> mOpened;
};

} // namespace VornTest
