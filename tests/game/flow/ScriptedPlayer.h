#pragma once
// A scripted player for whole runs of the game: called once per update step
// (after CGameApp::UpdateFrame), it looks at the game's state and posts
// simulated input only. This one plays a short path that writes the
// players' file and the settings often: through the opening screens to the
// new-player dialog, two more players made from the player list, a player
// chosen, one deleted, the options (play mode, window mode, volumes) and
// into the store's first-visit tutorial.
#include <string>

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/dialogs/CreateUserDialog.h"
#include "game/dialogs/DeleteUserDialog.h"
#include "game/dialogs/OptionsDialog.h"
#include "game/dialogs/UserManagerDialog.h"
#include "game/store/FrameComicsBoard.h"
#include "game/store/LoadScreen.h"
#include "game/store/MainMenu.h"
#include "game/store/StoreBoard.h"
#include "platform/window/InputSimulation.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

namespace VornTest
{

class ScriptedPlayer
{
public:
    explicit ScriptedPlayer(Vorn::CGameApp& theApp) : mApp(theApp) {}

    // Once per update step, after CGameApp::UpdateFrame.
    void Step()
    {
        if (Done() || mFailed)
            return;
        mSteps++;
        // A stage that makes no progress in 60 s of game time has failed.
        if (++mStageSteps > 6000)
        {
            mFailed = true;
            return;
        }
        if (mWait > 0)
        {
            mWait--;
            return;
        }
        // Every new player is shown the start comics: skipped.
        if (mStage != kOpening && dynamic_cast<Vorn::CFrameComicsBoard*>(mApp.GetCurrentBoard()) != nullptr)
        {
            Opening();
            return;
        }
        switch (mStage)
        {
        case kOpening: Opening(); break;
        case kFirstName: TypeName(L"Ann", kListNew); break;
        case kListNew: FromList(kNewPlayerButton, kSecondName); break;
        case kSecondName: TypeName(L"Bo", kListNewAgain); break;
        case kListNewAgain: FromList(kNewPlayerButton, kThirdName); break;
        case kThirdName: TypeName(L"Cy", kListChoose); break;
        case kListChoose: FromList(kChooseButton, kListDelete); break;
        case kListDelete: FromList(kDeleteButton, kConfirmDelete); break;
        case kConfirmDelete: ConfirmDelete(); break;
        case kChooseAfterDelete: ChooseAfterDelete(); break;
        case kOptions: Options(); break;
        case kStore: Store(); break;
        default: break;
        }
    }
    bool Done() const { return mStage == kDone; }
    bool Failed() const { return mFailed; }
    std::string Stage() const
    {
        static const char* const kNames[] = {"opening", "first name", "list: new", "second name", "list: new again",
                                             "third name", "list: choose", "list: delete", "confirm delete",
                                             "choose after delete", "options", "store", "done"};
        return kNames[mStage];
    }

private:
    enum StageId
    {
        kOpening,
        kFirstName,
        kListNew,
        kSecondName,
        kListNewAgain,
        kThirdName,
        kListChoose,
        kListDelete,
        kConfirmDelete,
        kChooseAfterDelete,
        kOptions,
        kStore,
        kDone,
    };
    // The player list's buttons.
    static constexpr int kChooseButton = 1;
    static constexpr int kNewPlayerButton = 2;
    static constexpr int kDeleteButton = 3;

    void Next(StageId theStage)
    {
        mStage = theStage;
        mStageSteps = 0;
        mPart = 0;
        mWait = 20;
    }

    Vorn::WindowHandle Window() const { return mApp.mMainWindow->GetHandle(); }
    Vorn::Dialog* Find(int theId) const { return mApp.FindDialog(theId); }
    template <typename T> T* Open(int theId) const
    {
        auto* aDialog = dynamic_cast<T*>(Find(theId));
        return aDialog != nullptr && aDialog->IsOpen() ? aDialog : nullptr;
    }
    bool NoDialogs() const { return mApp.mDialogMap.empty(); }

    void ClickAt(int x, int y)
    {
        Vorn::SimulateMouseMove(Window(), x, y);
        Vorn::SimulateMouseButton(Window(), 0, true, x, y);
        Vorn::SimulateMouseButton(Window(), 0, false, x, y);
        mWait = 10;
    }
    void Click(Vorn::Widget* theWidget)
    {
        int x = 0;
        int y = 0;
        theWidget->GetAbsPos(x, y);
        ClickAt(x + theWidget->mWidth / 2, y + theWidget->mHeight / 2);
    }
    void Key(int theKey)
    {
        Vorn::SimulateKey(Window(), theKey, true);
        Vorn::SimulateKey(Window(), theKey, false);
    }

    // Logos and comics are clicked through to the main menu.
    void Opening()
    {
        Vorn::Widget* aBoard = mApp.GetCurrentBoard();
        if (auto* aComics = dynamic_cast<Vorn::CFrameComicsBoard*>(aBoard))
        {
            Vorn::ButtonWidget* aSkip = aComics->GetSkipAllButton();
            if (aSkip != nullptr && aSkip->mVisible && aSkip->mWidgetManager != nullptr)
                Click(aSkip);
            else
                ClickAt(mApp.mWidth / 2, mApp.mHeight / 2);
            mWait = 50;
        }
        else if (dynamic_cast<Vorn::CMainMenu*>(aBoard) != nullptr)
        {
            if (Find(Vorn::kDialogCreateUser) != nullptr)
                Next(kFirstName);
            else if (NoDialogs() && mApp.GetCurrentProfile() != nullptr)
                Next(kListNew); // a player who has played before
        }
        else if (dynamic_cast<Vorn::CLoadScreen*>(aBoard) != nullptr)
        {
            ClickAt(mApp.mWidth / 2, mApp.mHeight / 2);
            mWait = 50;
        }
    }

    // The new-player dialog: the offered name cleared, the name typed, Enter.
    void TypeName(const std::wstring& theName, StageId theNext)
    {
        if (mPart == 0)
        {
            if (Open<Vorn::CCreateUserDialog>(Vorn::kDialogCreateUser) == nullptr)
                return;
            for (int i = 0; i < 10; i++)
                Key(Vorn::VKEY_BACK);
            std::string aUtf8(theName.begin(), theName.end());
            Vorn::SimulateText(Window(), aUtf8);
            Key(Vorn::VKEY_RETURN);
            mPart = 1;
            mWait = 10;
        }
        else if (Find(Vorn::kDialogCreateUser) == nullptr && NoDialogs() && mApp.GetCurrentProfile() != nullptr &&
                 mApp.GetCurrentProfile()->mName == theName)
            Next(theNext);
    }

    // The player list opened from the main menu's player line, then one of
    // its buttons.
    void FromList(int theButton, StageId theNext)
    {
        auto* aMenu = dynamic_cast<Vorn::CMainMenu*>(mApp.GetCurrentBoard());
        if (mPart == 0)
        {
            if (aMenu == nullptr || !NoDialogs() || aMenu->IsRebuildPending() || aMenu->IsPlayerChanged())
                return;
            ClickAt(550, 716);
            mPart = 1;
            mWait = 10;
        }
        else if (mPart == 1)
        {
            auto* aList = Open<Vorn::CUserManagerDialog>(Vorn::kDialogUserManager);
            if (aList == nullptr)
            {
                if (NoDialogs() && mStageSteps > 300)
                    mPart = 0; // the click was lost: click again
                return;
            }
            Click(aList->GetButton(theButton));
            mPart = 2;
        }
        else if (Find(Vorn::kDialogUserManager) == nullptr)
            Next(theNext);
    }

    void ConfirmDelete()
    {
        if (auto* aDelete = Open<Vorn::CDeleteUserDialog>(Vorn::kDialogDeleteUser))
        {
            Click(aDelete->GetButton(1));
            Next(kChooseAfterDelete);
        }
    }

    // The list comes back after a deletion: the first player is chosen.
    void ChooseAfterDelete()
    {
        if (auto* aList = Open<Vorn::CUserManagerDialog>(Vorn::kDialogUserManager))
        {
            Click(aList->GetButton(kChooseButton));
            mPart = 1;
            return;
        }
        if (mPart == 1 && NoDialogs() && mApp.GetCurrentProfile() != nullptr)
            Next(kOptions);
    }

    // The options: relaxed play, the window mode and both volumes changed,
    // then continue.
    void Options()
    {
        auto* aMenu = dynamic_cast<Vorn::CMainMenu*>(mApp.GetCurrentBoard());
        if (mPart == 0)
        {
            if (aMenu == nullptr || !NoDialogs() || aMenu->IsRebuildPending() || aMenu->IsPlayerChanged())
                return;
            Click(aMenu->GetOptionsButton());
            mPart = 1;
            return;
        }
        auto* anOptions = Open<Vorn::COptionsDialog>(2);
        if (mPart == 1 && anOptions != nullptr)
        {
            Click(anOptions->GetBox(Vorn::COptionsDialog::kRelaxBox));
            mPart = 2;
        }
        else if (mPart == 2 && anOptions != nullptr)
        {
            Click(anOptions->GetBox(Vorn::COptionsDialog::kWindowedBox));
            mPart = 3;
        }
        else if (mPart == 3 && anOptions != nullptr)
        {
            // Each slider dragged from its thumb to a third of its track.
            for (int anId : {Vorn::COptionsDialog::kMusicSlider, Vorn::COptionsDialog::kSoundSlider})
            {
                Vorn::Widget* aSlider = anOptions->GetSlider(anId);
                int x = 0;
                int y = 0;
                aSlider->GetAbsPos(x, y);
                Vorn::SimulateMouseButton(Window(), 0, true, x + aSlider->mWidth / 3, y + aSlider->mHeight / 2);
                Vorn::SimulateMouseMove(Window(), x + aSlider->mWidth / 4, y + aSlider->mHeight / 2);
                Vorn::SimulateMouseButton(Window(), 0, false, x + aSlider->mWidth / 4, y + aSlider->mHeight / 2);
            }
            mPart = 4;
            mWait = 10;
        }
        else if (mPart == 4 && anOptions != nullptr)
        {
            Click(anOptions->GetButton(Vorn::COptionsDialog::kContinueButton));
            mPart = 5;
        }
        else if (mPart == 5 && NoDialogs())
            Next(kStore);
    }

    // Play: the store opens with its first-visit tutorial; its first steps
    // are kept in the profile.
    void Store()
    {
        auto* aMenu = dynamic_cast<Vorn::CMainMenu*>(mApp.GetCurrentBoard());
        if (mPart == 0)
        {
            if (aMenu == nullptr || !NoDialogs())
                return;
            Click(aMenu->GetPlayButton());
            mPart = 1;
            return;
        }
        if (dynamic_cast<Vorn::CStoreBoard*>(mApp.GetCurrentBoard()) == nullptr)
            return;
        // A while in the store: the tutorial's opening phrase and its first step.
        if (++mPart > 400)
            Next(kDone);
    }

    Vorn::CGameApp& mApp;
    StageId mStage = kOpening;
    int mPart = 0;
    int mWait = 0;
    int mSteps = 0;
    int mStageSteps = 0;
    bool mFailed = false;
};

} // namespace VornTest
