#pragma once
// What a scene object needs of its neighbours in this folder: the keyframe
// animation, the water effect, the particle emitters and its board, each as
// a small interface (SceneObjectWiring.cpp connects them to the real pieces),
// so the scene object is tested apart from them. Where a link is missing an
// object plays no animation, makes no water effect, leaves emitters alone
// and asks no board.
#include <functional>
#include <memory>
#include <string>

#include "framework/core/Color.h"
#include "framework/core/Matrix.h"
#include "framework/core/TriVertex.h"

namespace Vorn
{

class CBaseBoard;
class Graphics;
class Image;
class MP_Emitter;

// Mesh vertices, three per triangle.
using TriangleVertices = const TriVertex (*)[3];

// A keyframe animation as the object plays it (positions are fractions of
// the design size; the object multiplies them by 1024 and 768).
class SceneAnimation
{
public:
    virtual ~SceneAnimation() = default;
    virtual void Update() = 0;
    virtual Vector2 GetPosition() const = 0;
    virtual Vector2 GetScale() const = 0;
    virtual float GetAngle() const = 0;
    virtual float GetAlpha() const = 0;
    virtual void SetLooped(bool isLooped) = 0;
    virtual void SetDiscardWhenFinished(bool theDiscard) = 0;
    virtual bool GetDiscardWhenFinished() const = 0;
    virtual bool IsFinished() const = 0;
    virtual int GetDirection() const = 0;
    virtual void Reverse() = 0;
    virtual void SeekToEnd() = 0;
    // The path with every '/' read as '\'.
    virtual std::string GetPath() const = 0;
    virtual void SetOffset(float x, float y) = 0;
    virtual void SetColor(const Color& theColor) = 0;
    virtual bool HasMesh() const = 0;
    virtual int GetTriangleCount() const = 0;
    virtual TriangleVertices GetVertices() const = 0;
};

// A rippling picture drawn in place of the object's image.
class SceneWaterEffect
{
public:
    virtual ~SceneWaterEffect() = default;
    virtual void Update(float theSeconds) = 0;
    virtual void Draw(Graphics* g) = 0;
    virtual void SetPosition(float x, float y) = 0;
};

// Emitter states.
enum
{
    kEmitterStopped = 0,
    kEmitterRunning = 1,
    kEmitterInterrupted = 2,
};

// The calls an object makes on a pooled particle emitter.
class SceneEmitters
{
public:
    virtual ~SceneEmitters() = default;
    virtual int GetState(MP_Emitter* theEmitter) = 0;
    virtual void SetState(MP_Emitter* theEmitter, int theState) = 0;
    // Places the emitter and its particles (an animated object).
    virtual void SetPosition(MP_Emitter* theEmitter, float x, float y) = 0;
    // Moves the emitter without restarting it; living particles stay.
    virtual void Move(MP_Emitter* theEmitter, float x, float y) = 0;
    // theColor: packed 0xAARRGGBB tint, or -1 for none.
    virtual void Render(MP_Emitter* theEmitter, int theColor) = 0;
};

struct SceneObjectLinks
{
    // The animation read from an ".anm" file; null when the file cannot be
    // read (the object then keeps no animation and stays where it is).
    std::function<std::unique_ptr<SceneAnimation>(const std::string& thePath)> mLoadAnimation;
    // A water effect of rows x columns over the picture in the given mode
    // (1 "blind", 2 "water_1").
    std::function<std::unique_ptr<SceneWaterEffect>(Image* theImage, int theRows, int theColumns, int theMode)>
        mMakeWaterEffect;
    SceneEmitters* mEmitters = nullptr;
    // The owner board draws a store-item scene in place of a fading previous
    // image; true when it did.
    std::function<bool(CBaseBoard* theBoard, Graphics* g, const std::string& theScene, float theAlpha)>
        mDrawStoreItemScene;
    // Starts a particle effect on the current board.
    std::function<void(float x, float y, const std::string& theEmitterName)> mStartEffect;
    // Plays a sound by name; empty: the game application's sounds.
    std::function<void(const std::string& theName)> mPlaySound;
};

// The process-wide links; they start as the links to this folder's own
// animation, water effect, particle emitters and board base. Tests replace them.
SceneObjectLinks& GetSceneObjectLinks();
SceneObjectLinks MakeDefaultSceneObjectLinks();

// The calls scene code makes through the links, doing nothing where a link
// is missing.
void PlaySceneSound(const std::string& theName);
void StartSceneEffect(float x, float y, const std::string& theEmitterName);
SceneEmitters* GetSceneEmitters();

} // namespace Vorn
