#pragma once
// The first scene of the game ("data/levels/ho_boards/scene_1/scene_1_1.xml")
// built from the build's program folder with its art, texts, fonts and
// particles, at half scale, for a profile in timed play: clicks at design
// points, update steps, and the sounds the scene plays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/PakInterface.h"
#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/app/UserManager.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/hidden_object/TransfertZone.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/ParticleManager.h"
#include "game/scene/SceneObjectLinks.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "support/ScratchFolder.h"

namespace HoTest
{

using namespace Vorn;

constexpr const char* kSceneOne = "data/levels/ho_boards/scene_1/scene_1_1.xml";

class HoSceneOne : public testing::Test
{
protected:
    void SetUp() override
    {
        mOldFolder = Platform::GetCurrentFolder();
        std::string aContent = std::string(VORN_BINARY_DIR) + "/content";
        ASSERT_TRUE(Platform::FileExists(aContent + "/main.pak")) << "build the content first";
        Platform::SetCurrentFolder(aContent);
        static bool sArchiveAdded = false;
        if (!sArchiveAdded)
            sArchiveAdded = gPakInterface->AddArchive("main.pak");
        gScale = 0.5f;
        SeedRandom(4321);
        GetSceneObjectLinks().mPlaySound = [this](const std::string& theName) { mSounds.push_back(theName); };
        mApp = std::make_unique<CGameApp>();
        mApp->mWidth = 512;
        mApp->mHeight = 384;
        mApp->GetTexts()->Load("data/gametexts.txt");
        // The HUD's fonts at the window's scale (the application frees them).
        for (auto [aFont, aPath] : {std::pair{&mApp->mHudFont, "fonts/hudFont.txt"},
                                    std::pair{&mApp->mHoFont, "fonts/hoFont.txt"},
                                    std::pair{&mApp->mSimpleFont, "fonts/simpleFont.txt"}})
        {
            *aFont = new ImageFont(mApp.get(), aPath);
            (*aFont)->SetScale(gScale);
        }
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder.Path("")) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Diver", false);
        CBaseBoard::SetZoneLoader(ReadZonesFile);
        // The game's emitters, for the pool: the scene's particle objects get
        // theirs (and draw no stand-in). They are never stepped here, so no
        // particle shows and the picture does not depend on the clock.
        mParticles.mImageLoader = [](const std::string&) -> Image* { return nullptr; };
        ASSERT_EQ(mParticles.OpenFile("particles/particles_pak.ptc"), -1);
        mParticles.CreateAtlases("", 64, 64, 0, 0);
        mParticles.StopAll();
        mApp->GetEmitterPool().SetSource(mParticles.GetPoolSource());
        // The swap board's pictures that this HUD shares (the oxygen bar, the
        // menu button) come from stand-ins, so the picture is this board's own.
        StandIn("images/hud/oxygen", 170, 22, 0xFF40C8F0);
        for (const char* aState : {"", "_over", "_down"})
            StandIn(std::string("images/interface/delete_player_dialog/button_yes") + aState, 110, 40, 0xFF2A7088);
        mBoard = std::make_unique<CHoBoard>(kSceneOne);
        mBoard->Resize(0, 0, 512, 384);
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
    }
    void TearDown() override
    {
        mBoard.reset();
        if (mApp)
        {
            mApp->GetEmitterPool().Clear();
            mApp->GetEmitterPool().SetSource(nullptr);
        }
        mApp.reset();
        CBaseBoard::SetZoneLoader(nullptr);
        GetSceneObjectLinks() = MakeDefaultSceneObjectLinks();
        gScale = 1.0f;
        Platform::SetCurrentFolder(mOldFolder);
    }
    void StandIn(const std::string& thePath, int w, int h, uint32_t theArgb)
    {
        auto* anImage = new MemoryImage();
        anImage->Create(w, h);
        uint32_t* aBits = anImage->GetPixels();
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                aBits[y * w + x] = y < h / 3 ? (theArgb | 0x00303030u) : theArgb;
        mApp->RegisterImage(anImage, thePath);
    }
    MemoryImage DrawScreen()
    {
        MemoryImage aScreen;
        aScreen.Create(512, 384);
        {
            Graphics g(&aScreen);
            mBoard->Draw(&g);
            mBoard->DrawOverlay(&g);
        }
        uint32_t* aBits = aScreen.GetPixels();
        for (int i = 0; i < 512 * 384; i++)
            aBits[i] |= 0xFF000000u;
        return aScreen;
    }
    // A click at a design point.
    void Click(int x, int y)
    {
        int wx = static_cast<int>(static_cast<float>(x) * gScale),
            wy = static_cast<int>(static_cast<float>(y) * gScale);
        mApp->mWidgetManager->mLastMouseX = wx;
        mApp->mWidgetManager->mLastMouseY = wy;
        mBoard->MouseMove(wx, wy);
        mBoard->MouseDown(wx, wy, 1);
    }
    void Ticks(int theCount)
    {
        for (int i = 0; i < theCount; i++)
            mBoard->Update();
    }
    // The lift bag from its slot on the wheel; the bag fills, the wheel
    // rises and floats off, and well after its flight nothing of it is left
    // over the keys.
    void LiftTheWheel()
    {
        Click(154, 370);
        ASSERT_EQ(mBoard->GetHeldItemName(), "plastic_bag");
        Click(410, 650);
        ASSERT_EQ(mApp->GetCurrentProfile()->GetFlag("use_wheel_step"), "step_1");
        Ticks(700);
    }

    ScratchFolder mFolder;
    MP_Manager mParticles;
    std::string mOldFolder;
    std::unique_ptr<CGameApp> mApp;
    std::unique_ptr<CHoBoard> mBoard;
    std::vector<std::string> mSounds;
};

} // namespace HoTest
