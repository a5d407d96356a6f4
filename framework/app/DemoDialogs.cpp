// The playback's two dialogs, built of our widgets: the marker list (a
// button per marker still ahead, with its time before the demo's end) and
// the jump to a typed time. They run a loop of their own in which the
// watcher's live input reaches them and no update step runs, so the replay
// stands still until they close.
#include <cwctype>

#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/os/SettingsStore.h"

namespace Vorn
{

namespace
{

// Dialog ids the dialog table of a game never hands out.
constexpr int kMarkerListDialogId = -13001;
constexpr int kJumpToTimeDialogId = -13002;
constexpr int kMarkerRowHeight = 26;

class MarkerListDialog : public Dialog
{
public:
    MarkerListDialog(const std::vector<std::wstring>& theLines, const std::vector<int>& theSteps)
        : Dialog(nullptr, nullptr, kMarkerListDialogId, true, L"Marker List", L"", L"Cancel", BUTTONS_FOOTER),
          mSteps(theSteps)
    {
        mDialogListener = nullptr;
        for (size_t i = 0; i < theLines.size(); i++)
        {
            ButtonWidget* aButton = new ButtonWidget(int(i), this);
            aButton->mLabel = theLines[i];
            aButton->mLabelJustify = ButtonWidget::BUTTON_LABEL_LEFT;
            mButtons.push_back(aButton);
            AddWidget(aButton);
        }
    }
    ~MarkerListDialog() override
    {
        for (ButtonWidget* aButton : mButtons)
        {
            RemoveWidget(aButton);
            delete aButton;
        }
    }
    void Resize(int theX, int theY, int theWidth, int theHeight) override
    {
        Dialog::Resize(theX, theY, theWidth, theHeight);
        for (size_t i = 0; i < mButtons.size(); i++)
            mButtons[i]->Resize(24, 56 + int(i) * kMarkerRowHeight, theWidth - 48, kMarkerRowHeight - 4);
    }
    void ButtonDepress(int theId) override
    {
        if (theId >= 0 && size_t(theId) < mSteps.size())
        {
            mJumpStep = mSteps[size_t(theId)];
            mResult = ID_OK;
        }
        else if (theId == ID_FOOTER)
            mResult = ID_CANCEL;
    }
    void KeyChar(wchar_t theChar) override
    {
        if (theChar == 27)
            mResult = ID_CANCEL;
    }
    bool WantsFocus() override { return true; }

    std::vector<int> mSteps;
    std::vector<ButtonWidget*> mButtons;
    int mJumpStep = -1;
};

class JumpToTimeDialog : public Dialog
{
public:
    explicit JumpToTimeDialog(const std::string& theText)
        : Dialog(nullptr, nullptr, kJumpToTimeDialogId, true, L"Jump To Time", L"", L"", BUTTONS_OK_CANCEL),
          mText(theText)
    {
        mDialogListener = nullptr;
        mYesButton->mLabel = L"Ok";
        mNoButton->mLabel = L"Cancel";
        ShowText();
    }
    // The typed text: times are digits and ':', at most 500 characters.
    void KeyChar(wchar_t theChar) override
    {
        if (theChar == 8)
        {
            if (!mText.empty())
                mText.pop_back();
        }
        else if (theChar == 13)
            mResult = ID_OK;
        else if (theChar == 27)
            mResult = ID_CANCEL;
        else if (((theChar >= '0' && theChar <= '9') || theChar == ':') && mText.size() < 500)
            mText += char(theChar);
        ShowText();
    }
    bool WantsFocus() override { return true; }
    void ShowText()
    {
        mDialogLines = StringToWString(mText) + L"_";
        MarkDirty();
    }

    std::string mText;
};

} // namespace

int VornAppBase::RunDemoDialog(Dialog* theDialog)
{
    // The replayed state of the widgets is put back afterwards: the
    // watcher's keys and mouse belong to the dialog only.
    bool aKeys[255];
    std::copy(std::begin(mWidgetManager->mKeyDown), std::end(mWidgetManager->mKeyDown), aKeys);
    int aMouseX = mWidgetManager->mLastMouseX;
    int aMouseY = mWidgetManager->mLastMouseY;
    Widget* aFocus = mWidgetManager->mFocusWidget;
    // The watcher works in the window: it has the focus while the dialog
    // is open, whatever the replay says.
    bool aHadFocus = mWidgetManager->mHasFocus;
    mWidgetManager->mHasFocus = true;

    mDemoDialogOpen = true;
    mWidgetManager->AddWidget(theDialog);
    mWidgetManager->AddBaseModal(theDialog);
    mWidgetManager->SetFocus(theDialog);
    while (theDialog->mResult == Dialog::kNoResult && !mShutdown && !mShutdownRequested)
    {
        PumpMessages();
        while (HandleQueuedMessage())
        {
        }
        DrawFrame();
        mClock->Sleep(static_cast<uint32_t>(std::max(mFrameTime, 1)));
    }
    int aResult = theDialog->mResult;
    mWidgetManager->RemoveBaseModal(theDialog);
    mWidgetManager->RemoveWidget(theDialog);
    mDemoDialogOpen = false;

    std::copy(aKeys, aKeys + 255, mWidgetManager->mKeyDown);
    mWidgetManager->mLastMouseX = aMouseX;
    mWidgetManager->mLastMouseY = aMouseY;
    mWidgetManager->SetFocus(aFocus);
    mWidgetManager->mHasFocus = aHadFocus;
    mWidgetManager->MarkAllDirty();
    mLastPresentTime = mClock->Now();
    ResetTimingBase();
    return aResult;
}

int VornAppBase::ShowMarkerListDialog()
{
    if (mDemoDialogOpen || mWidgetManager == nullptr)
        return -1;
    std::vector<int> aSteps;
    std::vector<std::wstring> aLines = DemoMarkerLines(&aSteps);
    MarkerListDialog* aDialog = new MarkerListDialog(aLines, aSteps);
    int aWidth = std::min(420, mWidth);
    int aHeight = 130 + int(aLines.size()) * kMarkerRowHeight;
    aDialog->Resize((mWidth - aWidth) / 2, std::max((mHeight - aHeight) / 2, 0), aWidth, aHeight);
    int aResult = RunDemoDialog(aDialog);
    if (aResult == Dialog::ID_OK && aDialog->mJumpStep > mUpdateCount)
        mFastForwardToUpdateNum = aDialog->mJumpStep;
    delete aDialog;
    return aResult == Dialog::ID_OK ? 1 : 0;
}

int VornAppBase::ShowJumpToTimeDialog()
{
    if (mDemoDialogOpen || mWidgetManager == nullptr)
        return -1;
    // The last time typed, kept in the settings store itself (not through
    // the demo, which answers the program's own registry questions).
    std::string aKeyPath = "SOFTWARE\\" + mRegKey;
    std::string aText;
    uint32_t aType = 0;
    std::vector<uint8_t> aData;
    if (!mRegKey.empty() &&
        GetSettingsStore()->GetValue(aKeyPath, "DemoJumpTime", aType, aData) == Platform::SettingsResult::Ok &&
        aType == kRegSz && aData.size() <= 1000)
    {
        aText.assign(aData.begin(), aData.end());
        aText = aText.substr(0, aText.find('\0'));
    }
    JumpToTimeDialog* aDialog = new JumpToTimeDialog(aText);
    int aWidth = std::min(320, mWidth);
    aDialog->Resize((mWidth - aWidth) / 2, std::max((mHeight - 160) / 2, 0), aWidth, 160);
    int aResult = RunDemoDialog(aDialog);
    if (aResult == Dialog::ID_OK)
    {
        std::string aTyped = aDialog->mText;
        if (!mRegKey.empty())
            GetSettingsStore()->SetValue(aKeyPath, "DemoJumpTime", kRegSz,
                                         reinterpret_cast<const uint8_t*>(aTyped.c_str()), uint32_t(aTyped.size() + 1));
        JumpToDemoTime(aTyped);
    }
    delete aDialog;
    return aResult == Dialog::ID_OK ? 1 : 0;
}

} // namespace Vorn
