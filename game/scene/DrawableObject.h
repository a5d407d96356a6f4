#pragma once
// The scene object as the board base sees it: what the board calls to load,
// update, draw, pick and query its objects. This is the board's side of the
// scene-object contract; the full scene object (image states, animations,
// effects, particles, moving objects, masks) builds on these calls, so the
// board's loops stay as they are when it grows.
//
// Until then an object is a plain picture: it reads its image ("image"),
// position ("pos"), name and render queue ("render_queue") from an "Object"
// element, draws the image at its position times gScale with the pass's
// alpha, and is hit inside its rectangle (by rectangle or by the image's
// alpha).
#include <string>

namespace Vorn
{

class CBaseBoard;
class CXmlNode;
class Graphics;
class Image;

class CDrawableObject
{
public:
    CDrawableObject(const std::string& theImagePath, CBaseBoard* theOwner);
    virtual ~CDrawableObject();

    virtual void LoadFromXml(CXmlNode* theElement);
    // One update step; theHovered: the board's hover falls on this object.
    virtual void Update(bool theHovered);
    // Draws the object when it stands on theQueue, with theAlpha (0..1) as a
    // factor on its own alpha.
    virtual void Draw(Graphics* g, int theQueue, float theAlpha);
    // Design-pixel hit tests: the frame rectangle, and the picture's alpha.
    virtual bool HitTestRect(int x, int y);
    virtual bool HitTestMask(int x, int y);
    virtual void GetTopLeft(float& x, float& y) const;
    virtual void SetPosition(float x, float y);
    // False when the object plays an ".anm" animation it has not finished.
    virtual bool IsAnimationFinished() const { return true; }
    // The name of the moving object it carries, empty without one.
    virtual std::string GetMovingObjectName() const { return std::string(); }
    // Hides a moving object that may be disabled unless the current player
    // has added its fish.
    virtual void RefreshMovingObjectVisibility() {}

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& theName) { mName = theName; }
    int GetIndex() const { return mIndex; }
    void SetIndex(int theIndex) { mIndex = theIndex; }
    int GetRenderQueue() const { return mRenderQueue; }
    void SetRenderQueue(int theQueue) { mRenderQueue = theQueue; }
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool on) { mEnabled = on; }
    CBaseBoard* GetOwner() const { return mOwner; }
    Image* GetImage() const { return mImage; }
    void SetImage(Image* theImage) { mImage = theImage; }

protected:
    CBaseBoard* mOwner;
    std::string mName;
    Image* mImage = nullptr; // the application's image cache owns it
    float mX = 0, mY = 0;    // top-left, design pixels
    int mIndex = 0;
    int mRenderQueue = 0;
    bool mEnabled = true;
};

// A zone of a scene as the board base sees it: updated, drawn per queue,
// hit-tested, enabled and disabled, with the cursor it asks for and the
// objects it marks or highlights.
class CSceneZone
{
public:
    virtual ~CSceneZone() = default;
    virtual const std::string& GetName() const = 0;
    virtual void Update(bool theHovered) = 0;
    virtual void DrawParticles(Graphics* g, int theQueue) = 0;
    // Whether the zone takes the design point, given the object the board
    // hovers.
    virtual bool HitTest(int x, int y, CDrawableObject* theHoveredObject) = 0;
    virtual bool IsDisabled() const = 0;
    virtual void SetDisabled(bool isDisabled) = 0;
    virtual int GetCursorType() const = 0;
    virtual CDrawableObject* GetMarkedObject() const { return nullptr; }
    virtual CDrawableObject* GetHiliteObject() const { return nullptr; }
};

} // namespace Vorn
