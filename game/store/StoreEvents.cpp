// The store's events between levels, as the update, drawing and mouse call
// them: the tutorial of the first visit, the central-table guide after the
// first won level, the trophy-room hint, the keeper's idle phrases, letters
// flying in, the purchase-progress cups with their panel, the end comic,
// the awards place, and the mini-game a phrase asked for.
#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/os/Utf16.h"
#include "game/app/GameApp.h"
#include "game/app/GameBars.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/TutorialGuide.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreBoard.h"
#include "game/store/StoreItemScenes.h"

namespace Vorn
{

namespace
{

// Runs the store board's events between levels from its per-frame update, draw and click handlers.
// SetUpTutorial reads the profile and picks a mode: the first-visit tutorial scene, the
// central-table guide, or the no-pass hint. UpdateTutorial then moves the tutorial on through the
// profile flag "start_tutorial_step", and SaveTutorialState writes the scene and guide back so a
// later visit resumes where it stopped. The one guide, mGuide, is shared: the idle phrases, the
// trophy hint and the letters start only while it is empty. Cups, the progress panel and letters
// advance each frame from mTotalPurchaseCost and the profile, and a "need_minigame" flag locks the
// store until OnMiniGameClosed frees it.
constexpr const char* kTutorialScene = "data/levels/store/store_tutorial_background.xml";
constexpr const char* kStartDialog = "data/dialogs/tutorial_dialogs/start_dialog.xml";
constexpr const char* kCentralTableDialog = "data/dialogs/tutorial_dialogs/buy_cebtral_table_dialog.xml";
constexpr const char* kNoPassDialog = "data/dialogs/tutorial_dialogs/no_pass_first_level.xml";
constexpr const char* kTrophyHintDialog = "data/dialogs/competitions/show_to_trophy_room.xml";
// The cup of the first competition (its level awards it as "cup_1"): once
// won, the keeper shows the way to the trophy room.
constexpr const char* kTrophyHintCup = "cup_1";
constexpr const char* kKeeperImage = "images/store/persons/morvin_tutorial/morvin_1";
constexpr const char* kLetterImage = "images/interface/letter/letter_close";
constexpr const char* kCupPresent = "images/interface/letter/letter_open_cup";
constexpr const char* kMiniGameBackground = "images/interface/mini_game_dialog/mini_game_background";
constexpr const char* kProgressFolder = "images/store/progress/";
// Holds every dialog id in kMiniGames plus 2, 19 and 8; while any of them is open, LaunchMiniGame
// opens nothing new.
constexpr int kMiniGameDialogs[] = {13, 16, 15, 14, 17, 2, 19, 8};
// The dialogs that keep the keeper quiet and the progress panel's hover away:
// options, letter, the mini-games, end comic, low frame rate.
constexpr int kBusyDialogs[] = {2, 12, 13, 14, 15, 16, 17, 18, 19};

// Pairs a "need_minigame" flag value with the dialog id that ShowMiniGame opens for it.
struct MiniGame
{
    const char* mFlag;
    int mDialogId;
};
constexpr MiniGame kMiniGames[] = {
    {"move_fishes", 13}, {"water", 14}, {"oxygen_delivering", 15}, {"contours", 16}, {"trinkets", 17},
};

// Shows or hides the "morvin" figure in each central-table item scene; a scene without that figure
// is skipped.
void SetTableKeepersEnabled(bool isEnabled)
{
    for (const char* aTable : kCentralTableScenes)
        if (CDrawableObject* aKeeper = FindInItemScene(aTable, "morvin"))
        {
            if (isEnabled)
                aKeeper->Enable();
            else
                aKeeper->Disable(true);
        }
}

// This is a substring test, so "table" matches any name containing it, which is why callers also
// exclude names with "disable".
bool NameHas(const std::string& theText, const char* theWord) { return theText.find(theWord) != std::string::npos; }

// An object counts as gone as soon as it starts fading out, so an object clicked this frame
// already counts as collected.
bool IsGone(const CDrawableObject* theObject) { return !theObject->IsEnabled() || theObject->IsFadingOut(); }

} // namespace

// ---------------------------------------------------------------------------
// Set-up

void CStoreBoard::SetClickable(ButtonWidget* theButton, bool isClickable)
{
    // A null button is ignored; clickability is only the widget's mMouseVisible flag.
    if (theButton != nullptr)
        theButton->mMouseVisible = isClickable;
}

void CStoreBoard::SetOfferClickable(int theIndex, bool isClickable)
{
    // Out-of-range indices are ignored, so callers can lock offers 2 and 3 even when fewer offers
    // exist.
    if (theIndex >= 0 && theIndex < static_cast<int>(mOfferButtons.size()))
        SetClickable(mOfferButtons[static_cast<size_t>(theIndex)], isClickable);
}

void CStoreBoard::SetUpTutorial()
{
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr)
        return;
    // Adds a standalone keeper figure at (755, 645) only when none is held yet, so a second call
    // adds nothing.
    auto aKeeperApart = [this] {
        if (mStoreKeeper != nullptr)
            return;
        mStoreKeeper = new CDrawableObject(kKeeperImage, this);
        mStoreKeeper->SetCentre(755, 645);
        AddObject(mStoreKeeper);
    };
    bool aTableBought = aProfile->HasPurchase("central_table");
    // Central-table guide mode: at least one level is won but the central table is not bought.
    // Start, design, offers 2 and 3 and the offer panel stay locked until UpdateCentralTableGuide
    // frees them.
    if (!aTableBought && aProfile->mLevel >= 1)
    {
        mCentralTableGuideMode = true;
        SetClickable(mStartButton, false);
        SetClickable(mDesignButton, false);
        mOfferPanelEnabled = false;
        SetOfferClickable(2, false);
        SetOfferClickable(3, false);
        mGuide = std::make_unique<CTutorialGuide>(kCentralTableDialog);
        SetTableKeepersEnabled(false);
        gCentralTableGuided = true;
        aKeeperApart();
    }
    else
    {
        // Outside that mode the table keepers are shown again and the global flag is cleared.
        SetTableKeepersEnabled(true);
        gCentralTableGuided = false;
    }

    // The tutorial runs until the flag reads "end_tutorial". An empty flag means a first visit,
    // which starts at "start_dialog". When both modes apply, the start dialog replaces the
    // central-table guide made above.
    std::string aStep = aProfile->GetFlag("start_tutorial_step");
    if (aStep != "end_tutorial")
    {
        if (aStep.empty())
            SetTutorialStep(aStep = "start_dialog");
        mTutorialScene = std::make_unique<CBaseBoard>(kTutorialScene, false);
        mTutorialScene->LoadObjects(kTutorialScene);
        // From here the keeper is the figure inside the tutorial scene, not a standalone one.
        mStoreKeeper = mTutorialScene->FindObject("morvin_1");
        mOfferPanelEnabled = false;
        SetClickable(mStartButton, false);
        SetClickable(mDesignButton, false);
        // Offers 1 to 3 are locked; offer 0 keeps its clickable state.
        for (int i = 1; i <= 3; i++)
            SetOfferClickable(i, false);
        mGuide = std::make_unique<CTutorialGuide>(kStartDialog);
        // Resuming at the last step re-opens the start button that UpdateTutorialSteps had
        // unlocked.
        if (aStep == "show_to_start_button")
            SetClickable(mStartButton, true);
        // Saved info restores the visit: objects that were gone are disabled again, and the arrow
        // and phrase go back to where they were. A phrase past 4 means the offer panel was already
        // open; for example, phrase 5 enables it.
        if (const CTutorialBoardInfo* anInfo = aProfile->GetTutorialInfo())
        {
            for (const std::string& aName : anInfo->mDisabledNames)
                for (CDrawableObject* anObject : mTutorialScene->GetObjects())
                    if (anObject->GetName() == aName)
                        anObject->Disable(true);
            if (!anInfo->mArrowName.empty())
                mGuide->SetArrowDirection(anInfo->mArrowName);
            mGuide->SetArrowPos(anInfo->mArrowX, anInfo->mArrowY);
            mGuide->SetPhraseIndex(anInfo->mPhraseNumber);
            if (anInfo->mPhraseNumber > 4)
                mOfferPanelEnabled = true;
            // Back in the variant choice: only for an offer that is there and
            // not bought, so nothing is bought twice.
            if ((anInfo->mPhraseNumber == 6 || anInfo->mPhraseNumber == 7) && !mOffers.empty() &&
                !aProfile->HasPurchase(mOffers.front()->mName) && !mOfferButtons.empty())
                ButtonDepress(mOfferButtons.front()->mId);
        }
        // A brush that was held when the state was saved is held again.
        if (aProfile->GetFlag("brush_selected") == "yes")
            mBrushSelected = true;
        // Returning here keeps a running tutorial from also taking the no-pass branch below.
        return;
    }
    // After the tutorial, on level 0 with no central table, the no-pass dialog plays and design
    // and the table keepers stay off; the start button remains usable.
    if (!aTableBought && aProfile->mLevel == 0)
    {
        aKeeperApart();
        mGuide = std::make_unique<CTutorialGuide>(kNoPassDialog);
        SetClickable(mDesignButton, false);
        SetTableKeepersEnabled(false);
    }
}

// ---------------------------------------------------------------------------
// The tutorial

int CStoreBoard::GetGuideProgress() const
{
    // Without a guide the progress reads as the largest int, so every "progress > n" test passes
    // and a step waiting on the guide moves on.
    return mGuide != nullptr ? mGuide->GetProgress() : std::numeric_limits<int>::max();
}

void CStoreBoard::SetTutorialStep(const std::string& theStep)
{
    if (CPlayerProfile* aProfile = Profile())
        aProfile->SetFlag("start_tutorial_step", theStep);
}

// Moves the guide one phrase on and saves at once, so a restart resumes at the new phrase.
void CStoreBoard::AdvanceTutorial()
{
    if (mGuide != nullptr)
        mGuide->SkipPhrase();
    SaveTutorialState();
}

// Fades every tutorial object whose name contains the word, such as all objects tied to the
// chairs.
void CStoreBoard::FadeOutTutorialObjects(const char* theName)
{
    if (mTutorialScene == nullptr)
        return;
    for (CDrawableObject* anObject : mTutorialScene->GetObjects())
        if (NameHas(anObject->GetName(), theName))
            anObject->FadeOut(3);
}

// Uses IsEnabled alone, unlike IsGone, so an object that is still fading out is still counted.
int CStoreBoard::CountTutorialObjects(const char* theWord) const
{
    if (mTutorialScene == nullptr)
        return 0;
    int n = 0;
    for (const CDrawableObject* anObject : mTutorialScene->GetObjects())
        if (anObject->IsEnabled() && NameHas(anObject->GetName(), theWord) &&
            !NameHas(anObject->GetName(), "disable"))
            n++;
    return n;
}

// Returns the first object still to act on in the current step, for the hint blink. In "use_brush"
// that is the brush until it is picked up, then the first streamer. Other steps return null.
CDrawableObject* CStoreBoard::GetTutorialTarget() const
{
    CPlayerProfile* aProfile = Profile();
    if (mTutorialScene == nullptr || aProfile == nullptr)
        return nullptr;
    std::string aStep = aProfile->GetFlag("start_tutorial_step");
    auto aFirst = [this](const char* theWord, const char* theExcept) -> CDrawableObject* {
        for (CDrawableObject* anObject : mTutorialScene->GetObjects())
            if (!IsGone(anObject) && NameHas(anObject->GetName(), theWord) &&
                !NameHas(anObject->GetName(), theExcept))
                return anObject;
        return nullptr;
    };
    if (aStep == "collect_chairs")
        return aFirst("chair", "disable_with_chairs");
    if (aStep == "collect_tables")
        return aFirst("table", "disable_with_tables");
    if (aStep == "collect_plakats")
        return aFirst("plakat", "disable_with_plakats");
    if (aStep == "use_brush")
        return mBrushSelected ? aFirst("serpantin", "disable_with_serpantin") : mTutorialScene->FindObject("brush");
    return nullptr;
}

// mArrowPanelOffset keeps last frame's panel offset; a negative value means it is unset, and the
// first call seeds it. Between the ends, an offset that has not grown is rising or still. For
// example, last 100 and now 90 aims up, while last 90 and now 100 is falling and aims down. The
// arrow moves 5 per call when theFaster is set and it is over 100 away, otherwise 2.5.
void CStoreBoard::MoveGuideArrow(float theUpX, float theUpY, float theDownX, float theDownY, bool theFaster)
{
    if (mGuide == nullptr)
        return;
    // The panel is up, or rising or still between its ends: point at the
    // panel's buttons; otherwise at where the panel will rise from.
    if (mArrowPanelOffset < 0)
        mArrowPanelOffset = mOfferPanelOffset;
    bool aBetween = mOfferPanelOffset > 7 && mOfferPanelOffset < 140;
    bool anUp = mOfferPanelOffset == 7 || (aBetween && mOfferPanelOffset <= mArrowPanelOffset);
    mArrowPanelOffset = mOfferPanelOffset;
    float x = anUp ? theUpX : theDownX, y = anUp ? theUpY : theDownY;
    Vector2 anArrow = mGuide->GetArrowPos();
    float aStep = theFaster && std::hypot(anArrow.x - x, anArrow.y - y) > 100 ? 5.0f : 2.5f;
    mGuide->MoveArrowToward(x, y, aStep);
}

// Each frame, in order: the keeper pose, the one-time trophy hint, the central-table guide, then
// the tutorial steps.
void CStoreBoard::UpdateTutorial()
{
    UpdateKeeperPose();
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr)
        return;
    // The trophy hint needs a free guide, an unset flag, the cup_1 award and a bought awards
    // place. Setting the flag first makes the hint play only once.
    if (mGuide == nullptr && aProfile->GetFlag("tropgy_help").empty() && !aProfile->GetCup(kTrophyHintCup).empty() &&
        aProfile->HasPurchase("awards_place"))
    {
        aProfile->SetFlag("tropgy_help", "started");
        mGuide = std::make_unique<CTutorialGuide>(kTrophyHintDialog);
    }
    if (mCentralTableGuideMode && mGuide != nullptr)
        UpdateCentralTableGuide();
    if (mTutorialScene != nullptr)
        UpdateTutorialSteps();
}

// Called only while mGuide exists. At phrase 1 the panel opens and the arrow leads to the offer,
// and opening the variant choice moves to phrase 2. At phrase 2, once the choice has closed,
// everything locked in SetUpTutorial is unlocked.
void CStoreBoard::UpdateCentralTableGuide()
{
    int aProgress = mGuide->GetProgress();
    if (aProgress == 1)
    {
        mOfferPanelEnabled = true;
        MoveGuideArrow(495, 638, 495, 765, true);
        if (mVariantChoiceOpen)
        {
            mGuide->SkipPhrase();
            mGuide->HideArrow();
        }
    }
    else if (aProgress == 2 && !mVariantChoiceOpen)
    {
        SetClickable(mStartButton, true);
        SetClickable(mDesignButton, true);
        SetOfferClickable(2, true);
        SetOfferClickable(3, true);
        mGuide->SkipPhrase();
    }
}

void CStoreBoard::UpdateTutorialSteps()
{
    // The profile is not checked here; UpdateTutorial has already returned when it is null.
    CPlayerProfile* aProfile = Profile();
    mTutorialScene->Update();
    std::string aStep = aProfile->GetFlag("start_tutorial_step");
    bool aCollecting =
        aStep == "collect_chairs" || aStep == "collect_tables" || aStep == "use_brush" || aStep == "collect_plakats";
    if (aCollecting)
    {
        // In a collecting step, every 7 seconds without a right click the current target blinks; a
        // right click resets this timer in TutorialClick.
        mTutorialHintTimer += gFrameTime;
        if (mTutorialHintTimer > 7)
        {
            mTutorialHintTimer = 0;
            if (CDrawableObject* aTarget = GetTutorialTarget())
                aTarget->StartBlink(nullptr, 3);
        }
    }
    // Each branch waits for its own condition and then sets the next step, so the steps run
    // strictly in this order.
    if (aStep == "start_dialog")
    {
        if (GetGuideProgress() > 0)
        {
            SetTutorialStep("collect_chairs");
            SaveTutorialState();
        }
    }
    else if (aStep == "collect_chairs")
    {
        if (CountChairs() == 0)
        {
            SetTutorialStep("collect_tables");
            FadeOutTutorialObjects("disable_with_chairs");
            AdvanceTutorial();
        }
    }
    else if (aStep == "collect_tables")
    {
        if (CountTables() == 0)
        {
            SetTutorialStep("use_brush");
            FadeOutTutorialObjects("disable_with_tables");
            AdvanceTutorial();
        }
    }
    else if (aStep == "use_brush")
    {
        // A held brush follows the mouse. The mouse position is divided by gScale and the grab
        // offset is added. For example, with the centre at 300 and a grab at 290, the offset is
        // 10, and a mouse at 400 puts the centre at 410.
        CDrawableObject* aBrush = mTutorialScene->FindObject("brush");
        if (mBrushSelected && aBrush != nullptr && gAppBase != nullptr && gAppBase->mWidgetManager != nullptr)
            aBrush->SetCentre(static_cast<float>(gAppBase->mWidgetManager->mLastMouseX) / gScale + mBrushGrabX,
                              static_cast<float>(gAppBase->mWidgetManager->mLastMouseY) / gScale + mBrushGrabY);
        if (CountSerpantins() == 0)
        {
            FadeOutTutorialObjects("disable_with_serpantin");
            mBrushSelected = false;
            // The profile flag is cleared as well, so a resumed visit does not pick the brush up
            // again.
            aProfile->SetFlag("brush_selected", "no");
            SetTutorialStep("collect_plakats");
            if (aBrush != nullptr)
                aBrush->FadeOut(3);
            AdvanceTutorial();
        }
    }
    else if (aStep == "collect_plakats")
    {
        if (CountPlakats() == 0)
        {
            FadeOutTutorialObjects("disable_with_plakats");
            // The offer panel opens because this step needs a purchase.
            SetTutorialStep("buy_aquarium");
            mOfferPanelEnabled = true;
            AdvanceTutorial();
        }
    }
    else if (aStep == "buy_aquarium")
    {
        // The arrow leads to the offer buttons until the variant choice opens.
        MoveGuideArrow(355, 640, 370, 760, false);
        if (mVariantChoiceOpen)
        {
            SetTutorialStep("buy_selected_aquarium");
            SaveTutorialState();
            if (mGuide != nullptr)
            {
                mGuide->SkipPhrase();
                mGuide->HideArrow();
            }
        }
    }
    else if (aStep == "buy_selected_aquarium")
    {
        // Only a purchase ends the step: a choice closed some other way (a
        // visit left before the phrase that reopens it) must not take the
        // tutorial on with nothing bought; the offer opens the choice again.
        if (!mVariantChoiceOpen && aProfile->GetPurchaseCount() > 0)
        {
            SetTutorialStep("show_first_client");
            AdvanceTutorial();
        }
    }
    else if (aStep == "show_first_client")
    {
        // Phrases up to 7 are skipped automatically, one per frame. Phrase 8 waits for the player,
        // because neither branch acts. Past 8, the next step starts.
        int aProgress = GetGuideProgress();
        if (aProgress <= 7 && mGuide != nullptr)
            mGuide->SkipPhrase();
        else if (aProgress > 8)
        {
            SetTutorialStep("show_where_money");
            SaveTutorialState();
        }
    }
    else if (aStep == "show_where_money")
    {
        if (GetGuideProgress() > 9)
        {
            SaveTutorialState();
            SetTutorialStep("show_to_start_button");
            SetClickable(mStartButton, true);
        }
    }
}

// In the collecting steps, a click on a matching object fades it; any other click plays the wrong
// sound. Steps other than these and "use_brush" always play the store's wrong sound.
void CStoreBoard::TutorialClick(int x, int y)
{
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr || mTutorialScene == nullptr)
        return;
    std::string aStep = aProfile->GetFlag("start_tutorial_step");
    const char* aWord = aStep == "collect_chairs"    ? "chair"
                        : aStep == "collect_tables"  ? "table"
                        : aStep == "collect_plakats" ? "plakat"
                                                     : nullptr;
    auto aRight = [this] {
        mTutorialHintTimer = 0;
        PlaySound("sounds/tutorial_sounds/click_right");
    };
    if (aWord != nullptr)
    {
        // Only an object of the current kind that is not tied to a "disable" group and not already
        // fading counts as right.
        CDrawableObject* anObject = mTutorialScene->PickObjectByMask(x, y);
        if (anObject != nullptr && NameHas(anObject->GetName(), aWord) && !NameHas(anObject->GetName(), "disable") &&
            !anObject->IsFadingOut())
        {
            anObject->FadeOut(3.5f);
            aRight();
        }
        else
            PlaySound("sounds/tutorial_sounds/click_wrong");
        return;
    }
    if (aStep != "use_brush")
    {
        PlaySound("sounds/store_sounds/click_wrong");
        return;
    }
    CDrawableObject* aBrush = mTutorialScene->FindObject("brush");
    // The first click must hit the brush's rectangle. It records the offset from the click to the
    // brush centre, which UpdateTutorialSteps keeps while dragging.
    if (!mBrushSelected)
    {
        if (aBrush != nullptr && aBrush->HitTestRect(x, y))
        {
            mBrushSelected = true;
            aProfile->SetFlag("brush_selected", "yes");
            Vector2 aCentre = aBrush->GetCentre();
            mBrushGrabX = aCentre.x - static_cast<float>(x);
            mBrushGrabY = aCentre.y - static_cast<float>(y);
            aRight();
        }
        else
            PlaySound("sounds/tutorial_sounds/click_wrong");
        return;
    }
    // With the brush held, a click clears the first visible streamer the brush overlaps, one per
    // click, with the brush animation playing.
    for (CDrawableObject* anObject : mTutorialScene->GetObjects())
        if (aBrush != nullptr && NameHas(anObject->GetName(), "serpantin") && !IsGone(anObject) &&
            aBrush->Overlaps(*anObject, 1))
        {
            aBrush->PlayAnimation("data/animations/tutorial_brush.anm", false, false);
            anObject->FadeOut(3.5f);
            aRight();
            return;
        }
    PlaySound("sounds/tutorial_sounds/click_wrong");
}

// The snapshot holds the names of every gone object, the arrow position ((-1, -1) without a guide)
// and the phrase number (0 without a guide). The step itself lives in its own profile flag.
void CStoreBoard::SaveTutorialState()
{
    CPlayerProfile* aProfile = Profile();
    if (mTutorialScene == nullptr || aProfile == nullptr)
        return;
    CTutorialBoardInfo anInfo;
    for (const CDrawableObject* anObject : mTutorialScene->GetObjects())
        if (IsGone(anObject))
            anInfo.mDisabledNames.push_back(anObject->GetName());
    Vector2 anArrow = mGuide != nullptr ? mGuide->GetArrowPos() : Vector2(-1, -1);
    anInfo.mArrowX = anArrow.x;
    anInfo.mArrowY = anArrow.y;
    anInfo.mPhraseNumber = mGuide != nullptr ? mGuide->GetProgress() : 0;
    aProfile->SetTutorialInfo(anInfo);
}

// ---------------------------------------------------------------------------
// Idle phrases

void CStoreBoard::UpdateIdlePhrases()
{
    CPlayerProfile* aProfile = Profile();
    // No idle phrases play during the central-table guide.
    if (aProfile == nullptr || mCentralTableGuideMode)
        return;
    // Any busy state resets the idle clock. Open description panels count as busy only when
    // nothing was just bought.
    bool aBusy = mDesignMode || (!mDescriptionPanels.empty() && !mJustBought) || mVariantChoiceOpen ||
                 mLetter != nullptr;
    for (int anId : kBusyDialogs)
        aBusy = aBusy || IsDialogOpen(anId);
    if (aBusy)
    {
        mIdleTime = 0;
        return;
    }
    // While a phrase shows, a cooldown (a negative time) is kept and any other time goes back to
    // 0. After a purchase the time is set to 8.5, so the after-buy phrase comes about 1.5 seconds
    // after the guide ends.
    if (mGuide != nullptr)
    {
        if (mIdleTime >= 0)
            mIdleTime = 0;
        if (mJustBought)
            mIdleTime = 8.5f;
        return;
    }
    // Only more than 10 seconds of idle time starts a phrase.
    mIdleTime += gFrameTime;
    if (mIdleTime <= 10)
        return;
    std::string aFile;
    if (mJustBought)
    {
        aFile = FormatString("data/dialogs/player_no_action/after_buy_%i.xml", RandomInt(5));
        mJustBought = false;
    }
    else
    {
        int n = RandomInt(5);
        aFile = FormatString(mCanBuy ? "data/dialogs/player_no_action/can_buy_%i.xml"
                                     : "data/dialogs/player_no_action/not_can_buy_%i.xml",
                             n);
    }
    // With 18 purchases the choice is overridden: the last-cup phrase plays while cup "8" is
    // missing, and no phrase plays once it is held.
    if (aProfile->GetPurchaseCount() == 18)
        aFile = aProfile->GetCup("8").empty()
                    ? FormatString("data/dialogs/player_no_action/not_have_last_cup_%i.xml", RandomInt(5))
                    : std::string();
    if (!aFile.empty())
        mGuide = std::make_unique<CTutorialGuide>(aFile);
    // Starting from -25 makes the next phrase need about 35 idle seconds. Becoming busy resets the
    // time to 0, which leaves only the 10 seconds.
    mIdleTime = -25;
}

// ---------------------------------------------------------------------------
// Letters

bool CStoreBoard::ShowLetterDialog(int theTextId, const std::string& thePresentPath)
{
    // Returns false only when the letter dialog cannot be made. A dialog that is a CLetterPresent
    // also gets the present image.
    BoardDialogArgs anArgs;
    anArgs.mTextId = theTextId;
    Dialog* aDialog = OpenBoardDialog(DialogId::Letter, kLetterImage, anArgs);
    if (aDialog == nullptr)
        return false;
    if (auto* aPresent = dynamic_cast<CLetterPresent*>(aDialog))
        aPresent->SetPresent(thePresentPath);
    return true;
}

void CStoreBoard::UpdateLetter()
{
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr)
        return;
    // A letter starts only when the profile holds a text id (-1 means none), nothing else flies,
    // the guide is free, dialog 17 and the letter dialog are closed, and no mini-game is pending.
    if (mLetter == nullptr && aProfile->GetLetterTextId() != -1 && mGuide == nullptr &&
        !IsDialogOpen(17) && !IsDialogOpen(DialogId::Letter) && aProfile->GetFlag("need_minigame").empty())
        mLetter = std::make_unique<CStoreLetter>();
    if (mLetter == nullptr)
        return;
    CStoreLetter& l = *mLetter;
    // For the first 1.5 seconds the letter blinks, its alpha swinging between 0 and 1 at 4 per
    // second. After that it fades in at 2 per second. It starts flying after 2 seconds.
    if (l.mAge > 1.5f)
        l.mAlpha += 2 * gFrameTime;
    else
    {
        l.mAlpha += static_cast<float>(l.mBlinkDirection) * 4 * gFrameTime;
        if (l.mAlpha >= 1)
            l.mBlinkDirection = -1;
        else if (l.mAlpha <= 0)
            l.mBlinkDirection = 1;
    }
    l.mAlpha = std::clamp(l.mAlpha, 0.0f, 1.0f);
    l.mAge += gFrameTime;
    if (l.mAge <= 2)
        return;
    // The scale grows by 1 per second up to 1. The dialog opens only once the letter has arrived
    // and reached full size.
    l.mScale = std::min(1.0f, l.mScale + gFrameTime);
    Vector2 aPos(l.mX, l.mY);
    bool anArrived = MoveToward(aPos, l.mTargetX, l.mTargetY, 8);
    l.mX = aPos.x;
    l.mY = aPos.y;
    if (!anArrived || l.mScale != 1)
        return;
    // A cup letter passes -1, so a text letter that was waiting keeps its id for later.
    int anId = l.mCup ? -1 : aProfile->GetLetterTextId();
    bool aCup = l.mCup;
    std::string aPresent = l.mPresentPath;
    // The values above are copied first because l refers into the letter that is destroyed here.
    mLetter.reset();
    // A letter whose dialog cannot be made keeps its text id.
    if (ShowLetterDialog(anId, aPresent) && !aCup && !IsButtonLetter(anId))
        aProfile->ClearLetterTextId();
}

void CStoreBoard::DrawLetter(Graphics* g)
{
    if (mLetter == nullptr || gAppBase == nullptr)
        return;
    Image* anImage = gAppBase->GetImage(kLetterImage, true);
    if (anImage == nullptr)
        return;
    const CStoreLetter& l = *mLetter;
    // t is the share of the path already travelled: 0 at the start and 1 on arrival. A zero-length
    // path counts as arrived.
    float aWhole = std::hypot(l.mTargetX - l.mStartX, l.mTargetY - l.mStartY);
    float aLeft = std::hypot(l.mTargetX - l.mX, l.mTargetY - l.mY);
    float t = aWhole > 0 ? (aWhole - aLeft) / aWhole : 1;
    Vector2 d = aLeft > 0 ? Vector2((l.mTargetX - l.mX) / aLeft, (l.mTargetY - l.mY) / aLeft) : Vector2(1, 0);
    // acos returns 0 to pi, so the sideways offset's y is never negative. The swing is 100 at
    // halfway and 0 at both ends, so the letter lands exactly on its target.
    float aTheta = std::acos(std::clamp(d.x, -1.0f, 1.0f));
    // The letter swings out of its straight path and back in.
    float aSwing = 100 * std::sin(3.14159265f * t);
    float dx = aSwing * std::cos(aTheta), dy = aSwing * std::sin(aTheta);
    // The colour's alpha fades the image; positions are in board units scaled by gScale.
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, static_cast<int>(l.mAlpha * 255)));
    AffineTransform aTransform;
    aTransform.Scale(l.mScale * gScale, l.mScale * gScale);
    g->DrawImageTransform(anImage, aTransform, (l.mX + dx) * gScale, (l.mY + dy) * gScale);
    g->SetColorizeImages(false);
}

// ---------------------------------------------------------------------------
// Cups and the progress panel

void CStoreBoard::AwardCup(const char* theCup)
{
    CPlayerProfile* aProfile = Profile();
    // The profile is not checked; UpdateCups calls this only after its own check.
    aProfile->AwardCup(theCup, "gold");
    // The bar is held full while the cup letter flies and its dialog is open.
    mProgressFraction = 1;
    mCupJustWon = true;
    // A letter the player was waiting for keeps its id and follows the cup's.
    mLetter = std::make_unique<CStoreLetter>();
    mLetter->mPresentPath = kCupPresent;
    mLetter->mCup = true;
    PlaySound("sounds/minigames/congratulations");
    StartEffect(664, 15, "receive_cup");
}

void CStoreBoard::UpdateCups()
{
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr)
        return;
    // The end comic starts once, after cup "8" is gold and no letter, flying item or letter dialog
    // is in the way.
    if (aProfile->GetCup("8") == "gold" && aProfile->GetFlag("end_comix") != "started" && mLetter == nullptr &&
        mFlyingItem == nullptr && !IsDialogOpen(DialogId::Letter))
    {
        aProfile->SetFlag("end_comix", "started");
        ShowEndComixDialog();
    }
    const int* t = gGameSettings.mCupMoneys;
    int T = mTotalPurchaseCost;
    int P = mPreviewPrice;
    // At most one cup is awarded per frame, in the order 6, 7, 8. A total that jumps past t[0] and
    // t[1] at once gets cup 6 on this frame and cup 7 on the next.
    if (T >= t[0] && aProfile->GetCup("6").empty())
        AwardCup("6");
    else if (T >= t[1] && aProfile->GetCup("7").empty())
        AwardCup("7");
    else if (T >= t[2] && aProfile->GetCup("8").empty())
        AwardCup("8");
    // The bar's range is the band the total is in, and the preview price counts toward it. With
    // t[0]=1000, t[1]=3000, T=1500 and P=500, f is (2000-1000)/2000 = 0.5. A total past t[2] falls
    // back to [0, t[0]], which clamps to a full bar.
    int aLow = 0, aHigh = t[0];
    if (T >= t[0] && T < t[1])
        aLow = t[0], aHigh = t[1];
    else if (T >= t[1] && T <= t[2])
        aLow = t[1], aHigh = t[2];
    // An empty range (a threshold of 0, or two equal ones) is a full bar.
    float f = aHigh > aLow ? std::clamp(static_cast<float>(P + T - aLow) / static_cast<float>(aHigh - aLow), 0.0f, 1.0f)
                           : 1.0f;
    // The hold on the bar ends once the cup letter has landed and its dialog has closed.
    if (mLetter == nullptr && !IsDialogOpen(DialogId::Letter))
        mCupJustWon = false;
    if (!mCupJustWon)
        Approach(mProgressFraction, f, 0.002f);

    // The panel shows for 10 seconds after the last nonzero preview price, or while the mouse is
    // over the top strip and no busy dialog is open. In the tutorial it shows only at phrase 7.
    mProgressPanelTimer += gFrameTime;
    if (P != 0)
        mProgressPanelTimer = 0;
    bool aWanted = mProgressPanelTimer < 10 && (!IsDialogOpen(DialogId::Letter) || mCupJustWon);
    bool aDialogOpen = false;
    for (int anId : kBusyDialogs)
        aDialogOpen = aDialogOpen || IsDialogOpen(anId);
    if (!aDialogOpen && IsMouseIn(340, 0, 690, 60))
        aWanted = true;
    if (mTutorialScene != nullptr)
        aWanted = mGuide != nullptr && mGuide->GetProgress() == 7;
    // The panel slides at 45 units per second between -50 (hidden) and 0 (shown).
    mProgressPanelY += (aWanted || mCupJustWon ? 45 : -45) * gFrameTime;
    mProgressPanelY = std::clamp(mProgressPanelY, -50.0f, 0.0f);
}

std::string CStoreBoard::GetProgressCupImage() const
{
    const int* t = gGameSettings.mCupMoneys;
    int T = mTotalPurchaseCost;
    const char* aName;
    // Normally the image shows the next cup to earn. Just after a win it shows the cup just won: a
    // total between t[0] and t[1] shows cup 6, not 7.
    if (mCupJustWon)
        aName = T < t[1] ? "progress_cup_6" : T < t[2] ? "progress_cup_7" : "progress_cup_8";
    else
        aName = T < t[0]   ? "progress_cup_6"
                : T < t[1] ? "progress_cup_7"
                : T < t[2] ? "progress_cup_8"
                           : "progress_cup_8_complete";
    return std::string(kProgressFolder) + aName;
}

void CStoreBoard::DrawProgressPanel(Graphics* g)
{
    if (gAppBase == nullptr)
        return;
    if (Image* aBack = gAppBase->GetImage(std::string(kProgressFolder) + "progress_background", true))
        DrawIcon(g, aBack, static_cast<int>(345 * gScale), static_cast<int>(mProgressPanelY * gScale));
    // The bar's width is the fraction of 282, starting at x 362 just inside the background.
    DrawStoreProgressBar(g, static_cast<int>(mProgressFraction * 282), 362, mProgressPanelY + 6);
    if (Image* aCup = gAppBase->GetImage(GetProgressCupImage(), true))
    {
        AffineTransform aTransform;
        aTransform.Scale(gScale, gScale);
        g->DrawImageTransform(aCup, aTransform, 664 * gScale, (mProgressPanelY + 14) * gScale);
    }
}

// ---------------------------------------------------------------------------
// The end comic and the mini-games

bool CStoreBoard::ShowEndComixDialog()
{
    return OpenBoardDialog(DialogId::EndComix, "images/end_comix/background", BoardDialogArgs()) != nullptr;
}

// Returns false for a flag that names no game, or when the game's dialog cannot be made.
bool CStoreBoard::ShowMiniGame(const std::string& theName)
{
    for (const MiniGame& aGame : kMiniGames)
        if (theName == aGame.mFlag)
            return OpenBoardDialog(aGame.mDialogId, kMiniGameBackground, BoardDialogArgs()) != nullptr;
    return false;
}

void CStoreBoard::LaunchMiniGame()
{
    CPlayerProfile* aProfile = Profile();
    // The locks below are applied on each call while a request is pending, even when the game must
    // wait for the guide or an open mini-game dialog.
    if (aProfile == nullptr || IsLeaving())
        return;
    std::string aGame = aProfile->GetFlag("need_minigame");
    if (aGame.empty())
        return;
    SetClickable(mStartButton, false);
    SetClickable(mDesignButton, false);
    mOfferPanelEnabled = false;
    if (mGuide != nullptr)
        return;
    for (int anId : kMiniGameDialogs)
        if (IsDialogOpen(anId))
            return;
    if (ShowMiniGame(aGame))
        return;
    // No such game, or its dialog cannot be made: the request goes, so the
    // store does not stay locked.
    DebugPrint(L"The store cannot open the mini-game \"%ls\"; its request is dropped.\n",
               Utf8ToUtf16(aGame).c_str());
    // OnMiniGameClosed unlocks the store just as a finished game would.
    aProfile->RemoveFlag("need_minigame");
    OnMiniGameClosed(aGame);
}

// ---------------------------------------------------------------------------
// The awards place and the return from a mini-game

void CStoreBoard::CheckAwardsPlace()
{
    // The first of these objects found decides the value; if none is found, the previous value
    // stays.
    for (const char* aName : {"awards_place_1_1", "awards_place_2_1", "awards_place_3_1"})
        if (CDrawableObject* anObject = FindObject(aName))
        {
            mAwardsPlaceBought = anObject->IsEnabled();
            return;
        }
}

bool CStoreBoard::IsMouseOverAwardsPlace()
{
    if (mDesignMode || mVariantChoiceOpen || mLetter != nullptr)
        return false;
    CheckAwardsPlace();
    if (!mAwardsPlaceBought)
        return false;
    // Any of these dialogs blocks the hover. The list is the kMiniGameDialogs ids plus 18 and 12.
    for (int anId : {18, 13, 16, 15, 14, 17, 2, 19, 8, 12})
        if (IsDialogOpen(anId))
            return false;
    return IsMouseIn(834, 550, 1024, 705);
}

void CStoreBoard::OnMiniGameClosed(const std::string& theName)
{
    // Undoes the locks from LaunchMiniGame and gives the board keyboard focus again.
    SetClickable(mStartButton, true);
    SetClickable(mDesignButton, true);
    mOfferPanelEnabled = true;
    if (gAppBase != nullptr && gAppBase->mWidgetManager != nullptr)
        gAppBase->mWidgetManager->SetFocus(this);
    if (theName != "trinkets")
        return;
    // Finishing the trinkets game shows the trinket supports in every central-table scene.
    for (const char* aTable : kCentralTableScenes)
        for (const char* aPart : {"support_for_trinkets", "support_for_trinkets_2"})
            if (CDrawableObject* anObject = FindInItemScene(aTable, aPart))
                anObject->Enable();
}

} // namespace Vorn
