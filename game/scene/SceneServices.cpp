// The scene library's hooks into the game application.
#include "game/scene/SceneServices.h"

#include "framework/graphics/Graphics.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "platform/os/Clock.h"
#include "game/scene/Animation.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/ParticleClock.h"
#include "game/scene/ParticleManager.h"
#include "game/scene/TutorialGuide.h"
#include "game/scene/WaterEffect.h"

#include <memory>

namespace Vorn
{

namespace
{

// The particles shown over the sample scene while no board exists: rising
// bubbles, sparkles, and fireworks every few seconds. They start, launch and
// move in the update steps only (drawing just shows them), so a replay,
// whose draws fall on other steps than the recording's, moves them alike.
class SampleParticles
{
public:
    void Step(CGameApp& theApp)
    {
        if (!mStarted)
            Start(theApp);
        uint32_t aNow = ParticleClockNowMs();
        if (mFireworks != nullptr && mFireworks->GetState() == MP_Emitter::kStopped && aNow - mLastFireworks > 3000)
        {
            mLastFireworks = aNow;
            mShot++;
            mFireworks->Move(200.0f + static_cast<float>((mShot * 397) % 620), 150.0f + static_cast<float>((mShot * 211) % 260), 0, true);
            mFireworks->SetState(MP_Emitter::kRunning);
        }
        CBaseBoard::StepParticles();
    }
    void Draw(Graphics& g)
    {
        ParticleGraphicsScope aScope(&g);
        for (MP_Emitter* e : {mBubblesLeft, mBubblesRight, mSparkles, mFireworks})
            if (e != nullptr)
                e->Render(-1);
    }

private:
    MP_Emitter* Take(CGameApp& theApp, const char* theName, float x, float y, int theLoop)
    {
        MP_Emitter* e = theApp.AcquireEmitter(theName);
        if (e == nullptr)
            return nullptr;
        e->SetPosition(x, y, 0);
        e->SetLoopMode(theLoop);
        e->SetState(MP_Emitter::kRunning);
        return e;
    }
    void Start(CGameApp& theApp)
    {
        mStarted = true;
        mBubblesLeft = Take(theApp, "bubbles", 120, 740, 1);
        mBubblesRight = Take(theApp, "bubbles", 900, 750, 1);
        mSparkles = Take(theApp, "sparkles", 512, 330, 1);
        mFireworks = Take(theApp, "win_fireworks", 700, 220, 0);
        mLastFireworks = ParticleClockNowMs();
    }

    bool mStarted = false;
    MP_Emitter* mBubblesLeft = nullptr;
    MP_Emitter* mBubblesRight = nullptr;
    MP_Emitter* mSparkles = nullptr;
    MP_Emitter* mFireworks = nullptr;
    uint32_t mLastFireworks = 0;
    int mShot = 0;
};

} // namespace

void InstallSceneServices(CGameApp& theApp)
{
    // The water effects' generator starts as in a new process, also for a
    // second application in the same one (a replay after a recording).
    SeedSceneRand(1);
    theApp.mParticleStartup = [] { CreateParticleManager(); };
    SetStoreFishItemPosFinder([](CBaseBoard* theBoard, const std::string& theFishName) {
        return theBoard->FindStoreFishItemPos(theFishName);
    });
    theApp.mAnimationLoader = [](const std::string& thePath) { CAnimation anAnimation(thePath); };
    theApp.mPlayerChangedHook = [&theApp] {
        if (auto* aBoard = dynamic_cast<CBaseBoard*>(theApp.GetCurrentBoard()))
            aBoard->OnPlayerChanged();
    };
    auto aSample = std::make_shared<SampleParticles>();
    theApp.mSampleSceneDecor = [aSample](Graphics& g) { aSample->Draw(g); };
    theApp.mSampleSceneStep = [&theApp, aSample] { aSample->Step(theApp); };
    theApp.mDeleteStoreItemBoards = [] {
        for (auto& anEntry : gStoreItemBoards)
            delete anEntry.second;
        gStoreItemBoards.clear();
    };
    theApp.mSceneShutdown = [] {
        DestroyParticleManager();
        CAnimationCache::Shutdown();
    };
}

} // namespace Vorn
