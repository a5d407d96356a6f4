// The application's part in the crash report: hiding for it, its lines of
// the report, and where the report is written.
#include "framework/app/CrashReport.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "platform/os/CrashSignals.h"
#include "platform/window/Window.h"

namespace Vorn
{

void VornAppBase::HideForCrashReport()
{
    SetMusicVolume(0);
    if (mMainWindow != nullptr)
        mMainWindow->Hide();
    mHiddenForCrash = true;
    ApplyCursor();
}

std::string VornAppBase::BuildCrashInfoText()
{
    char aBuffer[2048];
    Platform::SafeText aText(aBuffer, sizeof(aBuffer));
    FormatCrashAppLines(aText, *this, GetTickCountMs());
    return aText.Get();
}

void VornAppBase::PrepareCrashReport()
{
    mCrashMainThreadId = Platform::CurrentThreadId();
    std::wstring aFolder = GetAppDataFolder();
    // The folder is made when a report is written, not before.
    if (!aFolder.empty())
        SetCrashReportFolder(WStringToString(aFolder));
}

} // namespace Vorn
