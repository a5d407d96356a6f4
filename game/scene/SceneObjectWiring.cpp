// The scene objects' links to the real pieces of this folder: the keyframe
// animation, the water effect, the particle emitters and the board base.
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/scene/Animation.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/ParticleManager.h"
#include "game/scene/SceneObjectLinks.h"
#include "game/scene/WaterEffect.h"

namespace Vorn
{

namespace
{

// Adapts CAnimation to SceneAnimation by forwarding each call; the animation is read from the path
// when the link is constructed.
class AnimationLink : public SceneAnimation
{
public:
    explicit AnimationLink(const std::string& thePath) : mAnimation(thePath) {}
    // An unreadable file leaves the animation with no keys, which is how the loader below tells a
    // failed load.
    bool HasKeys() const { return mAnimation.GetKeyCount() > 0; }

    void Update() override { mAnimation.Update(); }
    Vector2 GetPosition() const override
    {
        Vector2 aPos;
        // CAnimation reports position and scale through two out-parameters, so each pair is
        // gathered into a Vector2 here.
        mAnimation.GetPosition(aPos.x, aPos.y);
        return aPos;
    }
    Vector2 GetScale() const override
    {
        Vector2 aScale;
        mAnimation.GetScale(aScale.x, aScale.y);
        return aScale;
    }
    float GetAngle() const override { return mAnimation.GetAngle(); }
    float GetAlpha() const override { return mAnimation.GetAlpha(); }
    void SetLooped(bool isLooped) override { mAnimation.SetLooped(isLooped); }
    void SetDiscardWhenFinished(bool theDiscard) override { mAnimation.SetDiscardWhenFinished(theDiscard); }
    bool GetDiscardWhenFinished() const override { return mAnimation.GetDiscardWhenFinished(); }
    bool IsFinished() const override { return mAnimation.IsFinished(); }
    int GetDirection() const override { return mAnimation.GetDirection(); }
    void Reverse() override { mAnimation.Reverse(); }
    void SeekToEnd() override { mAnimation.SeekToEnd(); }
    std::string GetPath() const override { return mAnimation.GetPath(); }
    void SetOffset(float x, float y) override { mAnimation.SetOffset(x, y); }
    void SetColor(const Color& theColor) override { mAnimation.SetColor(theColor); }
    bool HasMesh() const override { return mAnimation.HasMesh(); }
    int GetTriangleCount() const override { return mAnimation.GetTriangleCount(); }
    TriangleVertices GetVertices() const override { return mAnimation.GetVertices(); }

private:
    CAnimation mAnimation;
};

class WaterEffectLink : public SceneWaterEffect
{
public:
    // The mode is applied right after the effect is built from rows, columns and image.
    WaterEffectLink(Image* theImage, int theRows, int theColumns, int theMode) : mEffect(theRows, theColumns, theImage)
    {
        mEffect.SetMode(theMode);
    }
    void Update(float theSeconds) override { mEffect.Update(theSeconds); }
    void Draw(Graphics* g) override { mEffect.Draw(g); }
    void SetPosition(float x, float y) override { mEffect.SetPosition(x, y); }

private:
    WaterEffect mEffect;
};

// Stateless forwarder to MP_Emitter; both placement calls pass 0 as the third coordinate.
class EmitterLink : public SceneEmitters
{
public:
    int GetState(MP_Emitter* theEmitter) override { return theEmitter->GetState(); }
    void SetState(MP_Emitter* theEmitter, int theState) override { theEmitter->SetState(theState); }
    void SetPosition(MP_Emitter* theEmitter, float x, float y) override { theEmitter->SetPosition(x, y, 0); }
    void Move(MP_Emitter* theEmitter, float x, float y) override { theEmitter->Move(x, y, 0, false); }
    void Render(MP_Emitter* theEmitter, int theColor) override { theEmitter->Render(theColor); }
};

// A single namespace-scope instance that outlives every copy of the links, so mEmitters can point
// at it for the whole process.
EmitterLink gEmitterLink;

} // namespace

// mPlaySound is left empty, so PlaySceneSound falls back to the game application's sounds.
SceneObjectLinks MakeDefaultSceneObjectLinks()
{
    SceneObjectLinks aLinks;
    aLinks.mLoadAnimation = [](const std::string& thePath) -> std::unique_ptr<SceneAnimation> {
        // A file that cannot be read gives an animation without keys: not kept.
        auto anAnimation = std::make_unique<AnimationLink>(thePath);
        // A keyless animation is discarded, so the object keeps no animation and stays where it
        // is.
        if (!anAnimation->HasKeys())
            return nullptr;
        return anAnimation;
    };
    aLinks.mMakeWaterEffect = [](Image* theImage, int theRows, int theColumns,
                                 int theMode) -> std::unique_ptr<SceneWaterEffect> {
        return std::make_unique<WaterEffectLink>(theImage, theRows, theColumns, theMode);
    };
    aLinks.mEmitters = &gEmitterLink;
    aLinks.mDrawStoreItemScene = [](CBaseBoard* theBoard, Graphics* g, const std::string& theScene, float theAlpha) {
        // A null board counts as not drawn; the && skips the call on it.
        return theBoard != nullptr && theBoard->DrawStoreItemScene(g, theScene, theAlpha);
    };
    aLinks.mStartEffect = [](float x, float y, const std::string& theEmitterName) {
        // With no application, or a current board that is not a CBaseBoard, the effect is silently
        // dropped.
        if (gAppBase == nullptr)
            return;
        if (auto* aBoard = dynamic_cast<CBaseBoard*>(gAppBase->GetCurrentBoard()))
            aBoard->StartEffect(x, y, theEmitterName);
    };
    return aLinks;
}

} // namespace Vorn
