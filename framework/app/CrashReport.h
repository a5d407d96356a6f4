#pragma once
// The crash handler: a fatal signal ends here. The report (exception,
// module and logical address, call stack, registers, system and application
// facts) is formatted into a fixed buffer and written to "crash.txt" in the
// per-user data folder with async-signal-safe calls only. After that, with
// the report safe on disk, the handler hides the game, saves a demo being
// recorded, applies a linker map file's symbols when one lies in the working
// folder, and shows the crash window (CrashWindows.cpp); the process then
// ends as the signal would have ended it.
//
// The handler reaches the application only through gCrashReportApp, which
// the application sets last in its constructor and clears first in its
// destructor, so a crash during clean-up never uses a destroyed object.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

namespace Vorn
{

namespace Platform
{
struct CrashContext;
class SafeText;
} // namespace Platform

class VornAppBase;

extern std::atomic<VornAppBase*> gCrashReportApp;
extern std::string gCrashTitle; // "Exception at %04X:%08X"
extern std::string gCrashText;  // the finished report
extern std::wstring gCrashAttachmentPath;
extern bool gCrashAttach;       // an attachment (the recorded demo) is available
extern std::atomic<bool> gCrashWindowClose;

bool InstallCrashHandler();
void RemoveCrashHandler();

// The folder "crash.txt" is written to ("" for the current folder); the
// application sets its per-user data folder. Not signal-safe.
void SetCrashReportFolder(const std::string& theFolder);
std::string GetCrashReportPath();

// The name of a Windows exception code, or null when the table lacks it.
const char* GetExceptionName(uint32_t theCode);
// The part after the last '/' or '\'; the whole text when neither occurs.
std::string GetFileNamePart(const std::string& thePath);
// Every character must be a hexadecimal digit (at most 8 of them).
bool ParseHexDigits(const std::string& theText, uint32_t& theValue);

// The application's lines of the report. Signal-safe: it only reads the
// object's fields.
void FormatCrashAppLines(Platform::SafeText& theText, const VornAppBase& theApp, uint32_t theNowTick);
// The whole report (without the application lines when theApp is null).
// Signal-safe.
void FormatCrashReport(Platform::SafeText& theText, const Platform::CrashContext& theContext,
                       const VornAppBase* theApp, uint32_t theNowTick);

// Puts the symbols and source lines of a linker map file in place of the
// "SSSS:OOOOOOOO" addresses of the report.
std::string ApplyMapFileSymbols(const std::string& theReport, const std::string& theMapText);

// Runs the whole report for a crash context (the signal handler's work,
// callable by tests with a made-up context). Returns when the crash window
// has closed.
void BuildCrashReport(const Platform::CrashContext& theContext);

} // namespace Vorn
