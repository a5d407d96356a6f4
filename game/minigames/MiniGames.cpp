// The mini-game makers and the developer switch VORN_MINIGAME.
#include "game/minigames/MiniGames.h"

#include <cstdlib>

#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/minigames/ContourGame.h"
#include "game/minigames/MoveFishGame.h"
#include "game/minigames/OxygenGame.h"
#include "game/minigames/TrinketGame.h"
#include "game/minigames/WaterGame.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

namespace
{

// Registers a dialog maker for each of the five mini-game ids on CBaseBoard and maps game names to
// those ids. When VORN_MINIGAME names a known game, InstallMiniGames wraps every registered board
// maker, so the first board made adds a CMiniGameLauncher to the widget manager. The launcher
// waits for a current board that is not leaving and an idle screen fader. It then sets
// need_minigame, opens the game over that board and removes itself. Every game opens with this
// same frame picture path.
const char* const kBackground = "images/interface/mini_game_dialog/mini_game_background";

// Opens the switch's game once, on its first update over a board that is
// not leaving, then leaves the tree.
class CMiniGameLauncher : public Widget
{
public:
    explicit CMiniGameLauncher(std::string theName) : mName(std::move(theName)) {}

    void Update() override
    {
        Widget::Update();
        // mDone stops a second launch on the updates that may come before the deferred delete
        // takes effect.
        if (mDone || gAppBase == nullptr)
            return;
        auto* aBoard = dynamic_cast<CBaseBoard*>(gAppBase->GetCurrentBoard());
        if (aBoard == nullptr || aBoard->IsLeaving() || !CScreenFader::Instance()->IsIdle())
            return;
        mDone = true;
        if (CPlayerProfile* aProfile = gAppBase->GetCurrentProfile())
            aProfile->SetFlag("need_minigame", mName);
        // The board's OpenDialog uses the maker registered in InstallMiniGames for this id.
        OpenMiniGame(*aBoard, MiniGameIdByName(mName));
        if (mParent != nullptr)
            mParent->RemoveWidget(this);
        gAppBase->DeferDelete(this);
    }

private:
    std::string mName;
    bool mDone = false;
};

void WrapBoardMakersForLaunch(CGameApp& theApp, const std::string& theName)
{
    // One flag is shared by every wrapped maker, so only one launcher is ever added, whichever
    // board kind is made first.
    auto aLaunched = std::make_shared<bool>(false);
    // Every kind from kBoardMainMenu up to kNumBoardKinds is checked; only kinds that already have
    // a maker are wrapped.
    for (int aKind = kBoardMainMenu; aKind < kNumBoardKinds; aKind++)
    {
        if (!theApp.HasBoardMaker(aKind))
            continue;
        CGameApp::BoardMaker aMaker = theApp.GetBoardMaker(aKind);
        theApp.SetBoardMaker(aKind, [aMaker, aLaunched, theName](const std::string& thePath) -> Widget* {
            Widget* aBoard = aMaker(thePath);
            // The wrapper stays installed; after the first board it only forwards to the original
            // maker.
            if (!*aLaunched && gAppBase != nullptr && gAppBase->mWidgetManager != nullptr)
            {
                *aLaunched = true;
                gAppBase->mWidgetManager->AddWidget(new CMiniGameLauncher(theName));
            }
            return aBoard;
        });
    }
}

} // namespace

int MiniGameIdByName(const std::string& theName)
{
    if (theName == "move_fishes")
        return MiniGameId::MoveFish;
    if (theName == "water")
        return MiniGameId::Water;
    if (theName == "oxygen_delivering")
        return MiniGameId::Oxygen;
    if (theName == "contours")
        return MiniGameId::Contours;
    if (theName == "trinkets")
        return MiniGameId::Trinkets;
    return -1;
}

Dialog* OpenMiniGame(CBaseBoard& theBoard, int theDialogId)
{
    // Ids outside MoveFish to Trinkets return null without asking the board.
    if (theDialogId < MiniGameId::MoveFish || theDialogId > MiniGameId::Trinkets)
        return nullptr;
    return theBoard.OpenDialog(theDialogId, kBackground);
}

void InstallMiniGames(CGameApp& theApp)
{
    CBaseBoard::SetDialogMaker(MiniGameId::MoveFish, [](Image* theBackground, const BoardDialogArgs&) -> Dialog* {
        return new CMoveFishMiniGamesDialog(theBackground);
    });
    CBaseBoard::SetDialogMaker(MiniGameId::Water, [](Image* theBackground, const BoardDialogArgs&) -> Dialog* {
        return new CWaterMiniGamesDialog(theBackground);
    });
    CBaseBoard::SetDialogMaker(MiniGameId::Oxygen, [](Image* theBackground, const BoardDialogArgs&) -> Dialog* {
        return new COxygenDeliveringGame(theBackground);
    });
    CBaseBoard::SetDialogMaker(MiniGameId::Contours, [](Image* theBackground, const BoardDialogArgs&) -> Dialog* {
        return new CContourMiniGameDialog(theBackground);
    });
    CBaseBoard::SetDialogMaker(MiniGameId::Trinkets, [](Image* theBackground, const BoardDialogArgs&) -> Dialog* {
        return new CTrinketMiniGameDialog(theBackground);
    });

    const char* aName = getenv("VORN_MINIGAME");
    // An unset variable or an unknown name changes nothing; the board makers are wrapped only for
    // names that MiniGameIdByName knows.
    if (aName != nullptr && MiniGameIdByName(aName) >= 0)
        WrapBoardMakersForLaunch(theApp, aName);
}

} // namespace Vorn
