/*
 * World is built once and holds everything a board needs before it exists: the working folder, the
 * data folders, the application with its sized window and one player, the pictures and the
 * background scene file, plus the global animation, sound and zone hooks. Play then drives a
 * CHoBoard built by the caller against that world. It scales every click by gScale = 0.125, so the
 * 1024 by 768 click range lands on the 128 by 96 screen, and it puts gScale back to 1.0
 * afterwards. A World must therefore exist before any board is made, and Play leaves gScale as it
 * found it only when it started at 1.0.
 */
#pragma once
// What the hidden-object fuzz targets share: a scratch program folder made
// the working folder, holding a background scene of a few objects (a door
// with its opened picture, a coin, an oxygen tank, things to find) whose
// pictures are made in memory, animations that only count their steps, and
// a game application with one player; and a board played for a while
// (steps, clicks everywhere, a held item, flights, drawing).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/hidden_object/TransfertZone.h"
#include "game/scene/SceneObjectLinks.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "ScratchFolder.h"
#include "StillAnimation.h"

namespace HoFuzz
{

using namespace Vorn;

// Builds a w by h picture in memory and registers it with the application under thePath. Every
// fifth pixel index is 0 and all others share one fixed value, so the picture is not uniform.
inline void Picture(CGameApp& theApp, const std::string& thePath, int w, int h)
{
    auto* anImage = new MemoryImage();
    anImage->Create(w, h);
    for (int i = 0; i < w * h; i++)
        anImage->GetPixels()[i] = (i % 5 == 0) ? 0 : 0xFF80A0C0;
    theApp.RegisterImage(anImage, thePath);
}

struct World
{
    World()
    {
        // The working folder is set first, so the relative "data/levels/..." paths a board reads
        // resolve inside the scratch folder.
        Platform::SetCurrentFolder(mFolder);
        Platform::CreateFolders(mFolder + "/data/levels/backgrounds");
        Platform::CreateFolders(mFolder + "/data/levels/ho_boards/f");
        mApp = std::make_unique<CGameApp>();
        // The same size as the click range in Play, which takes x modulo 1024 and y modulo 768.
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Fuzz", false);
        mApp->GetCurrentProfile()->AddCollectedPart("crowbar");
        mApp->GetCurrentProfile()->AddCollectedPart("key");
        // Each name gets a 60 by 40 picture at "images/<name>". These are the paths the scene
        // below refers to.
        const char* kThings[] = {"door", "door_opened", "cup", "vase", "money", "oxygen", "glow", "hole"};
        for (const char* aThing : kThings)
            Picture(*mApp, std::string("images/") + aThing, 60, 40);
        // The door and the cup overlap at (100,100) and (110,110) with render queues 3 and 2. The
        // two vases sit 20 apart on one row.
        Write("data/levels/backgrounds/bg.xml", R"(<scene>
            <Object image="images/door" pos="100 100" render_queue="3"/>
            <Object image="images/cup" pos="110 110" render_queue="2"/>
            <Object image="images/vase" pos="300 300"/>
            <Object image="images/vase" pos="320 300"/>
            <Object image="images/money" pos="500 100"/>
            <Object image="images/oxygen" pos="600 500"/>
            <Object image="images/glow" pos="700 300"/>
            <Object image="images/hole" pos="800 600"/>
        </scene>)");
        // These hooks are process-wide globals, so they stay in place for every later input and
        // board.
        GetSceneObjectLinks().mLoadAnimation = [](const std::string& thePath) -> std::unique_ptr<SceneAnimation>
        { return std::make_unique<VornFuzz::StillAnimation>(thePath); };
        GetSceneObjectLinks().mPlaySound = [](const std::string&) {};
        CBaseBoard::SetZoneLoader(ReadZonesFile);
        // 128 by 96 is 1024 by 768 times 0.125, the gScale that Play uses.
        mScreen.Create(128, 96);
    }
    // Takes a path relative to mFolder. If fopen fails, nothing is written and nothing is
    // reported.
    void Write(const std::string& thePath, const std::string& theText) const
    {
        if (FILE* aFile = fopen((mFolder + "/" + thePath).c_str(), "wb"))
        {
            fwrite(theText.data(), 1, theText.size(), aFile);
            fclose(aFile);
        }
    }
    // mScratch must be declared before mFolder, because members initialise in declaration order
    // and mFolder copies mScratch.Path().
    VornFuzz::ScratchFolder mScratch{"vorn-fuzz-ho"};
    std::string mFolder = mScratch.Path();
    std::unique_ptr<CGameApp> mApp;
    MemoryImage mScreen;
};

// Plays the board: steps, clicks over the whole scene and the inventory, a
// held item tried on every zone, delayed collects, drawing.
inline void Play(World& theWorld, CHoBoard& theBoard)
{
    gScale = 0.125f;
    Graphics g(&theWorld.mScreen);
    WidgetManager* aManager = theWorld.mApp->mWidgetManager;
    for (int i = 0; i < 160; i++)
    {
        if (i % 8 == 0)
        {
            // For example, i = 8 gives x = 776 and y = 488, which scale to (97, 61).
            int x = (i * 97) % 1024, y = (i * 61) % 768;
            // The scaled point is stored in the manager as well as passed, so the manager's last
            // position matches the event.
            aManager->mLastMouseX = static_cast<int>(x * gScale);
            aManager->mLastMouseY = static_cast<int>(y * gScale);
            theBoard.MouseMove(aManager->mLastMouseX, aManager->mLastMouseY);
            // Click code 1 on steps that are multiples of 16 (0, 16, 32…) and -2 on the other
            // multiples of 8 (8, 24…).
            theBoard.MouseDown(aManager->mLastMouseX, aManager->mLastMouseY, i % 16 == 0 ? 1 : -2);
        }
        if (i == 20)
        {
            // (70, 350) scales to (8, 43) because the cast truncates 8.75 and 43.75.
            aManager->mLastMouseX = static_cast<int>(70 * gScale);
            aManager->mLastMouseY = static_cast<int>(350 * gScale);
            theBoard.MouseDown(aManager->mLastMouseX, aManager->mLastMouseY, 1);
            for (CSceneZone* aZone : theBoard.GetZones())
                theBoard.UseHeldItemOnZone(dynamic_cast<CTransfertZone*>(aZone));
        }
        if (i == 30)
            for (CDrawableObject* anObject : theBoard.GetObjects())
                if (!anObject->IsCollected())
                {
                    // Only the first uncollected object is collected; the break stops the search.
                    theBoard.CollectObject(anObject, false, false, 0.05f, false);
                    break;
                }
        if (i == 40)
            for (CSceneZone* aZone : theBoard.GetZones())
                if (auto* aTransfert = dynamic_cast<CTransfertZone*>(aZone))
                    aTransfert->Flash();
        theBoard.Update();
        // Draws on steps 0, 20, …, 140: eight draws out of 160 updates.
        if (i % 20 == 0)
        {
            theBoard.Draw(&g);
            theBoard.DrawOverlay(&g);
        }
    }
    gScale = 1.0f;
}

} // namespace HoFuzz
