// The letter: the split of its text, the timeline from envelope to present,
// clicks that hurry it or close it, the answer buttons of the letters 450 to
// 454, the present its gold cups earn and the present's flight.
#include "DialogTestSupport.h"
#include "game/app/GameTexts.h"
#include "game/dialogs/LetterDialog.h"

namespace DialogTest
{
namespace
{

// Each case runs the split on a letter text and compares both outputs.
TEST(LetterTextTest, TheHeadingIsTheFirstLineWithoutItsCarriageReturn)
{
    struct Case
    {
        const wchar_t* mText;
        const wchar_t* mHeading;
        const wchar_t* mBody;
    } const kCases[] = {
        {L"Dear friend,\r\nCome along.", L"Dear friend,", L"Come along."},
        {L"Dear friend,\nCome along.", L"Dear friend,", L"Come along."}, // no character is lost
        {L"\nOnly a body", L"", L"Only a body"},
        {L"No line feed", L"", L"No line feed"},
        {L"A\nB\nC", L"A", L"B\nC"},
        {L"Heading only\n", L"Heading only", L""},
        {L"", L"", L""},
        {L"\r\n", L"", L""},
    };
    for (const Case& c : kCases)
    {
        // Both outputs start non-empty, so each case proves the split overwrites them, empty
        // results included.
        std::wstring aHeading = L"x", aBody = L"x";
        SplitLetterText(c.mText, aHeading, aBody);
        EXPECT_EQ(aHeading, c.mHeading) << Vorn::Utf16ToUtf8(c.mText);
        EXPECT_EQ(aBody, c.mBody) << Vorn::Utf16ToUtf8(c.mText);
    }
}

// Fixture registering the closed, open and cup pages, the answer button and the gold pictures of
// cups 6 to 8, and loading three texts.
class LetterDialogTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        mClose = Picture("images/interface/letter/letter_close", 560, 440);
        mOpen = Picture("images/interface/letter/letter_open", 560, 440);
        mCupPage = Picture("images/interface/letter/letter_open_cup", 560, 440);
        Picture("images/interface/letter/button", 150, 44);
        for (int n : {6, 7, 8})
            Picture("images/trophy_room/cup_" + std::to_string(n) + "_gold", 100, 130);
        // The escaped \\n inside entry 451 becomes its line break, giving it a heading and a body,
        // while each real line feed ends an entry.
        mApp->GetTexts()->LoadText(
            L"451 Greetings!\\nA diving match.\n102 The trident is yours.\n300 A plain letter.\n");
    }
    // Opens the letter centred, (1024 - 560) / 2 = 232 across and (768 - 440) / 2 = 164 down; an
    // empty present page keeps the plain open page.
    CLetterDialog* Open(int theTextId, const std::string& thePresentPage = "")
    {
        BoardDialogArgs anArgs;
        anArgs.mTextId = theTextId;
        auto* aLetter = new CLetterDialog(mClose, theTextId);
        aLetter->Resize(232, 164, 560, 440);
        aLetter->SetPresent(thePresentPage);
        mApp->AddDialog(DialogId::Letter, aLetter);
        return aLetter;
    }

    MemoryImage* mClose = nullptr;
    MemoryImage* mOpen = nullptr;
    MemoryImage* mCupPage = nullptr;
};

TEST_F(LetterDialogTest, ALetterWithoutButtonsClosesByItselfAtUpdate2000)
{
    // Text 300 has no line feed, so it is all body and the heading stays empty.
    CLetterDialog* aLetter = Open(300);
    EXPECT_FALSE(aLetter->IsZooming()); // no open zoom
    EXPECT_FALSE(aLetter->HasButtons());
    EXPECT_TRUE(aLetter->GetHeading().empty());
    EXPECT_EQ(aLetter->GetBody(), L"A plain letter.");
    // 1999 updates leave it open; the 2000th starts the close, without a sound.
    Steps(aLetter, 1999);
    EXPECT_FALSE(aLetter->IsClosing());
    Steps(aLetter, 1);
    EXPECT_TRUE(aLetter->IsClosing());
    EXPECT_TRUE(mSounds.empty());
    // 81 updates are enough for the close to finish and the dialog to be removed.
    Steps(aLetter, 81);
    EXPECT_EQ(mApp->FindDialog(DialogId::Letter), nullptr);
    EXPECT_TRUE(mLog.empty()); // no present, no flight
}

TEST_F(LetterDialogTest, TheEnvelopeOpensAfterASecondAndAClickJumpsToThePresent)
{
    CLetterDialog* aLetter = Open(300);
    // The open page stays hidden at 100 updates and is fully shown by 140.
    Steps(aLetter, 100);
    EXPECT_EQ(aLetter->GetOpenOpacity(), 0.0f);
    Steps(aLetter, 40);
    EXPECT_EQ(aLetter->GetOpenOpacity(), 1.0f);
    EXPECT_EQ(aLetter->GetClosedOpacity(), 0.0f);
    // A click while the envelope runs jumps the letter time to 6 s, where the closed picture is
    // fully shown again and the present begins.
    aLetter->MouseDown(5, 5, 1);
    EXPECT_FLOAT_EQ(aLetter->GetLetterTime(), 6.0f);
    EXPECT_EQ(aLetter->GetClosedOpacity(), 1.0f);
    EXPECT_FALSE(aLetter->IsClosing());
    Steps(aLetter, 55); // 6.2 s to 6.5 s: the present shrinks to its place
    EXPECT_EQ(aLetter->GetPresentScale(), 1.0f);
    aLetter->MouseDown(5, 5, 1);
    EXPECT_TRUE(aLetter->IsClosing());
    EXPECT_TRUE(mSounds.empty());
}

TEST_F(LetterDialogTest, TheSecondButtonOfLetter451RaisesTheLevelAndGivesItsCupAsAPresent)
{
    CPlayerProfile* aProfile = MakeProfile();
    aProfile->SetLetterTextId(451);
    int aLevel = aProfile->mLevel;
    // Letter 451 carries answer buttons, and the player's letter id is set to match it.
    CLetterDialog* aLetter = Open(451);
    EXPECT_EQ(aLetter->GetHeading(), L"Greetings!");
    EXPECT_EQ(aLetter->GetBody(), L"A diving match.");
    ASSERT_NE(aLetter->GetButton(2), nullptr);
    Steps(aLetter, 1);
    EXPECT_TRUE(aLetter->GetButton(2)->mVisible);
    // Drawn at opacity 0: a click meant to hurry the envelope answers nothing.
    Press(aLetter, 2);
    EXPECT_FALSE(aLetter->IsClosing());
    EXPECT_EQ(aProfile->mLevel, aLevel);
    // 140 updates open the envelope, as in the test above.
    Steps(aLetter, 140);
    // The page ignores clicks once the present has settled: only a button closes it.
    Steps(aLetter, 600);
    aLetter->MouseDown(5, 5, 1);
    EXPECT_FALSE(aLetter->IsClosing());
    Steps(aLetter, 3000);
    EXPECT_FALSE(aLetter->IsClosing()); // no time-out either
    // Only this press acts: the level goes up by one, cup 2 is marked as a present, the letter id
    // is cleared and the buttons hide, with one click sound.
    Press(aLetter, 2);
    EXPECT_TRUE(aLetter->IsClosing());
    EXPECT_EQ(aProfile->mLevel, aLevel + 1);
    EXPECT_EQ(aProfile->GetFlag("cup_cup_2"), "present");
    EXPECT_EQ(aProfile->GetLetterTextId(), -1);
    EXPECT_FALSE(aLetter->GetButton(1)->mVisible);
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_click"), 1);
}

TEST_F(LetterDialogTest, TheFirstButtonOnlyClearsTheLetterAndAPresentNeverReplacesABetterCup)
{
    CPlayerProfile* aProfile = MakeProfile();
    aProfile->SetLetterTextId(451);
    // A silver cup 2 is already held.
    aProfile->AwardCup("cup_2", "silver");
    CLetterDialog* aLetter = Open(451);
    Steps(aLetter, 200);
    Press(aLetter, 1);
    EXPECT_EQ(aProfile->GetLetterTextId(), -1);
    EXPECT_EQ(aProfile->GetFlag("cup_cup_2"), "silver");
    // The letter opens again by its id even after the first answer cleared the profile's letter
    // id.
    CLetterDialog* aSecond = Open(451);
    Steps(aSecond, 200);
    Press(aSecond, 2);
    // The present's answer leaves the silver cup in place.
    EXPECT_EQ(aProfile->GetFlag("cup_cup_2"), "silver");
}

TEST_F(LetterDialogTest, GoldCupsSixAndEightGiveTheTridentLetterAndItsPresentFliesIntoTheStore)
{
    CPlayerProfile* aProfile = MakeProfile();
    // Golds 6 and 8, with 7 only silver, are enough for text 102 instead of 300 and for the cup
    // page.
    aProfile->AwardCup("6", "gold");
    aProfile->AwardCup("7", "silver");
    aProfile->AwardCup("8", "gold");
    CLetterDialog* aLetter = Open(300, "images/interface/letter/letter_open_cup");
    EXPECT_EQ(aLetter->GetOpenImage(), mCupPage);
    EXPECT_EQ(aLetter->GetBody(), L"The trident is yours.");
    EXPECT_EQ(aLetter->GetPresentImage(), mApp->GetImage("images/trophy_room/cup_8_gold"));
    // 700 updates bring the present fully in before the closing click.
    Steps(aLetter, 700);
    EXPECT_EQ(aLetter->GetPresentOpacity(), 1.0f);
    aLetter->MouseDown(5, 5, 1);
    // After the close the present flies to the board: one fly entry, and the board holds its
    // picture.
    Steps(aLetter, 81);
    // The present flies from where it was drawn: the page's centre, 290 down.
    EXPECT_EQ(mLog, (Log{"fly " + std::to_string(232 + 280) + " " + std::to_string(164 + 290)}));
    EXPECT_EQ(mBoard->mFlown, aLetter->GetPresentImage());
}

TEST_F(LetterDialogTest, NoGoldCupOrNoPageLeavesTheLetterAsItIs)
{
    CPlayerProfile* aProfile = MakeProfile();
    // A silver cup 8 alone earns no present, so text 300 stays.
    aProfile->AwardCup("8", "silver");
    CLetterDialog* aLetter = Open(300, "images/interface/letter/letter_open_cup");
    EXPECT_EQ(aLetter->GetPresentImage(), nullptr);
    EXPECT_EQ(aLetter->GetBody(), L"A plain letter.");
    // An unknown page name leaves the plain open page.
    CLetterDialog* aMissing = Open(300, "images/no/such/page");
    EXPECT_EQ(aMissing->GetOpenImage(), mOpen);
    // Id -1 has no text, so heading and body are both empty.
    CLetterDialog* anEmpty = Open(-1);
    EXPECT_TRUE(anEmpty->GetBody().empty());
    EXPECT_TRUE(anEmpty->GetHeading().empty());
}

TEST_F(LetterDialogTest, ButtonsSoundOnEnterOnlyWhileOpenAndTheLetterTakesEveryClick)
{
    CLetterDialog* aLetter = Open(451);
    // The inset covers the whole 1024 by 768 screen, so every click lands on the letter.
    EXPECT_EQ(aLetter->GetInsetRect(), Rect(0, 0, 1024, 768));
    aLetter->ButtonMouseEnter(1);
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_enter"), 1);
    Steps(aLetter, 200);
    Press(aLetter, 1);
    // Once the press has started the close, entering a button plays no second sound.
    aLetter->ButtonMouseEnter(1);
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_enter"), 1);
}

} // namespace
} // namespace DialogTest
