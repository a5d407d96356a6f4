// The store board: construction, its widgets, the update step, drawing,
// the offer panel's slide, mouse and keys, and the choice of the next level.
#include "game/store/StoreBoard.h"

#include <algorithm>

#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "framework/display/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/ImageCache.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/FlyingSprites.h"
#include "game/scene/SceneObjectLinks.h"
#include "game/scene/TutorialGuide.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreItemScenes.h"

namespace Vorn
{

namespace
{

// The main menu is the fallback level: it opens when there is no player profile, when Escape is
// pressed, and when ChooseNextLevel finds nothing to play.
constexpr const char* kMainMenuPath = "data/levels/main_menu/mainmenu.xml";
// The number of glint frames MakeStartButtonBlinkFrames builds. UpdateGlint runs its counter over
// fifteen times this many units.
constexpr int kGlintFrameCount = 25;
// These are the two ends of mOfferPanelOffset, in design pixels added to the panel's y. At 7 the
// offer row is fully up; at 140 it is pushed below the 768-pixel screen.
constexpr float kOfferPanelUp = 7;
constexpr float kOfferPanelDown = 140;

// The glint frames are filled by MakeStartButtonBlinkFrames and indexed by DrawStartButtonBlink.
// They outlive any single store board.
std::vector<Image*> gStartButtonBlinkFrames;

Image* GetImage(const std::string& thePath) { return gAppBase != nullptr ? gAppBase->GetImage(thePath, true) : nullptr; }

} // namespace

// Returns null when there is no application object. Every caller below checks for that.
CPlayerProfile* CStoreBoard::Profile() { return gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr; }

// A missing image measures 0, so MakeButton and PlaceButton size a button without a picture to
// zero instead of failing.
float CStoreBoard::ImageWidth(Image* theImage)
{
    return theImage != nullptr ? static_cast<float>(theImage->mWidth) : 0.0f;
}

float CStoreBoard::ImageHeight(Image* theImage)
{
    return theImage != nullptr ? static_cast<float>(theImage->mHeight) : 0.0f;
}

// ---------------------------------------------------------------------------
// Construction and destruction

CStoreBoard::CStoreBoard(const std::string& theLevelPath) : CBaseBoard(theLevelPath, true)
{
    // The profile is read before the music starts and before any scene is built. Its pending
    // dialog decides whether a guide or a letter opens first.
    CPlayerProfile* aProfile = Profile();
    if (gAppBase != nullptr)
        gAppBase->PlaySceneMusic("store");
    if (aProfile != nullptr)
    {
        // The pending dialog is cleared once the guide is made, so the guide plays on this visit
        // only.
        if (!aProfile->GetPendingDialog().empty())
        {
            mGuide = std::make_unique<CTutorialGuide>(aProfile->GetPendingDialog());
            aProfile->SetPendingDialog("");
        }
        // A letter waits for the mini-game a phrase asked for, as the update
        // does: the game opens first, and two modal windows never stand at
        // once.
        else if (aProfile->GetLetterTextId() != -1 && aProfile->GetFlag("need_minigame").empty())
            mLetter = std::make_unique<CStoreLetter>();
    }
    // Made once per run; the image cache owns them, so a cache that no longer
    // holds them (another application object) has them made again.
    if (gStartButtonBlinkFrames.empty() || gAppBase == nullptr ||
        gAppBase->GetImage("start_button_blink_0", false) != gStartButtonBlinkFrames.front())
    {
        gStartButtonBlinkFrames.clear();
        MakeStartButtonBlinkFrames();
    }
    // The background, person points, visitor count and item scenes are set up even with no
    // profile, before the early return sends the player to the main menu.
    LoadLevelBackground();

    AttachPersonPointObjects(mObjects);
    if (gAppBase != nullptr)
        gAppBase->SetCursor(0);
    // The global visitor count starts at zero on every visit to the store.
    gVisitorCount = 0;
    PlaceStoreItemScenes(*this);

    if (aProfile == nullptr)
    {
        // The store belongs to a player: without one the main menu opens.
        ChangeLevel(kMainMenuPath);
        return;
    }
    // Purchases are applied neither deferred nor cross-faded, so the bought items stand in place
    // from the first frame.
    ApplyPurchases(false, false);
    ResetStoreItemFishes();
    CheckAwardsPlace();
    // Every enabled object of each purchase group is set to full alpha (255), so the items already
    // bought do not fade in on entry.
    for (const std::string& aGroup : gPurchaseGroupNames)
        for (CDrawableObject* anObject : CollectVariantObjects(aGroup))
            if (anObject->IsEnabled())
                anObject->SetAlpha(255);
    // Offers are chosen here, before the board reaches a widget manager. AddedToManager reads
    // mOffers to disable the offer buttons.
    ChooseOffers();
    FillPersonPoints(0);
    if (mGuide != nullptr)
        mGuide->PointAtFish(this);
    // The profile's total purchase cost is cached when the board is made.
    mTotalPurchaseCost = aProfile->GetTotalPurchaseCost();
}

CStoreBoard::~CStoreBoard()
{
    // Tutorial state is saved first, while the guide and the tutorial scene still exist.
    SaveTutorialState();
    mFlyingItem.reset();
    mLetter.reset();
    // The board's own buttons are raw pointers it deletes itself. Each pointer is nulled after
    // deletion.
    for (ButtonWidget** aButton : {&mStartButton, &mDesignButton, &mOptionsButton, &mCloseDesignButton,
                                   &mPreviousButton, &mNextButton})
    {
        delete *aButton;
        *aButton = nullptr;
    }
    mGuide.reset();
    // The slider is deleted the same way as the buttons.
    delete mDesignSlider;
    mDesignSlider = nullptr;
    mTutorialScene.reset();
    // Offer, variant and group buttons are deleted and their lists emptied, so no dangling pointer
    // stays in a list.
    for (std::vector<ButtonWidget*>* aList : {&mOfferButtons, &mVariantButtons, &mGroupButtons})
    {
        for (ButtonWidget* aButton : *aList)
            delete aButton;
        aList->clear();
    }
    // Coins still flying are not paid.
    mCoinFlies.clear();
}

void CStoreBoard::MakeStartButtonBlinkFrames()
{
    if (gAppBase == nullptr)
        return;
    Image* aGlint = gAppBase->GetImage("images/store/start_btn_blink", true);
    Image* aButton = gAppBase->GetImage("images/store/start_btn", true);
    if (aGlint == nullptr || aButton == nullptr)
        return;
    int aGlintWidth = aGlint->mWidth;
    int aGlintHeight = aGlint->mHeight;
    // The step spreads 25 frames across the button plus one glint width. For example, with a
    // 200-wide button and a 50-wide glint, the step is (200+50+25)/25 = 11. The glint's x then
    // runs from 25-50 = -25 at frame 0 to 25+264-50 = 239 at frame 24, sweeping past the button's
    // right edge.
    int aStep = (aButton->mWidth + aGlintWidth + 25) / 25;
    for (int i = 0; i < kGlintFrameCount; i++)
    {
        // Frames are DDImage when a display interface exists and plain MemoryImage otherwise.
        MemoryImage* aFrame = gAppBase->mDDInterface != nullptr
                                  ? static_cast<MemoryImage*>(new DDImage(gAppBase->mDDInterface))
                                  : new MemoryImage();
        // Each frame has the button's size and starts cleared.
        aFrame->Create(aButton->mWidth, aButton->mHeight);
        aFrame->Clear();
        {
            Graphics g(aFrame);
            AffineTransform aTransform;
            // Frame i is turned i degrees, so the glint tilts a little more as it crosses the
            // button.
            aTransform.RotateDeg(static_cast<float>(i));
            g.DrawImageTransform(aGlint, aTransform, static_cast<float>(aGlintWidth / 2 + i * aStep - aGlintWidth),
                                 static_cast<float>(aGlintHeight / 2));
        }
        // CopyAlphaChannel is given the frame and the button picture, after the glint is drawn.
        CopyAlphaChannel(aFrame, aButton);
        // Registering under "start_button_blink_<i>" is what lets the constructor compare frame 0
        // with the cache's copy.
        gAppBase->RegisterImage(aFrame, FormatString("start_button_blink_%i", i));
        gStartButtonBlinkFrames.push_back(aFrame);
    }
}

const std::vector<Image*>& CStoreBoard::GetStartButtonBlinkFrames() { return gStartButtonBlinkFrames; }

// ---------------------------------------------------------------------------
// Widgets

void SetWhiteLabel(ButtonWidget* theButton, int theTextId)
{
    // The label text and font are set only when an application exists. Both states, 0 and 1,
    // always get white.
    if (gAppBase != nullptr)
    {
        theButton->mLabel = gAppBase->GetText(theTextId);
        if (gAppBase->mSimpleFont != nullptr)
            theButton->SetFont(gAppBase->mSimpleFont);
    }
    theButton->SetColor(0, Color(255, 255, 255));
    theButton->SetColor(1, Color(255, 255, 255));
}

ButtonWidget* CStoreBoard::MakeButton(int theId, const std::string& theImage, int theStates)
{
    auto* aButton = new ButtonWidget(theId, this);
    std::string aPath = "images/store/" + theImage;
    aButton->mButtonImage = GetImage(aPath);
    aButton->mOverImage = GetImage(aPath + "_over");
    aButton->mDownImage = GetImage(aPath + "_down");
    // Only a button asked for with more than 3 states gets a disabled picture. Group buttons (4
    // states) and the design button do; offer and variant buttons do not.
    if (theStates > 3)
        aButton->mDisabledImage = GetImage(aPath + "_disabled");
    aButton->mDoFinger = false;
    // New buttons stand at (0, 0) at the picture's size times gScale; PlaceButton moves them.
    aButton->Resize(0, 0, static_cast<int>(ImageWidth(aButton->mButtonImage) * gScale),
                    static_cast<int>(ImageHeight(aButton->mButtonImage) * gScale));
    return aButton;
}

void CStoreBoard::PlaceButton(ButtonWidget* theButton, float x, float y)
{
    if (theButton == nullptr)
        return;
    // Positions come in design pixels and are scaled by gScale, and the size is taken again from
    // the picture.
    theButton->Resize(static_cast<int>(x * gScale), static_cast<int>(y * gScale),
                      static_cast<int>(ImageWidth(theButton->mButtonImage) * gScale),
                      static_cast<int>(ImageHeight(theButton->mButtonImage) * gScale));
}

void CStoreBoard::AddedToManager(WidgetManager* theManager)
{
    CBaseBoard::AddedToManager(theManager);
    // The flag stops a second call from building a second set of widgets while the first set is
    // still in a manager. RemovedFromManager clears it.
    if (mWidgetsAdded)
        return;
    mWidgetsAdded = true;
    CPlayerProfile* aProfile = Profile();
    auto aLabelled = [this](int theId, const std::string& theImage, int theStates, int theText) {
        ButtonWidget* aButton = MakeButton(theId, theImage, theStates);
        SetWhiteLabel(aButton, theText);
        return aButton;
    };
    // Text ids 1, 15 and 16 are labels passed to SetWhiteLabel.
    mStartButton = aLabelled(StoreButton::Start, "start_btn", 3, 1);
    PlaceButton(mStartButton, 12, 669);
    mDesignButton = aLabelled(StoreButton::Design, "button", 4, 15);
    PlaceButton(mDesignButton, 902, 728);
    mOptionsButton = aLabelled(StoreButton::Options, "button", 3, 16);
    PlaceButton(mOptionsButton, 902, 8);
    // Four offer buttons are made, with ids 2 to 5. A slot is disabled when there is no offer for
    // it or the offer is already bought. The short-circuit on aMissing keeps mOffers from being
    // indexed past its end.
    for (int i = 0; i < 4; i++)
    {
        ButtonWidget* anOffer = MakeButton(StoreButton::FirstOffer + i, "buy_btn", 3);
        bool aMissing = i >= static_cast<int>(mOffers.size());
        anOffer->SetDisabled(aMissing || (aProfile != nullptr && aProfile->HasPurchase(mOffers[static_cast<size_t>(i)]->mName)));
        mOfferButtons.push_back(anOffer);
    }
    LayoutOfferButtons();
    // Four variant buttons sit at x 250, 405, 560 and 715, y 465. They stay hidden until a variant
    // choice opens.
    for (int i = 0; i < 4; i++)
    {
        ButtonWidget* aVariant = MakeButton(StoreButton::FirstVariant + i, "buy_btn", 3);
        PlaceButton(aVariant, 250.0f + 155.0f * static_cast<float>(i), 465);
        aVariant->SetVisible(false);
        mVariantButtons.push_back(aVariant);
    }
    mCloseDesignButton = MakeButton(StoreButton::CloseDesign, "close_design_mode_btn", 3);
    // There is one button per purchase group, with ids 30 and up. Each is clipped to a strip 645
    // wide starting at x 172 (in design pixels times gScale) and is disabled until that group is
    // bought.
    for (size_t k = 0; k < gPurchaseGroupNames.size(); k++)
    {
        ButtonWidget* aGroup = MakeButton(StoreButton::FirstGroup + static_cast<int>(k), "buy_btn", 4);
        aGroup->mClipRect = Rect(static_cast<int>(172 * gScale), 0, static_cast<int>(645 * gScale),
                                 static_cast<int>(768 * gScale));
        aGroup->SetDisabled(aProfile == nullptr || !aProfile->HasPurchase(gPurchaseGroupNames[k]));
        mGroupButtons.push_back(aGroup);
    }
    mPreviousButton = MakeButton(StoreButton::Previous, "prev_item_in_design_mode_btn", 3);
    mNextButton = MakeButton(StoreButton::Next, "next_item_in_design_mode_btn", 3);
    Image* aTrack = GetImage("images/store/design_mode_slider");
    Image* aThumb = GetImage("images/store/roll_btn");
    mDesignSlider = new Slider(aTrack, aThumb, StoreButton::DesignSlider, this);
    mDesignSlider->mThumbScale = gScale;
    // The slider is as wide as its track and as tall as its thumb.
    mDesignSlider->Resize(0, 0, static_cast<int>(ImageWidth(aTrack) * gScale),
                          static_cast<int>(ImageHeight(aThumb) * gScale));
    UpdateDesignPanel();

    // Every created widget goes to the manager in this order: offers, variants, the close button,
    // groups, then previous, next and the slider.
    std::vector<Widget*> aWidgets = {mStartButton, mDesignButton, mOptionsButton};
    aWidgets.insert(aWidgets.end(), mOfferButtons.begin(), mOfferButtons.end());
    aWidgets.insert(aWidgets.end(), mVariantButtons.begin(), mVariantButtons.end());
    aWidgets.push_back(mCloseDesignButton);
    aWidgets.insert(aWidgets.end(), mGroupButtons.begin(), mGroupButtons.end());
    aWidgets.insert(aWidgets.end(), {mPreviousButton, mNextButton, mDesignSlider});
    for (Widget* aWidget : aWidgets)
        theManager->AddWidget(aWidget);
    // The tutorial is set up last, after all buttons it may refer to exist.
    SetUpTutorial();
}

void CStoreBoard::RemovedFromManager(WidgetManager* theManager)
{
    CBaseBoard::RemovedFromManager(theManager);
    // Removal is skipped when nothing was added. The widgets are only taken out of the manager;
    // the destructor deletes them.
    if (!mWidgetsAdded)
        return;
    mWidgetsAdded = false;
    for (Widget* aWidget : std::initializer_list<Widget*>{mStartButton, mDesignButton, mOptionsButton,
                                                         mCloseDesignButton, mPreviousButton, mNextButton,
                                                         mDesignSlider})
        if (aWidget != nullptr)
            theManager->RemoveWidget(aWidget);
    for (std::vector<ButtonWidget*>* aList : {&mOfferButtons, &mVariantButtons, &mGroupButtons})
        for (ButtonWidget* aButton : *aList)
            theManager->RemoveWidget(aButton);
}

// ---------------------------------------------------------------------------
// Update

void CStoreBoard::PlaySound(const std::string& theName) const { PlaySceneSound(theName); }

void CStoreBoard::Update()
{
    CBaseBoard::Update();
    // The board is marked dirty on every step, so it redraws each frame.
    MarkDirty();
    // The level change may have replaced this board: it is deleted at the
    // end of the loop step and does nothing more.
    if (gAppBase == nullptr || (IsLeaving() && gAppBase->GetCurrentBoard() != this))
        return;
    // The cursor is reset every step. Later, being over the awards place sets cursor 3 for this
    // frame.
    gAppBase->SetCursor(0);
    // Without window focus, the store stands still: no timers, panels or coins move.
    if (!gAppBase->mHasFocus)
        return;
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr)
        return;
    // StartNextLevel sets mQuitAfterHelp when there is no next level. Once that help dialog has
    // closed, the application shuts down.
    if (mQuitAfterHelp && !IsDialogOpen(DialogId::Help))
    {
        gAppBase->Shutdown();
        return;
    }
    if (!mDesignMode)
        gBanketkaVariant = -1;
    // Time in the store only grows while the window has focus and a profile exists.
    mTimeInStore += gFrameTime;
    UpdateTutorial();
    UpdateKeeperAtTable();
    RefreshHoveredButtons();
    UpdateIdlePhrases();
    UpdateLetter();
    UpdateFlyingItem();
    UpdateCups();
    LaunchMiniGame();
    // Low frame rate is checked only after 5 seconds in the store.
    if (mTimeInStore > 5)
        gAppBase->CheckLowFps();
    // The guide is destroyed as soon as its Update returns true.
    if (mGuide != nullptr && mGuide->Update())
        mGuide.reset();
    if (IsMouseOverAwardsPlace())
        gAppBase->SetCursor(3);
    UpdateMoneyCounter();
    // The offer buttons are placed from the offset before UpdateOfferPanel changes it, so they
    // follow the panel one step behind.
    LayoutOfferButtons();
    UpdateDescriptionPanels();
    UpdateOfferPanel();
    UpdateButtonMoves();
    UpdateDesignPanel();
    UpdateCoinFlies();
    UpdateDesignSlider();
    for (auto& anEntry : gStoreItemBoards)
        if (anEntry.second != nullptr)
            anEntry.second->UpdateScene();
    for (auto& aPoint : gPersonPoints)
        aPoint->Update();
    // Design mode waits for the offer panel to reach exactly 140. The clamp in UpdateOfferPanel
    // lands on that value, and while a request is pending the panel keeps moving down.
    if (mDesignRequested && mOfferPanelOffset == kOfferPanelDown)
    {
        mDesignRequested = false;
        mDesignMode = true;
        EnterDesignMode();
    }
    UpdateGlint();
}

void CStoreBoard::UpdateMoneyCounter()
{
    CPlayerProfile* aProfile = Profile();
    // The counter holds still during a screen fade.
    if (aProfile == nullptr || !CScreenFader::Instance()->IsIdle())
        return;
    int m = aProfile->mMoney;
    int& d = aProfile->mDrawMoney;
    // The shown money moves 5 per step while more than 10 away, then 1 per step. For example,
    // showing 80 with 100 in hand goes 85, 90, 95, then 96 through 100.
    if (d > m)
        d -= d - m > 10 ? 5 : 1;
    else if (d < m)
    {
        d += m - d > 10 ? 5 : 1;
        // The coin sound plays at most once per 0.1 s, and only while the shown money rises.
        mMoneySoundTimer += gFrameTime;
        if (mMoneySoundTimer > 0.1f)
        {
            PlaySound("sounds/add_money");
            mMoneySoundTimer = 0;
        }
    }
}

void CStoreBoard::UpdateGlint()
{
    if (mStartButton != nullptr && mStartButton->mMouseVisible)
    {
        // The counter gains 25 units a second and wraps at 375, a 15-second cycle. Only units 0 to
        // 24 have a frame, so the glint shows for the first second of each cycle.
        mGlintFrame += 25 * gFrameTime;
        if (mGlintFrame >= 15.0f * kGlintFrameCount)
            mGlintFrame = 0;
    }
    else
        mGlintFrame = 100;
}

void CStoreBoard::LayoutOfferButtons()
{
    for (size_t i = 0; i < mOfferButtons.size(); i++)
        PlaceButton(mOfferButtons[i], 218.0f + 146.0f * static_cast<float>(i), 635 + mOfferPanelOffset);
}

bool CStoreBoard::IsMouseIn(float theLeft, float theTop, float theRight, float theBottom) const
{
    if (gAppBase == nullptr || gAppBase->mWidgetManager == nullptr)
        return false;
    // The mouse position is in window pixels, so the bounds are scaled by gScale. All four
    // comparisons are strict, so the edges do not count.
    float x = static_cast<float>(gAppBase->mWidgetManager->mLastMouseX);
    float y = static_cast<float>(gAppBase->mWidgetManager->mLastMouseY);
    return theLeft * gScale < x && x < theRight * gScale && theTop * gScale < y && y < theBottom * gScale;
}

bool CStoreBoard::IsMouseOverOfferPanel() const
{
    // While any of these dialogs or a letter is open, the panel does not react to the mouse.
    for (int anId : {18, 8, 13, 16, 15, 14, 17, 12, 2, 19})
        if (IsDialogOpen(anId))
            return false;
    if (mLetter != nullptr)
        return false;
    // The area runs from x 184 to 860 and from the panel's top edge (offset plus 588) down, with
    // no practical bottom limit.
    return IsMouseIn(184, mOfferPanelOffset + 588, 860, 1e9f);
}

void CStoreBoard::UpdateOfferPanel()
{
    // Showing moves the panel up 4.5 per step and hiding moves it down 2.5. A full slide takes
    // about 30 steps up and 54 steps down.
    const float kShow = -4.5f, kHide = 2.5f;
    float& anOffset = mOfferPanelOffset;
    // A disabled panel only slides down, whatever the mouse does.
    if (!mOfferPanelEnabled)
    {
        anOffset = std::clamp(anOffset + kHide, kOfferPanelUp, kOfferPanelDown);
        return;
    }
    if (mVariantChoiceOpen || mDesignMode)
    {
        mMouseInsideTime = 0;
        // With a variant choice open or in design mode, the outside time is kept at 10 or more, so
        // the "outside over 1 second" branch hides the panel.
        mMouseOutsideTime = std::max(mMouseOutsideTime + gFrameTime, 10.0f);
    }
    else if (IsMouseOverOfferPanel())
    {
        mMouseOutsideTime = 0;
        mMouseInsideTime += gFrameTime;
    }
    else
    {
        mMouseInsideTime = 0;
        mMouseOutsideTime += gFrameTime;
    }
    // A button flying into another button means a row is returning. The panel follows it: down in
    // design mode or when design is requested, up otherwise.
    bool aReturning = std::any_of(mButtonMoves.begin(), mButtonMoves.end(),
                                  [](const CButtonMove& theMove) { return theMove.mTargetButton != nullptr; });
    if (aReturning)
    {
        mMouseInsideTime = mMouseOutsideTime = 0;
        anOffset += mDesignMode || mDesignRequested ? kHide : kShow;
    }
    else if (mMouseOutsideTime > 1)
        anOffset += kHide;
    else if (mDesignRequested)
        anOffset += kHide;
    else if (mMouseInsideTime > 0)
        anOffset += kShow;
    else if (mMouseOutsideTime < 1 && anOffset != kOfferPanelDown)
        anOffset += kShow;
    anOffset = std::clamp(anOffset, kOfferPanelUp, kOfferPanelDown);
}

// ---------------------------------------------------------------------------
// Drawing

void CStoreBoard::Draw(Graphics* g)
{
    CBaseBoard::Draw(g);
    if (mTutorialScene != nullptr)
    {
        // The tutorial scene draws over the store. Its brush is drawn again, plainly, while it is
        // selected.
        mTutorialScene->DrawObjectsWithHooks(g);
        if (mBrushSelected)
            if (CDrawableObject* aBrush = mTutorialScene->FindObject("brush"))
                aBrush->DrawPlain(g);
    }
    DrawHud(g);
    DrawCoinFlies(g);
    DrawDesignPanel(g);
}

bool CStoreBoard::DrawObjectOverride(Graphics* g, CDrawableObject* theObject)
{
    return DrawStoreItemOverride(g, theObject);
}

void CStoreBoard::DrawHud(Graphics* g)
{
    // The HUD pictures are fetched on first draw and kept. A failed fetch is retried on every
    // draw.
    if (mHudBack == nullptr)
        mHudBack = GetImage("images/store/store_hud_back");
    if (mBuyButtonsBack == nullptr)
        mBuyButtonsBack = GetImage("images/store/buy_buttons_back");
    if (mHudBack != nullptr)
        g->DrawImageStretched(mHudBack, 0, 0, mWidth, mHeight);
    DrawProgressPanel(g);
    CPlayerProfile* aProfile = Profile();
    if (aProfile != nullptr && gAppBase != nullptr && gAppBase->mSimpleFont != nullptr)
    {
        // The shown money, not the real money, is drawn, centred on x 78 with its baseline at y 35
        // in design pixels.
        std::wstring aMoney = std::to_wstring(aProfile->mDrawMoney);
        g->SetFont(gAppBase->mSimpleFont);
        g->SetColor(Color(255, 255, 255));
        int aWidth = gAppBase->mSimpleFont->GetStringWidth(aMoney);
        g->DrawString(aMoney, static_cast<int>(78 * gScale) - aWidth / 2, static_cast<int>(35 * gScale));
    }
    // The buy-button backing is anchored to the screen bottom and pushed down by the panel offset,
    // so it slides with the offer buttons.
    DrawIcon(g, mBuyButtonsBack, static_cast<int>(180 * gScale),
             static_cast<int>(static_cast<float>(mHeight) - ImageHeight(mBuyButtonsBack) * gScale +
                              mOfferPanelOffset * gScale));
}

Rect CStoreBoard::GetMoneyCounterRect() const
{
    CPlayerProfile* aProfile = Profile();
    Font* aFont = gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr;
    // Without a profile or font, the rectangle is an empty point at the text's anchor.
    if (aProfile == nullptr || aFont == nullptr)
        return Rect(78, 35, 0, 0);
    // The font measures in window pixels, so sizes are divided by gScale to match the design-pixel
    // result.
    int aWidth = static_cast<int>(static_cast<float>(aFont->GetStringWidth(std::to_wstring(aProfile->mDrawMoney))) / gScale);
    int aHeight = static_cast<int>(static_cast<float>(aFont->GetHeight()) / gScale);
    int anAscent = static_cast<int>(static_cast<float>(aFont->GetAscent()) / gScale);
    // The text stands on its baseline at y 35.
    return Rect(78 - aWidth / 2, 35 - anAscent, aWidth, aHeight);
}

void CStoreBoard::DrawStartButtonBlink(Graphics* g)
{
    int aFrame = static_cast<int>(mGlintFrame);
    // Counter values past the frame list, such as 100, draw nothing.
    if (mStartButton == nullptr || aFrame < 0 || aFrame >= static_cast<int>(gStartButtonBlinkFrames.size()))
        return;
    Image* anImage = gStartButtonBlinkFrames[static_cast<size_t>(aFrame)];
    // The glint is added to the button's colours, and normal mode is restored so later drawing is
    // unaffected.
    g->SetDrawMode(DRAWMODE_ADDITIVE);
    DrawIcon(g, anImage, mStartButton->mX, mStartButton->mY);
    g->SetDrawMode(DRAWMODE_NORMAL);
}

void CStoreBoard::DrawOverlay(Graphics* g)
{
    DrawStartButtonBlink(g);
    DrawOfferIcons(g);
    DrawVariantButtons(g);
    DrawGroupIcons(g);
    if (mGuide != nullptr)
        mGuide->Draw(g);
    for (const auto& anEntry : mDescriptionPanels)
        DrawDescriptionPanel(g, anEntry.second);
    DrawLetter(g);
    // The dimmer comes after the panels and the letter, so only the flying item and the base
    // overlay draw above it.
    DrawDimmer(g);
    DrawFlyingItem(g);
    CBaseBoard::DrawOverlay(g);
}

// ---------------------------------------------------------------------------
// Mouse and keys

void CStoreBoard::MouseDown(int x, int y, int theClickCode)
{
    CBaseBoard::MouseDown(x, y, theClickCode);
    if (mGuide != nullptr)
        mGuide->RestartPhraseTimer();
    if (mTutorialScene != nullptr)
    {
        // While a tutorial scene exists, every click goes to it in design pixels and the store
        // ignores it.
        TutorialClick(static_cast<int>(static_cast<float>(x) / gScale), static_cast<int>(static_cast<float>(y) / gScale));
        return;
    }
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr)
        return;
    bool anOverAwards = IsMouseOverAwardsPlace();
    // Any click that is not over the awards place plays the wrong-click sound, including clicks
    // that close a variant choice.
    if (!anOverAwards)
        PlaySound("sounds/store_sounds/click_wrong");
    // In central-table guide mode, clicks do nothing more until the central table is bought.
    if (mCentralTableGuideMode && !aProfile->HasPurchase("central_table"))
        return;
    if (!mDesignMode)
    {
        // A click anywhere closes an open variant choice, but only once all button moves have
        // finished. Outside design mode, this also brings back the offers and the design button.
        if (mVariantChoiceOpen && mButtonMoves.empty())
        {
            ShowOfferButtons();
            CollapseVariantButtons();
            mVariantChoiceOpen = false;
            EnableDesignButton();
        }
        else if (anOverAwards)
        {
            PlaySound("sounds/store_sounds/click");
            if (gAppBase != nullptr)
                gAppBase->ShowTrophyRoomDialog();
        }
    }
    else if (mVariantChoiceOpen && mButtonMoves.empty())
    {
        CollapseVariantButtons();
        mVariantChoiceOpen = false;
    }
}

void CStoreBoard::KeyDown(int theKey)
{
    // Key 27 is Escape. It goes to the main menu unless a level change is already under way.
    if (!IsLeaving() && theKey == 27)
        ChangeLevel(kMainMenuPath);
}

// ---------------------------------------------------------------------------
// Buttons of the board itself

int CStoreBoard::IndexOf(const std::vector<ButtonWidget*>& theButtons, int theId) const
{
    // This returns the button's position in the list, or -1 when no button there has the id.
    for (size_t i = 0; i < theButtons.size(); i++)
        if (theButtons[i]->mId == theId)
            return static_cast<int>(i);
    return -1;
}

void CStoreBoard::ButtonDepress(int theId)
{
    if (mGuide != nullptr)
        mGuide->RestartPhraseTimer();
    CPlayerProfile* aProfile = Profile();
    // A pending letter waits for the guide to end, so while a guide speaks
    // it does not hold the buttons the guide may be waiting for.
    if (aProfile == nullptr || mLetter != nullptr || (aProfile->GetLetterTextId() != -1 && mGuide == nullptr))
        return;
    int anOffer = IndexOf(mOfferButtons, theId);
    if (anOffer >= 0)
    {
        // Offer clicks are ignored while buttons are moving or when the slot has no offer.
        if (mButtonMoves.empty() && anOffer < static_cast<int>(mOffers.size()))
        {
            PlaySound("sounds/game_sounds/button_click");
            OpenVariantChoice(*mOffers[static_cast<size_t>(anOffer)], mOfferButtons[static_cast<size_t>(anOffer)]);
            if (mDesignButton != nullptr)
                mDesignButton->SetDisabled(true);
            mVariantChoiceOpen = true;
        }
        return;
    }
    int aVariant = IndexOf(mVariantButtons, theId);
    if (aVariant >= 0)
    {
        if (aVariant >= static_cast<int>(mSelectedGroup.mItems.size()))
            return;
        const CPurchaseItem& anItem = mSelectedGroup.mItems[static_cast<size_t>(aVariant)];
        if (!mDesignMode)
        {
            PlaySound("sounds/game_sounds/button_click");
            if (aProfile->mMoney < anItem.mCost)
            {
                StartMoneyFlash();
                return;
            }
            // Buy gets a copy, so changes to mSelectedGroup during the call do not reach its
            // argument. Variants are passed 1-based.
            CPurchaseGroup aGroup = mSelectedGroup;
            Buy(aGroup, aVariant + 1);
            ChooseOffers();
            // New offers may fill the slots, so each offer button is enabled or disabled again.
            for (size_t k = 0; k < mOfferButtons.size(); k++)
                mOfferButtons[k]->SetDisabled(k >= mOffers.size() || aProfile->HasPurchase(mOffers[k]->mName));
            return;
        }
        PlaySound("sounds/game_sounds/button_click");
        // Picking the variant already in place costs nothing and does nothing.
        if (aProfile->GetPurchaseGroup(mSelectedGroup.mName) == aVariant + 1)
            return;
        // A change in design mode always costs the group's spread. For example, items of 100 to
        // 250 cost 150 whichever variant is chosen.
        int aPrice = mSelectedGroup.mLargestCost - mSelectedGroup.mSmallestCost;
        if (aProfile->mMoney < aPrice)
        {
            PlaySound("sounds/game_sounds/button_click");
            StartMoneyFlash();
            return;
        }
        CPurchaseGroup aGroup = mSelectedGroup;
        ChangeVariant(aGroup, aVariant + 1, aPrice);
        return;
    }
    int aGroup = IndexOf(mGroupButtons, theId);
    if (aGroup >= 0)
    {
        // Group buttons act only in design mode and only when no buttons are moving.
        if (mDesignMode && mButtonMoves.empty())
            if (const CPurchaseGroup* aFound = FindPurchaseGroup(gPurchaseGroupNames[static_cast<size_t>(aGroup)]))
            {
                PlaySound("sounds/game_sounds/button_click");
                OpenVariantChoice(*aFound, mGroupButtons[static_cast<size_t>(aGroup)]);
                mVariantChoiceOpen = true;
            }
        return;
    }
    switch (theId)
    {
    case StoreButton::Start:
        PlaySound("sounds/game_sounds/button_click");
        aProfile->SetFlag("start_tutorial_step", "end_tutorial");
        aProfile->SetFlag("level_started_from", "store");
        StartNextLevel();
        break;
    case StoreButton::Options:
        // Tutorial state is saved before the options dialog opens.
        SaveTutorialState();
        PlaySound("sounds/game_sounds/button_click");
        ShowOptionsDialog(false, true);
        break;
    case StoreButton::Design:
        PlaySound("sounds/game_sounds/button_click");
        // The design button only raises a request; Update enters design mode once the offer panel
        // is down.
        if (!mDesignMode)
            mDesignRequested = true;
        break;
    case StoreButton::CloseDesign:
        PlaySound("sounds/game_sounds/button_click");
        if (mDesignMode)
        {
            mDesignMode = false;
            EnableDesignButton();
        }
        break;
    case StoreButton::Previous:
    case StoreButton::Next:
        // Previous and Next only sound here; the design panel's own update handles them.
        PlaySound("sounds/game_sounds/button_click");
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The next level

std::string CStoreBoard::ChooseNextLevel() const
{
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr)
        return kMainMenuPath;
    int aLevel = aProfile->mLevel;
    int anEnd = gGameSettings.mEndSurveyLevel;
    // Reaching the end-survey level yields an empty path. For example, with it set to 12, level 12
    // and above end the game; -1 turns this off.
    if (anEnd != -1 && aLevel >= anEnd)
        return std::string();
    // The level list is never indexed when empty; past its end the
    // after-game levels follow, and with nothing to play the main menu opens.
    if (aLevel >= 0 && aLevel < static_cast<int>(gLevels.size()))
        return gLevels[static_cast<size_t>(aLevel)];
    if (!gAfterGameLevels.empty())
        return gAfterGameLevels[static_cast<size_t>(RandomInt(static_cast<uint32_t>(gAfterGameLevels.size())))];
    if (!gLevels.empty())
        return gLevels.back();
    return kMainMenuPath;
}

void CStoreBoard::StartNextLevel()
{
    std::string aPath = ChooseNextLevel();
    if (!aPath.empty())
    {
        ChangeLevel(aPath);
        return;
    }
    // With no level left, the help dialog opens, and Update shuts the application down after it
    // closes.
    mQuitAfterHelp = true;
    ShowHelpDialog(920, std::string());
}

} // namespace Vorn
