// Letter texts of any content (read as UTF-16 code units, as the text file
// holds them): split into heading and body, and shown by the letter dialog
// through its whole timeline, with and without a present.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/dialogs/GameDialog.h"
#include "game/dialogs/LetterDialog.h"
#include "platform/os/Utf16.h"
#include "ScratchFolder.h"

using namespace Vorn;

namespace
{

// Built once per process and shared by every input: the app, a profile holding cup 7 gold, and the
// letter pictures the dialog looks up by name.
struct World
{
    World()
    {
        mApp = std::make_unique<CGameApp>();
        gAppBase = mApp.get();
        // Profiles are kept under the scratch folder, and a slash is appended to its path.
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mScratch.Path()) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Fuzz", false);
        // This award matches the registered picture "cup_7_gold".
        mApp->GetCurrentProfile()->AwardCup("7", "gold");
        // Each name gets a 40×30 in-memory picture, so lookups succeed without reading the disk.
        for (const char* aName : {"images/interface/letter/letter_close", "images/interface/letter/letter_open",
                                  "images/interface/letter/button", "images/trophy_room/cup_7_gold"})
        {
            auto* anImage = new MemoryImage();
            anImage->Create(40, 30);
            mApp->RegisterImage(anImage, aName);
        }
        SetDialogSoundHook([](const std::string&) {});
        mScreen.Create(120, 90);
    }
    // Declared first, so it is destroyed last: the folder outlives the app that writes into it.
    VornFuzz::ScratchFolder mScratch{"vorn-fuzz-letter"};
    std::unique_ptr<CGameApp> mApp;
    MemoryImage mScreen;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static World sWorld;
    std::wstring aText;
    // Each pair of bytes becomes one UTF-16 unit, low byte first. For example, 0x41 0x00 gives
    // L'A'. An odd last byte is dropped.
    for (size_t i = 0; i + 1 < theSize; i += 2)
        aText += static_cast<wchar_t>(theData[i] | (theData[i + 1] << 8));
    std::wstring aHeading, aBody;
    // The split may only drop characters, never add them; the check below aborts otherwise.
    SplitLetterText(aText, aHeading, aBody);
    if (aHeading.size() + aBody.size() > aText.size())
        abort();

    // The same text under a plain letter's id and a button letter's.
    sWorld.mApp->GetTexts()->LoadText(L"300 " + aText + L"\n451 " + aText + L"\n");
    Graphics g(&sWorld.mScreen);
    for (int anId : {300, 451})
    {
        auto* aLetter = new CLetterDialog(sWorld.mApp->GetImage("images/interface/letter/letter_close"), anId);
        aLetter->Resize(10, 10, 40, 30);
        // Id 300 gets a present picture. Id 451 gets an empty path, so it runs without one.
        aLetter->SetPresent(anId == 300 ? "images/interface/letter/letter_open" : "");
        // Over 800 updates there is a click at steps 0, 97, 194 and so on, and a draw at steps 0,
        // 200, 400 and 600. Button 2 is depressed once, at step 700.
        for (int i = 0; i < 800; i++)
        {
            aLetter->Update();
            if (i % 97 == 0)
                aLetter->MouseDown(5, 5, 1);
            if (i == 700)
                aLetter->ButtonDepress(2);
            if (i % 200 == 0)
                aLetter->Draw(&g);
        }
        // The dialog is deleted directly, so nothing from one letter survives into the next id.
        delete aLetter;
    }
    return 0;
}
