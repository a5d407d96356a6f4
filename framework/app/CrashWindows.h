#pragma once
// The crash window and the error-report windows. The crash window shows the
// report with "Close Now" (and "Copy Report", which puts it on the clipboard
// only when the player asks); with an error-report server configured and an
// application it also offers "Send Report", which opens the error-details
// window and uploads the report as one multipart request over HTTPTransfer,
// offering a retry while the server cannot be reached. This game configures
// no server.
#include <map>
#include <string>

namespace Vorn
{

// Shows the crash window; returns when the player closed it.
void ShowCrashWindow();
// The error-details window: the upload starts from it.
void ShowDetailsWindow();

extern std::string gCrashUserText;
extern const char* const kErrorReportBoundary;

// The multipart body: the application's extra fields in name order, the
// product, version, user text, error title and text, and the attachment
// when theAttach is set (a file that cannot be read gives an empty part).
std::string BuildErrorReportBody(const std::map<std::string, std::string>& theFields, const std::string& theProduct,
                                 const std::string& theVersion, const std::string& theUserText, bool theAttach);
// The whole request for gErrorReportServer.
std::string BuildErrorReportRequest(const std::string& theBody);
// Sends the report and waits for the transfer's end; its result code.
int UploadCrashReport(bool theAttach);

} // namespace Vorn
