// The application's dialog table: ids, sizing of unsized dialogs, modal
// layers, deferred deletion, the dialog buttons turned into the
// application's button ids, message boxes, the screen-saver log and links.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "WidgetTestSupport.h"
#include "framework/app/VornAppBase.h"
#include "framework/widgets/Dialog.h"
#include "platform/window/MessageBox.h"

using namespace Vorn;
using namespace VornTest;

namespace
{

// The window is 1024 by 768, which unsized dialogs are measured against. The overrides log each
// button id the application receives.
struct TableApp : VornAppBase
{
    Log mButtons;
    TableApp()
    {
        mWidth = 1024;
        mHeight = 768;
        mLoadingThreadEnabled = false;
    }
    void ButtonPress(int theId) override { mButtons.push_back("press " + std::to_string(theId)); }
    void ButtonDepress(int theId) override { mButtons.push_back("depress " + std::to_string(theId)); }
};

// The destructor bumps the caller's counter, so each test can count the deletions the application
// performs and see when they happen.
struct CountedDialog : Dialog
{
    int* mDeleted;
    CountedDialog(int theId, bool isModal, int* theDeleted)
        : Dialog(nullptr, nullptr, theId, isModal, L"Title", L"Line", L"", BUTTONS_OK_CANCEL), mDeleted(theDeleted)
    {
    }
    ~CountedDialog() override { ++*mDeleted; }
};

// The sink records every message-box request and answers VID_OK. The destructor installs an empty
// sink so later tests are unaffected.
struct BoxSink
{
    std::vector<MessageBoxRequest> mBoxes;
    BoxSink()
    {
        SetMessageBoxSink([this](const MessageBoxRequest& r) {
            mBoxes.push_back(r);
            return int(VID_OK);
        });
    }
    ~BoxSink() { SetMessageBoxSink(MessageBoxSink()); }
};

} // namespace

TEST(DialogTable, AnUnsizedDialogIsCentredAtHalfTheWindowWidth)
{
    TableApp anApp;
    Dialog* aDialog = anApp.ShowDialog(3, false, L"Header", L"Some lines", L"", Dialog::BUTTONS_YES_NO);
    EXPECT_EQ(anApp.FindDialog(3), aDialog);
    // Half the width, 1024 / 2, is 512, and centring it gives x (1024 - 512) / 2 = 256. The height
    // comes from the dialog's preferred height at that width.
    EXPECT_EQ(aDialog->mX, 256);
    EXPECT_EQ(aDialog->mY, 153);
    EXPECT_EQ(aDialog->mWidth, 512);
    EXPECT_EQ(aDialog->mHeight, aDialog->GetPreferredHeight(512));
    EXPECT_EQ(aDialog->mParent, anApp.mWidgetManager);
    EXPECT_EQ(anApp.CountDialogs(), 1);
}

TEST(DialogTable, ModalDialogsPushOneLayerAndCloseWithDeferredDeletion)
{
    TableApp anApp;
    int aDeleted = 0;
    auto* aFirst = new CountedDialog(9, true, &aDeleted);
    aFirst->Resize(10, 10, 300, 200);
    anApp.AddDialog(9, aFirst);
    // A modal dialog pushes one modal layer and becomes the base modal widget. A dialog that
    // already has a size keeps its place.
    EXPECT_EQ(anApp.mWidgetManager->mBaseModalWidget, aFirst);
    EXPECT_EQ(anApp.mWidgetManager->mModalLayers.size(), 1u);
    EXPECT_EQ(aFirst->mX, 10); // a sized dialog keeps its place

    // The same id again: the older one is closed and queued for deletion.
    auto* aSecond = new CountedDialog(9, true, &aDeleted);
    anApp.AddDialogObject(aSecond);
    EXPECT_EQ(anApp.CountDialogs(), 1);
    EXPECT_EQ(anApp.FindDialog(9), aSecond);
    EXPECT_EQ(aDeleted, 0);
    EXPECT_EQ(anApp.mWidgetManager->mModalLayers.size(), 1u);
    EXPECT_EQ(anApp.mWidgetManager->mBaseModalWidget, aSecond);
    anApp.ProcessDeferredDeletes();
    EXPECT_EQ(aDeleted, 1);

    // CloseDialog returns true only for an open id. It removes the dialog and its modal layer at
    // once but defers the deletion.
    EXPECT_TRUE(anApp.CloseDialog(9));
    EXPECT_FALSE(anApp.CloseDialog(9)); // no longer open
    EXPECT_TRUE(anApp.mWidgetManager->mModalLayers.empty());
    EXPECT_EQ(anApp.mWidgetManager->mBaseModalWidget, nullptr);
    EXPECT_TRUE(anApp.mWidgetManager->mWidgets.empty());
    EXPECT_EQ(aDeleted, 1);
    anApp.ProcessDeferredDeletes();
    EXPECT_EQ(aDeleted, 2);

    // Closed without removal or deletion: still in the tree and alive.
    auto* aThird = new CountedDialog(4, false, &aDeleted);
    anApp.AddDialog(4, aThird);
    // With both flags false, the dialog leaves the table but stays a child of the manager and is
    // not queued. The caller must delete it, which also takes it out of the tree.
    EXPECT_TRUE(anApp.CloseDialogEx(4, false, false));
    EXPECT_EQ(anApp.CountDialogs(), 0);
    EXPECT_EQ(aThird->mParent, anApp.mWidgetManager);
    anApp.ProcessDeferredDeletes();
    EXPECT_EQ(aDeleted, 2);
    delete aThird; // leaves the tree itself
    EXPECT_TRUE(anApp.mWidgetManager->mWidgets.empty());
}

// Adding the same dialog again neither deletes it nor adds a layer. It ends up listed once, under
// the last id given.
TEST(DialogTable, ADialogAddedAgainStaysAliveUnderOneId)
{
    TableApp anApp;
    int aDeleted = 0;
    auto* aDialog = new CountedDialog(5, true, &aDeleted);
    anApp.AddDialog(5, aDialog);
    anApp.AddDialog(5, aDialog); // the same id again
    anApp.AddDialog(6, aDialog); // and under another id
    anApp.ProcessDeferredDeletes();
    EXPECT_EQ(aDeleted, 0);
    EXPECT_EQ(anApp.CountDialogs(), 1);
    EXPECT_EQ(anApp.FindDialog(5), nullptr);
    EXPECT_EQ(anApp.FindDialog(6), aDialog);
    EXPECT_EQ(aDialog->mParent, anApp.mWidgetManager);
    EXPECT_EQ(anApp.mWidgetManager->mModalLayers.size(), 1u);
    EXPECT_EQ(anApp.mWidgetManager->mBaseModalWidget, aDialog);

    EXPECT_TRUE(anApp.CloseDialog(6));
    anApp.ProcessDeferredDeletes();
    EXPECT_EQ(aDeleted, 1);
    EXPECT_TRUE(anApp.mWidgetManager->mModalLayers.empty());
    EXPECT_TRUE(anApp.mWidgetManager->mWidgets.empty());
}

// The table is keyed by the id passed to AddDialog, not the dialog's own id, so 7 is not found.
// The destructor deletes each open dialog once.
TEST(DialogTable, ADialogAddedUnderAnotherIdIsDeletedOnceAtTheEnd)
{
    int aDeleted = 0;
    {
        TableApp anApp;
        anApp.AddDialog(5, new CountedDialog(7, true, &aDeleted));
        anApp.AddDialog(6, new CountedDialog(6, false, &aDeleted));
        EXPECT_EQ(anApp.CountDialogs(), 2);
        EXPECT_EQ(anApp.FindDialog(7), nullptr);
    } // the application's destructor deletes what is still open
    EXPECT_EQ(aDeleted, 2);
}

TEST(DialogTable, DialogButtonsBecomeTheApplicationsButtonIds)
{
    TableApp anApp;
    Dialog* aDialog = anApp.ShowDialog(7, true, L"Quit?", L"", L"", Dialog::BUTTONS_YES_NO);
    WidgetManager& aManager = *anApp.mWidgetManager;
    for (Widget* aButton : {(Widget*)aDialog->mYesButton, (Widget*)aDialog->mNoButton})
    {
        aManager.MouseMove(aButton->mX + 3, aButton->mY + 3);
        aManager.MouseDown(aButton->mX + 3, aButton->mY + 3, 1);
        aManager.MouseUp(aButton->mX + 3, aButton->mY + 3, 1);
    }
    // The yes button arrives as 2000 plus the dialog id and the no button as 3000 plus it: 2007
    // and 3007 here, 3008 for dialog 8 below. Each button gives a press and a depress.
    // DialogButtonPress with any other button id sends nothing.
    EXPECT_EQ(anApp.mButtons, (Log{"press 2007", "depress 2007", "press 3007", "depress 3007"}));
    anApp.DialogButtonPress(7, 55); // other ids are ignored
    EXPECT_EQ(anApp.mButtons.size(), 4u);
    // The application's destructor deletes what is still open.
}

TEST(DialogTable, MessageBoxesGoToTheSinkOrToTheScreenSaverLog)
{
    BoxSink aSink;
    TableApp anApp;
    EXPECT_EQ(anApp.ShowMessageBox(L"Text \u0416", L"Caption", VMB_OK), VID_OK);
    anApp.ShowErrorPopup(L"Broken");
    ASSERT_EQ(aSink.mBoxes.size(), 2u);
    EXPECT_EQ(aSink.mBoxes[0].mText, L"Text \u0416");
    // The error pop-up uses the caption "FATAL ERROR" and the error icon.
    EXPECT_EQ(aSink.mBoxes[1].mCaption, L"FATAL ERROR");
    EXPECT_EQ(aSink.mBoxes[1].mFlags & VMB_ICONMASK, uint32_t(VMB_ICONERROR));

    anApp.mShutdown = true; // the pop-up shows nothing while shutting down
    anApp.ShowErrorPopupNarrow("late");
    EXPECT_EQ(aSink.mBoxes.size(), 2u);
    anApp.mShutdown = false;

    // The process id in the name keeps concurrent test runs from sharing one log file.
    const std::string aPath = ::testing::TempDir() + "ScrError_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream anOld(aPath);
        anOld << "old run\n";
    }
    // As a screen saver, both the message box and the error pop-up skip the sink. They write lines
    // to the log and replace the old run's text, and the message box still returns VID_OK.
    anApp.mIsScreenSaver = true;
    anApp.mScreenSaverLogPath = aPath;
    EXPECT_EQ(anApp.ShowMessageBoxNarrow("first", "c", VMB_YESNO), VID_OK);
    anApp.ShowErrorPopup(L"second");
    EXPECT_EQ(aSink.mBoxes.size(), 2u);
    std::ifstream aLog(aPath);
    std::string aLine1, aLine2, aLine3;
    std::getline(aLog, aLine1);
    std::getline(aLog, aLine2);
    EXPECT_FALSE(std::getline(aLog, aLine3)); // the old run's text is gone
    EXPECT_EQ(aLine1.rfind("first ", 0), 0u);
    EXPECT_EQ(aLine2.rfind("second ", 0), 0u);
    // "first " is 6 characters and the hour takes 7 and 8... so index 8 is the colon after the
    // hour.
    EXPECT_EQ(aLine1[8], ':'); // "first HH:MM:SS tick"
    std::remove(aPath.c_str());
}

TEST(DialogTable, OnlyWebLinksOpenAndARepeatedRequestIsIgnored)
{
    TableApp anApp;
    EXPECT_TRUE(anApp.OpenUrl("https://example.org/help"));
    EXPECT_TRUE(anApp.mLinkPending);
    // The time is moved back so that a refreshed request time would show as a difference.
    anApp.mLinkRequestTime -= 100; // the same link again while pending changes nothing
    const uint32_t aRequest = anApp.mLinkRequestTime;
    EXPECT_TRUE(anApp.OpenUrl("https://example.org/help"));
    EXPECT_EQ(anApp.mLinkRequestTime, aRequest);
    anApp.OnUrlOpenSucceeded("https://example.org/help");
    EXPECT_FALSE(anApp.mLinkPending);

    // Non-web schemes, a link with no host, a space in the host and shell text are all refused,
    // and none of them leaves a link pending.
    for (const char* aBad : {"file:///etc/passwd", "javascript:alert(1)", "http://", "https://a b", "; rm -rf ~"})
    {
        SCOPED_TRACE(aBad);
        EXPECT_FALSE(anApp.OpenUrl(aBad));
        EXPECT_FALSE(anApp.mLinkPending);
    }
    EXPECT_EQ(anApp.ReadProductVersion("/bin/sh"), "");
}

// Each case builds a fresh application and ages the request. Inactive for 9 seconds settles the
// link and starts shutdown; inactive for 5 does not yet. Active for 13 seconds settles it without
// shutdown; active for 11 does not yet.
TEST(DialogTable, APendingLinkIsSettledByActivationAndTime)
{
    struct Case
    {
        const char* mName;
        bool mActive;
        uint32_t mAgo;
        bool mStillPending;
        bool mShutdown;
    };
    const Case kCases[] = {
        {"inactive for 9 s: the browser took over", false, 9000, false, true},
        {"inactive for 5 s: not yet", false, 5000, true, false},
        {"active for 13 s: it failed", true, 13000, false, false},
        {"active for 11 s: not yet", true, 11000, true, false},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        TableApp anApp;
        ASSERT_TRUE(anApp.OpenUrl("http://example.org/", true));
        anApp.mActive = c.mActive;
        anApp.mLinkRequestTime -= c.mAgo;
        anApp.CheckPendingLink();
        EXPECT_EQ(anApp.mLinkPending, c.mStillPending);
        EXPECT_EQ(anApp.mShutdown.load(), c.mShutdown);
    }
}

// The override answers No on the third frame, and WaitForResult keeps running frames until that
// answer arrives. The dialog is then closed, and the application gets depress 3008.
TEST(DialogTable, WaitForResultRunsLoopStepsUntilAButtonAnswers)
{
    struct AnsweringApp : TableApp
    {
        int mUpdates = 0;
        void UpdateFrame() override
        {
            TableApp::UpdateFrame();
            if (++mUpdates == 3)
                FindDialog(8)->ButtonDepress(Dialog::ID_NO);
        }
    };
    AnsweringApp anApp;
    Dialog* aDialog = anApp.ShowDialog(8, true, L"Leave?", L"", L"", Dialog::BUTTONS_YES_NO);
    EXPECT_EQ(aDialog->WaitForResult(true), int(Dialog::ID_NO));
    EXPECT_GE(anApp.mUpdates, 3);
    EXPECT_EQ(anApp.FindDialog(8), nullptr); // closed when done
    EXPECT_EQ(anApp.mButtons, (Log{"depress 3008"}));
    anApp.ProcessDeferredDeletes();
}

// The answer closes dialog 8 and opens a follow-up under the same id. WaitForResult must still
// return ID_NO and leave the follow-up open. After 200 frames mLeaveLoop ends the wait, and the
// final check shows that bound was never reached.
TEST(DialogTable, WaitForResultNeverReadsADialogItsAnswerClosed)
{
    // The answer closes the dialog (deleted at the end of that step) and
    // opens another one under the same id.
    struct ClosingApp : TableApp
    {
        int mUpdates = 0;
        Dialog* mFollowUp = nullptr;
        void UpdateFrame() override
        {
            TableApp::UpdateFrame();
            if (++mUpdates == 3)
                FindDialog(8)->ButtonDepress(Dialog::ID_NO);
            if (mUpdates > 200)
                mLeaveLoop = true; // a wait that never ends fails, not hangs
        }
        void ButtonDepress(int theId) override
        {
            TableApp::ButtonDepress(theId);
            CloseDialog(8);
            mFollowUp = ShowDialog(8, false, L"Bye", L"", L"", Dialog::BUTTONS_FOOTER);
        }
    };
    ClosingApp anApp;
    Dialog* aDialog = anApp.ShowDialog(8, true, L"Leave?", L"", L"", Dialog::BUTTONS_YES_NO);
    EXPECT_EQ(aDialog->WaitForResult(true), int(Dialog::ID_NO));
    EXPECT_EQ(anApp.mButtons, (Log{"depress 3008"}));
    ASSERT_NE(anApp.mFollowUp, nullptr);
    EXPECT_EQ(anApp.FindDialog(8), anApp.mFollowUp); // the follow-up stays open
    EXPECT_LT(anApp.mUpdates, 200);
}
