// The frame all game dialogs share, through a probe dialog: the zoom steps
// and the moment the buttons appear, the zoom draw's scale and opacity, the
// snapshots at resize and at the close, the follow-up after the removal, an
// unfocused window, and a dialog replaced by another of the same id.
#include <algorithm>

#include "DialogTestSupport.h"
#include "framework/display/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GameHelpers.h"

namespace DialogTest
{
namespace
{

// Records its deletion and its follow-up in the fixture's log, so tests can check the order of
// removal, follow-up and deletion.
class ProbeDialog : public CGameDialog
{
public:
    ProbeDialog(Image* theBackground, Log* theLog, const GameDialogStyle& theStyle = GameDialogStyle())
        : CGameDialog(theBackground, 30, true, theStyle), mLog(theLog)
    {
        MakeButton(1, "images/probe/button", false);
    }
    // The log entry shows exactly when deferred deletion happens; tests compare against a log that
    // holds only "follow-up" before ProcessDeferredDeletes runs.
    ~ProbeDialog() override { mLog->push_back("deleted"); }

protected:
    // The 40x20 button is placed 10 pixels in from the dialog's left and 30 up from its bottom, in
    // screen coordinates because its parent is the widget manager. With the dialog at 400,300 and
    // 100 high, it lands at 410,370.
    void PlaceWidgets() override { GetButton(1)->Resize(mX + 10, mY + mHeight - 30, 40, 20); }
    void DrawContent(Graphics* g) override
    {
        g->SetColor(mContent);
        g->FillRect(10, 10, 20, 20);
    }
    void OnClosed() override
    {
        // Looks up id 30, the id Open registers under, so the entry shows whether removal came
        // before this call.
        mLog->push_back(std::string("follow-up, ") + (gAppBase->FindDialog(30) == nullptr ? "removed" : "still open"));
    }

public:
    Log* mLog;
    // Red by default; tests change it before or after a press to tell which snapshot a draw uses.
    Color mContent{255, 0, 0};
};

class GameDialogFrameTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // 200x100 to match the size Open gives the dialog, so the zoom box can be checked against
        // 200.
        mBack = Picture("images/probe/back", 200, 100, 0xFF00FF00);
        Picture("images/probe/button", 40, 20, 0xFF0000FF);
    }
    ProbeDialog* Open(const GameDialogStyle& theStyle = GameDialogStyle())
    {
        auto* aDialog = new ProbeDialog(mBack, &mLog, theStyle);
        aDialog->Resize(400, 300, 200, 100);
        // A second Open reuses id 30, which the replacement test relies on.
        mApp->AddDialog(30, aDialog);
        return aDialog;
    }
    // The bounding box of the pixels a draw of the dialog covers, on a
    // canvas with 150 pixels of margin, and the largest alpha drawn.
    static Rect DrawnBox(CGameDialog* theDialog, int* theMaxAlpha = nullptr)
    {
        MemoryImage aCanvas;
        aCanvas.Create(500, 400);
        Graphics g(&aCanvas);
        g.Translate(150, 150);
        theDialog->Draw(&g);
        int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1, aMax = 0;
        for (int y = 0; y < 400; y++)
            for (int x = 0; x < 500; x++)
            {
                uint32_t p = aCanvas.GetPixels()[y * 500 + x];
                // Fully transparent pixels are not part of the box, so a draw at opacity 0 gives
                // width 0.
                if ((p >> 24) == 0)
                    continue;
                aMax = std::max(aMax, int(p >> 24));
                // Coordinates are shifted back by the 150 translation. This lets pixels drawn up
                // to 150 beyond the dialog's edges still count, as the 110% zoom needs.
                x0 = std::min(x0, x - 150), y0 = std::min(y0, y - 150);
                x1 = std::max(x1, x - 150), y1 = std::max(y1, y - 150);
            }
        if (theMaxAlpha != nullptr)
            *theMaxAlpha = aMax;
        return x1 < 0 ? Rect() : Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }

    MemoryImage* mBack = nullptr;
};

TEST_F(GameDialogFrameTest, TheButtonsAppearOnlyWhenTheOpenZoomEndsAtUpdate81)
{
    ProbeDialog* aDialog = Open();
    DialogButton* aButton = aDialog->GetButton(1);
    EXPECT_FALSE(aButton->mVisible);
    EXPECT_FALSE(aButton->mDoFinger);
    // Reaching 0.8 takes one more step, so the buttons show on step 81.
    Steps(aDialog, 80); // 80 float steps of 0.01 stay below 0.8
    EXPECT_FALSE(aButton->mVisible);
    EXPECT_TRUE(aDialog->IsZooming());
    Steps(aDialog, 1);
    EXPECT_TRUE(aButton->mVisible);
    EXPECT_TRUE(aDialog->IsOpen());
    // The buttons lie beside the dialog, in front of it.
    EXPECT_EQ(aButton->mParent, mApp->mWidgetManager);
}

TEST_F(GameDialogFrameTest, TheZoomIsInvisibleAtZeroAt110PercentAt064AndSettlesAtFullSize)
{
    ProbeDialog* aDialog = Open();
    int anAlpha = 0;
    EXPECT_EQ(DrawnBox(aDialog, &anAlpha).mWidth, 0); // scale 0, opacity 0
    Steps(aDialog, 64);
    // After 64 steps the pop curve is at its 110% peak.
    EXPECT_NEAR(PopScale(aDialog->GetZoomTime(), gDialogAnimTime, false), 1.1f, 0.01f);
    Rect aBox = DrawnBox(aDialog, &anAlpha);
    // 200 × 1.1 = 220 and 100 × 1.1 = 110. Centring gives (200 − 220) / 2 = −10 on the left.
    EXPECT_NEAR(aBox.mWidth, 220, 2);
    EXPECT_NEAR(aBox.mHeight, 110, 2);
    EXPECT_NEAR(aBox.mX, -10, 1); // centred on the dialog, past its edges
    // Opacity at this point is 0.8, which is 204 of 255.
    EXPECT_NEAR(anAlpha, 0.8 * 255, 3);
    Steps(aDialog, 17);
    aBox = DrawnBox(aDialog, &anAlpha);
    // After 81 steps the dialog sits exactly on its own rectangle at full opacity.
    EXPECT_EQ(aBox.mX, 0);
    EXPECT_EQ(aBox.mWidth, 200);
    EXPECT_EQ(anAlpha, 255);
}

TEST_F(GameDialogFrameTest, TheLinearZoomNeitherOvershootsNorLeavesTheDialog)
{
    GameDialogStyle aStyle;
    aStyle.mZoom = GameDialogStyle::Zoom::Linear;
    aStyle.mClipMargin = 0;
    ProbeDialog* aDialog = Open(aStyle);
    Steps(aDialog, 40);
    Rect aBox = DrawnBox(aDialog);
    EXPECT_NEAR(aBox.mWidth, 100, 2);
    // Halfway in the linear zoom, the width is 100 and is centred at (200 − 100) / 2 = 50.
    EXPECT_NEAR(aBox.mX, 50, 1);
    Steps(aDialog, 30);
    EXPECT_LE(DrawnBox(aDialog).mWidth, 200);
}

TEST_F(GameDialogFrameTest, TheCloseZoomShowsTheSnapshotOfTheClickNotLaterChanges)
{
    ProbeDialog* aDialog = Open();
    DDImage* aFirst = aDialog->GetSnapshot();
    ASSERT_NE(aFirst, nullptr);
    EXPECT_EQ(aFirst->mWidth, 200);
    // Pixel 15,15 lies in DrawContent's red square, which covers 10 to 29 on both axes.
    EXPECT_EQ(aFirst->GetPixels()[15 * 200 + 15], 0xFFFF0000u); // the content
    Steps(aDialog, 81);
    aDialog->mContent = Color(0, 0, 255);
    // The colour was changed to blue before the press, so the close snapshot taken at the press
    // must show blue.
    Press(aDialog, 1);
    EXPECT_EQ(mSounds, (std::vector<std::string>{"sounds/game_sounds/button_click"}));
    EXPECT_TRUE(aDialog->IsClosing());
    // Hiding the button at the press is what stops a second press during the close zoom.
    EXPECT_FALSE(aDialog->GetButton(1)->mVisible); // no second press
    DDImage* aClose = aDialog->GetSnapshot();
    EXPECT_EQ(aClose->GetPixels()[15 * 200 + 15], 0xFF0000FFu);
    // The button is drawn into the snapshot even while hidden.
    EXPECT_EQ(aClose->GetPixels()[(100 - 30 + 5) * 200 + 15] & 0xFFFFFF00u, 0xFF000000u);
    // Row 75 and column 15 fall inside the blue button at 10,70.
    EXPECT_GE(aClose->GetPixels()[(100 - 30 + 5) * 200 + 15] & 0xFFu, 250u);
    aDialog->mContent = Color(255, 255, 0);
    Steps(aDialog, 10);
    // Changes made during the close zoom leave the same snapshot in use.
    EXPECT_EQ(aDialog->GetSnapshot(), aClose);
}

TEST_F(GameDialogFrameTest, TheFollowUpRunsAfterTheRemovalAndTheDeletionWaitsForTheStepsEnd)
{
    ProbeDialog* aDialog = Open();
    Steps(aDialog, 81);
    Press(aDialog, 1);
    // The close zoom also takes 81 steps, so nothing is logged after 80.
    Steps(aDialog, 80);
    EXPECT_TRUE(mLog.empty());
    Steps(aDialog, 1);
    EXPECT_EQ(mLog, (Log{"follow-up, removed"}));
    // Removal detaches the button from the widget manager, but the dialog object still exists.
    EXPECT_EQ(aDialog->GetButton(1)->mParent, nullptr);
    mApp->ProcessDeferredDeletes();
    EXPECT_EQ(mLog, (Log{"follow-up, removed", "deleted"}));
}

TEST_F(GameDialogFrameTest, AnUnfocusedWindowFreezesTheZoomUntilItReturns)
{
    ProbeDialog* aDialog = Open();
    Steps(aDialog, 81);
    Press(aDialog, 1);
    Steps(aDialog, 40);
    mApp->mHasFocus = false;
    float aTime = aDialog->GetZoomTime();
    Steps(aDialog, 500);
    // While the window has no focus, steps do not advance the zoom time.
    EXPECT_EQ(aDialog->GetZoomTime(), aTime);
    EXPECT_TRUE(mLog.empty());
    mApp->mHasFocus = true;
    // 40 steps before the focus loss plus 41 after makes the 81 the close needs.
    Steps(aDialog, 41);
    EXPECT_EQ(mLog, (Log{"follow-up, removed"}));
}

TEST_F(GameDialogFrameTest, ADialogReopenedUnderItsIdReplacesTheOldOneWithoutFollowUp)
{
    ProbeDialog* anOld = Open();
    Steps(anOld, 81);
    Press(anOld, 1);
    ProbeDialog* aNew = Open();
    EXPECT_EQ(mApp->FindDialog(30), aNew);
    mApp->ProcessDeferredDeletes();
    // The replaced dialog is deleted without its OnClosed follow-up running.
    EXPECT_EQ(mLog, (Log{"deleted"}));
    Steps(aNew, 81);
    EXPECT_TRUE(aNew->GetButton(1)->mVisible);
}

TEST_F(GameDialogFrameTest, AGameDialogIsNotDraggedAndOtherButtonIdsDoNothing)
{
    ProbeDialog* aDialog = Open();
    Steps(aDialog, 81);
    aDialog->MouseDown(5, 5, 1);
    aDialog->MouseDrag(60, 60);
    // After a drag, mX is still 400, as set in Open.
    EXPECT_EQ(aDialog->mX, 400);
    // An id with no button does not start a close and plays no sound.
    aDialog->ButtonDepress(7);
    EXPECT_FALSE(aDialog->IsClosing());
    EXPECT_TRUE(mSounds.empty());
    aDialog->ButtonMouseEnter(1);
    EXPECT_EQ(mSounds, (std::vector<std::string>{"sounds/game_sounds/button_enter"}));
}

} // namespace
} // namespace DialogTest
