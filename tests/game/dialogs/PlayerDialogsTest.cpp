// The three player dialogs against a real user manager and its
// "profiles.xml": the list (order, selection, scrolling, the dialogs its
// close leads to), the new player dialog (the name field's limits and
// characters, a taken or empty name, the modes, Enter, the back button of
// the first run, its zoom with the window inactive) and the delete player
// dialog (who becomes current, the list reopened or not).
#include "DialogTestSupport.h"
#include "framework/widgets/ListWidget.h"
#include "game/dialogs/CreateUserDialog.h"
#include "game/dialogs/DeleteUserDialog.h"
#include "game/dialogs/PlayerWidgets.h"
#include "game/dialogs/UserManagerDialog.h"

namespace DialogTest
{
namespace
{

// Update steps of the 0.5 s zoom: 0.01 added fifty times stays just below
// 0.5 in float, so the buttons appear on the 51st.
constexpr int kZoomSteps = 51;

// Fixture registering every picture of the three dialogs, loading text 8 as the default name with
// texts 11 and 12, and resetting the name field's characters.
class PlayerDialogsTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Picture("images/interface/user_manager_dialog/change_player", 310, 370);
        Picture("images/interface/user_manager_dialog/button_new_player", 200, 38);
        Picture("images/interface/user_manager_dialog/slider", 22, 30);
        Picture("images/interface/create_user_dialog/new_player", 380, 410);
        Picture("images/interface/create_user_dialog/button_ok", 140, 44);
        Picture("images/interface/create_user_dialog/button_big", 300, 90);
        Picture("images/interface/delete_player_dialog/delete_player", 400, 205);
        Picture("images/interface/delete_player_dialog/button_yes", 140, 44);
        mApp->GetTexts()->LoadText(L"8 Diver\n11 Type your name:\n12 That name is taken!\n");
        // The accepted characters are reset through the class, not a field, so they are shared;
        // resetting here and in TearDown keeps one test's text -2 from reaching the next.
        CEditWidget::ResetAllowedCharacters();
    }
    void TearDown() override
    {
        CEditWidget::ResetAllowedCharacters();
        DialogFixture::TearDown();
    }

    template <class T>
    T* Find(int theId)
    {
        // Null when no dialog has that id or it is of another type.
        return dynamic_cast<T*>(mApp->FindDialog(theId));
    }
    CUserManagerDialog* OpenList()
    {
        mApp->ShowUserManagerDialog();
        return Find<CUserManagerDialog>(kDialogUserManager);
    }
    CCreateUserDialog* OpenCreate()
    {
        mApp->ShowCreateUserDialog();
        return Find<CCreateUserDialog>(kDialogCreateUser);
    }
    std::vector<std::wstring> Lines(CUserManagerDialog* theList)
    {
        std::vector<std::wstring> aLines;
        // Reads the list's lines top to bottom, in the order shown.
        for (int i = 0; i < theList->GetList()->GetLineCount(); i++)
            aLines.push_back(theList->GetList()->GetStringAt(i));
        return aLines;
    }
    // Types theText into the field as the keyboard would.
    static void Type(CCreateUserDialog* theDialog, const std::wstring& theText)
    {
        // Each character goes through KeyChar, so the field's filter and length limit apply as
        // they would to typing.
        for (wchar_t c : theText)
            theDialog->GetNameField()->KeyChar(c);
    }
    static void Backspace(CCreateUserDialog* theDialog, int theCount)
    {
        // Key code 8 is backspace, removing one character a press.
        for (int i = 0; i < theCount; i++)
            theDialog->GetNameField()->KeyDown(8);
    }
};

// --- the player list ------------------------------------------------------------------

TEST_F(PlayerDialogsTest, TheListShowsTheNamesSortedWithTheCurrentOneSelected)
{
    // Made out of order; the list shows them sorted.
    MakeProfiles({L"Zoe", L"Ann", L"Mia", L"Bob"});
    mApp->GetUserManager()->SelectProfile(L"Mia");
    CUserManagerDialog* aList = OpenList();
    ASSERT_NE(aList, nullptr);
    EXPECT_EQ(Lines(aList), (std::vector<std::wstring>{L"Ann", L"Bob", L"Mia", L"Zoe"}));
    // Mia is third once sorted, so the current player's line is index 2.
    EXPECT_EQ(aList->GetList()->mSelectIdx, 2);
    // Centred: 512 - 155 = 357 across and 384 - 185 = 199 down.
    EXPECT_EQ(aList->mX, 1024 / 2 - 310 / 2);
    EXPECT_EQ(aList->mY, 768 / 2 - 370 / 2);
}

TEST_F(PlayerDialogsTest, TheScrollbarStartsFourLinesAboveTheCurrentPlayer)
{
    // Fifteen players, pa to po.
    std::vector<std::wstring> aNames;
    for (wchar_t c = L'a'; c < L'a' + 15; c++)
        aNames.push_back(std::wstring(L"p") + c);
    MakeProfiles(aNames);
    struct
    {
        const wchar_t* mCurrent;
        double mValue;
    } const kCases[] = {{L"pk", 6}, {L"pc", 0}, {L"pa", 0}};
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(testing::Message() << aCase.mValue);
        mApp->GetUserManager()->SelectProfile(aCase.mCurrent);
        CUserManagerDialog* aList = OpenList();
        EXPECT_EQ(aList->GetScrollbar()->mValue, aCase.mValue);
        EXPECT_EQ(aList->GetList()->mPosition, aCase.mValue);
        // The thumb alone, its picture's height long, runs the bar's whole
        // height: the arrows keep an empty rectangle.
        EXPECT_EQ(aList->GetScrollbar()->GetThumbSize(), 30);
        // A 144-pixel track holds the 30-pixel thumb, the slider picture's height.
        EXPECT_EQ(aList->GetScrollbar()->GetTrackSize(), 144);
        // The thumb leaves the top only when the list opens scrolled.
        EXPECT_EQ(aList->GetScrollbar()->GetThumbPosition() > 0, aCase.mValue > 0);
    }
}

// A hundred players: every name is listed, the list opens scrolled to the
// current one, the thumb and the wheel scroll it to its end, and a click
// on the last line there chooses that player.
TEST_F(PlayerDialogsTest, AHundredPlayersAreListedAndScrolledToTheEnd)
{
    std::vector<std::wstring> aNames;
    // Built from p99 down to p00, with a leading zero under ten, so the sorted list runs p00 to
    // p99 and each index equals its number.
    for (int i = 99; i >= 0; i--)
        aNames.push_back(L"p" + std::wstring(i < 10 ? L"0" : L"") + std::to_wstring(i));
    MakeProfiles(aNames);
    ASSERT_EQ(ReloadProfiles()->GetProfileCount(), 100);
    mApp->GetUserManager()->SelectProfile(L"p50");
    CUserManagerDialog* aList = OpenList();
    ASSERT_NE(aList, nullptr);
    Steps(aList, kZoomSteps);
    ListWidget* aLines = aList->GetList();
    ScrollbarWidget* aBar = aList->GetScrollbar();
    // Lines 20 pixels high (this fixture loads no font): seven to a page.
    aLines->mItemHeight = 20;
    // Resizing again lays the list out anew, so the new line height reaches the page size.
    aList->Resize(aList->mX, aList->mY, aList->mWidth, aList->mHeight);
    ASSERT_EQ(aLines->GetLineCount(), 100);
    EXPECT_EQ(aLines->GetStringAt(0), L"p00");
    EXPECT_EQ(aLines->GetStringAt(99), L"p99");
    EXPECT_EQ(aLines->mSelectIdx, 50);
    // p50 is index 50, so the list opens at 50 - 4 = 46.
    EXPECT_EQ(aBar->mValue, 46);
    EXPECT_EQ(aLines->mPosition, 46);
    const double aPage = aLines->mPageSize;
    ASSERT_EQ(aPage, 7);
    // The bar's maximum is the line count, 100, and its value stops a page short of it.
    EXPECT_EQ(aBar->mMaxValue, 100);

    aLines->MouseWheel(-1); // five lines down
    // One wheel notch down moves the top from 46 to 51.
    EXPECT_EQ(aLines->mPosition, 51);
    // The thumb dragged past the end stops with the last line at the bottom.
    aBar->SetValue(1000);
    // 1000 is cut to 100 - 7 = 93, the last top position that keeps the page full.
    EXPECT_EQ(aBar->mValue, 100 - aPage);
    EXPECT_EQ(aLines->mPosition, 100 - aPage);
    EXPECT_EQ(aBar->GetThumbPosition(), aBar->GetTrackSize() - aBar->GetThumbSize());

    const int aLastRow = 4 + 6 * 20 + 10;
    // The pointer is moved over the row first, as it would be before a real click.
    aLines->MouseMove(10, aLastRow);
    aLines->MouseButtonDown(10, aLastRow, 1, 1);
    EXPECT_EQ(aLines->mSelectIdx, 99);
    // Button 1 makes the selected line the current player.
    Press(aList, 1);
    EXPECT_EQ(mApp->GetUserManager()->GetCurrentName(), L"p99");
}

TEST_F(PlayerDialogsTest, AClickSelectsALineAndChooseMakesItCurrentWithoutOpeningAnything)
{
    MakeProfiles({L"Ann", L"Bob", L"Cid"});
    CUserManagerDialog* aList = OpenList();
    // One update short of the zoom the buttons and the list are still hidden; the next update
    // shows them.
    Steps(aList, kZoomSteps - 1);
    EXPECT_FALSE(aList->GetButton(1)->mVisible);
    EXPECT_FALSE(aList->GetList()->mVisible);
    Steps(aList, 1);
    EXPECT_TRUE(aList->GetButton(1)->mVisible);
    EXPECT_TRUE(aList->GetScrollbar()->mVisible);
    // The click count of 2 is ignored, so the selection stays where it was.
    aList->ListClicked(1, 0, 2); // a double click does nothing
    EXPECT_EQ(aList->GetList()->mSelectIdx, 2);
    // A single click on row 1 selects Bob.
    aList->ListClicked(1, 1, 1);
    Press(aList, 1);
    EXPECT_EQ(mApp->GetUserManager()->GetCurrentName(), L"Bob");
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_click"), 1);
    Steps(aList, kZoomSteps);
    // Choosing closes the list and opens no other dialog.
    EXPECT_EQ(mApp->CountDialogs(), 0);
}

TEST_F(PlayerDialogsTest, NewAndDeleteCloseTheListFirstAndOpenTheirDialogAfterTheZoom)
{
    MakeProfiles({L"Ann", L"Bob"});
    CUserManagerDialog* aList = OpenList();
    Steps(aList, kZoomSteps);
    // Button 2, new player, first closes the list.
    Press(aList, 2);
    // The create dialog appears only on the update that ends the close zoom, when the list is
    // already gone.
    Steps(aList, kZoomSteps - 1);
    EXPECT_EQ(mApp->FindDialog(kDialogCreateUser), nullptr);
    Steps(aList, 1);
    EXPECT_EQ(mApp->FindDialog(kDialogUserManager), nullptr);
    EXPECT_NE(Find<CCreateUserDialog>(kDialogCreateUser), nullptr);

    aList = OpenList();
    Steps(aList, kZoomSteps);
    // Ann is selected before button 3, delete.
    aList->ListClicked(1, 0, 1);
    Press(aList, 3);
    // The delete waits as a pending action until the list has closed, then opens for the selected
    // name.
    EXPECT_EQ(aList->GetPendingAction(), "delete_user");
    Steps(aList, kZoomSteps);
    auto* aDelete = Find<CDeleteUserDialog>(kDialogDeleteUser);
    ASSERT_NE(aDelete, nullptr);
    EXPECT_EQ(aDelete->GetPlayerName(), L"Ann");
}

TEST_F(PlayerDialogsTest, WithNoPlayersDeleteOnlyClosesAndTheZoomWaitsForTheWindow)
{
    MakeProfiles({});
    CUserManagerDialog* aList = OpenList();
    EXPECT_EQ(aList->GetList()->GetLineCount(), 0);
    // Without focus the open zoom stands still: after 200 updates the buttons are still hidden.
    mApp->mHasFocus = false;
    Steps(aList, 200);
    EXPECT_FALSE(aList->GetButton(3)->mVisible);
    mApp->mHasFocus = true;
    Steps(aList, kZoomSteps);
    // With no line to delete, button 3 sets no pending action and only closes.
    Press(aList, 3);
    EXPECT_EQ(aList->GetPendingAction(), "");
    Steps(aList, kZoomSteps);
    EXPECT_EQ(mApp->CountDialogs(), 0);
}

// --- the name field ------------------------------------------------------------------

TEST_F(PlayerDialogsTest, TheNameFieldTakesTheCharactersOfText2OrElseOnlyLatinLettersAndUnderscore)
{
    // A field on its own is enough to test the accepted characters.
    CEditWidget aField(1, nullptr);
    // Each case gives a character and whether it is accepted without text -2 and with it.
    struct
    {
        wchar_t mChar;
        bool mWithoutText;
        bool mWithText;
    } const kCases[] = {{L'a', true, true},      {L'Z', true, true},  {L'_', true, true},   {L'7', false, true},
                        {L' ', false, false},    {L'-', false, false}, {0x0416, false, true}, {0x00E9, false, false},
                        {L'q', true, false}};
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(static_cast<int>(aCase.mChar));
        EXPECT_EQ(aField.IsWordChar(aCase.mChar), aCase.mWithoutText);
    }
    // Text -2 lists the accepted characters: lower case only up to p, all upper case, one Cyrillic
    // letter, the underscore and the digits.
    mApp->GetTexts()->LoadText(L"-2 abcdefghijklmnopABCDEFGHIJKLMNOPQRSTUVWXYZ\u0416_0123456789\n");
    // The loaded text takes effect only after the reset, which rebuilds the accepted set from it.
    CEditWidget::ResetAllowedCharacters();
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(static_cast<int>(aCase.mChar));
        EXPECT_EQ(aField.IsWordChar(aCase.mChar), aCase.mWithText);
    }
}

TEST_F(PlayerDialogsTest, ANinthLetterLeavesEightAndOnlyAcceptedCharactersAreTyped)
{
    MakeProfiles({L"Ann"});
    CCreateUserDialog* aDialog = OpenCreate();
    // The field opens with text 8, the default name.
    EXPECT_EQ(aDialog->GetNameField()->mString, L"Diver");
    Backspace(aDialog, 5);
    Type(aDialog, L"Ab c-d_efgh");
    // Space and dash are dropped, and of the nine accepted characters only eight fit, so the final
    // h is lost.
    EXPECT_EQ(aDialog->GetNameField()->mString, L"Abcd_efg");
}

TEST_F(PlayerDialogsTest, ATakenOrEmptyNameDisablesOkAndATakenOneChangesTheTitle)
{
    MakeProfiles({L"Diver", L"Ann"});
    CCreateUserDialog* aDialog = OpenCreate();
    DialogButton* anOk = aDialog->GetButton(CCreateUserDialog::kOk);
    EXPECT_TRUE(aDialog->IsNameTaken()); // the default name already belongs to a player
    EXPECT_TRUE(anOk->mDisabled);
    Backspace(aDialog, 5);
    EXPECT_FALSE(aDialog->IsNameTaken());
    // An empty name is not taken but still disables OK.
    EXPECT_TRUE(anOk->mDisabled);
    // "An" is free, "Ann" belongs to a player, "Anna" is free again, and OK follows each step.
    Type(aDialog, L"An");
    EXPECT_FALSE(anOk->mDisabled);
    Type(aDialog, L"n");
    EXPECT_TRUE(aDialog->IsNameTaken());
    EXPECT_TRUE(anOk->mDisabled);
    Type(aDialog, L"a");
    EXPECT_FALSE(aDialog->IsNameTaken());
    EXPECT_FALSE(anOk->mDisabled);
}

TEST_F(PlayerDialogsTest, OkMakesATimedPlayerUnlessRelaxedWasChosenAndSavesIt)
{
    struct
    {
        std::vector<int> mClicks;
        bool mTimed;
    } const kCases[] = {{{}, true}, {{CCreateUserDialog::kRelaxed}, false},
                        {{CCreateUserDialog::kRelaxed, CCreateUserDialog::kTimed}, true}};
    // No mode click leaves the player timed, relaxed makes it untimed, and relaxed then timed
    // returns it to timed.
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mClicks.size());
        // Each case makes the profiles anew, so it starts with Ann alone and the name Diver free.
        MakeProfiles({L"Ann"});
        CCreateUserDialog* aDialog = OpenCreate();
        Steps(aDialog, kZoomSteps);
        for (int anId : aCase.mClicks)
        {
            Press(aDialog, anId);
            EXPECT_FALSE(aDialog->GetButton(anId)->mMouseVisible); // the chosen mode is lit and not clickable
        }
        Press(aDialog, CCreateUserDialog::kOk);
        ASSERT_EQ(mApp->GetUserManager()->GetCurrentName(), L"Diver");
        EXPECT_EQ(mApp->GetCurrentProfile()->mTimedMode, aCase.mTimed);
        EXPECT_TRUE(aDialog->IsClosing());
        Steps(aDialog, kZoomSteps);
        EXPECT_EQ(mApp->CountDialogs(), 0);
        // Saved at once.
        ReloadProfiles();
        EXPECT_EQ(mApp->GetUserManager()->GetCurrentName(), L"Diver");
        EXPECT_EQ(mApp->GetCurrentProfile()->mTimedMode, aCase.mTimed);
    }
}

TEST_F(PlayerDialogsTest, EnterPressesOkOnlyWhileOpenAndEnabled)
{
    MakeProfiles({L"Ann"});
    CCreateUserDialog* aDialog = OpenCreate();
    aDialog->GetNameField()->KeyDown(13); // during the open zoom
    EXPECT_EQ(mApp->GetUserManager()->GetProfileCount(), 1);
    Steps(aDialog, kZoomSteps);
    Backspace(aDialog, 5);
    aDialog->GetNameField()->KeyDown(13); // empty name
    EXPECT_EQ(mApp->GetUserManager()->GetProfileCount(), 1);
    Type(aDialog, L"Kai");
    aDialog->GetNameField()->KeyDown(13);
    // With a name and the zoom over, Enter presses OK and a second player is made.
    EXPECT_EQ(mApp->GetUserManager()->GetProfileCount(), 2);
    aDialog->GetNameField()->KeyDown(13); // during the close zoom: no second press
    Steps(aDialog, 10);
    aDialog->GetNameField()->KeyDown(13);
    EXPECT_EQ(mApp->GetUserManager()->GetProfileCount(), 2);
    // One click sound in all: only the press that made Kai played one.
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_click"), 1);
}

TEST_F(PlayerDialogsTest, TheFirstPlayerCannotGoBackAndTheZoomRunsWithTheWindowInactive)
{
    MakeProfiles({});
    CCreateUserDialog* aDialog = OpenCreate();
    // With no players yet there is nothing to go back to, so back is disabled.
    EXPECT_TRUE(aDialog->GetButton(CCreateUserDialog::kBack)->mDisabled);
    // 384 - 205 + 100 = 279: centred on the 410-high picture, then 100 lower.
    EXPECT_EQ(aDialog->mY, static_cast<int>(768 / 2 - 410 / 2.0f + 100));
    mApp->mHasFocus = false;
    // Unlike the list's, this zoom runs without focus, and the controls show after 51 updates.
    Steps(aDialog, kZoomSteps);
    EXPECT_TRUE(aDialog->GetButton(CCreateUserDialog::kOk)->mVisible);
    EXPECT_TRUE(aDialog->GetNameField()->mVisible);

    MakeProfiles({L"Ann"});
    aDialog = OpenCreate();
    EXPECT_FALSE(aDialog->GetButton(CCreateUserDialog::kBack)->mDisabled);
    Steps(aDialog, kZoomSteps);
    // With a player present back works: it closes without making a player.
    Press(aDialog, CCreateUserDialog::kBack);
    Steps(aDialog, kZoomSteps);
    EXPECT_EQ(mApp->GetUserManager()->GetProfileCount(), 1);
    EXPECT_EQ(mApp->CountDialogs(), 0);
}

TEST_F(PlayerDialogsTest, TheFieldKeepsTheFocusAndANewPlayerShowsInAnOpenList)
{
    MakeProfiles({L"Ann"});
    CUserManagerDialog* aList = OpenList();
    CCreateUserDialog* aDialog = OpenCreate();
    // The list takes the focus from the field.
    mApp->mWidgetManager->SetFocus(aList);
    Steps(aDialog, 1);
    // One update of the create dialog hands the focus back to its name field.
    EXPECT_TRUE(aDialog->GetNameField()->mHasFocus);
    Steps(aDialog, kZoomSteps);
    Press(aDialog, CCreateUserDialog::kOk);
    // OK adds the new name to the open list at once and selects it, index 1 after Ann.
    EXPECT_EQ(Lines(aList), (std::vector<std::wstring>{L"Ann", L"Diver"}));
    EXPECT_EQ(aList->GetList()->mSelectIdx, 1);
}

TEST_F(PlayerDialogsTest, ACyrillicNameIsTypedAndRoundTripsThroughTheProfilesFile)
{
    // Text -2 here accepts three Cyrillic capitals and their small letters besides abc and the
    // underscore.
    mApp->GetTexts()->LoadText(L"-2 abc\u0410\u0411\u0412\u0430\u0431\u0432_\n");
    CEditWidget::ResetAllowedCharacters();
    MakeProfiles({L"Ann"});
    CCreateUserDialog* aDialog = OpenCreate();
    Steps(aDialog, kZoomSteps);
    Backspace(aDialog, 5);
    // The backspaces clear Diver; the name mixes three Cyrillic letters and a Latin a.
    Type(aDialog, L"\u0410\u0431\u0432a");
    Press(aDialog, CCreateUserDialog::kOk);
    ReloadProfiles();
    // The name survives the save and the reload of the profiles file.
    EXPECT_TRUE(mApp->GetUserManager()->HasProfileNamed(L"\u0410\u0431\u0432a"));
}

// --- deleting ---------------------------------------------------------------------------

TEST_F(PlayerDialogsTest, DeletingTheCurrentOfThreeMakesTheFirstCurrentAndReopensTheList)
{
    MakeProfiles({L"Ann", L"Bob", L"Cid"});
    mApp->GetUserManager()->SelectProfile(L"Bob");
    mApp->ShowDeleteUserDialog(L"Bob");
    auto* aDelete = Find<CDeleteUserDialog>(kDialogDeleteUser);
    ASSERT_NE(aDelete, nullptr);
    // 384 - 102.5 + 100 = 381.5, cut to 381.
    EXPECT_EQ(aDelete->mY, static_cast<int>(768 / 2 - 205 / 2.0f + 100));
    mApp->mHasFocus = false; // the zooms run on
    Steps(aDelete, kZoomSteps);
    Press(aDelete, 1);
    // Bob was current, so the first remaining player, Ann, becomes current right at the press.
    EXPECT_EQ(mApp->GetUserManager()->GetCurrentName(), L"Ann");
    // The list reopens only on the update that ends the close zoom.
    Steps(aDelete, kZoomSteps - 1);
    EXPECT_EQ(mApp->FindDialog(kDialogUserManager), nullptr);
    Steps(aDelete, 1);
    CUserManagerDialog* aList = Find<CUserManagerDialog>(kDialogUserManager);
    ASSERT_NE(aList, nullptr);
    // The reopened list shows the two remaining players with Ann selected, and the file no longer
    // holds Bob.
    EXPECT_EQ(Lines(aList), (std::vector<std::wstring>{L"Ann", L"Cid"}));
    EXPECT_EQ(aList->GetList()->mSelectIdx, 0);
    EXPECT_FALSE(ReloadProfiles()->HasProfileNamed(L"Bob"));
}

TEST_F(PlayerDialogsTest, DeletingTheOnlyPlayerOpensNothingAndNoReopensTheListUnchanged)
{
    MakeProfiles({L"Ann"});
    mApp->ShowDeleteUserDialog(L"Ann");
    auto* aDelete = Find<CDeleteUserDialog>(kDialogDeleteUser);
    Steps(aDelete, kZoomSteps);
    Press(aDelete, 1);
    Steps(aDelete, kZoomSteps);
    // Deleting the only player leaves no current profile and opens no list.
    EXPECT_EQ(mApp->GetUserManager()->GetProfileCount(), 0);
    EXPECT_EQ(mApp->GetCurrentProfile(), nullptr);
    EXPECT_EQ(mApp->CountDialogs(), 0);

    MakeProfiles({L"Ann", L"Bob"});
    mApp->ShowDeleteUserDialog(L"Ann");
    aDelete = Find<CDeleteUserDialog>(kDialogDeleteUser);
    Steps(aDelete, kZoomSteps);
    // Button 2, no, deletes nothing, and the list comes back after the zoom.
    Press(aDelete, 2);
    Steps(aDelete, kZoomSteps);
    EXPECT_EQ(mApp->GetUserManager()->GetProfileCount(), 2);
    EXPECT_NE(mApp->FindDialog(kDialogUserManager), nullptr);
}

} // namespace
} // namespace DialogTest
