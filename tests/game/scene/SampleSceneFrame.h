#pragma once
// The sample scene of scene objects ("data/levels/samples/scene_objects.xml"
// with its art from the build's program folder) stepped a fixed number of
// updates with a fixed random seed and drawn at half scale, with the sample
// tutorial guide over it: the picture the golden-image tests compare.
#include <memory>
#include <string>

#include "framework/core/PakInterface.h"
#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/UserManager.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/TutorialGuide.h"
#include "game/scene/WaterEffect.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "support/ScopedArchive.h"

namespace SceneTest
{

constexpr float kSampleScale = 0.5f;
constexpr int kSampleWidth = 512;
constexpr int kSampleHeight = 384;
constexpr int kSampleUpdates = 150;

class SampleSceneFrame
{
public:
    // theProfileFolder: where the sample player's file goes.
    explicit SampleSceneFrame(const std::string& theProfileFolder)
    {
        mOldFolder = Vorn::Platform::GetCurrentFolder();
        Vorn::Platform::SetCurrentFolder(std::string(VORN_BINARY_DIR) + "/content");
        mArchive = std::make_unique<VornTest::ScopedArchive>("main.pak");
        Vorn::gScale = kSampleScale;
        Vorn::gStoreFishNames = {"guppy"};
        Vorn::SeedRandom(1234);
        Vorn::SeedSceneRand(1);
        mApp = std::make_unique<Vorn::CGameApp>();
        mApp->SetUserManager(std::make_unique<Vorn::CUserManager>(Vorn::Utf8ToUtf16(theProfileFolder) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Sample", false);
        mBoard = std::make_unique<Vorn::CBaseBoard>("data/levels/samples/scene_objects.xml", false);
        mBoard->LoadObjects("data/levels/samples/scene_objects.xml");
        mGuide = std::make_unique<Vorn::CTutorialGuide>("data/dialogs/tutorial_dialogs/sample_guide.xml");
        for (int i = 0; i < kSampleUpdates; i++)
        {
            for (Vorn::CDrawableObject* anObject : mBoard->GetObjects())
                anObject->Update(false);
            mGuide->Update();
        }
    }
    ~SampleSceneFrame()
    {
        mGuide.reset();
        mBoard.reset();
        mApp.reset();
        mArchive.reset();
        Vorn::gStoreFishNames.clear();
        Vorn::gScale = 1.0f;
        Vorn::Platform::SetCurrentFolder(mOldFolder);
    }

    void Draw(Vorn::Graphics& g)
    {
        mBoard->DrawObjectsPlain(&g);
        mGuide->Draw(&g);
    }

    Vorn::CBaseBoard& GetBoard() { return *mBoard; }

private:
    std::string mOldFolder;
    std::unique_ptr<VornTest::ScopedArchive> mArchive;
    std::unique_ptr<Vorn::CGameApp> mApp;
    std::unique_ptr<Vorn::CBaseBoard> mBoard;
    std::unique_ptr<Vorn::CTutorialGuide> mGuide;
};

} // namespace SceneTest
