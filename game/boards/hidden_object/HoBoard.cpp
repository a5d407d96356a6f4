// The hidden-object board: construction and destruction, the saved scene
// state, the update step, the click procedure, the inventory and the held
// item, the keys and the two buttons.
#include "game/boards/hidden_object/HoBoard.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/PlayerProfile.h"
#include "game/boards/hidden_object/TransfertZone.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/ParticleManager.h"
#include "game/scene/SceneObjectLinks.h"

namespace Vorn
{

namespace
{

// The ASCII code of Escape, the one key KeyDown answers, with the options dialog.
constexpr int kEscapeKey = 27;

// Gets an emitter by name from the application's pool, puts it at (x, y) and sets its loop mode.
// Gives null when there is no application or the pool has none, so every holder checks for null
// before using it.
MP_Emitter* TakeEmitter(const char* theName, float x, float y)
{
    if (gAppBase == nullptr)
        return nullptr;
    MP_Emitter* anEmitter = gAppBase->AcquireEmitter(theName);
    if (anEmitter == nullptr)
        return nullptr;
    anEmitter->SetPosition(x, y, 0);
    anEmitter->SetLoopMode(1);
    return anEmitter;
}

// Stops the emitter, hands it back to the application when there is one, and nulls the caller's
// pointer through the reference. A second call on the same pointer therefore does nothing.
void GiveBack(MP_Emitter*& theEmitter)
{
    if (theEmitter == nullptr)
        return;
    theEmitter->SetState(MP_Emitter::kStopped);
    if (gAppBase != nullptr)
        gAppBase->ReleaseEmitter(theEmitter);
    theEmitter = nullptr;
}

} // namespace

// The scene file is read and its objects set up before RestoreOrStartScene runs. The emitters are
// taken last, and any of the three may be null.
CHoBoard::CHoBoard(const std::string& theLevelPath) : CBaseBoard(theLevelPath, true)
{
    LoadSceneFile();
    SetUpSceneObjects();
    if (gAppBase != nullptr)
    {
        gAppBase->PlaySceneMusic("ho_level");
        gAppBase->SetCursor(0);
    }
    RestoreOrStartScene();
    mHintFlightEmitter = TakeEmitter("help_particles", -100, 900);
    mHintOnEmitter = TakeEmitter("hint_on", 7, 705);
    mCursorTrailEmitter = TakeEmitter("fast_move_cursor", 0, 0);
    // The cursor trail is kept stopped; MouseMove runs it only during a long move.
    if (mCursorTrailEmitter != nullptr)
        mCursorTrailEmitter->SetState(MP_Emitter::kStopped);
}

CHoBoard::~CHoBoard()
{
    // A scene left unfinished keeps its state; a lost one starts afresh, and
    // a won one too (kept, it would win and pay again at once).
    if (mOxygen > 0 && !mWon && !mLost)
        SaveBoardState();
    else
        ForgetBoardState();
    mCurrentHint.reset();
    // Each emitter goes back to the pool and its pointer is nulled, flight trails included, before
    // the flights are cleared.
    GiveBack(mHintFlightEmitter);
    GiveBack(mHintOnEmitter);
    GiveBack(mCursorTrailEmitter);
    // Trails of flights still under way go back with the board.
    for (CCollectFlight& aFlight : mFlights)
        GiveBack(aFlight.mEmitter);
    mFlights.clear();
    // The board owns both buttons; RemovedFromManager has already taken them off the manager.
    delete mHintButton;
    mHintButton = nullptr;
    delete mMenuButton;
    mMenuButton = nullptr;
}

// Null when there is no application; every caller checks before using the profile.
CPlayerProfile* CHoBoard::Profile() const { return gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr; }

// With no profile, play counts as timed.
bool CHoBoard::IsTimedPlay() const
{
    CPlayerProfile* aProfile = Profile();
    return aProfile == nullptr || aProfile->mTimedMode;
}

// Returned by value: each call builds a new list from the profile's collected parts, and the list
// is empty when there is no profile.
std::vector<std::string> CHoBoard::GetInventory() const
{
    CPlayerProfile* aProfile = Profile();
    return aProfile != nullptr ? aProfile->GetCollectedParts() : std::vector<std::string>();
}

// ---------------------------------------------------------------------------
// Saved state

void CHoBoard::SaveBoardState()
{
    // Nothing is saved without a profile. ForgetBoardState finds the saved info by this same level
    // path.
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr)
        return;
    CHoBoardInfo anInfo;
    anInfo.mXml = mLevelPath;
    anInfo.mOxygen = mOxygen;
    anInfo.mPlayTime = mPlayTime;
    anInfo.mTimeFromUseHint = mHintCharge;
    anInfo.mCollectedMoney = mCollectedMoney;
    // The found names of every entry go into one list, entry after entry.
    for (const CHiddenObjectEntry& anEntry : mHiddenObjects)
        anInfo.mCollectedNames.insert(anInfo.mCollectedNames.end(), anEntry.mFoundNames.begin(),
                                      anEntry.mFoundNames.end());
    // Each zone goes into exactly one of the two lists, according to its disabled flag.
    for (CSceneZone* aZone : mZones)
        (aZone->IsDisabled() ? anInfo.mDisabledZoneNames : anInfo.mEnabledZoneNames).push_back(aZone->GetName());
    for (CDrawableObject* anObject : mObjects)
        if (anObject->IsOpened())
            anInfo.mOpenedObjectNames.push_back(anObject->GetName());
    anInfo.mCollectedCoinIds.assign(mCollectedCoinIds.begin(), mCollectedCoinIds.end());
    aProfile->SetHoBoardInfo(anInfo);
}

// The info is removed only when the profile has one for this level.
void CHoBoard::ForgetBoardState()
{
    CPlayerProfile* aProfile = Profile();
    if (aProfile != nullptr && aProfile->FindHoBoardInfo(mLevelPath) != nullptr)
        aProfile->RemoveHoBoardInfo(mLevelPath);
}

// ---------------------------------------------------------------------------
// Widget

void CHoBoard::RemovedFromManager(WidgetManager* theManager)
{
    // The base class is told first; then the two buttons, which the board keeps until its
    // destructor, are taken off the manager.
    CBaseBoard::RemovedFromManager(theManager);
    if (theManager == nullptr)
        return;
    if (mHintButton != nullptr)
        theManager->RemoveWidget(mHintButton);
    if (mMenuButton != nullptr)
        theManager->RemoveWidget(mMenuButton);
}

void CHoBoard::Update()
{
    CBaseBoard::Update();
    // Without an application or its focus, nothing beyond the base step moves.
    if (gAppBase == nullptr || !gAppBase->mHasFocus)
        return;
    // The board factory replaced this board: it is deleted at the end of the step.
    if (gAppBase->GetCurrentBoard() != nullptr && gAppBase->GetCurrentBoard() != this)
        return;
    // Flights move even while one of the dialogs below is open; everything after the dialog check
    // waits.
    UpdateFlights();
    UpdateHintFlight();
    for (int anId :
         {DialogId::LevelStats, DialogId::Lose, DialogId::Options, DialogId::Help, DialogId::HoStats, DialogId::LowFps})
        if (IsDialogOpen(anId))
            return;

    // The held item fades by 0.03 a step, so it goes from 0 to 1 in 34 steps (1 / 0.03 = 33.3);
    // the clamp keeps the value in that range.
    if (mHeldItemName.empty())
        mHeldItemFade -= 0.03f;
    else
    {
        mHeldItemFade += 0.03f;
        MoveToward(mHeldItemOffset, 32, 56, 3);
        gAppBase->SetCursor(5);
    }
    mHeldItemFade = std::clamp(mHeldItemFade, 0.0f, 1.0f);

    if (mStateObject != nullptr)
    {
        // Like the play time, this timer gains 0.01 each step.
        mStateObjectTime += 0.01f;
        // A picture without an animation, or cels that loop, never finish:
        // taken away after a while all the same, so clicks come back.
        if (mStateObject->IsAnimationFinished() || mStateObjectTime > kMaxStateObjectSeconds)
        {
            // The pliers' picture starts bubbles at a fixed point as it is taken away.
            if (mStateObject->GetName() == "use_item_cutting_pliers")
                StartEffect(357, 409, "ho_bubbles_2");
            mStateObject->Disable(true);
            mStateObject = nullptr;
        }
    }

    // At 0.01 a step, the 500th step is the first to pass 5, which starts the low-frame-rate check
    // below.
    mPlayTime += 0.01f;
    UpdateOxygen();
    UpdateCompletedTimers();
    UpdateHintCharge();
    UpdateSceneScripts();
    ShowDueHintMessages(mPlayTime);
    UpdateHelpPrompts();
    // A scene ends once: no win after a loss, even in the same step.
    if (!mWon && !mLost && AllEntriesCompleted())
    {
        mWon = true;
        WinLevel();
    }
    if (mPlayTime > 5)
        gAppBase->CheckLowFps();
}

void CHoBoard::Draw(Graphics* g)
{
    // The base scene is drawn first; the HUD, the play time and the inventory are drawn over it.
    CBaseBoard::Draw(g);
    g->SetDrawMode(DRAWMODE_NORMAL);
    DrawHud(g);
    DrawPlayTime(g);
    DrawInventory(g);
}

void CHoBoard::DrawOverlay(Graphics* g)
{
    DrawHintCharge(g);
    DrawFlights(g);
    if (mCursorTrailEmitter != nullptr)
    {
        // The particles render inside a scope that prepares the graphics for them and restores
        // them afterwards.
        ParticleGraphicsScope aScope(g);
        mCursorTrailEmitter->Render(-1);
    }
    DrawHintFlight(g);
    DrawHintText(g);
    CBaseBoard::DrawOverlay(g);
    // The held item is drawn over the base overlay, and the dimmer last, over everything.
    DrawHeldItem(g);
    DrawDimmer(g);
}

void CHoBoard::ShowStateObject(const std::string& theName)
{
    // An unknown name does nothing. Only one state object shows at a time: the previous one is
    // disabled. While one is set, MouseDown ignores clicks.
    CDrawableObject* anObject = FindObject(theName);
    if (anObject == nullptr)
        return;
    if (mStateObject != nullptr)
        mStateObject->Disable(true);
    mStateObject = anObject;
    mStateObjectTime = 0;
    // Looping is turned off so that the animation can finish, which lets Update take the object
    // away.
    anObject->SetLooped(false);
    anObject->Enable();
}

void CHoBoard::KeyDown(int theKey)
{
    if (theKey == kEscapeKey)
        ShowOptionsDialog(false, false);
}

void CHoBoard::MouseMove(int x, int y)
{
    // Screen coordinates are divided by gScale and truncated to design pixels.
    float px = std::trunc(static_cast<float>(x) / gScale);
    float py = std::trunc(static_cast<float>(y) / gScale);
    // The (-1, -1) pair marks that there has been no move yet, so the first move has a distance of
    // 0.
    if (mLastMouseX == -1 && mLastMouseY == -1)
    {
        mLastMouseX = px;
        mLastMouseY = py;
    }
    Vector2 d(px - mLastMouseX, py - mLastMouseY);
    float aDistance = std::sqrt(d.x * d.x + d.y * d.y);
    // A move of more than 40 design pixels lays trail particles along the path. For a distance of
    // 100, aCount is 6.67, so k runs from 0 to 6, giving seven points 0, 15, ... 90 pixels from
    // the last position.
    if (aDistance > 40 && mCursorTrailEmitter != nullptr)
    {
        mCursorTrailEmitter->SetPosition(mLastMouseX, mLastMouseY, 0);
        mCursorTrailEmitter->SetState(MP_Emitter::kRunning);
        Vector2 n = Normalized(d);
        float aCount = aDistance / 15;
        // Every 15 pixels of the way from the last position to this one.
        for (int k = 0; static_cast<float>(k) < aCount; k++)
        {
            mCursorTrailEmitter->SetPosition(mLastMouseX + 15 * static_cast<float>(k) * n.x,
                                             mLastMouseY + 15 * static_cast<float>(k) * n.y, 0);
            mCursorTrailEmitter->Update(1.0);
        }
        // The trail is left interrupted until the next long move.
        mCursorTrailEmitter->SetState(MP_Emitter::kInterrupted);
    }
    mLastMouseX = px;
    mLastMouseY = py;
    CBaseBoard::MouseMove(x, y);
}

// A drag reaches the base class without any cursor trail.
void CHoBoard::MouseDrag(int x, int y) { CBaseBoard::MouseMove(x, y); }

// ---------------------------------------------------------------------------
// Clicks

CDrawableObject* CHoBoard::PickSceneObject(int x, int y) const
{
    // As the board base picks (highest queue, then the later object), but an
    // object already collected is on its way to the HUD: it cannot be
    // collected, and pay, a second time.
    CDrawableObject* aBest = nullptr;
    // Only objects whose queue is strictly above the first one can be picked. Because the test is
    // strict, on equal queues the first object met in the reverse walk, the later one, stays.
    int aBestQueue = kFirstRenderQueue;
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it)
        if (!(*it)->IsCollected() && (*it)->GetRenderQueue() > aBestQueue && (*it)->HitTestMask(x, y))
        {
            aBest = *it;
            aBestQueue = (*it)->GetRenderQueue();
        }
    return aBest;
}

void CHoBoard::MouseDown(int x, int y, int theClickCode)
{
    // The click is cast to int, so it truncates toward zero to design pixels, as MouseMove does.
    x = static_cast<int>(static_cast<float>(x) / gScale);
    y = static_cast<int>(static_cast<float>(y) / gScale);
    // Clicks are ignored while a state object shows and once the scene is won or lost.
    if (theClickCode == -1 || mStateObject != nullptr || mWon || mLost)
        return;
    // A zone under the mouse takes the whole click. The cast gives null for zones of other kinds,
    // and UseHeldItemOnZone then returns at once.
    mHoveredZone = FindZoneUnderMouse();
    if (mHoveredZone != nullptr)
    {
        auto* aZone = dynamic_cast<CTransfertZone*>(mHoveredZone);
        MureneAttack(aZone);
        UseHeldItemOnZone(aZone);
        return;
    }
    // A click while holding an item drops it and still goes on to the scene. A click on a slot
    // picks up its item and ends there.
    if (!mHeldItemName.empty())
        mHeldItemName.clear();
    else if (int aSlot = GetInventorySlotAt(); aSlot >= 0)
    {
        mHeldItemName = GetInventory()[static_cast<size_t>(aSlot)];
        Vector2 aSlotPos = GetInventorySlotPos(aSlot);
        // For example, slot 1 is at (64, 340); a click at (80, 360) gives an offset of (64 - 50,
        // 340 - 330) = (14, 10).
        mHeldItemOffset = Vector2(aSlotPos.x - static_cast<float>(x - 30), aSlotPos.y - static_cast<float>(y - 30));
        PlaySceneSound("sounds/ho_sounds/game_click");
        return;
    }
    HandleSceneClick(x, y);
}

void CHoBoard::HandleSceneClick(int x, int y)
{
    // Opening or closing an object uses up the click. The object is then picked again, since the
    // change can alter what lies under the mouse.
    mHoveredObject = PickSceneObject(x, y);
    mPickTimer = 0;
    CDrawableObject* anObject = mHoveredObject;
    if (anObject != nullptr && anObject->HasOpenedImage() && !anObject->IsOpenLocked())
    {
        anObject->OpenAfter(0);
        mHoveredObject = PickSceneObject(x, y);
        return;
    }
    if (anObject != nullptr && anObject->HasReplacement())
    {
        anObject->CloseAfter(0);
        mHoveredObject = PickSceneObject(x, y);
        return;
    }
    // The kinds are tried in order: a listed object, then a name containing "oxygen", then one
    // containing "money". An object that is listed and also named with "oxygen" counts as listed.
    mHoveredObject = anObject = PickSceneObject(x, y);
    if (anObject != nullptr && IsListedObject(anObject))
        CollectObject(anObject, false, false, 0, true);
    else if (anObject != nullptr && anObject->GetName().find("oxygen") != std::string::npos)
        CollectObject(anObject, true, false, 0, true);
    else if (anObject != nullptr && anObject->GetName().find("money") != std::string::npos)
        CollectObject(anObject, false, true, 0, true);
    else
        PlaySceneSound("sounds/ho_sounds/click_wrong");
}

// ---------------------------------------------------------------------------
// Inventory and the held item

Vector2 CHoBoard::GetInventorySlotPos(int theIndex) { return Vector2(4 + 60 * static_cast<float>(theIndex), 340); }

// Slots are 58 pixels wide, one every 60 pixels, and span y from 340 to 397. Slot 0 covers x 4 to
// 61 and slot 1 starts at 64, so x 62 and 63 give -1.
int CHoBoard::GetInventorySlotAt() const
{
    int x, y;
    GetDesignMouse(x, y);
    int aCount = static_cast<int>(GetInventory().size());
    for (int i = 0; i < aCount; i++)
        if (x >= 4 + 60 * i && x < 62 + 60 * i && y >= 340 && y < 398)
            return i;
    return -1;
}

void CHoBoard::UseHeldItemOnZone(CTransfertZone* theZone)
{
    // Zones that need no item ignore a held one.
    if (theZone == nullptr)
        return;
    std::string anItem = theZone->GetItemNameToUse();
    if (anItem.empty())
        return;
    if (anItem != mHeldItemName)
    {
        // Holding the wrong item, or none, plays the wrong-use sound and shows the zone's help
        // text if it has any.
        PlaySceneSound("sounds/ho_sounds/wrong_use");
        if (!theZone->GetHelpText().empty())
            ShowHintText(theZone->GetHelpText());
        return;
    }
    RunUseItemScript(theZone);
    // The state is saved straight after the zone's script runs.
    SaveBoardState();
    CPlayerProfile* aProfile = Profile();
    // The item stays held only if the profile still has that part after the script.
    if (aProfile == nullptr || !aProfile->HasCollectedPart(mHeldItemName))
        mHeldItemName.clear();
}

void CHoBoard::ButtonDepress(int theId)
{
    // Any button press drops the held item first.
    mHeldItemName.clear();
    if (theId == kHintButtonId)
    {
        PressHintButton();
        return;
    }
    if (theId == kMenuButtonId)
    {
        ShowOptionsDialog(false, false);
        PlaySceneSound("sounds/game_sounds/button_click");
    }
}

// Every button plays the same sound when the mouse enters it, whatever its id.
void CHoBoard::ButtonMouseEnter(int) { PlaySceneSound("sounds/game_sounds/button_enter"); }

} // namespace Vorn
