// The application's dialog table (open dialogs by id, modal ones as the
// widget manager's base modal widget, closing with deferred deletion),
// message boxes and the fatal-error pop-up through the platform's message
// box, the screen-saver error log, and opening links.
#include <ctime>
#include <cstdio>

#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/display/DDInterface.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/os/Clock.h"
#include "platform/os/Shell.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

namespace Vorn
{

Dialog* VornAppBase::CreateDialog(int theDialogId, bool isModal, const std::wstring& theDialogHeader,
                                  const std::wstring& theDialogLines, const std::wstring& theDialogFooter,
                                  int theButtonMode)
{
    return new Dialog(nullptr, nullptr, theDialogId, isModal, theDialogHeader, theDialogLines, theDialogFooter,
                      theButtonMode);
}

Dialog* VornAppBase::ShowDialog(int theDialogId, bool isModal, const std::wstring& theDialogHeader,
                                const std::wstring& theDialogLines, const std::wstring& theDialogFooter,
                                int theButtonMode)
{
    CloseDialog(theDialogId);
    Dialog* aDialog =
        CreateDialog(theDialogId, isModal, theDialogHeader, theDialogLines, theDialogFooter, theButtonMode);
    AddDialog(theDialogId, aDialog);
    return aDialog;
}

Dialog* VornAppBase::FindDialog(int theDialogId)
{
    auto it = mDialogMap.find(theDialogId);
    return it != mDialogMap.end() ? it->second : nullptr;
}

void VornAppBase::AddDialogObject(Dialog* theDialog) { AddDialog(theDialog->mId, theDialog); }

// The table entry of a dialog: its key is the id it was added under, which
// need not be the id it was constructed with.
static std::map<int, Dialog*>::iterator FindDialogEntry(std::map<int, Dialog*>& theMap, Dialog* theDialog)
{
    auto it = theMap.begin();
    while (it != theMap.end() && it->second != theDialog)
        ++it;
    return it;
}

void VornAppBase::AddDialog(int theDialogId, Dialog* theDialog)
{
    // A dialog added again is taken out of the table, not deleted: the
    // table would keep it after its deferred deletion.
    auto anEntry = FindDialogEntry(mDialogMap, theDialog);
    if (anEntry != mDialogMap.end())
        CloseDialogEx(anEntry->first, true, false);
    CloseDialog(theDialogId);
    if (theDialog->mWidth == 0)
    {
        const int aWidth = mWidth / 2;
        const int aHeight = theDialog->GetPreferredHeight(aWidth);
        theDialog->Resize((mWidth - aWidth) / 2, mHeight / 5, aWidth, aHeight);
    }
    mDialogMap[theDialogId] = theDialog;
    mDialogList.push_back(theDialog);
    mWidgetManager->AddWidget(theDialog);
    if (theDialog->IsModal())
    {
        mWidgetManager->AddBaseModal(theDialog);
        ModalDialogOpened();
    }
}

bool VornAppBase::CloseDialogObject(Dialog* theDialog) { return CloseDialog(theDialog->mId); }

bool VornAppBase::CloseDialog(int theDialogId) { return CloseDialogEx(theDialogId, true, true); }

bool VornAppBase::CloseDialogEx(int theDialogId, bool removeWidget, bool deleteWidget)
{
    auto it = mDialogMap.find(theDialogId);
    if (it == mDialogMap.end())
        return false;
    Dialog* aDialog = it->second;
    if (aDialog->mResult == -1)
        aDialog->mResult = 0;
    for (auto aListIt = mDialogList.begin(); aListIt != mDialogList.end(); ++aListIt)
    {
        if (*aListIt == aDialog)
        {
            mDialogList.erase(aListIt);
            break;
        }
    }
    mDialogMap.erase(it);
    if (removeWidget || deleteWidget)
        mWidgetManager->RemoveWidget(aDialog);
    if (aDialog->IsModal())
    {
        ModalDialogClosed();
        mWidgetManager->RemoveBaseModal(aDialog);
    }
    if (deleteWidget)
        DeferDelete(aDialog);
    return true;
}

int VornAppBase::CountDialogs() { return static_cast<int>(mDialogMap.size()); }

void VornAppBase::DeleteAllDialogs()
{
    while (!mDialogList.empty())
    {
        Dialog* aDialog = mDialogList.front();
        // Closed under the id it was added with, so that it leaves the list.
        auto anEntry = FindDialogEntry(mDialogMap, aDialog);
        if (anEntry == mDialogMap.end() || !CloseDialogEx(anEntry->first, true, false))
            mDialogList.erase(mDialogList.begin());
        delete aDialog;
    }
}

void VornAppBase::DialogButtonPress(int theDialogId, int theButtonId)
{
    if (theButtonId == Dialog::ID_YES)
        ButtonPress(theDialogId + 2000);
    else if (theButtonId == Dialog::ID_NO)
        ButtonPress(theDialogId + 3000);
}

void VornAppBase::DialogButtonDepress(int theDialogId, int theButtonId)
{
    if (theButtonId == Dialog::ID_YES)
        ButtonDepress(theDialogId + 2000);
    else if (theButtonId == Dialog::ID_NO)
        ButtonDepress(theDialogId + 3000);
}

void VornAppBase::EnterSystemDialog()
{
    if (mIsPhysWindowed)
        return;
    if (mDDInterface != nullptr)
    {
        mDDInterface->FlipToGDISurface();
        mInSystemDialog = true;
    }
}

void VornAppBase::LeaveSystemDialog()
{
    if (!mIsPhysWindowed)
        mInSystemDialog = false;
    // Input made while the box was open is not delivered afterwards.
    if (mMainWindow != nullptr)
        FlushInput();
    ResetTimingBase();
    ClearKeyStates();
    if (mWidgetManager != nullptr && mWidgetManager->mLastDownWidget != nullptr)
    {
        mWidgetManager->CancelMouseDown();
        ReleaseCapture();
    }
}

int VornAppBase::ShowMessageBox(const std::wstring& theText, const std::wstring& theTitle, int theFlags)
{
    if (IsScreenSaver())
    {
        LogScreenSaverError(WStringToString(theText));
        return VID_OK;
    }
    EnterSystemDialog();
    const int aResult = Vorn::ShowMessageBox(mMainWindow != nullptr ? mMainWindow->GetHandle() : 0, theText,
                                             theTitle, static_cast<uint32_t>(theFlags));
    LeaveSystemDialog();
    return aResult;
}

// The narrow forms read their bytes as UTF-8, other bytes as Latin-1, as
// the platform's narrow message box does.
int VornAppBase::ShowMessageBoxNarrow(const std::string& theText, const std::string& theTitle, int theFlags)
{
    return ShowMessageBox(StringToWString(theText), StringToWString(theTitle), theFlags);
}

void VornAppBase::ShowErrorPopup(const std::wstring& theError)
{
    if (IsScreenSaver())
    {
        LogScreenSaverError(WStringToString(theError));
        return;
    }
    EnterSystemDialog();
    if (!mShutdown || mShowingDemoFailure)
        Vorn::ShowMessageBox(mMainWindow != nullptr ? mMainWindow->GetHandle() : 0, theError,
                             GetString("FATAL_ERROR", L"FATAL ERROR"), VMB_ICONERROR);
    LeaveSystemDialog();
}

void VornAppBase::ShowErrorPopupNarrow(const std::string& theError) { ShowErrorPopup(StringToWString(theError)); }

void VornAppBase::LogScreenSaverError(const std::string& theError)
{
    std::string aPath = mScreenSaverLogPath;
    if (aPath.empty())
        aPath = WStringToString(GetAppDataFolder()) + "ScrError.txt";
    // The first line of a run starts the file afresh.
    FILE* aFile = std::fopen(aPath.c_str(), mScreenSaverLogStarted ? "a+" : "w");
    if (aFile == nullptr)
        return;
    mScreenSaverLogStarted = true;
    char aTime[16] = "00:00:00";
    const std::time_t aNow = std::time(nullptr);
    std::tm aLocal{};
    if (localtime_r(&aNow, &aLocal) != nullptr)
        std::strftime(aTime, sizeof(aTime), "%H:%M:%S", &aLocal);
    std::fprintf(aFile, "%s %s %u\n", theError.c_str(), aTime, static_cast<unsigned>(GetTickCountMs()));
    std::fclose(aFile);
}

void VornAppBase::OnUrlOpenFailed(const std::string&) { mLinkPending = false; }

void VornAppBase::OnUrlOpenSucceeded(const std::string&)
{
    mLinkPending = false;
    if (mShutdownAfterLink)
        Shutdown();
}

bool VornAppBase::OpenUrl(const std::string& theUrl, bool shutdownOnOpen)
{
    if (mLinkPending && mPendingLink == theUrl)
        return true;
    mShutdownAfterLink = shutdownOnOpen;
    mLinkPending = true;
    mPendingLink = theUrl;
    mLinkRequestTime = GetTickCountMs();
    // Only http and https links are opened (an argument vector, never a
    // shell); OpenLink refuses anything else.
    if (IsOpenableLink(theUrl) && OpenLink(theUrl))
        return true;
    if (!IsOpenableLink(theUrl))
        std::fprintf(stderr, "[open link] refused: %s\n", theUrl.c_str());
    OnUrlOpenFailed(theUrl);
    return false;
}

void VornAppBase::CheckPendingLink()
{
    if (!mLinkPending)
        return;
    const uint32_t anElapsed = GetTickCountMs() - mLinkRequestTime;
    if (!mActive && anElapsed > 8000)
        OnUrlOpenSucceeded(mPendingLink);
    else if (mActive && anElapsed > 12000)
        OnUrlOpenFailed(mPendingLink);
}

std::string VornAppBase::ReadProductVersion(const std::string&)
{
    // Executables here carry no version resource: the "not found" result.
    return std::string();
}

} // namespace Vorn
