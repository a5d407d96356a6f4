// Scene zones: reading the "rect_zone" and "object_zone" elements, the
// per-step fades of highlight and particles, hit tests, flashes, and the
// zones file reader.
#include "game/boards/hidden_object/TransfertZone.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/core/Common.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/ParticleManager.h"

namespace Vorn
{

namespace
{

// theCount numbers of the attribute, each as atof reads it within the scene's
// position range; false, and nothing stored, unless there are exactly that many.
bool ReadNumbers(const CXmlNode& theElement, const char* theName, size_t theCount, float* theValues)
{
    CXmlAttribute* anAttribute = theElement.FindAttribute(theName);
    if (anAttribute == nullptr)
        return false;
    std::vector<std::string> anItems;
    SplitOnSpaces(anAttribute->mValue, anItems);
    // A count mismatch, such as "rect" with three numbers, leaves the zone without a rectangle or
    // centre.
    if (anItems.size() != theCount)
        return false;
    for (size_t i = 0; i < theCount; i++)
        theValues[i] = ReadBoundedNumber(anItems[i], kMaxScenePosition);
    return true;
}

// Truncates toward zero: 12.7 gives 12, -3.5 gives -3.
int ToInt(float theValue) { return static_cast<int>(theValue); }

} // namespace

CTransfertZone::CTransfertZone(const CXmlNode& theElement, CBaseBoard* theBoard) : mBoard(theBoard)
{
    float aCentreX = 0, aCentreY = 0;
    bool hasRect = false;
    float aRect[4];
    if (ReadNumbers(theElement, "rect", 4, aRect))
    {
        // Whole numbers, as atoi reads them.
        int x1 = ToInt(aRect[0]), y1 = ToInt(aRect[1]), x2 = ToInt(aRect[2]), y2 = ToInt(aRect[3]);
        // The attribute holds two corners, so "10 20 110 70" becomes Rect(10, 20, 100, 50).
        mRect = Rect(x1, y1, x2 - x1, y2 - y1);
        // Integer halving: a width of 101 from x1 = 10 puts the centre at 60.
        aCentreX = static_cast<float>(x1 + (x2 - x1) / 2);
        aCentreY = static_cast<float>(y1 + (y2 - y1) / 2);
        hasRect = true;
    }
    // A point of the element, else the rectangle's centre when there is one.
    auto aReadPoint = [&](const char* theName, float& x, float& y)
    {
        float aPair[2];
        if (ReadNumbers(theElement, theName, 2, aPair))
        {
            x = aPair[0];
            y = aPair[1];
        }
        else if (hasRect)
        {
            x = aCentreX;
            y = aCentreY;
        }
    };
    aReadPoint("help_pos", mHelpX, mHelpY);
    // Only the name is kept here; the object is looked up once, on the first Update.
    mMarkedObjectName = theElement.GetValue("mark_object_as_over");
    if (CXmlAttribute* aSystem = theElement.FindAttribute("particle_system"))
    {
        // The emitter is looked up by the lowercased system name; without an app there is none,
        // and nothing below draws particles.
        if (gAppBase != nullptr)
            mEmitter = gAppBase->AcquireEmitter(StringToLower(aSystem->mValue));
        // The particle position and render queue are read only when a particle system is named.
        aReadPoint("particle_system_pos", mEmitterX, mEmitterY);
        // Emitters are placed in design pixels; drawing scales them.
        if (mEmitter != nullptr)
            mEmitter->Move(mEmitterX, mEmitterY, 0, false);
        if (CXmlAttribute* aQueue = theElement.FindAttribute("render_queue"))
            mRenderQueue = ToInt(ReadBoundedNumber(aQueue->mValue, kMaxScenePosition));
    }
    // The highlight object starts invisible and non-collidable, so it never takes clicks; Update
    // drives its alpha from then on.
    auto aMakeHilite = [this](CDrawableObject* theObject)
    {
        mHiliteObject = theObject;
        if (theObject == nullptr)
            return;
        theObject->SetAlpha(0);
        theObject->SetCollidable(false);
    };
    if (CXmlAttribute* aHilite = theElement.FindAttribute("hilite_name"); aHilite != nullptr && mBoard != nullptr)
        aMakeHilite(mBoard->FindObject(aHilite->mValue));
    mName = theElement.GetValue("name");
    // The zone's own name is the fallback when hilite_name is absent or names no object.
    if (mHiliteObject == nullptr && mBoard != nullptr && !mName.empty())
        aMakeHilite(mBoard->FindObject(mName));
    mItemNameToUse = StringToLower(theElement.GetValue("item_name_to_use"));
    if (CXmlAttribute* aHelp = theElement.FindAttribute("help_text"); aHelp != nullptr && gAppBase != nullptr)
        mHelpText = gAppBase->GetText(atoi(aHelp->mValue.c_str()));
    // Matched case-insensitively; any other cursor type leaves the default.
    if (StringToLower(theElement.GetValue("cursor_type")) == "use")
        mCursorType = 4;
    if (CXmlAttribute* anEnabled = theElement.FindAttribute("enabled"))
        mEnabled = atoi(anEnabled->mValue.c_str()) != 0;
}

CTransfertZone::~CTransfertZone()
{
    if (mEmitter == nullptr)
        return;
    mEmitter->SetState(MP_Emitter::kStopped);
    // Every visit takes new copies from the pool: this one goes back.
    if (gAppBase != nullptr && gAppBase->IsPooledEmitter(mEmitter))
        gAppBase->ReleaseEmitter(mEmitter);
}

bool CTransfertZone::HitTest(int x, int y)
{
    // Half-open bounds: for Rect(10, 20, 100, 50), x = 109 hits and x = 110 misses; a disabled
    // zone never hits.
    return mEnabled && x >= mRect.mX && x < mRect.mX + mRect.mWidth && y >= mRect.mY && y < mRect.mY + mRect.mHeight;
}

bool CTransfertZone::HitTest(int x, int y, CDrawableObject*) { return HitTest(x, y); }

void CTransfertZone::Update(bool theHovered)
{
    if (mEmitter != nullptr)
    {
        // Only a stopped emitter is restarted, and only a running one is interrupted.
        if (mEnabled && mEmitter->GetState() == MP_Emitter::kStopped)
            mEmitter->SetState(MP_Emitter::kRunning);
        else if (!mEnabled && mEmitter->GetState() == MP_Emitter::kRunning)
            mEmitter->SetState(MP_Emitter::kInterrupted);
    }
    if (!mMarkedObjectName.empty())
    {
        mMarkedObject = mBoard != nullptr ? mBoard->FindObject(mMarkedObjectName) : nullptr;
        mMarkedObjectName.clear();
    }
    if (mEnabled)
    {
        // Rising 6 per step, the particles take 43 steps to go from 0 to 255.
        if (mEmitterAlpha < 255)
            mEmitterAlpha = std::min(mEmitterAlpha + 6, 255.0f);
        if (mFlashUp || mFlashDown)
        {
            if (mFlashUp)
                mHiliteAlpha += 10;
            if (mFlashDown)
                mHiliteAlpha -= 10;
            // Flashing rises 10 per step (26 steps from 0), then holds at full for about 71 steps
            // until the time passes 0.7, then falls 10 per step to 0.
            if (mHiliteAlpha >= 255)
            {
                mFlashHoldTime += 0.01f;
                if (mFlashHoldTime > 0.7f)
                {
                    mFlashUp = false;
                    mFlashDown = true;
                }
            }
            if (mHiliteAlpha <= 0)
                mFlashDown = false;
        }
        else
            mHiliteAlpha += theHovered ? 15 : -15;
    }
    else
    {
        if (mEmitterAlpha > 0)
            mEmitterAlpha = std::max(mEmitterAlpha - 6, 0.0f);
        // A disabled zone fades its highlight out regardless of any flash in progress.
        mHiliteAlpha -= 15;
    }
    // The clamp catches the overshoot from the fixed steps, such as 260 after a flash step.
    mHiliteAlpha = std::clamp(mHiliteAlpha, 0.0f, 255.0f);
    if (mHiliteObject != nullptr)
        mHiliteObject->SetAlpha(mHiliteAlpha);
}

void CTransfertZone::DrawParticles(Graphics*, int theQueue)
{
    if (!mEnabled || mEmitter == nullptr || theQueue != mRenderQueue)
        return;
    // The particle alpha goes in the top byte over white: alpha 128 gives 0x80FFFFFF.
    uint32_t aTint = (static_cast<uint32_t>(mEmitterAlpha) << 24) | 0xFFFFFFu;
    mEmitter->Render(static_cast<int32_t>(aTint));
}

void CTransfertZone::DrawDebug(Graphics* g)
{
    g->SetColor(Color(255, 255, 0, 128));
    // The rectangle is kept in design pixels and scaled by gScale for the screen.
    g->DrawRect(static_cast<int>(static_cast<float>(mRect.mX) * gScale),
                static_cast<int>(static_cast<float>(mRect.mY) * gScale),
                static_cast<int>(static_cast<float>(mRect.mWidth) * gScale),
                static_cast<int>(static_cast<float>(mRect.mHeight) * gScale));
}

void CTransfertZone::Flash()
{
    // Resetting the hold lets a repeated flash stay at full brightness for the whole time again.
    mFlashHoldTime = 0;
    mFlashUp = true;
    // Without a highlight object, the marked object blinks instead.
    if (mHiliteObject == nullptr && mMarkedObject != nullptr)
        mMarkedObject->StartBlink(nullptr, 1);
}

// ---------------------------------------------------------------------------

CObjectZone::CObjectZone(const CXmlNode& theElement, CBaseBoard* theBoard)
    : CTransfertZone(theElement, theBoard), mObjectName(theElement.GetValue("object"))
{
}

bool CObjectZone::HitTest(int, int, CDrawableObject* theHoveredObject)
{
    // An object zone hits by identity of the hovered object, not by coordinates, and never before
    // its object is found.
    return mEnabled && mObject != nullptr && mObject == theHoveredObject;
}

bool CObjectZone::HitTest(int x, int y)
{
    return HitTest(x, y, mBoard != nullptr ? mBoard->GetHoveredObject() : nullptr);
}

void CObjectZone::Update(bool theHovered)
{
    CTransfertZone::Update(theHovered);
    // Sizing is retried on every Update until the named object exists, then done once.
    if (mSized || mBoard == nullptr)
        return;
    CDrawableObject* anObject = mBoard->FindObject(mObjectName);
    if (anObject == nullptr)
        return;
    mSized = true;
    mObject = anObject;
    int w = anObject->GetFrameWidth();
    int h = anObject->GetFrameHeight();
    Vector2 c = anObject->GetDrawPosition();
    // The rectangle is centred on the draw position: an 80 by 60 frame at (400, 300) gives
    // Rect(360, 270, 80, 60).
    mRect = Rect(static_cast<int>(c.x - static_cast<float>(w / 2)), static_cast<int>(c.y - static_cast<float>(h / 2)),
                 w, h);
    // The help point falls back to the rectangle's centre only when both coordinates are -1.
    if (mHelpX == -1 && mHelpY == -1)
    {
        mHelpX = static_cast<float>(mRect.mX + w / 2);
        mHelpY = static_cast<float>(mRect.mY + h / 2);
    }
}

void CObjectZone::Flash()
{
    CTransfertZone::Flash();
    // The blink uses the object's hover image.
    if (mHiliteObject == nullptr && mObject != nullptr)
        mObject->StartBlink(mObject->GetHoverImage(), 1);
}

// ---------------------------------------------------------------------------

void ReadZonesFile(CBaseBoard& theBoard, const std::string& thePath)
{
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(thePath);
    // An unreadable file adds no zones.
    if (!aRoot)
        return;
    int aRead = 0;
    // The cap counts only recognised zone elements; other children are skipped without counting.
    for (int i = 0; i < aRoot->GetChildCount() && aRead < kMaxZonesPerFile; i++)
    {
        CXmlNode* anElement = aRoot->GetChildAt(i);
        // Element names must match exactly, case included.
        if (anElement->mName == "rect_zone")
            theBoard.AddZone(new CTransfertZone(*anElement, &theBoard));
        else if (anElement->mName == "object_zone")
            theBoard.AddZone(new CObjectZone(*anElement, &theBoard));
        else
            continue;
        aRead++;
    }
}

} // namespace Vorn
