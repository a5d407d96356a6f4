// The help bubble: where its arrow forms go, the swap tutorial's cell
// clicks, the notices to the board, and the chain screen.
#include "DialogTestSupport.h"
#include "game/dialogs/HelpDialog.h"
#include "game/scene/DrawableObject.h"

namespace DialogTest
{
namespace
{

class HelpDialogTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Picture("images/interface/help_dialog/helpdialog_back", 478, 290);
        for (const char* aName : {"help_left_up", "help_left_down", "help_right_up", "help_right_down"})
            Picture(std::string("images/interface/help_dialog/") + aName, 300, 200);
        Picture("images/interface/help_dialog/cont_button", 150, 46);
        Picture("images/interface/help_dialog/cont_button_disabled", 150, 46);
    }
    CHelpDialog* Open(const std::string& theMarker)
    {
        return dynamic_cast<CHelpDialog*>(mBoard->ShowHelpDialog(5, theMarker));
    }
};

TEST_F(HelpDialogTest, ArrowBubblesGoByTheQuarterOfTheirTarget)
{
    struct Case
    {
        float px, py;
        bool isCell;
        int x, y;
        const char* mImage;
    } const kCases[] = {
        {600, 500, false, 300, 307, "help_right_down"},
        {600, 500, true, 263, 270, "help_right_down"}, // 37 further off on both axes
        {512, 384, false, 512, 384, "help_left_up"},   // the middle counts as left and up
        {512, 384, true, 549, 421, "help_left_up"},
        {100, 600, false, 100, 407, "help_left_down"},
        {900, 100, false, 600, 100, "help_right_up"},
        {900, 100, true, 563, 137, "help_right_up"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py << (c.isCell ? " cell" : ""));
        CHelpDialog* aHelp = Open("");
        ASSERT_NE(aHelp, nullptr);
        if (c.isCell)
            aHelp->PointAtCell(c.px, c.py);
        else
            aHelp->PointAt(c.px, c.py);
        EXPECT_TRUE(aHelp->IsPointing());
        EXPECT_EQ(aHelp->mX, c.x);
        EXPECT_EQ(aHelp->mY, c.y);
        EXPECT_EQ(aHelp->mWidth, 300);
        EXPECT_EQ(aHelp->mComponentImage, mApp->GetImage(std::string("images/interface/help_dialog/") + c.mImage));
        // The button follows: centred 2 pixels right, 70 above the bottom.
        EXPECT_EQ(aHelp->GetButton(1)->mX, c.x + 150 - 75 + 2);
        EXPECT_EQ(aHelp->GetButton(1)->mY, c.y + 200 - 70);
    }
}

TEST_F(HelpDialogTest, TheSwapTutorialTakesOnlyAClickInsideThePointedCellEdgesIncluded)
{
    CHelpDialog* aHelp = Open("start_swap_help_1");
    aHelp->PointAtCell(300, 300);
    EXPECT_TRUE(aHelp->GetButton(1)->mDisabled);
    EXPECT_EQ(aHelp->GetInsetRect(), Rect(0, 0, 1024, 768)); // clicks anywhere reach it
    // During the open zoom even the cell is ignored.
    aHelp->MouseDown(300 - aHelp->mX, 300 - aHelp->mY, 1);
    EXPECT_FALSE(aHelp->IsClosing());
    Steps(aHelp, 81);
    EXPECT_TRUE(aHelp->GetButton(1)->mVisible);
    for (auto [x, y] : {std::pair{262, 300}, std::pair{300, 338}, std::pair{500, 500}})
    {
        aHelp->MouseDown(x - aHelp->mX, y - aHelp->mY, 1);
        EXPECT_FALSE(aHelp->IsClosing()) << x << "," << y;
    }
    EXPECT_TRUE(mLog.empty());
    aHelp->MouseDown(337 - aHelp->mX, 263 - aHelp->mY, 1); // the corner of the square
    EXPECT_TRUE(aHelp->IsClosing());
    EXPECT_EQ(mLog, (Log{"continue start_swap_help_1"}));
    EXPECT_EQ(CountSounds("sounds/game_sounds/button_click"), 1);
    Steps(aHelp, 81);
    EXPECT_EQ(mLog, (Log{"continue start_swap_help_1", "closed start_swap_help_1"}));
}

TEST_F(HelpDialogTest, OtherMarkersKeepTheOrdinaryHitRectAndAnEmptyMarkerTellsTheBoardNothing)
{
    CHelpDialog* aHelp = Open("");
    aHelp->PointAtCell(300, 300);
    EXPECT_NE(aHelp->GetInsetRect(), Rect(0, 0, 1024, 768));
    Steps(aHelp, 81);
    aHelp->MouseDown(300 - aHelp->mX, 300 - aHelp->mY, 1);
    EXPECT_FALSE(aHelp->IsClosing());
    Press(aHelp, 1);
    Steps(aHelp, 81);
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(mApp->FindDialog(DialogId::Help), nullptr);
}

TEST_F(HelpDialogTest, AMarkerIsToldAtThePressAndAgainAtTheClose)
{
    CHelpDialog* aHelp = Open("need_start_swap_help");
    Steps(aHelp, 81);
    EXPECT_FALSE(aHelp->GetButton(1)->mDisabled);
    Press(aHelp, 1);
    EXPECT_EQ(mLog, (Log{"continue need_start_swap_help"}));
    Steps(aHelp, 80);
    EXPECT_EQ(mLog.size(), 1u);
    Steps(aHelp, 1);
    EXPECT_EQ(mLog, (Log{"continue need_start_swap_help", "closed need_start_swap_help"}));
}

TEST_F(HelpDialogTest, TheChainHelpShowsItsAnimatedScreenBesideTheBubbleCorner)
{
    auto* aSheet = Picture("images/interface/help_dialog/screen_chain", 560, 180);
    aSheet->mNumCols = 4;
    aSheet->mNumRows = 2;
    aSheet->mFrameDelay = 0.1f;
    CHelpDialog* aHelp = Open("show_chain_help");
    CDrawableObject* aScreen = aHelp->GetChainScreen();
    ASSERT_NE(aScreen, nullptr);
    Vector2 aTopLeft = aScreen->GetTopLeft();
    EXPECT_FLOAT_EQ(aTopLeft.x, aHelp->mX + 82.0f);
    EXPECT_FLOAT_EQ(aTopLeft.y, aHelp->mY + 59.0f);
    Steps(aHelp, 81 + 25);
    EXPECT_GT(aScreen->GetCurrentCel(), 0.0f);
    EXPECT_EQ(Open("start_swap_help_2")->GetChainScreen(), nullptr);
}

TEST_F(HelpDialogTest, AMissingTextGivesAnEmptyBubbleAndTheTextBlockIsCentredWithoutAFont)
{
    CHelpDialog* aHelp = Open("");
    EXPECT_TRUE(aHelp->GetText().empty());
    EXPECT_EQ(aHelp->GetTextY(), 290 / 2);
}

// The arrow pictures of the game: the plain bubble with a 44-pixel tail
// beside it, toward the target. The button and the text stay on the
// bubble, never on the tail's side of it.
TEST_F(HelpDialogTest, InEveryPointingFormTheButtonAndTextStayOnTheBubble)
{
    Picture("images/interface/help_dialog/helpdialog_back", 478, 320);
    for (const char* aName : {"help_left_up", "help_left_down", "help_right_up", "help_right_down"})
        Picture(std::string("images/interface/help_dialog/") + aName, 522, 364);
    struct Case
    {
        float px, py;
        Rect mBody;
    } const kCases[] = {
        {100, 100, Rect(44, 44, 478, 320)}, // left up: the tail on the left and above
        {100, 700, Rect(44, 0, 478, 320)},  // left down: on the left and below
        {900, 100, Rect(0, 44, 478, 320)},  // right up
        {900, 700, Rect(0, 0, 478, 320)},   // right down
    };
    for (float aScale : {1.0f, 0.625f})
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(testing::Message() << c.px << "," << c.py << " at scale " << aScale);
            gScale = aScale;
            CHelpDialog* aHelp = Open("");
            ASSERT_NE(aHelp, nullptr);
            aHelp->PointAt(c.px, c.py);
            Rect aBody = aHelp->GetBodyRect();
            auto S = [aScale](int v) { return static_cast<int>(static_cast<float>(v) * aScale); };
            EXPECT_EQ(aBody, Rect(S(c.mBody.mX), S(c.mBody.mY), S(c.mBody.mWidth), S(c.mBody.mHeight)));
            const Widget* aButton = aHelp->GetButton(1);
            int bx = aButton->mX - aHelp->mX, by = aButton->mY - aHelp->mY;
            EXPECT_GE(bx, aBody.mX);
            EXPECT_GE(by, aBody.mY);
            EXPECT_LE(bx + aButton->mWidth, aBody.mX + aBody.mWidth);
            EXPECT_LE(by + aButton->mHeight, aBody.mY + aBody.mHeight);
            // Centred on the bubble, 2 to the right, 70 above its bottom.
            EXPECT_NEAR(bx + aButton->mWidth / 2, aBody.mX + aBody.mWidth / 2 + S(2), 2);
            EXPECT_NEAR(by, aBody.mY + aBody.mHeight - S(70), 1);
            // The text's column lies on the bubble too.
            aHelp->RenderSnapshot();
            EXPECT_GE(aHelp->GetTextY(), aBody.mY);
            EXPECT_LE(aHelp->GetTextY(), aBody.mY + aBody.mHeight);
            mApp->CloseDialog(DialogId::Help);
            mApp->ProcessDeferredDeletes();
        }
    gScale = 1.0f;
}

} // namespace
} // namespace DialogTest
