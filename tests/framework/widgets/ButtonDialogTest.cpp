// Buttons and the framework dialog driven through the manager: the listener
// calls of presses, releases, holding and hovering, the dialog's layout, its
// answers and dragging.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"

using namespace Vorn;
using namespace VornTest;

namespace
{

// One button with id 7 at (100, 100), 80 by 30, added to a fresh manager for each test.
struct ButtonFixture : ::testing::Test
{
    TestManager mManager;
    RecordingListener mListener;
    ButtonWidget mButton{7, &mListener};
    ButtonFixture()
    {
        mButton.Resize(100, 100, 80, 30);
        mManager.AddWidget(&mButton);
    }
};

} // namespace

TEST_F(ButtonFixture, ReleaseOverTheButtonIsTheClickAndReleaseOutsideCancelsIt)
{
    struct Case
    {
        const char* mName;
        int mCode;
        int mReleaseX;
        bool mWindowFocused;
        Log mExpected;
    };
    const Case kCases[] = {
        {"left click", 1, 120, true, {"presscount 7 1", "press 7", "depress 7"}},
        {"right click", -1, 120, true, {"presscount 7 1", "press 7", "depress 7"}},
        {"double click", 2, 120, true, {"presscount 7 2", "press 7", "depress 7"}},
        {"middle click", 3, 120, true, {"presscount 7 1", "press 7", "depress 7"}},
        {"released outside", 1, 300, true, {"presscount 7 1", "press 7"}},
        {"window lost focus", 1, 120, false, {"presscount 7 1", "press 7"}},
    };
    // Each case starts with the mouse over the button at (110, 110). Focus is restored after the
    // release, so no case leaks state into the next.
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        mManager.MouseMove(110, 110);
        mListener.mLog.clear();
        mManager.MouseDown(110, 110, c.mCode);
        mManager.MouseMove(c.mReleaseX, 110);
        mManager.mHasFocus = c.mWindowFocused;
        // A release at x 300, outside the button's span of 100 to 180, or while the window is
        // unfocused, produces no depress call.
        mManager.MouseUp(c.mReleaseX, 110, c.mCode);
        mManager.mHasFocus = true;
        Log aCalls;
        // rfind(prefix, 0) == 0 is a prefix test. "presscount" also starts with "press", so it is
        // kept and shows the click count: 2 for code 2 and 1 for the other codes.
        for (const std::string& s : mListener.mLog)
            if (s.rfind("press", 0) == 0 || s.rfind("depress", 0) == 0)
                aCalls.push_back(s);
        EXPECT_EQ(aCalls, c.mExpected);
        EXPECT_FALSE(mButton.mIsDown);
    }
}

TEST_F(ButtonFixture, HoldingTicksOncePerStepOnlyWhileTheMouseIsOver)
{
    mManager.MouseMove(110, 110);
    mManager.MouseDown(110, 110, 1);
    mListener.mLog.clear();
    mManager.UpdateFrame();
    mManager.UpdateFrame();
    mManager.MouseMove(300, 300); // a drag off the button
    mManager.UpdateFrame();
    mManager.MouseMove(111, 111); // back
    mManager.UpdateFrame();
    // Four frames run while the button is held, but the frame spent off the button logs no tick.
    // The button stays down the whole time.
    EXPECT_EQ(mListener.mLog, (Log{"tick 7", "tick 7", "tick 7"}));
    EXPECT_TRUE(mButton.IsButtonDown());
    mManager.MouseUp(111, 111, 1);
    EXPECT_FALSE(mButton.IsButtonDown());
}

TEST_F(ButtonFixture, DisabledButtonReportsNothing)
{
    mButton.SetDisabled(true);
    mManager.MouseMove(110, 110);
    mManager.MouseDown(110, 110, 1);
    mManager.UpdateFrame();
    mManager.MouseUp(110, 110, 1);
    EXPECT_TRUE(mListener.mLog.empty());
    // Re-enabling with the mouse still over the button sets mIsOver without another move.
    mButton.SetDisabled(false); // under the mouse again: hovered at once
    EXPECT_TRUE(mButton.mIsOver);
}

TEST(Dialog, OkCancelButtonsAreLaidOutSideBySideInsideTheInsets)
{
    MemoryImage aButtonImage;
    // The 30 by 40 button image sets the button height to 40.
    aButtonImage.Create(30, 40);
    TestManager aManager;
    Dialog aDialog(nullptr, &aButtonImage, 5, true, L"Header", L"Body", L"", Dialog::BUTTONS_OK_CANCEL);
    aManager.AddWidget(&aDialog);
    aDialog.Resize(100, 50, 400, 300);
    ASSERT_NE(aDialog.mYesButton, nullptr);
    ASSERT_NE(aDialog.mNoButton, nullptr);
    EXPECT_EQ(aDialog.mYesButton->mLabel, L"OK");
    EXPECT_EQ(aDialog.mNoButton->mLabel, L"CANCEL");
    // Insets of 24 give x = 100 + 24 = 124 and y = 50 + 300 - 24 - 40 = 286. The two buttons share
    // 400 - 48 with an 8-pixel gap, so each is 172 wide and No starts at 124 + 172 + 8 = 304.
    EXPECT_EQ(aDialog.mYesButton->GetRect(), Rect(124, 50 + 300 - 24 - 40, (400 - 48 - 8) / 2, 40));
    EXPECT_EQ(aDialog.mNoButton->GetRect(), Rect(124 + 172 + 8, 286, 172, 40));
    // The buttons are top-level siblings, directly in front of the dialog.
    EXPECT_EQ(aDialog.mYesButton->mParent, &aManager);
    aDialog.ZOrderChanged();
    auto it = aManager.mWidgets.begin();
    EXPECT_EQ(*it++, &aDialog);
    // White labels with a button image, black without.
    EXPECT_EQ(aDialog.mYesButton->GetColor(0), Color(255, 255, 255));
    Dialog aPlain(nullptr, nullptr, 6, false, L"", L"", L"Close", Dialog::BUTTONS_FOOTER);
    EXPECT_EQ(aPlain.mYesButton->GetColor(0), Color(0, 0, 0));
    EXPECT_EQ(aPlain.mNoButton, nullptr);
    EXPECT_EQ(aPlain.mYesButton->mLabel, L"Close");
    aPlain.Resize(0, 0, 300, 200);
    // A lone footer button spans the inner width 300 - 48 = 252 at height 24, ending 24 above the
    // bottom: y = 200 - 24 - 24 = 152.
    EXPECT_EQ(aPlain.mYesButton->GetRect(), Rect(24, 200 - 24 - 24, 300 - 48, 24));

    aManager.RemoveWidget(&aDialog);
    // Removing the dialog also takes out the buttons it added to the manager.
    EXPECT_TRUE(aManager.mWidgets.empty()); // the buttons leave with it
}

TEST(Dialog, YesAndNoReachTheListenerThroughTheManager)
{
    // A Yes or No click sets mResult only on release. The listener gets dialog id 42 and the
    // button id in both the press and the release calls.
    for (int aButton : {Dialog::ID_YES, Dialog::ID_NO})
    {
        SCOPED_TRACE(aButton);
        TestManager aManager;
        RecordingListener aListener;
        Dialog aDialog(nullptr, nullptr, 42, true, L"Sure?", L"", L"", Dialog::BUTTONS_YES_NO);
        aDialog.mDialogListener = &aListener;
        aManager.AddWidget(&aDialog);
        aDialog.Resize(200, 200, 400, 200);
        ButtonWidget* aTarget = aButton == Dialog::ID_YES ? static_cast<ButtonWidget*>(aDialog.mYesButton)
                                                           : static_cast<ButtonWidget*>(aDialog.mNoButton);
        const int x = aTarget->mX + 5;
        const int y = aTarget->mY + 5;
        aManager.MouseMove(x, y);
        aManager.MouseDown(x, y, 1);
        EXPECT_EQ(aDialog.mResult, Dialog::kNoResult);
        aManager.MouseUp(x, y, 1);
        EXPECT_EQ(aDialog.mResult, aButton);
        EXPECT_EQ(aListener.mLog, (Log{"dpress 42 " + std::to_string(aButton), "ddepress 42 " + std::to_string(aButton)}));
    }
}

TEST(Dialog, DraggingStopsEightPixelsPastTheEdgesAndDoubleClicksDoNotDrag)
{
    TestManager aManager;
    Dialog aDialog(nullptr, nullptr, 1, false, L"", L"", L"", Dialog::BUTTONS_NONE);
    aManager.AddWidget(&aDialog);
    aDialog.Resize(300, 300, 200, 100);
    aManager.MouseMove(320, 320);
    aManager.MouseDown(320, 320, 1);
    // Grabbed at (320, 320), the dialog keeps the 20-pixel grab offset, so a move to y 330 puts it
    // at 310, while x is clamped to -8.
    aManager.MouseMove(-500, 330);
    EXPECT_EQ(aDialog.mX, -8);
    EXPECT_EQ(aDialog.mY, 310);
    EXPECT_GE(aDialog.mDragMouseX, 8);
    aManager.MouseMove(5000, 5000);
    // At the far edges of the 1024 by 768 area: 1024 - 200 + 8 = 832 and 768 - 100 + 8 = 676. The
    // drag offsets stay at least 8 inside the dialog's edges.
    EXPECT_EQ(aDialog.mX, 1024 - 200 + 8);
    EXPECT_EQ(aDialog.mY, 768 - 100 + 8);
    EXPECT_LE(aDialog.mDragMouseX, 200 - 9);
    EXPECT_LE(aDialog.mDragMouseY, 100 - 9);
    aManager.MouseUp(5000, 5000, 1);
    EXPECT_FALSE(aDialog.mDragging);

    aDialog.Resize(300, 300, 200, 100);
    aManager.MouseMove(320, 320);
    // A press with code 2 starts no drag, so the move leaves the dialog at x 300.
    aManager.MouseDown(320, 320, 2);
    aManager.MouseMove(400, 400);
    EXPECT_EQ(aDialog.mX, 300);
    aManager.MouseUp(400, 400, 2);
}

TEST(Dialog, DrawsWithoutImagesAndMeasuresItsPreferredHeight)
{
    MemoryImage aScreen;
    aScreen.Create(1024, 768);
    TestManager aManager;
    aManager.SetImage(&aScreen);
    Dialog aDialog(nullptr, nullptr, 1, true, L"Header", L"Some body text that wraps over the lines", L"Footer",
                   Dialog::BUTTONS_YES_NO);
    // Measured at a width of 512, before the dialog is added or resized.
    const int aHeight = aDialog.GetPreferredHeight(512);
    // Insets, header, gap, lines, footer and the buttons.
    EXPECT_GT(aHeight, 48 + 10 + 8 + 24 + 8);
    aManager.AddWidget(&aDialog);
    aDialog.Resize(256, 153, 512, aHeight);
    EXPECT_TRUE(aManager.DrawScreen());
    // The default box: outline at (12, 12), grey fill inside it.
    const uint32_t* aPixels = aScreen.GetPixels();
    // Pixels are row-major at 1024 per row. The mask keeps only the low 24 bits of each pixel,
    // leaving the top byte out of the comparison.
    EXPECT_EQ(aPixels[(153 + 40) * 1024 + 256 + 12] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(aPixels[(153 + 60) * 1024 + 256 + 14] & 0xFFFFFF, 0x505050u);
}
