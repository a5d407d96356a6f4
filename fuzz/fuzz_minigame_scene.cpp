// A mini-game built from a scene file of any content, then fed clicks, mouse
// moves, button presses and steps: no crash, and every step ends. The first
// byte picks the game, the second seeds the player's moves; the rest is the
// scene file. Pictures of every name the games look for are in the cache.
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
#include "game/app/UserManager.h"
#include "game/dialogs/GameDialogs.h"
#include "game/minigames/MiniGameDialog.h"
#include "game/minigames/MiniGames.h"
#include "game/scene/BaseBoard.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "ScratchFolder.h"

using namespace Vorn;

namespace
{

// Indexed by the game number taken from the first byte, 0 to 4. The input is written to the scene
// file of this name.
const char* const kScenes[5] = {"move_fish_mini_game", "water_mini_game", "oxygen_delivering_game",
                                "contours_mini_game", "trinket_mini_game"};

// Each name gets a picture and a 20×20 "_over" variant under images/m/.
const char* const kNames[] = {
    "net", "net_2", "fish_mama", "fish_papa", "ikra", "big_bottle", "aq_1", "aq_2", "aq_1_complete",
    "aq_2_complete", "bottle_1", "bottle_2", "1", "2", "cellback", "cell_1", "cell_2", "cell_3", "cell_4", "cell_5",
    "cell_6", "cell_1_water", "cell_5_water", "aquarium", "aquarium_empty", "cell_middle_left",
    "cell_middle_left_water", "cell_top_left", "star", "star_contour", "star_contour_right", "octopus",
    "octopus_contour", "octopus_contour_right", "fish_1", "fish_1_countur", "pearl", "pearl_countur",
    "pearl_1_countur", "logo_2", "logo_3_countur", "logo_1_countur", "ring_1", "ring_1_countur", "charm_1"};

// Every fifth pixel is left at 0, so each picture mixes pixels of the given colour with zero
// pixels.
void Picture(CGameApp& theApp, const std::string& thePath, int w, int h, uint32_t theArgb)
{
    auto* anImage = new MemoryImage();
    anImage->Create(w, h);
    for (int i = 0; i < w * h; i++)
        anImage->GetPixels()[i] = (i % 5 == 0) ? 0 : theArgb;
    theApp.RegisterImage(anImage, thePath);
}

struct World
{
    World()
    {
        // Fixed scale, so coordinates below map to the 1024×768 app size.
        gScale = 1.0f;
        mApp = std::make_unique<CGameApp>();
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Fuzz", false);
        SetDialogSoundHook([](const std::string&) {});
        InstallGameDialogs(*mApp);
        InstallMiniGames(*mApp);
        // The board that GetCurrentBoard returns below comes from loading this level. When there
        // is no CBaseBoard, an input opens no game.
        mApp->SetBoardMaker(kBoardMainMenu,
                            [](const std::string& thePath) -> Widget* { return new CBaseBoard(thePath, false); });
        mApp->LoadLevel("none.xml");
        Picture(*mApp, "images/interface/mini_game_dialog/mini_game_background", 1024, 768, 0xFF103040);
        for (const char* aName : kNames)
        {
            // The width grows with the name's length: "net" gives 27×20 and "fish_papa" gives
            // 33×20.
            Picture(*mApp, std::string("images/m/") + aName, 24 + static_cast<int>(std::string(aName).size()), 20,
                    0xFF80A0C0);
            Picture(*mApp, std::string("images/m/") + aName + "_over", 20, 20, 0xFFFFFF80);
        }
        for (const char* aName : {"star", "octopus"})
            Picture(*mApp, std::string("images/minigames/minigame_4/") + aName + "_complete", 18, 22, 0xFFFFD040);
        Picture(*mApp, "images/minigames/minigame_2/water_1", 20, 30, 0xFF0000FF);
        // This picture has zero height, so the games also meet an empty image.
        Picture(*mApp, "images/minigames/minigame_2/water_2", 20, 0, 0xFF0000FF);
        mScreen.Create(256, 192);
    }
    VornFuzz::ScratchFolder mScratch{"vorn-fuzz-minigame"};
    // Initialised from mScratch, which is declared before it and so is already built.
    std::string mFolder = mScratch.Path();
    std::unique_ptr<CGameApp> mApp;
    MemoryImage mScreen;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static World sWorld;
    // The first two bytes are the game and the seed, so shorter inputs do nothing.
    if (theSize < 2)
        return 0;
    const int aGame = theData[0] % 5;
    // Wraps modulo 2^32. Byte 0 gives seed 1.
    uint32_t aSeed = theData[1] * 2654435761u + 1;
    auto Next = [&aSeed](uint32_t theRange) {
        // A linear congruential step: it keeps the bits above the lowest eight, modulo the range.
        // From seed 1 the seed becomes 1015568748, and Next(8) returns 3967065 % 8 = 1.
        aSeed = aSeed * 1664525u + 1013904223u;
        return (aSeed >> 8) % theRange;
    };
    // The scene file is read from the working folder only while this input runs.
    const std::string anOldFolder = Platform::GetCurrentFolder();
    // Restored at the end, so only this input's file reads happen inside the scratch folder.
    Platform::SetCurrentFolder(sWorld.mFolder);
    Platform::CreateFolders(sWorld.mFolder + "/data/levels/backgrounds");
    const std::string aPath = sWorld.mFolder + "/data/levels/backgrounds/" + kScenes[aGame] + ".xml";
    // If the open fails, the write is skipped.
    if (FILE* aFile = fopen(aPath.c_str(), "wb"))
    {
        fwrite(theData + 2, 1, theSize - 2, aFile);
        fclose(aFile);
    }
    auto* aBoard = dynamic_cast<CBaseBoard*>(sWorld.mApp->GetCurrentBoard());
    // The game id is offset from MoveFish by the same index that chose the scene file.
    auto* aDialog = aBoard != nullptr ? dynamic_cast<CMiniGameDialog*>(OpenMiniGame(*aBoard, MiniGameId::MoveFish + aGame))
                                      : nullptr;
    if (aDialog != nullptr)
    {
        Graphics g(&sWorld.mScreen);
        for (int i = 0; i < 600; i++)
        {
            WidgetManager* aManager = sWorld.mApp->mWidgetManager;
            if (aManager != nullptr)
            {
                // The last mouse position ranges from -40 to 1059 and from -40 to 799, so it can
                // also fall just outside the 1024×768 screen.
                aManager->mLastMouseX = static_cast<int>(Next(1100)) - 40;
                aManager->mLastMouseY = static_cast<int>(Next(840)) - 40;
            }
            // Values 4 to 7 do nothing, so about half the steps are plain updates.
            switch (Next(8))
            {
            case 0:
                aDialog->MouseDown(static_cast<int>(Next(1024)), static_cast<int>(Next(768)), 1);
                break;
            case 1:
                aDialog->MouseMove(static_cast<int>(Next(1024)), static_cast<int>(Next(768)));
                break;
            case 2:
                if (Dialog* aHelp = sWorld.mApp->FindDialog(DialogId::Help))
                    sWorld.mApp->CloseDialogObject(aHelp);
                break;
            case 3:
                // Inside case 3 the button is pressed only when Next(20) gives 0, one time in 20.
                if (Next(20) == 0)
                    aDialog->ButtonDepress(2);
                break;
            default:
                break;
            }
            // The event may have closed the dialog. Stopping here keeps Update from running on a
            // dialog that is no longer open.
            if (sWorld.mApp->FindDialog(MiniGameId::MoveFish + aGame) != aDialog)
                break;
            aDialog->Update();
            // Draws every 100 steps, keeping most steps to plain updates.
            if (i % 100 == 0)
            {
                aDialog->Draw(&g);
                aDialog->DrawOverlay(&g);
            }
            // Update can close the dialog too, so the check repeats before the next event.
            if (sWorld.mApp->FindDialog(MiniGameId::MoveFish + aGame) != aDialog)
                break;
        }
        // Closed only while still open, so a dialog the game already closed is not closed twice.
        if (sWorld.mApp->FindDialog(MiniGameId::MoveFish + aGame) == aDialog)
            sWorld.mApp->CloseDialogObject(aDialog);
    }
    if (Dialog* aHelp = sWorld.mApp->FindDialog(DialogId::Help))
        sWorld.mApp->CloseDialogObject(aHelp);
    // Frees what the closes deferred, so no closed dialog survives into the next input.
    sWorld.mApp->ProcessDeferredDeletes();
    Platform::SetCurrentFolder(anOldFolder);
    return 0;
}
