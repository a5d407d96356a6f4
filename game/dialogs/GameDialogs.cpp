// The dialog makers, and the developer switch VORN_DIALOG: the first board
// becomes a preview board over the sample scene that opens the named dialog
// and opens the others by key, so that each can be seen in the running
// program before the store and the levels open them.
#include "game/dialogs/GameDialogs.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/dialogs/CompetitionDialogs.h"
#include "game/dialogs/CreateUserDialog.h"
#include "game/dialogs/DeleteUserDialog.h"
#include "game/dialogs/EndComixDialog.h"
#include "game/dialogs/HelpDialog.h"
#include "game/dialogs/HoStatsDialog.h"
#include "game/dialogs/LetterDialog.h"
#include "game/dialogs/LoseDialog.h"
#include "game/dialogs/LowFpsDialog.h"
#include "game/dialogs/OptionsDialog.h"
#include "game/dialogs/StatsDialog.h"
#include "game/dialogs/TrophyRoomDialog.h"
#include "game/dialogs/UserManagerDialog.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

namespace
{

// The preview board: the sample scene, a dialog by name or key, and the
// letter's present flying to the corner.
class CDialogPreviewBoard : public CBaseBoard
{
public:
    // The true flag goes to CBaseBoard as it stands. The sample objects are loaded before any
    // dialog opens.
    CDialogPreviewBoard(const std::string& theLevelPath, std::string theFirst)
        : CBaseBoard(theLevelPath, true), mFirst(std::move(theFirst))
    {
        LoadObjects("data/levels/samples/scene_objects.xml");
        // The new player dialog is shown as a first run sees it.
        if (mFirst != "new_player")
            PreparePlayer();
    }

    void Update() override
    {
        // The base update runs even without focus, but the preview's own timers and opening stop.
        CBaseBoard::Update();
        if (gAppBase == nullptr || !gAppBase->mHasFocus)
            return;
        // mTime counts only focused time, so the first dialog opens half a second into focused
        // running.
        mTime += gFrameTime;
        // The keys come back to the preview once its dialogs have gone.
        if (gAppBase->CountDialogs() == 0 && !mHasFocus && mWidgetManager != nullptr)
            mWidgetManager->SetFocus(this);
        // Clearing the name after opening makes the first dialog open exactly once.
        if (!mFirst.empty() && mTime > 0.5f)
        {
            Open(mFirst);
            mFirst.clear();
        }
        if (mFly != nullptr)
        {
            mFlyTime += gFrameTime;
            // The flight lasts 1.5 seconds of focused time; after that the image is dropped and
            // nothing more is drawn.
            if (mFlyTime > 1.5f)
                mFly = nullptr;
        }
    }

    void Draw(Graphics* g) override
    {
        CBaseBoard::Draw(g);
        // Order: board, then dimmer, then the flying present on top of both.
        DrawDimmer(g);
        if (mFly == nullptr)
            return;
        // The present flies to the top-left corner and shrinks on the way.
        float t = mFlyTime / 1.5f;
        float x = mFlyX + (60 - mFlyX) * t;
        // The straight path to (60, 60) is lifted by a sine arc that peaks at t 0.5. For example,
        // a start of (500, 400) at t 0.5 gives x 280 and y 230 - 120 = 110 design pixels.
        float y = mFlyY + (60 - mFlyY) * t - 120 * std::sin(t * 3.14159f);
        // The image shrinks from full size to 0.4 of it, times gScale.
        float s = (1 - 0.6f * t) * gScale;
        float w = static_cast<float>(mFly->mWidth) * s;
        float h = static_cast<float>(mFly->mHeight) * s;
        // The image is centred on the path point, with design pixels turned into window pixels.
        g->DrawImageStretched(mFly, static_cast<int>(x * gScale - w / 2), static_cast<int>(y * gScale - h / 2),
                              static_cast<int>(w), static_cast<int>(h));
    }

    void StartItemFly(Image* theImage, float x, float y) override
    {
        // A new flight replaces any running one and restarts the clock. x and y are design pixels.
        mFly = theImage;
        mFlyX = x;
        mFlyY = y;
        mFlyTime = 0;
    }

    void KeyChar(wchar_t theChar) override
    {
        // One lowercase character per dialog name. Only the first character of each key is
        // compared, so the match is case-sensitive and 'O' opens nothing.
        const char* kKeys[][2] = {{"o", "options"},     {"m", "menu_options"}, {"s", "store_options"},
                                  {"h", "help"},        {"p", "help_point"},   {"c", "help_chain"},
                                  {"l", "letter"},      {"b", "letter_buttons"}, {"e", "end_comix"},
                                  {"t", "trophy"},      {"r", "ho_stats"},     {"f", "low_fps"},
                                  {"v", "stats"},       {"x", "lose"},         {"n", "no_moves"},
                                  {"w", "comp_won"},    {"q", "comp_lost"},    {"u", "players"},
                                  {"a", "new_player"},  {"d", "delete_player"}};
        // The loop does not stop at a match, but the keys are unique, so one key opens at most one
        // dialog.
        for (const auto& aKey : kKeys)
            if (theChar == static_cast<wchar_t>(aKey[0][0]))
                Open(aKey[1]);
    }

    void Open(const std::string& theName)
    {
        if (gAppBase == nullptr)
            return;
        // One default set of arguments; only the letter and competition branches fill in fields.
        BoardDialogArgs anArgs;
        if (theName == "options" || theName == "menu_options" || theName == "store_options")
            ShowOptionsDialog(theName == "menu_options", theName == "store_options");
        else if (theName == "help" || theName == "help_point" || theName == "help_chain")
        {
            // help_chain gets its own text id and the show_chain_help marker, which makes
            // CHelpDialog build its chain screen.
            Dialog* aHelp = ShowHelpDialog(theName == "help_chain" ? 1562 : 1560,
                                           theName == "help_chain" ? "show_chain_help" : "");
            // Only help_point aims the bubble. (300, 250) lies in the upper-left quarter, so the
            // arrow is the left-up form.
            if (auto* aPointing = dynamic_cast<CHelpPointing*>(aHelp); aPointing != nullptr && theName == "help_point")
                aPointing->PointAt(300, 250);
        }
        else if (theName == "letter" || theName == "letter_buttons")
        {
            // Two different texts; only the plain letter gets a present picture.
            anArgs.mTextId = theName == "letter" ? 100 : 451;
            Dialog* aLetter = OpenBoardDialog(DialogId::Letter, "images/interface/letter/letter_close", anArgs);
            if (auto* aPresent = dynamic_cast<CLetterPresent*>(aLetter); aPresent != nullptr && theName == "letter")
                aPresent->SetPresent("images/interface/letter/letter_open_cup");
        }
        else if (theName == "end_comix")
            OpenBoardDialog(DialogId::EndComix, "images/end_comix/background", anArgs);
        else if (theName == "ho_stats")
        {
            Dialog* aStats = OpenBoardDialog(DialogId::HoStats,
                                             "images/interface/ho_scene_stats_dialog/hostatsscreen_background", anArgs);
            // The sample figures are set only when the opened dialog is a CHoStatsResult.
            if (auto* aResult = dynamic_cast<CHoStatsResult*>(aStats))
            {
                aResult->SetStatsText(1561, gAppBase->GetImage("images/interface/ho_scene_stats_dialog/stats_picture"));
                aResult->SetResult(125, 350);
            }
        }
        else if (theName == "stats")
        {
            auto* aStats = dynamic_cast<CStatsResult*>(
                OpenBoardDialog(DialogId::LevelStats, "images/interface/stats_screen/statsscreen_background", anArgs));
            // The sample result is applied only when the cast succeeds.
            if (aStats != nullptr)
                aStats->SetResult(75, 120, 30, "gold");
        }
        else if (theName == "lose")
            ShowLoseDialog(10);
        else if (theName == "no_moves")
            OpenBoardDialog(DialogId::NoTurn, "images/interface/help_dialog/helpdialog_back", anArgs);
        else if (theName == "comp_won")
        {
            // mPlayTime is read by the CompetitionStats maker, which passes it to SetPlayTime.
            anArgs.mPlayTime = 130;
            OpenBoardDialog(DialogId::CompetitionStats, "images/interface/comp_stats_screen/comp_stats_screen", anArgs);
        }
        else if (theName == "comp_lost")
            ShowCompetitionLoseDialog(14, "cup_3", "bronze");
        else if (theName == "players")
            gAppBase->ShowUserManagerDialog();
        else if (theName == "new_player")
            gAppBase->ShowCreateUserDialog();
        else if (theName == "delete_player")
            gAppBase->ShowDeleteUserDialog(gAppBase->GetUserManager() != nullptr ? gAppBase->GetUserManager()->GetCurrentName()
                                                                                 : std::wstring());
        else if (theName == "trophy")
            gAppBase->ShowTrophyRoomDialog();
        else if (theName == "low_fps")
            gAppBase->ShowLowFpsDialog();
    }

private:
    // A player of the preview's own with a few cups, so that the trophy
    // room and the letter's present have something to show.
    static void PreparePlayer()
    {
        // Without an application or a user manager the preview keeps whatever player is current.
        CUserManager* aUsers = gAppBase != nullptr ? gAppBase->GetUserManager() : nullptr;
        if (aUsers == nullptr)
            return;
        // Selecting an existing profile makes repeated runs reuse one preview player instead of
        // creating another.
        if (aUsers->HasProfileNamed(L"Preview"))
            aUsers->SelectProfile(L"Preview");
        else
            aUsers->CreateProfile(L"Preview", false);
        CPlayerProfile* aProfile = aUsers->GetCurrentProfile();
        if (aProfile == nullptr)
            return;
        // The cups are awarded on every preview start; how repeated awards add up is left to
        // AwardCup.
        aProfile->AwardCup("cup_1", "gold");
        aProfile->AwardCup("cup_2", "silver");
        aProfile->AwardCup("cup_3", "bronze");
        aProfile->AwardCup("cup_4", "present");
        aProfile->AwardCup("8", "gold");
    }

    std::string mFirst;
    float mTime = 0;
    Image* mFly = nullptr;
    float mFlyX = 0;
    float mFlyY = 0;
    float mFlyTime = 0;
};

} // namespace

void InstallGameDialogs(CGameApp& theApp)
{
    // Application-level makers receive a wide string, which only the delete dialog uses, as the
    // player's name.
    theApp.SetDialogMaker(kDialogTrophyRoom,
                          [](Image* theBackground, const std::wstring&) -> Dialog* {
                              return new CTrophyRoomDialog(theBackground);
                          });
    theApp.SetDialogMaker(kDialogUserManager, [](Image* theBackground, const std::wstring&) -> Dialog* {
        return new CUserManagerDialog(theBackground);
    });
    theApp.SetDialogMaker(kDialogCreateUser, [](Image* theBackground, const std::wstring&) -> Dialog* {
        return new CCreateUserDialog(theBackground);
    });
    theApp.SetDialogMaker(kDialogDeleteUser, [](Image* theBackground, const std::wstring& theName) -> Dialog* {
        return new CDeleteUserDialog(theBackground, theName);
    });
    theApp.SetDialogMaker(kDialogLowFps, [](Image* theBackground, const std::wstring&) -> Dialog* {
        return new CLowFpsDialog(theBackground);
    });
    // Board-level makers are keyed by DialogId and take their settings from BoardDialogArgs.
    CBaseBoard::SetDialogMaker(DialogId::Options, [](Image* theBackground, const BoardDialogArgs& theArgs) -> Dialog* {
        return new COptionsDialog(theBackground, theArgs.mInMenu, theArgs.mExitToMainMenu);
    });
    CBaseBoard::SetDialogMaker(DialogId::Help, [](Image* theBackground, const BoardDialogArgs& theArgs) -> Dialog* {
        return new CHelpDialog(theBackground, theArgs.mTextId, theArgs.mMarker);
    });
    CBaseBoard::SetDialogMaker(DialogId::HoStats, [](Image* theBackground, const BoardDialogArgs&) -> Dialog* {
        return new CHoStatsDialog(theBackground);
    });
    CBaseBoard::SetDialogMaker(DialogId::Letter, [](Image* theBackground, const BoardDialogArgs& theArgs) -> Dialog* {
        return new CLetterDialog(theBackground, theArgs.mTextId);
    });
    CBaseBoard::SetDialogMaker(DialogId::LevelStats, [](Image* theBackground, const BoardDialogArgs& theArgs) -> Dialog* {
        auto* aDialog = new CStatsDialog(theBackground);
        // The fade choice is carried from the arguments into the dialog.
        aDialog->SetFadeOnClose(theArgs.mFadeOnClose);
        return aDialog;
    });
    CBaseBoard::SetDialogMaker(DialogId::Lose, [](Image* theBackground, const BoardDialogArgs& theArgs) -> Dialog* {
        return new CLoseDialog(theBackground, theArgs.mTextId);
    });
    CBaseBoard::SetDialogMaker(DialogId::NoTurn, [](Image* theBackground, const BoardDialogArgs&) -> Dialog* {
        return new CNoTurnDialog(theBackground);
    });
    CBaseBoard::SetDialogMaker(DialogId::CompetitionStats,
                               [](Image* theBackground, const BoardDialogArgs& theArgs) -> Dialog* {
                                   auto* aDialog = new CCompetitionStatsDialog(theBackground);
                                   aDialog->SetPlayTime(theArgs.mPlayTime);
                                   aDialog->SetNextLevel(theArgs.mNextLevel);
                                   aDialog->SetFadeOnClose(theArgs.mFadeOnClose);
                                   return aDialog;
                               });
    CBaseBoard::SetDialogMaker(DialogId::CompetitionLose,
                               [](Image* theBackground, const BoardDialogArgs& theArgs) -> Dialog* {
                                   auto* aDialog = new CCompetitionLoseDialog(theBackground, theArgs.mTextId);
                                   // A cup is set only when a name is given; otherwise the dialog
                                   // stays without one.
                                   if (!theArgs.mCupName.empty())
                                       aDialog->SetCup(theArgs.mCupName, theArgs.mCupKind);
                                   return aDialog;
                               });
    CBaseBoard::SetDialogMaker(DialogId::EndComix, [](Image* theBackground, const BoardDialogArgs&) -> Dialog* {
        return new CEndComixDialog(theBackground);
    });

    // Unset or empty, the switch leaves the normal boards in place.
    const char* aFirst = getenv("VORN_DIALOG");
    if (aFirst == nullptr || *aFirst == '\0')
        return;
    std::string aName = aFirst;
    // The name is captured by value, so every preview board made later starts from the same first
    // dialog.
    auto aMaker = [aName](const std::string& thePath) -> Widget* { return new CDialogPreviewBoard(thePath, aName); };
    // Both the load screen and the main menu makers are replaced, so whichever board comes first
    // becomes the preview.
    theApp.SetBoardMaker(kBoardLoadScreen, aMaker);
    theApp.SetBoardMaker(kBoardMainMenu, aMaker);
}

} // namespace Vorn
