// The help bubble: where its arrow forms go, the swap tutorial's cell
// clicks, the notices to the board, and the chain screen.
#include "DialogGoldenSupport.h"
#include "framework/graphics/MemoryImage.h"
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

// The game's own arrow pictures, texts and font, at the window sizes the
// game runs in: the button and the text column that the dialog places from
// its rectangle lie on the bubble's body (opaque pixels of the picture), and
// the tip is the picture's pointing corner, which lands on the target of
// PointAt and, half a cell off on both axes as PointAtCell places it, on the
// pointed cell's corner, with the tail on the diagonal toward its centre.
class HelpArtTest : public GoldenDialogFixture
{
protected:
    // True when every pixel of the picture under theRect (dialog pixels at
    // theScale) is opaque; theWhat names the first hole.
    static bool Opaque(MemoryImage* theImage, const Rect& theRect, float theScale, std::string& theWhat)
    {
        uint32_t* aBits = theImage->GetPixels();
        int x0 = static_cast<int>(static_cast<float>(theRect.mX) / theScale);
        int y0 = static_cast<int>(static_cast<float>(theRect.mY) / theScale);
        int x1 = static_cast<int>(static_cast<float>(theRect.mX + theRect.mWidth) / theScale);
        int y1 = static_cast<int>(static_cast<float>(theRect.mY + theRect.mHeight) / theScale);
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (x < 0 || y < 0 || x >= theImage->mWidth || y >= theImage->mHeight || (aBits[y * theImage->mWidth + x] >> 24) != 255)
                {
                    theWhat = "picture pixel " + std::to_string(x) + "," + std::to_string(y);
                    return false;
                }
        return true;
    }
};

TEST_F(HelpArtTest, InEveryArrowFormAndScaleTheButtonAndTextLieOnTheBodyAndTheTipOnTheTarget)
{
    const struct
    {
        float px, py;
        bool isLeft, isUp;
    } kTargets[] = {{300, 300, true, true}, {300, 500, true, false}, {700, 300, false, true}, {700, 500, false, false}};
    // The pointing bubbles' texts: the swap tutorial, the new kinds, the bonuses.
    const int kTexts[] = {53, 54, 55, 303, 910, 966};
    for (float aScale : {1.0f, 0.78125f, 0.625f})
    {
        gScale = aScale;
        for (ImageFont* aFont : {mApp->mDialogsFont})
            aFont->SetScale(aScale);
        for (const auto& t : kTargets)
            for (bool isCell : {false, true})
                for (int aText : kTexts)
                {
                    SCOPED_TRACE(testing::Message() << "target " << t.px << "," << t.py << (isCell ? " cell" : "")
                                                    << ", text " << aText << ", scale " << aScale);
                    auto* aHelp = dynamic_cast<CHelpDialog*>(mBoard->ShowHelpDialog(aText, ""));
                    ASSERT_NE(aHelp, nullptr);
                    isCell ? aHelp->PointAtCell(t.px, t.py) : aHelp->PointAt(t.px, t.py);
                    auto* anArt = dynamic_cast<MemoryImage*>(aHelp->mComponentImage);
                    ASSERT_NE(anArt, nullptr);
                    ASSERT_NE(anArt->mWidth, 0);
                    aHelp->RenderSnapshot();
                    std::string aWhat;
                    const Widget* aButton = aHelp->GetButton(1);
                    Rect aButtonRect(aButton->mX - aHelp->mX, aButton->mY - aHelp->mY, aButton->mWidth, aButton->mHeight);
                    EXPECT_TRUE(Opaque(anArt, aButtonRect, aScale, aWhat)) << "button off the body at " << aWhat;
                    int aTextY = aHelp->GetTextY();
                    Rect aColumn(static_cast<int>(87 * aScale), aTextY, static_cast<int>(304 * aScale),
                                 aHelp->mHeight - 2 * aTextY);
                    EXPECT_GT(aColumn.mHeight, 0);
                    EXPECT_TRUE(Opaque(anArt, aColumn, aScale, aWhat)) << "text off the body at " << aWhat;
                    // The text block stays clear of the button.
                    EXPECT_LE(aColumn.mY + aColumn.mHeight, aButtonRect.mY);

                    // The tip: the picture's pixel in the pointing corner.
                    int tx = t.isLeft ? 0 : anArt->mWidth - 1;
                    int ty = t.isUp ? 0 : anArt->mHeight - 7;
                    EXPECT_EQ(anArt->GetPixels()[ty * anArt->mWidth + tx] >> 24, 255u) << "no tip in the corner";
                    // The tail runs from the tip along the diagonal into the
                    // body, so for a cell it lies on the line to the centre.
                    for (int k = 0; k < 60; k++)
                    {
                        int x = t.isLeft ? tx + k : tx - k, y = t.isUp ? ty + k : ty - k;
                        ASSERT_EQ(anArt->GetPixels()[y * anArt->mWidth + x] >> 24, 255u)
                            << "a gap in the tail at picture pixel " << x << "," << y;
                    }
                    float aTipX = static_cast<float>(aHelp->mX) / aScale + static_cast<float>(t.isLeft ? tx : tx + 1);
                    float aTipY = static_cast<float>(aHelp->mY) / aScale + static_cast<float>(ty);
                    float aGap = isCell ? 37 : 0;
                    EXPECT_NEAR(aTipX, t.px + (t.isLeft ? aGap : -aGap), 2 / aScale);
                    EXPECT_NEAR(aTipY, t.py + (t.isUp ? aGap : -aGap), 2 / aScale);
                    mApp->CloseDialog(DialogId::Help);
                    mApp->ProcessDeferredDeletes();
                }
    }
}

} // namespace
} // namespace DialogTest
