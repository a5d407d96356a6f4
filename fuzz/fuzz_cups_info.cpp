// "cups_info.xml" of any content with the trophy room scene: the dialog is
// built, shows the player's cups, hovers, draws its description boxes and
// takes clicks on every point without harm. The same text is also read as
// the trophy room's scene file with a fixed "cups_info.xml".
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/app/XmlNode.h"
#include "game/dialogs/GameDialog.h"
#include "game/dialogs/TrophyRoomDialog.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "ScratchFolder.h"

using namespace Vorn;

namespace
{

// The fixed scene used in the round where the input is the cups file. Its three cups match the cup
// pictures made in World.
const char kScene[] = "<scene><Object image=\"images/trophy_room/cup_1\" pos=\"100 100\"/>"
                      "<Object image=\"images/trophy_room/cup_2\" pos=\"850 100\"/>"
                      "<Object image=\"images/trophy_room/cup_8\" pos=\"400 300\"/></scene>";
// The fixed cups file used in the round where the input is the scene. cup_8 has no text, and only
// cup_1 and cup_2 have levels.
const char kCupsInfo[] = "<cups><Texts><Cup image=\"cup_1\" text=\"1\"/><Cup image=\"cup_2\" text=\"2\"/>"
                         "<Cup image=\"cup_8\"/></Texts><Cup_levels><Cup name=\"cup_1\" xml=\"a.xml\"/>"
                         "<Cup name=\"cup_2\" xml=\"b.xml\"/></Cup_levels></cups>";

void Picture(CGameApp& theApp, const std::string& thePath, int w, int h)
{
    auto* anImage = new MemoryImage();
    anImage->Create(w, h);
    for (int i = 0; i < w * h; i++)
        anImage->GetPixels()[i] = 0xFF808080;
    theApp.RegisterImage(anImage, thePath);
}

// Takes an absolute path. If fopen fails, the write is skipped silently.
void Write(const std::string& thePath, const void* theData, size_t theSize)
{
    if (FILE* aFile = fopen(thePath.c_str(), "wb"))
    {
        fwrite(theData, 1, theSize, aFile);
        fclose(aFile);
    }
}

struct World
{
    World()
    {
        // The trophy room folder is made inside the scratch folder before that folder becomes the
        // working folder.
        Platform::CreateFolders(mFolder + "/data/levels/trophy_room");
        Platform::SetCurrentFolder(mFolder);
        mApp = std::make_unique<CGameApp>();
        // The global application pointer is set to this application.
        gAppBase = mApp.get();
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Fuzz", false);
        CPlayerProfile* aProfile = mApp->GetCurrentProfile();
        // Cups are awarded under the names given here, one of which ("8") differs from the picture
        // and scene name "cup_8".
        aProfile->AwardCup("cup_1", "gold");
        aProfile->AwardCup("cup_2", "present");
        aProfile->AwardCup("8", "silver");
        Picture(*mApp, "images/interface/trophy_room_screen/trophyroom_background", 300, 200);
        Picture(*mApp, "images/interface/stats_screen/cont_button", 40, 20);
        Picture(*mApp, "images/store/desc_back", 60, 50);
        for (const char* aCup : {"cup_1", "cup_2", "cup_8", "cup_1_gold", "cup_8_gold", "cup_1_over"})
            Picture(*mApp, std::string("images/trophy_room/") + aCup, 30, 40);
        // Dialog sounds go to a hook that does nothing.
        SetDialogSoundHook([](const std::string&) {});
        mScreen.Create(320, 240);
    }
    VornFuzz::ScratchFolder mScratch{"vorn-fuzz-cups"};
    std::string mFolder = mScratch.Path();
    std::unique_ptr<CGameApp> mApp;
    MemoryImage mScreen;
};

void Exercise(World& theWorld)
{
    Graphics g(&theWorld.mScreen);
    // The dialog is made with new and deleted at the end of Exercise, so each round builds it
    // afresh from the files then on disk.
    auto* aRoom = new CTrophyRoomDialog(theWorld.mApp->GetImage("images/interface/trophy_room_screen/trophyroom_background"));
    // The second Resize moves the dialog again, with the same size.
    aRoom->Resize(62, 34, 300, 200);
    aRoom->Resize(70, 30, 300, 200);
    // Only cups named in the descriptions and found in the scene are hovered.
    for (const auto& anEntry : aRoom->GetDescriptions())
        if (CDrawableObject* aCup = aRoom->GetScene()->FindObject(anEntry.first))
            aCup->ForceHoverOnce();
    for (int i = 0; i < 90; i++)
    {
        aRoom->Update();
        for (CDrawableObject* anObject : aRoom->GetScene()->GetObjects())
            anObject->ForceHoverOnce();
    }
    aRoom->Draw(&g);
    aRoom->DrawOverlay(&g);
    // The grid starts at -20 and steps past the 320 by 240 screen, so points outside the dialog
    // are clicked too. The click code 1 + (x + y) % 3 can be negative: x = y = -20 gives -40 % 3 =
    // -1, so code 0, and x = -20, y = 3 gives code -1.
    for (int y = -20; y < 260; y += 23)
        for (int x = -20; x < 340; x += 29)
        {
            aRoom->MouseMove(x, y);
            aRoom->MouseDown(x, y, 1 + (x + y) % 3);
        }
    // Further updates let whatever the clicks started run on.
    for (int i = 0; i < 90; i++)
        aRoom->Update();
    delete aRoom;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static World sWorld;
    // The parsed root may be null, and it is passed to ReadCupsInfo as it is.
    std::unique_ptr<CXmlNode> aRoot = ParseXmlText(reinterpret_cast<const char*>(theData), theSize);
    ReadCupsInfo(aRoot.get());

    const std::string aFolder = sWorld.mFolder + "/data/levels/trophy_room/";
    // The files are rewritten before each Exercise, because the static folder keeps the previous
    // input's files between runs.
    Write(aFolder + "trophy_room.xml", kScene, sizeof(kScene) - 1);
    Write(aFolder + "cups_info.xml", theData, theSize);
    Exercise(sWorld);

    // The roles swap: the input is now the scene, and the fixed text is the cups file.
    Write(aFolder + "trophy_room.xml", theData, theSize);
    Write(aFolder + "cups_info.xml", kCupsInfo, sizeof(kCupsInfo) - 1);
    Exercise(sWorld);
    return 0;
}
