/*
 * Builds the sample game at full scale for each store test, from the build's content folder. SetUp
 * enters that folder, mounts main.pak, resets shared store globals, scene links and the random
 * seed, then creates the app with the store installed, loads texts, settings, item boards and
 * fonts, and makes a fresh profile in a scratch folder. Tests arrange the profile, then call
 * OpenStore, which loads the store level and runs the fader until idle. TearDown releases in
 * reverse and restores the old folder last.
 */
#pragma once
// The sample store at full scale, as the board factory opens it for a new
// player (the build's program folder: its settings, texts, fonts, art and
// phrase files), for the tests that play the sample game's store.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "framework/core/Random.h"
#include "framework/core/Rect.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/app/UserManager.h"
#include "game/scene/SceneObjectLinks.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreBoard.h"
#include "game/store/StoreInstall.h"
#include "game/store/StoreItemScenes.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "support/ScopedArchive.h"
#include "support/ScratchFolder.h"

namespace VornTest
{

// The painted part of a picture drawn at theFrame (its pixels at least half
// opaque); theFrame itself when the picture is not in memory at that size.
inline Vorn::Rect PaintedRect(const Vorn::Rect& theFrame, Vorn::Image* thePicture)
{
    auto* aPicture = dynamic_cast<Vorn::MemoryImage*>(thePicture);
    // A missing or scaled picture has pixels that do not map one to one onto the frame, so the
    // whole frame is returned.
    if (aPicture == nullptr || aPicture->mWidth != theFrame.mWidth || aPicture->mHeight != theFrame.mHeight)
        return theFrame;
    const uint32_t* p = aPicture->GetPixels();
    // Bounds start inverted so the first pixel with alpha 128 or more sets all four: opaque pixels
    // only at (1,2) and (2,3) give x0=1, y0=2, x1=2, y1=3, a 2x2 rect offset by (1,2) from the
    // frame.
    int x0 = aPicture->mWidth, y0 = aPicture->mHeight, x1 = -1, y1 = -1;
    for (int y = 0; y < aPicture->mHeight; y++)
        for (int x = 0; x < aPicture->mWidth; x++)
            if ((p[y * aPicture->mWidth + x] >> 24) >= 128)
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // x1 still at -1 means no pixel reached the threshold, giving an empty rect at the frame's
    // corner.
    if (x1 < 0)
        return Vorn::Rect(theFrame.mX, theFrame.mY, 0, 0);
    return Vorn::Rect(theFrame.mX + x0, theFrame.mY + y0, x1 - x0 + 1, y1 - y0 + 1);
}

class SampleStoreFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        using namespace Vorn;
        mOldFolder = Platform::GetCurrentFolder();
        // Every later path is relative to this folder; a failure here ends SetUp early, which is
        // why subclasses check HasFatalFailure.
        ASSERT_TRUE(Platform::SetCurrentFolder(std::string(VORN_BINARY_DIR) + "/content"));
        mArchive = std::make_unique<ScopedArchive>("main.pak");
        gScale = 1.0f;
        // A fixed seed keeps the store's random picks the same from run to run.
        SeedRandom(5);
        ResetKeeperPoses();
        GetSceneObjectLinks() = MakeDefaultSceneObjectLinks();
        // Sound requests are swallowed so no audio is needed.
        GetSceneObjectLinks().mPlaySound = [](const std::string&) {};
        mApp = std::make_unique<CGameApp>();
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        InstallStore(*mApp);
        // Settings are cleared before loading so values from an earlier test cannot survive; the
        // settings file is read after the texts it is given.
        ResetGameSettings();
        mApp->GetTexts()->Load("data/gametexts.txt");
        LoadGameSettingsFile("data/gamesettings.xml", *mApp->GetTexts());
        gStoreItemsPlaced = false;
        gCentralTableGuided = false;
        gVisitorCount = 0;
        DeleteStoreItemBoards();
        LoadStoreItemBoards();
        for (auto [aFont, aPath] : {std::pair{&mApp->mSimpleFont, "fonts/simpleFont.txt"},
                                    std::pair{&mApp->mNoMoneyFont, "fonts/noMoneyFont.txt"},
                                    std::pair{&mApp->mDialogsFont, "fonts/dialogsfont.txt"},
                                    std::pair{&mApp->mItemsDescHeaderFont, "fonts/itemsDescHeaderFont.txt"}})
            *aFont = new ImageFont(mApp.get(), aPath);
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder.Path("")) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Nerissa", false);
        mProfile = mApp->GetCurrentProfile();
        // Both money fields are set together, so the shown sum matches the real one.
        mProfile->mMoney = mProfile->mDrawMoney = 250;
        mProfile->SetFlag("start_comix", "started");
    }
    void TearDown() override
    {
        using namespace Vorn;
        // The store board is owned by the app, so this pointer is dropped before the app is
        // destroyed.
        mStore = nullptr;
        mApp.reset();
        DeleteStoreItemBoards();
        ReadPersonPoints(nullptr);
        ResetGameSettings();
        gStoreItemsPlaced = false;
        gCentralTableGuided = false;
        gVisitorCount = 0;
        GetSceneObjectLinks() = MakeDefaultSceneObjectLinks();
        mArchive.reset();
        Platform::SetCurrentFolder(mOldFolder);
    }

    // Opens the store through the board factory and lets the fade-in end.
    void OpenStore()
    {
        using namespace Vorn;
        mApp->LoadLevel("data/levels/store/store.xml");
        mStore = dynamic_cast<CStoreBoard*>(mApp->GetCurrentBoard());
        ASSERT_NE(mStore, nullptr);
        CScreenFader::Instance()->FadeIn();
        // Stepping the fader until idle means tests start with the store fully shown and accepting
        // input.
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
    }

    ScratchFolder mFolder;
    std::string mOldFolder;
    std::unique_ptr<ScopedArchive> mArchive;
    std::unique_ptr<Vorn::CGameApp> mApp;
    // Not owned; points into the app's user manager.
    Vorn::CPlayerProfile* mProfile = nullptr;
    Vorn::CStoreBoard* mStore = nullptr;
};

} // namespace VornTest
