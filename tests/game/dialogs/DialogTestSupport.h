#pragma once
// Shared set-up of the dialog tests: a game application without a window,
// pictures made in memory in its image cache, a scratch program folder as
// the working folder (for the scene and info files), a player, a board that
// records what the dialogs tell it, and the sounds the dialogs play.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameTexts.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/dialogs/GameDialog.h"
#include "game/dialogs/GameDialogs.h"
#include "game/scene/BaseBoard.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "support/ScratchFolder.h"

namespace DialogTest
{

using namespace Vorn;
using Log = std::vector<std::string>;

// The current board: it writes down each call the dialogs make on it.
class RecordingBoard : public CBaseBoard
{
public:
    explicit RecordingBoard(Log* theLog) : CBaseBoard("test_board.xml", false), mLog(theLog) {}
    void OnHelpContinue(const std::string& theMarker) override { mLog->push_back("continue " + theMarker); }
    void OnHelpClosed(const std::string& theMarker) override { mLog->push_back("closed " + theMarker); }
    void OnMiniGameClosed(const std::string& theName) override { mLog->push_back("minigame " + theName); }
    void StartItemFly(Image* theImage, float x, float y) override
    {
        mFlown = theImage;
        mLog->push_back("fly " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
    }
    void ChangeLevel(const std::string& thePath) override
    {
        CPlayerProfile* aProfile = gAppBase->GetCurrentProfile();
        mLog->push_back("level " + thePath + (aProfile != nullptr && !aProfile->mTimedMode ? " relax" : ""));
    }
    void OnLevelAbandoned() override { mLog->push_back("abandoned"); }
    void ShuffleCells() override { mLog->push_back("shuffle"); }
    // The board openers of the store and the hidden-object board.
    Dialog* Open(int theId, const std::string& theBackground, const BoardDialogArgs& theArgs = BoardDialogArgs())
    {
        return OpenBoardDialog(theId, theBackground, theArgs);
    }
    Log* mLog;
    Image* mFlown = nullptr;
};

// Update steps of a dialog.
inline void Steps(Widget* theDialog, int theCount)
{
    for (int i = 0; i < theCount; i++)
        theDialog->Update();
}

class DialogFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        gScale = 1.0f;
        mApp = std::make_unique<CGameApp>();
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        mOldFolder = Platform::GetCurrentFolder();
        ASSERT_TRUE(Platform::SetCurrentFolder(mFolder.Path("")));
        SetDialogSoundHook([this](const std::string& theName) { mSounds.push_back(theName); });
        InstallGameDialogs(*mApp);
        mApp->SetBoardMaker(kBoardMainMenu, [this](const std::string&) -> Widget* {
            mBoard = new RecordingBoard(&mLog);
            return mBoard;
        });
        mApp->LoadLevel("no_such_level.xml");
    }
    void TearDown() override
    {
        mApp.reset();
        SetDialogSoundHook(nullptr);
        Platform::SetCurrentFolder(mOldFolder);
        gScale = 1.0f;
    }

    // A picture of one colour in the image cache under thePath.
    MemoryImage* Picture(const std::string& thePath, int w, int h, uint32_t theArgb = 0xFF2060A0)
    {
        auto* anImage = new MemoryImage();
        anImage->Create(w, h);
        for (int i = 0; i < w * h; i++)
            anImage->GetPixels()[i] = theArgb;
        mApp->RegisterImage(anImage, thePath);
        return anImage;
    }

    void WriteFile(const std::string& thePath, const std::string& theText)
    {
        Platform::CreateFolders(mFolder.Path(thePath.substr(0, thePath.rfind('/'))));
        std::ofstream(mFolder.Path(thePath), std::ios::binary) << theText;
    }

    CPlayerProfile* MakeProfile(bool isRelax = false)
    {
        MakeProfiles({L"Ann"}, isRelax);
        return mApp->GetCurrentProfile();
    }

    // A new "profiles.xml" in the scratch folder with these players, made in
    // this order (the last one is current).
    CUserManager* MakeProfiles(const std::vector<std::wstring>& theNames, bool isRelax = false)
    {
        mApp->SetUserManager(nullptr);
        std::remove(mFolder.Path("profiles.xml").c_str());
        ReloadProfiles();
        for (const std::wstring& aName : theNames)
            mApp->GetUserManager()->CreateProfile(aName, isRelax);
        return mApp->GetUserManager();
    }

    // The players as "profiles.xml" holds them.
    CUserManager* ReloadProfiles()
    {
        mApp->SetUserManager(nullptr);
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder.Path("")) + L"/"));
        return mApp->GetUserManager();
    }

    // Presses an own button as the player would: down and up over it.
    static void Press(CGameDialog* theDialog, int theId)
    {
        DialogButton* aButton = theDialog->GetButton(theId);
        ASSERT_NE(aButton, nullptr);
        if (aButton->mVisible && !aButton->mDisabled)
            theDialog->ButtonDepress(theId);
    }

    int CountSounds(const std::string& theName) const
    {
        int n = 0;
        for (const std::string& aSound : mSounds)
            n += aSound == theName ? 1 : 0;
        return n;
    }

    ScratchFolder mFolder;
    std::string mOldFolder;
    std::unique_ptr<CGameApp> mApp;
    RecordingBoard* mBoard = nullptr;
    Log mLog;
    std::vector<std::string> mSounds;
};

} // namespace DialogTest
