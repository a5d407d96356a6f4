#pragma once
// Shared set-up of the mini-game tests: a game application without a window,
// the help dialog and the five games installed, a current board that writes
// down the games' calls, a player, texts "t<id>" for every id, pictures made
// in memory, scene files in a scratch program folder, and the sounds played.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/dialogs/GameDialogs.h"
#include "game/dialogs/HelpDialog.h"
#include "game/minigames/MiniGameDialog.h"
#include "game/minigames/MiniGames.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "support/ScratchFolder.h"

namespace MiniGameTest
{

using namespace Vorn;
using Log = std::vector<std::string>;

class StoreStandIn : public CBaseBoard
{
public:
    explicit StoreStandIn(Log* theLog) : CBaseBoard("store_stand_in.xml", false), mLog(theLog) {}
    void OnMiniGameClosed(const std::string& theName) override { mLog->push_back("closed " + theName); }
    Log* mLog;
};

// One object of a scene file: its picture, top-left corner and queue.
struct SceneObject
{
    std::string mImage;
    float mX;
    float mY;
    int mQueue = 1;
};

class MiniGameFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        gScale = 1.0f;
        mOldSettings = gGameSettings;
        mApp = std::make_unique<CGameApp>();
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        mOldFolder = Platform::GetCurrentFolder();
        ASSERT_TRUE(Platform::SetCurrentFolder(mFolder.Path("")));
        SetDialogSoundHook([this](const std::string& theName) { mSounds.push_back(theName); });
        std::wstring aTexts;
        for (int anId : {49, 1500, 1501, 1502, 1503, 1504, 1510, 1511, 1512, 1513, 1514, 1520, 1521, 1530, 1531,
                         1540, 1541})
            aTexts += std::to_wstring(anId) + L" t" + std::to_wstring(anId) + L"\n";
        mApp->GetTexts()->LoadText(aTexts);
        InstallGameDialogs(*mApp);
        InstallMiniGames(*mApp);
        mApp->SetBoardMaker(kBoardMainMenu, [this](const std::string&) -> Widget* {
            mBoard = new StoreStandIn(&mLog);
            return mBoard;
        });
        mApp->LoadLevel("no_such_level.xml");
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder.Path("")) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Ann", false);
        if (!mMemoryFrame)
            return;
        // The frame: as large as the design window, open in the middle.
        MemoryImage* aFrame = Picture("images/interface/mini_game_dialog/mini_game_background", 1024, 768, 0xFF103040);
        for (int y = 80; y < 660; y++)
            for (int x = 80; x < 944; x++)
                aFrame->GetPixels()[y * 1024 + x] = 0;
        for (const char* aState : {"", "_down", "_over", "_disabled"})
            Picture(std::string("images/interface/mini_game_dialog/skip_button") + aState, 200, 46);
        for (const char* aState : {"", "_down", "_over"})
            Picture(std::string("images/interface/mini_game_dialog/question_button") + aState, 56, 56);
    }
    void TearDown() override
    {
        mApp.reset();
        SetDialogSoundHook(nullptr);
        Platform::SetCurrentFolder(mOldFolder);
        gGameSettings = mOldSettings;
        gScale = 1.0f;
    }

    // A picture of one colour in the image cache under thePath; with a
    // margin, a transparent rim of that many pixels around it.
    MemoryImage* Picture(const std::string& thePath, int w, int h, uint32_t theArgb = 0xFF2060A0, int theMargin = 0)
    {
        auto* anImage = new MemoryImage();
        anImage->Create(w, h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
            {
                bool isRim = x < theMargin || y < theMargin || x >= w - theMargin || y >= h - theMargin;
                anImage->GetPixels()[y * w + x] = isRim ? 0 : theArgb;
            }
        mApp->RegisterImage(anImage, thePath);
        return anImage;
    }

    void WriteFile(const std::string& thePath, const std::string& theText)
    {
        Platform::CreateFolders(mFolder.Path(thePath.substr(0, thePath.rfind('/'))));
        std::ofstream(mFolder.Path(thePath), std::ios::binary) << theText;
    }

    void WriteScene(const std::string& thePath, const std::vector<SceneObject>& theObjects)
    {
        std::string aText = "<scene>\n";
        for (const SceneObject& anObject : theObjects)
            aText += "<Object image=\"" + anObject.mImage + "\" pos=\"" + std::to_string(anObject.mX) + " " +
                     std::to_string(anObject.mY) + "\" render_queue=\"" + std::to_string(anObject.mQueue) + "\"/>\n";
        WriteFile(thePath, aText + "</scene>\n");
    }

    template <class T = CMiniGameDialog>
    T* Open(int theId)
    {
        return dynamic_cast<T*>(OpenMiniGame(*mBoard, theId));
    }

    // Steps the dialog through its open zoom (81 updates).
    static void PastZoom(Widget* theDialog) { Steps(theDialog, 81); }
    static void Steps(Widget* theDialog, int theCount)
    {
        for (int i = 0; i < theCount; i++)
            theDialog->Update();
    }

    // The id of the text the open help dialog shows; -1 when none is open.
    int HelpText() const
    {
        auto* aHelp = dynamic_cast<CHelpDialog*>(mApp->FindDialog(DialogId::Help));
        if (aHelp == nullptr)
            return -1;
        return aHelp->GetText().size() > 1 ? std::stoi(aHelp->GetText().substr(1)) : 0;
    }
    void CloseHelp()
    {
        if (Dialog* aHelp = mApp->FindDialog(DialogId::Help))
            mApp->CloseDialogObject(aHelp);
    }
    CPlayerProfile* Profile() const { return mApp->GetCurrentProfile(); }
    void MoveMouse(int x, int y)
    {
        mApp->mWidgetManager->mLastMouseX = x;
        mApp->mWidgetManager->mLastMouseY = y;
    }
    int CountSounds(const std::string& theName) const
    {
        int n = 0;
        for (const std::string& aSound : mSounds)
            n += aSound == theName ? 1 : 0;
        return n;
    }
    // With the done text open the game waits; once it is closed the game
    // closes, the request leaves the profile, and the board hears theName
    // when the dialog is deleted after its close zoom.
    void ExpectCloseAfterDoneText(CMiniGameDialog* theGame, const std::string& theName)
    {
        ASSERT_TRUE(theGame->IsDoneShown());
        Steps(theGame, 30);
        EXPECT_FALSE(theGame->IsClosing());
        EXPECT_NE(Profile()->GetFlag("need_minigame"), "");
        CloseHelp();
        theGame->Update();
        EXPECT_TRUE(theGame->IsClosing());
        EXPECT_EQ(Profile()->GetFlag("need_minigame"), "");
        Steps(theGame, 81);
        EXPECT_EQ(mApp->FindDialog(theGame->GetInfo().mId), nullptr);
        mApp->ProcessDeferredDeletes();
        EXPECT_EQ(mLog, (Log{"closed " + theName}));
    }
    static void Click(CMiniGameDialog* theDialog, float x, float y)
    {
        theDialog->MouseDown(static_cast<int>(x) - theDialog->mX, static_cast<int>(y) - theDialog->mY, 1);
    }

    // False: the frame and its buttons come from the program folder.
    bool mMemoryFrame = true;
    ScratchFolder mFolder;
    std::string mOldFolder;
    GameSettings mOldSettings;
    std::unique_ptr<CGameApp> mApp;
    StoreStandIn* mBoard = nullptr;
    Log mLog;
    std::vector<std::string> mSounds;
};

// The clicks {column, row, turns} that solve the sample oxygen board from
// its start turns.
struct OxygenTurn
{
    int mColumn, mRow, mTurns;
};
inline const std::vector<OxygenTurn>& OxygenSolution()
{
    static const std::vector<OxygenTurn> kSolution = {
        {0, 2, 5}, {0, 4, 5}, {1, 1, 1}, {1, 2, 4}, {1, 4, 2}, {1, 5, 5}, {1, 6, 2}, {2, 0, 1}, {2, 1, 2}, {2, 4, 5},
        {2, 5, 2}, {2, 6, 2}, {3, 0, 5}, {3, 1, 1}, {3, 3, 5}, {3, 4, 4}, {3, 5, 3}, {3, 6, 3}, {4, 0, 5}, {4, 1, 5},
        {4, 2, 1}, {4, 5, 1}, {4, 6, 1}, {5, 1, 1}, {5, 2, 2}, {5, 3, 1}, {5, 4, 1}, {5, 5, 2}};
    return kSolution;
}

} // namespace MiniGameTest
