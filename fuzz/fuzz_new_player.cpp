// The new player dialog fed random key, character, click and update streams
// through the widget manager: the name never holds more than eight
// characters nor one the name field refuses, and no two players ever share
// a name, however OK, Enter and the zooms interleave.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/dialogs/CreateUserDialog.h"
#include "game/dialogs/GameDialog.h"
#include "game/dialogs/GameDialogs.h"
#include "game/dialogs/PlayerWidgets.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "ScratchFolder.h"

using namespace Vorn;

namespace
{

// A blank in-memory picture, registered under the path the dialog looks up.
void Picture(CGameApp& theApp, const std::string& thePath, int w, int h)
{
    auto* anImage = new MemoryImage();
    anImage->Create(w, h);
    theApp.RegisterImage(anImage, thePath);
}

struct World
{
    World()
    {
        // The 0 passed to setenv keeps a driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // Set once for the process; the app is created only after it.
        Platform::SetCurrentFolder(mFolder);
        mApp = std::make_unique<CGameApp>();
        gAppBase = mApp.get();
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        mApp->mHasFocus = true;
        InstallGameDialogs(*mApp);
        Picture(*mApp, "images/interface/create_user_dialog/new_player", 380, 410);
        Picture(*mApp, "images/interface/create_user_dialog/button_ok", 140, 44);
        Picture(*mApp, "images/interface/create_user_dialog/button_big", 300, 90);
        mApp->GetTexts()->LoadText(L"8 Abc\n-2 ABCabcxyz\u0410\u0411\u0430\u0431019_\n");
        CEditWidget::ResetAllowedCharacters();
        SetDialogSoundHook([](const std::string&) {});
    }
    // Declared before mFolder, so Path() is ready when mFolder is initialised from it.
    VornFuzz::ScratchFolder mScratch{"vorn-fuzz-player"};
    std::string mFolder = mScratch.Path();
    std::unique_ptr<CGameApp> mApp;
};

// Key pool; a byte picks one of its 11 entries by modulo.
const int kKeys[] = {8, 13, 16, 17, 35, 36, 37, 39, 46, 'V', 'Z'};
// The name field receives characters from this pool of 19 values. It includes a space, '-', 'q',
// accented and Cyrillic letters, and small control values. Check then requires that whatever the
// field kept passes IsWordChar.
const wchar_t kChars[] = {L'A', L'b', L'c', L'x', L'0', L'9', L'_', L' ', L'-', L'q', 0x0410, 0x0431, 0x00E9,
                          3, 8, 13, 22, 24, 26};

// Aborts when two profiles share a name, when the open dialog's name is longer than eight
// characters, or when the name holds a character its field calls a non-word character.
void Check(CUserManager& theUsers, CCreateUserDialog* theDialog)
{
    std::set<std::wstring> aNames;
    for (int i = 0; i < theUsers.GetProfileCount(); i++)
        if (!aNames.insert(theUsers.GetProfileAt(i)->mName).second)
            abort(); // two players of one name
    if (theDialog == nullptr)
        return;
    const std::wstring& aName = theDialog->GetNameField()->mString;
    if (aName.size() > 8)
        abort();
    for (wchar_t c : aName)
        if (!theDialog->GetNameField()->IsWordChar(c))
            abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static World sWorld;
    CGameApp& anApp = *sWorld.mApp;
    // The old manager is dropped before profiles.xml is removed, and the new one is made after.
    // Each input therefore starts with no file left by the previous input, and with only "Abc".
    anApp.SetUserManager(nullptr);
    std::remove((sWorld.mFolder + "/profiles.xml").c_str());
    anApp.SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(sWorld.mFolder) + L"/"));
    // A player named "Abc" already exists, so creating a second "Abc" has to fail the duplicate
    // check in Check.
    anApp.GetUserManager()->CreateProfile(L"Abc", false);

    size_t i = 0;
    // Returns 0 once the input is used up, so ops that read past the end still run.
    auto Next = [&]() -> uint8_t { return i < theSize ? theData[i++] : 0; };
    // Looks the dialog up again on each call, because an op or an update may close it.
    auto Dialog = [&]() { return dynamic_cast<CCreateUserDialog*>(anApp.FindDialog(kDialogCreateUser)); };
    anApp.ShowCreateUserDialog();
    int anOps = 0;
    while (i < theSize && anOps++ < 600)
    {
        // Fetched before the op and used only for clicks. It may be null when no dialog is open.
        CCreateUserDialog* aDialog = Dialog();
        const uint8_t anOp = Next();
        switch (anOp % 8)
        {
        case 0: anApp.mWidgetManager->KeyDown(kKeys[Next() % (sizeof(kKeys) / sizeof(kKeys[0]))]); break;
        case 1: anApp.mWidgetManager->KeyUp(kKeys[Next() % (sizeof(kKeys) / sizeof(kKeys[0]))]); break;
        case 2: anApp.mWidgetManager->KeyChar(kChars[Next() % (sizeof(kChars) / sizeof(kChars[0]))]); break;
        // Two input bytes form one 16-bit unit that may hold any value.
        case 3: anApp.mWidgetManager->KeyChar(static_cast<wchar_t>(Next() | (Next() << 8))); break;
        case 4:
        {
            // A click on one of the four buttons, as the player can make it.
            const int anId = 1 + Next() % 4;
            // A button is pressed only when visible, enabled and visible to the mouse, as a real
            // click requires.
            if (aDialog != nullptr)
                if (DialogButton* aButton = aDialog->GetButton(anId);
                    aButton != nullptr && aButton->mVisible && !aButton->mDisabled && aButton->mMouseVisible)
                    aDialog->ButtonDepress(anId);
            break;
        }
        case 5:
        case 6:
        {
            // Runs 1 to 60 updates and stops early if the dialog goes away. The deferred deletes
            // then free whatever closed.
            const int aSteps = 1 + Next() % 60;
            for (int k = 0; k < aSteps && Dialog() != nullptr; k++)
                Dialog()->Update();
            anApp.ProcessDeferredDeletes();
            break;
        }
        default:
            // Op 7 reopens the dialog after it has closed, so OK and Enter can act on several
            // dialogs in a row.
            if (Dialog() == nullptr)
                anApp.ShowCreateUserDialog();
            break;
        }
        // Runs after every op, so a duplicate name or a bad character aborts at the op that caused
        // it.
        Check(*anApp.GetUserManager(), Dialog());
    }
    // The dialog is closed and freed, so the next input starts without one.
    anApp.CloseDialog(kDialogCreateUser);
    anApp.ProcessDeferredDeletes();
    return 0;
}
