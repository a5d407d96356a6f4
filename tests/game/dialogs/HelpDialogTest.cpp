// The help bubble: where its arrow forms go, the swap tutorial's cell
// clicks, the notices to the board, and the chain screen.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DialogGoldenSupport.h"
#include "framework/core/Common.h"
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
// game runs in: the button and the text block that the dialog places from
// its rectangle lie on the bubble's body (opaque pixels of the picture), and
// the tip is the picture's pointing corner, which lands on the target of
// PointAt and, half a cell off on both axes as PointAtCell places it, on the
// pointed cell's corner, with the pointer joined to the body and pointing
// into the cell, near its centre.
class HelpArtTest : public GoldenDialogFixture
{
protected:
    static constexpr float kScales[] = {1.0f, 0.78125f, 0.625f};

    void UseScale(float theScale)
    {
        gScale = theScale;
        mApp->mDialogsFont->SetScale(theScale);
        if (mApp->mHudFont != nullptr)
            mApp->mHudFont->SetScale(theScale);
    }

    CHelpDialog* Point(int theText, float px, float py, bool isCell)
    {
        auto* aHelp = dynamic_cast<CHelpDialog*>(mBoard->ShowHelpDialog(theText, ""));
        if (aHelp == nullptr)
            return nullptr;
        isCell ? aHelp->PointAtCell(px, py) : aHelp->PointAt(px, py);
        return aHelp;
    }

    void Close()
    {
        mApp->CloseDialog(DialogId::Help);
        mApp->ProcessDeferredDeletes();
    }

    static uint32_t Alpha(MemoryImage* theImage, int x, int y)
    {
        return theImage->GetPixels()[y * theImage->mWidth + x] >> 24;
    }

    // True when every pixel of the picture under theRect (dialog pixels at
    // theScale) is opaque; theWhat names the first hole.
    static bool Opaque(MemoryImage* theImage, const Rect& theRect, float theScale, std::string& theWhat)
    {
        int x0 = static_cast<int>(static_cast<float>(theRect.mX) / theScale);
        int y0 = static_cast<int>(static_cast<float>(theRect.mY) / theScale);
        int x1 = static_cast<int>(static_cast<float>(theRect.mX + theRect.mWidth) / theScale);
        int y1 = static_cast<int>(static_cast<float>(theRect.mY + theRect.mHeight) / theScale);
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (x < 0 || y < 0 || x >= theImage->mWidth || y >= theImage->mHeight || Alpha(theImage, x, y) != 255)
                {
                    theWhat = "picture pixel " + std::to_string(x) + "," + std::to_string(y);
                    return false;
                }
        return true;
    }

    // True when the opaque pixels 4-connected to (x0, y0) reach (x1, y1).
    static bool Joined(MemoryImage* theImage, int x0, int y0, int x1, int y1)
    {
        int w = theImage->mWidth, h = theImage->mHeight;
        std::vector<char> aSeen(static_cast<size_t>(w * h), 0);
        std::vector<std::pair<int, int>> aTodo{{x0, y0}};
        while (!aTodo.empty())
        {
            auto [x, y] = aTodo.back();
            aTodo.pop_back();
            if (x < 0 || y < 0 || x >= w || y >= h || aSeen[y * w + x] || Alpha(theImage, x, y) != 255)
                continue;
            if (x == x1 && y == y1)
                return true;
            aSeen[y * w + x] = 1;
            aTodo.insert(aTodo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        return false;
    }

    // The bounding box of the picture's visible pixels.
    static Rect Visible(MemoryImage* theImage)
    {
        int x0 = theImage->mWidth, y0 = theImage->mHeight, x1 = -1, y1 = -1;
        for (int y = 0; y < theImage->mHeight; y++)
            for (int x = 0; x < theImage->mWidth; x++)
                if (Alpha(theImage, x, y) != 0)
                {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        return x1 < 0 ? Rect() : Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }

    // The direction of the pointer from the tip (tx, ty): toward the middle
    // of the opaque pixels 15 to 45 from the tip. False when there are none.
    static bool PointerDirection(MemoryImage* theImage, int tx, int ty, double& ux, double& uy)
    {
        double sx = 0, sy = 0;
        for (int y = 0; y < theImage->mHeight; y++)
            for (int x = 0; x < theImage->mWidth; x++)
            {
                double d = std::hypot(x - tx, y - ty);
                if (d >= 15 && d <= 45 && Alpha(theImage, x, y) == 255)
                    sx += x - tx, sy += y - ty;
            }
        double aLength = std::hypot(sx, sy);
        if (aLength == 0)
            return false;
        ux = sx / aLength;
        uy = sy / aLength;
        return true;
    }

    // The open dialog with its controls, drawn where it stands on a clear
    // screen of the window's size at the current scale.
    static void DrawOnScreen(CHelpDialog* theDialog, MemoryImage& theScreen)
    {
        theScreen.Create(static_cast<int>(1024 * gScale), static_cast<int>(768 * gScale));
        Graphics g(&theScreen);
        g.Translate(theDialog->mX, theDialog->mY);
        DrawWithControls(g, theDialog);
    }

    // What theScreen covers of the swap HUD's air readout, as the HUD draws
    // it at the current scale: the label (game text 45) centred on x 60 and
    // the figures on x 146, on the baseline y 432; the bar's frame in the HUD
    // panel, from (21, 448) up to (193, 476). Empty when all is in view.
    std::string AirReadoutCovered(MemoryImage& theScreen) const
    {
        ImageFont* aFont = mApp->mHudFont;
        const float s = gScale;
        std::vector<std::pair<std::string, Rect>> aKept;
        for (auto [aText, x] : {std::pair{mApp->GetText(45), 60}, std::pair{std::wstring(L"100/100"), 146}})
        {
            int w = aFont->GetStringWidth(aText);
            int aBase = static_cast<int>(432 * s);
            aKept.emplace_back(Vorn::WStringToString(aText),
                               Rect(static_cast<int>(static_cast<float>(x) * s) - w / 2, aBase - aFont->GetAscent(), w,
                                    aFont->GetHeight()));
        }
        auto aFloor = [s](float v) { return static_cast<int>(std::floor(v * s)); };
        auto aCeil = [s](float v) { return static_cast<int>(std::ceil(v * s)); };
        aKept.emplace_back("the air bar", Rect(aFloor(21), aFloor(448), aCeil(193) - aFloor(21), aCeil(476) - aFloor(448)));
        std::string aCovered;
        for (const auto& [aWhat, r] : aKept)
        {
            int aCount = 0;
            for (int y = r.mY; y < r.mY + r.mHeight; y++)
                for (int x = r.mX; x < r.mX + r.mWidth; x++)
                    if ((theScreen.GetPixels()[y * theScreen.mWidth + x] >> 24) != 0)
                        aCount++;
            if (aCount > 0)
                aCovered += aWhat + " (" + std::to_string(aCount) + " pixels) ";
        }
        return aCovered;
    }
};

TEST_F(HelpArtTest, InEveryArrowFormAndScaleTheButtonAndTextLieOnTheBodyAndTheTipOnTheTarget)
{
    const struct
    {
        float px, py;
        bool isLeft, isUp;
    } kTargets[] = {{300, 300, true, true}, {300, 500, true, false}, {700, 300, false, true}, {700, 500, false, false}};
    // Every text a pointing bubble shows: the swap tutorial and its start
    // bubble, the lost things, the hidden-object prompts, the new kinds, the
    // bonuses, the dialog preview's.
    const int kTexts[] = {30, 53, 54, 55, 57, 65, 66, 300, 301, 302, 303, 304, 910, 911, 912, 966, 1560};
    for (float aScale : kScales)
    {
        UseScale(aScale);
        ImageFont* aFont = mApp->mDialogsFont;
        for (const auto& t : kTargets)
            for (bool isCell : {false, true})
                for (int aText : kTexts)
                {
                    // The second level's start bubble (seven lines, the goals
                    // and the two new kinds) points at the crowbar's slot on
                    // the bottom row, left of the middle, only: it is shown
                    // in the left-down form alone, whose body is the tallest.
                    if (aText == 57 && !(t.isLeft && !t.isUp))
                        continue;
                    SCOPED_TRACE(testing::Message() << "target " << t.px << "," << t.py << (isCell ? " cell" : "")
                                                    << ", text " << aText << ", scale " << aScale);
                    CHelpDialog* aHelp = Point(aText, t.px, t.py, isCell);
                    ASSERT_NE(aHelp, nullptr);
                    auto* anArt = dynamic_cast<MemoryImage*>(aHelp->mComponentImage);
                    ASSERT_NE(anArt, nullptr);
                    ASSERT_NE(anArt->mWidth, 0);
                    aHelp->RenderSnapshot();
                    std::string aWhat;
                    const Widget* aButton = aHelp->GetButton(1);
                    Rect aButtonRect(aButton->mX - aHelp->mX, aButton->mY - aHelp->mY, aButton->mWidth, aButton->mHeight);
                    EXPECT_TRUE(Opaque(anArt, aButtonRect, aScale, aWhat)) << "button off the body at " << aWhat;
                    // The block the text is drawn in: its first baseline at
                    // text y, its height as the dialog measures it; with a
                    // few pixels round it, clear of the body's edge.
                    Graphics aMeasure;
                    aMeasure.SetFont(aFont);
                    int aHeight = Graphics::GetWrappedTextHeight(&aMeasure, static_cast<int>(304 * aScale), aHelp->GetText(),
                                                                 static_cast<int>(23 * aScale));
                    int aTop = aHelp->GetTextY() - aFont->GetAscent() + aFont->GetAscentPadding();
                    int aMargin = static_cast<int>(4 * aScale);
                    Rect aBlock(static_cast<int>(87 * aScale) - aMargin, aTop - aMargin,
                                static_cast<int>(304 * aScale) + 2 * aMargin, aHeight + 2 * aMargin);
                    EXPECT_GT(aHeight, 0);
                    EXPECT_TRUE(Opaque(anArt, aBlock, aScale, aWhat)) << "text off the body at " << aWhat;
                    // The text block stays clear of the button.
                    EXPECT_LE(aBlock.mY + aBlock.mHeight, aButtonRect.mY);

                    // The tip: the picture's pixel in the pointing corner.
                    int tx = t.isLeft ? 0 : anArt->mWidth - 1;
                    int ty = t.isUp ? 0 : anArt->mHeight - 7;
                    EXPECT_EQ(Alpha(anArt, tx, ty), 255u) << "no tip in the corner";
                    // The pointer joins the tip to the body without a gap.
                    int bx = static_cast<int>((aButtonRect.mX + aButtonRect.mWidth / 2) / aScale);
                    int by = static_cast<int>((aButtonRect.mY + aButtonRect.mHeight / 2) / aScale);
                    EXPECT_TRUE(Joined(anArt, tx, ty, bx, by)) << "the pointer is not joined to the body";
                    float aTipX = static_cast<float>(aHelp->mX) / aScale + static_cast<float>(t.isLeft ? tx : tx + 1);
                    float aTipY = static_cast<float>(aHelp->mY) / aScale + static_cast<float>(ty);
                    float aGap = isCell ? 37 : 0;
                    EXPECT_NEAR(aTipX, t.px + (t.isLeft ? aGap : -aGap), 2 / aScale);
                    EXPECT_NEAR(aTipY, t.py + (t.isUp ? aGap : -aGap), 2 / aScale);
                    if (isCell)
                    {
                        // The pointer's direction near the tip (the middle of
                        // its pixels 15 to 45 from the tip), continued past the
                        // tip, passes close to the cell's centre.
                        double ux = 0, uy = 0;
                        ASSERT_TRUE(PointerDirection(anArt, tx, ty, ux, uy));
                        double cx = t.px - aTipX, cy = t.py - aTipY; // the centre from the tip
                        EXPECT_LT(cx * ux + cy * uy, 0) << "the pointer points away from the cell";
                        EXPECT_LT(std::fabs(cx * uy - cy * ux), 20) << "the pointer misses the cell's middle";
                    }
                    Close();
                }
    }
}

// Every arrow form hides the cell under its tip and points out of that
// corner at the cell beyond. A bubble beside a cell stands half a cell off
// the cell's centre on both axes: the cell lies diagonally beyond the tip,
// a side neighbour beyond each edge that meets at the tip, and the picture's
// corner square of one cell lies on the fourth cell, whose fish a player
// takes for the one meant when it shows round the arrow. So that square is
// opaque: all of it, but in the left-up form, whose tip stands right above
// the air figures when it points at the swap HUD's goals, down to the
// figures (a cell's fish ends by then). The side neighbours stay in view:
// the down forms' rows below the tip, which reach 7 pixels into the cell's
// row, are clear beside the square but for the arrow's point. On the square
// lies a gold arrowhead whose point is the tip and which lies along the
// diagonal: gold from within a few pixels of the tip, even on both sides of
// the diagonal, narrow near the tip and wide away from it, with a narrow
// gold shaft behind it.
TEST_F(HelpArtTest, EveryArrowFormHidesTheCellUnderItsTipAndPointsOutOfThatCorner)
{
    constexpr int kCell = 74;
    // The goals bubble's tip and the top of the air figures below it (the
    // HUD's, as AirReadoutCovered places them).
    mApp->mHudFont = new ImageFont(mApp.get(), "fonts/hudFont.txt");
    UseScale(1);
    const int aFiguresTop = 432 - mApp->mHudFont->GetAscent();
    CHelpDialog* aGoals = Point(55, 100, 345, false);
    ASSERT_NE(aGoals, nullptr);
    ASSERT_EQ(aGoals->mY, 345);
    const int aLeftUpRows = std::min(kCell, aFiguresTop - aGoals->mY);
    EXPECT_GE(aLeftUpRows, 64) << "a fish would show below the left-up plate";
    Close();
    const struct
    {
        float px, py;
        bool isLeft, isUp;
    } kTargets[] = {{300, 300, true, true}, {300, 500, true, false}, {700, 300, false, true}, {700, 500, false, false}};
    for (const auto& t : kTargets)
    {
        CHelpDialog* aHelp = Point(53, t.px, t.py, true);
        ASSERT_NE(aHelp, nullptr);
        auto* anArt = dynamic_cast<MemoryImage*>(aHelp->mComponentImage);
        ASSERT_NE(anArt, nullptr);
        SCOPED_TRACE(testing::Message() << (t.isLeft ? "left" : "right") << (t.isUp ? " up" : " down"));
        const int w = anArt->mWidth, h = anArt->mHeight;
        // The tip as a point between pixels; the picture's column i and row
        // j counted from it into the picture.
        const int aTipX = t.isLeft ? 0 : w, aTipY = t.isUp ? 0 : h - 7;
        auto aColumn = [&](int i) { return t.isLeft ? aTipX + i : aTipX - 1 - i; };
        auto aRow = [&](int j) { return t.isUp ? aTipY + j : aTipY - 1 - j; };
        const int aRows = t.isLeft && t.isUp ? aLeftUpRows : kCell;
        int aHoles = 0;
        std::string aFirstHole;
        for (int j = 0; j < aRows; j++)
            for (int i = 0; i < kCell; i++)
                if (Alpha(anArt, aColumn(i), aRow(j)) != 255 && aHoles++ == 0)
                    aFirstHole = std::to_string(aColumn(i)) + "," + std::to_string(aRow(j));
        EXPECT_EQ(aHoles, 0) << "the cell under the tip shows through, first at " << aFirstHole;
        int aCovered = 0;
        for (int y = aTipY; !t.isUp && y < h; y++)
            for (int i = 0; i < kCell; i++)
                if (std::hypot(aColumn(i) + 0.5 - aTipX, y + 0.5 - aTipY) > 6 && Alpha(anArt, aColumn(i), y) != 0)
                    aCovered++;
        EXPECT_EQ(aCovered, 0) << "the picture covers the side neighbour below the tip";

        // The arrow: gold pixels measured along (s) and across the diagonal
        // from the tip.
        const double ax = t.isLeft ? M_SQRT1_2 : -M_SQRT1_2, ay = t.isUp ? M_SQRT1_2 : -M_SQRT1_2;
        int aGold = 0, aShaft = 0;
        double aSide = 0, aNearest = 1e9, aWidthNear = 0, aWidthFar = 0, aShaftWidth = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
            {
                const uint32_t p = anArt->GetPixels()[y * w + x];
                const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                if ((p >> 24) != 255 || r < 200 || g < 120 || b > 150 || r - b < 100)
                    continue;
                const double dx = x + 0.5 - aTipX, dy = y + 0.5 - aTipY;
                const double s = dx * ax + dy * ay, aCross = dx * ay - dy * ax;
                if (s < 0 || s > kCell)
                    continue;
                if (s > 48)
                {
                    aShaft++;
                    aShaftWidth = std::max(aShaftWidth, std::fabs(aCross));
                    continue;
                }
                aGold++;
                aSide += aCross;
                aNearest = std::min(aNearest, s);
                if (s >= 8 && s <= 14)
                    aWidthNear = std::max(aWidthNear, std::fabs(aCross));
                if (s >= 34 && s <= 40)
                    aWidthFar = std::max(aWidthFar, std::fabs(aCross));
            }
        EXPECT_GE(aGold, 400) << "no gold head at the tip";
        EXPECT_LE(aNearest, 6) << "the head does not reach the tip";
        EXPECT_LE(std::fabs(aSide / std::max(aGold, 1)), 2.5) << "the head leans off the diagonal";
        EXPECT_LE(aWidthNear, 8) << "the head is blunt at the tip";
        EXPECT_GE(aWidthFar, 12) << "the head does not widen";
        EXPECT_GE(aShaft, 50) << "no shaft behind the head";
        EXPECT_LE(aShaftWidth, 7) << "the shaft is off the diagonal";
        Close();
    }
}

// The swap tutorial's goals bubble (game text 55, pointed at the goals at
// (100, 345)) over the swap HUD: the air readout's label and figures and the
// air bar with its frame stay in view at every window size.
TEST_F(HelpArtTest, TheGoalsBubbleLeavesTheAirReadoutAndBarInView)
{
    mApp->mHudFont = new ImageFont(mApp.get(), "fonts/hudFont.txt");
    for (float aScale : kScales)
    {
        SCOPED_TRACE(testing::Message() << "scale " << aScale);
        UseScale(aScale);
        CHelpDialog* aHelp = Point(55, 100, 345, false);
        ASSERT_NE(aHelp, nullptr);
        Steps(aHelp, 81);
        MemoryImage aScreen;
        DrawOnScreen(aHelp, aScreen);
        EXPECT_EQ(AirReadoutCovered(aScreen), "");
        // The bubble shows its text and button in full.
        const Widget* aButton = aHelp->GetButton(1);
        EXPECT_TRUE(aButton->mVisible);
        EXPECT_LE(aButton->mY + aButton->mHeight, aScreen.mHeight);
        Close();
    }
}

// Every bubble of the sample swap levels leaves the air readout and bar in
// view: the tutorial's two bubbles and the new-kind and lost-thing bubbles
// beside any cell (their tips on the cell's corner, half a cell off its
// centre on both axes), the goals and bonus bubbles, and the levels' own
// hint messages, pointed or not.
TEST_F(HelpArtTest, EveryBubbleOfTheSampleSwapLevelsLeavesTheAirReadoutInView)
{
    mApp->mHudFont = new ImageFont(mApp.get(), "fonts/hudFont.txt");
    enum Form
    {
        kPlain,
        kAt,
        kBesideCell
    };
    struct Bubble
    {
        int mText;
        float px, py;
        Form mForm;
    };
    std::vector<Bubble> aBubbles{{55, 100, 345, kAt}, {910, 182, 603, kAt}, {911, 182, 658, kAt}, {912, 182, 716, kAt}};
    for (int c = 0; c < 8; c++)
        for (int r = 0; r < 8; r++)
        {
            float x = 253.0f + 74 * c, y = 124.0f + 74 * r;
            aBubbles.push_back({53, x, y, kBesideCell});
        }
    for (const auto& anEntry :
         std::filesystem::directory_iterator(std::string(VORN_SOURCE_DIR) + "/content/data/levels/swap_boards"))
    {
        std::ifstream aFile(anEntry.path(), std::ios::binary);
        std::string aText((std::istreambuf_iterator<char>(aFile)), std::istreambuf_iterator<char>());
        for (size_t i = aText.find("<message "); i != std::string::npos; i = aText.find("<message ", i + 1))
        {
            std::string anElement = aText.substr(i, aText.find('>', i) - i);
            Bubble aBubble{0, 0, 0, kPlain};
            ASSERT_EQ(std::sscanf(anElement.c_str() + anElement.find("text_id="), "text_id=\"%d\"", &aBubble.mText), 1);
            if (size_t aLink = anElement.find("link_to="); aLink != std::string::npos)
            {
                ASSERT_EQ(std::sscanf(anElement.c_str() + aLink, "link_to=\"%f %f\"", &aBubble.px, &aBubble.py), 2);
                aBubble.mForm = kAt;
            }
            aBubbles.push_back(aBubble);
        }
    }
    for (float aScale : kScales)
    {
        UseScale(aScale);
        for (const Bubble& b : aBubbles)
        {
            SCOPED_TRACE(testing::Message() << "text " << b.mText << " at " << b.px << "," << b.py << " form " << b.mForm
                                            << ", scale " << aScale);
            auto* aHelp = dynamic_cast<CHelpDialog*>(mBoard->ShowHelpDialog(b.mText, ""));
            ASSERT_NE(aHelp, nullptr);
            if (b.mForm == kAt)
                aHelp->PointAt(b.px, b.py);
            else if (b.mForm == kBesideCell)
                aHelp->PointAtCell(b.px, b.py);
            Steps(aHelp, 81);
            MemoryImage aScreen;
            DrawOnScreen(aHelp, aScreen);
            EXPECT_EQ(AirReadoutCovered(aScreen), "");
            Close();
        }
    }
}

// Every pointing bubble the sample content opens stays on the screen: beside
// any swap cell, at the goals, the bonus buttons, the hint messages' points
// in the levels and the dialog preview's point.
TEST_F(HelpArtTest, EveryPointingBubbleOfTheSampleContentStaysOnTheScreen)
{
    struct Target
    {
        float px, py;
        bool isCell;
    };
    std::vector<Target> aTargets{{100, 345, false}, {182, 603, false}, {182, 658, false}, {182, 716, false},
                                 {300, 250, false}};
    for (int c = 0; c < 8; c++)
        for (int r = 0; r < 8; r++)
            aTargets.push_back({253.0f + 74 * c, 124.0f + 74 * r, true});
    int aLinks = 0;
    for (const auto& anEntry :
         std::filesystem::recursive_directory_iterator(std::string(VORN_SOURCE_DIR) + "/content/data/levels"))
    {
        if (anEntry.path().extension() != ".xml")
            continue;
        std::string aLevel = anEntry.path().string();
        std::ifstream aFile(aLevel, std::ios::binary);
        ASSERT_TRUE(aFile.good()) << aLevel;
        std::string aText((std::istreambuf_iterator<char>(aFile)), std::istreambuf_iterator<char>());
        for (size_t i = aText.find("link_to=\""); i != std::string::npos; i = aText.find("link_to=\"", i + 1))
        {
            float x = 0, y = 0;
            ASSERT_EQ(std::sscanf(aText.c_str() + i, "link_to=\"%f %f\"", &x, &y), 2) << aLevel;
            aTargets.push_back({x, y, false});
            aLinks++;
        }
    }
    EXPECT_GT(aLinks, 0);
    for (float aScale : kScales)
    {
        UseScale(aScale);
        for (const Target& t : aTargets)
        {
            SCOPED_TRACE(testing::Message() << "target " << t.px << "," << t.py << (t.isCell ? " cell" : "")
                                            << ", scale " << aScale);
            CHelpDialog* aHelp = Point(55, t.px, t.py, t.isCell);
            ASSERT_NE(aHelp, nullptr);
            auto* anArt = dynamic_cast<MemoryImage*>(aHelp->mComponentImage);
            ASSERT_NE(anArt, nullptr);
            Rect aSeen = Visible(anArt);
            ASSERT_GT(aSeen.mWidth, 0);
            float x0 = static_cast<float>(aHelp->mX) + static_cast<float>(aSeen.mX) * aScale;
            float y0 = static_cast<float>(aHelp->mY) + static_cast<float>(aSeen.mY) * aScale;
            float x1 = static_cast<float>(aHelp->mX) + static_cast<float>(aSeen.mX + aSeen.mWidth) * aScale;
            float y1 = static_cast<float>(aHelp->mY) + static_cast<float>(aSeen.mY + aSeen.mHeight) * aScale;
            EXPECT_GE(x0, 0);
            EXPECT_GE(y0, 0);
            EXPECT_LE(x1, std::floor(1024 * aScale) + 1);
            EXPECT_LE(y1, std::floor(768 * aScale) + 1);
            Close();
        }
    }
}

} // namespace
} // namespace DialogTest
