#pragma once
// The aquarium store between the levels: the store scene with the item
// scenes of what the player bought, the money counter, the row of offers,
// the variant choice with its description panels and previews, design mode
// (switching a bought group to another variant), the store keeper's poses,
// the visitors and the coins they pay, and the start button that sends the
// player into the next level.
//
// Split by topic: StoreBoard.cpp (construction, widgets, update, drawing,
// mouse and keys, the next level), StorePurchases.cpp (offers, variants,
// buying, design mode, panels, button moves, the flying item),
// StoreKeeper.cpp (keeper poses, visitors, coins), StoreEvents.cpp (the
// tutorial, letters, cups and mini-game launch the update calls).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Matrix.h"
#include "framework/widgets/WidgetListeners.h"
#include "game/app/GameSettings.h"
#include "game/scene/BaseBoard.h"
#include "game/store/KeeperPoses.h"

namespace Vorn
{

class ButtonWidget;
class CCoinFly;
class CPlayerProfile;
class CTutorialGuide;
class Font;
class Image;
class Slider;

// A button flying to a point, or into another button (then hidden on
// arrival), with a short bounce at a point or a recoil before leaving.
struct CButtonMove
{
    CButtonMove(ButtonWidget* theButton, float theTargetX, float theTargetY, float theDelay);
    CButtonMove(ButtonWidget* theButton, ButtonWidget* theTargetButton, float theDelay);

    float mX = 0, mY = 0;
    float mTargetX = 0, mTargetY = 0;
    float mDirX = 0, mDirY = 0;
    float mStartX = 0, mStartY = 0;
    ButtonWidget* mButton = nullptr;
    ButtonWidget* mTargetButton = nullptr;
    float mDelay = 0;
    float mBouncePhase = 0;
    float mRecoilPhase = 0;
    float mSpeed = 1.2f;
};

// A description beside an offer (a group) or a variant button (an item).
struct CDescriptionPanel
{
    const CPurchaseGroup* mGroup = nullptr;
    const CPurchaseItem* mItem = nullptr;
    ButtonWidget* mButton = nullptr;
    float mAlpha = 0;
    float mFlash = 0;
    float mFlashTimer = 0;
    int mFlashDirection = 1;
};

// A present flying into the store after a letter.
struct CStoreFlyingItem
{
    Image* mImage = nullptr;
    float mX = 0, mY = 0;
    float mAlpha = 1;
    float mScale = 1;
    float mSpeed = 0;
};

// The envelope that flies across the store (its motion is the letter's part).
struct CStoreLetter
{
    float mAlpha = 0;
    int mBlinkDirection = 1;
    float mAge = 0;
    float mScale = 0.25f;
    float mX = 940, mY = 110;
    float mTargetX = 512, mTargetY = 384;
    float mStartX = 940, mStartY = 110;
    std::string mPresentPath;
    // A cup's letter: its page shows the present alone, and a letter the
    // player was waiting for keeps its text id and follows.
    bool mCup = false;
};

// Control ids of the store.
namespace StoreButton
{
constexpr int Start = 1;
constexpr int FirstOffer = 2;     // 2..5
constexpr int FirstVariant = 6;   // 6..9
constexpr int Design = 10;
constexpr int Options = 11;
constexpr int CloseDesign = 20;
constexpr int Previous = 21;
constexpr int Next = 22;
constexpr int FirstGroup = 30;
constexpr int DesignSlider = 1;
} // namespace StoreButton

// A button's label: the game text in the simple font, white in both states
// (the store's and the main menu's buttons).
void SetWhiteLabel(ButtonWidget* theButton, int theTextId);

class CStoreBoard : public CBaseBoard, public SliderListener
{
public:
    explicit CStoreBoard(const std::string& theLevelPath);
    ~CStoreBoard() override;

    // --- widget and board -------------------------------------------------------
    void AddedToManager(WidgetManager* theManager) override;
    void RemovedFromManager(WidgetManager* theManager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void KeyDown(int theKey) override;
    void MouseDown(int x, int y, int theClickCode) override;
    void OnMiniGameClosed(const std::string& theName) override;
    void StartItemFly(Image* theImage, float x, float y) override;
    bool DrawObjectOverride(Graphics* g, CDrawableObject* theObject) override;
    bool DrawStoreItemScene(Graphics* g, const std::string& theName, float theAlpha) override;
    int GetBoardKind() const { return 2; }

    // --- listeners ----------------------------------------------------------------
    void ButtonDepress(int theId) override;
    void ButtonMouseEnter(int theId) override;
    void ButtonMouseLeave(int theId) override;
    void SliderValueChanged(int theId, double theValue) override;

    // --- keeper, visitors and coins ---------------------------------------------------
    void ChangeKeeperPose();
    // The keeper's pose timer (run at the start of UpdateTutorial).
    void UpdateKeeperPose();
    void UpdateKeeperAtTable();
    void FillPersonPoints(float theDelay);
    void AddCoinFly();
    void UpdateCoinFlies();
    void DrawCoinFlies(Graphics* g);

    // --- purchases --------------------------------------------------------------------
    void ApplyPurchases(bool isDeferred, bool theCrossFade);
    void SetVariantImages(const std::vector<CDrawableObject*>& theObjects, int theVariant, bool isDeferred,
                          bool theCrossFade);
    void ShowStoreObjects(const std::vector<CDrawableObject*>& theObjects, bool isForced);
    void HideStoreObjects(const std::vector<CDrawableObject*>& theObjects, bool theFade);
    void ChooseOffers();
    void OpenVariantChoice(const CPurchaseGroup& theGroup, ButtonWidget* theButton);
    void CollapseVariantButtons();
    void ShowOfferButtons();
    void Buy(const CPurchaseGroup& theGroup, int theVariant);
    void ChangeVariant(const CPurchaseGroup& theGroup, int theVariant, int thePrice);
    void EnterDesignMode();
    void EnableDesignButton();
    void AddDescriptionPanel(const CDescriptionPanel& theEntry);
    void UpdateDescriptionPanels();
    void UpdateButtonMoves();
    void RefreshHoveredButtons();
    void UpdateDesignPanel();
    void UpdateDesignSlider();
    void UpdateFlyingItem();
    void LayoutOfferButtons();
    void UpdateOfferPanel();
    bool IsMouseOverOfferPanel() const;

    // --- events (tutorial, letters, cups, mini-games) --------------------------------------
    void SetUpTutorial();
    void UpdateTutorial();
    void UpdateIdlePhrases();
    void UpdateLetter();
    void UpdateCups();
    void LaunchMiniGame();
    void TutorialClick(int x, int y);
    void CheckAwardsPlace();
    bool IsMouseOverAwardsPlace();
    void SaveTutorialState();
    // Tutorial-scene objects left to collect: enabled, named with the word
    // and without "disable".
    int CountChairs() const { return CountTutorialObjects("chair"); }
    int CountTables() const { return CountTutorialObjects("table"); }
    int CountSerpantins() const { return CountTutorialObjects("serpantin"); }
    int CountPlakats() const { return CountTutorialObjects("plakat"); }
    // The object the hint blink shows in the present tutorial step; null when none.
    CDrawableObject* GetTutorialTarget() const;
    // The guide's progress; a missing guide (finished, or never made) counts
    // as past every phrase.
    int GetGuideProgress() const;
    // The openers: false when the dialog cannot be made.
    bool ShowLetterDialog(int theTextId, const std::string& thePresentPath);
    bool ShowEndComixDialog();
    bool ShowMiniGame(const std::string& theName);
    CBaseBoard* GetTutorialScene() const { return mTutorialScene.get(); }
    const CStoreLetter* GetLetter() const { return mLetter.get(); }
    float GetProgressFraction() const { return mProgressFraction; }
    float GetProgressPanelY() const { return mProgressPanelY; }
    bool IsCupJustWon() const { return mCupJustWon; }
    bool IsCentralTableGuideMode() const { return mCentralTableGuideMode; }
    bool IsBrushSelected() const { return mBrushSelected; }
    float GetIdleTime() const { return mIdleTime; }
    float GetTutorialHintTimer() const { return mTutorialHintTimer; }
    // Where a description panel shows, in design pixels.
    Rect GetDescriptionPanelRect(const CDescriptionPanel& thePanel);
    // The money counter's text, in design pixels.
    Rect GetMoneyCounterRect() const;
    // The cup picture the progress panel shows.
    std::string GetProgressCupImage() const;

    // --- state, for the tests and the next engineer ---------------------------------------
    ButtonWidget* GetStartButton() const { return mStartButton; }
    ButtonWidget* GetDesignButton() const { return mDesignButton; }
    ButtonWidget* GetOptionsButton() const { return mOptionsButton; }
    ButtonWidget* GetCloseDesignButton() const { return mCloseDesignButton; }
    ButtonWidget* GetPreviousButton() const { return mPreviousButton; }
    ButtonWidget* GetNextButton() const { return mNextButton; }
    Slider* GetDesignSlider() const { return mDesignSlider; }
    const std::vector<ButtonWidget*>& GetOfferButtons() const { return mOfferButtons; }
    const std::vector<ButtonWidget*>& GetVariantButtons() const { return mVariantButtons; }
    const std::vector<ButtonWidget*>& GetGroupButtons() const { return mGroupButtons; }
    const std::vector<const CPurchaseGroup*>& GetOffers() const { return mOffers; }
    const std::map<ButtonWidget*, CDescriptionPanel>& GetDescriptionPanels() const { return mDescriptionPanels; }
    const std::vector<CButtonMove>& GetButtonMoves() const { return mButtonMoves; }
    const std::vector<std::unique_ptr<CCoinFly>>& GetCoinFlies() const { return mCoinFlies; }
    const CPurchaseGroup& GetSelectedGroup() const { return mSelectedGroup; }
    const CStoreFlyingItem* GetFlyingItem() const { return mFlyingItem.get(); }
    CDrawableObject* GetStoreKeeper() const { return mStoreKeeper; }
    CTutorialGuide* GetGuide() const { return mGuide.get(); }
    bool IsVariantChoiceOpen() const { return mVariantChoiceOpen; }
    bool IsDesignMode() const { return mDesignMode; }
    bool IsDesignRequested() const { return mDesignRequested; }
    bool CanBuy() const { return mCanBuy; }
    int GetVisitorsShown() const { return mVisitorsShown; }
    int GetPreviewPrice() const { return mPreviewPrice; }
    int GetTotalPurchaseCost() const { return mTotalPurchaseCost; }
    float GetOfferPanelOffset() const { return mOfferPanelOffset; }
    float GetDesignPanelOffset() const { return mDesignPanelOffset; }
    float GetGroupScrollPosition() const { return mGroupScrollPosition; }
    float GetGroupScrollTarget() const { return mGroupScrollTarget; }
    float GetGlintFrame() const { return mGlintFrame; }
    float GetTimeInStore() const { return mTimeInStore; }
    bool IsOfferPanelEnabled() const { return mOfferPanelEnabled; }
    void SetOfferPanelEnabled(bool isEnabled) { mOfferPanelEnabled = isEnabled; }
    // The level the start button would open (empty when the closing text shows).
    std::string ChooseNextLevel() const;

    // The glint frames of the start button, made once per run.
    static void MakeStartButtonBlinkFrames();
    static const std::vector<Image*>& GetStartButtonBlinkFrames();

private:
    static CPlayerProfile* Profile();
    // An image's size in design pixels; 0 for none.
    static float ImageWidth(Image* theImage);
    static float ImageHeight(Image* theImage);
    // The image at (x, y) window pixels, at its size times gScale.
    static void DrawIcon(Graphics* g, Image* theIcon, int x, int y);
    ButtonWidget* MakeButton(int theId, const std::string& theImage, int theStates);
    void PlaySound(const std::string& theName) const;
    void StartNextLevel();
    void DrawHud(Graphics* g);
    void DrawStartButtonBlink(Graphics* g);
    void DrawOfferIcons(Graphics* g);
    void DrawVariantButtons(Graphics* g);
    void DrawGroupIcons(Graphics* g);
    void DrawDescriptionPanel(Graphics* g, const CDescriptionPanel& thePanel);
    // The panel's top-left corner in design pixels; false when it has nothing to show.
    bool PlaceDescriptionPanel(const CDescriptionPanel& thePanel, float& x, float& y);
    void DrawDesignPanel(Graphics* g);
    void DrawFlyingItem(Graphics* g);
    void DrawLetter(Graphics* g);
    int CountTutorialObjects(const char* theWord) const;
    void SetTutorialStep(const std::string& theStep);
    void AdvanceTutorial();
    void FadeOutTutorialObjects(const char* theName);
    void UpdateTutorialSteps();
    void UpdateCentralTableGuide();
    void MoveGuideArrow(float theUpX, float theUpY, float theDownX, float theDownY, bool theFaster);
    void SetClickable(ButtonWidget* theButton, bool isClickable);
    void SetOfferClickable(int theIndex, bool isClickable);
    void AwardCup(const char* theCup);
    void DrawProgressPanel(Graphics* g);
    void UpdateMoneyCounter();
    void UpdateGlint();
    void StartMoneyFlash();
    void PlaceButton(ButtonWidget* theButton, float x, float y);
    int IndexOf(const std::vector<ButtonWidget*>& theButtons, int theId) const;
    bool IsMouseIn(float theLeft, float theTop, float theRight, float theBottom) const;

    // 1. the buttons
    ButtonWidget* mStartButton = nullptr;
    ButtonWidget* mDesignButton = nullptr;
    ButtonWidget* mOptionsButton = nullptr;
    // 2.
    float mTimeInStore = 0;
    // 3.
    std::unique_ptr<CStoreLetter> mLetter;
    std::unique_ptr<CStoreFlyingItem> mFlyingItem;
    // 4.
    int mTotalPurchaseCost = 0;
    int mPreviewPrice = 0;
    float mProgressFraction = 0;
    float mProgressPanelY = -40;
    float mProgressPanelTimer = 100;
    bool mCupJustWon = false;
    // 5.
    Slider* mDesignSlider = nullptr;
    ButtonWidget* mCloseDesignButton = nullptr;
    ButtonWidget* mPreviousButton = nullptr;
    ButtonWidget* mNextButton = nullptr;
    // 6.
    std::vector<ButtonWidget*> mGroupButtons;
    float mGroupScrollPosition = 0;
    float mDesignPanelOffset = 200;
    float mGroupScrollTarget = 0;
    // 7.
    std::unique_ptr<CTutorialGuide> mGuide;
    // 8.
    std::vector<ButtonWidget*> mOfferButtons;
    std::vector<ButtonWidget*> mVariantButtons;
    std::vector<const CPurchaseGroup*> mOffers;
    // 9.
    CDescriptionPanel mHovered;
    // 10.
    std::map<ButtonWidget*, CDescriptionPanel> mDescriptionPanels;
    // 11.
    CPurchaseGroup mSelectedGroup;
    bool mVariantChoiceOpen = false;
    std::vector<CDrawableObject*> mPreviewObjects;
    // 12.
    bool mOfferPanelEnabled = true;
    float mOfferPanelOffset = 140;
    float mMouseOutsideTime = 0;
    float mMouseInsideTime = 0;
    // 13.
    std::vector<CButtonMove> mButtonMoves;
    std::vector<std::unique_ptr<CCoinFly>> mCoinFlies;
    // 14.
    bool mDesignMode = false;
    bool mDesignRequested = false;
    bool mAwardsPlaceBought = false;
    int mVisitorsShown = 0;
    float mGlintFrame = 100;
    // 15.
    bool mCanBuy = false;
    bool mJustBought = false;
    float mIdleTime = 0;
    // 16.
    CTableKeeper mTableKeeper{5};
    std::unique_ptr<CBaseBoard> mTutorialScene;
    CDrawableObject* mStoreKeeper = nullptr;
    // 17.
    float mKeeperPoseTimer = 0;
    bool mCentralTableGuideMode = false;
    float mTutorialHintTimer = 0;
    bool mBrushSelected = false;
    float mBrushGrabX = 0, mBrushGrabY = 0;
    float mMoneySoundTimer = 0;
    bool mQuitAfterHelp = false;
    // The offer panel's offset at the previous update, for the guide's arrow
    // (below 0 before its first use).
    float mArrowPanelOffset = -1;

    // Pictures of the HUD and the panels, fetched once.
    Image* mHudBack = nullptr;
    Image* mBuyButtonsBack = nullptr;
    Image* mDescBack = nullptr;
    Image* mDesignPanel = nullptr;
    // Where the design panel last stood while the slider was dragged.
    bool mWidgetsAdded = false;
};

} // namespace Vorn
