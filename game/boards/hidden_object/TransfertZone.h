#pragma once
// The zones of a hidden-object scene: a rectangle of the scene
// (CTransfertZone, element "rect_zone") or the area of one scene object
// (CObjectZone, element "object_zone"). A zone may want an inventory item,
// show a help text, change the cursor, fade a highlight object in while it is
// hovered or flashes, and run a particle system; scripts switch it on and off.
// The board base keeps them in its zone list; ReadZonesFile is the zones
// file's reader, installed as the board base's zone loader.
#include <string>

#include "framework/core/Rect.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

class CBaseBoard;
class CXmlNode;
class Graphics;
class MP_Emitter;

// A zones file holds at most this many zone elements; the rest are skipped.
constexpr int kMaxZonesPerFile = 512;

class CTransfertZone : public CSceneZone
{
public:
    CTransfertZone(const CXmlNode& theElement, CBaseBoard* theBoard);
    ~CTransfertZone() override;
    CTransfertZone(const CTransfertZone&) = delete;
    CTransfertZone& operator=(const CTransfertZone&) = delete;

    // --- what the board base calls --------------------------------------------
    const std::string& GetName() const override { return mName; }
    void Update(bool theHovered) override;
    void DrawParticles(Graphics* g, int theQueue) override;
    bool HitTest(int x, int y, CDrawableObject* theHoveredObject) override;
    bool IsDisabled() const override { return !mEnabled; }
    void SetDisabled(bool isDisabled) override { mEnabled = !isDisabled; }
    int GetCursorType() const override { return mCursorType; }
    CDrawableObject* GetMarkedObject() const override { return mMarkedObject; }
    CDrawableObject* GetHiliteObject() const override { return mHiliteObject; }

    // --- the zone's own --------------------------------------------------------
    virtual bool HitTest(int x, int y);
    virtual bool IsRectZone() const { return true; }
    // The highlight rises, holds about 0.7 s and falls (a hint arrived here).
    virtual void Flash();
    void DrawDebug(Graphics* g);
    std::string GetItemNameToUse() const { return mItemNameToUse; }
    std::wstring GetHelpText() const { return mHelpText; }
    Vector2 GetHelpPos() const { return Vector2(mHelpX, mHelpY); }
    void Enable() { mEnabled = true; }
    void Disable() { mEnabled = false; }
    bool IsEnabled() const { return mEnabled; }
    const Rect& GetRect() const { return mRect; }
    int GetRenderQueue() const { return mRenderQueue; }
    MP_Emitter* GetEmitter() const { return mEmitter; }
    Vector2 GetEmitterPos() const { return Vector2(mEmitterX, mEmitterY); }
    float GetHiliteAlpha() const { return mHiliteAlpha; }
    float GetEmitterAlpha() const { return mEmitterAlpha; }

protected:
    CBaseBoard* mBoard;
    Rect mRect;
    bool mEnabled = true;
    int mCursorType = 0;
    std::string mName;
    std::string mItemNameToUse;
    std::wstring mHelpText;
    int mRenderQueue = 254;
    MP_Emitter* mEmitter = nullptr;
    float mEmitterX = 0;
    float mEmitterY = 0;
    float mHelpX = -1;
    float mHelpY = -1;
    CDrawableObject* mHiliteObject = nullptr;
    float mHiliteAlpha = 0;
    bool mFlashUp = false;
    bool mFlashDown = false;
    float mFlashHoldTime = 0;
    float mEmitterAlpha = 255;
    CDrawableObject* mMarkedObject = nullptr;
    std::string mMarkedObjectName;
};

class CObjectZone : public CTransfertZone
{
public:
    CObjectZone(const CXmlNode& theElement, CBaseBoard* theBoard);

    using CTransfertZone::HitTest;
    bool HitTest(int x, int y, CDrawableObject* theHoveredObject) override;
    bool HitTest(int x, int y) override;
    void Update(bool theHovered) override;
    bool IsRectZone() const override { return false; }
    void Flash() override;
    CDrawableObject* GetObject() const { return mObject; }
    bool IsSized() const { return mSized; }

private:
    std::string mObjectName;
    CDrawableObject* mObject = nullptr;
    bool mSized = false;
};

// Reads a zones file and appends its zones, in file order, to the board.
void ReadZonesFile(CBaseBoard& theBoard, const std::string& thePath);

} // namespace Vorn
