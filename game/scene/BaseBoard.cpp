// The board base: contents, queries, the update step, the draw passes, the
// effects it plays and the level change.
#include "game/scene/BaseBoard.h"

#include <algorithm>
#include <cmath>

#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/core/Common.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/ScreenFader.h"
#include "game/app/XmlNode.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/ParticleClock.h"
#include "game/scene/ParticleManager.h"
#include "platform/os/Clock.h"
#include "platform/window/Window.h"

namespace Vorn
{

namespace
{

// Render queues run from -255 through 254; DrawObjectsPass walks them in turn, and PickObject
// starts its best queue at -255, so an object on it is never picked.
constexpr int kFirstQueue = -255;
constexpr int kLastQueue = 254;

// A function-local static made on first use holds the loader given to SetZoneLoader; LoadZones
// does nothing while it is empty.
CBaseBoard::ZoneLoader& GetZoneLoader()
{
    static CBaseBoard::ZoneLoader aLoader;
    return aLoader;
}

} // namespace

// Milliseconds since the last tick, or 0.01 when the clock has not moved or more than 500 ms
// passed: last 1000, tick 1016 gives 16, while tick 1700 gives 0.01. theLastTick moves only for a
// later tick.
double ParticleStepMs(uint32_t theTick, uint32_t& theLastTick)
{
    if (theTick <= theLastTick)
        return 0.01;
    double aMs = static_cast<double>(theTick - theLastTick);
    theLastTick = theTick;
    return aMs > 500 ? 0.01 : aMs;
}

// Points gParticleGraphics at g for the scope's life and restores the previous value on exit, so
// nested draw passes each get back the outer context.
ParticleGraphicsScope::ParticleGraphicsScope(Graphics* g) : mPrevious(gParticleGraphics) { gParticleGraphics = g; }

ParticleGraphicsScope::~ParticleGraphicsScope() { gParticleGraphics = mPrevious; }

void CBaseBoard::SetZoneLoader(ZoneLoader theLoader) { GetZoneLoader() = std::move(theLoader); }

CBaseBoard::CBaseBoard(const std::string& theLevelPath, bool theFadeIn) : mLevelPath(theLevelPath)
{
    if (theFadeIn)
        CScreenFader::Instance()->FadeIn();
}

// The board owns every object and zone in its lists and deletes them; emitters are handed back to
// the app that gave them out.
CBaseBoard::~CBaseBoard()
{
    for (CDrawableObject* anObject : mObjects)
        delete anObject;
    mObjects.clear();
    for (CSceneZone* aZone : mZones)
        delete aZone;
    mZones.clear();
    for (Effect& anEffect : mEffects)
        if (gAppBase != nullptr)
            gAppBase->ReleaseEmitter(anEffect.mEmitter);
    mEffects.clear();
    mHoveredObject = nullptr;
    mHoveredZone = nullptr;
}

void CBaseBoard::AddedToManager(WidgetManager* theManager) { Widget::AddedToManager(theManager); }

void CBaseBoard::RemovedFromManager(WidgetManager* theManager) { Widget::RemovedFromManager(theManager); }

// ---------------------------------------------------------------------------
// Contents

void LoadSceneObjects(const std::string& thePath, CBaseBoard* theOwner, std::vector<CDrawableObject*>& theObjects)
{
    // A file that fails to load leaves theObjects as it was.
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(thePath);
    if (!aRoot)
        return;
    for (int i = 0; i < aRoot->GetChildCount(); i++)
    {
        // A scene of very many objects loads for long without a message
        // pumped: a quit request stops it (the loop then ends the run).
        if (LoadGivesWay())
        {
            DebugPrint(L"%s: the load stopped at object %d of %d for a quit request\r\n", thePath.c_str(), i,
                       aRoot->GetChildCount());
            return;
        }
        CXmlNode* anElement = aRoot->GetChildAt(i);
        if (anElement == nullptr || anElement->mName != "Object")
            continue;
        auto* anObject = new CDrawableObject(std::string(), theOwner);
        anObject->LoadFromXml(anElement);
        // Each object's index is its position in theObjects; skipped elements take no index, and
        // FindObjectByIndex relies on this match for its fast path.
        anObject->SetIndex(static_cast<int>(theObjects.size()));
        theObjects.push_back(anObject);
    }
}

namespace
{

std::function<void()>& LoadCheckHook()
{
    static std::function<void()> aHook;
    return aHook;
}

} // namespace

bool LoadGivesWay()
{
    // The optional hook runs on every check, before the quit signal is read.
    if (LoadCheckHook())
        LoadCheckHook()();
    return QuitSignalled();
}

void SetLoadCheckHook(std::function<void()> theHook) { LoadCheckHook() = std::move(theHook); }

float HoldLevelQuantity(float theValue, float theAbsent)
{
    // A NaN value takes theAbsent, or 0 when that is NaN too; the result is then held to
    // 0..kMaxLevelQuantity.
    if (std::isnan(theValue))
        theValue = std::isnan(theAbsent) ? 0.0f : theAbsent;
    return std::clamp(theValue, 0.0f, kMaxLevelQuantity);
}

void CBaseBoard::LoadObjects(const std::string& thePath) { LoadSceneObjects(thePath, this, mObjects); }

void CBaseBoard::LoadZones(const std::string& thePath)
{
    if (GetZoneLoader())
        GetZoneLoader()(*this, thePath);
}

void CBaseBoard::AddObject(CDrawableObject* theObject)
{
    // The board takes ownership: its destructor deletes the object, as it does each zone given to
    // AddZone.
    if (theObject != nullptr)
        mObjects.push_back(theObject);
}

void CBaseBoard::AddZone(CSceneZone* theZone)
{
    if (theZone != nullptr)
        mZones.push_back(theZone);
}

// ---------------------------------------------------------------------------
// Queries

CDrawableObject* CBaseBoard::FindObject(const std::string& theName) const
{
    for (CDrawableObject* anObject : mObjects)
        if (anObject->GetName() == theName)
            return anObject;
    return nullptr;
}

CDrawableObject* CBaseBoard::FindObjectNameContaining(const std::string& theText) const
{
    for (CDrawableObject* anObject : mObjects)
        if (anObject->GetName().find(theText) != std::string::npos)
            return anObject;
    return nullptr;
}

std::vector<CDrawableObject*>* CBaseBoard::FindObjectsNameContaining(const std::string& theText) const
{
    // Allocated with new: the caller owns the vector and must delete it; it is empty, never null,
    // when nothing matches.
    auto* aFound = new std::vector<CDrawableObject*>();
    for (CDrawableObject* anObject : mObjects)
        if (anObject->GetName().find(theText) != std::string::npos)
            aFound->push_back(anObject);
    return aFound;
}

bool CBaseBoard::FindObjectsNamed(const std::string& theName, std::vector<CDrawableObject*>& theFound) const
{
    // Appends to theFound without clearing it; true when at least one object matched.
    bool isFound = false;
    for (CDrawableObject* anObject : mObjects)
        if (anObject->GetName() == theName)
        {
            theFound.push_back(anObject);
            isFound = true;
        }
    return isFound;
}

CDrawableObject* CBaseBoard::FindObjectByIndex(int theIndex) const
{
    // Fast path when the object at that position carries that index, as LoadSceneObjects leaves
    // them; otherwise a linear search by stored index.
    if (theIndex >= 0 && theIndex < static_cast<int>(mObjects.size()) &&
        mObjects[static_cast<size_t>(theIndex)]->GetIndex() == theIndex)
        return mObjects[static_cast<size_t>(theIndex)];
    for (CDrawableObject* anObject : mObjects)
        if (anObject->GetIndex() == theIndex)
            return anObject;
    return nullptr;
}

CSceneZone* CBaseBoard::FindZone(const std::string& theName) const
{
    for (CSceneZone* aZone : mZones)
        if (aZone->GetName() == theName)
            return aZone;
    return nullptr;
}

bool CBaseBoard::AreAnimationsFinished() const
{
    // Only keyframe animations count: a plain picture (or a sprite sheet)
    // never finishes, and would hold a scene open for good.
    for (CDrawableObject* anObject : mObjects)
        if (anObject->HasAnimation() && !anObject->IsAnimationFinished())
            return false;
    return true;
}

bool CBaseBoard::HasStoreFishNamed(const std::string& theName) const
{
    for (CDrawableObject* anObject : mObjects)
    {
        // Objects without a moving-object name are skipped, so an empty theName never matches.
        std::string aName = anObject->GetMovingObjectName();
        if (!aName.empty() && aName == theName)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Changes

void CBaseBoard::OffsetObjects(float dx, float dy)
{
    for (CDrawableObject* anObject : mObjects)
    {
        float x, y;
        anObject->GetTopLeft(x, y);
        anObject->SetPosition(x + dx, y + dy);
    }
}

void CBaseBoard::DisableZoneOnLevel(const std::string& theZone, const std::string& theLevelPath)
{
    // Both enable and disable check the path first, so a change aimed at another level leaves this
    // board alone.
    if (!PathsEqual(mLevelPath, theLevelPath))
        return;
    if (CSceneZone* aZone = FindZone(theZone))
        aZone->SetDisabled(true);
}

void DisableZoneIfBoard(const std::string& theZone, const std::string& theLevelFile)
{
    if (gAppBase == nullptr)
        return;
    // Does nothing when no board is current or the current one is not a CBaseBoard.
    if (auto* aBoard = dynamic_cast<CBaseBoard*>(gAppBase->GetCurrentBoard()))
        aBoard->DisableZoneOnLevel(theZone, theLevelFile);
}

void CBaseBoard::EnableZoneOnLevel(const std::string& theZone, const std::string& theLevelPath)
{
    if (!PathsEqual(mLevelPath, theLevelPath))
        return;
    if (CSceneZone* aZone = FindZone(theZone))
        aZone->SetDisabled(false);
}

void CBaseBoard::RefreshFishVisibility()
{
    for (CDrawableObject* anObject : mObjects)
        if (!anObject->GetMovingObjectName().empty())
            anObject->RefreshMovingObjectVisibility();
}

void CBaseBoard::StartEffect(float x, float y, const std::string& theEmitterName)
{
    if (gAppBase == nullptr)
        return;
    // Tracked in mEffects so ReapEffects can release it once it stops; a name the app cannot
    // supply starts nothing.
    MP_Emitter* anEmitter = gAppBase->AcquireEmitter(theEmitterName);
    if (anEmitter == nullptr)
        return;
    anEmitter->SetPosition(x, y, 0);
    anEmitter->SetState(MP_Emitter::kRunning);
    anEmitter->SetLoopMode(0);
    mEffects.push_back({anEmitter, 0});
}

void CBaseBoard::AddEmitter(MP_Emitter* theEmitter)
{
    if (theEmitter != nullptr)
        mEffects.push_back({theEmitter, 0});
}

// ---------------------------------------------------------------------------
// Update

bool CBaseBoard::IsDialogOpen(int theDialogId) const
{
    return gAppBase != nullptr && gAppBase->FindDialog(theDialogId) != nullptr;
}

void CBaseBoard::GetDesignMouse(int& x, int& y) const
{
    x = y = 0;
    if (gAppBase == nullptr || gAppBase->mWidgetManager == nullptr)
        return;
    // The mouse is divided by gScale into design units, the units PickObject and the zone hit
    // tests use.
    x = static_cast<int>(gAppBase->mWidgetManager->mLastMouseX / gScale);
    y = static_cast<int>(gAppBase->mWidgetManager->mLastMouseY / gScale);
}

CDrawableObject* CBaseBoard::PickObjectAtMouse() const
{
    int x, y;
    GetDesignMouse(x, y);
    return PickObject(x, y, mPickByRect);
}

void CBaseBoard::Update()
{
    Widget::Update();
    MarkDirty();
    // Without focus the board neither hovers, reaps effects, steps particles nor handles a pending
    // level change.
    if (gAppBase == nullptr || !gAppBase->mHasFocus)
        return;
    UpdateDimmer();
    ReapEffects();
    // The cursor is reset each update, then the hovered zone's cursor is applied.
    gAppBase->SetCursor(0);
    if (mHoveredZone != nullptr)
        gAppBase->SetCursor(mHoveredZone->GetCursorType());
    for (CDrawableObject* anObject : mObjects)
    {
        bool isHovered;
        // A zone's marked object shows as hovered; otherwise the picked object does, but only with
        // no hovered zone or one that marks and highlights nothing.
        if (mHoveredZone != nullptr && mHoveredZone->GetMarkedObject() == anObject)
            isHovered = true;
        else
            isHovered = anObject == mHoveredObject &&
                        (mHoveredZone == nullptr ||
                         (mHoveredZone->GetMarkedObject() == nullptr && mHoveredZone->GetHiliteObject() == nullptr));
        anObject->Update(isHovered);
    }
    CScreenFader::Instance()->Update();
    StepParticles();
    UpdateZones();
    UpdateHintText();
    if (!mPendingLevel.empty())
    {
        ProcessLevelChange();
        // The factory may have replaced this board: it is deleted at the end
        // of the loop step, and does nothing more now.
        if (gAppBase == nullptr || gAppBase->GetCurrentBoard() != this)
            return;
    }
    if (!IsDialogOpen(DialogId::Options) && !IsDialogOpen(DialogId::Help) && !IsDialogOpen(DialogId::Lose) &&
        !IsDialogOpen(DialogId::HoStats))
    {
        // The timer rises 0.01 per update, so hover is picked again about every 50 updates without
        // mouse motion; MouseMove picks at once and restarts it.
        mPickTimer += 0.01f;
        if (mPickTimer > 0.5f)
        {
            mHoveredZone = FindZoneUnderMouse();
            mHoveredObject = PickObjectAtMouse();
            mPickTimer = 0;
        }
    }
    else
    {
        // While any of those dialogs is open nothing on the board is hovered.
        mHoveredZone = nullptr;
        mHoveredObject = nullptr;
    }
}

void CBaseBoard::UpdateScene()
{
    // A reduced update: objects step without hover and particles step, but dimmer, effects, zones,
    // hint text and level change are left out.
    Widget::Update();
    MarkDirty();
    if (gAppBase == nullptr || !gAppBase->mHasFocus)
        return;
    for (CDrawableObject* anObject : mObjects)
        anObject->Update(false);
    StepParticles();
}

void CBaseBoard::UpdateDimmer()
{
    bool isRising = IsBusy();
    for (int anId : {0, 1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        if (!isRising && IsDialogOpen(anId))
            isRising = true;
    if (!isRising && gAppBase != nullptr)
        if (Dialog* aHelp = gAppBase->FindDialog(DialogId::Help))
        {
            auto* aPointing = dynamic_cast<CHelpPointing*>(aHelp);
            // A Help dialog dims the board unless it is a CHelpPointing that is pointing now.
            isRising = aPointing == nullptr || !aPointing->IsPointing();
        }
    // The dim rises 1.5 or falls 2.5 per update within 0..130: from clear it reaches 130 in 87
    // updates and clears again in 52.
    mDimAlpha = std::clamp(mDimAlpha + (isRising ? 1.5f : -2.5f), 0.0f, 130.0f);
}

void CBaseBoard::ReapEffects()
{
    for (size_t i = 0; i < mEffects.size();)
    {
        Effect& anEffect = mEffects[i];
        // An effect's state is checked only when its idle time passes 1.0, about every 100
        // updates, and the timer restarts if it still runs.
        anEffect.mIdleTime += 0.01f;
        if (anEffect.mIdleTime > 1.0f)
        {
            if (anEffect.mEmitter->GetState() == MP_Emitter::kStopped)
            {
                if (gAppBase != nullptr)
                    gAppBase->ReleaseEmitter(anEffect.mEmitter);
                mEffects.erase(mEffects.begin() + static_cast<long>(i));
                // After erase the same index holds the next effect, so i is not advanced.
                continue;
            }
            anEffect.mIdleTime = 0;
        }
        i++;
    }
}

void CBaseBoard::StepParticles()
{
    // NextParticleSteps sets how many steps of how many ms to run; they run only when a particle
    // manager exists.
    ParticleSteps aSteps = NextParticleSteps();
    if (gParticleManager != nullptr)
        for (int i = 0; i < aSteps.mCount; i++)
            gParticleManager->UpdateAll(aSteps.mMs);
}

void CBaseBoard::UpdateZones()
{
    for (CSceneZone* aZone : mZones)
        aZone->Update(aZone == mHoveredZone);
    if (mHoveredZone == nullptr)
        return;
    if (gAppBase != nullptr)
        gAppBase->SetCursor(mHoveredZone->GetCursorType());
    if (mHoveredZone->IsDisabled())
    {
        // A zone disabled while hovered is dropped at once; the object is picked first because
        // FindZoneUnderMouse hands mHoveredObject to each zone's hit test.
        mHoveredObject = PickObjectAtMouse();
        mHoveredZone = FindZoneUnderMouse();
    }
}

CSceneZone* CBaseBoard::FindZoneUnderMouse()
{
    if (IsDialogOpen(DialogId::Help) || IsDialogOpen(DialogId::HoStats))
        return nullptr;
    int x, y;
    GetDesignMouse(x, y);
    // The first zone in list order whose hit test passes wins.
    for (CSceneZone* aZone : mZones)
        if (aZone->HitTest(x, y, mHoveredObject))
            return aZone;
    return nullptr;
}

CDrawableObject* CBaseBoard::PickObject(int x, int y, bool theByRect) const
{
    // From the last object to the first: the highest queue wins, and within
    // a queue the later object; queue -255 and below never.
    CDrawableObject* aBest = nullptr;
    int aBestQueue = kFirstQueue;
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it)
        if ((*it)->GetRenderQueue() > aBestQueue && (theByRect ? (*it)->HitTestRect(x, y) : (*it)->HitTestMask(x, y)))
        {
            aBest = *it;
            aBestQueue = (*it)->GetRenderQueue();
        }
    return aBest;
}

void CBaseBoard::MouseMove(int, int)
{
    if (IsDialogOpen(DialogId::Options))
        return;
    mHoveredZone = FindZoneUnderMouse();
    mHoveredObject = PickObjectAtMouse();
    mPickTimer = 0;
}

// ---------------------------------------------------------------------------
// Level change

void CBaseBoard::ChangeLevel(const std::string& theLevelPath)
{
    // An empty path would cover the screen for good while the board stays
    // playing: it is ignored.
    if (!mPendingLevel.empty() || theLevelPath.empty())
        return;
    // While a change is pending, further requests, GoToNextLevel included, are ignored.
    mPendingLevel = theLevelPath;
    CScreenFader::Instance()->FadeOut();
}

void CBaseBoard::GoToNextLevel()
{
    // An empty default is then ignored by ChangeLevel, so nothing happens.
    if (mPendingLevel.empty())
        ChangeLevel(mDefaultNextLevel);
}

void CBaseBoard::ProcessLevelChange()
{
    // The level loads only when the fader is idle, once the fade-out ChangeLevel started has
    // finished; until then Update calls this on every update.
    if (!CScreenFader::Instance()->IsIdle() || gAppBase == nullptr)
        return;
    std::string aLevel = mPendingLevel;
    gAppBase->LoadLevel(aLevel);
}

// ---------------------------------------------------------------------------
// Drawing

void CBaseBoard::Draw(Graphics* g)
{
    ParticleGraphicsScope aScope(g);
    DrawObjectsPass(g, 1.0f);
    g->SetDrawMode(DRAWMODE_NORMAL);
    // The bars are filled after the objects, so anything drawn past the 4:3 picture is covered.
    FillScreenMargins(g);
    DeferOverlay(0);
}

void CBaseBoard::DrawObjectsWithHooks(Graphics* g) { DrawObjectsPass(g, mOpacity); }

void CBaseBoard::DrawObjectsPass(Graphics* g, float theAlpha)
{
    ParticleGraphicsScope aScope(g);
    // Objects and zones added during the pass show from the next frame on.
    size_t anObjectCount = mObjects.size();
    size_t aZoneCount = mZones.size();
    for (int q = kFirstQueue; q <= kLastQueue; q++)
    {
        // The size check also stops the loop if the list shrinks during the pass.
        for (size_t i = 0; i < anObjectCount && i < mObjects.size(); i++)
        {
            CDrawableObject* anObject = mObjects[i];
            if (anObject->GetRenderQueue() != q)
                continue;
            // A true DrawObjectOverride replaces the default draw and skips AfterObjectDrawn; a
            // disabled object always takes the default draw.
            if (anObject->IsEnabled() && DrawObjectOverride(g, anObject))
                continue;
            anObject->Draw(g, q, theAlpha);
            AfterObjectDrawn(g, anObject);
        }
        // Zone particles of queue q draw after that queue's objects, so higher queues cover them.
        for (size_t i = 0; i < aZoneCount && i < mZones.size(); i++)
            mZones[i]->DrawParticles(g, q);
    }
}

void CBaseBoard::DrawObjectsPlain(Graphics* g)
{
    ParticleGraphicsScope aScope(g);
    size_t anObjectCount = mObjects.size();
    // Like DrawObjectsPass without the override, the per-object hook or zone particles, at the
    // board's opacity.
    for (int q = kFirstQueue; q <= kLastQueue; q++)
        for (size_t i = 0; i < anObjectCount && i < mObjects.size(); i++)
            if (mObjects[i]->GetRenderQueue() == q)
                mObjects[i]->Draw(g, q, mOpacity);
}

void CBaseBoard::DrawDimmer(Graphics* g)
{
    float aTransX = g->mTransX, aTransY = g->mTransY;
    // Translation is zeroed so the dim covers the whole screen however the board is shifted, and
    // restored after.
    g->mTransX = 0;
    g->mTransY = 0;
    CScreenFader::Instance()->DrawWithAlpha(g, mDimAlpha);
    g->mTransX = aTransX;
    g->mTransY = aTransY;
}

void CBaseBoard::FillScreenMargins(Graphics* g)
{
    // Windowed mode draws no bars.
    if (gAppBase == nullptr || gAppBase->mIsWindowed || gAppBase->mDDInterface == nullptr)
        return;
    float W = static_cast<float>(gAppBase->mDDInterface->mDisplayWidth);
    float H = static_cast<float>(gAppBase->mDDInterface->mDisplayHeight);
    // Half the width beyond a 4:3 picture of the display's height: 1920 by 1080 gives (1920 -
    // 1440) / 2 = 240.
    float m = (W - H * 1.3333334f) * 0.5f;
    int aMargin = static_cast<int>(m);
    if (aMargin <= 0)
        return;
    g->ClearClipRect();
    // Black bars beside the 4:3 picture.
    g->SetColor(Color(0, 0, 0));
    g->FillRect(-aMargin, 0, aMargin, 768);
    g->FillRect(1024, 0, aMargin, 768);
}

void CBaseBoard::DrawOverlay(Graphics* g)
{
    ParticleGraphicsScope aScope(g);
    for (Effect& anEffect : mEffects)
        anEffect.mEmitter->Render(-1);
    CScreenFader::Instance()->Draw(g);
}

} // namespace Vorn
