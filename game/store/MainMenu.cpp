// The main menu board: the store view behind the menu, its buttons and
// player line, the keeper's poses and tips, the title wave, the first run
// and player changes.
#include "game/store/MainMenu.h"

#include <algorithm>

#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/app/UserManager.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/SceneObjectLinks.h"
#include "game/scene/TutorialGuide.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreBoard.h"
#include "game/store/StoreItemScenes.h"

namespace Vorn
{

// Stays true until an update gets past the first-run check. A return that starts the comics leaves
// it set.
bool gFirstMainMenuUpdate = true;
// Set when the comics start before any player exists. It stops Update from starting them again,
// and OnPlayerChanged clears it once the new player's start_comix flag is set.
bool gStartComicsWithoutPlayer = false;

namespace
{

constexpr const char* kLettersScenePath = "data/levels/main_menu/mainmenu_letters.xml";
constexpr const char* kTutorialScenePath = "data/levels/store/store_tutorial_background.xml";
constexpr const char* kStartComicsPath = "data/start_comix/page_1.xml";
constexpr const char* kStorePath = "data/levels/store/store.xml";
// The title has at most this many letters.
constexpr int kMaxLetters = 99;
// The name the main menu gives the first player while no new-player dialog
// can be shown.
constexpr const wchar_t* kDefaultPlayerName = L"Player";

// Gives null without an application object, as well as when no profile is current.
CPlayerProfile* Profile() { return gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr; }

Image* GetImage(const std::string& thePath) { return gAppBase != nullptr ? gAppBase->GetImage(thePath, true) : nullptr; }

// A missing image gives a size of 0, so its button gets zero width or height.
float Width(Image* theImage) { return theImage != nullptr ? static_cast<float>(theImage->mWidth) : 0.0f; }
float Height(Image* theImage) { return theImage != nullptr ? static_cast<float>(theImage->mHeight) : 0.0f; }

// In every central table scene, the object found by theText is enabled or disabled. Scenes where
// nothing is found are skipped.
void SetSceneObjectsEnabled(const char* theText, bool isEnabled)
{
    for (const char* aTable : kCentralTableScenes)
        if (CDrawableObject* anObject = FindInItemScene(aTable, theText))
        {
            if (isEnabled)
                anObject->Enable();
            else
                anObject->Disable(true);
        }
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CMainMenu::CMainMenu(const std::string& theLevelPath) : CBaseBoard(theLevelPath, true)
{
    // The background must exist before RebuildStoreView attaches person point objects to mObjects
    // and places the item scenes.
    LoadLevelBackground();
    RebuildStoreView(false);
    if (gAppBase != nullptr)
        gAppBase->SetCursor(0);
    // The letters live on their own board that is never added to a manager. This menu updates and
    // draws it.
    mLettersScene = std::make_unique<CBaseBoard>(kLettersScenePath, false);
    mLettersScene->LoadObjects(kLettersScenePath);
    // Names are padded to two digits ("letter_01"), and the search stops at the first missing
    // number. With letter_13 absent, only 12 letters are used even if letter_14 exists.
    for (int i = 1; i <= kMaxLetters; i++)
    {
        CDrawableObject* aLetter = mLettersScene->FindObject(FormatString("letter_%.2i", i));
        if (aLetter == nullptr)
            break;
        mLetters.push_back(aLetter);
    }
}

CMainMenu::~CMainMenu()
{
    // The three buttons are raw pointers owned by the menu.
    for (ButtonWidget** aButton : {&mPlayButton, &mOptionsButton, &mQuitButton})
    {
        delete *aButton;
        *aButton = nullptr;
    }
    mIdleGuide.reset();
    mTutorialScene.reset();
    mLettersScene.reset();
}

void CMainMenu::AddedToManager(WidgetManager* theManager)
{
    CBaseBoard::AddedToManager(theManager);
    // mWidgetsAdded keeps a second add from creating a second set of buttons; RemovedFromManager
    // clears it.
    if (mWidgetsAdded)
        return;
    mWidgetsAdded = true;
    auto aMake = [this, theManager](int theId, int theText, float x, float y, const std::string& theNormal,
                                    const std::string& theOver, const std::string& theDown) {
        auto* aButton = new ButtonWidget(theId, this);
        aButton->mButtonImage = GetImage(theNormal);
        aButton->mOverImage = GetImage(theOver);
        aButton->mDownImage = GetImage(theDown);
        aButton->mDoFinger = false;
        SetWhiteLabel(aButton, theText);
        // Positions are design pixels scaled and truncated. With gScale 0.75, Play at (12, 669)
        // lands at (9, 501). The size comes from the normal image, scaled.
        aButton->Resize(static_cast<int>(x * gScale), static_cast<int>(y * gScale),
                        static_cast<int>(Width(aButton->mButtonImage) * gScale),
                        static_cast<int>(Height(aButton->mButtonImage) * gScale));
        theManager->AddWidget(aButton);
        return aButton;
    };
    const std::string aMenu = "images/interface/main_menu/button";
    mPlayButton = aMake(MainMenuButton::Play, 1, 12, 669, "images/store/start_btn", "images/store/start_btn_over",
                        "images/store/start_btn_down");
    // Options and Quit share one set of images; only their labels differ.
    mOptionsButton = aMake(MainMenuButton::Options, 4, 146, 698, aMenu, aMenu + "_over", aMenu + "_clicked");
    mQuitButton = aMake(MainMenuButton::Quit, 2, 840, 699, aMenu, aMenu + "_over", aMenu + "_clicked");
}

void CMainMenu::RemovedFromManager(WidgetManager* theManager)
{
    CBaseBoard::RemovedFromManager(theManager);
    if (!mWidgetsAdded)
        return;
    mWidgetsAdded = false;
    for (ButtonWidget* aButton : {mPlayButton, mOptionsButton, mQuitButton})
        if (aButton != nullptr)
            theManager->RemoveWidget(aButton);
}

// ---------------------------------------------------------------------------
// The store view

void CMainMenu::RebuildStoreView(bool theFadeIn)
{
    if (theFadeIn)
        CScreenFader::Instance()->FadeIn();
    // The keeper is either the board's own object or one inside the tutorial scene. Only an own
    // keeper is found in mObjects, erased and deleted, and the hover pointer is cleared so it does
    // not dangle.
    auto anOwn = std::find(mObjects.begin(), mObjects.end(), mKeeper);
    if (mKeeper != nullptr && anOwn != mObjects.end())
    {
        mObjects.erase(anOwn);
        if (mHoveredObject == mKeeper)
            mHoveredObject = nullptr;
        delete mKeeper;
    }
    // A keeper from the tutorial scene is freed with that scene just below.
    mKeeper = nullptr;
    mIdleGuide.reset();
    mTutorialScene.reset();
    // Resetting mMenuTime brings back the keeper's greeting poses, since his pose depends on time
    // on the board. Resetting mIdleTimer restarts the wait for an idle guide.
    mMenuTime = 0;
    mIdleTimer = 0;

    ResetPersonPoints();
    AttachPersonPointObjects(mObjects);
    PlaceStoreItemScenes(*this);

    // Each bought item's variant objects are shown fully opaque with the image of the variant
    // recorded for it.
    CPlayerProfile* aProfile = Profile();
    if (aProfile != nullptr)
        for (const auto& aRecord : aProfile->GetPurchases())
            for (CDrawableObject* anObject : CollectVariantObjects(aRecord->mName))
            {
                anObject->Enable();
                anObject->SetAlpha(255);
                anObject->ChangeImage(WithVariant(anObject->GetName(), aRecord->mGroup), false, false, true, 1.0f, true);
                anObject->ClearPendingImageChange();
            }
    ResetStoreItemFishes();

    // When PickPersonPoint finds no point, that visitor is simply not shown.
    for (int n = CountWantedVisitors(); n > 0; n--)
        if (CPersonPoint* aPoint = PickPersonPoint(false))
            aPoint->Show(0);

    // Three cases. With no profile or an unfinished tutorial, the tutorial scene is loaded and
    // supplies the keeper. A finished tutorial without the central table gets a standing keeper of
    // the board's own. With the table bought, the table scenes' keepers are enabled and mKeeper
    // stays null, so the standing-keeper step does nothing.
    if (aProfile == nullptr || aProfile->GetFlag("start_tutorial_step") != "end_tutorial")
    {
        mTutorialScene = std::make_unique<CBaseBoard>(kTutorialScenePath, false);
        mTutorialScene->LoadObjects(kTutorialScenePath);
        mKeeper = mTutorialScene->FindObject("morvin_1");
        if (aProfile != nullptr && aProfile->GetTutorialInfo() != nullptr)
            for (const std::string& aName : aProfile->GetTutorialInfo()->mDisabledNames)
                if (CDrawableObject* anObject = mTutorialScene->FindObject(aName))
                    anObject->Disable(true);
    }
    else if (!aProfile->HasPurchase("central_table"))
    {
        mKeeper = new CDrawableObject("images/store/persons/morvin_tutorial/morvin_1", this);
        mKeeper->SetCentre(755, 645);
        AddObject(mKeeper);
    }
    else
    {
        SetSceneObjectsEnabled("morvin", true);
        gCentralTableGuided = false;
    }

    // The two trinket supports show only when the profile's "trinkets" flag is "complete".
    bool aTrinkets = aProfile != nullptr && aProfile->GetFlag("trinkets") == "complete";
    SetSceneObjectsEnabled("support_for_trinkets", aTrinkets);
    SetSceneObjectsEnabled("support_for_trinkets_2", aTrinkets);
}

bool CMainMenu::DrawObjectOverride(Graphics* g, CDrawableObject* theObject)
{
    return DrawStoreItemOverride(g, theObject);
}

// ---------------------------------------------------------------------------
// Buttons and mouse

void CMainMenu::ButtonDepress(int theId)
{
    // Every button id plays the click, including ids the switch ignores.
    PlaySceneSound("sounds/game_sounds/button_click");
    switch (theId)
    {
    case MainMenuButton::Quit:
        if (gAppBase != nullptr)
            gAppBase->Shutdown();
        break;
    case MainMenuButton::Play:
        ChangeLevel(kStorePath);
        break;
    case MainMenuButton::Options:
        ShowOptionsDialog(true, false);
        break;
    default:
        break;
    }
}

void CMainMenu::ButtonMouseEnter(int) { PlaySceneSound("sounds/game_sounds/button_enter"); }

// The player line's box spans design x 340 to 760 and y 690 to 743, with strict bounds. With
// gScale 0.75, x must lie between 255 and 570.
bool CMainMenu::IsMouseOverPlayerArea() const
{
    if (gAppBase == nullptr || gAppBase->mWidgetManager == nullptr)
        return false;
    float x = static_cast<float>(gAppBase->mWidgetManager->mLastMouseX);
    float y = static_cast<float>(gAppBase->mWidgetManager->mLastMouseY);
    return 340 * gScale < x && x < 760 * gScale && 690 * gScale < y && y < 743 * gScale;
}

void CMainMenu::MouseDown(int x, int y, int theClickCode)
{
    CBaseBoard::MouseDown(x, y, theClickCode);
    // Any click restarts the idle guide's phrase timer; a click on the player line also opens the
    // user manager.
    if (mIdleGuide != nullptr)
        mIdleGuide->RestartPhraseTimer();
    if (IsMouseOverPlayerArea() && gAppBase != nullptr)
    {
        gAppBase->ShowUserManagerDialog();
        PlaySceneSound("sounds/game_sounds/button_click");
    }
}

void CMainMenu::OnPlayerChanged()
{
    mPlayerChanged = true;
    CPlayerProfile* aProfile = Profile();
    // In the first-run case the player who just saw the comics is marked, and no store rebuild is
    // scheduled.
    if (gStartComicsWithoutPlayer && aProfile != nullptr)
    {
        // The new player of a first run has just seen the comics.
        aProfile->SetFlag("start_comix", "started");
        gStartComicsWithoutPlayer = false;
        mPlayerChanged = false;
    }
}

bool CMainMenu::AnyPlayerDialogOpen() const
{
    return IsDialogOpen(kDialogUserManager) || IsDialogOpen(kDialogCreateUser) || IsDialogOpen(kDialogDeleteUser);
}

// ---------------------------------------------------------------------------
// Update

void CMainMenu::EnsurePlayer()
{
    // The new-player dialog is tried first; if it opened, the player will come from it.
    if (gAppBase == nullptr || gAppBase->GetUserManager() == nullptr)
        return;
    gAppBase->ShowCreateUserDialog();
    if (IsDialogOpen(kDialogCreateUser))
        return;
    // No new-player dialog can be shown: the game still needs a player, so
    // the first one gets a name of its own.
    CUserManager* aUsers = gAppBase->GetUserManager();
    // The default name is used only when there are no profiles and creation succeeds.
    if (aUsers->GetProfileCount() == 0 && aUsers->CreateProfile(kDefaultPlayerName, false))
        OnPlayerChanged();
}

void CMainMenu::Update()
{
    // The base step and MarkDirty run on every call. Everything after them needs focus and needs
    // this menu to be the current board.
    CBaseBoard::Update();
    MarkDirty();
    if (gAppBase == nullptr || gAppBase->GetCurrentBoard() != this || !gAppBase->mHasFocus)
        return;
    mLettersScene->Update();

    CPlayerProfile* aProfile = Profile();
    // On the first run without a profile or open player dialog, the comics start without a player
    // and this step ends. gStartComicsWithoutPlayer then keeps this branch from running again.
    if (!gStartComicsWithoutPlayer && gFirstMainMenuUpdate && aProfile == nullptr &&
        !IsDialogOpen(kDialogCreateUser) && !IsDialogOpen(kDialogUserManager))
    {
        gStartComicsWithoutPlayer = true;
        gAppBase->LoadLevel(kStartComicsPath);
        return;
    }
    gFirstMainMenuUpdate = false;

    mMenuTime += gFrameTime;
    // The menu music starts only after 0.3 seconds on the board.
    if (!mMusicStarted && mMenuTime > 0.3f)
    {
        mMusicStarted = true;
        gAppBase->PlaySceneMusic("main_menu");
    }
    for (auto& anEntry : gStoreItemBoards)
        if (anEntry.second != nullptr)
            anEntry.second->UpdateScene();
    for (auto& aPoint : gPersonPoints)
        aPoint->Update();
    // The table keepers learn whether an idle guide is speaking.
    mTableKeeper.Update(*this, mIdleGuide != nullptr);

    CUserManager* aUsers = gAppBase->GetUserManager();
    // While no profile exists and neither dialog is open, EnsurePlayer is tried on each step.
    if (aUsers != nullptr && aUsers->GetProfileCount() == 0 && !IsDialogOpen(kDialogCreateUser) &&
        !IsDialogOpen(kDialogDeleteUser))
        EnsurePlayer();
    // A player change waits until every player dialog is closed. The screen then fades out, and
    // the rebuild below runs once the fader is idle and fades back in.
    if (mPlayerChanged && !AnyPlayerDialogOpen())
    {
        CScreenFader::Instance()->FadeOut();
        mRebuildPending = true;
        mPlayerChanged = false;
    }
    // The profile is read again, since EnsurePlayer may have created one in this step.
    aProfile = Profile();
    // A player whose "start_comix" flag is not "started" is sent to the comics once. The flag is
    // set before leaving, so it is not repeated.
    if (aProfile != nullptr && !IsLeaving() && aProfile->GetFlag("start_comix") != "started" &&
        !AnyPlayerDialogOpen())
    {
        aProfile->SetFlag("start_comix", "started");
        ChangeLevel(kStartComicsPath);
    }
    bool anOver = IsMouseOverPlayerArea();
    // The enter sound plays only on the step the mouse moves into the player box.
    if (anOver && !mMouseOverPlayer)
        PlaySceneSound("sounds/game_sounds/button_enter");
    mMouseOverPlayer = anOver;
    if (mRebuildPending && CScreenFader::Instance()->IsIdle())
    {
        RebuildStoreView(true);
        mRebuildPending = false;
    }
    if (mTutorialScene != nullptr)
        mTutorialScene->Update();
    // A guide whose Update returns true is dropped.
    if (mIdleGuide != nullptr && mIdleGuide->Update())
        mIdleGuide.reset();
    UpdateKeeper();
    UpdateIdleGuide();
    UpdateLettersWave();
    // The frame-rate check waits until the menu has run for 5 seconds.
    if (mMenuTime > 5)
        gAppBase->CheckLowFps();
}

void CMainMenu::UpdateKeeper() { StepStandingKeeper(mKeeper, mKeeperTimer, mKeeperPeriod, mMenuTime); }

void CMainMenu::UpdateIdleGuide()
{
    // The timer grows only while no guide speaks and no player dialog is open.
    if (mIdleGuide == nullptr)
    {
        if (!AnyPlayerDialogOpen())
            mIdleTimer += gFrameTime;
    }
    else if (mIdleTimer >= 0)
        mIdleTimer = 0;
    // Past 10 seconds a guide is picked from the "in_main_menu_%i" files using RandomInt(5).
    if (mIdleTimer <= 10)
        return;
    mIdleGuide = std::make_unique<CTutorialGuide>(
        FormatString("data/dialogs/player_no_action/in_main_menu_%i.xml", RandomInt(5)));
    // Setting -25 means that after this guide ends, another 35 seconds of waiting pass before the
    // next one. While it speaks, the negative value is left as is.
    mIdleTimer = -25;
    // The guide is placed at (580, 430) only while a standing keeper exists.
    if (mKeeper != nullptr)
        mIdleGuide->SetPosition(580, 430);
}

void CMainMenu::UpdateLettersWave()
{
    // Between waves a 7-second countdown runs. It is restarted when a wave begins and does not run
    // during the wave, so the next wave begins 7 seconds after this one ends.
    if (mWavePosition == 0)
    {
        mWaveCountdown -= gFrameTime;
        if (mWaveCountdown <= 0)
        {
            mWavePosition = 0.01f;
            mWaveCountdown = 7.0f;
        }
        return;
    }
    if (mWavePosition > static_cast<float>(mLetters.size()))
    {
        mWavePosition = 0;
        return;
    }
    int anOld = static_cast<int>(mWavePosition);
    // The wave moves 7 letters per second. Each time its whole part changes, the letter it left
    // blinks and pulses. For example, going from 0.01 to 1.41 starts letter 0.
    mWavePosition += 7 * gFrameTime;
    if (static_cast<int>(mWavePosition) != anOld && anOld < static_cast<int>(mLetters.size()))
    {
        CDrawableObject* aLetter = mLetters[static_cast<size_t>(anOld)];
        aLetter->StartBlink(nullptr, 1);
        aLetter->SetPulseTarget(0.07f);
    }
}

// ---------------------------------------------------------------------------
// Drawing

std::wstring CMainMenu::GetPlayerLine() const
{
    if (gAppBase == nullptr)
        return std::wstring();
    CPlayerProfile* aProfile = Profile();
    // Text 46 is filled with the player's name, or with an empty name when there is no profile.
    return FillText(gAppBase->GetText(46), {aProfile != nullptr ? aProfile->mName : std::wstring()});
}

void CMainMenu::Draw(Graphics* g)
{
    CBaseBoard::Draw(g);
    if (mTutorialScene != nullptr)
        mTutorialScene->DrawObjectsWithHooks(g);
    // The frame image is fetched on the first draw and kept.
    if (mFrame == nullptr)
        mFrame = GetImage("images/interface/main_menu/background_main_menu");
    if (mFrame != nullptr)
        g->DrawImageStretched(mFrame, 0, 0, mWidth, mHeight);
    if (gAppBase != nullptr && gAppBase->mComixFont != nullptr)
    {
        ImageFont* aFont = gAppBase->mComixFont;
        g->SetFont(aFont);
        // The player lines turn grey on hover, unless a player dialog is open.
        bool aGrey = IsMouseOverPlayerArea() && !AnyPlayerDialogOpen();
        g->SetColor(aGrey ? Color(80, 80, 80) : Color(255, 255, 255));
        std::wstring aLines[2] = {GetPlayerLine(), gAppBase->GetText(47)};
        const float aY[2] = {714, 734};
        // Each line is centred on design x 555. At gScale 1, a 200-pixel line starts at 455.
        for (int i = 0; i < 2; i++)
            g->DrawString(aLines[i], static_cast<int>(555 * gScale - static_cast<float>(aFont->GetStringWidth(aLines[i])) / 2),
                          static_cast<int>(aY[i] * gScale));
    }
    // The title letters are drawn last, over the frame.
    mLettersScene->DrawObjectsWithHooks(g);
}

void CMainMenu::DrawOverlay(Graphics* g)
{
    if (mIdleGuide != nullptr)
        mIdleGuide->Draw(g);
    // The guide is drawn under the dimmer, and the base overlay goes on top.
    DrawDimmer(g);
    CBaseBoard::DrawOverlay(g);
}

} // namespace Vorn
