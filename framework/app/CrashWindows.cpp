// The crash window, the error-details window and the upload of the report.
#include "framework/app/CrashWindows.h"

#include <vector>

#include "framework/app/CrashReport.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/core/HTTPTransfer.h"
#include "platform/os/CrashWindow.h"
#include "platform/os/Files.h"
#include "platform/window/Clipboard.h"
#include "platform/window/MessageBox.h"

namespace Vorn
{

// Sent as the "usertext" form field with each upload.
std::string gCrashUserText;
// Used both in the request's Content-Type header and around each form part, so the two must share
// this one constant.
const char* const kErrorReportBoundary = "---------------------------7d3e1f30eec";

namespace
{

// No window loop runs for ever: each window answers at most this often.
constexpr int kMaxWindowRounds = 100;
// 64 MiB.
constexpr size_t kMaxAttachmentBytes = 64u << 20;

// One multipart part: a boundary line, the disposition naming the field, a blank line, then the
// value followed by a line end.
std::string FormPart(const std::string& theName, const std::string& theValue)
{
    return std::string("--") + kErrorReportBoundary + "\r\nContent-Disposition: form-data; name=\"" + theName +
           "\"\r\n\r\n" + theValue + "\r\n";
}

std::string ReadAttachment(const std::wstring& thePath)
{
    // A demo past the limit is of no use in part: none is sent.
    std::vector<uint8_t> aBytes;
    // A failed read, or a file over the limit, gives an empty string, so the demo part goes out
    // empty.
    if (!Platform::ReadWholeFile(WStringToString(thePath), aBytes, kMaxAttachmentBytes))
        return std::string();
    return std::string(aBytes.begin(), aBytes.end());
}

} // namespace

// The application's fields come first, in name order because they come from a std::map; then the
// fixed fields, the optional demo part, and the closing boundary ending in "--".
std::string BuildErrorReportBody(const std::map<std::string, std::string>& theFields, const std::string& theProduct,
                                 const std::string& theVersion, const std::string& theUserText, bool theAttach)
{
    std::string aBody;
    for (const auto& [aName, aValue] : theFields)
        aBody += FormPart(aName, aValue);
    aBody += FormPart("prod", theProduct);
    aBody += FormPart("version", theVersion);
    aBody += FormPart("usertext", theUserText);
    aBody += FormPart("errortitle", gCrashTitle);
    aBody += FormPart("errortext", gCrashText);
    if (theAttach)
    {
        // The file name sent is fixed, whatever the attachment's path.
        aBody += std::string("--") + kErrorReportBoundary +
                 "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"zenlit.dmo\"\r\n"
                 "Content-Type: application/octet-stream\r\n\r\n";
        aBody += ReadAttachment(gCrashAttachmentPath);
        aBody += "\r\n";
    }
    aBody += std::string("--") + kErrorReportBoundary + "--\r\n";
    return aBody;
}

std::string BuildErrorReportRequest(const std::string& theBody)
{
    // The Host header names the host (and a port other than 80), never the
    // scheme or path the configured server text may carry.
    std::string aHost = HTTPTransfer::HostHeader(HTTPTransfer::ParseServerUrl(gErrorReportServer));
    // Content-Length is the body's size in bytes, and Connection: close asks the server to end the
    // connection after replying.
    return std::string("POST /vantro_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=") +
           kErrorReportBoundary + "\r\nUser-Agent: Mozilla/4.0 (compatible; zenlit)\r\nHost: " + aHost +
           "\r\nContent-Length: " + std::to_string(theBody.size()) + "\r\nConnection: close\r\n\r\n" + theBody;
}

int UploadCrashReport(bool theAttach)
{
    VornAppBase* anApp = gCrashReportApp.load();
    // Without an application or a server, no request is sent and RESULT_INVALID_ADDR is returned.
    if (anApp == nullptr || gErrorReportServer.empty())
        return HTTPTransfer::RESULT_INVALID_ADDR;
    std::map<std::string, std::string> aFields;
    anApp->AddCrashReportFields(aFields);
    std::string aBody = BuildErrorReportBody(aFields, anApp->mProdName, anApp->mProductVersion, gCrashUserText,
                                             theAttach && gCrashAttach);
    HTTPTransfer& aTransfer = GetErrorReportTransfer();
    aTransfer.SendRequestString(BuildErrorReportRequest(aBody));
    aTransfer.WaitFinished(); // the transfer's time-outs bound the wait
    return aTransfer.GetResultCode();
}

void ShowDetailsWindow()
{
    // No text field exists without the display: the player's own text stays
    // empty. The demo goes along only when the player picks it.
    std::vector<std::string> aButtons;
    // With an application the buttons are Continue (0), then Continue with Demo (1) when there is
    // an attachment, then Abort; without one, Abort is the only button, at index 0.
    bool anApp = gCrashReportApp.load() != nullptr;
    if (anApp)
    {
        aButtons.push_back("Continue");
        if (gCrashAttach)
            aButtons.push_back("Continue with Demo");
    }
    aButtons.push_back("Abort");
    int aChoice = Platform::ShowCrashChoiceBox(
        "Error Details", "Please help out by providing as much information as you can about this crash.", aButtons);
    // Abort is always the last button, so this test picks it out in every layout.
    if (aChoice == static_cast<int>(aButtons.size()) - 1)
    {
        gCrashWindowClose = true;
        return;
    }
    // Index 1 can mean the demo button only: when there is no attachment, 1 is Abort, which has
    // already returned.
    bool anAttach = aChoice == 1;
    // Stops on success or abort, or when the player cancels the retry box; any other failure
    // resets the transfer before the next try.
    for (int aRound = 0; aRound < kMaxWindowRounds; aRound++)
    {
        int aResult = UploadCrashReport(anAttach);
        if (aResult == HTTPTransfer::RESULT_DONE || aResult == HTTPTransfer::RESULT_ABORTED)
            break;
        GetErrorReportTransfer().Reset();
        if (ShowMessageBox(0, L"Failed to connect to server.", L"Connection Failed", VMB_RETRYCANCEL) != VID_RETRY)
            break;
    }
    // Closes the crash window after sending, whether or not the upload succeeded.
    gCrashWindowClose = true;
}

void ShowCrashWindow()
{
    gCrashWindowClose = false;
    // Offers sending only when UploadCrashReport would go ahead: a server is set and the
    // application still exists.
    const bool canSend = !gErrorReportServer.empty() && gCrashReportApp.load() != nullptr;
    std::vector<std::string> aButtons;
    if (canSend)
        aButtons.push_back("Send Report");
    aButtons.push_back("Copy Report");
    aButtons.push_back("Close Now");
    const std::string aText = "An unexpected error has occured!\r\n\r\n" + gCrashText;
    // The window is shown again after each Copy Report, until a button closes it or the round
    // limit is reached.
    for (int aRound = 0; aRound < kMaxWindowRounds && !gCrashWindowClose; aRound++)
    {
        int aChoice = Platform::ShowCrashChoiceBox("Fatal Error!", aText, aButtons);
        // The returned choice is used directly as an index into aButtons.
        const std::string& aButton = aButtons[static_cast<size_t>(aChoice)];
        if (aButton == "Copy Report")
        {
            // Copies through the application when it still exists, otherwise through the platform
            // clipboard.
            if (VornAppBase* anApp = gCrashReportApp.load())
                anApp->CopyToClipboard(gCrashText);
            else
                SetClipboardText(gCrashText);
        }
        else if (aButton == "Send Report")
            ShowDetailsWindow();
        else
            gCrashWindowClose = true;
    }
}

} // namespace Vorn
